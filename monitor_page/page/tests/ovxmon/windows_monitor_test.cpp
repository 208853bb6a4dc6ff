// What Windows recorded of the monitor: the device key from the driver or the configuration manager, its class
// key, the width check, and the placeholder when nothing is recorded.
#include <host/adapter.h>
#include <host/station.h>
#include <host_testing/station_fixture.h>

#include <algorithm>
#include <string>

#include "m_mon_ids.h"
#include "ovxmon_fixture.h"
#include "ovxmon.h"
#include "windows_monitor.h"

namespace {

using ovxmon::testing::WriteRegistryText;

// The driver-reported key and the registry location of the device values; the
// configuration-manager search must rebuild exactly this path from a HardWareKey of
// "MONITOR\\ORV0417\\0001".
constexpr char kDeviceKey[] = "Enum\\MONITOR\\ORV0417\\0001";
// The class key is this prefix plus the device's Driver value, so "MONITOR\\0001" gives the key
// that holds DriverDesc and MaxResolution.
constexpr char kClassPrefix[] = "System\\CurrentControlSet\\Services\\Class\\";


class WindowsMonitorTest : public host::testing::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    // The placeholder is read from the same module, so the expectations follow whatever the DLL's
    // resource holds instead of a fixed text.
    g_hResourceModule = LoadLibraryA("M_MON.DLL");
    ASSERT_NE(g_hResourceModule, nullptr);
    char text[256];
    LoadStringA(g_hResourceModule, IDS_UNKNOWN_MONITOR, text, sizeof(text));
    placeholder_ = text;
  }
  void TearDown() override {
    // Cleared after freeing so no later test sees a stale handle.
    FreeLibrary(g_hResourceModule);
    g_hResourceModule = nullptr;
    StationTest::TearDown();
  }

  // The driver names the device key; the registry holds what the case gives.
  static void DriverNamesMonitor(bool ddc = false, bool modeSuits = true) {
    // Starts from the current adapter configuration so that only the three monitor fields change.
    host::adapter::Config config = host::adapter::CurrentConfig();
    config.monitorDeviceKey = kDeviceKey;
    config.monitorAnswersDdc = ddc;
    config.modeSuitsPnpMonitor = modeSuits;
    ASSERT_TRUE(host::adapter::Configure(config));
  }

  // Each driver text names a class key of its own, so cases in one station do not see each other's values.
  static void RecordMonitor(const std::string& hardwareId, const char* maxResolution,
                            const std::string& driver = "MONITOR\\0001") {
    std::string classKey = kClassPrefix + driver;
    WriteRegistryText(HKEY_LOCAL_MACHINE, kDeviceKey, "Driver", driver);
    WriteRegistryText(HKEY_LOCAL_MACHINE, kDeviceKey, "HardwareID", hardwareId);
    WriteRegistryText(HKEY_LOCAL_MACHINE, classKey, "DriverDesc", "Orvane 17 inch");
    if (maxResolution) WriteRegistryText(HKEY_LOCAL_MACHINE, classKey, "MaxResolution", maxResolution);
  }

  // The length given may be smaller than the array: with 7 the result is "Orvane", six characters
  // plus the terminator.
  static std::string Description(int length = 256) {
    char text[256];
    GetWindowsMonitorDescription(text, length);
    return text;
  }

  // Loaded in SetUp and compared with the description whenever no monitor values can be found.
  std::string placeholder_;
};

TEST_F(WindowsMonitorTest, DescriptionFromTheDriversDeviceKey) {
  DriverNamesMonitor();
  RecordMonitor("MONITOR\\ORV0417", "1280,1024");
  EXPECT_EQ(Description(), "Orvane 17 inch");
  EXPECT_EQ(Description(7), "Orvane") << "cut to the buffer";
}

