// The step accounting of an element run on hand-built elements: the rain split, the water a
// layer holds by the column positions, the combined treatment rule, the step and tracer
// volumes (checked against hand calculations), the end of a limitations design, the cleared
// step, growing column tables and the peak rate.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/util/exceptions.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_step_accounting.h"
#include "science/stormwater/zt_wetting_columns.h"

namespace {

/// A profile of layers given by their bottoms (in) with saturated, field-capacity and
/// starting contents per inch; layer 0 is the surface from 0 to its bottom.
void BuildLayers(CZtInfilAreaLayersObj& layers, const std::vector<double>& bottoms, double sat = 0.5,
                 double fc = 0.3, double start = 0.1) {
    // The bottoms must ascend, since each layer starts where the one before ends. With {1, 11, 21}
    // the thicknesses are 1, 10 and 10, so layer 1 stores 5 in at saturation, 3 at field capacity
    // and 1 at the start.
    const int n = static_cast<int>(bottoms.size());
    layers.SetLayerCount(n);
    double top = 0;
    for (int j = 0; j < n; ++j) {
        const double th = bottoms[j] - top;
        layers.layerTop[j] = top;
        layers.layerBottom[j] = bottoms[j];
        layers.layerThickness[j] = th;
        layers.voidStore[j] = sat * th;
        layers.fcStore[j] = fc * th;
        // The water total is not set here; tests that need held water set it themselves.
        layers.minStore[j] = start * th;
        top = bottoms[j];
    }
    layers.DeriveFractions();
}

/// An element of 12 ft2 (both factors 1), surface layer 0-1 in, soil 1-11 in, last layer
/// 11-21 in.
struct Element {
    CElementValsObj elem;
    CZtStepSeries series;
    Element() {
        BuildLayers(elem.ownLayers, {1, 11, 21});
        elem.ownLayers.numLayers = 3;
        // With factors of 1, a depth in inches and its volume in ft3 are the same number, so the
        // expected values below need no conversion.
        elem.area = 12;
        elem.hasSurfUnit = 1;
        elem.lastSurfStoreLayer = 0;
        elem.firstSoilLayer = 1;
        elem.restrictLayer = 2;
        // Four steps and three layers, so step indexes run from 0 to 3 unless a test starts the
        // series again.
        series.Start(4, 3);
    }
    CZtInfilAreaLayersObj& layers() { return elem.ownLayers; }
};

// A step without any flow. It copies the layer water as it stands, so it must be called after a
// test has set waterTotal.
ZtStepWater StillWater(const CZtInfilAreaLayersObj& layers) {
    ZtStepWater water;
    water.layerFlow.assign(layers.numLayers, 0.0);
    for (int j = 0; j < layers.numLayers; ++j) water.startWater.push_back(layers.waterTotal[j]);
    return water;
}

TEST(ZtStepAccounting, RainfallSplitsIntoInterceptionFirstFlushFirstInchAndHotspot) {
    // In the first case 0.1 in of the 0.3 in interception is already used, so 0.2 in x 2 = 0.4 is
    // held back and 1.0 - 0.4 = 0.6 goes on. In the third, the cap of 0.2 in allows 0.2 x 2 = 0.4
    // of first flush. The limitations case gives 0.01 x 30 x 2 = 0.6 of rain.
    struct Case {
        const char* what;
        double p, q, intercept, m, e1, cap;
        bool hotspot, limitations, surface;
        double rain, interceptVol, firstFlush, firstInch, hotspotVol;
    };
    // s = 24 / 12 = 2.
    const Case cases[] = {
        {"interception takes the remaining capacity", 0.5, 0.1, 0.3, 1.0, 1.0, 10, false, false, true, 1.0, 0.4, 0.6,
         0.6, 0},
        {"interception takes all of a small rain", 0.1, 0.0, 0.3, 1.0, 1.0, 10, false, false, true, 0.2, 0.2, 0, 0, 0},
        {"the first-flush total is capped", 0.5, 0.0, 0.0, 1.0, 1.0, 0.2, false, false, true, 1.0, 0, 0.4, 1.0, 0},
        {"a hotspot unit keeps interception in its share", 0.5, 0.7, 0.9, 1.0, 1.0, 10, true, false, true, 1.0, 0.4,
         0.6, 0.6, 0.6},
        {"a limitations design takes 30 times the rain", 0.01, 0.0, 0.0, 1.0, 0.0, 10, false, true, true, 0.6, 0, 0,
         0, 0},
        {"no rain surface", 0.5, 0.0, 0.3, 1.0, 1.0, 10, false, false, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Element el;
        // The rain falls on 24 ft2 while the element's footprint stays at 12 ft2, so a mix-up of
        // the two factors would change the results.
        el.elem.surfArea = 24;
        el.elem.interceptDepth = c.intercept;
        el.elem.hasSurfUnit = c.surface;
        el.elem.unitSpecial = c.hotspot ? "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_HOTSPOT" : "";
        el.elem.initType = c.limitations ? "ZT_DESIGN_INIT_TYPE_LIMITATIONS" : "";
        ZtRainState state;
        // Rain that fell before this step; it has already used up part of the interception depth.
        state.cumRain = c.q;
        // Marker values that show which series the call writes: without a rain surface the 99
        // stays in the rainfall, while the interception becomes 0.
        el.series.Set("ZT_RRAT_ELEM_FULL_RAINFALL_VOL", 1, 99);
        el.series.Set("ZT_RRAT_ELEM_FULL_INTERCEPT_VOL", 1, 99);
        const ZtRainSplit split = PartitionRainfall(el.series, el.elem, state, 1, c.p, c.m, c.e1, c.cap);
        EXPECT_NEAR(split.rain, c.rain, 1e-9);
        EXPECT_NEAR(split.intercept, c.interceptVol, 1e-9);
        EXPECT_NEAR(split.firstFlush, c.firstFlush, 1e-9);
        EXPECT_NEAR(split.firstInch, c.firstInch, 1e-9);
        EXPECT_NEAR(split.hotspot, c.hotspotVol, 1e-9);
        EXPECT_NEAR(el.series.Get("ZT_RRAT_ELEM_FULL_INTERCEPT_VOL", 1), c.interceptVol, 1e-9);
        // Without a rain surface nothing but the interception is stored.
        EXPECT_NEAR(el.series.Get("ZT_RRAT_ELEM_FULL_RAINFALL_VOL", 1), c.surface ? c.rain : 99, 1e-9);
        // The running total is in inches like the cap, not a volume.
        EXPECT_LE(state.firstFlushTotal, c.cap);
    }
}

TEST(ZtStepAccounting, TheFirstFlushTotalNeverPassesItsCapOverManySteps) {
    Element el;
    ZtRainState state;
    double total = 0;
    // One state serves all four steps, and the cap holds only because of that. The rain goes on to
    // 4 x 0.3 = 1.2 in while the first flush stops at 0.5.
    for (int step = 0; step < 4; ++step) total += PartitionRainfall(el.series, el.elem, state, step, 0.3, 2.0, 1.0, 0.5).firstFlush;
    EXPECT_NEAR(total, 0.5, 1e-12);
    EXPECT_NEAR(state.cumRain, 1.2, 1e-12);
}

TEST(ZtStepAccounting, LayerWaterByTheColumnPositions) {
    Element el;
    CZtInfilAreaLayersObj& layers = el.layers();
    layers.isRestrictive[2] = 1;
    int n = 0;
    // Layer 1 (1-11) wholly above the deepest wetting, layer 2 (11-21) wholly below.
    el.elem.deepestWet = 15;
    EXPECT_NEAR(LayerWaterDepth(el.elem, 1, "ELEM_TOTAL"), layers.fcStore[1], 1e-12);
    // The wetting ends above the layer's top at 1 in, so the layer still holds its starting 0.1 x
    // 10 = 1 in.
    el.elem.deepestWet = 0.5;
    EXPECT_NEAR(LayerWaterDepth(el.elem, 1, "ELEM_TOTAL"), layers.minStore[1], 1e-12);
    // This measure counts only the water above the starting content, and there is none yet.
    EXPECT_NEAR(LayerWaterDepth(el.elem, 1, "ELEM_MIN"), 0, 1e-12);
    // Half wetted: fc over the top half, the starting content below.
    el.elem.deepestWet = 6;
    EXPECT_NEAR(LayerWaterDepth(el.elem, 1, "ALL_TOTAL"), 0.5 * 3 + 0.5 * 1, 1e-12);
    // Nothing in the layer is above field capacity, so the measure is 0; the drier lower half does
    // not make it negative.
    EXPECT_EQ(LayerWaterDepth(el.elem, 1, "ALL_FC"), 0);
    // A column filling the layer.
    InsertColumn(el.elem, n, 1, 1, 1, 0);
    // The column now spans the layer from 1 to 11 in, and saturation, 0.5 x 10 = 5 in, replaces
    // the field-capacity reckoning.
    el.elem.cols.zBot[0] = 11;
    EXPECT_NEAR(LayerWaterDepth(el.elem, 1, "ELEM_TOTAL"), layers.voidStore[1], 1e-12);
    // Standing water above the surface counts in layer 0.
    el.elem.cols.zTop[0] = -0.4;
    el.elem.cols.topLayer[0] = 0;
    EXPECT_NEAR(LayerWaterDepth(el.elem, 0, "ELEM_TOTAL"), 0.4 + layers.voidStore[0], 1e-12);
    // The restrictive layer holds nothing by the "SCM_" measures.
    el.elem.deepestWet = 30;
    EXPECT_EQ(LayerWaterDepth(el.elem, 2, "SCM_TOTAL"), 0);
    EXPECT_NEAR(LayerWaterDepth(el.elem, 2, "ELEM_TOTAL"), layers.fcStore[2], 1e-12);
    // Three layers allow indexes 0 to 2; a larger one throws.
    EXPECT_THROW(LayerWaterDepth(el.elem, 3, "ELEM_TOTAL"), CInvalidArgException);
}

TEST(ZtStepAccounting, TheCombinedTreatmentRule) {
    struct Case {
        double h, o, expected;
    };
    // The result equals h when o is 0 or when h is not above o. Otherwise it drops far below h:
    // 0.8 with o at 0.1 gives 0.055. The rows with h at or just below 1 check that the rule stays
    // finite there.
    const Case cases[] = {{0.8, 0, 0.8},   {0.8, 0.1, 0.055}, {0.8, 0.5, 0.175}, {0.5, 0.8, 0.5},
                          {1, 0.3, 0.105}, {1, 1, 1},         {0, 0.8, 0},       {0.99995, 0.3, 0.105}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.h << " o " << c.o);
        // The arguments are o first and then h, the reverse of the order in the table.
        EXPECT_NEAR(ZtCombinedTreatment(c.o, c.h), c.expected, 1e-9);
        EXPECT_TRUE(std::isfinite(ZtCombinedTreatment(c.o, c.h)));
    }
}

TEST(ZtStepAccounting, TheStepTreatmentFractionWeighsRunoffAndDrainInflows) {
    struct Case {
        const char* what;
        // In the last case the runoff inflow keeps 0.8, and the drain inflow, already treated by
        // half, gets 0.175. Weighted by volume this is (8 + 5.25) / 40 = 0.33125.
        double surf, sub;
        std::vector<int> runoff;
        std::vector<double> volumes, fractions;
        double frac, surfOut, subOut;
    };
    const Case cases[] = {
        {"untreated runoff gets the own fraction", 0.8, 0, {1}, {10}, {0}, 0.8, 0.8, 0},
        {"mostly untreated runoff", 0.8, 0, {1}, {10}, {0.1}, 0.055, 0.055, 0},
        {"no incoming volume", 0.8, 0.5, {1, 0}, {0, 0}, {0.5, 0.5}, 0, 0.8, 0.5},
        {"the drain side alike", 0, 0.8, {0}, {10}, {0.5}, 0.175, 0, 0.175},
        {"both sides weighted by volume", 0.8, 0.8, {1, 0}, {10, 30}, {0, 0.5}, (0.8 * 10 + 0.175 * 30) / 40, 0.8,
         0.175},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Element el;
        el.elem.treatMethod = 1;
        el.elem.treatFracSurf = c.surf;
        el.elem.treatFracSub = c.sub;
        CStarElemIncomingValsObj incoming;
        // Each entry tells the side of one incoming element: 1 for runoff, 0 for drain. The
        // volumes and fractions run in the same order.
        for (int r : c.runoff) incoming.isRunoff.Add(r);
        // Starting values outside the range of a fraction, so an output left unwritten fails the
        // check. Without incoming volume the series gets 0, but these two still return the
        // element's own fractions.
        double surf = -1, sub = -1;
        EXPECT_EQ(WriteTreatmentFrac(el.series, el.elem, incoming, c.volumes, c.fractions, 2, surf, sub), 0);
        EXPECT_NEAR(el.series.Get("ZT_RRAT_ELEM_TREATMENT_FRAC", 2), c.frac, 1e-9);
        EXPECT_NEAR(surf, c.surfOut, 1e-9);
        EXPECT_NEAR(sub, c.subOut, 1e-9);
    }
}

TEST(ZtStepAccounting, TheRestrictiveLayerVolumeAndTheDeepSums) {
    for (const bool noFlow : {true, false}) {
        SCOPED_TRACE(noFlow ? "no-flow last layer" : "flowing last layer");
        Element el;
        CZtInfilAreaLayersObj& layers = el.layers();
        // The flag decides where the last layer's water is counted. With no flow, its 2 in above
        // field capacity join the 1 in of layer 1 for a deep storage of 3, and the total is 4 + 5
        // = 9. With flow, the 2 in go to the restrictive-layer series and the total is 4.
        layers.noFlowLayer[2] = noFlow;
        layers.waterTotal[0] = 0.25;
        layers.waterTotal[1] = 4;  // fc 3
        layers.waterTotal[2] = 5;  // fc 3
        ZtStepWater water = StillWater(layers);
        water.layerFlow[1] = 0.5;
        water.surfaceExcess = 0.1;
        water.runonUnfit = 0.2;
        water.deepInfil = 0.3;
        // Comes back as the first soil layer; the surface layer's 0.25 is stored as depression
        // storage instead.
        int firstDeep = -1;
        EXPECT_NEAR(WriteStepVolumes(el.series, el.elem, water, 0, firstDeep), 0.3, 1e-12);
        EXPECT_EQ(firstDeep, 1);
        EXPECT_NEAR(el.series.Get("ZT_RRAT_ELEM_FULL_SURF_DEPR_STORE_VOL", 0), 0.25, 1e-12);
        EXPECT_NEAR(el.series.Get("ZT_RRAT_ELEM_FULL_RESTRICT_LAYER_STORAGE_VOL", 0), noFlow ? 0 : 2, 1e-12);
        EXPECT_NEAR(el.series.Get("ZT_RRAT_ELEM_FULL_DEEP_STORAGE_VOL", 0), noFlow ? 3 : 1, 1e-12);
        EXPECT_NEAR(el.series.Get("ZT_RRAT_ELEM_TOTAL_FULL_DEEP_STORAGE_VOL", 0), noFlow ? 9 : 4, 1e-12);
        EXPECT_NEAR(el.series.Get("ZT_RRAT_ELEM_FULL_SURF_INFIL_VOL", 0), 0.5, 1e-12);
        // Surface excess and the run-on that did not fit both leave as runoff: 0.1 + 0.2.
        EXPECT_NEAR(el.series.Get("ZT_RRAT_ELEM_FULL_RUNOFF_VOL", 0), 0.3, 1e-12);
    }
}

TEST(ZtStepAccounting, TracersMixByVolumeLayerByLayer) {
    Element el;
    CZtInfilAreaLayersObj& layers = el.layers();
    layers.noFlowLayer[2] = 1;
    // An index outside the three layers, so none of them is treated as the restrictive one.
    el.elem.restrictLayer = 7;
    layers.waterTotal[0] = 1;
    layers.waterTotal[1] = 4;
    layers.fracFirstFlush[0] = 0.5;
    layers.fracFirstFlush[1] = 0.25;
    ZtStepWater water = StillWater(layers);
    water.layerFlow[1] = 2;
    water.surfaceExcess = 1;
    ZtRainSplit rain;
    rain.net = 2;
    rain.firstFlush = 1;
    rain.firstInch = 0.5;
    ZtTracerState tracers;
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "design run started" : "antecedent part");
        // The mixing changes the layer fractions, so each pass works on a fresh copy of the same
        // starting state.
        Element copy;
        copy.layers() = layers;
        copy.elem.restrictLayer = 7;
        MixTracersAndStore(copy.series, copy.elem, water, rain, {}, tracers, 0.8, 0, started, false, 1, 1);
        // Layer 0: (0.5 x 1 + 1) / (1 + 2); layer 1: (0.25 x 4 + 0.5 x 2) / (4 + 2).
        EXPECT_NEAR(copy.layers().fracFirstFlush[0], 0.5, 1e-12);
        EXPECT_NEAR(copy.layers().fracFirstFlush[1], 2.0 / 6, 1e-12);
        // The first-inch values show the order of mixing. No layer held such water at the start,
        // so layer 1 can get it only from layer 0 as already mixed: 1/6 x 2 / 6 = 1/18.
        EXPECT_NEAR(copy.layers().fracFirstInch[0], 0.5 / 3, 1e-12);
        EXPECT_NEAR(copy.layers().fracFirstInch[1], (0.5 / 3 * 2) / 6, 1e-12);
        // Surface outflow carries 0.2 of each fraction once the design run has started.
        EXPECT_NEAR(copy.series.Get("ZT_RRAT_ELEM_1ST_FLUSH_RUNOFF_VOL", 1), started ? 0.1 : 0.5, 1e-12);
        EXPECT_NEAR(copy.series.Get("ZT_RRAT_ELEM_1ST_INFIL_RUNOFF_VOL", 1), (started ? 0.2 : 1) * 0.5 / 3, 1e-12);
    }
}

