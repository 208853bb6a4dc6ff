// The timing test: the test pattern painted on the screen, and the adjustment panel over it changing the working
// timing, each change reaching the adapter through 0xC4D8ACE3.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <host/adapter.h>
#include <host/gdi.h>
#include <host/station.h>
#include <host/user.h>
#include <host_testing/station_fixture.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "driver_escape.h"
#include "m_mon_ids.h"
#include "monitor_view.h"
#include "monitor_db/monitor_tree.h"
#include "monitor_page.h"
#include "ovxmon.h"
#include "timing_panel.h"

namespace {

using monitor_db::MonitorModel;
using monitor_db::MonitorTiming;

// kTimingHandle is set both as the timing's displayHandle and as g_page.dwTestTimingHandle, so the
// page finds the test's timing.
constexpr char kPanelTitle[] = "Adjust Timing";
constexpr DWORD kProgramTiming = 0xC4D8ACE3;
constexpr DWORD kTimingHandle = 0x1234;
constexpr int kWidth = 1024, kHeight = 768;
constexpr COLORREF kWhite = RGB(255, 255, 255), kGrey = RGB(128, 128, 128);

using PanelStep = std::function<void(HWND panel)>;

// The panel is found by dialog class and title. It is null before it opens and after it ends.
HWND Panel() { return FindWindowA("#32770", kPanelTitle); }

std::string ItemText(HWND dialog, int id) {
  char text[256] = "";
  GetDlgItemTextA(dialog, id, text, sizeof(text));
  return text;
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// Sends the command as a control would, with the control's window in lParam. Code 1 is the
// notification code Win32 uses for accelerators, which the ID_KEY_ commands are sent with.
void Command(HWND panel, int id, int code = BN_CLICKED) {
  SendMessageA(panel, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(panel, id)));
}

// The timings the page programmed (0xC4D8ACE3), in order.
std::vector<TimingBlock> ProgrammedTimings() {
  std::vector<TimingBlock> timings;
  for (const auto& entry : host::adapter::EscapeLog()) {
    // Only escape 0x8008 entries with code kProgramTiming and room for a whole block count. The
    // block follows the first 4 bytes of the input.
    if (entry.escape != 0x8008 || entry.code != kProgramTiming || entry.input.size() < 4 + kTimingBlockBytes)
      continue;
    LittleEndianReader in(entry.input.data() + 4, kTimingBlockBytes);
    timings.push_back(ReadTimingBlock(in));
  }
  return timings;
}

// Moves the picture vertically while keeping the vertical total: the front porch goes to the given
// value and the back porch gives up the difference. With front 3 and back 29, Moved(t, 7) gives
// front 7 and back 25.
TimingBlock Moved(TimingBlock timing, LONG vFrontPorch) {
  timing.vBackPorch -= vFrontPorch - timing.vFrontPorch;
  timing.vFrontPorch = vFrontPorch;
  return timing;
}

class TimingTest : public host::testing::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    for (const char* file : {"OVXMON.DLL", "M_MON.DLL"})
      ASSERT_TRUE(host::InstallModule(file, "C:\\WINDOWS\\SYSTEM")) << file;
    InitCommonControls();  // the control panel has done so before the page runs
  }
  void TearDown() override {
    // The global pointer is cleared before the model it points at is freed, and both module
    // handles are reset after FreeLibrary.
    g_page.pTestModel = nullptr;
    if (model_) monitor_db::FreeModel(model_);
    if (g_hResourceModule) FreeLibrary(g_hResourceModule);
    if (g_hModule) FreeLibrary(g_hModule);
    g_hResourceModule = nullptr;
    g_hModule = nullptr;
    StationTest::TearDown();
  }

  // The page's selection: a user model whose one timing is the built-in timing of the current mode at `refresh`.
  void SelectWorkingTiming(LONG refresh = 60, LONG zoom = 1) {
    g_hModule = LoadLibraryA("C:\\WINDOWS\\SYSTEM\\OVXMON.DLL");
    g_hResourceModule = LoadLibraryA("C:\\WINDOWS\\SYSTEM\\M_MON.DLL");
    ASSERT_NE(g_hModule, nullptr);
    ASSERT_NE(g_hResourceModule, nullptr);
    model_ = monitor_db::NewModel("Test");
    MonitorTiming* timing = monitor_db::NewTiming();
    timing->resolution = monitor_db::ResolutionOfWidth(kWidth);
    timing->zoom = zoom;
    timing->displayHandle = kTimingHandle;
    driver::DisplayState state = driver::ReadDisplayState();
    timing->block = driver::ReadBuiltInTiming(kWidth, kHeight, state.bitsPerPixel, zoom, refresh);
    // A pixel clock of 0 means the driver has no built-in timing for that mode and rate.
    ASSERT_NE(timing->block.pixelClock, 0);
    monitor_db::PushNewestTiming(model_, timing);
    g_page.pTestModel = model_;
    g_page.dwTestTimingHandle = kTimingHandle;
    g_page.wMaxPixelClockMHz = 220;
    // opening_ is a copy. Working() is the model's live block, which the panel changes.
    opening_ = timing->block;
  }

  TimingBlock& Working() { return model_->newest->block; }

  // Runs the test with each step taking the next wait of the panel's loop (an empty step answers the message box
  // then open with OK); the last step must end the panel.
  void RunTimingTest(const std::vector<PanelStep>& steps) {
    for (size_t i = 0; i < steps.size(); ++i)
      if (!steps[i])
        host::user::ScriptAnswerMessageBox(IDOK);
      else
        host::user::Script("timing test step " + std::to_string(i + 1), [step = steps[i]] {
        HWND panel = Panel();
        ASSERT_NE(panel, nullptr);
        step(panel);
      });
    // Clearing the log means ProgrammedTimings reports only what this run sent.
    host::adapter::ClearDeviceLog();
    ShowTimingTest(kWidth, kHeight, nullptr);
    // Every scripted step has to have run, and the panel has to be gone, once ShowTimingTest
    // returns.
    EXPECT_EQ(host::user::PendingScriptSteps(), 0u);
    host::user::ClearScript();
    EXPECT_EQ(Panel(), nullptr);
  }

  MonitorModel* model_ = nullptr;
  TimingBlock opening_{};
};

