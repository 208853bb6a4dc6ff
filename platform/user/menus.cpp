// Menus: menu bars and popups with their items and states, the system menu,
// and TrackPopupMenu, whose choice comes from the script (or none).
#include <host/station.h>

#include "user/user_internal.h"

#include <algorithm>

namespace host::user {
namespace {

// State bits are the ones EnableMenuItem, CheckMenuItem and the default-item code change on an
// existing item; together with kTypeBits they are the only flag bits MakeItem keeps.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
constexpr UINT kTypeBits = MF_POPUP | MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBREAK | MF_MENUBARBREAK |
                           MF_RIGHTJUSTIFY;
// Returned as -1 for "no such item", and stored as the id of popup items in snapshots and by
// GetMenuItemID.
constexpr UINT kNotFound = 0xFFFFFFFF;

// For a popup item, popup holds the submenu handle and id stays 0; for a command item, id holds
// the 16-bit command and popup stays null.
struct MenuItem {
  UINT flags = 0;
  UINT_PTR id = 0;
  std::string text;
  HMENU popup = nullptr;
};

// popup is set by CreatePopupMenu, and also when the menu is attached as a submenu through
// MakeItem.
struct Menu {
  HMENU handle = nullptr;
  bool popup = false;
  std::vector<MenuItem> items;
};

// Handles are plain numbers from next, never dereferenced: the first menu is 0x30010, the next
// 0x30020, and so on; ClearMenus resets the count.
struct MenuTable {
  std::map<HMENU, std::shared_ptr<Menu>> menus;
  DWORD next = 0x30010;
};

// A single process-wide table; every caller is expected to hold UserLock while reading or changing
// it.
MenuTable& M() {
  static MenuTable table;
  return table;
}

std::shared_ptr<Menu> FindMenu(HMENU handle) {
  auto found = M().menus.find(handle);
  return found == M().menus.end() ? nullptr : found->second;
}

// Like FindMenu, but a missing handle also sets ERROR_INVALID_MENU_HANDLE, for the public entry
// points.
std::shared_ptr<Menu> CheckMenu(HMENU handle) {
  auto menu = FindMenu(handle);
  if (!menu) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return menu;
}

HMENU NewMenu(bool popup) {
  Lock lock(UserLock());
  auto menu = std::make_shared<Menu>();
  menu->handle = reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(M().next));
  M().next += 0x10;
  menu->popup = popup;
  M().menus[menu->handle] = menu;
  return menu->handle;
}

// The item by position, or by command anywhere in the menu's tree.
bool Locate(HMENU handle, UINT position, UINT flags, std::shared_ptr<Menu>* owner, size_t* index) {
  // By position only this menu's own items are searched; by command the search goes depth first
  // into submenus, so the first match in that order wins.
  auto menu = FindMenu(handle);
  if (!menu) return false;
  if (flags & MF_BYPOSITION) {
    if (position >= menu->items.size()) return false;
    *owner = menu;
    *index = position;
    return true;
  }
  for (size_t i = 0; i < menu->items.size(); ++i) {
    auto& item = menu->items[i];
    if (!(item.flags & MF_POPUP) && item.id == position) {
      *owner = menu;
      *index = i;
      return true;
    }
    // The recursive call uses the same owner and index outputs, so a hit in a submenu reports the
    // submenu as owner.
    if ((item.flags & MF_POPUP) && Locate(item.popup, position, flags, owner, index)) return true;
  }
  // A popup item is found by its menu handle too.
  for (size_t i = 0; i < menu->items.size(); ++i)
    if ((menu->items[i].flags & MF_POPUP) && reinterpret_cast<UINT_PTR>(menu->items[i].popup) == position) {
      *owner = menu;
      *index = i;
      return true;
    }
  return false;
}

// The item is built before the caller looks up a position, so a bad handle in the flags still
// yields an item; callers check the popup handle themselves.
MenuItem MakeItem(UINT flags, UINT_PTR id, LPCSTR text) {
  MenuItem item;
  item.flags = flags & (kStateBits | kTypeBits);
  if (flags & MF_POPUP) {
    item.popup = reinterpret_cast<HMENU>(id);
    if (auto sub = FindMenu(item.popup)) sub->popup = true;
  } else {
    // For example, 0x12345 is stored as 0x2345.
    item.id = id & 0xFFFF;  // command ids are 16-bit, as in WM_COMMAND
  }
  // Separators, bitmaps and owner-drawn items keep no text, even when a string pointer is passed.
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) item.text = text;
  return item;
}

