// Tree view ("SysTreeView32"). Items are kept in a handle map: a handle is a
// number never reused, so a stale one is refused rather than followed. The
// parent may change the tree from inside any notification, so every step
// after a notification looks its items up again by handle.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <map>
#include <memory>
#include <vector>

#include "comctl/comctl_internal.h"

namespace host::comctl {
namespace {

// Implements a tree view window whose items are owned by a map keyed by handle and linked into a
// parent and children tree under an unshown root item. TreeProc handles window, focus and mouse
// messages and passes control messages to TreeMessage, which dispatches to the insert, delete,
// expand, select and query functions. Shown rows are never stored: Visible walks the expanded
// branches on each call, and a row's y comes from its index minus top, its x from depth times
// indent. Changes mark the content width stale and invalidate the window; the next paint measures
// the width again and updates the scroll bars. Callback text, images and child counts are asked of
// the parent through TVN_GETDISPINFO each time they are needed.
constexpr int kTextPadding = 2;
constexpr int kImageGap = 3;
// The button box is kButtonSize pixels square around the line column: with 9, a centre at cx spans
// cx-4 up to cx+5, exclusive.
constexpr int kButtonSize = 9;

// Each insertion, in any tree, takes the next number from this shared counter, so handles are
// unique across trees and a deleted item's handle is not issued again.
std::atomic<ULONG_PTR> g_nextHandle{0x00A00010};

// Compute counts the real children, Callback asks the parent with TVIF_CHILDREN each time, Fixed
// uses kidsValue as given. An item is Compute until TVIF_CHILDREN is applied to it.
enum class Kids { Compute, Callback, Fixed };

// parent and children are plain pointers into Tree::items, which owns every Item; a top-level
// item's parent is &Tree::root. state holds TVIS_ bits, but TVIS_SELECTED and TVIS_FOCUSED are
// changed only by the caret code.
struct Item {
  HTREEITEM handle = nullptr;
  Item* parent = nullptr;
  std::vector<Item*> children;
  std::string text;
  bool textCallback = false;
  int image = 0, selectedImage = 0;
  Kids kids = Kids::Compute;
  // The cChildren value as given; under Kids::Fixed any nonzero value means the item shows a
  // button.
  int kidsValue = 0;
  UINT state = 0;
  LPARAM param = 0;
};

// Per-window state, created at WM_NCCREATE and freed at WM_NCDESTROY. root is not in items and
// keeps a null handle, so it cannot be looked up or deleted by handle.
struct Tree {
  HWND hwnd = nullptr;
  HWND parent = nullptr;
  Item root;
  // Erasing an entry destroys its Item, so any pointer held across a call that may delete items
  // must be looked up again by handle.
  std::map<HTREEITEM, std::unique_ptr<Item>> items;
  // caret is the selected item or null; dropHilite is set only through TVM_SELECTITEM with
  // TVGN_DROPHILITE and cleared when its item is removed.
  HTREEITEM caret = nullptr, dropHilite = nullptr;
  int top = 0;   // index of the first shown row among the visible items
  int left = 0;  // pixels scrolled to the right
  int contentWidth = 0;
  bool widthStale = true;     // contentWidth is measured again before the next paint
  bool updatingBars = false;  // showing or hiding a bar resizes the client area, which updates them again
  HIMAGELIST images = nullptr, stateImages = nullptr;
  HFONT font = nullptr;
  // Pixels per depth level; TVM_SETINDENT keeps it at 4 or more.
  int indent = 19;
  // Recomputed by UpdateItemHeight whenever the font or the normal image list changes.
  int itemHeight = 16;
  bool focused = false;
  // Set by a single left-button press and cleared by a double-click or by the button release that
  // sends NM_CLICK.
  bool clickPending = false;
};

Tree* TreeOf(HWND hwnd) { return StateOf<Tree>(hwnd); }

// The root is not in the map, so the root's null handle and any deleted handle both give nullptr.
Item* Find(Tree& tree, HTREEITEM handle) {
  auto found = tree.items.find(handle);
  return found == tree.items.end() ? nullptr : found->second.get();
}

// The parent named by an insertion or a TVGN_CHILD question: null and TVI_ROOT mean the root.
Item* FindParent(Tree& tree, HTREEITEM handle) {
  if (!handle || handle == TVI_ROOT) return &tree.root;
  return Find(tree, handle);
}

DWORD Style(const Tree& tree) { return static_cast<DWORD>(GetWindowLongA(tree.hwnd, GWL_STYLE)); }

// The root counts as -1, so a top-level item is 0 and its child 1: for root, A, B the loop steps B
// to A, then A to root, and stops at the root, giving 1. A null item gives -1.
int Depth(const Item* item) {
  int depth = -1;
  for (; item && item->parent; item = item->parent) ++depth;
  return depth;
}

// An item counts as its own descendant; callers that must exclude it compare for equality first.
bool IsDescendant(const Item* ancestor, const Item* item) {
  for (; item; item = item->parent)
    if (item == ancestor) return true;
  return false;
}

// Needs an item with a parent, so never the root. A linear search over the siblings.
int IndexInParent(const Item* item) {
  auto& siblings = item->parent->children;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), item) - siblings.begin());
}

// step +1 gives the next sibling and -1 the previous; the root, a null item or a step past either
// end gives nullptr.
Item* Sibling(const Item* item, int step) {
  if (!item || !item->parent) return nullptr;
  int at = IndexInParent(item) + step;
  auto& siblings = item->parent->children;
  return at >= 0 && at < static_cast<int>(siblings.size()) ? siblings[at] : nullptr;
}

bool Expanded(const Item* item) { return (item->state & TVIS_EXPANDED) != 0; }

// Whether the children of `item` are rows of the tree: the root's always are, others' when the item and
// every ancestor below the root are expanded.
bool InShownBranch(const Item& item) {
  // The loop stops at the root, whose parent is null, so the root's own state is never tested.
  for (const Item* p = &item; p->parent; p = p->parent)
    if (!Expanded(p)) return false;
  return true;
}

// Depth-first preorder: an expanded item's shown descendants follow it directly, a collapsed
// item's whole subtree is skipped. A row number is a position in this list.
void CollectVisible(const Item& parent, std::vector<Item*>& out) {
  for (Item* child : parent.children) {
    out.push_back(child);
    if (Expanded(child)) CollectVisible(*child, out);
  }
}

// Rebuilt on every call, so any row index from an earlier call may be stale after a notification
// or expansion.
std::vector<Item*> Visible(Tree& tree) {
  std::vector<Item*> rows;
  CollectVisible(tree.root, rows);
  return rows;
}