TEST_F(WindowsMonitorTest, PlaceholderWhenNothingIsRecorded) {
  ASSERT_FALSE(placeholder_.empty());
  EXPECT_EQ(Description(), placeholder_);
  DriverNamesMonitor();
  EXPECT_EQ(Description(), placeholder_) << "a device key without its values";
}

TEST_F(WindowsMonitorTest, ConfigurationManagerListIsSearchedWhenTheDriverNamesNone) {
  // The first entry is not a monitor and must be passed over; the second matches, and the found
  // path gains the "Enum\\" prefix to equal kDeviceKey.
  WriteRegistryText(HKEY_DYN_DATA, "Config Manager\\Enum\\00000001", "HardWareKey", "ROOT\\PRINTER\\0000");
  WriteRegistryText(HKEY_DYN_DATA, "Config Manager\\Enum\\00000002", "HardWareKey", "MONITOR\\ORV0417\\0001");
  RecordMonitor("MONITOR\\ORV0417", nullptr);
  char path[kMonitorKeyPathSize];
  ASSERT_TRUE(FindMonitorDeviceKey(path, sizeof(path)));
  EXPECT_STREQ(path, kDeviceKey);
  EXPECT_EQ(Description(), "Orvane 17 inch");
}

TEST_F(WindowsMonitorTest, KeyPathTooLongForItsBufferIsRefused) {
  DriverNamesMonitor();
  // kDeviceKey needs 26 bytes with its terminator, so a 16-byte buffer must be refused rather than
  // filled with a cut path.
  char path[16];
  EXPECT_FALSE(FindMonitorDeviceKey(path, sizeof(path)));
}

struct WidthCase {
  const char* name;
  const char* hardwareId;
  const char* maxResolution;  // nullptr: no value
  bool ddc, modeSuits;
  LONG width;
  int accepted;
  bool asksPnpSuitability;
};

TEST_F(WindowsMonitorTest, MonitorAcceptsWidth) {
  // A limit is checked against the first number: 1024 passes "1024,768" and 1280 fails. With
  // *PNP09FF in the ID the recorded limit decides nothing: with DDC the adapter is asked, and
  // without DDC the width passes unasked.
  const WidthCase cases[] = {
      {"width at the limit", "MONITOR\\ORV0417", "1024,768", false, true, 1024, 1, false},
      {"width above the limit", "MONITOR\\ORV0417", "1024,768", false, true, 1280, 0, false},
      {"no limit recorded", "MONITOR\\ORV0417", nullptr, false, true, 1280, 1, false},
      {"unreadable limit", "MONITOR\\ORV0417", "big", false, true, 1280, 1, false},
      {"plug and play without DDC", "MONITOR\\ORV0417,*PNP09FF", "640,480", false, false, 1280, 1, false},
      {"plug and play, mode suits", "*PNP09FF", "640,480", true, true, 1280, 1, true},
      {"plug and play, mode does not suit", "*PNP09FF", "1600,1200", true, false, 1280, 0, true},
  };
  int index = 0;
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.name);
    DriverNamesMonitor(c.ddc, c.modeSuits);
    // Each case gets its own driver text and so a fresh class key, so a MaxResolution from an
    // earlier row cannot reach "no limit recorded".
    RecordMonitor(c.hardwareId, c.maxResolution, "MONITOR\\000" + std::to_string(++index));
    // Emptied so that only the escapes sent by this case's call are searched.
    host::adapter::ClearDeviceLog();
    EXPECT_EQ(MonitorAcceptsWidth(c.width), c.accepted);
    auto log = host::adapter::EscapeLog();
    bool asked = std::any_of(log.begin(), log.end(), [](const auto& e) { return e.code == 0xC4D8ACC1; });
    EXPECT_EQ(asked, c.asksPnpSuitability);
  }
}

// No device key is configured and nothing is in the registry, so no limit is found and the width
// passes.
TEST_F(WindowsMonitorTest, NothingRecordedAcceptsEveryWidth) { EXPECT_EQ(MonitorAcceptsWidth(1600), 1); }

}  // namespace
