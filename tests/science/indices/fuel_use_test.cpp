// The fuel object's rules and a slope's fuel, cost and energy per area through the engine, on
// profiles made from object tables as the example database makes them: the energy content and
// the diesel factor kept in step through the edit road and at clean-up, tillage scaled by the
// soil's fuel-use ratio, rotations counted once per whole cycle of the simulation, each
// segment's own fuel, the yield-based operations and the failures that store nothing.
#include "science/indices/fuel_use.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/science_changes.h"
#include "tests/science/erosion/first_chain_profile.h"
#include "tests/science/indices/index_inputs.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/test_env.h"

namespace {

using testenv::ManagementCore;

constexpr const char* kVolume = "SLOPE_EQUIV_DIESEL_USE_PER_AREA";
constexpr const char* kCost = "SLOPE_FUEL_COST_PER_AREA";
constexpr const char* kEnergy = "SLOPE_ENERGY_USE_PER_AREA";

/// A management of cultivator passes on the days given, rotating over the years given.
std::string Cultivations(const std::string& name, const std::vector<std::string>& dates, int years) {
    std::string ops, vegs, days;
    for (const std::string& date : dates) {
        days += " " + date;
        ops += " operations\\cultivator";
        vegs += " \"\"";
    }
    return "type MANAGEMENT\nname managements\\" + name + "\nOP_DATE U_MMDDYY" + days + "\nOP_PTR" + ops +
           "\nVEG_PTR" + vegs + "\nDURATION_IN_MAN_HAND U_YEARS " + std::to_string(years) +
           "\nMAN_FUEL_USE_PTR fuels\\diesel\n";
}

struct FuelUse : ::testing::Test {
    ManagementCore catalog;
    CFileObj* slope = nullptr;

    void SetUp() override { ASSERT_TRUE(catalog.Started()); }

