// The SpyGlass over a viewport of the host's drawing window: it paints the viewport's whole drawing from the
// display list through the adapter stand-in, with the green border and the frame where the host looks; its
// menu and its zoom box leave commands and zoom windows with a recording host table; its rectangle goes
// through "mview.ini"; it is gone before the viewports and the acceleration path are released.
#include "spyglass.h"

#include <host/gdi.h>
#include <host/user.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cad_resource_ids.h"
#include "list_packets.h"
#include "list_sink.h"
#include "message_text.h"
#include "settings.h"
#include "viewport_fixture.h"
#include "../test_palette.h"

namespace cad_viewports::testing {
namespace {

// Red and blue are the colours the test palette gives indices 1 and 5, which EnterDrawing stores.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 255, 0);
// The colour SetUp gives for XOR drawing; the frame is found by it.
const COLORREF kXor = RGB(255, 0, 255);
// The colour of the background brush, so any pixel the drawing does not cover reads as black.
const COLORREF kBlack = RGB(0, 0, 0);

// The drawing's virtual extents; the viewport covers the whole drawing window.
const LONG kExtentX = 1000;
// With kExtentX this gives a 4:3 drawing.
const LONG kExtentY = 750;

// What the SpyGlass hands the host through the callbacks set in SetUp; cleared before each test.
struct Recorded {
  std::vector<std::string> commands;
  std::vector<std::vector<LONG>> events;
  int invalidations = 0;
  int interactiveStarts = 0;
};
Recorded g_recorded;

void RecordCommand(const char* command) { g_recorded.commands.push_back(command); }
void RecordEvent(LONG x0, LONG y0, LONG x1, LONG y1) { g_recorded.events.push_back({x0, y0, x1, y1}); }
void RecordInvalidation() { ++g_recorded.invalidations; }
void RecordInteractiveStart() { ++g_recorded.interactiveStarts; }

// Each test starts with viewport and SpyGlass bindings in place, the recording callbacks installed
// and the settings at their defaults, but with no viewport defined and no SpyGlass open.
class SpyGlassTest : public ViewportTest {
 protected:
  void SetUp() override {
    ViewportTest::SetUp();
    CreateDirectoryA("C:\\ACAD", nullptr);
    // The working folder is where "mview.ini" is read and written.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\ACAD"));
    g_cadSettings = DefaultCadSettings(FALSE);
    // With the resources open, texts loaded here match those the SpyGlass shows in its message
    // boxes.
    OpenCadResources();
    screen_ = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    HPALETTE palette = cad_testing::CreateTestPalette({{1, RGB(255, 0, 0)}, {5, RGB(0, 0, 255)}});
    CadBuildColourMap(screen_, palette);
    DeleteObject(palette);
    CadSetXorColour(screen_, kXor);
    background_ = CreateSolidBrush(kBlack);
    // The brush handle travels as a DWORD device value, cast through UINT_PTR.
    CadSetDeviceDword(device_.data(), CAD_DEV_BACKGROUND_BRUSH,
                      static_cast<DWORD>(reinterpret_cast<UINT_PTR>(background_)));
    InstallCadListSink();
    // The first and last entries are null; the sink functions answer the viewport queries from the
    // lists the tests store.
    const CAD_VIEWPORT_TABLE table = {nullptr,
                                      CadSinkSelectViewport,
                                      CadSinkViewportList,
                                      CadSinkViewportCount,
                                      CadSinkNextViewport,
                                      CadSinkViewportWindow,
                                      nullptr};
    SetCadViewportTable(&table);
    CadBindViewports(context_, CadSpyGlassViewportLinks());
    CadBindSpyGlass(context_);
    g_recorded = {};
    // Value-initialised, so every callback not set below stays null.
    CadSpyGlassHost host = {};
    host.setPendingCommand = RecordCommand;
    host.setPendingWindowEvent = RecordEvent;
    host.invalidateDisplayLists = RecordInvalidation;
    host.startInteractiveZoom = RecordInteractiveStart;
    CadSetSpyGlassHost(&host);
    // The SpyGlass to the right of the drawing window.
    g_cadSettings.spyGlass = {520, 40, 840, 300};
  }
  // Undoes SetUp with the SpyGlass closed first; the background brush is deleted only after the
  // base fixture's TearDown.
  void TearDown() override {
    CadCloseSpyGlass();
    CadSetSpyGlassHost(nullptr);
    CadBindSpyGlass(nullptr);
    RemoveCadListSink();
    CloseCadResources();
    if (screen_) DeleteDC(screen_);
    ViewportTest::TearDown();
    if (background_) DeleteObject(background_);
  }

