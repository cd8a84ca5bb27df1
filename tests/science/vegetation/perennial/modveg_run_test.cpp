// The perennial model's runs and production calibration: the passes of the stepping core, the
// seeding day, the forage operations taken on their dates, the flat-residue decay of a removal,
// the potential run without cuts, the regula falsi on the production multiplier with its limits
// of zero growth coefficients, and the three runs through the engine on a default perennial.
#include "science/vegetation/perennial/modveg_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_calib.h"
#include "science/vegetation/veg_state.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::MessageCapture;
using testenv::VegetationCore;

constexpr const char* kIdeal = "MODVEG_IDEAL_RUN";
constexpr const char* kActual = "MODVEG_ACTUAL_RUN";
constexpr const char* kNotFinite = "MB_MODVEG_RUN_NOT_FINITE";

/// One forage operation row: its day number, choice and on-duration (days).
struct OpRow {
    int date;
    const char* choice;
    double durOn = 0;
    double flatLeft = 100;  ///< percent
};

/// A perennial of a stored default vegetation, on a catalog of the given text.
struct PerennialTest : ::testing::Test {
    explicit PerennialTest(const std::string& text) : catalog(text) {}
    VegetationCore catalog;
    CSubObj* perennial = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        perennial = catalog.Perennial("grass");
        ASSERT_NE(perennial, nullptr);
        MessageCapture::asked.clear();
    }
    CAttr* Param(const char* name) { return VegetationCore::Param(perennial, name); }
    void Set(const char* name, double value, const char* unit = nullptr, int row = 0) {
        Param(name)->SetFloat(value, row, 0, kVariantInterval, unit);
    }
    double Value(const char* name, const char* unit = nullptr, int row = 0) {
        return Param(name)->GetFloat(row, 0, kVariantInterval, unit);
    }
    std::vector<double> Values(const char* name, const char* unit = nullptr) {
        CAttr* attr = Param(name);
        std::vector<double> values;
        for (int i = 0; i < attr->GetCount(); ++i) values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
        return values;
    }
    void Ops(const std::vector<OpRow>& rows) {
        Param("VEG_PERENN_FORAGE_OP_DATE")->SetDimSize(static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const int row = static_cast<int>(i);
            CAttr::SetIntAt(Param("VEG_PERENN_FORAGE_OP_DATE"), rows[i].date, row, 0);
            AttrSetStr(Param("VEG_PERENN_FORAGE_CHOICE"), rows[i].choice, row, 0, "");
            Set("VEG_PERENN_FORAGE_DURON", rows[i].durOn, "U_DAYS", row);
            Set("VEG_PERENN_FORAGE_PORTION_FLAT_RES_LEFT", rows[i].flatLeft, "U_PERCENT", row);
        }
    }
};

/// The core and the calibration on a state loaded by hand: the catalog leaves the model's runs
/// unbound, so that nothing but the test runs them.
struct ModVegCore : PerennialTest {
    ModVegCore() : PerennialTest(testenv::CatalogWithoutModelRuns()) {}
    CModVegObj state;
    CModVegOutputObj record;
    CModVegForageRemObj removal;
    /// A fresh state for the run with netProd lb/ac/day on every day, and a written record.
    void Load(const char* run, double netProd = 30) {
        catalog.Run();
        state.Load(perennial, run, 1);
        ASSERT_NE(state.vegetationObj, nullptr);
        for (int day = 0; day < kModVegDaysInYear; ++day) state.netProdSeries[day] = netProd;
        record.SetSize(state.runLength);
        record.written = 1;
        removal.ClearSettings();
    }
};

/// The runs and the calibration bound by the catalog, run by the engine.
struct ModVegRuns : PerennialTest {
    ModVegRuns() : PerennialTest(std::string(ModelCatalogText())) {}
};

