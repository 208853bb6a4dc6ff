/*
 * Builds the driver's private escape requests and decodes their answers. Each typed request packs
 * its code and parameter words little-endian with MakeInput, sends them through Request, which
 * takes a fresh desktop DC and has EscapeOn zero the output before ExtEscape, and then reads fixed
 * offsets from the zeroed or filled buffer. Report turns each ExtEscape result into the optional
 * answered flag. CheckDriverGate instead keeps one DC across the probe, version and depth queries.
 */
#include "driver_escape.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "little_endian.h"

namespace driver {
namespace {

// Buffers are built and read field by field, little-endian, as the driver lays them out.

// An input: the code, then up to eight parameter words or one timing block.
struct Input {
  // MakeInput writes the code plus one word per parameter, so the eight-word mode query uses 36 of
  // these bytes.
  BYTE bytes[64];
  int size;
};

// For example, a code with one parameter gives size 8; the defaults give a 4-byte input holding
// only the code.
Input MakeInput(DWORD code, const DWORD* params = nullptr, int count = 0) {
  // Zero-initialised so the bytes past size are zero.
  Input input{};
  LittleEndianWriter out(input.bytes, sizeof(input.bytes));
  out.Word32(code);
  for (int i = 0; i < count; ++i) out.Word32(params[i]);
  input.size = static_cast<int>(out.size());
  return input;
}

DWORD FirstWord(const BYTE (&out)[4]) { return LittleEndianReader(out, sizeof(out)).Word32(); }

class DesktopDC {
 public:
  // window_ is declared before dc_, so it is initialised first and GetDC receives the desktop
  // window; reordering the members would break this.
  DesktopDC() : window_(GetDesktopWindow()), dc_(GetDC(window_)) {}
  ~DesktopDC() {
    // GetDC can fail, so only a DC actually obtained is released.
    if (dc_) ReleaseDC(window_, dc_);
  }
  // Not copyable, so each DC is released exactly once.
  DesktopDC(const DesktopDC&) = delete;
  DesktopDC& operator=(const DesktopDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

int EscapeOn(HDC dc, const void* input, int inputSize, void* output, int outputSize) {
  // Zeroing happens before the DC check, so even with no DC the caller reads zeros and gets 0.
  if (output && outputSize > 0) memset(output, 0, outputSize);
  if (!dc) return 0;
  return ExtEscape(dc, kEscape, inputSize, static_cast<LPCSTR>(input), outputSize, static_cast<LPSTR>(output));
}

int QueryEscapeSupportOn(HDC dc) {
  if (!dc) return 0;
  BYTE query[4];
  // The QUERYESCSUPPORT input is the escape number itself as one little-endian word.
  LittleEndianWriter(query, sizeof(query)).Word32(kEscape);
  return ExtEscape(dc, QUERYESCSUPPORT, sizeof(query), reinterpret_cast<LPCSTR>(query), 0, nullptr);
}

void Report(bool* answered, int result) {
  // Only a positive ExtEscape result counts as an answer; a null pointer means the caller does not
  // ask.
  if (answered) *answered = result > 0;
}

// A request with a one-word answer.
DWORD AskWord(const Input& input, bool* answered) {
  // EscapeOn has zeroed out, so an unanswered request returns 0.
  BYTE out[4];
  Report(answered, Request(input.bytes, input.size, out, sizeof(out)));
  return FirstWord(out);
}

// A request whose answer callers do not read (still given its tabled room).
// The first answer word (0 when there is none or the driver did not answer).
DWORD Send(const Input& input, int outputSize, bool* answered) {
  // Initialised here because with outputSize 0 a null output is passed and nothing gets zeroed;
  // callers in this file pass 0 or 4, and 0 always yields 0.
  BYTE out[4] = {};
  Report(answered, Request(input.bytes, input.size, outputSize ? out : nullptr, outputSize));
  LittleEndianReader in(out, sizeof(out));
  return outputSize >= 4 ? in.Word32() : 0;
}

// A request answered by one timing block.
TimingBlock AskTiming(const Input& input, bool* answered) {
  BYTE out[kTimingBlockBytes];
  Report(answered, Request(input.bytes, input.size, out, sizeof(out)));
  LittleEndianReader in(out, sizeof(out));
  return ReadTimingBlock(in);
}

}  // namespace

int QueryEscapeSupport() {
  DesktopDC dc;
  return QueryEscapeSupportOn(dc.get());
}

// Only the low half is compared: an answer of 0x1234C4D8 passes just as 0x0000C4D8 does.
bool IsEscapeSignature(int answer) { return LOWORD(answer) == kEscapeSignature; }

bool ProbeEscape() { return IsEscapeSignature(QueryEscapeSupport()); }

int Request(const void* input, int inputSize, void* output, int outputSize) {
  DesktopDC dc;
  return EscapeOn(dc.get(), input, inputSize, output, outputSize);
}

DriverGate CheckDriverGate() {
  // Returned unchanged when the probe fails, so version stays 0 and the depth flag false.
  DriverGate gate{GateResult::NoEscape, 0, false};
  DesktopDC dc;
  if (!IsEscapeSignature(QueryEscapeSupportOn(dc.get()))) return gate;
  BYTE out[4];
  Input version = MakeInput(kVersion);
  // The result is not checked; a silent driver leaves out zeroed, giving version 0, which fails
  // VersionPasses and reports TooOld.
  EscapeOn(dc.get(), version.bytes, version.size, out, sizeof(out));
  gate.version = FirstWord(out);
  if (!VersionPasses(gate.version)) {
    gate.result = GateResult::TooOld;
    return gate;
  }
  gate.result = GateResult::Passed;
  // Exactly the gate version passes but skips this query, leaving onTheFlyDepth false.
  if (VersionAsksDepth(gate.version)) {
    Input depth = MakeInput(kOnTheFlyDepth);
    EscapeOn(dc.get(), depth.bytes, depth.size, out, sizeof(out));
    // The buffer is reused; EscapeOn zeroes it again first.
    gate.onTheFlyDepth = FirstWord(out) != 0;
  }
  return gate;
}

DWORD ReadVersion(bool* answered) { return AskWord(MakeInput(kVersion), answered); }

bool ReadOnTheFlyDepth(bool* answered) { return AskWord(MakeInput(kOnTheFlyDepth), answered) != 0; }

DisplayState ReadDisplayState(bool* answered) {
  // Nine 32-bit fields, read in the struct's order.
  BYTE out[36];
  Input input = MakeInput(kDisplayState);
  Report(answered, Request(input.bytes, input.size, out, sizeof(out)));
  LittleEndianReader in(out, sizeof(out));
  DisplayState state{};
  for (LONG* field : {&state.displayWidth, &state.displayHeight, &state.desktopWidth, &state.desktopHeight,
                      &state.bitsPerPixel, &state.offscreenUsage, &state.zoom, &state.unused, &state.fontDpi})
    *field = in.Long32();
  if (state.zoom == 0) state.zoom = 1;  // every caller divides by it
  return state;
}

VisibleOrigin ReadVisibleOrigin(bool* answered) {
  BYTE out[8];
  Input input = MakeInput(kVisibleOrigin);
  Report(answered, Request(input.bytes, input.size, out, sizeof(out)));
  LittleEndianReader in(out, sizeof(out));
  VisibleOrigin origin{};
  origin.x = in.Long32();
  origin.y = in.Long32();
  return origin;
}

bool CanSetMode(const ModeQuery& m, bool* answered) {
  const DWORD params[8] = {static_cast<DWORD>(m.displayWidth), static_cast<DWORD>(m.displayHeight),
                           static_cast<DWORD>(m.desktopWidth), static_cast<DWORD>(m.desktopHeight),
                           static_cast<DWORD>(m.bitsPerPixel), static_cast<DWORD>(m.offscreenUsage),
                           static_cast<DWORD>(m.zoom),         static_cast<DWORD>(m.lastWord)};
  return AskWord(MakeInput(kModeSettable, params, 8), answered) != 0;
}

void BeginModeChange(bool* answered) {
  // Sent with no output room, so only the answered flag tells whether the driver took it.
  const DWORD param = 0xFFFFFFFF;
  Send(MakeInput(kModeChangeBracket, &param, 1), 0, answered);
}

void EndModeChange(bool* answered) {
  const DWORD param = 0;
  Send(MakeInput(kModeChangeBracket, &param, 1), 0, answered);
}

void FormatModeText(LONG width, LONG height, LONG bitsPerPixel, char (&text)[32]) {
  // Zero-filled first because all 32 bytes go to the driver; 1024, 768, 16 gives "1024x768x16"
  // with zeros after it, and longer text is cut to 31 characters.
  memset(text, 0, sizeof(text));
  snprintf(text, sizeof(text), "%ldx%ldx%ld", static_cast<long>(width), static_cast<long>(height),
           static_cast<long>(bitsPerPixel));
}

bool SwitchDepthOnTheFly(LONG desktopWidth, LONG desktopHeight, LONG bitsPerPixel, bool* answered) {
  char text[32];
  FormatModeText(desktopWidth, desktopHeight, bitsPerPixel, text);
  Input input{};
  LittleEndianWriter out(input.bytes, sizeof(input.bytes));
  out.Word32(kDepthOnTheFly);
  out.Bytes(text, sizeof(text));
  input.size = static_cast<int>(out.size());
  // The input is 36 bytes, code plus text; a nonzero first answer word means the driver changed
  // the depth.
  return Send(input, 4, answered) != 0;
}

bool SetDisplayResolution(LONG width, LONG height, bool* answered) {
  const DWORD params[2] = {static_cast<DWORD>(width), static_cast<DWORD>(height)};
  return Send(MakeInput(kDisplayResolution, params, 2), 4, answered) != 0;
}

// The answer word is read but dropped.
void RequestRestart(bool* answered) { Send(MakeInput(kRestart), 4, answered); }

RefreshRates ReadRefreshRates(LONG width, LONG height, LONG bitsPerPixel, LONG zoom, bool* answered) {
  // The fourth word is always 0, between depth and zoom.
  const DWORD params[5] = {static_cast<DWORD>(width), static_cast<DWORD>(height), static_cast<DWORD>(bitsPerPixel), 0,
                           static_cast<DWORD>(zoom)};
  Input input = MakeInput(kRefreshRates, params, 5);
  // 132 bytes: the count word, then room for 32 rates.
  BYTE out[4 + 4 * kMaxRefreshRates];
  Report(answered, Request(input.bytes, input.size, out, sizeof(out)));
  LittleEndianReader in(out, sizeof(out));
  RefreshRates rates{};
  DWORD count = in.Word32();  // a driver may claim more than the answer holds
  // A claimed count of 40 reads as 32; an unanswered request reads count 0.
  rates.count = count > kMaxRefreshRates ? kMaxRefreshRates : static_cast<int>(count);
  for (int i = 0; i < rates.count; ++i) rates.rates[i] = in.Word32();
  return rates;
}

TimingBlock ReadBuiltInTiming(LONG width, LONG height, LONG bitsPerPixel, LONG zoom, LONG refresh, bool* answered) {
  // The refresh-rate layout with the refresh as a sixth word.
  const DWORD params[6] = {static_cast<DWORD>(width), static_cast<DWORD>(height), static_cast<DWORD>(bitsPerPixel), 0,
                           static_cast<DWORD>(zoom),  static_cast<DWORD>(refresh)};
  return AskTiming(MakeInput(kBuiltInTiming, params, 6), answered);
}

TimingBlock ReadTimingState(bool* answered) { return AskTiming(MakeInput(kTimingState), answered); }

DWORD ProgramTiming(const TimingBlock& timing, bool* answered) {
  Input input{};
  LittleEndianWriter out(input.bytes, sizeof(input.bytes));
  out.Word32(kProgramTiming);
  WriteTimingBlock(out, timing);
  input.size = static_cast<int>(out.size());
  return AskWord(input, answered);
}

DWORD SetTimingSource(TimingSource source, bool* answered) {
  const DWORD param = source;
  return AskWord(MakeInput(kTimingSource, &param, 1), answered);
}

DWORD ReadBoardCount(bool* answered) { return AskWord(MakeInput(kBoardCount), answered); }

BoardDescription ReadBoard(DWORD index, bool* answered) {
  // The index is sent as the single parameter word.
  Input input = MakeInput(kBoardDescription, &index, 1);
  BYTE out[112];
  Report(answered, Request(input.bytes, input.size, out, sizeof(out)));
  LittleEndianReader in(out, sizeof(out));
  BoardDescription board{};
  // Words at 0, 4 and 8 give flags, device and board ids; bytes 12..15 are skipped and the high
  // half of the word at 16 is the clock.
  board.flags = in.Word32();
  board.deviceId = LOWORD(in.Word32());
  board.boardId = LOWORD(in.Word32());
  in.Skip(4);
  board.maxPixelClockMHz = HIWORD(in.Word32());
  // After 20 bytes read, this skips 60 more to reach the name at byte 80.
  in.Skip(80 - in.offset());
  in.Bytes(board.name, sizeof(board.name));
  board.name[sizeof(board.name) - 1] = '\0';
  return board;
}

void ReadMonitorDeviceKey(char (&key)[kDeviceKeyBytes], bool* answered) {
  Input input = MakeInput(kMonitorDeviceKey);
  // The key array is the output buffer itself, zeroed first, so an unanswered request leaves "".
  Report(answered, Request(input.bytes, input.size, key, kDeviceKeyBytes));
  key[kDeviceKeyBytes - 1] = '\0';
}

bool ReadMonitorAnswersDdc(bool* answered) { return AskWord(MakeInput(kMonitorDdc), answered) != 0; }

bool ReadModeSuitsPnpMonitor(bool* answered) { return AskWord(MakeInput(kModeSuitsPnp), answered) != 0; }

POINT CentreInVisiblePart(const DisplayState& state, const VisibleOrigin& origin, LONG width, LONG height) {
  // Guards again because a DisplayState built elsewhere may hold zoom 0 or less; those count as 1.
  const LONG zoom = state.zoom > 0 ? state.zoom : 1;
  // For a 1600x1200 display at zoom 2 the visible part is 800x600; a 400x300 window with origin
  // (100, 50) lands at (300, 200).
  const LONG visibleWidth = state.displayWidth / zoom, visibleHeight = state.displayHeight / zoom;
  POINT at{origin.x, origin.y};
  // A window as wide as or wider than the visible part keeps the origin's x; the same holds for
  // height and y.
  if (visibleWidth > width) at.x += (visibleWidth - width) / 2;
  if (visibleHeight > height) at.y += (visibleHeight - height) / 2;
  return at;
}

}  // namespace driver
