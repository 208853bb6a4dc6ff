// Driving a program's thread from another thread, as `ovx script` does: held
// message boxes answered from outside, and waiting until the thread has
// taken the input it was given.
#include "user_test_support.h"

#include <chrono>
#include <thread>

namespace host::user::testing {
namespace {

using Driving = UserTest;
using Lines = std::vector<std::string>;

// Boxes are held for one test only: the setting outlives reboots.
struct HeldBoxes {
  HeldBoxes() { HoldMessageBoxes(true); }
  ~HeldBoxes() { HoldMessageBoxes(false); }
};

bool WaitForOpenBox() {
  for (int i = 0; i < 1000 && OpenMessageBoxes().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !OpenMessageBoxes().empty();
}

struct Program {
  HWND window = nullptr;
  HANDLE created = nullptr;  // set once the window exists
  int answer = 0;
  bool showBox = false;
  DWORD style = WS_POPUP | WS_VISIBLE;
  bool translate = false;  // its loop calls TranslateMessage
  DWORD threadId = 0;
};

// A program's thread: a window, then a message box or a message loop.
DWORD WINAPI ProgramThread(LPVOID parameter) {
  auto* program = static_cast<Program*>(parameter);
  program->window = CreateWindowExA(0, "Recorder", "program", program->style, 50, 50, 200, 150, nullptr, nullptr,
                                    nullptr, nullptr);
  Recorder::Get().Name(program->window, "program");
  SetEvent(program->created);
  if (program->showBox) {
    program->answer = MessageBoxA(program->window, "Apply the new monitor?", "Monitor", MB_YESNOCANCEL);
    return 0;
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (program->translate) TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

HANDLE Start(Program& program) {
  program.created = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD id;
  HANDLE thread = CreateThread(nullptr, 0, ProgramThread, &program, 0, &id);
  program.threadId = id;
  EXPECT_EQ(WaitForSingleObject(program.created, 10000), (DWORD)WAIT_OBJECT_0);
  CloseHandle(program.created);
  return thread;
}

TEST_F(Driving, AHeldBoxWaitsForAnotherThreadsAnswerAndKeepsAnsweringSends) {
  HeldBoxes held;
  Recorder::Get().answer = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_USER) return 7;
    return std::nullopt;
  };
  Program program;
  program.showBox = true;
  HANDLE thread = Start(program);
  ASSERT_TRUE(WaitForOpenBox());
  auto open = OpenMessageBoxes();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].caption, "Monitor");
  EXPECT_EQ(open[0].text, "Apply the new monitor?");
  EXPECT_EQ(open[0].owner, program.window);
  EXPECT_EQ(SendMessageA(program.window, WM_USER, 0, 0), 7);  // the box's thread still answers
  EXPECT_TRUE(WaitUntilIdle(program.window, 10000));
  EXPECT_FALSE(AnswerMessageBox(IDOK));  // not one of its buttons: the box stays
  EXPECT_EQ(OpenMessageBoxes().size(), 1u);
  EXPECT_TRUE(AnswerMessageBox(IDNO));
  ASSERT_EQ(WaitForSingleObject(thread, 10000), (DWORD)WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_EQ(program.answer, IDNO);
  EXPECT_TRUE(OpenMessageBoxes().empty());
  EXPECT_FALSE(AnswerMessageBox(IDYES));  // no box is open
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0].answer, IDNO);
}

TEST_F(Driving, WaitUntilIdleReturnsOnceTheThreadHasTakenItsInput) {
  Program program;
  HANDLE thread = Start(program);
  EXPECT_TRUE(WaitUntilIdle(program.window, 10000));
  ClearLog();
  PostMessageA(program.window, WM_USER + 1, 0, 0);
  Click(100, 90);
  EXPECT_TRUE(WaitUntilIdle(program.window, 10000));
  EXPECT_EQ(GetForegroundWindow(), program.window);  // the click activated it, so keys go there
  TypeKey('A');
  EXPECT_TRUE(WaitUntilIdle(program.window, 10000));
  EXPECT_EQ(Log({WM_SETCURSOR, WM_MOUSEACTIVATE, WM_NCHITTEST, WM_MOUSEMOVE, WM_ACTIVATEAPP, WM_NCACTIVATE,
                 WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_GETICON,
                 WM_NCPAINT, WM_ERASEBKGND, WM_PAINT, WM_GETTEXT}),
            (Lines{"program WM_USER+1", "program WM_LBUTTONDOWN", "program WM_LBUTTONUP", "program WM_KEYDOWN",
                   "program WM_KEYUP"}));
  PostThreadMessageA(GetWindowThreadProcessId(program.window, nullptr), WM_QUIT, 0, 0);
  ASSERT_EQ(WaitForSingleObject(thread, 10000), (DWORD)WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_TRUE(WaitUntilIdle(program.window, 0));  // gone
}

// On the real clock a person drives the station: an open menu waits for their keys (ovx script's `key`).
class DrivingOnTheRealClock : public UserTest {
 protected:
  void SetUp() override {
    config_.realClock = true;
    UserTest::SetUp();
  }
};

TEST_F(DrivingOnTheRealClock, TheSystemMenuWaitsForTheKeysOfAnotherThread) {
  Program program;
  program.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  program.translate = true;
  HANDLE thread = Start(program);
  ASSERT_TRUE(WaitUntilIdle(program.window, 10000));
  PressKey(VK_MENU);
  TypeKey(VK_SPACE);
  ReleaseKey(VK_MENU);
  ASSERT_TRUE(WaitUntilIdle(program.window, 10000));
  HWND shown = FindWindowA("#32768", nullptr);
  EXPECT_NE(shown, nullptr) << "the menu is open and waits";
  TypeKey(VK_UP);  // from Restore round to Close
  ASSERT_TRUE(WaitUntilIdle(program.window, 10000));
  EXPECT_TRUE(IsWindow(shown));
  TypeKey(VK_RETURN);
  ASSERT_TRUE(WaitUntilIdle(program.window, 10000));
  EXPECT_FALSE(IsWindow(shown));
  EXPECT_FALSE(IsWindow(program.window)) << "Close was chosen";
  auto tracked = TrackedMenus();
  ASSERT_EQ(tracked.size(), 1u);
  EXPECT_EQ(tracked[0].chosen, (UINT)SC_CLOSE);
  PostThreadMessageA(program.threadId, WM_QUIT, 0, 0);
  ASSERT_EQ(WaitForSingleObject(thread, 10000), (DWORD)WAIT_OBJECT_0);
  CloseHandle(thread);
}

}  // namespace
}  // namespace host::user::testing
