// Model calendar, Gregorian day numbers, date texts by unit key, and clock time stamps as
// OLE dates. Clock texts are formatted and parsed under the "C" locale; only the current
// time is read in the local time zone.
#include "framework/util/model_date.h"

#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/text_helpers.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace {

// Converts between day counts, dates and texts in two calendars. Model dates use fixed 365-day
// years and these tables, and unit keys select how they are written and read. Gregorian day
// numbers allow for leap years and also carry the OLE clock dates, which pass through ClockTime on
// their way to and from text. Functions returning a character pointer mostly store the text in a
// named scratch string of the thread through Keep, so a later call using the same name replaces
// it.
const int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
/// Last day of year of each half-month period; every second one ends a month.
const int kHalfMonthEnd[24] = {15,  31,  45,  59,  74,  90,  105, 120, 135, 151, 166, 181,
                               196, 212, 227, 243, 258, 273, 288, 304, 319, 334, 349, 365};

/// Days of the model year before month 1 to 12.
int DaysBeforeMonth(int month) { return month <= 1 ? 0 : kHalfMonthEnd[2 * (month - 1) - 1]; }

// A null key matches nothing, not even the empty key, so a null unit falls through to the
// unknown-format branch.
bool KeyIs(const char* key, const char* name) { return key && std::strcmp(key, name) == 0; }

// Passes the silent option, so the problem reaches the logs without interrupting the user with a
// box.
void ReportUnknownFormat(const char* what, const char* unitKey) {
    AppMessageBox("ERR_DATE_UNKNOWN_FORMAT", what, unitKey, MSG_SILENT | MSG_ASSERT, 0);
}

// The returned pointer stays good until the same thread stores another text under the same name. A
// caller needing two results at once must copy the first.
const char* Keep(const char* scratchName, const std::string& text) {
    std::string& slot = ThreadGetString(scratchName);
    slot = text;
    return slot.c_str();
}

std::string IntPair(int first, int second) { return std::to_string(first) + "/" + std::to_string(second); }

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// White space is skipped before a number but not before a separator, so "3 /4" yields one value.
// Text after the last number is ignored, and entries of values beyond the returned count are left
// untouched.
int ReadSeparatedInts(const char* text, char separator, int count, int* values, bool unsignedOnly) {
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (*p != separator) return i;
            ++p;
        }
        while (IsSpace(*p)) ++p;
        bool negative = false;
        if (!unsignedOnly && (*p == '+' || *p == '-')) negative = *p++ == '-';
        if (*p < '0' || *p > '9') return i;
        int64_t value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            value = value * 10 + (*p - '0');
            // Stopping here keeps the 64-bit accumulator from overflowing on long digit runs. The
            // limit applies before the sign, so the lowest value read is -2147483647.
            if (value > INT32_MAX) return i;
        }
        values[i] = static_cast<int>(negative ? -value : value);
    }
    return count;
}

namespace {

// Gregorian day numbers by whole 400-year eras; day 1 is 1 January of year 0.
constexpr int64_t kDayOfYearZero = 719529;  // day number of 1970-01-01 minus the days since it

// Plain division rounds toward zero, which would put years before 0 in the wrong era. FloorDiv(-1,
// 400) gives -1, where -1 / 400 gives 0.
constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : (a - b + 1) / b; }

// Counts years from March, so that a leap day falls at the end of the year and does not shift the
// other months. For 1 January 1970 the year becomes 1969, era 4, year of era 369 and day of year
// 306, which leads to day number 719529.
constexpr int64_t GregorianDayNumber(int64_t year, int month, int day) {
    year -= month <= 2;
    const int64_t era = FloorDiv(year, 400);
    const int64_t yearOfEra = year - era * 400;
    // The integer formula yields the days before each month counted from March: 0, 31, 61, 92 and
    // so on.
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Every 400-year era has 146097 days, so whole eras can be multiplied out.
    return era * 146097 + dayOfEra - 719468 + kDayOfYearZero;
}

