// The perennial sub-object's derived values (initial growth portion, treat-as-mature, minimum
// height of full removal, ideal canopy covers), the forage validations, the split of a day's
// forage demand between live biomass and standing residue, the potential forage run's cut and
// the ray heights after a removal.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/util/text_helpers.h"
#include "science/vegetation/perennial.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_forage.h"
#include "tests/science/vegetation/perennial/modveg_stand.h"
#include "tests/science/management/management_core.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

// A null unit is passed where the tests compare with kNoValueFloat, the mark of a blank value.
// Every comparison of an amount names its unit, so that the expected figure doesn't depend on the
// unit the attribute is stored in.
double Value(CSubObj* object, const char* name, const char* unit, int row = 0) {
    return Param(object, name)->GetFloat(row, 0, kVariantInterval, unit);
}

// Gives each test a fresh catalog and the perennial sub-object of the stored grass vegetation. The
// tests write inputs straight into its attributes and then call a derivation or validation
// function themselves, except the one that lets the engine do the work.
struct PerennDerived : ::testing::Test {
    ManagementCore catalog{testenv::CatalogWithoutModelRuns()};
    CFileObj* vegetation = nullptr;
    CSubObj* perennial = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        vegetation = catalog.File("vegetations\\grass");
        ASSERT_NE(vegetation, nullptr);
        perennial = Param(vegetation, "VEG_PERENNIAL_PTR")->GetObj(0);
        ASSERT_NE(perennial, nullptr);
        // The captured messages are static and outlive a test. Clearing them last also drops
        // whatever loading the file raised, so that the tests comparing the whole list see only
        // their own messages.
        MessageCapture::asked.clear();
    }
    void Type(const char* type) { AttrSetStr(Param(perennial, "PERENN_VEG_TYPE"), type, 0, 0, ""); }
    // Only the operation date column is sized here. The tests then write to rows of the other
    // forage columns, so they rely on those columns following the size of this one.
    void ForageRows(int rows) { Param(perennial, "VEG_PERENN_FORAGE_OP_DATE")->SetDimSize(rows); }
};

TEST_F(PerennDerived, InitialGrowthPortionFillsOnlyAMissingOne) {
    Type("VEG_TYPE_PERRENIAL");
    // Zero counts as missing. The function fills in 25 % and returns 1 to report the change; the
    // entered 10 % further down is kept and gives 0.
    catalog.Set(perennial, "VEG_PERENN_INITIAL_GROWTH_PORTION", 0, "U_PERCENT");
    EXPECT_EQ(FnVegPerennInitialGrowthPortion(nullptr, perennial), 1);
    EXPECT_DOUBLE_EQ(Value(perennial, "VEG_PERENN_INITIAL_GROWTH_PORTION", "U_PERCENT"), 25);
    catalog.Set(perennial, "VEG_PERENN_INITIAL_GROWTH_PORTION", 10, "U_PERCENT");
    EXPECT_EQ(FnVegPerennInitialGrowthPortion(nullptr, perennial), 0);
    EXPECT_DOUBLE_EQ(Value(perennial, "VEG_PERENN_INITIAL_GROWTH_PORTION", "U_PERCENT"), 10);
    // For a modelled annual the portion has no meaning, so even the 10 % entered above is replaced
    // by the blank value.
    Type("VEG_TYPE_ANNUAL_MODELED");
    FnVegPerennInitialGrowthPortion(nullptr, perennial);
    EXPECT_EQ(Value(perennial, "VEG_PERENN_INITIAL_GROWTH_PORTION", nullptr), kNoValueFloat);
}

TEST_F(PerennDerived, AStandWithoutStartMassesIsTreatedAsMature) {
    const struct {
        const char* type;
        double live, storage, root;
        int mature;
    } cases[] = {
        {"VEG_TYPE_PERRENIAL", 0, 0, 0, 1},
        {"VEG_TYPE_PERRENIAL", 0, 1, 0, 0},
        {"VEG_TYPE_ANNUAL_MODELED", 500, 0, 0, 1},
    };
    // The mass decides only for a perennial: with all three masses at 0 it is mature, and a single
    // pound per acre of storage already turns that to 0. The annual stays mature in spite of its
    // 500 lb/ac of live biomass.
    for (const auto& c : cases) {
        Type(c.type);
        catalog.Set(perennial, "MODVEG_START_LIVE_ABOVEGROUND_BIOMASS", c.live, "U_POUND_P_AC");
        catalog.Set(perennial, "MODVEG_START_STORAGE_BIOMASS", c.storage, "U_POUND_P_AC");
        catalog.Set(perennial, "MODVEG_START_ROOTMASS", c.root, "U_POUND_P_AC");
        FnVegPerennTreatAsMature(nullptr, perennial);
        EXPECT_EQ(Param(perennial, "VEG_PERENN_TREAT_AS_MATURE")->GetInt(0, 0), c.mature) << c.type << c.storage;
    }
}

