// The daily decomposition of residue records: the limit each record's flags choose, the crop's
// own records held back within its annual days, decomposed flat residue kept by loose soil,
// standing residue falling as its stems decay, records that decompose away, the per-position
// output and the soil-carbon models' inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "science/residue/res_daily_decomp.h"

namespace {

// Runs ResDailyDecomp for single days on records built here and compares the masses with closed
// exponentials. Position 0 is standing residue, 1 is flat and 2 onward are the buried layers.
// Record puts a record in the list, a test sets its flags and the state's pointers, and Run passes
// the day's limits. The results come back in the masses, the totals, the state's carbon inputs
// and, if asked for, the layer output. The state's pointers refer to records owned by the list, so
// they must be set again or cleared when the list is emptied.
constexpr int kLayers = 8;

struct ResDailyDecompTest : ::testing::Test {
    CSegStateVars state;
    CResiduePtrArray residues;

    void SetUp() override {
        state.layerCount = kLayers;
        // Reset both before and after each test, so that neither an earlier test nor this one
        // leaves its calls to the next.
        ResCarbonCallsReset();
    }
    void TearDown() override { ResCarbonCallsReset(); }

    // The masses fill the positions from 0 on, and there may be no more of them than kLayers.
    CResidue& Record(std::vector<double> masses, double ks = 0.02, double kb = 0.01,
                     const char* density = "RES_DEN_NORMAL") {
        auto made = std::make_unique<CResidue>("NORMAL", kLayers);
        made->densityClass = density;
        made->residueClass = "RES_WHEAT";
        made->surfaceDecomp = ks;
        made->subsurfaceDecomp = kb;
        for (size_t i = 0; i < masses.size(); ++i) made->mass[static_cast<int>(i)] = masses[i];
        // Taken before the move, which leaves the local pointer empty. The record itself stays
        // where it is, so the reference holds as long as the list keeps the record.
        CResidue& record = *made;
        residues.Add(std::move(made));
        return record;
    }
    ResDecompTotals Run(double limit, double density = 1, const ResLayerColumn* layer = nullptr) {
        ResDecompDay day;
        day.limit = limit;
        // Unlike each other and unlike the limits the tests pass in, so a wrong choice of limit
        // shows in the masses.
        day.temperatureLimit = 0.5;
        day.moistureLimit = 0.25;
        day.density = density;
        return ResDailyDecomp(layer, day, state, residues);
    }
};

/// The Part's closed form of the standing share of the remaining stems.
double StemShare(double x) {
    // The two pieces meet at x = 0.5, where both give 0.34; at x = 1 the second gives 0.34 + 1.02
    // - 0.06 - 0.3 = 1.
    if (x <= 0.5) return 0.34 * std::pow(2 * x, 3);
    const double u = 2 * x - 1;
    return 0.34 + 1.02 * u - 0.06 * u * u - 0.3 * u * u * u;
}

TEST_F(ResDailyDecompTest, EachRecordDecaysUnderTheLimitItsFlagsChoose) {
    const struct {
        int temperature, moisture;
        double limit;
    } cases[] = {{1, 1, 0.8}, {-1, -1, 0.8}, {1, 0, 0.5}, {0, 1, 0.25}, {0, 0, 1.0}};
    // Both flags set, or both at -1, take the day's own limit of 0.8; one flag takes its single
    // limit; with both at 0 the rate is not reduced. For 1/0 the flat 1000 becomes 1000 *
    // exp(-0.015), about 985.1.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.temperature << "/" << c.moisture);
        // A fresh list for each case; otherwise the records of earlier cases would go on decaying
        // beside the new one.
        residues = CResiduePtrArray();
        CResidue& record = Record({0, 1000, 500, 500, 200}, 0.03, 0.02);
        record.useTempLimit = c.temperature;
        record.useMoistureLimit = c.moisture;
        Run(0.8);
        EXPECT_NEAR(record.mass[1], 1000 * std::exp(-0.03 * c.limit), 1e-9);
        EXPECT_NEAR(record.mass[2], 500 * std::exp(-0.02 * c.limit), 1e-9);
        EXPECT_NEAR(record.mass[4], 200 * std::exp(-0.02 * c.limit), 1e-9);
    }
}

