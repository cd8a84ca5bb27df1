// Loading the perennial growth state from a perennial sub-object: the vegetation found from the
// owner or by the name of a slope's yield-input row (with one rebuild of the rows), the residue
// coefficients, the cut and ray heights, the guarded settings, the day tables and insolation,
// the low points of the model's series, and which reads make a calculation function re-run.
#include "science/vegetation/perennial/modveg_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/solar.h"
#include "science/slope/yield_inputs.h"
#include "science/vegetation/daily/yield_input_rows.h"
#include "science/vegetation/perennial/modveg.h"
#include "tests/science/management/management_core.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;
using testenv::VegetationCore;

// Counts the calls of the calculation function below. It is shared by the whole program, so a test
// has to set it to 0 just before the edit whose re-runs it wants to count.
int s_loadRuns = 0;

/// Loads the state of its perennial for the actual run and stores the maximum biomass height.
int TestModVegLoad(CAttr*, CSubObj* perennial) {
    ++s_loadRuns;
    // The state is local, so every call loads from nothing and repeats all of its reads. Those
    // reads, made while the function runs, are what tie its output to the parameters.
    CModVegObj state;
    state.Load(perennial, "MODVEG_ACTUAL_RUN", 0);
    CAttr* out = GetOutputParam("TEST_MODVEG_LOADED_HEIGHT");
    // Storing the loaded height lets a test see that a re-run used the edited value, not only that
    // it happened.
    return out ? out->SetFloat(state.maxBiomassHeight, 0, 0, kVariantInterval, nullptr) : 0;
}
// Registers the function under its own name, the one that the Code attribute in the catalog text
// below refers to.
ORVIX_REGISTER_FN(TestModVegLoad);

/// The built-in catalogs with a perennial parameter calculated by TestModVegLoad.
std::string LoadCatalog() {
    std::string text = testenv::CatalogWithoutModelRuns();
    // The text goes in before the last closing tag, so the additions stay inside the root element.
    // A catalog text without that tag would make insert throw, as the position would lie past the
    // end.
    text.insert(text.rfind("</Catalog>"),
                "<Sub Name=\"VEG_PERENNIAL\"><Flt Name=\"TEST_MODVEG_LOADED_HEIGHT\" Fn=\"FN_TEST_MODVEG_LOAD\" "
                "Unit=\"U_INCH\" Min=\"0\" Default=\"0\" Max=\"1000\"/></Sub>\n<CalcFns><Fn "
                "Name=\"FN_TEST_MODVEG_LOAD\" Code=\"TestModVegLoad\"/></CalcFns>\n");
    return text;
}

struct ModVegLoad : testenv::ManagementTest {
    ModVegLoad() : testenv::ManagementTest(LoadCatalog()) {}
    CFileObj* vegetation = nullptr;
    CSubObj* perennial = nullptr;
    CModVegObj state;
    void SetUp() override {
        // The base fixture must be set up first, since the catalog it prepares is used by every
        // line below. A failed assertion here also keeps the test body from running, so tests can
        // use vegetation and perennial without checking them.
        testenv::ManagementTest::SetUp();
        vegetation = catalog.Vegetation("grass", 1, 1);
        ASSERT_NE(vegetation, nullptr);
        perennial = VegetationCore::Sub(vegetation, "VEG_PERENNIAL_PTR");
        ASSERT_NE(perennial, nullptr);
        // Pending calculations are run before a test stores its own values.
        catalog.Run();
    }
    // Without an object the value goes to the perennial; settings of the vegetation, a residue or
    // a climate must name theirs.
    void Set(const char* name, double value, const char* unit = nullptr, CSubObj* object = nullptr) {
        ManagementCore::Set(object ? object : perennial, name, value, unit);
    }
    void Choose(const char* name, const char* choice) { AttrSetStr(ManagementCore::Param(perennial, name), choice, 0, 0, ""); }
    /// The values from row 0, the last of them in the rows after.
    void Series(const char* name, const std::vector<double>& values) {
        CAttr* attr = ManagementCore::Param(perennial, name);
        // Every row the parameter has is written, not just the listed ones. {30.9, 45} puts 30.9
        // in row 0 and 45 in row 1 and all later rows, so no old value is left in the series.
        for (int i = 0; i < attr->GetCount(); ++i)
            attr->SetFloat(values[std::min<size_t>(i, values.size() - 1)], i, 0, kVariantInterval, nullptr);
    }
};

