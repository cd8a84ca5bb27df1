// A management's fuel use per area and its fuel pointers kept in step, through the edit road
// and the engine on the built-in catalog, with the diesel energy content checked against the
// published heat of No. 2 diesel.
#include "science/vegetation/man_fuel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "science/common/outputs.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;

// Works out a management's diesel use, fuel cost and energy use per area from its operation rows
// and compares the sums with hand-worked figures. The fixture stores a fuel, a crop and four
// operations: till and spray use diesel by area, harvest uses it by mass of yield, and plant uses
// none. Rows replaces the rows of the shared management, enters yields and the fuel and runs the
// engine; Out runs it again and reads one sum. A test can therefore edit a value or call Rows
// again and see the effect in the next Out.
struct ManFuel : testenv::ManagementTest {
    void SetUp() override {
        testenv::ManagementTest::SetUp();
        CFileObj* diesel = catalog.File("fuels\\diesel");
        ASSERT_NE(diesel, nullptr);
        // With a factor of 1, a gallon of this fuel stands for a gallon of diesel, so the cost is
        // simply the diesel sum times 3.
        catalog.Set(diesel, "FUEL_CONVERT_DIESEL_TO_THIS_FUEL", 1.0, "U_NONE");
        catalog.Set(diesel, "FUEL_COST_PER_UNIT_VOLUME", 3.0, "U_US_DOLLARS_P_GALLON");
        ASSERT_TRUE(Op("till", {"OP_PROCESS_DISTURB_SURF"}, 1.0, 0));
        ASSERT_TRUE(Op("spray", {"OP_PROCESS_ADD_PESTICIDE"}, 0.5, 0));
        ASSERT_TRUE(Op("plant", {"OP_PROCESS_BEGIN_GROWTH"}, 0, 0));
        // Nothing is used by area, so this operation adds diesel only when a yield is found for
        // it: 8400 lb/ac times 0.001 gives 8.4 gal/ac.
        ASSERT_TRUE(Op("harvest", {"OP_PROCESS_BIOMASS_REMOVAL"}, 0, 0.001));
        ASSERT_TRUE(catalog.Vegetation("corn", 56, 150));
    }
    // Stores an operation with its two diesel rates. The result is null when the catalog gives no
    // operation, which the ASSERT_TRUE around the call in SetUp catches.
    CFileObj* Op(const std::string& name, const std::vector<std::string>& kinds, double perArea, double perYield) {
        CFileObj* op = catalog.Operation("operations\\" + name, kinds);
        if (op) {
            catalog.Set(op, "OP_DIESEL_FUEL_INPUT_PER_AREA", perArea, "U_DIESEL_GALLONS_P_ACRE");
            catalog.Set(op, "OP_DIESEL_USE_P_MASS_YIELD_P_AREA", perYield, "U_DIESEL_GALLONS_P_LB_P_ACRE");
        }
        return op;
    }
    /// Rows of the operations named, a planting's vegetation corn with its units per acre.
    void Rows(const std::vector<std::string>& ops, const std::vector<double>& units = {}) {
        std::vector<int> days;
        std::vector<std::string> names, vegetations;
        for (size_t i = 0; i < ops.size(); ++i) {
            // The days rise by 10 with the position in the list, so list order is date order and
            // decides which planting comes before a harvest.
            days.push_back(100 + 10 * static_cast<int>(i));
            names.push_back("operations\\" + ops[i]);
            // A harvest row names no vegetation of its own and has to get its yield from a
            // planting row.
            vegetations.push_back(ops[i] == "plant" ? "vegetations\\corn" : "");
        }
        ManagementCore::Rows(management, days, names, vegetations);
        catalog.Run();
        // A 0, or a list shorter than the rows, leaves a row's yield as it is. The yields are
        // written by row index, so the rows have to be in place first.
        for (size_t i = 0; i < units.size(); ++i)
            if (units[i] > 0)
                EXPECT_GE(AttrSetStr(ManagementCore::Param(management, "MAN_OP_VEG_NUM_HARV_UNITS"),
                                     std::to_string(units[i]).c_str(), static_cast<int>(i), 0, "U_NUM_P_ACRE"), 0);
        EXPECT_GE(AttrSetStr(ManagementCore::Param(management, "MAN_FUEL_USE_PTR"), "fuels\\diesel", 0, 0, ""), 0);
        catalog.Run();
    }
    // Runs the engine before reading, so that edits made since the last run are in the value.
    double Out(const char* name, const char* unit) {
        CAttr* attr = ManagementCore::Param(management, name);
        catalog.Run();
        return attr->GetFloat(0, 0, kVariantInterval, unit);
    }
};

