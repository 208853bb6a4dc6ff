// ovxPVue, the navigator program: its one window and the state the window's
// messages share (one navigator per process).
#pragma once

#include <windows.h>

#include "driver_escape.h"
#include "feature_library.h"
#include "navigator_geometry.h"
#include "navigator_settings.h"

inline constexpr char kNavigatorClass[] = "PanovueClass";
inline constexpr char kResourceModule[] = "m_pvue.dll";
inline constexpr UINT kChangeNotification = features::kMessage1125;
inline constexpr UINT kPanNotification = features::kMessage1126;
inline constexpr UINT_PTR kRefreshTimer = 1703;  // refreshes the miniature once, through RefreshTimerProc
inline constexpr UINT kRefreshDelay = 1000;
inline constexpr UINT_PTR kTestPatternTimer = 1704;  // a change that came during a test pattern waits for its end
inline constexpr int kTitleLength = 128;
inline constexpr int kTextLength = 1024;
inline constexpr int kToolbarId = 1000;
inline constexpr int kToolbarImages = 12;

struct NavigatorProgram {
  HINSTANCE instance;
  HMODULE resources;    // m_pvue.dll; null once freed
  HACCEL accelerators;  // from `resources`; null whenever the module is not loaded
  HWND window;
  HWND toolbar;
  features::FeatureLibrary library;
  BOOL created;  // WM_CREATE completed: the settings are saved and the notifications dropped at WM_DESTROY
  NavigatorSettings settings;
  NavigatorState state;
  navgeom::NavDisplay lastLayout;  // the display state of the last layout
  BOOL changePending;              // a change notification came while a test pattern was shown
  char title[kTitleLength];
  char tips[4][kTitleLength];  // toolbar buttons 40001 to 40004
  // The cached miniature.
  HDC miniatureDC;
  HBITMAP miniature;
  HGDIOBJ previousBitmap;
  LPARAM dragPoint;  // the pointer as the mouse message gave it
};

extern NavigatorProgram g_navigator;

LRESULT CALLBACK NavigatorWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// A text of the resource module ("" when it is not loaded).
void LoadText(UINT id, char* text, int size);
// A message box with string `id`, caption 102 and the warning icon.
void ShowNavigatorError(HWND owner, UINT id);
// Frees the resource module once; its accelerator table goes with it.
void FreeResourceModule();

// ---- Miniature and toolbar (navigator_paint.cpp) ----
BOOL ShowsMiniature();
BOOL ShowsToolbar();
int ToolbarHeight();  // 0 without a toolbar window
RECT MiniatureRect();
void PaintMiniature(HDC dc);
void DropMiniature();
void FreeMiniatureDC();
void RefreshMiniature();  // drop, invalidate and post WM_PAINT
void InvertOutline(HDC dc, const RECT& outline);
void DrawDragOutline(HDC dc, LPARAM pointer);
void BuildToolbar();
void SetZoomButtons(const driver::DisplayState& state);
void CALLBACK RefreshTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
void StartRefreshTimer();

// ---- Menus (navigator_menus.cpp) ----
void AppendSystemMenuItems(HWND window);
void ShowWindowList(HWND window);
// TRUE when the command was the navigator's own.
BOOL OnSystemCommand(HWND window, WPARAM command);
// The options dialog's result and what the navigator does about it.
void ApplyOptionsResult(HWND window, INT_PTR result);
