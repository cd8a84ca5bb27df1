// The perennial growth day: seeding from start masses, the day's birth and its split, a stand
// that does not grow, the day of the year before the first, the limits of the growth terms,
// shading, ray and canopy heights, the height of a live mass, the growth pattern and ray choice
// read from a real perennial sub-object, and the mass kept over two years of growth.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "framework/util/xml_dom.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_growth.h"
#include "tests/framework/catalog/data_items.h"
#include "tests/science/vegetation/perennial/modveg_stand.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::MakeGrassStand;
using testenv::StandSettings;
using testenv::VegetationCore;

/// A stand of live mass in one young cohort (daysLeft 40, no spread) and storage.
void AddLiveAndStorage(CModVegObj& state, double live, double storage) {
    state.AppendDay(40, live, 0, 0, live, live, 1.0);
    state.liveAbovegroundMass = live;
    state.storageMass = storage;
    state.DailyTotals();
}

TEST(ModVegSeed, StartMassesBecomeCohortsSlicesAndStorage) {
    CModVegObj state;
    StandSettings settings;
    MakeGrassStand(state, settings);
    state.startDay = 100;
    state.shootLifespanTable.At(100, 0) = 30;
    state.standingTotal = 50;
    CModVegForageRemObj forage;
    forage.portionAffected = 0.8;

    ModVegSeedStartValues(nullptr, 400, 90, 60, state, &forage, 120);

    EXPECT_EQ(state.storageMass, 400);
    ASSERT_EQ(state.liveCohorts.GetSize(), 1);
    const CModVegShootCohort& shoot = state.liveCohorts[0];
    EXPECT_EQ(shoot.mass, 120);
    EXPECT_EQ(shoot.daysLeft, 31) << "the start day's lifespan and one";
    EXPECT_EQ(shoot.spreadDays, 12) << "31 x 40 % rounded";
    EXPECT_EQ(shoot.birthMass, 120);
    EXPECT_EQ(shoot.rayHtMass, 120);
    EXPECT_EQ(shoot.rayHt, 1.0);
    EXPECT_NEAR(shoot.protectedMass, 120 * 0.2, 1e-12);
    EXPECT_NEAR(state.protectedStanding, 50 * 0.2, 1e-12);

    EXPECT_TRUE(state.activeRootCohorts.IsEmpty()) << "the start root mass seeds woody roots";
    ASSERT_EQ(state.woodyRootCohorts.GetSize(), 45);
    for (int i = 0; i < 45; ++i) {
        EXPECT_EQ(state.woodyRootCohorts[i].daysLeft, i + 1) << "the front cohort has 1 day left";
        EXPECT_DOUBLE_EQ(state.woodyRootCohorts[i].mass, 2);
        EXPECT_EQ(state.woodyRootCohorts[i].entry, 0);
    }
    ASSERT_EQ(state.oldRootSlices.GetSize(), 300);
    EXPECT_DOUBLE_EQ(state.oldRootSlices[299].mass, 0.2);

    EXPECT_DOUBLE_EQ(state.maturity, 120.0 / 3000);
    EXPECT_EQ(state.liveAbovegroundMass, 120);
    EXPECT_DOUBLE_EQ(state.entries[0].woodyRootMass, 90);
}

TEST(ModVegSeed, StorageOnlyOrNothing) {
    const struct {
        double storage;
        double wantStorage, wantMaturity, wantLive;
    } cases[] = {
        {250, 250, 600.0 / 3000, 600},  // maturity and live mass from the cohort already there
        {0, 0, 0.5, 0},                 // nothing to seed: only the two masses cleared
    };
    for (const auto& c : cases) {
        CModVegObj state;
        MakeGrassStand(state);
        state.startDay = 0;
        state.AppendDay(10, 600, 0, 0, 600, 600, 1.0);
        state.maturity = 0.5;
        state.liveAbovegroundMass = 7;
        ModVegSeedStartValues(nullptr, c.storage, 0, 0, state, nullptr, 0);
        EXPECT_EQ(state.storageMass, c.wantStorage) << c.storage;
        EXPECT_EQ(state.liveCohorts.GetSize(), 1) << c.storage;
        EXPECT_TRUE(state.woodyRootCohorts.IsEmpty()) << c.storage;
        EXPECT_TRUE(state.oldRootSlices.IsEmpty()) << c.storage;
        EXPECT_DOUBLE_EQ(state.maturity, c.wantMaturity) << c.storage;
        EXPECT_EQ(state.liveAbovegroundMass, c.wantLive) << c.storage;
    }
}