TEST_F(ModVegLoad, AVegetationsOwnPerennialLoadsItsSettings) {
    CFileObj* residue = catalog.File("residues\\straw");
    ASSERT_NE(residue, nullptr);
    Set("RES_SURF_DECOMP_COEFF", 0.02, "U_P_DAY", residue);
    Set("RES_COVER_MASS_COEFF", 0.0004, nullptr, residue);
    // The vegetation refers to its residue by name, and Load follows that link to the
    // decomposition and cover coefficients set above.
    AttrSetStr(ManagementCore::Param(vegetation, "VEG_RES"), "residues\\straw", 0, 0, "");
    Set("RES_ACTIVE_ROOTS_RES_DECOMP_HALF_LIFE", 10, "U_DAYS");
    // Half a day lies below the one-day limit for a half-life, while the 10 days above become the
    // rate ln 2 / 10, about 0.069 per day.
    Set("RES_WOODY_ROOTS_RES_DECOMP_HALF_LIFE", 0.5, "U_DAYS");
    Set("VEG_PERENN_NUM_YRS_TO_MATURITY", 0, "U_YEARS");
    Set("VEG_MODVEG_DAYS_CUT_INTERVAL_MORE_LEGGY", 7);
    Set("MODVEG_MAX_BIOMASS_HT", 20, "U_INCH");
    Set("MODVEG_IDEAL_PROD_MAX_BIOMASS", 4000, "U_POUND_P_AC");
    Set("VEG_DEATH_TO_FLAT_PORTION", 0.4, "U_FRACTION", vegetation);
    Set("VEG_DECOMP_LIMIT", -1, "U_FRACTION", vegetation);

    state.Load(perennial, "MODVEG_ACTUAL_RUN", 0);
    EXPECT_EQ(state.perennialObj, perennial);
    EXPECT_EQ(state.vegetationObj, vegetation);
    EXPECT_EQ(state.residueObj, residue);
    EXPECT_EQ(state.climateObj, nullptr) << "no assumed climate";
    EXPECT_EQ(state.decompLimitAttr, nullptr);
    ASSERT_EQ(state.EntryCount(), 1);
    const CModVegEntry& entry = state.entries[0];
    EXPECT_EQ(entry.entryName, "vegetations\\grass");
    EXPECT_NEAR(entry.flatDecompCoeff, 0.02, 1e-12);
    EXPECT_NEAR(entry.resCoverMassCoeff, 0.0004, 1e-12);
    EXPECT_NEAR(entry.activeRootDecompCoeff, std::log(2.0) / 10, 1e-12);
    EXPECT_NEAR(entry.woodyRootDecompCoeff, 0.02, 1e-12) << "a half-life below one day keeps the flat coefficient";
    EXPECT_NEAR(entry.deathToFlatPortion, 0.4, 1e-12);
    EXPECT_NEAR(state.decompLimit, 0.5, 1e-12) << "a negative limit takes the catalog default";
    // Zero years become the smallest normal positive float, so that dividing an age by the years
    // to maturity stays defined and the stand counts as long past maturity.
    EXPECT_EQ(state.yearsToMaturity, FLT_MIN);
    EXPECT_EQ(state.leggyCutDays, 3);
    // 20 in over 4000 lb/ac gives 0.005 in for each lb/ac.
    EXPECT_NEAR(entry.heightPerMass, 20.0 / 4000, 1e-15);
    // This test sets none of the next three values, so they come from the defaults: lifespans of
    // 45 and 300 days and a spread of 40 %, read as a fraction.
    EXPECT_EQ(entry.activeRootLifespan, 45);
    EXPECT_EQ(entry.woodyRootLifespan, 300);
    EXPECT_NEAR(entry.lifespanSpread, 0.4, 1e-12);
    EXPECT_NEAR(state.envMidptFactor, 1, 1e-12) << "ln 0.5 / ln 0.5 at the default 50 %";
    EXPECT_EQ(state.useDecompTempLimit, 1);
    EXPECT_EQ(state.runName, "MODVEG_ACTUAL_RUN");
    EXPECT_EQ(state.runLength, 365);

    // Without a residue the coefficients are 0 and both limits on.
    CFileObj* bare =
        catalog.File("vegetations\\bare", "<Obj><ObR><Name>VEG_RES</Name><Data>#ENTRY_NONE</Data></ObR></Obj>\n");
    ASSERT_NE(bare, nullptr);
    // A second state is used so that no coefficient of the straw loaded above can remain and be
    // taken for a result of this load.
    CModVegObj bareState;
    bareState.Load(VegetationCore::Sub(bare, "VEG_PERENNIAL_PTR"), "MODVEG_ACTUAL_RUN", 0);
    EXPECT_EQ(bareState.vegetationObj, bare);
    EXPECT_EQ(bareState.residueObj, nullptr);
    EXPECT_EQ(bareState.entries[0].flatDecompCoeff, 0);
    EXPECT_EQ(bareState.entries[0].activeRootDecompCoeff, 0);
    EXPECT_EQ(bareState.useDecompTempLimit, 1);
    EXPECT_EQ(bareState.useDecompPptLimit, 1);
}

