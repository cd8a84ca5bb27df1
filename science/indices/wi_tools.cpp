// The WI frost-free curve number and channel delivery, computed on their sub-objects of a
// profile.
#include "science/indices/wi_tools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/indices/index_params.h"

namespace {

// Computes two separate results on sub-objects of a profile: a curve number weighted by frost-free
// precipitation, and the sediment and phosphorus a channel delivers. The hydraulics are plain
// functions that touch no attributes: ManningVelocity feeds ChannelTravelHours, and its hours go
// to DeliveredFraction for each size class. The Fn functions around them read inputs in named
// units, do the sums day by day and write the outputs. FnWISnapYearlyDates and
// FnWIChannelSetDimensions copy the profile's date, day and particle name lists.
constexpr double kSqFtPerAcre = 43560;
constexpr double kLbPerTon = 2000;

// Gives 0, not the no value, when the weights do not exceed kZeroBelow, so a full year without
// frost-free precipitation has a curve number of 0.
double Ratio(double weighted, double weights) { return weights > kZeroBelow ? weighted / weights : 0; }

// An index outside the series reads as 0, so a climate series shorter than the year adds no
// precipitation for the days it lacks.
double At(const std::vector<double>& values, int i) { return i >= 0 && i < static_cast<int>(values.size()) ? values[i] : 0; }

}  // namespace

// Needs n above zero, which ChannelTravelHours checks before the call. A depth of 1.5 ft gives a
// radius of 1 ft, and with n 0.03 and grade 0.01 the velocity is 1.486 / 0.03 * 1 * 0.1, about
// 4.95 ft/s.
double ManningVelocity(const ChannelSegment& s) {
    const double radius = 2.0 / 3.0 * s.depth;
    // A negative radius or grade would make pow or sqrt return NaN; held at 0 they give a velocity
    // of 0, which the caller turns into an infinite travel time.
    return 1.486 / s.n * std::pow(std::max(radius, 0.0), 2.0 / 3.0) * std::sqrt(std::max(s.grade, 0.0));
}

double ChannelTravelHours(const std::vector<ChannelSegment>& segments) {
    double hours = 0;
    for (const ChannelSegment& s : segments) {
        // Has to come before the velocity, because ManningVelocity divides by n.
        if (s.length <= kZeroBelow || s.n <= kZeroBelow) continue;
        const double velocity = ManningVelocity(s);
        // The negated comparison also catches NaN. One segment without flow settles the result, so
        // the remaining ones are not looked at.
        if (!(velocity > kZeroBelow)) return std::numeric_limits<double>::infinity();
        // Feet over feet per second gives seconds: 3600 ft at 2 ft/s is 1800 s, or 0.5 h.
        hours += s.length / velocity / 3600;
    }
    return hours;
}

double DeliveredFraction(double beta, double hours, double diameterMm) {
    const double rate = beta * std::sqrt(std::max(diameterMm, 0.0));
    // An infinite time multiplied by a rate of 0 would be NaN, so the limit is taken here and not
    // left to exp.
    if (std::isinf(hours)) return rate > 0 ? 0.0 : 1.0;
    // With beta 0.5 and a diameter of 0.04 mm the rate is 0.5 * 0.2 = 0.1, and after 2 hours
    // exp(-0.2), about 0.82, is delivered.
    return std::exp(-rate * hours);
}

int FnWISnapYearlyDates(CAttr*, CSubObj* snap) {
    CAttr* out = FnOutput("WI_SNAP_YEARLY_DATES");
    CSubObj* profile = OwnerSlope(snap);
    if (!profile || !out) return -1;
    CAttr* dates = GetParam("YEARLY_DATES", profile);
    const int count = dates ? dates->GetCount() : 0;
    // At least one entry is kept, so a profile without dates yields a single empty text.
    out->SetDimSize(std::max(count, 1));
    int result = 0;
    // A negative result from SetStr is raised to 0 before the OR; a -1 has all its bits set and
    // would swallow the other results.
    for (int i = 0; i < out->GetCount(); ++i)
        result |= std::max(0, out->SetStr(i < count ? dates->GetStr(i).c_str() : "", i, 0, kVariantInterval, nullptr));
    return result;
}

