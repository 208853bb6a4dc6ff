// The customisation tree: building it from a model and splitting, merging and folding it, as tables of the model
// and the tree before and after. After every operation the tree's rules are checked against the model and against
// the display items a fake tree control holds.
#include <windows.h>

#include <gtest/gtest.h>
#include <host_testing/station_fixture.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "customisation_tree.h"

namespace {

using monitor_db::MonitorModel;
using monitor_db::MonitorTiming;

// A tree control as the tree sees it: items with parents; deleting one deletes its children.
struct FakeControl {
  CUSTOMISATION_VIEW view{};
  // The view handed to the code under test; each callback finds this fake again through
  // view.context, which the constructor points at this object.
  std::map<DWORD, DWORD> parentOf;  // live items
  // Handles passed to ExpandItem; no assertion in this file reads it.
  std::set<DWORD> expanded;
  // Protocol errors are recorded here instead of failing on the spot, and CheckInvariants turns
  // each one into a test failure after the operation that caused it.
  std::vector<std::string> problems;
  // Insert pre-increments, so the first handle is 0x101 and 0 never names a live item; 0 can then
  // serve as the top-level parent and as the handle of a timing outside the tree.
  DWORD next = 0x100;
  // ProbeMode returns FALSE for exactly these triples and TRUE for every other mode, so an empty
  // set means the driver accepts everything.
  std::set<std::tuple<LONG, LONG, LONG>> refused;  // (resolution, depth, zoom) the driver refuses
  LONG currentDepth = 8;

  // The callbacks capture nothing and reach the fake only through the view, the way the code under
  // test calls them.
  FakeControl() {
    // Because the view stores this address, a FakeControl assigned from a temporary still points
    // at the destroyed temporary; every `control_ = FakeControl{}` below therefore sets
    // view.context again straight after.
    view.context = this;
    view.InsertDepthItem = [](CUSTOMISATION_VIEW* v, DWORD parent, DEPTH_GROUP*) { return Of(v)->Insert(parent); };
    view.InsertZoomItem = [](CUSTOMISATION_VIEW* v, DWORD parent, ZOOM_ITEM*) { return Of(v)->Insert(parent); };
    view.DeleteItem = [](CUSTOMISATION_VIEW* v, DWORD handle) { Of(v)->Delete(handle); };
    view.ExpandItem = [](CUSTOMISATION_VIEW* v, DWORD handle) { Of(v)->expanded.insert(handle); };
    view.ProbeMode = [](CUSTOMISATION_VIEW* v, LONG resolution, LONG depth, LONG zoom) -> BOOL {
      return !Of(v)->refused.count({resolution, depth, zoom});
    };
    view.CurrentBitsPerPixel = [](CUSTOMISATION_VIEW* v) { return Of(v)->currentDepth; };
  }
  static FakeControl* Of(CUSTOMISATION_VIEW* v) { return static_cast<FakeControl*>(v->context); }

  // Parent 0 makes a top-level item and is always allowed; any other parent must still be live,
  // which catches the tree inserting under an item it already deleted.
  DWORD Insert(DWORD parent) {
    if (parent && !parentOf.count(parent)) problems.push_back("insert under a deleted item");
    parentOf[++next] = parent;
    return next;
  }
  // Deleting a handle that is already gone is reported, not ignored; this catches a child being
  // deleted again after its parent's delete already removed it.
  void Delete(DWORD handle) {
    if (!parentOf.count(handle)) {
      problems.push_back("delete of an item already gone: " + std::to_string(handle));
      return;
    }
    // Children are collected first and deleted afterwards, because Delete erases from parentOf and
    // would invalidate the loop's iterator.
    std::vector<DWORD> children;
    for (auto [item, parent] : parentOf)
      if (parent == handle) children.push_back(item);
    for (DWORD child : children) Delete(child);
    parentOf.erase(handle);
  }

