/*
 * Keeps display-list packets in a tree of bounding boxes: nodes hold up to fanout children,
 * level-1 nodes hold leaves, and each leaf holds packet words in its entry. Leaves are chained
 * previous/next in the order they were stored, and the tree only grows to the right as
 * StartNewLeaf adds leaves. Storing widens the boxes of the leaf and every ancestor, so DrawNode
 * and the traversal skip whole subtrees outside the window. With AutoCleanUp on, packets drawn in
 * colour 0 remove matching primitives instead of being stored. Module state in g_lists holds the
 * sink that gives colour values and takes replayed leaves, the tree shape, the allocator and the
 * byte counter of all lists.
 */
#include <windows.h>

#include "display_list.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Module-wide settings shared by every list; a zero override means that the hardware and wide
// flags choose the shape.
struct LIST_MODULE {
  const DISPLAY_LIST_SINK* sink = nullptr;
  BOOL wide = TRUE;
  BOOL hardware = FALSE;
  WORD fanoutOverride = 0;
  WORD capacityOverride = 0;
  BOOL autoCleanUp = TRUE;
  DWORD bytes = 0;
  void* (*allocate)(DWORD) = nullptr;
  void (*release)(void*) = nullptr;
};

LIST_MODULE g_lists;
// A leaf replayed into another surface is copied here with its contexts rewritten.
WORD g_replayCopy[DL_CAPACITY_WIDE + 2];

// The installed allocator is used when there is one, otherwise malloc and free;
// SetDisplayListAllocator keeps release only alongside allocate.
void* AllocateBlock(DWORD bytes) { return g_lists.allocate ? g_lists.allocate(bytes) : malloc(bytes); }
void FreeBlock(void* block) {
  if (!block) return;
  if (g_lists.release)
    g_lists.release(block);
  else
    free(block);
}

void AddBytes(DISPLAY_LIST* list, DWORD bytes) {
  list->bytes += bytes;
  g_lists.bytes += bytes;
}

// Both counters are clamped at zero, so subtracting more than was counted leaves 0 rather than
// wrapping.
void SubtractBytes(DISPLAY_LIST* list, DWORD bytes) {
  if (bytes > list->bytes) bytes = list->bytes;
  list->bytes -= bytes;
  g_lists.bytes = bytes > g_lists.bytes ? 0 : g_lists.bytes - bytes;
}

DL_NODE* CreateNode(WORD fanout, WORD level) {
  // DL_NODE carries one child pointer already, so a fanout of 8 adds 7 more. Zeroing the node
  // leaves every child, the parent and the index null or 0.
  const DWORD size = sizeof(DL_NODE) + (fanout - 1) * sizeof(void*);
  DL_NODE* node = static_cast<DL_NODE*>(AllocateBlock(size));
  if (!node) return nullptr;
  memset(node, 0, size);
  node->box = EmptyBox();
  node->level = level;
  return node;
}

DL_LEAF* CreateLeaf(WORD capacity) {
  DL_LEAF* leaf = static_cast<DL_LEAF*>(AllocateBlock(sizeof(DL_LEAF)));
  if (!leaf) return nullptr;
  memset(leaf, 0, sizeof *leaf);
  // Two words of fill beyond the capacity: a leaf is posted as whole 32-bit units ending after its fill word.
  leaf->entry.words = static_cast<WORD*>(AllocateBlock((capacity + 2) * sizeof(WORD)));
  if (!leaf->entry.words) {
    FreeBlock(leaf);
    return nullptr;
  }
  // The word buffer is filled with bytes of 1 (each word 0x0101), not zero.
  memset(leaf->entry.words, 1, (capacity + 2) * sizeof(WORD));
  leaf->box = EmptyBox();
  leaf->entry.box = EmptyBox();
  return leaf;
}

void FreeLeafMemory(DISPLAY_LIST* list, DL_LEAF* leaf) {
  // Two bytes per used word, the same amount AppendWords added.
  SubtractBytes(list, 2u * leaf->entry.used);
  FreeBlock(leaf->entry.words);
  FreeBlock(leaf);
}