TEST(ZtStepAccounting, AStillStepMovesHeldFirstFlushWaterToTheCapture) {
    Element el;
    CZtInfilAreaLayersObj& layers = el.layers();
    layers.noFlowLayer[2] = 1;
    layers.waterTotal[0] = 1;
    layers.waterTotal[1] = 4;
    layers.fracFirstFlush[0] = 0.5;
    layers.fracFirstFlush[1] = 0.25;
    layers.fracHotspot[1] = 0.75;
    ZtTracerState tracers;
    // A nonzero start shows that the captured water is added to the total: 2 + 0.5 + 1 = 3.5.
    tracers.captureTotal = 2;
    MixTracersAndStore(el.series, el.elem, StillWater(layers), {}, {}, tracers, 0, 0, true, true, 3, 1);
    EXPECT_NEAR(el.series.Get("ZT_RRAT_ELEM_CAPTURE_VOL", 3), 0.5 * 1 + 0.25 * 4, 1e-12);
    EXPECT_NEAR(tracers.captureTotal, 3.5, 1e-12);
    // The fractions must be 0 afterwards, or the next step would capture the same water again.
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(layers.fracFirstFlush[j], 0);
        EXPECT_EQ(layers.fracHotspot[j], 0);
    }
}

TEST(ZtStepAccounting, IncomingTracerFractionsNeedATotalVolume) {
    // A first-flush volume without a total volume gives fractions of 0, never a division by 0.
    Element el;
    ZtStepWater water = StillWater(el.layers());
    // Run-on is present, so the incoming fractions do enter the mixing; only the total volume they
    // would be divided by is left unset.
    water.runon = 1;
    ZtIncomingTracers incoming;
    incoming.firstFlush = 5;
    ZtTracerState tracers;
    MixTracersAndStore(el.series, el.elem, water, {}, incoming, tracers, 0, 0, false, false, 0, 1);
    for (int j = 0; j < 3; ++j) {
        EXPECT_TRUE(std::isfinite(el.layers().fracFirstFlush[j]));
        EXPECT_EQ(el.layers().fracFirstFlush[j], 0);
    }
}

