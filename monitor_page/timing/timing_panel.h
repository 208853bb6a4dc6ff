// The timing adjustment panel (dialog 0x67 of the resource module): a modeless panel over the test pattern that
// moves and sizes the picture, edits porch, sync and clock values and picks built-in refresh rates. Every change
// of the working timing goes to the driver at once; Cancel gives the working timing its opening values back.
#pragma once

#include <windows.h>

#include <vector>

#include "timing_arithmetic.h"

inline constexpr int kAdjustButtonCount = 8;

struct TIMING_PANEL {
  // Set by the caller before RunTimingPanel.
  HINSTANCE hResources;   // templates, bitmaps, accelerators
  TimingBlock* pTiming;   // the working timing
  LONG zoom;              // the working timing's zoom, 0 when it is bound to none
  DWORD maxPixelClockMHz;
  LONG width, height;     // the screen of the working timing
  LONG bitsPerPixel;      // the current depth

  // The panel's own state.
  HWND hwnd;
  std::vector<TimingBlock> undo;  // oldest first
  LONG fieldStep;                 // s: horizontal field step in display units
  BOOL fCollapsed;
  RECT rcFull;                    // the expanded panel, screen coordinates
  int nGuard;                     // above 0 while the panel writes its own fields
  BOOL fDone;
  HBITMAP hButtonBitmaps[kAdjustButtonCount][2];  // normal, disabled
};

// Creates the panel owned by `hwndOwner`, shows it and runs its private message loop (accelerator table 0x72
// first) until the panel ends. A WM_QUIT ends the panel as Cancel does and is posted again for the outer loop.
void RunTimingPanel(HWND hwndOwner, TIMING_PANEL* panel);

// For tests and the pattern: the panel's dialog procedure (state in DWL_USER, passed as the creation parameter).
INT_PTR CALLBACK TimingPanelProc(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Sends the timing to the driver (0xC4D8ACE3) unless its clock or one of its totals is 0; TRUE when sent.
BOOL SendTimingToDriver(const TimingBlock& timing);
