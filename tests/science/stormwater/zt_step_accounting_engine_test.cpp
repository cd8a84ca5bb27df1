// The step accounting through the engine: a calculation function of the test's own on a
// routing element runs a hand-built profile (an open surface over silt loam over a no-flow
// restrictive layer) through a 1 in type II storm with the wetting-column operations and the
// step accounting, writing the element's per-step outputs once per run. The rain balances
// against interception, runoff, deep infiltration and the water the layers gained; an edit
// of the test's area input through the edit road runs it again with every series changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_hyetograph.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_step_accounting.h"
#include "science/stormwater/zt_wetting_columns.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

// The storm below is built with 24 and 2, so it has 24 / 2 = 12 steps. The loop reads the
// cumulative depth at step and step + 1, so the hyetograph must hold at least kSteps + 1 = 13
// entries.
constexpr int kSteps = 12;
// Counts the calls of the calculation function. The test compares the count before and after the
// edit to show that one edit causes exactly one more run.
int g_runs = 0;
// Volume in ft3 that the layers gained over the last run. It closes the water balance and is
// written to TEST_ZT_ACC_GAINED.
double g_gained = 0;

/// Surface 0-1 in (open), silt loam 1-40 in, a restrictive no-flow layer 40-50 in.
void Profile(CZtInfilAreaLayersObj& layers) {
    layers.SetLayerCount(3);
    const double tops[] = {0, 1, 40}, bottoms[] = {1, 40, 50};
    // Water contents per inch of layer. For the silt loam, 39 in thick, they give a saturated
    // store of 19.539 in, a field capacity of 11.076 in and a starting content of 5.265 in.
    const double sat[] = {1, 0.501, 0.45}, fc[] = {0, 0.284, 0.4}, start[] = {0, 0.135, 0.3};
    for (int j = 0; j < 3; ++j) {
        const double thickness = bottoms[j] - tops[j];
        layers.layerTop[j] = tops[j];
        layers.layerBottom[j] = bottoms[j];
        layers.layerThickness[j] = thickness;
        layers.voidStore[j] = sat[j] * thickness;
        layers.fcStore[j] = fc[j] * thickness;
        layers.minStore[j] = start[j] * thickness;
        // The layers start at their minimum store, so the water gained later is measured from 0 +
        // 5.265 + 3 = 8.265 in.
        layers.waterTotal[j] = layers.minStore[j];
    }
    layers.isVoidLayer[0] = 1;
    // Intake parameters are given for layer 1 alone: layer 0 is open and layer 2 lets no flow
    // through.
    layers.intakeExp[1] = 0.458;
    layers.intakeCoef[1] = 0.008302;
    layers.basicIntake[1] = 0.0006161;
    layers.suction[1] = 0.547244094;
    layers.isRestrictive[2] = 1;
    layers.noFlowLayer[2] = 1;
    // Comes last, once the tops, thicknesses and stores of all three layers are in place.
    layers.DeriveFractions();
}

