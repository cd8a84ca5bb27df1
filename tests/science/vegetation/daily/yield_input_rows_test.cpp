// The yield-input rows of a slope: rows found by key in any letter case, rebuilt from the
// slope's managements by the yield level when forced or out of order, an empty row for
// managements without harvests, and the yield mass of an operation with its standing portion.
#include "science/vegetation/daily/yield_input_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/util/text_helpers.h"
#include "science/residue/yield_input_table.h"
#include "science/slope/yield_inputs.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using Texts = std::vector<std::string>;

// Exercises the table of harvest yields that a slope collects from its managements. The fixture
// builds two managements with three planting rows between them, puts them on a two-segment slope
// and keeps that slope and its table for the tests. The tests call YieldInputsRowsSync themselves
// and then read the table's columns back as parallel lists, where one index is one row. Row
// lookups and yield masses work on those rows, so a test syncs first and takes a row's key
// afterwards.
CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

struct YieldInputRows : testenv::ManagementTest {
    CFileObj* slope = nullptr;
    CSubObj* table = nullptr;
    void SetUp() override {
        testenv::ManagementTest::SetUp();
        ASSERT_TRUE(catalog.Vegetation("corn", 56, 200) && catalog.Vegetation("beans", 60, 40) &&
                    catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
        // The second row of a has 0 units, so its beans must fall back on the vegetation's normal
        // 40, while the beans of b bring their own 30.
        Plant("a", {100, 200}, {"vegetations\\corn", "vegetations\\beans"}, {150, 0});
        Plant("b", {150}, {"vegetations\\beans"}, {30});
        slope = catalog.Slope("yields", {"managements\\a", "managements\\b"});
        ASSERT_NE(slope, nullptr);
        Param(slope, "SEGMENT")->SetDimSize(2);
        // Segment 0 gets management a as layer 0 and segment 1 gets b as layer 1, so the layer
        // numbers rise along the slope.
        for (int s = 0; s < 2; ++s) {
            Param(slope, "SEG_MAN_LAYER")->SetFloat(s, s, 0, kVariantInterval, nullptr);
            AttrSetStr(Param(slope, "SEG_MAN"), Param(slope, "MAN_PTR")->GetStr(s).c_str(), s, 0, "");
        }
        table = Param(slope, "SLOPE_YIELD_INPUTS_PTR")->GetObj(0);
        ASSERT_NE(table, nullptr);
    }
    // Stores a management with one planting row per day; days, vegetations and units are parallel
    // by index. It returns void because a failing ASSERT leaves the function with a bare return.
    void Plant(const std::string& name, const std::vector<int>& days, const Texts& vegetations,
               const std::vector<double>& units) {
        CFileObj* planted = catalog.File("managements\\" + name);
        ASSERT_NE(planted, nullptr);
        ManagementCore::Rows(planted, days, Texts(days.size(), "operations\\plant"), vegetations);
        for (size_t i = 0; i < units.size(); ++i)
            ManagementCore::Set(planted, "MAN_OP_VEG_NUM_HARV_UNITS", units[i], "U_NUM_P_ACRE", static_cast<int>(i));
    }
    // Sets the level that a rebuild applies to the yields: at YIELD_-30% a row of 150 units is
    // listed with 105.
    void Level(const char* level) { AttrSetStr(Param(slope, "SLOPE_YIELD_LEVEL"), level, 0, 0, ""); }
    std::vector<double> Yields() {
        std::vector<double> yields;
        CAttr* attr = Param(table, "YIELD_INPUTS_YIELD");
        for (int i = 0; i < attr->GetCount(); ++i) {
            // The first read names no unit, so the marker of a missing value can be recognized as
            // it is stored; a real value is read again in units per acre.
            const double value = attr->GetFloat(i, 0, kVariantInterval, nullptr);
            yields.push_back(value == kNoValueFloat ? value : attr->GetFloat(i, 0, kVariantInterval, "U_NUM_P_ACRE"));
        }
        return yields;
    }
    // Overwrites the table with the given layer numbers and a yield of 100 in each row. The
    // managements' normal yields are 150, 40 and 30, so a column that is no longer all 100 shows
    // that a rebuild took place.
    void Layers(const std::vector<double>& layers) {
        Param(table, "YIELD_INPUTS_NUM_OPS")->SetDimSize(static_cast<int>(layers.size()));
        for (size_t i = 0; i < layers.size(); ++i) {
            Param(table, "YIELD_INPUTS_LAYER_NUM")->SetFloat(layers[i], static_cast<int>(i), 0, kVariantInterval, nullptr);
            Param(table, "YIELD_INPUTS_YIELD")->SetFloat(100, static_cast<int>(i), 0, kVariantInterval, "U_NUM_P_ACRE");
        }
    }
};

TEST_F(YieldInputRows, ARebuildListsEveryHarvestRowByTheLevel) {
    Level("YIELD_-30%");
    YieldInputsRowsSync(table, slope, true);
    const Texts managements = ManagementCore::Texts(table, "YIELD_INPUTS_MAN_STRING");
    // The rows follow the managements in slope order, not the calendar: both rows of a (days 100
    // and 200) come before the row of b (day 150).
    EXPECT_EQ(managements, (Texts{Param(slope, "MAN_PTR")->GetStr(0), Param(slope, "MAN_PTR")->GetStr(0),
                                  Param(slope, "MAN_PTR")->GetStr(1)}))
        << "the management's name, as the row texts give it";
    EXPECT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_VEG_NAME"),
              (Texts{"vegetations\\corn", "vegetations\\beans", "vegetations\\beans"}));
    EXPECT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_STORE_CORRES_VEG"),
              (Texts{"vegetations\\corn", "vegetations\\beans", "vegetations\\beans"}));
    EXPECT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_OP_NAME"), Texts(3, "operations\\plant"));
    const std::vector<double> yields = Yields();
    // A wrong count has to stop the test here, since the lines below index three yields.
    ASSERT_EQ(yields.size(), 3u);
    EXPECT_NEAR(yields[0], 150 * 0.7, 1e-9);
    EXPECT_NEAR(yields[1], 40 * 0.7, 1e-9) << "a row yield of 0 takes the vegetation's";
    EXPECT_NEAR(yields[2], 30 * 0.7, 1e-9);

    // The same at a normal yield of 200: 140.
    catalog.Set(catalog.Open("vegetations\\beans"), "VEG_NUM_HARV_UNITS", 200, "U_NUM_P_ACRE");
    // The new yield was set on the vegetation, not on the management row. That row still holds 0,
    // so the forced rebuild takes the 200.
    YieldInputsRowsSync(table, slope, true);
    EXPECT_NEAR(Yields()[1], 140, 1e-9);
}

