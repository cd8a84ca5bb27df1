// The daily curve numbers of a one-segment slope through the engine, on the built-in
// catalogs, with the cover, roughness, density, biomass, Manning's n and runoff-adjustment
// series stored as inputs: a soil of each hydrologic class, the climate's runoff adjustment
// switched off and on, the balance off, the question for a climate without a latitude asked
// once per climate, a balance run by the user's rain typed into a rain record, and a balance
// whose normal store is 0 left off with one report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/curve_number.h"
#include "science/hydrology/hydrology_state.h"
#include "science/management/operation.h"
#include "science/vegetation/veg_helpers.h"
#include "tests/science/soil/layer_core.h"
#include "tests/support/message_capture.h"
#include "science/hydrology/curve_number_rows.h"

namespace {

using testenv::LayerCore;
using testenv::MessageCapture;

// Ordered from low to high runoff. The class test walks them in this order, so its soil is left at
// the last one, and the checks after its loop rely on that through kClasses[3].
constexpr const char* kClasses[] = {"HYDROLOGIC_CLASS_LOW_RO", "HYDROLOGIC_CLASS_MOD_LOW_RO",
                                    "HYDROLOGIC_CLASS_MOD_HIGH_RO", "HYDROLOGIC_CLASS_HIGH_RO"};
constexpr const char* kLatitudeQuery = "MB_WANT_WB_BUT_NO_CLIMATE_LATITUDE";
// SetUp asks for each of these before its first run, and the test of repeated inputs compares them
// between days of equal inputs. An output added here is covered by both.
constexpr const char* kOutputs[] = {"SEG_SIM_DAY_CN",        "SEG_SIM_DAY_PRE_WB_ADJUSTED_CN",
                                    "SEG_SIM_DAY_ADJUSTED_CN", "SEG_SIM_DAY_WB_POT_ET",
                                    "SEG_SIM_DAY_WB_ADJ_ET",   "SEG_SIM_DAY_WATER_BALANCE",
                                    "SEG_SIM_DAY_COVER_ROUGH_N", "SEG_SIM_DAY_MANNINGS_N",
                                    "SEG_SIM_DAY_TRANSPORT_FACTOR"};

/// The remote name of a model coefficient of the slope.
std::string ModelCoeff(const char* name) {
    // The name passes through two pointers, from the slope to its coefficient object and on to the
    // model, before it reaches the coefficient itself.
    return std::string("#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:") + name;
}

/// Stores a text through the edit road, as a user's entry.
void Edit(CSubObj* object, const char* name, const char* text, int index = 0) {
    // The result must be 1, a real change: typing the value already stored gives 0 and fails here.
    // A failed assertion leaves this helper and not the test that called it.
    ASSERT_EQ(LayerCore::Param(object, name)->DoCmdSetStr(text, index, 0, -2, nullptr), 1)
        << name << " " << text;
}

int Count(const std::vector<std::string>& keys, const char* key) {
    return static_cast<int>(std::count(keys.begin(), keys.end(), key));
}

// Holds one slope of a single segment with its soil and climate, and known inputs on days 0 and 1.
// A test changes an input or a switch, runs the catalog again and compares the outputs with the
// science functions called directly on the same numbers.
class CurveNumberEngine : public ::testing::Test {
protected:
    LayerCore catalog;
    MessageCapture messages;
    // The three objects come from the catalog; the fixture keeps plain pointers and never deletes
    // them.
    CFileObj* soil = nullptr;
    CFileObj* climate = nullptr;
    CFileObj* slope = nullptr;
    // Known only after the first run of SetUp. Put and Hold compare the size of a series with it
    // before they write.
    int days = 0;

