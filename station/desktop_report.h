// What a display change may disturb, printed one item a line so a scenario can compare before and after.
#pragma once

#include <cstdio>

namespace ovx {

// The desktop icons (name and position, in the shell's order), then every visible top-level window, topmost
// first: title, class, WINDOWPLACEMENT and the window's rectangle on the screen.
void PrintDesktop(std::FILE* out);

}  // namespace ovx
