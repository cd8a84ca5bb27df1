// The irrigation seasons of a management by its irrigation choice.
#include "science/management/man_irrig_seasons.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/management/sized_labels.h"

namespace {

/// Days before each month of a model year.
constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

struct Seasons {
    std::vector<int> starts, ends;
};

/// Seasons over the days from first on, of the daily amounts: a season starts on a day above
/// 0 and ends on the first day after it that is not above 0 (with lastWet: the day before).
Seasons DailySeasons(CAttr* dates, CAttr* amounts, int first, int count, bool interpolate, bool lastWet) {
    Seasons seasons;
    bool in = false;
    for (int i = 0; i < count; ++i) {
        const int day = first + i;
        const double amount = AttrInterpolateByDay(dates, day, amounts, interpolate, false);
        if (!in && amount > 0) {
            seasons.starts.push_back(day);
            in = true;
        } else if (in && amount <= 0) {
            seasons.ends.push_back(lastWet ? day - 1 : day);
            in = false;
        }
    }
    return seasons;
}

/// A whole number of a month row's text; false for "NaN" or a text that is no whole number.
bool WholeNumber(const std::string& text, long& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    value = std::strtol(begin, &end, 10);
    return end != begin && *end == '\0';
}

/// The month and year of a "month/year" text; false for a row that gives no month of a
/// year (a month above 12, "NaN", a year whose days leave the date range).
bool MonthAndYear(const std::string& text, int& month, int& year) {
    const size_t slash = text.find('/');
    long m = 0, y = 0;
    if (slash == std::string::npos || !WholeNumber(text.substr(0, slash), m) || !WholeNumber(text.substr(slash + 1), y))
        return false;
    if (m > 12 || y < 0 || y > 200000000 / kYearDays - 1) return false;
    month = static_cast<int>(m);
    year = static_cast<int>(y);
    return true;
}

/// The days before a month, 0 for a month below 2.
int DaysBefore(int month) { return month < 2 ? 0 : kDaysBeforeMonth[month - 1]; }

/// Seasons of the month rows: a season starts at a row above 0 on the month's first day and
/// ends at the first row after it that is not above 0, on the last day of the month before;
/// rows that give no month are skipped, each named in skipped.
Seasons MonthSeasons(CAttr* monthTexts, CAttr* amounts, std::vector<std::string>& skipped) {
    Seasons seasons;
    bool in = false;
    for (int row = 0, n = monthTexts ? monthTexts->GetCount() : 0; row < n; ++row) {
        const std::string text = TextAt(monthTexts, row);
        int month = 0, year = 0;
        if (!MonthAndYear(text, month, year)) {
            skipped.push_back(text);
            continue;
        }
        const double amount = ValueOr(amounts, row, "U_INCH", 0);
        if (!in && amount > 0) {
            seasons.starts.push_back(year * kYearDays + DaysBefore(month) + 1);
            in = true;
        } else if (in && amount <= 0) {
            seasons.ends.push_back(year * kYearDays + DaysBefore(month));
            in = false;
        }
    }
    return seasons;
}

}  // namespace

int FnManIrrigStartAndEndDays(CAttr*, CSubObj* management) {
    CAttr* startOut = FnOutput("MAN_IRRIG_START_DATE", management);
    if (!management || !startOut) return -1;
    const int first = IntAt(GetParam("OP_DATE", management), 0, 0);
    const int years = WholeOr(GetParam("DURATION_IN_MAN", management), 0, nullptr, 0);
    const int count = first == kNoValueInt || years <= 0 ? 0 : years * kYearDays;
    CSubObj* irrigation = GetParamPtr("MAN_IRRIG_SUB_OBJ_PTR", management);
    Seasons seasons;
    std::vector<std::string> skipped;
    if (CSubObj::IsType(irrigation, "MAN_IRRIG_APPL_DEPTH_SUB_OBJ"))
        seasons = DailySeasons(GetParam("MAN_IRRIG_BY_APPL_DEPTH_DATE", irrigation),
                               GetParam("MAN_IRRIG_BY_APPL_DEPTH_DEPTH", irrigation), first, count, false, false);
    else if (CSubObj::IsType(irrigation, "MAN_IRRIG_APPL_RATE_SUB_OBJ"))
        seasons = DailySeasons(GetParam("MAN_IRRIG_BY_APPL_RATE_DATE", irrigation),
                               GetParam("MAN_IRRIG_BY_APPL_RATE_RATE", irrigation), first, count, true, true);
    else if (CSubObj::IsType(irrigation, "MAN_IRRIG_BY_MONTH_SUB_OBJ"))
        seasons = MonthSeasons(GetParam("MAN_IRRIG_BY_MONTH_YR_MONTH_STR", irrigation),
                               GetParam("MAN_IRRIG_BY_MONTH_AMT", irrigation), skipped);
    if (!skipped.empty())
        AppMessageBox("MB_IRRIG_MONTH_ROW_SKIPPED", skipped.front().c_str(), CSubObj::GetFilename(management).c_str(), 0, 0);

    const size_t n = std::min(seasons.starts.size(), seasons.ends.size());
    seasons.starts.resize(n);
    seasons.ends.resize(n);
    if (n == 0) {
        seasons.starts = {0};
        seasons.ends = {0};
    }
    int result = SizeRoot(startOut, static_cast<int>(seasons.starts.size()));
    CAttr* endOut = SizedOutput("MAN_IRRIG_END_DATE", management);
    auto* starts = dynamic_cast<CDate*>(startOut);
    auto* ends = dynamic_cast<CDate*>(endOut);
    if (!starts || !ends) return -1;
    result |= starts->SetDates(seasons.starts.data(), static_cast<int>(seasons.starts.size()), 0, kVariantInterval, nullptr);
    result |= ends->SetDates(seasons.ends.data(), static_cast<int>(seasons.ends.size()), 0, kVariantInterval, nullptr);
    return result;
}

ORVIX_REGISTER_FN(FnManIrrigStartAndEndDays);
