/*
 * A colour property page that lets the user edit a gamma ramp with trackbar sliders, draws the
 * resulting red, green and blue curves in a subclassed preview control, and saves and applies the
 * ramp on Apply. OnInitDialog creates the face brush and detects gamma support. It then either
 * subclasses the preview or turns it into a message label, sets up the sliders from the registry,
 * and computes the first ramp. Scroll and command events go to panel_, which returns a
 * SliderUpdate; Carry turns that into label text, trackbar positions, a recompute and the changed
 * mark. A window property and previewProc_ link the preview to the page until OnDestroy undoes
 * them.
 */
#include "colour_property_page.h"

#include <commctrl.h>

#include "colour_settings.h"
#include "gamma_device.h"
#include "m_color_ids.h"

namespace clrcpl {
namespace {

// (control, help context) pairs for WinHelpA, ending with 0, 0.
// clang-format off
const DWORD kHelpTable[] = {
    IDC_PREVIEW,      0x80C800C9, IDC_NO_GAMMA_TEXT, 0x80C800CD, IDC_GAMMA_FRAME, 0x80C800D2, IDC_LIGHTER,     0x80C800D2,
    IDC_DARKER,       0x80C800D2, IDC_LINK,          0x80C800DB, IDC_RED,         0x80C800D3, IDC_WHITE,       0x80C800DD,
    IDC_WHITE_VALUE,  0x80C800DE, IDC_RESET,         0x80C800EA, IDC_RED_VALUE,   0x80C800D4, IDC_GREEN,       0x80C800D5,
    IDC_GREEN_VALUE,  0x80C800D6, IDC_BLUE,          0x80C800D7, IDC_BLUE_VALUE,  0x80C800D8, IDC_WHITE_FRAME, 0x80C800DC,
    IDC_WARMER,       0x80C800DC, IDC_COOLER,        0x80C800DC, IDC_RESET_TEXT,  0x80C800E9, 0,               0};
// clang-format on

// Everything but the preview goes grey when the display takes no gamma ramps.
constexpr int kGammaControls[] = {IDC_GAMMA_FRAME, IDC_DARKER,     IDC_LIGHTER, IDC_LINK,
                                  IDC_RED,         IDC_RED_VALUE,  IDC_GREEN,   IDC_GREEN_VALUE,
                                  IDC_BLUE,        IDC_BLUE_VALUE, IDC_WHITE,   IDC_WHITE_VALUE,
                                  IDC_WHITE_FRAME, IDC_WARMER,     IDC_COOLER,  IDC_RESET};

// Finds a trackbar's index in colour::kSliders by its control ID, returning -1 for any control not
// listed, which OnScroll then ignores.
int SliderOfControl(HWND control) {
  int id = GetDlgCtrlID(control);
  for (int s = 0; s < colour::kSliderCount; ++s)
    if (colour::kSliders[s].trackbarId == id) return s;
  return -1;
}

}  // namespace

ColourPage::ColourPage(HINSTANCE resources)
    : PropertyPage(resources, IDD_COLOUR_PAGE, IDI_COLOUR_PAGE), resources_(resources) {}

ColourPage::~ColourPage() {
  if (faceBrush_) DeleteObject(faceBrush_);
}

BOOL ColourPage::OnInitDialog() {
  if (faceBrush_) DeleteObject(faceBrush_);
  // One brush serves both the preview's background and the red static texts; it is recreated on
  // each init and deleted in the destructor.
  faceBrush_ = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  gammaSupported_ = colour::DetectGammaSupport();
  if (gammaSupported_)
    SubclassPreview();
  else
    ShowNoGammaText();
  SetUpSliders();
  Recompute();
  CheckDlgButton(Window(), IDC_LINK, panel_.Linked() ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(Window(), IDC_RESET), panel_.ResetEnabled());
  // Runs after the Reset button was enabled above, so without gamma support Reset still ends up
  // grey.
  if (!gammaSupported_) DisableControls();
  return TRUE;
}

// Subclassed once: a second subclass would make the preview its own previous procedure.
void ColourPage::SubclassPreview() {
  HWND preview = GetDlgItem(Window(), IDC_PREVIEW);
  if (!preview || previewProc_) return;
  // The property is set before the procedure is swapped, so PreviewProc can find the page from the
  // very first message it receives.
  SetPropA(preview, kPagePropertyName, this);
  previewProc_ =
      reinterpret_cast<WNDPROC>(SetWindowLongA(preview, GWL_WNDPROC, reinterpret_cast<LONG>(&ColourPage::PreviewProc)));
}

void ColourPage::ShowNoGammaText() {
  HWND preview = GetDlgItem(Window(), IDC_PREVIEW);
  if (!preview) return;
  // The new ID falls in OnCtlColor's range, so the message is drawn in red on the button face.
  SetWindowLongA(preview, GWL_ID, IDC_NO_GAMMA_TEXT);
  char text[256] = "";
  LoadStringA(resources_, IDS_NO_GAMMA, text, sizeof(text));
  SetWindowTextA(preview, text);
}

void ColourPage::SetUpSliders() {
  for (int s = 0; s < colour::kSliderCount; ++s) {
    const colour::SliderInfo& info = colour::kSliders[s];
    HWND trackbar = GetDlgItem(Window(), info.trackbarId);
    // MAKELONG puts the minimum in the low word and the maximum in the high word, so both must fit
    // in 16 bits.
    SendMessageA(trackbar, TBM_SETRANGE, FALSE, MAKELONG(info.positionMin, info.positionMax));
    SendMessageA(trackbar, TBM_SETPAGESIZE, 0, info.pageSize);
    SendMessageA(trackbar, TBM_SETTICFREQ, info.tickFrequency, 0);
    char labelTemplate[colour::kLabelTemplateBytes] = "";
    // The label's dialog text is the template; when the label is empty, the panel keeps the
    // template it already had.
    if (GetDlgItemTextA(Window(), info.labelId, labelTemplate, sizeof(labelTemplate)) > 0)
      panel_.SetLabelTemplate(s, labelTemplate);
  }
  panel_.LoadFromRegistry();
  colour::SliderUpdate everything;
  // The chained assignment sets both flags for every slider, so each label and position is written
  // from the loaded values; recompute and markChanged keep their defaults.
  for (int s = 0; s < colour::kSliderCount; ++s) everything.relabel[s] = everything.setPosition[s] = true;
  Carry(everything);
}

void ColourPage::DisableControls() {
  for (int id : kGammaControls)
    if (HWND control = GetDlgItem(Window(), id)) EnableWindow(control, FALSE);
}

void ColourPage::Carry(const colour::SliderUpdate& update) {
  for (int s = 0; s < colour::kSliderCount; ++s) {
    const colour::SliderInfo& info = colour::kSliders[s];
    if (update.relabel[s]) SetDlgItemTextA(Window(), info.labelId, panel_.LabelText(s).c_str());
    if (update.setPosition[s]) SendDlgItemMessageA(Window(), info.trackbarId, TBM_SETPOS, TRUE, panel_.Position(s));
  }
  // Labels and positions are written first, then the ramp is recomputed, then the changed mark,
  // which also refreshes the Reset button.
  if (update.recompute) Recompute();
  if (update.markChanged) MarkChanged(true);
}

// The working ramp follows the sliders and is shown at once, so the user sees the change live.
void ColourPage::Recompute() {
  panel_.ComputeWorkingRamp(ramp_);
  // The erase flag makes the preview receive WM_ERASEBKGND, which PreviewProc fills with the face
  // brush before the curves are redrawn.
  if (HWND preview = GetDlgItem(Window(), IDC_PREVIEW)) InvalidateRect(preview, nullptr, TRUE);
  colour::ShowRamp(Window(), ramp_);
}

void ColourPage::MarkChanged(bool changed) {
  changed_ = changed;
  EnableWindow(GetDlgItem(Window(), IDC_RESET), panel_.ResetEnabled());
  // PSM_CHANGED and PSM_UNCHANGED make the property sheet enable or disable its Apply button for
  // this page.
  SendMessageA(GetParent(Window()), changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(Window()), 0);
}

void ColourPage::OnDestroy() {
  HWND preview = GetDlgItem(Window(), IDC_PREVIEW);
  // Puts the original procedure back while the preview still exists; clearing previewProc_ lets a
  // later SubclassPreview subclass it again.
  if (preview && previewProc_) {
    SetWindowLongA(preview, GWL_WNDPROC, reinterpret_cast<LONG>(previewProc_));
    RemovePropA(preview, kPagePropertyName);
    previewProc_ = nullptr;
  }
  WinHelpA(Window(), HelpFile(), HELP_QUIT, 0);
}

BOOL ColourPage::OnApply() {
  colour::SaveSettings(panel_.ToSettings());
  colour::ApplyRamp(ramp_);
  changed_ = false;
  return TRUE;
}

// The ramp shown live while the sliders moved is replaced by the one colour::RestoreAppliedRamp
// brings back.
void ColourPage::OnReset() { colour::RestoreAppliedRamp(); }

BOOL ColourPage::OnHelp(const HELPINFO* info) {
  // An empty help file name means there is no help to show.
  if (info && HelpFile()[0])
    WinHelpA(static_cast<HWND>(info->hItemHandle), HelpFile(), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpTable));
  return TRUE;
}

