// The monitor on the adapter's output. The beam sweeps a whole line in H total pixel periods and a whole field in
// V total lines; the monitor starts each sweep at the sync edge it locks on, and the tube's glass shows a fixed
// share of the sweep. The picture is what the adapter sends between the back porch and the front porch.
#include "monitor_view.h"

#include <host/gdi.h>

#include <algorithm>
#include <cstdio>

namespace host::monitor {
namespace {

enum Word {
  kClock, kHDisp, kHFront, kHSync, kHBack, kHOverscan,
  kVDisp, kVFront, kVSync, kVBack, kVOverscan,
  kOverscanEnable, kInterlace, kHPolarity, kVPolarity
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kNoticeFill = RGB(0, 0, 128), kNoticeInk = RGB(255, 255, 255);

// Where the picture starts, in pixel periods (lines) after the edge the monitor locks on: after sync and back
// porch from the leading edge; a monitor that senses only negative pulses takes a positive (0) pulse's trailing
// edge for the leading one, so it counts from the end of the sync.
double PictureStart(DWORD sync, DWORD backPorch, DWORD polarity, bool negativeOnly) {
  return negativeOnly && polarity == 0 ? double(backPorch) : double(sync) + backPorch;
}

// A position in the sweep (0 to 1, from the lock edge) on the tube's axis of `size` pixels.
double OnTube(double sweep, double visibleStart, double visibleEnd, int size) {
  return (sweep - visibleStart) / (visibleEnd - visibleStart) * size;
}

// ---- The monitor's own notice: a 5 x 7 dot font of the letters it needs ----

struct Glyph {
  char c;
  BYTE rows[7];
};

constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}}, {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
};

const Glyph* FindGlyph(char c) {
  for (const Glyph& glyph : kGlyphs)
    if (glyph.c == c) return &glyph;
  return nullptr;  // a blank
}

void FillRect(Image& image, int left, int top, int right, int bottom, COLORREF colour) {
  for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y)
    for (int x = std::max(left, 0); x < std::min(right, image.width); ++x)
      image.pixels[static_cast<size_t>(y) * image.width + x] = colour;
}

// One line of text centred on `centreY`, each dot `scale` pixels square, one dot between letters.
void DrawTextLine(Image& image, const std::string& text, int centreY, int scale) {
  int advance = 6 * scale;
  int x = (image.width - static_cast<int>(text.size()) * advance + scale) / 2;
  int top = centreY - 7 * scale / 2;
  for (char c : text) {
    if (const Glyph* glyph = FindGlyph(c))
      for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 5; ++column)
          if (glyph->rows[row] & (0x10 >> column))
            FillRect(image, x + column * scale, top + row * scale, x + (column + 1) * scale, top + (row + 1) * scale,
                     kNoticeInk);
    x += advance;
  }
}

// A framed box in the middle of the tube, as the monitor's own electronics draw it.
void DrawNotice(Image& image, const Scan& scan) {
  const int width = 560, height = 170, border = 4;
  int left = (image.width - width) / 2, top = (image.height - height) / 2;
  FillRect(image, left, top, left + width, top + height, kNoticeInk);
  FillRect(image, left + border, top + border, left + width - border, top + height - border, kNoticeFill);
  int middle = image.height / 2;
  if (scan.signal == Signal::NoSignal) {
    DrawTextLine(image, "NO SIGNAL", middle, 6);
    return;
  }
  DrawTextLine(image, "OUT OF RANGE", middle - 28, 6);
  char rates[64];
  std::snprintf(rates, sizeof(rates), "H %.1f KHZ  V %.1f HZ", scan.lineRateHz / 1000, scan.refreshHz);
  DrawTextLine(image, rates, middle + 40, 3);
}

// The visible part of the desktop, enlarged by the zoom to the display size: what the adapter sends.
struct SentPicture {
  int displayWidth, displayHeight, zoom, visibleWidth, visibleHeight;
  std::vector<COLORREF> visible;  // visibleWidth x visibleHeight from the origin
  COLORREF At(int x, int y) const {
    if (x < 0 || y < 0 || x >= displayWidth || y >= displayHeight) return kBlack;  // past the display: blank
    size_t at = static_cast<size_t>(y / zoom) * visibleWidth + x / zoom;
    return at < visible.size() ? visible[at] : kBlack;
  }
};

