// The canopy-mass rows fitted from a mass series (regrowth row, one row per peak with running
// maxima, rows of one day merged, the wrap of a mature stand) and from a canopy series (the
// senescing and full-cover forms, and a plateau of full cover split at its largest root mass).
#include "science/management/canopy_mass_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/util/text_helpers.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::VegetationCore;

// Checks the rows of cover and mass that VegBiomassCanopyTables builds from a mass series and
// VegBiomassCanopySeries from a cover column. A test fills the dates first, then a series or more
// columns, and passes them on with a hand-made fit. The expected values lie on two curves of the
// form cover = top cover * (mass / top mass)^(2/3): the overall one ends at maxCanopy and
// maxBiomass, the senescence one at senesCanopy and senesMass.
struct CanopyMassTables : ::testing::Test {
    VegetationCore catalog;
    CFileObj* vegetation = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        vegetation = catalog.Vegetation("crop");
        ASSERT_NE(vegetation, nullptr);
    }
    CAttr* Dates(const std::vector<int>& days) {
        CAttr* dates = VegetationCore::Param(vegetation, "VEG_DATE");
        dates->SetDimSize(static_cast<int>(days.size()));
        for (size_t i = 0; i < days.size(); ++i) CAttr::SetIntAt(dates, days[i], static_cast<int>(i), 0);
        return dates;
    }
    // Writes the values by row without setting a size, so the tests call Dates first with as many
    // days.
    CAttr* Column(const char* name, const std::vector<double>& values) {
        CAttr* attr = VegetationCore::Param(vegetation, name);
        for (size_t i = 0; i < values.size(); ++i)
            attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, nullptr);
        return attr;
    }
    static CFloatArray Series(const std::vector<double>& values) {
        CFloatArray series;
        for (double value : values) series.Add(value);
        return series;
    }
};

std::vector<int> Starts(const CanopyMassRows& rows) {
    return std::vector<int>(rows.startDays.begin(), rows.startDays.end());
}

// The overall curve ends at cover 80 and mass 4000, the senescence curve at 40 and 2000.
// kNoValueFloat means no regrowth; tests that need one set it.
CanopyMassFit Senescing() {
    CanopyMassFit fit;
    fit.senesCanopy = 40;
    fit.senesMass = 2000;
    fit.regrowthMass = kNoValueFloat;
    fit.maxCanopy = 80;
    fit.maxBiomass = 4000;
    fit.senescedMass = 2000;
    return fit;
}

// Turns a mass fraction into a cover fraction; the power 1.5 further down undoes it.
double TwoThirds(double x) { return std::pow(x, 2.0 / 3.0); }

TEST_F(CanopyMassTables, APeakRowLiesOnTheOverallAndTheSenescenceCurves) {
    CAttr* dates = Dates({100, 130, 160, 190});
    CanopyMassRows rows;
    VegBiomassCanopyTables(Series({0, 1500, 4000, 1000}), rows, false, Senescing(), vegetation, dates);
    ASSERT_EQ(rows.GetSize(), 2);
    // Start and minimum days count from the first date: the peak of 4000 on day 160 gives 160 -
    // 100 = 60, and the low after it on day 190 gives 90.
    EXPECT_EQ(Starts(rows), (std::vector<int>{0, 60}));
    EXPECT_EQ(rows.minDays[1], 90);
    EXPECT_DOUBLE_EQ(rows.c1[0], 80) << "no regrowth: from 0 to the overall point";
    EXPECT_DOUBLE_EQ(rows.b1[0], 4000);
    EXPECT_NEAR(rows.c0[1], 80 * TwoThirds(0.5), 1e-9);
    EXPECT_NEAR(rows.c0[1], 50.397, 1e-3);
    EXPECT_DOUBLE_EQ(rows.b0[1], 2000);
    EXPECT_DOUBLE_EQ(rows.c1[1], 80);
    EXPECT_DOUBLE_EQ(rows.b1[1], 4000);

    CanopyMassRows none;
    // A row is put in beforehand, so the size of 0 shows that the call clears old rows even when a
    // single value can form no peak.
    none.Add(1, 1, 1, 1, 1, 1);
    VegBiomassCanopyTables(Series({5}), none, false, Senescing(), vegetation, dates);
    EXPECT_EQ(none.GetSize(), 0) << "no peak: emptied";
}

