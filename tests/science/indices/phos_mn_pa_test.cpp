// The MN and PA phosphorus indices: every factor table as a table of cases, the MN pathways
// through the engine on a profile whose delivery is held and whose soil is stored (units
// typed in another unit of their dimension give the same risks), and the PA index on the
// example corn profile through the C API, its rating following a steepness edit.
#include "science/indices/phos_mn_pa.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "tests/science/indices/index_inputs.h"
#include "tests/science/management/management_core.h"
#include "tests/science/residue/example_profile.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

// The delivery factor is u x L^-0.2069 + t, with the distance L taken as at least 1 ft. A tile
// inlet in more than half at 500 ft gives 0.25 x 0.276 + 0.15, about 0.219. A suffix outside the
// table acts like NONE, with the full distance term and nothing added.
TEST(MnPhosTables, DeliveryByConservationPracticeAndTheOneFootFloor) {
    const struct {
        const char* suffix;
        double u, t;
    } cases[] = {
        {"IMPOUND", 0, 0.05},           {"BASIN", 0, 0.2},
        {"DEPRESSIONS_LT_HALF", 0.75, 0.01}, {"DEPRESSIONS_GT_HALF", 0.25, 0.04},
        {"TILE_INLET_LT_HALF", 0.75, 0.05}, {"TILE_INLET_GT_HALF", 0.25, 0.15},
        {"ROCK_INLET_LT_HALF", 0.75, 0.04}, {"ROCK_INLET_GT_HALF", 0.25, 0.1},
        {"NONE", 1.0, 0},               {"SOMETHING_ELSE", 1.0, 0},
    };
    for (const auto& c : cases) {
        const MnDelivery practice = MnConservationDelivery(std::string("MN_PHOS_INDEX_CONSERVATION_PRACTICE_") + c.suffix);
        EXPECT_EQ(practice.u, c.u) << c.suffix;
        EXPECT_EQ(practice.t, c.t) << c.suffix;
        EXPECT_NEAR(MnDeliveryFactor(practice, 500), c.u * std::pow(500.0, -0.2069) + c.t, 1e-12) << c.suffix;
        // All three distances must give u + t, because 1 to any power is 1. Without the floor, 0
        // ft would give infinity and 0.5 ft would raise the distance term by about 15 %.
        for (double close : {0.0, 0.5, 1.0}) {
            const double d = MnDeliveryFactor(practice, close);
            EXPECT_TRUE(std::isfinite(d));
            EXPECT_NEAR(d, c.u + c.t, 1e-12) << c.suffix << " at " << close << " ft";
        }
    }
}

TEST(MnPhosTables, IncorporationAndTillageFactors) {
    const struct {
        const char* suffix;
        double m2;
    } methods[] = {{"NONE", 1.0},           {"DISK_SMALL", 0.5},      {"DISK_LARGE", 0.4},
                   {"CHISEL_SWEEPS", 0.45}, {"CHISEL_STRAIGHT", 0.35}, {"CHISEL_TWISTED", 0.25},
                   {"DISK_CHISEL", 0.15},   {"MOLDBOARD", 0.05},       {"INJECT", 0},
                   {"UNKNOWN", 1.0}};
    for (const auto& m : methods)
        EXPECT_EQ(MnIncorpFactor(std::string("MN_PHOS_INDEX_NON_WINTER_INCORP_METHOD_") + m.suffix), m.m2) << m.suffix;
    const struct {
        const char* tillage;
        double upDown, cross;
    } tillages[] = {{"NONE", 1.0, 0.75}, {"RIDGE_TILL", 0.75, 0.4}, {"FALL_DISK", 0.75, 0.6},
                    {"CHISEL_PLOW", 0.6, 0.4}, {"MOLDBOARD", 0.3, 0.2}, {"OTHER", 1.0, 1.0}};
    for (const auto& t : tillages) {
        const std::string tillage = std::string("MN_PHOS_INDEX_FALL_TILLAGE_TYPE_") + t.tillage;
        EXPECT_EQ(MnTillageFactor(tillage, "MN_PHOS_INDEX_FALL_TILL_PLANT_ORIENT_UP_DOWN"), t.upDown) << t.tillage;
        EXPECT_EQ(MnTillageFactor(tillage, "MN_PHOS_INDEX_FALL_TILL_PLANT_ORIENT_CROSS_SLOPE"), t.cross) << t.tillage;
        EXPECT_EQ(MnTillageFactor(tillage, "SIDEWAYS"), 1.0) << t.tillage;
    }
}

