// The layer controls of a slope: which parameters the start functions let the user edit by
// switch and source, and what Load fills from the sub-object or the model coefficients, on
// the built-in catalogs and on a catalog whose sub-object lacks its switch and source.
#include "science/common/layer_controls.h"

#include <gtest/gtest.h>

#include "tests/science/soil/layer_core.h"
#include "tests/support/message_capture.h"
#include "science/soil/layer_controls.h"

namespace {

using testenv::LayerCore;
using testenv::MessageCapture;

// The tests share a slope made from the catalog's defaults, with each calculation switched off.
// Tests of the editable marks need the engine to run after an edit; tests of Load read the slope
// directly.
struct LayerControls : ::testing::Test {
    LayerCore catalog;
    MessageCapture messages;
    CFileObj* slope = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.File("profiles\\controls");
        ASSERT_NE(slope, nullptr);
    }
    /// Stores a value of a sub-object through the edit road and lets the engine run.
    void Edit(CSubObj* sub, const char* name, const char* text) {
        // A refused edit ends this helper before the run and records a failure, but the calling
        // test continues.
        ASSERT_EQ(LayerCore::Param(sub, name)->DoCmdSetStr(text, 0, 0, -2, nullptr), 1)
            << name << " " << text;
        catalog.Run();
    }
};

TEST_F(LayerControls, StartFunctionsLetTheSwitchAndTheSourceMarkWhatIsInUse) {
    // One row names the parameters that play the same part in each of the three sub-objects, so a
    // single sequence of edits can test all three start functions.
    struct Type {
        const char* pointer;
        const char* switchName;
        const char* source;
        const char* coefficients;
        const char* ownValues;
        const char* control;  ///< a control parameter other than the source
        const char* value;
    };
    // For water balance and bulk density the source itself serves as the control parameter. MASC
    // has a layer setting besides its source, and that one is used to show that the switch governs
    // it too.
    const Type types[] = {
        {"SLOPE_MASC_OBJ_PTR", "MASC_DO_CALC", "MASC_CONTROL_COEFF", "MASC_CONTROL_COEFF_COEFF",
         "MASC_CONTROL_COEFF_SUB_OBJ", "MASC_BOTTOM_LAYER_INCLUDE", "MASC_COEFF_PLU_ELA_IMPACT_COEFF"},
        {"SLOPE_WATER_BALANCE_OBJ_PTR", "USE_WATER_BALANCE_FOR_RUNOFF", "WB_CONTROL_COEFF",
         "WB_CONTROL_COEFF_COEFF", "WB_CONTROL_COEFF_SUB_OBJ", "WB_CONTROL_COEFF",
         "WATER_BALANCE_SIZE_PPT_AVG_ARRAY"},
        {"SLOPE_BULK_DENSITY_OBJ_PTR", "BULK_DENSITY_DO_CALC", "BD_CONTROL_COEFF", "BD_CONTROL_COEFF_COEFF",
         "BD_CONTROL_COEFF_SUB_OBJ", "BD_CONTROL_COEFF", "BULK_DENSITY_COEFF_FREEZE_THAW_MIN_TEMP"},
    };
    for (const Type& t : types) {
        SCOPED_TRACE(t.pointer);
        CSubObj* sub = LayerCore::Sub(slope, t.pointer);
        ASSERT_NE(sub, nullptr);
        catalog.Run();
        // The parameter is looked up on each call, so the answer reflects the state after the
        // latest run.
        auto editable = [sub](const char* name) { return LayerCore::Param(sub, name)->IsEditable(); };
        EXPECT_FALSE(editable(t.control)) << "a new slope has every switch off";
        EXPECT_FALSE(editable(t.value));
        EXPECT_TRUE(editable(t.switchName)) << "the switch keeps its own flag";

        Edit(sub, t.switchName, "Yes");
        EXPECT_TRUE(editable(t.control));
        EXPECT_FALSE(editable(t.value)) << "the values stay with the coefficients";
        // From here the two rules are separated. The source opens the coefficient values, and
        // switching off closes the controls but leaves those values open; going back to the model
        // coefficients closes them again.
        Edit(sub, t.source, t.ownValues);
        EXPECT_TRUE(editable(t.value));
        Edit(sub, t.switchName, "No");
        EXPECT_FALSE(editable(t.control));
        EXPECT_TRUE(editable(t.value)) << "the values follow the source alone";
        Edit(sub, t.switchName, "Yes");
        Edit(sub, t.source, t.coefficients);
        EXPECT_FALSE(editable(t.value));
    }
    EXPECT_TRUE(MessageCapture::asked.empty());
}

