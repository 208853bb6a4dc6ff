// DSORV32A's exported entries: the DLL entry point, the descriptor block, the driver context's creation and
// release, and the configuration entry.
#include <windows.h>

#include <cstring>

#include "adi_driver.h"
#include "dialogs.h"
#include "display_list.h"
#include "gdi_drawing.h"
#include "hardware_path.h"
#include "host_window.h"
#include "list_requests.h"
#include "list_sink.h"
#include "message_text.h"
#include "module_links.h"
#include "spyglass.h"
#include "viewports.h"

namespace {

HINSTANCE g_module;
BYTE g_descriptor[CAD_DESCRIPTOR_BYTES];
CadDriverContext* g_context;  // the context init_dsacad made (one per process)

void PutText(BYTE* at, const char* text) { std::memcpy(at, text, std::strlen(text) + 1); }

void PutWord(BYTE* at, WORD value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

void PutDword(BYTE* at, DWORD value) {
  PutWord(at, LOWORD(value));
  PutWord(at + 2, HIWORD(value));
}

DWORD AddressOf(SHORT(WINAPI* entry)(CadDriverContext*, BYTE*, BYTE*)) {
  return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(entry));
}

// Field by field: the texts zero-filled to the next field, the two entries' addresses, the fixed numbers.
void BuildDescriptor() {
  std::memset(g_descriptor, 0, sizeof g_descriptor);
  PutText(g_descriptor, CAD_DESCRIPTOR_IDENTIFICATION);
  PutDword(g_descriptor + 410, AddressOf(CadConfigure));
  PutDword(g_descriptor + 414, AddressOf(CadDispatch));
  PutWord(g_descriptor + 418, 0x60);
  PutWord(g_descriptor + 432, 1);
  PutText(g_descriptor + 434, "$ACADDSNAME$");
  PutText(g_descriptor + 449, "Microsoft Windows Win32");
  PutText(g_descriptor + 483, "2.11");
}

DWORD BytesOfAllLists() { return DisplayListBytes(); }
BOOL BackgroundInAnyList() { return AnyListHasBackground(); }

void ForceRedrawAll() {
  ForceDisplayListInvalidation();
  CadSetPendingCommand(CAD_COMMAND_REDRAWALL);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    BuildDescriptor();
    CadDriverAttach(instance);
    g_cadDialogLinks.spyGlassWindow = CadSpyGlassWindow;
    g_cadDialogLinks.displayListBytes = BytesOfAllLists;
    g_cadDialogLinks.anyViewportHasBackgroundPrimitives = BackgroundInAnyList;
    g_cadDialogLinks.forceRedrawAll = ForceRedrawAll;
  } else if (reason == DLL_PROCESS_DETACH) {
    CadDriverDetach();
  }
  return TRUE;
}

extern "C" {

const BYTE* WINAPI DSADI(DWORD, DWORD) {
  if (!g_descriptor[0]) BuildDescriptor();  // linked into a program rather than loaded
  return g_descriptor;
}

CadDriverContext* WINAPI init_dsacad(DWORD) {
  // One context per process: a second call gets the same one rather than a second set of clip stores.
  if (g_context) return g_context;
  g_context = CadCreateDriverContext();
  if (!g_context) return nullptr;
  OpenCadResources();  // beeps and carries on with the fallback texts when missing
  return g_context;
}

void WINAPI clsapp_dsacad(CadDriverContext* context) {
  if (!context || context != g_context) return;
  CadDispatchState* state = CadDispatchStateOf();
  if (!state->firstOpen) {
    // Closed by the host's end without request 2: give back what the open holds.
    BYTE request[4] = {2, 0, 0, 0};
    CadDispatch(context, state->currentDevice ? state->currentDevice : context->device, request);
  }
  // Whatever the close left: the SpyGlass before the viewports it draws from, then the hook.
  CadCloseSpyGlass();
  CadRemoveHostWindow();
  CadBindModule(nullptr);
  CadReleaseViewports();
  CadBindViewports(nullptr, nullptr);
  SetCadViewportTable(nullptr);
  RemoveCadListSink();
  CadSetFlushHooks(nullptr);
  CadHwRelease();
  CadReleaseDrawingObjects(context);
  CadReleaseDriverContext(context);
  g_context = nullptr;
  CloseCadResources();
}

void WINAPI WEP(DWORD) {}

// The rectangle table it appends to is never set up in this driver: the export is inert.
void WINAPI Accumulator(DWORD, DWORD, DWORD, DWORD) {}

SHORT WINAPI CadConfigure(CadDriverContext*, BYTE*, BYTE* request) {
  if (!request || (request[0] | request[1] << 8) != 60) return 1;
  const char* text = CAD_CONFIG_TEXT;
  PutText(request + 4, text);
  PutWord(request + 2, static_cast<WORD>(std::strlen(text)));
  return 1;
}

}  // extern "C"
