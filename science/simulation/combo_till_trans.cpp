// Tillage translocation of a combination: the management days' masses from the operations'
// passes, the net over the simulation against the uphill combinations, and the cell's copy.
#include "science/simulation/combo_till_trans.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/till_trans_kit.h"
#include "science/common/values.h"
#include "science/simulation/combo_links.h"

namespace {

// Computes the soil mass that tillage moves along a chain of combinations on a slope, in steps
// that feed each other. FnManDayTillTrans spreads the operations of a management over its days,
// FnComboNetTillTrans maps those days onto the simulation days and balances what leaves against
// what arrives from uphill, and FnCellNetTillTrans hands the two sums to the cell. Data passes
// between them through the parameters they write and read, not through shared variables.
constexpr const char* kMassUnit = "U_POUND_P_FT";
constexpr const char* kDaily = "MAN_DAY_TILL_TRANS";
constexpr const char* kGradeUnit = "U_PERCENT_SLOPE";

std::string ComboType(CSubObj* combo) { return ChoiceOrDefault(GetParam("COMBO_TYPE", combo)); }

int StoreBoth(CAttr* net, CAttr* outgoing, double netValue, double outgoingValue) {
    int result = 0;
    if (net) result |= WriteEvery(net, netValue, kMassUnit);
    if (outgoing) result |= WriteEvery(outgoing, outgoingValue, kMassUnit);
    return result;
}

}  // namespace

int FnManDayTillTrans(CAttr*, CSubObj* combo) {
    CAttr* output = SizedOutput(kDaily, combo);
    if (!combo || !output) return 0;
    if (ComboType(combo) == "COMBO_TYPE_EXTERNAL") {
        WriteEvery(output, 0, kMassUnit);
        return 1;
    }
    CSubObj* instance = ObjectAt(GetParam("COMBO_MAN_INSTANCE_OBJ_PTR", combo), 0);
    if (!CSubObj::IsType(instance, "MAN_INSTANCE_OBJ")) {
        WriteEvery(output, kNoValueFloat, nullptr);
        return 0;
    }
    CSubObj* management = ObjectAt(GetParam("MAN_INSTANCE_MAN_PTR", instance), 0);
    const int n = GetParamSize("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    const double rowGrade = ValueOr(GetParam("COMBO_INITIAL_ROW_GRADE", combo), 0, kGradeUnit, 0);
    // The sign of the steepness is dropped while the row grade keeps its own, so a steepness of -6
    // percent is worked as 6.
    const double steep = std::fabs(ValueOr(GetParam("COMBO_INITIAL_STEEP", combo), 0, kGradeUnit, 0));
    const std::map<int, double> totals = TillTransDayTotals(ReadTillTransOps(management), rowGrade, steep);
    std::vector<double> days(static_cast<size_t>(n > 0 ? n : 0), 0.0);
    // An operation day at or past n is left out. FnManInstanceDayInMan gives a one-day simulation
    // a single management day, so there only a total on day 0 is kept.
    for (const auto& [day, total] : totals)
        if (day < n) days[static_cast<size_t>(day)] = total;
    // The totals are written in U_KG_P_M, whereas FnComboNetTillTrans asks for the same parameter
    // in kMassUnit.
    WriteValues(output, days, "U_KG_P_M");
    return 1;
}

int FnComboNetTillTrans(CAttr*, CSubObj* combo) {
    CAttr* net = FnOutput("COMBO_NET_TILL_TRANS", combo);
    CAttr* outgoing = FnOutput("COMBO_NET_TILL_TRANS_OUTGOING", combo);
    if (!combo) return 0;
    CSubObj* downhill = ObjectAt(GetParam("COMBO_DOWNHILL_COMBO_PTR", combo), 0);
    if (ComboType(combo) != "COMBO_TYPE_HILLSLOPE" || !CSubObj::IsType(downhill, "COMBO_OBJ"))
        return StoreBoth(net, outgoing, 0, 0);
    // Soil leaves only towards another hillslope combination. Above a combination of another type
    // out stays 0, and an incoming 5 gives a net of -5, a gain; with 12 passed on the net would be
    // 7, a loss.
    const bool passesOn = ComboType(downhill) == "COMBO_TYPE_HILLSLOPE";
    CIncomingInfoPtrArray infos;
    // An uphill combination whose daily masses cannot be read gives no net, never a partial one.
    bool readable = IncomingInfoAddAll({kDaily}, combo, infos, "") != 0;
    for (const auto& info : infos.infos)
        for (CAttr* attr : info->attrs) readable = readable && attr;
    if (!readable) return StoreBoth(net, outgoing, kNoValueFloat, kNoValueFloat);
    CAttr* own = GetParam(kDaily, combo);
    const int days = GetParamSize("COMBO_DAY_IN_SIM", combo);
    double incoming = 0, out = 0;
    for (int i = 0; i < days; ++i) {
        incoming += ComboIncomingValue("SUM", infos, "MAN", combo, kDaily, i, 0, kMassUnit);
        if (!passesOn) continue;
        // The masses are stored per management day, so the simulation day is translated first; a
        // negative index, or a day holding the no value, adds nothing to the sum.
        const int manDay = ComboManDayIndex(combo, i);
        const double value = manDay >= 0 ? ValueAt(own, manDay, kMassUnit, 0) : 0;
        if (value != kNoValueFloat) out += value;
    }
    return StoreBoth(net, outgoing, out - incoming, out);
}

int FnCellNetTillTrans(CAttr*, CSubObj* cell) {
    CAttr* net = FnOutput("CELL_NET_TILL_TRANS", cell);
    CAttr* outgoing = FnOutput("CELL_NET_TILL_TRANS_OUTGOING", cell);
    if (!cell) return 0;
    CSubObj* combo = ObjectAt(GetParam("CELL_COMBO_PTR", cell), 0);
    if (!combo) return StoreBoth(net, outgoing, kNoValueFloat, kNoValueFloat);
    return StoreBoth(net, outgoing, ValueAt(GetParamIfListed("COMBO_NET_TILL_TRANS", combo), 0, kMassUnit, 0),
                     ValueAt(GetParamIfListed("COMBO_NET_TILL_TRANS_OUTGOING", combo), 0, kMassUnit, 0));
}

ORVIX_REGISTER_FN(FnManDayTillTrans);
ORVIX_REGISTER_FN(FnComboNetTillTrans);
ORVIX_REGISTER_FN(FnCellNetTillTrans);