// -1 for a null item and for an item under a collapsed ancestor.
int RowOf(const std::vector<Item*>& rows, const Item* item) {
  auto found = std::find(rows.begin(), rows.end(), item);
  return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

int PageRows(Tree& tree) {
  RECT client;
  GetClientRect(tree.hwnd, &client);
  // Counts whole rows only: a client 100 pixels high with 16-pixel rows gives 6. A client shorter
  // than one row still gives 1.
  return std::max(1, static_cast<int>(client.bottom) / tree.itemHeight);
}

void ClampTop(Tree& tree) {
  int count = static_cast<int>(Visible(tree).size());
  // Keeps the last page full: with 20 rows and 6 per page top may be 0 to 14; with fewer rows than
  // a page it is 0.
  tree.top = std::clamp(tree.top, 0, std::max(0, count - PageRows(tree)));
}

// ---- Scroll bars ----
// Rows scroll by whole items (SB_VERT: the first shown row), columns by pixels (SB_HORZ). A bar shows only
// while something does not fit, unless the tree has TVS_NOSCROLL.

int ClientWidth(Tree& tree) {
  RECT client;
  GetClientRect(tree.hwnd, &client);
  return client.right;
}

void SetBar(Tree& tree, int bar, int max, int page, int pos) {
  // A negative page, as from a zero-width client, is passed as 0.
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, max, static_cast<UINT>(std::max(page, 0)), pos, 0};
  SetScrollInfo(tree.hwnd, bar, &info, TRUE);
}

void UpdateScrollBars(Tree& tree) {
  // With TVS_NOSCROLL the bars are never set, and this function then clamps neither top nor left.
  if (tree.updatingBars || (Style(tree) & TVS_NOSCROLL)) return;
  tree.updatingBars = true;
  // Twice: a bar that appears narrows the room for the other.
  for (int pass = 0; pass < 2; ++pass) {
    int count = static_cast<int>(Visible(tree).size());
    // Clamped again on each pass, since the first pass may have shown a bar and shortened the
    // page.
    tree.top = std::clamp(tree.top, 0, std::max(0, count - PageRows(tree)));
    // Range 0 to count-1 with a page of PageRows: 5 rows and a page of 6 leave nothing to scroll,
    // so the bar is not needed.
    SetBar(tree, SB_VERT, count - 1, PageRows(tree), tree.top);
    int width = ClientWidth(tree);
    // Content 300 pixels wide in a 200-pixel client lets left run from 0 to 100.
    tree.left = std::clamp(tree.left, 0, std::max(0, tree.contentWidth - width));
    SetBar(tree, SB_HORZ, tree.contentWidth - 1, width, tree.left);
  }
  tree.updatingBars = false;
}

// The horizontal bar is set here from the previous contentWidth; MeasureContent at the next paint
// corrects it if the width changed.
void Redraw(Tree& tree) {
  tree.widthStale = true;
  UpdateScrollBars(tree);
  InvalidateRect(tree.hwnd, nullptr, TRUE);
}

// Scrolls the least needed: row 10 with a page of 6 and top 2 sets top to 5, so the row becomes
// the last one shown. A row of -1 leaves top as it is.
void ScrollToRow(Tree& tree, int row) {
  if (row < 0) return;
  int page = PageRows(tree);
  if (row < tree.top) tree.top = row;
  if (row >= tree.top + page) tree.top = row - page + 1;
  ClampTop(tree);
}

// ---- Notifications ----

void Describe(const Item* item, TV_ITEMA& out) {
  // Reports only handle, full state and param, never the text; a null item leaves the whole
  // structure zeroed.
  out = TV_ITEMA{};
  if (!item) return;
  out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  out.hItem = item->handle;
  out.state = item->state;
  out.stateMask = 0xFFFF;
  out.lParam = item->param;
}

