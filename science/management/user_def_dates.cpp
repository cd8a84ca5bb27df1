// The reporting periods of a slope chosen by the user (calendar years, quarters, months, or
// periods that entered dates open and close), the check of those dates, and the slope's and
// segments' daily results summed over each period. Days are model days of 365-day years.
#include "science/management/user_def_dates.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"

namespace {

constexpr const char* kByUser = "USER_DEF_TIME_APPROACH_BY_USER";
constexpr int kNoDay = -100000000;
/// The day of the year on which each month ends, and each month's length.
constexpr int kMonthEnds[12] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kQuarterStarts[4] = {1, 91, 182, 274};
constexpr int kQuarterEnds[4] = {90, 181, 273, 365};

std::vector<int> Days(CAttr* attr) {
    std::vector<int> days;
    for (int i = 0, n = attr ? attr->GetCount() : 0; i < n; ++i) days.push_back(attr->GetIntAt(i, 0));
    return days;
}

std::string Approach(CSubObj* slope) { return GetParamStr("USER_DEF_TIME_APPROACH", slope, 0); }

struct Periods {
    std::vector<int> starts, ends;
};

/// The periods that the START and END controls give, as day indexes: two passes over the days
/// for a rotation (a period left open closes in the second), one otherwise (a period left open
/// ends on the last day).
Periods ControlPeriods(CSubObj* slope, const std::vector<int>& days, bool rotation) {
    CAttr* dates = GetParam("USER_DEF_CONTROL_DATE", slope);
    CAttr* controls = GetParam("USER_DEF_CONTROL", slope);
    // The first control row of each date; a later row of the same date is never looked at.
    std::unordered_map<int, std::string> controlOn;
    for (int k = 0, n = dates ? dates->GetCount() : 0; k < n; ++k)
        controlOn.emplace(dates->GetIntAt(k, 0), TextAt(controls, k));
    const int count = static_cast<int>(days.size());
    Periods periods;
    std::set<int> started, ended;
    auto addEnd = [&](int v) {
        if (ended.insert(v).second) periods.ends.push_back(v);
    };
    bool open = false;
    for (int pass = 0; pass < (rotation ? 2 : 1); ++pass) {
        for (int v = 0; v < count; ++v) {
            const auto control = controlOn.find(days[v]);
            if (control == controlOn.end()) continue;
            if (control->second == "USER_DEF_CONTROL_START") {
                if (open) addEnd(v == 0 ? count - 1 : v - 1);
                if (started.insert(v).second) periods.starts.push_back(v);
                open = true;
            } else if (control->second == "USER_DEF_CONTROL_END") {
                if (open) addEnd(v);
                open = false;
            }
        }
        if (!rotation && open) {
            periods.ends.push_back(count - 1);
            open = false;
        }
    }
    // A start whose end was skipped as a duplicate ends on the last day.
    for (int& start : periods.starts) start = days[start];
    for (int& end : periods.ends) end = days[end];
    periods.ends.resize(periods.starts.size(), days.empty() ? kNoDay : days.back());
    return periods;
}

/// The calendar periods of an approach over Y years from year0; false for a text that is none.
bool CalendarPeriods(const std::string& approach, int year0, int years, Periods& periods) {
    for (int y = 0; y < years; ++y) {
        const int base = 365 * (year0 + y);
        if (approach == "USER_DEF_TIME_APPROACH_BY_CAL_YR") {
            periods.starts.push_back(base + 1);
            periods.ends.push_back(base + 365);
        } else if (approach == "USER_DEF_TIME_APPROACH_BY_QUARTER") {
            for (int q = 0; q < 4; ++q) {
                periods.starts.push_back(base + kQuarterStarts[q]);
                periods.ends.push_back(base + kQuarterEnds[q]);
            }
        } else if (approach == "USER_DEF_TIME_APPROACH_BY_MONTH") {
            for (int m = 0; m < 12; ++m) {
                const int before = m == 0 ? 0 : kMonthEnds[m - 1];
                periods.starts.push_back(base + before + 1);
                periods.ends.push_back(base + before + kMonthDays[m]);
            }
        } else {
            return false;
        }
    }
    return approach == "USER_DEF_TIME_APPROACH_BY_CAL_YR" || approach == "USER_DEF_TIME_APPROACH_BY_QUARTER" ||
           approach == "USER_DEF_TIME_APPROACH_BY_MONTH";
}

/// Stores the periods: the start dates sized to them, each segment's ends repeating the ends.
int StorePeriods(CAttr* startOut, const Periods& periods, int segments) {
    const int count = static_cast<int>(periods.starts.size());
    const bool resized = startOut->GetCount() != count;
    if (resized) startOut->SetDimSize(count);
    int result = resized ? 1 : 0;
    auto* starts = dynamic_cast<CDate*>(startOut);
    auto* ends = dynamic_cast<CDate*>(SizedOutput("USER_DEF_END_DATE"));
    auto* segEnds = dynamic_cast<CDate*>(SizedOutput("USER_DEF_SEG_END_DATE"));
    if (!starts || !ends || !segEnds) return -1;
    result |= std::max(0, starts->SetDates(periods.starts.data(), count, 0, kVariantInterval, nullptr));
    result |= std::max(0, ends->SetDates(periods.ends.data(), count, 0, kVariantInterval, nullptr));
    for (int s = 0; s < segments; ++s)
        result |= std::max(0, segEnds->SetDates(periods.ends.data(), count, s, kVariantInterval, nullptr));
    return result;
}

/// Finds the period holding a day from the carried index on (wrapping around the periods); the
/// index is left on the period found, or where the search began; false when none holds it.
bool FindPeriod(const std::vector<int>& starts, const std::vector<int>& ends, int first, int last, int day,
                int& carried) {
    const int count = static_cast<int>(starts.size());
    for (int tried = 0; tried < count; ++tried) {
        const int s = starts[carried], e = ends[carried];
        // A period of one day holds that day; one that starts after it ends wraps round.
        const bool holds = s < e ? s <= day && day <= e : s == e ? day == s
                                                             : (first <= day && day <= e) || (s <= day && day <= last);
        if (holds) return true;
        carried = carried + 1 == count ? 0 : carried + 1;
    }
    return false;
}

/// A daily input summed over the periods: its sums, no value for a period of a day without a
/// value or for every period when the input is missing.
struct DailySum {
    const char* input;
    const char* output;
    const char* unit;
};

const DailySum kSlopeSums[] = {
    {"SLOPE_SIM_DAY_EVENT_RUNOFF", "USER_DEF_SLOPE_EVENT_RUNOFF", "U_MM"},
    {"SLOPE_SIM_DAY_EVENT_PPT", "USER_DEF_SLOPE_EVENT_PPT", "U_MM"},
    {"SLOPE_SIM_DAY_DETACH_RATE", "USER_DEF_SLOPE_DETACH", "U_TON_P_AC"},
    // The daily soil loss is a rate per day: one day's rate is that day's loss.
    {"SLOPE_SIM_DAY_SOIL_LOSS_RATE", "USER_DEF_SLOPE_SOIL_LOSS", "U_TON_P_AC_DAY"},
    {"SLOPE_SIM_DAY_DEL_RATE", "USER_DEF_SLOPE_SED_DEL", "U_TON_P_AC"},
    {"SLOPE_SIM_DAY_DEGRAD", "USER_DEF_SLOPE_DEGRAD", "U_TON_P_AC"},
    {"SLOPE_SIM_DAY_EROD_FRAC_SOIL_LOSS_RATE", "USER_DEF_SLOPE_EROD_FRAC_SOIL_LOSS", "U_TON_P_AC"},
};
const DailySum kSegSums[] = {
    {"SEG_SIM_DAY_DETACH", "USER_DEF_SEG_DETACH", "U_TON_P_AC"},
    {"SEG_SIM_DAY_EVENT_RUNOFF", "USER_DEF_SEG_EVENT_RUNOFF", "U_MM"},
    {"SEG_SIM_DAY_SED_DEL", "USER_DEF_SEG_SED_DEL", "U_TON_P_AC"},
};

/// The periods the sums run over, read from the period outputs.
struct SumPeriods {
    std::vector<int> days, starts, ends;
    int first = 0, last = 0, lastEnd = 0;
    bool none = false;  ///< the single no-value period: every sum is the no value
};

SumPeriods ReadSumPeriods(CSubObj* slope) {
    SumPeriods p;
    p.days = Days(GetParam("DAY_IN_SIM", slope));
    GetParam("SEGMENT", slope);
    p.starts = Days(GetParam("USER_DEF_START_DATE", slope));
    p.ends = Days(GetParam("USER_DEF_END_DATE", slope));
    p.ends.resize(p.starts.size(), kNoDay);
    p.none = p.starts.size() == 1 && p.starts[0] == kNoDay;
    if (p.days.empty() || p.starts.empty()) return p;
    p.first = p.days.front();
    p.last = p.days.back();
    p.lastEnd = Approach(slope) == kByUser ? p.last : p.ends.back();
    return p;
}

/// The period of each day (-1 for a day in none), the carried index starting at 0.
std::vector<int> DayPeriods(const SumPeriods& p) {
    const int count = static_cast<int>(p.days.size());
    std::vector<int> of(count, -1);
    int carried = 0;
    for (int v = 0; v < count; ++v) {
        // A day after the last period is taken as the same day one simulation earlier.
        const int day = p.days[v] > p.lastEnd ? p.days[v] - count : p.days[v];
        if (FindPeriod(p.starts, p.ends, p.first, p.last, day, carried)) of[v] = carried;
    }
    return of;
}

/// The sums of one daily column over the periods of its days.
std::vector<double> PeriodSums(const std::vector<double>& daily, const std::vector<int>& periodOf, int periods) {
    std::vector<double> sums(periods, 0.0);
    for (size_t v = 0; v < daily.size() && v < periodOf.size(); ++v) {
        const int i = periodOf[v];
        if (i < 0 || sums[i] == kNoValueFloat) continue;
        sums[i] = daily[v] == kNoValueFloat ? kNoValueFloat : sums[i] + daily[v];
    }
    return sums;
}

std::string DayText(int day) { return DateIntToStr(day, "U_MMDDYY"); }

}  // namespace

