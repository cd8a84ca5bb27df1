// The apply switches of a vegetation's growth-chart sources, edited through the edit road:
// the alternate chart, the adjusted fall height, the consumptive water use and the perennial
// growth model copied into the chart, the harvest units of a perennial by the unit its forage
// production is shown in, and what the engine and a save keep of the copy.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"
#include "science/vegetation/veg_chart_apply.h"
#include "tests/science/vegetation/veg_chart_core.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::VegetationCore;

CAttr* Param(CSubObj* object, const char* name) {
    return VegetationCore::Param(object, name);
}
double Value(CSubObj* object, const char* name, int row = 0, const char* unit = nullptr) {
    return VegetationCore::Value(object, name, row, unit);
}
std::string Text(CSubObj* object, const char* name) {
    return Param(object, name)->GetStr(0);
}

/// Sizes a column's rows (through its dimension when it has one) and stores the values.
void Column(CSubObj* object, const char* name, const std::vector<double>& values,
            const char* unit = nullptr) {
    CAttr* attr = Param(object, name);
    // Rows are written from 0 up to the length of the list, and later rows keep what they held.
    // The tests therefore set the dates first, so that a chart has its intended number of rows
    // before its columns are filled.
    for (size_t i = 0; i < values.size(); ++i)
        attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, unit);
}
void Set(CSubObj* object, const char* name, double value, const char* unit = nullptr) {
    Param(object, name)->SetFloat(value, 0, 0, kVariantInterval, unit);
}
// The vector takes its length from the row count of the parameter, so comparing it with a literal
// list checks the number of rows as well as the values.
std::vector<double> Rows(CSubObj* object, const char* name, const char* unit = nullptr) {
    CAttr* attr = Param(object, name);
    std::vector<double> rows(attr->GetCount());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = attr->GetFloat(static_cast<int>(i), 0, kVariantInterval, unit);
    return rows;
}
std::vector<int> DayRows(CSubObj* object, const char* name) {
    CAttr* attr = Param(object, name);
    std::vector<int> rows(attr->GetCount());
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = attr->GetIntAt(static_cast<int>(i), 0);
    return rows;
}
/// The values of every parameter the object holds, by name.
std::map<std::string, std::string> Snapshot(CSubObj* object) {
    std::map<std::string, std::string> values;
    // Parameters owned by another object are skipped. A snapshot of the vegetation thus does not
    // record a switch that belongs to one of its sub-objects, and a test can flip such a switch
    // and still expect an equal snapshot.
    object->Attrs().ForEach([&](const std::string& name, CAttr* attr) {
        if (attr && attr->GetOwner() == object) values[name] = attr->GetValuesText();
    });
    return values;
}

// The tests share one pattern: fill a source sub-object, flip its apply switch through the edit
// road, and read the chart of the vegetation. The calculation functions of the source columns are
// removed first, so that the entered numbers are what gets copied.
class ChartApply : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        vegetation = catalog.Vegetation("corn");
        ASSERT_NE(vegetation, nullptr);
    }
    /// A chart of five rows whose biomass and standing residue are entered.
    void EnteredChart() {
        // Holding the outputs as entered comes first, so that the engine does not calculate over
        // the columns written below. The dates then give the chart its five rows.
        testenv::HoldAsEntered(vegetation, testenv::kVegChartOutputs);
        testenv::Days(vegetation, "VEG_DATE", {0, 30, 60, 90, 120});
        Column(vegetation, "VEG_BIOMASS", {100, 200, 300, 400, 500}, "U_POUND_P_AC");
        Column(vegetation, "STANDING_RES", {10, 20, 30, 40, 50}, "U_POUND_P_AC");
    }
    /// Changes a switch through the edit road, which runs its interlock.
    void Flip(CSubObj* source, const char* name, const char* to) {
        // The edit has to return 1, so the new text should differ from the stored one. Tests that
        // flip the same switch more than once alternate between No and Yes for this reason.
        ASSERT_EQ(VegetationCore::Edit(source, name, to), 1) << name;
    }
    /// The normal yield biomass of a yield by the vegetation's biomass coefficients.
    double BiomassOfYield(double yield) {
        // The line A + B x yield is worked out from the coefficients of the loaded vegetation, so
        // the expected biomass does not depend on fixed numbers for corn.
        return Value(vegetation, "VEG_BIOMASS_COEFF_A") + Value(vegetation, "VEG_BIOMASS_COEFF_B") * yield;
    }

    VegetationCore catalog{testenv::CatalogWithoutModelRuns()};
    CFileObj* vegetation = nullptr;
};

