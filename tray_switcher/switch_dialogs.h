// The dialog procedures of the restart question (3000) and the confirmation (104) of m_tshift.dll.
#pragma once

#include <windows.h>

// Ends with 0 (declined or closed), 1 (restart) or 0x8001 (restart, SHIFT held); centred in the visible part.
INT_PTR CALLBACK RestartDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Ends with 1 for OK or Yes, 0 for any other command, for closing and after 15 seconds without an answer.
INT_PTR CALLBACK ConfirmDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
