// The canopy-mass values of a vegetation: the overall values and rows fitted from the senescence
// or the perennial ideal growth through the engine, the rows left alone by a series of one row,
// the canopy cover of the growth chart by the values in use, and the repair of stored values.
#include "science/vegetation/canopy_mass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/float_array.h"
#include "framework/util/text_helpers.h"
#include "tests/science/management/management_core.h"
#include "tests/science/vegetation/veg_chart_core.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::ManagementCore;
using testenv::Days;
using testenv::VegetationCore;

// Computed by python: 100 x 2^(2/3).
constexpr double kFullCoverAtTwice = 158.7401;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
// The row defaults to 0 because the overall values are read from their first row; the tests pass a
// row to look further down a fitted series.
double Value(CSubObj* object, const char* name, int row = 0) {
    return Param(object, name)->GetFloat(row, 0, kVariantInterval, nullptr);
}
// Writes one value at a time, so values[i] lands in row i through a separate Set call. The
// perennial test also stores a series the other way, as one bulk write.
void Series(CSubObj* object, const char* name, const std::vector<double>& values) {
    for (size_t i = 0; i < values.size(); ++i)
        ManagementCore::Set(object, name, values[i], nullptr, static_cast<int>(i));
}
void Choose(CSubObj* object, const char* name, const char* choice) {
    AttrSetStr(Param(object, name), choice, 0, 0, "");
}

struct CanopyMass : ::testing::Test {
    ManagementCore catalog{testenv::CatalogWithoutModelRuns()};  // the tests store the ideal series
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }

    /// A vegetation whose senescence takes its ideal live biomass from the sub-object, with its
    /// maxima by hand: the series over the growth dates 0, 60 and 120.
    CFileObj* Senescing(const std::string& name, const std::vector<double>& live) {
        // Callers must check the result for null before use; the early return keeps the writes
        // below from running on a vegetation that could not be made.
        CFileObj* vegetation = catalog.File("vegetations\\" + name);
        if (!vegetation) return nullptr;
        CSubObj* senescence = VegetationCore::Sub(vegetation, "VEG_SENESCE_PTR");
        Choose(senescence, "VEG_SENES_MAX_BIOMASS_CHOICE", "VEG_SENES_MAX_BIOMASS_CHOICE_FROM_SUBOBJECT");
        // Both date lists step by 60 days, although the ideal dates begin a day later. The middle
        // value of the series therefore lies 60 days after the first whichever list is counted
        // from, which is the start the tests expect for the second row.
        Days(vegetation, "VEG_DATE", {0, 60, 120});
        Days(senescence, "VEG_IDEAL_DATE", {1, 61, 121});
        Series(senescence, "VEG_IDEAL_LIVE_BIOMASS", live);
        return vegetation;
    }
    /// Binds the values object's parameters, which runs their fit, and lets the engine finish.
    void Fit(CSubObj* values) {
        for (const char* name : {"VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", "VEG_CANOPY_MASS_STARTING_DAYS",
                                 "VEG_CANOPY_MASS_B0_VALS", "VEG_CANOPY_MASS_B1_VALS"})
            Param(values, name);
        catalog.Run();
    }
    // The same kind of values object hangs under two owners, the senescence and the perennial.
    // This walks the senescence path, so the fit it yields is driven by the senescence inputs;
    // PerennialValues takes the other path.
    static CSubObj* SenescenceValues(CSubObj* vegetation) {
        return VegetationCore::Sub(VegetationCore::Sub(vegetation, "VEG_SENESCE_PTR"), "VEG_SENES_CANOPY_MASS_VALUES_PTR");
    }
    static CSubObj* PerennialValues(CSubObj* vegetation) {
        return VegetationCore::Sub(VegetationCore::Sub(vegetation, "VEG_PERENNIAL_PTR"),
                                   "VEG_PERENN_CANOPY_MASS_VALUES_PTR");
    }
};

