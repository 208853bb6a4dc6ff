// The shell's desktop: the window chain other programs look for, icon
// positions read and set from another process through a shared block, the
// 16-bit packing of LVM_SETITEMPOSITION, icons brought back inside after a
// display change, and the icons on the screen.
#include <commctrl.h>
#include <host/gdi.h>
#include <host/shell.h>
#include <host/user.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/process_table.h"
#include "user/tests/user_test_support.h"

namespace {

using host::shell::DesktopIcons;
using host::shell::DesktopListView;

// A failed lookup leaves the buffer empty, so the comparison sees an empty name rather than stale
// bytes.
std::string ClassOf(HWND hwnd) {
  char name[64] = "";
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

// "name x,y" per icon.
std::vector<std::string> Layout() {
  // Icons come in list order, so index i of the result is icon i; with no shell running the vector
  // is empty.
  std::vector<std::string> lines;
  for (const auto& icon : DesktopIcons())
    lines.push_back(icon.name + " " + std::to_string(icon.position.x) + "," + std::to_string(icon.position.y));
  return lines;
}

// Runs `body` on the thread of a new hosted process and waits for it to end.
void RunInOtherProcess(std::function<void()> body) {
  // The body is captured by value so it outlives this call's frame on the new thread. Callers
  // capture their locals by reference, which is sound only because this function waits for the
  // process to end before returning.
  auto process = host::kernel::NewProcess("C:\\KEEPER.EXE", "C:\\KEEPER.EXE");
  HANDLE handle = host::kernel::NewProcessHandle(process);
  host::kernel::StartThread(
      process,
      [body] {
        body();
        return DWORD{0};
      },
      false);
  // A ten-second limit keeps a hung body from stopping the suite; it fails the test instead.
  EXPECT_EQ(WaitForSingleObject(handle, 10000), WAIT_OBJECT_0);
  CloseHandle(handle);
}

// Only width and height are marked in dmFields, so the change touches nothing else. Callers
// inspect the desktop right after this returns, so they rely on WM_DISPLAYCHANGE having been
// handled by then.
bool ChangeDisplay(int width, int height) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmPelsWidth = width;
  mode.dmPelsHeight = height;
  return ChangeDisplaySettingsA(&mode, 0) == DISP_CHANGE_SUCCESSFUL;
}

// Each test starts the shell afresh and keeps the desktop's list view in list_.
class Desktop : public host::user::testing::UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    ASSERT_NE(host::shell::StartShell(), nullptr);
    list_ = DesktopListView();
    ASSERT_NE(list_, nullptr);
  }

  // MAKELPARAM keeps only the low 16 bits of each coordinate, which is what the sixteen-bit test
  // below depends on.
  BOOL SetPosition(int index, int x, int y) {
    return static_cast<BOOL>(SendMessageA(list_, LVM_SETITEMPOSITION, index, MAKELPARAM(x, y)));
  }

  HWND list_ = nullptr;
};

// A station on which the shell was never started.
class DesktopWithoutShell : public host::testing::StationTest {};

TEST_F(DesktopWithoutShell, ThereIsNoDesktopUntilTheShellStarts) {
  EXPECT_EQ(FindWindowA("Progman", nullptr), nullptr);
  EXPECT_EQ(DesktopListView(), nullptr);
  EXPECT_TRUE(DesktopIcons().empty());
}