// The local shared_ptr keeps the menu and its items alive after erase; erasing first also ends the
// walk if a menu appears in its own tree, since the second visit finds nothing.
void DestroyTreeOf(HMENU handle) {
  auto menu = FindMenu(handle);
  if (!menu) return;
  M().menus.erase(handle);
  for (auto& item : menu->items)
    if (item.flags & MF_POPUP) DestroyTreeOf(item.popup);
}

// Copies the tree for recording; popup items get id -1 and their submenu's items nested, and only
// state, separator and popup bits survive.
std::vector<MenuItemRecord> Snapshot(HMENU handle) {
  std::vector<MenuItemRecord> records;
  auto menu = FindMenu(handle);
  if (!menu) return records;
  for (auto& item : menu->items) {
    MenuItemRecord record{(item.flags & MF_POPUP) ? kNotFound : static_cast<UINT>(item.id), item.text,
                          item.flags & (kStateBits | MF_SEPARATOR | MF_POPUP), {}};
    if (item.flags & MF_POPUP) record.items = Snapshot(item.popup);
    records.push_back(record);
  }
  return records;
}

// Id 0 is never choosable, nor are popups, separators, or grayed or disabled items anywhere in the
// tree.
bool Choosable(HMENU menu, UINT id) {
  std::shared_ptr<Menu> owner;
  size_t index;
  if (!id || !Locate(menu, id, MF_BYCOMMAND, &owner, &index)) return false;
  UINT flags = owner->items[index].flags;
  return !(flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP));
}

// Keys and mouse go to the menu window (the capture is its), the rest is dispatched. True when the menu is
// done (a choice, Esc, a press elsewhere).
bool Take(HWND menuWindow, const MSG& msg, UINT* chosen) {
  // With no menu window every message counts as not for the menu and is dispatched as usual.
  MenuInput input = menuWindow ? MenuWindowInput(menuWindow, msg, chosen) : MenuInput::NotForMenu;
  if (input == MenuInput::Done) return true;
  if (input == MenuInput::NotForMenu) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return false;
}

// Takes what waits in the queue. True when the menu is done or WM_QUIT came (left for the loops outside).
bool TakeQueued(HWND menuWindow, UINT* chosen) {
  MSG msg;
  // Peeking first leaves WM_QUIT in the queue so the loops outside this menu still find it.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) return true;
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    if (Take(menuWindow, msg, chosen)) return true;
  }
  return false;
}

// On the real clock a person drives the station (`ovx script`): with nothing scripted the menu waits for
// their keys and mouse, as Windows' does. False when the menu is done or the wait ended (WM_QUIT).
bool WaitForPerson(HWND menuWindow, const std::string& loopName, UINT* chosen) {
  MSG msg;
  bool stopped = false;
  // The person's wait ends as soon as the script has a step again, so the script takes over.
  auto scripted = [] { return NextStepKind() != StepKind::None; };
  if (!ModalGetMessageUntil(&msg, loopName.c_str(), scripted, &stopped)) return stopped;
  return !Take(menuWindow, msg, chosen);
}