int FnSpecialUserDefDate(CAttr*, CSubObj* slope) {
    CAttr* startOut = FnOutput("USER_DEF_START_DATE");
    if (!FnOutput("USER_DEF_END_DATE") || !FnOutput("USER_DEF_SEG_END_DATE") || !startOut) return 0;
    if (!slope) return -1;
    const std::vector<int> days = Days(GetParam("DAY_IN_SIM", slope));
    const int segments = GetParam("SEGMENT", slope) ? GetParamSize("SEGMENT", slope) : 0;
    const std::string approach = Approach(slope);
    CAttr* rotations = GetParam("MAN_ROTATION_CHOICE", slope);
    const int count = static_cast<int>(days.size());
    // Without simulated days there is no calendar to cut: the single no-value period.
    if (count == 0) {
        StorePeriods(startOut, Periods{{kNoDay}, {kNoDay}}, segments);
        return 0;
    }
    int month0 = 0, day0 = 0, year0 = 0;
    DayToMonthDayYear(days[0], &month0, &day0, &year0, false);
    int years = static_cast<int>(std::trunc((count + 0.5) / 365));
    bool rotation = true;
    for (int layer = 0, n = rotations ? rotations->GetCount() : 0; layer < n; ++layer)
        if (rotations->GetStr(layer).find("NO") != std::string::npos) {
            rotation = false;
            if (month0 != 1 || day0 != 1) ++years;
            break;
        }
    Periods periods;
    if (approach == kByUser) {
        GetParam("USER_DEF_CONTROL_DATE", slope);
        periods = ControlPeriods(slope, days, rotation);
        if (periods.starts.empty()) periods = Periods{{kNoDay}, {kNoDay}};
    } else if (!CalendarPeriods(approach, year0, years, periods)) {
        return 0;
    }
    return StorePeriods(startOut, periods, segments);
}