TEST_F(PerennDerived, MinimumHeightOfFullRemovalByImpactThroughTheEngine) {
    ForageRows(3);
    const char* impacts[] = {"VEG_PERENN_REMOVAL_HT_IMPACT_HIGH", "VEG_PERENN_REMOVAL_HT_IMPACT_LOW",
                             "VEG_PERENN_REMOVAL_HT_IMPACT_NO_DEPENDENCE"};
    for (int row = 0; row < 3; ++row)
        ASSERT_GE(Param(perennial, "VEG_PERENN_REMOVAL_HT_IMPACT")->DoCmdSetStr(impacts[row], row, 0, -2, ""), 0);
    CAttr* heights = Param(perennial, "VEG_PERENN_MIN_HT_FULL_REMOVAL");
    // The heights are not computed by a direct call here: the run has to notice the changed
    // impacts and call the function itself. High, low and no dependence then give 2, 1 and 0
    // inches, row by row.
    catalog.core.Engine().Run();
    ASSERT_EQ(heights->GetCount(), 3);
    const double expected[] = {2.0, 1.0, 0};
    for (int row = 0; row < 3; ++row)
        EXPECT_DOUBLE_EQ(heights->GetFloat(row, 0, kVariantInterval, "U_INCH"), expected[row]) << row;
    // Without forage rows there is nothing to fill, and the function called directly reports no
    // change.
    ForageRows(0);
    EXPECT_EQ(FnVegPerennMinHtFullRemoval(nullptr, perennial), 0);
}

