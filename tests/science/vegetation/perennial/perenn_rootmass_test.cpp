// The earlier perennial root model: cohort counts by lifespan, the steady state of a mature
// stand, the bisection on the root birth coefficient and the report of its bounds, and the two
// calculation functions without the series they no longer have.
#include "science/vegetation/perennial/perenn_rootmass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "science/vegetation/veg_state.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::VegetationCore;

PerennRootDays Days(int rows, double live, double netProd, double limit) {
    PerennRootDays days;
    days.liveMass = CFloatArray(rows);
    days.netProd = CFloatArray(rows);
    days.limit = CFloatArray(rows);
    for (int i = 0; i < rows; ++i) {
        days.liveMass[i] = live;
        days.netProd[i] = netProd;
        days.limit[i] = limit;
    }
    return days;
}

PerennRootSettings Settings() {
    PerennRootSettings settings;
    settings.activeToWoody = 0.2;
    settings.activeLifespan = 45;
    settings.woodyLifespan = 300;
    settings.maxRespiration = 0.01;
    settings.respirationAsBirth = 0.01;
    settings.targetRootMass = 2000;
    return settings;
}

TEST(PerennRootmass, CohortListsHoldTheirLifespans) {
    const PerennRootSettings settings = Settings();
    PerennRootCohorts cohorts;
    PerennRootPass(cohorts, 0.5, Days(45, 1000, 10, 0.2), settings);
    EXPECT_EQ(cohorts.active.size(), 45u);
    for (int day = 46; day <= 1000; ++day) {
        PerennRootPass(cohorts, 0.5, Days(1, 1000, 10, 0.2), settings);
        ASSERT_EQ(cohorts.active.size(), 46u) << day;
    }
    // 300 days / max(0.33, 0.2), to the nearest day.
    EXPECT_EQ(cohorts.woody.size(), 909u);
}

TEST(PerennRootmass, OneDayOfBirthAndRespiration) {
    PerennRootSettings settings = Settings();
    PerennRootCohorts cohorts;
    cohorts.active = {100, 300};
    // Respiration 400 x 0.01 x 0.5 = 2, shared by mass; birth e^(-4.605 x 50 / 500) x 500 x 0.1
    // plus 1 % of the respiration.
    const double largest = PerennRootPass(cohorts, 0.1, Days(1, 500, 50, 0.5), settings);
    ASSERT_EQ(cohorts.active.size(), 3u);
    EXPECT_NEAR(cohorts.active[0], std::exp(-0.4605) * 50 + 0.02, 1e-12);
    EXPECT_NEAR(cohorts.active[1], 99.5, 1e-12);
    EXPECT_NEAR(cohorts.active[2], 298.5, 1e-12);
    EXPECT_EQ(cohorts.woody.size(), 1u) << "a woody cohort every day, 0 here";
    EXPECT_EQ(cohorts.woody[0], 0);
    EXPECT_NEAR(largest, 398 + std::exp(-0.4605) * 50 + 0.02, 1e-9);
    // A live mass not above 1 takes no production factor.
    PerennRootCohorts fresh;
    PerennRootPass(fresh, 0.5, Days(1, 1, 50, 0.5), settings);
    EXPECT_NEAR(fresh.active[0], 0.5, 1e-12);
}