// Both items are looked up again, so a handle that is gone is reported as a zeroed item. The
// parent's answer is returned; for the TVN_*ING codes a nonzero answer means refusal.
LRESULT NotifyTree(Tree& tree, UINT code, UINT action, HTREEITEM oldItem, HTREEITEM newItem) {
  NM_TREEVIEWA nm{};
  nm.action = action;
  Describe(oldItem ? Find(tree, oldItem) : nullptr, nm.itemOld);
  Describe(newItem ? Find(tree, newItem) : nullptr, nm.itemNew);
  DWORD pos = GetMessagePos();
  // The packed cursor position is split into signed 16-bit halves so a negative screen coordinate
  // keeps its sign.
  nm.ptDrag = {static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
  ScreenToClient(tree.hwnd, &nm.ptDrag);
  return SendNotify(tree.hwnd, tree.parent, code, &nm.hdr);
}

// Asks the parent for the callback fields in `mask`; the answers land in `item`.
void AskDisplayInfo(Tree& tree, HTREEITEM handle, UINT mask, TV_ITEMA& item) {
  // The caller's structure is copied in first, so the parent receives the caller's text buffer and
  // cchTextMax. A handle that is gone leaves `item` untouched.
  Item* source = Find(tree, handle);
  if (!source) return;
  TV_DISPINFOA info{};
  info.item = item;
  info.item.mask = mask;
  info.item.hItem = handle;
  info.item.state = source->state;
  info.item.lParam = source->param;
  SendNotify(tree.hwnd, tree.parent, TVN_GETDISPINFOA, &info.hdr);
  if (mask & TVIF_TEXT) {
    // When the parent wrote into the caller's buffer the text is already in place; a null or
    // LPSTR_TEXTCALLBACKA answer leaves the buffer as it was.
    if (info.item.pszText && info.item.pszText != LPSTR_TEXTCALLBACKA && info.item.pszText != item.pszText)
      CopyText(info.item.pszText, item.pszText, item.cchTextMax);
  }
  if (mask & TVIF_IMAGE) item.iImage = info.item.iImage;
  if (mask & TVIF_SELECTEDIMAGE) item.iSelectedImage = info.item.iSelectedImage;
  if (mask & TVIF_CHILDREN) item.cChildren = info.item.cChildren;
}

// Callback text is asked for on every call, including every paint and every sort comparison.
std::string TextOf(Tree& tree, const Item& item) {
  if (!item.textCallback) return item.text;
  char buffer[MAX_PATH] = "";
  TV_ITEMA asked{};
  asked.pszText = buffer;
  asked.cchTextMax = sizeof buffer;
  AskDisplayInfo(tree, item.handle, TVIF_TEXT, asked);
  // Terminated by hand in case the parent filled the whole buffer.
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

// A parent that leaves the callback unanswered gives image 0, since `asked` starts zeroed.
int ImageOf(Tree& tree, const Item& item, bool selected) {
  int image = selected ? item.selectedImage : item.image;
  if (image != I_IMAGECALLBACK) return image;
  TV_ITEMA asked{};
  UINT mask = selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE;
  AskDisplayInfo(tree, item.handle, mask, asked);
  return selected ? asked.iSelectedImage : asked.iImage;
}

// Callback asks the parent on every call; Compute looks only at the children already inserted.
bool HasChildren(Tree& tree, const Item& item) {
  switch (item.kids) {
    case Kids::Fixed:
      return item.kidsValue != 0;
    case Kids::Callback: {
      TV_ITEMA asked{};
      AskDisplayInfo(tree, item.handle, TVIF_CHILDREN, asked);
      return asked.cChildren != 0;
    }
    default:
      return !item.children.empty();
  }
}

// ---- Selection, expansion, deletion ----

// Moves the caret. `forced` ignores a refusal (the caret must leave an item being deleted).
bool SelectCaret(Tree& tree, HTREEITEM target, UINT action, bool forced = false);

void ExpandAncestors(Tree& tree, HTREEITEM handle);
bool DeleteItem(Tree& tree, HTREEITEM handle);

// byUser is true for keyboard and mouse, false for TVM_EXPAND and ExpandAncestors. Each
// notification may change the tree, so the item is found again after it, and the function returns
// false if it has gone.
bool Expand(Tree& tree, HTREEITEM handle, UINT code, bool byUser) {
  Item* item = Find(tree, handle);
  if (!item) return false;
  UINT action = code & TVE_ACTIONMASK;
  bool reset = (code & TVE_COLLAPSERESET) != 0;
  // TVE_TOGGLE is resolved here by the current state, so a toggle on a collapsed item follows the
  // expand path.
  if (action == TVE_TOGGLE) action = Expanded(item) ? TVE_COLLAPSE : TVE_EXPAND;
  // The collapse notifications carry TVE_COLLAPSERESET when it was asked for; the expand
  // notifications always carry plain TVE_EXPAND.
  UINT reported = action | (reset ? TVE_COLLAPSERESET : 0);
  if (action == TVE_EXPAND) {
    // Already expanded counts as success and sends nothing.
    if (Expanded(item)) return true;
    // A Fixed count of 0, a callback answer of 0 or an item with no inserted children cannot be
    // expanded.
    if (!HasChildren(tree, *item)) return false;
    // A program's TVM_EXPAND notifies only until the item has been expanded once (TVIS_EXPANDEDONCE).
    bool notify = byUser || !(item->state & TVIS_EXPANDEDONCE);
    // A nonzero answer to TVN_ITEMEXPANDING refuses the expansion and leaves the state unchanged.
    if (notify && NotifyTree(tree, TVN_ITEMEXPANDINGA, TVE_EXPAND, nullptr, handle)) return false;
    if (!(item = Find(tree, handle))) return false;
    item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    Redraw(tree);
    if (notify) NotifyTree(tree, TVN_ITEMEXPANDEDA, TVE_EXPAND, nullptr, handle);
    return true;
  }
  if (action != TVE_COLLAPSE) return false;
  bool wasExpanded = Expanded(item);
  // Collapsing a collapsed item fails unless a reset is asked for, in which case it goes ahead
  // without notifications.
  if (!wasExpanded && !reset) return false;
  if (wasExpanded && NotifyTree(tree, TVN_ITEMEXPANDINGA, reported, nullptr, handle)) return false;
  if (!(item = Find(tree, handle))) return false;
  item->state &= ~TVIS_EXPANDED;
  Item* caret = Find(tree, tree.caret);
  // A caret inside the hidden subtree moves up to the collapsed item; the parent may refuse the
  // move, and the caret then stays on a hidden item.
  if (caret && caret != item && IsDescendant(item, caret)) SelectCaret(tree, handle, TVC_UNKNOWN);
  if (reset && (item = Find(tree, handle))) {
    // Handles are copied first because each deletion changes item->children and may run
    // notifications that change it too.
    std::vector<HTREEITEM> children;
    for (Item* child : item->children) children.push_back(child->handle);
    for (HTREEITEM child : children) DeleteItem(tree, child);
    // Clearing TVIS_EXPANDEDONCE makes the next TVM_EXPAND notify again, letting the parent fill
    // the children anew.
    if ((item = Find(tree, handle))) item->state &= ~TVIS_EXPANDEDONCE;
  }
  ClampTop(tree);
  Redraw(tree);
  // TVN_ITEMEXPANDED is sent only for an item that was expanded and still exists.
  if (wasExpanded && Find(tree, handle)) NotifyTree(tree, TVN_ITEMEXPANDEDA, reported, nullptr, handle);
  return true;
}

// Handles are gathered from the nearest parent up to the top-level ancestor and expanded outermost
// first. They are program expansions, so an item already expanded once sends no notification; a
// refused ancestor leaves the target hidden.
void ExpandAncestors(Tree& tree, HTREEITEM handle) {
  std::vector<HTREEITEM> chain;
  for (Item* item = Find(tree, handle); item && item->parent && item->parent != &tree.root; item = item->parent)
    chain.push_back(item->parent->handle);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) Expand(tree, *it, TVE_EXPAND, false);
}

// A null target clears the selection. Selecting the current caret returns true without notifying.
// `forced` only overrides the parent's refusal; a target deleted during the notification still
// fails.
bool SelectCaret(Tree& tree, HTREEITEM target, UINT action, bool forced) {
  if (target && !Find(tree, target)) return false;
  if (target == tree.caret) return true;
  HTREEITEM old = tree.caret;
  if (NotifyTree(tree, TVN_SELCHANGINGA, action, old, target) && !forced) return false;
  if (target && !Find(tree, target)) return false;
  // Reads tree.caret rather than `old`, since the parent may have moved the caret during
  // TVN_SELCHANGING.
  if (Item* previous = Find(tree, tree.caret)) previous->state &= ~(TVIS_SELECTED | TVIS_FOCUSED);
  // An old caret deleted during the notification is reported to TVN_SELCHANGED as null.
  old = Find(tree, old) ? old : nullptr;
  tree.caret = target;
  if (target) {
    // Ancestors are expanded so the new caret has a row, which is then scrolled into view; their
    // notifications may delete the target, hence the lookup that follows.
    ExpandAncestors(tree, target);
    if (Item* chosen = Find(tree, target)) {
      chosen->state |= TVIS_SELECTED;
      auto rows = Visible(tree);
      ScrollToRow(tree, RowOf(rows, chosen));
    }
  }
  Redraw(tree);
  NotifyTree(tree, TVN_SELCHANGEDA, action, old, Find(tree, target) ? target : nullptr);
  return true;
}

// TVN_DELETEITEM goes out while the item still exists so the parent can read its param. The caret
// and drop highlight are cleared without any notification, and erasing the map entry destroys the
// Item last.
void RemoveOne(Tree& tree, HTREEITEM handle) {
  if (Find(tree, handle)) NotifyTree(tree, TVN_DELETEITEMA, TVC_UNKNOWN, handle, nullptr);
  Item* item = Find(tree, handle);
  if (!item) return;
  // Children the parent added during the notification go first.
  while (!item->children.empty()) {
    // Removes from the back, each child with its own notification, looking the item up again after
    // each.
    RemoveOne(tree, item->children.back()->handle);
    if (!(item = Find(tree, handle))) return;
  }
  // The parent is never null here, since the root is not in the map and cannot be removed.
  auto& siblings = item->parent->children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), item));
  if (tree.dropHilite == handle) tree.dropHilite = nullptr;
  if (tree.caret == handle) tree.caret = nullptr;
  tree.items.erase(handle);
}

