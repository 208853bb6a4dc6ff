// M_MON.DLL as the Monitor page meets it: installed in the system folder,
// loaded by name, every item the page asks for by number present with its
// type, the dialogs holding the controls the page drives, and the page's
// layout keeping apart the controls that paint over the page's background.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <host/gdi.h>
#include <host/station.h>
#include <host/user.h>
#include <host_testing/station_fixture.h>
#include <host_testing/tab_titles.h>
#include <prsht.h>
#include <strings.h>
#include <windows.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "desk_texts.h"
#include "m_mon_ids.h"

namespace {

class MMonTest : public host::testing::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    InitCommonControls();
    ASSERT_TRUE(host::InstallModule("M_MON.DLL", "C:\\WINDOWS\\SYSTEM"));
    module_ = LoadLibraryA("M_MON.DLL");
    ASSERT_NE(module_, nullptr);
    parent_ =
        CreateWindowExA(0, "Static", "parent", WS_OVERLAPPEDWINDOW, 0, 0, 500, 450, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
    if (module_) FreeLibrary(module_);
    StationTest::TearDown();
  }
  // A dialog of the module made with a procedure that does nothing, as the page's own would before it acts;
  // the page is a child, so every dialog gets a parent window.
  HWND Dialog(int id) { return CreateDialogParamA(module_, MAKEINTRESOURCEA(id), parent_, QuietDialog, 0); }
  static INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
  // For the screenshots: draws the picture buttons roughly as the page's bitmap-button routine does.
  static INT_PTR CALLBACK PreviewDialog(HWND, UINT message, WPARAM, LPARAM lParam);
  // Where a screenshot goes: OVX_SCREENSHOT_DIR when set (to look at), else the station folder.
  std::string ShotPath(const std::string& name) const {
    const char* dir = std::getenv("OVX_SCREENSHOT_DIR");
    return (dir && *dir ? std::string(dir) : root()) + "/" + name;
  }
  HMODULE module_ = nullptr;
  HWND parent_ = nullptr;
};

int PictureOf(UINT control) {
  switch (control) {
    case IDC_LEAVE_CUSTOMISATION:
      return IDB_LEAVE_CUSTOMISATION;
    case IDC_ADJUST_MOVE_UP:
      return IDB_MOVE_UP;
    case IDC_ADJUST_MOVE_RIGHT:
      return IDB_MOVE_RIGHT;
    case IDC_ADJUST_MOVE_LEFT:
      return IDB_MOVE_LEFT;
    case IDC_ADJUST_MOVE_DOWN:
      return IDB_MOVE_DOWN;
    case IDC_ADJUST_TALLER:
      return IDB_TALLER;
    case IDC_ADJUST_NARROWER:
      return IDB_NARROWER_DISABLED;  // one disabled picture, to see it too
    case IDC_ADJUST_WIDER:
      return IDB_WIDER;
    case IDC_ADJUST_SHORTER:
      return IDB_SHORTER;
  }
  return 0;
}

