// The sediment path solver: moves one day's sediment down one segment of a flow path. The path
// setup chooses the case (all transport, no deposition, deposition from the top, deposition
// starting inside, no runoff at the bottom); the cases add detached sediment to the moving load
// by size class and integrate selective deposition of each slot or bin through the deposition
// zone. Everything works on the caller's path state (CSegStuff): loads lb/ft, lengths ft, fall
// velocities ft/s, rates lb/ft^2.
#pragma once
#include <cstddef>
#include "science/common/constants.h"
#include <memory>
#include <vector>

#include "science/common/sed_class_outputs.h"

class CFloat;
class CSegStuff;
class CSubObj;


/// Runs one segment of the sediment path. The all-transport case when the marker equals the code
/// (the caller asks for it) or on the first segment of a combination's path; the other cases by
/// the discharge at the bottom and the loads against the capacities at the top and bottom.
void SedCalcPathSetup(CSegStuff& state, int code, int marker);

/// Adds the mass a (lb/ft) detached on the segment to the moving load g: split among the classes,
/// recorded in the class outputs at column s x days + d, and merged into the slots or bins.
/// A mass below kZeroBelow changes nothing.
void SedPathAddDetached(CSegStuff& state, double load, double added);

/// Where deposition from the top of the segment ends and the load there.
struct SedPathEnd {
    double position = 0;
    double load = 0;
};
/// Integrates selective deposition of the active slots or bins from the segment's top over the
/// segment (plus the added strip width) in at least five steps; writes the composition back and,
/// with the text flag, the load of each step into the text.
SedPathEnd SedPathIntegrateDeposition(CSegStuff& state);

/// Whether deposition ending at the position covers the segment: beyond its bottom, or within
/// 0.01 % of the position from it.
bool SedPathReachesBottom(const CSegStuff& state, double position);

/// The cases; each writes its results into the state.
void SedPathDepositFromTop(CSegStuff& state);
void SedPathDepositToEnd(CSegStuff& state, const SedPathEnd& end);
void SedPathDepositStartPoint(CSegStuff& state, double potentialLoad);
void SedPathNoRunoff(CSegStuff& state);
