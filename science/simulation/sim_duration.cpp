// The simulation length of a slope: the years of its management layers, the search for the
// shortest length that every layer fits, the storm-sequence alignment, and the day axis
// written in one store. Every number read is truncated to a whole number first.
#include "science/simulation/sim_duration.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/seg_day_helpers.h"
#include "science/simulation/sim_cells.h"
#include "science/simulation/sim_params.h"
#include "science/common/constants.h"

namespace {

/// The largest day a date parameter holds; numbers read are kept within it, and so is the length.
constexpr int kMaxDay = 200000000;

/// GetParamStr of a choice the object may lack: empty then.
std::string OptionalChoice(const char* name, CSubObj* object) {
    return ParamListedFor(name, object) ? GetParamStr(name, object, 0) : std::string();
}

/// The output, or null when the parameter has been given another function (the alternative),
/// which calculates it then.
CAttr* OwnOutput(CAttr* output, CSubObj* slope) {
    return output && output->GetFn() && output->GetFn() != slope->CoreCurrentFn() ? nullptr : output;
}

/// A number as a whole number, truncated toward 0 and kept within kMaxDay either way; 0 for the
/// no value and what is not finite.
int Whole(double value) {
    if (!std::isfinite(value) || value == kNoValueFloat) return 0;
    return static_cast<int>(std::clamp(std::trunc(value), -double(kMaxDay), double(kMaxDay)));
}

/// The whole number at an index of an attribute; 0 when the attribute is missing.
int WholeAt(CAttr* attr, int index) {
    return attr ? Whole(attr->GetFloat(index, 0, kVariantInterval, nullptr)) : 0;
}

/// The day of the first operation of a management, OP_DATE[0]. A management without dated
/// operations (or none) has no first day: 0, and a note.
int FirstOpDay(CSubObj* management) {
    CAttr* dates = OptionalParam("OP_DATE", management);
    const int day = dates && dates->GetCount() > 0 ? dates->GetIntAt(0, 0) : kNoValueInt;
    if (day >= 0) return std::min(day, kMaxDay);
    const std::string name = management ? CSubObj::GetFilename(management) : std::string();
    AppMessageBox("MB_SIM_FIRST_DAY_NO_OPERATION", name.c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    return 0;
}

/// The management layers of a slope, their parameters looked up once per run.
class ManLayers {
public:
    explicit ManLayers(CSubObj* slope)
        : m_slope(slope),
          m_managements(OptionalParam("MAN_PTR", slope)),
          m_choices(OptionalParam("MAN_ROTATION_CHOICE", slope)),
          m_durations(OptionalParam("MAN_DURATION", slope)),
          m_offsets(OptionalParam("SLOPE_MAN_YRS_OFFSET", slope)) {}

    /// The number of layers: the entries of MAN_PTR.
    int Count() const { return m_managements ? m_managements->GetCount() : 0; }
    /// The rotation choice as stored ("YES", "NO", "NO_WITH_MERGE").
    std::string Choice(int i) const {
        return m_choices && i < m_choices->GetCount() ? m_choices->GetStr(i) : "";
    }
    bool Rotates(int i) const { return Choice(i) == "YES"; }
    /// The merged management of a "NO_WITH_MERGE" layer, else the layer's own.
    CSubObj* Management(int i) {
        if (Choice(i) != "NO_WITH_MERGE") return m_managements->GetObj(i);
        if (!m_merged) m_merged = OptionalParam("MERGE_MAN_PTR", m_slope);
        return m_merged ? m_merged->GetObj(i) : nullptr;
    }
    CSubObj* OwnManagement(int i) const { return m_managements->GetObj(i); }
    int Duration(int i) const { return WholeAt(m_durations, i); }
    /// The year offset, a negative one counting as 0.
    int Offset(int i) const { return std::max(0, WholeAt(m_offsets, i)); }
    /// MAN_JULIAN_DAY_FIRST_OP of a layer, looked up on first use; 0 when missing.
    int FirstOpDayOfYear(int i) {
        if (!m_firstOpDays) m_firstOpDays = OptionalParam("MAN_JULIAN_DAY_FIRST_OP", m_slope);
        return WholeAt(m_firstOpDays, i);
    }

private:
    CSubObj* m_slope;
    CAttr* m_managements;
    CAttr* m_choices;
    CAttr* m_durations;
    CAttr* m_offsets;
    CAttr* m_merged = nullptr;
    CAttr* m_firstOpDays = nullptr;
};

AcctPeriodYearsFn g_acctPeriodYears = nullptr;

/// The years that the slope's accounting period requires of the first layer; none before the
/// indices install their rule.
int AcctPeriodYears(CSubObj* slope) {
    return g_acctPeriodYears ? g_acctPeriodYears(slope) : 0;
}

/// The first and last rain dates of the slope's user-entered storms; false when its storms are
/// not user-entered, no rain data is named, or its date list is empty or undated.
bool UserStormDates(CSubObj* slope, int& first, int& last) {
    CSubObj* storms = OptionalPtr("STORM_SEQ_SIM_DAY_PTR", slope);
    if (!storms) return false;
    if (OptionalChoice("STORM_SEQ_SIM_DAY_MODEL_CHOICE", storms) != "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED")
        return false;
    return RainDataDates(storms, first, last);
}

/// Stores the layers' spans in days into DAY_IN_THIS_MAN in one store.
void WriteSpans(CAttr* spans, const std::vector<double>& days) {
    auto* numbers = dynamic_cast<CFloat*>(spans);
    if (numbers && !days.empty())
        numbers->SetFloats(days.data(), static_cast<int>(days.size()), 0, kVariantInterval, nullptr);
}

/// By cell: DAY_IN_SIM becomes a copy of the simulation's management set's days. -1 without a
/// simulation, a management set or its days, the outputs untouched. The simulation is asked
/// whether it is ready, with its messages, but its answer does not stop the copy.
int CopyDaysOfCells(CSubObj* slope, CAttr* axis) {
    CSubObj* simulation = SlopeSimulationObj(slope);
    if (simulation) SimObjReadyToCalc(simulation, 1, 0);
    CSubObj* set = OptionalPtr("SIM_MAN_SET_PTR", simulation);
    CAttr* setDays = OptionalParam("MAN_SET_DAY_IN_SIM", set);
    if (!setDays || !axis) return -1;
    DaysCopy(setDays, axis);
    return 1;
}

int ModelYear(int day) {
    int month = 0, dayOfMonth = 0, year = 0;
    DayToMonthDayYear(day, &month, &dayOfMonth, &year, false);
    return year;
}

}  // namespace

bool ParamListedFor(const char* name, CSubObj* object) {
    return object && ParamIsListed(name, ObjTypeFindByName(object->GetName()));
}

CAttr* OptionalParam(const char* name, CSubObj* object) {
    return ParamListedFor(name, object) ? GetParam(name, object) : nullptr;
}

CSubObj* OptionalPtr(const char* name, CSubObj* object) {
    return ParamListedFor(name, object) ? GetParamPtr(name, object) : nullptr;
}

bool RainDataDates(CSubObj* storms, int& first, int& last) {
    CSubObj* rain = OptionalPtr("STORM_SEQ_SIM_DAY_RAIN_DATA_OBJ_PTR", storms);
    CAttr* dates = OptionalParam("RAIN_DATA_DATE", rain);
    const int count = dates ? dates->GetCount() : 0;
    if (count == 0) return false;
    first = dates->GetIntAt(0, 0);
    last = dates->GetIntAt(count - 1, 0);
    return first != kNoValueInt && last != kNoValueInt;
}

int AlignFirstDay(int firstDay, int firstRain) {
    long long day = firstDay + static_cast<long long>(ModelYear(firstRain) - ModelYear(firstDay)) * kYearDays;
    if (day > firstRain) day -= kYearDays;
    return day < 0 ? PositiveMod(day, kYearDays) : static_cast<int>(std::min<long long>(day, kMaxDay));
}

int GrowToLastRain(int years, int step, int firstDay, int lastRain, int cap, bool& capped) {
    long long grown = years;
    while (firstDay + grown * kYearDays < lastRain) {
        if (grown + step > cap) {
            capped = true;
            return cap;
        }
        grown += step;
    }
    return static_cast<int>(grown);
}

int DaysCopy(CAttr* days, CAttr* axis) {
    if (!days || !axis) return 0;
    std::vector<int> values(days->GetCount());
    for (int k = 0; k < static_cast<int>(values.size()); ++k) values[k] = days->GetIntAt(k, 0);
    int resized = 0;
    if (axis->GetSize() != static_cast<int>(values.size())) {
        CEngineUpdateLock lock(AppEngine());
        axis->SetDimSize(static_cast<int>(values.size()));
        resized = 1;
    }
    return resized | StoreChanged(StoreDays(axis, values));
}

int StoreDays(CAttr* axis, const std::vector<int>& days) {
    const int count = static_cast<int>(days.size());
    if (auto* dates = dynamic_cast<CDate*>(axis))
        return dates->SetDates(days.data(), count, 0, kVariantInterval, nullptr);
    auto* numbers = dynamic_cast<CFloat*>(axis);
    if (!numbers) return -1;
    std::vector<double> values(days.begin(), days.end());
    return numbers->SetFloats(values.data(), count, 0, kVariantInterval, nullptr);
}

void WriteDayAxis(CAttr* axis, int years, int firstDay) {
    const int days = years * kYearDays;
    if (days <= 0) return;
    axis->SetDimSize(days);
    std::vector<int> values(days);
    std::iota(values.begin(), values.end(), firstDay);
    StoreDays(axis, values);
}

void ReportCapped(CSubObj* object, int cap) {
    const std::string name = CSubObj::GetFilename(object);
    AppMessageBox("MB_SIM_YEARS_CAPPED", name.c_str(), std::to_string(cap).c_str(), MSG_ONCE_PER_ARGS, 0);
}

void SimDurationSetAcctPeriodYears(AcctPeriodYearsFn years) { g_acctPeriodYears = years; }

int SimYearsMax(CSubObj* object) {
    COrvixCore* core = object ? object->GetCore() : nullptr;
    const char* text = core ? core->Titles().Lookup(kSimYearsMaxSetting, TITLE_SETTING) : nullptr;
    const int years = text ? TextToInt(text) : 0;
    return years >= 1 ? std::min(years, kMaxDay / kYearDays) : kSimYearsMaxDefault;
}

int FnSimulationDuration(CAttr*, CSubObj* slope) {
    CAttr* axisParam = GetOutputParam("DAY_IN_SIM");
    if (!axisParam) return -1;
    CAttr* axis = OwnOutput(axisParam, slope);
    CAttr* spans = OwnOutput(GetOutputParam("DAY_IN_THIS_MAN"), slope);
    CAttr* firstOpDay = OwnOutput(GetOutputParam("JULIAN_DAY_FIRST_OP_FIRST_MAN"), slope);
    const std::string approach = OptionalChoice("SLOPE_APPROACH", slope);
    OptionalParam("SLOPE_SIM_HAS_CHANGED", slope);
    if (approach == "SLOPE_APPROACH_BY_CELL") return CopyDaysOfCells(slope, axis);

    OptionalParam("MAN_LAYER", slope);
    ManLayers layers(slope);
    const int count = layers.Count();
    std::vector<int> years(count);
    int cycle = 1;
    bool allRotate = true;
    for (int i = 0; i < count; ++i) {
        CAttr* least = OptionalParam("DURATION_IN_MAN_MIN", layers.Management(i));
        years[i] = std::max(layers.Duration(i), WholeAt(least, 0));
        if (i == 0) years[i] = std::max(years[i], AcctPeriodYears(slope));
        if (years[i] < 1) years[i] = 1;
        cycle = std::max(cycle, years[i]);
        if (!layers.Rotates(i)) allRotate = false;
    }
    const int cap = SimYearsMax(slope);
    bool capped = false;
    int simYears = SearchYears(cycle, 20, cap, capped, [&](int length) {
        for (int i = 0; i < count; ++i)
            if (layers.Rotates(i) ? length % years[i] != 0 : years[i] > length) return false;
        return true;
    });

    int firstDay = 0;
    std::vector<double> spanDays(count);
    for (int p = 0; p < count; ++p) {
        const long long offset = layers.Rotates(p) ? 0 : static_cast<long long>(layers.Offset(p)) * kYearDays;
        spanDays[p] = static_cast<double>(years[p]) * kYearDays + static_cast<double>(offset);
        if (p > 0) continue;
        const int julian = layers.FirstOpDayOfYear(0);
        if (firstOpDay) firstOpDay->SetFloat(julian, 0, 0, kVariantInterval, nullptr);
        firstDay = static_cast<int>(std::min<long long>(FirstOpDay(layers.Management(0)) + offset, kMaxDay));
    }
    if (spans) WriteSpans(spans, spanDays);

    const std::string title = slope->GetTitle();
    const bool internalProfile =
        title.find("Profile") != std::string::npos && title.find("internal") != std::string::npos;
    int firstRain = 0, lastRain = 0;
    if (!internalProfile && UserStormDates(slope, firstRain, lastRain)) {
        firstDay = AlignFirstDay(firstDay, firstRain);
        simYears = GrowToLastRain(simYears, allRotate ? simYears : 1, firstDay, lastRain, cap, capped);
    }
    if (capped) ReportCapped(slope, cap);
    if (axis) WriteDayAxis(axis, simYears, firstDay);
    return 1;
}

int FnSimulationDuration2(CAttr*, CSubObj* slope) {
    CAttr* axis = GetOutputParam("DAY_IN_SIM");
    CAttr* spans = GetOutputParam("DAY_IN_THIS_MAN");
    ManLayers layers(slope);
    const int count = layers.Count();
    int cycle = 1;
    for (int i = 0; i < count; ++i)
        if (layers.Rotates(i)) cycle = std::max(cycle, layers.Duration(i));
    const int cap = SimYearsMax(slope);
    bool capped = false;
    const int simYears = SearchYears(cycle, 0, cap, capped, [&](int length) {
        for (int i = 0; i < count; ++i) {
            const std::string choice = layers.Choice(i);
            if (choice == "YES" && length % std::max(1, layers.Duration(i)) != 0) return false;
            if ((choice == "NO" || choice == "NO_WITH_MERGE") &&
                length < static_cast<long long>(layers.Duration(i)) + layers.Offset(i))
                return false;
        }
        return true;
    });
    if (capped) ReportCapped(slope, cap);
    if (!axis) return -1;
    const int days = simYears * kYearDays;

    std::vector<double> spanDays(count);
    for (int i = 0; i < count; ++i) {
        const std::string choice = layers.Choice(i);
        if (choice == "YES")
            spanDays[i] = static_cast<double>(layers.Duration(i)) * kYearDays;
        else if (choice == "NO" || choice == "NO_WITH_MERGE")
            spanDays[i] = days;
        else
            spanDays[i] = spans ? spans->GetFloat(i, 0, kVariantInterval, nullptr) : 0;
    }
    if (spans) WriteSpans(spans, spanDays);

    const std::string first = count > 0 ? layers.Choice(0) : "";
    int firstDay = 0;
    if (first == "YES") {
        firstDay = FirstOpDay(layers.OwnManagement(0));
    } else if (first == "NO") {
        const long long day =
            FirstOpDay(layers.OwnManagement(0)) - static_cast<long long>(layers.Offset(0)) * kYearDays;
        firstDay = day < 0 ? PositiveMod(day, kYearDays) : static_cast<int>(day);
    } else if (first == "NO_WITH_MERGE") {
        firstDay = FirstOpDay(layers.Management(0));
    }
    WriteDayAxis(axis, simYears, firstDay);
    return 1;
}
