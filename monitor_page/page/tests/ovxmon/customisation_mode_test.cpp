// The customisation mode in the Display control panel: entering it for the applied model, the tree's context
// menu, the mode test with its save and restore of the display, the save dialog 0x71 and Apply from the mode.
#include "control_panel_fixture.h"

#include <host/ovxctrl.h>

#include <functional>
#include <ostream>

#include "driver_escape.h"
#include "monitor_db/monitor_cache.h"
#include "monitor_db/monitor_text.h"

namespace {

using namespace ovxmon::testing;
using monitor_db::MonitorModel;
using monitor_db::MonitorTiming;

// Files in the station's monitor folder. The tests read them before and after a run, and the
// backup should exist only while a 1600 x 1200 test goes through the mode file.
constexpr char kModeFile[] = "C:\\MON\\OVX.INF";
constexpr char kBackup[] = "C:\\MON\\OVX.INF.BAK";
// Dialog captions that scripted steps pass to FindWindowA with the dialog class "#32770" to reach
// each dialog while it is open.
constexpr char kPanelTitle[] = "Adjust Timing";
constexpr char kSaveTitle[] = "Save User-Defined Model";
constexpr char kConfirmTitle[] = "Monitor Settings";
// Control id that these tests pass to GetDlgItem on the sheet itself, not on a page, to reach its
// Apply button.
constexpr UINT kApplyButton = 0x3021;


// Customisation mode lives on the sheet's current page, which is the Monitor page once the tab
// step has run.
HWND Page(HWND sheet) { return CurrentPage(sheet); }

// Posts rather than sends, so the step returns before the page handles the click. A box or dialog
// the click opens waits for input, and the next scripted step then meets it.
void Command(HWND window, int id) { PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// The customisation tree's item reached by labels from the root ("800x600", then a depth or zoom label).
HTREEITEM CustomItem(HWND tree, const std::vector<std::string>& labels) {
  // Goes down one level per label, taking the first child whose text matches. For {"1024x768",
  // 16-bit label} it finds the resolution under the root, then the depth item under it. A missing
  // label gives nullptr, and an empty list gives the root itself.
  HTREEITEM item = TreeView_GetRoot(tree);
  for (const std::string& label : labels) {
    HTREEITEM child = TreeView_GetChild(tree, item);
    while (child && ItemText(tree, child) != label) child = TreeView_GetNextSibling(tree, child);
    if (!child) return nullptr;
    item = child;
  }
  return item;
}

// "label{children}" of the whole customisation tree below the root.
std::string TreeShape(HWND tree, HTREEITEM parent) {
  // Depth first, with children in braces after their parent, e.g. "640x480, 800x600{zoom 1, zoom
  // 2}" once 800x600 is split by zoom. Leaves add no braces, and an item without children gives an
  // empty string.
  std::string text;
  for (HTREEITEM item = TreeView_GetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item)) {
    if (!text.empty()) text += ", ";
    text += ItemText(tree, item);
    if (TreeView_GetChild(tree, item)) text += "{" + TreeShape(tree, item) + "}";
  }
  return text;
}

// TVM_GETITEMRECT reads the item handle from the RECT it then fills. TRUE asks for the label's
// rectangle only, so the point lands on the text a person would right-click.
POINT ItemCentre(HWND tree, HTREEITEM item) {
  TreeView_EnsureVisible(tree, item);
  RECT rect;
  *reinterpret_cast<HTREEITEM*>(&rect) = item;
  SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
  POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ClientToScreen(tree, &at);
  return at;
}

// Both helpers compare with FALSE to turn the BOOL into a bool that EXPECT_EQ can compare with
// another bool.
bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
bool Visible(HWND page, int id) { return IsWindowVisible(GetDlgItem(page, id)) != FALSE; }

// Reads the system's screen saver switch, which the mode test turns off while its pattern shows
// and must turn on again.
bool ScreenSaverActive() {
  BOOL active = FALSE;
  SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
  return active != FALSE;
}

// Returns "(no key)" when the key cannot be opened and "(none)" when the value cannot be read.
// Callers can therefore tell a missing key from a missing value. The size leaves one byte of the
// zeroed buffer free.
std::string RegistryText(HKEY root, const char* path, const char* name) {
  HKEY key;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "(no key)";
  char value[64] = "";
  DWORD size = sizeof(value) - 1;
  LONG status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::string(value, size) : "(none)";
}

// "(none)" when there is no such value (or no key).
std::string DisplayResolution() {
  // "(no key)" is folded into "(none)", so a test compares a single text whether the settings key
  // or only its value is absent.
  std::string text = RegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvane\\Deskforge\\Current Settings", "Display Resolution");
  return text == "(no key)" ? "(none)" : text;
}

// What a test must leave as it found: the adapter's mode, origin, timing source and timing state, the screen
// saver. (Where the timing state came from is the stand-in's bookkeeping: a reloaded state counts as programmed.)
struct DisplayRecord {
  // Adapter mode, desktop, zoom, origin, visible part and the 15 timing words, as the adapter
  // reports them.
  host::adapter::State state;
  bool screenSaver;
  // The pointer position is recorded too, because ExpectSameDisplay requires it to be back where
  // it was.
  POINT cursor;
};

// The cursor is filled after the aggregate is built, since GetCursorPos writes through a pointer.
DisplayRecord Record() {
  DisplayRecord record{host::adapter::CurrentState(), ScreenSaverActive(), {}};
  GetCursorPos(&record.cursor);
  return record;
}

// Compares each field one by one, so a failure names the field that differs. modeChangeDepth must
// be 0 afterwards whatever it was before, which means no mode change was left open.
void ExpectSameDisplay(const DisplayRecord& before, const DisplayRecord& after) {
  const host::adapter::State &b = before.state, &a = after.state;
  EXPECT_EQ(a.displayWidth, b.displayWidth);
  EXPECT_EQ(a.displayHeight, b.displayHeight);
  EXPECT_EQ(a.desktopWidth, b.desktopWidth);
  EXPECT_EQ(a.desktopHeight, b.desktopHeight);
  EXPECT_EQ(a.bitsPerPixel, b.bitsPerPixel);
  EXPECT_EQ(a.offscreenUsage, b.offscreenUsage);
  EXPECT_EQ(a.zoom, b.zoom);
  EXPECT_EQ(a.fontDpi, b.fontDpi);
  EXPECT_EQ(a.originX, b.originX);
  EXPECT_EQ(a.originY, b.originY);
  EXPECT_EQ(a.visibleWidth, b.visibleWidth);
  EXPECT_EQ(a.visibleHeight, b.visibleHeight);
  EXPECT_EQ(a.timingSource, b.timingSource);
  // All 15 timing words, each failure tagged with its index.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(a.timing[i], b.timing[i]) << "timing word " << i;
  EXPECT_EQ(a.modeChangeDepth, 0);
  EXPECT_EQ(after.screenSaver, before.screenSaver);
  EXPECT_EQ(after.cursor.x, before.cursor.x);
  EXPECT_EQ(after.cursor.y, before.cursor.y);
}

// Keeps, in log order, the input bytes of each logged escape whose number and code both match. The
// mode test uses it to see each resolution request it made.
std::vector<std::vector<BYTE>> EscapeInputs(DWORD code) {
  std::vector<std::vector<BYTE>> inputs;
  for (const auto& entry : host::adapter::EscapeLog())
    if (entry.escape == 0x8008 && entry.code == code) inputs.push_back(entry.input);
  return inputs;
}

// Reads the little-endian 32-bit word at `index`, so the bytes must hold at least 4 * index + 4
// entries. Bytes 20 03 00 00 give 0x320 = 800. The top byte is widened to DWORD before shifting by
// 24, so the shift is done unsigned.
DWORD Word(const std::vector<BYTE>& bytes, size_t index) {
  return bytes[4 * index] | bytes[4 * index + 1] << 8 | bytes[4 * index + 2] << 16 | DWORD(bytes[4 * index + 3]) << 24;
}

// "res.depth.zoom" per timing, newest first.
std::string TimingList(const MonitorModel* model) {
  // Walks from `newest` through `older`. A null model gives an empty string, and a model with
  // timings 1.8.0 then 2.0.0 gives "1.8.0 2.0.0".
  std::string text;
  for (const MonitorTiming* t = model ? model->newest : nullptr; t; t = t->older)
    text += (text.empty() ? "" : " ") + std::to_string(t->resolution) + "." + std::to_string(t->depth) + "." +
            std::to_string(t->zoom);
  return text;
}

// Adds to the Monitor page fixture a database of one maker, a driver configuration helper and
// scripted steps for customisation mode.
class CustomisationMode : public MonitorPageInControlPanel {
 protected:
  void SetUp() override {
    MonitorPageInControlPanel::SetUp();
    // Applies the adapter's current configuration unchanged, so every test starts from a
    // configuration that Configure accepted.
    InitCommonControls();
    SetDriverConfig([](host::adapter::Config&) {});
  }