TEST(ModVegGrowthDay, BirthSplitsIntoShootsRootsAndStorage) {
    CModVegObj state;
    MakeGrassStand(state);
    state.minShadingAdjust = 1;
    AddLiveAndStorage(state, 100, 500);
    CModVegOutputObj output;
    output.SetSize(3);
    output.written = 1;

    ModVegGrowthDay(&output, -1, 20, 2, 1.0, 1.0, state, nullptr);

    // L 100, D 500, R 5: N = 100 x 30 / (250 x 26), B = min(N + D, 0.6 x 100 x 5 / 6.2).
    const double growth = 3000.0 / 6500;
    const double birth = 300.0 / 6.2;
    const double share = 75 / 97.5;  // (45 + 300 x 0.1) / (0.5 x 45 + 45 + 30)
    EXPECT_NEAR(output.lambdaS[2], share, 1e-12);
    EXPECT_NEAR(output.shootPortion[2], 1.5, 1e-12) << "no roots: all structure, times 1 + root/shoot";
    EXPECT_NEAR(output.birthRate[2], birth * share, 1e-9);
    EXPECT_NEAR(output.rootBirthRate[2], birth * (1 - share), 1e-9);
    EXPECT_NEAR(output.storageBiomass[2], 500 + growth - birth, 1e-9);
    EXPECT_EQ(output.birthRate[0], 0) << "only the day index is written";
    EXPECT_NEAR(state.storageMass, 500 + growth - birth, 1e-9);
    EXPECT_NEAR(state.todayShootBirth, birth * share, 1e-9);
    EXPECT_NEAR(state.todayRootBirth, birth * (1 - share), 1e-9);

    const CModVegShootCohort& born = state.liveCohorts[0];
    EXPECT_NEAR(born.mass, birth * share, 1e-9);
    EXPECT_EQ(born.daysLeft, 45) << "born with 46 days and aged by the day's shoot death";
    EXPECT_EQ(born.spreadDays, 18) << "46 x 40 % rounded";
    EXPECT_NEAR(born.rayHtMass, born.mass, 1e-12);
    ASSERT_EQ(state.activeRootCohorts.GetSize(), 1);
    EXPECT_EQ(state.activeRootCohorts[0].daysLeft, 45);
    EXPECT_NEAR(state.activeRootCohorts[0].birthMass, birth * (1 - share), 1e-9);
    EXPECT_NEAR(state.liveAbovegroundMass, 100 + birth * share, 1e-9);
    EXPECT_EQ(state.todayLifespan, 45);
}

TEST(ModVegGrowthDay, ANotGrowingStandOnlyAgesAndWritesNoGrowth) {
    CModVegObj state;
    MakeGrassStand(state);
    state.growing = 0;
    state.storageMass = 50;
    state.entries[0].liveMass = 999;  // drifted from the cohorts (none)
    state.entries[0].standingAge = 5;
    state.standingAgeTotal = 7;
    state.todayFlatDeath = 3;
    CModVegOutputObj output;
    output.SetSize(1);
    output.written = 1;
    output.lambdaS[0] = output.birthRate[0] = output.storageBiomass[0] = output.rootBirthRate[0] = 9;

    ModVegGrowthDay(&output, 0, 10, 0, 1.0, 1.0, state, nullptr);

    EXPECT_EQ(state.entries[0].liveMass, 0) << "the totals were brought up to date";
    EXPECT_EQ(state.entries[0].standingAge, 6);
    EXPECT_EQ(state.standingAgeTotal, 8);
    EXPECT_EQ(state.todayFlatDeath, 0);
    EXPECT_EQ(output.lambdaS[0], 1);
    EXPECT_EQ(output.birthRate[0], 0);
    EXPECT_EQ(output.storageBiomass[0], 0);
    EXPECT_EQ(output.rootBirthRate[0], 0);
    EXPECT_TRUE(state.liveCohorts.IsEmpty());
    EXPECT_EQ(state.storageMass, 50);
}

