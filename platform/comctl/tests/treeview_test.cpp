// Tree view: insertion order, stale handles, and the notification orders a
// page relies on (selection, deletion, collapse), by message, mouse and keys.
#include "comctl_test_support.h"

namespace host::comctl::testing {
namespace {

// Each test gets a fresh tree view child from SetUp, and the helpers below wrap the tree's
// messages so the tests read as item operations instead of raw SendMessageA calls.
class TreeView : public ComctlTest {
 protected:
  void SetUp() override {
    ComctlTest::SetUp();
    // TVS_HASBUTTONS and TVS_LINESATROOT give root items an expand box in the indent column, which
    // the button-click collapse test clicks at r.left - 10.
    tree_ = Child(WC_TREEVIEWA, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, {10, 10, 250, 300});
    ASSERT_TRUE(tree_);
  }
  // The item is inserted with its lParam, so the sort callbacks later compare these parameters
  // rather than the texts.
  HTREEITEM Insert(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST, LPARAM param = 0) {
    TV_INSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.lParam = param;
    auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    // Name registers the text as the label the notification log prints for this handle. It is
    // skipped on failure, so a refused insertion leaves no entry for a null handle.
    if (item) Name(item, text);
    return item;
  }
  // Codes that need no starting item, such as TVGN_ROOT, TVGN_CARET and TVGN_FIRSTVISIBLE, are
  // sent with the default null item.
  HTREEITEM Next(UINT code, HTREEITEM item = nullptr) {
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
  std::string Text(HTREEITEM item) {
    char buffer[64] = "";
    TV_ITEMA get{};
    get.mask = TVIF_TEXT;
    get.hItem = item;
    get.pszText = buffer;
    get.cchTextMax = sizeof buffer;
    // A failed TVM_GETITEMA returns the "<refused>" marker, so a stale handle can be told apart
    // from an item whose text is empty. Texts longer than the 64-byte buffer come back cut short.
    if (!SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get))) return "<refused>";
    return buffer;
  }
  // Walks the first child and then its siblings, joining their texts with single spaces. A parent
  // without children yields "", which the collapse-reset test relies on.
  std::string Children(HTREEITEM parent = TVI_ROOT) {
    std::string order;
    for (HTREEITEM item = Next(TVGN_CHILD, parent); item; item = Next(TVGN_NEXT, item))
      order += (order.empty() ? "" : " ") + Text(item);
    return order;
  }
  BOOL Select(HTREEITEM item) {
    return SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  }
  BOOL Expand(HTREEITEM item, UINT code) {
    return SendMessageA(tree_, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item));
  }
  UINT State(HTREEITEM item) {
    TV_ITEMA get{};
    get.mask = TVIF_STATE;
    get.hItem = item;
    // The 0xFFFF mask asks for every state bit at once, so callers test TVIS_SELECTED,
    // TVIS_EXPANDED or TVIS_EXPANDEDONCE from one call.
    get.stateMask = 0xFFFF;
    SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get));
    return get.state;
  }
  RECT ItemRect(HTREEITEM item) {
    RECT rect{};
    *reinterpret_cast<HTREEITEM*>(&rect) = item;
    // TVM_GETITEMRECT reads the item handle from the start of the RECT it is given and overwrites
    // it with the rectangle. wParam TRUE asks for the label's rectangle only, not the whole row
    // width.
    EXPECT_TRUE(SendMessageA(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)));
    return rect;
  }
  // Only the two scroll bar bits of the style are kept, so the tests can compare against 0,
  // WS_VSCROLL or WS_HSCROLL whatever other styles the child has.
  DWORD Bars() { return static_cast<DWORD>(GetWindowLongA(tree_, GWL_STYLE)) & (WS_HSCROLL | WS_VSCROLL); }
  SCROLLINFO Info(int bar) {
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(tree_, bar, &info);
    return info;
  }
  // The row of TVGN_FIRSTVISIBLE among the visible rows.
  int TopRow() {
    int row = 0;
    HTREEITEM first = Next(TVGN_FIRSTVISIBLE);
    // Counts visible rows from the root until the first shown one. For example, if the third
    // visible row is at the top, the loop steps twice and returns 2. If first is never reached,
    // the count of all visible rows comes back.
    for (HTREEITEM item = Next(TVGN_ROOT); item && item != first; item = Next(TVGN_NEXTVISIBLE, item)) ++row;
    return row;
  }
  HWND tree_ = nullptr;
};

