// MASC and the bulk-density accounting on residue states built here over a soil of the real
// catalog: the set-up's soil masses and classes, one day's aggregate turnover (its balance, the
// surface-residue weight, the days without a disturbance, formation below the losses, empty and
// full classes), the day's MASC sums with an empty top layer, and the biomass term without MASC.
#include "science/residue/res_masc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "science/common/constants.h"
#include "science/common/layer_controls.h"
#include "science/common/seg_day_helpers.h"
#include "science/residue/res_daily_decomp.h"
#include "science/residue/res_day_outputs.h"
#include "science/residue/buried_effect.h"
#include "tests/science/management/management_core.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::ManagementCore;

constexpr int kLayers = 10;
// Multiplied by a bulk density this gives the soil mass of one layer, the form in which the
// set-up's results are checked throughout the tests.
constexpr double kLayerMass = 226613.531863;

// The name is resolved once and the result kept, since the loops over classes and layers ask for
// it again and again.
const MascComponent& Mineral() {
    static const MascComponent component = MascComponentFromName("MINERAL_ALL");
    return component;
}

/// Every organic pool of the record at a layer.
double Organic(const CResMASCValsObj& masc, int layer) {
    // Resolved on the first call only. The sum covers the free, excess and VARLEN classes, so
    // matter moving from one to another within a layer does not change it.
    static const MascComponent kSum = MascComponentFromName("OM_SUM_ALL");
    double sum = 0;
    for (const CMascLAClass* la : {masc.freeClass, masc.excessClass, masc.varLenClass})
        sum += MascLAComponentAt(*la, layer, kSum);
    return sum;
}
// The mineral counterpart of the sum above. Turnover only shifts minerals between the classes, so
// for a given layer this total has to stay the same from day to day.
double MineralAll(const CResMASCValsObj& masc, int layer) {
    double sum = 0;
    for (const CMascLAClass* la : {masc.freeClass, masc.excessClass, masc.varLenClass})
        sum += MascLAComponentAt(*la, layer, Mineral());
    return sum;
}

// A test changes the controls or the soil first, then calls SetUpMasc, which derives the
// parameters from them, then fills the day's inputs and calls Day. Changes to the controls after
// SetUpMasc no longer reach params.
struct ResMascTest : ::testing::Test {
    ManagementCore catalog{testenv::CatalogWithoutModelRuns()};
    CSubObj* soil = nullptr;
    CSegStateVars state;
    CResiduePtrArray residues;
    ResMascParams params;
    CMASCControlsClass controls;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ResidueRunNotesReset();
        soil = catalog.File("soils\\masc");
        ASSERT_NE(soil, nullptr);
        // Clay 20 and silt 60 leave 20 percent sand, which is nowhere set and follows as the
        // remainder. The organic 2.5 percent is taken off the layer's mass before the mineral
        // split.
        Soil(20, 60, 2.5, 1.4);
        state.layerCount = kLayers;
        state.dayCount = 5;
        controls.doCalc = 1;
        // These count soil layers, while the mass arrays have standing and flat residue at
        // positions 0 and 1, so the set-up turns 1 and 6 into positions 2 and 7.
        controls.topLayer = 1;
        controls.bottomLayer = 6;
        controls.coeffA = 3, controls.coeffB = 5, controls.coeffC = 0.3, controls.coeffD = 0.01;
        controls.coeffE = 0.002, controls.coeffF = 0.005, controls.coeffH = 0.001, controls.coeffHMin = 1;
        controls.coeffI = 0.0005, controls.coeffJ = 0.4, controls.coeffK = 0.2, controls.coeffOA = 0.01;
        controls.gSlope = 8, controls.gOffsetYears = 100, controls.oySlope = 2, controls.oyYearsOffset = 20;
        controls.surfResImpactDepth = 3.6;  // 4 layers
        controls.smallAggSizeMult = 5, controls.largeAggSizeMult = 10;
    }
    void TearDown() override { ResCarbonCallsReset(); }
    void Soil(double clay, double silt, double organic, double density) {
        ManagementCore::Set(soil, "CLAY", clay, "U_PERCENT");
        ManagementCore::Set(soil, "SILT", silt, "U_PERCENT");
        ManagementCore::Set(soil, "ORGANIC_MATTER", organic, "U_PERCENT");
        ManagementCore::Set(soil, "NASIS_BULK_DENSITY_THIRD_BAR", density, "U_G_P_CM3");
    }
    CResMASCValsObj& SetUpMasc() { return SetUpMasc(state, residues); }
    /// MASC set up on the state and list given, with the fixture's controls and parameters.
    CResMASCValsObj& SetUpMasc(CSegStateVars& state, CResiduePtrArray& residues) {
        // Inside this overload state and residues are the parameters and hide the members of the
        // same names, whereas params is still the fixture's and is shared by all calls.
        state.layerCount = kLayers;
        state.dayCount = 5;
        // Starts from defaults, so a loop that sets up several cases carries nothing over from the
        // case before.
        params = ResMascParams();
        ResMascSource source;
        source.soil = soil;
        source.smallDiameter = 0.03;
        source.largeDiameter = 0.4;
        // An EXPECT and not an ASSERT, because a fatal assertion returns without a value and so
        // cannot stand in a function that returns a reference.
        EXPECT_TRUE(ResMascSetUp(state, residues, controls, source, params));
        for (CFloatArray* array : {&state.largeBirth, &state.largeDeath, &state.largeNetDeathInTillage,
                                   &state.largeDestruction, &state.smallBirth, &state.smallDestruction}) {
            // These hold one value per simulated day and are indexed with state.dayIndex, so a
            // test may move the index up to dayCount - 1.
            array->SetSize(state.dayCount);
            FloatArrayFill(*array, 0);
        }
        for (CFloatArray* array : {&state.bulkDensityTerms, &state.largeFractions,
                                   &state.resDay.mascResidueInput, &state.resDay.mascRootInput}) {
            // These hold one value per position, the two surface positions included, and start at
            // zero so that a test sets only the inputs it needs.
            array->SetSize(kLayers);
            FloatArrayFill(*array, 0);
        }
        return *state.mascRecord->masc;
    }
    void Day(double limit = 1) { Day(state, residues, limit); }
    void Day(CSegStateVars& state, CResiduePtrArray& residues, double limit = 1) {
        // Runs a single turnover with the fixture's params. It needs an earlier SetUpMasc on the
        // same state and does not advance dayIndex; the tests do that themselves.
        ResDecompDay day;
        day.limit = limit;
        day.masc = &params;
        ResMascTurnover(state, residues, day);
    }
};

