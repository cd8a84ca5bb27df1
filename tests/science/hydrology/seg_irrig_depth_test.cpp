// The daily irrigation depth of a profile's segments through the edit road and the engine on
// the built-in catalogs: the management's schedule, a layer's system (and one that hands over
// to the management), consumptive use, no irrigation, and what the water depth and the
// decomposition limits make of an edited depth.
#include "science/hydrology/seg_irrig_depth.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "framework/util/number_text.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::DayValues;
using testenv::FillInput;
using testenv::MessageCapture;
using testenv::SlopeCore;

constexpr const char* kIrrigation = "SEG_SIM_DAY_IRRIG_DEPTH";

/// The default slope of one segment and 365 days, its management given a schedule.
struct SegIrrigDepth : testenv::SlopeTest {
    MessageCapture messages;
    CSubObj* management = nullptr;
    CSubObj* climate = nullptr;
    void SetUp() override {
        testenv::SlopeTest::SetUp();
        SlopeCore::Param(slope, kIrrigation);
        catalog.Run();
        management = SlopeCore::Param(slope, "SEG_MAN")->GetObj(0);
        climate = SlopeCore::Param(slope, "CLIMATE_PTR")->GetObj(0);
        ASSERT_TRUE(management && climate);
        ASSERT_EQ(SlopeCore::Param(slope, "DAY_IN_SIM")->GetSize(), 365);
    }
    CSubObj* Schedule(const char* type) {
        CAttr* pointer = SlopeCore::Param(management, "MAN_IRRIG_SUB_OBJ_PTR");
        EXPECT_GE(AttrSetStr(pointer, type, 0, 0, ""), 0);
        catalog.Run();
        return pointer->GetObj(0);
    }
    /// A dated depth of 10 mm on day 50 of the management's schedule, through the edit road.
    CSubObj* DatedDepth(double mm) {
        CSubObj* schedule = Schedule("MAN_IRRIG_DATE_DEPTH_SUB_OBJ");
        EXPECT_NE(schedule, nullptr);
        if (!schedule) return nullptr;
        EXPECT_EQ(AttrSetStr(SlopeCore::Param(schedule, "MAN_IRRIG_BY_DATE_DEPTH_DATE"), "2/19/0", 0, 0, ""), 1);
        EXPECT_GE(AttrSetStr(SlopeCore::Param(schedule, "MAN_IRRIG_BY_DATE_DEPTH_DEPTH"),
                             FloatNumberText(mm, nullptr), 0, 0, "U_MM"), 0);
        catalog.Run();
        return schedule;
    }
    std::vector<double> Irrigation() { return DayValues(slope, kIrrigation, 0, "U_MM"); }
    static double Sum(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }
};

TEST_F(SegIrrigDepth, WithoutAScheduleEveryDayIsZero) {
    EXPECT_EQ(Irrigation(), std::vector<double>(365, 0.0));
    Schedule("MAN_IRRIG_NONE_SUB_OBJ");
    EXPECT_EQ(Irrigation(), std::vector<double>(365, 0.0));
}

TEST_F(SegIrrigDepth, ADatedDepthOfTheManagementIsSpreadAndAnEditRecomputesTheWater) {
    // A dry climate, 0.5 mm a day: the irrigation moves the moisture limits.
    FillInput(climate, "DAILY_PRECIP", [](int, int) { return 0.5; }, "U_MM");
    ASSERT_NE(DatedDepth(10), nullptr);
    const std::vector<double> first = Irrigation();
    EXPECT_NEAR(Sum(first), 10, 1e-6);
    int wetDays = 0;
    for (double mm : first) wetDays += mm > 0;
    EXPECT_GE(wetDays, 1);
    const std::vector<double> water = DayValues(slope, "SEG_SIM_DAY_TOTAL_WATER_DEPTH", 0, "U_MM");
    const std::vector<double> limits = DayValues(slope, "SEG_SIM_DAY_DECOMP_LIMIT_PPT", 0, nullptr);

    // The depth doubled through the edit road: the irrigation, the water and the moisture limits follow.
    CSubObj* schedule = SlopeCore::Param(management, "MAN_IRRIG_SUB_OBJ_PTR")->GetObj(0);
    ASSERT_EQ(AttrSetStr(SlopeCore::Param(schedule, "MAN_IRRIG_BY_DATE_DEPTH_DEPTH"), "20", 0, 0, "U_MM"), 1);
    catalog.Run();
    EXPECT_NEAR(Sum(Irrigation()), 20, 1e-6);
    const std::vector<double> wetter = DayValues(slope, "SEG_SIM_DAY_TOTAL_WATER_DEPTH", 0, "U_MM");
    EXPECT_NEAR(Sum(wetter) - Sum(water), 10, 1e-6);
    const std::vector<double> wetterLimits = DayValues(slope, "SEG_SIM_DAY_DECOMP_LIMIT_PPT", 0, nullptr);
    EXPECT_GE(Sum(wetterLimits), Sum(limits));
    EXPECT_NE(wetterLimits, limits);
}

