// The design-storm functions: a storm's event read from its chosen type and the control's time
// step, the design series built from the stored event, and the depths, durations, return
// periods and design-storm depths that designs and sites copy. A storm that cannot be built
// (no storm, no type, a bad step, no event) gives every output the no value and one message;
// a series is then cut to one entry, the smallest size an attribute keeps.
#include "science/stormwater/zt_storm.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/finite_guard.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_failures.h"
#include "science/stormwater/zt_hyetograph.h"
#include "science/stormwater/zt_objects.h"

namespace {

// These keys pick the message to show. Some failures reach both the storm and the design
// functions, so a few keys are raised from more than one place, with either the control or the
// design as the object the message is tied to.
constexpr const char* kNoDesignStorm = "MB_ZT_NO_DESIGN_STORM";
constexpr const char* kBadTimeInc = "MB_ZT_BAD_TIME_INC";
constexpr const char* kStormWithoutEvent = "MB_ZT_STORM_WITHOUT_EVENT";
constexpr const char* kRetentionBelowStep = "MB_ZT_RETENTION_BELOW_TIME_INC";
constexpr const char* kNeedKolvaData = "STR_TITLE_NEED_TO_IMPORT_KOLVA_DATA";
constexpr const char* kNonFinite = "MB_ZT_STORM_NOT_FINITE";

// Each text does two jobs: it is the choice value that ChosenType compares, and the type name that
// BuildEvent tests on the sub-object. Changing one here changes both.
constexpr const char* kTypeII = "ZT_RRAT_STORM_TYPE_TYPE2_OBJ";
constexpr const char* kUniform = "ZT_RRAT_STORM_TYPE_UNIFORM_OBJ";
constexpr const char* kKolva = "ZT_RRAT_STORM_TYPE_KOLVA_OBJ";

/// Each storm type: its choice text and the pointer that holds its sub-object; the first is
/// the catalog default of the choice.
struct StormType {
    const char* choice;
    const char* pointer;
};
// ChosenType returns references into this table and FnZtRratStormObj compares entries by address,
// so keep one shared array and do not return copies of its rows. The order matters too, since row
// 0 is the fallback.
constexpr StormType kStormTypes[] = {
    {kTypeII, "ZT_RRAT_STORM_TYPE_II_PTR"},
    {kUniform, "ZT_RRAT_STORM_TYPE_UNIFORM_PTR"},
    {kKolva, "ZT_RRAT_STORM_TYPE_KOLVA_PTR"},
};

/// The type chosen by the storm; an invalid choice counts as the catalog default.
const StormType& ChosenType(CSubObj* storm) {
    // The choice is compared as text with each row. An empty or unknown text matches none and
    // falls through to the first row, so callers get a usable row without checking for a failure.
    const std::string choice = GetParamStr("ZT_RRAT_STORM_TYPE_CHOICE", storm, 0);
    for (const StormType& type : kStormTypes)
        if (choice == type.choice) return type;
    return kStormTypes[0];
}

/// The storm's controls, when it lies where it belongs.
CSubObj* ControlOf(CSubObj* storm) {
    // A storm whose owner is some other type gives null. FnZtRratStorm and FnZtDesignStorm then
    // return -1 before storing anything, because the time step lives on the control.
    CSubObj* owner = ZtOwner(storm);
    return CSubObj::IsType(owner, kZtControlType) ? owner : nullptr;
}

// Reads entry 0 in the given unit with 0 as the fallback, so a missing number reaches the
// construction as 0 and not as the no value.
double Number(const char* name, CSubObj* object, const char* unit) {
    return ValueOr(GetParam(name, object), 0, unit, 0);
}

// BuildEvent and FnZtDesignStorm both take the step from here, so the event and the design series
// built from it rest on the same step in hours.
double TimeStep(CSubObj* control) { return Number("ZT_INFIL_CNTRL_TIME_INC", control, "U_HOURS"); }

/// What building a storm's event gives beyond the constructions: no type sub-object.
enum class EventState { Built, Placeholder, NoType, BadTimeInc, WithoutEvent };

// Build results without a case of their own, NoSteps among them, end as WithoutEvent. NoType does
// not come from here; BuildEvent returns it when no type object matched.
EventState FromBuild(ZtStormBuild build) {
    switch (build) {
        case ZtStormBuild::Built: return EventState::Built;
        case ZtStormBuild::Placeholder: return EventState::Placeholder;
        case ZtStormBuild::BadTimeInc: return EventState::BadTimeInc;
        default: return EventState::WithoutEvent;
    }
}

/// The measured storms of a KOLVA sub-object, read in the construction's units: intervals and
/// line times in minutes, intensities in inches per hour. No line beyond the records is read.
std::vector<ZtMeasuredStorm> MeasuredStorms(CSubObj* kolva) {
    CAttr* intervals = GetParam("ZT_RRAT_STORM_KOLVA_STORM_DATA_INTERVAL", kolva);
    CAttr* lines = GetParam("ZT_RRAT_STORM_KOLVA_NUM_LINES_THIS_STORM", kolva);
    CAttr* peaks = GetParam("ZT_RRAT_STORM_KOLVA_INDEX_MAX_INTENSITY", kolva);
    CAttr* times = GetParam("ZT_RRAT_STORM_KOLVA_INTERVAL_CUM_TIME", kolva);
    CAttr* intensities = GetParam("ZT_RRAT_STORM_KOLVA_INTERVAL_INTENSITY", kolva);
    std::vector<ZtMeasuredStorm> storms;
    // Without intervals, times or intensities there is nothing to build from, and the empty list
    // goes on to ZtBuildMeasured. Line counts and peak lines are not required at this point; they
    // are read below with 0 as the fallback.
    if (!intervals || !times || !intensities) return storms;
    // Dimension 0 runs over the lines of a storm and dimension 1 over the storms. Taking the
    // smaller size of the two arrays keeps each index valid in both.
    const int recorded = std::min(times->Dims().GetSize(0), intensities->Dims().GetSize(0));
    const int columns = std::min(times->Dims().GetSize(1), intensities->Dims().GetSize(1));
    for (int s = 0, count = intervals->GetCount(); s < count; ++s) {
        ZtMeasuredStorm storm;
        storm.interval = ValueAt(intervals, s, "U_MINUTES", kNoValueFloat);
        // The stated line count is held between 0 and the lines present: 40 stated with 25
        // recorded gives 25, and a negative count gives 0. A storm past the last column gets 0, so
        // its column is not read at all.
        const int used = s < columns ? std::clamp(WholeOr(lines, s, "U_NONE", 0), 0, recorded) : 0;
        storm.peakLine = WholeOr(peaks, s, "U_NONE", 0);
        if (used > 0) {
            storm.time = DayColumn(times, s, used, "U_MINUTES");
            storm.intensity = DayColumn(intensities, s, used, "U_RATE_IN_P_HR");
        }
        // A storm without usable lines is still added, with empty times and intensities, so that
        // position s in the list stays the storm's index in the attributes.
        storms.push_back(std::move(storm));
    }
    return storms;
}

/// The event of the storm's chosen type on the control's step; every input read is recorded.
EventState BuildEvent(CSubObj* storm, CSubObj* control, ZtHyetograph& event) {
    // The output is emptied first, so a return without a build leaves no entries from an earlier
    // use of the same object.
    event = {};
    const double dt = TimeStep(control);
    // The choice selects which pointer to follow, but the branches below test the type of the
    // object found there. A pointer that holds none of the three types ends as NoType.
    CSubObj* type = ZtFirstEntryObj(GetParam(ChosenType(storm).pointer, storm));
    if (CSubObj::IsType(type, kTypeII))
        return FromBuild(ZtBuildTypeII(Number("ZT_RRAT_STORM_TYPE2_DEPTH", type, "U_INCH"),
                                       Number("ZT_RRAT_STORM_TYPE2_DURATION", type, "U_HOURS"), dt, event));
    if (CSubObj::IsType(type, kUniform))
        return FromBuild(ZtBuildUniform(Number("ZT_RRAT_STORM_UNIFORM_DEPTH", type, "U_INCH"),
                                        Number("ZT_RRAT_STORM_UNIFORM_DURATION", type, "U_HOURS"), dt, event));
    if (CSubObj::IsType(type, kKolva))
        return FromBuild(ZtBuildMeasured(MeasuredStorms(type),
                                         Number("ZT_RRAT_STORM_KOLVA_TARGET_TC_VAL", type, "U_MINUTES"), dt, event));
    return EventState::NoType;
}

/// Brings a root output to size rows under the engine update lock; 1 when it was resized.
int Resize(CAttr* root, int size) {
    // An output that already has the right size is left alone and reported as 0, which avoids the
    // lock and a needless resize. The result can be ORed with the store results to tell whether
    // anything changed.
    if (!root || root->GetSize() == size) return 0;
    CEngineUpdateLock lock(root->CoreEngine());
    root->SetDimSize(size);
    return 1;
}

/// Cuts a root output to one entry and stores the no value in it and in its dimensioned
/// outputs.
int StoreNoSeries(CSubObj* object, const char* root, const std::vector<const char*>& dimensioned) {
    // The root is cut before the dimensioned outputs are fetched, so SizedOutput runs with the
    // one-entry size in place.
    CAttr* rootAttr = FnOutput(root, object);
    int result = Resize(rootAttr, 1) | ZtStoreNoValue(rootAttr);
    for (const char* name : dimensioned) result |= ZtStoreNoValue(SizedOutput(name, object));
    return result;
}

/// Integer outputs hold their numbers as floats, so one store serves both kinds.
int StoreOne(CAttr* output, double value) { return output ? WriteValues(output, &value, 1, nullptr) : 0; }

/// A root output resized to the values and filled with them, then each dimensioned output.
int StoreSeries(CSubObj* object, const char* root, const std::vector<double>& rootValues,
                const std::vector<std::pair<const char*, const std::vector<double>*>>& dimensioned) {
    // The resize is a statement of its own ahead of the writes, so the root has its new length
    // before values go into it and before the dimensioned outputs are fetched.
    CAttr* rootAttr = FnOutput(root, object);
    int result = Resize(rootAttr, static_cast<int>(rootValues.size()));
    if (rootAttr) result |= WriteValues(rootAttr, rootValues, nullptr);
    for (const auto& [name, values] : dimensioned)
        if (CAttr* output = SizedOutput(name, object)) result |= WriteValues(output, *values, nullptr);
    return result;
}

int StoreNoEvent(CSubObj* storm) {
    // The results are joined with | and not ||, because || would stop at the first store that
    // reports a change and leave the outputs after it unwritten. The other store functions rely on
    // the same thing.
    return StoreNoSeries(storm, "ZT_RRAT_EVENT_CUM_TIME", {"ZT_RRAT_EVENT_INC_PPT", "ZT_RRAT_EVENT_INC_INTENSITY"}) |
           ZtStoreNoValue(FnOutput("ZT_RRAT_STORM_REP_RAIN_DEPTH", storm)) |
           ZtStoreNoValue(FnOutput("ZT_RRAT_STORM_REP_RAIN_DURATION", storm));
}

int StoreEvent(CSubObj* storm, CSubObj* control, const ZtHyetograph& event) {
    // The event holds cumulative times and depths, and this turns them into per-interval values.
    // Times 0.5 and 1.0 h with depths 0.2 and 0.5 in give increments 0.2 and 0.3 in and
    // intensities 0.4 and 0.6 in/h. The first entry is measured from zero.
    const int n = event.Size();
    std::vector<double> times = event.time, increments(static_cast<size_t>(n)), intensities(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const size_t i = static_cast<size_t>(k);
        const double span = event.time[i] - (k > 0 ? event.time[i - 1] : 0.0);
        increments[i] = event.depth[i] - (k > 0 ? event.depth[i - 1] : 0.0);
        // An interval with practically no length gets intensity 0, as dividing by its span would
        // give a huge or non-finite rate. Its increment is still stored, so the total depth is
        // unaffected.
        intensities[i] = span > kZeroBelow ? increments[i] / span : 0.0;
    }
    CFiniteGuard guard;
    // The guard takes a writable pointer and the event is const, which is why the times were
    // copied. The arrays and both totals go through one guard, so a single report covers them.
    guard.Values(times.data(), n);
    guard.Values(increments.data(), n);
    guard.Values(intensities.data(), n);
    // The last cumulative entries are the event's total depth and duration. Calling back() needs a
    // non-empty event, so call StoreEvent only for a Built or Placeholder result.
    const double depth = guard(event.depth.back()), duration = guard(event.time.back());
    guard.Report(kNonFinite, CSubObj::GetFilename(control).c_str(), nullptr, MSG_ONCE_PER_ARGS);
    return StoreSeries(storm, "ZT_RRAT_EVENT_CUM_TIME", times,
                       {{"ZT_RRAT_EVENT_INC_PPT", &increments}, {"ZT_RRAT_EVENT_INC_INTENSITY", &intensities}}) |
           StoreOne(FnOutput("ZT_RRAT_STORM_REP_RAIN_DEPTH", storm), depth) |
           StoreOne(FnOutput("ZT_RRAT_STORM_REP_RAIN_DURATION", storm), duration);
}

int StoreNoDesignSeries(CSubObj* design) {
    // The single-run and full-storm series are cleared together. The index of the final event gets
    // 0 and not the no value, the same number StoreDesignSeries stores.
    return StoreNoSeries(design, "ZT_DESIGN_SINGLE_RUN_CUM_TIME", {"ZT_DESIGN_SINGLE_RUN_INC_PPT"}) |
           StoreNoSeries(design, "ZT_DESIGN_FULL_STORM_CUM_TIME", {"ZT_DESIGN_FULL_STORM_INC_PPT"}) |
           ZtStoreNoValue(FnOutput("ZT_DESIGN_SINGLE_RUN_NUM_PPT_INC", design)) |
           StoreOne(FnOutput("ZT_DESIGN_INDEX_BEGIN_FINAL_EVENT", design), 0);
}

/// The first m entries of the stored event as cumulative times and depths; false when an
/// entry holds the no value or the event holds none.
bool StoredEvent(CSubObj* storm, int m, ZtHyetograph& event) {
    CAttr* times = GetParam("ZT_RRAT_EVENT_CUM_TIME", storm);
    CAttr* increments = GetParam("ZT_RRAT_EVENT_INC_PPT", storm);
    // The count is the smallest of m and the two stored lengths, so a stored event cut to one
    // entry is not read past its end. With either attribute missing the count is 0 and the result
    // is false.
    const int count = std::min({m, times ? times->GetCount() : 0, increments ? increments->GetCount() : 0});
    event = {};
    double depth = 0;
    for (int k = 0; k < count; ++k) {
        const double t = ValueAt(times, k, "U_HOURS", kNoValueFloat);
        const double increment = ValueAt(increments, k, "U_INCH", kNoValueFloat);
        // On a false return the event may already hold the entries before the bad one, so the
        // caller must discard it.
        if (t == kNoValueFloat || increment == kNoValueFloat) return false;
        // The running sum undoes the differencing in StoreEvent: increments 0.2 and 0.3 become
        // cumulative depths 0.2 and 0.5.
        depth += increment;
        event.time.push_back(t);
        event.depth.push_back(depth);
    }
    return count > 0;
}

int StoreDesignSeries(CSubObj* design, const ZtDesignSeries& series) {
    CFiniteGuard guard;
    // The increments are copied because the guard may need to write to them. The count of
    // increments and both stored series use this guarded copy.
    std::vector<double> increments = series.increment;
    guard.Values(increments.data(), static_cast<int>(increments.size()));
    guard.Report(kNonFinite, CSubObj::GetFilename(design).c_str(), nullptr, MSG_ONCE_PER_ARGS);
    // The same times and increments fill the single-run and the full-storm outputs, so the two
    // series are identical after this call.
    return StoreSeries(design, "ZT_DESIGN_SINGLE_RUN_CUM_TIME", series.time,
                       {{"ZT_DESIGN_SINGLE_RUN_INC_PPT", &increments}}) |
           StoreOne(FnOutput("ZT_DESIGN_SINGLE_RUN_NUM_PPT_INC", design), ZtCountIncrements(increments)) |
           StoreSeries(design, "ZT_DESIGN_FULL_STORM_CUM_TIME", series.time,
                       {{"ZT_DESIGN_FULL_STORM_INC_PPT", &increments}}) |
           StoreOne(FnOutput("ZT_DESIGN_INDEX_BEGIN_FINAL_EVENT", design), 0);
}

/// Stores a depth and a duration read from the source object's parameters (the no value where
/// the source holds none).
int CopyDepthAndDuration(CSubObj* object, const char* depthOut, const char* durationOut, CSubObj* source,
                         const char* depthIn, const char* durationIn) {
    // Inches and hours are the units read here, and a source entry without a value carries the no
    // value through to the output. A design can copy from a site or directly from a storm.
    return StoreOne(FnOutput(depthOut, object), ValueAt(GetParam(depthIn, source), 0, "U_INCH", kNoValueFloat)) |
           StoreOne(FnOutput(durationOut, object), ValueAt(GetParam(durationIn, source), 0, "U_HOURS", kNoValueFloat));
}

}  // namespace