// Undoes GregorianDayNumber by peeling off the era, the year of the era and then the March-based
// month. It writes through all three pointers, so none may be null.
void GregorianDate(int64_t dayNumber, int* month, int* day, int* year) {
    const int64_t z = dayNumber - kDayOfYearZero + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t dayOfEra = z - era * 146097;
    // The corrections take out the leap days before dividing by 365. Without them the last day of
    // an era, 146096, would give year 400 instead of 399.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula: day of year 306 gives shifted month 10, which is January.
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    *day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    *month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    *year = static_cast<int>(yearOfEra + era * 400 + (*month <= 2));
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month indexes the table directly and must be 1 to 12; IsValidClock tests that first.
int GregorianMonthLength(int year, int month) {
    return month == 2 && IsLeapYear(year) ? 29 : kMonthLength[month - 1];
}

/// A clock date and time of the Gregorian calendar.
struct ClockTime {
    int year, month, day, hour, minute, second;
};

// OLE dates: whole days since 30 December 1899; the time of day is the fraction, counted
// forward from the date part also for dates before that day (-1.25 is 29 December, 6:00).
constexpr int64_t kOleDayZero = GregorianDayNumber(1899, 12, 30);
const double kOleFirst = -657434.0;        // 1 January 100
const double kOleLast = 2958465.0 + 1.0;   // the end of 31 December 9999

// The test order matters, because the month length may be looked up only after the month is known
// to be in range.
bool IsValidClock(const ClockTime& t) {
    return t.year >= 100 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= GregorianMonthLength(t.year, t.month) && t.hour >= 0 && t.hour < 24 && t.minute >= 0 &&
           t.minute < 60 && t.second >= 0 && t.second < 60;
}

double OleFromClock(const ClockTime& t) {
    const double days = static_cast<double>(GregorianDayNumber(t.year, t.month, t.day) - kOleDayZero);
    const double time = (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
    // For negative days the time is subtracted, so that truncating the result toward zero gives
    // back the same date.
    return days >= 0 ? days + time : days - time;
}

/// The clock time of an OLE date, to the nearest second; false outside years 100 to 9999.
bool ClockFromOle(double ole, ClockTime* t) {
    if (!std::isfinite(ole) || ole < kOleFirst || ole >= kOleLast) return false;
    const double days = std::trunc(ole);
    // The fraction is taken without its sign, since the time runs forward from the date on both
    // sides of day zero.
    int64_t seconds = std::llround(std::fabs(ole - days) * 86400.0);
    int64_t dayNumber = kOleDayZero + static_cast<int64_t>(days);
    // A time within half a second of midnight rounds to 86400 seconds, which is carried into the
    // next day instead of becoming hour 24.
    if (seconds == 86400) ++dayNumber, seconds = 0;
    GregorianDate(dayNumber, &t->month, &t->day, &t->year);
    t->hour = static_cast<int>(seconds / 3600);
    t->minute = static_cast<int>(seconds / 60 % 60);
    t->second = static_cast<int>(seconds % 60);
    // Checked again because that carry can move the last day of 9999 into year 10000.
    return IsValidClock(*t);
}

std::string FormatTm(const char* format, const std::tm& fields) {
    char buffer[128];
    // strftime_l returns 0 when the result does not fit the buffer, so an overlong text comes back
    // empty, not cut short.
    size_t length = strftime_l(buffer, sizeof buffer, format, &fields, CLocaleHandle());
    return std::string(buffer, length);
}

std::tm TmFromClock(const ClockTime& t) {
    std::tm fields{};
    fields.tm_year = t.year - 1900;
    fields.tm_mon = t.month - 1;
    fields.tm_mday = t.day;
    fields.tm_hour = t.hour;
    fields.tm_min = t.minute;
    fields.tm_sec = t.second;
    const int64_t daysSince1970 = GregorianDayNumber(t.year, t.month, t.day) - kDayOfYearZero;
    // Day 0 is 1 January 1970, a Thursday, weekday 4. The floored division keeps the result within
    // 0 to 6 for earlier dates too: day -5 gives 6, Saturday.
    fields.tm_wday = static_cast<int>(daysSince1970 - FloorDiv(daysSince1970 + 4, 7) * 7 + 4);
    return fields;
}

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm fields{};
    localtime_r(&now, &fields);
    return fields;
}

/// Matches text against pattern: 'u' an unsigned decimal (after optional white space),
/// 'c' any one character, ' ' any white space, anything else itself. Returns the fields read.
int ScanFields(const char* text, const char* pattern, unsigned* numbers, char* letter) {
    // Matching stops when the pattern ends, so text left over is not noticed; callers that care
    // must check for it. At the end of the text a pending number, letter or literal fails to
    // match, so the scan does not run past the terminator.
    const char* p = text;
    int fields = 0;
    for (const char* f = pattern; *f; ++f) {
        if (*f == 'u') {
            while (IsSpace(*p)) ++p;
            if (*p < '0' || *p > '9') return fields;
            uint64_t value = 0;
            for (; *p >= '0' && *p <= '9'; ++p) {
                value = value * 10 + (*p - '0');
                // A number above 32 bits ends the scan before it is stored or counted.
                if (value > UINT32_MAX) return fields;
            }
            *numbers++ = static_cast<unsigned>(value);
            ++fields;
        } else if (*f == 'c') {
            if (!*p) return fields;
            *letter = *p++;
            ++fields;
        } else if (*f == ' ') {
            while (IsSpace(*p)) ++p;
        } else if (*p++ != *f) {
            return fields;
        }
    }
    return fields;
}

/// 0 to 94 are 2000 to 2094, 95 to 99 are 1995 to 1999.
int FullYear(unsigned year) { return static_cast<int>(year <= 94 ? 2000 + year : year <= 99 ? 1900 + year : year); }

/// The stamp forms tried in order: fields year, month, day, hour, minute, second, except
/// the second form (month, day, year, ..., and the letter before "M").
bool ParseStamp(const char* text, ClockTime* t) {
    unsigned n[6];
    char letter = 0;
    // Each form restarts from the beginning of the text, so values left in the array by a failed
    // attempt are overwritten by the one that matches. Ranges are not checked here; OleDateParse
    // does that.
    if (ScanFields(text, "u-u-u u:u:u", n, &letter) == 6 || ScanFields(text, "u-u-u uhumu", n, &letter) == 6 ||
        ScanFields(text, "u-u-uTu:u:u", n, &letter) == 6) {
        *t = {FullYear(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
              static_cast<int>(n[3]), static_cast<int>(n[4]), static_cast<int>(n[5])};
        return true;
    }
    if (ScanFields(text, "u/u/u u:u:u cM", n, &letter) == 7) {
        // On a 12-hour clock 12 stands for hour 0 of its half: 12:05 AM becomes 0:05, and 12:05 PM
        // becomes 0 + 12, or 12:05.
        unsigned hour = n[3] == 12 ? 0 : n[3];
        if (letter == 'P' || letter == 'p') hour += 12;
        *t = {FullYear(n[2]), static_cast<int>(n[0]), static_cast<int>(n[1]),
              static_cast<int>(hour), static_cast<int>(n[4]), static_cast<int>(n[5])};
        return true;
    }
    return false;
}

/// A date alone, "year-month-day" or "month/day/year", at midnight.
bool ParseDateAlone(const char* text, ClockTime* t) {
    unsigned n[3];
    char letter = 0;
    size_t length = std::strlen(text);
    while (length > 0 && IsSpace(text[length - 1])) --length;
    std::string trimmed(text, length);
    // ScanFields ignores what follows the date, so the character test refuses a stamp whose time
    // part did not parse. "2020-01-02 junk" is rejected here instead of being read as midnight.
    if (ScanFields(trimmed.c_str(), "u-u-u", n, &letter) == 3 && !std::strpbrk(trimmed.c_str(), " T:/")) {
        *t = {FullYear(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]), 0, 0, 0};
        return true;
    }
    if (ScanFields(trimmed.c_str(), "u/u/u", n, &letter) == 3 && !std::strpbrk(trimmed.c_str(), " T:-")) {
        *t = {FullYear(n[2]), static_cast<int>(n[0]), static_cast<int>(n[1]), 0, 0, 0};
        return true;
    }
    return false;
}

}  // namespace