TEST_F(ManFuel, TwoOperationsSumTheirDieselCostAndEnergy) {
    Rows({"till", "spray"});
    EXPECT_NEAR(Out("MAN_EQUIV_DIESEL_USE_PER_AREA", "U_DIESEL_GALLONS_P_ACRE"), 1.5, 1e-9);
    EXPECT_NEAR(Out("MAN_FUEL_COST_PER_AREA", "U_US_DOLLARS_P_ACRE"), 4.5, 1e-9);
    // The 1.5 gallons at 138694 BTU each give 208041.
    EXPECT_NEAR(Out("MAN_ENERGY_USE_PER_AREA", "U_BTU_P_ACRE"), 208041, 1e-3);

    // An edit of an operation's diesel reaches the sums.
    catalog.Set(catalog.Open("operations\\spray"), "OP_DIESEL_FUEL_INPUT_PER_AREA", 2.0, "U_DIESEL_GALLONS_P_ACRE");
    AnnounceChange(ManagementCore::Param(catalog.Open("operations\\spray"), "OP_DIESEL_FUEL_INPUT_PER_AREA"));
    // Till keeps its 1.0 and spray now brings 2.0, with no change made to the management itself.
    EXPECT_NEAR(Out("MAN_EQUIV_DIESEL_USE_PER_AREA", "U_DIESEL_GALLONS_P_ACRE"), 3.0, 1e-9);
}

TEST_F(ManFuel, ARotationsHarvestTakesThePlantingsYieldWhereverItIsListed) {
    // In the second order the harvest on day 100 comes before the planting on day 110. The
    // rotation closes the circle, so the harvest still takes that planting's yield: 150 * 56 *
    // 0.001 = 8.4.
    for (const auto& rows : {std::vector<std::string>{"plant", "harvest"}, std::vector<std::string>{"harvest", "plant"}}) {
        Rows(rows, {rows[0] == "plant" ? 150.0 : 0, rows[1] == "plant" ? 150.0 : 0});
        EXPECT_NEAR(Out("MAN_EQUIV_DIESEL_USE_PER_AREA", "U_DIESEL_GALLONS_P_ACRE"), 8.4, 1e-6)
            << "0.001 gal per lb of 150 x 56 lb, " << rows[0] << " first";
    }
}

TEST_F(ManFuel, EachHarvestTakesTheLatestPlantingBeforeIt) {
    // 5.6 + 8.4 gal/ac: each harvest takes its own planting, not only the last one.
    Rows({"plant", "harvest", "plant", "harvest"}, {100, 0, 150, 0});
    // The first harvest has 100 * 56 = 5600 lb and the second 8400 lb. Taking the last planting
    // for both would give 16.8 instead of 14.0.
    EXPECT_NEAR(Out("MAN_EQUIV_DIESEL_USE_PER_AREA", "U_DIESEL_GALLONS_P_ACRE"), 14.0, 1e-6);
    // Not a rotation: a harvest before any planting has no yield to take.
    EXPECT_EQ(AttrSetStr(ManagementCore::Param(management, "MAN_BASE_ROTATION_CHOICE"), "No", 0, 0, ""), 1);
    // The same order gave 8.4 as a rotation. Without one, the harvest finds no earlier planting
    // and adds 0.
    Rows({"harvest", "plant"}, {0, 150});
    EXPECT_NEAR(Out("MAN_EQUIV_DIESEL_USE_PER_AREA", "U_DIESEL_GALLONS_P_ACRE"), 0.0, 1e-9);
}

TEST_F(ManFuel, RowFuelsThatDifferLeaveTheManagementWithoutOneAndChoosingOneSetsEveryRow) {
    CFileObj* gas = catalog.File("fuels\\gas");
    ASSERT_NE(gas, nullptr);
    Rows({"till", "spray", "till"});
    CAttr* manFuel = ManagementCore::Param(management, "MAN_FUEL_USE_PTR");
    CAttr* rowFuels = ManagementCore::Param(management, "MAN_OP_FUEL_USE_PTR");
    // Rows chose the fuel on the management alone, so finding it in the three rows shows that the
    // choice was passed down.
    for (int row = 0; row < 3; ++row) EXPECT_EQ(rowFuels->GetStr(row), "fuels\\diesel") << row;
    EXPECT_EQ(AttrSetStr(rowFuels, "fuels\\gas", 1, 0, ""), 1);
    catalog.Run();
    // The rows now hold diesel, gas and diesel. With no common fuel, the management's pointer
    // gives up its earlier choice instead of keeping it or following the majority.
    EXPECT_EQ(manFuel->GetStr(0), "#ENTRY_NONE");
    // Rows 0 and 2 join row 1 on gas before the next run, so the engine sees the three rows agree
    // again.
    EXPECT_EQ(AttrSetStr(rowFuels, "fuels\\gas", 0, 0, ""), 1);
    EXPECT_EQ(AttrSetStr(rowFuels, "fuels\\gas", 2, 0, ""), 1);
    catalog.Run();
    EXPECT_EQ(manFuel->GetStr(0), "fuels\\gas") << "the rows' common fuel";
    EXPECT_EQ(AttrSetStr(manFuel, "fuels\\diesel", 0, 0, ""), 1);
    catalog.Run();
    for (int row = 0; row < 3; ++row) EXPECT_EQ(rowFuels->GetStr(row), "fuels\\diesel") << row;
    // Back on diesel, the rows sum to 1.0 + 0.5 + 1.0.
    EXPECT_NEAR(Out("MAN_EQUIV_DIESEL_USE_PER_AREA", "U_DIESEL_GALLONS_P_ACRE"), 2.5, 1e-9);
}