    // Works in two passes: the first run gives the daily series their size, then the inputs are
    // stored by day and a second run calculates from them. Storing before the first run would fail
    // the size checks of Put and Hold.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        soil = catalog.File("soils\\loam", "<Obj><Type>SOIL</Type><Science>20231213</Science></Obj>");
        climate = catalog.File("climates\\plain", "<Obj><Type>CLIMATE</Type><Science>20231213</Science></Obj>");
        // Built from the inside out, because each object is named by the next: the operation by
        // the management, the management by the slope.
        catalog.Operation("disk", {3});
        catalog.Management("beans", {"disk"});
        slope = catalog.Slope("field", {"beans"}, 2);
        ASSERT_TRUE(soil && climate && slope);
        Edit(slope, "SOIL_PTR", "soils\\loam");
        Edit(slope, "CLIMATE_PTR", "climates\\plain");
        for (const char* output : kOutputs) LayerCore::Param(slope, output);
        catalog.Run();
        days = LayerCore::Param(slope, "DAY_IN_SIM")->GetSize();
        ASSERT_GE(days, 2);
        // With a single segment a segment-day series has one entry per day, so the day number
        // alone is its index in Put, Hold and Out.
        ASSERT_EQ(LayerCore::Param(slope, "SEG_SOIL")->GetSize(), 1);
        // The stored daily inputs of day 0 and day 1.
        for (int d = 0; d < 2; ++d) {
            // Cover, roughness, biomass and density are repeated as literals in Base; a change
            // here must be made there too.
            Put("SEG_SIM_DAY_FRAC_SURF_COVER", d, 0.3, "U_FRACTION");
            Hold("SEG_SIM_DAY_ROUGHNESS", d, 0.6, "U_INCH");
            Hold("SEG_SIM_DAY_DENSITY", d, 0.8, nullptr);
            Put("SEG_SIM_DAY_SUB_BIOMASS_SUM", d, 500, "U_LB_P_AC_P_IN");
            Put("SEG_SIM_DAY_STANDING_RES_N", d, 0.01, nullptr);
            Hold("SEG_SIM_DAY_PERM_BARRIER_N", d, 0, nullptr);
            Put("SEG_SIM_DAY_RUNOFF_ADJUSTMENT", d, 1.5, nullptr);
            Put("SEG_SIM_DAY_NON_EROD_COVER_PERM", d, 0, "U_FRACTION");
        }
        // Only day 1 is given non-erodible cover, so day 0 shows the plain curve number of the
        // class and day 1 the same number after the cover is mixed in.
        Put("SEG_SIM_DAY_NON_EROD_COVER", 1, 0.2, "U_FRACTION");
        catalog.Run();
    }
    /// Types a value of the segment's day through the edit road, the parameter made an input
    /// first (some of them have their own calculation).
    void Put(const char* name, int day, double value, const char* unit) {
        // The calculation is cleared first, so that a later run does not replace the typed value.
        // The text carries six decimals, 0.3 going in as "0.300000"; a finer value would be
        // rounded and fail the closing check at 1e-9.
        CAttr* attr = LayerCore::Param(slope, name);
        ASSERT_EQ(attr->GetSize(), days) << name;
        attr->SetCalcFn("");
        attr->SetCustom(true);
        ASSERT_GE(attr->DoCmdSetStr(std::to_string(value).c_str(), day, 0, -2, unit), 0) << name;
        ASSERT_NEAR(attr->GetFloat(day, 0, kVariantInterval, unit), value, 1e-9) << name;
    }
    /// Holds a calculated value of the segment's day as an input: the user cannot type it.
    void Hold(const char* name, int day, double value, const char* unit) {
        // Writes the number directly instead of through the edit road, so the change has to be
        // announced here for the values that depend on it to be calculated again.
        CAttr* attr = LayerCore::Param(slope, name);
        ASSERT_EQ(attr->GetSize(), days) << name;
        attr->SetCalcFn("");
        attr->SetCustom(true);
        ASSERT_GE(attr->SetFloat(value, day, 0, kVariantInterval, unit), 0) << name;
        AnnounceChange(attr);
    }
    double Out(const char* name, int day, const char* unit = nullptr) {
        return LayerCore::Param(slope, name)->GetFloat(day, 0, kVariantInterval, unit);
    }
    /// The base curve number of the stored inputs for a class, without the Pullman rows.
    static double Base(const char* hydClass) {
        // Leaves out the non-erodible cover and the runoff adjustment; the tests apply those two
        // steps to the result themselves.
        return CurveNumberByHydClass(0, 0.3, 0.6, 500, 0.8, hydClass, "HYDROLOGIC_CLASS_MOD_HIGH_RO", 0);
    }
    /// Switches the water balance on for the slope, its single-storm object edited to
    /// user-entered storms.
    void WantBalance() {
        // Does not run the catalog and sets no latitude. A test that wants no question about the
        // climate enters a latitude before its run.
        Edit(LayerCore::Sub(slope, "SLOPE_WATER_BALANCE_OBJ_PTR"), "USE_WATER_BALANCE_FOR_RUNOFF", "Yes");
        Edit(LayerCore::Sub(slope, "SINGLE_STORM_EROSIVITY_PTR"), "SINGLE_STORM_MODEL_CHOICE",
             "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED");
    }
    /// One rain event as the user types it: on the simulation day, depth in mm, duration in
    /// hours, intensity in inches per hour and the reset of the water balance.
    struct RainEvent {
        // Counts from 0 and is an index into the slope's DAY_IN_SIM, not a date; EnterRain turns
        // it into one.
        int day;
        // The hours and the intensity are separate inputs: the hours arrive as the rain data's
        // duration, while the storm's own duration comes from depth over intensity.
        double depth, hours, intensity;
        // The balance test types -1 on the days the balance runs and 0 on the day that stops it.
        int reset;
    };
    /// A rain record typed through the edit road and chosen on the slope's single-storm object.
    void EnterRain(const std::vector<RainEvent>& events) {
        // Assertions in here end the helper alone, so a caller wraps the call in
        // ASSERT_NO_FATAL_FAILURE to stop its test as well.
        CFileObj* rain = catalog.File("rain-data\\balance");
        ASSERT_NE(rain, nullptr);
        // The count goes in before the rows, which are then typed at indexes 0 to count - 1.
        Edit(rain, "RAIN_DATA_NUM_EVENTS", std::to_string(events.size()).c_str());
        CAttr* simDays = LayerCore::Param(slope, "DAY_IN_SIM");
        for (size_t k = 0; k < events.size(); ++k) {
            const RainEvent& e = events[k];
            const int at = static_cast<int>(k);
            int month = 0, dayOfMonth = 0, year = 0;
            // The date is derived from the simulation's own day number, so the event falls on the
            // wanted day whatever the simulation's first date is.
            DayToMonthDayYear(simDays->GetIntAt(e.day, 0), &month, &dayOfMonth, &year, false);
            const std::string date = std::to_string(month) + "/" + std::to_string(dayOfMonth) + "/" + std::to_string(year);
            // A typed value equal to the stored one changes nothing (0).
            const auto type = [&](const char* name, const std::string& text, const char* unit) {
                ASSERT_GE(LayerCore::Param(rain, name)->DoCmdSetStr(text.c_str(), at, 0, -2, unit), 0) << name << " " << text;
            };
            type("RAIN_DATA_DATE", date, nullptr);
            type("RAIN_DATA_DEPTH", std::to_string(e.depth), "U_MM");
            type("RAIN_DATA_DURATION", std::to_string(e.hours), nullptr);
            type("RAIN_DATA_INTENSITY", std::to_string(e.intensity), nullptr);
            type("RAIN_DATA_DATA_RESET_VAL", std::to_string(e.reset), nullptr);
        }
        // The record is chosen once its rows are complete. This is the same single-storm object
        // that WantBalance sets to user-entered storms.
        Edit(LayerCore::Sub(slope, "SINGLE_STORM_EROSIVITY_PTR"), "SINGLE_STORM_USER_DATA_PTR", "rain-data\\balance");
    }
};

