// The `ovx tour` page about the tray switcher: ovxTShift started as the station's start-up starts it, its
// icon and tooltip in the notification area, and its menu opened with a click.
#pragma once

#include <cstdio>
#include <string>

namespace ovx {

// Writes tray.png (the icon) and tray-menu.png (its menu) into `folder`; the switcher is ended afterwards.
// 0 when the walk succeeded.
int TrayTour(const std::string& folder, std::FILE* out);

}  // namespace ovx
