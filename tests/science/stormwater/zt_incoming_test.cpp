// The incoming-element record through the engine: a calculation function of the test's own on
// the routing element loads the record and drives a hand-built profile (an open surface over a
// silt-loam soil) through a storm with the wetting-column operations, storing what it holds;
// the water held above the starting content and the water left at the surface add up to the
// rain. Toggling an incoming element's calculation-done switch, as the routing does, runs it
// again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/stormwater/zt_incoming.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_wetting_columns.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

// Counts the calls of TestZtElemWater. SetUp sets it back to 0 once the element exists, so a test
// sees the runs of its own engine calls, and the last step of the drain test compares it before
// and after an edit.
int g_runs = 0;

/// Surface 0-1 in (open, all pores fillable) over silt loam 1-40 in (saturated 0.501, field
/// capacity 0.284, starting at the wilting point 0.135).
void SurfaceOverSiltLoam(CZtInfilAreaLayersObj& layers) {
    layers.SetLayerCount(2);
    const double tops[] = {0, 1}, bottoms[] = {1, 40};
    const double sat[] = {1, 0.501}, fc[] = {0, 0.284}, start[] = {0, 0.135};
    for (int j = 0; j < 2; ++j) {
        const double thickness = bottoms[j] - tops[j];
        layers.layerTop[j] = tops[j];
        layers.layerBottom[j] = bottoms[j];
        layers.layerThickness[j] = thickness;
        // Contents are stored as depths, fraction times thickness. The soil is 39 in thick, so it
        // holds 0.501 x 39 = 19.539 in when full, 11.076 in at field capacity and 5.265 in at the
        // start, which leaves room for 14.274 in of rain.
        layers.voidStore[j] = sat[j] * thickness;
        layers.fcStore[j] = fc[j] * thickness;
        layers.minStore[j] = start[j] * thickness;
    }
    layers.isVoidLayer[0] = 1;
    layers.intakeExp[1] = 0.458;
    layers.intakeCoef[1] = 0.008302;
    layers.basicIntake[1] = 0.0006161;
    layers.suction[1] = 0.547244094;
    // Comes after the stores and thicknesses are in place. WaterAboveStart reads fillFromMin,
    // fcFrac and minFrac, none of which is set by hand here.
    layers.DeriveFractions();
}

/// The water the profile holds above its starting content: in the surface layer the columns'
/// water, in the soil field capacity above the deepest column top and the columns' full pores.
double WaterAboveStart(const CElementValsObj& elem) {
    // Reads through elem.layers although the caller fills elem.ownLayers, so the balance holds
    // only while that pointer refers to the element's own layers.
    const CZtInfilAreaLayersObj& layers = *elem.layers;
    double water = 0, drainedTo = layers.layerTop[1];
    for (int i = 0; i < elem.cols.Count(); ++i) {
        const double top = elem.cols.zTop[i], bottom = elem.cols.zBot[i];
        // The overlap of the column with the 0-1 in surface layer, cut off at 0 when they do not
        // meet. A column from 0.5 to 3 in counts 0.5 in here and 2 in of soil on the next line.
        water += std::max(0.0, std::min(bottom, 1.0) - std::max(top, 0.0)) * layers.fillFromMin[0];
        water += std::max(0.0, bottom - std::max(top, 1.0)) * layers.fillFromMin[1];
        // The lesser of top and bottom is taken, so a top that has passed its bottom cannot push
        // the drained depth beyond the column.
        drainedTo = std::max(drainedTo, std::min(top, bottom));
    }
    // Soil above the deepest column top has drained to field capacity. With that top at 3 in, 2 in
    // of soil hold 2 x (0.284 - 0.135) = 0.298 in above the start.
    return water + (drainedTo - layers.layerTop[1]) * (layers.fcFrac[1] - layers.minFrac[1]);
}