int FnZtRratStormObj(CAttr*, CSubObj* storm) {
    // Stores no values: it makes the chosen type's pointer editable, locks the others, and then
    // announces the change so that views of the storm and of the attribute holding it can refresh.
    if (!storm) return -1;
    const StormType& chosen = ChosenType(storm);
    for (const StormType& type : kStormTypes)
        if (CAttr* pointer = GetParam(type.pointer, storm)) pointer->SetEditable(&type == &chosen);
    storm->CoreNotify(NOTIFY_ENTITY_INVALIDATE, storm);
    if (CAttr* holder = storm->GetOwnerAttr()) holder->NotifyViews();
    return 0;
}

int FnZtRratStorm(CAttr*, CSubObj* storm) {
    // Builds the event from its inputs and stores it on the storm, where FnZtDesignStorm,
    // FnZTStormDepth and FnZTSiteStormDepth read it back. Messages are tied to the control, not to
    // the storm.
    CSubObj* control = ControlOf(storm);
    if (!control) return -1;
    ZtHyetograph event;
    switch (BuildEvent(storm, control, event)) {
        case EventState::NoType:
            ZtShowStateOnce(kNoDesignStorm, control, 0);
            return StoreNoEvent(storm);
        case EventState::BadTimeInc:
            ZtShowStateOnce(kBadTimeInc, control, 0);
            return StoreNoEvent(storm);
        case EventState::WithoutEvent:
            ZtShowStateOnce(kStormWithoutEvent, control, 0);
            return StoreNoEvent(storm);
        // A placeholder event is stored like a real one, so dependent outputs get numbers, but the
        // user is told that the data must be imported.
        case EventState::Placeholder:
            ZtShowStateOnce(kNeedKolvaData, control, 0);
            return StoreEvent(storm, control, event);
        case EventState::Built:
            break;
    }
    return StoreEvent(storm, control, event);
}

