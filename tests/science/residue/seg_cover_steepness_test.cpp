// The critical-length values of the segments' surface-cover effect, surface-cover subfactor and
// cover-management factor after a steepness edit through the edit road equal those of the
// edited profile built fresh, with partial runs on and off.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "framework/catalog/fn.h"
#include "tests/science/erosion/first_chain_profile.h"
#include "tests/science/residue/example_profile.h"

namespace {

using testenv::ManagementCore;

const char* const kCritical[] = {"SEG_SIM_DAY_SURF_COVER_EFF_CRIT", "SEG_SIM_DAY_SC_CRIT", "SEG_SIM_DAY_C_FACTOR_CRIT"};
/// The inputs of the critical values that change with the steepness, and what follows from them.
const char* const kOthers[] = {"SEG_HORIZ", "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "SEG_SIM_DAY_CRITICAL_LENGTH",
                               "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", "SEG_SIM_DAY_C_FACTOR", "SEG_SIM_DAY_SOIL_LOSS"};

using Results = std::map<std::string, std::vector<double>>;

/// The three-segment fallow profile of the first chain of the lengths (ft) and steepnesses, its
/// cover outputs calculated; with edited given, the middle steepness is then set to it through
/// the edit road and the profile run again.
Results Calculated(const std::vector<double>& lengths, const std::vector<double>& steepnesses, const char* edited) {
    ManagementCore catalog;
    Results results;
    EXPECT_TRUE(catalog.Started());
    std::vector<std::string> tables = testenv::FirstChainObjectTables();
    tables.push_back(testenv::FirstChainProfileTable("three", lengths, steepnesses));
    CFileObj* slope = nullptr;
    testenv::StoreFirstChainProfile(catalog, tables, slope);
    if (!slope) return results;
    for (const char* name : kOthers) ManagementCore::Param(slope, name);
    catalog.Run();
    for (const char* name : kCritical) ManagementCore::Param(slope, name);
    catalog.Run();
    if (edited) {
        CAttr* steep = ManagementCore::Param(slope, "TOPO_STEEP");
        EXPECT_EQ(steep->DoCmdSetStr(edited, 1, 0, -2, "U_PERCENT_SLOPE"), 1);
        catalog.Run();
    }
    results["TOPO_HORIZ"] = testenv::SeriesValues(slope, "TOPO_HORIZ", "U_FOOT");
    results["TOPO_STEEP"] = testenv::SeriesValues(slope, "TOPO_STEEP", "U_PERCENT_SLOPE");
    for (const char* name : kCritical) results[name] = testenv::SeriesValues(slope, name, "U_FRACTION");
    for (const char* name : kOthers) results[name] = testenv::SeriesValues(slope, name, nullptr);
    return results;
}

struct SegCoverSteepness : ::testing::TestWithParam<bool> {
    void SetUp() override { CFn::SetPartialRuns(GetParam()); }
    void TearDown() override { CFn::SetPartialRuns(true); }
};

TEST_P(SegCoverSteepness, TheCriticalLengthValuesFollowAnEditedSteepness) {
    const Results edited = Calculated({50, 50, 50}, {6, 2, 10}, "14");
    const Results fresh = Calculated(edited.at("TOPO_HORIZ"), edited.at("TOPO_STEEP"), nullptr);
    // The edit keeps the middle segment's length along the slope: its horizontal length and the
    // top of the segment below move to a length that the critical length meets by rounding.
    EXPECT_NEAR(edited.at("TOPO_HORIZ").at(1), 50 * std::sqrt(1 + 0.02 * 0.02) / std::sqrt(1 + 0.14 * 0.14), 1e-9);
    int critical = 0;
    for (const auto& [name, values] : fresh) {
        const std::vector<double>& after = edited.at(name);
        ASSERT_EQ(after.size(), values.size()) << name;
        for (size_t i = 0; i < values.size(); ++i) {
            ASSERT_NEAR(after[i], values[i], 1e-9 * std::max(1.0, std::fabs(values[i])))
                << name << " at " << i << " of " << values.size();
            critical += name == kCritical[0] && values[i] > 0;
        }
    }
    EXPECT_GT(critical, 0) << "a critical length lies within a segment on some days";
}

INSTANTIATE_TEST_SUITE_P(PartialRuns, SegCoverSteepness, ::testing::Bool());

}  // namespace
