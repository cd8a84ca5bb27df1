// Channel and EPHGEE erodibility of the bottom segment's soil layers: the layer values mapped
// from the soil's horizons once per run, the methods per layer and day, and the outputs
// written one layer row at a time.
#include "science/soil/channel_erod.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <unordered_map>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/slope/flow_paths.h"
#include "science/common/seg_day_helpers.h"
#include "science/slope/slope_cells.h"
#include "science/common/slope_params.h"
#include "science/soil/bulk_density.h"
#include "science/soil/combo_soil_layers.h"
#include "science/simulation/sim_cells.h"
#include "science/common/layer_controls.h"
#include "science/soil/layer_rows.h"
#include "science/soil/seg_res_layers.h"
#include "science/soil/soil.h"
#include "science/common/constants.h"

namespace {

// Layers 0 and 1 lie above the soil: the loops that compute values start at this index, and the
// rows before it are stored as the no value. The top of layer i is therefore i - 2 inches deep,
// which LayerDayWalk uses to place a tillage depth.
constexpr int kFirstSoilLayer = 2;
/// Consolidation stops changing a layer this many days after tillage.
constexpr double kConsolidatedDays = 300;
/// Bisection steps of EphgeeTimeForErodibility.
constexpr int kBisectSteps = 20;
/// lb/ft2 in Pa.
constexpr double kPascalPerPsf = 47.88;
/// The bulk density taken where a layer has none (g/cm3).
constexpr double kDefaultDensity = 1.4;

/// The nine channel outputs of the daily form, with the units their values are stored in.
struct OutputSpec {
    // Appended to a prefix to make the parameter name, so one table serves the daily, the event
    // and the combination outputs.
    const char* suffix;
    const char* unit;
};
// The order is a contract: FillChannel lists its values in the same order, and the gravimetric
// entry must stay last because the combination form leaves it out by passing kChannelCount - 1.
constexpr OutputSpec kChannelOutputs[] = {
    {"VOSK_CHANNEL_BD", "U_G_P_CM3"},    {"VOID_RATIO", nullptr},
    {"VOSK_CRITICAL_SHEAR", "U_LB_P_FT2"}, {"VOSK_ERODIBILITY", "U_SEC_P_M"},
    {"CHEN_CRITICAL_SHEAR", "U_LB_P_FT2"}, {"CHEN_ERODIBILITY", "U_SEC_P_M"},
    {"WELLS_CRITICAL_SHEAR", "U_N_P_M2"},  {"WELLS_ERODIBILITY", "U_CM3_P_N_S"},
    {"WELLS_ERODIBILITY_GRAVIMETRIC", "U_SEC_P_M"}};
// Written by hand beside the table, it also sizes the output arrays and the value rows, so an
// entry added above needs this count and the list in FillChannel changed with it.
constexpr int kChannelCount = 9;
// Time, shear and erodibility in this order; the functions that write EphgeeRows pick the units by
// the indices 0, 1 and 2.
constexpr OutputSpec kEphgeeOutputs[] = {
    {"EPHGEE_TIME_SINCE_TILLAGE", "U_DAYS"}, {"EPHGEE_CRITICAL_SHEAR", "U_N_P_M2"}, {"EPHGEE_ERODIBILITY", "U_SEC_P_M"}};
constexpr int kEphgeeCount = 3;

bool Valid(double value) {
    return SoilValueIsValid(value);
}

void ReportOnce(const char* key, CSubObj* object) {
    AppMessageBox(key, CSubObj::GetFilename(object).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
}

/// The output of the family (prefix + suffix) of the running function.
CAttr* Output(const char* prefix, const OutputSpec& spec, CSubObj* object = nullptr) {
    // With no object given, SizedOutput receives null, as the slope functions do; the combination
    // functions pass their combination.
    return SizedOutput((std::string(prefix) + spec.suffix).c_str(), object);
}

/// exp(-0.226 tau) scaled to the erodibility of loose soil, tau in Pa.
double ErodibilityOfShear(double pascals) {
    // The shear must already be in Pa. The Vosk and Chen shears are in lb/ft2 and are multiplied
    // by kPascalPerPsf first, while the EPHGEE shear is in N/m2, which is the same as Pa. For 0.1
    // lb/ft2 the argument is 4.788 and the result about 0.0104 s/m; at zero shear it is 0.030618.
    return 0.030618 * std::exp(-0.226 * pascals);
}

/// The slope's bottom segment and what the channel forms read of it.
struct BottomSegment {
    int index = 0;
    // Null when the slope lists no soils or the bottom index lies outside the list; the callers
    // then pass null horizons on to the mapping.
    CSubObj* soil = nullptr;
    int days = 0, layers = 0;
    SegmentColumns columns;  ///< the day-by-segment column of each simulation day
};

// Gathers what the three segment functions share. The day and layer counts are held at 0 or more
// because they become vector sizes and loop limits.
BottomSegment ReadBottomSegment(CSubObj* slope) {
    BottomSegment bottom;
    bottom.index = WholeNumberAt(GetParam("BOTTOM_SEG_IN_SECTION", slope), 0);
    CAttr* segSoil = GetParamIfListed("SEG_SOIL", slope);
    bottom.soil = segSoil && bottom.index >= 0 && bottom.index < segSoil->GetCount() ? segSoil->GetObj(bottom.index)
                                                                                      : nullptr;
    bottom.days = std::max(0, GetParamSize("DAY_IN_SIM", slope));
    bottom.layers = std::max(0, GetParamSize("SEG0_RES_LAYER", slope));
    bottom.columns = ColumnsOfSegment(GetParam("SIM_DAY_BY_SEG", slope), bottom.index, bottom.days);
    return bottom;
}

/// One horizon value mapped over n layers with its fallback; false when no value was found.
bool MapLayers(CSubObj* horizons, const char* name, double fallback, int n, std::vector<double>& out) {
    // The array starts at the no value, so a layer that the mapping does not fill can still be
    // recognised afterwards.
    CFloatArray layers(n);
    FloatArrayFill(layers, kNoValueFloat);
    const int found = MapNasisLayersToResLayers(GetParam("NASIS_LAYER_DEPTH", horizons), GetParam(name, horizons),
                                                fallback, layers);
    // The output is resized to n even when nothing was found, so callers may index it by layer
    // whatever the return value is.
    out.assign(layers.GetData(), layers.GetData() + n);
    return found != 0;
}

/// The soil's values for the channel methods, mapped once per run.
struct ChannelSoil {
    std::string unifiedClass;
    double psi = 0;  ///< cm
    std::vector<ChannelLayerSoil> layers;
};

/// The class of the soil, "SM" (told once per soil) when it has none.
std::string ChannelClass(CSubObj* soil) {
    const std::string text = soil ? GetParamStr("CALC_UNIFIED_SOIL_CLASS", soil, 0) : "";
    if (!text.empty()) return text;
    ReportOnce("MB_HAVE_NO_UCS_CODE", soil);
    return "SM";
}

/// False when any of the five mappings found no value.
bool MapChannelSoil(CSubObj* soil, int n, ChannelSoil& out) {
    // The class and the water potential apply to the whole soil; the five values mapped below
    // differ by layer.
    out.unifiedClass = ChannelClass(soil);
    out.psi = soil ? GetParamFloat("SOIL_DEFAULT_WATER_POTENTIAL", soil, 0, 0, kVariantInterval, "U_CM") : 0;
    CSubObj* horizons = soil ? GetParamPtr("SOIL_NASIS_LAYER_PTR", soil) : nullptr;
    std::vector<double> shear, organic, clay, fine, coarse;
    // The mappings are joined with & and not &&, so that all five run even after one has failed.
    // The loop below reads each of the five vectors up to n, and a short-circuit would leave some
    // of them empty.
    const bool found =
        MapLayers(horizons, "VOSK_SOIL_LAYER_BASE_CRITICAL_SHEAR", 0.1, n, shear) &
        MapLayers(horizons, "NASIS_LAYER_OM", SoilSurveyOrOwn(soil, "NASIS_OM_REP_HOR_1", "ORGANIC_MATTER"), n,
                  organic) &
        MapLayers(horizons, "NASIS_LAYER_CLAY", SoilSurveyOrOwn(soil, "NASIS_CLAY", "CLAY"), n, clay) &
        MapLayers(horizons, "NASIS_LAYER_FINE_SILT", SoilSurveyOrOwn(soil, "NASIS_FINE_SILT", "SILT", 0.5), n, fine) &
        MapLayers(horizons, "NASIS_LAYER_COARSE_SILT", SoilSurveyOrOwn(soil, "NASIS_COARSE_SILT", "SILT", 0.5), n,
                  coarse);
    out.layers.assign(n, ChannelLayerSoil{});
    for (int k = 0; k < n; ++k) {
        ChannelLayerSoil& layer = out.layers[k];
        layer.baseShear = shear[k];
        layer.organic = organic[k];
        layer.clay = clay[k];
        // The two silt parts are added only when both are there. A sum that included the no value
        // would no longer be recognised as missing, and the Wells equations would then compute
        // with it.
        layer.silt = Valid(fine[k]) && Valid(coarse[k]) ? fine[k] + coarse[k] : kNoValueFloat;
    }
    return found;
}

/// The densities the channel forms read, looked up once per run.
struct Densities {
    CAttr *adjusted = nullptr, *chen = nullptr;
};

// The pointers do not depend on the layer, so they are fetched before the layer loop, and
// SegmentLayerValues then reads one layer at a time through them.
Densities ReadDensities(CSubObj* slope) {
    return {GetParam("SEG_SIM_DAY_SOIL_LAYER_VOSK_ADJ_BD", slope),
            GetParam("SEG_SIM_DAY_SOIL_LAYER_CHEN_BULK_DENSITY", slope)};
}

/// The nine outputs of one layer by index (day or event).
using LayerValues = std::vector<std::vector<double>>;

/// The channel values of layer k at index i from its densities bd and bdChen; notFinite is set
/// when a value overflowed (it is stored as the no value).
void FillChannel(const ChannelSoil& soil, int k, double bd, double bdChen, int i, LayerValues& out, bool& notFinite) {
    // One call fills position i of all nine rows, so out must have at least nine rows, also where
    // a caller writes fewer of them.
    const ChannelLayerValues v = ChannelLayerCalc(soil.unifiedClass, soil.layers[k], soil.psi, bd, bdChen);
    // Must follow the order of kChannelOutputs, because row o is later written with the unit of
    // entry o.
    const double values[kChannelCount] = {v.bd,       v.voidRatio,  v.voskShear, v.voskErod, v.chenShear,
                                          v.chenErod, v.wellsShear, v.wellsErod, v.wellsGrav};
    for (int o = 0; o < kChannelCount; ++o) {
        const bool finite = std::isfinite(values[o]);
        // The flag is only ever raised here, never cleared, so the caller can report once after
        // all layers and not for each value. The Wells exponential is the likeliest source, since
        // it grows with the square of the void ratio.
        notFinite = notFinite || !finite;
        out[o][i] = finite ? values[o] : kNoValueFloat;
    }
}

int WriteRows(CAttr* attr, const std::vector<std::vector<double>>& rows, const char* unit) {
    CBulkWrite write(attr, unit);
    // Each row is one layer over all days, and its position in rows is the layer index of the
    // output.
    for (int k = 0; k < static_cast<int>(rows.size()); ++k) write.Column(k, rows[k]);
    return write.Done();
}

/// The bulk writes of count outputs, each in its unit, added to writes.
void AddWrites(std::vector<CBulkWrite>& writes, CAttr* const* outputs, const OutputSpec* specs, int count) {
    // Each write is tied to its output and unit by position, so a second call for another table
    // continues the numbering: in the event form the EPHGEE writes follow the nine channel ones.
    for (int o = 0; o < count; ++o) writes.emplace_back(outputs[o], specs[o].unit);
}

/// Puts the values of layer k of each output (values[o] for writes[o]).
void PutLayer(std::vector<CBulkWrite>& writes, const std::vector<double>* values, int k) {
    // The number of writes sets how many value rows are read. The combination form has eight
    // writes and nine rows, so its last row is computed but not stored.
    for (std::size_t o = 0; o < writes.size(); ++o) writes[o].Column(k, values[o]);
}

/// Stores every write; the OR of the results.
int WriteAll(std::vector<CBulkWrite>& writes) {
    int result = 0;
    // A result from one output does not stop the loop, so the remaining outputs are stored as
    // well.
    for (CBulkWrite& write : writes) result |= write.Done();
    return result;
}

int SetAllNoValue(std::initializer_list<CAttr*> attrs) {
    int result = 0;
    for (CAttr* attr : attrs)
        if (attr) result |= WriteEvery(attr, kNoValueFloat, nullptr);
    return result;
}

}  // namespace

double CriticalShearVoidRatioAdjust(const std::string& unifiedClass, double tau, double e) {
    // A zero or negative shear gives no result here, and ChannelLayerCalc then leaves the matching
    // erodibility at the no value too.
    if (tau < kZeroBelow) return kNoValueFloat;
    auto is = [&unifiedClass](std::initializer_list<const char*> codes) {
        // The code must match exactly. A class in none of the groups, such as a dual code like
        // CL-ML, keeps f at 1 and returns tau unchanged.
        return std::any_of(codes.begin(), codes.end(), [&](const char* code) { return unifiedClass == code; });
    };
    if (is({"GW", "GP", "SW", "SP"})) return tau;
    double f = 1;
    if (is({"GM", "SC", "GC", "SM"}))
        f = 1.42 - 0.61 * e;
    else if (is({"CH", "MH"}))
        f = 1.38 - 0.373 * e;
    else if (is({"CL", "ML"}))
        f = 1.48 - 0.57 * e;
    // For SM with tau 0.1 and e 0.7, f is 1.42 - 0.427 = 0.993 and the result about 0.0986. For CL
    // with the same values, f is 1.081 and the result about 0.117, so the group decides whether
    // the shear falls or rises.
    return tau * f * f;
}

double EphgeeCriticalShear(double t, double clay) {
    // The cap keeps a layer at its consolidated strength after 300 days however large t becomes.
    // One is added, so days runs from 1 to 301 for t from 0 to 300; the walk can also pass t = -1
    // just after tillage, which gives 0.
    const double days = std::min(t, kConsolidatedDays) + 1;
    // Clay below 1 percent is taken as 1.
    const double c = std::max(1.0, clay);
    // With 20 percent clay a fresh layer (t = 0) gives about 0.70 N/m2 and one at t = 300 about
    // 5.64 N/m2.
    return (0.0075 * days + 0.2942) * std::exp(c * (0.0418 + 1.2825e-6 * days - 2.79e-8 * days * days));
}

double EphgeeErodibility(double t, double clay) {
    // Shear rises with time, so erodibility falls: with 20 percent clay from about 0.0262 s/m when
    // fresh to about 0.0086 s/m at 300 days. EphgeeTimeForErodibility relies on this direction.
    return ErodibilityOfShear(EphgeeCriticalShear(t, clay));
}

double EphgeeTimeForErodibility(double k, double clay) {
    const double fresh = EphgeeErodibility(0, clay);
    // No time gives more erodibility than fresh soil has, so a larger k counts as just tilled. The
    // walk can produce one, since a layer at T = -1 is slightly more erodible than at 0.
    if (FloatEqualTol(k, fresh, -0.01) || k > fresh) return 0;
    // The consolidated end is tested before the search because midpoints approach 300 without
    // reaching it.
    if (FloatEqualTol(k, EphgeeErodibility(kConsolidatedDays, clay), -0.01)) return kConsolidatedDays;
    double lo = 0, hi = kConsolidatedDays, t = 0;
    for (int step = 0; step < kBisectSteps; ++step) {
        t = (lo + hi) / 2;
        const double at = EphgeeErodibility(t, clay);
        if (FloatEqualTol(at, k, -0.01)) return t;
        // A k above the value at the midpoint means looser soil, so the answer is earlier and the
        // upper bound moves down.
        if (k > at)
            hi = t;
        else
            lo = t;
    }
    // Reached when no midpoint matched within the tolerance. Twenty halvings narrow 300 days to
    // about 0.0003, so t is then still a close answer; for a k below the consolidated value it
    // ends just under 300.
    return t;
}

ChannelLayerValues ChannelLayerCalc(const std::string& unifiedClass, const ChannelLayerSoil& soil, double psi,
                                    double bd, double bdChen) {
    ChannelLayerValues v;
    // Callers fill missing densities with 0, which lands here and becomes 1.4. The Chen density
    // gets no such default.
    v.bd = bd < kZeroBelow ? kDefaultDensity : bd;
    // All the other values start as the no value, so each early exit or skipped branch below
    // leaves a defined result.
    v.voidRatio = v.voskShear = v.voskErod = v.chenShear = v.chenErod = v.wellsShear = v.wellsErod = v.wellsGrav =
        kNoValueFloat;
    // Without organic matter there is no particle density and so no void ratio, on which all the
    // remaining values depend; the density alone is returned.
    if (!Valid(soil.organic)) return v;
    const double om = soil.organic / 100;
    // The particle density weighs the mineral part at 2.65 and the organic part at 1. With 2
    // percent organic matter it is 2.617, and a bulk density of 1.4 then gives a void ratio of
    // about 0.869.
    const double rho = 2.65 * (1 - om) + om;
    const double e = rho / v.bd - 1;
    v.voidRatio = e;
    v.voskShear = CriticalShearVoidRatioAdjust(unifiedClass, soil.baseShear, e);
    // Continuing with SM and a base shear of 0.1 lb/ft2, the corrected shear is about 0.079 lb/ft2
    // and the erodibility about 0.0130 s/m.
    if (Valid(v.voskShear)) v.voskErod = ErodibilityOfShear(kPascalPerPsf * v.voskShear);
    // The Chen pair repeats the Vosk steps with its own void ratio, which is not returned;
    // voidRatio belongs to the adjusted density.
    if (bdChen >= kZeroBelow) {
        v.chenShear = CriticalShearVoidRatioAdjust(unifiedClass, soil.baseShear, rho / bdChen - 1);
        if (Valid(v.chenShear)) v.chenErod = ErodibilityOfShear(kPascalPerPsf * v.chenShear);
    }
    // The Wells equations use silt and clay directly and take neither the soil class nor the base
    // shear, so they can give values where the Vosk shear has none.
    if (Valid(e) && Valid(soil.silt) && Valid(soil.clay)) {
        // With silt 40, clay 10, psi 0 and a void ratio of 0.869, the shear is about 2.37 N/m2,
        // the erodibility about 945 cm3/(N s) and the gravimetric value at density 1.4 about 1.32
        // s/m.
        v.wellsShear = 0.056 * soil.silt + 2.319 - 2.522 * e - 0.031 * psi;
        v.wellsErod = std::exp(8.108 - 0.632 * v.wellsShear - 0.1349 * soil.clay + 2.102 * e * e);
        // Volume times density gives g/(N s); the division by 1000 turns it into kg/(N s), which
        // equals s/m.
        v.wellsGrav = v.wellsErod * v.bd / 1000;
    }
    return v;
}

namespace {

/// The walk of EphgeeLayerDayWalk with the clay of each day index given by clayOf (null: a
/// day of no soil, which tills nothing and is not written).
void LayerDayWalk(bool wrap, int days, int start, int period, const std::vector<BdOperation>& ops,
                  std::vector<double>& T, const std::function<const std::vector<double>*(int)>& clayOf,
                  EphgeeRows& rows, bool write) {
    // The index is reduced modulo period, so a period below 1 cannot be walked; T and the rows are
    // left as they were.
    if (period < 1) return;
    const int n = static_cast<int>(T.size());
    int index = PositiveMod(start, period), written = 0;
    // The position j moves forward only, so ops must be sorted by rising offset; an operation
    // listed after one with a later offset would miss its day.
    size_t j = 0;
    for (int w = 0; w <= days; ++w) {
        const std::vector<double>* dayClay = clayOf(index);
        for (; j < ops.size() && ops[j].offset <= w; ++j) {
            // An operation that falls on a day without soil is consumed here without effect, not
            // put off to the next day with soil.
            if (ops[j].offset != w || !dayClay) continue;
            const std::vector<double>& clay = *dayClay;
            for (const BdDisturbance& d : ops[j].disturbances) {
                if (!(d.depth > kZeroBelow)) continue;
                const double u = d.share;
                for (int i = kFirstSoilLayer; i < n; ++i) {
                    const double top = i - kFirstSoilLayer;
                    // True for the layer in which the tillage ends. At depth 2.5, layers 2 and 3
                    // are mixed in full and layer 4, whose top is at 2, over 0.5 of its height; at
                    // depth exactly 2, layer 3 is the last and is mixed in full.
                    const bool holds = top < d.depth && d.depth <= top + 1;
                    const double tilled = (holds ? d.depth - top : 1.0) * u;
                    // The fresh and the older soil are averaged by erodibility and not by age, as
                    // the two are not proportional. With 20 percent clay, a layer at 300 days
                    // tilled at share 0.5 gives about 0.0174 s/m, which corresponds to a little
                    // over 100 days and not 150.
                    const double k = tilled * EphgeeErodibility(0, clay[i]) + (1 - tilled) * EphgeeErodibility(T[i], clay[i]);
                    // One day is taken off because the growth step below adds one on the same day,
                    // so the tillage day itself shows the mixed time. A second disturbance on that
                    // day starts from this reduced T.
                    T[i] = EphgeeTimeForErodibility(k, clay[i]) - 1;
                    if (holds) break;
                }
            }
        }
        // Growth is left out on the last walk day. When a cycle is walked again with the same T,
        // that day is day 0 of the next walk, and counting it in both would age the soil by one
        // day too many.
        if (w < days)
            for (int i = kFirstSoilLayer; i < n; ++i) T[i] += 1;
        // A wrapping walk over a full period takes period + 1 steps. The limit keeps the last step
        // from overwriting the values stored for the first day.
        if (write && written < period && dayClay) {
            const std::vector<double>& clay = *dayClay;
            for (int i = 0; i < n; ++i) {
                const bool soil = i >= kFirstSoilLayer;
                rows.time[i][index] = soil ? T[i] : kNoValueFloat;
                rows.shear[i][index] = soil ? EphgeeCriticalShear(T[i], clay[i]) : kNoValueFloat;
                rows.erod[i][index] = soil ? EphgeeErodibility(T[i], clay[i]) : kNoValueFloat;
            }
        }
        // Days without soil count too, so the limit is in walk days and not in stored days.
        if (write) ++written;
        if (++index == period) {
            if (!wrap) return;
            index = 0;
        }
    }
}

}  // namespace

void EphgeeLayerDayWalk(bool wrap, int days, int start, int period, const std::vector<BdOperation>& ops,
                        std::vector<double>& T, const std::vector<double>& clay, EphgeeRows& rows, bool write) {
    // One soil applies to all days, so the same clay is handed out whatever the index, and no day
    // is skipped.
    LayerDayWalk(wrap, days, start, period, ops, T, [&clay](int) { return &clay; }, rows, write);
}

void EphgeeComboDayWalk(bool wrap, int days, int period, const std::vector<BdOperation>& ops, std::vector<double>& T,
                        const std::vector<std::vector<double>>& clay, const std::vector<int>& rowOfDay,
                        EphgeeRows& rows, bool write) {
    auto clayOf = [&](int day) -> const std::vector<double>* {
        // A day beyond the end of rowOfDay is treated like one with row -1, so the walk skips its
        // tillage and storage but still ages T.
        const int row = day < static_cast<int>(rowOfDay.size()) ? rowOfDay[day] : -1;
        return row >= 0 && row < static_cast<int>(clay.size()) ? &clay[row] : nullptr;
    };
    LayerDayWalk(wrap, days, 0, period, ops, T, clayOf, rows, write);
}

int FnSimDaySoilLayerChannelErodibility(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    // A slope that is computed by cell stores nothing here; the function ends with 0 when there is
    // a cell simulation and -1 when there is none.
    if (SlopeByCell(slope)) return CellSimulation(slope) ? 0 : -1;
    CAttr* outputs[kChannelCount];
    for (int o = 0; o < kChannelCount; ++o) outputs[o] = Output("SIM_DAY_SOIL_LAYER_", kChannelOutputs[o]);
    const BottomSegment bottom = ReadBottomSegment(slope);
    const int n = bottom.layers;
    ChannelSoil soil;
    // If one of the five mappings has no values at all, the whole output is set to the no value;
    // the other methods are not tried alone.
    if (!MapChannelSoil(bottom.soil, n, soil)) {
        int result = 0;
        for (CAttr* attr : outputs) result |= SetAllNoValue({attr});
        return result;
    }
    const Densities densities = ReadDensities(slope);
    // The same rows serve all layers. They still hold the no value when layers 0 and 1 are put,
    // and from layer 2 on each day is overwritten, so no reset is needed between layers. This
    // depends on k rising from 0.
    LayerValues values(kChannelCount, std::vector<double>(bottom.days, kNoValueFloat));
    bool notFinite = false;
    std::vector<CBulkWrite> writes;
    AddWrites(writes, outputs, kChannelOutputs, kChannelCount);
    for (int k = 0; k < n; ++k) {
        if (k >= kFirstSoilLayer) {
            const std::vector<double> bd = SegmentLayerValues(densities.adjusted, k, bottom.columns, "U_G_P_CM3", 0);
            const std::vector<double> chen = SegmentLayerValues(densities.chen, k, bottom.columns, "U_G_P_CM3", 0);
            for (int d = 0; d < bottom.days; ++d) FillChannel(soil, k, bd[d], chen[d], d, values, notFinite);
        }
        PutLayer(writes, values.data(), k);
    }
    if (notFinite) ReportOnce("MB_CHANNEL_ERODIBILITY_NOT_FINITE", slope);
    return WriteAll(writes);
}

int FnSlopeRunoffEventSoilLayerChannelErodibility(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    if (SlopeByCell(slope)) return CellSimulation(slope) ? 0 : -1;
    constexpr const char* kPrefix = "SLOPE_RUNOFF_EVENT_SOIL_LAYER_";
    CAttr* outputs[kChannelCount + kEphgeeCount];
    for (int o = 0; o < kChannelCount; ++o) outputs[o] = Output(kPrefix, kChannelOutputs[o]);
    for (int o = 0; o < kEphgeeCount; ++o) outputs[kChannelCount + o] = Output(kPrefix, kEphgeeOutputs[o]);
    const BottomSegment bottom = ReadBottomSegment(slope);
    const int n = bottom.layers;
    CAttr* eventDates = GetParam("SLOPE_RUNOFF_EVENT_DATE", slope);
    CAttr* simDates = GetParam("DAY_IN_SIM", slope);
    // The event count is taken from the first output's own size, since the value rows must match
    // what is written.
    const int events = outputs[0] ? outputs[0]->Dims().GetSize(0) : 0;
    ChannelSoil soil;
    if (!MapChannelSoil(bottom.soil, n, soil)) {
        int result = 0;
        for (CAttr* attr : outputs) result |= SetAllNoValue({attr});
        return result;
    }
    // Several events may share a date, so each date keeps a list; events with no date are left out
    // and end as the no value.
    std::unordered_map<int, std::vector<int>> eventsByDate;
    for (int e = 0, count = eventDates ? std::min(eventDates->GetCount(), events) : 0; e < count; ++e)
        if (eventDates->GetFloat(e, 0, kVariantInterval, nullptr) != kNoValueFloat)
            eventsByDate[eventDates->GetIntAt(e, 0)].push_back(e);
    // The simulation days of each event, in event order.
    std::vector<std::pair<int, int>> eventDays;
    // Pairs are added by rising simulation day. If a date occurs on two simulation days, the later
    // one is computed last and its values remain.
    for (int d = 0; simDates && d < bottom.days && !eventsByDate.empty(); ++d) {
        auto found = eventsByDate.find(simDates->GetIntAt(d, 0));
        if (found == eventsByDate.end()) continue;
        for (int e : found->second) eventDays.emplace_back(e, d);
    }
    const Densities densities = ReadDensities(slope);
    CAttr* ephgee[kEphgeeCount];
    for (int o = 0; o < kEphgeeCount; ++o)
        ephgee[o] = GetParam((std::string("SIM_DAY_SOIL_LAYER_") + kEphgeeOutputs[o].suffix).c_str(), slope);
    LayerValues values(kChannelCount + kEphgeeCount, std::vector<double>(events, kNoValueFloat));
    bool notFinite = false;
    std::vector<CBulkWrite> writes;
    AddWrites(writes, outputs, kChannelOutputs, kChannelCount);
    AddWrites(writes, outputs + kChannelCount, kEphgeeOutputs, kEphgeeCount);
    for (int k = 0; k < n; ++k) {
        // When no event falls on a simulation day the column reads are skipped, and the layer is
        // still put as a row of no values.
        const bool soilLayer = k >= kFirstSoilLayer && !eventDays.empty();
        if (soilLayer) {
            const std::vector<double> bd = SegmentLayerValues(densities.adjusted, k, bottom.columns, "U_G_P_CM3", 0);
            const std::vector<double> chen = SegmentLayerValues(densities.chen, k, bottom.columns, "U_G_P_CM3", 0);
            std::vector<double> daily[kEphgeeCount];
            for (int o = 0; o < kEphgeeCount; ++o)
                daily[o] = DayColumn(ephgee[o], k, bottom.days, kEphgeeOutputs[o].unit, kNoValueFloat);
            for (const auto& [e, d] : eventDays) {
                // Densities are read at the simulation day d, while the result is stored at the
                // event e.
                FillChannel(soil, k, bd[d], chen[d], e, values, notFinite);
                for (int o = 0; o < kEphgeeCount; ++o) values[kChannelCount + o][e] = daily[o][d];
            }
        }
        PutLayer(writes, values.data(), k);
        // The rows go back to the no value so that nothing of this layer can carry over into the
        // next.
        if (soilLayer)
            for (auto& row : values) std::fill(row.begin(), row.end(), kNoValueFloat);
    }
    if (notFinite) ReportOnce("MB_CHANNEL_ERODIBILITY_NOT_FINITE", slope);
    return WriteAll(writes);
}

namespace {

/// The EPHGEE outputs filled from the combination of the bottom segment's cell, the one that
/// drains off the slope as the segment form's bottom segment does (a cell draining into
/// another hillslope cell has none); the rest of the list the no value.
int EphgeeByCell(CSubObj* slope, CAttr* const outputs[kEphgeeCount]) {
    if (!CellSimulation(slope)) return -1;
    const int bottom = WholeNumberAt(GetParam("BOTTOM_SEG_IN_SECTION", slope), 0);
    RArray<CAttr*> remaining;
    for (int o = 0; o < kEphgeeCount; ++o)
        if (outputs[o]) remaining.Add(outputs[o]);
    int result = 0;
    for (int o = 0; o < kEphgeeCount; ++o) {
        if (!outputs[o]) continue;
        const int copied = SlopeCellsSetResLayers((std::string("RES_LAYER_MAN_DAY_") + kEphgeeOutputs[o].suffix).c_str(),
                                                  outputs[o], kEphgeeOutputs[o].unit, kEphgeeOutputs[o].unit, 0, 1,
                                                  remaining, slope, bottom);
        // Zero or negative returns are not merged; a negative one would turn the OR of the results
        // negative.
        if (copied > 0) result |= copied;
    }
    AttrsSetNoValue(remaining, result);
    return result;
}

}  // namespace

int FnSegSimDaySoilLayerEphgeeErodibility(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    CAttr* outputs[kEphgeeCount];
    for (int o = 0; o < kEphgeeCount; ++o) outputs[o] = Output("SIM_DAY_SOIL_LAYER_", kEphgeeOutputs[o]);
    if (SlopeByCell(slope)) return EphgeeByCell(slope, outputs);
    const BottomSegment bottom = ReadBottomSegment(slope);
    const int n = bottom.layers, period = bottom.days;
    CAttr* segMan = GetParam("SEG_MAN", slope);
    // Picks the management layer of the bottom segment, with the segment index itself as the
    // default; the per-management lists below are read with it.
    const int layer = WholeNumberAt(GetParam("SEG_MAN_LAYER", slope), bottom.index);
    CSubObj* horizons = bottom.soil ? GetParamPtr("SOIL_NASIS_LAYER_PTR", bottom.soil) : nullptr;
    std::vector<double> clay;
    const bool mapped = MapLayers(horizons, "NASIS_LAYER_CLAY", SoilSurveyOrOwn(bottom.soil, "NASIS_CLAY", "CLAY"), n, clay);
    const bool rotation = ChoiceOrDefault(GetParam("MAN_ROTATION_CHOICE", slope), layer) == "YES";
    const int cycle = WholeNumberAt(GetParam("DAY_IN_THIS_MAN", slope), layer);
    CSubObj* management = segMan && bottom.index < segMan->GetCount() ? segMan->GetObj(bottom.index) : nullptr;
    // The day index at which the first operation falls. Both branches guard against a period of 0,
    // since the start is computed before the check for missing days.
    int start = 0;
    if (rotation) {
        start = period > 0 ? LayerCycleStartDay(GetParam("MAN_JULIAN_DAY_FIRST_OP", slope),
                                                GetParam("SLOPE_MAN_YRS_OFFSET", slope),
                                                WholeNumberAt(GetParam("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope), 0),
                                                layer, period)
                           : 0;
    } else {
        // Here the merged management replaces the segment's own when there is one; otherwise the
        // segment's own is kept.
        if (ChoiceOrDefault(GetParam("MAN_ROTATION_CHOICE", slope), layer) == "NO_WITH_MERGE") {
            CSubObj* merged = GetParamPtrAt("MERGE_MAN_PTR", slope, layer);
            if (merged) management = merged;
        }
        start = period > 0 ? PositiveMod(WholeNumberAt(GetParam("SIM_DAY_START_MAN", slope), layer), period) : 0;
    }
    if (!mapped) return SetAllNoValue({outputs[0], outputs[1], outputs[2]});
    if (period < 1 || (rotation && cycle < 1)) {
        ReportOnce(period < 1 ? "MB_EPHGEE_NO_SIM_DAYS" : "MB_EPHGEE_NO_CYCLE_DAYS", slope);
        return SetAllNoValue({outputs[0], outputs[1], outputs[2]});
    }
    const std::vector<BdOperation> ops = SoilLayerOperations(management);
    EphgeeRows rows;
    for (auto* r : {&rows.time, &rows.shear, &rows.erod}) r->assign(n, std::vector<double>(period, kNoValueFloat));
    // All layers begin as freshly tilled. In a rotation the first walk replaces this assumption;
    // without one it holds from the start day.
    std::vector<double> T(n, 0.0);
    if (rotation) {
        // The first walk stores nothing and only carries T through one cycle, so the second starts
        // from the state a previous cycle leaves behind. Both must share T and run in this order.
        EphgeeLayerDayWalk(true, cycle, start, period, ops, T, clay, rows, false);
        EphgeeLayerDayWalk(true, cycle, start, period, ops, T, clay, rows, true);
        for (auto* r : {&rows.time, &rows.shear, &rows.erod})
            for (auto& row : *r) CopyCycleForward(row.data(), start, cycle, period);
    } else {
        for (auto* r : {&rows.time, &rows.shear, &rows.erod})
            for (auto& row : *r) std::fill(row.begin(), row.begin() + start, 0.0);
        // With a period of 365 and a start of 100 this passes 264 and walks the indices 100 to
        // 364, ending at the last day without wrapping.
        EphgeeLayerDayWalk(false, period - 1 - start, start, period, ops, T, clay, rows, true);
    }
    // Joined with | so that all three outputs are written whatever the first returns.
    return WriteRows(outputs[0], rows.time, kEphgeeOutputs[0].unit) |
           WriteRows(outputs[1], rows.shear, kEphgeeOutputs[1].unit) |
           WriteRows(outputs[2], rows.erod, kEphgeeOutputs[2].unit);
}

namespace {

constexpr const char* kComboPrefix = "RES_LAYER_MAN_DAY_";

bool IsAnyOf(const std::string& text, std::initializer_list<const char*> choices) {
    return std::any_of(choices.begin(), choices.end(), [&text](const char* c) { return text == c; });
}

/// A hillslope combination whose cell has at most one downhill cell; the names of those cells.
bool HillslopeWithOneOutlet(CSubObj* combo, CSubObj*& cell, CAttr*& downhillNames) {
    // Both references are set before the test, so a caller can go on with the cell and the names
    // once this returns true. A cell without a list of names passes as well.
    cell = GetParamPtr("COMBO_CELL_PTR", combo);
    downhillNames = cell ? GetParam("CELL_DOWNHILL_CELL_NAME", cell) : nullptr;
    return GetParamStr("COMBO_TYPE", combo, 0) == "COMBO_TYPE_HILLSLOPE" && cell &&
           (!downhillNames || downhillNames->GetCount() <= 1);
}

/// The channel form's combinations: draining through the downhill combination into a channel or
/// out of the area.
bool DrainsToChannelCombo(CSubObj* combo) {
    CSubObj* cell = nullptr;
    CAttr* names = nullptr;
    if (!HillslopeWithOneOutlet(combo, cell, names)) return false;
    // This form reads the type of the first downhill combination, where DrainsToChannelCell looks
    // up the cell itself.
    CAttr* types = GetParam("COMBO_DOWNHILL_COMBO_TYPE", combo);
    return types && types->GetCount() > 0 &&
           IsAnyOf(types->GetStr(0), {"COMBO_TYPE_CHANNEL", "COMBO_TYPE_EXTERNAL"});
}

/// The EPHGEE form's combinations: the one downhill cell, found by name in the simulation, is a
/// channel or external cell.
bool DrainsToChannelCell(CSubObj* combo) {
    CSubObj* cell = nullptr;
    CAttr* names = nullptr;
    // Stricter than the shared test: a missing or empty list of names is refused, because the next
    // step needs one name to look up.
    if (!HillslopeWithOneOutlet(combo, cell, names) || !names || names->GetCount() != 1) return false;
    CSubObj* simulation = GetParamPtr("CELL_SIM_PTR", cell);
    CSubObj* downhill = simulation ? SimFindCellByName(simulation, names->GetStr(0).c_str(), true) : nullptr;
    return downhill && IsAnyOf(GetParamStr("CELL_TYPE", downhill, 0), {"CELL_TYPE_CHANNEL", "CELL_TYPE_EXTERNAL"});
}

// The count lets a caller leave out trailing outputs, as the channel form does with the
// gravimetric one it has already set.
int SetAllNoValue(CAttr* const* outputs, int count) {
    int result = 0;
    for (int o = 0; o < count; ++o) result |= SetAllNoValue({outputs[o]});
    return result;
}

}  // namespace

int FnComboManDaySoilLayerChannelErodibility(CAttr*, CSubObj* combo) {
    if (!combo) return 0;
    CAttr* outputs[kChannelCount];
    for (int o = 0; o < kChannelCount; ++o) outputs[o] = Output(kComboPrefix, kChannelOutputs[o], combo);
    // The gravimetric value is not part of the combination's results.
    int result = SetAllNoValue({outputs[kChannelCount - 1]});
    const int days = GetParam("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo) ? std::max(0, GetParamSize("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo)) : 0;
    const int n = GetParam("MAN_RES_LAYERS", combo) ? std::max(0, GetParamSize("MAN_RES_LAYERS", combo)) : 0;
    CAttr* adjusted = GetParam("RES_LAYER_MAN_DAY_ADJ_BD", combo);
    CAttr* chen = GetParam("RES_LAYER_MAN_DAY_CHEN_BULK_DENSITY", combo);
    if (!DrainsToChannelCombo(combo)) return result | SetAllNoValue(outputs, kChannelCount - 1);
    const ComboDaySoils daySoils = ReadComboDaySoils(combo, days);
    std::vector<ChannelSoil> soils(daySoils.soils.size());
    bool mapped = !soils.empty();
    // The mapping stands before && so that it runs for each soil even after one has failed. A
    // single soil without values makes the whole result the no value.
    for (size_t j = 0; j < soils.size(); ++j) mapped = MapChannelSoil(daySoils.soils[j], n, soils[j]) && mapped;
    if (!mapped) return result | SetAllNoValue(outputs, kChannelCount - 1);
    // Nine rows are needed although eight are written, since FillChannel fills all nine.
    LayerValues values(kChannelCount, std::vector<double>(days, kNoValueFloat));
    bool notFinite = false;
    std::vector<CBulkWrite> writes;
    AddWrites(writes, outputs, kChannelOutputs, kChannelCount - 1);
    for (int k = 0; k < n; ++k) {
        if (k >= kFirstSoilLayer) {
            const std::vector<double> bd = DayColumn(adjusted, k, days, "U_G_P_CM3", 0);
            const std::vector<double> bdChen = DayColumn(chen, k, days, "U_G_P_CM3", 0);
            for (int d = 0; d < days; ++d) {
                const int j = daySoils.rowOfDay[d];
                // A day without soil is skipped in each layer, so its entries keep the no value
                // they were created with.
                if (j >= 0) FillChannel(soils[j], k, bd[d], bdChen[d], d, values, notFinite);
            }
        }
        PutLayer(writes, values.data(), k);
    }
    if (notFinite) ReportOnce("MB_CHANNEL_ERODIBILITY_NOT_FINITE", combo);
    return result | WriteAll(writes);
}

int FnComboManDayEphgeeErodibility(CAttr*, CSubObj* combo) {
    if (!combo) return 0;
    CAttr* outputs[kEphgeeCount];
    for (int o = 0; o < kEphgeeCount; ++o) outputs[o] = Output(kComboPrefix, kEphgeeOutputs[o], combo);
    const int days = GetParam("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo) ? std::max(0, GetParamSize("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo)) : 0;
    const int n = GetParam("MAN_RES_LAYERS", combo) ? std::max(0, GetParamSize("MAN_RES_LAYERS", combo)) : 0;
    CSubObj* instance = GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo);
    CSubObj* management = instance ? GetParamPtr("MAN_INSTANCE_MAN_PTR", instance) : nullptr;
    const bool rotation = instance && GetParamStr("MAN_INSTANCE_MAN_ROTATION_CHOICE", instance, 0) == "YES";
    // Tested before the soils are read, so a combination that drains elsewhere or has no days
    // costs no mapping.
    if (!DrainsToChannelCell(combo) || days < 1) return SetAllNoValue(outputs, kEphgeeCount);
    const ComboDaySoils daySoils = ReadComboDaySoils(combo, days);
    std::vector<std::vector<double>> clay(daySoils.soils.size());
    bool mapped = !clay.empty();
    for (size_t j = 0; j < clay.size(); ++j) {
        CSubObj* soil = daySoils.soils[j];
        CSubObj* horizons = soil ? GetParamPtr("SOIL_NASIS_LAYER_PTR", soil) : nullptr;
        // Keeps one clay row per soil, in the order of daySoils.soils, because rowOfDay holds
        // indices into that order.
        mapped = MapLayers(horizons, "NASIS_LAYER_CLAY", SoilSurveyOrOwn(soil, "NASIS_CLAY", "CLAY"), n, clay[j]) && mapped;
    }
    if (!mapped) return SetAllNoValue(outputs, kEphgeeCount);
    const std::vector<BdOperation> ops = SoilLayerOperations(management);
    EphgeeRows rows;
    for (auto* r : {&rows.time, &rows.shear, &rows.erod}) r->assign(n, std::vector<double>(days, kNoValueFloat));
    std::vector<double> T(n, 0.0);
    // A rotation is walked once without storing, so that T reaches the state left by an earlier
    // cycle. Here the cycle and the period are both days, so no copying forward is needed
    // afterwards.
    if (rotation) EphgeeComboDayWalk(true, days, days, ops, T, clay, daySoils.rowOfDay, rows, false);
    // With rotation the walk takes days + 1 steps and the last one is not stored; without it, days
    // - 1 makes the walk end on the last management day.
    EphgeeComboDayWalk(rotation, rotation ? days : days - 1, days, ops, T, clay, daySoils.rowOfDay, rows, true);
    return WriteRows(outputs[0], rows.time, kEphgeeOutputs[0].unit) |
           WriteRows(outputs[1], rows.shear, kEphgeeOutputs[1].unit) |
           WriteRows(outputs[2], rows.erod, kEphgeeOutputs[2].unit);
}

ORVIX_REGISTER_FN(FnComboManDaySoilLayerChannelErodibility);
ORVIX_REGISTER_FN(FnComboManDayEphgeeErodibility);
