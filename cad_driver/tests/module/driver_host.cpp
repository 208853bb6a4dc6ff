/*
 * Hosts the driver for the module tests: it builds request records at fixed byte offsets, loads
 * the driver library, takes its exported entries by name and the configuration and dispatch
 * entries from the descriptor, and fills the little-endian device record with the drawing window,
 * DC, palette and brush handles. SetUp must run before Start, because Start passes device_ to the
 * configuration entry and then sends open. After that, Send, Pixels and Drawn work on the running
 * driver. TearDown stops the driver whenever a context is still held, and only then frees the
 * library, the GDI objects and the acceleration library.
 */
#include "driver_host.h"

#include <host/gdi.h>
#include <host/station.h>

#include <cstdlib>
#include <stdexcept>
#include "../test_palette.h"

namespace cad_module::testing {

// Indices 0 to 3 and 7 are fixed colours. Any other index gives red and green equal to the index
// with blue 128, so 5 gives RGB(5, 5, 128).
COLORREF PaletteColour(int index) {
  switch (index) {
    case 0:
      return RGB(0, 0, 0);
    case 1:
      return RGB(255, 0, 0);
    case 2:
      return RGB(0, 0, 255);
    case 3:
      return RGB(0, 255, 0);
    case 7:
      return RGB(255, 255, 255);
    default:
      return RGB(index, index, 128);
  }
}

// The corners are cast to 16-bit words, so each must fit a WORD. The two longs of 1000 at 12 and
// 16 are defaults that callers overwrite, as Prepare does with 9999 and 7499.
Record DefineViewport(WORD number, LONG x0, LONG y0, LONG x1, LONG y1) {
  Record r(102, 20);
  r.Word(2, number).Word(4, static_cast<WORD>(x0)).Word(6, static_cast<WORD>(y0));
  r.Word(8, static_cast<WORD>(x1)).Word(10, static_cast<WORD>(y1));
  return r.Long(12, 1000).Long(16, 1000);
}

Record SetWindow(WORD number, LONG x0, LONG y0, LONG x1, LONG y1) {
  Record r(103, 24);
  return r.Word(2, number).Long(4, x0).Long(8, y0).Long(12, x1).Long(16, y1);
}

Record Redraw(WORD flags, WORD viewport) { return Record(24, 8).Word(4, flags).Word(6, viewport); }

Record Clear(WORD viewport) { return Record(3, 6).Word(4, viewport); }

// A 6-byte header holds the count at offset 4, and each vector then takes 22 bytes. Two vectors
// make a 50-byte record whose second vector starts at 28. Bytes at+2 and at+3 of each vector are
// left as Record sets them.
Record VectorBatch(const std::vector<Vector>& vectors) {
  Record r(97, 6 + 22 * vectors.size());
  r.Word(4, static_cast<WORD>(vectors.size()));
  for (size_t i = 0; i < vectors.size(); ++i) {
    const size_t at = 6 + 22 * i;
    const Vector& v = vectors[i];
    r.Word(at, static_cast<WORD>(v.colour)).Long(at + 4, v.x1).Long(at + 8, v.y1).Long(at + 12, v.x2);
    r.Long(at + 16, v.y2).Word(at + 20, v.viewport);
  }
  return r;
}

// After the 10-byte header, each point is two longs, so three points make a 34-byte record.
Record Polyline(WORD viewport, SHORT colour, WORD style, const std::vector<POINT>& points) {
  Record r(133, 10 + 8 * points.size());
  r.Word(2, viewport).Word(4, static_cast<WORD>(colour)).Word(6, style).Word(8, static_cast<WORD>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) r.Long(10 + 8 * i, points[i].x).Long(14 + 8 * i, points[i].y);
  return r;
}

// The record is always 106 bytes: at most 12 points fit from offset 8, ending at 104, where the
// viewport word goes. The count word still carries the full size.
Record Polygon32(WORD viewport, SHORT colour, const std::vector<POINT>& points) {
  Record r(101, 106);
  r.Word(2, static_cast<WORD>(colour)).Word(6, static_cast<WORD>(points.size()));
  for (size_t i = 0; i < points.size() && i < 12; ++i) r.Long(8 + 8 * i, points[i].x).Long(12 + 8 * i, points[i].y);
  return r.Word(104, viewport);
}

void DriverHost::SetUp() {
  StationTest::SetUp();
  // Throwing instead of exiting lets the test unwind, and the counter lets TearDown report any
  // fatal exit.
  host::SetFatalExitHandler([this](int code) {
    ++fatalExits_;
    throw std::runtime_error("FatalExit(" + std::to_string(code) + ")");
  });
  WriteStationFile("C:\\WINDOWS\\SYSTEM.INI",
                   "[boot]\r\nshell=Explorer.exe\r\ndisplay.drv=ovx8.drv\r\n\r\n[drivers]\r\n");
  // The control is reset before the driver loads, so records from earlier tests are not seen.
  control_ = hwpl16::LoadControl(&hwpl16_);
  ASSERT_NE(control_, nullptr);
  control_->Reset();

  driver_ = LoadLibraryA("DSORV32A.DLL");
  ASSERT_NE(driver_, nullptr);
  // Casting through a plain function pointer converts GetProcAddress's result to each entry's own
  // signature.
  dsadi_ = reinterpret_cast<decltype(dsadi_)>(reinterpret_cast<void (*)()>(GetProcAddress(driver_, "DSADI")));
  init_ = reinterpret_cast<decltype(init_)>(reinterpret_cast<void (*)()>(GetProcAddress(driver_, "init_dsacad")));
  clsapp_ = reinterpret_cast<decltype(clsapp_)>(reinterpret_cast<void (*)()>(GetProcAddress(driver_, "clsapp_dsacad")));
  ASSERT_TRUE(dsadi_ && init_ && clsapp_);
  const BYTE* descriptor = dsadi_(0, 0);
  ASSERT_NE(descriptor, nullptr);
  // Assembles a little-endian 32-bit address from four descriptor bytes.
  auto address = [&](size_t at) {
    return static_cast<UINT_PTR>(descriptor[at] | descriptor[at + 1] << 8 | descriptor[at + 2] << 16 |
                                 static_cast<DWORD>(descriptor[at + 3]) << 24);
  };
  configure_ = reinterpret_cast<Entry>(address(410));
  dispatch_ = reinterpret_cast<Entry>(address(414));

  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "CadHostDrawing";
  ASSERT_NE(RegisterClassA(&wc), 0);
  // A popup placed at kClient, so client coordinates plus kClient's corner are screen coordinates;
  // Pixels relies on this.
  window_ = CreateWindowExA(0, "CadHostDrawing", "", WS_POPUP | WS_VISIBLE, kClient.left, kClient.top, kWidthPixels,
                            kHeightPixels, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window_, nullptr);
  dc_ = GetDC(window_);

  palette_ = cad_testing::CreateTestPalette([](int i) {
    COLORREF c = PaletteColour(i);
    return PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
  });
  SelectPalette(dc_, palette_, FALSE);
  RealizePalette(dc_);
  background_ = CreateSolidBrush(RGB(255, 255, 255));
  menuBrush_ = CreateSolidBrush(RGB(192, 192, 192));
  RECT client = {0, 0, kWidthPixels, kHeightPixels};
  FillRect(dc_, &client, background_);

  // The record starts zero-filled. Handles are stored truncated to 32 bits.
  device_.assign(kDeviceBytes, 0);
  auto handle = [](const void* h) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(h)); };
  SetDeviceDword(kDrawDC, handle(dc_));
  SetDeviceDword(kMainWindow, handle(window_));
  SetDeviceDword(kDrawWindow, handle(window_));
  SetDeviceDword(kPalette, handle(palette_));
  SetDeviceDword(kBackground, RGB(255, 255, 255));
  SetDeviceDword(kBackgroundBrush, handle(background_));
  SetDeviceDword(kMenuText, RGB(0, 0, 0));
  SetDeviceDword(kMenuBackground, RGB(192, 192, 192));
  SetDeviceDword(kMenuBrush, handle(menuBrush_));
  SetDeviceWord(kWidth, kWidthPixels);
  SetDeviceWord(kHeight, kHeightPixels);
  SetDeviceDword(kXorColour, RGB(255, 255, 255));
}

