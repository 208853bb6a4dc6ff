/*
 * Stores the manufacturer, model and timing tree in a binary little-endian cache and loads it
 * back. It also decides whether that cache can be used in place of the text database.
 * WriteMonitorCache sizes the image with CacheSize, fills it with WriteTree and writes it in one
 * call. ReadMonitorCache loads the whole file, then ReadTree and ReadModels rebuild the lists and
 * check the header and each record. Both sides share one layout: a header, then each
 * manufacturer's name and model count, each model's name and timing count, and its timing records
 * newest first. UseMonitorCache compares the last-write times of the two files.
 */
#include "monitor_cache.h"

#include <string.h>

#include "db_support.h"
#include "little_endian.h"
#include "monitor_text.h"

namespace monitor_db {

using detail::ClearProblem;
using detail::HeapArray;
using detail::SetProblem;

namespace {

// Accepts the same depth and zoom values that AppendDepthZoomSuffix in monitor_text.cpp gives a
// mode key suffix. Resolution must lie in 0 to kResolutionCount - 1, and interlaced must be 0 or
// 1.
bool IsUsableRecord(const MonitorTiming& t) {
  const bool depth = t.depth == 0 || t.depth == 8 || t.depth == 16 || t.depth == 24 || t.depth == 32;
  const bool zoom = t.zoom == 0 || t.zoom == 1 || t.zoom == 2 || t.zoom == 4;
  return t.resolution >= 0 && t.resolution < kResolutionCount && depth && zoom && t.interlaced <= 1;
}

// Field order must mirror WriteTimingRecord. Only the reader's ok flag is tested, once after every
// field, so one check covers a read that ran short anywhere in the record.
bool ReadTimingRecord(LittleEndianReader& in, MonitorTiming* t) {
  t->resolution = in.Long32();
  t->depth = in.Word32();
  t->zoom = in.Word32();
  t->interlaced = in.Word32();
  t->block = ReadTimingBlock(in);
  return in.ok();
}

void WriteTimingRecord(LittleEndianWriter& out, const MonitorTiming& t) {
  out.Long32(t.resolution);
  out.Word32(t.depth);
  out.Word32(t.zoom);
  out.Word32(t.interlaced);
  WriteTimingBlock(out, t.block);
}

// Models are appended in file order through lastModel. Each model's timings are chained from
// newest towards older in the order read, which matches WriteTree walking newest to older. On
// failure the partial tree stays hooked into the manufacturer, and ReadMonitorCache frees it.
bool ReadModels(LittleEndianReader& in, MonitorManufacturer* manufacturer, DWORD modelCount) {
  MonitorModel* lastModel = nullptr;
  for (DWORD m = 0; m < modelCount; ++m) {
    char name[kModelNameSize];
    in.Text(name, sizeof name);
    const DWORD timingCount = in.Word32();
    if (!in.ok()) {
      SetProblem("OVX.BIN ends inside model %lu of manufacturer \"%s\" (offset %lu)", m + 1, manufacturer->name,
                 in.offset());
      return false;
    }
    MonitorModel* model = NewModel(name);
    if (!model) {
      SetProblem("out of memory reading OVX.BIN");
      return false;
    }
    model->prev = lastModel;
    if (lastModel)
      lastModel->next = model;
    else
      manufacturer->models = model;
    lastModel = model;
    MonitorTiming* oldest = nullptr;
    for (DWORD i = 0; i < timingCount; ++i) {
      MonitorTiming* t = NewTiming();
      if (!t) {
        SetProblem("out of memory reading OVX.BIN");
        return false;
      }
      t->newer = oldest;  // linked first, so a failure below frees it with the tree
      if (oldest)
        oldest->older = t;
      else
        model->newest = t;
      oldest = t;
      // Taken before the read, so the message points at the record's start.
      const DWORD at = in.offset();
      if (!ReadTimingRecord(in, t)) {
        SetProblem("OVX.BIN ends inside timing record %lu of model \"%s\" (offset %lu)", i + 1, model->name, at);
        return false;
      }
      if (!IsUsableRecord(*t)) {
        SetProblem(
            "timing record %lu of model \"%s\" (offset %lu): resolution %ld, depth %lu, zoom %lu, interlaced %lu "
            "out of range",
            i + 1, model->name, at, t->resolution, t->depth, t->zoom, t->interlaced);
        return false;
      }
    }
  }
  return true;
}

// The header holds a signature, a version word and the manufacturer count. All three are read
// before any test, so one ok check covers a truncated header. Manufacturers are appended to *list
// in file order.
bool ReadTree(LittleEndianReader& in, MonitorManufacturer** list) {
  char signature[kCacheSignatureSize];
  in.Text(signature, sizeof signature);
  const DWORD version = in.Word32();
  const DWORD manufacturerCount = in.Word32();
  if (!in.ok()) {
    SetProblem("OVX.BIN is shorter than its header");
    return false;
  }
  if (memcmp(signature, kCacheSignature, sizeof kCacheSignature) != 0) {
    SetProblem("OVX.BIN does not begin with the signature \"%s\"", kCacheSignature);
    return false;
  }
  if (version != kCacheVersion) {
    SetProblem("OVX.BIN has version 0x%lx, not 0x10000", version);
    return false;
  }
  MonitorManufacturer* last = nullptr;
  for (DWORD i = 0; i < manufacturerCount; ++i) {
    char name[kManufacturerNameSize];
    in.Text(name, sizeof name);
    const DWORD modelCount = in.Word32();
    if (!in.ok()) {
      SetProblem("OVX.BIN ends inside manufacturer %lu (offset %lu)", i + 1, in.offset());
      return false;
    }
    MonitorManufacturer* manufacturer = NewManufacturer(name);
    if (!manufacturer) {
      SetProblem("out of memory reading OVX.BIN");
      return false;
    }
    manufacturer->prev = last;
    if (last)
      last->next = manufacturer;
    else
      *list = manufacturer;
    last = manufacturer;
    if (!ReadModels(in, manufacturer, modelCount)) return false;
  }
  return true;
}

// Must add up exactly the bytes WriteTree emits, because the buffer is allocated at this size and
// written whole. Sums in 64 bits and returns 0 above 0x7FFFFFFF; WriteMonitorCache reports that as
// a failure. For one manufacturer with one model of two timings: kCacheHeaderSize + 4 +
// kManufacturerNameSize + 4 + kModelNameSize + 4 + 2 * kCacheTimingRecordSize.
DWORD CacheSize(const MonitorManufacturer* list) {
  unsigned long long size = kCacheHeaderSize + 4;  // the number of manufacturers follows the header
  for (const MonitorManufacturer* m = list; m; m = m->next) {
    size += kManufacturerNameSize + 4;
    for (const MonitorModel* model = m->models; model; model = model->next)
      size += kModelNameSize + 4 + static_cast<unsigned long long>(CountTimings(model)) * kCacheTimingRecordSize;
  }
  return size > 0x7FFFFFFF ? 0 : static_cast<DWORD>(size);
}

// Each count is written before its list, as ReadTree and ReadModels expect. Names take their fixed
// field sizes, matching what CacheSize counts.
void WriteTree(LittleEndianWriter& out, const MonitorManufacturer* list) {
  out.Text(kCacheSignature, kCacheSignatureSize);
  out.Word32(kCacheVersion);
  out.Word32(static_cast<DWORD>(CountManufacturers(list)));
  for (const MonitorManufacturer* m = list; m; m = m->next) {
    out.Text(m->name, kManufacturerNameSize);
    out.Word32(static_cast<DWORD>(CountModels(m)));
    for (const MonitorModel* model = m->models; model; model = model->next) {
      out.Text(model->name, kModelNameSize);
      out.Word32(static_cast<DWORD>(CountTimings(model)));
      for (const MonitorTiming* t = model->newest; t; t = t->older) WriteTimingRecord(out, *t);
    }
  }
}

// Sharing both read and write lets the time be read while another handle has the file open for
// writing.
bool LastWriteTime(const char* path, FILETIME* time) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileTime(file, nullptr, nullptr, time) != FALSE;
  CloseHandle(file);
  return ok;
}

}  // namespace

