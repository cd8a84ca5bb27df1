// The runs of the perennial growth model: the stepping core that the ideal, potential-forage and
// actual runs and the production calibration share, and the three run functions of the
// perennial sub-object that turn a run's daily record into its outputs.
#pragma once

class CAttr;
class CModVegForageRemObj;
class CModVegObj;
class CModVegOutputObj;
class CSubObj;


/// Runs one run of the name on a loaded state: passes of the run's days until the stand repeats
/// itself (one pass for a stand not treated as mature), the days written into the record while
/// its written flag is set. removal may be null (no removal). The number of passes made.
int ModVegRunCore(CSubObj* perennial, CModVegObj& state, CModVegForageRemObj* removal, CModVegOutputObj& record,
                  const char* runName);

/// One year of growth without removal from a mature stand: the ideal daily series, the biomass
/// below the potential cut height and the annual averages. The OR of the stores, 0 when no
/// vegetation is behind the sub-object.
int FnModVegIdealRun(CAttr* trigger, CSubObj* perennial);
/// One year from a mature stand cut back to the potential cut height whenever it grows above it:
/// the potential daily series, the potential forage production and the plateau of the cut stand.
int FnModVegPotentialRun(CAttr* trigger, CSubObj* perennial);
/// The stand over every modelled day with the sub-object's forage operations on their dates: the
/// daily series the rest of the model uses and the annual averages.
int FnModVegActualRun(CAttr* trigger, CSubObj* perennial);