void FreeSubtree(DISPLAY_LIST* list, DL_NODE* node) {
  for (WORD i = 0; i < list->fanout; ++i) {
    void* child = node->children[i];
    if (!child) continue;
    // Children of a level-1 node are leaves; children of higher nodes are nodes.
    if (node->level == 1)
      FreeLeafMemory(list, static_cast<DL_LEAF*>(child));
    else
      FreeSubtree(list, static_cast<DL_NODE*>(child));
  }
  FreeBlock(node);
}

WORD ListFanout() {
  if (g_lists.fanoutOverride) return g_lists.fanoutOverride;
  return g_lists.hardware ? DL_FANOUT_HARDWARE : DL_FANOUT_PLAIN;
}

WORD ListCapacity() {
  if (g_lists.capacityOverride) return g_lists.capacityOverride;
  return g_lists.hardware && g_lists.wide ? DL_CAPACITY_WIDE : DL_CAPACITY_NARROW;
}

// Widening every box up to the root keeps each node's box around all its leaves, which the pruning
// in DrawNode, StepTraversal and TryLeaf relies on.
void WidenAncestors(DISPLAY_LIST* list, DL_LEAF* leaf, const DL_BOX* box) {
  WidenBox(&leaf->entry.box, box);
  WidenBox(&leaf->box, box);
  WidenBox(&list->box, box);
  for (DL_NODE* node = leaf->parent; node; node = node->parent) WidenBox(&node->box, box);
}

DWORD SetBits(DWORD mask) {
  DWORD bits = 0;
  // Each pass clears the lowest set bit: 0b1011 takes 3 passes.
  for (; mask; mask &= mask - 1) ++bits;
  return bits;
}

// Primitives a stored packet adds: 1 for a polygon, one per segment of a polyline (for 32-bit ones the drawn
// segments only).
DWORD PacketPrimitives(const WORD* packet) {
  const DWORD n = packet[1];
  switch (packet[0]) {
    case PACKET_POLYGON16:
    case PACKET_POLYGON32:
      return 1;
    case PACKET_POLYLINE16:
      // A polyline of 5 points has 4 segments.
      return n > 0 ? n - 1 : 0;
    case PACKET_POLYLINE32: {
      DWORD count = 0;
      for (DWORD first = 0; first < n; first += 32) {
        // Segment s is drawn when bit s % 32 is set in the mask for its group of 32 points. Bit 0
        // of the first group is cleared because point 0 ends no segment, and bits past the last
        // point are masked off. For 5 points with mask 0b10111, the count is 0b10110, which is 2.
        DWORD mask = ReadPacketLong(packet + PolylineMaskOffset(first, TRUE));
        if (first == 0) mask &= ~1u;
        const DWORD inGroup = n - first < 32 ? n - first : 32;
        if (inGroup < 32) mask &= (1u << inGroup) - 1;
        count += SetBits(mask);
      }
      return count;
    }
    default:
      return 0;
  }
}

// The leaf's first packet fixes its context; any later packet with another context marks the leaf
// as mixed, which makes replay rewrite a copy. The caller has already checked that the words fit.
void AppendWords(DISPLAY_LIST* list, DL_LEAF* leaf, const WORD* words, DWORD count) {
  const DWORD context = PacketContext(words);
  if (leaf->entry.used == 0)
    leaf->entry.context = context;
  else if (context != leaf->entry.context)
    leaf->entry.mixedContexts = TRUE;
  memcpy(leaf->entry.words + leaf->entry.used, words, count * sizeof(WORD));
  leaf->entry.used = static_cast<WORD>(leaf->entry.used + count);
  // Drawing in colour 0 marks both the leaf and the list as having background primitives.
  if (list->colour == 0) {
    leaf->entry.hasBackground = 1;
    list->hasBackground = TRUE;
  }
  AddBytes(list, 2 * count);
}

