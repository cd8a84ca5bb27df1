// The daily vegetation values of a slope's segments. A computed segment's days are filled in
// a buffer by the vegetation timeline and written one whole column per output; a rotation's
// later cycles, and the days after the last whole cycle, are copies of its written cycle, so
// every day is written.
#include "science/vegetation/daily/seg_veg_params.h"
#include "science/common/constants.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/seg_state.h"
#include "science/common/values.h"
#include "science/simulation/sim_cells.h"
#include "science/slope/slope_cells.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/daily/veg_timeline.h"
#include "science/vegetation/veg_state.h"

namespace {

constexpr const char* kPerennialApplied = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";

/// A daily output and its buffer column: a number column, or a text column when text.
struct DailyOutput {
    const char* name;
    int column;
    bool text;
};

/// In the order in which an earlier segment's columns are offered for reuse.
constexpr DailyOutput kDailyOutputs[] = {
    {"SEG_SIM_DAY_CANOPY_COVER", kVegCanopyCover, false},
    {"SEG_SIM_DAY_LIVE_SURF_COVER", kVegLiveSurfCover, false},
    {"SEG_SIM_DAY_CANOPY_HEIGHT", kVegCanopyHeight, false},
    {"SEG_SIM_DAY_ROOTMASS", kVegRootMass, false},
    {"SEG_SIM_DAY_RETARD_CLASS", kVegRetardClass, false},
    {"SEG_SIM_DAY_VEGETATION_N", kVegVegetationN, false},
    {"SEG_SIM_DAY_VEG_RIDGE_HEIGHT", kVegRidgeHeight, false},
    {"SEG_SIM_DAY_LIVE_VEG_NAMES", kVegLiveNames, true},
    {"SEG_SIM_DAY_RES_ADD_TO_STANDING", kVegResStanding, true},
    {"SEG_SIM_DAY_RES_ADD_TO_FLAT", kVegResFlat, true},
    {"SEG_SIM_DAY_LIVE_BIOMASS", kVegLiveBiomass, false},
    {"SEG_SIM_DAY_BIRTH_SHADE_FRAC", kVegBirthShadeFrac, false},
    {"SEG_SIM_DAY_BIRTH_RATE", kVegBirthRate, false},
    {"SEG_SIM_DAY_TOTAL_LIVE_ABOVEGROUND_BIOMASS", kVegTotalLiveAboveground, false},
    {"SEG_SIM_DAY_RES_ADD_TO_ROOTMASS", kVegResRoots, true},
    {"SEG_SIM_DAY_WOODY_ROOT_RES_ADD", kVegResWoodyRoots, true},
    {"SEG_SIM_DAY_PERENN_VEG_BIOMASS_REMOVAL_RATE", kVegPerennRemovalRate, false},
    {"SEG_SIM_DAY_STANDARD_VEG_BIOMASS_REMOVAL_RATE", kVegStandardRemovalRate, false},
    {"SEG_SIM_DAY_PERENN_VEG_LIVE_HARVEST_RATE", kVegLiveHarvestRate, false},
    {"SEG_SIM_DAY_PERENN_VEG_RES_HARVEST_RATE", kVegResHarvestRate, false},
    {"SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", kVegTotalHarvestRate, false},
    {"SEG_SIM_DAY_PERENN_VEG_HARV_ON_OR_OFF", kVegHarvestOnOff, false},
    {"SEG_SIM_DAY_PERENN_VEG_LIVE_HEIGHT", kVegLiveHeight, false},
    {"SEG_SIM_DAY_PERENN_VEG_LIVE_HEIGHT_PRE_FORAGE", kVegLiveHeightPreForage, false},
    {"SEG_SIM_DAY_PERENN_VEG_RES_HEIGHT", kVegResHeight, false},
    {"SEG_SIM_DAY_PERENN_VEG_RAY_HEIGHT", kVegRayHeight, false},
    {"SEG_SIM_DAY_PERENN_VEG_TARGET_RAY_HEIGHT", kVegTargetRayHeight, false},
    {"SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_AGE", kVegForageRemovalAge, false},
    {"SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_SHORTFALL", kVegForageShortfall, false},
    {"SEG_SIM_DAY_P_UPTAKE", kVegPUptake, false},
};
constexpr int kDailyCount = sizeof(kDailyOutputs) / sizeof(kDailyOutputs[0]);

/// The per-segment outputs: the five start-of-rotation values, then the energy use.
constexpr const char* kSegmentOutputs[] = {"SEG_INIT_CANOPY_COVER",   "SEG_INIT_CANOPY_HEIGHT",
                                           "SEG_INIT_ROOTMASS",       "SEG_INIT_VEGETATION_N",
                                           "SEG_INIT_VEG_RIDGE_HEIGHT", "SEG_MOD_VEG_ENERGY_USAGE"};
constexpr int kSegmentCount = 6;

/// The combination parameters of the cell branch, with the unit both sides are read and
/// stored in (each output's own).
struct CellCopy {
    const char* output;
    const char* comboParam;
    const char* unit;
};
constexpr CellCopy kCellCopies[] = {
    {"SEG_SIM_DAY_CANOPY_COVER", "MAN_DAY_CANOPY_COVER", "U_PERCENT"},
    {"SEG_SIM_DAY_LIVE_SURF_COVER", "MAN_DAY_LIVE_SURF_COVER", "U_PERCENT"},
    {"SEG_SIM_DAY_CANOPY_HEIGHT", "MAN_DAY_CANOPY_HEIGHT", "U_FOOT"},
    {"SEG_SIM_DAY_ROOTMASS", "MAN_DAY_ROOTMASS", "U_POUND_P_AC"},
    {"SEG_SIM_DAY_LIVE_BIOMASS", "MAN_DAY_LIVE_BIOMASS", "U_POUND_P_AC"},
    {"SEG_SIM_DAY_BIRTH_SHADE_FRAC", "MAN_DAY_BIRTH_SHADE_FRAC", "U_FRACTION"},
    {"SEG_SIM_DAY_BIRTH_RATE", "MAN_DAY_BIRTH_RATE", "U_LB_P_AC_DAY"},
    {"SEG_SIM_DAY_TOTAL_LIVE_ABOVEGROUND_BIOMASS", "MAN_DAY_TOTAL_LIVE_ABOVEGROUND_BIOMASS", "U_POUND_P_AC"},
    {"SEG_SIM_DAY_RES_ADD_TO_STANDING", "MAN_DAY_RES_ADD_TO_STANDING", nullptr},
    {"SEG_SIM_DAY_RES_ADD_TO_FLAT", "MAN_DAY_RES_ADD_TO_FLAT", nullptr},
    {"SEG_SIM_DAY_RES_ADD_TO_ROOTMASS", "MAN_DAY_RES_ADD_TO_ROOTMASS", nullptr},
    {"SEG_SIM_DAY_WOODY_ROOT_RES_ADD", "MAN_DAY_WOODY_ROOT_RES_ADD", nullptr},
    {"SEG_SIM_DAY_PERENN_VEG_BIOMASS_REMOVAL_RATE", "MAN_DAY_PERENN_VEG_BIOMASS_REMOVAL_RATE", "U_LB_P_AC_DAY"},
    {"SEG_SIM_DAY_STANDARD_VEG_BIOMASS_REMOVAL_RATE", "MAN_DAY_STANDARD_VEG_BIOMASS_REMOVAL_RATE", "U_LB_P_AC_DAY"},
    {"SEG_SIM_DAY_PERENN_VEG_LIVE_HARVEST_RATE", "MAN_DAY_PERENN_VEG_LIVE_HARVEST_RATE", "U_LB_P_AC_DAY"},
    {"SEG_SIM_DAY_PERENN_VEG_RES_HARVEST_RATE", "MAN_DAY_PERENN_VEG_RES_HARVEST_RATE", "U_LB_P_AC_DAY"},
    {"SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", "MAN_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", "U_LB_P_AC_DAY"},
    {"SEG_SIM_DAY_PERENN_VEG_HARV_ON_OR_OFF", "MAN_DAY_PERENN_VEG_FORAGE_HARV_ON_OR_OFF", "U_NONE"},
    {"SEG_SIM_DAY_PERENN_VEG_LIVE_HEIGHT", "MAN_DAY_PERENN_VEG_FORAGE_LIVE_HT", "U_INCH"},
    {"SEG_SIM_DAY_PERENN_VEG_LIVE_HEIGHT_PRE_FORAGE", "MAN_DAY_PERENN_LIVE_HT_PRE_FORAGE", "U_INCH"},
    {"SEG_SIM_DAY_PERENN_VEG_RES_HEIGHT", "MAN_DAY_PERENN_VEG_RES_HT", "U_INCH"},
    {"SEG_SIM_DAY_PERENN_VEG_RAY_HEIGHT", "MAN_DAY_PERENN_VEG_RAY_HT", "U_NONE"},
    {"SEG_SIM_DAY_PERENN_VEG_TARGET_RAY_HEIGHT", "MAN_DAY_PERENN_VEG_TARGET_RAY_HT", "U_NONE"},
    {"SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_AGE", "MAN_DAY_PERENN_VEG_FORAGE_REMOVAL_AGE", "U_DAYS"},
    {"SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_SHORTFALL", "MAN_DAY_PERENN_VEG_FORAGE_SHORTFALL", "U_LB_P_AC_DAY"},
    {"SEG_SIM_DAY_P_UPTAKE", "MAN_DAY_P_UPTAKE", "U_POUND_P_AC"},
    {"SEG_SIM_DAY_VEG_RIDGE_HEIGHT", "MAN_DAY_VEG_RIDGE_HEIGHT", "U_INCH"},
    {"SEG_SIM_DAY_VEGETATION_N", "MAN_DAY_VEGETATION_N", "U_NONE"},
};

/// The cell branch: the daily outputs from the cells' combinations; the start-of-rotation
/// values and the energy use keep theirs, the retardance class gets the no value and the live
/// names the empty text (a combination lists no names).
int FromCells(CSubObj* slope) {
    if (!CSubObj::IsType(SlopeSimulationObj(slope), "SIMULATION_OBJ")) return -1;
    RArray<CAttr*> outputs;
    if (CFn* fn = GetCurrentCalcFn()) fn->GetAffectedAttrs(outputs);
    int result = 0;
    for (const CellCopy& copy : kCellCopies) {
        // A missing output is reported by SizedOutput and left out.
        CAttr* output = SizedOutput(copy.output);
        if (!output) continue;
        const int copied = SlopeCellsSetDaily(copy.comboParam, output, copy.unit, copy.unit, -1, 1.0, outputs, slope);
        if (copied < 0) return -1;
        result |= copied;
    }
    for (const char* kept : kSegmentOutputs) PtrArrayRemove(outputs, GetOutputParam(kept));
    AttrsSetNoValue(outputs, result);
    return result;
}

/// The inputs of the segment branch, read once per run.
SegManInputs ReadSlopeInputs(CSubObj* slope) {
    SegManInputs in = SegManInputsRead(slope);
    for (const char* input : {"#RD:SLOPE_YIELD_INPUTS_PTR:YIELD_INPUTS_YIELD", "#RD:SLOPE_YIELD_INPUTS_PTR:YIELD_INPUTS_LAYER_NUM",
                              "#RD:SLOPE_RES_INPUTS_PTR:SLOPE_RES_INPUTS_RES_AMT"})
        GetParam(input, slope);
    return in;
}

/// One segment's computation.
struct SegmentRun {
    CVegWalkSource source;
    CVegInstance instance;
    CVegWalkCarry carry;
};

/// A rotation of cycle days from the day start: the silent spin-up passes, the written pass
/// and the copies of its rows to the later cycles and the days after the last whole cycle.
bool WalkRotation(SegmentRun& run, int cycle, int start, CVegDaySeries& out) {
    const int days = out.Days();
    CPerennialMeasures previous;
    const int maxPasses = VegetationState::Get().bounds.spinUpPasses;
    for (int passes = 0; passes < maxPasses;) {
        int day = start;
        if (!SegSimDaysVegTimeline(run.source, run.instance, cycle, day, days, run.carry, false, true, nullptr))
            return false;
        if (run.instance.whereGetValues != kPerennialApplied) break;
        const CPerennialMeasures current = PerennialMeasuresOf(*run.instance.perennState);
        const double change = PerennialLargestChange(previous, current);
        previous = current;
        if (!(change > kPerennialSettledChange)) break;
        if (++passes >= maxPasses) VegLoopBoundReached("perennial spin-up", run.instance.vegetation);
    }
    int day = start;
    if (!SegSimDaysVegTimeline(run.source, run.instance, cycle, day, days, run.carry, true, true, &out)) return false;
    out.CopyCycle(start, cycle);
    return true;
}

/// Writes the segment's buffer into its columns of the outputs; the OR of the stores.
int WriteSegment(const std::vector<CAttr*>& daily, CVegDaySeries& out, int segment) {
    int result = 0;
    for (int k = 0; k < kDailyCount; ++k) {
        CAttr* attr = daily[k];
        if (!attr || segment >= attr->Dims().GetSize(1)) continue;
        result |= WriteDayColumn(attr, out, kDailyOutputs[k].column, kDailyOutputs[k].text, segment);
    }
    return result;
}

/// Stores one value of a per-segment output; 0 for a missing output or segment.
int StoreSegmentValue(CAttr* attr, int segment, double value) {
    if (!attr || segment >= attr->GetCount()) return 0;
    return attr->SetFloat(value, segment, 0, kVariantInterval, nullptr) > 0;
}

class CSegmentBranch {
public:
    CSegmentBranch(CSubObj* slope) : m_slope(slope), m_in(ReadSlopeInputs(slope)) {
        for (const DailyOutput& output : kDailyOutputs) m_daily.push_back(SizedOutput(output.name));
        for (const char* name : kSegmentOutputs) m_segment.push_back(SizedOutput(name));
    }