int FnWISnapFrostFreeCN(CAttr*, CSubObj* snap) {
    CAttr* runOut = FnOutput("WI_SNAP_FROST_FREE_CN");
    CAttr* yearlyOut = SizedOutput("WI_SNAP_FROST_FREE_YEARLY_CN");
    CSubObj* profile = OwnerSlope(snap);
    CSubObj* climate = profile ? ObjectAt(GetParam("CLIMATE_PTR", profile), 0) : nullptr;
    if (!climate) return -1;
    // Any other choice of rainfall falls back to DAILY_PRECIP.
    const bool snowAdjusted =
        GetParamStr("DAILY_RAINFALL_TO_USE", climate, 0) == "DAILY_RAINFALL_TO_USE_SNOW_ADJUSTED_RAIN";
    const std::vector<double> precip =
        AttrSeries(GetParam(snowAdjusted ? "DAILY_SNOW_ADJUSTED_PRECIP" : "DAILY_PRECIP", climate), "U_MM");
    const std::vector<double> temp = AttrSeries(GetParam("DAILY_TEMP", climate), "U_DEGREE_F");
    const double cutoff = InputValue(snap, "WI_SNAP_FROST_FREE_CUTOFF", "U_DEGREE_F");
    const int n = GetParamSize("DAY_IN_SIM", profile);
    const int julian = WholeOr(GetParam("JULIAN_DAY_FIRST_OP_FIRST_MAN", profile), 0, nullptr, 0);
    CAttr* yearlyDates = GetParam("WI_SNAP_YEARLY_DATES", snap);
    // The yearly output's own size decides how many years are stored; the dates are counted only
    // when that output is absent.
    const int entries = yearlyOut ? yearlyOut->GetCount() : (yearlyDates ? yearlyDates->GetCount() : 0);
    CAttr* lengths = GetParam("SEG_HORIZ", profile);
    CAttr* curveNumbers = GetParam("SEG_SIM_DAY_ADJUSTED_CN", profile);
    const int segments = lengths ? lengths->GetCount() : 0;
    std::vector<double> weights(segments);
    double length = 0;
    for (int s = 0; s < segments; ++s) length += weights[s] = ValueOr(lengths, s, "U_FOOT", 0);
    std::vector<double> dayCn(n, 0.0);
    // Without any length the daily curve numbers stay 0 and the division is avoided. Segments of
    // 100 and 300 ft with curve numbers 70 and 80 give 70 * 0.25 + 80 * 0.75 = 77.5.
    for (int s = 0; s < segments && length > kZeroBelow; ++s) {
        const ColumnView column = DayColumnView(curveNumbers, s, n, "U_NONE");
        for (int d = 0; d < n; ++d) dayCn[d] += column[d] * weights[s] / length;
    }
    // Entries without a full 365-day block keep no value; blocks past the last entry count in
    // the run value only.
    std::vector<double> yearly(entries, kNoValueFloat);
    double runP = 0, runPcn = 0, yearP = 0, yearPcn = 0;
    for (int d = 0; d < n; ++d) {
        // Turns the simulation day into a zero-based day of the climate year, which is reused for
        // each simulated year. A start on day 100 reads entry 99 first and reaches entry 0 at d =
        // 266; a missing start (0) begins at -1, which wraps to 364.
        const int c = PositiveMod(static_cast<long long>(julian) - 1 + d, kYearDays);
        // A day exactly at the cutoff is not frost-free. Days left out add nothing to either sum,
        // so they do not dilute the average.
        if (At(temp, c) > cutoff) {
            const double p = At(precip, c);
            runP += p;
            runPcn += p * dayCn[d];
            yearP += p;
            yearPcn += p * dayCn[d];
        }
        // Years are blocks counted from the first simulated day, not from January 1: d = 364
        // closes year 0 and d = 729 year 1. The sums are reset even when the year has no entry to
        // store, or they would run into the next block.
        if ((d + 1) % kYearDays == 0) {
            const int y = d / kYearDays;
            if (y < entries) yearly[y] = Ratio(yearPcn, yearP);
            yearP = yearPcn = 0;
        }
    }
    int result = runOut ? WriteValues(runOut, {Ratio(runPcn, runP)}, "U_NONE") : 0;
    if (yearlyOut) result |= WriteValues(yearlyOut, yearly, "U_NONE");
    return result;
}

int FnWIChannelSetDimensions(CAttr*, CSubObj* channel) {
    CAttr* days = FnOutput("WI_CHANNEL_DAY_IN_SIM");
    CAttr* names = FnOutput("WI_CHANNEL_SED_PART_TYPE_NAMES");
    CSubObj* profile = OwnerSlope(channel);
    if (!profile) return -1;
    CAttr* simDays = GetParam("DAY_IN_SIM", profile);
    CAttr* types = GetParam("SED_PART_TYPE_NAMES", profile);
    if (days && simDays) {
        const int n = simDays->GetCount();
        // The size is at least 1 even for an empty source, but the loop runs over the source's own
        // count and so writes nothing in that case.
        days->SetDimSize(std::max(n, 1));
        for (int i = 0; i < n; ++i) CAttr::SetIntAt(days, IntAt(simDays, i, kNoValueInt), i, 0);
    }
    if (names && types) {
        const int count = types->GetCount();
        names->SetDimSize(std::max(count, 1));
        for (int i = 0; i < count; ++i) names->SetStr(types->GetStr(i).c_str(), i, 0, kVariantInterval, nullptr);
    }
    return 0;
}

