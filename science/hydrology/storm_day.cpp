// The storm-sequence day object: the model choice and rain-data pointer carried between it and
// the single-storm object, its set-up, its days, its normal daily values and its clean-up.
#include "science/hydrology/storm_day.h"

#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/notify.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/hydrology/single_storm.h"
#include "science/hydrology/storm_sources.h"

namespace {

// The choice travels between the objects as its catalog text and is compared with these three
// values. Text matching none of them is still stored by the setters, which then lock the rain data
// as they do for any choice but the user-entered one.
constexpr const char* kNormal = "SINGLE_STORM_MODEL_CHOICE_NORMAL";
constexpr const char* kSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
constexpr const char* kUserEntered = "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED";
// Written over a rain-data pointer whenever the choice is not the user-entered one, so that no old
// reference stays behind a locked field.
constexpr const char* kNone = "#ENTRY_NONE";
constexpr const char* kModelChoice = "SINGLE_STORM_MODEL_CHOICE";
constexpr const char* kUserData = "SINGLE_STORM_USER_DATA_PTR";
constexpr const char* kDayChoice = "STORM_SEQ_SIM_DAY_MODEL_CHOICE";
// The choice last applied to the day object. StormSeqSimDaySetup compares it with the current
// choice to tell a real change from a repeated run.
constexpr const char* kHeldChoice = "HOLD_STORM_SEQ_SIM_DAY_MODEL_CHOICE";
constexpr const char* kRainData = "STORM_SEQ_SIM_DAY_RAIN_DATA_OBJ_PTR";
constexpr const char* kDayPtr = "STORM_SEQ_SIM_DAY_PTR";
constexpr const char* kManSetDayPtr = "MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR";
/// Found or created, bound, not recorded.
constexpr int kFindOrCreate = 3;
/// The science version from which the erosivity-density multiplier is stored as it is.
constexpr int kMultiplierStoredVersion = 20121023;

/// The day values that a change of model choice clears, floats first.
const char* const kClearedFloats[] = {"STORM_SEQ_SIM_DAY_STORM_DEPTH",     "STORM_SEQ_SIM_DAY_EROS_DENS_MULT",
                                      "STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", "STORM_SEQ_SIM_DAY_DURATION",
                                      "STORM_SEQ_SIM_DAY_START_TIME_HRS",   "STORM_SEQ_SIM_DAY_TIME_TO_PEAK",
                                      "STORM_SEQ_SIM_DAY_NUM_EVENTS"};
// Kept apart from the floats because it holds integers and is cleared through SetAllInt instead of
// WriteEvery.
constexpr const char* kClearedFlags = "STORM_SEQ_SIM_DAY_SEQ_TRUE_EVENT";
/// Made with the cleared values but kept.
const char* const kKeptDayValues[] = {"STORM_SEQ_SIM_DAY_PPT_DEPTH_WB", "STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION"};

// A lookup here can create the parameter. StormSeqSimDaySetup relies on that and calls it for some
// names without using the result, so it must not be replaced by a plain read.
CAttr* Find(CSubObj* object, const char* name) {
    return object ? GetParamEx(name, object, kFindOrCreate | GA_QUIET) : nullptr;
}

/// Find, reporting a listed parameter that can be neither found nor created; an unlisted one
/// (a value whose function is not in the catalog) is quietly absent.
CAttr* FindReported(CSubObj* object, const char* name) {
    CAttr* attr = Find(object, name);
    // A null object gives null without a message, so callers can pass the result of a pointer
    // lookup straight in.
    if (!attr && object && ParamIsListed(name, nullptr)) AppMessageBox(kParamNotFoundMessage, name);
    return attr;
}

/// The profile, worksheet or plan that holds the object (itself included).
CSubObj* ProfileOwner(CSubObj* object) {
    // The nearest holder wins: a slope found on the way up ends the walk even if a worksheet or
    // plan owns it in turn.
    for (CSubObj* o = object; o; o = LiveOwnerOf(o))
        if (CSubObj::IsType(o, "SLOPE") || CSubObj::IsType(o, "WORKSHEET") || CSubObj::IsType(o, "PLAN")) return o;
    return nullptr;
}

/// Marks a value stored on behalf of the user as entered, so that a calculation of the
/// parameter keeps it; a management set's day object is left to its own calculation.
void MarkEntered(CAttr* attr) {
    if (attr && !CSubObj::IsType(LiveOwnerOf(attr->GetOwnerObj()), "MAN_SET_OBJ")) attr->SetCustom(true);
}

/// Stores a text at index 0, marked entered; when it changed, queues its readers and tells
/// the change.
int PutText(CAttr* attr, const std::string& text) {
    // An absent parameter counts as no change, and the result can be ORed with those of other
    // stores.
    if (!attr) return 0;
    const int result = attr->SetStr(text.c_str(), 0, 0, kVariantInterval, "");
    MarkEntered(attr);
    // Told last, when both the new text and the entered mark are in place for whoever reacts to
    // the change.
    if (result > 0) AnnounceChange(attr);
    return result;
}

/// The text stored as it is (no check, no readers queued), marked entered.
void HoldChoice(CAttr* held, const std::string& choice) {
    if (!held) return;
    // Unchanged text is not written again, but the entered mark is set either way.
    if (held->GetStr(0) != choice) held->StoreStr(choice.c_str(), 0);
    held->SetCustom(true);
}

// A climate that does not list the parameter counts as not frozen; the listing is tested before
// the value is read.
bool FrozenSoilClimate(CSubObj* climate) {
    return climate && GetParamIfListed("CHOOSE_FROZEN_EI", climate) && GetParamBool("CHOOSE_FROZEN_EI", climate, 0) == 1;
}

/// NORMAL under a frozen-soil climate, else the single-storm object's choice; the storm
/// sequence's sources synchronised.
std::string EffectiveChoice(CSubObj* singleStorm, CSubObj* climate) {
    const std::string choice = FrozenSoilClimate(climate) ? std::string(kNormal)
                               : singleStorm           ? GetParamStr(kModelChoice, singleStorm, 0)
                                                       : std::string();
    // The sequence choice can come only from the single-storm object, so singleStorm is not null
    // here. Under a frozen-soil climate the choice is NORMAL and no synchronisation takes place.
    if (choice == kSequence) SingleStormSourceSync(singleStorm);
    return choice;
}

/// The day objects of every slope a pointer of the object lists.
template <typename Each>
void ForEachListed(CSubObj* object, const char* pointer, Each each) {
    // Calls each on every object that the pointer parameter lists, passing over empty entries. The
    // count is read again on every turn, so a callback that alters the list alters the walk.
    CAttr* attr = object ? GetParamIfListed(pointer, object) : nullptr;
    for (int i = 0; attr && i < attr->GetCount(); ++i)
        if (CSubObj* target = attr->GetObj(i)) each(target);
}

/// The management set's day object of the simulation that holds a simulation control.
CSubObj* SimulationDayObject(CSubObj* control) {
    // Climbs from the control to the simulation that owns it, then goes down through the
    // simulation's management set to that set's day object.
    CSubObj* simulation = LiveOwnerOf(control);
    if (!CSubObj::IsType(simulation, "SIMULATION")) return nullptr;
    return ListedTarget(kManSetDayPtr, ListedTarget("SIM_MAN_SET_PTR", simulation));
}

// Sends the choice down to the day objects under the host, by the type of the host. Only a slope
// or a simulation control that is itself the host passes true, which leaves the rain data editable
// under the user-entered choice; slopes reached through a worksheet or plan get false. A host of
// another type passes nothing on.
void PropagateChoice(CSubObj* host, const std::string& choice) {
    if (CSubObj::IsType(host, "SLOPE")) {
        if (CSubObj* day = ListedTarget(kDayPtr, host)) StormSeqModelChoiceSet(day, choice, true);
    } else if (CSubObj::IsType(host, "WORKSHEET")) {
        StormSeqModelChoiceSetForWorksheet(host, choice);
    } else if (CSubObj::IsType(host, "PLAN")) {
        // A plan reaches its slopes by two routes, the slopes of its worksheets and its own area
        // slopes, and both have to be served.
        ForEachListed(host, "PLAN_WORK_SUMMARY_WORK_PTR",
                      [&](CSubObj* worksheet) { StormSeqModelChoiceSetForWorksheet(worksheet, choice); });
        ForEachListed(host, "PLAN_AREA_SLOPE_PTR", [&](CSubObj* slope) {
            if (CSubObj* day = ListedTarget(kDayPtr, slope)) StormSeqModelChoiceSet(day, choice, false);
        });
    } else if (CSubObj::IsType(host, "SIMULATION_CONTROL_OBJ")) {
        if (CSubObj* day = SimulationDayObject(host)) StormSeqModelChoiceSet(day, choice, true);
    }
}

// Follows the same routes as PropagateChoice but moves only the text of the pointer; whether the
// field can be edited is settled with the choice.
void PropagateRainData(CSubObj* host, const std::string& text) {
    if (CSubObj::IsType(host, "SLOPE")) {
        StormSeqRainDataPtrSetForSlope(host, text);
    } else if (CSubObj::IsType(host, "WORKSHEET")) {
        StormSeqRainDataPtrSetForWorksheet(host, text);
    } else if (CSubObj::IsType(host, "PLAN")) {
        ForEachListed(host, "PLAN_WORK_SUMMARY_WORK_PTR",
                      [&](CSubObj* worksheet) { StormSeqRainDataPtrSetForWorksheet(worksheet, text); });
        ForEachListed(host, "PLAN_AREA_SLOPE_PTR", [&](CSubObj* slope) { StormSeqRainDataPtrSetForSlope(slope, text); });
    } else if (CSubObj::IsType(host, "SIMULATION_CONTROL_OBJ")) {
        if (CSubObj* day = SimulationDayObject(host)) StormSeqRainDataPtrSet(day, text);
    }
}

/// The trigger is the single-storm object's choice or rain-data pointer.
void SingleStormTrigger(CAttr* trigger, CSubObj* singleStorm, CSubObj* host) {
    // A change of rain data leaves the model choice alone, so its text is handed down and none of
    // the choice logic below runs.
    if (trigger->GetName() == kUserData) {
        PropagateRainData(host, trigger->GetStr(0));
        return;
    }
    // A simulation control takes its climate from the simulation that owns it, whereas the other
    // hosts point to their climate themselves.
    const bool control = CSubObj::IsType(host, "SIMULATION_CONTROL_OBJ");
    CSubObj* climate = control ? ListedTarget("SIM_CLIMATE_PTR", LiveOwnerOf(host)) : ListedTarget("CLIMATE_PTR", host);
    // The object the host points to decides, even when the trigger belongs to another one; the
    // triggering object is used when the host points to none.
    CSubObj* governing =
        ListedTarget(control ? "SIM_CNTRL_STORM_SEQUENCE_PTR" : "SINGLE_STORM_EROSIVITY_PTR", host);
    if (!governing) governing = singleStorm;
    const std::string choice = EffectiveChoice(governing, climate);
    if (CAttr* userData = FindReported(governing, kUserData)) {
        if (choice == kUserEntered) {
            userData->SetEditable(true);
        } else {
            // The pointer is emptied before it is locked. PutText also announces the change, so
            // readers learn that the rain data is gone.
            PutText(userData, kNone);
            userData->SetEditable(false);
        }
    }
    PropagateChoice(host, choice);
}

/// The trigger is a day object's choice or rain-data pointer.
void DayObjectTrigger(CAttr* trigger, CSubObj* day) {
    // The opposite direction to SingleStormTrigger: the text entered on the day object is carried
    // up to the single-storm object of the profile around it.
    CSubObj* profile = ProfileOwner(LiveOwnerOf(day));
    CSubObj* singleStorm = ListedTarget("SINGLE_STORM_EROSIVITY_PTR", profile);
    const std::string text = trigger->GetStr(0);
    if (trigger->GetName() == kRainData) {
        PutText(FindReported(singleStorm, kUserData), text);
        return;
    }
    // Called for the synchronisation of the storm sources; the returned choice is not used, since
    // the trigger's own text is what gets stored.
    EffectiveChoice(singleStorm, ListedTarget("CLIMATE_PTR", profile));
    PutText(FindReported(singleStorm, kModelChoice), text);
    HoldChoice(FindReported(ListedTarget(kDayPtr, profile), kHeldChoice), text);
}

/// The days, climate and start day of the host of a day object, for its normal values.
struct NormalsHost {
    // Only its size is used, as the number of simulation days.
    CAttr* days = nullptr;
    CSubObj* climate = nullptr;
    // Day of the year of simulation day 0, in the form that SimDayOfYear takes.
    int start = 0;
};

/// The slope of a worksheet's WORK_ALT_SLOPE_PTR; null unless it is a SLOPE.
CSubObj* WorksheetSlope(CSubObj* worksheet) {
    CSubObj* slope = CSubObj::IsType(worksheet, "WORKSHEET") ? ListedTarget("WORK_ALT_SLOPE_PTR", worksheet) : nullptr;
    return CSubObj::IsType(slope, "SLOPE") ? slope : nullptr;
}

// Sets the cleared floats and the flags to zero, announcing only those parameters that really
// changed. The values in kKeptDayValues are not touched.
void ClearDayValues(CSubObj* day) {
    for (const char* name : kClearedFloats)
        if (CAttr* attr = Find(day, name))
            if (WriteEvery(attr, 0, nullptr) > 0) AnnounceChange(attr);
    if (CAttr* flags = Find(day, kClearedFlags))
        if (CAttr::SetAllInt(flags, 0) > 0) AnnounceChange(flags);
}

}  // namespace

