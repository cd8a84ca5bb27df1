// Tests of the units table, conversions and unit systems.
#include "framework/catalog/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

#include "tests/support/test_env.h"

namespace {

// Checks the built-in units table, the conversions made from it and the choice of units by system.
// The tests read the raw rows of g_unitTable and the loaded CUnits object behind Units(), and
// compare the two sides through the conversion functions. That object is shared by the whole
// process, so a selected system or a cleared table outlasts the line that set it, and tests that
// change it must leave it usable. The last test hands the factors to a Python script for a
// separate calculation.
TEST(Units, TableHolds242UnitsIn59DimensionsWithTheirSystems) {
    CUnits& units = Units();
    EXPECT_EQ(units.GetCount(), 242);
    std::set<std::string> dimensions;
    int both = 0;
    for (int i = 0; i < g_unitTableSize; ++i) {
        dimensions.insert(g_unitTable[i].dimension);
        both += g_unitTable[i].system == UNIT_SYSTEM_BOTH;
    }
    EXPECT_EQ(dimensions.size(), 59u);
    EXPECT_EQ(both, 35);
    EXPECT_EQ(units.SiList().GetSize(), 99);
    EXPECT_EQ(units.UsList().GetSize(), 108);
    EXPECT_EQ(units.UserList().GetSize(), 0);
}

// The set collapses repeats, so this proves at least one linear row of factor 1 per dimension. The
// 59 matches the number of dimensions counted in the test above.
TEST(Units, EveryDimensionHasOneBaseUnitOfFactorOne) {
    std::set<std::string> withBase;
    for (int i = 0; i < g_unitTableSize; ++i)
        if (g_unitTable[i].factor == 1.0 && g_unitTable[i].kind == UNIT_LINEAR) withBase.insert(g_unitTable[i].dimension);
    EXPECT_EQ(withBase.size(), 59u);
    // A few bases that are not their dimension's first unit.
    double result = 0;
    // Converting 1.0 out of a unit whose factor is 1 yields the target's own factor, so a factor
    // tells how many of that unit make up one base unit.
    ASSERT_EQ(UnitConvert("U_TON_FT_P_AC_YR", result, "U_KG_P_M_P_YR", 1.0), 1);
    EXPECT_DOUBLE_EQ(result, Units().Find("U_KG_P_M_P_YR")->factor);
}

struct ConversionCase {
    const char* from;
    const char* to;
    double value;
    double expected;
    // Expected return code. It is 0 when the dimensions differ or just one name is unknown, and
    // the value then comes back unchanged. It is 1 for a conversion, but also when both names are
    // unknown or the value is -1.0e8.
    int result;
};

TEST(Units, ConversionsByKind) {
    // Expected values follow the table's own constants. Dividing 68 by 1.7999999523162842 instead
    // of 1.8 shifts the Celsius result by about 1e-6, far beyond the tolerance below. Reciprocal
    // kinds turn 4 into 0.25, while a zero slope stays 0 instead of becoming infinite.
    const ConversionCase cases[] = {
        {"U_DEGREE_F", "U_DEGREE_C", 100.0, (100.0 - 32.0) / 1.7999999523162842, 1},
        {"U_DEGREE_C", "U_DEGREE_F", 0.0, 32.0, 1},
        {"U_DEGREE_C", "U_DEGREE_K", 0.0, 273.15, 1},
        {"U_DEGREE_K", "U_DEGREE_F", 273.15, 32.0, 1},
        {"U_DEGREES", "U_PERCENT_SLOPE", 45.0, 100.0, 1},
        {"U_PERCENT_SLOPE", "U_DEGREES", 100.0, 45.0, 1},
        {"U_PERCENT_SLOPE", "U_SLOPE_HORIZ_P_VERT", 10.0, 10.0, 1},
        {"U_PERCENT_SLOPE", "U_SLOPE_HORIZ_P_VERT", 0.0, 0.0, 1},
        {"U_SLOPE_HORIZ_P_VERT", "U_GRADE_SLOPE", 4.0, 0.25, 1},
        {"U_SLOPE_HORIZ_P_VERT", "U_PERCENT_SLOPE", 0.0, 0.0, 1},
        {"U_TON_P_AC", "U_MG_P_HA", 1.0, 907.18474 / 4046.8564224 * 10.0, 1},
        {"U_AUM_P_AC", "U_AC_P_AUM", 0.5, 10.646436518 * 0.093928142 / 0.5, 1},
        {"U_AC_P_AUM", "U_MG_P_HA_YR", 0.0, 0.0, 1},
        {"U_FOOT", "U_METER", 1.0, 0.3048, 1},
        {"U_FT3", "U_M3", 35.3146667214885855, 1.0, 1},
        {"U_GALLONS", "U_LITERS", 1.0, 3.785411784, 1},
        {"U_ACRE", "U_M2", 1.0, 4046.8564224, 1},
        {"U_RATE_IN_P_HR", "U_RATE_M_P_SEC", 3600.0, 0.0254, 1},
        {"U_FOOT", "U_KG", 7.0, 7.0, 0},
        {"U_FT3_P_FT", "U_FT3_P_FT_P_SEC", 7.0, 7.0, 0},
        {"U_FOOT", "U_NO_SUCH_UNIT", 7.0, 7.0, 0},
        {"U_NO_SUCH_UNIT", "U_FOOT", 7.0, 7.0, 0},
        {"U_NO_SUCH_UNIT", "U_OTHER_MISSING", 7.0, 7.0, 1},
        {"U_FOOT", "U_NONE", 7.0, 7.0, 1},
        {"", "U_METER", 7.0, 7.0, 1},
        {"U_FOOT", "U_FOOT", 7.0, 7.0, 1},
        {"U_FOOT", "U_KG", -1.0e8, -1.0e8, 1},
        {"U_DEGREE_F", "U_DEGREE_C", -1.0e8, -1.0e8, 1},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        // No case expects -1, so a refused conversion must still write the input value to pass.
        double result = -1;
        EXPECT_EQ(UnitConvert(c.from, result, c.to, c.value), c.result);
        // The tolerance is relative above magnitude 1 and absolute below it: about 4e-9 for
        // 4046.86, but 1e-12 for 0.3048.
        EXPECT_NEAR(result, c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected)));
        EXPECT_EQ(UnitConvertValue(c.value, c.from, c.to), result);
        // A whole series converts as each value does, the no value kept.
        const double series[] = {c.value, -1.0e8};
        double converted[2] = {};
        CUnitConversion(Units(), c.from, c.to).ApplyAll(series, converted, 2);
        EXPECT_EQ(converted[0], result);
        EXPECT_EQ(converted[1], -1.0e8);
    }
}

