// The biomass, residue and root columns of a growth chart: biomass from canopy with every
// decline to the flat residue, the cohort fit of a modeled annual, standing and flat residue
// decaying by the residue's coefficients, root residue rates, and the chain through the engine.
#include "science/vegetation/veg_chart_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/catalog/fn_registry.h"
#include "framework/util/text_helpers.h"
#include "tests/science/management/management_core.h"
#include "tests/science/vegetation/veg_chart_core.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;
using testenv::Days;
using testenv::VegetationCore;

// Checks the functions behind a growth chart by filling the chart of one vegetation by hand,
// running a function on it and comparing whole columns with figures worked out beforehand. Data
// runs from canopy to biomass and residue rates, from these to standing residue, and from both to
// flat residue, so a test that starts in the middle enters the earlier columns itself. Most tests
// call the functions directly with a null trigger; two go through an edit and an engine run. The
// fixture supplies the catalog, the vegetation and the residue, and days are laid out before the
// columns that depend on them.
CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }
std::vector<double> Values(CSubObj* object, const char* name, const char* unit) {
    return ManagementCore::Values(object, name, unit);
}
// Writes from row 0 and does not size the column itself. Its callers lay out the days with Days
// first, so the rows exist by the time values arrive.
void Column(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit) {
    for (size_t i = 0; i < values.size(); ++i) ManagementCore::Set(object, name, values[i], unit, static_cast<int>(i));
}
void Choose(CSubObj* object, const char* name, const char* choice) {
    AttrSetStr(Param(object, name), choice, 0, 0, "");
}

// The size is asserted before the loop, so a column of the wrong length ends this helper instead
// of indexing past the shorter vector. A fatal failure here leaves the helper but not the test
// that called it.
void ExpectColumn(CSubObj* object, const char* name, const char* unit, const std::vector<double>& expected,
                  double tolerance = 1e-9) {
    const std::vector<double> values = Values(object, name, unit);
    ASSERT_EQ(values.size(), expected.size()) << name;
    for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], expected[i], tolerance) << name << " row " << i;
}

/// The residue functions' runs, in order, on a catalog that binds the recording twins below.
std::vector<std::string> g_runs;
// Notes the run and then hands on the trigger and the result of the real function unchanged, so
// the engine sees the same outcome as with the normal catalog. The same holds for the two twins
// below.
int RecordedVegBiomass(CAttr* trigger, CSubObj* vegetation) {
    g_runs.push_back("biomass");
    return FnVegBiomass(trigger, vegetation);
}
int RecordedVegStandingRes(CAttr* trigger, CSubObj* vegetation) {
    g_runs.push_back("standing");
    return FnVegStandingRes(trigger, vegetation);
}
int RecordedVegFlatRes(CAttr* trigger, CSubObj* vegetation) {
    g_runs.push_back("flat");
    return FnVegFlatRes(trigger, vegetation);
}
// The catalog text refers to functions by name, so the twins must be registered under the names
// that RecordingCatalog writes into it.
ORVIX_REGISTER_FN(RecordedVegBiomass);
ORVIX_REGISTER_FN(RecordedVegStandingRes);
ORVIX_REGISTER_FN(RecordedVegFlatRes);

// Changes the binding in the text before any core is built from it: Code="FnVegBiomass" becomes
// Code="RecordedVegBiomass". The search includes the closing quote, so a longer function name that
// merely starts the same way is not touched.
std::string RecordingCatalog() {
    std::string text(ModelCatalogText());
    for (const char* fn : {"VegBiomass", "VegStandingRes", "VegFlatRes"})
        StrReplace(text, std::string(" Code=\"Fn") + fn + "\"", std::string(" Code=\"Recorded") + fn + "\"");
    return text;
}

