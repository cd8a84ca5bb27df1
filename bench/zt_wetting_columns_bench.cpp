// Wetting columns of one element through a type II design storm.
#include <benchmark/benchmark.h>

#include <string>

#include "science/stormwater/zt_hyetograph.h"
#include "science/stormwater/zt_wetting_columns.h"

namespace {

// Fills a six-layer profile whose layers touch: each bottom equals the next top, from 0 down to
// 90. The fractions in the tables become water depths by multiplying with the thickness. For the
// media layer, 4 to 22, the thickness is 18, so the void store is 0.45 * 18 = 8.1, the field
// capacity store 2.7 and the starting store 1.44.
void BuildProfile(CZtInfilAreaLayersObj& layers) {
    // surface, mulch, media, stone (open), soil, restrictive
    const double tops[] = {0, 1, 4, 22, 34, 70}, bottoms[] = {1, 4, 22, 34, 70, 90};
    const double sat[] = {1, 0.6, 0.45, 0.4, 0.501, 0.45}, fc[] = {0, 0.2, 0.15, 0.05, 0.284, 0.4},
                 start[] = {0, 0.1, 0.08, 0.05, 0.135, 0.35};
    const double a[] = {0, 0.601, 0.51, 0, 0.458, 0.458}, k[] = {0, 0.017131, 0.01107, 0, 0.008302, 0.002},
                 f0[] = {0, 0.0012078, 0.0008805, 0, 0.0006161, 0.00001};
    // Comes before the loop, which writes indexes 0 to 5 of the layer arrays.
    layers.SetLayerCount(6);
    for (int j = 0; j < 6; ++j) {
        layers.layerTop[j] = tops[j];
        layers.layerBottom[j] = bottoms[j];
        layers.layerThickness[j] = bottoms[j] - tops[j];
        layers.voidStore[j] = sat[j] * layers.layerThickness[j];
        layers.fcStore[j] = fc[j] * layers.layerThickness[j];
        layers.minStore[j] = start[j] * layers.layerThickness[j];
        layers.intakeExp[j] = a[j];
        layers.intakeCoef[j] = k[j];
        layers.basicIntake[j] = f0[j];
        layers.suction[j] = 0.3;
    }
    // The two layers with zero intake parameters in the tables, the surface and the stone, are the
    // ones marked as open voids.
    layers.isVoidLayer[0] = layers.isVoidLayer[3] = 1;
    // Layer 2 rests directly on the open stone of layer 3.
    layers.onOpenStorage[2] = 1;
    layers.isRestrictive[5] = 1;
    // Called last, once the thicknesses, stores and flags it may draw on are all set.
    layers.DeriveFractions();
}

void BM_ElementThroughTypeIIStorm(benchmark::State& state) {
    ZtHyetograph event;
    ZtBuildTypeII(3, 24, 0.25, event);
    ZtDesignSeries series;
    // A step of 0.25 h is the 15 minutes used as the full step length in the loop below.
    ZtBuildDesignSeries(event, 72, 0.25, series);
    const int steps = static_cast<int>(series.time.size());
    for (auto _ : state) {
        // A fresh element for each iteration makes every pass start from the same dry profile; its
        // construction is part of the measured time.
        CElementValsObj elem;
        BuildProfile(elem.ownLayers);
        const CZtInfilAreaLayersObj& layers = elem.ownLayers;
        int numCols = 0;
        ZtStepOutflow outflow;
        CFloatArray flow(layers.numLayers);
        for (int step = 0; step < steps; ++step) {
            elem.stepIndex = step;
            // Cleared once per step and not per substep, so a mark set during one substep lasts
            // through the rest of that step.
            for (int i = 0; i < numCols; ++i) elem.cols.isNew[i] = 0;
            double left = 15, rain = series.increment[step] * 3;  // three times the area drains here
            // A step is split until its 15 minutes are used up to within 1e-6, with 20 substeps as
            // the upper bound.
            for (int sub = 0; sub < 20 && left > 1e-6; ++sub) {
                elem.stepDone = 0;
                // Copied before water is added, so savedCols holds the columns as they stood when
                // the substep began.
                CElemWCValsObj::CopyTo(elem.cols, elem.savedCols);
                // The share of the step's rain for the time still left: with 10 of 15 minutes
                // remaining it is two thirds of the rain.
                double water = rain * left / 15;
                bool drainMet = false;
                AddWaterAtTop(elem, true, 0, numCols, 0, water, drainMet);
                std::string limit;
                int limited = -1;
                for (int i = numCols - 1; i >= 0; --i) {
                    ColumnRateLimit(elem, i);
                    const int bottom = elem.cols.bottomLayer[i];
                    // Finds the time at which the intake curve has fallen to the column's limiting
                    // rate. The wanted advance is then the gain in cumulative intake from t to t +
                    // left.
                    const double t = IntakeTimeForRate(layers, bottom, elem.cols.rateLimit[i]);
                    elem.cols.oppTime[i] = t;
                    const double wanted = IntakeDepth(layers, bottom, t + left) - IntakeDepth(layers, bottom, t);
                    std::string name;
                    elem.cols.stepMove[i] = LimitColumnAdvance(elem, numCols, name, wanted, elem.cols.zTop[i],
                                                               elem.cols.zBot[i], i);
                    // The loop runs from the last column to the first, so when several are limited
                    // the one with the lowest index is kept.
                    if (!name.empty()) {
                        limit = name;
                        limited = i;
                    }
                }
                // Without a limited column, or with a minute or less remaining, this stays at the
                // whole remainder and the substep ends the step.
                double minutes = left;
                if (limited >= 0 && left > 1) {
                    ZtSubstepWater substep{water, water, 0};
                    ApplyLimitedSubstep(elem, limited, limit, minutes, substep, 15, left / 2, 1, rain, 0, numCols);
                }
                left -= minutes;
                // Set before the move, so that MoveColumns can tell the last substep of a step
                // from the others.
                elem.stepDone = left <= 1e-6;
                MoveColumns(elem, flow, -1, outflow, -1, -1, limit, limited, 15, numCols);
            }
        }
        benchmark::DoNotOptimize(outflow);
        benchmark::DoNotOptimize(elem.deepestWet);
        state.counters["max_columns"] = elem.cols.maxCount;
        state.counters["columns_at_end"] = numCols;
    }
    // The rate flag divides the steps by the elapsed seconds and the invert flag turns that over,
    // giving time per step.
    state.counters["us_per_step"] =
        benchmark::Counter(static_cast<double>(steps) * state.iterations(), benchmark::Counter::kIsRate |
                                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_ElementThroughTypeIIStorm)->Unit(benchmark::kMillisecond);

}  // namespace