SentPicture ReadSentPicture(const adapter::State& state) {
  SentPicture sent{state.displayWidth, state.displayHeight, state.zoom > 0 ? state.zoom : 1, state.visibleWidth,
                   state.visibleHeight, {}};
  RECT visible = {state.originX, state.originY, state.originX + state.visibleWidth,
                  state.originY + state.visibleHeight};
  sent.visible = host::gdi::ScreenPixels(visible);
  if (sent.visible.size() != static_cast<size_t>(sent.visibleWidth) * sent.visibleHeight) sent.visible.clear();
  return sent;
}

}  // namespace

Scan PlaceScan(const DWORD timing[15], const adapter::MonitorLimits& limits) {
  Scan scan;
  double hTotal = double(timing[kHDisp]) + timing[kHFront] + timing[kHSync] + timing[kHBack];
  double vTotal = double(timing[kVDisp]) + timing[kVFront] + timing[kVSync] + timing[kVBack];
  if (timing[kClock] == 0 || timing[kHDisp] == 0 || timing[kVDisp] == 0) return scan;  // nothing is scanned
  scan.lineRateHz = timing[kClock] * 1000.0 / hTotal;
  // An interlaced frame is scanned as two fields of half its lines each.
  scan.refreshHz = scan.lineRateHz / vTotal * (timing[kInterlace] ? 2 : 1);
  bool inRange = scan.lineRateHz >= limits.minLineRateHz && scan.lineRateHz <= limits.maxLineRateHz &&
                 scan.refreshHz >= limits.minRefreshHz && scan.refreshHz <= limits.maxRefreshHz;
  scan.signal = inRange ? Signal::Picture : Signal::OutOfRange;
  double hStart = PictureStart(timing[kHSync], timing[kHBack], timing[kHPolarity], limits.negativeSyncOnly) / hTotal;
  double vStart = PictureStart(timing[kVSync], timing[kVBack], timing[kVPolarity], limits.negativeSyncOnly) / vTotal;
  double hEnd = hStart + timing[kHDisp] / hTotal, vEnd = vStart + timing[kVDisp] / vTotal;
  scan.left = OnTube(hStart, kVisibleLineStart, kVisibleLineEnd, kTubeWidth);
  scan.right = OnTube(hEnd, kVisibleLineStart, kVisibleLineEnd, kTubeWidth);
  scan.top = OnTube(vStart, kVisibleFieldStart, kVisibleFieldEnd, kTubeHeight);
  scan.bottom = OnTube(vEnd, kVisibleFieldStart, kVisibleFieldEnd, kTubeHeight);
  return scan;
}

Image RenderMonitor() {
  adapter::State state = adapter::CurrentState();
  adapter::Config config = adapter::CurrentConfig();
  Scan scan = PlaceScan(state.timing, config.monitor);
  Image image;
  image.width = kTubeWidth;
  image.height = kTubeHeight;
  image.pixels.assign(static_cast<size_t>(kTubeWidth) * kTubeHeight, kBlack);
  if (scan.signal != Signal::Picture) {
    DrawNotice(image, scan);
    return image;
  }
  SentPicture sent = ReadSentPicture(state);
  double hDisp = state.timing[kHDisp], vDisp = state.timing[kVDisp];
  double pixelWidth = (scan.right - scan.left) / hDisp, lineHeight = (scan.bottom - scan.top) / vDisp;
  // Each tube pixel shows the picture pixel under its centre (the beam draws H_DISP pixels per line, V_DISP lines).
  for (int y = 0; y < kTubeHeight; ++y) {
    double line = (y + 0.5 - scan.top) / lineHeight;
    if (line < 0 || line >= vDisp) continue;
    for (int x = 0; x < kTubeWidth; ++x) {
      double pixel = (x + 0.5 - scan.left) / pixelWidth;
      if (pixel < 0 || pixel >= hDisp) continue;
      image.pixels[static_cast<size_t>(y) * kTubeWidth + x] = sent.At(static_cast<int>(pixel), static_cast<int>(line));
    }
  }
  return image;
}

bool SaveMonitorScreenshot(const std::string& hostPath) {
  Image image = RenderMonitor();
  return host::gdi::SavePng(hostPath, image.width, image.height, image.pixels);
}

}  // namespace host::monitor