TEST_F(CanopyMassTables, RowsOfOneStartingDayMergeButTheLastTwoAreNeverCompared) {
    // Peaks of 100, 90 and 80 stand on rows 2, 4 and 6. With the first dates they fall on days
    // 120, 120 and 250, so two rows merge.
    const std::vector<double> series = {0, 50, 100, 10, 90, 10, 80, 10};
    CanopyMassRows rows;
    VegBiomassCanopyTables(Series(series), rows, false, Senescing(), vegetation,
                           Dates({0, 60, 120, 120, 120, 200, 250, 300}));
    EXPECT_EQ(Starts(rows), (std::vector<int>{0, 120, 250}));
    EXPECT_DOUBLE_EQ(rows.b1[1], 100) << "the later row of day 120 stays, with the running maximum";
    // Now the peaks fall on days 120, 250 and 250. The equal pair is the last two rows, so both
    // stay and four rows come back.
    VegBiomassCanopyTables(Series(series), rows, false, Senescing(), vegetation,
                           Dates({0, 60, 120, 130, 250, 250, 250, 300}));
    EXPECT_EQ(Starts(rows), (std::vector<int>{0, 120, 250, 250}));
}

TEST_F(CanopyMassTables, AMatureStandLimitsItsRegrowthAndWrapsAroundTheYear) {
    // Peaks on rows 0 and 2, low points on rows 1 and 3; the first low comes before the second
    // peak, so the regrowth of 800 is limited to 100. The peak on row 0 starts on day 0 too, so
    // the regrowth row goes; the last value above the first ties the last row to the first.
    CanopyMassFit fit = Senescing();
    fit.regrowthMass = 800;
    CanopyMassRows rows;
    VegBiomassCanopyTables(Series({500, 100, 4000, 1000}), rows, true, fit, vegetation, Dates({0, 40, 120, 200}));
    ASSERT_EQ(rows.GetSize(), 2);
    EXPECT_EQ(Starts(rows), (std::vector<int>{0, 120}));
    // 250 is half the first peak of 500, and the limited regrowth of 100 lies below it, so 250
    // becomes the lower mass.
    const double firstC0 = 80 * TwoThirds(250.0 / 4000);
    EXPECT_NEAR(rows.c0[0], firstC0, 1e-9);
    EXPECT_DOUBLE_EQ(rows.b0[0], 250);
    EXPECT_DOUBLE_EQ(rows.c1[0], 80) << "the first row takes the last row's upper point";
    EXPECT_DOUBLE_EQ(rows.b1[0], 4000);
    EXPECT_NEAR(rows.c0[1], firstC0, 1e-9) << "the last row takes the first row's lower point";
    EXPECT_DOUBLE_EQ(rows.b0[1], 250);

    // Not mature: the regrowth stays 800, so the peak row of day 0 keeps it as its lower mass,
    // and nothing wraps.
    VegBiomassCanopyTables(Series({500, 100, 4000, 1000}), rows, false, fit, vegetation, Dates({0, 40, 120, 200}));
    ASSERT_EQ(rows.GetSize(), 2);
    EXPECT_DOUBLE_EQ(rows.b0[0], 800) << "a peak row's lower mass is at least the row before";
    // The raised mass of 800 does not move the cover, which still belongs to 250: about 12.6.
    EXPECT_NEAR(rows.c0[0], firstC0, 1e-9);
    // 500 is an eighth of 4000, and (1/8)^(2/3) is 1/4, so the cover is 80 / 4 = 20.
    EXPECT_DOUBLE_EQ(rows.c1[0], 20);
    EXPECT_DOUBLE_EQ(rows.b1[0], 500);
}

