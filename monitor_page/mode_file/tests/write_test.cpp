// Writing OVX.INF: the exact layout, which board entries survive, and failures that must leave everything as it was.
#include <gtest/gtest.h>

#include "mode_file_fixture.h"

namespace mode_file::testing {
namespace {

// Tests that do not call UseBoards expect the written record under kBoardId and kBoardName.
class ModeFileWrite : public ModeFileTest {
 protected:
  // The two-timing model of the layout example: 640 x 480 at 8 bpp zoom 1, then 800 x 600 without depth or zoom.
  monitor_db::MonitorModel* AddExampleModel(DWORD handle = 7) {
    // The handle lets WriteModelToModeFile pick this model out of tree_. A depth or zoom of 0
    // makes that timing serve every depth or every zoom.
    return AddModel("Acme", "Pro 17", handle,
                    {{monitor_db::kRes640x480, 8, 1, 0, Vga()}, {monitor_db::kRes800x600, 0, 0, 0, Svga()}});
  }
};

// Compares every byte against the layout built by the fixture's record makers, then reads key
// words straight from the file so the offsets do not rest on those makers alone.
TEST_F(ModeFileWrite, TheExampleFileIsExactToTheByte) {
  AddExampleModel();
  ASSERT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 7), 1) << LastModeFileProblem();

  Bytes expected = Header(48, 0xFFFF, 0xFFFF, 0xFFFF);
  // The monitor name is the maker and model joined by a full stop. The 2 modes start at 156, right
  // after the 108-byte board record.
  expected.Raw(BoardRecord(kBoardId, kBoardName, "Acme.Pro 17", 2, 156).str());
  // 25175 kHz over 800 x 525: 59 Hz and 31 kHz, both truncated.
  expected.Raw(ModeRecord(640, 480, 0, 59, 31, 1, 1, {25175, 640, 16, 96, 48, 0, 480, 10, 2, 33, 0, 0, 0, 1, 0}).str());
  // 40000 kHz over 1056 x 628: 60 Hz (60.31) and 37 kHz (37.88).
  expected.Raw(
      ModeRecord(800, 600, 0, 60, 37, 15, 7, {40000, 800, 40, 128, 88, 0, 600, 1, 4, 23, 0, 0, 0, 0, 0}).str());

  const std::string file = FileBytes();
  // 252 = the 48-byte header + the 108-byte board record + two 48-byte mode records.
  ASSERT_EQ(file.size(), 252u);
  EXPECT_EQ(file, expected.str());
  // The offsets the layout gives, read back from the file itself.
  auto word = [&](size_t at) { return static_cast<unsigned>(static_cast<BYTE>(file[at]) | static_cast<BYTE>(file[at + 1]) << 8); };
  // Slot 0's offset sits at byte 40 of the header. The mode count and mode offset sit at bytes 104
  // and 106 of the board record, which are file offsets 152 and 154.
  EXPECT_EQ(word(40), 48u);
  EXPECT_EQ(word(152), 2u);
  EXPECT_EQ(word(154), 156u);
  // Each mode record opens with its width: 640 at 156 and 800 at 204 = 156 + 48.
  EXPECT_EQ(word(156), 640u);
  EXPECT_EQ(word(204), 800u);
  // After a successful write, neither the .NEW file the writer builds nor the .OLD copy it sets
  // aside is left behind.
  EXPECT_FALSE(FileExists(std::string(kPath) + ".NEW"));
  EXPECT_FALSE(FileExists(std::string(kPath) + ".OLD"));
}