void FreeChain(DL_NODE* top) {
  while (top) {
    // Follows children[0] only, which is the shape CreateChain builds.
    DL_NODE* child = top->level > 1 ? static_cast<DL_NODE*>(top->children[0]) : nullptr;
    FreeBlock(top);
    top = child;
  }
}

// A chain of first children from `level` down to level 1, unlinked; null (nothing kept) when memory runs out.
DL_NODE* CreateChain(WORD fanout, WORD level, DL_NODE** bottom) {
  DL_NODE* top = nullptr;
  DL_NODE* above = nullptr;
  // For level 2 this makes a level-2 node whose first child is a level-1 node; bottom is that
  // level-1 node, which receives the new leaf.
  for (WORD at = level; at >= 1; --at) {
    DL_NODE* node = CreateNode(fanout, at);
    if (!node) {
      FreeChain(top);
      return nullptr;
    }
    if (above) {
      above->children[0] = node;
      node->parent = above;
      node->index = 0;
    } else {
      top = node;
    }
    above = node;
  }
  *bottom = above;
  return top;
}

void LinkChild(DL_NODE* parent, WORD index, DL_NODE* child) {
  parent->children[index] = child;
  child->parent = parent;
  child->index = index;
}

// Makes a new current leaf to the right of the current one, growing the tree when the current leaf's parent is
// full. Everything is allocated before anything is linked, so a failure leaves the tree as it was.
BOOL StartNewLeaf(DISPLAY_LIST* list) {
  DL_LEAF* current = list->currentLeaf;
  DL_NODE* parent = current->parent;
  DL_LEAF* leaf = CreateLeaf(list->capacity);
  if (!leaf) return FALSE;
  DL_NODE* home;
  WORD slot;
  // The right-hand slot of the same parent is used when it exists and is free.
  if (current->index < list->fanout - 1 && !parent->children[current->index + 1]) {
    home = parent;
    slot = static_cast<WORD>(current->index + 1);
  } else {
    DL_NODE* node = parent;
    while (node != list->root && node->index == list->fanout - 1) node = node->parent;
    DL_NODE* bottom = nullptr;
    // The root itself is full along the right edge, so a new root one level higher takes the old
    // root in slot 0 and the new chain in slot 1. With fanout 4 and a full level-1 root, the new
    // level-2 root gets a fresh level-1 node whose slot 0 holds the leaf.
    if (node == list->root) {
      DL_NODE* newRoot = CreateNode(list->fanout, static_cast<WORD>(node->level + 1));
      DL_NODE* chain = newRoot ? CreateChain(list->fanout, node->level, &bottom) : nullptr;
      if (!chain) {
        FreeBlock(newRoot);
        FreeLeafMemory(list, leaf);
        return FALSE;
      }
      // The old root's box already covers everything below the new root.
      newRoot->box = node->box;
      LinkChild(newRoot, 0, node);
      LinkChild(newRoot, 1, chain);
      list->root = newRoot;
    } else {
      DL_NODE* chain = CreateChain(list->fanout, node->level, &bottom);
      if (!chain) {
        FreeLeafMemory(list, leaf);
        return FALSE;
      }
      LinkChild(node->parent, static_cast<WORD>(node->index + 1), chain);
    }
    home = bottom;
    slot = 0;
  }
  home->children[slot] = leaf;
  leaf->parent = home;
  leaf->index = slot;
  leaf->previous = current;
  current->next = leaf;
  list->currentLeaf = leaf;
  return TRUE;
}

// The flag is set after the release, because ReleaseDisplayList clears it.
void MarkOutOfMemory(DISPLAY_LIST* list) {
  ReleaseDisplayList(list);
  list->invalid = TRUE;
}

BOOL SamePoint(PACKET_POINT a, PACKET_POINT b) { return a.x == b.x && a.y == b.y; }

