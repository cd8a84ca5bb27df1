// The published topographic relations checked through the daily detachment: the steepness
// factor (10.8 sin θ + 0.03 below 9 %, 16.8 sin θ − 0.50 from 9 %), the slope-length factor
// (L/72.6)^m, and the equal-segment fractions of a uniform slope with m = 0.5 (0.192, 0.352 and
// 0.456 for three segments). The LS values are computed here from the published relations,
// not by the code under test.
#include <gtest/gtest.h>

#include <cmath>

#include "science/erosion/seg_detach.h"

namespace {

double SteepnessFactor(double percent) {
    const double s = std::sin(std::atan(percent / 100));
    return percent < 9 ? 10.8 * s + 0.03 : 16.8 * s - 0.50;
}

double LengthFactor(double feet, double m) {
    return std::pow(feet / 72.6, m);
}

/// A day of uniform factors on a segment from top to bottom (ft) of a slope at the steepness.
DetachDay UniformDay(double top, double bottom, double percent, double m) {
    DetachDay day;
    day.erosivity = 2.5;
    day.erodibility = 0.31;
    day.ponding = 0.9;
    day.tileDrain = 0.8;
    day.cTop = day.cBottom = day.cCrit = 0.2;
    day.horiz = bottom - top;
    day.lengthBottom = day.lengthToBottom = bottom;
    day.critical = 1000;
    day.exponent = m;
    day.steep = percent;
    day.lsTop = top > 0 ? SteepnessFactor(percent) * LengthFactor(top, m) : 0;
    day.lsBottom = SteepnessFactor(percent) * LengthFactor(bottom, m);
    return day;
}

TEST(DetachPublished, ThreeEqualSegmentsShareTheSlopesDetachmentAsPublished) {
    const double fractions[] = {0.192, 0.352, 0.456};
    double parts[3], total = 0;
    for (int k = 0; k < 3; ++k) {
        const DetachDay day = UniformDay(100.0 * k, 100.0 * (k + 1), 12, 0.5);
        parts[k] = DetachOfDay(day, nullptr) * day.horiz;  // mass per unit width
        total += parts[k];
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(parts[k] / total, fractions[k], 0.001) << "segment " << k;
}

TEST(DetachPublished, TheUnitPlotGivesTheProductOfTheFactors) {
    EXPECT_NEAR(SteepnessFactor(9), 1.0, 0.01);
    EXPECT_NEAR(SteepnessFactor(5), 0.571, 0.01);
    EXPECT_NEAR(SteepnessFactor(20), 2.789, 0.01);
    const DetachDay day = UniformDay(0, 72.6, 9, 0.5);
    const double expected = day.ridge * day.erodibility * day.erosivity * day.cBottom * day.ponding * day.tileDrain;
    EXPECT_NEAR(DetachOfDay(day, nullptr), expected * SteepnessFactor(9), 1e-12);
    EXPECT_NEAR(DetachOfDay(day, nullptr), expected, expected * 0.01) << "LS = 1 on the unit plot";
}

}  // namespace
