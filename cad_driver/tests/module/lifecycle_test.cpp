// The descriptor block, the configuration entry and the driver's lifecycle as the host drives it.
#include <host/station.h>
#include <host/user.h>

#include <cstring>

#include "driver_host.h"

namespace cad_module::testing {
namespace {

// Adds nothing to DriverHost. Each test either starts the driver itself, step by step, or calls
// Start.
class Lifecycle : public DriverHost {};

// Reads the NUL-terminated text that starts at the given offset.
std::string TextAt(const BYTE* block, size_t at) { return reinterpret_cast<const char*>(block + at); }

// Checks the layout: identification text at 0, zeros up to 410 where the two entry addresses sit,
// a word at 418, zeros to 432, a word there, then three texts at 434, 449 and 483, each padded
// with zeros to the next field.
TEST_F(Lifecycle, DescriptorBlockByteByByte) {
  const BYTE* d = dsadi_(0, 0);
  EXPECT_EQ(TextAt(d, 0), "Swiftvue /2D for Windows V2.11 - by Orvane");
  for (size_t i = TextAt(d, 0).size(); i < 410; ++i) ASSERT_EQ(d[i], 0) << "identification fill at " << i;
  EXPECT_NE(configure_, nullptr);
  EXPECT_NE(dispatch_, nullptr);
  EXPECT_NE(reinterpret_cast<void*>(configure_), reinterpret_cast<void*>(dispatch_));
  EXPECT_EQ(d[418] | d[419] << 8, 0x60);
  for (size_t i = 420; i < 432; ++i) EXPECT_EQ(d[i], 0) << i;
  EXPECT_EQ(d[432] | d[433] << 8, 1);
  EXPECT_EQ(TextAt(d, 434), "$ACADDSNAME$");
  for (size_t i = 434 + 12; i < 449; ++i) EXPECT_EQ(d[i], 0) << i;
  EXPECT_EQ(TextAt(d, 449), "Microsoft Windows Win32");
  for (size_t i = 449 + 23; i < 483; ++i) EXPECT_EQ(d[i], 0) << i;
  EXPECT_EQ(TextAt(d, 483), "2.11");
  // The arguments do not matter: the same pointer comes back.
  EXPECT_EQ(dsadi_(1, 2), d) << "one constant block";
}

// Code 60 is answered with a length of 33 at offset 2 and text from offset 4, NUL-terminated at
// 37. Any other code still returns 1 but leaves the record untouched, so 0xBEEF and the zero bytes
// survive.
TEST_F(Lifecycle, ConfigurationEntryAnswersOnlyCode60) {
  context_ = init_(0);
  Record config(60, 40);
  EXPECT_EQ(configure_(context_, device_.data(), config.bytes.data()), 1);
  EXPECT_EQ(config.WordAt(2), 33);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&config.bytes[4])), "Fake config data for dsorvane.dll");
  EXPECT_EQ(config.bytes[4 + 33], 0);
  Record other(61, 40);
  other.Word(2, 0xBEEF);
  EXPECT_EQ(configure_(context_, device_.data(), other.bytes.data()), 1);
  EXPECT_EQ(other.WordAt(2), 0xBEEF);
  for (size_t i = 4; i < 40; ++i) EXPECT_EQ(other.bytes[i], 0);
  clsapp_(context_);
  context_ = nullptr;
}