TEST(PaPhosTables, MethodAvailabilityDrainageDistanceConnectivityAndRating) {
    const struct {
        const char* suffix;
        double factor;
    } methods[] = {{"DEEP", 0.2}, {"INCORP_QUICK", 0.4}, {"INCORP_SLOW_SUMMER", 0.6},
                   {"INCORP_SLOW_WINTER", 0.8}, {"INCORP_SURFACE_FROZEN", 1.0}, {"BROADCAST", 0.5}};
    // Fertilizer and manure methods have their own prefixes but share the endings and the factors,
    // so each ending is tried with both.
    for (const auto& m : methods)
        for (const char* prefix : {"PA_PHOS_INDEX_FERT_APPL_METHOD_", "PA_PHOS_INDEX_MANURE_APPL_METHOD_"})
            EXPECT_EQ(PaApplMethodFactor(std::string(prefix) + m.suffix), m.factor) << prefix << m.suffix;
    const struct {
        const char* suffix;
        double availability;
    } manures[] = {{"ALUM_TREATED", 0.5},      {"BEEF", 0.8},
                   {"BIOSOLIDS_NUT_REMOVAL", 0.8}, {"BIOSOLIDS_ALK_STAB", 0.4},
                   {"BIOSOLIDS_CONV_STAB", 0.3}, {"BIOSOLIDS_COMPOST", 0.3},
                   {"BIOSOLIDS_HEAT_DRIED", 0.2}, {"BIOSOLIDS_ADV_ALK_STAB", 0.2},
                   {"DAIRY_LIQUID", 0.9},      {"DAIRY_BEDDED_PACK", 0.8},
                   {"POULTRY_BROILER", 0.8},   {"POULTRY_LAYER", 0.9},
                   {"POULTRY_TURKEY", 0.9},    {"POULTRY_DUCK", 0.9},
                   {"SWINE_SLURRY", 1.0},      {"HORSE", 0.6}};
    for (const auto& m : manures)
        EXPECT_EQ(PaManureAvailability(std::string("PA_PHOS_INDEX_MANURE_AVAILABILITY_") + m.suffix), m.availability)
            << m.suffix;
    EXPECT_EQ(PaDrainageTerm("PA_PHOS_INDEX_SUBSURFACE_DRAINAGE_NONE"), 0);
    EXPECT_EQ(PaDrainageTerm("PA_PHOS_INDEX_SUBSURFACE_DRAINAGE_RANDOM"), 1);
    EXPECT_EQ(PaDrainageTerm("PA_PHOS_INDEX_SUBSURFACE_DRAINAGE_PATTERNED"), 2);
    EXPECT_EQ(PaDrainageTerm(""), 4);
    // The nearer the water, the larger the term. A distance equal to a bound belongs to the
    // farther band: 149.9 ft gives 8, 150 ft gives 6, and from 500 ft on the term is 0.
    const struct {
        double distance, term;
    } distances[] = {{0, 8}, {149.9, 8}, {150, 6}, {249.9, 6}, {250, 4}, {349.9, 4}, {350, 2}, {499.9, 2}, {500, 0}};
    for (const auto& d : distances) EXPECT_EQ(PaDistanceTerm(d.distance), d.term) << d.distance;
    // The two adjustments meet at 150 ft without overlapping. A riparian buffer lowers transport
    // to 0.7 below 150 ft, a direct connection raises it to 1.1 above 150 ft, and at exactly 150
    // ft both leave it at 1.0.
    const struct {
        const char* connectivity;
        double distance, multiplier;
    } links[] = {{"RIP_BUFFER", 149.9, 0.7}, {"RIP_BUFFER", 150, 1.0}, {"DIRECT", 150, 1.0},
                 {"DIRECT", 150.1, 1.1},     {"GRASSED_WATERWAY_OR_NONE", 100, 1.0}};
    for (const auto& l : links)
        EXPECT_EQ(PaConnectivityMultiplier(std::string("PA_PHOS_INDEX_MODIFIED_CONNECTIVITY_") + l.connectivity,
                                           l.distance),
                  l.multiplier)
            << l.connectivity << " " << l.distance;
    // A rating starts at its bound: 59.99 is LOW, 60 is MEDIUM, 80 HIGH and 100 VERY_HIGH.
    const struct {
        double value;
        const char* rating;
    } ratings[] = {{59.99, "LOW"}, {60, "MEDIUM"}, {79.99, "MEDIUM"}, {80, "HIGH"}, {99.99, "HIGH"}, {100, "VERY_HIGH"}};
    for (const auto& r : ratings) EXPECT_EQ(PaRating(r.value), std::string("PA_PHOS_INDEX_RATING_") + r.rating) << r.value;
}