// The modal part of tracking: the menu is drawn on the screen while scripted actions run, until a choice
// by the script or by the mouse and keys those actions give, or nothing left to do.
UINT ChooseFromScript(HMENU menu, const std::string& loopName, HWND owner, POINT at, UINT flags, bool keyboard) {
  // The loop name is pushed so that a stuck wait inside can be reported under it; LeaveModalLoop
  // at the end pops it on every path.
  EnterModalLoop(loopName);
  HWND shown = OpenMenuWindow(menu, owner, at, flags, keyboard);
  // Stays 0 (no choice) unless a scripted or driven choice sets it.
  UINT chosen = 0;
  for (;;) {
    if (TakeQueued(shown, &chosen)) break;
    // Queued messages are handled before each scripted step, so effects of the last action are
    // seen before the next one runs.
    StepKind next = NextStepKind();
    if (next == StepKind::Action) {
      RunNextScriptAction();
      continue;
    }
    if (next == StepKind::None && host::CurrentStationConfig().realClock) {
      if (WaitForPerson(shown, loopName, &chosen)) continue;
      break;
    }
    int value;
    // A scripted 0 closes the menu with no choice; a nonzero id that Choosable rejects is reported
    // and also closes with 0.
    if (next == StepKind::MenuChoice && TakeScriptedValue(StepKind::MenuChoice, &value)) {
      UINT id = static_cast<UINT>(value);
      if (id && !Choosable(menu, id))
        ReportStuckLoop(loopName + ": item " + std::to_string(id) + " cannot be chosen");
      else
        chosen = id;
    } else if (next == StepKind::Answer) {
      ReportStuckLoop(loopName + ": the next scripted step answers a message box");
    }
    // Any other step kind, or no step on the virtual clock, ends tracking with whatever was chosen
    // so far.
    break;
  }
  if (shown) CloseMenuWindow(shown);
  LeaveModalLoop();
  return chosen;
}

// `popup`: the menu came from TrackPopupMenu (WM_ENTERMENULOOP's wParam), not from the system's own keys or
// clicks; `keyboard`: it was opened by a key, so its first item starts hot.
UINT Track(HMENU handle, UINT flags, int x, int y, HWND hwnd, bool system, bool popup = true, bool keyboard = false) {
  // TPM_NONOTIFY skips only WM_INITMENU and WM_INITMENUPOPUP; WM_ENTERMENULOOP and WM_EXITMENULOOP
  // are always sent.
  bool notify = !(flags & TPM_NONOTIFY);
  SendMessageA(hwnd, WM_ENTERMENULOOP, popup, 0);
  if (notify) SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(handle), 0);
  // lParam packs index 0 in the low word and the system flag in the high word.
  if (notify) SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle), MAKELPARAM(0, system));
  // The snapshot is taken after the init messages so it shows the items as the program left them,
  // and the lock is released before the modal loop, which sends messages.
  std::vector<MenuItemRecord> items;
  {
    Lock lock(UserLock());
    items = Snapshot(handle);
  }
  UINT chosen = ChooseFromScript(handle, system ? "system menu" : "TrackPopupMenu", hwnd, {x, y}, flags, keyboard);
  // The window may have been destroyed while the menu was open, so the exit message goes only to a
  // live window.
  if (IsWindow(hwnd)) SendMessageA(hwnd, WM_EXITMENULOOP, TRUE, 0);
  RecordTrackedMenu({hwnd, x, y, flags, items, chosen});
  return chosen;
}

}  // namespace

void DestroyWindowMenus(Window& window) {
  // Only non-child windows keep a menu handle in id (as GetMenu shows), so a child's id is never
  // destroyed as a menu.
  if (!(window.style & WS_CHILD) && window.id) DestroyTreeOf(reinterpret_cast<HMENU>(window.id));
  if (window.systemMenu) DestroyTreeOf(window.systemMenu);
  window.systemMenu = nullptr;
}

bool MenuItemChoosable(HMENU menu, UINT id) {
  Lock lock(UserLock());
  return Choosable(menu, id);
}

void ClearMenus() {
  Lock lock(UserLock());
  // Replacing the whole table also restarts handle numbering at 0x30010.
  M() = MenuTable{};
}

std::vector<MenuItemRecord> MenuItems(HMENU menu) {
  Lock lock(UserLock());
  return Snapshot(menu);
}

