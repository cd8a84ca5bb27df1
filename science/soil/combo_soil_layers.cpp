// A combination's residue-layer count and the bulk density of its soil layers by management
// day. The ratio walks the segment walk over the management days; the densities map each
// distinct soil of the days once and write every output one layer row at a time.
#include "science/soil/combo_soil_layers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/soil/bulk_density.h"
#include "science/soil/soil.h"

namespace {

// Rows 0 and 1 lie above the soil, so the loops over soil layers start at index 2 and a usable
// layer count is at least 3.
constexpr int kFirstSoilLayer = 2;
/// Two layers above the soil and the one that holds the deepest inch.
constexpr int kLayersAboveDepth = 3;
// External and channel combinations take these fixed counts; no operation or root depth changes
// them.
constexpr int kExternalLayers = 3;
constexpr int kChannelLayers = 26;
/// The listing's largest MAN_RES_LAYERS.
constexpr int kMaxManResLayers = 30;
// Looked up from the simulation control in FnIndexManResLayer, not from the combination itself.
constexpr const char* kRootsDepth = "#RD:SIM_CNTRL_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_DEPTH_TO_SUM_ROOTS";

// The object's file name is the message argument, so the once-per-arguments rule works per object:
// a second combination with the same problem still gets its own message.
void ReportOnce(const char* key, CSubObj* object) {
    AppMessageBox(key, CSubObj::GetFilename(object).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
}

// A null object, a missing parameter and a negative size all give 0, so callers can use the result
// directly as a loop bound or a vector length.
int Size(const char* name, CSubObj* object) {
    return object && GetParam(name, object) ? std::max(0, GetParamSize(name, object)) : 0;
}

CSubObj* SimulationControl(CSubObj* combo) {
    return GetParamPtr("COMBO_SIM_CNTRL_PTR", combo);
}

/// The simulation control's bulk-density object, null unless it is a live BULK_DENSITY_OBJ.
CSubObj* BulkDensityObject(CSubObj* combo) {
    CSubObj* control = SimulationControl(combo);
    CSubObj* object = control ? GetParamPtr("SIM_CNTRL_BULK_DENSITY_OBJ_PTR", control) : nullptr;
    return CSubObj::IsType(object, "BULK_DENSITY_OBJ") ? object : nullptr;
}

/// The switch of the densities' scaling: the object's BULK_DENSITY_DO_CALC (-1 missing), 0
/// without an object.
int DensityDoCalc(CSubObj* object) {
    if (!object) return 0;
    CAttr* on = GetParamIfListed("BULK_DENSITY_DO_CALC", object);
    // The tests in this file compare the result with 0 only, so a missing switch (-1) leads to
    // scaling just as 1 does.
    return on ? on->GetInt(0, 0) : -1;
}

/// The adjustment's coefficients from the object's own values; false without an object or with
/// its switch off (a missing switch counts as on).
bool LoadOwnControls(CSubObj* object, CBDControlsClass& bd) {
    // The switch is stored before the early return, so bd carries it even when the function gives
    // false and the other fields are left as they were constructed.
    bd.doCalc = DensityDoCalc(object);
    if (!object || bd.doCalc == 0) return false;
    // An unlisted parameter reads as 0, so a coefficient that the object lacks does not stop the
    // load.
    auto number = [object](const char* name, const char* unit) {
        CAttr* attr = GetParamIfListed(name, object);
        return attr ? attr->GetFloat(0, 0, kVariantInterval, unit) : 0.0;
    };
    auto whole = [&number](const char* name) {
        const double v = number(name, nullptr);
        // The range is tested before the cast because converting a double outside the range of int
        // is undefined. NaN fails both comparisons and gives 0 too. The cast drops the fraction,
        // so 4.9 becomes 4.
        return v > -2147483648.0 && v < 2147483648.0 ? static_cast<int>(v) : 0;
    };
    // The unit texts fix the scale in which each number enters bd, so a unit changed here changes
    // the ratios without any error showing.
    bd.maxPositiveAdj = number("BULK_DENSITY_MAX_POSITIVE_ADJ", "U_FRACTION");
    bd.maxNegativeAdj = number("BULK_DENSITY_MAX_NEGATIVE_ADJ", "U_FRACTION");
    bd.tillLoosenPortion = number("BULK_DENSITY_TILL_LOOSEN_PORTION", "U_FRACTION");
    bd.trafficCompPortion = number("BULK_DENSITY_TRAFFIC_COMP_PORTION", "U_FRACTION");
    bd.trafficCompDieselUse = number("BULK_DENSITY_TRAFFIC_COMP_CORRES_DIESEL_USE_PER_AREA", "U_DIESEL_GALLONS_P_ACRE");
    bd.trafficPanTopLayer = whole("BULK_DENSITY_TILL_LAYER_TOP_TRAFFIC_PAN");
    bd.trafficPanBottomLayer = whole("BULK_DENSITY_TILL_LAYER_BOTTOM_TRAFFIC_PAN");
    bd.plowCompPortion = number("BULK_DENSITY_PLOW_COMP_PORTION", "U_FRACTION");
    bd.compressMaxPortion = number("BULK_DENSITY_COMPRESS_MAX_PORTION", "U_FRACTION");
    bd.decreasePerMass = number("BULK_DENSITY_COEFF_DECREASE_PER_MASS", "U_P_DAY");
    bd.relaxHalfDepth = number("BULK_DENSITY_COEFF_RELAX_HALF_DEPTH", "U_INCH");
    bd.settlingPerInPpt = number("BULK_DENSITY_COEFF_SETTLING_PER_IN_PPT", nullptr);
    bd.wetDryPerInPpt = number("BULK_DENSITY_COEFF_WET_DRY_PER_IN_PPT", nullptr);
    bd.increasePerUnitEI = number("BULK_DENSITY_COEFF_INCREASE_PER_UNIT_EI", nullptr);
    bd.aggregateCoeff = number("BULK_DENSITY_COEFF_INCREASE_AGGEGATES", nullptr);
    bd.freezeThawRelaxFrac = number("BULK_DENSITY_COEFF_FREEZE_THAW_RELAX_FRAC", "U_FRACTION");
    bd.freezeThawOptimumTemp = number("BULK_DENSITY_COEFF_FREEZE_THAW_OPTIMUM_TEMP", "U_DEGREE_F");
    bd.freezeThawMaxTemp = number("BULK_DENSITY_COEFF_FREEZE_THAW_MAX_TEMP", "U_DEGREE_F");
    bd.freezeThawMinTemp = number("BULK_DENSITY_COEFF_FREEZE_THAW_MIN_TEMP", "U_DEGREE_F");
    return true;
}

/// The management of the combination's management instance.
CSubObj* ComboManagement(CSubObj* combo) {
    CSubObj* instance = GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo);
    return instance ? GetParamPtr("MAN_INSTANCE_MAN_PTR", instance) : nullptr;
}

// Only the exact text YES makes a rotation; a combination without a management instance counts as
// none. The result tells the ratio walk which kind of cycle it has.
bool ComboRotation(CSubObj* combo) {
    CSubObj* instance = GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo);
    return instance && GetParamStr("MAN_INSTANCE_MAN_ROTATION_CHOICE", instance, 0) == "YES";
}