// One run of the element: each step splits the rain, puts the net part on top of the profile,
// moves the wetting columns, rereads the layer water from their positions and hands the step's
// water to the accounting. The series are written once, after the last step.
int TestZtAccounting(CAttr*, CSubObj* element) {
    ++g_runs;
    const CStarElemTimeAreaAffectedsObj affecteds;
    CStarElemIncomingValsObj incoming;
    int count = 0, names = 0, maxDisplay = 0;
    incoming.Load(element, count, names, maxDisplay);

    CElementValsObj elem;
    Profile(elem.ownLayers);
    CZtInfilAreaLayersObj& layers = elem.ownLayers;
    // The area is a parameter of the object that owns the element, not of the element itself. It
    // is the input that the test edits.
    elem.area = ValueOr(GetParam("TEST_ZT_ACC_AREA", element->GetOwnerAttr()->GetOwnerObj()), 0, "U_FT2", 0);
    elem.hasSurfUnit = 1;
    elem.interceptDepth = 0.05;
    elem.firstSoilLayer = 1;
    elem.lastSurfStoreLayer = 0;
    elem.restrictLayer = 2;
    // Factor from inches over the footprint to ft3. An area of 1200 ft2 gives 1200 / 12 = 100 ft3
    // per inch.
    const double e = ZtFootprintFactor(elem);

    ZtHyetograph event;
    ZtBuildTypeII(1.0, 24, 2, event);
    CZtStepSeries series;
    series.Start(kSteps, layers.numLayers);
    ZtRainState rain;
    ZtTracerState tracers;
    ZtStepOutflow outflow;
    // Must be summed before the loop, because each step overwrites waterTotal.
    double heldBefore = 0;
    for (int j = 0; j < layers.numLayers; ++j) heldBefore += layers.waterTotal[j];
    int numCols = 0;
    double firstPass = 0, extra = 0, excessSoFar = 0;
    for (int step = 0; step < kSteps; ++step) {
        // The hyetograph holds cumulative depths, so the rain of one step is the difference of two
        // neighbours.
        const double p = event.depth[step + 1] - event.depth[step];
        // The last argument caps the first-flush total at 0.5 in. The rain state is kept outside
        // the loop because the cap and the interception depth apply to the whole storm, not to a
        // step.
        const ZtRainSplit split = PartitionRainfall(series, elem, rain, step, p, 0.5, 1.0, 0.5);
        ZtStepWater water;
        water.layerFlow.assign(layers.numLayers, 0.0);
        // Snapshot of the water at the start of the step. It has to be taken before the layers are
        // updated further down, since the accounting needs the old contents beside the step's
        // flows.
        for (int j = 0; j < layers.numLayers; ++j) water.startWater.push_back(layers.waterTotal[j]);
        water.netRain = split.net;

        elem.stepIndex = step;
        elem.stepDone = 1;
        // The new marks are cleared and the columns saved before any water is added, so the saved
        // copy shows the state at the start of the step.
        for (int i = 0; i < numCols; ++i) elem.cols.isNew[i] = 0;
        CElemWCValsObj::CopyTo(elem.cols, elem.savedCols);
        // The split gives volumes, while the columns work in inches: 10 ft3 over a factor of 100
        // is 0.1 in. The test on e avoids a division by 0 when the area is 0.
        double depth = e > 0 ? split.net / e : 0;
        bool drainMet = false;
        AddWaterAtTop(elem, true, 0, numCols, 0, depth, drainMet);
        CFloatArray flow(layers.numLayers);
        for (int i = numCols - 1; i >= 0; --i) {
            // Has to run first for each column, as the intake time below is looked up from the
            // rate limit.
            ColumnRateLimit(elem, i);
            const int bottom = elem.cols.bottomLayer[i];
            // The intake curve is entered at the time where its rate equals the column's limit.
            // What the column could take in this step is then the curve's depth 120 minutes later
            // less its depth now.
            const double t = IntakeTimeForRate(layers, bottom, elem.cols.rateLimit[i]);
            elem.cols.oppTime[i] = t;
            const double wanted = IntakeDepth(layers, bottom, t + 120) - IntakeDepth(layers, bottom, t);
            std::string limit;
            // The depth from the curve is only a wish; the limited advance is what is stored.
            // Every column needs its move set before MoveColumns is called.
            elem.cols.stepMove[i] =
                LimitColumnAdvance(elem, numCols, limit, wanted, elem.cols.zTop[i], elem.cols.zBot[i], i);
        }
        // The 120 minutes here must match those used for the wanted depth above and the 2 h step
        // given to FinishStep.
        MoveColumns(elem, flow, -1, outflow, -1, -1, "", -1, 120, numCols);
        for (int j = 0; j < layers.numLayers; ++j) {
            water.layerFlow[j] = flow[j];
            // The layer water is worked out afresh from the column positions after the move, not
            // by adding flows to the old value. A mismatch between the two would therefore show up
            // in the balance.
            layers.waterTotal[j] = LayerWaterDepth(elem, j, "ELEM_TOTAL");
        }
        // The outflow object lives through all steps and its surface excess is a running total.
        // The step's share is the growth since the last step: totals of 0.1 and then 0.25 give
        // 0.15.
        water.surfaceExcess = outflow.surfaceExcess - excessSoFar;
        excessSoFar = outflow.surfaceExcess;
        // Largest number of columns present at once so far, which can be more than the number left
        // at the end.
        elem.cols.maxCount = std::max(elem.cols.maxCount, numCols);
        // The comparison with kSteps - 1 marks the last step.
        FinishStep(series, elem, water, split, {}, tracers, 0, 0, true, step == kSteps - 1, false, 2, step, extra);
        // Follows FinishStep because it records the capture total, which the tracer accounting of
        // the step may have raised.
        WriteStepLayerOutputs(series, elem, incoming, tracers.captureTotal, true, step, firstPass);
    }
    double heldAfter = 0;
    for (int j = 0; j < layers.numLayers; ++j) heldAfter += layers.waterTotal[j];
    g_gained = (heldAfter - heldBefore) * e;
    // The single | evaluates both sides, so the gained volume is written whatever the first call
    // returns. With || a nonzero result would skip it.
    return WriteColumnOutputs(series, affecteds, elem.cols, firstPass, maxDisplay, extra, true) |
           WriteEvery(FnOutput("TEST_ZT_ACC_GAINED", element), g_gained, nullptr);
}