TEST_F(TreeView, InsertsFirstLastSortedAndAfterAnItem) {
  struct Step {
    const char* text;
    const char* after;  // "first", "last", "sort" or the text of an item
    const char* order;
  };
  // Each step inserts one root item and checks the whole root order after it, so a wrong position
  // shows at the step that caused it. "k" after "m" lands between m and c. TVI_SORT puts "B" after
  // "a" and before "m", so the comparison does not use raw character codes, where B would come
  // before a.
  const Step steps[] = {
      {"m", "last", "m"},    {"c", "last", "m c"},       {"a", "first", "a m c"},
      {"k", "m", "a m k c"}, {"B", "sort", "a B m k c"}, {"z", "sort", "a B m k c z"},
  };
  std::map<std::string, HTREEITEM> items;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.text);
    std::string after = step.after;
    // Any other value names an earlier step's item, looked up in items, as the one to insert
    // after.
    HTREEITEM where = after == "first"  ? TVI_FIRST
                      : after == "last" ? TVI_LAST
                      : after == "sort" ? TVI_SORT
                                        : items[after];
    items[step.text] = Insert(step.text, TVI_ROOT, where);
    ASSERT_TRUE(items[step.text]);
    EXPECT_EQ(Children(), step.order);
  }
  // Six root items: m, c, a, k, B and z.
  EXPECT_EQ(SendMessageA(tree_, TVM_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(Next(TVGN_ROOT), items["a"]);
  EXPECT_EQ(Next(TVGN_PREVIOUS, items["m"]), items["B"]);
  HTREEITEM child = Insert("child", items["m"]);
  EXPECT_EQ(Next(TVGN_PARENT, child), items["m"]);
  // A root item's parent is reported as null, not as TVI_ROOT.
  EXPECT_EQ(Next(TVGN_PARENT, items["m"]), nullptr);
  // An insertion after an item of another parent is refused.
  EXPECT_EQ(Insert("x", items["m"], items["a"]), nullptr);
}

// Deleting a also deletes its child b, so both handles go stale with a single message.
TEST_F(TreeView, HandlesAreOpaqueAndStaleOnesAreRefused) {
  HTREEITEM a = Insert("a"), b = Insert("b", a);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  for (HTREEITEM special : {TVI_ROOT, TVI_FIRST, TVI_LAST, TVI_SORT}) EXPECT_NE(a, special);
  ASSERT_TRUE(SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  // Discards the deletion notifications, so the emptiness check after the loop sees only what the
  // stale-handle calls produced.
  Take();
  for (HTREEITEM stale : {a, b}) {
    EXPECT_EQ(Text(stale), "<refused>");
    EXPECT_FALSE(Select(stale));
    EXPECT_FALSE(Expand(stale, TVE_EXPAND));
    EXPECT_FALSE(SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(stale)));
    EXPECT_EQ(Next(TVGN_NEXT, stale), nullptr);
    EXPECT_EQ(Insert("under stale", stale), nullptr);
    EXPECT_FALSE(SendMessageA(tree_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(stale)));
  }
  // None of the refused calls reached the parent with a notification.
  EXPECT_TRUE(Take().empty());
  HTREEITEM again = Insert("again");
  // A handle made after the deletion matches neither deleted handle, so a stale handle can never
  // reach a new item.
  EXPECT_NE(again, a);
  EXPECT_NE(again, b);
  // The count of 1 shows that b really went together with a.
  EXPECT_EQ(SendMessageA(tree_, TVM_GETCOUNT, 0, 0), 1);
}

TEST_F(TreeView, SelectItemNotifiesSynchronouslyAndMayBeRefused) {
  HTREEITEM a = Insert("a"), b = Insert("b");
  EXPECT_TRUE(Select(a));
  // "unknown" is the action reported for a selection made by message. "0->a" means there was no
  // previous caret.
  EXPECT_EQ(Take(), (Lines{"TVN_SELCHANGING unknown 0->a", "TVN_SELCHANGED unknown 0->a"}));
  EXPECT_TRUE(Select(a));  // already the caret: nothing happens
  EXPECT_TRUE(Take().empty());
  // Answering TRUE to TVN_SELCHANGING refuses the change. The tree then sends no TVN_SELCHANGED
  // and TVM_SELECTITEM returns FALSE.
  Log().answers[TVN_SELCHANGINGA] = TRUE;
  EXPECT_FALSE(Select(b));
  EXPECT_EQ(Take(), (Lines{"TVN_SELCHANGING unknown a->b"}));
  EXPECT_EQ(Next(TVGN_CARET), a);
  Log().answers.clear();
  EXPECT_TRUE(Select(b));
  EXPECT_EQ(Take(), (Lines{"TVN_SELCHANGING unknown a->b", "TVN_SELCHANGED unknown a->b"}));
  EXPECT_TRUE(State(b) & TVIS_SELECTED);
  EXPECT_FALSE(State(a) & TVIS_SELECTED);
}

TEST_F(TreeView, DeletingTheSelectedItemMovesTheCaretFirst) {
  struct Case {
    const char* selected;
    const char* deleted;
    const char* caretAfter;
    Lines expected;
  };
  // The tree is a, b (holding b1) and c. A deleted caret moves to the next sibling if there is
  // one, else to the previous sibling, else to the parent. The selection notes come before any
  // TVN_DELETEITEM, and children are announced before their parent.
  const Case cases[] = {
      {"b",
       "b",
       "c",
       {"TVN_SELCHANGING unknown b->c", "TVN_SELCHANGED unknown b->c", "TVN_DELETEITEM b1", "TVN_DELETEITEM b"}},
      {"c", "c", "b", {"TVN_SELCHANGING unknown c->b", "TVN_SELCHANGED unknown c->b", "TVN_DELETEITEM c"}},
      {"b1", "b1", "b", {"TVN_SELCHANGING unknown b1->b", "TVN_SELCHANGED unknown b1->b", "TVN_DELETEITEM b1"}},
      // The branch holding the caret goes: the caret leaves it for the branch's next sibling.
      {"b1",
       "b",
       "c",
       {"TVN_SELCHANGING unknown b1->c", "TVN_SELCHANGED unknown b1->c", "TVN_DELETEITEM b1", "TVN_DELETEITEM b"}},
      // Another item goes: the caret stays and nobody hears of a selection.
      {"c", "a", "c", {"TVN_DELETEITEM a"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.selected) + " " + test.deleted);
    // Deleting TVI_ROOT empties the tree between cases, and the Take after Select drains those
    // deletions together with the selection notes.
    SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    std::map<std::string, HTREEITEM> items;
    items["a"] = Insert("a");
    items["b"] = Insert("b");
    items["b1"] = Insert("b1", items["b"]);
    items["c"] = Insert("c");
    Select(items[test.selected]);
    Take();
    ASSERT_TRUE(SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(items[test.deleted])));
    EXPECT_EQ(Take(), test.expected);
    EXPECT_EQ(Text(Next(TVGN_CARET)), test.caretAfter);
  }
}