TEST(ZtStepAccounting, TheLastStepOfALimitationsDesignDrainsToFieldCapacity) {
    for (const bool limitations : {true, false}) {
        SCOPED_TRACE(limitations ? "limitations design" : "other design");
        Element el;
        CZtInfilAreaLayersObj& layers = el.layers();
        layers.isRestrictive[2] = 1;
        layers.noFlowLayer[2] = 1;
        el.elem.initType = limitations ? "ZT_DESIGN_INIT_TYPE_LIMITATIONS" : "";
        el.elem.deepestWet = 11;
        // With no field capacity at the surface, all of its 0.2 in counts as excess and has to run
        // off at the end of a limitations design.
        layers.fcStore[0] = 0;
        layers.waterTotal[0] = 0.2;
        // Set to 4.5 on purpose, while the column below implies 5. The expected 200 h comes from
        // the column's 5 - 3 = 2 in; the stored total would give 1.5 in and 150 h.
        layers.waterTotal[1] = 4.5;
        // A column filling layer 1: 2 in above field capacity by the column positions.
        int n = 0;
        InsertColumn(el.elem, n, 1, 1, 1, 0);
        el.elem.cols.zBot[0] = 11;
        layers.waterTotal[2] = 1;
        ZtStepWater water = StillWater(layers);
        // The deep flow of the last step, 0.001 in over 0.1 h, is the rate at which the remaining
        // water is taken to drain.
        water.deepInfil = 0.001;
        ZtTracerState tracers;
        double extra = 0;
        FinishStep(el.series, el.elem, water, {}, {}, tracers, 0, 0, true, true, false, 0.1, 3, extra);
        if (limitations) {
            // The layers may end at no more than 0, 3 and 3 in. Layer 2 starts below its limit, so
            // the check is an upper bound, not an equality.
            for (int j = 0; j < 3; ++j) EXPECT_LE(layers.waterTotal[j], layers.fcStore[j] + 1e-12);
            EXPECT_EQ(water.deepInfil, 0);
            EXPECT_NEAR(water.surfaceExcess, 0.2, 1e-12);
            EXPECT_EQ(extra, 0);
        } else {
            // 2 in above field capacity over 0.001 in per 0.1 h: 200 h.
            EXPECT_NEAR(extra, 2 * 0.1 / 0.001, 1e-6);
        }
    }
}