TEST_F(ResMascTest, TheSetUpSplitsEachLayersSoilIntoTheThreeClassesAndLeavesTheSurfaceEmpty) {
    CResMASCValsObj& masc = SetUpMasc();
    EXPECT_EQ(state.mascDo, 1);
    EXPECT_EQ(state.mascTopLayer, 2);
    EXPECT_EQ(state.mascBottomLayer, 7);
    EXPECT_EQ(params.impactLayers, 4) << "3.6 inches to the nearest layer";
    // With density 1.4 the layer weighs about 317259, of which 7931 is organic and 309327 mineral.
    // The texture shares apply to the mineral part only, so clay comes to about 61865.
    const double total = 1.4 * kLayerMass, organic = total * 0.025, mineral = total - organic;
    for (int j = 2; j < kLayers; ++j) {
        const CMascLAClass& free = *masc.freeClass;
        const CMascLAClass& varLen = *masc.varLenClass;
        // Clay in small aggregates is stored with the small class and is not part of the large
        // class's own clay, so the three places have to be added up.
        EXPECT_NEAR(free.clay[j] + free.freeSmall->clay[j] + varLen.clay[j], mineral * 0.2, 1e-6) << j;
        EXPECT_NEAR(free.silt[j] + free.freeSmall->silt[j] + varLen.silt[j], mineral * 0.6, 1e-6) << j;
        // Sand adds up to its full share without a small-aggregate term, unlike clay and silt.
        EXPECT_NEAR(free.sand[j] + varLen.sand[j], mineral * 0.2, 1e-6) << j;
        EXPECT_NEAR(MineralAll(masc, j), mineral, 1e-6) << j;
        EXPECT_NEAR(Organic(masc, j), organic, 1e-6) << j;
        EXPECT_EQ(MascLAComponentAt(*masc.excessClass, j, Mineral()), 0) << "the excess class starts empty";
        EXPECT_NEAR(state.mascRecord->mass[j], mineral, 1e-6);
        EXPECT_GT(varLen.clay[j], 0);
        EXPECT_GT(free.freeSmall->clay[j], 0);
    }
    // Positions 0 and 1 are the standing and flat residue, which hold no soil.
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(MineralAll(masc, j), 0) << j;
        EXPECT_EQ(Organic(masc, j), 0) << j;
        EXPECT_EQ(state.mascRecord->mass[j], 0) << j;
    }
    // The ratios: the small aggregates' to both second small classes, the large to VARLEN.
    EXPECT_GT(masc.freeClass->freeSmall->ratio, 0);
    // The excess class is still empty at this point, so its ratio cannot come from its own
    // contents and has to equal the free class's.
    EXPECT_EQ(masc.excessClass->freeSmall->ratio, masc.freeClass->freeSmall->ratio);
    // The ratio is organic matter per unit of mineral as found at set-up, checked in layer 3.
    EXPECT_NEAR(masc.varLenClass->ratio, masc.varLenClass->omOY[3] / MascLAComponentAt(*masc.varLenClass, 3, Mineral()),
                1e-12);
    // The depth weights follow the cumulative root fraction.
    ASSERT_EQ(state.depthWeights.GetSize(), kLayers);
    EXPECT_EQ(state.depthWeights[1], 0);
    // Position 3 is the second soil layer, from depth 1 to 2, hence the difference of the
    // cumulative fraction between those depths.
    EXPECT_NEAR(state.depthWeights[3], CumulativeDepthFraction(2) - CumulativeDepthFraction(1), 1e-15);
}

