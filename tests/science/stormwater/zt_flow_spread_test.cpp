// The flow spread simulation through the engine on a design's flow spread object, with its
// inputs typed through the edit road: the default inlet's strip down to the target distance
// and its profile, the inputs that run nothing, a sheet too thin to gain cross slope, a
// simulation that needs more rows than it may take; and the depth solver against Manning's
// formula worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/stormwater/zt_flow_spread.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

// Runs the flow spread simulation through the catalog and checks its two sets of outputs: rows
// that follow the flow in time, and a profile resampled at even distances. A test changes inputs,
// calls Run, then reads outputs by index and unit, and may repeat this on the same object. Inputs
// go in either through Type or through SetFloat followed by AnnounceChange. The last test needs no
// catalog: it calls the depth solver directly and puts its result back into Manning's formula.
constexpr double N = kNoValueFloat;
// Parallel series: index i in each of them belongs to the same time row. The ratio series may hold
// the no value in a row where the others hold numbers.
constexpr const char* kRowSeries[] = {
    "ZT_RRAT_FLOW_SPREAD_TIME",    "ZT_RRAT_FLOW_SPREAD_X_VALS",       "ZT_RRAT_FLOW_SPREAD_Y_VALS",
    "ZT_RRAT_FLOW_SPREAD_Z_VALS",  "ZT_RRAT_FLOW_SPREAD_AREA_VALS",    "ZT_RRAT_FLOW_SPREAD_VX_VALS",
    "ZT_RRAT_FLOW_SPREAD_VY_VALS", "ZT_RRAT_FLOW_SPREAD_SX_VALS",      "ZT_RRAT_FLOW_SPREAD_V_RATIO_VALS",
    "ZT_RRAT_FLOW_SPREAD_S_RATIO_VALS", "ZT_RRAT_FLOW_SPREAD_VY_RATIO_VALS"};
constexpr const char* kProfileSeries[] = {"ZT_RRAT_FLOW_SPREAD_Y_VALS_FOR_Y", "ZT_RRAT_FLOW_SPREAD_X_VALS_FOR_Y",
                                          "ZT_RRAT_FLOW_SPREAD_Z_VALS_FOR_Y", "ZT_RRAT_FLOW_SPREAD_VX_VALS_FOR_Y",
                                          "ZT_RRAT_FLOW_SPREAD_VY_VALS_FOR_Y"};

