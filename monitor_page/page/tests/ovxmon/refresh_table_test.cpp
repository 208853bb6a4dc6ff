// The refresh table's arithmetic: the highest refresh of a model at a width, which timings count, and the mask.
#include <windows.h>

#include <gtest/gtest.h>

#include "monitor_db/monitor_tree.h"
#include "monitor_page.h"

namespace {

using monitor_db::MonitorModel;
using monitor_db::MonitorTiming;

// resolution is the width index. clockKHz goes into pixelClock, and the totals go into hDisp and
// vDisp.
struct TimingSpec {
  LONG resolution;
  DWORD zoom;
  DWORD interlaced;
  LONG clockKHz, hTotal, vTotal;
};

// A model whose timings have the given totals (all of it in the display part, porches and syncs zero).
MonitorModel* MakeModel(std::initializer_list<TimingSpec> specs) {
  MonitorModel* model = monitor_db::NewModel("test");
  for (const TimingSpec& spec : specs) {
    MonitorTiming* timing = monitor_db::NewTiming();
    timing->resolution = spec.resolution;
    timing->zoom = spec.zoom;
    timing->interlaced = spec.interlaced;
    timing->block.pixelClock = spec.clockKHz;
    timing->block.hDisp = spec.hTotal;
    timing->block.vDisp = spec.vTotal;
    // Appends each spec, so a model's timings follow the order of the list.
    monitor_db::AppendOldestTiming(model, timing);
  }
  return model;
}

struct RefreshCase {
  const char* name;
  std::initializer_list<TimingSpec> timings;
  int width;
  DWORD expected;
};

// Worked cases: 25175 kHz over 800 x 525 is 59.94 Hz, rounded to 60. For 1024 the rates 60.0 and
// 75.02 give the higher, 75. At 1280, 50.38 interlaced beats 5.56 and is returned as 50 with
// 0x10000 set. Zoom 2 and 4 are ignored, and a zero total gives nothing. A width whose index the
// model has no timing for, or a width with no index, gives 0.
TEST(RefreshTable, HighestRefreshAtWidth) {
  const RefreshCase cases[] = {
      {"rounded to nearest", {{0, 0, 0, 25175, 800, 525}}, 640, 60},
      {"the best of several", {{2, 0, 0, 65000, 1344, 806}, {2, 1, 0, 78750, 1312, 800}}, 1024, 75},
      {"interlaced best marked", {{4, 0, 1, 44900, 1688, 528}, {4, 0, 0, 10000, 1688, 1066}}, 1280, 50 | 0x10000},
      {"zoom 2 never counts", {{2, 2, 0, 78750, 1312, 800}}, 1024, 0},
      {"zoom 4 never counts", {{2, 4, 0, 78750, 1312, 800}}, 1024, 0},
      {"zero totals give nothing", {{0, 0, 0, 25175, 0, 525}, {0, 0, 0, 25175, 800, 0}}, 640, 0},
      {"another width", {{0, 0, 0, 25175, 800, 525}}, 800, 0},
      {"a width without an index", {{0, 0, 0, 25175, 800, 525}}, 720, 0},
  };
  for (const RefreshCase& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorModel* model = MakeModel(c.timings);
    EXPECT_EQ(HighestRefreshAtWidth(model, c.width), c.expected);
    monitor_db::FreeModel(model);
  }
  // No model gives 0.
  EXPECT_EQ(HighestRefreshAtWidth(nullptr, 640), 0u);
}

TEST(RefreshTable, MaskHasABitForEachWidthWithARefresh) {
  // The block the page would share. SetMaskFromModel writes through g_page.pPageBlock, so the
  // pointer must be set first and cleared afterwards.
  DWORD block[4] = {1, 2, 63, 4};
  g_page.pPageBlock = block;
  // 640 at zoom 0 and 1600 at zoom 1 (162000 kHz over 2160 x 1250 is 60 Hz) count. The 1024 timing
  // is at zoom 2, so its bit stays clear even though the old mask 63 had it.
  MonitorModel* model = MakeModel({{0, 0, 0, 25175, 800, 525}, {2, 2, 0, 78750, 1312, 800}, {5, 1, 0, 162000, 2160, 1250}});
  SetMaskFromModel(model);
  EXPECT_EQ(block[PAGE_BLOCK_MASK], (1u << 0) | (1u << 5)) << "640 and 1600; 1024 only zoomed";
  EXPECT_EQ(block[PAGE_BLOCK_WIDTH], 1u);
  SetMaskFromModel(nullptr);
  EXPECT_EQ(block[PAGE_BLOCK_MASK], (1u << 0) | (1u << 5)) << "no model leaves the mask";
  monitor_db::FreeModel(model);
  // Clearing the global keeps later tests from writing through a pointer to this finished stack
  // array.
  g_page.pPageBlock = nullptr;
}

}  // namespace