// Repeats Start by hand so the open reply can be read. Open sets driver flags 0x10 and 0x08, makes
// a copy DC and fills the character width.
TEST_F(Lifecycle, HostCallOrderOpensInitialisesAndCloses) {
  context_ = init_(0);
  ASSERT_NE(context_, nullptr);
  Record config(60, 40);
  configure_(context_, device_.data(), config.bytes.data());
  Record open(1, 54);
  ASSERT_EQ(Send(open), 1);
  EXPECT_TRUE(DeviceDword(kDriverFlags) & 0x10) << "open";
  EXPECT_TRUE(DeviceDword(kDriverFlags) & 0x08);
  EXPECT_NE(DeviceDword(kCopyDC), 0u) << "a backing copy was made";
  EXPECT_GT(DeviceWord(kCharWidth), 0);
  // The reply of 57 comes with the open.
  EXPECT_EQ(open.WordAt(16), kWidthPixels - 1);
  EXPECT_EQ(open.WordAt(14), kHeightPixels - 1);
  EXPECT_EQ(open.WordAt(18), 256);
  EXPECT_EQ(open.WordAt(24), 15);
  EXPECT_EQ(open.bytes[27], 2);
  EXPECT_EQ(open.LongAt(4), 0x3C456u | 0x1000 | 0x400 | 0x40000) << "32-bit display lists by default";
  EXPECT_EQ(open.WordAt(8) & 0xE050, 0xE050);
  EXPECT_EQ(open.WordAt(44), DeviceWord(kCharWidth));
  // The text columns are the client width divided by the character width.
  EXPECT_EQ(open.WordAt(40), kWidthPixels / DeviceWord(kCharWidth));
  // With a menu column the graphics area ends left of it.
  EXPECT_EQ(DeviceWord(kLayout), 0);
  EXPECT_LT(open.WordAt(12), kWidthPixels - 1);
  EXPECT_GT(open.WordAt(22), 0) << "menu lines";

  // Request 57 answers in the open reply's layout and gives the same graphics-area right edge.
  Record again(57, 54);
  EXPECT_EQ(Send(again), 1);
  EXPECT_EQ(again.WordAt(12), open.WordAt(12));

  // Close clears flag 0x10, releases the copy DC and writes a section to the station's mview.ini.
  Send(Record(2, 4));
  EXPECT_FALSE(DeviceDword(kDriverFlags) & 0x10) << "closed";
  EXPECT_EQ(DeviceDword(kCopyDC), 0u) << "backing copy released";
  EXPECT_NE(ReadStationFile("C:\\WINDOWS\\mview.ini").find("[ORVANE]"), std::string::npos)
      << ReadStationFile("C:\\WINDOWS\\mview.ini");
  clsapp_(context_);
  context_ = nullptr;
}

// A second open answers 0 and shows one message box, but the first open stays in force and later
// requests are still served.
TEST_F(Lifecycle, SecondOpenIsRefusedAndTheDriverCarriesOn) {
  Start();
  host::user::ClearRecords();
  Record second(1, 54);
  EXPECT_EQ(Send(second), 0);
  ASSERT_EQ(host::user::MessageBoxes().size(), 1u);
  EXPECT_EQ(host::user::MessageBoxes()[0].text, "You can't run multiple instances with a Swiftvue /2D driver!");
  EXPECT_EQ(host::user::MessageBoxes()[0].caption, "Swiftvue /2D Message");
  EXPECT_TRUE(DeviceDword(kDriverFlags) & 0x10) << "still open";
  Record define = DefineViewport(1, 0, 0, 99, 99);
  define.Word(2, 1);
  Send(define);
  Record window = SetWindow(1, 0, 0, 99, 99);
  Send(window);
  EXPECT_EQ(window.WordAt(20), 1) << "requests still served";
}

// With acceleration refused, open answers 0 with a message box and leaves flag 0x10 clear. The
// same context opens once acceleration is allowed again, and TearDown stops it.
TEST_F(Lifecycle, FailedAccelerationStartUpAnswersFailure) {
  control_->settings().accelerated = false;
  context_ = init_(0);
  host::user::ClearRecords();
  Record open(1, 54);
  EXPECT_EQ(Send(open), 0);
  EXPECT_FALSE(DeviceDword(kDriverFlags) & 0x10);
  ASSERT_FALSE(host::user::MessageBoxes().empty());
  EXPECT_EQ(host::user::MessageBoxes()[0].caption, "Swiftvue /2D Message");
  // Once the adapter answers, the same driver opens.
  control_->settings().accelerated = true;
  Record retry(1, 54);
  EXPECT_EQ(Send(retry), 1);
}

