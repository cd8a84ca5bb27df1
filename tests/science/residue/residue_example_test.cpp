// The residue of the example corn profile through the engine: the NEW tillage introduction
// with a cultivator that returns buried residue, standing residue at the largest decomposition
// coefficients, and decomposition limits outside 0 to 1 or without a value; each on the example
// tables and with realistic masses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "framework/util/text_helpers.h"
#include "science/common/values.h"
#include "tests/science/residue/example_profile.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

// Runs a corn profile slope through the engine and checks bounds on its day series under changed
// input tables, tillage method and decomposition limits. Open has to come first, since it builds
// the slope that the other helpers read and change. Edit and Limits change one input and rerun the
// engine, and Values, Least, Most and Watched then read the series of that latest run. Messages
// collect in a static list, so a test that counts them clears the list just before the run it
// measures.
constexpr const char* kCultivatorReturns = "OP_PROCESS_PTR[0].OP_DIST_SURF_SURFACE_COEFF U_FRACTION 0.9 0.9 0.9 0.9 0.9\n";
constexpr const char* kNewMethod = "SLOPE_TILLAGE_BIOMASS_REDIST_METHOD_NEW";
constexpr const char* kOldMethod = "SLOPE_TILLAGE_BIOMASS_REDIST_METHOD_OLD";
/// The default residue at the largest decomposition coefficients of the catalog.
constexpr const char* kFastResidue =
    "type RESIDUE\nname residues\\default\nRES_SURF_DECOMP_COEFF U_P_DAY 1\nRES_SUB_DECOMP_COEFF U_P_DAY 1\n";

const char* const kWatched[] = {"RES_LAYER_SIM_DAY_BURIED", "SEG_SIM_DAY_FULL_DEPTH_BURIED_RES",
                                "SEG_SIM_DAY_SUB_BIOMASS_SUM", "SEG_SIM_DAY_PLU",
                                "SEG_SIM_DAY_STAND_MASS_SUM", "SEG_SIM_DAY_TOTAL_MASS_SUM",
                                "SEG_SIM_DAY_C_FACTOR", "NET_C_FACTOR", "SLOPE_SOIL_LOSS"};

struct ResidueExample : ::testing::Test {
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;

    /// The corn profile of the example tables with the lines added, its outputs bound and run.
    void Open(const std::map<std::string, std::string>& added) {
        ASSERT_TRUE(catalog.Started());
        // A fatal assertion inside a helper returns from that helper alone. The wrapper makes Open
        // return too, before the loop below could use a null slope.
        ASSERT_NO_FATAL_FAILURE(testenv::OpenExampleProfile(&catalog.core, added, testenv::kCornProfile, slope));
        // The run sits inside the loop, so each output gets an engine pass of its own before the
        // next one is bound.
        for (const char* name : kWatched) {
            ManagementCore::Param(slope, name);
            catalog.Run();
        }
    }
    /// A text of the profile set through the edit road, then the run.
    void Edit(const char* name, const char* text) {
        // The command has to return 1, or the checks after the run would judge a profile that was
        // not changed.
        ASSERT_EQ(ManagementCore::Param(slope, name)->DoCmdSetStr(text, 0, 0, -2, nullptr), 1) << name;
        catalog.Run();
    }
    void Limits(double value) {
        ASSERT_NO_FATAL_FAILURE(testenv::HoldDecompLimits(slope, value));
        catalog.Run();
    }
    std::vector<double> Values(const char* name, const char* unit = nullptr) {
        return testenv::SeriesValues(slope, name, unit);
    }
    // An empty series gives NAN, and comparisons with NAN are false. A bound such as "at least 0"
    // therefore fails when the series is missing instead of passing unnoticed.
    double Least(const char* name, const char* unit = nullptr) {
        const std::vector<double> values = Values(name, unit);
        return values.empty() ? NAN : *std::min_element(values.begin(), values.end());
    }
    double Most(const char* name, const char* unit = nullptr) {
        const std::vector<double> values = Values(name, unit);
        return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
    }
    // Copies the values out, so a snapshot stays valid for comparison after later runs overwrite
    // the series.
    std::map<std::string, std::vector<double>> Watched() {
        std::map<std::string, std::vector<double>> all;
        for (const char* name : kWatched) all[name] = Values(name);
        return all;
    }
    static int Count(const char* key) {
        const auto keys = testenv::MessageCapture::Keys();
        return static_cast<int>(std::count(keys.begin(), keys.end(), key));
    }
    /// Every value of two runs equal within a relative 1e-9.
    static void ExpectSame(const std::map<std::string, std::vector<double>>& a,
                           const std::map<std::string, std::vector<double>>& b, const std::string& label) {
        for (const auto& [name, values] : a) {
            const std::vector<double>& other = b.at(name);
            // The sizes must agree before the loop, which indexes both vectors by the position in
            // the first. The tolerance has a floor of 1e-9 for values below 1 and grows above
            // that: a value of 2000 may differ by 2e-6.
            ASSERT_EQ(values.size(), other.size()) << label << " " << name;
            for (size_t i = 0; i < values.size(); ++i)
                ASSERT_NEAR(values[i], other[i], 1e-9 * std::max(1.0, std::fabs(values[i])))
                    << label << " " << name << " at " << i;
        }
    }
};