TEST_F(TimingTest, OpensCollapsedWithTheMatchingBuiltInRatePreselected) {
  SelectWorkingTiming(60);
  RunTimingTest({[&](HWND panel) {
    HWND list = GetDlgItem(panel, IDC_ADJUST_REFRESH_LIST);
    char text[64] = "";
    SendMessageA(list, CB_GETLBTEXT, SendMessageA(list, CB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "60 (VESA)");
    EXPECT_EQ(ItemText(panel, IDC_ADJUST_DETAILS), "&Details >>");
    // Collapsed, the panel has Undo and Apply disabled, and the detail fields and checkboxes
    // disabled too.
    for (int id : {IDC_ADJUST_UNDO, IDC_ADJUST_APPLY, IDC_ADJUST_H_FRONT_PORCH, IDC_ADJUST_V_SYNC,
                   IDC_ADJUST_PIXEL_CLOCK, IDC_ADJUST_REFRESH, IDC_ADJUST_H_SYNC_POSITIVE})
      EXPECT_FALSE(Enabled(panel, id)) << id;
    EXPECT_EQ(ItemText(panel, IDC_ADJUST_H_FRONT_PORCH), std::to_string(opening_.hFrontPorch));
    EXPECT_EQ(ItemText(panel, IDC_ADJUST_V_DISPLAY), std::to_string(opening_.vDisp));
    EXPECT_EQ(ItemText(panel, IDC_ADJUST_PIXEL_CLOCK), std::to_string(opening_.pixelClock));
    TimingContext context{1, 220};
    // The adjustment button IDs run from IDC_ADJUST_MOVE_UP to IDC_ADJUST_SHORTER and are cast to
    // Adjustment, so each button must be enabled exactly when IsAdjustmentPossible allows it.
    for (int id = IDC_ADJUST_MOVE_UP; id <= IDC_ADJUST_SHORTER; ++id)
      EXPECT_EQ(Enabled(panel, id), IsAdjustmentPossible(opening_, static_cast<Adjustment>(id), context)) << id;
    // The collapsed panel ends at the marker's lower edge.
    RECT window, mark;
    GetWindowRect(panel, &window);
    GetWindowRect(GetDlgItem(panel, IDC_ADJUST_COLLAPSE_MARK), &mark);
    EXPECT_EQ(window.bottom, mark.bottom);
    // Zoom 1: the panel in the middle of the screen, the cursor too.
    EXPECT_LE(std::abs((window.left + window.right) / 2 - kWidth / 2), 1);
    EXPECT_LE(std::abs((window.top + window.bottom) / 2 - kHeight / 2), 1);
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, kWidth / 2);
    EXPECT_EQ(cursor.y, kHeight / 2);
    // Opening the panel programs nothing.
    EXPECT_TRUE(ProgrammedTimings().empty());
    Command(panel, IDOK);
  }});
  EXPECT_EQ(Working(), opening_);
}

// Sequences of commands: what the working timing ends as, and what reached the adapter.
struct CommandCase {
  const char* name;
  std::vector<int> commands;  // the last one ends the panel
  int expectedVFrontPorch;    // of the working timing afterwards (moves up only)
  size_t expectedProgrammed;
  bool undoEnabledBeforeEnd;
};

// Each move adds 4 to the front porch. Two moves and an Undo leave +4 with 3 sent. Adding Restore
// returns to +0 with 4 sent. Cancel and a close restore the opening timing without sending it. OK
// keeps +8 with 2 sent.
TEST_F(TimingTest, ChangesUndoRestoreAndEndings) {
  const CommandCase cases[] = {
      {"two moves and one Undo leave the first", {IDC_ADJUST_MOVE_UP, IDC_ADJUST_MOVE_UP, IDC_ADJUST_UNDO, IDOK}, 4, 3,
       true},
      {"Restore brings back the opening values",
       {IDC_ADJUST_MOVE_UP, IDC_ADJUST_MOVE_UP, IDC_ADJUST_UNDO, IDC_ADJUST_RESTORE, IDOK}, 0, 4, false},
      {"Restore with nothing to restore sends nothing", {IDC_ADJUST_RESTORE, IDOK}, 0, 0, false},
      {"Cancel after three changes", {IDC_ADJUST_MOVE_UP, IDC_ADJUST_MOVE_UP, IDC_ADJUST_MOVE_UP, IDCANCEL}, 0, 3,
       true},
      {"OK keeps the changes", {IDC_ADJUST_MOVE_UP, IDC_ADJUST_MOVE_UP, IDOK}, 8, 2, true},
      {"closing is Cancel", {IDC_ADJUST_MOVE_UP, 0}, 0, 1, true},
  };
  SelectWorkingTiming(60);
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's OK may have left the working timing moved, so each case starts from the
    // opening one.
    Working() = opening_;
    std::vector<PanelStep> steps;
    std::vector<TimingBlock> expectedSent;
    // shown and undo mirror the panel. A move pushes the shown timing, Undo pops the newest, and
    // Restore takes the oldest and empties the stack.
    TimingBlock shown = opening_;
    std::vector<TimingBlock> undo;
    for (size_t i = 0; i < c.commands.size(); ++i) {
      int id = c.commands[i];
      bool last = i + 1 == c.commands.size();
      if (id == IDC_ADJUST_MOVE_UP) undo.push_back(shown), shown = Moved(shown, shown.vFrontPorch + 4);
      if (id == IDC_ADJUST_UNDO) shown = undo.back(), undo.pop_back();
      if (id == IDC_ADJUST_RESTORE && !undo.empty()) shown = undo.front(), undo.clear();
      // Restore counts as sent only when it is not the first command. In these cases that is the
      // same as having something to restore.
      bool sends = id == IDC_ADJUST_MOVE_UP || id == IDC_ADJUST_UNDO || (id == IDC_ADJUST_RESTORE && i > 0);
      if (sends) expectedSent.push_back(shown);
      steps.push_back([&, id, last](HWND panel) {
        // Undo's state is checked just before the ending command, while the panel still shows it.
        if (last) EXPECT_EQ(Enabled(panel, IDC_ADJUST_UNDO), c.undoEnabledBeforeEnd);
        if (id == 0)
          SendMessageA(panel, WM_CLOSE, 0, 0);
        else
          Command(panel, id);
      });
    }
    RunTimingTest(steps);
    EXPECT_EQ(Working(), Moved(opening_, opening_.vFrontPorch + c.expectedVFrontPorch));
    std::vector<TimingBlock> sent = ProgrammedTimings();
    EXPECT_EQ(sent.size(), c.expectedProgrammed);
    EXPECT_TRUE(sent == expectedSent);
  }
}