int FnSpecialUserDefDateSlopeOutputs(CAttr*, CSubObj* slope) {
    std::vector<CAttr*> outputs;
    for (const DailySum& sum : kSlopeSums) outputs.push_back(SizedOutput(sum.output));
    for (size_t o = 0; o < outputs.size(); ++o)
        if (!outputs[o]) return 0;
    if (!slope) return -1;
    const SumPeriods p = ReadSumPeriods(slope);
    const std::vector<int> periodOf = DayPeriods(p);
    const int days = static_cast<int>(p.days.size());
    int result = 0;
    for (size_t o = 0; o < outputs.size(); ++o) {
        CAttr* input = GetParam(kSlopeSums[o].input, slope);
        if (p.none || !input) {
            result |= WriteEvery(outputs[o], kNoValueFloat, nullptr);
            continue;
        }
        const std::vector<double> sums =
            PeriodSums(DayColumn(input, 0, days, kSlopeSums[o].unit, kNoValueFloat), periodOf,
                       static_cast<int>(p.starts.size()));
        result |= WriteValues(outputs[o], sums, kSlopeSums[o].unit);
    }
    return result;
}

int FnSpecialUserDefDateSegOutputs(CAttr*, CSubObj* slope) {
    std::vector<CAttr*> outputs;
    for (const DailySum& sum : kSegSums) outputs.push_back(SizedOutput(sum.output));
    for (CAttr* output : outputs)
        if (!output) return 0;
    if (!slope) return -1;
    const SumPeriods p = ReadSumPeriods(slope);
    // The period of each day is the same for every segment.
    const std::vector<int> periodOf = DayPeriods(p);
    const int days = static_cast<int>(p.days.size());
    const int segments = GetParam("SEGMENT", slope) ? GetParamSize("SEGMENT", slope) : 0;
    int result = 0;
    for (size_t o = 0; o < outputs.size(); ++o) {
        CAttr* input = GetParam(kSegSums[o].input, slope);
        if (p.none || !input) {
            result |= WriteEvery(outputs[o], kNoValueFloat, nullptr);
            continue;
        }
        CBulkWrite write(outputs[o], kSegSums[o].unit);
        for (int s = 0; s < segments; ++s)
            write.Column(s, PeriodSums(DayColumn(input, s, days, kSegSums[o].unit, kNoValueFloat), periodOf,
                                       static_cast<int>(p.starts.size())));
        result |= write.Done();
    }
    return result;
}