TEST_F(ModVegLoad, ThePotentialCutHeightFollowsItsChoice) {
    Set("MODVEG_MAX_BIOMASS_HT", 20, "U_INCH");
    Set("MODVEG_POT_FORAGE_CUT_HT_ABS", 4, "U_INCH");
    Set("MODVEG_POT_FORAGE_CUT_HT_PORTION", 25, "U_PERCENT");
    Set("MODVEG_CARB_EFFECT_PORTION_MAX_HT", 40, "U_PERCENT");
    Set("VEG_MODVEG_DAYS_FOR_HT_ADJUST", 80);
    const struct {
        const char* choice;
        double cutHeight;
    } cases[] = {{"MODVEG_HOW_GET_POT_CUT_HT_SET_VALUE", 5},
                 {"MODVEG_HOW_GET_POT_CUT_HT_NO_CARB_EFFECT", 8},
                 {"MODVEG_HOW_GET_POT_CUT_HT_SET_ABS_VALUE", 4},
                 {"NOT_A_CHOICE", 4}};
    // With a maximum height of 20 in, 25 % gives 5 in, the carbohydrate portion of 40 % gives 8
    // in, and the absolute choice gives its 4 in directly. An unknown text is read like the
    // absolute choice. The state is reused, so each load must overwrite the height of the one
    // before.
    for (const auto& c : cases) {
        Choose("MODVEG_HOW_GET_POT_CUT_HT", c.choice);
        state.Load(perennial, "MODVEG_POT_FORAGE_RUN", 0);
        EXPECT_NEAR(state.potCutHeight, c.cutHeight, 1e-12) << c.choice;
        EXPECT_NEAR(state.cutHeightRatio, c.cutHeight / 20, 1e-12) << c.choice;
        // The ray height climbs back from the cut ratio to 1 over the 80 days set above. For a cut
        // at 5 in that is (1 - 0.25) / 80, about 0.0094 a day.
        EXPECT_NEAR(state.rayHtDailyStep, (1 - c.cutHeight / 20) / 80, 1e-12) << c.choice;
    }
    // A stored negative portion or height takes its catalog default (17 %, 3 in).
    Set("MODVEG_POT_FORAGE_CUT_HT_ABS", -5, "U_INCH");
    Choose("MODVEG_HOW_GET_POT_CUT_HT", "MODVEG_HOW_GET_POT_CUT_HT_SET_ABS_VALUE");
    state.Load(perennial, "MODVEG_POT_FORAGE_RUN", 0);
    EXPECT_NEAR(state.potCutHeight, 3, 1e-12);
    // Only the choice in use shows its fallback, so the test switches back to the portion before
    // it loads again: 17 % of 20 in is 3.4 in.
    Set("MODVEG_POT_FORAGE_CUT_HT_PORTION", -5, "U_PERCENT");
    Choose("MODVEG_HOW_GET_POT_CUT_HT", "MODVEG_HOW_GET_POT_CUT_HT_SET_VALUE");
    state.Load(perennial, "MODVEG_POT_FORAGE_RUN", 0);
    EXPECT_NEAR(state.potCutHeight, 20 * 0.17, 1e-12);
}

