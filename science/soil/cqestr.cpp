// The CQESTR soil organic matter summary of a slope.
#include "science/soil/cqestr.h"

#include <cmath>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/finite_guard.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"

namespace {

// The order carries meaning: loops that run from kAnnualAdd or kStable up to kOutputs blank
// everything that depends on a missing input. A new output must go after the values it rests on,
// and the name and unit tables must follow the same order.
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
    // A segment whose days all hold the no value sums to 0, so callers see no addition rather than
    // a missing one.
    double sum = 0;
    for (double value : DayColumnView(attr, segment, days, kMass, kNoValueFloat))
        if (value != kNoValueFloat) sum += value;
    return sum;
}

// Only the first value of the soil's density series is used. A density of 1.1 is replaced by 1.35,
// while 1.2 itself is kept.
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
    // All values start at 0, so a segment that leaves the loop early through a continue reports 0
    // for whatever it had not reached, unless it was explicitly set to the no value.
    std::vector<std::vector<double>> values(kOutputs, std::vector<double>(static_cast<std::size_t>(segments), 0));
    auto write = [&] {
        int result = 0;
        for (int k = 0; k < kOutputs; ++k)
            if (outputs[k]) result |= WriteValues(outputs[k], values[k], kOutputUnits[k]);
        return result;
    };
    // Anything but exactly 1 counts as off, including a missing object or switch, and every output
    // is then written as the no value.
    if (ValueAt(doCalc, 0, nullptr, 0) != 1) {
        for (auto& column : values) column.assign(column.size(), kNoValueFloat);
        return write();
    }
    // Rounded to the nearest whole year of 365 days: 182 days give 0 and 183 give 1.
    const int years = static_cast<int>(days / static_cast<double>(kYearDays) + 0.5);
    const int depth = static_cast<int>(ValueAt(GetParam("CQESTR_DEPTH_OF_INTEREST", cqestr), 0, "U_INCH", 0) + 0.5);
    const double future = ValueOr(GetParam("CQESTR_DESIRED_TIME_IN_FUTURE", cqestr), 0, "U_YEARS", 0);
    CSubObj* climate = ObjectAt(GetParam("CLIMATE_PTR", slope), 0);
    // The climate's degree days are summed once and shared by all segments. Without a climate the
    // sum stays 0, which later stops each segment at the test of k.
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
        // Gives a reference into the column of the current segment, so assigning to at(...) stores
        // the output directly.
        auto at = [&](Output k) -> double& { return values[k][static_cast<std::size_t>(s)]; };
        // Set ahead of the checks below, so the degree days are reported even for a simulation too
        // short for the rest.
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
        // With k at 0, exp(k) is 1 and the division below would be by zero; the stable mass and
        // all that follows stay 0 instead.
        if (!(std::fabs(k) > kZeroBelow)) continue;
        const double density = SegmentBulkDensity(segSoil, s);
        // The stable mass is the level at which a year's loss equals a year's addition. With 1000
        // lb added and k = -0.02, the yearly loss is 1 - 0.9802 = 0.0198 and the stable mass about
        // 50,500 lb.
        const double stable = guard(annual / (1 - std::exp(k)));
        at(kStable) = stable;
        if (!(stable > kZeroBelow)) continue;
        const double mean = DaySum(fullSom, s, days) / days;
        // The smaller is divided by the larger, so r does not exceed 1. Dividing by days needs no
        // test because at least one year is certain here.
        const double r = stable > mean ? mean / stable : stable / mean;
        // With a stable mass of 50,000, a mean of 40,000, k = -0.02 and 10 years, r is 0.8 and the
        // target is 50,000 * (1 - 0.2 * 0.8187), about 41,800. At 0 years it equals the mean.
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
        // The accounting depth takes its part of the full-depth results in proportion to the
        // simulated means: 10,000 of 40,000 gives 0.25, so a stable mass of 50,000 yields 12,500.
        const double share = acctMean / mean;
        at(kAcctStable) = share * stable;
        at(kAcctTarget) = guard(share * target);
        const double depthMass = depth * kSoilInchLbPerAcre * density;
        // A depth of interest that rounds to 0 inches leaves these two portions at 0, although the
        // masses above are still reported.
        if (depthMass > kZeroBelow) {
            at(kAcctStablePortion) = share * stable / depthMass;
            at(kAcctTargetPortion) = guard(share * target / depthMass);
        }
    }
    // Told once after the loop instead of for each segment, and not at all for a slope without
    // segments.
    if (years == 0 && segments > 0)
        AppMessageBox("MB_CQESTR_SIMULATION_TOO_SHORT", CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS);
    const int result = write();
    // The guard collects over all segments, so it reports only after the loop; the outputs are
    // already written by then.
    guard.Report("MB_CQESTR_NOT_FINITE", CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS);
    return result;
}

namespace {

/// The value of a day of a 365-day series; 0 outside it.
double YearDay(const CFloatArray& series, int day) {
    return day >= 0 && day < series.GetSize() ? series[day] : 0;
}

}  // namespace

