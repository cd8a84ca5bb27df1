// The slope's erosion summed by year, by management period and by operation, run by the engine
// on the built-in catalog over daily values set as inputs of a slope of held dimensions, and
// the units every sum reads its daily values in.
#include "science/residue/man_erosion_sums.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/units.h"
#include "science/common/outputs.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/science/slope/slope_layers_core.h"

namespace {

using testenv::SlopeLayersCore;
// The value a sum shows where it has nothing to report. The tests compare it exactly, and it must
// be kept out of totals, which it would swamp.
constexpr double kNoValue = -1.0e8;

// A test sets the dimensions with Shape, enters daily values with Input, Texts or Periods, and
// reads a sum with At, which runs the engine. The catalog is built without the two duration
// functions; Shape sets the number of days instead.
struct ErosionSums : ::testing::Test {
    SlopeLayersCore catalog{testenv::CatalogWithoutFns({"FN_SIMULATION_DURATION", "FN_SIMULATION_DURATION_2"})};
    CFileObj* slope = nullptr;
    int days = 0;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Slope("hill", std::vector<std::string>{});
        ASSERT_NE(slope, nullptr);
    }
    static CAttr* Param(CSubObj* object, const char* name) { return SlopeLayersCore::Param(object, name); }
    /// A dimension held as an input of count rows.
    void Rows(const char* name, int count) {
        testenv::HoldFnOutputs(slope, name);
        CAttr* root = Param(slope, name);
        // Removing the function and marking the value as custom turns the dimension into an entry
        // that a run leaves alone. The change is announced last, when the new size is in place.
        root->SetCalcFn("");
        root->SetCustom(true);
        root->SetDimSize(count);
        AnnounceChange(root);
    }
    /// count simulation days from 1 January of year 0 over segments segments and layers layers.
    void Shape(int count, int segments, int layers = 1) {
        // The count is kept because some inputs use it as a row stride, day + segment x days.
        days = count;
        CAttr* axis = Param(slope, "DAY_IN_SIM");
        axis->SetCalcFn("");
        axis->SetCustom(true);
        axis->SetDimSize(count);
        // Rows count from 0 but day numbers from 1: row 0 holds day 1, and row 365 holds day 366,
        // the first day of year 1.
        for (int j = 0; j < count; ++j) CAttr::SetIntAt(axis, j + 1, j, 0);
        AnnounceChange(axis);
        Rows("SEGMENT", segments);
        Rows("MAN_LAYER", layers);
    }
    CAttr* Input(const char* name, const std::function<double(int, int)>& value, const char* unit) {
        return testenv::HoldInput(slope, name, value, unit);
    }
    /// The texts of a day-by-segment text input: day and segment to text.
    void Texts(const char* name, const std::vector<std::tuple<int, int, std::string>>& texts) {
        // Shape has to come first, because FlatIndex turns day and segment into a row by the
        // current dimensions.
        CAttr* attr = Param(slope, name);
        attr->SetCalcFn("");
        attr->SetCustom(true);
        // All texts are cleared first, so a day that is not listed has no names.
        CAttr::SetAllStr(attr, "", kVariantInterval, nullptr);
        for (const auto& [day, segment, text] : texts) attr->SetStr(text.c_str(), attr->FlatIndex(day, segment), 0, kVariantInterval, nullptr);
        AnnounceChange(attr);
    }
    double At(const char* name, int first, int second, const char* unit) {
        CAttr* attr = Param(slope, name);
        // The sum is bound by Param before the run, so that the run calculates it. Each call runs
        // the engine again and so takes up inputs entered since the last one.
        catalog.Run();
        return attr->GetFloat(first, second, kVariantInterval, unit);
    }
    /// Period rows: the rows each day begins and the operation text of each row (one layer).
    void Periods(const std::vector<std::pair<int, int>>& dayRows, const std::vector<std::string>& names) {
        // The row counts must add up to the number of names, as 1 + 1 + 2 + 1 = 5 in the period
        // test. Days that are not listed begin no row.
        Input("SIM_DAY_TABLE_ROWS", [&](int d, int) {
            for (const auto& [day, rows] : dayRows)
                if (day == d) return static_cast<double>(rows);
            return 0.0;
        }, nullptr);
        CAttr* dates = Param(slope, "MAN_PERIOD_DATES");
        dates->SetCalcFn("");
        dates->SetCustom(true);
        // The size is set on the dates, and the texts are then written by the same rows. The dates
        // get no values here.
        dates->SetDimSize(static_cast<int>(names.size()));
        CAttr* texts = Param(slope, "MAN_PERIOD_OP_NAME");
        texts->SetCalcFn("");
        texts->SetCustom(true);
        for (size_t r = 0; r < names.size(); ++r) texts->SetStr(names[r].c_str(), static_cast<int>(r), 0, kVariantInterval, nullptr);
        AnnounceChange(dates);
        AnnounceChange(texts);
    }
};

