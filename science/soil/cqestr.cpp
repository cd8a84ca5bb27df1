// The CQESTR soil organic matter summary of a slope.
#include "science/soil/cqestr.h"

#include <cmath>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/finite_guard.h"
#include "science/common/outputs.h"
#include "science/common/values.h"

namespace {

enum Output {
    kAnnualCdd,
    kAnnualAdd,
    kAnnualAcctAdd,
    kStable,
    kStablePortion,
    kTarget,
    kTargetPortion,
    kAcctStable,
    kAcctTarget,
    kAcctStablePortion,
    kAcctTargetPortion,
    kOutputs
};
constexpr const char* kOutputNames[kOutputs] = {
    "CQESTR_SEG_ANNUAL_CDD",           "CQESTR_SEG_ANNUAL_SOM_ADD",
    "CQESTR_SEG_ANNUAL_ACCT_DEPTH_SOM_ADD", "CQESTR_SEG_STABLE_SOM",
    "CQESTR_SEG_STABLE_SOM_PORTION",   "CQESTR_SEG_SOM_TARGET",
    "CQESTR_SEG_SOM_TARGET_PORTION",   "CQESTR_ACCT_DEPTH_SEG_STABLE_SOM",
    "CQESTR_SEG_ACCT_DEPTH_SOM_TARGET", "CQESTR_ACCT_DEPTH_SEG_STABLE_SOM_PORTION",
    "CQESTR_SEG_ACCT_DEPTH_SOM_TARGET_PORTION"};
/// The units the values are written in: masses per acre, portions as fractions.
constexpr const char* kOutputUnits[kOutputs] = {
    "U_CQESTR_DEGREE_DAYS", "U_POUND_P_AC", "U_POUND_P_AC", "U_POUND_P_AC", "U_FRACTION", "U_POUND_P_AC",
    "U_FRACTION",           "U_POUND_P_AC", "U_POUND_P_AC", "U_FRACTION",   "U_FRACTION"};
constexpr const char* kMass = "U_POUND_P_AC";
/// A bulk density below this (g/cm3), or none, reads as the typical one.
constexpr double kLowestBulkDensity = 1.2;
constexpr double kTypicalBulkDensity = 1.35;

/// The sum of a segment's daily values, no values left out.
double DaySum(CAttr* attr, int segment, int days) {
    double sum = 0;
    for (double value : DayColumnView(attr, segment, days, kMass, kNoValueFloat))
        if (value != kNoValueFloat) sum += value;
    return sum;
}

double SegmentBulkDensity(CAttr* segSoil, int segment) {
    CSubObj* soil = ObjectAt(segSoil, segment);
    CAttr* density = soil ? GetParam("NASIS_BULK_DENSITY_THIRD_BAR", soil) : nullptr;
    const double value = ValueAt(density, 0, "U_G_P_CM3", kNoValueFloat);
    return value < kLowestBulkDensity ? kTypicalBulkDensity : value;
}

}  // namespace

