// The combination forms of the surface-cover effect, the surface-cover subfactor, the
// cover-management factor and the daily detachment: every simulation day of a combination, its
// management-day inputs taken at the day's management day; each output written in one store.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/model_coeffs.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/erosion/combo_factors.h"
#include "science/erosion/ls_factor.h"
#include "science/residue/c_factor.h"
#include "science/residue/surf_cover.h"
#include "science/residue/c_factor.h"
#include "science/slope/topo_factor.h"

namespace {

constexpr const char* kFoot = "U_FOOT";

/// A daily series read once; missing where the series holds no such index.
struct Series {
    // Reads the whole series into its own vector at construction, so a store made later in the
    // same run does not show up here.
    Series(CSubObj* combo, const char* name, const char* unit) : values(AttrSeries(GetParam(name, combo), unit)) {}
    double At(int index, double missing = 0) const {
        // An index below 0 or past the end gives the fallback, 0 unless the caller passes another.
        // A short or empty series therefore reads as 0, which Known accepts as a known value.
        return index >= 0 && index < static_cast<int>(values.size()) ? values[index] : missing;
    }
    std::vector<double> values;
};

/// The outputs of the running function, each brought to its size.
std::vector<CAttr*> Outputs(CSubObj* combo, std::initializer_list<const char*> names) {
    std::vector<CAttr*> outputs;
    // The order of the names is kept, because every row number used later (values[7], values[8],
    // the dayValues arrays) refers to this order.
    for (const char* name : names) outputs.push_back(SizedOutput(name, combo));
    return outputs;
}

/// Every output 0 at every index.
int WriteZeros(const std::vector<CAttr*>& outputs) {
    int result = 0;
    // The bitwise OR does not short-circuit, so the remaining outputs are still stored after one
    // store has returned a nonzero result.
    for (CAttr* output : outputs) result |= WriteEvery(output, 0, nullptr);
    return result;
}

/// Each output's values of the days, in the unit.
int WriteAll(const std::vector<CAttr*>& outputs, const std::vector<std::vector<double>>& values, const char* unit) {
    int result = 0;
    // Pairs output k with row k, so values needs at least as many rows as there are outputs;
    // ComboDayRun sizes it that way.
    for (size_t k = 0; k < outputs.size(); ++k) result |= WriteValues(outputs[k], values[k], unit);
    return result;
}

/// Whether every value is known (none is the no value).
bool Known(std::initializer_list<double> values) {
    for (double v : values)
        if (v == kNoValueFloat) return false;
    return true;
}

/// Every output's value of day d the no value.
void Unknown(std::vector<std::vector<double>>& values, int d) {
    // Overwrites the day in every row, including any value an earlier loop already put there.
    for (std::vector<double>& v : values) v[d] = kNoValueFloat;
}

/// Whether a day's erosivity counts: above kZeroBelow.
bool Erosive(double erosivity) { return erosivity > kZeroBelow; }

/// The management day of every simulation day.
std::vector<int> ManDays(CSubObj* combo, int days) {
    std::vector<int> manDays(days);
    for (int d = 0; d < days; ++d) manDays[d] = ComboManDayIndex(combo, d);
    return manDays;
}

/// The rill ratio of the soil of each management day (MAN_DAY_SOIL_PTR); 0 without one.
std::vector<double> SoilRillRatios(CSubObj* combo) {
    CAttr* soils = GetParam("MAN_DAY_SOIL_PTR", combo);
    // Without the attribute the vector is empty, so a caller has to check the management day
    // against its size before indexing.
    std::vector<double> ratios(soils ? soils->GetCount() : 0);
    for (int j = 0; j < static_cast<int>(ratios.size()); ++j) ratios[j] = SegSoilRillRatio(soils, j);
    return ratios;
}

/// The run of a combination form over the simulation days: its outputs, days, management days
/// and erosivity, and the values of each output (0 until a day sets them).
struct ComboDayRun {
    // Members are initialised in the order they are declared, not in the order listed here:
    // manDays needs days, and values needs both outputs and days. Moving a declaration below one
    // that uses it would read an unset member.
    ComboDayRun(CSubObj* combo, std::initializer_list<const char*> names)
        : outputs(Outputs(combo, names)),
          days(ComboDays(combo)),
          manDays(ManDays(combo, days)),
          erosivity(combo, "SIM_DAY_EROSIVITY_COMBO", nullptr),
          values(outputs.size(), std::vector<double>(days, 0.0)) {}
    /// False when the run is over: an external combination has 0 everywhere, one that is not
    /// ready the no value (result takes the stores).
    bool Go(CSubObj* combo, int& result) const {
        // Tested before readiness, so an external combination gets zeros whether or not it is
        // ready to calculate. On false the outputs are already dealt with and the caller must
        // return result without calling Write.
        if (ComboIsExternal(combo)) {
            result = WriteZeros(outputs);
            return false;
        }
        return ComboReadyOrNoValues(combo, outputs, result);
    }
    // Stores all days at once, so a day the caller's loop skipped goes out with the 0 it was given
    // at construction.
    int Write(const char* unit) const { return WriteAll(outputs, values, unit); }
    std::vector<CAttr*> outputs;
    int days;
    std::vector<int> manDays;
    Series erosivity;
    std::vector<std::vector<double>> values;
};

}  // namespace

