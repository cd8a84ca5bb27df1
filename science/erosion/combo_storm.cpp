// The curve-number runoff depth of a combination day's design storm.
#include "science/erosion/combo_storm.h"

#include <algorithm>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/layer_controls.h"
#include "science/common/slope_params.h"
#include "science/common/constants.h"
#include "science/common/particles.h"
#include "science/common/values.h"
#include "science/erosion/combo_factors.h"

namespace {

/// Storm depths at or below this (in) give no runoff on the 24-hour choice.
constexpr double kSmallestDepth = 0.001;
/// Storm erosivities at or below this make no storm.
constexpr double kSmallestErosivity = 0.001;
constexpr const char* kAbstraction = "SIM_CNTRL_CN_INITIAL_ABSTRACTION_COEFF";

}  // namespace

ComboDesignStorm::ComboDesignStorm(CSubObj* combo) {
    if (!combo) return;
    m_dayErosivity = GetParamIfListed("SIM_DAY_EROSIVITY_COMBO", combo);
    CSubObj* control = ComboPointed(combo, "COMBO_SIM_CNTRL_PTR");
    const double byDefault = CatalogDefaultOf(kAbstraction, "U_NONE");
    // The default stands in twice: for a combination without a control, and for a control whose
    // coefficient is unlisted or has no value.
    m_abstraction = control ? ValueOr(GetParamIfListed(kAbstraction, control), 0, "U_NONE", byDefault) : byDefault;
    CSubObj* climate = ComboClimate(combo);
    m_hasClimate = climate != nullptr;
    // Without a climate the members keep their initial values: the 24-hour choice, with a 10-year
    // depth of 0.
    if (!climate) return;
    const std::string choice =
        GetParamIfListed("RUNOFF_RAINFALL_CHOICE", climate) ? GetParamStr("RUNOFF_RAINFALL_CHOICE", climate, 0) : "";
    // An unlisted choice matches neither name here and ends as Other, for which Depth gives 0.
    if (choice == "RUNOFF_RAINFALL_CHOICE_10_YR_EI") {
        m_choice = Choice::TenYearErosivity;
        m_tenYearErosivity = ValueOr(GetParamIfListed("EI_10_YEAR", climate), 0, nullptr, 0);
    } else if (choice == "RUNOFF_RAINFALL_CHOICE_10_YR_24_HR") {
        m_tenYearDepth = ValueOr(GetParamIfListed("10_YR_24_HR_PPT", climate), 0, "U_INCH", 0);
    } else {
        m_choice = Choice::Other;
    }
}

double ComboDesignStorm::Depth(int day, double curveNumber, double erosivity) const {
    // The negated comparisons let a value that is not a number end in 0 as well.
    if (!(ValueAt(m_dayErosivity, day, nullptr, 0) > kZeroBelow) || !(curveNumber >= kZeroBelow)) return 0;
    double depth = 0;
    if (m_choice == Choice::TenYearErosivity) {
        // The 10-year storm is an upper limit: an erosivity of 80 against a 10-year 60 is taken as
        // 60.
        const double limited = std::min(erosivity, m_tenYearErosivity);
        if (m_hasClimate && limited > kSmallestErosivity) depth = StormDepthOfErosivity(limited);
    } else if (m_choice == Choice::TenYear24Hour) {
        // The limit is compared as erosivity, so the depth is converted back only for a storm
        // below the 10-year one; a larger storm takes the 10-year depth itself.
        depth = erosivity < ErosivityOfStormDepth(m_tenYearDepth) ? StormDepthOfErosivity(erosivity) : m_tenYearDepth;
        if (!(depth > kSmallestDepth)) depth = 0;
    }
    return depth > 0 ? std::max(0.0, CurveNumberRunoff(depth, m_abstraction, curveNumber)) : 0;
}
