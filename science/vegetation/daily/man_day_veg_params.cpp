// FnManDayVegParams: a combination's daily vegetation values by management day. The passes
// share one vegetation instance and the previous day's total biomass; each output's day column
// is written once, after the last pass.
#include "science/vegetation/daily/man_day_veg_params.h"

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/daily/yield_input_rows.h"
#include "science/vegetation/veg_state.h"

namespace {

// Compared with the instance's whereGetValues after each pass. On an exact match the perennial
// measures decide whether to walk again; any other value counts as no change.
constexpr const char* kPerennialApplied = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";

/// A daily output and its buffer column: a number column, or a text column when text.
struct ComboOutput {
    const char* name;
    int column;
    // Picks SetStr or SetFloat in ExternalValues and is passed to WriteDayColumn with the column,
    // so it must agree with the kind of column named beside it.
    bool text;
};

// The row order matters: FnManDayVegParams collects its outputs in this order, and later loops
// pair outputs[k] with kOutputs[k]. A new row is thereby sized, filled and reset without further
// code.
constexpr ComboOutput kOutputs[] = {
    {"MAN_DAY_CANOPY_COVER", kVegCanopyCover, false},
    {"MAN_DAY_LIVE_SURF_COVER", kVegLiveSurfCover, false},
    {"MAN_DAY_CANOPY_HEIGHT", kVegCanopyHeight, false},
    {"MAN_DAY_ROOTMASS", kVegRootMass, false},
    {"MAN_DAY_RES_ADD_TO_ROOTMASS", kVegResRoots, true},
    {"MAN_DAY_WOODY_ROOT_RES_ADD", kVegResWoodyRoots, true},
    {"MAN_DAY_RES_ADD_TO_STANDING", kVegResStanding, true},
    {"MAN_DAY_RES_ADD_TO_FLAT", kVegResFlat, true},
    {"MAN_DAY_LIVE_BIOMASS", kVegLiveBiomass, false},
    {"MAN_DAY_BIRTH_SHADE_FRAC", kVegBirthShadeFrac, false},
    {"MAN_DAY_BIRTH_RATE", kVegBirthRate, false},
    {"MAN_DAY_TOTAL_LIVE_ABOVEGROUND_BIOMASS", kVegTotalLiveAboveground, false},
    {"MAN_DAY_STANDARD_VEG_BIOMASS_REMOVAL_RATE", kVegStandardRemovalRate, false},
    {"MAN_DAY_PERENN_VEG_BIOMASS_REMOVAL_RATE", kVegPerennRemovalRate, false},
    {"MAN_DAY_PERENN_VEG_FORAGE_REMOVAL_AGE", kVegForageRemovalAge, false},
    {"MAN_DAY_PERENN_VEG_FORAGE_SHORTFALL", kVegForageShortfall, false},
    {"MAN_DAY_P_UPTAKE", kVegPUptake, false},
    {"MAN_DAY_PERENN_VEG_LIVE_HARVEST_RATE", kVegLiveHarvestRate, false},
    {"MAN_DAY_PERENN_VEG_RES_HARVEST_RATE", kVegResHarvestRate, false},
    {"MAN_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", kVegTotalHarvestRate, false},
    {"MAN_DAY_PERENN_VEG_FORAGE_HARV_ON_OR_OFF", kVegHarvestOnOff, false},
    {"MAN_DAY_PERENN_VEG_FORAGE_LIVE_HT", kVegLiveHeight, false},
    {"MAN_DAY_PERENN_LIVE_HT_PRE_FORAGE", kVegLiveHeightPreForage, false},
    {"MAN_DAY_PERENN_VEG_RES_HT", kVegResHeight, false},
    {"MAN_DAY_PERENN_VEG_RAY_HT", kVegRayHeight, false},
    {"MAN_DAY_PERENN_VEG_TARGET_RAY_HT", kVegTargetRayHeight, false},
};

/// An external combination: the first value of every output 0 or the empty text.
int ExternalValues(const std::vector<CAttr*>& outputs) {
    int result = 0;
    for (size_t k = 0; k < outputs.size(); ++k) {
        CAttr* attr = outputs[k];
        // A null entry is skipped here rather than left out of the list, which would shift the
        // pairing with kOutputs.
        if (!attr || attr->GetCount() < 1) continue;
        if (kOutputs[k].text)
            result |= attr->SetStr("", 0, 0, kVariantInterval, nullptr) > 0;
        else
            result |= attr->SetFloat(0, 0, 0, kVariantInterval, nullptr) > 0;
    }
    return result;
}

/// The passes of the walk until the rotation has settled; false when a pass failed.
bool WalkPasses(const CVegWalkSource& source, bool rotation, CVegInstance& instance, CVegDaySeries& out) {
    // Declared outside the loop so that a pass starts from what the one before it left. The same
    // series is handed to every pass, and the caller stores it only once the loop has ended.
    CVegWalkCarry carry;
    CComboPasses passes(rotation);
    do {
        // The state behind perennState is read after every successful pass, even for vegetation
        // that is not perennial, so it must be set by then.
        if (!ManDaysVegTimeline(source, instance, carry, out)) return false;
    } while (passes.Another(instance.whereGetValues == kPerennialApplied, PerennialMeasuresOf(*instance.perennState),
                            instance.vegetation));
    return true;
}

}  // namespace

