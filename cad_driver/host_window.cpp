/*
 * Follows the host's windows on its user-interface thread and passes work back to it through its
 * input poll. A WH_CALLWNDPROC hook watches messages sent to the drawing window and marks the
 * capture stores stale on move, size, focus and show messages. A subclass of the main window
 * tracks minimising and refuses size commands while a zoom owns the mouse. All of this state sits
 * in one static record that CadInstallHostWindow sets and CadRemoveHostWindow clears. A pending
 * command or window event waits there until CadPollInputRequest and CadFetchWindowEventRequest
 * hand it to the host.
 */
#include <windows.h>

#include "host_window.h"

#include <cstring>

#include "driver_context.h"
#include "host_window_internal.h"
#include "message_text.h"

namespace {

// Between install and remove, hook and mainPrevious are set; CadRemoveHostWindow zeroes every
// field.
struct HostWindow {
  HHOOK hook;
  BYTE* device;
  HWND mainWindow;
  WNDPROC mainPrevious;
  CadHostLinks links;
  CadHostFlags flags;
  const char* pendingCommand;
  BOOL eventPending;
  // Valid only while eventPending is TRUE; each CadSetPendingWindowEvent replaces all four values.
  LONG event[4];  // x0, y0, x1, y1
};

HostWindow g_host;

// The host's menu bar as it was before greying: each item's own state by position.
#define MENU_BAR_ITEMS 64
// A non-null menu means the bar is greyed now; states[i] is what EnableMenuItem returned for
// position i, and count is the number of positions reached (at most 64).
struct GreyedMenuBar {
  HMENU menu;
  UINT count;
  UINT states[MENU_BAR_ITEMS];
};
GreyedMenuBar g_greyed;

// Read from the device record on every call, so the current drawing window is always the one
// matched; null before install.
HWND DrawWindow() { return g_host.device ? CadDeviceWindow(g_host.device, CAD_DEV_DRAW_WINDOW) : nullptr; }

BOOL MarksStoresStale(UINT message) {
  return message == WM_MOVE || message == WM_SIZE || message == WM_SETFOCUS || message == WM_KILLFOCUS ||
         message == WM_SHOWWINDOW;
}

// Runs for every message sent to the drawing window; the focus message sets clipToClient on both
// capture stores only while no zoom owns the mouse.
void NoteDrawWindowMessage(UINT message) {
  if (g_host.links.refreshViewport) g_host.links.refreshViewport();
  if (message == WM_SETFOCUS && !g_host.flags.busy) {
    CadState()->stores[CAD_CAPTURE_VIEWPORT].clipToClient = TRUE;
    CadState()->stores[CAD_CAPTURE_FULL_SCREEN].clipToClient = TRUE;
  }
  if (message == WM_ERASEBKGND) g_host.flags.backgroundErased = TRUE;
}

// The SC_ commands that change the window's size answer 0 while a zoom owns the mouse.
LRESULT SystemCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  const CadHostLinks& links = g_host.links;
  // The mask drops the low four bits, so 0xF032 compares as SC_MAXIMIZE (0xF030); while busy,
  // minimise, maximise and restore return 0 without reaching the host's procedure.
  switch (wParam & 0xFFF0) {
    case SC_SIZE:
    case SC_MOVE:
      break;
    case SC_MINIMIZE: {
      if (g_host.flags.busy) return 0;
      HWND spyGlass = links.spyGlassWindow ? links.spyGlassWindow() : nullptr;
      if (spyGlass) ShowWindow(spyGlass, SW_MINIMIZE);
      // Set before the host sees the command; MainWindowSize confirms or clears it when WM_SIZE
      // arrives.
      g_host.flags.minimised = TRUE;
      break;
    }
    case SC_MAXIMIZE:
      if (g_host.flags.busy) return 0;
      g_host.flags.minimised = FALSE;
      break;
    case SC_RESTORE:
      if (g_host.flags.busy) return 0;
      g_host.flags.minimised = FALSE;
      // Stays TRUE until the restore's own WM_SIZE clears it.
      g_host.flags.restorePending = TRUE;
      break;
    default:
      if (links.interactive && links.interactive()) return 0;
      break;
  }
  return CallWindowProcA(g_host.mainPrevious, window, WM_SYSCOMMAND, wParam, lParam);
}

LRESULT MainWindowSize(HWND window, WPARAM wParam, LPARAM lParam) {
  // The host handles the size first; the flags and CadState()->hostMinimised are updated
  // afterwards.
  LRESULT result = CallWindowProcA(g_host.mainPrevious, window, WM_SIZE, wParam, lParam);
  // However the window was minimised or restored (system menu, task bar, ShowWindow), its size says so.
  if (wParam == SIZE_MINIMIZED) {
    g_host.flags.minimised = TRUE;
  } else {
    g_host.flags.minimised = FALSE;
    g_host.flags.restorePending = FALSE;  // the restore has been handled
  }
  CadState()->hostMinimised = CadHostMinimised();
  return result;
}

