// Installs what the simulation's build of a slope's cells takes from the areas above it: the
// rock cover of a segment and the synchronisation of a storm sequence's sources.
#include "science/hydrology/storm_sources.h"
#include "science/residue/rock_cover.h"
#include "science/simulation/cell_from_piece.h"
#include "science/simulation/sim_cntrl_slope.h"

namespace {
struct CellBuildInstall {
    CellBuildInstall() {
        SimSetRockCoverForSeg(SlopeRockCoverForSeg);
        SimSetStormSourceSync(SingleStormSourceSync);
    }
};
const CellBuildInstall s_cellBuildInstall;
}  // namespace