// Children first, then the item, each announced with TVN_DELETEITEM.
void RemoveSubtree(Tree& tree, HTREEITEM handle) {
  // The child handles are copied before recursing because each removal changes item->children.
  // Recursion goes as deep as the subtree.
  Item* item = Find(tree, handle);
  if (!item) return;
  std::vector<HTREEITEM> children;
  for (Item* child : item->children) children.push_back(child->handle);
  for (HTREEITEM child : children) RemoveSubtree(tree, child);
  RemoveOne(tree, handle);
}

bool DeleteItem(Tree& tree, HTREEITEM handle) {
  // A null handle and TVI_ROOT both clear the whole tree.
  if (!handle || handle == TVI_ROOT) {
    // Clearing the tree drops the selection without announcing a new one for each item going away.
    if (Item* caret = Find(tree, tree.caret)) caret->state &= ~TVIS_SELECTED;
    tree.caret = nullptr;
    std::vector<HTREEITEM> top;
    for (Item* child : tree.root.children) top.push_back(child->handle);
    for (HTREEITEM child : top) RemoveSubtree(tree, child);
    tree.top = 0;
    Redraw(tree);
    return true;
  }
  Item* item = Find(tree, handle);
  if (!item) return false;
  Item* caret = Find(tree, tree.caret);
  // The caret leaves a subtree about to go before anything is removed: to the next sibling, else
  // the previous one, else the parent unless it is the root, else nowhere. Deleting the middle of
  // A, B, C with the caret under B moves it to C.
  if (caret && IsDescendant(item, caret)) {
    Item* next = Sibling(item, 1);
    if (!next) next = Sibling(item, -1);
    if (!next && item->parent != &tree.root) next = item->parent;
    // Forced, so the parent cannot keep the caret on an item that is going.
    SelectCaret(tree, next ? next->handle : nullptr, TVC_UNKNOWN, true);
  }
  RemoveSubtree(tree, handle);
  ClampTop(tree);
  Redraw(tree);
  return true;
}

// ---- Items ----

int CompareText(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Only fields named in in.mask change. TVIF_TEXT with a null pointer stores empty text, not a
// callback.
void ApplyFields(Item& item, const TV_ITEMA& in) {
  if (in.mask & TVIF_TEXT) {
    item.textCallback = in.pszText == LPSTR_TEXTCALLBACKA;
    item.text = in.pszText && !item.textCallback ? in.pszText : "";
  }
  if (in.mask & TVIF_IMAGE) item.image = in.iImage;
  if (in.mask & TVIF_SELECTEDIMAGE) item.selectedImage = in.iSelectedImage;
  if (in.mask & TVIF_PARAM) item.param = in.lParam;
  if (in.mask & TVIF_STATE) {
    // A program cannot set or clear the selection through the state; only caret changes do.
    UINT mask = in.stateMask & ~(TVIS_SELECTED | TVIS_FOCUSED);  // the caret owns these
    item.state = (item.state & ~mask) | (in.state & mask);
  }
  if (in.mask & TVIF_CHILDREN) {
    // Any value other than I_CHILDRENCALLBACK fixes the count, so 0 hides the button even after
    // children are added.
    item.kids = in.cChildren == I_CHILDRENCALLBACK ? Kids::Callback : Kids::Fixed;
    item.kidsValue = in.cChildren;
  }
}

// The handle is taken from the counter before the position is checked, so a refused insertion
// still uses up a number. The new Item is freed with its unique_ptr on any early return.
HTREEITEM InsertItem(Tree& tree, const TV_INSERTSTRUCTA* insert) {
  if (!insert) return nullptr;
  Item* parent = FindParent(tree, insert->hParent);
  if (!parent) return nullptr;
  auto item = std::make_unique<Item>();
  item->handle = reinterpret_cast<HTREEITEM>(g_nextHandle.fetch_add(1));
  item->parent = parent;
  ApplyFields(*item, insert->item);
  auto& siblings = parent->children;
  size_t at = siblings.size();
  HTREEITEM after = insert->hInsertAfter;
  // TVI_LAST, a null hInsertAfter and any unmatched path put the item at the end.
  if (after == TVI_FIRST) {
    at = 0;
  } else if (after == TVI_SORT) {
    std::string text = TextOf(tree, *item);
    // Placed after every sibling whose text compares less or equal, so equal texts keep their
    // insertion order: inserting "b" among "a", "B", "c" lands before "c".
    at = 0;
    while (at < siblings.size() && CompareText(TextOf(tree, *siblings[at]), text) <= 0) ++at;
  } else if (after && after != TVI_LAST) {
    Item* previous = Find(tree, after);
    // hInsertAfter must be an existing child of the same parent, or nothing is inserted.
    if (!previous || previous->parent != parent) return nullptr;
    at = static_cast<size_t>(IndexInParent(previous)) + 1;
  }
  HTREEITEM handle = item->handle;
  siblings.insert(siblings.begin() + static_cast<long>(at), item.get());
  tree.items[handle] = std::move(item);
  // Only when the parent's children are rows can the row list change; otherwise only the parent's
  // button and the width need refreshing.
  if (InShownBranch(*parent)) {
    Redraw(tree);
  } else {
    // Under a collapsed branch the rows stay as they are: only the parent's button may appear.
    tree.widthStale = true;
    InvalidateRect(tree.hwnd, nullptr, TRUE);
  }
  return handle;
}

// Stored fields are copied out directly; every callback field is gathered into one mask and asked
// of the parent in a single TVN_GETDISPINFO. The stored I_IMAGECALLBACK stays in the output if the
// parent does not answer.
BOOL GetItem(Tree& tree, TV_ITEMA* out) {
  if (!out) return FALSE;
  Item* item = Find(tree, out->hItem);
  if (!item) return FALSE;
  HTREEITEM handle = item->handle;
  UINT ask = 0;
  if (out->mask & TVIF_TEXT) {
    if (item->textCallback)
      ask |= TVIF_TEXT;
    else
      CopyText(item->text, out->pszText, out->cchTextMax);
  }
  if (out->mask & TVIF_IMAGE) {
    out->iImage = item->image;
    if (item->image == I_IMAGECALLBACK) ask |= TVIF_IMAGE;
  }
  if (out->mask & TVIF_SELECTEDIMAGE) {
    out->iSelectedImage = item->selectedImage;
    if (item->selectedImage == I_IMAGECALLBACK) ask |= TVIF_SELECTEDIMAGE;
  }
  if (out->mask & TVIF_PARAM) out->lParam = item->param;
  // The whole state is returned whatever stateMask the caller set.
  if (out->mask & TVIF_STATE) out->state = item->state;
  if (out->mask & TVIF_CHILDREN) {
    if (item->kids == Kids::Callback)
      ask |= TVIF_CHILDREN;
    else
      out->cChildren = item->kids == Kids::Fixed ? item->kidsValue : (item->children.empty() ? 0 : 1);
  }
  if (ask) AskDisplayInfo(tree, handle, ask, *out);
  return TRUE;
}

// Setting TVIS_EXPANDED through the state opens or closes a branch with no TVN_ITEMEXPANDING;
// ClampTop keeps top in range if rows were lost.
BOOL SetItem(Tree& tree, const TV_ITEMA* in) {
  if (!in) return FALSE;
  Item* item = Find(tree, in->hItem);
  if (!item) return FALSE;
  ApplyFields(*item, *in);
  ClampTop(tree);
  Redraw(tree);
  return TRUE;
}

// TVGN_ROOT, TVGN_CARET and TVGN_DROPHILITE ignore the handle. TVGN_CHILD with a null handle or
// TVI_ROOT gives the first top-level item. An unknown code or handle gives null.
HTREEITEM NextItem(Tree& tree, UINT code, HTREEITEM handle) {
  if (code == TVGN_ROOT) return tree.root.children.empty() ? nullptr : tree.root.children.front()->handle;
  if (code == TVGN_CARET) return tree.caret;
  if (code == TVGN_DROPHILITE) return tree.dropHilite;
  auto rows = Visible(tree);
  // An empty tree, or a top past the rows, gives null.
  if (code == TVGN_FIRSTVISIBLE) return tree.top < static_cast<int>(rows.size()) ? rows[tree.top]->handle : nullptr;
  if (code == TVGN_CHILD) {
    Item* parent = FindParent(tree, handle);
    return parent && !parent->children.empty() ? parent->children.front()->handle : nullptr;
  }
  Item* item = Find(tree, handle);
  if (!item) return nullptr;
  Item* result = nullptr;
  switch (code) {
    case TVGN_NEXT:
      result = Sibling(item, 1);
      break;
    case TVGN_PREVIOUS:
      result = Sibling(item, -1);
      break;
    case TVGN_PARENT:
      result = item->parent != &tree.root ? item->parent : nullptr;
      break;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      int row = RowOf(rows, item);
      int next = row + (code == TVGN_NEXTVISIBLE ? 1 : -1);
      // An item under a collapsed ancestor has row -1 and gets null in both directions.
      if (row >= 0 && next >= 0 && next < static_cast<int>(rows.size())) result = rows[next];
      break;
    }
    default:
      break;
  }
  return result ? result->handle : nullptr;
}

