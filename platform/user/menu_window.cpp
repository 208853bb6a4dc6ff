// The popup menu window (class "#32768") a tracked menu is drawn in, in the Windows 95 look: a raised
// frame, the menu font, a highlight bar on the hot item, etched separators, embossed gray text, check marks
// and submenu arrows. The pixels it covers are kept when it opens and put back when it closes (CS_SAVEBITS),
// so the windows beneath are not asked to paint. It takes the mouse and the keys the tracking loop hands it.
#include <algorithm>
#include <cctype>

#include "user/controls.h"
#include "user/user_internal.h"

namespace host::user {
namespace {

constexpr int kMenuBorder = 3;  // the raised edge and one pixel of menu colour
constexpr int kItemHeight = kMenuBar - 1;
constexpr int kSeparatorHeight = kMenuBar / 2;
constexpr int kCheckColumn = 16;     // left of the text: check marks
constexpr int kAcceleratorGap = 12;  // between the longest label and the accelerator column
constexpr int kArrowColumn = 16;     // right of the text: submenu arrows

struct MenuWindowState {
  HMENU menu = nullptr;
  HWND owner = nullptr;
  std::vector<MenuItemRecord> items;
  std::vector<RECT> rects;  // client coordinates, one per item
  int textLeft = 0, acceleratorLeft = 0;
  int hot = -1;
  ScreenBits under;
};

ControlStore<MenuWindowState>& States() {
  static ControlStore<MenuWindowState> states;
  return states;
}

HFONT MenuFont(bool bold) {
  return CreateFontA(-11, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
}

bool IsSeparator(const MenuItemRecord& item) { return item.state & MF_SEPARATOR; }
bool IsGrayed(const MenuItemRecord& item) { return item.state & MF_GRAYED; }
bool Choosable(const MenuItemRecord& item) {
  return !(item.state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP)) && item.id;
}

// "&Close\tAlt+F4": the label and the accelerator text.
std::pair<std::string, std::string> SplitText(const std::string& text) {
  auto tab = text.find('\t');
  if (tab == std::string::npos) return {text, ""};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

int TextWidth(HDC dc, const std::string& text, bool bold) {
  if (text.empty()) return 0;
  HFONT font = MenuFont(bold);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  DeleteObject(font);
  return r.right - r.left;
}

SIZE Lay(MenuWindowState& s) {
  HDC dc = CreateCompatibleDC(nullptr);
  int labels = 0, accelerators = 0;
  for (auto& item : s.items) {
    if (IsSeparator(item)) continue;
    auto [label, accelerator] = SplitText(item.text);
    bool bold = item.state & MF_DEFAULT;
    labels = std::max(labels, TextWidth(dc, label, bold));
    accelerators = std::max(accelerators, TextWidth(dc, accelerator, bold));
  }
  DeleteDC(dc);
  s.textLeft = kMenuBorder + kCheckColumn;
  s.acceleratorLeft = s.textLeft + labels + (accelerators ? kAcceleratorGap : 0);
  int width = s.acceleratorLeft + accelerators + kArrowColumn + kMenuBorder;
  int y = kMenuBorder;
  s.rects.clear();
  for (auto& item : s.items) {
    int height = IsSeparator(item) ? kSeparatorHeight : kItemHeight;
    s.rects.push_back({kMenuBorder, y, width - kMenuBorder, y + height});
    y += height;
  }
  return {width, y + kMenuBorder};
}

// TrackPopupMenu's alignment flags place the menu against the point; a menu that would leave the screen
// opens to the other side of it, and is kept on the screen.
POINT Place(POINT at, SIZE size, UINT flags) {
  int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  POINT p = at;
  if (flags & TPM_CENTERALIGN)
    p.x -= size.cx / 2;
  else if (flags & TPM_RIGHTALIGN)
    p.x -= size.cx;
  if (flags & TPM_VCENTERALIGN)
    p.y -= size.cy / 2;
  else if (flags & TPM_BOTTOMALIGN)
    p.y -= size.cy;
  if (p.x + size.cx > screenWidth && at.x - size.cx >= 0) p.x = at.x - size.cx;
  if (p.y + size.cy > screenHeight && at.y - size.cy >= 0) p.y = at.y - size.cy;
  p.x = std::clamp<LONG>(p.x, 0, std::max(0, screenWidth - static_cast<int>(size.cx)));
  p.y = std::clamp<LONG>(p.y, 0, std::max(0, screenHeight - static_cast<int>(size.cy)));
  return p;
}

void DrawCheck(HDC dc, const RECT& item, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  int x = item.left + (kCheckColumn - 7) / 2 + 1, y = (item.top + item.bottom) / 2 - 3;
  for (int i = 0; i < 3; ++i) {  // three pixels thick, as Windows' check mark
    MoveToEx(dc, x, y + 2 + i, nullptr);
    LineTo(dc, x + 2, y + 4 + i);
    LineTo(dc, x + 7, y - 1 + i);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void DrawArrow(HDC dc, const RECT& item, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  int x = item.right - kArrowColumn / 2 - 2, y = (item.top + item.bottom) / 2;
  for (int c = 0; c < 4; ++c) {
    MoveToEx(dc, x + c, y - 3 + c, nullptr);
    LineTo(dc, x + c, y + 4 - c);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void DrawLabel(HDC dc, const MenuWindowState& s, const MenuItemRecord& item, const RECT& r, COLORREF colour) {
  auto [label, accelerator] = SplitText(item.text);
  SetTextColor(dc, colour);
  RECT text{s.textLeft, r.top, s.acceleratorLeft, r.bottom};
  DrawTextA(dc, label.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  RECT keys{s.acceleratorLeft, r.top, r.right - kArrowColumn, r.bottom};
  if (!accelerator.empty()) DrawTextA(dc, accelerator.c_str(), -1, &keys, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

void DrawItem(HDC dc, const MenuWindowState& s, size_t index) {
  const MenuItemRecord& item = s.items[index];
  const RECT& r = s.rects[index];
  if (IsSeparator(item)) {
    RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  bool hot = static_cast<int>(index) == s.hot;
  FillRect(dc, &r, SysBrush(hot ? COLOR_HIGHLIGHT : COLOR_MENU));
  HFONT font = MenuFont(item.state & MF_DEFAULT);
  HGDIOBJ oldFont = SelectObject(dc, font);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF colour = GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  if (IsGrayed(item) && hot) {
    colour = GetSysColor(COLOR_GRAYTEXT);
  } else if (IsGrayed(item)) {  // embossed: a light copy one pixel down and right, the shadow colour on top
    RECT lit = r;
    OffsetRect(&lit, 1, 1);
    DrawLabel(dc, s, item, lit, GetSysColor(COLOR_3DHILIGHT));
    colour = GetSysColor(COLOR_3DSHADOW);
  }
  DrawLabel(dc, s, item, r, colour);
  if (item.state & MF_CHECKED) DrawCheck(dc, r, colour);
  if (item.state & MF_POPUP) DrawArrow(dc, r, colour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

void PaintMenu(HWND hwnd, HDC dc) {
  auto s = States().Find(hwnd);
  if (!s) return;
  RECT all = ClientRectOf(hwnd);
  FillRect(dc, &all, SysBrush(COLOR_MENU));
  DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
  for (size_t i = 0; i < s->items.size(); ++i) DrawItem(dc, *s, i);
}

void SetHot(HWND hwnd, MenuWindowState& s, int index) {
  if (index == s.hot) return;
  int before = s.hot;
  s.hot = index;
  DrawNow(hwnd, [&](HDC dc) {
    if (before >= 0) DrawItem(dc, s, static_cast<size_t>(before));
    if (index >= 0) DrawItem(dc, s, static_cast<size_t>(index));
  });
}

int ItemAt(const MenuWindowState& s, HWND hwnd, POINT screen) {
  POINT client = screen;
  ScreenToClient(hwnd, &client);
  for (size_t i = 0; i < s.rects.size(); ++i)
    if (PtInRect(&s.rects[i], client) && !IsSeparator(s.items[i])) return static_cast<int>(i);
  return -1;
}

// The next item up or down from the hot one, over separators, round the ends.
int Step(const MenuWindowState& s, int direction) {
  int count = static_cast<int>(s.items.size());
  int index = s.hot;
  for (int tries = 0; tries < count; ++tries) {
    index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
    if (!IsSeparator(s.items[index])) return index;
  }
  return s.hot;
}

// The first item whose mnemonic ('&' before it) is the key's letter.
int Mnemonic(const MenuWindowState& s, UINT vk) {
  for (size_t i = 0; i < s.items.size(); ++i) {
    const std::string& text = s.items[i].text;
    for (size_t k = 0; k + 1 < text.size(); ++k) {
      if (text[k] != '&') continue;
      if (text[k + 1] == '&') {
        ++k;
        continue;
      }
      if (static_cast<UINT>(std::toupper(static_cast<unsigned char>(text[k + 1]))) == vk) return static_cast<int>(i);
      break;
    }
  }
  return -1;
}

MenuInput Choose(const MenuWindowState& s, int index, UINT* chosen) {
  if (index < 0) return MenuInput::Taken;
  if (!Choosable(s.items[index])) return MenuInput::Taken;  // a grayed item or a submenu chooses nothing
  *chosen = s.items[index].id;
  return MenuInput::Done;
}

MenuInput Key(HWND hwnd, MenuWindowState& s, UINT vk, UINT* chosen) {
  switch (vk) {
    case VK_ESCAPE:
      return MenuInput::Done;
    case VK_RETURN:
      if (s.hot < 0 || !Choosable(s.items[s.hot])) return MenuInput::Done;
      return Choose(s, s.hot, chosen);
    case VK_UP:
      SetHot(hwnd, s, Step(s, -1));
      return MenuInput::Taken;
    case VK_DOWN:
      SetHot(hwnd, s, Step(s, +1));
      return MenuInput::Taken;
  }
  int index = Mnemonic(s, vk);
  if (index < 0) return MenuInput::Taken;
  SetHot(hwnd, s, index);
  return Choose(s, index, chosen);
}

MenuInput Mouse(HWND hwnd, MenuWindowState& s, const MSG& msg, UINT* chosen) {
  int index = ItemAt(s, hwnd, msg.pt);
  switch (msg.message) {
    case WM_MOUSEMOVE:
      SetHot(hwnd, s, index);
      return MenuInput::Taken;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      RECT frame;
      GetWindowRect(hwnd, &frame);
      if (!PtInRect(&frame, msg.pt)) return MenuInput::Done;  // a press elsewhere dismisses the menu
      SetHot(hwnd, s, index);
      return MenuInput::Taken;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      return Choose(s, index, chosen);  // a release away from the items (the opening click's) is nothing
  }
  return MenuInput::Taken;
}

}  // namespace

LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCDESTROY:
      States().Erase(hwnd);
      break;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills it all
    case WM_PAINT:
      PaintWith(hwnd, wParam, [&](HDC dc) { PaintMenu(hwnd, dc); });
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void ForgetMenuWindowStates() { States().Clear(); }

HWND OpenMenuWindow(HMENU menu, HWND owner, POINT at, UINT flags, bool keyboard) {
  auto items = MenuItems(menu);
  if (items.empty()) return nullptr;
  HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "#32768", "", WS_POPUP, 0, 0, 0, 0,
                              IsWindow(owner) ? owner : nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return nullptr;
  auto s = States().Make(hwnd);
  s->menu = menu;
  s->owner = owner;
  s->items = std::move(items);
  SIZE size = Lay(*s);
  // Opened by the keyboard, the first item is hot.
  if (keyboard) s->hot = Step(*s, +1);
  POINT p = Place(at, size, flags);
  SetWindowPos(hwnd, nullptr, p.x, p.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  s->under = SaveScreenBits({p.x, p.y, p.x + size.cx, p.y + size.cy});
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(hwnd);
  SetCapture(hwnd);
  return hwnd;
}

MenuInput MenuWindowInput(HWND hwnd, const MSG& msg, UINT* chosen) {
  auto s = States().Find(hwnd);
  if (!s) return MenuInput::NotForMenu;
  UINT m = msg.message;
  if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) return Key(hwnd, *s, static_cast<UINT>(msg.wParam), chosen);
  if ((m >= WM_KEYFIRST && m <= WM_KEYLAST)) return MenuInput::Taken;  // key releases and characters
  if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) return Mouse(hwnd, *s, msg, chosen);
  if (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK) return MenuInput::Taken;
  return MenuInput::NotForMenu;
}

int MenuWindowHot(HWND hwnd) {
  auto s = States().Find(hwnd);
  return s ? s->hot : -1;
}

void CloseMenuWindow(HWND hwnd) {
  auto s = States().Find(hwnd);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (s) {
    // Hidden without exposing anything, then the kept pixels go back.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (s->under.dc) RestoreScreenBits(s->under, nullptr, {s->under.area.left, s->under.area.top});
  }
  DestroyWindow(hwnd);
}

}  // namespace host::user