// Removes the first match in one leaf's packets; 1 on a hit.
BOOL RemoveInLeaf(DL_LEAF* leaf, const PACKET_POINT* points, DWORD count, BOOL polygon, BOOL wide) {
  WORD* words = leaf->entry.words;
  const DWORD used = leaf->entry.used;
  const WORD polygonCode = wide ? PACKET_POLYGON32 : PACKET_POLYGON16;
  const WORD polylineCode = wide ? PACKET_POLYLINE32 : PACKET_POLYLINE16;
  // Walks packet by packet; at is advanced before matching, so a continue moves on to the next
  // packet.
  for (DWORD at = 0; at < used;) {
    WORD* packet = words + at;
    const DWORD size = PacketWords(packet, used - at);
    if (size == 0) break;  // any other word ends the walk
    at += size;
    // A polygon matches only with the same point count and every point equal, in order. It is then
    // turned into PACKET_REMOVED, which keeps its size for later walks.
    if (polygon && packet[0] == polygonCode && packet[1] == count) {
      DWORD i = 0;
      while (i < count && SamePoint(PolygonPoint(packet, i, wide), points[i])) ++i;
      if (i < count) continue;
      packet[0] = PACKET_REMOVED;
      if (wide) packet[1] = static_cast<WORD>(2 * count);  // so that 8 + 4k stays the packet's size
      return TRUE;
    }
    // For a polyline, the first drawn segment with both ends equal has its drawn bit cleared; the
    // packet itself stays.
    if (!polygon && packet[0] == polylineCode) {
      const DWORD n = packet[1];
      for (DWORD segment = 1; segment < n; ++segment) {
        WORD* maskWords = packet + PolylineMaskOffset(segment, wide);
        const DWORD mask = ReadPacketLong(maskWords);
        const DWORD bit = 1u << (segment % 32);
        if (!(mask & bit)) continue;
        if (!SamePoint(PolylinePoint(packet, segment - 1, wide), points[0]) ||
            !SamePoint(PolylinePoint(packet, segment, wide), points[1]))
          continue;
        WritePacketLong(maskWords, mask & ~bit);
        return TRUE;
      }
    }
  }
  return FALSE;
}

BOOL NodeEmpty(const DISPLAY_LIST* list, const DL_NODE* node) {
  for (WORD i = 0; i < list->fanout; ++i)
    if (node->children[i]) return FALSE;
  return TRUE;
}

// Unlinks and frees a leaf whose last primitive was removed, with the nodes it leaves empty; the only leaf of
// a list takes the whole list with it, and the list starts anew.
void FreeEmptyLeaf(DISPLAY_LIST* list, DL_LEAF* leaf) {
  if (!leaf->previous && !leaf->next) {
    ReleaseDisplayList(list);
    InitialiseDisplayList(list);
    return;
  }
  if (list->traversal) list->traversal->depth = -1;  // nodes may go away under it
  if (leaf->previous) leaf->previous->next = leaf->next;
  if (leaf->next) leaf->next->previous = leaf->previous;
  // The current leaf steps back to the previous one, so the next store appends after it.
  if (list->currentLeaf == leaf) list->currentLeaf = leaf->previous;
  if (list->lastHitLeaf == leaf) list->lastHitLeaf = nullptr;
  DL_NODE* node = leaf->parent;
  node->children[leaf->index] = nullptr;
  FreeLeafMemory(list, leaf);
  // Empty nodes would take the slots growth to the right expects to be free.
  while (node != list->root && NodeEmpty(list, node)) {
    DL_NODE* parent = node->parent;
    parent->children[node->index] = nullptr;
    FreeBlock(node);
    node = parent;
  }
}

BOOL TryLeaf(DISPLAY_LIST* list, DL_LEAF* leaf, const DL_BOX* target, const PACKET_POINT* points, DWORD count,
             BOOL polygon, BOOL wide) {
  // The box test skips leaves that cannot hold the primitive before their packets are walked.
  if (!leaf || leaf->primitives == 0 || !BoxesOverlap(&leaf->box, target)) return FALSE;
  if (!RemoveInLeaf(leaf, points, count, polygon, wide)) return FALSE;
  --leaf->primitives;
  if (leaf->entry.primitives) --leaf->entry.primitives;
  // The hit is remembered, so the next removal tries this leaf first.
  list->lastHitLeaf = leaf;
  list->lastHitEntry = 0;
  if (leaf->primitives == 0) FreeEmptyLeaf(list, leaf);
  return TRUE;
}