void PutMenuState(HMENU menu, UINT position, UINT state) {
  // Only the grey and disabled bits of a recorded state are passed on, so a recorded 0 enables the
  // item again.
  EnableMenuItem(menu, position, MF_BYPOSITION | (state & (MF_GRAYED | MF_DISABLED)));
}

}  // namespace

// ---- Internal accessors

BYTE* CadHostDevice(void) { return g_host.device; }
HWND CadHostMainWindow(void) { return g_host.mainWindow; }
HWND CadHostDrawWindow(void) { return DrawWindow(); }
const CadHostLinks* CadHostLinksInUse(void) { return &g_host.links; }
CadHostFlags* CadHostWindowFlags(void) { return &g_host.flags; }

// ---- Hook and main window

extern "C" LRESULT CALLBACK HookDLL(int code, WPARAM wParam, LPARAM lParam) {
  // A negative code must go straight to the next hook. Stale marking applies to every window's
  // messages, not only the drawing window's.
  if (code >= 0 && lParam) {
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (sent->hwnd && sent->hwnd == DrawWindow()) NoteDrawWindowMessage(sent->message);
    if (MarksStoresStale(sent->message)) CadMarkCaptureStoresStale();
  }
  // Other hooks on the thread see every message too.
  return CallNextHookEx(g_host.hook, code, wParam, lParam);
}

extern "C" LRESULT CALLBACK OtherAcadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // With no previous procedure (before subclassing or after removal), default handling applies.
  if (!g_host.mainPrevious) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_SYSCOMMAND) return SystemCommand(window, wParam, lParam);
  if (message == WM_SIZE) return MainWindowSize(window, wParam, lParam);
  return CallWindowProcA(g_host.mainPrevious, window, message, wParam, lParam);
}

BOOL CadInstallHostWindow(HMODULE module, BYTE* device, const CadHostLinks* links) {
  // A second install removes the first, so at most one hook and one subclass exist.
  if (g_host.hook) CadRemoveHostWindow();
  // The exported HookDLL of `module` is preferred; this file's procedure is the fallback.
  HOOKPROC procedure = module ? reinterpret_cast<HOOKPROC>(GetProcAddress(module, "HookDLL")) : nullptr;
  if (!procedure) procedure = HookDLL;
  g_host.links = links ? *links : CadHostLinks{};
  g_host.device = device;
  g_host.hook = SetWindowsHookExA(WH_CALLWNDPROC, procedure, module, GetCurrentThreadId());
  // On failure the main window is left unsubclassed.
  if (!g_host.hook) {
    OutputDebugStringA("DSORV32A: the window hook could not be set\n\r");
    g_host.device = nullptr;
    return FALSE;
  }
  g_host.mainWindow = device ? CadDeviceWindow(device, CAD_DEV_MAIN_WINDOW) : nullptr;
  if (g_host.mainWindow && IsWindow(g_host.mainWindow)) {
    // The old procedure returned here is what OtherAcadWndProc forwards to and what
    // CadRemoveHostWindow puts back.
    g_host.mainPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongA(g_host.mainWindow, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<LONG_PTR>(OtherAcadWndProc))));
  }
  g_host.flags = CadHostFlags{};
  return TRUE;
}

void CadRemoveHostWindow(void) {
  // The zoom is ended while the hook and the subclass are still in place.
  if (CadInteractiveZoomRunning()) CadEndInteractiveZoom();
  if (g_host.hook) UnhookWindowsHookEx(g_host.hook);
  if (g_host.mainWindow && g_host.mainPrevious && IsWindow(g_host.mainWindow))
    SetWindowLongA(g_host.mainWindow, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<LONG_PTR>(g_host.mainPrevious)));
  g_host.hook = nullptr;
  g_host.mainWindow = nullptr;
  g_host.mainPrevious = nullptr;
  g_host.device = nullptr;
  g_host.links = CadHostLinks{};
  g_host.flags = CadHostFlags{};
}

BOOL CadHostMinimised(void) {
  // IsIconic of a live window wins; the flag answers only when there is no such window.
  if (g_host.mainWindow && IsWindow(g_host.mainWindow)) return IsIconic(g_host.mainWindow);
  return g_host.flags.minimised;
}

BOOL CadRefuseWhileMinimised(UINT number) {
  if (!CadHostMinimised()) return FALSE;
  // Both texts are looked up on each call; the owner is the main window, which may be null.
  MessageBoxA(g_host.mainWindow, LoadCadText(number).text, LoadCadText(218).text, MB_OK | MB_ICONEXCLAMATION);
  return TRUE;
}