/// A profile whose yearly delivery is held at 2 t/ac, on a stored loam soil of 3 % organic
/// matter, with its MN index.
struct MnPhos : ::testing::Test {
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CFileObj* soil = nullptr;
    CSubObj* index = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        soil = catalog.File("soils\\loam");
        // Loam selects the 0.03 that turns lb/ac of P into a change of the soil test, and the 3 %
        // organic matter adds 0.0725 x 3 to the soil's total P; the expected values below depend
        // on both.
        testenv::StoreText(soil, "TEXTURE_NAME", "TEXTURE_LOAM");
        ManagementCore::Set(soil, "ORGANIC_MATTER", 3, "U_PERCENT");
        slope = catalog.Slope("hill", {"managements\\none"});
        ASSERT_NE(slope, nullptr);
        testenv::StoreText(slope, "SOIL_PTR", "soils\\loam");
        // Held, so that the runs keep 2 t/ac and the sediment risk can be computed by hand.
        testenv::HoldInput(slope, "SLOPE_DELIVERY", [](int, int) { return 2.0; }, "U_TON_P_AC_YR");
        index = ManagementCore::Param(slope, "SLOPE_MN_PHOS_INDEX_PTR")->GetObj(0);
        ASSERT_NE(index, nullptr);
        // Looks up the total before the run; the returned attribute is not needed here.
        ManagementCore::Param(index, "MN_PHOS_INDEX_TOTAL_P_LOSS_RISK");
        catalog.Run();
    }
    /// An edit of the index through the edit road, the text typed in the unit.
    void Edit(const char* name, const char* text, const char* unit = "") {
        // Does not run the engine, so a test can make a group of edits and must then call
        // catalog.Run() before it reads a value.
        ASSERT_EQ(CAttr::SetStrAt(ManagementCore::Param(index, name), text, 0, 1, -2, unit), 1) << name;
    }
    // A null unit means that no conversion is asked for.
    double Value(const char* name) { return ManagementCore::Value(index, name, nullptr); }
};

