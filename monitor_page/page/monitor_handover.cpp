// Where the page hands over to the customisation mode and to the apply. Until those arrive the page offers no
// customisation and an apply keeps what is in force.
#include <windows.h>

#include <prsht.h>

#include "monitor_page.h"

void EnterCustomisationMode(HWND, HTREEITEM) {}

void DiscardCustomisationData() {}

BOOL OnCustomisationCommand(HWND, int) { return FALSE; }

LONG ApplyMonitor(HWND) { return PSNRET_NOERROR; }
