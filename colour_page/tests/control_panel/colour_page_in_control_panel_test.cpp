// The Colour page as a person meets it: registered by its installer, opened in the Display control panel
// ("control.exe desk.cpl"), its sliders moved with the mouse and the sheet's own buttons pressed.
#include <commctrl.h>
#include <host/adapter.h>
#include <host/station.h>
#include <host/user.h>
#include <host_testing/station_fixture.h>
#include <host_testing/tab_titles.h>
#include <prsht.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// FindWindowA looks the sheet up by this caption each time a step runs, so every step depends on
// the sheet keeping this exact title.
constexpr char kSheetTitle[] = "Display Properties";
constexpr char kColourTab[] = "Colour";
constexpr char kSettingsKey[] = "Software\\Orvane\\Color Control";
// Control id of the red slider, looked up under the sheet's current page, so the slider is found
// only while the Colour page is the one shown.
constexpr int kRedSlider = 211;
// Control id looked up on the sheet window itself, not on a page, because the Apply button belongs
// to the sheet.
constexpr int kApplyButton = 0x3021;

using Step = std::function<void(HWND sheet)>;

// SetUp installs the control panel and the page's modules and records the display's ramp; each
// test then registers the page if it needs it and drives one or more control panel runs through
// scripted steps, checking what the steps collected after the program has exited.
class ColourPageInControlPanel : public host::testing::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    for (auto [file, folder] : {std::pair{"CONTROL.EXE", "C:\\WINDOWS"}, {"DESK.CPL", "C:\\WINDOWS\\SYSTEM"},
                                {"CLRCPL.DLL", "C:\\WINDOWS\\SYSTEM"}, {"M_COLOR.DLL", "C:\\WINDOWS\\SYSTEM"}})
      ASSERT_TRUE(host::InstallModule(file, folder)) << file;
    // Taken after installing but before any page has opened; the Cancel test compares the final
    // ramp with this rather than with the ramp seen just before its drag.
    rampAtStart_ = host::adapter::GammaRamp();
  }

  // As the installer does it.
  static void Register() {
    // The server is loaded by its installed path, so this registers the installed copy; an ASSERT
    // failing here returns from this helper only, and the test goes on.
    HMODULE server = LoadLibraryA("C:\\WINDOWS\\SYSTEM\\CLRCPL.DLL");
    ASSERT_NE(server, nullptr);
    auto registerServer = reinterpret_cast<HRESULT(WINAPI*)()>(GetProcAddress(server, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    EXPECT_EQ(registerServer(), S_OK);
    FreeLibrary(server);
  }

  // Opens the control panel and runs each step the next time its window thread waits for input, so the input a
  // step gives is handled before the next step looks. The last step must close the sheet.
  static void RunControlPanel(const std::vector<Step>& steps) {
    // All steps are scripted before the program starts, so none can miss its turn; labels count
    // from 1 to name a failing step.
    for (size_t i = 0; i < steps.size(); ++i)
      host::user::Script("control panel step " + std::to_string(i + 1), [step = steps[i]] {
        // An ASSERT failing inside the step returns from this lambda only, so the step is skipped
        // and the sheet may stay open until the wait times out.
        HWND sheet = FindWindowA(nullptr, kSheetTitle);
        ASSERT_NE(sheet, nullptr);
        step(sheet);
      });
    DWORD process = host::StartProgram("control.exe desk.cpl");
    ASSERT_NE(process, 0u);
    // Waits up to 60000 ms; any result other than STILL_ACTIVE means control.exe has exited, which
    // needs the last step to have closed the sheet.
    EXPECT_NE(host::WaitForProgram(process, 60000), static_cast<DWORD>(STILL_ACTIVE));
    // Zero means every step ran; a leftover means the program ended before its input waits used
    // them all.
    EXPECT_EQ(host::user::PendingScriptSteps(), 0u);
  }

  static std::vector<std::string> Tabs(HWND sheet) {
    return host::testing::TabTitles(PropSheet_GetTabControl(sheet));
  }

  // Clicks the Colour tab as a person does; the page shows once the click is handled.
  static void ClickColourTab(HWND sheet) {
    EXPECT_TRUE(host::testing::ClickTab(PropSheet_GetTabControl(sheet), kColourTab)) << "no Colour tab";
  }

  static HWND Slider(HWND sheet) {
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    // Null when the sheet has no current page, so callers can assert on the result instead of
    // sending messages to nothing.
    return page ? GetDlgItem(page, kRedSlider) : nullptr;
  }

  static POINT ThumbCentre(HWND slider) {
    RECT thumb;
    // The thumb rectangle comes in the slider's client coordinates; for a thumb spanning 10..20 by
    // 5..25 the centre is (15, 15), then moved to screen coordinates.
    SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    POINT centre{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    ClientToScreen(slider, &centre);
    return centre;
  }

  // Presses on the red slider's thumb (noting the display's ramp then: the page has shown its own), drags it
  // `dx` pixels and releases it, one step each.
  static std::vector<Step> DragRedThumb(int dx, std::vector<WORD>* rampBefore) {
    // Three separate steps, so the page handles the press before the move and the move before the
    // release.
    return {[rampBefore](HWND sheet) {
              HWND slider = Slider(sheet);
              ASSERT_NE(slider, nullptr) << "the Colour page is shown";
              *rampBefore = host::adapter::GammaRamp();
              POINT at = ThumbCentre(slider);
              host::user::MoveMouse(at.x, at.y);
              host::user::PressButton();
            },
            [dx](HWND sheet) {
              // The thumb is looked up again in this step; a negative dx drags left, a positive
              // one right, with no vertical movement.
              POINT at = ThumbCentre(Slider(sheet));
              host::user::MoveMouse(at.x + dx, at.y);
            },
            [](HWND) { host::user::ReleaseButton(); }};
  }

  static bool SettingsStored() {
    HKEY key;
    // Only the key's existence counts as stored; no value under it is read.
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, kSettingsKey, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  std::vector<WORD> rampAtStart_;
};

TEST_F(ColourPageInControlPanel, ThePageAppearsOnceItIsRegistered) {
  std::vector<std::string> before, after;
  RunControlPanel({[&](HWND sheet) {
    before = Tabs(sheet);
    PropSheet_PressButton(sheet, PSBTN_CANCEL);
  }});
  Register();
  RunControlPanel({[&](HWND sheet) {
    after = Tabs(sheet);
    PropSheet_PressButton(sheet, PSBTN_CANCEL);
  }});
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(std::count(before.begin(), before.end(), kColourTab), 0);
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(std::count(after.begin(), after.end(), kColourTab), 1);
  EXPECT_EQ(after.back(), "Settings") << "the handler's page comes before the control panel's last tab";
}

TEST_F(ColourPageInControlPanel, ADragChangesTheDisplayAtOnceAndApplyStoresIt) {
  Register();
  std::vector<WORD> beforeDrag, whileDragging;
  // Each flag starts at the value its check rejects, so a step that never ran cannot pass the
  // test.
  BOOL applyAfterDrag = FALSE, applyAfterApply = TRUE;
  // The tab click comes first so the drag's first step finds the Colour page current.
  std::vector<Step> steps{ClickColourTab};
  for (Step& step : DragRedThumb(-30, &beforeDrag)) steps.push_back(step);
  steps.push_back([&](HWND sheet) {
    whileDragging = host::adapter::GammaRamp();
    // Read in the step after the release, so the page has already handled the whole drag.
    applyAfterDrag = IsWindowEnabled(GetDlgItem(sheet, kApplyButton));
    EXPECT_FALSE(SettingsStored()) << "nothing is stored before Apply";
    PropSheet_PressButton(sheet, PSBTN_APPLYNOW);
  });
  steps.push_back([&](HWND sheet) {
    applyAfterApply = IsWindowEnabled(GetDlgItem(sheet, kApplyButton));
    PropSheet_PressButton(sheet, PSBTN_OK);
  });
  RunControlPanel(steps);

  // The test takes the ramp as 768 words, reading the first 256 as red and the remaining 512 as
  // green and blue.
  ASSERT_EQ(whileDragging.size(), 768u);
  ASSERT_EQ(beforeDrag.size(), 768u);
  EXPECT_NE(std::vector<WORD>(whileDragging.begin(), whileDragging.begin() + 256),
            std::vector<WORD>(beforeDrag.begin(), beforeDrag.begin() + 256))
      << "the red channel follows the slider";
  EXPECT_EQ(std::vector<WORD>(whileDragging.begin() + 256, whileDragging.end()),
            std::vector<WORD>(beforeDrag.begin() + 256, beforeDrag.end()))
      << "green and blue stay";
  EXPECT_TRUE(applyAfterDrag) << "the page told the sheet it changed";
  EXPECT_FALSE(applyAfterApply);
  EXPECT_TRUE(SettingsStored());
  EXPECT_EQ(host::adapter::GammaRamp(), whileDragging) << "the applied ramp stays after the sheet closed";
}

TEST_F(ColourPageInControlPanel, CancelPutsTheAppliedRampBackAndStoresNothing) {
  Register();
  std::vector<WORD> beforeDrag, whileDragging;
  std::vector<Step> steps{ClickColourTab};
  for (Step& step : DragRedThumb(40, &beforeDrag)) steps.push_back(step);
  steps.push_back([&](HWND sheet) {
    whileDragging = host::adapter::GammaRamp();
    PropSheet_PressButton(sheet, PSBTN_CANCEL);
  });
  RunControlPanel(steps);
  EXPECT_NE(whileDragging, beforeDrag) << "the drag showed on the display";
  // Compared with the ramp recorded in SetUp, before any page opened, not with the ramp the page
  // showed.
  EXPECT_EQ(host::adapter::GammaRamp(), rampAtStart_) << "the ramp applied before the page opened is back";
  EXPECT_FALSE(SettingsStored());
}

}  // namespace