int FnZtDesignStorm(CAttr*, CSubObj* design) {
    CSubObj* storm = ZtGetControlStormObj(design);
    if (!storm) {
        ZtShowStateOnce(kNoDesignStorm, design, 0);
        return StoreNoDesignSeries(design);
    }
    CSubObj* control = ControlOf(storm);
    if (!control) return -1;
    ZtHyetograph built;
    // The event is built again here to learn whether it can be built and how many entries it has.
    // The depths used for the design series come from the stored outputs read further down.
    switch (BuildEvent(storm, control, built)) {
        case EventState::NoType:
            ZtShowStateOnce(kNoDesignStorm, design, 0);
            return StoreNoDesignSeries(design);
        case EventState::BadTimeInc:
            ZtShowStateOnce(kBadTimeInc, control, 0);
            return StoreNoDesignSeries(design);
        // No message here, since FnZtRratStorm already shows one for this state. The placeholder
        // case below is silent for the same reason.
        case EventState::WithoutEvent:
            return StoreNoDesignSeries(design);
        case EventState::Placeholder:
        case EventState::Built:
            break;
    }
    ZtHyetograph event;
    // The size of the fresh build caps how many stored entries are read. A no value among them
    // means the storm has no valid event, and the design then gets no series.
    if (!StoredEvent(storm, built.Size(), event)) return StoreNoDesignSeries(design);
    ZtDesignSeries series;
    const double maxRetention = Number("ZT_INFIL_CNTRL_MAX_RETENTION_TIME", control, "U_HOURS");
    // A bad step and a retention time that yields no steps each have their own message. Other
    // failures store the no value without one, and each of these paths leaves the switch for the
    // final return.
    switch (ZtBuildDesignSeries(event, maxRetention, TimeStep(control), series)) {
        case ZtStormBuild::Built:
            return StoreDesignSeries(design, series);
        case ZtStormBuild::BadTimeInc:
            ZtShowStateOnce(kBadTimeInc, control, 0);
            break;
        case ZtStormBuild::NoSteps:
            ZtShowStateOnce(kRetentionBelowStep, control, 0);
            break;
        default:
            break;
    }
    return StoreNoDesignSeries(design);
}