TEST_F(ModVegCore, AStandNotTreatedAsMatureRunsOnePassFromItsSeedingDay) {
    const struct {
        int seedingDay;
        int firstDay;  ///< day index of the seeding
    } cases[] = {{10, 9}, {1, 0}, {0, 0}};
    Set("MODVEG_START_LIVE_ABOVEGROUND_BIOMASS", 500, "U_POUND_P_AC");
    for (const auto& c : cases) {
        CAttr::SetIntAt(Param("VEG_PERENN_SEEDING_DATE"), c.seedingDay, 0, 0);
        Load(kActual);
        ASSERT_EQ(state.runLength, 365);
        EXPECT_EQ(ModVegRunCore(perennial, state, &removal, record, kActual), 1) << c.seedingDay;
        EXPECT_EQ(state.treatAsMature, 0);
        for (int d = 0; d < c.firstDay; ++d) ASSERT_EQ(record.liveAbovegroundBiomass[d], 0) << c.seedingDay << " " << d;
        EXPECT_GT(record.liveAbovegroundBiomass[c.firstDay], 400) << c.seedingDay;
    }
}

TEST_F(ModVegCore, AMatureStandStopsWhenItRepeatsAndAfterTenPassesWhenItDoesNot) {
    // Nothing to grow from: the three values stay 0 and the first pass is the last.
    Set("MODVEG_MIN_STRUCTURE_BIOMASS", 0, "U_POUND_P_AC");
    Set("MODVEG_MIN_STORAGE_BIOMASS", 0, "U_POUND_P_AC");
    Load(kIdeal, 0);
    EXPECT_EQ(ModVegRunCore(perennial, state, nullptr, record, kIdeal), 1);
    EXPECT_EQ(state.flatTotal, 0);

    // Dead shoots that lie flat and never decay pile up pass after pass.
    Set("MODVEG_MIN_STRUCTURE_BIOMASS", 1, "U_POUND_P_AC");
    Set("MODVEG_MIN_STORAGE_BIOMASS", 1, "U_POUND_P_AC");
    Load(kIdeal, 30);
    CModVegEntry& grass = state.entries[0];
    grass.flatDecompCoeff = grass.standingDecompFrac = grass.stemDecompMult = 0;
    grass.deathToFlatPortion = 1;
    EXPECT_EQ(ModVegRunCore(perennial, state, nullptr, record, kIdeal), VegetationState::Get().bounds.modelPasses);
    EXPECT_GT(state.flatTotal, 0);
}

/// The loops' reports of a reached bound of the messages asked so far.
std::vector<std::string> BoundReports() {
    std::vector<std::string> loops;
    for (const auto& asked : MessageCapture::asked)
        if (asked.text == "MB_VEG_LOOP_BOUND_REACHED") loops.push_back(asked.arg1);
    return loops;
}

TEST_F(ModVegCore, ALoopAtItsBoundIsReportedOncePerRunAndOneThatEndsOnItsOwnIsNot) {
    Set("MODVEG_MIN_STRUCTURE_BIOMASS", 0, "U_POUND_P_AC");
    Set("MODVEG_MIN_STORAGE_BIOMASS", 0, "U_POUND_P_AC");
    Load(kIdeal, 0);
    MessageCapture::asked.clear();
    ModVegRunCore(perennial, state, nullptr, record, kIdeal);
    EXPECT_TRUE(BoundReports().empty()) << "the first pass repeats itself";

    Set("MODVEG_MIN_STRUCTURE_BIOMASS", 1, "U_POUND_P_AC");
    Set("MODVEG_MIN_STORAGE_BIOMASS", 1, "U_POUND_P_AC");
    Load(kIdeal, 30);
    state.entries[0].flatDecompCoeff = state.entries[0].standingDecompFrac = state.entries[0].stemDecompMult = 0;
    state.entries[0].deathToFlatPortion = 1;
    const double before = (ModVegRunCore(perennial, state, nullptr, record, kIdeal), state.flatTotal);
    ModVegRunCore(perennial, state, nullptr, record, kIdeal);
    const std::vector<std::string> passes = BoundReports();
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "perennial model run's passes"), 1) << "once per run";
    for (const auto& asked : MessageCapture::asked)
        if (asked.text == "MB_VEG_LOOP_BOUND_REACHED") EXPECT_EQ(asked.arg2, "vegetations\\grass");
    EXPECT_GT(before, 0);

    // A bound lowered through the state: the calibration's search stops after one step, its
    // result the one of that step.
    Load(kIdeal);
    const double target = Value("VEG_PERENN_ANNUAL_POT_FORAGE_PROD", "U_LB_P_AC_YR");
    VegetationState::Get().bounds.calibSearchSteps = 1;
    MessageCapture::asked.clear();
    VegetationState::Get().reportsRun = -1;  // a new run
    const CModVegCalibResult cut = ModVegCalibrate(perennial, state, Param("VEG_PERENN_NET_PROD_RATE"));
    VegetationState::Get().bounds = VegLoopBounds();
    EXPECT_EQ(cut.evaluations, 2);
    EXPECT_GT(std::fabs(cut.production - target), 0.01 * target);
    const std::vector<std::string> loops = BoundReports();
    EXPECT_EQ(std::count(loops.begin(), loops.end(), "production calibration's search"), 1);
}

