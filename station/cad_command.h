// `ovx cad`: a drawing regenerated and redrawn through the CAD display-list driver.
#pragma once

namespace ovx {

// DRAWING.dxf [--viewports N] [--zoom FACTOR] [--spyglass] [--screenshot FILE] [--station DIR] [--driver MODULE]
int CadCommand(int argc, char** argv);
// Lends the tour its CAD page and the scenarios their `cad-` verbs (CadHooks in station_layout.h).
void InstallCadHooks();

}  // namespace ovx
