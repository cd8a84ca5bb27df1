// The net values of segments and of the slope through the engine, the daily factors and the
// days' erosivity shares stored as inputs: a one-segment slope's net factors equal their
// erosivity-weighted values, several segments need ALLOW_NET_VALS_FOR_SEGMENTS, the contour
// effect ends at the critical length, a slope by cells has none; the six segment averages of a
// year repeated three times equal the year's, and the storm-sequence averages need that model.
#include "science/erosion/net_vals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "science/hydrology/single_storm.h"
#include "tests/science/erosion/sed_days.h"

namespace {

using testenv::SlopeCore;

constexpr double kNoValue = -1.0e8;
constexpr const char* kNets[6] = {"NET_RIDGE_EFFECT", "NET_CONTOUR_EFFECT", "NET_C_FACTOR",
                                  "NET_C_PLUS_FACTOR", "NET_LS_FACTOR", "NET_K_FACTOR"};
constexpr const char* kDailyNets[6] = {"SEG_SIM_DAY_RIDGE_EFFECT", "SEG_SIM_DAY_CONTOUR_FACTOR",
                                       "SEG_SIM_DAY_C_FACTOR",     "SEG_SIM_DAY_C_PLUS",
                                       "SEG_SIM_DAY_LS_BOTTOM_VAL", "SEG_SIM_DAY_ERODIBILITY"};
constexpr const char* kAverages[6] = {"SEG_AVG_ANN_SLOPE_LENGTH_EXPON",   "SEG_AVG_ANN_SURF_COVER",
                                      "SEG_AVG_ANN_SURF_COV_EFF",         "SEG_AVG_ANN_RILL_INTERRILL_RATIO",
                                      "SEG_AVG_ANN_RILL_RATIO_A2",        "SEG_AVG_ANN_RILL_RATIO_A4"};
constexpr const char* kDailyAverages[6] = {"SEG_SIM_DAY_SLOPE_LENGTH_EXPON",   "SEG_SIM_DAY_NET_SURF_COV",
                                           "SEG_SIM_DAY_SURF_COVER_EFF",       "SEG_SIM_DAY_RILL_INTERRILL_RATIO",
                                           "SEG_SIM_DAY_RILL_RATIO_A2",        "SEG_SIM_DAY_RILL_RATIO_A4"};

TEST(WeightedDayMean, WeightsSkipsAndPlainMeans) {
    const double nv = kNoValue;
    struct Case {
        std::vector<double> weights, values;
        double expected;
    } cases[] = {
        {{1, 3}, {2, 4}, 3.5},
        {{0, 0}, {2, 4}, 3},                 // no weight: the plain mean
        {{1e-40, 0}, {2, 4}, 3},             // below the smallest normal float: none
        {{1, 3, 5}, {2, nv, 4}, 22.0 / 6},   // the no value left out
        {{1, 1}, {nv, nv}, nv},
        {{}, {}, nv},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(WeightedDayMean(c.weights, c.values), c.expected);
}

/// A slope of segments of the lengths (ft), held at n days.
struct NetVals : testenv::SedDaysTest {
    void Start(const std::vector<double>& lengths, int n) {
        segments = static_cast<int>(lengths.size());
        ASSERT_NO_FATAL_FAILURE(Store(lengths, {"NET_C_FACTOR", "NET_LS_FACTOR", "SEG_AVG_ANN_SURF_COVER",
                                                "SEG_AVG_ANN_STORM_SEQUENCE_RUNOFF"}));
        days = testenv::HoldDayAxis(slope, n);
        catalog.Run();
    }
    static double Weight(int d) { return 0.001 * (d % 7 + 1); }
    /// Daily factor k on day d of segment s.
    static double Factor(int k, int d, int s) { return 0.1 * (k + 1) + 0.01 * (d % 5) + 0.05 * s; }
    void StoreNets(double contour = -1, double critical = 100) {
        Fill("SIM_DAY_EI", [](int d, int) { return Weight(d); }, "U_FRACTION");
        Fill("SEG_SIM_DAY_CRITICAL_LENGTH", [critical](int, int) { return critical; }, "U_FOOT");
        for (int k = 0; k < 6; ++k)
            Fill(kDailyNets[k], [k, contour](int d, int s) { return k == 1 && contour >= 0 ? contour : Factor(k, d, s); },
                 k == 5 ? "U_ENGLISH_EROD" : "U_FRACTION");
        catalog.Run();
    }
    /// The erosivity-weighted value of factor k on segment s.
    double Weighted(int k, int s) const {
        double w = 0, sum = 0;
        for (int d = 0; d < days; ++d) {
            w += Weight(d);
            sum += Weight(d) * Factor(k, d, s);
        }
        return sum / w;
    }
    double Net(int k) { return At(kNets[k], 0, 0, k == 5 ? "U_ENGLISH_EROD" : nullptr); }
};

TEST_F(NetVals, OneSegmentsNetFactorsAreTheirErosivityWeightedValues) {
    ASSERT_NO_FATAL_FAILURE(Start({150}, 12));
    StoreNets(-1, 200);
    for (int k : {0, 2, 3, 4, 5}) EXPECT_NEAR(Net(k), Weighted(k, 0), 1e-12) << kNets[k];
    // Contour factors below 1 on a segment shorter than the critical length act throughout.
    EXPECT_NEAR(Net(1), Weighted(1, 0), 1e-12);
}

TEST_F(NetVals, SeveralSegmentsNeedTheSwitchAndTheContourEndsAtTheCriticalLength) {
    ASSERT_NO_FATAL_FAILURE(Start({75, 75}, 6));
    Edit(slope, "SLOPE_HORIZ", "200");
    ASSERT_EQ(SlopeCore::Values(slope, "SEG_HORIZ"), (std::vector<double>{100, 100}));
    StoreNets(0.5);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Net(k), kNoValue) << kNets[k];
    Edit(slope, "ALLOW_NET_VALS_FOR_SEGMENTS", "Yes");
    // The upper segment's bottom at 100 ft is not beyond the critical length: 0.5; the lower's
    // at 200 ft counts (100 x 0.5 + 100) / 200 = 0.75.
    EXPECT_NEAR(Net(1), (0.5 * 100 + 0.75 * 100) / 200, 1e-12);
    EXPECT_NEAR(Net(2), (Weighted(2, 0) + Weighted(2, 1)) / 2, 1e-12);
    EXPECT_NEAR(Net(4), Weighted(4, 1), 1e-12) << "the last segment's LS";
    StoreNets(1);
    EXPECT_NEAR(Net(1), 1, 1e-12) << "no contouring passes unchanged";
    Edit(slope, "SLOPE_APPROACH", "SLOPE_APPROACH_BY_CELL");
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Net(k), kNoValue) << "by cells " << kNets[k];
}

