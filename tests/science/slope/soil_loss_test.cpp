// The soil loss of segments, pieces and the slope: the segment range of a piece, the averages
// and length-weighted day values stored by the engine over a profile of three segments, the
// approaches that leave the pieces without values, the factor 365 between the families, and
// the slope picture's redraw mark.
#include "science/slope/soil_loss.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/catalog/attr.h"
#include "science/management/operation.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/science/slope/slope_core.h"

namespace {

using testenv::SlopeCore;

// Stored where a piece has no value. The number is exact in float and in double, so the test below
// can compare it with ==.
constexpr double kNoValue = -1.0e8;

// A piece starts after the segment whose bottom matches its top, and ends with the segment whose
// bottom matches its own. For 50 to 100 the top matches the bottom of segment 0 and the bottom
// that of segment 1, so the range is 1 to 1. A boundary without a match gives index 2 here, or 3
// when the range may run past the end.
TEST(PieceSegRange, BoundariesMatchWithinATenthOfAFootAndFallOnTheLastSegmentOrPastIt) {
    // Cumulative distances from the top of the slope, not lengths: three segments of 50 ft each.
    const std::vector<double> bottoms = {50, 100, 150};
    struct Case {
        const char* what;
        double top, bottom;
        bool pastEnd;  ///< the sediment delivery's range
        int first, last;
    };
    const Case cases[] = {
        {"the middle segment", 50, 100, false, 1, 1},
        {"0.1 ft off still selects", 50.1, 99.9, false, 1, 1},
        {"0.1 ft off the other way", 49.9, 100.1, false, 1, 1},
        {"0.11 ft off the top does not: the last segment", 50.11, 150, false, 2, 2},
        {"0.11 ft off the bottom does not: runs to the last", 0, 100.11, false, 0, 2},
        {"the whole slope", 0, 150, false, 0, 2},
        {"the bottom two", 50, 150, false, 1, 2},
        {"delivery: matched", 50, 100, true, 1, 1},
        {"delivery: the bottom two", 50, 150, true, 1, 2},
        {"delivery: an unmatched top runs past the end", 50.11, 150, true, 3, 3},
        {"delivery: an unmatched bottom runs past the end", 0, 100.11, true, 0, 3},
    };
    for (const Case& c : cases) {
        const SegRange range = PieceSegRange(bottoms, c.top, c.bottom, c.pastEnd);
        EXPECT_EQ(range.first, c.first) << c.what;
        EXPECT_EQ(range.last, c.last) << c.what;
    }
    // Neither 40 nor 90 lies near the only bottom, 150. With several segments and pastEnd set, an
    // unmatched boundary would give the index after the last, but a single segment must still give
    // 0.
    for (bool pastEnd : {false, true})
        for (const auto& [top, bottom] : {std::pair{0.0, 40.0}, std::pair{40.0, 90.0}}) {
            const SegRange one = PieceSegRange({150}, top, bottom, pastEnd);
            EXPECT_EQ(one.first, 0);
            EXPECT_EQ(one.last, 0) << "with one segment every range is segment 0";
        }
}

/// A slope of three 50 ft topography layers (so three segments) on one soil and one management
/// layer, whose day soil loss is an input.
struct SoilLoss : testenv::LayeredSlopeTest {
    void SetUp() override {
        // An ASSERT inside Store only leaves Store; the macro carries the failure here and stops
        // the setup as well.
        ASSERT_NO_FATAL_FAILURE(Store({50, 50, 50}, {"SEGMENT", "SEG_HORIZ", "SEG_SOIL_LOSS", "SLOPE_SOIL_LOSS",
                                                     "SLOPE_SIM_DAY_SOIL_LOSS_RATE", "TOPO_PIECE_SOIL_LOSS",
                                                     "SOIL_PIECE_SOIL_LOSS", "MAN_PIECE_SOIL_LOSS",
                                                     "TOPO_PIECE_SIM_DAY_SOIL_LOSS_RATE",
                                                     "SOIL_PIECE_SIM_DAY_SOIL_LOSS_RATE",
                                                     "MAN_PIECE_SIM_DAY_SOIL_LOSS_RATE"}));
    }
    /// Day d of segment s loses (s + 1) x (d % 2 + 1) tons per acre.
    void DayLoss() {
        // Marked as custom before writing, since the run that follows has to take these numbers as
        // input.
        CAttr* loss = SlopeCore::Param(slope, "SEG_SIM_DAY_SOIL_LOSS");
        loss->SetCustom(true);
        // The day is the first index and the segment the second. Segment 2 on day 1 loses 3 x 2 =
        // 6 tons per acre.
        for (int s = 0; s < 3; ++s)
            for (int d = 0; d < days; ++d) loss->SetFloat((s + 1.0) * (d % 2 + 1), d, s, kVariantInterval, "U_TON_P_AC");
        // Announced once, after every day of every segment is written, so that the next run
        // recomputes the dependent values from the complete set.
        AnnounceChange(loss);
    }
    // Works the total out from the formula instead of reading it back, which keeps the expected
    // values independent of the catalog. Over four days segment 1 gives 2 + 4 + 2 + 4 = 12.
    double Sum(int s) const {
        double sum = 0;
        for (int d = 0; d < days; ++d) sum += (s + 1.0) * (d % 2 + 1);
        return sum;
    }
    void Approach(const char* text) {
        CAttr* attr = SlopeCore::Param(slope, "SLOPE_APPROACH_INITIAL");
        // Without its calculation function the parameter keeps the text set here; a run could
        // otherwise choose the approach again and undo the case.
        attr->SetCalcFn("");
        attr->SetCustom(true);
        attr->SetStr(text, 0, 0, kVariantInterval, nullptr);
        AnnounceChange(attr);
    }
    double At(const char* name, int d, int piece, const char* unit) {
        return SlopeCore::Param(slope, name)->GetFloat(d, piece, kVariantInterval, unit);
    }
};

TEST_F(SoilLoss, SegmentsAndTheSlopeAverageTheDaysAndTheSlopeWeighsByLength) {
    DayLoss();
    catalog.Run();
    const std::vector<double> segs = SlopeCore::Values(slope, "SEG_SOIL_LOSS", "U_TON_P_AC_YR");
    ASSERT_EQ(segs.size(), 3u);
    // The yearly loss is the day total scaled to 365 days, whatever the length of the simulation:
    // 730 days for segment 0 total 1095, which gives 547.5 a year.
    for (int s = 0; s < 3; ++s) EXPECT_NEAR(segs[s], Sum(s) * 365 / days, 1e-9) << s;
    // Equal lengths: the slope's day value is the mean of the three, (1 + 2 + 3) / 3 = 2 times.
    EXPECT_NEAR(At("SLOPE_SIM_DAY_SOIL_LOSS_RATE", 0, 0, "U_TON_P_AC_DAY"), 2.0, 1e-12);
    // Every segment doubles on odd days, so the mean is (2 + 4 + 6) / 3 = 4.
    EXPECT_NEAR(At("SLOPE_SIM_DAY_SOIL_LOSS_RATE", 1, 0, "U_TON_P_AC_DAY"), 4.0, 1e-12);
    // With equal lengths the mean of the factors 1, 2 and 3 is that of the middle segment, which
    // is why Sum(1) stands for the whole slope.
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_SOIL_LOSS", "U_TON_P_AC_YR"), Sum(1) * 365 / days, 1e-9);
}

TEST_F(SoilLoss, PiecesOfTheThreeFamiliesRelateByTheYearsDays) {
    DayLoss();
    catalog.Run();
    // Topography piece k is segment k; the one soil and the one management layer cover all three.
    for (int k = 0; k < 3; ++k) {
        // Day 1 has the factor 2, so the last piece is expected at 3 x 2 x 365 = 2190 tons per
        // acre and year.
        EXPECT_NEAR(At("TOPO_PIECE_SIM_DAY_SOIL_LOSS_RATE", 1, k, "U_TON_P_AC_YR"), (k + 1.0) * 2 * 365, 1e-9);
        EXPECT_NEAR(SlopeCore::Values(slope, "TOPO_PIECE_SOIL_LOSS", "U_TON_P_AC_YR")[k], Sum(k) * 365 / days, 1e-9);
    }
    for (int d : {0, 1}) {
        // The two layers are read in different units on purpose: day 0 gives 2 per day for the
        // management and 730 per year for the soil, day 1 gives 4 and 1460.
        const double soil = At("SOIL_PIECE_SIM_DAY_SOIL_LOSS_RATE", d, 0, "U_TON_P_AC_YR");
        const double man = At("MAN_PIECE_SIM_DAY_SOIL_LOSS_RATE", d, 0, "U_TON_P_AC_DAY");
        EXPECT_NEAR(man, 2.0 * (d + 1), 1e-12) << d;
        EXPECT_NEAR(soil, 365 * man, 1e-9) << "the soil layer's day value is annualised, the management's not";
    }
    // One soil layer and one management layer span all the segments, so their yearly loss has to
    // equal the slope's.
    const double annual = SlopeCore::Value(slope, "SLOPE_SOIL_LOSS", "U_TON_P_AC_YR");
    EXPECT_NEAR(SlopeCore::Value(slope, "SOIL_PIECE_SOIL_LOSS", "U_TON_P_AC_YR"), annual, 1e-9);
    EXPECT_NEAR(SlopeCore::Value(slope, "MAN_PIECE_SOIL_LOSS", "U_TON_P_AC_YR"), annual, 1e-9);
}

TEST_F(SoilLoss, SegmentApproachesLeaveEveryPieceWithoutAValue) {
    DayLoss();
    struct Case {
        const char* approach;
        bool computed;
    };
    const Case cases[] = {
        {"SLOPE_APPROACH_BY_SEGMENT", false},
        {"SLOPE_APPROACH_LINEAR_SEGMENT_BASED", false},
        {"SLOPE_APPROACH_LINEAR_PIECE_BASED", true},
        {"SLOPE_APPROACH_BY_CELL", true},
        {"SLOPE_APPROACH_UNSET", true},
    };
    // The cases share one slope and run in this order, so the third also shows that values return
    // after two approaches have blanked them.
    for (const Case& c : cases) {
        Approach(c.approach);
        catalog.Run();
        for (const char* name : {"TOPO_PIECE_SOIL_LOSS", "SOIL_PIECE_SOIL_LOSS", "MAN_PIECE_SOIL_LOSS",
                                 "TOPO_PIECE_SIM_DAY_SOIL_LOSS_RATE", "MAN_PIECE_SIM_DAY_SOIL_LOSS_RATE"}) {
            CAttr* attr = SlopeCore::Param(slope, name);
            // An empty parameter would skip the loop below and pass without a single check.
            ASSERT_GT(attr->GetSize(), 0) << name;
            // The first index is the piece for the yearly losses and the day for the day rates,
            // whose piece stays 0. Each entry must agree with the case, so a mixture of values and
            // blanks fails.
            for (int i = 0; i < attr->GetSize(); ++i)
                EXPECT_EQ(attr->GetFloat(i, 0, kVariantInterval, nullptr) == kNoValue, !c.computed)
                    << c.approach << " " << name << " " << i;
        }
    }
}

TEST_F(SoilLoss, TheSlopePictureIsMarkedChangedWhenTheProfileChanges) {
    CAttr* graphic = SlopeCore::Param(slope, "SLOPE_GRAPHIC");
    catalog.Run();
    EXPECT_TRUE(graphic->GetState() == 1);
    // The layers still add up to 150 ft; only their division changes. Put writes the lengths, and
    // the announcement after it lets the picture learn of them.
    SlopeCore::Put(slope, "TOPO_HORIZ", {60, 50, 40});
    AnnounceChange(SlopeCore::Param(slope, "TOPO_HORIZ"));
    // Checked before the next run: the announcement alone takes the picture out of state 1, and
    // the run afterwards brings it back.
    EXPECT_FALSE(graphic->GetState() == 1) << "a term of the picture changed";
    catalog.Run();
    EXPECT_TRUE(graphic->GetState() == 1);
}

}  // namespace
