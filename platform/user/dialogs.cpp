// The dialog manager: dialogs made from DLGTEMPLATE/DLGTEMPLATEEX (modeless
// and modal), DefDlgProcA's rules, dialog units, and the Get/Set helpers
// programs use on dialog items. Controls are reached only through messages,
// so any class that answers them as a Windows control does works here.
#include "user/dialogs.h"

#include <host/station.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <map>
#include <optional>

#include "kernel/resources.h"
#include "user/dialog_template.h"
#include "user/user_internal.h"

namespace host::user {
namespace {

// Builds dialog windows from parsed DLGTEMPLATE data and gives them DefDlgProcA's default
// handling. CreateDialogFromTemplate converts dialog units to pixels with base units from the
// template font or the system font, creates the window hidden, then creates the controls in
// template order, and then sends WM_INITDIALOG. Each dialog's state sits in a map keyed by HWND
// and guarded by UserLock. DialogStateOf creates that state lazily, and DefDlgProcA erases it at
// WM_NCDESTROY together with the font the template created. RunModal adds a loop that disables the
// root owner until EndDialog marks the state ended, and the item helpers reach controls only
// through messages.
constexpr ATOM kDialogAtom = 32770;

// A function-local static, built on first use; every access in this file holds UserLock.
std::map<HWND, std::shared_ptr<DialogState>>& States() {
  static std::map<HWND, std::shared_ptr<DialogState>> states;
  return states;
}

// Gives #32770 DefDlgProcA as its procedure and DLGWINDOWEXTRA extra bytes, so plain dialogs have
// the DWL_DLGPROC and DWL_MSGRESULT slots that HasDialogExtra tests for.
void RegisterDialogClass() {
  Lock lock(UserLock());
  auto cls = std::make_shared<WindowClass>();
  cls->atom = kDialogAtom;
  cls->name = "#32770";
  cls->style = CS_DBLCLKS | CS_SAVEBITS;
  cls->proc = DefDlgProcA;
  cls->wndExtra = DLGWINDOWEXTRA;
  cls->system = true;
  WindowManager().classes.push_back(cls);
}

// A static object whose constructor hooks the Graphics stage: the first hook registers the class
// and empties the state map, and the second hook only empties the map.
struct Registration {
  Registration() {
    // After USER's own boot (30), which starts with an empty class list.
    RegisterStationHook(
        StationStage::Graphics,
        [] {
          RegisterDialogClass();
          Lock lock(UserLock());
          States().clear();
        },
        [] {
          Lock lock(UserLock());
          States().clear();
        });
  }
} registration;

// The dialog base units of a font: the average width of the letters and the font's height.
SIZE BaseUnitsOf(HFONT font) {
  SIZE units{};
  HDC dc = GetDC(nullptr);
  // Without a DC the result is 0 by 0, which callers treat as a failure and replace with other
  // units.
  if (!dc) return units;
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  SIZE extent{};
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // The extent of 52 letters divided by 26 is twice the average width, so adding one and halving
  // rounds to the nearest pixel: an extent of 390 gives 15, then (15+1)/2 = 8 for an average of
  // 7.5.
  if (GetTextMetricsA(dc, &tm) && GetTextExtentPoint32A(dc, kLetters, 52, &extent))
    units = {(extent.cx / 26 + 1) / 2, tm.tmHeight};
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return units;
}

// Points become a negative height, which asks for character height: 8 pt at 96 dpi gives
// -MulDiv(8, 96, 72) = -11. A weight of zero becomes FW_NORMAL, and a missing DC or zero caps
// value counts as 96 dpi.
HFONT CreateTemplateFont(const DialogTemplate& t) {
  HDC dc = GetDC(nullptr);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  int height = -MulDiv(t.pointSize, dpi ? dpi : 96, 72);
  int weight = t.weight ? t.weight : FW_NORMAL;
  return CreateFontA(height, 0, 0, 0, weight, t.italic, FALSE, FALSE, t.charset, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, t.typeface.c_str());
}

// A dialog whose class has fewer extra bytes has no DWL slots, so its procedure is read from
// DialogState and a handled message answers 0.
bool HasDialogExtra(HWND hwnd) { return GetClassLongA(hwnd, GCL_CBWNDEXTRA) >= DLGWINDOWEXTRA; }

// DWL_DLGPROC wins when it exists, so SetWindowLongA on that slot replaces the procedure for later
// messages.
DLGPROC ProcOf(HWND hwnd, const DialogState& state) {
  if (HasDialogExtra(hwnd)) return reinterpret_cast<DLGPROC>(GetWindowLongA(hwnd, DWL_DLGPROC));
  return state.proc;
}

LONG MessageResult(HWND hwnd) { return HasDialogExtra(hwnd) ? GetWindowLongA(hwnd, DWL_MSGRESULT) : 0; }

void ResetMessageResult(HWND hwnd) {
  if (HasDialogExtra(hwnd)) SetWindowLongA(hwnd, DWL_MSGRESULT, 0);
}

// The messages whose answer is the dialog procedure's own return value, not DWL_MSGRESULT.
bool ReturnsProcedureValue(UINT msg) {
  switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
  }
  return false;
}

// Only a focus inside the dialog is remembered; otherwise the earlier saved handle stays.
void SaveFocus(HWND hDlg, DialogState& state) {
  HWND focus = GetFocus();
  if (focus && IsChild(hDlg, focus)) state.savedFocus = focus;
}

// A control that already has the focus (WM_INITDIALOG put it there) keeps it.
void RestoreFocus(HWND hDlg, DialogState& state) {
  HWND focus = GetFocus();
  if (focus && IsChild(hDlg, focus)) return;
  HWND target = state.savedFocus;
  // The saved control is used only if it is still a live, enabled child with WS_VISIBLE; otherwise
  // the first tab stop gets the focus.
  if (!target || !IsWindow(target) || !IsChild(hDlg, target) || !IsWindowEnabled(target) ||
      !(GetWindowLongA(target, GWL_STYLE) & WS_VISIBLE))
    target = GetNextDlgTabItem(hDlg, nullptr, FALSE);
  if (target) DialogSetFocus(hDlg, target);
}

// The brush comes from the dialog's own WM_CTLCOLORDLG, whose procedure value passes straight
// through DefDlgProcA; a null answer falls back to the button-face brush.
LRESULT EraseDialog(HWND hDlg, HDC dc) {
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageA(hDlg, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hDlg)));
  if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
  RECT client;
  GetClientRect(hDlg, &client);
  FillRect(dc, &client, brush);
  return TRUE;
}