// The expected mass at the senescence canopy is what remains after senescence, (1 - fraction) x
// maximum biomass: 4000 with nothing lost, 2000 with half of 4000 lost. At or just below full
// cover, with nothing senescing, the mass at full cover, 2500, is expected instead. The maximum
// canopy is extrapolated past 100 % in the case of exactly 100: 100 x (5000 / 2500)^(2/3) =
// 158.74, while 99.98 stays as entered.
TEST_F(CanopyMass, TheOverallValuesFollowTheSenescenceThroughTheEngine) {
    const struct {
        const char* what;
        double fraction, maxCanopy, maxBiomass, fullCover;
        double overallCanopy, senesCanopy, senesMass;
    } cases[] = {
        // Below 99.9 % the start function takes the mass at full cover away: Ymax stands in.
        {"no senescence, no full cover", 0, 80, 4000, 2500, 80, 0, 4000},
        {"no senescence, full cover", 0, 100, 5000, 2500, kFullCoverAtTwice, 0, 2500},
        {"just below full cover", 0, 99.98, 5000, 2500, 99.98, 0, 2500},
        {"half senesces", 0.5, 80, 4000, 2500, 80, 20, 2000},
    };
    // Numbers the vegetations so that a case starts from its own file and inherits no inputs or
    // fitted rows from the one before.
    int n = 0;
    for (const auto& c : cases) {
        // The series rises to the maximum in its middle row and falls to half of it, so the fit
        // gives two rows: one for the rise from day 0 and one for the decline from day 60.
        CFileObj* vegetation = Senescing("crop" + std::to_string(++n), {0, c.maxBiomass, c.maxBiomass / 2});
        ASSERT_NE(vegetation, nullptr);
        CSubObj* senescence = VegetationCore::Sub(vegetation, "VEG_SENESCE_PTR");
        ManagementCore::Set(senescence, "VEG_SENESCE_BIOMASS_FRAC", c.fraction, "U_FRACTION");
        ManagementCore::Set(senescence, "VEG_OVERALL_MAX_CANOPY", c.maxCanopy, "U_PERCENT");
        ManagementCore::Set(senescence, "VEG_OVERALL_MAX_BIOMASS", c.maxBiomass, "U_POUND_P_AC");
        // The minimum canopy is set in all cases but shows up as the senescence canopy just where
        // something senesces; with a fraction of 0 the expected canopy is 0.
        ManagementCore::Set(senescence, "VEG_SENESCE_MIN_CANOPY", 20, "U_PERCENT");
        ManagementCore::Set(senescence, "VEG_SENES_BIOMASS_AT_FULL_COVER", c.fullCover, "U_POUND_P_AC");
        catalog.Run();
        CSubObj* values = SenescenceValues(vegetation);
        ASSERT_NE(values, nullptr);
        Fit(values);
        // The tolerance is 1e-3 because the expected 158.7401 is itself rounded to four decimals;
        // the checks below compare values that need no such rounding.
        EXPECT_NEAR(Value(values, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY"), c.overallCanopy, 1e-3) << c.what;
        EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY"), c.maxBiomass) << c.what;
        EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_SENES_MAX_CANOPY"), c.senesCanopy) << c.what;
        EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY"), c.senesMass) << c.what;
        EXPECT_EQ(Param(values, "VEG_CANOPY_MASS_STARTING_DAYS")->GetCount(), 2) << c.what;
        EXPECT_EQ(Param(values, "VEG_CANOPY_MASS_STARTING_DAYS")->GetIntAt(1, 0), 60) << c.what;
        // B1 is the high-mass end of a row even where the biomass declines, so the second row,
        // which starts at the peak, holds the maximum here.
        EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_B1_VALS", 1), c.maxBiomass) << c.what;
    }
}

// Fits two rows first, then shortens the dates to one and changes the maximum biomass in the same
// step. The overall values must take the new maximum while the fitted rows remain from the earlier
// series.
TEST_F(CanopyMass, ASeriesOfOneRowKeepsTheRowsButStoresTheOverallValues) {
    CFileObj* vegetation = Senescing("crop", {0, 4000, 2000});
    ASSERT_NE(vegetation, nullptr);
    CSubObj* senescence = VegetationCore::Sub(vegetation, "VEG_SENESCE_PTR");
    ManagementCore::Set(senescence, "VEG_OVERALL_MAX_CANOPY", 80, "U_PERCENT");
    ManagementCore::Set(senescence, "VEG_OVERALL_MAX_BIOMASS", 4000, "U_POUND_P_AC");
    CSubObj* values = SenescenceValues(vegetation);
    Fit(values);
    ASSERT_EQ(Param(values, "VEG_CANOPY_MASS_STARTING_DAYS")->GetCount(), 2);

    Days(senescence, "VEG_IDEAL_DATE", {1});
    // 3000 differs from the fitted peak of 4000, so the checks can tell an overall value that was
    // stored anew from a row that was left alone.
    ManagementCore::Set(senescence, "VEG_OVERALL_MAX_BIOMASS", 3000, "U_POUND_P_AC");
    catalog.Run();
    EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY"), 3000);
    ASSERT_EQ(Param(values, "VEG_CANOPY_MASS_STARTING_DAYS")->GetCount(), 2) << "the rows stay";
    EXPECT_EQ(Param(values, "VEG_CANOPY_MASS_STARTING_DAYS")->GetIntAt(1, 0), 60);
    EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_B1_VALS", 1), 4000);
}

TEST_F(CanopyMass, APerennialOwnerFitsTheIdealRunsLiveBiomassAndFollowsIt) {
    CFileObj* vegetation = catalog.File("vegetations\\pasture");
    ASSERT_NE(vegetation, nullptr);
    CSubObj* perennial = VegetationCore::Sub(vegetation, "VEG_PERENNIAL_PTR");
    CSubObj* values = PerennialValues(vegetation);
    ASSERT_NE(values, nullptr);
    // The ideal run's live biomass: from 100 up to 3000 on day 180, down to 800 at the year's end.
    auto hump = [](double peak) {
        std::vector<double> live(365);
        // Day 0 gives 100, day 180 the peak, and day 364 gives peak - (peak - 800) x 184 / 184 =
        // 800. Both ends are the same for any peak, so a second series with another peak changes
        // the height and not the day of the maximum.
        for (int d = 0; d < 365; ++d)
            live[d] = d <= 180 ? 100 + (peak - 100) * d / 180.0 : peak - (peak - 800) * (d - 180) / 184.0;
        return live;
    };
    Series(perennial, "MODVEG_IDEAL_LIVE_ABOVEGROUND_BIOMASS", hump(3000));
    // This input fixes the mass at the senescence canopy: the expected value is 600 at a peak of
    // 3000 and still 600 once the peak is 4000.
    ManagementCore::Set(perennial, "MODVEG_IDEAL_BIOMASS_AT_POT_HT", 600, "U_POUND_P_AC");
    Fit(values);

    CAttr* dates = Param(perennial, "VEG_PERENN_DATE");
    // Must stop the test if it fails, since row 180 of the dates is read below.
    ASSERT_GT(dates->GetCount(), 180);
    EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY"), 70) << "the perennial's maximum canopy";
    EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY"), 3000);
    // Neither this 20 nor the 70 above is set in the test; they come with the vegetation as the
    // catalog creates it, so a change to those defaults breaks these checks.
    EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_SENES_MAX_CANOPY"), 20);
    EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY"), 600) << "3000 less the senescing 2400";
    CAttr* starts = Param(values, "VEG_CANOPY_MASS_STARTING_DAYS");
    ASSERT_EQ(starts->GetCount(), 2);
    // Starting days count from the first date of the series, so the expected start is the
    // difference of two dates and not the date itself.
    EXPECT_EQ(starts->GetIntAt(1, 0), dates->GetIntAt(180, 0) - dates->GetIntAt(0, 0));
    EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_B0_VALS"), 100) << "the regrowth from the first value";
    EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_B1_VALS", 1), 3000);

    // A new ideal series, stored as the ideal run stores it (one bulk write), re-runs the fit.
    CFloatArray higher;
    for (double value : hump(4000)) higher.Add(value);
    higher.WriteAttr(365, Param(perennial, "MODVEG_IDEAL_LIVE_ABOVEGROUND_BIOMASS"), 0, kVariantInterval, nullptr);
    // Fit is not called again: the parameters bound earlier stay bound, and the changed series
    // alone has to bring the new peak through.
    catalog.Run();
    EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY"), 4000);
    EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY"), 600);
    EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_B1_VALS", 1), 4000);
}

TEST(CanopyCover, LiveAndStandingCanopiesCombine) {
    // The covers overlap as if placed independently: live + standing - live x standing / 100. So
    // 60 and 50 give 110 - 30 = 80, and 40 and 50 give 90 - 20 = 70. An input above 100 ends at a
    // cover of 100.
    const struct {
        double live, standing, cover;
    } cases[] = {{60, 50, 80}, {120, 0, 100}, {0, 0, 0}, {40, 50, 70}, {0, 130, 100}};
    for (const auto& c : cases)
        EXPECT_NEAR(VegCombinedCanopyCover(c.live, c.standing), c.cover, 1e-12) << c.live << " " << c.standing;
}

TEST_F(CanopyMass, TheGrowthChartsCanopyFollowsTheMassesOnlyForAPerennialAppliedVegetation) {
    CFileObj* vegetation = catalog.File("vegetations\\pasture");
    ASSERT_NE(vegetation, nullptr);
    Days(vegetation, "VEG_DATE", {0, 30});
    Series(vegetation, "CANOPY_COVER", {30, 45});
    Series(vegetation, "VEG_BIOMASS", {1000, 0});
    Series(vegetation, "STANDING_RES", {2000, 0});
    // The return value tells whether the canopy was computed: 0 here, with the entered 45 still in
    // place, and 1 after the choice is switched to the applied perennial.
    EXPECT_EQ(FnVegCanopyCover(nullptr, vegetation), 0) << "values entered directly";
    EXPECT_DOUBLE_EQ(Value(vegetation, "CANOPY_COVER", 1), 45);

    // One row from (0 lb/ac, 0 %) to (1000, 40 %) live, the senescence curve to 50 % at 2000.
    Choose(vegetation, "VEG_CHOICE_WHERE_GET_VALUES", "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS");
    CSubObj* values = PerennialValues(vegetation);
    ManagementCore::HoldCanopyMassValues(values);
    // A single row covers both growth dates, so the two results differ through their masses alone.
    Param(values, "VEG_CANOPY_MASS_STARTING_DAYS")->SetDimSize(1);
    const struct {
        const char* name;
        double value;
    } stored[] = {{"VEG_CANOPY_MASS_C0_VALS", 0},
                  {"VEG_CANOPY_MASS_B0_VALS", 0},
                  {"VEG_CANOPY_MASS_C1_VALS", 40},
                  {"VEG_CANOPY_MASS_B1_VALS", 1000},
                  {"VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", 40},
                  {"VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", 1000},
                  {"VEG_CANOPY_MASS_SENES_MAX_CANOPY", 50},
                  {"VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", 2000}};
    for (const auto& s : stored) ManagementCore::Set(values, s.name, s.value, nullptr);
    EXPECT_EQ(FnVegCanopyCover(nullptr, vegetation), 1);
    // The live 1000 sits at the high end of the row, giving 40 %, and the standing 2000 is the
    // mass at the senescence canopy, giving 50 %. Together they make 40 + 50 - 20 = 70.
    EXPECT_NEAR(Value(vegetation, "CANOPY_COVER"), 70, 1e-9) << "live 40 % and standing 50 %";
    // With no live and no standing mass the cover is 0, which replaces the 45 entered for that
    // date.
    EXPECT_NEAR(Value(vegetation, "CANOPY_COVER", 1), 0, 1e-9);
}

/// A stored vegetation whose senescence values have a senescence canopy but no mass there, and
/// whose perennial values differ in their overall maximum canopy.
std::string StoredVegetation(const char* choice) {
    auto encoded = [](std::string text) {
        // Replaces each underscore by its escape in the stored text. The escape holds no
        // underscore itself, so searching on from the same position moves forward and the loop
        // ends.
        for (size_t at = text.find('_'); at != std::string::npos; at = text.find('_', at)) text.replace(at, 1, "&und;");
        return text;
    };
    auto number = [&](const char* name, double value) {
        return "<Flt><Name>" + encoded(name) + "</Name><Data>" + std::to_string(value) + "</Data></Flt>";
    };
    // Wraps a sub-object with its pointer name and type around already built text, so calls can be
    // nested: the inner text must not be encoded again, or its markup would be altered.
    auto holder = [&](const char* pointer, const char* type, const std::string& inside) {
        return "<SbR><Name>" + encoded(pointer) + "</Name><Data>'" + encoded(type) + "'</Data><Sub>" + inside +
               "</Sub></SbR>";
    };
    return "<Obj><Type>VEGETATION</Type><Science>20231213</Science>"
           "<Lst><Name>" + encoded("VEG_CHOICE_WHERE_GET_VALUES") + "</Name><Data>'" + encoded(choice) +
           "'</Data></Lst>" +
           holder("VEG_PERENNIAL_PTR", "VEG_PERENNIAL",
                  holder("VEG_PERENN_CANOPY_MASS_VALUES_PTR", "VEG_CANOPY_MASS_VALUES",
                         number("VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", 90))) +
           holder("VEG_SENESCE_PTR", "VEG_SENESCENCE",
                  number("VEG_SENESCE_BIOMASS_FRAC", 0.3) +
                      holder("VEG_SENES_CANOPY_MASS_VALUES_PTR", "VEG_CANOPY_MASS_VALUES",
                             number("VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", 70) +
                                 number("VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", 5000) +
                                 number("VEG_CANOPY_MASS_SENES_MAX_CANOPY", 40) +
                                 number("VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", 0))) +
           "</Obj>";
}

// The vegetation is checked straight after loading, with no Fit and no engine run, so the repaired
// values must come from the load itself. The two cases differ in the stored choice alone: entered
// values keep the senescence's own 70 %, while the applied perennial brings its 90 %.
TEST_F(CanopyMass, LoadingFillsTheMassAtSenescenceAndTakesThePerennialMaximumCanopy) {
    const struct {
        const char* choice;
        double overallCanopy;
    } cases[] = {{"VEG_CHOICE_WHERE_GET_VALUES_ENTER_DIRECT", 70},
                 {"VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS", 90}};
    int n = 0;
    for (const auto& c : cases) {
        CFileObj* vegetation = catalog.File("vegetations\\stored" + std::to_string(++n), StoredVegetation(c.choice).c_str());
        ASSERT_NE(vegetation, nullptr);
        CSubObj* values = SenescenceValues(vegetation);
        ASSERT_NE(values, nullptr);
        // Looks up the attribute on the object itself and not through Param, whose look-up runs
        // the fit in these tests and could hide what loading left there.
        CAttr* mass = values->FindOwnAttr("VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY");
        ASSERT_NE(mass, nullptr) << c.choice;
        // The stored mass of 0 is filled with what remains after senescence, 0.7 x 5000 = 3500,
        // whichever choice the vegetation holds.
        EXPECT_NEAR(mass->GetFloat(0, 0, kVariantInterval, nullptr), (1 - 0.3) * 5000, 1e-9) << c.choice;
        CAttr* canopy = values->FindOwnAttr("VEG_CANOPY_MASS_OVERALL_MAX_CANOPY");
        ASSERT_NE(canopy, nullptr);
        EXPECT_DOUBLE_EQ(canopy->GetFloat(0, 0, kVariantInterval, nullptr), c.overallCanopy) << c.choice;
    }
}

}  // namespace