TEST_F(TimingTest, EveryAdjustmentButtonReachesTheAdapter) {
  SelectWorkingTiming(60);
  TimingContext context{1, 220};
  std::vector<PanelStep> steps;
  std::vector<TimingBlock> expected;
  TimingBlock timing = opening_;
  // Applies every adjustment that is still possible to a running copy, in button order, so the
  // expected blocks build on each other.
  for (int id = IDC_ADJUST_MOVE_UP; id <= IDC_ADJUST_SHORTER; ++id) {
    if (!IsAdjustmentPossible(timing, static_cast<Adjustment>(id), context)) continue;
    AdjustTiming(timing, static_cast<Adjustment>(id), context);
    expected.push_back(timing);
    steps.push_back([id](HWND panel) { Command(panel, id); });
  }
  // At least six buttons have to be possible from the opening timing for the test to mean
  // anything.
  ASSERT_GE(expected.size(), 6u);
  steps.push_back([](HWND panel) { Command(panel, IDOK); });
  RunTimingTest(steps);
  EXPECT_TRUE(ProgrammedTimings() == expected);
  EXPECT_EQ(Working(), expected.back());
}

TEST_F(TimingTest, ApplyingATooWideFrontPorchWarnsAndKeepsTheTiming) {
  SelectWorkingTiming(60);
  host::user::ClearRecords();
  RunTimingTest({
      [](HWND panel) { Command(panel, IDC_ADJUST_DETAILS); },
      [](HWND panel) {
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_DETAILS), "&Details <<");
        // 500 is typed into the horizontal front porch. The empty step after Apply answers the
        // warning box with OK.
        SetDlgItemTextA(panel, IDC_ADJUST_H_FRONT_PORCH, "500");
        EXPECT_TRUE(Enabled(panel, IDC_ADJUST_APPLY));
        Command(panel, IDC_ADJUST_APPLY);
      },
      nullptr,
      [](HWND panel) {
        // After the warning, Undo is enabled and Apply is dark, yet the working timing is
        // unchanged and nothing was sent.
        EXPECT_TRUE(Enabled(panel, IDC_ADJUST_UNDO));
        EXPECT_FALSE(Enabled(panel, IDC_ADJUST_APPLY));
        Command(panel, IDOK);
      },
  });
  std::vector<host::user::MessageBoxRecord> boxes = host::user::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Warning");
  EXPECT_EQ(boxes[0].text, "The horizontal front porch parameter is too high\n");
  EXPECT_EQ(Working(), opening_);
  EXPECT_TRUE(ProgrammedTimings().empty());
}

TEST_F(TimingTest, ApplyingEditedFieldsProgramsThem) {
  SelectWorkingTiming(60);
  TimingBlock expected = opening_;
  expected.vSync += 1;
  RunTimingTest({
      [](HWND panel) { Command(panel, IDC_ADJUST_DETAILS); },
      [&](HWND panel) {
        SetDlgItemInt(panel, IDC_ADJUST_V_SYNC, expected.vSync, FALSE);
        // The rates follow the clock over the new totals at once.
        TimingRates rates = ComputeTimingRates(expected);
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_REFRESH), std::to_string(rates.refresh));
        EXPECT_EQ(SendDlgItemMessageA(panel, IDC_ADJUST_REFRESH_LIST, CB_GETCURSEL, 0, 0), CB_ERR);
        Command(panel, IDC_ADJUST_APPLY);
        // After Apply the focus moves to Restore, and the one block sent is the edited one.
        EXPECT_EQ(GetFocus(), GetDlgItem(panel, IDC_ADJUST_RESTORE));
      },
      [](HWND panel) { Command(panel, IDOK); },
  });
  EXPECT_EQ(Working(), expected);
  std::vector<TimingBlock> sent = ProgrammedTimings();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], expected);
}