// Entry point for a changed choice or pointer; the owner of the trigger sets the direction. A day
// object's change goes up to the single-storm object, and a single-storm object's change goes down
// from its owner. Any other object is itself taken as the host.
void InterlockSingleStormModelChoice(CAttr* trigger, CSubObj*) {
    CSubObj* object = trigger ? trigger->GetOwnerObj() : nullptr;
    if (!object) return;
    if (CSubObj::IsType(object, "STORM_SEQ_SIM_DAY_OBJ")) {
        DayObjectTrigger(trigger, object);
        return;
    }
    const bool singleStorm = CSubObj::IsType(object, "SINGLE_STORM_EROSIVITY_OBJ");
    CSubObj* owner = singleStorm ? LiveOwnerOf(object) : nullptr;
    // A single-storm object without a live owner stands in as its own host. That is none of the
    // host types the propagation handles, so no day object is reached.
    SingleStormTrigger(trigger, singleStorm ? object : nullptr, owner ? owner : object);
}

// Applies a choice to one day object: the choice, then its rain data, then the held copy.
// allowUserData matters only for the user-entered choice, since the others lock the rain data
// whatever it says.
void StormSeqModelChoiceSet(CSubObj* day, const std::string& choice, bool allowUserData) {
    if (!day) return;
    PutText(FindReported(day, kDayChoice), choice);
    if (CAttr* rainData = FindReported(day, kRainData)) {
        if (choice == kUserEntered) {
            // The pointer's text is left as it is; new rain data arrives separately through
            // StormSeqRainDataPtrSet.
            rainData->SetEditable(allowUserData);
        } else {
            PutText(rainData, kNone);
            rainData->SetEditable(false);
        }
    }
    // With the held copy equal to the choice, a later StormSeqSimDaySetup takes a user-entered
    // choice as unchanged and keeps the day values.
    HoldChoice(FindReported(day, kHeldChoice), choice);
}

