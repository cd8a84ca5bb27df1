// The erosion factors of a slope calculated by cells, on the slope fragment and a small catalog
// of a simulation with two cells: the critical length placed from each combination's top, the
// C-plus and ponding factors with the erosivity-weighted net, the design-storm rates and
// portions; none of an earlier approach's values left, a cell whose combination is not ready
// leaving every output of the function at the no value with the message, and a segment whose
// cell names no combination at the no value.
#include "science/erosion/combo_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/core/sub_obj.h"
#include "science/common/constants.h"
#include "tests/science/slope/cell_catalog.h"
#include "tests/support/message_capture.h"

namespace {

// Must agree with the "6" that ComboInput uses as its default dimension and with the six values in
// the critical-length tables.
constexpr int kDays = 6;

// GA_CREATE lets a test set or read an attribute that does not exist yet. Callers dereference the
// result unchecked, so a name has to be declared in the catalog.
CAttr* Param(CSubObj* object, const char* name) { return object->GetAttr(name, GA_CREATE | GA_BOUND); }

// A daily output is indexed by day and then segment, the others by segment alone. The Fn attribute
// ties the row to its calculating function, which is how RunFnOf finds what to run.
std::string SlopeOutput(const char* name, const char* unit, const char* fn, bool daily = true) {
    return std::string(R"(    <Flt Name=")") + name + R"(" Unit=")" + unit + R"(" Min="-1000" Default="0" Max="1000000" )" +
           (daily ? R"(d0="DAY_IN_SIM" d1="SEGMENT")" : R"(d0="SEGMENT")") + R"( Fn=")" + fn + "\"/>\n";
}

// These rows carry no Fn, so the values the fixture writes are the ones the slope functions read.
// Days is pasted in as the d0 text, with "1" for a parameter that holds a single value.
std::string ComboInput(const char* name, const char* unit, const char* days = "6") {
    return std::string(R"(    <Flt Name=")") + name + R"(" Unit=")" + unit + R"(" Min="-1000" Default="0" Max="1000000" d0=")" +
           days + "\"/>\n";
}

// Sources and outputs are paired by index: the test expects entry r here in entry r of
// kRateOutputs, so both arrays must be reordered together. The portion arrays below follow the
// same rule.
constexpr const char* kRateSources[] = {"SIM_DAY_DESIGN_STORM_DETACH_RATE_AVG", "SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_BOTTOM",
                                        "SIM_DAY_DESIGN_STORM_INTERRILL_RATE",
                                        "SIM_DAY_DESIGN_STORM_UNIT_PLOT_DETACHMENT_RATE_AVG"};
constexpr const char* kRateOutputs[] = {"SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "SEG_SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE",
                                        "SEG_SIM_DAY_DESIGN_STORM_INTERRILL_RATE",
                                        "SEG_SIM_DAY_UNIT_PLOT_DESIGN_STORM_DETACHMENT_RATE_AVG"};
constexpr const char* kPortionSources[] = {"COMBO_DETACH_INTERRILL_PORTION", "COMBO_DETACH_RILL_PORTION",
                                           "COMBO_DETACH_UNIT_PLOT_INTERRILL_PORTION", "COMBO_DETACH_UNIT_PLOT_RILL_PORTION"};
constexpr const char* kPortionOutputs[] = {"SEG_DETACH_INTERRILL_PORTION", "SEG_DETACH_RILL_PORTION",
                                           "SEG_DETACH_UNIT_PLOT_INTERRILL_PORTION", "SEG_DETACH_UNIT_PLOT_RILL_PORTION"};

std::string Catalog() {
    std::string combo = ComboInput("SIM_DAY_CRITICAL_LENGTH", "U_FOOT") + ComboInput("COMBO_LENGTH", "U_FOOT", "1") +
                        ComboInput("COMBO_LENGTH_TO_BOTTOM", "U_FOOT", "1") + ComboInput("SIM_DAY_C_PLUS", "U_FRACTION") +
                        ComboInput("SIM_DAY_PONDING_ADJUSTMENT", "U_FRACTION") + ComboInput("SIM_DAY_EI_COMBO", "U_FRACTION");
    for (const char* name : kRateSources) combo += ComboInput(name, "U_POUND_P_FT");
    for (const char* name : kPortionSources) combo += ComboInput(name, "U_NONE", "1");
    // All eight rate and portion outputs name this one function, so a single run has to fill them
    // all.
    const char* detach = "FN_SEG_SIM_DAY_DETACHMENT_RATE_AVG";
    std::string slope = SlopeOutput("SEG_SIM_DAY_CRITICAL_LENGTH", "U_FOOT", "FN_SEG_SIM_DAY_CRITICAL_LENGTH") +
                        SlopeOutput("SEG_INIT_CRIT_LENGTH", "U_FOOT", "FN_SEG_SIM_DAY_CRITICAL_LENGTH", false) +
                        R"(    <Flt Name="MIN_CRITICAL_LENGTH" Unit="U_FOOT" Min="0" Default="100" Max="1000" Fn="FN_SEG_SIM_DAY_CRITICAL_LENGTH"/>
)" + SlopeOutput("SEG_SIM_DAY_C_PLUS", "U_FRACTION", "FN_SEG_SIM_DAY_C_PLUS") +
                        SlopeOutput("SEG_SIM_DAY_PONDING_ADJUSTMENT", "U_FRACTION", "FN_SEG_SIM_DAY_PONDING_ADJUSTMENT") +
                        R"(    <Flt Name="NET_PONDING_ADJUSTMENT" Unit="U_FRACTION" Min="0" Default="1" Max="1" Fn="FN_SEG_SIM_DAY_PONDING_ADJUSTMENT"/>
)";
    for (const char* name : kRateOutputs) slope += SlopeOutput(name, "U_POUND_P_FT", detach);
    for (const char* name : kPortionOutputs) slope += SlopeOutput(name, "U_NONE", detach, false);
    // The text closes the object that the rows above belong to, adds the function table and opens
    // SLOPE again, so it ends inside an open element that the surrounding catalog text has to
    // close.
    slope += R"(  </Obj>
  <CalcFns>
    <Fn Name="FN_SEG_SIM_DAY_CRITICAL_LENGTH" Code="FnSegSimDayCriticalLength"/>
    <Fn Name="FN_SEG_SIM_DAY_C_PLUS" Code="FnSegSimDayCPlus"/>
    <Fn Name="FN_SEG_SIM_DAY_PONDING_ADJUSTMENT" Code="FnSegSimDayPondingAdjustment"/>
    <Fn Name="FN_SEG_SIM_DAY_DETACHMENT_RATE_AVG" Code="FnSegSimDayDetachmentRateAvg"/>
  </CalcFns>
  <Obj Name="SLOPE">
)";
    return testenv::SlopeCellCatalog({"", combo, slope});
}