// Enters inputs for all three pathways, runs once, and compares each pathway with the formula
// written out below. Checking the parts before the sum shows which pathway is at fault when the
// total is off.
TEST_F(MnPhos, ThePathwaysAndTheirSum) {
    Edit("MN_PHOS_INDEX_OLSEN_TEST_P", "20");
    Edit("MN_PHOS_INDEX_YR_SINCE_LAST_TEST", "2");
    Edit("MN_PHOS_INDEX_P_ADDED_SINCE_TEST", "100", "U_POUND_P_AC");
    Edit("MN_PHOS_INDEX_FLOW_DISTANCE", "400", "U_FOOT");
    Edit("MN_PHOS_INDEX_CONSERVATION_PRACTICE", "MN_PHOS_INDEX_CONSERVATION_PRACTICE_TILE_INLET_GT_HALF");
    Edit("MN_PHOS_INDEX_NON_WINTER_INCORP_METHOD", "MN_PHOS_INDEX_NON_WINTER_INCORP_METHOD_DISK_SMALL");
    Edit("MN_PHOS_INDEX_NON_WINTER_FERT_P", "30", "U_POUND_P_AC");
    Edit("MN_PHOS_INDEX_NON_WINTER_MANURE", "10", "U_TON_P_AC");
    // Manure P is amount times test: 10 t/ac at 4 lb/t gives 40 lb/ac, which joins the 30 lb/ac of
    // fertilizer.
    Edit("MN_PHOS_INDEX_NON_WINTER_MANURE_TEST", "4", "U_LB_P_TON");
    Edit("MN_PHOS_INDEX_BASE_RUNOFF", "2", "U_INCH");
    Edit("MN_PHOS_INDEX_RUNOFF_ADJ_FACTOR", "1.5");
    Edit("MN_PHOS_INDEX_WINTER_FERT_P", "10", "U_POUND_P_AC");
    Edit("MN_PHOS_INDEX_RESIDUE_P", "5", "U_POUND_P_AC");
    Edit("MN_PHOS_INDEX_SNOWMELT_RUNOFF_FACTOR", "0.5", "U_INCH");
    Edit("MN_PHOS_INDEX_FALL_TILLAGE_TYPE", "MN_PHOS_INDEX_FALL_TILLAGE_TYPE_CHISEL_PLOW");
    Edit("MN_PHOS_INDEX_FALL_TILL_PLANT_ORIENT", "MN_PHOS_INDEX_FALL_TILL_PLANT_ORIENT_CROSS_SLOPE");
    catalog.Run();

    // Brings the old soil test up to date: 100 lb/ac added, less 30 lb/ac for each of 2 years of
    // crops, leaves 40, and 40 x 0.03 + 20 = 21.2.
    const double soilTest = (100 - 30 * 2) * 0.03 + 20;  // not calcareous, loam
    // With the test at 21.2 this is 0.105 + 0.2175 + 0.6322, about 0.955.
    const double total = 0.00497 * soilTest + 0.0725 * 3 + 0.6322;
    // The distance term is 0.25 x 0.289 + 0.15, about 0.222; times 0.75, the 2 t/ac held by the
    // fixture and the total P of 0.955, the risk is about 0.319.
    const double sediment = 0.75 * 2 * (0.25 * std::pow(400.0, -0.2069) + 0.15) * total;
    // Soluble soil P is 0.225 and the applied 70 lb/ac, halved by small disk incorporation, adds
    // 1.54. Over 1.5 x 2 = 3 in of runoff and with the factor 0.22 that makes about 1.165.
    const double rain = (0.0106 * soilTest + 0.5 * (4 * 10 + 30) * 0.044) * (1.5 * 2) * 0.22;
    // Winter fertilizer counts at 0.44 and residue P in full, 9.4 together. Chisel plowing across
    // the slope gives 0.4 and the snowmelt 0.5 in, so the risk is 9.4 x 0.2 x 0.18 = 0.3384.
    const double snow = (10 * 0.44 + 5) * (0.4 * 0.5) * 0.18;
    EXPECT_NEAR(Value("MN_PHOS_INDEX_SOIL_TOTAL_P"), total, 1e-9);
    EXPECT_NEAR(Value("MN_PHOS_INDEX_SOLUBLE_SOIL_P"), 0.0106 * soilTest, 1e-9);
    EXPECT_NEAR(Value("MN_PHOS_INDEX_SED_P_LOSS_RISK"), sediment, 1e-9);
    EXPECT_NEAR(Value("MN_PHOS_INDEX_RAIN_RUNOFF_P_LOSS_RISK"), rain, 1e-9);
    EXPECT_NEAR(Value("MN_PHOS_INDEX_SNOW_RUNOFF_P_LOSS_RISK"), snow, 1e-9);
    EXPECT_NEAR(Value("MN_PHOS_INDEX_TOTAL_P_LOSS_RISK"), sediment + rain + snow, 1e-9);

    // The same amounts typed in metric units of their dimensions give the same risks.
    Edit("MN_PHOS_INDEX_P_ADDED_SINCE_TEST", "112.0851", "U_KG_P_HA");
    Edit("MN_PHOS_INDEX_NON_WINTER_FERT_P", "33.62553", "U_KG_P_HA");
    Edit("MN_PHOS_INDEX_NON_WINTER_MANURE", "22.41702", "U_MG_P_HA");
    Edit("MN_PHOS_INDEX_FLOW_DISTANCE", "121.92", "U_METER");
    catalog.Run();
    // The tolerance is wider than above because the metric figures are rounded conversions.
    EXPECT_NEAR(Value("MN_PHOS_INDEX_TOTAL_P_LOSS_RISK"), sediment + rain + snow, 1e-5);
}

