// DSORV32A.DLL loaded as the CAD host loads it: LoadLibraryA, the entries by name, the dispatcher and the
// configuration entry from the descriptor. Device and request records are built here at their byte offsets;
// nothing of the driver's own headers is used. The drawing window sits on the station's screen, and the
// stand-in acceleration library draws what is posted to it there too.
#pragma once

#include <windows.h>

#include <host_testing/station_fixture.h>
#include <hwpl16_control.h>

#include <string>
#include <vector>

#include "../request_record_builder.h"

namespace cad_module::testing {

// Device record offsets the host and the driver share.
enum DeviceField : UINT {
  kDrawDC = 0,
  kCopyDC = 4,
  kCopyBitmap = 8,
  kMainWindow = 16,
  kDrawWindow = 20,
  kPalette = 56,
  kBackground = 64,
  kBackgroundBrush = 68,
  kMenuText = 72,
  kMenuBackground = 76,
  kMenuBrush = 80,
  kWidth = 84,
  kHeight = 86,
  kColumns = 88,
  kRows = 90,
  kCharWidth = 92,
  kCharHeight = 94,
  kLayout = 102,
  kHostFlags = 124,
  kDriverFlags = 128,
  kXorColour = 168,
  kDeviceBytes = 172,
};

using cad_testing::Record;

// Requests as the host sends them.
Record DefineViewport(WORD number, LONG x0, LONG y0, LONG x1, LONG y1);  // 102: device pixels, y upwards
Record SetWindow(WORD number, LONG x0, LONG y0, LONG x1, LONG y1);       // 103: 32-bit virtual window
Record Redraw(WORD flags, WORD viewport);                                // 24
Record Clear(WORD viewport);                                             // 3
struct Vector {
  SHORT colour;
  LONG x1, y1, x2, y2;
  WORD viewport;
};
Record VectorBatch(const std::vector<Vector>& vectors);                                      // 97
Record Polyline(WORD viewport, SHORT colour, WORD style, const std::vector<POINT>& points);  // 133
Record Polygon32(WORD viewport, SHORT colour, const std::vector<POINT>& points);             // 101

using Entry = SHORT(WINAPI*)(void* context, BYTE* device, BYTE* request);

class DriverHost : public host::testing::StationTest {
 protected:
  // The drawing window's client area on the screen.
  static constexpr RECT kClient = {40, 30, 600, 430};
  static constexpr LONG kWidthPixels = kClient.right - kClient.left;
  static constexpr LONG kHeightPixels = kClient.bottom - kClient.top;

  void SetUp() override;
  void TearDown() override;

  // init_dsacad, open (1) and the configuration request before it, as the host starts the driver.
  void Start(bool clearRecord = true);
  // close (2) and clsapp_dsacad.
  void Stop();
  WORD Send(Record& request);  // the status word after the dispatcher
  WORD Send(Record&& request) { return Send(request); }

  // The screen pixels of a rectangle of the drawing window's client area (right, bottom exclusive).
  std::vector<COLORREF> Pixels(const RECT& client) const;
  // How many of them differ from the background colour.
  size_t Drawn(const RECT& client) const;
  WORD DeviceWord(UINT at) const;
  DWORD DeviceDword(UINT at) const;
  void SetDeviceWord(UINT at, WORD value);
  void SetDeviceDword(UINT at, DWORD value);
  std::vector<WORD> PostedOpcodes() const;
  // Acceleration handles (buffers, contexts, clip lists, light sources) the stand-in holds for the driver:
  // its own two blocks, the hardware description and the screen surface, live as long as it does.
  size_t LiveHandles() const;

  HMODULE driver_ = nullptr;
  const BYTE*(WINAPI* dsadi_)(DWORD, DWORD) = nullptr;
  void*(WINAPI* init_)(DWORD) = nullptr;
  void(WINAPI* clsapp_)(void*) = nullptr;
  Entry configure_ = nullptr;
  Entry dispatch_ = nullptr;
  void* context_ = nullptr;
  std::vector<BYTE> device_;
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
  HPALETTE palette_ = nullptr;
  HBRUSH background_ = nullptr;
  HBRUSH menuBrush_ = nullptr;
  hwpl16::Control* control_ = nullptr;
  int fatalExits_ = 0;

 private:
  HMODULE hwpl16_ = nullptr;
};

// Palette entries the device uses: 0 black, 1 red, 2 blue, 3 green, 7 white, others grey levels.
COLORREF PaletteColour(int index);

}  // namespace cad_module::testing