TEST_F(TreeView, SelectingAHiddenItemOpensItsBranchAndScrollsItIntoView) {
  HTREEITEM maker = Insert("maker");
  for (int i = 0; i < 40; ++i) Insert(("model " + std::to_string(i)).c_str(), maker);
  // Walks the sibling chain from the first child to reach the last of the 40 models.
  HTREEITEM last = Next(TVGN_CHILD, maker);
  while (Next(TVGN_NEXT, last)) last = Next(TVGN_NEXT, last);
  // Renames the handle in the log, so the expected lines read "last" instead of "model 39".
  Name(last, "last");
  Take();
  EXPECT_TRUE(Select(last));
  // The hidden item's branch is expanded (0x2) inside the selection, between TVN_SELCHANGING and
  // TVN_SELCHANGED.
  EXPECT_EQ(Take(), (Lines{"TVN_SELCHANGING unknown 0->last", "TVN_ITEMEXPANDING maker 0x2",
                           "TVN_ITEMEXPANDED maker 0x2", "TVN_SELCHANGED unknown 0->last"}));
  EXPECT_TRUE(State(maker) & TVIS_EXPANDED);
  EXPECT_NE(Next(TVGN_FIRSTVISIBLE), maker);  // scrolled down: the tree has more rows than fit
  RECT client, row = ItemRect(last);
  GetClientRect(tree_, &client);
  EXPECT_GE(row.top, 0);
  EXPECT_LE(row.bottom, client.bottom);
  // TVGN_FIRSTVISIBLE with TVM_SELECTITEM only scrolls the item to the top. It does not select it.
  EXPECT_TRUE(SendMessageA(tree_, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(maker)));
  EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), maker);
}

