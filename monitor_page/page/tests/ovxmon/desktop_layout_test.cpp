// The desktop layout kept around a mode test: the display shrinks to 800 x 600 and comes back, which rearranges
// the icons and moves and resizes windows; the restore puts every icon, window placement and the sheet back.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <host/shell.h>
#include <host/station.h>
#include <host_testing/station_fixture.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_layout.h"

namespace {

constexpr char kBlockName[] = "DeskIconPosMapFile";
constexpr char kClass[] = "KeeperTestWindow";

BOOL CALLBACK AddVisible(HWND hwnd, LPARAM lParam) {
  if (IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

// Topmost first, as EnumWindows gives them.
std::vector<HWND> VisibleTopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(AddVisible, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// One line per icon and per visible top-level window (placement and rectangle), in enumeration order.
std::vector<std::string> Layout() {
  std::vector<std::string> lines;
  for (const auto& icon : host::shell::DesktopIcons())
    lines.push_back("icon " + icon.name + " " + std::to_string(icon.position.x) + "," +
                    std::to_string(icon.position.y));
  for (HWND hwnd : VisibleTopLevelWindows()) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(hwnd, &wp);
    RECT r;
    GetWindowRect(hwnd, &r);
    char title[64] = "";
    GetWindowTextA(hwnd, title, sizeof title);
    std::ostringstream line;
    line << "window \"" << title << "\" length " << wp.length << " flags " << wp.flags << " show " << wp.showCmd
         << " min " << wp.ptMinPosition.x << "," << wp.ptMinPosition.y << " max " << wp.ptMaxPosition.x << ","
         << wp.ptMaxPosition.y << " normal " << wp.rcNormalPosition.left << "," << wp.rcNormalPosition.top << ","
         << wp.rcNormalPosition.right << "," << wp.rcNormalPosition.bottom << " rect " << r.left << "," << r.top
         << "," << r.right << "," << r.bottom;
    lines.push_back(line.str());
  }
  return lines;
}

bool ChangeDisplay(int width, int height) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmPelsWidth = width;
  mode.dmPelsHeight = height;
  return ChangeDisplaySettingsA(&mode, 0) == DISP_CHANGE_SUCCESSFUL;
}

bool BlockExists() {
  HANDLE block = OpenFileMappingA(FILE_MAP_READ, FALSE, kBlockName);
  if (block) CloseHandle(block);
  return block != nullptr;
}

class DesktopLayout : public host::testing::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = kClass;
    ASSERT_TRUE(RegisterClassA(&wc));
    if (withShell_) {
      ASSERT_NE(host::shell::StartShell(), nullptr);
      list_ = host::shell::DesktopListView();
      ASSERT_NE(list_, nullptr);
      // An icon where only the larger screen has room: the smaller one rearranges it.
      ASSERT_TRUE(SendMessageA(list_, LVM_SETITEMPOSITION, 2, MAKELPARAM(900, 100)));
    }
    // The sheet and another window both reach past the smaller screen's edges; one window is maximized.
    // As the control panel's, the sheet is owned by a hidden window: it is no unowned window of the list, and
    // comes back through its own rectangle.
    HWND owner = MakeWindow("Control Panel", WS_OVERLAPPED, {0, 0, 10, 10});
    sheet_ = MakeWindow("Display Properties", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {500, 300, 910, 750},
                        owner);
    page_ = CreateWindowExA(0, kClass, "Monitor", WS_CHILD | WS_VISIBLE, 5, 30, 390, 380, sheet_, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(page_, nullptr);
    editor_ = MakeWindow("Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {600, 450, 1000, 700});
    browser_ = MakeWindow("Browser", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 600, 500});
    ShowWindow(browser_, SW_MAXIMIZE);
  }
  void TearDown() override {
    // A save left open is let go, so one test's state never reaches the next.
    RestoreDesktopLayout(&windows_, &icons_, page_);
    StationTest::TearDown();
  }

  HWND MakeWindow(const char* title, DWORD style, RECT r, HWND owner = nullptr) {
    return CreateWindowExA(0, kClass, title, style, r.left, r.top, r.right - r.left, r.bottom - r.top, owner,
                           nullptr, nullptr, nullptr);
  }

  // The mode test's display change: to 800 x 600 and back.
  void ShrinkAndRestoreDisplay() {
    std::vector<std::string> before = Layout();
    ASSERT_TRUE(ChangeDisplay(800, 600));
    ASSERT_TRUE(ChangeDisplay(1024, 768));
    ASSERT_NE(Layout(), before) << "the display change left nothing to put back";
  }

  int WindowCount() {
    int count = 0;
    for (SAVED_WINDOW* node = windows_; node; node = node->next) ++count;
    return count;
  }

  bool withShell_ = true;
  HWND list_ = nullptr, sheet_ = nullptr, page_ = nullptr, editor_ = nullptr, browser_ = nullptr;
  SAVED_WINDOW* windows_ = nullptr;
  LPVOID icons_ = nullptr;
};

TEST_F(DesktopLayout, PutsIconsWindowsAndTheSheetBackAfterASmallerDisplay) {
  std::vector<std::string> before = Layout();
  RECT sheetBefore;
  GetWindowRect(sheet_, &sheetBefore);
  ASSERT_TRUE(SaveDesktopLayout(&windows_, &icons_, page_));
  // The icon positions are in the named block, as the list view reported them.
  ASSERT_NE(icons_, nullptr);
  EXPECT_TRUE(BlockExists());
  const POINT* saved = static_cast<const POINT*>(icons_);
  EXPECT_EQ(saved[2].x, 900);
  EXPECT_EQ(saved[2].y, 100);
  // Every visible top-level window, topmost first, linked both ways.
  std::vector<HWND> listed;
  SAVED_WINDOW* last = nullptr;
  for (SAVED_WINDOW* node = windows_; node; node = node->next) {
    EXPECT_EQ(node->prev, last);
    EXPECT_EQ(node->placement.length, 44u);
    listed.push_back(node->hwnd);
    last = node;
  }
  std::vector<HWND> unowned = VisibleTopLevelWindows();
  std::erase(unowned, sheet_);
  EXPECT_EQ(listed, unowned);

  ShrinkAndRestoreDisplay();

  EXPECT_TRUE(RestoreDesktopLayout(&windows_, &icons_, page_));
  EXPECT_EQ(Layout(), before);
  RECT sheetAfter;
  GetWindowRect(sheet_, &sheetAfter);
  EXPECT_TRUE(EqualRect(&sheetAfter, &sheetBefore));
  EXPECT_EQ(windows_, nullptr);
  EXPECT_EQ(icons_, nullptr);
  EXPECT_FALSE(BlockExists()) << "the block lives only between save and restore";
  EXPECT_FALSE(RestoreDesktopLayout(&windows_, &icons_, page_)) << "nothing left to restore";
}

TEST_F(DesktopLayout, AWindowClosedDuringTheTestIsSkipped) {
  ASSERT_TRUE(SaveDesktopLayout(&windows_, &icons_, page_));
  std::vector<std::string> before = Layout();
  ShrinkAndRestoreDisplay();
  DestroyWindow(editor_);
  EXPECT_TRUE(RestoreDesktopLayout(&windows_, &icons_, page_));
  std::vector<std::string> expected;
  for (const std::string& line : before)
    if (line.find("\"Editor\"") == std::string::npos) expected.push_back(line);
  EXPECT_EQ(Layout(), expected);
  EXPECT_EQ(windows_, nullptr);
}

TEST_F(DesktopLayout, RefusesToSaveWithoutEmptySlotsOrTwice) {
  SAVED_WINDOW* windows = nullptr;
  LPVOID icons = nullptr;
  EXPECT_FALSE(SaveDesktopLayout(nullptr, &icons, page_));
  EXPECT_FALSE(SaveDesktopLayout(&windows, nullptr, page_));
  LPVOID occupied = &icons;
  EXPECT_FALSE(SaveDesktopLayout(&windows, &occupied, page_));
  EXPECT_EQ(windows, nullptr);
  EXPECT_FALSE(RestoreDesktopLayout(&windows, &icons, page_)) << "nothing saved yet";

  ASSERT_TRUE(SaveDesktopLayout(&windows_, &icons_, page_));
  SAVED_WINDOW* firstList = windows_;
  LPVOID firstBlock = icons_;
  int saved = WindowCount();
  EXPECT_FALSE(SaveDesktopLayout(&windows_, &icons_, page_));
  EXPECT_FALSE(SaveDesktopLayout(&windows, &icons, page_)) << "a second save with fresh slots";
  EXPECT_EQ(windows, nullptr);
  EXPECT_EQ(icons, nullptr);
  EXPECT_EQ(windows_, firstList);
  EXPECT_EQ(icons_, firstBlock);
  EXPECT_EQ(WindowCount(), saved);
  EXPECT_TRUE(RestoreDesktopLayout(&windows_, &icons_, page_));
  EXPECT_TRUE(SaveDesktopLayout(&windows_, &icons_, page_)) << "saving again after the restore";
}

TEST_F(DesktopLayout, ADesktopWithoutIconsStillKeepsTheWindows) {
  ASSERT_TRUE(SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0));
  std::vector<std::string> before = Layout();
  ASSERT_TRUE(SaveDesktopLayout(&windows_, &icons_, page_));
  EXPECT_EQ(icons_, nullptr) << "no block for no icons";
  EXPECT_FALSE(BlockExists());
  ShrinkAndRestoreDisplay();
  EXPECT_TRUE(RestoreDesktopLayout(&windows_, &icons_, page_));
  EXPECT_EQ(Layout(), before);
  EXPECT_EQ(windows_, nullptr);
}

