/*
 * Switches the adapter to the "panning" preset, starts the navigator program and waits for its
 * window. It records the window's place and the adapter's visible region, drags across the
 * window's client area, and records them again, with a screenshot each time. Then it closes the
 * window and prints the settings it left in the registry. NavigatorTour saves the adapter
 * configuration first and restores it after Walk, whatever Walk returns. In Walk, a start or close
 * failure ends the walk at once, while a failed screenshot only sets the result to 1.
 */
#include "navigator_tour.h"

#include <windows.h>

#include <host/adapter.h>
#include <host/gdi.h>
#include <host/user.h>

#include <filesystem>

#include "station_layout.h"

namespace ovx {
namespace {

// The longest each WaitUntilIdle call lets the window take to settle.
constexpr DWORD kSettleMs = 5000;

HWND WaitForNavigator() {
  // 500 polls 20 ms apart, about ten seconds, before giving up.
  for (int i = 0; i < 500; ++i) {
    HWND window = FindWindowA("PanovueClass", "OVX Panovue");
    if (window && IsWindowVisible(window)) {
      host::user::WaitUntilIdle(window, kSettleMs);
      return window;
    }
    Sleep(20);
  }
  return nullptr;
}

void PrintPlace(HWND window, std::FILE* out) {
  RECT r;
  GetWindowRect(window, &r);
  const host::adapter::State s = host::adapter::CurrentState();
  std::fprintf(out, "navigator at (%ld, %ld), %ld x %ld; visible part %d x %d at (%d, %d) of %d x %d\n", r.left, r.top,
               r.right - r.left, r.bottom - r.top, s.visibleWidth, s.visibleHeight, s.originX, s.originY,
               s.desktopWidth, s.desktopHeight);
}

bool Screenshot(const std::string& folder, const char* name, std::FILE* out) {
  const std::string path = (std::filesystem::path(folder) / name).string();
  if (!host::gdi::SaveScreenshot(path)) return false;
  std::fprintf(out, "screenshot: %s\n", path.c_str());
  return true;
}

// A person's drag in the miniature, from the middle of its frame to its lower right.
void DragInMiniature(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  // Goes from a quarter across and halfway down the client area to three quarters across and three
  // quarters down.
  POINT from{client.right / 4, client.bottom / 2}, to{client.right * 3 / 4, client.bottom * 3 / 4};
  ClientToScreen(window, &from);
  ClientToScreen(window, &to);
  host::user::MoveMouse(from.x, from.y);
  host::user::PressButton();
  host::user::WaitUntilIdle(window, kSettleMs);
  // Eight even steps, each waited out; step 4, for example, lands halfway between from and to.
  for (int step = 1; step <= 8; ++step) {
    host::user::MoveMouse(from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8);
    host::user::WaitUntilIdle(window, kSettleMs);
  }
  host::user::ReleaseButton();
  host::user::WaitUntilIdle(window, kSettleMs);
}

int Walk(const std::string& folder, std::FILE* out) {
  const std::string command = std::string("\"") + kNavigatorProgram + "\"";
  // WinExec returns a value above 31 on success; 31 or less is an error code.
  if (WinExec(command.c_str(), SW_SHOWNORMAL) <= 31) {
    std::fprintf(out, "the navigator did not start\n");
    return 1;
  }
  HWND window = WaitForNavigator();
  if (!window) {
    std::fprintf(out, "the navigator's window did not show\n");
    return 1;
  }
  PrintPlace(window, out);
  // A failed first screenshot marks the result but does not stop the walk.
  int result = Screenshot(folder, "navigator.png", out) ? 0 : 1;
  DragInMiniature(window);
  std::fprintf(out, "after a drag in the miniature:\n");
  PrintPlace(window, out);
  if (!Screenshot(folder, "navigator-panned.png", out)) result = 1;
  PostMessageA(window, WM_CLOSE, 0, 0);
  // Allows about ten seconds for the window to be destroyed after WM_CLOSE.
  for (int i = 0; i < 500 && IsWindow(window); ++i) Sleep(20);
  if (IsWindow(window)) {
    std::fprintf(out, "the navigator did not close\n");
    return 1;
  }
  std::fprintf(out, "settings at exit, HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\Panovue:\n");
  // Flushes so the heading is written out before the key's listing.
  std::fflush(out);
  PrintRegistryKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Panovue", 1, out);
  return result;
}

}  // namespace

int NavigatorTour(const std::string& folder, std::FILE* out) {
  const host::adapter::Config saved = host::adapter::CurrentConfig();
  std::string why;
  if (!host::adapter::Configure(*host::adapter::Preset("panning"), &why)) {
    std::fprintf(out, "no panning adapter: %s\n", why.c_str());
    return 1;
  }
  std::fprintf(out, "adapter: panning (display 1024 x 768 in a 1600 x 1200 desktop)\n");
  const int result = Walk(folder, out);
  // The original adapter goes back even when Walk failed.
  host::adapter::Configure(saved);
  std::fflush(out);
  return result;
}

}  // namespace ovx
