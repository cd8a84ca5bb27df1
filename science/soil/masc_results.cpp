// The aggregate accounting's results of a slope: the accounting-layer interlock, the net shares
// of the seven aggregate amounts, the log-normal aggregate-size fit, the residue of each layer
// by type and the RothC limit check.
#include "science/soil/masc_results.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/finite_guard.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/particles.h"
#include "science/common/values.h"
#include "science/soil/masc_numeric.h"

namespace {

// Turns the aggregate accounting's daily amounts into results for a slope or a management
// combination. NetShares and FitPlaces walk the same places: first the accounting depth of each
// segment, then the soil layers of the first segment, limited to days on which that segment's
// accounting depth holds mass. Results collect in PlaceValues buffers that start as the no value
// and are written once per output, so a skipped place ends as the no value. The Fn functions only
// gather inputs, sizes and outputs for these two. The rest stands apart: the top and bottom layer
// interlock, the residue tables by layer, and the check of typed RothC limits.
constexpr int kAmounts = 7;  ///< clay, silt, sand, FSA, FLA, ESA, ELA
// The tables of amounts and shares are matched by position alone, and PlaceFit takes the
// aggregates from positions 3 to 6. A name moved in one table has to move in the others.
constexpr const char* kDepthAmounts[kAmounts] = {
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_CLAY", "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_SILT",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_SAND", "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_FSA",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FLA",       "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_ESA",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_ELA"};
constexpr const char* kLayerAmounts[kAmounts] = {
    "RES_LAYER_SIM_DAY_MASC_FREE_CLAY", "RES_LAYER_SIM_DAY_MASC_FREE_SILT", "RES_LAYER_SIM_DAY_MASC_FREE_SAND",
    "RES_LAYER_SIM_DAY_MASC_FREE_FSA",  "RES_LAYER_SIM_DAY_MASC_FLA",       "RES_LAYER_SIM_DAY_MASC_FREE_ESA",
    "RES_LAYER_SIM_DAY_MASC_ELA"};
constexpr const char* kDepthShares[kAmounts] = {
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_CLAY_FRAC", "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_SILT_FRAC",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_SAND_FRAC", "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_FSA_FRAC",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FLA_FRAC",       "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_ESA_FRAC",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_ELA_FRAC"};
constexpr const char* kLayerShares[kAmounts] = {
    "RES_LAYER_SIM_DAY_MASC_FREE_CLAY_FRAC", "RES_LAYER_SIM_DAY_MASC_FREE_SILT_FRAC",
    "RES_LAYER_SIM_DAY_MASC_FREE_SAND_FRAC", "RES_LAYER_SIM_DAY_MASC_FREE_FSA_FRAC",
    "RES_LAYER_SIM_DAY_MASC_FLA_FRAC",       "RES_LAYER_SIM_DAY_MASC_SA_FRAC",
    "RES_LAYER_SIM_DAY_MASC_LA_FRAC"};

/// Layers 0 and 1 lie above the soil.
constexpr int kFirstSoilLayer = 2;

/// The sizes of a slope's places.
struct Places {
    int segments = 0, layers = 0, days = 0;
    Places() = default;
    explicit Places(CSubObj* slope) {
        // A size is asked for only once its attribute is found; otherwise it stays 0 and the loops
        // over that dimension do not run.
        segments = GetParam("SEGMENT", slope) ? GetParamSize("SEGMENT", slope) : 0;
        layers = GetParam("SEG0_RES_LAYER", slope) ? GetParamSize("SEG0_RES_LAYER", slope) : 0;
        days = GetParam("DAY_IN_SIM", slope) ? GetParamSize("DAY_IN_SIM", slope) : 0;
    }
};

/// The seven amounts of one column (a segment or a layer) over the days, in their catalog
/// units: only their ratios are used.
class AmountColumns {
public:
    AmountColumns(CAttr* const (&attrs)[kAmounts], int column, int days) {
        // The null unit leaves each amount in its own catalog unit, which serves as long as the
        // seven are used only relative to their total.
        for (int k = 0; k < kAmounts; ++k) m_views[k] = DayColumnView(attrs[k], column, days, nullptr, 0);
    }
    /// The amounts of the day and their total; a total of 0 when one holds the no value.
    double Day(int day, double (&amounts)[kAmounts]) const {
        // One no value voids the whole day: the total is returned as 0, and callers skip totals
        // below kZeroBelow. The amounts array is filled even then, so the total has to be tested
        // before the amounts are used.
        double total = 0;
        bool missing = false;
        for (int k = 0; k < kAmounts; ++k) {
            amounts[k] = m_views[k][static_cast<std::size_t>(day)];
            missing = missing || amounts[k] == kNoValueFloat;
            total += amounts[k];
        }
        return missing ? 0 : total;
    }

private:
    ColumnView m_views[kAmounts];
};

/// Places by day and column, the day running fastest, for one bulk write of each output.
struct PlaceValues {
    int days = 0;
    std::vector<double> values;
    PlaceValues(int dayCount, int columns)
        : days(dayCount), values(static_cast<std::size_t>(dayCount) * static_cast<std::size_t>(columns), kNoValueFloat) {}
    // Day 10 of column 1 in a 365-day run lies at 10 + 365 = 375. The order has to suit
    // WriteValues, which gets the vector as it is.
    double& At(int day, int column) { return values[static_cast<std::size_t>(day + column * days)]; }
};

int WriteAll(CAttr* attr, const PlaceValues& place, const char* unit) {
    // An absent output counts as unchanged, so one missing attribute does not stop the others from
    // being written.
    return attr ? WriteValues(attr, place.values, unit) : 0;
}

void Outputs(const char* const* names, int count, CAttr** outputs) {
    for (int k = 0; k < count; ++k) outputs[k] = SizedOutput(names[k]);
}

void Inputs(const char* const (&names)[kAmounts], CSubObj* slope, CAttr* (&inputs)[kAmounts]) {
    for (int k = 0; k < kAmounts; ++k) inputs[k] = GetParam(names[k], slope);
}

int WriteNoValue(CAttr* const* outputs, int count) {
    // Results are joined with a bitwise or, so a change in one output is enough for the caller to
    // see it.
    int result = 0;
    for (int k = 0; k < count; ++k)
        if (outputs[k]) result |= WriteEvery(outputs[k], kNoValueFloat, nullptr);
    return result;
}

}  // namespace

