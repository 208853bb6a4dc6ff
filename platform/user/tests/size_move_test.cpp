// The move and size loop: sizing-border drags and their hit tests, the track size limits, WM_SIZING and
// WM_MOVING answers, the ways the loop ends, and moving and sizing by the keyboard.
#include <host/station.h>

#include "user_test_support.h"

namespace host::user::testing {
namespace {

using Lines = std::vector<std::string>;

// Messages whose count depends on painting, hit testing and raw mouse or key input rather than on
// the loop; Log(kNoise) drops them so the expected lists hold only the loop's own sequence.
const std::vector<UINT> kNoise = {WM_NCHITTEST,   WM_SETCURSOR, WM_NCPAINT, WM_ERASEBKGND, WM_PAINT,
                                  WM_NCMOUSEMOVE, WM_MOUSEMOVE, WM_KEYDOWN, WM_KEYUP};

// A sizable window at 100,100 - 400,300 whose track size is limited to 150 x 100 .. 500 x 400.
class SizeMove : public UserTest {
 protected:
  // The answer is installed before Make, so WM_GETMINMAXINFO during creation already sees the
  // limits; RecorderProc logs each message before asking this lambda, and nullopt falls through to
  // DefWindowProcA.
  void SetUp() override {
    UserTest::SetUp();
    Recorder::Get().answer = [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
      if (msg == WM_GETMINMAXINFO) {
        auto info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = {150, 100};
        info->ptMaxTrackSize = {500, 400};
        return 0;
      }
      if (msg == WM_SIZING && snap) {
        auto rect = reinterpret_cast<RECT*>(lParam);
        // Only a right-edge drag is rounded: integer division cuts the width to a multiple of 50,
        // so 377 becomes 377 / 50 * 50 = 350; other edges keep their rectangle but still answer
        // TRUE.
        if (wParam == WMSZ_RIGHT) rect->right = rect->left + (rect->right - rect->left) / 50 * 50;
        return TRUE;
      }
      if (msg == WM_MOVING && snap) {
        auto rect = reinterpret_cast<RECT*>(lParam);
        // Shifts the rectangle left to a multiple of 50 without changing its width, e.g. left 180
        // loses 180 % 50 = 30 and lands on 150.
        OffsetRect(rect, -(rect->left % 50), 0);
        return TRUE;
      }
      return std::nullopt;
    };
    // 100,100 - 400,300 is 300 x 200, the size every table below resets to; creation messages are
    // pumped and cleared so no test sees them.
    main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 400, 300});
    PumpMessages();
    ClearLog();
  }
  void TearDown() override {
    Recorder::Get().answer = nullptr;
    UserTest::TearDown();
  }
  RECT Rect() {
    RECT r;
    GetWindowRect(main, &r);
    return r;
  }
  // Keeps whole entries, not just names, so a test can check the wParam and lParam of one message.
  std::vector<Logged> Of(UINT msg) {
    std::vector<Logged> found;
    for (auto& e : Recorder::Get().Entries())
      if (e.msg == msg) found.push_back(e);
    return found;
  }
  // Presses at `from`, moves by (dx, dy) in two steps and lets go.
  void Drag(POINT from, int dx, int dy) {
    MoveMouse(from.x, from.y);
    PressButton();
    ScriptMove(from.x + dx / 2, from.y + dy / 2);
    ScriptMove(from.x + dx, from.y + dy);
    ScriptRelease();
    PumpMessages();
    AdvanceClock(1000);  // the next press is no double click
  }
  HWND main = nullptr;
  bool snap = false;
};

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b); }