void StormSeqModelChoiceSetForWorksheet(CSubObj* worksheet, const std::string& choice) {
    ForEachListed(worksheet, "WORK_ALT_SLOPE_PTR", [&](CSubObj* slope) {
        if (CSubObj* day = ListedTarget(kDayPtr, slope)) StormSeqModelChoiceSet(day, choice, false);
    });
}

// Stores the text whatever the day's model choice is, and leaves the editable state alone.
void StormSeqRainDataPtrSet(CSubObj* day, const std::string& text) { PutText(FindReported(day, kRainData), text); }

void StormSeqRainDataPtrSetForSlope(CSubObj* slope, const std::string& text) {
    StormSeqRainDataPtrSet(ListedTarget(kDayPtr, slope), text);
}

void StormSeqRainDataPtrSetForWorksheet(CSubObj* worksheet, const std::string& text) {
    ForEachListed(worksheet, "WORK_ALT_SLOPE_PTR", [&](CSubObj* slope) { StormSeqRainDataPtrSetForSlope(slope, text); });
}

// Gives the one slope whose days and climate stand for the host; a plan takes two steps, through
// its worksheet to that worksheet's slope. A management set yields null, so callers test for it
// first.
CSubObj* StormSeqHostSlope(CSubObj* host) {
    if (CSubObj::IsType(host, "SLOPE")) return host;
    if (CSubObj::IsType(host, "WORKSHEET")) return WorksheetSlope(host);
    if (CSubObj::IsType(host, "PLAN")) return WorksheetSlope(ListedTarget("PLAN_WORK_SUMMARY_WORK_PTR", host));
    return nullptr;
}

