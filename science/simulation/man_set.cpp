// Management sets: the set of a simulation found or made by name and filled once, its calendar
// (start days, the years every instance fits, the storm alignment, the day list, gully resets),
// the management day of each simulation day, the storm events and their return periods, and the
// management days of a combination.
#include "science/simulation/man_set.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_duration.h"
#include "science/simulation/sim_params.h"

namespace {

// Finds or builds the management set a simulation runs on, the calendar in which the managements
// of its cells are lined up day by day. FnSimManSetPtr names the set after control, climate and
// the distinct instance keys, reuses an open set of that name, and otherwise renames a fresh one
// and has ManSetFill store its instances, start offsets, years and days. The FnManSet functions
// work on a set already filled: the day index uses its offsets and day list, the storm functions
// its control and storm-sequence object. FnManInstanceDayInMan sizes the management days of a
// combination.
constexpr const char* kInstanceFolder = "management-instances\\";
constexpr const char* kSetFolder = "management-sets\\";
/// Open mode of a set: the open object of the name, else a new one (FO_REUSE | FO_CLONE_MARK).
constexpr int kSetOpenFlags = 513;
/// The rename of an open file object, its references carried along.
constexpr int kRenameFlags = 17;
constexpr const char* kNormal = "SINGLE_STORM_MODEL_CHOICE_NORMAL";
constexpr const char* kSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
constexpr const char* kUserEntered = "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED";

bool IsNullEntry(const std::string& name) {
    return StrEqualNoCase(name, "#ENTRY_NONE") || StrEqualNoCase(name, "#ENTRY_NULL");
}

// Turns the file name management-instances\MAN=corn DUR=1 into the key MAN=corn DUR=1; a text
// without a backslash is returned whole.
std::string AfterLastBackslash(const std::string& text) {
    const size_t slash = text.rfind('\\');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

/// The distinct instances of the simulation's cells with their cells counted, sorted by key as
/// bytes; false when a key names no instance or no cell has a key.
bool CollectInstances(CSubObj* simulation, std::vector<ManSetInstance>& found, std::vector<CSubObj*>& objects) {
    CAttr* cells = GetParam("SIM_CELL_PTR", simulation);
    std::vector<std::pair<ManSetInstance, CSubObj*>> met;
    for (int c = 0, n = cells ? cells->GetCount() : 0; c < n; ++c) {
        if (IsNullEntry(AfterLastBackslash(cells->GetStr(c)))) continue;
        CSubObj* cell = cells->GetObj(c);
        CAttr* file = cell ? GetParam("CELL_MAN_INSTANCE_FILE_PTR", cell) : nullptr;
        const std::string key = AfterLastBackslash(TextAt(file, 0));
        if (key.empty() || IsNullEntry(key)) continue;
        auto same = std::find_if(met.begin(), met.end(), [&](const auto& m) { return m.first.key == key; });
        if (same != met.end()) {
            ++same->first.cells;
            continue;
        }
        CSubObj* instance = ObjectAt(file, 0);
        // One key without an object fails the whole collection; found and objects are still
        // untouched then, as both are filled only at the end.
        if (!instance) return false;
        ManSetInstance use;
        use.key = key;
        met.emplace_back(use, instance);
    }
    if (met.empty()) return false;
    // Makes the order depend on the keys alone and not on the order of the cells.
    // ManSetBaseInstance relies on this, as it settles ties by position.
    std::sort(met.begin(), met.end(), [](const auto& a, const auto& b) { return a.first.key < b.first.key; });
    for (auto& [use, instance] : met) {
        found.push_back(use);
        objects.push_back(instance);
    }
    return true;
}

/// The instance's duration, rotation, delay, start day and first operation day, read as inputs.
void ReadInstance(CSubObj* instance, ManSetInstance& use) {
    const int years = WholeOr(GetParam("MAN_INSTANCE_MAN_DURATION", instance), 0, nullptr, 0);
    use.delay = std::max(0, WholeOr(GetParam("MAN_INSTANCE_MAN_YRS_DELAY", instance), 0, nullptr, 0));
    use.rotation = TextAt(GetParam("MAN_INSTANCE_MAN_ROTATION_CHOICE", instance), 0);
    CSubObj* management = GetParamPtr("MAN_INSTANCE_MAN_PTR", instance);
    use.firstOpDayOfYear = management ? WholeOr(GetParam("JULIAN_DAY_FIRST_OP", management), 0, nullptr, 0) : 0;
    const int firstOp = management ? IntAt(GetParam("OP_DATE", management), 0, 0) : 0;
    // The no value would spoil the day arithmetic below, so a management without a readable first
    // date starts at day 0.
    const int first = firstOp == kNoValueInt ? 0 : firstOp;
    // At least 1, because ManSetYears takes a remainder by it and a duration of 0 would be a
    // division by zero.
    use.duration = std::max(1, years);
    const long long delayed = first + static_cast<long long>(use.delay) * kYearDays;
    if (use.rotation == "YES") {
        // A delay moves the start only inside a rotation of more than one year: with 3 years and a
        // first operation on day 100, delay 1 starts at 100 + kYearDays, while delay 3 starts at
        // 100.
        use.startDay = years > 1 && use.delay < years ? static_cast<int>(delayed) : first;
    } else if (use.rotation == "NO") {
        // Without rotation the delay years are added in front, so 2 years with delay 1 occupy 3
        // years and start one year later.
        use.duration += use.delay;
        use.startDay = static_cast<int>(delayed);
    } else {
        use.startDay = first;
    }
}

/// The first and last dates of the rain data of the set's storm-sequence day object, when the
/// control's storms are entered by the user; false otherwise.
bool UserRainDates(CSubObj* set, CSubObj* storms, int& first, int& last) {
    const std::string choice = storms ? GetParamStr("SINGLE_STORM_MODEL_CHOICE", storms, 0) : kNormal;
    if (choice != kUserEntered) return false;
    return RainDataDates(OptionalPtr("MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR", set), first, last);
}

/// Whether an operation of the management disturbs the surface deeper than nothing and over
/// more than the reset portion: the first disturbing process of each operation is looked at.
bool HasGullyReset(CSubObj* management, double portion) {
    CAttr* operations = management ? GetParam("OP_PTR", management) : nullptr;
    for (int r = 0, n = operations ? operations->GetCount() : 0; r < n; ++r) {
        CSubObj* operation = operations->GetObj(r);
        CAttr* processes = operation ? GetParam("OP_PROCESS_PTR", operation) : nullptr;
        for (int p = 0, m = processes ? processes->GetCount() : 0; p < m; ++p) {
            if (processes->GetStr(p) != "OP_PROCESS_DISTURB_SURF") continue;
            CSubObj* process = processes->GetObj(p);
            const double depth = ValueAt(GetParam("OP_INCORP_DEPTH", process), 0, "U_INCH", 0);
            const double disturbed = ValueAt(GetParam("OP_PERC_SURF_DIST", process), 0, "U_PERCENT", 0);
            if (depth > kZeroBelow && disturbed > portion) return true;
            break;
        }
    }
    return false;
}

int StoreText(CAttr* attr, const std::string& text, int index = 0) {
    return attr ? StoreChanged(attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr)) : 0;
}

/// The empty text in every entry of the simulation's set pointer.
int ClearSetPointer(CAttr* pointer) {
    int result = 0;
    for (int i = 0, n = pointer ? pointer->GetCount() : 0; i < n; ++i) result |= StoreText(pointer, "", i);
    return result;
}

/// The simulation has its entries switch and it is off.
bool EntriesNotDone(CSubObj* simulation) {
    return GetParam("SIM_ENTRIES_DONE", simulation) && GetParamBool("SIM_ENTRIES_DONE", simulation, 0) == 0;
}

CAttr* SetParam(const char* name, CSubObj* set) { return ParamIn(name, set, false); }

/// The set's storm choice: -1 without its control, storm sequence or storm-sequence day object.
int StormChoice(CSubObj* set, std::string& choice) {
    CSubObj* control = GetParamPtr("MAN_SET_SIM_CNTRL_OBJ_PTR", set);
    CSubObj* storms = control ? GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", control) : nullptr;
    CSubObj* day = OptionalPtr("MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR", set);
    if (!storms || !day) return -1;
    choice = GetParamStr("SINGLE_STORM_MODEL_CHOICE", storms, 0);
    return 0;
}

}  // namespace

