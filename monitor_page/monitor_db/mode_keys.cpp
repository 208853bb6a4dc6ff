/*
 * Plans how a model section's lower-cased mode keys become timings. ModeKeyPlanner::Next takes the
 * first key not yet marked in the shared taken_ array and groups with it every untaken key
 * containing its resolution part, marking each one taken. ChooseTimings sorts the group's keys by
 * their .x (depth) and .z (zoom) suffixes and adds one PlannedTiming per depth and zoom position,
 * each from the best key found through ordered fallbacks. Callers repeat Next until it returns
 * kDone. The two tables below give the timing-section key spellings.
 */
#include "mode_keys.h"

#include <string.h>

#include <initializer_list>

#include "monitor_tree.h"

namespace monitor_db {
namespace {

// Index d of kDepths and kDepthSuffix names the same depth, and index z of kZooms and kZoomSuffix
// names the same zoom. The enums name these indices.
constexpr DWORD kDepths[4] = {8, 16, 24, 32};
constexpr const char* kDepthSuffix[4] = {".x8", ".x16", ".x24", ".x32"};
constexpr DWORD kZooms[3] = {1, 2, 4};
constexpr const char* kZoomSuffix[3] = {".z1", ".z2", ".z4"};
enum { k8, k16, k24, k32 };
enum { kZ1, kZ2, kZ4 };

// For each class of key, the last key of the group that falls into it (-1: none).
struct GroupClasses {
  int plain = -1;
  int depth[4] = {-1, -1, -1, -1};          // ".x<d>", no ".z"
  int zoom[3] = {-1, -1, -1};               // ".z<z>", no ".x"
  int depthZoom[4][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
  int depthZoomed[4] = {-1, -1, -1, -1};    // ".x<d>" with any ".z"
  int zoomWithDepth[3] = {-1, -1, -1};      // ".z<z>" with any ".x"
  bool anyX = false, anyZ = false;
};

// Later keys overwrite earlier ones in each class. For example, "640x480.x16.z2" sets depthZoomed
// and depthZoom for 16 bpp at zoom 2 and zoomWithDepth for zoom 2. A key with ".x" but none of the
// listed depths still sets anyX.
GroupClasses Classify(const char* const* keys, const ModeGroupPlan& plan) {
  GroupClasses c;
  for (int i = 0; i < plan.keyCount; ++i) {
    const int index = plan.keys[i];
    const char* key = keys[index];
    const bool hasX = strstr(key, ".x") != nullptr;
    const bool hasZ = strstr(key, ".z") != nullptr;
    c.anyX = c.anyX || hasX;
    c.anyZ = c.anyZ || hasZ;
    if (!hasX && !hasZ) c.plain = index;
    for (int d = 0; d < 4; ++d) {
      if (!strstr(key, kDepthSuffix[d])) continue;
      if (!hasZ) c.depth[d] = index;
      if (hasZ) c.depthZoomed[d] = index;
      for (int z = 0; z < 3; ++z)
        if (strstr(key, kZoomSuffix[z])) c.depthZoom[d][z] = index;
    }
    for (int z = 0; z < 3; ++z) {
      if (!strstr(key, kZoomSuffix[z])) continue;
      if (!hasX) c.zoom[z] = index;
      if (hasX) c.zoomWithDepth[z] = index;
    }
  }
  return c;
}

// Returns the first candidate that is a key index, meaning not negative, or -1 when there is none.
int FirstOf(std::initializer_list<int> candidates) {
  for (int key : candidates)
    if (key >= 0) return key;
  return -1;
}

// 32 bits per pixel falls back on the 24-bit keys when it has none of its own.
int DepthKey(const GroupClasses& c, int d) { return d == k32 && c.depth[k32] < 0 ? c.depth[k24] : c.depth[d]; }
// Zoomed keys use the same fallback: 32 bits borrows the 24-bit row only when it has no zoomed key
// at all.
const int* DepthZoomKeys(const GroupClasses& c, int d) {
  if (d == k32 && c.depthZoom[k32][kZ1] < 0 && c.depthZoom[k32][kZ2] < 0 && c.depthZoom[k32][kZ4] < 0)
    return c.depthZoom[k24];
  return c.depthZoom[d];
}

// Tries the depth itself first, then the others from nearest to farthest. DepthKey's fallback
// applies to each, so 32 bpp can still resolve to a 24-bit key.
int NearestDepthKey(const GroupClasses& c, int d) {
  static constexpr int kOrder[4][4] = {{k8, k16, k24, k32}, {k16, k8, k24, k32}, {k24, k16, k8, k32}, {k32, k24, k16, k8}};
  for (int other : kOrder[d])
    if (DepthKey(c, other) >= 0) return DepthKey(c, other);
  return -1;
}

// Skips the depth itself, and for each other depth prefers its unzoomed key over a zoomed one.
int NearestOtherDepthKey(const GroupClasses& c, int d) {
  static constexpr int kOrder[4][3] = {{k16, k24, k32}, {k8, k24, k32}, {k16, k8, k32}, {k24, k16, k8}};
  for (int other : kOrder[d]) {
    if (c.depth[other] >= 0) return c.depth[other];
    if (c.depthZoomed[other] >= 0) return c.depthZoomed[other];
  }
  return -1;
}

// Zoom 1 tries 2 then 4, zoom 2 tries 1 then 4, and zoom 4 tries 2 then 1, each preferring a key
// without a depth.
int NearestZoomKey(const GroupClasses& c, int z) {
  static constexpr int kOrder[3][2] = {{kZ2, kZ4}, {kZ1, kZ4}, {kZ2, kZ1}};
  for (int other : kOrder[z]) {
    if (c.zoom[other] >= 0) return c.zoom[other];
    if (c.zoomWithDepth[other] >= 0) return c.zoomWithDepth[other];
  }
  return -1;
}

// A missing key (-1) adds nothing and returns false, which ChooseTimings turns into kNoKeyChosen.
// At most 4 x 3 timings are added, which fits kMaxGroupTimings.
bool Add(ModeGroupPlan* plan, int key, DWORD depth, DWORD zoom) {
  if (key < 0) return false;
  plan->timings[plan->timingCount++] = {key, depth, zoom};
  return true;
}

}  // namespace

// Covers twelve of the fifteen fields; H_OVERSCAN, V_OVERSCAN and OVERSCAN_ENABLE have no
// timing-section key.
const TimingKey kTimingKeys[kTimingKeyCount] = {
    {"PIXEL_CLK", "PIXEL_CLK   =   ", &TimingBlock::pixelClock},
    {"H_DISP", "H_DISP   =   ", &TimingBlock::hDisp},
    {"H_FPORCH", "H_FPORCH   =   ", &TimingBlock::hFrontPorch},
    {"H_SYNC", "H_SYNC   =   ", &TimingBlock::hSync},
    {"H_BPORCH", "H_BPORCH   =   ", &TimingBlock::hBackPorch},
    {"H_SYNC_POL", "H_SYNC_POL   =   ", &TimingBlock::hSyncPolarity},
    {"V_DISP", "V_DISP   =   ", &TimingBlock::vDisp},
    {"V_FPORCH", "V_FPORCH   =   ", &TimingBlock::vFrontPorch},
    {"V_SYNC", "V_SYNC   =   ", &TimingBlock::vSync},
    {"V_BPORCH", "V_BPORCH   =   ", &TimingBlock::vBackPorch},
    {"V_SYNC_POL", "V_SYNC_POL   =   ", &TimingBlock::vSyncPolarity},
    {"INTERLACE_ENABLE", "INTERLACE_ENABLE  =   ", &TimingBlock::interlaceEnable},
};

const char* const kTimingFieldNames[kTimingFieldCount] = {
    "PIXEL_CLK", "H_DISP",   "H_FPORCH",   "H_SYNC",          "H_BPORCH",         "H_OVERSCAN", "V_DISP",    "V_FPORCH",
    "V_SYNC",    "V_BPORCH", "V_OVERSCAN", "OVERSCAN_ENABLE", "INTERLACE_ENABLE", "H_SYNC_POL", "V_SYNC_POL"};

// ntsc and pal are checked first. Otherwise the leading digits give the width, so "1024x768.x8"
// gives 1024. The digit loop stops once width reaches 100000, keeping it far from int overflow. A
// key with no leading digit gives -1.
LONG ResolutionOfModeKey(const char* lowerKey) {
  if (!strncmp(lowerKey, "ntsc", 4)) return kResNtsc;
  if (!strncmp(lowerKey, "pal", 3)) return kResPal;
  int width = 0;
  const char* p = lowerKey;
  for (; *p >= '0' && *p <= '9' && width < 100000; ++p) width = width * 10 + (*p - '0');
  return p == lowerKey ? -1 : ResolutionOfWidth(width);
}

PlanStatus ModeKeyPlanner::Next(ModeGroupPlan* plan) {
  // failedKey_ is set before any failure return, so each status reports the key that opened its
  // group.
  int first = 0;
  while (first < count_ && taken_[first]) ++first;
  failedKey_ = first < count_ ? first : -1;
  if (first == count_) return PlanStatus::kDone;

  // The resolution part: the first key up to its first separator character.
  const char* opener = keys_[first];
  // With '.' as the separator, "640x480.x8" gives the part "640x480". A key without the separator
  // is its own part.
  const char* separator = strchr(opener, separator_);
  const size_t partLength = separator ? static_cast<size_t>(separator - opener) : strlen(opener);
  char part[kMaxModeKeyLength + 1];
  // The length is checked before memcpy so the part always fits its 30-byte buffer.
  if (strlen(opener) > kMaxModeKeyLength) return PlanStatus::kKeyTooLong;
  memcpy(part, opener, partLength);
  part[partLength] = 0;

  plan->keyCount = 0;
  plan->timingCount = 0;
  // A key joins when it contains the part anywhere, not only at its start. Keys are marked taken
  // as they join, so they stay taken even if a later check fails the group.
  for (int i = first; i < count_; ++i) {
    if (taken_[i] || (i != first && !strstr(keys_[i], part))) continue;
    if (plan->keyCount == kMaxGroupKeys) return PlanStatus::kTooManyKeys;
    if (strlen(keys_[i]) > kMaxModeKeyLength) return PlanStatus::kKeyTooLong;
    plan->keys[plan->keyCount++] = i;
    taken_[i] = true;
  }
  // A group whose first key names no resolution is still consumed, and it is returned with no
  // timings.
  plan->resolution = ResolutionOfModeKey(opener);
  if (plan->resolution < 0) return PlanStatus::kGroup;
  return ChooseTimings(plan);
}

PlanStatus ModeKeyPlanner::ChooseTimings(ModeGroupPlan* plan) const {
  const GroupClasses c = Classify(keys_, *plan);
  const char* opener = keys_[plan->keys[0]];
  // 640 x 480 and 800 x 600 take zooms 1 and 2 only; other resolutions also take zoom 4.
  const bool twoZooms = strstr(opener, "640x480") || strstr(opener, "800x600");
  const int positions = twoZooms ? 2 : 3;

  // A lone key, or a group with no suffixes, gives a single timing with depth 0 and zoom 0 from
  // the first key.
  if (plan->keyCount == 1 || (!c.anyX && !c.anyZ)) {
    Add(plan, plan->keys[0], 0, 0);
    return PlanStatus::kGroup;
  }
  bool ok = true;
  if (c.anyX) {
    const bool anyZoomKey = c.zoom[kZ1] >= 0 || c.zoom[kZ2] >= 0 || c.zoom[kZ4] >= 0;
    for (int d = 0; d < 4 && ok; ++d) {
      const int* dz = DepthZoomKeys(c, d);
      const int found = (dz[kZ1] >= 0) + (dz[kZ2] >= 0) + (dz[kZ4] >= 0);
      const int depthKey = DepthKey(c, d);
      // A depth gets one timing per zoom position when it has two zoomed keys, or one zoomed key
      // plus an unzoomed one, or when the group has any zoom-only key; otherwise it gets one
      // timing at zoom 0. Example: the group "800x600", "800x600.x8", "800x600.x16.z1",
      // "800x600.x16.z2". Here 8 bpp takes .x8 at zoom 0, 16 bpp takes .z1 and .z2 for zooms 1 and
      // 2, and 24 and 32 bpp take the plain key.
      if (found >= 2 || (found >= 1 && depthKey >= 0) || anyZoomKey) {
        for (int p = 0; p < positions && ok; ++p)
          ok = Add(plan,
                   FirstOf({dz[p], depthKey, c.zoom[p], c.plain, NearestDepthKey(c, d), NearestZoomKey(c, p)}),
                   kDepths[d], kZooms[p]);
      } else {
        ok = Add(plan, FirstOf({dz[kZ1], dz[kZ2], dz[kZ4], depthKey, c.plain, NearestOtherDepthKey(c, d)}),
                 kDepths[d], 0);
      }
    }
  } else {
    // A group with zoom keys only makes one timing per position, with depth 0.
    for (int p = 0; p < positions && ok; ++p)
      ok = Add(plan, FirstOf({c.zoom[p], c.plain, NearestZoomKey(c, p)}), 0, kZooms[p]);
  }
  // ok turns false at the first timing with no key, and that stops both loops.
  return ok ? PlanStatus::kGroup : PlanStatus::kNoKeyChosen;
}

}  // namespace monitor_db
