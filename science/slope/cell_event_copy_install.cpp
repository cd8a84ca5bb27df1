// Installs the slope's copies of a combination's event series and yearly event values for the
// hydrology's by-cell event functions.
#include "science/hydrology/slope_from_cells.h"
#include "science/slope/slope_cells.h"

namespace {

struct CellsEventCopyInstall {
    CellsEventCopyInstall() {
        HydrologySetCellsEventCopy(SlopeCellsRunoffEvent);
        HydrologySetCellsYearlyCopy(SlopeCellsSegRunoffEvent);
    }
};
const CellsEventCopyInstall s_cellsEventCopy;

}  // namespace