  // Resolution items, then the depth and zoom items, as the page shows a freshly built tree.
  void Show(RESOLUTION_GROUP* list) {
    for (RESOLUTION_GROUP* group = list; group; group = group->next) {
      group->displayHandle = Insert(0);
      if (group->timing) group->timing->displayHandle = group->displayHandle;
      // A group's own zoom items are inserted before its depth groups; the tree's rules allow only
      // one of the two lists anyway.
      for (ZOOM_ITEM* item = group->zooms; item; item = item->next)
        item->timing->displayHandle = item->displayHandle = Insert(group->displayHandle);
      for (DEPTH_GROUP* depth = group->depths; depth; depth = depth->next) {
        depth->displayHandle = Insert(group->displayHandle);
        if (depth->timing) depth->timing->displayHandle = depth->displayHandle;
        for (ZOOM_ITEM* item = depth->zooms; item; item = item->next)
          item->timing->displayHandle = item->displayHandle = Insert(depth->displayHandle);
      }
    }
  }
};

// "res.depth.zoom" per timing, newest first; "#n" when the timing carries tag n (its horizontal overscan).
MonitorModel* MakeModel(const std::string& text) {
  MonitorModel* model = monitor_db::NewModel("Model");
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    MonitorTiming* t = monitor_db::NewTiming();
    unsigned res = 0, depth = 0, zoom = 0, tag = 0;
    // sscanf stops at the first mismatch and the rest keep their zero, so "2.0.0" leaves the tag 0
    // and "2.16.1#1" yields 2, 16, 1 and tag 1.
    sscanf(word.c_str(), "%u.%u.%u#%u", &res, &depth, &zoom, &tag);
    t->resolution = static_cast<LONG>(res);
    t->depth = depth;
    t->zoom = zoom;
    // Every timing gets the same block except the tag in the hOverscan slot, so two timings differ
    // only when their tags differ; the fold cases rely on this to tell a changed split from an
    // unchanged one.
    t->block = TimingBlock{65000, 1024, 24, 136, 160, static_cast<LONG>(tag), 768, 3, 6, 29, 0, 0, 0, 1, 1};
    // Appending at the oldest end keeps the text's order: the first word becomes model->newest.
    monitor_db::AppendOldestTiming(model, t);
  }
  return model;
}

// Inverse of MakeModel, newest first; a tag of 0 is left out, so a timing built from "2.0.0#0"
// prints as "2.0.0".
std::string ModelText(const MonitorModel* model) {
  std::string text;
  for (const MonitorTiming* t = model->newest; t; t = t->older) {
    if (!text.empty()) text += ' ';
    text += std::to_string(t->resolution) + "." + std::to_string(t->depth) + "." + std::to_string(t->zoom);
    if (t->block.hOverscan) text += "#" + std::to_string(t->block.hOverscan);
  }
  return text;
}

std::string ZoomsText(const ZOOM_ITEM* list) {
  std::string text = "{";
  for (const ZOOM_ITEM* item = list; item; item = item->next)
    text += (item == list ? "" : " ") + std::to_string(item->zoom);
  return text + "}";
}

// "2" a resolution holding one timing, "1{1 2}" with zoom items, "3[8 16{1 4 2}]" with depth groups.
std::string TreeText(const RESOLUTION_GROUP* list) {
  std::string text;
  for (const RESOLUTION_GROUP* group = list; group; group = group->next) {
    if (!text.empty()) text += ' ';
    text += std::to_string(group->resolution);
    if (group->zooms) text += ZoomsText(group->zooms);
    // A group with depths gets brackets holding each depth, and each depth's zooms in braces, e.g.
    // "2[8 16{1 4 2}]".
    if (!group->depths) continue;
    text += '[';
    for (const DEPTH_GROUP* depth = group->depths; depth; depth = depth->next) {
      text += (depth == group->depths ? "" : " ") + std::to_string(depth->depth);
      if (depth->zooms) text += ZoomsText(depth->zooms);
    }
    text += ']';
  }
  return text;
}

