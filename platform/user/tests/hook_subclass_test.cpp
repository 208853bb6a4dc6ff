// A thread's WH_CALLWNDPROC hook and a subclassed main window together, as a library living in a program's
// process watches the program's windows: what each sees, in order, as the window is minimised and restored.
#include <host/station.h>

#include <atomic>
#include <thread>

#include "user_test_support.h"

namespace host::user::testing {
namespace {

using Lines = std::vector<std::string>;
using HookSubclass = UserTest;

HWND g_main;
HHOOK g_hook;
WNDPROC g_previous;
Lines g_seen;
bool g_watchAll;

bool Watched(UINT msg) {
  switch (msg) {
    case WM_SYSCOMMAND:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_MOVE:
    case WM_SIZE:
    case WM_SHOWWINDOW:
    case WM_QUERYOPEN:
    case WM_USER:
      return true;
  }
  return g_watchAll;
}

std::string Described(const char* who, UINT msg, WPARAM wParam) {
  std::string line = std::string(who) + " " + MessageName(msg);
  if (msg == WM_SIZE)
    line += wParam == SIZE_MINIMIZED ? " SIZE_MINIMIZED" : wParam == SIZE_RESTORED ? " SIZE_RESTORED" : " other";
  return line;
}

LRESULT CALLBACK WatchingHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code < 0) return CallNextHookEx(g_hook, code, wParam, lParam);
  auto cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (cwp->hwnd == g_main && Watched(cwp->message))
    g_seen.push_back(Described(wParam ? "hook" : "hook(other thread)", cwp->message, cwp->wParam));
  return 0;  // not passed on: the window gets the message all the same
}

// Keeps the window where it is asked to be, as a program that vetoes nothing but answers WM_WINDOWPOSCHANGING
// itself; everything else goes on to the window's own procedure.
LRESULT CALLBACK WatchingSubclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (Watched(msg)) g_seen.push_back(Described("sub", msg, wParam));
  if (msg == WM_WINDOWPOSCHANGING) return 0;
  return CallWindowProcA(g_previous, hwnd, msg, wParam, lParam);
}

TEST_F(HookSubclass, TheHookSeesEachSentMessageBeforeTheSubclassAsTheWindowIsMinimisedAndRestored) {
  g_main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 500, 400});
  PumpMessages();
  g_hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchingHook, GetModuleHandleA(nullptr), GetCurrentThreadId());
  ASSERT_NE(g_hook, nullptr);
  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongA(g_main, GWL_WNDPROC, reinterpret_cast<LONG>(WatchingSubclass)));
  EXPECT_EQ(g_previous, RecorderProc);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* what;
    std::function<void()> act;
    Lines expected;
    bool iconic;
    RECT rect;
  };
  const Case cases[] = {
      {"SC_MINIMIZE",
       [] { SendMessageA(g_main, WM_SYSCOMMAND, SC_MINIMIZE, 0); },
       {"hook WM_SYSCOMMAND", "sub WM_SYSCOMMAND", "hook WM_WINDOWPOSCHANGING", "sub WM_WINDOWPOSCHANGING",
        "hook WM_WINDOWPOSCHANGED", "sub WM_WINDOWPOSCHANGED", "hook WM_MOVE", "sub WM_MOVE",
        "hook WM_SIZE SIZE_MINIMIZED", "sub WM_SIZE SIZE_MINIMIZED"},
       true,
       {0, screenHeight - 24, 160, screenHeight}},
      {"SC_RESTORE",
       [] { SendMessageA(g_main, WM_SYSCOMMAND, SC_RESTORE, 0); },
       {"hook WM_SYSCOMMAND", "sub WM_SYSCOMMAND", "hook WM_QUERYOPEN", "sub WM_QUERYOPEN", "hook WM_WINDOWPOSCHANGING",
        "sub WM_WINDOWPOSCHANGING", "hook WM_WINDOWPOSCHANGED", "sub WM_WINDOWPOSCHANGED", "hook WM_MOVE",
        "sub WM_MOVE", "hook WM_SIZE SIZE_RESTORED", "sub WM_SIZE SIZE_RESTORED"},
       false,
       {100, 100, 500, 400}},
      {"ShowWindow SW_MINIMIZE",
       [] { ShowWindow(g_main, SW_MINIMIZE); },
       {"hook WM_WINDOWPOSCHANGING", "sub WM_WINDOWPOSCHANGING", "hook WM_WINDOWPOSCHANGED", "sub WM_WINDOWPOSCHANGED",
        "hook WM_MOVE", "sub WM_MOVE", "hook WM_SIZE SIZE_MINIMIZED", "sub WM_SIZE SIZE_MINIMIZED"},
       true,
       {0, screenHeight - 24, 160, screenHeight}},
      {"ShowWindow SW_RESTORE",
       [] { ShowWindow(g_main, SW_RESTORE); },
       {"hook WM_QUERYOPEN", "sub WM_QUERYOPEN", "hook WM_WINDOWPOSCHANGING", "sub WM_WINDOWPOSCHANGING",
        "hook WM_WINDOWPOSCHANGED", "sub WM_WINDOWPOSCHANGED", "hook WM_MOVE", "sub WM_MOVE",
        "hook WM_SIZE SIZE_RESTORED", "sub WM_SIZE SIZE_RESTORED"},
       false,
       {100, 100, 500, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_seen.clear();
    c.act();
    EXPECT_EQ(g_seen, c.expected);
    EXPECT_EQ(IsIconic(g_main) != FALSE, c.iconic);
    RECT r;
    GetWindowRect(g_main, &r);
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
    PumpMessages();
  }

  // A second minimised window takes the next place to the right; one that answers WM_QUERYOPEN with FALSE
  // stays an icon.
  ShowWindow(g_main, SW_MINIMIZE);
  HWND second = Make("second", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {50, 50, 300, 200});
  ShowWindow(second, SW_MINIMIZE);
  RECT r;
  GetWindowRect(second, &r);
  EXPECT_EQ(r.left, 160);
  EXPECT_EQ(r.top, screenHeight - 24);
  Recorder::Get().answer = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_QUERYOPEN) return FALSE;
    return std::nullopt;
  };
  ShowWindow(second, SW_RESTORE);
  EXPECT_TRUE(IsIconic(second));
  Recorder::Get().answer = nullptr;
  ShowWindow(second, SW_RESTORE);
  EXPECT_FALSE(IsIconic(second));

  // A message another thread sends is hooked on the window's thread, marked as not from it.
  std::atomic<bool> sent{false};
  g_seen.clear();
  std::thread sender([&] {
    SendMessageA(g_main, WM_USER, 0, 0);
    sent = true;
  });
  while (!sent) {
    PumpMessages();
    std::this_thread::yield();
  }
  sender.join();
  EXPECT_EQ(g_seen, (Lines{"hook(other thread) WM_USER", "sub WM_USER"}));

  // Unhooked and the procedure put back: neither sees anything more.
  EXPECT_TRUE(UnhookWindowsHookEx(g_hook));
  EXPECT_EQ(SetWindowLongA(g_main, GWL_WNDPROC, reinterpret_cast<LONG>(g_previous)),
            reinterpret_cast<LONG>(WatchingSubclass));
  g_seen.clear();
  SendMessageA(g_main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(g_seen.empty());
  EXPECT_TRUE(IsIconic(g_main));
}

}  // namespace
}  // namespace host::user::testing
