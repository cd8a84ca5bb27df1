// Soil consolidation years, the density subfactor and its daily values on a slope's segments.
#include "science/residue/consolidation.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <map>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/residue/seg_cover_frame.h"
#include "science/soil/bulk_density.h"
#include "science/simulation/sim_cells.h"
#include "framework/catalog/fn_registry.h"
#include "science/common/outputs.h"

namespace {

constexpr double kSettled = 0.45;
constexpr double kRate = 3.314186;
constexpr double kExponent = 1.438641;
constexpr double kShift = 0.180387;
/// Spin-up passes of a rotation at most, and the days since disturbance that end it.
constexpr int kDensityPasses = 4;
constexpr int kDensitySettledDays = 5000;

/// A double brought into the range of a whole number of days, truncated.
int WholeDays(double value) {
    if (!(value > 0)) return 0;
    return value >= INT_MAX ? INT_MAX : static_cast<int>(value);
}

/// One segment's density walk over the disturbances of its management.
struct DensityWalk {
    const std::vector<ConsolEvent>* events = nullptr;
    ConsolState state;

    /// Steps the block; with values, the density of each day is written at its day.
    void Pass(int start, int count, int days, bool wrap, std::vector<double>* values) {
        size_t next = 0;
        SegFrameWalk(
            start, count, days, wrap,
            [&](int k) {
                for (; next < events->size() && (*events)[next].offset <= k; ++next)
                    if ((*events)[next].offset == k) ConsolDisturb(state, (*events)[next].share);
            },
            [&](int, int day) {
                if (values) (*values)[day] = ConsolDensity(state.days, state.tc) * state.multiplier;
                if (state.days < INT_MAX) ++state.days;
            });
    }
};

/// Whether a density spin-up ends after pass number passes (from 1) that took the days since the
/// last disturbance from before to after: a change of at most 5 %, the last allowed pass, or a
/// soil settled long enough.
bool DensitySettled(int before, int after, int passes) {
    const double change = before < 1 ? std::abs(before - after) * 100.0 : std::abs(before - after) * 100.0 / before;
    return change <= 5 || passes >= kDensityPasses || after >= kDensitySettledDays;
}

/// One pass of a combination's density over its management days: each day's consolidation time
/// from that day's soil, then the day's disturbances, then the day's value.
void ComboDensityPass(ConsolState& state, const std::vector<ConsolEvent>& events, const std::vector<int>& tcOfDay,
                      std::vector<double>* values) {
    size_t next = 0;
    for (size_t j = 0; j < tcOfDay.size(); ++j) {
        state.tc = tcOfDay[j];
        for (; next < events.size() && events[next].offset <= static_cast<int>(j); ++next)
            if (events[next].offset == static_cast<int>(j)) ConsolDisturb(state, events[next].share);
        if (values) (*values)[j] = ConsolDensity(state.days, state.tc) * state.multiplier;
        if (state.days < INT_MAX) ++state.days;
    }
}

/// Stores one value of a per-segment output; 0 for a missing output or segment.
int StoreSegmentValue(CAttr* attr, int segment, double value, const char* unit) {
    if (!attr || segment >= attr->GetCount()) return 0;
    return attr->SetFloat(value, segment, 0, kVariantInterval, unit) > 0;
}

}  // namespace

double ConsolidationYears(CSubObj* soil, CSubObj* climate) {
    CAttr* calc = soil ? GetParam("CALC_CONSOLIDATION", soil) : nullptr;
    if (calc && calc->GetCount() > 0 && calc->GetInt(0, 0) == 0) {
        CAttr* years = GetParam("YRS_TO_CONSOLIDATE", soil);
        const double value = years && years->GetCount() > 0 ? years->GetFloat(0, 0, kVariantInterval, "U_YEARS") : 0;
        return value == kNoValueFloat ? 0 : value;
    }
    CAttr* ppt = climate ? GetParam("ANNUAL_PPT", climate) : nullptr;
    if (!ppt || ppt->GetCount() < 1) return 20;
    const double p = ppt->GetFloat(0, 0, kVariantInterval, "U_INCH");
    if (p < 10) return 20;
    if (p > 30) return 7;
    return 26.5 - 0.65 * p + 0.5;
}