// Works out one delivered fraction per size class, sums each day's load over flow paths and
// classes into four components, then scales to the whole field and derives phosphorus and yearly
// rates from the scaled masses.
int FnWIChannelDelSedStuff(CAttr*, CSubObj* channel) {
    static const char* const kDayMasses[] = {"WI_CHANNEL_DEL_SIM_DAY_CLAY_MASS", "WI_CHANNEL_DEL_SIM_DAY_SILT_MASS",
                                             "WI_CHANNEL_DEL_SIM_DAY_SAND_MASS", "WI_CHANNEL_DEL_SIM_DAY_OM_MASS"};
    static const char* const kFractions[] = {"SED_NATIVE_PART_CLAY_FRAC", "SED_NATIVE_PART_SILT_FRAC",
                                             "SED_NATIVE_PART_SAND_FRAC", "SED_NATIVE_PART_OM_FRAC"};
    CAttr* dayOut[4];
    for (int t = 0; t < 4; ++t) dayOut[t] = SizedOutput(kDayMasses[t]);
    CAttr* dayPhosOut = SizedOutput("WI_CHANNEL_DEL_SIM_DAY_PHOSPHORUS_MASS");
    CAttr* typeMassOut = SizedOutput("WI_CHANNEL_DEL_PART_TYPE_MASS");
    CAttr* phosMassOut = FnOutput("WI_CHANNEL_DEL_PHOS_MASS");

    const double area = InputValue(channel, "WI_CHANNEL_DEL_FIELD_AREA", "U_ACRE");
    const double beta = InputValue(channel, "WI_CHANNEL_DEL_BETA_VALUE", "U_NONE");
    CAttr* lengths = GetParam("WI_CHANNEL_DEL_CHAN_SEG_LENGTH", channel);
    CAttr* depths = GetParam("WI_CHANNEL_DEL_CHAN_SEG_DEPTH", channel);
    CAttr* steeps = GetParam("WI_CHANNEL_DEL_CHAN_SEG_STEEP", channel);
    CAttr* roughness = GetParam("WI_CHANNEL_DEL_CHAN_SEG_N", channel);
    // The length list sets the number of segments. A depth or grade missing for a segment reads as
    // 0, which stops the flow and makes the travel time infinite.
    std::vector<ChannelSegment> segments(lengths ? lengths->GetCount() : 0);
    for (int i = 0; i < static_cast<int>(segments.size()); ++i)
        segments[i] = {ValueOr(lengths, i, "U_FOOT", 0), ValueOr(depths, i, "U_FOOT", 0),
                       ValueOr(steeps, i, "U_GRADE_SLOPE", 0), ValueOr(roughness, i, "U_NONE", 0)};
    const double hours = ChannelTravelHours(segments);
    const std::string test = InputChoice(channel, "WI_CHANNEL_DEL_PHOSPHORUS_TEST");
    double ratios[4] = {0, 0, 0, 0};
    // The test's text is the ending of the ratio attribute's name, so "LOW" reads
    // WI_CHANNEL_DEL_PHOS_RATIO_LOW. Any other text leaves the ratios, and with them the
    // phosphorus, at 0.
    if (test == "LOW" || test == "MEDIUM" || test == "HIGH") {
        CAttr* ratioAttr = GetParam(("WI_CHANNEL_DEL_PHOS_RATIO_" + test).c_str(), channel);
        for (int t = 0; t < 4; ++t) ratios[t] = ValueOr(ratioAttr, t, "U_LB_P_TON", 0);
    }
    CSubObj* profile = OwnerSlope(channel);
    if (!profile) return -1;
    const int paths = GetParamSize("NUM_FLOW_PATHS", profile);
    const int n = GetParamSize("DAY_IN_SIM", profile);
    const int classes = GetParamSize("SLOPE_NUM_SED_CLASSES", profile);
    const double horiz = InputValue(profile, "SLOPE_HORIZ", "U_FOOT");
    GetParam("FLOW_PATH_BY_SED_SIZE_CLASS", profile);
    CAttr* loads = GetParam("FLOW_PATH_SED_LOAD_OUT_P_WIDTH", profile);
    CAttr* classShares = GetParam("FLOW_PATH_SIZE_CLASS_OUT", profile);
    CAttr* diameters = GetParam("SED_NATIVE_DIAMETER", profile);
    CAttr* fractionAttrs[4];
    for (int t = 0; t < 4; ++t) fractionAttrs[t] = GetParam(kFractions[t], profile);

    // The particle of size class k is class k mod 5 of segment k div 5.
    std::vector<double> delivered(classes);
    std::vector<std::array<double, 4>> shares(classes);
    for (int k = 0; k < classes; ++k) {
        // For example, k = 7 is class 2 of segment 1.
        const int cls = k % 5, seg = k / 5;
        // Without diameters the size is 0, the decay rate is 0 and the class is delivered whole.
        const double diameter = diameters ? diameters->GetFloat(cls, seg, kVariantInterval, "U_MM") : 0;
        delivered[k] = DeliveredFraction(beta, hours, diameter);
        for (int t = 0; t < 4; ++t)
            shares[k][t] = fractionAttrs[t] ? fractionAttrs[t]->GetFloat(cls, seg, kVariantInterval, "U_FRACTION") : 0;
    }
    // The day's load per foot of width in pounds, spread over the field's width in tons.
    const bool widthKnown = horiz > kZeroBelow;
    // For 10 acres and a 200 ft profile the width is 435600 / 200 = 2178 ft, so 1 lb per foot
    // becomes 2178 / 2000 = 1.089 tons.
    const double width = widthKnown ? area * kSqFtPerAcre / (horiz * kLbPerTon) : 0;
    std::vector<std::vector<double>> dayMasses(4, std::vector<double>(n, 0.0));
    std::vector<double> dayPhos(n, 0.0);
    double totals[4] = {0, 0, 0, 0}, phosTotal = 0;
    for (int p = 0; p < paths; ++p) {
        const ColumnView load = DayColumnView(loads, p, n, "U_POUND_P_FT");
        for (int k = 0; k < classes; ++k) {
            // The path index runs fastest in the flat column: with 3 paths, class 2 of path 1 is
            // column 1 + 2 * 3 = 7.
            const ColumnView share = DayColumnView(classShares, p + k * paths, n, "U_FRACTION");
            for (int d = 0; d < n; ++d) {
                const double mass = load[d] * share[d] * delivered[k];
                for (int t = 0; t < 4; ++t) dayMasses[t][d] += mass * shares[k][t];
            }
        }
    }
    for (int d = 0; d < n; ++d) {
        for (int t = 0; t < 4; ++t) {
            // Scaling comes first, because the totals are in tons and the phosphorus ratios are
            // pounds per ton.
            dayMasses[t][d] *= width;
            totals[t] += dayMasses[t][d];
            dayPhos[d] += ratios[t] * dayMasses[t][d];
        }
        phosTotal += dayPhos[d];
    }
    // With an unknown width the masses computed above are all 0, which would read as real results,
    // so the daily series are overwritten with the no value; perYear does the same for the totals.
    if (!widthKnown) {
        AppMessageBox("MB_WI_CHANNEL_NO_PROFILE_LENGTH", profile->GetFilename().c_str(), nullptr, MSG_ONCE_PER_ARGS);
        for (auto& masses : dayMasses) std::fill(masses.begin(), masses.end(), kNoValueFloat);
        std::fill(dayPhos.begin(), dayPhos.end(), kNoValueFloat);
    }
    // The run totals as yearly rates.
    const bool rates = widthKnown && n > 0;
    // A total of 4 tons over 730 days gives 4 * 365 / 730 = 2 tons a year.
    auto perYear = [&](double total) { return rates ? total * kYearDays / n : kNoValueFloat; };
    int result = 0;
    for (int t = 0; t < 4; ++t)
        if (dayOut[t]) result |= WriteValues(dayOut[t], dayMasses[t], "U_TON");
    if (dayPhosOut) result |= WriteValues(dayPhosOut, dayPhos, "U_POUND");
    if (typeMassOut) {
        // Entries beyond the four components keep the no value.
        std::vector<double> typeMasses(typeMassOut->GetCount(), kNoValueFloat);
        for (int t = 0; t < 4 && t < static_cast<int>(typeMasses.size()); ++t) typeMasses[t] = perYear(totals[t]);
        result |= WriteValues(typeMassOut, typeMasses, "U_TON_P_YR");
    }
    if (phosMassOut) result |= WriteValues(phosMassOut, {perYear(phosTotal)}, "U_POUND_P_YR");
    return result;
}
