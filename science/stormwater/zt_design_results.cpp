// The design results over the final event b .. e of the design storm: the per-step series of
// the treatment areas, their totals, peaks, times and warnings, and the net totals at the
// design's outlet. Each element's series are read through the recording look-up, so an element
// that is not routed yet is routed first; every series is written once, its values finite.
#include "science/stormwater/zt_design_results.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/finite_guard.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_failures.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_step_accounting.h"

namespace {

constexpr const char* kTableList = "ZT_INFIL_TABLE_ELEMENT_OBJ_PTR";

// Used before dividing by areas and volumes, so that rounding residue up to kZeroBelow is handled
// like zero.
bool Positive(double value) { return value > kZeroBelow; }
// Both tests are needed: one removes infinities and NaN, the other the marker for a missing value.
bool Plain(double value) { return std::isfinite(value) && value != kNoValueFloat; }

CSubObj* FirstObj(const char* pointer, CSubObj* design) {
    return design ? ObjectAt(GetParam(pointer, design), 0) : nullptr;
}

/// What every result function reads of the design: its main design, elements and event.
struct DesignEvent {
    CSubObj* main = nullptr;
    CSubObj* offsite = nullptr;
    // Null for a design that is its own main design, so its downstream terms come out as 0 in the
    // net totals.
    CSubObj* downstream = nullptr;  ///< only for a design that is not its own main design
    bool limitations = false;
    int begin = 0;  ///< b
    // The last step of each outlet element. The value -1 means no element or no result; since
    // begin is never negative, the range b .. e is then empty.
    int offsiteEnd = -1, downstreamEnd = -1;
};

// The look-up of the element's last step comes before any of its series are read, and its -1
// carries "nothing to show" to every caller.
int LastDisplay(CSubObj* element) {
    return element ? WholeOr(GetParam("ZT_RRAT_ELEM_LAST_DISPLAY_INDEX", element), 0, nullptr, -1) : -1;
}

// Reads the start of the event from the main design, not from the given one, so that all designs
// of a site report over the same storm steps. The ends come from the given design's own outlet
// elements.
DesignEvent ReadEvent(CSubObj* design) {
    DesignEvent event;
    event.main = ZtFindSiteDesign(design);
    event.limitations = ZtDesignRole(design) == ZtRole::SiteLimitations;
    event.begin = event.main ? WholeOr(GetParam("ZT_DESIGN_INDEX_BEGIN_FINAL_EVENT", event.main), 0, nullptr, 0) : 0;
    event.begin = std::max(0, event.begin);
    event.offsite = FirstObj("ZT_INFIL_OFFSITE_ELEMENT_OBJ_PTR", design);
    if (event.main && event.main != design) event.downstream = FirstObj("ZT_INFIL_DOWNSTREAM_ELEMENT_OBJ_PTR", design);
    event.offsiteEnd = LastDisplay(event.offsite);
    event.downstreamEnd = LastDisplay(event.downstream);
    return event;
}

// The position in the list is the area index in the results, so an entry that yields no object is
// kept as null rather than dropped; leaving it out would shift the columns after it.
std::vector<CSubObj*> TableElements(CSubObj* design) {
    std::vector<CSubObj*> elements;
    CAttr* list = GetParam(kTableList, design);
    for (int i = 0, n = list ? list->GetCount() : 0; i < n; ++i) elements.push_back(list->GetObj(i));
    return elements;
}

/// An element's per-step parameter over steps first .. last in ft3 (or the catalog unit); 0
/// where the element, the parameter or the value is missing.
std::vector<double> Series(CSubObj* element, const char* name, int first, int last, const char* unit = "U_FT3") {
    // The result always has last - first + 1 entries, or none for an empty range, so callers can
    // index it without testing the element.
    std::vector<double> values(static_cast<size_t>(std::max(0, last - first + 1)), 0.0);
    CAttr* attr = element ? GetParam(name, element) : nullptr;
    if (!attr) return values;
    const int size = attr->GetSize();
    for (int j = first; j <= last; ++j) {
        // Steps the attribute does not have stay 0. For steps 5 to 9 of an attribute with 8
        // entries, the last two of the five values are 0.
        if (j < 0 || j >= size) continue;
        const double value = attr->GetFloat(j, 0, kVariantInterval, unit);
        if (Plain(value)) values[static_cast<size_t>(j - first)] = value;
    }
    return values;
}

// The fallback serves a null object as well as a missing value, so the calculations need no null
// tests of their own.
double One(CSubObj* object, const char* name, const char* unit, double missing = 0) {
    return object ? ValueOr(GetParam(name, object), 0, unit, missing) : missing;
}

// Sums the steps first to last, both included. An empty range or a missing element gives 0, which
// lets the net totals add the downstream element without asking whether it exists.
double Total(CSubObj* element, const char* name, int first, int last) {
    if (!element) return 0;
    CAttr* attr = GetParam(name, element);
    return attr && last >= first ? CFloat::SumRangeInFt3(attr, first, last) : 0.0;
}

/// Writes values, each checked finite, into the output (a column of a two-dimensional one).
int Put(CAttr* out, const std::vector<double>& values, const char* unit, int column, CFiniteGuard& guard) {
    if (!out) return 0;
    // The guard is given a copy it may write to, so the caller's series keeps the values it was
    // calculated with.
    std::vector<double> checked = values;
    guard.Values(checked.data(), static_cast<int>(checked.size()));
    CBulkWrite write(out, unit);
    write.Column(column, checked);
    return write.Done();
}

int PutOne(const char* name, double value, const char* unit, int index, CFiniteGuard& guard) {
    CAttr* out = SizedOutput(name);
    if (!out) return 0;
    // The value passes the guard before it is written, and the same guard is shared by all the
    // writes of a result function, so its report at the end covers them together.
    value = guard(value);
    CBulkWrite write(out, unit);
    write.Values(&value, 1, index);
    return write.Done();
}

int PutText(const char* name, const std::string& text, int index) {
    CAttr* out = SizedOutput(name);
    // Stored only when the text differs. A negative return is raised to 0, because -1 combined
    // with |= would turn the whole result into -1.
    return out && out->GetStr(index) != text ? std::max(0, out->StoreStr(text.c_str(), index)) : 0;
}

// Converts ft3 over ft2 into inches: 500 ft3 on 2000 ft2 is 3 in. An area of zero gives depth 0
// instead of a division by zero.
double Depth(double volume, double area) { return Positive(area) ? volume * 12 / area : 0.0; }
// A step without length gives a rate of 0. This is also how steps with an unknown time are
// handled, since their hours are set to 0.
double Rate(double volume, double hours) { return hours > kZeroBelow ? volume / hours : 0.0; }

/// The outputs of the per-step results, in their order, with the unit each is written in.
struct StepOutput {
    const char* name;
    const char* unit;
};
// FnTimeAreaDesignResults pairs these entries by position with its list of value vectors, so the
// two orders have to change together.
constexpr StepOutput kDesignSteps[] = {
    {"ZT_INFIL_TIME", "U_HOURS"},
    {"ZT_INFIL_TIME_PPT", "U_INCH"},
    {"ZT_INFIL_TIME_INTENSITY", "U_RATE_IN_P_HR"},
    {"ZT_DESIGN_TIME_RUNOFF_RATE", "U_FT3_P_HR"},
};
// These values index both kAreaSteps and the rows built by AreaSteps. A new series needs its entry
// at the same place in the enum and in the table, before the count.
enum AreaStep {
    kIncomingRate, kIncomingDepth, kStoredVol, kStoredDepth, kOpenVol, kOpenDepth, kSurfVol, kSurfDepth,
    kSurfInfilDepth, kRunoffDepth, kRunoffRate, kDischargeDepth, kDischargeRate, kReuseDepth, kInfilDepth,
    kInfilRate, kPercDepth, kFfRunoffRate, kFfDischargeRate, kFiRunoffRate, kHsRunoffRate, kHsDischargeRate,
    kTssVol, kAreaStepCount
};
// The size is fixed by the enum, so an entry too many does not compile, but one too few leaves a
// null name at the end without an error.
constexpr StepOutput kAreaSteps[kAreaStepCount] = {
    {"ZT_INFIL_AREA_TIME_INCOMING_RATE", "U_FT3_P_HR"},
    {"ZT_INFIL_AREA_TIME_INCOMING_DEPTH", "U_INCH"},
    {"ZT_INFIL_AREA_TIME_STORED_VOL", "U_FT3"},
    {"ZT_INFIL_AREA_TIME_STORED_DEPTH", "U_INCH"},
    {"ZT_INFIL_AREA_TIME_OPEN_STORAGE_VOL", "U_FT3"},
    {"ZT_INFIL_AREA_TIME_OPEN_STORAGE_DEPTH", "U_INCH"},
    {"ZT_INFIL_AREA_TIME_SURF_STORED_VOL", "U_FT3"},
    {"ZT_INFIL_AREA_TIME_SURF_STORED_DEPTH", "U_INCH"},
    {"ZT_INFIL_AREA_TIME_SURF_INFIL_DEPTH", "U_INCH"},
    {"ZT_INFIL_AREA_TIME_RUNOFF_DEPTH", "U_INCH"},
    {"ZT_INFIL_AREA_TIME_RUNOFF_RATE", "U_FT3_P_HR"},
    {"ZT_INFIL_AREA_TIME_DISCHARGE_DEPTH", "U_INCH"},
    {"ZT_INFIL_AREA_TIME_DISCHARGE_RATE", "U_FT3_P_HR"},
    {"ZT_INFIL_AREA_TIME_REUSE_DEPTH", "U_INCH"},
    {"ZT_INFIL_AREA_TIME_INFIL_DEPTH", "U_INCH"},
    {"ZT_INFIL_AREA_TIME_INFIL_RATE", "U_RATE_IN_P_HR"},
    {"ZT_INFIL_AREA_TIME_PERCOLATION_DEPTH", "U_INCH"},
    {"ZT_INFIL_AREA_TIME_FIRST_FLUSH_RUNOFF_RATE", "U_FT3_P_HR"},
    {"ZT_INFIL_AREA_TIME_FIRST_FLUSH_DISCHARGE_RATE", "U_FT3_P_HR"},
    {"ZT_INFIL_AREA_TIME_FIRST_INFIL_DEPTH_RUNOFF_RATE", "U_FT3_P_HR"},
    {"ZT_INFIL_AREA_TIME_HOTSPOT_RUNOFF_RATE", "U_FT3_P_HR"},
    {"ZT_INFIL_AREA_TIME_HOTSPOT_DISCHARGE_RATE", "U_FT3_P_HR"},
    {"ZT_INFIL_AREA_TIME_TSS_REMOVE_RED_VOL", "U_FT3"},
};

/// The per-step series of one area over the event, from its element's series.
std::vector<std::vector<double>> AreaSteps(CSubObj* element, int b, int e, const std::vector<double>& hours) {
    const auto vol = [&](const char* name) { return Series(element, name, b, e); };
    const std::vector<double> inflow = vol("ZT_RRAT_ELEM_FULL_INFLOW_VOL"), intercept = vol("ZT_RRAT_ELEM_FULL_INTERCEPT_VOL"),
                              depr = vol("ZT_RRAT_ELEM_FULL_SURF_DEPR_STORE_VOL"),
                              surf = vol("ZT_RRAT_ELEM_FULL_SURF_STORAGE_VOL"),
                              deep = vol("ZT_RRAT_ELEM_FULL_DEEP_STORAGE_VOL"),
                              surfInfil = vol("ZT_RRAT_ELEM_FULL_SURF_INFIL_VOL"),
                              runoff = vol("ZT_RRAT_ELEM_FULL_RUNOFF_VOL"),
                              discharge = vol("ZT_RRAT_ELEM_FULL_DISCHARGE_VOL"),
                              reuse = vol("ZT_RRAT_ELEM_FULL_REUSE_VOL"),
                              perc = vol("ZT_RRAT_ELEM_FULL_DEEP_INFIL_VOL"),
                              ffRunoff = vol("ZT_RRAT_ELEM_1ST_FLUSH_RUNOFF_VOL"),
                              ffDischarge = vol("ZT_RRAT_ELEM_1ST_FLUSH_DISCHARGE_VOL"),
                              fiRunoff = vol("ZT_RRAT_ELEM_1ST_INFIL_RUNOFF_VOL"),
                              hsRunoff = vol("ZT_RRAT_ELEM_HOTSPOT_RUNOFF_VOL"),
                              hsDischarge = vol("ZT_RRAT_ELEM_HOTSPOT_DISCHARGE_VOL"),
                              capture = vol("ZT_RRAT_ELEM_CAPTURE_VOL");
    // Area and potential storage are single values of the element, not series; without an element
    // both are 0 and the depths below come out as 0.
    const double area = One(element, "ZT_RRAT_ELEM_SURFACE_AREA", "U_FT2");
    const double potential = One(element, "ZT_RRAT_ELEM_POT_STORAGE_VOL", "U_FT3");
    // The hours vector sets the number of steps, and every series is indexed up to it, so it must
    // cover exactly b .. e.
    const size_t steps = hours.size();
    std::vector<std::vector<double>> out(kAreaStepCount, std::vector<double>(steps, 0.0));
    for (size_t i = 0; i < steps; ++i) {
        const double dt = hours[i];
        // Everything the area holds at the step: interception, surface depressions, surface
        // storage and deep storage.
        const double stored = intercept[i] + depr[i] + surf[i] + deep[i];
        // Discharge and reuse at or below the zero limit, including negative values, are taken as
        // 0 before they enter depths and the water balance.
        const double dis = discharge[i] > kZeroBelow ? discharge[i] : 0.0;
        const double re = reuse[i] > kZeroBelow ? reuse[i] : 0.0;
        // What came in and left neither as runoff nor as discharge; reused water stays part of it.
        // An inflow of 600 ft3 with 200 runoff and 100 discharge leaves 300, which is 3 in on 1200
        // ft2, or 6 in/hr over half an hour.
        const double infil = inflow[i] - runoff[i] - dis;
        const double infilDepth = infil > kZeroBelow ? Depth(infil, area) : 0.0;
        out[kIncomingRate][i] = Rate(inflow[i], dt);
        out[kIncomingDepth][i] = Depth(inflow[i], area);
        out[kStoredVol][i] = stored;
        out[kStoredDepth][i] = Depth(stored, area);
        out[kOpenVol][i] = potential - deep[i];
        // Room left in the deep storage, as the potential volume less what is stored at the step;
        // surface water does not reduce it.
        out[kOpenDepth][i] = Depth(potential - deep[i], area);
        out[kSurfVol][i] = surf[i];
        out[kSurfDepth][i] = Depth(surf[i], area);
        out[kSurfInfilDepth][i] = Depth(surfInfil[i], area);
        out[kRunoffDepth][i] = Depth(runoff[i], area);
        out[kRunoffRate][i] = Rate(runoff[i], dt);
        out[kDischargeDepth][i] = Depth(dis, area);
        out[kDischargeRate][i] = Rate(dis, dt);
        out[kReuseDepth][i] = Depth(re, area);
        out[kInfilDepth][i] = infilDepth;
        // The infiltrated depth over the step, consistent with the depth series.
        out[kInfilRate][i] = Rate(infilDepth, dt);
        out[kPercDepth][i] = Depth(perc[i], area);
        out[kFfRunoffRate][i] = Rate(ffRunoff[i], dt);
        out[kFfDischargeRate][i] = Rate(std::max(0.0, ffDischarge[i]), dt);
        out[kFiRunoffRate][i] = Rate(fiRunoff[i], dt);
        out[kHsRunoffRate][i] = Rate(hsRunoff[i], dt);
        out[kHsDischargeRate][i] = Rate(std::max(0.0, hsDischarge[i]), dt);
        out[kTssVol][i] = capture[i];
    }
    return out;
}

/// The time dimension of the per-step outputs sized to steps.
int SizeStepOutputs(int steps) {
    CAttr* time = FnOutput("ZT_INFIL_TIME");
    if (!time) return 0;
    int result = 0;
    if (time->GetSize() != steps) {
        // The resize happens under the engine's update lock, which is released at the end of this
        // block, before any values are written. It is skipped when the size is already right, and
        // the result then reports no change.
        CEngineUpdateLock lock(time->CoreEngine());
        time->SetDimSize(steps);
        result = 1;
    }
    return result;
}

}  // namespace