  // Viewport 1 over the whole drawing window showing the whole drawing, with the view flag as given.
  CadViewport* DefineWholeDrawing(WORD viewFlag = 1) {
    // The viewport's corners run from 0 to the last pixel of the drawing window, over extents of
    // 1000 x 750.
    Record define = DefineRecord(1, 0, 0, kWidth - 1, kHeight - 1, kExtentX, kExtentY, TRUE);
    EXPECT_TRUE(CadDefineViewportRequest(define.data(), define.size(), TRUE));
    // A window equal to the extents shows the whole drawing, so no frame is drawn.
    SetWindow(0, 0, kExtentX, kExtentY);
    CadViewport* viewport = CadFindViewport(1);
    // A view flag of 0 marks a viewport without a view, which the SpyGlass paints as a red cross.
    viewport->viewFlag = viewFlag;
    return viewport;
  }
  void SetWindow(LONG x0, LONG y0, LONG x1, LONG y1) {
    Record window = WindowRecord(1, x0, y0, x1, y1, TRUE);
    EXPECT_TRUE(CadSetWindowRequest(window.data(), window.size(), TRUE));
  }
  // A red cross of lines through the drawing's middle and a blue square, stored in the viewport's list.
  void EnterDrawing(CadViewport* viewport) {
    // Made current first, since the packets are built from CadCurrentContext.
    CadMakeViewportCurrent(viewport);
    DISPLAY_LIST* list = &viewport->list;
    WORD words[PACKET_MAX_WORDS];
    ASSERT_TRUE(StoreListColour(list, 1));
    const PACKET_POINT across[2] = {{0, kExtentY / 2}, {kExtentX, kExtentY / 2}};
    DWORD n = BuildPolylinePacket(words, CadCurrentContext(), across, 2, 0x2, TRUE);
    DL_BOX box = PointsBox(across, 2);
    // Each packet is stored with its bounding box, taken from the same points.
    ASSERT_TRUE(StoreDisplayPacket(list, words, n, &box));
    const PACKET_POINT down[2] = {{kExtentX / 2, 0}, {kExtentX / 2, kExtentY}};
    n = BuildPolylinePacket(words, CadCurrentContext(), down, 2, 0x2, TRUE);
    box = PointsBox(down, 2);
    ASSERT_TRUE(StoreDisplayPacket(list, words, n, &box));
    ASSERT_TRUE(StoreListColour(list, 5));
    const PACKET_POINT square[4] = {{100, 100}, {300, 100}, {300, 300}, {100, 300}};
    n = BuildPolygonPacket(words, CadCurrentContext(), square, 4, TRUE);
    box = PointsBox(square, 4);
    ASSERT_TRUE(StoreDisplayPacket(list, words, n, &box));
  }
  HWND Open() {
    EXPECT_TRUE(CadOpenSpyGlass());
    // Pumping lets the new window create and paint before any pixel is read.
    host::user::PumpMessages();
    HWND spy = CadSpyGlassWindow();
    EXPECT_NE(spy, nullptr);
    return spy;
  }
  // A virtual point of the SpyGlass range on the screen, through its drawing area.
  POINT OnScreen(LONG x, LONG y) {
    CadSpyGlassView view = CadGetSpyGlassView();
    const RECT& a = view.area;
    // The range maps linearly onto the area, with y flipped because virtual y grows upward while
    // client y grows downward; for an area from 10 to 410 over a range of 0 to 1000, x = 250 gives
    // 10 + 100 = 110.
    POINT p = {a.left + MulDiv(x - view.range[0], a.right - a.left, view.range[2] - view.range[0]),
               a.bottom - MulDiv(y - view.range[1], a.bottom - a.top, view.range[3] - view.range[1])};
    ClientToScreen(CadSpyGlassWindow(), &p);
    return p;
  }
  // The colour within `slack` pixels of a screen point, if any pixel there has it.
  bool ColourNear(POINT p, COLORREF colour, int slack = 2) {
    // Scans a square of (2 * slack + 1)^2 pixels, 25 by default, to allow for rounding in where a
    // line lands.
    for (int dy = -slack; dy <= slack; ++dy)
      for (int dx = -slack; dx <= slack; ++dx)
        if (host::gdi::ScreenPixel(p.x + dx, p.y + dy) == colour) return true;
    return false;
  }
  // A corner of the drawing area in screen coordinates.
  POINT AreaCorner(bool right, bool bottom) {
    CadSpyGlassView view = CadGetSpyGlassView();
    POINT p = {right ? view.area.right : view.area.left, bottom ? view.area.bottom : view.area.top};
    ClientToScreen(CadSpyGlassWindow(), &p);
    return p;
  }
  UINT ItemState(UINT id) { return GetMenuState(GetMenu(CadSpyGlassWindow()), id, MF_BYCOMMAND); }

