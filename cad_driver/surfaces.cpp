// Surfaces: a rendering context, its light-source block and its clip list, the
// copy of the rectangles last installed, and which surface is current.
#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "hardware_internal.h"
#include "hwpl32.h"

namespace cad_hw {
namespace {

// Creates, initialises, clips and releases rendering surfaces, and tracks which one is current in
// the shared hardware state. Each surface holds a rendering context, a clip list, a light-source
// block and its own copy of the last installed rectangles. CadSurfaceCreate allocates all of these
// and sets ready, which CadSurfaceInitialise and CadSurfaceInstallClip require.
// CadSurfaceInstallClip grows the copy and the clip list only when a larger count arrives, then
// hands orvSetCL a little-endian ClipBlock. PostSurfaceModeOn skips a mode already posted on the
// same context, so Release and Reset forget that context to make the next post go through.
// kNoColour is the lastColour every new surface starts with.
constexpr SHORT kNoColour = 0x7FFF;

// The clip block of orvSetCL: count, three zeros, the rectangles, their box;
// all 32-bit.
class ClipBlock {
 public:
  // malloc may fail and leave bytes_ null; callers must check data() before calling Fill, as
  // CadSurfaceInstallClip does.
  explicit ClipBlock(UINT count) : bytes_(static_cast<BYTE*>(std::malloc(Size(count)))), count_(count) {}
  ~ClipBlock() { std::free(bytes_); }
  ClipBlock(const ClipBlock&) = delete;
  ClipBlock& operator=(const ClipBlock&) = delete;
  // A 16-byte header, 16 bytes per rectangle and a 16-byte bounding box: two rectangles need 16 +
  // 32 + 16 = 64 bytes.
  static size_t Size(UINT count) { return 16 + 16 * static_cast<size_t>(count) + 16; }
  BYTE* data() const { return bytes_; }

  // rects holds count_ groups of four SHORTs (left, top, right, bottom), widened to LONG. Each
  // rectangle is ordered, then its left and top are clamped at zero: (10, 5, 2, -3) becomes left
  // 2, right 10, top -3, bottom 5, and is stored as (2, 0, 10, 5).
  void Fill(const SHORT* rects) {
    Put(0, count_);
    Put(4, 0);
    Put(8, 0);
    Put(12, 0);
    // The box starts at the opposite extremes so that the first rectangle sets it. It would stay
    // at these values for count_ zero, but CadSurfaceInstallClip never passes zero.
    LONG box[4] = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (UINT i = 0; i < count_; ++i) {
      LONG left = rects[4 * i], top = rects[4 * i + 1], right = rects[4 * i + 2], bottom = rects[4 * i + 3];
      if (left > right) std::swap(left, right);
      if (top > bottom) std::swap(top, bottom);
      if (left < 0) left = 0;
      if (top < 0) top = 0;
      DWORD at = 16 + 16 * i;
      Put(at, left);
      Put(at + 4, top);
      Put(at + 8, right);
      Put(at + 12, bottom);
      if (left < box[0]) box[0] = left;
      if (top < box[1]) box[1] = top;
      if (right > box[2]) box[2] = right;
      if (bottom > box[3]) box[3] = bottom;
    }
    DWORD at = 16 + 16 * count_;
    for (int i = 0; i < 4; ++i) Put(at + 4 * i, box[i]);
  }

 private:
  // Writes the value least significant byte first, whatever the host byte order; negative values
  // go out in their two's-complement form through the DWORD cast.
  void Put(DWORD offset, LONG value) {
    auto v = static_cast<DWORD>(value);
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<BYTE>(v >> (8 * i));
  }
  BYTE* bytes_;
  UINT count_;
};

// Frees only the handles that are non-zero, then zeroes the whole struct. This clears ready, and a
// second call finds nothing left to free.
void FreeHandles(CadSurface* surface) {
  if (surface->context) orvFreeRC(surface->context);
  if (surface->clipList) orvFreeCL(surface->clipList);
  if (surface->lightSources) orvFreeLSDB(surface->lightSources);
  std::free(surface->rectCopy);
  std::memset(surface, 0, sizeof *surface);
}

}  // namespace

// Returns FALSE for a zero context, for the mode already posted on this context, or when posting
// fails. The cache is updated only after a successful post, so a failed mode is posted again next
// time.
BOOL PostSurfaceModeOn(DWORD context, WORD mode) {
  HardwareState& hw = Hw();
  if (!context || (hw.lastMode == mode && hw.lastModeContext == context)) return FALSE;
  WORD words[4];
  CadBuildSurfaceMode(words, context, mode);
  if (!PostWords(words, 4)) return FALSE;
  hw.lastMode = mode;
  hw.lastModeContext = context;
  return TRUE;
}

void ResetSurfaces() {
  HardwareState& hw = Hw();
  hw.current = nullptr;
  hw.fullScreen = {};
  hw.lastMode = 0xFFFFFFFF;
  // A zero lastModeContext alone guarantees the next post goes through, because PostSurfaceModeOn
  // rejects a zero context before it compares.
  hw.lastModeContext = 0;
}

}  // namespace cad_hw

using namespace cad_hw;