/// Writes the rows [layer][day]; layers 0 and 1 the no value.
int WriteLayerRows(CAttr* output, std::vector<std::vector<double>>& rows, const char* unit) {
    CBulkWrite write(output, unit);
    for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
        // The fill changes the caller's rows in place, so a caller need not prepare the first two
        // rows but must not expect to find their old content afterwards.
        if (k < kFirstSoilLayer) std::fill(rows[k].begin(), rows[k].end(), kNoValueFloat);
        write.Column(k, rows[k]);
    }
    return write.Done();
}

// Null outputs are skipped and the results of the others are merged, so a caller can pass whatever
// outputs it obtained.
int SetNoValue(std::initializer_list<CAttr*> outputs) {
    int result = 0;
    for (CAttr* attr : outputs)
        if (attr) result |= CAttr::SetAllFloat(attr, kNoValueFloat, nullptr);
    return result;
}

/// base x ratio; the no value when either is none.
double Scaled(double base, double ratio) {
    // Multiplying the no value like an ordinary number would give a result that later comparisons
    // with kNoValueFloat could not recognise, so it is passed on unchanged.
    return base == kNoValueFloat || ratio == kNoValueFloat ? kNoValueFloat : base * ratio;
}

/// The ratio of each layer by day when the densities are scaled, else 1.
std::vector<std::vector<double>> DensityRatios(CSubObj* combo, int doCalc, int days, int layers) {
    // These are the rows that FnResLayerManDayDBAdj writes, so that output has to be up to date
    // before a density function reads it here.
    CAttr* ratios = GetParam("RES_LAYER_MAN_DAY_BULK_DENSITY_ADJ", combo);
    // A ratio of 1 makes Scaled return the base density unchanged, which is how a switched-off
    // object or a missing ratio series gives unscaled output.
    std::vector<std::vector<double>> rows(layers, std::vector<double>(days, 1.0));
    if (doCalc == 0 || !ratios) return rows;
    // While scaling is on, a no value ratio is kept rather than replaced by 1, so the density of
    // that day and layer also becomes the no value.
    for (int k = kFirstSoilLayer; k < layers; ++k) rows[k] = DayColumn(ratios, k, days, nullptr, kNoValueFloat);
    return rows;
}

}  // namespace

