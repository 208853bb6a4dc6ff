// Switching to a scheme on a station's adapter, with the questions answered
// by the test: what the adapter, "Current Settings" and HKEY_CURRENT_CONFIG
// hold after a confirmation, a refusal and a timed-out confirmation (which
// answers as a refusal does), for each kind of switch.
#include <host/adapter.h>
#include <host/user.h>
#include <host_testing/station_fixture.h>
#include <windows.h>

#include <string>
#include <vector>

#include "m_tshift_ids.h"
#include "switching.h"

namespace {

// restart and confirm are what the test's questions return. The defaults are a plain restart and
// keeping the change. The counters record how often each question was asked, and notices keeps
// every Notify id in order.
struct Answers {
  INT_PTR restart = 1;
  INT_PTR confirm = 1;
  int restartAsked = 0, confirmAsked = 0;
  std::vector<UINT> notices;
};

// The context is the fixture's answers_, passed through ui_.
INT_PTR AskRestart(void* context) {
  Answers* a = static_cast<Answers*>(context);
  ++a->restartAsked;
  return a->restart;
}
INT_PTR Confirm(void* context) {
  Answers* a = static_cast<Answers*>(context);
  ++a->confirmAsked;
  return a->confirm;
}
void Notify(void* context, UINT id) { static_cast<Answers*>(context)->notices.push_back(id); }

std::string Text(HKEY root, const char* path, const char* name) {
  HKEY key;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  char data[256] = {};
  DWORD size = sizeof data - 1, type;
  LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? std::string(data) : "<none>";
}

// Creates the key if needed under any root and writes a REG_SZ value with its NUL.
void SetText(HKEY root, const char* path, const char* name, const char* text) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), lstrlenA(text) + 1);
  RegCloseKey(key);
}

class SwitchTest : public host::testing::StationTest {
 protected:
  // Every test starts from "Current Settings" at 1024,768, unlocked, with the small font set at 96
  // installed in HKEY_CURRENT_CONFIG.
  void SetUp() override {
    StationTest::SetUp();
    ui_ = {&answers_, AskRestart, Confirm, Notify};
    SetText(HKEY_LOCAL_MACHINE, tshift::kCurrentSettingsKey, "Display Resolution", "1024,768");
    SetText(HKEY_LOCAL_MACHINE, tshift::kCurrentSettingsKey, "Lock Display", "0");
    tshift::ApplyFontSize(96);
  }

  // The on-the-fly flag is kept so that Switch() tells SwitchToScheme the same thing the adapter
  // was configured with.
  void UseAdapter(int dw, int dh, int kw, int kh, int bpp, bool onTheFly = true) {
    host::adapter::Config c;
    c.displayWidth = dw;
    c.displayHeight = dh;
    c.desktopWidth = kw;
    c.desktopHeight = kh;
    c.bitsPerPixel = bpp;
    c.onTheFlyDepth = onTheFly;
    std::string error;
    ASSERT_TRUE(host::adapter::Configure(c, &error)) << error;
    onTheFly_ = onTheFly;
  }

  tshift::SwitchOutcome Switch(const tshift::Scheme& s) {
    // No feature library is given, only the scripted questions and the on-the-fly flag.
    const tshift::SwitchEnvironment env{&ui_, nullptr, onTheFly_};
    return tshift::SwitchToScheme(s, env);
  }

  // Formatted as display "WxH on " desktop "WxH" then "xbpp", for example "800x600 on 1024x768x8".
  std::string Adapter() {
    const host::adapter::State s = host::adapter::CurrentState();
    return std::to_string(s.displayWidth) + "x" + std::to_string(s.displayHeight) + " on " +
           std::to_string(s.desktopWidth) + "x" + std::to_string(s.desktopHeight) + "x" +
           std::to_string(s.bitsPerPixel);
  }
  std::string Current(const char* name) { return Text(HKEY_LOCAL_MACHINE, tshift::kCurrentSettingsKey, name); }
  std::string Config(const char* name) { return Text(HKEY_CURRENT_CONFIG, "Display\\Settings", name); }
  std::string Font(const char* name) { return Text(HKEY_CURRENT_CONFIG, "Display\\Fonts", name); }

  Answers answers_;
  tshift::SwitchUi ui_{};
  bool onTheFly_ = true;
};

