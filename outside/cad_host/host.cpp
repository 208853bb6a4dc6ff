// The CAD host's session with its display driver: the windows the driver draws
// into, the device record, the start sequence, regeneration, redraw, zoom and
// pan, the input poll, and the shut-down.
#include <windows.h>

#include <cad_host/cad_host.h>
#include <cad_host/driver_interface.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "colours.h"
#include "regeneration.h"
#include "requests.h"

namespace cadhost {

namespace {

constexpr char kDrawingClass[] = "CadHostDrawing";
constexpr char kPaletteClass[] = "CadHostPalette";

// Command identifiers of the menu bar, numbered up from 100; the WM_COMMAND switch in
// OnMainMessage maps each back to the host call it makes.
enum MenuId : UINT {
  kMenuRegen = 100,
  kMenuRedraw,
  kMenuZoomIn,
  kMenuZoomOut,
  kMenuZoomExtents,
  kMenuPanLeft,
  kMenuPanRight,
  kMenuPanUp,
  kMenuPanDown,
  kMenuExit,
};

// Texts of the screen menu's lines; SendScreenMenu sends only as many as the driver reports menu
// lines, so later entries may go unsent.
const char* const kScreenMenu[] = {"CADHOST", "* * * *",  "BLOCKS",   "DIM:",    "DISPLAY", "DRAW", "EDIT",
                                   "INQUIRY", "LAYER...", "SETTINGS", "PLOT...", "UTILITY", "",     "SAVE:"};

// The host that MainProc and DrawingProc forward to: Start sets it, Stop clears it, and while it
// is null their messages go straight to DefWindowProcA. The host most recently started receives
// every such message.
Host* g_current = nullptr;

// Writes little-endian, a byte at a time, so the device record needs no alignment; the caller
// keeps offset plus four inside the record.
void Store32(BYTE* device, DWORD offset, DWORD value) {
  for (DWORD i = 0; i < 4; ++i) device[offset + i] = static_cast<BYTE>(value >> (8 * i));
}
void Store16(BYTE* device, DWORD offset, int value) {
  device[offset] = static_cast<BYTE>(value);
  device[offset + 1] = static_cast<BYTE>(static_cast<unsigned>(value) >> 8);
}
DWORD Load32(const BYTE* bytes, DWORD offset) {
  DWORD value = 0;
  for (DWORD i = 0; i < 4; ++i) value |= static_cast<DWORD>(bytes[offset + i]) << (8 * i);
  return value;
}
// Device record fields are four bytes, so only a handle's low 32 bits are stored.
template <typename H>
DWORD HandleBits(H handle) {
  return static_cast<DWORD>(reinterpret_cast<DWORD_PTR>(handle));
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Host* host = Host::Current()) return host->OnMainMessage(hwnd, message, wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK DrawingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Host* host = Host::Current()) return host->OnDrawingMessage(hwnd, message, wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The floating colour palette: sixteen swatches of the first colour numbers.
LRESULT CALLBACK PaletteProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Swatches sit eight to a row on an 18-pixel pitch, 16 pixels square, after a 4-pixel margin:
  // swatch 9 is row 1, column 1, at (22, 22)-(38, 38). Each brush is deleted right after its fill.
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    for (int i = 0; i < 16; ++i) {
      RECT swatch = {4 + (i % 8) * 18, 4 + (i / 8) * 18, 4 + (i % 8) * 18 + 16, 4 + (i / 8) * 18 + 16};
      HBRUSH brush = CreateSolidBrush(ColourNumberRgb(i));
      FillRect(dc, &swatch, brush);
      DeleteObject(brush);
      FrameRect(dc, &swatch, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    EndPaint(hwnd, &paint);
    return 0;
  }
  // Clicking the palette does not take activation from the main window.
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Return values are not checked: a class left from an earlier host in the same process stays
// registered with its first procedure, which still forwards through Host::Current.
void RegisterClasses() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA main = {};
  main.lpfnWndProc = MainProc;
  main.hInstance = instance;
  main.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  main.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  main.lpszClassName = kMainClass;
  RegisterClassA(&main);  // already registered by an earlier host of this process: kept
  WNDCLASSA drawing = {};
  // CS_OWNDC gives the drawing window one DC for its whole life, so the handle Start takes with
  // GetDC and writes into the device record keeps its state between calls.
  drawing.style = CS_OWNDC | CS_DBLCLKS;
  drawing.lpfnWndProc = DrawingProc;
  drawing.hInstance = instance;
  drawing.hCursor = LoadCursorA(nullptr, IDC_CROSS);
  drawing.lpszClassName = kDrawingClass;
  RegisterClassA(&drawing);
  WNDCLASSA palette = {};
  palette.lpfnWndProc = PaletteProc;
  palette.hInstance = instance;
  palette.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  palette.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  palette.lpszClassName = kPaletteClass;
  RegisterClassA(&palette);
}

// The bar goes to CreateWindowExA in Start and is destroyed with the main window.
HMENU BuildMenuBar() {
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, kMenuExit, "E&xit");
  HMENU view = CreatePopupMenu();
  AppendMenuA(view, MF_STRING, kMenuRedraw, "&Redraw");
  AppendMenuA(view, MF_STRING, kMenuRegen, "Re&generate");
  AppendMenuA(view, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(view, MF_STRING, kMenuZoomIn, "Zoom &In\t+");
  AppendMenuA(view, MF_STRING, kMenuZoomOut, "Zoom &Out\t-");
  AppendMenuA(view, MF_STRING, kMenuZoomExtents, "Zoom &Extents");
  AppendMenuA(view, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(view, MF_STRING, kMenuPanLeft, "Pan &Left");
  AppendMenuA(view, MF_STRING, kMenuPanRight, "Pan Ri&ght");
  AppendMenuA(view, MF_STRING, kMenuPanUp, "Pan &Up");
  AppendMenuA(view, MF_STRING, kMenuPanDown, "Pan &Down");
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
  return bar;
}

}  // namespace

// State kept out of the header: the loaded driver, the entry points LoadDriver finds, the context
// its initialiser returns, whether the display is open, and the current world-to-virtual
// transform.
struct Host::Impl {
  HMODULE driver = nullptr;
  ClsappDsacadProc closeApp = nullptr;
  DriverEntryProc configEntry = nullptr;
  DriverEntryProc dispatcher = nullptr;
  void* context = nullptr;
  bool open = false;
  HDC drawingDc = nullptr;
  Box regenWorld;  // the world rectangle the last regeneration put on the virtual screen
  // 1.1 when fitting the drawing's extents; 1.0 once a zoom or pan has chosen the world area
  // exactly.
  double regenMargin = 1.1;
  Transform transform;
  // Set for the length of Regenerate, which returns at once when entered again meanwhile.
  bool inRegeneration = false;
};

Host::Host() : device_(kDeviceRecordSize, 0), impl_(new Impl) {}

Host::~Host() {
  // A thread the station ends unwinds through here; then nothing may wait (a second end would abort the
  // process), and the station takes the windows and the driver down with the thread.
  if (std::uncaught_exceptions() == 0) Stop();
  delete impl_;
}

Host* Host::Current() { return g_current; }

// Records the error for the status and for the failure box CADHOST.EXE shows, and always returns
// false so a step can end with return Fail(...).
bool Host::Fail(const std::string& error) {
  status_.error = error;
  OutputDebugStringA(("CAD host: " + error + "\n\r").c_str());
  return false;
}

// The order matters: the device record needs the windows and their DC, the driver needs the
// record, and identification must come before SendPalette, which uses its level count. On any
// failure status_.error is set and what was made so far stays for Stop to release.
bool Host::Start(const Options& options) {
  options_ = options;
  // Clamped here too, so options that did not pass through ParseCommandLine also get 1 to 16
  // viewports.
  options_.viewports = std::clamp(options_.viewports, 1, 16);
  // Set before any window exists so their creation messages already reach this host; Resized
  // ignores sizes until status_.started is set at the end.
  g_current = this;
  std::string error;
  if (!options_.drawing.empty() && !LoadPrimitiveFile(options_.drawing, &drawingData_, &error)) return Fail(error);
  impl_->regenWorld = drawingData_.extents;

  RegisterClasses();
  std::string title = "CAD host";
  if (!options_.drawing.empty()) title += " - " + options_.drawing;
  main_ = CreateWindowExA(0, kMainClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 10, 10,
                          options_.width, options_.height, nullptr, BuildMenuBar(), GetModuleHandleA(nullptr), nullptr);
  RECT client;
  GetClientRect(main_, &client);
  drawing_ = CreateWindowExA(0, kDrawingClass, "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, main_,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!main_ || !drawing_) return Fail("cannot create the windows");
  impl_->drawingDc = GetDC(drawing_);  // the class's own DC, kept for the window's life
  SetFocus(drawing_);
  if (options_.paletteWindow) {
    // The palette opens a third across and a quarter down the drawing area, turned into screen
    // coordinates because it is a popup.
    POINT corner = {client.right / 3, client.bottom / 4};
    ClientToScreen(drawing_, &corner);
    palette_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPaletteClass, "Colours",
                               WS_POPUP | WS_CAPTION | WS_SYSMENU, corner.x, corner.y, 8 * 18 + 14, 2 * 18 + 30, main_,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(palette_, SW_SHOWNOACTIVATE);
  }
  BuildDeviceRecord();
  if (!LoadDriver()) return false;

  // The configuration entry answers the configuration request.
  Record config = ConfigRequest();
  // The configuration entry is called directly, not through Send, so it is counted but not timed.
  ++status_.requests;
  impl_->configEntry(impl_->context, device_.data(), config.data());

  Record open = OpenRequest();
  // Send returns the reply word at offset 2; only 1 counts as opened.
  if (Send(open) != 1) return Fail("the driver did not open the display");
  impl_->open = true;
  if (!InitialiseDisplay()) return false;
  Record identification = RenderIdentificationRequest();
  Send(identification);
  // Set before SendPalette, which derives the bits per component from it.
  levelsPerComponent_ = Get16(identification, 14) + 1;
  Record render = RenderInitialisationRequest();
  Send(render);
  SendPalette();
  SendScreenMenu();
  SendStatusLine();
  DefineViewports();
  Regenerate();
  // Applied after the first regeneration, so the factor works on the fitted view; 1.0 and
  // non-positive factors are skipped.
  if (options_.zoom != 1.0 && options_.zoom > 0) Zoom(options_.zoom);
  // Command mode: the driver opens its SpyGlass here when its settings keep it enabled.
  Record commandMode = ModeChangeRequest(-1);
  Send(commandMode);
  if (options_.spyGlass) {
    Record named = NamedCommandRequest("SWIFTVUE");
    Send(named);
  }
  // One poll straight away; the 100 ms timer CADHOST.EXE sets does the rest.
  Poll();
  status_.started = true;
  return true;
}

void Host::BuildDeviceRecord() {
  std::fill(device_.begin(), device_.end(), 0);
  RECT client;
  GetClientRect(drawing_, &client);
  // The device palette: the 256 colour numbers; a second copy is the palette the driver may restore.
  devicePalette_ = CreateColourNumberPalette();
  savedPalette_ = CreateColourNumberPalette();
  background_ = CreateSolidBrush(RGB(0, 0, 0));
  menuClear_ = CreateSolidBrush(RGB(192, 192, 192));
  BYTE* d = device_.data();
  Store32(d, 0, HandleBits(impl_->drawingDc));
  Store32(d, 4, 0);  // no backing copy yet: the driver makes one
  Store32(d, 8, 0);
  Store32(d, 16, HandleBits(main_));
  Store32(d, 20, HandleBits(drawing_));
  Store32(d, 56, HandleBits(devicePalette_));
  Store32(d, 64, RGB(0, 0, 0));
  Store32(d, 68, HandleBits(background_));
  Store32(d, 72, RGB(0, 0, 0));
  Store32(d, 76, RGB(192, 192, 192));
  Store32(d, 80, HandleBits(menuClear_));
  // Client width and height as 16-bit values; Resized rewrites these two before reinitialising the
  // display.
  Store16(d, 84, client.right);
  Store16(d, 86, client.bottom);
  // Stores 0 when the screen menu is on and 1 when it is off.
  Store16(d, 102, options_.screenMenu ? 0 : 1);
  Store32(d, 124, 0);
  Store32(d, 128, 0);
  Store16(d, 160, 0);
  Store32(d, 164, HandleBits(savedPalette_));
  // Palette index 7 is colour number 7, white in ColourNumberRgb.
  Store32(d, 168, PALETTEINDEX(7));
}

// Every failure returns through Fail and leaves what was loaded for Stop; the dispatcher and
// configuration entry come from the descriptor dsadi(0, 0) returns, not from the export table.
bool Host::LoadDriver() {
  impl_->driver = LoadLibraryA(options_.driver.c_str());
  if (!impl_->driver) return Fail("the CAD display driver " + options_.driver + " is missing");
  auto dsadi = reinterpret_cast<DsadiProc>(GetProcAddress(impl_->driver, kDsadiName));
  auto init = reinterpret_cast<InitDsacadProc>(GetProcAddress(impl_->driver, kInitName));
  impl_->closeApp = reinterpret_cast<ClsappDsacadProc>(GetProcAddress(impl_->driver, kCloseAppName));
  if (!dsadi || !init || !impl_->closeApp) return Fail(options_.driver + " is not a CAD display driver (exports)");
  const BYTE* descriptor = dsadi(0, 0);
  // The kind is read as a little-endian 16-bit value from two bytes.
  if (!descriptor || (descriptor[kDescriptorKind] | (descriptor[kDescriptorKind + 1] << 8)) != 0x60)
    return Fail(options_.driver + " has no display driver descriptor");
  // The descriptor holds each entry as a 32-bit address, widened back to a pointer here.
  impl_->configEntry =
      reinterpret_cast<DriverEntryProc>(static_cast<DWORD_PTR>(Load32(descriptor, kDescriptorConfigEntry)));
  impl_->dispatcher =
      reinterpret_cast<DriverEntryProc>(static_cast<DWORD_PTR>(Load32(descriptor, kDescriptorDispatcher)));
  if (!impl_->configEntry || !impl_->dispatcher) return Fail(options_.driver + "'s descriptor names no entry points");
  // A null context counts as failure; init is called only after every other check passed.
  impl_->context = init(0);
  if (!impl_->context) return Fail(options_.driver + " gave no driver context");
  return true;
}

// Every driver request but the configuration call goes through here, so requests and driverSeconds
// cover them all; the reply word is read after the driver has written into the record.
WORD Host::Send(Record& record) {
  ++status_.requests;
  const auto start = std::chrono::steady_clock::now();
  impl_->dispatcher(impl_->context, device_.data(), record.data());
  status_.driverSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return static_cast<WORD>(Get16(record, 2));
}

// Called by Start and again by Resized after the client size changes. DefineViewports adds one to
// each maximum, so a reply of 639 gives 640 pixels.
bool Host::InitialiseDisplay() {
  Record reply = InitialiseRequest();
  if (Send(reply) != 1) return Fail("the driver could not initialise the display");
  status_.graphicsMaxX = Get16(reply, 12);
  status_.graphicsMaxY = Get16(reply, 14);
  status_.menuLines = Get16(reply, 22);
  status_.wide = (static_cast<DWORD>(Get32(reply, 4)) & 0x40000) != 0;
  if (status_.graphicsMaxX < 1 || status_.graphicsMaxY < 1) return Fail("the driver reported no graphics area");
  return true;
}

void Host::SendPalette() {
  // Components go in the driver's bits per component, from the identification reply (levels - 1 at 14).
  int levels = levelsPerComponent_, bits = 0;
  while (bits < 8 && (1 << bits) < levels) ++bits;
  // After the loop bits is the smallest count with 2^bits >= levels, at most 8; unless that equals
  // levels exactly, 8 is used. Example: 64 levels give 6, so 255 is sent as 255 >> 2 = 63; 100
  // levels stop at 7, then fall back to 8.
  if (bits == 0 || (1 << bits) != levels) bits = 8;
  for (int index = 0; index < 256; ++index) {
    COLORREF rgb = ColourNumberRgb(index);
    Record entry = PaletteEntryRequest(index, GetRValue(rgb) >> (8 - bits), GetGValue(rgb) >> (8 - bits),
                                       GetBValue(rgb) >> (8 - bits));
    Send(entry);
  }
  Record realise = RealisePaletteRequest();
  Send(realise);
}

void Host::SendScreenMenu() {
  if (!options_.screenMenu) return;
  int lines = std::min<int>(status_.menuLines, static_cast<int>(std::size(kScreenMenu)));
  // Each line is selected, then given its text: two requests per line.
  for (int line = 0; line < lines; ++line) {
    Record select = MenuLineRequest(line);
    Send(select);
    Record text = MenuTextRequest(kScreenMenu[line]);
    Send(text);
  }
}

void Host::SendStatusLine() {
  std::string text = "Layer 0  " + std::to_string(drawingData_.primitives.size()) + " primitives";
  Record status = TextRequest(0, 0, text, 0, 7);
  Send(status);
}

// Splits the graphics area into side-by-side strips of full height. Example: 640 pixels and 3
// viewports give x 0-210, 213-423 and 426-639, each strip but the last losing two pixels.
void Host::DefineViewports() {
  viewports_.clear();
  int n = options_.viewports, width = status_.graphicsMaxX + 1, height = status_.graphicsMaxY + 1;
  LONG minExtentX = 0, minExtentY = 0;
  for (int i = 0; i < n; ++i) {
    Viewport v;
    v.number = i + 1;
    v.x0 = i * width / n;
    v.x1 = (i + 1) * width / n - 1 - (i + 1 < n ? 2 : 0);  // a gap of two pixels between viewports
    v.y0 = 0;
    v.y1 = height - 1;
    int w = v.x1 - v.x0 + 1, h = v.y1 - v.y0 + 1;
    // Virtual units per pixel: 64 with 32-bit coordinates; with 16-bit ones the virtual screen ends at 32767.
    LONG units = status_.wide ? 64 : std::max<LONG>(1, 32767 / std::max(w, h));
    // Example with 16-bit coordinates: a strip 211 by 480 pixels gets 32767 / 480 = 68 units per
    // pixel, an extent of 14348 by 32640.
    v.extentX = units * w;
    v.extentY = units * h;
    v.wx0 = v.wy0 = 0;
    v.wx1 = v.extentX - 1;
    v.wy1 = v.extentY - 1;
    minExtentX = i == 0 ? v.extentX : std::min(minExtentX, v.extentX);
    minExtentY = i == 0 ? v.extentY : std::min(minExtentY, v.extentY);
    Record define = DefineViewportRequest(status_.wide, v.number, v.x0, v.y0, v.x1, v.y1, v.extentX, v.extentY);
    Send(define);
    Record view = ViewParametersRequest(v.number, 1);
    Send(view);
    viewports_.push_back(v);
  }
  // Every viewport gets the same virtual coordinates, so a batch entry differs between viewports only by number.
  for (Viewport& v : viewports_) {
    // The driver was already sent each viewport's own extent; only the host's windows use the
    // shared minimum.
    v.extentX = minExtentX;
    v.extentY = minExtentY;
    v.wx1 = minExtentX - 1;
    v.wy1 = minExtentY - 1;
  }
}

void Host::SendWindow(const Viewport& v) {
  Record window = SetWindowRequest(status_.wide, v.number, v.wx0, v.wy0, v.wx1, v.wy1);
  Send(window);
}

// Returns at once when the display is not open, there are no viewports or a regeneration is
// running. Clears everything, fits the transform to regenWorld in viewport 0's extent (shared by
// all), resets every window to the whole virtual screen and sends the drawing once for all
// viewport numbers.
void Host::Regenerate() {
  if (!impl_->open || viewports_.empty() || impl_->inRegeneration) return;
  impl_->inRegeneration = true;
  ClearViewport(0);
  Record empty = RedrawControlRequest(1, 0);
  Send(empty);
  impl_->transform = FitWorld(impl_->regenWorld, viewports_[0].extentX, viewports_[0].extentY, impl_->regenMargin);
  std::vector<int> numbers;
  for (Viewport& v : viewports_) {
    v.wx0 = v.wy0 = 0;
    v.wx1 = v.extentX - 1;
    v.wy1 = v.extentY - 1;
    SendWindow(v);
    numbers.push_back(v.number);
  }
  SendDrawing(drawingData_, impl_->transform, numbers, status_.wide, [this](Record& record) { Send(record); });
  ++status_.regenerations;
  impl_->inRegeneration = false;
}

// The old picture goes before a new one is drawn from the lists: 0 clears the whole graphics area.
void Host::ClearViewport(int number) {
  Record clear = ClearRequest(number);
  Send(clear);
}

// True when the driver's reply word is nonzero; callers take false as the display lists being lost
// and regenerate.
bool Host::RedrawViewport(int number, WORD flags) {
  Record redraw = RedrawControlRequest(flags, number);
  WORD result = Send(redraw);
  ++status_.redraws;
  return result != 0;
}

void Host::Redraw() {
  if (!impl_->open) return;
  ClearViewport(0);
  if (!RedrawViewport(0)) Regenerate();  // the driver lost its lists: the drawing must be sent again
}

namespace {

// A window (x0, y0, x1, y1 inclusive) of the given size about a centre.
void Centre(Viewport& v, double cx, double cy, double width, double height) {
  v.wx0 = static_cast<LONG>(std::lround(cx - width / 2));
  v.wy0 = static_cast<LONG>(std::lround(cy - height / 2));
  // Example: centre (100, 50) and size 40 by 20 give 80, 40 to 119, 59; lround rounds halves away
  // from zero.
  v.wx1 = v.wx0 + static_cast<LONG>(std::lround(width)) - 1;
  v.wy1 = v.wy0 + static_cast<LONG>(std::lround(height)) - 1;
}

// A window shows from the display lists only when it lies inside the virtual screen and spans at
// least as many units as the viewport has pixels; a 211-pixel strip zoomed to a 200-unit window
// must regenerate.
bool ShowsWithoutRegeneration(const Viewport& v) {
  int pixels = v.x1 - v.x0 + 1;
  return v.wx0 >= 0 && v.wy0 >= 0 && v.wx1 < v.extentX && v.wy1 < v.extentY && v.wx1 - v.wx0 + 1 >= pixels;
}

}  // namespace

void Host::ZoomToVirtual(LONG x0, LONG y0, LONG x1, LONG y1) {
  // A window event's box, widened to the viewport's aspect, in every viewport.
  for (Viewport& v : viewports_) {
    // Example: aspect 2 and a 100 by 100 box give a 200 by 100 window about the box's centre.
    double aspect = static_cast<double>(v.extentX) / v.extentY;
    double width = std::max<LONG>(1, x1 - x0 + 1), height = std::max<LONG>(1, y1 - y0 + 1);
    if (width / height < aspect)
      width = height * aspect;
    else
      height = width / aspect;
    Centre(v, (x0 + x1 + 1) / 2.0, (y0 + y1 + 1) / 2.0, width, height);
  }
  bool regenerate = false;
  for (Viewport& v : viewports_) regenerate = regenerate || !ShowsWithoutRegeneration(v);
  if (regenerate) {
    const Viewport& v = viewports_[0];
    // wx1 + 1 and wy1 + 1 are the far edges of the inclusive window, so the world box covers its
    // last pixel.
    Point a = impl_->transform.ToWorld(v.wx0, v.wy0), b = impl_->transform.ToWorld(v.wx1 + 1, v.wy1 + 1);
    impl_->regenWorld = Box{a.x, a.y, b.x, b.y, false};
    impl_->regenMargin = 1.0;
    Regenerate();
    return;
  }
  for (Viewport& v : viewports_) {
    ClearViewport(v.number);
    SendWindow(v);
    if (!RedrawViewport(v.number)) {
      Regenerate();
      return;
    }
  }
}

// After a zoom or pan of `viewport` (0: all): each changed view is sent its window and redrawn from the
// driver's display list; a view that left the virtual screen or its resolution regenerates around the first
// changed view instead, as does one the driver cannot redraw.
void Host::ShowChangedViews(int viewport, bool regenerate) {
  // With regenerateViews each changed view gets its window, then regeneration is forced;
  // Regenerate afterwards resets every window to the whole virtual screen around the new world
  // area.
  if (options_.regenerateViews) {
    for (const Viewport& v : viewports_) {
      if (viewport && v.number != viewport) continue;
      ClearViewport(v.number);
      SendWindow(v);
    }
    regenerate = true;
  }
  if (regenerate) {
    for (const Viewport& v : viewports_) {
      if (viewport && v.number != viewport) continue;
      // Only the first matching view sets the world area, hence the break.
      Point a = impl_->transform.ToWorld(v.wx0, v.wy0), b = impl_->transform.ToWorld(v.wx1 + 1, v.wy1 + 1);
      impl_->regenWorld = Box{a.x, a.y, b.x, b.y, false};
      impl_->regenMargin = 1.0;
      break;
    }
    Regenerate();
    return;
  }
  for (Viewport& v : viewports_) {
    if (viewport && v.number != viewport) continue;
    ClearViewport(v.number);
    SendWindow(v);
    // One failed redraw regenerates everything and stops; views after it are not redrawn
    // separately.
    if (!RedrawViewport(v.number, options_.viewRedrawFlags)) {
      Regenerate();
      return;
    }
  }
}

void Host::Zoom(double factor, int viewport) {
  if (!impl_->open || !(factor > 0)) return;
  std::vector<Viewport> before = viewports_;
  bool regenerate = false;
  for (Viewport& v : viewports_) {
    if (viewport && v.number != viewport) continue;
    double cx = (v.wx0 + v.wx1 + 1) / 2.0, cy = (v.wy0 + v.wy1 + 1) / 2.0;
    // Example: factor 2 on a window 0 to 32639 keeps the centre 16320 and gives 8160 to 24479.
    Centre(v, cx, cy, (v.wx1 - v.wx0 + 1) / factor, (v.wy1 - v.wy0 + 1) / factor);
    regenerate = regenerate || !ShowsWithoutRegeneration(v);
  }
  ShowChangedViews(viewport, regenerate);
}

// dx and dy are fractions of each window's own size: 0.25 on a 16320-unit window shifts it by
// 4080. A positive dy raises the window's y, which the up arrow uses.
void Host::Pan(double dx, double dy, int viewport) {
  if (!impl_->open) return;
  bool regenerate = false;
  for (Viewport& v : viewports_) {
    if (viewport && v.number != viewport) continue;
    LONG shiftX = static_cast<LONG>(std::lround(dx * (v.wx1 - v.wx0 + 1)));
    LONG shiftY = static_cast<LONG>(std::lround(dy * (v.wy1 - v.wy0 + 1)));
    v.wx0 += shiftX, v.wx1 += shiftX, v.wy0 += shiftY, v.wy1 += shiftY;
    regenerate = regenerate || !ShowsWithoutRegeneration(v);
  }
  ShowChangedViews(viewport, regenerate);
}

// With regenerateViews no redraws are requested; the drawing's extents are regenerated with the
// 1.1 margin instead. Otherwise each view is redrawn in turn and the first failure regenerates.
void Host::ZoomAll() {
  if (!impl_->open || viewports_.empty()) return;
  for (Viewport& v : viewports_) {
    v.wx0 = v.wy0 = 0;
    v.wx1 = v.extentX - 1;
    v.wy1 = v.extentY - 1;
    ClearViewport(v.number);
    SendWindow(v);
    if (!options_.regenerateViews && !RedrawViewport(v.number, options_.viewRedrawFlags)) {
      Regenerate();
      return;
    }
  }
  if (options_.regenerateViews) {
    impl_->regenWorld = drawingData_.extents;
    impl_->regenMargin = 1.1;
    Regenerate();
  }
}

void Host::Poll() {
  if (!impl_->open || viewports_.empty()) return;
  Record poll = PollRequest();
  Put16(poll, 2, viewports_[0].number);
  Send(poll);
  // Non-empty text at 8 in the reply is a command from the driver; only the two redraw forms and
  // the virtual-screen zoom are known, and any command ends the poll without looking for an event.
  std::string command = GetText(poll, 8);
  if (!command.empty()) {
    if (command == "'redrawall " || command == "'_redrawall ") {
      Redraw();
    } else if (command == "'_zoom _v ") {
      // Zoom to the virtual screen: every viewport's window becomes its whole extent.
      for (Viewport& v : viewports_) {
        v.wx0 = v.wy0 = 0;
        v.wx1 = v.extentX - 1;
        v.wy1 = v.extentY - 1;
        ClearViewport(v.number);
        SendWindow(v);
        if (!RedrawViewport(v.number)) {
          Regenerate();
          break;
        }
      }
    } else {
      OutputDebugStringA(("CAD host: unknown command \"" + command + "\"\n\r").c_str());
    }
    return;
  }
  // Otherwise, when the word at 6 is 4, one event is fetched; only one whose word at 4 is 2 is
  // used, as a box in virtual coordinates read as 32-bit or 16-bit by the wide flag.
  if (Get16(poll, 6) == 4) {
    Record event = FetchEventRequest(status_.wide);
    Send(event);
    if (Get16(event, 4) != 2) return;
    if (status_.wide)
      ZoomToVirtual(Get32(event, 6), Get32(event, 10), Get32(event, 14), Get32(event, 18));
    else
      ZoomToVirtual(Get16(event, 6), Get16(event, 8), Get16(event, 10), Get16(event, 12));
  }
}

// Ignored until Start has finished, since status_.started is set last; then the record's client
// size is rewritten, the display reinitialised, the viewports rebuilt and the drawing regenerated
// with the current regenWorld.
void Host::Resized() {
  if (!status_.started || !impl_->open) return;
  RECT client;
  GetClientRect(drawing_, &client);
  Store16(device_.data(), 84, client.right);
  Store16(device_.data(), 86, client.bottom);
  if (!InitialiseDisplay()) return;
  SendScreenMenu();
  SendStatusLine();
  DefineViewports();
  Regenerate();
}

// Each step checks and clears its own state, so a second call, or one after a failed Start,
// repeats nothing. The close request and closeApp both go into the driver, so they come before
// FreeLibrary.
void Host::Stop() {
  if (impl_->open) {
    Record close = CloseRequest();
    Send(close);
    impl_->open = false;
  }
  if (impl_->context && impl_->closeApp) impl_->closeApp(impl_->context);
  impl_->context = nullptr;
  if (impl_->driver) FreeLibrary(impl_->driver);
  impl_->driver = nullptr;
  if (g_current == this) g_current = nullptr;  // the windows go without their host
  if (palette_ && IsWindow(palette_)) DestroyWindow(palette_);
  if (main_ && IsWindow(main_)) DestroyWindow(main_);
  palette_ = drawing_ = main_ = nullptr;
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(devicePalette_), static_cast<HGDIOBJ>(savedPalette_),
                         static_cast<HGDIOBJ>(background_), static_cast<HGDIOBJ>(menuClear_)})
    if (object) DeleteObject(object);
  devicePalette_ = savedPalette_ = nullptr;
  background_ = menuClear_ = nullptr;
  status_.started = false;
}

LRESULT Host::OnDrawingMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint and EndPaint validate the update region first, so the window is not sent
      // WM_PAINT again while the driver repaints through the kept DC.
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      // A full repaint through the driver: its backing copy, then its display lists.
      if (status_.started && impl_->open) {
        Record repaint = RepaintRequest(impl_->drawingDc);
        Send(repaint);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the driver paints the background
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_SIZE:
      Resized();
      return 0;
    case WM_CHAR:
      if (wParam == '+') Zoom(2);
      if (wParam == '-') Zoom(0.5);
      if (wParam == 'r' || wParam == 'R') Redraw();
      if (wParam == 'g' || wParam == 'G') Regenerate();
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_LEFT) Pan(-0.25, 0);
      if (wParam == VK_RIGHT) Pan(0.25, 0);
      if (wParam == VK_UP) Pan(0, 0.25);
      if (wParam == VK_DOWN) Pan(0, -0.25);
      return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT Host::OnMainMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (drawing_) MoveWindow(drawing_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (drawing_) SetFocus(drawing_);
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kMenuRegen:
          Regenerate();
          break;
        case kMenuRedraw:
          Redraw();
          break;
        case kMenuZoomIn:
          Zoom(2);
          break;
        case kMenuZoomOut:
          Zoom(0.5);
          break;
        case kMenuZoomExtents:
          // Zoom Extents regenerates the drawing's extents with the 1.1 margin rather than going
          // through ZoomAll.
          impl_->regenWorld = drawingData_.extents;
          impl_->regenMargin = 1.1;
          Regenerate();
          break;
        case kMenuPanLeft:
          Pan(-0.25, 0);
          break;
        case kMenuPanRight:
          Pan(0.25, 0);
          break;
        case kMenuPanUp:
          Pan(0, 0.25);
          break;
        case kMenuPanDown:
          Pan(0, -0.25);
          break;
        case kMenuExit:
          PostMessageA(hwnd, WM_CLOSE, 0, 0);
          break;
      }
      return 0;
    case WM_TIMER:
      Poll();
      return 0;
    case kGetStatus:
      // wParam picks the value returned; the window corners are the first viewport's, 0 when there
      // are none, and an unknown selector returns 0.
      switch (wParam) {
        case kStarted:
          return status_.started;
        case kRegenerations:
          return status_.regenerations;
        case kRedraws:
          return status_.redraws;
        case kRequests:
          return status_.requests;
        case kFailed:
          return !status_.error.empty();
        case kWindowX0:
          return viewports_.empty() ? 0 : viewports_[0].wx0;
        case kWindowY0:
          return viewports_.empty() ? 0 : viewports_[0].wy0;
        case kWindowX1:
          return viewports_.empty() ? 0 : viewports_[0].wx1;
        case kWindowY1:
          return viewports_.empty() ? 0 : viewports_[0].wy1;
      }
      return 0;
    case kZoom:
      // lParam carries the factor in thousandths and wParam the viewport (0 for all): 2000 zooms
      // in by 2.
      Zoom(static_cast<double>(lParam) / 1000.0, static_cast<int>(wParam));
      return status_.regenerations;
    case kPan:
      // The low and high words are signed thousandths: 250 pans by 0.25, and 0xFF06, read as -250,
      // by -0.25.
      Pan(static_cast<short>(LOWORD(lParam)) / 1000.0, static_cast<short>(HIWORD(lParam)) / 1000.0,
          static_cast<int>(wParam));
      return status_.regenerations;
    case kRedraw:
      Redraw();
      return status_.redraws;
    case kRegenerate:
      Regenerate();
      return status_.regenerations;
    case kPoll:
      Poll();
      return status_.regenerations;
    case WM_CLOSE:
      // The driver is closed and unloaded once the message loop ends (CADHOST.EXE), not from in here: this
      // message may be passing through a procedure of the driver's (its subclass of the main window).
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Splits on spaces and tabs; a double quote starts a word that runs to the next quote, or to the
// end when none follows, without the quotes. Example: /driver "my drv.dll" plan.prm gives three
// words. Options not named keep the values the caller passed in.
bool ParseCommandLine(const std::string& tail, Options* options, std::string* error) {
  std::vector<std::string> words;
  for (size_t i = 0; i < tail.size();) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    if (i >= tail.size()) break;
    std::string word;
    if (tail[i] == '"') {
      size_t end = tail.find('"', i + 1);
      if (end == std::string::npos) end = tail.size();
      word = tail.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t') word += tail[i++];
    }
    words.push_back(word);
  }
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= words.size()) {
        *error = std::string(name) + " needs a value";
        return nullptr;
      }
      return words[++i].c_str();
    };
    if (w == "/driver") {
      const char* v = value("/driver");
      if (!v) return false;
      options->driver = v;
    } else if (w == "/viewports") {
      const char* v = value("/viewports");
      if (!v) return false;
      char* end = nullptr;
      long n = std::strtol(v, &end, 10);
      // *end catches trailing characters; an empty value parses as 0 and fails the range.
      if (*end || n < 1 || n > 16) {
        *error = "/viewports takes 1 to 16";
        return false;
      }
      options->viewports = static_cast<int>(n);
    } else if (w == "/zoom") {
      const char* v = value("/zoom");
      if (!v) return false;
      char* end = nullptr;
      double f = std::strtod(v, &end);
      if (*end || !(f > 0) || f > 1e6) {
        *error = "/zoom takes a positive factor";
        return false;
      }
      options->zoom = f;
    } else if (w == "/nomenu") {
      options->screenMenu = false;
    } else if (w == "/nopalette") {
      options->paletteWindow = false;
    } else if (w == "/spyglass") {
      options->spyGlass = true;
    } else if (!w.empty() && w[0] == '/') {
      *error = "unknown option " + w;
      return false;
    } else if (options->drawing.empty()) {
      options->drawing = w;
    } else {
      *error = "more than one drawing";
      return false;
    }
  }
  return true;
}

}  // namespace cadhost
