// The aggregate accounting's results of a slope through the engine on the model catalog: the
// accounting-layer interlock, the net shares, the aggregate-size fit, the residue by layer
// and type, and the RothC limits; the daily amounts are held as inputs.
#include "science/soil/masc_results.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "framework/util/text_helpers.h"
#include "science/soil/masc_numeric.h"
#include "tests/science/soil/layer_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::LayerCore;
using testenv::MessageCapture;

// The arrays of seven names keep one order of classes: clay, silt, sand, FSA, FLA, ESA, ELA.
// Amounts and Place go by position alone, so a name moved in one array would pair amounts with the
// wrong shares. The places of this one are (day, segment).
const char* const kDepth[7] = {"SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_CLAY", "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_SILT",
                               "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_SAND", "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_FSA",
                               "SEG_SIM_DAY_MASC_ACCT_DEPTH_FLA",       "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_ESA",
                               "SEG_SIM_DAY_MASC_ACCT_DEPTH_ELA"};
// The same classes by (day, residue layer) instead of (day, segment).
const char* const kLayer[7] = {"RES_LAYER_SIM_DAY_MASC_FREE_CLAY", "RES_LAYER_SIM_DAY_MASC_FREE_SILT",
                               "RES_LAYER_SIM_DAY_MASC_FREE_SAND", "RES_LAYER_SIM_DAY_MASC_FREE_FSA",
                               "RES_LAYER_SIM_DAY_MASC_FLA",       "RES_LAYER_SIM_DAY_MASC_FREE_ESA",
                               "RES_LAYER_SIM_DAY_MASC_ELA"};
const char* const kDepthShare[7] = {
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_CLAY_FRAC", "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_SILT_FRAC",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_SAND_FRAC", "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_FSA_FRAC",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_FLA_FRAC",       "SEG_SIM_DAY_MASC_ACCT_DEPTH_FREE_ESA_FRAC",
    "SEG_SIM_DAY_MASC_ACCT_DEPTH_ELA_FRAC"};
// The last two names say SA and LA, but they hold the shares of the ESA and ELA amounts at
// positions 5 and 6 of kLayer.
const char* const kLayerShare[7] = {
    "RES_LAYER_SIM_DAY_MASC_FREE_CLAY_FRAC", "RES_LAYER_SIM_DAY_MASC_FREE_SILT_FRAC",
    "RES_LAYER_SIM_DAY_MASC_FREE_SAND_FRAC", "RES_LAYER_SIM_DAY_MASC_FREE_FSA_FRAC",
    "RES_LAYER_SIM_DAY_MASC_FLA_FRAC",       "RES_LAYER_SIM_DAY_MASC_SA_FRAC",
    "RES_LAYER_SIM_DAY_MASC_LA_FRAC"};
// Fit outputs in the order slope, intercept, median, share coarser than the check diameter; Median
// and Coarser pick positions 2 and 3. The last is a percentage in the catalog unit here and a
// fraction in the layer array.
const char* const kDepthFit[4] = {"SEG_SIM_DAY_MASC_ACCT_DEPTH_AGG_FIT_SLOPE", "SEG_SIM_DAY_MASC_ACCT_DEPTH_AGG_FIT_INT",
                                  "SEG_SIM_DAY_MASC_ACCT_DEPTH_AGG_FIT_MEDIAN", "SEG_SIM_DAY_MASC_ACCT_DEPTH_GT_CHECK_DIA"};
const char* const kLayerFit[4] = {"RES_LAYER_SIM_DAY_MASC_AGG_FIT_SLOPE", "RES_LAYER_SIM_DAY_MASC_AGG_FIT_INT",
                                  "RES_LAYER_SIM_DAY_MASC_AGG_FIT_MEDIAN", "RES_LAYER_SIM_DAY_MASC_GT_CHECK_DIA"};