double ConsolDensity(int n, int tc) {
    const double ratio = static_cast<double>(n) / std::max(1, tc);
    return kSettled + std::exp(-kRate * (std::pow(ratio, kExponent) + kShift));
}

void ConsolDisturb(ConsolState& state, double p) {
    if (p > 0.99) {
        state.days = 0;
        state.multiplier = 1;
        return;
    }
    const double g = ConsolDensity(state.days, state.tc);
    const double e = g * (1 - p) + p;
    if (e - kSettled > kZeroBelow) {
        // Rounding can bring the base just below 0 where the mix is all but fresh.
        const double base = std::max(0.0, -std::log(e - kSettled) / kRate - kShift);
        state.days = WholeDays(std::max(1, state.tc) * std::pow(base, 1 / kExponent));
    }
    state.multiplier = (state.multiplier * g + 1) / (g + 1);
}

std::vector<ConsolEvent> ConsolEvents(CSubObj* management) {
    std::vector<ConsolEvent> events;
    for (const BdOperation& op : SoilLayerOperations(management))
        for (const BdDisturbance& d : op.disturbances)
            if (d.depth >= 1 && d.type != "TILLAGE_TYPE_COMPRESSION") events.push_back({op.offset, d.share});
    return events;
}

int FnSlopeSoilConsol(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    CAttr* soils = GetParam("SOIL_PTR", slope);
    CSubObj* climate = GetParamPtr("CLIMATE_PTR", slope);
    const int n = soils ? soils->GetCount() : 0;
    CAttr* output = n > 0 ? SizedOutput("SLOPE_SOIL_CONSOL_YEARS") : nullptr;
    if (!output) return 0;
    std::vector<double> years(std::min(n, output->GetCount()));
    for (size_t k = 0; k < years.size(); ++k)
        years[k] = ConsolidationYears(soils->GetObj(static_cast<int>(k)), climate);
    return WriteValues(output, years, "U_YEARS");
}

int FnSegSimDaysDensity(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    const SegFrameInputs in = SegFrameRead(slope);
    if (in.byCell)
        return SegFrameFromCells(in, {{"SEG_SIM_DAY_DENSITY", "MAN_DAY_DENSITY", "U_FRACTION", -1}},
                                 {"SEG_INIT_DENSITY", "SEG_CONSOL_TIME_USED"});
    CAttr* segSoil = GetParam("SEG_SOIL", slope);
    CSubObj* climate = GetParamPtr("CLIMATE_PTR", slope);
    CAttr* timeUsed = SizedOutput("SEG_CONSOL_TIME_USED");
    CAttr* density = SizedOutput("SEG_SIM_DAY_DENSITY");
    CAttr* initial = SizedOutput("SEG_INIT_DENSITY");
    const int days = in.days;
    if (days < 1 || !density) return 0;
    std::map<CSubObj*, std::vector<ConsolEvent>> eventsOf;
    std::vector<double> yearsOf(in.segments, 0);
    std::vector<double> values(days);
    int result = 0;
    for (int s = 0; s < in.segments; ++s) {
        const SegFrameSegment seg = SegFrameSegmentOf(in, s);
        const double years = ConsolidationYears(ObjectAt(segSoil, s), climate);
        yearsOf[s] = years;
        result |= StoreSegmentValue(timeUsed, s, years, "U_YEARS");
        // An earlier segment of the same management serves only when its soil settles as fast.
        const int source = SegFrameReuseSource(in, seg, days);
        if (source >= 0 && yearsOf[source] == years && SegFrameOfferCopy(in, seg, density, days, result)) {
            if (initial && source < initial->GetCount())
                result |= StoreSegmentValue(initial, s, initial->GetFloat(source, 0, kVariantInterval, nullptr),
                                            nullptr);
            continue;
        }
        auto known = eventsOf.find(seg.management);
        if (known == eventsOf.end()) known = eventsOf.emplace(seg.management, ConsolEvents(seg.management)).first;
        DensityWalk walk;
        walk.events = &known->second;
        walk.state.tc = WholeDays(365 * years);
        double initialDensity = kSettled;
        if (seg.rotating) {
            int before = walk.state.days;
            SegFrameBlock block;
            block.pass = [&](bool store) {
                before = walk.state.days;
                walk.Pass(seg.start, seg.blockDays, days, true, store ? &values : nullptr);
                if (!store) return 0;
                return SegFrameWriteColumn(in, density, values, s, nullptr);
            };
            block.settled = [&](int passes) { return DensitySettled(before, walk.state.days, passes); };
            std::fill(values.begin(), values.end(), kSettled);
            const int stored = SegFrameRotation(in, seg, block, {density});
            if (stored < 0) return -1;
            result |= stored;
            // The written block reaches the last day when it is as long as the days to it.
            const int toLast = PositiveMod(static_cast<long long>(days) - 1 - seg.start, days);
            initialDensity = toLast < seg.blockDays ? values[days - 1] : 1.0;
        } else {
            std::fill(values.begin(), values.begin() + seg.start, kSettled);
            walk.Pass(seg.start, seg.blockDays, days, false, &values);
            result |= SegFrameWriteColumn(in, density, values, s, nullptr);
        }
        result |= StoreSegmentValue(initial, s, initialDensity, nullptr);
    }
    return result;
}