TEST_F(CurveNumberEngine, EachHydrologicClassGivesItsCurveNumberAndTheAdjustmentFollowsTheClimate) {
    ASSERT_EQ(LayerCore::Param(climate, "CHOOSE_FROZEN_EI")->GetInt(0, 0), 0) << "no Pullman rows";
    for (const char* hydClass : kClasses) {
        // Only the soil file is edited; the new class has to reach the segment's days through the
        // slope's link to that soil.
        Edit(soil, "HYDROLOGIC_CLASS", hydClass);
        catalog.Run();
        const double base = Base(hydClass);
        EXPECT_NEAR(Out("SEG_SIM_DAY_CN", 0), base, 1e-9) << hydClass;
        EXPECT_NEAR(Out("SEG_SIM_DAY_CN", 1), NonErodibleCoverCN(base, 0.2, 0), 1e-9) << hydClass;
        EXPECT_NEAR(Out("SEG_SIM_DAY_ADJUSTED_CN", 0), RunoffAdjustedCN(base, 1.5), 1e-9) << hydClass;
    }
    // The soil still has the class of the loop's last round, so this is the base for the checks
    // that follow.
    const double base = Base(kClasses[3]);
    // The stored adjustment of 1.5 stays in place; the climate's switch alone decides whether it
    // is applied.
    Edit(climate, "USE_CLIMATE_RUNOFF_ADJUST", "No");
    catalog.Run();
    EXPECT_NEAR(Out("SEG_SIM_DAY_ADJUSTED_CN", 0), base, 1e-9) << "no adjustment";
    Edit(climate, "USE_CLIMATE_RUNOFF_ADJUST", "Yes");
    catalog.Run();
    EXPECT_NEAR(Out("SEG_SIM_DAY_ADJUSTED_CN", 0), RunoffAdjustedCN(base, 1.5), 1e-9);

    // The vegetation's n is the vegetation science's: none on the fallow of a disk alone.
    const double vegetationN = Out("SEG_SIM_DAY_VEGETATION_N", 0);
    EXPECT_EQ(vegetationN, 0);
    // By default the parts of n are added: vegetation 0, cover and roughness n, standing residue
    // 0.01 and barrier 0.
    const double n = CoverRoughnessN(0.3, 0.6), total = vegetationN + n + 0.01;
    EXPECT_NEAR(Out("SEG_SIM_DAY_COVER_ROUGH_N", 0), n, 1e-12);
    EXPECT_NEAR(Out("SEG_SIM_DAY_MANNINGS_N", 0), total, 1e-12);
    // A smaller n gives a larger factor. A total of 0.04, for example, gives 0.04^-1.5 = 125 and a
    // factor of 0.1. The tolerance below is relative because the factor can be small.
    const double factor = 0.0008 * std::pow(total, -1.5);
    EXPECT_NEAR(Out("SEG_SIM_DAY_TRANSPORT_FACTOR", 0), factor, 1e-6 * factor) << "the coefficient's default times n^-1.5";
    Edit(slope, ModelCoeff("ERV_COEFF_MANNING_TRANS_FACTOR").c_str(), "2.5");
    Edit(slope, ModelCoeff("ERV_COEFF_HOW_CALC_N_TOTAL").c_str(), "ERV_COEFF_HOW_CALC_N_TOTAL_POWER");
    catalog.Run();
    // The last argument selects the power form of the total, matching the choice just typed on the
    // slope.
    const double power = TotalManningsN(vegetationN, n, 0.01, 0, true);
    EXPECT_NEAR(Out("SEG_SIM_DAY_MANNINGS_N", 0), power, 1e-12);
    EXPECT_NEAR(Out("SEG_SIM_DAY_TRANSPORT_FACTOR", 0), 2.5 * std::pow(power, -1.5), 1e-6);
    // The first message is read only when the check fails, and then the list is not empty, so
    // indexing it is in range.
    EXPECT_TRUE(messages.asked.empty()) << messages.asked[0].text << " " << messages.asked[0].arg1;
}

