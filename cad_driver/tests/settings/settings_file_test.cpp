// "mview.ini": what a load makes of a file's text, what a save leaves in the file, and a save that fails.
#include <cstring>

#include "cad_test_support.h"

namespace cad_testing {
namespace {

// The exact bytes a save of the default settings leaves in a missing or empty file: a leading CR
// LF, the section header, then twelve keys in fixed order, each ended by CR LF.
const char kWrittenDefaults[] =
    "\r\n[ORVANE]\r\nxpos=0\r\nypos=0\r\nwidth=320\r\nheight=240\r\nEnabled=Yes\r\nMinimized=No\r\nOntop=Yes\r\n"
    "AutoUpdate=Yes\r\nAutoCleanUp=Yes\r\nDisplayListSize=32\r\nAnimation=Standard\r\nSpyGlassZoom=Current\r\n";

// The settings a case expects: the defaults with its changes.
struct Expected {
  // Kept as a rectangle: the file's width and height become right = left + width and bottom = top
  // + height, so the defaults 320 and 240 give {0, 0, 320, 240}.
  RECT spyGlass = {0, 0, 320, 240};
  BOOL enabled = TRUE, minimized = FALSE, onTop = TRUE, autoUpdate = TRUE, autoCleanUp = TRUE;
  int animation = CAD_ANIMATION_STANDARD, spyGlassZoom = CAD_ZOOM_CURRENT;
};

// Compares field by field; displayListSize is always expected to be 32, so even a file saying
// DisplayListSize=16 must load as 32.
void ExpectSettings(const Expected& e, const CadSettings& s) {
  EXPECT_EQ(e.spyGlass.left, s.spyGlass.left);
  EXPECT_EQ(e.spyGlass.top, s.spyGlass.top);
  EXPECT_EQ(e.spyGlass.right, s.spyGlass.right);
  EXPECT_EQ(e.spyGlass.bottom, s.spyGlass.bottom);
  EXPECT_EQ(e.enabled, s.enabled);
  EXPECT_EQ(e.minimized, s.minimized);
  EXPECT_EQ(e.onTop, s.onTop);
  EXPECT_EQ(e.autoUpdate, s.autoUpdate);
  EXPECT_EQ(e.autoCleanUp, s.autoCleanUp);
  EXPECT_EQ(32, s.displayListSize);
  EXPECT_EQ(e.animation, s.animation);
  EXPECT_EQ(e.spyGlassZoom, s.spyGlassZoom);
}

// Starts from the defaults and applies the change, so each case lists only where it differs.
Expected With(std::function<void(Expected&)> change) {
  Expected e;
  change(e);
  return e;
}

using MviewIni = CadSettingsTest;

// The station's screen is 1024 x 768.
TEST_F(MviewIni, LoadTakesTheSectionsValuesAndLeavesTheRestAtTheirDefaults) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no file
    BOOL smoothPossible;
    Expected expected;
  };
  // Every key with a non-default value, in the driver's own line format.
  const std::string everything =
      "\r\n[ORVANE]\r\nxpos=100\r\nypos=50\r\nwidth=400\r\nheight=300\r\nEnabled=No\r\nMinimized=Yes\r\n"
      "Ontop=No\r\nAutoUpdate=No\r\nAutoCleanUp=No\r\nDisplayListSize=16\r\nAnimation=Smooth\r\n"
      "SpyGlassZoom=Window\r\n";
  // xpos 100 and width 400 give left 100 and right 500; ypos 50 and height 300 give top 50 and
  // bottom 350.
  const Expected allChanged = With([](Expected& e) {
    e.spyGlass = {100, 50, 500, 350};
    e.enabled = e.onTop = e.autoUpdate = e.autoCleanUp = FALSE;
    e.minimized = TRUE;
    e.animation = CAD_ANIMATION_SMOOTH;
    e.spyGlassZoom = CAD_ZOOM_WINDOW;
  });
  const Case cases[] = {
      {"no file", nullptr, FALSE, {}},
      {"no file, smooth animation possible", nullptr, TRUE,
       With([](Expected& e) { e.animation = CAD_ANIMATION_SMOOTH; })},
      {"every value, as the driver writes them", everything.c_str(), TRUE, allChanged},
      {"smooth animation asked for but impossible", everything.c_str(), FALSE,
       With([&](Expected& e) { e = allChanged, e.animation = CAD_ANIMATION_STANDARD; })},
      {"Standard chosen though smooth is possible", "[ORVANE]\r\nAnimation=Standard\r\n", TRUE, {}},
      {"no [ORVANE] section", "[OTHER]\r\nxpos=100\r\nOntop=No\r\n", FALSE, {}},
      {"keys and values in any letter case, blanks before a key", "[orvane]\r\n  XPos=10\r\nontop=no\r\n", FALSE,
       With([](Expected& e) {
         // The blanks before "XPos" are skipped and the key is matched in any case; left 10 plus
         // the default width 320 gives right 330.
         e.spyGlass = {10, 0, 330, 240}, e.onTop = FALSE;
       })},
      {"left edge 0 and width 319 are ignored, 320 is taken", "[ORVANE]\r\nxpos=0\r\nypos=1\r\nwidth=319\r\n", FALSE,
       With([](Expected& e) {
         // Width 319 is below the smallest taken size, so the width stays 320; ypos 1 is taken,
         // giving top 1 and bottom 241.
         e.spyGlass = {0, 1, 320, 241};
       })},
      {"width 320 and height 240 are taken", "[ORVANE]\r\nxpos=5\r\nwidth=320\r\nheight=240\r\n", FALSE,
       With([](Expected& e) {
         // 320 and 240 are the smallest sizes taken; left 5 plus 320 gives right 325.
         e.spyGlass = {5, 0, 325, 240};
       })},
      {"positions off the screen and sizes larger than it are ignored",
       "[ORVANE]\r\nxpos=1024\r\nypos=768\r\nwidth=1025\r\nheight=769\r\n",
       FALSE,
       {}},
      {"the whole screen is a size that fits", "[ORVANE]\r\nxpos=1023\r\nypos=767\r\nwidth=1024\r\nheight=768\r\n",
       FALSE, With([](Expected& e) {
         // Position and size are each checked against the 1024 x 768 screen on their own, so the
         // rectangle may reach past it: 1023 + 1024 gives right 2047.
         e.spyGlass = {1023, 767, 2047, 1535};
       })},
      {"negative and huge numbers are ignored",
       "[ORVANE]\r\nxpos=-5\r\nypos=99999999999999999999\r\nwidth=-400\r\n",
       FALSE,
       {}},
      {"numbers end at their first other character", "[ORVANE]\r\nxpos=12px\r\nwidth=400.7\r\n", FALSE,
       With([](Expected& e) {
         // "12px" reads as 12 and "400.7" as 400, so right is 12 + 400 = 412.
         e.spyGlass = {12, 0, 412, 240};
       })},
      {"a yes/no value other than YES or NO leaves the default",
       "[ORVANE]\r\nOntop=Maybe\r\nEnabled=\r\nMinimized=Yess\r\nAutoUpdate\r\n",
       FALSE,
       {}},
      {"the values of the next section are not ours", "[ORVANE]\r\nOntop=No\r\n[OTHER]\r\nxpos=100\r\nEnabled=No\r\n",
       FALSE, With([](Expected& e) { e.onTop = FALSE; })},
      {"the last line needs no line end", "[ORVANE]\r\nSpyGlassZoom=Window", FALSE,
       With([](Expected& e) { e.spyGlassZoom = CAD_ZOOM_WINDOW; })},
      {"a key with nothing after it at the very end", "[ORVANE]\r\nxpos", FALSE, {}},
      {"lines ending in LF alone", "[ORVANE]\nxpos=7\nOntop=No\n", FALSE, With([](Expected& e) {
         e.spyGlass = {7, 0, 327, 240}, e.onTop = FALSE;
       })},
      {"a value longer than 79 characters is ignored",
       "[ORVANE]\r\nOntop=No                                                                              x\r\n"
       "Enabled=No\r\n",
       FALSE, With([](Expected& e) { e.enabled = FALSE; })},
      {"trailing blanks after a value", "[ORVANE]\r\nOntop=No  \r\nSpyGlassZoom=Window\t\r\n", FALSE,
       With([](Expected& e) { e.onTop = FALSE, e.spyGlassZoom = CAD_ZOOM_WINDOW; })},
      {"unknown values of the choices leave them", "[ORVANE]\r\nAnimation=Fast\r\nSpyGlassZoom=Both\r\n", TRUE,
       With([](Expected& e) { e.animation = CAD_ANIMATION_SMOOTH; })},
      {"other lines in the section are passed over", "[ORVANE]\r\n; comment\r\ncolour=red\r\nOntop=No\r\n", FALSE,
       With([](Expected& e) { e.onTop = FALSE; })},
      {"a second [ORVANE] section is not read", "[ORVANE]\r\nOntop=No\r\n[ORVANE]\r\nEnabled=No\r\n", FALSE,
       With([](Expected& e) { e.onTop = FALSE; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Deleted each time so a case without a file never sees the file of the case before.
    DeleteFileA("mview.ini");
    if (c.file) WriteSettingsFile(c.file);
    // 77 is a value no case expects, so a load that kept old values instead of starting from the
    // defaults would fail the comparison.
    g_cadSettings.onTop = 77;  // a load starts from the defaults, whatever was there before
    LoadCadSettings(c.smoothPossible);
    // The load keeps the flag it was given in g_cadSmoothPossible.
    EXPECT_EQ(c.smoothPossible, g_cadSmoothPossible);
    ExpectSettings(c.expected, g_cadSettings);
  }
}

TEST_F(MviewIni, TheScanStopsAtTheEndOfTheTextItIsGiven) {
  // A key at the very end of the bytes, followed in memory by more text that must not be read.
  const char text[] = "[ORVANE]\r\nxpos=1\r\nOntop=No\r\nEnabled=No";
  CadSettings settings = DefaultCadSettings(FALSE);
  // The length ends just after "Ontop=N", so "o" and the Enabled line beyond it lie in memory but
  // outside the text.
  ApplyCadSettingsText(text, static_cast<DWORD>(std::strlen("[ORVANE]\r\nxpos=1\r\nOntop=N")), 1024, 768, FALSE,
                       &settings);
  EXPECT_EQ(1, settings.spyGlass.left);
  EXPECT_TRUE(settings.onTop);  // "N" is neither YES nor NO
  EXPECT_TRUE(settings.enabled);
  // and at a NUL inside the file's bytes.
  const char withNul[] = "[ORVANE]\r\nOntop=No\r\n\0Enabled=No\r\n";
  settings = DefaultCadSettings(FALSE);
  // sizeof minus one drops only the final NUL, so the NUL after the Ontop line lies inside the
  // given length and the scan stops there, leaving Enabled at its default.
  ApplyCadSettingsText(withNul, sizeof withNul - 1, 1024, 768, FALSE, &settings);
  EXPECT_FALSE(settings.onTop);
  EXPECT_TRUE(settings.enabled);
}

TEST_F(MviewIni, SaveRewritesOnlyTheSectionsSettings) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file
    std::string after;
  };
  // Skipping the two leading bytes gives the section as it is written in place of an old one.
  const std::string section = kWrittenDefaults + 2;  // "[ORVANE]\r\n..." without the leading CR LF
  // An old [ORVANE] section, in any letter case, is rewritten in place in upper case with the
  // twelve keys, and lines it holds that are not among those keys follow them; a file without the
  // section gets kWrittenDefaults appended, after a CR LF added to a last line that had none.
  const Case cases[] = {
      {"no file: the section alone, as the driver always wrote it", nullptr, kWrittenDefaults},
      {"an empty file", "", kWrittenDefaults},
      {"our old section alone", "\r\n[ORVANE]\r\nxpos=100\r\nOntop=No\r\n", kWrittenDefaults},
      {"other sections before and after keep every line",
       "[Fonts]\r\nName=Simplex\r\n\r\n[ORVANE]\r\nxpos=100\r\nwidth=400\r\nOntop=No\r\n\r\n[Plot]\r\nPen=1\r\n",
       "[Fonts]\r\nName=Simplex\r\n\r\n" + section + "\r\n[Plot]\r\nPen=1\r\n"},
      {"a file without our section gets it at the end", "[Fonts]\r\nName=Simplex\r\n",
       "[Fonts]\r\nName=Simplex\r\n" + std::string(kWrittenDefaults)},
      {"a last line without its end", "[Fonts]\r\nName=Simplex",
       "[Fonts]\r\nName=Simplex\r\n" + std::string(kWrittenDefaults)},
      {"lines of ours the driver does not know stay in the section",
       "[ORVANE]\r\n; kept by hand\r\nxpos=100\r\ncolour=red\r\n[Plot]\r\nPen=1",
       section + "; kept by hand\r\ncolour=red\r\n[Plot]\r\nPen=1"},
      {"a section at the end whose last line has no end", "[Plot]\r\nPen=1\r\n[orvane]\r\nOntop=No\r\nextra=1",
       "[Plot]\r\nPen=1\r\n" + section + "extra=1\r\n"},
      {"LF line ends elsewhere are left alone", "[Plot]\nPen=1\n[ORVANE]\nOntop=No\n", "[Plot]\nPen=1\n" + section},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA("mview.ini");
    if (c.before) WriteSettingsFile(c.before);
    // Every case saves the defaults, so each expected section is the same text.
    g_cadSettings = DefaultCadSettings(FALSE);
    EXPECT_TRUE(SaveCadSettings());
    EXPECT_EQ(c.after, SettingsFile());
    // After a successful save neither working file is left in the folder.
    EXPECT_FALSE(StationFileExists("C:\\ACAD\\mview.new"));
    EXPECT_FALSE(StationFileExists("C:\\ACAD\\mview.old"));
  }
}

TEST_F(MviewIni, WhatASaveWritesALoadReadsBack) {
  WriteSettingsFile("[Plot]\r\nPen=1\r\n");
  CadSettings saved = DefaultCadSettings(TRUE);
  // From left 40 and right 640 the save writes width 600; from top 30 and bottom 510 it writes
  // height 480.
  saved.spyGlass = {40, 30, 640, 510};
  saved.enabled = FALSE;
  saved.minimized = TRUE;
  saved.onTop = FALSE;
  saved.autoUpdate = FALSE;
  saved.autoCleanUp = FALSE;
  saved.spyGlassZoom = CAD_ZOOM_WINDOW;
  g_cadSettings = saved;
  ASSERT_TRUE(SaveCadSettings());
  // Animation is not set here, yet Smooth is written: DefaultCadSettings(TRUE) starts with smooth
  // animation.
  EXPECT_NE(SettingsFile().find("xpos=40\r\nypos=30\r\nwidth=600\r\nheight=480\r\nEnabled=No\r\nMinimized=Yes\r\n"
                                "Ontop=No\r\nAutoUpdate=No\r\nAutoCleanUp=No\r\nDisplayListSize=32\r\n"
                                "Animation=Smooth\r\nSpyGlassZoom=Window\r\n"),
            std::string::npos);
  // Loading with smooth possible lets the saved Smooth stand; loading with FALSE would turn it
  // back to Standard.
  LoadCadSettings(TRUE);
  Expected e;
  e.spyGlass = saved.spyGlass;
  e.enabled = e.onTop = e.autoUpdate = e.autoCleanUp = FALSE;
  e.minimized = TRUE;
  e.animation = CAD_ANIMATION_SMOOTH;
  e.spyGlassZoom = CAD_ZOOM_WINDOW;
  ExpectSettings(e, g_cadSettings);
}

TEST_F(MviewIni, AFailedSaveLeavesThePreviousFile) {
  const std::string previous = "[Plot]\r\nPen=1\r\n\r\n[ORVANE]\r\nOntop=No\r\n";
  WriteSettingsFile(previous);
  g_cadSettings = DefaultCadSettings(FALSE);
  // The new file cannot be made: a folder has its name.
  ASSERT_TRUE(CreateDirectoryA("C:\\ACAD\\mview.new", nullptr));
  EXPECT_FALSE(SaveCadSettings());
  EXPECT_EQ(previous, SettingsFile());
  EXPECT_FALSE(StationFileExists("C:\\ACAD\\mview.old"));
  ASSERT_TRUE(RemoveDirectoryA("C:\\ACAD\\mview.new"));
  // A new file cannot take the old one's place (the old one is a folder): nothing is lost either.
  DeleteFileA("mview.ini");
  // With mview.ini itself a folder, the save fails, the folder stays, and no mview.new is left
  // behind.
  ASSERT_TRUE(CreateDirectoryA("C:\\ACAD\\mview.ini", nullptr));
  EXPECT_FALSE(SaveCadSettings());
  EXPECT_TRUE(GetFileAttributesA("C:\\ACAD\\mview.ini") & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(StationFileExists("C:\\ACAD\\mview.new"));
}

}  // namespace
}  // namespace cad_testing