// With the switch off, Load returns 0 before it fills anything, so a caller must check the result
// before using the members. A null slope gives the same 0.
TEST_F(LayerControls, ANewSlopeLoadsNothing) {
    CWBControlsClass water;
    CBDControlsClass density;
    CMASCControlsClass masc;
    EXPECT_EQ(water.Load(slope), 0);
    EXPECT_EQ(density.Load(slope), 0);
    EXPECT_EQ(masc.Load(slope), 0);
    EXPECT_EQ(masc.doCalc, 0);
    EXPECT_EQ(masc.bottomLayer, 0) << "the members stay as constructed";
    EXPECT_EQ(density.maxPositiveAdj, 0);
    EXPECT_EQ(water.wbMax, 0);
    EXPECT_EQ(masc.Load(nullptr), 0);
}

TEST_F(LayerControls, BulkDensityFromTheCoefficientsInTheUnitsItIsReadIn) {
    CSubObj* sub = LayerCore::Sub(slope, "SLOPE_BULK_DENSITY_OBJ_PTR");
    LayerCore::Put(sub, "BULK_DENSITY_DO_CALC", "Yes");
    // The value differs clearly from the model's own, so reading the wrong place would show at
    // once: 0.5 where 0.15 is expected.
    LayerCore::Put(sub, "BULK_DENSITY_MAX_POSITIVE_ADJ", "50");  // the sub-object's own, not in use
    CBDControlsClass density;
    ASSERT_EQ(density.Load(slope), 1);
    EXPECT_EQ(density.doCalc, 1);
    EXPECT_NEAR(density.maxPositiveAdj, 0.15, 1e-12);
    EXPECT_NEAR(density.tillLoosenPortion, 0.8, 1e-12);
    EXPECT_EQ(density.trafficPanTopLayer, 5);
    EXPECT_EQ(density.trafficPanBottomLayer, 8);
    EXPECT_NEAR(density.trafficCompDieselUse, 2, 1e-12);
    EXPECT_NEAR(density.relaxHalfDepth, 6, 1e-12);
    // The temperatures are read in Fahrenheit: 32, 41 and 23 are 0, 5 and -5 degrees Celsius.
    // Their tolerance is wider than that of the other members, which leaves room for the
    // conversion.
    EXPECT_NEAR(density.freezeThawOptimumTemp, 32, 1e-5);
    EXPECT_NEAR(density.freezeThawMaxTemp, 41, 1e-5);
    EXPECT_NEAR(density.freezeThawMinTemp, 23, 1e-5);
    // The method is kept as the text of the source it came from. The model coefficients carry the
    // prefix ERV_COEFF_ and the sub-object does not, so code that compares this member has to know
    // both spellings.
    EXPECT_EQ(density.aggAdjMethod, "ERV_COEFF_BULK_DENSITY_AGG_ADJ_METHOD_C");

    LayerCore::Put(sub, "BD_CONTROL_COEFF", "BD_CONTROL_COEFF_SUB_OBJ");
    // A new object is loaded for the second source, so no member can pass the check with a value
    // left over from the first load.
    CBDControlsClass own;
    ASSERT_EQ(own.Load(slope), 1);
    // The 50 typed above is a percentage and arrives as the fraction 0.5.
    EXPECT_NEAR(own.maxPositiveAdj, 0.5, 1e-12);
    EXPECT_EQ(own.aggAdjMethod, "BULK_DENSITY_AGG_ADJ_METHOD_C");
}