void ColourPage::OnContextMenu(HWND window, int, int) {
  if (HelpFile()[0]) WinHelpA(window, HelpFile(), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpTable));
}

void ColourPage::OnScroll(int code, int position, HWND control) {
  int slider = SliderOfControl(control);
  if (slider < 0) return;
  // The trackbar's own position is read as well, because the position argument only means
  // something for thumb-drag codes.
  int trackbarPosition = static_cast<int>(SendMessageA(control, TBM_GETPOS, 0, 0));
  Carry(panel_.Scroll(slider, code, position, trackbarPosition));
}

void ColourPage::OnPaint() {
  PAINTSTRUCT paint;
  BeginPaint(Window(), &paint);
  EndPaint(Window(), &paint);
}

HBRUSH ColourPage::OnCtlColor(HDC dc, HWND control, UINT message) {
  int id = GetDlgCtrlID(control);
  // Only static controls whose IDs lie from IDC_NO_GAMMA_TEXT to IDC_LAST_RED_TEXT are coloured;
  // returning null leaves every other control to default handling.
  if (message != WM_CTLCOLORSTATIC || id < IDC_NO_GAMMA_TEXT || id > IDC_LAST_RED_TEXT || !faceBrush_) return nullptr;
  SetTextColor(dc, RGB(255, 0, 0));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return faceBrush_;
}