ORVIX_REGISTER_FN(TestZtAccounting);

// Puts the area on the design object and the gained volume on the element. The Fn of the gained
// volume names the calculation, and the Code must match the function name registered above.
constexpr const char* kElementParts = R"(<Sub Name="ZT_INFIL_OBJ">
    <Flt Name="TEST_ZT_ACC_AREA" Unit="U_FT2" Min="0" Default="1200" Max="1000000"/>
  </Sub>
  <Sub Name="ZT_RRAT_ELEMENT_OBJ">
    <Flt Name="TEST_ZT_ACC_GAINED" Fn="FN_TEST_ZT_ACC" Unit="U_FT3" Min="-1000000" Default="0" Max="1000000"/>
  </Sub>
  <CalcFns><Fn Name="FN_TEST_ZT_ACC" Code="TestZtAccounting"/></CalcFns>
)";

class ZtAccountingEngine : public ::testing::Test {
protected:
    StormwaterCore catalog{std::string(kElementParts) + testenv::kLooseElementHolder};
    testenv::MessageCapture messages;
    CSubObj* element = nullptr;
    CSubObj* design = nullptr;

    // Finds the loose element in the stand-alone design and checks that its owner is the object
    // type on which the area is declared; otherwise the later edit would have no target.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        element = StormwaterCore::LooseElement(catalog.StandAloneDesign());
        ASSERT_NE(element, nullptr);
        design = element->GetOwnerAttr()->GetOwnerObj();
        ASSERT_EQ(design->GetName(), "ZT_INFIL_OBJ");
        // The number-of-values attribute sets how many steps the element's arrays have, so it is
        // sized before any run.
        CAttr* steps = element->GetAttr("ZT_RRAT_ELEMENT_NUM_VALS", GA_CREATE | GA_BOUND | GA_THIS_ONLY);
        steps->SetDimSize(kSteps);
        FnIndexFromOne(steps);
        // The counter is global and would otherwise carry the runs of an earlier test into this
        // one.
        g_runs = 0;
    }
    CAttr* Own(const char* name) { return element->GetAttr(name, GA_CREATE | GA_BOUND | GA_THIS_ONLY); }
    // The range 0 to -1 covers the whole array, and the sum is in ft3.
    double Sum(const char* name) { return CFloat::SumRangeInFt3(Own(name), 0, -1); }
    void Run() {
        StormwaterCore::Param(element, "TEST_ZT_ACC_GAINED");
        catalog.Run();
    }
};

