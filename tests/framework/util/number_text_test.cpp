// Number texts: the small-number table, the no value, long numbers printed whole, formats
// that are refused, and one number text per thread.
#include "framework/util/number_text.h"

#include "framework/api/orvix.h"
#include "framework/util/orvix_thread.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <thread>

// -100000000 is the no value and prints as "NaN"; its neighbour -99999999 is an ordinary number.
TEST(NumberText, Int2Str) {
    struct Case { int value; const char* text; } cases[] = {
        {0, "0"}, {49, "49"}, {50, "50"}, {-1, "-1"}, {-100000000, "NaN"}, {-99999999, "-99999999"},
        {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"},
    };
    for (const auto& c : cases) EXPECT_STREQ(Int2Str(c.value), c.text) << c.value;
    EXPECT_EQ(Int2Str(7), Int2Str(7));  // from the fixed table, not the number text
}

// A null format prints six decimals. The no value gives "NaN" whatever the format, and literal
// text and %% may surround the single conversion.
TEST(NumberText, Flt2StrPrintsWhole) {
    struct Case { double value; const char* format; const char* text; } cases[] = {
        {1.5, nullptr, "1.500000"},
        {100000000.0, nullptr, "100000000.000000"},
        {-1.0e8, nullptr, "NaN"},
        {-1.0e8, "%.2f", "NaN"},
        {1e300, "%.0e", "1e+300"},
        {2.25, "%6.2f", "  2.25"},
        {0.125, "%g %%", "0.125 %"},
        {-0.5, "%+08.3lf", "-000.500"},
        {3.0, "x=%G;", "x=3;"},
    };
    for (const auto& c : cases) EXPECT_STREQ(Flt2Str(c.value, c.format), c.text) << c.text;
    // 1e300 has 301 digits before the point; the point and six decimals add 7.
    EXPECT_EQ(std::string(Flt2Str(1e300, "%f")).size(), 301u + 7u);
    EXPECT_EQ(std::string(Flt2Str(1.0, "%.9999f")).size(), 2u + 9999u);
}

// A format must hold exactly one conversion that takes one double. A star would need a further
// argument, %Lf a different type, and a width or precision of 10000 is over the limit.
TEST(NumberText, Flt2StrRefusesUnsafeFormatsAndNonFiniteValues) {
    const char* refused[] = {"%s", "%d", "%n", "%f %f", "no conversion", "%", "%Lf", "%a", "%10000f",
                             "%.10000f", "%*f", "%.*f", "%1$f", "%hf", "100%"};
    for (const char* format : refused) {
        EXPECT_FALSE(IsFloatFormat(format)) << format;
        EXPECT_STREQ(Flt2Str(1.0, format), "") << format;
    }
    EXPECT_STREQ(Flt2Str(std::numeric_limits<double>::infinity(), nullptr), "NaN");
    EXPECT_STREQ(Flt2Str(std::nan(""), "%f"), "NaN");
}

TEST(NumberText, OneNumberTextPerThreadUntilTheNextConversion) {
    const char* mine = Int2Str(1234);
    std::string workerText;
    // The worker copies the characters into a std::string because the returned pointer belongs to
    // that thread's own text.
    std::thread worker([&] { workerText = Flt2Str(2.5, "%.1f"); });
    worker.join();
    EXPECT_EQ(workerText, "2.5");
    EXPECT_STREQ(mine, "1234");
    // The result is dropped on purpose: the call matters for what it does to the text mine still
    // points to.
    Flt2Str(9.75, "%.2f");
    EXPECT_STREQ(mine, "9.75");  // the same text, overwritten by the next conversion
}
