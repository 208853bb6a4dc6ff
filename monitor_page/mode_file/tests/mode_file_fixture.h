// Shared pieces of the mode file tests: a station with boards configured on its adapter, a monitor tree built in
// code, and an independent little-endian builder for expected and hand-made files.
#pragma once

#include <gtest/gtest.h>
#include <host/adapter.h>
#include <host_testing/station_fixture.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "mode_file/mode_file.h"

namespace mode_file::testing {

// Bytes in file order.
class Bytes {
 public:
  // Values are stored low byte first, and anything above 16 bits is masked away.
  Bytes& U16(unsigned value) {
    bytes_ += static_cast<char>(value & 0xFF);
    bytes_ += static_cast<char>((value >> 8) & 0xFF);
    return *this;
  }
  // The low half goes first, then the high half.
  Bytes& U32(unsigned value) { return U16(value & 0xFFFF).U16(value >> 16); }
  // A text in a field of `size` bytes, the rest zero.
  Bytes& Text(const std::string& text, size_t size) {
    // A longer text is cut to the field with no terminator. A shorter one is zero-padded, so the
    // 19-character signature fills 32 bytes.
    std::string field = text.substr(0, size);
    field.resize(size, '\0');
    bytes_ += field;
    return *this;
  }
  Bytes& Raw(const std::string& raw) {
    bytes_ += raw;
    return *this;
  }
  size_t size() const { return bytes_.size(); }
  const std::string& str() const { return bytes_; }

 private:
  std::string bytes_;
};

// 32 + 2 + 2 + 4 + 4*2 = 48 bytes, matching kHeaderSize. Tests pass 0xFFFF for an empty slot and
// can give a wrong signature or version.
inline Bytes Header(unsigned slot0, unsigned slot1, unsigned slot2, unsigned slot3,
                    const std::string& signature = "Orvane OVX INF file", unsigned version = 200) {
  Bytes b;
  b.Text(signature, 32).U16(version).U16(0).U32(0).U16(slot0).U16(slot1).U16(slot2).U16(slot3);
  return b;
}

// 2 + 2 + 32 + 64 + 4 + 2 + 2 = 108 bytes, matching kBoardRecordSize.
inline Bytes BoardRecord(unsigned boardId, const std::string& boardName, const std::string& monitorName,
                         unsigned count, unsigned modeOffset, unsigned reserved = 0) {
  Bytes b;
  b.U16(boardId).U16(0).Text(boardName, 32).Text(monitorName, 64).U32(reserved).U16(count).U16(modeOffset);
  return b;
}

// The fifteen timing fields of a mode record: the clock in 32 bits, the rest in 16.
inline Bytes ModeRecord(unsigned width, unsigned height, unsigned interlaced, unsigned refresh, unsigned lineRate,
                        unsigned depthMask, unsigned zoomMask, const std::vector<unsigned>& timing) {
  // Seven fields plus a zero reserved word make 16 bytes, then a 4-byte clock and fourteen 2-byte
  // fields follow, for 48 in all. at() throws when fewer than fifteen timing values are given.
  Bytes b;
  b.U16(width).U16(height).U16(interlaced).U16(refresh).U16(lineRate).U16(depthMask).U16(zoomMask).U16(0);
  b.U32(timing.at(0));
  for (size_t i = 1; i < 15; ++i) b.U16(timing.at(i));
  return b;
}

// Overscans and enables stay zero. The sync polarities default to horizontal 1 and vertical 0.
inline TimingBlock Timing(LONG clock, LONG hDisp, LONG hfp, LONG hsync, LONG hbp, LONG vDisp, LONG vfp, LONG vsync,
                          LONG vbp, LONG hPol = 1, LONG vPol = 0) {
  TimingBlock t{};
  t.pixelClock = clock;
  t.hDisp = hDisp;
  t.hFrontPorch = hfp;
  t.hSync = hsync;
  t.hBackPorch = hbp;
  t.vDisp = vDisp;
  t.vFrontPorch = vfp;
  t.vSync = vsync;
  t.vBackPorch = vbp;
  t.hSyncPolarity = hPol;
  t.vSyncPolarity = vPol;
  return t;
}

// Vga totals 800 by 525. Svga totals 1056 by 628, with both polarities 0.
inline TimingBlock Vga(LONG clock = 25175) { return Timing(clock, 640, 16, 96, 48, 480, 10, 2, 33); }
inline TimingBlock Svga() { return Timing(40000, 800, 40, 128, 88, 600, 1, 4, 23, 0, 0); }

struct NodeRecipe {
  LONG resolution;
  DWORD depth;
  DWORD zoom;
  DWORD interlaced;
  TimingBlock block;
};

// Owns a monitor tree and a board list that TearDown frees, so each test starts empty on a fresh
// station.
class ModeFileTest : public host::testing::StationTest {
 protected:
  static constexpr const char* kFolder = "C:\\MON";
  static constexpr const char* kPath = "C:\\MON\\OVX.INF";
  static constexpr WORD kBoardId = 0x0301;
  static constexpr const char* kBoardName = "Orvane OVX 4000";

