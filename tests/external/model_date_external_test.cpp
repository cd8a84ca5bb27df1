// Python's datetime and time modules agree with our Gregorian day numbers (both ways) and
// with the four clock-time forms, read at TZ=UTC.
#include "framework/api/orvix.h"
#include "framework/util/model_date.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sstream>

// Compares our day numbers and clock texts with those of python. The day test turns each python
// date into a number and back again. The two clock tests build the same text on both sides:
// PythonStamps runs a script over a list of Unix times, OurStamps makes one line from a day
// number, and the whole texts must be equal. Both helpers therefore have to keep one layout, which
// is the four clock forms in order and a fifth field, joined by bars.
TEST(ModelDateExternal, GregorianDayNumbersAgreeWithPythonOrdinals) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::string script = testenv::WriteFile("dates/ordinals.py",
        "import random\nfrom datetime import date\nrandom.seed(7)\n"
        "lo, hi = date(1, 1, 1).toordinal(), date(9999, 12, 31).toordinal()\n"
        "days = [random.randint(lo, hi) for _ in range(2000)] + [lo, hi, date(2000, 1, 1).toordinal()]\n"
        "for n in days:\n"
        "    d = date.fromordinal(n)\n"
        "    print(d.year, d.month, d.day, n)\n");
    testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    int year, month, day, ordinal, checked = 0;
    while (lines >> year >> month >> day >> ordinal) {
        // Python counts from 1 January of year 1; we count year 0, a leap year, too.
        const int number = ordinal + 366;
        // Ordinal 1, the first day of year 1, becomes 367, the day after the 366 days of year 0.
        ASSERT_EQ(MonthDayYearToDay(month, day, year, true), number) << year << "-" << month << "-" << day;
        int m, d, y;
        DayToMonthDayYear(number, &m, &d, &y, true);
        // Packing the date into one number compares year, month and day together; 1 January 2000
        // is 20000101 on both sides.
        ASSERT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day) << number;
        ++checked;
    }
    // The script prints 2000 random days and three fixed ones. Without this count, output that
    // stops early or cannot be parsed would pass with fewer rows.
    EXPECT_EQ(checked, 2003);
}

namespace {

// An entry's position is its DateTimeFormat type less one, because OurStamps asks for types 1 to 4
// in that order.
const char* const kClockFormats[] = {"%m/%d/%Y %I:%M:%S %p", "%Y-%m-%d %Hh%Mm%S", "%Y-%m-%dT%H:%M:%S",
                                     "%Y-%m-%d %H:%M:%S"};
// The OLE day number of 1 January 1970. A Unix time t becomes this plus t / 86400, so 43200 gives
// 25569.5, which is noon.
const double kOleOf1970 = 25569.0;

/// Python's time.strftime of each Unix time in every clock form, at TZ=UTC.
std::string PythonStamps(const std::string& timesText, bool localTime) {
    const std::string times = testenv::WriteFile("dates/times.txt", timesText);
    std::string formats;
    // Each form is quoted and followed by a comma, so the list is still valid python once the
    // fixed last form is added.
    for (const char* f : kClockFormats) formats += std::string("'") + f + "', ";
    const std::string script = testenv::WriteFile("dates/stamps.py",
        "import sys, time\nforms = [" + formats + "'%H:%M:%S %a %d-%b-%Y']\n"
        "for line in open(sys.argv[1]):\n"
        "    t = time." + std::string(localTime ? "localtime" : "gmtime") + "(int(line))\n"
        "    print('|'.join(time.strftime(f, t) for f in forms))\n");
    testenv::CommandResult result = testenv::Run("TZ=UTC python3 '" + script + "' '" + times + "'");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

// Makes one line as the python script prints it. The caller supplies the fifth field, since only
// the four numbered forms come from DateTimeFormat.
std::string OurStamps(double ole, const std::string& localTimeText) {
    std::string line;
    for (int type = 1; type <= 4; ++type) line += std::string(DateTimeFormat(ole, type)) + "|";
    return line + localTimeText + "\n";
}

}  // namespace

TEST(ModelDateExternal, ClockFormsAgreeWithPythonStrftime) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int64_t> seconds(-2208988800LL, 4102444799LL);  // 1900 to 2099
    std::string timesText, ours;
    for (int i = 0; i < 300; ++i) {
        // The first two times are fixed at midnight and noon of 1 January 1970, where the 12-hour
        // form must print 12 with AM and 12 with PM; the others are random.
        int64_t t = i == 0 ? 0 : i == 1 ? 43200 : seconds(random);
        timesText += std::to_string(t) + "\n";
        // The weekday and month names of the last form come from the C library's gmtime.
        std::time_t tt = static_cast<std::time_t>(t);
        std::tm utc{};
        gmtime_r(&tt, &utc);
        char named[64];
        std::strftime(named, sizeof named, "%H:%M:%S %a %d-%b-%Y", &utc);
        // Times before 1970 are negative and reduce the day number: the lower bound of the range
        // is 25567 days earlier and gives 2.
        ours += OurStamps(kOleOf1970 + static_cast<double>(t) / 86400.0, named);
    }
    EXPECT_EQ(PythonStamps(timesText, false), ours);
}

TEST(ModelDateExternal, CurrentTimeAgreesWithPythonAtUtc) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    // Python runs at TZ=UTC, so this process must be in the same zone for LocalTimeStr to match
    // python's localtime.
    testenv::ScopedEnv zone("TZ", "UTC");
    std::time_t before, after;
    double now;
    std::string localTime, currentText;
    do {  // every reading within one second
        before = std::time(nullptr);
        now = DateTimeCurrent();
        localTime = LocalTimeStr();
        currentText = DateTimeCurrentStr(4);
        after = std::time(nullptr);
    } while (before != after);
    // All readings fall in the second held by before, so python needs only that one time to
    // reproduce both texts.
    EXPECT_EQ(PythonStamps(std::to_string(before) + "\n", true), OurStamps(now, localTime));
    EXPECT_EQ(currentText, DateTimeFormat(now, 4));
}