TEST_F(ChartApply, TheAlternateChartIsCopiedWhicheverWayItsSwitchTurns) {
    EnteredChart();
    CSubObj* chart = VegetationCore::Sub(vegetation, "VEG_ALT_GROWTH_CHART_PTR");
    ASSERT_NE(chart, nullptr);
    // Without their calculation functions these columns keep the values written next, and the
    // engine does not derive them again when the switch is edited.
    for (const char* name :
         {"ALT_VEG_DATE", "ALT_CANOPY_COVER", "ALT_LIVE_SURF_COVER", "ALT_FALL_HEIGHT", "ALT_ROOT_MASS"})
        Param(chart, name)->SetCalcFn("");
    testenv::Days(chart, "ALT_VEG_DATE", {0, 40, 80});
    Column(chart, "ALT_CANOPY_COVER", {5, 60, 90}, "U_PERCENT");
    Column(chart, "ALT_LIVE_SURF_COVER", {0, 10, 20}, "U_PERCENT");
    Column(chart, "ALT_FALL_HEIGHT", {0.1, 1, 2}, "U_FOOT");
    Column(chart, "ALT_ROOT_MASS", {100, 400, 800}, "U_POUND_P_AC");
    Set(chart, "NEW_YIELD", 150, "U_NUM_P_ACRE");

    // Turning the switch to No copies the chart just as turning it to Yes does further down: the
    // change starts the copy, not the new setting. The chart goes from five rows to three, so
    // columns that the source does not supply are cut to their first three rows.
    Flip(chart, "VEG_ALT_GROWTH_CHART_APPLY_PARAM", "No");
    EXPECT_EQ(DayRows(vegetation, "VEG_DATE"), (std::vector<int>{0, 40, 80}));
    EXPECT_EQ(Rows(vegetation, "CANOPY_COVER", "U_PERCENT"), (std::vector<double>{5, 60, 90}));
    EXPECT_EQ(Rows(vegetation, "LIVE_SURF_COVER", "U_PERCENT"), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(Rows(vegetation, "FALL_HEIGHT", "U_FOOT"), (std::vector<double>{0.1, 1, 2}));
    EXPECT_EQ(Rows(vegetation, "ROOT_MASS", "U_POUND_P_AC"), (std::vector<double>{100, 400, 800}));
    EXPECT_EQ(Rows(vegetation, "VEG_BIOMASS", "U_POUND_P_AC"), (std::vector<double>{100, 200, 300}))
        << "the other columns keep their first rows";
    EXPECT_EQ(Rows(vegetation, "STANDING_RES", "U_POUND_P_AC"), (std::vector<double>{10, 20, 30}));
    EXPECT_DOUBLE_EQ(Value(vegetation, "VEG_NUM_HARV_UNITS", 0, "U_NUM_P_ACRE"), 150);
    EXPECT_NEAR(Value(vegetation, "VEG_NORMAL_YIELD_BIOMASS", 0, "U_POUND_P_AC"), BiomassOfYield(150), 1e-9);

    // Back on: copied again, and a new yield of 0 is the default 200 before the biomass.
    Set(chart, "NEW_YIELD", 0, "U_NUM_P_ACRE");
    Column(chart, "ALT_CANOPY_COVER", {7, 70, 95}, "U_PERCENT");
    Flip(chart, "VEG_ALT_GROWTH_CHART_APPLY_PARAM", "Yes");
    EXPECT_EQ(Rows(vegetation, "CANOPY_COVER", "U_PERCENT"), (std::vector<double>{7, 70, 95}));
    EXPECT_DOUBLE_EQ(Value(vegetation, "VEG_NUM_HARV_UNITS", 0, "U_NUM_P_ACRE"), 200);
    EXPECT_NEAR(Value(vegetation, "VEG_NORMAL_YIELD_BIOMASS", 0, "U_POUND_P_AC"), BiomassOfYield(200), 1e-9);
    const double unitMass = Value(vegetation, "VEG_MASS_PER_HARV_UNIT", 0, "U_POUND");
    // The ratio divides the normal biomass by the harvested mass, which is the mass of one unit
    // times the 200 units per acre that were put in place of 0.
    EXPECT_NEAR(Value(vegetation, "VEG_NORMAL_BIOMASS_YIELD_RATIO"), BiomassOfYield(200) / (unitMass * 200),
                1e-12);
}

TEST_F(ChartApply, AnAlternateChartWithoutValuesChangesNothing) {
    EnteredChart();
    CSubObj* chart = VegetationCore::Sub(vegetation, "VEG_ALT_GROWTH_CHART_PTR");
    ASSERT_NE(chart, nullptr);
    for (const char* name :
         {"ALT_VEG_DATE", "ALT_CANOPY_COVER", "ALT_LIVE_SURF_COVER", "ALT_FALL_HEIGHT", "ALT_ROOT_MASS"})
        Param(chart, name)->SetCalcFn("");
    testenv::Days(chart, "ALT_VEG_DATE", {0, 40, 80});
    // The dates are filled but every value column holds no value, so dates alone are not enough
    // for a copy.
    for (const char* name : {"ALT_CANOPY_COVER", "ALT_LIVE_SURF_COVER", "ALT_FALL_HEIGHT", "ALT_ROOT_MASS"})
        Column(chart, name, {kNoValueFloat, kNoValueFloat, kNoValueFloat});
    const char* columns[] = {"VEG_DATE", "CANOPY_COVER", "LIVE_SURF_COVER", "FALL_HEIGHT", "ROOT_MASS"};
    std::map<std::string, std::string> chartBefore;
    for (const char* name : columns) chartBefore[name] = Param(vegetation, name)->GetValuesText();
    const auto before = Snapshot(vegetation);
    catalog.messages.asked.clear();
    // The function is called directly first, so that its result of 0, the untouched vegetation and
    // the single message can be checked without the edit road around it. The message names the
    // vegetation whose chart was left alone.
    EXPECT_EQ(VegApplySourceToChart(Param(chart, "VEG_ALT_GROWTH_CHART_APPLY_PARAM"), chart), 0);
    EXPECT_EQ(Snapshot(vegetation), before);
    ASSERT_EQ(catalog.messages.asked.size(), 1u);
    EXPECT_EQ(catalog.messages.asked[0].text, "MB_VEG_ALT_CHART_NO_VALUE");
    EXPECT_EQ(catalog.messages.asked[0].arg1, "vegetations\\corn");

    // Through the edit road the switch is stored and the chart stays as it was.
    Flip(chart, "VEG_ALT_GROWTH_CHART_APPLY_PARAM", "No");
    // After the edit only the five chart columns are compared, not the whole snapshot, because
    // this check concerns the chart alone. The dates still have five rows, not the three of the
    // source.
    for (const char* name : columns) EXPECT_EQ(Param(vegetation, name)->GetValuesText(), chartBefore[name]) << name;
    EXPECT_EQ(DayRows(vegetation, "VEG_DATE"), (std::vector<int>{0, 30, 60, 90, 120}));
}

TEST_F(ChartApply, TheAdjustedFallHeightFillsTheChartRows) {
    testenv::Days(vegetation, "VEG_DATE", {0, 30, 60, 90, 120});
    CSubObj* tool = VegetationCore::Sub(vegetation, "VEG_ADJUST_FALL_HEIGHT_PTR");
    ASSERT_NE(tool, nullptr);
    for (const char* name : {"DUMMY_VEG_DATES", "ADJUSTED_FALL_HEIGHT"}) Param(tool, name)->SetCalcFn("");
    // The tool carries its own list of dates, given here the same five days as the chart, so each
    // adjusted height lands in the row with the same index.
    testenv::Days(tool, "DUMMY_VEG_DATES", {0, 30, 60, 90, 120});
    Column(tool, "ADJUSTED_FALL_HEIGHT", {0.5, 1.5, 2.5, 2, 1}, "U_FOOT");
    Flip(tool, "VEG_ADJUST_FALL_HEIGHT_APPLY_PARAM", "No");
    EXPECT_EQ(Rows(vegetation, "FALL_HEIGHT", "U_FOOT"), (std::vector<double>{0.5, 1.5, 2.5, 2, 1}));
    EXPECT_EQ(DayRows(vegetation, "VEG_DATE").size(), 5u) << "the chart keeps its rows";
}

TEST_F(ChartApply, TheConsumptiveUseRateIsInterpolatedAtEachChartDate) {
    CSubObj* use = VegetationCore::Sub(vegetation, "VEG_CONSUMP_USE_PTR");
    ASSERT_NE(use, nullptr);
    testenv::Days(vegetation, "VEG_DATE", {0, 5, 10, 15, 20, 25});
    testenv::Days(use, "VEG_CONS_USE_DATE", {10, 20});
    Column(use, "VEG_CONS_USE_RATE", {0.1, 0.3}, "U_IN_P_DAY");
    Flip(use, "VEG_CONSUMPTIVE_WATER_USE_APPLY_PARAM", "No");
    // Before the first listed day a line from 0 at day 0; after the last one 0.
    const std::vector<double> expected = {0, 0.05, 0.1, 0.2, 0.3, 0};
    const std::vector<double> rates = Rows(vegetation, "VEG_GEN_CONS_USE_RATE", "U_IN_P_DAY");
    ASSERT_EQ(rates.size(), expected.size());
    for (size_t k = 0; k < rates.size(); ++k) EXPECT_NEAR(rates[k], expected[k], 1e-12) << k;
    // The copied rates must count as stored data of the vegetation.
    EXPECT_TRUE(Param(vegetation, "VEG_GEN_CONS_USE_RATE")->HasStoredData());
}

TEST_F(ChartApply, TheBiomassYieldSwitchChangesNothing) {
    EnteredChart();
    CSubObj* biomassYield = VegetationCore::Sub(vegetation, "VEG_BIOMASS_YIELD_PTR");
    ASSERT_NE(biomassYield, nullptr);
    // The 0 is a probe. Recomputing the yield's biomass would turn it into 200, as the rangeland
    // call below does, so an equal snapshot shows that this switch did not start that step.
    Set(vegetation, "VEG_NUM_HARV_UNITS", 0, "U_NUM_P_ACRE");
    const auto before = Snapshot(vegetation);
    Flip(biomassYield, "VEG_BIOMASS_YIELD_APPLY_PARAM", "No");
    EXPECT_EQ(Snapshot(vegetation), before);

    // The unbound rangeland switch matches no section: only the yield's biomass is recomputed.
    InterlockRangelandApply(Param(biomassYield, "VEG_BIOMASS_YIELD_APPLY_PARAM"), biomassYield);
    EXPECT_DOUBLE_EQ(Value(vegetation, "VEG_NUM_HARV_UNITS", 0, "U_NUM_P_ACRE"), 200);
    EXPECT_EQ(DayRows(vegetation, "VEG_DATE"), (std::vector<int>{0, 30, 60, 90, 120}));
}

/// A perennial whose ideal series are stored: each series value is a line in the series index.
class PerennialApply : public ChartApply {
protected:
    // The base class has to run first, because it loads the vegetation that the perennial
    // sub-object is taken from. The series use simple lines in the index so that a copied row
    // reveals which day it came from.
    void SetUp() override {
        ChartApply::SetUp();
        perennial = VegetationCore::Sub(vegetation, "VEG_PERENNIAL_PTR");
        ASSERT_NE(perennial, nullptr);
        perennValues = VegetationCore::Sub(perennial, "VEG_PERENN_CANOPY_MASS_VALUES_PTR");
        ASSERT_NE(perennValues, nullptr);
        Series(
            "MODVEG_IDEAL_LIVE_ABOVEGROUND_BIOMASS", [](int i) { return 1000.0 + i; }, "U_POUND_P_AC");
        Series(
            "MODVEG_IDEAL_STANDING_RESIDUE_MASS", [](int i) { return 2.0 * i; }, "U_POUND_P_AC");
        Series(
            "MODVEG_IDEAL_FLAT_RESIDUE_MASS", [](int i) { return 3.0 * i; }, "U_POUND_P_AC");
        // The chart's roots are the model's roots divided by 1.65, so 1.65 x i comes out as i. The
        // root death rate below uses the same factor: 0.0165 x i becomes 0.01 x i.
        Series(
            "MODVEG_IDEAL_ROOTS", [](int i) { return 1.65 * i; }, "U_POUND_P_AC");
        Series(
            "MODVEG_IDEAL_DEATH_RATE", [](int i) { return 0.1 * i; }, "U_LB_P_AC_DAY");
        Series(
            "MODVEG_IDEAL_ROOT_DEATH_RATE", [](int i) { return 0.0165 * i; }, "U_LB_P_AC_DAY");
        // The maxima and the fitted points are entered below, so their calculation functions are
        // removed to keep them from being worked out again from the perennial's own series.
        for (const char* name :
             {"VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY",
              "VEG_CANOPY_MASS_SENES_MAX_CANOPY", "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY",
              "VEG_CANOPY_MASS_STARTING_DAYS", "VEG_CANOPY_MASS_MIN_DAYS", "VEG_CANOPY_MASS_C0_VALS",
              "VEG_CANOPY_MASS_B0_VALS", "VEG_CANOPY_MASS_C1_VALS", "VEG_CANOPY_MASS_B1_VALS"})
            Param(perennValues, name)->SetCalcFn("");
        // These two masses set the scale of several results: the range 4000 - 1000 = 3000 divides
        // the fall height, and 1 - 1000 / 4000 = 0.75 is the senescence fraction. The canopy of
        // 120 percent is above 100 on purpose, to reach the cap.
        Maxima(4000, 1000);
        Set(perennValues, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", 120, "U_PERCENT");
        Set(perennValues, "VEG_CANOPY_MASS_SENES_MAX_CANOPY", 30, "U_PERCENT");
        testenv::Days(perennValues, "VEG_CANOPY_MASS_STARTING_DAYS", {0, 100});
        testenv::Days(perennValues, "VEG_CANOPY_MASS_MIN_DAYS", {50, 200});
        Column(perennValues, "VEG_CANOPY_MASS_C0_VALS", {0, 10}, "U_PERCENT");
        Column(perennValues, "VEG_CANOPY_MASS_B0_VALS", {0, 500}, "U_POUND_P_AC");
        Column(perennValues, "VEG_CANOPY_MASS_C1_VALS", {60, 90}, "U_PERCENT");
        Column(perennValues, "VEG_CANOPY_MASS_B1_VALS", {2000, 4000}, "U_POUND_P_AC");
        Set(perennial, "VEG_PERENN_FALL_HEIGHT_MAX", 2, "U_FOOT");
        Set(perennial, "VEG_PERENN_MAX_LIVE_SURF_COVER", 50, "U_PERCENT");
        Set(perennial, "VEG_PERENN_ANNUAL_POT_FORAGE_PROD", 5000, "U_LB_P_AC_YR");
        // A quarter of each day's death goes to the flat residue and the other three quarters to
        // the standing residue.
        Set(vegetation, "VEG_DEATH_TO_FLAT_PORTION", 0.25, "U_FRACTION");
        // Without its calculation function the flag keeps what a test stores in it.
        Param(perennial, "VEG_PERENN_TREAT_AS_MATURE")->SetCalcFn("");
    }
    void Series(const char* name, const std::function<double(int)>& value, const char* unit) {
        CAttr* attr = Param(perennial, name);
        // The series must already have a row for each of the 365 days. The row count is checked,
        // not set, so a change in the declared length shows up here and not as odd chart values
        // later.
        ASSERT_EQ(attr->GetCount(), 365) << name;
        for (int i = 0; i < 365; ++i) attr->SetFloat(value(i), i, 0, kVariantInterval, unit);
    }
    void Maxima(double biomass, double senesMass) {
        Set(perennValues, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", biomass, "U_POUND_P_AC");
        Set(perennValues, "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", senesMass, "U_POUND_P_AC");
    }
    // Makes the stand an annual with a seeding day. The apply then starts the chart at that day of
    // the year, where a stand that is not seeded starts at day 1.
    void AnnualSeededOn(int day) {
        Param(perennial, "PERENN_VEG_TYPE")
            ->SetStr("VEG_TYPE_ANNUAL_MODELED", 0, 0, kVariantInterval, nullptr);
        CAttr::SetIntAt(Param(perennial, "VEG_PERENN_SEEDING_DATE"), day, 0, 0);
    }
    void Apply() { Flip(perennial, "VEG_PERENNIAL_APPLY_PARAM", "No"); }
    /// The chart dates of an applied year: 0, 1, ..., 364.
    static std::vector<int> DatesOfAYear() {
        std::vector<int> dates(365);
        for (int k = 0; k < 365; ++k) dates[k] = k;
        return dates;
    }

    CSubObj* perennial = nullptr;
    CSubObj* perennValues = nullptr;
};

TEST_F(PerennialApply, AnAnnualSeededOnDay100StartsItsChartOnThatDay) {
    AnnualSeededOn(100);
    Apply();
    CAttr* dates = Param(vegetation, "VEG_DATE");
    ASSERT_EQ(dates->GetCount(), 365);
    // The chart starts on the seeding day and wraps at the end of the year. Row 265 is day 100 +
    // 265 = 365, row 266 is day 1, and the last row is day 99. The chart date does not wrap: it
    // counts days from seeding and equals the row number.
    const struct {
        int row, dayOfYear, date;
    } rows[] = {{0, 100, 0}, {1, 101, 1}, {265, 365, 265}, {266, 1, 266}, {364, 99, 364}};
    for (const auto& r : rows) {
        // Row 0 is day 100 and reads index 99, so its biomass is 1099. Its death rate of 9.9
        // splits into 2.475 flat and 7.425 standing.
        const int i = r.dayOfYear - 1;  // the series index of the day
        EXPECT_EQ(dates->GetIntAt(r.row, 0), r.date) << r.row;
        EXPECT_DOUBLE_EQ(Value(vegetation, "VEG_BIOMASS", r.row, "U_POUND_P_AC"), 1000.0 + i) << r.row;
        EXPECT_NEAR(Value(vegetation, "SURF_RES_ADD_BY_DEATH_RATE", r.row, "U_LB_P_AC_DAY"), 0.1 * i * 0.25,
                    1e-9);
        EXPECT_NEAR(Value(vegetation, "STAND_RES_ADD_RATE", r.row, "U_LB_P_AC_DAY"), 0.1 * i * 0.75, 1e-9);
        EXPECT_EQ(Value(vegetation, "SURF_RES_ADD_BY_MECH_RATE", r.row, "U_LB_P_AC_DAY"), 0);
        EXPECT_NEAR(Value(vegetation, "ROOT_MASS", r.row, "U_POUND_P_AC"), i, 1e-9) << "roots over 1.65";
        EXPECT_DOUBLE_EQ(Value(vegetation, "STANDING_RES", r.row, "U_POUND_P_AC"), 2.0 * i);
        EXPECT_DOUBLE_EQ(Value(vegetation, "FLAT_RES", r.row, "U_POUND_P_AC"), 3.0 * i);
        EXPECT_NEAR(Value(vegetation, "ROOTMASS_ADD_BY_DEATH_RATE", r.row, "U_LB_P_AC_DAY"), 0.01 * i, 1e-9);
        // The fall height grows with the live mass above the 1000 left at senescence: (1000 + i -
        // 1000) / 3000 x 2 ft. For index 99 that is 0.066 ft.
        EXPECT_NEAR(Value(vegetation, "FALL_HEIGHT", r.row, "U_FOOT"), i * 2.0 / 3000, 1e-12);
        // The live surface cover is the share of the largest biomass times the largest cover of 50
        // percent. For index 99 this is 1099 x 0.5 / 4000, about 0.137.
        EXPECT_NEAR(Value(vegetation, "LIVE_SURF_COVER", r.row, "U_FRACTION"), (1000.0 + i) * 0.5 / 4000,
                    1e-12);
    }
    EXPECT_EQ(DayRows(vegetation, "VEG_DATE"), DatesOfAYear());
    EXPECT_EQ(Param(vegetation, "PLANT_DATE")->GetIntAt(0, 0), 100);
    EXPECT_EQ(Text(vegetation, "VEG_TYPE"), "VEG_TYPE_ANNUAL_MODELED");
    EXPECT_EQ(Text(vegetation, "VEG_CHOICE_WHERE_GET_VALUES"),
              "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS");

    CSubObj* senescence = VegetationCore::Sub(vegetation, "VEG_SENESCE_PTR");
    CSubObj* values = VegetationCore::Sub(senescence, "VEG_SENES_CANOPY_MASS_VALUES_PTR");
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_OVERALL_MAX_BIOMASS", 0, "U_POUND_P_AC"), 4000);
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_SENESCE_BIOMASS_FRAC", 0, "U_FRACTION"), 0.75);
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_OVERALL_MAX_CANOPY", 0, "U_PERCENT"), 100) << "capped at 100";
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_SENESCE_MIN_CANOPY", 0, "U_PERCENT"), 30);
    // The senescence's own values are fitted again from the copied maxima: the capped canopy.
    EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", 0, "U_PERCENT"), 100);
    EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", 0, "U_POUND_P_AC"), 4000);
    EXPECT_DOUBLE_EQ(Value(values, "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", 0, "U_POUND_P_AC"), 1000);
    // The fitted points are copied in their own rows and units. They stay as two periods and are
    // not shifted by the seeding day.
    EXPECT_EQ(DayRows(values, "VEG_CANOPY_MASS_STARTING_DAYS"), (std::vector<int>{0, 100}));
    EXPECT_EQ(DayRows(values, "VEG_CANOPY_MASS_MIN_DAYS"), (std::vector<int>{50, 200}));
    EXPECT_EQ(Rows(values, "VEG_CANOPY_MASS_C0_VALS", "U_PERCENT"), (std::vector<double>{0, 10}));
    EXPECT_EQ(Rows(values, "VEG_CANOPY_MASS_B0_VALS", "U_POUND_P_AC"), (std::vector<double>{0, 500}));
    EXPECT_EQ(Rows(values, "VEG_CANOPY_MASS_C1_VALS", "U_PERCENT"), (std::vector<double>{60, 90}));
    EXPECT_EQ(Rows(values, "VEG_CANOPY_MASS_B1_VALS", "U_POUND_P_AC"), (std::vector<double>{2000, 4000}));

    CAttr* idealDates = Param(senescence, "VEG_IDEAL_DATE");
    ASSERT_EQ(idealDates->GetCount(), 365);
    // The ideal series of the senescence sub-object follow the same shifted order as the chart, so
    // a date means the same day in both.
    for (const auto& r : rows) {
        EXPECT_EQ(idealDates->GetIntAt(r.row, 0), r.date) << r.row;
        EXPECT_DOUBLE_EQ(Value(senescence, "VEG_IDEAL_LIVE_BIOMASS", r.row, "U_POUND_P_AC"),
                         1000.0 + r.dayOfYear - 1);
        EXPECT_DOUBLE_EQ(Value(senescence, "VEG_IDEAL_STANDING_RES", r.row, "U_POUND_P_AC"),
                         2.0 * (r.dayOfYear - 1));
    }
    EXPECT_EQ(Text(senescence, "VEG_SENES_MAX_BIOMASS_CHOICE"),
              "VEG_SENES_MAX_BIOMASS_CHOICE_FROM_SUBOBJECT");
    EXPECT_EQ(Param(senescence, "VEG_SENES_IS_SENES")->GetInt(0, 0), 1);
    // This is the live biomass of the first chart row, index 99 of the series: 1000 + 99.
    EXPECT_DOUBLE_EQ(Value(senescence, "VEG_SENES_STEM_REGROWTH_BIOMASS", 0, "U_POUND_P_AC"), 1099);
}

TEST_F(PerennialApply, EveryApplyLeaves365RowsAndTheTypeOfTheStand) {
    // The mature flag decides between the established and the plain perennial type, whichever
    // growth model is chosen. Neither modern case is seeded, so the first row is index 0 with 1000
    // lb/ac.
    const struct {
        const char* kind;
        bool mature;
        const char* type;
        double firstBiomass;
    } cases[] = {
        {"VEG_PERENN_WHICH_KIND_NEW_MODVEG", true, "VEG_TYPE_PERENNIAL_ESTABLISHED", 1000},
        {"VEG_PERENN_WHICH_KIND_NEW_MODVEG", false, "VEG_TYPE_PERRENIAL", 1000},
        // The old growth series are no longer declared: every value they give is 0.
        {"VEG_PERENN_WHICH_KIND_OLD_GROWTH", true, "VEG_TYPE_PERENNIAL_ESTABLISHED", 0},
    };
    const char* turn[] = {"No", "Yes"};
    int flips = 0;
    for (const auto& c : cases) {
        // The chart is cut back to three rows before each apply. Otherwise the 365 rows of the
        // previous case would pass the count without this apply having sized anything.
        testenv::Days(vegetation, "VEG_DATE", {0, 30, 60});
        Param(perennial, "VEG_PERENN_WHICH_KIND")->SetStr(c.kind, 0, 0, kVariantInterval, nullptr);
        CAttr::SetIntAt(Param(perennial, "VEG_PERENN_TREAT_AS_MATURE"), c.mature ? 1 : 0, 0, 0);
        Flip(perennial, "VEG_PERENNIAL_APPLY_PARAM", turn[flips++ % 2]);
        EXPECT_EQ(Param(vegetation, "VEG_DATE")->GetCount(), 365) << c.kind;
        EXPECT_EQ(Param(vegetation, "VEG_BIOMASS")->GetCount(), 365) << c.kind;
        EXPECT_EQ(Param(VegetationCore::Sub(vegetation, "VEG_SENESCE_PTR"), "VEG_IDEAL_DATE")->GetCount(),
                  365);
        EXPECT_EQ(Text(vegetation, "VEG_TYPE"), c.type) << c.kind << " " << c.mature;
        EXPECT_DOUBLE_EQ(Value(vegetation, "VEG_BIOMASS", 0, "U_POUND_P_AC"), c.firstBiomass) << c.kind;
        if (c.firstBiomass > 0) {  // not seeded: row k is day k + 1 of the year, dated k
            EXPECT_EQ(DayRows(vegetation, "VEG_DATE"), DatesOfAYear()) << c.kind;
        }
    }
}

TEST_F(PerennialApply, FallHeightAndLiveCoverNeedAMassRange) {
    // In the first case the two masses are equal, so the range that divides the fall height is 0
    // while the largest biomass is not: the heights are 0, yet the cover is 1000 x 0.5 / 2000 =
    // 0.25. In the second case the largest biomass is 0 too, and the cover also becomes 0 without
    // a division.
    const struct {
        double biomass, senesMass;
        double liveCoverOfFirstRow;  ///< fraction
    } cases[] = {{2000, 2000, 1000 * 0.5 / 2000}, {0, 0, 0}};
    const char* turn[] = {"No", "Yes"};
    int flips = 0;
    for (const auto& c : cases) {
        Maxima(c.biomass, c.senesMass);
        Flip(perennial, "VEG_PERENNIAL_APPLY_PARAM", turn[flips++ % 2]);
        const std::vector<double> heights = Rows(vegetation, "FALL_HEIGHT", "U_FOOT");
        ASSERT_EQ(heights.size(), 365u);
        // A failed ASSERT ends the test at the first bad row, which avoids reporting the same
        // cause for up to 365 rows.
        for (size_t k = 0; k < heights.size(); ++k) ASSERT_EQ(heights[k], 0) << c.biomass << " row " << k;
        EXPECT_NEAR(Value(vegetation, "LIVE_SURF_COVER", 0, "U_FRACTION"), c.liveCoverOfFirstRow, 1e-12);
        EXPECT_EQ(Value(VegetationCore::Sub(vegetation, "VEG_SENESCE_PTR"), "VEG_SENESCE_BIOMASS_FRAC"), 0);
    }
}

TEST_F(PerennialApply, TheHarvestUnitsFollowTheUnitTheForageProductionIsShownIn) {
    // 1 lb/ac = 1.12085 kg/ha and 1 lb = 0.45359237 kg (published conversions).
    const double kgHaPerLbAc = 1.1208511423;
    // 5000 lb/ac is about 5.604 Mg/ha, and one Mg weighs about 2204.6 lb. The largest biomass of
    // 4000 lb/ac becomes about 4.483 Mg/ha. A unit per day gives the same 5000 as its yearly form,
    // with no scaling by days. The last unit is not listed, so the title is empty and the yield,
    // unit mass and point biomass all fall back to 1.
    const struct {
        const char* shown;
        const char* title;
        double yield;  ///< harvest units per count unit
        const char* countUnit;
        double unitMass;  ///< lb
        double pointBiomass;
        const char* areaMassUnit;
        double normalBiomass;  ///< lb/ac
    } cases[] = {
        {"U_MG_P_HA_YR", "Mg", 5000 * kgHaPerLbAc / 1000, "U_NUM_P_HECTARE", 1000 / 0.45359237,
         4000 * kgHaPerLbAc / 1000, "U_MG_P_HA", 4000},
        {"U_LB_P_AC_YR", "lb", 5000, "U_NUM_P_ACRE", 1, 4000, "U_POUND_P_AC", 4000},
        {"U_LB_P_AC_DAY", "lb", 5000, "U_NUM_P_ACRE", 1, 4000, "U_POUND_P_AC", 4000},
        {"U_KG_P_M2_YR", "", 1, "U_NUM_P_ACRE", 1, 1, "U_POUND_P_AC", 1},
    };
    // The harvest unit is the title of the mass unit, as the vegetation title file gives it.
    MessageHost* host = MessageAppHost();
    ASSERT_NE(host, nullptr);
    CTitleTables titles;
    titles.LoadFile(titles.Program(),
                    testenv::SourceDir() + "/resources/Text/en/titles_model_vegetation.txt");
    // Puts the previous titles back whenever the test ends, including on a failed ASSERT. The
    // guard is declared after the tables and so is destroyed before them, which means the host
    // never points at tables that are gone.
    struct UseTitles {
        MessageHost* host;
        CTitleTables* previous;
        ~UseTitles() { host->titles = previous; }
    } use{host, host->titles};
    host->titles = &titles;
    CSubObj* biomassYield = VegetationCore::Sub(vegetation, "VEG_BIOMASS_YIELD_PTR");
    CSubObj* retardance = VegetationCore::Sub(vegetation, "VEG_ADJUST_RETARDANCE_PTR");
    const char* turn[] = {"No", "Yes"};
    int flips = 0;
    for (const auto& c : cases) {
        // Changing the template unit changes how the production is shown, not the 5000 lb/ac per
        // year that the fixture stored. The harvest units follow the shown unit alone.
        Param(perennial, "VEG_PERENN_ANNUAL_POT_FORAGE_PROD")->SetTemplateUnit(c.shown);
        Flip(perennial, "VEG_PERENNIAL_APPLY_PARAM", turn[flips++ % 2]);
        // The tolerance is relative to the yield but never tighter than 1e-6, which suits both
        // 5000 pounds and a yield of 1.
        const double tolerance = 1e-6 * std::max(1.0, c.yield);
        EXPECT_EQ(Text(vegetation, "VEG_HARV_UNITS"), c.title) << c.shown;
        EXPECT_NEAR(Value(vegetation, "VEG_NUM_HARV_UNITS", 0, c.countUnit), c.yield, tolerance) << c.shown;
        EXPECT_NEAR(Value(vegetation, "VEG_MASS_PER_HARV_UNIT", 0, "U_POUND"), c.unitMass, 1e-6 * c.unitMass);
        // Both points of the biomass-yield line receive the same yield and biomass. Their ratio is
        // 4000 / 5000 = 0.8 in all cases, even for the unlisted unit, whose points themselves hold
        // 1.
        for (const char* point : {"1", "2"}) {
            EXPECT_NEAR(
                Value(biomassYield, (std::string("VEG_ALTERNATE_YIELD_") + point).c_str(), 0, c.countUnit),
                c.yield, tolerance)
                << c.shown;
            EXPECT_NEAR(Value(biomassYield, (std::string("VEG_ALT_YIELD_BIOMASS_") + point).c_str(), 0,
                              c.areaMassUnit),
                        c.pointBiomass, 1e-6 * c.pointBiomass)
                << c.shown;
            EXPECT_DOUBLE_EQ(
                Value(biomassYield, (std::string("VEG_ALT_YIELD_BIOMASS_YIELD_RATIO_") + point).c_str()),
                4000.0 / 5000)
                << c.shown;
        }
        EXPECT_NEAR(Value(retardance, "VEG_ADJ_RET_MAX_YIELD", 0, c.countUnit), c.yield, tolerance)
            << c.shown;
        // The line through the two equal points gives back the largest biomass at the yield.
        EXPECT_NEAR(Value(vegetation, "VEG_NORMAL_YIELD_BIOMASS", 0, "U_POUND_P_AC"), c.normalBiomass,
                    1e-6 * c.normalBiomass)
            << c.shown;
        // The count is read per acre whatever unit the case counts in, so that unit mass times
        // count is in lb/ac like the biomass. The listed units all give 0.8, for example 4000 / (1
        // x 5000), while the unlisted one gives 1 / (1 x 1) = 1.
        EXPECT_NEAR(
            Value(vegetation, "VEG_NORMAL_BIOMASS_YIELD_RATIO"),
            c.normalBiomass / (c.unitMass * Value(vegetation, "VEG_NUM_HARV_UNITS", 0, "U_NUM_P_ACRE")), 1e-9)
            << c.shown;
    }
    // These retardance settings do not depend on the shown unit, so they are read once, after the
    // last apply.
    EXPECT_EQ(Text(retardance, "VEG_ADJUST_ROW_SPACING"), "NO_ROWS");
    EXPECT_EQ(Text(retardance, "VEG_ADJ_RET_MAX_YIELD_CLASS"), "HIGH_RETARD");
    EXPECT_EQ(Param(retardance, "VEG_ADJ_RET_APPLY_GT_ZERO")->GetInt(0, 0), 0);
    EXPECT_EQ(Text(retardance, "VEG_ADJ_RET_ZERO_YIELD_CLASS"), "NO_RETARD");
}

TEST_F(PerennialApply, TheEngineAndASaveKeepTheCopiedChart) {
    AnnualSeededOn(100);
    Apply();
    // The columns are read before the engine runs, so the later comparisons are against what the
    // apply wrote and not against something recalculated.
    const std::vector<double> biomass = Rows(vegetation, "VEG_BIOMASS", "U_POUND_P_AC");
    const std::vector<double> standing = Rows(vegetation, "STANDING_RES", "U_POUND_P_AC");
    const std::vector<double> flat = Rows(vegetation, "FLAT_RES", "U_POUND_P_AC");
    catalog.Run();
    EXPECT_EQ(Rows(vegetation, "VEG_BIOMASS", "U_POUND_P_AC"), biomass) << "FnVegBiomass writes nothing";
    EXPECT_EQ(Rows(vegetation, "STANDING_RES", "U_POUND_P_AC"), standing);
    EXPECT_EQ(Rows(vegetation, "FLAT_RES", "U_POUND_P_AC"), flat);
    // The apply leaves these two columns without a calculation function. With one still attached,
    // a run could replace the copied residues.
    for (const char* name : {"STANDING_RES", "FLAT_RES"})
        EXPECT_EQ(Param(vegetation, name)->GetCalcFnName(), "") << name;

    std::string xml;
    ASSERT_TRUE(vegetation->GetXMLString(xml));
    // The saved text is loaded as a second vegetation and run through the engine, so the copied
    // chart has to survive both the round trip and the calculations that follow loading.
    CFileObj* copy = catalog.Vegetation("corn again", xml);
    ASSERT_NE(copy, nullptr);
    catalog.Run();
    EXPECT_EQ(Rows(copy, "VEG_BIOMASS", "U_POUND_P_AC"), biomass);
    EXPECT_EQ(Rows(copy, "STANDING_RES", "U_POUND_P_AC"), standing);
    EXPECT_EQ(Rows(copy, "FLAT_RES", "U_POUND_P_AC"), flat);
    EXPECT_EQ(DayRows(copy, "VEG_DATE"), DayRows(vegetation, "VEG_DATE"));
}

TEST(VegHarvestUnits, ListedUnitsAndTheirDailyAliases) {
    // The daily form of a unit maps to the same mass unit as its yearly form. Not every pair is
    // complete: U_KG_P_M2_DAY is listed and U_KG_P_M2_YR is not, which is why the harvest test
    // above uses the latter as its unlisted unit. An empty name gives null as well.
    const struct {
        const char* shown;
        const char* mass;  ///< null: not listed
    } cases[] = {{"U_MG_P_HA_YR", "U_MEGAGRAM"}, {"U_TON_P_AC_YR", "U_TON"},    {"U_LB_P_AC_YR", "U_POUND"},
                 {"U_LB_P_AC_DAY", "U_POUND"},   {"U_LB_P_FT2_DAY", "U_POUND"}, {"U_KG_P_HA_DAY", "U_KG"},
                 {"U_KG_P_M2_DAY", "U_KG"},      {"U_KG_P_M2_YR", nullptr},     {"", nullptr}};
    for (const auto& c : cases) {
        const VegHarvestUnits* units = VegHarvestUnitsFor(c.shown);
        // Whether an entry was found is asserted first, so the string comparison runs only when
        // both the entry and the expected name are present.
        ASSERT_EQ(units != nullptr, c.mass != nullptr) << c.shown;
        if (units) {
            EXPECT_STREQ(units->massUnit, c.mass) << c.shown;
        }
    }
}

}  // namespace
