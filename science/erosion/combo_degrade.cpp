// The daily degradation of a combination: a hillslope combination degrades the soil detached on
// it with what arrives from uphill, a channel passes on part of what arrives by its distance to
// the top of the hillslope, an external combination passes it on; each output in one write.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/model_coeffs.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/erosion/combo_soil_move.h"
#include "science/simulation/combo_links.h"
#include "science/simulation/sim_cells.h"

namespace {

// Turns tons per acre into pounds per square foot, about 0.0459: 1 ton per acre over 43560 square
// feet is 2000 pounds.
constexpr double kLbPerFt2PerTonPerAcre = 2000.0 / 43560.0;
constexpr const char* kLoadUnit = "U_POUND_P_FT";
constexpr const char* kDegradLoad = "SIM_DAY_DEGRAD_LOAD";
constexpr const char* kDegradPerArea = "SIM_DAY_DEGRAD_PER_AREA";

// Reads a series of days with the no value turned into 0, so that the marker never enters the sums
// and products below as if it were a quantity.
std::vector<double> Column(CSubObj* combo, const char* name, int days, const char* unit) {
    std::vector<double> values = DayColumn(GetParamIfListed(name, combo), 0, days, unit);
    for (double& v : values)
        if (v == kNoValueFloat) v = 0;
    return values;
}

}  // namespace

// The result weighs how much of the sediment delivery ratio's reduction a channel applies. With
// 100 ft to the bottom and 100 ft to the slope bottom, k is 0.45, h is 1 - 0.5^1.5 = 0.646, and
// the result is about 0.579. Both parts also go back to the caller through the references.
double ChannelDegradationFactor(double toBottom, double toSlopeBottom, double& k, double& h) {
    const double length = toSlopeBottom + toBottom;
    // The two branches meet at 100 ft, where the exponential is 1. At 200 ft k has fallen to about
    // 0.150.
    k = toBottom >= 100 ? 0.45 * std::exp(-0.011 * (toBottom - 100)) : 0.45;
    // The test prevents 0 / 0 when both lengths are 0. With no slope length below, the ratio is 1
    // and h is 0.
    h = length >= kZeroBelow ? 1 - std::pow(toBottom / length, 1.5) : 0;
    return 0.2 * h + k;
}

