// The walk of the daily cover models over a slope's segments.
#include "science/residue/seg_cover_walk.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "science/slope/flow_paths.h"
#include "science/slope/seg_day_helpers.h"
#include "science/slope/seg_state.h"
#include "science/slope/slope_cells.h"
#include "science/slope/slope_params.h"

// Works out which management each segment of a slope runs and which simulation days it covers, and
// fills daily outputs either from an earlier segment or from the cells. The constructor looks the
// inputs up once, so the methods only index into them. Cycle goes from segment to layer and from
// layer to start and length; SameManSource and CopyFromSameMan take that cycle but use only its
// rotation flag. SegCoverFromCells stands apart and needs no walk object.
CSegCoverWalk::CSegCoverWalk(CSubObj* slope)
    : m_slope(slope),
      m_segMan(GetParam("SEG_MAN", slope)),
      m_segLayer(GetParam("SEG_MAN_LAYER", slope)),
      m_rotation(GetParam("MAN_ROTATION_CHOICE", slope)),
      m_merge(GetParam("MERGE_MAN_PTR", slope)),
      m_startMan(GetParam("SIM_DAY_START_MAN", slope)),
      m_length(GetParam("DAY_IN_THIS_MAN", slope)),
      m_firstOp(GetParam("MAN_JULIAN_DAY_FIRST_OP", slope)),
      m_yearsOffset(GetParam("SLOPE_MAN_YRS_OFFSET", slope)) {
    GetParam("SLOPE_SIM_HAS_CHANGED", slope);
    m_firstDayFirstMan = WholeNumberAt(GetParam("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope), 0);
    m_days = GetParamSize("DAY_IN_SIM", slope);
}

int CSegCoverWalk::Segments() const { return m_segMan ? m_segMan->GetCount() : 0; }

// Two indexes are in play: s picks the layer and the segment's own management, while the layer
// picks the rotation choice, merged management, start and length. An index past the end of either
// management list gives a null management.
SegCoverCycle CSegCoverWalk::Cycle(int s) const {
    SegCoverCycle cycle;
    cycle.layer = WholeNumberAt(m_segLayer, s);
    const std::string choice = ChoiceOrDefault(m_rotation, cycle.layer);
    cycle.rotation = choice == "YES";
    if (choice == "NO_WITH_MERGE")
        cycle.management = m_merge && cycle.layer < m_merge->GetCount() ? m_merge->GetObj(cycle.layer) : nullptr;
    else
        cycle.management = m_segMan && s < m_segMan->GetCount() ? m_segMan->GetObj(s) : nullptr;
    // Leaves start and length at 0 when there are no days, before anything is wrapped by m_days.
    if (m_days <= 0) return cycle;
    if (cycle.rotation) {
        cycle.start = LayerCycleStartDay(m_firstOp, m_yearsOffset, m_firstDayFirstMan, cycle.layer, m_days);
        cycle.length = WholeNumberAt(m_length, cycle.layer);
    } else {
        cycle.start = PositiveMod(WholeNumberAt(m_startMan, cycle.layer), m_days);
        // A management without rotation runs to the end: start 70 in 730 days gives length 660,
        // days 70 to 729.
        cycle.length = m_days - cycle.start;
    }
    return cycle;
}

// Compares the segment's own management, not cycle.management, which may be the layer's merged
// one.
int CSegCoverWalk::SameManSource(int s, const SegCoverCycle& cycle) const {
    CSubObj* management = m_segMan && s < m_segMan->GetCount() ? m_segMan->GetObj(s) : nullptr;
    return SegSimDaySameManSource(m_days, s, cycle.rotation, m_segMan, management, m_segLayer, m_yearsOffset);
}

int CSegCoverWalk::CopyFromSameMan(int s, const SegCoverCycle& cycle, CAttr* output) const {
    CSubObj* management = m_segMan && s < m_segMan->GetCount() ? m_segMan->GetObj(s) : nullptr;
    int copied = 0;
    return SegSimDayCopyFromSameManSeg(m_days, s, cycle.rotation, m_segMan, management, m_segLayer, m_yearsOffset,
                                       copied, output);
}

int SegCoverFromCells(CSubObj* slope, const SegCoverCellFill* fills, int count, const char* keep) {
    CSubObj* simulation = SlopeSimulationObj(slope);
    // Returns before any output is touched, so -1 stays distinct from 0, where nothing was stored.
    if (!CSubObj::IsType(simulation, "SIMULATION_OBJ")) return -1;
    RArray<CAttr*> outputs;
    if (CFn* fn = GetCurrentCalcFn()) fn->GetAffectedAttrs(outputs);
    int result = 0;
    for (int i = 0; i < count; ++i) {
        CAttr* output = GetOutputParam(fills[i].output);
        const int filled = SlopeCellsSetDaily(fills[i].comboParam, output, fills[i].unit, fills[i].unit,
                                              fills[i].dayOffset, 1.0, outputs, slope);
        // Negative results are kept out of the OR, since -1 would set every bit.
        if (filled > 0) result |= filled;
    }
    if (CAttr* kept = keep ? GetOutputParam(keep) : nullptr) PtrArrayRemove(outputs, static_cast<const CAttr*>(kept));
    // Must follow the fills, which are handed the same list; keep was taken off it just above, so
    // its values survive.
    AttrsSetNoValue(outputs, result);
    return result;
}
