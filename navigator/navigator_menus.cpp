// The navigator's menus: its system menu items and the list of windows to
// centre the view on.
#include <windows.h>

#include <vector>

#include "m_pvue_ids.h"
#include "navigator_display.h"
#include "navigator_program.h"

namespace {

// Short alias for the shared program state.
NavigatorProgram& g = g_navigator;

// Size of the buffer handed to GetWindowTextA for each enumerated window.
constexpr int kListTitleLength = 1024;
constexpr int kLongestItem = 40;  // longer titles keep their first 36 characters and "..."
constexpr int kKeptCharacters = 36;
// Item commands are positions in the list (a window handle does not fit a command id).
constexpr UINT kFirstListCommand = 1;
// Enumeration stops once this many windows are listed, which bounds the command ids.
constexpr size_t kMostListed = 0xFF00;

// Passed to ListWindow through EnumWindows. windows[k] is the window behind command
// kFirstListCommand + k.
struct WindowList {
  HMENU menu;
  std::vector<HWND> windows;
};

BOOL IsListable(HWND window, char* title) {
  // A null handle and the all-ones handle are rejected before any window call.
  if (!window || window == reinterpret_cast<HWND>(-1)) return FALSE;
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  // Only visible top-level windows that are not minimised and have a border or dialog frame are
  // listed.
  if (style & (WS_CHILD | WS_MINIMIZE)) return FALSE;
  if (!(style & WS_VISIBLE) || !(style & (WS_BORDER | WS_DLGFRAME))) return FALSE;
  RECT rect;
  if (!GetWindowRect(window, &rect)) return FALSE;
  // Windows lying wholly outside the primary screen are skipped; windows that are only partly off
  // it are kept.
  if (rect.left > GetSystemMetrics(SM_CXSCREEN) || rect.right < 0 || rect.top > GetSystemMetrics(SM_CYSCREEN) ||
      rect.bottom < 0)
    return FALSE;
  // Untitled windows are skipped. The title compared next is also what becomes the menu text.
  if (GetWindowTextA(window, title, kListTitleLength) <= 0) return FALSE;
  // The navigator itself is excluded by a case-insensitive title match.
  return lstrcmpiA(title, g.title) != 0;
}

BOOL CALLBACK ListWindow(HWND window, LPARAM data) {
  auto* list = reinterpret_cast<WindowList*>(data);
  char title[kListTitleLength];
  if (!IsListable(window, title)) return TRUE;
  // For example, a 50-character title is cut at index 36 and gets "..." appended, leaving 39
  // characters.
  if (lstrlenA(title) > kLongestItem) lstrcpyA(title + kKeptCharacters, "...");
  const UINT command = kFirstListCommand + static_cast<UINT>(list->windows.size());
  // A failed append skips the window without storing it, so positions in `windows` stay aligned
  // with command ids.
  if (!AppendMenuA(list->menu, MF_STRING, command, title)) return TRUE;
  list->windows.push_back(window);
  // Returning FALSE stops EnumWindows.
  return list->windows.size() < kMostListed;
}

UINT ListAlignment() {
  // When snapped to a right or lower corner, the popup opens to the left of or above the pointer.
  // The upper-left corner and the unsnapped case use the default alignment.
  if (!g.settings.snapTo) return 0;
  switch (g.settings.snapCorner) {
    case NAV_UPPER_RIGHT:
      return TPM_RIGHTALIGN;
    case NAV_LOWER_LEFT:
      return TPM_BOTTOMALIGN;
    case NAV_LOWER_RIGHT:
      return TPM_RIGHTALIGN | TPM_BOTTOMALIGN;
  }
  return 0;
}

void SetRefreshItem(HWND window) {
  EnableMenuItem(GetSystemMenu(window, FALSE), IDM_PVUE_REFRESH,
                 MF_BYCOMMAND | (ShowsMiniature() ? MF_ENABLED : MF_GRAYED));
  DrawMenuBar(window);
}

void AppendText(HMENU menu, UINT flags, UINT id, UINT textId) {
  char text[kTitleLength];
  LoadText(textId, text, kTitleLength);
  AppendMenuA(menu, MF_STRING | flags, id, text);
}

}  // namespace