/// Routes 12 steps of 15 min, each bringing 0.25 in of rain per incoming element and one of
/// its own, through the profile: one sub-step a step.
int TestZtElemWater(CAttr*, CSubObj* element) {
    ++g_runs;
    const CStarElemTimeAreaAffectedsObj outputs;
    int found = 0;
    // Counts the handles that are set and belong to the element being calculated. The record was
    // built without being told the element, so the count shows that it found the right one.
    for (CAttr* handle : outputs.handles) found += handle && handle->GetOwnerObj() == element ? 1 : 0;
    CStarElemIncomingValsObj incoming;
    int count = 0, names = 0, maxDisplay = 0;
    // Fills the three counters by reference. The count of entries then scales the rain below.
    incoming.Load(element, count, names, maxDisplay);

    CElementValsObj elem;
    SurfaceOverSiltLoam(elem.ownLayers);
    const CZtInfilAreaLayersObj& layers = elem.ownLayers;
    int numCols = 0;
    double added = 0;
    ZtStepOutflow outflow;
    // Sized from the layer count, so it has to follow SurfaceOverSiltLoam.
    CFloatArray flow(layers.numLayers);
    for (int step = 0; step < 12; ++step) {
        elem.stepIndex = step;
        elem.stepDone = 1;
        // Columns left from earlier steps lose their new mark before this step's rain is added.
        for (int i = 0; i < numCols; ++i) elem.cols.isNew[i] = 0;
        // Keeps the columns as they stand at the start of the step, so it must come before the
        // rain is added and before anything moves.
        CElemWCValsObj::CopyTo(elem.cols, elem.savedCols);
        // With no incoming element a step brings 0.25 in, 3 in over the storm; with two entries it
        // brings 0.75 in, 9 in over the storm. The multipliers of the entries play no part in
        // this.
        double water = 0.25 * (1 + count);
        bool drainMet = false;
        // Adds the step's water and updates numCols, which nothing else in the loop sets before
        // the columns are walked. The returned depth is summed, so the balance is held against
        // what the operation reports as added.
        added += AddWaterAtTop(elem, true, 0, numCols, 0, water, drainMet);
        for (int i = numCols - 1; i >= 0; --i) {
            // Has to run first for the column, because the intake time below is found from the
            // rateLimit it leaves.
            ColumnRateLimit(elem, i);
            const int bottom = elem.cols.bottomLayer[i];
            const double t = IntakeTimeForRate(layers, bottom, elem.cols.rateLimit[i]);
            elem.cols.oppTime[i] = t;
            // The wanted advance is the difference of two cumulative depths 15 min apart, not a
            // rate times 15, because the intake rate changes within the step.
            const double wanted = IntakeDepth(layers, bottom, t + 15) - IntakeDepth(layers, bottom, t);
            std::string limit;
            elem.cols.stepMove[i] =
                LimitColumnAdvance(elem, numCols, limit, wanted, elem.cols.zTop[i], elem.cols.zBot[i], i);
        }
        // Runs after stepMove is set for all columns. The outflow record is declared outside the
        // loop, so the excess read after the storm comes from the same record that went through
        // the twelve steps.
        MoveColumns(elem, flow, -1, outflow, -1, -1, "", -1, 15, numCols);
    }
    // The results are joined with a single bar, not a double one, so that all eight outputs are
    // written even when an earlier write already returned nonzero.
    return WriteEvery(FnOutput("TEST_ZT_ELEM_WATER_HELD", element), WaterAboveStart(elem), nullptr) |
           WriteEvery(FnOutput("TEST_ZT_ELEM_WATER_EXCESS", element), outflow.surfaceExcess, nullptr) |
           WriteEvery(FnOutput("TEST_ZT_ELEM_WATER_ADDED", element), added, nullptr) |
           WriteEvery(FnOutput("TEST_ZT_ELEM_INCOMING_COUNT", element), count, nullptr) |
           WriteEvery(FnOutput("TEST_ZT_ELEM_INCOMING_NAMES", element), names, nullptr) |
           WriteEvery(FnOutput("TEST_ZT_ELEM_MAX_DISPLAY", element), maxDisplay, nullptr) |
           WriteEvery(FnOutput("TEST_ZT_ELEM_FRONT", element), elem.deepestWet, nullptr) |
           WriteEvery(FnOutput("TEST_ZT_ELEM_HANDLES", element), found, nullptr);
}

// The registered name must match the Code attribute in kElementOutputs, which is how the catalog
// finds the function.
ORVIX_REGISTER_FN(TestZtElemWater);

