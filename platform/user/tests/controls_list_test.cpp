// List boxes: the item messages (sorting, search, data, errors), silent
// selection by the program and notified selection by the user, owner-drawn
// items.
#include "controls_test_support.h"

namespace host::user::testing {
namespace {

using Lists = ControlTest;
using Lines = std::vector<std::string>;

// Sends the text as lParam with wParam 0 and answers what the list returns: the new index, or
// LB_ERR. With LB_INSERTSTRING instead of the default, wParam 0 means the item goes first.
LRESULT Add(HWND list, const char* text, UINT msg = LB_ADDSTRING) {
  return SendMessageA(list, msg, 0, reinterpret_cast<LPARAM>(text));
}

// Reads every item's text in index order, so a test can compare the whole list at once.
std::vector<std::string> Items(HWND list) {
  std::vector<std::string> items;
  LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // The buffer is one char longer than LB_GETTEXTLEN reports, to leave room for the terminator
    // that LB_GETTEXT writes.
    std::string text(SendMessageA(list, LB_GETTEXTLEN, i, 0) + 1, '\0');
    LRESULT length = SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    // Cuts the string to the length LB_GETTEXT answered, dropping the terminator.
    text.resize(length);
    items.push_back(text);
  }
  return items;
}

// Each step's index is where the sorted list puts the text. "pear" goes to 0 and "Apple" sorts in
// front of it at 0. "banana" lands between them at 1. "apple" equals "Apple" apart from case and
// goes after it at 1, ahead of "banana". "zebra" goes to the end at 4.
TEST_F(Lists, SortedListsInsertWithoutRegardToCase) {
  HWND list = Control("ListBox", "", LBS_SORT | WS_BORDER, 3, {10, 10, 150, 110});
  struct Step {
    const char* text;
    LRESULT index;
  };
  const Step steps[] = {{"pear", 0}, {"Apple", 0}, {"banana", 1}, {"apple", 1}, {"zebra", 4}};
  for (const auto& step : steps) EXPECT_EQ(Add(list, step.text), step.index) << step.text;
  EXPECT_EQ(Items(list), (Lines{"Apple", "apple", "banana", "pear", "zebra"}));
  // LB_INSERTSTRING never sorts.
  EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zzz")), 0);
  // "zzz" would sort last, yet LB_INSERTSTRING at 0 leaves it at the front.
  EXPECT_EQ(Items(list).front(), "zzz");
}

TEST_F(Lists, FindStringSearchesAfterTheStartAndWraps) {
  HWND list = Control("ListBox", "", WS_BORDER, 3, {10, 10, 150, 110});
  // The items sit at 0 "Monitor", 1 "monitor 2", 2 "Mode" and 3 "Colour".
  for (const char* text : {"Monitor", "monitor 2", "Mode", "Colour"}) Add(list, text);
  struct Case {
    UINT msg;
    int start;
    const char* key;
    LRESULT found;
  };
  // The start is the item after which the search begins, and -1 searches from the top. From 0,
  // "mo" finds 1. From 2, only 3 is left, so the search wraps to 0. From 99, past the end, the
  // whole list is still searched. An empty key matches item 0. The exact search ignores case but
  // needs the whole text, so "Mon" fails. An exact search from 0 wraps back to 0.
  const Case cases[] = {
      {LB_FINDSTRING, -1, "mo", 0},
      {LB_FINDSTRING, 0, "mo", 1},
      {LB_FINDSTRING, 2, "mo", 0},
      {LB_FINDSTRING, 1, "MODE", 2},
      {LB_FINDSTRING, -1, "x", LB_ERR},
      {LB_FINDSTRING, 99, "Col", 3},
      {LB_FINDSTRING, -1, "", 0},
      {LB_FINDSTRINGEXACT, -1, "MONITOR", 0},
      {LB_FINDSTRINGEXACT, -1, "Mon", LB_ERR},
      {LB_FINDSTRINGEXACT, 0, "monitor", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.msg << " " << c.start << " " << c.key);
    // A start of -1 travels as the all-ones WPARAM.
    EXPECT_EQ(SendMessageA(list, c.msg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.key)), c.found);
  }
  // LB_SELECTSTRING does the same prefix search and selects the item it finds: "col" matches
  // "Colour" at 3.
  EXPECT_EQ(SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("col")), 3);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);
}

