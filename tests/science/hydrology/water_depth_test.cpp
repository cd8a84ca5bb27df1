// The daily total water depth and the mean curve numbers of a profile through the engine, on the
// built-in catalogs: each day takes the precipitation of its day of the year (wrapping at the
// end of the year and backward from a first day of 0) plus its irrigation; a missing climate
// or a short climate year leaves no values, told once; the day means leave no-value days out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/water_depth.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::DayValues;
using testenv::FillInput;
using testenv::MessageCapture;
using testenv::SlopeCore;

constexpr const char* kWater = "SEG_SIM_DAY_TOTAL_WATER_DEPTH";
constexpr const char* kSnowWater = "SEG_SIM_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH";

int Told(const char* key) {
    int count = 0;
    for (const std::string& asked : MessageCapture::Keys()) count += asked == key;
    return count;
}

TEST(SegmentDayMeans, NoValueDaysAreLeftOutAndZeroWeightsFallBackToThePlainMean) {
    const double none = kNoValueFloat;
    struct Case {
        const char* what;
        std::vector<double> values, weights;
        double plain, weighted;
    } cases[] = {
        {"plain and weighted", {70, 80, 90}, {0.5, 0.5, 0}, 80, 75},
        {"no erosivity on any day", {70, 80, 90}, {0, 0, 0}, 80, 80},
        {"weights below the floor", {70, 90}, {1e-7, 1e-7}, 80, 80},
        {"a no-value day", {70, none, 90}, {0.25, 0.5, 0.25}, 80, 80},
        {"a no-value day carries the only weight", {70, none, 90}, {0, 1, 0}, 80, 80},
        {"fewer weights than days", {60, 100}, {1}, 80, 60},
        {"no day has a value", {none, none}, {1, 1}, 0, 0},
        {"no days", {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const DayMeans means = SegmentDayMeans(c.values, c.weights);
        EXPECT_DOUBLE_EQ(means.plain, c.plain) << c.what;
        EXPECT_DOUBLE_EQ(means.weighted, c.weighted) << c.what;
    }
}

/// The default slope of 365 days on its default climate, whose precipitation of day y of the
/// year is y + 1 mm and whose snow adjustment holds the first 60 days' water back and gives it
/// all on day 60.
struct WaterDepth : testenv::SlopeTest {
    MessageCapture messages;
    CSubObj* climate = nullptr;
    int days = 0;

    void SetUp() override {
        testenv::SlopeTest::SetUp();
        SlopeCore::Param(slope, kWater);
        SlopeCore::Param(slope, kSnowWater);
        climate = SlopeCore::Param(slope, "CLIMATE_PTR")->GetObj(0);
        ASSERT_NE(climate, nullptr);
        FillInput(climate, "DAILY_PRECIP", [](int d, int) { return Precip(d); }, "U_MM");
        FillInput(climate, "DAILY_SNOW_ADJUSTED_PRECIP", [](int d, int) { return SnowPrecip(d); }, "U_MM");
        catalog.Run();
        days = SlopeCore::Param(slope, "DAY_IN_SIM")->GetSize();
        ASSERT_EQ(days, 365);
        ASSERT_EQ(SlopeCore::Param(slope, "SEGMENT")->GetSize(), 1);
    }
    static double Precip(int dayOfYear) { return dayOfYear + 1.0; }
    static double SnowPrecip(int dayOfYear) {
        if (dayOfYear < 60) return 0;
        return dayOfYear == 60 ? 60 * 61 / 2 + 61.0 : Precip(dayOfYear);
    }
    void FirstDay(int julian) {
        FillInput(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", [&](int, int) { return julian; });
        catalog.Run();
    }
    std::vector<double> Water(const char* name) { return DayValues(slope, name, 0, "U_MM"); }
};

TEST_F(WaterDepth, EachDayTakesThePrecipitationOfItsDayOfTheYear) {
    for (int first : {1, 200, 0}) {
        FirstDay(first);
        const std::vector<double> water = Water(kWater), snowWater = Water(kSnowWater);
        ASSERT_EQ(water.size(), 365u);
        for (int d = 0; d < days; ++d) {
            const int dayOfYear = ((first - 1 + d) % 365 + 365) % 365;
            ASSERT_NEAR(water[d], Precip(dayOfYear), 1e-9) << "first day " << first << ", day " << d;
            ASSERT_NEAR(snowWater[d], SnowPrecip(dayOfYear), 1e-9) << "first day " << first << ", day " << d;
        }
    }
    // The named cases of the loop: past the end of the year, and a first day of 0.
    FirstDay(200);
    EXPECT_NEAR(Water(kWater)[166], 1, 1e-9) << "day 166 after day 200 is 1 January";
    FirstDay(0);
    EXPECT_NEAR(Water(kWater)[0], 365, 1e-9) << "a first day of 0 starts on 31 December";
    EXPECT_NEAR(Water(kWater)[1], 1, 1e-9);
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(WaterDepth, IrrigationAddsToBothTotals) {
    FillInput(slope, "SEG_SIM_DAY_IRRIG_DEPTH", [](int d, int) { return d == 10 ? 0.5 : 0.0; }, "U_INCH");
    catalog.Run();
    EXPECT_NEAR(Water(kWater)[10], Precip(10) + 12.7, 1e-9);
    EXPECT_NEAR(Water(kSnowWater)[10], 12.7, 1e-9) << "a day whose water the snow holds back";
    EXPECT_NEAR(Water(kWater)[11], Precip(11), 1e-9);
}

TEST_F(WaterDepth, AShortClimateYearOrNoClimateLeavesNoValuesToldOnce) {
    CAttr* precip = SlopeCore::Param(climate, "DAILY_PRECIP");
    precip->SetDimSize(10);
    AnnounceChange(precip);
    catalog.Run();
    EXPECT_EQ(Water(kWater), std::vector<double>(365, kNoValueFloat));
    EXPECT_EQ(Water(kSnowWater), std::vector<double>(365, kNoValueFloat)) << "no stale values";
    EXPECT_EQ(Told("MB_WATER_DEPTH_NO_CLIMATE_DAYS"), 1) << "once for the run";

    precip->SetDimSize(365);
    FillInput(climate, "DAILY_PRECIP", [](int d, int) { return Precip(d); }, "U_MM");
    catalog.Run();
    ASSERT_NEAR(Water(kWater)[0], 1, 1e-9);
    CAttr* pointer = SlopeCore::Param(slope, "CLIMATE_PTR");
    pointer->SetStr("", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(pointer);
    catalog.Run();
    ASSERT_EQ(pointer->GetObj(0), nullptr);
    EXPECT_EQ(Water(kWater), std::vector<double>(365, kNoValueFloat));
    EXPECT_EQ(Told("MB_WATER_DEPTH_NO_CLIMATE_DAYS"), 2) << "once a run, not once a day";
}

/// A slope of segments of the lengths (two of 50 and 100 ft unless a test chooses) with
/// stored adjusted curve numbers and erosivity shares.
struct AverageCurveNumbers : testenv::LayeredSlopeTest {
    std::vector<double> lengths{50, 100};
    void SetUp() override {
        Store(lengths, {"AVG_DAY_WEIGHTED_CN", "AVG_EI_WEIGHTED_CN"});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(days % 2, 1) << "an odd number of days: one more even day";
        // Segment 0 has 70 on even days and 90 on odd ones, any other a flat 80; all the
        // erosivity falls on the odd days.
        FillInput(slope, "SEG_SIM_DAY_ADJUSTED_CN", [](int d, int s) { return s ? 80.0 : d % 2 ? 90.0 : 70.0; });
        FillInput(slope, "SIM_DAY_EI", [](int d, int) { return d % 2 ? 1.0 : 0.0; }, "U_PERCENT");
        catalog.Run();
    }
    double Mean(const char* name) { return SlopeCore::Value(slope, name, nullptr); }
    /// The day mean of segment 0.
    double FirstDayMean() const { return (70.0 * ((days + 1) / 2) + 90.0 * (days / 2)) / days; }
};

TEST_F(AverageCurveNumbers, SegmentMeansAreWeightedByLength) {
    EXPECT_NEAR(Mean("AVG_DAY_WEIGHTED_CN"), (FirstDayMean() * 50 + 80 * 100) / 150, 1e-9);
    EXPECT_NEAR(Mean("AVG_EI_WEIGHTED_CN"), (90 * 50 + 80 * 100) / 150.0, 1e-9);

    // No erosivity on any day: the EI mean is the plain one.
    FillInput(slope, "SIM_DAY_EI", [](int, int) { return 0.0; });
    catalog.Run();
    EXPECT_NEAR(Mean("AVG_EI_WEIGHTED_CN"), Mean("AVG_DAY_WEIGHTED_CN"), 1e-9);

    // A day without a value is left out rather than dragging the mean by -1e8 / days.
    FillInput(slope, "SEG_SIM_DAY_ADJUSTED_CN", [](int d, int s) { return s == 0 && d == 1 ? kNoValueFloat : 80.0; });
    catalog.Run();
    EXPECT_NEAR(Mean("AVG_DAY_WEIGHTED_CN"), 80, 1e-9);
    EXPECT_NEAR(Mean("AVG_EI_WEIGHTED_CN"), 80, 1e-9);
}

struct OneSegmentCurveNumbers : AverageCurveNumbers {
    OneSegmentCurveNumbers() { lengths = {150}; }
};

TEST_F(OneSegmentCurveNumbers, ASingleSegmentGivesItsOwnMeansAndNoLengthGivesZero) {
    EXPECT_NEAR(Mean("AVG_DAY_WEIGHTED_CN"), FirstDayMean(), 1e-9);
    EXPECT_NEAR(Mean("AVG_EI_WEIGHTED_CN"), 90, 1e-9);

    FillInput(slope, "SEG_HORIZ", [](int, int) { return 0.0; }, "U_FOOT");
    catalog.Run();
    EXPECT_EQ(Mean("AVG_DAY_WEIGHTED_CN"), 0);
    EXPECT_EQ(Mean("AVG_EI_WEIGHTED_CN"), 0);
}

TEST(StartDays, TheWaterDepthAndTheErosivityCountTheSameFirstDay) {
    // The day of the year of the water comes from JULIAN_DAY_FIRST_OP_FIRST_MAN (layer 0's
    // MAN_JULIAN_DAY_FIRST_OP), that of the erosivity from JULIAN_DAY_START_SIM (the first
    // management's first operation): on a slope of one management they agree, on the default
    // management and on one whose first operation is on day 150.
    testenv::SlopeCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = catalog.Slope("hill");
    ASSERT_NE(slope, nullptr);
    SlopeCore::Param(slope, "SIM_DAY_EI");
    SlopeCore::Param(slope, kWater);
    catalog.Run();
    EXPECT_EQ(SlopeCore::Value(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", nullptr), 1);
    EXPECT_EQ(SlopeCore::Value(slope, "JULIAN_DAY_START_SIM", nullptr), 1);

    catalog.File("operations\\disk");
    catalog.File("managements\\late",
                 "<Obj><Type>MANAGEMENT</Type><Science>20231213</Science><Dte><Name>OP_DATE</Name><Dims>2</Dims>"
                 "<Data>150 200 </Data><Unit>U_DAYS</Unit></Dte><ObR><Name>OP_PTR</Name><Dims>OP_DATE</Dims>"
                 "<Data>'operations\\disk' 'operations\\disk' </Data></ObR></Obj>");
    CAttr* managements = SlopeCore::Param(slope, "MAN_PTR");
    managements->SetStr("managements\\late", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(managements);
    // Layer 0's first operation day, stored as its calculation will give it.
    FillInput(slope, "MAN_JULIAN_DAY_FIRST_OP", [](int, int) { return 150; });
    catalog.Run();
    EXPECT_EQ(SlopeCore::Value(slope, "JULIAN_DAY_START_SIM", nullptr), 150);
    EXPECT_EQ(SlopeCore::Value(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", nullptr), 150);
}

}  // namespace
