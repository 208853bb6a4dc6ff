// The restart question (3000), the confirmation (104) and the notices of a
// switch, from m_tshift.dll.
#include <windows.h>

#include "m_tshift_ids.h"
#include "schemes.h"
#include "switch_dialogs.h"
#include "tshift_program.h"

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