int FnZTStormDepth(CAttr*, CSubObj* design) {
    const char* depth = "ZT_INFIL_STORM_DEPTH";
    const char* duration = "ZT_INFIL_STORM_DURATION";
    // A site takes precedence: its depth and duration are copied and the design's own two outputs
    // are locked against editing. The control's storm is not looked up in that case, so a missing
    // storm raises no message from here.
    if (CSubObj* site = ZtFindSiteObj(design)) {
        for (const char* name : {depth, duration})
            if (CAttr* output = FnOutput(name, design)) output->SetEditable(false);
        return CopyDepthAndDuration(design, depth, duration, site, "ZT_SITE_STORM_DEPTH", "ZT_SITE_STORM_DURATION");
    }
    CSubObj* storm = ZtGetControlStormObj(design);
    if (!storm) {
        ZtShowStateOnce(kNoDesignStorm, design, 0);
        return ZtStoreNoValue(FnOutput(depth, design)) | ZtStoreNoValue(FnOutput(duration, design));
    }
    return CopyDepthAndDuration(design, depth, duration, storm, "ZT_RRAT_STORM_REP_RAIN_DEPTH",
                                "ZT_RRAT_STORM_REP_RAIN_DURATION");
}

int FnZTSiteStormDepth(CAttr*, CSubObj* site) {
    const char* depth = "ZT_SITE_STORM_DEPTH";
    const char* duration = "ZT_SITE_STORM_DURATION";
    // Second link of the chain: the storm's representative depth and duration are copied to the
    // site, and FnZTStormDepth copies them from there to a design that has a site.
    CSubObj* storm = ZtGetControlStormObj(site);
    if (!storm) {
        ZtShowStateOnce(kNoDesignStorm, site, 0);
        return ZtStoreNoValue(FnOutput(depth, site)) | ZtStoreNoValue(FnOutput(duration, site));
    }
    return CopyDepthAndDuration(site, depth, duration, storm, "ZT_RRAT_STORM_REP_RAIN_DEPTH",
                                "ZT_RRAT_STORM_REP_RAIN_DURATION");
}

