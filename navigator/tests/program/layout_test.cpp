// Zoom buttons and commands, snapping to the corners, and the window's size rules (aspect lock, tracking
// limits, the fixed size with only the toolbar).
#include <host/ovxctrl.h>
#include <host/user.h>

#include "navigator_fixture.h"

namespace navtest {
namespace {

class LayoutTest : public NavigatorTest {
 protected:
  bool Enabled(int command) const { return SendMessageA(Toolbar(), TB_ISBUTTONENABLED, command, 0) != 0; }
  void Command(int command) {
    PostMessageA(window_, WM_COMMAND, command, 0);
    Settle();
  }
  int ZoomCalls() const {
    int calls = 0;
    for (const auto& call : host::ovxctrl::CallLog()) calls += call.entry == "_SetZoomFactor@4";
    return calls;
  }
};

struct ZoomButtons {
  int displayWidth, displayHeight, desktopWidth, desktopHeight, zoom;
  bool zoomIn, zoomOut;
};

TEST_F(LayoutTest, ZoomButtonsFollowTheZoomAndTheDisplayWidth) {
  const ZoomButtons cases[] = {
      {1024, 768, 1600, 1200, 1, true, false},
      {1024, 768, 1024, 768, 2, true, true},
      {800, 600, 800, 600, 2, false, true},  // zoom 4 needs 1024 pixels
      {1024, 768, 1024, 768, 4, false, true},
  };
  for (const ZoomButtons& c : cases) {
    SCOPED_TRACE(testing::Message() << c.displayWidth << " x " << c.displayHeight << " at zoom " << c.zoom);
    UseAdapter([&](host::adapter::Config& config) {
      config.displayWidth = c.displayWidth;
      config.displayHeight = c.displayHeight;
      config.desktopWidth = c.desktopWidth;
      config.desktopHeight = c.desktopHeight;
      config.zoom = c.zoom;
    });
    Start();
    Navigator();
    EXPECT_EQ(Enabled(40001), c.zoomIn);
    EXPECT_EQ(Enabled(40002), c.zoomOut);
    EXPECT_TRUE(Enabled(40003));
    EXPECT_TRUE(Enabled(40004));
    EXPECT_EQ(Close(), 0u);
  }
}

TEST_F(LayoutTest, ZoomingOutAndInLaysTheWindowOutAgain) {
  UseAdapter([](host::adapter::Config& c) {
    c.displayWidth = c.desktopWidth = 1280;
    c.displayHeight = c.desktopHeight = 1024;
    c.zoom = 2;
  });
  Start();
  Navigator();
  const RECT atTwo = WindowRect();

  Command(40002);
  ASSERT_EQ(Display().z, 1);
  ASSERT_TRUE(WaitFor([&] { return WindowRect().right - WindowRect().left != atTwo.right - atTwo.left; }));
  EXPECT_TRUE(Enabled(40001));
  EXPECT_FALSE(Enabled(40002));

  Command(40001);
  EXPECT_EQ(Display().z, 2);
  Command(40001);
  EXPECT_EQ(Display().z, 4);
  ASSERT_TRUE(WaitFor([&] { return !Enabled(40001); }));
  EXPECT_TRUE(Enabled(40002));
  // The window keeps itself inside the visible part (320 × 256 at the origin).
  Settle();
  const RECT atFour = WindowRect();
  EXPECT_GE(atFour.left, 0);
  EXPECT_GE(atFour.top, 0);
  EXPECT_LE(atFour.right, 320);
  EXPECT_LE(atFour.bottom, 256);

  // Zoom 4 is the end.
  const int calls = ZoomCalls();
  Command(40001);
  EXPECT_EQ(ZoomCalls(), calls);
  EXPECT_EQ(Display().z, 4);
}

TEST_F(LayoutTest, SnapsToEachCornerOfTheVisiblePart) {
  const char* const names[] = {"Upper-Left", "Upper-Right", "Lower-Left", "Lower-Right"};
  for (int corner = 0; corner < 4; ++corner) {
    SCOPED_TRACE(names[corner]);
    UseAdapter([](host::adapter::Config& c) {
      c.originX = 200;
      c.originY = 150;
    });
    SetSetting("SnapTo", "Enabled");
    SetSetting("SnapCorner", names[corner]);
    Start();
    Navigator();
    RECT r = WindowRect();
    POINT expected = navgeom::CornerPosition(Display(), corner, r.right - r.left, r.bottom - r.top);
    EXPECT_EQ(r.left, expected.x);
    EXPECT_EQ(r.top, expected.y);
    ASSERT_EQ(host::ovxctrl::PanRegistrations().size(), 1u);

    // The view moves: the window follows to the same corner.
    host::adapter::SetOrigin(500, 400);
    ASSERT_TRUE(WaitFor([&] { return WindowRect().left != r.left; }));
    Settle();
    r = WindowRect();
    expected = navgeom::CornerPosition(Display(), corner, r.right - r.left, r.bottom - r.top);
    EXPECT_EQ(r.left, expected.x);
    EXPECT_EQ(r.top, expected.y);
    EXPECT_EQ(Close(), 0u);
    EXPECT_EQ(Setting("SnapCorner"), names[corner]);
  }
}

TEST_F(LayoutTest, SizingKeepsTheDesktopsAspect) {
  UseAdapter();
  Start();
  Navigator();
  // A new width: the height follows (frame 8 × 8, caption 15, toolbar 20 + 15).
  SetWindowPos(window_, nullptr, 0, 0, 250, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Settle();
  RECT r = WindowRect();
  EXPECT_EQ(r.right - r.left, 250);
  EXPECT_EQ(r.bottom - r.top, (250 - 8) * 1200 / 1600 + 8 + 15 + 20 + 15);
  // Not narrower than the toolbar needs.
  SetWindowPos(window_, nullptr, 0, 0, 60, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Settle();
  r = WindowRect();
  EXPECT_EQ(r.right - r.left, 80 + 34 + 8);
  EXPECT_EQ(r.bottom - r.top, 114 * 1200 / 1600 + 8 + 15 + 20 + 15);

  // The tracking limits: a sixth to a half of the visible width, heights by the aspect.
  MINMAXINFO info{};
  SendMessageA(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 170);
  EXPECT_EQ(info.ptMinTrackSize.y, 1200 * 170 / 1600 + 20 + 15 + 8 + 15);
  EXPECT_EQ(info.ptMaxTrackSize.x, 512);
  EXPECT_EQ(info.ptMaxTrackSize.y, 384 + 20 + 15 + 8 + 15);
}

// The same rule when a person drags the sizing border: the window manager's sizing loop asks
// WM_GETMINMAXINFO and WM_WINDOWPOSCHANGING, and the height follows the width.
TEST_F(LayoutTest, DraggingTheBorderKeepsTheDesktopsAspect) {
  UseAdapter();
  Start();
  Navigator();
  RECT before = WindowRect();
  POINT grip{before.right - 2, before.bottom - 2};  // the lower right corner of the sizing frame
  host::user::MoveMouse(grip.x, grip.y);
  Settle();
  host::user::PressButton();
  Settle();
  host::user::MoveMouse(grip.x + 60, grip.y + 5);
  Settle();
  host::user::ReleaseButton();
  Settle();
  RECT after = WindowRect();
  int width = after.right - after.left;
  EXPECT_GT(width, before.right - before.left) << "the drag widened the window";
  EXPECT_EQ(after.bottom - after.top, (width - 8) * 1200 / 1600 + 8 + 15 + 20 + 15);
}

TEST_F(LayoutTest, WithOnlyTheToolbarTheSizeIsFixed) {
  UseAdapter();
  SetSetting("ShowItem", "Toolbar");
  Start();
  Navigator();
  const RECT fixed = WindowRect();
  // Bitmap 80 + 34 wide with the border, the toolbar's height with the caption.
  EXPECT_EQ(fixed.right - fixed.left, 80 + 34 + 2);
  EXPECT_EQ(fixed.bottom - fixed.top, 20 + 15 + 15 + 2);
  // Neither resized nor moved by a border.
  SetWindowPos(window_, nullptr, fixed.left + 30, fixed.top + 30, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  Settle();
  RECT r = WindowRect();
  EXPECT_EQ(r.left, fixed.left);
  EXPECT_EQ(r.top, fixed.top);
  EXPECT_EQ(r.right - r.left, fixed.right - fixed.left);
  EXPECT_EQ(r.bottom - r.top, fixed.bottom - fixed.top);

  // A caption drag moves it; after it, border moves are refused again.
  const POINT caption{fixed.left + 30, fixed.top + 8};
  host::user::MoveMouse(caption.x, caption.y);
  host::user::PressButton();
  Settle();
  host::user::MoveMouse(caption.x + 40, caption.y + 50);
  Settle();
  host::user::ReleaseButton();
  Settle();
  r = WindowRect();
  EXPECT_EQ(r.left, fixed.left + 40);
  EXPECT_EQ(r.top, fixed.top + 50);
  SetWindowPos(window_, nullptr, r.left + 30, r.top + 30, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  Settle();
  EXPECT_EQ(WindowRect().left, r.left) << "the caption drag ended with its move loop";
  EXPECT_EQ(WindowRect().top, r.top);
}

}  // namespace
}  // namespace navtest

namespace navtest {
namespace {

// With flow snap the corner follows where the user drops the window, and is saved at exit.
TEST_F(LayoutTest, FlowSnapTakesTheCornerWhereTheWindowIsDropped) {
  UseAdapter();
  SetSetting("SnapTo", "Enabled");
  SetSetting("FlowSnap", "Enabled");
  Start();
  Navigator();
  const RECT start = WindowRect();
  EXPECT_EQ(start.left, 0);
  EXPECT_EQ(start.top, 0);
  // Dragged by its caption towards the lower right of the visible part.
  const POINT caption{start.left + 40, start.top + 8};
  host::user::MoveMouse(caption.x, caption.y);
  host::user::PressButton();
  Settle();
  host::user::MoveMouse(caption.x + 700, caption.y + 500);
  Settle();
  host::user::ReleaseButton();
  Settle();
  const RECT r = WindowRect();
  const POINT corner = navgeom::CornerPosition(Display(), NAV_LOWER_RIGHT, r.right - r.left, r.bottom - r.top);
  EXPECT_EQ(r.left, corner.x);
  EXPECT_EQ(r.top, corner.y);
  EXPECT_EQ(Close(), 0u);
  EXPECT_EQ(Setting("SnapCorner"), "Lower-Right");
}

}  // namespace
}  // namespace navtest