// The result is 0 whatever the setup changed; the setup announces its changes itself.
int FnStormSeqSimDayObj(CAttr*, CSubObj* day) {
    StormSeqSimDaySetup(day);
    return 0;
}

int StormSeqSimDaySetup(CSubObj* day) {
    if (!day) return 0;
    CAttr* held = FindReported(day, kHeldChoice);
    // Read before HoldChoice overwrites it at the end, because the user-entered branch needs the
    // previous choice.
    const std::string old = TextAt(held, 0);
    const std::string choice = GetParamIfListed(kDayChoice, day) ? GetParamStr(kDayChoice, day, 0) : std::string();
    // A day object on the normal choice whose day values were never made stays without them.
    // FindOwnAttr is used for the test because Find could create the very parameter being looked
    // for.
    if (choice == kNormal && !day->FindOwnAttr("STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY")) {
        HoldChoice(held, choice);
        return 0;
    }
    // Called only so that the parameters exist; the branches below decide whether their values are
    // cleared.
    for (const char* name : kClearedFloats) Find(day, name);
    Find(day, kClearedFlags);
    for (const char* name : kKeptDayValues) FindReported(day, name);
    CAttr* rainData = FindReported(day, kRainData);
    if (choice == kNormal) {
        // The normal choice clears on every run, while the sequence branch below leaves the day
        // values as they are.
        ClearDayValues(day);
        if (rainData) rainData->SetEditable(false);
        PutText(rainData, kNone);
    } else if (choice == kSequence) {
        if (rainData) rainData->SetEditable(false);
        PutText(rainData, kNone);
    } else if (choice == kUserEntered) {
        // Only the user of a top-level profile enters rain data; a management set takes its
        // simulation control's.
        CSubObj* owner = LiveOwnerOf(day);
        // Editable only when the owner is a slope that nothing else owns; a slope inside a
        // worksheet or plan gets a locked field.
        if (rainData) rainData->SetEditable(CSubObj::IsType(owner, "SLOPE") && !LiveOwnerOf(owner));
        // Clears only on a switch to this choice. If the held text is NORMAL the values are
        // zeroed; on the next run the held text is already USER_ENTERED, so what the user has
        // typed since is kept.
        if (old != choice) {
            ClearDayValues(day);
            PutText(rainData, kNone);
        }
    }
    HoldChoice(held, choice);
    // The early return above does not come here, so a normal day object without day values causes
    // neither an invalidation nor a refresh of the views.
    day->CoreNotify(NOTIFY_ENTITY_INVALIDATE, day);
    if (CAttr* holder = day->GetOwnerAttr()) holder->NotifyViews();
    return 0;
}

