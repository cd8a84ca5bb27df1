// The WI tools: Manning's travel time against the published relation, the decay of a size
// class, the frost-free curve number by 365-day blocks on held daily inputs, and the channel
// delivery of the example corn profile through the engine, edited through the edit road.
#include "science/indices/wi_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "tests/science/indices/index_inputs.h"
#include "tests/science/management/management_core.h"
#include "tests/science/residue/example_profile.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

// Follows sediment down a channel, from flow speed to travel hours to the fraction delivered, and
// checks a precipitation-weighted curve number over frost-free days. The two ChannelTravel tests
// call the functions directly with worked numbers. FrostFree replaces calculated inputs with held
// ones, which must be announced and followed by an engine run before results are read.
// ChannelDelivery uses a full example profile and reruns the engine after each edit, comparing
// daily masses with the per-year values derived from them.
TEST(ChannelTravel, ManningInUsUnitsAndTheSegmentsThatAddNoTime) {
    // Depth 1.5 ft (R = 1 ft), slope 1 %, n 0.035: 4.246 ft/s, so 1000 ft takes 0.06543 h.
    const ChannelSegment published{1000, 1.5, 0.01, 0.035};
    EXPECT_NEAR(ManningVelocity(published), 4.246, 5e-4);
    EXPECT_NEAR(ChannelTravelHours({published}), 0.06543, 5e-6);
    EXPECT_NEAR(ChannelTravelHours({published, {500, 1.5, 0.01, 0}, {0, 1.5, 0.01, 0.035}}), 0.06543, 5e-6)
        << "n 0 and length 0 add no time";
    EXPECT_EQ(ChannelTravelHours({}), 0);
    EXPECT_TRUE(std::isinf(ChannelTravelHours({published, {1000, 1.5, 0, 0.035}}))) << "a flat segment";
    EXPECT_TRUE(std::isinf(ChannelTravelHours({{1000, 0, 0.01, 0.035}}))) << "no depth";
}

TEST(ChannelTravel, DeliveredFractionsAndTheirLimits) {
    const struct {
        double beta, hours, diameter;
    } cases[] = {{6.1, 0.1, 0.002}, {6.1, 0.5, 0.2}, {1, 2, 0.03}};
    for (const auto& c : cases) {
        const double once = DeliveredFraction(c.beta, c.hours, c.diameter);
        EXPECT_NEAR(once, std::exp(-c.beta * c.hours * std::sqrt(c.diameter)), 1e-15);
        EXPECT_NEAR(DeliveredFraction(2 * c.beta, c.hours, c.diameter), once * once, 1e-15) << "doubling beta";
        EXPECT_NEAR(DeliveredFraction(c.beta, 2 * c.hours, c.diameter), once * once, 1e-15) << "doubling the time";
    }
    // An infinite time is what a flat or dry segment yields, so it is an ordinary input here.
    // Multiplied by a beta or diameter of 0 it would give NaN in floating point, and the last two
    // checks require 1 instead.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(DeliveredFraction(6.1, 0, 0.2), 1) << "no channel delivers everything";
    EXPECT_EQ(DeliveredFraction(6.1, inf, 0.2), 0);
    EXPECT_EQ(DeliveredFraction(0, inf, 0.2), 1) << "no decay: everything arrives however long it takes";
    EXPECT_EQ(DeliveredFraction(6.1, inf, 0), 1);
}