TEST_F(ResDailyDecompTest, ADirectlyEnteredCropsOwnRecordsKeepStandingAndDeepMassWithinItsAnnualDays) {
    CResidue& crop = Record({800, 400, 300, 300, 300}, 0.05, 0.03);
    state.newCropRecord = &crop;
    // Day 20 lies within the 120 annual days. Together with the zero below and the crop pointer
    // above, this is what holds the standing and deep mass back.
    state.daysSinceGrowth = 20;
    state.resDay.cropAnnualDays = 120;
    state.resDay.valuesNotEnteredDirectly = 0;
    Run(1);
    EXPECT_EQ(crop.mass[0], 800) << "standing neither decays nor falls";
    EXPECT_EQ(crop.stemFractionRemaining, 1.0);
    EXPECT_NEAR(crop.mass[1], 400 * std::exp(-0.05), 1e-9);
    EXPECT_NEAR(crop.mass[2], 300 * std::exp(-0.03), 1e-9);
    EXPECT_NEAR(crop.mass[3], 300 * std::exp(-0.03), 1e-9);
    EXPECT_EQ(crop.mass[4], 300) << "below the first two buried layers nothing decays";

    // Past its annual days, or with values not entered directly, everything decays.
    for (int variant : {0, 1}) {
        // This destroys the previous crop record, so the state's pointer must move to the new one
        // before the next run.
        residues = CResiduePtrArray();
        CResidue& later = Record({800, 0, 0, 0, 300}, 0.05, 0.03);
        state.newCropRecord = &later;
        // Variant 0 breaks the day condition, one day past 120, and variant 1 breaks the entry
        // condition. Either alone is enough to let everything decay.
        state.daysSinceGrowth = variant ? 20 : 121;
        state.resDay.valuesNotEnteredDirectly = variant;
        Run(1);
        EXPECT_LT(later.mass[0], 800) << variant;
        EXPECT_NEAR(later.mass[4], 300 * std::exp(-0.03), 1e-9) << variant;
    }
}

TEST_F(ResDailyDecompTest, StandingResidueDecaysAndFallsByItsStems) {
    CResidue& record = Record({1000, 100});
    record.standingDecompFraction = 0.4;
    record.stemDecompMult = 0.6;
    record.stemFractionRemaining = 0.8;
    const double ks = 0.02, f = 0.7;
    const ResDecompTotals totals = Run(f);
    const double r = std::exp(-ks * f);
    // Only 0.4 of the standing mass takes part in the decay: r is about 0.9861, so 994.4 of 1000
    // is left before any stem falls.
    const double s1 = (1 - 0.4 * (1 - r)) * 1000;
    const double x1 = (1 - 0.6 * (1 - r)) * 0.8;
    // The fall is the relative drop of the stem share, 0.8656 to 0.8572, applied to the mass
    // before the day's decay: about 9.7. Using the decayed 994.4 here would not match.
    const double fallen = (StemShare(0.8) - StemShare(x1)) / StemShare(0.8) * 1000;
    EXPECT_NEAR(record.stemFractionRemaining, x1, 1e-12);
    EXPECT_NEAR(record.mass[0], s1 - fallen, 1e-9);
    EXPECT_NEAR(totals.standingFall, fallen, 1e-9);
    EXPECT_NEAR(record.mass[1], 100 * r + fallen, 1e-9) << "the fallen residue lies flat, undecayed today";
    // The points cover both pieces of the curve, their joint at 0.5 and both ends.
    for (double x : {0.0, 0.1, 0.25, 0.5, 0.6, 0.9, 1.0}) EXPECT_NEAR(ResStandingStemShare(x), StemShare(x), 1e-12) << x;
}

TEST_F(ResDailyDecompTest, TheFallIsAtMostWhatStandsAfterTheDaysDecay) {
    // The largest coefficient and limit, the standing fraction and stem multiplier at their
    // catalog defaults: the stems' share gives a fall above what still stands.
    CResidue& record = Record({1000}, 1);
    record.standingDecompFraction = 0.3;
    record.stemDecompMult = 1;
    const ResDecompTotals totals = Run(1);
    // About 189.6 decomposes, so 810.4 still stands. The stem share falls from 1 to 0.135 and
    // would fell 864.6, which would leave a negative standing mass without the limit.
    const double decomposed = 0.3 * (1 - std::exp(-1.0)) * 1000;
    ASSERT_GT((1 - StemShare(std::exp(-1.0))) * 1000, 1000 - decomposed) << "the stems alone would fell more";
    EXPECT_GE(record.mass[0], 0);
    EXPECT_NEAR(totals.standingFall, 1000 - decomposed, 1e-9);
    // The balance must close: what stands, what fell and what decomposed make up the original
    // 1000.
    EXPECT_NEAR(record.mass[0] + totals.standingFall + decomposed, 1000, 1e-9);
    EXPECT_NEAR(record.mass[1], totals.standingFall, 1e-9) << "what fell lies flat";
}