int ManSetYears(const std::vector<ManSetInstance>& instances, int cap, bool& capped) {
    int longest = 1;
    for (const ManSetInstance& use : instances) longest = std::max(longest, use.duration);
    return SearchYears(longest, 20, cap, capped, [&](int years) {
        // An instance that rotates needs the span to be a whole multiple of its duration, any
        // other only has to fit in it. With rotating durations 2 and 3 and a fixed one of 4, a
        // span of 4 fails on the 3, and 6 passes.
        for (const ManSetInstance& use : instances)
            if (use.Rotates() ? years % use.duration != 0 : use.duration > years) return false;
        return true;
    });
}

int ManSetBaseInstance(const std::vector<ManSetInstance>& instances) {
    // The strict comparison below gives ties to the lowest index: cell counts 2, 5, 5 choose index
    // 1. An empty list also returns 0, so the caller has to make sure there is an entry to index.
    int base = 0;
    for (int i = 1; i < static_cast<int>(instances.size()); ++i)
        if (instances[i].cells > instances[base].cells) base = i;
    return base;
}

int ManSetStartIndex(int p, int o) {
    // Shifts p by whole years until it lies between o and o + kYearDays, both ends included, and
    // returns the distance from o. If kYearDays is 365, p = 10 with o = 100 moves up one year to
    // 375 and gives 275; p = 900 moves down two years to 170 and gives 70. A start exactly one
    // year after o stays there and gives kYearDays, not 0.
    long long day = p;
    if (day < o) day += kYearDays * ((o - day - 1) / kYearDays + 1);
    if (day > o + kYearDays) day -= kYearDays * ((day - o - kYearDays - 1) / kYearDays + 1);
    return static_cast<int>(day - o);
}