TEST_F(CurveNumberEngine, AFullyCoveredDayIsHeldBelow100AndTheBalanceOffLeavesItsOutputsEmpty) {
    Put("SEG_SIM_DAY_NON_EROD_COVER", 0, 1, "U_FRACTION");
    // With the adjustment on, the stored 1.5 would come between the two numbers; off, the adjusted
    // value shows just the limit applied to 100.
    Edit(climate, "USE_CLIMATE_RUNOFF_ADJUST", "No");
    catalog.Run();
    EXPECT_DOUBLE_EQ(Out("SEG_SIM_DAY_CN", 0), 100);
    // The limit applies to the adjusted number and not to the one above. In the usual retention
    // formula, 1000 / CN - 10 inches, 100 gives 0 and 99 gives about 0.1.
    EXPECT_DOUBLE_EQ(Out("SEG_SIM_DAY_ADJUSTED_CN", 0), 99);
    for (int d = 0; d < days; ++d)
        for (const char* name : {"SEG_SIM_DAY_PRE_WB_ADJUSTED_CN", "SEG_SIM_DAY_WB_POT_ET", "SEG_SIM_DAY_WB_ADJ_ET",
                                 "SEG_SIM_DAY_WATER_BALANCE"})
            ASSERT_EQ(Out(name, d), kNoValueFloat) << name << " " << d;
}

