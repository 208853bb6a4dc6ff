// The `ovx tour` page about the navigator: ovxPVue started from its folder on a panning adapter, its miniature
// dragged as a person drags it, and the settings it leaves at exit.
#pragma once

#include <cstdio>
#include <string>

namespace ovx {

inline constexpr const char* kNavigatorProgram = "C:\\Program Files\\Orvane OVX Deskforge\\PVUE\\ovxPVue.EXE";

// Runs the navigator on the booted station with the "panning" adapter (the station's own adapter is put back
// afterwards) and writes navigator.png and navigator-panned.png into `folder`; 0 when the walk succeeded.
int NavigatorTour(const std::string& folder, std::FILE* out);

}  // namespace ovx
