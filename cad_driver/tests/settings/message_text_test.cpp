// The message texts with the resource module present and missing.
#include <host/station.h>
#include <host/user.h>
#include <host_testing/station_fixture.h>

#include "cad_resource_ids.h"
#include "cad_test_support.h"

namespace cad_testing {
namespace {

using MessageText = CadSettingsTest;

// The open must succeed without a beep, so every text below comes from the resource module;
// numbers the table lacks, such as 219 and 221, load as the empty string.
TEST_F(MessageText, TextsComeFromTheResourceModule) {
  ASSERT_NE(OpenCadResources(), nullptr);
  EXPECT_TRUE(host::Beeps().empty());
  struct Case {
    UINT number;
    const char* text;
  };
  const Case cases[] = {
      {IDS_CAD_SECOND_INSTANCE, "You can't run multiple instances with a Swiftvue /2D driver!"},
      {IDS_CAD_NOT_OUR_DRIVER, "Error! Not using a Swiftvue /2D driver!"},
      {IDS_CAD_NO_SMOOTH,
       "Cannot enable smooth animation with \n the 16bit 64k driver or 3D not selected!\n\n Use the Control Panel "
       "to change these settings."},
      {IDS_CAD_WARNING_CAPTION, "Swiftvue /2D Warning"},
      {IDS_CAD_DRIVER_CAPTION, "Swiftvue /2D Message"},
      {IDS_CAD_MINIMIZED_SPY_GLASS, "Cannot run Spy Glass while Autocad Window is minimized!"},
      {IDS_CAD_BYTES_MILLIONS_00, "%d,%ld,00%ld bytes"},
      {IDS_CAD_SMOOTH, "Smooth"},
      {219, ""},  // not in the table
      {221, ""},
  };
  for (const Case& c : cases) {
    // Each failing comparison is tagged with the number of its case.
    SCOPED_TRACE(c.number);
    EXPECT_STREQ(c.text, LoadCadText(c.number).text);
  }
  // A message and its caption in one call.
  host::user::ScriptAnswerMessageBox(IDOK);
  MessageBoxA(nullptr, LoadCadText(IDS_CAD_NOT_OUR_DRIVER).text, LoadCadText(IDS_CAD_DRIVER_CAPTION).text, MB_OK);
  auto boxes = host::user::MessageBoxes();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("Error! Not using a Swiftvue /2D driver!", boxes[0].text);
  EXPECT_EQ("Swiftvue /2D Message", boxes[0].caption);
}

// The fixture reboots the station with an empty module folder, so the resource module cannot be
// found.
class MissingModule : public CadSettingsTest {
 protected:
  void SetUp() override {
    CadSettingsTest::SetUp();
    // The folder is set before Reboot so the rebooted station starts with it.
    config_.moduleDir = emptyModules_.path();  // a build without ADIRES32.DLL
    Reboot();
    EnterAcadFolder();
  }
  // Holds no files; its path becomes the module folder.
  host::testing::TempFolder emptyModules_;
};

TEST_F(MissingModule, BeepsAndFallsBackToTheBuiltInTexts) {
  EXPECT_EQ(nullptr, OpenCadResources());
  // The failed open sounds exactly one beep, of type 0.
  EXPECT_EQ(std::vector<UINT>{0}, host::Beeps());
  // Only these two numbers have texts of their own when the module is missing.
  EXPECT_STREQ("Warning", LoadCadText(IDS_CAD_WARNING_CAPTION).text);
  EXPECT_STREQ("DLL containing messages not found !", LoadCadText(IDS_CAD_NO_SMOOTH).text);
  // Every other number, including 0 and one far past the table, gives the row of asterisks.
  for (UINT number : {UINT(IDS_CAD_SECOND_INSTANCE), UINT(IDS_CAD_DRIVER_CAPTION), UINT(IDS_CAD_BYTES), 0u, 9999u})
    EXPECT_STREQ("*********", LoadCadText(number).text) << number;
  // Nor are there dialogs to show.
  EXPECT_EQ(-1, ShowOptionsDialog(nullptr));
  EXPECT_EQ(-1, ShowAboutDialog(nullptr));
}

}  // namespace
}  // namespace cad_testing