TEST_F(CurveNumberEngine, ASegmentWithoutASoilGets10AndOneMessageForTheRun) {
    // This is the catalog's own Put, not the fixture's. It empties the segment's soil, while the
    // slope's SOIL_PTR is left as it was.
    LayerCore::Put(slope, "SEG_SOIL", "");
    Put("SEG_SIM_DAY_NON_EROD_COVER", 1, 0.5, "U_FRACTION");
    // SetUp has already run the engine twice; clearing here makes the count cover the coming run
    // alone.
    MessageCapture::asked.clear();
    catalog.Run();
    ASSERT_EQ(LayerCore::Param(slope, "SEG_SOIL")->GetObj(0), nullptr);
    EXPECT_DOUBLE_EQ(Out("SEG_SIM_DAY_CN", 0), 10);
    EXPECT_DOUBLE_EQ(Out("SEG_SIM_DAY_CN", 1), 49.5) << "non-erodible cover lifts it";
    EXPECT_EQ(Count(MessageCapture::Keys(), "MB_BAD_HYDROLOGIC_CLASS"), 1) << "once for all its days";
}

TEST_F(CurveNumberEngine, AClimateWithoutLatitudeAsksOncePerClimate) {
    WantBalance();
    MessageCapture::asked.clear();
    // The answers are used in the order of the questions: 6 is Yes for the first climate, 7 is No
    // for the second.
    MessageCapture::answers = {6, 7};
    catalog.Run();
    EXPECT_EQ(Count(MessageCapture::Keys(), kLatitudeQuery), 1);
    EXPECT_NEAR(Out("SEG_SIM_DAY_PRE_WB_ADJUSTED_CN", 0), Out("SEG_SIM_DAY_ADJUSTED_CN", 0), 1e-12)
        << "Yes: the balance is set up";
    // The comparison above would also pass if both numbers were the no value; this rules that out.
    EXPECT_NE(Out("SEG_SIM_DAY_PRE_WB_ADJUSTED_CN", 0), kNoValueFloat);

    // A changed input makes the day's curve numbers be calculated again, so the run has occasion
    // to repeat the question.
    Put("SEG_SIM_DAY_FRAC_SURF_COVER", 0, 0.4, "U_FRACTION");
    catalog.Run();
    EXPECT_EQ(Count(MessageCapture::Keys(), kLatitudeQuery), 1) << "the second run remembers the answer";
    EXPECT_NE(Out("SEG_SIM_DAY_PRE_WB_ADJUSTED_CN", 0), kNoValueFloat);

    CFileObj* other = catalog.File("climates\\other", "<Obj><Type>CLIMATE</Type><Science>20231213</Science></Obj>");
    ASSERT_NE(other, nullptr);
    Edit(slope, "CLIMATE_PTR", "climates\\other");
    catalog.Run();
    EXPECT_EQ(Count(MessageCapture::Keys(), kLatitudeQuery), 2) << "another climate asks again";
    EXPECT_EQ(Out("SEG_SIM_DAY_PRE_WB_ADJUSTED_CN", 0), kNoValueFloat) << "No: no balance";

    // Entering a latitude sets the balance up even though the question for this climate was
    // answered No.
    Edit(other, "LATITUDE", "41");
    catalog.Run();
    EXPECT_EQ(Count(MessageCapture::Keys(), kLatitudeQuery), 2) << "a usable latitude asks nothing";
    EXPECT_NE(Out("SEG_SIM_DAY_PRE_WB_ADJUSTED_CN", 0), kNoValueFloat);
}

