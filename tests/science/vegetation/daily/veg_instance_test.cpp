// The vegetation instance's yield values, the biomass of a yield, and the canopy cover of a
// mass by the two-thirds power curve and the canopy-mass values.
#include "science/vegetation/daily/veg_instance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/util/text_helpers.h"
#include "tests/science/management/management_core.h"
#include "tests/science/vegetation/veg_chart_core.h"

namespace {

using testenv::ManagementCore;

// The tests build a small catalog with one corn vegetation and compare yield scaling, biomass and
// canopy cover with figures worked out by hand. The fixture supplies the vegetation, its
// senescence object and a simple yield line. The tests then change those inputs and call the
// functions under test directly. The power curve is first checked alone with plain numbers, then
// through canopy rows stored in the senescence object. GoogleTest builds a new fixture for each
// test, so changed coefficients do not carry over.
struct VegInstanceValues : ::testing::Test {
    ManagementCore catalog;
    CFileObj* vegetation = nullptr;
    CSubObj* senescence = nullptr;
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // pointers without checking them again.
        ASSERT_TRUE(catalog.Started());
        // 56 lb a bushel; biomass 40 lb/ac a bushel against a normal 5000 lb/ac.
        vegetation = catalog.Vegetation("corn", 56, 150);
        ASSERT_NE(vegetation, nullptr);
        // The line and the normal biomass are the test's own, not those of the two points.
        testenv::HoldAsEntered(vegetation, testenv::kVegYieldOutputs);
        Coefficients(0, 40, 0, 0);
        ManagementCore::Set(vegetation, "VEG_NORMAL_YIELD_BIOMASS", 5000, "U_POUND_P_AC");
        senescence = ManagementCore::Param(vegetation, "VEG_SENESCE_PTR")->GetObj(0);
        ASSERT_NE(senescence, nullptr);
        // Maxima entered by hand: the default choice calculates them from the canopy.
        AttrSetStr(ManagementCore::Param(senescence, "VEG_SENES_MAX_BIOMASS_CHOICE"),
                   "VEG_SENES_MAX_BIOMASS_CHOICE_FROM_CANOPY_DESC_W_HAND_MIN_AND_MAX", 0, 0, "");
        // This is the divisor of maxBiomassFraction: the usual 6000 lb/ac stand gives 6000 / 8000
        // = 0.75.
        ManagementCore::Set(senescence, "VEG_OVERALL_MAX_BIOMASS", 8000, "U_POUND_P_AC");
        ManagementCore::Set(senescence, "VEG_SENESCE_BIOMASS_FRAC", 0.25, "U_FRACTION");
    }
    // Sets biomass = a + b * yield, plus the low point used for yields under lowYield. With the
    // fixture's 0, 40, 0, 0, a yield of 150 gives 6000 lb/ac, and a low yield of 0 leaves no
    // positive yield under the limit.
    void Coefficients(double a, double b, double lowYield, double lowBiomass) {
        ManagementCore::Set(vegetation, "VEG_BIOMASS_COEFF_A", a, nullptr);
        ManagementCore::Set(vegetation, "VEG_BIOMASS_COEFF_B", b, nullptr);
        ManagementCore::Set(vegetation, "VEG_BIOMASS_COEFF_LOW_YIELD", lowYield, "U_NUM_P_ACRE");
        ManagementCore::Set(vegetation, "VEG_BIOMASS_COEFF_LOW_BIOMASS", lowBiomass, "U_POUND_P_AC");
    }
};

TEST_F(VegInstanceValues, BiomassFromYieldByTheLineOrBelowTheLowYield) {
    Coefficients(3000, 0, 50, 2000);
    // With a flat line, a yield under 50 is taken proportionally from zero to the low point: 25
    // gives 2000 * 25 / 50 = 1000. At exactly 50 the line already applies, so the result jumps to
    // 3000.
    const struct {
        double yield, biomass;
    } flat[] = {{25, 1000}, {50, 3000}, {80, 3000}, {0, 0}};
    for (const auto& c : flat) EXPECT_DOUBLE_EQ(VegBiomassFromYield(vegetation, c.yield), c.biomass) << c.yield;
    // The line gives 100 + 2 * 25 = 150, whereas the low point would give 1000, so the result
    // shows which rule was used.
    Coefficients(100, 2, 50, 2000);
    EXPECT_DOUBLE_EQ(VegBiomassFromYield(vegetation, 25), 150) << "a positive slope keeps the line below the low yield";
}

