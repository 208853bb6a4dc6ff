// The customisation tree's objects and the operations that change them together with the model's timing list.
#include <windows.h>

#include "customisation_tree.h"

#include "driver_escape.h"
#include "timing/timing_arithmetic.h"

using monitor_db::MonitorModel;
using monitor_db::MonitorTiming;

namespace {

const DWORD kSplitDepths[3] = {32, 24, 16};  // copies of a depth split, after the 8-bit timing
const DWORD kMergeDepths[4] = {32, 24, 16, 8};
const DWORD kZooms[3] = {1, 2, 4};

template <class Node>
Node* NewNode() {
  return static_cast<Node*>(LocalAlloc(LPTR, sizeof(Node)));
}

template <class Node>
void AppendNode(Node** list, Node* node) {
  node->next = NULL;
  if (!*list) {
    node->prev = NULL;
    *list = node;
    return;
  }
  Node* last = *list;
  while (last->next) last = last->next;
  last->next = node;
  node->prev = last;
}

template <class Node>
void UnlinkNode(Node** list, Node* node) {
  if (node->prev)
    node->prev->next = node->next;
  else if (*list == node)
    *list = node->next;
  if (node->next) node->next->prev = node->prev;
  node->prev = node->next = NULL;
}

// ---- The driver, or what the page put in its place ----

BOOL Probe(CUSTOMISATION_VIEW* view, LONG resolution, LONG bitsPerPixel, LONG zoom) {
  if (zoom == 0) zoom = 1;
  if (view->ProbeMode) return view->ProbeMode(view, resolution, bitsPerPixel, zoom);
  LONG width = monitor_db::ResolutionWidth(resolution), height = monitor_db::ResolutionHeight(resolution);
  driver::ModeQuery query = {width, height, width, height, bitsPerPixel, 0, zoom, 1};
  return driver::CanSetMode(query);
}

LONG CurrentDepth(CUSTOMISATION_VIEW* view) {
  if (view->CurrentBitsPerPixel) return view->CurrentBitsPerPixel(view);
  return driver::ReadDisplayState().bitsPerPixel;
}

// ---- The model's timing list ----

void UnlinkTiming(MonitorModel* model, MonitorTiming* timing) {
  if (timing->newer)
    timing->newer->older = timing->older;
  else if (model->newest == timing)
    model->newest = timing->older;
  if (timing->older) timing->older->newer = timing->newer;
  timing->newer = timing->older = NULL;
}

void RemoveTiming(MonitorModel* model, MonitorTiming* timing) {
  UnlinkTiming(model, timing);
  monitor_db::FreeTiming(timing);
}

// A copy of `timing` right after it (towards the older end), with its own depth and zoom and no display handle.
MonitorTiming* InsertCopyAfter(MonitorTiming* timing, DWORD depth, DWORD zoom) {
  MonitorTiming* copy = monitor_db::NewTiming();
  if (!copy) return NULL;
  *copy = *timing;
  copy->depth = depth;
  copy->zoom = zoom;
  copy->displayHandle = 0;
  copy->newer = timing;
  copy->older = timing->older;
  if (timing->older) timing->older->newer = copy;
  timing->older = copy;
  return copy;
}

BOOL ModelHolds(const MonitorModel* model, const MonitorTiming* timing) {
  for (const MonitorTiming* t = model->newest; t; t = t->older)
    if (t == timing) return TRUE;
  return FALSE;
}

// Depth 8 and one accepted copy each for 32, 24 and 16 bits per pixel, from `first` on while the resolution
// stays `resolution` (a run) or over the whole list (`wholeList`).
BOOL SplitTimingsByDepth(CUSTOMISATION_VIEW* view, MonitorTiming* first, LONG resolution, BOOL wholeList) {
  BOOL complete = TRUE;
  MonitorTiming* t = first;
  while (t && (wholeList || t->resolution == resolution)) {
    if (t->resolution != resolution) {
      t = t->older;
      continue;
    }
    t->depth = 8;
    MonitorTiming* last = t;
    for (DWORD depth : kSplitDepths) {
      if (!Probe(view, resolution, static_cast<LONG>(depth), static_cast<LONG>(t->zoom))) continue;
      MonitorTiming* copy = InsertCopyAfter(last, depth, t->zoom);
      if (!copy) {
        complete = FALSE;
        break;
      }
      last = copy;
    }
    t = last->older;
  }
  return complete;
}

// ---- Display items ----

void DeleteDisplayItem(CUSTOMISATION_VIEW* view, DWORD* handle) {
  if (*handle && view->DeleteItem) view->DeleteItem(view, *handle);
  *handle = 0;
}

void ShowZoomItem(CUSTOMISATION_VIEW* view, DWORD parentHandle, ZOOM_ITEM* item) {
  if (!parentHandle || !view->InsertZoomItem) return;
  item->displayHandle = view->InsertZoomItem(view, parentHandle, item);
  item->timing->displayHandle = item->displayHandle;
}

void ShowDepthItem(CUSTOMISATION_VIEW* view, DWORD parentHandle, DEPTH_GROUP* group) {
  if (!parentHandle || !view->InsertDepthItem) return;
  group->displayHandle = view->InsertDepthItem(view, parentHandle, group);
  if (group->timing) group->timing->displayHandle = group->displayHandle;
}

void Expand(CUSTOMISATION_VIEW* view, DWORD handle) {
  if (handle && view->ExpandItem) view->ExpandItem(view, handle);
}

// The object no longer holds this timing: a timing outside the tree has no handle.
void Release(MonitorTiming* timing) {
  if (timing) timing->displayHandle = 0;
}

void Hold(MonitorTiming** slot, MonitorTiming* timing, DWORD handle) {
  *slot = timing;
  timing->displayHandle = handle;
}

// ---- Tree objects ----

ZOOM_ITEM* FindZoom(ZOOM_ITEM* list, DWORD zoom) {
  for (ZOOM_ITEM* item = list; item; item = item->next)
    if (item->zoom == zoom) return item;
  return NULL;
}

DEPTH_GROUP* FindDepth(DEPTH_GROUP* list, DWORD depth) {
  for (DEPTH_GROUP* group = list; group; group = group->next)
    if (group->depth == depth) return group;
  return NULL;
}

ZOOM_ITEM* NewZoomItem(MonitorTiming* timing) {
  ZOOM_ITEM* item = NewNode<ZOOM_ITEM>();
  if (!item) return NULL;
  item->zoom = timing->zoom;
  item->timing = timing;
  return item;
}

// A depth group made from one timing: holding it, or one zoom item for it when the timing has a zoom.
DEPTH_GROUP* NewDepthGroup(MonitorTiming* timing) {
  DEPTH_GROUP* group = NewNode<DEPTH_GROUP>();
  if (!group) return NULL;
  group->depth = timing->depth;
  if (!timing->zoom) {
    group->timing = timing;
    return group;
  }
  group->zooms = NewZoomItem(timing);
  if (group->zooms) return group;
  LocalFree(group);
  return NULL;
}

// With `deleteItems` the display items go too, and the timings, still alive then, lose their handles.
void FreeZoomItems(CUSTOMISATION_VIEW* view, ZOOM_ITEM** list, BOOL deleteItems) {
  while (ZOOM_ITEM* item = *list) {
    *list = item->next;
    if (deleteItems) {
      Release(item->timing);
      DeleteDisplayItem(view, &item->displayHandle);
    }
    LocalFree(item);
  }
}

void FreeDepthGroups(CUSTOMISATION_VIEW* view, DEPTH_GROUP** list, BOOL deleteItems) {
  while (DEPTH_GROUP* group = *list) {
    *list = group->next;
    FreeZoomItems(view, &group->zooms, deleteItems);
    if (deleteItems) {
      Release(group->timing);
      DeleteDisplayItem(view, &group->displayHandle);
    }
    LocalFree(group);
  }
}

RESOLUTION_GROUP* FindGroupOfResolution(RESOLUTION_GROUP* list, LONG resolution) {
  for (RESOLUTION_GROUP* group = list; group; group = group->next)
    if (group->resolution == resolution) return group;
  return NULL;
}

RESOLUTION_GROUP* NewResolutionGroup(MonitorTiming* timing) {
  RESOLUTION_GROUP* group = NewNode<RESOLUTION_GROUP>();
  if (!group) return NULL;
  group->resolution = timing->resolution;
  BOOL made = TRUE;
  if (timing->depth)
    made = (group->depths = NewDepthGroup(timing)) != NULL;
  else if (timing->zoom)
    made = (group->zooms = NewZoomItem(timing)) != NULL;
  else
    group->timing = timing;
  if (made) return group;
  LocalFree(group);
  return NULL;
}

// Adds a timing to the group of its resolution where the group's shape has room for it; FALSE only when memory
// ran out.
BOOL AddToGroup(RESOLUTION_GROUP* group, MonitorTiming* timing) {
  if ((!timing->depth && !timing->zoom) || group->timing) return TRUE;
  if (group->zooms) {
    if (timing->zoom && !timing->depth && !FindZoom(group->zooms, timing->zoom)) {
      ZOOM_ITEM* item = NewZoomItem(timing);
      if (!item) return FALSE;
      AppendNode(&group->zooms, item);
    }
    return TRUE;
  }
  if (!group->depths || !timing->depth) return TRUE;
  if (DEPTH_GROUP* depthGroup = FindDepth(group->depths, timing->depth)) {
    if (timing->zoom && depthGroup->zooms && !FindZoom(depthGroup->zooms, timing->zoom)) {
      ZOOM_ITEM* item = NewZoomItem(timing);
      if (!item) return FALSE;
      AppendNode(&depthGroup->zooms, item);
    }
    return TRUE;
  }
  DEPTH_GROUP* depthGroup = NewDepthGroup(timing);
  if (!depthGroup) return FALSE;
  AppendNode(&group->depths, depthGroup);
  return TRUE;
}

// The probe's depth while building: the timing's own, else 8 when modes carry depths, else the desktop's.
LONG BuildProbeDepth(CUSTOMISATION_VIEW* view, const MonitorTiming* timing, LONG currentDepth) {
  if (timing->depth) return static_cast<LONG>(timing->depth);
  return view->perModeDepth ? 8 : currentDepth;
}

// One visit of a run of timings of one resolution. FALSE when memory ran out.
BOOL VisitRun(CUSTOMISATION_VIEW* view, RESOLUTION_GROUP** list, MonitorTiming* first, LONG currentDepth,
              BOOL* accepted, MonitorTiming** after) {
  *accepted = FALSE;
  MonitorTiming* t = first;
  for (; t && t->resolution == first->resolution; t = t->older) {
    BOOL shown = Probe(view, t->resolution, BuildProbeDepth(view, t, currentDepth), static_cast<LONG>(t->zoom));
    if (shown) *accepted = TRUE;
    if (RESOLUTION_GROUP* group = FindGroupOfResolution(*list, t->resolution)) {
      if (!AddToGroup(group, t)) return FALSE;
    } else if (shown) {
      RESOLUTION_GROUP* group = NewResolutionGroup(t);
      if (!group) return FALSE;
      AppendNode(list, group);
    }
  }
  *after = t;
  return TRUE;
}

// ---- Lookups ----

struct FOUND_OBJECT {
  RESOLUTION_GROUP* group;
  DEPTH_GROUP* depthGroup;
  ZOOM_ITEM* zoomItem;
};

// The object with this handle: a resolution group, a depth group, or a zoom item (under depth groups first).
BOOL FindObject(DWORD handle, RESOLUTION_GROUP* list, FOUND_OBJECT* found) {
  *found = FOUND_OBJECT{};
  if (!handle) return FALSE;
  for (RESOLUTION_GROUP* group = list; group; group = group->next) {
    if (group->displayHandle == handle) {
      found->group = group;
      return TRUE;
    }
    for (DEPTH_GROUP* depthGroup = group->depths; depthGroup; depthGroup = depthGroup->next)
      if (depthGroup->displayHandle == handle) {
        found->group = group;
        found->depthGroup = depthGroup;
        return TRUE;
      }
  }
  for (RESOLUTION_GROUP* group = list; group; group = group->next)
    for (DEPTH_GROUP* depthGroup = group->depths; depthGroup; depthGroup = depthGroup->next)
      for (ZOOM_ITEM* item = depthGroup->zooms; item; item = item->next)
        if (item->displayHandle == handle) {
          *found = FOUND_OBJECT{group, depthGroup, item};
          return TRUE;
        }
  for (RESOLUTION_GROUP* group = list; group; group = group->next)
    for (ZOOM_ITEM* item = group->zooms; item; item = item->next)
      if (item->displayHandle == handle) {
        *found = FOUND_OBJECT{group, NULL, item};
        return TRUE;
      }
  return FALSE;
}

MonitorTiming* TimingOfObject(const FOUND_OBJECT& found) {
  if (found.zoomItem) return found.zoomItem->timing;
  if (found.depthGroup) return found.depthGroup->timing;
  return found.group ? found.group->timing : NULL;
}

BOOL SameBlock(const MonitorTiming* a, const MonitorTiming* b) { return a->block == b->block; }

// Zoom items whose timings all equal the first one's.
BOOL ZoomsIdentical(const ZOOM_ITEM* list) {
  for (const ZOOM_ITEM* item = list; item; item = item->next)
    if (!SameBlock(item->timing, list->timing)) return FALSE;
  return TRUE;
}

BOOL DepthGroupsEqual(const DEPTH_GROUP* a, const DEPTH_GROUP* b) {
  if (a->timing || b->timing) return a->timing && b->timing && SameBlock(a->timing, b->timing);
  if (!a->zooms || !b->zooms) return FALSE;
  for (DWORD zoom : kZooms) {
    const ZOOM_ITEM* x = FindZoom(a->zooms, zoom);
    const ZOOM_ITEM* y = FindZoom(b->zooms, zoom);
    if (!x != !y) return FALSE;
    if (x && !SameBlock(x->timing, y->timing)) return FALSE;
  }
  return TRUE;
}

// ---- Merges ----

// The zoom copies of one resolution and depth fold into `kept`, which loses its zoom: zoom 1 copies lose theirs
// too, zoom 2 and 4 copies are freed.
void MergeModelZooms(MonitorModel* model, LONG resolution, DWORD depth, MonitorTiming* kept) {
  MonitorTiming* t = model->newest;
  while (t) {
    MonitorTiming* older = t->older;
    if (t->resolution == resolution && t->depth == depth) {
      if (t == kept || t->zoom == 1)
        t->zoom = 0;
      else if (t->zoom == 2 || t->zoom == 4)
        RemoveTiming(model, t);
    }
    t = older;
  }
}

// The parent's zoom items give way to one timing: the zoom-1 item's, else the first one's.
MonitorTiming* FoldZoomItems(CUSTOMISATION_VIEW* view, ZOOM_ITEM** zooms, LONG resolution, DWORD depth,
                             MonitorModel* model) {
  ZOOM_ITEM* keptItem = FindZoom(*zooms, 1);
  if (!keptItem) keptItem = *zooms;
  MonitorTiming* kept = keptItem->timing;
  FreeZoomItems(view, zooms, TRUE);
  MergeModelZooms(model, resolution, depth, kept);
  return kept;
}

// Keeps the timings of one depth of the resolution (8 for those without one) that the driver shows, or all of
// them without a view to ask; they lose their depth. Every other timing of the resolution is freed.
void KeepOnlyDepth(CUSTOMISATION_VIEW* probeView, MonitorModel* model, LONG resolution, DWORD depth) {
  MonitorTiming* t = model->newest;
  while (t) {
    MonitorTiming* older = t->older;
    if (t->resolution == resolution) {
      DWORD own = t->depth ? t->depth : 8;
      if (depth && own == depth &&
          (!probeView || Probe(probeView, resolution, static_cast<LONG>(depth), static_cast<LONG>(t->zoom))))
        t->depth = 0;
      else
        RemoveTiming(model, t);
    }
    t = older;
  }
}

// The highest depth at which the driver shows at least one timing of the resolution whose own depth (8 when
// none) it is; 0 when there is none.
DWORD HighestShownDepth(CUSTOMISATION_VIEW* view, const MonitorModel* model, LONG resolution) {
  for (DWORD depth : kMergeDepths)
    for (const MonitorTiming* t = model->newest; t; t = t->older) {
      if (t->resolution != resolution || (t->depth ? t->depth : 8) != depth) continue;
      if (Probe(view, resolution, static_cast<LONG>(depth), static_cast<LONG>(t->zoom))) return depth;
    }
  return 0;
}

// The zoom items of `from` whose timings the model still holds move under the resolution group (their display
// items made again under the resolution item); the others are freed. TRUE when any moved.
BOOL AdoptZoomItems(CUSTOMISATION_VIEW* view, RESOLUTION_GROUP* group, DEPTH_GROUP* from, const MonitorModel* model) {
  while (ZOOM_ITEM* item = from->zooms) {
    UnlinkNode(&from->zooms, item);
    DeleteDisplayItem(view, &item->displayHandle);
    if (!ModelHolds(model, item->timing) || FindZoom(group->zooms, item->zoom)) {
      LocalFree(item);
      continue;
    }
    AppendNode(&group->zooms, item);
    ShowZoomItem(view, group->displayHandle, item);
  }
  return group->zooms != NULL;
}

// The resolution group after its depths merged into `depth` of the model: the kept depth group's zoom items or
// its timing, or else the newest timing the model kept.
void TakeMergedDepth(CUSTOMISATION_VIEW* view, RESOLUTION_GROUP* group, DEPTH_GROUP* keptGroup,
                     const MonitorModel* model) {
  if (keptGroup && keptGroup->zooms && AdoptZoomItems(view, group, keptGroup, model)) {
    Expand(view, group->displayHandle);
    return;
  }
  MonitorTiming* timing = keptGroup && keptGroup->timing && ModelHolds(model, keptGroup->timing) ? keptGroup->timing
                                                                                                   : NULL;
  for (MonitorTiming* t = model->newest; t && !timing; t = t->older)
    if (t->resolution == group->resolution) timing = t;
  if (timing) Hold(&group->timing, timing, group->displayHandle);
}

void DeleteResolutionGroup(CUSTOMISATION_VIEW* view, RESOLUTION_GROUP** list, RESOLUTION_GROUP* group) {
  FreeDepthGroups(view, &group->depths, TRUE);
  FreeZoomItems(view, &group->zooms, TRUE);
  DeleteDisplayItem(view, &group->displayHandle);
  UnlinkNode(list, group);
  LocalFree(group);
}

// A depth group made from each timing of the resolution that has a zoom, each under its depth group.
BOOL RegroupZoomedTimingsByDepth(CUSTOMISATION_VIEW* view, RESOLUTION_GROUP* group, MonitorModel* model) {
  for (MonitorTiming* t = model->newest; t; t = t->older) {
    if (t->resolution != group->resolution || !t->zoom) continue;
    DEPTH_GROUP* depthGroup = FindDepth(group->depths, t->depth);
    if (depthGroup && FindZoom(depthGroup->zooms, t->zoom)) continue;
    ZOOM_ITEM* item = NewZoomItem(t);
    if (!item) return FALSE;
    if (!depthGroup) {
      depthGroup = NewNode<DEPTH_GROUP>();
      if (!depthGroup) {
        LocalFree(item);
        return FALSE;
      }
      depthGroup->depth = t->depth;
      AppendNode(&group->depths, depthGroup);
      ShowDepthItem(view, group->displayHandle, depthGroup);
    }
    AppendNode(&depthGroup->zooms, item);
    ShowZoomItem(view, depthGroup->displayHandle, item);
  }
  return TRUE;
}

}  // namespace

