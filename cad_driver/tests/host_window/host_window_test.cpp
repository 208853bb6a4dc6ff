// The driver inside the host's windows: the hook passes every message on, the main window's subclass lets
// through what it does not own, minimising and restoring are followed, menus come back as the host had them,
// commands and window events reach the host's input poll once, and an interactive zoom driven by the mouse
// ends in a window event.
#include <host/user.h>
#include <hwpl_blocks.h>

#include <cstring>
#include <string>

#include "host_window.h"
#include "list_sink.h"
#include "settings.h"
#include "viewport_fixture.h"

namespace cad_viewports::testing {
namespace {

// One observed message with its wParam, compared as a pair; HostMainProc masks system commands to
// their command bits and records 0 for WM_WINDOWPOSCHANGING.
struct Seen {
  UINT message;
  WPARAM wParam;
  bool operator==(const Seen& other) const { return message == other.message && wParam == other.wParam; }
};

std::vector<Seen> g_mainSeen;     // what the host's own main-window procedure received
std::vector<UINT> g_hookSeen;     // what a hook installed before the driver's received
// Set in SetUp; TestHook passes it to CallNextHookEx.
HHOOK g_testHook = nullptr;
// Returned to the driver by SpyGlassWindow; setting it to null makes the driver see no SpyGlass
// window.
HWND g_spyGlass = nullptr;
HMENU g_spyGlassMenu = nullptr;
// Returned by Interactive(); tests set it to put the host in its interactive state.
BOOL g_interactive = FALSE;
// Last viewport given to PollSpyGlass; 0 means no call since SetUp or the last reset.
WORD g_polledViewport = 0;

// The host's own window procedure: records the three message kinds the tests check and otherwise
// behaves as a default window.
LRESULT CALLBACK HostMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSCOMMAND || message == WM_WINDOWPOSCHANGING || message == WM_SIZE)
    g_mainSeen.push_back({message, message == WM_SYSCOMMAND ? (wParam & 0xFFF0) : message == WM_SIZE ? wParam : 0});
  // No keyboard move or size loop: the tests only look at who got the command.
  if (message == WM_SYSCOMMAND && ((wParam & 0xFFF0) == SC_MOVE || (wParam & 0xFFF0) == SC_SIZE)) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

// Installed before the driver's hook on the same thread; WH_CALLWNDPROC calls the most recently
// installed hook first, so this one sees a message only if the driver's hook forwards it. Negative
// codes go on unprocessed, as hook rules require.
LRESULT CALLBACK TestHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0) g_hookSeen.push_back(reinterpret_cast<const CWPSTRUCT*>(lParam)->message);
  return CallNextHookEx(g_testHook, code, wParam, lParam);
}

// Link functions handed to the driver in links_; they read and write the globals above.
HWND SpyGlassWindow() { return g_spyGlass; }
HMENU SpyGlassMenu() { return g_spyGlassMenu; }
BOOL Interactive() { return g_interactive; }
void PollSpyGlass(WORD viewport) { g_polledViewport = viewport; }

// Builds a host main window with a four-item menu, a SpyGlass window and menu, records them in the
// device record, installs the list sink, viewport table and a test hook, then installs the
// driver's host-window handling; TearDown removes the driver first, then the hook, sink and
// windows.
class HostWindowTest : public ViewportTest {
 protected:
  // The host's main window, away from the drawing window.
  static constexpr RECT kMain = {520, 20, 780, 240};

