// The perennial growth state on real vegetations: the run set-up by run name from a perennial
// sub-object, and a vegetation started in the model of a vegetation instance with its default
// lifespans, its residue's decomposition and its cohorts.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "science/vegetation/daily/perennial_start.h"
#include "science/vegetation/daily/veg_instance.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::VegetationCore;

// Fixture with a perennial sub-object holding 730 date rows, 2 years to model and a seeding day of
// 100. The numbers differ from the 365 days and 1 year of the ideal run, so a test can tell which
// source SetUpRun used.
struct PerennialRun : ::testing::Test {
    VegetationCore catalog;
    CFileObj* vegetation = nullptr;
    CSubObj* perennial = nullptr;
    // A failed ASSERT here ends SetUp and gtest then skips the test body, so the tests can use
    // both pointers without checking them for null.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        vegetation = catalog.Vegetation("grass");
        ASSERT_NE(vegetation, nullptr);
        perennial = VegetationCore::Sub(vegetation, "VEG_PERENNIAL_PTR");
        ASSERT_NE(perennial, nullptr);
        VegetationCore::Param(perennial, "VEG_PERENN_DATE")->SetDimSize(730);
        ASSERT_GE(VegetationCore::Edit(perennial, "VEG_PERENN_NUM_YRS_TO_MODEL", "2"), 0);
        // Seeding day 100 turns up as startDay 99 in the tests: the state starts on the day before
        // the seeding.
        CAttr::SetIntAt(VegetationCore::Param(perennial, "VEG_PERENN_SEEDING_DATE"), 100, 0, 0);
    }
    // Makes the perennial one that still has to be seeded: the mature flag is cleared, so the
    // seeding date decides the start. A failed ASSERT in here returns from this helper alone; the
    // calling test goes on.
    void Seedling(const char* type) {
        ASSERT_GE(VegetationCore::Edit(perennial, "PERENN_VEG_TYPE", type), 0);
        CAttr::SetIntAt(VegetationCore::Param(perennial, "VEG_PERENN_TREAT_AS_MATURE"), 0, 0, 0);
    }
};

TEST_F(PerennialRun, SetUpByRunName) {
    Seedling("VEG_TYPE_ANNUAL_MODELED");
    // The ideal and the potential forage run take a fixed 365 days and 1 year and start
    // established (startDay -1). The actual run takes the 730 date rows and 2 years. An empty name
    // leaves length and years as they were, yet still works out the start from the seeding day.
    const struct {
        const char* run;
        int runLength, yearsToModel, isPerennial, startDay, growing;
    } cases[] = {{"MODVEG_IDEAL_RUN", 365, 1, 1, -1, 1},
                 {"MODVEG_POT_FORAGE_RUN", 365, 1, 1, -1, 1},
                 {"MODVEG_ACTUAL_RUN", 730, 2, 0, 99, 0},
                 {"", 123, 7, 0, 99, 0}};
    for (const auto& c : cases) {
        CModVegObj state;
        state.perennialObj = perennial;
        // Marker values: 123 and 7 match none of the stored numbers, so finding them again in the
        // last case shows that the run name set neither field.
        state.runLength = 123;
        state.yearsToModel = 7;
        // Set to 1 beforehand, so the zeros expected for the last two cases must come from
        // SetUpRun clearing them.
        state.growing = state.growthStarted = state.runFlag = 1;
        state.SetUpRun(c.run);
        EXPECT_EQ(state.runName, c.run);
        EXPECT_EQ(state.runLength, c.runLength) << c.run;
        EXPECT_EQ(state.yearsToModel, c.yearsToModel) << c.run;
        EXPECT_EQ(state.isPerennial, c.isPerennial) << c.run;
        EXPECT_EQ(state.startDay, c.startDay) << c.run;
        EXPECT_EQ(state.growing, c.growing) << c.run;
        EXPECT_EQ(state.growthStarted, c.growing) << c.run;
        EXPECT_EQ(state.runFlag, c.growing) << c.run;
        // The date column is bound for the actual run and stays null for the other three names.
        EXPECT_EQ(state.dateAttr != nullptr, std::string(c.run) == "MODVEG_ACTUAL_RUN") << c.run;
    }
}