// An erase while AutoCleanUp is on: the packet's polygon, or each drawn segment of its polyline, is removed.
void EraseWithPacket(DISPLAY_LIST* list, const WORD* packet) {
  const WORD code = packet[0];
  const DWORD n = packet[1];
  const BOOL wide = code == PACKET_POLYGON32 || code == PACKET_POLYLINE32;
  if (code == PACKET_POLYGON16 || code == PACKET_POLYGON32) {
    PACKET_POINT points[POLYLINE_MAX_POINTS];
    // A polygon with more points than the buffer holds removes nothing.
    if (n > POLYLINE_MAX_POINTS) return;
    for (DWORD i = 0; i < n; ++i) points[i] = PolygonPoint(packet, i, wide);
    RemoveMatching(list, points, n, TRUE, wide);
  } else if (code == PACKET_POLYLINE16 || code == PACKET_POLYLINE32) {
    // Segments are removed one at a time, each drawn segment matched as a pair of end points.
    for (DWORD segment = 1; segment < n; ++segment) {
      const DWORD mask = ReadPacketLong(packet + PolylineMaskOffset(segment, wide));
      if (!(mask & (1u << (segment % 32)))) continue;
      const PACKET_POINT ends[2] = {PolylinePoint(packet, segment - 1, wide), PolylinePoint(packet, segment, wide)};
      RemoveMatching(list, ends, 2, FALSE, wide);
      if (!list->root) return;  // the list went away
    }
  }
}

// Recursive walk that enters only children whose boxes meet the window; a null window enters all
// of them.
void DrawNode(DISPLAY_LIST* list, DL_NODE* node, const DL_BOX* window) {
  for (WORD i = 0; i < list->fanout; ++i) {
    void* child = node->children[i];
    if (!child) continue;
    if (node->level == 1) {
      DL_LEAF* leaf = static_cast<DL_LEAF*>(child);
      if (BoxesOverlap(&leaf->box, window)) list->replayLeaf(list, leaf);
    } else {
      DL_NODE* below = static_cast<DL_NODE*>(child);
      if (BoxesOverlap(&below->box, window)) DrawNode(list, below, window);
    }
  }
}

}  // namespace

// ---- module state

void SetDisplayListSink(const DISPLAY_LIST_SINK* sink) { g_lists.sink = sink; }
const DISPLAY_LIST_SINK* DisplayListSink() { return g_lists.sink; }
void SetDisplayListWidth(BOOL wide) { g_lists.wide = wide; }
BOOL DisplayListWide() { return g_lists.wide; }
void SetDisplayListHardware(BOOL hardwareSurfaces) { g_lists.hardware = hardwareSurfaces; }

// A fanout of 1 is raised to 2, and the capacity is clamped to DL_CAPACITY_MIN..DL_CAPACITY_WIDE;
// 0 restores the defaults. Only lists initialised afterwards take the new shape.
void SetDisplayListShape(WORD fanout, WORD capacity) {
  g_lists.fanoutOverride = fanout == 0 ? 0 : fanout < 2 ? 2 : fanout;
  if (capacity == 0)
    g_lists.capacityOverride = 0;
  else
    g_lists.capacityOverride = capacity < DL_CAPACITY_MIN ? DL_CAPACITY_MIN
                               : capacity > DL_CAPACITY_WIDE ? DL_CAPACITY_WIDE
                                                             : capacity;
}

void SetAutoCleanUp(BOOL on) { g_lists.autoCleanUp = on; }
BOOL AutoCleanUpOn() { return g_lists.autoCleanUp; }
DWORD DisplayListBytes() { return g_lists.bytes; }

