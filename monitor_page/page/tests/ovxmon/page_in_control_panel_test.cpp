// The Monitor page as a person meets it: registered as its installer does, opened in the Display control panel
// ("control.exe desk.cpl"), its tab clicked, the tree and the buttons used with the mouse.
#include "control_panel_fixture.h"

namespace {

using namespace ovxmon::testing;

// Writes "0" to OVXINFOverride under kDeskforgeKey before the page opens. With that value the page
// must start in the Windows monitor view: its radio checked, the model tree disabled and the
// description set to the module's unknown-monitor string.
TEST_F(MonitorPageInControlPanel, WindowsMonitorViewWhenItWasConfirmed) {
  WriteRegistryText(HKEY_LOCAL_MACHINE, kDeskforgeKey, "OVXINFOverride", "0");
  bool windowsChecked = false, treeEnabled = true;
  std::string description;
  // The step records what it sees into the captured locals and presses Cancel. The expectations
  // are checked only after RunMonitorPage has returned.
  RunMonitorPage({[&](HWND sheet) {
    HWND page = CurrentPage(sheet);
    ASSERT_NE(page, nullptr);
    windowsChecked = IsDlgButtonChecked(page, IDC_WINDOWS_MONITOR) == BST_CHECKED;
    treeEnabled = IsWindowEnabled(GetDlgItem(page, IDC_MONITOR_TREE));
    description = TextOf(GetDlgItem(page, IDC_WINDOWS_DESCRIPTION));
    // Cancel ends the sheet. Without it the step would leave the control panel open.
    PropSheet_PressButton(sheet, PSBTN_CANCEL);
  }});
  EXPECT_TRUE(windowsChecked);
  EXPECT_FALSE(treeEnabled);
  EXPECT_EQ(description, ModuleString(IDS_UNKNOWN_MONITOR));
}

TEST_F(MonitorPageInControlPanel, DatabaseViewListsTheModelsTheBoardCanShowAndSelectsTheAppliedOne) {
  host::adapter::Config config = host::adapter::CurrentConfig();
  // Lowering the board's pixel clock limit is what makes the filtered database smaller than the
  // shipped text, which the ASSERT_LT below relies on.
  config.boards[0].maxPixelClockMHz = 110;  // some shipped models need more
  ASSERT_TRUE(host::adapter::Configure(config));
  monitor_db::MonitorManufacturer* everything = nullptr;
  std::string text = ReadHostFile(std::string(OVX_DATA_DIR) + "/OVX.MON");
  // InstallShippedDatabase(110) fills database_ with the models that fit the 110 MHz board. The
  // text read just after is the unfiltered file, used only for counting.
  InstallShippedDatabase(110);
  ASSERT_TRUE(monitor_db::ReadMonitorText("C:\\MON\\OVX.MON", &everything));
  int all = 0, kept = 0;
  // Models of the whole text against those the board kept. For example, 40 in the text and 33 kept
  // passes the check below, while 40 and 40 would mean the limit dropped nothing.
  for (auto* m = everything; m; m = m->next) all += monitor_db::CountModels(m);
  for (auto* m = database_; m; m = m->next) kept += monitor_db::CountModels(m);
  // The unfiltered tree is needed only for the count and is freed before the page runs.
  monitor_db::FreeMonitorTree(&everything);
  ASSERT_LT(kept, all) << "the board's limit drops models";
  // The first model of the first kept manufacturer becomes the applied one. The page must open in
  // the database view with exactly this model selected.
  monitor_db::MonitorModel* applied = database_->models;
  ApplyModelAsFile(applied);

  bool databaseChecked = false;
  std::vector<std::string> models, refresh;
  std::string selected;
  RunMonitorPage({[&](HWND sheet) {
    HWND page = CurrentPage(sheet);
    ASSERT_NE(page, nullptr);
    databaseChecked = IsDlgButtonChecked(page, IDC_DATABASE_MONITOR) == BST_CHECKED;
    HWND tree = PageTree(sheet);
    models = TreeModels(tree);
    selected = ItemText(tree, TreeView_GetSelection(tree));
    refresh = RefreshTexts(page);
    PropSheet_PressButton(sheet, PSBTN_CANCEL);
  }});
  EXPECT_TRUE(databaseChecked);
  // ExpectedModels comes from the fixture and lists the tree as it should look for the filtered
  // database, so models the board cannot show must be absent.
  EXPECT_EQ(models, ExpectedModels());
  EXPECT_EQ(selected, applied->name);
  EXPECT_EQ(refresh, ExpectedRefreshTexts(applied));
}

TEST_F(MonitorPageInControlPanel, ChoosingAModelShowsItsRefreshTableAndLightsApply) {
  InstallShippedDatabase();
  ApplyModelAsFile(database_->models);
  // Takes the first model of the second manufacturer, or the second model of the first when there
  // is only one manufacturer. Either way it is a model other than the applied database_->models.
  monitor_db::MonitorModel* chosen = database_->next ? database_->next->models : database_->models->next;
  ASSERT_NE(chosen, nullptr);
  std::vector<std::string> refresh;
  bool applyLit = false;
  // The click and the reading are separate steps, so the page has handled the selection before its
  // refresh table and the sheet's control 0x3021 are read.
  RunMonitorPage({[&](HWND sheet) { ClickItem(PageTree(sheet), FindModelItem(PageTree(sheet), chosen->name)); },
                  [&](HWND sheet) {
                    refresh = RefreshTexts(CurrentPage(sheet));
                    applyLit = IsWindowEnabled(GetDlgItem(sheet, 0x3021));
                    PropSheet_PressButton(sheet, PSBTN_CANCEL);
                  }});
  EXPECT_EQ(refresh, ExpectedRefreshTexts(chosen));
  EXPECT_TRUE(applyLit);
}

TEST_F(MonitorPageInControlPanel, TheCacheIsMadeOnFirstUseAndReadTheSecondTime) {
  InstallShippedDatabase();
  ApplyModelAsFile(database_->models);
  std::string cachePath = host::HostPath("C:\\MON\\OVX.BIN");
  // No OVX.BIN may exist yet, so the first opening has to build the cache from OVX.MON.
  ASSERT_TRUE(ReadHostFile(cachePath).empty());
  auto closeSheet = [](HWND sheet) { PropSheet_PressButton(sheet, PSBTN_CANCEL); };
  // A single opening and Cancel is enough to make the cache.
  RunMonitorPage({closeSheet});
  std::string first = ReadHostFile(cachePath);
  ASSERT_FALSE(first.empty()) << "OVX.BIN written after the build from OVX.MON";
  // The last write time of the cache, read through the station's own file API at the station path.
  FILETIME written;
  HANDLE file = CreateFileA("C:\\MON\\OVX.BIN", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  GetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);

  // The pause makes a rewrite on the second opening get a different write time, so CompareFileTime
  // below would catch it.
  Sleep(20);
  RunMonitorPage({closeSheet});
  FILETIME again;
  file = CreateFileA("C:\\MON\\OVX.BIN", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  GetFileTime(file, nullptr, nullptr, &again);
  CloseHandle(file);
  // Equal times and equal content together show that the second opening read the cache and rebuilt
  // nothing.
  EXPECT_EQ(CompareFileTime(&written, &again), 0) << "the second opening read the cache, nothing was rebuilt";
  EXPECT_EQ(ReadHostFile(cachePath), first);
}

TEST_F(MonitorPageInControlPanel, DeletingAUserModelChangesTheTextAndTheCacheTogether) {
  InstallShippedDatabase();
  // A user-defined model beside the applied one.
  monitor_db::MonitorModel* copy = nullptr;
  // Copies the first model into a user model, and WriteUserModel then adds it to OVX.MON. The text
  // on disk therefore holds the copy before the page opens.
  ASSERT_TRUE(monitor_db::AddUserModel(&database_, database_->models, 0, &copy));
  auto* user = monitor_db::FindManufacturerOf(copy, database_);
  ASSERT_TRUE(monitor_db::WriteUserModel(user, copy, "C:\\MON\\OVX.MON"));
  ApplyModelAsFile(database_->models);
  // The text is read through the station, so the comparison after deletion sees what the page
  // wrote.
  std::string textBefore = ReadStationFile("C:\\MON\\OVX.MON");

  bool deleteEnabled = false;
  std::vector<std::string> modelsAfter;
  std::string userLabel = ModuleString(IDS_USER_DEFINED);
  // The copy has the same name as its source. The user-defined label makes FindModelItem pick the
  // item under that branch rather than the shipped model.
  RunMonitorPage({[&](HWND sheet) { ClickItem(PageTree(sheet), FindModelItem(PageTree(sheet), copy->name, userLabel)); },
                  [&](HWND sheet) {
                    // Delete must be enabled for the selected user model before it is clicked. A
                    // third step reads the tree once the deletion has been handled.
                    HWND button = GetDlgItem(CurrentPage(sheet), IDC_DELETE_MODEL);
                    deleteEnabled = IsWindowEnabled(button);
                    ClickControl(button);
                  },
                  [&](HWND sheet) {
                    modelsAfter = TreeModels(PageTree(sheet));
                    PropSheet_PressButton(sheet, PSBTN_CANCEL);
                  }});
  EXPECT_TRUE(deleteEnabled);
  std::string textAfter = ReadStationFile("C:\\MON\\OVX.MON");
  // The text must have changed, and the copy's section, written as "[User-Defined.<name>]", must
  // be gone.
  EXPECT_TRUE(textAfter != textBefore);
  EXPECT_TRUE(textAfter.find(std::string("[User-Defined.") + copy->name + "]") == std::string::npos);

  monitor_db::MonitorManufacturer* cached = nullptr;
  // The cache written after the deletion holds no user-defined manufacturer at all, so the branch
  // emptied by the deletion is not kept.
  ASSERT_TRUE(monitor_db::ReadMonitorCache(&cached, "C:\\MON\\OVX.BIN"));
  for (auto* m = cached; m; m = m->next) EXPECT_STRNE(m->name, monitor_db::kUserDefinedManufacturer);
  monitor_db::FreeMonitorTree(&cached);
  // TreeModels gives entries as "manufacturer/model", so no entry may be the user label followed
  // by the copy's name.
  for (const std::string& model : modelsAfter) EXPECT_NE(model, userLabel + "/" + copy->name);
}

TEST_F(MonitorPageInControlPanel, TheAppliedUserModelCannotBeDeleted) {
  InstallShippedDatabase();
  monitor_db::MonitorModel* copy = nullptr;
  ASSERT_TRUE(monitor_db::AddUserModel(&database_, database_->models, 0, &copy));
  ASSERT_TRUE(monitor_db::WriteUserModel(monitor_db::FindManufacturerOf(copy, database_), copy, "C:\\MON\\OVX.MON"));
  // The user copy is the applied model. With the page open on it, Delete must be disabled from the
  // start.
  ApplyModelAsFile(copy);
  bool deleteEnabled = true;
  RunMonitorPage({[&](HWND sheet) {
    deleteEnabled = IsWindowEnabled(GetDlgItem(CurrentPage(sheet), IDC_DELETE_MODEL));
    PropSheet_PressButton(sheet, PSBTN_CANCEL);
  }});
  EXPECT_FALSE(deleteEnabled);
}

}  // namespace

namespace {

// Only a new name for the same fixture, grouping the tests below.
class MonitorPageSoundness : public MonitorPageInControlPanel {};

TEST_F(MonitorPageSoundness, AColourSchemeChangeKeepsWhatTheUserChose) {
  InstallShippedDatabase();
  ApplyModelAsFile(database_->models);
  monitor_db::MonitorModel* chosen = database_->next->models;
  std::string selectedBefore, selectedAfter;
  bool applyAfter = true;
  RunMonitorPage({[&](HWND sheet) { ClickItem(PageTree(sheet), FindModelItem(PageTree(sheet), chosen->name)); },
                  [&](HWND sheet) {
                    // Clears the sheet's changed state after the click. Apply can light again only
                    // if the colour change itself is taken as a change.
                    PropSheet_UnChanged(sheet, CurrentPage(sheet));
                    selectedBefore = ItemText(PageTree(sheet), TreeView_GetSelection(PageTree(sheet)));
                    int element = COLOR_BTNFACE;
                    COLORREF colour = RGB(200, 190, 170);
                    // SetSysColors sends a system colour change to top-level windows. The page
                    // must come through it with the selection kept, Apply dark and no message box.
                    SetSysColors(1, &element, &colour);
                  },
                  [&](HWND sheet) {
                    selectedAfter = ItemText(PageTree(sheet), TreeView_GetSelection(PageTree(sheet)));
                    applyAfter = IsWindowEnabled(GetDlgItem(sheet, 0x3021));
                    PropSheet_PressButton(sheet, PSBTN_CANCEL);
                  }});
  EXPECT_EQ(selectedBefore, chosen->name);
  EXPECT_EQ(selectedAfter, selectedBefore);
  EXPECT_FALSE(applyAfter) << "a new colour scheme is no change of the monitor";
  EXPECT_TRUE(host::user::MessageBoxes().empty());
}

TEST_F(MonitorPageSoundness, AModelTheTextNoLongerHasIsNotDeletedFromTheCacheAlone) {
  InstallShippedDatabase();
  std::string shipped = ReadStationFile("C:\\MON\\OVX.MON");
  monitor_db::MonitorModel* copy = nullptr;
  ASSERT_TRUE(monitor_db::AddUserModel(&database_, database_->models, 0, &copy));
  // The cache holds the user copy, while OVX.MON stays as shipped, so text and cache disagree when
  // Delete is clicked.
  ASSERT_TRUE(monitor_db::WriteMonitorCache(database_, "C:\\MON\\OVX.BIN"));  // the cache knows the model...
  ApplyModelAsFile(database_->models);
  std::string cacheBefore = ReadStationFile("C:\\MON\\OVX.BIN");
  std::string userLabel = ModuleString(IDS_USER_DEFINED);
  RunMonitorPage({[&](HWND sheet) { ClickItem(PageTree(sheet), FindModelItem(PageTree(sheet), copy->name, userLabel)); },
                  [&](HWND sheet) { ClickControl(GetDlgItem(CurrentPage(sheet), IDC_DELETE_MODEL)); },
                  [&](HWND sheet) { PropSheet_PressButton(sheet, PSBTN_CANCEL); }});
  // ...but OVX.MON (older than the cache) never had it: nothing can be deleted, and the page says so.
  auto boxes = host::user::MessageBoxes();
  // Exactly one message box, the not-deleted text. Neither file may have been rewritten.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, ModuleString(IDS_MODEL_NOT_DELETED));
  EXPECT_TRUE(ReadStationFile("C:\\MON\\OVX.MON") == shipped);
  EXPECT_TRUE(ReadStationFile("C:\\MON\\OVX.BIN") == cacheBefore);
}

TEST_F(MonitorPageSoundness, ASecondPageSharesTheBlockTheFirstMade) {
  InstallShippedDatabase();
  ApplyModelAsFile(database_->models);
  // Another page of the system made the block while the display was 800 x 600 x 16.
  HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, "OVXDFrgPageFMap");
  ASSERT_NE(map, nullptr);
  auto* words = static_cast<DWORD*>(MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(words, nullptr);
  // Width, height, mask and depth. A mask of 63 has all six low bits set, so any bit the page
  // clears shows in words[2].
  words[0] = 800, words[1] = 600, words[2] = 63, words[3] = 16;
  monitor_db::MonitorModel* chosen = database_->models;  // the applied model: a 640 x 480 monitor
  DWORD expectedMask = 0;
  // One bit per width at which the applied model has a refresh, at index ResolutionOfWidth(width).
  // This is the mask the page is expected to write over the 63.
  for (int width : {640, 800, 1024, 1152, 1280, 1600})
    if (HighestRefreshAtWidth(chosen, width)) expectedMask |= 1u << monitor_db::ResolutionOfWidth(width);
  RunMonitorPage({[&](HWND sheet) { PropSheet_PressButton(sheet, PSBTN_CANCEL); }});
  // The page rewrites only the mask. The width, height and depth another page stored stay as they
  // were.
  EXPECT_EQ(words[0], 800u);
  EXPECT_EQ(words[1], 600u);
  EXPECT_EQ(words[3], 16u);
  EXPECT_EQ(words[2], expectedMask) << "the mask follows the model the page selected";
  UnmapViewOfFile(words);
  CloseHandle(map);
}

}  // namespace

namespace {

using namespace ovxmon::testing;

// Switching to the Windows monitor with none recorded asks whether to look for a monitor type; the user agrees
// and closes the control panel while the assistant runs, and the control panel still ends (RunMonitorPage
// waits for it). That the page waits for the thread it stops is not observable here: the station ends threads
// only where they wait.
TEST_F(MonitorPageSoundness, AgreeingToLookForAMonitorTypeAndClosingThePanel) {
  InstallShippedDatabase();
  ApplyModelAsFile(database_->models);
  std::vector<host::user::MessageBoxRecord> boxes;
  // However far the assistant got, the user cancels what it opened (the device list, the display type
  // dialog) and then the control panel.
  const std::string selectDevice = ModuleString(IDS_DESK_SELECT_DEVICE_TITLE);
  const std::string displayType = ModuleString(IDS_DESK_DISPLAY_TYPE_TITLE);
  // Steps in order: click the Windows monitor radio, answer the question that follows with Yes,
  // then cancel what the assistant opened and the sheet.
  RunMonitorPage({[](HWND sheet) { ClickControl(GetDlgItem(CurrentPage(sheet), IDC_WINDOWS_MONITOR)); },
                  BoxAnswer{IDYES},
                  [&](HWND sheet) {
                    // Either dialog may be absent, depending on how far the assistant got, so each
                    // title is looked for on its own.
                    for (const std::string& title : {selectDevice, displayType})
                      if (HWND dialog = FindWindowA(nullptr, title.c_str())) EndDialog(dialog, IDCANCEL);
                    PropSheet_PressButton(sheet, PSBTN_CANCEL);
                  }});
  boxes = host::user::MessageBoxes();
  ASSERT_FALSE(boxes.empty());
  // The first box must be the question about looking for a monitor type, with an information icon
  // and Yes/No buttons.
  EXPECT_EQ(boxes[0].text, ModuleString(IDS_ASK_CHOOSE_MONITOR));
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONINFORMATION | MB_YESNO));
}

}  // namespace