// Fills the time axis, rain and outlet rate of the design first, then one column per area. The
// hours per step come out of the first part and are needed for every rate in the second.
int FnTimeAreaDesignResults(CAttr*, CSubObj* design) {
    if (!design) return -1;
    const DesignEvent event = ReadEvent(design);
    const std::vector<CSubObj*> elements = TableElements(design);
    const int areas = static_cast<int>(elements.size());
    // The per-step results end with the offsite element's last step; the area totals below take
    // the later of the offsite and downstream ends.
    const int b = event.begin, e = event.offsiteEnd;
    CFiniteGuard guard;
    int result = 0;
    // Without an event, or for a site-limitations design, the outputs shrink to one step holding
    // no value, so results of an earlier run do not remain.
    if (event.limitations || e < b) {
        result |= SizeStepOutputs(1);
        for (const StepOutput& out : kDesignSteps) result |= ZtStoreNoValue(SizedOutput(out.name));
        for (const StepOutput& out : kAreaSteps) result |= ZtStoreNoValue(SizedOutput(out.name));
        return result;
    }
    const int steps = e - b + 1;
    // The time dimension is sized before the outputs are fetched below, because SizedOutput is to
    // hand them out at the new number of steps.
    result |= SizeStepOutputs(steps);

    std::vector<double> clock(static_cast<size_t>(steps)), rain(static_cast<size_t>(steps)),
        hours(static_cast<size_t>(steps)), intensity(static_cast<size_t>(steps)),
        designRate(static_cast<size_t>(steps));
    // The single-run rain and time are indexed from 0 at the start of the event, while the
    // elements' series are indexed from b. Entry i here therefore belongs to element step b + i.
    CAttr* runTime = GetParam("ZT_DESIGN_SINGLE_RUN_CUM_TIME", event.main);
    CAttr* runRain = GetParam("ZT_DESIGN_SINGLE_RUN_INC_PPT", event.main);
    const std::vector<double> outlet = Series(event.offsite, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL", b, e);
    for (int i = 0; i < steps; ++i) {
        const size_t k = static_cast<size_t>(i);
        clock[k] = ValueOr(runTime, i, "U_HOURS", kNoValueFloat);
        rain[k] = ValueOr(runRain, i, "U_INCH", kNoValueFloat);
        // The times are cumulative, so each step's length is the difference from the one before,
        // with 0 before the first. Times of 0.5, 1.0 and 1.75 h give lengths of 0.5, 0.5 and 0.75
        // h.
        const double before = i > 0 ? clock[k - 1] : 0.0;
        hours[k] = Plain(clock[k]) && Plain(before) ? clock[k] - before : 0.0;
        // Missing rain stays missing in the intensity rather than turning into a dry step.
        intensity[k] = Plain(rain[k]) ? Rate(rain[k], hours[k]) : kNoValueFloat;
        designRate[k] = Rate(outlet[k], hours[k]);
    }
    // In the order of kDesignSteps; the loop below takes name and unit from there and the values
    // from here.
    const std::vector<double>* designValues[] = {&clock, &rain, &intensity, &designRate};
    for (size_t o = 0; o < std::size(kDesignSteps); ++o)
        result |= Put(SizedOutput(kDesignSteps[o].name), *designValues[o], kDesignSteps[o].unit, 0, guard);

    CAttr* outs[kAreaStepCount];
    // The outputs are fetched once before the loop over the areas; each area then writes only its
    // own column.
    for (int o = 0; o < kAreaStepCount; ++o) outs[o] = SizedOutput(kAreaSteps[o].name);
    for (int a = 0; a < areas; ++a) {
        const std::vector<std::vector<double>> values = AreaSteps(elements[static_cast<size_t>(a)], b, e, hours);
        for (int o = 0; o < kAreaStepCount; ++o) result |= Put(outs[o], values[static_cast<size_t>(o)], kAreaSteps[o].unit, a, guard);
    }
    guard.Report("MB_ZT_RESULT_NOT_FINITE", CSubObj::GetFilename(design).c_str());
    return result;
}

// Each area is handled alone: totals over the event, storage at its start, peaks, the times until
// surface and soil have drained, and the warnings drawn from those times. Only the flag for a
// warning in any area carries over from one area to the next.
int FnAreaDesignResults(CAttr*, CSubObj* design) {
    if (!design) return -1;
    const DesignEvent event = ReadEvent(design);
    const std::vector<CSubObj*> elements = TableElements(design);
    // The later of the two ends, so that an area still draining after the offsite element has
    // finished is followed to the end.
    const int b = event.begin, e = std::max(event.offsiteEnd, event.downstreamEnd);
    const int Nr = event.main ? GetParamInt("ZT_DESIGN_SINGLE_RUN_NUM_PPT_INC", event.main, 0, 0, kVariantInterval, "") : 0;
    CSubObj* control = ObjectAt(GetParam("ZT_INFIL_CNTRL_OBJ_PTR", design), 0);
    // An object of another type is treated as no control object, and the default limits of 72 h,
    // 24 h and 0.8 then apply.
    if (!CSubObj::IsType(control, kZtControlType)) control = nullptr;
    const double maxRetention = control ? One(control, "ZT_INFIL_CNTRL_MAX_RETENTION_TIME", "U_HOURS", 72) : 72;
    const double maxVegRetention = control ? One(control, "ZT_INFIL_CNTRL_MAX_VEG_RETENTION_TIME", "U_HOURS", 24) : 24;
    const double karstFrac = control ? One(control, "ZT_INFIL_CNTRL_REQ_KARST_INFLOW_TREAT_FRAC", "U_FRACTION", 0.8) : 0.8;
    ZtGetControlStormObj(design);
    const double Tff = One(design, "ZT_INFIL_TARGET_FIRST_FLUSH_DEPTH", "U_INCH");
    CAttr* clock = event.main ? GetParam("ZT_DESIGN_FULL_STORM_CUM_TIME", event.main) : nullptr;
    const auto clockAt = [&](int j) { return ValueOr(clock, j, "U_HOURS", 0); };
    // The time at the end of the step before the event, from which surface and infiltration times
    // are counted. It is 0 when the event begins with the first step.
    const double t0 = b >= 1 ? clockAt(b - 1) : 0.0;
    CFiniteGuard guard;
    int result = 0;
    bool warned = false;

    // The order is relied on below: totals[0] is inflow, [1] runoff, [3] direct discharge and [5]
    // first-flush inflow. New entries belong at the end.
    constexpr struct {
        const char* out;
        const char* series;
    } kTotals[] = {
        {"ZT_INFIL_AREA_INFLOW_VOL", "ZT_RRAT_ELEM_FULL_INFLOW_VOL"},
        {"ZT_INFIL_AREA_SURFACE_RUNOFF_TO_NEXT", "ZT_RRAT_ELEM_FULL_RUNOFF_VOL"},
        {"ZT_INFIL_AREA_DEEP_INFIL", "ZT_RRAT_ELEM_FULL_DEEP_INFIL_VOL"},
        {"ZT_INFIL_AREA_DIRECT_DISCHARGE", "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL"},
        {"ZT_INFIL_AREA_REUSE", "ZT_RRAT_ELEM_FULL_REUSE_VOL"},
        {"ZT_INFIL_AREA_FIRST_FLUSH_INFLOW_VOL", "ZT_RRAT_ELEM_1ST_FLUSH_INFLOW_VOL"},
        {"ZT_INFIL_AREA_FIRST_FLUSH_VOL", "ZT_RRAT_ELEM_1ST_FLUSH_RUNOFF_VOL"},
        {"ZT_INFIL_AREA_FIRST_FLUSH_DISCHARGE_VOL", "ZT_RRAT_ELEM_1ST_FLUSH_DISCHARGE_VOL"},
        {"ZT_INFIL_AREA_FIRST_INFIL_DEPTH_VOL", "ZT_RRAT_ELEM_1ST_INFIL_RUNOFF_VOL"},
        {"ZT_INFIL_AREA_HOTSPOT_RUNOFF_VOL", "ZT_RRAT_ELEM_HOTSPOT_RUNOFF_VOL"},
        {"ZT_INFIL_AREA_HOTSPOT_DISCHARGE_VOL", "ZT_RRAT_ELEM_HOTSPOT_DISCHARGE_VOL"},
    };
    SizedOutput("ZT_INFIL_AREA_INFIL_NOT_ALLOWED_WARNING");
    for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
        CSubObj* element = elements[static_cast<size_t>(i)];
        double area = One(element, "ZT_RRAT_ELEM_SURFACE_AREA", "U_FT2");
        // An included element may have no surface area of its own; the size from the design's row
        // is used instead, as the depths below would otherwise all be 0.
        if (!Positive(area) && element && TextAt(GetParam("ZT_RRAT_ELEMENT_TYPE", element), 0) == "ZT_RRAT_ELEMENT_TYPE_INCLUDE")
            area = ValueOr(GetParam("ZT_INFIL_AREA_AREA", design), i, "U_FT2", 0);
        double totals[std::size(kTotals)];
        for (size_t k = 0; k < std::size(kTotals); ++k) {
            totals[k] = Total(element, kTotals[k].series, b, e);
            result |= PutOne(kTotals[k].out, totals[k], "U_FT3", i, guard);
        }
        // Inflow less runoff and direct discharge. With 1000, 400 and 100 ft3 on 3000 ft2 this is
        // 2 in. Depths under 0.01 in, negative ones included, are reported as 0.
        double infilDepth = Depth(totals[0] - totals[1] - totals[3], area);
        if (infilDepth < 0.01) infilDepth = 0;
        result |= PutOne("ZT_INFIL_AREA_INFIL_DEPTH", infilDepth, "U_INCH", i, guard);

        double initialVol = 0, initialDepth = 0;
        // Water left in the deep storage by earlier rain is read at step b - 1, the last one
        // before the event. An event that starts at step 0 has no such step and reports 0.
        if (b >= 1 && Positive(area)) {
            initialVol = Series(element, "ZT_RRAT_ELEM_FULL_DEEP_STORAGE_VOL", b - 1, b - 1)[0];
            initialDepth = Depth(initialVol, area);
            if (initialDepth < 0.01) initialDepth = 0;
        }
        result |= PutOne("ZT_INFIL_AREA_INITIAL_STORAGE_VOL_USED", initialVol, "U_FT3", i, guard);
        result |= PutOne("ZT_INFIL_AREA_INITIAL_STORAGE_DEPTH_USED", initialDepth, "U_INCH", i, guard);

        // The highest step rate of a series within the event, taken against the full storm's
        // clock, since the element series share its step numbers.
        const auto peak = [&](const char* name) {
            return element ? ZtPeakStepRate(GetParam(name, element), clock, b, e) : 0.0;
        };
        result |= PutOne("ZT_INFIL_AREA_MAX_INFLOW_RATE", peak("ZT_RRAT_ELEM_FULL_RUNON_VOL"), nullptr, i, guard);
        result |= PutOne("ZT_INFIL_AREA_MAX_SURF_OUTFLOW_RATE", peak("ZT_RRAT_ELEM_FULL_RUNOFF_VOL"), nullptr, i, guard);
        result |= PutOne("ZT_INFIL_AREA_MAX_DRAIN_OUTFLOW_RATE", peak("ZT_RRAT_ELEM_FULL_DISCHARGE_VOL"), nullptr, i, guard);

        // These series start at step 0 rather than b, so the loops below can index them with the
        // absolute step.
        const std::vector<double> surf = Series(element, "ZT_RRAT_ELEM_FULL_SURF_STORAGE_VOL", 0, e);
        const std::vector<double> deepInfil = Series(element, "ZT_RRAT_ELEM_FULL_DEEP_INFIL_VOL", 0, e);
        const std::vector<double> discharge = Series(element, "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL", 0, e);
        const std::vector<double> reuse = Series(element, "ZT_RRAT_ELEM_FULL_REUSE_VOL", 0, e);
        const std::vector<double> deepStore = Series(element, "ZT_RRAT_ELEM_FULL_DEEP_STORAGE_VOL", 0, e);
        double surfTime = 0, infilTime = 0, reuseTime = 0;
        // Searches backwards for the last step with water on the surface. The second condition
        // stops the search at the last rain step, so with b = 10 and Nr = 24 a dry surface gives
        // the time of step 33. Step b itself is not tested, and an event of one step gives 0.
        for (int j = e; j > b; --j)
            if (surf[static_cast<size_t>(j)] > kZeroBelow || j <= b + Nr - 1) {
                surfTime = clockAt(j) - t0;
                break;
            }
        for (int k = e; k > b; --k)
            if (deepInfil[static_cast<size_t>(k)] > kZeroBelow) {
                // The last step with deep infiltration, plus the time the element reports for
                // percolation beyond it. Without any such step the time stays 0 and the extra time
                // is not added.
                infilTime = clockAt(k) - t0 + One(element, "ZT_RRAT_ELEM_EXTRA_DEEP_PERC_TIME", "U_HOURS");
                break;
            }
        for (int k = e; k > b; --k)
            if (discharge[static_cast<size_t>(k)] > kZeroBelow || reuse[static_cast<size_t>(k)] > kZeroBelow) {
                reuseTime = clockAt(k);
                break;
            }
        result |= PutOne("ZT_INFIL_AREA_SURF_INFIL_TIME", surfTime, "U_HOURS", i, guard);
        result |= PutOne("ZT_INFIL_AREA_INFIL_TIME", infilTime, "U_HOURS", i, guard);
        result |= PutOne("ZT_INFIL_AREA_REUSE_OR_DISCHARGE_TIME", reuseTime, "U_HOURS", i, guard);

        double largestDeep = 0;
        // The fullest state of the deep storage during the event, which the next output gives as a
        // fraction of the potential volume.
        for (int j = std::max(0, b); j <= e; ++j) largestDeep = std::max(largestDeep, deepStore[static_cast<size_t>(j)]);
        const double potential = One(element, "ZT_RRAT_ELEM_POT_STORAGE_VOL", "U_FT3");
        result |= PutOne("ZT_INFIL_AREA_MAX_PORTION_DEPTH_USED", Positive(potential) ? largestDeep / potential : 0.0,
                         "U_FRACTION", i, guard);

        std::vector<std::string> warnings;
        if (!event.limitations) {
            // Reaching the limit already counts as too long: with the default, exactly 72 h gives
            // the warning.
            if (infilTime >= maxRetention) warnings.emplace_back(kZtWarnInfilTime);
            if (reuseTime >= maxRetention) warnings.emplace_back(kZtWarnReuseTime);
            CSubObj* practice = ObjectAt(GetParam("ZT_INFIL_AREA_PRACT_OBJ_PTR", design), i);
            const std::string veg = practice ? TextAt(GetParam("ZT_INFIL_PRACT_VEG_TYPE", practice), 0) : std::string();
            // Normal vegetation is judged by how long water stands on the surface. For other
            // vegetation types the water already stored at the start of the event is reported
            // instead.
            if (veg == "ZT_INFIL_PRACT_VEG_TYPE_NORMAL") {
                if (surfTime >= maxVegRetention) warnings.emplace_back(kZtWarnVegTime);
            } else if (initialDepth > 0) {
                warnings.emplace_back(kZtWarnInitialStorage);
            }
            const std::string special = element ? TextAt(GetParam("ZT_RRAT_ELEM_UNIT_SPECIAL", element), 0) : std::string();
            // The first-flush volume due to the area in ft3: a target of 1 in on 6000 ft2 of
            // contributing surface is 500 ft3.
            const double target = Tff / 12 * One(element, "ZT_RRAT_ELEM_INCOMING_CONT_SURFACE_AREA", "U_FT2");
            // The share treated before the area is 1 less its first-flush inflow over the target.
            // An inflow of 150 against 500 leaves 0.7, below the default 0.8, and warns; an inflow
            // of 50 leaves 0.9 and does not.
            if (special == "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_KARST_PERMIT" && Positive(target) &&
                karstFrac > 1 - totals[5] / target)
                warnings.emplace_back(kZtWarnKarst);
        }
        std::string joined;
        // Several warnings for one area go into one text, separated by " + "; without a warning
        // the text is empty, which clears an earlier one.
        for (const std::string& warning : warnings) joined += (joined.empty() ? "" : " + ") + warning;
        warned = warned || !warnings.empty();
        result |= PutText("ZT_INFIL_AREA_INFIL_TIME_WARNING", joined, i);

        result |= PutOne("ZT_INFIL_AREA_CONTRIBUTING_AREA", One(element, "ZT_RRAT_ELEM_INCOMING_SURFACE_AREA", "U_FT2"),
                         "U_FT2", i, guard);
        // A missing curve number is written as no value, because 0 would read as a real result.
        result |= PutOne("ZT_INFIL_AREA_CONTRIBUTING_CN",
                         One(element, "ZT_RRAT_ELEM_INCOMING_CN", "U_NONE", kNoValueFloat), "U_NONE", i, guard);
        result |= PutText("ZT_INFIL_AREA_CONTRIB_ELEM_DESIGN_INDICES",
                          element ? TextAt(GetParam("ZT_RRAT_ELEM_INCOMING_ELEM_DESIGN_INDICES", element), 0) : "", i);
    }
    if (CAttr* ok = SizedOutput("ZT_INFIL_OTHER_HYDRO_OK")) {
        // One warning in any area is enough for 0. A site-limitations design collects no warnings
        // and therefore always gets 1.
        const int value = warned ? 0 : 1;
        if (IntAt(ok, 0, -1) != value) result |= std::max(0, CAttr::SetIntAt(ok, value, 0, 0));
    }
    // Emptied only after all areas have been written, and only when there is something in it, so
    // an unchanged design is not stored to.
    if (CAttr* changed = GetParamEx("ZT_INFIL_OBJ_CHANGED_AREA_INDEX_STR", design, 0x1003))
        if (!changed->GetStr(0).empty()) changed->StoreStr("", 0);
    guard.Report("MB_ZT_RESULT_NOT_FINITE", CSubObj::GetFilename(design).c_str());
    return result;
}