TEST_F(TimingTest, TypingARateDerivesTheClock) {
  SelectWorkingTiming(60);
  LONGLONG hTotal = HorizontalTotal(opening_), vTotal = VerticalTotal(opening_);
  RunTimingTest({
      [&](HWND panel) {
        Command(panel, IDC_ADJUST_DETAILS);
        SetDlgItemTextA(panel, IDC_ADJUST_REFRESH, "75");
        // The clock in kHz is hTotal * vTotal * rate / 1000. The line rate is clock / hTotal
        // rounded to nearest, so a clock of 65000 over 1344 gives 131344 / 2688 = 48.
        LONG clock = static_cast<LONG>(hTotal * vTotal * 75 / 1000);
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_PIXEL_CLOCK), std::to_string(clock));
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_LINE_RATE), std::to_string((clock * 2 + hTotal) / (2 * hTotal)));
        // A typed rate keeps the list's choice; the user picks from it or types, not both.
        EXPECT_NE(SendDlgItemMessageA(panel, IDC_ADJUST_REFRESH_LIST, CB_GETCURSEL, 0, 0), CB_ERR);
        SetDlgItemTextA(panel, IDC_ADJUST_LINE_RATE, "48");
        // A typed line rate gives refresh = 48 * 1000 / vTotal, truncated. With a total of 806
        // that is 59, and the clock is then derived from that refresh.
        LONG refresh = static_cast<LONG>(48 * 1000 / vTotal);
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_REFRESH), std::to_string(refresh));
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_PIXEL_CLOCK), std::to_string(hTotal * vTotal * refresh / 1000));
        Command(panel, IDCANCEL);
      },
  });
  EXPECT_EQ(Working(), opening_);
  EXPECT_TRUE(ProgrammedTimings().empty());
}

// Sends the same command count times with code 1 and records the focused control's ID after each.
std::vector<int> FocusWalk(HWND panel, int command, int count) {
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) {
    Command(panel, command, 1);
    ids.push_back(GetDlgCtrlID(GetFocus()));
  }
  return ids;
}

TEST_F(TimingTest, FocusOrderCollapsedAndExpanded) {
  SelectWorkingTiming(60);
  std::vector<int> collapsed, expanded, backward;
  RunTimingTest({[&](HWND panel) {
    SetFocus(GetDlgItem(panel, IDOK));
    collapsed = FocusWalk(panel, ID_KEY_NEXT_CONTROL, 15);
    Command(panel, IDC_ADJUST_DETAILS);
    SetFocus(GetDlgItem(panel, IDC_ADJUST_REFRESH_LIST));
    expanded = FocusWalk(panel, ID_KEY_NEXT_CONTROL, 12);
    SetFocus(GetDlgItem(panel, IDOK));
    backward = FocusWalk(panel, ID_KEY_PREVIOUS_CONTROL, 3);
    Command(panel, IDCANCEL);
  }});
  // Undo is disabled and skipped; so are the adjustment buttons the opening timing does not allow.
  TimingContext context{1, 220};
  // From OK the collapsed order is Cancel, Restore, Details, each adjustment button the opening
  // timing allows, the rate list, OK, and then round again. The modulo below checks the wrap
  // within the 15 steps.
  std::vector<int> expected = {IDCANCEL, IDC_ADJUST_RESTORE, IDC_ADJUST_DETAILS};
  for (int id : {IDC_ADJUST_MOVE_UP, IDC_ADJUST_MOVE_RIGHT, IDC_ADJUST_MOVE_DOWN, IDC_ADJUST_MOVE_LEFT,
                 IDC_ADJUST_TALLER, IDC_ADJUST_NARROWER, IDC_ADJUST_SHORTER, IDC_ADJUST_WIDER})
    if (IsAdjustmentPossible(opening_, static_cast<Adjustment>(id), context)) expected.push_back(id);
  expected.push_back(IDC_ADJUST_REFRESH_LIST);
  expected.push_back(IDOK);  // and round again
  for (size_t i = 0; i < collapsed.size(); ++i) EXPECT_EQ(collapsed[i], expected[i % expected.size()]) << i;
  const std::vector<int> expandedOrder = {IDC_ADJUST_PIXEL_CLOCK,   IDC_ADJUST_REFRESH,         IDC_ADJUST_V_FRONT_PORCH,
                                          IDC_ADJUST_V_BACK_PORCH,  IDC_ADJUST_V_SYNC,          IDC_ADJUST_V_SYNC_POSITIVE,
                                          IDC_ADJUST_LINE_RATE,     IDC_ADJUST_H_FRONT_PORCH,   IDC_ADJUST_H_BACK_PORCH,
                                          IDC_ADJUST_H_SYNC,        IDC_ADJUST_H_SYNC_POSITIVE, IDOK};
  EXPECT_EQ(expanded, expandedOrder);  // Apply is disabled until a field is edited
  EXPECT_EQ(backward, (std::vector<int>{IDC_ADJUST_H_SYNC_POSITIVE, IDC_ADJUST_H_SYNC, IDC_ADJUST_H_BACK_PORCH}));
}