void SetDisplayListAllocator(void* (*allocate)(DWORD bytes), void (*release)(void* block)) {
  g_lists.allocate = allocate;
  g_lists.release = allocate ? release : nullptr;
}

// ---- boxes

DL_BOX EmptyBox() { return {2147483647, -2147483647 - 1, 2147483647, -2147483647 - 1}; }

BOOL BoxesOverlap(const DL_BOX* a, const DL_BOX* b) {
  // A null box stands for no window and overlaps everything. Touching edges count as overlap:
  // {0,10,0,10} meets {10,20,0,10}.
  if (!a || !b) return TRUE;
  return a->minX <= b->maxX && b->minX <= a->maxX && a->minY <= b->maxY && b->minY <= a->maxY;
}

void WidenBox(DL_BOX* box, const DL_BOX* by) {
  if (by->minX < box->minX) box->minX = by->minX;
  if (by->maxX > box->maxX) box->maxX = by->maxX;
  if (by->minY < box->minY) box->minY = by->minY;
  if (by->maxY > box->maxY) box->maxY = by->maxY;
}

DL_BOX PointsBox(const PACKET_POINT* points, DWORD count) {
  DL_BOX box = EmptyBox();
  for (DWORD i = 0; i < count; ++i) {
    const DL_BOX point = {points[i].x, points[i].x, points[i].y, points[i].y};
    WidenBox(&box, &point);
  }
  return box;
}

// ---- lifecycle

BOOL InitialiseDisplayList(DISPLAY_LIST* list) {
  // Starts with one level-1 root holding one empty leaf. Colour -1 means no colour has been stored
  // yet, and a replayLeaf set by the caller is kept.
  if (list->root) ReleaseDisplayList(list);
  list->colour = -1;
  list->invalid = FALSE;
  list->hasBackground = FALSE;
  list->lastHitLeaf = nullptr;
  list->lastHitEntry = 0;
  list->fanout = ListFanout();
  list->capacity = ListCapacity();
  list->box = EmptyBox();
  if (!list->replayLeaf) list->replayLeaf = ReplayLeafToSurface;
  DL_NODE* root = CreateNode(list->fanout, 1);
  DL_LEAF* leaf = root ? CreateLeaf(list->capacity) : nullptr;
  // On failure the list has no root and stays marked invalid.
  if (!leaf) {
    FreeBlock(root);
    list->invalid = TRUE;
    return FALSE;
  }
  root->children[0] = leaf;
  leaf->parent = root;
  list->root = root;
  list->currentLeaf = leaf;
  return TRUE;
}

void ReleaseDisplayList(DISPLAY_LIST* list) {
  // Ends the traversal first, because its frames point into the nodes about to be freed.
  EndTraversal(list);
  if (list->root) FreeSubtree(list, list->root);
  SubtractBytes(list, list->bytes);  // nothing should be left; never let the counter keep it
  list->root = nullptr;
  list->currentLeaf = nullptr;
  list->lastHitLeaf = nullptr;
  list->lastHitEntry = 0;
  list->invalid = FALSE;
}

// ---- storing