TEST(ModVegGrowthDay, OutputIsWrittenOnlyWhenEnabled) {
    CModVegObj state;
    MakeGrassStand(state);
    AddLiveAndStorage(state, 100, 500);
    CModVegOutputObj output;
    output.SetSize(1);
    output.written = 0;
    ModVegGrowthDay(&output, -1, 0, 0, 1.0, 1.0, state, nullptr);
    EXPECT_GT(state.todayShootBirth, 0);
    EXPECT_EQ(output.birthRate[0], 0);
    EXPECT_EQ(output.lambdaS[0], 0);
}

TEST(ModVegGrowthDay, TheDayBeforeDayZeroIsTheLastDayOfTheYear) {
    CModVegObj state;
    MakeGrassStand(state, {.netProd = 0});
    state.netProdSeries[364] = 30;
    AddLiveAndStorage(state, 100, 500);
    ASSERT_NO_THROW(ModVegGrowthDay(nullptr, -1, 0, 0, 1.0, 1.0, state, nullptr));
    EXPECT_GT(state.todayShootBirth, 0) << "only row 364 produces";
}

TEST(ModVegGrowthDay, ZeroGrowthCoefficientsGiveTheLimitsOfTheirTerms) {
    const struct {
        double kc, j, storage;
        double wantStorage;  // with minimum storage 0
    } cases[] = {
        {0, 0.2, 0, 100 * 30.0 / 250},  // R 0: no birth term; N = L V / (Kb + L) goes to storage
        {1.2, 0, 500, 500 - 300 / 6.2},  // R / J unbounded: no growth, birth from storage
        {1.2, 0, 0, 100 * 30.0 / 250},   // R / J with R 0 counts as 0
        {0, 0, 0, 100 * 30.0 / 250},
    };
    for (const auto& c : cases) {
        CModVegObj state;
        MakeGrassStand(state);
        state.minShadingAdjust = 1;
        state.minStorageMass = 0;
        state.growthKc = c.kc;
        state.growthJ = c.j;
        AddLiveAndStorage(state, 100, c.storage);
        CModVegOutputObj output;
        output.SetSize(1);
        output.written = 1;
        ModVegGrowthDay(&output, -1, 0, 0, 1.0, 1.0, state, nullptr);
        SCOPED_TRACE(testing::Message() << "Kc " << c.kc << " J " << c.j << " storage " << c.storage);
        EXPECT_NEAR(state.storageMass, c.wantStorage, 1e-9);
        for (double value : {state.storageMass, state.liveAbovegroundMass, state.todayShootBirth,
                             state.todayRootBirth, output.lambdaS[0], output.birthRate[0], output.shootRootRatio[0]})
            EXPECT_TRUE(std::isfinite(value));
    }
}

/// Entry 0 with 100 lb/ac of live mass 10 in tall under an archived entry's 300 lb/ac of
/// standing dead mass 20 in tall.
void ShadedStand(CModVegObj& state, double minShadingAdjust) {
    MakeGrassStand(state);
    testenv::OpenEntry(state, "grass");
    state.entries[1].entryName = "old";
    state.entries[1].standingMass = 300;
    state.entries[1].entryStandingHeight = 20;
    state.entries[0].canopyHeight = 10;
    state.minShadingAdjust = minShadingAdjust;
    AddLiveAndStorage(state, 100, 500);
}

