// The restart question (3000) and the confirmation (104) of a switch: their dialog procedures.
#include <windows.h>

#include "switch_dialogs.h"

#include "driver_escape.h"
#include "m_tshift_ids.h"

namespace {

// The timer id and its 15000 ms limit for the confirmation dialog.
constexpr UINT_PTR kConfirmTimer = 1;
constexpr UINT kConfirmTimeout = 15000;
constexpr INT_PTR kRestart = 1;
// The restart result when SHIFT is held, returned instead of the plain value 1.
constexpr INT_PTR kRestartShifted = 0x8001;

// Positions the dialog from the driver's display state and visible origin, keeping its size and Z
// order.
void CentreInVisiblePart(HWND dialog) {
  RECT rect;
  if (!GetWindowRect(dialog, &rect)) return;
  const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
  const POINT at =
      driver::CentreInVisiblePart(driver::ReadDisplayState(), driver::ReadVisibleOrigin(), width, height);
  SetWindowPos(dialog, NULL, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

INT_PTR CALLBACK RestartDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreInVisiblePart(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      if (LOWORD(wParam) == IDC_TSHIFT_RESTART_NOW) {
        // The high bit of GetAsyncKeyState is set while SHIFT is down at the moment the button is
        // pressed.
        EndDialog(dialog, (GetAsyncKeyState(VK_SHIFT) & 0x8000) ? kRestartShifted : kRestart);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      // Closing is posted as IDCANCEL, so it ends the dialog with 0 like Cancel.
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK ConfirmDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CentreInVisiblePart(dialog);
      SetTimer(dialog, kConfirmTimer, kConfirmTimeout, NULL);
      return TRUE;
    case WM_COMMAND: {
      const WORD id = LOWORD(wParam);
      // Any command ends the dialog, and the timer is removed first so it cannot fire after the
      // dialog has ended.
      KillTimer(dialog, kConfirmTimer);
      EndDialog(dialog, (id == IDOK || id == IDYES) ? 1 : 0);
      return TRUE;
    }
    case WM_TIMER:
      // Timers with another id are left to default handling.
      if (wParam != kConfirmTimer) return FALSE;
      // Unanswered: the change is undone.
      KillTimer(dialog, kConfirmTimer);
      // The timeout is sent as IDNO, which falls into the WM_COMMAND case and ends the dialog with
      // 0.
      SendMessageA(dialog, WM_COMMAND, IDNO, 0);
      return TRUE;
    case WM_CLOSE:
      KillTimer(dialog, kConfirmTimer);
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