  // Read, change, write back, so a test only names the fields it changes. The ASSERT ends this
  // helper only, not the calling test.
  void SetDriverConfig(const std::function<void(host::adapter::Config&)>& change) {
    host::adapter::Config config = host::adapter::CurrentConfig();
    change(config);
    ASSERT_TRUE(host::adapter::Configure(config));
  }

  // OVX.MON and OVX.BIN with the maker "Acme" and its models, each with the driver's 60 Hz timings of the
  // given resolutions (depth and zoom 0); the first model applied (OVX.INF, "OVXINFOverride" = "1", the driver
  // on the mode file).
  void InstallDatabase(const std::vector<std::pair<const char*, std::vector<LONG>>>& models) {
    // Models are walked backwards and each one is put at the head of the list. With {"Pro 17",
    // "Ultra 21"}, Ultra 21 goes in first and Pro 17 ends up ahead of it, so the list keeps the
    // order given.
    monitor_db::MonitorManufacturer* acme = monitor_db::NewManufacturer("Acme");
    for (auto it = models.rbegin(); it != models.rend(); ++it) {
      MonitorModel* model = monitor_db::NewModel(it->first);
      for (LONG resolution : it->second) {
        MonitorTiming* t = monitor_db::NewTiming();
        t->resolution = resolution;
        // A zero pixel clock means the driver has no built-in timing for that size. The assert
        // then reports the resolution code.
        t->block = driver::ReadBuiltInTiming(monitor_db::ResolutionWidth(resolution),
                                             monitor_db::ResolutionHeight(resolution), 8, 1, 60);
        ASSERT_NE(t->block.pixelClock, 0) << resolution;
        monitor_db::AppendOldestTiming(model, t);
      }
      // Head insertion keeps both links: the old head's prev points to the new model.
      model->next = acme->models;
      if (acme->models) acme->models->prev = model;
      acme->models = model;
    }
    // OVX.MON starts empty and takes each model as a user model. The database is then read back
    // from that text, so the tests work on what the file holds rather than on the lists built
    // above.
    WriteStationFile("C:\\MON\\OVX.MON", "");
    for (MonitorModel* model = acme->models; model; model = model->next)
      ASSERT_TRUE(monitor_db::WriteUserModel(acme, model, "C:\\MON\\OVX.MON"));
    // The built lists are no longer needed once written; database_ is filled again from the file.
    monitor_db::FreeManufacturer(acme);
    ASSERT_TRUE(monitor_db::ReadMonitorText("C:\\MON\\OVX.MON", &database_));
    // The cache is written from the text just read, so OVX.MON and OVX.BIN agree before the page
    // opens.
    ASSERT_TRUE(monitor_db::WriteMonitorCache(database_, "C:\\MON\\OVX.BIN"));
    MonitorModel* applied = nullptr;
    // Requires a non-empty list. The first model is the one applied through OVX.INF.
    ASSERT_TRUE(monitor_db::FindModelByNames(database_, "Acme", models[0].first, nullptr, &applied));
    ApplyModelAsFile(applied);
    // Timing source 0 is what the 1600 x 1200 test checks as "the mode file".
    SetDriverConfig([](host::adapter::Config& c) { c.timingSource = 0; });
  }

  // Steps: the tab, then the customisation of a model clicked in the tree (by default the applied one).
  static void OpenCustomisation(const std::string& model = "Pro 17") {
    // Three steps, each run the next time the control panel waits. The model item is looked up
    // only when its step runs, because the tree fills once the tab has shown.
    ScriptStep("tab", ClickMonitorTab);
    ScriptStep("choose " + model, [model](HWND sheet) { ClickItem(PageTree(sheet), FindModelItem(PageTree(sheet), model)); });
    ScriptStep("customise", [](HWND sheet) { Command(Page(sheet), IDC_CUSTOMISE); });
  }