int ValidateUserDefControlDate(CAttr* attr, const char* text, int row, int) {
    CSubObj* slope = attr ? attr->GetOwnerObj() : nullptr;
    if (!slope || !text) return 1;
    const std::string unit = attr->TypedUnit(nullptr);
    // A text the date itself refuses (no such day of the 365-day calendar, no such month) is
    // refused as it is, before it is read as another date.
    const bool noValue = !*text || std::strcmp(text, "NaN") == 0;
    if (!noValue && !CDate::IsDateText(text, unit.c_str())) return 0;
    const int day = DateStrToInt(text, unit.c_str());
    const std::vector<int> days = Days(GetParamEx("DAY_IN_SIM", slope, 3 | GA_QUIET));
    // Without simulated days there is no range to keep.
    if (days.empty()) return 1;
    if (day < days.front() || day > days.back()) {
        AppMessageBox("MB_BAD_USER_DEF_DATE_RANGE", DayText(days.front()).c_str(), DayText(days.back()).c_str(), 0, 0);
        return 0;
    }
    const int before = row > 0 ? IntAt(attr, row - 1, day) : day;
    const int after = row + 1 < attr->GetCount() ? IntAt(attr, row + 1, day) : day;
    if (before <= day && day <= after) return 1;
    AppMessageBox("MB_BAD_USER_DEF_DATE_ORDER", DayText(before).c_str(), DayText(after).c_str(), 0, 0);
    return 0;
}

ORVIX_REGISTER_FN(FnSpecialUserDefDate);
ORVIX_REGISTER_FN(FnSpecialUserDefDateSlopeOutputs);
ORVIX_REGISTER_FN(FnSpecialUserDefDateSegOutputs);
ORVIX_REGISTER_FN(ValidateUserDefControlDate);
