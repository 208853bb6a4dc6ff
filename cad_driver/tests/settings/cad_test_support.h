// A station whose boot process works in AutoCAD's folder (C:\ACAD, where "mview.ini" lives), with the
// driver's settings at their defaults and its resource module loaded.
#pragma once

#include <host/station.h>
#include <host_testing/station_fixture.h>

#include <cstdlib>

#include "dialogs.h"
#include "message_text.h"
#include "settings.h"

namespace cad_testing {

class CadSettingsTest : public host::testing::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    EnterAcadFolder();
  }
  void TearDown() override {
    CloseCadResources();
    g_cadDialogLinks = {};
    StationTest::TearDown();
  }
  void EnterAcadFolder() {
    CreateDirectoryA("C:\\ACAD", nullptr);
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\ACAD"));
    g_cadSettings = DefaultCadSettings(FALSE);
    g_cadSmoothPossible = FALSE;
    g_cadDialogLinks = {};
  }
  std::string SettingsFile() const { return ReadStationFile("C:\\ACAD\\mview.ini"); }
  void WriteSettingsFile(const std::string& text) const { WriteStationFile("C:\\ACAD\\mview.ini", text); }
  bool StationFileExists(const std::string& windowsPath) const {
    return GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  std::string ShotPath(const std::string& name) const {
    const char* dir = std::getenv("OVX_SCREENSHOT_DIR");
    return (dir && *dir ? std::string(dir) : root()) + "/" + name;
  }
};

}  // namespace cad_testing