TEST_F(ResMascTest, ClayAboveHalfUsesHalfAndOutOfRangeDensitiesStandAt135) {
    // Clay 70 counts as 50, so the time is 8 * 50 + 100 = 500 years and the daily rate 1 / 182500.
    // Clay 30 stays as it is and gives 340 years.
    EXPECT_NEAR(ResMascDailyRate(8, 70, 100), 1 / ((8 * 50 + 100) * 365.0), 1e-18);
    EXPECT_NEAR(ResMascDailyRate(8, 30, 100), 1 / ((8 * 30 + 100) * 365.0), 1e-18);
    EXPECT_EQ(ResMascDailyRate(0, 30, 0), 0) << "no positive denominator, no turnover";
    // Here the denominator is negative, -1 * 30 + 10 = -20, which must give no turnover instead of
    // a negative rate.
    EXPECT_EQ(ResMascDailyRate(-1, 30, 10), 0);
    for (double density : {0.9, 2.7}) EXPECT_EQ(ResMascLayerSoilMass(density), 1.35 * kLayerMass) << density;
    // The limits 1.0 and 2.65 themselves still count as valid densities; only values outside them
    // are replaced by 1.35.
    for (double density : {1.0, 1.6, 2.65}) EXPECT_EQ(ResMascLayerSoilMass(density), density * kLayerMass) << density;
    // Clay 65 and density 2.7 both lie outside their ranges, so the same two rules are now checked
    // through the set-up. The rate for OY becomes 1 / ((2 * 50 + 20) * 365).
    Soil(65, 20, 2, 2.7);
    SetUpMasc();
    EXPECT_NEAR(params.rateG, 1 / ((8 * 50 + 100) * 365.0), 1e-18);
    EXPECT_NEAR(params.rateOY, 1 / ((2 * 50 + 20) * 365.0), 1e-18);
    EXPECT_NEAR(state.mascRecord->mass[4], 1.35 * kLayerMass * 0.98, 1e-6);
}

TEST_F(ResMascTest, ADaysTurnoverKeepsEachLayersMineralAndChangesOrganicMatterOnlyByItsInputsAndLosses) {
    CResMASCValsObj& masc = SetUpMasc();
    for (int j = 2; j < kLayers; ++j) {  // free small aggregates that a disturbance disrupts
        masc.freeClass->excessSmall->clay[j] = 100;
        masc.freeClass->excessSmall->silt[j] = 200;
    }
    // Day 1 is disturbed and lies between two quiet days, so the tillage losses have to appear on
    // that day and be gone again on the next.
    for (int day = 0; day < 3; ++day) {
        state.dayIndex = day;
        state.resDay.stir = day == 1 ? 20 : 0;
        state.resDay.depth = day == 1 ? 5 : 0;
        // Live roots are set but do not enter the expected input below: they must not add organic
        // matter to the balance.
        state.resDay.mascLiveRootInput = 1.65 * 800;
        std::vector<double> mineral, organic;
        double added = 0;
        for (int j = 0; j < kLayers; ++j) {
            // The inputs differ from layer to layer, 15 in layer 2 and 10 in layer 3, so that an
            // input booked with the wrong layer's weight would upset the sum.
            state.resDay.mascResidueInput[j] = j >= 2 ? 30.0 / j : 0;
            state.resDay.mascRootInput[j] = j >= 2 ? 12.0 / j : 0;
            mineral.push_back(MineralAll(masc, j));
            organic.push_back(Organic(masc, j));
            // The surface weight falls linearly over the four impact layers: 1, 0.75, 0.5 and 0.25
            // in layers 2 to 5, then 0. Layer 2 therefore adds 2 * 15 * 0.4 + 6 * 0.2 = 13.2.
            const double w = j >= 2 && j - 2 < 4 ? (4.0 - (j - 2)) / 4 : 0;
            if (j >= 2)
                added += (1 + w) * state.resDay.mascResidueInput[j] * controls.coeffJ +
                         state.resDay.mascRootInput[j] * controls.coeffK;
        }
        Day(0.8);
        double lost = 0, before = 0, after = 0;
        for (int j = 2; j < kLayers; ++j) {
            // Minerals are checked layer by layer, because turnover moves them between classes but
            // not between layers. The tolerance is relative, as a layer holds about 300000.
            EXPECT_NEAR(MineralAll(masc, j), mineral[j], 1e-6 * mineral[j]) << day << " " << j;
            // The decomposed amount is the day's own and not a running total; with a total, the
            // balance would fail from the second day on.
            for (const CMascLAClass* la : {masc.freeClass, masc.excessClass, masc.varLenClass}) lost += la->omDecomposed[j];
            before += organic[j];
            after += Organic(masc, j);
        }
        EXPECT_NEAR(after - before, added - lost, 1e-6) << day;
        EXPECT_GT(lost, 0);
    }
    EXPECT_GT(state.largeBirth[0], 0) << "large aggregates form";
    EXPECT_GT(state.largeDestruction[1], 0) << "the disturbed day destroys";
    EXPECT_GT(state.smallDestruction[1], 0);
    // The index moved on to day 2, so a zero here shows that the destruction follows the day's
    // STIR and does not carry over from day 1.
    EXPECT_EQ(state.largeDestruction[2], 0) << "no STIR, no tillage loss";
    EXPECT_EQ(state.smallDestruction[2], 0) << "and no disruption";
    for (int j = 2; j < kLayers; ++j) EXPECT_EQ(state.largeFractions[j], 0) << "bulk density off";
}