  // Labels are resolved when the step runs, since splits made in earlier steps create the children
  // being named.
  static void SelectCustomItem(const std::vector<std::string>& labels) {
    ScriptStep("select " + labels.back(), [labels](HWND sheet) {
      HWND tree = PageTree(sheet);
      HTREEITEM item = CustomItem(tree, labels);
      ASSERT_NE(item, nullptr) << labels.back();
      ClickItem(tree, item);
    });
  }

  // The menu is opened by posting WM_CONTEXTMENU with the tree as the source and the item's screen
  // centre. The item to pick is queued as a menu step of its own, because the popup menu waits for
  // a choice.
  static void ChooseFromContextMenu(const std::vector<std::string>& labels, UINT command) {
    ScriptStep("context menu on " + labels.back(), [labels](HWND sheet) {
      HWND tree = PageTree(sheet);
      HTREEITEM item = CustomItem(tree, labels);
      ASSERT_NE(item, nullptr) << labels.back();
      POINT at = ItemCentre(tree, item);
      PostMessageA(Page(sheet), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree), MAKELPARAM(at.x, at.y));
    });
    host::user::ScriptChooseMenuItem(command);
  }

  // The save dialog, when it is open: the name typed and Save pressed.
  static void SaveAs(const std::string& name) {
    // Uses a plain script step instead of ScriptStep because it needs the save dialog, not the
    // sheet.
    host::user::Script("save as " + name, [name] {
      HWND dialog = FindWindowA("#32770", kSaveTitle);
      ASSERT_NE(dialog, nullptr);
      SetDlgItemTextA(dialog, IDC_MODEL_NAME, name.c_str());
      Command(dialog, IDC_SAVE_NAME);
    });
  }

  // Cancel ends the control panel, which lets RunScript's wait for the program return.
  static void Close() {
    ScriptStep("close", [](HWND sheet) { PropSheet_PressButton(sheet, PSBTN_CANCEL); });
  }

  std::string ModuleText(UINT id) { return ModuleString(id); }
};

// ---- Entering the mode ----

TEST_F(CustomisationMode, ShowsTheModelsTimingsByResolutionAndOffersTheMenusEntries) {
  // Resolutions are given out of order so the tree's sorting shows.
  InstallDatabase({{"Pro 17", {monitor_db::kRes1024x768, monitor_db::kRes640x480, monitor_db::kRes800x600}}});
  std::string root, shape, afterSplit;
  // Each flag starts at the opposite of what is expected, so a step that never ran fails the test.
  bool viewHidden = false, testEnabledAtStart = true, saveEnabledAtStart = true, testEnabled = false;
  std::string refresh;
  RunScript([&] {
    OpenCustomisation();
    ScriptStep("look", [&](HWND sheet) {
      HWND page = Page(sheet), tree = PageTree(sheet);
      root = ItemText(tree, TreeView_GetRoot(tree));
      shape = TreeShape(tree, TreeView_GetRoot(tree));
      viewHidden = !Visible(page, IDC_WINDOWS_MONITOR) && !Visible(page, IDC_TABLE_TITLE);
      testEnabledAtStart = Enabled(page, IDC_TEST_TIMING);
      saveEnabledAtStart = Enabled(page, IDC_SAVE_MODEL);
    });
    SelectCustomItem({"800x600"});
    ScriptStep("rates", [&](HWND sheet) {
      testEnabled = Enabled(Page(sheet), IDC_TEST_TIMING);
      refresh = TextOf(GetDlgItem(Page(sheet), IDC_TIMING_REFRESH));
    });
    // Three menus in all: a zoom split of 800x600, a depth split of 1024x768, then a zoom split of
    // that resolution's 16-bit item.
    ChooseFromContextMenu({"800x600"}, ID_SPLIT_ZOOM);
    ChooseFromContextMenu({"1024x768"}, ID_SPLIT_DEPTH);
    ChooseFromContextMenu({"1024x768", ModuleText(IDS_DEPTH_16)}, ID_SPLIT_ZOOM);
    ScriptStep("split", [&](HWND sheet) { afterSplit = TreeShape(PageTree(sheet), TreeView_GetRoot(PageTree(sheet))); });
    Close();
  });
  EXPECT_EQ(root, "Acme Pro 17");
  EXPECT_EQ(shape, "640x480, 800x600, 1024x768") << "sorted by resolution";
  EXPECT_TRUE(viewHidden);
  EXPECT_FALSE(testEnabledAtStart);
  EXPECT_FALSE(saveEnabledAtStart);
  EXPECT_TRUE(testEnabled);
  EXPECT_EQ(refresh, "60 Hz");
  std::string d8 = ModuleText(IDS_DEPTH_8), d16 = ModuleText(IDS_DEPTH_16), d24 = ModuleText(IDS_DEPTH_24),
              d32 = ModuleText(IDS_DEPTH_32), z1 = ModuleText(IDS_ZOOM_1), z2 = ModuleText(IDS_ZOOM_2),
              z4 = ModuleText(IDS_ZOOM_4);
  // The depth split gives four depth items (8, 16, 24, 32). The zoom split gives zooms 1 and 2
  // under 800x600 but 1, 2 and 4 under the 16-bit item.
  EXPECT_EQ(afterSplit, "640x480, 800x600{" + z1 + ", " + z2 + "}, 1024x768{" + d8 + ", " + d16 + "{" + z1 + ", " +
                            z2 + ", " + z4 + "}, " + d24 + ", " + d32 + "}");

  // The menus offered, in command order.
  auto menus = host::user::TrackedMenus();
  // One tracked menu per ChooseFromContextMenu. The 16-bit item, already below a depth split,
  // offers only a zoom split.
  ASSERT_EQ(menus.size(), 3u);
  std::vector<std::vector<UINT>> offered;
  for (const auto& menu : menus) {
    offered.emplace_back();
    for (const auto& item : menu.items) offered.back().push_back(item.id);
  }
  EXPECT_EQ(offered, (std::vector<std::vector<UINT>>{
                         {ID_SPLIT_DEPTH, ID_SPLIT_ZOOM}, {ID_SPLIT_DEPTH, ID_SPLIT_ZOOM}, {ID_SPLIT_ZOOM}}));
}

