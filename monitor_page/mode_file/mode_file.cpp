// Reading and writing OVX.INF. Records are encoded and decoded field by field, little-endian.
#include "mode_file.h"

#include <string.h>

#include <new>

#include "little_endian.h"

namespace mode_file {
namespace {

// wsprintfA writes at most 1024 bytes, the NUL included.
char g_problem[1024];

// Empties the problem text; each public entry point calls this first, so after a success
// LastModeFileProblem reads as an empty string.
void ClearProblem() { g_problem[0] = 0; }

// Formats straight into g_problem and replaces any earlier text, so only the most recent problem
// is kept.
template <class... Args>
void SetProblem(const char* format, Args... args) {
  wsprintfA(g_problem, format, args...);
}

// Compares two NUL-terminated strings, folding only the ASCII letters a to z to upper case. It
// returns false at the first differing character, and true only when both strings end at the same
// place.
bool SameTextIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
    if (!x) return true;
  }
}

// ---- Files ----

class File {
 public:
  // The File takes ownership of the handle; the destructor closes it unless Close already has.
  explicit File(HANDLE handle) : handle_(handle) {}
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // CreateFileA reports failure as INVALID_HANDLE_VALUE, so this is the check right after opening.
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Calling Close again after the first call does nothing and returns true. StoreList relies on
  // this: it closes explicitly to check the result, and the destructor then finds nothing left to
  // close.
  bool Close() {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    const BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed != FALSE;
  }
  // SetFilePointer returns the new position on success. The offsets used here come from 16-bit
  // fields, so its failure value can never equal them, and comparing with offset covers both
  // failure and a wrong position.
  bool Seek(DWORD offset) {
    SetLastError(ERROR_SUCCESS);
    return SetFilePointer(handle_, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == offset;
  }
  // ReadFile at the end of the file succeeds with fewer bytes than asked, so a short count counts
  // as failure too.
  bool ReadExactly(void* buffer, DWORD size) {
    DWORD done = 0;
    return ReadFile(handle_, buffer, size, &done, nullptr) && done == size;
  }
  bool WriteAll(const void* buffer, DWORD size) {
    DWORD done = 0;
    return WriteFile(handle_, buffer, size, &done, nullptr) && done == size;
  }

 private:
  HANDLE handle_;
};

// ---- Reading ----

bool ReadHeader(File& file, WORD (&slots)[kMaxBoardEntries]) {
  // The whole header is read at once; the fields are then decoded from memory, and a short file
  // fails before any field is looked at.
  BYTE header[kHeaderSize];
  if (!file.ReadExactly(header, kHeaderSize)) {
    SetProblem("the header is shorter than %d bytes", kHeaderSize);
    return false;
  }
  LittleEndianReader in(header, kHeaderSize);
  char signature[kSignatureSize];
  // Text cuts the signature to kSignatureSize - 1 characters and terminates it, so the comparison
  // below cannot run past the field.
  in.Text(signature, kSignatureSize);
  if (!SameTextIgnoringCase(signature, kSignature)) {
    SetProblem("the signature is not \"%s\"", kSignature);
    return false;
  }
  const WORD version = in.Word16();
  if (version != kVersion) {
    SetProblem("format version %d, not %d", version, kVersion);
    return false;
  }
  // Skips from just past the version word up to the slot table, so kSlotOffsetsAt must not lie
  // before the end of the version word.
  in.Skip(kSlotOffsetsAt - in.offset());  // reserved
  // Each slot holds the 16-bit file offset of a board record, or kEmptySlot.
  for (int k = 0; k < kMaxBoardEntries; ++k) slots[k] = in.Word16();
  return true;
}

// The fields read here are seven words, 2 reserved bytes, the 32-bit clock and fourteen words: 48
// bytes in all. The timing words are zero-extended, so no timing field other than the clock can
// come back negative.
ModeEntry DecodeModeRecord(LittleEndianReader& in) {
  ModeEntry mode{};
  mode.width = in.Word16();
  mode.height = in.Word16();
  // Any nonzero word counts as interlaced, so the flag is always 0 or 1.
  mode.interlaced = in.Word16() ? 1 : 0;
  mode.refresh = in.Word16();
  mode.lineRate = in.Word16();
  mode.depthMask = in.Word16();
  mode.zoomMask = in.Word16();
  in.Skip(2);  // reserved
  // The clock is the one 32-bit timing field.
  mode.timing.pixelClock = in.Long32();
  for (int i = 1; i < kTimingFieldCount; ++i) mode.timing.*kTimingFields[i] = in.Word16();
  return mode;
}

bool ReadModes(File& file, DWORD offset, DWORD count, BoardEntry* entry, int slot) {
  // A board with no modes is complete without a seek or a read.
  if (count == 0) return true;
  // count comes from a 16-bit field, so count * kModeRecordSize stays well inside a DWORD.
  std::vector<BYTE> records(count * kModeRecordSize);
  // An offset or count that reaches past the end of the file shows up as a short read here.
  if (!file.Seek(offset) || !file.ReadExactly(records.data(), static_cast<DWORD>(records.size()))) {
    SetProblem("slot %d: %d mode records at offset %d run past the end of the file", slot, count, offset);
    return false;
  }
  entry->modes.reserve(count);
  LittleEndianReader in(records.data(), static_cast<DWORD>(records.size()));
  // The buffer holds exactly count records, so the reader never runs short inside this loop.
  for (DWORD i = 0; i < count; ++i) entry->modes.push_back(DecodeModeRecord(in));
  return true;
}

// Matches on both the id and the exact, case-sensitive name, as the driver reports them.
bool IsActiveBoard(const std::vector<BoardIdentity>& boards, WORD boardId, const char* name) {
  for (const BoardIdentity& board : boards)
    if (board.boardId == boardId && strcmp(board.name, name) == 0) return true;
  return false;
}

// Reads the record in `slot` and, when it belongs to an active board, its modes; appends it to the list.
bool ReadSlot(File& file, int slot, DWORD offset, const std::vector<BoardIdentity>& boards, BoardEntryList* list) {
  BYTE record[kBoardRecordSize];
  // Every board record is read in full, whether or not its board is active, so a truncated record
  // fails the whole file.
  if (!file.Seek(offset) || !file.ReadExactly(record, kBoardRecordSize)) {
    SetProblem("slot %d: the board record at offset %d runs past the end of the file", slot, offset);
    return false;
  }
  LittleEndianReader in(record, kBoardRecordSize);
  BoardEntry entry{};
  entry.boardId = in.Word16();
  in.Skip(2);
  // A name that fills its whole field is cut here, and so can match no board (the driver's names are shorter).
  char name[kBoardNameSize + 1];
  // Taken raw and terminated by hand, so that the comparison below sees every byte of the field.
  in.Bytes(name, kBoardNameSize);
  name[kBoardNameSize] = 0;
  // A record for a board that is not active is passed over as a success; its modes are neither
  // read nor checked.
  if (!IsActiveBoard(boards, entry.boardId, name)) return true;
  // A second reader copies the name into boardName, cut to kBoardNameSize - 1 characters and
  // zero-padded.
  LittleEndianReader(name, kBoardNameSize).Text(entry.boardName, kBoardNameSize);
  in.Text(entry.monitorName, kMonitorNameSize);
  entry.reserved = in.Word32();
  const WORD modeCount = in.Word16();
  const WORD modeOffset = in.Word16();
  // A failure in this board's modes fails the slot, and with it the whole file.
  if (!ReadModes(file, modeOffset, modeCount, &entry, slot)) return false;
  list->push_back(std::move(entry));
  return true;
}

int ReadOpenFile(File& file, BoardEntryList* list) {
  WORD slots[kMaxBoardEntries];
  if (!ReadHeader(file, slots)) return 0;
  // The active boards are asked of the driver once, for the whole file.
  const std::vector<BoardIdentity> boards = ActiveBoards();
  for (int k = 0; k < kMaxBoardEntries; ++k) {
    if (slots[k] == kEmptySlot) continue;
    if (!ReadSlot(file, k, slots[k], boards, list)) {
      // Reading is all or nothing: one bad slot empties whatever earlier slots had added.
      list->clear();
      return 0;
    }
  }
  // A readable file whose records all belong to inactive boards still counts as a failure.
  if (list->empty()) {
    SetProblem("no entry for an active board");
    return 0;
  }
  return 1;
}

// ---- Writing ----

// Offsets are written as 0xFFFF here and patched in once the layout is on disk.
void EncodeHeader(LittleEndianWriter& out) {
  // Text pads the signature with NULs up to the full field.
  out.Text(kSignature, kSignatureSize);
  out.Word16(kVersion);
  out.Zeros(kSlotOffsetsAt - out.size());  // reserved
  // Every slot starts out empty; WriteList later patches only the slots that are in use, so slots
  // past the list's size stay empty.
  for (int k = 0; k < kMaxBoardEntries; ++k) out.Word16(kEmptySlot);
}

// Uses the same field order as ReadSlot: the id, 2 reserved bytes, the board name, the monitor
// name, the reserved word, the mode count and the mode offset.
void EncodeBoardRecord(const BoardEntry& entry, LittleEndianWriter& out) {
  out.Word16(entry.boardId);
  out.Zeros(2);
  out.Text(entry.boardName, kBoardNameSize);
  out.Text(entry.monitorName, kMonitorNameSize);
  out.Word32(entry.reserved);
  // PlanLayout has already checked that the count fits 16 bits.
  out.Word16(static_cast<DWORD>(entry.modes.size()));
  // This placeholder lies at kModeOffsetAt within the record, and WriteList patches it there.
  out.Word16(kEmptySlot);
}

// Uses the same layout as DecodeModeRecord, so a written record reads back as the same ModeEntry.
void EncodeModeRecord(const ModeEntry& mode, LittleEndianWriter& out) {
  out.Word16(mode.width);
  out.Word16(mode.height);
  out.Word16(mode.interlaced ? 1 : 0);
  out.Word16(mode.refresh);
  out.Word16(mode.lineRate);
  out.Word16(mode.depthMask);
  out.Word16(mode.zoomMask);
  out.Zeros(2);  // reserved
  out.Long32(mode.timing.pixelClock);
  // A negative LONG would wrap here, which is why ModeFitsRecord rejects negative timing words
  // before anything is written.
  for (int i = 1; i < kTimingFieldCount; ++i) out.Word16(static_cast<DWORD>(mode.timing.*kTimingFields[i]));
}

bool FitsWord(DWORD value) { return value <= 0xFFFF; }

// Every value must fit its field: a record that wrapped a value would hand the driver a different timing.
bool ModeFitsRecord(const ModeEntry& mode) {
  const DWORD words[] = {mode.width, mode.height, mode.refresh, mode.lineRate, mode.depthMask, mode.zoomMask};
  for (DWORD word : words)
    if (!FitsWord(word)) return false;
  // The loop starts at 1 because the clock at index 0 is stored as 32 bits and needs no word
  // check.
  for (int i = 1; i < kTimingFieldCount; ++i) {
    const LONG value = mode.timing.*kTimingFields[i];
    if (value < 0 || !FitsWord(static_cast<DWORD>(value))) return false;
  }
  return true;
}

// Where each entry's record and mode array go. Every offset must fit the file's 16-bit fields (and 0xFFFF marks
// an empty slot), so a list that cannot be stored fails before any file is touched.
struct Layout {
  DWORD recordOffset[kMaxBoardEntries];
  DWORD modeOffset[kMaxBoardEntries];
};

// Works out each board record's offset and mode offset from the list alone, so a list the file
// cannot hold is rejected before any file is touched.
bool PlanLayout(const BoardEntryList& list, Layout* layout) {
  if (list.size() > static_cast<size_t>(kMaxBoardEntries)) {
    SetProblem("%d board entries; the file holds at most %d", static_cast<int>(list.size()), kMaxBoardEntries);
    return false;
  }
  const DWORD n = static_cast<DWORD>(list.size());
  // The mode arrays start right after the header and the n board records. With two entries of 3
  // and 0 modes, entry 0's array lies at kHeaderSize + 2 * kBoardRecordSize and entry 1's lies 3 *
  // kModeRecordSize further on.
  DWORD next = kHeaderSize + kBoardRecordSize * n;
  for (DWORD k = 0; k < n; ++k) {
    const size_t count = list[k].modes.size();
    // An offset of 0xFFFF or more cannot be stored, and 0xFFFF itself would read back as an empty
    // slot. The check runs even for an entry with no modes, whose offset is still patched in.
    if (count > 0xFFFF || next >= kEmptySlot) {
      SetProblem("entry %d: the mode records would lie beyond the 64 KB the file's offsets reach", k);
      return false;
    }
    for (const ModeEntry& mode : list[k].modes) {
      if (!ModeFitsRecord(mode)) {
        SetProblem("entry %d: a mode has a value that does not fit its field", k);
        return false;
      }
    }
    // Records are consecutive and in list order, the same order WriteList writes them in.
    layout->recordOffset[k] = kHeaderSize + kBoardRecordSize * k;
    layout->modeOffset[k] = next;
    // An entry with no modes leaves next where it was, which matches WriteList skipping empty
    // arrays.
    next += static_cast<DWORD>(count) * kModeRecordSize;
  }
  return true;
}

// Overwrites two bytes in place with the value as a little-endian word.
bool PatchWord(File& file, DWORD at, DWORD value) {
  BYTE bytes[2];
  LittleEndianWriter(bytes, sizeof bytes).Word16(value);
  return file.Seek(at) && file.WriteAll(bytes, sizeof bytes);
}

// Header and records with their offsets still 0xFFFF, then the mode arrays, then the offsets patched in.
bool WriteList(File& file, const BoardEntryList& list, const Layout& layout) {
  BYTE header[kHeaderSize];
  LittleEndianWriter headerOut(header, kHeaderSize);
  EncodeHeader(headerOut);
  if (!file.WriteAll(header, kHeaderSize)) return false;
  // Records go out in list order, so entry k lands at layout.recordOffset[k].
  for (const BoardEntry& entry : list) {
    BYTE record[kBoardRecordSize];
    LittleEndianWriter out(record, kBoardRecordSize);
    EncodeBoardRecord(entry, out);
    if (!file.WriteAll(record, kBoardRecordSize)) return false;
  }
  for (const BoardEntry& entry : list) {
    // Skipping empty arrays keeps the file in step with PlanLayout, which reserves no room for
    // them.
    if (entry.modes.empty()) continue;
    std::vector<BYTE> records(entry.modes.size() * kModeRecordSize);
    LittleEndianWriter out(records.data(), static_cast<DWORD>(records.size()));
    for (const ModeEntry& mode : entry.modes) EncodeModeRecord(mode, out);
    if (!file.WriteAll(records.data(), static_cast<DWORD>(records.size()))) return false;
  }
  const DWORD n = static_cast<DWORD>(list.size());
  // Slot k's offset word lies at kSlotOffsetsAt + 2 * k.
  for (DWORD k = 0; k < n; ++k)
    if (!PatchWord(file, kSlotOffsetsAt + 2 * k, layout.recordOffset[k])) return false;
  for (DWORD k = 0; k < n; ++k)
    if (!PatchWord(file, layout.recordOffset[k] + kModeOffsetAt, layout.modeOffset[k])) return false;
  return true;
}

// Forms path + suffix with its NUL in out. With MAX_PATH 260, a 255-character path plus ".NEW"
// fits with the NUL in the last byte, while a 256-character path is refused.
bool FormSiblingPath(const char* path, const char* suffix, char (&out)[MAX_PATH]) {
  const size_t length = strlen(path), extra = strlen(suffix);
  if (length + extra >= MAX_PATH) return false;
  memcpy(out, path, length);
  memcpy(out + length, suffix, extra + 1);
  return true;
}

// Any failure of the attribute query counts as the file not existing.
bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Puts the complete new file in place of the old one by renames only, so that at every moment the old content
// exists under the path or under the set-aside name, and is moved back when the new file cannot take its place.
bool ReplaceWithNewFile(const char* path, const char* newPath, const char* oldPath) {
  // Removes a leftover set-aside file first, because MoveFileA does not overwrite an existing
  // target.
  DeleteFileA(oldPath);
  const bool hadFile = FileExists(path);
  if (hadFile && !MoveFileA(path, oldPath)) {
    SetProblem("%s could not be set aside (error %d)", path, GetLastError());
    return false;
  }
  if (!MoveFileA(newPath, path)) {
    SetProblem("the new file could not take the place of %s (error %d)", path, GetLastError());
    // The restore is best effort; its result is not checked.
    if (hadFile) MoveFileA(oldPath, path);
    return false;
  }
  // The old content is deleted only once the new file is under the path.
  if (hadFile) DeleteFileA(oldPath);
  return true;
}

int StoreList(const char* path, const BoardEntryList& list) {
  Layout layout{};
  // The layout is planned before any file is created, so a list that does not fit leaves the disk
  // untouched.
  if (!PlanLayout(list, &layout)) return 0;
  char newPath[MAX_PATH], oldPath[MAX_PATH];
  if (!FormSiblingPath(path, ".NEW", newPath) || !FormSiblingPath(path, ".OLD", oldPath)) {
    SetProblem("the path %s is too long", path);
    return 0;
  }
  // CREATE_ALWAYS truncates any leftover .NEW file; share mode 0 keeps others from opening it
  // while it is written.
  File file(CreateFileA(newPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) {
    SetProblem("%s could not be created (error %d)", newPath, GetLastError());
    return 0;
  }
  const bool written = WriteList(file, list, layout);
  // The error is taken before Close, which could change it.
  const DWORD error = GetLastError();
  // A failed Close fails the store just as a failed write does, and the partial .NEW file is
  // removed.
  if (!file.Close() || !written) {
    SetProblem("writing %s failed (error %d)", newPath, error);
    DeleteFileA(newPath);
    return 0;
  }
  if (!ReplaceWithNewFile(path, newPath, oldPath)) {
    // If the old file could not be set aside, the new file is still under newPath, so it is
    // removed here.
    DeleteFileA(newPath);
    return 0;
  }
  return 1;
}

// "manufacturer.model", cut to the field's 63 characters.
void JoinMonitorName(const char* manufacturer, const char* model, char (&name)[kMonitorNameSize]) {
  // The lambda shares at, so once the field is full the later parts add nothing. With a
  // 60-character manufacturer, the dot ends at 61 and the model gets 2 characters, making 63.
  size_t at = 0;
  auto append = [&](const char* text) {
    for (; *text && at < kMonitorNameSize - 1; ++text) name[at++] = *text;
  };
  append(manufacturer);
  append(".");
  append(model);
  name[at] = 0;
}

// The current board's entry filled from the model, or 0 when the model is unknown, has no timing, or has one the
// file cannot carry.
int FillEntry(const BoardIdentity& board, monitor_db::MonitorManufacturer* manufacturers, DWORD modelId,
              BoardEntry* entry) {
  // The model is found by its handle, then the manufacturer that holds it; a missing one of either
  // reports the same problem.
  monitor_db::MonitorModel* model = monitor_db::FindModelByHandle(modelId, manufacturers);
  monitor_db::MonitorManufacturer* manufacturer = model ? monitor_db::FindManufacturerOf(model, manufacturers) : nullptr;
  if (!model || !manufacturer) {
    SetProblem("no model has the identifier %d", modelId);
    return 0;
  }
  // newest is the head of the model's timing list; null means the model has no timings.
  if (!model->newest) {
    SetProblem("the model %s.%s has no timing", manufacturer->name, model->name);
    return 0;
  }
  entry->boardId = board.boardId;
  // Copies the whole name field; ActiveBoards has already terminated it.
  memcpy(entry->boardName, board.name, kBoardNameSize);
  JoinMonitorName(manufacturer->name, model->name, entry->monitorName);
  entry->reserved = 0;
  entry->modes.clear();
  // Modes are added from the newest timing to the oldest. A single timing the file cannot carry
  // fails the whole entry.
  for (const monitor_db::MonitorTiming* node = model->newest; node; node = node->older) {
    ModeEntry mode{};
    if (!BuildModeEntry(*node, &mode)) {
      SetProblem("the model %s.%s has a timing with a value that does not fit the file", manufacturer->name,
                 model->name);
      return 0;
    }
    entry->modes.push_back(mode);
  }
  return 1;
}

int WriteModel(BoardEntryList* list, const char* path, monitor_db::MonitorManufacturer* manufacturers,
               DWORD modelId) {
  // A model id of 0 is treated as no model.
  if (!list || !path || !*path || !manufacturers || modelId == 0) {
    SetProblem("no path, no monitor tree or no model");
    return 0;
  }
  BoardIdentity board{};
  // CurrentBoard takes the first active board the driver reports.
  if (!CurrentBoard(&board)) {
    SetProblem("the driver reports no active board");
    return 0;
  }
  BoardEntry filled{};
  if (!FillEntry(board, manufacturers, modelId, &filled)) return 0;
  // The list changes only once the file holds it.
  BoardEntryList updated = *list;
  // An entry with the same board id and name is replaced; otherwise one is appended, and an append
  // past kMaxBoardEntries is then refused by PlanLayout.
  if (BoardEntry* existing = FindBoardEntry(&updated, board))
    *existing = std::move(filled);
  else
    updated.push_back(std::move(filled));
  if (!StoreList(path, updated)) return 0;
  // The swap happens only after the file is stored, so on any failure the caller's list is left as
  // it was.
  list->swap(updated);
  return 1;
}

}  // namespace

// Points at a static buffer that the next read or write overwrites.
const char* LastModeFileProblem() { return g_problem; }

int ReadModeFile(const char* path, BoardEntryList* list) {
  ClearProblem();
  // A null list returns 0 with no problem text set.
  if (!list) return 0;
  // The list is emptied first, so any failure leaves it empty.
  list->clear();
  if (!path || !*path) {
    SetProblem("no path");
    return 0;
  }
  // A std::bad_alloc from the record buffers or the list is caught here and reported as a problem
  // rather than thrown.
  try {
    File file(CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) {
      SetProblem("%s could not be opened (error %d)", path, GetLastError());
      return 0;
    }
    return ReadOpenFile(file, list);
  } catch (const std::bad_alloc&) {
    // Drops whatever the read had added before memory ran out.
    list->clear();
    SetProblem("out of memory");
    return 0;
  }
}

int WriteModelToModeFile(BoardEntryList* list, const char* path, monitor_db::MonitorManufacturer* manufacturers,
                         DWORD modelId) {
  ClearProblem();
  // WriteModel works on a copy, so a std::bad_alloc leaves the caller's list unchanged.
  try {
    return WriteModel(list, path, manufacturers, modelId);
  } catch (const std::bad_alloc&) {
    SetProblem("out of memory");
    return 0;
  }
}

void FreeBoardEntries(BoardEntryList* list) {
  if (!list) return;
  // Swapping with an empty temporary also releases the list's storage, which clear alone would
  // keep.
  BoardEntryList().swap(*list);
}

}  // namespace mode_file
