// The step accounting of an element run: rain split, layer water by the column positions,
// treatment fractions, step and tracer volumes, the layer and column tables and the peak rate.
#include "science/stormwater/zt_step_accounting.h"

#include <algorithm>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/util/exceptions.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_wetting_columns.h"

namespace {

/// The four volume families' names of a storage or flow kind: full, first flush, first depth
/// (first inch) and hotspot.
struct Family {
    const char* full;
    // The slots are addressed by tracer number, 0 first flush, 1 first inch, 2 hotspot, and that
    // order has to match TracerArrays and the inFrac and rainTracer arrays of MixTracersAndStore.
    // Slot 1 is spelled 1ST_DEPTH in the storage families and 1ST_INFIL in the flow families.
    const char* tracer[3];
};
constexpr Family kSurfDepr = {"ZT_RRAT_ELEM_FULL_SURF_DEPR_STORE_VOL",
                              {"ZT_RRAT_ELEM_1ST_FLUSH_SURF_DEPR_STORE_VOL", "ZT_RRAT_ELEM_1ST_DEPTH_SURF_DEPR_STORE_VOL",
                               "ZT_RRAT_ELEM_HOTSPOT_SURF_DEPR_STORE_VOL"}};
constexpr Family kSurfStorage = {"ZT_RRAT_ELEM_FULL_SURF_STORAGE_VOL",
                                 {"ZT_RRAT_ELEM_1ST_FLUSH_SURF_STORAGE_VOL", "ZT_RRAT_ELEM_1ST_DEPTH_SURF_STORAGE_VOL",
                                  "ZT_RRAT_ELEM_HOTSPOT_SURF_STORAGE_VOL"}};
constexpr Family kDeepStorage = {"ZT_RRAT_ELEM_FULL_DEEP_STORAGE_VOL",
                                 {"ZT_RRAT_ELEM_1ST_FLUSH_DEEP_STORAGE_VOL", "ZT_RRAT_ELEM_1ST_DEPTH_DEEP_STORAGE_VOL",
                                  "ZT_RRAT_ELEM_HOTSPOT_DEEP_STORAGE_VOL"}};
constexpr Family kTotalDeep = {"ZT_RRAT_ELEM_TOTAL_FULL_DEEP_STORAGE_VOL",
                               {"ZT_RRAT_ELEM_TOTAL_1ST_FLUSH_DEEP_STORAGE_VOL",
                                "ZT_RRAT_ELEM_TOTAL_1ST_DEPTH_DEEP_STORAGE_VOL",
                                "ZT_RRAT_ELEM_TOTAL_HOTSPOT_DEEP_STORAGE_VOL"}};
constexpr Family kRestrict = {"ZT_RRAT_ELEM_FULL_RESTRICT_LAYER_STORAGE_VOL",
                              {"ZT_RRAT_ELEM_1ST_FLUSH_RESTRICT_LAYER_STORAGE_VOL",
                               "ZT_RRAT_ELEM_1ST_DEPTH_RESTRICT_LAYER_STORAGE_VOL",
                               "ZT_RRAT_ELEM_HOTSPOT_RESTRICT_LAYER_STORAGE_VOL"}};
constexpr Family kRunoff = {"ZT_RRAT_ELEM_FULL_RUNOFF_VOL",
                            {"ZT_RRAT_ELEM_1ST_FLUSH_RUNOFF_VOL", "ZT_RRAT_ELEM_1ST_INFIL_RUNOFF_VOL",
                             "ZT_RRAT_ELEM_HOTSPOT_RUNOFF_VOL"}};
constexpr Family kDischarge = {"ZT_RRAT_ELEM_FULL_DISCHARGE_VOL",
                               {"ZT_RRAT_ELEM_1ST_FLUSH_DISCHARGE_VOL", "ZT_RRAT_ELEM_1ST_INFIL_DISCHARGE_VOL",
                                "ZT_RRAT_ELEM_HOTSPOT_DISCHARGE_VOL"}};
constexpr Family kDeepInfil = {"ZT_RRAT_ELEM_FULL_DEEP_INFIL_VOL",
                               {"ZT_RRAT_ELEM_1ST_FLUSH_DEEP_INFIL_VOL", "ZT_RRAT_ELEM_1ST_INFIL_DEEP_INFIL_VOL",
                                "ZT_RRAT_ELEM_HOTSPOT_DEEP_INFIL_VOL"}};
constexpr Family kReuse = {"ZT_RRAT_ELEM_FULL_REUSE_VOL",
                           {"ZT_RRAT_ELEM_1ST_FLUSH_REUSE_VOL", "ZT_RRAT_ELEM_1ST_INFIL_REUSE_VOL",
                            "ZT_RRAT_ELEM_HOTSPOT_REUSE_VOL"}};

/// The per-step tables, by layer and by column number.
constexpr const char* kLayerTables[] = {"STAR_ELEM_TIME_LAYER_WATER_TOTAL", "STAR_ELEM_TIME_LAYER_WATER_GT_MIN",
                                        "STAR_ELEM_TIME_LAYER_WATER_GT_FC", "STAR_ELEM_TIME_LAYER_FLOW_DEPTH_IN"};
// WriteStepLayerOutputs picks both lists' entries by position, so reordering them would send
// values to the wrong output. Position 2, the height, is not written per step; FillColumnHeights
// derives it from top and bottom once the steps are done.
constexpr const char* kColumnTables[] = {"STAR_ELEM_WCZ_TOP", "STAR_ELEM_WCZ_BOT", "STAR_ELEM_WCZ_HEIGHT",
                                         "STAR_ELEM_WCZ_WATER_DEPTH"};

// The name alone decides how a series is stored: a table keeps one row per entry, any other output
// one value per step. Set and SetTable each refuse the other kind, so a new per-layer or
// per-column output has to be added to one of the two lists.
bool IsTable(std::string_view name) {
    return std::find(std::begin(kLayerTables), std::end(kLayerTables), name) != std::end(kLayerTables) ||
           std::find(std::begin(kColumnTables), std::end(kColumnTables), name) != std::end(kColumnTables);
}

/// At least 0, for a water amount that rounding may take below.
double AtLeastZero(double value) { return std::max(0.0, value); }

/// The checked entry of a layer array.
double LayerValue(const CFloatArray& values, int j) {
    if (j < 0 || j >= values.GetSize()) throw CInvalidArgException("layer index out of range");
    return values[j];
}
// Integer twin of LayerValue for the flag arrays, with the same refusal of an index outside the
// array instead of a read past its end.
int LayerFlag(const CIntArray& values, int j) {
    if (j < 0 || j >= values.GetSize()) throw CInvalidArgException("layer index out of range");
    return values[j];
}
double VectorValue(const std::vector<double>& values, int j) {
    if (j < 0 || j >= static_cast<int>(values.size())) throw CInvalidArgException("layer index out of range");
    return values[j];
}

/// The fraction arrays of the three tracers of a layer set.
CFloatArray* TracerArrays(CZtInfilAreaLayersObj& layers, int t) {
    // Returns a pointer into the layer set itself, so MixTracersAndStore changes the element's own
    // fractions through it. The number t is not checked and must be 0, 1 or 2.
    CFloatArray* arrays[3] = {&layers.fracFirstFlush, &layers.fracFirstInch, &layers.fracHotspot};
    return arrays[t];
}

}  // namespace