// Keeps the top accounting layer from lying below the bottom one by moving the member that was not
// edited. With top 4, editing the bottom to 2 pulls the top to 2; with bottom 4, editing the top
// to 6 pushes the bottom to 6. A change to another attribute is ignored.
void InterlockMASCAcctLayers(CAttr* changed, CSubObj* masc) {
    if (!changed || !masc) return;
    const std::string name = changed->GetName();
    const bool bottomChanged = name == "MASC_BOTTOM_LAYER_INCLUDE";
    if (!bottomChanged && name != "MASC_TOP_LAYER_INCLUDE") return;
    CAttr* other = GetParamEx(bottomChanged ? "MASC_TOP_LAYER_INCLUDE" : "MASC_BOTTOM_LAYER_INCLUDE", masc, 3);
    if (!other) return;
    // Both sides are cut to whole layers before comparing, so 3.7 and 3 count as the same layer
    // and the partner receives a whole number.
    const double edited = std::trunc(changed->GetFloat(0, 0, kVariantInterval, nullptr));
    const double held = std::trunc(other->GetFloat(0, 0, kVariantInterval, nullptr));
    if (bottomChanged ? held <= edited : held >= edited) return;
    other->SetFloat(edited, 0, 0, kVariantInterval, nullptr);
    // Should the announcement lead back here for the partner, the two are already equal and the
    // comparison above returns at once.
    AnnounceChange(other);
}