// The timings read back equal those the write put into list_, and MatchesModel accepts the entry.
// Rewriting the list that was read then reproduces the file byte for byte.
TEST_F(ModeFileWrite, AWrittenModelReadsBackAndMatches) {
  monitor_db::MonitorModel* model = AddExampleModel();
  ASSERT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 7), 1);
  BoardEntryList read;
  ASSERT_EQ(ReadModeFile(kPath, &read), 1) << LastModeFileProblem();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].boardId, kBoardId);
  EXPECT_STREQ(read[0].boardName, kBoardName);
  EXPECT_STREQ(read[0].monitorName, "Acme.Pro 17");
  ASSERT_EQ(read[0].modes.size(), 2u);
  EXPECT_EQ(read[0].modes[0].timing, list_[0].modes[0].timing);
  EXPECT_EQ(read[0].modes[1].timing, list_[0].modes[1].timing);
  EXPECT_EQ(MatchesModel(model, read[0]), 1);
  // Writing what was read gives the same file again.
  const std::string first = FileBytes();
  ASSERT_EQ(WriteModelToModeFile(&read, kPath, tree_, 7), 1);
  EXPECT_EQ(FileBytes(), first);
}

// The current board is the first active one, and flags 1 and 3 both count as active. Its new entry
// goes after the entries read from the file, and those keep their order and their reserved word.
TEST_F(ModeFileWrite, TheCurrentBoardIsRefilledOrAppendedAndOtherActiveBoardsStay) {
  // Board 0 is not active, so the current board is board 1; boards 2 and 3 already have entries in the file.
  UseBoards({MakeBoard(0, 0x0100, "Idle"), MakeBoard(1, 0x0200, "Current"), MakeBoard(1, 0x0300, "Second"),
             MakeBoard(3, 0x0400, "Third")});
  Bytes file = Header(48, 156, 0xFFFF, 0xFFFF);
  // Second's mode sits at 264 = 48 + 108 + 108, after both board records.
  file.Raw(BoardRecord(0x0300, "Second", "Old.One", 1, 264, 0x1234).str());
  file.Raw(BoardRecord(0x0400, "Third", "Old.Two", 0, 312).str());
  file.Raw(ModeRecord(640, 480, 0, 59, 31, 15, 7, {25175, 640, 16, 96, 48, 0, 480, 10, 2, 33, 0, 0, 0, 1, 0}).str());
  WriteFileBytes(file.str());
  ASSERT_EQ(ReadModeFile(kPath, &list_), 1) << LastModeFileProblem();
  AddExampleModel();

  ASSERT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 7), 1) << LastModeFileProblem();
  BoardEntryList read;
  ASSERT_EQ(ReadModeFile(kPath, &read), 1);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_STREQ(read[0].boardName, "Second");
  EXPECT_EQ(read[0].reserved, 0x1234u) << "an entry read from the file keeps its reserved word";
  EXPECT_EQ(read[0].modes.size(), 1u);
  EXPECT_STREQ(read[1].boardName, "Third");
  EXPECT_STREQ(read[2].boardName, "Current");
  EXPECT_EQ(read[2].modes.size(), 2u);

  // Writing again refills the current board's entry in its place.
  AddModel("Zed", "Wide", 9, {{monitor_db::kRes1024x768, 16, 2, 1, Timing(65000, 1024, 24, 136, 160, 768, 3, 6, 29)}});
  ASSERT_EQ(WriteModelToModeFile(&read, kPath, tree_, 9), 1);
  BoardEntryList again;
  ASSERT_EQ(ReadModeFile(kPath, &again), 1);
  ASSERT_EQ(again.size(), 3u);
  EXPECT_STREQ(again[2].monitorName, "Zed.Wide");
  ASSERT_EQ(again[2].modes.size(), 1u);
  EXPECT_EQ(again[2].modes[0].interlaced, 1u);
  EXPECT_EQ(again[2].modes[0].timing.interlaceEnable, 1);
}

// Other is active when the file is made but not when it is read, and Gone matches no board, so the
// read keeps neither. The write then holds only the current board, and the file is the example's
// 252 bytes.
TEST_F(ModeFileWrite, EntriesOfBoardsNoLongerActiveAreDroppedOnTheNextWrite) {
  UseBoards({MakeBoard(1, kBoardId, kBoardName), MakeBoard(1, 0x0500, "Other")});
  Bytes file = Header(48, 156, 0xFFFF, 0xFFFF);
  file.Raw(BoardRecord(0x0500, "Other", "Old.One", 0, 264).str());
  file.Raw(BoardRecord(0x0600, "Gone", "Old.Two", 0, 264).str());
  WriteFileBytes(file.str());
  UseBoards({MakeBoard(1, kBoardId, kBoardName), MakeBoard(0, 0x0500, "Other")});
  EXPECT_EQ(ReadModeFile(kPath, &list_), 0) << "no record belongs to an active board";
  AddExampleModel();
  ASSERT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 7), 1);
  BoardEntryList read;
  ASSERT_EQ(ReadModeFile(kPath, &read), 1);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_STREQ(read[0].boardName, kBoardName);
  EXPECT_EQ(FileBytes().size(), 252u);
}

