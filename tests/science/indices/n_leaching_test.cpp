// The nitrogen leaching index through the engine: a profile on stored soils and a stored
// climate of monthly precipitation and temperature, the percolation index by hydrologic
// class and soil length, the seasonal index by the cold months, an edit of a soil's class
// through the edit road, and the profile without climate or precipitation.
#include "science/indices/n_leaching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "tests/science/indices/index_inputs.h"
#include "tests/science/management/management_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

// The cases follow (P - a)² / (P + b), with the constants a and b picked by runoff class. For the
// low class at 40 in, 40 - 10.28 = 29.72, squared is 883.2784, and 40 + 15.43 = 55.43.
// Precipitation at or below a must give 0. Without that cut-off the square would turn 5 in into
// (-5.28)² / 20.43, about 1.36, so a dry climate would seem to percolate.
TEST(PercolationIndex, ConstantsByClassAndTheExcessOverA) {
    const struct {
        const char* hydClass;
        double precip, index;
    } cases[] = {
        {"HYDROLOGIC_CLASS_LOW_RO", 40, 883.2784 / 55.43},
        {"HYDROLOGIC_CLASS_MOD_LOW_RO", 40, (40 - 15.05) * (40 - 15.05) / (22.57 + 40)},
        {"HYDROLOGIC_CLASS_MOD_HIGH_RO", 40, (40 - 19.53) * (40 - 19.53) / (29.29 + 40)},
        {"HYDROLOGIC_CLASS_HIGH_RO", 40, (40 - 22.67) * (40 - 22.67) / (34 + 40)},
        {"HYDROLOGIC_CLASS_LOW_RO", 10.28, 0},
        {"HYDROLOGIC_CLASS_LOW_RO", 5, 0},
        {"", 40, 40},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(PercolationIndex(c.precip, PercolationConstantsOf(c.hydClass)), c.index, 1e-9)
            << c.hydClass << " " << c.precip;
    // Checks the written quotient against a decimal figure, independently of the function under
    // test.
    EXPECT_NEAR(883.2784 / 55.43, 15.935, 5e-4);
}

struct NLeaching : ::testing::Test {
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;
    CFileObj* climate = nullptr;
    CSubObj* index = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        Soil("soils\\low", "HYDROLOGIC_CLASS_LOW_RO");
        Soil("soils\\high", "HYDROLOGIC_CLASS_HIGH_RO");
        climate = catalog.File("climates\\forty inches");
        // Twelve months of 40/12 in make 40 in a year. Months 0 to 5 are at 30 F and the rest at
        // 70 F, so 20 in fall in cold months, and the tests below count on that half.
        Months([](int) { return 40.0 / 12; }, [](int m) { return m < 6 ? 30.0 : 70.0; });
        slope = catalog.Slope("hill", {"managements\\none"});
        ASSERT_NE(slope, nullptr);
        testenv::StoreText(slope, "CLIMATE_PTR", "climates\\forty inches");
        Soils({"soils\\low"}, {300});
        index = ManagementCore::Param(slope, "SLOPE_N_LEACHING_INDEX_PTR")->GetObj(0);
        ASSERT_NE(index, nullptr);
        // The results of these lookups are dropped; they are made before the run whose values the
        // tests read.
        for (const char* name : {"N_LEACHING_INDEX_RESULT", "N_LEACHING_FALL_WINTER_PPT"}) Param(name);
        catalog.Run();
    }
    void Soil(const char* name, const char* hydClass) { testenv::StoreText(catalog.File(name), "HYDROLOGIC_CLASS", hydClass); }
    // Gives the profile one soil per name, with the length in feet at the same position, so
    // lengths needs at least as many entries as names. It leaves the run to the caller.
    void Soils(const std::vector<std::string>& names, const std::vector<double>& lengths) {
        CAttr* soils = ManagementCore::Param(slope, "SOIL_PTR");
        soils->SetDimSize(static_cast<int>(names.size()));
        FnIndexFromOne(soils->Dims().Root(0));
        for (size_t i = 0; i < names.size(); ++i) {
            testenv::StoreText(slope, "SOIL_PTR", names[i].c_str(), static_cast<int>(i));
            ManagementCore::Set(slope, "SOIL_HORIZ", lengths[i], "U_FOOT", static_cast<int>(i));
        }
        // StoreText has announced the soil pointers one by one; the lengths are announced once,
        // after the last is written.
        AnnounceChange(ManagementCore::Param(slope, "SOIL_HORIZ"));
    }
    /// Monthly precipitation (in) and temperature (degrees F) of the climate.
    void Months(double (*precip)(int), double (*temp)(int)) {
        // Months count from 0, January first. The parameters are plain function pointers, so the
        // lambdas passed in cannot capture anything.
        for (int m = 0; m < 12; ++m) {
            ManagementCore::Set(climate, "PRECIP", precip(m), "U_INCH", m);
            ManagementCore::Set(climate, "TEMP", temp(m), "U_DEGREE_F", m);
        }
        AnnounceChange(ManagementCore::Param(climate, "PRECIP"));
        AnnounceChange(ManagementCore::Param(climate, "TEMP"));
    }
    CAttr* Param(const char* name) { return ManagementCore::Param(index, name); }
    double Value(const char* name) { return Param(name)->GetFloat(0, 0, kVariantInterval, nullptr); }
};