// ---- Building and freeing ----

RESOLUTION_GROUP* BuildCustomisationTree(CUSTOMISATION_VIEW* view, MonitorModel* model) {
  RESOLUTION_GROUP* list = NULL;
  if (!model) return NULL;
  const LONG currentDepth = CurrentDepth(view);
  MonitorTiming* t = model->newest;
  while (t) {
    MonitorTiming* after = NULL;
    BOOL accepted = FALSE;
    if (!VisitRun(view, &list, t, currentDepth, &accepted, &after)) return list;
    // A run the desktop's depth cannot show gets one copy per depth the driver can, once.
    if (!accepted && !view->perModeDepth) {
      SplitTimingsByDepth(view, t, t->resolution, FALSE);
      if (!VisitRun(view, &list, t, currentDepth, &accepted, &after)) return list;
    }
    t = after;
  }
  return list;
}

void FreeCustomisationTree(RESOLUTION_GROUP** list) {
  CUSTOMISATION_VIEW none = {};
  while (RESOLUTION_GROUP* group = *list) {
    *list = group->next;
    FreeDepthGroups(&none, &group->depths, FALSE);
    FreeZoomItems(&none, &group->zooms, FALSE);
    LocalFree(group);
  }
}

// ---- Lookups ----

BOOL IsResolutionItem(DWORD handle, RESOLUTION_GROUP* list) { return FindResolutionGroup(handle, list) != NULL; }