TEST_F(CurveNumberEngine, ARunningBalanceOfTheUsersRainStoresTheNormalStoreThenCorrects) {
    WantBalance();
    Edit(climate, "LATITUDE", "40");
    // Rain on the first two days, then an empty event that stops the balance.
    ASSERT_NO_FATAL_FAILURE(EnterRain({{0, 0.5, 1, 0.1, -1}, {1, 30, 2, 0.5, -1}, {2, 0, 0, 0, 0}}));
    catalog.Run();
    CSubObj* stormDays = LayerCore::Sub(slope, "STORM_SEQ_SIM_DAY_PTR");
    CAttr* doWB = LayerCore::Param(stormDays, "STORM_SEQ_SIM_DAY_DO_WB");
    ASSERT_EQ(doWB->GetCount(), days);
    // The third event's reset of 0 switches the balance off from day 2 to the end of the
    // simulation.
    for (int d = 0; d < days; ++d) ASSERT_EQ(doWB->GetInt(d, 0), d < 2 ? 1 : 0) << d;

    CWBControlsClass controls;
    ASSERT_EQ(controls.Load(slope), 1);
    // A second balance, stepped by hand with the slope's own controls. It carries its store from
    // one Step to the next, so the days must be stepped once each and in order.
    SegWaterBalance balance(controls);
    const auto stormDay = [&](int d) {
        SegWaterBalance::Day day;
        day.doWB = doWB->GetInt(d, 0) > 0;
        day.precip = LayerCore::Param(stormDays, "STORM_SEQ_SIM_DAY_PPT_DEPTH_WB")->GetFloat(d, 0, kVariantInterval, "U_MM");
        day.rainDuration =
            LayerCore::Param(stormDays, "STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION")->GetFloat(d, 0, kVariantInterval, "U_HOURS");
        day.duration = LayerCore::Param(stormDays, "STORM_SEQ_SIM_DAY_DURATION")->GetFloat(d, 0, kVariantInterval, "U_HOURS");
        // Taken from the engine's output, so the comparison tests the stepping of the balance and
        // not the potential evapotranspiration itself.
        day.potentialET = Out("SEG_SIM_DAY_WB_POT_ET", d, "U_MM");
        return day;
    };
    EXPECT_NEAR(stormDay(1).precip, 30, 1e-9) << "the typed depth reaches the balance";
    EXPECT_NEAR(stormDay(1).rainDuration, 2, 1e-9);
    // 30 mm is 1.181 in, and at 0.5 in per hour that lasts 2.362 hours, which differs from the 2
    // hours typed as the duration.
    EXPECT_NEAR(stormDay(1).duration, 30 / 25.4 / 0.5, 1e-9) << "the depth over its intensity";

    EXPECT_DOUBLE_EQ(Out("SEG_SIM_DAY_WATER_BALANCE", 0, "U_MM"), 100) << "the first day starts it";
    EXPECT_DOUBLE_EQ(Out("SEG_SIM_DAY_ADJUSTED_CN", 0), Out("SEG_SIM_DAY_PRE_WB_ADJUSTED_CN", 0));
    EXPECT_DOUBLE_EQ(Out("SEG_SIM_DAY_WB_POT_ET", 0, "U_MM"), 0);
    const double cn0 = Out("SEG_SIM_DAY_PRE_WB_ADJUSTED_CN", 0);
    // The result is dropped; the step is needed to start the store that day 1 is corrected with.
    balance.Step(cn0, stormDay(0));
    const double cn1 = Out("SEG_SIM_DAY_PRE_WB_ADJUSTED_CN", 1);
    const double corrected = balance.Step(cn1, stormDay(1));
    EXPECT_NEAR(Out("SEG_SIM_DAY_ADJUSTED_CN", 1), corrected, 1e-9) << "the next day corrects";
    // Must be compared before day 2 is stepped, while the store is still that of day 1.
    EXPECT_NEAR(Out("SEG_SIM_DAY_WATER_BALANCE", 1, "U_MM"), balance.store, 1e-9);
    EXPECT_GT(balance.store, 100) << "the day's rain fills the store";
    // The wetter store lowers the retention of the day after, whose reset then stops it.
    const double cn2 = Out("SEG_SIM_DAY_PRE_WB_ADJUSTED_CN", 2);
    // The balance is already off on day 2, yet this step still corrects the curve number with the
    // store day 1 left behind.
    const double wetter = balance.Step(cn2, stormDay(2));
    EXPECT_NEAR(Out("SEG_SIM_DAY_ADJUSTED_CN", 2), wetter, 1e-9);
    EXPECT_GT(wetter - cn2, 0.01) << "the rain raises the curve number";
    EXPECT_EQ(Out("SEG_SIM_DAY_WATER_BALANCE", 2), kNoValueFloat) << "the reset stops it";
}