TEST_F(PerennialRun, APerennialSetToMatureNeedsNoSeeding) {
    ASSERT_GE(VegetationCore::Edit(perennial, "PERENN_VEG_TYPE", "VEG_TYPE_PERRENIAL"), 0);
    // The seeding day is still 100 here, so startDay -1 below shows that the mature flag outranks
    // a stored seeding date.
    CAttr::SetIntAt(VegetationCore::Param(perennial, "VEG_PERENN_TREAT_AS_MATURE"), 1, 0, 0);
    CModVegObj state;
    state.perennialObj = perennial;
    state.SetUpRun("MODVEG_ACTUAL_RUN");
    EXPECT_EQ(state.isPerennial, 1);
    EXPECT_EQ(state.treatAsMature, 1);
    EXPECT_EQ(state.startDay, -1);
    EXPECT_EQ(state.growing, 1);
    // A perennial not treated as mature starts the day before its seeding day.
    Seedling("VEG_TYPE_PERRENIAL");
    // The same state is set up a second time on purpose: the startDay of -1 and the growing flag
    // of 1 from the first run must both be replaced.
    state.SetUpRun("MODVEG_ACTUAL_RUN");
    EXPECT_EQ(state.startDay, 99);
    EXPECT_EQ(state.growing, 0);
}

TEST_F(PerennialRun, MissingParametersCountAsAnEstablishedPerennial) {
    // The vegetation itself lists none of the perennial's parameters.
    CModVegObj state;
    // The vegetation object stands in for the perennial sub-object, so each lookup by parameter
    // name comes back empty.
    state.perennialObj = vegetation;
    state.runLength = 50;
    state.SetUpRun("MODVEG_ACTUAL_RUN");
    // -1 marks a flag that could not be read, as distinct from a stored 0 or 1; the start then
    // follows the established case and not the seeding case.
    EXPECT_EQ(state.treatAsMature, -1);
    EXPECT_EQ(state.isPerennial, 1);
    EXPECT_EQ(state.startDay, -1);
    EXPECT_EQ(state.growing, 1);
    // Unlike an empty run name, which keeps the old length, the actual run overwrites the preset
    // 50 with 0 when there is no date column to count.
    EXPECT_EQ(state.runLength, 0);
    EXPECT_EQ(state.yearsToModel, 0);
}

// Fixture for ModVegStartVegetation: a corn with a three-row chart and an instance whose fields
// hold mostly distinct numbers, so that each value found in the model's entry can be traced to the
// field it came from.
struct StartVegetation : ::testing::Test {
    VegetationCore catalog;
    CFileObj* vegetation = nullptr;
    CVegInstance instance;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // Stored first, so that a test can link the corn to this residue by name. Its 0.02 is the
        // figure expected for the flat, active root and woody root decomposition.
        ASSERT_NE(catalog.File("residues\\straw",
                               "<Obj><Flt><Name>RES_SURF_DECOMP_COEFF</Name><Data>0.02</Data></Flt></Obj>\n"),
                  nullptr);
        vegetation = catalog.Vegetation("corn");
        ASSERT_NE(vegetation, nullptr);
        Chart({0, 30, 60}, {0.5, 2, 4}, {100, 900, 3000});
        instance.opKey = "man 04/01/2001 plant corn";
        // Day 45 lies midway between the chart rows 30 and 60: the fall height is 2 + (4 - 2) x
        // 0.5 = 3 ft.
        instance.tableDay = 45;
        instance.yieldMass = 150;
        instance.retardSlope = 0.5;
        instance.retardYInt = 2;
        instance.maxCanopy = 90;
        instance.maxFallHeight = 4;
        instance.peakBiomass = 3000;
        instance.peakFallHeight = 3.5;
        instance.peakRootMass = 800;
        instance.maxLiveCover = 0.2;
        instance.liveBiomass = 1500;
        // Above 1 on purpose: the entry is expected to hold 1.0, the upper limit of a portion.
        instance.deathToFlatPortion = 1.4;
        instance.resCoverMassCoeff = 0.05;
        // Well above the 108 in expected for the corn, so this cap does not act unless a test
        // lowers it.
        instance.perennState->maxBiomassHeight = 200;
    }
    // Writes one chart row per day given; heights and biomass must be at least as long as days,
    // since all three are read by the same index.
    void Chart(const std::vector<int>& days, const std::vector<double>& heights,
               const std::vector<double>& biomass) {
        int rows = static_cast<int>(days.size());
        CAttr* dates = VegetationCore::Param(vegetation, "VEG_DATE");
        CAttr* fallHeight = VegetationCore::Param(vegetation, "FALL_HEIGHT");
        CAttr* mass = VegetationCore::Param(vegetation, "VEG_BIOMASS");
        // Sizing the date column comes first because the other two columns take their length from
        // it; the two ASSERTs below check that before anything is written by row.
        dates->SetDimSize(rows);
        ASSERT_EQ(fallHeight->GetCount(), rows);
        ASSERT_EQ(mass->GetCount(), rows);
        for (int i = 0; i < rows; ++i) {
            CAttr::SetIntAt(dates, days[i], i, 0);
            fallHeight->SetFloat(heights[i], i, 0, kVariantInterval, nullptr);
            mass->SetFloat(biomass[i], i, 0, kVariantInterval, nullptr);
        }
    }
};

