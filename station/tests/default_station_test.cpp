// What a default station holds beyond its drive and registry layout: the Display control panel, the Colour
// page installed and registered with its background picture, and a tour through the control panel.
#include <gtest/gtest.h>
#include <host/shell.h>
#include <host/station.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "control_panel_tour.h"
#include "station_layout.h"

namespace {

namespace fs = std::filesystem;

// The Display panel's property sheet handler for the Colour page under HKLM; its default value
// must be the class id whose in-process server is kServerKey.
constexpr char kHandlerKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Controls Folder\\Display\\shellex\\PropertySheetHandlers\\"
    "Orvane Color Control";
// Under HKCR; its default value must be the DLL's station path.
constexpr char kServerKey[] = "CLSID\\{E1E066B5-8E0E-11cf-97F3-00608CC03883}\\InProcServer32";

// Each test gets a freshly booted default station in its own temporary folder, which TearDown
// shuts down and deletes.
class DefaultStation : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable array; afterwards
    // it holds the created folder's path.
    char pattern[] = "/tmp/ovx-default-station-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    ASSERT_TRUE(ovx::BootDefaultStation(root_));
  }
  void TearDown() override {
    // Some tests shut the station down themselves, so shutdown runs only while it is still booted.
    if (host::IsStationBooted()) host::ShutdownStation();
    fs::remove_all(root_);
  }
  // Reads a key's default (unnamed) value with RegQueryValueA; a failed query yields "(missing)"
  // so a mismatch prints readably instead of failing silently.
  static std::string DefaultValue(HKEY root, const char* path) {
    char text[MAX_PATH] = {};
    LONG size = sizeof text;
    if (RegQueryValueA(root, path, text, &size) != ERROR_SUCCESS) return "(missing)";
    return text;
  }
  std::string root_;
};

TEST_F(DefaultStation, InstallsTheControlPanelAndTheColourPage) {
  for (const char* file : {"C:\\WINDOWS\\CONTROL.EXE", "C:\\WINDOWS\\SYSTEM\\DESK.CPL",
                           "C:\\WINDOWS\\SYSTEM\\CLRCPL.DLL", "C:\\WINDOWS\\SYSTEM\\M_COLOR.DLL",
                           "C:\\WINDOWS\\ovxbkgnd.bmp"})
    EXPECT_NE(GetFileAttributesA(file), INVALID_FILE_ATTRIBUTES) << file;
  EXPECT_EQ(DefaultValue(HKEY_LOCAL_MACHINE, kHandlerKey), "{E1E066B5-8E0E-11cf-97F3-00608CC03883}");
  EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, kServerKey), "C:\\WINDOWS\\SYSTEM\\CLRCPL.DLL");
}

// The installation puts the tray switcher in the machine's "Run" key; the shell starts it with the desktop.
TEST_F(DefaultStation, StartsTheTraySwitcherWithTheShell) {
  // The shell starts the switcher from the Run key after boot, so the tray is polled up to 250
  // times 20 ms apart, about 5 s, for icon id 101.
  auto switcherIcon = [] {
    for (int i = 0; i < 250; ++i) {
      for (const auto& icon : host::shell::TrayIcons())
        if (icon.id == 101) return true;
      Sleep(20);
    }
    return false;
  };
  EXPECT_TRUE(switcherIcon());
  HWND switcher = FindWindowA("QResClass", nullptr);
  ASSERT_NE(switcher, nullptr);
  PostMessageA(switcher, WM_COMMAND, 40003, 0);  // its menu's Exit
  // Waits up to about 5 s for the switcher's window to go before the test reads the registry and
  // ends.
  for (int i = 0; i < 250 && IsWindow(switcher); ++i) Sleep(20);

  HKEY run;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_ALL_ACCESS,
                          &run), ERROR_SUCCESS);
  char command[MAX_PATH] = {};
  // size is one byte short of the buffer, so the zeroed last byte keeps the text terminated even
  // if the stored value lacks a terminator.
  DWORD size = sizeof command - 1, type = 0;
  EXPECT_EQ(RegQueryValueExA(run, "ovxTShift", nullptr, &type, reinterpret_cast<BYTE*>(command), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(command, "\"C:\\Program Files\\Orvane OVX Deskforge\\TSHIFT\\ovxTShift.EXE\"");
  RegCloseKey(run);
}

TEST_F(DefaultStation, KeepsTheUsersOwnBackgroundPicture) {
  std::string picture = host::HostPath("C:\\WINDOWS\\ovxbkgnd.bmp");
  fs::remove(picture);
  { std::ofstream(picture, std::ios::binary) << "mine"; }
  // Booting again over the same root must keep an existing picture instead of writing the default
  // one back.
  host::ShutdownStation();
  ASSERT_TRUE(ovx::BootDefaultStation(root_));
  std::ifstream in(picture, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
}

TEST_F(DefaultStation, TheTourWalksEveryTabOfTheControlPanel) {
  char* text = nullptr;
  size_t size = 0;
  // open_memstream collects the output in a growing buffer; text and size are valid only after
  // fclose, and the buffer is released with free.
  FILE* out = open_memstream(&text, &size);
  int result = ovx::ControlPanelTour(root_, out);
  std::fclose(out);
  std::string printed(text, size);
  free(text);
  EXPECT_EQ(result, 0) << printed;
  for (const char* expected : {"\"Display Properties\" opened", "tab 1: \"Background\"", "\"Settings\"",
                               "\"Colour\"", "stored settings:", "closed with OK"})
    EXPECT_NE(printed.find(expected), std::string::npos) << expected << "\n" << printed;
  // The tour also saves the Background tab's screenshot into the station's root.
  EXPECT_TRUE(fs::exists(fs::path(root_) / "display-1-background.png")) << printed;
}

TEST_F(DefaultStation, RunReportsAProgramThatDoesNotStart) {
  // RunCommand boots its own station in root_, so the fixture's station is shut down first.
  host::ShutdownStation();
  ::testing::internal::CaptureStderr();
  // No screenshot is asked for; WinExec's answer is quoted on stderr and the command returns 1.
  EXPECT_EQ(ovx::RunCommand(root_, "nothing.exe", 0, ""), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("\"nothing.exe\" did not start (WinExec answered 2)"), std::string::npos) << err;
}

TEST_F(DefaultStation, RunOpensTheControlPanelAndSavesTheScreen) {
  host::ShutdownStation();
  std::string shot = root_ + "/screen.png", monitorShot = root_ + "/monitor.png";
  ::testing::internal::CaptureStdout();
  // Runs the control panel for one second, then saves both the screen and the monitor picture into
  // root_.
  EXPECT_EQ(ovx::RunCommand(root_, "control.exe desk.cpl", 1, shot, monitorShot), 0);
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("started \"control.exe desk.cpl\""), std::string::npos) << printed;
  EXPECT_NE(printed.find("monitor screenshot: " + monitorShot), std::string::npos) << printed;
  EXPECT_TRUE(fs::exists(shot));
  EXPECT_TRUE(fs::exists(monitorShot));
}

}  // namespace
