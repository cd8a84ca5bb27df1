// The segments of a slope's soil conditioning index follow the slope's segments, through the
// engine on a profile built as the example database builds one.
#include "science/indices/soil_cond_index.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/science/erosion/first_chain_profile.h"

namespace {

using testenv::ManagementCore;

TEST(SoilCondIndex, ASlopeOfFiveSegmentsGivesFiveLabelledEntries) {
    ManagementCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = nullptr;
    std::vector<std::string> tables = testenv::FirstChainObjectTables();
    tables.push_back(testenv::FirstChainProfileTable("five", {20, 20, 20, 20, 20}, {2, 4, 6, 8, 10}));
    ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
    catalog.Run();
    CSubObj* index = ManagementCore::Param(slope, "SOIL_COND_INDEX_PTR")->GetObj(0);
    ASSERT_NE(index, nullptr);
    catalog.Run();
    const int segments = ManagementCore::Param(slope, "SEG_HORIZ")->Dims().GetSize(0);
    ASSERT_EQ(segments, 5);
    EXPECT_EQ(ManagementCore::Ints(index, "SOIL_COND_INDEX_NUM_SEGS"), (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace
