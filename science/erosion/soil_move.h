// The daily soil movement along a slope's profile: for every day with a storm, each segment's
// detachment, transport capacity and discharge go through the sediment path solver from the top
// of its flow path (or section) down, and the result becomes the day's load, delivery, soil
// loss, degradation, delivery ratio and the size composition of the load leaving the segment.
#pragma once
#include <cstddef>
#include "science/common/constants.h"
#include <vector>

class CAttr;
class CInputSegs;
class CSegStuff;
class CSubObj;

/// The composition outputs of the segments leaving a day's load, as the run keeps them before
/// it stores them: at flat (day, segment) index f and slot j, value [f + j x flats].
struct SoilMoveSlots {
    int days = 0;   ///< the flat index of (d, s) is d + s x days
    int flats = 0;  ///< the size of the flat index
    int slots = 0;
    size_t cells = 0;                                ///< the size of the (d, s) index
    const double* crudeLoad = nullptr;               ///< SEG_SIM_DAY_SED_LOAD_CRUDE at d + s x days
    const double* fraction = nullptr;                ///< SEG_SIM_DAY_PARTICLE_FRAC
    const double* property[4] = {};                  ///< clay, silt, sand and organic matter (by bin)
};

/// The load entering the state's segment on its day, from the crude loads of its input segments
/// times their portions, and its composition (by segment the slot fractions, by bin the bin
/// loads and their four property masses) from theirs; when nothing enters g_in is 0 and the
/// composition keeps its state.
void SegIncomingSediment(const CInputSegs& inputs, CSegStuff& state, const SoilMoveSlots& slots);

/// The degradation load of a segment on a rotational strip system: moved toward the sediment
/// load by the share r = n / W of the day's Manning's n to the reference n (1 when W is not above
/// kZeroBelow), at most all the way; the section walk only lowers it.
double RotationalStripDegradation(double degradation, double load, double manningsN, double referenceN,
                                  bool segmentWalk);

/// FN_SEG_SIM_DAY_SOIL_MOVE_PARAMETERS: the daily soil movement of the slope's segments by the
/// input-segment network or down each section, then the net deposition of every day and segment.
int FnSegSimDaySoilMoveParameters(CAttr* trigger, CSubObj* slope);