TEST_F(NLeaching, FortyInchesOnALowRunoffSoilWithHalfInColdMonths) {
    // The expected figures below are worked out for 40 in, so a wrong yearly sum stops the test
    // here.
    ASSERT_NEAR(ManagementCore::Value(climate, "ANNUAL_PPT", "U_INCH"), 40, 1e-6);
    EXPECT_NEAR(Value("N_LEACHING_PERCOLATION_INDEX"), 883.2784 / 55.43, 1e-5);
    EXPECT_NEAR(Value("N_LEACHING_FALL_WINTER_PPT"), 20, 1e-6);
    EXPECT_NEAR(Value("N_LEACHING_SEASONAL_INDEX"), 1, 1e-9) << "half of it at or below 50 F";
    // The result is percolation times seasonal index. The seasonal index is the cube root of 2 x
    // 20 / 40, which is 1, so the result equals the percolation index.
    EXPECT_NEAR(Value("N_LEACHING_INDEX_RESULT"), 883.2784 / 55.43, 1e-5);
}

TEST_F(NLeaching, SoilsWeighByLengthAndAClassEditedThroughTheEditRoadRecomputes) {
    Soils({"soils\\low", "soils\\high"}, {100, 300});
    catalog.Run();
    const double low = PercolationIndex(40, PercolationConstantsOf("HYDROLOGIC_CLASS_LOW_RO"));
    const double high = PercolationIndex(40, PercolationConstantsOf("HYDROLOGIC_CLASS_HIGH_RO"));
    EXPECT_NEAR(Value("N_LEACHING_PERCOLATION_INDEX"), (low + 3 * high) / 4, 1e-5);
    CAttr* hydClass = ManagementCore::Param(catalog.Open("soils\\low"), "HYDROLOGIC_CLASS");
    // Unlike StoreText, this edit is followed by no AnnounceChange in the test, so the new mean
    // also shows that the edit itself reaches the index of a profile using the soil.
    ASSERT_EQ(CAttr::SetStrAt(hydClass, "HYDROLOGIC_CLASS_HIGH_RO", 0, 1, -2, ""), 1);
    catalog.Run();
    EXPECT_NEAR(Value("N_LEACHING_PERCOLATION_INDEX"), high, 1e-5);
    EXPECT_NEAR(Value("N_LEACHING_INDEX_RESULT"), high, 1e-5);
}

