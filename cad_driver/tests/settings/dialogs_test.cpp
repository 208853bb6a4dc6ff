// The Options, About and Change dialogs of ADIRES32.DLL with their procedures, driven as a person does:
// clicks on their controls while the modal loop runs.
#include <host/gdi.h>
#include <host/memory.h>
#include <host/user.h>

#include "cad_resource_ids.h"
#include "cad_test_support.h"

namespace cad_testing {
namespace {

using host::user::Script;

// The standard dialog class, matched by title; FindWindowA gives null when no such dialog is open.
HWND Dialog(const char* title) { return FindWindowA("#32770", title); }

// Queues a click in the middle of a dialog's control.
void ScriptClickItem(const char* title, int id) {
  // The step runs later, inside the dialog's modal loop, so the dialog is looked up at click time.
  // The click lands on the screen centre of the control.
  Script("click " + std::to_string(id), [=] {
    HWND item = GetDlgItem(Dialog(title), id);
    ASSERT_NE(item, nullptr) << id;
    RECT r;
    GetWindowRect(item, &r);
    host::user::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  });
}

// The SpyGlass as the dialogs see it: a top-level window that counts the WM_PAINT messages sent to it (those
// that come with nothing to paint, so not the system's).
int g_spyGlassPaints = 0;
LRESULT CALLBACK SpyGlassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // GetUpdateRect returning FALSE means nothing is invalid. Paints from showing or uncovering the
  // window therefore do not count; only those sent with no region do.
  if (msg == WM_PAINT && !GetUpdateRect(hwnd, nullptr, FALSE)) ++g_spyGlassPaints;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND g_spyGlass = nullptr;
// Answers and counts the link lambdas in SetUp give the dialogs, reset by each SetUp.
DWORD g_listBytes = 0;
BOOL g_backgroundPrimitives = FALSE;
int g_redrawAlls = 0;

class CadDialogs : public CadSettingsTest {
 protected:
  void SetUp() override {
    CadSettingsTest::SetUp();
    // The resource module must be open before any dialog or menu is loaded.
    // CadSettingsTest::TearDown closes it.
    ASSERT_NE(OpenCadResources(), nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = SpyGlassProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "TestSpyGlass";
    RegisterClassA(&wc);
    g_spyGlass = CreateWindowExA(0, "TestSpyGlass", "Spy Glass", WS_POPUP | WS_CAPTION | WS_VISIBLE, 600, 400, 320, 240,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(g_spyGlass, nullptr);
    // The messages from creating and showing the window are pumped before the counters are reset,
    // so its own first paints are not counted.
    host::user::PumpMessages();
    g_spyGlassPaints = g_redrawAlls = 0;
    g_listBytes = 0;
    g_backgroundPrimitives = FALSE;
    g_cadDialogLinks.spyGlassWindow = [] { return g_spyGlass; };
    g_cadDialogLinks.displayListBytes = [] { return g_listBytes; };
    g_cadDialogLinks.anyViewportHasBackgroundPrimitives = [] { return g_backgroundPrimitives; };
    g_cadDialogLinks.forceRedrawAll = [] { ++g_redrawAlls; };
  }
  void TearDown() override {
    // Every scripted step must have run. A leftover step means a dialog closed early or never
    // opened.
    EXPECT_EQ(0u, host::user::PendingScriptSteps());
    host::user::ClearScript();
    CadSettingsTest::TearDown();
  }
  void ScriptScreenshot(const char* title, const std::string& file) {
    Script("screenshot", [=, this] {
      RECT r;
      GetWindowRect(Dialog(title), &r);
      EXPECT_TRUE(host::gdi::SaveScreenshot(ShotPath(file), r));
    });
  }
};

struct Checks {
  bool onTop, autoUpdate, autoClean, zoomWindow;
};

Checks ChecksOf(HWND dlg) {
  return {IsDlgButtonChecked(dlg, IDC_OPT_ON_TOP) == BST_CHECKED,
          IsDlgButtonChecked(dlg, IDC_OPT_AUTO_UPDATE) == BST_CHECKED,
          IsDlgButtonChecked(dlg, IDC_OPT_AUTO_CLEAN) == BST_CHECKED,
          IsDlgButtonChecked(dlg, IDC_OPT_ZOOM_WINDOW) == BST_CHECKED};
}

TEST_F(CadDialogs, OptionsShowTheSettingsAndCancelKeepsThem) {
  struct Case {
    const char* name;
    BOOL onTop, autoUpdate, autoCleanUp;
    int zoom;
  };
  const Case cases[] = {
      {"the defaults", TRUE, TRUE, TRUE, CAD_ZOOM_CURRENT},
      {"everything off, zoom to the window", FALSE, FALSE, FALSE, CAD_ZOOM_WINDOW},
      {"only auto update", FALSE, TRUE, FALSE, CAD_ZOOM_CURRENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_cadSettings.onTop = c.onTop;
    g_cadSettings.autoUpdate = c.autoUpdate;
    g_cadSettings.autoCleanUp = c.autoCleanUp;
    g_cadSettings.spyGlassZoom = c.zoom;
    Checks shown = {};
    bool focusInside = false;
    // Runs before any click, so shown holds the checks as the dialog opened.
    Script("look", [&] {
      HWND dlg = Dialog("Options");
      ASSERT_NE(dlg, nullptr);
      shown = ChecksOf(dlg);
      EXPECT_EQ(c.zoom == CAD_ZOOM_CURRENT, IsDlgButtonChecked(dlg, IDC_OPT_ZOOM_CURRENT) == BST_CHECKED);
      focusInside = GetFocus() == dlg || IsChild(dlg, GetFocus());
    });
    // Clicks that would change everything, then Cancel.
    for (int id : {IDC_OPT_ON_TOP, IDC_OPT_AUTO_UPDATE, IDC_OPT_AUTO_CLEAN}) ScriptClickItem("Options", id);
    // Clicks whichever zoom radio button is not selected.
    ScriptClickItem("Options", c.zoom == CAD_ZOOM_CURRENT ? IDC_OPT_ZOOM_WINDOW : IDC_OPT_ZOOM_CURRENT);
    ScriptClickItem("Options", IDC_OPT_CANCEL);
    EXPECT_EQ(IDCANCEL, ShowOptionsDialog(g_spyGlass));
    EXPECT_EQ(!!c.onTop, shown.onTop);
    EXPECT_EQ(!!c.autoUpdate, shown.autoUpdate);
    EXPECT_EQ(!!c.autoCleanUp, shown.autoClean);
    EXPECT_EQ(c.zoom == CAD_ZOOM_WINDOW, shown.zoomWindow);
    EXPECT_TRUE(focusInside);
    // Cancel keeps every setting, though every control was clicked.
    EXPECT_EQ(c.onTop, g_cadSettings.onTop);
    EXPECT_EQ(c.autoUpdate, g_cadSettings.autoUpdate);
    EXPECT_EQ(c.autoCleanUp, g_cadSettings.autoCleanUp);
    EXPECT_EQ(c.zoom, g_cadSettings.spyGlassZoom);
  }
}

TEST_F(CadDialogs, OptionsOkStoresWhatWasClicked) {
  g_cadSettings.onTop = FALSE;  // the SpyGlass is not on top yet
  Checks afterClicks = {};
  // From defaults on for update and clean, and on-top off, these clicks invert all four.
  for (int id : {IDC_OPT_ON_TOP, IDC_OPT_AUTO_UPDATE, IDC_OPT_AUTO_CLEAN, IDC_OPT_ZOOM_WINDOW})
    ScriptClickItem("Options", id);
  Script("look", [&] { afterClicks = ChecksOf(Dialog("Options")); });
  ScriptScreenshot("Options", "cad_options.png");
  ScriptClickItem("Options", IDC_OPT_OK);
  EXPECT_EQ(IDOK, ShowOptionsDialog(g_spyGlass));
  EXPECT_TRUE(afterClicks.onTop && !afterClicks.autoUpdate && !afterClicks.autoClean && afterClicks.zoomWindow);
  EXPECT_TRUE(g_cadSettings.onTop);
  EXPECT_FALSE(g_cadSettings.autoUpdate);
  EXPECT_FALSE(g_cadSettings.autoCleanUp);
  EXPECT_EQ(CAD_ZOOM_WINDOW, g_cadSettings.spyGlassZoom);
  // Standard because the fixture leaves g_cadSmoothPossible FALSE.
  EXPECT_EQ(CAD_ANIMATION_STANDARD, g_cadSettings.animation);
  EXPECT_EQ(0, g_redrawAlls);  // auto clean is off now
}

TEST_F(CadDialogs, EscAndTheCloseBoxCancelTheOptions) {
  ScriptClickItem("Options", IDC_OPT_AUTO_UPDATE);
  // After one click, Esc gives IDCANCEL and the click is not stored.
  host::user::ScriptKey(VK_ESCAPE);
  EXPECT_EQ(IDCANCEL, ShowOptionsDialog(g_spyGlass));
  ScriptClickItem("Options", IDC_OPT_AUTO_UPDATE);
  Script("close box", [] { PostMessageA(Dialog("Options"), WM_SYSCOMMAND, SC_CLOSE, 0); });
  EXPECT_EQ(IDCANCEL, ShowOptionsDialog(g_spyGlass));
  EXPECT_TRUE(g_cadSettings.autoUpdate);
}

TEST_F(CadDialogs, OnTopChangeRestacksTheSpyGlassAtItsKeptPlace) {
  g_cadSettings.spyGlass = {100, 80, 500, 380};
  struct Step {
    BOOL onTopBefore;
    bool topmostAfter;
  };
  // Toggling on-top from FALSE makes the window topmost, and from TRUE removes it. In both cases
  // it lands at the rectangle kept in g_cadSettings.spyGlass and stays visible.
  for (Step step : {Step{FALSE, true}, Step{TRUE, false}}) {
    SCOPED_TRACE(step.onTopBefore);
    g_cadSettings.onTop = step.onTopBefore;
    ScriptClickItem("Options", IDC_OPT_ON_TOP);
    ScriptClickItem("Options", IDC_OPT_OK);
    EXPECT_EQ(IDOK, ShowOptionsDialog(g_spyGlass));
    EXPECT_EQ(step.topmostAfter, (GetWindowLongA(g_spyGlass, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
    RECT r;
    GetWindowRect(g_spyGlass, &r);
    EXPECT_EQ(100, r.left);
    EXPECT_EQ(80, r.top);
    EXPECT_EQ(500, r.right);
    EXPECT_EQ(380, r.bottom);
    EXPECT_TRUE(IsWindowVisible(g_spyGlass));
  }
  // OK without a change leaves the window where it is.
  SetWindowPos(g_spyGlass, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ScriptClickItem("Options", IDC_OPT_OK);
  EXPECT_EQ(IDOK, ShowOptionsDialog(g_spyGlass));
  RECT r;
  GetWindowRect(g_spyGlass, &r);
  EXPECT_EQ(10, r.left);
}

TEST_F(CadDialogs, AutoCleanOnWithBackgroundPrimitivesRedrawsEverything) {
  struct Case {
    const char* name;
    BOOL autoCleanBefore;
    bool click;
    BOOL backgroundPrimitives;
    int redraws;
  };
  // A redraw is asked for only when auto clean is on after OK and some viewport has background
  // primitives. Each request also sends the SpyGlass one paint with no update region.
  const Case cases[] = {
      {"turned on, primitives in the background colour", FALSE, true, TRUE, 1},
      {"left on, primitives in the background colour", TRUE, false, TRUE, 1},
      {"turned on, none in the background colour", FALSE, true, FALSE, 0},
      {"turned off", TRUE, true, TRUE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_cadSettings.autoCleanUp = c.autoCleanBefore;
    g_backgroundPrimitives = c.backgroundPrimitives;
    g_redrawAlls = g_spyGlassPaints = 0;
    if (c.click) ScriptClickItem("Options", IDC_OPT_AUTO_CLEAN);
    ScriptClickItem("Options", IDC_OPT_OK);
    EXPECT_EQ(IDOK, ShowOptionsDialog(g_spyGlass));
    EXPECT_EQ(c.redraws, g_redrawAlls);
    EXPECT_EQ(c.redraws, g_spyGlassPaints);
  }
  // Without a SpyGlass the redraw is still asked for.
  DestroyWindow(g_spyGlass);
  g_cadSettings.autoCleanUp = TRUE;
  g_backgroundPrimitives = TRUE;
  g_redrawAlls = 0;
  ScriptClickItem("Options", IDC_OPT_OK);
  // With the SpyGlass destroyed and no owner passed, forceRedrawAll is still called once.
  EXPECT_EQ(IDOK, ShowOptionsDialog(nullptr));
  EXPECT_EQ(1, g_redrawAlls);
}

TEST_F(CadDialogs, AnimationIsStoredOnlyWhenSmoothIsPossible) {
  for (BOOL possible : {FALSE, TRUE}) {
    SCOPED_TRACE(possible);
    g_cadSmoothPossible = possible;
    // Set to smooth before OK: it stays smooth only when g_cadSmoothPossible is TRUE, and
    // otherwise OK writes standard.
    g_cadSettings.animation = CAD_ANIMATION_SMOOTH;
    ScriptClickItem("Options", IDC_OPT_OK);
    EXPECT_EQ(IDOK, ShowOptionsDialog(g_spyGlass));
    EXPECT_EQ(possible ? CAD_ANIMATION_SMOOTH : CAD_ANIMATION_STANDARD, g_cadSettings.animation);
  }
}

TEST_F(CadDialogs, TheTemplatesHoldTheirControls) {
  struct Item {
    int id;
    const char* text;
  };
  struct Case {
    const char* name;  // template
    const char* title;
    DLGPROC proc;
    std::vector<Item> items;
  };
  const Case cases[] = {
      {"OPTIONS",
       "Options",
       OptionsDlgProc,
       {{IDC_OPT_GROUP_VIEWER, "Viewer"},
        {IDC_OPT_ON_TOP, "On top"},
        {IDC_OPT_AUTO_UPDATE, "Auto Update"},
        {IDC_OPT_GROUP_ZOOM, "Spy Glass Zoom"},
        {IDC_OPT_ZOOM_CURRENT, "Current"},
        {IDC_OPT_ZOOM_WINDOW, "Window"},
        {IDC_OPT_GROUP_LIST, "Display List"},
        {IDC_OPT_AUTO_CLEAN, "Auto Clean"},
        {IDC_OPT_OK, "&OK"},
        {IDC_OPT_CANCEL, "&CANCEL"}}},
      {"ABOUT", "Swiftvue /2D Driver", AboutDlgProc, {{IDC_ABOUT_OK, "&OK"}}},
      {"CHANGE", "Swiftvue /2D Warning", ChangeDlgProc, {{IDC_CHANGE_OK, "&OK"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created modeless from the resource module so texts can be read without a modal loop, then
    // destroyed right after.
    HWND dlg = CreateDialogParamA(g_cadResources, c.name, nullptr, c.proc, 0);
    ASSERT_NE(dlg, nullptr);
    char text[64] = {};
    GetWindowTextA(dlg, text, sizeof text);
    EXPECT_STREQ(c.title, text);
    for (const Item& item : c.items) {
      GetDlgItemTextA(dlg, item.id, text, sizeof text);
      EXPECT_STREQ(item.text, text) << item.id;
    }
    // None of the three templates has the smooth control.
    EXPECT_EQ(nullptr, GetDlgItem(dlg, IDC_OPT_SMOOTH));
    DestroyWindow(dlg);
  }
  // Three top items: the first is a popup of seven with "&Options..." fifth, and the second and
  // third are commands known by their ids.
  HMENU menu = LoadMenuA(g_cadResources, "DSVIEWER_MENU");
  ASSERT_NE(menu, nullptr);
  auto items = host::user::MenuItems(menu);
  ASSERT_EQ(3u, items.size());
  EXPECT_EQ("&Functions", items[0].text);
  ASSERT_EQ(7u, items[0].items.size());
  EXPECT_EQ("&Options...", items[0].items[4].text);
  EXPECT_EQ(UINT(IDM_SPY_OPTIONS), items[0].items[4].id);
  EXPECT_EQ(UINT(IDM_SPY_ZOOM_DYN), items[1].id);
  EXPECT_EQ(UINT(IDM_SPY_SPY_GLASS), items[2].id);
  DestroyMenu(menu);
  EXPECT_NE(nullptr, LoadCursorA(g_cadResources, "CROSS"));
  for (const char* icon : {"ORVANE", "OVX", "SPY3D"}) EXPECT_NE(nullptr, LoadIconA(g_cadResources, icon)) << icon;
}

TEST_F(CadDialogs, AboutShowsTheDisplayListSizeAndTheFreeMemory) {
  // The second value, 15024 * 1024 + 1000, shows as 15,024 Kb, so the part below one kilobyte does
  // not appear.
  host::memory::SetMemoryStatus(32u << 20, 15024u * 1024 + 1000);
  g_listBytes = 1000100;
  std::string listSize, memory;
  // Read while the About box is open, before the OK click ends it.
  Script("look", [&] {
    char text[64] = {};
    GetDlgItemTextA(Dialog("Swiftvue /2D Driver"), IDC_ABOUT_LIST_SIZE, text, sizeof text);
    listSize = text;
    GetDlgItemTextA(Dialog("Swiftvue /2D Driver"), IDC_ABOUT_MEMORY, text, sizeof text);
    memory = text;
  });
  ScriptScreenshot("Swiftvue /2D Driver", "cad_about.png");
  ScriptClickItem("Swiftvue /2D Driver", IDC_ABOUT_OK);
  EXPECT_EQ(IDOK, ShowAboutDialog(g_spyGlass));
  EXPECT_EQ("1,000,100 bytes", listSize);
  EXPECT_EQ("15,024 Kb free", memory);
}

TEST_F(CadDialogs, NumbersAreGroupedByThousands) {
  struct Case {
    DWORD number;
    const char* bytes;
    const char* kilobytes;
  };
  // Groups of three from the right with commas: 1000010 gives 1,000,010 and 0xFFFFFFFF gives
  // 4,294,967,295. FormatFreeKilobytes prints its number unchanged, already in kilobytes.
  const Case cases[] = {
      {0, "0 bytes", "0 Kb free"},
      {999, "999 bytes", "999 Kb free"},
      {1000, "1,000 bytes", "1,000 Kb free"},
      {5000, "5,000 bytes", "5,000 Kb free"},
      {1024, "1,024 bytes", "1,024 Kb free"},
      {999999, "999,999 bytes", "999,999 Kb free"},
      {1000010, "1,000,010 bytes", "1,000,010 Kb free"},
      {1000100, "1,000,100 bytes", "1,000,100 Kb free"},
      {10000000, "10,000,000 bytes", "10,000,000 Kb free"},
      {0xFFFFFFFF, "4,294,967,295 bytes", "4,294,967,295 Kb free"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.bytes, FormatDisplayListBytes(c.number).text);
    EXPECT_STREQ(c.kilobytes, FormatFreeKilobytes(c.number).text);
  }
}

TEST_F(CadDialogs, ChangeEndsOnItsButtonOrTheCloseBox) {
  ScriptScreenshot("Swiftvue /2D Warning", "cad_change.png");
  ScriptClickItem("Swiftvue /2D Warning", IDC_CHANGE_OK);
  // The OK button ends the dialog with IDOK.
  EXPECT_EQ(IDOK, DialogBoxParamA(g_cadResources, "CHANGE", g_spyGlass, ChangeDlgProc, 0));
  // The close box also ends it with IDOK, not IDCANCEL.
  Script("close box", [] { PostMessageA(Dialog("Swiftvue /2D Warning"), WM_SYSCOMMAND, SC_CLOSE, 0); });
  EXPECT_EQ(IDOK, DialogBoxParamA(g_cadResources, "CHANGE", g_spyGlass, ChangeDlgProc, 0));
  // Called directly with no window: WM_COMMAND with the OK id returns 1, and any other id, such as
  // 402, returns 0.
  EXPECT_EQ(1, ChangeDlgProc(nullptr, WM_COMMAND, IDC_CHANGE_OK, 0));
  EXPECT_EQ(0, ChangeDlgProc(nullptr, WM_COMMAND, 402, 0));
}

}  // namespace
}  // namespace cad_testing
