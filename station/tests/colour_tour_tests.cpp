// The `ovx` tour of the model: what it shows and that it leaves the station as it found it.
#include <host/adapter.h>
#include <host/registry.h>
#include <host_testing/station_fixture.h>

#include <cstdio>
#include <string>

#include "colour_page/tests/colour_test_support.h"
#include "colour_tour.h"

namespace colour {
namespace {

class ColourTourTest : public host::testing::StationTest {
 protected:
  // Same capture as the adapter tour, plus the tour's return code in *result: 0 when it ran
  // through, 1 when the adapter refuses gamma (as the tests below expect).
  static std::string Tour(int* result) {
    FILE* out = std::tmpfile();
    *result = ColourModelTour(out);
    std::string text(std::ftell(out), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
  }
};

TEST_F(ColourTourTest, ShowsTheSettingAndPutsEverythingBack) {
  // Stored values are put in place first, so the tour starts from an existing key and must put
  // back exactly this state.
  test_support::Store({test_support::Dword("Gamma Red", 141), test_support::Dword("Linked", 1)});
  // The registry dump and the gamma ramp are taken before the tour and compared after it, so any
  // value the tour writes or ramp it sets must be restored exactly.
  std::string registryBefore = host::registry::Dump("HKLM\\Software\\Orvane\\Color Control");
  std::vector<WORD> rampBefore = host::adapter::GammaRamp();
  int result = -1;
  std::string text = Tour(&result);
  EXPECT_EQ(0, result);
  for (const char* line :
       {"driver qualifies for the page: yes", "  \"Gamma Red\" = 70", "  \"Gamma Blue\" = 141", "  \"Contrast\" = 14",
        "  \"WPRed\" = 218", "loaded back: red position 60 value 50 \"1.41\", green position 80 value 0 \"1.00\","}) {
    EXPECT_NE(std::string::npos, text.find(line)) << line << "\nin\n" << text;
  }
  EXPECT_EQ(rampBefore, host::adapter::GammaRamp());
  EXPECT_EQ(registryBefore, host::registry::Dump("HKLM\\Software\\Orvane\\Color Control"));
  // Besides restoring state, the tour must close every screen DC it opened.
  EXPECT_EQ(0, host::adapter::OpenScreenDCs());
}

TEST_F(ColourTourTest, LeavesNoKeyWhereThereWasNone) {
  int result = -1;
  Tour(&result);
  EXPECT_EQ(0, result);
  // With no key beforehand the dump after the tour must be empty, so the tour has to remove the
  // key it created rather than leave it behind.
  EXPECT_EQ("", host::registry::Dump("HKLM\\Software\\Orvane\\Color Control"));
}

TEST_F(ColourTourTest, ChangesNothingWithoutGammaSupport) {
  // A refusing gamma mode makes the tour return 1, say "not supported" and create no key at all.
  host::adapter::SetGammaMode(host::adapter::GammaMode::Refuses);
  int result = -1;
  std::string text = Tour(&result);
  EXPECT_EQ(1, result);
  EXPECT_NE(std::string::npos, text.find("not supported")) << text;
  EXPECT_EQ("", host::registry::Dump("HKLM\\Software\\Orvane\\Color Control"));
}

}  // namespace
}  // namespace colour