// Decides after a finished pass whether to walk again. Without a rotation one pass is enough. With
// one, passes repeat until the perennial measures settle, and then once more if m_oneMore is still
// set. For example, with m_oneMore set and a bound above 2, vegetation that is not perennial has
// change 0: pass 1 asks for another, pass 2 ends the walk.
bool CComboPasses::Another(bool perennial, const CPerennialMeasures& measures, CSubObj* vegetation) {
    ++m_passes;
    if (!m_rotation) return false;
    double change = 0;
    if (perennial) {
        change = PerennialLargestChange(m_previous, measures);
        m_previous = measures;
    }
    // Written as a negation so that a change that is not a number counts as settled and cannot
    // keep the loop going.
    const bool settled = !(change > kPerennialSettledChange);
    // The bound is tested first, so it also cuts off the extra pass; it is reported only when the
    // values were still moving.
    if (m_passes >= VegetationState::Get().bounds.spinUpPasses) {
        if (!settled) VegLoopBoundReached("perennial spin-up", vegetation);
        return false;
    }
    if (!settled) return true;
    if (!m_oneMore) return false;
    // Used up once: if the extra pass unsettles the values, the walk goes on, but the next settled
    // pass ends it.
    m_oneMore = false;
    return true;
}

// Returns -1 without a combination or when a pass fails, else the OR of the stores. On a failed
// pass the daily columns are not written, though MAN_DAY_BIOMASS_HT already is.
int FnManDayVegParams(CAttr* /*trigger*/, CSubObj* combo) {
    if (!combo) return -1;
    std::vector<CAttr*> outputs;
    for (const ComboOutput& output : kOutputs) outputs.push_back(SizedOutput(output.name, combo));
    // Nothing computes it: 0 on every day.
    int result = WriteEvery(SizedOutput("MAN_DAY_BIOMASS_HT", combo), 0, nullptr);
    if (GetParamStr("COMBO_TYPE", combo, 0) == "COMBO_TYPE_EXTERNAL") return result | ExternalValues(outputs);

    CSubObj* instance = GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo);
    CAttr* managementPtr = instance ? GetParam("MAN_INSTANCE_MAN_PTR", instance) : nullptr;
    // A missing instance, or any choice other than exactly NO, counts as a rotation and allows
    // repeated passes.
    const bool rotation = !instance || GetParamStr("MAN_INSTANCE_MAN_ROTATION_CHOICE", instance, 0) != "NO";
    if (instance)
        for (const char* input : {"#RD:MAN_INSTANCE_YIELD_INPUTS_PTR:YIELD_INPUTS_YIELD",
                                  "#RD:MAN_INSTANCE_RES_INPUTS_PTR:SLOPE_RES_INPUTS_RES_AMT"})
            GetParam(input, instance);
    CAttr* manDays = GetParam("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);

    CVegWalkSource source;
    source.combo = combo;
    source.management = ObjectAt(managementPtr, 0);
    source.managementName = YieldInputsManagementName(managementPtr, 0);
    CVegDaySeries out(manDays ? manDays->GetSize() : 0);
    {
        // The instance lives only for the passes; the series is declared outside this block
        // because the stores below still need it.
        CVegInstance vegetation;
        if (!WalkPasses(source, rotation, vegetation, out)) return -1;
    }
    for (size_t k = 0; k < outputs.size(); ++k)
        result |= WriteDayColumn(outputs[k], out, kOutputs[k].column, kOutputs[k].text, 0);

    // The residue functions read the residue texts: they run again even where no text changed.
    for (size_t k = 0; k < outputs.size(); ++k) {
        // Of the four text outputs only MAN_DAY_RES_ADD_TO_STANDING gets past this test. The loop
        // follows the stores, so functions run by the change find every column already written.
        if (!outputs[k] || !kOutputs[k].text || kOutputs[k].column != kVegResStanding) continue;
        outputs[k]->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        outputs[k]->Changed(0);
    }
    return result;
}

ORVIX_REGISTER_FN(FnManDayVegParams);