BOOL StoreDisplayPacket(DISPLAY_LIST* list, const WORD* packet, DWORD count, const DL_BOX* box) {
  // The packet must be exactly count words long by PacketWords; a list without a root stores
  // nothing.
  if (!list->root || count == 0 || PacketWords(packet, count) != count) return FALSE;
  const BOOL colourPacket = packet[0] == PACKET_COLOUR;
  // With AutoCleanUp on, colour 0 means an erase: a drawing packet removes its match, a colour
  // packet is dropped, and nothing is stored.
  if (g_lists.autoCleanUp && list->colour == 0) {
    if (!colourPacket) EraseWithPacket(list, packet);
    return TRUE;
  }
  // A packet that could not fit an empty leaf together with its leading colour packet is refused
  // outright, not stored in a new leaf.
  const DWORD room = list->capacity - 1u;
  if (count + (colourPacket ? 0 : COLOUR_PACKET_WORDS) > room) return FALSE;  // would never fit a leaf
  if (list->currentLeaf->entry.used + count > room) {
    // If no new leaf can be made, the whole list is released and marked invalid, so it is rebuilt
    // rather than left with a gap.
    if (!StartNewLeaf(list)) {
      MarkOutOfMemory(list);
      return FALSE;
    }
    if (!colourPacket) {
      // Every leaf starts with its colour, so each can be replayed alone.
      WORD colour[COLOUR_PACKET_WORDS];
      const DISPLAY_LIST_SINK* sink = g_lists.sink;
      const DWORD value = sink && sink->ColourValue ? sink->ColourValue(sink->context, list->colour) : 0;
      BuildColourPacket(colour, PacketContext(packet), value, sink ? sink->paletteMode : FALSE);
      AppendWords(list, list->currentLeaf, colour, COLOUR_PACKET_WORDS);
    }
  }
  DL_LEAF* leaf = list->currentLeaf;
  AppendWords(list, leaf, packet, count);
  if (!colourPacket) {
    // Colour packets add no box and no primitives, so a leaf holding only colour is skipped by
    // replay.
    if (box) WidenAncestors(list, leaf, box);
    const DWORD primitives = PacketPrimitives(packet);
    leaf->primitives = static_cast<WORD>(leaf->primitives + primitives);
    leaf->entry.primitives = static_cast<WORD>(leaf->entry.primitives + primitives);
  }
  return TRUE;
}

BOOL StoreListColour(DISPLAY_LIST* list, SHORT colour) {
  const DISPLAY_LIST_SINK* sink = g_lists.sink;
  WORD packet[COLOUR_PACKET_WORDS];
  // The packet takes the sink's current surface context; without a sink, the context and value are
  // 0.
  const DWORD context = sink && sink->SurfaceContext ? sink->SurfaceContext(sink->context) : 0;
  const DWORD value = sink && sink->ColourValue ? sink->ColourValue(sink->context, colour) : 0;
  BuildColourPacket(packet, context, value, sink ? sink->paletteMode : FALSE);
  // The colour is the list's before the packet is stored: a colour-0 packet is an erase's and is not kept
  // with AutoCleanUp on, and the next colour is kept again.
  list->colour = colour;
  return StoreDisplayPacket(list, packet, COLOUR_PACKET_WORDS, nullptr);
}

// ---- removal

BOOL RemoveMatching(DISPLAY_LIST* list, const PACKET_POINT* points, DWORD count, BOOL polygon, BOOL wide) {
  // A polyline segment is matched by exactly its two end points.
  if (!list->root || count == 0 || (!polygon && count != 2)) return FALSE;
  const DL_BOX target = PointsBox(points, count);
  // Leaves are tried in this order: the last leaf hit, the current leaf, then earlier leaves back
  // to the first. It returns right after a hit, so a leaf freed by TryLeaf is never stepped from.
  DL_LEAF* lastHit = list->lastHitLeaf;
  if (TryLeaf(list, lastHit, &target, points, count, polygon, wide)) return TRUE;
  DL_LEAF* current = list->currentLeaf;
  if (current != lastHit && TryLeaf(list, current, &target, points, count, polygon, wide)) return TRUE;
  for (DL_LEAF* leaf = current ? current->previous : nullptr; leaf; leaf = leaf->previous) {
    if (leaf == lastHit) continue;
    if (TryLeaf(list, leaf, &target, points, count, polygon, wide)) return TRUE;
  }
  return FALSE;
}

// ---- drawing

void DrawDisplayList(DISPLAY_LIST* list, const DL_BOX* window) {
  if (!list->root || !BoxesOverlap(&list->root->box, window)) return;
  DrawNode(list, list->root, window);
}

