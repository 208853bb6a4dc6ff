// A window's menu bar: its items laid out and drawn in the non-client area below the caption, and the menu
// loop that a click on it (SC_MOUSEMENU), Alt or F10 (SC_KEYMENU 0) or Alt+letter (SC_KEYMENU letter)
// starts. The loop selects bar items, drops their popups down in the tracked-menu window (menu_window.cpp)
// and tells the window as Windows 95 does: WM_ENTERMENULOOP, WM_INITMENU, WM_MENUSELECT as the selection
// moves, WM_INITMENUPOPUP before each popup, then WM_MENUSELECT 0xFFFF / NULL, WM_EXITMENULOOP and, for a
// choice, a posted WM_COMMAND.
#include <host/station.h>

#include <algorithm>
#include <cctype>

#include "user/controls.h"
#include "user/user_internal.h"

namespace host::user {
namespace {

constexpr int kBarItemPadding = 6;  // blank on each side of a bar item's label
constexpr UINT kNoSelection = 0xFFFF;

struct BarItem {
  MenuItemRecord item;
  HMENU popup = nullptr;
  RECT rect{};  // window coordinates
};

struct BarLayout {
  HMENU menu = nullptr;
  RECT bar{};  // window coordinates
  std::vector<BarItem> items;
};

// The item selected in each window's bar while its loop runs, for drawing.
std::map<HWND, int>& Selections() {
  static std::map<HWND, int> selections;
  return selections;
}

int SelectionOf(HWND hwnd) {
  Lock lock(UserLock());
  auto found = Selections().find(hwnd);
  return found == Selections().end() ? -1 : found->second;
}

HFONT BarFont() { return CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif"); }

bool Inactive(const MenuItemRecord& item) { return item.state & (MF_GRAYED | MF_DISABLED); }

// The bar's rectangle in window coordinates: inside the frame, below the caption, SM_CYMENU high.
bool BarArea(HWND hwnd, HMENU* menu, RECT* bar) {
  Lock lock(UserLock());
  auto window = FindWindowPtr(hwnd);
  if (!window || (window->style & (WS_CHILD | WS_MINIMIZE)) || !window->id) return false;
  *menu = reinterpret_cast<HMENU>(window->id);
  RECT frameOnly;
  NonClientInsets(window->style & ~(WS_VSCROLL | WS_HSCROLL), window->exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE),
                  false, &frameOnly);
  int width = window->rect.right - window->rect.left;
  *bar = {frameOnly.left, frameOnly.top, std::max<int>(frameOnly.left, width - frameOnly.right),
          frameOnly.top + kMenuBar};
  return true;
}

// Items go left to right, each as wide as its label and the padding; from an MF_RIGHTJUSTIFY item on they
// are flush with the right end. Items past the bar's end are cut off (the bar keeps one line).
BarLayout LayBar(HWND hwnd) {
  BarLayout layout;
  if (!BarArea(hwnd, &layout.menu, &layout.bar)) return layout;
  auto records = MenuItems(layout.menu);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = BarFont();
  HGDIOBJ old = SelectObject(dc, font);
  int x = layout.bar.left;
  size_t rightFrom = records.size();
  for (size_t i = 0; i < records.size(); ++i) {
    BarItem item;
    item.item = records[i];
    if (records[i].state & MF_POPUP) item.popup = GetSubMenu(layout.menu, static_cast<int>(i));
    int width = 0;
    if (!(records[i].state & MF_SEPARATOR)) {
      RECT r{0, 0, 0, 0};
      DrawTextA(dc, records[i].text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
      width = r.right - r.left + 2 * kBarItemPadding;
    }
    if (rightFrom == records.size() &&
        (GetMenuState(layout.menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_RIGHTJUSTIFY))
      rightFrom = i;
    item.rect = {x, layout.bar.top, x + width, layout.bar.bottom};
    x += width;
    layout.items.push_back(item);
  }
  if (rightFrom < layout.items.size()) {
    int shift = layout.bar.right - x;
    if (shift > 0)
      for (size_t i = rightFrom; i < layout.items.size(); ++i) OffsetRect(&layout.items[i].rect, shift, 0);
  }
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return layout;
}

void DrawLabel(HDC dc, const std::string& text, RECT r, COLORREF colour) {
  SetTextColor(dc, colour);
  DrawTextA(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

// Windows 95's bar: the selected item on the highlight bar; grayed items embossed.
void DrawBarItem(HDC dc, const BarItem& item, bool selected) {
  FillRect(dc, &item.rect, SysBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  if (item.item.state & MF_SEPARATOR) return;
  if (item.item.state & MF_GRAYED) {
    if (selected) {
      DrawLabel(dc, item.item.text, item.rect, GetSysColor(COLOR_GRAYTEXT));
      return;
    }
    RECT lit = item.rect;
    OffsetRect(&lit, 1, 1);
    DrawLabel(dc, item.item.text, lit, GetSysColor(COLOR_3DHILIGHT));
    DrawLabel(dc, item.item.text, item.rect, GetSysColor(COLOR_3DSHADOW));
    return;
  }
  DrawLabel(dc, item.item.text, item.rect, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
}

int ItemAt(const BarLayout& layout, HWND hwnd, POINT screen) {
  RECT window;
  GetWindowRect(hwnd, &window);
  POINT p{screen.x - window.left, screen.y - window.top};
  for (size_t i = 0; i < layout.items.size(); ++i)
    if (!(layout.items[i].item.state & MF_SEPARATOR) && PtInRect(&layout.items[i].rect, p)) return static_cast<int>(i);
  return -1;
}

// The first bar item whose mnemonic ('&' before it) is the letter.
int MnemonicItem(const BarLayout& layout, UINT letter) {
  UINT wanted = static_cast<UINT>(std::toupper(static_cast<int>(letter & 0xFF)));
  for (size_t i = 0; i < layout.items.size(); ++i) {
    const std::string& text = layout.items[i].item.text;
    for (size_t k = 0; k + 1 < text.size(); ++k) {
      if (text[k] != '&') continue;
      if (text[k + 1] == '&') {
        ++k;
        continue;
      }
      if (static_cast<UINT>(std::toupper(static_cast<unsigned char>(text[k + 1]))) == wanted)
        return static_cast<int>(i);
      break;
    }
  }
  return -1;
}

class BarLoop {
 public:
  BarLoop(HWND hwnd, bool byMouse) : hwnd_(hwnd), byMouse_(byMouse) {}

  void Run(int first, bool open) {
    layout_ = LayBar(hwnd_);
    if (!layout_.menu) return;
    SendMessageA(hwnd_, WM_ENTERMENULOOP, FALSE, 0);
    SendMessageA(hwnd_, WM_INITMENU, reinterpret_cast<WPARAM>(layout_.menu), 0);
    layout_ = LayBar(hwnd_);  // WM_INITMENU may have changed the items
    EnterModalLoop("menu bar");
    SetCapture(hwnd_);
    if (first >= 0 && first < Count()) {
      Select(first);
      if (open) Open(!byMouse_);
      // Pressed on a command of the bar itself: the release over it chooses it.
      if (byMouse_ && !Item(first).popup && !Inactive(Item(first).item)) pressedCommand_ = first;
    }
    Loop();
    ClosePopup();
    Select(-1);
    if (GetCapture() == hwnd_) ReleaseCapture();
    LeaveModalLoop();
    if (IsWindow(hwnd_)) {
      SendMessageA(hwnd_, WM_MENUSELECT, MAKEWPARAM(0, kNoSelection), 0);
      SendMessageA(hwnd_, WM_EXITMENULOOP, FALSE, 0);
    }
    RecordTrackedMenu({hwnd_, anchor_.x, anchor_.y, 0, MenuItems(layout_.menu), chosen_});
    if (chosen_ && IsWindow(hwnd_)) PostMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(chosen_, 0), 0);
  }

 private:
  int Count() const { return static_cast<int>(layout_.items.size()); }
  const BarItem& Item(int index) const { return layout_.items[static_cast<size_t>(index)]; }

  UINT SelectFlags(const MenuItemRecord& item) const {
    UINT flags = (item.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP)) | MF_HILITE;
    return byMouse_ ? flags | MF_MOUSESELECT : flags;
  }

  void Select(int index) {
    if (index == selected_) return;
    selected_ = index;
    {
      Lock lock(UserLock());
      if (index < 0)
        Selections().erase(hwnd_);
      else
        Selections()[hwnd_] = index;
    }
    DrawMenuBarNow(hwnd_);
    if (index < 0) return;
    const BarItem& item = Item(index);
    UINT idOrPosition = item.popup ? static_cast<UINT>(index) : item.item.id;
    SendMessageA(hwnd_, WM_MENUSELECT, MAKEWPARAM(idOrPosition, SelectFlags(item.item)),
                 reinterpret_cast<LPARAM>(layout_.menu));
  }

  // The next bar item left or right of the selected one, round the ends, over separators.
  int Step(int direction) const {
    int index = selected_;
    for (int tries = 0; tries < Count(); ++tries) {
      index = index < 0 ? 0 : (index + direction + Count()) % Count();
      if (!(Item(index).item.state & MF_SEPARATOR)) return index;
    }
    return selected_;
  }

  // Drops the selected item's popup down below it; a grayed or disabled popup stays shut.
  void Open(bool keyboard) {
    if (selected_ < 0 || popup_) return;
    const BarItem& item = Item(selected_);
    if (!item.popup || Inactive(item.item)) return;
    SendMessageA(hwnd_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(item.popup), MAKELPARAM(selected_, FALSE));
    if (!IsWindow(hwnd_)) return;
    RECT window;
    GetWindowRect(hwnd_, &window);
    anchor_ = {window.left + item.rect.left, window.top + item.rect.bottom};
    popupMenu_ = item.popup;
    popupItems_ = MenuItems(item.popup);
    popup_ = OpenMenuWindow(item.popup, hwnd_, anchor_, TPM_LEFTALIGN | TPM_TOPALIGN, keyboard);
    popupHot_ = -1;
    NoteHot();
  }

  void ClosePopup() {
    if (!popup_) return;
    CloseMenuWindow(popup_);
    popup_ = nullptr;
    popupMenu_ = nullptr;
    if (IsWindow(hwnd_)) SetCapture(hwnd_);
  }

  void Reselect(int index, bool open, bool keyboard) {
    if (index == selected_ && (popup_ || !open)) return;
    ClosePopup();
    Select(index);
    if (open) Open(keyboard);
  }

  // The popup's hot item moved: the window hears of it.
  void NoteHot() {
    int hot = popup_ ? MenuWindowHot(popup_) : -1;
    if (hot == popupHot_) return;
    popupHot_ = hot;
    if (hot < 0 || hot >= static_cast<int>(popupItems_.size())) return;
    const MenuItemRecord& item = popupItems_[static_cast<size_t>(hot)];
    UINT idOrPosition = (item.state & MF_POPUP) ? static_cast<UINT>(hot) : item.id;
    SendMessageA(hwnd_, WM_MENUSELECT, MAKEWPARAM(idOrPosition, SelectFlags(item)),
                 reinterpret_cast<LPARAM>(popupMenu_));
  }

  bool ToPopup(const MSG& msg) {
    UINT chosen = 0;
    MenuInput input = MenuWindowInput(popup_, msg, &chosen);
    NoteHot();
    if (input != MenuInput::Done) return false;
    chosen_ = chosen;
    return true;
  }

  // True when the loop is done.
  bool Key(UINT vk, const MSG& msg) {
    switch (vk) {
      case VK_MENU:
      case VK_F10:
        return true;
      case VK_LEFT:
      case VK_RIGHT:
        Reselect(Step(vk == VK_LEFT ? -1 : +1), popup_ != nullptr, true);
        return false;
      case VK_ESCAPE:
        if (!popup_) return true;
        ClosePopup();  // back to the bar, its item still selected
        return false;
    }
    if (popup_) return ToPopup(msg);
    if (selected_ < 0) return false;
    if (vk == VK_DOWN || vk == VK_UP || vk == VK_RETURN) {
      const BarItem& item = Item(selected_);
      if (item.popup) {
        Open(true);
        return false;
      }
      if (vk == VK_RETURN && !Inactive(item.item) && item.item.id) {
        chosen_ = item.item.id;
        return true;
      }
      return false;
    }
    int index = MnemonicItem(layout_, vk);
    if (index < 0) {
      MessageBeep(0);
      return false;
    }
    Reselect(index, true, true);
    if (!Item(index).popup && !Inactive(Item(index).item)) {
      chosen_ = Item(index).item.id;
      return true;
    }
    return false;
  }

  bool InPopup(POINT pt) const {
    if (!popup_) return false;
    RECT frame;
    GetWindowRect(popup_, &frame);
    return PtInRect(&frame, pt);
  }

  bool Mouse(const MSG& msg) {
    int index = ItemAt(layout_, hwnd_, msg.pt);
    switch (msg.message) {
      case WM_MOUSEMOVE:
        if (index >= 0 && popup_ && index != selected_) {
          Reselect(index, true, false);
          return false;
        }
        return popup_ && index < 0 ? ToPopup(msg) : false;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDBLCLK:
        if (index >= 0) {
          if (index == selected_ && popup_) return true;  // a press on the open item closes it
          byMouse_ = true;
          Reselect(index, true, false);
          if (!Item(index).popup && !Inactive(Item(index).item)) pressedCommand_ = index;
          return false;
        }
        if (InPopup(msg.pt)) return ToPopup(msg);
        return true;  // a press elsewhere ends the loop
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        if (index >= 0) {
          // A command on the bar itself is chosen when the button comes up over it.
          if (index == pressedCommand_ && index == selected_) {
            chosen_ = Item(index).item.id;
            return true;
          }
          return false;
        }
        return popup_ ? ToPopup(msg) : false;
    }
    return false;
  }

  // Keys and mouse belong to the loop; the rest is dispatched. True when the loop is done.
  bool Take(const MSG& msg) {
    UINT m = msg.message;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) return Key(static_cast<UINT>(msg.wParam), msg);
    if (m >= WM_KEYFIRST && m <= WM_KEYLAST) return false;
    if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) return Mouse(msg);
    if (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK) return false;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return !IsWindow(hwnd_);
  }

  bool TakeQueued() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (msg.message == WM_QUIT) return true;
      PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
      if (Take(msg)) return true;
    }
    return false;
  }

  // A scripted choice picks any item of the bar's menus that can be chosen; 0 ends the loop with nothing.
  void TakeScriptedChoice() {
    int value;
    if (!TakeScriptedValue(StepKind::MenuChoice, &value)) return;
    UINT id = static_cast<UINT>(value);
    if (id && !MenuItemChoosable(layout_.menu, id))
      ReportStuckLoop("menu bar: item " + std::to_string(id) + " cannot be chosen");
    else
      chosen_ = id;
  }

  void Loop() {
    for (;;) {
      if (!IsWindow(hwnd_) || TakeQueued()) return;
      StepKind next = NextStepKind();
      if (next == StepKind::Action) {
        RunNextScriptAction();
        continue;
      }
      if (next == StepKind::None && host::CurrentStationConfig().realClock) {
        MSG msg;
        bool stopped = false;
        auto scripted = [] { return NextStepKind() != StepKind::None; };
        if (!ModalGetMessageUntil(&msg, "menu bar", scripted, &stopped)) {
          if (stopped) continue;
          return;
        }
        if (Take(msg)) return;
        continue;
      }
      if (next == StepKind::MenuChoice) TakeScriptedChoice();
      if (next == StepKind::Answer) ReportStuckLoop("menu bar: the next scripted step answers a message box");
      return;  // with nothing scripted on the virtual clock the loop ends choosing nothing
    }
  }

  HWND hwnd_;
  bool byMouse_;
  BarLayout layout_;
  int selected_ = -1;
  int pressedCommand_ = -1;
  HWND popup_ = nullptr;
  HMENU popupMenu_ = nullptr;
  std::vector<MenuItemRecord> popupItems_;
  int popupHot_ = -1;
  POINT anchor_{};
  UINT chosen_ = 0;
};

// The top-level window whose bar a child's keys open.
HWND BarOwner(HWND hwnd) {
  while (hwnd && (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) {
    HWND parent = GetParent(hwnd);
    if (!parent || IsDesktop(parent)) break;
    hwnd = parent;
  }
  return hwnd;
}

}  // namespace

void DrawMenuBarItems(HWND hwnd, HDC windowDC) {
  BarLayout layout = LayBar(hwnd);
  if (!layout.menu) return;
  int selected = SelectionOf(hwnd);
  FillRect(windowDC, &layout.bar, SysBrush(COLOR_MENU));
  HFONT font = BarFont();
  HGDIOBJ oldFont = SelectObject(windowDC, font);
  int oldMode = SetBkMode(windowDC, TRANSPARENT);
  for (size_t i = 0; i < layout.items.size(); ++i)
    if (layout.items[i].rect.left < layout.bar.right)
      DrawBarItem(windowDC, layout.items[i], static_cast<int>(i) == selected);
  SetBkMode(windowDC, oldMode);
  SelectObject(windowDC, oldFont);
  DeleteObject(font);
}

void TrackMenuBarByMouse(HWND hwnd, POINT screen) {
  BarLayout layout = LayBar(hwnd);
  int index = ItemAt(layout, hwnd, screen);
  if (index < 0) return;
  BarLoop(hwnd, true).Run(index, true);
}

bool TrackMenuBarByKey(HWND hwnd, UINT letter) {
  hwnd = BarOwner(hwnd);
  BarLayout layout = LayBar(hwnd);
  if (!layout.menu || layout.items.empty()) return false;
  if (!letter) {
    BarLoop(hwnd, false).Run(0, false);  // Alt or F10: the first item selected, nothing dropped down
    return true;
  }
  int index = MnemonicItem(layout, letter);
  if (index < 0) {
    MessageBeep(0);
    return true;
  }
  BarLoop(hwnd, false).Run(index, true);
  return true;
}

bool MenuBarItemRect(HWND hwnd, HMENU menu, UINT position, RECT* screen) {
  BarLayout layout = LayBar(hwnd);
  if (!layout.menu || layout.menu != menu || position >= layout.items.size()) return false;
  RECT window;
  GetWindowRect(hwnd, &window);
  *screen = layout.items[position].rect;
  OffsetRect(screen, window.left, window.top);
  return true;
}

}  // namespace host::user

using namespace host::user;

extern "C" BOOL WINAPI GetMenuItemRect(HWND hWnd, HMENU hMenu, UINT uItem, LPRECT lprcItem) {
  if (!lprcItem || !IsMenu(hMenu)) return FALSE;
  return MenuBarItemRect(hWnd, hMenu, uItem, lprcItem);
}
