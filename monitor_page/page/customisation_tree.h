// The customisation tree: one model's timings grouped by resolution, under a resolution by colour depth or by
// zoom, under a colour depth by zoom. Every operation changes the model's timing list and these objects together
// and keeps the tree's rules: a resolution group holds depth groups, or zoom items, or one timing (exactly one of
// these); a depth group holds zoom items or one timing; every timing the tree holds belongs to the model, and its
// display handle is the handle of the object holding it.
//
// The page owns the display items: the tree asks it through CUSTOMISATION_VIEW to insert, delete and expand them.
// Handles are opaque non-zero values; 0 means "not shown".
#pragma once

#include <windows.h>

#include "monitor_db/monitor_tree.h"

struct ZOOM_ITEM {
  DWORD zoom;  // 1, 2 or 4
  DWORD displayHandle;
  monitor_db::MonitorTiming* timing;
  ZOOM_ITEM* prev;
  ZOOM_ITEM* next;
};

struct DEPTH_GROUP {
  DWORD depth;  // bits per pixel: 8, 16, 24 or 32
  ZOOM_ITEM* zooms;
  DWORD displayHandle;
  monitor_db::MonitorTiming* timing;  // when it has no zoom items
  DEPTH_GROUP* prev;
  DEPTH_GROUP* next;
};

struct RESOLUTION_GROUP {
  LONG resolution;  // resolution index
  DEPTH_GROUP* depths;
  ZOOM_ITEM* zooms;
  DWORD displayHandle;
  monitor_db::MonitorTiming* timing;  // when it has neither depth groups nor zoom items
  RESOLUTION_GROUP* prev;
  RESOLUTION_GROUP* next;
};

// What the tree needs from its surroundings. The probe and the depth reader default to the display driver
// (0xC4D8ACEE with (w, h, w, h, bpp, 0, zoom, 1), and 0xC4D8ACED) when null.
struct CUSTOMISATION_VIEW {
  DWORD (*InsertDepthItem)(CUSTOMISATION_VIEW* view, DWORD parentHandle, DEPTH_GROUP* group);
  DWORD (*InsertZoomItem)(CUSTOMISATION_VIEW* view, DWORD parentHandle, ZOOM_ITEM* item);
  void (*DeleteItem)(CUSTOMISATION_VIEW* view, DWORD handle);
  void (*ExpandItem)(CUSTOMISATION_VIEW* view, DWORD handle);
  BOOL (*ProbeMode)(CUSTOMISATION_VIEW* view, LONG resolution, LONG bitsPerPixel, LONG zoom);
  LONG (*CurrentBitsPerPixel)(CUSTOMISATION_VIEW* view);
  BOOL perModeDepth;  // the driver changes depth per mode (modes may carry their own depth)
  void* context;      // the page's
};

// What an item stands for.
struct CUSTOMISATION_ITEM_INFO {
  LONG resolution;
  DWORD depth;  // 0 = none
  DWORD zoom;   // 0 = none
  BOOL holdsTiming;
};

// Groups the model's timings; display handles all 0. Empty (null) on failure or for a model with nothing showable.
RESOLUTION_GROUP* BuildCustomisationTree(CUSTOMISATION_VIEW* view, monitor_db::MonitorModel* model);
void FreeCustomisationTree(RESOLUTION_GROUP** list);

BOOL IsResolutionItem(DWORD handle, RESOLUTION_GROUP* list);
BOOL IsDepthItem(DWORD handle, RESOLUTION_GROUP* list);
RESOLUTION_GROUP* FindResolutionGroup(DWORD handle, RESOLUTION_GROUP* list);
DEPTH_GROUP* FindDepthGroup(DWORD handle, RESOLUTION_GROUP* list);
// Zoom items under depth groups are searched first, then those under resolution groups.
ZOOM_ITEM* FindZoomItem(DWORD handle, RESOLUTION_GROUP* list);
// The resolution group a depth group or a zoom item belongs to, and for a zoom item its depth group (or null).
RESOLUTION_GROUP* OwnerOfHandle(DWORD handle, RESOLUTION_GROUP* list, DEPTH_GROUP** depthGroup);
// FALSE when no object has this handle.
BOOL DescribeItem(DWORD handle, RESOLUTION_GROUP* list, CUSTOMISATION_ITEM_INFO* info);
// The timing an object holds, or null.
monitor_db::MonitorTiming* TimingOfItem(DWORD handle, RESOLUTION_GROUP* list);

// Rates of the object's timing (0 when it holds none): refresh in Hz and line rate in kHz, rounded, each with the
// interlace enable in bits 16 and up; `block` (may be null) receives the timing. Pixel clock in MHz, truncated.
DWORD ItemRefresh(DWORD handle, RESOLUTION_GROUP* list, TimingBlock* block);
DWORD ItemLineRate(DWORD handle, RESOLUTION_GROUP* list, TimingBlock* block);
DWORD ItemPixelClock(DWORD handle, RESOLUTION_GROUP* list);

// The operations: 1 on success, 0 when refused (wrong kind of group) or out of memory.
BOOL SplitByDepth(CUSTOMISATION_VIEW* view, RESOLUTION_GROUP* group, monitor_db::MonitorModel* model);
// May free the group (its item deleted) when the driver can show none of its depths: `*list` is updated then.
BOOL MergeDepths(CUSTOMISATION_VIEW* view, RESOLUTION_GROUP** list, RESOLUTION_GROUP* group,
                 monitor_db::MonitorModel* model);
// `depthGroup` null: the resolution group's own timing or zoom items.
BOOL SplitByZoom(CUSTOMISATION_VIEW* view, RESOLUTION_GROUP* group, DEPTH_GROUP* depthGroup,
                 monitor_db::MonitorModel* model);
BOOL MergeZooms(CUSTOMISATION_VIEW* view, RESOLUTION_GROUP* group, DEPTH_GROUP* depthGroup,
                monitor_db::MonitorModel* model);
// Folds every split whose copies have byte-equal timing blocks. Returns how many splits it folded.
int FoldIdenticalSplits(CUSTOMISATION_VIEW* view, RESOLUTION_GROUP* list, monitor_db::MonitorModel* model);
