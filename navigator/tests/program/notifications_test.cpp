// The library's change notification: the layout that follows, a change that comes during a test pattern, the
// fields that make a new layout, and the Shift key the foreground program is told about.
#include <host/ovxctrl.h>
#include <host/user.h>

#include "navigator_fixture.h"

namespace navtest {
namespace {

class NotificationsTest : public NavigatorTest {
 protected:
  SIZE Size() const {
    const RECT r = WindowRect();
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
};

TEST_F(NotificationsTest, AChangeDuringATestPatternWaitsForItsEnd) {
  UseAdapter();
  Start();
  Navigator();
  const SIZE before = Size();
  host::ovxctrl::entry::TestPattern(1);
  ASSERT_TRUE(host::adapter::SetZoom(2));
  Settle();
  EXPECT_EQ(Size().cx, before.cx) << "no layout while the pattern is shown";
  EXPECT_EQ(Size().cy, before.cy);
  host::ovxctrl::entry::TestPattern(0);
  EXPECT_TRUE(WaitFor([&] { return Size().cx != before.cx; }, 5000)) << "the change is handled after the pattern";
  Settle();
  EXPECT_TRUE(SendMessageA(Toolbar(), TB_ISBUTTONENABLED, 40002, 0)) << "zoom out, now that the zoom is 2";
}

// A new desktop height with the same display and zoom is a new layout too.
TEST_F(NotificationsTest, ANewDesktopSizeIsLaidOut) {
  UseAdapter();
  Start();
  Navigator();
  const SIZE before = Size();
  host::adapter::Config c = host::adapter::CurrentConfig();
  c.desktopHeight = 900;
  ASSERT_TRUE(host::adapter::Configure(c));
  PostMessageA(window_, 1125, 0, 0);
  Settle();
  EXPECT_EQ(Size().cx, before.cx);
  // Frame 8, caption 15, toolbar 20 + 15 below the miniature's new height.
  EXPECT_EQ(Size().cy, (before.cx - 8) * 900 / 1600 + 8 + 15 + 20 + 15);
}

TEST_F(NotificationsTest, TheForegroundWindowIsToldOfShiftByPostedMessages) {
  UseAdapter();
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Foreground";
  ASSERT_TRUE(RegisterClassA(&wc));
  Start();
  Navigator();
  HWND foreground = CreateWindowExA(0, "Foreground", "Foreground", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 500, 200, 100,
                                    nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(foreground);
  ASSERT_EQ(GetForegroundWindow(), foreground);
  MSG msg;
  while (PeekMessageA(&msg, foreground, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  // This thread takes no message meanwhile: what arrives waits in its queue.
  PostMessageA(window_, 1125, 0, 0);
  ASSERT_TRUE(host::user::WaitUntilIdle(window_, 5000));
  ASSERT_TRUE(PeekMessageA(&msg, foreground, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_SHIFT));
  ASSERT_TRUE(PeekMessageA(&msg, foreground, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYUP));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_SHIFT));
  DestroyWindow(foreground);
}

}  // namespace
}  // namespace navtest
