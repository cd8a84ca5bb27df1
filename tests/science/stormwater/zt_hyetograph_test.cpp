// The design-storm constructions against hand calculations: the type II and uniform events, the
// measured storms blended for a target (two synthetic storms whose intensity rises or falls on
// straight lines, so each cumulative depth is a square of its time), the design series, and
// the type II distribution against the published 24-hour table.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "science/stormwater/zt_hyetograph.h"

namespace {

TEST(ZtHyetograph, TypeIIOfOneInchOverTenHoursOnAQuarterHourStep) {
    ZtHyetograph event;
    ASSERT_EQ(ZtBuildTypeII(1, 10, 0.25, event), ZtStormBuild::Built);
    ASSERT_EQ(event.Size(), 42) << "b = 40, rounded down to even plus 2";
    EXPECT_NEAR(event.time[0], 10 * 0.5 / 42, 1e-12);
    EXPECT_NEAR(event.time[40], 9.643, 5e-4);
    EXPECT_NEAR(event.depth[40], 0.9907, 5e-5);
    EXPECT_EQ(event.time[41], 10);
    EXPECT_EQ(event.depth[41], 1);
    for (int k = 1; k < event.Size(); ++k) {
        EXPECT_GT(event.time[k], event.time[k - 1]) << k;
        EXPECT_GT(event.depth[k], event.depth[k - 1]) << k;
    }
    ZtHyetograph odd;
    ASSERT_EQ(ZtBuildTypeII(1, 10.25, 0.25, odd), ZtStormBuild::Built);
    EXPECT_EQ(odd.Size(), 42) << "b = 41 also gives 42";
}

TEST(ZtHyetograph, UniformStormsAndStormsWithoutEvent) {
    ZtHyetograph event;
    ASSERT_EQ(ZtBuildUniform(1, 10, 3, event), ZtStormBuild::Built);
    EXPECT_EQ(event.time, (std::vector<double>{3, 6, 10}));
    ASSERT_EQ(event.Size(), 3);
    EXPECT_NEAR(event.depth[0], 1.0 / 3, 1e-12);
    EXPECT_NEAR(event.depth[1], 2.0 / 3, 1e-12);
    EXPECT_EQ(event.depth[2], 1);

    struct Case {
        const char* what;
        ZtStormBuild build;
        ZtStormBuild expected;
    };
    ZtHyetograph scratch;
    const Case cases[] = {
        {"uniform shorter than half a step", ZtBuildUniform(1, 0.1, 0.25, scratch), ZtStormBuild::WithoutEvent},
        {"uniform of no duration", ZtBuildUniform(1, 0, 0.25, scratch), ZtStormBuild::WithoutEvent},
        {"type II of no duration", ZtBuildTypeII(1, 0, 0.25, scratch), ZtStormBuild::WithoutEvent},
        {"type II on a step of 0", ZtBuildTypeII(1, 10, 0, scratch), ZtStormBuild::BadTimeInc},
        {"uniform on a step of 0", ZtBuildUniform(1, 10, 0, scratch), ZtStormBuild::BadTimeInc},
        {"type II of more than 100,000 points", ZtBuildTypeII(1, 100, 0.0009, scratch), ZtStormBuild::BadTimeInc},
        {"uniform of 100,000 points", ZtBuildUniform(1, 100, 0.001, scratch), ZtStormBuild::Built},
        {"uniform of more than 100,000 points", ZtBuildUniform(1, 100, 0.0009, scratch), ZtStormBuild::BadTimeInc},
        {"measured storms on a step of 0", ZtBuildMeasured({}, 5, 0, scratch), ZtStormBuild::BadTimeInc},
    };
    for (const Case& c : cases) EXPECT_EQ(c.build, c.expected) << c.what;
}

/// A storm of straight lines between (time min, intensity in/h) points, the peak on the line given.
ZtMeasuredStorm Measured(double interval, std::vector<double> time, std::vector<double> intensity, int peakLine) {
    ZtMeasuredStorm storm;
    storm.interval = interval;
    storm.time = std::move(time);
    storm.intensity = std::move(intensity);
    storm.peakLine = peakLine;
    return storm;
}

// Storm A (10 min) rises from 0 to 6 in/h over 60 min, storm B (20 min) over 30 min; both peak
// on their last line, so their falling limbs have no length. Alone, A gives P(t) = t^2 / 1200
// over 60 min and B P(t) = t^2 / 600 over 30 min (t in minutes); blended halfway, the series
// rises as t / 7.5 to 6 in/h at 45 min, P(t) = t^2 / 900.
const ZtMeasuredStorm kStormA = Measured(10, {0, 60}, {0, 6}, 1);
const ZtMeasuredStorm kStormB = Measured(20, {0, 30}, {0, 6}, 1);

TEST(ZtHyetograph, MeasuredStormsAreBlendedForTheTargetOrTheNearestIsUsed) {
    const std::vector<double> a = {15 * 15 / 1200.0, 30 * 30 / 1200.0, 45 * 45 / 1200.0, 3.0};
    const std::vector<double> b = {15 * 15 / 600.0, 1.5};
    const std::vector<double> blend = {0.25, 1.0, 2.25};
    struct Case {
        const char* what;
        std::vector<ZtMeasuredStorm> storms;
        double target;
        const std::vector<double>* depths;
    };
    const Case cases[] = {
        {"halfway between the intervals (w = 0.5)", {kStormA, kStormB}, 15, &blend},
        {"at the first interval (w = 0)", {kStormA, kStormB}, 10, &a},
        {"below the first interval: the first storm", {kStormA, kStormB}, 5, &a},
        {"at the last interval: the last storm", {kStormA, kStormB}, 20, &b},
        {"beyond the last interval: the last storm", {kStormA, kStormB}, 60, &b},
        {"one storm alone, whatever the target", {kStormB}, 5, &b},
        {"one storm alone beyond its interval", {kStormA}, 60, &a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZtHyetograph event;
        ASSERT_EQ(ZtBuildMeasured(c.storms, c.target, 0.25, event), ZtStormBuild::Built);
        ASSERT_EQ(event.Size(), static_cast<int>(c.depths->size()));
        for (int k = 0; k < event.Size(); ++k) {
            EXPECT_NEAR(event.time[k], 0.25 * (k + 1), 1e-12) << k;
            // A segment that a step boundary cuts shares its depth by the covered fraction, so a
            // step's depth may differ from the exact square by a few 1e-5.
            EXPECT_NEAR(event.depth[k], (*c.depths)[k], 5e-5) << k;
        }
    }
}

TEST(ZtHyetograph, APeakOnTheFirstLineAndLinesOfOneTimeBuildWithoutDivisionByZero) {
    // Falls from 6 in/h at 0 to 0 at 60 min: P(t) = (6 t - t^2 / 20) / 60; the 400 points end at
    // 59.7 min, so the last step holds the depth up to there.
    ZtHyetograph event;
    ASSERT_EQ(ZtBuildMeasured({Measured(5, {0, 60}, {6, 0}, 0)}, 5, 0.25, event), ZtStormBuild::Built);
    auto depth = [](double t) { return (6 * t - t * t / 20) / 60; };
    ASSERT_EQ(event.Size(), 4);
    EXPECT_NEAR(event.depth[0], depth(15), 5e-5);
    EXPECT_NEAR(event.depth[2], depth(45), 5e-5);
    EXPECT_NEAR(event.depth[3], depth(59.7), 1e-9);

    // Two lines of one time (a step in the record) take the line's own intensity.
    ZtHyetograph stepped;
    ASSERT_EQ(ZtBuildMeasured({Measured(5, {0, 30, 30, 60}, {2, 2, 4, 4}, 2)}, 5, 0.25, stepped),
              ZtStormBuild::Built);
    for (double value : stepped.depth) EXPECT_TRUE(std::isfinite(value));
    EXPECT_NEAR(stepped.depth[1], 1.0, 1e-9) << "2 in/h for 30 min";
}

TEST(ZtHyetograph, StormsWithoutRecordsGiveThePlaceholder) {
    ZtHyetograph event;
    EXPECT_EQ(ZtBuildMeasured({}, 5, 0.25, event), ZtStormBuild::Placeholder);
    ASSERT_EQ(event.Size(), 40);
    EXPECT_EQ(event.time[39], 39 * 0.25);
    EXPECT_NEAR(event.depth[39], 0.39, 1e-12);
    EXPECT_EQ(ZtBuildMeasured({kStormA, Measured(20, {}, {}, 0)}, 15, 0.25, event), ZtStormBuild::Placeholder)
        << "one of the bracketing storms has no lines";
    EXPECT_EQ(ZtBuildMeasured({kStormA, Measured(20, {}, {}, 0)}, 5, 0.25, event), ZtStormBuild::Built)
        << "the storm used has lines";
}

TEST(ZtHyetograph, TheBracketNeverReachesBeyondTheRecords) {
    struct Case {
        std::vector<double> intervals;
        double target;
        int first, second;
        double weight;
    };
    const Case cases[] = {
        {{5, 10, 15}, 12.5, 1, 2, 0.5}, {{5, 10, 15}, 15, 2, 2, 0},  {{5, 10, 15}, 4, 0, 0, 0},
        {{5}, 60, 0, 0, 0},             {{15, 10, 5}, 12, 2, 2, 0}, {{15, 10, 5}, 4, 0, 0, 0},
        {{}, 5, -1, -1, 0},
    };
    for (const Case& c : cases) {
        const ZtStormBracket bracket = ZtBracketStorms(c.intervals, c.target);
        EXPECT_EQ(bracket.first, c.first) << c.target;
        EXPECT_EQ(bracket.second, c.second) << c.target;
        EXPECT_NEAR(bracket.weight, c.weight, 1e-12) << c.target;
        EXPECT_LT(bracket.second, static_cast<int>(c.intervals.size()));
    }
}

TEST(ZtHyetograph, TheDesignSeriesSpreadsTheEventOverTheRetentionSteps) {
    ZtHyetograph typeII;
    ASSERT_EQ(ZtBuildTypeII(1, 10, 0.25, typeII), ZtStormBuild::Built);
    ZtDesignSeries series;
    ASSERT_EQ(ZtBuildDesignSeries(typeII, 72, 0.25, series), ZtStormBuild::Built);
    ASSERT_EQ(series.time.size(), 288u);
    EXPECT_EQ(series.time[287], 72);
    EXPECT_NEAR(std::accumulate(series.increment.begin(), series.increment.end(), 0.0), 1, 1e-12);
    EXPECT_EQ(ZtCountIncrements(series.increment), 40) << "the storm ends on step 40; nothing remains";
    for (size_t k = 40; k < series.increment.size(); ++k) EXPECT_EQ(series.increment[k], 0) << k;

    // A storm ending between steps: 3 h steps over a 10 h uniform storm; step 3 (9 h) holds the
    // interpolated depth, step 4 the remainder, the rest nothing.
    ZtHyetograph uniform;
    ASSERT_EQ(ZtBuildUniform(1, 10, 3, uniform), ZtStormBuild::Built);
    ASSERT_EQ(ZtBuildDesignSeries(uniform, 72, 3, series), ZtStormBuild::Built);
    ASSERT_EQ(series.increment.size(), 24u);
    const double expected[] = {1.0 / 3, 1.0 / 3, 0.25, 1.0 / 12};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(series.increment[k], expected[k], 1e-12) << k;
    for (size_t k = 4; k < 24; ++k) EXPECT_EQ(series.increment[k], 0) << k;
    EXPECT_EQ(ZtCountIncrements(series.increment), 4);

    EXPECT_EQ(ZtBuildDesignSeries(uniform, 72, 0, series), ZtStormBuild::BadTimeInc);
    EXPECT_EQ(ZtBuildDesignSeries(uniform, 1000000, 0.25, series), ZtStormBuild::BadTimeInc)
        << "4,000,000 steps";
    EXPECT_EQ(ZtBuildDesignSeries(uniform, 1, 3, series), ZtStormBuild::NoSteps);
    EXPECT_EQ(ZtBuildDesignSeries(ZtHyetograph{}, 72, 3, series), ZtStormBuild::WithoutEvent);
}

TEST(ZtHyetographPublished, TheTypeIIClosedFormAgreesWithThePublished24HourTable) {
    // The published cumulative fractions of the type II 24-hour distribution (tolerance 0.005).
    const std::pair<double, double> table[] = {{2, 0.022},  {6, 0.080},  {9, 0.147}, {11, 0.235},
                                               {14, 0.820}, {16, 0.880}, {20, 0.952}};
    for (const auto& [hour, fraction] : table) EXPECT_NEAR(ZtTypeIIFraction(hour - 12), fraction, 0.005) << hour;
    EXPECT_NEAR(ZtTypeIIFraction(-12), 0, 1e-12);
    EXPECT_NEAR(ZtTypeIIFraction(12), 1, 1e-12);
}

}  // namespace