class ZtFlowSpread : public ::testing::Test {
protected:
    StormwaterCore catalog;
    testenv::MessageCapture messages;
    CSubObj* spread = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        spread = StormwaterCore::Sub(catalog.StandAloneDesign(), "ZT_RRAT_FLOW_SPREAD_OBJ_PTR");
        ASSERT_NE(spread, nullptr);
    }
    static CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }
    // Calls Param on each output before the catalog runs and drops the result, so the calls count
    // only for their effect on the object. A new output belongs in one of the lists above, or the
    // checks that loop over them will miss it.
    void Run() {
        for (const char* name : kRowSeries) Param(spread, name);
        for (const char* name : kProfileSeries) Param(spread, name);
        Param(spread, "ZT_RRAT_FLOW_SPREAD_TOTAL_AREA");
        catalog.Run();
    }
    // An ASSERT in a helper leaves only the helper. After a refused edit the test is marked
    // failed, but its body goes on with the old input.
    void Type(const char* name, const char* text) {
        ASSERT_EQ(Param(spread, name)->DoCmdSetStr(text, 0, 0, -2, nullptr), 1) << name << " " << text;
    }
    double Value(const char* name, int index, const char* unit) {
        return Param(spread, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    // A run without result also leaves one row, holding the no value. Tests of a successful run
    // must therefore ask for more than 1.
    int Rows() { return Param(spread, "ZT_RRAT_FLOW_SPREAD_TIME")->GetCount(); }
    /// Every output holds the no value at its one index.
    void ExpectNoValues() {
        // The count matters as much as the value: it shows that no rows of an earlier, longer run
        // remain behind index 0.
        EXPECT_EQ(Rows(), 1);
        EXPECT_EQ(Param(spread, "ZT_RRAT_FLOW_SPREAD_Y_VALS_FOR_Y")->GetCount(), 1);
        for (const char* name : kRowSeries) EXPECT_EQ(Value(name, 0, nullptr), N) << name;
        for (const char* name : kProfileSeries) EXPECT_EQ(Value(name, 0, nullptr), N) << name;
        EXPECT_EQ(Value("ZT_RRAT_FLOW_SPREAD_TOTAL_AREA", 0, nullptr), N);
    }
};

TEST_F(ZtFlowSpread, TheDefaultInletSpreadsDownToTheTargetDistance) {
    Run();
    const int rows = Rows();
    ASSERT_GT(rows, 2);
    // 25 ft in metres, 7.62.
    const double target = 25 * 0.3048;
    EXPECT_DOUBLE_EQ(Value("ZT_RRAT_FLOW_SPREAD_Y_VALS", rows - 1, "U_METER"), target) << "the last row stops there";
    EXPECT_LT(Value("ZT_RRAT_FLOW_SPREAD_Y_VALS", rows - 2, "U_METER"), target);
    EXPECT_EQ(Value("ZT_RRAT_FLOW_SPREAD_V_RATIO_VALS", 0, nullptr), N) << "row 0 has no lateral velocity";
    EXPECT_EQ(Value("ZT_RRAT_FLOW_SPREAD_VX_VALS", 0, "U_M_P_SEC"), 0);
    EXPECT_NEAR(Value("ZT_RRAT_FLOW_SPREAD_X_VALS", 0, "U_INCH"), 2, 1e-9) << "half the 4 in inlet";
    // Below any distance, so that row 0 at distance 0 passes the strict comparison too.
    double before = -1;
    for (int i = 0; i < rows; ++i) {
        const double y = Value("ZT_RRAT_FLOW_SPREAD_Y_VALS", i, "U_METER");
        EXPECT_GT(y, before) << i;
        before = y;
        // The no value is a finite number and passes; this catches only NaN and infinity.
        for (const char* name : kRowSeries) EXPECT_TRUE(std::isfinite(Value(name, i, nullptr))) << name << " " << i;
    }
    // The last step is cut to the distance it needs: its time advances by less than a step.
    const double lastStep = Value("ZT_RRAT_FLOW_SPREAD_TIME", rows - 1, "U_SECONDS") -
                            Value("ZT_RRAT_FLOW_SPREAD_TIME", rows - 2, "U_SECONDS");
    EXPECT_GT(lastStep, 0);
    EXPECT_LE(lastStep, 1.0);
    // The area series is cumulative, so its last row is the total.
    EXPECT_DOUBLE_EQ(Value("ZT_RRAT_FLOW_SPREAD_TOTAL_AREA", 0, "U_M2"),
                     Value("ZT_RRAT_FLOW_SPREAD_AREA_VALS", rows - 1, "U_M2"));
    // The strip of the inlet alone: 4 in wide over 25 ft, about 8.33 sq ft.
    EXPECT_GT(Value("ZT_RRAT_FLOW_SPREAD_TOTAL_AREA", 0, "U_FT2"), 2 * 2.0 / 12 * 25) << "wider than the inlet";

    // The profile: 200 distances from 0 to the target, the first point row 0's values.
    ASSERT_EQ(Param(spread, "ZT_RRAT_FLOW_SPREAD_Y_VALS_FOR_Y")->GetCount(), 200);
    EXPECT_EQ(Value("ZT_RRAT_FLOW_SPREAD_Y_VALS_FOR_Y", 0, "U_METER"), 0);
    EXPECT_NEAR(Value("ZT_RRAT_FLOW_SPREAD_Y_VALS_FOR_Y", 199, "U_METER"), target, 1e-12);
    EXPECT_NEAR(Value("ZT_RRAT_FLOW_SPREAD_X_VALS_FOR_Y", 0, "U_METER"), Value("ZT_RRAT_FLOW_SPREAD_X_VALS", 0, "U_METER"),
                1e-12);
    EXPECT_NEAR(Value("ZT_RRAT_FLOW_SPREAD_X_VALS_FOR_Y", 199, "U_METER"),
                Value("ZT_RRAT_FLOW_SPREAD_X_VALS", rows - 1, "U_METER"), 1e-9);
    EXPECT_NEAR(Value("ZT_RRAT_FLOW_SPREAD_Z_VALS_FOR_Y", 0, "U_METER"), Value("ZT_RRAT_FLOW_SPREAD_Z_VALS", 0, "U_METER"),
                1e-12);

    // A wider inlet typed through the edit road wets more.
    const double area = Value("ZT_RRAT_FLOW_SPREAD_TOTAL_AREA", 0, "U_FT2");
    Type("ZT_RRAT_FLOW_SPREAD_FLOW_INCOMING_WIDTH", "12");
    Run();
    EXPECT_GT(Value("ZT_RRAT_FLOW_SPREAD_TOTAL_AREA", 0, "U_FT2"), area);
}

TEST_F(ZtFlowSpread, InputsThatRunNothingLeaveNoValues) {
    const struct {
        const char* name;
        double value;
    } cases[] = {{"ZT_RRAT_FLOW_SPREAD_FLOW_RATE", 0}, {"ZT_RRAT_FLOW_SPREAD_MANNINGS_N", 0},
                 {"ZT_RRAT_FLOW_SPREAD_SLOPE_GRADE", 0}, {"ZT_RRAT_FLOW_SPREAD_TARGET_Y_MAX", 0},
                 {"ZT_RRAT_FLOW_SPREAD_FLOW_INCOMING_WIDTH", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Proves that the input restored by the previous turn simulates again, and fills the
        // outputs with many rows that the next run has to clear.
        Run();
        ASSERT_GT(Rows(), 1);
        CAttr* input = Param(spread, c.name);
        const double kept = input->GetFloat(0, 0, kVariantInterval, nullptr);
        input->SetFloat(c.value, 0, 0, kVariantInterval, nullptr);
        // SetFloat is a direct store, not the edit road, so the change is announced by hand before
        // running.
        AnnounceChange(input);
        Run();
        ExpectNoValues();
        input->SetFloat(kept, 0, 0, kVariantInterval, nullptr);
        AnnounceChange(input);
    }
}

TEST_F(ZtFlowSpread, ASheetTooThinForCrossSlopeNeverWidens) {
    Type("ZT_RRAT_FLOW_SPREAD_FLOW_RATE", "0.01");
    Type("ZT_RRAT_FLOW_SPREAD_MIN_EDGE_DEPTH", "5");
    Run();
    const int rows = Rows();
    ASSERT_GT(rows, 1);
    // Starts at 1 because row 0 differs: its slope ratio is 1, while later rows without cross
    // slope hold the no value. With the depth held at the 5 mm edge there is no lateral velocity,
    // and the half-width stays at 2 in.
    for (int i = 1; i < rows; ++i) {
        EXPECT_DOUBLE_EQ(Value("ZT_RRAT_FLOW_SPREAD_Z_VALS", i, "U_MM"), 5) << "the edge depth";
        EXPECT_EQ(Value("ZT_RRAT_FLOW_SPREAD_SX_VALS", i, nullptr), 0);
        EXPECT_EQ(Value("ZT_RRAT_FLOW_SPREAD_S_RATIO_VALS", i, nullptr), N);
        EXPECT_EQ(Value("ZT_RRAT_FLOW_SPREAD_VX_VALS", i, nullptr), 0);
        EXPECT_NEAR(Value("ZT_RRAT_FLOW_SPREAD_X_VALS", i, "U_INCH"), 2, 1e-9);
    }
    EXPECT_EQ(Value("ZT_RRAT_FLOW_SPREAD_S_RATIO_VALS", 0, nullptr), 1) << "row 0 without cross slope";
}

TEST_F(ZtFlowSpread, TooManyRowsGiveNoValuesAndOneMessage) {
    // Steps of 0.0001 s that never grow cannot cover 1000 ft within the rows allowed.
    Type("ZT_RRAT_FLOW_SPREAD_TIME_INC", "0.0001");
    Type("ZT_RRAT_FLOW_SPREAD_TIMESTEP_ADJ", "0");
    Type("ZT_RRAT_FLOW_SPREAD_TARGET_Y_MAX", "1000");
    // The list is static and may already hold messages from starting the catalog, so it is emptied
    // just before the run.
    testenv::MessageCapture::asked.clear();
    Run();
    ExpectNoValues();
    int shown = 0;
    for (const auto& asked : testenv::MessageCapture::asked) {
        if (asked.text != "STR_ZTRRAT_FLOW_SPREAD_TOO_MANY_INC") continue;
        ++shown;
        // At 0.0001 s a step, 1,280,000 steps cover 128 s; reaching 1000 ft in that time would
        // take an average of about 7.8 ft/s.
        EXPECT_EQ(asked.arg1, "1280000");
    }
    EXPECT_EQ(shown, 1);
}

TEST(ZtSpreadDepth, TheSolverMeetsManningsFormulaWorkedByHand) {
    // Half-width 2 m, centre and edge depth 5 mm: A = 0.02 m2, R = 0.005 m, S = 2 %, n = 0.013.
    const double q = 1 / 0.013 * 0.02 * std::pow(0.005, 2.0 / 3.0) * std::sqrt(0.02);
    EXPECT_NEAR(q, 6.362e-3, 1e-6);
    const double y = ZtSpreadDepthSolve(q, 1, 0.013, 0.02, 0.005, 2, q / 4, 0.1);
    EXPECT_NEAR(y, 0.005, 0.005 * 0.01);
    // An absolute tolerance; a start of 0 with no edge depth still finds its bound.
    const double absolute = ZtSpreadDepthSolve(q, 1, 0.013, 0.02, 0.005, 2, q / 4, -1e-9);
    // Manning's formula for a section sloping from centre depth y to edge depth e over half-width
    // 2: area 2 (y + e), hydraulic radius (y + e) / 2. This gathers the constants, leaving q = mk
    // (y + e)^(5/3). With both depths 0.005 that is 13.706 x 0.01^(5/3), or 6.362e-3.
    const double mk = 2 * std::sqrt(0.02) / (std::pow(2.0, 2.0 / 3.0) * 0.013);
    EXPECT_NEAR(mk * std::pow((absolute + 0.005) * 2 / 2, 5.0 / 3.0), q, 1e-9);
    // With no edge depth the centre must supply the whole sum of 0.01 m by itself, so the answer
    // lies near 0.01, well above the 0.005 tested for.
    const double fromZero = ZtSpreadDepthSolve(q, 1, 0.013, 0.02, 0, 2, 0, 0.1);
    EXPECT_TRUE(std::isfinite(fromZero));
    EXPECT_GT(fromZero, 0.005);
    EXPECT_EQ(ZtSpreadDepthSolve(1e300, 1, 0.013, 0.02, 0, 2, 0, 0.1), kNoValueFloat) << "no bound carries it";
}

}  // namespace