  void SetUp() override {
    ViewportTest::SetUp();
    g_mainSeen.clear();
    g_hookSeen.clear();
    g_interactive = FALSE;
    g_polledViewport = 0;
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostMainProc;
    wc.lpszClassName = "CadHostMain";
    ASSERT_NE(RegisterClassA(&wc), 0);
    menu_ = CreateMenu();
    for (UINT id = 1; id <= 4; ++id) AppendMenuA(menu_, MF_STRING, id, ("Item" + std::to_string(id)).c_str());
    // Greyed by the host itself, so the menu tests can tell a restored menu from one left all grey
    // or all enabled.
    EnableMenuItem(menu_, 2, MF_BYCOMMAND | MF_GRAYED);  // the host's own choice
    main_ = CreateWindowExA(0, "CadHostMain", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, kMain.left, kMain.top,
                            kMain.right - kMain.left, kMain.bottom - kMain.top, nullptr, menu_, nullptr, nullptr);
    ASSERT_NE(main_, nullptr);
    g_spyGlass = CreateWindowExA(0, "CadDrawingTest", "SpyGlass", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 520, 260, 200,
                                 150, nullptr, nullptr, nullptr, nullptr);
    g_spyGlassMenu = CreatePopupMenu();
    AppendMenuA(g_spyGlassMenu, MF_STRING, 11, "Zoom Dyn");
    AppendMenuA(g_spyGlassMenu, MF_STRING, 102, "Zoom Dynamic");
    // The driver finds the host's main window and background brush through these device-record
    // slots.
    CadSetDeviceDword(device_.data(), CAD_DEV_MAIN_WINDOW, static_cast<DWORD>(reinterpret_cast<UINT_PTR>(main_)));
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    CadSetDeviceDword(device_.data(), CAD_DEV_BACKGROUND_BRUSH, static_cast<DWORD>(reinterpret_cast<UINT_PTR>(white)));
    InstallCadListSink();
    static const CAD_VIEWPORT_TABLE table = {nullptr, CadSinkSelectViewport, CadSinkViewportList,
                                             CadSinkViewportCount, CadSinkNextViewport, CadSinkViewportWindow,
                                             nullptr};
    SetCadViewportTable(&table);
    g_cadSettings = DefaultCadSettings(TRUE);
    g_cadSmoothPossible = TRUE;
    // Hooked before CadInstallHostWindow, so the driver's hook is called ahead of this one.
    g_testHook = SetWindowsHookExA(WH_CALLWNDPROC, TestHook, nullptr, GetCurrentThreadId());
    links_.spyGlassWindow = SpyGlassWindow;
    links_.spyGlassMenu = SpyGlassMenu;
    links_.interactive = Interactive;
    links_.pollSpyGlass = PollSpyGlass;
    ASSERT_TRUE(CadInstallHostWindow(nullptr, device_.data(), &links_));
    // Drops anything installing left pending, so each test starts with no command or window event
    // waiting.
    CadClearPending();
  }
  void TearDown() override {
    // Removed while the main window still exists, so its original procedure can be put back.
    CadRemoveHostWindow();
    CadClearPending();
    UnhookWindowsHookEx(g_testHook);
    RemoveCadListSink();
    DestroyWindow(g_spyGlass);
    DestroyMenu(g_spyGlassMenu);
    g_spyGlass = nullptr;
    DestroyWindow(main_);
    ViewportTest::TearDown();
  }

  HWND main_ = nullptr;
  HMENU menu_ = nullptr;
  CadHostLinks links_{};
};

// ---- The hook

TEST_F(HostWindowTest, HookPassesEveryMessageOnAndMarksStoresStale) {
  struct Case {
    UINT message;
    bool stale;
  };
  // Move, size, focus and show changes mark the stores stale; a user message and a background
  // erase do not.
  static const Case cases[] = {{WM_MOVE, true},   {WM_SIZE, true},       {WM_SETFOCUS, true},
                               {WM_KILLFOCUS, true}, {WM_SHOWWINDOW, true}, {WM_USER + 5, false},
                               {WM_ERASEBKGND, false}};
  for (const Case& c : cases) {
    // Resets every store so each row sees only its own message's effect.
    for (auto& store : CadState()->stores) store.stale = FALSE;
    g_hookSeen.clear();
    SendMessageA(main_, c.message, 0, 0);
    // The hook installed before the driver's still sees the message: the driver passes it on.
    EXPECT_EQ(g_hookSeen, std::vector<UINT>{c.message}) << c.message;
    for (auto& store : CadState()->stores) EXPECT_EQ(store.stale, c.stale) << c.message;
  }
}