// The seasonal index is the cube root of twice the cold share of precipitation: a full share gives
// 1.26, one month of twelve gives the cube root of 1/6, about 0.55. The pair 50.0 and 50.1 pins
// the comparison as at or below 50 F.
TEST_F(NLeaching, TheColdMonthsIncludeTheCutoffItself) {
    const struct {
        const char* what;
        double (*temp)(int);
        double seasonal;
    } cases[] = {
        {"every month at exactly the cutoff", [](int) { return 50.0; }, std::cbrt(2.0)},
        {"every month just above it", [](int) { return 50.1; }, 0},
        {"one month of twelve at the cutoff", [](int m) { return m == 0 ? 50.0 : 80.0; }, std::cbrt(2.0 / 12)},
    };
    for (const auto& c : cases) {
        Months([](int) { return 40.0 / 12; }, c.temp);
        catalog.Run();
        EXPECT_NEAR(Value("N_LEACHING_SEASONAL_INDEX"), c.seasonal, 1e-6) << c.what;
    }
}

TEST_F(NLeaching, AClimateWithoutPrecipitationLeavesTheSeasonalIndexWithoutValue) {
    Months([](int) { return 0.0; }, [](int) { return 30.0; });
    catalog.Run();
    // With a yearly sum of 0 there is no cold share to form, so the index has no value instead of
    // 0, and the result follows it. Percolation still is 0, since 0 in lies below the constant a.
    EXPECT_EQ(Value("N_LEACHING_SEASONAL_INDEX"), kNoValueFloat);
    EXPECT_EQ(Value("N_LEACHING_INDEX_RESULT"), kNoValueFloat);
    EXPECT_EQ(Value("N_LEACHING_PERCOLATION_INDEX"), 0);
    EXPECT_EQ(messages.Keys(), std::vector<std::string>{"MB_N_LEACHING_NO_PRECIPITATION"});

}

/// The built-in catalog with a profile's climate allowed to be none, as a profile without climate.
std::string CatalogWithClimateNone() {
    std::string text(ModelCatalogText());
    // The replacement rests on the exact text of this catalog element, so the two must be changed
    // together.
    StrReplace(text, "<ObR Name=\"CLIMATE_PTR\" Obj=\"CLIMATE\" Default=\"#ENTRY_DEFAULT\"/>",
               "<ObR Name=\"CLIMATE_PTR\" Obj=\"CLIMATE\" Default=\"#ENTRY_DEFAULT\"/><Flags>ACF_ALLOW_NONE</Flags>");
    return text;
}

TEST(NLeachingWithoutClimate, ReadsNoPrecipitationAndLeavesTheSeasonalIndexWithoutValue) {
    ManagementCore catalog(CatalogWithClimateNone());
    ASSERT_TRUE(catalog.Started());
    testenv::MessageCapture messages;
    catalog.File("soils\\low");
    CFileObj* slope = catalog.Slope("bare", {"managements\\none"});
    ASSERT_NE(slope, nullptr);
    CAttr* climate = ManagementCore::Param(slope, "CLIMATE_PTR");
    climate->SetCustom(true);
    climate->SetStr("#ENTRY_NONE", 0, 0, kVariantInterval, nullptr);
    // Proves that the entry for none took effect. If a climate were still attached, the checks
    // below would say nothing about a profile without one.
    ASSERT_EQ(climate->GetObj(0), nullptr);
    CSubObj* index = ManagementCore::Param(slope, "SLOPE_N_LEACHING_INDEX_PTR")->GetObj(0);
    ASSERT_NE(index, nullptr);
    ManagementCore::Param(index, "N_LEACHING_INDEX_RESULT");
    catalog.Run();
    // Missing precipitation counts as 0 for percolation, while the seasonal index and the result
    // have no value, the same outcome as for a climate of zero precipitation.
    EXPECT_EQ(ManagementCore::Value(index, "N_LEACHING_PERCOLATION_INDEX", nullptr), 0);
    EXPECT_EQ(ManagementCore::Value(index, "N_LEACHING_SEASONAL_INDEX", nullptr), kNoValueFloat);
    EXPECT_EQ(ManagementCore::Value(index, "N_LEACHING_INDEX_RESULT", nullptr), kNoValueFloat);
}

}  // namespace