/// A slope of two segments on one management whose aggregate amounts are held as inputs.
struct MascResults : ::testing::Test {
    LayerCore catalog;
    MessageCapture messages;
    CFileObj* slope = nullptr;
    CSubObj* masc = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.Operation("disk", {4});
        catalog.Management("shallow", {"disk"});
        slope = catalog.Slope("masc", {"shallow", "shallow"}, 3);
        masc = LayerCore::Sub(slope, "SLOPE_MASC_OBJ_PTR");
        // The amounts are cut off from their calculation before the first run, so that no run can
        // write over what a test puts in.
        for (const char* name : kDepth) Hold(name);
        for (const char* name : kLayer) Hold(name);
        catalog.Run();  // the day axis and the residue layers take their sizes
    }
    void Hold(const char* name) {
        CAttr* attr = LayerCore::Param(slope, name);
        attr->SetCalcFn("");  // the residue calculation writes these
        attr->SetCustom(true);
    }
    /// The seven amounts of a place (day, column), in the catalog unit, told as changed.
    void Amounts(const char* const (&names)[7], int day, int column, const std::vector<double>& amounts) {
        // Stores first and then queues the dependants, parameter by parameter. Nothing is
        // recalculated here, so a test has to call catalog.Run() before it reads a result. The
        // vector must hold seven values, as it is indexed without a check.
        for (int k = 0; k < 7; ++k) {
            CAttr* attr = LayerCore::Param(slope, names[k]);
            ASSERT_GE(attr->SetFloat(amounts[k], day, column, kVariantInterval, nullptr), 0) << names[k];
            attr->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
            attr->Changed(0);
        }
    }
    double At(const char* name, int day, int column, const char* unit = nullptr) {
        // Without a unit the value comes in the catalog's own, so a share of 0.1 reads as 10;
        // tests that need the fraction pass U_FRACTION.
        return LayerCore::Param(slope, name)->GetFloat(day, column, kVariantInterval, unit);
    }
    std::vector<double> Place(const char* const (&names)[7], int day, int column, const char* unit = nullptr) {
        std::vector<double> values;
        for (const char* name : names) values.push_back(At(name, day, column, unit));
        return values;
    }
    std::vector<double> Fit(const char* const (&names)[4], int day, int column) {
        std::vector<double> values;
        for (const char* name : names) values.push_back(At(name, day, column));
        return values;
    }
    void Edit(CSubObj* object, const char* name, const char* text) {
        // Goes through the command a user's edit takes, with its validation, where 1 means stored.
        // A refused edit fails the test and leaves this method before the run.
        ASSERT_EQ(LayerCore::Param(object, name)->DoCmdSetStr(text, 0, 0, -2, nullptr), 1) << name << " " << text;
        catalog.Run();
    }
    int Layers() { return LayerCore::Param(slope, "SEG0_RES_LAYER")->GetSize(); }
};