namespace {

/// The seven amounts and shares of the accounting depth and of the layers of one object.
struct NetPlaces {
    // The pointers have no initial values and are not owned; a caller fills all four arrays before
    // NetShares reads them.
    CAttr* depthIn[kAmounts];
    CAttr* layerIn[kAmounts];
    CAttr* depthOut[kAmounts];
    CAttr* layerOut[kAmounts];
};

/// The shares of every place: the accounting depth of each segment (column) and day, and the
/// layers of the first segment on the days its accounting depth holds mass.
int NetShares(const NetPlaces& io, const Places& places) {
    CAttr* const(&depthIn)[kAmounts] = io.depthIn;
    CAttr* const(&layerIn)[kAmounts] = io.layerIn;
    // Each output is buffered in full and written in one go, at the cost of holding seven depth
    // and seven layer tables at the same time.
    std::vector<PlaceValues> depth(kAmounts, PlaceValues(places.days, places.segments));
    std::vector<PlaceValues> layer(kAmounts, PlaceValues(places.days, places.layers));
    std::vector<char> firstHasMass(static_cast<std::size_t>(places.days), 0);
    double amounts[kAmounts];
    for (int segment = 0; segment < places.segments; ++segment) {
        const AmountColumns columns(depthIn, segment, places.days);
        for (int day = 0; day < places.days; ++day) {
            const double total = columns.Day(day, amounts);
            // Skipping keeps the no value in the buffer and avoids dividing by zero. Amounts of 2,
            // 3 and 5 with four zeros total 10 and give shares of 0.2, 0.3, 0.5 and four times 0.
            if (total < kZeroBelow) continue;
            // Only the first segment sets the flag, because the layer amounts below belong to it.
            if (segment == 0) firstHasMass[static_cast<std::size_t>(day)] = 1;
            for (int k = 0; k < kAmounts; ++k) depth[k].At(day, segment) = amounts[k] / total;
        }
    }
    // The layer amounts are the first segment's; a day without mass in its accounting depth
    // leaves its layers without shares.
    for (int column = kFirstSoilLayer; places.segments > 0 && column < places.layers; ++column) {
        // Here the column is a layer instead of a segment. Starting from kFirstSoilLayer leaves
        // the two layers above the soil at the no value.
        const AmountColumns columns(layerIn, column, places.days);
        for (int day = 0; day < places.days; ++day) {
            if (!firstHasMass[static_cast<std::size_t>(day)]) continue;
            // A layer is divided by its own total, not by that of the accounting depth, so the
            // seven shares of each layer with mass add up to 1.
            const double total = columns.Day(day, amounts);
            if (total < kZeroBelow) continue;
            for (int k = 0; k < kAmounts; ++k) layer[k].At(day, column) = amounts[k] / total;
        }
    }
    int result = 0;
    for (int k = 0; k < kAmounts; ++k) {
        result |= WriteAll(io.depthOut[k], depth[k], "U_FRACTION");
        result |= WriteAll(io.layerOut[k], layer[k], "U_FRACTION");
    }
    return result;
}

// These names differ from the slope's but follow the same positions: clay, silt, sand, then the
// two VARLEN amounts where FSA and FLA stand, then SA and LA where ESA and ELA stand.
constexpr const char* kComboDepthAmounts[kAmounts] = {
    "MAN_DAY_MASC_ACCT_DEPTH_FREE_CLAY", "MAN_DAY_MASC_ACCT_DEPTH_FREE_SILT", "MAN_DAY_MASC_ACCT_DEPTH_FREE_SAND",
    "MAN_DAY_MASC_ACCT_DEPTH_VARLEN_SA", "MAN_DAY_MASC_ACCT_DEPTH_VARLEN_LA", "MAN_DAY_MASC_ACCT_DEPTH_SA",
    "MAN_DAY_MASC_ACCT_DEPTH_LA"};
constexpr const char* kComboLayerAmounts[kAmounts] = {
    "RES_LAYER_MAN_DAY_MASC_FREE_CLAY", "RES_LAYER_MAN_DAY_MASC_FREE_SILT", "RES_LAYER_MAN_DAY_MASC_FREE_SAND",
    "RES_LAYER_MAN_DAY_MASC_VARLEN_SA", "RES_LAYER_MAN_DAY_MASC_VARLEN_LA", "RES_LAYER_MAN_DAY_MASC_SA",
    "RES_LAYER_MAN_DAY_MASC_LA"};

/// The combination's amounts (inputs) and their shares (outputs, the amount's name and "_FRAC").
void ComboNetPlaces(CSubObj* combo, NetPlaces& io) {
    for (int k = 0; k < kAmounts; ++k) {
        // The output name is built from the amount's name, so renaming an amount in the tables
        // above also changes which share attribute is looked up.
        io.depthOut[k] = SizedOutput((std::string(kComboDepthAmounts[k]) + "_FRAC").c_str(), combo);
        io.layerOut[k] = SizedOutput((std::string(kComboLayerAmounts[k]) + "_FRAC").c_str(), combo);
        io.depthIn[k] = GetParam(kComboDepthAmounts[k], combo);
        io.layerIn[k] = GetParam(kComboLayerAmounts[k], combo);
    }
}

}  // namespace

// Gathers the slope's inputs and hands them to NetShares; the return is -1 without a slope,
// otherwise nonzero when a write reported a change.
int FnSegSimDayNetMASCResults(CAttr*, CSubObj* slope) {
    NetPlaces io;
    Outputs(kDepthShares, kAmounts, io.depthOut);
    Outputs(kLayerShares, kAmounts, io.layerOut);
    if (!slope) return -1;
    Inputs(kDepthAmounts, slope, io.depthIn);
    Inputs(kLayerAmounts, slope, io.layerIn);
    GetParam("SEG_SIM_DAY_MASC_ACCT_DEPTH_FSA_ELA", slope);
    GetParam("SEG_SIM_DAY_MASC_ACCT_DEPTH_ESA_ELA", slope);
    return NetShares(io, Places(slope));
}

