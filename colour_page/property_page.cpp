/*
 * Runs a property page as a C++ object. The constructor fills a PROPSHEETPAGEA whose lParam is the
 * object itself. On WM_INITDIALOG, DialogProc recovers the object from that lParam, stores it in
 * DWL_USER, calls OnInitDialog and then builds the page background. After that, Dispatch hands
 * each message to a virtual handler, and OnNotify turns PSN_* codes into the results the sheet
 * reads from DWL_MSGRESULT. When a background is built, the fourteen controls in kTransparent are
 * subclassed to draw over it. PageCallback deletes the object when the sheet releases the page.
 */
#include "property_page.h"

#include "m_color_ids.h"

namespace clrcpl {
namespace {

// The trackbars repaint their channels in the new colours when told.
constexpr int kSysColourListeners[] = {IDC_RED, IDC_BLUE, IDC_GREEN, IDC_WHITE};

struct TransparentControl {
  int id;
  WNDPROC procedure;
};
// Entry i pairs with transparentPrevious_[i] and transparentTexts_[i]: that slot keeps the
// control's previous window procedure and its text.
constexpr TransparentControl kTransparent[] = {
    {IDC_RED_VALUE, TransparentLabelProc},
    {IDC_GREEN_VALUE, TransparentLabelProc},
    {IDC_BLUE_VALUE, TransparentLabelProc},
    {IDC_WARMER, TransparentLabelProc},
    {IDC_COOLER, TransparentLabelProc},
    {IDC_DARKER, TransparentLabelProc},
    {IDC_LIGHTER, TransparentLabelProc},
    {IDC_RED_NAME, TransparentLabelProc},
    {IDC_GREEN_NAME, TransparentLabelProc},
    {IDC_BLUE_NAME, TransparentLabelProc},
    {IDC_GAMMA_FRAME, TransparentGroupBoxProc},
    {IDC_WHITE_FRAME, TransparentGroupBoxProc},
    {IDC_DEFAULTS_FRAME, TransparentGroupBoxProc},
    {IDC_LINK, TransparentCheckBoxProc},
};

// Null until InitDialog has stored the page, so messages that arrive earlier are left to the
// dialog manager.
PropertyPage* PageOf(HWND dialog) { return reinterpret_cast<PropertyPage*>(GetWindowLongA(dialog, DWL_USER)); }

}  // namespace

PropertyPage::PropertyPage(HINSTANCE resources, int templateId, int iconId) {
  ZeroMemory(&sheetPage_, sizeof(sheetPage_));
  sheetPage_.dwSize = sizeof(sheetPage_);
  // PSP_USECALLBACK makes the sheet call PageCallback on creation and release. PSP_USEICONID makes
  // pszIcon a resource id looked up in hInstance.
  sheetPage_.dwFlags = PSP_USECALLBACK | PSP_USEICONID;
  sheetPage_.hInstance = resources;
  sheetPage_.pszTemplate = MAKEINTRESOURCEA(templateId);
  sheetPage_.pszIcon = MAKEINTRESOURCEA(iconId);
  sheetPage_.pfnDlgProc = DialogProc;
  // The sheet hands this pointer back, both in the PROPSHEETPAGE of WM_INITDIALOG and to
  // PageCallback; that is how the object is found again.
  sheetPage_.lParam = reinterpret_cast<LPARAM>(this);
  sheetPage_.pfnCallback = PageCallback;
}

PropertyPage::~PropertyPage() { ReleasePageBackground(&background_); }

BOOL PropertyPage::OnInitDialog() { return TRUE; }
void PropertyPage::OnDestroy() {}
BOOL PropertyPage::OnApply() {
  ApplyHook();
  return TRUE;
}
void PropertyPage::OnReset() { ResetHook(); }
void PropertyPage::ApplyHook() {}
void PropertyPage::ResetHook() {}
BOOL PropertyPage::OnSetActive() { return TRUE; }
BOOL PropertyPage::OnKillActive() { return TRUE; }
BOOL PropertyPage::OnQueryCancel() { return TRUE; }
BOOL PropertyPage::OnHelp(const HELPINFO*) { return TRUE; }
void PropertyPage::OnContextMenu(HWND, int, int) {}
void PropertyPage::OnScroll(int, int, HWND) {}
void PropertyPage::OnPaint() {}
HBRUSH PropertyPage::OnCtlColor(HDC, HWND, UINT) { return nullptr; }
void PropertyPage::OnCommand(int) {}

BOOL PropertyPage::OnNotify(HWND sender, const NMHDR* header, LRESULT* result) {
  // Only the page itself or its parent, the sheet, is answered. Notifications from any other
  // window return FALSE and leave DWL_MSGRESULT untouched.
  if (!header || (sender != window_ && sender != GetParent(window_))) return FALSE;
  switch (header->code) {
    case PSN_SETACTIVE:
      *result = OnSetActive() ? 0 : -1;
      return TRUE;
    case PSN_KILLACTIVE:
      *result = OnKillActive() ? FALSE : TRUE;
      return TRUE;
    case PSN_APPLY:
      *result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
      return TRUE;
    case PSN_RESET:
      OnReset();
      *result = 0;
      return TRUE;
    // Answered without calling OnHelp; help for controls comes through WM_HELP instead.
    case PSN_HELP:
      *result = 0;
      return TRUE;
    case PSN_QUERYCANCEL:
      *result = OnQueryCancel() ? FALSE : TRUE;
      return TRUE;
    default:
      return FALSE;
  }
}

UINT CALLBACK PropertyPage::PageCallback(HWND, UINT message, PROPSHEETPAGEA* page) {
  // Returning TRUE lets the sheet create the page.
  if (message == PSPCB_CREATE) return TRUE;
  // The page object lives until this release, which may come after its window has been destroyed.
  if (message == PSPCB_RELEASE && page) delete reinterpret_cast<PropertyPage*>(page->lParam);
  return FALSE;
}

INT_PTR CALLBACK PropertyPage::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // For a property page, WM_INITDIALOG's lParam is the page's PROPSHEETPAGEA.
  if (message == WM_INITDIALOG) return InitDialog(dialog, lParam);
  // Messages before WM_INITDIALOG (WM_SETFONT …) find no page yet.
  PropertyPage* page = PageOf(dialog);
  return page ? page->Dispatch(message, wParam, lParam) : FALSE;
}