TEST(ZtStepAccounting, AClearedStepKeepsSurfaceInfiltrationAndCumulativeCapture) {
    Element el;
    for (const char* name : {"ZT_RRAT_ELEM_FULL_RUNOFF_VOL", "ZT_RRAT_ELEM_FULL_SURF_INFIL_VOL",
                             "ZT_RRAT_ELEM_CUMMUL_CAPTURE_VOL", "ZT_RRAT_ELEM_TREATMENT_FRAC",
                             "ZT_RRAT_ELEM_HOTSPOT_DEEP_INFIL_VOL"})
        el.series.Set(name, 2, 7);
    // All five series hold 7 before the call, so the two that keep it were really left alone and
    // not rewritten with 0.
    ClearStep(el.series, 2);
    EXPECT_EQ(el.series.Get("ZT_RRAT_ELEM_FULL_RUNOFF_VOL", 2), 0);
    EXPECT_EQ(el.series.Get("ZT_RRAT_ELEM_TREATMENT_FRAC", 2), 0);
    EXPECT_EQ(el.series.Get("ZT_RRAT_ELEM_HOTSPOT_DEEP_INFIL_VOL", 2), 0);
    EXPECT_EQ(el.series.Get("ZT_RRAT_ELEM_FULL_SURF_INFIL_VOL", 2), 7);
    EXPECT_EQ(el.series.Get("ZT_RRAT_ELEM_CUMMUL_CAPTURE_VOL", 2), 7);
}