TEST_F(NetVals, AYearRepeatedThreeTimesHasThatYearsAverages) {
    ASSERT_NO_FATAL_FAILURE(Start({60, 90}, 365));
    const auto store = [this] {
        Fill("SIM_DAY_EI", [](int d, int) { return (d % 365) % 40 == 0 ? 0.1 : 0.0; }, "U_FRACTION");
        for (int k = 0; k < 6; ++k)
            Fill(kDailyAverages[k], [k](int d, int s) { return 0.05 * k + 0.001 * (d % 365 % 13) + 0.1 * s; });
        catalog.Run();
    };
    store();
    double year[6][2];
    for (int k = 0; k < 6; ++k)
        for (int s = 0; s < 2; ++s) {
            year[k][s] = At(kAverages[k], s, 0);
            double w = 0, sum = 0;
            for (int d = 0; d < 365; d += 40) {
                w += 0.1;
                sum += 0.1 * (0.05 * k + 0.001 * (d % 13) + 0.1 * s);
            }
            EXPECT_NEAR(year[k][s], sum / w, 1e-12) << kAverages[k] << " " << s;
        }
    days = testenv::HoldDayAxis(slope, 3 * 365);
    catalog.Run();
    store();
    for (int k = 0; k < 6; ++k)
        for (int s = 0; s < 2; ++s) EXPECT_NEAR(At(kAverages[k], s, 0), year[k][s], 1e-12) << kAverages[k];
}

TEST_F(NetVals, TheStormSequenceAveragesNeedThatModelAndAWholeYear) {
    ASSERT_NO_FATAL_FAILURE(Start({60, 90}, 730));
    CSubObj* storm = GetRootSingleStormObj(slope);
    ASSERT_NE(storm, nullptr);
    Edit(storm, "SINGLE_STORM_MODEL_CHOICE", "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE");
    const int events = GetParamSize("SLOPE_RUNOFF_EVENT_DATE", slope);
    if (events > 0) {
        Fill("SEG_EVENT_ADJUST_RUNOFF_DEPTH", [](int, int s) { return 0.5 * (s + 1); }, "U_INCH");
        FillRun("SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", [](int, int) { return 0.25; }, "U_INCH");
        for (int s = 0; s < 2; ++s) {
            EXPECT_NEAR(At("SEG_AVG_ANN_STORM_SEQUENCE_SEG_RUNOFF", s, 0, "U_INCH"), events * 0.5 * (s + 1) / 2, 1e-9);
            EXPECT_NEAR(At("SEG_AVG_ANN_STORM_SEQUENCE_RUNOFF", s, 0, "U_INCH"), events * 0.25 / 2, 1e-9);
        }
    } else {
        for (int s = 0; s < 2; ++s) EXPECT_EQ(At("SEG_AVG_ANN_STORM_SEQUENCE_RUNOFF", s, 0, "U_INCH"), 0) << "no events";
    }
    Edit(storm, "SINGLE_STORM_MODEL_CHOICE", "SINGLE_STORM_MODEL_CHOICE_NORMAL");
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(At("SEG_AVG_ANN_STORM_SEQUENCE_SEG_RUNOFF", s, 0), kNoValue);
        EXPECT_EQ(At("SEG_AVG_ANN_STORM_SEQUENCE_RUNOFF", s, 0), kNoValue);
    }
    Edit(storm, "SINGLE_STORM_MODEL_CHOICE", "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE");
    days = testenv::HoldDayAxis(slope, 120);
    catalog.Run();
    for (int s = 0; s < 2; ++s) EXPECT_EQ(At("SEG_AVG_ANN_STORM_SEQUENCE_RUNOFF", s, 0), kNoValue) << "no whole year";
}

}  // namespace