TEST_F(MascResults, EitherEditMovesTheOtherAccountingLayerWhenTheyCross) {
    struct Step {
        const char* edited;
        const char* text;
        double top, bottom;
    };
    // The rows build on each other: each starts from the pair the row before it left, so their
    // order matters. The bottom of 12 in the second row, for instance, is the one the first row
    // pushed there.
    const Step steps[] = {
        {"MASC_TOP_LAYER_INCLUDE", "12", 12, 12},    // bottom 10 follows the top down
        {"MASC_TOP_LAYER_INCLUDE", "5", 5, 12},      // in order: the bottom stays
        {"MASC_BOTTOM_LAYER_INCLUDE", "3", 3, 3},    // top 5 follows the bottom up
        {"MASC_BOTTOM_LAYER_INCLUDE", "3", 3, 3},    // equal values stay
        {"MASC_TOP_LAYER_INCLUDE", "3", 3, 3},
        {"MASC_BOTTOM_LAYER_INCLUDE", "24", 3, 24},
    };
    Edit(masc, "MASC_DO_CALC", "Yes");  // the layers are editable while MASC is on
    for (const Step& step : steps) {
        // The result of the edit is not checked here, unlike in Edit; the pair of layers after the
        // run is what counts.
        LayerCore::Param(masc, step.edited)->DoCmdSetStr(step.text, 0, 0, -2, nullptr);
        catalog.Run();
        EXPECT_EQ(LayerCore::Param(masc, "MASC_TOP_LAYER_INCLUDE")->GetFloat(0, 0, kVariantInterval, nullptr), step.top);
        EXPECT_EQ(LayerCore::Param(masc, "MASC_BOTTOM_LAYER_INCLUDE")->GetFloat(0, 0, kVariantInterval, nullptr),
                  step.bottom)
            << step.edited << " " << step.text;
    }
    // A crossing is settled by moving the other layer, without asking the user.
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(MascResults, TheSharesOfTheAmountsByPlaceAndNoValueWithoutMass) {
    // Asking for the shares creates them, so they exist as dependants before the amounts are told
    // as changed.
    for (const char* name : kDepthShare) LayerCore::Param(slope, name);
    for (const char* name : kLayerShare) LayerCore::Param(slope, name);
    // The amounts add up to 10, so the ESA amount of 4 becomes 40 percent. The second segment gets
    // a different mix, which would show up if the columns were confused.
    Amounts(kDepth, 0, 0, {1, 1, 2, 0, 0, 4, 2});
    Amounts(kDepth, 0, 1, {0, 0, 0, 0, 0, 0, 5});
    // Day 1 needs mass in the accounting depth for its layers to have shares at all; the later
    // part of the test takes this mass away.
    Amounts(kDepth, 1, 0, {3, 1, 0, 0, 0, 0, 0});
    Amounts(kLayer, 0, 2, {2, 0, 0, 0, 0, 0, 2});
    Amounts(kLayer, 1, 2, {1, 1, 1, 1, 0, 0, 0});
    Amounts(kLayer, 0, 0, {1, 1, 1, 1, 1, 1, 1});  // above the soil: never a share
    catalog.Run();
    EXPECT_EQ(Place(kDepthShare, 0, 0), (std::vector<double>{10, 10, 20, 0, 0, 40, 20})) << "shown in percent";
    const std::vector<double> fractions = Place(kDepthShare, 0, 0, "U_FRACTION");
    EXPECT_NEAR(fractions[5], 0.4, 1e-12);
    EXPECT_EQ(Place(kDepthShare, 0, 1), (std::vector<double>{0, 0, 0, 0, 0, 0, 100})) << "the second segment";
    EXPECT_EQ(Place(kLayerShare, 0, 2), (std::vector<double>{50, 0, 0, 0, 0, 0, 50}));
    EXPECT_EQ(Place(kLayerShare, 1, 2), (std::vector<double>{25, 25, 25, 25, 0, 0, 0}));
    const std::vector<double> none(7, kNoValueFloat);
    // Layer 0 was given mass and has no shares all the same, since layers 0 and 1 lie above the
    // soil.
    for (int layer : {0, 1}) EXPECT_EQ(Place(kLayerShare, 0, layer), none) << layer;
    EXPECT_EQ(Place(kLayerShare, 0, 3), none) << "a layer without mass";
    EXPECT_EQ(Place(kDepthShare, 2, 0), none) << "a day without mass";
    EXPECT_EQ(Place(kLayerShare, 2, 2), none);

    // The accounting depth of day 1 loses its mass: the layers of that day lose their shares
    // rather than keep the previous run's.
    Amounts(kDepth, 1, 0, {0, 0, 0, 0, 0, 0, 0});
    catalog.Run();
    // The layer's own amounts of day 1 are still four ones. Its shares go because the accounting
    // depth of that day has no mass, while day 0 keeps its 50 and 50.
    EXPECT_EQ(Place(kDepthShare, 1, 0), none);
    EXPECT_EQ(Place(kLayerShare, 1, 2), none);
    EXPECT_EQ(Place(kLayerShare, 0, 2), (std::vector<double>{50, 0, 0, 0, 0, 0, 50}));
    // An amount without a value leaves its place without shares.
    Amounts(kDepth, 0, 1, {0, 0, 0, 0, 0, kNoValueFloat, 5});
    catalog.Run();
    EXPECT_EQ(Place(kDepthShare, 0, 1), none);
    EXPECT_TRUE(MessageCapture::asked.empty());
}

/// The fit's places with MASC on; day 0 of the first segment and its layer 2 hold amounts.
struct AggFit : MascResults {
    // Native diameters of classes 3 and 4 in millimetres, from which the expected aggregate
    // diameters are worked out.
    double d3 = 0, d4 = 0;
    void SetUp() override {
        // The base comes first because it creates the slope and the MASC object used below.
        MascResults::SetUp();
        for (const char* name : kDepthFit) LayerCore::Param(slope, name);
        for (const char* name : kLayerFit) LayerCore::Param(slope, name);
        Edit(masc, "MASC_DO_CALC", "Yes");
        CAttr* diameters = LayerCore::Param(slope, "SED_NATIVE_DIAMETER");
        d3 = diameters->GetFloat(3, 0, kVariantInterval, "U_MM");
        d4 = diameters->GetFloat(4, 0, kVariantInterval, "U_MM");
        ASSERT_GT(d3, 0);
        // The expected slopes rest on the large aggregates being the coarser ones.
        ASSERT_GT(d4, d3);
    }
    /// Amounts of the accounting depth of day 0, segment 0, and of its layer 2.
    void Both(const std::vector<double>& amounts) {
        // Layer 2 is the first one in the soil. With the same amounts in both places the two fits
        // can be compared number by number.
        Amounts(kDepth, 0, 0, amounts);
        Amounts(kLayer, 0, 2, amounts);
        catalog.Run();
    }
    // Millimetres, to match d3 and d4 and the logarithms the intercept is built on.
    double Median(int day = 0, int segment = 0) { return At(kDepthFit[2], day, segment, "U_MM"); }
    double Coarser(int day = 0, int segment = 0) { return At(kDepthFit[3], day, segment, "U_FRACTION"); }
    bool AllNoValue(const char* name) {
        CAttr* attr = LayerCore::Param(slope, name);
        // The flat index is split with the day running fastest: with 3 days, i = 4 is day 1 of
        // column 1. An output of size zero counts as a failure, or the check would pass without
        // having looked at a value.
        for (int i = 0; i < attr->GetSize(); ++i)
            if (attr->GetFloat(i % attr->Dims().GetSize(0), i / attr->Dims().GetSize(0), kVariantInterval, nullptr) !=
                kNoValueFloat)
                return false;
        return attr->GetSize() > 0;
    }
};

TEST_F(AggFit, WithoutMascEveryValueOfTheEightOutputsIsTheNoValue) {
    Both({1, 1, 0, 0, 0, 4, 2});
    // Makes sure there was a fit to lose, so that the no-values below come from switching MASC
    // off.
    EXPECT_NE(Median(), kNoValueFloat);
    Edit(masc, "MASC_DO_CALC", "No");
    for (const char* name : kDepthFit) EXPECT_TRUE(AllNoValue(name)) << name;
    for (const char* name : kLayerFit) EXPECT_TRUE(AllNoValue(name)) << name;
}

TEST_F(AggFit, TheGrownSmallAggregatesMakeTheCombinedClassWithoutFreeOnes) {
    // ESA half of the mass with the default multiplier 10: dESA = 6 d3; ELA a quarter with 4:
    // dELA = 2 d4. The classes fitted sit at exceedances 0.5 and 0.125.
    Both({1, 1, 0, 0, 0, 4, 2});
    // The factors are share times multiplier plus one: 0.5 * 10 + 1 = 6 and 0.25 * 4 + 1 = 2. A
    // class sits at the mass above its middle, so the small one is at 1 - (2 + 2) / 8 = 0.5 and
    // the large one at 1 - (6 + 1) / 8 = 0.125.
    const double small = 6 * d3, large = 2 * d4;
    const double slope = At(kDepthFit[0], 0, 0);
    // The quantile of 0.5 is 0, which leaves only that of 0.125 in the divisor. The slope is
    // negative because less mass lies beyond a larger diameter. The tolerance covers the error of
    // the approximated quantile.
    EXPECT_NEAR(slope, std::log(large / small) / -1.150349, 1e-3) << "the published 0.125 quantile";
    EXPECT_NEAR(Median(), small, small * 1e-3) << "the combined class's diameter is dESA";
    // The median lies where the quantile is 0, so its logarithm is the intercept.
    EXPECT_NEAR(At(kDepthFit[1], 0, 0), std::log(Median()), 1e-6);
    std::vector<double> depth = Fit(kDepthFit, 0, 0);
    depth[3] /= 100;  // percent for the accounting depth, a fraction for layers
    const std::vector<double> layer = Fit(kLayerFit, 0, 2);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(layer[k], depth[k], 1e-12) << "the same amounts and diameters: " << k;
    for (int layer : {0, 1}) EXPECT_EQ(Fit(kLayerFit, 0, layer), std::vector<double>(4, kNoValueFloat));
    EXPECT_EQ(Fit(kDepthFit, 0, 1), std::vector<double>(4, kNoValueFloat)) << "no mass in the second segment";
}

TEST_F(AggFit, TheShareCoarserThanTheCheckDiameterFallsAsTheDiameterGrows) {
    Both({1, 1, 2, 1, 1, 4, 2});
    const double median = Median();
    struct Case {
        const char* diameter;
        bool aboveHalf;
    };
    // More than half of the mass is coarser than a diameter below the median and less than half
    // beyond it. The cases therefore need the median to lie between 0.05 and 0.5.
    for (const Case& c : {Case{"0.01", true}, Case{"0.05", true}, Case{"0.5", false}, Case{"4", false}}) {
        Edit(masc, "MASC_CHECK_DIA_GT", c.diameter);
        const double coarser = Coarser();
        EXPECT_EQ(coarser > 0.5, c.aboveHalf) << c.diameter << " against the median " << median;
        EXPECT_GE(coarser, 0);
        EXPECT_LE(coarser, 1);
        EXPECT_EQ(At(kDepthFit[3], 0, 0), coarser * 100) << "shown in percent";
        EXPECT_NEAR(At(kLayerFit[3], 0, 2), coarser, 1e-12) << "a layer's in fraction";
    }
    // Zero has no logarithm to put into the fitted line, so the answer has to be a case of its
    // own.
    Edit(masc, "MASC_CHECK_DIA_GT", "0");
    EXPECT_EQ(Coarser(), 1) << "everything is coarser than no diameter";
}

TEST_F(AggFit, SandLeftOutOfTheFitStillCountsInTheMass) {
    Edit(masc, "MASC_CONTROL_COEFF", "MASC_CONTROL_COEFF_SUB_OBJ");
    Edit(masc, "MASC_INCLUDE_SAND_IN_FIT", "No");
    // With sand the small aggregates hold 4 of 16, which makes their diameter 0.25 * 40 + 1 = 11
    // times d3; a multiplier of 10 would give only 3.5 times.
    Edit(masc, "MASC_SMALL_AGG_SIZE_MULT", "40");  // the aggregates stay coarser than sand
    Both({1, 1, 0, 0, 0, 4, 2});
    const double withoutSand = At(kDepthFit[0], 0, 0);
    Both({1, 1, 8, 0, 0, 4, 2});
    const double slope = At(kDepthFit[0], 0, 0);
    // Sand is no point of the line but raises the total from 8 to 16. The exceedances move from
    // 0.5 and 0.125 to 0.25 and 0.0625, and the aggregates' diameters shrink with their shares.
    EXPECT_NE(slope, withoutSand) << "the sand changes every share";
    // Two points: small aggregates at exceedance 1 - (10 + 2) / 16, large ones at 1 - (14 + 1) / 16.
    const double small = (4.0 / 16 * 40 + 1) * d3, large = (2.0 / 16 * 4 + 1) * d4;
    const double zs = NormalQuantile(0.25), zl = NormalQuantile(1.0 / 16);
    // A least-squares line through two points passes through both, so the slope is a plain
    // quotient and the intercept follows from the two midpoints. NormalQuantile supplies the
    // expected values as well, which permits the tight tolerance.
    const double expected = (std::log(large) - std::log(small)) / (zl - zs);
    EXPECT_NEAR(slope, expected, 1e-9) << "sand is no point of the fit";
    EXPECT_NEAR(At(kDepthFit[1], 0, 0), (std::log(small) + std::log(large)) / 2 - expected * (zs + zl) / 2, 1e-9);

    // Without sand in the fit and without aggregates no class is left to fit, even though the
    // places do have mass and shares.
    Both({1, 1, 0, 0, 0, 0, 0});
    EXPECT_EQ(Fit(kDepthFit, 0, 0), std::vector<double>(4, kNoValueFloat)) << "clay and silt only: no class to fit";
    EXPECT_EQ(Fit(kLayerFit, 0, 2), std::vector<double>(4, kNoValueFloat));
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(AggFit, TooFewParticleClassesGiveTheNoValueAndOneReport) {
    Both({1, 1, 2, 1, 1, 4, 2});
    // The fit works with the usual number of classes, so the loss below is due to the count alone.
    ASSERT_NE(Median(), kNoValueFloat);
    Hold("SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES");
    CAttr* classes = LayerCore::Param(slope, "SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES");
    classes->SetFloat(6, 0, 0, kVariantInterval, nullptr);  // 4 once the aggregates are combined
    classes->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    classes->Changed(0);
    catalog.Run();
    for (const char* name : kDepthFit) EXPECT_TRUE(AllNoValue(name)) << name;
    for (const char* name : kLayerFit) EXPECT_TRUE(AllNoValue(name)) << name;
    // Many places fail in this run, yet the user sees a single message. It names the count as
    // stored, 6, not the 4 left after combining.
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_MASC_AGG_FIT_TOO_FEW_CLASSES"});
    EXPECT_EQ(MessageCapture::asked[0].arg2, "6");
}

/// A slope of one segment whose residue layers follow its operation's depth, with the six
/// per-layer amounts held as inputs.
struct ResByType : ::testing::Test {
    LayerCore catalog;
    MessageCapture messages;
    CFileObj* slope = nullptr;
    // The position in this list is the type's column in each layer table, and the first argument
    // of Amount.
    static constexpr const char* kTypes[6] = {"RES_LAYER_SIM_DAY_BURIED", "RES_LAYER_SIM_DAY_LIVE_ROOTS",
                                              "RES_LAYER_SIM_DAY_DEAD_ROOTS", "RES_LAYER_SIM_DAY_TOTAL",
                                              "RES_LAYER_SIM_DAY_ROTH_C_HUM", "RES_LAYER_SIM_DAY_ROTH_C_BIO"};
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // The depth sets the number of residue layers: 27 inches give 30 layers, and the later
        // edit to 17 inches gives 20.
        catalog.Operation("deep", {27});
        catalog.Management("deep", {"deep"});
        slope = catalog.Slope("types", {"deep"}, 3);
        for (const char* name : kTypes) {
            CAttr* attr = LayerCore::Param(slope, name);
            attr->SetCalcFn("");
            attr->SetCustom(true);
        }
        // The tables are requested before the first run so that they exist when the amounts
        // change.
        for (int n = 1; n <= 26; ++n) LayerCore::Param(slope, Table(n).c_str());
        catalog.Run();
    }
    // Layer numbers count from 1 and take two digits: 3 gives RES_LAY_03_SIM_DAY.
    static std::string Table(int n) { return std::string("RES_LAY_") + (n < 10 ? "0" : "") + std::to_string(n) + "_SIM_DAY"; }
    // Gives each place a value of its own, so a mixed-up type, layer or day shows: type 5, layer
    // 19, day 2 is 519.5. Quarters are exact in binary, which allows the tests to compare for
    // equality.
    static double Amount(int type, int layer, int day) { return 100 * type + layer + 0.25 * day; }
    void PutAmounts() {
        // Read anew at each call, because the edit of the operation's depth changes the number of
        // layers.
        const int layers = LayerCore::Param(slope, "SEG0_RES_LAYER")->GetSize();
        for (int type = 0; type < 6; ++type) {
            CAttr* attr = LayerCore::Param(slope, kTypes[type]);
            for (int layer = 0; layer < layers; ++layer)
                for (int day = 0; day < 3; ++day)
                    ASSERT_GE(attr->SetFloat(Amount(type, layer, day), day, layer, kVariantInterval, "U_LB_P_AC_P_IN"), 0);
            // Told once per type, after all its days and layers are stored.
            attr->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
            attr->Changed(0);
        }
        catalog.Run();
    }
    double At(int n, int day, int type) {
        // The source amounts are stored by (day, layer) for each type, whereas a table is by (day,
        // type) for one layer; table n belongs to layer n - 1.
        return LayerCore::Param(slope, Table(n).c_str())->GetFloat(day, type, kVariantInterval, "U_LB_P_AC_P_IN");
    }
};

TEST_F(ResByType, EachOfTheFirst26LayersGetsItsTableAndMissingLayersTheNoValue) {
    // More layers than tables, so the deepest four have none.
    ASSERT_EQ(LayerCore::Param(slope, "SEG0_RES_LAYER")->GetSize(), 30);
    EXPECT_EQ(LayerCore::Values(slope, "SEG0_RES_TYPE"), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    PutAmounts();
    for (int n : {1, 2, 3, 20, 26})
        for (int day = 0; day < 3; ++day)
            for (int type = 0; type < 6; ++type)
                EXPECT_EQ(At(n, day, type), Amount(type, n - 1, day)) << n << " " << day << " " << type;

    // The slope is not touched: the new depth has to reach it from the stored operation by way of
    // the management.
    CSubObj* deep = catalog.Open("operations\\deep");
    CSubObj* process = LayerCore::Param(deep, "OP_PROCESS_PTR")->GetObj(0);
    ASSERT_EQ(LayerCore::Param(process, "OP_INCORP_DEPTH")->DoCmdSetStr("17", 0, 0, -2, "U_INCH"), 1);
    catalog.Run();
    ASSERT_EQ(LayerCore::Param(slope, "SEG0_RES_LAYER")->GetSize(), 20);
    PutAmounts();
    EXPECT_EQ(At(20, 2, 5), Amount(5, 19, 2));
    // These tables were filled by the first run, so the old amounts must be cleared and not merely
    // left unwritten.
    for (int n = 21; n <= 26; ++n)
        for (int day = 0; day < 3; ++day)
            for (int type = 0; type < 6; ++type)
                EXPECT_EQ(At(n, day, type), kNoValueFloat) << "no layer " << n << " any more";
    EXPECT_TRUE(MessageCapture::asked.empty());
}

/// RothC controls reached through a pointer of the test's own.
struct RothCLimits : ::testing::Test {
    // Gives SLOPE a pointer whose default is ROTHC_OBJ, so a new profile already holds the object
    // the tests edit.
    LayerCore catalog{R"(<Obj Name="SLOPE"><SbR Name="TEST_ROTHC_PTR" Default="ROTHC_OBJ"/>
    <Choices Attr="TEST_ROTHC_PTR">"ROTHC_OBJ"</Choices></Obj>)"};
    MessageCapture messages;
    CSubObj* rothC = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        rothC = LayerCore::Sub(catalog.File("profiles\\rothc"), "TEST_ROTHC_PTR");
        ASSERT_NE(rothC, nullptr);
    }
    int Set(const char* name, const char* text) {
        // Hands back the result instead of asserting it, because refused edits are part of these
        // tests.
        return LayerCore::Param(rothC, name)->DoCmdSetStr(text, 0, 0, -2, nullptr);
    }
    double Value(const char* name) { return LayerCore::Param(rothC, name)->GetFloat(0, 0, kVariantInterval, nullptr); }
};

TEST_F(RothCLimits, EachLimitKeepsToTheOtherOfItsPair) {
    struct Case {
        const char* name;
        const char* text;
        bool accepted;
        const char* relation;
        const char* bound;
    };
    // The cases run on one object, so accepted values carry over: the 1.00 in the third row shows
    // that the refused 0.5 left the maximum alone, and the 20 accepted later is the bound that
    // refuses 30. For the B_SMD divisors the relation is reversed: MAX may not exceed MIN.
    const Case cases[] = {
        {"ROTHC_C_MAX_VAL", "0.5", false, ">=", "  0.60"},
        {"ROTHC_C_MIN_VAL", "0.8", true, "", ""},
        {"ROTHC_C_MIN_VAL", "1.2", false, "<=", "  1.00"},
        {"ROTHC_B_SMD_DIV_MIN", "1.0", true, "", ""},  // against ROTHC_B_SMD_DIV_MAX 1.0: equal passes
        {"ROTHC_B_SMD_DIV_MAX", "1.5", false, "<=", "  1.00"},
        {"ROTHC_C_MAX_STIR_VAL", "20", true, "", ""},
        {"ROTHC_C_MIN_STIR_VAL", "30", false, "<=", " 20.00"},
        {"ROTHC_B_SMD_DIV_BIO_MAX", "NaN", false, ">=", "  0.00"},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the first message is the one this edit caused.
        MessageCapture::asked.clear();
        const double before = Value(c.name);
        const int stored = Set(c.name, c.text);
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        if (c.accepted) {
            EXPECT_EQ(stored, 1);
            EXPECT_TRUE(MessageCapture::asked.empty());
            continue;
        }
        EXPECT_NE(stored, 1);
        EXPECT_EQ(Value(c.name), before) << "a refused edit changes nothing";
        ASSERT_FALSE(MessageCapture::asked.empty());
        // Only the first message is examined, since the validator speaks before the framework
        // does.
        EXPECT_EQ(MessageCapture::asked[0].text, "MB_BAD_ROTHC_C_INTERP_VAL") << "the framework's refusal follows";
        EXPECT_EQ(MessageCapture::asked[0].arg1, c.relation);
        EXPECT_EQ(MessageCapture::asked[0].arg2, c.bound);
    }
}

TEST_F(RothCLimits, ADivisorAboveTheOtherAndABoundWithoutValue) {
    // Raising MIN to 3.0 leaves room for 1.8 below it. Bringing MIN down to 1.8 afterwards makes
    // an equal pair, which is accepted, and sets the bound for the direct call.
    ASSERT_EQ(Set("ROTHC_B_SMD_DIV_MIN", "3.0"), 1);
    ASSERT_EQ(Set("ROTHC_B_SMD_DIV_MAX", "1.8"), 1) << "the member named MAX is the smaller one";
    ASSERT_EQ(Set("ROTHC_B_SMD_DIV_MIN", "1.8"), 1);
    MessageCapture::asked.clear();
    // Calling the validator directly returns 0 for a refusal and leaves exactly one message,
    // without the framework's own after it.
    EXPECT_EQ(ValidateRothCVals(LayerCore::Param(rothC, "ROTHC_B_SMD_DIV_MAX"), "2.0", 0, 0), 0)
        << "2.0 against 1.8, whatever the catalog's own limits";
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BAD_ROTHC_C_INTERP_VAL"});
    EXPECT_EQ(MessageCapture::asked[0].arg1, "<=");
    EXPECT_EQ(MessageCapture::asked[0].arg2, "  1.80");

    // SetFloat stores the missing value without the validation an edit gets. The other limit then
    // has nothing to be compared with, and the edit is refused with NaN shown as the bound.
    LayerCore::Param(rothC, "ROTHC_C_MAX_VAL")->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, nullptr);
    MessageCapture::asked.clear();
    EXPECT_NE(Set("ROTHC_C_MIN_VAL", "0.3"), 1);
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_EQ(MessageCapture::asked[0].text, "MB_BAD_ROTHC_C_INTERP_VAL");
    EXPECT_EQ(MessageCapture::asked[0].arg1, "<=");
    EXPECT_EQ(MessageCapture::asked[0].arg2, "NaN");
    EXPECT_EQ(ValidateRothCVals(nullptr, "1", 0, 0), 0);
}

}  // namespace

