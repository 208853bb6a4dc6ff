// The CAD host: the stand-in for the CAD program that loads the display-list
// driver DSORV32A.DLL. Tests drive a Host on their own thread; the station
// drives a running CADHOST.EXE through the window messages below.
#pragma once

#include <windows.h>

#include <cad_host/primitives.h>

#include <functional>
#include <string>
#include <vector>

namespace cadhost {

struct Options {
  std::string drawing;                  // primitive file (Windows path); empty: an empty drawing
  std::string driver = "DSORV32A.DLL";  // loaded by name, as the CAD program's configuration names it
  int viewports = 1;                    // side-by-side viewports over the graphics area, 1..16
  double zoom = 1.0;                    // zoom applied after the first regeneration (103 then 24)
  bool screenMenu = true;               // layout mode 0 (menu column) instead of 1
  bool paletteWindow = true;            // the floating colour palette over the drawing window
  bool spyGlass = false;                // the command "SWIFTVUE" (request 25) at the end of the start
  int width = 800, height = 600;        // main window size
  // Zoom, pan and ZoomAll send the window as usual, then regenerate the new view instead of redrawing it
  // from the display lists: the CAD program without a display-list driver (benchmarks compare the two).
  bool regenerateViews = false;
  // Flags of the 24 that redraws a view after a zoom, pan or ZoomAll: 0 draws its whole list, 2 walks the
  // list culled to the view's window.
  WORD viewRedrawFlags = 0;
};

// "[/driver NAME] [/viewports N] [/zoom F] [/nomenu] [/nopalette] [/spyglass] [DRAWING]"; false with a message on bad input.
bool ParseCommandLine(const std::string& tail, Options* options, std::string* error);

// What the host has done so far.
struct Status {
  bool started = false;                    // the start sequence ran to its end
  std::string error;                       // why it stopped, when it did
  unsigned regenerations = 0;              // full regenerations of the drawing
  unsigned redraws = 0;                    // redraws from the display lists (request 24 with flags 0 or 2)
  unsigned requests = 0;                   // request records sent to the dispatcher
  bool wide = false;                       // the driver keeps 32-bit display-list coordinates
  int graphicsMaxX = 0, graphicsMaxY = 0;  // from the initialise-display reply
  int menuLines = 0;
  double driverSeconds = 0;                // time spent inside the driver's dispatcher (benchmarks)
};

// One viewport as the host keeps it: device rectangle (y up) and the window of
// the virtual screen it shows.
struct Viewport {
  int number = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  LONG extentX = 0, extentY = 0;
  LONG wx0 = 0, wy0 = 0, wx1 = 0, wy1 = 0;
};

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Creates the windows, loads the driver and runs the start sequence up to
  // the first regeneration and the options' zoom. False (Status::error) when
  // the drawing or the driver cannot be used.
  bool Start(const Options& options);
  // Close (2), clsapp_dsacad, FreeLibrary, windows destroyed. Idempotent.
  void Stop();

  // Empties the lists and sends the drawing again, culled to the regeneration window.
  void Regenerate();
  // Request 24 for all viewports; regenerates when the driver answers 0.
  void Redraw();
  // Zoom by `factor` about the window centre, or pan by fractions of the window;
  // `viewport` 0 means every viewport. 103 (40) then 24; a view the virtual
  // screen cannot show regenerates around it.
  void Zoom(double factor, int viewport = 0);
  void Pan(double dx, double dy, int viewport = 0);
  // Every window to the whole virtual screen, redrawn from the lists (with regenerateViews: the
  // drawing's extents regenerated).
  void ZoomAll();
  // Input poll (47) and what it delivers: commands and zoom-window events.
  void Poll();

  const Status& status() const { return status_; }
  const std::vector<Viewport>& viewports() const { return viewports_; }
  HWND mainWindow() const { return main_; }
  HWND drawingWindow() const { return drawing_; }
  HWND paletteWindow() const { return palette_; }
  BYTE* deviceRecord() { return device_.data(); }
  const Drawing& drawing() const { return drawingData_; }

  // Window procedures' access (one host per process, as one CAD program).
  static Host* Current();
  LRESULT OnDrawingMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMainMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  struct Impl;
  bool Fail(const std::string& error);
  bool LoadDriver();
  void BuildDeviceRecord();
  bool InitialiseDisplay();
  void SendPalette();
  void SendScreenMenu();
  void SendStatusLine();
  void DefineViewports();
  void SendWindow(const Viewport& viewport);
  void ClearViewport(int number);
  bool RedrawViewport(int number, WORD flags = 0);
  void ZoomToVirtual(LONG x0, LONG y0, LONG x1, LONG y1);
  void ShowChangedViews(int viewport, bool regenerate);
  void Resized();
  WORD Send(std::vector<BYTE>& record);

  Options options_;
  Status status_;
  Drawing drawingData_;
  std::vector<BYTE> device_;
  std::vector<Viewport> viewports_;
  HWND main_ = nullptr, drawing_ = nullptr, palette_ = nullptr;
  HPALETTE devicePalette_ = nullptr, savedPalette_ = nullptr;
  HBRUSH background_ = nullptr, menuClear_ = nullptr;
  int levelsPerComponent_ = 256;
  Impl* impl_;
};

// The control messages of a running CADHOST.EXE, sent to its main window
// (class kMainClass) from another thread.
inline constexpr char kMainClass[] = "CadHostMain";
inline constexpr UINT kGetStatus = WM_APP + 1;  // wParam: one of the StatusField values; answer its value
inline constexpr UINT kZoom = WM_APP + 2;       // wParam viewport, lParam factor x 1000
inline constexpr UINT kPan = WM_APP + 3;        // wParam viewport, lParam MAKELPARAM(dx, dy) in thousandths (signed)
inline constexpr UINT kRedraw = WM_APP + 4;
inline constexpr UINT kRegenerate = WM_APP + 5;
inline constexpr UINT kPoll = WM_APP + 6;  // an input poll now (the program also polls on its timer)
// kWindowX0 .. kWindowY1: the first viewport's window on the virtual screen.
enum StatusField : WPARAM {
  kStarted = 0,
  kRegenerations = 1,
  kRedraws = 2,
  kRequests = 3,
  kFailed = 4,
  kWindowX0 = 5,
  kWindowY0 = 6,
  kWindowX1 = 7,
  kWindowY1 = 8,
};

}  // namespace cadhost
