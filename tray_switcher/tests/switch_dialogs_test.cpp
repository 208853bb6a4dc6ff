// The restart question and the confirmation from m_tshift.dll, on the station's virtual clock: what each
// answer, closing the dialog and (for the confirmation) waiting 15 seconds end them with.
#include <host/user.h>
#include <host_testing/station_fixture.h>
#include <windows.h>

#include <functional>

#include "m_tshift_ids.h"
#include "switch_dialogs.h"

namespace {

class SwitchDialogTest : public host::testing::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    resources_ = LoadLibraryA("m_tshift.dll");
    ASSERT_NE(resources_, nullptr);
  }
  void TearDown() override {
    host::user::ReleaseKey(VK_SHIFT);
    FreeLibrary(resources_);
    StationTest::TearDown();
  }
  // Runs the dialog; `act` runs when it waits for input, with the dialog's window.
  INT_PTR Run(UINT id, DLGPROC proc, const std::function<void(HWND)>& act) {
    if (act) host::user::Script("answer", [act] { act(FindWindowA("#32770", nullptr)); });
    return DialogBoxParamA(resources_, MAKEINTRESOURCEA(id), NULL, proc, 0);
  }
  HMODULE resources_ = nullptr;
};

void Command(HWND dialog, WORD id) { PostMessageA(dialog, WM_COMMAND, id, 0); }

TEST_F(SwitchDialogTest, RestartQuestionAnswers) {
  struct Case {
    const char* what;
    std::function<void(HWND)> act;
    INT_PTR result;
  } cases[] = {
      {"restart", [](HWND d) { Command(d, IDC_TSHIFT_RESTART_NOW); }, 1},
      {"restart with SHIFT held",
       [](HWND d) {
         host::user::PressKey(VK_SHIFT);
         Command(d, IDC_TSHIFT_RESTART_NOW);
       },
       0x8001},
      {"cancel", [](HWND d) { Command(d, IDCANCEL); }, 0},
      {"closed", [](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(IDD_TSHIFT_RESTART, RestartDlgProc, c.act), c.result);
    host::user::ReleaseKey(VK_SHIFT);
  }
}

TEST_F(SwitchDialogTest, ConfirmationKeepsOnlyOnOkOrYes) {
  struct Case {
    const char* what;
    WORD command;
    INT_PTR result;
  } cases[] = {{"OK", IDOK, 1}, {"Yes", IDYES, 1}, {"No", IDNO, 0}, {"Cancel", IDCANCEL, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(IDD_TSHIFT_CONFIRM, ConfirmDlgProc, [&](HWND d) { Command(d, c.command); }), c.result);
  }
  EXPECT_EQ(Run(IDD_TSHIFT_CONFIRM, ConfirmDlgProc, [](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); }), 0);
}

// Unanswered, the confirmation gives up after 15 seconds and the switch is undone; not a moment before.
TEST_F(SwitchDialogTest, UnansweredConfirmationEndsAfterFifteenSeconds) {
  const DWORD start = GetTickCount();
  EXPECT_EQ(Run(IDD_TSHIFT_CONFIRM, ConfirmDlgProc, nullptr), 0);
  EXPECT_GE(GetTickCount() - start, 15000u);

  // An answer at 14.9 seconds still counts.
  host::user::ScriptAdvanceClock(14900);
  EXPECT_EQ(Run(IDD_TSHIFT_CONFIRM, ConfirmDlgProc, [](HWND d) { Command(d, IDOK); }), 1);
}

}  // namespace