TEST_F(ResMascTest, TheSurfaceResidueCountsTwiceInTheFirstLayerOnlyWithAnImpactDepth) {
    struct Case {
        double impactDepth;
        double layer2, layer7;  ///< multiples of R J in the free OA of the layer
    };
    // A depth of 3.6 gives four impact layers, so layer 2 has weight 1 and counts twice while
    // layer 7 lies below them. A depth of 0.4 rounds to no layer and behaves like 0.
    for (const Case& c : {Case{3.6, 2, 1}, Case{0, 1, 1}, Case{0.4, 1, 1}}) {
        // These hide the fixture's members on purpose: each case needs a state and list to which
        // no earlier set-up has added a record.
        CSegStateVars state;
        CResiduePtrArray residues;
        // The controls must be set before SetUpMasc, which turns the depth into a number of
        // layers.
        controls.surfResImpactDepth = c.impactDepth;
        controls.coeffOA = 0;  // nothing of the input decomposes
        controls.coeffD = 0;   // and no large aggregates form to carry it off
        CResMASCValsObj& masc = SetUpMasc(state, residues);
        // No capacity anywhere: the input stays in the free class's OA.
        masc.freeClass->freeSmall->ratio = masc.varLenClass->ratio = 0;
        // Equal input in all soil layers, so a difference between layers 2 and 7 can only come
        // from the surface weight: 2 * 10 * 0.4 = 8 against 4.
        for (int j = 2; j < kLayers; ++j) state.resDay.mascResidueInput[j] = 10;
        Day(state, residues);
        EXPECT_NEAR(masc.freeClass->omOA[2], c.layer2 * 10 * controls.coeffJ, 1e-9) << c.impactDepth;
        EXPECT_NEAR(masc.freeClass->omOA[7], c.layer7 * 10 * controls.coeffJ, 1e-9) << c.impactDepth;
    }
}

TEST_F(ResMascTest, FreeSmallAggregatesBreakDownByTheirRateOnADayWithoutDisturbance) {
    controls.coeffD = 0;  // no formation
    controls.coeffE = 0;  // no natural loss: no large aggregates move
    CResMASCValsObj& masc = SetUpMasc();
    // Give the free class's first small class some aggregates to break down.
    for (int j = 2; j < kLayers; ++j) {
        masc.freeClass->excessSmall->clay[j] = 300;
        masc.freeClass->excessSmall->silt[j] = 700;
    }
    // A depth is set but STIR is zero: the depth alone must not cause any destruction.
    state.resDay.stir = 0;
    state.resDay.depth = 6;
    Day(0.5);
    // With clay 20 the time is 8 * 20 + 100 = 260 years, so at a limit of 0.5 only about 0.0053 of
    // the 1000 breaks down. The limit scales the exponent, not the finished loss.
    const double fG = 1 - std::exp(-params.rateG * 0.5);
    EXPECT_NEAR(MascSAComponentAt(*masc.freeClass->excessSmall, 3, Mineral()), 1000 * (1 - fG), 1e-9);
    EXPECT_EQ(state.largeDestruction[0], 0);
    EXPECT_EQ(state.smallDestruction[0], 0);
    // With a disturbance the disruption d1 = I STIR m_S joins it in the disturbed layers.
    for (int j = 2; j < kLayers; ++j) {
        masc.freeClass->excessSmall->clay[j] = 300;
        masc.freeClass->excessSmall->silt[j] = 700;
    }
    state.resDay.stir = 10;
    state.resDay.depth = 2;
    // Moves to a new day so that the destruction of the disturbed day is stored apart from the
    // zeros checked for day 0.
    state.dayIndex = 1;
    Day(0.5);
    // The disruption is 0.0005 * 10 * 1000 = 5. Both losses are taken from the 1000 present at the
    // start and added; neither works on what the other leaves.
    EXPECT_NEAR(MascSAComponentAt(*masc.freeClass->excessSmall, 3, Mineral()),
                1000 - (controls.coeffI * 10 * 1000 + fG * 1000), 1e-9) << "a disturbed layer";
    // A depth of 2 covers positions 2 and 3, so position 4 loses only what its rate takes.
    EXPECT_NEAR(MascSAComponentAt(*masc.freeClass->excessSmall, 4, Mineral()), 1000 * (1 - fG), 1e-9)
        << "below the depth";
    // Two disturbed layers of 5 each make 10. The breakdown by the rate is not part of this sum.
    EXPECT_NEAR(state.smallDestruction[1], 2 * controls.coeffI * 10 * 1000, 1e-9) << "layers 2 and 3";
}