// The standard items follow the window as it is now, before the program hears WM_INITMENU (so it has the
// last word); items the program removed stay removed, its own items are left alone.
void EnableStandardItems(HWND hwnd, HMENU menu) {
  DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  bool minimized = style & WS_MINIMIZE, maximized = style & WS_MAXIMIZE;
  // Example: a minimized window with a thick frame and both boxes gets Restore, Move and Maximize
  // enabled, Size and Minimize grayed, and Restore as the default.
  bool noClose = GetClassLongA(hwnd, GCL_STYLE) & CS_NOCLOSE;
  const std::pair<UINT, bool> items[] = {
      {SC_RESTORE, minimized || maximized},
      {SC_MOVE, !maximized},
      {SC_SIZE, (style & WS_THICKFRAME) && !minimized && !maximized},
      {SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !minimized},
      {SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !maximized},
      {SC_CLOSE, !noClose},
  };
  // EnableMenuItem takes the lock itself, so the lock below is taken only after this loop; items
  // the program removed are not found and are left as they are.
  for (auto [id, enabled] : items) EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  // The default (bold) item is what a double click on the icon does: Close, or Restore for a minimized window.
  Lock lock(UserLock());
  auto found = FindMenu(menu);
  if (!found) return;
  UINT defaultId = minimized ? SC_RESTORE : SC_CLOSE;
  for (auto& item : found->items) {
    // Ids at 0xF000 and above are the SC_ commands; only top-level items of this menu are
    // considered.
    bool standard = !(item.flags & MF_POPUP) && item.id >= 0xF000;
    if (standard) item.flags = (item.id == defaultId) ? (item.flags | MF_DEFAULT) : (item.flags & ~MF_DEFAULT);
  }
}

// The system menu: its choice is posted as WM_SYSCOMMAND with the id as it is.
void TrackSystemMenu(HWND hwnd, POINT at, SystemMenuBy by) {
  // A window without WS_SYSMENU has no system menu to show, so nothing is tracked or posted.
  if (!(GetWindowLongA(hwnd, GWL_STYLE) & WS_SYSMENU)) return;
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  if (!menu) return;
  EnableStandardItems(hwnd, menu);
  // TPM_RETURNCMD makes Track return the id, which is then posted rather than sent as WM_COMMAND;
  // lParam packs the point, x in the low word.
  UINT chosen = Track(menu, TPM_RETURNCMD, at.x, at.y, hwnd, true, by == SystemMenuBy::ContextMenu,
                      by == SystemMenuBy::Keyboard);
  if (chosen) PostMessageA(hwnd, WM_SYSCOMMAND, chosen, MAKELPARAM(at.x, at.y));
}

}  // namespace host::user

using namespace host::user;

extern "C" {

// The two differ only in the popup mark, which attaching a menu as a submenu sets anyway.
HMENU WINAPI CreateMenu(void) { return NewMenu(false); }
HMENU WINAPI CreatePopupMenu(void) { return NewMenu(true); }

BOOL WINAPI DestroyMenu(HMENU hMenu) {
  Lock lock(UserLock());
  if (!CheckMenu(hMenu)) return FALSE;
  // Submenus are destroyed with it.
  DestroyTreeOf(hMenu);
  return TRUE;
}

BOOL WINAPI IsMenu(HMENU hMenu) {
  Lock lock(UserLock());
  return FindMenu(hMenu) != nullptr;
}

BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  Lock lock(UserLock());
  auto menu = CheckMenu(hMenu);
  // A popup item needs its submenu to exist already; this failure sets no error code.
  if (!menu || ((uFlags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(uIDNewItem)))) return FALSE;
  menu->items.push_back(MakeItem(uFlags, uIDNewItem, lpNewItem));
  return TRUE;
}

BOOL WINAPI InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  Lock lock(UserLock());
  auto menu = CheckMenu(hMenu);
  if (!menu || ((uFlags & MF_POPUP) && !FindMenu(reinterpret_cast<HMENU>(uIDNewItem)))) return FALSE;
  MenuItem item = MakeItem(uFlags, uIDNewItem, lpNewItem);
  if ((uFlags & MF_BYPOSITION) && uPosition >= menu->items.size()) {
    // By command, a missing id fails instead.
    menu->items.push_back(item);  // past the end (or -1) appends
    return TRUE;
  }
  std::shared_ptr<Menu> owner;
  size_t index;
  if (!Locate(hMenu, uPosition, uFlags, &owner, &index)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // The new item goes before the found one, in whichever menu of the tree owns it.
  owner->items.insert(owner->items.begin() + index, item);
  return TRUE;
}