int ManSetManDay(int i, int s, int years) {
    // Day s of the simulation is day 0 of the management, and the days before it fall at the end
    // of the cycle. With 365 days a year, s = 275 and 2 years, day 0 gives -275 modulo 730, which
    // is 455.
    return PositiveMod(static_cast<long long>(i) - s, kYearDays * std::max(1, years));
}

// Takes the keys by value because it sorts its own copy. Keys b and a give the same ending,
// MAN_INST=a+b, as a and b, so simulations with equal control, climate and instances share one
// set.
std::string ManSetName(const std::string& control, const std::string& climate, std::vector<std::string> keys) {
    std::sort(keys.begin(), keys.end());
    std::string name = std::string(kSetFolder) + "CNTRL=" + control + ":CLIM=" + climate + ":MAN_INST=";
    for (size_t i = 0; i < keys.size(); ++i) name += (i ? "+" : "") + keys[i];
    return name;
}

int FnSimManSetPtr(CAttr*, CSubObj* simulation) {
    CAttr* output = FnOutput("SIM_MAN_SET_PTR", simulation);
    CFileSys* files = simulation ? simulation->CoreFiles() : nullptr;
    if (!output || !files) return -1;
    if (EntriesNotDone(simulation)) {
        SimNotReadyReport(simulation);
        return ClearSetPointer(output);
    }
    CEngineUpdateLock lock(AppEngine());
    if (!SimObjReadyToCalc(simulation, 0, 1)) {
        SimNotReadyReport(simulation);
        return ClearSetPointer(output);
    }
    CSubObj* control = GetParamPtr("SIM_CNTRL_OBJ_PTR", simulation);
    if (control && StrEqualNoCase(GetParamStr("SIM_CNTRL_GENERAL_TYPE", control, 0), "SIM_GENERAL_TYPE_ONE_DAY"))
        return 0;
    std::vector<ManSetInstance> instances;
    std::vector<CSubObj*> objects;
    if (!CollectInstances(simulation, instances, objects)) return -1;
    std::vector<std::string> keys;
    for (const ManSetInstance& use : instances) keys.push_back(use.key);
    CSubObj* climate = GetParamPtr("SIM_CLIMATE_PTR", simulation);
    const std::string name = ManSetName(control ? ObjShortName(CSubObj::GetFilename(control)) : "",
                                        climate ? ObjShortName(CSubObj::GetFilename(climate)) : "", keys);
    // An open set of this name is taken as already filled, so it is only opened again and pointed
    // to, without another ManSetFill.
    if (files->FindOpenFile(StrToLower(name).c_str())) {
        files->FileOpen(name.c_str(), kSetOpenFlags, nullptr);
        return StoreText(output, name);
    }
    // Opens the folder's model entry, which is then renamed to the wanted name. The object is
    // looked up again under that name and not used through the model pointer.
    CFileObj* model = files->FileOpen((std::string(kSetFolder) + "#ENTRY_MODEL").c_str(), kSetOpenFlags, nullptr);
    if (!model) return -1;
    files->ReplaceReferences(name, model->GetFullName(), kRenameFlags);
    CFileObj* set = files->FindOpenFile(name.c_str());
    if (!set) return -1;
    int result = StoreText(output, name);
    // ManSetFill stores the climate but not the control, and StormChoice reads the control from
    // the set, so it is stored here.
    result |= StoreText(SetParam("MAN_SET_SIM_CNTRL_OBJ_PTR", set), TextAt(GetParam("SIM_CNTRL_OBJ_PTR", simulation), 0));
    const int filled = ManSetFill(set, simulation);
    // A negative result must not reach the OR, which would mix its bits with the change flags.
    return filled < 0 ? -1 : result | filled;
}