// All eight outputs name the same function, so one run stores them together. A name passed to
// FnOutput in TestZtElemWater needs its declaration here.
constexpr const char* kElementOutputs = R"(<Sub Name="ZT_RRAT_ELEMENT_OBJ">
    <Flt Name="TEST_ZT_ELEM_WATER_HELD" Fn="FN_TEST_ZT_ELEM_WATER" Unit="U_INCH" Min="0" Default="0" Max="1000"/>
    <Flt Name="TEST_ZT_ELEM_WATER_EXCESS" Fn="FN_TEST_ZT_ELEM_WATER" Unit="U_INCH" Min="0" Default="0" Max="1000"/>
    <Flt Name="TEST_ZT_ELEM_WATER_ADDED" Fn="FN_TEST_ZT_ELEM_WATER" Unit="U_INCH" Min="0" Default="0" Max="1000"/>
    <Flt Name="TEST_ZT_ELEM_INCOMING_COUNT" Fn="FN_TEST_ZT_ELEM_WATER" Unit="U_NONE" Min="0" Default="0" Max="1000"/>
    <Flt Name="TEST_ZT_ELEM_INCOMING_NAMES" Fn="FN_TEST_ZT_ELEM_WATER" Unit="U_NONE" Min="0" Default="0" Max="1000"/>
    <Flt Name="TEST_ZT_ELEM_MAX_DISPLAY" Fn="FN_TEST_ZT_ELEM_WATER" Unit="U_NONE" Min="0" Default="0" Max="1000"/>
    <Flt Name="TEST_ZT_ELEM_FRONT" Fn="FN_TEST_ZT_ELEM_WATER" Unit="U_INCH" Min="0" Default="0" Max="1000"/>
    <Flt Name="TEST_ZT_ELEM_HANDLES" Fn="FN_TEST_ZT_ELEM_WATER" Unit="U_NONE" Min="0" Default="0" Max="1000"/>
  </Sub>
  <CalcFns><Fn Name="FN_TEST_ZT_ELEM_WATER" Code="TestZtElemWater"/></CalcFns>
)";

// Builds a catalog with the test's outputs and a loose routing element to hold them. Tests store
// incoming elements and counts on it, call RunAll, and read the results with Out.
class ZtIncoming : public ::testing::Test {
protected:
    StormwaterCore catalog{std::string(kElementOutputs) + testenv::kLooseElementHolder};
    testenv::MessageCapture messages;
    CSubObj* element = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        element = StormwaterCore::LooseElement(catalog.StandAloneDesign());
        ASSERT_NE(element, nullptr);
        g_runs = 0;
    }
    /// An incoming element at the index of the element's list, named and with its display index.
    CSubObj* Incoming(const char* pointer, int index, const char* name, int display) {
        CAttr* list = element->GetAttr(pointer, GA_CREATE | GA_BOUND | GA_THIS_ONLY);
        // The list grows to reach the index and is never shrunk, so entries stored earlier stay.
        // Index 0 in an empty list gives a size of 1.
        if (list->GetSize() <= index) list->SetDimSize(index + 1);
        CSubObj* incoming = StormwaterCore::MakeSub(element, pointer, kZtElementType, index);
        StormwaterCore::ReleaseFlowOutputs(incoming);
        incoming->GetAttr("ZT_RRAT_ELEMENT_NAME", GA_CREATE | GA_BOUND | GA_THIS_ONLY)->StoreStr(name, 0);
        incoming->GetAttr("ZT_RRAT_ELEM_LAST_DISPLAY_INDEX", GA_CREATE | GA_BOUND | GA_THIS_ONLY)
            ->SetFloat(display, 0, 0, kVariantInterval, nullptr);
        return incoming;
    }
    void SetOwn(const char* name, double value, int index = 0) {
        CAttr* attr = element->GetAttr(name, GA_CREATE | GA_BOUND | GA_THIS_ONLY);
        // When the values held do not match the attribute's size, it is resized before the value
        // is written at the index.
        if (attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
        attr->SetFloat(value, index, 0, kVariantInterval, nullptr);
    }
    double Out(const char* name) { return StormwaterCore::Param(element, name)->GetFloat(0, 0, kVariantInterval, nullptr); }
    void RunAll() {
        // Asking for one output is enough, since the one function behind it stores the other seven
        // as well.
        StormwaterCore::Param(element, "TEST_ZT_ELEM_WATER_HELD");
        catalog.Run();
    }
};

TEST_F(ZtIncoming, NoIncomingElementsGiveACountAndADisplayIndexOf0) {
    RunAll();
    EXPECT_GE(g_runs, 1);
    EXPECT_EQ(Out("TEST_ZT_ELEM_INCOMING_COUNT"), 0);
    EXPECT_EQ(Out("TEST_ZT_ELEM_INCOMING_NAMES"), 0);
    EXPECT_EQ(Out("TEST_ZT_ELEM_MAX_DISPLAY"), 0);
    EXPECT_NEAR(Out("TEST_ZT_ELEM_WATER_ADDED"), 12 * 0.25, 1e-9);
    // The surface layer ends at 1 in, so a front below 2 in lies in the silt loam.
    EXPECT_GT(Out("TEST_ZT_ELEM_FRONT"), 2) << "the wetting front went into the soil";
    EXPECT_EQ(Out("TEST_ZT_ELEM_HANDLES"), 71) << "every output handle, the element's own";
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.asked.empty()) << messages.asked.front().text;
    EXPECT_NEAR(Out("TEST_ZT_ELEM_WATER_HELD") + Out("TEST_ZT_ELEM_WATER_EXCESS"), Out("TEST_ZT_ELEM_WATER_ADDED"),
                1e-9);
}