// Maker and model always join with '.', and the joined text is cut to 63 characters both in the
// list entry and in the 64-byte file field.
TEST_F(ModeFileWrite, TheMonitorNameAlwaysJoinsWithAFullStopAndFitsItsField) {
  const std::string longMaker(79, 'M');
  const std::string longModel(127, 'm');
  AddModel("Acme", "Pro 17 Plus", 3, {{monitor_db::kRes640x480, 0, 0, 0, Vga()}});
  AddModel(longMaker, longModel, 4, {{monitor_db::kRes640x480, 0, 0, 0, Vga()}});
  ASSERT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 3), 1);
  EXPECT_STREQ(list_[0].monitorName, "Acme.Pro 17 Plus");
  ASSERT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 4), 1);
  // 79 + 1 + 127 = 207 characters, cut to the first 63.
  const std::string cut = (longMaker + "." + longModel).substr(0, 63);
  EXPECT_EQ(std::string(list_[0].monitorName), cut);
  // In the file the 64-byte field holds the 63 characters and the NUL; the count follows untouched.
  EXPECT_EQ(FileBytes().substr(48 + 36, 64), cut + std::string(1, '\0'));
  BoardEntryList read;
  ASSERT_EQ(ReadModeFile(kPath, &read), 1);
  EXPECT_EQ(std::string(read[0].monitorName), cut);
  EXPECT_EQ(read[0].modes.size(), 1u);
}

// Each refusal sets the problem text and changes neither the file written just before nor list_.
TEST_F(ModeFileWrite, RefusedWritesLeaveTheFileAndTheListAsTheyWere) {
  AddExampleModel();
  AddModel("Acme", "Empty", 8, {});
  TimingBlock tooWide = Vga();
  // 70000 does not fit the 16-bit H_FPORCH word.
  tooWide.hFrontPorch = 70000;
  AddModel("Acme", "Too wide", 10, {{monitor_db::kRes640x480, 0, 0, 0, tooWide}});
  TimingBlock negative = Vga();
  // A polarity of -1 is refused.
  negative.vSyncPolarity = -1;
  AddModel("Acme", "Negative", 11, {{monitor_db::kRes640x480, 0, 0, 0, negative}});
  ASSERT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 7), 1);
  const std::string before = FileBytes();
  const BoardEntryList listBefore = list_;

  struct Case {
    const char* name;
    const char* path;
    DWORD model;
    bool withTree;
  };
  // Model 8 exists but has no timings, 99 names no model, and 0 is refused as a model identifier.
  const Case cases[] = {
      {"unknown model", kPath, 99, true},     {"model without timings", kPath, 8, true},
      {"model identifier 0", kPath, 0, true}, {"empty path", "", 7, true},
      {"no monitor tree", kPath, 7, false},   {"H_FPORCH beyond 16 bits", kPath, 10, true},
      {"negative polarity", kPath, 11, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteModelToModeFile(&list_, c.path, c.withTree ? tree_ : nullptr, c.model), 0);
    EXPECT_STRNE(LastModeFileProblem(), "");
    EXPECT_EQ(FileBytes(), before);
    ASSERT_EQ(list_.size(), listBefore.size());
    EXPECT_EQ(list_[0].modes.size(), listBefore[0].modes.size());
    EXPECT_STREQ(list_[0].monitorName, listBefore[0].monitorName);
  }
}