/// Combination c's value of day k of a parameter, distinct for each.
double Source(int parameter, int c, int k) { return 0.01 * (parameter + 1) + 0.1 * c + 0.001 * k; }

// The -2 for an output without a function is negative, so RunAll's check reports a missing binding
// as a failure instead of passing over it.
int RunFnOf(CSubObj* slope, const char* output) {
    CFn* fn = Param(slope, output)->GetFn();
    return fn ? fn->Calc(nullptr, 0) : -2;
}

// For an output by segment alone, the segment goes in row and column stays 0.
double At(CSubObj* slope, const char* name, int row, int column, const char* unit = nullptr) {
    return Param(slope, name)->GetFloat(row, column, kVariantInterval, unit);
}

/// The slope by cells of the two combinations: critical lengths of a holding practice, a
/// failure from the top and inside; every other parameter distinct by day and cell.
struct FactorsByCell : ::testing::Test {
    // Declared first, so it is built before the message capture and the raw object pointers below
    // and destroyed after them.
    testenv::PtrCore catalog{Catalog()};
    testenv::MessageCapture messages;
    CSubObj* slope = nullptr;
    CAttr* cells = nullptr;
    CSubObj* combos[2] = {nullptr, nullptr};
    // Every output of the four functions, used both to plant the stale value 7 and to check for
    // the no value. An output added to the catalog has to be added here too, or neither check
    // covers it.
    const std::vector<const char*> outputs = {
        "SEG_SIM_DAY_CRITICAL_LENGTH", "SEG_INIT_CRIT_LENGTH", "MIN_CRITICAL_LENGTH", "SEG_SIM_DAY_C_PLUS",
        "SEG_SIM_DAY_PONDING_ADJUSTMENT", "NET_PONDING_ADJUSTMENT", kRateOutputs[0], kRateOutputs[1], kRateOutputs[2],
        kRateOutputs[3], kPortionOutputs[0], kPortionOutputs[1], kPortionOutputs[2], kPortionOutputs[3]};

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        slope = catalog.Obj("SLOPE", "profiles\\s");
        // Values of an earlier approach.
        for (const char* name : outputs) Param(slope, name)->SetFloat(7, 0, 0, kVariantInterval, nullptr);
        // The callback gets each combination with its index c, which sets that combination's
        // values apart. The returned attribute lists the cells, and the tests use it to swap or
        // clear a cell's combination.
        cells = testenv::SetTwoCellSlope(catalog, slope, [&](CSubObj* combo, int c) {
            combos[c] = combo;
            const double critical[kDays] = {-1, 0, 30, -1, 10, 30};
            for (int k = 0; k < kDays; ++k) {
                // Adding c turns the same table into different cases: combination 0 gets -1, 0,
                // 30, -1, 10, 30 and combination 1 gets 0, 1, 31, 0, 11, 31. Only combination 0
                // therefore has the -1 case.
                Param(combo, "SIM_DAY_CRITICAL_LENGTH")->SetFloat(critical[k] + c, k, 0, kVariantInterval, "U_FOOT");
                // Source keeps parameter, cell and day apart, so a mixed-up index shows as a wrong
                // number: parameter 0 of combination 1 on day 3 is 0.01 + 0.1 + 0.003 = 0.113.
                Param(combo, "SIM_DAY_C_PLUS")->SetFloat(Source(0, c, k), k, 0, kVariantInterval, "U_FRACTION");
                Param(combo, "SIM_DAY_PONDING_ADJUSTMENT")->SetFloat(Source(1, c, k), k, 0, kVariantInterval, "U_FRACTION");
                // The shares differ between the combinations so that a plain average cannot pass
                // for the weighted net.
                Param(combo, "SIM_DAY_EI_COMBO")->SetFloat(0.01 * (c + 1), k, 0, kVariantInterval, "U_FRACTION");
                for (int r = 0; r < 4; ++r) Param(combo, kRateSources[r])->SetFloat(Source(2 + r, c, k), k, 0, kVariantInterval, "U_POUND_P_FT");
            }
            Param(combo, "COMBO_LENGTH")->SetFloat(50, 0, 0, kVariantInterval, "U_FOOT");
            // Length to bottom less the length of 50 ft puts the tops at 50 ft for combination 0
            // and 100 ft for combination 1.
            Param(combo, "COMBO_LENGTH_TO_BOTTOM")->SetFloat(100 + 50 * c, 0, 0, kVariantInterval, "U_FOOT");
            for (int r = 0; r < 4; ++r) Param(combo, kPortionSources[r])->SetFloat(Source(6 + r, c, 0), 0, 0, kVariantInterval, nullptr);
        });
    }
    void TearDown() override {
        // Unlinks the combinations and the simulation while the catalog still exists, since
        // TearDown runs before the fixture's members are destroyed.
        for (int c = 0; c < 2; ++c) Param(cells->GetObj(c), "CELL_COMBO_PTR")->SetEntryObj(0, nullptr);
        Param(slope, "SLOPE_SIMULATION_OBJ_PTR")->SetEntryObj(0, nullptr);
    }
    // One output stands for each function, and the first rate output covers all rates and
    // portions. The check is not fatal, so the remaining functions still run after one fails.
    int RunAll() {
        int result = 0;
        for (const char* output : {"SEG_SIM_DAY_CRITICAL_LENGTH", "SEG_SIM_DAY_C_PLUS", "SEG_SIM_DAY_PONDING_ADJUSTMENT",
                                   kRateOutputs[0]}) {
            const int ran = RunFnOf(slope, output);
            EXPECT_GE(ran, 0) << output;
            result |= ran;
        }
        return result;
    }
};