// Insertion sort: stable, and safe with a comparison that is not a strict order.
template <class Compare>
void SortChildren(Tree& tree, Item& parent, bool recurse, Compare compare) {
  auto& list = parent.children;
  // Each item moves left while its left neighbour compares greater: case-insensitive, "B", "a",
  // "C" becomes "a", "B", "C".
  for (size_t i = 1; i < list.size(); ++i)
    for (size_t j = i; j > 0 && compare(*list[j - 1], *list[j]) > 0; --j) std::swap(list[j - 1], list[j]);
  if (recurse)
    for (Item* child : list) SortChildren(tree, *child, true, compare);
}

// ---- Geometry ----

struct Row {
  Item* item = nullptr;
  int y = 0;
  int x = 0;  // where the image (or text) starts
  bool button = false;
};

// Only the normal image list is measured; 0 when there is none or its size cannot be read.
int ImageWidth(const Tree& tree) {
  int cx = 0, cy = 0;
  return tree.images && ImageList_GetIconSize(tree.images, &cx, &cy) ? cx : 0;
}

// TVS_LINESATROOT adds one level so top-level items get a button and line column: depth 1, indent
// 19 and left 0 give 38.
int ItemX(Tree& tree, const Item* item) {
  int depth = Depth(item) + ((Style(tree) & TVS_LINESATROOT) ? 1 : 0);
  return depth * tree.indent - tree.left;
}

bool HasButton(Tree& tree, Item& item) {
  DWORD style = Style(tree);
  if (!(style & TVS_HASBUTTONS)) return false;
  // Without TVS_LINESATROOT a top-level item has no column to its left for a button.
  if (item.parent == &tree.root && !(style & TVS_LINESATROOT)) return false;
  return HasChildren(tree, item);
}

// x 19 with 16-pixel images puts the text at 38; a 50-pixel label with 2 pixels of padding each
// side ends at 92.
RECT TextRect(Tree& tree, Item& item, int y, HDC dc) {
  int x = ItemX(tree, &item);
  int image = ImageWidth(tree);
  if (image) x += image + kImageGap;
  int width = TextWidth(dc, TextOf(tree, item)) + 2 * kTextPadding;
  return {x, y, x + width, y + tree.itemHeight};
}