    /// The first chain's objects on a clay loam (fuel-use ratio 1.2), a cultivator of 1 gal/ac,
    /// diesel and propane, the managements given and a 100 ft profile whose management layers
    /// are the managements named, each as long.
    void Build(const std::vector<std::string>& managements, const std::vector<std::string>& layers) {
        std::vector<std::string> tables = testenv::FirstChainObjectTables();
        const std::string silt = "CLAY U_PERCENT 20\nSILT U_PERCENT 65\nSAND U_PERCENT 15";
        tables[2].replace(tables[2].find(silt), silt.size(), "CLAY U_PERCENT 33\nSILT U_PERCENT 34\nSAND U_PERCENT 33");
        tables[3] += "OP_DIESEL_FUEL_INPUT_PER_AREA U_DIESEL_GALLONS_P_ACRE 1\n";
        tables[4] += "MAN_FUEL_USE_PTR fuels\\diesel\nMAN_BASE_ROTATION_CHOICE No\n";
        tables.push_back("type FUEL\nname fuels\\diesel\n");
        tables.push_back("type FUEL\nname fuels\\propane\n");
        for (const std::string& m : managements) tables.push_back(m);
        std::string profile = testenv::FirstChainProfileTable("fuel", {100}, {6});
        const std::string one = "MAN_LAYER 1\nMAN_HORIZ U_FOOT 100\nMAN_PTR managements\\fallow";
        std::string numbers, lengths, pointers;
        for (size_t i = 0; i < layers.size(); ++i) {
            numbers += " " + std::to_string(i + 1);
            lengths += " " + std::to_string(100.0 / layers.size());
            pointers += " managements\\" + layers[i];
        }
        profile.replace(profile.find(one), one.size(),
                        "MAN_LAYER" + numbers + "\nMAN_HORIZ U_FOOT" + lengths + "\nMAN_PTR" + pointers);
        tables.push_back(profile);
        ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
        for (const char* name : {kVolume, kCost, kEnergy}) ManagementCore::Param(slope, name);
        ASSERT_NO_FATAL_FAILURE(Edit(Fuel("diesel"), "FUEL_COST_PER_UNIT_VOLUME", "3", "U_US_DOLLARS_P_GALLON"));
        ASSERT_NO_FATAL_FAILURE(Edit(Fuel("propane"), "FUEL_COST_PER_UNIT_VOLUME", "2", "U_US_DOLLARS_P_GALLON"));
        ASSERT_NO_FATAL_FAILURE(Edit(Fuel("propane"), "FUEL_CONVERT_DIESEL_TO_THIS_FUEL", "0.5"));
    }
    CSubObj* Fuel(const char* name) { return catalog.Open(std::string("fuels\\") + name); }
    /// An edit through the edit road, then a run.
    void Edit(CSubObj* object, const char* name, const std::string& text, const char* unit = "", int index = 0) {
        ASSERT_GE(CAttr::SetStrAt(ManagementCore::Param(object, name), text.c_str(), index, 1, -2, unit), 0)
            << name << " " << text;
        catalog.Run();
    }
    double Volume() { return ManagementCore::Value(slope, kVolume, "U_DIESEL_GALLONS_P_ACRE"); }
    double Cost() { return ManagementCore::Value(slope, kCost, "U_US_DOLLARS_P_ACRE"); }
    double Energy() { return ManagementCore::Value(slope, kEnergy, "U_BTU_P_ACRE"); }
    int SimDays() { return ManagementCore::Param(slope, "DAY_IN_SIM")->GetCount(); }
};

TEST(FuelObject, TheEnergyContentAndTheDieselFactorFollowEachOther) {
    ManagementCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* fuel = catalog.File("fuels\\new");
    ASSERT_NE(fuel, nullptr);
    CAttr* energy = ManagementCore::Param(fuel, "FUEL_ENERGY_PER_VOLUME");
    CAttr* factor = ManagementCore::Param(fuel, "FUEL_CONVERT_DIESEL_TO_THIS_FUEL");
    // The load's science clean-up gave the new fuel its energy content.
    EXPECT_DOUBLE_EQ(energy->GetFloat(0, 0, kVariantInterval, "U_BTU_P_GALLON"), 138694);
    EXPECT_DOUBLE_EQ(factor->GetFloat(0, 0, kVariantInterval, nullptr), 1);

    struct Case {
        const char* edited;
        const char* text;
        const char* unit;
        double factor, energy;
    };
    const Case cases[] = {{"FUEL_ENERGY_PER_VOLUME", "100000", "U_BTU_P_GALLON", 100000 / 138694.0, 100000},
                          {"FUEL_CONVERT_DIESEL_TO_THIS_FUEL", "0.5", "", 0.5, 138694 / 2.0},
                          {"FUEL_COST_PER_UNIT_VOLUME", "4", "U_US_DOLLARS_P_GALLON", 0.5, 138694 / 2.0}};
    for (const Case& c : cases) {
        ASSERT_GE(CAttr::SetStrAt(ManagementCore::Param(fuel, c.edited), c.text, 0, 1, -2, c.unit), 0) << c.edited;
        catalog.Run();
        EXPECT_NEAR(factor->GetFloat(0, 0, kVariantInterval, nullptr), c.factor, 1e-9) << c.edited;
        EXPECT_NEAR(energy->GetFloat(0, 0, kVariantInterval, "U_BTU_P_GALLON"), c.energy, 1e-6) << c.edited;
    }
    // An energy content that is there is kept by the clean-up.
    const ScienceChange rows[] = {{99999999, SCI_CHANGE_CLEANUP, "FUEL", "FuelCleanupFn"}};
    RunScienceCleanupFns(fuel, rows, 1);
    EXPECT_NEAR(energy->GetFloat(0, 0, kVariantInterval, "U_BTU_P_GALLON"), 138694 / 2.0, 1e-6);
}

TEST(FuelObject, TheDieselConstantIsThePublishedHeatContentOfDistillateFuel) {
    // Distillate fuel oil: 5.825 million BTU per 42-gallon barrel (gross heat content tables).
    const double published = 5.825e6 / 42;
    EXPECT_LT(std::abs(kDieselBtuPerGallon - published) / published, 0.001);
}

TEST_F(FuelUse, TillageIsScaledByTheSoilsFuelUseRatio) {
    ASSERT_NO_FATAL_FAILURE(Build({}, {"fallow"}));
    EXPECT_NEAR(ManagementCore::Value(catalog.Open("soils\\silt-loam"), "SOIL_FUEL_USE_RATIO", nullptr), 1.2, 1e-12);
    EXPECT_NEAR(Volume(), 1.2, 1e-9);
    EXPECT_NEAR(Cost(), 3 * 1.2, 1e-9);
    EXPECT_NEAR(Energy(), 1.2 * 138694, 1e-4);
    CSubObj* process = ManagementCore::Param(catalog.Open("operations\\cultivator"), "OP_PROCESS_PTR")->GetObj(0);
    ASSERT_NE(process, nullptr);
    ASSERT_NO_FATAL_FAILURE(Edit(process, "OP_TILLAGE_TYPE", "TILLAGE_TYPE_COMPRESSION"));
    EXPECT_NEAR(Volume(), 1 / 1.2, 1e-9) << "compression tillage divides by the ratio";
    EXPECT_NEAR(Cost(), 3 / 1.2, 1e-9);
}

TEST_F(FuelUse, RotationsCountOncePerWholeCycleOfTheSimulation) {
    ASSERT_NO_FATAL_FAILURE(Build({Cultivations("two", {"5/1/1", "5/1/2"}, 2), Cultivations("three", {"5/1/1"}, 3),
                                   Cultivations("one", {"5/1/1"}, 1)},
                                  {"two", "three", "one"}));
    ASSERT_EQ(SimDays(), 6 * 365);
    // A third of the profile each: two passes three times, one pass twice, one pass six times.
    const double expected = (3 * 2 * 1.2 + 2 * 1 * 1.2 + 6 * 1 * 1.2) / 3;
    EXPECT_NEAR(Volume(), expected, 1e-9);

    // A rotating layer shorter than a whole year repeats every year: still six cycles.
    testenv::HoldFnOutputs(slope, "MAN_DURATION");
    ManagementCore::Param(slope, "MAN_DURATION")->SetFloat(0, 2, 0, kVariantInterval, nullptr);
    AnnounceChange(ManagementCore::Param(slope, "MAN_DURATION"));
    catalog.Run();
    ASSERT_EQ(ManagementCore::Value(slope, "MAN_DURATION", nullptr, 2), 0);
    ASSERT_EQ(SimDays(), 6 * 365);
    EXPECT_NEAR(Volume(), expected, 1e-9);
}

TEST_F(FuelUse, EachSegmentTakesTheFirstRealFuelOfSlopeLayerAndManagement) {
    ASSERT_NO_FATAL_FAILURE(Build({Cultivations("two", {"5/1/1", "5/1/2"}, 2), Cultivations("three", {"5/1/1"}, 3)},
                                  {"two", "three"}));
    const double diesel = (7.2 * 3 + 2.4 * 3) / 2;
    EXPECT_NEAR(Cost(), diesel, 1e-9) << "both managements burn diesel";
    ASSERT_NO_FATAL_FAILURE(Edit(slope, "MAN_LAYER_FUEL_PTR", "fuels\\propane", "", 1));
    // Propane is half as strong as diesel at $2: $4 per diesel gallon on the second layer.
    EXPECT_NEAR(Cost(), (7.2 * 3 + 2.4 * 4) / 2, 1e-9);
    EXPECT_NEAR(Volume(), 4.8, 1e-9) << "the volume stays diesel-equivalent";
    ASSERT_NO_FATAL_FAILURE(Edit(slope, "SLOPE_FUEL_PTR", "fuels\\propane"));
    EXPECT_NEAR(Cost(), 4.8 * 4, 1e-9) << "the slope's fuel serves every segment";
    ASSERT_NO_FATAL_FAILURE(Edit(slope, "SLOPE_FUEL_PTR", "#ENTRY_NONE"));
    EXPECT_NEAR(Cost(), (7.2 * 3 + 2.4 * 4) / 2, 1e-9) << "none gives each layer its own fuel back";
}

TEST_F(FuelUse, AHarvestBeforeThePlantingUsesTheLastPlantingsYield) {
    const std::string vegetation = testenv::ReadFile(testenv::SourceDir() + "/examples/database/vegetation-corn.txt");
    const std::string corn = "vegetations\\Example data\\corn, grain (example)";
    const std::string combine = "type OPERATION\nname operations\\combine\nOP_PROCESS_PTR OP_PROCESS_BIOMASS_REMOVAL\n"
                                 "OP_DIESEL_USE_P_MASS_YIELD_P_AREA U_DIESEL_GALLONS_P_LB_P_ACRE 0.001\n";
    const std::string planter = "type OPERATION\nname operations\\planter\nOP_PROCESS_PTR OP_PROCESS_BEGIN_GROWTH\n";
    const std::string record = "type MANAGEMENT\nname managements\\corn\nOP_DATE U_MMDDYY 1/15/1 5/1/1\n"
                                   "OP_PTR operations\\combine operations\\planter\nVEG_PTR \"\" \"" + corn +
                                   "\"\nMAN_OP_VEG_NUM_HARV_UNITS U_NUM_P_ACRE 0 100\nDURATION_IN_MAN_HAND U_YEARS 1\n"
                                   "MAN_FUEL_USE_PTR fuels\\diesel\nMAN_BASE_ROTATION_CHOICE Yes\n";
    ASSERT_NO_FATAL_FAILURE(Build({vegetation, combine, planter, record}, {"corn"}));
    ASSERT_EQ(ManagementCore::Param(slope, "MAN_ROTATION_CHOICE")->GetStr(0), "YES");
    const double mass = ManagementCore::Value(catalog.Open(corn), "VEG_MASS_PER_HARV_UNIT", "U_POUND");
    ASSERT_GT(mass, 0);
    const int cycles = SimDays() / 365;
    CSubObj* management = catalog.Open("managements\\corn");
    const double units = ManagementCore::Value(management, "MAN_OP_VEG_NUM_HARV_UNITS", "U_NUM_P_ACRE", 1);
    ASSERT_GT(units, 0);
    const double crop = ManagementCore::Value(slope, "SEG_MOD_VEG_ENERGY_USAGE", "U_DIESEL_GALLONS_P_ACRE");
    const double expected = cycles * (0.001 * units * mass + crop);
    EXPECT_NEAR(Volume(), expected, 1e-9) << cycles << " cycles of " << units << " units of " << mass << " lb";

}

TEST_F(FuelUse, OperationsFuelsServeWithoutOthersAndNoLengthGivesNothing) {
    ASSERT_NO_FATAL_FAILURE(Build({Cultivations("two", {"5/1/1", "5/1/2"}, 2)}, {"two"}));
    const double before = Volume();
    ASSERT_GT(before, 0);
    ASSERT_NO_FATAL_FAILURE(Edit(catalog.Open("managements\\two"), "MAN_FUEL_USE_PTR", "#ENTRY_NONE"));
    EXPECT_NEAR(Volume(), before, 1e-12) << "the operations' own fuels serve";
    EXPECT_NEAR(Cost(), 0, 1e-12) << "the default fuel has no price";

    // Segments of no length: all three outputs 0.
    testenv::HoldFnOutputs(slope, "SEG_HORIZ");
    CAttr* lengths = ManagementCore::Param(slope, "SEG_HORIZ");
    for (int i = 0; i < lengths->GetCount(); ++i) lengths->SetFloat(0, i, 0, kVariantInterval, "U_FOOT");
    AnnounceChange(lengths);
    catalog.Run();
    EXPECT_EQ(Volume(), 0);
    EXPECT_EQ(Cost(), 0);
    EXPECT_EQ(Energy(), 0);
}

}  // namespace