// CZtStepSeries

void CZtStepSeries::Start(int steps, int layers) {
    // Start has to come before the first Set of a run: Find sizes each new series by m_steps, and
    // SetTable bounds the layer tables by m_layers. Clearing m_series drops every value of an
    // earlier run, so old and new lengths cannot mix.
    if (steps < 0 || layers < 0) throw CInvalidArgException("negative series size");
    m_steps = steps;
    m_layers = layers;
    m_series.clear();
}

void CZtStepSeries::CheckStep(int step) const {
    if (step < 0 || step >= m_steps) throw CInvalidArgException("step index out of range");
}

CZtStepSeries::Series& CZtStepSeries::Find(std::string_view name) {
    for (Series& series : m_series)
        if (series.name == name) return series;
    // A series is made on its first use, but only for a name that CStarElemTimeAreaAffectedsObj
    // lists. A misspelled output name therefore throws here instead of collecting values that
    // Write could not place.
    bool known = false;
    for (int i = 0; i < kZtTimeAreaHandles && !known; ++i) known = name == CStarElemTimeAreaAffectedsObj::Name(i);
    if (!known) throw CInvalidArgException("no such output: " + std::string(name));
    Series series;
    series.name = std::string(name);
    // A table keeps its values empty and gets its rows in SetTable; Get relies on that emptiness
    // to return 0 for a table name. Other series start with a 0 for every step, so steps that are
    // never set read and write as 0.
    if (!IsTable(name)) series.values.assign(m_steps, 0.0);
    m_series.push_back(std::move(series));
    return m_series.back();
}

const CZtStepSeries::Series* CZtStepSeries::Lookup(std::string_view name) const {
    for (const Series& series : m_series)
        if (series.name == name) return &series;
    return nullptr;
}

void CZtStepSeries::Set(std::string_view name, int step, double value) {
    CheckStep(step);
    Series& series = Find(name);
    if (IsTable(name)) throw CInvalidArgException("a table is set by entry");
    series.values[step] = value;
}

// Reading never creates a series, and a name without one gives 0, even a name that Set would
// refuse. Only the step is checked.
double CZtStepSeries::Get(std::string_view name, int step) const {
    CheckStep(step);
    const Series* series = Lookup(name);
    return series && !series->values.empty() ? series->values[step] : 0.0;
}

void CZtStepSeries::SetTable(std::string_view name, int step, int entry, double value) {
    CheckStep(step);
    if (!IsTable(name)) throw CInvalidArgException("not a table: " + std::string(name));
    if (entry < 0) throw CInvalidArgException("table entry out of range");
    Series& series = Find(name);
    // Layer tables are bounded by the layer count given to Start. Column numbers have no such
    // limit, because the number of columns is not known when the run starts.
    const bool byLayer =
        std::find(std::begin(kLayerTables), std::end(kLayerTables), name) != std::end(kLayerTables);
    if (byLayer && entry >= m_layers) throw CInvalidArgException("layer index out of range");
    // The column tables grow with the column numbers of the run.
    if (entry >= static_cast<int>(series.table.size()))
        series.table.resize(entry + 1, std::vector<double>(m_steps, 0.0));
    series.table[entry][step] = value;
}

double CZtStepSeries::GetTable(std::string_view name, int step, int entry) const {
    CheckStep(step);
    const Series* series = Lookup(name);
    if (!series || entry < 0 || entry >= static_cast<int>(series->table.size())) return 0.0;
    return series->table[entry][step];
}

int CZtStepSeries::TableEntries(std::string_view name) const {
    const Series* series = Lookup(name);
    return series ? static_cast<int>(series->table.size()) : 0;
}

