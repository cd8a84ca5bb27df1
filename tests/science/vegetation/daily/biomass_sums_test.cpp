// Biomass removal and standing mass sums through the engine: the daily totals of a slope's
// segments and a combination's days, the yearly removal and harvest over one and two years, the
// averages weighted by segment length (and nothing without length or days), the shortfall
// below 0.01, the harvest-weighted age; and the duration of a new-biomass removal.
#include "science/vegetation/daily/biomass_sums.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "science/management/operation.h"
#include "science/common/seg_state.h"
#include "tests/science/slope/day_inputs.h"

namespace {

using testenv::FillInput;
using testenv::SlopeCore;

/// A slope of two segments, the second three times as long as the first (37.5 and 112.5 ft of
/// the 150 ft profile), whose yearly sums are bound.
struct BiomassSums : testenv::LayeredSlopeTest {
    void SetUp() override {
        Store({37.5, 112.5}, {"ANNUAL_TOTAL_BIOMASS_REMOVAL", "ANNUAL_PERENN_TOTAL_HARVEST",
                           "AVG_TOTAL_FORAGE_REMOVAL_SHORTFALL", "AVG_TOTAL_FORAGE_REMOVAL_AGE",
                           "SEG_SIM_DAY_TOTAL_STAND_MASS_SUM"});
    }
    /// The simulation held at n days.
    void Days(int n) {
        CAttr* dayInSim = SlopeCore::Param(slope, "DAY_IN_SIM");
        dayInSim->SetCalcFn("");
        dayInSim->SetCustom(true);
        dayInSim->SetDimSize(n);
        AnnounceChange(dayInSim);
        days = n;
    }
    double Value(const char* name, const char* unit = "U_POUND_P_AC") { return SlopeCore::Value(slope, name, unit); }
    double Day(const char* name, int day, int segment) {
        return SlopeCore::Param(slope, name)->GetFloat(day, segment, kVariantInterval, "U_LB_P_AC_DAY");
    }
};

TEST_F(BiomassSums, TheYearlyRemovalIsTheSameOverOneYearAndTwo) {
    for (const int n : {365, 730}) {
        Days(n);
        // Segment 0: 10 lb/ac/day of operations' removal on 20 days a year, split between
        // biomass and residue; a perennial harvest of 2 lb/ac/day on 50 days, left out of the
        // daily total. Segment 1: nothing.
        FillInput(slope, "SEG_SIM_DAY_MAN_BIOMASS_REMOVAL_RATE",
                  [](int d, int s) { return s == 0 && d % 365 < 20 ? 6.0 : 0.0; }, "U_LB_P_AC_DAY");
        FillInput(slope, "SEG_SIM_DAY_MAN_RES_REMOVAL_RATE",
                  [](int d, int s) { return s == 0 && d % 365 < 20 ? 4.0 : 0.0; }, "U_LB_P_AC_DAY");
        FillInput(slope, "SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE",
                  [](int d, int s) { return s == 0 && d % 365 >= 100 && d % 365 < 150 ? 2.0 : 0.0; },
                  "U_LB_P_AC_DAY");
        catalog.Run();
        EXPECT_EQ(Day("SEG_SIM_DAY_TOTAL_BIOMASS_REMOVAL_RATE", 5, 0), 10) << n;
        EXPECT_EQ(Day("SEG_SIM_DAY_TOTAL_BIOMASS_REMOVAL_RATE", 120, 0), 0) << "no harvest in the total, " << n;
        if (n > 365) EXPECT_EQ(Day("SEG_SIM_DAY_TOTAL_BIOMASS_REMOVAL_RATE", 365 + 19, 0), 10);
        // 200 lb/ac a year on a quarter of the length: 50; the harvest 100 a year: 25.
        EXPECT_NEAR(Value("ANNUAL_TOTAL_BIOMASS_REMOVAL"), 50, 1e-9) << n;
        EXPECT_NEAR(Value("ANNUAL_PERENN_TOTAL_HARVEST"), 25, 1e-9) << n;
    }
}

TEST_F(BiomassSums, SegmentsAreWeightedByLengthAndNoLengthOrNoDaysGivesNothing) {
    Days(365);
    // 400 lb/ac a year on the short segment, none on the one three times as long: 100.
    FillInput(slope, "SEG_SIM_DAY_MAN_BIOMASS_REMOVAL_RATE", [](int d, int s) { return s == 0 && d < 40 ? 10.0 : 0.0; },
              "U_LB_P_AC_DAY");
    FillInput(slope, "SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_SHORTFALL",
              [](int d, int s) { return d < 10 ? (s == 0 ? 4.0 : 1.0) : 0.0; }, "U_LB_P_AC_DAY");
    catalog.Run();
    EXPECT_NEAR(Value("ANNUAL_TOTAL_BIOMASS_REMOVAL"), 100, 1e-9);
    EXPECT_NEAR(Value("AVG_TOTAL_FORAGE_REMOVAL_SHORTFALL"), (40 * 1 + 10 * 3) / 4.0, 1e-9);

    // A shortfall that averages below 0.01 lb/ac is none.
    FillInput(slope, "SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_SHORTFALL",
              [](int d, int s) { return d == 0 && s == 1 ? 0.012 : 0.0; }, "U_LB_P_AC_DAY");
    catalog.Run();
    EXPECT_EQ(Value("AVG_TOTAL_FORAGE_REMOVAL_SHORTFALL"), 0) << "0.009 lb/ac";

    FillInput(slope, "SEG_HORIZ", [](int, int) { return 0.0; }, "U_FOOT");
    catalog.Run();
    EXPECT_EQ(Value("ANNUAL_TOTAL_BIOMASS_REMOVAL"), 0);

    Days(0);
    catalog.Run();
    EXPECT_EQ(Value("ANNUAL_TOTAL_BIOMASS_REMOVAL"), 0);
    EXPECT_EQ(Value("ANNUAL_PERENN_TOTAL_HARVEST"), 0);
}

TEST_F(BiomassSums, TheStandingMassAddsLiveBiomassAndTheAgeIsWeightedByTheHarvest) {
    Days(365);
    FillInput(slope, "SEG_SIM_DAY_STAND_MASS_SUM", [](int d, int s) { return 100.0 * s + d; }, "U_POUND_P_AC");
    FillInput(slope, "SEG_SIM_DAY_LIVE_BIOMASS", [](int d, int) { return d % 2 ? 1000.0 : 0.0; }, "U_POUND_P_AC");
    // Segment 0: 3 lb/ac/day of age 10 days and 1 of age 50: 20; segment 1 harvests nothing.
    FillInput(slope, "SEG_SIM_DAY_PERENN_VEG_TOTAL_HARVEST_RATE",
              [](int d, int s) { return s == 0 && d < 2 ? (d == 0 ? 3.0 : 1.0) : 0.0; }, "U_LB_P_AC_DAY");
    FillInput(slope, "SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_AGE", [](int d, int) { return d == 0 ? 10.0 : 50.0; },
              "U_DAYS");
    catalog.Run();
    CAttr* total = SlopeCore::Param(slope, "SEG_SIM_DAY_TOTAL_STAND_MASS_SUM");
    for (const auto& [d, s] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {7, 1}, {364, 1}})
        EXPECT_NEAR(total->GetFloat(d, s, kVariantInterval, "U_POUND_P_AC"), 100.0 * s + d + (d % 2 ? 1000 : 0),
                    1e-9)
            << d << "/" << s;
    EXPECT_NEAR(Value("AVG_TOTAL_FORAGE_REMOVAL_AGE", "U_DAYS"), 20 / 4.0, 1e-9);
}