void AppendSystemMenuItems(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (!menu) return;
  // The items go below a separator in the window's system menu. The check mark starts from the
  // current centerCursor setting.
  AppendMenuA(menu, MF_SEPARATOR, 0, NULL);
  AppendText(menu, ShowsMiniature() ? MF_ENABLED : MF_GRAYED, IDM_PVUE_REFRESH, IDS_PVUE_MENU_REFRESH);
  AppendText(menu, 0, IDM_PVUE_OPTIONS, IDS_PVUE_MENU_OPTIONS);
  AppendText(menu, g.settings.centerCursor ? MF_CHECKED : MF_UNCHECKED, IDM_PVUE_CENTER_CURSOR,
             IDS_PVUE_MENU_CENTER_CURSOR);
  AppendText(menu, 0, IDM_PVUE_DISPLAY, IDS_PVUE_MENU_DISPLAY);
}

void ShowWindowList(HWND window) {
  POINT at;
  GetCursorPos(&at);
  WindowList list{CreatePopupMenu(), {}};
  if (!list.menu) return;
  EnumWindows(ListWindow, reinterpret_cast<LPARAM>(&list));
  UINT chosen = 0;
  // With no listable windows no menu is shown, and `chosen` stays 0.
  if (!list.windows.empty())
    chosen = static_cast<UINT>(TrackPopupMenu(list.menu, TPM_RETURNCMD | ListAlignment(), at.x, at.y, 0, window, NULL));
  DestroyMenu(list.menu);
  // Both tests are unsigned: 0 fails the first one, and ids past the list fail the second. For
  // example, id 3 with five windows selects windows[2].
  if (chosen < kFirstListCommand || chosen - kFirstListCommand >= list.windows.size()) return;
  // The window may have gone while the menu was open.
  HWND target = list.windows[chosen - kFirstListCommand];
  if (!IsWindow(target)) return;
  SetForegroundWindow(target);
  g.library.CenterOnThisWindow(target);
}

void ApplyOptionsResult(HWND window, INT_PTR result) {
  // DialogBoxParamA returns -1 when the dialog cannot be created.
  if (result == -1) result = 0;  // the dialog could not be shown: nothing changed
  // Bit 1 triggers the resize, the toolbar rebuild and a new snapshot. Bit 2 only re-enables pan
  // notifications while snapped.
  if (result & 1) {
    std::optional<SIZE> size = OptionsSize(ReadNavFrame(g.settings.showItems), g.settings, g.state);
    if (size) {
      // ownResize is raised only around the call, so handlers reached during SetWindowPos can tell
      // the resize is the navigator's own.
      g.state.ownResize = TRUE;
      SetWindowPos(window, NULL, 0, 0, size->cx, size->cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      g.state.ownResize = FALSE;
    }
    BuildToolbar();
    SetRefreshItem(window);
    if (ShowsMiniature()) {
      DropMiniature();
      InvalidateRect(window, NULL, TRUE);
    }
  }
  // Corner placement is redone whatever the result. Turning snapping off always drops pan
  // notifications.
  if (g.settings.snapTo) {
    PlaceInCorner(window, g.settings, g.state, true);
    if (result & 2) g.library.EnablePanNotify(window, kPanNotification);
  } else {
    g.library.DisablePanNotify(window, kPanNotification);
  }
}

BOOL OnSystemCommand(HWND window, WPARAM command) {
  switch (command) {
    case IDM_PVUE_REFRESH:
      if (ShowsMiniature()) RefreshMiniature();
      return TRUE;
    case IDM_PVUE_OPTIONS:
      ApplyOptionsResult(window,
                         DialogBoxParamA(g.resources, MAKEINTRESOURCEA(IDD_PVUE_OPTIONS), window, OptionsDlgProc, 0));
      return TRUE;
    case IDM_PVUE_CENTER_CURSOR:
      g.settings.centerCursor = !g.settings.centerCursor;
      CheckMenuItem(GetSystemMenu(window, FALSE), IDM_PVUE_CENTER_CURSOR,
                    MF_BYCOMMAND | (g.settings.centerCursor ? MF_CHECKED : MF_UNCHECKED));
      SaveCenterCursor(g.settings.centerCursor);
      return TRUE;
    case IDM_PVUE_DISPLAY:
      // Opens the display control panel; the result of WinExec is not checked.
      WinExec("control.exe desk.cpl", SW_SHOW);
      return TRUE;
  }
  // FALSE lets the window procedure pass the command on to DefWindowProcA, so the standard system
  // commands keep working.
  return FALSE;
}