BOOL IsDepthItem(DWORD handle, RESOLUTION_GROUP* list) { return FindDepthGroup(handle, list) != NULL; }

RESOLUTION_GROUP* FindResolutionGroup(DWORD handle, RESOLUTION_GROUP* list) {
  FOUND_OBJECT found;
  return FindObject(handle, list, &found) && !found.depthGroup && !found.zoomItem ? found.group : NULL;
}

DEPTH_GROUP* FindDepthGroup(DWORD handle, RESOLUTION_GROUP* list) {
  FOUND_OBJECT found;
  return FindObject(handle, list, &found) && !found.zoomItem ? found.depthGroup : NULL;
}

ZOOM_ITEM* FindZoomItem(DWORD handle, RESOLUTION_GROUP* list) {
  FOUND_OBJECT found;
  return FindObject(handle, list, &found) ? found.zoomItem : NULL;
}

RESOLUTION_GROUP* OwnerOfHandle(DWORD handle, RESOLUTION_GROUP* list, DEPTH_GROUP** depthGroup) {
  FOUND_OBJECT found;
  FindObject(handle, list, &found);
  if (depthGroup) *depthGroup = found.depthGroup;
  return found.group;
}

BOOL DescribeItem(DWORD handle, RESOLUTION_GROUP* list, CUSTOMISATION_ITEM_INFO* info) {
  FOUND_OBJECT found;
  *info = CUSTOMISATION_ITEM_INFO{};
  if (!FindObject(handle, list, &found)) return FALSE;
  info->resolution = found.group->resolution;
  info->depth = found.depthGroup ? found.depthGroup->depth : 0;
  info->zoom = found.zoomItem ? found.zoomItem->zoom : 0;
  info->holdsTiming = TimingOfObject(found) != NULL;
  return TRUE;
}

