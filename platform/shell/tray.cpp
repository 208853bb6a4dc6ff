// The task bar and its notification area. The shell is a hosted process of
// its own whose thread owns "Shell_TrayWnd"; Shell_NotifyIconA sends it the
// request, as Windows does, so the change is applied and painted by the time
// the call returns. Clicks on an icon reach the icon's window as its callback
// message (wParam = id, lParam = the mouse message).
#include <host/shell.h>
#include <host/station.h>
#include <host/user.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "kernel/process_table.h"
#include "shell/shell_internal.h"
#include "user/user_state.h"

namespace host::shell {
namespace {

constexpr char kTaskBarClass[] = "Shell_TrayWnd";
constexpr char kNotifyClass[] = "TrayNotifyWnd";
constexpr char kShellImage[] = "C:\\WINDOWS\\EXPLORER.EXE";
// The work area ends 28 pixels above the screen's bottom.
constexpr int kBarHeight = 28;
// The area spans y 3 to 25 of the 28-pixel bar.
constexpr int kAreaTop = 3, kAreaHeight = 22, kAreaMargin = 2;
// A 16-pixel icon in a 20-pixel slot leaves 2 pixels each side; (22 - 16) / 2 puts it 3 pixels
// down.
constexpr int kSlotWidth = 20, kSlotInset = 3, kIconSize = 16;

// Private messages of the task bar (from Shell_NotifyIconA) and the
// notification area (from the control API).
constexpr UINT kNotifyIconRequest = WM_USER + 0x0E0;
// lParam points at a ClickRequest on the sender's stack. It stays valid only because SendMessageA
// waits for the reply.
constexpr UINT kClickRequest = WM_USER + 0x0E1;

// An icon is keyed by its (window, id) pair. flags records which NIF_ fields have ever been set.
// tip holds at most 63 characters plus the NUL.
struct Icon {
  HWND window;
  UINT id;
  UINT flags;
  UINT callbackMessage;
  HICON icon;
  char tip[64];
};

struct NotifyRequest {
  DWORD message;
  NOTIFYICONDATAA data;
};

struct ClickRequest {
  HWND window;
  UINT id;
  user::Button button;
  bool doubleClick;
};

// icons is kept in slot order, left to right. failed lets StartShell stop waiting when the shell's
// thread could not create its windows.
struct TrayState {
  std::mutex lock;
  std::condition_variable started;
  HWND taskBar = nullptr;
  HWND notify = nullptr;
  bool failed = false;
  std::vector<Icon> icons;
};

TrayState& Tray() {
  static TrayState state;
  return state;
}

// Serialises starting the shell; never held by the shell's own thread.
std::mutex& StartLock() {
  static std::mutex lock;
  return lock;
}

// ---- The notification area ----

int AreaWidth(size_t icons) { return 2 * kSlotInset + kSlotWidth * static_cast<int>(icons); }

// Slot i spans x from 3 + 20i; for example, index 2 covers 43 to 63.
RECT SlotRect(size_t index) {  // in the area's client coordinates
  int left = kSlotInset + kSlotWidth * static_cast<int>(index);
  return {left, 0, left + kSlotWidth, kAreaHeight};
}

// Index 0 gives the icon rectangle (5, 3, 21, 19).
RECT IconRect(size_t index) {
  RECT slot = SlotRect(index);
  int left = slot.left + (kSlotWidth - kIconSize) / 2, top = (kAreaHeight - kIconSize) / 2;
  return {left, top, left + kIconSize, top + kIconSize};
}

void PlaceArea(HWND taskBar, HWND notify) {
  // The count is read under the lock and released before SetWindowPos and UpdateWindow. Painting
  // the area takes the same lock again.
  size_t count;
  {
    std::lock_guard lock(Tray().lock);
    count = Tray().icons.size();
  }
  RECT bar;
  GetClientRect(taskBar, &bar);
  // The area is right-aligned. Two icons make it 6 + 40 = 46 wide, starting 48 pixels left of the
  // bar's right edge.
  int width = AreaWidth(count);
  SetWindowPos(notify, nullptr, bar.right - kAreaMargin - width, kAreaTop, width, kAreaHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(notify, nullptr, TRUE);
  // Painting now means a change is visible once the request that caused it returns.
  UpdateWindow(notify);
}

void PaintArea(HWND notify) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(notify, &paint);
  RECT client;
  GetClientRect(notify, &client);
  DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT);
  std::vector<Icon> icons;
  {
    std::lock_guard lock(Tray().lock);
    // Icons are copied out so drawing never holds the lock.
    icons = Tray().icons;
  }
  // Small icons: an icon larger than its slot is drawn shrunk to it.
  for (size_t i = 0; i < icons.size(); ++i) {
    // An entry with no icon leaves its slot blank but keeps its place.
    if (!icons[i].icon) continue;
    RECT rect = IconRect(i);
    DrawIconEx(dc, rect.left, rect.top, icons[i].icon, rect.right - rect.left, rect.bottom - rect.top, 0, nullptr,
               DI_NORMAL);
  }
  EndPaint(notify, &paint);
}

// The icon under a point of the area's client, or -1.
int IconAt(int x, int y) {
  // Slots are half-open. The insets at either end belong to no slot and give -1.
  std::lock_guard lock(Tray().lock);
  for (size_t i = 0; i < Tray().icons.size(); ++i) {
    RECT slot = SlotRect(i);
    if (x >= slot.left && x < slot.right && y >= slot.top && y < slot.bottom) return static_cast<int>(i);
  }
  return -1;
}

// Sends the callback message for one mouse message. An icon whose window is
// gone is dropped when the mouse reaches it, as the shell does.
void Deliver(HWND notify, size_t index, UINT mouseMessage) {
  Icon icon;
  {
    std::lock_guard lock(Tray().lock);
    if (index >= Tray().icons.size()) return;
    // The icon is copied so that the lock is not held during IsWindow or the send.
    icon = Tray().icons[index];
  }
  if (!IsWindow(icon.window)) {
    {
      std::lock_guard lock(Tray().lock);
      auto& icons = Tray().icons;
      // Erases by (window, id) rather than by index, because the list may have changed since the
      // copy.
      icons.erase(std::remove_if(icons.begin(), icons.end(),
                                 [&](const Icon& i) { return i.window == icon.window && i.id == icon.id; }),
                  icons.end());
    }
    PlaceArea(GetParent(notify), notify);
    return;
  }
  // SendNotifyMessageA does not wait for a window on another thread, so a busy program cannot
  // stall the shell. With no callback message set, nothing is sent.
  if (icon.callbackMessage) SendNotifyMessageA(icon.window, icon.callbackMessage, icon.id, mouseMessage);
}

std::vector<UINT> ClickMessages(user::Button button, bool doubleClick) {
  UINT down = WM_LBUTTONDOWN, up = WM_LBUTTONUP, twice = WM_LBUTTONDBLCLK;
  if (button == user::Button::Right) down = WM_RBUTTONDOWN, up = WM_RBUTTONUP, twice = WM_RBUTTONDBLCLK;
  if (button == user::Button::Middle) down = WM_MBUTTONDOWN, up = WM_MBUTTONUP, twice = WM_MBUTTONDBLCLK;
  // A double click is down, up, double-click, up, the order Windows sends for CS_DBLCLKS windows.
  if (doubleClick) return {down, up, twice, up};
  return {down, up};
}

BOOL DeliverClick(HWND notify, const ClickRequest& click) {
  int index = -1;
  {
    std::lock_guard lock(Tray().lock);
    for (size_t i = 0; i < Tray().icons.size(); ++i)
      if (Tray().icons[i].window == click.window && Tray().icons[i].id == click.id) index = static_cast<int>(i);
  }
  // TRUE means only that the icon was found; its window may turn out to be gone in Deliver.
  if (index < 0) return FALSE;
  for (UINT message : ClickMessages(click.button, click.doubleClick)) Deliver(notify, index, message);
  return TRUE;
}

// The range covers moves and the down, up and double-click messages of the three buttons.
bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK; }

