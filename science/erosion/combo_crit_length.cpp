// The daily critical length of a hillslope combination: its own extent taken as one segment
// from its top, the flow and roughness coming from the combinations uphill, two passes over its
// days (the second stores), each surface disturbance putting the practice back over the whole
// combination.
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/layer_controls.h"
#include "science/common/slope_params.h"
#include "framework/util/message.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/model_coeffs.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/erosion/combo_contour.h"
#include "science/erosion/combo_factors.h"
#include "science/hydrology/design_storm_runoff.h"
#include "science/erosion/critical_length.h"
#include "science/simulation/combo_links.h"

namespace {

constexpr double kSecondsPerHalfDay = 43200;  ///< 12 x 3600: the discharge as the shear reads it
constexpr double kStormErosivity = 200;       ///< the storm whose runoff caps the excess
// The limit is compared after the division by the base coefficient. A day at or below it gets no
// candidate and keeps the running value.
constexpr double kSmallestExcess = 0.0001;
// The value shares one scale with the distances: -1 holds, 0 is a failure from the top, and a
// positive value is a failure that many feet down. The tests against kZeroBelow rely on this
// order.
constexpr double kHolds = -1;  ///< the practice holds over the whole combination
constexpr const char* kOutput = "SIM_DAY_CRITICAL_LENGTH";

/// A day's candidate and the running value combined: a holding day keeps a failure found
/// before; a failure from the top stays; of two failures inside, the higher.
double Combine(double candidate, double running) {
    // Combine(-1, 12) gives 12 and Combine(-1, 0) gives 0. With both at -1 the next line returns
    // the -1.
    if (FloatEqualTol(kHolds, candidate, -0.01) && running > -kZeroBelow) return running;
    // A candidate of 0 replaces whatever was running, since no failure can lie higher than the
    // top.
    if (!(candidate > kZeroBelow)) return candidate;
    if (running == 0) return running;
    // Nothing has failed yet, so the candidate starts the failure: Combine(40, -1) gives 40, while
    // Combine(40, 25) falls through to the minimum, 25.
    if (!(running > kZeroBelow)) return candidate;
    return std::min(candidate, running);
}

/// Whether a combination uphill failed on the day (its value not below 0).
bool UphillFailed(const CIncomingInfoPtrArray& infos, int day) {
    const int at = IncomingInfoFind(kOutput, infos);
    if (at < 0) return false;
    for (CAttr* attr : infos.infos[at]->attrs) {
        const double value = ValueAt(attr, day, "U_FOOT", kNoValueFloat);
        // A value of 0 counts as a failure here, and -1 does not. The no value, which this
        // function writes on combinations that are not hillslopes, is passed over as well.
        if (attr && value != kNoValueFloat && value > -kZeroBelow) return true;
    }
    return false;
}

}  // namespace