// A tree with more rows than fit grows its own scroll bars, which follow keys and messages.
TEST_F(TreeView, ScrollBarsAppearWhenTheRowsDoNotFitAndFollowTheTree) {
  HTREEITEM maker = Insert("maker");
  // "other" is inserted before the models, but they go under maker, so it stays the last visible
  // row once maker is expanded.
  HTREEITEM last = Insert("other");
  for (int i = 0; i < 100; ++i) Insert(("model " + std::to_string(i)).c_str(), maker);
  host::user::PumpMessages();
  // While maker is collapsed only two rows are visible.
  EXPECT_EQ(Bars(), 0u) << "a collapsed branch takes no rows";
  Expand(maker, TVE_EXPAND);
  EXPECT_EQ(Bars(), static_cast<DWORD>(WS_VSCROLL));
  int page = static_cast<int>(SendMessageA(tree_, TVM_GETVISIBLECOUNT, 0, 0));
  SCROLLINFO v = Info(SB_VERT);
  EXPECT_EQ(v.nMin, 0);
  // Expanded, there are 102 rows (maker, 100 models, other), and nMax is the last row's index,
  // 101.
  EXPECT_EQ(v.nMax, 101);
  EXPECT_EQ(static_cast<int>(v.nPage), page);
  // The largest top row that still fills the view. For example, if 17 rows fit, end is 85, and
  // SB_LINEDOWN there stays at 85.
  int end = 102 - page;
  auto scroll = [&](WORD code, WORD pos = 0) { SendMessageA(tree_, WM_VSCROLL, MAKEWPARAM(code, pos), 0); };
  struct Step {
    const char* name;
    std::function<void()> act;
    int top;  // first shown row, and the bar's position
  };
  const Step steps[] = {
      {"TVM_ENSUREVISIBLE of the last row",
       [&] { SendMessageA(tree_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(last)); }, end},
      {"Home", [&] { Key(tree_, VK_HOME); }, 0},
      {"End", [&] { Key(tree_, VK_END); }, end},
      {"TVGN_FIRSTVISIBLE",
       [&] { SendMessageA(tree_, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(maker)); }, 0},
      {"SB_LINEDOWN", [&] { scroll(SB_LINEDOWN); }, 1},
      {"SB_PAGEDOWN", [&] { scroll(SB_PAGEDOWN); }, 1 + page},
      {"SB_LINEUP", [&] { scroll(SB_LINEUP); }, page},
      {"SB_THUMBPOSITION", [&] { scroll(SB_THUMBPOSITION, 50); }, 50},
      {"SB_BOTTOM", [&] { scroll(SB_BOTTOM); }, end},
      {"SB_LINEDOWN at the end", [&] { scroll(SB_LINEDOWN); }, end},
      {"SB_TOP", [&] { scroll(SB_TOP); }, 0},
  };
  // After each step the first shown row and the bar position must agree. Steps run in order and
  // each starts from the previous step's position: SB_PAGEDOWN from 1 lands at 1 + page, and
  // SB_LINEUP then gives page.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(TopRow(), step.top);
    EXPECT_EQ(Info(SB_VERT).nPos, step.top);
  }
  Expand(maker, TVE_COLLAPSE);
  // Collapsing brings the count back to two rows, and the vertical bar goes away with the
  // overflow.
  EXPECT_EQ(Bars(), 0u) << "everything fits again";
}

