// The Monitor page as a person meets it: registered as its installer does, opened in the Display control panel
// ("control.exe desk.cpl"), its tab clicked, then driven by steps that run each time the control panel waits.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <host/adapter.h>
#include <host/station.h>
#include <host/user.h>
#include <host_testing/station_fixture.h>
#include <host_testing/tab_titles.h>
#include <prsht.h>

#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "m_mon_ids.h"
#include "ovxmon_fixture.h"
#include "mode_file/mode_file.h"
#include "monitor_db/monitor_db.h"
#include "monitor_page.h"

namespace ovxmon::testing {

inline constexpr char kSheetTitle[] = "Display Properties";
inline constexpr char kMonitorTab[] = "Monitor";
inline constexpr char kFolder[] = "C:\\MON";
inline constexpr char kDeskforgeKey[] = "SOFTWARE\\Orvane\\Deskforge";
inline constexpr char kHandlersKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Controls Folder\\Display\\shellex\\PropertySheetHandlers";
inline constexpr char kClassText[] = "{6A47A581-28AC-11CF-B09F-0020AFE66457}";

using Step = std::function<void(HWND sheet)>;
// Answers the message box open when this action comes up (a box waits for input, so it takes the next action).
struct BoxAnswer {
  int button;
};
using Action = std::variant<Step, BoxAnswer>;

inline std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline std::string TextOf(HWND hwnd) {
  char text[256] = "";
  GetWindowTextA(hwnd, text, sizeof(text));
  return text;
}

inline std::string ItemText(HWND tree, HTREEITEM item) {
  char text[256] = "";
  TVITEMA tv = {};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = sizeof(text);
  TreeView_GetItem(tree, &tv);
  return text;
}

inline HWND CurrentPage(HWND sheet) { return PropSheet_GetCurrentPageHwnd(sheet); }
inline HWND PageTree(HWND sheet) { return GetDlgItem(CurrentPage(sheet), IDC_MONITOR_TREE); }

class MonitorPageInControlPanel : public host::testing::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    for (auto [file, folder] : {std::pair{"CONTROL.EXE", "C:\\WINDOWS"}, {"DESK.CPL", "C:\\WINDOWS\\SYSTEM"},
                                {"OVXMON.DLL", "C:\\WINDOWS\\SYSTEM"}, {"M_MON.DLL", "C:\\WINDOWS\\SYSTEM"},
                                {"OVXCTRL.DLL", "C:\\WINDOWS\\SYSTEM"}})
      ASSERT_TRUE(host::InstallModule(file, folder)) << file;
    // As the installer enters the server.
    WriteRegistryText(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kClassText + "\\InProcServer32", nullptr,
            "C:\\WINDOWS\\SYSTEM\\OVXMON.DLL");
    WriteRegistryText(HKEY_LOCAL_MACHINE, std::string(kHandlersKey) + "\\OVX Monitor Page", nullptr, kClassText);
    ASSERT_TRUE(CreateDirectoryA(kFolder, nullptr));
    WriteRegistryText(HKEY_LOCAL_MACHINE, kDeskforgeKey, "OVXINFpath", kFolder);
    resources_ = LoadLibraryA("M_MON.DLL");
  }
  void TearDown() override {
    FreeLibrary(resources_);
    monitor_db::FreeMonitorTree(&database_);
    StationTest::TearDown();
  }

  std::string ModuleString(UINT id) {
    char text[256] = "";
    LoadStringA(resources_, id, text, sizeof(text));
    return text;
  }

  // The shipped database in the monitor folder, read here too (pruned as the page prunes it) for comparison.
  void InstallShippedDatabase(DWORD maxPixelClockMHz = 220) {
    std::string text = ReadHostFile(std::string(OVX_DATA_DIR) + "/OVX.MON");
    WriteStationFile("C:\\MON\\OVX.MON", text);
    ASSERT_TRUE(monitor_db::ReadMonitorText("C:\\MON\\OVX.MON", &database_));
    monitor_db::PruneByPixelClock(&database_, maxPixelClockMHz);
    ASSERT_NE(database_, nullptr);
  }

  // OVX.INF naming `model` for the active board, and the database view chosen.
  void ApplyModelAsFile(monitor_db::MonitorModel* model) {
    model->displayHandle = 0x7777;
    mode_file::BoardEntryList entries;
    ASSERT_TRUE(mode_file::WriteModelToModeFile(&entries, "C:\\MON\\OVX.INF", database_, 0x7777));
    model->displayHandle = 0;
    WriteRegistryText(HKEY_LOCAL_MACHINE, kDeskforgeKey, "OVXINFOverride", "1");
  }

  // Opens the control panel, clicks the Monitor tab, then runs each step the next time the control panel's
  // thread waits. The last step closes the sheet.
  static void RunMonitorPage(const std::vector<Action>& actions) {
    std::vector<Action> all{Step(ClickMonitorTab)};
    all.insert(all.end(), actions.begin(), actions.end());
    for (size_t i = 0; i < all.size(); ++i) {
      if (const BoxAnswer* answer = std::get_if<BoxAnswer>(&all[i])) {
        host::user::ScriptAnswerMessageBox(answer->button);
        continue;
      }
      host::user::Script("monitor page step " + std::to_string(i + 1), [step = std::get<Step>(all[i])] {
        HWND sheet = FindWindowA(nullptr, kSheetTitle);
        ASSERT_NE(sheet, nullptr);
        step(sheet);
      });
    }
    DWORD process = host::StartProgram("control.exe desk.cpl");
    ASSERT_NE(process, 0u);
    EXPECT_NE(host::WaitForProgram(process, 60000), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(host::user::PendingScriptSteps(), 0u);
  }

  static void ClickMonitorTab(HWND sheet) {
    EXPECT_TRUE(host::testing::ClickTab(PropSheet_GetTabControl(sheet), kMonitorTab)) << "no Monitor tab";
  }

  static void ClickControl(HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    host::user::Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }

  // Clicks the item's label, as a person selects it.
  static void ClickItem(HWND tree, HTREEITEM item) {
    TreeView_EnsureVisible(tree, item);
    RECT rect;
    *reinterpret_cast<HTREEITEM*>(&rect) = item;
    ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)));
    POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ClientToScreen(tree, &centre);
    host::user::Click(centre.x, centre.y);
  }

  // "manufacturer label/model" for every model item under the root.
  static std::vector<std::string> TreeModels(HWND tree) {
    std::vector<std::string> models;
    HTREEITEM root = TreeView_GetRoot(tree);
    for (HTREEITEM m = TreeView_GetChild(tree, root); m; m = TreeView_GetNextSibling(tree, m))
      for (HTREEITEM model = TreeView_GetChild(tree, m); model; model = TreeView_GetNextSibling(tree, model))
        models.push_back(ItemText(tree, m) + "/" + ItemText(tree, model));
    return models;
  }

  std::vector<std::string> ExpectedModels() {
    std::vector<std::string> models;
    for (auto* m = database_; m; m = m->next) {
      std::string label = m->name;
      if (label == monitor_db::kUserDefinedManufacturer) label = ModuleString(IDS_USER_DEFINED);
      if (label == monitor_db::kStandardManufacturer) label = ModuleString(IDS_STANDARD_TYPES);
      for (auto* model = m->models; model; model = model->next) models.push_back(label + "/" + model->name);
    }
    return models;
  }

  // The model's item under the manufacturer labelled so (any manufacturer when the label is empty).
  static HTREEITEM FindModelItem(HWND tree, const std::string& modelName, const std::string& makerLabel = "") {
    HTREEITEM root = TreeView_GetRoot(tree);
    for (HTREEITEM m = TreeView_GetChild(tree, root); m; m = TreeView_GetNextSibling(tree, m)) {
      if (!makerLabel.empty() && ItemText(tree, m) != makerLabel) continue;
      for (HTREEITEM model = TreeView_GetChild(tree, m); model; model = TreeView_GetNextSibling(tree, model))
        if (ItemText(tree, model) == modelName) return model;
    }
    return nullptr;
  }

  static std::vector<std::string> RefreshTexts(HWND page) {
    std::vector<std::string> texts;
    for (int i = 0; i < 6; ++i) texts.push_back(TextOf(GetDlgItem(page, IDC_TABLE_REFRESH_FIRST + i)));
    return texts;
  }

  static std::vector<std::string> ExpectedRefreshTexts(const monitor_db::MonitorModel* model) {
    std::vector<std::string> texts;
    for (int width : {640, 800, 1024, 1152, 1280, 1600}) {
      DWORD refresh = HighestRefreshAtWidth(model, width);
      texts.push_back(refresh ? std::to_string(LOWORD(refresh)) + ((refresh & 0x10000) ? "I" : "") + " Hz" : "");
    }
    return texts;
  }

  HMODULE resources_ = nullptr;
  monitor_db::MonitorManufacturer* database_ = nullptr;
};

// Runs the control panel on a script whose steps the test queues itself (menus need their own kind of step);
// every step is used by the time the panel ends.
inline void RunScript(const std::function<void()>& queueSteps) {
  queueSteps();
  DWORD process = host::StartProgram("control.exe desk.cpl");
  ASSERT_NE(process, 0u);
  EXPECT_NE(host::WaitForProgram(process, 60000), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(host::user::PendingScriptSteps(), 0u);
}

// A scripted step given the control panel's sheet.
inline void ScriptStep(const std::string& name, const std::function<void(HWND sheet)>& step) {
  host::user::Script(name, [step] { step(FindWindowA(nullptr, kSheetTitle)); });
}

}  // namespace ovxmon::testing