INT_PTR CALLBACK MMonTest::PreviewDialog(HWND, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_DRAWITEM) return FALSE;
  auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
  HBITMAP bitmap = LoadBitmapA(GetModuleHandleA("M_MON.DLL"), MAKEINTRESOURCEA(PictureOf(item->CtlID)));
  RECT r = item->rcItem;
  FillRect(item->hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (bitmap) {
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    HDC source = CreateCompatibleDC(item->hDC);
    HGDIOBJ old = SelectObject(source, bitmap);
    SetStretchBltMode(item->hDC, COLORONCOLOR);
    StretchBlt(item->hDC, r.left + 3, r.top + 3, r.right - r.left - 6, r.bottom - r.top - 6, source, 0, 0, info.bmWidth,
               info.bmHeight, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
  }
  DrawEdge(item->hDC, &r, EDGE_RAISED, BF_RECT);
  return TRUE;
}

enum class Kind { Dialog, Icon, Accelerators, Bitmap, String };
struct Item {
  Kind kind;
  int id;
  const char* name;
};
#define ITEM(kind, id) \
  { Kind::kind, id, #id }
const Item kItems[] = {
    ITEM(Dialog, IDD_MONITOR_PAGE),
    ITEM(Dialog, IDD_TIMING_PANEL),
    ITEM(Dialog, IDD_CONFIRM_MONITOR),
    ITEM(Dialog, IDD_BUILD_DATABASE),
    ITEM(Dialog, IDD_SAVE_USER_MODEL),
    ITEM(Icon, IDI_MONITOR_PAGE),
    ITEM(Accelerators, IDR_TIMING_PANEL_KEYS),
    ITEM(Bitmap, IDB_TREE_ROOT),
    ITEM(Bitmap, IDB_TREE_MANUFACTURER),
    ITEM(Bitmap, IDB_TREE_MODEL),
    ITEM(Bitmap, IDB_TREE_RESOLUTION),
    ITEM(Bitmap, IDB_TREE_DEPTH),
    ITEM(Bitmap, IDB_TREE_ZOOM),
    ITEM(Bitmap, IDB_LEAVE_CUSTOMISATION),
    ITEM(Bitmap, IDB_RADIO_CHECKED),
    ITEM(Bitmap, IDB_RADIO_UNCHECKED),
    ITEM(Bitmap, IDB_RADIO_DISABLED_CHECKED),
    ITEM(Bitmap, IDB_RADIO_DISABLED_UNCHECKED),
    ITEM(Bitmap, IDB_MOVE_UP),
    ITEM(Bitmap, IDB_MOVE_DOWN),
    ITEM(Bitmap, IDB_MOVE_RIGHT),
    ITEM(Bitmap, IDB_MOVE_LEFT),
    ITEM(Bitmap, IDB_WIDER),
    ITEM(Bitmap, IDB_TALLER),
    ITEM(Bitmap, IDB_NARROWER),
    ITEM(Bitmap, IDB_SHORTER),
    ITEM(Bitmap, IDB_WIDER_DISABLED),
    ITEM(Bitmap, IDB_TALLER_DISABLED),
    ITEM(Bitmap, IDB_MOVE_DOWN_DISABLED),
    ITEM(Bitmap, IDB_MOVE_LEFT_DISABLED),
    ITEM(Bitmap, IDB_MOVE_RIGHT_DISABLED),
    ITEM(Bitmap, IDB_MOVE_UP_DISABLED),
    ITEM(Bitmap, IDB_NARROWER_DISABLED),
    ITEM(Bitmap, IDB_SHORTER_DISABLED),
    ITEM(String, IDS_SAVE_QUESTION_TITLE),
    ITEM(String, IDS_TREE_ROOT),
    ITEM(String, IDS_MENU_CUSTOMISE),
    ITEM(String, IDS_DEPTH_8),
    ITEM(String, IDS_DEPTH_16),
    ITEM(String, IDS_DEPTH_24),
    ITEM(String, IDS_DEPTH_32),
    ITEM(String, IDS_ZOOM_1),
    ITEM(String, IDS_ZOOM_2),
    ITEM(String, IDS_ZOOM_4),
    ITEM(String, IDS_WARNING_TITLE),
    ITEM(String, IDS_DATABASE_NOT_BUILT),
    ITEM(String, IDS_MODE_FILE_NOT_WRITTEN),
    ITEM(String, IDS_CACHE_NOT_READ),
    ITEM(String, IDS_MENU_SPLIT_DEPTH),
    ITEM(String, IDS_MENU_SPLIT_ZOOM),
    ITEM(String, IDS_MENU_MERGE_DEPTHS),
    ITEM(String, IDS_MENU_MERGE_ZOOM),
    ITEM(String, IDS_ASK_SAVE_CHANGES),
    ITEM(String, IDS_MODE_FILE_NOT_READ),
    ITEM(String, IDS_USER_DEFINED),
    ITEM(String, IDS_PROPOSED_NAME_FORMAT),
    ITEM(String, IDS_NAME_EMPTY),
    ITEM(String, IDS_QUESTION_TITLE),
    ITEM(String, IDS_ASK_REPLACE_MODEL),
    ITEM(String, IDS_UNKNOWN_MONITOR),
    ITEM(String, IDS_ASK_CHOOSE_MONITOR),
    ITEM(String, IDS_DESK_SETTINGS_TITLE),
    ITEM(String, IDS_DESK_DISPLAY_TYPE_TITLE),
    ITEM(String, IDS_DESK_SELECT_DEVICE_TITLE),
    ITEM(String, IDS_CONFIRM_NOTICE_TITLE),
    ITEM(String, IDS_CONFIRM_NOTICE),
    ITEM(String, IDS_WIDTH_NOT_SUPPORTED),
    ITEM(String, IDS_NAME_TOO_LONG),
    ITEM(String, IDS_NAME_TOO_LONG_TITLE),
    ITEM(String, IDS_PATTERN_RED),
    ITEM(String, IDS_PATTERN_GREEN),
    ITEM(String, IDS_PATTERN_BLUE),
    ITEM(String, IDS_STANDARD_TYPES),
    ITEM(String, IDS_MODEL_NOT_DELETED),
    ITEM(String, IDS_BACKUP_NOT_RESTORED),
};

TEST_F(MMonTest, EveryNamedItemIsThereWithItsType) {
  for (const Item& item : kItems) {
    SCOPED_TRACE(item.name);
    LPCSTR name = MAKEINTRESOURCEA(item.id);
    switch (item.kind) {
      case Kind::Dialog:
        EXPECT_NE(FindResourceA(module_, name, RT_DIALOG), nullptr);
        break;
      case Kind::Icon:
        EXPECT_NE(FindResourceA(module_, name, RT_GROUP_ICON), nullptr);
        EXPECT_NE(LoadIconA(module_, name), nullptr);
        break;
      case Kind::Accelerators:
        EXPECT_NE(FindResourceA(module_, name, RT_ACCELERATOR), nullptr);
        break;
      case Kind::Bitmap:
        EXPECT_NE(FindResourceA(module_, name, RT_BITMAP), nullptr);
        break;
      case Kind::String: {
        char text[512] = "";
        EXPECT_GT(LoadStringA(module_, item.id, text, sizeof text), 0);
        break;
      }
    }
  }
}

std::string String(HMODULE module, int id) {
  char text[512] = "";
  LoadStringA(module, id, text, sizeof text);
  return text;
}

TEST_F(MMonTest, TextsOtherCodeReliesOn) {
  // The monitor-type assistant finds the Display control panel's windows by these titles.
  EXPECT_EQ(String(module_, IDS_DESK_SETTINGS_TITLE), DESK_TITLE_SETTINGS);
  EXPECT_EQ(String(module_, IDS_DESK_DISPLAY_TYPE_TITLE), DESK_TITLE_DISPLAY_TYPE);
  EXPECT_EQ(String(module_, IDS_DESK_SELECT_DEVICE_TITLE), DESK_TITLE_SELECT_DEVICE);
  // The proposed model name is formatted from (manufacturer, model): two texts and nothing else.
  std::string format = String(module_, IDS_PROPOSED_NAME_FORMAT);
  size_t first = format.find('%');
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(format.compare(first, 2, "%s"), 0);
  size_t second = format.find('%', first + 2);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(format.compare(second, 2, "%s"), 0);
  EXPECT_EQ(format.find('%', second + 2), std::string::npos);
  // The collapse button keeps its text up to the first blank and appends " >>" or " <<".
  HWND panel = Dialog(IDD_TIMING_PANEL);
  ASSERT_NE(panel, nullptr);
  char details[64];
  GetDlgItemTextA(panel, IDC_ADJUST_DETAILS, details, sizeof details);
  std::string text = details;
  EXPECT_EQ(text.substr(text.find(' ')), " >>");
  DestroyWindow(panel);
}

TEST_F(MMonTest, PicturesHaveTheirSizeAndSeeThroughColour) {
  constexpr COLORREF kWhite = RGB(255, 255, 255), kBlue = RGB(0, 0, 255), kSilver = RGB(192, 192, 192);
  struct Picture {
    int id;
    int width, height;
    COLORREF corner;  // the first pixel: tree images are masked by white, radios see through blue, buttons replace
                      // their first pixel
  } pictures[] = {
      {IDB_TREE_ROOT, 16, 16, kWhite},
      {IDB_TREE_MANUFACTURER, 16, 16, kWhite},
      {IDB_TREE_MODEL, 16, 16, kWhite},
      {IDB_TREE_RESOLUTION, 16, 16, kWhite},
      {IDB_TREE_DEPTH, 16, 16, kWhite},
      {IDB_TREE_ZOOM, 16, 16, kWhite},
      {IDB_RADIO_CHECKED, 13, 13, kBlue},
      {IDB_RADIO_UNCHECKED, 13, 13, kBlue},
      {IDB_RADIO_DISABLED_CHECKED, 13, 13, kBlue},
      {IDB_RADIO_DISABLED_UNCHECKED, 13, 13, kBlue},
      {IDB_LEAVE_CUSTOMISATION, 24, 24, kSilver},
  };
  std::vector<Picture> all(std::begin(pictures), std::end(pictures));
  for (int id = IDB_MOVE_UP; id <= IDB_SHORTER_DISABLED; ++id) all.push_back({id, 20, 20, kSilver});
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  for (const Picture& picture : all) {
    SCOPED_TRACE(picture.id);
    HBITMAP bitmap = LoadBitmapA(module_, MAKEINTRESOURCEA(picture.id));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, picture.width);
    EXPECT_EQ(info.bmHeight, picture.height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    EXPECT_EQ(GetPixel(memory, 0, 0), picture.corner);
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

// What a dialog's control must be: class, type (style & typeMask) and styles that must be set.
struct Control {
  int id;
  const char* name;
  const char* className;
  DWORD typeMask, type;
  DWORD styles;
  bool visible;  // as the dialog is created
};
constexpr DWORD kButtonType = 0x0F, kStaticType = 0x1F, kNone = 0;
#define RADIO(id) \
  { id, #id, "Button", kButtonType, BS_AUTORADIOBUTTON, 0, true }
#define FRAME(id, visible) \
  { id, #id, "Button", kButtonType, BS_GROUPBOX, 0, visible }
// A push button becomes the default one while it has the focus.
#define PUSH(id, visible) \
  { id, #id, "Button", kButtonType & ~BS_DEFPUSHBUTTON, BS_PUSHBUTTON, WS_TABSTOP, visible }
#define PICTURE(id, visible) \
  { id, #id, "Button", kButtonType, BS_OWNERDRAW, WS_TABSTOP, visible }
#define CHECK(id) \
  { id, #id, "Button", kButtonType, BS_AUTOCHECKBOX, WS_TABSTOP, true }
#define LABEL(id, visible) \
  { id, #id, "Static", kStaticType, SS_LEFT, 0, visible }
#define RULE(id, type) \
  { id, #id, "Static", kStaticType, type, 0, false }
#define FIELD(id) \
  { id, #id, "Edit", kNone, 0, WS_TABSTOP | ES_NUMBER, true }
#define READ_ONLY(id) \
  { id, #id, "Edit", kNone, 0, ES_READONLY, true }
#define SPIN(id) \
  { id, #id, "msctls_updown32", kNone, 0, UDS_AUTOBUDDY | UDS_ALIGNRIGHT, true }

const Control kPageControls[] = {
    FRAME(IDC_VIEW_FRAME, true),
    RADIO(IDC_WINDOWS_MONITOR),
    RADIO(IDC_DATABASE_MONITOR),
    {IDC_WINDOWS_DESCRIPTION, "IDC_WINDOWS_DESCRIPTION", "Static", kStaticType, SS_LEFT, SS_NOPREFIX, true},
    {IDC_MONITOR_TREE, "IDC_MONITOR_TREE", "SysTreeView32", kNone, 0,
     TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_TABSTOP, true},
    PUSH(IDC_DELETE_MODEL, false),
    PUSH(IDC_CUSTOMISE, false),
    LABEL(IDC_TABLE_TITLE, false),
    LABEL(IDC_TABLE_SUBTITLE, false),
    LABEL(IDC_TABLE_RESOLUTION_HEADING, false),
    LABEL(IDC_TABLE_REFRESH_HEADING, false),
    RULE(IDC_TABLE_RULE, SS_ETCHEDHORZ),
    RULE(IDC_TABLE_COLUMN_RULE, SS_ETCHEDVERT),
    LABEL(IDC_TABLE_RESOLUTION_640X480, false),
    LABEL(IDC_TABLE_RESOLUTION_800X600, false),
    LABEL(IDC_TABLE_RESOLUTION_1024X768, false),
    LABEL(IDC_TABLE_RESOLUTION_1152X864, false),
    LABEL(IDC_TABLE_RESOLUTION_1280X1024, false),
    LABEL(IDC_TABLE_RESOLUTION_1600X1200, false),
    LABEL(IDC_TABLE_REFRESH_640X480, false),
    LABEL(IDC_TABLE_REFRESH_800X600, false),
    LABEL(IDC_TABLE_REFRESH_1024X768, false),
    LABEL(IDC_TABLE_REFRESH_1152X864, false),
    LABEL(IDC_TABLE_REFRESH_1280X1024, false),
    LABEL(IDC_TABLE_REFRESH_1600X1200, false),
    PUSH(IDC_TEST_TIMING, false),
    FRAME(IDC_TEST_FRAME, false),
    PUSH(IDC_SAVE_MODEL, false),
    PICTURE(IDC_LEAVE_CUSTOMISATION, false),
    LABEL(IDC_TIMING_REFRESH_CAPTION, false),
    LABEL(IDC_TIMING_REFRESH, false),
    LABEL(IDC_TIMING_LINE_RATE_CAPTION, false),
    LABEL(IDC_TIMING_LINE_RATE, false),
    LABEL(IDC_TIMING_PIXEL_CLOCK_CAPTION, false),
    LABEL(IDC_TIMING_PIXEL_CLOCK, false),
};
const Control kPanelControls[] = {
    {IDOK, "IDOK", "Button", kButtonType, BS_DEFPUSHBUTTON, WS_TABSTOP, true},
    PUSH(IDCANCEL, true),
    {IDC_ADJUST_REFRESH_LIST, "IDC_ADJUST_REFRESH_LIST", "ComboBox", 0x3, CBS_DROPDOWNLIST, WS_TABSTOP, true},
    PICTURE(IDC_ADJUST_MOVE_UP, true),
    PICTURE(IDC_ADJUST_MOVE_RIGHT, true),
    PICTURE(IDC_ADJUST_MOVE_LEFT, true),
    PICTURE(IDC_ADJUST_MOVE_DOWN, true),
    PICTURE(IDC_ADJUST_TALLER, true),
    PICTURE(IDC_ADJUST_NARROWER, true),
    PICTURE(IDC_ADJUST_WIDER, true),
    PICTURE(IDC_ADJUST_SHORTER, true),
    PUSH(IDC_ADJUST_UNDO, true),
    PUSH(IDC_ADJUST_RESTORE, true),
    PUSH(IDC_ADJUST_APPLY, true),
    PUSH(IDC_ADJUST_DETAILS, true),
    FIELD(IDC_ADJUST_V_FRONT_PORCH),
    FIELD(IDC_ADJUST_V_BACK_PORCH),
    FIELD(IDC_ADJUST_V_SYNC),
    READ_ONLY(IDC_ADJUST_V_DISPLAY),
    FIELD(IDC_ADJUST_H_FRONT_PORCH),
    FIELD(IDC_ADJUST_H_BACK_PORCH),
    FIELD(IDC_ADJUST_H_SYNC),
    READ_ONLY(IDC_ADJUST_H_DISPLAY),
    FIELD(IDC_ADJUST_PIXEL_CLOCK),
    FIELD(IDC_ADJUST_REFRESH),
    FIELD(IDC_ADJUST_LINE_RATE),
    SPIN(IDC_ADJUST_V_FRONT_PORCH_SPIN),
    SPIN(IDC_ADJUST_V_BACK_PORCH_SPIN),
    SPIN(IDC_ADJUST_V_SYNC_SPIN),
    SPIN(IDC_ADJUST_H_FRONT_PORCH_SPIN),
    SPIN(IDC_ADJUST_H_BACK_PORCH_SPIN),
    SPIN(IDC_ADJUST_H_SYNC_SPIN),
    SPIN(IDC_ADJUST_PIXEL_CLOCK_SPIN),
    SPIN(IDC_ADJUST_REFRESH_SPIN),
    SPIN(IDC_ADJUST_LINE_RATE_SPIN),
    CHECK(IDC_ADJUST_H_SYNC_POSITIVE),
    CHECK(IDC_ADJUST_V_SYNC_POSITIVE),
    {IDC_ADJUST_COLLAPSE_MARK, "IDC_ADJUST_COLLAPSE_MARK", "Static", kStaticType, SS_ETCHEDHORZ, 0, true},
};
const Control kConfirmControls[] = {{IDYES, "IDYES", "Button", kButtonType, BS_DEFPUSHBUTTON, WS_TABSTOP, true},
                                    PUSH(IDNO, true)};
const Control kBuildControls[] = {{IDC_BUILD_PROGRESS, "IDC_BUILD_PROGRESS", "msctls_progress32", kNone, 0, 0, true},
                                  PUSH(IDCANCEL, true)};
const Control kSaveControls[] = {
    {IDC_MODEL_NAME, "IDC_MODEL_NAME", "Edit", kNone, 0, WS_TABSTOP | ES_AUTOHSCROLL, true},
    {IDC_SAVE_NAME, "IDC_SAVE_NAME", "Button", kButtonType, BS_DEFPUSHBUTTON, WS_TABSTOP, true},
    PUSH(IDCANCEL, true)};

template <size_t N>
std::pair<const Control*, size_t> Controls(const Control (&controls)[N]) {
  return {controls, N};
}

TEST_F(MMonTest, DialogsHoldTheControlsThePageDrives) {
  struct Template {
    int id;
    const char* name;
    std::pair<const Control*, size_t> controls;
  } templates[] = {
      {IDD_MONITOR_PAGE, "IDD_MONITOR_PAGE", Controls(kPageControls)},
      {IDD_TIMING_PANEL, "IDD_TIMING_PANEL", Controls(kPanelControls)},
      {IDD_CONFIRM_MONITOR, "IDD_CONFIRM_MONITOR", Controls(kConfirmControls)},
      {IDD_BUILD_DATABASE, "IDD_BUILD_DATABASE", Controls(kBuildControls)},
      {IDD_SAVE_USER_MODEL, "IDD_SAVE_USER_MODEL", Controls(kSaveControls)},
  };
  for (const Template& t : templates) {
    SCOPED_TRACE(t.name);
    HWND dialog = Dialog(t.id);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    for (size_t i = 0; i < t.controls.second; ++i) {
      const Control& c = t.controls.first[i];
      SCOPED_TRACE(c.name);
      HWND control = GetDlgItem(dialog, c.id);
      ASSERT_NE(control, nullptr);
      char className[64] = "";
      GetClassNameA(control, className, sizeof className);
      EXPECT_EQ(strcasecmp(className, c.className), 0) << className;
      DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
      if (c.typeMask) {
        EXPECT_EQ(style & c.typeMask, c.type);
      }
      EXPECT_EQ(style & c.styles, c.styles);
      EXPECT_EQ((style & WS_VISIBLE) != 0, c.visible);
    }
    DestroyWindow(dialog);
  }
  HWND page = Dialog(IDD_MONITOR_PAGE);
  HWND tree = GetDlgItem(page, IDC_MONITOR_TREE);
  EXPECT_TRUE((GetWindowLongA(tree, GWL_STYLE) & WS_BORDER) || (GetWindowLongA(tree, GWL_EXSTYLE) & WS_EX_CLIENTEDGE))
      << "the tree has a border (a dialog turns it into a sunken edge)";
  DWORD style = static_cast<DWORD>(GetWindowLongA(page, GWL_STYLE));
  EXPECT_EQ(style & (WS_CHILD | WS_CAPTION | WS_POPUP), WS_CHILD | WS_CAPTION) << "a property page's template";
  char caption[32];
  GetWindowTextA(page, caption, sizeof caption);
  EXPECT_STREQ(caption, "Monitor");
  DestroyWindow(page);
}

RECT ChildRect(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

TEST_F(MMonTest, PageControlsLieApartInsideThePage) {
  // The controls painted over the background, the refresh table and the customisation controls: none may
  // cover another, except what its group box frames.
  const int frames[] = {IDC_VIEW_FRAME, IDC_TEST_FRAME};
  std::vector<int> ids;
  for (const Control& c : kPageControls) ids.push_back(c.id);
  HWND page = Dialog(IDD_MONITOR_PAGE);
  ASSERT_NE(page, nullptr);
  RECT client;
  GetClientRect(page, &client);
  for (size_t i = 0; i < ids.size(); ++i) {
    RECT a = ChildRect(page, ids[i]);
    EXPECT_TRUE(Inside(a, client)) << ids[i] << " leaves the page";
    for (size_t j = i + 1; j < ids.size(); ++j) {
      RECT b = ChildRect(page, ids[j]), common;
      if (!IntersectRect(&common, &a, &b)) continue;
      bool framed = false;
      for (int frame : frames)
        framed = framed || (ids[i] == frame && Inside(b, a)) || (ids[j] == frame && Inside(a, b));
      EXPECT_TRUE(framed) << ids[i] << " and " << ids[j] << " overlap";
    }
  }
  DestroyWindow(page);
}

TEST_F(MMonTest, CollapsedPanelKeepsItsButtonsAboveTheMark) {
  HWND panel = Dialog(IDD_TIMING_PANEL);
  ASSERT_NE(panel, nullptr);
  LONG mark = ChildRect(panel, IDC_ADJUST_COLLAPSE_MARK).bottom;
  const int kept[] = {IDOK,
                      IDC_ADJUST_UNDO,
                      IDC_ADJUST_RESTORE,
                      IDC_ADJUST_DETAILS,
                      IDC_ADJUST_MOVE_UP,
                      IDC_ADJUST_MOVE_RIGHT,
                      IDC_ADJUST_MOVE_DOWN,
                      IDC_ADJUST_MOVE_LEFT,
                      IDC_ADJUST_TALLER,
                      IDC_ADJUST_NARROWER,
                      IDC_ADJUST_SHORTER,
                      IDC_ADJUST_WIDER,
                      IDCANCEL,
                      IDC_ADJUST_REFRESH_LIST};
  const int cut[] = {IDC_ADJUST_PIXEL_CLOCK,  IDC_ADJUST_REFRESH,         IDC_ADJUST_V_FRONT_PORCH,
                     IDC_ADJUST_V_BACK_PORCH, IDC_ADJUST_V_SYNC,          IDC_ADJUST_V_SYNC_POSITIVE,
                     IDC_ADJUST_LINE_RATE,    IDC_ADJUST_H_FRONT_PORCH,   IDC_ADJUST_H_BACK_PORCH,
                     IDC_ADJUST_H_SYNC,       IDC_ADJUST_H_SYNC_POSITIVE, IDC_ADJUST_APPLY,
                     IDC_ADJUST_H_DISPLAY,    IDC_ADJUST_V_DISPLAY};
  for (int id : kept) EXPECT_LE(ChildRect(panel, id).bottom, mark) << id;
  for (int id : cut) EXPECT_GE(ChildRect(panel, id).top, mark) << id;
  DestroyWindow(panel);
}

TEST_F(MMonTest, SpinsTakeTheFieldBeforeThemAsBuddy) {
  const std::pair<int, int> spins[] = {
      {IDC_ADJUST_H_FRONT_PORCH_SPIN, IDC_ADJUST_H_FRONT_PORCH},
      {IDC_ADJUST_H_SYNC_SPIN, IDC_ADJUST_H_SYNC},
      {IDC_ADJUST_H_BACK_PORCH_SPIN, IDC_ADJUST_H_BACK_PORCH},
      {IDC_ADJUST_V_FRONT_PORCH_SPIN, IDC_ADJUST_V_FRONT_PORCH},
      {IDC_ADJUST_V_SYNC_SPIN, IDC_ADJUST_V_SYNC},
      {IDC_ADJUST_V_BACK_PORCH_SPIN, IDC_ADJUST_V_BACK_PORCH},
      {IDC_ADJUST_PIXEL_CLOCK_SPIN, IDC_ADJUST_PIXEL_CLOCK},
      {IDC_ADJUST_REFRESH_SPIN, IDC_ADJUST_REFRESH},
      {IDC_ADJUST_LINE_RATE_SPIN, IDC_ADJUST_LINE_RATE},
  };
  HWND panel = Dialog(IDD_TIMING_PANEL);
  ASSERT_NE(panel, nullptr);
  for (const auto& [spin, field] : spins) {
    SCOPED_TRACE(spin);
    EXPECT_EQ(reinterpret_cast<HWND>(SendDlgItemMessageA(panel, spin, UDM_GETBUDDY, 0, 0)), GetDlgItem(panel, field));
    RECT s = ChildRect(panel, spin), f = ChildRect(panel, field);
    EXPECT_EQ(s.left, f.right) << "the spin sits at the field's right";
  }
  DestroyWindow(panel);
}

TEST_F(MMonTest, TimingPanelKeysAreDistinctAndCoverEveryCommand) {
  HACCEL keys = LoadAcceleratorsA(module_, MAKEINTRESOURCEA(IDR_TIMING_PANEL_KEYS));
  ASSERT_NE(keys, nullptr);
  int count = CopyAcceleratorTableA(keys, nullptr, 0);
  std::vector<ACCEL> table(count);
  ASSERT_EQ(CopyAcceleratorTableA(keys, table.data(), count), count);
  std::set<WORD> commands;
  std::set<std::pair<BYTE, WORD>> strokes;
  for (const ACCEL& key : table) {
    commands.insert(key.cmd);
    EXPECT_TRUE(strokes.insert({static_cast<BYTE>(key.fVirt & (FSHIFT | FCONTROL | FALT | FVIRTKEY)), key.key}).second)
        << "key " << key.key << " is given twice";
  }
  std::set<WORD> expected;
  for (WORD command = ID_KEY_LEFT; command <= ID_KEY_OK_ALTERNATE; ++command) expected.insert(command);
  EXPECT_EQ(commands, expected);
}

// The page in a sheet, as the Display control panel shows it, in its two looks: choosing a model (view choice
// and refresh table) and customising one (timing readouts and their buttons). Saved for a person to look at.
TEST_F(MMonTest, PageInASheetShowsItsTabAndLooks) {
  PROPSHEETPAGEA record{};
  record.dwSize = sizeof record;
  record.dwFlags = PSP_USEICONID;
  record.hInstance = module_;
  record.pszTemplate = MAKEINTRESOURCEA(IDD_MONITOR_PAGE);
  record.pszIcon = MAKEINTRESOURCEA(IDI_MONITOR_PAGE);
  record.pfnDlgProc = PreviewDialog;
  HPROPSHEETPAGE handle = CreatePropertySheetPageA(&record);
  ASSERT_NE(handle, nullptr);
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_MODELESS | PSH_NOAPPLYNOW;
  header.pszCaption = "Display Properties";
  header.nPages = 1;
  header.phpage = &handle;
  auto sheet = reinterpret_cast<HWND>(PropertySheetA(&header));
  ASSERT_TRUE(IsWindow(sheet));
  host::user::PumpMessages();
  EXPECT_EQ(host::testing::TabTitles(PropSheet_GetTabControl(sheet)), std::vector<std::string>{"Monitor"});
  HWND page = PropSheet_GetCurrentPageHwnd(sheet);
  ASSERT_NE(page, nullptr);

  // A small database tree with the module's pictures.
  HWND tree = GetDlgItem(page, IDC_MONITOR_TREE);
  HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK, 3, 0);
  for (int id : {IDB_TREE_ROOT, IDB_TREE_MANUFACTURER, IDB_TREE_MODEL}) {
    HBITMAP bitmap = LoadBitmapA(module_, MAKEINTRESOURCEA(id));
    ImageList_AddMasked(images, bitmap, RGB(255, 255, 255));
    DeleteObject(bitmap);
  }
  SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  auto insert = [&](HTREEITEM parent, const std::string& text, int image) {
    TVINSERTSTRUCTA item{};
    item.hParent = parent;
    item.hInsertAfter = TVI_LAST;
    item.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.item.pszText = const_cast<char*>(text.c_str());
    item.item.iImage = item.item.iSelectedImage = image;
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  };
  HTREEITEM rootItem = insert(TVI_ROOT, String(module_, IDS_TREE_ROOT), 0);
  HTREEITEM maker = insert(rootItem, "Acme", 1);
  insert(maker, "Vista 15", 2);
  HTREEITEM model = insert(maker, "Vista 17 Pro", 2);
  insert(insert(rootItem, String(module_, IDS_USER_DEFINED), 1), "Studio 21", 2);
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(rootItem));
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(maker));
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(model));

  auto show = [&](std::initializer_list<int> ids, int command) {
    for (int id : ids) ShowWindow(GetDlgItem(page, id), command);
  };
  const std::initializer_list<int> view = {IDC_VIEW_FRAME, IDC_WINDOWS_MONITOR, IDC_DATABASE_MONITOR,
                                           IDC_WINDOWS_DESCRIPTION};
  const std::initializer_list<int> customisation = {IDC_TEST_FRAME,
                                                    IDC_TEST_TIMING,
                                                    IDC_SAVE_MODEL,
                                                    IDC_LEAVE_CUSTOMISATION,
                                                    IDC_TIMING_REFRESH_CAPTION,
                                                    IDC_TIMING_REFRESH,
                                                    IDC_TIMING_LINE_RATE_CAPTION,
                                                    IDC_TIMING_LINE_RATE,
                                                    IDC_TIMING_PIXEL_CLOCK_CAPTION,
                                                    IDC_TIMING_PIXEL_CLOCK};
  SetDlgItemTextA(page, IDC_WINDOWS_DESCRIPTION, "Super VGA 1024x768");
  CheckRadioButton(page, IDC_WINDOWS_MONITOR, IDC_DATABASE_MONITOR, IDC_DATABASE_MONITOR);
  EnableWindow(GetDlgItem(page, IDC_WINDOWS_DESCRIPTION), FALSE);
  const char* refresh[] = {"85 Hz", "85 Hz", "75 Hz", "70 Hz", "87I Hz", ""};
  for (int i = 0; i < 6; ++i) {
    SetDlgItemTextA(page, IDC_TABLE_REFRESH_FIRST + i, refresh[i]);
    ShowWindow(GetDlgItem(page, IDC_TABLE_REFRESH_FIRST + i), SW_SHOW);
    ShowWindow(GetDlgItem(page, IDC_TABLE_RESOLUTION_FIRST + i), *refresh[i] ? SW_SHOW : SW_HIDE);
  }
  show({IDC_TABLE_TITLE, IDC_TABLE_SUBTITLE, IDC_TABLE_RESOLUTION_HEADING, IDC_TABLE_REFRESH_HEADING, IDC_TABLE_RULE,
        IDC_TABLE_COLUMN_RULE, IDC_DELETE_MODEL, IDC_CUSTOMISE},
       SW_SHOW);
  UpdateWindow(sheet);
  host::user::PumpMessages();
  RECT area;
  GetWindowRect(sheet, &area);
  EXPECT_TRUE(host::gdi::SaveScreenshot(ShotPath("m_mon_page_choosing.png"), area));

  show(view, SW_HIDE);
  for (int id = IDC_TABLE_RESOLUTION_FIRST; id <= IDC_TABLE_REFRESH_1600X1200; ++id) show({id}, SW_HIDE);
  show({IDC_TABLE_TITLE, IDC_TABLE_SUBTITLE, IDC_TABLE_RESOLUTION_HEADING, IDC_TABLE_REFRESH_HEADING, IDC_TABLE_RULE,
        IDC_TABLE_COLUMN_RULE, IDC_DELETE_MODEL, IDC_CUSTOMISE},
       SW_HIDE);
  SetDlgItemTextA(page, IDC_TIMING_REFRESH, "75 Hz");
  SetDlgItemTextA(page, IDC_TIMING_LINE_RATE, "60 kHz");
  SetDlgItemTextA(page, IDC_TIMING_PIXEL_CLOCK, "78 MHz");
  EnableWindow(GetDlgItem(page, IDC_TEST_TIMING), TRUE);
  show(customisation, SW_SHOW);
  RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  host::user::PumpMessages();
  EXPECT_TRUE(host::gdi::SaveScreenshot(ShotPath("m_mon_page_customising.png"), area));
  DestroyWindow(sheet);
  ImageList_Destroy(images);
}

TEST_F(MMonTest, TimingPanelLooks) {
  HWND panel = CreateDialogParamA(module_, MAKEINTRESOURCEA(IDD_TIMING_PANEL), nullptr, PreviewDialog, 0);
  ASSERT_NE(panel, nullptr);
  SendDlgItemMessageA(panel, IDC_ADJUST_REFRESH_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("60 (VESA)"));
  SendDlgItemMessageA(panel, IDC_ADJUST_REFRESH_LIST, CB_SETCURSEL, 0, 0);
  ShowWindow(panel, SW_SHOW);
  UpdateWindow(panel);
  host::user::PumpMessages();
  RECT area;
  GetWindowRect(panel, &area);
  EXPECT_TRUE(host::gdi::SaveScreenshot(ShotPath("m_mon_timing_panel.png"), area));
  DestroyWindow(panel);
}

}  // namespace