TEST_F(ZtIncoming, ADrainElementThatAlsoRunsOffIsCountedTwiceAndNamedOnce) {
    CSubObj* upstream = Incoming("ZT_RRAT_ELEM_INCOMING_RUNOFF_ELEM_PTR", 0, "upstream", 4);
    SetOwn("ZT_RRAT_ELEM_NUM_INCOMING_RUNOFF_ELEM", 1);
    SetOwn("ZT_RRAT_ELEM_INCOMING_RUNOFF_MULT", -2);
    // The same name as the runoff entry but another display index. The entry still adds to the
    // count, yet neither to the names nor to the highest display index, which stays 4 and not 9.
    Incoming("ZT_RRAT_ELEM_INCOMING_DRAIN_ELEM_PTR", 0, "upstream", 9);
    SetOwn("ZT_RRAT_ELEM_NUM_INCOMING_DRAIN_ELEM", 1);
    SetOwn("ZT_RRAT_ELEM_INCOMING_DRAIN_MULT", 0.5);

    // Loads the record directly, outside an engine run, so that its arrays can be checked before
    // the calculation uses it.
    CStarElemIncomingValsObj record;
    int count = 0, names = 0, maxDisplay = 0;
    record.Load(element, count, names, maxDisplay);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(names, 1);
    EXPECT_EQ(maxDisplay, 4) << "the display index of the named entry";
    EXPECT_EQ(record.mults[0], 1) << "a negative runoff multiplier counts as 1";
    EXPECT_EQ(record.mults[1], 0.5);
    EXPECT_EQ(record.isRunoff[0], 1);
    EXPECT_EQ(record.isRunoff[1], 0);
    EXPECT_EQ(record.elems[0], upstream);
    // The first index picks the output and the second the entry: entry 0 is the runoff element,
    // entry 1 the drain element.
    EXPECT_EQ(record.handles[0][0]->GetName(), "ZT_RRAT_ELEM_FULL_RAINFALL_VOL");
    EXPECT_EQ(record.handles[0][1], nullptr) << "a drain element has no rainfall";
    EXPECT_EQ(record.handles[7][1]->GetName(), "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL");
    EXPECT_EQ(record.handles[16][1], nullptr) << "named already: no capture handle of its own";
    EXPECT_EQ(record.handles[7][0]->GetOwnerObj(), upstream) << "the incoming element's own output";

    RunAll();
    EXPECT_EQ(Out("TEST_ZT_ELEM_INCOMING_COUNT"), 2);
    // Two entries and the element's own rain make 3 x 0.25 = 0.75 in a step, 9 in over the twelve
    // steps.
    EXPECT_NEAR(Out("TEST_ZT_ELEM_WATER_ADDED"), 12 * 0.25 * 3, 1e-9);
    EXPECT_NEAR(Out("TEST_ZT_ELEM_WATER_HELD") + Out("TEST_ZT_ELEM_WATER_EXCESS"), Out("TEST_ZT_ELEM_WATER_ADDED"),
                1e-9);

    // The incoming element's switch was a recorded input: toggled through the edit road (an
    // element, though elements hold elements, is as editable as its design), the function runs
    // again.
    const int before = g_runs;
    CAttr* calcDone = upstream->GetAttr("ZT_RRAT_ELEM_CALC_DONE", GA_CREATE | GA_BOUND | GA_THIS_ONLY);
    ASSERT_TRUE(calcDone->CanUserEdit());
    ASSERT_EQ(calcDone->DoCmdSetStr("Yes", 0, 0, -2, nullptr), 1);
    catalog.Run();
    // Only more runs than before are asked for, not exactly one more, as the engine may call the
    // function several times in a run.
    EXPECT_GT(g_runs, before);
    EXPECT_NEAR(Out("TEST_ZT_ELEM_WATER_HELD") + Out("TEST_ZT_ELEM_WATER_EXCESS"), Out("TEST_ZT_ELEM_WATER_ADDED"),
                1e-9);
}

}  // namespace