// The catalog text is a constructor argument so that a derived fixture can start the same setup on
// another catalog. A fatal failure in SetUp makes gtest skip the test body, so tests may use the
// vegetation without checking it. Captured messages are static and are cleared here to keep an
// earlier test's messages out.
struct VegChartSeries : ::testing::Test {
    explicit VegChartSeries(const std::string& catalogText = std::string(ModelCatalogText())) : catalog(catalogText) {}
    ManagementCore catalog;
    CFileObj* vegetation = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        vegetation = catalog.Vegetation("corn", 56, 200);
        ASSERT_NE(vegetation, nullptr);
        MessageCapture::asked.clear();
    }
    /// Canopy-mass values held as entered, by which a canopy c stands for 10000 (c / 100)^1.5 lb/ac.
    void PowerValues() {
        CSubObj* values = VegetationCore::Sub(VegetationCore::Sub(vegetation, "VEG_SENESCE_PTR"),
                                              "VEG_SENES_CANOPY_MASS_VALUES_PTR");
        ASSERT_NE(values, nullptr);
        // These values are normally calculated, so they are held before the numbers below are
        // entered; a later engine run would otherwise be free to replace them.
        ManagementCore::HoldCanopyMassValues(values);
        // The curve is pinned at 10000 lb/ac for full canopy. A canopy of 64 then gives 0.64^1.5 =
        // 0.512, or 5120 lb/ac, and one of 36 gives 0.216, or 2160 lb/ac.
        ManagementCore::Set(values, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", 100, "U_PERCENT");
        ManagementCore::Set(values, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", 10000, "U_POUND_P_AC");
        ManagementCore::Set(values, "VEG_CANOPY_MASS_SENES_MAX_CANOPY", 0, "U_PERCENT");
        ManagementCore::Set(values, "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", 0, "U_POUND_P_AC");
        Days(values, "VEG_CANOPY_MASS_STARTING_DAYS", {0});
        Days(values, "VEG_CANOPY_MASS_MIN_DAYS", {0});
        for (const char* row : {"VEG_CANOPY_MASS_C0_VALS", "VEG_CANOPY_MASS_B0_VALS", "VEG_CANOPY_MASS_C1_VALS",
                                "VEG_CANOPY_MASS_B1_VALS"})
            ManagementCore::Set(values, row, 0, nullptr);
    }
    void Chart(const std::vector<int>& days, const std::vector<double>& canopy) {
        Days(vegetation, "VEG_DATE", days);
        Column(vegetation, "CANOPY_COVER", canopy, "U_PERCENT");
    }
    /// The vegetation's residue with its standing decomposition and stem decay shares.
    void Residue(double standingDecompFrac, double stemDecompMult) {
        // The residue is created, linked and given its decay coefficient on the first call alone.
        // Later calls change just the two shares, so a coefficient that a test sets afterwards is
        // kept.
        if (!residue) {
            residue = catalog.File("residues\\straw");
            ASSERT_NE(residue, nullptr);
            ASSERT_EQ(AttrSetStr(Param(vegetation, "VEG_RES"), "residues\\straw", 0, 0, ""), 1);
            ManagementCore::Set(residue, "RES_SURF_DECOMP_COEFF", 0.016, "U_P_DAY");
        }
        ManagementCore::Set(residue, "STANDING_DECOMP_FRAC", standingDecompFrac, "U_FRACTION");
        ManagementCore::Set(residue, "STEM_DECOMP_MULT", stemDecompMult, "U_FRACTION");
    }
    CFileObj* residue = nullptr;
    /// Chart days with the standing and death rates of the residue (no mechanical rate).
    void ResidueRates(const std::vector<int>& days, const std::vector<double>& standing,
                      const std::vector<double>& death) {
        Days(vegetation, "VEG_DATE", days);
        Column(vegetation, "STAND_RES_ADD_RATE", standing, "U_LB_P_AC_DAY");
        Column(vegetation, "SURF_RES_ADD_BY_DEATH_RATE", death, "U_LB_P_AC_DAY");
        Column(vegetation, "SURF_RES_ADD_BY_MECH_RATE", std::vector<double>(days.size(), 0.0), "U_LB_P_AC_DAY");
    }
};

// Row 2 shows the averaging: 4880 lb/ac lost over 20 days is 244 a day, the next 2960 over 10 days
// is 296, and their mean is 270. The last row has no fall after it, so it gets half of 296. Both
// vegetation types must give the same columns for this chart.
TEST_F(VegChartSeries, BiomassFollowsTheCanopyAndEveryDeclineGoesToTheFlatResidue) {
    PowerValues();
    Chart({0, 10, 30, 40}, {25, 100, 64, 36});
    // Fall rates 0, 0, (10000 - 5120) / 20, (5120 - 2160) / 10, each row the mean of its two.
    for (const char* type : {"VEG_TYPE_ANNUAL", "VEG_TYPE_ANNUAL_MODELED"}) {
        Choose(vegetation, "VEG_TYPE", type);
        FnVegBiomass(nullptr, vegetation);
        ExpectColumn(vegetation, "VEG_BIOMASS", "U_POUND_P_AC", {1250, 10000, 5120, 2160});
        ExpectColumn(vegetation, "SURF_RES_ADD_BY_DEATH_RATE", "U_LB_P_AC_DAY", {0, 122, 270, 148});
        ExpectColumn(vegetation, "STAND_RES_ADD_RATE", "U_LB_P_AC_DAY", {0, 0, 0, 0});
        ExpectColumn(vegetation, "SURF_RES_ADD_BY_MECH_RATE", "U_LB_P_AC_DAY", {0, 0, 0, 0});
    }
}

// The entered numbers differ on purpose from what the functions would calculate: the canopy stands
// for 1250 and 10000 lb/ac, and the root mass falls by 5 a day. Finding 700, 800 and 3, 4
// afterwards, with both functions returning 0, shows that the columns were left alone.
TEST_F(VegChartSeries, AChartFromThePerennialModelKeepsItsBiomassAndRootRates) {
    PowerValues();
    Chart({0, 10}, {25, 100});
    Column(vegetation, "VEG_BIOMASS", {700, 800}, "U_POUND_P_AC");
    Column(vegetation, "ROOT_MASS", {100, 50}, "U_POUND_P_AC");
    Column(vegetation, "ROOTMASS_ADD_BY_DEATH_RATE", {3, 4}, "U_LB_P_AC_DAY");
    Choose(vegetation, "VEG_CHOICE_WHERE_GET_VALUES", "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS");
    EXPECT_EQ(FnVegBiomass(nullptr, vegetation), 0);
    EXPECT_EQ(FnVegRootmass(nullptr, vegetation), 0);
    ExpectColumn(vegetation, "VEG_BIOMASS", "U_POUND_P_AC", {700, 800});
    ExpectColumn(vegetation, "ROOTMASS_ADD_BY_DEATH_RATE", "U_LB_P_AC_DAY", {3, 4});
}

// The rate stands on the row where the fall begins. In the first case 20 lb/ac are lost between
// days 10 and 30, so row 1 gets 20 / 20 = 1. The third case loses 50 between two rows of the same
// day, where there are no days to divide by, and then gains 10; both give 0.
TEST_F(VegChartSeries, EachFallOfRootMassIsSpreadOverTheDaysToTheNextRow) {
    const struct {
        std::vector<int> days;
        std::vector<double> roots, rates;
    } cases[] = {
        {{0, 10, 30, 40}, {100, 100, 80, 80}, {0, 1, 0, 0}},
        {{0, 10}, {100, 80}, {2, 0}},
        {{0, 10, 10, 20}, {100, 100, 50, 60}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Days(vegetation, "VEG_DATE", c.days);
        Column(vegetation, "ROOT_MASS", c.roots, "U_POUND_P_AC");
        FnVegRootmass(nullptr, vegetation);
        ExpectColumn(vegetation, "ROOTMASS_ADD_BY_DEATH_RATE", "U_LB_P_AC_DAY", c.rates);
    }
}

TEST_F(VegChartSeries, WithoutDecompositionNothingDecaysAndTheFirstRowsStartEmpty) {
    Residue(0.3, 1);
    // Set after Residue, which has just entered 0.016. With no decay left, the expected figures
    // are plain sums of the daily additions.
    ManagementCore::Set(residue, "RES_SURF_DECOMP_COEFF", 0, "U_P_DAY");
    ResidueRates({0, 10, 20}, {0, 10, 10}, {0, 0, 0});
    FnVegStandingRes(nullptr, vegetation);
    FnVegFlatRes(nullptr, vegetation);
    // The rate rises by 1 a day to row 1 (0 + 1 + ... + 9), then stays at 10 for ten days.
    ExpectColumn(vegetation, "STANDING_RES", "U_POUND_P_AC", {0, 45, 145});
    ExpectColumn(vegetation, "FLAT_RES", "U_POUND_P_AC", {0, 0, 0});  // no stem falls
}

// The rows at days 1 and 101 separate the addition from the decay: row 1 must still hold the full
// 10 lb/ac, and row 2 shows what 100 days without additions leave.
TEST_F(VegChartSeries, ResidueDecaysDailyByTheLimitAndTheResiduesCoefficient) {
    // One day's addition of 10 lb/ac, then 100 days without: exp(-0.5 x 0.016 x 100) of it is left.
    const double left = 10 * std::exp(-0.8);
    // Stems decayed to exp(-0.8) hold 0.34 (2 x exp(-0.8))^3 of the standing mass.
    const double standingStems = 10 * 0.34 * std::pow(2 * std::exp(-0.8), 3);
    // The cases switch the two ways of losing standing mass on one at a time. Decay of the mass
    // itself leaves about 4.49 of 10 lb/ac, falling stems leave about 2.47, and with both shares
    // at 0 nothing is lost. The case without a limit must match the one with 0.5.
    const struct {
        double standingDecompFrac, stemDecompMult, limit;
        double standing;
    } cases[] = {
        {1, 0, 0.5, left},
        {0, 1, 0.5, standingStems},
        {1, 0, kNoValueFloat, left},  // no limit: its default
        {0, 0, 0.5, 10},
    };
    ResidueRates({0, 1, 101}, {10, 0, 0}, {10, 0, 0});
    for (const auto& c : cases) {
        Residue(c.standingDecompFrac, c.stemDecompMult);
        ManagementCore::Set(vegetation, "VEG_DECOMP_LIMIT", c.limit, "U_FRACTION");
        FnVegStandingRes(nullptr, vegetation);
        ExpectColumn(vegetation, "STANDING_RES", "U_POUND_P_AC", {0, 10, c.standing}, 1e-9);
    }
    // Flat residue decays by the whole factor each day, its stems aside.
    Residue(1, 0);
    ManagementCore::Set(vegetation, "VEG_DECOMP_LIMIT", 0.5, "U_FRACTION");
    FnVegFlatRes(nullptr, vegetation);
    ExpectColumn(vegetation, "FLAT_RES", "U_POUND_P_AC", {0, 10, left});
}

TEST_F(VegChartSeries, StandingResidueThatFallsReachesTheFlatResidue) {
    // Standing mass can be lost here through falling stems alone, and the death rate is 0, so
    // whatever lies flat at row 2 must have come from the standing residue.
    Residue(0, 1);
    ResidueRates({0, 1, 101}, {10, 0, 0}, {0, 0, 0});
    FnVegStandingRes(nullptr, vegetation);
    FnVegFlatRes(nullptr, vegetation);
    const std::vector<double> standing = Values(vegetation, "STANDING_RES", "U_POUND_P_AC");
    const std::vector<double> flat = Values(vegetation, "FLAT_RES", "U_POUND_P_AC");
    EXPECT_LT(standing[2], standing[1]);
    EXPECT_GT(flat[2], 0);
    EXPECT_LT(flat[2], standing[1] - standing[2]) << "the fallen residue decays on the ground";
}

// Passes the rewritten catalog to the base fixture, so the engine calls the recording twins while
// the setup stays the same.
struct VegChartSeriesRecorded : VegChartSeries {
    VegChartSeriesRecorded() : VegChartSeries(RecordingCatalog()) {}
};

TEST_F(VegChartSeriesRecorded, AnEditOfTheCanopyRunsBiomassThenStandingThenFlatResidueOnceEach) {
    PowerValues();
    Residue(0.3, 1);
    Choose(vegetation, "VEG_TYPE", "VEG_TYPE_ANNUAL_MODELED");
    Chart({0, 30, 60, 90, 120}, {0, 36, 100, 64, 25});
    ManagementCore::Set(vegetation, "VEG_DEATH_TO_FLAT_PORTION", 0.5, "U_FRACTION");
    // The outputs are fetched before the first run, so the whole chain has been calculated once by
    // the time the canopy is edited.
    for (const char* output : testenv::kVegChartOutputs) Param(vegetation, output);
    catalog.Run();
    // Drops the runs of the first calculation; what is recorded from here on was caused by the
    // edit.
    g_runs.clear();
    // Raises row 1 from 36 to 49 percent, which moves its biomass from 2160 to 3430 lb/ac and
    // leaves the peak at row 2 as it was.
    ASSERT_EQ(VegetationCore::Edit(vegetation, "CANOPY_COVER", "49", 1, "U_PERCENT"), 1);
    catalog.Run();
    // Compares order and count together: a function that ran a second time would appear as an
    // extra entry.
    EXPECT_EQ(g_runs, (std::vector<std::string>{"biomass", "standing", "flat"}));
    // Each column stands as its function now calculates it from the columns before it.
    EXPECT_EQ(FnVegBiomass(nullptr, vegetation), 0);
    EXPECT_EQ(FnVegStandingRes(nullptr, vegetation), 0);
    EXPECT_EQ(FnVegFlatRes(nullptr, vegetation), 0);
    EXPECT_GT(Values(vegetation, "STAND_RES_ADD_RATE", "U_LB_P_AC_DAY")[2], 0) << "half of the dying cohorts stand";
    EXPECT_GT(Values(vegetation, "STANDING_RES", "U_POUND_P_AC")[3], 0);
    EXPECT_GT(Values(vegetation, "FLAT_RES", "U_POUND_P_AC")[3], 0);
    EXPECT_EQ(Values(vegetation, "VEG_BIOMASS", "U_POUND_P_AC")[0], 0) << "the cohorts start from nothing";
}

TEST_F(VegChartSeries, TheCohortFitMeetsThePeakWithLivePlusStandingMass) {
    VegDecompInputs decomp;
    decomp.decompCoeff = 0.016;
    decomp.standingDecompFrac = 0.3;
    decomp.flatLimit = 0.5;
    const std::vector<double> biomass = {10, 1000, 6000, 8000, 3000, 500};
    // The peak to meet is the 8000 lb/ac at day 80, row 3. The first row asks for 10, yet the
    // fitted live mass there is 0, since the cohorts start from nothing.
    const VegCohortGrowth growth = VegBiomassCohortFit({0, 20, 50, 80, 100, 140}, biomass, decomp, 0.5);
    EXPECT_TRUE(growth.converged);
    // The tolerance is relative, one part in ten thousand, which allows a miss of 0.8 lb/ac at
    // this peak.
    EXPECT_NEAR(growth.peakTotal, 8000, 8000 * 1e-4);
    EXPECT_LT(growth.live[3], 8000) << "standing residue makes up the rest";
    EXPECT_EQ(growth.live[0], 0);
    for (size_t i = 1; i < growth.live.size(); ++i) EXPECT_GT(growth.live[i], 0) << i;
}

TEST_F(VegChartSeries, AFitThatDoesNotConvergeTakesTheClosestPassToTheLastRow) {
    // The peak comes so late that, once the births are scaled, the lifespans left to try all
    // end before it: the fit runs out of passes.
    PowerValues();
    Choose(vegetation, "VEG_TYPE", "VEG_TYPE_ANNUAL_MODELED");
    ManagementCore::Set(vegetation, "VEG_DEATH_TO_FLAT_PORTION", 1, "U_FRACTION");
    // Canopy 4 stands for 0.04^1.5 x 10000 = 80 lb/ac. That is the miss expected at the peak, and
    // it fits within the tolerance of 100 used below.
    Chart({0, 100, 200, 210}, {4, 50, 100, 30});
    for (const char* output : {"VEG_BIOMASS", "STAND_RES_ADD_RATE", "SURF_RES_ADD_BY_DEATH_RATE", "SURF_RES_ADD_BY_MECH_RATE"})
        Param(vegetation, output);
    catalog.Run();
    // The first run fits the same kind of chart and may already have reported it, so the messages
    // are cleared to count those of the edit alone.
    MessageCapture::asked.clear();
    // Changes the row after the peak, so a new fit is triggered while the peak it has to meet
    // stays at 10000 lb/ac.
    ASSERT_EQ(VegetationCore::Edit(vegetation, "CANOPY_COVER", "20", 3, "U_PERCENT"), 1);
    catalog.Run();
    const std::vector<double> live = Values(vegetation, "VEG_BIOMASS", "U_POUND_P_AC");
    EXPECT_NEAR(live[2], 10000, 100) << "the closest pass misses the peak by the first row's biomass";
    EXPECT_GT(live[3], 0) << "rows after the peak are walked too";
    EXPECT_GT(Values(vegetation, "SURF_RES_ADD_BY_DEATH_RATE", "U_LB_P_AC_DAY")[3], 0);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_VEG_BIOMASS_FIT_NOT_CONVERGED"}) << "once";
}

}  // namespace