MonitorTiming* TimingOfItem(DWORD handle, RESOLUTION_GROUP* list) {
  FOUND_OBJECT found;
  return FindObject(handle, list, &found) ? TimingOfObject(found) : NULL;
}

DWORD ItemRefresh(DWORD handle, RESOLUTION_GROUP* list, TimingBlock* block) {
  MonitorTiming* timing = TimingOfItem(handle, list);
  if (!timing) return 0;
  if (block) *block = timing->block;
  TimingRates rates = ComputeTimingRates(timing->block);
  return static_cast<DWORD>(LOWORD(rates.refresh)) | (static_cast<DWORD>(timing->block.interlaceEnable) << 16);
}

DWORD ItemLineRate(DWORD handle, RESOLUTION_GROUP* list, TimingBlock* block) {
  MonitorTiming* timing = TimingOfItem(handle, list);
  if (!timing) return 0;
  if (block) *block = timing->block;
  TimingRates rates = ComputeTimingRates(timing->block);
  return static_cast<DWORD>(LOWORD(rates.lineRate)) | (static_cast<DWORD>(timing->block.interlaceEnable) << 16);
}

DWORD ItemPixelClock(DWORD handle, RESOLUTION_GROUP* list) {
  MonitorTiming* timing = TimingOfItem(handle, list);
  return timing && timing->block.pixelClock > 0 ? static_cast<DWORD>(timing->block.pixelClock) / 1000 : 0;
}