TEST_F(HostWindowTest, DrawingWindowFocusSetsClipToClientUnlessBusy) {
  for (BOOL busy : {FALSE, TRUE}) {
    // The viewport and full-screen stores get clipToClient only when not busy; the SpyGlass store
    // never does.
    for (auto& store : CadState()->stores) store.clipToClient = FALSE;
    CadHostWindowFlags()->busy = busy;
    SendMessageA(window_, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(CadState()->stores[CAD_CAPTURE_VIEWPORT].clipToClient, !busy);
    EXPECT_EQ(CadState()->stores[CAD_CAPTURE_FULL_SCREEN].clipToClient, !busy);
    EXPECT_FALSE(CadState()->stores[CAD_CAPTURE_SPYGLASS].clipToClient);
  }
  CadHostWindowFlags()->busy = FALSE;
  // Erase messages to the main window leave the flag alone; only the drawing window's set it.
  CadHostWindowFlags()->backgroundErased = FALSE;
  SendMessageA(main_, WM_ERASEBKGND, 0, 0);
  EXPECT_FALSE(CadHostWindowFlags()->backgroundErased) << "only the drawing window's erase counts";
  SendMessageA(window_, WM_ERASEBKGND, 0, 0);
  EXPECT_TRUE(CadHostWindowFlags()->backgroundErased);
}

TEST_F(HostWindowTest, RemovingRestoresTheMainWindowAndUnhooks) {
  // While installed, the main window runs the driver's subclass; removal puts HostMainProc back.
  EXPECT_EQ(GetWindowLongA(main_, GWL_WNDPROC), static_cast<LONG>(reinterpret_cast<LONG_PTR>(OtherAcadWndProc)));
  CadRemoveHostWindow();
  EXPECT_EQ(GetWindowLongA(main_, GWL_WNDPROC), static_cast<LONG>(reinterpret_cast<LONG_PTR>(HostMainProc)));
  for (auto& store : CadState()->stores) store.stale = FALSE;
  SendMessageA(main_, WM_MOVE, 0, 0);
  EXPECT_FALSE(CadState()->stores[0].stale) << "the hook is gone";
  ASSERT_TRUE(CadInstallHostWindow(nullptr, device_.data(), &links_));  // for TearDown
}

// ---- The main window's subclass

TEST_F(HostWindowTest, MainWindowSequences) {
  // A row passes when the host's procedure saw this message first, with the same command.
  struct Case {
    const char* name;
    BOOL busy, interactive;
    UINT message;
    WPARAM command;
    bool passed;
  };
  // Move and size pass even when busy and interactive; while busy, maximise, restore and minimise
  // are held back; while interactive, close and the key menu are held back but maximise passes; a
  // task-list command with neither state passes.
  static const Case cases[] = {
      {"position changing reaches the host", FALSE, FALSE, WM_WINDOWPOSCHANGING, 0, true},
      {"move", TRUE, TRUE, WM_SYSCOMMAND, SC_MOVE, true},
      {"size", TRUE, TRUE, WM_SYSCOMMAND, SC_SIZE, true},
      {"maximise while busy", TRUE, FALSE, WM_SYSCOMMAND, SC_MAXIMIZE, false},
      {"restore while busy", TRUE, FALSE, WM_SYSCOMMAND, SC_RESTORE, false},
      {"minimise while busy", TRUE, FALSE, WM_SYSCOMMAND, SC_MINIMIZE, false},
      {"close while interactive", FALSE, TRUE, WM_SYSCOMMAND, SC_CLOSE, false},
      {"key menu while interactive", FALSE, TRUE, WM_SYSCOMMAND, SC_KEYMENU, false},
      {"maximise while interactive", FALSE, TRUE, WM_SYSCOMMAND, SC_MAXIMIZE, true},
      {"task list otherwise", FALSE, FALSE, WM_SYSCOMMAND, SC_TASKLIST, true},
  };
  for (const Case& c : cases) {
    CadHostWindowFlags()->busy = c.busy;
    g_interactive = c.interactive;
    g_mainSeen.clear();
    WINDOWPOS position{};
    position.hwnd = main_;
    // No move, size or z-order change, so sending the position message changes nothing on screen.
    position.flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    SendMessageA(main_, c.message, c.command, c.message == WM_WINDOWPOSCHANGING ? reinterpret_cast<LPARAM>(&position) : 0);
    const bool seen = !g_mainSeen.empty() && g_mainSeen.front() == Seen{c.message, c.command};
    EXPECT_EQ(seen, c.passed) << c.name;
    // Restores after a maximise that got through, so the next row starts from a normal window.
    if (c.command == SC_MAXIMIZE && c.passed) ShowWindow(main_, SW_RESTORE);
  }
}

TEST_F(HostWindowTest, MinimiseAndRestoreFromTheSystemMenu) {
  EXPECT_FALSE(CadHostMinimised());
  SendMessageA(main_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(main_));
  EXPECT_TRUE(CadHostMinimised());
  EXPECT_TRUE(IsIconic(g_spyGlass)) << "the SpyGlass goes down with the host";
  EXPECT_TRUE(CadState()->hostMinimised);

  // The SpyGlass commands refuse with their message.
  host::user::ScriptAnswerMessageBox(IDOK);
  // Refused while the host is minimised: the zoom does not start, and the one box it shows is
  // closed by the scripted IDOK.
  CadToggleInteractiveZoom();
  EXPECT_FALSE(CadInteractiveZoomRunning());
  auto boxes = host::user::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, std::string("Swiftvue /2D Message"));
  EXPECT_EQ(boxes[0].text, std::string("Cannot run Spy Glass while Autocad Window is minimized!"));

  g_mainSeen.clear();
  SendMessageA(main_, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(main_));
  EXPECT_FALSE(CadHostMinimised());
  EXPECT_FALSE(CadHostWindowFlags()->restorePending) << "the restore has been handled";
  const std::vector<Seen> expected = {{WM_SYSCOMMAND, SC_RESTORE}, {WM_WINDOWPOSCHANGING, 0}, {WM_SIZE, SIZE_RESTORED}};
  std::vector<Seen> seen;
  // Collapses consecutive repeats so the check depends only on the order of distinct messages: the
  // restore command, a position change and a restored size.
  for (const Seen& s : g_mainSeen)
    if (seen.empty() || !(s == seen.back())) seen.push_back(s);
  EXPECT_EQ(seen, expected);
}

