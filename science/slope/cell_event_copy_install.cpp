// Installs the slope's copy of a combination's event series for the hydrology's by-cell event
// functions.
#include "science/hydrology/slope_from_cells.h"
#include "science/slope/slope_cells.h"

namespace {

struct CellsEventCopyInstall {
    CellsEventCopyInstall() { HydrologySetCellsEventCopy(SlopeCellsRunoffEvent); }
};
const CellsEventCopyInstall s_cellsEventCopy;

}  // namespace
