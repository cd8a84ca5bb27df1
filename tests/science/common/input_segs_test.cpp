// The input segments of a slope, on the slope science's own catalog fragment: the eight fixed
// slots and their labels, the aggregate modes and skipped slots, and a calculation function that
// sums the inputs of every segment, run by the engine after edits of the input table.
#include "science/common/input_segs.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::CatalogCore;

/// TEST_INPUT_SUM of every segment: the "SUM" of TEST_SEG_VALUE over its inputs.
int SlopeTestInputSum(CAttr*, CSubObj* slope) {
    CInputSegs inputs(slope);
    CAttr* values = GetParam("TEST_SEG_VALUE", slope);
    CAttr* out = GetOutputParam("TEST_INPUT_SUM");
    int segments = GetParamSize("SEGMENT", slope);
    CFloatArray sums(segments);
    for (int seg = 0; seg < segments; ++seg)
        sums[seg] = inputs.Aggregate(seg, values, -1, InputSegMode::Sum, nullptr);
    return sums.WriteAttr(segments, out, 0, kVariantInterval, nullptr);
}
ORVIX_REGISTER_FN(SlopeTestInputSum);

/// The slope fragment as the build assembles it, with the types it names and the test's own
/// parameters.
std::string Catalog() {
    return R"(<Objects><Obj Name="SIMULATION_OBJ" Ext="sim" Table="simulations"/>)"
           R"(<Sub Name="COEFF_EROVAN_MODEL" Flags="OBJT_NONE | OBJT_NOSAVE"/></Objects>)" +
           testenv::ReadFile(testenv::SourceDir() + "/science/slope/catalog.xml") + R"(
  <Obj Name="SLOPE">
    <Int Name="DAYS" Min="0" Default="0" Max="10"/>
    <Flt Name="TEST_SEG_VALUE" Min="-1000" Default="0" Max="1000" d0="SEGMENT"/>
    <Flt Name="TEST_DAY_SEG_VALUE" Unit="U_FOOT" Min="-1000" Default="0" Max="1000" d0="DAYS" d1="SEGMENT"/>
    <Flt Name="TEST_INPUT_SUM" Fn="FN_TEST_INPUT_SUM" d0="SEGMENT"/>
  </Obj>
  <CalcFns><Fn Name="FN_TEST_INPUT_SUM" Code="SlopeTestInputSum"/></CalcFns>)";
}

class InputSegsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        slope = catalog.Obj("SLOPE");
        // Input segments are the user's own segments, which no build replaces.
        CatalogCore::Attr(slope, "SLOPE_APPROACH")->SetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval, nullptr);
        CatalogCore::Attr(slope, "SEGMENT")->SetDimSize(4);
        numbers = CatalogCore::Attr(slope, "SEG_INPUT_SEG_NUM");
        portions = CatalogCore::Attr(slope, "SEG_INPUT_SEG_PORTION");
        values = CatalogCore::Attr(slope, "TEST_SEG_VALUE");
        ASSERT_EQ(numbers->GetCount(), 4 * 8);
    }
    /// Slot j of segment s: input e with portion p.
    void SetSlot(int s, int j, int e, double p) {
        numbers->SetFloat(e, s, j, kVariantInterval, nullptr);
        portions->SetFloat(p, s, j, kVariantInterval, nullptr);
    }

    CatalogCore catalog{Catalog()};
    CSubObj* slope = nullptr;
    CAttr* numbers = nullptr;
    CAttr* portions = nullptr;
    CAttr* values = nullptr;
};

TEST_F(InputSegsTest, EightFixedSlotsLabelledFromOne) {
    CAttr* slots = CatalogCore::Attr(slope, "NUM_INPUT_SEGS");
    ASSERT_EQ(slots->GetCount(), 8);
    ASSERT_NE(slots->GetFn(), nullptr);
    slots->GetFn()->Calc(nullptr, 0);
    EXPECT_EQ(slots->GetFloat(0, 0, kVariantInterval, nullptr), 1);
    EXPECT_EQ(slots->GetFloat(7, 0, kVariantInterval, nullptr), 8);
    EXPECT_FALSE(slots->CanUserResize());
    EXPECT_EQ(numbers->GetFloat(3, 7, kVariantInterval, nullptr), -1);  // empty slots by default
    EXPECT_EQ(portions->GetFloat(3, 7, kVariantInterval, "U_FRACTION"), 1);
}