  void SetUp() override {
    StationTest::SetUp();
    // kPath lives in this folder. An error from CreateDirectoryA is ignored.
    CreateDirectoryA(kFolder, nullptr);
  }
  void TearDown() override {
    monitor_db::FreeMonitorTree(&tree_);
    FreeBoardEntries(&list_);
    StationTest::TearDown();
  }

  static host::adapter::Board MakeBoard(DWORD flags, WORD boardId, const std::string& name) {
    host::adapter::Board board;
    board.flags = flags;
    board.boardId = boardId;
    board.name = name;
    return board;
  }
  // The rest of the adapter configuration is kept and only the boards are replaced. If Configure
  // fails, its error text is shown.
  static void UseBoards(const std::vector<host::adapter::Board>& boards) {
    host::adapter::Config config = host::adapter::CurrentConfig();
    config.boards = boards;
    std::string error;
    ASSERT_TRUE(host::adapter::Configure(config, &error)) << error;
  }

  // A model appended to its manufacturer (created at the end of the list when new); nodes in timing order.
  monitor_db::MonitorModel* AddModel(const std::string& manufacturer, const std::string& name, DWORD handle,
                                     const std::vector<NodeRecipe>& nodes) {
    // Walks the manufacturers by name while `last` tracks the tail, so a new manufacturer is
    // linked after it. When the tree is empty, the new one becomes its head.
    monitor_db::MonitorManufacturer* maker = tree_;
    monitor_db::MonitorManufacturer* last = nullptr;
    for (; maker && manufacturer != maker->name; maker = maker->next) last = maker;
    if (!maker) {
      maker = monitor_db::NewManufacturer(manufacturer.c_str());
      maker->prev = last;
      (last ? last->next : tree_) = maker;
    }
    monitor_db::MonitorModel* model = monitor_db::NewModel(name.c_str());
    model->displayHandle = handle;
    // The model is linked in at the head of the manufacturer's model list.
    model->next = maker->models;
    if (maker->models) maker->models->prev = model;
    maker->models = model;
    for (const NodeRecipe& recipe : nodes) {
      monitor_db::MonitorTiming* node = monitor_db::NewTiming();
      node->resolution = recipe.resolution;
      node->depth = recipe.depth;
      node->zoom = recipe.zoom;
      node->interlaced = recipe.interlaced;
      node->block = recipe.block;
      // Each recipe is added with AppendOldestTiming, so the nodes keep the order they were given
      // in.
      monitor_db::AppendOldestTiming(model, node);
    }
    return model;
  }

  // These helpers read and write kPath on the station directly, bypassing the mode file code.
  std::string FileBytes() const { return ReadStationFile(kPath); }
  void WriteFileBytes(const std::string& bytes) const { WriteStationFile(kPath, bytes); }
  bool FileExists(const std::string& path) const { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  monitor_db::MonitorManufacturer* tree_ = nullptr;
  BoardEntryList list_;
};

}  // namespace mode_file::testing
