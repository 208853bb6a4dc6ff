// cad_list_bench [--max N] [--runs R]
//
// Enters N vectors into one viewport's display list as AutoCAD sends them (vector batches, polylines and
// filled polygons, about 70 : 25 : 5 by request) and replays the list with a sink that copies every posted
// leaf into an adapter buffer, as the adapter would receive it. For N = 10^4, 3 x 10^4 ... 10^6 (up to --max)
// prints the entry time per vector, the replay time per vector and the replay time as a ratio to copying the
// same bytes with memcpy in leaf-sized pieces. Goals: replay within 5 times the copy; entry time per vector
// about the same at every N (linear entry).
//
// The same drawing is then entered through the driver's own sink (list_sink.h) on a station whose adapter
// stand-in only counts (nothing drawn, nothing logged), and that list's replay is timed as it reaches the
// adapter: through the hardware path, hwpl32's thunk and the stand-in's packet walk ("hw replay"), also as a
// ratio to the same memcpy.
#include <windows.h>

#include <host/station.h>
#include <hwpl16_control.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display_list.h"
#include "list_requests.h"
#include "list_sink.h"

namespace {

using Clock = std::chrono::steady_clock;

double BestMs(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

// The adapter's side: the batch (8192 words, emptied when full, as a flush would) and the buffer each leaf is
// posted into.
struct BenchSink {
  DISPLAY_LIST list{};
  std::vector<WORD> batch = std::vector<WORD>(8192);
  DWORD batchWords = 0;
  std::vector<BYTE> adapter = std::vector<BYTE>(4 * 4097);
  DWORD postedBytes = 0;
  DWORD leaves = 0;
  DISPLAY_LIST_SINK sink{};
};

BenchSink* Of(void* context) { return static_cast<BenchSink*>(context); }

void PostBatch(void* context, const WORD* words, DWORD count) {
  BenchSink* bench = Of(context);
  if (bench->batchWords + count > bench->batch.size()) bench->batchWords = 0;
  std::memcpy(bench->batch.data() + bench->batchWords, words, count * sizeof(WORD));
  bench->batchWords += count;
}

void PostLeaf(void* context, const WORD* words, DWORD units) {
  BenchSink* bench = Of(context);
  std::memcpy(bench->adapter.data(), words, units * 4);
  bench->postedBytes += units * 4;
  ++bench->leaves;
}

void PostColour(void* context, SHORT code, BOOL) {
  WORD packet[COLOUR_PACKET_WORDS];
  BuildColourPacket(packet, 0x5EED, static_cast<WORD>(code), FALSE);
  PostBatch(context, packet, COLOUR_PACKET_WORDS);
}

// Stands in for the hardware path's triangulation: a fan.
DWORD BuildPolygon(void*, const PACKET_POINT* points, DWORD count, BOOL wide, WORD* out, DWORD capacity) {
  if (count <= 4) return BuildPolygonPacket(out, 0x5EED, points, count, wide);
  DWORD words = 0;
  for (DWORD i = 1; i + 1 < count && words + 16 <= capacity; ++i) {
    const PACKET_POINT triangle[3] = {points[0], points[i], points[i + 1]};
    words += BuildPolygonPacket(out + words, 0x5EED, triangle, 3, wide);
  }
  return words;
}

DISPLAY_LIST* SelectViewport(void* context, WORD viewport) { return viewport == 1 ? &Of(context)->list : nullptr; }

void Install(BenchSink* bench) {
  DISPLAY_LIST_SINK& sink = bench->sink;
  sink.context = bench;
  sink.SurfaceContext = [](void*) -> DWORD { return 0x5EED; };
  sink.ColourValue = [](void*, SHORT code) -> DWORD { return static_cast<WORD>(code) * 0x010203u; };
  sink.PostColour = PostColour;
  sink.PostBatch = PostBatch;
  sink.PostLeaf = PostLeaf;
  sink.PostState = [](void*, DL_STATE_PACKET, WORD) {};
  sink.BuildPolygon = BuildPolygon;
  sink.SelectViewport = SelectViewport;
  sink.ViewportList = SelectViewport;
  sink.ViewportCount = [](void*) -> WORD { return 1; };
  sink.NextViewport = [](void*, WORD previous) -> WORD { return previous == 0 ? 1 : 0; };
  SetDisplayListSink(&sink);
}

// Deterministic pseudo-random numbers.
struct Random {
  DWORD state = 12345;
  DWORD Next(DWORD below) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % below;
  }
};

struct Request {
  int code;
  std::vector<BYTE> bytes;
};

void Put16(std::vector<BYTE>& b, size_t at, DWORD v) {
  b[at] = static_cast<BYTE>(v);
  b[at + 1] = static_cast<BYTE>(v >> 8);
}
void Put32(std::vector<BYTE>& b, size_t at, LONG v) {
  Put16(b, at, static_cast<DWORD>(v) & 0xFFFF);
  Put16(b, at + 2, static_cast<DWORD>(v) >> 16);
}

// A drawing: mostly short connected runs of vectors in a handful of colours, some polylines, a few polygons.
std::vector<Request> MakeDrawing(DWORD vectors, DWORD* made) {
  Random random;
  std::vector<Request> requests;
  LONG x = 50000, y = 50000;
  SHORT colour = 1;
  auto Step = [&](LONG* at) { *at = std::clamp<LONG>(*at + static_cast<LONG>(random.Next(401)) - 200, 0, 100000); };
  DWORD count = 0;
  while (count < vectors) {
    const DWORD kind = random.Next(20);
    if (random.Next(8) == 0) colour = static_cast<SHORT>(1 + random.Next(7));
    if (kind < 14) {
      const DWORD entries = 40;
      Request r{97, std::vector<BYTE>(6 + VECTOR_ENTRY_BYTES * entries)};
      Put16(r.bytes, 0, 97);
      Put16(r.bytes, 4, entries);
      for (DWORD i = 0; i < entries; ++i) {
        const size_t at = 6 + VECTOR_ENTRY_BYTES * i;
        if (random.Next(6) == 0) {  // a jump: a new run of vectors
          x = random.Next(100001);
          y = random.Next(100001);
        }
        if (random.Next(10) == 0) colour = static_cast<SHORT>(1 + random.Next(7));
        Put16(r.bytes, at, static_cast<WORD>(colour));
        Put32(r.bytes, at + 4, x);
        Put32(r.bytes, at + 8, y);
        Step(&x);
        Step(&y);
        Put32(r.bytes, at + 12, x);
        Put32(r.bytes, at + 16, y);
        Put16(r.bytes, at + 20, 1);
      }
      count += entries;
      requests.push_back(std::move(r));
    } else if (kind < 19) {
      const DWORD points = 2 + random.Next(59);
      Request r{133, std::vector<BYTE>(10 + 8 * points)};
      Put16(r.bytes, 0, 133);
      Put16(r.bytes, 2, 1);
      Put16(r.bytes, 4, static_cast<WORD>(colour));
      Put16(r.bytes, 8, points);
      for (DWORD i = 0; i < points; ++i) {
        Put32(r.bytes, 10 + 8 * i, x);
        Put32(r.bytes, 14 + 8 * i, y);
        Step(&x);
        Step(&y);
      }
      count += points - 1;
      requests.push_back(std::move(r));
    } else {
      const DWORD points = 3 + random.Next(6);
      Request r{101, std::vector<BYTE>(106)};
      Put16(r.bytes, 0, 101);
      Put16(r.bytes, 2, static_cast<WORD>(colour));
      Put16(r.bytes, 6, points);
      for (DWORD i = 0; i < points; ++i) {
        Put32(r.bytes, 8 + 8 * i, x + static_cast<LONG>(random.Next(200)));
        Put32(r.bytes, 12 + 8 * i, y + static_cast<LONG>(random.Next(200)));
      }
      Put16(r.bytes, 104, 1);
      count += 1;
      requests.push_back(std::move(r));
    }
  }
  *made = count;
  return requests;
}

// What the dispatcher does around these requests: polygons are flushed before anything but another polygon,
// the chain is emitted before anything but what extends it.
void Enter(const std::vector<Request>& requests) {
  for (const Request& r : requests) {
    DL_REQUEST request = {const_cast<BYTE*>(r.bytes.data()), static_cast<DWORD>(r.bytes.size())};
    if (PolygonsQueued() && r.code != 101) FlushPolygonQueues();
    if (r.code == 97) {
      EnterVectorBatch(&request);
    } else if (r.code == 133) {
      EnterPolyline(&request);
    } else {
      QueuePolygon(&request, TRUE);
    }
  }
  FlushPolygonQueues();
  EmitVectorChain();
}

// The driver's own path on a station: hwpl32 attached, the stand-in counting only, the acceleration path set
// up with one viewport over the screen.
struct HardwareBench {
  HMODULE library16 = nullptr;
  HMODULE hwpl32 = nullptr;
  hwpl16::Control* control = nullptr;
  std::string root;
  bool ready = false;