// WM_CLOSE is Cancel: a disabled Cancel button refuses it.
void CloseAsCancel(HWND hDlg) {
  HWND cancel = GetDlgItem(hDlg, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) {
    MessageBeep(0);
    return;
  }
  // Posted, so it runs after the current message; lParam is the Cancel button, or null when the
  // dialog has none.
  PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
}

// Runs only for messages the dialog procedure left unhandled; anything not listed goes to
// DefWindowProcA.
LRESULT DefaultDialogMessage(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam, DialogState& state) {
  switch (msg) {
    case WM_ERASEBKGND:
      return EraseDialog(hDlg, reinterpret_cast<HDC>(wParam));
    case WM_SHOWWINDOW:
      // Hiding records the focus so that a later activation or WM_SETFOCUS can put it back.
      if (!wParam) SaveFocus(hDlg, state);
      return DefWindowProcA(hDlg, msg, wParam, lParam);
    case WM_ACTIVATE:
      // Deactivation saves the focus; activation restores it unless the dialog is minimized.
      if (LOWORD(wParam) == WA_INACTIVE)
        SaveFocus(hDlg, state);
      else if (!IsIconic(hDlg))
        RestoreFocus(hDlg, state);
      return 0;
    case WM_SETFOCUS:
      RestoreFocus(hDlg, state);
      return 0;
    case DM_GETDEFID: {
      // With default ID 1 the answer is MAKELONG(1, DC_HASDEFID); with no default it is 0.
      WORD id = DefaultButtonId(hDlg);
      return id ? MAKELONG(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
      SetDefaultButton(hDlg, static_cast<WORD>(wParam));
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target;
      // A nonzero LOWORD(lParam) means wParam is the control itself; otherwise a nonzero wParam
      // moves to the previous tab stop instead of the next one.
      if (LOWORD(lParam))
        target = reinterpret_cast<HWND>(wParam);
      else
        target = GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
      if (target && IsChild(hDlg, target)) DialogSetFocus(hDlg, target);
      return 0;
    }
    case WM_CLOSE:
      CloseAsCancel(hDlg);
      return 0;
    case WM_GETFONT:
      // The dialog's font handle is only recorded here; ownedFont alone decides what is deleted.
      return reinterpret_cast<LRESULT>(state.font);
    case WM_SETFONT:
      state.font = reinterpret_cast<HFONT>(wParam);
      return 0;
  }
  return DefWindowProcA(hDlg, msg, wParam, lParam);
}

// The dialog's state and template font go with its window, whatever its procedure answered.
void ForgetDialog(HWND hDlg, const DialogState& state) {
  // The handle is copied out before the entry is erased, and DeleteObject runs after the lock is
  // released.
  HFONT owned = state.ownedFont;
  {
    Lock lock(UserLock());
    States().erase(hDlg);
  }
  if (owned) DeleteObject(owned);
}

// A fresh state uses the system base units and whatever default push button exists so far, and it
// is inserted under the lock.
std::shared_ptr<DialogState> NewState(HWND hwnd) {
  auto state = std::make_shared<DialogState>();
  state->baseUnits = SystemDialogBaseUnits();
  state->defaultId = FirstDefaultPushButton(hwnd);
  Lock lock(UserLock());
  States()[hwnd] = state;
  return state;
}

// Template position and size in dialog units to the window's rectangle in pixels.
RECT DialogWindowRect(const DialogTemplate& t, SIZE units, DWORD style, DWORD exStyle, bool menu, HWND parent) {
  // A width of 200 units with units.cx of 7 gives MulDiv(200, 7, 4) = 350 pixels, and a height of
  // 100 with units.cy of 16 gives 200. AdjustWindowRectEx then grows the rectangle to the outer
  // frame, which makes left and top negative.
  RECT rect{0, 0, MulDiv(t.cx, units.cx, 4), MulDiv(t.cy, units.cy, 8)};
  AdjustWindowRectEx(&rect, style, menu, exStyle);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // Adding the negative frame offsets puts the client area, not the frame, at the template's x and
  // y.
  POINT at{MulDiv(t.x, units.cx, 4) + rect.left, MulDiv(t.y, units.cy, 8) + rect.top};
  if (!(style & WS_CHILD)) {
    RECT desk;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &desk, 0);
    // DS_CENTERMOUSE wins over DS_CENTER, which wins over placing the dialog relative to the
    // parent's client origin.
    if (style & DS_CENTERMOUSE) {
      POINT cursor;
      GetCursorPos(&cursor);
      at = {cursor.x - width / 2, cursor.y - height / 2};
    } else if (style & DS_CENTER) {
      at = {desk.left + (desk.right - desk.left - width) / 2, desk.top + (desk.bottom - desk.top - height) / 2};
    } else if (parent && !(style & DS_ABSALIGN)) {
      POINT origin{0, 0};
      ClientToScreen(parent, &origin);
      at.x += origin.x;
      at.y += origin.y;
    }
    // A top-level dialog is kept on the screen.
    if (at.x + width > desk.right) at.x = desk.right - width;
    if (at.y + height > desk.bottom) at.y = desk.bottom - height;
    if (at.x < desk.left) at.x = desk.left;
    if (at.y < desk.top) at.y = desk.top;
  }
  return {at.x, at.y, at.x + width, at.y + height};
}