TEST_F(StartVegetation, SeedsShootAndRootCohortsFromTheDefaults) {
    VegetationCore::Param(vegetation, "VEG_RES")->SetStr("residues\\straw", 0, 0, kVariantInterval, nullptr);
    // The last two arguments are the starting live shoot mass and the active root mass. Each 90 is
    // split over a default lifespan of 45 days, which gives 45 cohorts of 2.
    ModVegStartVegetation(vegetation, &instance, 90, 90);
    const CModVegObj& model = *instance.perennState;
    // Entry 0 is the vegetation just started and entry 1 a second one made with it; an earlier
    // vegetation would follow from index 2.
    ASSERT_EQ(model.EntryCount(), 2);
    EXPECT_EQ(model.entries[1].entryAlive, 1);
    ASSERT_EQ(model.liveCohorts.GetSize(), 45);
    for (int i = 0; i < 45; ++i) {
        const CModVegShootCohort& cohort = model.liveCohorts[i];
        EXPECT_DOUBLE_EQ(cohort.mass, 2) << i;
        // The days left run from 1 to 45, so the cohorts reach their end one after another instead
        // of all on one day.
        EXPECT_EQ(cohort.daysLeft, i + 1) << i;
        EXPECT_EQ(cohort.protectedMass, 0);
        EXPECT_DOUBLE_EQ(cohort.birthMass, 2);
        EXPECT_DOUBLE_EQ(cohort.rayHtMass, 2);
        EXPECT_EQ(cohort.rayHt, 1.0);
        EXPECT_EQ(cohort.entry, 0);
    }
    // The spread is the whole part of daysLeft x 0.4 + 0.5.
    EXPECT_EQ(model.liveCohorts[0].spreadDays, 0);
    // Cohort 9 has 10 days left: 10 x 0.4 + 0.5 = 4.5, cut to 4. Cohort 44 has 45: 18.5, cut to
    // 18. Cohort 0 has 1: 0.9, cut to 0.
    EXPECT_EQ(model.liveCohorts[9].spreadDays, 4);
    EXPECT_EQ(model.liveCohorts[44].spreadDays, 18);
    ASSERT_EQ(model.activeRootCohorts.GetSize(), 45);
    EXPECT_DOUBLE_EQ(model.activeRootCohorts[0].mass, 2);
    EXPECT_EQ(model.activeRootCohorts[0].daysLeft, 1);
    EXPECT_EQ(model.activeRootCohorts[44].daysLeft, 45);

    const CModVegEntry& entry = model.entries[0];
    EXPECT_EQ(entry.entryName, "vegetations\\corn");
    EXPECT_EQ(entry.entryHash, "man 04/01/2001 plant corn");
    EXPECT_EQ(entry.entryKey, 45);
    // The field names mislead here: entryDate holds the instance's yield mass, entryKey its table
    // day, and entryValueA and entryValueB the slope and intercept for retardance.
    EXPECT_EQ(entry.entryDate, 150);
    EXPECT_EQ(entry.entryValueA, 0.5);
    EXPECT_EQ(entry.entryValueB, 2);
    EXPECT_EQ(entry.maxCanopy, 90);
    EXPECT_DOUBLE_EQ(entry.maxHeight, 48) << "4 ft held in inches";
    EXPECT_EQ(entry.entryValueC, 3000);
    EXPECT_DOUBLE_EQ(entry.lowPointHeight, 42) << "3.5 ft held in inches";
    EXPECT_EQ(entry.lowPointActiveRootMass, 800);
    EXPECT_EQ(entry.maxLiveSurfCover, 0.2);
    // Fall height 3 ft on day 45: 108 in.
    EXPECT_DOUBLE_EQ(entry.canopyHeight, 108);
    EXPECT_DOUBLE_EQ(entry.entryStandingHeight, 108);
    EXPECT_DOUBLE_EQ(model.standingHeight, 108);
    // 108 in is 36 times the fall height of 3 ft. The divisor 3000 is the chart's largest biomass;
    // the value interpolated for day 45 would be 1950.
    EXPECT_DOUBLE_EQ(entry.heightPerMass, 108.0 / 3000);
    EXPECT_DOUBLE_EQ(entry.entryAux, 3000);
    EXPECT_DOUBLE_EQ(entry.lifespanSpread, 0.4);
    EXPECT_EQ(entry.deathToFlatPortion, 1.0);
    EXPECT_EQ(entry.activeRootLifespan, 45);
    EXPECT_EQ(entry.woodyRootLifespan, 300);
    EXPECT_DOUBLE_EQ(entry.maxRespiration, 0.01);
    EXPECT_DOUBLE_EQ(entry.flatDecompCoeff, 0.02);
    EXPECT_DOUBLE_EQ(entry.activeRootDecompCoeff, 0.02);
    EXPECT_DOUBLE_EQ(entry.woodyRootDecompCoeff, 0.02);
    EXPECT_DOUBLE_EQ(entry.standingDecompFrac, 0.3);
    EXPECT_DOUBLE_EQ(entry.stemDecompMult, 1);
    EXPECT_EQ(entry.standingStemRatio, 1.0);
    EXPECT_EQ(entry.resCoverMassCoeff, 0.05);
    // The totals follow the cohorts.
    EXPECT_DOUBLE_EQ(entry.liveMass, 90);
    EXPECT_DOUBLE_EQ(entry.activeRootMass, 90);
    EXPECT_EQ(model.initialised, 1);
    EXPECT_EQ(model.initialRayHt, 1.0);
    // The first day, one in the middle and the last day of the year show that the defaults fill
    // the whole table.
    for (int day : {0, 200, 364}) {
        CModVegObj& writable = *instance.perennState;
        EXPECT_EQ(writable.shootLifespanTable.At(day, 0), 45);
        EXPECT_DOUBLE_EQ(writable.activeToWoodyTable.At(day, 0), 0.2);
        EXPECT_EQ(writable.deathToExternalTable.At(day, 0), 0);
    }
}