BOOL WINAPI ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  Lock lock(UserLock());
  std::shared_ptr<Menu> owner;
  size_t index;
  if (!CheckMenu(hMnu) || !Locate(hMnu, uPosition, uFlags, &owner, &index)) return FALSE;
  // The whole item is replaced, flags and text included, so state bits must be passed again.
  owner->items[index] = MakeItem(uFlags, uIDNewItem, lpNewItem);
  return TRUE;
}

BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  Lock lock(UserLock());
  std::shared_ptr<Menu> owner;
  size_t index;
  if (!CheckMenu(hMenu) || !Locate(hMenu, uPosition, uFlags, &owner, &index)) return FALSE;
  // The submenu of a removed popup item stays alive, so its handle can still be used or destroyed
  // later.
  owner->items.erase(owner->items.begin() + index);
  return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  Lock lock(UserLock());
  std::shared_ptr<Menu> owner;
  size_t index;
  if (!CheckMenu(hMenu) || !Locate(hMenu, uPosition, uFlags, &owner, &index)) return FALSE;
  // Unlike RemoveMenu, the submenu tree is destroyed with the item.
  if (owner->items[index].flags & MF_POPUP) DestroyTreeOf(owner->items[index].popup);
  owner->items.erase(owner->items.begin() + index);
  return TRUE;
}

UINT WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  Lock lock(UserLock());
  std::shared_ptr<Menu> owner;
  size_t index;
  // uEnable both selects by command or position and carries the new state; MF_ENABLED clears both
  // bits.
  if (!Locate(hMenu, uIDEnableItem, uEnable, &owner, &index)) return kNotFound;
  UINT& flags = owner->items[index].flags;
  UINT previous = flags & (MF_GRAYED | MF_DISABLED);
  flags = (flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  Lock lock(UserLock());
  std::shared_ptr<Menu> owner;
  size_t index;
  // uCheck also carries MF_BYPOSITION; MF_UNCHECKED clears the check.
  if (!Locate(hMenu, uIDCheckItem, uCheck, &owner, &index)) return kNotFound;
  UINT& flags = owner->items[index].flags;
  DWORD previous = flags & MF_CHECKED;
  flags = (flags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
  return previous;
}

UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  Lock lock(UserLock());
  std::shared_ptr<Menu> owner;
  size_t index;
  if (!Locate(hMenu, uId, uFlags, &owner, &index)) return kNotFound;
  auto& item = owner->items[index];
  UINT state = item.flags & (kStateBits | kTypeBits);
  if (item.flags & MF_POPUP) {
    auto sub = FindMenu(item.popup);
    // For a popup the high bits hold the submenu's item count: three items with MF_POPUP (0x10)
    // give 0x310.
    state = (state & 0xFF) | ((sub ? static_cast<UINT>(sub->items.size()) : 0) << 8);
  }
  return state;
}

HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos) {
  Lock lock(UserLock());
  auto menu = FindMenu(hMenu);
  // Position only; a command item at that position gives null.
  if (!menu || nPos < 0 || static_cast<size_t>(nPos) >= menu->items.size()) return nullptr;
  auto& item = menu->items[nPos];
  return (item.flags & MF_POPUP) ? item.popup : nullptr;
}

int WINAPI GetMenuItemCount(HMENU hMenu) {
  Lock lock(UserLock());
  auto menu = CheckMenu(hMenu);
  return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
  Lock lock(UserLock());
  auto menu = FindMenu(hMenu);
  if (!menu || nPos < 0 || static_cast<size_t>(nPos) >= menu->items.size()) return kNotFound;
  auto& item = menu->items[nPos];
  return (item.flags & MF_POPUP) ? kNotFound : static_cast<UINT>(item.id);
}