// The driver is stopped and freed before the window, DC and palette it was given are destroyed.
void DriverHost::TearDown() {
  if (context_) Stop();
  if (driver_) FreeLibrary(driver_);
  if (dc_) ReleaseDC(window_, dc_);
  if (window_) DestroyWindow(window_);
  for (HGDIOBJ object :
       {static_cast<HGDIOBJ>(palette_), static_cast<HGDIOBJ>(background_), static_cast<HGDIOBJ>(menuBrush_)})
    if (object) DeleteObject(object);
  if (control_) control_->Reset();
  if (hwpl16_) FreeLibrary(hwpl16_);
  EXPECT_EQ(fatalExits_, 0) << "the driver ended the host";
  host::SetFatalExitHandler(nullptr);
  StationTest::TearDown();
}

// The configuration request (60) must come before open (1). Clearing the record drops the posts
// made during open, so tests see only their own.
void DriverHost::Start(bool clearRecord) {
  context_ = init_(0);
  ASSERT_NE(context_, nullptr);
  Record config(60, 40);
  configure_(context_, device_.data(), config.bytes.data());
  Record open(1, 54);
  ASSERT_EQ(Send(open), 1);
  if (clearRecord) control_->ClearRecord();
}

void DriverHost::Stop() {
  Send(Record(2, 4));
  clsapp_(context_);
  context_ = nullptr;
}