// An empty name gives the dialog class, and an ordinal is passed as an atom. A text name points
// into the template, so it is valid only while the template lives.
LPCSTR ClassArgument(const TemplateName& name) {
  if (name.empty()) return WC_DIALOG;
  if (name.isOrdinal) return MAKEINTRESOURCEA(name.ordinal);
  return name.text.c_str();
}

// The menu loads from the dialog's own instance; the caller owns it and destroys it if window
// creation fails.
HMENU TemplateMenu(HINSTANCE instance, const TemplateName& menu) {
  if (menu.empty()) return nullptr;
  return LoadMenuA(instance, menu.isOrdinal ? MAKEINTRESOURCEA(menu.ordinal) : menu.text.c_str());
}

// Returns false when a control's creation destroyed the dialog, or when a control failed without
// DS_NOFAILCREATE; with that style a failed control is skipped.
bool CreateControlsInOrder(HWND hDlg, HINSTANCE instance, const DialogTemplate& t, const DialogState& state) {
  for (const auto& item : t.items) {
    std::string cls = ControlClassName(item.cls);
    // An ordinal title names a resource (an SS_ICON static's icon): "#id", as LoadIconA takes it.
    std::string title = item.title.isOrdinal ? "#" + std::to_string(item.title.ordinal) : item.title.text;
    SIZE u = state.baseUnits;
    // Dialogs have the 3-D look: a control's plain border becomes a sunken edge.
    DWORD style = item.style | WS_CHILD, exStyle = item.exStyle | WS_EX_NOPARENTNOTIFY;
    if (style & WS_BORDER) {
      style &= ~WS_BORDER;
      exStyle |= WS_EX_CLIENTEDGE;
    }
    // x and cx scale by units.cx/4 and y and cy by units.cy/8, as for the dialog itself. Template
    // creation data goes in as lpParam only when present.
    HWND control = CreateWindowExA(exStyle, cls.c_str(), title.c_str(), style, MulDiv(item.x, u.cx, 4),
                                   MulDiv(item.y, u.cy, 8), MulDiv(item.cx, u.cx, 4), MulDiv(item.cy, u.cy, 8), hDlg,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance,
                                   item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data()));
    if (!IsWindow(hDlg)) return false;
    if (!control) {
      if (t.style & DS_NOFAILCREATE) continue;
      return false;
    }
    {
      // Template order is tab order: each control goes below the ones before it.
      Lock lock(UserLock());
      if (auto parent = FindWindowPtr(hDlg)) InsertInZOrder(*parent, control, HWND_BOTTOM);
    }
    if (item.helpId) SetWindowContextHelpId(control, item.helpId);
    // lParam FALSE asks the control not to redraw.
    if (state.font) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  }
  return true;
}