BOOL StartTraversal(DISPLAY_LIST* list, const DL_BOX* window) {
  EndTraversal(list);
  if (!list->root) return FALSE;
  // One frame per level of the tree; depth -1 means that the window misses the root and nothing is
  // replayed.
  const int levels = list->root->level;
  const DWORD size = sizeof(DL_TRAVERSAL) + (levels - 1) * sizeof(DL_FRAME);
  DL_TRAVERSAL* traversal = static_cast<DL_TRAVERSAL*>(AllocateBlock(size));
  if (!traversal) return FALSE;
  memset(traversal, 0, size);
  traversal->hasWindow = window != nullptr;
  if (window) traversal->window = *window;
  traversal->levels = levels;
  traversal->depth = BoxesOverlap(&list->root->box, window) ? 0 : -1;
  traversal->frames[0].node = list->root;
  list->traversal = traversal;
  return TRUE;
}

BOOL StepTraversal(DISPLAY_LIST* list) {
  DL_TRAVERSAL* traversal = list->traversal;
  if (!traversal) return TRUE;
  const DL_BOX* window = traversal->hasWindow ? &traversal->window : nullptr;
  // Runs until the frame stack is empty, replaying each leaf whose box meets the window. A depth
  // of -1, set when a leaf is freed, stops the walk.
  while (traversal->depth >= 0) {
    DL_FRAME* frame = &traversal->frames[traversal->depth];
    if (frame->nextChild >= list->fanout) {
      --traversal->depth;
      continue;
    }
    void* child = frame->node->children[frame->nextChild++];
    if (!child) continue;
    if (frame->node->level == 1) {
      DL_LEAF* leaf = static_cast<DL_LEAF*>(child);
      if (BoxesOverlap(&leaf->box, window)) list->replayLeaf(list, leaf);
    } else {
      DL_NODE* node = static_cast<DL_NODE*>(child);
      // Subtrees outside the window are skipped, and the walk never goes deeper than the frames
      // allocated.
      if (!BoxesOverlap(&node->box, window) || traversal->depth + 1 >= traversal->levels) continue;
      ++traversal->depth;
      traversal->frames[traversal->depth].node = node;
      traversal->frames[traversal->depth].nextChild = 0;
    }
  }
  return TRUE;
}

void EndTraversal(DISPLAY_LIST* list) {
  FreeBlock(list->traversal);
  list->traversal = nullptr;
}

void ReplayLeafToSurface(DISPLAY_LIST* list, const DL_LEAF* leaf) {
  (void)list;
  const DISPLAY_LIST_SINK* sink = g_lists.sink;
  // Leaves with no primitives left, whether they hold only colour or everything was removed, post
  // nothing.
  if (!sink || leaf->entry.primitives == 0) return;
  if (sink->PostState) sink->PostState(sink->context, DL_SURFACE_MODE, 0);
  const DWORD used = leaf->entry.used;
  // Whole 32-bit units ending after the fill word: 13 used words give 7 units (14 words), and 12
  // give 7 units as well.
  const DWORD units = used / 2 + 1;
  const DWORD target = sink->SurfaceContext ? sink->SurfaceContext(sink->context) : 0;
  const WORD* words = leaf->entry.words;
  // When every packet was recorded for the target surface, the leaf is posted as stored.
  if (!leaf->entry.mixedContexts && leaf->entry.context == target) {
    if (sink->PostLeaf) sink->PostLeaf(sink->context, words, units);  // recorded for this surface
    return;
  }
  WORD* copy = nullptr;
  for (DWORD at = 0; at < used;) {
    const DWORD size = PacketWords(words + at, used - at);
    if (size == 0) break;
    // Otherwise the leaf is copied once, on the first packet with another context, and each such
    // packet's context is rewritten in the copy.
    if (PacketContext(words + at) != target) {
      if (!copy) {
        copy = g_replayCopy;
        memcpy(copy, words, units * 2 * sizeof(WORD));
      }
      SetPacketContext(copy + at, target);
    }
    at += size;
  }
  if (sink->PostLeaf) sink->PostLeaf(sink->context, copy ? copy : words, units);
}
