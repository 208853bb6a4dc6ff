// Schemes: parsing their texts, recognising the one in force, planning a
// switch, placing the questions and deriving the navigator's path.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "schemes.h"

namespace {

using tshift::Scheme;
using tshift::SchemeTexts;

// Usage texts map as follows: "2D" to 1, "Z" to 2, "3D" to 3, and lower case or unknown text to 0.
// A missing desktop copies the display; a missing lock gives 0, font 96 and usage 0. A missing
// display or depth, a malformed or trailing number, a negative value, or an empty or zero font
// size is refused.
TEST(SchemeParsing, TextsGiveSchemeOrRefusal) {
  struct Case {
    const char* what;
    SchemeTexts texts;
    bool ok;
    LONG dw, dh, kw, kh, lock, font, bpp, usage;
  } cases[] = {
      {"complete", {"640,480", "1024,768", "1", "96", "16", "2D"}, true, 640, 480, 1024, 768, 1, 96, 16, 1},
      {"Z buffer", {"800,600", "800,600", "0", "120", "32", "Z"}, true, 800, 600, 800, 600, 0, 120, 32, 2},
      {"3D", {"800,600", "800,600", "0", "96", "32", "3D"}, true, 800, 600, 800, 600, 0, 96, 32, 3},
      {"usage in lower case", {"800,600", "800,600", "0", "96", "8", "3d"}, true, 800, 600, 800, 600, 0, 96, 8, 0},
      {"unknown usage", {"800,600", "800,600", "0", "96", "8", "4D"}, true, 800, 600, 800, 600, 0, 96, 8, 0},
      {"no desktop: the display's", {"800,600", nullptr, "0", "96", "8", "2D"}, true, 800, 600, 800, 600, 0, 96, 8, 1},
      {"no lock, font or usage", {"1024,768", "1024,768", nullptr, nullptr, "16", nullptr}, true, 1024, 768, 1024, 768,
       0, 96, 16, 0},
      {"no display resolution", {nullptr, "1024,768", "0", "96", "16", "2D"}, false},
      {"no depth", {"1024,768", "1024,768", "0", "96", nullptr, "2D"}, false},
      {"display without comma", {"1024x768", "1024,768", "0", "96", "16", "2D"}, false},
      {"display with a tail", {"1024,768,60", "1024,768", "0", "96", "16", "2D"}, false},
      {"negative width", {"-1024,768", "1024,768", "0", "96", "16", "2D"}, false},
      {"malformed desktop", {"1024,768", "wide", "0", "96", "16", "2D"}, false},
      {"malformed depth", {"1024,768", "1024,768", "0", "96", "16bpp", "2D"}, false},
      {"empty font size", {"1024,768", "1024,768", "0", "", "16", "2D"}, false},
      {"zero font size", {"1024,768", "1024,768", "0", "0", "16", "2D"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scheme s;
    // The outcome is asserted, so a wrong acceptance stops the test before the unfilled scheme is
    // read.
    ASSERT_EQ(tshift::SchemeFromTexts("name", c.texts, s), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(s.name, "name");
    EXPECT_EQ(s.displayWidth, c.dw);
    EXPECT_EQ(s.displayHeight, c.dh);
    EXPECT_EQ(s.desktopWidth, c.kw);
    EXPECT_EQ(s.desktopHeight, c.kh);
    EXPECT_EQ(s.lockDisplay, c.lock);
    EXPECT_EQ(s.fontSize, c.font);
    EXPECT_EQ(s.bitsPerPixel, c.bpp);
    EXPECT_EQ(s.offscreenUsage, c.usage);
  }
}

// The parameters take depth before font, but the aggregate stores lock (always 0) then font then
// depth. Keep the two orders straight when adding cases.
Scheme MakeScheme(const char* name, LONG dw, LONG dh, LONG kw, LONG kh, LONG bpp, LONG font = 96, LONG usage = 0) {
  return Scheme{name, dw, dh, kw, kh, 0, font, bpp, usage};
}

driver::DisplayState State(LONG dw, LONG dh, LONG kw, LONG kh, LONG bpp, LONG font = 96, LONG usage = 0,
                           LONG zoom = 1) {
  // The field between zoom and font is left 0.
  return driver::DisplayState{dw, dh, kw, kh, bpp, usage, zoom, 0, font};
}

// Returns the index of the first scheme whose display, desktop, depth, font and usage all equal
// the state, or -1. Zoom and lock are not compared.
TEST(SchemeInForce, EveryRecordedFieldMustMatch) {
  const std::vector<Scheme> list = {
      MakeScheme("640 on 1024", 640, 480, 1024, 768, 8), MakeScheme("800", 800, 600, 800, 600, 8),
      MakeScheme("1024 16", 1024, 768, 1024, 768, 16), MakeScheme("1024 large", 1024, 768, 1024, 768, 16, 120),
      MakeScheme("1024 16 2D", 1024, 768, 1024, 768, 16, 96, 1)};
  struct Case {
    const char* what;
    driver::DisplayState state;
    int expected;
  } cases[] = {
      {"panning desktop", State(640, 480, 1024, 768, 8), 0},
      {"plain 800", State(800, 600, 800, 600, 8), 1},
      {"16 bpp", State(1024, 768, 1024, 768, 16), 2},
      {"large fonts", State(1024, 768, 1024, 768, 16, 120), 3},
      {"off-screen 2D", State(1024, 768, 1024, 768, 16, 96, 1), 4},
      {"off-screen 3D matches none", State(1024, 768, 1024, 768, 16, 96, 3), -1},
      {"other depth", State(800, 600, 800, 600, 32), -1},
      {"display height differs", State(640, 400, 1024, 768, 8), -1},
      {"zoom is not compared", State(800, 600, 800, 600, 8, 96, 0, 2), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tshift::FindSchemeInForce(list, c.state), c.expected);
  }
  // An empty list gives -1.
  EXPECT_EQ(tshift::FindSchemeInForce({}, State(800, 600, 800, 600, 8)), -1);
}

// The match is by content and not by name or position: after a rebuild, a sits at index 1 and is
// still found.
TEST(SchemeIdentity, FoundByWhatItIsInARebuiltList) {
  const Scheme a = MakeScheme("A", 800, 600, 800, 600, 8), b = MakeScheme("B", 1024, 768, 1024, 768, 16);
  EXPECT_EQ(tshift::FindSameScheme({b, a}, a), 1);
  Scheme edited = a;
  edited.bitsPerPixel = 16;  // same name, other content: not the scheme that was chosen
  EXPECT_EQ(tshift::FindSameScheme({b, edited}, a), -1);
}

TEST(SwitchPlanning, KindRestartAndDepthPath) {
  using tshift::SwitchKind;
  // Starting from 1024x768 on 1024x768 at 8 bpp: a change to the display size only gives
  // DisplayOnly, and any other difference gives Full. A depth change needs the restart question
  // unless it can be made on the fly, and a font change always needs it.
  const driver::DisplayState now = State(1024, 768, 1024, 768, 8);
  struct Case {
    const char* what;
    Scheme target;
    bool onTheFly;
    SwitchKind kind;
    bool restart, depthOnTheFly;
  } cases[] = {
      {"same scheme", MakeScheme("s", 1024, 768, 1024, 768, 8), true, SwitchKind::None, false, false},
      {"display width only", MakeScheme("s", 800, 600, 1024, 768, 8), true, SwitchKind::DisplayOnly, false, false},
      {"display height only", MakeScheme("s", 1024, 600, 1024, 768, 8), true, SwitchKind::DisplayOnly, false, false},
      {"off-screen usage only", MakeScheme("s", 1024, 768, 1024, 768, 8, 96, 1), true, SwitchKind::Full, false, false},
      {"desktop", MakeScheme("s", 800, 600, 800, 600, 8), true, SwitchKind::Full, false, false},
      {"depth on the fly", MakeScheme("s", 1024, 768, 1024, 768, 16), true, SwitchKind::Full, false, true},
      {"depth needing restart", MakeScheme("s", 1024, 768, 1024, 768, 16), false, SwitchKind::Full, true, false},
      {"font size", MakeScheme("s", 1024, 768, 1024, 768, 8, 120), true, SwitchKind::Full, true, false},
      {"display and depth", MakeScheme("s", 800, 600, 1024, 768, 16), true, SwitchKind::Full, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tshift::SwitchPlan plan = tshift::PlanSwitch(now, c.target, c.onTheFly);
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.restartQuestion, c.restart);
    EXPECT_EQ(plan.depthOnTheFly, c.depthOnTheFly);
  }
}

// 108 still gets the small set, and 109 is the first size to get the large set.
TEST(FontSets, LargeAbove108) {
  EXPECT_STREQ(tshift::FontSetFor(108).fontsFon, "vgasys.fon");
  EXPECT_STREQ(tshift::FontSetFor(109).fontsFon, "8514sys.fon");
  // The set not chosen for 109 begins with coure.fon.
  EXPECT_STREQ(tshift::OtherFontSet(109).entries[0].file, "coure.fon");
}

// The visible part is the display divided by the zoom. At zoom 1, x is (1024 - 300) / 2 = 362 and
// y is (768 - 100) / 2 = 334. At zoom 2 the visible part is 512x384, giving offsets of 106 and
// 142. At zoom 4 it is 256x192: the dialog is wider than 256, so x falls back to the origin, and y
// is offset by (192 - 100) / 2 = 46.
TEST(DialogPlacement, CentredInTheVisiblePartAtEveryZoom) {
  struct Case {
    const char* what;
    LONG zoom, ox, oy, w, h, x, y;
  } cases[] = {
      {"zoom 1", 1, 0, 0, 300, 100, 362, 334},
      {"zoom 2", 2, 100, 50, 300, 100, 100 + 106, 50 + 142},
      {"zoom 4 narrower than the dialog", 4, 100, 50, 300, 100, 100, 50 + 46},
      {"zoom 4 smaller both ways", 4, 10, 20, 400, 300, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const POINT at = driver::CentreInVisiblePart(State(1024, 768, 1600, 1200, 8, 96, 0, c.zoom), {c.ox, c.oy}, c.w, c.h);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
}

// The tip is cut to 63 characters, so after the 16-character "OVX TrayShift - " prefix, 47
// characters of the name remain.
TEST(Tooltip, NameCutToSixtyThreeCharacters) {
  char tip[tshift::kTipLength];
  tshift::FormatTip("800 x 600", tip);
  EXPECT_STREQ(tip, "OVX TrayShift - 800 x 600");
  const std::string longName(100, 'n');
  tshift::FormatTip(longName.c_str(), tip);
  EXPECT_EQ(std::strlen(tip), 63u);
  EXPECT_EQ(std::string(tip), "OVX TrayShift - " + std::string(63 - 16, 'n'));
}

// The folder is cut at the first component that starts with "mon" in any case (MON, mon, Monitor),
// and everything after that component is dropped; the tail is appended in its place. A folder with
// no such component is refused.
TEST(NavigatorPath, DerivedBesideTheMonitorFolder) {
  struct Case {
    const char* folder;
    int size;
    const char* expected;  // null: refused
  } cases[] = {
      {"C:\\Program Files\\Orvane OVX Deskforge\\MON", 260, "C:\\Program Files\\Orvane OVX Deskforge\\PVUE\\ovxPVue.exe"},
      {"C:\\OVX\\mon\\sub", 260, "C:\\OVX\\PVUE\\ovxPVue.exe"},
      {"C:\\OVX\\Monitor", 260, "C:\\OVX\\PVUE\\ovxPVue.exe"},
      {"C:\\OVX\\DISPLAY", 260, nullptr},
      {"C:\\OVX\\MON", 18, nullptr},  // "C:\\OVX" + tail is 23 characters
      {"C:\\OVX\\MON", 24, "C:\\OVX\\PVUE\\ovxPVue.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    char path[260] = "untouched";
    const bool ok = tshift::DeriveNavigatorPath(c.folder, "\\PVUE\\ovxPVue.exe", path, c.size);
    ASSERT_EQ(ok, c.expected != nullptr);
    if (ok) EXPECT_STREQ(path, c.expected);
  }
  char command[64];
  // Quotes are added only when the path contains a space.
  ASSERT_TRUE(tshift::QuoteCommand("C:\\A B\\x.exe", command, sizeof command));
  EXPECT_STREQ(command, "\"C:\\A B\\x.exe\"");
  ASSERT_TRUE(tshift::QuoteCommand("C:\\AB\\x.exe", command, sizeof command));
  EXPECT_STREQ(command, "C:\\AB\\x.exe");
  // The quoted form is 14 characters and needs 15 with the NUL, so a buffer of 14 is refused.
  EXPECT_FALSE(tshift::QuoteCommand("C:\\A B\\x.exe", command, 14));
}

}  // namespace
