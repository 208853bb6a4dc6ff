// Where the page hands over to the customisation mode. Until it arrives the page offers no customisation.
#include <windows.h>

#include <prsht.h>

#include "monitor_page.h"

void EnterCustomisationMode(HWND, HTREEITEM) {}

void DiscardCustomisationData() {}

BOOL OnCustomisationCommand(HWND, int) { return FALSE; }