int CZtStepSeries::Write(const CStarElemTimeAreaAffectedsObj& affecteds) const {
    int result = 0;
    std::vector<double> row;
    const auto writeRow = [&](CAttr* attr, const std::vector<double>& values, int rowIndex) {
        // The row is copied so that replacing infinite or undefined numbers by the no value
        // changes only what is stored, not the series, which can still be read afterwards.
        row = values;
        for (double& value : row)
            if (!std::isfinite(value)) value = kNoValueFloat;
        // The attribute's own dimension limits the write, so values past its size are dropped. The
        // same holds for the rows of a table further down.
        const int count = std::min<int>(static_cast<int>(row.size()), attr->Dims().GetSize(0));
        if (count <= 0) return;
        const int stored = static_cast<CFloat*>(attr)->SetFloats(row.data(), count, rowIndex, kVariantInterval, nullptr);
        // Only positive results are merged into the returned bits. A zero or negative result
        // leaves them as they are, so a failed store does not show in the return value.
        if (stored > 0) result |= stored;
    };
    for (const Series& series : m_series) {
        CAttr* attr = affecteds.Find(series.name);
        if (!dynamic_cast<CFloat*>(attr)) continue;
        if (attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
        // The name is tested as well as the rows, so that a table that never received a row takes
        // the table path and writes nothing, instead of being written from its empty values.
        if (series.table.empty() && !IsTable(series.name)) {
            writeRow(attr, series.values, 0);
            continue;
        }
        const int rows = std::min<int>(static_cast<int>(series.table.size()), attr->Dims().GetSize(1));
        for (int r = 0; r < rows; ++r) writeRow(attr, series.table[r], r);
    }
    return result;
}

// Rain

ZtRainSplit PartitionRainfall(CZtStepSeries& series, const CElementValsObj& elem, ZtRainState& state, int step,
                              double p, double m, double e1, double cap) {
    ZtRainSplit split;
    // The scaling comes before everything else, so the dry test, the shares and the running rain
    // total all work with the scaled depth.
    if (elem.initType == "ZT_DESIGN_INIT_TYPE_LIMITATIONS") p *= 30;
    // Written as a negated comparison, the test also sends an undefined depth down the dry path.
    // This path leaves the rain state untouched: the running total and the first flush total keep
    // their values for the next wet step.
    if (!elem.hasSurfUnit || !(p > kZtTiny)) {
        series.Set("ZT_RRAT_ELEM_FULL_INTERCEPT_VOL", step, 0);
        return split;
    }
    const double s = ZtSurfaceFactor(elem);
    const double q = state.cumRain;
    // The part of this step's rain that still falls within the first m of the storm, where q is
    // the rain before this step. With m = 1.0, q = 0.8 and p = 0.5 it is min(0.2, 0.5) = 0.2; once
    // q reaches m it is 0.
    const double targetShare = std::min(std::max(0.0, m - q), p);
    split.rained = true;
    split.rain = p * s;
    // Interception fills from the start of the storm in the same way: with a depth of 0.1, a first
    // step of 0.5 loses 0.1 and later steps lose nothing. It cannot exceed the step's rain, so the
    // net volume does not go negative.
    split.intercept = std::min(std::max(0.0, elem.interceptDepth - q), p) * s;
    split.net = split.rain - split.intercept;
    if (e1 > kZtTiny && s > kZtTiny) {
        // The net volume is turned back into a depth by dividing by s, which is why the branch
        // needs s above the tolerance. The smaller of net depth and target share counts, so
        // intercepted rain carries no first flush.
        double part = std::min(split.net / s, targetShare) * e1;
        state.firstFlushTotal += part;
        // The running total may not pass the cap, so the step that crosses it is cut back. With
        // 0.9 so far, a part of 0.3 and a cap of 1.0, the total would be 1.2; the part becomes 0.1
        // and the total stays at 1.0.
        if (state.firstFlushTotal > cap) {
            part -= state.firstFlushTotal - cap;
            state.firstFlushTotal = cap;
        }
        split.firstFlush = AtLeastZero(part) * s;
        split.firstInch = std::min(split.net, targetShare * s);
    }
    if (elem.unitSpecial == "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_HOTSPOT") state.hotspot = targetShare * s;
    split.hotspot = state.hotspot;
    // The total moves on only after the shares above have used q as the rain before this step.
    // Updating it earlier would count this step's rain against its own target and interception.
    state.cumRain = q + p;
    series.Set("ZT_RRAT_ELEM_FULL_RAINFALL_VOL", step, split.rain);
    series.Set("ZT_RRAT_ELEM_FULL_INTERCEPT_VOL", step, split.intercept);
    return split;
}

// Layer water

double LayerWaterDepth(const CElementValsObj& elem, int j, std::string_view measure) {
    const CZtInfilAreaLayersObj& layers = *elem.layers;
    if (j < 0 || j >= layers.numLayers) throw CInvalidArgException("layer index out of range");
    const bool scm = measure.substr(0, 4) == "SCM_";
    // The measure is read as a prefix and a kind, split at the first underscore. FC subtracts the
    // field capacity store, MIN the minimum store, and any other kind subtracts nothing and gives
    // the total water. With the prefix SCM_ a restrictive layer counts as 0.
    const std::string_view kind = measure.substr(measure.find('_') + 1);
    if (scm && LayerFlag(layers.isRestrictive, j)) return 0;
    const double fc = LayerValue(layers.fcStore, j), minS = LayerValue(layers.minStore, j);
    const double voidS = LayerValue(layers.voidStore, j);
    const double base = kind == "FC" ? fc : kind == "MIN" ? minS : 0.0;
    const double d = LayerValue(layers.layerTop, j), b = LayerValue(layers.layerBottom, j);
    const double th = LayerValue(layers.layerThickness, j);
    const double g = elem.deepestWet;
    const bool noThickness = std::fabs(th) <= 1e-4 * std::max(1.0, std::fabs(b));
    // Depths grow downwards, and h is the share of the layer above the deepest wetted depth g. A
    // layer starting below g gives 0, and one ending above g gives 1. With top 12, thickness 12
    // and g = 15, h is 3 / 12 = 0.25. A layer of almost no thickness is taken as 1, which avoids
    // dividing by it.
    const double h = d > g ? 0.0 : (b < g || noThickness) ? 1.0 : (g - d) / th;

    // The columns' parts inside the layer, in column order.
    struct Part {
        double top, bottom;
    };
    std::vector<Part> parts;
    double w0 = 0, m = 0;
    const CElemWCValsObj& cols = elem.cols;
    for (int c = 0; c < cols.Count(); ++c) {
        double top = cols.zTop[c];
        const double bottom = std::min<double>(cols.zBot[c], b);
        // A negative top means water standing above the surface. Its height is added to w0 as
        // plain water depth, since no pore space reduces it, and the column is then cut at the
        // layer top. A top of -2 adds 2.
        if (j == 0 && top < 0) {
            w0 += -top;
            top = d;
        }
        top = std::max(top, d);
        const double part = bottom - top;
        if (part > kZtTiny && th > kZtTiny) {
            m = part / th;
            parts.push_back({top, bottom});
        }
    }
    // The layer is split into shares that are weighted by different stores: m by the void store, u
    // by field capacity and v by the minimum store. Without a column, u is the wetted share h and
    // v the rest; the branches below take the column's share out of u, v or both.
    double u = h, v = 1 - h;
    if (!(m > kZtTiny)) {
        u = h;
        v = 1 - h;
    } else if (std::fabs(m - 1) <= 1e-4) {
        // A column that fills the layer leaves no room for the other two shares, so the water is
        // the void store alone, plus any standing water.
        u = v = 0;
    } else if (h > kZtTiny && !(1 - h > kZtTiny)) {
        u = m + h > 1 ? 1 - m : h;
        v = 1 - h;
    } else if (h > kZtTiny) {
        for (const Part& part : parts) {
            // For one column in a layer from 0 to 12 with g = 6, h is 0.5. A column from 0 to 3
            // lies above g and is taken from u: m = 0.25, v = 0.5, u = 0.25. One from 4 to 8
            // straddles g and takes 2 / 12 from each side, leaving u, v and m at a third each. One
            // wholly below g is taken from v.
            if (part.bottom < g) {
                u = 1 - m - v;
            } else if (part.top < g) {
                u = h - (g - part.top) / th;
                v = (1 - h) - (part.bottom - g) / th;
            } else {
                v = 1 - m - u;
            }
        }
    } else {
        u = h;
        // Nothing here was wetted before, so a column in the layer replaces minimum store water: v
        // drops from 1 to 1 - m.
        v = (1 - h > kZtTiny && m + 1 - h > 1) ? 1 - m : 1 - h;
    }
    // With stores of minimum 1, field capacity 3 and void 5, and shares v = 0.5, u = 0.25, m =
    // 0.25, the layer holds 0.5 + 0.75 + 1.25 = 2.5. The MIN kind then gives 1.5, and the FC kind
    // gives 0 because the difference is negative.
    double water = AtLeastZero(minS * v + (voidS * m + w0) + fc * u - base);
    // A buried layer cannot hold more than its voids. Layer 0 is left without this limit because
    // water standing on the surface adds to it.
    if (j > 0) water = std::min(water, voidS);
    return water;
}

// Treatment

double ZtCombinedTreatment(double o, double h) {
    if (!(o > kZtTiny)) return h;
    // The general formula divides by 1 - h, so an h within 1e-4 of 1 has to be handled before it
    // is reached.
    if (std::fabs(1 - h) <= 1e-4) return o >= 1 - 1e-4 ? 1.0 : o * (1 - o) / 2;
    const double t = std::max(h, o);
    const double tPrime = ((1 - (h + o) / 2) * ((1 - h) * o + h - t) + t - h) / (1 - h);
    return std::min({o, h, tPrime});
}

int WriteTreatmentFrac(CZtStepSeries& series, const CElementValsObj& elem, const CStarElemIncomingValsObj& incoming,
                       const std::vector<double>& volumes, const std::vector<double>& fractions, int step,
                       double& surfFrac, double& subFrac) {
    double surf = std::max(0.0, elem.treatFracSurf), sub = std::max(0.0, elem.treatFracSub);
    double r = 0, rv = 0, dr = 0, dv = 0;
    for (int i = 0; i < incoming.isRunoff.GetSize(); ++i) {
        const double v = VectorValue(volumes, i), t = VectorValue(fractions, i);
        // An input whose volume or fraction is missing is left out of both the weighted sum and
        // the weight, so it does not pull the mean towards 0. Two runoff inputs of 100 at 0.5 and
        // 300 at 0.9 give 320 / 400 = 0.8.
        if (!std::isfinite(v) || !std::isfinite(t) || v == kNoValueFloat || t == kNoValueFloat) continue;
        (incoming.isRunoff[i] ? r : dr) += t * v;
        (incoming.isRunoff[i] ? rv : dv) += v;
    }
    if (elem.treatMethod == 1) {
        // The test looks at the element's own setting, not at surf, because surf has already been
        // raised to 0. A negative setting is therefore never combined with the incoming treatment
        // and stays 0.
        if (rv > kZtTiny && elem.treatFracSurf >= 0) surf = ZtCombinedTreatment(r / rv, surf);
        if (dv > kZtTiny && elem.treatFracSub >= 0) sub = ZtCombinedTreatment(dr / dv, sub);
    }
    surfFrac = surf;
    subFrac = sub;
    // The overall fraction weights the surface result by the incoming runoff and the subsurface
    // result by the rest. With surf 0.6 on 300 and sub 0.2 on 100 it is (180 + 20) / 400 = 0.5;
    // without inflow it is 0.
    const double frac = rv + dv > kZtTiny ? (surf * rv + sub * dv) / (rv + dv) : 0.0;
    series.Set("ZT_RRAT_ELEM_TREATMENT_FRAC", step, frac);
    return 0;
}

// Step volumes

double ZtSurfaceFactor(const CElementValsObj& elem) {
    // Turns a depth in inches into a volume by way of feet: 1 in over an area of 1200 gives 100. A
    // surface area of 0 means that none is set, and the footprint area stands in for it.
    return (elem.surfArea != 0 ? elem.surfArea : elem.area) / 12;
}
double ZtFootprintFactor(const CElementValsObj& elem) { return elem.area / 12; }

namespace {

/// The last layer's place in the deep sums: part of them when it is a no-flow layer.
int LastDeepLayer(const CZtInfilAreaLayersObj& layers) {
    // With four layers the last index is 3. If that layer is a no-flow layer the deep sums run to
    // 3, otherwise to 2, and layer 3 is reported under the restricting layer family instead.
    // Callers compare the result with the last index to tell the two cases apart. At least one
    // layer is required.
    const int last = layers.numLayers - 1;
    return LayerFlag(layers.noFlowLayer, last) ? last : last - 1;
}

int FirstDeepLayer(const CElementValsObj& elem) {
    // The result is at least 1, so layer 0, whose water is reported as surface depression storage,
    // does not enter the deep sums.
    return elem.lastSurfStoreLayer < 0 ? 1 : elem.lastSurfStoreLayer + 1;
}

}  // namespace

double WriteStepVolumes(CZtStepSeries& series, const CElementValsObj& elem, const ZtStepWater& water, int step,
                        int& firstDeep) {
    const CZtInfilAreaLayersObj& layers = *elem.layers;
    if (layers.numLayers < 1) throw CInvalidArgException("element without layers");
    const double s = ZtSurfaceFactor(elem), e = ZtFootprintFactor(elem);
    const auto wt = [&](int j) { return LayerValue(layers.waterTotal, j); };
    series.Set(kSurfDepr.full, step, AtLeastZero(wt(0) * s));
    double surfStore = 0;
    // Surface storage counts only water above the minimum store and scales with the surface area,
    // whereas the deep layers use the footprint. The sum is raised to 0 as a whole, so a layer
    // below its minimum store reduces the others; the deep sums below raise each layer on its own.
    for (int j = 1; j <= elem.lastSurfStoreLayer && j < layers.numLayers; ++j)
        surfStore += (wt(j) - LayerValue(layers.minStore, j)) * s;
    surfStore = AtLeastZero(surfStore);
    series.Set(kSurfStorage.full, step, surfStore);
    series.Set("ZT_RRAT_ELEM_FULL_SURF_STORAGE_DEPTH", step, s > kZtTiny ? surfStore / s : 0.0);

    firstDeep = FirstDeepLayer(elem);
    const int last = layers.numLayers - 1;
    const int lastDeep = LastDeepLayer(layers);
    double aboveFc = 0, all = 0;
    for (int j = firstDeep; j <= lastDeep; ++j) {
        aboveFc += AtLeastZero((wt(j) - LayerValue(layers.fcStore, j)) * e);
        all += AtLeastZero(wt(j) * e);
    }
    series.Set(kDeepStorage.full, step, aboveFc);
    series.Set(kTotalDeep.full, step, all);
    // The last layer is reported here only when the deep sums left it out, which keeps its water
    // from being counted twice.
    series.Set(kRestrict.full, step,
               lastDeep == last ? 0.0 : AtLeastZero((wt(last) - LayerValue(layers.fcStore, last)) * e));

    const double surfInfil = elem.firstSoilLayer >= 0 ? VectorValue(water.layerFlow, elem.firstSoilLayer) : 0.0;
    series.Set("ZT_RRAT_ELEM_FULL_SURF_INFIL_VOL", step, AtLeastZero(e * surfInfil));
    series.Set(kRunoff.full, step, AtLeastZero((water.runonUnfit + water.surfaceExcess) * e));
    series.Set(kDischarge.full, step, AtLeastZero(e * water.discharge));
    const double deep = AtLeastZero(e * water.deepInfil);
    series.Set(kDeepInfil.full, step, deep);
    series.Set(kReuse.full, step, AtLeastZero(e * water.reuse));
    return deep;
}

// Tracers

void MixTracersAndStore(CZtStepSeries& series, CElementValsObj& elem, const ZtStepWater& water,
                        const ZtRainSplit& rain, const ZtIncomingTracers& incoming, ZtTracerState& tracers,
                        double surfFrac, double subFrac, bool designStarted, bool settle, int step, int firstDeep) {
    CZtInfilAreaLayersObj& layers = *elem.layers;
    const int n = layers.numLayers;
    if (n < 1) throw CInvalidArgException("element without layers");
    const double s = ZtSurfaceFactor(elem), e = ZtFootprintFactor(elem);
    double inFrac[3] = {0, 0, 0};
    if (incoming.firstFlush > kZtTiny && incoming.total > kZtTiny) {
        inFrac[0] = incoming.firstFlush / incoming.total;
        inFrac[1] = incoming.firstInch / incoming.total;
        inFrac[2] = incoming.hotspot / incoming.total;
    }
    const double rainTracer[3] = {rain.firstFlush, rain.firstInch, rain.hotspot};
    double unfit[3] = {0, 0, 0};
    double passed[3] = {0, 0, 0};
    tracers.capture = 0;
    for (int i = 0; i < n; ++i) {
        double y = 0, amount[3] = {0, 0, 0};
        if (i == 0) {
            if (e > kZtTiny) {
                // The net rain is a volume over the surface area and the run-on a depth over the
                // footprint. Dividing the rain by e brings both to depths over the footprint, the
                // measure of the layer flows.
                y = rain.net / e + water.runon;
                for (int t = 0; t < 3; ++t) {
                    amount[t] = inFrac[t] * water.runon + rainTracer[t] / e;
                    unfit[t] = inFrac[t] * water.runonUnfit;
                }
            }
        } else {
            // Water entering a lower layer carries the fraction of the layer above after that
            // layer was mixed in this step. The loop therefore has to run from the top down.
            y = VectorValue(water.layerFlow, i);
            for (int t = 0; t < 3; ++t) amount[t] = passed[t] * y;
        }
        const double w = VectorValue(water.startWater, i);
        for (int t = 0; t < 3; ++t) {
            CFloatArray& frac = *TracerArrays(layers, t);
            // Each layer is treated as fully mixed: the tracer it held plus the tracer that
            // enters, over all its water. A layer starting with 2 at fraction 0.5 that receives 2
            // without tracer ends at 1 / 4 = 0.25. A layer with no water and no inflow keeps its
            // old fraction, which avoids dividing by 0.
            if (w + y > kZtTiny) frac[i] = (LayerValue(frac, i) * w + amount[t]) / (w + y);
            passed[t] = LayerValue(frac, i);
        }
        // First flush that reaches the restricting layer counts as captured, measured by what
        // enters the layer in this step.
        if (i == elem.restrictLayer) tracers.capture += AtLeastZero(amount[0]);
    }

    // Treatment removes tracer only once the design run has started; before that the full amount
    // leaves. A surface fraction of 0.8 then lets 0.2 of the tracer go on with the runoff.
    const double surfCarry = designStarted && surfFrac > kZtTiny ? 1 - surfFrac : 1.0;
    const double subCarry = designStarted && subFrac > kZtTiny ? 1 - subFrac : 1.0;
    double runoff[3], discharge[3] = {0, 0, 0}, reuse[3] = {0, 0, 0};
    for (int t = 0; t < 3; ++t) {
        const CFloatArray& frac = *TracerArrays(layers, t);
        // Surface excess leaves with the mixed fraction of layer 0, reduced by treatment. Run-on
        // that did not fit never entered the layer, so it keeps its incoming tracer and is not
        // reduced.
        runoff[t] = AtLeastZero(frac[0] * surfCarry * water.surfaceExcess + unfit[t]);
        if (water.outletLayer >= 0) discharge[t] = AtLeastZero(LayerValue(frac, water.outletLayer) * subCarry * water.discharge);
        if (water.reuseLayer >= 0) reuse[t] = AtLeastZero(LayerValue(frac, water.reuseLayer) * water.reuse);
    }
    tracers.capture += reuse[0];

    // Settling counts the first flush still held in the layers as captured and empties all
    // fractions. It has to follow the outflow amounts above, which need the old fractions, and it
    // makes the storage and deep infiltration tracers written below 0 for this step.
    if (settle) {
        for (int i = 0; i < n; ++i) {
            tracers.capture += AtLeastZero(layers.fracFirstFlush[i] * layers.waterTotal[i]);
            for (int t = 0; t < 3; ++t) (*TracerArrays(layers, t))[i] = 0;
        }
    }

    const int last = n - 1;
    const int lastDeep = LastDeepLayer(layers);
    int lastWet = -1;
    // Deep infiltration is given the tracer fraction of the lowest layer that holds water. If
    // every layer is dry, its tracer volume is 0.
    for (int i = 0; i < n; ++i)
        if (layers.waterTotal[i] > kZtTiny) lastWet = i;
    const double deepVol = AtLeastZero(e * water.deepInfil);
    for (int t = 0; t < 3; ++t) {
        const CFloatArray& frac = *TracerArrays(layers, t);
        series.Set(kSurfDepr.tracer[t], step, AtLeastZero(layers.waterTotal[0] * s * frac[0]));
        double surfStore = 0;
        for (int j = 1; j <= elem.lastSurfStoreLayer && j < n; ++j) surfStore += layers.waterTotal[j] * s * frac[j];
        series.Set(kSurfStorage.tracer[t], step, AtLeastZero(surfStore));
        double aboveFc = 0, all = 0;
        for (int j = firstDeep; j <= lastDeep; ++j) {
            aboveFc += AtLeastZero((layers.waterTotal[j] - layers.fcStore[j]) * e) * frac[j];
            all += AtLeastZero(layers.waterTotal[j] * e) * frac[j];
        }
        series.Set(kDeepStorage.tracer[t], step, aboveFc);
        series.Set(kTotalDeep.tracer[t], step, all);
        series.Set(kRestrict.tracer[t], step,
                   lastDeep == last ? 0.0 : AtLeastZero(frac[last] * layers.waterTotal[last] * e));
        series.Set(kRunoff.tracer[t], step, runoff[t] * e);
        series.Set(kDischarge.tracer[t], step, discharge[t] * e);
        series.Set(kReuse.tracer[t], step, reuse[t] * e);
        series.Set(kDeepInfil.tracer[t], step, lastWet >= 0 ? AtLeastZero(frac[lastWet] * deepVol) : 0.0);
    }
    const double captureVol = tracers.capture * e;
    series.Set("ZT_RRAT_ELEM_CAPTURE_VOL", step, captureVol);
    tracers.captureTotal += captureVol;
}

void FinishStep(CZtStepSeries& series, CElementValsObj& elem, ZtStepWater& water, const ZtRainSplit& rain,
                const ZtIncomingTracers& incoming, ZtTracerState& tracers, double surfFrac, double subFrac,
                bool designStarted, bool lastStep, bool settle, double stepHours, int step, double& extraPercTime) {
    CZtInfilAreaLayersObj& layers = *elem.layers;
    // Water above field capacity comes from the column positions and not from waterTotal, so
    // cutting waterTotal below does not change it. Restrictive layers are left out.
    double fcWater = 0;
    for (int j = 0; j < layers.numLayers; ++j)
        if (!LayerFlag(layers.isRestrictive, j)) fcWater += LayerWaterDepth(elem, j, "ELEM_FC");
    if (lastStep) {
        if (elem.initType == "ZT_DESIGN_INIT_TYPE_LIMITATIONS") {
            for (int j = 0; j < layers.numLayers; ++j) {
                // The layers are cut back to field capacity before the volumes are written,
                // because WriteStepVolumes and MixTracersAndStore read waterTotal. What is cut
                // from layer 0 joins the surface excess and so appears in this step's runoff.
                const double excess = layers.waterTotal[j] - layers.fcStore[j];
                if (!(excess > 0)) continue;
                layers.waterTotal[j] = layers.fcStore[j];
                if (j == 0)
                    water.surfaceExcess += excess;
                else if (!layers.isRestrictive[j])
                    water.deepInfil = 0;
            }
        } else if (fcWater > kZtTiny && water.deepInfil > kZtTiny) {
            // Estimates how long the water left above field capacity needs to drain at the last
            // step's rate. With 1.5 left and 0.5 infiltrated in a step of 0.1 h it is 1.5 * 0.1 /
            // 0.5 = 0.3 h. Without deep infiltration the caller's value stays as it is.
            extraPercTime = fcWater * stepHours / water.deepInfil;
        }
    }
    int firstDeep = 0;
    // The volumes go first because this call sets firstDeep, which the tracer sums need to cover
    // the same layers.
    WriteStepVolumes(series, elem, water, step, firstDeep);
    MixTracersAndStore(series, elem, water, rain, incoming, tracers, surfFrac, subFrac, designStarted, settle, step,
                       firstDeep);
}

// Layer and column tables

void WriteStepLayerOutputs(CZtStepSeries& series, CElementValsObj& elem, const CStarElemIncomingValsObj& incoming,
                           double captureTotal, bool designStarted, int step, double& firstPassTotal) {
    double cumulative = captureTotal;
    // Index 16 is the cumulative capture in the handle order that ZtRratElemPassThroughFlows
    // spells out as hCumCapture. Each incoming value is scaled by its multiplier and added to the
    // element's own total; missing handles and values are skipped.
    const RArray<CAttr*>& captures = incoming.handles[16];
    for (int k = 0; k < captures.GetSize(); ++k) {
        if (!captures[k]) continue;
        const double value = captures[k]->GetFloat(step, 0, kVariantInterval, "U_FT3");
        if (std::isfinite(value) && value != kNoValueFloat) cumulative += incoming.mults[k] * value;
    }
    series.Set("ZT_RRAT_ELEM_CUMMUL_CAPTURE_VOL", step, cumulative);
    // The total grows only in steps before the design run starts, and it sums the cumulative
    // values themselves, not their increases.
    if (!designStarted) firstPassTotal += cumulative;

    const CZtInfilAreaLayersObj& layers = *elem.layers;
    for (int j = 0; j < layers.numLayers; ++j) {
        const double wt = layers.waterTotal[j];
        series.SetTable(kLayerTables[0], step, j, wt);
        series.SetTable(kLayerTables[1], step, j, AtLeastZero(wt - layers.minStore[j]));
        series.SetTable(kLayerTables[2], step, j, AtLeastZero(wt - layers.fcStore[j]));
        series.SetTable(kLayerTables[3], step, j, std::max<double>(layers.flowDepthIn[j], layers.flowDepthInPrev[j]));
    }
    if (!designStarted) return;
    const CElemWCValsObj& cols = elem.cols;
    for (int c = 0; c < cols.Count(); ++c) {
        // The row is the column's number and not its position in the list, so a column keeps its
        // row when its position changes.
        const int id = cols.colId[c];
        series.SetTable(kColumnTables[0], step, id, cols.zTop[c]);
        series.SetTable(kColumnTables[1], step, id, cols.zBot[c]);
        series.SetTable(kColumnTables[3], step, id, ColumnWaterDepth(elem, c));
    }
}

void FillColumnHeights(CZtStepSeries& series, int maxCount) {
    // Has to run after the last step has stored its tops and bottoms. A column that is absent in a
    // step reads 0 for both and so gets height 0. A top of -2 and a bottom of 5 give 7.
    for (int step = 0; step < series.Steps(); ++step)
        for (int j = 0; j < maxCount; ++j)
            series.SetTable("STAR_ELEM_WCZ_HEIGHT", step, j,
                            series.GetTable("STAR_ELEM_WCZ_BOT", step, j) - series.GetTable("STAR_ELEM_WCZ_TOP", step, j));
}

int WriteColumnOutputs(CZtStepSeries& series, const CStarElemTimeAreaAffectedsObj& affecteds,
                       const CElemWCValsObj& cols, double firstPassTotal, int lastDisplay, double extraPercTime,
                       bool designRan) {
    int result = 0;
    const auto store = [&](const char* name, double value) {
        CAttr* attr = affecteds.Find(name);
        if (!attr) return;
        const int stored = attr->SetFloat(std::isfinite(value) ? value : kNoValueFloat, 0, 0, kVariantInterval, nullptr);
        if (stored > 0) result |= stored;
    };
    store("ZT_RRAT_ELEM_SUM_1ST_PASS_CUMMUL_CAPTURE_VOL", firstPassTotal);
    // An integer output holds its number as a float.
    store("ZT_RRAT_ELEM_LAST_DISPLAY_INDEX", lastDisplay);
    store("ZT_RRAT_ELEM_EXTRA_DEEP_PERC_TIME", std::min(1000.0, AtLeastZero(extraPercTime)));
    // The column count and the heights belong to a design run only. Both are settled before
    // series.Write below, so that the heights are among the series it stores.
    if (designRan) {
        if (CAttr* count = affecteds.Find("STAR_ELEM_MAX_NUM_WC")) {
            count->SetDimSize(cols.maxCount);
            FnIndexFromOne(count);
        }
        FillColumnHeights(series, cols.maxCount);
    }
    return result | series.Write(affecteds);
}

void ClearStep(CZtStepSeries& series, int step) {
    for (int i = 0; i < kZtTimeAreaHandles; ++i) {
        const std::string_view name = CStarElemTimeAreaAffectedsObj::Name(i);
        // These two outputs keep their values when a step is cleared; the pass-through run, which
        // wants them at 0 too, sets them itself. The potential storage and first pass totals are
        // also left out below, as they hold one value for the run and not one per step.
        if (name == "ZT_RRAT_ELEM_FULL_SURF_INFIL_VOL" || name == "ZT_RRAT_ELEM_CUMMUL_CAPTURE_VOL") continue;
        const bool perStep = (name.substr(0, 12) == "ZT_RRAT_ELEM" && name.find("_VOL") != std::string_view::npos &&
                              name != "ZT_RRAT_ELEM_POT_STORAGE_VOL" &&
                              name != "ZT_RRAT_ELEM_SUM_1ST_PASS_CUMMUL_CAPTURE_VOL") ||
                             name == "ZT_RRAT_ELEM_FULL_SURF_STORAGE_DEPTH" || name == "ZT_RRAT_ELEM_TREATMENT_FRAC";
        // Setting 0 also creates a series that does not exist yet, so a cleared output is stored
        // as zeros by Write instead of being left untouched.
        if (perStep) series.Set(name, step, 0);
    }
}

// Pass-through elements

namespace {

/// An incoming element's value of handle h at a step in the unit; 0 without a handle or value.
double IncomingValue(const CStarElemIncomingValsObj& incoming, int h, int k, int step, const char* unit) {
    CAttr* attr = incoming.handles[h][k];
    if (!attr) return 0;
    const double value = attr->GetFloat(step, 0, kVariantInterval, unit);
    return std::isfinite(value) && value != kNoValueFloat ? value : 0.0;
}

}  // namespace

ZtPassThrough ZtRratElemPassThroughFlows(CZtStepSeries& series, const CStarElemIncomingValsObj& incoming,
                                         double incomingCn, bool passesInflow, bool combined, double areaFactor) {
    // The handle order of the incoming record.
    enum { hRain, hIntercept, hSurfInfil, hSurfDepr, hSurfStore, hDeepStore, hInflow, hOutflow, hFfIn, hFfOut,
           hFiIn, hFiOut, hHsIn, hHsOut, hTreat, hDeepInfil, hCumCapture, hFirstPass, hPotStorage };
    ZtPassThrough result;
    const int count = incoming.elems.GetSize();
    // Clearing comes before the test for incoming elements, so an element with none still writes
    // zeros for its outputs. It then returns no curve number.
    for (int step = 0; step < series.Steps(); ++step) {
        ClearStep(series, step);
        series.Set("ZT_RRAT_ELEM_FULL_SURF_INFIL_VOL", step, 0);
        series.Set("ZT_RRAT_ELEM_CUMMUL_CAPTURE_VOL", step, 0);
    }
    if (count == 0) {
        result.cnVal = kNoValueFloat;
        return result;
    }
    result.cnVal = incomingCn;
    for (int step = 0; step < series.Steps(); ++step) {
        double sums[hPotStorage + 1] = {};
        double treated = 0, treatedOf = 0;
        for (int k = 0; k < count; ++k) {
            const double m = incoming.mults[k];
            const auto add = [&](int h, bool clamp) {
                const double value = m * IncomingValue(incoming, h, k, step, "U_FT3");
                sums[h] += clamp ? AtLeastZero(value) : value;
            };
            const bool runoff = incoming.isRunoff[k] != 0;
            // Rain, storage and inflow are taken over only from runoff inputs. The outflows and
            // deep infiltration are summed over all inputs, whichever kind they are.
            if (runoff)
                for (int h : {hRain, hIntercept, hSurfDepr, hSurfStore, hDeepStore, hInflow, hFfIn, hFiIn, hHsIn})
                    add(h, true);
            // Surface infiltration is the one sum here that is added without raising negative
            // values to 0, so a negative input lowers the total.
            if (runoff) add(hSurfInfil, false);
            for (int h : {hOutflow, hFfOut, hFiOut, hHsOut, hDeepInfil}) add(h, true);
            const double cumulative = IncomingValue(incoming, hCumCapture, k, step, "U_FT3");
            sums[hCumCapture] += incoming.handles[hCumCapture][k] ? m * cumulative : 0.0;
            const double t = combined ? IncomingValue(incoming, hTreat, k, step, nullptr) : 0.0;
            const double outflow = AtLeastZero(m * IncomingValue(incoming, hOutflow, k, step, "U_FT3"));
            treated += t * (runoff ? AtLeastZero(m * IncomingValue(incoming, hInflow, k, step, "U_FT3")) : outflow);
            treatedOf += outflow;
        }
        series.Set("ZT_RRAT_ELEM_FULL_RAINFALL_VOL", step, sums[hRain]);
        series.Set("ZT_RRAT_ELEM_FULL_INTERCEPT_VOL", step, sums[hIntercept]);
        series.Set("ZT_RRAT_ELEM_FULL_SURF_INFIL_VOL", step, sums[hSurfInfil]);
        series.Set(kSurfDepr.full, step, sums[hSurfDepr]);
        series.Set(kSurfStorage.full, step, sums[hSurfStore]);
        series.Set("ZT_RRAT_ELEM_FULL_SURF_STORAGE_DEPTH", step,
                   areaFactor > kZtTiny ? sums[hSurfStore] / areaFactor : 0.0);
        series.Set(kDeepStorage.full, step, sums[hDeepStore]);
        // Nothing is held back in a pass-through element: the summed outflow of its inputs leaves
        // as its own runoff, and the outflow tracers do the same further down.
        series.Set(kRunoff.full, step, sums[hOutflow]);
        series.Set(kDeepInfil.full, step, sums[hDeepInfil]);
        // The flag decides whether the element reports what flowed into its inputs or what left
        // them. The three tracer inflows follow the same choice, so they stay consistent with the
        // full volume.
        series.Set("ZT_RRAT_ELEM_FULL_INFLOW_VOL", step, passesInflow ? sums[hInflow] : sums[hOutflow]);
        series.Set("ZT_RRAT_ELEM_1ST_FLUSH_INFLOW_VOL", step, passesInflow ? sums[hFfIn] : sums[hFfOut]);
        series.Set("ZT_RRAT_ELEM_1ST_INFIL_INFLOW_VOL", step, passesInflow ? sums[hFiIn] : sums[hFiOut]);
        series.Set("ZT_RRAT_ELEM_HOTSPOT_INFLOW_VOL", step, passesInflow ? sums[hHsIn] : sums[hHsOut]);
        series.Set(kRunoff.tracer[0], step, sums[hFfOut]);
        series.Set(kRunoff.tracer[1], step, sums[hFiOut]);
        series.Set(kRunoff.tracer[2], step, sums[hHsOut]);
        series.Set("ZT_RRAT_ELEM_TREATMENT_FRAC", step, treatedOf > 1 ? treated / treatedOf : 0.0);
        series.Set("ZT_RRAT_ELEM_CUMMUL_CAPTURE_VOL", step, sums[hCumCapture]);
    }
    for (int k = 0; k < count; ++k) {
        // These two are single values for the whole run, so they are read at index 0 and summed
        // once, outside the step loop.
        if (incoming.handles[hFirstPass][k])
            result.firstPassCapture += incoming.mults[k] * IncomingValue(incoming, hFirstPass, k, 0, "U_FT3");
        if (incoming.handles[hPotStorage][k])
            result.potStorage += incoming.mults[k] * IncomingValue(incoming, hPotStorage, k, 0, "U_FT3");
    }
    return result;
}

// Peak rate

double ZtPeakStepRate(const std::vector<double>& volumes, const std::vector<double>& hours, int first, int last) {
    const int n = static_cast<int>(std::min(volumes.size(), hours.size()));
    if (n == 0) return 0;
    first = std::max(0, first);
    // A negative or too large last index means up to the final step. If first lies beyond last,
    // the loop finds no step and the rate is 0.
    if (last < 0 || last >= n) last = n - 1;
    int peak = -1;
    for (int k = first; k <= last; ++k) {
        const double v = volumes[k];
        if (v == kNoValueFloat || !std::isfinite(v)) continue;
        // The strict comparison keeps the earliest step when volumes are equal. The peak is chosen
        // by volume and then divided by that step's own length.
        if (peak < 0 || v > volumes[peak]) peak = k;
    }
    if (peak < 0) return 0;
    // Hours hold the end time of each step, so the length is the difference to the step before,
    // and step 0 starts at time 0. With hours 0.1 and 0.2 and volumes 36 and 72, the peak is 72 /
    // 360 s = 0.2. Times that do not increase give 0, as do rates below 0.01.
    const double seconds = (hours[peak] - (peak > 0 ? hours[peak - 1] : 0.0)) * 3600;
    if (!(seconds > kZtTiny)) return 0;
    const double rate = volumes[peak] / seconds;
    return rate < 0.01 ? 0.0 : rate;
}

double ZtPeakStepRate(CAttr* values, CAttr* times, int first, int last) {
    if (!values || !times) return 0;
    const int n = std::min(values->GetSize(), times->GetSize());
    std::vector<double> volumes(n), hours(n);
    for (int k = 0; k < n; ++k) {
        // Asking for cubic feet and hours makes the result cubic feet per second, whatever units
        // the attributes display. Missing volumes are passed on as they are and skipped by the
        // other overload.
        volumes[k] = values->GetFloat(k, 0, kVariantInterval, "U_FT3");
        hours[k] = times->GetFloat(k, 0, kVariantInterval, "U_HOURS");
    }
    return ZtPeakStepRate(volumes, hours, first, last);
}