// Days with soils A, A, B, A give the soils {A, B} and the rows 0, 0, 1, 0: day 1 copies the row
// before it, day 2 adds a row, and day 3 finds A again by searching the names.
ComboDaySoils ReadComboDaySoils(CSubObj* combo, int days) {
    ComboDaySoils out;
    CAttr* daySoils = combo ? GetParam("MAN_DAY_SOIL_PTR", combo) : nullptr;
    std::vector<std::string> names;
    // Days past the end of the soil series keep -1, as do all days when there is no combination or
    // series. The density functions skip such days, which leaves them at the no value.
    out.rowOfDay.assign(days, -1);
    for (int d = 0; d < days && daySoils && d < daySoils->GetCount(); ++d) {
        const std::string name = daySoils->GetStr(d);
        // Soils usually run over many days, so comparing with the previous day avoids most
        // searches. The row is checked before it is used as an index into names.
        if (d > 0 && out.rowOfDay[d - 1] >= 0 && name == names[out.rowOfDay[d - 1]]) {
            out.rowOfDay[d] = out.rowOfDay[d - 1];
            continue;
        }
        const auto known = std::find(names.begin(), names.end(), name);
        if (known != names.end()) {
            out.rowOfDay[d] = static_cast<int>(known - names.begin());
            continue;
        }
        names.push_back(name);
        // Names and soils grow together, so one index serves both; adding to one without the other
        // would give later days the wrong soil.
        out.soils.push_back(daySoils->GetObj(d));
        out.rowOfDay[d] = static_cast<int>(names.size()) - 1;
    }
    return out;
}

int MapNasisLayersToResLayerRow(int row, int layers, std::vector<std::vector<double>>& table, double fallback,
                                CAttr* depth, CAttr* value) {
    // A row outside the table returns before anything is touched; the function never adds rows, so
    // the caller has to size the table first.
    if (row < 0 || row >= static_cast<int>(table.size())) return 0;
    std::vector<double>& out = table[row];
    // The zeros go in before the mapping runs, so a row whose mapping returns 0 ends as zeros
    // instead of keeping earlier values.
    out.assign(std::max(layers, 0), 0.0);
    // The work array has at least three elements even when fewer layers are asked for; the copy
    // below is bounded by layers, so the extra ones are never stored.
    CFloatArray mapped(std::max(layers, 3));
    // Once the mapping has found something, an element it left untouched is copied as the no
    // value, not as 0.
    FloatArrayFill(mapped, kNoValueFloat);
    const int found = MapNasisLayersToResLayers(depth, value, fallback, mapped);
    if (!found) return 0;
    for (int k = kFirstSoilLayer; k < layers; ++k) out[k] = mapped[k];
    return found;
}