TEST_F(FactorsByCell, EachSegmentTakesItsCombinationsValuesAndNoneOfAnEarlierApproachIsLeft) {
    // The planted 7 matches no expected value here: critical lengths are at least 50 ft and the
    // other values stay below 1. An output left unwritten therefore fails.
    RunAll();
    // Segment 0 is on cell c1 (top 100 ft), segment 1 on c0 (top 50 ft); a combination's
    // -1 is its bottom, 0 or less its top, else its top plus the position.
    const double critical[kDays] = {-1, 0, 30, -1, 10, 30};
    double lowest = 1e9;
    for (int s = 0; s < 2; ++s) {
        // Segments and combinations run in opposite order, so code that used the segment number as
        // the cell number would fail.
        const int c = 1 - s;
        const double top = 100 + 50 * c - 50;
        for (int d = 0; d < kDays; ++d) {
            const double v = critical[d] + c;
            // For combination 0, with its top at 50 ft, -1 gives 100, 0 gives 50 and 30 gives 80.
            // For combination 1, with its top at 100 ft, 0 gives 100 and 31 gives 131.
            const double expected = v == -1 ? top + 50 : v > 0 ? top + v : top;
            EXPECT_NEAR(At(slope, "SEG_SIM_DAY_CRITICAL_LENGTH", d, s, "U_FOOT"), expected, 1e-6) << s << " " << d;
            lowest = std::min(lowest, expected);
            EXPECT_NEAR(At(slope, "SEG_SIM_DAY_C_PLUS", d, s), Source(0, c, d), 1e-6);
            EXPECT_NEAR(At(slope, "SEG_SIM_DAY_PONDING_ADJUSTMENT", d, s), Source(1, c, d), 1e-6);
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(At(slope, kRateOutputs[r], d, s, "U_POUND_P_FT"), Source(2 + r, c, d), 1e-6);
        }
        // The initial critical length is expected from the last simulation day: 131 ft for segment
        // 0 and 80 ft for segment 1.
        EXPECT_NEAR(At(slope, "SEG_INIT_CRIT_LENGTH", s, 0, "U_FOOT"), top + critical[kDays - 1] + c, 1e-6);
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(At(slope, kPortionOutputs[r], s, 0), Source(6 + r, c, 0), 1e-6);
    }
    // The minimum spans all days and both segments. Here it is 50 ft, from combination 0 on day 1,
    // where the position is 0.
    EXPECT_NEAR(At(slope, "MIN_CRITICAL_LENGTH", 0, 0, "U_FOOT"), lowest, 1e-6);
    // The net weighs each combination's days by its shares: c0 0.01, c1 0.02.
    double weighted = 0, weights = 0;
    // The sums come to 0.01 * 0.135 + 0.02 * 0.735 = 0.01605 over weights of 0.18, so the net is
    // about 0.0892, where an unweighted mean would give 0.0725.
    for (int c = 0; c < 2; ++c)
        for (int d = 0; d < kDays; ++d) weighted += 0.01 * (c + 1) * Source(1, c, d), weights += 0.01 * (c + 1);
    EXPECT_NEAR(At(slope, "NET_PONDING_ADJUSTMENT", 0, 0), weighted / weights, 1e-6);
    for (const std::string& key : testenv::MessageCapture::Keys()) {
        EXPECT_NE(key, "MB_SIM_OBJ_NOT_READY");
        EXPECT_NE(key, "MB_SLOPE_SEGMENT_CELL_UNRESOLVED");
    }
}