TEST_F(ModVegLoad, TheOldRayChoiceAndTheIdealRunLeaveTheRayValues) {
    Set("MODVEG_IDEAL_PROD_MAX_BIOMASS", 3000, "U_POUND_P_AC");
    Series("MODVEG_IDEAL_NET_PROD_POT", {5, 40, 12});
    Choose("VEG_MODVEG_RAY_CHANGE_CHOICE", "VEG_MODVEG_RAY_CHANGE_CHOICE_OLD");
    // These four odd values are markers. After the load, a field that still holds its marker was
    // left alone and one that reads 0 was cleared, so the checks below can tell the two apart.
    state.cutHeightRatio = 0.123;
    state.rayHtDailyStep = 9;
    state.maxIdealNetProd = 77;
    state.rayChangePerMass = 5;
    state.Load(perennial, "MODVEG_IDEAL_RUN", 0);
    // The daily step is cleared while the cut height ratio keeps its marker. Callers that reuse a
    // state must therefore not take cutHeightRatio as fresh after this load.
    EXPECT_EQ(state.rayHtDailyStep, 0);
    EXPECT_EQ(state.cutHeightRatio, 0.123);
    EXPECT_EQ(state.rayChangePerMass, 0);
    EXPECT_EQ(state.maxIdealNetProd, 77);
    EXPECT_EQ(state.initialRayHt, 2);

    // Any other run: (2 - 1) / (3000 x 0.5) per lb and the ideal production's largest day.
    state.Load(perennial, "MODVEG_ACTUAL_RUN", 0);
    // The ray choice is still the old one, so the run name alone makes the difference here. The
    // ray height falls from 2 to 1 while the biomass grows to half of 3000 lb/ac, which is 1 /
    // 1500 per lb/ac.
    EXPECT_NEAR(state.rayChangePerMass, 1.0 / 1500, 1e-15);
    EXPECT_NEAR(state.maxIdealNetProd, 40, 1e-12);
    // A portion of 0 would put 0 under the division that gives the change per mass; the load must
    // store 0 instead of infinity.
    Set("VEG_MODVEG_INITIAL_RAY_BIOMASS_PORTION", 0, "U_FRACTION");
    state.Load(perennial, "MODVEG_ACTUAL_RUN", 0);
    EXPECT_EQ(state.rayChangePerMass, 0) << "no biomass for the initial ray";
}

TEST_F(ModVegLoad, ZeroMidpointPortionAndMaximumHeightLoadFiniteValues) {
    Set("MODVEG_ENV_MIDPT_PORTION", 0, "U_PERCENT");
    Set("MODVEG_MAX_BIOMASS_HT", 0, "U_INCH");
    Set("MODVEG_IDEAL_PROD_MAX_BIOMASS", 3000, "U_POUND_P_AC");
    // The captured messages are kept in a list shared between tests. Clearing it here makes the
    // exact comparison below count this load's messages only.
    MessageCapture::asked.clear();
    state.Load(perennial, "MODVEG_ACTUAL_RUN", 0);
    // The factor is built from the logarithm of the portion, which has no finite value at 0. With
    // the default of 50 % it is ln 0.5 / ln 0.5 = 1.
    EXPECT_NEAR(state.envMidptFactor, 1, 1e-12) << "the default 50 % in place of 0";
    EXPECT_EQ(state.cutHeightRatio, 0);
    EXPECT_TRUE(std::isfinite(state.rayHtDailyStep));
    // With a maximum height of 0 the cut ratio is set to 0 and not divided, so the step becomes (1
    // - 0) / 90, over the default 90 days of adjustment.
    EXPECT_NEAR(state.rayHtDailyStep, 1.0 / 90, 1e-12);
    EXPECT_EQ(state.entries[0].heightPerMass, 0);
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_MODVEG_BAD_ENV_MIDPT_PORTION"});
    // The once-per-key option matters because a state is loaded again and again, and the same bad
    // setting would otherwise be reported each time.
    EXPECT_TRUE(MessageCapture::asked[0].options & MSG_ONCE_PER_KEY);
}

