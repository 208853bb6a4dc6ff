// ovxPVue's start-up: the resource module, the single instance, the driver
// gate, the window and the message loop.
#include <windows.h>

#include <commctrl.h>

#include "m_pvue_ids.h"
#include "navigator_display.h"
#include "navigator_program.h"
#include "ovxpvue_resources.h"

NavigatorProgram g_navigator;

namespace {

// Texts for a missing resource module, which cannot supply its own.
const char kNoModuleText[] = "Unable to load m_pvue.dll -- OVX Panovue Viewer will close";
const char kNoModuleCaption[] = "OVX Panovue Viewer Error";

// Exit code WinMain returns when start-up stops. A second start that hands over to the running
// navigator returns 0 instead.
constexpr int kFailed = -1;
constexpr int kStartX = 20, kStartY = 20;
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

void LoadTitles() {
  LoadText(IDS_PVUE_TITLE, g_navigator.title, kTitleLength);
  // The four tooltip texts are consecutive string ids starting at IDS_PVUE_TIP_ZOOM_IN, so tips[i]
  // holds the text for toolbar button i. A missing string leaves that text empty.
  for (int i = 0; i < 4; ++i) LoadText(IDS_PVUE_TIP_ZOOM_IN + i, g_navigator.tips[i], kTitleLength);
}

BOOL RegisterNavigatorClass() {
  WNDCLASSA wc;
  ZeroMemory(&wc, sizeof wc);
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = NavigatorWndProc;
  wc.hInstance = g_navigator.instance;
  // The icon is loaded from the program's own instance, not from the resource module.
  wc.hIcon = LoadIconA(g_navigator.instance, MAKEINTRESOURCEA(IDI_PVUE));
  wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = kNavigatorClass;
  return RegisterClassA(&wc) != 0;
}

HWND CreateNavigatorWindow() {
  // The toolbar's picture follows the zoom; the initial size needs its metrics.
  const navgeom::NavToolbarBitmap bitmap = navgeom::ToolbarBitmapForZoom(driver::ReadDisplayState().zoom);
  g_navigator.state.bitmapWidth = bitmap.width;
  g_navigator.state.bitmapHeight = bitmap.height;
  const navgeom::NavFrame frame = ReadNavFrame(g_navigator.settings.showItems);
  std::optional<SIZE> size = InitialSize(frame, g_navigator.settings, g_navigator.state);
  // When InitialSize gives no size, the window falls back to one built from the frame metrics and
  // the toolbar picture just read.
  if (!size) size = SIZE{frame.Fx + bitmap.width + 34, frame.Fy + frame.Cap + bitmap.height + 15};
  // The handle is only tested for null here. g_navigator.window is set by OnCreate, and an
  // OnCreate that returns -1 makes this call return NULL.
  return CreateWindowExA(WS_EX_PALETTEWINDOW, kNavigatorClass, g_navigator.title, kWindowStyle, kStartX, kStartY,
                         size->cx, size->cy, NULL, NULL, g_navigator.instance, NULL);
}

int RunMessageLoop() {
  MSG msg;
  // GetMessageA returns -1 on failure, so testing for a value above zero ends the loop on WM_QUIT
  // and on error alike.
  while (GetMessageA(&msg, NULL, 0, 0) > 0) {
    // The table is dropped with its module at WM_DESTROY.
    if (g_navigator.accelerators && g_navigator.window &&
        TranslateAcceleratorA(g_navigator.window, g_navigator.accelerators, &msg))
      continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // After WM_QUIT, wParam holds the code given to PostQuitMessage, which is 0 from OnDestroy.
  return static_cast<int>(msg.wParam);
}

}  // namespace

void LoadText(UINT id, char* text, int size) {
  // Emptying the buffer first means callers get "" when the module is not loaded or the string is
  // missing.
  text[0] = '\0';
  if (g_navigator.resources) LoadStringA(g_navigator.resources, id, text, size);
}

void ShowNavigatorError(HWND owner, UINT id) {
  char text[kTextLength], caption[kTextLength];
  LoadText(id, text, kTextLength);
  LoadText(IDS_PVUE_ERROR_CAPTION, caption, kTextLength);
  MessageBoxA(owner, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

void FreeResourceModule() {
  // The accelerator table lives in the module, so its handle is cleared with it. Nulling
  // `resources` makes any later call a no-op, which matters because OnDestroy and WinMain both
  // call this.
  g_navigator.accelerators = NULL;
  if (g_navigator.resources) FreeLibrary(g_navigator.resources);
  g_navigator.resources = NULL;
}

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  // Zeroing gives every handle, flag and the miniature cache a null or FALSE start, including
  // `created`.
  ZeroMemory(&g_navigator, sizeof g_navigator);
  g_navigator.instance = instance;
  g_navigator.resources = LoadLibraryA(kResourceModule);
  if (!g_navigator.resources) {
    // Fixed texts are used here because LoadText would only return empty strings without the
    // module.
    MessageBoxA(NULL, kNoModuleText, kNoModuleCaption, MB_OK | MB_ICONEXCLAMATION);
    return kFailed;
  }
  LoadTitles();

  // One navigator: a second start brings the first forward.
  if (HWND running = FindWindowA(kNavigatorClass, g_navigator.title)) {
    SetForegroundWindow(running);
    FreeResourceModule();
    return 0;
  }
  // Any gate result other than Passed ends start-up, and no message is shown here.
  if (driver::CheckDriverGate().result != driver::GateResult::Passed) {
    FreeResourceModule();
    return kFailed;
  }

  // Settings are read before the class and window, because CreateNavigatorWindow and OnCreate both
  // use them.
  g_navigator.settings = ReadSettings();
  InitCommonControls();  // the toolbar's class
  if (!RegisterNavigatorClass()) {
    ShowNavigatorError(NULL, IDS_PVUE_REGISTER_FAILED);
    FreeResourceModule();
    return kFailed;
  }
  // This also fails when OnCreate returns -1. OnCreate has then shown its own message, and this
  // one follows it, using the module that OnDestroy left loaded.
  if (!CreateNavigatorWindow()) {
    ShowNavigatorError(NULL, IDS_PVUE_CREATE_FAILED);
    FreeResourceModule();
    return kFailed;
  }
  ShowWindow(g_navigator.window, showCommand);
  UpdateWindow(g_navigator.window);

  // Accelerators are loaded only after the window exists. RunMessageLoop skips translation while
  // the handle is null.
  g_navigator.accelerators = LoadAcceleratorsA(g_navigator.resources, MAKEINTRESOURCEA(IDR_PVUE_KEYS));
  const int exitCode = RunMessageLoop();
  FreeResourceModule();
  return exitCode;
}
