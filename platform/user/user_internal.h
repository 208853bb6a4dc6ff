// Helpers the window manager's parts share that are not about its state.
#pragma once

#include "user/user_state.h"

#include <string>

namespace host::user {

void RegisterSystemClasses();
// The class CreateWindowExA would use for this name (or integer atom) in the calling process.
std::shared_ptr<WindowClass> FindClass(LPCSTR name, HINSTANCE instance);
bool SameText(const std::string& a, const std::string& b);  // without regard to case
std::string PropKey(LPCSTR name);
LONG ReadWindowExtra(const std::vector<BYTE>& bytes, int offset);
void WriteWindowExtra(std::vector<BYTE>& bytes, int offset, LONG value);

// Removes a window and its descendants without any message (its thread ended).
void ForgetWindowSilently(HWND hwnd);

MINMAXINFO MinMaxInfo(const Window& window);
// SPI_GETWORKAREA's rectangle: what a maximized top-level window covers.
RECT WorkAreaRect();
void ActivateOtherWindow(HWND leaving);
// Invalidates what a window leaves uncovered in its parent (area in the parent's client coordinates).
void InvalidateUncovered(HWND parent, RECT area, HWND except);

// Scripting and input (script.cpp, input.cpp).
bool RunNextScriptAction();  // true when an action ran
void ReportStuckLoop(const std::string& loopName);
void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, POINT pt, bool raw);
// Takes the first input message for the filter, cooking raw mouse events (input.cpp).
bool TakeInput(ThreadQueue& queue, MSG* out, HWND hwnd, UINT min, UINT max, bool remove);
void RunCaptionButtonLoop(HWND hwnd, LONG hit);
bool MessageInFilter(const MSG& msg, HWND hwnd, UINT min, UINT max);
void WakeThreadOf(HWND hwnd);
int CharacterOfKey(UINT vk);  // the WM_CHAR TranslateMessage makes, -1 for none
void ClearHooks();

// Painting (painting.cpp): the frame and erasure a newly exposed window gets at once.
void PaintFrameAndEraseNow(HWND hwnd);
// While the dialog manager makes a template's controls, each new child of that dialog goes below its
// siblings as it is created (template order is z-order), so a control's WM_CREATE already finds the one
// made before it as its previous window (an up-down's UDS_AUTOBUDDY). Other children go on top.
HWND SetDialogBeingFilled(HWND dialog);  // nullptr when done; returns the one before

// The script's next step when it is meant for a message box or a menu.
enum class StepKind { None, Action, Answer, MenuChoice };
StepKind NextStepKind();
bool TakeScriptedValue(StepKind kind, int* value);
}  // namespace host::user

#include <host/user.h>

namespace host::user {
void RecordMessageBox(const MessageBoxRecord& record);
// While boxes are held (HoldMessageBoxes): keeps the box open until AnswerMessageBox gives one of `buttons`
// and sets `answer`. Returns at once when they are not held.
void WaitForHeldAnswer(const MessageBoxRecord& box, const std::vector<int>& buttons, int* answer);
void RecordTrackedMenu(const TrackedMenu& record);
void RecordHelp(const HelpRequest& record);
void RecordExit(UINT flags);
HBRUSH SysColorBrush(int index);
// The system menu at `at` (screen); `popup` when it comes from a right click (WM_CONTEXTMENU), which tracks it
// as TrackPopupMenu does, rather than from the icon or Alt+Space.
enum class SystemMenuBy { Keyboard, Icon, ContextMenu };
void TrackSystemMenu(HWND hwnd, POINT at, SystemMenuBy by);

// The window a tracked menu is drawn in (menu_window.cpp): shown topmost at `at` as TrackPopupMenu's
// `flags` align it, with the capture, the first item hot when opened by the keyboard; null for an empty menu.
HWND OpenMenuWindow(HMENU menu, HWND owner, POINT at, UINT flags, bool keyboard);
// Input the tracking loop takes out of its queue: keys and mouse belong to the menu while it is open.
enum class MenuInput { NotForMenu, Taken, Done };
MenuInput MenuWindowInput(HWND menuWindow, const MSG& msg, UINT* chosen);
// Hides it, puts back the pixels it covered and destroys it.
void CloseMenuWindow(HWND menuWindow);
// The index of the item that is hot in a tracked menu's window, -1 for none.
int MenuWindowHot(HWND menuWindow);
// Whether a command id anywhere in the menu's tree can be chosen (not grayed, disabled, a separator or a popup).
bool MenuItemChoosable(HMENU menu, UINT id);

// The menu bar (menu_bar.cpp): its items drawn through a DC on the whole window (window coordinates), and its
// loop, started by a press on it (`screen`) or by the keyboard (`letter` 0 for Alt or F10: the first item is
// selected; a mnemonic letter drops its popup down). The keyboard's answers false when the window (or, for a
// child, its top-level window) has no menu bar. Not under UserLock().
void DrawMenuBarItems(HWND hwnd, HDC windowDC);
void DrawMenuBarNow(HWND hwnd);  // through a window DC of its own (window_dcs.cpp)
void TrackMenuBarByMouse(HWND hwnd, POINT screen);
bool TrackMenuBarByKey(HWND hwnd, UINT letter);
bool MenuBarItemRect(HWND hwnd, HMENU menu, UINT position, RECT* screen);

void ResetSystemColors();
void ResetRecords();
void ClearMenus();

// Win95 non-client metrics, the same numbers GetSystemMetrics reports.
inline constexpr int kFrame = 4;        // SM_CXFRAME, SM_CYFRAME
inline constexpr int kDialogFrame = 3;  // SM_CXDLGFRAME
inline constexpr int kBorder = 1;       // SM_CXBORDER
inline constexpr int kEdge = 2;         // SM_CXEDGE
inline constexpr int kCaption = 19;     // SM_CYCAPTION
inline constexpr int kSmallCaption = 15;  // SM_CYSMCAPTION
inline constexpr int kMenuBar = 19;     // SM_CYMENU
inline constexpr int kScrollBar = 16;   // SM_CXVSCROLL, SM_CYHSCROLL
// A minimized window is a caption stub of SM_CXMINIMIZED x SM_CYMINIMIZED, as Windows 95 makes it.
inline constexpr int kIconicWidth = 160, kIconicHeight = 24;
inline constexpr int kMinTrackWidth = 112, kMinTrackHeight = 27;  // SM_CXMINTRACK, SM_CYMINTRACK
inline constexpr int kDoubleClickTime = 500;
inline constexpr int kDoubleClickSize = 4;  // SM_CXDOUBLECLK

// Internal WM_WINDOWPOSCHANGED flags: the client area did not move or change size.
inline constexpr UINT kNoClientSize = 0x0800;
inline constexpr UINT kNoClientMove = 0x1000;

// The deepest visible window under `point` (screen) among `parent`'s children from index `first` on, descending
// as far as client areas reach; NULL when none is there. The lock is held.
HWND DeepestWindowAt(std::shared_ptr<Window> parent, size_t first, POINT point);
// Where mouse input goes that `transparent` let through (HTTRANSPARENT): a lower sibling under the point, else
// the parent. NULL for a top-level window.
HWND WindowBeneath(HWND transparent, POINT point);

}  // namespace host::user
