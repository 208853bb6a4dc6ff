// Applying the Monitor page in the Display control panel: the confirmation dialog, what a confirmed, declined or
// expired change leaves in OVX.INF, OVX.INF.BAK, "OVXINFOverride" and the driver, and the refusals.
#include "control_panel_fixture.h"

#include <algorithm>
#include <optional>
#include <ostream>

namespace {

using namespace ovxmon::testing;

// FindWindowA looks for this title with the standard dialog class "#32770".
constexpr char kConfirmTitle[] = "Monitor Settings";  // dialog 0x6D of M_MON.DLL
constexpr char kModeFile[] = "C:\\MON\\OVX.INF";
constexpr char kBackup[] = "C:\\MON\\OVX.INF.BAK";
constexpr char kMonitorDevice[] = "Enum\\MONITOR\\ORV0417\\0001";
constexpr char kMonitorClass[] = "System\\CurrentControlSet\\Services\\Class\\MONITOR\\0001";
// Looked up on the sheet window itself, not on the Monitor page.
constexpr UINT kApplyButton = 0x3021;

enum class Answer { Yes, No, Expire };
// Other means OVX.INF no longer matches what was there before, and the backup holds that earlier
// content.
enum class FileAfter { Unchanged, Absent, Other };
// OtherThenApplied picks the other model and then the applied one again, so the tree ends on the
// model already in force.
enum class Choice { Nothing, Other, OtherThenApplied };

void ClickTab(HWND sheet, const std::string& title) {
  // EXPECT rather than ASSERT, so a missing tab is reported and the step still goes on.
  EXPECT_TRUE(host::testing::ClickTab(PropSheet_GetTabControl(sheet), title)) << "no tab " << title;
}

HWND ConfirmationDialog() { return FindWindowA("#32770", kConfirmTitle); }

bool StationFileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

std::string OverrideValue() {
  HKEY key;
  // The two bracketed results tell a missing key apart from a missing value, and neither can equal
  // a real value such as "1".
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDeskforgeKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "(no key)";
  char value[16] = "";
  DWORD size = sizeof(value) - 1;
  LONG status = RegQueryValueExA(key, "OVXINFOverride", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::string(value, size) : "(none)";
}

// The timing sources the page sent (0xC4D8ACE7), in order.
std::vector<DWORD> SourcesSent() {
  std::vector<DWORD> sources;
  // Bytes 4 to 7 of the escape input are put together little-endian; the last byte is widened to
  // DWORD before shifting by 24, so the shift is not done on a promoted int.
  for (const auto& entry : host::adapter::EscapeLog())
    if (entry.escape == 0x8008 && entry.code == 0xC4D8ACE7 && entry.input.size() >= 8)
      sources.push_back(entry.input[4] | entry.input[5] << 8 | entry.input[6] << 16 | DWORD(entry.input[7]) << 24);
  return sources;
}

void SetTimingSource(DWORD source) {
  host::adapter::Config config = host::adapter::CurrentConfig();
  // Only the timing source is changed; the rest of the adapter's present configuration is sent
  // back as it was.
  config.timingSource = source;
  ASSERT_TRUE(host::adapter::Configure(config));
}

class MonitorApply : public MonitorPageInControlPanel {
 public:
  using MonitorPageInControlPanel::ApplyModelAsFile;

 protected:
  void SetUp() override {
    MonitorPageInControlPanel::SetUp();
    InstallShippedDatabase();
    // The cache is there, so no page builds the database behind its progress dialog.
    ASSERT_TRUE(monitor_db::WriteMonitorCache(database_, "C:\\MON\\OVX.BIN"));
    // Two models of different makers that can show the station's 1024 x 768.
    for (auto* maker = database_; maker && !other_; maker = maker->next)
      for (auto* model = maker->models; model; model = model->next) {
        // The first model of a maker that can show 1024 wide becomes applied_ and ends that maker;
        // the next maker's first such model becomes other_, and the outer loop stops once it is
        // set, so the two always come from different makers.
        if (!HighestRefreshAtWidth(model, 1024)) continue;
        if (!applied_) {
          applied_ = model;
          break;
        }
        other_ = model;
        break;
      }
    // Every test needs both models, so it stops here if the database offers fewer than two.
    ASSERT_NE(other_, nullptr);
  }

  std::string MonitorName(monitor_db::MonitorModel* model) {
    // The "maker.model" form is compared below with the monitor name the driver reports, cut to 63
    // characters.
    return std::string(monitor_db::FindManufacturerOf(model, database_)->name) + "." + model->name;
  }

 public:
  // Windows has a monitor recorded (so the Windows view asks nothing), taking widths up to `maxResolution`.
  void RecordWindowsMonitor(const char* maxResolution) {
    host::adapter::Config config = host::adapter::CurrentConfig();
    // The adapter then reports this device key as its monitor, and the registry values below
    // describe it.
    config.monitorDeviceKey = kMonitorDevice;
    ASSERT_TRUE(host::adapter::Configure(config));
    WriteRegistryText(HKEY_LOCAL_MACHINE, kMonitorDevice, "Driver", "MONITOR\\0001");
    WriteRegistryText(HKEY_LOCAL_MACHINE, kMonitorDevice, "HardwareID", "MONITOR\\ORV0417");
    WriteRegistryText(HKEY_LOCAL_MACHINE, kMonitorClass, "DriverDesc", "Orvane 17 inch");
    WriteRegistryText(HKEY_LOCAL_MACHINE, kMonitorClass, "MaxResolution", maxResolution);
  }

  // The database model in force, as a confirmed apply leaves it: OVX.INF, "OVXINFOverride" = "1", the mode file.
  void DatabaseModelInForce() {
    ApplyModelAsFile(applied_);
    // Source 0 is the one that tells the driver to use the mode file, as a confirmed apply leaves
    // it.
    SetTimingSource(0);
  }

  // The OVX.INF that applying `model` over the present one writes, made beside it.
  std::string ExpectedModeFile(monitor_db::MonitorModel* model) {
    // A scratch copy is written so the real OVX.INF is left as it is.
    const char* scratch = "C:\\MON\\EXPECTED.INF";
    mode_file::BoardEntryList entries;
    if (StationFileExists(kModeFile)) {
      CopyFileA(kModeFile, scratch, FALSE);
      mode_file::ReadModeFile(scratch, &entries);
    }
    // The writer picks the model by display handle, so the model is given one just for this call
    // and it is cleared straight after.
    model->displayHandle = 0x7777;
    EXPECT_TRUE(mode_file::WriteModelToModeFile(&entries, scratch, database_, 0x7777));
    model->displayHandle = 0;
    std::string bytes = ReadStationFile(scratch);
    DeleteFileA(scratch);
    return bytes;
  }

 protected:
  static Step ClickApply() {
    // Steps are lambdas that RunMonitorPage runs in order while the sheet is open.
    return [](HWND sheet) { ClickControl(GetDlgItem(sheet, kApplyButton)); };
  }
  Step ChooseModel(monitor_db::MonitorModel* model) {
    return [model](HWND sheet) { ClickItem(PageTree(sheet), FindModelItem(PageTree(sheet), model->name)); };
  }
  static Step ClickRadio(int id) {
    return [id](HWND sheet) { ClickControl(GetDlgItem(CurrentPage(sheet), id)); };
  }

  // The notice before the confirmation is answered, then in the confirmation dialog's loop: notes whether it is
  // open, then answers it.
  static std::vector<Action> AnswerConfirmation(Answer answer, bool* shown, std::function<void()> meanwhile = {}) {
    // The first action answers the notice box with OK; the second runs inside the confirmation
    // dialog's loop.
    std::vector<Action> steps{BoxAnswer{IDOK}, [=](HWND) {
      // shown records whether the confirmation was open, so a case that expects none can check it.
      HWND dialog = ConfirmationDialog();
      *shown = dialog != nullptr;
      if (!dialog) return;
      if (meanwhile) meanwhile();
      if (answer == Answer::Yes) ClickControl(GetDlgItem(dialog, IDYES));
      if (answer == Answer::No) ClickControl(GetDlgItem(dialog, IDNO));
      // 14999 ms leaves the dialog 1 ms short of timing out; the next step checks it is still open
      // and then adds the last millisecond.
      if (answer == Answer::Expire) host::AdvanceClock(14999);
    }};
    if (answer == Answer::Expire)
      steps.push_back([shown](HWND) {
        EXPECT_TRUE(!*shown || ConfirmationDialog()) << "still open 1 ms before the 15 seconds";
        host::AdvanceClock(1);
      });
    return steps;
  }

 public:
  monitor_db::MonitorModel* applied_ = nullptr;
  monitor_db::MonitorModel* other_ = nullptr;
};

// ---- The cases of an apply, as a table ----

struct ApplyCase {
  const char* name;
  std::function<void(MonitorApply&)> setUp;
  std::vector<int> radiosBefore;   // radio buttons clicked before the choice (0: Windows' monitor changes meanwhile)
  Choice choice;                   // what is chosen in the tree before Apply
  Answer answer;
  std::function<void()> meanwhile;  // while the confirmation is open
  // What follows.
  bool dialogShown;
  UINT boxText;  // the last message box's text (0: none but the notice, or none at all)
  FileAfter modeFile;
  bool backupLeft;
  DWORD timingSource;
  const char* overrideValue;
  int radioChecked;
  bool modeFileEverAsked;  // 0xC4D8ACE7 with 0 sent during the apply
};

// The Part's edge cases and the sound behaviour around them.
const ApplyCase kApplyCases[] = {
    {"the applied model again does nothing", [](MonitorApply& t) { t.DatabaseModelInForce(); }, {}, Choice::OtherThenApplied,
     Answer::Yes, {}, false, 0, FileAfter::Unchanged, false, 0, "1", IDC_DATABASE_MONITOR, false},
    {"the timer's expiry restores the file and the source", [](MonitorApply& t) { t.DatabaseModelInForce(); }, {},
     Choice::Other, Answer::Expire, {}, true, IDS_CONFIRM_NOTICE, FileAfter::Unchanged, false, 0, "1", IDC_DATABASE_MONITOR,
     true},
    {"declined: the file and the source come back", [](MonitorApply& t) { t.DatabaseModelInForce(); }, {}, Choice::Other,
     Answer::No, {}, true, IDS_CONFIRM_NOTICE, FileAfter::Unchanged, false, 0, "1", IDC_DATABASE_MONITOR, true},
    {"declined while the Windows monitor is in force",
     [](MonitorApply& t) {
       t.RecordWindowsMonitor("1280,1024");
       t.ApplyModelAsFile(t.applied_);
       // "0" puts the Windows monitor in force even though an OVX.INF exists.
       WriteRegistryText(HKEY_LOCAL_MACHINE, kDeskforgeKey, "OVXINFOverride", "0");
     },
     {IDC_DATABASE_MONITOR}, Choice::Other, Answer::No, {}, true, IDS_CONFIRM_NOTICE, FileAfter::Unchanged, false, 1, "0",
     IDC_WINDOWS_MONITOR, true},
    {"declined without an OVX.INF before: the new one goes",
     [](MonitorApply& t) {
       t.RecordWindowsMonitor("1280,1024");
       // No model is applied first, so no OVX.INF exists when the apply starts.
       WriteRegistryText(HKEY_LOCAL_MACHINE, kDeskforgeKey, "OVXINFOverride", "0");
     },
     {IDC_DATABASE_MONITOR}, Choice::Other, Answer::No, {}, true, IDS_CONFIRM_NOTICE, FileAfter::Absent, false, 1, "0",
     IDC_WINDOWS_MONITOR, true},
    {"a read-only OVX.INF is not written",
     [](MonitorApply& t) {
       t.DatabaseModelInForce();
       // The file is read-only before Apply, so the write fails and the refusal box comes instead
       // of a confirmation.
       SetFileAttributesA(kModeFile, FILE_ATTRIBUTE_READONLY);
     },
     {}, Choice::Other, Answer::Yes, {}, false, IDS_MODE_FILE_NOT_WRITTEN, FileAfter::Unchanged, false, 0, "1",
     IDC_DATABASE_MONITOR, false},
    {"the backup cannot go back: it is kept and the built-in timings are used",
     [](MonitorApply& t) { t.DatabaseModelInForce(); }, {}, Choice::Other, Answer::No,
     [] { SetFileAttributesA(kModeFile, FILE_ATTRIBUTE_READONLY); }, true, IDS_BACKUP_NOT_RESTORED, FileAfter::Other,
     true, 1, "1", IDC_DATABASE_MONITOR, true},
    {"a Windows monitor narrower than the display is refused",
     [](MonitorApply& t) {
       // A Windows monitor at most 800 wide cannot show the station's 1024 x 768, so choosing it
       // is refused.
       t.RecordWindowsMonitor("800,600");
       t.DatabaseModelInForce();
     },
     {IDC_WINDOWS_MONITOR}, Choice::Nothing, Answer::Yes, {}, false, IDS_WIDTH_NOT_SUPPORTED, FileAfter::Unchanged, false, 0,
     "1", IDC_WINDOWS_MONITOR, false},
    {"a declined re-apply of the Windows monitor keeps it and the built-in timings",
     [](MonitorApply& t) {
       t.RecordWindowsMonitor("1280,1024");
       t.ApplyModelAsFile(t.applied_);
       // The zero in the radio list below stands for the registry description changing while the
       // Settings tab is shown.
       WriteRegistryText(HKEY_LOCAL_MACHINE, kDeskforgeKey, "OVXINFOverride", "0");
     },
     {0}, Choice::Nothing, Answer::No, {}, true, IDS_CONFIRM_NOTICE, FileAfter::Unchanged, false, 1, "0",
     IDC_WINDOWS_MONITOR, false},
    {"a declined Windows monitor leaves the database model",
     [](MonitorApply& t) {
       t.RecordWindowsMonitor("1280,1024");
       t.DatabaseModelInForce();
     },
     {IDC_WINDOWS_MONITOR}, Choice::Nothing, Answer::No, {}, true, IDS_CONFIRM_NOTICE, FileAfter::Unchanged, false, 0, "1",
     IDC_DATABASE_MONITOR, true},
};

// GoogleTest prints the case's name in its output instead of the raw bytes of the struct.
void PrintTo(const ApplyCase& c, std::ostream* out) { *out << c.name; }

class MonitorApplyCase : public MonitorApply, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(MonitorApplyCase, LeavesWhatTheCaseSays) {
  const ApplyCase& c = GetParam();
  {
    // setUp runs before the file is read, so before holds what each case's setup left in force.
    c.setUp(*this);
    std::optional<std::string> before;
    // before stays empty when there is no OVX.INF; the Unchanged check asserts that it has a
    // value.
    if (StationFileExists(kModeFile)) before = ReadStationFile(kModeFile);
    // The log is cleared so SourcesSent sees only what this apply sends.
    host::adapter::ClearDeviceLog();

    bool shown = false;
    int checked = 0;
    std::vector<Action> steps;
    for (int id : c.radiosBefore) {
      if (id) {
        steps.push_back(ClickRadio(id));
        continue;
      }
      // Windows records another description while the Settings page is shown; back on the Monitor page
      // (PSN_SETACTIVE) the page takes note.
      steps.push_back([](HWND sheet) {
        // The description is changed first and then the Settings tab is opened, so the return to
        // the Monitor tab in the next step is a fresh activation.
        WriteRegistryText(HKEY_LOCAL_MACHINE, kMonitorClass, "DriverDesc", "Orvane 17 inch (new driver)");
        ClickTab(sheet, "Settings");
      });
      steps.push_back([](HWND sheet) { ClickTab(sheet, kMonitorTab); });
    }
    // The other model is always picked first; OtherThenApplied then returns to the applied model.
    if (c.choice != Choice::Nothing) steps.push_back(ChooseModel(other_));
    if (c.choice == Choice::OtherThenApplied) steps.push_back(ChooseModel(applied_));
    steps.push_back(ClickApply());
    if (c.dialogShown) {
      for (Action& step : AnswerConfirmation(c.answer, &shown, c.meanwhile)) steps.push_back(step);
      // A case whose last box is not the notice gets one more OK after the confirmation, for the
      // warning that follows it.
      if (c.boxText != IDS_CONFIRM_NOTICE) steps.push_back(BoxAnswer{IDOK});
    } else {
      // With no confirmation expected, the only box is the refusal, and shown must stay false.
      if (c.boxText) steps.push_back(BoxAnswer{IDOK});
      steps.push_back([&](HWND) { shown = ConfirmationDialog() != nullptr; });
    }
    steps.push_back([&](HWND sheet) {
      HWND page = CurrentPage(sheet);
      // 0 when neither radio button is checked.
      checked = IsDlgButtonChecked(page, IDC_WINDOWS_MONITOR) == BST_CHECKED    ? IDC_WINDOWS_MONITOR
                : IsDlgButtonChecked(page, IDC_DATABASE_MONITOR) == BST_CHECKED ? IDC_DATABASE_MONITOR
                                                                                : 0;
      // Cancel closes the sheet, so RunMonitorPage returns and the checks below see the final
      // state.
      PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    RunMonitorPage(steps);

    EXPECT_EQ(shown, c.dialogShown);
    auto boxes = host::user::MessageBoxes();
    if (c.boxText) {
      ASSERT_FALSE(boxes.empty());
      // Only the last box is compared, since the notice always comes before any warning.
      EXPECT_EQ(boxes.back().text, ModuleString(c.boxText));
      if (c.boxText != IDS_CONFIRM_NOTICE) {
        EXPECT_EQ(boxes.back().caption, ModuleString(IDS_WARNING_TITLE));
      }
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    switch (c.modeFile) {
      case FileAfter::Unchanged:
        ASSERT_TRUE(before.has_value());
        EXPECT_TRUE(ReadStationFile(kModeFile) == *before) << "OVX.INF byte for byte as before";
        break;
      case FileAfter::Absent:
        EXPECT_FALSE(StationFileExists(kModeFile));
        break;
      case FileAfter::Other:
        // Other needs a file that existed before; the backup must hold that earlier content.
        EXPECT_TRUE(ReadStationFile(kModeFile) != *before);
        EXPECT_TRUE(ReadStationFile(kBackup) == *before) << "the backup holds what was in force";
        break;
    }
    EXPECT_EQ(StationFileExists(kBackup), c.backupLeft);
    EXPECT_EQ(host::adapter::CurrentState().timingSource, c.timingSource);
    // Source 1 must also come with the adapter's timings taken from its built-in set.
    if (c.timingSource == 1) {
      EXPECT_EQ(host::adapter::CurrentState().timingOrigin, host::adapter::TimingOrigin::BuiltIn);
    }
    EXPECT_EQ(OverrideValue(), c.overrideValue);
    EXPECT_EQ(checked, c.radioChecked);
    std::vector<DWORD> sources = SourcesSent();
    // Whether a source of 0 was sent at any point during the apply, not only at the end.
    EXPECT_EQ(std::find(sources.begin(), sources.end(), 0u) != sources.end(), c.modeFileEverAsked);
    // The read-only attribute is cleared so the next case and the teardown can overwrite or remove
    // both files.
    SetFileAttributesA(kModeFile, FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA(kBackup, FILE_ATTRIBUTE_NORMAL);
  }
}

INSTANTIATE_TEST_SUITE_P(TheCases, MonitorApplyCase, ::testing::ValuesIn(kApplyCases));

// ---- A confirmed database model ----

TEST_F(MonitorApply, AConfirmedModelIsWrittenKeptAndScanned) {
  DatabaseModelInForce();
  // The expected file is made before the apply, since the writer works from the OVX.INF in force
  // at that moment.
  std::string expected = ExpectedModeFile(other_);
  bool shown = false;
  std::vector<Action> steps{ChooseModel(other_), ClickApply()};
  for (Action& step : AnswerConfirmation(Answer::Yes, &shown)) steps.push_back(step);
  std::string selected;
  bool deleteEnabled = true;
  steps.push_back([&](HWND sheet) {
    selected = ItemText(PageTree(sheet), TreeView_GetSelection(PageTree(sheet)));
    // The test expects Delete to be disabled while the model just applied is selected.
    deleteEnabled = IsWindowEnabled(GetDlgItem(CurrentPage(sheet), IDC_DELETE_MODEL));
    PropSheet_PressButton(sheet, PSBTN_CANCEL);
  });
  RunMonitorPage(steps);

  EXPECT_TRUE(shown);
  EXPECT_TRUE(ReadStationFile(kModeFile) == expected) << "OVX.INF as the writer makes it for the model";
  EXPECT_EQ(OverrideValue(), "1");
  EXPECT_FALSE(StationFileExists(kBackup));
  EXPECT_EQ(selected, other_->name);
  EXPECT_FALSE(deleteEnabled);

  // The driver scans the model's timing for the current mode (1024 x 768, 8 bpp, zoom 1): the fastest it lists.
  host::adapter::State state = host::adapter::CurrentState();
  // Source 0 after a confirmed apply, with the adapter's timings read from the mode file.
  EXPECT_EQ(state.timingSource, 0u);
  ASSERT_EQ(state.timingOrigin, host::adapter::TimingOrigin::ModeFile);
  mode_file::BoardEntryList entries;
  ASSERT_TRUE(mode_file::ReadModeFile(kModeFile, &entries));
  EXPECT_EQ(state.timingMonitor, MonitorName(other_).substr(0, 63));
  const mode_file::ModeEntry* best = nullptr;
  // The highest-refresh 1024 x 768 entry whose depth and zoom masks both have bit 0 set, the one
  // the driver is expected to choose.
  for (const auto& mode : entries.front().modes)
    if (mode.width == 1024 && mode.height == 768 && (mode.depthMask & 1) && (mode.zoomMask & 1) &&
        (!best || mode.refresh > best->refresh))
      best = &mode;
  ASSERT_NE(best, nullptr) << "the model has a 1024 x 768 timing";
  // The fifteen timing fields are put in the order the adapter's state array holds them.
  const DWORD expectedTiming[15] = {
      DWORD(best->timing.pixelClock), DWORD(best->timing.hDisp),    DWORD(best->timing.hFrontPorch),
      DWORD(best->timing.hSync),      DWORD(best->timing.hBackPorch), DWORD(best->timing.hOverscan),
      DWORD(best->timing.vDisp),      DWORD(best->timing.vFrontPorch), DWORD(best->timing.vSync),
      DWORD(best->timing.vBackPorch), DWORD(best->timing.vOverscan), DWORD(best->timing.overscanEnable),
      DWORD(best->timing.interlaceEnable), DWORD(best->timing.hSyncPolarity), DWORD(best->timing.vSyncPolarity)};
  EXPECT_TRUE(std::equal(std::begin(expectedTiming), std::end(expectedTiming), state.timing));
  mode_file::FreeBoardEntries(&entries);
}

// ---- The confirmation dialog ----

TEST_F(MonitorApply, TheConfirmationIsCentredOnTheVisiblePartAtZoomTwo) {
  DatabaseModelInForce();
  host::adapter::Config config = host::adapter::CurrentConfig();
  // A 1600 x 1200 desktop at zoom 2 on the 1024 x 768 screen shows 512 x 384 of it, starting at
  // the origin.
  config.desktopWidth = 1600, config.desktopHeight = 1200;
  config.zoom = 2;
  config.originX = 300, config.originY = 200;
  ASSERT_TRUE(host::adapter::Configure(config));
  RECT rect{};
  POINT origin{};
  bool shown = false;
  std::vector<Action> steps{ChooseModel(other_), ClickApply()};
  for (Action& step : AnswerConfirmation(Answer::Yes, &shown, [&] {
    GetWindowRect(ConfirmationDialog(), &rect);
    origin = {host::adapter::CurrentState().originX, host::adapter::CurrentState().originY};
  }))
    steps.push_back(step);
  steps.push_back([](HWND sheet) { PropSheet_PressButton(sheet, PSBTN_CANCEL); });
  RunMonitorPage(steps);
  ASSERT_TRUE(shown);
  // The visible part is 512 x 384 at the origin, which the clicks have panned on from (300, 200).
  EXPECT_TRUE(origin.x >= 300 && origin.y >= 200) << origin.x << ", " << origin.y;
  // For example, a dialog 300 wide must have its left edge at origin.x + (512 - 300) / 2 =
  // origin.x + 106.
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  ASSERT_LT(width, 512);
  EXPECT_EQ(rect.left, origin.x + (512 - width) / 2);
  EXPECT_EQ(rect.top, origin.y + (384 - height) / 2);
}

// ---- An apply the control panel never finished ----

TEST_F(MonitorApply, ABackupLeftBehindGoesBackBeforeThePageReadsTheFile) {
  DatabaseModelInForce();
  std::string confirmed = ReadStationFile(kModeFile);
  // The control panel ended while the confirmation was open: OVX.INF holds the unconfirmed model.
  ASSERT_TRUE(CopyFileA(kModeFile, kBackup, FALSE));
  // OVX.INF now holds the other model, as an unconfirmed apply leaves it, while the backup holds
  // the confirmed one.
  WriteStationFile(kModeFile, ExpectedModeFile(other_));
  SetTimingSource(0);
  std::string selected;
  RunMonitorPage({[&](HWND sheet) {
    selected = ItemText(PageTree(sheet), TreeView_GetSelection(PageTree(sheet)));
    PropSheet_PressButton(sheet, PSBTN_CANCEL);
  }});
  // Opening the page alone must restore the backup and then remove it.
  EXPECT_TRUE(ReadStationFile(kModeFile) == confirmed);
  EXPECT_FALSE(StationFileExists(kBackup));
  EXPECT_EQ(selected, applied_->name) << "the page shows the model last confirmed";
  host::adapter::State state = host::adapter::CurrentState();
  EXPECT_EQ(state.timingSource, 0u);
  EXPECT_EQ(state.timingMonitor, MonitorName(applied_).substr(0, 63)) << "the driver scans the confirmed model";
}

}  // namespace