TEST_F(VegInstanceValues, YieldValuesScaleTheStandToItsYield) {
    CFileObj* residue = catalog.File("residues\\stalks");
    ASSERT_NE(residue, nullptr);
    ManagementCore::Set(residue, "RES_COVER_MASS_COEFF", 0.031, nullptr);
    AttrSetStr(ManagementCore::Param(vegetation, "VEG_RES"), "residues\\stalks", 0, 0, "");

    CVegInstance instance;
    // The yield is passed in pounds: 8400 / 56 is 150 bushels, hence 6000 lb/ac of biomass and a
    // scale of 1.2 against the normal 5000.
    VegInstanceSetYieldValues(vegetation, &instance, 150 * 56.0);
    EXPECT_NEAR(instance.resCoverMassCoeff, 0.031, 1e-12);
    EXPECT_NEAR(instance.biomassScale, 6000.0 / 5000, 1e-12);
    EXPECT_NEAR(instance.biomassScaleRoot, std::sqrt(1.2), 1e-12);
    EXPECT_NEAR(instance.maxBiomassFraction, 6000.0 / 8000, 1e-12);
    EXPECT_NEAR(instance.senescenceBiomass, 0.25 * 6000, 1e-9);
    // The instance must point to the vegetation's own attributes, so addresses are compared, not
    // values.
    EXPECT_EQ(instance.yieldBiomassAttr, ManagementCore::Param(vegetation, "VEG_BIOMASS"));
    EXPECT_EQ(instance.yieldRootMassAttr, ManagementCore::Param(vegetation, "ROOT_MASS"));

    // A yield without a value sets only the residue's coefficient.
    ManagementCore::Set(residue, "RES_COVER_MASS_COEFF", 0.02, nullptr);
    // The same instance is reused on purpose: the scale of 1.2 and the 1500 lb/ac must survive
    // from the previous call.
    VegInstanceSetYieldValues(vegetation, &instance, kNoValueFloat);
    EXPECT_NEAR(instance.resCoverMassCoeff, 0.02, 1e-12);
    EXPECT_NEAR(instance.biomassScale, 1.2, 1e-12);
    EXPECT_NEAR(instance.senescenceBiomass, 1500, 1e-9);

    // There is nothing to compare here; the test only needs both null calls to return.
    VegInstanceSetYieldValues(nullptr, &instance, 100);
    VegInstanceSetYieldValues(vegetation, nullptr, 100);
}

TEST_F(VegInstanceValues, PerennialNegativeZeroNormalAndTinySenescenceCases) {
    struct Case {
        const char* what;
        const char* where;
        double a, normal, fraction;
        double scale, maxFraction, senescence;
    };
    // At 150 bushels, an intercept of -7000 gives -1000 lb/ac, which counts as 0. A zero normal
    // biomass also zeroes the maximum fraction, although 6000 / 8000 could be computed. A fraction
    // of 0.0001 would give 0.6 lb/ac of senescence biomass, yet 0 is expected while the scale
    // stays 1.2.
    const Case cases[] = {
        {"perennial applied without operations", "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS", 0, 5000, 0.25,
         1, 1, 0},
        {"negative biomass", "", -7000, 5000, 0.25, 0, 0, 0},
        {"normal yield biomass of 0", "", 0, 0, 0.25, 0, 0, 0},
        {"senescence fraction of 0.0001", "", 0, 5000, 0.0001, 1.2, 0.75, 0},
    };
    for (const Case& c : cases) {
        // The cases share one vegetation, so every input that varies is set again on each pass.
        Coefficients(c.a, 40, 0, 0);
        ManagementCore::Set(vegetation, "VEG_NORMAL_YIELD_BIOMASS", c.normal, "U_POUND_P_AC");
        ManagementCore::Set(senescence, "VEG_SENESCE_BIOMASS_FRAC", c.fraction, "U_FRACTION");
        CVegInstance instance;
        instance.whereGetValues = c.where;
        // Starting from 99 proves that the call writes the expected 0 itself.
        instance.senescenceBiomass = 99;
        VegInstanceSetYieldValues(vegetation, &instance, 150 * 56.0);
        EXPECT_NEAR(instance.biomassScale, c.scale, 1e-12) << c.what;
        EXPECT_NEAR(instance.biomassScaleRoot, std::sqrt(c.scale), 1e-12) << c.what;
        EXPECT_NEAR(instance.maxBiomassFraction, c.maxFraction, 1e-12) << c.what;
        EXPECT_EQ(instance.senescenceBiomass, c.senescence) << c.what;
        EXPECT_TRUE(std::isfinite(instance.biomassScale)) << c.what;
    }
}