    int Run();

private:
    bool Reuse(int s, CSubObj* management, bool rotation, int& result);
    bool Compute(int s, int layer, CSubObj* management, bool rotation, int& result);

    CSubObj* m_slope;
    SegManInputs m_in;
    std::vector<CAttr*> m_daily;
    std::vector<CAttr*> m_segment;
};

bool CSegmentBranch::Reuse(int s, CSubObj* management, bool rotation, int& result) {
    const int days = m_in.days;
    for (int k = 0; k < kDailyCount; ++k) {
        int copied = 0;
        auto copy = kDailyOutputs[k].text ? SegSimDayCopyStrFromSameManSeg : SegSimDayCopyFromSameManSeg;
        const int stored =
            copy(days, s, rotation, m_in.segMan, management, m_in.segManLayer, m_in.yrsOffset, copied, m_daily[k]);
        if (!copied) return false;
        if (stored > 0) result |= stored;
    }
    const int source =
        SegSimDaySameManSource(days, s, rotation, m_in.segMan, management, m_in.segManLayer, m_in.yrsOffset);
    for (CAttr* attr : m_segment)
        if (attr && source >= 0 && source < attr->GetCount())
            result |= StoreSegmentValue(attr, s, attr->GetFloat(source, 0, kVariantInterval, nullptr));
    return true;
}

bool CSegmentBranch::Compute(int s, int layer, CSubObj* management, bool rotation, int& result) {
    const int days = m_in.days;
    SegmentRun run;
    run.source.slope = m_slope;
    run.source.segment = s;
    run.source.management = management;
    run.source.managementName = m_in.segMan->GetStr(s);
    CVegDaySeries out(days);

    const int cycle = WholeOr(m_in.daysInMan, layer, nullptr, 0);
    if (rotation && cycle < 1) {
        AppMessageBox("MB_VEG_NO_ROTATION_LENGTH", std::to_string(layer + 1).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
        rotation = false;
    }
    if (rotation) {
        const int offset = std::max(0, WholeOr(m_in.yrsOffset, layer, nullptr, 0));
        const long long start = static_cast<long long>(offset) * 365 +
                                WholeOr(m_in.firstOpDay, layer, nullptr, 0) - m_in.firstOpFirstMan;
        const int first = PositiveMod(start, days);
        // The simulation's last day holds the copy of this day of the written cycle.
        run.source.startValuesDay = PositiveMod(static_cast<long long>(days) - 1 - first, days) % cycle;
        if (!WalkRotation(run, cycle, first, out)) return false;
    } else {
        if (m_in.rotationChoice && m_in.rotationChoice->GetStr(layer) == "NO_WITH_MERGE")
            run.source.management = m_in.mergeMan ? m_in.mergeMan->GetObj(layer) : nullptr;
        int day = PositiveMod(WholeOr(m_in.simDayStart, layer, nullptr, 0), days);
        if (!SegSimDaysVegTimeline(run.source, run.instance, days, day, days, run.carry, true, false, &out))
            return false;
    }

    result |= WriteSegment(m_daily, out, s);
    const CVegWalkCarry& c = run.carry;
    const double energy = run.instance.perennState->energyUseTotal;
    const double values[kSegmentCount] = {c.initCanopyCover, c.initCanopyHeight, c.initRootMass,
                                          c.initVegetationN, c.initRidgeHeight,  energy > kZeroBelow ? energy : 0};
    for (int k = 0; k < kSegmentCount; ++k) result |= StoreSegmentValue(m_segment[k], s, values[k]);
    return true;
}

int CSegmentBranch::Run() {
    // Without days there is nothing to walk or write.
    if (m_in.days < 1 || !m_in.segMan) return 0;
    int result = 0;
    for (int s = 0, n = m_in.segMan->GetCount(); s < n; ++s) {
        const int layer = WholeOr(m_in.segManLayer, s, nullptr, 0);
        CSubObj* management = m_in.segMan->GetObj(s);
        const bool rotation = m_in.rotationChoice && m_in.rotationChoice->GetStr(layer) == "YES";
        if (Reuse(s, management, rotation, result)) continue;
        if (!Compute(s, layer, management, rotation, result)) return -1;
    }
    return result;
}

}  // namespace

int FnSegSimDaysVegParams(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    const std::string approach = GetParamStr("SLOPE_APPROACH", slope, 0);
    GetParam("SLOPE_SIM_HAS_CHANGED", slope);
    if (approach == "SLOPE_APPROACH_BY_CELL") return FromCells(slope);

    int result = CSegmentBranch(slope).Run();
    if (result < 0) return -1;
    // The residue functions read the residue texts: they run again even where no text changed.
    if (CAttr* standing = GetOutputParam("SEG_SIM_DAY_RES_ADD_TO_STANDING")) {
        standing->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        standing->Changed(0);
    }
    if (CFn* fn = GetCurrentCalcFn()) {
        CStringArray prefixes;
        prefixes.Add("VEG_CANOPY_MASS_OVERALL_MAX_CANOPY");
        fn->RemoveInputsByPrefix(prefixes);
    }
    return result;
}