// Adds up what leaves through the offsite and downstream elements, compares it with the rain and
// the first-flush volume, and writes volumes, depths and portions. The downstream element
// contributes runoff only, the offsite element runoff and discharge.
int FnNetDesignResults(CAttr*, CSubObj* design) {
    if (!design) return -1;
    const DesignEvent event = ReadEvent(design);
    // Called for its effect, not its value: asking for this parameter has the element routed
    // before its series are summed.
    if (event.offsite) GetParam("ZT_RRAT_ELEM_CALC_DONE", event.offsite);
    if (event.downstream) GetParam("ZT_RRAT_ELEM_CALC_DONE", event.downstream);
    // The first two entries have a fixed place, because the branch for site limitations keeps them
    // by starting at index 2. The rest can be in any order.
    static const char* const kNetOutputs[] = {
        "ZT_INFIL_NET_RUNOFF_VOL", "ZT_INFIL_NET_RUNOFF_DEPTH", "ZT_INFIL_NET_FIRST_FLUSH_RUNOFF_VOL",
        "ZT_INFIL_NET_FIRST_FLUSH_RUNOFF_DEPTH", "ZT_INFIL_NET_FIRST_INFIL_DEPTH_RUNOFF_VOL",
        "ZT_INFIL_NET_HOTSPOT_RUNOFF_VOL", "ZT_INFIL_NET_INFIL_DEPTH", "ZT_INFIL_PORTION_FIRST_FLUSH_AS_RUNOFF",
        "ZT_INFIL_PORTION_FIRST_FLUSH_RETAINED", "ZT_INFIL_PORTION_FIRST_INFIL_DEPTH_AS_RUNOFF",
        "ZT_INFIL_PORTION_FIRST_INFIL_DEPTH_RETAINED", "ZT_INFIL_PORTION_FIRST_FLUSH_REMOVE_BY_REDUCTION",
        "ZT_INFIL_ACTIVE_TREATMENT_RATIO", "ZT_INFIL_TOTAL_FIRST_FLUSH_VOL", "ZT_INFIL_TOTAL_CONT_SURF_AREA",
    };
    int result = 0;
    const int b = event.begin;
    // The test is strict, so an event needs at least two steps at one of the outlets; otherwise
    // every net output gets no value.
    if (!(b < event.offsiteEnd) && !(b < event.downstreamEnd)) {
        for (const char* name : kNetOutputs) result |= ZtStoreNoValue(SizedOutput(name));
        return result;
    }
    const int e = std::max(event.offsiteEnd, event.downstreamEnd);
    CFiniteGuard guard;

    double Pt = 0;
    if (CSubObj* storm = ZtGetControlStormObj(design)) {
        CAttr* rain = GetParam("ZT_RRAT_EVENT_INC_PPT", storm);
        // The storm's rain depth in inches over all its steps; missing steps add nothing. Without
        // a control storm the depth stays 0, and so does the retained volume below.
        for (int k = 0, n = rain ? rain->GetSize() : 0; k < n; ++k) Pt += ValueOr(rain, k, "U_INCH", 0);
    }
    const auto total = [&](CSubObj* element, const char* name) { return Total(element, name, b, e); };
    const double offRunoff = total(event.offsite, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL");
    const double offFfRunoff = total(event.offsite, "ZT_RRAT_ELEM_1ST_FLUSH_RUNOFF_VOL");
    const double offFiRunoff = total(event.offsite, "ZT_RRAT_ELEM_1ST_INFIL_RUNOFF_VOL");
    const double offHsRunoff = total(event.offsite, "ZT_RRAT_ELEM_HOTSPOT_RUNOFF_VOL");
    const double offDischarge = total(event.offsite, "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL");
    const double offFfDischarge = total(event.offsite, "ZT_RRAT_ELEM_1ST_FLUSH_DISCHARGE_VOL");
    const double offFiDischarge = total(event.offsite, "ZT_RRAT_ELEM_1ST_INFIL_DISCHARGE_VOL");
    const double offHsDischarge = total(event.offsite, "ZT_RRAT_ELEM_HOTSPOT_DISCHARGE_VOL");
    const double downRunoff = total(event.downstream, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL");
    const double downFfRunoff = total(event.downstream, "ZT_RRAT_ELEM_1ST_FLUSH_RUNOFF_VOL");
    const double downFiRunoff = total(event.downstream, "ZT_RRAT_ELEM_1ST_INFIL_RUNOFF_VOL");
    const double downHsRunoff = total(event.downstream, "ZT_RRAT_ELEM_HOTSPOT_RUNOFF_VOL");
    // Both outlets together drain the site, so their incoming areas are added; a missing element
    // adds 0.
    const auto areaOf = [&](const char* name) {
        return One(event.offsite, name, "U_FT2") + One(event.downstream, name, "U_FT2");
    };
    const double At = areaOf("ZT_RRAT_ELEM_INCOMING_SURFACE_AREA");
    const double Ac = areaOf("ZT_RRAT_ELEM_INCOMING_CONT_SURFACE_AREA");
    const double Atr = areaOf("ZT_RRAT_ELEM_INCOMING_TREATMENT_SURFACE_AREA");
    const double Tff = One(design, "ZT_INFIL_TARGET_FIRST_FLUSH_DEPTH", "U_INCH");

    // Rain and first-flush volume in ft3. With 12000 ft2 and 2 in of rain Vp is 2000, and with
    // 6000 ft2 of contributing surface and a target of 1 in Vff is 500.
    const double Vp = At * Pt / 12, Vff = Ac * Tff / 12;
    result |= PutOne("ZT_INFIL_TOTAL_CONT_SURF_AREA", Ac, "U_FT2", 0, guard);
    result |= PutOne("ZT_INFIL_TOTAL_FIRST_FLUSH_VOL", Vff, "U_FT3", 0, guard);
    double R = downRunoff + offRunoff + offDischarge;
    if (R < 0.01) R = 0;
    // What fell and did not leave the site. A rest under 0.01 ft3 is set to 0, which also covers
    // runoff greater than the rain, for instance from water stored before the event.
    double retained = Vp - R;
    if (retained < 0.01) retained = 0;
    result |= PutOne("ZT_INFIL_NET_RUNOFF_VOL", R, "U_FT3", 0, guard);
    result |= PutOne("ZT_INFIL_NET_RUNOFF_DEPTH", Depth(R, At), "U_INCH", 0, guard);
    result |= PutOne("ZT_INFIL_NET_INFIL_DEPTH", Depth(retained, At), "U_INCH", 0, guard);

    if (event.limitations) {
        // Site limitations have no treatment to judge. Runoff volume, runoff depth and net
        // infiltration depth keep the values written above, and all other entries get no value.
        for (size_t k = 2; k < std::size(kNetOutputs); ++k)
            if (std::string(kNetOutputs[k]) != "ZT_INFIL_NET_INFIL_DEPTH") result |= ZtStoreNoValue(SizedOutput(kNetOutputs[k]));
        return result;
    }
    // Not a rounding down: it sets values below the given limit to 0 and passes others unchanged.
    const auto floor = [](double value, double below) { return value < below ? 0.0 : value; };
    const double Rff = floor(downFfRunoff + offFfRunoff + offFfDischarge, 0.01);
    const double Rfi = floor(downFiRunoff + offFiRunoff + offFiDischarge, 0.01);
    const double Rhs = floor(downHsRunoff + offHsRunoff + offHsDischarge, 0.01);
    // Spread over the whole incoming area At, not just the contributing surface, and capped at 1
    // in.
    const double ffDepth = std::min(1.0, floor(Depth(Rff, At), 1e-5));
    double ffPortion = 0, fiPortion = 0, reduction = 0;
    // Without a first-flush volume there is nothing to divide by. The runoff portions then stay 0,
    // and the retained portions written below come out as 1.
    if (Positive(Vff)) {
        // With Vff = 500 and Rff = 125 the portion is 0.25, so 0.75 is retained and the reduction
        // is 0.75 as well. The cap at 1 keeps the retained portion from going negative when more
        // runs off than the target volume.
        ffPortion = std::min(1.0, floor(Rff / Vff, 1e-7));
        fiPortion = std::min(1.0, floor(Rfi / Vff, 0.01));
        // Limited to 0 .. 1 on both sides, since the runoff can exceed the target volume and the
        // difference then turns negative.
        reduction = std::clamp((Vff - Rff) / Vff, 0.0, 1.0);
    }
    result |= PutOne("ZT_INFIL_NET_FIRST_FLUSH_RUNOFF_VOL", Rff, "U_FT3", 0, guard);
    result |= PutOne("ZT_INFIL_NET_FIRST_FLUSH_RUNOFF_DEPTH", ffDepth, "U_INCH", 0, guard);
    result |= PutOne("ZT_INFIL_NET_FIRST_INFIL_DEPTH_RUNOFF_VOL", Rfi, "U_FT3", 0, guard);
    result |= PutOne("ZT_INFIL_NET_HOTSPOT_RUNOFF_VOL", Rhs, "U_FT3", 0, guard);
    result |= PutOne("ZT_INFIL_PORTION_FIRST_FLUSH_AS_RUNOFF", ffPortion, "U_FRACTION", 0, guard);
    result |= PutOne("ZT_INFIL_PORTION_FIRST_FLUSH_RETAINED", 1 - ffPortion, "U_FRACTION", 0, guard);
    result |= PutOne("ZT_INFIL_PORTION_FIRST_INFIL_DEPTH_AS_RUNOFF", fiPortion, "U_FRACTION", 0, guard);
    result |= PutOne("ZT_INFIL_PORTION_FIRST_INFIL_DEPTH_RETAINED", 1 - fiPortion, "U_FRACTION", 0, guard);
    result |= PutOne("ZT_INFIL_PORTION_FIRST_FLUSH_REMOVE_BY_REDUCTION", reduction, "U_FRACTION", 0, guard);
    // Contributing surface per unit of treatment surface; without any treatment surface the ratio
    // is written as 0.
    result |= PutOne("ZT_INFIL_ACTIVE_TREATMENT_RATIO", Positive(Atr) ? Ac / Atr : 0.0, "U_NONE", 0, guard);
    guard.Report("MB_ZT_RESULT_NOT_FINITE", CSubObj::GetFilename(design).c_str());
    return result;
}
