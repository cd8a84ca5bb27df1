// Model dates: the 365-day calendar and its texts by unit key, half-month periods,
// Gregorian day numbers, and clock time stamps as OLE dates.
#include "framework/util/model_date.h"

#include "framework/api/orvix.h"
#include "framework/util/text_helpers.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

// Day 1 is January 1 of year 0, and a year has 365 days with no February 29. Day 400 is 365 + 35,
// so it falls 35 days into year 1, on February 4. Below day 1 the year counts down, and a whole
// multiple of 365 comes out as January 0: day -365 is 1/0/-1, while -366 is 12/30/-2.
TEST(ModelDate, DayToMonthDayYear) {
    struct Case { int day, month, dayOfMonth, year; } cases[] = {
        {1, 1, 1, 0},     {31, 1, 31, 0},   {32, 2, 1, 0},    {59, 2, 28, 0},   {60, 3, 1, 0},
        {365, 12, 31, 0}, {366, 1, 1, 1},   {400, 2, 4, 1},   {0, 1, 0, 0},     {-1, 12, 30, -1},
        {-364, 1, 1, -1}, {-365, 1, 0, -1}, {-366, 12, 30, -2}, {-730, 1, 0, -2},
        {365 * 2000 + 1, 1, 1, 2000},
    };
    for (const auto& c : cases) {
        // No row expects -9, so an output the call leaves unwritten fails the comparison.
        int month = -9, dayOfMonth = -9, year = -9;
        DayToMonthDayYear(c.day, &month, &dayOfMonth, &year, false);
        EXPECT_EQ(month, c.month) << c.day;
        EXPECT_EQ(dayOfMonth, c.dayOfMonth) << c.day;
        EXPECT_EQ(year, c.year) << c.day;
        // Rows that give January 0 (days 0, -365 and -730) are checked in one direction only; the
        // others must convert back to the same day.
        if (c.dayOfMonth > 0) {
            EXPECT_EQ(MonthDayYearToDay(c.month, c.dayOfMonth, c.year, false), c.day) << c.day;
        }
    }
    int m, d, y;
    // The no value has no calendar date, and the exception thrown for it is a plain int, so a
    // handler for std::exception would not catch it.
    EXPECT_THROW(DayToMonthDayYear(kNoValueInt, &m, &d, &y, false), int);
    // Months outside 1 to 12 are accepted here: month 0 adds nothing, and month 14 runs into the
    // next year, 365 + 31 + 4 = 400. Texts such as "14/4" depend on this.
    EXPECT_EQ(MonthDayYearToDay(0, 5, 0, false), 5);
    EXPECT_EQ(MonthDayYearToDay(13, 1, 0, false), 366);
    EXPECT_EQ(MonthDayYearToDay(14, 4, 0, false), 400);
}

// The arguments run year, month, day. Day 0 is valid only as January 0 of year 0, February ends at
// 28, and the lowest year shown as valid is -2000.
TEST(ModelDate, DateIsValid) {
    struct Case { int year, month, day; bool valid; } cases[] = {
        {0, 1, 0, true},   {1, 1, 0, false},   {0, 2, 0, false},  {0, 2, 28, true}, {0, 2, 29, false},
        {0, 12, 31, true}, {0, 13, 1, false},  {0, 0, 1, false},  {-2000, 4, 30, true},
        {-2001, 1, 1, false}, {5, 4, 31, false},
    };
    for (const auto& c : cases) EXPECT_EQ(DateIsValid(c.year, c.month, c.day), c.valid) << c.year << "/" << c.month << "/" << c.day;
}

