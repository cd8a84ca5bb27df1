// The display text of floats.
#include "framework/catalog/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>

TEST(FloatToText, Examples) {
    struct Case { int asInteger, digits; double value; const char* text; } cases[] = {
        {0, 15, 2.5, "2.50000000000000"},
        {0, 15, 1234.5678, "1234.56780000000"},
        {0, 3, 12345, "12300"},
        {0, 3, 0.012345, "0.0123"},
        {0, -2, 3.14159, "3.14"},
        {0, 5, 0, "0"},
        {0, -3, 0, "0"},
        {1, 5, 2.6, "3"},
        {0, 2, -1.0e8, ""},
        {0, 2, -99500000, ""},
        {0, 99, 2.5, "2.50000000000000"},   // digits clamped to 15
        {0, -99, 1.0, "1.000000000000000"},
        {0, 3, 1e-300, "0.000000000000000"},  // tiny values stay numbers
        {0, 15, std::nan(""), ""},               // no number: the no-value text
        {0, 15, HUGE_VAL, ""},
        {1, -3, -HUGE_VAL, ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(FloatToText(c.asInteger, c.digits, c.value), c.text) << c.value << " digits " << c.digits;
    }
    EXPECT_EQ(std::string(FloatToText(0, 3, 1e300)).substr(0, 4), "1000");  // rounded to 3 digits
}

TEST(FloatToText, ScratchIsPerCall) {
    const char* first = FloatToText(0, -1, 1.0);
    EXPECT_STREQ(first, "1.0");
    FloatToText(0, -1, 2.0);
    EXPECT_STREQ(first, "2.0");  // the same scratch text, overwritten by the next call
}