// The tree's rules, and that the display items match the objects one to one.
void CheckInvariants(const RESOLUTION_GROUP* list, const MonitorModel* model, const FakeControl& control,
                     bool shown = true) {
  std::set<const MonitorTiming*> inModel, held;
  for (const MonitorTiming* t = model->newest; t; t = t->older) inModel.insert(t);
  std::set<DWORD> handles;
  // ASSERT_TRUE inside the lambda returns only from the lambda, so a timing the model lacks skips
  // its remaining checks while the walk goes on.
  auto holds = [&](const MonitorTiming* t, DWORD handle, LONG res, DWORD depth, DWORD zoom, const char* what) {
    ASSERT_TRUE(inModel.count(t)) << what << ": a timing the model does not hold";
    EXPECT_TRUE(held.insert(t).second) << what << ": a timing held twice";
    // A timing must carry the handle of the node that holds it, so a lookup by handle and a lookup
    // by timing agree.
    EXPECT_EQ(t->displayHandle, handle) << what;
    EXPECT_EQ(t->resolution, res) << what;
    EXPECT_EQ(t->depth, depth) << what;
    EXPECT_EQ(t->zoom, zoom) << what;
  };
  auto item = [&](DWORD handle, const char* what) {
    if (!shown) return;
    EXPECT_TRUE(control.parentOf.count(handle)) << what << ": no display item";
    // Together with the count check at the end, uniqueness makes display items and tree nodes
    // correspond one to one.
    EXPECT_TRUE(handles.insert(handle).second) << what << ": a display item shared";
  };
  for (const RESOLUTION_GROUP* g = list; g; g = g->next) {
    item(g->displayHandle, "resolution");
    // A resolution group is split by depth, split by zoom or holds one timing, exactly one of the
    // three.
    EXPECT_EQ((g->depths != nullptr) + (g->zooms != nullptr) + (g->timing != nullptr), 1) << "resolution " << g->resolution;
    // Depth and zoom carried by a held timing follow its place: 0 and 0 directly under a
    // resolution, the group's depth under a depth group, and the item's zoom under a zoom item.
    if (g->timing) holds(g->timing, g->displayHandle, g->resolution, 0, 0, "resolution timing");
    for (const ZOOM_ITEM* z = g->zooms; z; z = z->next) {
      item(z->displayHandle, "zoom");
      holds(z->timing, z->displayHandle, g->resolution, 0, z->zoom, "zoom timing");
    }
    for (const DEPTH_GROUP* d = g->depths; d; d = d->next) {
      item(d->displayHandle, "depth");
      EXPECT_EQ((d->zooms != nullptr) + (d->timing != nullptr), 1) << "depth " << d->depth;
      if (d->timing) holds(d->timing, d->displayHandle, g->resolution, d->depth, 0, "depth timing");
      for (const ZOOM_ITEM* z = d->zooms; z; z = z->next) {
        item(z->displayHandle, "zoom under depth");
        holds(z->timing, z->displayHandle, g->resolution, d->depth, z->zoom, "zoom timing under depth");
      }
    }
  }
  // A timing left in the model but held by no node must have its handle cleared to 0.
  for (const MonitorTiming* t : inModel)
    if (!held.count(t)) EXPECT_EQ(t->displayHandle, 0u) << "a timing outside the tree keeps a handle";
  // Equal counts plus unique, live handles mean no orphan item stays in the control.
  if (shown) EXPECT_EQ(handles.size(), control.parentOf.size()) << "display items left behind";
  for (const std::string& problem : control.problems) ADD_FAILURE() << problem;
}