TEST_F(TimingTest, ArrowKeysStepTheFocusedFieldOrPressTheirButton) {
  SelectWorkingTiming(60);
  RunTimingTest({
      [](HWND panel) {
        Command(panel, IDC_ADJUST_DETAILS);
        SetFocus(GetDlgItem(panel, IDC_ADJUST_V_FRONT_PORCH));
        // Up on a focused field adds 1 to it and enables Apply, but sends nothing.
        host::user::TypeKey(VK_UP);
      },
      [&](HWND panel) {
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_V_FRONT_PORCH), std::to_string(opening_.vFrontPorch + 1));
        EXPECT_TRUE(Enabled(panel, IDC_ADJUST_APPLY));
        EXPECT_TRUE(ProgrammedTimings().empty());
        host::user::TypeKey(VK_LEFT);  // on a field: selects its text
      },
      [&](HWND panel) {
        // Left on a field selects its whole text: EM_GETSEL packs start 0 and end at the text's
        // length.
        EXPECT_EQ(SendDlgItemMessageA(panel, IDC_ADJUST_V_FRONT_PORCH, EM_GETSEL, 0, 0),
                  MAKELONG(0, std::to_string(opening_.vFrontPorch + 1).size()));
        EXPECT_EQ(Working(), opening_);
        SetFocus(GetDlgItem(panel, IDOK));
        host::user::TypeKey(VK_UP);  // elsewhere: moves the picture
      },
      [&](HWND panel) {
        // Up outside a field presses move-up and takes the focus there. The picture moves by 4 and
        // one block is sent. Escape then cancels and restores the opening timing.
        EXPECT_EQ(GetFocus(), GetDlgItem(panel, IDC_ADJUST_MOVE_UP));
        EXPECT_EQ(Working(), Moved(opening_, opening_.vFrontPorch + 4));
        EXPECT_EQ(ProgrammedTimings().size(), 1u);
        host::user::TypeKey(VK_ESCAPE);
      },
  });
  EXPECT_EQ(Working(), opening_);
}

TEST_F(TimingTest, AZoomedTimingShowsDisplayUnitsAndMovesByItsStep) {
  SelectWorkingTiming(60, 2);
  TimingBlock moved = opening_;
  RunTimingTest({
      [&](HWND panel) {
        // At zoom 2 the horizontal values and the clock are shown halved, the vertical ones as
        // they are. Move-left shifts 16 from the back porch to the front porch.
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_H_FRONT_PORCH), std::to_string(opening_.hFrontPorch / 2));
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_H_DISPLAY), std::to_string(opening_.hDisp / 2));
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_PIXEL_CLOCK), std::to_string(opening_.pixelClock / 2));
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_V_FRONT_PORCH), std::to_string(opening_.vFrontPorch));
        ASSERT_TRUE(Enabled(panel, IDC_ADJUST_MOVE_LEFT));
        Command(panel, IDC_ADJUST_MOVE_LEFT);
        moved.hFrontPorch += 16;
        moved.hBackPorch -= 16;
        EXPECT_EQ(Working(), moved);
        // The cursor passed the corners of the zoomed view and rests in the middle.
        POINT cursor;
        GetCursorPos(&cursor);
        EXPECT_EQ(cursor.x, kWidth / 2);
        EXPECT_EQ(cursor.y, kHeight / 2);
        Command(panel, IDOK);
      },
  });
  EXPECT_EQ(Working(), moved);
}

// Clicks a quarter of the height in from the top or bottom edge to hit the upper or lower arrow.
// For a spin from 100 to 120 that is y 105 or y 114.
void ClickArrow(HWND spin, bool up) {
  RECT rect;
  GetWindowRect(spin, &rect);
  int height = rect.bottom - rect.top;
  host::user::Click((rect.left + rect.right) / 2, up ? rect.top + height / 4 : rect.bottom - 1 - height / 4);
}

TEST_F(TimingTest, SpinningStepsByTheFieldsStep) {
  SelectWorkingTiming(60);
  ASSERT_EQ(opening_.hBackPorch, 160);
  RunTimingTest({
      [](HWND panel) {
        Command(panel, IDC_ADJUST_DETAILS);
        ClickArrow(GetDlgItem(panel, IDC_ADJUST_PIXEL_CLOCK_SPIN), true);
      },
      [&](HWND panel) {
        TimingBlock faster = opening_;
        // The clock spin steps by 10, and the refresh field follows through ComputeTimingRates.
        faster.pixelClock += 10;
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_PIXEL_CLOCK), std::to_string(faster.pixelClock));
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_REFRESH), std::to_string(ComputeTimingRates(faster).refresh));
        EXPECT_TRUE(Enabled(panel, IDC_ADJUST_APPLY));
        ClickArrow(GetDlgItem(panel, IDC_ADJUST_H_BACK_PORCH_SPIN), false);
      },
      [&](HWND panel) {
        // Zoom 1: a step of 32 from 160.
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_H_BACK_PORCH), "128");
        EXPECT_EQ(Working(), opening_);  // nothing is applied before Apply
        Command(panel, IDCANCEL);
      },
  });
  EXPECT_TRUE(ProgrammedTimings().empty());
}

// Each move takes 4 from the back porch, so 29 - 7 * 4 = 1. After the seventh move the button
// disables itself and hands the focus to Restore.
TEST_F(TimingTest, AButtonThatCanNoLongerAdjustHandsTheFocusToRestore) {
  SelectWorkingTiming(60);
  ASSERT_EQ(opening_.vBackPorch, 29);  // seven moves up leave 1, below the 5 a move needs
  RunTimingTest({[&](HWND panel) {
    SetFocus(GetDlgItem(panel, IDOK));
    for (int i = 0; i < 7; ++i) {
      // The first key press comes with the focus on OK. From then on the focus sits on the move-up
      // button the key pressed.
      EXPECT_EQ(GetDlgCtrlID(GetFocus()), i == 0 ? IDOK : IDC_ADJUST_MOVE_UP) << i;
      Command(panel, ID_KEY_UP, 1);
    }
    EXPECT_FALSE(Enabled(panel, IDC_ADJUST_MOVE_UP));
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_ADJUST_RESTORE);
    EXPECT_EQ(Working().vBackPorch, 1);
    Command(panel, ID_KEY_UP, 1);  // the key no longer moves anything
    EXPECT_EQ(Working().vBackPorch, 1);
    EXPECT_EQ(ProgrammedTimings().size(), 7u);
    Command(panel, ID_KEY_OK, 1);
  }});
  EXPECT_EQ(Working(), Moved(opening_, opening_.vFrontPorch + 28));
}