TEST_F(ModVegLoad, DayTablesAndInsolationFillEveryLoad) {
    // Every daily input held: its function's output interlock tells the annual production,
    // which leaves the function's outputs to run again at their next read.
    for (const char* name : {"VEG_PERENN_NET_PROD_RATE", "MODVEG_DAILY_ROOT_SHOOT_RATIO", "MODVEG_DAILY_SHOOT_LIFESPAN",
                             "MODVEG_DAILY_ACTIVE_TO_WOODY_PORTION", "MODVEG_DAILY_DEATH_TO_EXTERNAL"}) {
        CAttr* held = ManagementCore::Param(perennial, name);
        // Both steps hold the input: without its function it is not calculated again, and as a
        // custom value it counts as the user's.
        held->SetCalcFn("");
        held->SetCustom(true);
    }
    Series("MODVEG_DAILY_SHOOT_LIFESPAN", {30.9, 45});
    Series("MODVEG_DAILY_ROOT_SHOOT_RATIO", {1.5});
    ManagementCore::Param(perennial, "MODVEG_DAILY_DEATH_TO_EXTERNAL")->SetFloat(10, 2, 0, kVariantInterval, "U_PERCENT");
    state.Reset(vegetation);
    // A marker in a cell away from the first column. The load below is not a restart, so finding 0
    // there afterwards shows that clearing the tables does not depend on the restart flag.
    state.activeToWoodyTable.At(5, 3) = 9;
    state.Load(perennial, "MODVEG_ACTUAL_RUN", 0);
    // Lifespans are whole days and the fraction is cut off, not rounded: 30.9 becomes 30.
    EXPECT_EQ(state.shootLifespanTable.At(0, 0), 30);
    EXPECT_EQ(state.shootLifespanTable.At(1, 0), 45);
    EXPECT_EQ(state.rootShootSeries[0], 1.5);
    EXPECT_NEAR(state.deathToExternalTable.At(2, 0), 0.1, 1e-12);
    EXPECT_EQ(state.activeToWoodyTable.At(5, 3), 0) << "the tables are cleared on every load";
    EXPECT_EQ(state.activeToWoodyTable.Rows(), 365);
    EXPECT_EQ(state.activeToWoodyTable.Columns(), 100);
    EXPECT_EQ(state.netProdSeries.GetSize(), 365);

    // No climate: the 35-degree clear-sky curve over its largest value.
    CFloatArray curve;
    // The function fills the curve and returns its largest value. Dividing by that value scales
    // the series to a peak of exactly 1, which the last check of the test relies on.
    const double largest = DailyInsolationByLatitude(curve, 35);
    ASSERT_EQ(state.insolationSeries.GetSize(), 365);
    double top = 0;
    for (int d = 0; d < 365; ++d) {
        EXPECT_NEAR(state.insolationSeries[d], curve[d] / largest, 1e-12) << d;
        top = std::max(top, state.insolationSeries[d]);
    }
    EXPECT_EQ(top, 1);
}

TEST_F(ModVegLoad, AClimateOfKnownLatitudeGivesItsInsolation) {
    CFileObj* climate = catalog.File("climates\\north");
    ASSERT_NE(climate, nullptr);
    Set("LATITUDE", 60, "U_DEGREES", climate);
    CAttr* portion = ManagementCore::Param(climate, "DAILY_CLIMATE_INSOLATION_PORTION");
    // Each row gets a value of its own, from 0 to 0.364, so a series shifted by a day or taken
    // from the latitude curve would not match.
    for (int d = 0; d < 365; ++d) portion->SetFloat(d / 1000.0, d, 0, kVariantInterval, "U_FRACTION");
    AttrSetStr(ManagementCore::Param(vegetation, "VEG_ASSUMED_CLIMATE_PTR"), "climates\\north", 0, 0, "");
    state.Load(perennial, "MODVEG_ACTUAL_RUN", 0);
    ASSERT_EQ(state.climateObj, climate);
    // Samples days 0, 73, 146, 219 and 292.
    for (int d = 0; d < 365; d += 73) EXPECT_NEAR(state.insolationSeries[d], d / 1000.0, 1e-12) << d;

    // The value lies outside -90 to 90 and so counts as no latitude. The climate is still linked
    // and still holds its portions, but the load must ignore them and fall back to the curve used
    // without a climate.
    Set("LATITUDE", -91, "U_DEGREES", climate);
    state.Load(perennial, "MODVEG_ACTUAL_RUN", 0);
    CFloatArray curve;
    const double largest = DailyInsolationByLatitude(curve, 35);
    EXPECT_NEAR(state.insolationSeries[100], curve[100] / largest, 1e-12) << "no latitude: the 35-degree curve";
}

