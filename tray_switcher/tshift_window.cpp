// The hidden window: the feature library, the tray icon and its menu, and the
// commands the menu gives.
#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "m_tshift_ids.h"
#include "switching.h"
#include "tshift_program.h"

namespace {

// Alias for the single program state, so this file reads and writes the same g_switcher that
// WinMain fills.
SwitcherProgram& g = g_switcher;

// StartNavigator looks for a window with both this class and this title, and brings a running
// navigator forward instead of starting a second one.
constexpr char kNavigatorWindowClass[] = "PanovueClass";
constexpr char kNavigatorWindowTitle[] = "OVX Panovue";
constexpr char kNavigatorProgramTail[] = "\\PVUE\\ovxPVue.exe";
constexpr char kNavigatorFolderTail[] = "\\PVUE\\";

// ---- Schemes and the tray icon ----

int ReloadSchemes() {
  // Replaces the live list on every call and returns the index of the scheme matching the current
  // display state, or a negative value when none matches, which callers test with >= 0.
  g.schemes = tshift::LoadSchemes();
  return tshift::FindSchemeInForce(g.schemes, driver::ReadDisplayState());
}

// Reloads first so the tip names the scheme in force. NIM_ADD sets message, icon and tip;
// NIM_MODIFY sets only the tip; NIM_DELETE sets no flags, because hWnd and uID alone identify the
// icon.
BOOL UpdateTrayIcon(DWORD action) {
  const int current = ReloadSchemes();
  NOTIFYICONDATAA data;
  ZeroMemory(&data, sizeof data);
  data.cbSize = sizeof data;
  data.hWnd = g.window;
  data.uID = kTrayIconId;
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = g.icon;
  if (current >= 0) {
    char tip[tshift::kTipLength];
    tshift::FormatTip(g.schemes[current].name.c_str(), tip);
    // lstrcpynA cuts the tip to fit szTip, terminator included.
    lstrcpynA(data.szTip, tip, sizeof data.szTip);
  } else {
    // LoadText leaves the tip empty if the resource module is gone or the string fails to load.
    LoadText(IDS_TSHIFT_NO_SCHEME_TIP, data.szTip, sizeof data.szTip);
  }
  data.uFlags = action == NIM_ADD ? (NIF_MESSAGE | NIF_ICON | NIF_TIP) : action == NIM_MODIFY ? NIF_TIP : 0;
  return Shell_NotifyIconA(action, &data);
}

// ---- The navigator ----

bool ReadMonitorFolder(char (&folder)[tshift::kValueBytes]) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, tshift::kDeskforgeKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool read = tshift::ReadText(key, "OVXINFpath", folder, sizeof folder);
  RegCloseKey(key);
  return read;
}

bool FileExists(const char* path) {
  OFSTRUCT info;
  return OpenFile(path, &info, OF_EXIST) != HFILE_ERROR;
}

bool NavigatorInstalled() {
  char folder[tshift::kValueBytes], path[kPathLength], file[kPathLength];
  if (!ReadMonitorFolder(folder) || !tshift::DeriveNavigatorPath(folder, kNavigatorFolderTail, path, kPathLength))
    return false;
  // Both files must exist for the menu item to be enabled. A folder too long to take a name also
  // counts as not installed: with 250 characters, 250 + 10 + 1 = 261 > 260 for "m_pvue.dll".
  for (const char* name : {"ovxPVue.exe", "m_pvue.dll"}) {
    if (lstrlenA(path) + lstrlenA(name) + 1 > kPathLength) return false;
    lstrcpyA(file, path);
    lstrcatA(file, name);
    if (!FileExists(file)) return false;
  }
  return true;
}

void StartNavigator() {
  if (HWND running = FindWindowA(kNavigatorWindowClass, kNavigatorWindowTitle)) {
    SetForegroundWindow(running);
    return;
  }
  char folder[tshift::kValueBytes], path[kPathLength], command[kPathLength + 2];
  if (!ReadMonitorFolder(folder) || !tshift::DeriveNavigatorPath(folder, kNavigatorProgramTail, path, kPathLength))
    return;
  // If the quoted command cannot be built, nothing is started.
  if (tshift::QuoteCommand(path, command, sizeof command)) WinExec(command, SW_SHOW);
}

// ---- The menu ----

void AppendText(HMENU menu, UINT flags, UINT id, UINT textId) {
  char text[kMenuTextLength];
  LoadText(textId, text, kMenuTextLength);
  AppendMenuA(menu, MF_STRING | flags, id, text);
}