TEST(ZtStepAccounting, ColumnTablesGrowWithTheColumnNumbers) {
    // Seven columns numbered in a run, at most three at once.
    Element el;
    el.series.Start(7, 3);
    CStarElemIncomingValsObj incoming;
    double firstPass = 0;
    int n = 0;
    for (int step = 0; step < 7; ++step) {
        // Dropping the first column keeps at most three present, while the column ids go on rising
        // from 0 to 6 because none is used again.
        if (n == 3) RemoveColumn(el.elem, 0, n);
        InsertColumn(el.elem, n, 1, 1, 1 + step, n);
        // InsertColumn raises n, so the new column is at n - 1. Each one is 0.5 in high, from 1 +
        // step to 1.5 + step.
        el.elem.cols.zBot[n - 1] = 1.5 + step;
        el.elem.cols.maxCount = std::max(el.elem.cols.maxCount, n);
        EXPECT_NO_THROW(WriteStepLayerOutputs(el.series, el.elem, incoming, 0, true, step, firstPass));
    }
    EXPECT_EQ(el.elem.cols.lastId, 6);
    // The table has one entry for each id ever given, not one for each column present. Column 6 in
    // step 6 has its top at 1 + 6 = 7 in.
    EXPECT_EQ(el.series.TableEntries("STAR_ELEM_WCZ_TOP"), 7);
    EXPECT_EQ(el.series.GetTable("STAR_ELEM_WCZ_TOP", 6, 6), 7);
    // The height table is sized by the largest number of columns at once, 3, unlike the table of
    // tops with its 7 entries.
    FillColumnHeights(el.series, el.elem.cols.maxCount);
    EXPECT_EQ(el.series.TableEntries("STAR_ELEM_WCZ_HEIGHT"), 3);
    EXPECT_NEAR(el.series.GetTable("STAR_ELEM_WCZ_HEIGHT", 2, 2), 0.5, 1e-12);
    // Only the column tables grow. A layer index of 3 with three layers throws, and so does step 7
    // of a series with seven steps.
    EXPECT_THROW(el.series.SetTable("STAR_ELEM_TIME_LAYER_WATER_TOTAL", 0, 3, 1), CInvalidArgException);
    EXPECT_THROW(el.series.Set("ZT_RRAT_ELEM_FULL_RUNOFF_VOL", 7, 1), CInvalidArgException);
}

