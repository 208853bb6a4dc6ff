// cad_redraw_bench [--runs R] [DRAWING.PRM ...]
//
// Why the display-list driver exists: the CAD host (outside/cad_host) runs DSORV32A.DLL on a station whose
// adapter stand-in only counts, and takes the same fixed sequence of view changes (redraw_steps.h: zooms
// about several points, half-window pans, zoom all) two ways:
//   A  the window request (103), then a redraw from the display list (24);
//   B  the same window request, then the host's full regeneration of the new view: transform, cull, build
//      the request records and dispatch them, the driver entering and drawing every one.
// A's 24 walks the list culled to the window (flags 2); A' is the host's plain redraw (flags 0), which draws the
// whole list and leaves the clipping to the adapter, shown beside it.
// Each step is timed R times in each way (median). Printed per drawing: every step's A and B time, B / A,
// the driver's share of B (time inside its dispatcher; the rest is the host's), the adapter's posts and words
// in A and B; then the median of B / A over the steps. Goal: at least 10 on the large drawing.
//
// Once more with the stand-in drawing and logging: A must post nothing through the buffer the driver builds
// packets into (every A post is a replay of stored leaves); the same pass is timed with drawing on.
//
// Drawings: the A0 sheet and the tiled library drawing the build converts into build/cad_drawings
// (tools/dxf_to_primitives.py, tools/tile_drawings.py), or the primitive files given.
#include <windows.h>

#include <cad_host/cad_host.h>
#include <host/station.h>
#include <hwpl16_control.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "redraw_steps.h"