namespace {

/// Ten years of 26 residue layers: about 95,000 fits in one run.
TEST(AggFitTiming, TenYearsOf26LayersFitInOneRun) {
    LayerCore catalog;
    MessageCapture messages;
    ASSERT_TRUE(catalog.Started());
    catalog.Operation("deep", {23});
    catalog.Management("deep", {"deep"});
    // One day keeps the first run small; the ten years are put on the day axis afterwards.
    CFileObj* slope = catalog.Slope("ten years", {"deep"}, 1);
    CSubObj* masc = LayerCore::Sub(slope, "SLOPE_MASC_OBJ_PTR");
    ASSERT_EQ(LayerCore::Param(masc, "MASC_DO_CALC")->DoCmdSetStr("Yes", 0, 0, -2, nullptr), 1);
    for (const char* const* names : {kDepth, kLayer})
        for (int k = 0; k < 7; ++k) {
            CAttr* attr = LayerCore::Param(slope, names[k]);
            attr->SetCalcFn("");  // the residue calculation writes these
            attr->SetCustom(true);
        }
    for (const char* name : kDepthFit) LayerCore::Param(slope, name);
    for (const char* name : kLayerFit) LayerCore::Param(slope, name);
    catalog.Run();
    MessageCapture::asked.clear();  // the residue calculation's refusal to run with MASC on
    const int days = 3650;
    CAttr* dayRoot = LayerCore::Param(slope, "DAY_IN_SIM");
    // The day axis becomes an input as well, so that the runs keep the 3650 days set here.
    dayRoot->SetCalcFn("");
    dayRoot->SetCustom(true);
    dayRoot->SetDimSize(days);
    const int layers = LayerCore::Param(slope, "SEG0_RES_LAYER")->GetSize();
    ASSERT_EQ(layers, 26);
    auto fill = [&](const char* name, int columns, int k) {
        CAttr* attr = LayerCore::Param(slope, name);
        // The day axis has just grown, so the amounts have to take their new size before values
        // are stored up to the last day.
        attr->OnSizeChanged(4);
        // The values run from 1 to 5 and are never zero, so each class has mass on each day and no
        // place drops out of the fit.
        for (int column = 0; column < columns; ++column)
            for (int day = 0; day < days; ++day)
                attr->SetFloat(1 + (k + day + column) % 5, day, column, kVariantInterval, nullptr);
        attr->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        attr->Changed(0);
    };
    for (int k = 0; k < 7; ++k) fill(kDepth[k], 1, k);
    for (int k = 0; k < 7; ++k) fill(kLayer[k], layers, k);
    auto timedRun = [&] {
        const auto start = std::chrono::steady_clock::now();
        catalog.Run();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    const double first = timedRun();  // the outputs grow to the ten years
    // Shifting k from 0 to 1 changes the clay amount of every day, which gives the second run work
    // to do with outputs that already have their size.
    fill(kDepth[0], 1, 1);
    const double ms = timedRun();
    std::cout << "fits of " << days << " days and " << layers << " layers: " << first << " ms sizing the outputs, "
              << ms << " ms again\n";
    CAttr* median = LayerCore::Param(slope, kLayerFit[2]);
    // 3650 days times 26 layers make 94,900 values; the check of the last day and layer shows that
    // the fits got to the end.
    EXPECT_EQ(median->GetSize(), days * layers);
    EXPECT_GT(median->GetFloat(days - 1, layers - 1, kVariantInterval, "U_MM"), 0);
    // Only the second run is held to the bound; the first, which also sizes the outputs, is just
    // printed.
    EXPECT_LT(ms, 5000) << "a generous bound on a shared machine";
    EXPECT_TRUE(MessageCapture::asked.empty());
}

}  // namespace
