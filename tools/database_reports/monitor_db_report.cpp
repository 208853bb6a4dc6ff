/*
 * Reads a monitor database, either OVX.MON text or an OVX.BIN cache told apart by content, by
 * copying it into a station's scratch folder and handing it to monitor_db's readers. It then
 * prints the tree with its counts, the reader's notes and any problem that stopped the read, as
 * text or JSON. The same read is used to convert an OVX.MON into an OVX.BIN and to summarise a
 * file already inside the station. A Reading owns the tree and frees it. After each host-side
 * command the scratch folder is emptied and removed. Text reads reset the shared separator mode
 * before and after, so no read inherits another's mode.
 */
#include "monitor_db_report.h"

#include <host/station.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "monitor_db/mode_keys.h"
#include "monitor_db/monitor_db.h"

namespace monitor_db_report {
namespace {

namespace db = monitor_db;
using Json = nlohmann::ordered_json;

constexpr const char* kScratchFolder = "C:\\OVXINSP";

bool ReadHostFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream data;
  data << in.rdbuf();
  *bytes = data.str();
  // Success means only that the file opened; the copy itself is not checked.
  return true;
}

bool WriteHostFile(const std::string& path, const std::string& bytes) {
  // The target is truncated and written in place, and the result reflects the stream's state after
  // the write.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

// OVX.BIN begins with its signature. A damaged signature still counts as
// OVX.BIN when a NUL comes early and no line break before it, so the reader
// says what is wrong with the file instead of reading its bytes as text.
bool LooksLikeCache(const std::string& bytes) {
  const std::string signature = db::kCacheSignature;
  const std::string head = bytes.substr(0, signature.size());
  if (head.size() == signature.size() && lstrcmpiA(head.c_str(), signature.c_str()) == 0) return true;
  const size_t nul = bytes.find('\0');
  // For example, a file with no NUL gives npos, which is never below the header size, so it is
  // read as text.
  return nul < db::kCacheHeaderSize && bytes.substr(0, nul).find("\r\n") == std::string::npos;
}

// A station to read the file in: the booted one, or a temporary one.
class ScratchStation {
 public:
  // Uses an already booted station as it is; otherwise boots one rooted in a fresh temporary
  // folder. ready() is false if that fails.
  ScratchStation() {
    if (host::IsStationBooted()) return;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ovx-database-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    root_ = pattern;
    host::StationConfig config;
    config.root = root_;
    host::BootStation(config);
  }
  // Shutdown and removal happen only for a station this object booted.
  ~ScratchStation() {
    if (root_.empty()) return;
    host::ShutdownStation();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  bool ready() const { return host::IsStationBooted(); }

 private:
  std::string root_;
};

bool PutStationFile(const std::string& windowsPath, const std::string& bytes) {
  // The folder is created before every write; the failure when it already exists does not matter.
  CreateDirectoryA(kScratchFolder, nullptr);
  HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok;
}

bool GetStationFile(const std::string& windowsPath, std::string* bytes) {
  HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(file, nullptr);
  bytes->assign(size, '\0');
  DWORD read = 0;
  // A zero-length file succeeds without calling ReadFile.
  const bool ok = size == 0 || (ReadFile(file, bytes->data(), size, &read, nullptr) && read == size);
  CloseHandle(file);
  return ok;
}

void CleanScratch() {
  // Both possible names are deleted, since the scratch file's name depends on the format detected.
  for (const char* name : {db::kMonitorTextFile, db::kMonitorCacheFile})
    DeleteFileA((std::string(kScratchFolder) + "\\" + name).c_str());
  // RemoveDirectoryA only removes an empty folder, so any other file left there keeps the folder
  // in place.
  RemoveDirectoryA(kScratchFolder);
}

// What reading one file gave: the tree, and what the reader had to say.
struct Reading {
  std::string format;
  std::string separator;  // OVX.MON only
  bool ok = false;
  std::string problem;
  std::vector<std::string> notes;
  // Owned by the Reading: the destructor frees it, so the tree must not be used after its Reading
  // is gone.
  db::MonitorManufacturer* tree = nullptr;
  ~Reading() { db::FreeMonitorTree(&tree); }
};

// This is the reader's notice callback; context is the Reading given in the progress record.
void CollectNotice(void* context, const char* text) { static_cast<Reading*>(context)->notes.push_back(text); }

void ReadInStation(const std::string& windowsPath, const std::string& bytes, Reading* reading) {
  if (LooksLikeCache(bytes)) {
    reading->format = "OVX.BIN";
    reading->ok = db::ReadMonitorCache(&reading->tree, windowsPath.c_str()) != 0;
  } else {
    reading->format = "OVX.MON";
    // The NUL check runs here on the host bytes, and the reader is still run on the whole file.
    const size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
      reading->notes.push_back("the file holds a NUL byte at offset " + std::to_string(nul) +
                               ": the text ends there, and the page refuses to edit the file");
    // Reset before the read so the reported separator is this file's, and after it so the mode
    // does not carry into the next read.
    db::ResetSeparatorMode();
    db::MonitorReadProgress progress{nullptr, nullptr, CollectNotice, reading};
    reading->ok = db::ReadMonitorText(windowsPath.c_str(), &reading->tree, &progress) != 0;
    // Any mode other than dot or space is reported as undecided.
    switch (db::CurrentSeparatorMode()) {
      case db::SeparatorMode::kDot: reading->separator = "dot"; break;
      case db::SeparatorMode::kSpace: reading->separator = "space"; break;
      default: reading->separator = "undecided"; break;
    }
    db::ResetSeparatorMode();
  }
  // The problem is recorded only when the read failed; a successful Reading keeps it empty.
  if (!reading->ok) reading->problem = db::LastMonitorDbProblem();
}

struct Counts {
  int manufacturers = 0, models = 0, timings = 0;
};
// Counts whatever tree the reading holds, whether or not the read succeeded.
Counts CountTree(const db::MonitorManufacturer* tree) {
  Counts c;
  for (const db::MonitorManufacturer* m = tree; m; m = m->next) {
    ++c.manufacturers;
    for (const db::MonitorModel* model = m->models; model; model = model->next) {
      ++c.models;
      c.timings += db::CountTimings(model);
    }
  }
  return c;
}

std::string ResolutionName(LONG resolution) {
  const char* name = db::ResolutionKeyName(resolution);
  // Unknown indices fall back to their number; for example, 7 gives "resolution 7".
  return name ? name : "resolution " + std::to_string(resolution);
}

void PrintText(const std::string& hostPath, const Reading& r, FILE* out) {
  const Counts c = CountTree(r.tree);
  std::fprintf(out, "file: %s\n", hostPath.c_str());
  std::fprintf(out, "format: %s", r.format.c_str());
  if (!r.separator.empty()) std::fprintf(out, " (%s mode)", r.separator.c_str());
  std::fprintf(out, "\nmanufacturers: %d  models: %d  timings: %d\n", c.manufacturers, c.models, c.timings);
  for (const db::MonitorManufacturer* m = r.tree; m; m = m->next) {
    std::fprintf(out, "manufacturer \"%s\" (%d models)\n", m->name, db::CountModels(m));
    for (const db::MonitorModel* model = m->models; model; model = model->next) {
      std::fprintf(out, "  model \"%s\" (%d timings)\n", model->name, db::CountTimings(model));
      // Timings are listed starting from the newest, following each one's older link.
      for (const db::MonitorTiming* t = model->newest; t; t = t->older) {
        std::fprintf(out, "    %-9s depth %-2lu zoom %lu %-2s ", ResolutionName(t->resolution).c_str(), t->depth,
                     t->zoom, t->interlaced ? "I" : "NI");
        // Each field is read through the kTimingFields pointer to a member of the timing block,
        // and is named by kTimingFieldNames at the same index.
        for (int i = 0; i < kTimingFieldCount; ++i)
          std::fprintf(out, " %s=%ld", db::kTimingFieldNames[i], t->block.*kTimingFields[i]);
        std::fprintf(out, "\n");
      }
    }
  }
  std::fprintf(out, "notes:%s\n", r.notes.empty() ? " none" : "");
  for (const std::string& note : r.notes) std::fprintf(out, "  %s\n", note.c_str());
  if (r.ok)
    std::fprintf(out, "problems: none\n");
  else
    std::fprintf(out, "problems:\n  the read stopped: %s\n", r.problem.c_str());
}

void PrintJson(const std::string& hostPath, const Reading& r, FILE* out) {
  const Counts c = CountTree(r.tree);
  Json doc;
  doc["file"] = hostPath;
  doc["format"] = r.format;
  if (!r.separator.empty()) doc["separator"] = r.separator;
  doc["ok"] = r.ok;
  // problem is null when the read succeeded, so every object has the key.
  doc["problem"] = r.ok ? Json(nullptr) : Json(r.problem);
  doc["notes"] = r.notes;
  doc["counts"] = {{"manufacturers", c.manufacturers}, {"models", c.models}, {"timings", c.timings}};
  Json manufacturers = Json::array();
  for (const db::MonitorManufacturer* m = r.tree; m; m = m->next) {
    Json models = Json::array();
    for (const db::MonitorModel* model = m->models; model; model = model->next) {
      Json timings = Json::array();
      for (const db::MonitorTiming* t = model->newest; t; t = t->older) {
        Json timing;
        timing["resolution"] = ResolutionName(t->resolution);
        // Both the name and the raw index are kept, since the name may be only the numeric
        // fallback.
        timing["resolutionIndex"] = t->resolution;
        timing["depth"] = t->depth;
        timing["zoom"] = t->zoom;
        timing["interlaced"] = t->interlaced != 0;
        for (int i = 0; i < kTimingFieldCount; ++i) timing[db::kTimingFieldNames[i]] = t->block.*kTimingFields[i];
        timings.push_back(timing);
      }
      models.push_back({{"name", model->name}, {"timings", timings}});
    }
    manufacturers.push_back({{"name", m->name}, {"models", models}});
  }
  doc["manufacturers"] = manufacturers;
  // Names are bytes of the file, not necessarily UTF-8.
  std::fprintf(out, "%s\n", doc.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
}

std::string ScratchPathFor(const std::string& bytes) {
  // Chosen by the same test ReadInStation uses, so the file's name agrees with the reader that
  // will be picked.
  return std::string(kScratchFolder) + "\\" + (LooksLikeCache(bytes) ? db::kMonitorCacheFile : db::kMonitorTextFile);
}

}  // namespace

int PrintMonitorFile(const std::string& hostPath, bool json, FILE* out) {
  std::string bytes;
  if (!ReadHostFile(hostPath, &bytes)) {
    std::fprintf(stderr, "ovx: cannot open %s\n", hostPath.c_str());
    return 2;
  }
  // Created only after the host read succeeds, so an unreadable file never boots a station.
  ScratchStation station;
  const std::string windowsPath = ScratchPathFor(bytes);
  if (!station.ready() || !PutStationFile(windowsPath, bytes)) {
    std::fprintf(stderr, "ovx: no station to read %s in\n", hostPath.c_str());
    return 2;
  }
  int result;
  {
    // Scoped so that the Reading, and with it the tree, is gone before the scratch folder is
    // cleaned.
    Reading reading;
    ReadInStation(windowsPath, bytes, &reading);
    if (json)
      PrintJson(hostPath, reading, out);
    else
      PrintText(hostPath, reading, out);
    result = reading.ok ? 0 : 1;
  }
  CleanScratch();
  return result;
}

int WriteCacheCommand(const std::string& monPath, const std::string& binPath) {
  std::string bytes;
  if (!ReadHostFile(monPath, &bytes)) {
    std::fprintf(stderr, "ovx: cannot open %s\n", monPath.c_str());
    return 1;
  }
  // Input that already looks like a cache is refused, since only text can be converted here.
  if (LooksLikeCache(bytes)) {
    std::fprintf(stderr, "ovx: %s is not an OVX.MON text\n", monPath.c_str());
    return 1;
  }
  ScratchStation station;
  const std::string textPath = std::string(kScratchFolder) + "\\" + db::kMonitorTextFile;
  const std::string cachePath = std::string(kScratchFolder) + "\\" + db::kMonitorCacheFile;
  int result = 1;
  // Each step runs only after the previous one succeeded; any failure prints its message and
  // leaves result at 1.
  if (station.ready() && PutStationFile(textPath, bytes)) {
    Reading reading;
    ReadInStation(textPath, bytes, &reading);
    std::string cache;
    if (!reading.ok)
      std::fprintf(stderr, "ovx: %s: the read stopped: %s\n", monPath.c_str(), reading.problem.c_str());
    else if (!db::WriteMonitorCache(reading.tree, cachePath.c_str()) || !GetStationFile(cachePath, &cache))
      std::fprintf(stderr, "ovx: the cache could not be written: %s\n", db::LastMonitorDbProblem());
    else if (!WriteHostFile(binPath, cache))
      std::fprintf(stderr, "ovx: cannot write %s\n", binPath.c_str());
    else
      result = 0;
  }
  // Cleaning runs whatever happened, removing both the copied text and any cache that was written.
  CleanScratch();
  return result;
}

// Works on a file already in the running station; no station is set up here and no scratch folder
// is cleaned.
MonitorDbSummary SummarizeMonitorFile(const std::string& windowsPath) {
  MonitorDbSummary summary;
  std::string bytes;
  // An unreadable file returns with only the problem set.
  if (!GetStationFile(windowsPath, &bytes)) {
    summary.problem = "\"" + windowsPath + "\" cannot be read";
    return summary;
  }
  Reading reading;
  ReadInStation(windowsPath, bytes, &reading);
  const Counts c = CountTree(reading.tree);
  summary.ok = reading.ok;
  summary.format = reading.format;
  summary.manufacturers = c.manufacturers;
  summary.models = c.models;
  summary.timings = c.timings;
  summary.problem = reading.problem;
  return summary;
}

}  // namespace monitor_db_report