int FnStormSeqSimDayModelChoice(CAttr*, CSubObj* day) {
    if (!day) return -1;
    CAttr* held = FindReported(day, kHeldChoice);
    CSubObj* set = LiveOwnerOf(day);
    // Only a management set's day object has its choice calculated. Elsewhere the stored choice
    // stands and 0 reports no change.
    if (!CSubObj::IsType(set, "MAN_SET_OBJ")) return 0;
    CSubObj* control = ListedTarget("MAN_SET_SIM_CNTRL_OBJ_PTR", set);
    if (!CSubObj::IsType(control, "SIMULATION_CONTROL_OBJ")) return -1;
    CSubObj* climate = ListedTarget("SIM_CNTRL_CLIMATE_PTR", control);
    CSubObj* singleStorm = ListedTarget("SIM_CNTRL_STORM_SEQUENCE_PTR", control);
    // The climate can override the choice and the single-storm object supplies it, so without
    // either one there is nothing to decide from.
    if (!CSubObj::IsType(climate, "CLIMATE") || !CSubObj::IsType(singleStorm, "SINGLE_STORM_EROSIVITY_OBJ")) return -1;
    const bool frozen = GetParamBool("CHOOSE_FROZEN_EI", climate, 0) == 1;
    const std::string choice = frozen ? std::string(kNormal) : GetParamStr(kModelChoice, singleStorm, 0);
    // The result of the synchronisation is ORed in, so a change in the sources counts as a change
    // of this function too.
    int result = choice == kSequence ? SingleStormSourceSync(singleStorm) : 0;
    const std::string rainText = choice == kUserEntered ? GetParamStr(kUserData, singleStorm, 0) : std::string(kNone);
    CAttr* choiceOut = FnOutput(kDayChoice, day);
    CAttr* rainOut = FnOutput(kRainData, day);
    if (choiceOut) {
        // Stored directly, not through PutText: the change is reported by the returned result
        // instead of being announced here.
        result |= choiceOut->SetStr(choice.c_str(), 0, 0, kVariantInterval, "");
        // The value follows the simulation control, so it cannot be edited on the day object.
        choiceOut->SetEditable(false);
    }
    if (rainOut) {
        result |= rainOut->SetStr(rainText.c_str(), 0, 0, kVariantInterval, "");
        rainOut->SetEditable(false);
    }
    HoldChoice(held, choice);
    return result;
}