int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
  Lock lock(UserLock());
  std::shared_ptr<Menu> owner;
  size_t index;
  // An item not found returns 0, the same as an empty string.
  if (!Locate(hMenu, uIDItem, flags, &owner, &index)) return 0;
  const std::string& text = owner->items[index].text;
  // With no buffer the full length without the terminator is returned.
  if (!lpString || cchMax <= 0) return static_cast<int>(text.size());
  // At most cchMax-1 characters plus the terminator are copied: "&Open" with cchMax 3 gives "&O"
  // and returns 2.
  lstrcpynA(lpString, text.c_str(), cchMax);
  return lstrlenA(lpString);
}

HMENU WINAPI GetMenu(HWND hWnd) {
  auto window = CheckWindow(hWnd);
  // Child windows use id for something else and have no menu.
  if (!window || (window->style & WS_CHILD)) return nullptr;
  return reinterpret_cast<HMENU>(window->id);
}

BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu) {
  auto window = CheckWindow(hWnd);
  if (!window || (window->style & WS_CHILD)) return FALSE;
  if (hMenu && !IsMenu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // The old menu is not destroyed; a null hMenu removes the bar.
  window->id = reinterpret_cast<UINT_PTR>(hMenu);
  // SWP_FRAMECHANGED makes the frame be recomputed, since the menu bar is part of the non-client
  // area.
  SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL WINAPI DrawMenuBar(HWND hWnd) {
  auto window = CheckWindow(hWnd);
  if (!window) return FALSE;
  // Marks the frame for painting and paints it at once, so the bar shows the current items before
  // returning.
  window->ncPaintPending = true;
  PaintFrameAndEraseNow(hWnd);
  return TRUE;
}

HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert) {
  auto window = CheckWindow(hWnd);
  if (!window) return nullptr;
  // Reverting discards the window's copy; the next non-revert call builds a fresh default one.
  if (bRevert) {
    Lock lock(UserLock());
    if (window->systemMenu) DestroyTreeOf(window->systemMenu);
    window->systemMenu = nullptr;
    return nullptr;
  }
  if (window->systemMenu) return window->systemMenu;
  // The public calls below take the lock themselves, so none is held here.
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenuA(menu, MF_STRING, SC_MOVE, "&Move");
  AppendMenuA(menu, MF_STRING, SC_SIZE, "&Size");
  AppendMenuA(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenuA(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  window->systemMenu = menu;
  return menu;
}

BOOL WINAPI SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
  Lock lock(UserLock());
  auto menu = CheckMenu(hMenu);
  if (!menu) return FALSE;
  // Defaults are cleared on this menu's own items first, so even a failed lookup below leaves the
  // menu with no default.
  for (auto& item : menu->items) item.flags &= ~MF_DEFAULT;
  // Passing -1 just clears the default.
  if (uItem == kNotFound) return TRUE;
  std::shared_ptr<Menu> owner;
  size_t index;
  // A command found only in a submenu is rejected, since the default must be an item of this menu.
  if (!Locate(hMenu, uItem, fByPos ? MF_BYPOSITION : MF_BYCOMMAND, &owner, &index) || owner != menu) return FALSE;
  owner->items[index].flags |= MF_DEFAULT;
  return TRUE;
}

// With TPM_RETURNCMD the chosen id is returned; otherwise it is posted to
// the owner as WM_COMMAND and the answer says whether the menu was shown.
BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
  if (!IsMenu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!CheckWindow(hWnd)) return FALSE;
  UINT chosen = Track(hMenu, uFlags, x, y, hWnd, false);
  // With TPM_RETURNCMD, 0 means nothing was chosen.
  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  // The high word of wParam is 0, marking the command as coming from a menu.
  if (chosen) PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}

BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm) {
  // The exclusion rectangle is passed on, but TrackPopupMenu does not read it.
  return TrackPopupMenu(hMenu, uFlags, x, y, 0, hwnd, lptpm ? &lptpm->rcExclude : nullptr);
}

}  // extern "C"
