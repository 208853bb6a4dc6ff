// The page's transparent radio buttons with the resource module's own pictures 117 to 120: the state picks the
// picture, its pure blue shows what lies behind, and a disabled button's text is embossed.
#include <windows.h>

#include <gtest/gtest.h>
#include <host/adapter.h>
#include <host/gdi.h>
#include <host/station.h>
#include <host_testing/station_fixture.h>

#include <algorithm>
#include <vector>

#include "m_mon_ids.h"
#include "transparent_controls.h"

namespace {

// kBehind is the host window's background. kSeeThrough is the pure blue that marks the pictures'
// see-through pixels. The last four constants place the radio in the host.
constexpr COLORREF kBehind = RGB(40, 90, 160);
constexpr COLORREF kSeeThrough = RGB(0, 0, 255);
constexpr int kLeft = 10, kTop = 10, kWidth = 150, kHeight = 20;

// colours holds width * height pixels row by row, so the pixel (x, y) is at y * width + x.
struct Picture {
  int width = 0, height = 0;
  std::vector<COLORREF> colours;  // top-down
};

// Loads a bitmap from the module and reads it back as 32-bit top-down pixels. A failed load or
// GetObjectA leaves width 0, which the caller's ASSERT_GT catches.
Picture ReadPicture(HMODULE module, int id) {
  Picture picture;
  HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(id));
  BITMAP size;
  if (!bitmap || !GetObjectA(bitmap, sizeof size, &size)) return picture;
  picture.width = size.bmWidth;
  picture.height = size.bmHeight;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.bmWidth;
  // A negative height asks GetDIBits for top-down rows, matching the order of Picture.
  info.bmiHeader.biHeight = -size.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> bits(size.bmWidth * size.bmHeight);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, size.bmHeight, bits.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(bitmap);
  // A 32-bit BI_RGB pixel keeps blue in the low byte and red in bits 16 to 23, while RGB() puts
  // red low. Each channel is moved by hand, so 0x00FF0000 becomes RGB(255, 0, 0).
  for (DWORD pixel : bits) picture.colours.push_back(RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF));
  return picture;
}

class RadioBitmaps : public host::testing::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    host::adapter::Config config = host::adapter::CurrentConfig();
    // At 32 bits per pixel the screen keeps colours exactly, so screen pixels compare equal to the
    // pictures' colours.
    config.bitsPerPixel = 32;
    ASSERT_TRUE(host::adapter::Configure(config));
    ASSERT_TRUE(host::InstallModule("M_MON.DLL", "C:\\WINDOWS\\SYSTEM"));
    module_ = LoadLibraryA("C:\\WINDOWS\\SYSTEM\\M_MON.DLL");
    ASSERT_NE(module_, nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    // The class brush paints kBehind, the colour the see-through pixels have to show.
    wc.hbrBackground = CreateSolidBrush(kBehind);
    wc.lpszClassName = "RadioHost";
    RegisterClassA(&wc);
    page_ = CreateWindowExA(0, "RadioHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 40, nullptr, nullptr, nullptr,
                            nullptr);
    // The page record gets the loaded module. AttachTransparentPage ties it to the host window
    // before the radio is subclassed.
    record_ = TransparentPage{nullptr, module_};
    ASSERT_TRUE(AttachTransparentPage(page_, &record_));
    radio_ = CreateWindowExA(0, "Button", "Radio", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, kLeft, kTop, kWidth,
                             kHeight, page_, reinterpret_cast<HMENU>(IDC_DATABASE_MONITOR), nullptr, nullptr);
    // Puts TransparentRadioButtonProc in place of the radio's window procedure, keeps the previous
    // one in previous_ and hands it text_ as a buffer of 256 bytes.
    ASSERT_TRUE(SubclassControl(page_, IDC_DATABASE_MONITOR, &previous_, TransparentRadioButtonProc, text_,
                                sizeof(text_)));
  }
  void TearDown() override {
    // The page and its radio are destroyed before the module their record names is freed.
    DestroyWindow(page_);
    FreeLibrary(module_);
    StationTest::TearDown();
  }

  HMODULE module_ = nullptr;
  HWND page_ = nullptr, radio_ = nullptr;
  TransparentPage record_{};
  WNDPROC previous_ = nullptr;
  char text_[256] = "";
};

TEST_F(RadioBitmaps, TheStatePicksTheModulesPicture) {
  struct Case {
    bool checked, enabled;
    int picture;
  };
  const Case cases[] = {
      {true, true, IDB_RADIO_CHECKED},
      {false, true, IDB_RADIO_UNCHECKED},
      {true, false, IDB_RADIO_DISABLED_CHECKED},
      {false, false, IDB_RADIO_DISABLED_UNCHECKED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    // Sets the state, then UpdateWindow paints the host and radio at once, before the screen is
    // read.
    EnableWindow(radio_, c.enabled);
    SendMessageA(radio_, BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    UpdateWindow(page_);
    Picture picture = ReadPicture(module_, c.picture);
    ASSERT_GT(picture.width, 0);
    // The picture is centred in the 20-pixel button height. A 12-pixel picture, for example,
    // starts at 10 + (20 - 12) / 2 = 14.
    int top = kTop + (kHeight - picture.height) / 2;
    int seeThrough = 0, mismatched = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        COLORREF expected = picture.colours[y * picture.width + x];
        COLORREF shown = host::gdi::ScreenPixel(kLeft + x, top + y);
        // Where the picture is pure blue the screen must show anything but pure blue, namely what
        // lies behind. Everywhere else the screen must match the picture exactly.
        if (expected == kSeeThrough) {
          ++seeThrough;
          mismatched += shown == kSeeThrough;
        } else {
          mismatched += shown != expected;
        }
      }
    EXPECT_GT(seeThrough, 0) << "the module's pictures have a see-through surround";
    EXPECT_EQ(mismatched, 0);
    // The text: plain when enabled, embossed (light, then shadow) when disabled.
    RECT textArea{kLeft + picture.width + 4, kTop, kLeft + kWidth, kTop + kHeight};
    std::vector<COLORREF> text = host::gdi::ScreenPixels(textArea);
    auto count = [&](COLORREF colour) { return std::count(text.begin(), text.end(), colour); };
    if (c.enabled) {
      EXPECT_GT(count(GetSysColor(COLOR_WINDOWTEXT)), 0);
    } else {
      EXPECT_GT(count(GetSysColor(COLOR_3DLIGHT)), 0);
      EXPECT_GT(count(GetSysColor(COLOR_BTNSHADOW)), 0);
    }
  }
}

}  // namespace