TEST_F(CustomisationMode, ATimingTheDriverRefusesCannotBeTested) {
  InstallDatabase({{"Pro 17", {monitor_db::kRes1024x768, monitor_db::kRes800x600}}});
  // The driver refuses 800 x 600 in the 8-bit, zoom 2 combination, so only the zoom 2 item should
  // keep Test disabled.
  host::adapter::RefuseProbedMode(800, 600, 8, 2);
  bool refusedEnabled = true, otherEnabled = false;
  RunScript([&] {
    OpenCustomisation();
    ChooseFromContextMenu({"800x600"}, ID_SPLIT_ZOOM);
    SelectCustomItem({"800x600", ModuleText(IDS_ZOOM_1)});
    ScriptStep("zoom 1", [&](HWND sheet) { otherEnabled = Enabled(Page(sheet), IDC_TEST_TIMING); });
    SelectCustomItem({"800x600", ModuleText(IDS_ZOOM_2)});
    ScriptStep("zoom 2", [&](HWND sheet) { refusedEnabled = Enabled(Page(sheet), IDC_TEST_TIMING); });
    Close();
  });
  EXPECT_TRUE(otherEnabled);
  EXPECT_FALSE(refusedEnabled);
}

// ---- The mode test ----

struct ModeTestCase {
  // Parameters of one mode test: the driver's starting configuration, the tree item to test and
  // the display size expected while the panel shows.
  const char* name;
  std::function<void(host::adapter::Config&)> mode;
  const char* item;
  UINT depthItem;  // 0, or the string of a colour-depth item under `item` (the resolution split by depth first)
  int testWidth, testHeight;
  // When set, the test is expected to log exactly two requests of that escape code.
  bool visiblePartOnly;  // 0xC4D8ACDE there and back, no Windows mode change
};

class ModeTest : public CustomisationMode, public ::testing::WithParamInterface<ModeTestCase> {};

TEST_P(ModeTest, PutsTheDisplayBackAsItWas) {
  // Each case starts from the same two-resolution model, then changes the driver configuration for
  // its own starting mode.
  const ModeTestCase& c = GetParam();
  InstallDatabase({{"Pro 17", {monitor_db::kRes1024x768, monitor_db::kRes800x600}}});
  SetDriverConfig(c.mode);
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, 0);  // the test switches it off for a while
  // The call log is cleared so later checks see only calls made during this test.
  host::ovxctrl::ClearCallLog();
  DisplayRecord before{}, during{}, after{};
  bool patternDuring = false, savedBefore = false;
  std::string resolutionBefore;
  std::vector<std::string> item{c.item};
  // With a depth item the test splits the resolution by depth first and tests the 16-bit child.
  if (c.depthItem) item.push_back(ModuleText(c.depthItem));
  RunScript([&] {
    OpenCustomisation();
    if (c.depthItem) ChooseFromContextMenu({c.item}, ID_SPLIT_DEPTH);
    SelectCustomItem(item);
    ScriptStep("test", [&](HWND sheet) {
      ASSERT_TRUE(Enabled(Page(sheet), IDC_TEST_TIMING));
      savedBefore = Enabled(Page(sheet), IDC_SAVE_MODEL);
      resolutionBefore = DisplayResolution();
      before = Record();
      // Recorded and cleared just before the click, so `before` is the display the test must
      // return to.
      host::adapter::ClearDeviceLog();
      Command(Page(sheet), IDC_TEST_TIMING);
    });
    // A plain script step, because the panel is its own dialog. It records the display while the
    // panel is up, then posts OK.
    host::user::Script("panel", [&] {
      HWND panel = FindWindowA("#32770", kPanelTitle);
      ASSERT_NE(panel, nullptr);
      during = Record();
      patternDuring = host::ovxctrl::TestPatternShown();
      Command(panel, IDOK);
    });
    ScriptStep("after", [&](HWND sheet) {
      after = Record();
      EXPECT_EQ(Enabled(Page(sheet), IDC_SAVE_MODEL), savedBefore) << "nothing adjusted, nothing to save";
    });
    Close();
  });
  // The depth is 16 only when the 16-bit item was tested. Otherwise it keeps the starting depth.
  EXPECT_EQ(during.state.bitsPerPixel, c.depthItem ? 16 : before.state.bitsPerPixel);
  EXPECT_EQ(during.state.displayWidth, c.testWidth);
  EXPECT_EQ(during.state.displayHeight, c.testHeight);
  EXPECT_EQ(during.state.zoom, 1);
  EXPECT_EQ(during.state.timingSource, 2u) << "test timings";
  EXPECT_FALSE(during.screenSaver);
  EXPECT_TRUE(patternDuring);
  EXPECT_TRUE(before.screenSaver);
  {
    SCOPED_TRACE("after the test");
    ExpectSameDisplay(before, after);
  }
  EXPECT_FALSE(host::ovxctrl::TestPatternShown());
  EXPECT_EQ(host::ovxctrl::SuspendCount(), 0);
  EXPECT_EQ(host::ovxctrl::FeatureStatus(103), 0u) << "the test leaves feature 103 off";
  EXPECT_EQ(DisplayResolution(), std::to_string(before.state.displayWidth) + "," +
                                     std::to_string(before.state.displayHeight));
  // In the panning case the first request carries the test width in word 1 and the second carries
  // the display width again. In the other cases there are none.
  auto resolutions = EscapeInputs(0xC4D8ACDE);
  if (c.visiblePartOnly) {
    ASSERT_EQ(resolutions.size(), 2u);
    EXPECT_EQ(Word(resolutions[0], 1), static_cast<DWORD>(c.testWidth));
    EXPECT_EQ(Word(resolutions[1], 1), static_cast<DWORD>(before.state.displayWidth));
  } else {
    EXPECT_TRUE(resolutions.empty());
  }
}

