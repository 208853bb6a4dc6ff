// Mode entries from timing nodes (masks, rates), board identity, and matching a model against a board entry.
#include <gtest/gtest.h>

#include <functional>

#include "mode_file_fixture.h"

namespace mode_file::testing {
namespace {

// Builds a timing node with only the fields the writer reads set; the value-initialised rest stays
// zero.
monitor_db::MonitorTiming Node(LONG resolution, DWORD depth, DWORD zoom, DWORD interlaced, const TimingBlock& block) {
  monitor_db::MonitorTiming node{};
  node.resolution = resolution;
  node.depth = depth;
  node.zoom = zoom;
  node.interlaced = interlaced;
  node.block = block;
  return node;
}

// A recognised depth (8, 16, 24, 32) or zoom (1, 2, 4) maps to its single bit. Any other value,
// whether 0 or an unlisted one like 15, 12, 3 or 8, falls back to the full mask: 15 for depth, 7
// for zoom.
TEST(ModeEntryMasks, DepthAndZoomMapToTheirBitsAndUnboundToEvery) {
  const std::pair<DWORD, DWORD> depths[] = {{8, 1}, {16, 2}, {24, 4}, {32, 8}, {0, 15}, {15, 15}, {12, 15}};
  for (auto [depth, mask] : depths) EXPECT_EQ(DepthMaskOf(depth), mask) << "depth " << depth;
  const std::pair<DWORD, DWORD> zooms[] = {{1, 1}, {2, 2}, {4, 4}, {0, 7}, {3, 7}, {8, 7}};
  for (auto [zoom, mask] : zooms) EXPECT_EQ(ZoomMaskOf(zoom), mask) << "zoom " << zoom;
}

// VGA worked through: the horizontal total is 640+16+96+48 = 800 and the vertical total is
// 480+10+2+33 = 525. So the line rate is 25175/800 = 31.47, stored as 31, and the refresh is
// 25175000/(800*525) = 59.94, stored as 59. For the wide case, 5000000/2160 gives 2314, and
// 5000000000/(2160*1250) gives 1851.
TEST(ModeEntryRates, AreTruncatedOverWideProductsAndZeroWithoutATotal) {
  struct Case {
    const char* name;
    TimingBlock timing;
    DWORD refresh, lineRate;
  };
  // Clearing all four vertical parts makes the vertical total 0, which must zero both rates and
  // not just the refresh.
  TimingBlock noVertical = Vga();
  noVertical.vDisp = noVertical.vFrontPorch = noVertical.vSync = noVertical.vBackPorch = 0;
  TimingBlock noHorizontal = Vga();
  noHorizontal.hDisp = noHorizontal.hFrontPorch = noHorizontal.hSync = noHorizontal.hBackPorch = 0;
  const Case cases[] = {
      {"25175 kHz over 800 x 525", Vga(), 59, 31},  // 59.94 and 31.47, truncated
      {"25200 kHz over 800 x 525", Vga(25200), 60, 31},
      // 5 000 000 kHz x 1000 overflows 32 bits; the result does not.
      {"a clock whose product needs 64 bits", Timing(5000000, 1600, 64, 192, 304, 1200, 1, 3, 46), 1851, 2314},
      {"vertical total 0", noVertical, 0, 0},
      {"horizontal total 0", noHorizontal, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 99 sentinels show that StoredRates writes both outputs, even in the zero-total cases.
    DWORD refresh = 99, lineRate = 99;
    StoredRates(c.timing, &refresh, &lineRate);
    EXPECT_EQ(refresh, c.refresh);
    EXPECT_EQ(lineRate, c.lineRate);
  }
}

// The writer zeroes both overscans and the overscan enable, and sets interlaceEnable from the
// node's interlaced marking rather than from the block.
TEST(ModeEntryBuild, TakesTheWriterValuesFromTheNode) {
  TimingBlock block = Vga();
  block.hOverscan = 8;
  block.vOverscan = 4;
  block.overscanEnable = 1;
  block.interlaceEnable = 1;  // the I/NI marking decides, not this value
  ModeEntry mode{};
  // Depth 0 and zoom 0 are unbound, so the masks come out as every depth (15) and every zoom (7).
  ASSERT_EQ(BuildModeEntry(Node(monitor_db::kRes640x480, 0, 0, 0, block), &mode), 1);
  EXPECT_EQ(mode.width, 640u);
  EXPECT_EQ(mode.height, 480u);
  EXPECT_EQ(mode.interlaced, 0u);
  EXPECT_EQ(mode.depthMask, 15u);
  EXPECT_EQ(mode.zoomMask, 7u);
  EXPECT_EQ(mode.timing.hOverscan, 0);
  EXPECT_EQ(mode.timing.vOverscan, 0);
  EXPECT_EQ(mode.timing.overscanEnable, 0);
  EXPECT_EQ(mode.timing.interlaceEnable, 0);

  // A bound depth of 32 and zoom of 4 each give one bit (8 and 4). A marking of 1 sets both the
  // interlaced field and interlaceEnable.
  ASSERT_EQ(BuildModeEntry(Node(monitor_db::kRes1600x1200, 32, 4, 1, Vga()), &mode), 1);
  EXPECT_EQ(mode.width, 1600u);
  EXPECT_EQ(mode.height, 1200u);
  EXPECT_EQ(mode.interlaced, 1u);
  EXPECT_EQ(mode.timing.interlaceEnable, 1);
  EXPECT_EQ(mode.depthMask, 8u);
  EXPECT_EQ(mode.zoomMask, 4u);

  // The television resolutions have no table size: the mode takes the timing's display area.
  ASSERT_EQ(BuildModeEntry(Node(monitor_db::kResPal, 0, 0, 1, Timing(14750, 768, 16, 64, 96, 288, 2, 3, 19)), &mode),
            1);
  EXPECT_EQ(mode.width, 768u);
  EXPECT_EQ(mode.height, 288u);
}

class BoardIdentityTest : public ModeFileTest {};

TEST_F(BoardIdentityTest, TheCurrentBoardIsTheFirstActiveOne) {
  struct Case {
    const char* name;
    std::vector<host::adapter::Board> boards;
    int found;
    WORD boardId;
    const char* boardName;
  };
  // In the "only bit 0 counts" row, 0xFFFFFFFE has bit 0 clear, so the second board is the first
  // active one. Forty characters are cut to 31 so that the terminator fits the 32-byte field.
  const Case cases[] = {
      {"one active board", {MakeBoard(1, 0x0301, "One")}, 1, 0x0301, "One"},
      {"the first is not active", {MakeBoard(0, 1, "Idle"), MakeBoard(5, 2, "Second"), MakeBoard(1, 3, "Third")}, 1,
       2, "Second"},
      {"only bit 0 counts", {MakeBoard(0xFFFFFFFE, 1, "Even"), MakeBoard(0x80000001u, 2, "Odd")}, 1, 2, "Odd"},
      {"a name longer than its field is cut to 31 characters",
       {MakeBoard(1, 9, std::string(40, 'L'))}, 1, 9, "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"},
      {"no active board", {MakeBoard(0, 1, "Idle")}, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The adapter is reconfigured for each case, and `board` is re-zeroed, so no name from an
    // earlier row can leak into the next.
    UseBoards(c.boards);
    BoardIdentity board{};
    ASSERT_EQ(CurrentBoard(&board), c.found);
    if (!c.found) continue;
    EXPECT_EQ(board.boardId, c.boardId);
    EXPECT_STREQ(board.name, c.boardName);
  }
  // Here the driver reports no board count at all, which differs from a board list with none
  // active. CurrentBoard and ActiveBoards must both come back empty.
  host::adapter::Faults noBoards;
  noBoards.noBoards = true;
  host::adapter::SetFaults(noBoards);
  BoardIdentity board{};
  EXPECT_EQ(CurrentBoard(&board), 0) << "the driver counts no board";
  EXPECT_TRUE(ActiveBoards().empty());
}

class MatchModel : public ModeFileTest {};

// The entry the writer makes for a model matches it; each row changes the entry or the model in one way.
TEST_F(MatchModel, EveryTimingNeedsAnEqualModeEntry) {
  struct Case {
    const char* name;
    std::function<void(BoardEntry&)> changeEntry;
    std::function<void(monitor_db::MonitorTiming&)> changeNode;
    int expected;
  };
  // One generic lambda serves as the no-op for both the entry hook and the node hook.
  auto none = [](auto&) {};
  const Case cases[] = {
      {"as written", none, none, 1},
      {"width differs", [](BoardEntry& e) { e.modes[0].width = 800; }, none, 0},
      {"height differs", [](BoardEntry& e) { e.modes[0].height = 600; }, none, 0},
      {"interlaced differs", [](BoardEntry& e) { e.modes[0].interlaced = 1; }, none, 0},
      {"a timing field differs", [](BoardEntry& e) { e.modes[0].timing.vBackPorch += 1; }, none, 0},
      {"the entry has an overscan", [](BoardEntry& e) { e.modes[0].timing.hOverscan = 2; }, none, 0},
      {"refresh and line rate are not compared", [](BoardEntry& e) { e.modes[0].refresh = e.modes[0].lineRate = 1; },
       none, 1},
      {"depth 8 needs bit 0", [](BoardEntry& e) { e.modes[0].depthMask = 14; }, none, 0},
      {"depth 8 in a wider mask", [](BoardEntry& e) { e.modes[0].depthMask = 3; }, none, 1},
      {"zoom 1 needs bit 0", [](BoardEntry& e) { e.modes[0].zoomMask = 6; }, none, 0},
      {"the node's overscans are written as 0", none, [](monitor_db::MonitorTiming& n) { n.block.vOverscan = 9; }, 1},
      {"the node's interlace enable is written from its marking", none,
       [](monitor_db::MonitorTiming& n) { n.block.interlaceEnable = 1; }, 1},
      {"the node's marking differs from the entry", none, [](monitor_db::MonitorTiming& n) { n.interlaced = 1; }, 0},
      {"no entry for the second timing", [](BoardEntry& e) { e.modes.pop_back(); }, none, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tree and list are emptied on every row. That leaves handle 7 as the only model, and
    // list_[0] as the freshly written entry for the current board.
    monitor_db::FreeMonitorTree(&tree_);
    monitor_db::MonitorModel* model =
        AddModel("Acme", "Pro 17", 7,
                 {{monitor_db::kRes640x480, 8, 1, 0, Vga()}, {monitor_db::kRes800x600, 0, 0, 0, Svga()}});
    FreeBoardEntries(&list_);
    ASSERT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 7), 1);
    // The hooks change a copy of the entry and the model's newest node, so list_ stays as written.
    // Node overscans and interlaceEnable are ignored because the writer rewrites them, and refresh
    // and line rate are not compared. A depth mask passes when it holds the node's bit, even with
    // extra bits set.
    BoardEntry entry = list_[0];
    c.changeEntry(entry);
    c.changeNode(*model->newest);
    EXPECT_EQ(MatchesModel(model, entry), c.expected);
  }
}

TEST_F(MatchModel, UnboundDepthAndZoomNeedEveryDepthAndZoomOne) {
  struct Case {
    DWORD depthMask, zoomMask;
    int expected;
  };
  // For an unbound timing, the depth mask needs all four low bits and the zoom mask needs bit 0,
  // and higher bits are ignored. So {0xFF, 0xFFF9} passes, while {7, 7} lacks bit 8, {14, 7} lacks
  // bit 1, and {15, 6} and {15, 0} lack zoom bit 0.
  const Case cases[] = {{15, 7, 1}, {15, 1, 1}, {0xFF, 0xFFF9, 1}, {7, 7, 0}, {14, 7, 0}, {15, 6, 0}, {15, 0, 0}};
  monitor_db::MonitorModel* model = AddModel("Acme", "Any", 5, {{monitor_db::kRes640x480, 0, 0, 0, Vga()}});
  ASSERT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 5), 1);
  EXPECT_EQ(list_[0].modes[0].depthMask, 15u);
  EXPECT_EQ(list_[0].modes[0].zoomMask, 7u);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "depth mask " << c.depthMask << " zoom mask " << c.zoomMask);
    BoardEntry entry = list_[0];
    entry.modes[0].depthMask = c.depthMask;
    entry.modes[0].zoomMask = c.zoomMask;
    EXPECT_EQ(MatchesModel(model, entry), c.expected);
  }
}