INT_PTR PropertyPage::InitDialog(HWND dialog, LPARAM lParam) {
  if (PageOf(dialog)) MessageBoxA(GetActiveWindow(), "DWL_USER not NULL", "Debug", MB_OK);
  const PROPSHEETPAGEA* sheetPage = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
  // Without a page pointer, DWL_USER stays empty and every later message returns FALSE.
  if (!sheetPage || !sheetPage->lParam) return FALSE;
  PropertyPage* page = reinterpret_cast<PropertyPage*>(sheetPage->lParam);
  // Stored before OnInitDialog, so messages the dialog receives while OnInitDialog runs already
  // reach Dispatch.
  SetWindowLongA(dialog, DWL_USER, reinterpret_cast<LONG>(page));
  page->window_ = dialog;
  BOOL result = page->OnInitDialog();
  // The background is built after OnInitDialog has set up the controls. The dialog returns
  // OnInitDialog's own answer.
  page->BuildBackground();
  return result;
}

// A page initialised twice builds its background once more, not on top of the first.
void PropertyPage::BuildBackground() {
  ReleasePageBackground(&background_);
  // Controls are subclassed only when a background was actually built; otherwise they keep their
  // normal drawing.
  if (BuildPageBackground(window_, &background_)) MakeControlsTransparent();
}

void PropertyPage::MakeControlsTransparent() {
  // Keeps the table, transparentPrevious_ and transparentTexts_ the same length, since they share
  // one index.
  static_assert(sizeof(kTransparent) / sizeof(kTransparent[0]) == kTransparentControls);
  AttachTransparentPage(window_, &transparentPage_);
  for (int i = 0; i < kTransparentControls; ++i)
    SubclassControl(window_, kTransparent[i].id, &transparentPrevious_[i], kTransparent[i].procedure,
                    transparentTexts_[i], kTransparentTextSize);
}

void PropertyPage::ChangeSystemColours() {
  ReloadPageBackground(window_, &background_);
  // Posted, not sent, so each trackbar repaints after this handler has returned.
  for (int id : kSysColourListeners)
    if (HWND control = GetDlgItem(window_, id)) PostMessageA(control, WM_SYSCOLORCHANGE, 0, 0);
  RedrawPage(window_);
}

// Without a background the dialog's own erase applies.
BOOL PropertyPage::EraseBackground(HDC dc) {
  if (!ErasePageBackground(&background_, dc)) return FALSE;
  // For WM_ERASEBKGND, a DWL_MSGRESULT of 1 tells Windows the background is erased, and TRUE marks
  // the message handled.
  SetWindowLongA(window_, DWL_MSGRESULT, 1);
  return TRUE;
}

INT_PTR PropertyPage::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // OnDestroy runs first, while the controls and the background still exist; after it the
    // subclassing is removed and the background released.
    case WM_DESTROY:
      OnDestroy();
      DetachTransparentPage(window_);
      ReleasePageBackground(&background_);
      return TRUE;
    case WM_PAINT:
      OnPaint();
      return TRUE;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL:
      OnScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_HELP:
      // WM_HELP returns whatever OnHelp answers, not always TRUE.
      return OnHelp(reinterpret_cast<const HELPINFO*>(lParam));
    case WM_CONTEXTMENU:
      // Cast to signed short so negative coordinates survive: keyboard-invoked menus send -1, -1,
      // and screens left of or above the primary have negative positions.
      OnContextMenu(reinterpret_cast<HWND>(wParam), static_cast<short>(LOWORD(lParam)),
                    static_cast<short>(HIWORD(lParam)));
      return TRUE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // WM_CTLCOLOR* answers are the brush itself, returned from the dialog procedure. A null
      // brush becomes FALSE, which leaves the default colours.
      return reinterpret_cast<INT_PTR>(
          OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message));
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      LRESULT result = 0;
      // Unhandled notifications return FALSE, so DWL_MSGRESULT keeps whatever it held before.
      if (!header || !OnNotify(header->hwndFrom, header, &result)) return FALSE;
      SetWindowLongA(window_, DWL_MSGRESULT, result);
      return TRUE;
    }
    case WM_ERASEBKGND:
      return EraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_SYSCOLORCHANGE:
      ChangeSystemColours();
      return TRUE;
    case WM_QUERYNEWPALETTE:
      RedrawForNewPalette(window_);
      return TRUE;
    case WM_PALETTECHANGED:
      RedrawAfterPaletteChange(window_, reinterpret_cast<HWND>(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace clrcpl
