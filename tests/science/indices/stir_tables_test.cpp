// The tillage intensity tables of a profile's soil conditioning index through the engine: the
// STIR of each management layer's management with the mean over the layers marked through the
// edit road, weighted by layer length; the table refused until its managements are sized; and
// the crop-year table read where the crop years lack a management's column.
#include "science/indices/stir_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/text_helpers.h"
#include "science/management/sized_labels.h"
#include "tests/science/erosion/first_chain_profile.h"
#include "tests/science/slope/day_inputs.h"

namespace {

using testenv::ManagementCore;

/// The cultivator's STIR at its 6 mph, 3 in and mixing and inversion, over all the surface.
constexpr double kPass = 0.5 * 6 * 3.25 * 0.8 * 3;

/// A fallow profile of two management layers, 25 ft of the fallow (one pass a year) above 75 ft
/// of a management of two passes a year.
struct StirTables : ::testing::Test {
    ManagementCore catalog;
    CFileObj* slope = nullptr;
    CSubObj* index = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        std::vector<std::string> tables = testenv::FirstChainObjectTables();
        tables.push_back(
            "type MANAGEMENT\nname managements\\twice\nOP_DATE U_MMDDYY 5/1/1 6/1/1\n"
            "OP_PTR operations\\cultivator operations\\cultivator\nVEG_PTR \"\" \"\"\nDURATION_IN_MAN_HAND U_YEARS 1\n");
        std::string profile = testenv::FirstChainProfileTable("layers", {100}, {6});
        StrReplace(profile, "MAN_LAYER 1\nMAN_HORIZ U_FOOT 100\nMAN_PTR managements\\fallow",
                   "MAN_LAYER 1 2\nMAN_HORIZ U_FOOT 25 75\nMAN_PTR managements\\fallow managements\\twice");
        tables.push_back(profile);
        ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
        index = ManagementCore::Param(slope, "SOIL_COND_INDEX_PTR")->GetObj(0);
        ASSERT_NE(index, nullptr);
    }
    void Bind() {
        for (const char* name : {"SCI_STIR_MAN", "SCI_STIR_MAN_STIR", "SCI_STIR_MAN_AVG_STIR", "SCI_STIR_NUM_CROPS",
                                 "SCI_STIR_BY_CROP_START_DATE", "SCI_STIR_BY_CROP_END_DATE", "SCI_STIR_BY_CROP_VEG_NAME",
                                 "SCI_STIR_BY_CROP_STIR"})
            ManagementCore::Param(index, name);
    }
    void Mark(int layer, const char* yes) {
        ASSERT_EQ(AttrSetStr(ManagementCore::Param(index, "SCI_STIR_MAN_USE"), yes, layer, 0, ""), 1) << layer;
        OrvixEngineRun(OrvixGetEngine(&catalog.core));
    }
    double Average() { return ManagementCore::Value(index, "SCI_STIR_MAN_AVG_STIR", nullptr); }
};

TEST_F(StirTables, EachManagementsStirAndTheLengthWeightedMeanOfTheMarkedOnes) {
    Bind();
    catalog.Run();
    EXPECT_EQ(ManagementCore::Texts(index, "SCI_STIR_MAN"), (std::vector<std::string>{"managements\\fallow", "managements\\twice"}));
    const std::vector<double> stirs = ManagementCore::Values(index, "SCI_STIR_MAN_STIR", nullptr);
    ASSERT_EQ(stirs.size(), 2u);
    EXPECT_NEAR(stirs[0], kPass, 1e-9);
    EXPECT_NEAR(stirs[1], 2 * kPass, 1e-9);
    EXPECT_EQ(Average(), kNoValueFloat) << "none marked";
    ASSERT_NO_FATAL_FAILURE(Mark(1, "Yes"));
    EXPECT_NEAR(Average(), 2 * kPass, 1e-9);
    ASSERT_NO_FATAL_FAILURE(Mark(0, "Yes"));
    EXPECT_NEAR(Average(), (25 * kPass + 75 * 2 * kPass) / 100, 1e-9);
    ASSERT_NO_FATAL_FAILURE(Mark(1, "No"));
    EXPECT_NEAR(Average(), kPass, 1e-9);
}