TEST_F(YieldInputRows, AKeyInOtherLetterCaseFindsItsRow) {
    YieldInputsRowsSync(table, slope, true);
    // A key is the management text, the date text, the operation and the vegetation joined without
    // separators. Row 2 shares its operation and vegetation with row 1, so the management and the
    // date have to tell the two apart.
    const std::string key = YieldInputsRowKey(2, table);
    EXPECT_EQ(key, ManagementCore::Texts(table, "YIELD_INPUTS_MAN_STRING")[2] +
                       ManagementCore::Texts(table, "YIELD_INPUTS_DATE_STRING")[2] + "operations\\plant" +
                       "vegetations\\beans");
    std::string upper = key;
    // toupper is defined for unsigned char values and EOF, so a plain char that may be negative is
    // cast first.
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(YieldInputsFindRow(slope, upper), 2);
    // The whole key has to match: a longer text that begins with a valid key is not found.
    EXPECT_EQ(YieldInputsFindRow(slope, key + "x"), -1);
    EXPECT_EQ(YieldInputsFindRow(nullptr, key), -1);
    EXPECT_EQ(YieldInputsCallsGet().findRow, YieldInputsFindRow) << "installed for the yield inputs";
}

// Without forcing, a layer number below the one before it brings a rebuild: 0, 2, 1 falls at the
// third row and 0, -1, 1 at the second, while the repeat in 0, 0, 1 counts as in order. At
// YIELD_SET_BY_USER even 0, 2, 1 leaves the rows alone, so entered yields survive.
TEST_F(YieldInputRows, OnlyLayersOutOfOrderRebuildUnlessForcedOrSetByUser) {
    const struct {
        std::vector<double> layers;
        const char* level;
        bool rebuilt;
    } cases[] = {
        {{0, 0, 1}, "YIELD_NORMAL", false},      {{0, 2, 1}, "YIELD_NORMAL", true},
        {{0, -1, 1}, "YIELD_NORMAL", true},      {{0, 2, 1}, "YIELD_SET_BY_USER", false},
    };
    for (const auto& c : cases) {
        Level(c.level);
        Layers(c.layers);
        YieldInputsRowsSync(table, slope, false);
        // A rebuild takes the yields of the management rows; the rows kept keep theirs.
        const std::vector<double> yields = Yields();
        // An empty table would not count as rebuilt, although it has no row left at 100 either.
        EXPECT_EQ(!yields.empty() && yields != std::vector<double>(yields.size(), 100), c.rebuilt)
            << c.level << " " << c.layers.size();
    }
    // Layers in order and yields set by the user each held a rebuild back in the loop above; the
    // force flag overrides both together.
    Layers({0, 0, 1});
    Level("YIELD_SET_BY_USER");
    YieldInputsRowsSync(table, slope, true);
    EXPECT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_STORE_CORRES_VEG")[0], "vegetations\\corn") << "forced";
}

