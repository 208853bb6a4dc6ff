// The restart question (3000), the confirmation (104) and the notices of a
// switch, from m_tshift.dll.
#include <windows.h>

#include "m_tshift_ids.h"
#include "schemes.h"
#include "tshift_program.h"

namespace {

constexpr UINT_PTR kConfirmTimer = 1;
constexpr UINT kConfirmTimeout = 15000;
constexpr INT_PTR kRestart = 1;
constexpr INT_PTR kRestartShifted = 0x8001;

void CentreInVisiblePart(HWND dialog) {
  RECT rect;
  if (!GetWindowRect(dialog, &rect)) return;
  const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
  const POINT at =
      driver::CentreInVisiblePart(driver::ReadDisplayState(), driver::ReadVisibleOrigin(), width, height);
  SetWindowPos(dialog, NULL, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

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
        EndDialog(dialog, (GetAsyncKeyState(VK_SHIFT) & 0x8000) ? kRestartShifted : kRestart);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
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
      KillTimer(dialog, kConfirmTimer);
      EndDialog(dialog, (id == IDOK || id == IDYES) ? 1 : 0);
      return TRUE;
    }
    case WM_TIMER:
      if (wParam != kConfirmTimer) return FALSE;
      // Unanswered: the change is undone.
      KillTimer(dialog, kConfirmTimer);
      SendMessageA(dialog, WM_COMMAND, IDNO, 0);
      return TRUE;
    case WM_CLOSE:
      KillTimer(dialog, kConfirmTimer);
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR AskRestart(void*) {
  return DialogBoxParamA(g_switcher.resources, MAKEINTRESOURCEA(IDD_TSHIFT_RESTART), NULL, RestartDlgProc, 0);
}

INT_PTR ConfirmSwitch(void*) {
  const INT_PTR answer =
      DialogBoxParamA(g_switcher.resources, MAKEINTRESOURCEA(IDD_TSHIFT_CONFIRM), NULL, ConfirmDlgProc, 0);
  return answer > 0 ? answer : 0;  // a dialog that could not be shown keeps nothing
}

void NotifyUser(void*, UINT id) {
  char text[kErrorLength], caption[kErrorLength];
  LoadText(id, text, kErrorLength);
  LoadText(IDS_TSHIFT_NOTICE_CAPTION, caption, kErrorLength);
  MessageBoxA(NULL, text, caption, MB_OK | MB_ICONINFORMATION);
}