TEST_F(ResDailyDecompTest, LooseSoilKeepsAShareOfTheDecomposedFlatResidue) {
    state.resDay.humusDecayFrac = 0.4;
    // A buried rate of 0 keeps the humus from decaying, so a change in its layers can come only
    // from the residue it receives.
    CResidue& humus = Record({0, 0, 10, 10}, 0.02, 0.0, "RES_DEN_HUMUS");
    state.humusRecord = &humus;
    CResidue& straw = Record({0, 2000}, 0.05, 0.0);
    // D = 1 (settled soil): q = 0, nothing kept.
    ResDecompTotals totals = Run(1, 1.0);
    EXPECT_EQ(totals.flatToBuried, 0);
    EXPECT_EQ(humus.mass[2], 10);
    EXPECT_EQ(straw.mass[2], 0);

    // D = 0.8: q = (1 / 0.8 - 1) * 0.4 = 0.1 of the decomposed mass.
    const double before = straw.mass[1];
    totals = Run(1, 0.8);
    // About 92.8 decomposes and a tenth of it is kept, so t is 9.28 and each layer checked below
    // gains 4.64.
    const double t = (1 - std::exp(-0.05)) * before * 0.1;
    EXPECT_NEAR(totals.flatToBuried, 0.5 * t, 1e-9);
    for (int i : {2, 3}) {
        EXPECT_NEAR(humus.mass[i], 10 + 0.5 * t, 1e-9) << i;
        EXPECT_NEAR(straw.mass[i], 0.5 * t, 1e-9) << "the same half goes into the record's own layer " << i;
    }
    // The kept share reaches layers 2 and 3 and no deeper.
    EXPECT_EQ(straw.mass[4], 0);

    // PAM keeps nothing; a density of 0 gives q = 0.
    state.humusRecord = nullptr;
    // The humus pointer is cleared first, since emptying the list destroys the record it points
    // to.
    residues = CResiduePtrArray();
    CResidue& pam = Record({0, 2000}, 0.05, 0.0);
    pam.residueClass = "RES_PAM";
    EXPECT_EQ(Run(1, 0.5).flatToBuried, 0);
    // A density of 0 would mean dividing by zero in 1 / D, so it must be caught before q is
    // formed. The record is also PAM, which keeps nothing at any density.
    EXPECT_EQ(Run(1, 0.0).flatToBuried, 0);
}

TEST_F(ResDailyDecompTest, ARecordThatDecomposesAwayLeavesTheListTheSameDay) {
    // Falls to 0.01 * exp(-3), about 0.0005, far below the 0.1 at which an ordinary record is
    // dropped.
    CResidue& humus = Record({0, 0.01}, 3.0, 0, "RES_DEN_HUMUS");
    state.humusRecord = &humus;
    CResidue& root = Record({0, 0, 0.05}, 0, 1.0, "RES_DEN_ROOTS_ACTIVE");
    state.rootRecord = &root;
    const struct {
        const char* label;
        double flat, ks;
        bool pam, stays;
    } cases[] = {
        {"0.2 e^-1 = 0.074 is below 0.1", 0.2, 1.0, false, false},
        {"0.3 e^-1 = 0.110 is not", 0.3, 1.0, false, true},
        {"PAM keeps 0.074", 0.2, 1.0, true, true},
        {"PAM at 2e-4 e^-10 = 9e-9 goes", 2e-4, 10.0, true, false},
        {"PAM at 2e-4 e^-1 = 7.4e-5 stays", 2e-4, 1.0, true, true},
        {"PAM too small to decompose goes", 5e-5, 1.0, true, false},
    };
    // Holds the expected survivors in list order. Comparing addresses shows that the right records
    // stayed and that removal did not reorder them.
    std::vector<const CResidue*> kept = {&humus, &root};
    for (const auto& c : cases) {
        // The reference is used before the run only; afterwards some of these records no longer
        // exist.
        CResidue& record = Record({0, c.flat}, c.ks);
        if (c.pam) record.residueClass = "RES_PAM";
        if (c.stays) kept.push_back(&record);
    }
    Run(1);
    ASSERT_EQ(residues.GetSize(), static_cast<int>(kept.size()));
    for (int i = 0; i < residues.GetSize(); ++i) EXPECT_EQ(residues[i], kept[static_cast<size_t>(i)]) << i;
    // The first case has gone, so the second case moves up to index 2, right behind the humus and
    // the root.
    EXPECT_NEAR(residues[2]->mass[1], 0.3 * std::exp(-1.0), 1e-12);
    // The humus and root records stay however little they hold.
    EXPECT_LT(humus.mass[1], 1e-3);
}