// SetDialogBeingFilled returns the previous value, which is put back afterwards so nested dialog
// creation unwinds correctly.
bool CreateControls(HWND hDlg, HINSTANCE instance, const DialogTemplate& t, const DialogState& state) {
  HWND outer = SetDialogBeingFilled(hDlg);  // a control may make a dialog of its own while it is created
  bool made = CreateControlsInOrder(hDlg, instance, t, state);
  SetDialogBeingFilled(outer);
  return made;
}

}  // namespace

SIZE SystemDialogBaseUnits() {
  SIZE units = BaseUnitsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  // 8 by 16 is used only when the system font cannot be measured.
  if (units.cx <= 0 || units.cy <= 0) units = {8, 16};
  return units;
}

// Returns a shared copy that stays usable after the map entry is erased.
std::shared_ptr<DialogState> FindDialogState(HWND hDlg) {
  Lock lock(UserLock());
  auto found = States().find(hDlg);
  return found == States().end() ? nullptr : found->second;
}

// Any live window gets a state on first use, even one not made from a template; a dead handle gets
// null.
std::shared_ptr<DialogState> DialogStateOf(HWND hDlg) {
  if (auto state = FindDialogState(hDlg)) return state;
  if (!IsWindow(hDlg)) return nullptr;
  return NewState(hDlg);
}

