// system.ini names the adapter's display driver for its depth, at boot and after every depth change.
#include <host/adapter.h>
#include <host_testing/station_fixture.h>

#include <string>

namespace {

// Fixture whose helpers read the station's system.ini through the profile API and change the depth
// through the driver escape.
class SystemIniTest : public host::testing::StationTest {
 protected:
  std::string DisplayDriver() {
    char text[32] = {};
    // Gives an empty string when the key is missing; a longer name is cut to 31 characters to fit
    // the buffer.
    GetPrivateProfileStringA("boot", "display.drv", "", text, sizeof text, "system.ini");
    return text;
  }
  // The driver's on-the-fly depth change (escape 0x8008, sub-function 0xC4D8ACD7 with the mode's text).
  static bool ChangeDepth(int bitsPerPixel) {
    // The first four bytes are the sub-function word in little-endian order; the mode text starts
    // at byte 4, and the 32 bytes left hold "1024x768x32" with its terminator.
    BYTE in[36] = {0xD7, 0xAC, 0xD8, 0xC4};
    wsprintfA(reinterpret_cast<char*>(in + 4), "1024x768x%d", bitsPerPixel);
    BYTE out[4] = {};
    HDC dc = GetDC(nullptr);
    int result =
        ExtEscape(dc, 0x8008, sizeof in, reinterpret_cast<LPCSTR>(in), sizeof out, reinterpret_cast<LPSTR>(out));
    ReleaseDC(nullptr, dc);
    // Success needs both a positive escape result and the driver setting its first output byte to
    // 1.
    return result > 0 && out[0] == 1;
  }
};

TEST_F(SystemIniTest, TheDriverFollowsTheDepthAndTheRestOfTheFileStays) {
  // Taken before any change so the test can show that the whole file is byte for byte the same
  // once the run returns to 8 bits.
  const std::string before = ReadStationFile("C:\\WINDOWS\\SYSTEM.INI");
  EXPECT_EQ("ovx8.drv", DisplayDriver());
  host::adapter::Config config = host::adapter::CurrentConfig();
  config.onTheFlyDepth = true;
  ASSERT_TRUE(host::adapter::Configure(config));
  struct Step {
    int depth;
    const char* driver;
  };
  // The sequence ends at 8 bits so that the file should return to its opening content; 32 bits
  // shares the 24-bit driver's name.
  for (Step step : {Step{16, "ovx16.drv"}, Step{24, "ovx24.drv"}, Step{32, "ovx24.drv"}, Step{8, "ovx8.drv"}}) {
    SCOPED_TRACE(step.depth);
    ASSERT_TRUE(ChangeDepth(step.depth));
    EXPECT_EQ(step.driver, DisplayDriver());
  }
  EXPECT_EQ(before, ReadStationFile("C:\\WINDOWS\\SYSTEM.INI"));
  char description[32] = {};
  GetPrivateProfileStringA("boot.description", "display.drv", "", description, sizeof description, "system.ini");
  EXPECT_STREQ("Orvane OVX", description);
}

TEST_F(SystemIniTest, BootNamesTheDriverOfTheStoredDepth) {
  WriteStationFile("C:\\WINDOWS\\SYSTEM.INI",
                   "[boot]\r\nshell=Explorer.exe\r\ndisplay.drv=vga.drv\r\n\r\n[386Enh]\r\n");
  host::adapter::Config config = host::adapter::CurrentConfig();
  config.bitsPerPixel = 16;
  ASSERT_TRUE(host::adapter::WriteConfigFile(root() + "/adapter.ini", config));
  // The reboot must replace the vga.drv entry with the driver for the stored 16-bit depth and
  // leave every other line and the CRLF endings as written.
  Reboot();
  EXPECT_EQ(16, host::adapter::CurrentState().bitsPerPixel);
  EXPECT_EQ("[boot]\r\nshell=Explorer.exe\r\ndisplay.drv=ovx16.drv\r\n\r\n[386Enh]\r\n",
            ReadStationFile("C:\\WINDOWS\\SYSTEM.INI"));
}

}  // namespace