int FnZTInfilDesignStormRetPeriod(CAttr*, CSubObj* design) {
    CAttr* output = FnOutput("ZT_INFIL_DESIGN_STORM_RET_PERIOD", design);
    if (!output) return 0;
    CSubObj* storm = nullptr;
    // A design in the SiteLimitations role uses no design storm, so it gets the no value without a
    // message. For other roles a missing storm is reported.
    if (ZtDesignRole(design) != ZtRole::SiteLimitations) {
        storm = ZtGetControlStormObj(design);
        if (!storm) ZtShowStateOnce(kNoDesignStorm, design, 0);
    }
    if (!storm) return Resize(output, 1) | ZtStoreNoValue(output);
    CAttr* periods = GetParam("ZT_RRAT_STORM_DESIGN_STORM_RET_PERIOD", storm);
    const int count = periods ? periods->GetCount() : 0;
    // An empty list still leaves one entry with the no value, because an output is not sized to 0.
    if (count < 1) return Resize(output, 1) | ZtStoreNoValue(output);
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        const int period = WholeOr(periods, i, nullptr, kNoValueInt);
        // Whole numbers have a no value of their own. It must be changed to the floating one here,
        // or it would be stored as if it were a real return period.
        values.push_back(period == kNoValueInt ? kNoValueFloat : period);
    }
    return Resize(output, count) | WriteValues(output, values, nullptr);
}