TEST_F(ResMascTest, FormationBelowTheLossesBreaksExcessAggregatesIntoTheFreeClass) {
    controls.coeffD = 0;
    controls.coeffE = 0.05;
    controls.coeffF = 0;  // the excess small class neither forms ...
    controls.gSlope = controls.gOffsetYears = 0;  // ... nor breaks down (reported once)
    // Must exist before the set-up, since that is where the rate of zero is found and reported.
    testenv::MessageCapture messages;
    CResMASCValsObj& masc = SetUpMasc();
    EXPECT_EQ(params.rateG, 0);
    int told = 0;
    for (const auto& asked : testenv::MessageCapture::asked) told += asked.text == "MB_RES_MASC_RATE_NOT_POSITIVE";
    EXPECT_EQ(told, 1);
    // The excess class starts empty, so 5000 of mineral is moved into it from the free class to
    // give the natural loss something to act on.
    for (int j = 2; j < kLayers; ++j) MascLATransferLayer(j, *masc.freeClass, 5000, *masc.excessClass);
    const double excessBefore = MascLAComponentAt(*masc.excessClass, 3, Mineral());
    const double freeBefore = MascLAComponentAt(*masc.freeClass, 3, Mineral());
    ASSERT_NEAR(excessBefore, 5000, 1e-6);
    Day();
    // A limit of 1 and a rate of 0.05 break down about 243.85 of the 5000, and the free class must
    // gain exactly what the excess class loses.
    const double loss = (1 - std::exp(-0.05)) * excessBefore;
    EXPECT_NEAR(MascLAComponentAt(*masc.excessClass, 3, Mineral()), excessBefore - loss, 1e-6);
    EXPECT_NEAR(MascLAComponentAt(*masc.freeClass, 3, Mineral()), freeBefore + loss, 1e-6);
    EXPECT_NEAR(state.largeDeath[0], 6 * loss, 1e-6) << "accounting layers 2 to 7 of the 5000 each";
    EXPECT_EQ(state.largeBirth[0], 0);
    // The net death within the till depth: max(burial depth, management depth) = 4 layers.
    EXPECT_NEAR(state.largeNetDeathInTillage[0], 4 * loss, 1e-6);
}

TEST_F(ResMascTest, ALayerWithoutMineralMovesNothingAndAFullSmallClassTakesNothing) {
    controls.gSlope = controls.gOffsetYears = 0;  // no small-aggregate losses
    controls.coeffD = 0;                          // no large aggregates form
    CResMASCValsObj& masc = SetUpMasc();
    // Layer 5 loses its minerals in all classes but keeps its organic matter, the case in which a
    // ratio to the mineral mass would divide by zero. The null checks allow for a class without
    // small aggregates.
    for (CMascLAClass* la : {masc.freeClass, masc.excessClass, masc.varLenClass}) {
        la->clay[5] = la->silt[5] = la->sand[5] = 0;
        if (la->excessSmall) la->excessSmall->clay[5] = la->excessSmall->silt[5] = 0;
        if (la->freeSmall) la->freeSmall->clay[5] = la->freeSmall->silt[5] = 0;
    }
    // Layer 3: the free second small class is at its capacity, VARLEN too.
    CMascSAClass& fsa = *masc.freeClass->freeSmall;
    // Capacity is the ratio times the class's mineral mass, so this fills the class exactly and
    // leaves no room for the day's input.
    fsa.omOO[3] = fsa.ratio * MascSAComponentAt(fsa, 3, Mineral());
    const double fsaBefore = fsa.omOO[3];
    // A ratio of zero gives VARLEN no capacity whatever its mineral mass, so the free class's OA
    // is the only place left for the input.
    masc.varLenClass->ratio = 0;
    params.coeffOA = 0;
    for (int j = 2; j < kLayers; ++j) state.resDay.mascResidueInput[j] = 10;
    Day();
    EXPECT_EQ(MineralAll(masc, 5), 0);
    EXPECT_TRUE(std::isfinite(Organic(masc, 5)));
    EXPECT_NEAR(fsa.omOO[3], fsaBefore, 1e-9) << "a full class takes nothing";
    // That is 1.75 * 10 * 0.4 = 7. Nothing of it decomposes, because params.coeffOA was set to
    // zero after the set-up.
    EXPECT_NEAR(masc.freeClass->omOA[3], (1 + 0.75) * 10 * controls.coeffJ, 1e-9)
        << "the input stays in the free OA (w = 3/4 in layer 3)";
}

