// Start-up checks, the hardware description, set-up and release, and the three
// ways of posting packets to the adapter.
#include <windows.h>

#include <cstring>

#include "hardware_internal.h"
#include "hwpl32.h"
#include "message_text.h"

namespace cad_hw {

// The one state record of the process, built on first call from the member defaults, so it starts
// not started, not ready and with an empty batch.
HardwareState& Hw() {
  static HardwareState state;
  return state;
}

namespace {

// The display drivers of the adapter that the accelerated path works with;
// the comparison is case-sensitive, as the boot section is written by Setup.
const char* const kAcceleratedDrivers[] = {"ovx8.drv", "ovx16.drv", "ovx24.drv", "ovxqcdp.drv", "ovxmodes.drv"};
// This name is refused with its own message before the accepted list is tried.
const char kUnsupportedDriver[] = "ovx24pp.drv";

// Room for the longest accepted name and its terminator, and more: a longer
// name is read truncated to 15 characters, which matches none of the names.
constexpr DWORD kDriverNameBuffer = 16;

// Hardware-description fields.
constexpr DWORD kColourModeOffset = 4;
constexpr BYTE kColourModeMask = 0xF0;
constexpr BYTE kColourModeNoSmooth = 0x10;
// The description holds, at this byte offset, a little-endian 32-bit handle to the screen block,
// whose words 0 and 2 are the width and height and whose byte 4 holds the screen flags.
constexpr DWORD kScreenBlockOffset = 29;
constexpr BYTE kScreenPalette = 0x04;
constexpr BYTE kScreenSmoothOff = 0x08;
constexpr BYTE kScreenSmoothAllowed = 0x10;

// The two statuses below are the only load failures that show a message; any other failing status
// returns FALSE silently.
constexpr WORD kLoadMode = 2;
constexpr WORD kLoadStatusMissing = 100;
constexpr WORD kLoadStatusNo3D = 101;

// The id is recorded before the box is shown; with no owner, the window that has the focus owns
// the box.
void ShowStartupMessage(HWND owner, UINT id, UINT* messageShown) {
  if (messageShown) *messageShown = id;
  MessageBoxA(owner ? owner : GetFocus(), LoadCadText(id).text, LoadCadText(CAD_MSG_CAPTION).text,
              MB_OK | MB_ICONEXCLAMATION);
}

// 0 when the boot section names an accelerated driver, else the message to show.
UINT CheckDisplayDriver() {
  // A missing key reads as "none", which matches no list entry and so gives
  // CAD_MSG_NOT_OVX_DRIVER.
  char name[kDriverNameBuffer] = {};
  GetPrivateProfileStringA("boot", "display.drv", "none", name, sizeof name, "system.ini");
  if (std::strcmp(name, kUnsupportedDriver) == 0) return CAD_MSG_MODE_NOT_SUPPORTED;
  for (const char* accepted : kAcceleratedDrivers)
    if (std::strcmp(name, accepted) == 0) return 0;
  return CAD_MSG_NOT_OVX_DRIVER;
}

// Little-endian read: bytes 0x20, 0x03 at the offset give 0x0320, that is 800.
WORD ReadWordAt(const BYTE* block, DWORD offset) { return static_cast<WORD>(block[offset] | block[offset + 1] << 8); }

DWORD ReadDwordAt(const BYTE* block, DWORD offset) {
  return ReadWordAt(block, offset) | static_cast<DWORD>(ReadWordAt(block, offset + 2)) << 16;
}

// Smoothing needs no palette and a colour-mode nibble other than 0x10; it is also withdrawn, with
// a warning, when a nonzero mode lacks the allowed flag or the off flag is set. For example, mode
// 0x20 with flags 0 gives not capable and warning. Palette mode means 8 bits per pixel, otherwise
// 32.
BOOL ReadDescription(CadHwDescription& d) {
  auto* hw = static_cast<const BYTE*>(orvGetFlatPtr(orvGetHwData()));
  if (!hw) return FALSE;
  std::memcpy(d.raw, hw, CAD_HW_DESCRIPTION_BYTES);
  auto* screen = static_cast<const BYTE*>(orvGetFlatPtr(ReadDwordAt(d.raw, kScreenBlockOffset)));
  if (!screen) return FALSE;
  BYTE colourMode = d.raw[kColourModeOffset] & kColourModeMask;
  BYTE flags = screen[4];
  d.paletteMode = (flags & kScreenPalette) != 0;
  d.smoothCapable = !d.paletteMode && colourMode != kColourModeNoSmooth;
  d.smoothWarning = FALSE;
  if ((colourMode != 0 && !(flags & kScreenSmoothAllowed)) || (flags & kScreenSmoothOff)) {
    d.smoothCapable = FALSE;
    d.smoothWarning = TRUE;
  }
  d.screenWidth = ReadWordAt(screen, 0);
  d.screenHeight = ReadWordAt(screen, 2);
  d.bitsPerPixel = d.paletteMode ? 8 : 32;
  return TRUE;
}

// 4097 units of two words give 8194 words. When no flat pointer is obtained, the handle is freed
// and the record reset, so FreePostBuffer later does nothing.
BOOL AllocatePostBuffer(PostBuffer& buffer) {
  buffer.handle = orvAllocBuffer(kBufferUnits);
  if (!buffer.handle) return FALSE;
  buffer.words = static_cast<WORD*>(orvGetFlatPtr(buffer.handle));
  if (!buffer.words) {
    orvFreeBuffer(buffer.handle);
    buffer = {};
    return FALSE;
  }
  buffer.capacityWords = kBufferUnits * 2;
  return TRUE;
}

void FreePostBuffer(PostBuffer& buffer) {
  if (buffer.handle) orvFreeBuffer(buffer.handle);
  buffer = {};
}

}  // namespace

// An odd count gets a zero filler word, then the 32-bit end value 1. For example, n = 5 pads to 6,
// writes the end at words 6 and 7, and posts 6/2 + 1 = 4 units.
BOOL PostWords(const WORD* words, UINT n) {
  HardwareState& hw = Hw();
  PostBuffer& buffer = hw.immediate;
  UINT padded = n + (n & 1);
  if (!hw.ready || !buffer.words || padded + 2 > buffer.capacityWords) return FALSE;
  std::memcpy(buffer.words, words, n * sizeof(WORD));
  if (n & 1) buffer.words[n] = 0;
  PutDword(buffer.words + padded, 1);
  return orvPostBuffer(buffer.handle, padded / 2 + 1, 0) != 0;
}

// A polyline has 4 header words, 2 words per group of up to 32 points (at least one group) and 2
// or 4 words per point. For example, POLYLINE16 with 40 points gives 4 + 2·2 + 80 = 88.
UINT ListPacketWords(WORD opcode, WORD second) {
  switch (opcode) {
    case CAD_OP_COLOUR:
      return CAD_COLOUR_PACKET_WORDS;
    case CAD_OP_POLYLINE16:
    case CAD_OP_POLYLINE32: {
      UINT groups = second == 0 ? 1 : (second + 31u) / 32u;
      return 4 + 2 * groups + (opcode == CAD_OP_POLYLINE16 ? 2u : 4u) * second;
    }
    case CAD_OP_POLYGON16:
      return 4 + 2u * second;
    case CAD_OP_POLYGON32:
      return 4 + 4u * second;
    case CAD_OP_REMOVED:
      return 4 + 2u * second;
    default:
      return 0;
  }
}

}  // namespace cad_hw