// ---- Operations ----

BOOL SplitByDepth(CUSTOMISATION_VIEW* view, RESOLUTION_GROUP* group, MonitorModel* model) {
  if (!group || group->depths) return FALSE;
  if (!SplitTimingsByDepth(view, model->newest, group->resolution, TRUE)) return FALSE;
  if (group->zooms) {
    FreeZoomItems(view, &group->zooms, TRUE);
    BOOL regrouped = RegroupZoomedTimingsByDepth(view, group, model);
    Expand(view, group->displayHandle);
    return regrouped;
  }
  Release(group->timing);
  group->timing = NULL;
  for (MonitorTiming* t = model->newest; t; t = t->older) {
    if (t->resolution != group->resolution || t->zoom || FindDepth(group->depths, t->depth)) continue;
    DEPTH_GROUP* depthGroup = NewNode<DEPTH_GROUP>();
    if (!depthGroup) return FALSE;
    depthGroup->depth = t->depth;
    depthGroup->timing = t;
    AppendNode(&group->depths, depthGroup);
    ShowDepthItem(view, group->displayHandle, depthGroup);
  }
  Expand(view, group->displayHandle);
  return TRUE;
}

BOOL MergeDepths(CUSTOMISATION_VIEW* view, RESOLUTION_GROUP** list, RESOLUTION_GROUP* group, MonitorModel* model) {
  if (!group || !group->depths) return FALSE;
  // The model decides which depth survives; the tree then keeps only what the model kept.
  DWORD depth = HighestShownDepth(view, model, group->resolution);
  if (!depth) {
    const LONG resolution = group->resolution;
    DeleteResolutionGroup(view, list, group);
    KeepOnlyDepth(view, model, resolution, 0);
    return TRUE;
  }
  DEPTH_GROUP* keptGroup = FindDepth(group->depths, depth);
  if (keptGroup) UnlinkNode(&group->depths, keptGroup);
  FreeDepthGroups(view, &group->depths, TRUE);
  KeepOnlyDepth(view, model, group->resolution, depth);
  TakeMergedDepth(view, group, keptGroup, model);
  if (keptGroup) {
    FreeZoomItems(view, &keptGroup->zooms, TRUE);
    DeleteDisplayItem(view, &keptGroup->displayHandle);
    LocalFree(keptGroup);
  }
  return TRUE;
}

