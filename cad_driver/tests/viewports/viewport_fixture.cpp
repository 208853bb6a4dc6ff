/*
 * Builds the request records the viewport tests send and sets up each test's drawing window,
 * device record and driver context. SetUp opens a white popup window whose client area lies
 * exactly on kClient, writes its DC, handle, size and colours into a zeroed device record, binds
 * the viewports to a new driver context with no links, starts the hardware path and installs the
 * flush hooks; TearDown releases these in reverse. Define, Cover and UsePalette are helpers the
 * tests call after SetUp.
 */
#include "viewport_fixture.h"

#include <cstdlib>
#include "../test_palette.h"

namespace cad_viewports::testing {

// Number at 2 and the corners as 16-bit words at 4..10, then the extents as 32-bit values at 12
// and 16 (opcode 102, 20 bytes) or words at 12 and 14 (opcode 38, 16 bytes), exactly the lengths
// the define request demands.
Record DefineRecord(WORD number, LONG x0, LONG y0, LONG x1, LONG y1, LONG extentX, LONG extentY, BOOL wide) {
  Record r(wide ? 102 : 38, wide ? 20 : 16);
  r.Word(2, number).Word(4, static_cast<WORD>(x0)).Word(6, static_cast<WORD>(y0));
  r.Word(8, static_cast<WORD>(x1)).Word(10, static_cast<WORD>(y1));
  if (wide)
    r.Long(12, extentX).Long(16, extentY);
  else
    r.Word(12, static_cast<WORD>(extentX)).Word(14, static_cast<WORD>(extentY));
  return r;
}

Record WindowRecord(WORD number, LONG x0, LONG y0, LONG x1, LONG y1, BOOL wide) {
  // Coordinates at 4 + 4i or 4 + 2i; the sizes 24 and 16 leave four bytes after them for the reply
  // written at 20 or 12.
  Record r(wide ? 103 : 40, wide ? 24 : 16);
  r.Word(2, number);
  const LONG values[4] = {x0, y0, x1, y1};
  for (int i = 0; i < 4; ++i) {
    if (wide)
      r.Long(4 + 4 * i, values[i]);
    else
      r.Word(4 + 2 * i, static_cast<WORD>(values[i]));
  }
  return r;
}

// Opcode 39 with 4 bytes, just the number at 2.
Record DeleteRecord(WORD number) { return Record(39, 4).Word(2, number); }

void ViewportTest::SetUp() {
  HardwareTest::SetUp();
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = "CadDrawingTest";
  ASSERT_NE(RegisterClassA(&wc), 0);
  // A borderless popup at kClient's corner makes its client area coincide with kClient on screen,
  // which the clip-list expectations rely on.
  window_ = CreateWindowExA(0, "CadDrawingTest", "", WS_POPUP | WS_VISIBLE, kClient.left, kClient.top, kWidth, kHeight,
                            nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window_, nullptr);
  dc_ = GetDC(window_);
  RECT client = {0, 0, kWidth, kHeight};
  FillRect(dc_, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  device_.assign(CAD_DEVICE_RECORD_BYTES, 0);
  // Handles are stored as 32-bit values in the device record.
  CadSetDeviceDword(device_.data(), CAD_DEV_DRAW_DC, static_cast<DWORD>(reinterpret_cast<UINT_PTR>(dc_)));
  CadSetDeviceDword(device_.data(), CAD_DEV_DRAW_WINDOW, static_cast<DWORD>(reinterpret_cast<UINT_PTR>(window_)));
  CadSetDeviceWord(device_.data(), CAD_DEV_WIDTH, kWidth);
  CadSetDeviceWord(device_.data(), CAD_DEV_HEIGHT, kHeight);
  CadSetDeviceDword(device_.data(), CAD_DEV_BACKGROUND, RGB(255, 255, 255));
  CadSetDeviceDword(device_.data(), CAD_DEV_XOR_COLOUR, RGB(255, 255, 255));
  context_ = CadCreateDriverContext();
  ASSERT_NE(context_, nullptr);
  CadFillSpecialColours(context_);
  context_->device = device_.data();
  // maxX and maxY are inclusive, while the clear rectangle's right and bottom are exclusive.
  context_->maxX = kWidth - 1;
  context_->maxY = kHeight - 1;
  context_->clearRect[2] = kWidth;
  context_->clearRect[3] = kHeight;
  CadBindViewports(context_, nullptr);
  StartAndSetUp(TRUE);
  CadInstallViewportFlushHooks();
}

void ViewportTest::TearDown() {
  // Viewports are released first, while the bound context still gives them a device.
  CadReleaseViewports();
  CadReleaseDrawingObjects(context_);
  CadReleaseDriverContext(context_);
  CadBindViewports(nullptr, nullptr);
  if (dc_) ReleaseDC(window_, dc_);
  if (window_) DestroyWindow(window_);
  if (palette_) DeleteObject(palette_);
  HardwareTest::TearDown();
}

CadViewport* ViewportTest::Define(WORD number, LONG x0, LONG y0, LONG x1, LONG y1, BOOL wide) {
  // Extents are fixed at 1000; EXPECT rather than ASSERT, so a failed define yields a null
  // viewport.
  Record r = DefineRecord(number, x0, y0, x1, y1, 1000, 1000, wide);
  EXPECT_TRUE(CadDefineViewportRequest(r.data(), r.size(), wide));
  // Cleared so a test sees only the calls it makes itself.
  control_->ClearRecord();
  return CadFindViewport(number);
}

HWND ViewportTest::Cover(const RECT& screen) {
  HWND cover =
      CreateWindowExA(WS_EX_TOPMOST, "CadDrawingTest", "", WS_POPUP | WS_VISIBLE, screen.left, screen.top,
                      screen.right - screen.left, screen.bottom - screen.top, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(cover, nullptr);
  // Paints the cover at once with the class's white background.
  UpdateWindow(cover);
  return cover;
}

void ViewportTest::UsePalette() {
  // Entries 1 and 2 are overridden; every other entry i gets (i, 255 - i, 0).
  palette_ = cad_testing::CreateTestPalette([](int i) {
    if (i == 1) return PALETTEENTRY{255, 0, 0, 0};
    if (i == 2) return PALETTEENTRY{0, 0, 255, 0};
    return PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 0, 0};
  });
  SelectPalette(dc_, palette_, FALSE);
  RealizePalette(dc_);
  CadSetDeviceDword(device_.data(), CAD_DEV_PALETTE, static_cast<DWORD>(reinterpret_cast<UINT_PTR>(palette_)));
}

}  // namespace cad_viewports::testing