TEST_F(LayerControls, MascAndWaterBalanceValuesBySource) {
    CSubObj* masc = LayerCore::Sub(slope, "SLOPE_MASC_OBJ_PTR");
    LayerCore::Put(masc, "MASC_DO_CALC", "Yes");
    LayerCore::Put(masc, "MASC_CONTROL_COEFF", "MASC_CONTROL_COEFF_SUB_OBJ");
    LayerCore::Put(masc, "MASC_COEFF_A", "7");
    LayerCore::Put(masc, "MASC_BOTTOM_LAYER_INCLUDE", "20");
    CMASCControlsClass controls;
    ASSERT_EQ(controls.Load(slope), 1);
    // Coefficient A is the number typed into the sub-object. B was not typed, so its 5 is the
    // default held there.
    EXPECT_EQ(controls.coeffA, 7);
    EXPECT_EQ(controls.coeffB, 5);
    EXPECT_EQ(controls.coeffI, 0) << "the default the stored results rely on";
    EXPECT_NEAR(controls.gOffsetYears, 100, 1e-9);
    EXPECT_NEAR(controls.surfResImpactDepth, 6, 1e-12);
    EXPECT_EQ(controls.bottomLayer, 20);
    EXPECT_EQ(controls.topLayer, 1);
    EXPECT_NEAR(controls.checkDiameter, 0.212, 1e-12);
    EXPECT_EQ(controls.rotationEquil, 0);
    EXPECT_EQ(controls.includeSandInFit, 1);
    EXPECT_EQ(controls.combineAggInFit, 1);

    LayerCore::Put(masc, "MASC_CONTROL_COEFF", "MASC_CONTROL_COEFF_COEFF");
    // Only the source has changed: A now comes from the model as 3, although the sub-object still
    // holds 7.
    CMASCControlsClass fromCoefficients;
    ASSERT_EQ(fromCoefficients.Load(slope), 1);
    EXPECT_EQ(fromCoefficients.coeffA, 3);
    EXPECT_EQ(fromCoefficients.bottomLayer, 20) << "the layers come from the sub-object whatever the source";

    CSubObj* water = LayerCore::Sub(slope, "SLOPE_WATER_BALANCE_OBJ_PTR");
    // The switch alone is set. The source keeps the default of a new slope, so these values are
    // those of the model coefficients.
    LayerCore::Put(water, "USE_WATER_BALANCE_FOR_RUNOFF", "Yes");
    CWBControlsClass balance;
    ASSERT_EQ(balance.Load(slope), 1);
    EXPECT_NEAR(balance.wbMax, 200, 1e-9);
    EXPECT_NEAR(balance.liveBiomassCalib, 500, 1e-9);
    EXPECT_NEAR(balance.etrMult, 0.75, 1e-12);
    EXPECT_EQ(balance.pptAvgDays, 4);
    EXPECT_TRUE(MessageCapture::asked.empty());
}