TEST_F(ResMascTest, TheDaysSumsAddUpAndAnEmptyTopLayerOrZeroCoefficientsStayFinite) {
    CResMASCValsObj& masc = SetUpMasc();
    state.resDay.mascLiveRootInput = 1000;
    Day();
    double slots[kOutCount] = {};
    // One block for all layer slots, 5 days by 10 layers each. It is filled with -5 so that
    // positions the sums leave alone can be told from computed zeros.
    std::vector<double> columns(static_cast<size_t>(kLayerCount) * 5 * kLayers, -5);
    ResLayerColumn layers[kLayerCount];
    for (int slot = 0; slot < kLayerCount; ++slot) layers[slot] = ResLayerColumn{&columns[static_cast<size_t>(slot) * 5 * kLayers], 5};
    ResMascPoolSums(state, *state.mascRecord, slots, layers, params);
    const double* out = slots + kOutMascFirst;
    double fractions = 0;
    for (int k = 0; k < 7; ++k) fractions += out[k];
    EXPECT_NEAR(fractions, 1, 1e-12) << "the top layer's seven shares";
    EXPECT_NEAR(out[36], out[28] + out[30] + out[32] + out[34], 1e-9);
    // The sums give the organic share as a fraction and ResMascOrganicPercent gives percent, hence
    // the factor of 100.
    EXPECT_NEAR(out[37] * 100, ResMascOrganicPercent(state), 1e-9) << "the equilibrium value";
    EXPECT_GT(out[37], 0.01);
    // The share is capped at 1 - out[4] before it is used. A share of 0 would give 0.4 and a share
    // of 1 would give 4.4.
    EXPECT_NEAR(out[8], (std::min(out[6], 1 - out[4]) * 10 + 1) * 0.4, 1e-12);
    EXPECT_NEAR(layers[kLayerMascFreeClay].At(0, 4), masc.freeClass->clay[4], 1e-9);
    EXPECT_EQ(layers[kLayerMascFreeClay].At(0, 1), -5) << "the surface positions are not MASC's";
    // An empty top layer: every top-layer value 0, nothing infinite.
    for (CMascLAClass* la : {masc.freeClass, masc.excessClass, masc.varLenClass}) {
        la->clay[2] = la->silt[2] = la->sand[2] = 0;
        if (la->excessSmall) la->excessSmall->clay[2] = la->excessSmall->silt[2] = 0;
        if (la->freeSmall) la->freeSmall->clay[2] = la->freeSmall->silt[2] = 0;
    }
    // Cleared so that nothing from the first sums is left; out still points into the same array.
    std::fill(std::begin(slots), std::end(slots), 0.0);
    ResMascPoolSums(state, *state.mascRecord, slots, layers, params);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(out[k], 0) << k;
    for (int k = 0; k < kOutMascCount; ++k) EXPECT_TRUE(std::isfinite(out[k])) << k;
    for (int j = 2; j < kLayers; ++j) EXPECT_TRUE(std::isfinite(layers[kLayerFreeEsaDia].At(0, j))) << j;
    // Coefficients of 0: rates of 0, a day that changes nothing infinite.
    controls = CMASCControlsClass();
    // Default coefficients with only the calculation switched on. A separate state and list keep
    // the record of the set-up above out of this run.
    controls.doCalc = 1;
    CSegStateVars bare;
    CResiduePtrArray list;
    CResMASCValsObj& zero = SetUpMasc(bare, list);
    Day(bare, list);
    // A single sum per layer is enough, because a NaN or an infinity in either part makes the sum
    // non-finite as well.
    for (int j = 2; j < kLayers; ++j) EXPECT_TRUE(std::isfinite(Organic(zero, j) + MineralAll(zero, j))) << j;
}