TEST_F(StirTables, TheManagementTableIsRefusedUntilItsManagementsAreSized) {
    // The table of managements held at one entry, where the profile has two.
    testenv::HoldFnOutputs(index, "SCI_STIR_MAN");
    SizeRoot(ManagementCore::Param(index, "SCI_STIR_MAN"), 1);
    EXPECT_EQ(FnSTIRByMan(nullptr, index), -1);
    EXPECT_GE(FnSTIRMan(nullptr, index), 0);
    EXPECT_EQ(DimRows(ManagementCore::Param(index, "SCI_STIR_MAN")), 2);
    EXPECT_GE(FnSTIRByMan(nullptr, index), 0);
    EXPECT_EQ(DimRows(ManagementCore::Param(index, "SCI_STIR_MAN_STIR")), 2);
    CFileObj* cultivator = catalog.Open("operations\\cultivator");
    ASSERT_NE(cultivator, nullptr);
    CSubObj* process = ManagementCore::Process(cultivator, 0);
    for (auto fn : {FnSTIRMan, FnSTIRByMan, FnSTIRByCrop}) EXPECT_EQ(fn(nullptr, process), -1) << "not on a slope";
}

TEST_F(StirTables, CropYearColumnsTheCropYearsLackReadAsMissing) {
    Bind();
    CSubObj* cropYears = ManagementCore::Param(slope, "CROP_YEAR_PTR")->GetObj(0);
    ASSERT_NE(cropYears, nullptr);
    for (const char* name : {"CROP_YEAR_MAN", "CROP_YEAR_NUM_YRS", "CROP_YEAR_STIR"})
        testenv::HoldFnOutputs(cropYears, name);
    // One management column of two crop years, where the profile has two managements.
    SizeRoot(ManagementCore::Param(cropYears, "CROP_YEAR_MAN"), 1);
    SizeRoot(ManagementCore::Param(cropYears, "CROP_YEAR_NUM_YRS"), 2);
    const int starts[] = {120, 485}, ends[] = {484, 849};
    const double stirs[] = {12.5, 30};
    for (int i = 0; i < 2; ++i) {
        CAttr::SetIntAt(ManagementCore::Param(cropYears, "CROP_YEAR_START_DATE"), starts[i], i, 0);
        CAttr::SetIntAt(ManagementCore::Param(cropYears, "CROP_YEAR_END_DATE"), ends[i], i, 0);
        ManagementCore::Param(cropYears, "CROP_YEAR_CROP_NAME")->SetStr(i ? "wheat" : "corn", i, 0, kVariantInterval, nullptr);
        ManagementCore::Param(cropYears, "CROP_YEAR_STIR")->SetFloat(stirs[i], i, 0, kVariantInterval, nullptr);
    }
    for (const char* name : {"CROP_YEAR_MAN", "CROP_YEAR_NUM_YRS", "CROP_YEAR_START_DATE", "CROP_YEAR_STIR"})
        AnnounceChange(ManagementCore::Param(cropYears, name));
    catalog.Run();
    EXPECT_EQ(DimRows(ManagementCore::Param(index, "SCI_STIR_NUM_CROPS")), 2);
    CAttr* start = ManagementCore::Param(index, "SCI_STIR_BY_CROP_START_DATE");
    CAttr* end = ManagementCore::Param(index, "SCI_STIR_BY_CROP_END_DATE");
    CAttr* crop = ManagementCore::Param(index, "SCI_STIR_BY_CROP_VEG_NAME");
    CAttr* stir = ManagementCore::Param(index, "SCI_STIR_BY_CROP_STIR");
    ASSERT_EQ(stir->Dims().GetSize(1), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(start->GetIntAt(i, 0), starts[i]) << i;
        EXPECT_EQ(end->GetIntAt(i, 0), ends[i]) << i;
        EXPECT_EQ(crop->GetStr(i), i ? "wheat" : "corn") << i;
        EXPECT_DOUBLE_EQ(stir->GetFloat(i, 0, kVariantInterval, nullptr), stirs[i]) << i;
        // The second management's column is not in the crop years.
        EXPECT_EQ(start->GetIntAt(i, 1), kNoValueInt) << i;
        EXPECT_EQ(end->GetIntAt(i, 1), kNoValueInt) << i;
        EXPECT_EQ(crop->GetStr(i + 2), "") << i;
        EXPECT_EQ(stir->GetFloat(i, 1, kVariantInterval, nullptr), kNoValueFloat) << i;
    }
}

}  // namespace
