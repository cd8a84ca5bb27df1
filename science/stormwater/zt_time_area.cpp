// The time-area routing of one element through the design storm: rain and runon reach the
// element's surface each step, the wetting columns take them into the layers in sub-steps cut
// at the first limit a column meets, and the step accounting writes what the step stored and
// let go. Every per-step output is collected over the run and written once.
#include "science/stormwater/zt_time_area.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_element_network.h"
#include "science/stormwater/zt_failures.h"
#include "science/stormwater/zt_incoming.h"
#include "science/stormwater/zt_routing_records.h"
#include "science/stormwater/zt_step_accounting.h"
#include "science/stormwater/zt_wetting_columns.h"

namespace {

constexpr const char* kNormal = "ZT_RRAT_ELEMENT_TYPE_NORMAL";
// These two names are compared with the text LimitColumnAdvance hands back, so they must match it
// letter for letter; otherwise a meeting of two columns would be timed as an ordinary depth limit.
constexpr const char* kMergeLimit = "WCs merge limit";
constexpr const char* kDumpLimit = "WC dump limit";

/// The handles of the incoming record read each step, in its handle order.
enum { kInOutflow = 7, kInFirstFlush = 9, kInFirstInch = 11, kInHotspot = 13, kInTreatment = 14 };

/// The outputs written once per run, not per step.
bool IsRunOutput(const std::string& name) {
    // With no storm step, RouteDesignStorm gives the no value to the outputs that are not listed
    // here. A new once-per-run output must be added, or its value would be overwritten then.
    static const char* const kOnce[] = {
        "ZT_RRAT_ELEM_CALC_DONE",          "STAR_ELEM_NUM_LAYERS",
        "ZT_RRAT_ELEM_POT_STORAGE_VOL",    "ZT_RRAT_ELEM_LAST_DISPLAY_INDEX",
        "ZT_RRAT_ELEM_EXTRA_DEEP_PERC_TIME", "ZT_RRAT_ELEM_SUM_1ST_PASS_CUMMUL_CAPTURE_VOL",
        "ZT_RRAT_ELEM_CN_VAL",             "STAR_ELEM_MAX_NUM_WC",
    };
    for (const char* once : kOnce)
        if (name == once) return true;
    // A match at position 0 is a prefix test. It covers the six layer store depths that
    // FnTimeAreaElemFlow writes before the routing.
    return name.rfind("STAR_ELEM_LAYER_", 0) == 0;
}

// Amounts up to the tolerance count as none, and a NaN compares false, so it counts as none too.
bool Positive(double value) { return value > kZeroBelow; }

/// A stored number that is a number: finite and not the no value.
bool Plain(double value) { return std::isfinite(value) && value != kNoValueFloat; }

/// The values of a per-step attribute over steps (ft3 or the catalog unit), 0 where none.
std::vector<double> StepValues(CAttr* attr, int steps, const char* unit) {
    std::vector<double> values(static_cast<size_t>(steps), 0.0);
    if (!attr) return values;
    // A series shorter than the storm leaves zeros in the remaining steps, and a longer one is
    // cut, so the step loop can index the result without a check.
    const int n = std::min(steps, attr->GetSize());
    for (int u = 0; u < n; ++u) {
        const double value = attr->GetFloat(u, 0, kVariantInterval, unit);
        values[static_cast<size_t>(u)] = Plain(value) ? value : 0.0;
    }
    return values;
}

int StoreOne(CAttr* attr, double value) {
    return attr ? WriteValues(attr, &value, 1, nullptr) : 0;
}

/// The series of the storm the element runs through, read once.
struct StormSeries {
    // Rain falls in the first Nr steps of a run and a run takes Ls steps, so the Ls - Nr steps
    // after the rain are for draining.
    int runIncrements = 0;  ///< Nr
    int runSteps = 0;       ///< Ls
    std::vector<double> clock, rain;  ///< hours, inches; empty: no step
};

StormSeries ReadStorm(CSubObj* main) {
    StormSeries storm;
    if (!main) return storm;
    storm.runIncrements = GetParamInt("ZT_DESIGN_SINGLE_RUN_NUM_PPT_INC", main, 0, 0, kVariantInterval, "");
    storm.runSteps = GetParamSize("ZT_DESIGN_SINGLE_RUN_CUM_TIME", main);
    CAttr* clock = GetParam("ZT_DESIGN_FULL_STORM_CUM_TIME", main);
    CAttr* rain = GetParam("ZT_DESIGN_FULL_STORM_INC_PPT", main);
    const int n = clock ? clock->GetSize() : 0;
    // A clock without a usable first time counts as no storm: both series stay empty and the
    // routing takes its N == 0 path.
    if (n < 1 || !Plain(clock->GetFloat(0, 0, kVariantInterval, "U_HOURS"))) return storm;
    storm.clock.resize(static_cast<size_t>(n));
    storm.rain.resize(static_cast<size_t>(n));
    for (int u = 0; u < n; ++u) {
        const double t = clock->GetFloat(u, 0, kVariantInterval, "U_HOURS");
        const double p = ValueOr(rain, u, "U_INCH", 0);
        // A gap in the clock repeats the time before it, which makes a step of length zero: 0.1,
        // none, 0.3 becomes 0.1, 0.1, 0.3. The test above guarantees that step 0 has a time.
        storm.clock[static_cast<size_t>(u)] = Plain(t) ? t : storm.clock[static_cast<size_t>(std::max(0, u - 1))];
        storm.rain[static_cast<size_t>(u)] = p;
    }
    return storm;
}

// One hook for all elements, called by FnTimeAreaElemFlow after an element's outputs are stored;
// null means no call.
ZtElementRunHook g_runHook = nullptr;

/// The once-per-run messages of an element run.
struct RunReports {
    bool substepBound = false;
    bool noArea = false;
};

}  // namespace