TEST_F(ZtAccountingEngine, TheRainBalancesAndAnEditedAreaRunsItAgain) {
    Run();
    // Asks for at least one run, not exactly one, because the later check counts from whatever
    // number is reached here.
    ASSERT_GE(g_runs, 1);
    const char* perStep[] = {"ZT_RRAT_ELEM_FULL_RAINFALL_VOL", "ZT_RRAT_ELEM_FULL_INTERCEPT_VOL",
                             "ZT_RRAT_ELEM_FULL_SURF_INFIL_VOL",
                             "ZT_RRAT_ELEM_TOTAL_FULL_DEEP_STORAGE_VOL"};
    for (const char* name : perStep) EXPECT_EQ(Own(name)->GetSize(), kSteps) << name;
    const double rain = Sum("ZT_RRAT_ELEM_FULL_RAINFALL_VOL");
    // The storm's first twelve steps over 1200 ft2.
    ZtHyetograph event;
    ZtBuildTypeII(1.0, 24, 2, event);
    const double depth = event.depth[kSteps] - event.depth[0];
    EXPECT_GT(depth, 0.9);
    // 1200 ft2 / 12 = 100 ft3 per inch of rain.
    EXPECT_NEAR(rain, depth * 100, 1e-6);
    // Only water that leaves the element belongs in this sum. Surface infiltration is left out
    // because it merely passes from the surface into the soil, where it is already part of the
    // gain or the deep infiltration.
    const double out = Sum("ZT_RRAT_ELEM_FULL_INTERCEPT_VOL") + Sum("ZT_RRAT_ELEM_FULL_RUNOFF_VOL") +
                       Sum("ZT_RRAT_ELEM_FULL_DISCHARGE_VOL") + Sum("ZT_RRAT_ELEM_FULL_DEEP_INFIL_VOL") +
                       Sum("ZT_RRAT_ELEM_FULL_REUSE_VOL");
    const double gained = StormwaterCore::Param(element, "TEST_ZT_ACC_GAINED")->GetFloat(0, 0, kVariantInterval, "U_FT3");
    // 0.05 in x 100 = 5 ft3 for the storm as a whole. Taking the capacity anew in each step would
    // give more.
    EXPECT_NEAR(Sum("ZT_RRAT_ELEM_FULL_INTERCEPT_VOL"), 0.05 * 100, 1e-6) << "the interception depth, once";
    EXPECT_NEAR(rain, out + gained, 0.001 * rain) << "out " << out << " gained " << gained;
    EXPECT_GT(gained, 0);
    EXPECT_GT(Sum("ZT_RRAT_ELEM_FULL_SURF_INFIL_VOL"), 0);

    // The area through the edit road: the next engine run recomputes every series.
    std::vector<std::vector<double>> before;
    // The values are copied, because the next run rewrites the arrays that Own returns.
    for (const char* name : perStep) before.push_back(std::vector<double>(
        static_cast<CFloat*>(Own(name))->Values().begin(), static_cast<CFloat*>(Own(name))->Values().end()));
    std::vector<uint64_t> versions;
    for (const char* name : perStep) versions.push_back(Own(name)->ValueVersion());
    const int runs = g_runs;
    ASSERT_EQ(StormwaterCore::Param(design, "TEST_ZT_ACC_AREA")->DoCmdSetStr("2400", 0, 0, -2, nullptr), 1);
    catalog.Run();
    // Exactly one more run: a second would mean that the run's own outputs had set it off again.
    EXPECT_EQ(g_runs, runs + 1);
    for (size_t k = 0; k < std::size(perStep); ++k)
        EXPECT_EQ(Own(perStep[k])->ValueVersion(), versions[k] + 1) << perStep[k] << ": one change told per array";
    // Absolute differences are summed so that rises and falls within a series cannot cancel out.
    for (size_t k = 0; k < std::size(perStep); ++k) {
        const CFloatArray& now = static_cast<CFloat*>(Own(perStep[k]))->Values();
        double changed = 0;
        for (int i = 0; i < now.GetSize(); ++i) changed += std::fabs(now[i] - before[k][i]);
        EXPECT_GT(changed, 0) << perStep[k];
    }
    // The doubled area gives 2400 / 12 = 200 ft3 per inch.
    EXPECT_NEAR(Sum("ZT_RRAT_ELEM_FULL_RAINFALL_VOL"), depth * 200, 1e-6);
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(messages.asked.empty()) << messages.asked.front().text;
}

