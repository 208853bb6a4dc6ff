// The state packets: posted to the adapter, never stored in display lists.
#include <windows.h>

#include <utility>

#include "hardware_internal.h"

namespace cad_hw {
namespace {

// CadLinePattern reads this table, and any index at or past CAD_LINE_PATTERNS gives 0xFFFF
// instead.
const WORD kLinePatterns[CAD_LINE_PATTERNS] = {0xCCCC, 0x6666, 0x8888, 0xFFFF, 0xCCCC, 0x6666, 0xAAAA, 0xCCCC};
constexpr DWORD kFillStipple = 0xF0F0F0F0;

// opcode, value, context: the four-word packets.
UINT Short(WORD* out, WORD opcode, WORD value, DWORD context) {
  // A short packet is four words: the opcode, one value word, and the context in words 2 and 3.
  // Longer packets start with this header and add their operands from word 4.
  out[0] = opcode;
  out[1] = value;
  PutContext(out + 2, context);
  return 4;
}

}  // namespace
}  // namespace cad_hw

using namespace cad_hw;

extern "C" {

WORD CadLinePattern(UINT index) { return index < CAD_LINE_PATTERNS ? kLinePatterns[index] : 0xFFFF; }

DWORD CadLinePattern32(UINT index) {
  // The 16-bit pattern is repeated in both halves, so 0x6666 becomes 0x66666666.
  DWORD pattern = CadLinePattern(index);
  return pattern | pattern << 16;
}

UINT CadBuildClipRect(WORD* out, DWORD context, LONG x0, LONG y0, LONG x1, LONG y1) {
  // The corners are ordered first, so the packet always holds the minimum before the maximum. Both
  // y values go out one less, and every value is cut to 16 bits: (5, 20, 1, 10) is sent as 1, 9,
  // 5, 19.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  Short(out, CAD_OP_CLIP_RECT, 0, context);
  out[4] = static_cast<WORD>(x0);
  out[5] = static_cast<WORD>(y0 - 1);
  out[6] = static_cast<WORD>(x1);
  out[7] = static_cast<WORD>(y1 - 1);
  return 8;
}

UINT CadBuildWindow(WORD* out, DWORD context, LONG x0, LONG y0, LONG x1, LONG y1, BOOL wide) {
  // The narrow form stores four 16-bit words, giving 8 words in all. The wide form stores four
  // DWORDs from word 4, giving 12.
  Short(out, wide ? CAD_OP_WINDOW32 : CAD_OP_WINDOW16, 0, context);
  const LONG values[4] = {x0, y0, x1, y1};
  for (int i = 0; i < 4; ++i) {
    if (wide)
      PutDword(out + 4 + 2 * i, static_cast<DWORD>(values[i]));
    else
      out[4 + i] = static_cast<WORD>(values[i]);
  }
  return wide ? 12 : 8;
}

UINT CadBuildBufferSelect(WORD* out, DWORD context, BYTE a, BYTE b) {
  // a becomes the high byte and b the low one, so (1, 2) gives the value 0x0102.
  return Short(out, CAD_OP_BUFFER_SELECT, static_cast<WORD>(b | a << 8), context);
}

UINT CadBuildLinePattern(WORD* out, DWORD context, UINT index) {
  return Short(out, CAD_OP_LINE_PATTERN, CadLinePattern(index), context);
}

UINT CadBuildFillPattern(WORD* out, DWORD context, BOOL on, int colourCode) {
  // Two packets are written back to back. The fill pattern (header plus the stipple DWORD) takes
  // words 0 to 5, and the fill colour (header plus three colour DWORDs) takes words 6 to 15, so
  // callers need 16 words.
  Short(out, CAD_OP_FILL_PATTERN, on ? 1 : 0, context);
  PutDword(out + 4, kFillStipple);
  Short(out + 6, CAD_OP_FILL_COLOUR, 0, context);
  DWORD values[3];
  CadColourValues(colourCode, values);
  for (int i = 0; i < 3; ++i) PutDword(out + 10 + 2 * i, values[i]);
  return 16;
}

UINT CadBuildHighlightBracket(WORD* out, DWORD context, BOOL on) {
  return Short(out, CAD_OP_HIGHLIGHT, on ? 1 : 0, context);
}

UINT CadBuildClear(WORD* out, DWORD context, WORD value) {
  // After the header, a DWORD 1 fills words 4 and 5, giving 6 words.
  Short(out, CAD_OP_CLEAR, value, context);
  PutDword(out + 4, 1);
  return 6;
}

UINT CadBuildSurfaceMode(WORD* out, DWORD context, WORD mode) { return Short(out, CAD_OP_SURFACE_MODE, mode, context); }

UINT CadBuildInitialSequence(WORD* out, DWORD context) {
  // n is the running offset of the seven packets: six short ones of 4 words and one clear of 6, 30
  // words in all.
  UINT n = Short(out, 0x0E00, 0, context);
  n += Short(out + n, CAD_OP_LINE_PATTERN, 0xCCCC, context);
  n += CadBuildClear(out + n, context, 0);
  n += Short(out + n, 0x0400, 0x003F, context);
  n += Short(out + n, CAD_OP_BUFFER_SELECT, 0, context);
  n += Short(out + n, 0x1700, 1, context);
  n += Short(out + n, 0x1900, 1, context);
  return n;
}

BOOL CadPostClipRect(LONG x0, LONG y0, LONG x1, LONG y1) {
  DWORD context = CadCurrentContext();
  WORD words[8];
  // Because of the &&, no packet is built or posted while there is no current context; the answer
  // is then FALSE.
  return context && PostWords(words, CadBuildClipRect(words, context, x0, y0, x1, y1));
}

BOOL CadPostWindow(LONG x0, LONG y0, LONG x1, LONG y1) {
  DWORD context = CadCurrentContext();
  WORD words[12];
  // Twelve words hold the wide form; the hardware's wide flag chooses which form is built.
  return context && PostWords(words, CadBuildWindow(words, context, x0, y0, x1, y1, Hw().wide));
}

BOOL CadPostBufferSelect(BYTE a, BYTE b) {
  DWORD context = CadCurrentContext();
  WORD words[4];
  // The buffer select also needs a smooth-capable adapter; otherwise nothing is posted.
  if (!context || !Hw().description.smoothCapable) return FALSE;
  return PostWords(words, CadBuildBufferSelect(words, context, a, b));
}

BOOL CadPostLinePattern(UINT index) {
  DWORD context = CadCurrentContext();
  WORD words[4];
  return context && PostWords(words, CadBuildLinePattern(words, context, index));
}

BOOL CadPostFillPattern(BOOL on, int colourCode) {
  DWORD context = CadCurrentContext();
  WORD words[16];
  return context && PostWords(words, CadBuildFillPattern(words, context, on, colourCode));
}

BOOL CadPostHighlightBracket(BOOL on) {
  DWORD context = CadCurrentContext();
  WORD words[4];
  return context && PostWords(words, CadBuildHighlightBracket(words, context, on));
}

BOOL CadPostClear(WORD value) {
  DWORD context = CadCurrentContext();
  WORD words[6];
  return context && PostWords(words, CadBuildClear(words, context, value));
}

// Unlike the others, this passes the current context on without checking it here.
BOOL CadPostSurfaceMode(WORD mode) { return PostSurfaceModeOn(CadCurrentContext(), mode); }

}  // extern "C"