TEST_F(Lists, ItemMessagesAndTheirErrors) {
  HWND list = Control("ListBox", "", WS_BORDER, 3, {10, 10, 150, 110});
  // The list starts as "a", "b", "c" at 0 to 2.
  for (const char* text : {"a", "b", "c"}) Add(list, text);
  char buffer[8];
  struct Case {
    const char* name;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
  };
  // The cases run in order and each one sees the state the earlier ones left. Appending "d" makes
  // 4 items, so inserting at 9 fails. Data 0x1234 goes on "b". Deleting "a" answers 3 and moves
  // "b", with its data, to 0. Only 0 to 2 then exist, so selecting 3 fails and the selection at 2
  // stays. On this single-selection list LB_GETSELCOUNT answers LB_ERR.
  const Case cases[] = {
      {"insert at the end", LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("d"), 3},
      {"insert past the end", LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x"), LB_ERR},
      {"text of a missing item", LB_GETTEXT, 9, reinterpret_cast<LPARAM>(buffer), LB_ERR},
      {"length of a missing item", LB_GETTEXTLEN, static_cast<WPARAM>(-1), 0, LB_ERR},
      {"data of a missing item", LB_GETITEMDATA, 4, 0, LB_ERR},
      {"set data", LB_SETITEMDATA, 1, 0x1234, LB_OKAY},
      {"get data", LB_GETITEMDATA, 1, 0, 0x1234},
      {"set data of a missing item", LB_SETITEMDATA, 4, 1, LB_ERR},
      {"delete a missing item", LB_DELETESTRING, 4, 0, LB_ERR},
      {"delete answers the count left", LB_DELETESTRING, 0, 0, 3},
      {"data moved with its item", LB_GETITEMDATA, 0, 0, 0x1234},
      {"select", LB_SETCURSEL, 2, 0, 2},
      {"select a missing item", LB_SETCURSEL, 3, 0, LB_ERR},
      {"the selection stayed", LB_GETCURSEL, 0, 0, 2},
      {"-1 clears and answers LB_ERR", LB_SETCURSEL, static_cast<WPARAM>(-1), 0, LB_ERR},
      {"nothing selected", LB_GETCURSEL, 0, 0, LB_ERR},
      {"multiple selection is refused", LB_GETSELCOUNT, 0, 0, LB_ERR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SendMessageA(list, c.msg, c.wParam, c.lParam), c.result);
  }
  EXPECT_EQ(Items(list), (Lines{"b", "c", "d"}));
  // Selects "c".
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  // Removing "b", which sits above "c", moves the selected item up from 1 to 0.
  SendMessageA(list, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);  // the selection follows its item
  // Deletes "c", the selected item itself; "d" moves up to 0 without being selected.
  SendMessageA(list, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);  // and goes with it
  // Besides answering LB_OKAY, the reset leaves the list empty.
  EXPECT_EQ(SendMessageA(list, LB_RESETCONTENT, 0, 0), LB_OKAY);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(Lists, TheProgramSelectsSilentlyTheUserWithNotification) {
  struct Case {
    const char* name;
    DWORD style;
    Lines clicked, keyed, doubleClicked;
  };
  // Each notice is its name and the control id 4 given when the list is made. With LBS_NOTIFY, the
  // click brings a focus notice before the selection change. A list without the style reports
  // nothing for any of the three actions.
  const Case cases[] = {
      {"LBS_NOTIFY", LBS_NOTIFY, {"LBN_SETFOCUS 4", "LBN_SELCHANGE 4"}, {"LBN_SELCHANGE 4"}, {"LBN_DBLCLK 4"}},
      {"without LBS_NOTIFY", 0, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND list = Control("ListBox", "", c.style | WS_BORDER, 4, {10, 10, 150, 110});
    for (const char* text : {"one", "two", "three", "four"}) Add(list, text);
    // The item height is used to aim the clicks at a row.
    int height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    // A zero height would aim every click at the first row.
    ASSERT_GT(height, 0);
    // Drops what creating and filling the list logged, so only what follows is compared.
    ClearLog();
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(Notices(), Lines{});

    // y = 2 * height + 2 falls inside the third row, index 2. With a height of 16, for example, y
    // is 34, and that row covers 32 to 47.
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2 * height + 2));
    PostMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 2 * height + 2));
    PumpMessages();
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Notices(), c.clicked);

    ClearLog();
    // The first Down moves the selection from 2 to 3 and brings one LBN_SELCHANGE.
    SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0);  // already at the last item: no change
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(Notices(), c.keyed);

    ClearLog();
    // Row index 3 is already selected, so the only thing expected is LBN_DBLCLK, with no selection
    // change.
    PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 3 * height + 2));
    PumpMessages();
    EXPECT_EQ(Notices(), c.doubleClicked);
    SendMessageA(list, WM_CHAR, 'o', 0);  // the next item starting with the letter
    // No item after index 3 starts with 'o', so the search wraps round to "one" at 0.
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    // The dialog code is the same with or without LBS_NOTIFY.
    EXPECT_EQ(SendMessageA(list, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
    // The list is destroyed so the next case can make a fresh one with the same id.
    DestroyWindow(list);
  }
}