TEST_F(ModVegLoad, LowPointsOfTheSeriesUseThePeakDrop) {
    // With the 10 % band the dip to 9.5 is no low point; without a band it is.
    Series("MODVEG_HEIGHT", {1, 10, 9.5, 10.5, 2, 8});
    // The series is treated as a year that closes on itself by appending row 0. The low points
    // here are 20 in row 1 and the appended 50 after the long run of 80, and the larger one is
    // kept.
    Series("MODVEG_ACTIVE_ROOTMASS", {50, 20, 80});
    state.Load(perennial, "MODVEG_ACTUAL_RUN", 0);
    EXPECT_EQ(state.entries[0].maxHeight, 0) << "the model's own runs take no references";
    EXPECT_EQ(state.entries[0].canopyMassValues, nullptr);
    // The references are loaded by a separate call, made after Load has found the vegetation. Code
    // that needs maxHeight or the low points has to make it, since they are still 0 after Load
    // alone.
    state.LoadWalkReferences();
    EXPECT_EQ(state.entries[0].maxHeight, 10.5);
    // The fall from 10 to 9.5 is 5 %, inside the 10 % band, so row 2 does not count. That leaves 2
    // and the appended 1, of which the larger is taken.
    EXPECT_EQ(state.entries[0].lowPointHeight, 2) << "rows 4 and (appended) 0";
    EXPECT_EQ(state.entries[0].lowPointActiveRootMass, 50) << "rows 1 and (appended) 0";
    CAttr* height = ManagementCore::Param(perennial, "MODVEG_HEIGHT");
    EXPECT_EQ(ModVegLowPointMax(vegetation, height), 2);
    CSubObj* coefficients = GetParamPtr("VEG_COEFF_OBJ_PTR", vegetation);
    ASSERT_NE(coefficients, nullptr);
    CSubObj* model = VegetationCore::Sub(coefficients, "COEFF_EROVAN_MODEL_PTR");
    ASSERT_NE(model, nullptr);
    EXPECT_NEAR(ManagementCore::Value(model, "ERV_COEFF_PEAK_DROP", "U_FRACTION"), 0.1, 1e-12);
    // Without a band any dip counts, so 9.5 joins 2 and 1 as a low point and becomes the largest.
    Set("ERV_COEFF_PEAK_DROP", 0, "U_PERCENT", model);
    EXPECT_EQ(ModVegLowPointMax(vegetation, height), 9.5);
    // A missing vegetation or series gives 0 and is no error.
    EXPECT_EQ(ModVegLowPointMax(nullptr, height), 0);
    EXPECT_EQ(ModVegLowPointMax(vegetation, nullptr), 0);
}

TEST_F(ModVegLoad, RestartReturnsTheStateToItsStart) {
    state.Reset(vegetation);
    state.AddActiveRootCohort(10, 5, 5);
    // Cleared by hand so that the 1 read after the load can only have been set by the load itself.
    state.loaded = 0;
    state.Load(perennial, "MODVEG_ACTUAL_RUN", 1);
    EXPECT_EQ(state.loaded, 1);
    EXPECT_EQ(state.activeRootCohorts.GetSize(), 0);
    state.AddActiveRootCohort(10, 5, 5);
    // The same load without the restart flag refreshes the settings but keeps the cohorts, so a
    // run can load again partway without losing its stand.
    state.Load(perennial, "MODVEG_ACTUAL_RUN", 0);
    EXPECT_EQ(state.activeRootCohorts.GetSize(), 1) << "kept without restart";
}