TEST(ModVegShading, TallerDeadMassShadesBirthAndLifespan) {
    CModVegObj state;
    ShadedStand(state, 0.5);
    double shade = 1, ratio = 1;
    EXPECT_NEAR(ModVegShadingAdjust(state, &shade, &ratio), 0.8125, 1e-12);
    EXPECT_NEAR(shade, 0.75, 1e-12) << "300 of 400 lb/ac";
    EXPECT_NEAR(ratio, 0.5, 1e-12) << "10 in under 20 in";

    const struct {
        double minShading;
        double wantFactor;
        int wantDaysLeft;
    } cases[] = {{0.5, 0.8125, 37}, {1.0, 1.0, 45}};
    for (const auto& c : cases) {
        CModVegObj day;
        ShadedStand(day, c.minShading);
        ModVegGrowthDay(nullptr, -1, 0, 0, 1.0, 1.0, day, nullptr);
        EXPECT_NEAR(day.shadingFactor, c.wantFactor, 1e-12) << c.minShading;
        EXPECT_NEAR(day.lifespanFactor, c.wantFactor, 1e-12) << c.minShading;
        EXPECT_EQ(day.liveCohorts[0].daysLeft, c.wantDaysLeft) << c.minShading;
    }
}

TEST(ModVegHeight, HeightOfALiveMass) {
    CModVegObj state;
    MakeGrassStand(state);
    state.AppendDay(40, 100, 0, 0, 100, 100, 1.0);
    state.entries[0].canopyHeight = 20;
    state.entries[0].heightPerMass = 0.2;
    testenv::OpenEntry(state, "young");
    state.AppendDay(40, 60, 0, 0, 60, 60, 1.0);
    state.entries[0].canopyHeight = 12;
    state.entries[0].heightPerMass = 0.2;
    state.DailyTotals();

    // Below 12 in: 100 h / 20 + 60 h / 12; above: 100 h / 20 + 60.
    const struct {
        double mass, want;
    } cases[] = {{0, 0}, {80, 8}, {130, 14}, {500, 20}};
    for (const auto& c : cases) {
        double height = ModVegHeightForMass(state, c.mass, 0);
        EXPECT_NEAR(height, c.want, c.want * 0.02) << c.mass;
        EXPECT_LE(height, 20) << c.mass;
    }
    EXPECT_EQ(ModVegHeightForMass(state, 1e-40, 0), 0);
    CModVegObj empty;
    EXPECT_EQ(ModVegHeightForMass(empty, 50, 0), 0);
}

TEST(ModVegHeight, CanopyHeightOfNewGrowth) {
    const struct {
        double live, rayEndHt, portionAffected, birth;
        double wantHeight, wantHeightPerMass;
    } cases[] = {
        {100, 1, 1, 5, 0.8, 0.008},
        {100, 1, 0.5, 5, 1.6, 0.008},             // affected mass over the portion affected
        {4000, 1, 1, 5, 24, 0.008},               // capped at the ideal maximum biomass
        {3000, 1.5, 1, 5, 24, 24.0 / 4500},       // above the tallest: the height per mass falls
        {100, 1, 1, 0, 3, 0.008},                 // no birth today: left as it was
    };
    for (const auto& c : cases) {
        CModVegObj state;
        MakeGrassStand(state);
        state.AppendDay(40, c.live, 0, 0, c.live, c.live, 1.0);
        state.rayEndHt = c.rayEndHt;
        state.todayShootBirth = c.birth;
        state.entries[0].canopyHeight = 3;
        CModVegForageRemObj forage;
        forage.portionAffected = c.portionAffected;
        ModVegCanopyHeight(state, &forage);
        EXPECT_NEAR(state.entries[0].canopyHeight, c.wantHeight, 1e-9) << c.live << " " << c.rayEndHt;
        EXPECT_NEAR(state.entries[0].heightPerMass, c.wantHeightPerMass, 1e-12) << c.live << " " << c.rayEndHt;
    }
}