TEST(ComboBiomassSums, TheCombinationsDailyTotalAddsTheHarvestAndItsStandingMassTheLiveBiomass) {
    SlopeCore catalog;
    ASSERT_TRUE(catalog.Started());
    CSubObj* combo = catalog.Obj("COMBO_OBJ", "combos\\sums");
    ASSERT_NE(combo, nullptr);
    SlopeCore::Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN")->SetDimSize(4);
    auto fill = [&](const char* name, const std::vector<double>& values, const char* unit) {
        CAttr* attr = SlopeCore::Param(combo, name);
        if (attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
        for (int d = 0; d < 4; ++d) attr->SetFloat(values[d], d, 0, kVariantInterval, unit);
        AnnounceChange(attr);
    };
    SlopeCore::Param(combo, "MAN_DAY_TOTAL_BIOMASS_REMOVAL_RATE");
    SlopeCore::Param(combo, "MAN_DAY_TOTAL_STAND_MASS_SUM");
    fill("MAN_DAY_PERENN_VEG_TOTAL_HARVEST_RATE", {1, 0, 0, 2}, "U_LB_P_AC_DAY");
    fill("MAN_DAY_MAN_BIOMASS_REMOVAL_RATE", {10, 20, 0, 0}, "U_LB_P_AC_DAY");
    fill("MAN_DAY_MAN_RES_REMOVAL_RATE", {100, 0, 0, 0}, "U_LB_P_AC_DAY");
    fill("MAN_DAY_STAND_MASS_SUM", {1, 2, 3, 4}, "U_POUND_P_AC");
    fill("MAN_DAY_LIVE_BIOMASS", {10, 0, 30, 0}, "U_POUND_P_AC");
    catalog.Run();
    const std::vector<double> removal = {111, 20, 0, 2}, standing = {11, 2, 33, 4};
    for (int d = 0; d < 4; ++d) {
        EXPECT_NEAR(SlopeCore::Param(combo, "MAN_DAY_TOTAL_BIOMASS_REMOVAL_RATE")
                        ->GetFloat(d, 0, kVariantInterval, "U_LB_P_AC_DAY"),
                    removal[d], 1e-9)
            << d;
        EXPECT_NEAR(SlopeCore::Param(combo, "MAN_DAY_TOTAL_STAND_MASS_SUM")->GetFloat(d, 0, kVariantInterval, "U_POUND_P_AC"),
                    standing[d], 1e-9)
            << d;
    }
}

TEST(NewBiomassRemDuration, TheSeasonsRemovingDaysTheOnDurationOrTheDaysUntilTheRemovalStops) {
    SlopeCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* management = catalog.File("managements\\graze");
    CFileObj* slope = catalog.Slope("graze");
    ASSERT_NE(management, nullptr);
    ASSERT_NE(slope, nullptr);
    SlopeCore::Param(management, "OP_DATE")->SetDimSize(4);
    CAttr* season = SlopeCore::Param(management, "MAN_OP_VEG_NEW_BIOMASS_REM_SEASON");
    CAttr* duration = SlopeCore::Param(management, "MAN_OP_VEG_NEW_BIOMASS_REM_DURON");
    for (CAttr* attr : {season, duration})
        if (attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
    // Row 0: a season of 10 days; row 1: an on-duration of 12 days; rows 2 and 3: neither.
    season->SetFloat(10, 0, 0, kVariantInterval, "U_DAYS");
    season->SetFloat(0, 1, 0, kVariantInterval, "U_DAYS");
    duration->SetFloat(12, 1, 0, kVariantInterval, "U_DAYS");
    duration->SetFloat(0, 2, 0, kVariantInterval, "U_DAYS");

    // The segments, days and removal rates are held, with every output of their functions.
    for (const char* name : {"SEGMENT", "DAY_IN_SIM", "SEG_SIM_DAY_MAN_BIOMASS_REMOVAL_RATE"})
        testenv::HoldFnOutputs(slope, name);
    SlopeCore::Param(slope, "SEGMENT")->SetDimSize(2);
    CAttr* days = SlopeCore::Param(slope, "DAY_IN_SIM");
    days->SetDimSize(20);
    CAttr* series = SlopeCore::Param(slope, "SEG_SIM_DAY_MAN_BIOMASS_REMOVAL_RATE");
    if (series->GetCount() != series->GetSize()) series->OnSizeChanged(4);
    // Column 1 removes on days 0-2, 6-8 and 18-19 (7 of the 10 days from day 18, wrapped at 20);
    // column 0 removes on every day.
    for (int d = 0; d < 20; ++d) {
        series->SetFloat(1, d, 0, kVariantInterval, nullptr);
        const bool removing = d <= 2 || (d >= 6 && d <= 8) || d >= 18;
        series->SetFloat(removing ? 0.5 : 0, d, 1, kVariantInterval, nullptr);
    }
    CSegStateVars state;
    state.management = management;
    EXPECT_EQ(NewBiomassRemDuration(state, 0, 18, 1, 20, series), 7) << "3 days of the season's 10 off";
    EXPECT_EQ(NewBiomassRemDuration(state, 1, 18, 1, 20, series), 12) << "the on-duration";
    EXPECT_EQ(NewBiomassRemDuration(state, 2, 18, 1, 20, series), 5) << "days 18, 19, 0, 1, 2 until it stops";
    EXPECT_EQ(NewBiomassRemDuration(state, 3, 3, 1, 20, series), 0) << "no removal on the day itself";
    EXPECT_EQ(NewBiomassRemDuration(state, 3, 0, 0, 20, series), 1000) << "a removal that never stops";
    EXPECT_EQ(NewBiomassRemDuration(state, 3, 0, 0, 20, nullptr), 0) << "no series";
}

}  // namespace
