// The daily bulk-density adjustment of a slope's soil layers and the Chen and Vosk densities
// it scales. Each run reads its inputs once, walks every segment's management cycle over
// plain arrays and writes each output one layer row at a time.
#include "science/soil/bulk_density.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/slope/flow_paths.h"
#include "science/soil/layer_rows.h"
#include "science/soil/seg_res_layers.h"
#include "science/soil/soil.h"

namespace {

/// Layers 0 and 1 lie above the soil; layer k from 2 is the soil from k - 2 to k - 1 inches.
constexpr int kFirstSoilLayer = 2;
/// The numbered layer outputs "03" .. "15" hold layer indexes 2 .. 14.
constexpr int kNumberedLayers = 13;
/// Silent passes a rotation runs at most before its written pass.
constexpr int kSilentPasses = 5;
/// Relaxation by wetting and drying and by freeze-thaw reaches no deeper (mid depth, inches).
constexpr double kRelaxDepth = 24;
/// Biomass that halves the excess density with a unit coefficient (lb/ac per inch).
constexpr double kBiomassScale = 226410.0289;
constexpr const char* kRatioOutputs[] = {"SEG_SIM_DAY_SOIL_LAYER_BULK_DENSITY_ADJ",
                                         "SLOPE_SIM_DAY_SOIL_LAYER_BULK_DENSITY_ADJ"};

void ReportOnce(const char* key, CSubObj* object) {
    AppMessageBox(key, CSubObj::GetFilename(object).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
}

/// A number of an object (recorded) in the unit; missing for a missing parameter or object.
double Number(CSubObj* object, const char* name, const char* unit, double missing, int index = 0) {
    CAttr* attr = object ? GetParamIfListed(name, object) : nullptr;
    // An index past the last value counts as missing, like an unlisted parameter. A stored no
    // value is not replaced: it comes back as it is, so callers that care must test for it.
    if (!attr || index >= attr->GetCount()) return missing;
    return attr->GetFloat(index, 0, kVariantInterval, unit);
}

}  // namespace

std::vector<BdOperation> SoilLayerOperations(CSubObj* management) {
    std::vector<BdOperation> ops;
    CAttr* dates = management ? GetParam("OP_DATE", management) : nullptr;
    CAttr* pointers = management ? GetParam("OP_PTR", management) : nullptr;
    CAttr* depths = management ? GetParamIfListed("MAN_OP_DEPTH", management) : nullptr;
    const int rows = dates ? dates->GetCount() : 0;
    // Offsets count from row 0, not from the earliest date. A row dated before row 0 gets a
    // negative offset, sorts to the front and is then stepped over by BdWalkCycle without being
    // applied.
    const int first = rows > 0 ? dates->GetIntAt(0, 0) : 0;
    for (int j = 0; j < rows; ++j) {
        BdOperation op;
        op.offset = dates->GetIntAt(j, 0) - first;
        CSubObj* operation = pointers && j < pointers->GetCount() ? pointers->GetObj(j) : nullptr;
        CAttr* processes = operation ? GetParamIfListed("OP_PROCESS_PTR", operation) : nullptr;
        const int count = processes ? processes->GetCount() : 0;
        // A row whose operation is missing has a count of 0 and so also ends up here. It keeps its
        // place in the list but carries neither diesel nor disturbances.
        op.noEffect = count == 0 || (count == 1 && processes->GetStr(0) == "OP_PROCESS_NO_EFFECT");
        if (!op.noEffect) {
            op.diesel = std::max(0.0, Number(operation, "OP_DIESEL_FUEL_INPUT_PER_AREA", "U_DIESEL_GALLONS_P_ACRE", 0));
            // Only a stored no value sends a disturbance to its process's own depth below; a row
            // beyond the end of the depths, or a management without them, has depth 0.
            const double rowDepth =
                depths && j < depths->GetCount() ? depths->GetFloat(j, 0, kVariantInterval, "U_INCH") : 0;
            for (int p = 0; p < count; ++p) {
                if (processes->GetStr(p) != "OP_PROCESS_DISTURB_SURF") continue;
                CSubObj* process = processes->GetObj(p);
                BdDisturbance d;
                d.share = Number(process, "OP_PERC_SURF_DIST", "U_FRACTION", 0);
                d.depth = rowDepth == kNoValueFloat ? Number(process, "OP_INCORP_DEPTH", "U_INCH", 0) : rowDepth;
                // A missing process leaves the type empty, and ApplyDisturbance treats every type
                // other than compression as loosening. Its share is 0 then, so the ratios stay
                // unchanged.
                d.type = process ? ChoiceOrDefault(GetParamIfListed("OP_TILLAGE_TYPE", process)) : "";
                d.intensity = Number(process, "OP_TILLAGE_INTENSITY", "U_FRACTION", 0);
                op.disturbances.push_back(d);
            }
        }
        ops.push_back(op);
    }
    // The sort must be stable: each operation works on the ratios left by the one before it, so
    // swapping two rows of the same day would change the result. BdWalkCycle also relies on
    // ascending offsets, because it goes through the list once per pass.
    std::stable_sort(ops.begin(), ops.end(),
                     [](const BdOperation& a, const BdOperation& b) { return a.offset < b.offset; });
    return ops;
}

namespace {

/// Traffic compaction: full in the pan layers, a share n / top above them (n = k - 1).
void ApplyTraffic(double diesel, const CBDControlsClass& bd, std::vector<double>& r) {
    // Without a positive reference diesel use there is no scale to divide by, so traffic has no
    // effect. The negated test also catches a value that is not a number.
    if (!(bd.trafficCompDieselUse > kZeroBelow)) return;
    // f is the part of the remaining gap to the ceiling that this operation closes in a pan layer.
    // With 5 gallons used, a reference of 10 and a portion of 0.5, f is 0.25.
    const double f = diesel / bd.trafficCompDieselUse * bd.trafficCompPortion;
    const int n = static_cast<int>(r.size());
    // The pan limits are soil layer numbers counted from 1 at the surface, so layer index = number
    // + 1. A pan top of 4 gives top = 5: indexes 2, 3 and 4 take 1/4, 2/4 and 3/4 of f, and index
    // 5 takes all of it. When top is 2 or less the first loop does not run, which keeps its
    // division away from zero.
    const int top = bd.trafficPanTopLayer + 1, bottom = bd.trafficPanBottomLayer + 1;
    // Each step adds a share of the distance to this ceiling, so repeated traffic approaches 1 +
    // maxPositiveAdj and does not pass it while f stays at or below 1.
    const double full = 1 + bd.maxPositiveAdj;
    for (int k = kFirstSoilLayer; k < std::min(top, n); ++k)
        r[k] += static_cast<double>(k - 1) / (top - 1) * f * (full - r[k]);
    for (int k = std::max(top, kFirstSoilLayer); k <= std::min(bottom, n - 1); ++k) r[k] += f * (full - r[k]);
}

/// Tillage to the disturbance's depth: loosening (or compression) down to the layer holding the
/// depth, which takes the depth's partial share, and the plow pan in the layer below.
void ApplyDisturbance(const BdDisturbance& d, const CBDControlsClass& bd, std::vector<double>& r) {
    const double z = std::max(0.0, d.depth);
    const double whole = std::trunc(z);
    // The layer holding the depth has index deepest + 1 and the plow pan index deepest + 2. Depth
    // 4.5 gives deepest 5: indexes 2 to 5 are fully tilled, index 6 (4 to 5 inches) by half, and 7
    // is the pan. Depth 4 gives deepest 4, with index 5 fully tilled and 6 the pan. The cap at a
    // million keeps the conversion to int in range.
    const int deepest = static_cast<int>(std::min(whole, 1e6)) + (z > whole + 0.0001 ? 1 : 0);
    double q = z - whole;
    // A whole-inch depth has no fraction left, yet its deepest layer is tilled right through, so
    // its share becomes 1 instead of 0.
    if (q < kZeroBelow) q = 1.0;
    const int n = static_cast<int>(r.size());
    const double full = 1 + bd.maxPositiveAdj, loose = 1 - bd.maxNegativeAdj;
    // The three branches scale the ratio by a factor, unlike traffic, which adds to it. Loosening
    // fades with depth: with deepest 5, index 2 takes the full weight, index 3 takes 0.8 and index
    // 6 takes 0.2. At depth 0 the loop reaches only the pan branch, so the division by deepest
    // does not meet a zero.
    for (int k = kFirstSoilLayer; k <= std::min(deepest + 2, n - 1); ++k) {
        const double v = r[k];
        const double u = d.share * (k == deepest + 1 ? q : 1.0);
        if (k == deepest + 2)
            r[k] = v * (1 + u * bd.plowCompPortion * (full - v));
        else if (d.type == "TILLAGE_TYPE_COMPRESSION")
            r[k] = v * (1 + u * d.intensity * bd.compressMaxPortion * (full - v));
        else
            r[k] = v * (1 - (1 - static_cast<double>(k - 2) / deepest) * u * bd.tillLoosenPortion * (v - loose));
    }
}

/// The shares of a day's rain that settle loosened soil and relax compacted soil by wetting
/// and drying, and the day's freeze-thaw share: the same for every layer.
struct DayShares {
    double settling = 0, wetDry = 0, freezeThaw = 0;
    bool freezeThawEverywhere = false;
};

/// One layer's day: settling of loosened soil, or for compacted soil biomass, wetting and
/// drying and freeze-thaw back toward 1.
double LayerDay(double r, const DayShares& day, const CBDControlsClass& bd, double h, double biomass) {
    // A loosened layer only settles and skips all the relaxation below. It closes a share of its
    // gap to 1: a ratio of 0.8 with a settling share of 0.25 becomes 0.85, so rain alone does not
    // push it past 1.
    if (r < 1) return r + day.settling * (1 - r);
    // Biomass, wetting and drying, and freeze-thaw act in this order, each on the excess over 1
    // that the previous one left. Changing the order or summing the shares would change the
    // result.
    r -= (r - 1) * biomass * bd.decreasePerMass / kBiomassScale;
    // Heavy biomass can take away more than the whole excess. Stopping at exactly 1 keeps
    // relaxation from turning a compacted layer into a loosened one; the later steps are held at 1
    // for the same reason.
    if (r < 1) return 1;
    r = std::max(1.0, r - day.wetDry * h * (r - 1));
    if (r > 1) {
        // The depth factor is left out when the day's freeze-thaw reaches every layer alike. The
        // cap at 1 limits the step to freezeThawRelaxFrac of the excess.
        const double x = std::min(1.0, day.freezeThaw * (day.freezeThawEverywhere ? 1.0 : h));
        if (x > kZeroBelow) r -= x * (r - 1) * bd.freezeThawRelaxFrac;
        r = std::max(1.0, r);
    }
    return r;
}

/// The value that agrees with x within one part in ten thousand of x.
bool Agrees(double x, double y) {
    // The tolerance is measured against x alone, so the order of the arguments matters. For x =
    // 1.4 a difference of up to 0.00014 passes; for x = 0 only an exact 0 does.
    return std::fabs(x) * 0.01 >= std::fabs(x - y) * 100;
}

/// The inputs of the adjustment, looked up once per run.
struct AdjInputs {
    std::vector<double> ppt, temp, erosivity;
    CAttr *segMan = nullptr, *segLayer = nullptr, *yearsOffset = nullptr, *firstOpDay = nullptr,
          *daysInMan = nullptr, *rotation = nullptr, *bySeg = nullptr, *canopy = nullptr, *cover = nullptr,
          *biomass = nullptr, *largeAgg = nullptr;
    int days = 0, layers = 0, segments = 0, firstDayFirstMan = 0, bottomSeg = 0;
};

AdjInputs ReadAdjInputs(CSubObj* slope) {
    AdjInputs in;
    in.ppt = AttrSeries(GetParam("SIM_DAY_PPT", slope), "U_INCH");
    in.temp = AttrSeries(GetParam("SIM_DAY_TEMP", slope), "U_DEGREE_F");
    in.erosivity = AttrSeries(GetParam("SIM_DAY_EROSIVITY", slope), "U_ENGLISH_EROS_STORM");
    GetParamIfListed("SEG_SOIL", slope);
    in.canopy = GetParamIfListed("SEG_SIM_DAY_CC", slope);
    in.cover = GetParamIfListed("SEG_SIM_DAY_FRAC_SURF_COVER", slope);
    in.segMan = GetParam("SEG_MAN", slope);
    in.yearsOffset = GetParam("SLOPE_MAN_YRS_OFFSET", slope);
    // A negative size would turn into a huge length when the day and layer vectors are allocated,
    // so it is cut to 0 here and for the layers below.
    in.days = std::max(0, GetParamSize("DAY_IN_SIM", slope));
    in.bySeg = GetParam("SIM_DAY_BY_SEG", slope);
    in.segLayer = GetParam("SEG_MAN_LAYER", slope);
    GetParamIfListed("MERGE_MAN_PTR", slope);
    in.firstDayFirstMan = WholeNumberAt(GetParam("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope), 0);
    in.layers = std::max(0, GetParamSize("SEG0_RES_LAYER", slope));
    in.biomass = GetParamIfListed("SEG_SIM_DAY_RES_LAYER_BD_ADJ_BIOMASS", slope);
    in.largeAgg = GetParamIfListed("SEG_SIM_DAY_RES_LAYER_BD_ADJ_LA_FRAC", slope);
    in.bottomSeg = WholeNumberAt(GetParam("BOTTOM_SEG_IN_SECTION", slope), 0);
    in.firstOpDay = GetParam("MAN_JULIAN_DAY_FIRST_OP", slope);
    in.daysInMan = GetParam("DAY_IN_THIS_MAN", slope);
    in.rotation = GetParam("MAN_ROTATION_CHOICE", slope);
    in.segments = in.segMan ? in.segMan->GetCount() : 0;
    return in;
}

/// The adjustment's outputs.
struct AdjOutputs {
    CAttr* segRatio = nullptr;              ///< (day by segment, layer)
    CAttr* slopeRatio = nullptr;            ///< (day, layer)
    CAttr* numbered[kNumberedLayers] = {};  ///< (day, segment)
};

AdjOutputs AdjustmentOutputs() {
    AdjOutputs out;
    out.segRatio = SizedOutput(kRatioOutputs[0]);
    out.slopeRatio = SizedOutput(kRatioOutputs[1]);
    for (int i = 0; i < kNumberedLayers; ++i) {
        char name[48];
        // The number in the name is the layer index plus one: i = 0 names "03" for index 2, and i
        // = 12 names "15" for index 14. The write loop of FnSegSimDaysBulkDensityAdj must keep the
        // same pairing.
        std::snprintf(name, sizeof name, "SEG_SIM_DAY_LAYER_%02d_BULK_DENSITY", i + 3);
        out.numbered[i] = SizedOutput(name);
    }
    return out;
}

int SetAllNoValue(const AdjOutputs& out) {
    int result = 0;
    for (CAttr* attr : {out.segRatio, out.slopeRatio})
        if (attr) result |= CAttr::SetAllFloat(attr, kNoValueFloat, nullptr);
    for (CAttr* attr : out.numbered)
        if (attr) result |= CAttr::SetAllFloat(attr, kNoValueFloat, nullptr);
    return result;
}

/// A stored value, or missing for the no value.
double ValueOr(double value, double missing) {
    return value == kNoValueFloat ? missing : value;
}

/// The inputs of every simulation day for one segment; biomass holds the layers of each day
/// (days x layers) that the days point into.
void SegmentDays(const AdjInputs& in, int segment, const SegmentColumns& columns, std::vector<double>& biomass,
                 std::vector<BdDay>& days) {
    // Missing canopy reads as 1 and missing cover as 0, the values that leave raindrop impact
    // undamped in BdApplyDay. The same defaults replace stored no values further down.
    const std::vector<double> canopy = DayColumn(in.canopy, segment, in.days, "U_FRACTION", 1);
    const std::vector<double> cover = DayColumn(in.cover, segment, in.days, "U_FRACTION", 0);
    const std::vector<double> largeAgg = SegmentLayerValues(in.largeAgg, kFirstSoilLayer, columns, "U_FRACTION", 0);
    const int n = in.layers;
    days.assign(in.days, BdDay{});
    // One block holds all days, with layer k of day t at t * n + k, and each day points into it.
    // It must be sized before those pointers are taken and left alone while the days are in use.
    // The next segment's call refills both, so pointers from the previous segment must not be
    // kept. The cast makes the product in size_t, where it cannot overflow an int.
    biomass.assign(static_cast<size_t>(in.days) * n, 0.0);
    for (int k = kFirstSoilLayer; k < n && in.biomass; ++k) {
        const std::vector<double> layer = SegmentLayerValues(in.biomass, k, columns, "U_LB_P_AC_P_IN", 0);
        for (int t = 0; t < in.days; ++t) biomass[static_cast<size_t>(t) * n + k] = ValueOr(layer[t], 0);
    }
    // Weather series may be shorter than the simulation; days past their end read 0, which for the
    // temperature means 0 degrees F and not a missing value.
    auto at = [](const std::vector<double>& v, int t) { return t < static_cast<int>(v.size()) ? v[t] : 0.0; };
    for (int t = 0; t < in.days; ++t) {
        BdDay& day = days[t];
        day.ppt = at(in.ppt, t);
        day.erosivity = at(in.erosivity, t);
        day.temp = at(in.temp, t);
        day.canopy = ValueOr(canopy[t], 1);
        day.surfCover = ValueOr(cover[t], 0);
        day.biomass = biomass.data() + static_cast<size_t>(t) * n;
        day.largeAggTop = ValueOr(largeAgg[t], 0);
    }
}

}  // namespace

// With a half depth of 6 inches, index 2 (mid depth 0.5) gets about 0.94 and index 8 (6.5) about
// 0.47. Index 25 (23.5) is the last with a factor above 0. Indexes 0 and 1 have a negative mid
// depth and would exceed 1, but BdApplyDay starts at 2 and does not use them.
double BdRelaxFactor(int k, double halfDepth) {
    const double mid = k - 1.5;
    if (!(halfDepth > kZeroBelow) || mid >= kRelaxDepth) return 0;
    return std::exp(std::log(0.5) / halfDepth * mid);
}

// With limits of 20, 28 and 32 degrees, 24 gives 0.5, 28 gives 1 and 31 gives 0.25. Each side
// checks its own span before dividing, so equal limits give 0 and not a division by zero.
double BdFreezeThawShare(double t, const CBDControlsClass& bd) {
    const double lo = bd.freezeThawMinTemp, opt = bd.freezeThawOptimumTemp, hi = bd.freezeThawMaxTemp;
    if (lo <= t && t <= opt) return opt - lo > kZeroBelow ? (t - lo) / (opt - lo) : 0;
    if (opt <= t && t <= hi) return hi - opt > kZeroBelow ? 1 - (t - opt) / (hi - opt) : 0;
    return 0;
}

// Traffic goes first, so tillage in the same operation works on soil already compacted by it. The
// disturbances then follow one another in process order, each starting from the ratios the last
// one left.
void BdApplyOperation(const BdOperation& op, const CBDControlsClass& bd, std::vector<double>& r) {
    if (op.noEffect) return;
    ApplyTraffic(op.diesel, bd, r);
    for (const BdDisturbance& d : op.disturbances) ApplyDisturbance(d, bd, r);
}

void BdApplyDay(const BdDay& day, const CBDControlsClass& bd, const std::vector<double>& relax,
                std::vector<double>& r) {
    DayShares shares;
    if (day.ppt > kZeroBelow) {
        // Both shares level off below 1 however much it rains. With 0.5 per inch, 2 inches settle
        // 1 - exp(-1), about 0.63 of the gap. Dry days keep both at 0.
        shares.settling = 1 - std::exp(-bd.settlingPerInPpt * day.ppt);
        shares.wetDry = 1 - std::exp(-bd.wetDryPerInPpt * day.ppt);
    }
    shares.freezeThaw = BdFreezeThawShare(day.temp, bd);
    shares.freezeThawEverywhere = day.freezeThawEverywhere;
    const int n = static_cast<int>(r.size());
    for (int k = kFirstSoilLayer; k < n; ++k) {
        // A layer beyond the end of the factors gets 0: no relaxation by wetting and drying, and
        // freeze-thaw only on days when it applies everywhere.
        const double h = k < static_cast<int>(relax.size()) ? relax[k] : 0;
        double v = LayerDay(r[k], shares, bd, h, day.biomass ? day.biomass[k] : 0);
        // Raindrop impact comes after settling and relaxation and touches only the top soil layer,
        // so the compaction it causes is first relaxed on the next day walked.
        if (k == kFirstSoilLayer && day.erosivity > kZeroBelow) {
            const double x1 = std::exp(-bd.aggregateCoeff * day.largeAggTop);
            const double x2 =
                std::exp(x1 * (-bd.increasePerUnitEI * day.erosivity * day.canopy * std::exp(-0.025 * day.surfCover)));
            // x2 is the part of the gap to the ceiling that remains. With a ratio of 0.9, a
            // maxPositiveAdj of 0.2 and x2 = 0.75, a quarter of the 0.3 gap is closed and the
            // ratio becomes 0.975.
            v += (1 - x2) * (1 + bd.maxPositiveAdj - v);
        }
        r[k] = v;
    }
}

bool BdWalkCycle(const BdCycle& cycle, const CBDControlsClass& bd, const std::vector<double>& relax,
                 std::vector<double>& r, const std::function<void(int, const std::vector<double>&)>& write) {
    const int simDays = cycle.simDays ? static_cast<int>(cycle.simDays->size()) : 0;
    if (simDays < 1 || cycle.days < 1) return false;
    const std::vector<BdOperation> noOps;
    const std::vector<BdOperation>& ops = cycle.ops ? *cycle.ops : noOps;
    // The top soil layer decides whether a rotation has settled. With only one or two layers the
    // last one stands in; with none the index is -1, the silent passes are skipped and the walk
    // counts as settled.
    const int top = std::min(kFirstSoilLayer, static_cast<int>(r.size()) - 1);
    // A pass does not reset r: it starts from the state the previous pass ended with, which is
    // what lets a rotation settle.
    auto pass = [&](bool writing) {
        int t = PositiveMod(cycle.start, simDays);
        size_t j = 0;
        // The loop runs one step beyond the last day so that operations at offset cycle.days still
        // apply. They have no day of their own and show up only in the next pass. Operations at
        // later offsets are not applied at all.
        for (int n = 0; n <= cycle.days; ++n) {
            // A day's operations come before its weather, so the ratio written for the day
            // includes both. Offsets already behind n are passed over without effect.
            while (j < ops.size() && ops[j].offset <= n) {
                if (ops[j].offset == n) BdApplyOperation(ops[j], bd, r);
                ++j;
            }
            if (n < cycle.days) {
                BdApplyDay((*cycle.simDays)[t], bd, relax, r);
                if (writing) write(t, r);
            }
            // The day index wraps at the end of the simulation. A cycle longer than the simulation
            // visits some days again, and the later write replaces the earlier one: 730 days over
            // 365 keep the second year.
            t = t + 1 == simDays ? 0 : t + 1;
        }
    };
    bool settled = !cycle.rotation;
    for (int p = 0; p < kSilentPasses && !settled && top >= 0; ++p) {
        const double start = r[top];
        pass(false);
        // The change is measured over one whole pass. From 1.00 to 1.08 is 8 %, so another pass
        // follows; from 1.08 to 1.10 is under 2 % and settles. A start value of zero cannot be
        // divided by and counts as not settled.
        settled = start > kZeroBelow && std::fabs((r[top] - start) / start) * 100 < 5;
    }
    // The written pass runs even when the limit of silent passes was reached without settling; the
    // caller learns of it only from the return value.
    pass(true);
    return settled || top < 0;
}

void CopyCycleForward(double* values, int start, int cycle, int simDays) {
    if (cycle < 1 || cycle >= simDays) return;
    const int first = PositiveMod(start, simDays);
    // With start 2, cycle 3 and 8 days, day 5 copies day 2, and day 1 (i = 7) copies day 3.
    // Sources lie within the first cycle and targets beyond it, so no source is overwritten before
    // it is read.
    for (int i = cycle; i < simDays; ++i) values[(first + i) % simDays] = values[(first + i % cycle) % simDays];
}

bool ChenLayerDensities(CSubObj* soil, int n, std::vector<double>& density) {
    density.assign(std::max(n, 0), kNoValueFloat);
    CSubObj* horizons = soil ? GetParamPtr("SOIL_NASIS_LAYER_PTR", soil) : nullptr;
    ChenInputs chen;
    if (!MapChenInputs(horizons, soil, n, chen, true)) return false;
    // Percents become fractions, but an invalid value must turn into the exact no value; dividing
    // it by 100 would make it look like a real number.
    auto fraction = [](double percent) { return SoilValueIsValid(percent) ? percent / 100 : kNoValueFloat; };
    for (int k = kFirstSoilLayer; k < n; ++k)
        density[k] = ChenDensity(k, fraction(chen.clay[k]), fraction(ChenSandSum(chen, k)), fraction(chen.organic[k]),
                                 chen.density[k]);
    return true;
}

bool VoskLayerDensities(CSubObj* soil, int n, std::vector<double>& density, std::string& method) {
    const double rep = Number(soil, "NASIS_BULK_DENSITY_THIRD_BAR", "U_G_P_CM3", 0);
    double chen = 0;
    // The estimate is worked out only when the representative value is negative; otherwise chen
    // stays 0. With clay 0.2, sand 0.4 and organic matter 0.02 it gives about 1.449.
    if (rep < 0)
        chen = 1.483 - 0.447 * Number(soil, "CLAY", "U_FRACTION", 0) + 0.141 * Number(soil, "SAND", "U_FRACTION", 0) -
               0.0397 * Number(soil, "ORGANIC_MATTER", "U_FRACTION", 0);
    CSubObj* horizons = soil ? GetParamPtr("SOIL_NASIS_LAYER_PTR", soil) : nullptr;
    // At least three entries are needed because b[2] is read below even when n is smaller. The
    // result is cut back to n at the end.
    CFloatArray b(std::max(n, 3));
    FloatArrayFill(b, kNoValueFloat);
    const int mapped = MapNasisLayersToResLayers(GetParam("NASIS_LAYER_DEPTH", horizons),
                                                 GetParam("NASIS_LAYER_1_3_BAR_BULK_DENSITY", horizons),
                                                 rep < 0 ? chen : rep, b);
    // The method text is judged from three layers only: the first soil layer, the middle and the
    // last, which are 2, 10 and 19 for n = 20. If all three agree with the representative value or
    // with the estimate, that is taken as the source; otherwise the layers' own values are.
    const int last = b.GetSize() - 1, middle = b.GetSize() / 2;
    method = "BULK_DENSITY_METHOD_CHOICE_SSURGO_LAYERS";
    if (Agrees(b[2], rep) && Agrees(b[last], rep) && Agrees(b[middle], rep))
        method = "BULK_DENSITY_METHOD_CHOICE_SSURGO_REP";
    else if (Agrees(b[2], chen) && Agrees(b[last], chen) && Agrees(b[middle], chen))
        method = "BULK_DENSITY_METHOD_CHOICE_CHEN";
    density.assign(b.GetData(), b.GetData() + b.GetSize());
    density.resize(std::max(n, 0), kNoValueFloat);
    return mapped != 0;
}

int FnSegSimDaysBulkDensityAdj(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    if (SlopeByCell(slope)) return CellSimulation(slope) ? 0 : -1;
    CBDControlsClass bd;
    const bool on = bd.Load(slope) != 0;
    const AdjInputs in = ReadAdjInputs(slope);
    const AdjOutputs out = AdjustmentOutputs();
    // When the adjustment is off, the outputs are set to the no value so that ratios from an
    // earlier run do not remain.
    if (!on) return SetAllNoValue(out);
    if (in.days < 1) {
        ReportOnce("MB_BULK_DENSITY_NO_SIM_DAYS", slope);
        return SetAllNoValue(out);
    }
    const int n = in.layers;
    LayerRowWriters segRows(out.segRatio, n), slopeRows(out.slopeRatio, n);
    SegmentColumns simDays;
    for (int t = 0; t < in.days; ++t) simDays.at.push_back(t);
    simDays.contiguous = true;
    std::vector<double> relax(n);
    for (int k = 0; k < n; ++k) relax[k] = BdRelaxFactor(k, bd.relaxHalfDepth);

    // Segments with the same management share one list of operations. The cycle below keeps a
    // pointer to it, which holds because map entries do not move when others are added.
    std::map<CSubObj*, std::vector<BdOperation>> opsByMan;
    // These rows are reused for every segment without clearing. That works because the walk and
    // CopyCycleForward together overwrite every day of each soil layer before anything is written
    // out.
    std::vector<std::vector<double>> cycleRows(n, std::vector<double>(in.days, kNoValueFloat));
    const std::vector<double> noValues(in.days, kNoValueFloat);
    std::vector<double> dayBiomass;
    std::vector<BdDay> days;
    std::vector<CBulkWrite> numbered;
    for (CAttr* attr : out.numbered) numbered.emplace_back(attr, nullptr);
    for (int s = 0; s < in.segments; ++s) {
        // This is the segment's management layer, not a soil layer; it selects the cycle length,
        // the start day and the rotation choice.
        const int layer = WholeNumberAt(in.segLayer, s);
        const int cycleDays = WholeNumberAt(in.daysInMan, layer);
        if (cycleDays < 1) {
            ReportOnce("MB_BULK_DENSITY_NO_CYCLE_DAYS", slope);
            for (CBulkWrite& write : numbered) write.Column(s, noValues);
            continue;
        }
        CSubObj* management = in.segMan->GetObj(s);
        auto known = opsByMan.find(management);
        if (known == opsByMan.end()) known = opsByMan.emplace(management, SoilLayerOperations(management)).first;
        const SegmentColumns columns = ColumnsOfSegment(in.bySeg, s, in.days);
        SegmentDays(in, s, columns, dayBiomass, days);
        BdCycle cycle;
        cycle.start = LayerCycleStartDay(in.firstOpDay, in.yearsOffset, in.firstDayFirstMan, layer, in.days);
        cycle.days = cycleDays;
        cycle.rotation = ChoiceOrDefault(in.rotation, layer) == "YES";
        cycle.ops = &known->second;
        cycle.simDays = &days;
        // Each segment starts from the unadjusted ratio 1, so nothing carries over from the
        // segment before it.
        std::vector<double> r(n, 1.0);
        const bool settled = BdWalkCycle(cycle, bd, relax, r, [&](int t, const std::vector<double>& ratios) {
            for (int k = kFirstSoilLayer; k < n; ++k) cycleRows[k][t] = ratios[k];
        });
        if (!settled) ReportOnce("MB_BULK_DENSITY_ROTATION_NOT_SETTLED", slope);
        for (int k = kFirstSoilLayer; k < n; ++k) {
            // The copy has to come before the writes: the walk fills only the days of one cycle,
            // and both outputs take the whole simulation. The slope's output is simply the column
            // of the bottom segment.
            CopyCycleForward(cycleRows[k].data(), cycle.start, cycleDays, in.days);
            segRows.Write(k, columns, cycleRows[k].data());
            if (s == in.bottomSeg) slopeRows.Write(k, simDays, cycleRows[k].data());
        }
        for (int i = 0; i < kNumberedLayers; ++i) {
            const int k = i + kFirstSoilLayer;
            // Simulations with fewer layers than numbered outputs still fill the remaining
            // outputs, with the no value.
            numbered[i].Column(s, k < n ? cycleRows[k] : noValues);
        }
    }
    int result = 0;
    for (CBulkWrite& write : numbered) result |= write.Done();
    for (LayerRowWriters* rows : {&segRows, &slopeRows}) {
        for (int k = 0; k < std::min(n, kFirstSoilLayer); ++k) rows->Fill(k, kNoValueFloat);
        rows->FillUnwritten(kFirstSoilLayer, kNoValueFloat);
    }
    return result | segRows.Result() | slopeRows.Result();
}

namespace {

/// base x ratio, the no value when either is none.
double Scaled(double base, double ratio) {
    return base == kNoValueFloat || ratio == kNoValueFloat ? kNoValueFloat : base * ratio;
}

}  // namespace

int FnSimDaySoilLayerChenBulkDensity(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    if (SlopeByCell(slope)) {
        if (!CellSimulation(slope)) return -1;
        GetParam("SEG0_RES_LAYER", slope);
        return 0;
    }
    CAttr* output = SizedOutput("SEG_SIM_DAY_SOIL_LAYER_CHEN_BULK_DENSITY");
    CAttr* segSoil = GetParamIfListed("SEG_SOIL", slope);
    const int n = std::max(0, GetParamSize("SEG0_RES_LAYER", slope));
    const int days = std::max(0, GetParamSize("DAY_IN_SIM", slope));
    CAttr* bySeg = GetParam("SIM_DAY_BY_SEG", slope);
    CAttr* ratios = GetParam(kRatioOutputs[0], slope);
    if (!output) return 0;
    LayerRowWriters rows(output, n);
    std::vector<double> values(days);
    for (int s = 0, segments = segSoil ? segSoil->GetCount() : 0; s < segments; ++s) {
        std::vector<double> density;
        // One soil that cannot be mapped ends the run and sets the whole output to the no value,
        // not just that segment's days.
        if (!ChenLayerDensities(ObjectAt(segSoil, s), n, density))
            return CAttr::SetAllFloat(output, kNoValueFloat, nullptr);
        const SegmentColumns columns = ColumnsOfSegment(bySeg, s, days);
        for (int k = kFirstSoilLayer; k < n; ++k) {
            const double base = density[k];
            const std::vector<double> ratio = SegmentLayerValues(ratios, k, columns, nullptr, 1.0);
            // A zero or negative ratio is replaced by 1, which leaves the base density as it is
            // instead of scaling it to nothing. A base of 1.4 with a ratio of 1.05 gives 1.47.
            for (int d = 0; d < days; ++d) values[d] = Scaled(base, ratio[d] < kZeroBelow ? 1.0 : ratio[d]);
            rows.Write(k, columns, values.data());
        }
    }
    for (int k = 0; k < std::min(n, kFirstSoilLayer); ++k) rows.Fill(k, kNoValueFloat);
    rows.FillUnwritten(kFirstSoilLayer, kNoValueFloat);
    return rows.Result();
}

int FnSegSimDaySoilLayerVOSKBulkDensity(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    if (SlopeByCell(slope)) {
        if (!CellSimulation(slope)) return -1;
        GetParam("SEG0_RES_LAYER", slope);
        return 0;
    }
    CBDControlsClass bd;
    const bool adjusted = bd.Load(slope) != 0;
    CSubObj* bdObject = GetParamPtr("SLOPE_BULK_DENSITY_OBJ_PTR", slope);
    CAttr* method = bdObject ? bdObject->GetAttr("BULK_DENSITY_METHOD_CHOICE", GA_CREATE | GA_BOUND) : nullptr;
    CAttr* baseOut = SizedOutput("SEG_SIM_DAY_SOIL_LAYER_VOSK_BASE_BD");
    CAttr* adjOut = SizedOutput("SEG_SIM_DAY_SOIL_LAYER_VOSK_ADJ_BD");
    CAttr* segSoil = GetParamIfListed("SEG_SOIL", slope);
    GetParamIfListed("BOTTOM_SEG_IN_SECTION", slope);
    const int n = std::max(0, GetParamSize("SEG0_RES_LAYER", slope));
    const int days = std::max(0, GetParamSize("DAY_IN_SIM", slope));
    CAttr* bySeg = GetParam("SIM_DAY_BY_SEG", slope);
    // With the adjustment off there are no ratios to read; the loop below then uses 1, and the
    // adjusted density equals the base.
    CAttr* ratios = adjusted ? GetParam(kRatioOutputs[0], slope) : nullptr;
    const int segCols = baseOut ? baseOut->Dims().GetSize(0) : 0;
    // The base output has one row per segment and one column per layer, so values are gathered by
    // layer and written after the last segment. Layers 0 and 1 keep the no value they start with.
    std::vector<std::vector<double>> baseRows(n, std::vector<double>(segCols, kNoValueFloat));
    LayerRowWriters adjRows(adjOut, n);
    std::vector<double> values(days);
    int result = 0;
    for (int s = 0, segments = segSoil ? segSoil->GetCount() : 0; s < segments; ++s) {
        CSubObj* soil = ObjectAt(segSoil, s);
        Number(soil, "SOIL_DEFAULT_WATER_POTENTIAL", "U_CM", 0);
        if (soil && GetParamStr("CALC_UNIFIED_SOIL_CLASS", soil, 0).empty()) ReportOnce("MB_HAVE_NO_UCS_CODE", soil);
        std::vector<double> b;
        std::string text;
        const bool mapped = VoskLayerDensities(soil, n, b, text);
        // Every segment stores its text at the same index, so the text that remains is that of the
        // last segment handled.
        if (method) result |= method->StoreStr(text.c_str(), 0);
        if (!mapped) {
            for (CAttr* attr : {baseOut, adjOut})
                if (attr) result |= CAttr::SetAllFloat(attr, kNoValueFloat, nullptr);
            return result;
        }
        const SegmentColumns columns = ColumnsOfSegment(bySeg, s, days);
        for (int k = kFirstSoilLayer; k < n; ++k) {
            // The output's own segment count limits the write, since it may be missing or smaller
            // than the number of soils.
            if (s < segCols) baseRows[k][s] = b[k];
            const std::vector<double> ratio =
                ratios ? SegmentLayerValues(ratios, k, columns, nullptr, 1.0) : std::vector<double>(days, 1.0);
            // Unlike the Chen density, ratios are used here as they are: a no value ratio makes
            // the adjusted density the no value.
            for (int d = 0; d < days; ++d) values[d] = Scaled(b[k], ratio[d]);
            adjRows.Write(k, columns, values.data());
        }
    }
    CBulkWrite baseWrite(baseOut, "U_G_P_CM3");
    for (int k = 0; k < n; ++k) baseWrite.Column(k, baseRows[k]);
    result |= baseWrite.Done();
    for (int k = 0; k < std::min(n, kFirstSoilLayer); ++k) adjRows.Fill(k, kNoValueFloat);
    adjRows.FillUnwritten(kFirstSoilLayer, kNoValueFloat);
    return result | adjRows.Result();
}