TEST_F(Desktop, ProgramManagerHoldsTheViewThatHoldsTheIcons) {
  HWND progman = FindWindowA("Progman", "Program Manager");
  ASSERT_NE(progman, nullptr);
  HWND view = GetWindow(progman, GW_CHILD);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(ClassOf(view), "SHELLDLL_DefView");
  HWND list = GetWindow(view, GW_CHILD);
  EXPECT_EQ(ClassOf(list), "SysListView32");
  EXPECT_EQ(list, list_);
  // The shell's thread owns it, not the caller's.
  EXPECT_EQ(GetWindowThreadProcessId(progman, nullptr),
            GetWindowThreadProcessId(host::shell::TaskBarWindow(), nullptr));
  EXPECT_NE(GetWindowThreadProcessId(progman, nullptr), GetCurrentThreadId());
  RECT rect;
  GetWindowRect(progman, &rect);
  EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(rect.bottom - rect.top, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_TRUE(IsWindowVisible(progman));
}

TEST_F(Desktop, StaysUnderEveryOtherWindow) {
  HWND progman = FindWindowA("Progman", "Program Manager");
  HWND window = Make("window", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(window, nullptr);
  // No window below Progman means it is last in the z-order.
  EXPECT_EQ(GetWindow(progman, GW_HWNDNEXT), nullptr) << "bottom of the z-order";
  // DesktopProc turns any z-order change into HWND_BOTTOM, so this request lands at the bottom
  // again.
  SetWindowPos(progman, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(progman, GW_HWNDNEXT), nullptr) << "not even brought to the top";
  DestroyWindow(window);
  EXPECT_EQ(GetWindow(progman, GW_HWNDNEXT), nullptr);
}

TEST_F(Desktop, StartsWithTheStandardIconsInTheLeftColumn) {
  // The expected rows assume the list view's vertical spacing equals SM_CYICONSPACING.
  int cy = GetSystemMetrics(SM_CYICONSPACING);
  EXPECT_EQ(Layout(), (std::vector<std::string>{"My Computer 0,0", "Network Neighborhood 0," + std::to_string(cy),
                                                "Recycle Bin 0," + std::to_string(2 * cy)}));
  RECT client, work;
  GetClientRect(list_, &client);
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  // The view's height equals the work area's height, not the screen's, so no icon sits under the
  // task bar.
  EXPECT_EQ(client.bottom, work.bottom - work.top) << "the view leaves the task bar alone";
}

// What a program of its own does: find the view, ask the count, let the view
// write each position into a named shared block, then put positions back.
TEST_F(Desktop, AnotherProcessReadsPositionsIntoASharedBlockAndSetsThem) {
  // Icon 2 is moved first, so read[2] proves the position came from the list rather than from the
  // default layout.
  ASSERT_TRUE(SetPosition(2, 300, 200));
  int count = -1;
  std::vector<POINT> read;
  BOOL wrote = FALSE, moved = FALSE;
  RunInOtherProcess([&] {
    HWND list = GetWindow(GetWindow(FindWindowA("Progman", "Program Manager"), GW_CHILD), GW_CHILD);
    count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    // Eight bytes per icon is one POINT of two LONGs; three icons need 24 bytes.
    HANDLE block =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8 * count, "DeskIconPosMapFile");
    auto* points = static_cast<POINT*>(MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, 0));
    // On failure wrote stays FALSE, and the check after the process ends reports it.
    if (!points) return;
    wrote = TRUE;
    for (int i = 0; i < count; ++i)
      wrote &= static_cast<BOOL>(SendMessageA(list, LVM_GETITEMPOSITION, i, reinterpret_cast<LPARAM>(&points[i])));
    // The points are copied out before the view is unmapped, because they are unreadable
    // afterwards.
    read.assign(points, points + count);
    moved = static_cast<BOOL>(SendMessageA(list, LVM_SETITEMPOSITION, 0, MAKELPARAM(150, 75)));
    UnmapViewOfFile(points);
    CloseHandle(block);
  });
  ASSERT_EQ(count, 3);
  EXPECT_TRUE(wrote);
  ASSERT_EQ(read.size(), 3u);
  int cy = GetSystemMetrics(SM_CYICONSPACING);
  EXPECT_EQ(read[0].x, 0);
  EXPECT_EQ(read[1].y, cy);
  EXPECT_EQ(read[2].x, 300);
  EXPECT_EQ(read[2].y, 200);
  EXPECT_TRUE(moved);
  EXPECT_EQ(Layout()[0], "My Computer 150,75");
}

TEST_F(Desktop, SetPositionTakesSignedSixteenBitHalves) {
  struct Case {
    int x, y;
    LONG readX, readY;
  } cases[] = {
      {120, 340, 120, 340},
      {-20, -5, -20, -5},  // sign-extended, as the shell reads them
      {32767, 0, 32767, 0},
      {0x18000, 10, -32768, 10},  // only the low 16 bits travel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    ASSERT_TRUE(SetPosition(1, c.x, c.y));
    POINT pt{};
    ASSERT_TRUE(SendMessageA(list_, LVM_GETITEMPOSITION, 1, reinterpret_cast<LPARAM>(&pt)));
    EXPECT_EQ(pt.x, c.readX);
    EXPECT_EQ(pt.y, c.readY);
  }
}

TEST_F(Desktop, RefusesBadIndexesAndMissingPointersAndKeepsTheLayout) {
  std::vector<std::string> before = Layout();
  POINT pt{-1, -1};
  // Index 3 equals the count of three icons, so it is one past the end.
  EXPECT_FALSE(SendMessageA(list_, LVM_GETITEMPOSITION, 3, reinterpret_cast<LPARAM>(&pt)));
  EXPECT_EQ(pt.x, -1) << "nothing written for a missing icon";
  // An LPARAM of zero stands for a missing POINT pointer.
  EXPECT_FALSE(SendMessageA(list_, LVM_GETITEMPOSITION, 0, 0));
  EXPECT_FALSE(SetPosition(-1, 10, 10));
  EXPECT_FALSE(SetPosition(3, 10, 10));
  EXPECT_EQ(Layout(), before);
}