/// The example tables, or the same with realistic masses: the corn's biomass-yield point and a
/// burial coefficient on the cultivator.
std::map<std::string, std::string> Tables(bool realistic, std::map<std::string, std::string> added) {
    if (!realistic) return added;
    // Appends, because a test may already have put lines under the same file name. The first test
    // passes a cultivator text, and the burial line below is added after it, which works because
    // that text ends in a line break.
    added["vegetation-corn.txt"] +=
        "VEG_BIOMASS_YIELD_PTR VEG_BIOMASS_YIELD\n"
        "VEG_BIOMASS_YIELD_PTR.VEG_ALTERNATE_YIELD_1 U_NUM_P_ACRE 150\n"
        "VEG_BIOMASS_YIELD_PTR.VEG_ALT_YIELD_BIOMASS_1 U_POUND_P_AC 15000\n";
    added["operation-field-cultivator.txt"] +=
        "OP_PROCESS_PTR[0].OP_DIST_SURF_BURIAL_COEFF U_FRACTION 0.3 0.3 0.3 0.3 0.3\n";
    return added;
}

// The parameter chooses the tables: false keeps the example masses, true adds the realistic ones.
struct ResidueExampleMasses : ResidueExample, ::testing::WithParamInterface<bool> {};

TEST_P(ResidueExampleMasses, TheNewIntroductionLeavesNoNegativeBuriedResidueAndNoPluAboveOne) {
    ASSERT_NO_FATAL_FAILURE(Open(Tables(GetParam(), {{"operation-field-cultivator.txt", kCultivatorReturns}})));
    // The baseline is read before any edit, so it holds the results of the method the profile
    // starts with.
    const double oldLeast = Least("RES_LAYER_SIM_DAY_BURIED");
    const double oldPlu = Most("SEG_SIM_DAY_PLU");
    const double oldC = Values("NET_C_FACTOR").at(0);
    EXPECT_EQ(oldLeast, 0) << "the OLD introduction";
    // The -1 is a marker for leaving the limits alone, not a limit. It has to come first, because
    // the 0.5 of the second pass is not taken back inside the loop.
    for (double limit : {-1.0, 0.5}) {
        ASSERT_NO_FATAL_FAILURE(Edit("SLOPE_TILLAGE_BIOMASS_REDIST_METHOD", kNewMethod));
        if (limit >= 0) ASSERT_NO_FATAL_FAILURE(Limits(limit));
        const std::string label = limit >= 0 ? "limits 0.5" : "the example's limits";
        EXPECT_GE(Least("RES_LAYER_SIM_DAY_BURIED"), 0) << label;
        EXPECT_GE(Least("SEG_SIM_DAY_FULL_DEPTH_BURIED_RES"), 0) << label;
        EXPECT_GE(Least("SEG_SIM_DAY_SUB_BIOMASS_SUM"), 0) << label;
        EXPECT_LE(Most("SEG_SIM_DAY_PLU", "U_FRACTION"), 1) << label;
        // Without this check a series of zeros would satisfy the lower bounds above without any
        // burial having happened.
        EXPECT_GT(Most("RES_LAYER_SIM_DAY_BURIED"), 0) << label << ": residue is buried";
        ASSERT_NO_FATAL_FAILURE(Edit("SLOPE_TILLAGE_BIOMASS_REDIST_METHOD", kOldMethod));
        // The baseline belongs to the example's own limits, so it is compared in the first pass
        // alone. The equality is exact: a switch to NEW and back must leave no trace in the
        // results.
        if (limit < 0) {
            EXPECT_EQ(Least("RES_LAYER_SIM_DAY_BURIED"), oldLeast);
            EXPECT_EQ(Most("SEG_SIM_DAY_PLU"), oldPlu);
            EXPECT_EQ(Values("NET_C_FACTOR").at(0), oldC) << "back to OLD, the OLD results";
        }
    }
}