TEST_F(ErosionSums, ThreeYearsGiveThreeRowsPerSegmentAndTheSlopeTotalsOnce) {
    // With a constant daily value the yearly sum is 365 times it: 0.01 gives 3.65, 0.02 gives 7.3
    // and 0.1 gives 36.5. A day put into the wrong year would show in the sediment load, which
    // doubles after the first year.
    Shape(3 * 365, 2);
    Input("SEG_SIM_DAY_DETACH", [](int, int s) { return 0.01 * (s + 1); }, "U_TON_P_AC");
    Input("SEG_SIM_DAY_SED_LOAD", [](int d, int) { return d < 365 ? 1.0 : 2.0; }, "U_POUND_P_FT");
    Input("SEG_SIM_DAY_IRRIG_DEPTH", [](int d, int) { return d == 400 ? 1.5 : 0.0; }, "U_INCH");
    Input("SLOPE_SIM_DAY_DEGRAD", [](int, int) { return 0.1; }, "U_TON_P_AC");
    Input("SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_WIDTH", [](int, int c) { return c == 4 ? 2.0 : 0.0; }, "U_POUND_P_FT");
    // 1000 lb/ft of class 2 in each year on the second segment (rows day + segment x days).
    Input("SEG_SIM_DAY_SED_CLASS_MASS_P_WIDTH",
          [&](int r, int c) { return r >= days && c == 2 ? 1000.0 / 365 : 0.0; }, "U_POUND_P_FT");
    // The first segment has length 0, so that its mass per area cannot be formed; the second one's
    // 150 ft is the divisor in the 145.2 below.
    Input("SEG_LENGTH_TO_BOTTOM", [](int s, int) { return s == 0 ? 0.0 : 150.0; }, "U_FOOT");
    testenv::MessageCapture messages;
    // The capture above is set up before the first At, because the message about the missing
    // length comes up during the runs of this loop.
    for (int year = 0; year < 3; ++year) {
        EXPECT_NEAR(At("SEG_YEARLY_DETACH", year, 0, "U_TON_P_AC_YR"), 3.65, 1e-6) << year;
        EXPECT_NEAR(At("SEG_YEARLY_DETACH", year, 1, "U_TON_P_AC_YR"), 7.3, 1e-6) << year;
        EXPECT_NEAR(At("SEG_YEARLY_SED_LOAD", year, 1, "U_LB_P_FT_P_YR"), year == 0 ? 365 : 730, 1e-6) << year;
        EXPECT_NEAR(At("SLOPE_YEARLY_DEGRAD", year, 0, "U_TON_P_AC_YR"), 36.5, 1e-6) << year;
        EXPECT_NEAR(At("SLOPE_YEARLY_NET_SIZE_CLASS_MASS_P_WIDTH", year, 4, "U_LB_P_FT_P_YR"), 730, 1e-6) << year;
        // Row segment + year x segments.
        EXPECT_NEAR(At("SEG_YEARLY_SED_CLASS_MASS_P_WIDTH", 1 + year * 2, 2, "U_LB_P_FT_P_YR"), 1000, 1e-6) << year;
        EXPECT_NEAR(At("SEG_YEARLY_SED_CLASS_MASS_P_AREA", 1 + year * 2, 2, "U_TON_P_AC_YR"), 145.2, 1e-6)
            << "1000 x 43560 / (150 x 2000)";
        EXPECT_EQ(At("SEG_YEARLY_SED_CLASS_MASS_P_AREA", year * 2, 2, "U_TON_P_AC_YR"), kNoValue)
            << "a segment without length has no mass per area";
    }
    // Day 400 is day 35 of the second year, so the 1.5 inches belong to row 1.
    EXPECT_NEAR(At("SEG_YEARLY_IRRIG_DEPTH", 1, 0, "U_IN_P_YR"), 1.5, 1e-6);
    EXPECT_EQ(Param(slope, "SEG_YEARLY_DETACH")->Dims().GetSize(0), 3);
    // Other messages may have been asked as well, so the list is searched for this one instead of
    // being compared as a whole.
    bool told = false;
    for (const auto& asked : testenv::MessageCapture::asked) told = told || asked.text == "MB_YEARLY_MASS_NO_LENGTH";
    EXPECT_TRUE(told);
}

