// The snow pack and snowmelt of a profile's segments: the day model at its temperature limits,
// a run that starts in mid-winter from the pack a whole run leaves, and the slope's snow
// sub-object through the engine on a cold climate with stored canopy cover, following the
// climate's choice of precipitation series.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/snow.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::DayValues;
using testenv::FillInput;
using testenv::MessageCapture;
using testenv::SlopeCore;

TEST(SnowModelDay, SnowfallMeltThresholdAndRainOnSnow) {
    struct Case {
        const char* what;
        double pack, precip, temp, canopy;
        double packAfter, melt;
    } cases[] = {
        {"34 F adds no snow and melts (34 - 24) x 0.1", 2, 1, 34, 0, 1, 1},
        {"34 F under half canopy melts (34 - 28) x 0.1", 2, 1, 34, 50, 1.4, 0.6},
        {"1 in at 29 F adds half an inch", 0, 1, 29, 100, 0.5, 0},
        {"at or below 24 F all of it is snow", 1, 0.3, 24, 0, 1.3, 0},
        {"bare ground starts melting above 24 F", 1, 0, 25, 0, 0.9, 0.1},
        {"full canopy holds the pack at 32 F", 1, 0, 32, 100, 1, 0},
        {"full canopy melts above 32 F", 1, 0, 33, 100, 0.9, 0.1},
        {"rain on snow adds (T - 34) x 0.007 x P", 5, 1, 44, 0, 5 - 2.07, 2.07},
        {"the melt is at most the pack", 0.5, 0, 60, 0, 0, 0.5},
        {"no pack, no melt", 0, 0, 60, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double pack = c.pack;
        const double melt = SnowModelDay(pack, c.precip, c.temp, c.canopy);
        EXPECT_NEAR(pack, c.packAfter, 1e-12) << c.what;
        EXPECT_NEAR(melt, c.melt, 1e-12) << c.what;
    }
}

TEST(SnowModelDay, AMidWinterStartBeginsWithThePackOfAWholeRun) {
    // Cold (20 F) from day 330 of the year to day 89, warm (60 F) between; 0.1 in every day.
    std::vector<double> precip(365, 0.1), temp(365, 60);
    for (int d = 0; d < 365; ++d)
        if (d < 90 || d >= 330) temp[d] = 20;
    // Thirty days from 16 December, all of them cold: the first run leaves 3 in.
    const SnowDays days = SnowSegmentDays(precip, temp, {}, 350, 30);
    ASSERT_EQ(days.depth.size(), 30u);
    EXPECT_NEAR(days.depth[0], 3.1, 1e-12);
    EXPECT_NEAR(days.depth[29], 6.0, 1e-12);
    EXPECT_EQ(days.melt, std::vector<double>(30, 0.0));
    EXPECT_TRUE(SnowSegmentDays(precip, temp, {}, 1, 0).depth.empty());
}

/// The default slope of 365 days and one segment with its snow sub-object, on a climate cold
/// (20 F) for the first 60 days of the year and 50 F after, with 0.1 in of precipitation a day
/// (0.2 in snow-adjusted), under half canopy.
struct SnowPack : testenv::SlopeTest {
    MessageCapture messages;
    CSubObj* climate = nullptr;
    CSubObj* snow = nullptr;

    void SetUp() override {
        testenv::SlopeTest::SetUp();
        snow = SlopeCore::Param(slope, "SLOPE_SNOW_SUB_OBJ_PTR")->GetObj(0);
        ASSERT_NE(snow, nullptr);
        SlopeCore::Param(snow, "SEG_SIM_DAY_SNOW_DEPTH");
        SlopeCore::Param(snow, "SEG_SIM_DAY_SNOWMELT_DEPTH");
        climate = SlopeCore::Param(slope, "CLIMATE_PTR")->GetObj(0);
        ASSERT_NE(climate, nullptr);
        FillInput(climate, "DAILY_TEMP", [](int d, int) { return d < 60 ? 20.0 : 50.0; }, "U_DEGREE_F");
        FillInput(climate, "DAILY_PRECIP", [](int, int) { return 0.1; }, "U_INCH");
        FillInput(climate, "DAILY_SNOW_ADJUSTED_PRECIP", [](int, int) { return 0.2; }, "U_INCH");
        FillInput(slope, "SEG_SIM_DAY_CANOPY_COVER", [](int, int) { return 50.0; }, "U_PERCENT");
        catalog.Run();
    }
    std::vector<double> Depth() { return DayValues(snow, "SEG_SIM_DAY_SNOW_DEPTH", 0, "U_INCH"); }
    std::vector<double> Melt() { return DayValues(snow, "SEG_SIM_DAY_SNOWMELT_DEPTH", 0, "U_INCH"); }
};

TEST_F(SnowPack, TheSubObjectFollowsTheSlopeAndTheChosenPrecipitation) {
    CAttr* segments = SlopeCore::Param(snow, "SNOW_SEGMENT");
    ASSERT_EQ(segments->GetSize(), 1);
    EXPECT_EQ(segments->GetStr(0), SlopeCore::Param(slope, "SEGMENT")->GetStr(0)) << "numbered as the slope's";
    CAttr* days = SlopeCore::Param(snow, "SNOW_DAY_IN_SIM");
    ASSERT_EQ(days->GetSize(), 365);
    EXPECT_EQ(days->GetIntAt(364, 0), 365) << "numbered from 1";
    ASSERT_EQ(SlopeCore::Value(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", nullptr), 1);

    // The snow-adjusted series by default: 60 cold days of 0.2 in, then a melt of
    // (50 - 28) x 0.1 plus (50 - 34) x 0.007 x 0.2 a day; all gone by the end of the year.
    std::vector<double> depth = Depth(), melt = Melt();
    ASSERT_EQ(depth.size(), 365u);
    EXPECT_NEAR(depth[0], 0.2, 1e-9) << "nothing left from the whole run";
    EXPECT_NEAR(depth[59], 12.0, 1e-9);
    EXPECT_EQ(melt[59], 0);
    EXPECT_NEAR(melt[60], 2.2224, 1e-9);
    EXPECT_NEAR(depth[60], 12.0 - 2.2224, 1e-9);
    EXPECT_EQ(depth[364], 0);

    CAttr* choice = SlopeCore::Param(climate, "DAILY_RAINFALL_TO_USE");
    ASSERT_EQ(choice->DoCmdSetStr("DAILY_RAINFALL_TO_USE_NORMAL_RAIN", 0, 0, -2, nullptr), 1);
    catalog.Run();
    depth = Depth(), melt = Melt();
    EXPECT_NEAR(depth[59], 6.0, 1e-9) << "the plain precipitation";
    EXPECT_NEAR(melt[60], 2.2112, 1e-9);
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(SnowPack, AMidWinterStartBeginsWithThePackOfTheWholeRun) {
    // From 31 January: the whole run ends on 30 January with the 30 cold days since 1 January.
    FillInput(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", [](int, int) { return 31; });
    catalog.Run();
    const std::vector<double> depth = Depth();
    EXPECT_NEAR(depth[0], 6.2, 1e-9);
    EXPECT_NEAR(depth[29], 12.0, 1e-9) << "the last cold day of the year";
    EXPECT_NEAR(depth[364], 6.0, 1e-9);
}

TEST_F(SnowPack, NoClimateLeavesNoValuesToldOnceAndNoOwnerRefusesTheSizes) {
    CAttr* pointer = SlopeCore::Param(slope, "CLIMATE_PTR");
    pointer->SetStr("", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(pointer);
    catalog.Run();
    ASSERT_EQ(pointer->GetObj(0), nullptr);
    EXPECT_EQ(Depth(), std::vector<double>(365, kNoValueFloat));
    EXPECT_EQ(Melt(), std::vector<double>(365, kNoValueFloat));
    int told = 0;
    for (const std::string& key : MessageCapture::Keys()) told += key == "MB_SNOW_NO_CLIMATE_DAYS";
    EXPECT_EQ(told, 1);

    EXPECT_EQ(FnSnowSegment(nullptr, nullptr), -1);
    EXPECT_EQ(FnSnowDayInSim(nullptr, nullptr), -1);
    EXPECT_EQ(FnSegSimDaySnowDepth(nullptr, nullptr), 0);
}

}  // namespace