TEST_F(MatchModel, BoundZoomsNeedTheirOwnBit) {
  struct Case {
    DWORD zoom, zoomMask;
    int expected;
  };
  // A bound zoom needs only its own bit: 7 holds bit 2, and 3 lacks bit 4.
  const Case cases[] = {{2, 2, 1}, {2, 1, 0}, {2, 7, 1}, {4, 4, 1}, {4, 3, 0}, {1, 1, 1}, {1, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom << " mask " << c.zoomMask);
    monitor_db::FreeMonitorTree(&tree_);
    monitor_db::MonitorModel* model = AddModel("Acme", "Zoomed", 5, {{monitor_db::kRes1024x768, 16, c.zoom, 0, Vga()}});
    // The entry is assembled by hand, so its board id and names stay zero. The rows that expect 1
    // show that matching looks only at the modes.
    BoardEntry entry{};
    ModeEntry mode{};
    ASSERT_EQ(BuildModeEntry(*model->newest, &mode), 1);
    mode.zoomMask = c.zoomMask;
    entry.modes.push_back(mode);
    EXPECT_EQ(MatchesModel(model, entry), c.expected);
  }
}

// This round trip through the file covers an interlaced node, an overscan that the writer drops,
// and an NTSC node whose size comes from its timing's display area.
TEST_F(MatchModel, AModelMatchesTheFileWrittenFromItAfterReadingItBack) {
  TimingBlock withOverscan = Svga();
  withOverscan.hOverscan = 16;
  withOverscan.overscanEnable = 1;
  withOverscan.interlaceEnable = 1;
  monitor_db::MonitorModel* model = AddModel(
      "Acme", "Mixed", 5,
      {{monitor_db::kRes640x480, 0, 0, 1, Vga()}, {monitor_db::kRes800x600, 24, 2, 0, withOverscan},
       {monitor_db::kResNtsc, 0, 0, 1, Timing(14318, 640, 16, 64, 60, 240, 3, 3, 16)}});
  ASSERT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 5), 1);
  BoardEntryList read;
  ASSERT_EQ(ReadModeFile(kPath, &read), 1);
  EXPECT_EQ(MatchesModel(model, read[0]), 1);
  // The other model differs from the file only in its pixel clock (25200 instead of 25175), and
  // that alone prevents a match.
  monitor_db::MonitorModel* other = AddModel("Acme", "Other", 6, {{monitor_db::kRes640x480, 0, 0, 0, Vga(25200)}});
  EXPECT_EQ(MatchesModel(other, read[0]), 0);
}

}  // namespace
}  // namespace mode_file::testing