int ManSetFill(CSubObj* set, CSubObj* simulation) {
    if (!set || !simulation) return -1;
    if (EntriesNotDone(simulation)) return 0;
    CEngineUpdateLock lock(AppEngine());
    int result = StoreText(SetParam("MAN_SET_CLIMATE_PTR", set), TextAt(GetParam("SIM_CLIMATE_PTR", simulation), 0));
    std::vector<ManSetInstance> instances;
    std::vector<CSubObj*> objects;
    if (!CollectInstances(simulation, instances, objects)) return -1;
    const int n = static_cast<int>(instances.size());
    bool anyNo = false;
    for (int i = 0; i < n; ++i) {
        ReadInstance(objects[i], instances[i]);
        anyNo = anyNo || instances[i].rotation == "NO";
    }

    CAttr* pointers = SetParam("MAN_SET_MAN_INSTANCE_PTR", set);
    if (pointers) {
        pointers->SetDimSize(n);
        for (int i = 0; i < n; ++i) result |= StoreText(pointers, kInstanceFolder + instances[i].key, i);
    }
    // Indexing is valid because CollectInstances fails on an empty list. The instance with the
    // highest cell count sets the first day, from which the offsets of the others are counted.
    const ManSetInstance& base = instances[ManSetBaseInstance(instances)];
    int firstDay = base.startDay;
    if (CAttr* julian = SetParam("MAN_SET_JULIAN_DAY_START_SIM", set))
        result |= StoreChanged(julian->SetFloat(base.firstOpDayOfYear, 0, 0, kVariantInterval, nullptr));
    std::vector<double> starts(n);
    // The base instance itself gets 0, and each other one a value from 0 to kYearDays.
    for (int i = 0; i < n; ++i) starts[i] = ManSetStartIndex(instances[i].startDay, firstDay);
    if (CAttr* startIndex = SetParam("MAN_SET_SIM_DAY_INDEX_START_MAN", set)) result |= WriteValues(startIndex, starts, nullptr);

    const int cap = SimYearsMax(set);
    bool capped = false;
    int years = ManSetYears(instances, cap, capped);
    CSubObj* control = GetParamPtr("SIM_CNTRL_OBJ_PTR", simulation);
    CSubObj* storms = control ? GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", control) : nullptr;
    int firstRain = 0, lastRain = 0;
    // The rain dates may move the first day and lengthen the span, so this has to come before the
    // day list is written.
    if (UserRainDates(set, storms, firstRain, lastRain)) {
        firstDay = AlignFirstDay(firstDay, firstRain);
        years = GrowToLastRain(years, anyNo ? 1 : years, firstDay, lastRain, cap, capped);
    }
    if (capped) ReportCapped(set, cap);
    if (CAttr* days = SetParam("MAN_SET_DAY_IN_SIM", set)) {
        CEngineUpdateLock resize(AppEngine());
        WriteDayAxis(days, years, firstDay);
        result |= 1;
    }

    // Without a storm object the portion is 0, so any disturbance deeper than kZeroBelow with some
    // surface disturbed marks the instance as having a gully reset.
    const double portion = storms ? ValueAt(GetParam("SINGLE_STORM_TILLAGE_RESET_PORTION", storms), 0, "U_PERCENT", 0) : 0;
    if (CAttr* resets = SetParam("MAN_SET_MAN_INSTANCE_HAS_GULLY_RESET", set)) {
        resets->SetDimSize(n);
        for (int i = 0; i < n; ++i)
            result |= StoreChanged(CAttr::SetIntAt(
                resets, HasGullyReset(GetParamPtr("MAN_INSTANCE_MAN_PTR", objects[i]), portion) ? 1 : 0, i, 0));
    }
    return result;
}