// The name generator gives "case0", "case1" and so on, because the descriptive texts hold spaces
// and characters that gtest does not accept in names.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModeTest,
    ::testing::Values(
        ModeTestCase{"1024x768 to 800x600", [](host::adapter::Config&) {}, "800x600", 0, 800, 600, false},
        ModeTestCase{"panning 800x600 on a 1024x768 desktop, tested at the desktop's size",
                     [](host::adapter::Config& c) {
                       // An 800 x 600 view panned to (100, 50) on the desktop. The test runs at
                       // the desktop's 1024 x 768.
                       c.displayWidth = 800;
                       c.displayHeight = 600;
                       c.originX = 100;
                       c.originY = 50;
                     },
                     "1024x768", 0, 1024, 768, true},
        ModeTestCase{"zoom 2", [](host::adapter::Config& c) { c.zoom = 2; }, "800x600", 0, 800, 600, false},
        // The depth changes on the fly there and back; the panning desktop keeps its 1024 x 768.
        ModeTestCase{"panning desktop, a 16-bit timing",
                     [](host::adapter::Config& c) {
                       // Same panning display without an origin. The 16-bit depth is switched for
                       // the test and back.
                       c.displayWidth = 800;
                       c.displayHeight = 600;
                     },
                     "800x600", IDS_DEPTH_16, 800, 600, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A test whose timing was adjusted lights Save and shows the new rates.
TEST_F(CustomisationMode, AnAdjustedTimingIsAChangeToSave) {
  // Same model as the mode test, but the panel's timing is moved before OK.
  InstallDatabase({{"Pro 17", {monitor_db::kRes1024x768, monitor_db::kRes800x600}}});
  bool saveEnabled = false;
  RunScript([&] {
    OpenCustomisation();
    SelectCustomItem({"800x600"});
    ScriptStep("test", [](HWND sheet) { Command(Page(sheet), IDC_TEST_TIMING); });
    host::user::Script("panel", [] {
      HWND panel = FindWindowA("#32770", kPanelTitle);
      ASSERT_NE(panel, nullptr);
      // Sent, not posted, so the move is handled before the posted OK closes the panel.
      SendMessageA(panel, WM_COMMAND, MAKEWPARAM(IDC_ADJUST_MOVE_UP, BN_CLICKED), 0);
      Command(panel, IDOK);
    });
    ScriptStep("after", [&](HWND sheet) {
      saveEnabled = Enabled(Page(sheet), IDC_SAVE_MODEL);
      Command(Page(sheet), IDC_LEAVE_CUSTOMISATION);
    });
    // Answers the box that asks to save on leaving, so the mode ends without saving.
    host::user::ScriptAnswerMessageBox(IDNO);  // leaving asks whether to save
    Close();
  });
  EXPECT_TRUE(saveEnabled);
  auto boxes = host::user::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, ModuleText(IDS_ASK_SAVE_CHANGES));
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
}

// On the board that cannot take test timings at 1600 x 1200, the model's stored timings go through OVX.INF while
// the previous one waits in OVX.INF.BAK.
TEST_F(CustomisationMode, Test1600x1200OnBoard51AGoesThroughTheModeFileAndPutsItBack) {
  // Ultra 21 is customised while Pro 17 stays the applied model in OVX.INF.
  InstallDatabase({{"Pro 17", {monitor_db::kRes1024x768}}, {"Ultra 21", {monitor_db::kRes1600x1200, monitor_db::kRes1024x768}}});
  // The file's bytes before the run. During the test the backup must equal them, and afterwards
  // OVX.INF must again.
  const std::string previous = ReadStationFile(kModeFile);
  DisplayRecord before{}, during{}, after{};
  std::string backupDuring, fileDuring;
  RunScript([&] {
    OpenCustomisation("Ultra 21");
    SelectCustomItem({"1600x1200"});
    ScriptStep("test", [&](HWND sheet) {
      before = Record();
      Command(Page(sheet), IDC_TEST_TIMING);
    });
    host::user::Script("panel", [&] {
      during = Record();
      backupDuring = ReadStationFile(kBackup);
      fileDuring = ReadStationFile(kModeFile);
      Command(FindWindowA("#32770", kPanelTitle), IDOK);
    });
    ScriptStep("after", [&](HWND) { after = Record(); });
    Close();
  });
  EXPECT_EQ(during.state.displayWidth, 1600);
  EXPECT_EQ(during.state.timingSource, 0u) << "the mode file";
  EXPECT_TRUE(backupDuring == previous) << "OVX.INF.BAK holds the previous OVX.INF";
  EXPECT_NE(fileDuring.find("Ultra 21"), std::string::npos) << "OVX.INF holds the customised model";
  EXPECT_TRUE(ReadStationFile(kModeFile) == previous);
  // The backup is removed once OVX.INF is back.
  EXPECT_EQ(GetFileAttributesA(kBackup), INVALID_FILE_ATTRIBUTES);
  ExpectSameDisplay(before, after);
}

// OVX.INF.BAK cannot go back after the 1600 x 1200 test: the backup stays for the next page, the user is told,
// and the driver leaves the tested model's OVX.INF for its built-in timings.
TEST_F(CustomisationMode, ABackupThatCannotGoBackIsKeptAndReported) {
  // Same setup as the previous test, but the test cannot put OVX.INF back.
  InstallDatabase({{"Pro 17", {monitor_db::kRes1024x768}}, {"Ultra 21", {monitor_db::kRes1600x1200}}});
  const std::string previous = ReadStationFile(kModeFile);
  DWORD sourceAfter = 99;
  RunScript([&] {
    OpenCustomisation("Ultra 21");
    SelectCustomItem({"1600x1200"});
    ScriptStep("test", [](HWND sheet) { Command(Page(sheet), IDC_TEST_TIMING); });
    host::user::Script("panel", [] {
      // Made read-only while the panel is up, so putting the backup back over it fails when the
      // panel closes.
      ASSERT_TRUE(SetFileAttributesA(kModeFile, FILE_ATTRIBUTE_READONLY));
      Command(FindWindowA("#32770", kPanelTitle), IDOK);
    });
    // Answers the box that says the backup was not put back.
    host::user::ScriptAnswerMessageBox(IDOK);
    ScriptStep("after", [&](HWND) { sourceAfter = host::adapter::CurrentState().timingSource; });
    Close();
  });
  auto boxes = host::user::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, ModuleText(IDS_BACKUP_NOT_RESTORED));
  EXPECT_TRUE(ReadStationFile(kBackup) == previous) << "the backup is kept";
  // Timing source 1 is what this test checks as the driver's built-in timings.
  EXPECT_EQ(sourceAfter, 1u) << "built-in timings";
}

