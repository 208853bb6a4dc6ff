// Panning with the miniature: the framed view in the client area's pixels, a drag that pans the adapter to
// the place the pan target computes, a release outside, and a pan notification in the middle of a drag.
#include <host/gdi.h>
#include <host/ovxctrl.h>
#include <host/user.h>

#include <algorithm>

#include "navigator_fixture.h"

namespace navtest {
namespace {

class PanningTest : public NavigatorTest {
 protected:
  // True colour, so an inverted pixel is the colour's complement (at 8 bits the palette index is inverted).
  void UseAdapter(const std::function<void(host::adapter::Config&)>& change = nullptr) {
    NavigatorTest::UseAdapter([&](host::adapter::Config& c) {
      c.bitsPerPixel = 24;
      c.videoMemory = 8 * 1024 * 1024;
      if (change) change(c);
    });
  }

  COLORREF Pixel(POINT client) const {
    const POINT at = ToScreen(client);
    return host::gdi::ScreenPixel(at.x, at.y);
  }
  static COLORREF Inverted(COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); }
  // The desktop's own colour, where no window lies.
  static COLORREF Desktop() { return host::gdi::ScreenPixel(1590, 1190); }

  // The visible part is framed: the frame's pixels are the desktop's inverted, just inside they are not.
  void ExpectFramed(const RECT& view) const {
    const LONG x = (view.left + view.right) / 2, y = (view.top + view.bottom) / 2;
    EXPECT_EQ(Pixel({x, view.top}), Inverted(Desktop())) << "top at " << x << ", " << view.top;
    EXPECT_EQ(Pixel({view.left, y}), Inverted(Desktop())) << "left at " << view.left << ", " << y;
    EXPECT_EQ(Pixel({x, view.top + 1}), Desktop());
    EXPECT_EQ(Pixel({view.left + 1, y}), Desktop());
  }

  void Drag(POINT fromClient, POINT toClient) {
    const POINT from = ToScreen(fromClient), to = ToScreen(toClient);
    host::user::MoveMouse(from.x, from.y);
    host::user::PressButton();
    Settle();
    host::user::MoveMouse((from.x + to.x) / 2, (from.y + to.y) / 2);
    Settle();
    host::user::MoveMouse(to.x, to.y);
    Settle();
    host::user::ReleaseButton();
    Settle();
  }

  // Where the adapter's origin goes when the cursor is set to `p`: the least move that keeps it visible.
  static void Follow(navgeom::NavDisplay& d, POINT p) {
    p.x = std::clamp<LONG>(p.x, 0, d.Sw - 1);
    p.y = std::clamp<LONG>(p.y, 0, d.Sh - 1);
    if (p.x < d.Ox) d.Ox = p.x;
    if (p.x >= d.Ox + d.Vw()) d.Ox = p.x - d.Vw() + 1;
    if (p.y < d.Oy) d.Oy = p.y;
    if (p.y >= d.Oy + d.Vh()) d.Oy = p.y - d.Vh() + 1;
  }
};

TEST_F(PanningTest, TheMiniatureFramesTheVisiblePart) {
  UseAdapter([](host::adapter::Config& c) {
    c.originX = 300;
    c.originY = 200;
  });
  Start();
  Navigator();
  const navgeom::NavDisplay d = Display();
  const auto view = navgeom::ViewRectangle(d, MiniatureArea());
  ASSERT_TRUE(view);
  ExpectFramed(*view);
}

TEST_F(PanningTest, DraggingPansToTheTargetOfTheRelease) {
  UseAdapter();
  Start();
  Navigator();
  const RECT area = MiniatureArea();
  RECT client;
  GetClientRect(window_, &client);
  const POINT release{area.left + 120, area.top + 90};
  const navgeom::NavDisplay before = Display();
  const auto target = navgeom::PanTarget(before, client, area.top - 1, release);
  ASSERT_TRUE(target);

  Drag({area.left + 40, area.top + 30}, release);

  // The cursor went to the target's corners and then to its middle (center cursor is on).
  navgeom::NavDisplay expected = before;
  Follow(expected, {target->left, target->top});
  Follow(expected, {target->right, target->bottom});
  const navgeom::NavDisplay after = Display();
  EXPECT_EQ(after.Ox, expected.Ox);
  EXPECT_EQ(after.Oy, expected.Oy);
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, (target->left + target->right) / 2);
  EXPECT_EQ(cursor.y, (target->top + target->bottom) / 2);
  // Feature 103 went off before the cursor moved.
  EXPECT_EQ(host::ovxctrl::FeatureStatus(103), 0u);
  // The miniature frames the new visible part.
  Settle();
  const auto view = navgeom::ViewRectangle(after, area);
  ASSERT_TRUE(view);
  ExpectFramed(*view);
}

TEST_F(PanningTest, AReleaseOutsideTheWindowPansNothing) {
  UseAdapter();
  Start();
  Navigator();
  const RECT area = MiniatureArea();
  const RECT window = WindowRect();
  Drag({area.left + 40, area.top + 30}, {window.right - window.left + 40, 20});
  EXPECT_EQ(Display().Ox, 0);
  EXPECT_EQ(Display().Oy, 0);
}

TEST_F(PanningTest, NoPanningWhenTheDisplayShowsTheWholeDesktop) {
  UseAdapter([](host::adapter::Config& c) {
    c.desktopWidth = 1024;
    c.desktopHeight = 768;
  });
  Start();
  Navigator();
  const RECT area = MiniatureArea();
  Drag({area.left + 20, area.top + 20}, {area.left + 60, area.top + 50});
  EXPECT_EQ(GetCapture(), nullptr);
  for (const auto& call : host::ovxctrl::CallLog()) EXPECT_NE(call.entry, "_SetFeatureStatus@8");
}

// The library's pan notification ends a drag; its outline goes with it.
TEST_F(PanningTest, APanNotificationEndsTheDragAndErasesItsOutline) {
  UseAdapter();
  SetSetting("SnapTo", "Enabled");
  Start();
  Navigator();
  const RECT area = MiniatureArea();
  const POINT press{area.left + 60, area.top + 50};
  const POINT at = ToScreen(press);
  const auto outline = navgeom::DragRectangle(Display(), area, MAKELPARAM(press.x, press.y));
  ASSERT_TRUE(outline);
  const LONG x = (outline->left + outline->right) / 2;
  const COLORREF beforeDrag = Pixel({x, outline->top});
  host::user::MoveMouse(at.x, at.y);
  host::user::PressButton();
  Settle();
  EXPECT_EQ(Pixel({x, outline->top}), Inverted(beforeDrag)) << "the drag outline is drawn";

  // A pan that leaves the origin where it is: the window stays in its corner.
  host::ovxctrl::entry::CenterOnThisWindow(window_);
  Settle();
  EXPECT_EQ(Pixel({x, outline->top}), beforeDrag) << "the outline is erased";
  host::user::ReleaseButton();
  Settle();
  EXPECT_EQ(Display().Ox, 0) << "the release after the drag ended pans nothing";
  EXPECT_EQ(Display().Oy, 0);
}

}  // namespace
}  // namespace navtest