// Drives the updated soil test below zero and switches off sediment and snowmelt, so that the
// rainfall pathway has to carry the total alone.
TEST_F(MnPhos, TheCurrentSoilTestStaysAtZeroAndRainfallInputsAloneGivePathwayTwo) {
    // Ninety years of crops at 30 lb/ac remove 2700 lb/ac, which lowers the test by 2700 x 0.03 =
    // 81, far more than the 5 it starts from. A negative test would otherwise reduce both soluble
    // and total P.
    Edit("MN_PHOS_INDEX_YR_SINCE_LAST_TEST", "90");
    Edit("MN_PHOS_INDEX_OLSEN_TEST_P", "5");
    Edit("MN_PHOS_INDEX_NON_WINTER_FERT_P", "30", "U_POUND_P_AC");
    Edit("MN_PHOS_INDEX_SNOWMELT_RUNOFF_FACTOR", "0", "U_INCH");
    // Zeros replace the fixture's 2 t/ac and take away the sediment risk; the snowmelt factor of 0
    // above does the same for the snow pathway.
    testenv::FillInput(slope, "SLOPE_DELIVERY", [](int, int) { return 0.0; }, "U_TON_P_AC_YR");
    catalog.Run();
    EXPECT_EQ(Value("MN_PHOS_INDEX_SOLUBLE_SOIL_P"), 0) << "the crops removed more than was there";
    // Organic matter and the constant remain when the test term is 0: 0.2175 + 0.6322 = 0.8497.
    EXPECT_NEAR(Value("MN_PHOS_INDEX_SOIL_TOTAL_P"), 0.0725 * 3 + 0.6322, 1e-9);
    EXPECT_GT(Value("MN_PHOS_INDEX_RAIN_RUNOFF_P_LOSS_RISK"), 0);
    // Can be compared exactly, because the other two pathways add nothing but zeros.
    EXPECT_EQ(Value("MN_PHOS_INDEX_TOTAL_P_LOSS_RISK"), Value("MN_PHOS_INDEX_RAIN_RUNOFF_P_LOSS_RISK"));
}