TEST_F(ModVegLoad, NoPerennialOrNoVegetationLoadsNothing) {
    state.Load(nullptr, "MODVEG_ACTUAL_RUN", 0);
    EXPECT_EQ(state.perennialObj, nullptr);
    EXPECT_EQ(state.EntryCount(), 0);
    // A perennial sub-object of a file that is no vegetation and no yield-input table.
    CFileObj* climate = catalog.File("climates\\plain");
    ASSERT_NE(climate, nullptr);
    // Pointers left over from an earlier load. When the search for the vegetation fails they must
    // be cleared, or the state would go on using the residue and climate of another vegetation.
    state.residueObj = state.climateObj = climate;
    state.Load(climate, "MODVEG_ACTUAL_RUN", 0);
    // The object passed in is recorded before the vegetation is searched for, so a set
    // perennialObj does not mean that the load succeeded; the entry count of 0 does show the
    // failure.
    EXPECT_EQ(state.perennialObj, climate);
    EXPECT_EQ(state.vegetationObj, nullptr);
    EXPECT_EQ(state.residueObj, nullptr);
    EXPECT_EQ(state.climateObj, nullptr);
    EXPECT_EQ(state.EntryCount(), 0);
}

TEST_F(ModVegLoad, RecordedReadsRerunTheLoadingFunctionAndQuietOnesDoNot) {
    CAttr* loaded = ManagementCore::Param(perennial, "TEST_MODVEG_LOADED_HEIGHT");
    // The first run settles the calculated height, so the runs counted below are caused by the
    // edits alone.
    catalog.Run();
    EXPECT_NEAR(loaded->GetFloat(0, 0, kVariantInterval, "U_INCH"), 18, 1e-12) << "the default height";
    const struct {
        const char* name;
        const char* text;
        const char* unit;
        bool reruns;
    } cases[] = {
        {"MODVEG_MAX_BIOMASS_HT", "24", "U_INCH", true},
        {"VEG_PERENN_ACTIVE_ROOTS_LIFESPAN", "30", "U_DAYS", true},
        {"MODVEG_STANDING_DECOMP_FRAC", "0.5", "U_FRACTION", false},
        {"VEG_PERENN_MAX_LIVE_SURF_COVER", "20", "U_PERCENT", false},
        {"MODVEG_STEM_DECOMP_MULT", "0.5", "U_FRACTION", false},
    };
    for (const auto& c : cases) {
        // The count is reset before each edit, and Edit must report 1, a real change. Otherwise a
        // setting that was never stored would look like a quiet read.
        s_loadRuns = 0;
        ASSERT_EQ(VegetationCore::Edit(perennial, c.name, c.text, 0, c.unit), 1) << c.name;
        catalog.Run();
        // A parameter marked false is read without being recorded as an input of the running
        // function. Changing it leaves the stored result as it is, so a function that really
        // depends on it would need another way to be run again.
        EXPECT_EQ(s_loadRuns, c.reruns ? 1 : 0) << c.name;
    }
    EXPECT_NEAR(loaded->GetFloat(0, 0, kVariantInterval, "U_INCH"), 24, 1e-12);
    // The portion is the user's on a perennial only.
    ASSERT_EQ(VegetationCore::Edit(vegetation, "VEG_TYPE", "VEG_TYPE_PERRENIAL"), 1);
    // Changing the type can itself cause a re-run. It is finished here, before the counter is
    // reset, so that the single run expected below belongs to the portion.
    catalog.Run();
    s_loadRuns = 0;
    ASSERT_EQ(VegetationCore::Edit(vegetation, "VEG_DEATH_TO_FLAT_PORTION", "0.3", 0, "U_FRACTION"), 1);
    catalog.Run();
    EXPECT_EQ(s_loadRuns, 1) << "a recorded read of the vegetation";
}