// The system file is rewritten before init_, so open finds a different display driver and fails.
TEST_F(Lifecycle, WrongDisplayDriverAnswersFailure) {
  WriteStationFile("C:\\WINDOWS\\SYSTEM.INI", "[boot]\r\ndisplay.drv=vga.drv\r\n");
  context_ = init_(0);
  Record open(1, 54);
  EXPECT_EQ(Send(open), 0);
  EXPECT_FALSE(DeviceDword(kDriverFlags) & 0x10);
}

// Two viewports drawn and redrawn hold handles. Stop must leave no lock and no handle.
TEST_F(Lifecycle, ClsappReleasesEveryAccelerationHandle) {
  Start();
  Send(DefineViewport(1, 0, 0, 199, 199));
  Send(DefineViewport(2, 200, 0, 399, 199));
  Send(VectorBatch({{1, 0, 0, 100, 100, 1}, {2, 0, 0, 100, 100, 2}}));
  Send(Redraw(0, 0));
  EXPECT_GE(LiveHandles(), 2u * 4) << "the full-screen surface, two viewport surfaces and the buffers";
  Stop();
  EXPECT_EQ(control_->lockCount(), 0);
  EXPECT_EQ(LiveHandles(), 0u);
}

// clsapp_ alone, without a close request, must still free what open and the viewport took.
TEST_F(Lifecycle, ClsappWithoutCloseStillReleases) {
  Start();
  Send(DefineViewport(1, 0, 0, 199, 199));
  EXPECT_GT(LiveHandles(), 0u);
  clsapp_(context_);
  context_ = nullptr;
  EXPECT_EQ(LiveHandles(), 0u);
}

// Before open, the redraw leaves the status word as given, the vector batch answers 0, and nothing
// is posted.
TEST_F(Lifecycle, RequestsBeforeOpenDoNothing) {
  context_ = init_(0);
  Record redraw = Redraw(0, 0);
  redraw.Word(2, 0xBEEF);
  EXPECT_EQ(Send(redraw), 0xBEEF);
  EXPECT_EQ(Send(VectorBatch({{1, 0, 0, 10, 10, 1}})), 0);
  EXPECT_TRUE(control_->posts().empty());
  clsapp_(context_);
  context_ = nullptr;
}

}  // namespace
}  // namespace cad_module::testing