// First step of a daily chain: the top, bottom and critical effects stored here feed
// FnSimDaySCCalc, whose subfactors feed FnSimDayCFactorCalc, whose factors feed FnSimDayDetach.
// Rows 0 to 6 are the effects and ratios of a day, row 7 repeats the effect of row 0, and row 8 is
// the total cover.
int FnSimDaySurfCovEff(CAttr*, CSubObj* combo) {
    if (!combo) return 0;
    // The effects and ratios, then the effect kept for the cells' averages and the total cover.
    ComboDayRun run(combo, {"SIM_DAY_SURF_COVER_EFF", "SIM_DAY_SURF_COVER_EFF_TOP", "SIM_DAY_SURF_COVER_EFF_BOTTOM",
                            "SIM_DAY_SURF_COVER_EFF_CRIT", "SIM_DAY_RILL_INTERRILL_RATIO", "SIM_DAY_RILL_RATIO_A2",
                            "SIM_DAY_RILL_RATIO_A4", "SIM_DAY_SURF_COVER_EFF_VAL", "SIM_DAY_TOTAL_SURF_COVER"});
    int result = 0;
    if (!run.Go(combo, result)) return result;
    const int days = run.days;
    const std::vector<int>& manDays = run.manDays;
    const Series& erosivity = run.erosivity;
    std::vector<std::vector<double>>& values = run.values;
    const Series flat(combo, "MAN_DAY_FRAC_SURF_COVER", "U_FRACTION");
    const Series live(combo, "MAN_DAY_LIVE_SURF_COVER", "U_FRACTION");
    const Series rock(combo, "SIM_DAY_ROCK_COVER", "U_FRACTION");
    // A reference into run.values, so filling it fills the last output directly; the second loop
    // also reads it back.
    std::vector<double>& total = values[8];
    // Total cover gets a loop of its own ahead of the frozen-soil branch, since that branch
    // returns early but still writes this row.
    for (int d = 0; d < days; ++d) {
        const int j = manDays[d];
        if (!Erosive(erosivity.At(d))) continue;
        total[d] = Known({flat.At(j), live.At(j), rock.At(d)})
                       ? std::max(0.0, SurfCoverPercent(flat.At(j), live.At(j), rock.At(d)) / 100)
                       : kNoValueFloat;
    }
    if (FrozenSoilCover(ComboClimate(combo))) {
        const double effect = ComboModelCoeffOr(combo, "ERV_COEFF_NWRR_FRAC_SURF_COV_EFF", "U_NONE", 0);
        // Gives the four effects and the kept copy one coefficient on every day, days without
        // erosivity included. The ratio rows 4 to 6 stay 0, and row 8 keeps the cover found above.
        for (int k : {0, 1, 2, 3, 7}) values[k].assign(days, effect);
        return run.Write(nullptr);
    }
    const Series density(combo, "MAN_DAY_DENSITY", nullptr);
    const Series liveRoots(combo, "MAN_DAY_LIVE_ROOTS_SUM", nullptr);
    const Series deadRoots(combo, "MAN_DAY_DEAD_ROOTS_SUM", nullptr);
    const Series rillExp(combo, "MAN_DAY_RILL_EXP", nullptr);
    const Series coverLength(combo, "MAN_DAY_SURF_COV_LENGTH_VAL", nullptr);
    const Series top(combo, "SIM_DAY_EROSION_LENGTH_TO_TOP", kFoot);
    const Series bottom(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", kFoot);
    const Series steep(combo, "SIM_DAY_STEEP", "U_PERCENT_SLOPE");
    const Series exponent(combo, "SIM_DAY_SLOPE_LENGTH_EXPON", nullptr);
    const Series critical(combo, "SIM_DAY_CRITICAL_LENGTH", kFoot);
    const std::vector<double> soilRatios = SoilRillRatios(combo);
    for (int d = 0; d < days; ++d) {
        if (!Erosive(erosivity.At(d))) continue;
        const int j = manDays[d];
        const double f = flat.At(j), l = live.At(j), r = rock.At(d);
        // The first loop marked the total unknown when flat, live or rock cover was missing, so
        // this one comparison covers all three inputs.
        if (total[d] == kNoValueFloat) {
            Unknown(values, d);
            continue;
        }
        // Without any cover the effects and ratios take fixed values and the terms below are not
        // built. The negated comparison also sends a NaN sum this way.
        if (!(l + r + f > kZeroBelow)) {
            static const double kDefaults[] = {0.035, 0.035, 0.035, 0.035, 0.5, 0.5, 0.5};
            for (int k = 0; k < 7; ++k) values[k][d] = kDefaults[k];
            values[7][d] = values[0][d];
            continue;
        }
        // Each sum is limited on its own, so a negative one cannot reduce the other: -5 and 20
        // give 20, not 15.
        const double roots = std::max(0.0, liveRoots.At(j)) + std::max(0.0, deadRoots.At(j));
        const double soilRatio = j >= 0 && j < static_cast<int>(soilRatios.size()) ? soilRatios[j] : 0;
        // Turns the stored fraction back into percent and the steepness from percent into the sine
        // of the slope angle: 9 % becomes sin(atan(0.09)), about 0.0896. The absolute value makes
        // a falling and a rising slope count alike.
        const SurfCoverTerms terms(total[d] * 100, density.At(j), roots, rillExp.At(j),
                                   SurfCoverLength(f, l, r, coverLength.At(j)),
                                   std::sin(std::atan(std::fabs(steep.At(d)) / 100)), soilRatio);
        const SurfCoverEffects day =
            SurfCoverEffectsOfDay(terms, top.At(d), bottom.At(d), exponent.At(d), critical.At(d));
        // The order must match the first seven output names of the run, since k picks both the
        // value and the row.
        const double dayValues[] = {day.effect, day.top, day.bottom, day.crit, day.rillInterrill, day.a2, day.a4};
        for (int k = 0; k < 7; ++k) values[k][d] = dayValues[k];
        values[7][d] = day.effect;
    }
    return run.Write(nullptr);
}

int FnSimDaySCCalc(CAttr*, CSubObj* combo) {
    if (!combo) return 0;
    ComboDayRun run(combo, {"SIM_DAY_SC", "SIM_DAY_SC_TOP", "SIM_DAY_SC_BOTTOM", "SIM_DAY_SC_CRIT", "SIM_DAY_NET_SURF_COV"});
    int result = 0;
    if (!run.Go(combo, result)) return result;
    const Series flat(combo, "MAN_DAY_FRAC_SURF_COVER", "U_FRACTION");
    const Series live(combo, "MAN_DAY_LIVE_SURF_COVER", "U_FRACTION");
    const Series rock(combo, "SIM_DAY_ROCK_COVER", "U_FRACTION");
    const Series nonErodible(combo, "MAN_DAY_NON_EROD_COVER", "U_FRACTION");
    const Series roughness(combo, "MAN_DAY_ROUGHNESS", nullptr);
    const Series roughnessEnd(combo, "MAN_DAY_ROUGHNESS_END", nullptr);
    const Series effTop(combo, "SIM_DAY_SURF_COVER_EFF_TOP", nullptr);
    const Series effBottom(combo, "SIM_DAY_SURF_COVER_EFF_BOTTOM", nullptr);
    const Series effCrit(combo, "SIM_DAY_SURF_COVER_EFF_CRIT", nullptr);
    const Series top(combo, "SIM_DAY_EROSION_LENGTH_TO_TOP", kFoot);
    const Series bottom(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", kFoot);
    for (int d = 0; d < run.days; ++d) {
        if (!Erosive(run.erosivity.At(d))) continue;
        const int j = run.manDays[d];
        // One missing input makes all five outputs of the day the no value. The day loops of
        // FnSimDayCFactorCalc and FnSimDayDetach test for it in turn, so the gap is passed on
        // instead of being multiplied as a number.
        if (!Known({rock.At(d), roughness.At(j), roughnessEnd.At(j), effTop.At(d), effBottom.At(d), effCrit.At(d)})) {
            Unknown(run.values, d);
            continue;
        }
        const SurfCoverSubfactors day = SurfCoverSubfactorsOfDay(
            flat.At(j), live.At(j), rock.At(d), nonErodible.At(j), roughness.At(j), roughnessEnd.At(j), effTop.At(d),
            effBottom.At(d), effCrit.At(d), top.At(d), bottom.At(d));
        const double dayValues[] = {day.sc, day.top, day.bottom, day.crit, day.netCover};
        for (int k = 0; k < 5; ++k) run.values[k][d] = dayValues[k];
    }
    return run.Write("U_FRACTION");
}

int FnSimDayCFactorCalc(CAttr*, CSubObj* combo) {
    if (!combo) return 0;
    ComboDayRun run(combo, {"SIM_DAY_C_FACTOR", "SIM_DAY_C_FACTOR_TOP", "SIM_DAY_C_FACTOR_BOTTOM", "SIM_DAY_C_FACTOR_CRIT"});
    int result = 0;
    if (!run.Go(combo, result)) return result;
    const Series plu(combo, "MAN_DAY_PLU", nullptr);
    const Series sr(combo, "MAN_DAY_SR", nullptr);
    const Series cc(combo, "MAN_DAY_CC", nullptr);
    const Series moisture(combo, "MAN_DAY_SOIL_MOISTURE", nullptr);
    const Series scTop(combo, "SIM_DAY_SC_TOP", nullptr);
    const Series scBottom(combo, "SIM_DAY_SC_BOTTOM", nullptr);
    const Series scCrit(combo, "SIM_DAY_SC_CRIT", nullptr);
    const Series top(combo, "SIM_DAY_EROSION_LENGTH_TO_TOP", kFoot);
    const Series bottom(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", kFoot);
    for (int d = 0; d < run.days; ++d) {
        if (!Erosive(run.erosivity.At(d))) continue;
        const int j = run.manDays[d];
        if (!Known({sr.At(j), scTop.At(d), scBottom.At(d), scCrit.At(d)})) {
            Unknown(run.values, d);
            continue;
        }
        // Two indices are mixed on purpose: canopy, land use, roughness and moisture are held per
        // management day and read at j, while the cover subfactors and lengths are held per
        // simulation day and read at d.
        const CoverManagementFactors day =
            CoverManagementFactorsOfDay(cc.At(j), plu.At(j), sr.At(j), moisture.At(j), scTop.At(d),
                                        scBottom.At(d), scCrit.At(d), top.At(d), bottom.At(d));
        const double dayValues[] = {day.c, day.top, day.bottom, day.crit};
        for (int k = 0; k < 4; ++k) run.values[k][d] = dayValues[k];
    }
    return run.Write("U_FRACTION");
}

int FnSimDayDetach(CAttr*, CSubObj* combo) {
    if (!combo) return 0;
    const std::vector<CAttr*> outputs = Outputs(combo, {"SIM_DAY_DETACH"});
    const std::string type = GetParamStr("COMBO_TYPE", combo, 0);
    // Both types get 0 before the readiness test, so neither can end up with the no value here.
    if (type == "COMBO_TYPE_EXTERNAL" || type == "COMBO_TYPE_CHANNEL") return WriteZeros(outputs);
    int result = 0;
    if (!ComboReadyOrNoValues(combo, outputs, result)) return result;
    const double lambda = ValueAt(GetParam("COMBO_LENGTH", combo), 0, kFoot, 0);
    const Series erosivity(combo, "SIM_DAY_EROSIVITY_COMBO", "U_ENGLISH_EROS_STORM");
    const Series erodibility(combo, "MAN_DAY_ERODIBILITY", "U_ENGLISH_EROD");
    const Series lsTop(combo, "SIM_DAY_LS_TOP_VAL", nullptr);
    const Series lsBottom(combo, "SIM_DAY_LS_BOTTOM_VAL", nullptr);
    const Series bottom(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", kFoot);
    const Series ponding(combo, "SIM_DAY_PONDING_ADJUSTMENT", nullptr);
    GetParam("SIM_DAY_EROSION_LENGTH_TO_TOP", combo);
    GetParam("COMBO_CELL_NAME", combo);
    const int days = ComboDays(combo);
    if (ComboIsOneDay(combo)) {
        // Index 0 only; the other days hold 0, not what an earlier run left.
        const double a = erosivity.At(0) * erodibility.At(0) * ponding.At(0);
        const double lb = bottom.At(0);
        // At least one entry, so that index 0 can be written even when the combination reports no
        // days.
        std::vector<double> detach(std::max(days, 1), 0.0);
        // Takes LS times length at the lower end less the same at the upper end, spread over the
        // combination's length. With a 2, LS 1.5 at 150 ft, LS 1.2 at 100 ft and lambda 50: 2 *
        // (225 - 120) / 50 = 4.2.
        if (lambda > kZeroBelow) detach[0] = a * (lsBottom.At(0) * lb - lsTop.At(0) * (lb - lambda)) / lambda;
        return WriteValues(outputs[0], detach, nullptr);
    }
    const std::vector<int> manDays = ManDays(combo, days);
    const Series exponent(combo, "SIM_DAY_SLOPE_LENGTH_EXPON", nullptr);
    const Series cTop(combo, "SIM_DAY_C_FACTOR_TOP", "U_FRACTION");
    const Series cBottom(combo, "SIM_DAY_C_FACTOR_BOTTOM", "U_FRACTION");
    const Series cCrit(combo, "SIM_DAY_C_FACTOR_CRIT", "U_FRACTION");
    const Series contour(combo, "SIM_DAY_CONTOUR_FACTOR", nullptr);
    const Series critical(combo, "SIM_DAY_CRITICAL_LENGTH", kFoot);
    const Series ridge(combo, "SIM_DAY_RIDGE_EFFECT", nullptr);
    const Series steep(combo, "SIM_DAY_STEEP", "U_PERCENT_SLOPE");
    const double tileDrain = ValueAt(GetParam("COMBO_TILE_DRAIN_DETACH_ADJUST", combo), 0, "U_FRACTION", 0);
    CSubObj* climate = ComboClimate(combo);
    std::vector<double> detach(days, 0.0);
    for (int d = 0; d < days; ++d) {
        const double ei = erosivity.At(d);
        // A length of practically 0 leaves the day at 0 and keeps the division by lambda below
        // from running.
        if (!Erosive(ei) || !(lambda > kZeroBelow)) continue;
        // Collects the factors that are the same along the whole length, so the terms at the top,
        // bottom and critical point differ only in LS, C and distance.
        const double a = ei * erodibility.At(manDays[d]) * ridge.At(d) * ponding.At(d) * tileDrain;
        // The upper distance is derived from the lower one, so the two always differ by exactly
        // the length that the result is divided by.
        const double lb = bottom.At(d), lt = lb - lambda;
        const double p = contour.At(d), lc = critical.At(d);
        if (!Known({cTop.At(d), cBottom.At(d), cCrit.At(d)})) {
            detach[d] = kNoValueFloat;
            continue;
        }
        const double atBottom = lsBottom.At(d) * cBottom.At(d) * a * lb;
        const double atTop = lsTop.At(d) * cTop.At(d) * a * lt;
        double value = 0;
        // One formula serves the whole length when contouring changes next to nothing or there is
        // no positive critical length. A clearly negative critical length applies p throughout,
        // one of about 0 applies none: with 225 at the bottom, 120 at the top and p 0.5, -1 gives
        // 52.5 and 0 gives 105.
        if (p > 0.9999 || lc < kZeroBelow) {
            value = (atBottom - atTop) * (lc < -kZeroBelow ? p : 1);
        } else {
            // The critical length counts from the combination's upper end, so it is shifted to the
            // origin that lt and lb use: lt 100 and lc 30 give 130.
            const double xc = lt + lc;
            const double atCrit =
                ErosivityEquivalent(climate, std::fabs(steep.At(d)), xc, exponent.At(d)) * cCrit.At(d) * a * xc;
            // Contouring reduces only the part above the critical point; the part below counts in
            // full but not below 0. With top 120, critical 180, bottom 225 and p 0.5: 45 + 0.5 *
            // 60 = 75, which over a length of 50 is 1.5.
            value = std::max(0.0, atBottom - atCrit) + p * (atCrit - atTop);
        }
        detach[d] = value / lambda;
    }
    return WriteValues(outputs[0], detach, nullptr);
}

ORVIX_REGISTER_FN(FnSimDaySurfCovEff);
ORVIX_REGISTER_FN(FnSimDaySCCalc);
ORVIX_REGISTER_FN(FnSimDayCFactorCalc);
ORVIX_REGISTER_FN(FnSimDayDetach);
