// A drawing window on the station's screen with its device record and driver context, the acceleration
// path set up, and request records written field by field.
#pragma once

#include <windows.h>

#include <vector>

#include "../request_record_builder.h"

#include "driver_context.h"
#include "gdi_drawing.h"
#include "hardware_fixture.h"
#include "viewports.h"

namespace cad_viewports::testing {

using cad_testing::Record;

// Requests 38/102, 40/103 and 39 as the host sends them.
Record DefineRecord(WORD number, LONG x0, LONG y0, LONG x1, LONG y1, LONG extentX, LONG extentY, BOOL wide);
Record WindowRecord(WORD number, LONG x0, LONG y0, LONG x1, LONG y1, BOOL wide);
Record DeleteRecord(WORD number);

class ViewportTest : public cad_hw::testing::HardwareTest {
 protected:
  // The drawing window's client area on the screen.
  static constexpr RECT kClient = {100, 50, 500, 350};
  static constexpr LONG kWidth = kClient.right - kClient.left;
  static constexpr LONG kHeight = kClient.bottom - kClient.top;

  void SetUp() override;
  void TearDown() override;

  // Defines a viewport and clears the record of calls.
  CadViewport* Define(WORD number, LONG x0, LONG y0, LONG x1, LONG y1, BOOL wide = TRUE);
  // A borderless topmost window over the screen rectangle (right and bottom exclusive).
  HWND Cover(const RECT& screen);
  // Sets a 256-entry palette (entry i is (i, 255 - i, 0), entry 1 red, 2 blue) in the device and its DCs.
  void UsePalette();

  std::vector<BYTE> device_;
  CadDriverContext* context_ = nullptr;
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
  HPALETTE palette_ = nullptr;
};

}  // namespace cad_viewports::testing
