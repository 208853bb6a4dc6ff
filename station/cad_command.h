// `ovx cad`: a drawing regenerated and redrawn through the CAD display-list driver.
#pragma once

namespace ovx {

// DRAWING.dxf [--viewports N] [--zoom FACTOR] [--screenshot FILE] [--station DIR] [--driver MODULE]
int CadCommand(int argc, char** argv);

}  // namespace ovx