// Any tree already in *list is freed first. The whole file is read into memory in one call. A tree
// partly built from a bad file is freed before 0 is returned, with a problem text set.
int ReadMonitorCache(MonitorManufacturer** list, const char* path) {
  ClearProblem();
  if (!list) return 0;
  FreeMonitorTree(list);
  if (!path) return 0;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    SetProblem("\"%s\" cannot be opened", path);
    return 0;
  }
  const DWORD size = GetFileSize(file, nullptr);
  // An unknown size allocates nothing, and the test below treats it as a read failure.
  HeapArray<BYTE> bytes(size == INVALID_FILE_SIZE ? 0 : size);
  DWORD read = 0;
  const bool loaded = size != INVALID_FILE_SIZE && bytes.data() && ReadFile(file, bytes.data(), size, &read, nullptr) &&
                      read == size;
  CloseHandle(file);
  if (!loaded) {
    SetProblem("\"%s\" cannot be read", path);
    return 0;
  }
  LittleEndianReader in(bytes.data(), size);
  if (!ReadTree(in, list)) {
    FreeMonitorTree(list);
    return 0;
  }
  return 1;
}

// The old file is deleted first, so a failure at any later step leaves no cache behind.
// UseMonitorCache then answers 0 instead of pointing at stale data.
int WriteMonitorCache(const MonitorManufacturer* list, const char* path) {
  ClearProblem();
  if (!path) return 0;
  DeleteFileA(path);
  const DWORD size = CacheSize(list);
  HeapArray<BYTE> bytes(size);
  // size is 0 when CacheSize found the image too large.
  if (size == 0 || !bytes.data()) {
    SetProblem("out of memory writing \"%s\"", path);
    return 0;
  }
  LittleEndianWriter out(bytes.data(), size);
  WriteTree(out, list);
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    SetProblem("\"%s\" cannot be created", path);
    return 0;
  }
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), size, &written, nullptr) && written == size;
  const bool closed = CloseHandle(file) != FALSE;
  // A partly written file is removed too, so a half-written cache is not left to be read.
  if (!ok || !closed) {
    DeleteFileA(path);
    SetProblem("\"%s\" could not be written", path);
    return 0;
  }
  return 1;
}