TEST_F(ErosionSums, VegetationNamesOfAYearAreJoinedInDayOrder) {
    Shape(2 * 365, 1);
    // The texts are untidy on purpose: a trailing bar, a blank at the end, a leading count and an
    // empty entry. Days 10 and 200 fall in the first year, day 400 in the second.
    Texts("SEG_SIM_DAY_VEG_NAMES", {{10, 0, "vegetations\\corn |"}, {200, 0, "2|||vegetations\\soybeans "},
                                    {400, 0, "vegetations\\wheat"}});
    CAttr* names = Param(slope, "SEG_YEARLY_VEG_NAMES");
    catalog.Run();
    ASSERT_EQ(names->Dims().GetSize(0), 2);
    // The folder, the blanks and the empty entries are gone, and the names are joined with two
    // blanks on each side of the arrow.
    EXPECT_EQ(names->GetStr(0), "corn  =>  soybeans");
    EXPECT_EQ(names->GetStr(1), "wheat");
}

TEST_F(ErosionSums, PeriodsSumTheirDaysIntoTheLastRowOfTheirFirstDay) {
    Shape(30, 1);
    // Day 0 an operation, day 10 a half month, day 20 two operations, day 25 a row naming none.
    Periods({{0, 1}, {10, 1}, {20, 2}, {25, 1}}, {" plow", "", " disk", " plant", " "});
    Input("SEG_SIM_DAY_SOIL_LOSS", [](int, int) { return 1.0; }, "U_TON_P_AC");
    Input("MAN_PIECE_SIM_DAY_SOIL_LOSS_RATE", [](int d, int) { return d; }, "U_TON_P_AC_DAY");
    Input("MAN_PIECE_SIM_DAY_SED_LOAD", [](int, int) { return 2.0; }, "U_POUND_P_FT");
    // Days 0 to 9 and 10 to 19 give 10 each. Day 20 begins rows 2 and 3, and the sum goes to row
    // 3. The row of day 25 names nothing and starts no period, so days 25 to 29 still count in row
    // 3.
    const std::vector<double> sums = {10, 10, kNoValue, 10, kNoValue};
    double total = 0;
    for (int row = 0; row < 5; ++row) {
        const double sum = At("SEG_MAN_PERIOD_SOIL_LOSS_RATE", row, 0, "U_TON_P_AC");
        EXPECT_EQ(sum, sums[row]) << "row " << row;
        // Rows with the no value are left out; what remains must come to the 30 days at 1 each, so
        // no day is lost or counted twice.
        if (sum != kNoValue) total += sum;
        // Ten days of 2 lb/ft give 20. The yearly unit does not scale the value, as the daily load
        // is read across dimensions.
        EXPECT_EQ(At("MAN_PERIOD_SED_LOAD_RATE", row, 0, "U_LB_P_FT_P_YR"), sums[row] == kNoValue ? kNoValue : 20)
            << "the layer's daily load summed as the segments' is, row " << row;
    }
    EXPECT_EQ(total, 30) << "from day 0 the periods add up to the simulation";
    // 20 + 21 + ... + 29 = 245, so row 3 takes in the days after 25 as well.
    EXPECT_EQ(At("MAN_PERIOD_SOIL_LOSS_RATE", 3, 0, "U_TON_P_AC"), 245) << "days 20 to 29";
    // Row 2 has no period of its own, but its erosivity shows 0 where the soil loss shows the no
    // value.
    EXPECT_EQ(At("MAN_PERIOD_EI", 2, 0, "U_PERCENT"), 0) << "erosivity starts at 0";
}

TEST_F(ErosionSums, SubfactorsAreWeightedByTheErosivityOfTheirDays) {
    Shape(20, 1);
    Periods({{0, 1}, {10, 1}}, {" plow", " disk"});
    Input("SIM_DAY_EI", [](int d, int) { return d == 2 ? 10.0 : d == 5 ? 30.0 : 0.0; }, "U_PERCENT");
    Input("SEG_SIM_DAY_C_FACTOR", [](int d, int) { return d == 2 ? 0.2 : d == 5 ? 0.6 : d < 10 ? 1.0 : 0.1 * (d - 9); },
          "U_FRACTION");
    // (0.02 + 0.18) / 0.4 = 0.5. The eight days with a factor of 1.0 have no erosivity and so no
    // weight; a plain mean would give 0.88.
    EXPECT_NEAR(At("SEG_MAN_PERIOD_C_FACTOR", 0, 0, "U_FRACTION"), (0.1 * 0.2 + 0.3 * 0.6) / 0.4, 1e-6);
    // The factors of days 10 to 19 run from 0.1 to 1.0. With no erosivity the weights add up to 0,
    // and the mean of the ten days, 0.55, takes the place of the weighted one.
    EXPECT_NEAR(At("SEG_MAN_PERIOD_C_FACTOR", 1, 0, "U_FRACTION"), 0.55, 1e-6) << "no erosivity: the plain mean";
    EXPECT_NEAR(At("SEG_MAN_PERIOD_EI", 0, 0, "U_PERCENT"), 40, 1e-6);
    EXPECT_NEAR(At("SEG_MAN_PERIOD_EI", 1, 0, "U_PERCENT"), 0, 1e-9);
}