// The text rectangle needs a DC with the control's font.
class FontDC {
 public:
  explicit FontDC(Tree& tree) : hwnd_(tree.hwnd), dc_(GetDC(tree.hwnd)) {
    old_ = SelectObject(dc_, ControlFont(tree.font));
  }
  ~FontDC() {
    SelectObject(dc_, old_);
    ReleaseDC(hwnd_, dc_);
  }
  FontDC(const FontDC&) = delete;
  FontDC& operator=(const FontDC&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
  HGDIOBJ old_;
};

// `flags` must not be null. A point outside the client gets the matching TVHT_TO*, TVHT_ABOVE or
// TVHT_BELOW bits and null; below the last row gives TVHT_NOWHERE.
HTREEITEM HitTest(Tree& tree, POINT pt, UINT* flags) {
  RECT client;
  GetClientRect(tree.hwnd, &client);
  UINT where = 0;
  if (pt.x < 0) where |= TVHT_TOLEFT;
  if (pt.x >= client.right) where |= TVHT_TORIGHT;
  if (pt.y < 0) where |= TVHT_ABOVE;
  if (pt.y >= client.bottom) where |= TVHT_BELOW;
  if (where) {
    *flags = where;
    return nullptr;
  }
  auto rows = Visible(tree);
  // pt.y is not negative here, so division picks the row: y 40 with 16-pixel rows and top 3 is row
  // 5.
  int row = pt.y / tree.itemHeight + tree.top;
  if (row >= static_cast<int>(rows.size())) {
    *flags = TVHT_NOWHERE;
    return nullptr;
  }
  Item* item = rows[row];
  int x = ItemX(tree, item);
  int y = (row - tree.top) * tree.itemHeight;
  FontDC dc(tree);
  RECT text = TextRect(tree, *item, y, dc.dc());
  int image = ImageWidth(tree);
  // With indent 19, x 38 and 16-pixel images: below 19 is indent, 19 to 37 the button column, 38
  // to 56 the icon including the 3-pixel gap, then the label up to text.right, then right of the
  // item.
  if (pt.x < x - tree.indent)
    *flags = TVHT_ONITEMINDENT;
  else if (pt.x < x)
    *flags = HasButton(tree, *item) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  else if (image && pt.x < x + image)
    *flags = TVHT_ONITEMICON;
  else if (pt.x < x + image + (image ? kImageGap : 0))
    *flags = TVHT_ONITEMICON;
  else if (pt.x < text.right)
    *flags = TVHT_ONITEMLABEL;
  else
    *flags = TVHT_ONITEMRIGHT;
  return item->handle;
}

BOOL ItemRect(Tree& tree, BOOL textOnly, RECT* rect) {
  if (!rect) return FALSE;
  // The handle arrives in the first bytes of the RECT, as TVM_GETITEMRECT passes it.
  Item* item = Find(tree, *reinterpret_cast<HTREEITEM*>(rect));
  if (!item) return FALSE;
  auto rows = Visible(tree);
  int row = RowOf(rows, item);
  // An item under a collapsed ancestor fails; one scrolled above top succeeds with a negative y.
  if (row < 0) return FALSE;
  int y = (row - tree.top) * tree.itemHeight;
  if (textOnly) {
    FontDC dc(tree);
    *rect = TextRect(tree, *item, y, dc.dc());
  } else {
    RECT client;
    GetClientRect(tree.hwnd, &client);
    *rect = {0, y, client.right, y + tree.itemHeight};
  }
  return TRUE;
}

// The widest visible row, measured again before a paint after the rows changed.
void MeasureContent(Tree& tree) {
  if (!tree.widthStale) return;
  tree.widthStale = false;
  int width = 0;
  {
    FontDC dc(tree);
    for (Item* item : Visible(tree))
      width = std::max(width, static_cast<int>(TextRect(tree, *item, 0, dc.dc()).right) + tree.left);
  }
  // The bars are touched only when the width really changed.
  if (width == tree.contentWidth) return;
  tree.contentWidth = width;
  UpdateScrollBars(tree);
}

// WM_VSCROLL and WM_HSCROLL from the tree's own bars (or a program).
void Scroll(Tree& tree, int bar, WPARAM wParam) {
  bool vertical = bar == SB_VERT;
  // `at` refers to top or left, so the cases below change the tree directly.
  int& at = vertical ? tree.top : tree.left;
  // A line is one row vertically and one indent horizontally; a page is a page of rows or the
  // client width.
  int line = vertical ? 1 : tree.indent;
  int page = vertical ? PageRows(tree) : ClientWidth(tree);
  int before = at;
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      at -= line;
      break;
    case SB_LINEDOWN:
      at += line;
      break;
    case SB_PAGEUP:
      at -= page;
      break;
    case SB_PAGEDOWN:
      at += page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // The thumb position is the 16-bit HIWORD of wParam.
      at = HIWORD(wParam);
      break;
    case SB_TOP:
      at = 0;
      break;
    case SB_BOTTOM:
      // Far past any end; the clamp in UpdateScrollBars brings it back to the last position.
      at = INT_MAX / 2;
      break;
    default:
      return;
  }
  UpdateScrollBars(tree);  // clamps
  if (at != before) InvalidateRect(tree.hwnd, nullptr, TRUE);
}

void UpdateItemHeight(Tree& tree) {
  int cx = 0, cy = 0;
  if (tree.images) ImageList_GetIconSize(tree.images, &cx, &cy);
  // The larger of font height plus 3 and the image height, at least 1: a 13-pixel font with
  // 16-pixel images gives 16, a 16-pixel font gives 19.
  tree.itemHeight = std::max({FontHeight(tree.hwnd, tree.font) + 3, cy, 1});
}

// ---- Painting ----

void DrawLines(Tree& tree, HDC dc, Item& item, int y, bool button) {
  COLORREF colour = GetSysColor(COLOR_GRAYTEXT);
  int x = ItemX(tree, &item);
  int mid = y + tree.itemHeight / 2;
  bool rootLines = (Style(tree) & TVS_LINESATROOT) != 0;
  if (item.parent != &tree.root || rootLines) {
    int column = x - tree.indent / 2 - 1;
    bool first = item.parent == &tree.root && IndexInParent(&item) == 0;
    DottedLine(dc, column, first ? mid : y, column, Sibling(&item, 1) ? y + tree.itemHeight : mid, colour);
    DottedLine(dc, button ? column + kButtonSize / 2 + 1 : column, mid, x - 1, mid, colour);
  }
  // Each ancestor with a later sibling draws a full-height line in its own column, carrying its
  // branch past this row.
  for (Item* up = item.parent; up && up != &tree.root; up = up->parent) {
    // Top-level ancestors have no column without TVS_LINESATROOT, and neither do any above them.
    if (up->parent == &tree.root && !rootLines) break;
    if (!Sibling(up, 1)) continue;
    int column = ItemX(tree, up) - tree.indent / 2 - 1;
    DottedLine(dc, column, y, column, y + tree.itemHeight, colour);
  }
}

void DrawButton(Tree& tree, HDC dc, Item& item, int y) {
  int cx = ItemX(tree, &item) - tree.indent / 2 - 1;
  int cy = y + tree.itemHeight / 2;
  // Centred on the line column at mid-row; filled with the window colour so the dotted lines do
  // not show through.
  RECT box{cx - kButtonSize / 2, cy - kButtonSize / 2, cx + kButtonSize / 2 + 1, cy + kButtonSize / 2 + 1};
  FillSolid(dc, box, COLOR_WINDOW);
  FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
  // A 5-pixel minus bar; the vertical stem turns it into a plus while the item is collapsed.
  RECT bar{cx - 2, cy, cx + 3, cy + 1};
  FillSolid(dc, bar, COLOR_WINDOWTEXT);
  if (!Expanded(&item)) {
    RECT stem{cx, cy - 2, cx + 1, cy + 3};
    FillSolid(dc, stem, COLOR_WINDOWTEXT);
  }
}