/// A profile of one segment on a held 400-day run: curve number 70 on even days and 90 on odd
/// days, a climate whose day c is 40 F and 2 mm on even days, 30 F and 5 mm on odd ones.
struct FrostFree : ::testing::Test {
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CFileObj* climate = nullptr;
    CSubObj* snap = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        climate = catalog.File("climates\\held");
        testenv::StoreText(climate, "DAILY_RAINFALL_TO_USE", "DAILY_RAINFALL_TO_USE_NORMAL_RAIN");
        Temperatures([](int c) { return c % 2 == 0 ? 40.0 : 30.0; });
        testenv::FillInput(climate, "DAILY_PRECIP", [](int c, int) { return c % 2 == 0 ? 2.0 : 5.0; }, "U_MM");
        slope = catalog.Slope("hill", {"managements\\none"});
        ASSERT_NE(slope, nullptr);
        testenv::StoreText(slope, "CLIMATE_PTR", "climates\\held");
        snap = ManagementCore::Param(slope, "WI_SNAP_PTR")->GetObj(0);
        ASSERT_NE(snap, nullptr);
        // Both attributes are requested for the effect of the call, and the returned pointers are
        // dropped. This comes before the first run, whose results the held inputs below then
        // replace.
        ManagementCore::Param(snap, "WI_SNAP_FROST_FREE_YEARLY_CN");
        ManagementCore::Param(slope, "DAY_IN_SIM");
        catalog.Run();
        // 400 days make one full 365-day block and 35 days over, which separates the yearly values
        // from the run value.
        Days(400);
        testenv::FillInput(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", [](int, int) { return 1; });
        CAttr* yearly = testenv::FillInput(slope, "YEARLY_DATES", [](int, int) { return 0; });
        // Three yearly entries are held although the run fills a single block, so entries 1 and 2
        // test what is stored when there is no block.
        yearly->SetDimSize(3);
        for (int i = 0; i < 3; ++i) yearly->SetStr(std::to_string(i + 1).c_str(), i, 0, kVariantInterval, nullptr);
        // The texts were written directly after the fill, so the change has to be announced for
        // the next run to take it up.
        AnnounceChange(yearly);
        catalog.Run();
    }
    // Takes a plain function pointer, so callers can pass only lambdas that capture nothing. The
    // climate day is the first index of the input.
    void Temperatures(double (*temp)(int)) {
        testenv::FillInput(climate, "DAILY_TEMP", [=](int c, int) { return temp(c); }, "U_DEGREE_F");
    }
    void Days(int n) {
        CAttr* days = testenv::FillInput(slope, "DAY_IN_SIM", [](int, int) { return 0; });
        days->SetDimSize(n);
        // The stored day numbers start at 365, while the tests count simulation day d by its
        // position in the column, from 0.
        for (int d = 0; d < n; ++d) CAttr::SetIntAt(days, 365 + d, d, 0);
        AnnounceChange(days);
        // Filled after the day column has its new length, with one curve number for each simulated
        // day.
        testenv::FillInput(slope, "SEG_SIM_DAY_ADJUSTED_CN", [](int d, int) { return d % 2 == 0 ? 70.0 : 90.0; });
        catalog.Run();
    }
    std::vector<double> Yearly() { return ManagementCore::Values(snap, "WI_SNAP_FROST_FREE_YEARLY_CN", nullptr); }
    double Run() { return ManagementCore::Value(snap, "WI_SNAP_FROST_FREE_CN", nullptr); }
};

TEST_F(FrostFree, OneFullBlockOfFourHundredDaysAndTheEntriesWithoutABlock) {
    // With J = 1 day d reads climate day d mod 365: even days are frost free, curve number 70.
    ASSERT_EQ(ManagementCore::Texts(snap, "WI_SNAP_YEARLY_DATES"), (std::vector<std::string>{"1", "2", "3"}));
    const std::vector<double> yearly = Yearly();
    ASSERT_EQ(yearly.size(), 3u);
    // The odd days have more rain (5 mm) and curve number 90, but at 30 F they are not frost free
    // and must not enter the mean.
    EXPECT_NEAR(yearly[0], 70, 1e-9);
    EXPECT_EQ(yearly[1], kNoValueFloat) << "days 365 to 399 are no full block";
    EXPECT_EQ(yearly[2], kNoValueFloat);
    // Days 365 to 399 read climate days 0 to 34 again: the odd simulation days among them read
    // even climate days, frost free at curve number 90.
    double p = 0, pcn = 0;
    // Rebuilds the run value by hand. The first 365 days give 183 frost-free days, or 366 mm at
    // 70, and the rest give 18 days, or 36 mm at 90: 28860 / 402 = 71.79.
    for (int d = 0; d < 400; ++d) {
        const int c = d % 365;
        if (c % 2 == 0) p += 2, pcn += 2 * (d % 2 == 0 ? 70.0 : 90.0);
    }
    EXPECT_NEAR(Run(), pcn / p, 1e-9);
    EXPECT_GT(Run(), 70) << "the days past the block count in the run value";
}