// With its only board inactive there is no current board, so the write fails and no file is
// created.
TEST_F(ModeFileWrite, NoActiveBoardFailsTheWrite) {
  AddExampleModel();
  UseBoards({MakeBoard(0, kBoardId, kBoardName)});
  EXPECT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 7), 0);
  EXPECT_FALSE(FileExists(kPath));
  EXPECT_TRUE(list_.empty());
}

// The file's four header slots already hold entries for B to E. Fifth, the first active board,
// would need a fifth slot, so the write fails with the file and the list unchanged.
TEST_F(ModeFileWrite, AFifthBoardEntryFailsBeforeTheFileIsTouched) {
  UseBoards({MakeBoard(1, 0x0901, "Fifth"), MakeBoard(1, 0x0902, "B"), MakeBoard(1, 0x0903, "C"),
             MakeBoard(1, 0x0904, "D"), MakeBoard(1, 0x0905, "E")});
  Bytes file = Header(48, 156, 264, 372);
  // Identifiers run from 0x0902 to 0x0905; for example, 'B' - 'A' + 1 is 2.
  for (const char* name : {"B", "C", "D", "E"}) file.Raw(BoardRecord(0x0900 + (name[0] - 'A' + 1), name, "Old.X", 0, 480).str());
  WriteFileBytes(file.str());
  ASSERT_EQ(ReadModeFile(kPath, &list_), 1);
  ASSERT_EQ(list_.size(), 4u);
  AddExampleModel();
  EXPECT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 7), 0);
  EXPECT_EQ(FileBytes(), file.str());
  EXPECT_EQ(list_.size(), 4u);
}

TEST_F(ModeFileWrite, ModeRecordsBeyondTheSixteenBitOffsetsFailBeforeTheFileIsTouched) {
  // 48 + 108 + 1400 x 48 bytes: the mode array would end past 64 KB, so a second board's array would start there.
  UseBoards({MakeBoard(1, kBoardId, kBoardName), MakeBoard(1, 0x0777, "Big")});
  // The big entry goes into list_ directly, ahead of the current board's entry. Its board is
  // active, so all 1400 modes are kept for the write.
  BoardEntry big{};
  big.boardId = 0x0777;
  strcpy(big.boardName, "Big");
  ModeEntry mode{};
  mode.width = 640;
  mode.height = 480;
  big.modes.assign(1400, mode);
  list_.push_back(big);
  AddExampleModel();
  // Earlier content, here not even in the OVX.INF layout, must survive the refused write.
  WriteFileBytes("previous");
  EXPECT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 7), 0);
  EXPECT_EQ(FileBytes(), "previous");
  // Only the big entry remains, because the current board's entry is not appended when the write
  // fails.
  EXPECT_EQ(list_.size(), 1u);
}

// The writer builds the new file under the .NEW name before replacing the old one. Blocking that
// name must therefore fail the write and leave both the file and the list entry untouched.
TEST_F(ModeFileWrite, AFailedWriteKeepsThePreviousFile) {
  AddExampleModel();
  ASSERT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 7), 1);
  const std::string before = FileBytes();
  AddModel("Zed", "Wide", 9, {{monitor_db::kRes1024x768, 0, 0, 0, Timing(65000, 1024, 24, 136, 160, 768, 3, 6, 29)}});
  // The new file cannot be created beside the old one: a folder holds its name.
  ASSERT_TRUE(CreateDirectoryA((std::string(kPath) + ".NEW").c_str(), nullptr));
  EXPECT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 9), 0);
  EXPECT_EQ(FileBytes(), before);
  EXPECT_STREQ(list_[0].monitorName, "Acme.Pro 17");
  RemoveDirectoryA((std::string(kPath) + ".NEW").c_str());
  // A stale set-aside copy from an interrupted write does not stand in the way.
  WriteStationFile(std::string(kPath) + ".OLD", "stale");
  // A successful write also clears the stale .OLD file.
  ASSERT_EQ(WriteModelToModeFile(&list_, kPath, tree_, 9), 1) << LastModeFileProblem();
  EXPECT_NE(FileBytes(), before);
  EXPECT_FALSE(FileExists(std::string(kPath) + ".OLD"));
}

}  // namespace
}  // namespace mode_file::testing