TEST_F(PerennDerived, IdealCanopiesCombineLiveAndResidueCover) {
    // One canopy-mass row from (0 lb/ac, 0 %) to (1000, 40 %) live, the senescence curve to 50 %
    // at 2000 lb/ac; 1000 lb/ac live gives 40 %, 2000 lb/ac standing 50 %: together 70 %.
    CSubObj* values = Param(perennial, "VEG_PERENN_CANOPY_MASS_VALUES_PTR")->GetObj(0);
    ASSERT_NE(values, nullptr);
    // The masses first: the values' own fit reads them, and the values set below must stay.
    CAttr* live = Param(perennial, "MODVEG_IDEAL_LIVE_CANOPY_COVER");
    // Only row 0 gets masses. The other rows are cleared explicitly, so that row 1 can show below
    // that no live and no standing mass gives no cover.
    for (int row = 0; row < live->GetCount(); ++row) {
        catalog.Set(perennial, "MODVEG_IDEAL_LIVE_ABOVEGROUND_BIOMASS", row == 0 ? 1000 : 0, "U_POUND_P_AC", row);
        catalog.Set(perennial, "MODVEG_IDEAL_STANDING_RESIDUE_MASS", row == 0 ? 2000 : 0, "U_POUND_P_AC", row);
    }
    ManagementCore::HoldCanopyMassValues(values);
    Param(values, "VEG_CANOPY_MASS_STARTING_DAYS")->SetDimSize(1);
    catalog.Set(values, "VEG_CANOPY_MASS_C0_VALS", 0, "U_PERCENT");
    catalog.Set(values, "VEG_CANOPY_MASS_B0_VALS", 0, "U_POUND_P_AC");
    catalog.Set(values, "VEG_CANOPY_MASS_C1_VALS", 40, "U_PERCENT");
    catalog.Set(values, "VEG_CANOPY_MASS_B1_VALS", 1000, "U_POUND_P_AC");
    catalog.Set(values, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", 40, "U_PERCENT");
    catalog.Set(values, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", 1000, "U_POUND_P_AC");
    catalog.Set(values, "VEG_CANOPY_MASS_SENES_MAX_CANOPY", 50, "U_PERCENT");
    catalog.Set(values, "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", 2000, "U_POUND_P_AC");
    FnModVegIdealCanopyVals(nullptr, perennial);
    EXPECT_NEAR(Value(perennial, "MODVEG_IDEAL_LIVE_CANOPY_COVER", "U_PERCENT"), 40, 1e-9);
    EXPECT_NEAR(Value(perennial, "MODVEG_IDEAL_RES_CANOPY_COVER", "U_PERCENT"), 50, 1e-9);
    // The covers overlap instead of adding up: what stays open is (1 - 0.4) * (1 - 0.5) = 0.3, so
    // the total is 70 % and not 90 %.
    EXPECT_NEAR(Value(perennial, "MODVEG_IDEAL_TOTAL_CANOPY_COVER", "U_PERCENT"), 70, 1e-9);
    EXPECT_NEAR(Value(perennial, "MODVEG_IDEAL_TOTAL_CANOPY_COVER", "U_PERCENT", 1), 0, 1e-9);
}

TEST_F(PerennDerived, AffectedPortionsMayNotExceedTheWhole) {
    ForageRows(2);
    // Surface residue and external removal take 30 + 20 = 50 % of row 1, which leaves room for 50
    // % to standing residue. Row 0 is left alone, so the same entry can be tried where there is
    // room.
    catalog.Set(perennial, "VEG_PERENN_PORTION_AFFECTED_TO_SURF_RES", 30, "U_PERCENT", 1);
    catalog.Set(perennial, "VEG_PERENN_PORTION_AFFECTED_TO_EXTERNAL", 20, "U_PERCENT", 1);
    CAttr* standing = Param(perennial, "VEG_PERENN_PORTION_AFFECTED_TO_STAND_RES");
    // A refusal does three things: it returns 0, raises one message and stores the largest portion
    // that still fits, here 100 - 50 = 50 %, in place of the entered 60 %.
    EXPECT_EQ(ValidateVegPerennForageAffected(standing, "60", 1, 0), 0);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BAD_FORAGE_AFFECTED_VAL"});
    EXPECT_NEAR(standing->GetFloat(1, 0, kVariantInterval, "U_PERCENT"), 50, 1e-9);
    EXPECT_EQ(ValidateVegPerennForageAffected(standing, "50", 1, 0), 1) << "an exact fill-up";
    EXPECT_EQ(ValidateVegPerennForageAffected(standing, "60", 0, 0), 1) << "row 0 has room";

    // Stored portions already above the whole: the refused one becomes 0, never negative.
    catalog.Set(perennial, "VEG_PERENN_PORTION_AFFECTED_TO_SURF_RES", 80, "U_PERCENT", 1);
    catalog.Set(perennial, "VEG_PERENN_PORTION_AFFECTED_TO_EXTERNAL", 70, "U_PERCENT", 1);
    // The other two portions now add up to 150 %, so the room left would be -50 %; the stored
    // value stops at 0.
    EXPECT_EQ(ValidateVegPerennForageAffected(standing, "10", 1, 0), 0);
    EXPECT_EQ(standing->GetFloat(1, 0, kVariantInterval, "U_PERCENT"), 0);

    // The season validator lets even this large number of days pass.
    EXPECT_EQ(ValidateVegPerennForageSeason(Param(perennial, "VEG_PERENN_FORAGE_SEASON"), "99999", 1, 0), 1);
}

TEST_F(PerennDerived, AnEndHeightBelowTheLeastFullProductionHeightIsRefused) {
    ForageRows(2);
    catalog.Set(perennial, "VEG_PERENN_MIN_HEIGHT_FULL_PROD", 3, "U_INCH");
    CAttr* end = Param(perennial, "VEG_PERENN_FORAGE_ENDHT");
    // The entry is compared with the minimum of 3 inches set above: 4 passes with 1, while 2 is
    // refused with 0.
    EXPECT_EQ(ValidateVegPerennForageEndHeight(end, "4", 1, 0), 1);
    EXPECT_EQ(ValidateVegPerennForageEndHeight(end, "2", 1, 0), 0);
    ASSERT_EQ(MessageCapture::asked.size(), 1u);
    EXPECT_EQ(MessageCapture::asked[0].text, "MB_BAD_PERENN_END_HEIGHT");
    // The message carries the refused height first and the minimum second, both as text with one
    // decimal.
    EXPECT_EQ(MessageCapture::asked[0].arg1, "2.0");
    EXPECT_EQ(MessageCapture::asked[0].arg2, "3.0");
    // The minimum replaces the refused height in row 1, the row passed to the validator, and not
    // in the first row.
    EXPECT_DOUBLE_EQ(end->GetFloat(1, 0, kVariantInterval, "U_INCH"), 3) << "the row being set";
}

TEST(PerennRemovalSplit, DemandSharedByAvailabilityAndBalanced) {
    struct Case {
        const char* what;
        // A liveRequired of -1 means that no live portion is prescribed and the demand is shared
        // by availability. The two keep masses are taken off the 30 live and 200 standing before
        // anything is shared out.
        double demand, liveRequired, keepLive, keepStanding;
        int result;
        double live, standing;
    };
    // The result is 1 when the demand exceeds what may be taken, otherwise 0. With half the demand
    // of 100 prescribed as live, 50 is asked of 30 available, so live gives 30 and standing the
    // other 70. With 10 and 150 to keep, only 20 + 50 = 70 can go, whatever the demand.
    const Case cases[] = {
        {"in proportion to what is available", 100, -1, 0, 0, 0, 100 * 30 / 230.0, 100 * 200 / 230.0},
        {"a demand above everything takes all", 500, -1, 0, 0, 1, 30, 200},
        {"a live portion given; what live lacks comes from standing", 100, 0.5, 0, 0, 0, 30, 70},
        {"the masses to keep stay", 500, -1, 10, 150, 1, 20, 50},
        {"no demand", 0, -1, 0, 0, 0, -7, -7},
        {"nothing available", 100, -1, 30, 200, 1, -7, -7},
    };
    for (const Case& c : cases) {
        CModVegObj state;
        CModVegForageRemObj removal;
        removal.liveRequired = c.liveRequired;
        // The -7 is a marker that no split can produce. Where the table expects it back, the
        // function must leave the removals untouched: with no demand, and with nothing available.
        removal.day.liveRemoved = removal.day.standingRemoved = -7;
        EXPECT_EQ(PerennRemovalSplit(c.keepLive, c.keepStanding, c.demand, 1, state, removal, 30, 200), c.result)
            << c.what;
        EXPECT_NEAR(removal.day.liveRemoved, c.live, 1e-9) << c.what;
        EXPECT_NEAR(removal.day.standingRemoved, c.standing, 1e-9) << c.what;
    }
    // The first case once more against plain rounded figures, so that the check doesn't rest on
    // the same expression as the table: 30 of 230 available gives 13.04 of the 100 demanded, and
    // 200 of 230 gives 86.96.
    CModVegObj state;
    CModVegForageRemObj removal;
    removal.liveRequired = -1;
    PerennRemovalSplit(0, 0, 100, 1, state, removal, 30, 200);
    EXPECT_NEAR(removal.day.liveRemoved, 13.04, 0.005);
    EXPECT_NEAR(removal.day.standingRemoved, 86.96, 0.005);
}

}  // namespace

namespace {

/// A grass stand of one 1200 lb/ac cohort standing 12 in, with a ray height of 0.5.
void CutStand(CModVegObj& state) {
    testenv::MakeGrassStand(state);
    // The 600 is the cohort's ray height mass, its 1200 lb/ac times the ray height of 0.5. The two
    // have to agree, since the cut test expects both to shrink in step.
    state.AppendDay(45, 1200, 0, 5, 1200, 600, 0.5);
    state.entries[0].canopyHeight = 12;
    state.DailyTotals();
}

TEST(ModVegPotForageCut, TakesTheMassAboveTheCutHeight) {
    CModVegObj state;
    CutStand(state);
    // The cut at 3 in of a 12 in stand keeps 3 / 12 = 0.25 of each cohort: 300 of the 1200 lb/ac
    // stay and 900 are removed, all of it counted as eaten.
    state.potCutHeight = 3;
    CModVegForageRemObj removal;
    ModVegPotForageCut(state, removal);
    EXPECT_NEAR(removal.day.liveRemoved, 900, 1e-9) << "a quarter of the height keeps a quarter";
    EXPECT_NEAR(removal.day.liveForageEaten, 900, 1e-9);
    EXPECT_NEAR(state.liveCohorts[0].mass, 300, 1e-9);
    // Birth mass and ray height mass are scaled by the same quarter as the mass. The ray height
    // itself therefore stays 150 / 300 = 0.5 through the cut.
    EXPECT_NEAR(state.liveCohorts[0].birthMass, 300, 1e-9);
    EXPECT_NEAR(state.liveCohorts[0].rayHtMass, 150, 1e-9);
    EXPECT_NEAR(state.liveAbovegroundMass, 300, 1e-9);

    state.potCutHeight = 20;  // above the stand: nothing to cut
    ModVegPotForageCut(state, removal);
    // The removal of the day is written anew by each call and not added up: the 900 of the first
    // cut is gone although nothing was cut this time.
    EXPECT_EQ(removal.day.liveRemoved, 0);
    EXPECT_NEAR(state.liveCohorts[0].mass, 300, 1e-9);

    CModVegObj bare;
    testenv::MakeGrassStand(bare);
    // The removals are preset to 5 to show that a stand without cohorts still has them reset to 0,
    // so no amount of an earlier day is carried on.
    removal.day.liveRemoved = removal.day.liveForageEaten = 5;
    ModVegPotForageCut(bare, removal);
    EXPECT_EQ(removal.day.liveRemoved, 0);
    EXPECT_EQ(removal.day.liveForageEaten, 0);
    EXPECT_EQ(bare.liveAbovegroundMass, 0);
}

TEST(ModVegRayAfterRemoval, TheTargetFallsToTheCutOnlyAfterALiveRemoval) {
    CModVegObj state;
    CutStand(state);
    state.targetRayEndHt = 1.4;
    CModVegForageRemObj removal;
    // The removal is still empty, so the cut height of 6 in alone must not move the target. It is
    // the live mass removed that opens the way to the changes below.
    ModVegRayAfterRemoval(state, removal, 6);
    EXPECT_DOUBLE_EQ(state.targetRayEndHt, 1.4) << "no live mass removed: nothing changes";

    removal.day.liveRemoved = 100;
    state.envMidptFactor = 1.0;
    state.targetRayEndHt = 0.8;
    ModVegRayAfterRemoval(state, removal, 6);
    EXPECT_DOUBLE_EQ(state.targetRayEndHt, 1) << "a cut below the target with no environment midpoint effect";

    // With an environment midpoint factor below 1 both heights must come back as they were set. No
    // perennial object is attached to this state, unlike in the test of the second choice further
    // down.
    state.envMidptFactor = 0.5;
    state.targetRayEndHt = 0.2;
    state.rayEndHt = 0.7;
    ModVegRayAfterRemoval(state, removal, 6);
    EXPECT_DOUBLE_EQ(state.targetRayEndHt, 0.2) << "the first choice leaves the heights to the growth day";
    EXPECT_DOUBLE_EQ(state.rayEndHt, 0.7);
}

}  // namespace

namespace {

// Uses the fixture because the ray change choice is read from a real perennial sub-object, which
// the plain ray tests above do without.
TEST_F(PerennDerived, TheSecondRayChoiceMovesTargetAndRayByTheMassLeft) {
    CModVegObj state;
    testenv::MakeGrassStand(state);
    // The ray height mass of 240 over the mass of 1200 puts the ray at 0.2, below the 0.4 that the
    // mass left calls for, so the ray has to rise.
    state.AppendDay(45, 1200, 0, 5, 1200, 240, 0.2);
    state.entries[0].canopyHeight = 12;
    state.perennialObj = perennial;  // its ray change choice is VEG_MODVEG_RAY_CHANGE_CHOICE_NEW_2
    state.envMidptFactor = 0.5;
    state.targetRayEndHt = 0.9;
    // The cut height ratio of 0.3 differs from both expected heights, so a result taken from it
    // instead of from the mass left would show.
    state.cutHeightRatio = 0.3;
    state.rayHtDailyStep = 0.05;
    // A count of 7 is preset so that the reset to 0 at the end can be seen.
    state.rayHtDays = 7;
    CModVegForageRemObj removal;
    removal.day.liveRemoved = 100;
    ModVegRayAfterRemoval(state, removal, 6);
    // y = 1200 / 3000 = 0.4; the target no lower than 0.9 - 0.05; the ray 240 / 1200 = 0.2 raised to y.
    EXPECT_NEAR(state.targetRayEndHt, 0.85, 1e-12);
    EXPECT_NEAR(state.rayEndHt, 0.4, 1e-12);
    EXPECT_EQ(state.rayHtDays, 0);
}

}  // namespace