int CElementValsObj::RouteDesignStorm(CSubObj* element, const CStarElemTimeAreaAffectedsObj& affecteds) {
    GetParam("ZT_RRAT_ELEMENT_NAME", element);
    CStarElemIncomingValsObj incoming;
    int count = 0, nameCount = 0, maxDisplay = 0;
    incoming.Load(element, count, nameCount, maxDisplay);

    // An area divided by 12 turns inches of depth into cubic feet and back: for 1200 square feet
    // Va is 100, so 50 cubic feet of runon is 0.5 inch.
    const double Vs = surfArea / 12, Va = area / 12;
    const StormSeries storm = ReadStorm(design);
    const int N = static_cast<int>(storm.clock.size());
    const int Nr = std::max(0, storm.runIncrements), Ls = std::max(0, storm.runSteps);
    CZtStepSeries series;
    int result = 0;

    // An element of another type has no layers to route through. Its flows pass straight on, with
    // the series started for zero layers, and the function returns before layers is used.
    if (elemType != kNormal) {
        ZtRecordTableCalcDone(element);
        series.Start(N, 0);
        const double incomingCn = ValueOr(GetParam("ZT_RRAT_ELEM_INCOMING_CN", element), 0, "U_NONE", kNoValueFloat);
        const bool passesInflow = elemType != "ZT_RRAT_ELEMENT_TYPE_OFFSITE";
        const ZtPassThrough pass =
            ZtRratElemPassThroughFlows(series, incoming, incomingCn, passesInflow, treatMethod == 1, Va);
        result |= StoreOne(affecteds.Find("ZT_RRAT_ELEM_CN_VAL"), pass.cnVal);
        result |= StoreOne(affecteds.Find("ZT_RRAT_ELEM_POT_STORAGE_VOL"), pass.potStorage);
        result |= WriteColumnOutputs(series, affecteds, cols, pass.firstPassCapture, maxDisplay, 0, false);
        // Without a step the per-step outputs would keep values of an earlier run, so they take
        // the no value; the run outputs stored above are spared by IsRunOutput.
        if (N == 0)
            for (int h = 0; h < kZtTimeAreaHandles; ++h)
                if (!IsRunOutput(CStarElemTimeAreaAffectedsObj::Name(h))) result |= ZtStoreNoValue(affecteds.handles[h]);
        return result;
    }

    CZtInfilAreaLayersObj& L = *layers;
    const int n = L.numLayers;
    const double Tff = design ? ValueOr(GetParam("ZT_INFIL_TARGET_FIRST_FLUSH_DEPTH", design), 0, "U_INCH", 0) : 0;
    const double Cff = contFrac * Tff;
    const double timingBase = (1 - contTiming) * contFrac + contTiming;
    // With contFrac 0.4, a contTiming of 0 gives a base of 0.4 and Ct 1, a contTiming of 1 gives a
    // base of 1 and Ct 0.4, and 0.5 gives 0.4 / 0.7, about 0.57. A base of about zero gives 0
    // rather than a division by zero.
    const double Ct = Positive(std::fabs(timingBase)) ? contFrac / timingBase : 0.0;
    result |= StoreOne(affecteds.Find("ZT_RRAT_ELEM_CN_VAL"), cnVal);

    double potStorage = 0;
    // Room counts from the larger of the water held and fcStore: with voidStore 6, waterTotal 1
    // and fcStore 2 inches and Vs 100, the layer adds 400 cubic feet. It uses the water as loaded,
    // before a run start resets it to minStore.
    for (int j = 0; j < n; ++j)
        if (!L.isRestrictive[j])
            potStorage += (L.voidStore[j] - std::max<double>(L.waterTotal[j], L.fcStore[j])) * (Positive(Vs) ? Vs : Va);
    result |= StoreOne(affecteds.Find("ZT_RRAT_ELEM_POT_STORAGE_VOL"), potStorage);

    if (N == 0) {
        for (int h = 0; h < kZtTimeAreaHandles; ++h)
            if (!IsRunOutput(CStarElemTimeAreaAffectedsObj::Name(h))) result |= ZtStoreNoValue(affecteds.handles[h]);
        series.Start(0, n);
        return result | WriteColumnOutputs(series, affecteds, cols, 0, maxDisplay, 0, false);
    }

    // The incoming elements' outflows, read once.
    std::vector<std::vector<double>> inflows[5];
    // The order here is the first index of inflows and is relied on in the step loop: 0 total, 1
    // first flush, 2 first inch, 3 hotspot, 4 treatment. The last is a fraction and so is read
    // without a volume unit.
    const int inHandles[5] = {kInOutflow, kInFirstFlush, kInFirstInch, kInHotspot, kInTreatment};
    std::vector<double> mults(static_cast<size_t>(count), 0.0);
    for (int k = 0; k < count; ++k) {
        // An incoming element without a usable multiplier counts as 0 and brings no volume,
        // instead of spoiling the sums.
        mults[static_cast<size_t>(k)] = Plain(incoming.mults[k]) ? incoming.mults[k] : 0.0;
        for (int h = 0; h < 5; ++h)
            inflows[h].push_back(StepValues(incoming.handles[inHandles[h]][k], N, h == 4 ? nullptr : "U_FT3"));
    }

    series.Start(N, n);
    cols.maxCount = 0;
    stepIndex = stepDone = 0;
    ClearColumns(*this);
    int numCols = 0;
    RunReports reports;
    const bool noArea = !Positive(Va);

    // The layers of the reuse withdrawal, the drain span and the outlet invert.
    int reuseLayer = -1, spanTop = -1, spanBottom = -1;
    // There is no break, so the last matching layer wins for each of the three; -1 stands for
    // none.
    for (int j = 0; j < n; ++j) {
        if (L.reuseRate[j] > 0) reuseLayer = j;
        if (L.drainSpanFlag[j]) spanTop = j;
        if (L.atOutletInvert[j]) spanBottom = j;
    }

    // When the storm is longer than one run, the steps before Ls are a lead-in with runStarted
    // false: for N 300 and Ls 100 the runs start at steps 100 and 200. When one run fills the
    // storm, it starts at step 0.
    int nextRunStart = Ls < N ? Ls : 0;
    int lastRain = Nr - 1;
    bool runStarted = false, columnsCarry = false, hasDischarged = false, hasDrained = false;
    double prevClock = 0, firstPassTotal = 0, extraPercTime = 0;
    int lastActive = 0;
    ZtRainState rainState;
    ZtTracerState tracers;
    CFloatArray colFlow(n);
    std::vector<double> volumes(static_cast<size_t>(count)), fractions(static_cast<size_t>(count));

    for (int u = 0; u < N; ++u) {
        stepIndex = u;
        const double t = storm.clock[static_cast<size_t>(u)];
        bool raining = u <= lastRain;
        if (u == nextRunStart) {
            // The advance is at least one step, so the next start stays ahead of u even when Ls is
            // 0.
            nextRunStart += std::max(1, Ls);
            runStarted = true;
            // A run starts from a fresh state: rain, tracers, layer water, columns and the carry
            // flags. The clock, firstPassTotal, extraPercTime and lastActive are left alone
            // because they span the whole storm.
            rainState = ZtRainState();
            tracers = ZtTracerState();
            // For a run starting at step 100 with Nr 24, the last rain step is 123.
            lastRain = u + Nr - 1;
            raining = true;
            for (int j = 0; j < n; ++j) L.waterTotal[j] = L.minStore[j];
            stepDone = 0;
            ClearColumns(*this);
            numCols = 0;
            deepestWet = lastFreeTop = 0;
            for (int j = 0; j < n; ++j) L.fracFirstFlush[j] = L.fracFirstInch[j] = L.fracHotspot[j] = 0;
            columnsCarry = hasDischarged = hasDrained = false;
        }
        // Cleared ahead of the idle test, so an idle step does not keep the flow depths of the
        // step before it.
        for (int j = 0; j < n; ++j) L.flowDepthIn[j] = L.flowDepthInPrev[j] = 0;

        const bool active = raining || columnsCarry || hasDischarged || hasDrained;
        if (!active) {
            ClearStep(series, u);
            // The clock must move on in idle steps too, or the next active step would take the
            // whole idle time as its length.
            prevClock = t;
            WriteStepLayerOutputs(series, *this, incoming, tracers.captureTotal, runStarted, u, firstPassTotal);
            continue;
        }
        lastActive = u;
        const double dt = t - prevClock;
        prevClock = t;
        const double P = storm.rain[static_cast<size_t>(u)];
        const ZtRainSplit split = PartitionRainfall(series, *this, rainState, u, P, Tff, Ct, Cff);
        const double Vr = split.net;

        ZtIncomingTracers in;
        for (int k = 0; k < count; ++k) {
            const double m = mults[static_cast<size_t>(k)];
            // Volumes are scaled by the multiplier, but the treatment fraction beside them is not,
            // since it is a share and not an amount.
            volumes[static_cast<size_t>(k)] = m * inflows[0][k][static_cast<size_t>(u)];
            fractions[static_cast<size_t>(k)] = inflows[4][k][static_cast<size_t>(u)];
            in.total += volumes[static_cast<size_t>(k)];
            in.firstFlush += m * inflows[1][k][static_cast<size_t>(u)];
            in.firstInch += m * inflows[2][k][static_cast<size_t>(u)];
            in.hotspot += m * inflows[3][k][static_cast<size_t>(u)];
        }
        // Runon is the incoming water alone, while inflow adds the rain on the element: 30 of
        // runon and 12 of net rain make an inflow of 42.
        series.Set("ZT_RRAT_ELEM_FULL_RUNON_VOL", u, in.total);
        series.Set("ZT_RRAT_ELEM_1ST_FLUSH_INFLOW_VOL", u, in.firstFlush + split.firstFlush);
        series.Set("ZT_RRAT_ELEM_1ST_FLUSH_RUNON_VOL", u, in.firstFlush);
        series.Set("ZT_RRAT_ELEM_1ST_INFIL_INFLOW_VOL", u, in.firstInch + split.firstInch);
        series.Set("ZT_RRAT_ELEM_HOTSPOT_INFLOW_VOL", u, in.hotspot + split.hotspot);
        series.Set("ZT_RRAT_ELEM_FULL_INFLOW_VOL", u, in.total + Vr);
        double surfFrac = 0, subFrac = 0;
        WriteTreatmentFrac(series, *this, incoming, volumes, fractions, u, surfFrac, subFrac);

        // No footprint: no water can be placed, the incoming water passes on as runoff.
        const double rainDepth = noArea ? 0.0 : Vr / Va;
        double Din = noArea ? 0.0 : in.total / Va;
        reports.noArea = reports.noArea || (noArea && (Positive(in.total) || Positive(Vr)));

        ZtStepWater water;
        water.netRain = Vr;
        water.layerFlow.assign(static_cast<size_t>(n), 0.0);
        // The water of the layers before the step's water goes in. The deep infiltration further
        // down is the gain against this copy, so it has to be taken before the sub-steps.
        for (int j = 0; j < n; ++j) water.startWater.push_back(L.waterTotal[j]);
        // Runon beyond the free room of the open storage layers is held apart and does not enter
        // the columns: a Din of 5 inches against 3 of room leaves 2 in runonUnfit. The rain depth
        // is not limited here.
        if (bypassWhenFull > 0) {
            double room = 0;
            for (int j = 0; j < n; ++j)
                if (IsOpenStorageLayer(L, j)) room += L.voidStore[j] - L.waterTotal[j];
            room = std::max(0.0, room);
            if (room < Din) {
                water.runonUnfit = Din - room;
                Din = room;
            }
        }
        water.runon = Din;

        // Sub-steps, each cut at the first limit a column meets.
        const double stepMinutes = dt * 60;
        double remaining = stepMinutes, elapsed = 0;
        stepDone = 0;
        for (int i = 0; i < cols.Count(); ++i) cols.isNew[i] = 0;
        // Kept to see after the sub-steps which columns let water through during this step.
        std::vector<double> passedBefore(cols.waterPassed.begin(), cols.waterPassed.end());
        for (int j = 0; j < n; ++j) colFlow[j] = 0;
        ZtStepOutflow outflow;
        int substeps = 0;
        while (!stepDone) {
            std::string limit;
            int limitedCol = -1;
            double Ts = remaining;
            // The water for the whole rest of the step is placed at once: with 45 of 60 minutes
            // remaining, three quarters of the step's depths. A step of zero length places all of
            // it.
            const double f = Positive(stepMinutes) ? remaining / stepMinutes : 1.0;
            // The copy must come before AddWaterAtTop, so that it holds the columns without the
            // water of this pass; Ts is not known yet and may turn out shorter than the time that
            // water was placed for.
            CElemWCValsObj::CopyTo(cols, savedCols);
            ZtSubstepWater subWater;
            subWater.rain = f * rainDepth;
            subWater.runon = f * Din;
            subWater.surface = subWater.rain + subWater.runon;
            if (Positive(subWater.surface)) {
                double placing = subWater.surface;
                bool drainMet = false;
                AddWaterAtTop(*this, true, 0, numCols, 0, placing, drainMet);
            }
            // This guarantees that the loop ends. A bounded pass ignores the limits found below,
            // takes all the remaining time and sets stepDone. A step of zero length is bounded at
            // once but is not reported as reaching the bound.
            const bool bounded = ++substeps >= kZtMaxSubsteps || !Positive(stepMinutes);
            reports.substepBound = reports.substepBound || substeps >= kZtMaxSubsteps;
            // The rates of all the columns have to be known before the next loop, which compares
            // neighbours.
            for (int i = 0; i < cols.Count(); ++i) ColumnRateLimit(*this, i);
            for (int k = 1; k < cols.Count(); ++k) {
                const double z = cols.zBot[k - 1];
                if (z != cols.zTop[k]) continue;
                const int holder = LayerAtDepth(L, "BOT_UP", z);
                if (!FloatEqualTol(z, L.layerBottom[holder], -0.01) || !L.onOpenStorage[holder]) continue;
                if (!WcSpansDrainLayer(*this, k - 1) && !WcSpansDrainLayer(*this, k)) continue;
                // Two columns that touch at the top of open storage, at least one of them spanning
                // the drain layer, move at the slower rate: 0.8 and 0.5 both become 0.5.
                const double r = std::min<double>(cols.rateLimit[k - 1], cols.rateLimit[k]);
                cols.rateLimit[k - 1] = cols.rateLimit[k] = r;
            }
            // From the deepest column up, because a meeting also sets the move of column j + 1.
            // Going down, that column's own pass would come later and overwrite it.
            for (int j = cols.Count() - 1; j >= 0; --j) {
                const int bottom = cols.bottomLayer[j];
                cols.stepMove[j] = 0;
                if (L.noFlowLayer[bottom] || !Positive(remaining)) continue;
                const double r = cols.rateLimit[j];
                // The column's place on the intake curve is found from its present rate, and its
                // advance is the curve's gain from there: 0.4 inch at t0 and 0.7 at the end of the
                // remaining time make an F1 of 0.3.
                const double t0 = IntakeTimeForRate(L, bottom, r);
                cols.oppTime[j] = t0;
                const double F0 = IntakeDepth(L, bottom, t0);
                const double F1 = IntakeDepth(L, bottom, t0 + remaining) - F0;
                std::string name;
                cols.stepMove[j] = LimitColumnAdvance(*this, numCols, name, F1, cols.zTop[j], cols.zBot[j], j);
                if (name.empty() || bounded) continue;
                double toLimit = kZtHuge;
                const bool meets = name == kMergeLimit || name == kDumpLimit;
                if (!meets) {
                    const double reached = IntakeTimeForDepth(L, bottom, F0 + cols.stepMove[j]);
                    // The time to the limit is at least 0.1 minute but no more than what remains,
                    // so a limit almost reached does not cut the step into tiny pieces: a t0 of 12
                    // and a reached of 12.04 give 0.1.
                    toLimit = std::min(t0 + remaining, std::max(reached, t0 + 0.1)) - t0;
                } else if (j + 1 < cols.Count() && cols.rateLimit[j] > cols.rateLimit[j + 1]) {
                    // The bottom meets the next deeper column's top only while it moves faster.
                    int at = LayerAtDepth(L, "BOT", cols.zBot[j]);
                    // A bottom resting on a layer's lower edge above open storage is about to fill
                    // the layer below, so that layer's fill is used, held to the last layer.
                    if (IsLayerBottom(L, cols.zBot[j]) && L.onOpenStorage[LayerAtDepth(L, "BOT_UP", cols.zBot[j])])
                        at = std::min(n - 1, LayerAtDepth(L, "BOT_UP", cols.zBot[j]) + 1);
                    const double gap = cols.zTop[j + 1] - cols.zBot[j];
                    // Minutes until the gap closes at the difference of the rates: a gap of 2
                    // inches, a fill of 0.3 and rates of 0.01 and 0.005 feet per minute give 0.05
                    // / 0.005 = 10.
                    toLimit = gap * L.fillFromFc[at] / 12 / (cols.rateLimit[j] - cols.rateLimit[j + 1]);
                }
                // Columns that are not closing keep kZtHuge and cut nothing. The shortest time
                // wins, and on a tie the deeper column, seen first, stays the limiting one.
                if (!std::isfinite(toLimit) || toLimit < 0 || !(toLimit < Ts)) continue;
                if (meets) {
                    // Both columns advance by their own rates up to the meeting: in the 10 minutes
                    // of the example above, 1.2 and 0.6 inches, whose difference is the 0.6 inch
                    // needed to fill the gap.
                    cols.stepMove[j] = cols.rateLimit[j] * 12 * toLimit;
                    cols.stepMove[j + 1] = cols.rateLimit[j + 1] * 12 * toLimit;
                }
                Ts = toLimit;
                limit = name;
                limitedCol = j;
            }
            double subMinutes = remaining;
            if (limitedCol >= 0)
                ApplyLimitedSubstep(*this, limitedCol, limit, subMinutes, subWater, stepMinutes, Ts, Va, Vr, Din,
                                    numCols);
            else
                Ts = remaining;
            elapsed += Ts;
            // Set before MoveColumns, which is handed this object and so sees whether the sub-step
            // is the step's last.
            if (bounded || FloatEqualTol(elapsed, stepMinutes, -0.01)) stepDone = 1;
            MoveColumns(*this, colFlow, reuseLayer, outflow, spanTop, spanBottom, limit, limitedCol, stepMinutes,
                        numCols);
            if (!stepDone) {
                for (int i = 0; i < cols.Count(); ++i) cols.oppTime[i] += Ts;
                // A step of 60 minutes cut at 15 goes on with 45, and the next pass places its
                // water for those 45.
                remaining = stepMinutes - elapsed;
            }
        }
        numCols = cols.Count();

        // The layer totals are rebuilt from the moved columns before the step accounting and the
        // deep infiltration read them.
        for (int j = 0; j < n; ++j) L.waterTotal[j] = LayerWaterDepth(*this, j, "ELEM_TOTAL");
        for (int j = 0; j < n; ++j) {
            L.flowDepthInPrev[j] = colFlow[j];
            // The flow into a layer is recorded both in flowDepthIn and in colFlow; the larger
            // counts, not the sum: 0.2 and 0.35 give 0.35.
            water.layerFlow[static_cast<size_t>(j)] = std::max<double>(0.0, std::max<double>(L.flowDepthIn[j], colFlow[j]));
        }
        water.surfaceExcess = outflow.surfaceExcess;
        water.discharge = outflow.spanDrained;
        water.reuse = outflow.reusedWater;
        water.outletLayer = outflow.outletLayer;
        water.reuseLayer = reuseLayer;
        // What entered the restrictive layer, the bottom of the column: the water it gained. A
        // column moving on inside it brings nothing new.
        water.deepInfil = restrictLayer >= 0 ? std::max(0.0, L.waterTotal[restrictLayer] -
                                                                 water.startWater[static_cast<size_t>(restrictLayer)])
                                             : 0.0;

        columnsCarry = false;
        // A column outside the restrictive layer that passed water in this step keeps the next
        // step active. A column with no earlier entry is measured from 0.
        for (int i = 0; i < cols.Count() && !columnsCarry; ++i) {
            const double before = i < static_cast<int>(passedBefore.size()) ? passedBefore[static_cast<size_t>(i)] : 0.0;
            columnsCarry = cols.topLayer[i] != restrictLayer && cols.waterPassed[i] - before > kZeroBelow;
        }
        // Both flags stay set until the next run start, so after a first discharge the steps
        // remain active without rain.
        hasDischarged = hasDischarged || Positive(water.discharge);
        hasDrained = hasDrained || Positive(water.discharge) || Positive(water.reuse);

        // Settling happens when rain, columns, discharge and reuse have all stopped, or on the
        // last lead-in step: step 99 when the first run starts at 100.
        const bool settle = (!raining && !columnsCarry && !Positive(water.discharge) && !Positive(water.reuse)) ||
                            (!runStarted && u + 1 == nextRunStart);
        FinishStep(series, *this, water, split, in, tracers, surfFrac, subFrac, runStarted, u == N - 1, settle,
                   dt, u, extraPercTime);
        // Placed after FinishStep so that these values stand: without an area the incoming volumes
        // leave unchanged as runoff.
        if (noArea) {
            series.Set("ZT_RRAT_ELEM_FULL_RUNOFF_VOL", u, in.total);
            series.Set("ZT_RRAT_ELEM_1ST_FLUSH_RUNOFF_VOL", u, in.firstFlush);
            series.Set("ZT_RRAT_ELEM_1ST_INFIL_RUNOFF_VOL", u, in.firstInch);
            series.Set("ZT_RRAT_ELEM_HOTSPOT_RUNOFF_VOL", u, in.hotspot);
        }
        WriteStepLayerOutputs(series, *this, incoming, tracers.captureTotal, runStarted, u, firstPassTotal);
    }

    // Shown after the loop, so a condition met in many steps gives one message for the run.
    if (reports.substepBound) ZtShowStateOnce("MB_ZT_SUBSTEP_BOUND", element, 0);
    if (reports.noArea) ZtShowStateOnce("MB_ZT_ELEMENT_WITHOUT_AREA", element, 0);
    // The display reaches at least the last active step, and further if the loaded incoming record
    // reaches further.
    return result | WriteColumnOutputs(series, affecteds, cols, firstPassTotal, std::max(lastActive, maxDisplay),
                                       extraPercTime, true);
}