int FnIndexManResLayer(CAttr*, CSubObj* combo) {
    CAttr* index = FnOutput("MAN_RES_LAYERS", combo);
    if (!combo || !index) return 0;
    const std::string type = GetParamStr("COMBO_TYPE", combo, 0);
    // A combination type that matches none of the three keeps 0, and MAN_RES_LAYERS is then sized
    // to 0.
    int n = 0;
    if (type == "COMBO_TYPE_EXTERNAL") {
        n = kExternalLayers;
    } else if (type == "COMBO_TYPE_CHANNEL") {
        n = kChannelLayers;
    } else if (type == "COMBO_TYPE_HILLSLOPE") {
        CSubObj* management = ComboManagement(combo);
        CAttr* depths = management ? GetParam("MAN_OP_DEPTH", management) : nullptr;
        const double deepest = depths ? CAttr::GetMaxFloat(depths, kVariantInterval, "U_INCH") : 0;
        CSubObj* control = SimulationControl(combo);
        CAttr* rootsAttr = control ? GetParam(kRootsDepth, control) : nullptr;
        const double roots = rootsAttr ? rootsAttr->GetFloat(0, 0, kVariantInterval, "U_INCH") : 0;
        CSubObj* masc = control ? GetParamPtr("SIM_CNTRL_MASC_OBJ_PTR", control) : nullptr;
        CAttr* mascOn = masc ? GetParamIfListed("MASC_DO_CALC", masc) : nullptr;
        // The MASC bottom layer counts only while MASC itself is switched on; otherwise it
        // contributes a depth of 0.
        CAttr* bottom = mascOn && mascOn->GetInt(0, 0) ? GetParamIfListed("MASC_BOTTOM_LAYER_INCLUDE", masc) : nullptr;
        const double mascBottom = bottom ? std::trunc(bottom->GetFloat(0, 0, kVariantInterval, nullptr)) : 0;
        // The no value from the operation depths is turned into 0 here so that it cannot take part
        // in the comparison as a depth.
        const double depth = std::max({mascBottom, deepest == kNoValueFloat ? 0.0 : deepest, roots});
        // The depth is rounded to whole inches before the three layers are added: 6.4 gives 6 + 3
        // = 9 and 6.5 gives 7 + 3 = 10. Clamping comes before the cast, so a negative depth gives
        // 3 and a huge one cannot overflow int. A depth of 27 still fits the limit of 30, while 28
        // gives 31 and is cut with a message.
        n = static_cast<int>(std::clamp(depth + 0.5, 0.0, 1e6)) + kLayersAboveDepth;
        if (n > kMaxManResLayers) {
            ReportOnce("MB_MAN_RES_LAYERS_LIMITED", combo);
            n = kMaxManResLayers;
        }
    }
    int result = 0;
    // The size is set only when it differs, because the result of 1 signals a change; the index
    // values are refilled in either case.
    if (index->Dims().GetSize(0) != n) {
        index->SetDimSize(n);
        result = 1;
    }
    FnIndexFromOne(index);
    return result;
}