void DrawRow(Tree& tree, HDC dc, Item& item, int y) {
  DWORD style = Style(tree);
  bool button = HasButton(tree, item);
  if (style & TVS_HASLINES) DrawLines(tree, dc, item, y, button);
  if (button) DrawButton(tree, dc, item, y);
  // Selection is drawn from the caret handle, not from TVIS_SELECTED.
  bool selected = item.handle == tree.caret;
  bool hilite = item.handle == tree.dropHilite || (item.state & TVIS_DROPHILITED);
  int x = ItemX(tree, &item);
  if (tree.images) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(tree.images, &cx, &cy);
    ImageList_Draw(tree.images, ImageOf(tree, item, selected), dc, x, y + (tree.itemHeight - cy) / 2, ILD_NORMAL);
  }
  RECT text = TextRect(tree, item, y, dc);
  int textColour = IsWindowEnabled(tree.hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT;
  // A drop highlight, or the caret while focused, gets the highlight colours; an unfocused caret
  // is shaded only with TVS_SHOWSELALWAYS.
  if (hilite || (selected && tree.focused)) {
    FillSolid(dc, text, COLOR_HIGHLIGHT);
    textColour = COLOR_HIGHLIGHTTEXT;
  } else if (selected && (style & TVS_SHOWSELALWAYS)) {
    FillSolid(dc, text, COLOR_BTNFACE);
  }
  SetTextColor(dc, GetSysColor(textColour));
  RECT inner{text.left + kTextPadding, text.top, text.right - kTextPadding, text.bottom};
  std::string label = TextOf(tree, item);
  DrawTextA(dc, label.c_str(), static_cast<int>(label.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (selected && tree.focused) DrawFocusRect(dc, &text);
}

// Fills the whole client here, which is why WM_ERASEBKGND does nothing; rows are drawn from top
// until they run out or pass the bottom.
void Paint(Tree& tree, HDC dc) {
  RECT client;
  GetClientRect(tree.hwnd, &client);
  FillSolid(dc, client, COLOR_WINDOW);
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(tree.font));
  int oldMode = SetBkMode(dc, TRANSPARENT);
  auto rows = Visible(tree);
  for (int row = tree.top, y = 0; row < static_cast<int>(rows.size()) && y < client.bottom; ++row, y += tree.itemHeight)
    DrawRow(tree, dc, *rows[row], y);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

// ---- Input ----

void SelectRow(Tree& tree, int row, UINT action) {
  auto rows = Visible(tree);
  if (rows.empty()) return;
  row = std::clamp(row, 0, static_cast<int>(rows.size()) - 1);
  SelectCaret(tree, rows[row]->handle, action);
}

// Expands as the user, so notifications go out every time, then descends into the children present
// afterwards; a refused expansion still descends into existing children.
void ExpandAll(Tree& tree, HTREEITEM handle) {
  Expand(tree, handle, TVE_EXPAND, true);
  Item* item = Find(tree, handle);
  if (!item) return;
  std::vector<HTREEITEM> children;
  for (Item* child : item->children) children.push_back(child->handle);
  for (HTREEITEM child : children) ExpandAll(tree, child);
}

// TVN_KEYDOWN goes out first and its answer is ignored; rows and caret are read after it, so
// changes the parent made count.
void KeyDown(Tree& tree, UINT vk) {
  TV_KEYDOWN key{};
  key.wVKey = static_cast<WORD>(vk);
  SendNotify(tree.hwnd, tree.parent, TVN_KEYDOWN, &key.hdr);
  auto rows = Visible(tree);
  Item* caret = Find(tree, tree.caret);
  int row = RowOf(rows, caret);
  // With no caret, each navigation key selects the first row.
  if (!caret && (vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT)) {
    SelectRow(tree, 0, TVC_BYKEYBOARD);
    return;
  }
  int page = PageRows(tree);
  switch (vk) {
    case VK_UP:
      SelectRow(tree, row - 1, TVC_BYKEYBOARD);
      break;
    case VK_DOWN:
      SelectRow(tree, row + 1, TVC_BYKEYBOARD);
      break;
    case VK_HOME:
      SelectRow(tree, 0, TVC_BYKEYBOARD);
      break;
    case VK_END:
      SelectRow(tree, static_cast<int>(rows.size()) - 1, TVC_BYKEYBOARD);
      break;
    case VK_PRIOR:
      // Page Up moves page minus one rows: row 10 with a page of 6 goes to row 5.
      SelectRow(tree, row - page + 1, TVC_BYKEYBOARD);
      break;
    case VK_NEXT:
      SelectRow(tree, row + page - 1, TVC_BYKEYBOARD);
      break;
    case VK_LEFT:
      if (!caret) break;
      // Left collapses an expanded item that has children, else moves to the parent; a top-level
      // item stays put.
      if (Expanded(caret) && HasChildren(tree, *caret))
        Expand(tree, caret->handle, TVE_COLLAPSE, true);
      else if (caret->parent != &tree.root)
        SelectCaret(tree, caret->parent->handle, TVC_BYKEYBOARD);
      break;
    case VK_RIGHT:
      // Right expands a collapsed item, else moves to its first child.
      if (!caret || !HasChildren(tree, *caret)) break;
      if (!Expanded(caret))
        Expand(tree, caret->handle, TVE_EXPAND, true);
      else if (!caret->children.empty())
        SelectCaret(tree, caret->children.front()->handle, TVC_BYKEYBOARD);
      break;
    case VK_ADD:
      if (caret) Expand(tree, caret->handle, TVE_EXPAND, true);
      break;
    case VK_SUBTRACT:
      if (caret) Expand(tree, caret->handle, TVE_COLLAPSE, true);
      break;
    case VK_MULTIPLY:
      if (caret) ExpandAll(tree, caret->handle);
      break;
    case VK_RETURN:
      SendSimpleNotify(tree.hwnd, tree.parent, NM_RETURN);
      break;
    default:
      break;
  }
}

// Focus is taken first, so NM_SETFOCUS reaches the parent before any click notification.
void ButtonDown(Tree& tree, POINT pt, bool doubleClick) {
  if (GetFocus() != tree.hwnd) SetFocus(tree.hwnd);
  UINT flags = 0;
  HTREEITEM hit = HitTest(tree, pt, &flags);
  if (doubleClick) {
    tree.clickPending = false;
    // A nonzero answer to NM_DBLCLK stops the default toggle.
    if (SendSimpleNotify(tree.hwnd, tree.parent, NM_DBLCLK)) return;
    if (hit && (flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON))) Expand(tree, hit, TVE_TOGGLE, true);
    return;
  }
  tree.clickPending = true;
  // Only a hit on the button, icon or label acts: the button toggles without selecting, the icon
  // or label selects.
  if (!hit) return;
  if (flags & TVHT_ONITEMBUTTON)
    Expand(tree, hit, TVE_TOGGLE, true);
  else if (flags & TVHT_ONITEM)
    SelectCaret(tree, hit, TVC_BYMOUSE);
}

void RightButtonUp(Tree& tree, POINT pt) {
  // A nonzero answer to NM_RCLICK consumes the click; otherwise WM_CONTEXTMENU goes to the tree
  // itself with screen coordinates and reaches DefWindowProcA through TreeMessage.
  if (SendSimpleNotify(tree.hwnd, tree.parent, NM_RCLICK)) return;
  ClientToScreen(tree.hwnd, &pt);
  SendMessageA(tree.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.hwnd), MAKELPARAM(pt.x, pt.y));
}