// Joins folder and fileName with a backslash. length counts both names and the backslash, and one
// more byte holds the NUL. For "dir" and "x.bin" length is 9, so capacity must be at least 10.
int FormMonitorFilePath(const char* folder, const char* fileName, char* out, DWORD capacity) {
  if (!folder || !fileName || !out || capacity == 0) return 0;
  const size_t length = strlen(folder) + 1 + strlen(fileName);
  if (length + 1 > capacity) return 0;
  wsprintfA(out, "%s\\%s", folder, fileName);
  return 1;
}

// Returns 1 when the cache exists and is at least as new as the text file, or when the text file's
// time cannot be read. Returns 0 when the folder is null or 250 characters or longer, when a path
// cannot be formed, or when the cache's time cannot be read.
int UseMonitorCache(const char* folder) {
  if (!folder || strlen(folder) >= 250) return 0;
  char textPath[MAX_PATH], cachePath[MAX_PATH];
  if (!FormMonitorFilePath(folder, kMonitorTextFile, textPath, sizeof textPath) ||
      !FormMonitorFilePath(folder, kMonitorCacheFile, cachePath, sizeof cachePath))
    return 0;
  FILETIME cacheTime, textTime;
  if (!LastWriteTime(cachePath, &cacheTime)) return 0;
  if (!LastWriteTime(textPath, &textTime)) return 1;
  // High word first, then low word; equal counts as not older.
  if (cacheTime.dwHighDateTime != textTime.dwHighDateTime) return cacheTime.dwHighDateTime > textTime.dwHighDateTime;
  return cacheTime.dwLowDateTime >= textTime.dwLowDateTime;
}

}  // namespace monitor_db