TEST(Units, RoundTripThroughEveryLinearUnitOfADimension) {
    for (int i = 0; i < g_unitTableSize; ++i) {
        const UnitTableRow& row = g_unitTable[i];
        for (int j = 0; j < g_unitTableSize; ++j) {
            const UnitTableRow& other = g_unitTable[j];
            // Conversions across dimensions hand the value back unchanged, so such pairs would
            // pass without testing anything.
            if (std::string(row.dimension) != other.dimension) continue;
            double there = UnitConvertValue(12.5, row.name, other.name);
            EXPECT_NEAR(UnitConvertValue(there, other.name, row.name), 12.5, 1e-9) << row.name << " " << other.name;
        }
    }
}

TEST(Units, SystemsChooseTheShownUnit) {
    CUnits& units = Units();
    ASSERT_EQ(UnitsSelectSystem("SI"), 1);
    EXPECT_EQ(UnitsSystemUnitFor("U_FOOT"), "U_METER");
    EXPECT_EQ(UnitsSystemUnitFor("U_TON_P_AC"), "U_MG_P_HA");
    EXPECT_EQ(UnitsSystemUnitFor("U_PERCENT"), "");  // a dimension of system-0 units only
    ASSERT_EQ(UnitsSelectSystem("us"), 1);
    EXPECT_EQ(&units.SelectedList(), &units.UsList());
    // The choice is not an inverse of the SI one: U_FOOT leads to U_METER there, but U_METER leads
    // to U_INCH here.
    EXPECT_EQ(UnitsSystemUnitFor("U_METER"), "U_INCH");
    EXPECT_EQ(UnitsSystemUnitFor("U_NO_SUCH_UNIT"), "");
    EXPECT_EQ(UnitsSelectSystem("Metric"), 0);
    // Compares addresses, so the refused name must have left the very same list selected.
    EXPECT_EQ(&units.SelectedList(), &units.UsList());
    EXPECT_EQ(UnitsSelectSystem("USER"), 1);
    EXPECT_EQ(UnitsSystemUnitFor("U_METER"), "");
    EXPECT_EQ(UnitsSelectSystem(""), 1);
    EXPECT_EQ(&units.SelectedList(), &units.SiList());
    EXPECT_EQ(UnitsSelectSystem("US"), 1);
}

TEST(Units, WholeFactorMarksSurviveOnlyOutsideTheSystemLists) {
    EXPECT_TRUE(Units().Find("U_HOURS")->wholeFactor);      // system 0 only
    EXPECT_FALSE(Units().Find("U_KG_P_HA")->wholeFactor);   // SI list, dimension has factor 1
}

TEST(Units, ClearAndReloadGiveTheSameTable) {
    // The checks up to the reload are EXPECTs, so a failure among them still reaches
    // UnitsLoadTable and later tests find a filled table.
    UnitsClear();
    EXPECT_EQ(Units().GetCount(), 0);
    double result = 0;
    EXPECT_EQ(UnitConvert("U_FOOT", result, "U_METER", 1.0), 1);
    EXPECT_EQ(result, 1.0);  // both missing: passed through
    UnitsLoadTable();
    EXPECT_EQ(Units().GetCount(), 242);
    EXPECT_EQ(Units().SiList().GetSize(), 99);
}

// Every factor against an independent computation from the exact definitions.
TEST(Units, FactorsAgreeWithTheExactDefinitions) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    std::string dump = testenv::Root() + "/units.tsv";
    {
        // The inner block closes the stream, which flushes the file before Python opens it.
        std::ofstream out(dump);
        // Seventeen significant digits are enough for a double to survive the trip through text
        // exactly.
        out.precision(17);
        for (int i = 0; i < g_unitTableSize; ++i) {
            const UnitTableRow& row = g_unitTable[i];
            out << row.name << '\t' << row.dimension << '\t' << row.system << '\t' << row.kind << '\t' << row.factor
                << '\n';
        }
    }
    testenv::CommandResult run =
        testenv::Run("python3 '" + testenv::SourceDir() + "/tests/external/units_factors.py' '" + dump + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