/// The PA index of the example corn profile, read and set through the C API.
struct PaPhos : ::testing::Test {
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CEngineBase* engine = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // A fatal failure inside the helper would end just the helper. The wrapper ends SetUp as
        // well, so nothing goes on with an unopened profile.
        ASSERT_NO_FATAL_FAILURE(testenv::OpenExampleProfile(&catalog.core, {}, testenv::kCornProfile, slope));
        engine = OrvixGetEngine(&catalog.core);
        // Asks for the rating once, then lets the engine finish, so the tests start from a settled
        // index.
        Get("PA_PHOS_INDEX_RATING");
        OrvixEngineFinishUpdates(engine);
    }
    // Builds the path that leads from the profile through its pointer to the index, which lets the
    // tests pass the profile's file to the API for attributes of the index.
    static std::string Remote(const char* name) { return std::string("#RD:SLOPE_PA_PHOS_INDEX_PTR:") + name; }
    // A null answer becomes an empty text, and any other is copied into the string at once.
    std::string Get(const char* name, const char* unit = "") {
        const char* text = OrvixFileGetAttrValueAux(slope, Remote(name).c_str(), 0, 70, unit);
        return text ? text : "";
    }
    // Finishes the engine's updates after each set, so the next Get sees the results of the edit.
    // A refused set ends this helper, not the calling test.
    void Set(const char* name, const char* text, const char* unit = "") {
        ASSERT_EQ(OrvixFileSetAttrValueAux(slope, Remote(name).c_str(), text, 0, 70, unit), 1) << name;
        OrvixEngineFinishUpdates(engine);
    }
    /// The value's text as a view shows it.
    std::string Shown(const char* name) {
        // Reads the attribute directly instead of through the API, because the two differ for a
        // result without value: NaN here, an empty text from Get.
        CSubObj* index = ManagementCore::Param(slope, "SLOPE_PA_PHOS_INDEX_PTR")->GetObj(0);
        return index ? ManagementCore::Param(index, name)->GetStr(0) : "";
    }
    // An empty text reads as 0, so a result without value looks like 0 here; the tests use Shown
    // or Get to tell them apart.
    double Number(const char* name) { return std::atof(Get(name).c_str()); }
};

// A soil test of 150 ppm with water 200 ft away is rated LOW without computing an index. Moving
// the water to 150 ft, with the same soil test, makes the index run, which puts that distance on
// the computed side.
TEST_F(PaPhos, ALowSoilTestFarFromWaterIsLowWithoutValueAndAtTheLimitTheIndexRuns) {
    Set("PA_PHOS_INDEX_SOIL_TEST", "150", "U_PPM");
    Set("PA_PHOS_INDEX_CONTRIBUTING_DISTANCE", "200", "U_FOOT");
    EXPECT_EQ(Get("PA_PHOS_INDEX_RATING"), "PA_PHOS_INDEX_RATING_LOW");
    EXPECT_EQ(Shown("PA_PHOS_INDEX_VALUE"), "NaN");
    EXPECT_EQ(Get("PA_PHOS_INDEX_VALUE"), "") << "the function API's text of no value";
    Set("PA_PHOS_INDEX_CONTRIBUTING_DISTANCE", "150", "U_FOOT");
    EXPECT_NE(Shown("PA_PHOS_INDEX_VALUE"), "NaN");
    const double erosion = std::atof(OrvixFileGetAttrValueAux(slope, "SLOPE_DEGRAD", 0, 70, "U_TON_P_AC_YR"));
    // The numbers come from texts, so the margin is 0.01 for small erosion and 1 % for larger.
    EXPECT_NEAR(Number("PA_PHOS_INDEX_EROSION_RATE"), erosion, 1e-2 * std::max(1.0, erosion));
    // Erosion, no drainage and the distance term 6 of 150 ft, with a connectivity multiplier of
    // 1.0, over 22. Erosion of 5 t/ac would give 11 / 22 = 0.5.
    const double transport = (erosion + 0 + 6) * 1.0 / 22;
    EXPECT_NEAR(Number("PA_PHOS_INDEX_TRANSPORT_FACTOR"), transport, 1e-2);
    const double source = 0.2 * 150;  // no fertilizer or manure
    // The source is 0.2 x 150 = 30, so a transport factor of 0.5 would make the index 2 x 30 x 0.5
    // = 30.
    EXPECT_NEAR(Number("PA_PHOS_INDEX_VALUE"), 2 * source * transport, 0.1);
}

