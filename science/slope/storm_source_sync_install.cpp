// Installs the synchronisation of the storm-sequence sources that the slope's climate pointer
// runs: the hydrology below the slope provides it, the slope calls it through its hook.
#include "science/hydrology/storm_sources.h"
#include "science/slope/slope_version.h"

namespace {
struct SingleStormSourceSyncInstall {
    SingleStormSourceSyncInstall() { SetSingleStormSourceSync(SingleStormSourceSync); }
};
const SingleStormSourceSyncInstall s_sourceSyncInstall;
}  // namespace