// Creation in Windows' order: the dialog window (its procedure does not see
// WM_CREATE), WM_SETFONT, the controls each followed by its WM_SETFONT, then
// WM_INITDIALOG, whose TRUE puts the focus on the first tab stop.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param) {
  HFONT font = (t.style & DS_SETFONT) ? CreateTemplateFont(t) : nullptr;
  // A template font that measures as zero falls back to the system units, just as no font does.
  SIZE units = font ? BaseUnitsOf(font) : SystemDialogBaseUnits();
  if (units.cx <= 0 || units.cy <= 0) units = SystemDialogBaseUnits();
  DWORD style = t.style, exStyle = t.exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if ((style & DS_SYSMODAL) && !(style & DS_CONTROL)) exStyle |= WS_EX_TOPMOST;  // Win32's system-modal dialog
  if (style & DS_CONTROL) {
    // DS_CONTROL turns the dialog into a captionless child that tab navigation can enter.
    style = (style & ~(WS_CAPTION | WS_SYSMENU)) | WS_CHILD;
    exStyle |= WS_EX_CONTROLPARENT;
  }
  // A child's HMENU argument is its ID, so children never load the template menu.
  HMENU menu = (style & WS_CHILD) ? nullptr : TemplateMenu(instance, t.menu);
  RECT rect = DialogWindowRect(t, units, style, exStyle, menu != nullptr, parent);
  // WS_VISIBLE is removed, so the dialog is shown only after its controls and WM_INITDIALOG.
  HWND hwnd =
      CreateWindowExA(exStyle, ClassArgument(t.cls), t.caption.c_str(), style & ~WS_VISIBLE, rect.left, rect.top,
                      rect.right - rect.left, rect.bottom - rect.top, parent, menu, instance, nullptr);
  if (!hwnd) {
    if (menu) DestroyMenu(menu);
    if (font) DeleteObject(font);
    return nullptr;
  }
  // Messages sent during CreateWindowExA have usually made the state already through DefDlgProcA;
  // its fields are overwritten here.
  auto state = DialogStateOf(hwnd);
  if (!state) return nullptr;
  state->baseUnits = units;
  // ownedFont is deleted by ForgetDialog when the window reaches WM_NCDESTROY, including when a
  // failed creation below destroys it.
  state->font = state->ownedFont = font;
  state->proc = proc;
  if (t.helpId) SetWindowContextHelpId(hwnd, t.helpId);
  // Until this point the procedure is unknown, which is why it does not see WM_CREATE.
  if (HasDialogExtra(hwnd)) SetWindowLongA(hwnd, DWL_DLGPROC, reinterpret_cast<LONG>(proc));
  if (font) SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  if (!IsWindow(hwnd) || !CreateControls(hwnd, instance, t, *state)) {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return nullptr;
  }
  // Recomputed because NewState ran before any control existed.
  state->defaultId = FirstDefaultPushButton(hwnd);
  HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
  // A nonzero answer puts the focus on the first tab stop, found again because WM_INITDIALOG may
  // have changed the controls.
  if (SendMessageA(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(hwnd)) {
    first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    if (first) DialogSetFocus(hwnd, first);
  }
  if (!IsWindow(hwnd)) return nullptr;
  if (style & WS_VISIBLE) {
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
  }
  // DS_SETFOREGROUND: brought to the foreground once shown (a modal dialog when its loop shows it).
  if ((style & DS_SETFOREGROUND) && !(style & WS_CHILD) && IsWindowVisible(hwnd)) SetForegroundWindow(hwnd);
  return hwnd;
}

namespace {

// A missing resource returns nullopt without setting an error here; unparsable bytes set
// ERROR_RESOURCE_DATA_NOT_FOUND.
std::optional<DialogTemplate> TemplateResource(HINSTANCE instance, LPCSTR name) {
  kernel::ResourceBytes bytes = kernel::FindResourceBytes(instance, name, RT_DIALOG);
  if (!bytes) return std::nullopt;
  auto parsed = ParseDialogTemplate(bytes.data, bytes.size);
  if (!parsed) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return parsed;
}

// The top-level window of `parent`: a child of the desktop is one itself, so the desktop is never disabled.
HWND RootOwner(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd) || hwnd == GetDesktopWindow()) return nullptr;
  while ((GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) && GetParent(hwnd) != GetDesktopWindow()) hwnd = GetParent(hwnd);
  return hwnd;
}

// Read under the lock because EndDialog writes it under the lock.
bool Ended(const DialogState& state) {
  Lock lock(UserLock());
  return state.ended;
}

