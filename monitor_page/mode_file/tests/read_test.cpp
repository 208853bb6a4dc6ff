// Reading OVX.INF: damaged files give 0 with nothing kept and the file unchanged; records are kept only for
// active boards, in slot order.
#include <gtest/gtest.h>

#include "mode_file_fixture.h"

namespace mode_file::testing {
namespace {

// The fifteen timing words in kTimingFieldNames order, starting with PIXEL_CLK in kHz. 640 + 16 +
// 96 + 48 gives 800 clocks a line, and 480 + 10 + 2 + 33 gives 525 lines.
const std::vector<unsigned> kVgaFields = {25175, 640, 16, 96, 48, 0, 480, 10, 2, 33, 0, 0, 0, 1, 0};

// One record for the default board with one mode, the layout the writer makes.
std::string OneBoardFile(const std::string& signature = "Orvane OVX INF file", unsigned version = 200) {
  // The 48-byte header puts slot 0 right after itself, at offset 48, and 0xFFFF marks the other
  // three slots empty. The last two arguments fill the 32-byte signature field and the version
  // word.
  Bytes b = Header(48, 0xFFFF, 0xFFFF, 0xFFFF, signature, version);
  // The board record is 108 bytes, so its single mode starts at 48 + 108 = 156, the offset passed
  // last here.
  b.Raw(BoardRecord(0x0301, "Orvane OVX 4000", "Acme.Pro 17", 1, 156).str());
  // Masks 1 and 1 select 8 bpp and zoom 1. 59 Hz and 31 kHz follow from 25175 kHz over 800 x 525,
  // both truncated.
  b.Raw(ModeRecord(640, 480, 0, 59, 31, 1, 1, kVgaFields).str());
  return b.str();
}

class ModeFileRead : public ModeFileTest {};

// In each case the list must end up holding exactly as many entries as ReadModeFile returns. The
// signature compare ignores letter case and stops at the NUL, but the version must be exactly 200.
TEST_F(ModeFileRead, DamagedOrForeignFilesReadAsNoEntry) {
  const std::string good = OneBoardFile();
  struct Case {
    const char* name;
    std::string bytes;
    int expected;
  };
  // 47 bytes loses the header's last byte, 48 + 100 stops inside the 108-byte board record, and
  // dropping the last byte cuts the 48-byte mode record. A mode offset or count of 0xFFFF reaches
  // past the 204-byte file. A file whose slots are all empty is well formed yet still gives 0.
  const Case cases[] = {
      {"the file as written", good, 1},
      {"signature in other letter case", OneBoardFile("ORVANE ovx inf FILE"), 1},
      {"signature with bytes after its NUL", OneBoardFile(std::string("Orvane OVX INF file\0junk", 24)), 1},
      {"empty file", "", 0},
      {"header one byte short", good.substr(0, 47), 0},
      {"another signature", OneBoardFile("Orvane OVX INF fil"), 0},
      {"signature filling its field without a NUL", OneBoardFile(std::string(32, 'O')), 0},
      {"version 201", OneBoardFile("Orvane OVX INF file", 201), 0},
      {"version 199", OneBoardFile("Orvane OVX INF file", 199), 0},
      {"board record cut short", good.substr(0, 48 + 100), 0},
      {"mode record cut short", good.substr(0, good.size() - 1), 0},
      {"slot offset past the end", Header(4000, 0xFFFF, 0xFFFF, 0xFFFF).str() + good.substr(48), 0},
      {"mode offset past the end",
       Header(48, 0xFFFF, 0xFFFF, 0xFFFF).str() +
           BoardRecord(0x0301, "Orvane OVX 4000", "Acme.Pro 17", 1, 0xFFFF).str() + good.substr(156),
       0},
      {"mode count past the end",
       Header(48, 0xFFFF, 0xFFFF, 0xFFFF).str() +
           BoardRecord(0x0301, "Orvane OVX 4000", "Acme.Pro 17", 0xFFFF, 156).str() + good.substr(156),
       0},
      {"every slot empty", Header(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF).str(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(c.bytes);
    list_.push_back(BoardEntry{});  // whatever the list held is replaced
    EXPECT_EQ(ReadModeFile(kPath, &list_), c.expected) << LastModeFileProblem();
    EXPECT_EQ(list_.size(), static_cast<size_t>(c.expected));
    if (c.expected == 0) {
      // In every failing case here a problem text is left behind, even for the well-formed file
      // whose slots are all empty.
      EXPECT_STRNE(LastModeFileProblem(), "");
    }
    EXPECT_EQ(FileBytes(), c.bytes) << "reading never changes the file";
  }
}

// A missing file and an empty path both give 0, and the stale entry is cleared just as for a
// damaged file.
TEST_F(ModeFileRead, AMissingFileReadsAsNoEntry) {
  list_.push_back(BoardEntry{});
  EXPECT_EQ(ReadModeFile(kPath, &list_), 0);
  EXPECT_TRUE(list_.empty());
  EXPECT_EQ(ReadModeFile("", &list_), 0);
}

TEST_F(ModeFileRead, ARecordReadsIntoItsEntryWithEveryField) {
  Bytes b = Header(48, 0xFFFF, 0xFFFF, 0xFFFF);
  // The board name carries bytes after its NUL, which must not reach the entry. 0xCAFE fills the
  // reserved word so its copy can be checked.
  b.Raw(BoardRecord(0x0301, std::string("Orvane OVX 4000\0xx", 18), "Acme.Pro 17", 1, 156, 0xCAFE).str());
  // Extreme values test for sign extension and clamping: width 0xFFFF, interlaced 5, masks 0x8001
  // and 0xFFFF, a pixel clock with its top bit set, and a polarity of 0xFFFF.
  b.Raw(ModeRecord(0xFFFF, 480, 5, 59, 31, 0x8001, 0xFFFF,
                   {0x80000001u, 640, 16, 96, 48, 3, 480, 10, 2, 33, 4, 1, 1, 0xFFFF, 1})
            .str());
  WriteFileBytes(b.str());
  ASSERT_EQ(ReadModeFile(kPath, &list_), 1) << LastModeFileProblem();
  const BoardEntry& entry = list_.at(0);
  EXPECT_EQ(entry.boardId, 0x0301);
  EXPECT_STREQ(entry.boardName, "Orvane OVX 4000");
  EXPECT_STREQ(entry.monitorName, "Acme.Pro 17");
  EXPECT_EQ(entry.reserved, 0xCAFEu);
  const ModeEntry& mode = entry.modes.at(0);
  EXPECT_EQ(mode.width, 0xFFFFu) << "16-bit words are unsigned";
  EXPECT_EQ(mode.interlaced, 1u) << "the interlaced word is reduced to 1 or 0";
  EXPECT_EQ(mode.depthMask, 0x8001u);
  EXPECT_EQ(mode.zoomMask, 0xFFFFu);
  // pixelClock is a LONG, so 0x80000001 reads back negative. Comparing as DWORD checks that all 32
  // bits arrived.
  EXPECT_EQ(static_cast<DWORD>(mode.timing.pixelClock), 0x80000001u);
  EXPECT_EQ(mode.timing.hOverscan, 3);
  EXPECT_EQ(mode.timing.vOverscan, 4);
  EXPECT_EQ(mode.timing.overscanEnable, 1);
  // The 16-bit word 0xFFFF lands in the LONG field as 65535, not -1.
  EXPECT_EQ(mode.timing.hSyncPolarity, 0xFFFF);
}

// Slot 0 points at the record at 264 and slot 2 at the record at 48. The list follows slot order,
// so First board comes before Second board even though it sits later in the file.
TEST_F(ModeFileRead, RecordsInSlotsZeroAndTwoReadInSlotOrder) {
  UseBoards({MakeBoard(1, 0x0002, "Second board"), MakeBoard(1, 0x0001, "First board")});
  Bytes b = Header(264, 0xFFFF, 48, 0xFFFF);  // slot 0 holds the record written later in the file
  b.Raw(BoardRecord(0x0002, "Second board", "B.Two", 0, 156).str());
  b.Raw(BoardRecord(0x0001, "Orphan", "X.Y", 0, 156).str());  // at 156, no slot refers to it
  // Its single mode sits at 372 = 264 + 108. Second board's mode count of 0 means nothing is read
  // at its offset 156.
  b.Raw(BoardRecord(0x0001, "First board", "A.One", 1, 372).str());
  b.Raw(ModeRecord(640, 480, 0, 59, 31, 15, 7, kVgaFields).str());
  WriteFileBytes(b.str());
  ASSERT_EQ(ReadModeFile(kPath, &list_), 1) << LastModeFileProblem();
  ASSERT_EQ(list_.size(), 2u);
  EXPECT_STREQ(list_[0].monitorName, "A.One");
  EXPECT_EQ(list_[0].modes.size(), 1u);
  EXPECT_STREQ(list_[1].monitorName, "B.Two");
  EXPECT_TRUE(list_[1].modes.empty());
}

// A record is kept only when its identifier matches an active board and its name matches that
// board's name exactly. Active means bit 0 of the flags is set, so flags 3 counts and flags 2 does
// not. A valid file with nothing kept still reads as 0.
TEST_F(ModeFileRead, OnlyRecordsOfActiveBoardsWithTheExactNameAreKept) {
  UseBoards({MakeBoard(1, 0x0010, "Active"), MakeBoard(0, 0x0020, "Inactive"), MakeBoard(3, 0x0030, "Flags3"),
             MakeBoard(2, 0x0040, "Flags2")});
  struct Case {
    const char* name;
    unsigned boardId;
    std::string boardName;
    bool kept;
  };
  const Case cases[] = {
      {"active board", 0x0010, "Active", true},
      {"board that is not active", 0x0020, "Inactive", false},
      {"flags 3: bit 0 set", 0x0030, "Flags3", true},
      {"flags 2: bit 0 clear", 0x0040, "Flags2", false},
      {"name differs only in letter case", 0x0010, "ACTIVE", false},
      {"identifier differs", 0x0011, "Active", false},
      {"no such board", 0x0050, "Missing", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = Header(48, 0xFFFF, 0xFFFF, 0xFFFF);
    b.Raw(BoardRecord(c.boardId, c.boardName, "A.B", 1, 156).str());
    b.Raw(ModeRecord(640, 480, 0, 59, 31, 15, 7, kVgaFields).str());
    WriteFileBytes(b.str());
    EXPECT_EQ(ReadModeFile(kPath, &list_), c.kept ? 1 : 0);
    EXPECT_EQ(list_.size(), c.kept ? 1u : 0u);
  }
}

TEST_F(ModeFileRead, ASkippedRecordIsNotFollowedToItsModes) {
  // The inactive board's mode offset points past the end; skipping the record is not an error.
  UseBoards({MakeBoard(1, 0x0010, "Active"), MakeBoard(0, 0x0020, "Inactive")});
  // Slot 1 at 156 holds the active board, whose mode sits at 264 = 156 + 108.
  Bytes b = Header(48, 156, 0xFFFF, 0xFFFF);
  b.Raw(BoardRecord(0x0020, "Inactive", "A.B", 9, 60000).str());
  b.Raw(BoardRecord(0x0010, "Active", "C.D", 1, 264).str());
  b.Raw(ModeRecord(640, 480, 0, 59, 31, 15, 7, kVgaFields).str());
  WriteFileBytes(b.str());
  ASSERT_EQ(ReadModeFile(kPath, &list_), 1) << LastModeFileProblem();
  ASSERT_EQ(list_.size(), 1u);
  EXPECT_STREQ(list_[0].monitorName, "C.D");
}

// Slot 0 yields a good record, but slot 1 points to 5000, far past the 156-byte file. The whole
// read fails, and the record already taken from slot 0 does not stay in the list.
TEST_F(ModeFileRead, ALaterDamagedSlotDropsWhatWasReadBefore) {
  Bytes b = Header(48, 5000, 0xFFFF, 0xFFFF);
  b.Raw(BoardRecord(0x0301, "Orvane OVX 4000", "Acme.Pro 17", 0, 156).str());
  WriteFileBytes(b.str());
  EXPECT_EQ(ReadModeFile(kPath, &list_), 0);
  EXPECT_TRUE(list_.empty());
}

// A 64-character name fills its 64-byte field with no NUL. The entry keeps the first 63 characters
// and adds the terminator.
TEST_F(ModeFileRead, ANameFillingItsWholeFieldIsCutAndTerminated) {
  const std::string longName(64, 'n');
  Bytes b = Header(48, 0xFFFF, 0xFFFF, 0xFFFF);
  b.Raw(BoardRecord(0x0301, "Orvane OVX 4000", longName, 0, 156).str());
  WriteFileBytes(b.str());
  ASSERT_EQ(ReadModeFile(kPath, &list_), 1);
  EXPECT_EQ(std::string(list_[0].monitorName), longName.substr(0, 63));
}

}  // namespace
}  // namespace mode_file::testing