TEST_F(FactorsByCell, ACombinationThatIsNotReadyLeavesEveryOutputAtTheNoValue) {
    // A cell's combination without its cell: its simulation cannot be calculated.
    CSubObj* waiting = catalog.Obj("COMBO_OBJ", "combos\\COMBO_CELL_NAME=waiting");
    ASSERT_NE(waiting, nullptr);
    // Only cell 0 is changed. Cell 1 keeps a ready combination, yet its segment must lose its
    // values too, because one waiting combination voids the whole function's output.
    Param(cells->GetObj(0), "CELL_COMBO_PTR")->SetEntryObj(0, waiting);
    RunAll();
    for (const char* name : outputs) {
        CAttr* output = Param(slope, name);
        // Without this check an output of size zero would skip the loop below and pass untested.
        ASSERT_GT(output->GetCount(), 0) << name;
        for (int i = 0; i < output->GetCount(); ++i)
            EXPECT_EQ(output->GetFloatAt(i, kVariantInterval, nullptr), kNoValueFloat) << name << " " << i;
    }
    // A lower bound is enough, as four functions run and the test does not fix how many of them
    // report.
    int told = 0;
    for (const std::string& key : testenv::MessageCapture::Keys()) told += key == "MB_SIM_OBJ_NOT_READY";
    EXPECT_GE(told, 1);
}

TEST_F(FactorsByCell, ASegmentWhoseCellNamesNoCombinationHoldsTheNoValue) {
    // Unlike a combination that is not ready, a missing one affects only its own segment, so
    // segment 0 on the other cell must keep its values.
    Param(cells->GetObj(0), "CELL_COMBO_PTR")->SetEntryObj(0, nullptr);
    RunAll();
    // Segment 1 is on c0.
    for (int d = 0; d < kDays; ++d) {
        // One daily output from each of the four functions. The net, minimum and per-segment
        // outputs are left out of this check.
        for (const char* name : {"SEG_SIM_DAY_CRITICAL_LENGTH", "SEG_SIM_DAY_C_PLUS", "SEG_SIM_DAY_PONDING_ADJUSTMENT", kRateOutputs[0]}) {
            EXPECT_EQ(At(slope, name, d, 1), kNoValueFloat) << name << " " << d;
            // Guards against a function that passes the line above by voiding every segment.
            EXPECT_NE(At(slope, name, d, 0), kNoValueFloat) << name << " " << d;
        }
    }
    int told = 0;
    for (const std::string& key : testenv::MessageCapture::Keys()) told += key == "MB_SLOPE_SEGMENT_CELL_UNRESOLVED";
    EXPECT_GE(told, 1);
}

}  // namespace