// Each test builds into tree_ and model_. TearDown frees the tree before the model because the
// tree's nodes point at the model's timings.
class CustomisationTree : public host::testing::StationTest {
 protected:
  void TearDown() override {
    FreeCustomisationTree(&tree_);
    if (model_) monitor_db::FreeModel(model_);
    StationTest::TearDown();
  }
  // Resets everything and builds a fresh tree without showing it, so handles are not yet assigned.
  void Build(const std::string& model) {
    FreeCustomisationTree(&tree_);
    if (model_) monitor_db::FreeModel(model_);
    control_ = FakeControl{};
    control_.view.context = &control_;
    model_ = MakeModel(model);
    tree_ = BuildCustomisationTree(&control_.view, model_);
  }
  // Linear search; nullptr when no group has that resolution.
  RESOLUTION_GROUP* Group(LONG resolution) {
    for (RESOLUTION_GROUP* g = tree_; g; g = g->next)
      if (g->resolution == resolution) return g;
    return nullptr;
  }
  // nullptr when either the resolution group or the depth is missing.
  DEPTH_GROUP* Depth(LONG resolution, DWORD depth) {
    RESOLUTION_GROUP* g = Group(resolution);
    for (DEPTH_GROUP* d = g ? g->depths : nullptr; d; d = d->next)
      if (d->depth == depth) return d;
    return nullptr;
  }

  FakeControl control_;
  MonitorModel* model_ = nullptr;
  RESOLUTION_GROUP* tree_ = nullptr;
};

using Refusals = std::set<std::tuple<LONG, LONG, LONG>>;

// refused, currentDepth and perModeDepth are set on the control before building; modelAfter is
// there because building itself can rewrite the model.
struct BuildCase {
  const char* name;
  const char* model;
  Refusals refused;
  LONG currentDepth;
  BOOL perModeDepth;
  const char* modelAfter;
  const char* tree;
};

// Timings without a zoom are probed at zoom 1, as the refusals show. In the split case "4.0.0" is
// refused at 16 bits on a 16-bit desktop without per-mode depths: it becomes copies at 8, 32 and
// 24, the refused 16-bit copy is dropped, and the group opens as "4[8 32 24]".
TEST_F(CustomisationTree, BuildsGroupsInTimingOrderFromWhatTheDriverShows) {
  const BuildCase cases[] = {
      {"two accepted resolutions, in the model's order", "0.0.0 2.0.0", {}, 8, FALSE, "0.0.0 2.0.0", "0 2"},
      {"a refused resolution opens no group", "0.0.0 2.0.0", {{2, 8, 1}}, 8, TRUE, "0.0.0 2.0.0", "0"},
      {"a run refused at the desktop's 16 bits is split by depth once; the accepted copies open the group",
       "4.0.0", {{4, 16, 1}}, 16, FALSE, "4.8.0 4.32.0 4.24.0", "4[8 32 24]"},
      {"a run still refused after its split is not split again", "4.0.0 1.0.0",
       {{4, 8, 1}, {4, 16, 1}, {4, 24, 1}, {4, 32, 1}}, 16, FALSE, "4.8.0 1.0.0", "1"},
      {"with per-mode depths no split: a depth-less timing is probed at 8", "4.0.0", {{4, 16, 1}}, 16, TRUE,
       "4.0.0", "4"},
      {"a refused depth joins a group that exists", "2.8.0 2.16.0", {{2, 16, 1}}, 8, TRUE, "2.8.0 2.16.0",
       "2[8 16]"},
      {"a zoom already present is not added twice", "2.8.1 2.8.2 2.8.2 2.16.1", {}, 8, TRUE,
       "2.8.1 2.8.2 2.8.2 2.16.1", "2[8{1 2} 16{1}]"},
      {"a group holding one timing takes nothing more", "2.0.0 2.8.0 2.0.1", {}, 8, TRUE, "2.0.0 2.8.0 2.0.1", "2"},
      {"a zoom group takes only depth-less zooms", "1.0.1 1.8.0 1.0.2", {}, 8, TRUE, "1.0.1 1.8.0 1.0.2", "1{1 2}"},
      {"a depth group without zooms takes no zoomed timing of its depth", "2.8.0 2.8.1 2.16.2", {}, 8, TRUE,
       "2.8.0 2.8.1 2.16.2", "2[8 16{2}]"},
      {"separate runs of one resolution fill one group", "2.8.0 1.0.0 2.16.0", {}, 8, TRUE, "2.8.0 1.0.0 2.16.0",
       "2[8 16] 1"},
  };
  // Each case resets the fixture by hand, like Build, but sets the refusals and depths before
  // building.
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    control_ = FakeControl{};
    control_.view.context = &control_;
    control_.refused = c.refused;
    control_.currentDepth = c.currentDepth;
    control_.view.perModeDepth = c.perModeDepth;
    FreeCustomisationTree(&tree_);
    if (model_) monitor_db::FreeModel(model_);
    model_ = MakeModel(c.model);
    tree_ = BuildCustomisationTree(&control_.view, model_);
    EXPECT_EQ(ModelText(model_), c.modelAfter);
    EXPECT_EQ(TreeText(tree_), c.tree);
    // shown is false because these trees are never passed to Show.
    CheckInvariants(tree_, model_, control_, false);
  }
}

