// What the task bar and the desktop, both windows of the shell's thread, tell each other.
#pragma once

#include <windows.h>

namespace host::shell {

// Creates "Progman" with its view and icons on the shell's thread; false when it could not.
bool CreateDesktop();
// The "Progman" window, NULL while the shell is not running.
HWND DesktopWindow();
// Starts the programs of the "Run" keys, once the task bar is there for their icons.
void RunStartupPrograms();
// Forgets the programs started, when the station's shell goes.
void ForgetStartupPrograms();

}  // namespace host::shell