// Every scheme is named "s" with usage 0. The parameters take depth before font and lock last,
// while the aggregate order is lock, font, depth.
tshift::Scheme MakeScheme(LONG dw, LONG dh, LONG kw, LONG kh, LONG bpp, LONG font = 96, LONG lock = 0) {
  return tshift::Scheme{"s", dw, dh, kw, kh, lock, font, bpp, 0};
}

TEST_F(SwitchTest, KeptOrUndoneForEachKindOfSwitch) {
  struct Case {
    const char* what;
    tshift::Scheme target;
    bool onTheFly;
    INT_PTR confirm;
    std::string adapter;       // afterwards
    std::string resolution;    // "Current Settings" "Display Resolution" afterwards
    int confirmAsked;
    std::vector<UINT> notices;
  } cases[] = {
      {"display only, kept", MakeScheme(800, 600, 1024, 768, 8), true, 1, "800x600 on 1024x768x8", "800,600", 1,
       {IDS_TSHIFT_SWITCH_WARNING}},
      {"display only, refused", MakeScheme(800, 600, 1024, 768, 8), true, 0, "1024x768 on 1024x768x8", "1024,768", 1,
       {IDS_TSHIFT_SWITCH_WARNING, IDS_TSHIFT_UNDONE}},
      {"desktop, kept", MakeScheme(800, 600, 800, 600, 8), true, 1, "800x600 on 800x600x8", "800,600", 1,
       {IDS_TSHIFT_SWITCH_WARNING}},
      {"desktop, timed out", MakeScheme(800, 600, 800, 600, 8), true, 0, "1024x768 on 1024x768x8", "1024,768", 1,
       {IDS_TSHIFT_SWITCH_WARNING, IDS_TSHIFT_UNDONE}},
      {"depth on the fly, kept", MakeScheme(1024, 768, 1024, 768, 16), true, 1, "1024x768 on 1024x768x16", "1024,768",
       1, {IDS_TSHIFT_SWITCH_WARNING}},
      {"depth on the fly, refused", MakeScheme(1024, 768, 1024, 768, 16), true, 0, "1024x768 on 1024x768x8",
       "1024,768", 1, {IDS_TSHIFT_SWITCH_WARNING, IDS_TSHIFT_UNDONE}},
      // Without the on-the-fly change the depth waits for the restart: no warning, no confirmation.
      {"depth needing restart", MakeScheme(1024, 768, 1024, 768, 16), false, 1, "1024x768 on 1024x768x8",
       "1024,768", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case reconfigures the adapter and resets the stored resolution and the answers, because
    // the previous case may have left them changed.
    UseAdapter(1024, 768, 1024, 768, 8, c.onTheFly);
    SetText(HKEY_LOCAL_MACHINE, tshift::kCurrentSettingsKey, "Display Resolution", "1024,768");
    const int restartsBefore = host::adapter::CurrentState().restartRequests;
    answers_ = Answers{};
    answers_.confirm = c.confirm;
    const tshift::SwitchOutcome outcome = Switch(c.target);
    // A confirm answer of 0 gives Undone and any other value gives Switched. In the restart case
    // the confirmation is never asked, so its default of 1 yields Switched.
    EXPECT_EQ(outcome, c.confirm ? tshift::SwitchOutcome::Switched : tshift::SwitchOutcome::Undone);
    EXPECT_EQ(Adapter(), c.adapter);
    EXPECT_EQ(Current("Display Resolution"), c.resolution);
    EXPECT_EQ(answers_.confirmAsked, c.confirmAsked);
    EXPECT_EQ(answers_.notices, c.notices);
    // The adapter's modeChangeDepth must be back at 0 whether the change was kept or undone.
    EXPECT_EQ(host::adapter::CurrentState().modeChangeDepth, 0);
    // Only the on-the-fly depth cases write BitsPerPixel to HKEY_CURRENT_CONFIG: a kept change
    // leaves 16 there, and a refused one puts 8 back.
    if (c.onTheFly && c.target.bitsPerPixel == 16) {
      EXPECT_EQ(Config("BitsPerPixel"), c.confirm ? "16" : "8");
    }
    // Only the case without on-the-fly depth asks the driver for a restart, once, after the
    // default restart answer of 1.
    EXPECT_EQ(host::adapter::CurrentState().restartRequests - restartsBefore, c.onTheFly ? 0 : 1);
  }
}

TEST_F(SwitchTest, SchemeInForceDoesNothing) {
  UseAdapter(1024, 768, 1024, 768, 8);
  // The scheme differs from the adapter only by lock 1. Lock is not part of the comparison, so
  // nothing is done and "Lock Display" keeps "0".
  EXPECT_EQ(Switch(MakeScheme(1024, 768, 1024, 768, 8, 96, 1)), tshift::SwitchOutcome::NothingToDo);
  EXPECT_EQ(Current("Lock Display"), "0");
  EXPECT_EQ(answers_.notices.size(), 0u);
}

TEST_F(SwitchTest, FontSizeAsksForRestartAndInstallsTheSet) {
  UseAdapter(1024, 768, 1024, 768, 8);
  // The font change to 120 asks the restart question first. Declining it returns before anything
  // is written, so DPILogicalX stays at 96.
  answers_.restart = 0;  // declined: nothing is written
  EXPECT_EQ(Switch(MakeScheme(1024, 768, 1024, 768, 8, 120)), tshift::SwitchOutcome::Declined);
  EXPECT_EQ(Config("DPILogicalX"), "96");

  answers_ = Answers{};
  answers_.restart = 1;
  EXPECT_EQ(Switch(MakeScheme(1024, 768, 1024, 768, 8, 120, 1)), tshift::SwitchOutcome::Switched);
  EXPECT_EQ(answers_.restartAsked, 1);
  // The large set is installed: its 8514/a entries are added and the VGA entries are removed.
  EXPECT_EQ(Config("fonts.fon"), "8514sys.fon");
  EXPECT_EQ(Config("DPILogicalY"), "120");
  EXPECT_EQ(Config("DPIPhysicalX"), "120");
  EXPECT_EQ(Font("MS Sans Serif 8,10,12,14,18,24 (8514/a res)"), "sseriff.fon");
  EXPECT_EQ(Font("MS Sans Serif 8,10,12,14,18,24 (VGA res)"), "<none>");
  EXPECT_EQ(Current("Lock Display"), "1");
  // Counted from the start of the test: the declined attempt made no restart request.
  EXPECT_EQ(host::adapter::CurrentState().restartRequests, 1);
}

TEST_F(SwitchTest, RefusedFontSwitchPutsTheSmallFontsBack) {
  UseAdapter(1024, 768, 1024, 768, 8);
  answers_.confirm = 0;
  // A refused confirmation of a font switch reinstalls the small set and removes the large set's
  // entries.
  EXPECT_EQ(Switch(MakeScheme(1024, 768, 1024, 768, 8, 120)), tshift::SwitchOutcome::Undone);
  EXPECT_EQ(Config("fonts.fon"), "vgasys.fon");
  EXPECT_EQ(Font("Small Fonts (VGA res)"), "smalle.fon");
  EXPECT_EQ(Font("Small Fonts (8514/a res)"), "<none>");
}

TEST_F(SwitchTest, RestartWithShiftHeldRestartsWindows) {
  struct Case {
    const char* what;
    INT_PTR answer;
    std::vector<UINT> exits;
    int driverRestarts;
  } cases[] = {
      {"restart", 1, {}, 1},
      {"restart with SHIFT held", 0x8001, {EWX_REBOOT}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseAdapter(1024, 768, 1024, 768, 8, false);
    host::user::ClearRecords();
    const int before = host::adapter::CurrentState().restartRequests;
    answers_ = Answers{};
    answers_.restart = c.answer;
    EXPECT_EQ(Switch(MakeScheme(1024, 768, 1024, 768, 16)), tshift::SwitchOutcome::Switched);
    EXPECT_EQ(host::user::ExitRequests(), c.exits);
    EXPECT_EQ(host::adapter::CurrentState().restartRequests - before, c.driverRestarts);
  }
}

TEST_F(SwitchTest, RestartQuestionThatCouldNotBeShownIsARefusal) {
  UseAdapter(1024, 768, 1024, 768, 8, false);
  // -1 means the question could not be shown. It counts as declining, so neither the adapter nor
  // the restart count changes.
  answers_.restart = -1;
  EXPECT_EQ(Switch(MakeScheme(1024, 768, 1024, 768, 16)), tshift::SwitchOutcome::Declined);
  EXPECT_EQ(Adapter(), "1024x768 on 1024x768x8");
  EXPECT_EQ(host::adapter::CurrentState().restartRequests, 0);
}

TEST_F(SwitchTest, WarningsOffSwitchWithoutQuestions) {
  UseAdapter(1024, 768, 1024, 768, 8);
  SetText(HKEY_LOCAL_MACHINE, tshift::kCurrentSettingsKey, "WarnWhenSwitching", "0");
  // If the confirmation were asked, an answer of 0 would undo the switch, so a Switched result
  // shows that it was skipped.
  answers_.confirm = 0;  // never asked
  EXPECT_EQ(Switch(MakeScheme(800, 600, 800, 600, 8)), tshift::SwitchOutcome::Switched);
  EXPECT_EQ(Adapter(), "800x600 on 800x600x8");
  EXPECT_EQ(answers_.confirmAsked, 0);
  EXPECT_TRUE(answers_.notices.empty());
}

TEST_F(SwitchTest, FailedModeChangePutsBackWhatWasWritten) {
  UseAdapter(1024, 768, 1024, 768, 8);
  host::adapter::Faults faults;
  faults.modeSetFails = true;
  host::adapter::SetFaults(faults);
  // The scheme changes the resolution, the font and the lock together, so the checks below cover
  // each kind of written value being restored.
  EXPECT_EQ(Switch(MakeScheme(800, 600, 800, 600, 8, 120, 1)), tshift::SwitchOutcome::Failed);
  EXPECT_EQ(Adapter(), "1024x768 on 1024x768x8");
  EXPECT_EQ(Current("Display Resolution"), "1024,768");
  EXPECT_EQ(Current("Lock Display"), "0");
  EXPECT_EQ(Config("DPILogicalX"), "96");
  // The failure notice is the last one sent.
  EXPECT_EQ(answers_.notices.back(), static_cast<UINT>(IDS_TSHIFT_SWITCH_FAILED));
  EXPECT_EQ(host::adapter::CurrentState().modeChangeDepth, 0);
}

TEST_F(SwitchTest, RefusedDepthOnTheFlyIsNotStoredForTheNextStart) {
  // 24 bits at 1600 x 1200 do not fit 4 MB: the driver refuses the depth.
  UseAdapter(1024, 768, 1600, 1200, 8);
  // The value is preset to 8 so that any change written by the refused switch would show.
  SetText(HKEY_CURRENT_CONFIG, "Display\\Settings", "BitsPerPixel", "8");
  EXPECT_EQ(Switch(MakeScheme(1024, 768, 1600, 1200, 24)), tshift::SwitchOutcome::Failed);
  EXPECT_EQ(Config("BitsPerPixel"), "8");
  EXPECT_EQ(Adapter(), "1024x768 on 1600x1200x8");
}

}  // namespace

namespace {

// Writes exactly bytes.size() bytes with no NUL, unlike SetText.
void SetRaw(const std::string& path, const char* name, const std::string& bytes) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
}

// Texts as installers store them, without their NUL; a scheme the driver refuses and one that cannot be read
// are left out, the others keep their order.
TEST_F(SwitchTest, LoadedSchemesKeepTheirOrderAndLeaveOutRefusedOnes) {
  const std::string schemes = tshift::kSchemesKey;
  auto add = [&](const char* name, const char* display, const char* bpp) {
    SetRaw(schemes + "\\" + name, "Display Resolution", display);
    SetRaw(schemes + "\\" + name, "Desktop Resolution", display);
    SetRaw(schemes + "\\" + name, "Bits per Pixel", bpp);
    SetRaw(schemes + "\\" + name, "Offscreen Usage", "2D");
  };
  add("b 800", "800,600", "8");
  add("a 1600 at 32 bits", "1600,1200", "32");  // more than 4 MB: refused by the driver
  // "800;600" has no comma, so this scheme cannot be parsed.
  add("c broken", "800;600", "8");
  add("d 1024", "1024,768", "16");
  // A text that fills the whole buffer without a NUL is cut, not run past.
  SetRaw(schemes + "\\e long", "Display Resolution", "640,480" + std::string(249, '0'));
  SetRaw(schemes + "\\e long", "Bits per Pixel", "8");
  const std::vector<tshift::Scheme> list = tshift::LoadSchemes();
  std::vector<std::string> names;
  for (const auto& s : list) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"b 800", "d 1024"}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].bitsPerPixel, 16);
  // The "2D" usage text becomes kOffscreen2D.
  EXPECT_EQ(list[1].offscreenUsage, driver::kOffscreen2D);
}

}  // namespace