// Changes the slope alone between the two readings, so a higher index can be traced to erosion.
// Both inputs are set first, because a soil test of 300 ppm at 100 ft makes the index run instead
// of ending in the LOW shortcut.
TEST_F(PaPhos, AStepperProfileRaisesTheErosionTermAndTheRating) {
    Set("PA_PHOS_INDEX_SOIL_TEST", "300", "U_PPM");
    Set("PA_PHOS_INDEX_CONTRIBUTING_DISTANCE", "100", "U_FOOT");
    const double before = Number("PA_PHOS_INDEX_VALUE");
    const double erosionBefore = Number("PA_PHOS_INDEX_EROSION_RATE");
    // Calls the API directly because steepness belongs to the profile, while Set would put the
    // index's path before the name.
    ASSERT_EQ(OrvixFileSetAttrValueAux(slope, "TOPO_STEEP", "20", 0, 70, "U_PERCENT_SLOPE"), 1);
    OrvixEngineFinishUpdates(engine);
    const double erosion = std::atof(OrvixFileGetAttrValueAux(slope, "SLOPE_DEGRAD", 0, 70, "U_TON_P_AC_YR"));
    EXPECT_GT(erosion, erosionBefore);
    EXPECT_NEAR(Number("PA_PHOS_INDEX_EROSION_RATE"), erosion, 1e-2 * std::max(1.0, erosion));
    const double value = Number("PA_PHOS_INDEX_VALUE");
    EXPECT_GT(value, before);
    // At 100 ft the distance term is 8 and 2 x 0.2 x 300 is 120, so erosion of 3 t/ac would give
    // 120 x 11 / 22 = 60. The margin is 1 % of the value.
    EXPECT_NEAR(value, 2 * 0.2 * 300 * (erosion + 0 + 8) / 22, 0.01 * value);
    EXPECT_EQ(Get("PA_PHOS_INDEX_RATING"), PaRating(value));
}

// Compares inputs as well as results after reopening: a result could agree by chance, while the
// soil test and the manure type show that the user's entries themselves were stored.
TEST_F(PaPhos, TheIndexInputsAndResultsSurviveASaveAndReopen) {
    Set("PA_PHOS_INDEX_SOIL_TEST", "300", "U_PPM");
    Set("PA_PHOS_INDEX_MANURE_RATE", "40", "U_POUND_P_AC");
    Set("PA_PHOS_INDEX_MANURE_AVAILABILITY", "PA_PHOS_INDEX_MANURE_AVAILABILITY_SWINE_SLURRY");
    const double value = Number("PA_PHOS_INDEX_VALUE");
    const std::string rating = Get("PA_PHOS_INDEX_RATING");
    // 0.6 x 40 x 1.0 = 24, where 1.0 is the availability of swine slurry. Checked before saving,
    // so that the manure is known to enter the value compared later.
    ASSERT_NEAR(Number("PA_PHOS_INDEX_MANURE_RATING"), 0.6 * 40 * 1.0, 1e-9);
    ASSERT_EQ(OrvixFileSave(slope), 1);
    ASSERT_EQ(OrvixFileClose(slope), 1);
    // The file is closed, so its old pointer must not be used again. The new one goes into the
    // fixture's member, which Get and Number read.
    slope = OrvixFilesOpen(OrvixGetFiles(&catalog.core), testenv::kCornProfile, 0);
    ASSERT_NE(slope, nullptr);
    OrvixEngineFinishUpdates(engine);
    EXPECT_EQ(Get("PA_PHOS_INDEX_MANURE_AVAILABILITY"), "PA_PHOS_INDEX_MANURE_AVAILABILITY_SWINE_SLURRY");
    EXPECT_NEAR(Number("PA_PHOS_INDEX_SOIL_TEST"), 300, 1e-9);
    // The margin is tight because both numbers come from the same inputs and the same text
    // formatting.
    EXPECT_NEAR(Number("PA_PHOS_INDEX_VALUE"), value, 1e-9 * value);
    EXPECT_EQ(Get("PA_PHOS_INDEX_RATING"), rating);
}

}  // namespace

namespace {

// Called without an owner, the two functions return -1 instead of reaching for a profile. No core
// or catalog is started for this.
TEST(PhosIndexOwners, AnIndexWithoutProfileReturnsMinusOne) {
    testenv::MessageCapture messages;
    EXPECT_EQ(FnMNPhosIndexPath1(nullptr, nullptr), -1);
    EXPECT_EQ(FnPAPhosIndexTransportFactor(nullptr, nullptr), -1);
}

}  // namespace