// An existing block is used when it holds every icon; a smaller one is not written past, and the save is refused
// with nothing kept.
TEST_F(DesktopLayout, AnExistingBlockIsUsedOnlyWhenItHoldsEveryIcon) {
  struct Case {
    DWORD bytes;
    bool saves;
  } cases[] = {{8, false}, {16, false}, {24, true}, {64, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    HANDLE existing = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, c.bytes, kBlockName);
    ASSERT_NE(existing, nullptr);
    auto* bytes = static_cast<BYTE*>(MapViewOfFile(existing, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(bytes, nullptr);
    std::memset(bytes, 0xA5, c.bytes);
    host::ClearDebugOutput();
    EXPECT_EQ(SaveDesktopLayout(&windows_, &icons_, page_) != FALSE, c.saves);
    if (c.saves) {
      EXPECT_EQ(static_cast<const POINT*>(icons_)[2].x, 900);
      EXPECT_EQ(bytes[16], 0x84) << "900 in the shared block, as the other view sees it";
      if (c.bytes > 24) EXPECT_EQ(bytes[24], 0xA5) << "nothing past the icons";
      EXPECT_TRUE(RestoreDesktopLayout(&windows_, &icons_, page_));
    } else {
      EXPECT_EQ(icons_, nullptr);
      EXPECT_EQ(windows_, nullptr);
      EXPECT_EQ(std::vector<BYTE>(bytes, bytes + c.bytes), std::vector<BYTE>(c.bytes, 0xA5)) << "left untouched";
      EXPECT_EQ(host::DebugOutput(),
                std::vector<std::string>{"OVXMON: the desktop icon block cannot be mapped\n\r"});
      EXPECT_FALSE(RestoreDesktopLayout(&windows_, &icons_, page_)) << "nothing remains saved";
    }
    UnmapViewOfFile(bytes);
    CloseHandle(existing);
  }
  EXPECT_TRUE(SaveDesktopLayout(&windows_, &icons_, page_)) << "a block of its own once the small one is gone";
}

class DesktopLayoutWithoutShell : public DesktopLayout {
 protected:
  DesktopLayoutWithoutShell() { withShell_ = false; }
};

// Without a desktop list view the windows and the sheet are still kept, and the restore puts them back and
// empties the list, so the next save is not refused.
TEST_F(DesktopLayoutWithoutShell, KeepsTheWindowsAndTheSheet) {
  ASSERT_EQ(FindWindowA("Progman", "Program Manager"), nullptr);
  std::vector<std::string> before = Layout();
  ASSERT_TRUE(SaveDesktopLayout(&windows_, &icons_, page_));
  EXPECT_EQ(icons_, nullptr);
  EXPECT_EQ(WindowCount(), 2) << "the editor and the browser";
  ShrinkAndRestoreDisplay();
  EXPECT_TRUE(RestoreDesktopLayout(&windows_, &icons_, page_));
  EXPECT_EQ(Layout(), before);
  EXPECT_EQ(windows_, nullptr);
  EXPECT_TRUE(SaveDesktopLayout(&windows_, &icons_, page_));
}

}  // namespace
