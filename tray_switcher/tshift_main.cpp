// ovxTShift's start-up: the resource module, the single instance, the driver
// gate, the hidden window and the message loop.
#include <windows.h>

#include "m_tshift_ids.h"
#include "tshift_program.h"

SwitcherProgram g_switcher;

namespace {

// Texts for a missing resource module, which cannot supply its own.
const char kNoModuleText[] = "Unable to load m_tShift.dll -- OVX TrayShift will close";
const char kNoModuleCaption[] = "OVX TrayShift Error";

constexpr int kFailed = -1;
constexpr int kDriverTooOld = static_cast<int>(0x80004005);

void FreeResourceModule() {
  if (g_switcher.resources) FreeLibrary(g_switcher.resources);
  g_switcher.resources = NULL;
}

BOOL RegisterSwitcherClass() {
  WNDCLASSA wc;
  ZeroMemory(&wc, sizeof wc);
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = SwitcherWndProc;
  wc.hInstance = g_switcher.instance;
  g_switcher.icon = LoadIconA(g_switcher.resources, MAKEINTRESOURCEA(IDI_TSHIFT));
  wc.hIcon = g_switcher.icon;
  wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = kSwitcherClass;
  return RegisterClassA(&wc) != 0;
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessageA(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

// Start-up failures after the resource module loaded: the message, then a
// non-zero exit so whoever started the program sees it did not run.
int FailStart(UINT id) {
  ShowSwitcherError(id);
  FreeResourceModule();
  return kFailed;
}

}  // namespace

void LoadText(UINT id, char* text, int size) {
  text[0] = '\0';
  if (g_switcher.resources) LoadStringA(g_switcher.resources, id, text, size);
}

void ShowSwitcherError(UINT id) {
  char text[kErrorLength], caption[kErrorLength];
  LoadText(id, text, kErrorLength);
  LoadText(IDS_TSHIFT_ERROR_CAPTION, caption, kErrorLength);
  MessageBoxA(NULL, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  g_switcher.instance = instance;
  g_switcher.resources = LoadLibraryA(kResourceModule);
  if (!g_switcher.resources) {
    MessageBoxA(NULL, kNoModuleText, kNoModuleCaption, MB_OK | MB_ICONEXCLAMATION);
    return kFailed;
  }
  // One switcher: a second start leaves quietly.
  if (FindWindowA(kSwitcherClass, NULL)) {
    FreeResourceModule();
    return 0;
  }
  const driver::DriverGate gate = driver::CheckDriverGate();
  if (gate.result != driver::GateResult::Passed) {
    FreeResourceModule();
    return gate.result == driver::GateResult::TooOld ? kDriverTooOld : kFailed;
  }
  g_switcher.onTheFlyDepth = gate.onTheFlyDepth;

  if (!RegisterSwitcherClass()) return FailStart(IDS_TSHIFT_REGISTER_FAILED);
  // Made without WS_VISIBLE: the window only receives messages and is never shown. WM_CREATE reports its own
  // failures (the feature library).
  HWND window = CreateWindowExA(0, kSwitcherClass, kSwitcherTitle, WS_POPUP | WS_BORDER, 0, 0, 100, 100, NULL, NULL,
                                instance, NULL);
  if (!window) {
    if (!g_switcher.creationReported) return FailStart(IDS_TSHIFT_CREATE_FAILED);
    FreeResourceModule();
    return kFailed;
  }
  const int exitCode = RunMessageLoop();
  FreeResourceModule();
  return exitCode;
}
