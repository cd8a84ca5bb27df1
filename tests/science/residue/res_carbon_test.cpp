// RothC and CQESTR in the daily residue calculation, on day states built here: the set-up
// relations against python's arithmetic, the moisture and tillage modifiers, the pools'
// turnover, the CQESTR initial matter, drainage and texture terms and least passes, the
// cohorts' ageing, decay and turn into soil organic matter, and the P1 and P2 sums.
#include "science/residue/res_carbon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "science/common/constants.h"
#include "science/residue/res_daily_decomp.h"
#include "science/residue/res_day_outputs.h"
#include "science/soil/cqestr.h"
#include "tests/support/test_env.h"

namespace {

// Checks the two soil-carbon models without running the engine: first their set-up relations by
// number, then their day routines on states built here. The list of residues owns the records,
// while the state refers to some of them by plain pointer, so a record is added before the state
// is pointed at it. The turnover and cohort routines change the masses in place and leave the
// gains or totals beside them. The record sums go into an array of output slots that the caller
// carries from record to record.
TEST(RothcSetUp, TheRatioAndTheDeficitFollowTheClayAsPythonComputesThem) {
    // At clay 0 the exponential is 1, so the bracket is 1.85 + 1.60 = 3.45.
    EXPECT_NEAR(RothcCo2Ratio(0), 1.67 * 3.45, 1e-12);
    EXPECT_NEAR(RothcCo2Ratio(10), 4.3070337, 1e-6) << "the state's default";
    // The deficit is negative and deepens with clay: 20 percent gives -(20 + 26 - 4) = -42.
    EXPECT_EQ(RothcMaxDeficit(0), -20);
    // The fixed values above are checked before the skip, so a machine without python3 still tests
    // something.
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const testenv::CommandResult run = testenv::Run(
        "python3 -c \"import math\nfor c in range(0, 61, 5): print(repr(1.67 * (1.85 + 1.60 * math.exp(-0.0786 * c))), "
        "repr(-(20 + 1.3 * c - 0.01 * c * c)))\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const char* line = run.output.c_str();
    for (int clay = 0; clay <= 60; clay += 5) {
        double ratio = 0, deficit = 0;
        int used = 0;
        // %n stores how many characters were read and is not counted in the result, hence 2 and
        // not 3. It moves the pointer past one pair, and the next %lf skips the line break.
        ASSERT_EQ(std::sscanf(line, "%lf %lf%n", &ratio, &deficit, &used), 2) << line;
        line += used;
        EXPECT_NEAR(RothcCo2Ratio(clay), ratio, 1e-12) << clay;
        EXPECT_NEAR(RothcMaxDeficit(clay), deficit, 1e-12) << clay;
    }
}

TEST(RothcDay, TheModifiersAndTheTurnover) {
    const double bound = -40;
    EXPECT_EQ(RothcMoistureModifier(0.1 * bound, bound), 1);
    // The fall starts at 0.2 of the bound and covers 0.8 over a width of 0.244, so it ends at
    // 0.444. At 0.3 it is 0.1 into that stretch, and 0.5 lies past its end, at the least value
    // 0.2.
    EXPECT_NEAR(RothcMoistureModifier(0.3 * bound, bound), 1 - 0.1 / 0.244 * 0.8, 1e-12);
    EXPECT_NEAR(RothcMoistureModifier(0.3 * bound, bound), 0.672, 0.001);
    EXPECT_EQ(RothcMoistureModifier(0.5 * bound, bound), 0.2);
    EXPECT_EQ(RothcMoistureModifier(-5, 0), 1) << "a bound of 0 leaves the rate";

    CSegStateVars state;
    state.rothcStirLow = 10;
    state.rothcStirHigh = 50;
    state.rothcTillLow = 1;
    state.rothcTillHigh = 2;
    EXPECT_EQ(RothcTillageModifier(state, 0), 1);
    // Halfway between the bounds 10 and 50 gives halfway between 1 and 2. Values outside the
    // bounds, 0 and 90, take the nearer end.
    EXPECT_EQ(RothcTillageModifier(state, 30), 1.5);
    EXPECT_EQ(RothcTillageModifier(state, 90), 2);
    state.rothcStirHigh = 10;
    // With equal bounds there is no width to divide by, so 30 gives the lower value although it
    // lies above both.
    EXPECT_EQ(RothcTillageModifier(state, 30), 1) << "equal bounds: the lower value";

    // The daily loss fractions at rate factor 1 compound to the yearly rates.
    state.layerCount = 4;
    state.rothcStirHigh = 50;
    state.rothcMaxDeficit = -40;
    CResiduePtrArray residues;
    residues.Add(std::make_unique<CResidue>("ROTH_C", 4));
    residues.Add(std::make_unique<CResidue>("ROTH_C", 4));
    // Taken from the list after both records are in it; the list stays the owner and must outlive
    // the state's use of them.
    state.rothcHumusRecord = residues[0];
    state.rothcBiomassRecord = residues[1];
    state.rothcHumusRecord->mass[2] = 1000;
    state.rothcBiomassRecord->mass[2] = 1000;
    // The gains are written by position, so both arrays need the layer count before the first day
    // runs.
    state.resDay.rothcHumGain.SetSize(4);
    state.resDay.rothcBioGain.SetSize(4);
    ResDecompDay day;
    day.rothcA = 1;
    for (int d = 0; d < 365; ++d) {
        state.resDay.precipitation = 10;  // no deficit
        ResRothcTurnover(state, residues, day);
    }
    // The yearly rates are 0.02 and 0.66, leaving about 980.2 and 516.9. These pure exponentials
    // hold because the turnover keeps the gains apart and does not add them to the pool masses.
    EXPECT_NEAR(state.rothcHumusRecord->mass[2], 1000 * std::exp(-0.02), 1e-6);
    EXPECT_NEAR(state.rothcBiomassRecord->mass[2], 1000 * std::exp(-0.66), 1e-6);
    // What is lost goes to CO2 and back to the pools in the state's shares.
    const double lost = 2000 - state.rothcHumusRecord->mass[2] - state.rothcBiomassRecord->mass[2];
    // The ratio sets CO2 against what stays in the pools, so the CO2 share is x / (x + 1), about
    // 0.81 for 4.307.
    const double co2 = state.rothcCo2Ratio / (state.rothcCo2Ratio + 1);
    // The day's CO2 and the gains add up over the whole loop, so their sum must match a year's
    // loss.
    EXPECT_NEAR(state.resDay.rothcDayCo2 + state.resDay.rothcHumGain[2] + state.resDay.rothcBioGain[2], lost, 1e-6);
    EXPECT_NEAR(state.resDay.rothcHumGain[2] / (state.resDay.rothcHumGain[2] + state.resDay.rothcBioGain[2]), 0.54,
                1e-12);
    EXPECT_NEAR(state.resDay.rothcDayCo2 / lost, co2, 1e-12);
}

TEST(CqestrSetUp, InitialMatterDrainageTextureAndLeastPasses) {
    // The third argument of 1.1 is counted as 1.35, while 2.7 in the next line is used as it
    // stands.
    EXPECT_NEAR(CqestrInitialMatter(0, 0.02, 1.1, 24), 0.02 * 1.35 * kSoil24InchLbPerAcre, 1e-6);
    EXPECT_NEAR(CqestrInitialMatter(0, 0.02, 2.7, 24), 0.02 * 2.7 * kSoil24InchLbPerAcre, 1e-6);
    EXPECT_EQ(CqestrInitialMatter(5000, 0.02, 1.3, 24), 5000) << "an entered amount wins";
    EXPECT_NEAR(CqestrDrainageTerm("SOMETHING"), std::sqrt(10 / 9.3), 1e-12);
    // 18000 / 730 is 24.66, so the root is of 10 / 33.96, about 0.54. An unknown text drops that
    // part and gives about 1.04.
    EXPECT_NEAR(CqestrDrainageTerm("SOIL_CQESTR_DRAINAGE_CLASS_POORLY_DRAINED"), std::sqrt(10 / (180 * 100.0 / 730 + 9.3)),
                1e-12);
    EXPECT_EQ(CqestrTextureFactor("SOMETHING"), 1);
    EXPECT_EQ(CqestrTextureFactor("TEXTURE_CLAY"), 0.98);
    EXPECT_EQ(CqestrTextureFactor("TEXTURE_SAND"), 1.01);
    // 730 days are two years, so one pass brings 3000 degree days and five passes bring a cohort
    // to 15000. At 1400 a year the quotient is 5.36, and a part pass counts as a whole one.
    EXPECT_EQ(CqestrMinPasses(1500, 730), 5) << "15000 / 3000";
    EXPECT_EQ(CqestrMinPasses(1400, 730), 6) << "5.36 rounds up";
    EXPECT_EQ(CqestrMinPasses(1500, 300), 0) << "no whole year: none";
    EXPECT_EQ(CqestrMinPasses(0, 3650), 0);
}

/// A CQESTR day state of four positions with its soil organic matter record.
struct CqestrDay : ::testing::Test {
    CSegStateVars state;
    CResiduePtrArray residues;
    ResDecompTotals totals;
    CResidue* som = nullptr;
    void SetUp() override {
        state.cqestr = 1;
        state.layerCount = 4;
        state.cqestrDepthOfInterest = 0.4;  // positions 0 to 1 lie within it
        state.cqestrSurfaceRate = -0.0004;
        state.cqestrBuriedRate = -0.0008;
        state.cqestrA3 = -0.00001;
        state.resDay.cqestrDegreeDays = 10;
        residues.Add(std::make_unique<CResidue>("CQESTR", 4));
        som = residues[0];
        state.cqestrRecord = som;
        som->mass[2] = 1000;
        // The cohort repeats the 1000 held by position, since a record's cohorts and its positions
        // describe the same matter and must add up alike.
        som->cqestrMass.Add(1000);
        som->cqestrAge.Add(15000);
    }
    // Position 1 holds the surface mass and position 2 the buried mass. The reference stays good
    // while the list grows, but ends when the record leaves the list.
    CResidue& Record(double surface, double buried, std::initializer_list<std::pair<double, double>> cohorts) {
        residues.Add(std::make_unique<CResidue>("CQESTR", 4));
        CResidue& record = *residues[residues.GetSize() - 1];
        record.mass[1] = surface;
        record.mass[2] = buried;
        record.cqestrRate[0] = record.cqestrRate[1] = 1;
        for (const auto& [mass, age] : cohorts) {
            record.cqestrMass.Add(mass);
            record.cqestrAge.Add(age);
        }
        return record;
    }
};

TEST_F(CqestrDay, ACohortAtFifteenThousandDegreeDaysTurnsWhollyIntoSoilOrganicMatter) {
    // The day brings 10 degree days, so 14995 becomes 15005 and passes the limit on this very day.
    CResidue& record = Record(50, 150, {{200, 14995}});
    ResCqestrCohorts(state, residues, totals);
    EXPECT_EQ(totals.cqestrSomAdd, 200);
    EXPECT_EQ(totals.cqestrSomAddInDepth, 50) << "the flat quarter lies within the depth";
    // The record lost its only cohort: not a twin of the crop, it is gone.
    EXPECT_EQ(residues.GetSize(), 1);
    // The matter just received decays with the rest on the same day: 1200 * exp(-0.0001) is about
    // 1199.88.
    const double kept = std::exp(-0.00001 * 10);
    EXPECT_NEAR(som->mass[1], 50 * kept, 1e-9);
    EXPECT_NEAR(som->mass[2], 1150 * kept, 1e-9);
    EXPECT_NEAR(som->cqestrMass[0], 1200 * kept, 1e-9);
    // Only keeps the compiler from reporting an unused name. The record has left the list by now,
    // so its masses must not be read here.
    static_cast<void>(record);
}

TEST_F(CqestrDay, YoungAndOldCohortsDecayByTheirRatesAndAnUnstartedOneKeepsItsMass) {
    state.cqestrRecord = nullptr;
    CResidue& record = Record(100, 100, {{100, 500}, {60, 5000}, {40, -50}});
    ResCqestrCohorts(state, residues, totals);
    // Half of the record lies on the surface, so each cohort is split in halves. The surface half
    // decays with 0.32 of the degree days: 49.94 + 49.60 is about 99.54 of 100.
    const double young = 50 * std::exp(-0.0004 * 0.32 * 10) + 50 * std::exp(-0.0008 * 10);
    const double old = 30 * std::exp(-0.0004 * 0.32 * 10) + 30 * std::exp(-0.0008 * 10);
    EXPECT_NEAR(record.cqestrMass[0], young, 1e-9);
    EXPECT_NEAR(record.cqestrMass[1], old, 1e-9);
    EXPECT_EQ(record.cqestrMass[2], 40) << "not started: unchanged";
    // The age still moves on by the day's 10 degree days, so the cohort begins to decay once it
    // reaches 0.
    EXPECT_EQ(record.cqestrAge[2], -40);
    // The record follows its cohorts; the unstarted one counts as it is.
    EXPECT_NEAR(record.mass[1] + record.mass[2], young + old + 40, 1e-9);
}

TEST_F(CqestrDay, TheSumsSplitYoungAndOlderMatterWithinTheAccountingDepth) {
    // The ages sit on both sides of the two limits: below 1000 is young, 1000 up to just under
    // 15000 is older, and 15000 belongs to neither.
    CResidue& record = Record(100, 300, {{100, 999.9}, {100, 1000}, {100, 14999}, {100, 15000}});
    record.coverMassCoeff = 0.001;
    double slots[kOutCount] = {};
    double exponent = 0;
    ResCqestrRecordSums(state, *som, slots, exponent);
    EXPECT_EQ(slots[kOutCqestrFullDepthSom], 1000);
    EXPECT_EQ(slots[kOutCqestrAcctDepthSom], 0) << "the soil organic matter lies below the depth";
    ResCqestrRecordSums(state, record, slots, exponent);
    EXPECT_EQ(slots[kOutCqestrFullDepthMass], 400);
    EXPECT_EQ(slots[kOutCqestrAcctDepthP1P2Mass], 100);
    // Each cohort counts a quarter of itself (100 of 400 lie within the depth), all of it surface:
    // one young, two older (ages 1000 and 14999), the fourth in neither.
    EXPECT_NEAR(slots[kOutCqestrAcctDepthP1Surf], 25, 1e-12);
    EXPECT_NEAR(slots[kOutCqestrAcctDepthP2Surf], 50, 1e-12);
    EXPECT_EQ(slots[kOutCqestrAcctDepthP1Buried], 0);
    // The cover exponent is the coefficient times the surface mass, 0.001 * 100.
    EXPECT_NEAR(exponent, 0.1, 1e-12);
}

}  // namespace