void ColourPage::OnCommand(int id) {
  if (id == IDC_LINK) {
    bool checked = IsDlgButtonChecked(Window(), IDC_LINK) == BST_CHECKED;
    int green =
        static_cast<int>(SendDlgItemMessageA(Window(), colour::kSliders[colour::kGreen].trackbarId, TBM_GETPOS, 0, 0));
    Carry(panel_.SetLinked(checked, green));
  } else if (id == IDC_RESET) {
    Carry(panel_.Reset());
  }
}

// ---- The curve preview ----

LRESULT CALLBACK ColourPage::PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ColourPage* page = static_cast<ColourPage*>(GetPropA(window, kPagePropertyName));
  // Messages that arrive after OnDestroy removed the link go to DefWindowProcA.
  if (!page || !page->previewProc_) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, page->faceBrush_);
      // Returning non-zero tells Windows the background has been erased.
      return 1;
    }
    case WM_PAINT:
      page->PaintPreview(window);
      return 0;
    default:
      return CallWindowProcA(page->previewProc_, window, message, wParam, lParam);
  }
}

// Each channel as 256 points (i, entry >> 8) in a 255 x 255 window, y up,
// mapped onto the client area less a one-pixel margin.
void ColourPage::PaintPreview(HWND preview) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(preview, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(preview, &client);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 255, 255, nullptr);
  // For a 102 x 52 client area, the extents are 100 and -50 and the origin is (1, 51), so logical
  // (0, 0) lands at (1, 51) and (255, 255) at (101, 1).
  SetViewportExtEx(dc, client.right - client.left - 2, -(client.bottom - client.top - 2), nullptr);
  SetViewportOrgEx(dc, client.left + 1, client.bottom - 1, nullptr);
  const WORD* channels[] = {ramp_.red, ramp_.green, ramp_.blue};
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  POINT points[256];
  for (int c = 0; c < 3; ++c) {
    // Shifting a 16-bit entry right by 8 gives 0..255; for example, 0x8000 plots at height 128.
    for (int i = 0; i < 256; ++i) points[i] = {i, channels[c][i] >> 8};
    HPEN pen = CreatePen(PS_SOLID, 1, colours[c]);
    HGDIOBJ previous = SelectObject(dc, pen);
    Polyline(dc, points, 256);
    // The previous pen is selected back before the new pen is deleted, because a pen still
    // selected into the DC cannot be deleted.
    SelectObject(dc, previous);
    DeleteObject(pen);
  }
  EndPaint(preview, &paint);
}

}  // namespace clrcpl