LRESULT CALLBACK NotifyAreaProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsMouseMessage(msg)) {
    // The SHORT casts sign-extend the coordinates, so a negative point gives -1 from IconAt.
    int index = IconAt(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
    if (index >= 0) Deliver(hwnd, index, msg);
    return 0;
  }
  switch (msg) {
    case WM_PAINT:
      PaintArea(hwnd);
      return 0;
    case kClickRequest:
      return DeliverClick(hwnd, *reinterpret_cast<const ClickRequest*>(lParam));
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// ---- Icon requests ----

Icon* FindIcon(HWND window, UINT id) {
  // The caller must hold Tray().lock. The pointer is good only until the vector changes.
  for (Icon& icon : Tray().icons)
    if (icon.window == window && icon.id == id) return &icon;
  return nullptr;
}

// Only fields named in uFlags are taken, so NIM_MODIFY without NIF_ICON keeps the old icon.
void TakeFields(Icon& icon, const NOTIFYICONDATAA& data) {
  if (data.uFlags & NIF_MESSAGE) icon.callbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) icon.icon = data.hIcon;
  if (data.uFlags & NIF_TIP) {
    // At most 63 characters, whether or not the caller ended the text.
    size_t length = strnlen(data.szTip, sizeof icon.tip - 1);
    memcpy(icon.tip, data.szTip, length);
    icon.tip[length] = 0;
  }
  // Flags only accumulate and are never cleared by a later request.
  icon.flags |= data.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
}

BOOL ApplyRequest(const NotifyRequest& request) {
  const NOTIFYICONDATAA& data = request.data;
  std::lock_guard lock(Tray().lock);
  Icon* existing = FindIcon(data.hWnd, data.uID);
  switch (request.message) {
    case NIM_ADD: {
      // A second add of the same (window, id) pair is refused, which keeps pairs unique.
      if (existing) return FALSE;
      Icon icon{data.hWnd, data.uID, 0, 0, nullptr, {}};
      TakeFields(icon, data);
      // New icons are appended, so each takes the rightmost slot.
      Tray().icons.push_back(icon);
      return TRUE;
    }
    case NIM_MODIFY:
      if (!existing) return FALSE;
      TakeFields(*existing, data);
      return TRUE;
    case NIM_DELETE:
      if (!existing) return FALSE;
      // The pointer is converted to an index for erase. Later icons shift one slot left.
      Tray().icons.erase(Tray().icons.begin() + (existing - Tray().icons.data()));
      return TRUE;
  }
  return FALSE;
}

// ---- The task bar ----

// The task bar takes the bottom of the screen from the work area.
void PlaceTaskBar(HWND taskBar) {
  // On a 1024 x 768 screen the bar sits at y = 740 and the work area becomes (0, 0, 1024, 740).
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  SetWindowPos(taskBar, nullptr, 0, cy - kBarHeight, cx, kBarHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  user::SetWorkArea({0, 0, cx, cy - kBarHeight});
  // Sent synchronously, so the desktop's view has shrunk before this returns.
  if (HWND desktop = DesktopWindow()) SendMessageA(desktop, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
}

void PaintTaskBar(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  RECT client;
  GetClientRect(hwnd, &client);
  DrawEdge(dc, &client, BDR_RAISEDOUTER, BF_TOP);
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK TaskBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      PaintTaskBar(hwnd);
      return 0;
    case WM_DISPLAYCHANGE:
      PlaceTaskBar(hwnd);
      // The bar is placed first, because the area is placed from the bar's client rectangle.
      PlaceArea(hwnd, NotificationArea());
      return 0;
    case kNotifyIconRequest: {
      // lParam points at the NotifyRequest in Shell_NotifyIconA's frame, which is valid while its
      // SendMessageA waits.
      BOOL done = ApplyRequest(*reinterpret_cast<const NotifyRequest*>(lParam));
      if (done) PlaceArea(hwnd, NotificationArea());
      return done;
    }
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool RegisterShellClasses() {
  WNDCLASSA bar{};
  bar.lpfnWndProc = TaskBarProc;
  bar.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  bar.lpszClassName = kTaskBarClass;
  WNDCLASSA area{};
  // CS_DBLCLKS lets the area receive double-click messages from the real mouse.
  area.style = CS_DBLCLKS;
  area.lpfnWndProc = NotifyAreaProc;
  area.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  area.lpszClassName = kNotifyClass;
  return RegisterClassA(&bar) && RegisterClassA(&area);
}

void Publish(HWND taskBar, HWND notify) {
  std::lock_guard lock(Tray().lock);
  Tray().taskBar = taskBar;
  Tray().notify = notify;
  // A null bar marks failure, so StartShell wakes on that too.
  Tray().failed = !taskBar;
  Tray().started.notify_all();
}

// The shell never waits for input the way a program does, so scripted
// actions stay with the programs under test; it wakes for any queue change.
void WaitForShellWork(unsigned seen) {
  // Waits until the wake counter differs from the value read before draining. A message posted
  // between the drain and the wait is therefore not missed.
  auto queue = user::CurrentQueue();
  auto self = kernel::CurrentThread();
  {
    user::Lock lock(user::UserLock());
    kernel::SignalChanged().wait(lock, [&] { return queue->wake != seen || self->terminateRequested; });
  }
  kernel::EndThreadIfTerminated();
}

unsigned WakeCount() {
  auto queue = user::CurrentQueue();
  user::Lock lock(user::UserLock());
  return queue->wake;
}

// The desktop comes first so it lies lowest and PlaceTaskBar can notify it.
DWORD RunShell() {
  HWND taskBar = nullptr, notify = nullptr;
  // The desktop first: it lies under the task bar and everything else.
  if (CreateDesktop() && RegisterShellClasses()) {
    taskBar =
        CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kTaskBarClass, "",
                        WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    notify = taskBar ? CreateWindowExA(0, kNotifyClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, taskBar, nullptr,
                                       nullptr, nullptr)
                     : nullptr;
  }
  // Any failed creation publishes nulls, so StartShell returns at once with no shell.
  if (!notify) {
    Publish(nullptr, nullptr);
    return 1;
  }
  PlaceTaskBar(taskBar);
  ShowWindow(taskBar, SW_SHOWNA);
  // Publishes only after the bar is placed and shown, so StartShell returns a ready bar.
  Publish(taskBar, notify);
  PlaceArea(taskBar, notify);
  // Startup programs run after publishing, so their Shell_NotifyIconA calls find the running bar.
  RunStartupPrograms();
  for (;;) {
    // Read before draining, for WaitForShellWork's comparison.
    unsigned seen = WakeCount();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<DWORD>(msg.wParam);
      DispatchMessageA(&msg);
    }
    WaitForShellWork(seen);
  }
}

void ResetTray() {
  std::lock_guard lock(Tray().lock);
  Tray().taskBar = Tray().notify = nullptr;
  Tray().failed = false;
  Tray().icons.clear();
  // Startup programs are forgotten together with the tray when the station resets.
  ForgetStartupPrograms();
}

struct Registration {
  Registration() { RegisterStationHook(StationStage::Tray, ResetTray, ResetTray); }
} registration;

}  // namespace

HWND TaskBarWindow() {
  std::lock_guard lock(Tray().lock);
  return Tray().taskBar && IsWindow(Tray().taskBar) ? Tray().taskBar : nullptr;
}

HWND NotificationArea() {
  std::lock_guard lock(Tray().lock);
  return Tray().notify && IsWindow(Tray().notify) ? Tray().notify : nullptr;
}

HWND StartShell() {
  std::lock_guard start(StartLock());
  // An existing shell is returned as it is, with no second process.
  if (HWND running = TaskBarWindow()) return running;
  {
    std::lock_guard lock(Tray().lock);
    Tray().taskBar = Tray().notify = nullptr;
    Tray().failed = false;
  }
  auto process = kernel::NewProcess(kShellImage, kShellImage);
  kernel::StartThread(process, RunShell, false);
  std::unique_lock lock(Tray().lock);
  // Returns null if nothing is published within ten seconds, or if the shell reports failure.
  Tray().started.wait_for(lock, std::chrono::seconds(10), [] { return Tray().taskBar || Tray().failed; });
  return Tray().taskBar;
}

std::vector<TrayIcon> TrayIcons() {
  HWND notify = NotificationArea();
  RECT area{};
  // Without an area, area stays zero and the rectangles stay in the area's client coordinates.
  if (notify) GetWindowRect(notify, &area);
  std::vector<TrayIcon> out;
  std::lock_guard lock(Tray().lock);
  for (size_t i = 0; i < Tray().icons.size(); ++i) {
    const Icon& icon = Tray().icons[i];
    RECT rect = IconRect(i);
    // Moves the icon rectangle into screen coordinates.
    OffsetRect(&rect, area.left, area.top);
    out.push_back({icon.window, icon.id, icon.flags, icon.callbackMessage, icon.icon, icon.tip, rect});
  }
  return out;
}

bool ClickTrayIcon(HWND window, UINT id, user::Button button, bool doubleClick) {
  HWND notify = NotificationArea();
  if (!notify) return false;
  ClickRequest click{window, id, button, doubleClick};
  // False when there is no shell or no icon with that (window, id).
  return SendMessageA(notify, kClickRequest, 0, reinterpret_cast<LPARAM>(&click)) != 0;
}

}  // namespace host::shell

extern "C" BOOL WINAPI Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA lpData) {
  // A cbSize smaller than this NOTIFYICONDATAA is refused.
  if (!lpData || lpData->cbSize < sizeof(NOTIFYICONDATAA)) return FALSE;
  if (dwMessage != NIM_ADD && dwMessage != NIM_MODIFY && dwMessage != NIM_DELETE) return FALSE;
  // An icon must belong to a window that can receive its callbacks.
  if (dwMessage == NIM_ADD && !IsWindow(lpData->hWnd)) return FALSE;
  // Only an addition needs the shell; without it there is nothing to change.
  HWND taskBar = dwMessage == NIM_ADD ? host::shell::StartShell() : host::shell::TaskBarWindow();
  if (!taskBar) return FALSE;
  // The shell works on this copy. cbSize is normalised, since a larger caller struct is copied
  // only as far as this one.
  host::shell::NotifyRequest request{dwMessage, *lpData};
  request.data.cbSize = sizeof(NOTIFYICONDATAA);
  // SendMessageA waits for the shell's thread, which applies and paints the change before
  // replying.
  return SendMessageA(taskBar, host::shell::kNotifyIconRequest, 0, reinterpret_cast<LPARAM>(&request)) != 0;
}