// The dispatcher must return 1 for every request, while the record's status word can still report
// a refusal, such as 0 for a second open.
WORD DriverHost::Send(Record& request) {
  EXPECT_EQ(dispatch_(context_, device_.data(), request.bytes.data()), 1);
  return request.status();
}

std::vector<COLORREF> DriverHost::Pixels(const RECT& client) const {
  RECT screen = {client.left + kClient.left, client.top + kClient.top, client.right + kClient.left,
                 client.bottom + kClient.top};
  return host::gdi::ScreenPixels(screen);
}

// The window is filled white, so any non-white pixel counts as drawn.
size_t DriverHost::Drawn(const RECT& client) const {
  size_t drawn = 0;
  for (COLORREF pixel : Pixels(client)) drawn += pixel != RGB(255, 255, 255);
  return drawn;
}

WORD DriverHost::DeviceWord(UINT at) const { return static_cast<WORD>(device_[at] | device_[at + 1] << 8); }
DWORD DriverHost::DeviceDword(UINT at) const { return DeviceWord(at) | static_cast<DWORD>(DeviceWord(at + 2)) << 16; }
void DriverHost::SetDeviceWord(UINT at, WORD value) {
  device_[at] = static_cast<BYTE>(value);
  device_[at + 1] = static_cast<BYTE>(value >> 8);
}
void DriverHost::SetDeviceDword(UINT at, DWORD value) {
  SetDeviceWord(at, LOWORD(value));
  SetDeviceWord(at + 2, HIWORD(value));
}

// Scans 65536 handle numbers and does not count the library's own two blocks, never going below
// zero.
size_t DriverHost::LiveHandles() const {
  constexpr DWORD kFirstHandle = 0x00A50001;  // the stand-in numbers its handles from here
  size_t live = 0;
  for (DWORD handle = kFirstHandle; handle < kFirstHandle + 0x10000; ++handle) live += control_->IsLive(handle);
  constexpr size_t kLibraryBlocks = 2;
  return live > kLibraryBlocks ? live - kLibraryBlocks : 0;
}

// Flattens every post's packets in posting order.
std::vector<WORD> DriverHost::PostedOpcodes() const {
  std::vector<WORD> opcodes;
  for (const hwpl16::Post& post : control_->posts())
    for (const hwpl16::Packet& packet : post.packets) opcodes.push_back(packet.opcode());
  return opcodes;
}

}  // namespace cad_module::testing