TEST_F(TreeView, TheScrollBarWorksWithTheMouse) {
  for (int i = 0; i < 60; ++i) Insert(("model " + std::to_string(i)).c_str());
  host::user::PumpMessages();
  // Sixty root rows, so the bar's last top position is 60 - page.
  int page = static_cast<int>(SendMessageA(tree_, TVM_GETVISIBLECOUNT, 0, 0)), end = 60 - page;
  RECT c;
  GetClientRect(tree_, &c);
  // The client rectangle is mapped to screen coordinates because the user input helpers take
  // screen points. x lies 8 pixels right of the client area, inside the vertical bar.
  MapWindowPoints(tree_, nullptr, reinterpret_cast<POINT*>(&c), 2);
  int x = c.right + 8;
  // Where the thumb is for the bar's position now (as the bar lays it out).
  auto thumbMiddle = [&] {
    SCROLLINFO v = Info(SB_VERT);
    // The track is the client height less two 16-pixel arrow buttons. The thumb takes the page's
    // share of all rows, but never less than 8 pixels.
    int track = (c.bottom - c.top) - 32, thumb = std::max(8, track * static_cast<int>(v.nPage) / (v.nMax + 1));
    // Scales nPos over its range to the free track. For example, with a 200-pixel track, nPage 20
    // and nMax 59, the thumb is 66 pixels. At nPos 10 its top sits 33 pixels below the up arrow,
    // so its middle is c.top + 16 + 33 + 33.
    return c.top + 16 + (track - thumb) * v.nPos / (v.nMax - static_cast<int>(v.nPage) + 1) + thumb / 2;
  };
  auto drag = [&](int toY) {  // the move and release come while the bar's loop holds the capture
    host::user::MoveMouse(x, thumbMiddle());
    host::user::PressButton();
    host::user::ScriptMove(x, toY);
    host::user::ScriptRelease();
  };
  struct Step {
    const char* name;
    std::function<void()> act;
    int top;
  };
  // c.bottom - 4 and c.top + 4 hit the arrow buttons. The points 20 pixels in land in the track
  // just beyond them, on the far side of the thumb when it sits at the other end. Drags past
  // either end of the track clamp to 0 or end.
  const Step steps[] = {
      {"the down arrow", [&] { host::user::Click(x, c.bottom - 4); }, 1},
      {"the up arrow", [&] { host::user::Click(x, c.top + 4); }, 0},
      {"below the thumb", [&] { host::user::Click(x, c.bottom - 20); }, page},
      {"above the thumb", [&] { host::user::Click(x, c.top + 20); }, 0},
      {"the thumb dragged to the bottom", [&] { drag(c.bottom + 30); }, end},
      {"the thumb dragged to the top", [&] { drag(c.top - 30); }, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    host::AdvanceClock(1000);  // no double clicks
    step.act();
    host::user::PumpMessages();
    EXPECT_EQ(TopRow(), step.top);
    EXPECT_EQ(Info(SB_VERT).nPos, step.top);
  }
  // Clicks on the bar reach no row, so the caret stays null.
  EXPECT_EQ(Next(TVGN_CARET), nullptr) << "working the bar selects nothing";
}

TEST_F(TreeView, ALongLabelGrowsAHorizontalBarThatScrollsByPixels) {
  HTREEITEM maker = Insert("maker");
  HTREEITEM model = Insert("a model whose name is much wider than the tree view it is listed in", maker);
  Expand(maker, TVE_EXPAND);
  UpdateWindow(tree_);
  EXPECT_EQ(Bars(), static_cast<DWORD>(WS_HSCROLL));
  RECT before = ItemRect(model);
  // One SB_LINEDOWN step of the horizontal bar shifts every label left by the tree's indent width.
  SendMessageA(tree_, WM_HSCROLL, SB_LINEDOWN, 0);
  RECT after = ItemRect(model);
  EXPECT_EQ(after.left, before.left - static_cast<int>(SendMessageA(tree_, TVM_GETINDENT, 0, 0)));
  // SB_BOTTOM scrolls until the long label's right edge meets the client's right edge.
  SendMessageA(tree_, WM_HSCROLL, SB_BOTTOM, 0);
  RECT client;
  GetClientRect(tree_, &client);
  EXPECT_EQ(ItemRect(model).right, client.right) << "scrolled to the label's end";
  EXPECT_TRUE(SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(model)));
  UpdateWindow(tree_);
  EXPECT_EQ(Bars(), 0u);
  // The model sat one indent right of maker, so maker's left edge equals the model's unscrolled
  // left minus the indent. This holds only once the scroll has gone back to 0.
  EXPECT_EQ(ItemRect(maker).left, before.left - static_cast<int>(SendMessageA(tree_, TVM_GETINDENT, 0, 0)))
      << "back at the left edge";
}

