// The columns of a management's rows that the vegetation's models give on the built-in catalog:
// the height below which a forage removal takes everything, by the row's removal-height
// impact, and the largest canopy of a planting at its yield through the engine.
#include "science/vegetation/man_forage_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/api/orvix.h"
#include "science/common/outputs.h"
#include "tests/science/management/management_core.h"
#include "tests/science/vegetation/veg_chart_core.h"

namespace {

using testenv::ManagementCore;

struct ManForageRows : testenv::ManagementTest {};

TEST_F(ManForageRows, TheHeightOfFullRemovalFollowsTheRowsHeightImpact) {
    ManagementCore::Rows(management, {100, 200}, {"", ""}, {"", ""});
    catalog.Run();
    CAttr* impacts = ManagementCore::Param(management, "MAN_OP_VEG_NEW_BIOMASS_REMOVAL_HT_IMPACT");
    CAttr* heights = ManagementCore::Param(management, "MAN_OP_VEG_NEW_BIOMASS_MIN_HT_FULL_REMOVAL");
    const std::pair<const char*, double> cases[] = {{"VEG_PERENN_REMOVAL_HT_IMPACT_NO_DEPENDENCE", 0},
                                                    {"VEG_PERENN_REMOVAL_HT_IMPACT_HIGH", 2.0},
                                                    {"VEG_PERENN_REMOVAL_HT_IMPACT_MED", 1.5},
                                                    {"VEG_PERENN_REMOVAL_HT_IMPACT_LOW", 1.0}};
    for (const auto& [impact, inches] : cases) {
        impacts->SetCustom(true);
        impacts->SetStr(impact, 0, 0, kVariantInterval, nullptr);
        impacts->SetStr("", 1, 0, kVariantInterval, nullptr);
        EXPECT_EQ(FnManOpVegNewBiomassMinHtFullRemoval(nullptr, management), 1);
        EXPECT_NEAR(heights->GetFloat(0, 0, kVariantInterval, "U_INCH"), inches, 1e-12) << impact;
        EXPECT_EQ(heights->GetFloat(1, 0, kVariantInterval, nullptr), kNoValueFloat) << "an empty impact";
    }
}

/// Corn of 56 lb units at 100 units per acre, its biomass line the unit mass through the
/// origin (so a yield's biomass is its mass, 5600 lb/ac), a normal yield biomass four times
/// that, and a largest canopy of 90 %.
TEST_F(ManForageRows, TheLargestCanopyOfAPlantingFollowsTheRootOfItsYieldsShareOfTheNormal) {
    CFileObj* corn = catalog.Vegetation("corn", 56, 100);
    CFileObj* pasture = catalog.Vegetation("pasture", 56, 100);
    ASSERT_TRUE(corn && pasture && catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
    testenv::HoldAsEntered(corn, testenv::kVegYieldOutputs);
    ASSERT_GE(AttrSetStr(ManagementCore::Param(corn, "VEG_BIOMASS_COEFF_A"), "0", 0, 0, ""), 0);
    ASSERT_GE(AttrSetStr(ManagementCore::Param(corn, "VEG_BIOMASS_COEFF_B"), "56", 0, 0, ""), 0);
    ManagementCore::Set(corn, "VEG_NORMAL_YIELD_BIOMASS", 4 * 5600, "U_POUND_P_AC");
    ManagementCore::Param(corn, "VEG_DATE")->SetDimSize(2);
    const std::pair<const char*, const char*> chart[] = {{"0", "50"}, {"60", "90"}};
    for (int row = 0; row < 2; ++row) {
        ASSERT_GE(AttrSetStr(ManagementCore::Param(corn, "VEG_DATE"), chart[row].first, row, 0, "U_DAYS_SINCE"), 0);
        ASSERT_GE(AttrSetStr(ManagementCore::Param(corn, "CANOPY_COVER"), chart[row].second, row, 0, "U_PERCENT"), 0);
    }
    ASSERT_GE(AttrSetStr(ManagementCore::Param(pasture, "VEG_CHOICE_WHERE_GET_VALUES"),
                         "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS", 0, 0, ""),
              0);
    ManagementCore::Rows(management, {100, 200, 300}, {"operations\\plant", "operations\\plant", ""},
                         {"vegetations\\corn", "vegetations\\pasture", ""});
    catalog.Run();
    CAttr* canopies = ManagementCore::Param(management, "MAN_OP_VEG_MAX_CANOPY");
    catalog.Run();
    ASSERT_NEAR(ManagementCore::Value(management, "MAN_OP_VEG_NUM_HARV_UNITS", "U_NUM_P_ACRE", 0), 100, 1e-9);
    EXPECT_NEAR(canopies->GetFloat(0, 0, kVariantInterval, "U_PERCENT"), 45, 1e-9) << "the root of 1/4 of 90 %";
    EXPECT_EQ(canopies->GetFloat(1, 0, kVariantInterval, nullptr), kNoValueFloat) << "a perennial makes its own";
    EXPECT_EQ(canopies->GetFloat(2, 0, kVariantInterval, nullptr), kNoValueFloat) << "no vegetation";
}

}  // namespace