// Control messages not named here go to DefWindowProcA.
LRESULT TreeMessage(Tree& tree, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case TVM_INSERTITEMA:
      return reinterpret_cast<LRESULT>(InsertItem(tree, reinterpret_cast<TV_INSERTSTRUCTA*>(lParam)));
    case TVM_DELETEITEM:
      return DeleteItem(tree, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND:
      return Expand(tree, reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam), false);
    case TVM_GETITEMRECT:
      return ItemRect(tree, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(tree.items.size());
    case TVM_GETINDENT:
      return tree.indent;
    case TVM_SETINDENT:
      tree.indent = std::max(static_cast<int>(wParam), 4);
      Redraw(tree);
      return 0;
    case TVM_GETIMAGELIST:
      // TVSIL_STATE picks the state list; any other value picks the normal list.
      return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? tree.stateImages : tree.images);
    case TVM_SETIMAGELIST: {
      HIMAGELIST& slot = wParam == TVSIL_STATE ? tree.stateImages : tree.images;
      HIMAGELIST old = slot;
      slot = reinterpret_cast<HIMAGELIST>(lParam);
      // Item height follows only the normal list, so setting the state list changes nothing there.
      UpdateItemHeight(tree);
      ClampTop(tree);
      Redraw(tree);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(NextItem(tree, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
      auto handle = reinterpret_cast<HTREEITEM>(lParam);
      // An unknown handle fails for every code; a null one may clear the caret or the drop
      // highlight.
      if (handle && !Find(tree, handle)) return FALSE;
      switch (wParam) {
        case TVGN_CARET:
          return SelectCaret(tree, handle, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
          tree.dropHilite = handle;
          Redraw(tree);
          return TRUE;
        case TVGN_FIRSTVISIBLE: {
          if (!handle) return FALSE;
          ExpandAncestors(tree, handle);
          auto rows = Visible(tree);
          // The item becomes the first row, unless ClampTop pulls top back to keep the last page
          // full.
          tree.top = std::max(0, RowOf(rows, Find(tree, handle)));
          ClampTop(tree);
          Redraw(tree);
          return TRUE;
        }
        default:
          return FALSE;
      }
    }
    case TVM_GETITEMA:
      return GetItem(tree, reinterpret_cast<TV_ITEMA*>(lParam));
    case TVM_SETITEMA:
      return SetItem(tree, reinterpret_cast<const TV_ITEMA*>(lParam));
    case TVM_GETVISIBLECOUNT:
      return PageRows(tree);
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TV_HITTESTINFO*>(lParam);
      if (!info) return 0;
      info->hItem = HitTest(tree, info->pt, &info->flags);
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_SORTCHILDREN: {
      Item* parent = FindParent(tree, reinterpret_cast<HTREEITEM>(lParam));
      if (!parent) return FALSE;
      // A nonzero wParam sorts every level below the parent as well.
      SortChildren(tree, *parent, wParam != 0,
                   [&](const Item& a, const Item& b) { return CompareText(TextOf(tree, a), TextOf(tree, b)); });
      Redraw(tree);
      return TRUE;
    }
    case TVM_SORTCHILDRENCB: {
      auto* sort = reinterpret_cast<const TV_SORTCB*>(lParam);
      if (!sort || !sort->lpfnCompare) return FALSE;
      Item* parent = FindParent(tree, sort->hParent);
      if (!parent) return FALSE;
      SortChildren(tree, *parent, wParam != 0,
                   [&](const Item& a, const Item& b) { return sort->lpfnCompare(a.param, b.param, sort->lParam); });
      Redraw(tree);
      return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
      auto handle = reinterpret_cast<HTREEITEM>(lParam);
      if (!Find(tree, handle)) return FALSE;
      ExpandAncestors(tree, handle);
      auto rows = Visible(tree);
      // ExpandAncestors may have changed the rows, so they are taken again before scrolling.
      ScrollToRow(tree, RowOf(rows, Find(tree, handle)));
      Redraw(tree);
      return TRUE;
    }
    case TVM_EDITLABELA:
    case TVM_GETEDITCONTROL:
    case TVM_CREATEDRAGIMAGE:
    case TVM_ENDEDITLABELNOW:
      return 0;  // label editing is not offered
    default:
      return DefWindowProcA(tree.hwnd, msg, wParam, lParam);
  }
}

// Messages before WM_NCCREATE find no state and go to DefWindowProcA.
LRESULT CALLBACK TreeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Tree* tree = TreeOf(hwnd);
  if (msg == WM_NCCREATE) {
    UpdateItemHeight(*CreateState<Tree>(hwnd, lParam));
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
  if (!tree) return DefWindowProcA(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      DeleteState(hwnd, tree);
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
      // The items are deleted at WM_DESTROY so each TVN_DELETEITEM goes out while the parent still
      // exists; the state itself is freed at WM_NCDESTROY.
      DeleteItem(*tree, TVI_ROOT);
      return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      // Measured before painting because a width change may show or hide a bar and resize the
      // client.
      MeasureContent(*tree);
      PaintControl(hwnd, msg, wParam, [&](HDC dc) { Paint(*tree, dc); });
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFONT:
      tree->font = reinterpret_cast<HFONT>(wParam);
      UpdateItemHeight(*tree);
      // A nonzero lParam asks for an immediate redraw; otherwise only the item height changes.
      if (lParam) Redraw(*tree);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(tree->font);
    case WM_SIZE:
      ClampTop(*tree);
      Redraw(*tree);
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      Scroll(*tree, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, wParam);
      return 0;
    case WM_ENABLE:
      Redraw(*tree);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Focus changes the selection colours and the focus rectangle, so the whole tree is redrawn.
      tree->focused = msg == WM_SETFOCUS;
      Redraw(*tree);
      SendSimpleNotify(hwnd, tree->parent, tree->focused ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      KeyDown(*tree, static_cast<UINT>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      ButtonDown(*tree, MousePoint(lParam), false);
      return 0;
    case WM_LBUTTONDBLCLK:
      ButtonDown(*tree, MousePoint(lParam), true);
      return 0;
    case WM_LBUTTONUP:
      // NM_CLICK is sent only for a release that follows a single press in this window.
      if (tree->clickPending) {
        tree->clickPending = false;
        SendSimpleNotify(hwnd, tree->parent, NM_CLICK);
      }
      return 0;
    case WM_RBUTTONDOWN:
      // The right button only takes focus here; NM_RCLICK waits for the release.
      if (GetFocus() != hwnd) SetFocus(hwnd);
      return 0;
    case WM_RBUTTONUP:
      RightButtonUp(*tree, MousePoint(lParam));
      return 0;
    default:
      return TreeMessage(*tree, msg, wParam, lParam);
  }
}

}  // namespace

// CS_DBLCLKS is needed for the window to receive WM_LBUTTONDBLCLK.
bool RegisterTreeView() { return RegisterControlClass(WC_TREEVIEWA, TreeProc, CS_DBLCLKS, -1); }

}  // namespace host::comctl