TEST_F(TreeView, ClearingTheTreeAnnouncesEachItemButNoNewSelection) {
  HTREEITEM a = Insert("a");
  Insert("a1", a);
  Insert("b");
  Select(a);
  Take();
  EXPECT_TRUE(SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  // Children are announced before their parent. Although a held the caret, no selection notes
  // appear.
  EXPECT_EQ(Take(), (Lines{"TVN_DELETEITEM a1", "TVN_DELETEITEM a", "TVN_DELETEITEM b"}));
  EXPECT_EQ(Next(TVGN_CARET), nullptr);
  EXPECT_EQ(SendMessageA(tree_, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(TreeView, CollapsingTheBranchWithTheCaretSelectsTheBranch) {
  HTREEITEM root = Insert("root"), leaf = Insert("leaf", root);
  Expand(root, TVE_EXPAND);
  Select(leaf);
  Take();
  struct Way {
    const char* name;
    std::function<void()> collapse;
    Lines expected;
  };
  // With either way of collapsing, the caret moves to root between TVN_ITEMEXPANDING and
  // TVN_ITEMEXPANDED (0x1). A click adds NM_CLICK after them.
  Way ways[] = {
      {"message",
       [&] { Expand(root, TVE_COLLAPSE); },
       {"TVN_ITEMEXPANDING root 0x1", "TVN_SELCHANGING unknown leaf->root", "TVN_SELCHANGED unknown leaf->root",
        "TVN_ITEMEXPANDED root 0x1"}},
      {"button click",
       [&] {
         RECT r = ItemRect(root);
         ClickAt(tree_, r.left - 10, (r.top + r.bottom) / 2);  // the box in the indent column before the label
       },
       {"TVN_ITEMEXPANDING root 0x1", "TVN_SELCHANGING unknown leaf->root", "TVN_SELCHANGED unknown leaf->root",
        "TVN_ITEMEXPANDED root 0x1", "NM_CLICK"}},
  };
  for (auto& way : ways) {
    SCOPED_TRACE(way.name);
    SetFocus(tree_);
    // The previous way left root collapsed and selected, so each way first rebuilds the state with
    // the caret on leaf.
    Expand(root, TVE_EXPAND);
    Select(leaf);
    Take();
    way.collapse();
    EXPECT_EQ(Take(), way.expected);
    EXPECT_EQ(Next(TVGN_CARET), root);
    EXPECT_FALSE(State(root) & TVIS_EXPANDED);
  }
}

TEST_F(TreeView, ProgramExpansionNotifiesOnceUntilCollapseReset) {
  HTREEITEM parentItem = Insert("p");
  Insert("c1", parentItem);
  Insert("c2", parentItem);
  EXPECT_TRUE(Expand(parentItem, TVE_EXPAND));
  EXPECT_EQ(Take(), (Lines{"TVN_ITEMEXPANDING p 0x2", "TVN_ITEMEXPANDED p 0x2"}));
  // The first expansion marks the item as expanded once, and later expansions of it send no
  // notifications.
  EXPECT_TRUE(State(parentItem) & TVIS_EXPANDEDONCE);
  EXPECT_TRUE(Expand(parentItem, TVE_COLLAPSE));
  Take();
  EXPECT_TRUE(Expand(parentItem, TVE_EXPAND));  // expanded once already: silent
  EXPECT_TRUE(Take().empty());
  // The log shows the code as 0x8001, TVE_COLLAPSE with TVE_COLLAPSERESET. The reset deletes the
  // children inside the expansion notifications and clears TVIS_EXPANDEDONCE.
  EXPECT_TRUE(Expand(parentItem, TVE_COLLAPSE | TVE_COLLAPSERESET));
  EXPECT_EQ(Take(), (Lines{"TVN_ITEMEXPANDING p 0x8001", "TVN_DELETEITEM c1", "TVN_DELETEITEM c2",
                           "TVN_ITEMEXPANDED p 0x8001"}));
  EXPECT_EQ(Children(parentItem), "");
  EXPECT_FALSE(State(parentItem) & (TVIS_EXPANDED | TVIS_EXPANDEDONCE));
  // With no children and no cChildren set, there is nothing to expand, so the call fails.
  EXPECT_FALSE(Expand(parentItem, TVE_EXPAND));  // no children left
  // A parent that fills children on demand: TVIF_CHILDREN = 1 and TVN_ITEMEXPANDING inserting them.
  TV_ITEMA set{};
  set.mask = TVIF_CHILDREN;
  set.hItem = parentItem;
  set.cChildren = 1;
  // cChildren = 1 makes the empty item expandable, and because TVIS_EXPANDEDONCE was cleared, the
  // next expansion notifies again.
  SendMessageA(tree_, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set));
  // The handler runs during TVN_ITEMEXPANDING, so the child exists before the tree finishes
  // expanding.
  Log().onNotify = [&](NMHDR* header) {
    if (header->code == TVN_ITEMEXPANDINGA) Insert("late", parentItem);
  };
  // TVE_TOGGLE on a collapsed item expands it, which the log shows as 0x2.
  EXPECT_TRUE(Expand(parentItem, TVE_TOGGLE));
  EXPECT_EQ(Take(), (Lines{"TVN_ITEMEXPANDING p 0x2", "TVN_ITEMEXPANDED p 0x2"}));
  EXPECT_EQ(Children(parentItem), "late");
  // A refused expansion leaves the item collapsed.
  Log().onNotify = nullptr;
  HTREEITEM other = Insert("o");
  Insert("o1", other);
  // TRUE answered to TVN_ITEMEXPANDING refuses the expansion, and TVM_EXPAND returns FALSE.
  Log().answers[TVN_ITEMEXPANDINGA] = TRUE;
  EXPECT_FALSE(Expand(other, TVE_EXPAND));
  EXPECT_FALSE(State(other) & TVIS_EXPANDED);
}

// A negative result puts a first. For params 4 and 1 it returns -3, so 4 ranks ahead of 1.
int CALLBACK Descending(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }
int CALLBACK AlwaysGreater(LPARAM, LPARAM, LPARAM) { return 1; }

TEST_F(TreeView, SortsByTextAndByCallback) {
  HTREEITEM top = Insert("top");
  const std::pair<const char*, LPARAM> children[] = {{"delta", 4}, {"Alpha", 1}, {"charlie", 3}, {"bravo", 2}};
  for (auto& [text, param] : children) Insert(text, top, TVI_LAST, param);
  // Taken before sorting, so nested is "delta", the first child inserted, and it keeps its own
  // children y and z through every sort.
  HTREEITEM nested = Next(TVGN_CHILD, top);
  Insert("z", nested, TVI_LAST, 9);
  Insert("y", nested, TVI_LAST, 8);
  // wParam TRUE also sorts deeper levels, as the reordering of nested's "z y" to "y z" shows.
  EXPECT_TRUE(SendMessageA(tree_, TVM_SORTCHILDREN, TRUE, reinterpret_cast<LPARAM>(top)));
  EXPECT_EQ(Children(top), "Alpha bravo charlie delta");
  EXPECT_EQ(Children(nested), "y z");
  // Descending by parameter: the comparison returns second minus first.
  TV_SORTCB sort{top, Descending, 0};
  EXPECT_TRUE(SendMessageA(tree_, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
  EXPECT_EQ(Children(top), "delta charlie bravo Alpha");
  // A comparison that is no order at all still ends with every item kept.
  sort.lpfnCompare = AlwaysGreater;
  // TVM_SORTCHILDRENCB sorts only top's direct children, passing each item's lParam to the
  // callback.
  EXPECT_TRUE(SendMessageA(tree_, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
  // Seven items remain: top, its four children and nested's two.
  EXPECT_EQ(SendMessageA(tree_, TVM_GETCOUNT, 0, 0), 7);
  // A value that no insertion returned is refused as the parent.
  sort.hParent = reinterpret_cast<HTREEITEM>(0x12345);
  EXPECT_FALSE(SendMessageA(tree_, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
}

TEST_F(TreeView, MouseAndKeysSelectAsAPersonWould) {
  HTREEITEM a = Insert("a"), b = Insert("b"), b1 = Insert("b1", b);
  host::user::PumpMessages();
  RECT ra = ItemRect(a), rb = ItemRect(b);
  // A left click on a label selects it with action "mouse", then sends NM_CLICK, and gives the
  // tree the focus the key presses below need.
  ClickAt(tree_, ra.left + 3, ra.top + 3);
  EXPECT_EQ(Take(), (Lines{"TVN_SELCHANGING mouse 0->a", "TVN_SELCHANGED mouse 0->a", "NM_CLICK"}));
  EXPECT_EQ(GetFocus(), tree_);
  Key(tree_, VK_DOWN);
  // TVN_KEYDOWN carries the virtual key (0x28 for VK_DOWN) and arrives before the keyboard
  // selection it causes.
  EXPECT_EQ(Take(), (Lines{"TVN_KEYDOWN 0x28", "TVN_SELCHANGING keyboard a->b", "TVN_SELCHANGED keyboard a->b"}));
  Key(tree_, VK_RIGHT);  // expands b
  EXPECT_EQ(Take(), (Lines{"TVN_KEYDOWN 0x27", "TVN_ITEMEXPANDING b 0x2", "TVN_ITEMEXPANDED b 0x2"}));
  Key(tree_, VK_RIGHT);  // then goes to its first child
  EXPECT_EQ(Take(), (Lines{"TVN_KEYDOWN 0x27", "TVN_SELCHANGING keyboard b->b1", "TVN_SELCHANGED keyboard b->b1"}));
  // After the expansion, b1 is now a visible row directly below b.
  EXPECT_EQ(Next(TVGN_NEXTVISIBLE, b), b1);
  Key(tree_, VK_LEFT);  // back to the parent
  EXPECT_EQ(Next(TVGN_CARET), b);
  Take();
  // b is expanded at this point, so the double click collapses it (0x1). Only the presence of
  // these lines is checked, not the full order.
  DoubleClickAt(tree_, rb.left + 3, rb.top + 3);  // double click toggles
  Lines lines = Take();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "NM_DBLCLK"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "TVN_ITEMEXPANDED b 0x1"), lines.end());
  // A right click sends NM_RCLICK and then WM_CONTEXTMENU.
  ClickAt(tree_, ra.left + 3, ra.top + 3, host::user::Button::Right);
  EXPECT_EQ(Take(), (Lines{"NM_RCLICK", "WM_CONTEXTMENU"}));
  EXPECT_EQ(Next(TVGN_CARET), b);  // a right click does not select
}

TEST_F(TreeView, CallbackTextAndImagesAreAskedOfTheParent) {
  TV_INSERTSTRUCTA insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  // The text and the normal image are stored as callbacks, while the selected image is stored as
  // the plain value 5.
  insert.item.pszText = LPSTR_TEXTCALLBACKA;
  insert.item.iImage = I_IMAGECALLBACK;
  insert.item.iSelectedImage = 5;
  auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  ASSERT_TRUE(item);
  UINT asked = 0;
  // The handler collects every mask the tree asks for and fills in only text and image, leaving
  // anything else it is asked for unset.
  Log().onNotify = [&](NMHDR* header) {
    if (header->code != TVN_GETDISPINFOA) return;
    auto* info = reinterpret_cast<TV_DISPINFOA*>(header);
    asked |= info->item.mask;
    if (info->item.mask & TVIF_TEXT) CopyText("from parent", info->item.pszText, info->item.cchTextMax);
    if (info->item.mask & TVIF_IMAGE) info->item.iImage = 7;
  };
  char buffer[32] = "";
  TV_ITEMA get{};
  get.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  get.hItem = item;
  get.pszText = buffer;
  get.cchTextMax = sizeof buffer;
  ASSERT_TRUE(SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_STREQ(buffer, "from parent");
  EXPECT_EQ(get.iImage, 7);
  EXPECT_EQ(get.iSelectedImage, 5);
  EXPECT_EQ(get.cChildren, 0);  // computed from the (missing) children
  // Only the callback fields were asked of the parent. The stored selected image and the child
  // count were answered by the tree itself.
  EXPECT_EQ(asked, static_cast<UINT>(TVIF_TEXT | TVIF_IMAGE));
}

TEST_F(TreeView, HitTestMatchesItemRectsAndImageListsAttach) {
  HTREEITEM a = Insert("alpha"), b = Insert("beta");
  RECT rb = ItemRect(b);
  TV_HITTESTINFO hit{};
  // The point is 2 pixels into b's label at mid height, so it counts as being on the label.
  hit.pt = {rb.left + 2, (rb.top + rb.bottom) / 2};
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), b);
  EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMLABEL));
  // A point 200 pixels below the last row hits no item, so the result is null and the flags are
  // TVHT_NOWHERE.
  hit.pt = {rb.left + 2, rb.bottom + 200};
  EXPECT_EQ(SendMessageA(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
  EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_NOWHERE));
  HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK, 3, 1);
  // TVM_SETIMAGELIST returns the list it replaces, and there was none before.
  EXPECT_EQ(SendMessageA(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images)), 0);
  RECT ra = ItemRect(a);
  EXPECT_GE(ra.left, rb.left + 16);  // the label moved right of the image
  // Setting a null list detaches the current one and hands it back to the caller.
  EXPECT_EQ(SendMessageA(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, 0), reinterpret_cast<LRESULT>(images));
  EXPECT_EQ(SendMessageA(tree_, TVM_GETIMAGELIST, TVSIL_NORMAL, 0), 0);
  // With no images, labels start where they did before the list was attached.
  EXPECT_EQ(ItemRect(a).left, rb.left);
  // The list is destroyed only after the tree has let go of it.
  ImageList_Destroy(images);
}

}  // namespace
}  // namespace host::comctl::testing