int FnManSetManDayIndexInSim(CAttr*, CSubObj* set) {
    CAttr* output = SizedOutput("MAN_SET_MAN_DAY_INDEX_IN_SIM");
    if (!output || !set) return -1;
    CAttr* instances = GetParam("MAN_SET_MAN_INSTANCE_PTR", set);
    CAttr* starts = GetParam("MAN_SET_SIM_DAY_INDEX_START_MAN", set);
    CAttr* simDays = GetParam("MAN_SET_DAY_IN_SIM", set);
    const int count = instances ? instances->GetCount() : 0;
    const int days = simDays ? simDays->GetCount() : 0;
    if (count == 0) return 0;
    CBulkWrite write(output, nullptr);
    std::vector<double> values(days);
    for (int b = 0; b < count; ++b) {
        CSubObj* instance = instances->GetObj(b);
        const int years = instance ? WholeOr(GetParam("MAN_INSTANCE_MAN_DURATION", instance), 0, nullptr, 0) : 0;
        const int start = WholeOr(starts, b, nullptr, 0);
        // A rotation started a number of years into itself begins at that year's first day.
        const int delay = instance ? WholeOr(GetParam("MAN_INSTANCE_MAN_YRS_DELAY", instance), 0, nullptr, 0) : 0;
        // The conditions match those under which ReadInstance delays a rotation's start day. With
        // 3 years and delay 1 the start is moved back by kYearDays, so the simulation day at start
        // falls on management day kYearDays, the first of the second year.
        const bool phased = instance && TextAt(GetParam("MAN_INSTANCE_MAN_ROTATION_CHOICE", instance), 0) == "YES" &&
                            years > 1 && delay > 0 && delay < years;
        for (int i = 0; i < days; ++i) values[i] = ManSetManDay(i, start - (phased ? delay * kYearDays : 0), years);
        write.Column(b, values);
    }
    return write.Done();
}

