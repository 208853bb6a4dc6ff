/*
 * Prints the shell's desktop icons, then each visible top-level window in EnumWindows order, with
 * its title, class, WINDOWPLACEMENT fields and on-screen rectangle. The enumeration callback
 * collects the windows into a vector passed through LPARAM. ShowName turns the placement's show
 * command into a word.
 */
#include "desktop_report.h"

#include <host/shell.h>
#include <windows.h>

#include <vector>

namespace ovx {
namespace {

// Returning TRUE keeps the enumeration going through all top-level windows; hidden windows are
// skipped.
BOOL CALLBACK AddVisible(HWND hwnd, LPARAM lParam) {
  if (IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

const char* ShowName(UINT showCmd) {
  switch (showCmd) {
    case SW_SHOWMINIMIZED: return "minimized";
    case SW_SHOWMAXIMIZED: return "maximized";
    // Any other show command, SW_SHOWNORMAL included, prints as normal.
    default: return "normal";
  }
}

}  // namespace

void PrintDesktop(std::FILE* out) {
  for (const host::shell::DesktopIcon& icon : host::shell::DesktopIcons())
    std::fprintf(out, "icon \"%s\" at (%ld, %ld)\n", icon.name.c_str(), icon.position.x, icon.position.y);
  std::vector<HWND> windows;
  EnumWindows(AddVisible, reinterpret_cast<LPARAM>(&windows));
  for (HWND hwnd : windows) {
    char title[256] = "", className[64] = "";
    GetWindowTextA(hwnd, title, sizeof title);
    GetClassNameA(hwnd, className, sizeof className);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(hwnd, &wp);
    RECT r;
    GetWindowRect(hwnd, &r);
    const RECT& n = wp.rcNormalPosition;
    std::fprintf(out,
                 "window \"%s\" [%s] %s, flags %u, min (%ld, %ld), max (%ld, %ld), normal (%ld, %ld) to (%ld, %ld); "
                 "at (%ld, %ld) to (%ld, %ld)\n",
                 title, className, ShowName(wp.showCmd), wp.flags, wp.ptMinPosition.x, wp.ptMinPosition.y,
                 wp.ptMaxPosition.x, wp.ptMaxPosition.y, n.left, n.top, n.right, n.bottom, r.left, r.top, r.right,
                 r.bottom);
  }
}

}  // namespace ovx