TEST(ZtStepAccounting, ThePeakStepRate) {
    // The rate is the largest volume divided by its step's length in seconds: 90 / (0.25 x 3600) =
    // 0.1 ft3/s. The last two arguments bound the steps searched, and -1 means up to the end. In
    // the small case 5 / 900 is about 0.0056, below the limit. In the range case the 360 of step 0
    // lies outside, so 36 / 360 = 0.1 is found instead of 1.
    const double v = 90;
    // Largest in step 0 of a storm whose first time is 0.25 h: the step lasts 900 s.
    EXPECT_NEAR(ZtPeakStepRate({v, 10, 20}, {0.25, 0.5, 0.75}, 0, -1), v / 900, 1e-12);
    // A peak under 0.01 ft3/s is 0.
    EXPECT_EQ(ZtPeakStepRate({5, 1}, {0.25, 0.5}, 0, 5), 0);
    // No-value entries are passed over.
    EXPECT_NEAR(ZtPeakStepRate({kNoValueFloat, 36, 18}, {0.1, 0.2, 0.3}, 0, 2), 36 / 360.0, 1e-12);
    // The range is kept: the first largest value inside it.
    EXPECT_NEAR(ZtPeakStepRate({360, 36, 36}, {0.1, 0.2, 0.3}, 1, 2), 36 / 360.0, 1e-12);
    // Empty input gives 0, although the range asks for step 0.
    EXPECT_EQ(ZtPeakStepRate({}, {}, 0, 0), 0);
}

}  // namespace