TEST_F(ModVegCore, AnOperationStartsOnTheDayOfItsDateAndOnlyTheFirstOfOneDate) {
    const struct {
        std::vector<OpRow> ops;
        const char* started;  ///< the operation in force at the end, empty for none
        double daysLeftOn;  ///< a duration counts down to 0, the two rates without one keep FLT_MAX
    } cases[] = {
        {{{365, "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE"}}, "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE", FLT_MAX},
        {{{366, "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE"}}, "", 0},
        {{{300, "VEG_PERENN_FORAGE_CHOICE_USE_PORTION_RATE"}}, "VEG_PERENN_FORAGE_CHOICE_USE_PORTION_RATE", FLT_MAX},
        {{{300, "VEG_PERENN_FORAGE_CHOICE_RATE_DURON", 10}}, "VEG_PERENN_FORAGE_CHOICE_RATE_DURON", 0},
        {{{300, "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE"}, {300, "VEG_PERENN_FORAGE_CHOICE_RATE_DURON", 10}},
         "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE",
         FLT_MAX},
        {{{300, "VEG_PERENN_FORAGE_CHOICE_RATE_DURON", 10}, {300, "VEG_PERENN_FORAGE_CHOICE_ENDHT_RATE"}},
         "VEG_PERENN_FORAGE_CHOICE_RATE_DURON",
         0},
    };
    for (const auto& c : cases) {
        Ops(c.ops);
        Load(kActual);
        ModVegRunCore(perennial, state, &removal, record, kActual);
        EXPECT_EQ(removal.opName, c.started) << c.ops.size() << " " << c.ops[0].date;
        if (*c.started) EXPECT_EQ(removal.daysLeftOn, c.daysLeftOn) << c.started;
    }
}

TEST_F(ModVegCore, TheFlatResidueDecayOfARemovalNeedsThePreviousPassesSurfaceAdditions) {
    Ops({{200, "VEG_PERENN_FORAGE_CHOICE_RATE_DURON", 10, 50}});
    // One pass: no earlier surface additions, no decay.
    Set("MODVEG_START_LIVE_ABOVEGROUND_BIOMASS", 500, "U_POUND_P_AC");
    Load(kActual);
    state.entries[0].resCoverMassCoeff = 0.0005;
    state.entries[0].deathToFlatPortion = 0.5;
    EXPECT_EQ(ModVegRunCore(perennial, state, &removal, record, kActual), 1);
    EXPECT_EQ(removal.opName, "VEG_PERENN_FORAGE_CHOICE_RATE_DURON");
    EXPECT_EQ(removal.flatDecayCoeff, 0);
    // A mature stand's later passes decay towards the cover of the portion left.
    Set("MODVEG_START_LIVE_ABOVEGROUND_BIOMASS", 0, "U_POUND_P_AC");
    Load(kActual);
    state.entries[0].resCoverMassCoeff = 0.0005;
    state.entries[0].deathToFlatPortion = 0.5;
    EXPECT_GT(ModVegRunCore(perennial, state, &removal, record, kActual), 1);
    EXPECT_NE(removal.flatDecayCoeff, 0);
    EXPECT_TRUE(std::isfinite(removal.flatDecayCoeff));
}