int MonthDayYearToDay(int month, int day, int year, bool gregorian) {
    // The Gregorian branch does not carry months above 12 into later years as the model branch
    // below does.
    if (gregorian) return static_cast<int>(GregorianDayNumber(year, month, day));
    // Months above 12 go on into the following years; months below 1 add nothing.
    const int64_t monthsOn = static_cast<int64_t>(month) - 1;
    // Month 14, day 1 of year 0 gives 13 months on, so year 1 and February: 365 + 31 + 1 = 397.
    const int64_t years = year + monthsOn / 12;
    return static_cast<int>(years * 365 + DaysBeforeMonth(static_cast<int>(monthsOn % 12) + 1) + day);
}

void DayToMonthDayYear(int day, int* month, int* dayOfMonth, int* year, bool gregorian) {
    // Thrown before any output is written; the thrown value is the integer 0, so a handler for
    // std::exception does not catch it.
    if (day == kNoValueInt) throw 0;
    if (gregorian) return GregorianDate(day, month, dayOfMonth, year);
    // Day 0 has its own form, month 1 and day 0, which DateIsValid accepts for year 0.
    if (day == 0) {
        *month = 1, *dayOfMonth = 0, *year = 0;
        return;
    }
    int64_t d = day;
    // Negative days are moved forward by k whole years, which are taken off the year again below.
    // Day -1 gives k = 1 and d = 364, so 30 December of year -1.
    const int64_t k = d < 0 ? (-d - 1) / 365 + 1 : 0;
    d += 365 * k;
    *year = static_cast<int>((d - 1) / 365 - k);
    // Subtracting 1 before the remainder and adding it back keeps 31 December as day 365 instead
    // of 0.
    int dayOfYear = static_cast<int>((d - 1) % 365 + 1);
    int m = 1;
    // Adds month lengths until the running sum reaches the day of year. For day 59 the sum goes
    // from 31 to 59 and stops at month 2, leaving day 28.
    for (int sum = kMonthLength[0]; sum < dayOfYear; sum += kMonthLength[m++]) {}
    *month = m;
    *dayOfMonth = dayOfYear - DaysBeforeMonth(m);
}