TEST_F(SegIrrigDepth, ASystemIrrigatesItsLayerAndASystemByManagementHandsOver) {
    ASSERT_NE(DatedDepth(10), nullptr);
    CFileObj* system = catalog.File("irrigation-systems\\pivot");
    ASSERT_NE(system, nullptr);
    system->RunObjFn();
    CAttr* layerSystem = SlopeCore::Param(slope, "SLOPE_MAN_IRRIG_SYSTEM_PTR");
    ASSERT_EQ(AttrSetStr(layerSystem, "irrigation-systems\\pivot", 0, 0, ""), 1);
    catalog.Run();
    EXPECT_NEAR(Sum(Irrigation()), 10, 1e-6) << "a system by its management irrigates from the management's schedule";

    // The system's own monthly depths: 1 inch in June, none otherwise.
    ASSERT_EQ(AttrSetStr(SlopeCore::Param(system, "IRRIGATION_CHOICE"), "IRRIGATION_CHOICE_MONTHLY_DEPTH", 0, 0, ""), 1);
    catalog.Run();
    ASSERT_EQ(AttrSetStr(SlopeCore::Param(system, "IRRIG_BY_MONTH_DEPTH"), "1", 5, 0, "U_INCH"), 1);
    catalog.Run();
    const std::vector<double> monthly = DayValues(slope, kIrrigation, 0, "U_INCH");
    EXPECT_NEAR(Sum(monthly), 1, 0.02);
    EXPECT_NEAR(std::accumulate(monthly.begin() + 151, monthly.begin() + 181, 0.0), 1, 0.25) << "mostly in June";

    // Consumptive use: the vegetation's use less the day's rain, never below 0.
    ASSERT_EQ(AttrSetStr(SlopeCore::Param(system, "IRRIGATION_CHOICE"), "IRRIGATION_CHOICE_CONSUMP_USE", 0, 0, ""), 1);
    FillInput(slope, "SEG_SIM_DAY_VEG_CONS_WATER_USE", [](int d, int) { return d < 100 ? 0.0 : 0.3; }, "U_INCH");
    FillInput(climate, "DAILY_PRECIP", [](int d, int) { return d % 2 ? 0.1 : 0.5; }, "U_INCH");
    catalog.Run();
    const std::vector<double> consumptive = DayValues(slope, kIrrigation, 0, "U_INCH");
    EXPECT_NEAR(consumptive[150], 0, 1e-9) << "rain above the use";
    EXPECT_NEAR(consumptive[151], 0.2, 1e-9);
    EXPECT_NEAR(consumptive[51], 0, 1e-9) << "no use";
}

TEST_F(SegIrrigDepth, AZeroEvapotranspirationLeavesTheDepthUnappliedAndSaysSoOnce) {
    FillInput(climate, "LATITUDE", [](int, int) { return 40.0; }, "U_DEGREES");
    FillInput(climate, "DAILY_BLANEY_CRIDDLE_ET", [](int, int) { return 0.0; }, "U_MM");
    ASSERT_NE(DatedDepth(10), nullptr);
    EXPECT_EQ(Irrigation(), std::vector<double>(365, 0.0));
    int told = 0;
    for (const std::string& key : MessageCapture::Keys()) told += key == "MB_IRRIG_DEPTH_NOT_APPLIED";
    EXPECT_EQ(told, 1);
}

}  // namespace