TEST_F(ManFuel, AnEditedRowGivesTheSumsOfAFreshManagementAlsoAfterASaveAndReopen) {
    Rows({"plant", "harvest", "till"}, {150, 0, 0});
    // The harvest brings 8.4 and till 1.0. Replacing till with spray below has to take off the
    // whole 1.0 and add 0.5, which gives 8.9.
    EXPECT_NEAR(Out("MAN_EQUIV_DIESEL_USE_PER_AREA", "U_DIESEL_GALLONS_P_ACRE"), 9.4, 1e-6);
    EXPECT_EQ(AttrSetStr(ManagementCore::Param(management, "OP_PTR"), "operations\\spray", 2, 0, ""), 1);
    catalog.Run();
    const double edited = Out("MAN_EQUIV_DIESEL_USE_PER_AREA", "U_DIESEL_GALLONS_P_ACRE");
    const double cost = Out("MAN_FUEL_COST_PER_AREA", "U_US_DOLLARS_P_ACRE");
    EXPECT_NEAR(edited, 8.9, 1e-6);

    CFileObj* fresh = catalog.File("managements\\fresh");
    ASSERT_NE(fresh, nullptr);
    // Same days, operations and vegetations as the edited management, but with spray in the third
    // row from the start.
    ManagementCore::Rows(fresh, {100, 110, 120}, {"operations\\plant", "operations\\harvest", "operations\\spray"},
                         {"vegetations\\corn", "", ""});
    catalog.Run();
    EXPECT_GE(AttrSetStr(ManagementCore::Param(fresh, "MAN_OP_VEG_NUM_HARV_UNITS"), "150", 0, 0, "U_NUM_P_ACRE"), 0);
    EXPECT_GE(AttrSetStr(ManagementCore::Param(fresh, "MAN_FUEL_USE_PTR"), "fuels\\diesel", 0, 0, ""), 0);
    CAttr* freshDiesel = ManagementCore::Param(fresh, "MAN_EQUIV_DIESEL_USE_PER_AREA");
    CAttr* freshCost = ManagementCore::Param(fresh, "MAN_FUEL_COST_PER_AREA");
    catalog.Run();
    // The comparison allows just a few units in the last place, so an edit may leave no trace of
    // the replaced operation in the sums.
    EXPECT_DOUBLE_EQ(freshDiesel->GetFloat(0, 0, kVariantInterval, "U_DIESEL_GALLONS_P_ACRE"), edited);
    EXPECT_DOUBLE_EQ(freshCost->GetFloat(0, 0, kVariantInterval, "U_US_DOLLARS_P_ACRE"), cost);

    std::string xml;
    management->GetXMLString(xml);
    // The saved text is opened under another name. Neither yield nor fuel is entered again, so
    // both have to come from the text.
    CFileObj* reopened = catalog.File("managements\\again", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    CAttr* again = ManagementCore::Param(reopened, "MAN_EQUIV_DIESEL_USE_PER_AREA");
    catalog.Run();
    EXPECT_DOUBLE_EQ(again->GetFloat(0, 0, kVariantInterval, "U_DIESEL_GALLONS_P_ACRE"), edited);
    EXPECT_EQ(ManagementCore::Param(reopened, "MAN_FUEL_USE_PTR")->GetStr(0), "fuels\\diesel");
}

TEST(ManFuelExternal, TheDieselEnergyContentAgreesWithThePublishedHeatOfNumberTwoDiesel) {
    // 138,700 BTU per gallon (gross) of No. 2 diesel, within 0.01 %.
    EXPECT_LT(std::fabs(kDieselBtuPerGallon - 138700) / 138700, 1e-4);
}

}  // namespace