  bool Start() {
    char pattern[] = "/tmp/cad-list-bench-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    root = pattern;
    host::StationConfig config;
    config.root = root;
    if (!std::getenv("OVX_MODULE_DIR")) config.moduleDir = OVX_BENCH_MODULE_DIR;
    host::BootStation(config);
    WritePrivateProfileStringA("boot", "display.drv", "ovx8.drv", "system.ini");
    control = hwpl16::LoadControl(&library16);
    hwpl32 = LoadLibraryA("hwpl32.DLL");
    if (!control || !hwpl32) return false;
    control->Reset();
    control->settings().countOnly = true;
    ready = CadHwStartup(nullptr, nullptr) && CadHwSetUp(TRUE);
    return ready;
  }
  void Stop() {
    CadHwRelease();
    if (hwpl32) FreeLibrary(hwpl32);
    if (control) control->Reset();
    if (library16) FreeLibrary(library16);
    if (host::IsStationBooted()) host::ShutdownStation();
    if (!root.empty()) std::filesystem::remove_all(root);
  }
};

HardwareBench g_hardware;

// Enters the drawing through the driver's sink into a viewport over the screen and times its replay; the
// replay's posts and words are given back. 0 when the path is not there.
double HardwareReplayMs(const std::vector<Request>& requests, int runs, unsigned long long* posts,
                        unsigned long long* words) {
  if (!g_hardware.ready) return 0;
  InstallCadListSink();
  const CadHwDescription* hw = CadHwGetDescription();
  const RECT screen = {0, 0, hw->screenWidth - 1, hw->screenHeight - 1};
  const DL_BOX window = {0, 100000, 0, 100000};
  CAD_SCREEN_VIEWPORT viewport;
  if (!OpenScreenViewport(&viewport, 1, &screen, &window)) {
    RemoveCadListSink();
    return 0;
  }
  SetCadViewportTable(&viewport.table);
  ResetDisplayListRequests();
  Enter(requests);
  CadBatchFlush();
  const hwpl16::Counts before = g_hardware.control->counts();
  DrawDisplayList(&viewport.list, nullptr);
  const hwpl16::Counts after = g_hardware.control->counts();
  *posts = after.posts - before.posts;
  *words = after.words - before.words;
  const double ms = BestMs(runs, [&] { DrawDisplayList(&viewport.list, nullptr); });
  ResetDisplayListRequests();
  CloseScreenViewport(&viewport);
  RemoveCadListSink();
  return ms;
}

// One size: enter (best of `runs`), replay (best of `runs`), copy; prints a line of the table.
void RunSize(DWORD target, int runs, bool* replayWithin5) {
  DWORD vectors = 0;
  const std::vector<Request> requests = MakeDrawing(target, &vectors);
  BenchSink bench;
  Install(&bench);
  ResetDisplayListRequests();
  double entryMs = 1e300;
  for (int run = 0; run < runs; ++run) {
    InitialiseDisplayList(&bench.list);
    const auto start = Clock::now();
    Enter(requests);
    entryMs = std::min(entryMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  bench.postedBytes = 0;
  bench.leaves = 0;
  DrawDisplayList(&bench.list, nullptr);
  const DWORD bytes = bench.postedBytes, leaves = bench.leaves;
  const double replayMs = BestMs(runs, [&] { DrawDisplayList(&bench.list, nullptr); });
  // The same bytes, contiguous, copied in leaf-sized pieces into the same adapter buffer.
  std::vector<BYTE> source(bytes + 8, 1);
  const DWORD piece = bytes / std::max<DWORD>(leaves, 1);
  const double copyMs = BestMs(runs, [&] {
    for (DWORD at = 0; at < bytes; at += piece)
      std::memcpy(bench.adapter.data(), source.data() + at, std::min(piece, bytes - at));
  });
  const double ratio = replayMs / copyMs;
  *replayWithin5 = *replayWithin5 && ratio <= 5.0;
  ReleaseDisplayList(&bench.list);
  SetDisplayListSink(nullptr);
  unsigned long long posts = 0, words = 0;
  const double hardwareMs = HardwareReplayMs(requests, runs, &posts, &words);
  std::printf("%10lu %8lu %12lu %14.1f %14.2f %12.2f %14.2f", static_cast<unsigned long>(vectors),
              static_cast<unsigned long>(leaves), static_cast<unsigned long>(bytes), entryMs * 1e6 / vectors,
              replayMs * 1e6 / vectors, copyMs * 1e6 / vectors, ratio);
  if (hardwareMs > 0)
    std::printf(" %17.2f %12.2f %8llu %10llu\n", hardwareMs * 1e6 / vectors, hardwareMs / copyMs, posts, words);
  else
    std::printf(" %17s %12s %8s %10s\n", "-", "-", "-", "-");
}

}  // namespace

int main(int argc, char** argv) {
  DWORD maxVectors = 1000000;
  int runs = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--max") == 0) maxVectors = std::max(1000, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  if (!g_hardware.Start()) std::fprintf(stderr, "no acceleration path: the hw replay columns stay empty\n");
  SetDisplayListHardware(TRUE);
  SetDisplayListWidth(TRUE);
  SetAutoCleanUp(TRUE);
  std::printf("%10s %8s %12s %14s %14s %12s %14s %17s %12s %8s %10s\n", "vectors", "leaves", "list bytes",
              "entry ns/vec", "replay ns/vec", "memcpy ns/vec", "replay/memcpy", "hw replay ns/vec", "hw/memcpy",
              "hw posts", "hw words");
  bool replayWithin5 = true;
  for (DWORD decade = 10000; decade <= maxVectors; decade *= 10) {
    for (DWORD target : {decade, 3 * decade}) {
      if (target <= maxVectors) RunSize(target, runs, &replayWithin5);
    }
  }
  std::printf("replay within 5x memcpy: %s\n", replayWithin5 ? "yes" : "no");
  g_hardware.Stop();
  return 0;
}