// Uses the fixed month lengths, so 29 February is refused in every year, in line with the 365-day
// model.
bool DateIsValid(int year, int month, int day) {
    if (year < -2000 || month < 1 || month > 12) return false;
    if (day == 0) return month == 1 && year == 0;
    return day >= 1 && day <= kMonthLength[month - 1];
}

const char* JulianIntToStr(int day) {
    if (day == kNoValueInt) return Keep("JulianIntToStr", "");
    int month, dayOfMonth, year;
    DayToMonthDayYear(day, &month, &dayOfMonth, &year, false);
    // Years are folded into the month: day 400 is 4 February of year 1 and becomes "14/4".
    // DateStrToInt under "U_MMDD" turns that text back into 400.
    return Keep("JulianIntToStr", IntPair(month + 12 * year, dayOfMonth));
}

const char* DateIntToStr(int day, const char* unitKey) {
    // A missing value is blank for a named unit and "NaN" when the key is null or empty.
    // DateStrToInt maps both texts back to the no value.
    if (day == kNoValueInt) return Keep("DateIntToStr", unitKey && *unitKey ? "" : "NaN");
    int month, dayOfMonth, year;
    if (KeyIs(unitKey, "U_MMDDYY")) {
        DayToMonthDayYear(day, &month, &dayOfMonth, &year, false);
        return Keep("DateIntToStr", IntPair(month, dayOfMonth) + "/" + std::to_string(year));
    }
    if (KeyIs(unitKey, "U_MMYY")) {
        DayToMonthDayYear(day, &month, &dayOfMonth, &year, false);
        return Keep("DateIntToStr", IntPair(month, year));
    }
    // Copied from the scratch string of JulianIntToStr into this function's own, so a later
    // JulianIntToStr call does not change the result.
    if (KeyIs(unitKey, "U_MMDD")) return Keep("DateIntToStr", JulianIntToStr(day));
    if (KeyIs(unitKey, "U_DAYS") || KeyIs(unitKey, "U_DAYS_SINCE") || KeyIs(unitKey, "U_JULIAN") ||
        KeyIs(unitKey, "U_NONE") || KeyIs(unitKey, ""))
        return Keep("DateIntToStr", IntNumberText(day));
    ReportUnknownFormat(IntNumberText(day), unitKey);
    return Keep("DateIntToStr", "");
}

// Two numbers, or none, give 0, while empty text and "NaN" give the no value. The year may be
// signed, since signs are allowed here.
int DateMDYStrToInt(const char* text) {
    if (!text) return 0;
    if (!*text || std::strcmp(text, "NaN") == 0) return kNoValueInt;
    int values[3];
    switch (ReadSeparatedInts(text, '/', 3, values, false)) {
        case 3: return MonthDayYearToDay(values[0], values[1], values[2], false);
        case 1: return StrToIntNaN(text);
        default: return 0;
    }
}

