// What cad_redraw_bench relies on, in counts only: the CAD host through DSORV32A.DLL takes the benchmark's view
// changes without regenerating and without the driver building a packet (nothing goes through the buffer
// a regeneration builds its packets in), replaying fewer leaves for a window over part of the drawing than
// for the whole; with regenerateViews every step regenerates and builds packets.
#include <windows.h>

#include <cad_host/cad_host.h>
#include <gtest/gtest.h>
#include <host_testing/station_fixture.h>
#include <hwpl16_control.h>

#include <set>
#include <string>
#include <vector>

#include "redraw_steps.h"

namespace {

using cadbench::Sequence;
using cadbench::Step;

// A 24 x 24 grid of small crosses with a square outline and a filled triangle each: spread over the sheet, so
// the list's leaves cover different parts of it.
cadhost::Drawing GridDrawing() {
  cadhost::Drawing d;
  auto add = [&](cadhost::PrimitiveKind kind, WORD colour, std::vector<cadhost::Point> points) {
    cadhost::Primitive p;
    p.kind = kind;
    p.colour = colour;
    p.points = std::move(points);
    for (const cadhost::Point& point : p.points) d.extents.Add(point);
    d.primitives.push_back(std::move(p));
  };
  for (int row = 0; row < 24; ++row)
    for (int column = 0; column < 24; ++column) {
      const double x = column * 10, y = row * 10;
      add(cadhost::PrimitiveKind::Line, 1, {{x + 1, y + 5}, {x + 9, y + 5}});
      add(cadhost::PrimitiveKind::Line, 2, {{x + 5, y + 1}, {x + 5, y + 9}});
      add(cadhost::PrimitiveKind::Polyline, 3, {{x + 2, y + 2}, {x + 8, y + 2}, {x + 8, y + 8}, {x + 2, y + 8}});
      add(cadhost::PrimitiveKind::Polygon, 4, {{x + 3, y + 3}, {x + 4, y + 3}, {x + 3, y + 4}});
    }
  return d;
}

class CadRedrawTest : public host::testing::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    WriteStationFile("C:\\WINDOWS\\SYSTEM.INI",
                     "[boot]\r\nshell=Explorer.exe\r\ndisplay.drv=ovx8.drv\r\n\r\n[drivers]\r\n");
    cadbench::TurnSpyGlassOff();
    adapter_ = cadbench::AdapterControl();
    ASSERT_NE(adapter_, nullptr);
    adapter_->Reset();
    adapter_->settings().logLimit = 1 << 20;
    const std::vector<BYTE> bytes = cadhost::WritePrimitives(GridDrawing());
    WriteStationFile("C:\\GRID.PRM", std::string(bytes.begin(), bytes.end()));
    options_.drawing = "C:\\GRID.PRM";
    options_.paletteWindow = false;
    options_.viewRedrawFlags = 2;  // the view's list walked culled to its window
  }
  void TearDown() override {
    host_.Stop();
    if (adapter_) adapter_->Reset();
    StationTest::TearDown();
  }
  void Start() { ASSERT_TRUE(host_.Start(options_)) << host_.status().error; }

  // The posts of one action, logged.
  template <typename Action>
  std::vector<hwpl16::Post> Posts(Action action) {
    adapter_->ClearRecord();
    action();
    return adapter_->posts();
  }
  // The buffer a regeneration builds its drawing packets in.
  DWORD BuildBuffer() {
    const std::set<DWORD> buffers = cadbench::BuffersWithDrawing(Posts([&] { host_.Regenerate(); }));
    EXPECT_EQ(buffers.size(), 1u);
    return buffers.empty() ? 0 : *buffers.begin();
  }
  // Posts that replay a leaf: drawing packets through any buffer but the build buffer.
  static size_t LeafPosts(const std::vector<hwpl16::Post>& posts, DWORD build) {
    size_t n = 0;
    for (const hwpl16::Post& post : posts)
      if (post.buffer != build && !cadbench::BuffersWithDrawing({post}).empty()) ++n;
    return n;
  }

  hwpl16::Control* adapter_ = nullptr;
  cadhost::Options options_;
  cadhost::Host host_;
};

TEST_F(CadRedrawTest, ViewChangesReplayTheListAndBuildNoPacket) {
  Start();
  const DWORD build = BuildBuffer();
  ASSERT_NE(build, 0u);
  const unsigned regenerations = host_.status().regenerations;
  const size_t allLeaves = LeafPosts(Posts([&] { host_.Redraw(); }), build);
  ASSERT_GT(allLeaves, 1u) << "the drawing fills several leaves";
  for (const Step& step : Sequence()) {
    SCOPED_TRACE(step.Name());
    const std::vector<hwpl16::Post> posts = Posts([&] { step.Run(host_); });
    EXPECT_EQ(cadbench::PostsThrough(posts, build), 0u) << "a packet was built";
    const size_t leaves = LeafPosts(posts, build);
    EXPECT_GT(leaves, 0u);
    EXPECT_LE(leaves, allLeaves);
  }
  EXPECT_EQ(host_.status().regenerations, regenerations);
}

TEST_F(CadRedrawTest, AWindowOverPartOfTheDrawingReplaysOnlyTheLeavesOverIt) {
  Start();
  const DWORD build = BuildBuffer();
  const size_t allLeaves = LeafPosts(Posts([&] { host_.ZoomAll(); }), build);
  // A sixteenth of the sheet's width, then a pan to its neighbour: only the leaves near it.
  const size_t zoomed = LeafPosts(Posts([&] { host_.Zoom(16); }), build);
  const size_t panned = LeafPosts(Posts([&] { host_.Pan(0.5, 0); }), build);
  EXPECT_GT(zoomed, 0u);
  EXPECT_LT(zoomed, allLeaves);
  EXPECT_LT(panned, allLeaves);
  EXPECT_EQ(LeafPosts(Posts([&] { host_.ZoomAll(); }), build), allLeaves) << "zoom all replays every leaf again";
}

TEST_F(CadRedrawTest, CountingModeCountsWhatTheLogShows) {
  Start();
  std::vector<size_t> logged;
  for (const Step& step : Sequence()) logged.push_back(Posts([&] { step.Run(host_); }).size());
  host_.ZoomAll();
  adapter_->settings().countOnly = true;
  for (size_t i = 0; i < Sequence().size(); ++i) {
    SCOPED_TRACE(Sequence()[i].Name());
    const unsigned long long before = adapter_->counts().posts;
    Sequence()[i].Run(host_);
    EXPECT_EQ(adapter_->counts().posts - before, logged[i]);
  }
}

TEST_F(CadRedrawTest, RegeneratingViewsRegenerateAndBuildAtEveryStep) {
  options_.regenerateViews = true;
  Start();
  const DWORD build = BuildBuffer();
  for (const Step& step : Sequence()) {
    SCOPED_TRACE(step.Name());
    const unsigned before = host_.status().regenerations;
    const std::vector<hwpl16::Post> posts = Posts([&] { step.Run(host_); });
    EXPECT_EQ(host_.status().regenerations, before + 1);
    EXPECT_GT(cadbench::PostsThrough(posts, build), 0u);
  }
}

}  // namespace