namespace {

using Clock = std::chrono::steady_clock;
using cadbench::Sequence;
using cadbench::Step;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One step's cost, one way.
struct StepCost {
  std::vector<double> ms;        // every run
  std::vector<double> driverMs;  // of it, inside the driver's dispatcher
  unsigned long long posts = 0, words = 0;
  unsigned regenerations = 0;
};

struct Pass {
  std::vector<StepCost> steps = std::vector<StepCost>(Sequence().size());
  std::string error;
  std::vector<std::vector<hwpl16::Post>> logged;  // per step, when the stand-in logs
};

hwpl16::Control* g_adapter = nullptr;

// Starts a host on the drawing and runs the sequence `runs` times, one way.
enum Way { kCulledRedraw, kWholeRedraw, kRegenerate };

void RunPass(const std::string& drawing, Way way, int runs, Pass* pass, bool log) {
  cadhost::Host host;
  cadhost::Options options;
  options.drawing = drawing;
  options.regenerateViews = way == kRegenerate;
  options.viewRedrawFlags = way == kCulledRedraw ? 2 : 0;
  options.paletteWindow = false;
  options.width = 1024;
  options.height = 768;
  if (!host.Start(options)) {
    pass->error = host.status().error;
    return;
  }
  if (log) pass->logged.assign(Sequence().size(), {});
  for (int run = 0; run < runs; ++run) {
    for (size_t i = 0; i < Sequence().size(); ++i) {
      StepCost& cost = pass->steps[i];
      if (log) g_adapter->ClearRecord();
      const hwpl16::Counts before = g_adapter->counts();
      const double driverBefore = host.status().driverSeconds;
      const unsigned regenerationsBefore = host.status().regenerations;
      const auto start = Clock::now();
      Sequence()[i].Run(host);
      cost.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      cost.driverMs.push_back((host.status().driverSeconds - driverBefore) * 1000);
      const hwpl16::Counts after = g_adapter->counts();
      cost.posts = after.posts - before.posts;
      cost.words = after.words - before.words;
      cost.regenerations = host.status().regenerations - regenerationsBefore;
      if (log && run == 0) pass->logged[i] = g_adapter->posts();
    }
  }
  host.Stop();
}

size_t Primitives(const std::string& drawing, size_t* vectors) {
  cadhost::Drawing d;
  std::string error;
  *vectors = 0;
  if (!cadhost::LoadPrimitiveFile(drawing, &d, &error)) return 0;
  for (const cadhost::Primitive& p : d.primitives) {
    const size_t n = p.points.size();
    *vectors += p.kind == cadhost::PrimitiveKind::Line ? 1 : p.kind == cadhost::PrimitiveKind::Polyline ? n - 1 : n;
  }
  return d.primitives.size();
}

// Both ways in counting mode, then once each with drawing on; returns the median B / A.
double RunDrawing(const std::string& hostFile, int runs) {
  const std::string name = std::filesystem::path(hostFile).filename().string();
  const std::string windowsPath = "C:\\CAD\\" + name;
  std::filesystem::create_directories(host::HostPath("C:\\CAD"));
  std::filesystem::copy_file(hostFile, host::HostPath(windowsPath), std::filesystem::copy_options::overwrite_existing);
  size_t vectors = 0;
  const size_t primitives = Primitives(windowsPath, &vectors);
  std::printf("\n%s: %zu primitives, %zu vectors\n", name.c_str(), primitives, vectors);

  g_adapter->Reset();
  g_adapter->settings().countOnly = true;
  Pass a, b, whole;
  RunPass(windowsPath, kCulledRedraw, runs, &a, false);
  RunPass(windowsPath, kRegenerate, runs, &b, false);
  RunPass(windowsPath, kWholeRedraw, runs, &whole, false);
  if (!a.error.empty() || !b.error.empty()) {
    std::printf("  the host did not start: %s\n", (a.error + b.error).c_str());
    return 0;
  }

  std::printf("  %-14s %9s %9s %7s %8s %8s %8s %10s %8s %10s %10s %8s\n", "step", "A ms", "B ms", "B/A",
              "B host", "B driver", "A posts", "A words", "B posts", "B words", "A' ms", "A' posts");
  std::vector<double> ratios, wholeRatios;
  double hostShare = 0, driverShare = 0;
  unsigned aRegenerations = 0;
  for (size_t i = 0; i < Sequence().size(); ++i) {
    const StepCost& ca = a.steps[i];
    const StepCost& cb = b.steps[i];
    const double msA = Median(ca.ms), msB = Median(cb.ms), driverB = Median(cb.driverMs);
    const double ratio = msA > 0 ? msB / msA : 0;
    ratios.push_back(ratio);
    const double driverPart = msB > 0 ? std::min(1.0, driverB / msB) : 0;
    hostShare += 1 - driverPart;
    driverShare += driverPart;
    aRegenerations += ca.regenerations + whole.steps[i].regenerations;
    const double msWhole = Median(whole.steps[i].ms);
    wholeRatios.push_back(msWhole > 0 ? msB / msWhole : 0);
    std::printf("  %-14s %9.3f %9.3f %7.1f %7.1f%% %7.1f%% %8llu %10llu %8llu %10llu %10.3f %8llu\n",
                Sequence()[i].Name().c_str(), msA, msB, ratio, 100 * (1 - driverPart), 100 * driverPart, ca.posts,
                ca.words, cb.posts, cb.words, msWhole, whole.steps[i].posts);
  }
  const double n = static_cast<double>(Sequence().size());
  const double medianRatio = Median(ratios);
  std::printf("  median B/A %.1f (B/A' %.1f); B's time: host %.0f%%, driver %.0f%%; A and A' regenerated %u times\n",
              medianRatio, Median(wholeRatios), 100 * hostShare / n, 100 * driverShare / n, aRegenerations);

  // Drawing on, every post logged: A posts nothing through the buffer regeneration builds its packets in.
  g_adapter->Reset();
  g_adapter->settings().draw = true;
  g_adapter->settings().logLimit = size_t(1) << 22;
  Pass drawnA, drawnB;
  RunPass(windowsPath, kCulledRedraw, 1, &drawnA, true);
  RunPass(windowsPath, kRegenerate, 1, &drawnB, true);
  std::set<DWORD> built, replayed;
  size_t aPosts = 0;
  for (size_t i = 0; i < Sequence().size(); ++i) {
    for (DWORD buffer : cadbench::BuffersWithDrawing(drawnB.logged[i])) built.insert(buffer);
    for (DWORD buffer : cadbench::BuffersWithDrawing(drawnA.logged[i])) replayed.insert(buffer);
    aPosts += drawnA.logged[i].size();
  }
  size_t aBuilt = 0;
  for (size_t i = 0; i < Sequence().size(); ++i)
    for (DWORD buffer : built) aBuilt += cadbench::PostsThrough(drawnA.logged[i], buffer);
  double totalA = 0, totalB = 0;
  for (size_t i = 0; i < Sequence().size(); ++i) totalA += drawnA.steps[i].ms[0], totalB += drawnB.steps[i].ms[0];
  std::printf("  drawing on: sequence A %.1f ms, B %.1f ms; A posts %zu, of them through the build buffer %zu "
              "(A builds no packet: %s)\n",
              totalA, totalB, aPosts, aBuilt, aBuilt == 0 && !built.empty() ? "yes" : "no");
  g_adapter->Reset();
  return medianRatio;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<std::string> drawings;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else
      drawings.push_back(argv[i]);
  }
  if (drawings.empty()) drawings = {OVX_BENCH_DRAWINGS_DIR "/A0H.PRM", OVX_BENCH_DRAWINGS_DIR "/TILED.PRM"};
  for (const std::string& d : drawings)
    if (!std::filesystem::exists(d)) {
      std::fprintf(stderr, "cad_redraw_bench: no drawing %s\n", d.c_str());
      return 1;
    }

  char pattern[] = "/tmp/cad-redraw-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string root = pattern;
  host::StationConfig config;
  config.root = root;
  if (!std::getenv("OVX_MODULE_DIR")) config.moduleDir = OVX_BENCH_MODULE_DIR;
  host::BootStation(config);
  WritePrivateProfileStringA("boot", "display.drv", "ovx8.drv", "system.ini");
  cadbench::TurnSpyGlassOff();
  g_adapter = cadbench::AdapterControl();
  int status = 0;
  if (!g_adapter) {
    std::fprintf(stderr, "cad_redraw_bench: no adapter stand-in\n");
    status = 1;
  } else {
    std::printf("A: window request then redraw from the display list; B: window request then regeneration\n");
    double last = 0;
    for (const std::string& d : drawings) last = RunDrawing(d, runs);
    std::printf("\nA at least 10x faster than B on the last drawing: %s\n", last >= 10 ? "yes" : "no");
  }
  host::ShutdownStation();
  std::filesystem::remove_all(root);
  return status;
}