// U_MMDD has no year, so its month keeps counting: day 400 is February of year 1, hence 12 + 2 =
// 14 and "14/4". An unknown or null key gives an empty text for an ordinary day, but the no value
// prints "NaN" under a null or empty key and nothing under U_MMDDYY.
TEST(ModelDate, DateIntToStrByUnit) {
    struct Case { int day; const char* key; const char* text; } cases[] = {
        {59, "U_MMDDYY", "2/28/0"}, {60, "U_MMDDYY", "3/1/0"},  {366, "U_MMDDYY", "1/1/1"},
        {-1, "U_MMDDYY", "12/30/-1"}, {400, "U_MMDD", "14/4"},  {400, "U_MMYY", "2/1"},
        {400, "U_DAYS", "400"},     {400, "U_DAYS_SINCE", "400"}, {400, "U_JULIAN", "400"},
        {400, "U_NONE", "400"},     {7, "", "7"},
        {kNoValueInt, "U_MMDDYY", ""}, {kNoValueInt, "", "NaN"}, {kNoValueInt, nullptr, "NaN"},
        {400, "U_WEEKS", ""},       {400, nullptr, ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(DateIntToStr(c.day, c.key), c.text) << c.day << " " << (c.key ? c.key : "null");
    EXPECT_STREQ(JulianIntToStr(kNoValueInt), "");
    EXPECT_STREQ(JulianIntToStr(10), "1/10");
}

// Text without a slash is read as a plain day count even under a date key. U_MMDDYY needs all
// three parts, so "2/28" gives 0. Empty text means the no value, while unreadable text, a null
// pointer, an unknown key or a month too large for an int gives 0. U_MMYY can be printed but not
// read back.
TEST(ModelDate, DateStrToIntByUnit) {
    struct Case { const char* text; const char* key; int day; } cases[] = {
        {"14/4", "U_MMDD", 400},     {"2/28", "U_MMDD", 59},      {"45", "U_MMDD", 45},
        {"x", "U_MMDD", 0},          {"0/5", "U_MMDD", 5},        {"2/28/0", "U_MMDDYY", 59},
        {"59", "U_MMDDYY", 59},      {"1/1/1", "U_MMDDYY", 366},  {"2/28", "U_MMDDYY", 0},
        {"x", "U_MMDDYY", 0},        {"12", "U_DAYS", 12},        {"NaN", "U_DAYS", kNoValueInt},
        {"", "U_MMDD", kNoValueInt}, {"  -8", "U_JULIAN", -8},    {"3.9", "", 3},
        {"17 days", "U_DAYS_SINCE", 17}, {nullptr, "U_DAYS", 0},  {"5", nullptr, 0},
        {"5", "U_MMYY", 0},          {"99999999999/1", "U_MMDD", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateStrToInt(c.text, c.key), c.day) << (c.text ? c.text : "null") << " " << (c.key ? c.key : "null");
    EXPECT_EQ(DateMDYStrToInt(nullptr), 0);
    EXPECT_EQ(DateMDYStrToInt("NaN"), kNoValueInt);
}

TEST(ModelDate, DateStrConvert) {
    const char* same = "2/28/0";
    // Comparing the pointers shows that with equal units the caller gets its own text back, not a
    // converted copy.
    EXPECT_EQ(DateStrConvert(same, "U_MMDDYY", "U_MMDDYY"), same);
    EXPECT_EQ(DateStrConvert(nullptr, "U_MMDDYY", "U_DAYS"), nullptr);
    EXPECT_STREQ(DateStrConvert("2/28/0", "U_MMDDYY", "U_DAYS"), "59");
    EXPECT_STREQ(DateStrConvert("400", "U_DAYS", "U_MMDD"), "14/4");
    // Empty text reads as the no value, and the target key then decides how it prints: "NaN" under
    // the empty key, nothing under U_MMDD.
    EXPECT_STREQ(DateStrConvert("", "U_DAYS", ""), "NaN");
    EXPECT_STREQ(DateStrConvert("NaN", "U_DAYS", "U_MMDD"), "");
}

// For the calendar units the day of the year runs from 1 to 365, so 730 gives 365 and not 0. Under
// U_DAYS the number is a plain count and stays 400.
TEST(ModelDate, DayOfYearAndHalfMonths) {
    EXPECT_EQ(DayOfYearByUnit(400, "U_MMDD"), 35);
    EXPECT_EQ(DayOfYearByUnit(730, "U_JULIAN"), 365);
    EXPECT_EQ(DayOfYearByUnit(400, "U_DAYS"), 400);
    EXPECT_EQ(DayOfYearByUnit(kNoValueInt, "U_MMDD"), kNoValueInt);
    // Periods run from 0 to 23, two per month. Day 16 opens the second half of January, with 31 -
    // 15 = 16 days, while February splits into 14 and 14. Days below 1 give period 0 with length
    // 0, which sets them apart from a real first half.
    struct Case { int day, period, length; } cases[] = {
        {1, 0, 15},  {15, 0, 15},  {16, 1, 16}, {31, 1, 16}, {32, 2, 14}, {59, 3, 14},
        {365, 23, 16}, {366, 0, 15}, {0, 0, 0},  {-5, 0, 0},
    };
    for (const auto& c : cases) {
        int period = -1, length = -1;
        DayToHalfMonth(c.day, &period, &length);
        EXPECT_EQ(period, c.period) << c.day;
        EXPECT_EQ(length, c.length) << c.day;
    }
    int period, length;
    EXPECT_THROW(DayToHalfMonth(kNoValueInt, &period, &length), int);
}

TEST(ModelDate, GregorianDayNumbers) {
    // Here year 0 is a leap year, so its December 31 is number 366. In 1900 there is no February
    // 29: March 1 is 694021, 61 days after December 30, 1899.
    struct Case { int month, day, year, number; } cases[] = {
        {1, 1, 0, 1}, {12, 31, 0, 366}, {1, 1, 1, 367}, {1, 1, 2000, 730486}, {2, 29, 2000, 730545},
        {3, 1, 1900, 694021}, {12, 30, 1899, 693960},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MonthDayYearToDay(c.month, c.day, c.year, true), c.number) << c.year;
        int month, day, year;
        DayToMonthDayYear(c.number, &month, &day, &year, true);
        // Packing the three parts into one integer compares them at once: 2/29/2000 becomes
        // 2292000. Years below 10000 keep the digits apart.
        EXPECT_EQ(month * 1000000 + day * 10000 + year, c.month * 1000000 + c.day * 10000 + c.year) << c.number;
    }
    // Steps of 97 days land on changing months and days up to about year 2190. ASSERT stops at the
    // first mismatch instead of reporting thousands.
    for (int n = 1; n < 800000; n += 97) {
        int month, day, year;
        DayToMonthDayYear(n, &month, &day, &year, true);
        ASSERT_EQ(MonthDayYearToDay(month, day, year, true), n);
    }
}

// Slashes mean month/day/year and dashes year-month-day. Two-digit years turn at 95: "95" is 1995
// and "94" is 2094. Hour 12 AM becomes 0 and 12 PM stays 12; a date alone means midnight.
TEST(ModelDate, DateTimeParseForms) {
    struct Case { const char* text; const char* stamp; } cases[] = {
        {"12/31/99 11:59:00 PM", "1999-12-31 23:59:00"},
        {"12/31/99 12:05:00 AM", "1999-12-31 00:05:00"},
        {"1/2/2024 12:00:01 PM", "2024-01-02 12:00:01"},
        {"2024-01-03 11:27:32", "2024-01-03 11:27:32"},
        {"5-6-7 1h2m3", "2005-06-07 01:02:03"},
        {"2024-01-03T11:27:32", "2024-01-03 11:27:32"},
        {"95-1-1 0:0:0", "1995-01-01 00:00:00"},
        {"94-1-1 0:0:0", "2094-01-01 00:00:00"},
        {"2024-02-29", "2024-02-29 00:00:00"},
        {"3/4/2001", "2001-03-04 00:00:00"},
        {"1899-12-29 06:00:00", "1899-12-29 06:00:00"},
    };
    for (const auto& c : cases) {
        double ole = DateTimeParse(c.text);
        // Refused text returns 0, which is also the OLE value of midnight on December 30, 1899, so
        // the table leaves that moment out.
        EXPECT_NE(ole, 0) << c.text;
        EXPECT_STREQ(DateTimeFormat(ole, 0), c.stamp) << c.text;
    }
    const char* refused[] = {"2023-02-29 00:00:00", "2024-13-01 00:00:00", "2024-01-01 24:00:00", "-2024-01-01 1:2:3",
                             "yesterday", "", "2024-01", "2024-01-01 1:2", "10000-01-01 0:0:0"};
    for (const char* text : refused) EXPECT_EQ(DateTimeParse(text), 0) << text;
    EXPECT_EQ(DateTimeParse(nullptr), 0);
    // Before day zero the whole part carries the sign and the fraction still counts forward from
    // midnight: December 29 is -1 and 06:00 adds a quarter to the magnitude, giving -1.25, not
    // -0.75.
    EXPECT_DOUBLE_EQ(DateTimeParse("1899-12-29 06:00:00"), -1.25);
    EXPECT_DOUBLE_EQ(DateTimeParse("1900-01-01 12:00:00"), 2.5);
}

TEST(ModelDate, DateTimeFormatTypes) {
    double ole = DateTimeParse("2024-01-03 15:07:09");
    struct Case { int type; const char* text; } cases[] = {
        {1, "01/03/2024 03:07:09 PM"}, {2, "2024-01-03 15h07m09"}, {3, "2024-01-03T15:07:09"},
        {0, "2024-01-03 15:07:09"},    {9, "2024-01-03 15:07:09"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(DateTimeFormat(ole, c.type), c.text) << c.type;
        // The comparison is exact, so each layout must parse back to the very same double.
        EXPECT_EQ(DateTimeParse(c.text), ole) << c.text;
    }
    EXPECT_STREQ(DateTimeFormat(-0.5, 0), "1899-12-30 12:00:00");
    // The time is rounded to whole seconds, and the carry must reach the date: 1e-9 of a day
    // before midnight prints as the next day.
    EXPECT_STREQ(DateTimeFormat(1.0 - 1e-9, 0), "1899-12-31 00:00:00");
    EXPECT_STREQ(DateTimeFormat(std::nan(""), 0), "");
    EXPECT_STREQ(DateTimeFormat(1e9, 0), "");
}

TEST(ModelDate, ClockIgnoresTheTimeZoneExceptForNow) {
    testenv::ScopedEnv zone("TZ", "America/New_York");
    double ole = DateTimeParse("2024-07-01 10:00:00");
    EXPECT_STREQ(DateTimeFormat(ole, 0), "2024-07-01 10:00:00");
    std::time_t before, after;
    std::string now;
    // Repeats until both clock readings fall in the same second, so the expected text can be built
    // from before without a race at a second's turn.
    do {
        before = std::time(nullptr);
        now = DateTimeCurrentStr(0);
        after = std::time(nullptr);
    } while (before != after);
    std::tm local{};
    localtime_r(&before, &local);
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &local);
    EXPECT_EQ(now, expected);
    // Time moves on between calls, so only the length of the fixed-width layout is compared.
    EXPECT_EQ(LocalTimeStr().size(), std::string("12:00:00 Mon 01-Jan-2024").size());
}