int FnZTInfilSetupDesignStorms(CAttr*, CSubObj* design) {
    // The returned attribute is dropped, so the call is made only for the effect of reading the
    // return periods, ahead of fetching the depth output.
    GetParam("ZT_INFIL_DESIGN_STORM_RET_PERIOD", design);
    CAttr* output = SizedOutput("ZT_INFIL_DESIGN_STORM_DEPTH", design);
    if (!output) return 0;
    output->SetEditable(false);
    CSubObj* storm = nullptr;
    if (ZtDesignRole(design) != ZtRole::SiteLimitations) {
        storm = ZtGetControlStormObj(design);
        if (!storm) ZtShowStateOnce(kNoDesignStorm, design, 0);
    }
    if (!storm) return ZtStoreNoValue(output);
    CAttr* depths = GetParam("ZT_RRAT_STORM_DESIGN_STORM_DEPTH", storm);
    std::vector<double> values;
    // The loop follows the output's size, not the number of depths in the storm. With 5 output
    // entries and 3 storm depths, the last two fall back to the no value, and further storm depths
    // would be ignored.
    for (int i = 0, count = output->GetCount(); i < count; ++i)
        values.push_back(ValueAt(depths, i, "U_INCH", kNoValueFloat));
    return WriteValues(output, values, nullptr);
}