TEST_F(ModVegCore, ATargetAboveTheLargestMultipliersYieldStopsAtTheFirstEvaluation) {
    // Stored once the daily inputs are current: the production-value interlock derives the
    // target from the total production whenever the daily shoot lifespans are calculated.
    Load(kIdeal);
    CAttr* rates = Param("VEG_PERENN_NET_PROD_RATE");
    Set("VEG_PERENN_ANNUAL_POT_FORAGE_PROD", 1.0e7, "U_LB_P_AC_YR");
    const CModVegCalibResult result = ModVegCalibrate(perennial, state, rates);
    EXPECT_EQ(result.evaluations, 1);
    EXPECT_EQ(result.multiplier, kModVegCalibMaxMult);
    EXPECT_LT(result.production, 1.0e7);
}

TEST_F(ModVegCore, ATargetOfNothingEndsTheSearchAtTheMultiplierNothing) {
    // The minimum masses grow a little forage even without production: the search tries its
    // ten more evaluations, each at 0.
    // Stored once the daily inputs are current: the production-value interlock derives the
    // target from the total production whenever the daily shoot lifespans are calculated.
    Load(kIdeal);
    CAttr* rates = Param("VEG_PERENN_NET_PROD_RATE");
    Set("VEG_PERENN_ANNUAL_POT_FORAGE_PROD", 0, "U_LB_P_AC_YR");
    const CModVegCalibResult result = ModVegCalibrate(perennial, state, rates);
    EXPECT_EQ(result.evaluations, 1 + VegetationState::Get().bounds.calibSearchSteps);
    EXPECT_EQ(result.multiplier, 0);
    for (int day = 0; day < kModVegDaysInYear; ++day) ASSERT_EQ(state.netProdSeries[day], 0) << day;
    EXPECT_TRUE(std::isfinite(state.idealProdMaxBiomass));
}

TEST_F(ModVegCore, TheSearchEndsWithinOnePerCentOfTheDefaultTarget) {
    Load(kIdeal);
    const double target = Value("VEG_PERENN_ANNUAL_POT_FORAGE_PROD", "U_LB_P_AC_YR");
    const CModVegCalibResult result = ModVegCalibrate(perennial, state, Param("VEG_PERENN_NET_PROD_RATE"));
    EXPECT_GT(result.evaluations, 1);
    EXPECT_LE(result.evaluations, 1 + VegetationState::Get().bounds.calibSearchSteps);
    EXPECT_NEAR(result.production, target, 0.01 * target);
    EXPECT_GT(state.idealProdMaxBiomass, 0);
}

TEST_F(ModVegCore, EveryCalibrationChoiceCalibratesAlike) {
    std::vector<std::vector<double>> outputs;
    for (const char* choice : {"MODVEG_CALIBRATE_ON_WHAT_GROWTH", "MODVEG_CALIBRATE_ON_WHAT_SET_HTS",
                               "MODVEG_CALIBRATE_ON_WHAT_PROD_MIN_BIRTH_MULT", "MODVEG_CALIBRATE_ON_WHAT_PROD_HT_MAX"}) {
        AttrSetStr(Param("MODVEG_CALIBRATE_ON_WHAT"), choice, 0, 0, "");
        FnModVegNetProdPot(nullptr, perennial);
        outputs.push_back(Values("MODVEG_IDEAL_NET_PROD_POT"));
        outputs.back().push_back(Value("MODVEG_IDEAL_PROD_MAX_BIOMASS"));
    }
    ASSERT_EQ(outputs[0].size(), 366u);
    EXPECT_GT(outputs[0].back(), 0);
    for (size_t i = 1; i < outputs.size(); ++i) EXPECT_EQ(outputs[i], outputs[0]) << i;
}