/// A slope with a MASC object that lacks its switch, its source and coefficient B, and no
/// water-balance or bulk-density object at all.
const char kSparseCatalog[] = R"(<Objects>
    <Sub Name="MASC_OBJ" Flags="OBJT_NONE"/>
    <Sub Name="COEFF_EROVAN_MODEL" Flags="OBJT_NONE | OBJT_NOSAVE"/>
  </Objects>
  <Obj Name="SLOPE">
    <SbR Name="SLOPE_MASC_OBJ_PTR" Default="MASC_OBJ"/>
    <Choices Attr="SLOPE_MASC_OBJ_PTR">"MASC_OBJ"</Choices>
    <ObR Name="SLOPE_COEFF_OBJ_PTR" Obj="COEFFICIENTS" Default="#ENTRY_MODEL"/>
  </Obj>
  <Obj Name="COEFFICIENTS">
    <SbR Name="COEFF_EROVAN_MODEL_PTR" Default="COEFF_EROVAN_MODEL"/>
    <Choices Attr="COEFF_EROVAN_MODEL_PTR">"COEFF_EROVAN_MODEL"</Choices>
  </Obj>
  <Sub Name="MASC_OBJ">
    <Int Name="MASC_BOTTOM_LAYER_INCLUDE" Min="1" Default="12" Max="24"/>
    <Flt Name="MASC_COEFF_A" Min="0" Default="7" Max="100"/>
  </Sub>
  <Sub Name="COEFF_EROVAN_MODEL">
    <Flt Name="ERV_COEFF_MASC_COEFF_A" Min="0" Default="3" Max="100"/>
    <Bol Name="ERV_COEFF_MASC_INCLUDE_SAND_IN_FIT" Default="TRUE"/>
  </Sub>)";

// The two places hold different values for coefficient A, 7 in the sub-object and 3 in the model,
// so the loaded number tells which one was read.
TEST(LayerControlsSparse, AMissingSwitchCountsAsOnAndAMissingSourceAsTheCoefficients) {
    testenv::PtrCore catalog(kSparseCatalog);
    ASSERT_TRUE(catalog.Started());
    MessageCapture messages;
    CFileObj* slope = catalog.File("profiles\\sparse");
    ASSERT_NE(slope, nullptr);
    CMASCControlsClass masc;
    ASSERT_EQ(masc.Load(slope), 1);
    // A yes-or-no parameter that does not exist reads as -1. That is not zero, so the missing
    // switch lets Load go on and return 1.
    EXPECT_EQ(masc.doCalc, -1);
    EXPECT_EQ(masc.rotationEquil, -1);
    EXPECT_EQ(masc.bottomLayer, 12);
    // A missing number reads as 0, unlike a missing yes-or-no value. The bottom layer is in the
    // catalog and gives its default of 12; the top layer and coefficient B are not.
    EXPECT_EQ(masc.topLayer, 0);
    EXPECT_EQ(masc.coeffA, 3) << "an empty source text reads the coefficients";
    EXPECT_EQ(masc.coeffB, 0);
    EXPECT_EQ(masc.includeSandInFit, 1);
    // The model here defines the sand setting but not the one for aggregates, so the two
    // neighbouring members show the difference between a stored yes, 1, and a missing parameter,
    // -1.
    EXPECT_EQ(masc.combineAggInFit, -1);

    CWBControlsClass water;
    CBDControlsClass density;
    EXPECT_EQ(water.Load(slope), 0) << "a slope without the sub-object";
    EXPECT_EQ(density.Load(slope), 0);
    EXPECT_EQ(water.useWaterBalance, 0);

    // The start function: a missing switch counts as on, a missing source as the coefficients.
    CSubObj* sub = LayerCore::Sub(slope, "SLOPE_MASC_OBJ_PTR");
    // The start function is called directly on the sub-object, without an engine run, so the marks
    // and messages below come from this one call.
    FnMASCObj(nullptr, sub);
    EXPECT_TRUE(LayerCore::Param(sub, "MASC_BOTTOM_LAYER_INCLUDE")->IsEditable());
    EXPECT_FALSE(LayerCore::Param(sub, "MASC_COEFF_A")->IsEditable());
    ASSERT_FALSE(MessageCapture::asked.empty()) << "the parameters it cannot make are reported";
    // The missing source is the first parameter reported, so the start function asks for it before
    // the others that are absent.
    EXPECT_EQ(MessageCapture::asked[0].arg1, "MASC_CONTROL_COEFF");
    // The messages of the start function are removed first. Loading the same incomplete sub-object
    // again must then succeed and leave the list empty.
    MessageCapture::asked.clear();
    EXPECT_EQ(masc.Load(slope), 1);
    EXPECT_TRUE(MessageCapture::asked.empty()) << "Load never reports";
}

}  // namespace