// The load leaving the combination is worked out by type in pounds per foot, then divided by the
// area to its bottom for the second output. The load arriving is this same output on the
// combinations uphill, so results pass down the hillslope from one combination to the next.
int FnSimDayDegrade(CAttr*, CSubObj* combo) {
    CAttr* loadOut = SizedOutput(kDegradLoad);
    CAttr* perAreaOut = SizedOutput(kDegradPerArea);
    if (!combo) return 0;
    int result = 0;
    // A combination that is not ready has its outputs stored as such and is reported. The result
    // then says whether either store changed something.
    if (!SimObjReadyToCalc(combo, 0, 0)) {
        result |= SimNotReadyStore(loadOut) > 0;
        result |= SimNotReadyStore(perAreaOut) > 0;
        SimNotReadyReport(combo);
        return result;
    }
    CIncomingInfoPtrArray incoming;
    // Without the links there is no arriving load to work with, so the function leaves before it
    // writes anything.
    if (!IncomingInfoAddAll({kDegradLoad, "SIM_DAY_SED_LOAD_BOTTOM"}, combo, incoming, "COMBO_DAY_IN_SIM")) return 0;
    const std::string type = GetParamStr("COMBO_TYPE", combo, 0);
    const int days = GetParamSize("COMBO_DAY_IN_SIM", combo);
    const std::vector<double> area = Column(combo, "SIM_DAY_AREA_TO_BOTTOM", days, "U_FT2");
    // An uphill combination without a value gives nothing.
    const auto uphill = [&](int d) {
        return std::max(0.0, ComboIncomingValue("SUM", incoming, "SIM", combo, kDegradLoad, d, 0, kLoadUnit));
    };
    std::vector<double> load(days, 0.0), perArea(days, 0.0);
    if (type == "COMBO_TYPE_HILLSLOPE") {
        const std::vector<double> production = Column(combo, "SIM_DAY_TOTAL_POTENTIAL_PRODUCTION", days, kLoadUnit);
        const std::vector<double> detach = Column(combo, "SIM_DAY_DETACH", days, "U_TON_P_AC");
        const std::vector<double> sdr = Column(combo, "SIM_DAY_SDR", days, "U_FRACTION");
        const std::vector<double> weighted = Column(combo, "SIM_DAY_DESIGN_STORM_POSITION_WT_DEPOS", days, kLoadUnit);
        const double length = ValueAt(GetParamIfListed("COMBO_LENGTH", combo), 0, "U_FOOT", 0);
        const double width = ValueAt(GetParamIfListed("COMBO_INITIAL_WIDTH", combo), 0, "U_FOOT", 0);
        // Inputs of the function whose values the degradation does not use.
        GetParamIfListed("SIM_DAY_SED_LOAD_BOTTOM", combo);
        GetParamIfListed("MAN_DAY_MANNINGS_N", combo);
        for (const char* name : {"ERV_COEFF_VEG_RETARD_LINEAR_COEFF", "ERV_COEFF_VEG_RETARD_POWER_COEFF",
                                 "ERV_COEFF_VEG_RETARD_POWER_EXPON"})
            ComboModelCoeff(combo, name, nullptr);
        for (int d = 0; d < days; ++d) {
            const double p = production[d];
            // Also prevents the division by p below. The load arriving from uphill is dropped on
            // such a day too, as the whole load stays 0.
            if (!(p >= kZeroBelow)) continue;  // no production: 0
            // Tons per acre times the area in square feet gives pounds: 2 tons per acre on 150 ft
            // by 1 ft is about 13.8.
            const double detached = detach[d] * length * width * kLbPerFt2PerTonPerAcre;
            // The share passed on is the larger of the delivery ratio and the part of the
            // production left after deposition. With p = 10, weighted = 4 and a ratio of 0.5, it
            // is 0.6. Where the deposition exceeds the production the second term is negative and
            // the ratio decides.
            load[d] = std::max(sdr[d], (p - weighted[d]) / p) * (detached + uphill(d));
        }
    } else if (type == "COMBO_TYPE_CHANNEL") {
        const std::vector<double> sdr = Column(combo, "SIM_DAY_SDR", days, "U_FRACTION");
        double k = 0, h = 0;
        // The lengths do not change by day, so one factor serves all days. The parts k and h are
        // not used here.
        const double c = ChannelDegradationFactor(ValueAt(GetParamIfListed("COMBO_LENGTH_TO_BOTTOM", combo), 0, "U_FOOT", 0),
                                                  ValueAt(GetParamIfListed("COMBO_LENGTH_TO_SLOPE_BOTTOM", combo), 0, "U_FOOT", 0),
                                                  k, h);
        // A ratio of 1 passes everything on. With a ratio of 0.4 and c = 0.5, the channel passes 1
        // - 0.6 x 0.5 = 0.7 of what arrives.
        for (int d = 0; d < days; ++d) load[d] = uphill(d) * (1 - (1 - sdr[d]) * c);
    } else if (type == "COMBO_TYPE_EXTERNAL") {
        for (int d = 0; d < days; ++d) load[d] = uphill(d);
    } else {
        // An unknown type leaves both outputs as they were.
        return 0;
    }
    // Every type stores the day's value per area, as the slope and the cells do.
    for (int d = 0; d < days; ++d)
        perArea[d] = area[d] >= kZeroBelow ? load[d] / (area[d] * kLbPerFt2PerTonPerAcre) : 0;
    // The single | makes both calls run. With || a replacement in the loads would leave the values
    // per area unchecked.
    const bool notFinite = ReplaceNonFinite(load.data(), days) | ReplaceNonFinite(perArea.data(), days);
    if (notFinite)
        AppMessageBox("MB_SOIL_MOVE_NOT_FINITE", CSubObj::GetFilename(combo).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    if (loadOut) result |= WriteValues(loadOut, load, kLoadUnit);
    if (perAreaOut) result |= WriteValues(perAreaOut, perArea, "U_TON_P_AC");
    return result;
}

ORVIX_REGISTER_KEEPING_FN(FnSimDayDegrade);
