/*
 * Turns the driver's display sizes, zoom and visible origin into the navigator's outer window
 * sizes, resize limits, miniature outlines, pan targets and snap positions. OuterSize builds the
 * creation and options sizes in fixed steps (miniature at the stored ratio, toolbar room, caption,
 * frame), and RelayoutSize does the same plus minimum and maximum. Several functions write back
 * settings.windowRatio or state.fixedSize, which later calls read, so call order matters. The
 * rectangle and corner functions map between miniature, view and desktop by the ratios of their
 * sizes.
 */
#include "navigator_geometry.h"

namespace navgeom {
namespace {

// The toolbar needs this much more than its bitmap's width, and this much
// more than its bitmap's height.
constexpr int kToolbarExtraWidth = 34;
constexpr int kToolbarExtraHeight = 15;

bool ShowsMiniature(const NavigatorSettings& settings) { return (settings.showItems & NAV_SHOW_DESKTOP) != 0; }
bool ShowsToolbar(const NavigatorSettings& settings) { return (settings.showItems & NAV_SHOW_TOOLBAR) != 0; }

// Float, truncated: Dw 1280, ratio 0.25, zoom 2 give 160.
int MiniatureWidth(const NavDisplay& d, float ratio) { return static_cast<int>(static_cast<float>(d.Dw) * ratio / d.z); }

// Shared by the initial and the options size; only the height limit differs.
std::optional<SIZE> OuterSize(const NavDisplay& d, const NavFrame& f, NavigatorSettings& settings,
                              NavigatorState& state, int heightLimit) {
  // Worked case: Dw 1280, Dh 1024, Sw 2560, Sh 2048, zoom 2, ratio 0.25, bitmap 40 × 10, Cap 15,
  // Fx and Fy 8. M 160, N 128; the toolbar fits, N 153; caption 168; ratio stays 0.25; outer size
  // 168 × 176.
  const int Bw = state.bitmapWidth, Bh = state.bitmapHeight;
  const bool miniature = ShowsMiniature(settings);
  int M = 0, N = 0;
  // 1. The miniature at the stored ratio, no higher than the limit.
  if (miniature) {
    M = MiniatureWidth(d, settings.windowRatio);
    N = M * d.Sh / d.Sw;
    if (heightLimit < N) {
      N = heightLimit;
      M = N * d.Sw / d.Sh;
    }
  }
  // 2. Wide enough for the toolbar, and room below for it.
  if (ShowsToolbar(settings)) {
    if (M < Bw + kToolbarExtraWidth) {
      M = Bw + kToolbarExtraWidth;
      if (miniature) N = M * d.Sh / d.Sw;
    }
    N += Bh + kToolbarExtraHeight;
  }
  // 3. The caption.
  N += f.Cap;
  // 4. The frame; the ratio follows the width actually used.
  if (miniature) {
    // The ratio is taken before the frame is added, so it reflects the client width and a repeated
    // call gives the same size.
    settings.windowRatio = static_cast<float>(d.z * M) / d.Dw;
    M += f.Fx;
    N += f.Fy;
  } else {
    M += f.Fx;
    N += f.Fy;
    // Without the miniature the window has one size, which AspectLock then enforces.
    state.fixedSize = SIZE{M, N};
  }
  return SIZE{M, N};
}

}  // namespace

NavFrame FrameFor(int showItems, int cxFrame, int cyFrame, int cxBorder, int cyBorder, int cySmCaption) {
  if (showItems & NAV_SHOW_DESKTOP) return NavFrame{2 * cxFrame, 2 * cyFrame, cySmCaption};
  return NavFrame{2 * cxBorder, 2 * cyBorder, cySmCaption};
}

// Each zoom step halves the bitmap; zoom 0 and every zoom above 2 get 104.
NavToolbarBitmap ToolbarBitmapForZoom(int zoom) {
  if (zoom == 1) return NavToolbarBitmap{102, 80, 20};
  if (zoom == 2) return NavToolbarBitmap{103, 40, 10};
  return NavToolbarBitmap{104, 20, 5};
}

std::optional<SIZE> InitialSize(const NavDisplay& d, const NavFrame& f, NavigatorSettings& settings,
                                NavigatorState& state) {
  if (!d.Usable()) return std::nullopt;
  // Half the visible height: Dh 1024 at zoom 2 gives 256.
  return OuterSize(d, f, settings, state, d.Dh / (2 * d.z));
}

// The height limit uses the display width: odd, but it only allows a taller
// miniature than the initial size does, and users have that behaviour.
std::optional<SIZE> OptionsSize(const NavDisplay& d, const NavFrame& f, NavigatorSettings& settings,
                                NavigatorState& state) {
  if (!d.Usable()) return std::nullopt;
  return OuterSize(d, f, settings, state, d.Dw / (2 * d.z));
}

std::optional<NavRelayout> RelayoutSize(const NavDisplay& d, const NavFrame& f, NavigatorSettings& settings,
                                        NavigatorState& state, bool toolbarExists) {
  if (!d.Usable()) return std::nullopt;
  const int Bw = state.bitmapWidth, Bh = state.bitmapHeight;
  const bool miniature = ShowsMiniature(settings);
  const int Vw = d.Vw(), Vh = d.Vh();
  NavRelayout r{};
  if (miniature) {
    // 1. Wanted size at the ratio, at most half the visible width; the limits
    //    are a sixth and a half of the visible width.
    int m = MiniatureWidth(d, settings.windowRatio);
    r.W = m + f.Fx;
    r.H = m * d.Sh / d.Sw + f.Fy;
    // Wider than half the visible width: the height becomes half the visible height, the width
    // follows the aspect and the ratio is stored anew.
    if (Vw / 2 < r.W) {
      r.H = Vh / 2 + f.Fy;
      m = (Vh / 2) * d.Sw / d.Sh;
      r.W = m + f.Fx;
      settings.windowRatio = static_cast<float>(m * d.z) / d.Dw;
    }
    // Limits are a sixth and a half of the visible width, through double and truncated: Dw 1280 at
    // zoom 2 gives 106 and 320.
    m = static_cast<int>(static_cast<double>(d.Dw) / (d.z * 6));
    r.Wmin = m + f.Fx;
    r.Hmin = m * d.Sh / d.Sw + f.Fy;
    m = static_cast<int>(static_cast<double>(d.Dw) / (d.z * 2));
    r.Wmax = m + f.Fx;
    r.Hmax = m * d.Sh / d.Sw + f.Fy;
    if (Vh / 2 < r.Hmax) {
      r.Hmax = Vh / 2 + f.Fy;
      r.Wmax = (Vh / 2) * d.Sw / d.Sh + f.Fx;
    }
  } else {
    // 2. Toolbar only: the frame alone.
    r.W = r.Wmin = r.Wmax = f.Fx;
    r.H = r.Hmin = r.Hmax = f.Fy;
  }
  // 3. The caption.
  r.H += f.Cap;
  r.Hmin += f.Cap;
  r.Hmax += f.Cap;
  // 4. Room for the toolbar, whose bitmap already follows the new zoom.
  if (ShowsToolbar(settings) && toolbarExists) {
    // When the toolbar is wider than the wanted client width, the size is rebuilt from the toolbar
    // width, caption and frame included, and the minimum width rises to it; the maximum is not
    // raised.
    if (r.W < f.Fx + Bw + kToolbarExtraWidth) {
      r.W = Bw + kToolbarExtraWidth;
      r.H = miniature ? d.Sh * (Bw + kToolbarExtraWidth) / d.Sw : 0;
      r.W += f.Fx;
      r.H += f.Cap + f.Fy;
      r.Wmin = r.W;
    }
    r.H += Bh + kToolbarExtraHeight;
    r.Hmin += Bh + kToolbarExtraHeight;
    r.Hmax += Bh + kToolbarExtraHeight;
  }
  // 5. The wanted size within the limits.
  if (miniature) {
    if (r.W < r.Wmin) {
      r.W = r.Wmin;
      r.H = r.Hmin;
    } else if (r.H < r.Hmin) {
      r.H = r.Hmin;
      r.W = r.Wmin;
    } else if (r.Wmax < r.W || r.Hmax < r.H) {
      r.W = r.Wmax;
      r.H = r.Hmax;
    }
  } else {
    // 6. Toolbar only: this becomes the fixed size.
    state.fixedSize = SIZE{r.W, r.H};
  }
  return r;
}

std::optional<NavTracking> TrackingLimits(const NavDisplay& d, const NavFrame& f, const NavigatorSettings& settings,
                                          const NavigatorState& state, bool toolbarExists) {
  if (!ShowsMiniature(settings) || !d.Usable()) return std::nullopt;
  NavTracking t{};
  // Client sizes from the visible width: Dw 1280 at zoom 2 gives widths 106 to 320.
  t.minWidth = d.Dw / (d.z * 6);
  t.minHeight = d.Sh * t.minWidth / d.Sw;
  t.maxWidth = d.Dw / (d.z * 2);
  t.maxHeight = d.Sh * t.maxWidth / d.Sw;
  if (d.Dh / (d.z * 2) < t.maxHeight) {
    t.maxHeight = d.Dh / (d.z * 2);
    t.maxWidth = d.Sw * t.maxHeight / d.Sh;
  }
  if (ShowsToolbar(settings) && toolbarExists) {
    if (state.bitmapWidth + kToolbarExtraWidth > t.minWidth) {
      t.minWidth = state.bitmapWidth + kToolbarExtraWidth;
      t.minHeight = d.Sh * t.minWidth / d.Sw;
    }
    t.minHeight += state.bitmapHeight + kToolbarExtraHeight;
    t.maxHeight += state.bitmapHeight + kToolbarExtraHeight;
  }
  t.minHeight += f.Fy + f.Cap;
  t.maxHeight += f.Fy + f.Cap;
  return t;
}

void AspectLock(const NavDisplay& d, const NavFrame& f, const NavigatorSettings& settings,
                const NavigatorState& state, WINDOWPOS& pos) {
  if (pos.flags & SWP_NOSIZE) return;
  if (ShowsMiniature(settings)) {
    if (!d.Usable()) return;
    const int Bw = state.bitmapWidth;
    // The height follows the client width by the desktop aspect: cx 168 with Fx 8 gives 160 × 2048
    // / 2560 = 128, plus frame and caption.
    pos.cy = (pos.cx - f.Fx) * d.Sh / d.Sw + f.Fy + f.Cap;
    if (ShowsToolbar(settings)) {
      // Narrower than the toolbar needs: the width rises to it and the height is rebuilt.
      if (pos.cx < f.Fx + Bw + kToolbarExtraWidth) {
        pos.cx = Bw + kToolbarExtraWidth;
        pos.cy = pos.cx * d.Sh / d.Sw;
        pos.cx += f.Fx;
        pos.cy += f.Fy + f.Cap;
      }
      pos.cy += state.bitmapHeight + kToolbarExtraHeight;
    }
  } else if (!state.ownResize) {
    pos.cx = state.fixedSize.cx;
    pos.cy = state.fixedSize.cy;
    if (!state.captionDrag) pos.flags |= SWP_NOMOVE;
  }
}

std::optional<float> RatioFromWindow(int outerWidth, const NavFrame& f, const NavigatorState& state) {
  if (state.visibleWidth == 0) return std::nullopt;
  return static_cast<float>(outerWidth - f.Fx + 1) / state.visibleWidth;
}

RECT MiniatureArea(const RECT& client, int toolbarHeight, int showItems) {
  RECT area = client;
  if (showItems & NAV_SHOW_TOOLBAR) area.top += toolbarHeight + 1;
  return area;
}

std::optional<RECT> ViewRectangle(const NavDisplay& d, const RECT& a) {
  if (!d.Usable() || !d.CanPan()) return std::nullopt;
  const int w = a.right - a.left, h = a.bottom - a.top;
  RECT r;
  // Origin scaled into the area: width 160, Ox 640, Sw 2560 give 40 plus the area's left.
  r.left = w * d.Ox / d.Sw + a.left;
  r.top = h * d.Oy / d.Sh + a.top;
  r.right = (d.Vw() + d.Ox) * w / d.Sw + a.left;
  r.bottom = (d.Vh() + d.Oy) * h / d.Sh + a.top;
  return r;
}

std::optional<RECT> DragRectangle(const NavDisplay& d, const RECT& a, LPARAM pointer) {
  if (!d.Usable() || !d.CanPan()) return std::nullopt;
  // A pointer left of or above the window arrives as a large unsigned value.
  int px = LOWORD(pointer), py = HIWORD(pointer);
  // A pointer at x = -1 arrives as 65535, beyond the desktop width, and becomes 0.
  if (px > d.Sw) px = 0;
  if (py > d.Sh) py = 0;
  const int w = a.right - a.left, h = a.bottom - a.top;
  // Half the outline width: area 160, Dw 1280, zoom 2, Sw 2560 give 160 × 1280 / 10240 = 20.
  const int hw = w * d.Dw / (d.z * d.Sw * 2);
  const int hh = h * d.Dh / (d.z * d.Sh * 2);
  RECT r{px - hw, py - hh, px + hw, py + hh};
  // Shift inward at each edge, in this order, keeping the full size.
  if (r.left < a.left) {
    r.left = a.left;
    r.right = w * d.Dw / (d.z * d.Sw) + a.left;
  }
  if (r.top < a.top) {
    r.top = a.top;
    r.bottom = h * d.Dh / (d.z * d.Sh) + a.top;
  }
  // The right and bottom shifts run last, so when the outline is larger than the area those edges
  // win.
  if (r.right > a.right) {
    r.right = a.right;
    r.left = a.right - w * d.Dw / (d.z * d.Sw);
  }
  if (r.bottom > a.bottom) {
    r.bottom = a.bottom;
    r.top = a.bottom - h * d.Dh / (d.z * d.Sh);
  }
  return r;
}

std::optional<RECT> PanTarget(const NavDisplay& d, const RECT& c, int toolbarHeight, POINT p) {
  if (!d.Usable() || !d.CanPan()) return std::nullopt;
  p.y -= toolbarHeight;
  const int B = c.bottom - toolbarHeight;
  const int W = c.right - c.left + 1;
  const int H = B - c.top + 1;
  const int hw = W * d.Dw / (d.z * d.Sw * 2);
  const int hh = H * d.Dh / (d.z * d.Sh * 2);
  int x0 = p.x - hw, x1 = p.x + hw, y0 = p.y - hh, y1 = p.y + hh;
  // Near an edge the target shifts inward instead of shrinking.
  if (x0 < c.left) {
    x0 = 0;
    x1 = W * d.Dw / (d.z * d.Sw);
  }
  if (y0 < c.top) {
    y0 = c.top;
    y1 = H * d.Dh / (d.z * d.Sh);
  }
  if (x1 > c.right) {
    x1 = c.right;
    x0 = c.right - W * d.Dw / (d.z * d.Sw);
  }
  if (y1 > B) {
    y1 = B;
    y0 = B - H * d.Dh / (d.z * d.Sh);
  }
  // Scale to the desktop; at the far edges exactly to the desktop's size.
  RECT target;
  target.left = x0 * d.Sw / W;
  target.top = y0 * d.Sh / H;
  // At the far edge exactly the desktop size, so truncation cannot leave the last pixels out of
  // view.
  target.right = x1 == c.right ? d.Sw : x1 * d.Sw / (c.right + 1);
  target.bottom = y1 == B ? d.Sh : y1 * d.Sh / (B + 1);
  return target;
}

POINT PanCentre(const RECT& target) {
  return POINT{(target.left + target.right) / 2, (target.top + target.bottom) / 2};
}

POINT CornerPosition(const NavDisplay& d, int corner, int w, int h) {
  // Right and bottom edges of the view by shifting with z >> 1: zoom 2 halves Dw, zoom 1 leaves it
  // whole.
  const int R = d.Ox + (d.Dw >> d.s());
  const int Q = d.Oy + (d.Dh >> d.s());
  switch (corner) {
    case NAV_UPPER_RIGHT: return POINT{R - w, d.Oy};
    case NAV_LOWER_LEFT: return POINT{d.Ox, Q - h};
    case NAV_LOWER_RIGHT: return POINT{R - w, Q - h};
    default: return POINT{d.Ox, d.Oy};
  }
}

std::optional<int> NearestCorner(const NavDisplay& d, const RECT& window) {
  if (!d.Usable()) return std::nullopt;
  // Ties fall to the left and upper side.
  const int right = (d.Vw() + d.Ox - window.right) < (window.left - d.Ox);
  const int lower = (d.Vh() + d.Oy - window.bottom) < (window.top - d.Oy);
  return right + 2 * lower;
}

std::optional<POINT> KeepInView(const NavDisplay& d, const RECT& window) {
  if (!d.Usable()) return std::nullopt;
  const int R = d.Ox + (d.Dw >> d.s());
  const int Q = d.Oy + (d.Dh >> d.s());
  if (window.left >= d.Ox && window.right <= R && window.top >= d.Oy && window.bottom <= Q) return std::nullopt;
  return CornerPosition(d, *NearestCorner(d, window), window.right - window.left, window.bottom - window.top);
}

POINT CentreInView(const NavDisplay& d, int w, int h) {
  if (d.Dw < w || d.Dh < h) return POINT{d.Ox, d.Oy};
  // Centred: Dw 1280 at zoom 2 and w 168 give Ox + 236.
  return POINT{d.Ox + ((d.Dw >> d.s()) - w) / 2, d.Oy + ((d.Dh >> d.s()) - h) / 2};
}

POINT KeepInDesktop(const NavDisplay& d, const RECT& window) {
  const int W = window.right - window.left, H = window.bottom - window.top;
  POINT at{window.left, window.top};
  if (window.left < 0) at.x = 0;
  if (window.top < 0) at.y = 0;
  // Right and bottom checks come after left and top, so a window larger than the desktop ends at
  // Sw − W, off the left edge.
  if (window.right >= d.Sw) at.x = d.Sw - W;
  if (window.bottom >= d.Sh) at.y = d.Sh - H;
  return at;
}

}  // namespace navgeom