TEST_F(SizeMove, BorderDragSizesTheWindowInWindowsOrder) {
  // 398,298 lies two pixels inside the bottom-right corner, so that corner is sized: 400 + 40 =
  // 440 and 300 + 30 = 330.
  Drag({398, 298}, 40, 30);
  EXPECT_TRUE(SameRect(Rect(), {100, 100, 440, 330}));
  EXPECT_EQ(Log(kNoise),
            (Lines{"main WM_NCLBUTTONDOWN", "main WM_SYSCOMMAND", "main WM_ENTERSIZEMOVE", "main WM_GETMINMAXINFO",
                   "main WM_SIZING", "main WM_WINDOWPOSCHANGING", "main WM_NCCALCSIZE", "main WM_WINDOWPOSCHANGED",
                   "main WM_SIZE", "main WM_SIZING", "main WM_WINDOWPOSCHANGING", "main WM_NCCALCSIZE",
                   "main WM_WINDOWPOSCHANGED", "main WM_SIZE", "main WM_CAPTURECHANGED", "main WM_EXITSIZEMOVE"}));
  auto command = Of(WM_SYSCOMMAND);
  ASSERT_EQ(command.size(), 1u);
  // The corner reaches WM_SYSCOMMAND as SC_SIZE plus its WMSZ_ code, and every WM_SIZING repeats
  // that code.
  EXPECT_EQ(command[0].wParam, static_cast<WPARAM>(SC_SIZE + WMSZ_BOTTOMRIGHT));
  for (auto& sizing : Of(WM_SIZING)) EXPECT_EQ(sizing.wParam, static_cast<WPARAM>(WMSZ_BOTTOMRIGHT));
  auto size = Of(WM_SIZE);
  ASSERT_EQ(size.size(), 2u);
  RECT client;
  GetClientRect(main, &client);
  // The last WM_SIZE packs the final client width and height, which the client rectangle gives as
  // right and bottom because it starts at 0,0.
  EXPECT_EQ(size[1].lParam, MAKELPARAM(client.right, client.bottom));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SizeMove, EachEdgeFollowsTheCursorWithinTheTrackSizes) {
  struct Case {
    const char* what;
    POINT from;
    int dx, dy;
    RECT expected;
  };
  // Limits traced: the right edge dragged 250 left would leave 50 wide, so the minimum 150 puts
  // right at 250; the top dragged 300 down keeps the bottom and clamps the height to 100, top 200;
  // 700 x 600 is cut to 500 x 400.
  const Case cases[] = {
      {"left edge", {101, 200}, -20, 50, {80, 100, 400, 300}},
      {"right edge", {398, 200}, 25, -50, {100, 100, 425, 300}},
      {"top edge", {250, 101}, 30, 10, {100, 110, 400, 300}},
      {"bottom edge", {250, 298}, 0, 40, {100, 100, 400, 340}},
      {"top-left corner", {101, 101}, -10, -20, {90, 80, 400, 300}},
      {"top-right corner (the frame beside the caption)", {398, 110}, 10, 10, {100, 110, 410, 300}},
      {"bottom-left corner", {110, 298}, 10, 10, {110, 100, 400, 310}},
      {"the minimum track width", {398, 200}, -250, 0, {100, 100, 250, 300}},
      {"the minimum track height, dragging the top", {250, 101}, 0, 300, {100, 200, 400, 300}},
      {"the maximum track size", {398, 298}, 400, 400, {100, 100, 600, 500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetWindowPos(main, nullptr, 100, 100, 300, 200, SWP_NOZORDER);
    PumpMessages();
    Drag(c.from, c.dx, c.dy);
    RECT r = Rect();
    EXPECT_TRUE(SameRect(r, c.expected)) << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
  }
}

// The first drag's half step, 338 wide, rounds back to 300 and changes nothing before the second
// gives 350; the second drag grabs the caption, so only WM_MOVING is asked and the width 350 runs
// from 150 to 500.
TEST_F(SizeMove, TheRectangleLeftInWmSizingOrWmMovingIsTaken) {
  snap = true;
  Drag({398, 200}, 77, 0);  // 377 wide, cut down to 350
  EXPECT_TRUE(SameRect(Rect(), {100, 100, 450, 300}));
  ClearLog();
  Drag({250, 110}, 80, 0);  // to 140, put back to 100; then to 180, put back to 150
  EXPECT_TRUE(SameRect(Rect(), {150, 100, 500, 300}));
  EXPECT_EQ(Log(kNoise),
            (Lines{"main WM_NCLBUTTONDOWN", "main WM_SYSCOMMAND", "main WM_ENTERSIZEMOVE", "main WM_GETMINMAXINFO",
                   "main WM_MOVING", "main WM_MOVING", "main WM_WINDOWPOSCHANGING", "main WM_WINDOWPOSCHANGED",
                   "main WM_MOVE", "main WM_CAPTURECHANGED", "main WM_EXITSIZEMOVE"}))
      << "a step that lands where the window is moves nothing";
}

TEST_F(SizeMove, EscapeRestoresLosingTheCaptureKeepsAndBothSayExitSizeMove) {
  struct Case {
    const char* what;
    std::function<void()> end;
    RECT expected;
  };
  // Both cases end a right-edge drag after one step to 428: Esc puts the starting rectangle back,
  // while losing the capture keeps the 430 right edge reached.
  const Case cases[] = {
      {"Esc", [] { ScriptKey(VK_ESCAPE); }, {100, 100, 400, 300}},
      {"capture taken away", [] { Script("release the capture", [] { ReleaseCapture(); }); }, {100, 100, 430, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetWindowPos(main, nullptr, 100, 100, 300, 200, SWP_NOZORDER);
    PumpMessages();
    ClearLog();
    MoveMouse(398, 200);
    PressButton();
    ScriptMove(428, 200);
    c.end();
    PumpMessages();
    EXPECT_TRUE(SameRect(Rect(), c.expected));
    Lines log = Log(kNoise);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "main WM_EXITSIZEMOVE");
    EXPECT_EQ(PendingScriptSteps(), 0u);
    // No release was scripted, so the button is still down; letting go outside the loop and moving
    // the clock makes the next case's press a fresh single click.
    ReleaseButton();
    PumpMessages();
    AdvanceClock(1000);
  }
}

TEST_F(SizeMove, ABorderDragWithNothingScriptedIsStuckAndPutsTheWindowBack) {
  std::vector<std::string> stuck;
  // Replaces the fixture's failing handler so the stuck loop is recorded instead of failing the
  // test.
  SetStuckLoopHandler([&](const std::string& loop) { stuck.push_back(loop); });
  MoveMouse(398, 200);
  PressButton();
  ScriptMove(450, 200);
  PumpMessages();
  EXPECT_EQ(stuck, (Lines{"sizing border drag"}));
  // The loop gave up after its scripted move to 450, and ending stuck puts the right edge back at
  // 400.
  EXPECT_TRUE(SameRect(Rect(), {100, 100, 400, 300}));
  EXPECT_EQ(Log(kNoise).back(), "main WM_EXITSIZEMOVE");
  ReleaseButton();
  PumpMessages();
  ClearRecords();  // the stuck loop was the point
}

TEST_F(SizeMove, TheKeyboardMovesAndSizesBySteps) {
  struct Case {
    const char* what;
    WPARAM command;
    std::vector<UINT> keys;
    RECT expected;
  };
  // Each arrow step is 8 pixels: moving left twice takes 100 to 84; when sizing, the arrow that
  // picks an edge does not move it, so RIGHT, RIGHT, DOWN, DOWN adds 8 to right and bottom.
  const Case cases[] = {
      {"move left twice", SC_MOVE, {VK_LEFT, VK_LEFT, VK_RETURN}, {84, 100, 384, 300}},
      {"move, then Esc", SC_MOVE, {VK_DOWN, VK_ESCAPE}, {100, 100, 400, 300}},
      // The first arrow picks the edge, an arrow across it makes a corner of it.
      {"size the bottom-right corner",
       SC_SIZE,
       {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN},
       {100, 100, 408, 308}},
      {"size the left edge", SC_SIZE, {VK_LEFT, VK_LEFT, VK_LEFT, VK_RETURN}, {84, 100, 400, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetWindowPos(main, nullptr, 100, 100, 300, 200, SWP_NOZORDER);
    PumpMessages();
    ClearLog();
    // Keys are scripted before the command because the loop runs inside SendMessageA and reads
    // them there.
    for (UINT vk : c.keys) ScriptKey(vk);
    SendMessageA(main, WM_SYSCOMMAND, c.command, 0);
    EXPECT_TRUE(SameRect(Rect(), c.expected));
    EXPECT_EQ(PendingScriptSteps(), 0u);
    Lines log = Log(kNoise);
    ASSERT_GE(log.size(), 4u);
    // log[0] is the WM_SYSCOMMAND sent above, so the loop's entry must come right after it.
    EXPECT_EQ(log[1], "main WM_ENTERSIZEMOVE");
    EXPECT_EQ(log.back(), "main WM_EXITSIZEMOVE");
    PumpMessages();
  }
}

TEST_F(SizeMove, OnlyAThickFrameHasSizingBordersButAProgramMayNameItsOwn) {
  HWND tool = Make("tool", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, nullptr,
                   {500, 100, 700, 250}, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  HWND fixed =
      Make("fixed", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, nullptr, {500, 300, 700, 450}, WS_EX_TOOLWINDOW);
  struct Case {
    HWND window;
    POINT at;
    LRESULT hit;
  };
  const Case cases[] = {
      {tool, {500, 175}, HTLEFT},    {tool, {699, 175}, HTRIGHT},   {tool, {600, 100}, HTTOP},
      {tool, {600, 249}, HTBOTTOM},  {tool, {501, 101}, HTTOPLEFT}, {tool, {698, 248}, HTBOTTOMRIGHT},
      {tool, {600, 110}, HTCAPTION}, {fixed, {500, 375}, HTBORDER}, {fixed, {600, 449}, HTBORDER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.x * 1000 + c.at.y);
    EXPECT_EQ(SendMessageA(c.window, WM_NCHITTEST, 0, MAKELPARAM(c.at.x, c.at.y)), c.hit);
  }
  PumpMessages();
  ClearLog();
  SendMessageA(fixed, WM_SYSCOMMAND, SC_SIZE, 0);
  EXPECT_EQ(Log(kNoise), (Lines{"fixed WM_SYSCOMMAND"})) << "no loop without a sizing border";
  RECT before;
  GetWindowRect(tool, &before);
  Drag({699, 175}, -30, 0);
  RECT after;
  GetWindowRect(tool, &after);
  EXPECT_EQ(after.right, before.right - 30);
  // A program that calls part of its window a sizing border (a size grip) is sized by the mouse there.
  auto answer = Recorder::Get().answer;
  // The previous answer is kept and called for everything else, so the track limits still apply.
  Recorder::Get().answer = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    // HIWORD is cast to SHORT to keep y signed; every point of the fixed window from y 440 down is
    // claimed as a bottom-right grip.
    if (hwnd == fixed && msg == WM_NCHITTEST && static_cast<SHORT>(HIWORD(lParam)) >= 440) return HTBOTTOMRIGHT;
    return answer(hwnd, msg, wParam, lParam);
  };
  // 690,445 falls inside the claimed grip, so the corner is sized: 700 + 20 = 720 and 450 + 10 =
  // 460.
  Drag({690, 445}, 20, 10);
  GetWindowRect(fixed, &after);
  EXPECT_TRUE(SameRect(after, {500, 300, 720, 460}));
}

}  // namespace
}  // namespace host::user::testing