enum class Op { SplitDepth, MergeDepths, SplitZoom, MergeZooms, Fold };

// Each case is built with everything accepted and shown first; only then are the refusals applied
// and the operation run.
struct OperationCase {
  const char* name;
  const char* model;  // built with per-mode depths, nothing refused
  Op op;
  LONG resolution;
  // Ignored for Fold, which walks the whole tree.
  DWORD depth;        // 0: the resolution group itself
  Refusals refused;   // during the operation
  BOOL result;
  const char* modelAfter;
  const char* treeAfter;
};

// In "zoom merge keeps zoom 1" the models "2.0.1#1 2.0.4#4 2.0.2#2" become "2.0.0#1": the zoom-1
// timing survives with its zoom reset to 0, and tag 1 shows which one. The depth merge keeps the
// highest accepted depth, so 32 unless the driver refuses it.
TEST_F(CustomisationTree, OperationsChangeModelAndTreeTogether) {
  const OperationCase cases[] = {
      // Splitting by depth.
      {"depth split of a single timing", "2.0.0", Op::SplitDepth, 2, 0, {}, TRUE, "2.8.0 2.32.0 2.24.0 2.16.0",
       "2[8 32 24 16]"},
      {"depth split keeps only the copies the driver shows", "2.0.0", Op::SplitDepth, 2, 0, {{2, 24, 1}}, TRUE,
       "2.8.0 2.32.0 2.16.0", "2[8 32 16]"},
      {"depth split of zoom items regroups them under depths", "1.0.1 1.0.2", Op::SplitDepth, 1, 0,
       {{1, 24, 1}, {1, 24, 2}, {1, 32, 1}, {1, 32, 2}}, TRUE, "1.8.1 1.16.1 1.8.2 1.16.2", "1[8{1 2} 16{1 2}]"},
      {"a resolution already split by depth is refused", "2.8.0 2.16.0", Op::SplitDepth, 2, 0, {}, FALSE,
       "2.8.0 2.16.0", "2[8 16]"},
      // Splitting by zoom.
      {"800x600 gets zoom 1 and 2", "1.0.0", Op::SplitZoom, 1, 0, {}, TRUE, "1.0.1 1.0.2", "1{1 2}"},
      {"1152x864 gets zoom 1, 4 and 2 in model order", "3.0.0", Op::SplitZoom, 3, 0, {}, TRUE, "3.0.1 3.0.4 3.0.2",
       "3{1 4 2}"},
      {"zoom split of a depth group", "2.8.0 2.16.0", Op::SplitZoom, 2, 16, {}, TRUE, "2.8.0 2.16.1 2.16.4 2.16.2",
       "2[8 16{1 4 2}]"},
      {"a resolution split by depth does not split by zoom itself", "2.8.0 2.16.0", Op::SplitZoom, 2, 0, {}, FALSE,
       "2.8.0 2.16.0", "2[8 16]"},
      {"zoom items are not split again", "1.0.1 1.0.2", Op::SplitZoom, 1, 0, {}, FALSE, "1.0.1 1.0.2", "1{1 2}"},
      // Merging zooms.
      {"zoom merge keeps zoom 1 without its zoom", "2.0.1#1 2.0.4#4 2.0.2#2", Op::MergeZooms, 2, 0, {}, TRUE,
       "2.0.0#1", "2"},
      {"zoom merge under a depth group", "2.8.0 2.16.1#1 2.16.2#2", Op::MergeZooms, 2, 16, {}, TRUE,
       "2.8.0 2.16.0#1", "2[8 16]"},
      {"zoom merge without a zoom-1 item keeps the first", "2.0.2#2 2.0.4#4", Op::MergeZooms, 2, 0, {}, TRUE,
       "2.0.0#2", "2"},
      {"zooms under depth groups do not merge at the resolution", "2.8.1 2.8.2", Op::MergeZooms, 2, 0, {}, FALSE,
       "2.8.1 2.8.2", "2[8{1 2}]"},
      // Merging depths.
      {"depth merge keeps the highest depth shown", "2.8.0#8 2.32.0#32 2.24.0#24 2.16.0#16", Op::MergeDepths, 2, 0,
       {}, TRUE, "2.0.0#32", "2"},
      {"a driver showing only 8 and 16 bits keeps the 16-bit timing, not the freed 32-bit one",
       "2.8.0#8 2.32.0#32 2.24.0#24 2.16.0#16", Op::MergeDepths, 2, 0, {{2, 32, 1}, {2, 24, 1}}, TRUE, "2.0.0#16",
       "2"},
      {"depth merge adopts the kept depth's zooms, without those the driver refuses",
       "2.8.1 2.8.2 2.8.4 2.16.1#1 2.16.2#2 2.16.4#4", Op::MergeDepths, 2, 0, {{2, 16, 4}}, TRUE, "2.0.1#1 2.0.2#2",
       "2{1 2}"},
      {"depth merge with no depth shown removes the resolution", "1.0.0 2.8.0 2.16.0", Op::MergeDepths, 2, 0,
       {{2, 8, 1}, {2, 16, 1}}, TRUE, "1.0.0", "1"},
      {"depth merge of a resolution without depths is refused", "2.0.0", Op::MergeDepths, 2, 0, {}, FALSE, "2.0.0",
       "2"},
      // Folding identical splits.
      {"an unchanged zoom split folds back", "3.0.1 3.0.4 3.0.2", Op::Fold, 0, 0, {}, TRUE, "3.0.0", "3"},
      {"a changed zoom split stays", "3.0.1 3.0.4#4 3.0.2", Op::Fold, 0, 0, {}, TRUE, "3.0.1 3.0.4#4 3.0.2",
       "3{1 4 2}"},
      {"an unchanged depth split folds to its first depth", "2.8.0 2.32.0 2.16.0", Op::Fold, 0, 0, {}, TRUE, "2.0.0",
       "2"},
      {"a changed depth split stays", "2.8.0 2.32.0#5 2.16.0", Op::Fold, 0, 0, {}, TRUE, "2.8.0 2.32.0#5 2.16.0",
       "2[8 32 16]"},
      {"equal depths with equal zoom splits fold to the zooms", "1.8.1 1.8.2#2 1.16.1 1.16.2#2", Op::Fold, 0, 0, {},
       TRUE, "1.0.1 1.0.2#2", "1{1 2}"},
      {"zoom splits fold inside depths that differ", "1.8.1 1.8.2 1.16.1#6 1.16.2#6", Op::Fold, 0, 0, {}, TRUE,
       "1.8.0 1.16.0#6", "1[8 16]"},
      {"a depth with zooms never equals one without", "1.8.1 1.8.2#2 1.16.0", Op::Fold, 0, 0, {}, TRUE,
       "1.8.1 1.8.2#2 1.16.0", "1[8{1 2} 16]"},
  };
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(c.name);
    control_ = FakeControl{};
    control_.view.context = &control_;
    control_.view.perModeDepth = TRUE;
    FreeCustomisationTree(&tree_);
    if (model_) monitor_db::FreeModel(model_);
    model_ = MakeModel(c.model);
    tree_ = BuildCustomisationTree(&control_.view, model_);
    // Showing first gives every node a live item, so the operation has to delete and insert
    // through the view callbacks and CheckInvariants can check the control afterwards.
    control_.Show(tree_);
    CheckInvariants(tree_, model_, control_);
    // Refusals apply only from here on, so the build above saw every mode accepted.
    control_.refused = c.refused;
    RESOLUTION_GROUP* group = Group(c.resolution);
    DEPTH_GROUP* depth = c.depth ? Depth(c.resolution, c.depth) : nullptr;
    // Fold needs no group, and its resolution 0 may match no group at all.
    if (c.op != Op::Fold) ASSERT_NE(group, nullptr);
    // Fold returns a count, not a BOOL, so its rows keep result at TRUE, and each of them expects
    // TRUE.
    BOOL result = TRUE;
    switch (c.op) {
      case Op::SplitDepth: result = SplitByDepth(&control_.view, group, model_); break;
      case Op::MergeDepths: result = MergeDepths(&control_.view, &tree_, group, model_); break;
      case Op::SplitZoom: result = SplitByZoom(&control_.view, group, depth, model_); break;
      case Op::MergeZooms: result = MergeZooms(&control_.view, group, depth, model_); break;
      case Op::Fold: FoldIdenticalSplits(&control_.view, tree_, model_); break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ModelText(model_), c.modelAfter);
    EXPECT_EQ(TreeText(tree_), c.treeAfter);
    CheckInvariants(tree_, model_, control_);
  }
}