/// An element of the design's table that passes on the flows of the elements it lists.
class ZtPassThroughEngine : public ZtAccountingEngine {
protected:
    /// Sized steps on an element of the table.
    static void Steps(CSubObj* object, int steps) {
        CAttr* count = object->GetAttr("ZT_RRAT_ELEMENT_NUM_VALS", GA_CREATE | GA_BOUND | GA_THIS_ONLY);
        count->SetDimSize(steps);
        FnIndexFromOne(count);
    }
    static void Store(CSubObj* object, const char* name, const std::vector<double>& values) {
        CAttr* attr = object->GetAttr(name, GA_CREATE | GA_BOUND | GA_THIS_ONLY);
        // Brings the array to its full size before values are set by index. The element's steps
        // must be sized before its series are stored.
        if (attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
        for (size_t i = 0; i < values.size(); ++i) attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, nullptr);
    }
    // Creates an element of two steps under the given pointer attribute. The count and the
    // multiplier go on the receiving element, not on the new one.
    CSubObj* Incoming(const char* pointer, const char* number, const char* mult, double m, const char* name) {
        CSubObj* other = StormwaterCore::MakeSub(element, pointer, kZtElementType, 0);
        StormwaterCore::ReleaseFlowOutputs(other);
        other->GetAttr("ZT_RRAT_ELEMENT_NAME", GA_CREATE | GA_BOUND | GA_THIS_ONLY)->StoreStr(name, 0);
        Steps(other, 2);
        Store(element, number, {1});
        Store(element, mult, {m});
        return other;
    }
};

TEST_F(ZtPassThroughEngine, IncomingFlowsSumTimesTheirMultipliers) {
    CSubObj* up = Incoming("ZT_RRAT_ELEM_INCOMING_RUNOFF_ELEM_PTR", "ZT_RRAT_ELEM_NUM_INCOMING_RUNOFF_ELEM",
                           "ZT_RRAT_ELEM_INCOMING_RUNOFF_MULT", 2, "up");
    CSubObj* drain = Incoming("ZT_RRAT_ELEM_INCOMING_DRAIN_ELEM_PTR", "ZT_RRAT_ELEM_NUM_INCOMING_DRAIN_ELEM",
                              "ZT_RRAT_ELEM_INCOMING_DRAIN_MULT", 0.5, "drain");
    Store(up, "ZT_RRAT_ELEM_FULL_RAINFALL_VOL", {10, 20});
    Store(up, "ZT_RRAT_ELEM_FULL_RUNOFF_VOL", {4, 6});
    Store(up, "ZT_RRAT_ELEM_FULL_INFLOW_VOL", {1, 1});
    Store(up, "ZT_RRAT_ELEM_1ST_FLUSH_RUNOFF_VOL", {1, 2});
    Store(up, "ZT_RRAT_ELEM_CUMMUL_CAPTURE_VOL", {3, 5});
    Store(up, "ZT_RRAT_ELEM_POT_STORAGE_VOL", {7});
    Store(drain, "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL", {8, 12});
    Store(drain, "ZT_RRAT_ELEM_FULL_DEEP_INFIL_VOL", {2, 0});
    Store(drain, "ZT_RRAT_ELEM_CUMMUL_CAPTURE_VOL", {4, 4});

    CStarElemIncomingValsObj incoming;
    int count = 0, names = 0, maxDisplay = 0;
    incoming.Load(element, count, names, maxDisplay);
    ASSERT_EQ(count, 2);
    CZtStepSeries series;
    series.Start(2, 0);
    // Both modes write into the same series, so the second pass also shows that old values are
    // replaced and not added to.
    for (const bool downstream : {false, true}) {
        SCOPED_TRACE(downstream ? "downstream" : "offsite");
        const ZtPassThrough out = ZtRratElemPassThroughFlows(series, incoming, 81, downstream, false, 10);
        EXPECT_EQ(out.cnVal, 81);
        EXPECT_NEAR(out.potStorage, 14, 1e-9);
        EXPECT_NEAR(series.Get("ZT_RRAT_ELEM_FULL_RAINFALL_VOL", 1), 40, 1e-9) << "runoff elements only";
        // 8 + 4 = 12: the discharge of the drain element arrives here as runoff, which is why this
        // element's own discharge stays 0 below.
        EXPECT_NEAR(series.Get("ZT_RRAT_ELEM_FULL_RUNOFF_VOL", 0), 2 * 4 + 0.5 * 8, 1e-9);
        EXPECT_NEAR(series.Get("ZT_RRAT_ELEM_FULL_DEEP_INFIL_VOL", 0), 1, 1e-9);
        EXPECT_NEAR(series.Get("ZT_RRAT_ELEM_1ST_FLUSH_RUNOFF_VOL", 1), 4, 1e-9);
        // Offsite, the inflow of step 1 is the runoff and drain flow received, 12 + 6 = 18.
        // Downstream it is the upstream element's own inflow times its multiplier, 1 x 2 = 2.
        EXPECT_NEAR(series.Get("ZT_RRAT_ELEM_FULL_INFLOW_VOL", 1), downstream ? 2 : 2 * 6 + 0.5 * 12, 1e-9);
        EXPECT_NEAR(series.Get("ZT_RRAT_ELEM_CUMMUL_CAPTURE_VOL", 1), 2 * 5 + 0.5 * 4, 1e-9);
        EXPECT_EQ(series.Get("ZT_RRAT_ELEM_CAPTURE_VOL", 1), 0);
        EXPECT_EQ(series.Get("ZT_RRAT_ELEM_FULL_DISCHARGE_VOL", 1), 0);
    }

    // Without incoming elements: no curve number and no flows.
    CStarElemIncomingValsObj none;
    // A leftover value, to show that the call clears the series even when nothing flows in.
    series.Set("ZT_RRAT_ELEM_FULL_SURF_INFIL_VOL", 0, 5);
    const ZtPassThrough alone = ZtRratElemPassThroughFlows(series, none, 81, false, false, 10);
    // The curve number passed in, 81, is not handed back when there are no incoming elements.
    EXPECT_EQ(alone.cnVal, -1.0e8);
    EXPECT_EQ(series.Get("ZT_RRAT_ELEM_FULL_RUNOFF_VOL", 0), 0);
    EXPECT_EQ(series.Get("ZT_RRAT_ELEM_FULL_SURF_INFIL_VOL", 0), 0);
}