TEST_F(StartVegetation, DepthIsBoundedAndAZeroBiomassGivesNoDepthPerMass) {
    // A vegetation stored without a residue.
    vegetation =
        catalog.Vegetation("bare", "<Obj><ObR><Name>VEG_RES</Name><Data>#ENTRY_NONE</Data></ObR></Obj>\n");
    ASSERT_NE(vegetation, nullptr);
    // Precondition of the decomposition checks below: the residue link must really resolve to
    // nothing.
    ASSERT_EQ(GetParamPtr("VEG_RES", vegetation), nullptr);
    // On day 45 this chart gives 0.25 ft, which is 9 in by the factor 36, so the expected 24 in is
    // the lower bound. The instance still has a peak biomass of 3000, so the 0 for depth per mass
    // comes from the chart's zeros.
    Chart({0, 30, 60}, {0.1, 0.2, 0.3}, {0, 0, 0});
    // A live mass of 0 makes no shoot cohorts at all, not 45 empty ones; the root mass of 45 still
    // gives its 45 cohorts.
    ModVegStartVegetation(vegetation, &instance, 0, 45);
    const CModVegEntry& entry = instance.perennState->entries[0];
    EXPECT_DOUBLE_EQ(entry.canopyHeight, 24);
    EXPECT_EQ(entry.heightPerMass, 0);
    EXPECT_EQ(instance.perennState->liveCohorts.GetSize(), 0);
    EXPECT_EQ(instance.perennState->activeRootCohorts.GetSize(), 45);
    // No residue: no decomposition.
    EXPECT_EQ(entry.flatDecompCoeff, 0);
    EXPECT_EQ(entry.activeRootDecompCoeff, 0);
    EXPECT_EQ(entry.woodyRootDecompCoeff, 0);

    // The model's maximum biomass height caps the depth.
    CVegInstance tall;
    // Day 60 is the last row: 5 ft x 36 = 180 in, far above the cap of 30. A fresh instance keeps
    // the bare vegetation out of this model.
    tall.tableDay = 60;
    tall.perennState->maxBiomassHeight = 30;
    Chart({0, 30, 60}, {1, 2, 5}, {10, 20, 30});
    ModVegStartVegetation(vegetation, &tall, 30, 0);
    EXPECT_DOUBLE_EQ(tall.perennState->entries[0].canopyHeight, 30);
}