// Null arguments give 0, not the no value. Blank and "NaN" are handled ahead of the unit keys, so
// the readers below see actual text.
int DateStrToInt(const char* text, const char* unitKey) {
    if (!text || !unitKey) return 0;
    if (!*text || std::strcmp(text, "NaN") == 0) return kNoValueInt;
    if (KeyIs(unitKey, "U_DAYS") || KeyIs(unitKey, "U_JULIAN") || KeyIs(unitKey, "")) return StrToIntNaN(text);
    if (KeyIs(unitKey, "U_DAYS_SINCE")) return TextToInt(text);
    if (KeyIs(unitKey, "U_MMDDYY")) return DateMDYStrToInt(text);
    if (KeyIs(unitKey, "U_MMDD")) {
        int values[2];
        switch (ReadSeparatedInts(text, '/', 2, values, false)) {
            // The year is passed as 0 because the months already carry it, as in "14/4".
            case 2: return MonthDayYearToDay(values[0], values[1], 0, false);
            case 1: return values[0];
            default: return 0;
        }
    }
    ReportUnknownFormat(text, unitKey);
    return 0;
}

const char* DateStrConvert(const char* text, const char* fromKey, const char* toKey) {
    if (!text) return nullptr;
    // With equal keys the caller's own pointer comes back, not a scratch copy, so the result lives
    // only as long as the input text does.
    if (fromKey && toKey && std::strcmp(fromKey, toKey) == 0) return text;
    if (!*text || std::strcmp(text, "NaN") == 0) return Keep("DateStrConvert", toKey && *toKey ? "" : "NaN");
    // The text is parsed before any scratch string is rewritten, so an input that came from
    // DateIntToStr can be converted.
    return Keep("DateStrConvert", DateIntToStr(DateStrToInt(text, fromKey), toKey));
}

int DayOfYearByUnit(int day, const char* unitKey) {
    if (day == kNoValueInt || !(KeyIs(unitKey, "U_MMDD") || KeyIs(unitKey, "U_JULIAN"))) return day;
    // Day 400 becomes 35 and day 365 stays 365; a plain remainder would turn the latter into 0.
    return (day - 1) % 365 + 1;
}

void DayToHalfMonth(int day, int* period, int* length) {
    // Tested first, so both outputs stay untouched when it throws.
    if (day == kNoValueInt) throw 0;
    *period = *length = 0;
    if (day < 1) return;
    // Reduced to 1 to 365, so the search below stops at the last table entry, 365, at the latest.
    // Day 46 lies past 45 and within 59: period 3, with length 59 - 45 = 14.
    const int dayOfYear = (day - 1) % 365 + 1;
    int p = 0;
    while (kHalfMonthEnd[p] < dayOfYear) ++p;
    *period = p;
    *length = kHalfMonthEnd[p] - (p == 0 ? 0 : kHalfMonthEnd[p - 1]);
}

std::string LocalTimeStr() {
    std::tm now = LocalNow();
    return FormatTm("%H:%M:%S %a %d-%b-%Y", now);
}

// The tm fields count years from 1900 and months from 0, hence the two adjustments before they are
// packed as a clock time.
double OleDateNow() {
    std::tm now = LocalNow();
    return OleFromClock({now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec});
}

// All the forms share one scratch string, also used through OleDateNowText, so two stamps cannot
// be held at once without copying the first.
const char* OleDateText(double ole, int type) {
    ClockTime t;
    if (!ClockFromOle(ole, &t)) return Keep("DateTimeFormat", "");
    const char* format = type == 1   ? "%m/%d/%Y %I:%M:%S %p"
                         : type == 2 ? "%Y-%m-%d %Hh%Mm%S"
                         : type == 3 ? "%Y-%m-%dT%H:%M:%S"
                                     : "%Y-%m-%d %H:%M:%S";
    return Keep("DateTimeFormat", FormatTm(format, TmFromClock(t)));
}

const char* OleDateNowText(int type) { return OleDateText(OleDateNow(), type); }

double OleDateParse(const char* text) {
    if (!text) return 0;
    ClockTime t;
    // The full stamp is tried first; a date alone is the fallback and counts as midnight.
    if (!ParseStamp(text, &t) && !ParseDateAlone(text, &t)) return 0;
    // The parsers check the shape and not the ranges, so "2023-02-30" is turned into 0 here. The
    // same 0 is also the value of midnight on 30 December 1899, so callers cannot tell the two
    // apart.
    return IsValidClock(t) ? OleFromClock(t) : 0;
}
