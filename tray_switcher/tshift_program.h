// ovxTShift, the tray switcher: a hidden window, its tray icon and menu.
#pragma once

#include <windows.h>

#include <vector>

#include "feature_library.h"
#include "schemes.h"

inline constexpr char kSwitcherClass[] = "QResClass";
inline constexpr char kSwitcherTitle[] = "OVX TrayShift";
inline constexpr char kResourceModule[] = "m_tshift.dll";
inline constexpr UINT kTrayIconId = 101;
inline constexpr UINT kTrayMessage = features::kMessage1125;
inline constexpr UINT kChangeMessage = features::kMessage1126;
inline constexpr int kErrorLength = 256;
inline constexpr int kMenuTextLength = 80;
inline constexpr int kPathLength = MAX_PATH;

struct SwitcherProgram {
  HINSTANCE instance;
  HMODULE resources;  // m_tshift.dll
  HWND window;
  HICON icon;  // the class icon, also the tray's
  BOOL created;          // WM_CREATE completed: notifications and the icon to drop at WM_DESTROY
  BOOL creationReported;  // WM_CREATE failed and told the user why
  features::FeatureLibrary library;
  bool onTheFlyDepth;
  std::vector<tshift::Scheme> schemes;
  std::vector<tshift::Scheme> menuSchemes;  // the list the open (or last) menu was built from
};

extern SwitcherProgram g_switcher;

LRESULT CALLBACK SwitcherWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void LoadText(UINT id, char* text, int size);
void ShowSwitcherError(UINT id);

// ---- Dialogs (tshift_dialogs.cpp) ----
// Dialog 3000: 0 declined, -1 could not be shown, 1 or 0x8001 (SHIFT held) restart.
INT_PTR AskRestart(void* context);
// Dialog 104: non-zero keeps the change; refusing, closing or 15 seconds undo it.
INT_PTR ConfirmSwitch(void* context);
void NotifyUser(void* context, UINT id);
