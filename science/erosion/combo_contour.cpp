// The contour effect of a combination: its management's operations met on their management
// days, the ridges worn day by day from the first simulation day of the management, passes over
// a rotation until the ridges settle, and the storing pass.
#include "science/erosion/combo_contour.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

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
#include "science/erosion/combo_factors.h"
#include "science/erosion/erosivity.h"
#include "science/simulation/sim_cells.h"
#include "science/slope/contour_effect.h"
#include "science/slope/ridge_formulas.h"
#include "science/slope/ridge_state.h"

namespace {

constexpr double kSecondsPerHalfDay = 43200;  ///< ft/s of excess to in/h
constexpr double kTenYearStormErosivity = 200;
constexpr const char* kAbstraction = "SIM_CNTRL_CN_INITIAL_ABSTRACTION_COEFF";

/// What the walk reads, looked up once per run; daily series by simulation day, management-day
/// series by management day, the climate's by day of the year.
struct ComboContourInputs {
    int days = 0;
    std::vector<int> manDay, dayOfYear;
    std::vector<double> steep, critical, excess, curveNumber;
    std::vector<double> coverShare, resRidge, vegRidge;  ///< by management day
    std::vector<double> precipKept, erosivity;            ///< by day of the year
    double rowGrade = 0, minContour = 0, base = 0, abstraction = 0.2;
    bool tenYearStorm = false, ridgeEffect = true;
};

/// The value of a management-day series at day m; missing outside it.
double At(const std::vector<double>& values, int m, double missing) {
    return m >= 0 && m < static_cast<int>(values.size()) ? values[m] : missing;
}

ComboContourInputs ReadInputs(CSubObj* combo, int days) {
    ComboContourInputs in;
    in.days = days;
    for (int d = 0; d < days; ++d) {
        in.manDay.push_back(ComboManDayIndex(combo, d));
        in.dayOfYear.push_back(ComboDayOfYear(combo, d));
    }
    in.steep = DayColumn(GetParam("SIM_DAY_STEEP", combo), 0, days, "U_PERCENT_SLOPE");
    for (double& p : in.steep) p = std::fabs(p);
    in.critical = DayColumn(GetParam("SIM_DAY_CRITICAL_LENGTH", combo), 0, days, "U_FOOT");
    in.excess = DayColumn(GetParam("SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", combo), 0, days, nullptr);
    for (double& e : in.excess) e *= kSecondsPerHalfDay;
    in.curveNumber = DayColumn(GetParam("SIM_DAY_ADJUSTED_CN", combo), 0, days, "U_NONE");
    const int manDays = GetParamIfListed("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo)
                            ? GetParamSize("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo) : 0;
    const std::vector<double> cover = DayColumn(GetParam("MAN_DAY_FRAC_SURF_COVER", combo), 0, manDays, "U_PERCENT");
    const std::vector<double> cc = DayColumn(GetParam("MAN_DAY_CC", combo), 0, manDays, nullptr);
    for (int m = 0; m < manDays; ++m) in.coverShare.push_back(std::exp(-0.025 * cover[m]) * cc[m]);
    in.resRidge = DayColumn(GetParam("MAN_DAY_RES_RIDGE_HEIGHT", combo), 0, manDays, "U_INCH");
    in.vegRidge = DayColumn(GetParam("MAN_DAY_VEG_RIDGE_HEIGHT", combo), 0, manDays, "U_INCH");
    in.rowGrade = ValueOr(GetParam("COMBO_INITIAL_ROW_GRADE", combo), 0, "U_PERCENT_SLOPE", 0);
    if (CSubObj* climate = ComboClimate(combo)) {
        for (double p : ClimateYear(climate, "DAILY_PRECIP", "U_MM")) in.precipKept.push_back(std::exp(-0.00922 * p));
        in.erosivity = ClimateYear(climate, "EI_DAILY_AMOUNT", nullptr);
        in.tenYearStorm =
            ChoiceOrDefault(GetParam("RUNOFF_RAINFALL_CHOICE", climate)) == "RUNOFF_RAINFALL_CHOICE_10_YR_EI" &&
            ValueOr(GetParam("EI_10_YEAR", climate), 0, nullptr, 0) > kTenYearStormErosivity;
    }
    CSubObj* control = ComboPointed(combo, "COMBO_SIM_CNTRL_PTR");
    const double byDefault = CatalogDefaultOf(kAbstraction, "U_NONE");
    in.abstraction = control ? ValueOr(GetParamIfListed(kAbstraction, control), 0, "U_NONE", byDefault) : byDefault;
    in.base = ComboModelCoeff(combo, "ERV_COEFF_BASE_DISCHARGE_COEFF", nullptr);
    in.minContour = ComboModelCoeff(combo, "ERV_COEFF_PM_MIN_CONTOUR_COEFF", nullptr);
    in.ridgeEffect = !ComboModelCoeffIsFalse(combo, "ERV_COEFF_USE_RIDGE_EFFECT");
    return in;
}

/// The four outputs by simulation day.
struct ComboContourDays {
    std::vector<double> factor, contour, effective, effect;
    explicit ComboContourDays(int days) : factor(days, 1.0), contour(days, 0.0), effective(days, 0.0), effect(days, 1.0) {}
};

/// The state a pass carries to the next: the ridges and the row grade.
struct WalkState {
    CRidgeStuff ridges;
    double rowGrade = 0;
};

/// Stores day d from the ridges after its wear.
void StoreDay(const ComboContourInputs& in, const WalkState& state, int d, int m, ComboContourDays& out) {
    const double p = in.steep[d], g = state.rowGrade, sinAngle = std::sin(std::atan(p / 100));
    const double h = state.ridges.Contour();
    const double effective = h + At(in.resRidge, m, 0) + At(in.vegRidge, m, 0);
    double factor = 1;
    const bool failsFromTop = std::fabs(in.critical[d]) <= kZeroBelow;
    if (std::fabs(g - p) >= kZeroBelow && h > kZeroBelow && !failsFromTop) {
        const double q = ContourStormRunoff(in.excess[d], in.tenYearStorm, in.curveNumber[d], in.abstraction, in.base);
        factor = ContourEffectCalc(effective, q, in.minContour, sinAngle, g, p);
    }
    out.contour[d] = h;
    out.effective[d] = effective;
    out.factor[d] = factor;
    out.effect[d] = RidgeDayEffect(in.ridgeEffect, state.ridges.Roughness(), p, sinAngle, g, factor);
}

/// One pass of the days from s0, wrapping at the last: each management day's operations on
/// the first day of its visit, the day's wear, and with out the day stored.
void Pass(const ComboContourInputs& in, const std::vector<ContourOpDay>& ops, int s0, WalkState& state,
          ComboContourDays* out) {
    int previousManDay = -1;
    for (int k = 0; k < in.days; ++k) {
        const int d = (s0 + k) % in.days, m = in.manDay[d], doy = in.dayOfYear[d];
        const double p = in.steep[d];
        state.rowGrade = std::min(state.rowGrade, p);
        if (m != previousManDay) {
            const double sinAngle = std::sin(std::atan(p / 100));
            for (const ContourOpDay& day : ops) {
                if (day.day != m) continue;
                for (CSubObj* process : day.processes)
                    RidgeStateAfterDisturbance(ValueOr(GetParam("OP_PERC_SURF_DIST", process), 0, "U_FRACTION", 0),
                                               ValueOr(GetParam("OP_RIDGE_HEIGHT", process), 0, "U_INCH", 0), p,
                                               sinAngle, state.ridges);
            }
        }
        previousManDay = m;
        RidgeDayWear(state.ridges, At(in.coverShare, m, 0), At(in.erosivity, doy, 0), At(in.precipKept, doy, 1));
        if (out) StoreDay(in, state, d, m, *out);
    }
}

}  // namespace

int FnSimDayContourEffect(CAttr*, CSubObj* combo) {
    CAttr* factorOut = SizedOutput("SIM_DAY_CONTOUR_FACTOR", combo);
    CAttr* contourOut = SizedOutput("SIM_DAY_CONTOUR_RIDGE_HEIGHT", combo);
    CAttr* effectiveOut = SizedOutput("SIM_DAY_EFFECTIVE_RIDGE_HEIGHT", combo);
    CAttr* effectOut = SizedOutput("SIM_DAY_RIDGE_EFFECT", combo);
    if (!combo) return 0;
    if (ComboIsExternal(combo))
        return WriteEvery(factorOut, 0, nullptr) | WriteEvery(contourOut, 0, nullptr) |
               WriteEvery(effectiveOut, 0, nullptr) | WriteEvery(effectOut, 0, nullptr);
    const int days = ComboDays(combo);
    if (days <= 0) return 0;
    const ComboContourInputs in = ReadInputs(combo, days);
    CSubObj* set = ComboPointed(combo, "COMBO_MAN_SET_PTR");
    const int slot = WholeNumberAt(GetParam("COMBO_MAN_SET_INDEX", combo), 0);
    const int s0 = PositiveMod(set ? WholeNumberAt(GetParam("MAN_SET_SIM_DAY_INDEX_START_MAN", set), slot) : 0, days);
    CSubObj* instance = ComboPointed(combo, "COMBO_MAN_INSTANCE_OBJ_PTR");
    CSubObj* management = ComboPointed(instance, "MAN_INSTANCE_MAN_PTR");
    const bool rotation = instance && ChoiceOrDefault(GetParam("MAN_INSTANCE_MAN_ROTATION_CHOICE", instance)) == "YES";
    const std::vector<ContourOpDay> ops = ContourOpDaysOf(management);
    WalkState state;
    state.rowGrade = in.rowGrade;
    // A rotation is walked until the combined ridge of a pass ends within 5 % (or 0.01 in) of
    // where it began, then stored in the next pass; one that does not settle is stored after
    // the bound.
    if (rotation) {
        bool settled = false;
        for (int pass = 0; pass < kContourSpinUpPasses && !settled; ++pass) {
            const double before = state.ridges.Roughness();
            Pass(in, ops, s0, state, nullptr);
            const double change = std::fabs(before - state.ridges.Roughness());
            settled = change < 0.01 || (before > kZeroBelow && 100 * change / before <= 5);
        }
        if (!settled)
            AppMessageBox("MB_CONTOUR_SPIN_UP_BOUND", CSubObj::GetFilename(combo).c_str(),
                          std::to_string(kContourSpinUpPasses).c_str(), MSG_ONCE_PER_ARGS, 0);
    }
    ComboContourDays out(days);
    Pass(in, ops, s0, state, &out);
    return WriteValues(factorOut, out.factor, "U_FRACTION") | WriteValues(contourOut, out.contour, "U_INCH") |
           WriteValues(effectiveOut, out.effective, "U_INCH") | WriteValues(effectOut, out.effect, "U_NONE");
}

ORVIX_REGISTER_FN(FnSimDayContourEffect);