TEST(CurveTwoThirdsPower, EachBranch) {
    // highMass 4000 at highMax 90; lowMass 1000 at lowMax 40; the row from (500, 20) to (2000, 70).
    auto curve = [](double x, int senescent = 0, double x0 = 500, double x1 = 2000, double lowMass = 1000) {
        // The two maxima and the two row points lie on different curves, so a wrong branch shows:
        // at x = 500 the row gives 20, but the low curve would give about 25.2.
        return CurveTwoThirdsPower(4000, lowMass, 20, 70, 40, 90, senescent, x, x0, x1);
    };
    const double p = 0.6666666666666666;
    // Just below x0, at 499.975, the distance 0.025 is taken as positive, since a negative base
    // with a fractional power gives NaN. At x1 the high curve takes over, giving about 56.7
    // instead of the row's 70. Above the high mass the curve is not capped: 8000 gives about
    // 142.9.
    const struct {
        const char* what;
        double value, expected;
    } cases[] = {
        {"low curve below x0", curve(250), 40 * std::pow(0.25, p)},
        {"senescent uses the low curve anywhere", curve(3000, 1), 40 * std::pow(3.0, p)},
        {"no low mass: the high mass", curve(250, 0, 500, 2000, 0), 40 * std::pow(250 / 4000.0, p)},
        {"mass 0 on the low curve", curve(0), 0},
        {"at x0", curve(500), 20},
        {"0.005 % below x0 stays on the middle curve", curve(500 * (1 - 0.00005)),
         20 + 50 * std::pow(0.025 / 1500, p)},
        {"between the points", curve(1250), 20 + 50 * std::pow(0.5, p)},
        {"at x1 the high curve", curve(2000), 90 * std::pow(0.5, p)},
        {"above the high mass", curve(8000), 90 * std::pow(2.0, p)},
        {"x1 = x0: y0, no division by zero", curve(500 * (1 - 0.00005), 0, 500, 500), 20},
        {"no masses at all on the low curve", CurveTwoThirdsPower(0, 0, 20, 70, 40, 90, 1, 100, 500, 2000), 0},
        {"no high mass", CurveTwoThirdsPower(0, 1000, 20, 70, 40, 90, 0, 3000, 500, 2000), 90},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.value, c.expected, 1e-9) << c.what;
        EXPECT_TRUE(std::isfinite(c.value)) << c.what;
    }
}

TEST_F(VegInstanceValues, CanopyFromMassReadsTheRowInForceAtTheStandsScale) {
    CSubObj* values = ManagementCore::Param(senescence, "VEG_SENES_CANOPY_MASS_VALUES_PTR")->GetObj(0);
    ASSERT_NE(values, nullptr);
    ManagementCore::HoldCanopyMassValues(values);
    // Room for two rows is made before the loop writes to index 1.
    ManagementCore::Param(values, "VEG_CANOPY_MASS_STARTING_DAYS")->SetDimSize(2);
    const struct {
        int start;
        double c0, b0, c1, b1;
    } rows[] = {{10, 20, 500, 70, 2000}, {60, 30, 800, 80, 3000}};
    for (int r = 0; r < 2; ++r) {
        CAttr::SetIntAt(ManagementCore::Param(values, "VEG_CANOPY_MASS_STARTING_DAYS"), rows[r].start, r, 0);
        ManagementCore::Set(values, "VEG_CANOPY_MASS_C0_VALS", rows[r].c0, "U_PERCENT", r);
        ManagementCore::Set(values, "VEG_CANOPY_MASS_B0_VALS", rows[r].b0, "U_POUND_P_AC", r);
        ManagementCore::Set(values, "VEG_CANOPY_MASS_C1_VALS", rows[r].c1, "U_PERCENT", r);
        ManagementCore::Set(values, "VEG_CANOPY_MASS_B1_VALS", rows[r].b1, "U_POUND_P_AC", r);
    }
    // The nonzero covers expected below come from masses between a row's two points, so these
    // overall maxima do not enter them.
    ManagementCore::Set(values, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", 90, "U_PERCENT");
    ManagementCore::Set(values, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", 4000, "U_POUND_P_AC");
    ManagementCore::Set(values, "VEG_CANOPY_MASS_SENES_MAX_CANOPY", 40, "U_PERCENT");
    ManagementCore::Set(values, "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", 1000, "U_POUND_P_AC");

    const double p = 0.6666666666666666;
    // Mass 1250 is halfway from 500 to 2000, giving about 51.5 percent. With a null instance,
    // neither mass nor cover is scaled.
    EXPECT_NEAR(VegInstanceCanopyFromMass(values, 0, 1250, nullptr, 0), 20 + 50 * std::pow(0.5, p), 1e-9)
        << "a day before the first starting day uses row 0";
    // A row is in force from its starting day itself: day 60 uses row 1, where 1900 is halfway
    // from 800 to 3000.
    EXPECT_NEAR(VegInstanceCanopyFromMass(values, 60, 1900, nullptr, 0), 30 + 50 * std::pow(0.5, p), 1e-9);
    CVegInstance half;
    half.maxBiomassFraction = 0.5;
    half.biomassScaleRoot = std::sqrt(0.5);
    // Day 30 still uses row 0. The mass becomes 625 / 0.5 = 1250, and the cover of about 51.5 is
    // multiplied by 0.707 to give about 36.4.
    EXPECT_NEAR(VegInstanceCanopyFromMass(values, 30, 625, &half, 0), (20 + 50 * std::pow(0.5, p)) * std::sqrt(0.5),
                1e-9)
        << "the mass brought to the full-size vegetation, the cover scaled by the root";
    CVegInstance none;
    EXPECT_EQ(VegInstanceCanopyFromMass(values, 30, 625, &none, 0), 0) << "no fraction: mass 0, scale 0";
    EXPECT_EQ(VegInstanceCanopyFromMass(nullptr, 30, 625, nullptr, 0), 0);
}

}  // namespace