void TypeWithControl(UINT vk) {
  host::user::PressKey(VK_CONTROL);
  host::user::TypeKey(vk);
  host::user::ReleaseKey(VK_CONTROL);
}

TEST_F(TimingTest, ControlKeysReachTheirButtons) {
  SelectWorkingTiming(60);
  TimingContext context{1, 220};
  TimingBlock narrower = opening_;
  // kWiderHorizontalBlanking is the adjustment Ctrl+Left is expected to press, through the
  // narrower button.
  ASSERT_TRUE(AdjustTiming(narrower, Adjustment::kWiderHorizontalBlanking, context));
  RunTimingTest({
      [](HWND) { TypeWithControl(VK_LEFT); },  // blanking wider: the picture narrower
      [&](HWND panel) {
        EXPECT_EQ(GetFocus(), GetDlgItem(panel, IDC_ADJUST_NARROWER));
        EXPECT_EQ(Working(), narrower);
        // Ctrl+Z brings the opening timing back with the focus on Restore. Ctrl+D expands the
        // details, where the clock is editable but the display width is not.
        TypeWithControl('Z');
      },
      [&](HWND panel) {
        EXPECT_EQ(Working(), opening_);
        EXPECT_EQ(GetFocus(), GetDlgItem(panel, IDC_ADJUST_RESTORE));
        TypeWithControl('D');
      },
      [](HWND panel) {
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_DETAILS), "&Details <<");
        EXPECT_TRUE(Enabled(panel, IDC_ADJUST_PIXEL_CLOCK));
        EXPECT_FALSE(Enabled(panel, IDC_ADJUST_H_DISPLAY));
        host::user::TypeKey(VK_RETURN);
      },
  });
  // Two blocks in order: the narrower timing, then the opening one.
  EXPECT_TRUE(ProgrammedTimings() == (std::vector<TimingBlock>{narrower, opening_}));
}

TEST_F(TimingTest, PickingABuiltInRate) {
  SelectWorkingTiming(60);
  driver::DisplayState state = driver::ReadDisplayState();
  TimingBlock at75 = driver::ReadBuiltInTiming(kWidth, kHeight, state.bitsPerPixel, 1, 75);
  ASSERT_NE(at75.pixelClock, 0);
  auto pick = [](HWND panel, const char* text) {
    HWND list = GetDlgItem(panel, IDC_ADJUST_REFRESH_LIST);
    // Selects the entry by text, then sends the CBN_SELCHANGE that a user's choice would give,
    // since CB_SELECTSTRING raises none.
    SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    Command(panel, IDC_ADJUST_REFRESH_LIST, CBN_SELCHANGE);
  };
  RunTimingTest({
      [&](HWND panel) {
        pick(panel, "75 (VESA)");
        EXPECT_EQ(Working(), at75);
        EXPECT_TRUE(Enabled(panel, IDC_ADJUST_UNDO));
        EXPECT_EQ(ItemText(panel, IDC_ADJUST_PIXEL_CLOCK), std::to_string(at75.pixelClock));
        // A driver that answers no timing leaves the working timing as it is.
        host::adapter::Faults faults;
        // With the escape failing, picking 60 reads no timing. The working timing stays at 75 and
        // nothing more is sent.
        faults.escapeFails = true;
        host::adapter::SetFaults(faults);
        pick(panel, "60 (VESA)");
        host::adapter::ClearFaults();
        EXPECT_EQ(Working(), at75);
        Command(panel, IDC_ADJUST_UNDO);
        EXPECT_EQ(Working(), opening_);
        EXPECT_FALSE(Enabled(panel, IDC_ADJUST_UNDO));
        Command(panel, IDOK);
      },
  });
  EXPECT_TRUE(ProgrammedTimings() == (std::vector<TimingBlock>{at75, opening_}));
}

TEST_F(TimingTest, AQuitEndsThePanelAsCancelAndReachesTheOuterLoop) {
  SelectWorkingTiming(60);
  RunTimingTest({
      [](HWND panel) {
        // A move comes before the quit, so the restored opening timing shows the quit ended the
        // panel as Cancel.
        Command(panel, IDC_ADJUST_MOVE_UP);
        PostQuitMessage(7);
      },
  });
  EXPECT_EQ(Working(), opening_);
  MSG msg;
  // The quit code 7 has to be back in the outer queue after the panel's loop ends.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(TimingTest, ATimingWithoutClockOrTotalsIsNeverSent) {
  // Only hDisp and vDisp feed the totals here. A zero clock, a zero horizontal total or a zero
  // vertical total each has to stop the send.
  TimingBlock timing{};
  timing.hDisp = 640;
  timing.vDisp = 480;
  EXPECT_FALSE(SendTimingToDriver(timing));
  timing.pixelClock = 25175;
  timing.hDisp = 0;
  EXPECT_FALSE(SendTimingToDriver(timing));
  timing.hDisp = 640;
  timing.vDisp = 0;
  EXPECT_FALSE(SendTimingToDriver(timing));
  EXPECT_TRUE(ProgrammedTimings().empty());
}

// The pattern on the screen, at pixels away from the panel in the middle.
struct PixelCase {
  const char* name;
  int x, y;
  // depth picks the screen depth a case holds for, and 0 means both.
  int depth;  // 0: both depths
  COLORREF colour;
};