// The modal loop: the owner is disabled while the dialog runs; a scripted
// test that leaves the loop with nothing to do (stuck) ends it as Cancel.
INT_PTR RunModal(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param) {
  HWND owner = RootOwner(parent);
  HWND hwnd = CreateDialogFromTemplate(instance, t, owner, proc, param);
  if (!hwnd) return -1;
  auto state = DialogStateOf(hwnd);
  // Only an owner this call disabled is re-enabled later; one that was already disabled stays
  // disabled.
  bool disabledOwner = owner && IsWindowEnabled(owner);
  if (disabledOwner) EnableWindow(owner, FALSE);
  // Shows a template without WS_VISIBLE, unless WM_INITDIALOG already ended the dialog.
  if (!Ended(*state) && IsWindow(hwnd) && !IsWindowVisible(hwnd)) {
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    if ((t.style & DS_SETFOREGROUND) && IsWindow(hwnd)) SetForegroundWindow(hwnd);
  }
  std::string loopName = "DialogBox \"" + t.caption + "\"";
  EnterModalLoop(loopName);
  while (!Ended(*state) && IsWindow(hwnd)) {
    MSG msg;
    // A failed fetch ends the dialog as IDCANCEL, unless EndDialog already set a result.
    if (!ModalGetMessage(&msg, loopName.c_str())) {
      Lock lock(UserLock());
      if (!state->ended) {
        state->ended = true;
        state->result = IDCANCEL;
      }
      break;
    }
    // IsDialogMessageA handles the dialog's keyboard navigation; other messages are translated and
    // dispatched as usual.
    if (!IsDialogMessageA(hwnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  LeaveModalLoop();
  // The owner is enabled again before the dialog is destroyed.
  if (disabledOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
  INT_PTR result;
  {
    Lock lock(UserLock());
    // A dialog destroyed without EndDialog returns 0.
    result = state->ended ? state->result : 0;
  }
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  return result;
}

// Text to a number as GetDlgItemInt reads it: blanks, a sign (signed only),
// digits, blanks; anything else, or a value out of range, does not translate.
bool ParseDialogInt(const std::string& text, bool isSigned, UINT* value) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (isSigned && at < text.size() && text[at] == '-') {
    negative = true;
    ++at;
  }
  size_t digits = at;
  unsigned long long number = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    number = number * 10 + (text[at] - '0');
    // The limit is checked after each digit, so the next multiply by 10 never overflows 64 bits.
    if (number > 0xFFFFFFFFull) return false;
    ++at;
  }
  // Empty text, or a lone "-", has no digits and fails.
  if (at == digits) return false;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at != text.size()) return false;
  if (isSigned) {
    // "-2147483648" is accepted and stored as 0x80000000, "2147483648" is rejected, and unsigned
    // text goes up to 4294967295. "-0" gives 0.
    if (negative ? number > 0x80000000ull : number > static_cast<unsigned long long>(INT_MAX)) return false;
    *value = static_cast<UINT>(negative ? -static_cast<long long>(number) : static_cast<long long>(number));
  } else {
    *value = static_cast<UINT>(number);
  }
  return true;
}

}  // namespace

}  // namespace host::user

using namespace host::user;

extern "C" {

HWND WINAPI CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  // A template that does not parse fails with ERROR_INVALID_PARAMETER and a null window.
  auto parsed = ParseDialogTemplate(reinterpret_cast<const BYTE*>(lpTemplate), 0);
  if (!parsed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateDialogFromTemplate(hInstance, *parsed, hWndParent, lpDialogFunc, dwInitParam);
}

HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
  // Any error was already set by TemplateResource.
  auto parsed = TemplateResource(hInstance, lpTemplateName);
  if (!parsed) return nullptr;
  return CreateDialogFromTemplate(hInstance, *parsed, hWndParent, lpDialogFunc, dwInitParam);
}

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  // Failure returns -1, the same value RunModal returns when it cannot create the dialog.
  auto parsed = ParseDialogTemplate(reinterpret_cast<const BYTE*>(hDialogTemplate), 0);
  if (!parsed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return RunModal(hInstance, *parsed, hWndParent, lpDialogFunc, dwInitParam);
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
  auto parsed = TemplateResource(hInstance, lpTemplateName);
  if (!parsed) return -1;
  return RunModal(hInstance, *parsed, hWndParent, lpDialogFunc, dwInitParam);
}