TEST_F(ErosionSums, ByOperationRunsFromEachOperationDayToTheNextCyclically) {
    Shape(20, 2);
    // One row for each of the four operations named below; the disk and the plant share day 8 but
    // keep a row each.
    Rows("MAN_MAX_NUM_OPS", 4);
    Texts("SEG_SIM_DAY_OP_NAMES",
          {{3, 0, "operations\\plow"}, {8, 0, "2||operations\\disk|operations\\plant"}, {15, 0, "operations\\harvest"}});
    Input("SEG_SIM_DAY_SOIL_LOSS", [](int d, int) { return d < 10 ? 1.0 : 2.0; }, "U_TON_P_AC");
    Input("SEG_SIM_DAY_SED_LOAD", [](int, int) { return 3.0; }, "U_POUND_P_FT");
    struct Row {
        double sum, rate;
    };
    // Days 3-7, the disk's none, 8-14, 15-19 with 0-2.
    const Row rows[] = {{5, 1}, {kNoValue, kNoValue}, {2 + 10, 12.0 / 7}, {10 + 3, 13.0 / 8}};
    for (int op = 0; op < 4; ++op) {
        EXPECT_NEAR(At("SEG_BY_OP_SOIL_LOSS_SUM", op, 0, "U_TON_P_AC"), rows[op].sum, 1e-6) << op;
        EXPECT_NEAR(At("SEG_BY_OP_SOIL_LOSS_RATE", op, 0, "U_TON_P_AC_DAY"), rows[op].rate, 1e-6) << op;
        EXPECT_EQ(At("SEG_BY_OP_SOIL_LOSS_SUM", op, 1, "U_TON_P_AC"), kNoValue) << "a segment without operations";
    }
    // The harvest's 8 days at 3 lb/ft give 24, and 24 / 8 gives back the daily 3.
    EXPECT_NEAR(At("SEG_BY_OP_SED_LOAD_SUM", 3, 0, "U_POUND_P_FT"), 24, 1e-6);
    EXPECT_NEAR(At("SEG_BY_OP_SED_LOAD_RATE", 3, 0, "U_LB_P_FT_P_DAY"), 3, 1e-6);
}