// What a 5-6-5 screen gives back for a colour.
COLORREF Through565(COLORREF colour) {
  int r = GetRValue(colour) >> 3, g = GetGValue(colour) >> 2, b = GetBValue(colour) >> 3;
  return RGB(r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
}

class TestPatternPixels : public TimingTest, public ::testing::WithParamInterface<int> {};

TEST_P(TestPatternPixels, Painted) {
  int depth = GetParam();
  host::adapter::Config config = host::adapter::CurrentConfig();
  config.bitsPerPixel = depth;
  // The depth is set before SelectWorkingTiming, which reads it for the built-in timing.
  ASSERT_TRUE(host::adapter::Configure(config));
  SelectWorkingTiming(60);
  // c = 128, r = 128: red from 3r (3r + 1 above 8 bits) to 426, green to 469, blue to 512, hues to 640. The band
  // steps start at c + 1: 8 steps of 96 pixels in 8 bits, 256 of 3.01 above; 48 hue steps of 16 pixels in 8 bits,
  // one hue per column above.
  const PixelCase cases[] = {
      {"background", 20, 200, 0, kGrey},
      {"top-left ellipse, left", 0, 64, 0, kWhite},
      {"top-left ellipse, top", 64, 0, 0, kWhite},
      {"inside the top-left ellipse", 40, 40, 0, kGrey},
      {"bottom-right ellipse, right", 1023, 704, 0, kWhite},
      {"bottom-left ellipse, bottom", 64, 767, 0, kWhite},
      {"top-right ellipse, right", 1023, 64, 0, kWhite},
      {"grid line y = r", 300, 128, 0, kWhite},
      {"grid line x = 7c", 896, 200, 0, kWhite},
      {"centre pixel of a cell", 64 + 128, 64, 0, kWhite},
      {"beside the centre pixel", 65 + 128, 64, 0, kGrey},
      {"first red step", 130, 390, 0, RGB(255, 0, 0)},
      {"red band over the grid line", 200, 384, 8, RGB(255, 0, 0)},
      {"grid line above the red band", 200, 384, 16, kWhite},
      {"last red step", 890, 400, 8, RGB(38, 0, 0)},
      {"last red step", 892, 400, 16, RGB(1, 0, 0)},
      {"band end at 7c", 896, 400, 0, kWhite},
      {"first green step", 130, 430, 0, RGB(0, 255, 0)},
      {"second green step", 230, 430, 8, RGB(0, 224, 0)},
      {"green step 33", 230, 430, 16, RGB(0, 222, 0)},
      {"first blue step", 130, 480, 0, RGB(0, 0, 255)},
      {"blue below 11r/3", 130, 469, 0, RGB(0, 0, 255)},
      {"green above 11r/3", 130, 468, 0, RGB(0, 255, 0)},
      {"hue 0", 135, 560, 8, RGB(255, 0, 0)},
      {"hue 8", 150, 560, 8, RGB(255, 34, 0)},
      {"hue 120", 377, 600, 8, RGB(0, 255, 0)},
      {"hue 60 at column 128", 256, 600, 16, RGB(255, 255, 0)},
      {"hue 240 at column 512", 640, 600, 16, RGB(0, 0, 255)},
      {"hue 10 at column 22", 150, 560, 16, RGB(255, 42, 0)},
  };
  RunTimingTest({[&](HWND panel) {
    UpdateWindow(GetParent(panel));
    UpdateWindow(panel);
    host::gdi::SaveScreenshot(root() + "/pattern" + std::to_string(depth) + ".png");
    for (const PixelCase& c : cases) {
      // Cases for the other depth are skipped. At 16 bits every expected colour goes through
      // Through565 first.
      if (c.depth && c.depth != depth) continue;
      COLORREF expected = depth == 16 ? Through565(c.colour) : c.colour;
      EXPECT_EQ(host::gdi::ScreenPixel(c.x, c.y), expected) << c.name << " at " << c.x << "," << c.y;
    }
    Command(panel, IDOK);
  }});
}

// Runs the pattern checks at 8 and 16 bits per pixel.
INSTANTIATE_TEST_SUITE_P(Depths, TestPatternPixels, ::testing::Values(8, 16));

TEST_F(TimingTest, HelpOnThePatternIsAContextPopUp) {
  SelectWorkingTiming(60);
  host::user::ClearRecords();
  RunTimingTest({[](HWND panel) {
    HELPINFO info = {sizeof(HELPINFO), HELPINFO_WINDOW, 0, nullptr, 4321, {0, 0}};
    // WM_HELP goes to the pattern window, the panel's parent. Its context ID 4321 must reach the
    // help request as the popup's data.
    SendMessageA(GetParent(panel), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    Command(panel, IDOK);
  }});
  std::vector<host::user::HelpRequest> requests = host::user::HelpRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file, "ovxmon.hlp");
  EXPECT_EQ(requests[0].command, static_cast<UINT>(HELP_CONTEXTPOPUP));
  EXPECT_EQ(requests[0].data, 4321u);
}

// The lit part of a row of what the monitor shows: first and one past the last pixel that is not black.
std::pair<int, int> LitRow(const host::monitor::Image& image, int y) {
  int first = -1, last = -1;
  for (int x = 0; x < image.width; ++x)
    if (image.At(x, y) != RGB(0, 0, 0)) {
      if (first < 0) first = x;
      last = x + 1;
    }
  return {first, last};
}

// What a person checks on the tube: a position button moves the test pattern on the monitor.
TEST_F(TimingTest, APositionButtonMovesThePictureOnTheMonitor) {
  SelectWorkingTiming(60);
  host::monitor::Image before, after;
  auto look = [&](HWND panel, host::monitor::Image& image, const char* file) {
    UpdateWindow(GetParent(panel));
    UpdateWindow(panel);
    image = host::monitor::RenderMonitor();
    EXPECT_TRUE(host::monitor::SaveMonitorScreenshot(root() + "/" + file));
  };
  RunTimingTest({
      [&](HWND panel) {
        look(panel, before, "monitor-before.png");
        ASSERT_TRUE(Enabled(panel, IDC_ADJUST_MOVE_LEFT));
        Command(panel, IDC_ADJUST_MOVE_LEFT);
      },
      [&](HWND panel) {
        look(panel, after, "monitor-after.png");
        Command(panel, IDOK);
      },
  });
  ASSERT_EQ(ProgrammedTimings().size(), 1u);
  // The back porch shrank by 32 of 1344 pixel periods: the picture moves about 30 of the tube's 1024 pixels left,
  // lit at the left where the tube was black, black at the right where the pattern was.
  const int row = 300;
  auto [firstBefore, lastBefore] = LitRow(before, row);
  auto [firstAfter, lastAfter] = LitRow(after, row);
  // The left edge must be past 0, so the tube shows a black margin where the moved picture can
  // appear.
  ASSERT_GT(firstBefore, 0);
  EXPECT_NEAR(firstAfter - firstBefore, -30, 1);
  EXPECT_NEAR(lastAfter - lastBefore, -30, 1);
  int changedRight = 0, changedElsewhere = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x)
      if (before.At(x, y) != after.At(x, y)) (x >= lastAfter ? changedRight : changedElsewhere) += 1;
  EXPECT_GT(changedRight, 25 * 700);  // a band of about 30 columns down the picture
  EXPECT_GT(changedElsewhere, 0);    // the pattern's lines and the panel moved with it
  // On rows from 100 to 650 the new first lit column was black before, and the old last lit column
  // is black after.
  for (int y = 100; y < 700; y += 50) {
    EXPECT_EQ(before.At(firstAfter, y), RGB(0, 0, 0)) << y;
    EXPECT_NE(after.At(firstAfter, y), RGB(0, 0, 0)) << y;
    EXPECT_NE(before.At(lastBefore - 1, y), RGB(0, 0, 0)) << y;
    EXPECT_EQ(after.At(lastBefore - 1, y), RGB(0, 0, 0)) << y;
  }
}