TEST_F(ZtPassThroughEngine, ANonFiniteValueIsStoredAsTheNoValue) {
    Steps(element, 3);
    CStarElemTimeAreaAffectedsObj affecteds;  // outside a run: every handle set here
    // Every handle is filled, not just the runoff tested here, since Write works on the whole set.
    for (int i = 0; i < kZtTimeAreaHandles; ++i)
        affecteds.handles[i] =
            element->GetAttr(CStarElemTimeAreaAffectedsObj::Name(i), GA_CREATE | GA_BOUND | GA_THIS_ONLY);
    messages.asked.clear();
    CZtStepSeries series;
    series.Start(3, 0);
    series.Set("ZT_RRAT_ELEM_FULL_RUNOFF_VOL", 0, 2);
    series.Set("ZT_RRAT_ELEM_FULL_RUNOFF_VOL", 1, std::numeric_limits<double>::quiet_NaN());
    series.Set("ZT_RRAT_ELEM_FULL_RUNOFF_VOL", 2, std::numeric_limits<double>::infinity());
    // Three cases in one series: a plain 2, a NaN and an infinity. The bad values must neither
    // throw nor disturb the good one beside them.
    EXPECT_NO_THROW(EXPECT_GT(series.Write(affecteds), 0));
    CAttr* runoff = Own("ZT_RRAT_ELEM_FULL_RUNOFF_VOL");
    EXPECT_EQ(runoff->GetFloat(0, 0, kVariantInterval, nullptr), 2);
    EXPECT_EQ(runoff->GetFloat(1, 0, kVariantInterval, nullptr), kNoValueFloat);
    EXPECT_EQ(runoff->GetFloat(2, 0, kVariantInterval, nullptr), kNoValueFloat);
}

}  // namespace
