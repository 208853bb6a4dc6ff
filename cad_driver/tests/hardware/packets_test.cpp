// State packets word by word, the surface's set-up sequence, and the three
// ways of posting with their refusals.
#include <hwpl_blocks.h>

#include <cstdlib>
#include <cstring>

#include "hardware_fixture.h"
#include "../test_palette.h"

namespace cad_hw::testing {
namespace {

constexpr DWORD kContext = 0x00A50003;
// Packets carry the context low word first, so C0 precedes C1.
constexpr WORD C0 = 0x0003, C1 = 0x00A5;  // the context's words

class PacketTest : public HardwareTest {
 protected:
  // True colour, with palette entry 5 = RGB(255, 0, 51) in the colour map.
  void StartInTrueColour() {
    control_->settings().screenFlags = hwpl::kScreenSmoothAllowed;
    StartAndSetUp();
    HPALETTE palette = cad_testing::CreateTestPalette({{5, RGB(255, 0, 51)}});
    // A null device context is passed here; entry 5 becomes the colour 1.0, 0.0, 0.2 checked
    // below.
    CadBuildColourMap(nullptr, palette);
    DeleteObject(palette);
  }
};

TEST_F(PacketTest, StatePacketsHaveTheirWords) {
  StartInTrueColour();
  struct Case {
    const char* what;
    UINT (*build)(WORD* out);
    std::vector<WORD> expected;
  } cases[] = {
      {"clip rectangle, x ordered, y reduced", [](WORD* o) { return CadBuildClipRect(o, kContext, 10, 20, 5, 40); },
       {0x0002, 0, C0, C1, 5, 19, 10, 39}},
      {"clip rectangle, y ordered", [](WORD* o) { return CadBuildClipRect(o, kContext, 0, 100, 50, 10); },
       {0x0002, 0, C0, C1, 0, 9, 50, 99}},
      {"window, 16-bit", [](WORD* o) { return CadBuildWindow(o, kContext, -1, 0, 640, 480, FALSE); },
       {0x0102, 0, C0, C1, 0xFFFF, 0, 640, 480}},
      {"window, 32-bit", [](WORD* o) { return CadBuildWindow(o, kContext, -1, 0x12345, 640, 480, TRUE); },
       {0x0702, 0, C0, C1, 0xFFFF, 0xFFFF, 0x2345, 0x0001, 640, 0, 480, 0}},
      {"buffer select (2, 1): b first, a second", [](WORD* o) { return CadBuildBufferSelect(o, kContext, 2, 1); },
       {0x0300, 0x0201, C0, C1}},
      {"buffer select (1, 2)", [](WORD* o) { return CadBuildBufferSelect(o, kContext, 1, 2); },
       {0x0300, 0x0102, C0, C1}},
      {"line pattern 1", [](WORD* o) { return CadBuildLinePattern(o, kContext, 1); }, {0x0800, 0x6666, C0, C1}},
      {"line pattern beyond the table", [](WORD* o) { return CadBuildLinePattern(o, kContext, 8); },
       {0x0800, 0xFFFF, C0, C1}},
      {"fill pattern on with colour 5", [](WORD* o) { return CadBuildFillPattern(o, kContext, TRUE, 5); },
       {0x0502, 1, C0, C1, 0xF0F0, 0xF0F0, 0x1800, 0, C0, C1, 0, 0x3F80, 0, 0, 0xCCCD, 0x3E4C}},
      {"highlight bracket off", [](WORD* o) { return CadBuildHighlightBracket(o, kContext, FALSE); },
       {0x1600, 0, C0, C1}},
      {"clear", [](WORD* o) { return CadBuildClear(o, kContext, 0); }, {0x0C00, 0, C0, C1, 1, 0}},
      {"surface mode 2", [](WORD* o) { return CadBuildSurfaceMode(o, kContext, 2); }, {0x1300, 2, C0, C1}},
      {"colour 5 in true colour: 1.0, 0.0, 0.2", [](WORD* o) { return CadBuildColourPacket(o, kContext, 5); },
       {0x0402, 0, C0, C1, 0, 0x3F80, 0, 0, 0xCCCD, 0x3E4C}},
      {"initial sequence (60 bytes)", [](WORD* o) { return CadBuildInitialSequence(o, kContext); },
       {0x0E00, 0, C0, C1, 0x0800, 0xCCCC, C0, C1, 0x0C00, 0, C0, C1, 1, 0, 0x0400,
        0x003F, C0, C1, 0x0300, 0, C0, C1, 0x1700, 1, C0, C1, 0x1900, 1, C0, C1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WORD out[32];
    // Each builder returns the number of words it wrote, and only those are compared.
    UINT n = c.build(out);
    EXPECT_EQ(std::vector<WORD>(out, out + n), c.expected);
  }
  EXPECT_EQ(CadLinePattern32(2), 0x88888888u);
}

TEST_F(PacketTest, SetUpCreatesTheFullScreenSurfaceWithItsSequence) {
  // Start-up and set-up are run by hand, so clearing the record in between keeps set-up's posts in
  // it.
  ASSERT_TRUE(CadHwStartup(nullptr, nullptr));
  control_->ClearRecord();
  ASSERT_TRUE(CadHwSetUp(FALSE));
  CadSurface* full = CadFullScreenSurface();
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(CadCurrentSurface(), full);
  EXPECT_EQ(full->clipCapacity, 10u);
  EXPECT_EQ(full->copyCapacity, 20);
  EXPECT_EQ(full->lightCount, 3);
  // Three mode packets, the seven packets of the initial sequence, then line pattern, clip
  // rectangle and window.
  std::vector<WORD> expected = {0x1300, 0x1300, 0x1300, 0x0E00, 0x0800, 0x0C00, 0x0400,
                                0x0300, 0x1700, 0x1900, 0x0800, 0x0002, 0x0102};
  EXPECT_EQ(PostedOpcodes(), expected);
  auto packets = PostedPackets();
  EXPECT_EQ(packets[1][1], 1) << "surface modes 0, 1, 0";
  // The last packet sets a 16-bit window covering the full 1024 by 768 screen.
  EXPECT_EQ(packets.back(), (std::vector<WORD>{0x0102, 0, LOWORD(full->context), HIWORD(full->context), 0, 0, 1023, 767}));
  auto rects = control_->clipRects(full->clipList);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].right, 1023);
  EXPECT_EQ(rects[0].bottom, 767);
  for (const auto& post : control_->posts()) {
    EXPECT_TRUE(post.ended);
    EXPECT_EQ(post.problem, "");
  }
}

TEST_F(PacketTest, FailedAllocationsLeaveNothingHeldAndNothingPosted) {
  // Allocations in order: immediate buffer, batch buffer, context, clip list, light sources.
  for (int allowed = 0; allowed < 5; ++allowed) {
    SCOPED_TRACE(allowed);
    control_->Reset();
    ASSERT_TRUE(CadHwStartup(nullptr, nullptr));
    control_->settings().allocationsBeforeFailure = allowed;
    // After any such failure the driver must be unusable: not ready, no context, and every posting
    // path refused.
    EXPECT_FALSE(CadHwSetUp(FALSE));
    EXPECT_FALSE(CadHwReady());
    EXPECT_EQ(CadCurrentContext(), 0u);
    WORD words[4] = {0x0800, 0xCCCC, 0, 0};
    EXPECT_FALSE(CadPostImmediate(words, 4));
    EXPECT_FALSE(CadBatchAppend(words, 4));
    EXPECT_FALSE(CadPostLinePattern(0));
    EXPECT_TRUE(control_->posts().empty());
    int freed = 0, allocated = 0;
    for (const auto& call : control_->calls()) {
      // Counts rely on the allocate and free function codes forming contiguous ranges; only calls
      // that succeeded count.
      if (call.function >= hwpl::kAllocBuffer && call.function <= hwpl::kAllocLSDB && call.result) ++allocated;
      if (call.function >= hwpl::kFreeBuffer && call.function <= hwpl::kFreeRC && call.result) ++freed;
    }
    EXPECT_EQ(freed, allocated) << "everything obtained is given back";
    CadHwRelease();
  }
}

TEST_F(PacketTest, ImmediatePostEndsWithOneAndCountsUnits) {
  StartAndSetUp();
  DWORD context = CadCurrentContext();
  WORD words[4];
  CadBuildLinePattern(words, context, 3);
  ASSERT_TRUE(CadPostImmediate(words, 4));
  auto calls = control_->calls();
  ASSERT_EQ(calls.back().function, hwpl::kPostBuffer);
  // The unit count is n / 2 + 1: four words give 3, the extra unit being the ending word.
  EXPECT_EQ(hwpl::ReadDword(calls.back().bytes.data(), 4), 3u) << "n / 2 + 1";
  EXPECT_EQ(hwpl::ReadDword(calls.back().bytes.data(), 8), 0u);
  auto posts = control_->posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_TRUE(posts[0].ended);
  ASSERT_EQ(posts[0].packets.size(), 1u);
  EXPECT_EQ(posts[0].packets[0].words[1], 0xFFFF);
  // An empty post is refused, as is one longer than a whole batch.
  EXPECT_FALSE(CadPostImmediate(words, 0));
  std::vector<WORD> tooMany(CAD_BATCH_WORDS + 1, 0);
  EXPECT_FALSE(CadPostImmediate(tooMany.data(), static_cast<UINT>(tooMany.size())));
}

TEST_F(PacketTest, BatchFlushesFirstWhenTheNextWordsWouldNotFit) {
  StartAndSetUp();
  DWORD context = CadCurrentContext();
  WORD packet[4];
  CadBuildLinePattern(packet, context, 3);
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(CadBatchAppend(packet, 4));
  // 2000 packets of 4 words are held without any post.
  EXPECT_EQ(CadBatchLength(), 8000u);
  EXPECT_TRUE(control_->posts().empty());
  for (int i = 0; i < 48; ++i) ASSERT_TRUE(CadBatchAppend(packet, 4));
  // 48 more reach 8192 words; still nothing is posted, since the batch is flushed only when the
  // next words would not fit.
  EXPECT_EQ(CadBatchLength(), 8192u) << "exactly full";
  EXPECT_TRUE(control_->posts().empty());
  ASSERT_TRUE(CadBatchAppend(packet, 4));
  // The append that would overflow first flushes all 2048 held packets, then starts a new batch
  // with its own four words.
  EXPECT_EQ(CadBatchLength(), 4u) << "a new batch";
  auto posts = control_->posts();
  ASSERT_EQ(posts.size(), 2u) << "the batch, then line pattern 0";
  EXPECT_EQ(posts[0].packets.size(), 2048u);
  EXPECT_TRUE(posts[0].ended);
  EXPECT_EQ(posts[0].count, 1u);
  // The flush is followed by a separate post of line pattern 0, whose word is 0xCCCC.
  EXPECT_EQ(posts[1].packets.at(0).words[1], 0xCCCC);
  std::vector<WORD> tooMany(CAD_BATCH_WORDS + 1, 0);
  EXPECT_FALSE(CadBatchAppend(tooMany.data(), static_cast<UINT>(tooMany.size())));
}

// State is static because the hooks are plain function pointers with no context argument.
struct FlushLog {
  static inline bool minimised = false;
  static inline std::vector<std::string> events;
  static BOOL Minimised() { return minimised; }
  static void Prepare() {
    events.push_back(CadCurrentSurface() == CadFullScreenSurface() ? "prepare on full screen" : "prepare elsewhere");
    // This clip rectangle is posted during the flush, so it shows up as the first opcode, 0x0002.
    CadPostClipRect(0, 0, 99, 99);
  }
  static void Restore() { events.push_back("restore"); }
};

TEST_F(PacketTest, FlushPreparesSurfacesPostsResetsAndRestoresTheCurrentSurface) {
  StartAndSetUp();
  CadSurface viewport;
  ASSERT_TRUE(CadSurfaceCreate(&viewport));
  // The viewport is current when flushing starts, so the test can check that the flush prepares on
  // the full screen and then puts the viewport back.
  CadMakeSurfaceCurrent(&viewport);
  CadFlushHooks hooks = {FlushLog::Minimised, FlushLog::Prepare, FlushLog::Restore};
  CadSetFlushHooks(&hooks);
  FlushLog::events.clear();
  FlushLog::minimised = false;
  WORD packet[4];
  CadBuildLinePattern(packet, viewport.context, 1);
  ASSERT_TRUE(CadBatchAppend(packet, 4));
  control_->ClearRecord();
  EXPECT_TRUE(CadBatchFlush());
  EXPECT_EQ(FlushLog::events, (std::vector<std::string>{"prepare on full screen", "restore"}));
  EXPECT_EQ(CadCurrentSurface(), &viewport);
  std::vector<DWORD> functions;
  for (const auto& call : control_->calls()) functions.push_back(call.function);
  // Three posts (prepare's clip rectangle, the batch, line pattern 0), then a reset of all state.
  EXPECT_EQ(functions, (std::vector<DWORD>{hwpl::kPostBuffer, hwpl::kPostBuffer, hwpl::kPostBuffer, hwpl::kResetAll}));
  EXPECT_EQ(PostedOpcodes(), (std::vector<WORD>{0x0002, 0x0800, 0x0800}));
  EXPECT_EQ(CadBatchFlush(), FALSE) << "an empty batch posts nothing";

  // Minimised: the batch is dropped unposted.
  FlushLog::minimised = true;
  ASSERT_TRUE(CadBatchAppend(packet, 4));
  control_->ClearRecord();
  // Minimised, the flush returns FALSE and empties the batch without posting it.
  EXPECT_FALSE(CadBatchFlush());
  EXPECT_TRUE(control_->posts().empty());
  EXPECT_EQ(CadBatchLength(), 0u);
  CadSurfaceRelease(&viewport);
}

TEST_F(PacketTest, PostsOnlyWhatTheSurfaceAndTheAdapterAllow) {
  // Palette mode rules out smooth shading, so buffer selection is refused before anything is
  // posted.
  control_->settings().screenFlags = hwpl::kScreenPaletteMode;  // never smooth
  StartAndSetUp();
  EXPECT_FALSE(CadPostBufferSelect(2, 1)) << "not smooth-capable";
  EXPECT_TRUE(control_->posts().empty());
  EXPECT_TRUE(CadPostSurfaceMode(1));
  // A mode packet is posted only when the mode or the context changes.
  EXPECT_FALSE(CadPostSurfaceMode(1)) << "unchanged mode and context";
  CadSurface viewport;
  ASSERT_TRUE(CadSurfaceCreate(&viewport));
  CadMakeSurfaceCurrent(&viewport);
  EXPECT_FALSE(CadPostSurfaceMode(0)) << "creation left mode 0 on this context";
  CadSurfaceRelease(&viewport);
  // Releasing the current surface falls back to the full-screen surface.
  EXPECT_EQ(CadCurrentSurface(), CadFullScreenSurface());
  // A released (or failed) surface made current never reaches the adapter.
  CadMakeSurfaceCurrent(&viewport);
  // A released surface has context 0, and every call below must refuse without posting.
  EXPECT_EQ(CadCurrentContext(), 0u);
  control_->ClearRecord();
  EXPECT_FALSE(CadPostClear(0));
  EXPECT_FALSE(CadPostWindow(0, 0, 9, 9));
  SHORT rect[4] = {0, 0, 9, 9};
  EXPECT_FALSE(CadSurfaceInstallClip(&viewport, rect, 1));
  WORD leaf[10];
  CadBuildLinePattern(leaf, 0, 0);
  EXPECT_FALSE(CadReplayLeaf(leaf, 4, 1));
  EXPECT_TRUE(control_->posts().empty());
}

TEST_F(PacketTest, ClipListIsReplacedOnlyOnceItsReplacementExists) {
  StartAndSetUp();
  CadSurface* full = CadFullScreenSurface();
  DWORD first = full->clipList;
  std::vector<SHORT> rects;
  for (SHORT i = 0; i < 15; ++i) {
    // left = 10i + 5 and right = 10i, so each rectangle arrives with left and right swapped.
    SHORT r[4] = {static_cast<SHORT>(10 * i + 5), static_cast<SHORT>(i), static_cast<SHORT>(10 * i), 20};
    rects.insert(rects.end(), r, r + 4);
  }
  rects[0] = -7;
  control_->settings().allocationsBeforeFailure = 0;
  // Fifteen rectangles exceed the capacity of 10, so a new list must be allocated; with allocation
  // failing, the old list stays installed and live.
  EXPECT_FALSE(CadSurfaceInstallClip(full, rects.data(), 15));
  EXPECT_EQ(full->clipList, first);
  EXPECT_TRUE(control_->IsLive(first));
  EXPECT_EQ(control_->clipRects(first).size(), 1u) << "the installed list stays";
  EXPECT_EQ(full->installedCount, 1);

  control_->settings().allocationsBeforeFailure = -1;
  EXPECT_TRUE(CadSurfaceInstallClip(full, rects.data(), 15));
  EXPECT_NE(full->clipList, first);
  EXPECT_FALSE(control_->IsLive(first));
  // The clip capacity grows to 15, while the copy capacity of 20 already suffices and is kept.
  EXPECT_EQ(full->clipCapacity, 15u);
  EXPECT_EQ(full->copyCapacity, 20) << "20 still hold 15";
  auto calls = control_->calls();
  // The replacement is installed by a single kSetCL naming the context and the new list, after
  // which the old list is gone.
  ASSERT_EQ(calls.back().function, hwpl::kSetCL);
  EXPECT_EQ(hwpl::ReadDword(calls.back().bytes.data(), 0), full->context);
  EXPECT_EQ(hwpl::ReadDword(calls.back().bytes.data(), 4), full->clipList);
  auto installed = control_->clipRects(full->clipList);
  ASSERT_EQ(installed.size(), 15u);
  EXPECT_EQ(installed[0].left, 0) << "a negative left becomes 0";
  EXPECT_EQ(installed[0].right, 0);
  EXPECT_EQ(installed[3].left, 30) << "left and right ordered";
  EXPECT_EQ(installed[3].right, 35);

  EXPECT_TRUE(CadSurfaceInstallClip(full, nullptr, 0));
  installed = control_->clipRects(full->clipList);
  ASSERT_EQ(installed.size(), 1u);
  // An empty list still installs one rectangle, (0, 0, 0, 0).
  EXPECT_EQ(installed[0].right, 0) << "no rectangle installs (0, 0, 0, 0)";
  std::vector<SHORT> huge(4 * (CAD_MAX_CLIP_RECTS + 1), 0);
  // More than CAD_MAX_CLIP_RECTS rectangles are refused.
  EXPECT_FALSE(CadSurfaceInstallClip(full, huge.data(), CAD_MAX_CLIP_RECTS + 1));
}

TEST_F(PacketTest, LeafReplayRewritesContextsForAnotherSurface) {
  StartAndSetUp();
  CadSurface viewport;
  ASSERT_TRUE(CadSurfaceCreate(&viewport));
  DWORD recorded = CadFullScreenSurface()->context;
  std::vector<WORD> leaf(CAD_COLOUR_PACKET_WORDS);
  CadBuildColourPacket(leaf.data(), recorded, 3);
  auto line = Polyline32(recorded, {0, 0, 10, 10, 20, 0});
  leaf.insert(leaf.end(), line.begin(), line.end());
  // A packet with count 2 but no point words of its own; the zeros are laid in after the header.
  std::vector<WORD> removed = {CAD_OP_REMOVED, 2, LOWORD(recorded), HIWORD(recorded), 0, 0, 0, 0};
  leaf.insert(leaf.end(), removed.begin(), removed.end());
  std::vector<WORD> original = leaf;
  // This extra word follows the recorded words but is not included in the length passed to the
  // replay.
  leaf.push_back(0x0101);  // as the list keeps it

  CadMakeSurfaceCurrent(&viewport);
  control_->ClearRecord();
  ASSERT_TRUE(CadReplayLeaf(leaf.data(), static_cast<UINT>(original.size()), 3));
  // Contexts are rewritten in what is posted, not in the caller's buffer.
  EXPECT_EQ(std::vector<WORD>(leaf.begin(), leaf.end() - 1), original) << "the list's words stay as recorded";
  auto calls = control_->calls();
  ASSERT_EQ(calls.size(), 1u) << "mode 0 is already this context's: the leaf alone";
  // One post of original.size() / 2 + 1 units, the last unit holding the filler word.
  EXPECT_EQ(hwpl::ReadDword(calls[0].bytes.data(), 4), original.size() / 2 + 1);
  auto packets = PostedPackets();
  ASSERT_EQ(packets.size(), 3u);
  // Every posted packet names the viewport's context in place of the recorded one.
  for (const auto& packet : packets) EXPECT_EQ(packet[2] | DWORD(packet[3]) << 16, viewport.context);
  EXPECT_TRUE(control_->posts()[0].ended) << "the filler word ends it";

  // On the full-screen surface the mode packet goes first, once.
  CadMakeSurfaceCurrent(nullptr);
  control_->ClearRecord();
  ASSERT_TRUE(CadReplayLeaf(leaf.data(), static_cast<UINT>(original.size()), 3));
  ASSERT_TRUE(CadReplayLeaf(leaf.data(), static_cast<UINT>(original.size()), 3));
  // Mode packet 0x1300 appears once: the second replay finds the mode already set on this context.
  EXPECT_EQ(PostedOpcodes(), (std::vector<WORD>{0x1300, 0x0402, 0x0A02, 0x0501, 0x0402, 0x0A02, 0x0501}));
  // A primitive count of 0 is refused.
  EXPECT_FALSE(CadReplayLeaf(leaf.data(), static_cast<UINT>(original.size()), 0)) << "no primitives";
  CadSurfaceRelease(&viewport);
}

}  // namespace
}  // namespace cad_hw::testing