// Only marks the dialog: its modal loop ends once the current message is
// handled. The posted WM_NULL wakes a loop that is waiting.
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  if (!IsWindow(hDlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A live window without a state gets one here, so any window can record an end result.
  auto state = DialogStateOf(hDlg);
  {
    Lock lock(UserLock());
    state->ended = true;
    state->result = nResult;
  }
  PostMessageA(hDlg, WM_NULL, 0, 0);
  return TRUE;
}

// DWL_MSGRESULT is reset before the dialog procedure runs, so an answer set
// for one message never leaks into the next.
LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto state = DialogStateOf(hDlg);
  if (!state) return 0;
  // Cleared on every message, before the procedure runs.
  ResetMessageResult(hDlg);
  DLGPROC proc = ProcOf(hDlg, *state);
  // No procedure counts as unhandled, so the default handling applies.
  INT_PTR handled = proc ? proc(hDlg, Msg, wParam, lParam) : FALSE;
  // The procedure sees WM_NCDESTROY first; then the state and owned font are dropped, and the
  // default handling always runs, whatever the procedure answered.
  if (Msg == WM_NCDESTROY) {
    ForgetDialog(hDlg, *state);
    return DefWindowProcA(hDlg, Msg, wParam, lParam);
  }
  if (!handled) {
    // A procedure that destroyed its own window gets no default handling.
    if (!IsWindow(hDlg)) return 0;
    return DefaultDialogMessage(hDlg, Msg, wParam, lParam, *state);
  }
  if (ReturnsProcedureValue(Msg)) return handled;
  return IsWindow(hDlg) ? MessageResult(hDlg) : 0;
}

// Uses the dialog's own base units when it has a state, without creating one, and the system units
// otherwise. Right = 100 with units.cx of 6 becomes 150.
BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
  if (!lpRect) return FALSE;
  if (!IsWindow(hDlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  auto state = FindDialogState(hDlg);
  SIZE u = state ? state->baseUnits : SystemDialogBaseUnits();
  lpRect->left = MulDiv(lpRect->left, u.cx, 4);
  lpRect->right = MulDiv(lpRect->right, u.cx, 4);
  lpRect->top = MulDiv(lpRect->top, u.cy, 8);
  lpRect->bottom = MulDiv(lpRect->bottom, u.cy, 8);
  return TRUE;
}

// Always the system font's units, never a dialog's template font.
LONG WINAPI GetDialogBaseUnits(void) {
  SIZE units = SystemDialogBaseUnits();
  return MAKELONG(units.cx, units.cy);
}

BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  return control ? SetWindowTextA(control, lpString) : FALSE;
}

UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
  // The buffer is emptied first, so a missing control still leaves an empty string.
  if (lpString && cchMax > 0) lpString[0] = '\0';
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  if (!control) return 0;
  return static_cast<UINT>(GetWindowTextA(control, lpString, cchMax));
}

// A signed value prints its bits as int, so 0xFFFFFFFF becomes "-1". Sixteen bytes hold the
// longest text, "-2147483648" plus its terminator.
BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  char text[16];
  if (bSigned)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(uValue));
  else
    std::snprintf(text, sizeof text, "%u", uValue);
  return SetDlgItemTextA(hDlg, nIDDlgItem, text);
}

UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  // lpTranslated stays FALSE and the result is 0 unless the whole text parses.
  if (lpTranslated) *lpTranslated = FALSE;
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  if (!control) return 0;
  int length = GetWindowTextLengthA(control);
  // One byte more than the reported length leaves room for the terminator, and the string is then
  // cut to the count actually copied.
  std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  int got = GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  UINT value = 0;
  if (!ParseDialogInt(text, bSigned != FALSE, &value)) return 0;
  if (lpTranslated) *lpTranslated = TRUE;
  return value;
}

LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  return control ? SendMessageA(control, Msg, wParam, lParam) : 0;
}

// Through BM_SETCHECK only: the button changes state without a BN_CLICKED.
BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND control = GetDlgItem(hDlg, nIDButton);
  if (!control) return FALSE;
  SendMessageA(control, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

// A missing control reads as 0, because SendDlgItemMessageA returns 0 for it.
UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  return static_cast<UINT>(SendDlgItemMessageA(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  if (!IsWindow(hDlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The children are collected first because BM_SETCHECK may run code that reorders or destroys
  // siblings.
  std::vector<HWND> children;
  for (HWND child = GetWindow(hDlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
  for (HWND child : children) {
    int id = GetDlgCtrlID(child);
    // Every direct child whose ID is in the inclusive range is set, whether it is a radio button
    // or not. If the ID to check lies outside the range, all of them are unchecked.
    if (id < nIDFirstButton || id > nIDLastButton || !IsWindow(child)) continue;
    SendMessageA(child, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

}  // extern "C"