int FnManSetStormEventDate(CAttr*, CSubObj* set) {
    CAttr* output = FnOutput("MAN_SET_STORM_EVENT_DATE", set);
    std::string choice;
    if (!output || StormChoice(set, choice) < 0) return -1;
    std::vector<int> dates;
    // The list written is never empty: normal storms, or a sequence without a wet day, leave one
    // entry holding the no value.
    if (choice == kNormal) {
        dates.push_back(kNoValueInt);
    } else if (choice == kSequence || choice == kUserEntered) {
        CSubObj* day = OptionalPtr("MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR", set);
        CAttr* simDays = GetParam("STORM_SEQ_EROS_DAY_IN_SIM", day);
        CAttr* depths = GetParam("STORM_SEQ_SIM_DAY_STORM_DEPTH", day);
        // Only days with a depth above kZeroBelow count as events, so depths 0, 1.2, 0, 0.8 on
        // days 10 to 13 give the dates 11 and 13.
        for (int i = 0, n = simDays ? simDays->GetCount() : 0; i < n; ++i)
            if (ValueAt(depths, i, nullptr, 0) > kZeroBelow) dates.push_back(IntAt(simDays, i, kNoValueInt));
        if (dates.empty()) dates.push_back(kNoValueInt);
    } else {
        return 0;
    }
    const bool resized = output->GetCount() != static_cast<int>(dates.size());
    if (resized) output->SetDimSize(static_cast<int>(dates.size()));
    const int stored = StoreDays(output, dates);
    return (resized ? 1 : 0) | StoreChanged(stored);
}

int FnManSetStormEventReturnPeriod(CAttr*, CSubObj* set) {
    CAttr* output = SizedOutput("MAN_SET_STORM_EVENT_RETURN_PERIOD");
    std::string choice;
    if (!output || StormChoice(set, choice) < 0) return -1;
    if (choice == kNormal || choice == kUserEntered) return WriteEvery(output, kNoValueFloat, nullptr);
    if (choice != kSequence) return 0;
    CAttr* dates = GetParam("MAN_SET_STORM_EVENT_DATE", set);
    const int count = std::min(output->GetCount(), dates ? dates->GetCount() : 0);
    std::vector<double> periods(count);
    for (int i = 0; i < count; ++i) {
        // The output is also the input here: periods already entered are kept, while the no value
        // and anything below kZeroBelow become 0.
        const double typed = ValueAt(output, i, "U_YEARS", kNoValueFloat);
        periods[i] = typed == kNoValueFloat || typed < kZeroBelow ? 0 : typed;
    }
    return WriteValues(output, periods, "U_YEARS");
}

// One storm event at a time carries a return period; 0 typed sets every event's to 0.
void InterlockManSetRunoffEventReturnPeriod(CAttr* changed, CSubObj*) {
    if (!changed) return;
    const int entry = changed->GetCurIndex(0);
    const double typed = ValueAt(changed, entry, "U_YEARS", kNoValueFloat);
    if (typed == kNoValueFloat || (typed < 0)) return;
    // With three events and 10 years typed for the second, the list becomes no value, 10, no
    // value; typing 0 gives 0, 0, 0.
    std::vector<double> periods(changed->GetCount(), typed > 0 ? kNoValueFloat : 0);
    if (typed > 0 && entry >= 0 && entry < static_cast<int>(periods.size())) periods[entry] = typed;
    WriteValues(changed, periods, "U_YEARS");
}

int FnManInstanceDayInMan(CAttr*, CSubObj* combo) {
    CAttr* output = FnOutput("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    if (!output || !combo) return -1;
    if (GetParamStr("COMBO_TYPE", combo, 0) == "COMBO_TYPE_EXTERNAL") return 0;
    CSubObj* instance = GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo);
    if (!CSubObj::IsType(instance, "MAN_INSTANCE_OBJ")) return 0;
    const bool oneDay = StrEqualNoCase(GetParamStr("COMBO_SIM_GENERAL_TYPE", combo, 0), "SIM_GENERAL_TYPE_ONE_DAY");
    const int years = WholeOr(GetParam("MAN_INSTANCE_MAN_DURATION", instance), 0, nullptr, 0);
    // Two years give 2 * kYearDays entries, and a duration of 0 still gives one year.
    // FnManDayTillTrans in combo_till_trans.cpp takes the number of its daily masses from this
    // size.
    const int days = oneDay ? 1 : kYearDays * std::max(1, years);
    if (output->GetCount() != days) output->SetDimSize(days);
    FnIndexFromOne(output);
    return 1;
}