/// A slope whose yield-input rows hold perennial sub-objects of the vegetations they name.
struct ModVegLoadRows : ModVegLoad {
    CFileObj* slope = nullptr;
    CSubObj* table = nullptr;
    void SetUp() override {
        // The base set-up creates the grass that the first planting names. The beans and the
        // planting operation must also exist before the management rows refer to them.
        ModVegLoad::SetUp();
        ASSERT_TRUE(catalog.Vegetation("beans", 60, 40) &&
                    catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
        CFileObj* planted = catalog.File("managements\\a");
        ASSERT_NE(planted, nullptr);
        // Two plantings give the slope two yield-input rows in the same order: row 0 for the grass
        // and row 1 for the beans. The tests below rely on these row numbers.
        ManagementCore::Rows(planted, {100, 200}, {"operations\\plant", "operations\\plant"},
                             {"vegetations\\grass", "vegetations\\beans"});
        slope = catalog.Slope("yields", {"managements\\a"});
        ASSERT_NE(slope, nullptr);
        table = ManagementCore::Param(slope, "SLOPE_YIELD_INPUTS_PTR")->GetObj(0);
        ASSERT_NE(table, nullptr);
        // Fills the table from the slope's management. The comparison after it makes sure that the
        // rows carry the right names before a test spoils one of them.
        YieldInputsRowsSync(table, slope, true);
        ASSERT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_VEG_NAME"),
                  (std::vector<std::string>{"vegetations\\grass", "vegetations\\beans"}));
    }
    // The rebuild function is shared by the whole program and one test below replaces it. Putting
    // it back here works even when that test ends early on a failed assertion.
    void TearDown() override { YieldInputsSetRebuild(ManSetYieldInputs); }
    CSubObj* RowPerennial(int row) {
        CAttr* holder = ManagementCore::Param(table, "YIELD_INPUTS_PERREN_VEG_SUB_OBJ_PTR");
        // A missing holder or a row past the end gives null, which the tests assert against before
        // they load.
        return holder && row < holder->GetCount() ? holder->GetObj(row) : nullptr;
    }
};

TEST_F(ModVegLoadRows, ARowsPerennialFindsItsVegetationByName) {
    CSubObj* rowPerennial = RowPerennial(1);
    ASSERT_NE(rowPerennial, nullptr);
    // This perennial belongs to a table of the slope and not to a vegetation, so its owner does
    // not lead to one. The load uses the name in the same row, and the beans of row 1 show that it
    // does not simply take the first row.
    state.Load(rowPerennial, "MODVEG_ACTUAL_RUN", 0);
    EXPECT_EQ(state.vegetationObj, catalog.Open("vegetations\\beans"));
    EXPECT_EQ(state.entries[0].entryName, "vegetations\\beans");

    // A stale name: the rows' texts are rebuilt from the management and the load goes on.
    ManagementCore::Param(table, "YIELD_INPUTS_VEG_NAME")->SetStr("vegetations\\gone", 1, 0, kVariantInterval, nullptr);
    // Makes sure that the wrong name really is stored; if it had been put right at once, the load
    // below would pass without any rebuild.
    ASSERT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_VEG_NAME")[1], "vegetations\\gone");
    CModVegObj fresh;
    fresh.Load(rowPerennial, "MODVEG_ACTUAL_RUN", 0);
    EXPECT_EQ(fresh.vegetationObj, catalog.Open("vegetations\\beans"));
    // The repair is made in the table itself and not only in the loaded state, so the next load
    // finds the name at once.
    EXPECT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_VEG_NAME")[1], "vegetations\\beans");
}

int s_rebuilds = 0;

TEST_F(ModVegLoadRows, ANameThatStaysStaleRebuildsOnceAndStops) {
    CSubObj* rowPerennial = RowPerennial(0);
    ASSERT_NE(rowPerennial, nullptr);
    // The row's unique index matches no management row, so every text rebuild asks for a new
    // list once; the stand-in rebuild changes nothing.
    ManagementCore::Param(table, "YIELD_INPUTS_OP_UNIQUE_INDEX")->SetFloat(999, 0, 0, kVariantInterval, nullptr);
    ManagementCore::Param(table, "YIELD_INPUTS_VEG_NAME")->SetStr("vegetations\\gone", 0, 0, kVariantInterval, nullptr);
    ASSERT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_VEG_NAME")[0], "vegetations\\gone");
    s_rebuilds = 0;
    YieldInputsSetRebuild([](CSubObj*, CSubObj*, CAttr*, CAttr*, CAttr*) {
        ++s_rebuilds;
        return 0;
    });
    state.Load(rowPerennial, "MODVEG_ACTUAL_RUN", 0);
    // One call shows that the load retries after a single rebuild and then gives up; a loop that
    // waited for the name to become right would never end here.
    EXPECT_EQ(s_rebuilds, 1);
    EXPECT_EQ(state.vegetationObj, nullptr);
    EXPECT_EQ(state.perennialObj, rowPerennial);
    EXPECT_EQ(state.EntryCount(), 0) << "nothing loaded after the vegetation search";
}

}  // namespace
