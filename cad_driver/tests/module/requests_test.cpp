// The dispatcher's table, one row per request: the record in, the status and reply out, and what reached
// the screen through GDI or the adapter through the acceleration library.
#include <host/user.h>

#include <functional>

#include "driver_host.h"

namespace cad_module::testing {
namespace {

// Written at offset 2 before each request whose offset 2 is not one of its own fields. A reply
// still holding it shows the driver left the status alone. A row whose status equals it means
// "expect it left".
constexpr WORD kUnchanged = 0xBEEF;  // the status the host set, left alone
// Screen pixels of viewport 1, right and bottom exclusive. SetUp puts that viewport at driver rows
// kHeightPixels-150 to kHeightPixels-1, which flip to screen rows 149 down to 0.
constexpr RECT kViewport = {0, 0, 200, 150};

// What EachRowOfTheTable checks after a request: a whole-screen comparison against a snapshot
// taken just before, and whether any non-zero opcode was posted.
enum class Effect {
  kNothing,  // no post, the screen as it was
  kScreen,   // the screen changed, nothing posted
  kAdapter,  // packets were posted
  kAny,      // not looked at
};

// Every test here starts with the driver running, viewport 1 defined and its window set to 200 by
// 150 units. Those units land one per pixel on the 200 by 150 pixels of kViewport.
class Requests : public DriverHost {
 public:
  using DriverHost::Send;
  void SetUp() override {
    DriverHost::SetUp();
    Start();
    // Driver y counts from the bottom, as the y computed in CopyIntoTheBackingCopy shows, so this
    // places viewport 1 over the top 150 screen rows.
    Send(DefineViewport(1, 0, kHeightPixels - 150, 199, kHeightPixels - 1));
    Send(SetWindow(1, 0, 0, 199, 149));
    // Drops the calls the setup requests made, so counts and posts seen later belong to the test
    // alone.
    control_->ClearRecord();
  }
  // The whole client area, used as a before and after snapshot: a change of any pixel anywhere
  // counts as a screen effect.
  std::vector<COLORREF> Screen() const { return Pixels(RECT{0, 0, kWidthPixels, kHeightPixels}); }
  // True as soon as one pixel in the area has exactly that colour. It says nothing about where the
  // pixel is or how many there are.
  bool Shows(const RECT& area, COLORREF colour) const {
    for (COLORREF pixel : Pixels(area))
      if (pixel == colour) return true;
    return false;
  }
  // Request 5 from (10,300) to (150,300) with colour code 0, drawn so that rows which clear or
  // fill have drawing to remove.
  void DrawSomething() {
    Record line(5, 14);
    Send(line.Word(2, 10).Word(4, 300).Word(6, 150).Word(8, 300).Word(10, 0));
  }
};

// make builds a fresh record each time it runs. prepare runs after the per-row reset but before
// the call record is cleared and the screen snapshot is taken, so its posts and pixels are not
// charged to the row.
struct Row {
  const char* name;
  std::function<Record()> make;
  // With kUnchanged, the reply is compared only when offset 2 is free. For codes listed in
  // FieldAtOffsetTwo, the status is then not checked at all.
  WORD status;  // kUnchanged: the host's value stays
  Effect effect;
  std::function<void(Requests&)> prepare = nullptr;
};

// Requests whose offset 2 is a field of theirs rather than a status word the host presets.
bool FieldAtOffsetTwo(WORD code) {
  // For these codes EachRowOfTheTable keeps offset 2 as the row built it instead of writing
  // kUnchanged there. Code 5, for example, keeps its first coordinate, 10.
  for (WORD c : {4, 5, 6, 9, 13, 31, 32, 38, 39, 40, 44, 45, 47, 66, 73, 101, 102, 103, 133, 135, 136})
    if (c == code) return true;
  return false;
}

// Shorthand so rows can chain Word and Text on a temporary. The record comes back zero-filled
// except for the code word.
Record Rec(WORD code, size_t size) { return Record(code, size); }

// Four LONG values at 8, 12, 16 and 20 and the viewport word at 24. Viewport 9 is never defined in
// this file, which gives the failing row.
Record HighlightLine(WORD viewport) {
  Record r(96, 26);
  return r.Word(4, 1).Long(8, 10).Long(12, 10).Long(16, 100).Long(20, 80).Word(24, viewport);
}

// Five LONG values from offset 2 and the viewport word at 22. Code 73 is in FieldAtOffsetTwo, so
// the sentinel never overwrites the first LONG.
Record DottedLine(WORD viewport) {
  Record r(73, 26);
  return r.Long(2, 10).Long(6, 10).Long(10, 3).Long(14, 0).Long(18, 20).Word(22, viewport);
}

// Built once on first use. Rows run in order on one driver, each after the reset at the top of
// EachRowOfTheTable.
const std::vector<Row>& Table() {
  static const std::vector<Row> rows = {
      {"3 clear all", [] { return Rec(3, 6); }, 0, Effect::kScreen, [](Requests& t) { t.DrawSomething(); }},
      {"3 clear a missing viewport", [] { return Rec(3, 6).Word(4, 9); }, 0, Effect::kNothing},
      {"4 point", [] { return Rec(4, 6).Word(2, 20).Word(4, 300); }, kUnchanged, Effect::kScreen},
      {"5 vector", [] { return Rec(5, 14).Word(2, 10).Word(4, 300).Word(6, 150).Word(8, 300).Word(10, 2); }, kUnchanged,
       Effect::kScreen},
      {"32 vector", [] { return Rec(32, 14).Word(2, 10).Word(4, 300).Word(6, 150).Word(8, 310).Word(10, 2); },
       kUnchanged, Effect::kScreen},
      {"6 polygon drawn with GDI",
       [] {
         // Count words 3 at offsets 2 and 6, then the points (300,300), (350,300) and (320,350) as
         // x,y word pairs from offset 8. The missing-viewport row shows the viewport word sits at
         // 56, left 0 here.
         return Rec(6, 58)
             .Word(2, 3)
             .Word(6, 3)
             .Word(8, 300)
             .Word(10, 300)
             .Word(12, 350)
             .Word(14, 300)
             .Word(16, 320)
             .Word(18, 350);
       },
       kUnchanged, Effect::kScreen},
      {"6 polygon on a missing viewport",
       [] { return Rec(6, 58).Word(2, 3).Word(6, 3).Word(8, 10).Word(12, 50).Word(16, 30).Word(18, 40).Word(56, 9); },
       0, Effect::kNothing},
      {"7 not supported", [] { return Rec(7, 4); }, 0, Effect::kNothing},
      {"8 not supported", [] { return Rec(8, 4); }, 0, Effect::kNothing},
      {"19 not supported", [] { return Rec(19, 4); }, 0, Effect::kNothing},
      {"98 not supported", [] { return Rec(98, 4); }, 0, Effect::kNothing},
      {"99 not supported", [] { return Rec(99, 4); }, 0, Effect::kNothing},
      {"10 flushes buffered characters into the menu line", [] { return Rec(10, 4); }, kUnchanged, Effect::kScreen,
       [](Requests& t) {
         t.Send(Rec(13, 4).Word(2, 0));
         for (char c : std::string("LINE")) t.Send(Rec(9, 4).Word(2, static_cast<WORD>(c)));
       }},
      {"11 highlighted menu item", [] { return Rec(11, 14).Word(4, 5).Text(6, "ZOOM:"); }, kUnchanged, Effect::kScreen,
       [](Requests& t) { t.Send(Rec(13, 4).Word(2, 1)); }},
      {"12 menu item", [] { return Rec(12, 14).Word(4, 5).Text(6, "ZOOM:"); }, kUnchanged, Effect::kScreen,
       [](Requests& t) { t.Send(Rec(13, 4).Word(2, 1)); }},
      {"12 menu item past the last line", [] { return Rec(12, 14).Word(4, 5).Text(6, "ZOOM:"); }, kUnchanged,
       Effect::kNothing, [](Requests& t) { t.Send(Rec(13, 4).Word(2, 999)); }},
      {"13 select menu line clears it", [] { return Rec(13, 4).Word(2, 2); }, kUnchanged, Effect::kScreen},
      {"23 mode change", [] { return Rec(23, 12).Word(10, 102); }, kUnchanged, Effect::kAny},
      {"24 redraw", [] { return Redraw(0, 1); }, 1, Effect::kAny},
      {"24 redraw of a missing viewport", [] { return Redraw(0, 9); }, 0, Effect::kNothing},
      {"25 SWIFTVUE opens the SpyGlass", [] { return Rec(25, 14).Word(4, 8).Text(6, "SWIFTVUE"); }, 1,
       Effect::kAny},
      {"25 swiftvue in lower case", [] { return Rec(25, 14).Word(4, 8).Text(6, "swiftvue"); }, 0, Effect::kNothing},
      {"31 text", [] { return Rec(31, 20).Word(2, 2).Word(4, 2).Word(8, 5).Word(10, 7).Word(12, 1).Text(14, "HELLO"); },
       kUnchanged, Effect::kScreen},
      {"38 define",
       [] { return Rec(38, 16).Word(2, 2).Word(4, 220).Word(8, 300).Word(10, 100).Word(12, 100).Word(14, 100); },
       kUnchanged, Effect::kAdapter},
      {"38 define viewport 0", [] { return Rec(38, 16).Word(8, 10).Word(10, 10); }, 0, Effect::kNothing},
      {"39 delete a missing viewport", [] { return Rec(39, 4).Word(2, 9); }, 0, Effect::kNothing},
      {"39 delete", [] { return Rec(39, 4).Word(2, 1); }, kUnchanged, Effect::kAny},
      {"40 window of a missing viewport", [] { return Rec(40, 16).Word(2, 9).Word(8, 10).Word(10, 10); }, 0,
       Effect::kNothing},
      {"103 window", [] { return SetWindow(1, 0, 0, 99, 74); }, kUnchanged, Effect::kAdapter},
      {"44 view parameters of a missing viewport", [] { return Rec(44, 40).Word(2, 9); }, 0, Effect::kNothing},
      {"45 fill with the background", [] { return Rec(45, 10).Word(2, 0).Word(4, 0).Word(6, 400).Word(8, 399); },
       kUnchanged, Effect::kScreen, [](Requests& t) { t.DrawSomething(); }},
      {"47 poll with nothing pending", [] { return Rec(47, 24).Word(2, 1); }, kUnchanged, Effect::kNothing},
      {"57 initialise", [] { return Rec(57, 54); }, 1, Effect::kAny},
      {"65 no window event", [] { return Rec(65, 16); }, kUnchanged, Effect::kNothing},
      {"104 no window event", [] { return Rec(104, 24); }, kUnchanged, Effect::kNothing},
      {"66 move a missing viewport", [] { return Rec(66, 12).Word(2, 9); }, 0, Effect::kNothing},
      {"67", [] { return Rec(67, 4); }, 0x30, Effect::kNothing},
      {"72 nothing saved to restore", [] { return Rec(72, 4); }, kUnchanged, Effect::kNothing},
      {"73 dotted line", [] { return DottedLine(0); }, kUnchanged, Effect::kAdapter},
      {"73 dotted line on a missing viewport", [] { return DottedLine(9); }, 0, Effect::kNothing},
      {"96 highlight line", [] { return HighlightLine(1); }, kUnchanged, Effect::kAdapter},
      {"96 highlight line on a missing viewport", [] { return HighlightLine(9); }, 0, Effect::kNothing},
      {"97 vectors",
       [] {
         // The effect is not checked, so this row asserts only that the status is left alone.
         return VectorBatch({{1, 0, 0, 50, 50, 1}, {1, 50, 50, 90, 10, 1}});
       },
       kUnchanged, Effect::kAny},
      {"133 polyline",
       [] {
         // Viewport 1 with style 0. As PolylineStyleBit14AlsoDrawsIntoTheBackingCopy shows, style
         // 0 leaves the backing copy untouched, so the effect is the adapter posts alone.
         return Polyline(1, 2, 0, {{0, 0}, {40, 40}, {80, 0}});
       },
       kUnchanged, Effect::kAdapter},
      {"133 polyline on a missing viewport",
       [] {
         return Polyline(9, 2, 0, {{0, 0}, {40, 40}});
       },
       0, Effect::kNothing},
      {"101 polygon queued",
       [] {
         // Queued only: this request by itself must neither post nor change the screen.
         return Polygon32(1, 3, {{10, 10}, {60, 10}, {30, 50}});
       },
       kUnchanged, Effect::kNothing},
      {"101 polygon on a missing viewport",
       [] {
         return Polygon32(9, 3, {{10, 10}, {60, 10}, {30, 50}});
       },
       0, Effect::kNothing},
      {"2014 scan line out",
       [] {
         // Twelve header bytes and sixty bytes of value 1 after them. The words at 4, 6 and 10 get
         // 20, 100 and 60; the 60 equals the number of data bytes that follow.
         Record r(2014, 12 + 60);
         r.Word(4, 20).Word(6, 100).Word(10, 60);
         for (size_t i = 12; i < 72; ++i) r.bytes[i] = 1;
         return r;
       },
       kUnchanged, Effect::kScreen},
      {"2057 zero reply", [] { return Rec(2057, 52).Word(10, 7); }, 0, Effect::kNothing},
      {"unknown code", [] { return Rec(5000, 4); }, kUnchanged, Effect::kNothing},
  };
  return rows;
}

TEST_F(Requests, EachRowOfTheTable) {
  // Rows share one driver and one screen, so each row resets what earlier rows may have changed.
  for (const Row& row : Table()) {
    SCOPED_TRACE(row.name);
    // Each row starts from a clean screen, viewport 1 defined and nothing recorded.
    Send(Clear(0));
    Send(Rec(57, 54));
    // Viewport 1 and its window are set again because rows such as "39 delete" and "103 window"
    // change them.
    Send(DefineViewport(1, 0, kHeightPixels - 150, 199, kHeightPixels - 1));
    Send(SetWindow(1, 0, 0, 199, 149));
    // A SpyGlass a row opened is closed as the user closes it, so it covers nothing the next row draws.
    if (HWND spy = FindWindowA("SpyGlass", nullptr)) SendMessageA(spy, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Runs before ClearRecord and the snapshot, so what it draws is part of "before" and what it
    // posts is not counted.
    if (row.prepare) row.prepare(*this);
    control_->ClearRecord();
    const std::vector<COLORREF> before = Screen();
    Record request = row.make();
    // WordAt(0) is the request code written by the Record constructor.
    const bool statusFree = !FieldAtOffsetTwo(request.WordAt(0));
    if (statusFree) request.Word(2, kUnchanged);
    const WORD status = Send(request);
    // An explicit status is always compared. With kUnchanged, the sentinel must come back only
    // when offset 2 was free; otherwise nothing about the status is asserted.
    if (row.status != kUnchanged) {
      EXPECT_EQ(status, row.status);
    } else if (statusFree) {
      EXPECT_EQ(status, kUnchanged);
    }
    // Only non-zero opcodes count as a post.
    const bool posted = [&] {
      for (WORD opcode : PostedOpcodes())
        if (opcode != 0) return true;
      return false;
    }();
    const bool changed = Screen() != before;
    switch (row.effect) {
      case Effect::kNothing:
        EXPECT_FALSE(posted);
        EXPECT_FALSE(changed);
        break;
      // kScreen also rules out posts, so a request that both draws and posts needs kAdapter or
      // kAny.
      case Effect::kScreen:
        EXPECT_TRUE(changed);
        EXPECT_FALSE(posted);
        break;
      // The screen is not looked at for kAdapter.
      case Effect::kAdapter:
        EXPECT_TRUE(posted);
        break;
      case Effect::kAny:
        break;
    }
  }
}

TEST_F(Requests, ColourCodesOutOfRangeDrawColourOneAndSpecialCodesGoThroughTheTable) {
  // Each code colours text (request 31, word 12) and then a vector (request 5, word 10). Codes 300
  // and -30 must give palette entry 1, -5 entry 8, and 2 entry 2. The SHORT goes through
  // static_cast<WORD>, so -5 is sent as 0xFFFB.
  struct Case {
    SHORT code;
    COLORREF drawn;
  } cases[] = {{300, PaletteColour(1)}, {-5, PaletteColour(8)}, {-30, PaletteColour(1)}, {2, PaletteColour(2)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Send(Clear(0));
    Record text(31, 20);
    text.Word(2, 1).Word(4, 1).Word(8, 5).Word(10, 7).Word(12, static_cast<WORD>(c.code)).Text(14, "#####");
    Send(text);
    // Presence only: one pixel of the colour anywhere in the 120 by 60 corner passes. The Clear
    // before each draw keeps the previous case's pixels out.
    EXPECT_TRUE(Shows(RECT{0, 0, 120, 60}, c.drawn));
    Send(Clear(0));
    Record vector(5, 14);
    Send(vector.Word(2, 10).Word(4, 200).Word(6, 150).Word(8, 200).Word(10, static_cast<WORD>(c.code)));
    // The line at driver y 200 is searched for over the top-left 200 by 400 pixels.
    EXPECT_TRUE(Shows(RECT{0, 0, 200, 400}, c.drawn));
  }
}

TEST_F(Requests, TextRequestsStopAtTheirBounds) {
  // Past 100 buffered characters the rest is dropped: 100 and 101 write the same line.
  auto menuLine = [&](int characters) {
    Send(Rec(13, 4).Word(2, 0));
    for (int i = 0; i < characters; ++i) Send(Rec(9, 4).Word(2, i < 100 ? 'W' : 'X'));
    Send(Rec(10, 4));
    return Screen();
  };
  const std::vector<COLORREF> hundred = menuLine(100);
  EXPECT_TRUE(menuLine(101) == hundred);
  // A NUL ends the text of 31: blanks follow up to the count.
  Send(Clear(0));
  Record nul(31, 20);
  // The explicit length 5 keeps the NUL and the BBB after it in the string. The result must look
  // like "A" followed by four blanks.
  nul.Word(2, 0).Word(4, 0).Word(8, 5).Word(10, 7).Word(12, 0).Text(14, std::string("A\0BBB", 5));
  Send(nul);
  Record blanks(31, 20);
  blanks.Word(2, 0).Word(4, 0).Word(8, 5).Word(10, 7).Word(12, 0).Text(14, "A    ");
  // Taken before blanks is sent; blanks has only been built so far.
  const std::vector<COLORREF> withNul = Screen();
  Send(Clear(0));
  Send(blanks);
  EXPECT_EQ(Screen(), withNul);
}

TEST_F(Requests, HostCountsAreBoundedBeforeIndexing) {
  // Counts far past what a record can hold: the driver reads no further than its limits.
  Record vectors(97, 6 + 22 * 512);
  vectors.Word(4, 60000);
  for (size_t i = 0; i < 512; ++i) vectors.Word(6 + 22 * i, 1).Long(18 + 22 * i, 10).Word(26 + 22 * i, 1);
  Send(vectors);
  // Room for 4096 points of 8 bytes after a 10-byte header, with the count word at 8 set to 65535.
  Record polyline(133, 10 + 8 * 4096);
  polyline.Word(2, 1).Word(4, 2).Word(8, 65535);
  Send(polyline);
  Record polygon(101, 106);
  polygon.Word(2, 3).Word(6, 65535).Word(104, 1);
  Send(polygon);
  Record gdiPolygon(6, 58);
  gdiPolygon.Word(2, 3).Word(6, 65535);
  Send(gdiPolygon);
  // A text count of 65535 against 255 bytes of text room.
  Record text(31, 14 + 255);
  text.Word(8, 65535);
  Send(text);
  Record item(12, 6 + 255);
  item.Word(4, 65535);
  // Selects a menu line so request 12 has a line to write.
  Send(Rec(13, 4).Word(2, 0));
  Send(item);
  // After all the oversized counts, the driver must still answer a redraw of viewport 0 with 1.
  EXPECT_EQ(Send(Redraw(0, 0)), 1);
}

TEST_F(Requests, HoldKeepsTheAccelerationStateAcrossRequests) {
  // Counts recorded acceleration calls with function number 1004 since the last ClearRecord.
  auto resets = [&] {
    size_t n = 0;
    for (const hwpl16::Call& call : control_->calls()) n += call.function == 1004;  // orvResetAll
    return n;
  };
  // Request 67 alone gives one reset.
  Send(Rec(67, 4));
  EXPECT_EQ(resets(), 1u) << "every request ends with a reset";
  control_->ClearRecord();
  // Mode 3 at offset 10 holds the state, so neither this request nor the next 67 resets. Mode -3
  // releases the hold, and that request itself resets once.
  Send(Rec(23, 12).Word(10, 3));
  Send(Rec(67, 4));
  EXPECT_EQ(resets(), 0u) << "held";
  Send(Rec(23, 12).Word(10, static_cast<WORD>(-3)));
  EXPECT_EQ(resets(), 1u);
  // Interactive: a redraw with flag bit 1 answers at once.
  Send(Rec(23, 12).Word(10, 1));
  control_->ClearRecord();
  // Flag value 2 is bit 1: the redraw returns 1 and nothing is posted.
  EXPECT_EQ(Send(Redraw(2, 0)), 1);
  EXPECT_TRUE(control_->posts().empty());
  // The counterpart of mode 1, following the 3 and -3 pair above.
  Send(Rec(23, 12).Word(10, static_cast<WORD>(-1)));
}

TEST_F(Requests, MessageBoxAnswersDecideTheStatus) {
  struct Case {
    int answer;
    WORD status;
  } cases[] = {{IDOK, 1}, {IDCANCEL, 0}};
  for (const Case& c : cases) {
    host::user::ClearRecords();
    host::user::ScriptAnswerMessageBox(c.answer);
    Record message(51, 6 + 1024);
    // Word 4 set to 1 gives the caption "Message". With it left 0, as in alert below, the caption
    // is "Alert".
    message.Word(4, 1).Text(6, "Regenerate?");
    EXPECT_EQ(Send(message), c.status);
    ASSERT_EQ(host::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(host::user::MessageBoxes()[0].text, "Regenerate?");
    EXPECT_EQ(host::user::MessageBoxes()[0].caption, "Message");
  }
  host::user::ClearRecords();
  Record alert(51, 6 + 1024);
  alert.Text(6, "Careful");
  Send(alert);
  EXPECT_EQ(host::user::MessageBoxes().at(0).caption, "Alert");
}

TEST_F(Requests, RenderIdentificationAndFullRepaint) {
  Record identification(2001, 86);
  Send(identification);
  // The reply is read back from the record's own bytes after Send, and either of the two values
  // passes.
  EXPECT_TRUE(identification.WordAt(2) == 0x0A50 || identification.WordAt(2) == 0x0B50);
  // 136 draws the lists again after the window was wiped.
  Send(VectorBatch({{1, 10, 10, 150, 120, 1}}));
  Send(Redraw(8, 0));
  ASSERT_GT(Drawn(kViewport), 0u);
  const std::vector<COLORREF> drawn = Pixels(kViewport);
  RECT client = {0, 0, kWidthPixels, kHeightPixels};
  // Wipes the whole client area with the background brush, so only request 136 can bring the lines
  // back.
  FillRect(dc_, &client, background_);
  Record repaint(136, 6);
  // The device context handle goes as the 32-bit value at offset 2.
  repaint.Long(2, static_cast<LONG>(reinterpret_cast<UINT_PTR>(dc_)));
  Send(repaint);
  EXPECT_TRUE(Pixels(kViewport) == drawn);
}

TEST_F(Requests, CopyIntoTheBackingCopy) {
  Record line(5, 14);
  Send(line.Word(2, 10).Word(4, 300).Word(6, 150).Word(8, 300).Word(10, 2));
  // The backing copy's device context is read from the device word kCopyDC.
  auto copy = reinterpret_cast<HDC>(static_cast<UINT_PTR>(DeviceDword(kCopyDC)));
  ASSERT_NE(copy, nullptr);
  // Driver y 300 from the bottom is screen row kHeightPixels-1-300. x 80 lies on the line from 10
  // to 150.
  const int y = kHeightPixels - 1 - 300;
  // Drawing with request 5 alone must not reach the backing copy. Request 135 with the window
  // handle then copies the line into it.
  ASSERT_NE(GetPixel(copy, 80, y), PaletteColour(2)) << "not mirrored";
  Record request(135, 6);
  request.Long(2, static_cast<LONG>(reinterpret_cast<UINT_PTR>(window_)));
  Send(request);
  EXPECT_EQ(GetPixel(copy, 80, y), PaletteColour(2));
}

}  // namespace
}  // namespace cad_module::testing

namespace cad_module::testing {
namespace {

TEST_F(Requests, PolylineStyleBit14AlsoDrawsIntoTheBackingCopy) {
  auto copy = reinterpret_cast<HDC>(static_cast<UINT_PTR>(DeviceDword(kCopyDC)));
  ASSERT_NE(copy, nullptr);
  // Non-white pixels in the 200 by 150 backing area.
  auto drawnInBacking = [&] {
    size_t drawn = 0;
    for (LONG y = 0; y < 150; ++y)  // the viewport is the top left of the window
      for (LONG x = 0; x < 200; ++x) drawn += GetPixel(copy, x, y) != RGB(255, 255, 255);
    return drawn;
  };
  Send(Polyline(1, 2, 0, {{10, 10}, {150, 10}, {150, 100}}));
  EXPECT_EQ(drawnInBacking(), 0u) << "style 0 draws through the adapter only";
  Send(Polyline(1, 2, 0x4000, {{10, 10}, {150, 10}, {150, 100}}));
  // With bit 14 (0x4000), the segments from x 10 to 150 and from y 10 to 100 cover 140 and 90
  // units, and at one pixel per unit that gives at least 230 pixels.
  EXPECT_GE(drawnInBacking(), 140u + 90u);
}

}  // namespace
}  // namespace cad_module::testing