TEST_F(ResMascTest, TheLargeAggregateFractionFollowsItsMethodAndAWholeVarlenLayerGivesNoDivision) {
    struct Case {
        ResAggMethod method;
        double fraction;  ///< in the layer whose mineral VARLEN holds whole
    };
    for (const Case& c : {Case{ResAggMethod::kA, 1}, Case{ResAggMethod::kB, 0}, Case{ResAggMethod::kC, 0},
                          Case{ResAggMethod::kNone, 0}}) {
        CSegStateVars state;
        CResiduePtrArray residues;
        controls.coeffD = 0;  // nothing forms
        CResMASCValsObj& masc = SetUpMasc(state, residues);
        // The fractions are worked out only while the bulk-density accounting is on; with it off
        // they stay at the zeros SetUpMasc filled in.
        state.resDay.bulkDensity = 1;
        // Set directly on params after the set-up, which starts them from defaults and so would
        // discard an earlier choice.
        params.aggMethod = c.method;
        CMascLAClass& varLen = *masc.varLenClass;
        for (CMascLAClass* la : {masc.freeClass, masc.excessClass}) {
            la->clay[4] = la->silt[4] = la->sand[4] = 0;
            for (CMascSAClass* small : {la->excessSmall, la->freeSmall}) small->clay[4] = small->silt[4] = 0;
        }
        // All the layer's mineral goes in as clay, so that the VARLEN mass equals the record's
        // mass without rounding and the fraction can be compared exactly.
        varLen.clay[4] = state.mascRecord->mass[4];
        varLen.silt[4] = varLen.sand[4] = 0;
        Day(state, residues);
        EXPECT_EQ(state.largeFractions[4], c.fraction) << static_cast<int>(c.method);
        // Layer 3 keeps the split of the set-up and so checks the ordinary case beside the extreme
        // one in layer 4.
        const double mV = MascLAComponentAt(varLen, 3, Mineral()), whole = state.mascRecord->mass[3];
        // Elsewhere no excess aggregates have formed: A counts VARLEN, B and C count none.
        EXPECT_NEAR(state.largeFractions[3], c.method == ResAggMethod::kA ? mV / whole : 0, 1e-12)
            << static_cast<int>(c.method);
    }
}

TEST_F(ResMascTest, TheCombinationFormReadsTheMascObjectAndSetsTheRatiosAsTheSegmentFormDoes) {
    CFileObj* slope = catalog.File("profiles\\masc");
    ASSERT_NE(slope, nullptr);
    CSubObj* object = ManagementCore::Param(slope, "SLOPE_MASC_OBJ_PTR")->GetObj(0);
    ASSERT_NE(object, nullptr);
    // The values are then entered in steps, with a run after each: first the calculation is
    // switched on, then the source of the coefficients is chosen, and only then are single
    // coefficients set.
    catalog.core.SetState(DLLSTATE_APPRUNNING);
    ASSERT_EQ(ManagementCore::Param(object, "MASC_DO_CALC")->DoCmdSetStr("Yes", 0, 0, -2, nullptr), 1);
    catalog.Run();
    ASSERT_EQ(ManagementCore::Param(object, "MASC_CONTROL_COEFF")->DoCmdSetStr("MASC_CONTROL_COEFF_SUB_OBJ", 0, 0, -2, nullptr),
              1);
    catalog.Run();
    ASSERT_EQ(ManagementCore::Param(object, "MASC_COEFF_J")->DoCmdSetStr("0.35", 0, 0, -2, nullptr), 1);
    ASSERT_EQ(ManagementCore::Param(object, "MASC_BOTTOM_LAYER_INCLUDE")->DoCmdSetStr("12", 0, 0, -2, nullptr), 1);
    catalog.Run();
    CMASCControlsClass loaded;
    ASSERT_EQ(loaded.Load(slope), 1);
    ASSERT_EQ(loaded.doCalc, 1);
    // The diameters keep their defaults here, unlike in SetUpMasc. Both forms get the same source,
    // so that does not affect the comparison.
    ResMascSource source;
    source.soil = soil;
    CSegStateVars segment, combo;
    segment.layerCount = combo.layerCount = kLayers;
    CResiduePtrArray segmentList, comboList;
    ResMascParams segmentParams, comboParams;
    ASSERT_TRUE(ResMascSetUp(segment, segmentList, loaded, source, segmentParams));
    ASSERT_TRUE(ResMascSetUpCombo(combo, comboList, object, source, comboParams));
    EXPECT_EQ(comboParams.coeffJ, 0.35);
    // Layer 12 becomes position 13 although the state has only 10 positions, so the bottom is not
    // cut back here; code that loops up to it must also respect layerCount.
    EXPECT_EQ(combo.mascBottomLayer, 13);
    EXPECT_EQ(comboParams.maxManDepth, 4) << "the combination's management depth";
    // The list mixes coefficients read directly with rates derived from clay, so both the reading
    // and the derivation are compared between the two forms.
    for (double ResMascParams::*member : {&ResMascParams::coeffA, &ResMascParams::coeffE, &ResMascParams::coeffJ,
                                          &ResMascParams::rateG, &ResMascParams::rateOY, &ResMascParams::largeSizeMult})
        EXPECT_EQ(comboParams.*member, segmentParams.*member);
    EXPECT_EQ(comboParams.impactLayers, segmentParams.impactLayers);
    const CResMASCValsObj& a = *segment.mascRecord->masc;
    const CResMASCValsObj& b = *combo.mascRecord->masc;
    EXPECT_GT(b.freeClass->freeSmall->ratio, 0) << "the second small classes have capacity";
    EXPECT_EQ(b.excessClass->freeSmall->ratio, a.excessClass->freeSmall->ratio);
    EXPECT_GT(b.varLenClass->ratio, 0);
    // Compared exactly, as both forms must split the same soil by the same arithmetic.
    for (int j = 0; j < kLayers; ++j) EXPECT_EQ(MineralAll(b, j), MineralAll(a, j)) << j;
    // Off, nothing is made.
    ASSERT_EQ(ManagementCore::Param(object, "MASC_DO_CALC")->DoCmdSetStr("No", 0, 0, -2, nullptr), 1);
    CSegStateVars off;
    CResiduePtrArray none;
    // Switched off, the set-up returns false, adds no record to the list and leaves mascDo at
    // zero.
    EXPECT_FALSE(ResMascSetUpCombo(off, none, object, source, comboParams));
    EXPECT_EQ(none.GetSize(), 0);
    EXPECT_EQ(off.mascDo, 0);
}