  HDC screen_ = nullptr;
  HBRUSH background_ = nullptr;
};

TEST_F(SpyGlassTest, PaintsTheWholeDrawingWithTheFrameWhereTheHostLooks) {
  CadViewport* viewport = DefineWholeDrawing();
  EnterDrawing(viewport);
  HWND spy = Open();
  EXPECT_EQ(CadSpyGlassViewport(), 1);
  CadSpyGlassView view = CadGetSpyGlassView();
  EXPECT_EQ(view.range[0], 0);
  EXPECT_EQ(view.range[2], kExtentX);
  EXPECT_EQ(view.range[3], kExtentY);
  // The drawing area keeps the viewport's aspect.
  const double aspect = double(view.area.right - view.area.left) / (view.area.bottom - view.area.top);
  // The area is fitted to the viewport's aspect, so small rounding is allowed.
  EXPECT_NEAR(aspect, viewport->aspect, 0.05);

  for (LONG x : {50L, 250L, 700L, 950L}) EXPECT_TRUE(ColourNear(OnScreen(x, kExtentY / 2), kRed)) << x;
  for (LONG y : {50L, 400L, 700L}) EXPECT_TRUE(ColourNear(OnScreen(kExtentX / 2, y), kRed)) << y;
  // (200, 200) lies inside the blue square and (800, 600) outside every shape, where only the
  // black background shows.
  EXPECT_EQ(host::gdi::ScreenPixel(OnScreen(200, 200).x, OnScreen(200, 200).y), kBlue);
  EXPECT_EQ(host::gdi::ScreenPixel(OnScreen(800, 600).x, OnScreen(800, 600).y), kBlack);
  // The green border one pixel outside the drawing area, where the client has room for it.
  const POINT left = AreaCorner(false, true);
  const POINT right = AreaCorner(true, true);
  // Read ten pixels above the bottom corners, clear of where the border meets the frame of the
  // client.
  EXPECT_EQ(host::gdi::ScreenPixel(left.x - 1, left.y - 10), kGreen);
  EXPECT_EQ(host::gdi::ScreenPixel(right.x + 1, right.y - 10), kGreen);
  // Zoomed out to the whole extents: no frame.
  EXPECT_FALSE(view.frameShown);
  for (LONG x : {300L, 700L}) EXPECT_FALSE(ColourNear(OnScreen(x, 200), kXor)) << x;

  // The host zooms in: the frame appears around its window.
  SetWindow(200, 150, 600, 450);
  view = CadGetSpyGlassView();
  EXPECT_TRUE(view.frameShown);
  EXPECT_EQ(view.frame[0], 200);
  EXPECT_EQ(view.frame[3], 450);
  for (LONG x : {250L, 400L, 550L}) {
    // The top edge is at y = 450 since virtual y grows upward.
    EXPECT_TRUE(ColourNear(OnScreen(x, 450), kXor, 1)) << "top edge " << x;
    EXPECT_TRUE(ColourNear(OnScreen(x, 150), kXor, 1)) << "bottom edge " << x;
  }
  EXPECT_TRUE(ColourNear(OnScreen(200, 300), kXor, 1));
  EXPECT_TRUE(ColourNear(OnScreen(50, 300), kXor, 1)) << "the line from the range's left edge";

  // A repaint forced with WM_PAINT draws again what was lost.
  RECT client;
  GetClientRect(spy, &client);
  HDC dc = GetDC(spy);
  // The client is overwritten in white outside the SpyGlass's own painting, so only a real repaint
  // can bring the blue and the frame back.
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(spy, dc);
  SendMessageA(spy, WM_PAINT, 0, 0);
  EXPECT_EQ(host::gdi::ScreenPixel(OnScreen(200, 200).x, OnScreen(200, 200).y), kBlue);
  EXPECT_TRUE(ColourNear(OnScreen(400, 450), kXor, 1)) << "the frame is drawn with the picture";
}

TEST_F(SpyGlassTest, AViewportWithoutAViewShowsARedCrossAndGreysItsItems) {
  CadViewport* viewport = DefineWholeDrawing(0);
  EnterDrawing(viewport);
  HWND spy = Open();
  RECT client;
  GetClientRect(spy, &client);
  // The middle of the client, where the red cross crosses.
  POINT middle = {client.right / 2, client.bottom / 2};
  ClientToScreen(spy, &middle);
  EXPECT_TRUE(ColourNear(middle, kRed, 1));
  EXPECT_FALSE(ColourNear(OnScreen(200, 200), kBlue, 0)) << "nothing of the drawing";
  for (UINT id : {IDM_SPY_SET_WINDOW, IDM_SPY_ZOOM_DOWN, IDM_SPY_ZOOM_ALL, IDM_SPY_SPY_GLASS, IDM_SPY_ZOOM_DYN})
    EXPECT_TRUE(ItemState(id) & MF_GRAYED) << id;
  // Flush stays enabled because it needs no view.
  EXPECT_FALSE(ItemState(IDM_SPY_FLUSH) & MF_GRAYED);

  viewport->viewFlag = 1;  // request 44 gave it a view; the next poll follows it
  // Following the same viewport again picks up its new view flag and repaints.
  CadSpyGlassFollowViewport(1, FALSE);
  EXPECT_EQ(host::gdi::ScreenPixel(OnScreen(200, 200).x, OnScreen(200, 200).y), kBlue);
  EXPECT_FALSE(ItemState(IDM_SPY_ZOOM_ALL) & MF_GRAYED);
}

TEST_F(SpyGlassTest, FollowsTheViewportTheHostPollsAndForgetsADeletedOne) {
  // Viewport 2 is defined first, over half the window with extents 500 x 400, and gets a view but
  // no drawing.
  Record second = DefineRecord(2, 0, 0, kWidth / 2, kHeight / 2, 500, 400, TRUE);
  ASSERT_TRUE(CadDefineViewportRequest(second.data(), second.size(), TRUE));
  Record window = WindowRecord(2, 0, 0, 500, 400, TRUE);
  ASSERT_TRUE(CadSetWindowRequest(window.data(), window.size(), TRUE));
  CadFindViewport(2)->viewFlag = 1;
  CadViewport* first = DefineWholeDrawing();
  EnterDrawing(first);
  Open();
  ASSERT_EQ(CadSpyGlassViewport(), 1);
  CadSpyGlassFollowViewport(2, FALSE);
  EXPECT_EQ(CadSpyGlassViewport(), 2);
  CadSpyGlassView view = CadGetSpyGlassView();
  EXPECT_EQ(view.range[2], 500);
  EXPECT_EQ(view.range[3], 400);
  EXPECT_FALSE(ColourNear(OnScreen(200, 200), kBlue, 0)) << "viewport 2 has no drawing";
  CadSpyGlassFollowViewport(1, FALSE);
  EXPECT_EQ(host::gdi::ScreenPixel(OnScreen(200, 200).x, OnScreen(200, 200).y), kBlue);

  Record remove = DeleteRecord(1);
  ASSERT_TRUE(CadDeleteViewportRequest(remove.data(), remove.size()));
  // Deleting the followed viewport leaves the SpyGlass following none.
  EXPECT_EQ(CadSpyGlassViewport(), 0);
  CadRepaintSpyGlass();  // a viewport that is gone is never painted from
  // TRUE lets the SpyGlass take viewport 2 now that it follows none.
  CadSpyGlassFollowViewport(2, TRUE);
  EXPECT_EQ(CadSpyGlassViewport(), 2);
}

TEST_F(SpyGlassTest, MenuCommandsReachTheHost) {
  DefineWholeDrawing();
  HWND spy = Open();
  SendMessageA(spy, WM_COMMAND, IDM_SPY_ZOOM_ALL, 0);
  SendMessageA(spy, WM_COMMAND, IDM_SPY_FLUSH, 0);
  // Zoom All and Flush each leave their command text; only Flush invalidates the display lists.
  EXPECT_EQ(g_recorded.commands, (std::vector<std::string>{"'_zoom _v ", "'_redrawall "}));
  EXPECT_EQ(g_recorded.invalidations, 1);
  SendMessageA(spy, WM_COMMAND, IDM_SPY_ZOOM_DOWN, 0);
  // Zoom Down hands the host the whole range as a zoom window.
  EXPECT_EQ(g_recorded.events, (std::vector<std::vector<LONG>>{{0, 0, kExtentX, kExtentY}}))
      << "exactly the SpyGlass range";
  SendMessageA(spy, WM_COMMAND, IDM_SPY_SPY_GLASS, 0);
  EXPECT_EQ(g_recorded.interactiveStarts, 1);
  SendMessageA(spy, WM_COMMAND, IDM_SPY_HELP, 0);
  ASSERT_FALSE(host::user::HelpRequests().empty());
  // Help asks for the contents of its help file.
  EXPECT_EQ(host::user::HelpRequests().back().file, "DSORVANE.HLP");
  EXPECT_EQ(host::user::HelpRequests().back().command, static_cast<UINT>(HELP_CONTENTS));
}

TEST_F(SpyGlassTest, MenuCommandsRefuseWhileTheHostIsMinimised) {
  DefineWholeDrawing();
  HWND spy = Open();
  CadState()->hostMinimised = TRUE;
  const struct {
    UINT item;
    UINT text;
  } cases[] = {{IDM_SPY_ZOOM_ALL, IDS_CAD_MINIMIZED_ZOOM_ALL},
               {IDM_SPY_ZOOM_DOWN, IDS_CAD_MINIMIZED_ZOOM_DOWN},
               {IDM_SPY_FLUSH, IDS_CAD_MINIMIZED_FLUSH},
               {IDM_SPY_ZOOM_DYN, IDS_CAD_MINIMIZED_ZOOM_DYN},
               {IDM_SPY_SPY_GLASS, IDS_CAD_MINIMIZED_SPY_GLASS}};
  // The scripted IDOK answers each box; every item shows its own text while the host is minimised.
  for (const auto& c : cases) {
    host::user::ScriptAnswerMessageBox(IDOK);
    SendMessageA(spy, WM_COMMAND, c.item, 0);
    ASSERT_FALSE(host::user::MessageBoxes().empty());
    EXPECT_EQ(host::user::MessageBoxes().back().text, LoadCadText(c.text).text) << c.item;
  }
  CadState()->hostMinimised = FALSE;
  // None of the refused items reached the host or started a zoom.
  EXPECT_TRUE(g_recorded.commands.empty());
  EXPECT_TRUE(g_recorded.events.empty());
  EXPECT_EQ(g_recorded.interactiveStarts, 0);
  EXPECT_FALSE(CadGetSpyGlassView().zoomActive);
}

TEST_F(SpyGlassTest, ZoomBoxDraggedInTheSpyGlassBecomesTheHostsZoomWindow) {
  CadViewport* viewport = DefineWholeDrawing();
  EnterDrawing(viewport);
  SetWindow(200, 150, 600, 450);  // the frame, and so the box, is 400 x 300
  HWND spy = Open();
  SendMessageA(spy, WM_COMMAND, IDM_SPY_ZOOM_DYN, 0);
  // While the zoom runs, the SpyGlass item is greyed.
  ASSERT_TRUE(CadGetSpyGlassView().zoomActive);
  EXPECT_TRUE(ItemState(IDM_SPY_SPY_GLASS) & MF_GRAYED);

  const POINT at = OnScreen(500, 400);
  host::user::Click(at.x, at.y);
  host::user::PumpMessages();
  CadSpyGlassView view = CadGetSpyGlassView();
  // The first click places the box, centred on the click within two pixels' worth of zoomFactor
  // units.
  EXPECT_EQ(view.zoomPhase, 1);
  const LONG tolerance = 2 * view.zoomFactor;
  EXPECT_NEAR((view.box[0] + view.box[2]) / 2, 500, tolerance);
  // The box keeps the frame's size, 400 units wide.
  EXPECT_NEAR(view.box[2] - view.box[0], 400, 2);

  // Moving carries the box; a right click accepts it.
  const POINT to = OnScreen(600, 300);
  host::user::MoveMouse(to.x, to.y);
  host::user::PumpMessages();
  host::user::Click(to.x, to.y, host::user::Button::Right);
  host::user::PumpMessages();
  ASSERT_EQ(g_recorded.events.size(), 1u);
  const std::vector<LONG>& e = g_recorded.events[0];
  // The right click accepts the box where the mouse left it, centred on (600, 300): 600 +- 200 and
  // 300 +- 150 give 400, 150, 800, 450.
  EXPECT_NEAR(e[0], 400, tolerance);
  EXPECT_NEAR(e[1], 150, tolerance);
  EXPECT_NEAR(e[2], 800, tolerance);
  EXPECT_NEAR(e[3], 450, tolerance);
  EXPECT_FALSE(CadGetSpyGlassView().zoomActive);
  EXPECT_FALSE(ItemState(IDM_SPY_SPY_GLASS) & MF_GRAYED);
}

TEST_F(SpyGlassTest, ZoomBoxIsClippedToTheExtentsAndSizedNeverBelowTheZoomFactor) {
  CadViewport* viewport = DefineWholeDrawing();
  EnterDrawing(viewport);
  SetWindow(200, 150, 600, 450);
  HWND spy = Open();
  SendMessageA(spy, WM_COMMAND, IDM_SPY_ZOOM_DYN, 0);
  const POINT corner = OnScreen(20, 20);
  host::user::Click(corner.x, corner.y);
  host::user::PumpMessages();
  // A second click moves the box there and starts sizing, phase 2.
  host::user::Click(corner.x + 150, corner.y);  // the box follows, then sizing begins there
  host::user::PumpMessages();
  ASSERT_EQ(CadGetSpyGlassView().zoomPhase, 2);
  const CadSpyGlassView sizing = CadGetSpyGlassView();
  host::user::MoveMouse(corner.x + 155, corner.y);  // five pixels right: each half grows by five pixels' worth, twice
  host::user::PumpMessages();
  EXPECT_EQ(CadGetSpyGlassView().box[2] - CadGetSpyGlassView().box[0],
            sizing.box[2] - sizing.box[0] + 2 * 5 * sizing.zoomFactor * 2);
  const POINT beyond = OnScreen(0, 20);
  host::user::MoveMouse(beyond.x, beyond.y);  // shrink: the mouse goes left of where sizing began
  host::user::PumpMessages();
  CadSpyGlassView view = CadGetSpyGlassView();
  // Moving left of where sizing began shrinks the box to its smallest width, 2 * (zoomFactor + 1);
  // a zoomFactor of 3 gives 8.
  EXPECT_EQ(view.box[2] - view.box[0], 2 * (view.zoomFactor + 1));
  SendMessageA(spy, WM_CHAR, VK_RETURN, 0);  // with a box shown: accept
  ASSERT_EQ(g_recorded.events.size(), 1u);
  // The accepted box is clipped to the extents, so no coordinate is negative and left stays below
  // right.
  for (LONG v : g_recorded.events[0]) EXPECT_GE(v, 0);
  EXPECT_LT(g_recorded.events[0][0], g_recorded.events[0][2]);
}

TEST_F(SpyGlassTest, EscapeLeavesTheZoomWithoutAnEvent) {
  DefineWholeDrawing();
  HWND spy = Open();
  SendMessageA(spy, WM_COMMAND, IDM_SPY_ZOOM_DYN, 0);
  SendMessageA(spy, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
  SendMessageA(spy, WM_CHAR, VK_ESCAPE, 0);
  // Escape ends the zoom at once, even after a box was placed, and nothing is handed to the host.
  EXPECT_FALSE(CadGetSpyGlassView().zoomActive);
  EXPECT_TRUE(g_recorded.events.empty());
}

TEST_F(SpyGlassTest, ADegenerateRangeNeverDividesByZero) {
  // Zero size and zero extents give an empty range and a one-pixel area.
  Record define = DefineRecord(1, 0, 0, 0, 0, 0, 0, TRUE);  // a one-pixel viewport with no extents
  ASSERT_TRUE(CadDefineViewportRequest(define.data(), define.size(), TRUE));
  SetWindow(10, 10, 10, 10);
  CadFindViewport(1)->viewFlag = 1;
  HWND spy = Open();
  CadSpyGlassView view = CadGetSpyGlassView();
  // The factor and the area are kept at least one unit and one pixel.
  EXPECT_GE(view.zoomFactor, 1);
  EXPECT_LT(view.area.left, view.area.right);
  SendMessageA(spy, WM_COMMAND, IDM_SPY_ZOOM_DYN, 0);
  SendMessageA(spy, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
  SendMessageA(spy, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 40));
  // Placing and accepting a box over the empty range still hands one window to the host.
  ASSERT_EQ(g_recorded.events.size(), 1u);
  SendMessageA(spy, WM_COMMAND, IDM_SPY_SET_WINDOW, 0);
  // These two messages are checked only by being handled without a fault.
  SendMessageA(spy, WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 0));
}

TEST_F(SpyGlassTest, DrawingAreaKeepsTheAspectCentredAndNeverEmpty) {
  const struct {
    LONG width, height;
    double aspect;
    RECT expected;
  } cases[] = {
      {400, 300, 4.0 / 3.0, {0, 0, 399, 299}},
      {400, 100, 2.0, {100, 0, 299, 99}},
      {100, 400, 1.0, {0, 150, 99, 249}},
      {300, 200, 0.0, {0, 0, 299, 199}},  // no aspect: the client's own
      {0, 0, 1.5, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    RECT a = CadSpyGlassDrawingArea(c.width, c.height, c.aspect);
    EXPECT_EQ(a.left, c.expected.left) << c.width << "x" << c.height;
    EXPECT_EQ(a.top, c.expected.top) << c.width << "x" << c.height;
    EXPECT_EQ(a.right, c.expected.right) << c.width << "x" << c.height;
    EXPECT_EQ(a.bottom, c.expected.bottom) << c.width << "x" << c.height;
  }
}

TEST_F(SpyGlassTest, ItsRectangleGoesThroughTheSettingsFile) {
  DefineWholeDrawing();
  HWND spy = Open();
  const RECT moved = {60, 70, 460, 370};
  SetWindowPos(spy, nullptr, moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top, SWP_NOZORDER);
  // Closing keeps the window's rectangle in the settings and leaves Enabled on.
  CadCloseSpyGlass();
  EXPECT_EQ(CadSpyGlassWindow(), nullptr);
  EXPECT_TRUE(EqualRect(&g_cadSettings.spyGlass, &moved));
  EXPECT_TRUE(g_cadSettings.enabled) << "closing with the driver keeps it enabled";
  ASSERT_TRUE(SaveCadSettings());

  // Reset first so the comparison shows the rectangle came from the file.
  g_cadSettings = DefaultCadSettings(FALSE);
  LoadCadSettings(FALSE);
  EXPECT_TRUE(EqualRect(&g_cadSettings.spyGlass, &moved));
  spy = Open();
  RECT shown;
  GetWindowRect(spy, &shown);
  EXPECT_TRUE(EqualRect(&shown, &moved));

  // Its close box turns Enabled off.
  SendMessageA(spy, WM_SYSCOMMAND, SC_CLOSE, 0);
  host::user::PumpMessages();
  EXPECT_FALSE(IsWindow(spy));
  EXPECT_EQ(CadSpyGlassWindow(), nullptr);
  EXPECT_FALSE(g_cadSettings.enabled);
}

TEST_F(SpyGlassTest, NamedCommandOpensOnlyForSwiftvue) {
  DefineWholeDrawing();
  const struct {
    const char* text;
    WORD length;
    UINT size;
    WORD status;
  } cases[] = {
      {"swiftvue", 8, 14, 0},  // case-sensitive
      {"SWIFTVU", 7, 14, 0},
      {"SWIFTVUE", 8, 10, 0},  // the record ends inside the text
      {"SWIFTVUE", 8, 14, 1},
  };
  for (const auto& c : cases) {
    Record r(25, c.size);
    // 0xBEEF in the status word shows that the call always writes it, with 0 or 1.
    r.Word(2, 0xBEEF).Word(4, c.length);
    // At most eight bytes are copied, and none past the record's size, so a size of 10 keeps only
    // four letters.
    for (UINT i = 0; i < 8 && 6 + i < c.size; ++i) r.bytes[6 + i] = static_cast<BYTE>(c.text[i]);
    EXPECT_EQ(CadSpyGlassNamedCommand(r.data(), r.size()), c.status != 0) << c.text;
    EXPECT_EQ(r.WordAt(2), c.status) << c.text;
    EXPECT_EQ(CadSpyGlassWindow() != nullptr, c.status != 0) << c.text;
  }
}

TEST_F(SpyGlassTest, ClosedBeforeTheViewportsAndThePathAreReleased) {
  CadViewport* viewport = DefineWholeDrawing();
  EnterDrawing(viewport);
  HWND spy = Open();
  // While open, the SpyGlass holds a live context on the acceleration path.
  const DWORD context = CadSpyGlassSurface()->context;
  ASSERT_NE(context, 0u);
  EXPECT_TRUE(control_->IsLive(context));
  CadCloseSpyGlass();
  EXPECT_FALSE(IsWindow(spy));
  EXPECT_FALSE(control_->IsLive(context));
  // Closing releases the context and marks the surface not ready; a second close finds nothing to
  // do.
  EXPECT_FALSE(CadSpyGlassSurface()->ready);
  CadCloseSpyGlass();  // again: nothing left to do
  CadReleaseViewports();
  // A follow or frame request after the close touches nothing.
  CadSpyGlassFollowViewport(1, TRUE);
  CadSpyGlassRedrawFrame(1);
  EXPECT_EQ(CadSpyGlassWindow(), nullptr);
}

}  // namespace
}  // namespace cad_viewports::testing
