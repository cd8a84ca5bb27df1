// The soil movement of a slope by cells: the combination copies and cell copies into the segment
// outputs, the bins of the first cell's combination and the cells' daily class composition, each
// output stored in one write.
#include "science/erosion/soil_move_cells.h"

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/seg_state.h"
#include "science/common/values.h"
#include "science/erosion/seg_detach.h"
#include "science/simulation/sim_cells.h"
#include "science/slope/slope_cells.h"

namespace {

// Loads in this unit are per foot of width, while the cell unit below counts the whole cell, so
// the two can't be swapped without the cell's width.
constexpr const char* kLoadUnit = "U_POUND_P_FT";
constexpr const char* kCellUnit = "U_POUND_P_DAY";

// One row of a copy table, shared by the daily copies and the bin copies: the value is read from
// the combination and written to the output in the same unit, so no conversion factor appears in
// the tables.
struct ComboCopy {
    const char* comboParam;
    const char* output;
    const char* unit;
};
/// The combinations' daily values, each read and written in its unit (null: the catalog unit).
constexpr ComboCopy kComboCopies[] = {
    {"SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_NET", "SEG_SIM_DAY_DETACHMENT_RATE_NET", "U_LB_P_FT2"},
    {"SIM_DAY_SDR", "SEG_SIM_DAY_SDR", "U_FRACTION"},
    {"SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM", "SEG_SIM_DAY_DESIGN_STORM_SED_LOAD", kLoadUnit},
    {"SIM_DAY_DESIGN_STORM_SED_LOAD_TOP", "SEG_SIM_DAY_DESIGN_STORM_SED_LOAD_TOP", kLoadUnit},
    {"SIM_DAY_TOTAL_POTENTIAL_PRODUCTION", "SEG_SIM_DAY_TOTAL_POTENTIAL_PRODUCTION", kLoadUnit},
    {"SIM_DAY_ERODING_FRACTION", "SEG_SIM_DAY_ERODING_FRACTION", nullptr},
    {"SIM_DAY_DEPOS_LENGTH_IN_CELL", "SEG_SIM_DAY_DEPOS_LENGTH_IN_SEG", "U_FOOT"},
    {"SIM_DAY_DESIGN_STORM_SED_POTENTIAL", "SEG_SIM_DAY_DESIGN_STORM_SED_POTENTIAL", kLoadUnit},
    {"SIM_DAY_SED_SA_DIA", "SEG_SIM_DAY_SED_SA_DIA", "U_MICRON"},
    {"SIM_DAY_SED_LA_DIA", "SEG_SIM_DAY_SED_LA_DIA", "U_MICRON"},
    {"SIM_DAY_DESIGN_STORM_NET_DEPOS", "SEG_SIM_DAY_DESIGN_STORM_NET_DEPOS", kLoadUnit},
};

// Pairs an output with the description of its cell source, which SoilMoveFromCells hands on
// unchanged to SlopeSimulationCells.
struct CellCopy {
    const char* output;
    CellDailyCopy copy;
};
/// The cells' daily totals. The cell's load leaving counts over its whole width: per foot of
/// width it is divided by the cell's width.
const CellCopy kCellCopies[] = {
    {"SEG_SIM_DAY_SOIL_LOSS", {"CELL_SIM_DAY_SOIL_LOSS_RATE", "U_TON_P_AC", "U_TON_P_AC"}},
    {"SEG_SIM_DAY_SED_LOAD", {"CELL_SIM_DAY_TOTAL_SED_LOAD_OUT", kCellUnit, kLoadUnit, 1, "CELL_INITIAL_WIDTH", "U_FOOT"}},
    {"SEG_SIM_DAY_SED_DEL", {"CELL_SIM_DAY_DEL_PER_AREA", "U_TON_P_AC", "U_TON_P_AC"}},
    {"SEG_SIM_DAY_DEGRAD", {"CELL_SIM_DAY_DEGRADE_PER_AREA", "U_TON_P_AC", "U_TON_P_AC"}},
    {"SEG_SIM_DAY_DEGRAD_LOAD", {"CELL_SIM_DAY_DEGRADE", kLoadUnit, kLoadUnit}},
};

/// The bins of the first cell's combination, each read and written in its unit.
constexpr ComboCopy kBinCopies[] = {
    {"COMBO_SED_BIN_FALL_VEL", "SLOPE_SIZE_CLASS_BIN_FALL_VEL", "U_FT_P_SEC"},
    {"COMBO_SED_BIN_SPEC_GRAV", "SLOPE_SIZE_CLASS_BIN_SPEC_GRAV", nullptr},
    {"COMBO_SED_BIN_DIA", "SLOPE_SIZE_CLASS_BIN_DIA", "U_MM"},
};

/// The class composition: the share of the load, the bin's fall velocity and four make-ups.
constexpr const char* kFractionOut = "SEG_SIM_DAY_PARTICLE_FRAC";
constexpr const char* kFallVelocityOut = "SEG_SIM_DAY_SED_CLASS_FALL_VEL";
// The order clay, silt, sand, organic matter must match kCellParts: CopyComposition pairs the two
// arrays by index alone, so a swap in one would store silt as clay without any error.
constexpr const char* kPartOuts[4] = {"SEG_SIM_DAY_SED_CLASS_CLAY_FRAC", "SEG_SIM_DAY_SED_CLASS_SILT_FRAC",
                                      "SEG_SIM_DAY_SED_CLASS_SAND_FRAC", "SEG_SIM_DAY_SED_CLASS_OM_FRAC"};
// This mass is the divisor of the four masses below; all five are read in kCellUnit, so the unit
// cancels in the ratio.
constexpr const char* kCellMass = "CELL_SIM_DAY_SED_BIN_MASS";
constexpr const char* kCellParts[4] = {"CELL_SIM_DAY_SED_BIN_ORIG_CLAY", "CELL_SIM_DAY_SED_BIN_ORIG_SILT",
                                       "CELL_SIM_DAY_SED_BIN_ORIG_SAND", "CELL_SIM_DAY_SED_BIN_ORIG_OM"};

/// The bins of the first cell's combination; the no value where it cannot be found.
int CopyBins(CSubObj* firstCombo, int bins, RArray<CAttr*>& pending, bool& unresolved) {
    int result = 0;
    for (const ComboCopy& copy : kBinCopies) {
        CAttr* output = SizedOutput(copy.output);
        CAttr* source = firstCombo ? GetParamIfListed(copy.comboParam, firstCombo) : nullptr;
        // One missing source is enough to set the flag, and a later source that is found does not
        // clear it.
        unresolved = unresolved || !source;
        std::vector<double> values(bins, kNoValueFloat);
        // The loop does not run without a source, so the values keep the no value and are still
        // written, replacing whatever the output held.
        for (int j = 0; j < bins && source; ++j) values[j] = ValueAt(source, j, copy.unit, kNoValueFloat);
        if (output) result |= WriteValues(output, values, copy.unit);
        // Taken off the list so that the closing AttrsSetNoValue in SoilMoveFromCells does not
        // wipe what was just stored.
        PtrArrayRemove(pending, static_cast<const CAttr*>(output));
    }
    return result;
}

/// Each cell's daily class composition into its rows of the (day, segment) index.
int CopyComposition(CSubObj* slope, CSubObj* simulation, CAttr* names, CSubObj* firstCombo, int days, int classes,
                    RArray<CAttr*>& pending, bool& unresolved) {
    CAttr* fractionOut = SizedOutput(kFractionOut);
    CAttr* velocityOut = SizedOutput(kFallVelocityOut);
    CAttr* partOuts[4];
    for (int p = 0; p < 4; ++p) partOuts[p] = SizedOutput(kPartOuts[p]);
    const int cells = names ? names->GetCount() : 0;
    // The output's own first dimension sets the stride between classes; cells x days stands in
    // only when there is no output to ask.
    const int flats = fractionOut ? fractionOut->Dims().GetSize(0) : cells * days;
    const size_t size = static_cast<size_t>(flats) * classes;
    // Starting from 0 matters: a bin without mass is skipped further down and keeps velocity 0 and
    // four shares of 0.
    std::vector<double> fraction(size, 0.0), velocity(size, 0.0);
    std::vector<double> parts[4];
    for (std::vector<double>& part : parts) part.assign(size, 0.0);
    std::vector<double> binVelocity(classes, 0.0);
    CAttr* velocities = firstCombo ? GetParamIfListed("COMBO_SED_BIN_FALL_VEL", firstCombo) : nullptr;
    for (int k = 0; k < classes; ++k) binVelocity[k] = ValueAt(velocities, k, "U_FT_P_SEC", 0);
    for (int c = 0; c < cells; ++c) {
        CSubObj* cell = SimFindCellByName(simulation, names->GetStr(c).c_str(), true);
        CAttr* mass = cell ? GetParamIfListed(kCellMass, cell) : nullptr;
        CAttr* sources[4] = {};
        for (int p = 0; p < 4 && mass; ++p) sources[p] = GetParamIfListed(kCellParts[p], cell);
        // All five sources are needed. If one is missing, the segment gets the no value on its
        // days instead of a partial composition.
        const bool found = mass && sources[0] && sources[1] && sources[2] && sources[3];
        unresolved = unresolved || !found;
        for (int d = 0; d < days; ++d) {
            // Days run fastest, then segments, then classes. With 365 days, 3 segments and flats
            // 1095, day 10 of segment 2 is row 740, and its class 3 lies at 740 + 3 x 1095 = 4025.
            const int r = c * days + d;
            // The output may have fewer rows than cells x days. The row rises with the day, so the
            // cell's remaining days would be outside too.
            if (r >= flats) break;
            auto at = [&](int k) { return static_cast<size_t>(r) + static_cast<size_t>(k) * flats; };
            if (!found) {
                for (int k = 0; k < classes; ++k) {
                    fraction[at(k)] = velocity[at(k)] = kNoValueFloat;
                    for (std::vector<double>& part : parts) part[at(k)] = kNoValueFloat;
                }
                continue;
            }
            double total = 0;
            for (int k = 0; k < classes; ++k) {
                const double m = mass->GetFloat(d, k, kVariantInterval, kCellUnit);
                // Holds the raw mass for now; it can become a share only after the loop, when the
                // day's total is known.
                fraction[at(k)] = m;
                // Written as a negation so that a NaN mass is skipped as well; it also keeps the
                // division by m below away from zero.
                if (!(m > kZeroBelow)) continue;
                total += m;
                velocity[at(k)] = binVelocity[k];
                // A share of this bin's own mass, not of the whole load: 10 of clay in a bin of 40
                // gives 0.25.
                for (int p = 0; p < 4; ++p) parts[p][at(k)] = sources[p]->GetFloat(d, k, kVariantInterval, kCellUnit) / m;
            }
            // Masses of 30, 10 and 0 total 40 and become 0.75, 0.25 and 0. A day without load gets
            // 0 in each class, not a division by zero.
            for (int k = 0; k < classes; ++k) fraction[at(k)] = total > kZeroBelow ? fraction[at(k)] / total : 0;
        }
    }
    bool notFinite = ReplaceNonFinite(fraction.data(), static_cast<int>(size));
    // The call stands left of the || on purpose: the other way round, a flag already set would
    // skip the call and leave this array's non-finite values in place.
    notFinite = ReplaceNonFinite(velocity.data(), static_cast<int>(size)) || notFinite;
    for (std::vector<double>& part : parts) notFinite = ReplaceNonFinite(part.data(), static_cast<int>(size)) || notFinite;
    if (notFinite)
        AppMessageBox("MB_SOIL_MOVE_NOT_FINITE", CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    int result = 0;
    if (fractionOut) result |= WriteValues(fractionOut, fraction, "U_FRACTION");
    if (velocityOut) result |= WriteValues(velocityOut, velocity, "U_FT_P_SEC");
    for (int p = 0; p < 4; ++p)
        if (partOuts[p]) result |= WriteValues(partOuts[p], parts[p], "U_FRACTION");
    for (CAttr* output : {fractionOut, velocityOut, partOuts[0], partOuts[1], partOuts[2], partOuts[3]})
        PtrArrayRemove(pending, static_cast<const CAttr*>(output));
    return result;
}

}  // namespace

// Works by elimination: the function's affected outputs are listed first, each copy step takes its
// own off the list, and what remains is cleared at the end. A new copy step must therefore also
// remove its output from the list, before that last call.
int SoilMoveFromCells(CSubObj* slope) {
    CSubObj* simulation = slope ? GetParamPtr("SLOPE_SIMULATION_OBJ_PTR", slope) : nullptr;
    if (!simulation) return -1;
    GetParam("SIM_CELL_PTR", simulation);
    CAttr* names = GetParam("HILLSLOPE_SEG_CELL_NAMES", slope);
    RArray<CAttr*> pending;
    // Without a running function the list stays empty, and the closing step has nothing to clear.
    if (CFn* fn = GetCurrentCalcFn()) fn->GetAffectedAttrs(pending);
    int result = 0;
    bool unresolved = false;
    for (const ComboCopy& copy : kComboCopies) {
        const int copied = SlopeCellsSetDaily(copy.comboParam, SizedOutput(copy.output), copy.unit, copy.unit, 0, 1,
                                              pending, slope);
        // Only positive results are merged: OR-ing in a -1 would turn the whole result into -1,
        // which callers get when there is no simulation.
        if (copied > 0) result |= copied;
    }
    const int cells = names ? names->GetCount() : 0;
    const int days = GetParamSize("DAY_IN_SIM", slope);
    for (const CellCopy& copy : kCellCopies) {
        CAttr* output = SizedOutput(copy.output);
        const int copied = SlopeSimulationCells(slope, days, cells, copy.copy, output, unresolved);
        if (copied > 0) result |= copied;
        // SlopeSimulationCells is not given the list, so the removal happens here, unlike the
        // combination copies above, which pass it along.
        PtrArrayRemove(pending, static_cast<const CAttr*>(output));
    }
    const int classes = GetParamSize("SLOPE_NUM_SED_CLASSES", slope);
    // A count above 0 also proves that names is not null. With no segments, both pointers stay
    // null and CopyBins stores the no value for the bins.
    CSubObj* firstCell = cells > 0 ? SimFindCellByName(simulation, names->GetStr(0).c_str(), true) : nullptr;
    CSubObj* firstCombo = firstCell ? GetParamPtr("CELL_COMBO_PTR", firstCell) : nullptr;
    result |= CopyBins(firstCombo, classes, pending, unresolved);
    result |= CopyComposition(slope, simulation, names, firstCombo, days, classes, pending, unresolved);
    // A segment whose cell, or whose cell's values, cannot be found: told once for the run.
    if (unresolved)
        AppMessageBox("MB_SOIL_MOVE_BY_CELL_NOT_READY", CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS,
                      0);
    // What only the profile's own walk makes (the size-class detachment, the crude load and the
    // text of loads along deposition zones) holds no value of an earlier run.
    AttrsSetNoValue(pending, result);
    return result;
}