TEST_F(ResMascTest, WithoutMascTheBiomassTermIsTheDaysOwnAndTheFractionStartsByItsMethod) {
    CBDControlsClass bd;
    bd.doCalc = 1;
    bd.aggAdjMethod = "BULK_DENSITY_AGG_ADJ_METHOD_A";
    ASSERT_TRUE(ResBulkDensitySetUp(state, bd, soil, params));
    EXPECT_EQ(state.resDay.bulkDensity, 1);
    EXPECT_EQ(state.mascDo, 0);
    EXPECT_GT(params.initialLargeFraction, 0) << "f[large] for method A";
    for (const char* method : {"BULK_DENSITY_AGG_ADJ_METHOD_B", "BULK_DENSITY_AGG_ADJ_METHOD_C"}) {
        CSegStateVars other;
        // New params and a new state for each method, so the fraction cannot be left over from
        // method A.
        ResMascParams none;
        bd.aggAdjMethod = method;
        ASSERT_TRUE(ResBulkDensitySetUp(other, bd, soil, none));
        EXPECT_EQ(none.initialLargeFraction, 0) << method;
    }
    // Two days of one buried record: the term of layer 3 is each day's c_B d + w 1.65 roots c_C.
    state.layerCount = kLayers;
    state.bulkDensityCoeffB = 5;
    params.coeffC = 0.3;
    state.bulkDensityTerms.SetSize(kLayers);
    FloatArrayFill(state.bulkDensityTerms, 0);
    auto record = std::make_unique<CResidue>("NORMAL", kLayers);
    record->densityClass = "RES_DEN_NORMAL";
    // Both rates are set because this record does not go through whatever normally fills
    // decompInUse; the expected loss below uses 0.05 a day.
    record->subsurfaceDecomp = record->decompInUse = 0.05;
    record->mass[3] = 1000;
    residues.Add(std::move(record));
    ResDecompDay day;
    day.masc = &params;
    double mass = 1000;
    for (int d = 0; d < 2; ++d) {
        state.dayIndex = d;
        // The live roots drop from 660 to 165 between the days, so a term that kept the first
        // day's value would show on the second.
        state.resDay.mascLiveRootInput = 1.65 * (d == 0 ? 400 : 100);
        ResDailyDecomp(nullptr, day, state, residues);
        // Day 0 decomposes about 48.77 of 1000 and day 1 about 46.39 of the 951.23 left, which is
        // why mass is carried along in the loop.
        const double decomposed = mass * (1 - std::exp(-0.05));
        mass -= decomposed;
        // The decomposition part is about 243.9 on day 0 and 232.0 on day 1. The array is not
        // cleared between the days, so the step itself must replace the old term and not add to
        // it.
        EXPECT_NEAR(state.bulkDensityTerms[3], 5 * decomposed + state.depthWeights[3] * state.resDay.mascLiveRootInput * 0.3,
                    1e-9)
            << d;
    }
}

}  // namespace
