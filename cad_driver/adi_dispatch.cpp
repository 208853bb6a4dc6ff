// The request dispatcher: the work done around every request, the table of requests, open (1), initialise
// (57) and close (2), and the driver's own GDI requests (text, menu lines, points, rectangles).
#include <windows.h>

#include <hwpl32.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "adi_driver.h"
#include "cad_resource_ids.h"
#include "gdi_drawing.h"
#include "hardware_path.h"
#include "host_window.h"
#include "list_requests.h"
#include "list_sink.h"
#include "message_text.h"
#include "module_links.h"
#include "request_record.h"
#include "settings.h"
#include "spyglass.h"
#include "viewports.h"

namespace {

// Builds the state a freshly loaded or re-attached module starts from: every field zero or FALSE
// except firstOpen, so the next open request (1) is accepted. firstOpen goes back to FALSE only
// once an open has succeeded.
CadDispatchState LoadedState() {
  CadDispatchState state = {};
  state.firstOpen = TRUE;
  return state;
}

// Shared by open, close, mode changes and CadDispatch, and handed out by CadDispatchStateOf. hold
// stops orvResetAll from running after each request, and interactive lets Redraw answer some
// requests without drawing.
CadDispatchState g_state = LoadedState();
HMODULE g_module;  // the hook procedure is looked up in it
// Filled from the screen at attach; each render request refreshes viewportNumber from the device
// record before CadRenderRequest reads it.
CadRenderInfo g_renderInfo;
// The device record's background colour, copied each time the display is initialised.
COLORREF g_background;
// Nearest system palette index to that background, found in InitialiseDisplay.
UINT g_backgroundIndex;

// Selecting a viewport posts its device rectangle; what is drawn next (a leaf replayed at once) needs the
// visible pieces on the screen, so they are captured and posted straight after.
DISPLAY_LIST* SelectViewportForDrawing(void* context, WORD viewport) {
  // A null list comes back unchanged, so the caller sees no viewport; the clip is posted only when
  // the capture reports the viewport bit.
  DISPLAY_LIST* list = CadSinkSelectViewport(context, viewport);
  if (list && CadCaptureClipRects(CAD_CAPTURE_VIEWPORT) == CAD_CAPTURE_VIEWPORT)
    CadPostCapturedClip(CAD_CAPTURE_VIEWPORT);
  return list;
}

// A list redrawn (request 24) moves the SpyGlass frame over what it now shows.
void RedrawSpyGlassFrame(void*, WORD viewport) { CadSpyGlassRedrawFrame(viewport); }

// The entries are positional in CAD_VIEWPORT_TABLE, with the first left null. OpenDriver installs
// the table and ReleaseAcceleration removes it again.
const CAD_VIEWPORT_TABLE kViewportTable = {nullptr,
                                           SelectViewportForDrawing,
                                           CadSinkViewportList,
                                           CadSinkViewportCount,
                                           CadSinkNextViewport,
                                           CadSinkViewportWindow,
                                           RedrawSpyGlassFrame};

// ---- Helpers

struct Request {
  // One host call: the context and device record from the host, the request bytes, the size
  // CadRequestBytes gives for its code, and the code itself from the first word.
  CadDriverContext* context;
  BYTE* device;
  BYTE* bytes;
  UINT size;
  WORD code;
  // The record wraps the host's own bytes, so PutStatus and PutWord answer straight into the
  // host's buffer.
  CadRequestRecord record() const { return CadRequestRecord(bytes, size); }
  DL_REQUEST list() const { return DL_REQUEST{bytes, size}; }
};

// Little-endian read whatever the machine's order: bytes {0x18, 0x00} give 24.
WORD Word(const BYTE* at) { return static_cast<WORD>(at[0] | at[1] << 8); }

// The one place colour codes from the host are bounded: outside -18..255 they become colour 1.
SHORT ClampColourCode(SHORT code) { return code < -18 || code > 255 ? 1 : code; }

HDC DrawDC(const Request& r) { return CadDeviceDC(r.device, CAD_DEV_DRAW_DC); }

// Returns the backing copy's DC only when the device mirrors and that DC differs from the drawing
// DC; otherwise it returns null. PutText, FillWithRop and DrawPoint skip a null DC, so callers can
// draw the second time unconditionally.
HDC MirrorDC(const Request& r) {
  HDC copy = CadDeviceDC(r.device, CAD_DEV_COPY_DC);
  return CadDeviceMirrors(r.device) && copy != DrawDC(r) ? copy : nullptr;
}

HBRUSH BackgroundBrush(const BYTE* device) {
  return static_cast<HBRUSH>(CadDeviceObject(device, CAD_DEV_BACKGROUND_BRUSH));
}

// Both the text and the caption are resource strings, and the box is owned by the window with the
// focus.
void ShowDriverMessage(UINT number) {
  MessageBoxA(GetFocus(), LoadCadText(number).text, LoadCadText(IDS_CAD_DRIVER_CAPTION).text,
              MB_OK | MB_ICONEXCLAMATION);
}

// A null DC or brush does nothing, so MirrorDC's result can be passed directly. The previous mix
// mode is restored so the caller's DC keeps its state.
void FillWithRop(HDC dc, const RECT& area, HBRUSH brush) {
  if (!dc || !brush) return;
  int old = SetROP2(dc, R2_COPYPEN);
  FillRect(dc, &area, brush);
  SetROP2(dc, old);
}

// Stored as left, top, right, bottom; InitialiseDisplay sets it to 0, 0, maxX+1, maxY+1.
RECT ClearRect(const CadDriverContext* context) {
  return RECT{context->clearRect[0], context->clearRect[1], context->clearRect[2], context->clearRect[3]};
}

// A colour code as a GDI colour: -1 the device XOR colour, else the palette entry.
COLORREF CodeColour(const Request& r, SHORT code) {
  // The code is bounded first: -20 becomes 1, while -5 passes through to CadContextColour. A
  // resolved -1 takes the device's XOR colour; a missing palette or a failed lookup falls back to
  // PALETTEINDEX so GDI picks from the selected palette.
  SHORT resolved = CadContextColour(r.context, ClampColourCode(code));
  if (resolved == -1) return CadDeviceDword(r.device, CAD_DEV_XOR_COLOUR);
  auto palette = static_cast<HPALETTE>(CadDeviceObject(r.device, CAD_DEV_PALETTE));
  PALETTEENTRY entry;
  if (palette && GetPaletteEntries(palette, static_cast<UINT>(resolved), 1, &entry) == 1)
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
  return PALETTEINDEX(resolved);
}

// GDI works in 16-bit coordinates: a 32-bit value from the host is held to that range before it is drawn.
LONG GdiCoordinate(LONG value) { return value < -32768 ? -32768 : value > 32767 ? 32767 : value; }

// Viewport 0 is accepted without a lookup; any other number must be found by CadFindViewport.
BOOL ViewportKnown(WORD number) { return number == 0 || CadFindViewport(number) != nullptr; }

// ---- Open, initialise, close

void InitialiseDisplay(Request& r);

// Undoes what OpenDriver set up: viewports, list sink, viewport table, flush hooks and hardware.
// CloseDriver calls it after the SpyGlass has closed.
void ReleaseAcceleration() {
  CadReleaseViewports();
  RemoveCadListSink();
  SetCadViewportTable(nullptr);
  CadSetFlushHooks(nullptr);
  CadHwRelease();
}

void OpenDriver(Request& r) {
  CadRequestRecord record = r.record();
  if (!g_state.firstOpen) {
    // A second open is refused; the open driver carries on.
    char text[CAD_TEXT_LENGTH + 1];
    std::snprintf(text, sizeof text, "%s", LoadCadText(IDS_CAD_SECOND_INSTANCE).text);
    MessageBoxA(GetFocus(), text, LoadCadText(IDS_CAD_DRIVER_CAPTION).text, MB_OK | MB_ICONEXCLAMATION);
    record.PutStatus(0);
    return;
  }
  // The first device to open is kept. It is cleared again if hardware startup fails, and firstOpen
  // is still TRUE then, so a later open can try again.
  if (!g_state.currentDevice) g_state.currentDevice = r.device;
  if (!CadHwStartup(nullptr, nullptr)) {  // its message has been shown
    g_state.currentDevice = nullptr;
    record.PutStatus(0);
    return;
  }
  LoadCadSettings(CadHwGetDescription()->smoothCapable);
  // The list width is decided once per load. A reopen after a close keeps the first choice even if
  // the settings changed, because only LoadedState clears widthDecided.
  if (!g_state.widthDecided) {
    g_state.wide = g_cadSettings.displayListSize == 32;
    g_state.widthDecided = TRUE;
  }
  SetDisplayListWidth(g_state.wide);
  SetAutoCleanUp(g_cadSettings.autoCleanUp);
  CadHwSetUp(g_state.wide);  // without surfaces nothing is posted; the lists still store
  InstallCadListSink();
  SetCadViewportTable(&kViewportTable);
  CadBindViewports(r.context, CadModuleViewportLinks());
  CadInstallViewportFlushHooks();
  ResetDisplayListRequests();
  // Cleared only after every step above has run, so an open that stops early leaves the driver
  // openable.
  g_state.firstOpen = FALSE;

  r.context->device = r.device;
  // CadDispatch requires this flag together with context->device matching the device before it
  // passes most requests to Perform.
  CadSetDeviceDword(r.device, CAD_DEV_DRIVER_FLAGS, CadDeviceDword(r.device, CAD_DEV_DRIVER_FLAGS) | CAD_DRIVER_OPEN);
  // Zeroing the remembered size means PrepareBackingCopy cannot find it unchanged and always
  // rebuilds the copy on open.
  r.context->windowWidth = 0;
  r.context->windowHeight = 0;
  CadFillSpecialColours(r.context);
  CadBindModule(r.context);
  CadInstallModuleHostWindow(g_module, r.device);  // without the hook the driver still draws
  // InitialiseDisplay refuses with a message and status 0 while this is false.
  g_state.hwplAvailable = orvDisplayInit() != 0;
  CadMarkCaptureStoresStale();
  // The open is answered through the initialise reply; requests 1 and 57 are both 54 bytes long.
  InitialiseDisplay(r);
}

void CloseDriver(Request& r) {
  // A close on a device not marked open returns at once, so a repeated close does nothing.
  if (!(CadDeviceDword(r.device, CAD_DEV_DRIVER_FLAGS) & CAD_DRIVER_OPEN)) return;
  CadReleaseDrawingObjects(r.context);
  // The SpyGlass goes first: it draws from the viewports' lists on a surface of the acceleration path, and
  // its rectangle is part of the settings saved next.
  CadCloseSpyGlass();
  // HELP_QUIT tells the help engine to close the driver's help file if it has it open.
  WinHelpA(CadDeviceWindow(r.device, CAD_DEV_DRAW_WINDOW), "DSORVANE.HLP", HELP_QUIT, 0);
  SaveCadSettings();
  CadRemoveHostWindow();
  // These resets let the next open be accepted, and with hold cleared orvResetAll runs again after
  // each request.
  g_state.currentDevice = nullptr;
  g_state.firstOpen = TRUE;
  g_state.hold = FALSE;
  g_state.interactive = FALSE;
  ReleaseAcceleration();
  // With the flag gone, CadDispatch performs only the codes NeedsOpenDriver lets through.
  CadSetDeviceDword(r.device, CAD_DEV_DRIVER_FLAGS, CadDeviceDword(r.device, CAD_DEV_DRIVER_FLAGS) & ~CAD_DRIVER_OPEN);
  HDC dc = DrawDC(r);
  HBRUSH brush = BackgroundBrush(r.device);
  HWND window = CadDeviceWindow(r.device, CAD_DEV_DRAW_WINDOW);
  RECT client;
  if (dc && brush && window && GetClientRect(window, &client)) FillRect(dc, &client, brush);
  CadReleaseBackingCopy(r.context);
}

// Writes the reply at fixed word offsets and sets status 1. With width 640 and cell width 12,
// columns is 53 and offset 36 gets 636, the width whole cells fill; offset 16 gets 639.
void WriteDisplayReply(CadRequestRecord& record, const CadDriverContext* context, HDC dc, SHORT width, SHORT height,
                       SHORT charWidth, SHORT charHeight) {
  const SHORT columns = static_cast<SHORT>(width / charWidth), rows = static_cast<SHORT>(height / charHeight);
  record.PutWord(12, static_cast<WORD>(context->maxX));
  record.PutWord(14, static_cast<WORD>(context->maxY));
  record.PutWord(16, static_cast<WORD>(width - 1));
  record.PutWord(18, 256);
  record.PutWord(20, 8);
  record.PutWord(22, static_cast<WORD>(context->menuLines));
  // The bits are ORed into the host's word 8, so its own bits stay set.
  record.PutWord(8, static_cast<WORD>(record.Word(8) | 0xE010 | 0x40));
  record.PutWord(24, 15);
  record.PutWord(26, static_cast<WORD>(2 << 8));  // byte 26: 0, byte 27: 2
  record.PutWord(48, 0);
  record.PutWord(28, static_cast<WORD>(GetDeviceCaps(dc, LOGPIXELSX)));
  record.PutWord(30, static_cast<WORD>(GetDeviceCaps(dc, LOGPIXELSY)));
  record.PutWord(32, 0);
  // The base value is 0x3D456, written as low word 0xD456 at 4 and high word 0x0003 at 6. Wide
  // lists add 0x40000, which makes the high word 0x0007.
  DWORD capabilities = 0x3C456 | 0x1000 | 0x400;
  if (g_state.wide) capabilities |= 0x40000;
  record.PutWord(4, LOWORD(capabilities));
  record.PutWord(6, HIWORD(capabilities));
  record.PutWord(50, 0);
  record.PutWord(52, 0);
  record.PutWord(34, static_cast<WORD>(context->maxY));
  record.PutWord(36, static_cast<WORD>(columns * charWidth));
  record.PutWord(38, static_cast<WORD>(rows * charHeight));
  record.PutWord(44, static_cast<WORD>(charWidth));
  record.PutWord(46, static_cast<WORD>(charHeight));
  record.PutWord(40, static_cast<WORD>(columns));
  record.PutWord(42, static_cast<WORD>(rows));
  record.PutStatus(1);
}

// The backing copy follows the window's size; a backing DC equal to the drawing DC is not a copy.
void PrepareBackingCopy(Request& r, SHORT width, SHORT height) {
  CadDriverContext* context = r.context;
  HDC dc = DrawDC(r);
  HDC copy = CadDeviceDC(r.device, CAD_DEV_COPY_DC);
  // The host may hand over the window DC as its copy DC; that case is handled separately below.
  const BOOL same = copy && copy == dc;
  // A separate copy of unchanged size is reused as it is, with no new bitmap.
  if (copy && !same && context->windowWidth == width && context->windowHeight == height) return;
  context->windowWidth = width;
  context->windowHeight = height;
  if (same) {
    // The host draws straight into the window: with host flag bit 3 that stays so, else a copy is made.
    if (CadDeviceDword(r.device, CAD_DEV_HOST_FLAGS) & 0x08) return;
    CadSetDeviceDword(r.device, CAD_DEV_COPY_DC, 0);
    CadSetDeviceDword(r.device, CAD_DEV_COPY_BITMAP, 0);
    copy = nullptr;
  }
  // With NO_BACKING set or no drawing DC, no copy is made, but the new size is still recorded.
  if (CadDeviceWord(r.device, CAD_DEV_NO_BACKING) != 0 || !dc) return;
  if (!copy) {
    // A memory DC compatible with the drawing DC, stored in the device record as a 32-bit value.
    copy = CreateCompatibleDC(dc);
    if (!copy) return;
    CadSetDeviceDword(r.device, CAD_DEV_COPY_DC, static_cast<DWORD>(reinterpret_cast<UINT_PTR>(copy)));
  }
  // The bitmap is made at the size just recorded in the context.
  CadCreateBackingBitmap(context);
}

void InitialiseDisplay(Request& r) {
  CadRequestRecord record = r.record();
  CadDriverContext* context = r.context;
  // Without the HWPL display support found at open, initialisation fails with a message and status
  // 0; this also covers request 57 sent on its own.
  if (!g_state.hwplAvailable) {
    ShowDriverMessage(IDS_CAD_NEED_OUR_DRIVERS);
    record.PutStatus(0);
    return;
  }
  HDC dc = DrawDC(r);
  auto palette = static_cast<HPALETTE>(CadDeviceObject(r.device, CAD_DEV_PALETTE));
  CadBuildColourMap(dc, palette);
  g_backgroundIndex = CadNearestSystemIndex(dc, CadDeviceDword(r.device, CAD_DEV_BACKGROUND));
  CadClearLineLists();
  context->penColour = 300;
  context->penStyle = -1;
  CadSetDeviceWord(r.device, 136, 0xFFFF);
  if (dc && palette) {
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }

  TEXTMETRICA metrics = {};
  if (dc) GetTextMetricsA(dc, &metrics);
  // The cell is one and a half average characters wide and the font height plus leading plus one
  // tall: an average width of 8 and a height of 16 with no leading give 12 by 17.
  SHORT charWidth = static_cast<SHORT>(metrics.tmAveCharWidth + metrics.tmAveCharWidth / 2);
  SHORT charHeight = static_cast<SHORT>(metrics.tmHeight + metrics.tmExternalLeading + 1);
  if (charHeight <= 0) charHeight = 10;
  if (charWidth <= 0) charWidth = 8;  // no font: a cell still divides
  const SHORT width = static_cast<SHORT>(CadDeviceWord(r.device, CAD_DEV_WIDTH));
  const SHORT height = static_cast<SHORT>(CadDeviceWord(r.device, CAD_DEV_HEIGHT));
  const SHORT columns = static_cast<SHORT>(width / charWidth);
  // Device words 88 to 94 hold columns, rows, cell width and cell height; TextAt and
  // SelectMenuLine read 92 and 94 back.
  CadSetDeviceWord(r.device, 88, static_cast<WORD>(columns));
  CadSetDeviceWord(r.device, 90, static_cast<WORD>(height / charHeight));
  CadSetDeviceWord(r.device, 92, static_cast<WORD>(charWidth));
  CadSetDeviceWord(r.device, 94, static_cast<WORD>(charHeight));
  // Sets bit 0x08 and clears bit 0x04 in the driver flags, keeping the others.
  CadSetDeviceDword(r.device, CAD_DEV_DRIVER_FLAGS, (CadDeviceDword(r.device, CAD_DEV_DRIVER_FLAGS) | 0x08) & ~0x04u);
  CadSetDeviceWord(r.device, 96, 0);
  CadSetDeviceWord(r.device, 98, 0);

  context->maxY = static_cast<SHORT>(height - 1);
  context->maxX = static_cast<SHORT>(width - 1);
  SIZE extent = {};
  // The menu column is as wide as the text "DDEMODES" in the current font. With a width of 640 and
  // an extent of 64, menuColumnX is 576 and, in layout 0, maxX becomes 574.
  if (dc) GetTextExtentPointA(dc, "DDEMODES", 8, &extent);
  context->menuColumnX = static_cast<SHORT>(width - extent.cx);
  // Layout 1 has no menu lines. Otherwise every cell row is a menu line. Fewer than 23 columns, or
  // a cell taller than the window, switches to layout 2 with the drawing at full width; else
  // layout 0 stops the drawing 2 pixels left of the menu column.
  if (CadDeviceWord(r.device, CAD_DEV_LAYOUT) == 1) {
    context->menuLines = 0;
  } else {
    context->menuLines = static_cast<SHORT>(height / charHeight);
    if (columns < 23 || charHeight > height) {
      CadSetDeviceWord(r.device, CAD_DEV_LAYOUT, 2);
    } else {
      CadSetDeviceWord(r.device, CAD_DEV_LAYOUT, 0);
      context->maxX = static_cast<SHORT>(context->menuColumnX - 2);
    }
  }
  // maxY never drops below 1, even for a window one pixel high or empty.
  if (context->maxY < 1) context->maxY = 1;
  // The clear rectangle is exclusive on the right and bottom, hence the +1 on maxX and maxY.
  context->clearRect[0] = 0;
  context->clearRect[1] = 0;
  context->clearRect[2] = context->maxX + 1;
  context->clearRect[3] = context->maxY + 1;
  context->penStyle = -1;

  // The copy is prepared before the fills below, so a freshly made copy is cleared as well.
  PrepareBackingCopy(r, width, height);
  g_background = CadDeviceDword(r.device, CAD_DEV_BACKGROUND);
  HBRUSH brush = BackgroundBrush(r.device);
  HWND window = CadDeviceWindow(r.device, CAD_DEV_DRAW_WINDOW);
  RECT client;
  // The window is not filled while the main window is minimised; the copy below still is.
  if (dc && brush && window && !IsIconic(CadDeviceWindow(r.device, CAD_DEV_MAIN_WINDOW)) &&
      GetClientRect(window, &client))
    FillRect(dc, &client, brush);
  HDC copy = CadDeviceDC(r.device, CAD_DEV_COPY_DC);
  RECT area = {0, 0, width, height};
  if (copy && copy != dc && brush) FillRect(copy, &area, brush);
  WriteDisplayReply(record, context, dc, width, height, charWidth, charHeight);
}

// ---- Text and menu lines

void PutText(HDC dc, int x, int y, const char* text, int length, COLORREF foreground, COLORREF background,
             BOOL opaque) {
  // Colours and background mode are restored afterwards, so the DC keeps the state other drawing
  // set.
  if (!dc) return;
  COLORREF oldText = SetTextColor(dc, foreground);
  COLORREF oldBack = SetBkColor(dc, background);
  int oldMode = SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
  TextOutA(dc, x, y, text, length);
  SetBkMode(dc, oldMode);
  SetBkColor(dc, oldBack);
  SetTextColor(dc, oldText);
}

BOOL MenuLineShown(const CadDriverContext* context) {
  // SelectMenuLine sets menuPenY to -1 for an out-of-range line, so text for that line is dropped.
  return context->menuPenY >= 0 && context->menuLine < context->menuLines;
}

void MenuText(Request& r, const char* text, int length, BOOL highlighted) {
  COLORREF foreground = CadDeviceDword(r.device, CAD_DEV_MENU_TEXT);
  COLORREF background = CadDeviceDword(r.device, CAD_DEV_MENU_BACKGROUND);
  if (highlighted) std::swap(foreground, background);
  const CadDriverContext* c = r.context;
  PutText(DrawDC(r), c->menuPenX, c->menuPenY, text, length, foreground, background, TRUE);
  PutText(MirrorDC(r), c->menuPenX, c->menuPenY, text, length, foreground, background, TRUE);
}

// Request 9 carries one character in the low byte of word 2; characters collect until request 10
// and are dropped once the buffer is full.
void BufferCharacter(Request& r) {
  CadDriverContext* c = r.context;
  if (c->pendingChars < 0 || c->pendingChars >= CAD_TEXT_BUFFER) return;
  c->text[c->pendingChars++] = static_cast<char>(r.record().Word(2));
}

void FlushTextBuffer(Request& r) {
  CadDriverContext* c = r.context;
  // The count is reset even when the line is hidden, so hidden text does not carry over to the
  // next line.
  if (MenuLineShown(c) && c->pendingChars > 0) MenuText(r, c->text, c->pendingChars, FALSE);
  c->pendingChars = 0;
}

void MenuItem(Request& r) {
  CadRequestRecord record = r.record();
  if (!MenuLineShown(r.context)) return;
  int length = record.Word(4);
  // This is the same cap CadRequestBytes applies, so the text never runs past the request's size.
  if (length > CAD_MAX_TEXT_CHARS) length = CAD_MAX_TEXT_CHARS;
  char text[CAD_MAX_TEXT_CHARS + 1];
  for (int i = 0; i < length; ++i) text[i] = static_cast<char>(r.bytes[6 + i]);
  // Request 11 draws the item highlighted and request 12 draws it plain.
  MenuText(r, text, length, r.code == 11);
}

void SelectMenuLine(Request& r) {
  CadDriverContext* c = r.context;
  const SHORT line = r.record().Short(2);
  const SHORT charHeight = static_cast<SHORT>(CadDeviceWord(r.device, 94));
  c->menuLine = line;
  c->menuPenX = c->menuColumnX;
  if (line < 0 || line >= c->menuLines) {
    c->menuPenY = -1;
    return;
  }
  c->menuPenY = static_cast<SHORT>(line * charHeight);
  RECT area = {c->menuColumnX, c->menuPenY, static_cast<SHORT>(CadDeviceWord(r.device, CAD_DEV_WIDTH)),
               c->menuPenY + charHeight};
  auto brush = static_cast<HBRUSH>(CadDeviceObject(r.device, CAD_DEV_MENU_BRUSH));
  if (DrawDC(r) && brush) FillRect(DrawDC(r), &area, brush);
}

void TextAt(Request& r) {
  CadRequestRecord record = r.record();
  const WORD style = record.Word(6);
  int x = record.Short(2), y = record.Short(4);
  // Without style bit 0x08 the position is in cells: cell (4, 2) with 12 by 17 cells is pixel (48,
  // 34). Unlike DrawPoint, y is not flipped.
  if (!(style & 0x08)) {
    x *= static_cast<SHORT>(CadDeviceWord(r.device, 92));
    y *= static_cast<SHORT>(CadDeviceWord(r.device, 94));
  }
  int count = record.Word(8);
  if (count > CAD_MAX_TEXT_CHARS) count = CAD_MAX_TEXT_CHARS;
  char text[CAD_MAX_TEXT_CHARS + 1];
  bool ended = false;
  for (int i = 0; i < count; ++i) {
    char ch = static_cast<char>(r.bytes[14 + i]);
    // After the first NUL the rest becomes spaces, so the drawn count stays as the host gave it.
    if (ch == '\0') ended = true;
    text[i] = ended ? ' ' : ch;
  }
  const COLORREF background = CodeColour(r, record.Short(10));
  const COLORREF foreground = CodeColour(r, record.Short(12));
  // Style bit 0x04 draws the text without filling its background.
  const BOOL opaque = !(style & 0x04);
  PutText(DrawDC(r), x, y, text, count, foreground, background, opaque);
  PutText(MirrorDC(r), x, y, text, count, foreground, background, opaque);
}

void ShowHostMessage(Request& r) {
  CadRequestRecord record = r.record();
  char text[CAD_MAX_MESSAGE_CHARS + 1];
  UINT n = 0;
  // Copying stops at the cap, at the end of the request or at a NUL, so the text is always
  // terminated.
  while (n < CAD_MAX_MESSAGE_CHARS && 6 + n < r.size && r.bytes[6 + n]) {
    text[n] = static_cast<char>(r.bytes[6 + n]);
    ++n;
  }
  text[n] = '\0';
  // A nonzero word 4 selects the message caption; zero selects the alert caption.
  const UINT caption = record.Word(4) ? IDS_CAD_MESSAGE_CAPTION : IDS_CAD_ALERT_CAPTION;
  int answer = MessageBoxA(nullptr, text, LoadCadText(caption).text, MB_OKCANCEL | MB_ICONEXCLAMATION);
  record.PutStatus(answer == IDOK || answer == IDYES ? 1 : 0);
}

// ---- Simple GDI primitives

void DrawPoint(Request& r) {
  CadRequestRecord record = r.record();
  // Host y grows upward: with maxY 479, y 10 is pixel row 469.
  const int x = record.Short(2), y = r.context->maxY - record.Short(4);
  // The point is a one-pixel XOR line, so drawing it twice removes it; the pen is deleted only
  // after both DCs have used it.
  HPEN pen = CreatePen(PS_SOLID, 1, CadDeviceDword(r.device, CAD_DEV_XOR_COLOUR));
  for (HDC dc : {DrawDC(r), MirrorDC(r)}) {
    if (!dc || !pen) continue;
    HGDIOBJ old = SelectObject(dc, pen);
    int rop = SetROP2(dc, R2_XORPEN);
    MoveToEx(dc, x, y, nullptr);
    LineTo(dc, x + 1, y);
    SetROP2(dc, rop);
    SelectObject(dc, old);
  }
  if (pen) DeleteObject(pen);
}

void DrawVectorRequest(Request& r) {
  CadRequestRecord record = r.record();
  POINT points[2] = {{record.Short(2), record.Short(4)}, {record.Short(6), record.Short(8)}};
  CadDrawVector(r.context, points, 2, ClampColourCode(record.Short(10)), record.Word(12));
}

void FilledPolygon(Request& r, BOOL wide) {
  CadRequestRecord record = r.record();
  // The narrow record (58 bytes) keeps the viewport at 56 and the wide one (106) at 104. An
  // unknown viewport gets status 0; a nonzero one is queued, and viewport 0 is drawn at once with
  // GDI.
  const WORD viewport = record.Word(wide ? 104 : 56);
  if (!ViewportKnown(viewport)) {
    record.PutStatus(0);
    return;
  }
  if (viewport) {
    // The queue keeps a copy of the record: it gets the bounded colour, the host's record stays as it was.
    BYTE copy[106];
    std::memcpy(copy, r.bytes, r.size);
    CadRequestRecord(copy, r.size).PutWord(2, static_cast<WORD>(ClampColourCode(record.Short(2))));
    DL_REQUEST list = {copy, r.size};
    QueuePolygon(&list, wide);
    return;
  }
  UINT count = record.Word(6);
  if (count > POLYGON_MAX_POINTS) count = POLYGON_MAX_POINTS;
  POINT points[POLYGON_MAX_POINTS];
  for (UINT i = 0; i < count; ++i)
    points[i] = wide ? POINT{GdiCoordinate(record.Long(8 + 8 * i)), GdiCoordinate(record.Long(12 + 8 * i))}
                     : POINT{record.Short(8 + 4 * i), record.Short(10 + 4 * i)};
  CadFillPolygonGdi(r.context, points, count, ClampColourCode(record.Short(2)), record.Word(4));
}

void FillBackgroundRect(Request& r) {
  CadRequestRecord record = r.record();
  const LONG x1 = record.Short(2), y1 = record.Short(4), x2 = record.Short(6), y2 = record.Short(8);
  const LONG maxY = r.context->maxY;
  // The corners may come in any order; y is flipped and the right and bottom gain 1 so both
  // corners are filled. With maxY 479, (10, 20) and (5, 100) give x 5 to 11 and y 379 to 460.
  RECT area = {x1 < x2 ? x1 : x2, maxY - (y1 > y2 ? y1 : y2), (x1 > x2 ? x1 : x2) + 1, maxY - (y1 < y2 ? y1 : y2) + 1};
  HBRUSH brush = BackgroundBrush(r.device);
  FillWithRop(DrawDC(r), area, brush);
  FillWithRop(MirrorDC(r), area, brush);
}

void Polyline(Request& r) {
  CadRequestRecord record = r.record();
  const WORD viewport = record.Word(2);
  if (!ViewportKnown(viewport)) {
    record.PutStatus(0);
    return;
  }
  // The list gets a copy holding the bounded colour, while the host's record keeps its own.
  std::vector<BYTE> copy(r.bytes, r.bytes + r.size);
  CadRequestRecord(copy.data(), r.size).PutWord(4, static_cast<WORD>(ClampColourCode(record.Short(4))));
  DL_REQUEST list = {copy.data(), r.size};
  EnterPolyline(&list);
  // Style bit 14 also draws each segment into the backing copy; bits 0x130 keep the segments in the highlight
  // list a full repaint draws again.
  const WORD style = record.Word(6);
  if (!(style & (CAD_HIGHLIGHT_LISTED_STYLES | CAD_HIGHLIGHT_BACKING_COPY))) return;
  UINT count = record.Word(8);
  // The count is held to the points the record holds, 10 + 8n bytes: 42 bytes give 4 points and 3
  // segments.
  if (count > (r.size - 10) / 8) count = (r.size - 10) / 8;
  bool listFull = false;
  // Segments join consecutive points starting at the second, so a single point gives none.
  for (UINT i = 1; i < count; ++i) {
    CadHighlightSegment segment = {record.Long(10 + 8 * (i - 1)),
                                   record.Long(14 + 8 * (i - 1)),
                                   record.Long(10 + 8 * i),
                                   record.Long(14 + 8 * i),
                                   ClampColourCode(record.Short(4)),
                                   viewport,
                                   style,
                                   0};
    if (style & CAD_HIGHLIGHT_BACKING_COPY) CadCopySegmentToBacking(r.context, &segment);
    // Once the highlight list reports full, later segments of this request skip it, while copying
    // into the backing continues.
    if ((style & CAD_HIGHLIGHT_LISTED_STYLES) && !listFull) listFull = CadToggleHighlight(&segment) == CAD_TOGGLE_FULL;
  }
}

// ---- Mode changes, redraw, polling

void ModeChange(Request& r) {
  // Word 10 picks the change: 1 and -1 enter and leave interactive mode with hold, 3 and -3 set
  // and clear hold only, and 102 and -102 rebuild the colour map.
  switch (r.record().Short(10)) {
    case 1:
      g_state.interactive = TRUE;
      g_state.hold = TRUE;
      break;
    case -1:
      g_state.interactive = FALSE;
      g_state.hold = FALSE;
      // The first time only, the SpyGlass opens by itself when the settings say it is enabled.
      if (!g_state.spyGlassTried && g_cadSettings.enabled && CadOpenSpyGlass()) {
        HWND drawing = CadDeviceWindow(r.device, CAD_DEV_DRAW_WINDOW);
        if (drawing) SetFocus(drawing);
      }
      // Set even when the SpyGlass is disabled or fails to open, so it is tried only once per
      // load.
      g_state.spyGlassTried = TRUE;
      break;
    case 3:
      g_state.hold = TRUE;
      break;
    case -3:
      g_state.hold = FALSE;
      CadPostSurfaceMode(0);
      break;
    case 102:
    case -102:
      CadBuildColourMap(DrawDC(r), static_cast<HPALETTE>(CadDeviceObject(r.device, CAD_DEV_PALETTE)));
      break;
    default:
      break;
  }
}

void Redraw(Request& r) {
  CadRequestRecord record = r.record();
  // While interactive, a redraw with bit 0x02 in word 4 is answered with status 1 and draws
  // nothing.
  if (g_state.interactive && (record.Word(4) & 0x02)) {
    record.PutStatus(1);
    return;
  }
  if (!(CadDeviceDword(r.device, CAD_DEV_DRIVER_FLAGS) & CAD_DRIVER_OPEN)) return;
  if (!ViewportKnown(record.Word(6))) {
    record.PutStatus(0);
    return;
  }
  // The clip pieces are captured before RedrawControl draws from the lists.
  CadCaptureClipRects(CAD_CAPTURE_VIEWPORT);
  DL_REQUEST list = r.list();
  RedrawControl(&list);
}


void CopyIntoBacking(Request& r) {
  if (CadDeviceWord(r.device, CAD_DEV_NO_BACKING) != 0) return;
  HDC copy = CadDeviceDC(r.device, CAD_DEV_COPY_DC);
  HDC dc = DrawDC(r);
  // Request 135 carries the window handle as a 32-bit value at offset 2; the client area is copied
  // from the drawing DC.
  auto window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(static_cast<DWORD>(r.record().Long(2))));
  RECT client;
  if (!copy || !dc || !IsWindow(window) || !GetClientRect(window, &client)) return;
  CadHideInteractiveZoomBox();  // the copy is of the drawing, without the zoom's XOR box
  BitBlt(copy, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

void FullRepaint(Request& r) {
  HDC dc = DrawDC(r);
  // When mirroring with a backing bitmap, the copy is first blitted onto the HDC the request
  // carries at offset 2.
  if (CadDeviceMirrors(r.device) && CadDeviceWord(r.device, CAD_DEV_NO_BACKING) == 0 &&
      CadDeviceObject(r.device, CAD_DEV_COPY_BITMAP)) {
    auto target = reinterpret_cast<HDC>(static_cast<UINT_PTR>(static_cast<DWORD>(r.record().Long(2))));
    HDC copy = CadDeviceDC(r.device, CAD_DEV_COPY_DC);
    RECT client;
    if (target && copy && GetClientRect(CadDeviceWindow(r.device, CAD_DEV_DRAW_WINDOW), &client))
      BitBlt(target, 0, 0, client.right, client.bottom, copy, 0, 0, SRCCOPY);
  }
  if (!dc) return;
  int saved = SaveDC(dc);
  CadState()->clearedOnce = FALSE;
  if (!CadState()->pendingClear) {
    // A request 24 with flags 2 starts the replay, and each request with flags 4 draws more; the
    // loop ends when a step leaves 1 in word 2.
    BYTE redraw[8] = {24, 0, 0, 0, 2, 0, 0, 0};
    Request all = {r.context, r.device, redraw, sizeof redraw, 24};
    Redraw(all);
    // Each step draws a share of the lists; the number of steps is bounded by the leaves there are.
    for (UINT step = 0; step < 0x10000; ++step) {
      BYTE next[8] = {24, 0, 0, 0, 4, 0, 0, 0};
      Request more = {r.context, r.device, next, sizeof next, 24};
      Redraw(more);
      if (Word(next + 2) == 1) break;
    }
    CadRedrawLineLists();
  }
  // orvResetAll and RestoreDC undo whatever the replay changed on the device and the DC.
  orvResetAll();
  RestoreDC(dc, saved);
}

// ---- The table

void Perform(Request& r) {
  CadRequestRecord record = r.record();
  DL_REQUEST list = r.list();
  switch (r.code) {
    case 1:
      OpenDriver(r);
      break;
    case 2:
      CloseDriver(r);
      break;
    case 3:
      CadClearRequest(r.context, r.bytes, r.size);
      break;
    case 4:
      DrawPoint(r);
      break;
    case 5:
    case 32:
      DrawVectorRequest(r);
      break;
    case 6:
      FilledPolygon(r, FALSE);
      break;
    case 7:
    case 8:
    case 19:
    case 98:
    case 99:
      // These codes are answered with status 0 and nothing else.
      record.PutStatus(0);
      break;
    case 9:
      BufferCharacter(r);
      break;
    case 10:
      FlushTextBuffer(r);
      break;
    case 11:
    case 12:
      MenuItem(r);
      break;
    case 13:
      SelectMenuLine(r);
      break;
    case 23:
      ModeChange(r);
      break;
    case 24:
      Redraw(r);
      break;
    case 25:
      CadSpyGlassNamedCommand(r.bytes, r.size);
      break;
    case 31:
      TextAt(r);
      break;
    case 38:
      CadDefineViewportRequest(r.bytes, r.size, FALSE);
      break;
    case 102:
      CadDefineViewportRequest(r.bytes, r.size, TRUE);
      break;
    case 39:
      CadDeleteViewportRequest(r.bytes, r.size);
      break;
    case 40:
      CadSetWindowRequest(r.bytes, r.size, FALSE);
      break;
    case 103:
      CadSetWindowRequest(r.bytes, r.size, TRUE);
      break;
    case 44:
      CadViewParametersRequest(r.bytes, r.size);
      break;
    case 45:
      FillBackgroundRect(r);
      break;
    case 47:
      CadPollInputRequest(r.bytes, r.size);
      break;
    case 51:
      ShowHostMessage(r);
      break;
    case 57:
      InitialiseDisplay(r);
      break;
    case 65:
      CadFetchWindowEventRequest(r.bytes, r.size, FALSE);
      break;
    case 104:
      CadFetchWindowEventRequest(r.bytes, r.size, TRUE);
      break;
    case 66:
      CadMoveViewportRequest(r.bytes, r.size);
      break;
    case 67:
      // Answered with 0x30 even with no driver open, since NeedsOpenDriver lets 67 through.
      record.PutStatus(0x30);
      break;
    case 72:
      break;  // no render bitmap is ever saved
    case 73:
      CadDottedLineRequest(r.bytes, r.size);
      break;
    case 96:
      CadHighlightLineRequest(r.context, r.bytes, r.size);
      break;
    case 97:
      EnterVectorBatch(&list);
      break;
    case 101:
      FilledPolygon(r, TRUE);
      break;
    case 133:
      Polyline(r);
      break;
    case 135:
      CopyIntoBacking(r);
      break;
    case 136:
      FullRepaint(r);
      break;
    case 75:
    case 77:
    case 2001:
    case 2005:
    case 2008:
    case 2009:
    case 2010:
    case 2013:
    case 2014:
    case 2015:
    case 2016:
    case 2057:
      // Each of these codes goes to the renderer with the render viewport read fresh from the
      // device record.
      g_renderInfo.viewportNumber = CadDeviceWord(r.device, CAD_DEV_RENDER_VIEWPORT);
      CadRenderRequest(r.device, r.bytes, r.size, &g_renderInfo);
      break;
    default:
      break;
  }
}

// Requests that need an open driver (a context bound to a device record) to do anything.
bool NeedsOpenDriver(WORD code) { return code != 1 && code != 2 && code != 67 && code != 7 && code != 8; }

void BeforeRequest(WORD code) {
  // Queued polygons are flushed before any request that is not another polygon of the current
  // width.
  if (PolygonsQueued() && code != (DisplayListWide() ? 101 : 6)) FlushPolygonQueues();
  // A pending vector chain is flushed before any request that cannot continue it; wide lists emit
  // the chain before the batch flush.
  if (VectorChainPending() && code != 133 && code != 6 && code != 101 && code != 97 && code != 96) {
    SetVectorChainPending(FALSE);
    if (DisplayListWide()) EmitVectorChain();
    CadBatchFlush();
  }
  // CadDispatch read pendingClear before this call and does the fill itself.
  if (code == 24 && CadState()->pendingClear) {
    CadState()->pendingClear = FALSE;
    // filled below, where the context is known
  }
}

// Header plus capped count times entry size: request 31 with a count of 20 gives 14 + 20 = 34
// bytes.
UINT CountedBytes(const BYTE* request, UINT header, UINT countAt, UINT entry, UINT most) {
  UINT count = Word(request + countAt);
  if (count > most) count = most;
  return header + count * entry;
}

}  // namespace

CadDispatchState* CadDispatchStateOf(void) { return &g_state; }

// Every attach records the module, restarts from LoadedState and fills the render info from the
// screen.
void CadDriverAttach(HINSTANCE module) {
  g_module = module;
  g_state = LoadedState();
  CadRenderInfoFromScreen(&g_renderInfo);
}

void CadDriverDetach(void) {
  // Unloaded without clsapp_dsacad: neither the SpyGlass nor the hook may call into the freed code. The host's
  // device record may already be gone with its process, so the SpyGlass no longer reads it.
  CadBindSpyGlass(nullptr);
  if (CadSpyGlassWindow()) CadCloseSpyGlass();
  CadRemoveHostWindow();
  // The module is unbound last, after the SpyGlass and the host window have stopped using it.
  CadBindModule(nullptr);
}

void CadRaiseWindowEvent(LONG x0, LONG y0, LONG x1, LONG y1) { CadSetPendingWindowEvent(x0, y0, x1, y1); }

// Gives each code's record size from its first word: fixed records have a fixed size, variable
// ones have a header plus capped entries, and unknown codes get 4. Request.size, the record copies
// and the caps all rely on this value.
UINT CadRequestBytes(const BYTE* request) {
  switch (Word(request)) {
    case 2:
    case 9:
    case 10:
    case 13:
    case 39:
    case 67:
    case 72:
    case 7:
    case 8:
    case 19:
    case 98:
    case 99:
      return 4;
    case 3:
    case 4:
    case 135:
    case 136:
      return 6;
    case 5:
    case 32:
      return 14;
    case 6:
      return 58;
    case 11:
    case 12:
      return CountedBytes(request, 6, 4, 1, CAD_MAX_TEXT_CHARS);
    case 23:
      return 12;
    case 24:
      return 8;
    case 25:
      return 14;
    case 31:
      return CountedBytes(request, 14, 8, 1, CAD_MAX_TEXT_CHARS);
    case 38:
      return 16;
    case 102:
      return 20;
    case 40:
      return 16;
    case 103:
      return 24;
    case 44:
      return 40;
    case 45:
      return 10;
    case 47:
      return 24;
    case 51:
      return 6 + CAD_MAX_MESSAGE_CHARS;
    case 1:
    case 57:
      return 54;
    case 65:
      return 16;
    case 104:
      return 24;
    case 66:
      return 12;
    case 73:
    case 96:
      return 26;
    case 97:
      return CountedBytes(request, 6, 4, VECTOR_ENTRY_BYTES, CAD_MAX_VECTOR_ENTRIES);
    case 101:
      return 106;
    case 133:
      return CountedBytes(request, 10, 8, 8, CAD_MAX_POLYLINE_POINTS);
    case 75:
      return 82;
    case 77:
    case 2008:
    case 2016:
      return 10;
    case 2001:
    case 2005:
      return 86;
    case 2009:
      return 4;
    case 2010:
      return 50;
    case 2013:
      return 102;
    case 2014:
      // With a count of 300 bytes this gives 12 + 300 = 312.
      return CountedBytes(request, 12, 10, 1, 3 * CAD_MAX_SCAN_LINE_PIXELS);  // count in bytes
    case 2015:
      // A count of 100 pixels gives 12 + 300 = 312 bytes.
      return CountedBytes(request, 12, 10, 3, CAD_MAX_SCAN_LINE_PIXELS);  // count in pixels
    case 2057:
      return 52;
    default:
      return 4;
  }
}

extern "C" SHORT WINAPI CadDispatch(CadDriverContext* context, BYTE* device, BYTE* request) {
  // A null argument returns 1 without touching any state.
  if (!context || !device || !request) return 1;
  Request r = {context, device, request, CadRequestBytes(request), Word(request)};
  // Read before BeforeRequest resets pendingClear for request 24.
  const BOOL clear = r.code == 24 && CadState()->pendingClear;
  BeforeRequest(r.code);
  if (clear) {
    HDC copy = CadDeviceDC(device, CAD_DEV_COPY_DC);
    // Only the backing copy is cleared to the background, over the rectangle InitialiseDisplay
    // set.
    FillWithRop(copy, ClearRect(context), BackgroundBrush(device));
  }
  // Open means the device is marked open and the context is bound to this same device record.
  const BOOL open = (CadDeviceDword(device, CAD_DEV_DRIVER_FLAGS) & CAD_DRIVER_OPEN) && context->device == device;
  if (open || !NeedsOpenDriver(r.code)) Perform(r);
  // Unless hold is set, device state is reset after every request; the call always returns 1.
  if (!g_state.hold) orvResetAll();
  return 1;
}