// Each day starts from the running value, which a surface disturbance resets to -1. It then
// becomes 0 if a combination uphill failed, or is merged by Combine with the candidate from
// CritDayCandidate. The result runs on into the next day, so a failure lasts until the next
// disturbance.
int FnSimDayCriticalLength(CAttr*, CSubObj* combo) {
    CAttr* output = SizedOutput(kOutput, combo);
    if (!combo || !output) return 0;
    if (GetParamStr("COMBO_TYPE", combo, 0) != "COMBO_TYPE_HILLSLOPE") return WriteEvery(output, kNoValueFloat, nullptr);
    const int days = ComboDays(combo);
    const double length = ValueOr(GetParam("COMBO_LENGTH", combo), 0, "U_FOOT", 0);
    CritShear shear;
    shear.critical = ComboModelCoeff(combo, "ERV_COEFF_CRITICAL_SHEAR", nullptr);
    shear.coefficient = ComboModelCoeff(combo, "ERV_COEFF_CRIT_DISCH_COEFF", nullptr);
    shear.base = ComboModelCoeff(combo, "ERV_COEFF_BASE_DISCHARGE_COEFF", nullptr);
    // One switch selects the rainfall excess, the combination's own discharge and the discharge
    // arriving from uphill, so the three come from the same storm.
    const bool varied = !ComboModelCoeffIsFalse(combo, "ERV_COEFF_USE_NEW_STORM_FOR_CRIT_LEN");
    const char* dischargeName = varied ? "SIM_DAY_VARIED_DISCHARGE" : "SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM";
    const std::vector<double> excess = DayColumn(
        GetParam(varied ? "SIM_DAY_VARIED_RAINFALL_EXCESS" : "SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", combo), 0, days,
        nullptr);
    const std::vector<double> discharge = DayColumn(GetParam(dischargeName, combo), 0, days, nullptr);
    const std::vector<double> steep = DayColumn(GetParam("SIM_DAY_STEEP", combo), 0, days, "U_PERCENT_SLOPE");
    const std::vector<double> curveNumber = DayColumn(GetParam("SIM_DAY_ADJUSTED_CN", combo), 0, days, "U_NONE");
    CAttr* roughness = GetParam("MAN_DAY_MANNINGS_N", combo);
    CIncomingInfoPtrArray infos;
    // The discharge and the critical length are linked by simulation day, the roughness by
    // management day. If either link cannot be made, nothing is written.
    if (!IncomingInfoAddAll({dischargeName, kOutput}, combo, infos, "COMBO_DAY_IN_SIM") ||
        !IncomingInfoAdd("MAN_DAY_MANNINGS_N", combo, infos, "COMBO_MAN_INSTANCE_DAY_IN_MAN"))
        return 0;
    CSubObj* instance = ComboPointed(combo, "COMBO_MAN_INSTANCE_OBJ_PTR");
    const std::vector<ContourOpDay> ops = ContourOpDaysOf(ComboPointed(instance, "MAN_INSTANCE_MAN_PTR"));
    const DesignStormRunoff storm(combo, DesignStormRunoff::ComboInputs{});
    std::vector<int> manDay(days);
    for (int i = 0; i < days; ++i) manDay[i] = ComboManDayIndex(combo, i);
    const CritSegment none;
    std::vector<double> values(days, kHolds);
    // Declared outside the pass loop, so the state at the end of the first pass is what day 0 of
    // the second pass starts from.
    double running = kHolds;
    bool nonFinite = false;
    for (int pass = 0; pass < 2; ++pass) {
        // With management days counted from 0, the -1 makes day 0 count as a new management day in
        // both passes, even if the last day of the pass before had the same one.
        int previousManDay = -1;
        for (int i = 0; i < days; ++i) {
            const int m = manDay[i];
            // The reset happens on entering a management day, not on each simulation day that
            // shares it. An operation without processes leaves a failure in place.
            if (m != previousManDay)
                for (const ContourOpDay& day : ops)
                    if (day.day == m && !day.processes.empty()) running = kHolds;
            previousManDay = m;
            double value = running;
            if (UphillFailed(infos, i)) {
                // The whole combination fails from its top. Combine keeps a running 0, so later
                // days stay at 0 until a disturbance, even after the combinations uphill hold
                // again.
                value = 0;
            } else {
                // The excess is scaled to the half day and capped by the storm's depth: 0.00001 x
                // 43200 is 0.432, and a depth of 0.3 would lower it to 0.3.
                double v = std::min(std::max(0.0, excess[i] * kSecondsPerHalfDay),
                                    storm.Depth(i, 0, true, curveNumber[i], kStormErosivity));
                // A base coefficient of zero leaves the excess undivided instead of making it
                // infinite.
                if (shear.base > kZeroBelow) v /= shear.base;
                if (v > kSmallestExcess) {
                    CritSegment seg = none;
                    seg.bottom = length;
                    // The steepness is a percentage, and its sign is dropped: 9 percent gives
                    // atan(0.09), whose sine is about 0.0896.
                    seg.sinAngle = std::sin(std::atan(std::fabs(steep[i]) / 100));
                    CritDay day;
                    day.excess = v;
                    // The inflow carries the same half-day factor as the discharge out, so the two
                    // can be compared. A negative sum counts as no inflow.
                    day.dischargeIn = kSecondsPerHalfDay *
                                      std::max(0.0, ComboIncomingValue("SUM", infos, "SIM", combo, dischargeName, i, 0, nullptr));
                    day.roughnessUp =
                        std::max(0.0, ComboIncomingValue("AVG", infos, "MAN", combo, "MAN_DAY_MANNINGS_N", i, 0, nullptr));
                    day.dischargeOut = discharge[i] * kSecondsPerHalfDay;
                    day.roughness = ValueAt(roughness, m, nullptr, 0);
                    // Starts at 0 on each day, as no other segment lies above this one to hand
                    // anything down.
                    double carried = 0;
                    double candidate = CritDayCandidate(shear, seg, day, carried);
                    // A NaN or infinity must not reach the running value, from where it would
                    // spread to the days after it. The day counts as holding, and the message
                    // waits until both passes are over.
                    if (!std::isfinite(candidate)) {
                        nonFinite = true;
                        candidate = kHolds;
                    } else if (candidate >= seg.bottom && candidate > seg.top) {
                        candidate = kHolds;
                    }
                    value = Combine(candidate, running);
                }
            }
            running = value;
            // The second pass overwrites what the first one put here, so the stored days are those
            // that began from the carried state.
            values[i] = value;
        }
    }
    if (nonFinite)
        AppMessageBox("MB_CRIT_LENGTH_NOT_FINITE", CSubObj::GetFilename(combo).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    return WriteValues(output, values, "U_FOOT");
}

ORVIX_REGISTER_FN(FnSimDayCriticalLength);