int FnSlopeCQESTRCalc(CAttr*, CSubObj* slope) {
    CAttr* outputs[kOutputs];
    for (int k = 0; k < kOutputs; ++k) outputs[k] = SizedOutput(kOutputNames[k]);
    if (!slope) return -1;
    const int segments = GetParam("SEGMENT", slope) ? GetParamSize("SEGMENT", slope) : 0;
    const int days = GetParam("DAY_IN_SIM", slope) ? GetParamSize("DAY_IN_SIM", slope) : 0;
    CSubObj* cqestr = ObjectAt(GetParam("SLOPE_CQESTR_OBJ_PTR", slope), 0);
    CAttr* doCalc = cqestr ? GetParam("CQESTR_DO_CALC", cqestr) : nullptr;
    std::vector<std::vector<double>> values(kOutputs, std::vector<double>(static_cast<std::size_t>(segments), 0));
    auto write = [&] {
        int result = 0;
        for (int k = 0; k < kOutputs; ++k)
            if (outputs[k]) result |= WriteValues(outputs[k], values[k], kOutputUnits[k]);
        return result;
    };
    if (ValueAt(doCalc, 0, nullptr, 0) != 1) {
        for (auto& column : values) column.assign(column.size(), kNoValueFloat);
        return write();
    }
    const int years = static_cast<int>(days / static_cast<double>(kYearDays) + 0.5);
    const int depth = static_cast<int>(ValueAt(GetParam("CQESTR_DEPTH_OF_INTEREST", cqestr), 0, "U_INCH", 0) + 0.5);
    const double future = ValueOr(GetParam("CQESTR_DESIRED_TIME_IN_FUTURE", cqestr), 0, "U_YEARS", 0);
    CSubObj* climate = ObjectAt(GetParam("CLIMATE_PTR", slope), 0);
    double degreeDays = 0;
    if (climate)
        for (double value : AttrSeries(GetParam("DAILY_CQESTR_DEGREE_DAYS", climate), "U_CQESTR_DEGREE_DAYS"))
            if (value != kNoValueFloat) degreeDays += value;
    CAttr* added = GetParam("SEG_SIM_DAY_CQESTR_SOM_MASS_ADD", slope);
    CAttr* acctAdded = GetParam("SEG_SIM_DAY_CQESTR_ACCT_DEPTH_SOM_MASS_ADD", slope);
    CAttr* fullSom = GetParam("SEG_SIM_DAY_CQESTR_FULL_DEPTH_SOM", slope);
    CAttr* acctSom = GetParam("SEG_SIM_DAY_CQESTR_ACCT_DEPTH_SOM", slope);
    CAttr* decay = GetParam("CQESTR_SEG_A3_VAL", slope);
    CAttr* segSoil = GetParam("SEG_SOIL", slope);
    CFiniteGuard guard;
    for (int s = 0; s < segments; ++s) {
        auto at = [&](Output k) -> double& { return values[k][static_cast<std::size_t>(s)]; };
        at(kAnnualCdd) = degreeDays;
        // Without a year of days there is no annual addition, nor anything that rests on it.
        if (years == 0) {
            for (int k = kAnnualAdd; k < kOutputs; ++k) values[k][static_cast<std::size_t>(s)] = kNoValueFloat;
            continue;
        }
        const double annual = DaySum(added, s, days) / years;
        at(kAnnualAdd) = annual;
        at(kAnnualAcctAdd) = DaySum(acctAdded, s, days) / years;
        // Without its decay coefficient the segment has no stable organic matter to give.
        const double a3 = ValueAt(decay, s, nullptr, kNoValueFloat);
        if (a3 == kNoValueFloat) {
            for (int k = kStable; k < kOutputs; ++k) values[k][static_cast<std::size_t>(s)] = kNoValueFloat;
            continue;
        }
        const double k = a3 * degreeDays;
        if (!(std::fabs(k) > kZeroBelow)) continue;
        const double density = SegmentBulkDensity(segSoil, s);
        const double stable = guard(annual / (1 - std::exp(k)));
        at(kStable) = stable;
        if (!(stable > kZeroBelow)) continue;
        const double mean = DaySum(fullSom, s, days) / days;
        const double r = stable > mean ? mean / stable : stable / mean;
        const double target = guard(stable * (1 - (1 - r) * std::exp(k * future)));
        at(kTarget) = target;
        const double soilMass = density * kSoil24InchLbPerAcre;
        if (soilMass > kZeroBelow) {
            at(kStablePortion) = stable / soilMass;
            at(kTargetPortion) = guard(target / soilMass);
        }
        if (!(mean > kZeroBelow)) continue;
        const double acctMean = DaySum(acctSom, s, days) / days;
        if (!(acctMean > kZeroBelow)) continue;
        const double share = acctMean / mean;
        at(kAcctStable) = share * stable;
        at(kAcctTarget) = guard(share * target);
        const double depthMass = depth * kSoilInchLbPerAcre * density;
        if (depthMass > kZeroBelow) {
            at(kAcctStablePortion) = share * stable / depthMass;
            at(kAcctTargetPortion) = guard(share * target / depthMass);
        }
    }
    if (years == 0 && segments > 0)
        AppMessageBox("MB_CQESTR_SIMULATION_TOO_SHORT", CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS);
    const int result = write();
    guard.Report("MB_CQESTR_NOT_FINITE", CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS);
    return result;
}
