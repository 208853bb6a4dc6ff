// The fixed sequence of view changes cad_redraw_bench and its test run through the CAD host, and what one step
// cost at the adapter. Zooms are about the window's centre, so a zoom about a point is a half-window pan
// to it followed by the zoom; every window stays on the virtual screen, so a host redrawing from the display
// lists never has to regenerate.
#pragma once

#include <windows.h>

#include <cad_host/cad_host.h>
#include <hwpl16_control.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace cadbench {

struct Step {
  enum Kind { kZoom, kPan, kZoomAll } kind;
  double a = 0, b = 0;  // zoom factor; pan fractions of the window
  std::string Name() const {
    char text[48];
    if (kind == kZoom) std::snprintf(text, sizeof text, "zoom %g", a);
    if (kind == kPan) std::snprintf(text, sizeof text, "pan %+g %+g", a, b);
    if (kind == kZoomAll) std::snprintf(text, sizeof text, "zoom all");
    return text;
  }
  void Run(cadhost::Host& host) const {
    if (kind == kZoom) host.Zoom(a);
    if (kind == kPan) host.Pan(a, b);
    if (kind == kZoomAll) host.ZoomAll();
  }
};

inline const std::vector<Step>& Sequence() {
  static const std::vector<Step> steps = {
      {Step::kZoom, 2},       {Step::kPan, 0.5, 0},    {Step::kZoom, 2},        {Step::kPan, 0, 0.5},
      {Step::kPan, -0.5, 0},  {Step::kZoom, 0.5},      {Step::kPan, -0.5, -0.5}, {Step::kZoom, 4},
      {Step::kPan, 0.5, 0},   {Step::kZoom, 0.25},     {Step::kZoomAll},        {Step::kZoom, 8},
      {Step::kPan, -0.5, 0},  {Step::kPan, 0, -0.5},   {Step::kZoomAll},
  };
  return steps;
}

// The adapter stand-in's control, from the loaded hwpl16.DLL; null when it is missing.
inline hwpl16::Control* AdapterControl() { return hwpl16::LoadControl(); }

// Measured without the SpyGlass: the driver's settings file in the current folder turns it off, so only the
// host's views replay the lists.
inline void TurnSpyGlassOff() {
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof folder - 12, folder);
  char path[MAX_PATH];
  wsprintfA(path, "%s%smview.ini", folder, folder[lstrlenA(folder) - 1] == '\\' ? "" : "\\");
  WritePrivateProfileStringA("ORVANE", "Enabled", "No", path);
}

// Drawing packets (vectors, polylines, polygons) and the state packets entered with them.
inline bool IsDrawingOpcode(WORD opcode) {
  switch (opcode) {
    case 0x0602:  // polyline, 16-bit
    case 0x0A02:  // polyline, 32-bit
    case 0x0302:  // polygon, 16-bit
    case 0x0902:  // polygon, 32-bit
      return true;
    default:
      return false;
  }
}

// The driver builds what it is sent into its batch buffer, and replays stored leaves through another: the
// buffers through which logged posts carried drawing packets.
inline std::set<DWORD> BuffersWithDrawing(const std::vector<hwpl16::Post>& posts) {
  std::set<DWORD> buffers;
  for (const hwpl16::Post& post : posts)
    for (const hwpl16::Packet& packet : post.packets)
      if (IsDrawingOpcode(packet.opcode())) buffers.insert(post.buffer);
  return buffers;
}

inline size_t PostsThrough(const std::vector<hwpl16::Post>& posts, DWORD buffer) {
  size_t n = 0;
  for (const hwpl16::Post& post : posts) n += post.buffer == buffer;
  return n;
}

}  // namespace cadbench