/// Every daily value the sums read, in the unit they read it: only the daily loads read for
/// the periods, in the yearly unit, and the layers' daily soil loss, in the day's total, pass
/// across dimensions, unconverted, as their sums mean.
TEST_F(ErosionSums, OnlyThePeriodLoadsAndTheLayersSoilLossAreReadAcrossDimensions) {
    struct Use {
        const char* name;
        const char* unit;
        bool sameDimension;
    };
    // Some values appear twice because they are read in two units. The erosivity is read in
    // percent and as a fraction, which share a dimension; the daily load is read per foot and, for
    // the periods, per foot and year, which do not.
    const Use uses[] = {
        {"SEG_SIM_DAY_DETACH", "U_TON_P_AC", true},        {"SEG_SIM_DAY_DEGRAD", "U_TON_P_AC", true},
        {"SEG_SIM_DAY_SED_DEL", "U_TON_P_AC", true},       {"SEG_SIM_DAY_SOIL_LOSS", "U_TON_P_AC", true},
        {"SEG_SIM_DAY_SED_LOAD", "U_POUND_P_FT", true},    {"SEG_SIM_DAY_IRRIG_DEPTH", "U_INCH", true},
        {"SEG_SIM_DAY_SED_CLASS_MASS_P_WIDTH", "U_POUND_P_FT", true},
        {"SEG_SIM_DAY_PART_TYPE_MASS_P_WIDTH", "U_POUND_P_FT", true},
        {"SLOPE_SIM_DAY_DEGRAD", "U_TON_P_AC", true},      {"SLOPE_SIM_DAY_DEL_RATE", "U_TON_P_AC", true},
        {"SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_WIDTH", "U_POUND_P_FT", true},
        {"SLOPE_SIM_DAY_NET_SIZE_CLASS_MASS_P_AREA", "U_TON_P_AC", true},
        {"SLOPE_SIM_DAY_VARIED_RUNOFF", "U_INCH", true},   {"SEG_LENGTH_TO_BOTTOM", "U_FOOT", true},
        {"MAN_PIECE_SIM_DAY_SED_DEL_RATE", "U_TON_P_AC", true}, {"SIM_DAY_EI", "U_PERCENT", true},
        {"SIM_DAY_EI", "U_FRACTION", true},                {"SEG_SIM_DAY_PLU", "U_FRACTION", true},
        {"SEG_SIM_DAY_FRAC_SURF_COVER", "U_PERCENT", true}, {"SEG_SIM_DAY_SC", "U_FRACTION", true},
        {"SEG_SIM_DAY_CC", "U_FRACTION", true},            {"SEG_SIM_DAY_ROUGHNESS", "U_INCH", true},
        {"SEG_SIM_DAY_SR", "U_FRACTION", true},            {"SEG_SIM_DAY_SOIL_MOISTURE", "U_FRACTION", true},
        {"SEG_SIM_DAY_C_FACTOR", "U_FRACTION", true},
        {"MAN_PIECE_SIM_DAY_SOIL_LOSS_RATE", "U_TON_P_AC", false},
        {"SEG_SIM_DAY_SED_LOAD", "U_LB_P_FT_P_YR", false}, {"MAN_PIECE_SIM_DAY_SED_LOAD", "U_LB_P_FT_P_YR", false},
    };
    for (const Use& use : uses) {
        CAttr* attr = Param(slope, use.name);
        ASSERT_NE(attr, nullptr) << use.name;
        // The unit asked for is looked up among the units of the value's own dimension. Found
        // there, the value can be converted; not found, the number passes as it stands, which is
        // allowed just for the rows marked false.
        const CStringArray units = Units().DimensionUnits(attr->GetCatalogUnit());
        bool same = false;
        for (int i = 0; i < units.GetSize(); ++i) same = same || units[i] == use.unit;
        EXPECT_EQ(same, use.sameDimension) << use.name << " in " << use.unit;
    }
}

}  // namespace

namespace {

/// A management stored without operations on a slope whose chain runs: its periods are the
/// half months, none dated 0, and it has no operation row.
TEST(ErosionSumsOfAManagementWithoutOperations, GiveNoPeriodDatedZeroAndNoOperationRow) {
    // Besides the simulation's duration, the functions for the management's duration, its rotation
    // choice and the alignment of years are left out.
    SlopeLayersCore catalog{testenv::CatalogWithoutFns({"FN_SIMULATION_DURATION", "FN_SIMULATION_DURATION_2",
                                                        "FN_MAN_DURATION", "FN_MAN_ROTATION_CHOICE", "FN_ALIGN_YRS_OFFSET"})};
    ASSERT_TRUE(catalog.Started());
    // The date column is stored with no rows, so the management exists but has no operation.
    ASSERT_TRUE(catalog.Management("empty", 20231213, {{"Dte", "OP_DATE", {}}}));
    CFileObj* slope = catalog.LayeredSlope("bare", {{"managements\\empty"}}, 365);
    ASSERT_NE(slope, nullptr);
    // Both sums are bound before the run, so that one run calculates them together with the
    // periods they need.
    CAttr* periodLoss = SlopeLayersCore::Param(slope, "MAN_PERIOD_SOIL_LOSS_RATE");
    CAttr* byOp = SlopeLayersCore::Param(slope, "SEG_BY_OP_SOIL_LOSS_SUM");
    catalog.Run();
    CAttr* dates = SlopeLayersCore::Param(slope, "MAN_PERIOD_DATES");
    const int periods = dates->Dims().GetSize(0);
    // A year has 24 half months; without the first, 23 remain.
    ASSERT_EQ(periods, 23) << "the half months after the first";
    for (int row = 0; row < periods; ++row) {
        EXPECT_GT(dates->GetIntAt(row, 0), 0) << row;
        const double loss = periodLoss->GetFloat(row, 0, kVariantInterval, "U_TON_P_AC");
        // Each half month is a period of its own here, so each row has a sum, unlike the rows
        // naming nothing in the period test.
        EXPECT_NE(loss, kNoValue) << "row " << row;
        EXPECT_GE(loss, 0) << "row " << row;
    }
    // The loop takes whatever number of rows the output has: with no operation, none of them may
    // hold a sum.
    for (int i = 0; i < byOp->GetCount(); ++i) EXPECT_EQ(byOp->GetFloatAt(i, kVariantInterval, nullptr), kNoValue) << i;
}

}  // namespace