TEST_F(Lists, OwnerDrawnItemsAreMeasuredAndDrawnByTheParent) {
  std::vector<DRAWITEMSTRUCT> drawn;
  std::vector<MEASUREITEMSTRUCT> measured;
  // The hook answers the parent's messages. It copies each structure into a vector so the test can
  // look at it after the send returns.
  Recorder::Get().answer = [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (msg == WM_MEASUREITEM) {
      auto item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      measured.push_back(*item);
      // The height given here is what the list reports afterwards and uses to place each item's
      // rectangle.
      item->itemHeight = 20;
      return TRUE;
    }
    if (msg == WM_DRAWITEM) {
      drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    }
    return std::nullopt;
  };
  HWND list = Control("ListBox", "", LBS_OWNERDRAWFIXED | WS_BORDER, 6, {10, 10, 150, 110});
  // A fixed owner-drawn list asks its parent to measure once, while it is being created.
  ASSERT_EQ(measured.size(), 1u);
  EXPECT_EQ(measured[0].CtlType, static_cast<UINT>(ODT_LISTBOX));
  EXPECT_EQ(measured[0].CtlID, 6u);
  EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), 20);
  // Without LBS_HASSTRINGS an item is its data.
  EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, 0xAA), 0);
  // The second data item goes to index 1.
  EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, 0xBB), 1);
  EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 1, 0), 0xBB);
  // Without strings, LB_FINDSTRING compares lParam against the stored data and finds 0xBB at 1.
  EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, static_cast<WPARAM>(-1), 0xBB), 1);
  // Item 1 is selected so that the two draw calls differ in itemState.
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  // Clears the log so only the paint's WM_DRAWITEM calls are counted, one for each of the two
  // items.
  drawn.clear();
  Draw(list);
  ASSERT_EQ(drawn.size(), 2u);
  for (UINT i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn[i].CtlType, static_cast<UINT>(ODT_LISTBOX));
    EXPECT_EQ(drawn[i].itemID, i);
    EXPECT_EQ(drawn[i].itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(drawn[i].itemState, i == 1 ? static_cast<UINT>(ODS_SELECTED) : 0u);
    EXPECT_EQ(drawn[i].itemData, i == 0 ? 0xAAu : 0xBBu);
    // Rows are stacked by the measured height: item 0 starts at 0 and item 1 at 20.
    EXPECT_EQ(drawn[i].rcItem.top, static_cast<LONG>(20 * i));
    EXPECT_EQ(drawn[i].rcItem.bottom - drawn[i].rcItem.top, 20);
  }
}

// A list made with WS_VSCROLL shows its bar only while the items do not all fit, and the bar scrolls it.
TEST_F(Lists, TheListsOwnBarShowsWhenItemsDoNotFitAndScrollsIt) {
  HWND list = Control("ListBox", "", WS_VSCROLL | WS_BORDER, 5, {10, 10, 150, 110});
  // Reads the style bit itself, which the list sets and clears as its item count changes.
  auto bars = [&] { return static_cast<DWORD>(GetWindowLongA(list, GWL_STYLE)) & WS_VSCROLL; };
  for (int i = 0; i < 3; ++i) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("few"));
  // The bar is checked after a paint, once the list has caught up with the new items.
  UpdateWindow(list);
  EXPECT_EQ(bars(), 0u);
  // 33 items in all, more than the list can show at once.
  for (int i = 0; i < 30; ++i) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("many"));
  UpdateWindow(list);
  EXPECT_EQ(bars(), static_cast<DWORD>(WS_VSCROLL));
  RECT c;
  GetClientRect(list, &c);
  MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&c), 2);
  // Clicks 8 pixels right of the client area, near the bottom, which is on the bar's lower arrow.
  // One line down makes item 1 the top.
  Click(c.right + 8, c.bottom - 4);
  PumpMessages();
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 1);
  UpdateWindow(list);
  // After the repaint, the bar's position matches the top index.
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 1);
  // Emptying the list is expected to hide the bar again.
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  UpdateWindow(list);
  EXPECT_EQ(bars(), 0u);
}

TEST_F(Lists, SelectedItemIsHighlighted) {
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  // The parent answers with a blue brush, which the list paints behind its items.
  Recorder::Get().answer = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_CTLCOLORLISTBOX) return reinterpret_cast<LRESULT>(blue);
    return std::nullopt;
  };
  HWND list = Control("ListBox", "", 0, 4, {10, 10, 150, 110});
  Add(list, "one");
  Add(list, "two");
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  int height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  auto picture = Draw(list);
  EXPECT_EQ(picture.At(130, height / 2), RGB(0, 0, 255));  // the parent's brush behind items
  // Row 1 is selected, so its background is the system highlight colour and not the parent's
  // brush.
  EXPECT_EQ(picture.At(130, height + height / 2), GetSysColor(COLOR_HIGHLIGHT));
  // 3 * height is below both items, and the empty area takes the parent's brush too.
  EXPECT_EQ(picture.At(130, 3 * height), RGB(0, 0, 255));
  // The brush is deleted by the test, which made it.
  DeleteObject(blue);
}

}  // namespace
}  // namespace host::user::testing