// The density class is tested first, so active or woody roots get 0.35 whatever their residue type
// says. A type not listed gets the neutral factor 1.
double CqestrTypeFactor(const std::string& densityClass, const std::string& type) {
    if (densityClass == "RES_DEN_ROOTS_ACTIVE" || densityClass == "RES_DEN_ROOTS_WOODY") return 0.35;
    if (type == "CQESTR_RES_TYPE_ROOT") return 0.35;
    if (type == "CQESTR_RES_TYPE_PRE_DECOMP_OM") return 0.6;
    if (type == "CQESTR_RES_TYPE_SOIL_OM") return 0.0061;
    return 1.0;
}

// The factor rises with the nitrogen class; an unlisted class gives 1, which lies between very low
// and low.
double CqestrNContentFactor(const std::string& nClass) {
    if (nClass == "CQESTR_N_CONTENT_CLASS_VERY_LOW") return 0.8354;
    if (nClass == "CQESTR_N_CONTENT_CLASS_LOW") return 1.2635;
    if (nClass == "CQESTR_N_CONTENT_CLASS_MED") return 1.977;
    if (nClass == "CQESTR_N_CONTENT_CLASS_HIGH") return 3.407;
    return 1.0;
}

// The twin starts with no mass and a cover factor of 1 in every layer, and takes over the crop's
// residue and classes. The crop's own mass is not moved here.
void CqestrInitTwin(CResidue& crop, CSegStateVars& state, CResidue& twin) {
    twin.mass.SetSize(state.layerCount);
    twin.coverFactor.SetSize(state.layerCount);
    FloatArrayFill(twin.mass, 0);
    FloatArrayFill(twin.coverFactor, 1.0);
    twin.residue = crop.residue;
    twin.densityClass = crop.densityClass;
    twin.residueClass = crop.residueClass;
    twin.classIndex = crop.classIndex;
    const std::string type = twin.residue ? GetParamStr("CQESTR_RES_TYPE", twin.residue, 0) : std::string();
    const std::string nClass = twin.residue ? GetParamStr("CQESTR_N_CONTENT_CLASS", twin.residue, 0) : std::string();
    // This uses the density class copied above, so the copies must come first. Slot 0 holds the
    // type factor and slot 1 the nitrogen factor.
    twin.cqestrRate[0] = CqestrTypeFactor(twin.densityClass, type);
    twin.cqestrRate[1] = CqestrNContentFactor(nClass);
}

// Adds up the degree days of wet days until the delay depth has fallen. For a depth of 4 with
// rains of 3 and 2 and degree days of 20 and 30, the first day counts fully and the second by (4 -
// 3) / 2, so the sum is 20 + 15 = 35 and the last cohort's age becomes -35.
void CqestrDegreeDaysOverPrecip(CSegStateVars& state, CResidue& record) {
    const double depth = state.cqestrDelayDepth;
    if (!(depth > kZeroBelow)) return;
    double fallen = 0, sum = 0;
    for (int k = 0; k < kYearDays; ++k) {
        // The search starts on the current climate day and wraps past the year's end, for one year
        // at most. The wider type keeps the addition from overflowing.
        const int day = PositiveMod(static_cast<long long>(state.resDay.climateDay) + k, kYearDays);
        const double rain = YearDay(state.cqestrPrecip, day);
        // Dry days are skipped together with their degree days. If a whole year brings less than
        // the depth, the sum covers all of its wet days.
        if (!(rain > kZeroBelow)) continue;
        const double degreeDays = YearDay(state.cqestrDegreeDays, day);
        if (fallen + rain > depth) {
            sum += (depth - fallen) / rain * degreeDays;
            break;
        }
        sum += degreeDays;
        fallen += rain;
    }
    // Without any degree days the record is left unchanged, and the missing-cohort check below is
    // not reached.
    if (!(sum > kZeroBelow)) return;
    if (record.cqestrAge.GetSize() < 1) throw CInvalidArgException("a CQESTR residue without cohorts");
    record.cqestrAge.SetAt(record.cqestrAge.GetSize() - 1, -sum);
}

double CqestrResidueSurfaceCover(const CResiduePtrArray& residues, double& total, double& meanCoeff) {
    total = 0;
    double sum = 0;
    // Element 0 is left out of the cover, whereas CqestrResidueScan counts from 0.
    for (int i = 1; i < residues.GetSize(); ++i) {
        const CResidue& residue = *residues[i];
        if (residue.name != "CQESTR") continue;
        if (residue.mass.GetSize() < 2 || residue.coverFactor.GetSize() < 2)
            throw CInvalidArgException("a CQESTR residue without its surface positions");
        const double w = residue.mass[0] * residue.coverFactor[0] + residue.mass[1] * residue.coverFactor[1];
        total += w;
        sum += residue.coverMassCoeff * w;
    }
    // The mean coefficient is weighted by mass and stays untouched when there is no mass, so the
    // caller must give it a value beforehand; total is always set.
    if (total > kZeroBelow) meanCoeff = sum / total;
    // A sum of 0.7 covers about 0.50 of the surface. From 50 on, the exponential is too small to
    // change 1 in double precision, so it is not computed.
    return sum < 50 ? 1 - std::exp(-sum) : 1.0;
}

int CqestrResidueScan(const CSegStateVars& state, const CResiduePtrArray& residues) {
    // With CQESTR off for this segment the answer is 0 even if such residues are present.
    if (state.cqestr != 1) return 0;
    int count = 0;
    for (int i = 0; i < residues.GetSize(); ++i) count += residues[i]->name == "CQESTR";
    return count;
}