TEST_F(HostWindowTest, RestorePendingUntilTheRestoreArrives) {
  SendMessageA(main_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  // A restore the host has not carried out yet.
  CadHostWindowFlags()->restorePending = TRUE;
  EXPECT_TRUE(CadHostWindowFlags()->restorePending);
  // Restoring through ShowWindow rather than the system menu still clears both the pending flag
  // and the minimised flag.
  ShowWindow(main_, SW_RESTORE);
  EXPECT_FALSE(CadHostWindowFlags()->restorePending);
  EXPECT_FALSE(CadHostWindowFlags()->minimised);
}

TEST_F(HostWindowTest, ASmallWindowIsNotMinimised) {
  // Shrinks the window without minimising it; the asserts confirm the size took effect before the
  // driver is asked.
  SetWindowPos(main_, nullptr, 0, 0, 36, 36, SWP_NOMOVE | SWP_NOZORDER);
  RECT r;
  GetWindowRect(main_, &r);
  ASSERT_EQ(r.right - r.left, 36);
  ASSERT_EQ(r.bottom - r.top, 36);
  EXPECT_FALSE(CadHostMinimised());
}

// ---- Menus

TEST_F(HostWindowTest, MenuBarComesBackAsTheHostHadIt) {
  CadGreyHostMenuBar();
  for (UINT id = 1; id <= 4; ++id) EXPECT_TRUE(GetMenuState(menu_, id, MF_BYCOMMAND) & MF_GRAYED) << id;
  CadGreyHostMenuBar();  // a second greying keeps the first states
  CadRestoreHostMenuBar();
  // Only item 2, greyed by the host before the driver touched the menu, stays grey.
  for (UINT id = 1; id <= 4; ++id)
    EXPECT_EQ((GetMenuState(menu_, id, MF_BYCOMMAND) & MF_GRAYED) != 0, id == 2) << id;
}

// ---- Pending command and window event

struct Poll {
  std::vector<BYTE> bytes;
  // Request 47 with the viewport in byte 2, 88 bytes by default; the reply's flag word is at 6 and
  // its text starts at 8.
  explicit Poll(WORD viewport, size_t size = 88) : bytes(size, 0) {
    bytes[0] = 47;
    bytes[2] = static_cast<BYTE>(viewport);
  }
  WORD Word(size_t at) const { return static_cast<WORD>(bytes[at] | bytes[at + 1] << 8); }
  // Reads the text at 8 up to its terminator; a record of 8 bytes or fewer has no text.
  std::string Text() const { return bytes.size() > 8 ? std::string(reinterpret_cast<const char*>(&bytes[8])) : ""; }
};

TEST_F(HostWindowTest, ACommandIsDeliveredOnceAndAnEventWaitsForTheNextPoll) {
  // Viewport 3 fills the drawing window and is made current, so the polls report 3.
  Define(3, 0, 0, kWidth - 1, kHeight - 1);
  CadMakeViewportCurrent(CadFindViewport(3));
  // Both are queued; the command goes out first and the event only on the following poll.
  CadSetPendingCommand(CAD_COMMAND_ZOOM_ALL);
  CadSetPendingWindowEvent(10, 20, 300, 400);

  Poll first(0);
  ASSERT_TRUE(CadPollInputRequest(first.bytes.data(), static_cast<UINT>(first.bytes.size())));
  EXPECT_EQ(first.Text(), "'_zoom _v ");
  EXPECT_EQ(first.Word(2), 3);
  // Flag word 0: the event is not raised in the same reply as the command.
  EXPECT_EQ(first.Word(6), 0);

  Poll second(0);
  ASSERT_TRUE(CadPollInputRequest(second.bytes.data(), static_cast<UINT>(second.bytes.size())));
  EXPECT_EQ(second.Text(), "");
  EXPECT_EQ(second.Word(6), CAD_POLL_WINDOW_EVENT);
  EXPECT_EQ(second.Word(2), 3);

  // The wide fetch puts 2 at 4, each coordinate as a LONG in two words from 6 to 20, and the
  // viewport at 22.
  Record wide(104, 24);
  ASSERT_TRUE(CadFetchWindowEventRequest(wide.data(), wide.size(), TRUE));
  EXPECT_EQ(wide.WordAt(4), 2);
  const LONG expected[4] = {10, 20, 300, 400};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(static_cast<LONG>(wide.WordAt(6 + 4 * i) | wide.WordAt(8 + 4 * i) << 16), expected[i]) << i;
  EXPECT_EQ(wide.WordAt(22), 3);

  Record again(65, 16);
  ASSERT_TRUE(CadFetchWindowEventRequest(again.data(), again.size(), FALSE));
  // The wide fetch delivered the event, so a narrow fetch now finds nothing and reports 0 at 4.
  EXPECT_EQ(again.WordAt(4), 0) << "the event was delivered";
  Poll third(0);
  ASSERT_TRUE(CadPollInputRequest(third.bytes.data(), static_cast<UINT>(third.bytes.size())));
  EXPECT_EQ(third.Word(6), 0);
}

TEST_F(HostWindowTest, NarrowEventAndShortRecords) {
  // Values that show the narrow record's limits: -5 as a signed word, and 70000, which does not
  // fit in 16 bits.
  CadSetPendingWindowEvent(-5, 20, 300, 70000);
  Record shortRecord(65, 15);
  // One byte short of the 16 a narrow fetch needs: refused, and the event is kept.
  EXPECT_FALSE(CadFetchWindowEventRequest(shortRecord.data(), shortRecord.size(), FALSE));
  EXPECT_TRUE(CadWindowEventPending());
  Record narrow(65, 16);
  ASSERT_TRUE(CadFetchWindowEventRequest(narrow.data(), narrow.size(), FALSE));
  EXPECT_EQ(narrow.WordAt(4), 2);
  EXPECT_EQ(static_cast<SHORT>(narrow.WordAt(6)), -5);
  EXPECT_EQ(narrow.WordAt(8), 20);
  EXPECT_EQ(narrow.WordAt(10), 300);
  // Narrow replies hold each coordinate in one word, so 70000 keeps only its low 16 bits, 70000 −
  // 65536 = 4464.
  EXPECT_EQ(narrow.WordAt(12), static_cast<WORD>(70000));

  // A command that does not fit the record stays pending for one that has room.
  CadSetPendingCommand(CAD_COMMAND_FLUSH);
  // Five bytes of text room cannot hold the flush command's text and its terminator.
  Poll tight(0, 8 + 5);
  EXPECT_FALSE(CadPollInputRequest(tight.bytes.data(), static_cast<UINT>(tight.bytes.size())));
  EXPECT_EQ(CadPendingCommand(), std::string(CAD_COMMAND_FLUSH));
  Poll roomy(0);
  ASSERT_TRUE(CadPollInputRequest(roomy.bytes.data(), static_cast<UINT>(roomy.bytes.size())));
  EXPECT_EQ(roomy.Text(), "'_redrawall ");
}

TEST_F(HostWindowTest, PollFollowsTheViewportOnlyWhenTheSpyGlassIsOpen) {
  // Polled with viewport 7 while the SpyGlass window exists: the driver passes 7 on.
  Poll poll(7);
  ASSERT_TRUE(CadPollInputRequest(poll.bytes.data(), static_cast<UINT>(poll.bytes.size())));
  EXPECT_EQ(g_polledViewport, 7);
  g_polledViewport = 0;
  HWND spyGlass = g_spyGlass;
  // With no SpyGlass window the driver does not call PollSpyGlass.
  g_spyGlass = nullptr;
  ASSERT_TRUE(CadPollInputRequest(poll.bytes.data(), static_cast<UINT>(poll.bytes.size())));
  EXPECT_EQ(g_polledViewport, 0);
  // Put back so TearDown destroys it.
  g_spyGlass = spyGlass;
}

// ---- Interactive zoom

class InteractiveZoomTest : public HostWindowTest {
 protected:
  // Viewport 1 covers the whole drawing window and shows drawing units 0 to 1000 by 0 to 750, with
  // the zoom mode set to window.
  void SetUp() override {
    HostWindowTest::SetUp();
    viewport_ = Define(1, 0, 0, kWidth - 1, kHeight - 1);
    ASSERT_NE(viewport_, nullptr);
    Record window = WindowRecord(1, 0, 0, 1000, 750, TRUE);
    ASSERT_TRUE(CadSetWindowRequest(window.data(), window.size(), TRUE));
    g_cadSettings.spyGlassZoom = CAD_ZOOM_WINDOW;
  }
  // The mouse over the drawing window at client (x, y).
  void Move(int x, int y) {
    // Client coordinates become screen ones through kClient; pumping lets the drawing window
    // handle the mouse before the caller checks.
    host::user::MoveMouse(kClient.left + x, kClient.top + y);
    host::user::PumpMessages();
  }
  void Click(int x, int y, host::user::Button button = host::user::Button::Left) {
    host::user::Click(kClient.left + x, kClient.top + y, button);
    host::user::PumpMessages();
  }

  CadViewport* viewport_ = nullptr;
};

TEST_F(InteractiveZoomTest, MouseZoomEndsInAWindowEventTheHostCollects) {
  // Saved to check that ending the zoom puts the drawing window's procedure back.
  const LONG original = GetWindowLongA(window_, GWL_WNDPROC);
  CadToggleInteractiveZoom();
  ASSERT_TRUE(CadInteractiveZoomRunning());
  // Starting sets busy, subclasses the drawing window and greys both the host menu and the
  // SpyGlass zoom item.
  EXPECT_TRUE(CadHostWindowFlags()->busy);
  EXPECT_EQ(GetWindowLongA(window_, GWL_WNDPROC), static_cast<LONG>(reinterpret_cast<LONG_PTR>(OwnAcadWndProc)));
  for (UINT id = 1; id <= 4; ++id) EXPECT_TRUE(GetMenuState(menu_, id, MF_BYCOMMAND) & MF_GRAYED) << id;
  EXPECT_TRUE(GetMenuState(g_spyGlassMenu, 102, MF_BYCOMMAND) & MF_GRAYED);
  const CadZoomBox* box = CadInteractiveZoomBox();
  // The mouse area is the viewport's region in the drawing window, right and bottom inclusive.
  const RECT area = box->area;
  ASSERT_EQ(area.left, 0);
  ASSERT_EQ(area.right, kWidth - 1);
  EXPECT_EQ(box->factor, 750 / (area.bottom - area.top));
  // The half-width starts at half the 1000-unit window width.
  EXPECT_EQ(box->halfWidth, 500);
  EXPECT_EQ(box->halfHeight, 376);

  // Clears the record so the packets checked come only from the click.
  control_->ClearRecord();
  Click(200, 150);  // places the box
  EXPECT_EQ(box->phase, 1);
  EXPECT_FALSE(box->firstClick);
  EXPECT_TRUE(box->shown);
  EXPECT_FALSE(PostedPackets().empty()) << "the box is drawn on the viewport's surface";

  // A second click at the same point switches to sizing.
  Click(200, 150);  // sizing from here
  EXPECT_EQ(box->phase, 2);
  Move(100, 150);
  // Here sizing changes the half-width by four units per pixel of horizontal travel: −100 pixels
  // gives 500 − 400 = 100; the half-height keeps the 376 : 500 ratio, 100 × 376 / 500 = 75.
  EXPECT_EQ(box->halfWidth, (100 - 200) * 2 * 2 + 500);
  EXPECT_EQ(box->halfHeight, 100 * 376 / 500);
  // (2 − 200) × 4 + 500 = −292, so the lower bound takes over.
  Move(2, 150);  // far left: never below the factor + 1
  EXPECT_EQ(box->halfWidth, box->factor + 1);
  Move(100, 150);

  // Back to moving, with the size fixed at 100 by 75.
  Click(100, 150);  // moving again
  EXPECT_EQ(box->phase, 1);
  Move(100, 100);
  // The centre maps the mouse into drawing units, with y measured up from the area's bottom.
  const LONG cx = 1000 * 100 / (area.right - area.left), cy = 750 * (area.bottom - 100) / (area.bottom - area.top);
  EXPECT_EQ(box->centreX, cx);
  EXPECT_EQ(box->centreY, cy);

  // A right click accepts, ending the zoom and undoing busy, the subclass and the greying.
  Click(100, 100, host::user::Button::Right);  // accept
  EXPECT_FALSE(CadInteractiveZoomRunning());
  EXPECT_FALSE(CadHostWindowFlags()->busy);
  EXPECT_EQ(GetWindowLongA(window_, GWL_WNDPROC), original);
  for (UINT id = 1; id <= 4; ++id)
    EXPECT_EQ((GetMenuState(menu_, id, MF_BYCOMMAND) & MF_GRAYED) != 0, id == 2) << id;
  EXPECT_FALSE(GetMenuState(g_spyGlassMenu, 102, MF_BYCOMMAND) & MF_GRAYED);

  Poll poll(0);
  ASSERT_TRUE(CadPollInputRequest(poll.bytes.data(), static_cast<UINT>(poll.bytes.size())));
  EXPECT_EQ(poll.Word(6), CAD_POLL_WINDOW_EVENT);
  EXPECT_EQ(poll.Word(2), 1);
  Record fetch(104, 24);
  ASSERT_TRUE(CadFetchWindowEventRequest(fetch.data(), fetch.size(), TRUE));
  // The event is the box: the accepted centre plus and minus the half-width 100 and half-height
  // 75.
  const LONG expected[4] = {cx - 100, cy - 75, cx + 100, cy + 75};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(static_cast<LONG>(fetch.WordAt(6 + 4 * i) | fetch.WordAt(8 + 4 * i) << 16), expected[i]) << i;
}

TEST_F(InteractiveZoomTest, AClickOutsideStartsOnePixelInside) {
  CadToggleInteractiveZoom();
  // A box small enough to follow the mouse to the edge.
  Click(200, 150);
  Click(200, 150);
  // (120 − 200) × 4 + 500 = 180, a half-width small enough to reach the edge.
  Move(120, 150);
  Click(120, 150);
  const CadZoomBox* box = CadInteractiveZoomBox();
  ASSERT_EQ(box->phase, 1);
  const LONG half = box->halfWidth;
  // The centre stays at halfWidth, so the box's left side stops at 0.
  Move(1, 1);  // the nearest edge, one pixel in
  EXPECT_EQ(box->centreX, half) << "kept inside the window";
  // Ends the zoom here so none is left running at TearDown.
  CadEndInteractiveZoom();
}

TEST_F(InteractiveZoomTest, EscapeDropsTheBoxAndZoomsBackToTheSavedWindow) {
  // The window in force when the zoom starts; escape zooms back to it.
  Record window = WindowRecord(1, 100, 100, 600, 475, TRUE);
  ASSERT_TRUE(CadSetWindowRequest(window.data(), window.size(), TRUE));
  CadToggleInteractiveZoom();
  Click(200, 150);
  SendMessageA(window_, WM_CHAR, VK_ESCAPE, 0);
  EXPECT_FALSE(CadInteractiveZoomRunning());
  Record fetch(104, 24);
  ASSERT_TRUE(CadFetchWindowEventRequest(fetch.data(), fetch.size(), TRUE));
  EXPECT_EQ(fetch.WordAt(4), 2);
  // Low words of the saved window's left and right.
  EXPECT_EQ(fetch.WordAt(6), 100);
  EXPECT_EQ(fetch.WordAt(14), 600);
}

TEST_F(InteractiveZoomTest, AcceptingWithoutABoxRaisesNothing) {
  CadToggleInteractiveZoom();
  // Enter before any click: with no box the zoom ends and raises no event.
  SendMessageA(window_, WM_CHAR, VK_RETURN, 0);
  EXPECT_FALSE(CadInteractiveZoomRunning());
  EXPECT_FALSE(CadWindowEventPending());
}

TEST_F(InteractiveZoomTest, BusyZoomKeepsTheHostFromResizing) {
  CadToggleInteractiveZoom();
  g_mainSeen.clear();
  // Both commands are held back while the zoom keeps the host busy.
  SendMessageA(main_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  SendMessageA(main_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(g_mainSeen.empty());
  EXPECT_FALSE(IsIconic(main_));
  // The zoom's toggle ends it.
  CadToggleInteractiveZoom();
  EXPECT_FALSE(CadInteractiveZoomRunning());
  EXPECT_FALSE(CadHostWindowFlags()->busy);
}

TEST_F(InteractiveZoomTest, NotStartedWhileInteractive) {
  g_interactive = TRUE;
  CadToggleInteractiveZoom();
  EXPECT_FALSE(CadInteractiveZoomRunning());
}

}  // namespace
}  // namespace cad_viewports::testing

namespace cad_viewports::testing {
namespace {

// Surface handed to the driver through links_.spyGlassSurface.
CadSurface g_spyGlassSurface;
CadSurface* SpyGlassSurface() { return &g_spyGlassSurface; }

class AnimatedZoomTest : public InteractiveZoomTest {
 protected:
  void SetUp() override {
    InteractiveZoomTest::SetUp();
    // A true-colour adapter with a second buffer: the description is read again at start-up.
    control_->settings().screenFlags = hwpl::kScreenSmoothAllowed;
    ASSERT_TRUE(CadHwStartup(nullptr, nullptr));
    ASSERT_TRUE(CadSurfaceCreate(&g_spyGlassSurface));
    // A 200 × 150 surface, corners inclusive.
    ASSERT_TRUE(CadSurfaceInitialise(&g_spyGlassSurface, 0, 0, 199, 149));
    CadMakeSurfaceCurrent(nullptr);
    links_.spyGlassSurface = SpyGlassSurface;
    // Installed again so the driver picks up the link to the surface.
    ASSERT_TRUE(CadInstallHostWindow(nullptr, device_.data(), &links_));
  }
  void TearDown() override {
    // Ends any zoom before releasing the surface it could draw on.
    CadEndInteractiveZoom();
    CadSurfaceRelease(&g_spyGlassSurface);
    InteractiveZoomTest::TearDown();
  }
  // The buffer pairs of the buffer-select packets posted since the record was cleared.
  std::vector<std::pair<int, int>> BufferSelects() {
    std::vector<std::pair<int, int>> pairs;
    for (const auto& post : PostedPackets())  // posted at once, one packet per post
      if (post.size() >= 4 && post[0] == CAD_OP_BUFFER_SELECT) pairs.push_back({post[1] >> 8, post[1] & 0xFF});
    return pairs;
  }
};

TEST_F(AnimatedZoomTest, SmoothFramesExchangeTheBuffersAndTheEndShowsTheScreen) {
  ASSERT_TRUE(CadHwGetDescription()->smoothCapable);
  g_cadSettings.animation = CAD_ANIMATION_SMOOTH;
  CadToggleInteractiveZoom();
  Click(200, 150);
  const CadZoomBox* box = CadInteractiveZoomBox();
  EXPECT_EQ(box->buffer, 2) << "started on 1, the first frame shows 2";
  // Each frame swaps the shown buffer: 2, then 1, then 2.
  Move(210, 150);
  EXPECT_EQ(box->buffer, 1);
  Move(220, 150);
  EXPECT_EQ(box->buffer, 2);
  control_->ClearRecord();
  CadEndInteractiveZoom();
  const auto pairs = BufferSelects();
  ASSERT_FALSE(pairs.empty());
  // Ending selects the buffer pair (0, 0).
  EXPECT_EQ(pairs.back(), std::make_pair(0, 0));
}

TEST_F(AnimatedZoomTest, StandardAnimationSelectsNoBuffer) {
  g_cadSettings.animation = CAD_ANIMATION_STANDARD;
  CadToggleInteractiveZoom();
  control_->ClearRecord();
  Click(200, 150);
  Move(210, 150);
  // Standard animation keeps buffer 0 through the click and the move.
  EXPECT_EQ(CadInteractiveZoomBox()->buffer, 0);
}

}  // namespace
}  // namespace cad_viewports::testing