TEST_F(FrostFree, TheCutoffItselfIsNotFrostFreeAndWithoutPrecipitationTheValuesAreZero) {
    // The comparison is strict, so a cutoff equal to the warmest day leaves no day to average. The
    // result is then 0, not a division of 0 by 0 and not the missing value.
    ASSERT_EQ(CAttr::SetStrAt(ManagementCore::Param(snap, "WI_SNAP_FROST_FREE_CUTOFF"), "40", 0, 1, -2, "U_DEGREE_F"), 1);
    catalog.Run();
    EXPECT_EQ(Run(), 0) << "40 F is not above a cutoff of 40 F: no frost-free day";
    EXPECT_EQ(Yearly()[0], 0);
    ASSERT_EQ(CAttr::SetStrAt(ManagementCore::Param(snap, "WI_SNAP_FROST_FREE_CUTOFF"), "35", 0, 1, -2, "U_DEGREE_F"), 1);
    // Reaches zero weight by another route: the even days are frost free again at a cutoff of 35 F
    // but dry, and the rain falls on the days of 30 F.
    testenv::FillInput(climate, "DAILY_PRECIP", [](int c, int) { return c % 2 == 0 ? 0.0 : 5.0; }, "U_MM");
    catalog.Run();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Yearly()[0], 0);
}