int FnStormSeqErosivitySetDimension(CAttr*, CSubObj* day) {
    CSubObj* host = LiveOwnerOf(day);
    CAttr* days = nullptr;
    // A management set has its own day dimension; every other host is resolved to a slope first.
    // Without a day dimension the function fails with -1.
    if (CSubObj::IsType(host, "MAN_SET_OBJ"))
        days = GetParamIfListed("MAN_SET_DAY_IN_SIM", host);
    else if (CSubObj* slope = StormSeqHostSlope(host))
        days = GetParam("DAY_IN_SIM", slope);
    if (!days) return -1;
    CAttr* out = FnOutput("STORM_SEQ_EROS_DAY_IN_SIM", day);
    if (!out) return -1;
    const int count = days->GetSize();
    // Sized before the loop, which writes one entry for each day.
    out->SetDimSize(count);
    int result = 0;
    // The day numbers are copied, not counted afresh, so the labels agree with the host's whatever
    // number they start from.
    for (int i = 0; i < count; ++i) result |= CAttr::SetIntAt(out, days->GetIntAt(i, 0), i, 0);
    return result;
}

int FnStormSeqNormals(CAttr*, CSubObj* day) {
    CSubObj* host = LiveOwnerOf(day);
    NormalsHost from;
    if (CSubObj::IsType(host, "MAN_SET_OBJ")) {
        from.days = GetParamIfListed("MAN_SET_DAY_IN_SIM", host);
        from.climate = ListedTarget("MAN_SET_CLIMATE_PTR", host);
        from.start = WholeNumberAt(GetParamIfListed("MAN_SET_JULIAN_DAY_START_SIM", host), 0);
    } else if (CSubObj* slope = StormSeqHostSlope(host)) {
        from.days = GetParam("DAY_IN_SIM", slope);
        from.climate = ListedTarget("CLIMATE_PTR", slope);
        from.start = WholeNumberAt(GetParamIfListed("JULIAN_DAY_START_SIM", slope), 0);
        GetParamIfListed("SIM_DAY_EI", slope);
    } else {
        return -1;
    }
    // The three outputs are requested before the check for days and climate, so this happens even
    // when the function then returns 0.
    CAttr* precipOut = SizedOutput("STORM_SEQ_SIM_DAY_NORMAL_PRECIP", day);
    CAttr* erosivityOut = SizedOutput("STORM_SEQ_SIM_DAY_NORMAL_EROSIVITY", day);
    CAttr* densityOut = SizedOutput("STORM_SEQ_SIM_DAY_NORMAL_EROS_DENS", day);
    if (!from.days || !from.climate) return 0;
    struct Series {
        CAttr* out;
        const char* climateName;
        const char* unit;
    };
    // Each row pairs an output with the climate's yearly series behind it. The same unit serves
    // for reading and writing, so the numbers pass through in that unit.
    const Series series[] = {{precipOut, "DAILY_PRECIP", "U_INCH"},
                             {erosivityOut, "EI_DAILY_AMOUNT", "U_ENGLISH_EROS_STORM"},
                             {densityOut, "DAILY_EROSIVITY_DENSITY", "U_METRIC_EROS_PER_MM"}};
    const int count = from.days->GetSize();
    int result = 0;
    for (const Series& s : series) {
        CAttr* yearAttr = GetParamIfListed(s.climateName, from.climate);
        // A missing output or climate series drops only its own row; the other rows are still
        // filled.
        if (!s.out || !yearAttr) continue;
        const std::vector<double> year = AttrSeries(yearAttr, s.unit);
        // Starts with the no value everywhere, so a day that the climate series does not cover
        // keeps it.
        std::vector<double> values(static_cast<size_t>(count), kNoValueFloat);
        for (int i = 0; i < count; ++i) {
            // A negative index would turn into a huge number in the cast and fail the range test
            // as well. With a series of 365 values, index 364 is the last one copied.
            const size_t v = static_cast<size_t>(SimDayOfYear(from.start, i));
            if (v < year.size()) values[static_cast<size_t>(i)] = year[v];
        }
        result |= WriteValues(s.out, values, s.unit);
    }
    return result;
}