TEST_F(CurveNumberEngine, AZeroNormalStoreLeavesTheBalanceOffWithOneReport) {
    WantBalance();
    // With a latitude given, the question about the climate cannot be what keeps the balance off.
    Edit(climate, "LATITUDE", "40");
    CSubObj* water = LayerCore::Sub(slope, "SLOPE_WATER_BALANCE_OBJ_PTR");
    LayerCore::Param(water, "WB_CONTROL_COEFF")->SetStr("WB_CONTROL_COEFF_SUB_OBJ", 0, 0, kVariantInterval, nullptr);
    LayerCore::Param(water, "WATER_BALANCE_WB_NORM")->SetFloat(0, 0, 0, kVariantInterval, "U_MM");
    MessageCapture::asked.clear();
    catalog.Run();
    EXPECT_EQ(Count(MessageCapture::Keys(), "MB_WB_ZERO_NORMAL_STORE_OR_WEIGHT"), 1);
    for (int d = 0; d < days; ++d) ASSERT_EQ(Out("SEG_SIM_DAY_WATER_BALANCE", d), kNoValueFloat) << d;
    // Even the number from before the balance is missing, as when the balance is not switched on
    // at all.
    EXPECT_EQ(Out("SEG_SIM_DAY_PRE_WB_ADJUSTED_CN", 0), kNoValueFloat);
}

}  // namespace

namespace {

TEST_F(CurveNumberEngine, DaysOfRepeatedInputsTakeTheirValuesAndAChangedInputIsCalculated) {
    // Days up to 33 are read below, so the simulation must reach well past the changed day 31.
    ASSERT_GE(days, 40);
    // A two-day cycle over the simulation, but for the roughness of day 31.
    const auto hold = [&](const char* name, const char* unit, double even, double odd) {
        // Fills the whole series by the parity of the day and announces the change once, after the
        // last day is written.
        CAttr* attr = LayerCore::Param(slope, name);
        attr->SetCalcFn("");
        attr->SetCustom(true);
        for (int d = 0; d < days; ++d) attr->SetFloat(d % 2 ? odd : even, d, 0, kVariantInterval, unit);
        AnnounceChange(attr);
    };
    hold("SEG_SIM_DAY_FRAC_SURF_COVER", "U_FRACTION", 0.3, 0.4);
    hold("SEG_SIM_DAY_ROUGHNESS", "U_INCH", 0.6, 0.5);
    hold("SEG_SIM_DAY_NON_EROD_COVER", "U_FRACTION", 0, 0.2);
    hold("SEG_SIM_DAY_DENSITY", nullptr, 0.8, 0.8);
    hold("SEG_SIM_DAY_SUB_BIOMASS_SUM", "U_LB_P_AC_P_IN", 500, 500);
    hold("SEG_SIM_DAY_STANDING_RES_N", nullptr, 0.01, 0.01);
    hold("SEG_SIM_DAY_PERM_BARRIER_N", nullptr, 0, 0);
    hold("SEG_SIM_DAY_RUNOFF_ADJUSTMENT", nullptr, 1.5, 1.5);
    hold("SEG_SIM_DAY_NON_EROD_COVER_PERM", "U_FRACTION", 0, 0);
    Edit(soil, "HYDROLOGIC_CLASS", "HYDROLOGIC_CLASS_HIGH_RO");
    // Has to follow the filling above, which would overwrite it. This is the fixture's Hold, which
    // writes a single day.
    Hold("SEG_SIM_DAY_ROUGHNESS", 31, 0.9, "U_INCH");
    catalog.Run();
    for (const char* output : kOutputs) {
        EXPECT_EQ(Out(output, 2), Out(output, 0)) << output;
        // Days 29 and 33 are odd and lie on either side of day 31, so the changed roughness must
        // not carry over into later days. The comparison is exact because equal inputs must give
        // identical values.
        EXPECT_EQ(Out(output, 33), Out(output, 29)) << output;
    }
    EXPECT_NE(Out("SEG_SIM_DAY_CN", 31), Out("SEG_SIM_DAY_CN", 29));
    // Day 1 has the cycle's odd inputs and day 31 the same but for its roughness, 0.5 against 0.9.
    // Both are checked against the direct calculation, so agreement between days cannot hide a
    // shared error.
    for (int d : {1, 31}) {
        const double roughness = d == 31 ? 0.9 : 0.5;
        const double base = CurveNumberByHydClass(0, 0.4, roughness, 500, 0.8, "HYDROLOGIC_CLASS_HIGH_RO",
                                                  "HYDROLOGIC_CLASS_MOD_HIGH_RO", 0);
        EXPECT_NEAR(Out("SEG_SIM_DAY_CN", d), NonErodibleCoverCN(base, 0.2, 0), 1e-9) << d;
        EXPECT_NEAR(Out("SEG_SIM_DAY_COVER_ROUGH_N", d), CoverRoughnessN(0.4, roughness), 1e-12) << d;
    }
}

}  // namespace