TEST_F(FrostFree, AFirstOperationDayOfZeroReadsTheYearsLastClimateDayFirst) {
    // Only climate day 364 is frost free, and it carries curve number 70 (even simulation day 0).
    Temperatures([](int c) { return c == 364 ? 50.0 : 20.0; });
    // Day 0 with J = 0 would index climate day -1, which has to wrap round to 364. The block holds
    // one such day, with 2 mm of rain, so the yearly value is simply that day's curve number and
    // reveals the alignment.
    testenv::FillInput(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", [](int, int) { return 0; });
    catalog.Run();
    EXPECT_NEAR(Yearly()[0], 70, 1e-9) << "simulation day 0 reads climate day 364";
    // Climate day d + 1 is read now, so 364 is reached at d = 363, an odd day with curve number
    // 90.
    testenv::FillInput(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", [](int, int) { return 2; });
    catalog.Run();
    EXPECT_NEAR(Yearly()[0], 90, 1e-9) << "with J = 2 climate day 364 falls on simulation day 363";
}

/// The example corn and wheat profile (a two-year rotation) with its channel of two segments.
constexpr const char* kCornWheat = "profiles\\Example data\\Corn and wheat, loam, convex 300 ft (example)";

/// A phosphorus test choice that none of the ratio lists names.
std::string CatalogWithTestNone() {
    // An edit to a text outside the choices is refused, so the extra choice has to be in the
    // catalog before it is loaded. The replacement depends on the list appearing in the catalog
    // text exactly as written here.
    std::string text(ModelCatalogText());
    StrReplace(text, "<Choices Attr=\"WI_CHANNEL_DEL_PHOSPHORUS_TEST\">\"LOW\", \"MEDIUM\", \"HIGH\"</Choices>",
               "<Choices Attr=\"WI_CHANNEL_DEL_PHOSPHORUS_TEST\">\"LOW\", \"MEDIUM\", \"HIGH\", \"NONE\"</Choices>");
    return text;
}

struct ChannelDelivery : ::testing::Test {
    ManagementCore catalog{CatalogWithTestNone()};
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CSubObj* channel = nullptr;
    int n = 0;
    // The order has to match the entries of WI_CHANNEL_DEL_PART_TYPE_MASS, since
    // ExpectPerYearIsTheDailySums pairs the two by index.
    static constexpr const char* kDays[] = {"WI_CHANNEL_DEL_SIM_DAY_CLAY_MASS", "WI_CHANNEL_DEL_SIM_DAY_SILT_MASS",
                                            "WI_CHANNEL_DEL_SIM_DAY_SAND_MASS", "WI_CHANNEL_DEL_SIM_DAY_OM_MASS"};
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_NO_FATAL_FAILURE(testenv::OpenExampleProfile(&catalog.core, {}, kCornWheat, slope));
        channel = ManagementCore::Param(slope, "WI_CHANNEL_DEL_PTR")->GetObj(0);
        ASSERT_NE(channel, nullptr);
        CAttr* lengths = ManagementCore::Param(channel, "WI_CHANNEL_DEL_CHAN_SEG_LENGTH");
        // The second segment is added and the engine run before the edits below, which write to
        // index 1.
        lengths->SetDimSize(2);
        catalog.Run();
        ASSERT_EQ(ManagementCore::Param(channel, "WI_CHANNEL_DEL_CHAN_SEGMENT")->GetCount(), 2);
        // Requests the daily and per-year outputs before the edits, so the runs those trigger have
        // them to calculate.
        for (const char* name : kDays) ManagementCore::Param(channel, name);
        ManagementCore::Param(channel, "WI_CHANNEL_DEL_PHOS_MASS");
        ManagementCore::Param(channel, "WI_CHANNEL_DEL_PART_TYPE_MASS");
        Edit("WI_CHANNEL_DEL_CHAN_SEG_LENGTH", "900", "U_FOOT", 0);
        Edit("WI_CHANNEL_DEL_CHAN_SEG_LENGTH", "500", "U_FOOT", 1);
        Edit("WI_CHANNEL_DEL_CHAN_SEG_STEEP", "2", "U_PERCENT_SLOPE", 1);
        n = ManagementCore::Param(slope, "DAY_IN_SIM")->GetCount();
        // Two years of 365 days make the per-year factor 365 / 730 = 0.5.
        ASSERT_EQ(n, 730);
    }
    // Reruns the engine after the edit, so callers can read results at once. A refused edit fails
    // the test but returns from this helper alone: the run is skipped and the caller carries on.
    void Edit(const char* name, const char* text, const char* unit = "", int index = 0) {
        ASSERT_EQ(CAttr::SetStrAt(ManagementCore::Param(channel, name), text, index, 1, -2, unit), 1) << name << text;
        catalog.Run();
    }
    std::vector<double> Day(const char* name, const char* unit) {
        return AttrSeries(ManagementCore::Param(channel, name), unit);
    }
    double Sum(const char* name, const char* unit) {
        const std::vector<double> values = Day(name, unit);
        // The start value is 0.0 because an integer 0 would make the sum an integer and cut off
        // the fractions.
        return std::accumulate(values.begin(), values.end(), 0.0);
    }
    std::vector<double> TypeMasses() { return ManagementCore::Values(channel, "WI_CHANNEL_DEL_PART_TYPE_MASS", "U_TON_P_YR"); }
    // Ties the per-year values to the daily series under whatever settings are current, so it can
    // be repeated after each edit. The tolerance has an absolute and a relative part, so it suits
    // masses near zero as well as large ones.
    void ExpectPerYearIsTheDailySums() {
        const std::vector<double> types = TypeMasses();
        for (int t = 0; t < 4; ++t)
            EXPECT_NEAR(types[t], Sum(kDays[t], "U_TON") * 365 / n, 1e-9 + 1e-9 * types[t]) << kDays[t];
        EXPECT_NEAR(ManagementCore::Value(channel, "WI_CHANNEL_DEL_PHOS_MASS", "U_POUND_P_YR"),
                    Sum("WI_CHANNEL_DEL_SIM_DAY_PHOSPHORUS_MASS", "U_POUND") * 365 / n, 1e-6);
    }
};

TEST_F(ChannelDelivery, DailyAndPerYearMassesFollowAnEditOfBeta) {
    ASSERT_EQ(ManagementCore::Param(channel, "WI_CHANNEL_DAY_IN_SIM")->GetCount(), n);
    // Two simulated years: each per-year value is half the run's total.
    const double clay = Sum("WI_CHANNEL_DEL_SIM_DAY_CLAY_MASS", "U_TON");
    // The clay mass must start above 0, or the drop tested below could not occur.
    ASSERT_GT(clay, 0);
    ExpectPerYearIsTheDailySums();
    // Twice the first beta of 6.1, which squares each delivered fraction and so lowers the mass.
    Edit("WI_CHANNEL_DEL_BETA_VALUE", "12.2");
    EXPECT_LT(Sum("WI_CHANNEL_DEL_SIM_DAY_CLAY_MASS", "U_TON"), clay);
    ExpectPerYearIsTheDailySums();
    // With beta 0 the delivered fraction is 1 whatever the travel time, so this is the upper limit
    // of the delivered mass.
    Edit("WI_CHANNEL_DEL_BETA_VALUE", "0");
    const double whole = Sum("WI_CHANNEL_DEL_SIM_DAY_CLAY_MASS", "U_TON");
    EXPECT_GT(whole, clay) << "no decay delivers what leaves the flow paths";
    ExpectPerYearIsTheDailySums();
    // Restoring beta must restore the mass, which shows that nothing from the edits in between
    // lingers in the results.
    Edit("WI_CHANNEL_DEL_BETA_VALUE", "6.1");
    EXPECT_NEAR(Sum("WI_CHANNEL_DEL_SIM_DAY_CLAY_MASS", "U_TON"), clay, 1e-9 * clay) << "back to the first value";
}

TEST_F(ChannelDelivery, AFlatSegmentDeliversNothingAndAnUnknownTestNoPhosphorus) {
    // One flat segment makes the travel time of the whole channel infinite, so nothing arrives
    // even though the second segment still slopes at 2 %.
    Edit("WI_CHANNEL_DEL_CHAN_SEG_STEEP", "0", "U_PERCENT_SLOPE", 0);
    for (const char* name : kDays) EXPECT_EQ(Sum(name, "U_TON"), 0) << name;
    for (double mass : TypeMasses()) EXPECT_EQ(mass, 0);
    Edit("WI_CHANNEL_DEL_CHAN_SEG_STEEP", "1", "U_PERCENT_SLOPE", 0);
    // With the slope restored, phosphorus must be delivered again. Otherwise the zeros below could
    // not be put down to the test choice.
    ASSERT_GT(ManagementCore::Value(channel, "WI_CHANNEL_DEL_PHOS_MASS", "U_POUND_P_YR"), 0);
    // Accepted only because this fixture's catalog lists NONE. No ratio goes with it, so the
    // phosphorus mass becomes 0, not a missing value.
    Edit("WI_CHANNEL_DEL_PHOSPHORUS_TEST", "NONE");
    EXPECT_EQ(ManagementCore::Value(channel, "WI_CHANNEL_DEL_PHOS_MASS", "U_POUND_P_YR"), 0);
    EXPECT_EQ(Sum("WI_CHANNEL_DEL_SIM_DAY_PHOSPHORUS_MASS", "U_POUND"), 0);
    EXPECT_GT(Sum("WI_CHANNEL_DEL_SIM_DAY_SILT_MASS", "U_TON"), 0) << "the sediment is still delivered";
}

TEST_F(ChannelDelivery, AProfileWithoutLengthStoresNoValue) {
    // Holds the calculated profile length at 0, which the check after the run confirms was not
    // overwritten.
    testenv::FillInput(slope, "SLOPE_HORIZ", [](int, int) { return 0.0; }, "U_FOOT");
    catalog.Run();
    ASSERT_EQ(ManagementCore::Value(slope, "SLOPE_HORIZ", "U_FOOT"), 0);
    // A profile without length yields the missing value, unlike the flat channel, whose masses are
    // a true 0. The mark is read with no unit given, so it is compared as stored.
    EXPECT_EQ(Day("WI_CHANNEL_DEL_SIM_DAY_CLAY_MASS", nullptr)[0], kNoValueFloat);
    EXPECT_EQ(TypeMasses()[0], kNoValueFloat);
    EXPECT_EQ(ManagementCore::Value(channel, "WI_CHANNEL_DEL_PHOS_MASS", nullptr), kNoValueFloat);
}

}  // namespace