TEST_P(ResidueExampleMasses, StandingResidueStaysAtLeastZeroAtTheLargestCoefficients) {
    ASSERT_NO_FATAL_FAILURE(Open(Tables(GetParam(), {{"residue-default.txt", kFastResidue}})));
    ASSERT_NO_FATAL_FAILURE(Limits(1));
    EXPECT_GE(Least("SEG_SIM_DAY_STAND_MASS_SUM"), 0);
    EXPECT_GE(Least("SEG_SIM_DAY_TOTAL_MASS_SUM"), 0);
    // Shows that the fall of standing residue took place, so the lower bounds above were tested
    // with mass moving.
    EXPECT_GT(Most("SEG_SIM_DAY_STAND_RES_FALL"), 0) << "standing residue falls";
}

TEST_P(ResidueExampleMasses, DecompositionLimitsAreTakenIntoZeroToOne) {
    ASSERT_NO_FATAL_FAILURE(Open(Tables(GetParam(), {})));
    // The expected replacement for a missing limit is read from the catalog, so the test follows a
    // changed default.
    const double fallback = CatalogDefaultOf("SEG_SIM_DAY_DECOMP_LIMIT", "U_FRACTION");
    // Pairs a held limit with the valid limit that must give the same results: -0.5 acts as 0,
    // 1e30 as 1, and a missing value as the catalog default.
    const struct {
        double held, same;
    } cases[] = {{-0.5, 0}, {1e30, 1}, {kNoValueFloat, fallback}};
    for (const auto& c : cases) {
        const std::string label = "limits " + std::to_string(c.held);
        ASSERT_NO_FATAL_FAILURE(Limits(c.same));
        const auto expected = Watched();
        // Cleared between the reference run and the run with the held limit, so the count of 3
        // below belongs to the latter.
        testenv::MessageCapture::asked.clear();
        ASSERT_NO_FATAL_FAILURE(Limits(c.held));
        ASSERT_NO_FATAL_FAILURE(ExpectSame(Watched(), expected, label));
        EXPECT_EQ(Count("MB_RES_DECOMP_LIMIT_OUT_OF_RANGE"), 3) << label << ": one report per series";
        bool named = false;
        for (const auto& asked : testenv::MessageCapture::asked)
            named = named || (asked.arg1 == "SEG_SIM_DAY_DECOMP_LIMIT_TEMP" && asked.arg2 == "1");
        EXPECT_TRUE(named) << label << ": the series and its first day";
        EXPECT_GE(Least("SEG_SIM_DAY_TOTAL_MASS_SUM"), 0) << label;
        EXPECT_TRUE(std::isfinite(Most("SEG_SIM_DAY_TOTAL_MASS_SUM"))) << label;
        testenv::MessageCapture::asked.clear();
        // Changes an unrelated input to bring about another run while the held limits stay as they
        // are.
        ManagementCore::Param(slope, "SLOPE_RES_BURIAL_LEVEL")->DoCmdSetStr("BURY_+10%", 0, 0, -2, nullptr);
        catalog.Run();
        EXPECT_EQ(Count("MB_RES_DECOMP_LIMIT_OUT_OF_RANGE"), 3) << label << ": reported again in the next run";
        // Puts the burial level back for the next case. No run is needed here, as the next call of
        // Limits makes one.
        ManagementCore::Param(slope, "SLOPE_RES_BURIAL_LEVEL")->DoCmdSetStr("BURY_NORMAL", 0, 0, -2, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(RealisticMasses, ResidueExampleMasses, ::testing::Bool());

}  // namespace