// OVX.INF cannot be written for the 1600 x 1200 test: nothing the test changed stays changed.
TEST_F(CustomisationMode, AModeFileThatCannotBeWrittenUndoesThePreparation) {
  // Feature 103 is switched on through OVXCTRL.DLL's own export before the page opens. The test
  // must leave it on because it never got going.
  InstallDatabase({{"Ultra 21", {monitor_db::kRes1600x1200, monitor_db::kRes1024x768}}});
  // Feature 103 on, as the navigator may have left it.
  HMODULE control = LoadLibraryA("OVXCTRL.DLL");
  ASSERT_NE(control, nullptr);
  // The export is looked up by its decorated name and called with feature 103 and status 1.
  auto setFeature = reinterpret_cast<features::SetFeatureStatusProc>(GetProcAddress(control, "_SetFeatureStatus@8"));
  ASSERT_NE(setFeature, nullptr);
  setFeature(103, 1);
  FreeLibrary(control);
  host::ovxctrl::ClearCallLog();
  DisplayRecord before{}, after{};
  std::string resolutionBefore = DisplayResolution();
  RunScript([&] {
    OpenCustomisation("Ultra 21");
    SelectCustomItem({"1600x1200"});
    ScriptStep("test", [&](HWND sheet) {
      // OVX.INF turns into a folder: it can be neither copied nor replaced.
      ASSERT_TRUE(DeleteFileA(kModeFile));
      ASSERT_TRUE(CreateDirectoryA(kModeFile, nullptr));
      before = Record();
      Command(Page(sheet), IDC_TEST_TIMING);
    });
    // Answers the box that says the mode file was not written.
    host::user::ScriptAnswerMessageBox(IDOK);
    ScriptStep("after", [&](HWND) { after = Record(); });
    Close();
  });
  ExpectSameDisplay(before, after);
  EXPECT_FALSE(host::ovxctrl::TestPatternShown());
  EXPECT_EQ(host::ovxctrl::FeatureStatus(103), 1u) << "feature 103 as it was";
  EXPECT_EQ(DisplayResolution(), resolutionBefore);
  EXPECT_EQ(GetFileAttributesA(kBackup), INVALID_FILE_ATTRIBUTES);
  auto boxes = host::user::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, ModuleText(IDS_MODE_FILE_NOT_WRITTEN));
  // No feature suspension and no zoom call means the test stopped before starting.
  for (const auto& call : host::ovxctrl::CallLog()) {
    EXPECT_NE(call.entry, "_SuspendFeatures@0") << "the test never started";
    EXPECT_NE(call.entry, "_SetZoomFactor@4") << "the test never started";
  }
}

// ---- Saving ----

TEST_F(CustomisationMode, ASplitModelIsSavedToTheTextAndTheCache) {
  // Only a depth split of 800x600 is made, then the model is saved under a new name.
  InstallDatabase({{"Pro 17", {monitor_db::kRes1024x768, monitor_db::kRes800x600}}});
  std::string saveBoxTitle;
  RunScript([&] {
    OpenCustomisation();
    ChooseFromContextMenu({"800x600"}, ID_SPLIT_DEPTH);
    ScriptStep("save", [](HWND sheet) { Command(Page(sheet), IDC_SAVE_MODEL); });
    host::user::Script("proposal", [&] {
      HWND dialog = FindWindowA("#32770", kSaveTitle);
      ASSERT_NE(dialog, nullptr);
      char text[128] = "";
      GetDlgItemTextA(dialog, IDC_MODEL_NAME, text, sizeof(text));
      saveBoxTitle = text;
      SetDlgItemTextA(dialog, IDC_MODEL_NAME, "Pro 17 Split");
      Command(dialog, IDC_SAVE_NAME);
    });
    ScriptStep("leave", [](HWND sheet) { Command(Page(sheet), IDC_LEAVE_CUSTOMISATION); });
    Close();
  });
  // The name field starts with the maker and model joined by a space.
  EXPECT_EQ(saveBoxTitle, "Acme Pro 17") << "string 39 with maker and model";
  EXPECT_TRUE(host::user::MessageBoxes().empty()) << "a split alone asks nothing on leaving";

  // 800x600 (newest) as 8, 32, 24 and 16 bits per pixel; 1024x768 as it was.
  const std::string expected = "1.8.0 1.32.0 1.24.0 1.16.0 2.0.0";
  monitor_db::MonitorManufacturer* fromText = nullptr;
  monitor_db::MonitorManufacturer* fromCache = nullptr;
  ASSERT_TRUE(monitor_db::ReadMonitorText("C:\\MON\\OVX.MON", &fromText));
  ASSERT_TRUE(monitor_db::ReadMonitorCache(&fromCache, "C:\\MON\\OVX.BIN"));
  MonitorModel* saved = nullptr;
  ASSERT_TRUE(monitor_db::FindModelByNames(fromText, "User-Defined", "Pro 17 Split", nullptr, &saved));
  MonitorModel* original = nullptr;
  ASSERT_TRUE(monitor_db::FindModelByNames(database_, "Acme", "Pro 17", nullptr, &original));
  // The text groups a resolution's keys; its timing order is its own, so compare as sets of timings.
  std::string fromTextList = TimingList(saved);
  for (const char* timing : {"1.8.0", "1.32.0", "1.24.0", "1.16.0", "2.0.0"})
    EXPECT_NE(fromTextList.find(timing), std::string::npos) << timing << " in " << fromTextList;
  ASSERT_TRUE(monitor_db::FindModelByNames(fromCache, "User-Defined", "Pro 17 Split", nullptr, &saved));
  EXPECT_EQ(TimingList(saved), expected);
  // The split copies carry the original 800x600 timing block unchanged.
  EXPECT_TRUE(saved->newest->block == original->newest->block) << "the copies keep the timing";
  ASSERT_TRUE(monitor_db::FindModelByNames(fromCache, "Acme", "Pro 17", nullptr, &original));
  // The original model in the cache still has its two unsplit timings.
  EXPECT_EQ(TimingList(original), "1.0.0 2.0.0") << "the customised model stays as it was";
  monitor_db::FreeMonitorTree(&fromText);
  monitor_db::FreeMonitorTree(&fromCache);
}