TEST_F(ModVegCore, ZeroGrowthCoefficientsCalibrateToNumbers) {
    const struct {
        double j, g, kc;
    } cases[] = {{0, 0.6, 1.2}, {0.2, 0, 1.2}, {0, 0, 0}};
    for (const auto& c : cases) {
        Set("MODVEG_J", c.j);
        Set("MODVEG_G", c.g);
        Set("MODVEG_IDEAL_GROWTH_KC", c.kc);
        MessageCapture::asked.clear();
        FnModVegNetProdPot(nullptr, perennial);
        const std::vector<double> days = Values("MODVEG_IDEAL_NET_PROD_POT");
        EXPECT_TRUE(std::all_of(days.begin(), days.end(), [](double v) { return std::isfinite(v) && v >= 0; }))
            << c.j << " " << c.g;
        const double cap = Value("MODVEG_IDEAL_PROD_MAX_BIOMASS");
        EXPECT_TRUE(std::isfinite(cap) && cap >= 0) << c.j << " " << c.g;
        const auto keys = MessageCapture::Keys();
        EXPECT_EQ(std::count(keys.begin(), keys.end(), kNotFinite), 0) << c.j << " " << c.g;
    }
}

TEST_F(ModVegRuns, APotentialRunThatNeverCutsHasNoPlateau) {
    Set("MODVEG_MAX_BIOMASS_HT", 5, "U_INCH");
    Set("MODVEG_POT_FORAGE_CUT_HT_ABS", 100, "U_INCH");
    EXPECT_EQ(Value("MODVEG_PLATEAU_POT_LIVE_BIOMASS"), 0);
    EXPECT_EQ(Value("MODVEG_AVG_ANN_POT_FORAGE_PROD"), 0);
    EXPECT_GT(Value("MODVEG_AVG_ANN_POT_BIOMASS_PROD"), 0);
    const std::vector<double> cut = Values("MODVEG_POT_FORAGE_RATE");
    EXPECT_EQ(std::accumulate(cut.begin(), cut.end(), 0.0), 0);
}

TEST_F(ModVegRuns, AnEditedTargetRecalibratesAndThePotentialRunFollowsIt) {
    const double before = Value("MODVEG_IDEAL_PROD_MAX_BIOMASS", "U_POUND_P_AC");
    const double derivedTarget = Value("VEG_PERENN_ANNUAL_POT_FORAGE_PROD", "U_LB_P_AC_YR");
    EXPECT_GT(Value("MODVEG_AVG_ANN_POT_FORAGE_PROD", "U_POUND_P_AC"), 0);
    catalog.Run();
    // The potential forage production is entered only when it is the chosen production input;
    // else the production-value interlock derives it from the total production.
    ASSERT_EQ(VegetationCore::Edit(perennial, "VEG_PERENN_SPECIFY_PROD_CHOICE",
                                   "VEG_PERENN_SPECIFY_PROD_CHOICE_POT_FORAGE_PROD"),
              1);
    catalog.Run();
    ASSERT_EQ(VegetationCore::Edit(perennial, "VEG_PERENN_ANNUAL_POT_FORAGE_PROD", "3000", 0, "U_LB_P_AC_YR"), 1);
    catalog.Run();
    // The production cap moves with the target, from the one derived from the total production.
    EXPECT_EQ(Value("MODVEG_IDEAL_PROD_MAX_BIOMASS", "U_POUND_P_AC") > before, 3000 > derivedTarget);
    // The calibration's potential run and the potential run set their rays up apart.
    EXPECT_NEAR(Value("MODVEG_AVG_ANN_POT_FORAGE_PROD", "U_POUND_P_AC"), 3000, 0.02 * 3000);
    const std::vector<double> days = Values("MODVEG_IDEAL_NET_PROD_POT", "U_LB_P_AC_DAY");
    EXPECT_GT(*std::max_element(days.begin(), days.end()), 0);
    const auto keys = MessageCapture::Keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), kNotFinite), 0);
}

