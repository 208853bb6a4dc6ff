// The background on a page: the palette, the off-screen copy, erasing, the colour-scheme change and the palette
// messages, through a window whose procedure calls the background as a page's dialog procedure does.
#include "page_background.h"

#include <host/adapter.h>
#include <host/gdi.h>
#include <host/memory.h>
#include <host/user.h>
#include <host_testing/station_fixture.h>

#include "picture_files.h"

namespace page_testing {
namespace {

// Each test that needs a background writes its picture here before building one; tests that write
// nothing leave the page without a background, and deleting the file makes a reload fail.
constexpr char kPicturePath[] = "C:\\WINDOWS\\ovxbkgnd.bmp";
// A 2 x 2 picture stretched over this size gives quadrants of 30 x 20 pixels, which the pixel
// checks below rely on.
constexpr int kPageWidth = 60, kPageHeight = 40;

// Shared by PageProc and the tests, since the window procedure has no pointer of its own to reach
// it; SetUp empties it and TearDown releases it for every test.
PageBackground gBackground;

// Hands the background's messages on the way a page's dialog procedure would, so the tests reach
// the background through real message traffic.
LRESULT CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      // With no background to copy, the erase falls through to DefWindowProcA and the page is
      // painted plainly.
      if (ErasePageBackground(&gBackground, reinterpret_cast<HDC>(wParam))) return TRUE;
      break;
    case WM_SYSCOLORCHANGE:
      // A colour-scheme change rebuilds the background, whose colours are re-tinted from the
      // button face, then redraws the page with it.
      ReloadPageBackground(hwnd, &gBackground);
      RedrawPage(hwnd);
      return 0;
    case WM_PALETTECHANGED:
      // wParam is the window that realised its palette; the call decides from it whether the page
      // must redraw.
      RedrawAfterPaletteChange(hwnd, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_QUERYNEWPALETTE:
      // The result goes back to the system as it is; the palette test expects TRUE, with the page
      // and its child invalidated.
      return RedrawForNewPalette(hwnd);
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Changing a system colour also sends WM_SYSCOLORCHANGE to the top-level windows, which is how the
// re-tint test triggers a reload.
void SetButtonFace(COLORREF colour) {
  int element = COLOR_BTNFACE;
  SetSysColors(1, &element, &colour);
}

// A 24-bit picture of four quadrants: red, green above blue, white.
std::string QuadrantPicture(RGBQUAD topLeft, RGBQUAD topRight, RGBQUAD bottomLeft, RGBQUAD bottomRight) {
  PictureLayout layout;
  layout.width = 2;
  layout.bitCount = 24;
  // Pixels are stored blue, green, red, the byte order of a 24-bit bitmap.
  auto pixel = [](std::vector<BYTE>& bits, RGBQUAD q) { bits.insert(bits.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed}); };
  pixel(layout.bits, bottomLeft);  // rows bottom-up, each padded to 8 bytes
  pixel(layout.bits, bottomRight);
  // The 2 zero bytes bring 6 bytes of pixels up to the 4-byte boundary every bitmap row must end
  // on.
  layout.bits.insert(layout.bits.end(), {0, 0});
  pixel(layout.bits, topLeft);
  pixel(layout.bits, topRight);
  layout.bits.insert(layout.bits.end(), {0, 0});
  return PictureFile(layout);
}

// RGBQUAD keeps blue first, so this takes the colour in red, green, blue order and swaps it into
// place; the reserved byte stays 0.
RGBQUAD Quad(BYTE r, BYTE g, BYTE b) { return RGBQUAD{b, g, r, 0}; }

class PageBackgroundTest : public host::testing::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    // Starting from an empty background keeps handles from an earlier test out of this one.
    gBackground = PageBackground{};
    // Every test starts from the same button face, since the background's colours are re-tinted
    // from it.
    SetButtonFace(RGB(192, 192, 192));
  }
  void TearDown() override {
    // This runs for every test, even one that built nothing, so ReleasePageBackground is called on
    // an empty background too; the window goes after it.
    ReleasePageBackground(&gBackground);
    if (page_) DestroyWindow(page_);
    StationTest::TearDown();
  }
  // The depth decides whether BuildPageBackground treats the device as a palette device: at 32
  // bits it makes no palette, while the station starts at 8 bits.
  void UseDepth(int bitsPerPixel) {
    host::adapter::Config config = host::adapter::CurrentConfig();
    config.bitsPerPixel = bitsPerPixel;
    ASSERT_TRUE(host::adapter::Configure(config));
  }
  HWND MakePage() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PageProc;
    wc.lpszClassName = "BackgroundPage";
    RegisterClassA(&wc);
    // A visible popup at the screen's origin, so client coordinates equal screen coordinates in
    // the ScreenPixel checks.
    page_ = CreateWindowExA(0, "BackgroundPage", "", WS_POPUP | WS_VISIBLE, 0, 0, kPageWidth, kPageHeight, nullptr,
                            nullptr, nullptr, nullptr);
    // Pumping lets the window's first messages and paint happen before a test looks.
    host::user::PumpMessages();
    return page_;
  }
  // The off-screen copy's pixel.
  COLORREF OffscreenPixel(int x, int y) {
    // A memory DC is needed to read the bitmap; the old bitmap goes back before the DC is deleted
    // so the off-screen copy is not left selected in it.
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, gBackground.offscreen);
    COLORREF colour = GetPixel(memory, x, y);
    SelectObject(memory, previous);
    DeleteDC(memory);
    return colour;
  }
  HWND page_ = nullptr;
};