// Names the save dialog refuses keep it open; a proposal too long for a name drops the manufacturer.
TEST_F(CustomisationMode, TheSaveDialogRefusesNamesAndProposesAgain) {
  // The model name alone fits in 48 characters, but "Acme " in front would not.
  const char kLong[] = "Panoramic Studio Reference Monitor 21 inch Pro";  // 46 characters
  InstallDatabase({{"Pro 17", {monitor_db::kRes1024x768}}, {kLong, {monitor_db::kRes1024x768}}});
  std::string proposal, afterTooLong, afterEmpty, afterDeclinedReplace;
  // Runs an action on the save dialog as a plain script step, failing the step if the dialog is
  // not open.
  auto inDialog = [](const std::string& name, const std::function<void(HWND)>& action) {
    host::user::Script(name, [action] {
      HWND dialog = FindWindowA("#32770", kSaveTitle);
      ASSERT_NE(dialog, nullptr);
      action(dialog);
    });
  };
  auto text = [](HWND dialog) {
    // One byte more than the 128 the page's own dialog reads elsewhere, with room for the zero.
    char name[129] = "";
    GetDlgItemTextA(dialog, IDC_MODEL_NAME, name, sizeof(name));
    return std::string(name);
  };
  // 49 characters, one over the 48 the proposal test refers to.
  const std::string tooLong(49, 'x');
  RunScript([&] {
    OpenCustomisation(kLong);
    ScriptStep("save", [](HWND sheet) { Command(Page(sheet), IDC_SAVE_MODEL); });
    inDialog("too long", [&](HWND dialog) {
      proposal = text(dialog);
      SetDlgItemTextA(dialog, IDC_MODEL_NAME, tooLong.c_str());
      Command(dialog, IDC_SAVE_NAME);
    });
    host::user::ScriptAnswerMessageBox(IDOK);
    inDialog("empty", [&](HWND dialog) {
      afterTooLong = text(dialog);
      SetDlgItemTextA(dialog, IDC_MODEL_NAME, "");
      Command(dialog, IDC_SAVE_NAME);
    });
    host::user::ScriptAnswerMessageBox(IDOK);
    inDialog("taken", [&](HWND dialog) {
      afterEmpty = text(dialog);
      SetDlgItemTextA(dialog, IDC_MODEL_NAME, "Taken");
      Command(dialog, IDC_SAVE_NAME);
    });
    // The first save named "Taken" went through without a box. Saving again proposes that name,
    // and keeping it asks whether to replace.
    ScriptStep("save again", [](HWND sheet) { Command(Page(sheet), IDC_SAVE_MODEL); });
    inDialog("same name", [](HWND dialog) { Command(dialog, IDC_SAVE_NAME); });
    // Declining the replace leaves the dialog open with the name.
    host::user::ScriptAnswerMessageBox(IDNO);
    inDialog("cancel", [&](HWND dialog) {
      afterDeclinedReplace = text(dialog);
      Command(dialog, IDCANCEL);
    });
    Close();
  });
  // Without the maker the proposal keeps the space that separated it, so it starts with a blank.
  EXPECT_EQ(proposal, std::string(" ") + kLong) << "\"Acme \" would make it longer than 48 characters";
  EXPECT_EQ(afterTooLong, tooLong) << "the text stays, selected again";
  EXPECT_EQ(afterEmpty, std::string(" ") + kLong) << "a fresh proposal";
  EXPECT_EQ(afterDeclinedReplace, "Taken") << "the saved user-defined model proposes its own name";
  auto boxes = host::user::MessageBoxes();
  // Three boxes in order: too long, empty, replace.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, ModuleText(IDS_NAME_TOO_LONG));
  EXPECT_EQ(boxes[0].caption, ModuleText(IDS_NAME_TOO_LONG_TITLE));
  EXPECT_EQ(boxes[1].text, ModuleText(IDS_NAME_EMPTY));
  EXPECT_EQ(boxes[2].text, ModuleText(IDS_ASK_REPLACE_MODEL));
  EXPECT_EQ(boxes[2].type, static_cast<UINT>(MB_ICONWARNING | MB_YESNO));
}

// Saving over the user-defined model being customised: the mode goes on with the saved model, and leaving
// selects it (the replaced record is gone).
TEST_F(CustomisationMode, SavingOverTheCustomisedUserModelKeepsTheModeOnTheSavedOne) {
  // Saves a copy named "Mine", then customises and saves "Mine" again over itself.
  InstallDatabase({{"Pro 17", {monitor_db::kRes1024x768, monitor_db::kRes800x600}}});
  std::string selected, proposal;
  RunScript([&] {
    OpenCustomisation();
    ScriptStep("save", [](HWND sheet) { Command(Page(sheet), IDC_SAVE_MODEL); });
    SaveAs("Mine");
    ScriptStep("leave", [](HWND sheet) { Command(Page(sheet), IDC_LEAVE_CUSTOMISATION); });
    ScriptStep("customise the saved one", [](HWND sheet) {
      HWND tree = PageTree(sheet);
      ClickItem(tree, FindModelItem(tree, "Mine"));
    });
    ScriptStep("customise", [](HWND sheet) { Command(Page(sheet), IDC_CUSTOMISE); });
    ChooseFromContextMenu({"800x600"}, ID_SPLIT_ZOOM);
    ScriptStep("save again", [](HWND sheet) { Command(Page(sheet), IDC_SAVE_MODEL); });
    host::user::Script("proposal", [&] {
      HWND dialog = FindWindowA("#32770", kSaveTitle);
      ASSERT_NE(dialog, nullptr);
      char text[128] = "";
      GetDlgItemTextA(dialog, IDC_MODEL_NAME, text, sizeof(text));
      proposal = text;
      Command(dialog, IDC_SAVE_NAME);
    });
    // Confirms replacing the user-defined model that is being customised.
    host::user::ScriptAnswerMessageBox(IDYES);  // replace "Mine"
    ScriptStep("leave again", [&](HWND sheet) {
      Command(Page(sheet), IDC_LEAVE_CUSTOMISATION);
    });
    // After leaving, the selection must be on the saved record, since the replaced one is gone.
    ScriptStep("selected", [&](HWND sheet) {
      selected = ItemText(PageTree(sheet), TreeView_GetSelection(PageTree(sheet)));
    });
    Close();
  });
  EXPECT_EQ(proposal, "Mine") << "a user-defined model proposes its own name";
  EXPECT_EQ(selected, "Mine");
  monitor_db::MonitorManufacturer* fromCache = nullptr;
  ASSERT_TRUE(monitor_db::ReadMonitorCache(&fromCache, "C:\\MON\\OVX.BIN"));
  MonitorModel* saved = nullptr;
  ASSERT_TRUE(monitor_db::FindModelByNames(fromCache, "User-Defined", "Mine", nullptr, &saved));
  // The zoom split of 800x600 is saved: zooms 1 and 2 of resolution 1 and the unsplit resolution
  // 2.
  EXPECT_EQ(TimingList(saved), "1.0.1 1.0.2 2.0.0");
  monitor_db::FreeMonitorTree(&fromCache);
}