TEST_F(ModVegRuns, TheIdealAveragesSumAndAverageItsWrittenSeries) {
    const std::vector<double> births = Values("MODVEG_IDEAL_BIRTH_RATE", "U_LB_P_AC_DAY");
    const std::vector<double> standing = Values("MODVEG_IDEAL_STANDING_RESIDUE_MASS", "U_POUND_P_AC");
    const std::vector<double> flat = Values("MODVEG_IDEAL_FLAT_RESIDUE_MASS", "U_POUND_P_AC");
    ASSERT_EQ(births.size(), 365u);
    const double sum = std::accumulate(births.begin(), births.end(), 0.0);
    EXPECT_GT(sum, 0);
    EXPECT_NEAR(Value("MODVEG_AVG_ANN_IDEAL_BIOMASS_PROD", "U_POUND_P_AC"), sum, 1e-9 * sum);
    const double residue = std::accumulate(standing.begin(), standing.end(), 0.0) / 365 +
                           std::accumulate(flat.begin(), flat.end(), 0.0) / 365;
    EXPECT_NEAR(Value("MODVEG_AVG_IDEAL_RESIDUE_MASS", "U_POUND_P_AC"), residue, 1e-9 * residue);
    const std::vector<double> roots = Values("MODVEG_IDEAL_ROOTS", "U_POUND_P_AC");
    const std::vector<double> top = Values("MODVEG_IDEAL_ROOTS_TOP_4IN", "U_POUND_P_AC");
    EXPECT_NEAR(top[180], roots[180] / 1.65, 1e-9 * roots[180]);
    EXPECT_GT(Value("MODVEG_IDEAL_HEIGHT", "U_INCH", 180), 0);
}

TEST_F(ModVegRuns, AGrazingSeasonForagesOnlyInsideItself) {
    // 60 days from day number 120: day indexes 119 to 178.
    Ops({{120, "VEG_PERENN_FORAGE_CHOICE_SEASON_DURON_DUROFF_RATE", 60}});
    Set("VEG_PERENN_FORAGE_SEASON", 60, "U_DAYS");
    Set("VEG_PERENN_OP_FORAGE_RATE", 20, "U_LB_P_AC_DAY");
    catalog.Run();
    const std::vector<double> forage = Values("MODVEG_TOTAL_FORAGE_RATE", "U_LB_P_AC_DAY");
    ASSERT_EQ(forage.size(), 365u);
    for (int d = 0; d < 365; ++d) {
        if (d >= 119 && d <= 178)
            EXPECT_GT(forage[d], 0) << d;
        else
            EXPECT_EQ(forage[d], 0) << d;
    }
    const std::vector<double> live = Values("MODVEG_LIVE_FORAGE_RATE", "U_LB_P_AC_DAY");
    const double liveSum = std::accumulate(live.begin(), live.end(), 0.0);
    const double total = std::accumulate(forage.begin(), forage.end(), 0.0);
    EXPECT_NEAR(Value("MODVEG_AVG_FORAGE_QUALITY", "U_FRACTION"), liveSum / total, 1e-9);
    EXPECT_NEAR(Value("MODVEG_AVG_ANNUAL_FORAGE_PROD", "U_POUND_P_AC"), total, 1e-6 * total);
    EXPECT_EQ(Value("MODVEG_AVG_NUM_DAYS_FORAGE", "U_DAYS"), 60);

    const std::vector<double> code = Values("MODVEG_HARV_PERIOD_ON_OFF");
    EXPECT_EQ(static_cast<int>(code[119]) % 10, 1) << code[119];
    EXPECT_EQ(static_cast<int>(code[178]) % 10, 3) << code[178];
    for (int d : {0, 118, 150, 179, 364}) EXPECT_EQ(code[d], 0) << d;
}

TEST_F(ModVegRuns, AnnualAveragesWithoutYearsToModelAreNothing) {
    Set("VEG_PERENN_NUM_YRS_TO_MODEL", kNoValueFloat);
    catalog.Run();
    for (const char* name : {"MODVEG_AVG_ANNUAL_FORAGE_PROD", "MODVEG_AVG_ANNUAL_FORAGE_LOSS", "MODVEG_AVG_ANNUAL_BIOMASS_PROD"})
        EXPECT_EQ(Value(name), 0) << name;
    EXPECT_GT(Value("MODVEG_AVG_RESIDUE_MASS"), 0) << "a mean of the days is no annual figure";
    const auto keys = MessageCapture::Keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), kNotFinite), 0);
}

}  // namespace