TEST_F(PageBackgroundTest, TheOffscreenCopyIsThePictureStretchedToTheClientArea) {
  UseDepth(32);
  WriteStationFile(kPicturePath,
                   QuadrantPicture(Quad(255, 0, 0), Quad(0, 255, 0), Quad(0, 0, 255), Quad(255, 255, 255)));
  ASSERT_TRUE(BuildPageBackground(MakePage(), &gBackground));
  EXPECT_FALSE(gBackground.paletteDevice);
  EXPECT_EQ(gBackground.palette, nullptr);
  BITMAP bm;
  ASSERT_TRUE(GetObjectA(gBackground.offscreen, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, kPageWidth);
  EXPECT_EQ(bm.bmHeight, kPageHeight);
  // Stretched 2 x 2 to 60 x 40, columns 0 to 29 and rows 0 to 19 take the top-left pixel, so (29,
  // 19) is the last red one and (30, 19) and (29, 20) the first of their neighbours.
  EXPECT_EQ(OffscreenPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(OffscreenPixel(29, 19), RGB(255, 0, 0));
  EXPECT_EQ(OffscreenPixel(30, 19), RGB(0, 255, 0));
  EXPECT_EQ(OffscreenPixel(29, 20), RGB(0, 0, 255));
  EXPECT_EQ(OffscreenPixel(59, 39), RGB(255, 255, 255));
}

TEST_F(PageBackgroundTest, ErasingCopiesTheBackgroundAndPartsOfItGoWhereAsked) {
  UseDepth(32);
  WriteStationFile(kPicturePath,
                   QuadrantPicture(Quad(255, 0, 0), Quad(0, 255, 0), Quad(0, 0, 255), Quad(255, 255, 255)));
  HWND page = MakePage();
  ASSERT_TRUE(BuildPageBackground(page, &gBackground));
  // Invalidating with erase and pumping sends WM_ERASEBKGND, which PageProc hands to
  // ErasePageBackground.
  InvalidateRect(page, nullptr, TRUE);
  host::user::PumpMessages();
  EXPECT_EQ(host::gdi::ScreenPixel(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(host::gdi::ScreenPixel(45, 5), RGB(0, 255, 0));
  EXPECT_EQ(host::gdi::ScreenPixel(5, 35), RGB(0, 0, 255));
  EXPECT_EQ(host::gdi::ScreenPixel(45, 35), RGB(255, 255, 255));

  // What a transparent control does: the part of the page under it, at its own origin.
  HDC dc = GetDC(page);
  // This rectangle straddles the quadrant borders at x 30 and y 20, so the 10 x 10 copy placed at
  // (0, 0) shows all four colours in 5 x 5 blocks.
  RECT under{25, 15, 35, 25};
  ASSERT_TRUE(CopyPageBackground(&gBackground, dc, 0, 0, &under));
  ReleaseDC(page, dc);
  EXPECT_EQ(host::gdi::ScreenPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(host::gdi::ScreenPixel(9, 0), RGB(0, 255, 0));
  EXPECT_EQ(host::gdi::ScreenPixel(0, 9), RGB(0, 0, 255));
  EXPECT_EQ(host::gdi::ScreenPixel(9, 9), RGB(255, 255, 255));
  EXPECT_EQ(host::gdi::ScreenPixel(10, 10), RGB(255, 0, 0));  // beyond the copied part: the erase's picture
}

TEST_F(PageBackgroundTest, OnAPaletteDeviceA24BitPictureShowsThroughTheFixedPalette) {
  // The station's default adapter is a palette device; this test relies on it rather than setting
  // the depth.
  ASSERT_EQ(host::adapter::CurrentState().bitsPerPixel, 8);
  // Colours of the fixed palette, so the realised palette holds them exactly.
  RGBQUAD colours[] = {Quad(224, 0, 0), Quad(0, 224, 0), Quad(64, 32, 64), Quad(32, 64, 128)};
  WriteStationFile(kPicturePath, QuadrantPicture(colours[0], colours[1], colours[2], colours[3]));
  HWND page = MakePage();
  ASSERT_TRUE(BuildPageBackground(page, &gBackground));
  EXPECT_TRUE(gBackground.paletteDevice);
  ASSERT_NE(gBackground.palette, nullptr);
  // With no buffer and a count of 0, GetPaletteEntries returns the palette's size: a 24-bit
  // picture gets the full 256 entries.
  EXPECT_EQ(GetPaletteEntries(gBackground.palette, 0, 0, nullptr), 256u);
  InvalidateRect(page, nullptr, TRUE);
  host::user::PumpMessages();
  POINT at[] = {{5, 5}, {45, 5}, {5, 35}, {45, 35}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    COLORREF expected = RGB(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue);
    EXPECT_EQ(OffscreenPixel(at[i].x, at[i].y), expected);
    // Both the off-screen copy and the screen must hold the exact colour, which they can only
    // because each colour is in the fixed palette.
    EXPECT_EQ(host::gdi::ScreenPixel(at[i].x, at[i].y), expected);
  }
}

TEST_F(PageBackgroundTest, ThePaletteComesFromTheColourTableOrIsTheFixed884One) {
  SetButtonFace(RGB(255, 255, 255));  // greys stay as they are
  struct Case {
    const char* name;
    int bitCount;
    DWORD colourCount;
    UINT entries;
  } cases[] = {{"4 bits, full table", 4, 0, 16}, {"8 bits, three stated colours", 8, 3, 3}, {"1 bit", 1, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureLayout layout;
    layout.bitCount = c.bitCount;
    layout.colourCount = c.colourCount;
    // Grey levels 0, 15, 30 and so on, so each entry's index can be read back from its colour.
    for (UINT i = 0; i < c.entries; ++i) layout.colours.push_back(Grey(static_cast<BYTE>(i * 15)));
    WriteStationFile(kPicturePath, PictureFile(layout));
    HGLOBAL block = LoadBackgroundBitmap(kBackgroundFileName);
    ASSERT_NE(block, nullptr);
    HPALETTE palette = MakeBackgroundPalette(block);
    ASSERT_NE(palette, nullptr);
    std::vector<PALETTEENTRY> entries(256);
    ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries.data()), c.entries);
    for (UINT i = 0; i < c.entries; ++i) {
      SCOPED_TRACE(i);
      BYTE level = static_cast<BYTE>(i * 15);
      EXPECT_EQ(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue), RGB(level, level, level));
      // Every entry is made without palette flags.
      EXPECT_EQ(entries[i].peFlags, 0);
    }
    DeleteObject(palette);
    // The loaded block is freed by the test, as the palette made from it is deleted, so each case
    // starts with nothing held.
    GlobalFree(block);
  }

  // Pictures of 16 bits and more have no colour table and get the fixed palette whatever their
  // pixels.
  for (int bitCount : {16, 24, 32}) {
    SCOPED_TRACE(bitCount);
    PictureLayout layout;
    layout.bitCount = bitCount;
    WriteStationFile(kPicturePath, PictureFile(layout));
    HGLOBAL block = LoadBackgroundBitmap(kBackgroundFileName);
    ASSERT_NE(block, nullptr);
    HPALETTE palette = MakeBackgroundPalette(block);
    std::vector<PALETTEENTRY> entries(256);
    ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries.data()), 256u);
    // The fixed palette's index is red + 8 * green + 64 * blue, red and green in steps of 32 up to
    // 224 and blue in steps of 64 up to 192: 145 is 1 + 8 * 2 + 64 * 2, giving (32, 64, 128).
    struct Entry {
      int index;
      COLORREF colour;
    } expected[] = {{0, RGB(0, 0, 0)},     {1, RGB(32, 0, 0)},       {7, RGB(224, 0, 0)}, {8, RGB(0, 32, 0)},
                    {9, RGB(32, 32, 0)},   {63, RGB(224, 224, 0)},   {64, RGB(0, 0, 64)}, {145, RGB(32, 64, 128)},
                    {192, RGB(0, 0, 192)}, {255, RGB(224, 224, 192)}};
    for (const Entry& e : expected) {
      SCOPED_TRACE(e.index);
      const PALETTEENTRY& got = entries[e.index];
      EXPECT_EQ(RGB(got.peRed, got.peGreen, got.peBlue), e.colour);
    }
    DeleteObject(palette);
    GlobalFree(block);
  }
}

TEST_F(PageBackgroundTest, WithoutAPictureThePageStaysPlain) {
  // Counting live memory blocks before and after shows that a failed build and a refused reload
  // leave nothing allocated.
  int blocks = host::memory::LiveBlocks();
  HWND page = MakePage();
  // No picture was written, so the build fails and every handle stays null.
  EXPECT_FALSE(BuildPageBackground(page, &gBackground));
  EXPECT_EQ(gBackground.bitmap, nullptr);
  EXPECT_EQ(gBackground.palette, nullptr);
  EXPECT_EQ(gBackground.offscreen, nullptr);
  HDC dc = GetDC(page);
  RECT part{0, 0, 10, 10};
  EXPECT_FALSE(ErasePageBackground(&gBackground, dc));
  EXPECT_FALSE(CopyPageBackground(&gBackground, dc, 0, 0, &part));
  ReleaseDC(page, dc);
  // A colour-scheme change rebuilds only a background the page has.
  WriteStationFile(kPicturePath, QuadrantPicture(Quad(1, 2, 3), Quad(1, 2, 3), Quad(1, 2, 3), Quad(1, 2, 3)));
  EXPECT_FALSE(ReloadPageBackground(page, &gBackground));
  EXPECT_EQ(gBackground.bitmap, nullptr);
  EXPECT_EQ(host::memory::LiveBlocks(), blocks);
}

TEST_F(PageBackgroundTest, AColourSchemeChangeReTintsTheBackgroundOnThePage) {
  UseDepth(32);
  PictureLayout layout;
  layout.colours = {Grey(100), Grey(200)};
  layout.colourCount = 2;
  // 3 x 2 at 4 bits, rows bottom-up: 100 100 200 below, 200 200 100 above.
  layout.bits = {0x00, 0x10, 0, 0, 0x11, 0x00, 0, 0};
  WriteStationFile(kPicturePath, PictureFile(layout));
  HWND page = MakePage();
  ASSERT_TRUE(BuildPageBackground(page, &gBackground));
  InvalidateRect(page, nullptr, TRUE);
  host::user::PumpMessages();
  // Stretched to 60 x 40, each of the picture's 3 x 2 pixels covers 20 x 20, so (5, 5) is the
  // top-left 200 and (5, 35) the bottom-left 100.
  EXPECT_EQ(host::gdi::ScreenPixel(5, 5), RGB(200, 200, 200));
  EXPECT_EQ(host::gdi::ScreenPixel(5, 35), RGB(100, 100, 100));

  SetButtonFace(RGB(0, 0, 255));  // sends WM_SYSCOLORCHANGE to the page
  host::user::PumpMessages();
  // With a blue button face, grey 200 comes out as (0, 0, 200) and grey 100 as (0, 0, 100); (55,
  // 35) is the bottom-right pixel, also 200.
  EXPECT_EQ(host::gdi::ScreenPixel(5, 5), RGB(0, 0, 200));
  EXPECT_EQ(host::gdi::ScreenPixel(5, 35), RGB(0, 0, 100));
  EXPECT_EQ(host::gdi::ScreenPixel(55, 35), RGB(0, 0, 200));
}

TEST_F(PageBackgroundTest, AReloadWithoutTheFileLeavesNoBackgroundAndNothingAllocated) {
  int blocks = host::memory::LiveBlocks();
  WriteStationFile(kPicturePath, QuadrantPicture(Quad(1, 2, 3), Quad(1, 2, 3), Quad(1, 2, 3), Quad(1, 2, 3)));
  HWND page = MakePage();
  ASSERT_TRUE(BuildPageBackground(page, &gBackground));
  // Kept to check after the reload that the old objects are gone: GetObjectType returns 0 for a
  // handle that no longer names an object.
  HGDIOBJ offscreen = gBackground.offscreen, palette = gBackground.palette;
  // The built background holds one memory block, the loaded picture.
  EXPECT_EQ(host::memory::LiveBlocks(), blocks + 1);
  DeleteFileA(kPicturePath);
  // A failed reload does not keep the old background: every handle is cleared and the old objects
  // deleted.
  EXPECT_FALSE(ReloadPageBackground(page, &gBackground));
  EXPECT_EQ(gBackground.bitmap, nullptr);
  EXPECT_EQ(gBackground.palette, nullptr);
  EXPECT_EQ(gBackground.offscreen, nullptr);
  EXPECT_EQ(host::memory::LiveBlocks(), blocks);
  EXPECT_EQ(GetObjectType(offscreen), 0u);
  EXPECT_EQ(GetObjectType(palette), 0u);
}

TEST_F(PageBackgroundTest, ReleaseFreesBitmapBlockPaletteAndCopy) {
  int blocks = host::memory::LiveBlocks();
  WriteStationFile(kPicturePath, QuadrantPicture(Quad(1, 2, 3), Quad(1, 2, 3), Quad(1, 2, 3), Quad(1, 2, 3)));
  ASSERT_TRUE(BuildPageBackground(MakePage(), &gBackground));
  HGDIOBJ offscreen = gBackground.offscreen, palette = gBackground.palette;
  // At the default 8 bits the build makes a palette, so its release is checked too.
  ASSERT_NE(palette, nullptr);
  ReleasePageBackground(&gBackground);
  EXPECT_EQ(host::memory::LiveBlocks(), blocks);
  EXPECT_EQ(GetObjectType(offscreen), 0u);
  EXPECT_EQ(GetObjectType(palette), 0u);
  EXPECT_EQ(gBackground.bitmap, nullptr);
}

// Another program's window, on a thread of its own that waits until it is told to end.
struct OtherProgramWindow {
  HWND window = nullptr;
  // Manual-reset events, unsignalled at first: created tells the constructor the window exists,
  // done tells the thread to destroy it and end.
  HANDLE created = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = nullptr;
  OtherProgramWindow() {
    thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    // The wait is bounded at 5 seconds; the test then checks that the window was made.
    WaitForSingleObject(created, 5000);
  }
  ~OtherProgramWindow() {
    // The window is destroyed by the thread that created it before the handles are closed.
    SetEvent(done);
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    CloseHandle(created);
    CloseHandle(done);
  }
  static DWORD WINAPI Run(LPVOID self) {
    auto* me = static_cast<OtherProgramWindow*>(self);
    // The window uses the page's class, registered by MakePage before this object is made, so it
    // too runs PageProc; being on another thread is what sets it apart from the page's own
    // windows.
    me->window = CreateWindowExA(0, "BackgroundPage", "", WS_POPUP, 100, 100, 20, 20, nullptr, nullptr, nullptr,
                                 nullptr);
    SetEvent(me->created);
    // The thread pumps no messages while it waits.
    WaitForSingleObject(me->done, 5000);
    DestroyWindow(me->window);
    return 0;
  }
};

// A palette realised by another program's window redraws the page and its children; one realised by the page
// itself or by another window of its own thread (the test pattern over it) does not, or the two would take the
// system palette from each other without end. Activation asks the page for its palette again.
TEST_F(PageBackgroundTest, PaletteMessagesRedrawThePageAndItsChildrenOnlyForAnotherProgramsPalette) {
  HWND page = MakePage();
  HWND child =
      CreateWindowExA(0, "BackgroundPage", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, page, nullptr, nullptr, nullptr);
  HWND sibling = CreateWindowExA(0, "BackgroundPage", "", WS_POPUP, 100, 100, 20, 20, nullptr, nullptr, nullptr,
                                 nullptr);
  OtherProgramWindow other;
  ASSERT_NE(other.window, nullptr);
  host::user::PumpMessages();
  // A window has a pending update region when it was invalidated and not yet painted, which shows
  // a redraw without reading pixels.
  auto pending = [](HWND hwnd) { return GetUpdateRect(hwnd, nullptr, FALSE) != FALSE; };

  struct Case {
    const char* what;
    HWND changedBy;
    bool redrawn;
  } cases[] = {
      {"the page itself", page, false},
      {"a window of the page's thread", sibling, false},
      {"another program's window", other.window, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sent directly, so the page's handler has run before the checks; the child must follow the
    // page in every case.
    SendMessageA(page, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(c.changedBy), 0);
    EXPECT_EQ(pending(page), c.redrawn);
    EXPECT_EQ(pending(child), c.redrawn);
    // Painting the pending regions clears them, so the next case starts with nothing pending.
    host::user::PumpMessages();
  }

  // Activation asks for the palette again; the page answers TRUE and redraws itself and its child.
  EXPECT_EQ(SendMessageA(page, WM_QUERYNEWPALETTE, 0, 0), TRUE);
  EXPECT_TRUE(pending(page));
  EXPECT_TRUE(pending(child));
  host::user::PumpMessages();
  // Only the page is kept in page_ for TearDown, so the sibling is destroyed here; the other
  // thread's window goes when its object leaves scope.
  DestroyWindow(sibling);
}

}  // namespace
}  // namespace page_testing