int FnResLayerManDayDBAdj(CAttr*, CSubObj* combo) {
    CAttr* output = SizedOutput("RES_LAYER_MAN_DAY_BULK_DENSITY_ADJ", combo);
    if (!combo || !output) return 0;
    CBDControlsClass bd;
    const bool on = LoadOwnControls(BulkDensityObject(combo), bd);
    const int days = Size("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    const int n = Size("MAN_RES_LAYERS", combo);
    CSubObj* management = ComboManagement(combo);
    const bool rotation = ComboRotation(combo);
    CAttr* water = GetParam("MAN_DAY_TOTAL_WATER_DEPTH", combo);
    CAttr* erosivity = GetParam("MAN_DAY_EROSIVITY", combo);
    CAttr* temperature = GetParam("MAN_DAY_TEMPERATURE", combo);
    CAttr* canopy = GetParam("MAN_DAY_CC", combo);
    CAttr* cover = GetParam("MAN_DAY_FRAC_SURF_COVER", combo);
    CAttr* biomass = GetParam("RES_LAYER_MAN_DAY_BD_ADJ_BIOMASS", combo);
    CAttr* largeAgg = GetParam("RES_LAYER_MAN_DAY_BD_ADJ_LA_FRAC", combo);
    // This test precedes the one for inputs, so a combination with the adjustment off gets no
    // message about inputs it does not need.
    if (!on) return CAttr::SetAllFloat(output, kNoValueFloat, nullptr);
    // Biomass and large aggregates are not among the required inputs; without the biomass series
    // the layer masses below stay 0.
    if (days < 1 || n < kFirstSoilLayer + 1 || !water || !erosivity || !temperature || !canopy || !cover) {
        ReportOnce("MB_COMBO_BULK_DENSITY_NO_INPUTS", combo);
        return CAttr::SetAllFloat(output, kNoValueFloat, nullptr);
    }
    const std::vector<double> waterDepth = DayColumn(water, 0, days, "U_INCH", 0);
    const std::vector<double> ei = DayColumn(erosivity, 0, days, "U_ENGLISH_EROS_STORM", 0);
    const std::vector<double> temp = DayColumn(temperature, 0, days, "U_DEGREE_F", 0);
    // Canopy falls back to 1 where the other series fall back to 0, here and again in orMissing
    // below.
    const std::vector<double> cc = DayColumn(canopy, 0, days, "U_FRACTION", 1);
    const std::vector<double> surf = DayColumn(cover, 0, days, "U_FRACTION", 0);
    const std::vector<double> topLargeAgg = DayColumn(largeAgg, kFirstSoilLayer, days, "U_FRACTION", 0);
    // One block holds the layers of each day side by side: with 10 layers, day 3 and layer 4 are
    // at 3 * 10 + 4 = 34. The product is formed in size_t so that it does not overflow int.
    std::vector<double> layerBiomass(static_cast<size_t>(days) * n, 0.0);
    for (int k = kFirstSoilLayer; k < n && biomass; ++k) {
        const std::vector<double> layer = DayColumn(biomass, k, days, "U_LB_P_AC_P_IN", 0);
        for (int d = 0; d < days; ++d)
            layerBiomass[static_cast<size_t>(d) * n + k] = layer[d] == kNoValueFloat ? 0 : layer[d];
    }
    auto orMissing = [](double v, double missing) { return v == kNoValueFloat ? missing : v; };
    std::vector<BdDay> manDays(days);
    for (int d = 0; d < days; ++d) {
        BdDay& day = manDays[d];
        day.ppt = orMissing(waterDepth[d], 0);
        day.erosivity = orMissing(ei[d], 0);
        day.temp = orMissing(temp[d], 0);
        day.canopy = orMissing(cc[d], 1);
        day.surfCover = orMissing(surf[d], 0);
        // This points into layerBiomass instead of copying, so that vector must not be resized or
        // destroyed before the walk ends.
        day.biomass = layerBiomass.data() + static_cast<size_t>(d) * n;
        day.largeAggTop = orMissing(topLargeAgg[d], 0);
        day.freezeThawEverywhere = true;
    }
    const std::vector<BdOperation> ops = SoilLayerOperations(management);
    std::vector<double> relax(n);
    // The factor depends on the layer and the half depth but not on the day, so it is computed
    // once ahead of the walk.
    for (int k = 0; k < n; ++k) relax[k] = BdRelaxFactor(k, bd.relaxHalfDepth);
    BdCycle cycle;
    cycle.days = days;
    cycle.rotation = rotation;
    // The cycle holds only the addresses of the operations and the days; both must outlive the
    // call to BdWalkCycle.
    cycle.ops = &ops;
    cycle.simDays = &manDays;
    std::vector<double> r(n, 1.0);
    std::vector<std::vector<double>> rows(n, std::vector<double>(days, kNoValueFloat));
    // The walk hands over the ratios of day t and the callback files them by layer. A second call
    // for the same day overwrites the first, and a day never reported stays at the no value.
    const bool settled = BdWalkCycle(cycle, bd, relax, r, [&](int t, const std::vector<double>& ratios) {
        for (int k = kFirstSoilLayer; k < n; ++k) rows[k][t] = ratios[k];
    });
    // An unsettled rotation is only reported; the rows gathered so far are still written.
    if (!settled) ReportOnce("MB_BULK_DENSITY_ROTATION_NOT_SETTLED", combo);
    return WriteLayerRows(output, rows, nullptr);
}

int FnManDayResLayerChenBulkDensity(CAttr*, CSubObj* combo) {
    CAttr* output = SizedOutput("RES_LAYER_MAN_DAY_CHEN_BULK_DENSITY", combo);
    if (!combo || !output) return 0;
    const int days = Size("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    const int n = Size("MAN_RES_LAYERS", combo);
    const ComboDaySoils daySoils = ReadComboDaySoils(combo, days);
    const std::vector<std::vector<double>> ratios = DensityRatios(combo, DensityDoCalc(BulkDensityObject(combo)), days, n);
    std::vector<std::vector<double>> bySoil(daySoils.soils.size());
    // One soil without Chen densities blanks the whole output, including the days of other soils.
    // Each distinct soil is computed once, however many days use it.
    for (size_t j = 0; j < daySoils.soils.size(); ++j)
        if (!ChenLayerDensities(daySoils.soils[j], n, bySoil[j])) return CAttr::SetAllFloat(output, kNoValueFloat, nullptr);
    std::vector<std::vector<double>> rows(n, std::vector<double>(days, kNoValueFloat));
    for (int k = kFirstSoilLayer; k < n; ++k)
        for (int d = 0; d < days; ++d) {
            const int j = daySoils.rowOfDay[d];
            if (j >= 0) rows[k][d] = Scaled(bySoil[j][k], ratios[k][d]);
        }
    return WriteLayerRows(output, rows, "U_G_P_CM3");
}

int FnManDayResLayerBulkDensity(CAttr*, CSubObj* combo) {
    CAttr* baseOut = SizedOutput("RES_LAYER_MAN_DAY_BASE_BD", combo);
    CAttr* adjOut = SizedOutput("RES_LAYER_MAN_DAY_ADJ_BD", combo);
    if (!combo) return 0;
    CSubObj* object = BulkDensityObject(combo);
    // The attribute may be created here, since the method text is stored through it; if that
    // fails, the densities are still computed and only the text is lost.
    CAttr* method = object ? object->GetAttr("BULK_DENSITY_METHOD_CHOICE", GA_CREATE | GA_BOUND) : nullptr;
    if (object && !method)
        AppMessageBox("Couldn't find or create parameter: %s\n", "BULK_DENSITY_METHOD_CHOICE", nullptr, MSG_ONCE_PER_ARGS,
                      0);
    const int days = Size("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    const int n = Size("MAN_RES_LAYERS", combo);
    const ComboDaySoils daySoils = ReadComboDaySoils(combo, days);
    const std::vector<std::vector<double>> ratios = DensityRatios(combo, DensityDoCalc(object), days, n);
    std::vector<std::vector<double>> bySoil(daySoils.soils.size());
    int result = 0;
    for (size_t j = 0; j < daySoils.soils.size(); ++j) {
        std::string text;
        const bool mapped = VoskLayerDensities(daySoils.soils[j], n, bySoil[j], text);
        // The text is stored before the mapping result is tested, so a soil that fails still
        // leaves its text, and the change it caused stays in the result returned with the blanked
        // outputs.
        if (method) result |= method->StoreStr(text.c_str(), 0);
        if (!mapped) return result | SetNoValue({baseOut, adjOut});
    }
    std::vector<std::vector<double>> base(n, std::vector<double>(days, kNoValueFloat)), adjusted = base;
    for (int k = kFirstSoilLayer; k < n; ++k)
        for (int d = 0; d < days; ++d) {
            const int j = daySoils.rowOfDay[d];
            if (j < 0) continue;
            base[k][d] = bySoil[j][k];
            adjusted[k][d] = Scaled(bySoil[j][k], ratios[k][d]);
        }
    // The bitwise operator matters: with a logical or, a change in an earlier term would skip the
    // remaining writes.
    return result | WriteLayerRows(baseOut, base, "U_G_P_CM3") | WriteLayerRows(adjOut, adjusted, "U_G_P_CM3");
}

// The four functions never call each other and are linked only through the catalog: the first
// sizes MAN_RES_LAYERS, which the other three use as their layer count, and the second writes the
// ratios that the last two apply.
ORVIX_REGISTER_FN(FnIndexManResLayer);
ORVIX_REGISTER_FN(FnResLayerManDayDBAdj);
ORVIX_REGISTER_FN(FnManDayResLayerChenBulkDensity);
ORVIX_REGISTER_FN(FnManDayResLayerBulkDensity);