// Recomputes the stored multipliers of a storm sequence in files older than
// kMultiplierStoredVersion. A day object without a file, a newer file or another model choice is
// left untouched.
void StormSeqSimDayCleanupFn(CSubObj* day) {
    CSubObj* file = day ? day->GetFile() : nullptr;
    if (!file || file->GetDataScienceVersion() >= kMultiplierStoredVersion) return;
    CSubObj* singleStorm = GetRootSingleStormObj(LiveOwnerOf(day));
    if (!singleStorm || GetParamStr(kModelChoice, singleStorm, 0) != kSequence) return;
    CAttr* depth = Find(day, "STORM_SEQ_SIM_DAY_STORM_DEPTH");
    CAttr* erosivity = Find(day, "STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY");
    CAttr* density = Find(day, "STORM_SEQ_SIM_DAY_NORMAL_EROS_DENS");
    CAttr* multiplier = FindReported(day, "STORM_SEQ_SIM_DAY_EROS_DENS_MULT");
    if (!depth || !multiplier) return;
    for (int i = 0; i < depth->GetCount(); ++i) {
        const double e = ValueAt(erosivity, i, "U_METRIC_EROS_STORM", 0);
        // Days without a positive erosivity are skipped and keep the multiplier they have.
        if (!(e > kZeroBelow)) continue;
        // The erosivity that the normal density would give for this depth. With a density of 2 and
        // a depth of 25 mm it is 50, so a stored erosivity of 100 gives a multiplier of 2.
        const double g = ValueAt(density, i, "U_METRIC_EROS_PER_MM", 0) * ValueAt(depth, i, "U_MM", 0);
        // When the depth or the normal density is zero the product is too, and 0 is stored instead
        // of dividing by it.
        multiplier->SetFloat(g > kZeroBelow ? e / g : 0, i, 0, kVariantInterval, "U_NONE");
    }
}