// ---- Pending command and window event

void CadSetPendingCommand(const char* command) { g_host.pendingCommand = command; }
const char* CadPendingCommand(void) { return g_host.pendingCommand; }

void CadSetPendingWindowEvent(LONG x0, LONG y0, LONG x1, LONG y1) {
  g_host.event[0] = x0;
  g_host.event[1] = y0;
  g_host.event[2] = x1;
  g_host.event[3] = y1;
  g_host.eventPending = TRUE;
}

BOOL CadWindowEventPending(void) { return g_host.eventPending; }

void CadClearPending(void) {
  g_host.pendingCommand = nullptr;
  g_host.eventPending = FALSE;
}

namespace {

void PutWord(BYTE* at, WORD value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

void PutLong(BYTE* at, LONG value) {
  PutWord(at, LOWORD(static_cast<DWORD>(value)));
  PutWord(at + 2, HIWORD(static_cast<DWORD>(value)));
}

WORD GetWord(const BYTE* at) { return static_cast<WORD>(at[0] | at[1] << 8); }

WORD CurrentViewportNumber() {
  CadViewport* viewport = CadCurrentViewport();
  return viewport ? viewport->number : 0;
}

}  // namespace

BOOL CadPollInputRequest(BYTE* request, UINT bytes) {
  if (!request || bytes < 8) return FALSE;
  const WORD asked = GetWord(request + 2);
  const CadHostLinks& links = g_host.links;
  if (asked != 0 && links.spyGlassWindow && links.spyGlassWindow() && links.pollSpyGlass) links.pollSpyGlass(asked);
  // A command takes precedence; a pending event stays pending and is reported at a later poll.
  if (g_host.pendingCommand) {
    const size_t length = std::strlen(g_host.pendingCommand) + 1;
    // Returning FALSE leaves the command pending. "'redrawall " is 11 characters plus the NUL, so
    // it needs a record of at least 20 bytes.
    if (bytes < 8 + length) return FALSE;  // kept for a record with room for it
    PutWord(request + 2, CurrentViewportNumber());
    std::memcpy(request + 8, g_host.pendingCommand, length);
    g_host.pendingCommand = nullptr;
  } else if (g_host.eventPending) {
    // Only the type and the viewport are set; the event stays pending until request 65 or 104
    // fetches its rectangle.
    PutWord(request + 6, CAD_POLL_WINDOW_EVENT);
    PutWord(request + 2, CurrentViewportNumber());
  }
  return TRUE;
}

BOOL CadFetchWindowEventRequest(BYTE* request, UINT bytes, BOOL wide) {
  // The viewport word ends the record: bytes 14..15 in the 16-bit form and 22..23 in the wide
  // form.
  const UINT needed = wide ? 24 : 16;
  if (!request || bytes < needed) return FALSE;
  // With no event pending, the record is left untouched and the call still succeeds.
  if (!g_host.eventPending) return TRUE;
  PutWord(request + 4, 2);
  for (int i = 0; i < 4; ++i) {
    if (wide)
      PutLong(request + 6 + 4 * i, g_host.event[i]);
    else
      PutWord(request + 6 + 2 * i, static_cast<WORD>(g_host.event[i]));
  }
  PutWord(request + (wide ? 22 : 14), CurrentViewportNumber());
  g_host.eventPending = FALSE;
  return TRUE;
}

// ---- Menu bar

void CadGreyHostMenuBar(void) {
  // Greying twice would record the greyed states as the host's own.
  if (g_greyed.menu) return;  // already greyed: its recorded states are the host's own
  HMENU menu = g_host.mainWindow ? GetMenu(g_host.mainWindow) : nullptr;
  if (!menu) return;
  g_greyed.menu = menu;
  g_greyed.count = 0;
  for (UINT position = 0; position < MENU_BAR_ITEMS; ++position) {
    const UINT previous = EnableMenuItem(menu, position, MF_BYPOSITION | MF_GRAYED);
    // EnableMenuItem returns -1 for a position that does not exist, which ends the scan at the
    // bar's length.
    if (previous == static_cast<UINT>(-1)) break;
    g_greyed.states[position] = previous;
    g_greyed.count = position + 1;
  }
  DrawMenuBar(g_host.mainWindow);
}

void CadRestoreHostMenuBar(void) {
  if (!g_greyed.menu) return;
  // If the menu was destroyed in the meantime, the recorded states are dropped unapplied.
  if (IsMenu(g_greyed.menu))
    for (UINT position = 0; position < g_greyed.count; ++position)
      PutMenuState(g_greyed.menu, position, g_greyed.states[position]);
  // Cleared in every case, so the next greying records fresh states.
  g_greyed = GreyedMenuBar{};
  if (g_host.mainWindow) DrawMenuBar(g_host.mainWindow);
}