TEST_F(ResDailyDecompTest, TheLayerOutputTakesEachPositionsDecomposedMassForTheFirstSegmentOnly) {
    Record({0, 1000, 400, 0, 0, 100}, 0.05, 0.02);
    Record({0, 500}, 0.01, 0.0);
    const int days = 3;
    // Filled with -7, so that an entry left alone can be told from one written as 0.
    std::vector<double> data(static_cast<size_t>(days * kLayers), -7);
    ResLayerColumn layer{data.data(), days};
    state.dayIndex = 1;
    Run(1, 1, &layer);
    // Both records count towards one position: 48.77 from the first and 4.98 from the second,
    // about 53.75.
    EXPECT_NEAR(layer.At(1, 1), 1000 * (1 - std::exp(-0.05)) + 500 * (1 - std::exp(-0.01)), 1e-9);
    EXPECT_NEAR(layer.At(1, 2), 400 * (1 - std::exp(-0.02)), 1e-9);
    EXPECT_NEAR(layer.At(1, 5), 100 * (1 - std::exp(-0.02)), 1e-9);
    // Positions where nothing decomposed are written as 0 for the day and do not keep the -7.
    EXPECT_EQ(layer.At(1, 0), 0);
    EXPECT_EQ(layer.At(1, 3), 0);
    EXPECT_EQ(layer.At(0, 1), -7) << "other days are untouched";

    // The masses still decay for another segment, but its run must leave the output array alone.
    state.segment = 1;
    std::vector<double> other(static_cast<size_t>(days * kLayers), -7);
    ResLayerColumn second{other.data(), days};
    Run(1, 1, &second);
    EXPECT_EQ(other, std::vector<double>(other.size(), -7));
}

TEST_F(ResDailyDecompTest, TheCarbonModelsTakeTheirShareOfEachDecomposedMass) {
    state.rothc = 1;
    state.mascDo = 1;
    // A ratio of 3 parts CO2 to 1 part kept gives 3 / 4, so a quarter goes on to the pools.
    state.rothcCo2Ratio = 3;  // co2 share 0.75
    state.rothcPortionToHumus = 0.6;
    auto hum = std::make_unique<CResidue>("ROTH_C", kLayers);
    auto bio = std::make_unique<CResidue>("ROTH_C", kLayers);
    // The plain pointers must be taken before the records are moved into the list, which empties
    // hum and bio.
    state.rothcHumusRecord = hum.get();
    state.rothcBiomassRecord = bio.get();
    hum->mass[2] = 50;  // the pools themselves do not decompose here
    residues.Add(std::move(hum));
    residues.Add(std::move(bio));
    CResidue& straw = Record({0, 0, 200}, 0.0, 0.1);
    straw.rothcCarbonPortion = 0.4;
    straw.rothcPortionToHumus = 0.5;
    CResidue& root = Record({0, 0, 0, 100}, 0.0, 0.0, "RES_DEN_ROOTS_ACTIVE");
    // Both of the root's own rates are 0, yet it decays by 0.2: the root record takes its rate
    // from this field.
    root.decompInUse = 0.2;
    state.rootRecord = &root;
    Run(1);
    // About 19.03 from the straw in layer 2 and 18.13 from the root in layer 3. The separate
    // layers keep the two sources apart in the checks below.
    const double d2 = 200 * (1 - std::exp(-0.1)), d3 = 100 * (1 - std::exp(-0.2));
    EXPECT_NEAR(state.resDay.mascResidueInput[2], d2, 1e-9);
    EXPECT_NEAR(state.resDay.mascRootInput[3], d3, 1e-9);
    const double c2 = 0.5 * 0.4 * d2;
    // The straw's 3.81 of carbon gives 2.85 as CO2. The root keeps its default portions, whose
    // product is 0.5, and adds 6.80.
    EXPECT_NEAR(state.resDay.rothcDayCo2, c2 * 0.75 + 0.5 * d3 * 0.75, 1e-9);
    // Of the quarter that is not CO2, 0.6 goes to the humus and 0.4 to the biomass, about 0.57 and
    // 0.38. The root's part goes to layer 3 and does not show here.
    EXPECT_NEAR(state.rothcHumusRecord->mass[2], 50 + c2 * 0.25 * 0.6, 1e-9);
    EXPECT_NEAR(state.rothcBiomassRecord->mass[2], c2 * 0.25 * 0.4, 1e-9);
}

}  // namespace