namespace {

using namespace ovxmon::testing;


TEST_F(MonitorPageInControlPanel, TheTreesContextMenuOffersCustomisationOfAModel) {
  InstallShippedDatabase();
  ApplyModelAsFile(database_->models);
  // The first model of the second manufacturer, which is not the applied one, so the customised
  // item is the one under the click.
  monitor_db::MonitorModel* chosen = database_->next->models;
  std::string selected;
  RunScript([&] {
    ScriptStep("tab", ClickMonitorTab);
    ScriptStep("context menu", [&](HWND sheet) {
      HWND tree = PageTree(sheet);
      HTREEITEM item = FindModelItem(tree, chosen->name);
      TreeView_EnsureVisible(tree, item);
      RECT rect;
      *reinterpret_cast<HTREEITEM*>(&rect) = item;
      SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
      // The middle of the item's text, turned into screen coordinates because WM_CONTEXTMENU
      // carries screen positions.
      POINT at{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
      ClientToScreen(tree, &at);
      // What Windows sends the page for a right click on its tree.
      PostMessageA(CurrentPage(sheet), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree), MAKELPARAM(at.x, at.y));
    });
    // Answers the menu the page tracks with the customise item.
    host::user::ScriptChooseMenuItem(ID_CUSTOMISE_MODEL);
    ScriptStep("close", [&](HWND sheet) {
      // After customising, the tree's root item is read. It is expected to read "<manufacturer>
      // <model>" for the clicked model.
      selected = ItemText(PageTree(sheet), TreeView_GetRoot(PageTree(sheet)));
      PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
  });
  // The page must have tracked one menu with a single item, the customise command with its module
  // text, and that item was chosen.
  auto menus = host::user::TrackedMenus();
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_EQ(menus[0].items.size(), 1u);
  EXPECT_EQ(menus[0].items[0].id, static_cast<UINT>(ID_CUSTOMISE_MODEL));
  EXPECT_EQ(menus[0].items[0].text, ModuleString(IDS_MENU_CUSTOMISE));
  EXPECT_EQ(menus[0].chosen, static_cast<UINT>(ID_CUSTOMISE_MODEL));
  EXPECT_EQ(selected, std::string(database_->next->name) + " " + chosen->name)
      << "the page customises the model under the click";
}

TEST_F(MonitorPageInControlPanel, F1OnAControlAsksForItsHelpPopup) {
  RunScript([&] {
    ScriptStep("tab", ClickMonitorTab);
    // F1 goes to the focused control, so the Windows monitor radio is the control whose help is
    // asked for.
    ScriptStep("focus", [](HWND sheet) { SetFocus(GetDlgItem(CurrentPage(sheet), IDC_WINDOWS_MONITOR)); });
    host::user::ScriptKey(VK_F1);
    ScriptStep("close", [](HWND sheet) { PropSheet_PressButton(sheet, PSBTN_CANCEL); });
  });
  auto help = host::user::HelpRequests();
  ASSERT_EQ(help.size(), 1u);
  // A popup from ovxmon.hlp whose data is the control's ID IDC_WINDOWS_MONITOR.
  EXPECT_EQ(help[0].file, "ovxmon.hlp");
  EXPECT_EQ(help[0].command, static_cast<UINT>(HELP_CONTEXTPOPUP));
  EXPECT_EQ(help[0].data, static_cast<ULONG_PTR>(IDC_WINDOWS_MONITOR));
}

}  // namespace