void ShowTrayMenu(HWND window) {
  POINT at;
  GetCursorPos(&at);
  const int current = ReloadSchemes();
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  // Item i gets id IDM_TSHIFT_FIRST_SCHEME + i, which OnCommand maps back to index i. The scheme
  // in force is checked.
  for (size_t i = 0; i < g.schemes.size(); ++i)
    AppendMenuA(menu, MF_STRING | (static_cast<int>(i) == current ? MF_CHECKED : 0),
                IDM_TSHIFT_FIRST_SCHEME + static_cast<UINT>(i), g.schemes[i].name.c_str());
  AppendMenuA(menu, MF_SEPARATOR, 0, NULL);
  AppendText(menu, 0, IDM_TSHIFT_DISPLAY, IDS_TSHIFT_MENU_DISPLAY);
  AppendText(menu, NavigatorInstalled() ? 0 : MF_GRAYED | MF_DISABLED, IDM_TSHIFT_NAVIGATOR,
             IDS_TSHIFT_MENU_NAVIGATOR);
  AppendText(menu, 0, IDM_TSHIFT_EXIT, IDS_TSHIFT_MENU_EXIT);
  // The choice refers to this list, whatever rebuilds the live one meanwhile.
  g.menuSchemes = g.schemes;
  // Without TPM_RETURNCMD the choice arrives later as WM_COMMAND. Posting WM_USER afterwards, with
  // the earlier SetForegroundWindow, lets the menu close when the user clicks elsewhere.
  TrackPopupMenu(menu, TPM_RIGHTALIGN, at.x, at.y, 0, window, NULL);
  PostMessageA(window, WM_USER, 0, 0);
  DestroyMenu(menu);
}

void SwitchToChosen(size_t index) {
  if (index >= g.menuSchemes.size()) return;
  // Copied by value because the index into g.schemes changes once ReloadSchemes replaces the list.
  const tshift::Scheme chosen = g.menuSchemes[index];
  ReloadSchemes();
  // The list may have been rebuilt since the menu opened: the scheme is found by what it is, not where it was.
  const int now = tshift::FindSameScheme(g.schemes, chosen);
  if (now < 0) return;
  // Static so the callbacks outlive this call; they are the dialogs of tshift_dialogs.cpp.
  static const tshift::SwitchUi ui = {NULL, AskRestart, ConfirmSwitch, NotifyUser};
  const tshift::SwitchEnvironment env = {&ui, &g.library, g.onTheFlyDepth};
  tshift::SwitchToScheme(g.schemes[now], env);
}

void OnCommand(HWND window, UINT id) {
  switch (id) {
    case IDM_TSHIFT_DISPLAY:
      WinExec("control.exe desk.cpl", SW_SHOW);
      return;
    case IDM_TSHIFT_EXIT:
      DestroyWindow(window);
      return;
    case IDM_TSHIFT_NAVIGATOR:
      StartNavigator();
      return;
  }
  // Unnamed ids below the first scheme are ignored. SwitchToChosen bounds-checks the rest: id
  // first + 3 is dropped if the menu listed three schemes.
  if (id >= IDM_TSHIFT_FIRST_SCHEME) SwitchToChosen(id - IDM_TSHIFT_FIRST_SCHEME);
}

// ---- Creation and destruction ----

LRESULT OnCreate(HWND window) {
  // Set before UpdateTrayIcon, which uses it as the icon's owner.
  g.window = window;
  const features::BindResult bound = features::BindFeatureLibrary(features::Client::TraySwitcher, g.library);
  if (bound.status != features::BindStatus::Bound) {
    ShowSwitcherError(bound.status == features::BindStatus::LibraryMissing ? IDS_TSHIFT_NO_LIBRARY
                                                                          : IDS_TSHIFT_NO_ENTRY_POINT);
    // Tells WinMain not to show a second error when CreateWindowExA returns NULL.
    g.creationReported = TRUE;
    return -1;
  }
  g.library.EnableNotifyChange(window, kChangeMessage);
  // Without its icon the program could not be reached at all.
  if (!UpdateTrayIcon(NIM_ADD)) {
    g.library.DisableNotifyChange(window, kChangeMessage);
    features::ReleaseFeatureLibrary(g.library);
    return -1;
  }
  g.created = TRUE;
  return 0;
}

void OnDestroy(HWND window) {
  // Only after a full creation, releasing in the reverse order of OnCreate.
  if (g.created) {
    g.library.DisableNotifyChange(window, kChangeMessage);
    features::ReleaseFeatureLibrary(g.library);
    UpdateTrayIcon(NIM_DELETE);
  }
  g.schemes.clear();
  g.menuSchemes.clear();
  g.created = FALSE;
  g.window = NULL;
  // Ends RunMessageLoop, giving WinMain exit code 0.
  PostQuitMessage(0);
}

}  // namespace

LRESULT CALLBACK SwitcherWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate(window);
    case WM_DESTROY:
      OnDestroy(window);
      return 0;
    case WM_DISPLAYCHANGE:
    case kChangeMessage:
      // Guarded because these can arrive before creation finished or after destruction began.
      if (g.created) UpdateTrayIcon(NIM_MODIFY);
      return 0;
    case kTrayMessage:
      // wParam carries the icon id and lParam the mouse message; either button pressed opens the
      // menu.
      if (wParam == kTrayIconId && (lParam == WM_LBUTTONDOWN || lParam == WM_RBUTTONDOWN)) {
        SetForegroundWindow(window);
        ShowTrayMenu(window);
      }
      return 0;
    case WM_COMMAND:
      OnCommand(window, LOWORD(wParam));
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