TEST(ModVegHeight, RayEndHeightOfTheGrowingShoots) {
    const struct {
        double live, rayHtMass, envMidpt;
        double want;
    } cases[] = {
        {100, 150, 0.8, 1.5},   // the mass-weighted ray height
        {100, 900, 0.8, 2.0},   // at most the initial ray height
        {100, 1, 1.0, 0.1},     // at least 0.1
        {100, 10, 0.8, 0.42728700639623407},  // above 0.1 ^ 4: (100 / 3000) ^ ((1 - e) / e)
        {2400, 1200, 0.5, 0.8}, // a stand near its maximum: (2400 / 3000) ^ 1
    };
    for (const auto& c : cases) {
        CModVegObj state;
        MakeGrassStand(state);
        state.initialRayHt = 2;
        state.envMidptFactor = c.envMidpt;
        state.AppendDay(40, c.live, 0, 0, c.live, c.rayHtMass, 1.0);
        ModVegRayHeightUpdate(state, nullptr);
        EXPECT_NEAR(state.rayEndHt, c.want, 1e-12) << c.live << " " << c.rayHtMass;
    }
}

struct RealPerennial : ::testing::Test {
    VegetationCore catalog;
    CSubObj* perennial = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        CFileObj* vegetation = catalog.Vegetation("grass");
        ASSERT_NE(vegetation, nullptr);
        perennial = VegetationCore::Sub(vegetation, "VEG_PERENNIAL_PTR");
        ASSERT_NE(perennial, nullptr);
    }
    /// A text that is not one of the list's choices, as a stored file can bring it.
    void StoreInvalid(const char* name) {
        CXmlDocument doc;
        VegetationCore::Param(perennial, name)->ReadXmlData(testenv::DataItemsElement(doc, "Lst", {"'NOT_A_CHOICE'"}).get());
        ASSERT_EQ(VegetationCore::Param(perennial, name)->GetStr(0), "NOT_A_CHOICE");
    }
};

/// The potential birth (production 30 x 2) of a young stand of maturity 0.1 on the day that a
/// growth midpoint falls on.
double JuvenileBirthAtMidpoint(CSubObj* perennial, double midpoint) {
    CModVegObj state;
    MakeGrassStand(state);
    state.perennialObj = perennial;
    state.treatAsMature = 0;
    state.maturity = 0.1;
    state.minShadingAdjust = 1;
    state.yearsToMaturity = 400 / (kModVegDaysInYear * midpoint);
    AddLiveAndStorage(state, 100, 500);
    ModVegGrowthDay(nullptr, 0, 400, 0, 1.0, 2.0, state, nullptr);
    return state.todayPotentialBirth;
}

TEST_F(RealPerennial, TheGrowthPatternPlacesTheJuvenileMidpoint) {
    // At the midpoint the juvenile limit is (w + 1) / 2, w the initial growth portion (40 %).
    const struct {
        const char* pattern;  // nullptr: an invalid text, read as the default MIDDLE
        double midpoint;
    } cases[] = {{"EARLY", 0.15}, {"MIDDLE", 0.3}, {"LATE", 0.45}, {nullptr, 0.3}};
    ASSERT_GE(VegetationCore::Edit(perennial, "VEG_PERENN_INITIAL_GROWTH_PORTION", "40", 0, "U_PERCENT"), 0);
    for (const auto& c : cases) {
        if (c.pattern)
            ASSERT_GE(VegetationCore::Edit(perennial, "VEG_PERENN_OVERALL_GROWTH_PATTERN", c.pattern), 0);
        else
            StoreInvalid("VEG_PERENN_OVERALL_GROWTH_PATTERN");
        EXPECT_NEAR(JuvenileBirthAtMidpoint(perennial, c.midpoint), 60 * (0.4 + 1) / 2, 1e-9)
            << (c.pattern ? c.pattern : "invalid");
    }
}

TEST(ModVegGrowthDay, WithoutAPerennialObjectTheMidpointIsOneHalf) {
    EXPECT_NEAR(JuvenileBirthAtMidpoint(nullptr, 0.5), 60 * (0.1 + 1) / 2, 1e-9) << "w is the maturity";
}