TEST_F(YieldInputRows, ManagementsWithoutHarvestsGiveOneEmptyRow) {
    // Clearing the vegetation is enough to take the harvests away; the planting rows themselves
    // stay in the managements.
    for (const char* name : {"managements\\a", "managements\\b"})
        for (int row = 0; row < Param(catalog.Open(name), "VEG_PTR")->GetCount(); ++row)
            AttrSetStr(Param(catalog.Open(name), "VEG_PTR"), "", row, 0, "");
    YieldInputsRowsSync(table, slope, true);
    // The table ends with one row rather than none, and that row's yield is the no-value marker,
    // not 0.
    EXPECT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_VEG_NAME"), Texts{""});
    EXPECT_EQ(Yields(), std::vector<double>{kNoValueFloat});
}

TEST_F(YieldInputRows, TheYieldMassOfAnOperationTakesItsStandingPortion) {
    YieldInputsRowsSync(table, slope, true);
    CFileObj* corn = catalog.Open("vegetations\\corn");
    const std::string key = YieldInputsRowKey(0, table);
    // The mass is units times unit weight times the standing portion: 150 * 56 = 8400 at 100 % and
    // 4200 at 50 %. A portion of 0 takes nothing off and gives 8400 again.
    const struct {
        double portion, mass;
    } cases[] = {{0, 150 * 56.0}, {50, 75 * 56.0}, {100, 150 * 56.0}};
    for (const auto& c : cases) {
        catalog.Set(table, "YIELD_INPUTS_PORTION_STAND", c.portion, "U_PERCENT");
        EXPECT_NEAR(YieldInputsYieldForOp(corn, slope, key), c.mass, 1e-9) << c.portion;
    }
    EXPECT_EQ(YieldInputsYieldForOp(nullptr, slope, key), 0);
    EXPECT_EQ(YieldInputsYieldForOp(corn, nullptr, key), 0);

    // A row whose yield lost its value takes the vegetation's normal one, written into the row.
    catalog.Set(table, "YIELD_INPUTS_PORTION_STAND", 100, "U_PERCENT");
    Param(table, "YIELD_INPUTS_YIELD")->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, nullptr);
    // The fallback is corn's own normal yield of 200 units, not the 150 of the management row: 200
    // * 56 = 11200.
    EXPECT_NEAR(YieldInputsYieldForOp(corn, slope, key), 200 * 56.0, 1e-9);
    EXPECT_NEAR(Yields()[0], 200, 1e-9);

    // An operation that no row lists: the rows are rebuilt, and the check's normal yield is
    // used without a row to write it into.
    EXPECT_NEAR(YieldInputsYieldForOp(corn, slope, "managements\\gone"), 200 * 56.0, 1e-9);
    // Still three rows: the rebuild replaces the list instead of adding to it, and the unknown key
    // gets no row of its own.
    EXPECT_EQ(ManagementCore::Texts(table, "YIELD_INPUTS_VEG_NAME").size(), 3u);
}

}  // namespace
