// The CRT on the adapter's output: what it shows of the screen for the timing the adapter scans. A small model
// (docs/architecture.md, "The monitor view"): the picture lies where the porches and syncs put it inside the
// scanned area, of which the tube shows a fixed share; a timing outside the monitor's rates shows the monitor's
// own notice instead. For the control API's users (tests and the `ovx` command), not for deliverables.
#pragma once

#include <windows.h>

#include <host/adapter.h>

#include <string>
#include <vector>

namespace host::monitor {

// The tube's face, in image pixels, whatever the mode.
inline constexpr int kTubeWidth = 1024, kTubeHeight = 768;
// The share of a line and of a field the tube shows, from the sync edge the monitor locks on.
inline constexpr double kVisibleLineStart = 0.17, kVisibleLineEnd = 0.99;
inline constexpr double kVisibleFieldStart = 0.03, kVisibleFieldEnd = 1.0;

enum class Signal { Picture, NoSignal, OutOfRange };

struct Scan {
  Signal signal = Signal::NoSignal;
  double lineRateHz = 0, refreshHz = 0;  // refreshHz: the vertical rate, fields per second when interlaced
  // Where the H_DISP x V_DISP picture lies on the tube (image pixels; it may reach past the edges).
  double left = 0, top = 0, right = 0, bottom = 0;
};

// Where a timing block (the fifteen words of 0xC4D8ACE3) puts the picture, on a monitor with these limits.
Scan PlaceScan(const DWORD timing[15], const adapter::MonitorLimits& limits);

struct Image {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;  // row by row
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// What the monitor shows now: the adapter's timing in force and its visible part of the screen (enlarged by the
// zoom), placed as PlaceScan says.
Image RenderMonitor();
// The same as a PNG file; false when it cannot be written.
bool SaveMonitorScreenshot(const std::string& hostPath);

}  // namespace host::monitor