// A whole session of operations on one model: the rules hold after each one.
TEST_F(CustomisationTree, RulesHoldThroughASequenceOfOperations) {
  // control_ was built in place with the fixture, so its context already points at itself and
  // needs no reset here.
  control_.view.perModeDepth = TRUE;
  model_ = MakeModel("0.0.0 2.0.0 4.0.0");
  tree_ = BuildCustomisationTree(&control_.view, model_);
  control_.Show(tree_);
  struct Step {
    const char* name;
    std::function<BOOL()> run;
    const char* tree;
  };
  // Each string is the whole tree after the step, so a step that disturbs another resolution fails
  // too. The last step expects exactly two folds: resolution 0's zoom split and resolution 2's
  // depth split.
  const Step steps[] = {
      {"split 1024x768 by depth", [&] { return SplitByDepth(&control_.view, Group(2), model_); }, "0 2[8 32 24 16] 4"},
      {"split its 16 bits by zoom", [&] { return SplitByZoom(&control_.view, Group(2), Depth(2, 16), model_); },
       "0 2[8 32 24 16{1 4 2}] 4"},
      {"split 640x480 by zoom", [&] { return SplitByZoom(&control_.view, Group(0), nullptr, model_); },
       "0{1 2} 2[8 32 24 16{1 4 2}] 4"},
      {"split 640x480's zooms by depth", [&] { return SplitByDepth(&control_.view, Group(0), model_); },
       "0[8{1 2} 32{1 2} 24{1 2} 16{1 2}] 2[8 32 24 16{1 4 2}] 4"},
      {"merge 1024x768's 16-bit zooms", [&] { return MergeZooms(&control_.view, Group(2), Depth(2, 16), model_); },
       "0[8{1 2} 32{1 2} 24{1 2} 16{1 2}] 2[8 32 24 16] 4"},
      {"merge 640x480's depths", [&] { return MergeDepths(&control_.view, &tree_, Group(0), model_); },
       "0{1 2} 2[8 32 24 16] 4"},
      {"fold what is left", [&] { return static_cast<BOOL>(FoldIdenticalSplits(&control_.view, tree_, model_) == 2); },
       "0 2 4"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_TRUE(step.run());
    EXPECT_EQ(TreeText(tree_), step.tree);
    CheckInvariants(tree_, model_, control_);
  }
  // Every split has been undone by a merge or a fold, so each timing is back to depth 0, zoom 0
  // and no tag, in the original order.
  EXPECT_EQ(ModelText(model_), "0.0.0 2.0.0 4.0.0");
}

TEST_F(CustomisationTree, LookupsDescribeEveryItem) {
  control_.view.perModeDepth = TRUE;
  model_ = MakeModel("2.8.0 2.16.1 2.16.2 1.0.1 1.0.2");
  // Only the newest timing, 2.8.0, is interlaced; it is the one the 8-bit depth item d8 holds.
  model_->newest->block.interlaceEnable = 1;
  tree_ = BuildCustomisationTree(&control_.view, model_);
  control_.Show(tree_);
  RESOLUTION_GROUP* r2 = Group(2);
  DEPTH_GROUP* d8 = Depth(2, 8);
  DEPTH_GROUP* d16 = Depth(2, 16);
  struct Case {
    DWORD handle;
    BOOL resolutionItem, depthItem;
    CUSTOMISATION_ITEM_INFO info;
  };
  // info is resolution, depth, zoom, holdsTiming. The 16-bit depth and the resolution group hold
  // lists, not a timing, so they report FALSE.
  const Case cases[] = {
      {r2->displayHandle, TRUE, FALSE, {2, 0, 0, FALSE}},
      {d8->displayHandle, FALSE, TRUE, {2, 8, 0, TRUE}},
      {d16->displayHandle, FALSE, TRUE, {2, 16, 0, FALSE}},
      {d16->zooms->next->displayHandle, FALSE, FALSE, {2, 16, 2, TRUE}},
      {Group(1)->zooms->displayHandle, FALSE, FALSE, {1, 0, 1, TRUE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    CUSTOMISATION_ITEM_INFO info;
    ASSERT_TRUE(DescribeItem(c.handle, tree_, &info));
    EXPECT_EQ(info.resolution, c.info.resolution);
    EXPECT_EQ(info.depth, c.info.depth);
    EXPECT_EQ(info.zoom, c.info.zoom);
    EXPECT_EQ(info.holdsTiming, c.info.holdsTiming);
    EXPECT_EQ(IsResolutionItem(c.handle, tree_), c.resolutionItem);
    EXPECT_EQ(IsDepthItem(c.handle, tree_), c.depthItem);
  }
  CUSTOMISATION_ITEM_INFO info;
  // Handles count up from 0x101 and this tree has few items, so 0x7FFF names none.
  EXPECT_FALSE(DescribeItem(0x7FFF, tree_, &info));
  EXPECT_EQ(FindZoomItem(d16->zooms->displayHandle, tree_), d16->zooms);

  // 65 MHz over 1344 x 806: 60 Hz and 48 kHz; the interlaced 8-bit timing carries its flag in bit 16.
  TimingBlock block{};
  // The result packs the interlace flag into bit 16 above the rate in the low bits; given a block
  // pointer, it also copies out the timing's block.
  EXPECT_EQ(ItemRefresh(d8->displayHandle, tree_, &block), 0x10000u | 60);
  EXPECT_EQ(block, model_->newest->block);
  // A null block pointer is accepted and only the rate comes back.
  EXPECT_EQ(ItemLineRate(d8->displayHandle, tree_, nullptr), 0x10000u | 48);
  EXPECT_EQ(ItemPixelClock(d8->displayHandle, tree_), 65u);
  EXPECT_EQ(ItemRefresh(d16->displayHandle, tree_, nullptr), 0u);  // a group of zooms holds no timing
}

}  // namespace
