// The curve-number runoff depth of a day's design storm on a profile's segment.
#include "science/hydrology/design_storm_runoff.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/common/day_columns.h"
#include "science/common/day_repeats.h"
#include "science/common/model_coeffs.h"
#include "science/common/particles.h"
#include "science/common/values.h"
#include "science/common/layer_controls.h"

namespace {

/// Storm depths at or below this (in) give no runoff.
constexpr double kSmallestDepth = 0.001;
/// Storm erosivities at or below this make no storm.
constexpr double kSmallestErosivity = 0.001;

}  // namespace

// A null slope leaves the gate null, and Depth and Depths then give 0 for their days.
DesignStormRunoff::DesignStormRunoff(CSubObj* slope) {
    if (!slope) return;
    m_dayErosivity = GetParamIfListed("SEG_SIM_DAY_EROSIVITY", slope);
    m_abstraction = SlopeModelCoeff(slope, "ERV_COEFF_CN_INITIAL_ABSTRACTION_COEFF", "U_NONE");
    ReadClimate(GetParamPtr("CLIMATE_PTR", slope));
}

// The empty ComboInputs argument only selects this overload, since a slope and a combination are
// both a CSubObj.
DesignStormRunoff::DesignStormRunoff(CSubObj* combo, ComboInputs) {
    if (!combo) return;
    m_dayErosivity = GetParamIfListed("SIM_DAY_EROSIVITY_COMBO", combo);
    constexpr const char* kLambda = "SIM_CNTRL_CN_INITIAL_ABSTRACTION_COEFF";
    CSubObj* control = GetParamPtr("COMBO_SIM_CNTRL_PTR", combo);
    // Without a simulation control the parameter is passed as null and the catalog default is the
    // fallback.
    m_abstraction = ValueOr(control ? GetParamIfListed(kLambda, control) : nullptr, 0, "U_NONE",
                            CatalogDefaultOf(kLambda, "U_NONE"));
    ReadClimate(GetParamPtr("COMBO_CLIMATE_PTR", combo));
}

void DesignStormRunoff::ReadClimate(CSubObj* climate) {
    // With no climate m_choice keeps its initial 24-hour value and both 10-year values stay 0. A
    // climate whose choice is unlisted or matches neither text becomes Other instead, for which
    // the storm and runoff depths are 0.
    m_hasClimate = climate != nullptr;
    if (!climate) return;
    const std::string choice =
        GetParamIfListed("RUNOFF_RAINFALL_CHOICE", climate) ? GetParamStr("RUNOFF_RAINFALL_CHOICE", climate, 0) : "";
    if (choice == "RUNOFF_RAINFALL_CHOICE_10_YR_EI") {
        m_choice = Choice::TenYearErosivity;
        // Only the value belonging to the choice is read. If EI_10_YEAR is missing the limit stays
        // 0, and StormDepth finds no storm.
        if (CAttr* e10 = GetParamIfListed("EI_10_YEAR", climate))
            m_tenYearErosivity = e10->GetFloat(0, 0, kVariantInterval, nullptr);
    } else if (choice == "RUNOFF_RAINFALL_CHOICE_10_YR_24_HR") {
        m_choice = Choice::TenYear24Hour;
        if (CAttr* p10 = GetParamIfListed("10_YR_24_HR_PPT", climate))
            m_tenYearDepth = p10->GetFloat(0, 0, kVariantInterval, "U_INCH");
    } else {
        m_choice = Choice::Other;
    }
}

double DesignStormRunoff::StormDepth(double erosivity) const {
    if (m_choice == Choice::TenYearErosivity) {
        // The 10-year value is a ceiling: erosivity 120 with a 10-year value of 80 is converted as
        // 80.
        const double limited = std::min(erosivity, m_tenYearErosivity);
        return m_hasClimate && limited > kSmallestErosivity ? StormDepthOfErosivity(limited) : 0;
    }
    if (m_choice != Choice::TenYear24Hour) return 0;
    // The erosivity whose storm depth equals the 10-year 24-hour depth caps the storm.
    const double cap = ErosivityOfStormDepth(m_tenYearDepth);
    // At or above the cap the 10-year depth is returned directly, without converting back. Small
    // storms are not cut here; StormRunoff drops depths up to 0.001 in for this choice.
    return erosivity < cap ? StormDepthOfErosivity(erosivity) : m_tenYearDepth;
}

