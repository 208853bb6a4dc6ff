/*
 * Waits for the tray switcher's icon in the notification area, takes a screenshot of it,
 * right-clicks it, then takes a screenshot of the menu that opens and lists that menu's items.
 * Finally it posts the switcher's exit command and waits for the switcher's window to go away.
 * Each wait polls through WaitUntil. FindIcon refills the caller's icon vector on every poll, so
 * the icon is copied out before the vector changes again. The result is 1 if any screenshot failed
 * or the menu did not appear, otherwise 0.
 */
#include "tray_tour.h"

#include <windows.h>

#include <host/gdi.h>
#include <host/shell.h>
#include <host/user.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace ovx {
namespace {

constexpr UINT kIconId = 101;
constexpr DWORD kSettleMs = 5000;

// Returns a pointer into `icons`, which it first refills from the shell, so the pointer is only
// good until the next call.
const host::shell::TrayIcon* FindIcon(std::vector<host::shell::TrayIcon>& icons) {
  icons = host::shell::TrayIcons();
  for (const auto& icon : icons)
    if (icon.id == kIconId) return &icon;
  return nullptr;
}

bool WaitUntil(const std::function<bool()>& done) {
  // Polls up to 250 times, 20 ms apart, so it gives up after about five seconds.
  for (int i = 0; i < 250; ++i) {
    if (done()) return true;
    Sleep(20);
  }
  return false;
}

bool Screenshot(const std::string& folder, const char* name, std::FILE* out) {
  const std::string path = (std::filesystem::path(folder) / name).string();
  if (!host::gdi::SaveScreenshot(path)) return false;
  std::fprintf(out, "screenshot: %s\n", path.c_str());
  return true;
}

}  // namespace

int TrayTour(const std::string& folder, std::FILE* out) {
  // The station's start-up started the switcher with the shell.
  std::vector<host::shell::TrayIcon> icons;
  if (!WaitUntil([&] { return FindIcon(icons) != nullptr; })) {
    std::fprintf(out, "the tray switcher started with the station put no icon in the notification area\n");
    return 1;
  }
  const host::shell::TrayIcon icon = *FindIcon(icons);
  host::user::WaitUntilIdle(icon.window, kSettleMs);
  std::fprintf(out, "tray icon %u at (%ld, %ld): \"%s\"\n", icon.id, icon.rect.left, icon.rect.top, icon.tip.c_str());
  int result = Screenshot(folder, "tray.png", out) ? 0 : 1;

  // Points the mouse at the icon's centre; for example, a rectangle from x 100 to 116 gives x 108.
  host::user::MoveMouse((icon.rect.left + icon.rect.right) / 2, (icon.rect.top + icon.rect.bottom) / 2);
  // Counting the tracked menus before the click lets the wait below recognise the menu this click
  // opened as the one added.
  const size_t before = host::user::TrackedMenus().size();
  host::shell::ClickTrayIcon(icon.window, kIconId, host::user::Button::Right);
  if (!WaitUntil([] { return FindWindowA("#32768", nullptr) != nullptr; })) {
    std::fprintf(out, "the tray switcher's menu did not open\n");
    result = 1;
  } else {
    host::user::WaitUntilIdle(icon.window, kSettleMs);
    if (!Screenshot(folder, "tray-menu.png", out)) result = 1;
    host::user::ScriptChooseMenuItem(0);
    PostMessageA(icon.window, WM_NULL, 0, 0);  // a menu waiting for input looks at the script when woken
    WaitUntil([&] { return host::user::TrackedMenus().size() > before; });
    const std::vector<host::user::TrackedMenu> menus = host::user::TrackedMenus();
    if (menus.size() > before)
      for (const auto& item : menus.back().items)
        std::fprintf(out, "  %s%s\n", item.state & MF_CHECKED ? "[x] " : "    ",
                     item.state & MF_SEPARATOR ? "----" : item.text.c_str());
  }
  // Exit, as its menu's last item does.
  PostMessageA(icon.window, WM_COMMAND, 40003, 0);
  WaitUntil([&] { return !IsWindow(icon.window); });
  std::fflush(out);
  return result;
}

}  // namespace ovx
