/*
 * Builds and edits a three-level tree of monitor data held in doubly linked lists. Manufacturers
 * are chained by prev/next, each heads a prev/next list of models, and each model heads a
 * newer/older list of timings, newest first. Nodes are zeroed heap allocations. The Free functions
 * release a subtree without touching its neighbours, while DeleteModel, AddUserModel and
 * PruneByPixelClock unlink nodes before freeing them so the surrounding lists stay consistent.
 * Lookups walk the lists in order by handle, by name pair or by pointer, and a fixed table maps
 * resolution indexes to key names and sizes.
 */
#include "monitor_tree.h"

#include <string.h>

#include <new>

namespace monitor_db {
namespace {

struct Resolution {
  const char* keyName;
  int width, height;
};
// Rows are indexed by ResolutionIndex, so their order must match the enum. The two television rows
// carry a 0 x 0 size.
constexpr Resolution kResolutions[kResolutionCount] = {
    {"640X480", 640, 480},     {"800X600", 800, 600},     {"1024X768", 1024, 768}, {"1152X864", 1152, 864},
    {"1280X1024", 1280, 1024}, {"1600X1200", 1600, 1200}, {"NTSC", 0, 0},          {"PAL", 0, 0},
};
// ResolutionOfWidth searches only this many rows, so NTSC and PAL (width 0) are never returned:
// ResolutionOfWidth(0) gives -1.
constexpr int kStandardResolutions = 6;

// Nodes come from the C++ allocator: a database holds tens of thousands of
// them, and the process heap's bookkeeping per block would dominate reading it.
template <class Node>
Node* Allocate() {
  // nothrow new gives nullptr instead of throwing, and the empty braces value-initialize the node,
  // so links, handles and counts start at zero.
  return new (std::nothrow) Node{};
}

// Keeps at most size - 1 characters and always terminates. A 200-character model name keeps 127 in
// the 128-byte field, and a null name gives an empty string.
void CopyName(char* field, size_t size, const char* name) {
  size_t length = name ? strlen(name) : 0;
  if (length > size - 1) length = size - 1;
  memcpy(field, name, length);
  field[length] = 0;
}

// The list head moves only when the node has no prev and is the head. The node's links are cleared
// so it can be freed or pushed elsewhere.
void UnlinkManufacturer(MonitorManufacturer** list, MonitorManufacturer* manufacturer) {
  if (manufacturer->prev)
    manufacturer->prev->next = manufacturer->next;
  else if (*list == manufacturer)
    *list = manufacturer->next;
  if (manufacturer->next) manufacturer->next->prev = manufacturer->prev;
  manufacturer->prev = manufacturer->next = nullptr;
}

// With a null owner the neighbours are still relinked, but no head pointer is updated.
void UnlinkModel(MonitorManufacturer* owner, MonitorModel* model) {
  if (model->prev)
    model->prev->next = model->next;
  else if (owner && owner->models == model)
    owner->models = model->next;
  if (model->next) model->next->prev = model->prev;
  model->prev = model->next = nullptr;
}

void PushFirstModel(MonitorManufacturer* manufacturer, MonitorModel* model) {
  model->prev = nullptr;
  model->next = manufacturer->models;
  if (manufacturer->models) manufacturer->models->prev = model;
  manufacturer->models = model;
}

// Example: a 65000 pixel clock against a 60 MHz limit (60000 kHz) returns true. A model with no
// timings never exceeds.
bool ExceedsClock(const MonitorModel* model, long long limitKhz) {
  for (const MonitorTiming* t = model->newest; t; t = t->older)
    if (t->block.pixelClock > limitKhz) return true;
  return false;
}

}  // namespace

const char* ResolutionKeyName(LONG resolution) {
  return resolution >= 0 && resolution < kResolutionCount ? kResolutions[resolution].keyName : nullptr;
}
int ResolutionWidth(LONG resolution) {
  return resolution >= 0 && resolution < kResolutionCount ? kResolutions[resolution].width : 0;
}
int ResolutionHeight(LONG resolution) {
  return resolution >= 0 && resolution < kResolutionCount ? kResolutions[resolution].height : 0;
}
// Gives the first match among the standard rows; 1024 gives 2 (kRes1024x768).
LONG ResolutionOfWidth(int width) {
  for (LONG i = 0; i < kStandardResolutions; ++i)
    if (kResolutions[i].width == width) return i;
  return -1;
}

MonitorManufacturer* NewManufacturer(const char* name) {
  auto* manufacturer = Allocate<MonitorManufacturer>();
  if (manufacturer) CopyName(manufacturer->name, sizeof manufacturer->name, name);
  return manufacturer;
}

MonitorModel* NewModel(const char* name) {
  auto* model = Allocate<MonitorModel>();
  if (model) CopyName(model->name, sizeof model->name, name);
  return model;
}

MonitorTiming* NewTiming() { return Allocate<MonitorTiming>(); }

// The old head becomes the new timing's older neighbour and points back to it through newer.
void PushNewestTiming(MonitorModel* model, MonitorTiming* timing) {
  timing->newer = nullptr;
  timing->older = model->newest;
  if (model->newest) model->newest->newer = timing;
  model->newest = timing;
}

void AppendOldestTiming(MonitorModel* model, MonitorTiming* timing) {
  // Walks to the tail, so each append costs one pass over the model's timings. An empty model
  // makes the timing its newest.
  MonitorTiming* oldest = model->newest;
  while (oldest && oldest->older) oldest = oldest->older;
  timing->older = nullptr;
  timing->newer = oldest;
  if (oldest)
    oldest->older = timing;
  else
    model->newest = timing;
}

// Follows older from the newest timing, saving each link before the delete. The model stays linked
// in any list it is in, so the caller unlinks first or is freeing the whole list.
void FreeModel(MonitorModel* model) {
  if (!model) return;
  for (MonitorTiming* t = model->newest; t;) {
    MonitorTiming* older = t->older;
    delete t;
    t = older;
  }
  delete model;
}

void FreeTiming(MonitorTiming* timing) { delete timing; }

void FreeManufacturer(MonitorManufacturer* manufacturer) {
  if (!manufacturer) return;
  for (MonitorModel* model = manufacturer->models; model;) {
    MonitorModel* next = model->next;
    FreeModel(model);
    model = next;
  }
  delete manufacturer;
}

// The caller's head is reset so it does not point at freed nodes.
void FreeMonitorTree(MonitorManufacturer** list) {
  if (!list) return;
  for (MonitorManufacturer* m = *list; m;) {
    MonitorManufacturer* next = m->next;
    FreeManufacturer(m);
    m = next;
  }
  *list = nullptr;
}

MonitorModel* FindModelByHandle(DWORD displayHandle, MonitorManufacturer* list) {
  // 0 means "not shown"; it identifies no model.
  if (displayHandle == 0) return nullptr;
  for (MonitorManufacturer* m = list; m; m = m->next)
    for (MonitorModel* model = m->models; model; model = model->next)
      if (model->displayHandle == displayHandle) return model;
  return nullptr;
}

// Names are compared case-sensitively. A manufacturer whose name matches but lacks the model does
// not end the search: later manufacturers of the same name are still tried. Either output pointer
// may be null.
int FindModelByNames(MonitorManufacturer* list, const char* manufacturerName, const char* modelName,
                     MonitorManufacturer** manufacturer, MonitorModel** model) {
  if (!manufacturerName || !modelName) return 0;
  for (MonitorManufacturer* m = list; m; m = m->next) {
    if (strcmp(m->name, manufacturerName) != 0) continue;
    for (MonitorModel* candidate = m->models; candidate; candidate = candidate->next) {
      if (strcmp(candidate->name, modelName) != 0) continue;
      if (manufacturer) *manufacturer = m;
      if (model) *model = candidate;
      return 1;
    }
  }
  return 0;
}

// Matches by pointer identity, not by name, and gives nullptr for a model that is in no listed
// manufacturer.
MonitorManufacturer* FindManufacturerOf(const MonitorModel* model, MonitorManufacturer* list) {
  if (!model) return nullptr;
  for (MonitorManufacturer* m = list; m; m = m->next)
    for (const MonitorModel* candidate = m->models; candidate; candidate = candidate->next)
      if (candidate == model) return m;
  return nullptr;
}

MonitorTiming* FindTimingByHandle(DWORD displayHandle, MonitorModel* model) {
  if (displayHandle == 0 || !model) return nullptr;
  for (MonitorTiming* t = model->newest; t; t = t->older)
    if (t->displayHandle == displayHandle) return t;
  return nullptr;
}

// The deep copy keeps the name, the model handle and the timing order. Each timing handle is reset
// to 0, and the copy is in no list. If any allocation fails, the partial copy is freed and nullptr
// is returned.
MonitorModel* CopyModel(const MonitorModel* model) {
  if (!model) return nullptr;
  MonitorModel* copy = NewModel(model->name);
  if (!copy) return nullptr;
  copy->displayHandle = model->displayHandle;
  MonitorTiming* last = nullptr;
  for (const MonitorTiming* t = model->newest; t; t = t->older) {
    MonitorTiming* timing = NewTiming();
    if (!timing) {
      FreeModel(copy);
      return nullptr;
    }
    *timing = *t;
    timing->displayHandle = 0;
    timing->newer = last;
    timing->older = nullptr;
    if (last)
      last->older = timing;
    else
      copy->newest = timing;
    last = timing;
  }
  return copy;
}

int AddUserModel(MonitorManufacturer** list, const MonitorModel* model, int replace, MonitorModel** copy) {
  if (!list || !model) return 0;
  MonitorManufacturer* user = *list;
  MonitorManufacturer* last = nullptr;
  // When no manufacturer has the user-defined name, `last` ends at the tail, so the new
  // manufacturer is appended after it.
  for (; user && strcmp(user->name, kUserDefinedManufacturer) != 0; user = user->next) last = user;
  MonitorModel* existing = nullptr;
  if (user) {
    for (existing = user->models; existing && strcmp(existing->name, model->name) != 0;) existing = existing->next;
    // A duplicate name without `replace` fails before anything is allocated or changed.
    if (existing && !replace) return 0;
  }
  // The copy is made first, so a failure leaves the tree as it was; the
  // model being replaced may be `model` itself.
  MonitorModel* added = CopyModel(model);
  if (!added) return 0;
  if (!user) {
    user = NewManufacturer(kUserDefinedManufacturer);
    if (!user) {
      FreeModel(added);
      return 0;
    }
    user->prev = last;
    if (last)
      last->next = user;
    else
      *list = user;
  }
  // dropEmpty is 0 so the user-defined manufacturer survives even when this was its only model,
  // ready for `added`.
  if (existing) DeleteModel(list, existing, 0);
  PushFirstModel(user, added);
  if (copy) *copy = added;
  return 1;
}

void DeleteModel(MonitorManufacturer** list, MonitorModel* model, int dropEmpty) {
  if (!model) return;
  // The owner is found by walking the whole list. Without a list there is no owner, so only the
  // neighbours are relinked.
  MonitorManufacturer* owner = list ? FindManufacturerOf(model, *list) : nullptr;
  UnlinkModel(owner, model);
  FreeModel(model);
  if (owner && !owner->models && dropEmpty) {
    UnlinkManufacturer(list, owner);
    delete owner;
  }
}

void PruneByPixelClock(MonitorManufacturer** list, DWORD maxMegahertz) {
  if (!list) return;
  // The value is widened before multiplying so a large DWORD does not wrap: 5000 MHz gives a
  // 5,000,000 kHz limit.
  const long long limitKhz = static_cast<long long>(maxMegahertz) * 1000;
  for (MonitorManufacturer* m = *list; m;) {
    // Both next pointers are saved before unlinking and freeing, which clears or destroys the
    // current node's links.
    MonitorManufacturer* nextManufacturer = m->next;
    for (MonitorModel* model = m->models; model;) {
      MonitorModel* next = model->next;
      if (maxMegahertz == 0 || ExceedsClock(model, limitKhz)) {
        UnlinkModel(m, model);
        FreeModel(model);
      }
      model = next;
    }
    // This also removes manufacturers that had no models to begin with.
    if (!m->models) {
      UnlinkManufacturer(list, m);
      delete m;
    }
    m = nextManufacturer;
  }
}

// Null input counts as zero in all three counters.
int CountManufacturers(const MonitorManufacturer* list) {
  int count = 0;
  for (; list; list = list->next) ++count;
  return count;
}

int CountModels(const MonitorManufacturer* manufacturer) {
  int count = 0;
  for (const MonitorModel* m = manufacturer ? manufacturer->models : nullptr; m; m = m->next) ++count;
  return count;
}

int CountTimings(const MonitorModel* model) {
  int count = 0;
  for (const MonitorTiming* t = model ? model->newest : nullptr; t; t = t->older) ++count;
  return count;
}

}  // namespace monitor_db