// Zoom 4: the cursor passes (3W/8, 3H/8) and (5W/8, 5H/8), so the zoomed view pans onto the middle quarter, and the
// panel is centred there.
TEST_F(TimingTest, AtZoomFourThePanelAndTheViewAreOnTheMiddleOfTheScreen) {
  ASSERT_TRUE(host::adapter::SetZoom(4));
  SelectWorkingTiming(60, 4);
  RunTimingTest({[&](HWND panel) {
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, kWidth / 2);
    EXPECT_EQ(cursor.y, kHeight / 2);
    host::adapter::State state = host::adapter::CurrentState();
    // The view of 256 x 192 followed the cursor to (640, 480): its right and bottom edges just past it.
    EXPECT_EQ(state.originX, 5 * kWidth / 8 - state.visibleWidth + 1);
    EXPECT_EQ(state.originY, 5 * kHeight / 8 - state.visibleHeight + 1);
    RECT rect;
    GetWindowRect(panel, &rect);
    // The panel's centre has to be within 1 pixel of 3W/8 + W/8 = 512 and 3H/8 + H/8 = 384.
    EXPECT_LE(std::abs((rect.left + rect.right) / 2 - (3 * kWidth / 8 + kWidth / 8)), 1);
    EXPECT_LE(std::abs((rect.top + rect.bottom) / 2 - (3 * kHeight / 8 + kHeight / 8)), 1);
    // The moves step by 32 at this zoom.
    TimingBlock moved = opening_;
    Command(panel, IDC_ADJUST_MOVE_LEFT);
    moved.hFrontPorch += 32;
    moved.hBackPorch -= 32;
    EXPECT_EQ(Working(), moved);
    Command(panel, IDCANCEL);
  }});
  EXPECT_EQ(Working(), opening_);
}

// Another program's palette takes the free system colours: the pattern realises its own again and repaints.
TEST_F(TimingTest, APaletteChangeRepaintsThePatternInItsOwnColours) {
  // The palette case needs 8 bits per pixel, the adapter's default here.
  ASSERT_EQ(driver::ReadDisplayState().bitsPerPixel, 8);
  SelectWorkingTiming(60);
  const POINT hue8 = {150, 560}, darkRed = {890, 400};  // colours only the pattern's palette has
  RunTimingTest({[&](HWND panel) {
    HWND pattern = GetParent(panel);
    UpdateWindow(pattern);
    ASSERT_EQ(host::gdi::ScreenPixel(hue8.x, hue8.y), RGB(255, 34, 0));
    ASSERT_EQ(host::gdi::ScreenPixel(darkRed.x, darkRed.y), RGB(38, 0, 0));
    // A palette of 236 entries fills the free system colours with other colours.
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + 236 * sizeof(PALETTEENTRY));
    LOGPALETTE* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 236;
    for (int i = 0; i < 236; ++i) logical->palPalEntry[i] = {static_cast<BYTE>(i), 200, 77, 0};
    HPALETTE foreign = CreatePalette(logical);
    HDC dc = GetDC(NULL);
    HPALETTE old = SelectPalette(dc, foreign, FALSE);
    // Realising in the foreground takes the system colours. The pattern must then invalidate
    // itself and, once repainted, show its own colours again.
    RealizePalette(dc);  // every top-level window hears WM_PALETTECHANGED
    SelectPalette(dc, old, FALSE);
    ReleaseDC(NULL, dc);
    DeleteObject(foreign);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(pattern, &update, FALSE));
    UpdateWindow(pattern);
    EXPECT_EQ(host::gdi::ScreenPixel(hue8.x, hue8.y), RGB(255, 34, 0));
    EXPECT_EQ(host::gdi::ScreenPixel(darkRed.x, darkRed.y), RGB(38, 0, 0));
    Command(panel, IDOK);
  }});
}

}  // namespace
