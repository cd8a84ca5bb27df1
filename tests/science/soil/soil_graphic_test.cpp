// The soil's swatch: the share of green, red and grey pixels by erodibility and runoff class,
// and the white bar of the class.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "framework/catalog/swatch.h"
#include "framework/util/text_helpers.h"
#include "science/soil/soil.h"

namespace {

constexpr uint32_t kGreen = RgbColour(100, 150, 20), kRed = RgbColour(150, 50, 50),
                   kGrey = RgbColour(200, 200, 200), kWhite = RgbColour(255, 255, 255);

std::map<uint32_t, int> ColourCounts(const CSwatch& swatch) {
    std::map<uint32_t, int> counts;
    for (uint32_t pixel : swatch.pixels) ++counts[pixel];
    return counts;
}

TEST(SoilSwatch, ErodibilityGreysAndTheRunoffClassReddens) {
    struct Case {
        double erodibility;
        int hydrologicClass;
        int green, red, grey, white;
    };
    const Case cases[] = {
        {0.10, 0, 56, 0, 0, 8},           // m 0: all green, the bar from row 0
        {kNoValueFloat, 3, 1, 63, 0, 0},  // no erodibility is m 0; high runoff: a = 1, no bar
        {0.65, 3, 0, 0, 64, 0},           // m 100: all grey
        {2.00, 1, 0, 0, 59, 5},           // m limited to 100; the bar from row 3
        {0.10, -1, 56, 0, 0, 8},          // a missing class: a above b, no red, the whole bar
        {0.40, 1, 20, 11, 28, 5},         // m 50, a 34, b 50
    };
    for (const Case& c : cases) {
        const CSwatch swatch = SoilSwatch(c.erodibility, c.hydrologicClass);
        auto counts = ColourCounts(swatch);
        EXPECT_EQ(counts[kGreen], c.green) << c.erodibility << " " << c.hydrologicClass;
        EXPECT_EQ(counts[kRed], c.red) << c.erodibility << " " << c.hydrologicClass;
        EXPECT_EQ(counts[kGrey], c.grey) << c.erodibility << " " << c.hydrologicClass;
        EXPECT_EQ(counts[kWhite], c.white) << c.erodibility << " " << c.hydrologicClass;
        EXPECT_EQ(swatch.solid, RgbColour(255, 127, 0));
    }
}

TEST(SoilSwatch, EachPixelFollowsItsPlaceInTheHundred) {
    // K 0.4 gives m 50 and b 50; the moderately low class (1) a = 50 - trunc(16.5) = 34.
    const CSwatch swatch = SoilSwatch(0.4, 1);
    struct Case {
        int col, row;
        uint32_t colour;
    };
    const Case cases[] = {
        {0, 0, kGreen},  // e 0
        {0, 1, kGreen},  // e 33
        {1, 0, kRed},    // e 41
        {5, 2, kGrey},   // e 271 % 100 = 71
        {2, 0, kGrey},   // e 82
        {7, 2, kGrey},   // e 53, above the bar
        {7, 3, kWhite},  // the bar from row 3
        {7, 7, kWhite},
    };
    for (const Case& c : cases) EXPECT_EQ(swatch.Pixel(c.col, c.row), c.colour) << c.col << "," << c.row;
}

}  // namespace