using namespace cad_hw;

extern "C" {

// The display driver check, display initialisation and description read are tried in order; the
// first refusal shows its message and stops. The description is stored before loading, so it stays
// readable even when loading fails.
BOOL CadHwStartup(HWND owner, UINT* messageShown) {
  HardwareState& hw = Hw();
  if (messageShown) *messageShown = 0;
  hw.started = FALSE;
  UINT refusal = CheckDisplayDriver();
  if (!refusal && !orvDisplayInit()) refusal = CAD_MSG_NOT_OVX_DRIVER;
  CadHwDescription description = {};
  if (!refusal && !ReadDescription(description)) refusal = CAD_MSG_NOT_OVX_DRIVER;
  if (refusal) {
    ShowStartupMessage(owner, refusal, messageShown);
    return FALSE;
  }
  hw.description = description;
  WORD status = 0;
  if (!orvLoadHWPL(kLoadMode, &status)) {
    if (status == kLoadStatusMissing)
      ShowStartupMessage(owner, CAD_MSG_HWPL_MISSING, messageShown);
    else if (status == kLoadStatusNo3D)
      ShowStartupMessage(owner, CAD_MSG_NO_3D, messageShown);
    return FALSE;
  }
  hw.started = TRUE;
  return TRUE;
}

const CadHwDescription* CadHwGetDescription(void) { return &Hw().description; }

// Returns the current ready state, without touching anything, when not started (FALSE) or already
// set up (TRUE).
BOOL CadHwSetUp(BOOL wideCoordinates) {
  HardwareState& hw = Hw();
  if (!hw.started || hw.ready) return hw.ready;
  hw.wide = wideCoordinates;
  hw.batchLength = 0;
  if (!AllocatePostBuffer(hw.immediate) || !AllocatePostBuffer(hw.batch)) {
    FreePostBuffer(hw.immediate);
    FreePostBuffer(hw.batch);
    return FALSE;
  }
  // Posting needs the buffers; the surface's own packets need `ready`.
  hw.ready = TRUE;
  // A failed surface undoes everything: ready is cleared and both buffers are freed.
  if (!CadSurfaceCreate(&hw.fullScreen)) {
    hw.ready = FALSE;
    FreePostBuffer(hw.immediate);
    FreePostBuffer(hw.batch);
    return FALSE;
  }
  hw.current = &hw.fullScreen;
  // The full-screen surface spans inclusive corners, so 1280×1024 gives 0..1279 and 0..1023.
  CadSurfaceInitialise(&hw.fullScreen, 0, 0, hw.description.screenWidth - 1, hw.description.screenHeight - 1);
  return TRUE;
}

// The surface is released while its packets can still be posted, before the buffers go; the loaded
// library is unloaded only when start-up succeeded.
void CadHwRelease(void) {
  HardwareState& hw = Hw();
  if (hw.ready) CadSurfaceRelease(&hw.fullScreen);
  FreePostBuffer(hw.immediate);
  FreePostBuffer(hw.batch);
  hw.batchLength = 0;
  hw.ready = FALSE;
  ResetSurfaces();
  if (hw.started) orvUnLoadHWPL();
  hw.started = FALSE;
}

BOOL CadHwReady(void) { return Hw().ready; }
BOOL CadHwWideCoordinates(void) { return Hw().wide; }

BOOL CadPostImmediate(const WORD* words, UINT n) {
  if (!words || n == 0 || n > CAD_BATCH_WORDS) return FALSE;
  return PostWords(words, n);
}

// An append that would overflow flushes first; the flush always zeroes the length, so the copy
// then starts at the batch's beginning.
BOOL CadBatchAppend(const WORD* words, UINT n) {
  HardwareState& hw = Hw();
  if (!hw.ready || !words || n == 0 || n > CAD_BATCH_WORDS) return FALSE;
  if (hw.batchLength + n > CAD_BATCH_WORDS) CadBatchFlush();
  std::memcpy(hw.batch.words + hw.batchLength, words, n * sizeof(WORD));
  hw.batchLength += n;
  return TRUE;
}

UINT CadBatchLength(void) { return Hw().batchLength; }

void CadSetFlushHooks(const CadFlushHooks* hooks) { Hw().hooks = hooks ? *hooks : CadFlushHooks{}; }

// With no batch, no set-up or a minimised host, the batch is discarded, not kept, and FALSE is
// returned. Otherwise the full-screen surface is made current for the post, and the previous
// current surface is restored afterwards.
BOOL CadBatchFlush(void) {
  HardwareState& hw = Hw();
  if (!hw.ready || hw.batchLength == 0 || (hw.hooks.hostMinimised && hw.hooks.hostMinimised())) {
    hw.batchLength = 0;
    return FALSE;
  }
  CadSurface* remembered = hw.current;
  CadMakeSurfaceCurrent(&hw.fullScreen);
  if (hw.hooks.prepareSurfaces) hw.hooks.prepareSurfaces();
  // The batch ends with the word 1; the count of one unit is what the adapter
  // has always been given for a batch (it follows the end word).
  hw.batch.words[hw.batchLength] = 1;
  // High word of the 32-bit end; 8192 words plus these two fit the 8194-word buffer.
  hw.batch.words[hw.batchLength + 1] = 0;
  BOOL posted = orvPostBuffer(hw.batch.handle, 1, 0) != 0;
  hw.batchLength = 0;
  CadPostLinePattern(0);
  orvResetAll();
  if (hw.hooks.restoreCurrent) hw.hooks.restoreCurrent();
  CadMakeSurfaceCurrent(remembered);
  return posted;
}

// Words 2 and 3 of each packet take the context. The walk stops at an end or filler opcode, an
// unknown opcode, or a packet running past usedWords, and returns how many packets were rewritten.
UINT CadRewriteContexts(WORD* words, UINT usedWords, DWORD context) {
  UINT rewritten = 0;
  UINT at = 0;
  while (at + 4 <= usedWords) {
    WORD opcode = words[at];
    if (opcode == 1 || opcode == 0x0101) break;
    UINT length = ListPacketWords(opcode, words[at + 1]);
    if (length == 0 || length > usedWords - at) break;
    PutContext(words + at + 2, context);
    ++rewritten;
    at += length;
  }
  return rewritten;
}

// Units are 32 bits, two words each, so at most 4097 units fit the immediate buffer.
BOOL CadPostLeafBuffer(const WORD* words, UINT units) {
  HardwareState& hw = Hw();
  PostBuffer& buffer = hw.immediate;
  if (!hw.ready || !words || units == 0 || !buffer.words || units > buffer.capacityWords / 2) return FALSE;
  std::memcpy(buffer.words, words, units * 2 * sizeof(WORD));
  return orvPostBuffer(buffer.handle, units, 0) != 0;
}

// The leaf is copied so that its stored contexts stay unchanged, then rewritten for the current
// context and closed with two 0x0101 words. For example, usedWords = 10 posts 6 units, covering
// words 0 to 11.
BOOL CadReplayLeaf(const WORD* words, UINT usedWords, UINT primitives) {
  HardwareState& hw = Hw();
  DWORD context = CadCurrentContext();
  PostBuffer& buffer = hw.immediate;
  if (!words || primitives == 0 || usedWords == 0 || !context || !buffer.words) return FALSE;
  // The words, the filler word and the padding to whole units must fit.
  if (usedWords + 2 > buffer.capacityWords) return FALSE;
  PostSurfaceModeOn(context, 0);
  std::memcpy(buffer.words, words, usedWords * sizeof(WORD));
  CadRewriteContexts(buffer.words, usedWords, context);
  buffer.words[usedWords] = 0x0101;
  buffer.words[usedWords + 1] = 0x0101;
  return orvPostBuffer(buffer.handle, usedWords / 2 + 1, 0) != 0;
}

}  // extern "C"