int FnManDayDensity(CAttr* /*trigger*/, CSubObj* combo) {
    if (!combo) return 0;
    CAttr* output = SizedOutput("MAN_DAY_DENSITY");
    if (!output) return 0;
    if (GetParamStr("COMBO_TYPE", combo, 0) == "COMBO_TYPE_EXTERNAL") return WriteEvery(output, 0, nullptr);
    if (!SimObjReadyToCalc(combo, 0, 0)) {
        const int result = SimNotReadyStore(output) > 0;
        SimNotReadyReport(combo);
        return result;
    }
    CSubObj* instance = GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo);
    CSubObj* management = instance ? GetParamPtr("MAN_INSTANCE_MAN_PTR", instance) : nullptr;
    const bool rotation = instance && GetParamStr("MAN_INSTANCE_MAN_ROTATION_CHOICE", instance, 0) == "YES";
    CSubObj* climate = GetParamPtr("COMBO_CLIMATE_PTR", combo);
    CAttr* dayIndex = GetParam("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    const int days = dayIndex ? dayIndex->GetSize() : 0;
    CAttr* soils = GetParam("MAN_DAY_SOIL_PTR", combo);
    // Each day's consolidation time, by the day's soil (one reading per soil).
    std::vector<int> tcOfDay(static_cast<size_t>(std::max(0, days)));
    std::map<CSubObj*, int> tcOfSoil;
    for (int j = 0; j < days; ++j) {
        CSubObj* soil = ObjectAt(soils, j);
        auto known = tcOfSoil.find(soil);
        if (known == tcOfSoil.end())
            known = tcOfSoil.emplace(soil, WholeDays(365 * ConsolidationYears(soil, climate))).first;
        tcOfDay[j] = known->second;
    }
    const std::vector<ConsolEvent> events = management ? ConsolEvents(management) : std::vector<ConsolEvent>();
    ConsolState state;
    if (rotation) {
        for (int passes = 1;; ++passes) {
            const int before = state.days;
            ComboDensityPass(state, events, tcOfDay, nullptr);
            if (DensitySettled(before, state.days, passes)) break;
        }
    }
    std::vector<double> values(tcOfDay.size(), kSettled);
    ComboDensityPass(state, events, tcOfDay, &values);
    return WriteValues(output, values, "U_FRACTION");
}

ORVIX_REGISTER_FN(FnManDayDensity);