TEST_F(InputSegsTest, ModesOverTheUsedSlots) {
    values->SetFloat(10, 0, 0, kVariantInterval, nullptr);
    values->SetFloat(-4, 1, 0, kVariantInterval, nullptr);
    values->SetFloat(kNoValueFloat, 2, 0, kVariantInterval, nullptr);
    SetSlot(3, 0, 0, 0.5);
    SetSlot(3, 1, 1, 0.25);
    SetSlot(3, 2, 2, 1);   // the no value: skipped
    SetSlot(3, 3, 1, 0);   // no portion: skipped
    SetSlot(3, 4, -1, 1);  // empty slot
    const std::pair<const char*, double> withInputs[] = {{"SUM", 4},     {"SUM_ABS", 6}, {"AVG", 2},
                                                         {"AVG_ABS", 3}, {"MIN", -4},    {"OTHER", 4}};
    for (const auto& [mode, expected] : withInputs)
        EXPECT_DOUBLE_EQ(InputSegAggregate(slope, 3, values, -1, mode, nullptr), expected) << mode;
    const std::pair<const char*, double> withoutInputs[] = {{"SUM", 0}, {"AVG", 0}, {"MIN", FLT_MAX}};
    for (const auto& [mode, expected] : withoutInputs)
        EXPECT_EQ(InputSegAggregate(slope, 1, values, -1, mode, nullptr), expected) << mode;
    EXPECT_EQ(FLT_MAX, 3.4028234663852886e38);
}

TEST_F(InputSegsTest, ValuesOfADayAreReadInTheUnit) {
    CAttr* days = CatalogCore::Attr(slope, "DAYS");
    days->SetDimSize(3);
    CAttr* daily = CatalogCore::Attr(slope, "TEST_DAY_SEG_VALUE");
    daily->SetFloat(2, 1, 0, kVariantInterval, nullptr);  // day 1, segment 0: 2 ft
    SetSlot(2, 0, 0, 0.5);
    EXPECT_NEAR(InputSegAggregate(slope, 2, daily, 1, "SUM", "U_INCH"), 12, 1e-9);
    EXPECT_EQ(InputSegAggregate(slope, 2, daily, 0, "SUM", "U_INCH"), 0);
}

// Inputs set through the edit road; the engine runs the function that aggregates them.
TEST_F(InputSegsTest, EditedInputsFlowThroughTheEngine) {
    for (int seg = 0; seg < 4; ++seg) values->SetFloat(seg + 1, seg, 0, kVariantInterval, nullptr);
    CAttr* sums = CatalogCore::Attr(slope, "TEST_INPUT_SUM");
    catalog.Engine().Run();
    EXPECT_EQ(sums->GetFloat(3, 0, kVariantInterval, nullptr), 0);
    // Segment 3 takes all of segment 0 and half of segment 2.
    ASSERT_EQ(numbers->DoCmdSetStr("0", numbers->FlatIndex(3, 0), 0, kVariantOwn, ""), 1);
    ASSERT_EQ(numbers->DoCmdSetStr("2", numbers->FlatIndex(3, 1), 0, kVariantOwn, ""), 1);
    ASSERT_EQ(portions->DoCmdSetStr("0.5", portions->FlatIndex(3, 1), 0, kVariantOwn, "U_FRACTION"), 1);
    catalog.Engine().Run();
    EXPECT_DOUBLE_EQ(sums->GetFloat(3, 0, kVariantInterval, nullptr), 1 + 0.5 * 3);
    EXPECT_EQ(sums->GetFloat(2, 0, kVariantInterval, nullptr), 0);
    ASSERT_EQ(numbers->DoCmdSetStr("-1", numbers->FlatIndex(3, 0), 0, kVariantOwn, ""), 1);
    catalog.Engine().Run();
    EXPECT_DOUBLE_EQ(sums->GetFloat(3, 0, kVariantInterval, nullptr), 1.5);
}

}  // namespace
