// Screen pixels and PNG screenshots for the control API.
#include <host/gdi.h>

#include <algorithm>

#include "gdi/objects.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace host::gdi {

// Needs exactly width*height colours, row by row from the top. They are packed as 3-byte RGB with
// a stride of width*3, and stb's zero return means failure.
bool SavePng(const std::string& hostPath, int width, int height, const std::vector<COLORREF>& pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return false;
  std::vector<unsigned char> rgb;
  rgb.reserve(pixels.size() * 3);
  for (COLORREF c : pixels) {
    rgb.push_back(GetRValue(c));
    rgb.push_back(GetGValue(c));
    rgb.push_back(GetBValue(c));
  }
  return stbi_write_png(hostPath.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

namespace {

// Intersects the rectangle with the surface bounds. The result may be empty or inverted, which
// WritePng rejects and the loops in ScreenPixels simply skip.
RECT Clamp(const Surface& s, const RECT& r) {
  return {std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, s.width),
          std::min<LONG>(r.bottom, s.height)};
}

// Callers hold GdiLock(). An area wholly outside the surface writes no file and returns false.
bool WritePng(const Surface& s, RECT area, const std::string& hostPath) {
  area = Clamp(s, area);
  int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return false;
  std::vector<COLORREF> pixels;
  pixels.reserve(static_cast<size_t>(w) * h);
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) pixels.push_back(s.ToColour(s.Get(x, y)));
  return SavePng(hostPath, w, h, pixels);
}

}  // namespace

COLORREF ScreenPixel(int x, int y) {
  GdiGuard guard(GdiLock());
  auto s = ScreenSurface();
  if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return CLR_INVALID;
  return s->ToColour(s->Get(x, y));
}

// Row-major pixels of the clamped area. The vector can be shorter than the requested area, or
// empty when there is no screen.
std::vector<COLORREF> ScreenPixels(const RECT& area) {
  GdiGuard guard(GdiLock());
  std::vector<COLORREF> out;
  auto s = ScreenSurface();
  if (!s) return out;
  RECT r = Clamp(*s, area);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.push_back(s->ToColour(s->Get(x, y)));
  return out;
}

bool SaveScreenshot(const std::string& hostPath) {
  GdiGuard guard(GdiLock());
  auto s = ScreenSurface();
  return s && WritePng(*s, s->Bounds(), hostPath);
}

bool SaveScreenshot(const std::string& hostPath, const RECT& area) {
  GdiGuard guard(GdiLock());
  auto s = ScreenSurface();
  return s && WritePng(*s, area, hostPath);
}

// Works for any DC that has a surface, not only the screen.
bool SaveSurface(HDC dc, const std::string& hostPath) {
  GdiGuard guard(GdiLock());
  DcRef ref = LookupDcState(dc);
  auto s = ref ? ref.surface() : nullptr;
  return s && WritePng(*s, s->Bounds(), hostPath);
}

}  // namespace host::gdi