// The two choices have different lower bounds: a depth above 0 is enough for the 10-year
// erosivity, whose small storms StormDepth has already removed, while the 24-hour choice needs
// more than 0.001 in.
double DesignStormRunoff::StormRunoff(double stormDepth, double curveNumber) const {
    if (m_choice == Choice::TenYearErosivity)
        return stormDepth > 0 && !(curveNumber < kZeroBelow) ? CurveNumberRunoff(stormDepth, m_abstraction, curveNumber)
                                                          : 0;
    if (m_choice == Choice::TenYear24Hour && stormDepth > kSmallestDepth && curveNumber >= kZeroBelow)
        return CurveNumberRunoff(stormDepth, m_abstraction, curveNumber);
    return 0;
}

double DesignStormRunoff::Depth(int day, int segment, bool clamp, double curveNumber, double erosivity) const {
    // The day's erosivity only decides whether there is runoff; the size of the storm comes from
    // the erosivity argument. Written as a negated >, the test also closes the gate for a NaN.
    if (!m_dayErosivity || !(m_dayErosivity->GetFloat(day, segment, kVariantInterval, nullptr) > kZeroBelow))
        return 0;
    const double runoff = StormRunoff(StormDepth(erosivity), curveNumber);
    return clamp ? std::max(0.0, runoff) : runoff;
}

std::vector<double> DesignStormRunoff::Depths(int segment, const std::vector<double>& curveNumber, bool clamp,
                                              double erosivity) const {
    return Depths(segment, curveNumber.data(), static_cast<int>(curveNumber.size()), clamp, erosivity);
}

std::vector<double> DesignStormRunoff::Depths(int segment, const double* curveNumber, int days, bool clamp,
                                              double erosivity) const {
    // A negative day count gives an empty result. For a positive one curveNumber must point to at
    // least that many values.
    std::vector<double> runoff(std::max(days, 0), 0.0);
    if (!m_dayErosivity) return runoff;
    const ColumnView gate = Gate(segment, days);
    const double storm = StormDepth(erosivity);
    // Within one call a day's depth depends only on its gate value and curve number, so a day
    // repeating an earlier pair copies that result. If DayDepth ever takes another daily input, it
    // must join this list, or days that differ would share a depth.
    const RepeatedDays repeats(days, {gate.data(), curveNumber});
    for (int d = 0; d < days; ++d) {
        const int e = repeats.Earlier(d);
        runoff[d] = e >= 0 ? runoff[e] : DayDepth(gate[d], storm, curveNumber[d], clamp);
    }
    return runoff;
}

ColumnView DesignStormRunoff::Gate(int segment, int days) const {
    return DayColumnView(m_dayErosivity, segment, days, nullptr);
}

// The same steps as Depth with the gate and storm already found, so a loop over days repeats
// neither lookup nor conversion. stormDepth is in inches, not an erosivity.
double DesignStormRunoff::DayDepth(double gate, double stormDepth, double curveNumber, bool clamp) const {
    if (!(gate > kZeroBelow)) return 0;
    const double value = StormRunoff(stormDepth, curveNumber);
    return clamp ? std::max(0.0, value) : value;
}

double DesignStormRunoff::ScaledStormDepth(double share) const {
    double depth = 0;
    if (m_choice == Choice::TenYearErosivity) {
        // The share scales the erosivity before conversion: 80 at 0.5 is converted as 40. With the
        // 24-hour choice it scales the depth itself, so 4 in at 0.25 is 1 in.
        const double erosivity = m_tenYearErosivity * share;
        if (erosivity > kSmallestErosivity) depth = StormDepthOfErosivity(erosivity);
    } else if (m_choice == Choice::TenYear24Hour) {
        depth = m_tenYearDepth * share;
    }
    return depth > kSmallestDepth ? depth : 0;
}

// Looks up all inputs again on each call; a loop over days should keep one DesignStormRunoff and
// call Depth on it.
double RunoffRainfallDepth(CSubObj* slope, int day, int segment, bool clamp, double curveNumber,
                           double erosivity) {
    return DesignStormRunoff(slope).Depth(day, segment, clamp, curveNumber, erosivity);
}

double ComboRunoffRainfallDepth(bool clamp, double erosivity, CSubObj* combo, int day, double curveNumber) {
    return DesignStormRunoff(combo, DesignStormRunoff::ComboInputs{}).Depth(day, 0, clamp, curveNumber, erosivity);
}