TEST_F(RealPerennial, TheRayChoiceMovesTheTargetRayHeight) {
    const struct {
        const char* choice;  // nullptr: an invalid text, read as the default NEW_2
        double target;
        int rayHtDays;
        double wantTarget;
        int wantDays;
    } cases[] = {
        {"VEG_MODVEG_RAY_CHANGE_CHOICE_NEW_2", 1.5, 10, 1.3, 11},   // falls by 0.01 x 20, no step above 1
        {"VEG_MODVEG_RAY_CHANGE_CHOICE_NEW_2", 1.05, 10, 1.0, 11},  // not below 1
        {"VEG_MODVEG_RAY_CHANGE_CHOICE_NEW_2", 1.0, 10, 1.0, 11},   // the step up is capped at 1
        {"VEG_MODVEG_RAY_CHANGE_CHOICE_NEW_2", 1.0, 2, 0.975, 3},   // within the leggy days: down
        {"VEG_MODVEG_RAY_CHANGE_CHOICE_NEW_2", 0.9, 10, 0.925, 11}, // after them: up by 0.05 x 15 / 30
        {"VEG_MODVEG_RAY_CHANGE_CHOICE_OLD", 0.9, 10, 0.9, 10},
        {nullptr, 1.0, 2, 0.975, 3},
    };
    for (const auto& c : cases) {
        if (c.choice)
            ASSERT_GE(VegetationCore::Edit(perennial, "VEG_MODVEG_RAY_CHANGE_CHOICE", c.choice), 0);
        else
            StoreInvalid("VEG_MODVEG_RAY_CHANGE_CHOICE");
        CModVegObj state;
        MakeGrassStand(state);
        state.perennialObj = perennial;
        state.envMidptFactor = 0.8;
        state.targetRayEndHt = c.target;
        state.rayChangePerMass = 0.01;
        state.todayShootBirth = 20;
        state.todayPotentialBirth = 15;
        state.rayHtDailyStep = 0.05;
        state.rayHtDays = c.rayHtDays;
        state.leggyCutDays = 3;
        ModVegRayHeightUpdate(state, nullptr);
        const char* name = c.choice ? c.choice : "invalid";
        EXPECT_NEAR(state.targetRayEndHt, c.wantTarget, 1e-12) << name << " " << c.target;
        EXPECT_EQ(state.rayHtDays, c.wantDays) << name << " " << c.target;
    }
}

TEST(ModVegGrowthDay, TwoYearsWithoutDecayKeepEveryShootBorn) {
    // No decomposition, respiration or loss out of the field: every shoot born is still live,
    // standing or flat.
    CModVegObj state;
    MakeGrassStand(state, {.deathToExternal = 0});
    CModVegEntry& grass = state.entries[0];
    grass.flatDecompCoeff = grass.activeRootDecompCoeff = grass.woodyRootDecompCoeff = 0;
    grass.maxRespiration = 0;
    state.startDay = 0;
    CModVegForageRemObj forage;
    forage.portionAffected = 0.6;
    ModVegSeedStartValues(nullptr, 200, 100, 50, state, &forage, 0);
    CModVegOutputObj output;
    output.SetSize(730);
    output.written = 1;

    double born = 0;
    for (int day = 0; day < 730; ++day) {
        ModVegGrowthDay(&output, 0, day, day, 1.0, 1.0, state, &forage);
        ModVegRayHeightUpdate(state, &forage);
        born += output.birthRate[day];
    }
    double kept = state.LiveCohortSum("TOTAL_ALL_LIVE", nullptr) + state.standingTotal + state.flatTotal;
    ASSERT_GT(born, 5000);
    EXPECT_GT(state.standingTotal, 0);
    EXPECT_GT(state.flatTotal, 0);
    EXPECT_NEAR(kept, born, born * 1e-9);
}

}  // namespace
