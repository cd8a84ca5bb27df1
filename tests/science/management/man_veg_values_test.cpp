// Vegetation values of management rows: biomass of a canopy cover, the retardance class line
// of a yield, the timeline of the vegetation in effect, the check of stored yields, the index
// of a row whose vegetation changed, and the perennial start values of the object function.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;
using Texts = std::vector<std::string>;

struct ManVegValues : testenv::ManagementTest {
    static CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
    void Rows(const std::vector<int>& days, const Texts& operations, const Texts& vegetations) {
        ManagementCore::Rows(management, days, operations, vegetations);
    }
    /// The senescence canopy-mass table of a vegetation: periods of start day, minimum day,
    /// covers and masses (c0, b0, c1, b1), with the overall largest cover and its mass.
    CSubObj* Table(const std::vector<std::vector<double>>& periods, double overallCover, double overallMass) {
        // The table is reached through the vegetation's senescence object; a missing link on the
        // way gives nullptr, which the test asserts against.
        CFileObj* vegetation = catalog.File("vegetations\\table");
        CSubObj* senescence = vegetation ? Param(vegetation, "VEG_SENESCE_PTR")->GetObj(0) : nullptr;
        CSubObj* table =
            senescence ? Param(senescence, "VEG_SENES_CANOPY_MASS_VALUES_PTR")->GetObj(0) : nullptr;
        if (!table) return nullptr;
        ManagementCore::HoldCanopyMassValues(table);
        Param(table, "VEG_CANOPY_MASS_STARTING_DAYS")->SetDimSize(static_cast<int>(periods.size()));
        // The order must match the numbers in a period, because periods[k][c] goes to columns[c].
        // In {30, 60, 40, 500, 60, 1500} the start day is 30, the minimum day 60, cover 40 has
        // mass 500 and cover 60 has mass 1500. A period therefore needs six numbers.
        const char* columns[] = {"VEG_CANOPY_MASS_STARTING_DAYS", "VEG_CANOPY_MASS_MIN_DAYS",
                                 "VEG_CANOPY_MASS_C0_VALS",       "VEG_CANOPY_MASS_B0_VALS",
                                 "VEG_CANOPY_MASS_C1_VALS",       "VEG_CANOPY_MASS_B1_VALS"};
        for (size_t k = 0; k < periods.size(); ++k)
            for (int c = 0; c < 6; ++c)
                Param(table, columns[c])
                    ->SetFloat(periods[k][c], static_cast<int>(k), 0, kVariantInterval, nullptr);
        ManagementCore::Set(table, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", overallCover, "U_PERCENT");
        ManagementCore::Set(table, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", overallMass,
                            "U_POUND_P_AC");
        return table;
    }
    /// A vegetation whose retardance reaches "HIGH_RETARD" at 100 units of 56 lb, with no
    /// retardance up to the given yield.
    CFileObj* Retarding(const std::string& name, double noRetardYield) {
        // The yields below are in units per acre, while the retardance line runs over mass. At 56
        // lb a unit the maximum of 100 units is 5600 lb/ac, and a no-retardance yield of 20 units
        // is 1120 lb/ac.
        CFileObj* vegetation = catalog.Vegetation(name, 56, 100);
        CSubObj* adjust = vegetation ? Param(vegetation, "VEG_ADJUST_RETARDANCE_PTR")->GetObj(0) : nullptr;
        if (!adjust) return nullptr;
        Param(adjust, "VEG_ADJ_RET_MAX_YIELD_CLASS")->SetStr("HIGH_RETARD", 0, 0, kVariantInterval, nullptr);
        CAttr::SetIntAt(Param(adjust, "VEG_ADJ_RET_APPLY_GT_ZERO"), 1, 0, 0);
        ManagementCore::Set(adjust, "VEG_ADJ_RET_MAX_YIELD", 100, "U_NUM_P_ACRE");
        ManagementCore::Set(adjust, "VEG_ADJ_RET_NO_RET_YIELD", noRetardYield, "U_NUM_P_ACRE");
        return vegetation;
    }
};

TEST_F(ManVegValues, TheBiomassOfACoverFollowsThePeriodOfTheDay) {
    CSubObj* table = Table({{30, 60, 40, 500, 60, 1500}, {60, 90, 100, 4000, 100, 4000}}, 100, 5000);
    ASSERT_NE(table, nullptr);
    // Cover 50 lies halfway between 40 and 60, so the fraction is 0.5. Raised to 1.5 it is about
    // 0.354, and times the mass span of 1500 - 500 it adds about 353.6 to the 500 of the lower
    // cover.
    const double inside = 500 + std::pow(0.5, 1.5) * 1000;
    EXPECT_NEAR(CanopyMassValuesCanopyScaled(table, 45, 50, 1), inside, 1e-9);
    EXPECT_NEAR(inside, 853.6, 0.1);
    EXPECT_NEAR(CanopyMassValuesCanopyScaled(table, 10, 50, 1), inside, 1e-9)
        << "before the first period: the first";
    EXPECT_NEAR(CanopyMassValuesCanopyScaled(table, 45, 50, 0.5), inside / 2, 1e-9) << "times the scale";
    // Day 70 falls in the second period, where both covers are 100 and there is no span to
    // interpolate over. The answer is that period's own mass of 4000, not the overall 5000.
    EXPECT_DOUBLE_EQ(CanopyMassValuesCanopyScaled(table, 70, 100, 1), 4000) << "full cover: b0";
    EXPECT_DOUBLE_EQ(CanopyMassValuesCanopyScaled(nullptr, 70, 100, 1), 0);
}

TEST_F(ManVegValues, TheRetardanceLineRunsFromTheNoRetardanceYieldToTheMaximumYield) {
    CFileObj* grass = Retarding("grass", 20);
    CFileObj* flat = Retarding("flat", 150);
    ASSERT_TRUE(grass && flat);
    // The line is 0 at 1120 lb/ac and 5 at 5600 lb/ac, hence a slope of 5 / (5600 - 1120) and an
    // intercept of -1120 * 5 / 4480 = -1.25.
    EXPECT_NEAR(RetardClassSlope(grass), 5.0 / 4480, 1e-15);
    EXPECT_NEAR(RetardClassIntercept(grass), -1.25, 1e-12);
    // 3360 * 5 / 4480 - 1.25 = 2.5, which rounds up to class 3, the moderate one. The huge mass
    // that follows must stop at the highest class.
    EXPECT_EQ(RetardClassFromMass(3360, RetardClassSlope(grass), RetardClassIntercept(grass)), "MOD_RETARD");
    EXPECT_EQ(RetardClassFromMass(1e9, RetardClassSlope(grass), RetardClassIntercept(grass)),
              "EXTREME_RETARD");
    // The no-retardance yield of 150 lies above the maximum of 100, so no rising line exists. The
    // slope is 0 and the class comes from the intercept alone, whatever the mass.
    EXPECT_EQ(RetardClassSlope(flat), 0);
    EXPECT_EQ(RetardClassFromMass(3360, 0, RetardClassIntercept(flat)), "MOD_RETARD")
        << "(0 + 5) / 2 + 0.5 truncated";
}

// Corn grows from day 100 (April 10) to day 250 (September 7), so the one-year cycle has two
// changes, and each falls inside a month.
TEST_F(ManVegValues, TheMonthOfTheKillListsTheCropThenNoVegetationWithItsDay) {
    ASSERT_TRUE(catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
    ASSERT_TRUE(catalog.Operation("operations\\kill", {"OP_PROCESS_KILL_CROP"}));
    ASSERT_TRUE(catalog.Vegetation("corn", 56, 200));
    Rows({100, 250}, {"operations\\plant", "operations\\kill"}, {"vegetations\\corn", ""});
    const std::string none = TitlesGet("NO_VEG_ID");
    std::vector<int> days;
    Texts texts;
    ManVegTimelineDays(management, 1, days, texts);
    ASSERT_EQ(days.size(), 365u);
    EXPECT_EQ(days[0], 100);
    // The text of the first day joins the state before the change with the one after it. The state
    // before is no vegetation, carried round from the kill at the end of the cycle.
    EXPECT_EQ(texts[0], none + "|corn") << "the cycle starts in the state of its end";
    Texts months, sequences, changes;
    ManTimelineTexts(management, 1, months, sequences, changes);
    ASSERT_EQ(months.size(), 12u) << "the days of April before the first one close the cycle";
    // April holds both ends of the cycle, days 10 to 30 and days 1 to 9, in a single entry. Its
    // label carries year 1, while September carries year 0.
    EXPECT_EQ(months[0], "4/1");
    EXPECT_EQ(sequences[0], none + " => corn");
    EXPECT_EQ(changes[0], "10");
    EXPECT_EQ(months[5], "9/0");
    EXPECT_EQ(sequences[5], "corn => " + none);
    EXPECT_EQ(changes[5], "7");
    // The vectors still hold the twelve months of the call above, so their emptiness shows that a
    // count of 0 clears the output instead of leaving it as it was.
    ManTimelineTexts(management, 0, months, sequences, changes);
    EXPECT_TRUE(months.empty() && sequences.empty() && changes.empty());
}

TEST_F(ManVegValues, StoredYieldsFollowTheVegetationAndImplausibleOnesAreReplaced) {
    CFileObj* corn = Retarding("corn", 20);
    CFileObj* light = catalog.Vegetation("light", 0, 200);
    CFileObj* zero = catalog.Vegetation("zero", 56, 0);
    ASSERT_TRUE(corn && light && zero);
    Rows({1, 2, 3, 4},
         {"operations\\default", "operations\\default", "operations\\default", "operations\\default"},
         {"vegetations\\corn", "vegetations\\corn", "vegetations\\light", "vegetations\\zero"});
    // Corn now weighs 60 lb a unit while the rows are stored with 56. The stored mass of 8400
    // lb/ac is 150 units at the old weight and 140 at the new one.
    ManagementCore::Set(corn, "VEG_MASS_PER_HARV_UNIT", 60, "U_POUND");
    CAttr* yields = Param(management, "MAN_OP_VEG_NUM_HARV_UNITS");
    for (int row = 0; row < 4; ++row) {
        ManagementCore::Set(management, "MAN_OP_VEG_STORE_MASS_P_HARV_UNIT", 56, "U_POUND", row);
        ManagementCore::Set(management, "MAN_OP_VEG_STORE_YIELD_MASS", 8400, "U_POUND_P_AC", row);
    }
    double yield = 150;
    // The yield is passed by reference and corrected in place. The check also brings the row's
    // stored mass per unit and its retardance class up to date.
    ManOpVegStoredYieldCheck(management, corn, yield, yields, 0, false);
    EXPECT_DOUBLE_EQ(yield, 140) << "8400 lb/ac at 60 lb a unit";
    EXPECT_DOUBLE_EQ(ManagementCore::Value(management, "MAN_OP_VEG_STORE_MASS_P_HARV_UNIT", "U_POUND", 0),
                     60);
    EXPECT_EQ(Param(management, "MAN_OP_VEG_RETARD_CLASS")->GetStr(0), "EXTREME_RETARD")
        << "8400 lb/ac: 8.125, clamped";
    EXPECT_TRUE(MessageCapture::asked.empty());

    // 25 times the reference of 100 units: replaced, reported once for the vegetation.
    ManagementCore::Set(management, "MAN_OP_VEG_STORE_MASS_P_HARV_UNIT", 60, "U_POUND", 1);
    // The weight stored for row 1 now equals corn's, so no conversion takes place and just the
    // plausibility check acts. The second pass must replace the value again but add no second
    // message.
    for (int pass = 0; pass < 2; ++pass) {
        yield = 2500;
        ManOpVegStoredYieldCheck(management, corn, yield, yields, 1, false);
        EXPECT_DOUBLE_EQ(yield, 100);
        EXPECT_DOUBLE_EQ(ManagementCore::Value(management, "MAN_OP_VEG_NUM_HARV_UNITS", "U_NUM_P_ACRE", 1),
                         100);
    }
    ASSERT_EQ(MessageCapture::Keys(), Texts{"MB_REALLY_BAD_SAVED_YIELD_VALUE"});
    EXPECT_EQ(MessageCapture::asked[0].arg1, "2500.00");
    // The reset forgets that corn was already reported. Without it, the missing message below
    // could be due to the earlier report and not to the quiet flag.
    ManagementState::Get().Reset();
    MessageCapture::asked.clear();
    yield = 2500;
    ManOpVegStoredYieldCheck(management, corn, yield, yields, 1, true);
    EXPECT_DOUBLE_EQ(yield, 100);
    EXPECT_TRUE(MessageCapture::asked.empty()) << "quiet";

    // No mass per unit: the vegetation's yield, not a division by 0.
    yield = 150;
    // The stored 56 lb differs from this vegetation's 0, which calls for a conversion, but 8400 /
    // 0 has no answer. The reference of 200 units is taken instead of both the 150 and the
    // quotient.
    ManOpVegStoredYieldCheck(management, light, yield, yields, 2, false);
    EXPECT_DOUBLE_EQ(yield, 200);
    // A reference of 0 calls nothing implausible.
    yield = 150;
    ManagementCore::Set(management, "MAN_OP_VEG_STORE_MASS_P_HARV_UNIT", 56, "U_POUND", 3);
    // The weights agree at 56 lb, so nothing is converted, and a reference of 0 offers nothing to
    // measure 150 against.
    ManOpVegStoredYieldCheck(management, zero, yield, yields, 3, false);
    EXPECT_DOUBLE_EQ(yield, 150);
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(ManVegValues, ANewVegetationInARowGetsTheNextIndexWhenTheEngineRuns) {
    ASSERT_TRUE(catalog.Vegetation("corn", 56, 200) && catalog.Vegetation("beans", 60, 50));
    // Rows that begin growth: the engine keeps their vegetations.
    ASSERT_TRUE(catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
    Rows({1, 2, 3, 4}, Texts(4, "operations\\plant"), Texts(4, "vegetations\\corn"));
    // Rows entered at once carry no vegetation index yet (new indexes count on from the largest
    // in use, so rows that already held one would keep it).
    for (int row = 0; row < 4; ++row) ManagementCore::Set(management, "MAN_OP_VEG_UNIQUE_INDEX", -1, "U_NONE", row);
    // With the largest index at -1 as well, numbering starts at 0 and follows the row order.
    ManagementCore::Set(management, "MAN_OP_VEG_MAX_INDEX", -1, "U_NONE");
    catalog.Run();
    EXPECT_EQ(ManagementCore::Ints(management, "MAN_OP_VEG_UNIQUE_INDEX"), (std::vector<int>{0, 1, 2, 3}));
    // The largest index is moved to 7 although the rows hold only 0 to 3. The edited row then gets
    // 8, which shows that counting goes on from this value and not from the rows, where it would
    // give 4.
    ManagementCore::Set(management, "MAN_OP_VEG_MAX_INDEX", 7, "U_NONE");
    CAttr* vegetations = Param(management, "VEG_PTR");
    ASSERT_EQ(AttrSetStr(vegetations, "vegetations\\beans", 3, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(ManagementCore::Ints(management, "MAN_OP_VEG_UNIQUE_INDEX"), (std::vector<int>{0, 1, 2, 8}));
    EXPECT_EQ(ManagementCore::Ints(management, "MAN_OP_VEG_MAX_INDEX"), std::vector<int>{8});
}

TEST_F(ManVegValues, ABeginGrowthRowOfAPerennialTakesTheProcessesStartValues) {
    CFileObj* seed = catalog.Operation("operations\\seed", {"OP_PROCESS_BEGIN_GROWTH"});
    CFileObj* grass = catalog.Vegetation("grass", 56, 200);
    ASSERT_TRUE(seed && grass && catalog.Vegetation("corn", 56, 200));
    Param(grass, "VEG_CHOICE_WHERE_GET_VALUES")
        ->SetStr("VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS", 0, 0, kVariantInterval, nullptr);
    ManagementCore::Set(ManagementCore::Process(seed, 0), "OP_PROCESS_BEGIN_PERENN_START_ROOTMASS", 900,
                        "U_POUND_P_AC");
    // Row 0 meets both conditions, a perennial in a row that begins growth. Row 1 fails the first
    // and row 2 the second. The dates are left out of order for the last check.
    Rows({300, 20, 45}, {"operations\\seed", "operations\\seed", "operations\\default"},
         {"vegetations\\grass", "vegetations\\corn", "vegetations\\grass"});
    ManagementCore::Set(management, "MAN_OP_VEG_PERENN_START_STORAGE_BIOMASS", 120, "U_POUND_P_AC", 0);
    // Row 1 starts with a root mass of its own, so the missing value expected later shows that the
    // function removes it where the vegetation is not a perennial.
    ManagementCore::Set(management, "MAN_OP_VEG_PERENN_START_ROOTMASS", 50, "U_POUND_P_AC", 1);
    management->RunObjFn();  // a file opened from the store does not run its object function itself
    catalog.Run();
    auto value = [&](const char* name, int row) {
        return ManagementCore::Value(management, name, "U_POUND_P_AC", row);
    };
    EXPECT_DOUBLE_EQ(value("MAN_OP_VEG_PERENN_START_ROOTMASS", 0), 900) << "no value: the process's";
    EXPECT_DOUBLE_EQ(value("MAN_OP_VEG_PERENN_START_STORAGE_BIOMASS", 0), 120) << "a value stays";
    EXPECT_DOUBLE_EQ(value("MAN_OP_VEG_PERENN_START_ROOTMASS", 1), kNoValueFloat) << "not a perennial";
    EXPECT_DOUBLE_EQ(value("MAN_OP_VEG_PERENN_START_ROOTMASS", 2), kNoValueFloat) << "no begin growth";
    CAttr* dates = Param(management, "OP_DATE");
    // The dates are written afresh, so the check does not depend on what the runs above made of
    // them.
    for (int row = 0; row < 3; ++row) CAttr::SetIntAt(dates, std::vector<int>{300, 20, 45}[row], row, 0);
    // The object function is called directly with the date column as its trigger. Day 20 comes
    // before 300 and becomes 20 + 365 = 385; day 45 comes before 385 and becomes 410.
    FnManagementObj(dates, management);
    EXPECT_EQ(ManagementCore::Ints(management, "OP_DATE"), (std::vector<int>{300, 385, 410}))
        << "a date trigger makes the dates ascending by whole years";
}

}  // namespace