namespace cad_module::testing {
namespace {

// The SpyGlass and the host window as the module wires them: request 25 opens the SpyGlass, the input poll
// delivers the zoom box dragged in it, and close takes the SpyGlass, the hook and the subclass away.
class SpyGlassInModule : public DriverHost {
 protected:
  // The menu command id, sent to the SpyGlass as WM_COMMAND.
  static constexpr WORD kZoomDyn = 102;  // the SpyGlass menu's "Zoom Dyn"
  HWND SpyGlass() const { return FindWindowA("SpyGlass", nullptr); }
  // Request 25 carries the name length, 8, at offset 4 and the text at 6, so 6 + 8 gives the
  // 14-byte record.
  WORD OpenSpyGlass() {
    Record named(25, 14);
    named.Word(4, 8).Text(6, "SWIFTVUE");
    return Send(named);
  }
  // One viewport over the whole client with a 10000 by 7500 unit window, two diagonals in colours
  // 1 and 2, drawn by a redraw of viewport 1.
  void Prepare() {
    Start();
    Send(DefineViewport(1, 0, 0, kWidthPixels - 1, kHeightPixels - 1).Long(12, 9999).Long(16, 7499));
    Send(SetWindow(1, 0, 0, 9999, 7499));
    Send(VectorBatch({{1, 0, 0, 9999, 7499, 1}, {2, 0, 7499, 9999, 0, 1}}));
    Send(Redraw(0, 1));
  }
  // Returns the record so the reply words the poll fills in can be read.
  Record Poll(WORD viewport) {
    Record poll(47, 24);
    poll.Word(2, viewport);
    Send(poll);
    return poll;
  }
};

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// Starting the driver replaces the main window's procedure with the driver's exported one. Close
// must destroy the SpyGlass and put the procedure back.
TEST_F(SpyGlassInModule, NamedCommandOpensItAndCloseTakesItAwayWithEveryHandle) {
  Prepare();
  const auto procedure = GetWindowLongA(window_, GWL_WNDPROC);
  EXPECT_EQ(procedure, reinterpret_cast<LONG>(GetProcAddress(driver_, "OtherAcadWndProc"))) << "main window subclassed";
  EXPECT_EQ(OpenSpyGlass(), 1);
  ASSERT_NE(SpyGlass(), nullptr);
  EXPECT_TRUE(IsWindowVisible(SpyGlass()));
  Poll(1);  // the SpyGlass follows viewport 1
  Record close(2, 4);
  Send(close);
  EXPECT_EQ(SpyGlass(), nullptr) << "closed with the driver";
  EXPECT_NE(GetWindowLongA(window_, GWL_WNDPROC), procedure) << "subclass removed";
  clsapp_(context_);
  context_ = nullptr;
  EXPECT_EQ(LiveHandles(), 0u);
}

// An equal handle count after close and reopen shows the first surface was released when the close
// box was used.
TEST_F(SpyGlassInModule, ReopenedAfterItsCloseBoxHoldsOneSurface) {
  Prepare();
  ASSERT_EQ(OpenSpyGlass(), 1);
  const size_t held = LiveHandles();
  SendMessageA(SpyGlass(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_EQ(SpyGlass(), nullptr);
  ASSERT_EQ(OpenSpyGlass(), 1);
  EXPECT_EQ(LiveHandles(), held);
}

// clsapp_ must destroy an open SpyGlass and free its handles.
TEST_F(SpyGlassInModule, ClsappWithTheSpyGlassOpenClosesIt) {
  Prepare();
  ASSERT_EQ(OpenSpyGlass(), 1);
  clsapp_(context_);
  context_ = nullptr;
  EXPECT_EQ(SpyGlass(), nullptr);
  EXPECT_EQ(LiveHandles(), 0u);
}

// Drags a box centred in the SpyGlass, then checks that the poll reports a window event for
// viewport 1. Fetch (104) must return kind 2 with the box corners as longs at 6 to 18.
TEST_F(SpyGlassInModule, ZoomBoxDraggedInTheSpyGlassReachesTheHostThroughThePoll) {
  Prepare();
  ASSERT_EQ(OpenSpyGlass(), 1);
  Poll(1);
  HWND spy = SpyGlass();
  RECT client;
  GetClientRect(spy, &client);
  const int cx = client.right / 2, cy = client.bottom / 2;
  SendMessageA(spy, WM_COMMAND, kZoomDyn, 0);
  SendMessageA(spy, WM_LBUTTONDOWN, MK_LBUTTON, At(cx - 10, cy));  // the box's centre
  SendMessageA(spy, WM_MOUSEMOVE, 0, At(cx, cy));                    // moved to the middle
  SendMessageA(spy, WM_RBUTTONDOWN, MK_RBUTTON, At(cx, cy));         // accepted
  Record poll = Poll(1);
  EXPECT_EQ(poll.WordAt(6), 4) << "a window event";
  EXPECT_EQ(poll.WordAt(2), 1);
  Record fetch(104, 24);
  Send(fetch);
  EXPECT_EQ(fetch.WordAt(4), 2);
  const LONG x0 = static_cast<LONG>(fetch.LongAt(6)), y0 = static_cast<LONG>(fetch.LongAt(10));
  const LONG x1 = static_cast<LONG>(fetch.LongAt(14)), y1 = static_cast<LONG>(fetch.LongAt(18));
  // The box lies around the window's middle, so it straddles x 5000 while staying narrower than
  // the whole drawing.
  EXPECT_LT(x0, 5000);
  EXPECT_GT(x1, 5000);
  EXPECT_LT(y0, y1);
  EXPECT_LT(x1 - x0, 9999) << "smaller than the whole drawing";
  // A second fetch answers kind 0, because the box is handed over only once.
  Record again(104, 24);
  Send(again);
  EXPECT_EQ(again.WordAt(4), 0) << "delivered once";
}

}  // namespace
}  // namespace cad_module::testing