extern "C" {

BOOL CadSurfaceCreate(CadSurface* surface) {
  if (!surface) return FALSE;
  // Zeroing first means that every early return leaves a surface FreeHandles and CadSurfaceRelease
  // can handle; if the hardware is not ready, nothing is allocated.
  std::memset(surface, 0, sizeof *surface);
  if (!Hw().ready) return FALSE;
  surface->context = orvAllocRC(nullptr);
  surface->clipList = orvAllocCL(CAD_SURFACE_FIRST_CLIP_ENTRIES);
  surface->lightSources = orvAllocLSDB(CAD_SURFACE_LIGHT_SOURCES);
  surface->rectCopy = static_cast<SHORT*>(std::calloc(CAD_SURFACE_FIRST_COPY_ENTRIES, 4 * sizeof(SHORT)));
  // Any single allocation failure frees whatever did succeed, leaving the surface zeroed and not
  // ready.
  if (!surface->context || !surface->clipList || !surface->lightSources || !surface->rectCopy) {
    FreeHandles(surface);
    return FALSE;
  }
  surface->lightCount = CAD_SURFACE_LIGHT_SOURCES;
  surface->clipCapacity = CAD_SURFACE_FIRST_CLIP_ENTRIES;
  surface->copyCapacity = CAD_SURFACE_FIRST_COPY_ENTRIES;
  surface->lastColour = kNoColour;
  surface->ready = TRUE;
  // Posts modes 0, 1 and 0 in turn. Consecutive modes differ, so the cache cannot suppress one in
  // favour of the one before it; failures are ignored and TRUE is still returned.
  for (WORD mode : {0, 1, 0}) PostSurfaceModeOn(surface->context, mode);
  return TRUE;
}

BOOL CadSurfaceInitialise(CadSurface* surface, LONG x0, LONG y0, LONG x1, LONG y1) {
  if (!surface || !surface->ready) return FALSE;
  WORD words[CAD_INITIAL_SEQUENCE_WORDS];
  // Each step runs even after an earlier one failed, because the call comes before && ok. The
  // result is TRUE only if all five steps succeed, and words is reused for every packet.
  BOOL ok = PostWords(words, CadBuildInitialSequence(words, surface->context));
  ok = PostWords(words, CadBuildLinePattern(words, surface->context, 0)) && ok;
  // The clip copy gets the corners truncated to SHORT, while the clip-rectangle and window packets
  // below receive the full LONG values.
  SHORT rect[4] = {static_cast<SHORT>(x0), static_cast<SHORT>(y0), static_cast<SHORT>(x1), static_cast<SHORT>(y1)};
  ok = CadSurfaceInstallClip(surface, rect, 1) && ok;
  ok = PostWords(words, CadBuildClipRect(words, surface->context, x0, y0, x1, y1)) && ok;
  ok = PostWords(words, CadBuildWindow(words, surface->context, x0, y0, x1, y1, Hw().wide)) && ok;
  return ok;
}

void CadSurfaceRelease(CadSurface* surface) {
  if (!surface) return;
  HardwareState& hw = Hw();
  // A current surface hands over to the full screen before it is freed. If the surface released is
  // the full screen itself, FreeHandles zeroes it and the last line leaves no current surface.
  if (hw.current == surface && surface != &hw.fullScreen) hw.current = &hw.fullScreen;
  if (hw.lastModeContext == surface->context) hw.lastModeContext = 0;
  FreeHandles(surface);
  if (hw.current == surface) hw.current = nullptr;
}

// Null until the hardware is ready.
CadSurface* CadFullScreenSurface(void) { return Hw().ready ? &Hw().fullScreen : nullptr; }

void CadMakeSurfaceCurrent(CadSurface* surface) {
  HardwareState& hw = Hw();
  // A null argument selects the full screen, or nothing when the hardware is not ready.
  hw.current = surface ? surface : (hw.ready ? &hw.fullScreen : nullptr);
}

CadSurface* CadCurrentSurface(void) { return Hw().current; }

DWORD CadCurrentContext(void) {
  CadSurface* surface = Hw().current;
  // Yields 0 for a released surface too, since FreeHandles clears its ready flag.
  return Hw().ready && surface && surface->ready ? surface->context : 0;
}

BOOL CadSurfaceInstallClip(CadSurface* surface, const SHORT* rects, UINT count) {
  static const SHORT kEmpty[4] = {0, 0, 0, 0};
  if (!surface || !surface->ready || (count && !rects) || count > CAD_MAX_CLIP_RECTS) return FALSE;
  // An empty list installs a single all-zero rectangle, so the block always has at least one
  // entry.
  if (count == 0) {
    rects = kEmpty;
    count = 1;
  }
  ClipBlock block(count);
  if (!block.data()) return FALSE;
  // Everything new is allocated before anything old is given up.
  SHORT* copy = surface->rectCopy;
  // Replaced only when count exceeds the capacity, so capacity never shrinks: with capacity 4, a
  // count of 3 reuses the old buffer.
  if (count > surface->copyCapacity) {
    copy = static_cast<SHORT*>(std::malloc(count * 4 * sizeof(SHORT)));
    if (!copy) return FALSE;
  }
  DWORD clipList = surface->clipList;
  if (count > surface->clipCapacity) {
    clipList = orvAllocCL(static_cast<WORD>(count));
    if (!clipList) {
      if (copy != surface->rectCopy) std::free(copy);
      return FALSE;
    }
  }
  // Commits happen only after both allocations succeeded; each old buffer or list is released only
  // when it was replaced.
  if (copy != surface->rectCopy) {
    std::free(surface->rectCopy);
    surface->rectCopy = copy;
    surface->copyCapacity = static_cast<WORD>(count);
  }
  if (clipList != surface->clipList) {
    orvFreeCL(surface->clipList);
    surface->clipList = clipList;
    surface->clipCapacity = count;
  }
  std::memcpy(surface->rectCopy, rects, count * 4 * sizeof(SHORT));
  surface->installedCount = static_cast<WORD>(count);
  block.Fill(rects);
  // A non-zero result from orvSetCL is taken as success.
  return orvSetCL(surface->context, surface->clipList, block.data()) != 0;
}

}  // extern "C"