void ZtSetElementRunHook(ZtElementRunHook hook) { g_runHook = hook; }

int FnTimeAreaElemFlow(CAttr*, CSubObj* element) {
    if (!element) return -1;
    // The element's own outputs: an element held below one of its own type would otherwise find
    // its holder's.
    for (int h = 0; h < kZtTimeAreaHandles; ++h)
        element->GetAttr(CStarElemTimeAreaAffectedsObj::Name(h), GA_CREATE | GA_THIS_ONLY);
    const CStarElemTimeAreaAffectedsObj affecteds;
    GetParam("ZT_RRAT_ELEMENT_NUM_VALS", element);
    CElementValsObj elem;
    elem.LoadElement(element);
    int result = 0;
    // Layers are read for a normal element alone; the other types go straight to the routing.
    if (elem.elemType == kNormal) {
        const CZtInfilAreaLayersObj& L = *elem.layers;
        const int n = L.numLayers;
        if (CAttr* count = affecteds.Find("STAR_ELEM_NUM_LAYERS")) {
            if (count->GetSize() != n) {
                // The lock lives in this inner block, so it is released before the layer numbers
                // are written.
                CEngineUpdateLock lock(count->CoreEngine());
                count->SetDimSize(n);
                result |= 1;
            }
            FnIndexFromOne(count);
        }
        // The order of these six must match names below. With minStore 0.5, fcStore 2 and
        // voidStore 6, the last two come out as 1.5 and 5.5.
        std::vector<double> stores[6];
        for (int j = 0; j < n; ++j) {
            stores[0].push_back(L.minStore[j]);
            stores[1].push_back(L.wpStore[j]);
            stores[2].push_back(L.fcStore[j]);
            stores[3].push_back(L.voidStore[j]);
            stores[4].push_back(L.fcStore[j] - L.minStore[j]);
            stores[5].push_back(L.voidStore[j] - L.minStore[j]);
        }
        const char* names[6] = {"STAR_ELEM_LAYER_MIN_STORE_DEPTH", "STAR_ELEM_LAYER_WP_STORE_DEPTH",
                                "STAR_ELEM_LAYER_FC_STORE_DEPTH", "STAR_ELEM_LAYER_VOID_STORE_DEPTH",
                                "STAR_ELEM_LAYER_FC_MIN_STORE_DEPTH", "STAR_ELEM_LAYER_VOID_MIN_STORE_DEPTH"};
        for (int k = 0; k < 6; ++k) {
            CAttr* out = affecteds.Find(names[k]);
            if (!out) continue;
            if (out->GetCount() != out->GetSize()) out->OnSizeChanged(4);
            // A depth that is not finite is turned into the no value, so that readers can
            // recognise it.
            for (double& value : stores[k])
                if (!std::isfinite(value)) value = kNoValueFloat;
            if (n > 0) result |= WriteValues(out, stores[k], "U_INCH");
        }
    }
    result |= elem.RouteDesignStorm(element, affecteds);

    if (CAttr* done = affecteds.Find("ZT_RRAT_ELEM_CALC_DONE")) {
        const int was = IntAt(done, 0, 0);
        // The flag flips between 0 and 1 instead of being set, so its value changes with each run
        // and its readers are told even when the results came out the same.
        CAttr::SetIntAt(done, was == 1 ? 0 : 1, 0, 0);
        AnnounceChange(done);
        result |= 1;
    }
    // Called last, when the outputs and the done flag are already stored.
    if (g_runHook) g_runHook(element);
    return result;
}