BOOL SplitByZoom(CUSTOMISATION_VIEW* view, RESOLUTION_GROUP* group, DEPTH_GROUP* depthGroup, MonitorModel* model) {
  if (!group || (!depthGroup && group->depths)) return FALSE;
  MonitorTiming** slot = depthGroup ? &depthGroup->timing : &group->timing;
  ZOOM_ITEM** zooms = depthGroup ? &depthGroup->zooms : &group->zooms;
  DWORD parentHandle = depthGroup ? depthGroup->displayHandle : group->displayHandle;
  MonitorTiming* timing = *slot;
  if (!timing || *zooms || !ModelHolds(model, timing)) return FALSE;

  // The timing as zoom 1, then copies: zoom 4 and 2 for the larger resolutions, zoom 2 for the two smallest.
  MonitorTiming* copies[2] = {};
  int count = 0;
  if (group->resolution > monitor_db::kRes800x600) {
    if (!(copies[count++] = InsertCopyAfter(timing, timing->depth, 4))) return FALSE;
    if (!(copies[count++] = InsertCopyAfter(copies[0], timing->depth, 2))) return FALSE;
  } else {
    if (!(copies[count++] = InsertCopyAfter(timing, timing->depth, 2))) return FALSE;
  }
  timing->zoom = 1;

  MonitorTiming* members[3] = {timing, copies[0], copies[1]};
  ZOOM_ITEM* items[3] = {};
  for (int i = 0; i <= count; ++i)
    if (!(items[i] = NewZoomItem(members[i]))) {
      for (ZOOM_ITEM* item : items) LocalFree(item);
      return FALSE;
    }
  *slot = NULL;
  timing->displayHandle = 0;
  for (int i = 0; i <= count; ++i) {
    AppendNode(zooms, items[i]);
    ShowZoomItem(view, parentHandle, items[i]);
  }
  Expand(view, parentHandle);
  return TRUE;
}

