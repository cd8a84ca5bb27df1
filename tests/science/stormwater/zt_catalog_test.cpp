// Two declarations of the stormwater catalog decided against what their functions need: the
// requirement list holds eight entries and stored controls keep all eight, and the
// objective pointer of a design's scoring stays open to the user-edit switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "tests/science/stormwater/stormwater_core.h"

namespace {

using testenv::StormwaterCore;

TEST(ZtCatalog, TheRequirementListHoldsEightEntriesAndStoredControlsKeepThem) {
    StormwaterCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* fresh = catalog.File("zt-rrat-controls\\fresh");
    EXPECT_EQ(StormwaterCore::Param(fresh, "ZT_REQ_LIST")->GetSize(), 8);
    EXPECT_EQ(StormwaterCore::Param(fresh, "ZT_REQ_LIST_REMOVAL_PORTION")->GetSize(), 8);

    CFileObj* stored = catalog.File(
        "zt-rrat-controls\\eight",
        "<Obj><Flt><Name>ZT_REQ_LIST_REMOVAL_PORTION</Name><Dims>ZT_REQ_LIST</Dims>"
        "<Data>10 20 30 40 50 60 70 80</Data><Unit>U_PERCENT</Unit></Flt></Obj>\n");
    EXPECT_EQ(StormwaterCore::Values(stored, "ZT_REQ_LIST_REMOVAL_PORTION", "U_PERCENT"),
              (std::vector<double>{10, 20, 30, 40, 50, 60, 70, 80}));
}

TEST(ZtCatalog, TheObjectivePointerOfTheScoringFollowsTheUserEditSwitch) {
    StormwaterCore catalog;
    ASSERT_TRUE(catalog.Started());
    CSubObj* results = StormwaterCore::Sub(catalog.StandAloneDesign(), "ZT_DESIGN_OBJECTIVE_RESULTS_PTR");
    ASSERT_NE(results, nullptr);
    CAttr* parent = StormwaterCore::Param(results, "ZT_DESIGN_OBJECTIVE_PARENT_PTR");
    EXPECT_EQ(parent->GetListing()->flags & ACF_NO_USER_EDIT, 0u);
    EXPECT_TRUE(parent->CanUserEdit()) << "a stand-alone design's objective is the user's to choose";
    EXPECT_EQ(parent->DoCmdSetStr("zt-rrat-objectives\\fixture", 0, 0, kVariantOwn, nullptr), 1);
    EXPECT_EQ(parent->GetStr(0), "zt-rrat-objectives\\fixture");
    EXPECT_FALSE(StormwaterCore::Param(results, "ZT_DESIGN_OBJECTIVE_GOAL_PTR")->CanUserEdit());
}

}  // namespace