TEST_F(CanopyMassTables, TheRegrowthRowRunsFromTheRegrowthMassUpTheOverallCurve) {
    CanopyMassFit fit = Senescing();
    fit.regrowthMass = 800;
    CanopyMassRows rows;
    for (bool mature : {false, true}) {
        // The only low point follows the peak: a mature stand keeps its regrowth too.
        VegBiomassCanopyTables(Series({0, 1500, 4000, 1000}), rows, mature, fit, vegetation, Dates({0, 30, 60, 90}));
        ASSERT_EQ(rows.GetSize(), 2) << mature;
        // The regrowth of 800 is 0.4 of 2000 on the senescence curve. The upper point takes the
        // same 0.4 on the overall curve, 1600 of 4000; the covers are about 21.7 and 43.4.
        EXPECT_DOUBLE_EQ(rows.b0[0], 800) << mature;
        EXPECT_NEAR(rows.c0[0], 40 * TwoThirds(800.0 / 2000), 1e-9) << mature;
        EXPECT_DOUBLE_EQ(rows.b1[0], 1600) << mature;
        EXPECT_NEAR(rows.c1[0], 80 * TwoThirds(1600.0 / 4000), 1e-9) << mature;
        EXPECT_DOUBLE_EQ(rows.b0[1], 2000) << mature;
    }
}

TEST_F(CanopyMassTables, AFullCoverPlateauSplitsAtItsLargestRootMass) {
    CAttr* dates = Dates({0, 30, 60, 70, 80, 90, 120});
    CAttr* canopy = Column("CANOPY_COVER", {0, 50, 100, 100, 100, 100, 40});
    // Full cover runs from day 60 to day 90. Its largest root mass, 300, is on row 4, day 80, so
    // one row ends and the next starts there.
    Column("ROOT_MASS", {0, 0, 100, 150, 300, 200, 100});
    CanopyMassFit fit = Senescing();
    fit.senescedMass = 0;
    fit.senesMass = 2500;
    fit.maxCanopy = 100;
    CanopyMassRows rows;
    VegBiomassCanopySeries(canopy, rows, fit, vegetation, dates);
    ASSERT_EQ(rows.GetSize(), 3);
    EXPECT_EQ(Starts(rows), (std::vector<int>{0, 60, 80}));
    EXPECT_EQ(rows.minDays[1], 80);
    EXPECT_EQ(rows.minDays[2], 120);
    EXPECT_DOUBLE_EQ(rows.c0[1], 100) << "the first full-cover row starts at full cover and its mass";
    EXPECT_DOUBLE_EQ(rows.b0[1], 2500);
    EXPECT_DOUBLE_EQ(rows.c0[2], 100) << "later ones at the overall point";
    EXPECT_DOUBLE_EQ(rows.b0[2], 4000);
    EXPECT_DOUBLE_EQ(rows.b1[2], 4000);
}

TEST_F(CanopyMassTables, ASenescingCanopySeriesMapsEachPeakOntoBothCurves) {
    CAttr* dates = Dates({0, 30, 60, 90});
    CAttr* canopy = Column("CANOPY_COVER", {10, 40, 60, 20});
    CanopyMassFit fit = Senescing();
    fit.regrowthMass = 500;
    CanopyMassRows rows;
    VegBiomassCanopySeries(canopy, rows, fit, vegetation, dates);
    ASSERT_EQ(rows.GetSize(), 2);
    // 500 / 2000 = 0.25 gives a cover of about 15.9 on the senescence curve; scaled by 80 / 40,
    // the upper cover is about 31.7.
    const double regrowthC0 = 40 * TwoThirds(0.25);
    EXPECT_NEAR(rows.c0[0], regrowthC0, 1e-9);
    EXPECT_DOUBLE_EQ(rows.b0[0], 500);
    EXPECT_NEAR(rows.c1[0], regrowthC0 / 40 * 80, 1e-9);
    EXPECT_NEAR(rows.b1[0], 4000 * std::pow(regrowthC0 / 40, 1.5), 1e-9) << "back on the overall curve: 1000";
    EXPECT_NEAR(rows.b1[0], 1000, 1e-9);
    EXPECT_EQ(rows.startDays[1], 60);
    EXPECT_EQ(rows.minDays[1], 90);
    // The peak cover of 60 is 0.75 of 80, and 0.75 of 40 is 30. Both masses take 0.75^1.5, about
    // 0.65, of their curve's top: about 1299 and 2598.
    EXPECT_DOUBLE_EQ(rows.c0[1], 30);
    EXPECT_NEAR(rows.b0[1], 2000 * std::pow(30.0 / 40, 1.5), 1e-9);
    EXPECT_DOUBLE_EQ(rows.c1[1], 60);
    EXPECT_NEAR(rows.b1[1], 4000 * std::pow(60.0 / 80, 1.5), 1e-9);
}

}  // namespace
