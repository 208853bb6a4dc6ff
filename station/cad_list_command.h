// `ovx cad-list`: the CAD driver's display list on the station's adapter.
#pragma once

#include <string>

namespace ovx {

// Boots a default station (a temporary one, or `root`), starts the driver's acceleration path as an open does,
// enters a generated floor plan of about `vectors` vectors into a display list through the real sink (which
// draws it as it goes), clears the screen, replays the list through hwpl32 into the screen and saves it to
// `screenshot` when given. Prints what was entered and posted.
int CadListCommand(const std::string& root, long vectors, const std::string& screenshot);

}  // namespace ovx