TEST_F(Desktop, ASmallerDisplayArrangesTheIconsInColumnsThatFit) {
  int cx = GetSystemMetrics(SM_CXICONSPACING), cy = GetSystemMetrics(SM_CYICONSPACING);
  // More icons than one column of the smaller work area holds.
  RECT work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  // Rows that fit in a 600-pixel screen once the task bar is taken off. With a 28-pixel bar and a
  // spacing of 75, that is 572 / 75 = 7 rows.
  int smallRows = (600 - (GetSystemMetrics(SM_CYSCREEN) - work.bottom)) / cy;
  // Icons 3 through smallRows are added, giving smallRows + 1 icons: one more than a column holds.
  for (int i = 3; i <= smallRows; ++i) {
    std::string name = "Icon " + std::to_string(i);
    LV_ITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = name.data();
    ASSERT_EQ(SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), i);
  }
  ASSERT_TRUE(SetPosition(0, 900, 650));  // off an 800 x 600 screen
  // A shrinking screen rearranges every icon, so this one moves even though it would still fit.
  ASSERT_TRUE(SetPosition(1, 400, 100));  // on it, yet arranged as well
  ASSERT_TRUE(ChangeDisplay(800, 600));
  RECT client, progman;
  GetClientRect(list_, &client);
  GetWindowRect(FindWindowA("Progman", nullptr), &progman);
  EXPECT_EQ(progman.right, 800);
  EXPECT_EQ(progman.bottom, 600);
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  // The work area starts at y = 0, so its bottom is its height.
  EXPECT_EQ(client.bottom, work.bottom);
  std::vector<POINT> expected;
  // i / smallRows chooses the column and i % smallRows the row. With 7 rows, icon 7 lands at (cx,
  // 0).
  for (int i = 0; i <= smallRows; ++i) expected.push_back({i / smallRows * cx, i % smallRows * cy});
  std::vector<POINT> positions;
  for (const auto& icon : DesktopIcons()) positions.push_back(icon.position);
  ASSERT_EQ(positions.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(positions[i].x, expected[i].x) << i;
    EXPECT_EQ(positions[i].y, expected[i].y) << i;
  }
  EXPECT_EQ(positions.back().x, cx) << "the last icon starts the second column";
  // A larger screen moves nothing.
  ASSERT_TRUE(SetPosition(2, 3 * cx, 100));
  ASSERT_TRUE(ChangeDisplay(1024, 768));
  EXPECT_EQ(Layout()[2], "Recycle Bin " + std::to_string(3 * cx) + ",100");
}

TEST_F(Desktop, ASmallerWorkAreaBringsOutsideIconsToTheFirstFreeCells) {
  int cy = GetSystemMetrics(SM_CYICONSPACING);
  // At y = 700 this icon lies below the 600-pixel work area set next.
  ASSERT_TRUE(SetPosition(0, 0, 700));  // below the new work area
  // Holding cell (0,0) pushes the outside icon down to the next free cell in column 0.
  ASSERT_TRUE(SetPosition(1, 0, 0));    // takes the first cell
  ASSERT_TRUE(SetPosition(2, 400, 200));
  host::user::SetWorkArea({0, 0, 1024, 600});
  // Sends the same notification the task bar sends after it changes the work area.
  SendMessageA(FindWindowA("Progman", nullptr), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
  EXPECT_EQ(Layout(), (std::vector<std::string>{"My Computer 0," + std::to_string(cy), "Network Neighborhood 0,0",
                                                "Recycle Bin 400,200"}));
}

TEST_F(Desktop, DrawsTheIconsOnTheDesktopColour) {
  RECT icon{0, 0, 0, 0};
  // Putting LVIR_ICON in left asks LVM_GETITEMRECT for the icon's rectangle only.
  icon.left = LVIR_ICON;
  ASSERT_TRUE(SendMessageA(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&icon)));
  // The same icon drawn on the desktop colour in memory is what the screen shows.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
  HGDIOBJ old = SelectObject(memory, bitmap);
  RECT square{0, 0, 32, 32};
  FillRect(memory, &square, GetSysColorBrush(COLOR_BACKGROUND));
  DrawIconEx(memory, 0, 0, LoadIconA(nullptr, IDI_WINLOGO), 32, 32, 0, nullptr, DI_NORMAL);
  // Assumes the list view draws the 32-pixel icon centred across its rectangle and two pixels
  // below the top.
  int left = icon.left + (icon.right - icon.left - 32) / 2, top = icon.top + 2;
  int differing = 0, notBackground = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      COLORREF expected = GetPixel(memory, x, y);
      differing += host::gdi::ScreenPixel(left + x, top + y) != expected;
      // Counting non-background pixels guards against a blank icon, which would trivially match
      // the background.
      notBackground += expected != GetSysColor(COLOR_BACKGROUND);
    }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  EXPECT_GT(notBackground, 100) << "the icon has a picture";
  EXPECT_EQ(differing, 0);
  // Assumes no icon covers (500,300).
  EXPECT_EQ(host::gdi::ScreenPixel(500, 300), GetSysColor(COLOR_BACKGROUND)) << "an empty part of the desktop";
  // A new desktop colour (the Appearance page's scheme) is taken at once.
  INT element = COLOR_BACKGROUND;
  COLORREF grey = RGB(192, 192, 192);
  // Grey gives a brightness of 192*3 + 192*6 + 192 = 1920, which is at least 1280, so
  // TakeDesktopColours picks black labels.
  ASSERT_TRUE(SetSysColors(1, &element, &grey));
  EXPECT_EQ(host::gdi::ScreenPixel(500, 300), grey);
  EXPECT_EQ(SendMessageA(list_, LVM_GETTEXTCOLOR, 0, 0), RGB(0, 0, 0)) << "dark labels on a light desktop";
}

}  // namespace