BOOL MergeZooms(CUSTOMISATION_VIEW* view, RESOLUTION_GROUP* group, DEPTH_GROUP* depthGroup, MonitorModel* model) {
  // A resolution split by depth has its zooms under its depth groups; they merge there.
  if (!group || (!depthGroup && group->depths)) return FALSE;
  ZOOM_ITEM** zooms = depthGroup ? &depthGroup->zooms : &group->zooms;
  if (!*zooms) return FALSE;
  MonitorTiming* kept = FoldZoomItems(view, zooms, group->resolution, depthGroup ? depthGroup->depth : 0, model);
  if (depthGroup)
    Hold(&depthGroup->timing, kept, depthGroup->displayHandle);
  else
    Hold(&group->timing, kept, group->displayHandle);
  return TRUE;
}

int FoldIdenticalSplits(CUSTOMISATION_VIEW* view, RESOLUTION_GROUP* list, MonitorModel* model) {
  int folded = 0;
  for (RESOLUTION_GROUP* group = list; group; group = group->next) {
    if (!group->depths) {
      if (group->zooms && ZoomsIdentical(group->zooms) && MergeZooms(view, group, NULL, model)) ++folded;
      continue;
    }
    for (DEPTH_GROUP* depthGroup = group->depths; depthGroup; depthGroup = depthGroup->next)
      if (depthGroup->zooms && ZoomsIdentical(depthGroup->zooms) && MergeZooms(view, group, depthGroup, model))
        ++folded;
    BOOL allEqual = TRUE;
    for (DEPTH_GROUP* depthGroup = group->depths->next; depthGroup && allEqual; depthGroup = depthGroup->next)
      allEqual = DepthGroupsEqual(group->depths, depthGroup);
    if (!allEqual) continue;
    // The first depth group's timings stay (without a depth); every other timing of the resolution goes.
    DEPTH_GROUP* first = group->depths;
    UnlinkNode(&group->depths, first);
    FreeDepthGroups(view, &group->depths, TRUE);
    KeepOnlyDepth(NULL, model, group->resolution, first->depth);
    TakeMergedDepth(view, group, first, model);
    FreeZoomItems(view, &first->zooms, TRUE);
    DeleteDisplayItem(view, &first->displayHandle);
    LocalFree(first);
    ++folded;
  }
  return folded;
}
