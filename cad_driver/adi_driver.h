// DSORV32A's entry points and the request dispatcher: the descriptor block the host reads, the driver's
// lifecycle (init_dsacad, open, initialise, close, clsapp_dsacad) and the table of requests.
//
// Every entry the host calls is WINAPI (stdcall) and exported undecorated. The host passes request records
// without their size: the dispatcher derives, from each code, the bytes it may read and write (counts in the
// record are bounded first), and nothing touches a byte past them.
#pragma once

#include <windows.h>

#include "driver_context.h"

#define CAD_DESCRIPTOR_BYTES 488
#define CAD_DESCRIPTOR_IDENTIFICATION "Swiftvue /2D for Windows V2.11 - by Orvane"
#define CAD_CONFIG_TEXT "Fake config data for dsorvane.dll"

// The most entries a request may carry; a larger count in the record is cut to these.
#define CAD_MAX_VECTOR_ENTRIES 512     // request 97
#define CAD_MAX_POLYLINE_POINTS 4096   // request 133
#define CAD_MAX_TEXT_CHARS 255         // requests 11, 12, 31
#define CAD_MAX_MESSAGE_CHARS 1024     // request 51
#define CAD_MAX_SCAN_LINE_PIXELS 4096  // requests 2014 and 2015

extern "C" {
const BYTE* WINAPI DSADI(DWORD, DWORD);
CadDriverContext* WINAPI init_dsacad(DWORD);
void WINAPI clsapp_dsacad(CadDriverContext* context);
void WINAPI WEP(DWORD);
void WINAPI Accumulator(DWORD a, DWORD b, DWORD c, DWORD d);
SHORT WINAPI CadConfigure(CadDriverContext* context, BYTE* device, BYTE* request);
SHORT WINAPI CadDispatch(CadDriverContext* context, BYTE* device, BYTE* request);

// Window and hook procedures of the SpyGlass and the host windows.
LRESULT CALLBACK HookDLL(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SpyGlassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK OwnAcadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK OtherAcadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}

// Bytes of a request record the dispatcher reads and writes for its code (0: the code is unknown).
UINT CadRequestBytes(const BYTE* request);

// The driver-wide state of the dispatcher (one open driver per process).
typedef struct CadDispatchState {
  BOOL firstOpen;      // set at load and by close: no driver is open
  BOOL hwplAvailable;  // orvDisplayInit at open
  BYTE* currentDevice;
  BOOL widthDecided;  // the coordinate width is decided once per load
  BOOL wide;          // 32-bit display-list coordinates
  BOOL hold;          // keep the acceleration state across requests
  BOOL interactive;
  BOOL spyGlassTried;  // the first mode change -1 has been seen
} CadDispatchState;

CadDispatchState* CadDispatchStateOf(void);
// Called at process attach and detach.
void CadDriverAttach(HINSTANCE module);
void CadDriverDetach(void);
// Raises a zoom-window event collected by the next poll (47) and fetched by 65 or 104.
void CadRaiseWindowEvent(LONG x0, LONG y0, LONG x1, LONG y1);