TEST(PerennRootmass, TheSearchHalvesTowardsTheTarget) {
    PerennRootSettings settings = Settings();
    const PerennRootDays days = Days(365, 3000, 20, 0.5);
    // Every trial's roots exceed a target of 1 lb/ac: the coefficient halves ten times.
    settings.targetRootMass = 1;
    EXPECT_EQ(PerennRootBirthCoeff(days, settings), 1.0 / 1024);
    settings.targetRootMass = 0;
    EXPECT_EQ(PerennRootBirthCoeff(days, settings), 0) << "no division by a target of 0";

    // The trials go 0.5, 0.25, 0.375: a target that 0.375 meets ends the search there.
    for (bool mature : {false, true}) {
        settings.mature = mature;
        PerennRootCohorts cohorts;
        settings.targetRootMass = PerennRootTrial(cohorts, 0.375, days, settings);
        EXPECT_EQ(PerennRootBirthCoeff(days, settings), 0.375) << mature;
        settings.targetRootMass *= 1.5;
        const double coeff = PerennRootBirthCoeff(days, settings);
        EXPECT_GT(coeff, 0.375) << mature;
        EXPECT_NEAR(PerennRootTrial(cohorts, coeff, days, settings), settings.targetRootMass,
                    settings.targetRootMass * 0.01)
            << mature;
    }
}

TEST(PerennRootmass, TheTrialsAndPassesAtTheirBoundsAreReportedOnce) {
    testenv::MessageCapture messages;
    VegetationState::Get().reportsRun = -1;  // a new run
    PerennRootSettings settings = Settings();
    const PerennRootDays days = Days(365, 3000, 20, 0.5);
    settings.targetRootMass = 1;
    for (int k = 0; k < 2; ++k) EXPECT_EQ(PerennRootBirthCoeff(days, settings), 1.0 / 1024) << "unchanged";
    // A mature stand held to one steady pass does not settle.
    settings.mature = true;
    VegetationState::Get().bounds.rootPasses = 2;
    PerennRootCohorts cohorts;
    PerennRootTrial(cohorts, 0.375, days, settings);
    VegetationState::Get().bounds = VegLoopBounds();
    std::vector<std::string> loops;
    for (const auto& asked : testenv::MessageCapture::asked)
        if (asked.text == "MB_VEG_LOOP_BOUND_REACHED") loops.push_back(asked.arg1);
    EXPECT_EQ(loops, (std::vector<std::string>{"root coefficient's trials", "root coefficient's steady passes"}));
}

TEST(PerennRootmass, AStandNotMatureMakesOnePassFromEmptyLists) {
    PerennRootSettings settings = Settings();
    const PerennRootDays days = Days(100, 3000, 20, 0.5);
    PerennRootCohorts trial;
    trial.active = {5000};
    const double one = PerennRootTrial(trial, 0.2, days, settings);
    PerennRootCohorts pass;
    EXPECT_EQ(PerennRootPass(pass, 0.2, days, settings), one);
    EXPECT_EQ(trial.active, pass.active);
    // A mature stand carries its cohorts into further passes and grows more roots.
    settings.mature = true;
    EXPECT_GT(PerennRootTrial(trial, 0.2, days, settings), one);
}

TEST(PerennRootmass, WithoutTheIdealSeriesTheCoefficientIsTheCatalogDefault) {
    VegetationCore catalog;
    ASSERT_TRUE(catalog.Started());
    CSubObj* perennial = catalog.Perennial("grass");
    ASSERT_NE(perennial, nullptr);
    CAttr* coeff = VegetationCore::Param(perennial, "VEG_PERENN_ROOT_BIRTH_COEFF");
    catalog.messages.asked.clear();
    ASSERT_EQ(VegetationCore::Edit(perennial, "VEG_PERENN_MAX_ROOTMASS", "1500", 0, "U_POUND_P_AC"), 1);
    catalog.Run();
    EXPECT_EQ(coeff->GetFloat(0, 0, kVariantInterval, "U_FRACTION"), 0.5);
    coeff->SetFloat(0.9, 0, 0, kVariantInterval, "U_FRACTION");
    EXPECT_EQ(FnVegPerennRootmass(nullptr, perennial), 1) << "a stale value replaced";
    EXPECT_EQ(coeff->GetFloat(0, 0, kVariantInterval, "U_FRACTION"), 0.5);
    EXPECT_TRUE(catalog.messages.asked.empty()) << "no undeclared series asked for";
    EXPECT_EQ(FnVegPerennTotalStandingBiomass(nullptr, perennial), 0);
}

}  // namespace
