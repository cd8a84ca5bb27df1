// The segment steepness and row grade of stored profiles, whose tables give the topography's
// lengths and steepness but not its drops, through the engine on the real catalog: as stored,
// and after the approach is switched through the edit road.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "tests/science/simulation/cell_chain_fixture.h"

namespace {

using testenv::ManagementCore;

std::vector<double> Percent(CSubObj* object, const char* name) {
    CAttr* attr = ManagementCore::Param(object, name);
    std::vector<double> values;
    for (int i = 0; i < attr->GetCount(); ++i)
        values.push_back(attr->GetFloat(i, 0, kVariantInterval, "U_PERCENT_SLOPE"));
    return values;
}

void ExpectPercent(CSubObj* slope, const std::vector<double>& expected) {
    for (const char* name : {"TOPO_STEEP", "SEG_STEEP", "SEG_ROW_GRADE"}) {
        const std::vector<double> values = Percent(slope, name);
        ASSERT_EQ(values.size(), expected.size()) << name;
        for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], expected[i], 1e-6) << name << " " << i;
    }
}

struct ApproachSteepness : testenv::CellChain {};

/// Without a contour system each row grade is its segment's steepness, and each segment's
/// steepness is that of its topography layer, under every approach and after every switch.
TEST_F(ApproachSteepness, EachSegmentKeepsItsTopographyLayersSteepnessAcrossApproaches) {
    struct Case {
        std::vector<double> lengths, steeps;
        const char* stored;  ///< the approach stored with the profile; empty: the catalog's
        std::vector<const char*> switches;
    } const cases[] = {
        {{150}, {6}, "SLOPE_APPROACH_BY_CELL", {"SLOPE_APPROACH_LINEAR_PIECE_BASED"}},
        {{150}, {9}, "SLOPE_APPROACH_BY_CELL", {"SLOPE_APPROACH_LINEAR_PIECE_BASED", "SLOPE_APPROACH_BY_CELL"}},
        {{100, 80}, {6, 9}, "SLOPE_APPROACH_BY_CELL", {"SLOPE_APPROACH_LINEAR_PIECE_BASED"}},
        {{100, 80}, {6, 9}, "", {"SLOPE_APPROACH_BY_CELL", "SLOPE_APPROACH_LINEAR_PIECE_BASED"}},
        {{60, 90}, {12, 4}, "", {"SLOPE_APPROACH_BY_SEGMENT"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n << " stored " << (*c.stored ? c.stored : "(pieces)"));
        std::vector<std::string> tables = testenv::FirstChainObjectTables();
        std::string profile = testenv::FirstChainProfileTable("steep-" + std::to_string(++n), c.lengths, c.steeps);
        if (*c.stored) profile += std::string("SLOPE_APPROACH ") + c.stored + "\n";
        tables.push_back(profile);
        if (n == 1) {
            ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
        } else {
            ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, {tables.back()}, slope));
        }
        ManagementCore::Param(slope, "SEG_ROW_GRADE");
        catalog.Run();
        {
            SCOPED_TRACE("as stored");
            ExpectPercent(slope, c.steeps);
        }
        for (const char* approach : c.switches) {
            SCOPED_TRACE(approach);
            ASSERT_EQ(ManagementCore::Param(slope, "SLOPE_APPROACH")->DoCmdSetStr(approach, 0, 0, -2, nullptr), 1);
            catalog.Run();
            ExpectPercent(slope, c.steeps);
        }
    }
}

}  // namespace
