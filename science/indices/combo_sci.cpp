// The soil conditioning index of a combination, each function on one combination.
#include "science/indices/combo_sci.h"

#include <initializer_list>
#include <map>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/indices/index_params.h"
#include "science/indices/soil_cond_index.h"
#include "science/management/sized_labels.h"
#include "science/simulation/sim_cells.h"

namespace {

// DaySum reads each organic mass series in this one unit, so the five sums of the organic matter
// subfactor can be added together.
constexpr const char* kMass = "U_POUND_P_AC";

bool IsExternal(CSubObj* combo) { return GetParamStr("COMBO_TYPE", combo, 0) == "COMBO_TYPE_EXTERNAL"; }

/// The outputs of the running function, found once.
std::vector<CAttr*> Outputs(CSubObj* combo, std::initializer_list<const char*> names) {
    // The attributes come back in the order of the names, and the callers address them by
    // position, so outputs[0] is the first name listed. Reordering a list means renumbering the
    // stores that use it.
    std::vector<CAttr*> outputs;
    for (const char* name : names) outputs.push_back(FnOutput(name, combo));
    return outputs;
}

/// When the combination may not be calculated now, its outputs take the no value, the
/// not-ready message is shown and true is returned.
bool NotReady(CSubObj* combo, const std::vector<CAttr*>& outputs, int& result) {
    // Each calculation calls this before it reads an input. The write results are or-ed into the
    // caller's result, which the caller returns at once when this gives true.
    if (SimObjReadyToCalc(combo, 0, 0)) return false;
    SimNotReadyReport(combo);
    for (CAttr* out : outputs) result |= WriteEvery(out, kNoValueFloat, nullptr);
    return true;
}

void ReportNoDays(CSubObj* combo) {
    AppMessageBox("MB_SCI_NO_COMBO_DAYS", CSubObj::GetFilename(combo).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
}

/// Whether the catalog lists every input named; the first it lacks is reported once.
bool InputsListed(CSubObj* combo, std::initializer_list<const char*> names) {
    // The search stops at the first name the catalog lacks, so a call shows at most one message
    // even when several inputs are missing.
    for (const char* name : names)
        if (!ParamIsListed(name, nullptr)) {
            AppMessageBox("MB_SCI_COMBO_INPUT_MISSING", name, CSubObj::GetFilename(combo).c_str(), MSG_ONCE_PER_ARGS, 0);
            return false;
        }
    return true;
}

/// The sum of a combination's daily series over its first days.
double DaySum(CSubObj* combo, const char* name, int days) {
    double total = 0;
    for (double value : DayColumnView(GetParam(name, combo), 0, days, kMass)) total += value;
    return total;
}

}  // namespace

// The order of the tests matters: readiness first, then the external case, which needs no daily
// data, then the inputs and the day count. The day count is tested before the division, so an
// empty simulation gives the no value instead of a division by zero. Days of 0.2, 0 and 0.4 give
// 0.6 / 3 = 0.2.
int FnComboDetach(CAttr*, CSubObj* combo) {
    if (!combo) return -1;
    const std::vector<CAttr*> outputs = Outputs(combo, {"COMBO_DETACH"});
    int result = 0;
    if (NotReady(combo, outputs, result)) return result;
    if (IsExternal(combo)) return StoreOutputValue(outputs[0], 0, nullptr);
    if (!InputsListed(combo, {"COMBO_DAY_IN_SIM", "SIM_DAY_DETACH"})) return StoreOutputValue(outputs[0], kNoValueFloat, nullptr);
    CAttr* dayInSim = GetParam("COMBO_DAY_IN_SIM", combo);
    const int days = DimRows(dayInSim);
    if (days < 1) {
        ReportNoDays(combo);
        return StoreOutputValue(outputs[0], kNoValueFloat, nullptr);
    }
    double total = 0;
    for (double value : DayColumnView(GetParam("SIM_DAY_DETACH", combo), 0, days, nullptr)) total += value;
    return StoreOutputValue(outputs[0], total / days, nullptr);
}

int FnComboSCIFOSubfactor(CAttr*, CSubObj* combo) {
    if (!combo) return -1;
    const std::vector<CAttr*> outputs = Outputs(combo, {"COMBO_SCI_FO_SUBFACTOR", "COMBO_SCI_STIR_VAL"});
    int result = 0;
    if (NotReady(combo, outputs, result)) return result;
    // The bitwise or runs both stores. A logical or would skip the second one whenever the first
    // returned a nonzero result, and the STIR output would keep its old value.
    if (IsExternal(combo)) return StoreOutputValue(outputs[0], kNoValueFloat, nullptr) | StoreOutputValue(outputs[1], kNoValueFloat, nullptr);
    // The management is reached in two steps, from the combination to its management instance and
    // from there to the management. A missing instance leaves the management null, and that null
    // is what SciStirPerYear receives.
    CSubObj* instance = ObjectAt(GetParam("COMBO_MAN_INSTANCE_OBJ_PTR", combo), 0);
    CSubObj* management = instance ? ObjectAt(GetParam("MAN_INSTANCE_MAN_PTR", instance), 0) : nullptr;
    const double stir = SciStirPerYear(management);
    return StoreOutputValue(outputs[0], SciFieldOpsSubfactor(stir), nullptr) | StoreOutputValue(outputs[1], stir, nullptr);
}

int FnComboSCIERSubfactor(CAttr*, CSubObj* combo) {
    if (!combo) return -1;
    const std::vector<CAttr*> outputs = Outputs(combo, {"COMBO_SCI_ER_SUBFACTOR"});
    int result = 0;
    if (NotReady(combo, outputs, result)) return result;
    if (IsExternal(combo)) return StoreOutputValue(outputs[0], 0, nullptr);
    // Water and wind erosion are read in the same unit, tons per acre per year, because the
    // subfactor is formed from the two together. COMBO_DETACH is the output of FnComboDetach, so
    // its value has to be formed first.
    const double detachment = ValueAt(GetParam("COMBO_DETACH", combo), 0, "U_TON_P_AC_YR", 0);
    const double wind = ValueAt(GetParam("COMBO_SCI_WIND_EROSION", combo), 0, "U_TON_P_AC_YR", 0);
    return StoreOutputValue(outputs[0], SciErosionSubfactor(detachment, wind), nullptr);
}

// Two means over the same management days feed the subfactor: the organic mass and the texture
// factor of the soil of each day. Unlike the detachment, FO and ER functions, this one has no
// branch for external combinations, which take the same path as the others.
int FnComboSCIOMSubfactor(CAttr*, CSubObj* combo) {
    if (!combo) return -1;
    const std::vector<CAttr*> outputs = Outputs(combo, {"COMBO_SCI_OM_SUBFACTOR"});
    int result = 0;
    if (NotReady(combo, outputs, result)) return result;
    if (!InputsListed(combo, {"MAN_DAY_SOIL_PTR", "MAN_DAY_FULL_DEPTH_BURIED_RES", "MAN_DAY_PLU_DEPTH_DEAD_ROOTS",
                              "MAN_DAY_PLU_DEPTH_LIVE_ROOTS", "MAN_DAY_STAND_MASS_SUM", "MAN_DAY_COVER_MASS_SUM"}))
        return StoreOutputValue(outputs[0], kNoValueFloat, nullptr);
    CAttr* manDays = GetParam("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    const int days = DimRows(manDays);
    if (days < 1) {
        ReportNoDays(combo);
        return StoreOutputValue(outputs[0], kNoValueFloat, nullptr);
    }
    CAttr* soils = GetParam("MAN_DAY_SOIL_PTR", combo);
    // The texture factor is kept per soil object, so the texture name is looked up once for each
    // distinct soil and not once for each day.
    std::map<CSubObj*, double> textureFactors;
    double factors = 0;
    for (int i = 0; i < days; ++i) {
        CSubObj* soil = ObjectAt(soils, i);
        auto found = textureFactors.find(soil);
        if (found == textureFactors.end())
            found = textureFactors.emplace(soil, SciTextureFactor(TextAt(GetParam("TEXTURE_NAME", soil), 0))).first;
        // Adding the factor once per day weights each soil by the days it is in place. A soil with
        // factor 1.0 on two days and one with 0.4 on a third give 2.4 / 3 = 0.8.
        factors += found->second;
    }
    // The five series are summed over all days into one total and divided by the days once at the
    // end, which equals the mean of the daily totals. A total of 3000 over 2 days gives 1500.
    double mass = 0;
    for (const char* name : {"MAN_DAY_FULL_DEPTH_BURIED_RES", "MAN_DAY_PLU_DEPTH_DEAD_ROOTS", "MAN_DAY_PLU_DEPTH_LIVE_ROOTS",
                             "MAN_DAY_STAND_MASS_SUM", "MAN_DAY_COVER_MASS_SUM"})
        mass += DaySum(combo, name, days);
    return StoreOutputValue(outputs[0], SciOrganicMatterSubfactor(mass / days, factors / days), nullptr);
}

int FnComboSCIResult(CAttr*, CSubObj* combo) {
    if (!combo) return -1;
    const std::vector<CAttr*> outputs = Outputs(combo, {"COMBO_SCI_RESULT"});
    int result = 0;
    if (NotReady(combo, outputs, result)) return result;
    // The subfactors are outputs of the three functions above, read back by name, so they have to
    // be current before the index is formed. No external case is needed here, since the no value
    // of the FO subfactor goes into SciWeighted like any other input.
    auto subfactor = [&](const char* name) { return ValueAt(GetParam(name, combo), 0, nullptr, 0); };
    return StoreOutputValue(outputs[0], SciWeighted(subfactor("COMBO_SCI_OM_SUBFACTOR"), subfactor("COMBO_SCI_FO_SUBFACTOR"),
                                         subfactor("COMBO_SCI_ER_SUBFACTOR")), nullptr);
}