TEST_F(StartVegetation, AnEarlierVegetationStaysArchived) {
    ModVegStartVegetation(vegetation, &instance, 90, 0);
    CFileObj* wheat = catalog.Vegetation("wheat");
    ASSERT_NE(wheat, nullptr);
    // The second start on the same instance moves the corn from entry 0 to entry 2 and puts the
    // wheat in its place.
    ModVegStartVegetation(wheat, &instance, 45, 0);
    const CModVegObj& model = *instance.perennState;
    ASSERT_EQ(model.EntryCount(), 3);
    EXPECT_EQ(model.entries[0].entryName, "vegetations\\wheat");
    EXPECT_EQ(model.entries[2].entryName, "vegetations\\corn");
    EXPECT_DOUBLE_EQ(model.entries[0].liveMass, 45);
    EXPECT_DOUBLE_EQ(model.entries[2].liveMass, 90);
    EXPECT_EQ(model.liveCohorts.GetSize(), 90);
    // The 45 new wheat cohorts come before the 45 of the corn, and the corn's cohorts must have
    // their entry index renumbered from 0 to 2, or they would count towards the wheat.
    EXPECT_EQ(model.liveCohorts[0].entry, 0);
    EXPECT_EQ(model.liveCohorts[89].entry, 2);
}

// Reset splits the fields in two groups: those describing the stand (source of values, canopy,
// peak biomass, root distribution) survive, while those of the current growth (growing, yield,
// removed biomass, operation key) go back to empty.
TEST(VegInstance, ResetKeepsTheStandsReferences) {
    CVegInstance instance;
    EXPECT_EQ(instance.perennState->EntryCount(), 0);
    EXPECT_EQ(instance.forageRemoval->portionAffected, 1.0);
    EXPECT_EQ(instance.vegetation, nullptr);
    instance.whereGetValues = "VEG_CHOICE_WHERE_GET_VALUES_ENTER_DIRECT";
    instance.maxCanopy = 80;
    instance.peakBiomass = 900;
    instance.rootDistCode = 8;
    instance.growing = 1;
    instance.yieldMass = 150;
    instance.biomassRemoved = 40;
    instance.opKey = "key";
    // A model that has been reset holds one entry where a newly constructed one holds none; the
    // instance's own Reset leaves that count at one.
    instance.perennState->Reset(nullptr);
    instance.Reset();
    EXPECT_EQ(instance.whereGetValues, "VEG_CHOICE_WHERE_GET_VALUES_ENTER_DIRECT");
    EXPECT_EQ(instance.maxCanopy, 80);
    EXPECT_EQ(instance.peakBiomass, 900);
    EXPECT_EQ(instance.rootDistCode, 8);
    EXPECT_EQ(instance.growing, 0);
    EXPECT_EQ(instance.yieldMass, 0);
    EXPECT_EQ(instance.biomassRemoved, 0);
    EXPECT_EQ(instance.opKey, "");
    EXPECT_EQ(instance.perennState->EntryCount(), 1);
}

}  // namespace