int FnManDayNetMASCResults(CAttr*, CSubObj* combo) {
    // Without the day list there is nothing to size by, so the outputs are not even looked up and
    // 0 is returned.
    if (!combo || !GetParam("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo)) return 0;
    NetPlaces io;
    ComboNetPlaces(combo, io);
    Places places;
    // A combination has no segments. Its single accounting-depth column takes the part of the
    // first segment, which also lets the layer loop in NetShares run.
    places.segments = 1;
    places.days = std::max(0, GetParamSize("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo));
    places.layers = GetParam("MAN_RES_LAYERS", combo) ? std::max(0, GetParamSize("MAN_RES_LAYERS", combo)) : 0;
    return NetShares(io, places);
}

ORVIX_REGISTER_FN(FnManDayNetMASCResults);

namespace {

constexpr int kFitOutputs = 4;  ///< slope, intercept, median, share coarser than the check diameter
// The first four names are accounting-depth outputs and the last four their layer counterparts in
// the same order, so value k goes to positions k and kFitOutputs + k.
constexpr const char* kFitOutputNames[2 * kFitOutputs] = {
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_AGG_FIT_SLOPE",  "SEG_SIM_DAY_MASC_ACCT_DEPTH_AGG_FIT_INT",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_AGG_FIT_MEDIAN", "SEG_SIM_DAY_MASC_ACCT_DEPTH_GT_CHECK_DIA",
    "RES_LAYER_SIM_DAY_MASC_AGG_FIT_SLOPE",       "RES_LAYER_SIM_DAY_MASC_AGG_FIT_INT",
    "RES_LAYER_SIM_DAY_MASC_AGG_FIT_MEDIAN",      "RES_LAYER_SIM_DAY_MASC_GT_CHECK_DIA"};
/// The units the fit's values are written in.
constexpr const char* kFitUnits[kFitOutputs] = {nullptr, nullptr, "U_MM", "U_FRACTION"};
/// The native classes whose diameters the fit takes: clay, silt, sand, small and large aggregate.
constexpr int kNativeClasses = 5;

/// The fit of one place, its class lists made once and refilled for every place.
class PlaceFit {
public:
    PlaceFit(const CMASCControlsClass& masc, int classes)
        : m_includeSand(masc.includeSandInFit != 0),
          m_combine(masc.combineAggInFit != 0),
          m_smallMult(masc.smallAggSizeMult),
          m_largeMult(masc.largeAggSizeMult),
          m_checkDiameter(masc.checkDiameter),
          m_fractions(classes),
          m_diameters(classes) {
        // Fill sets only the 5 or 7 entries it needs. Entries beyond those keep this 0 in every
        // fit when the class count is larger.
        for (int i = 0; i < classes; ++i) m_fractions[i] = m_diameters[i] = 0;
    }
    /// The list size the fit needs.
    int Needed() const { return m_combine ? 5 : 7; }

    /// Slope, intercept, median (mm) and coarser share of the amounts with their total; the no
    /// value in all four when no class can be fitted.
    void Fit(const double (&a)[kAmounts], double total, const double (&d)[kNativeClasses], CFiniteGuard& guard,
             double (&out)[kFitOutputs]) {
        // The total is used as a divisor, so callers leave out days below kZeroBelow before coming
        // here.
        Fill(a, total, d);
        double slope = 0, intercept = 0;
        int kept = 0;
        AggSizeDistributionFit(m_includeSand, m_fractions, m_diameters, slope, intercept, &kept);
        // Zero kept classes means that no line was fitted, so slope and intercept carry no result
        // and must not reach the outputs.
        if (kept == 0) {
            for (double& value : out) value = kNoValueFloat;
            return;
        }
        // The share stays 1 when there is no positive check diameter to take a logarithm of, or
        // when the slope is too flat to divide by. Otherwise the check diameter is placed on the
        // fitted line: intercept 0 and a check diameter of 1 mm give a deviate of 0 and a share of
        // 0.5.
        double coarser = 1;
        if (m_checkDiameter > kZeroBelow && std::fabs(slope) > kZeroBelow)
            coarser = NormalDistribution((std::log(m_checkDiameter) - intercept) / slope);
        out[0] = guard(slope);
        out[1] = guard(intercept);
        // The line gives the logarithm of the diameter against the normal deviate. The deviate is
        // 0 at the median, so the median is the exponential of the intercept: 0 stands for 1 mm.
        out[2] = guard(std::exp(intercept));
        out[3] = guard(coarser);
    }

private:
    void Fill(const double (&a)[kAmounts], double total, const double (&d)[kNativeClasses]) {
        const double fsa = a[3], fla = a[4], esa = a[5], ela = a[6];
        // Excess aggregate is taken as larger than its native class, in step with its share of the
        // total. A share of 0.2 with multiplier 2 and a native diameter of 0.05 mm gives (0.4 + 1)
        // x 0.05 = 0.07 mm.
        const double grownSmall = (esa / total * m_smallMult + 1) * d[3];
        const double grownLarge = (ela / total * m_largeMult + 1) * d[4];
        // Clay, silt and sand go in with their native diameters in both modes; only the aggregates
        // are treated differently below.
        for (int i = 0; i < 3; ++i) {
            m_fractions[i] = a[i] / total;
            m_diameters[i] = d[i];
        }
        // Combining merges the free and excess mass of each aggregate size into one class, which
        // fills 5 entries instead of 7.
        if (m_combine) {
            Put(3, fsa, d[3], esa, grownSmall, total);
            Put(4, fla, d[4], ela, grownLarge, total);
            return;
        }
        // Kept apart, the aggregates fill entries 3 to 6 in the order of the amounts, the free
        // ones with native and the excess ones with grown diameters.
        const double masses[4] = {fsa, fla, esa, ela};
        const double diameters[4] = {d[3], d[4], grownSmall, grownLarge};
        for (int i = 0; i < 4; ++i) {
            m_fractions[3 + i] = masses[i] / total;
            m_diameters[3 + i] = diameters[i];
        }
    }
    /// A combined class of two masses: their share, and their mass-weighted diameter (0 without mass).
    void Put(int at, double free, double freeDiameter, double excess, double excessDiameter, double total) {
        const double mass = free + excess;
        m_fractions[at] = mass / total;
        // Masses of 3 at 0.05 mm and 1 at 0.07 mm give (0.15 + 0.07) / 4 = 0.055 mm. An empty
        // class gets diameter 0 instead of a division by zero.
        m_diameters[at] = mass > kZeroBelow ? (free * freeDiameter + excess * excessDiameter) / mass : 0;
    }

    bool m_includeSand, m_combine;
    double m_smallMult, m_largeMult, m_checkDiameter;
    CFloatArray m_fractions, m_diameters;
};

/// The native diameters (mm) of the five classes at a segment; 0 where none is held.
void NativeDiameters(CAttr* attr, int segment, double (&d)[kNativeClasses]) {
    // The table is read by a flat index with the class running fastest: class 3 of segment 2 with
    // 5 classes is entry 13. A class beyond the table's count reads 0; without that test the index
    // would run into the next segment.
    const int classes = attr ? attr->Dims().GetSize(0) : 0;
    for (int k = 0; k < kNativeClasses; ++k)
        d[k] = k < classes ? ValueAt(attr, k + segment * classes, "U_MM", 0) : 0;
}

}  // namespace

namespace {

/// What a fit reads of its object: its controls, its class count, the native diameters of each
/// accounting-depth column (the layers take column 0's), the amounts and the places.
struct FitSource {
    // One source serves both a slope and a combination, so FitPlaces does not need to know which
    // of them it works on. The pointers are borrowed, and object is used there only to name the
    // file in messages.
    CSubObj* object = nullptr;
    CMASCControlsClass masc;
    int count = 0;
    CAttr* diameters = nullptr;
    CAttr* depthIn[kAmounts] = {};
    CAttr* layerIn[kAmounts] = {};
    Places places;
};

/// The fit of every place of the source into the eight outputs (depth, then layer ones).
int FitPlaces(const FitSource& in, CAttr* const (&outputs)[2 * kFitOutputs]) {
    const CMASCControlsClass& masc = in.masc;
    const Places& places = in.places;
    // Combining merges two pairs of classes, hence two fewer: a count of 7 leaves 5. Either way
    // the object needs at least 7 classes, since 5 are needed when combining and 7 when not.
    const int classes = in.count - (masc.combineAggInFit != 0 ? 2 : 0);
    // The count can be 0 and would give -2 when combining, so the list size is held at 0 or more.
    PlaceFit fit(masc, std::max(0, classes));
    // This return has to come before the first Fit, because Fill writes up to entry 4 or 6
    // whatever the size of the lists.
    if (classes < fit.Needed()) {
        AppMessageBox("MB_MASC_AGG_FIT_TOO_FEW_CLASSES", CSubObj::GetFilename(in.object).c_str(),
                      IntNumberText(in.count), MSG_ONCE_PER_ARGS);
        return WriteNoValue(outputs, 2 * kFitOutputs);
    }
    std::vector<PlaceValues> depth(kFitOutputs, PlaceValues(places.days, places.segments));
    std::vector<PlaceValues> layer(kFitOutputs, PlaceValues(places.days, places.layers));
    std::vector<char> firstHasMass(static_cast<std::size_t>(places.days), 0);
    // One guard takes part in every fit of the run, so its report is made once at the end and not
    // for each place.
    CFiniteGuard guard;
    double amounts[kAmounts], diameters[kNativeClasses], values[kFitOutputs];
    for (int segment = 0; segment < places.segments; ++segment) {
        // Native diameters may differ between segments and are read again for each one; the days
        // of a segment share them.
        NativeDiameters(in.diameters, segment, diameters);
        const AmountColumns columns(in.depthIn, segment, places.days);
        for (int day = 0; day < places.days; ++day) {
            const double total = columns.Day(day, amounts);
            if (total < kZeroBelow) continue;
            // The flag is set before the fit, so a day with mass opens its layers even when no
            // line could be fitted to the accounting depth.
            if (segment == 0) firstHasMass[static_cast<std::size_t>(day)] = 1;
            fit.Fit(amounts, total, diameters, guard, values);
            for (int k = 0; k < kFitOutputs; ++k) depth[k].At(day, segment) = values[k];
        }
    }
    // The layers are the first column's, with its native diameters.
    NativeDiameters(in.diameters, 0, diameters);
    for (int column = kFirstSoilLayer; places.segments > 0 && column < places.layers; ++column) {
        const AmountColumns columns(in.layerIn, column, places.days);
        for (int day = 0; day < places.days; ++day) {
            if (!firstHasMass[static_cast<std::size_t>(day)]) continue;
            const double total = columns.Day(day, amounts);
            if (total < kZeroBelow) continue;
            // A layer is fitted with its own amounts and total. The day flag decides only whether
            // the layer is looked at.
            fit.Fit(amounts, total, diameters, guard, values);
            for (int k = 0; k < kFitOutputs; ++k) layer[k].At(day, column) = values[k];
        }
    }
    int result = 0;
    for (int k = 0; k < kFitOutputs; ++k) {
        result |= WriteAll(outputs[k], depth[k], kFitUnits[k]);
        result |= WriteAll(outputs[kFitOutputs + k], layer[k], kFitUnits[k]);
    }
    // Reported after the outputs are written, so values caught by the guard do not keep the other
    // results from being stored.
    guard.Report("MB_MASC_AGG_FIT_NOT_FINITE", CSubObj::GetFilename(in.object).c_str(), nullptr, MSG_ONCE_PER_ARGS);
    return result;
}

// Has to keep the layout of kFitOutputNames, four depth names and then four layer names, because
// FitPlaces addresses both tables by position.
constexpr const char* kComboFitOutputNames[2 * kFitOutputs] = {
    "MAN_DAY_MASC_ACCT_DEPTH_AGG_FIT_SLOPE",  "MAN_DAY_MASC_ACCT_DEPTH_AGG_FIT_INT",
    "MAN_DAY_MASC_ACCT_DEPTH_AGG_FIT_MEDIAN", "MAN_DAY_MASC_ACCT_DEPTH_GT_CHECK_DIA",
    "RES_LAYER_MAN_DAY_MASC_AGG_FIT_SLOPE",   "RES_LAYER_MAN_DAY_MASC_AGG_FIT_INT",
    "RES_LAYER_MAN_DAY_MASC_AGG_FIT_MEDIAN",  "RES_LAYER_MAN_DAY_MASC_GT_CHECK_DIA"};

/// The fit's controls from a combination's MASC object itself: false with MASC_DO_CALC false (a
/// missing one lets the fit run); a missing flag counts as true, a missing number as 0.
bool ComboFitControls(CSubObj* masc, CMASCControlsClass& controls) {
    CAttr* on = masc ? GetParamIfListed("MASC_DO_CALC", masc) : nullptr;
    // Only a switch that is present and 0 stops the fit; a combination without a MASC object goes
    // on with the fallbacks below.
    if (on && on->GetInt(0, 0) == 0) return false;
    auto flag = [masc](const char* name) {
        CAttr* attr = masc ? GetParamIfListed(name, masc) : nullptr;
        return attr ? attr->GetInt(0, 0) : 1;
    };
    auto number = [masc](const char* name, const char* unit) {
        CAttr* attr = masc ? GetParamIfListed(name, masc) : nullptr;
        // The fallback of 0 has a plain effect in PlaceFit: a multiplier of 0 leaves the excess
        // aggregates at their native diameter, and a check diameter of 0 leaves the coarser share
        // at 1.
        return attr ? attr->GetFloat(0, 0, kVariantInterval, unit) : 0.0;
    };
    controls.includeSandInFit = flag("MASC_INCLUDE_SAND_IN_FIT");
    controls.combineAggInFit = flag("MASC_COMBINE_AGG_IN_FIT");
    controls.smallAggSizeMult = number("MASC_SMALL_AGG_SIZE_MULT", nullptr);
    controls.largeAggSizeMult = number("MASC_LARGE_AGG_SIZE_MULT", nullptr);
    // Read in millimetres to match the native diameters, since its logarithm is set against a line
    // fitted to those.
    controls.checkDiameter = number("MASC_CHECK_DIA_GT", "U_MM");
    return true;
}

}  // namespace

int FnLayerSimDayAggFit(CAttr*, CSubObj* slope) {
    CAttr* outputs[2 * kFitOutputs];
    Outputs(kFitOutputNames, 2 * kFitOutputs, outputs);
    if (!slope) return -1;
    FitSource in;
    in.object = slope;
    // When Load returns 0, the eight outputs are set to the no value, so no earlier fit stays on
    // show.
    if (in.masc.Load(slope) == 0) return WriteNoValue(outputs, 2 * kFitOutputs);
    in.count = WholeAt(GetParam("SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES", slope), 0, nullptr, 0);
    in.diameters = GetParam("SED_NATIVE_DIAMETER", slope);
    GetParam("SED_NATIVE_FALL_VEL", slope);
    Inputs(kDepthAmounts, slope, in.depthIn);
    Inputs(kLayerAmounts, slope, in.layerIn);
    // The sizes come from the slope's segment, layer and day lists; a list that is missing gives
    // size 0 and leaves its loops without a pass.
    in.places = Places(slope);
    return FitPlaces(in, outputs);
}

// Does for a combination what FnLayerSimDayAggFit does for a slope, with controls reached through
// pointers and a single accounting-depth column. Both end in FitPlaces, so a change to the fit
// itself affects both.
int FnManDayAggFit(CAttr*, CSubObj* combo) {
    CAttr* outputs[2 * kFitOutputs];
    for (int k = 0; k < 2 * kFitOutputs; ++k) outputs[k] = SizedOutput(kComboFitOutputNames[k], combo);
    if (!combo) return 0;
    FitSource in;
    in.object = combo;
    CSubObj* control = GetParamPtr("COMBO_SIM_CNTRL_PTR", combo);
    // Each step of the pointer chain may be null; a null masc is accepted by ComboFitControls,
    // which then uses its fallbacks.
    CSubObj* masc = control ? GetParamPtr("SIM_CNTRL_MASC_OBJ_PTR", control) : nullptr;
    if (!ComboFitControls(masc, in.masc)) return WriteNoValue(outputs, 2 * kFitOutputs);
    in.count = GetParam("COMBO_NUM_PART_CLASSES", combo) ? std::max(0, GetParamSize("COMBO_NUM_PART_CLASSES", combo)) : 0;
    in.diameters = GetParam("COMBO_NATIVE_PART_CLASS_DIAMETER", combo);
    GetParam("COMBO_NATIVE_PART_CLASS_FALL_VEL", combo);
    for (int k = 0; k < kAmounts; ++k) {
        in.depthIn[k] = GetParam(kComboDepthAmounts[k], combo);
        in.layerIn[k] = GetParam(kComboLayerAmounts[k], combo);
    }
    // One column stands for the whole combination, so its layers take the native diameters of
    // column 0.
    in.places.segments = 1;
    in.places.days =
        GetParam("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo) ? std::max(0, GetParamSize("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo)) : 0;
    in.places.layers = GetParam("MAN_RES_LAYERS", combo) ? std::max(0, GetParamSize("MAN_RES_LAYERS", combo)) : 0;
    return FitPlaces(in, outputs);
}

ORVIX_REGISTER_FN(FnManDayAggFit);

namespace {

// The position in kResTypeInputs is also the column in each layer table, so reordering the names
// moves the columns.
constexpr int kResTypes = 6;
constexpr int kResLayerTables = 26;
constexpr const char* kResTypeInputs[kResTypes] = {
    "RES_LAYER_SIM_DAY_BURIED", "RES_LAYER_SIM_DAY_LIVE_ROOTS", "RES_LAYER_SIM_DAY_DEAD_ROOTS",
    "RES_LAYER_SIM_DAY_TOTAL",  "RES_LAYER_SIM_DAY_ROTH_C_HUM", "RES_LAYER_SIM_DAY_ROTH_C_BIO"};
constexpr const char* kResUnit = "U_LB_P_AC_P_IN";

// Table names count from 1 with at least two digits: layer 0 gives RES_LAY_01_SIM_DAY and layer 9
// gives RES_LAY_10_SIM_DAY.
std::string ResLayerTableName(int layer) {
    const std::string number = std::to_string(layer + 1);
    return "RES_LAY_" + std::string(number.size() < 2 ? "0" : "") + number + "_SIM_DAY";
}

}  // namespace

// Rearranges the residue outputs: the inputs hold one type over all layers, while each table holds
// one layer with a column per residue type and the days as rows. Layers beyond the number of
// tables are not shown.
int FnLayerSimDayResTypeCalc(CAttr*, CSubObj* slope) {
    CAttr* tables[kResLayerTables];
    for (int layer = 0; layer < kResLayerTables; ++layer) tables[layer] = SizedOutput(ResLayerTableName(layer).c_str());
    if (!slope) return -1;
    CAttr* inputs[kResTypes];
    for (int type = 0; type < kResTypes; ++type) inputs[type] = GetParam(kResTypeInputs[type], slope);
    const int layers = GetParam("SEG0_RES_LAYER", slope) ? GetParamSize("SEG0_RES_LAYER", slope) : 0;
    const int days = GetParam("DAY_IN_SIM", slope) ? GetParamSize("DAY_IN_SIM", slope) : 0;
    int result = 0;
    for (int layer = 0; layer < kResLayerTables; ++layer) {
        if (!tables[layer]) continue;
        // A table for a layer the slope does not have is filled with the no value, so it cannot be
        // taken for a layer without residue.
        if (layer >= layers) {
            result |= WriteEvery(tables[layer], kNoValueFloat, kResUnit);
            continue;
        }
        // The six columns of a table go through one bulk write, and Done tells the result for the
        // table as a whole.
        CBulkWrite write(tables[layer], kResUnit);
        for (int type = 0; type < kResTypes; ++type)
            write.Column(type, DayColumn(inputs[type], layer, days, kResUnit, kNoValueFloat));
        result |= write.Done();
    }
    return result;
}

namespace {

/// The RothC limits by pairs: lower member, upper member.
constexpr const char* kRothCPairs[][2] = {{"ROTHC_C_MIN_VAL", "ROTHC_C_MAX_VAL"},
                                          {"ROTHC_C_MIN_STIR_VAL", "ROTHC_C_MAX_STIR_VAL"},
                                          {"ROTHC_B_SMD_DIV_MAX", "ROTHC_B_SMD_DIV_MIN"},
                                          {"ROTHC_B_SMD_DIV_BIO_MIN", "ROTHC_B_SMD_DIV_BIO_MAX"}};

}  // namespace

// Checks a typed limit against the other member of its pair; 1 accepts it and 0 refuses it. A
// lower limit of 30 against an upper one of 25 is refused with a message giving "<=" and the
// bound, while equal values pass. An attribute without an owner object is refused silently.
int ValidateRothCVals(CAttr* attr, const char* text, int index, int) {
    CSubObj* rothC = attr ? attr->GetOwnerObj() : nullptr;
    if (!rothC) return 0;
    const std::string name = attr->GetName();
    const double typed = text ? CAttr::TextToFloat(attr, text, index, nullptr) : kNoValueFloat;
    for (const auto& pair : kRothCPairs) {
        // The side follows from the position in the pair, not from MIN or MAX in the name:
        // ROTHC_B_SMD_DIV_MAX is the lower member of its pair.
        const bool lower = name == pair[0];
        if (!lower && name != pair[1]) continue;
        CAttr* other = GetParamEx(pair[lower ? 1 : 0], rothC, 3);
        const double bound = other ? other->GetFloat(0, 0, kVariantInterval, nullptr) : kNoValueFloat;
        const bool refused = lower ? typed > bound : bound > typed;
        // The first pair holding the name settles the answer, and the remaining pairs are not
        // looked at.
        if (!refused) return 1;
        const std::string shown = bound == kNoValueFloat ? "NaN" : FloatNumberText(bound, "%6.2f");
        AppMessageBox("MB_BAD_ROTHC_C_INTERP_VAL", lower ? "<=" : ">=", shown.c_str(), 0, 0);
        return 0;
    }
    // A name found in none of the pairs has no partner to conflict with and is accepted.
    return 1;
}