// Apply while customising: leaving asks to save, the saved model is what is applied.
TEST_F(CustomisationMode, ApplyFromTheModeAppliesTheModelSavedOnTheWayOut) {
  // A split followed by a merge counts as a change, so leaving through Apply asks to save.
  InstallDatabase({{"Pro 17", {monitor_db::kRes1024x768, monitor_db::kRes800x600}}});
  bool confirmationShown = false;
  RunScript([&] {
    OpenCustomisation();
    ChooseFromContextMenu({"800x600"}, ID_SPLIT_ZOOM);
    ChooseFromContextMenu({"800x600"}, ID_MERGE_ZOOM);  // a merge is a change
    ScriptStep("apply", [](HWND sheet) {
      // PropSheet_Changed enables Apply, which would otherwise stay disabled, as no other change
      // was made on the sheet.
      PropSheet_Changed(sheet, Page(sheet));  // as an earlier change on the sheet left it
      // Clicked at its screen centre so the sheet gets a real button press rather than a command.
      ClickControl(GetDlgItem(sheet, kApplyButton));
    });
    host::user::ScriptAnswerMessageBox(IDYES);  // save the changes?
    SaveAs("Pro 17 Custom");
    // Three answers in the order the boxes come: save the changes, the name, the notice before the
    // confirmation.
    host::user::ScriptAnswerMessageBox(IDOK);  // the notice before the confirmation
    host::user::Script("confirm", [&] {
      HWND dialog = FindWindowA("#32770", kConfirmTitle);
      confirmationShown = dialog != nullptr;
      // Yes in the confirmation keeps the applied model, which the mode file then names.
      if (dialog) ClickControl(GetDlgItem(dialog, IDYES));
    });
    Close();
  });
  EXPECT_TRUE(confirmationShown);
  std::string modeFile = ReadStationFile(kModeFile);
  // The mode file names the saved model under the User-Defined maker.
  EXPECT_NE(modeFile.find("User-Defined.Pro 17 Custom"), std::string::npos);
  EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, kDeskforgeKey, "OVXINFOverride"), "1");
}

// A save in an earlier customisation does not count for the next one.
TEST_F(CustomisationMode, ASaveOfAnEarlierCustomisationDoesNotLetALaterApplyGoOn) {
  // The first customisation is saved on leaving. The second is entered afresh and Apply is pressed
  // with no save of its own.
  InstallDatabase({{"Pro 17", {monitor_db::kRes1024x768, monitor_db::kRes800x600}}});
  const std::string previous = ReadStationFile(kModeFile);
  bool confirmation = false;
  RunScript([&] {
    OpenCustomisation();
    ChooseFromContextMenu({"800x600"}, ID_SPLIT_ZOOM);
    ChooseFromContextMenu({"800x600"}, ID_MERGE_ZOOM);
    ScriptStep("leave", [](HWND sheet) { Command(Page(sheet), IDC_LEAVE_CUSTOMISATION); });
    host::user::ScriptAnswerMessageBox(IDYES);
    SaveAs("Pro 17 Saved");
    ScriptStep("customise again", [](HWND sheet) { Command(Page(sheet), IDC_CUSTOMISE); });
    ScriptStep("apply", [&](HWND sheet) {
      PropSheet_Changed(sheet, Page(sheet));
      ClickControl(GetDlgItem(sheet, kApplyButton));
    });
    ScriptStep("after", [&](HWND) { confirmation = FindWindowA("#32770", kConfirmTitle) != nullptr; });
    Close();
  });
  // Neither the notice nor the confirmation came up, and OVX.INF keeps its bytes.
  EXPECT_FALSE(confirmation);
  for (const auto& box : host::user::MessageBoxes())
    EXPECT_NE(box.text, ModuleText(IDS_CONFIRM_NOTICE)) << "the apply went on";
  EXPECT_TRUE(ReadStationFile(kModeFile) == previous) << "nothing applied";
}

// OVX.MON refuses the new model: the user is told, the dialog stays, and OVX.BIN is not rewritten.
TEST_F(CustomisationMode, AModelTheTextCannotTakeIsReportedAndTheCacheStays) {
  // OVX.MON is made read-only just before Save is pressed, so writing the new model to it fails.
  InstallDatabase({{"Pro 17", {monitor_db::kRes1024x768, monitor_db::kRes800x600}}});
  const std::string cache = ReadStationFile("C:\\MON\\OVX.BIN");
  bool dialogStayed = false;
  RunScript([&] {
    OpenCustomisation();
    ScriptStep("protect", [](HWND sheet) {
      ASSERT_TRUE(SetFileAttributesA("C:\\MON\\OVX.MON", FILE_ATTRIBUTE_READONLY));
      Command(Page(sheet), IDC_SAVE_MODEL);
    });
    SaveAs("Refused");
    host::user::ScriptAnswerMessageBox(IDOK);
    // The save dialog should still be open after the failure box. It is cancelled here so the run
    // can end.
    host::user::Script("still open", [&] {
      HWND dialog = FindWindowA("#32770", kSaveTitle);
      dialogStayed = dialog != nullptr;
      if (dialog) Command(dialog, IDCANCEL);
    });
    ScriptStep("leave", [](HWND sheet) { Command(Page(sheet), IDC_LEAVE_CUSTOMISATION); });
    Close();
  });
  EXPECT_TRUE(dialogStayed);
  auto boxes = host::user::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, ModuleText(IDS_MODEL_NOT_SAVED));
  // The cache keeps its bytes, since the text was not written.
  EXPECT_TRUE(ReadStationFile("C:\\MON\\OVX.BIN") == cache) << "the cache was not rewritten";
}

TEST_F(CustomisationMode, ApplyFromTheModeWithoutASaveStops) {
  // Same as the Apply test above but with a split only, which folds back without asking to save.
  InstallDatabase({{"Pro 17", {monitor_db::kRes1024x768, monitor_db::kRes800x600}}});
  const std::string previous = ReadStationFile(kModeFile);
  bool customising = true;
  RunScript([&] {
    OpenCustomisation();
    ChooseFromContextMenu({"800x600"}, ID_SPLIT_ZOOM);
    ScriptStep("apply", [](HWND sheet) {
      PropSheet_Changed(sheet, Page(sheet));  // as an earlier change on the sheet left it
      ClickControl(GetDlgItem(sheet, kApplyButton));
    });
    ScriptStep("after", [&](HWND sheet) {
      // The leave button shows only in the mode, so its visibility tells whether Apply ended the
      // mode.
      customising = Visible(Page(sheet), IDC_LEAVE_CUSTOMISATION);
    });
    Close();
  });
  EXPECT_FALSE(customising) << "the apply left the mode";
  EXPECT_TRUE(host::user::MessageBoxes().empty()) << "a split alone is folded back and asks nothing";
  EXPECT_TRUE(ReadStationFile(kModeFile) == previous);
}

}  // namespace
