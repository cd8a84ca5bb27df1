// The layer queries, the intake inverses and the column operations of the wetting-column
// engine. A layer whose fillable pore fraction is not above zero takes no water; the intake
// inverses never give a time that is not finite.
#include "science/stormwater/zt_wetting_columns.h"

#include <algorithm>
#include <cmath>

#include "framework/util/text_helpers.h"

namespace {

// The depth search stops after this many rounds even when it has not come within kDepthTolerance
// of the wanted depth.
constexpr int kDepthSearchRounds = 20;
constexpr int kSecantRounds = 5;
constexpr double kDepthTolerance = 0.0001;
// A rate this much above the basic rate is reached at a finite time. The basic rate itself is only
// approached, so the inverse has no finite answer there.
constexpr double kRaisedRate = 1.001;

// Negative amounts and NaN fail this test too, so callers use it as the guard before dividing by
// an amount.
bool Present(double amount) { return amount > kZtTiny; }
bool EqualTol(double a, double b) { return FloatEqualTol(a, b, -0.01); }
double Finite(double value) { return std::isfinite(value) ? value : 0.0; }

/// The part of layer j lying above depth c, as a fraction of its thickness.
double FractionAbove(const CZtInfilAreaLayersObj& layers, int j, double c) {
    const double thickness = layers.layerThickness[j];
    // A layer without thickness counts as wholly above c, which also keeps the division below from
    // running on zero.
    if (!Present(thickness) || c >= layers.layerBottom[j]) return 1;
    // For a layer from 6 to 12 and c at 9 this gives 1 - 3 / 6 = 0.5. A depth c above the layer's
    // top would give a negative share, so the caller must rule that out first.
    return 1 - (layers.layerBottom[j] - c) / thickness;
}

// The set is a group of parallel arrays with one entry per column, so each array must get its
// entry at the same position. The new column has no height yet: its top and bottom both start at
// z, and callers raise the top as they place water.
void InsertInto(CElemWCValsObj& set, int position, int id, int topLayer, int bottomLayer, double z, int step,
                int layerCount) {
    set.colId.InsertAt(position, id);
    set.topLayer.InsertAt(position, topLayer);
    set.bottomLayer.InsertAt(position, bottomLayer);
    set.zTop.InsertAt(position, z);
    set.zBot.InsertAt(position, z);
    set.waterPassed.InsertAt(position, 0.0);
    set.stepMove.InsertAt(position, 0.0);
    set.rateLimit.InsertAt(position, kZtHuge);
    set.oppTime.InsertAt(position, 0.0);
    set.isNew.InsertAt(position, 1);
    set.createdStep.InsertAt(position, step);
    // One rate per layer, starting at kZtHuge, because ColumnRateLimit only ever lowers these
    // entries.
    CFloatArray row(layerCount);
    FloatArrayFill(row, kZtHuge);
    set.layerRate.InsertAt(position, row);
    set.lastId = id;
    set.maxCount = std::max(set.maxCount, set.Count());
}

// Takes the same index out of each parallel array. lastId stays as it was, so the id of a removed
// column is not given out again.
void RemoveFrom(CElemWCValsObj& set, int i) {
    set.colId.RemoveAt(i);
    set.topLayer.RemoveAt(i);
    set.bottomLayer.RemoveAt(i);
    set.zTop.RemoveAt(i);
    set.zBot.RemoveAt(i);
    set.waterPassed.RemoveAt(i);
    set.stepMove.RemoveAt(i);
    set.rateLimit.RemoveAt(i);
    set.oppTime.RemoveAt(i);
    set.isNew.RemoveAt(i);
    set.createdStep.RemoveAt(i);
    // The guard lets a set that holds no rate rows still drop a column.
    if (set.layerRate.GetSize() > 0) set.layerRate.RemoveAt(i);
}

// Empties the arrays but leaves lastId and maxCount standing, so numbering goes on from the
// earlier columns.
void ClearSet(CElemWCValsObj& set) {
    for (CIntArray* array : {&set.colId, &set.topLayer, &set.bottomLayer, &set.isNew, &set.createdStep})
        array->RemoveAll();
    for (CFloatArray* array : {&set.zTop, &set.zBot, &set.waterPassed, &set.stepMove, &set.rateLimit, &set.oppTime})
        array->RemoveAll();
    set.layerRate.RemoveAll();
}

}  // namespace

// The mode decides which layer owns a shared boundary. With layers 0 to 6 and 6 to 18 and z = 6,
// TOP gives layer 1, BOT_UP gives layer 0, and BOT gives layer 1 unless that layer is open
// storage, in which case it stays at 0. A negative or NaN depth gives 0, and a depth below the
// profile gives the last layer.
int LayerAtDepth(const CZtInfilAreaLayersObj& layers, std::string_view mode, double z) {
    const int n = layers.numLayers;
    if (!(z >= 0) || n < 1) return 0;
    if (mode == "TOP") {
        for (int j = 0; j < n; ++j)
            if (z == layers.layerTop[j] || (layers.layerTop[j] < z && z < layers.layerBottom[j])) return j;
        return n - 1;
    }
    if (mode != "BOT" && mode != "BOT_UP") return 0;
    for (int j = 0; j < n; ++j) {
        const bool onBottom = z == layers.layerBottom[j];
        if (!onBottom && !(layers.layerTop[j] <= z && z < layers.layerBottom[j])) continue;
        // A column bottom resting above open storage stays with the upper layer, because its water
        // has to be dumped into the storage and does not simply advance into it. WcOnDumpBoundary
        // relies on this.
        if (onBottom && mode == "BOT" && j < n - 1 && !IsOpenStorageLayer(layers, j + 1)) return j + 1;
        return j;
    }
    return n - 1;
}

// The comparison is exact, so a depth merely close to a boundary does not count, whereas
// WcOnDumpBoundary accepts a tolerance.
bool IsLayerBottom(const CZtInfilAreaLayersObj& layers, double z) {
    if (!(z >= 0)) return false;
    for (int j = 0; j < layers.numLayers; ++j)
        if (layers.layerBottom[j] == z) return true;
    return false;
}

bool IsOpenStorageLayer(const CZtInfilAreaLayersObj& layers, int i) {
    // An index outside the profile is simply not storage, which lets callers probe j + 1 or j - 1
    // without a check of their own.
    if (i < 0 || i >= layers.numLayers) return false;
    return layers.isVoidLayer[i] || layers.isFastIntake[i];
}

// Cumulative intake, 12 * (k t^a + f0 t). With k = 0.1, a = 0.5, f0 = 0.01 and t = 4 it is 12 *
// (0.2 + 0.04) = 2.88.
double IntakeDepth(const CZtInfilAreaLayersObj& layers, int i, double minutes) {
    return (layers.intakeCoef[i] * std::pow(minutes, layers.intakeExp[i]) + layers.basicIntake[i] * minutes) * 12;
}

// The time derivative of IntakeDepth without its factor of 12. For the same k, a, f0 and t = 4 it
// is 0.05 / 2 + 0.01 = 0.035. With a below 1 it is infinite at time zero.
double IntakeRate(const CZtInfilAreaLayersObj& layers, int i, double minutes) {
    const double a = layers.intakeExp[i];
    return layers.intakeCoef[i] * a * std::pow(minutes, a - 1) + layers.basicIntake[i];
}

// Solves IntakeRate for the time. For the rate 0.035 with k = 0.1, a = 0.5 and f0 = 0.01 it gives
// (0.025 / 0.05)^(-2) = 4. A zero result can also mean that no time was found.
double IntakeTimeForRate(const CZtInfilAreaLayersObj& layers, int i, double rate) {
    const double f0 = layers.basicIntake[i], a = layers.intakeExp[i], ka = layers.intakeCoef[i] * a;
    if (EqualTol(f0, 0) || f0 == kNoValueFloat) return 0;
    // A constant rate, or missing coefficients: no finite time gives the rate.
    if (!Present(ka) || EqualTol(a, 1)) return 0;
    // A rate below the basic rate is never reached and would put a negative number under the
    // power, so the time just above the basic rate is used: with f0 = 0.01, a wanted 0.005 becomes
    // 0.01001.
    const double wanted = rate >= f0 ? rate : f0 * kRaisedRate;
    return Finite(std::pow((wanted - f0) / ka, 1 / (a - 1)));
}

// IntakeDepth has no closed inverse once the basic rate is present, so the time is searched for
// inside a bracket that shrinks from either end.
double IntakeTimeForDepth(const CZtInfilAreaLayersObj& layers, int i, double depth) {
    const double f0 = layers.basicIntake[i];
    if (!Present(depth) || f0 == kNoValueFloat) return 0;
    if (!Present(f0)) {
        // Without a basic rate the bracket has no upper end: F = 12 k t^a solved for t.
        const double k = layers.intakeCoef[i], a = layers.intakeExp[i];
        return Present(k) && Present(a) ? Finite(std::pow(depth / (12 * k), 1 / a)) : 0;
    }
    // At the upper end the basic rate alone has taken in 12 times the layer's void store, so
    // depths up to that amount lie inside the bracket.
    double lo = 0, hi = layers.voidStore[i] / f0;
    double depthLo = 0, depthHi = IntakeDepth(layers, i, hi);
    double trial = 0;
    for (int round = 0; round < kDepthSearchRounds; ++round) {
        const double span = depthHi - depthLo;
        // The first rounds interpolate along the straight line between the ends: with times 0 to
        // 100, depths 0 to 10 and a wanted depth of 4, the trial is 40. Later rounds halve the
        // bracket, since interpolation on a curve can leave one end stuck. A span near zero also
        // falls back to halving.
        trial = round < kSecantRounds && Present(span) ? lo + (depth - depthLo) / span * (hi - lo) : (lo + hi) / 2;
        const double reached = IntakeDepth(layers, i, trial);
        if (std::fabs(reached - depth) <= kDepthTolerance) break;
        if (reached > depth) {
            hi = trial;
            depthHi = reached;
        } else {
            lo = trial;
            depthLo = reached;
        }
    }
    return Finite(trial);
}

// Adds the column to the working and the saved set under one id and one index, so that the two can
// be copied and edited side by side. The position may equal the count, which appends. The range
// test comes before any change, so a throw leaves both sets as they were.
int InsertColumn(CElementValsObj& elem, int& numCols, int topLayer, int bottomLayer, double z, int position) {
    if (position < 0 || position > elem.cols.Count() || position > elem.savedCols.Count())
        throw CInvalidArgException("column position out of range");
    const int id = elem.cols.lastId + 1;
    const int layerCount = elem.layers->numLayers;
    InsertInto(elem.cols, position, id, topLayer, bottomLayer, z, elem.stepIndex, layerCount);
    InsertInto(elem.savedCols, position, id, topLayer, bottomLayer, z, elem.stepIndex, layerCount);
    numCols = elem.cols.Count();
    return numCols;
}

// The index must be valid in both sets, as nothing is checked here. Columns below move up by one,
// so indices held by a caller go stale.
int RemoveColumn(CElementValsObj& elem, int i, int& numCols) {
    RemoveFrom(elem.cols, i);
    RemoveFrom(elem.savedCols, i);
    numCols = elem.cols.Count();
    return numCols;
}

// The caller's own column count is not updated here.
void ClearColumns(CElementValsObj& elem) {
    ClearSet(elem.cols);
    ClearSet(elem.savedCols);
}

// Sums overlap times void fraction over the column's layers. A column from 3 to 10 through layers
// 0 to 6 (0.4) and 6 to 18 (0.3) holds 3 * 0.4 + 4 * 0.3 = 2.4. The stored layer indices must
// match zTop and zBot.
double ColumnWaterDepth(const CElementValsObj& elem, int i) {
    const CZtInfilAreaLayersObj& layers = *elem.layers;
    const CElemWCValsObj& cols = elem.cols;
    double water = 0;
    for (int j = cols.topLayer[i]; j <= cols.bottomLayer[i]; ++j) {
        // A column may reach below the last layer, which is then treated as going on to the
        // column's bottom.
        const bool last = j == layers.numLayers - 1;
        const double bottom = last && cols.zBot[i] > layers.layerBottom[j] ? cols.zBot[i]
                                                                           : std::min(layers.layerBottom[j], cols.zBot[i]);
        water += (bottom - std::max(layers.layerTop[j], cols.zTop[i])) * layers.voidFrac[j];
    }
    return water;
}

bool WcSpansDrainLayer(const CElementValsObj& elem, int i) {
    for (int j = elem.cols.topLayer[i]; j <= elem.cols.bottomLayer[i]; ++j)
        if (elem.layers->hasDrain[j]) return true;
    return false;
}

bool WcOnDumpBoundary(const CElementValsObj& elem, int i) {
    if (elem.cols.Count() == 0) return false;
    const int layer = elem.cols.bottomLayer[i];
    return EqualTol(elem.cols.zBot[i], elem.layers->layerBottom[layer]) && elem.layers->onOpenStorage[layer];
}

// Room in the unbroken run of open storage layers that starts under layer r, zero if there is
// none. The depth c is where water already standing there begins, and only the part above it
// counts.
double DumpCapacityBelow(const CElementValsObj& elem, int numCols, int i, int r) {
    const CZtInfilAreaLayersObj& layers = *elem.layers;
    if (r + 1 >= layers.numLayers || !IsOpenStorageLayer(layers, r + 1) || numCols < 1) return 0;
    double c = kZtHuge;
    const CFloatArray* pores = &layers.fillFromMin;
    if (r == 0) {
        c = elem.cols.zTop[0];
        pores = &layers.fillFromFc;
    } else if (i < numCols - 1) {
        // lastFreeTop is left behind by LimitColumnAdvance, so this result depends on which column
        // that method handled last.
        c = elem.lastFreeTop;
        pores = &layers.fillFromFc;
    }
    double room = 0;
    for (int j = r + 1; j < layers.numLayers && IsOpenStorageLayer(layers, j); ++j) {
        // Water already reaches this layer's top, so neither it nor the layers under it have room.
        // The test also keeps FractionAbove from going negative.
        if (!(c > layers.layerTop[j])) break;
        // For a layer from 12 to 24 with c at 18 and pores of 0.4, the room is 0.5 * 12 * 0.4 =
        // 2.4.
        room += FractionAbove(layers, j, c) * layers.layerThickness[j] * (*pores)[j];
    }
    return room;
}

// Walks the column's soil layers downwards, carrying the lowest rate so far and the water taken in
// so far. Each layer is asked what rate it has once it has taken that water, and the slowest
// answer limits the column. Open storage sets no limit, so a column wholly inside it keeps
// kZtHuge.
void ColumnRateLimit(CElementValsObj& elem, int i) {
    const CZtInfilAreaLayersObj& layers = *elem.layers;
    CElemWCValsObj& cols = elem.cols;
    double& limit = cols.rateLimit[i];
    limit = kZtHuge;
    double minBasic = kZtHuge, cum = 0;
    CFloatArray& rates = cols.layerRate[i];
    for (int j = cols.topLayer[i]; j <= cols.bottomLayer[i]; ++j) {
        if (IsOpenStorageLayer(layers, j)) continue;
        const double f0 = layers.basicIntake[j];
        minBasic = std::min(minBasic, f0);
        double top = std::max(layers.layerTop[j], cols.zTop[i]);
        double bottom = std::min(layers.layerBottom[j], cols.zBot[i]);
        if (layers.isRestrictive[j]) {
            // The restrictive layer reaches down without limit.
            if (layers.layerBottom[j] < cols.zTop[i]) top = cols.zTop[i];
            if (layers.layerBottom[j] < cols.zBot[i]) bottom = cols.zBot[i];
        }
        const double overlap = bottom - top;
        if (!Present(overlap)) continue;
        // Adds the intake at which this layer would have slowed to the limit found so far, plus
        // the water that fills the overlap to its pores.
        cum += IntakeDepth(layers, j, IntakeTimeForRate(layers, j, limit)) + layers.fillFromFc[j] * overlap;
        const double t1 = IntakeTimeForDepth(layers, j, cum);
        // No time found means no limit from this layer. A layer with hardly any basic rate gives
        // zero, which closes it almost completely.
        const double u = t1 != 0 ? (f0 < kZtTiny ? 0 : IntakeRate(layers, j, t1)) : kZtHuge;
        const double layerLimit = std::max(f0 * kRaisedRate, Finite(u));
        // The stored rate only falls here, so a layer that has slowed this column does not speed
        // up again on a later call.
        if (layerLimit < rates[j]) rates[j] = layerLimit;
        limit = std::min(limit, rates[j]);
    }
    const int topL = cols.topLayer[i];
    if (Present(cum) && topL < layers.numLayers && !IsOpenStorageLayer(layers, topL)) {
        // The wetting front's suction caps the rate.
        const double f0 = layers.basicIntake[topL], suction = layers.suction[topL], ff = layers.fillFromFc[topL];
        // Undoes the factor of 12 that IntakeDepth applied, to match the suction's unit.
        const double cumFt = cum / 12;
        const double ga = (std::max(0.0, layers.fillFromMin[cols.bottomLayer[i]] - ff) * suction / cumFt + 1) * f0;
        // With f0 = 0.02, suction 0.5, pores 0.1 and 0.3 and cumFt = 0.5, ga is 0.024 and the
        // reduction 0.002. A limit of 0.03 then becomes 0.028, while 0.025 stops at 0.024.
        if (limit >= ga) limit = std::max(ga, limit - f0 * suction * ff / cumFt);
    }
    // Applied last, so that neither the layers nor the suction can push the rate below the
    // smallest basic rate of the soil layers met.
    limit = std::max(minBasic * kRaisedRate, limit);
}

// Finds how much of water w the column can take before something about its surroundings changes.
// The top c moves to h and the bottom d to l; each test in turn may cut w, and later tests see the
// cut value. limitName ends as the last named limit, and stays empty when none was named.
double LimitColumnAdvance(CElementValsObj& elem, int numCols, std::string& limitName, double w, double c, double d,
                          int i) {
    const CZtInfilAreaLayersObj& layers = *elem.layers;
    CElemWCValsObj& cols = elem.cols;
    const int n = layers.numLayers;
    limitName.clear();
    const int topL = LayerAtDepth(layers, "TOP", c);
    const int botL = LayerAtDepth(layers, "BOT", d);
    const bool dumpBoundary = WcOnDumpBoundary(elem, i);
    const double ff = layers.fillFromFc[topL];
    // On a dump boundary the water enters the storage layer below, so that layer's pores set the
    // bottom's advance.
    const double fm = layers.fillFromMin[std::min(dumpBoundary ? botL + 1 : botL, n - 1)];
    if (!Present(ff) || !Present(fm)) {
        // A layer without fillable pores takes no water; naming a limit would shorten the
        // routing's sub-steps to nothing.
        elem.lastFreeTop = c;
        return 0;
    }
    // With w = 1.2, ff = 0.2, fm = 0.3, c = 5 and d = 20, the top goes to 11 and the bottom to 24.
    double h = w / ff + c, l = w / fm + d;
    auto follow = [&] {
        h = w / ff + c;
        l = w / fm + d;
    };

    int j = topL;
    while (j < n && IsOpenStorageLayer(layers, j)) ++j;
    if (j < n && j <= botL) {
        // The top may go as far as the bottom of its own soil layer or, from open storage, the top
        // of the first soil layer below.
        const double m = j == topL ? layers.layerBottom[topL] : layers.layerTop[j];
        if (EqualTol(c, m) && cols.isNew[i]) {
            w = 0;
            follow();
        } else if (c < m && m < h && w > (m - c) * ff) {
            // Stops the top exactly at m, because ff holds only down to there: from 5 to 8 with ff
            // = 0.2 leaves w = 0.6.
            w = (m - c) * ff;
            cols.isNew[i] = 1;
            follow();
            const int created = cols.createdStep[i];
            // When a column created in this step or the one before drains out of open storage, the
            // water is still cut but no limit is reported.
            if (j == topL || (created != elem.stepIndex && created != elem.stepIndex - 1)) limitName = "WCZTop limit";
        }
    }
    // The bottom may not pass the top of the next column; MoveColumns joins the two once they
    // touch. On a dump boundary the water goes into storage instead, and the dump test below
    // applies.
    if (i < numCols - 1 && !dumpBoundary) {
        const double m = cols.zTop[i + 1];
        if (l > m && w > (m - d) * fm) {
            w = (m - d) * fm;
            l = m;
            h = w / ff + c;
            limitName = "WCs merge limit";
        }
    }
    // The fillable pores change at the layer's bottom, so the advance stops there and continues
    // with the next layer's value.
    if (botL < n - 1 && !IsLayerBottom(layers, d)) {
        const double m = layers.layerBottom[botL];
        if (l > m && w > (m - d) * fm) {
            w = (m - d) * fm;
            follow();
            limitName = "WCZBot limit";
        }
    }
    if (IsLayerBottom(layers, d) && dumpBoundary) {
        const int r = LayerAtDepth(layers, "BOT", d);
        if (r < n - 1) {
            const double cap = DumpCapacityBelow(elem, numCols, i, r);
            if (w > cap) {
                w = cap;
                follow();
                limitName = "WC dump limit";
            }
        }
    }
    if (h > l && ff < fm) {
        // The top catches the bottom where w / ff + c = w / fm + d. With ff = 0.2, fm = 0.3, c = 5
        // and d = 20 that is w = 0.06 * 15 / 0.1 = 9, and both stand at 50.
        const double cap = fm * ff * (d - c) / (fm - ff);
        if (w > cap) {
            w = cap;
            h = w / ff + c;
            limitName = "WC fizzle limit";
        }
    }
    if (limitName.empty()) elem.lastFreeTop = h;
    return w;
}

namespace {

/// Fills the span [top, end] of layer j from the bottom up: the part below deepestWet at its
/// starting content (fillFromMin), the part above at field capacity (fillFromFc). Returns
/// the water placed of at most water, and adds the height it fills.
double FillSpanFromBottom(const CZtInfilAreaLayersObj& layers, int j, double top, double end, double deepestWet,
                          double water, double& height) {
    // With nothing wetted yet the whole span is treated as dry and filled with fillFromMin. For a
    // span of 0 to 10 wetted down to 4, pores 0.3 and 0.2 and water 2, the lower part takes 1.8
    // over a height of 6 and the upper part 0.2 over 1, so the height grows by 7.
    const double wetTo = deepestWet > 0 ? deepestWet : top;
    const double spans[2][2] = {{std::max(top, wetTo), end}, {top, std::min(wetTo, end)}};
    const double pores[2] = {layers.fillFromMin[j], layers.fillFromFc[j]};
    double placed = 0;
    for (int part = 0; part < 2 && Present(water - placed); ++part) {
        const double length = spans[part][1] - spans[part][0];
        if (!Present(length) || !Present(pores[part])) continue;
        const double amount = std::min(water - placed, length * pores[part]);
        placed += amount;
        height += amount / pores[part];
    }
    return placed;
}

}  // namespace

// Stacks water upwards from fromLayer to upTo, on top of whatever already stands there. The water
// argument is reduced by what is placed, so the caller finds the remainder in it, and heightAdded
// tells how far the column's top must rise.
double FillOpenStorage(CElementValsObj& elem, double& heightAdded, double& water, int fromLayer, int upTo,
                       bool& drainMet, double zLimit, bool useTop, int i) {
    CZtInfilAreaLayersObj& layers = *elem.layers;
    const CElemWCValsObj& cols = elem.cols;
    double x = zLimit;
    if (useTop && cols.Count() > 0)
        x = cols.zTop[0];
    else if (!useTop && i + 1 < cols.Count())
        x = cols.zTop[i + 1];
    double placed = 0;
    bool first = true;
    for (int j = fromLayer; j >= upTo && j >= 0 && Present(water); --j) {
        if (!useTop && !(layers.layerTop[j] < x)) continue;
        double height = 0, amount = 0;
        // Because nothing is refused here, the height may exceed the layer and put a column's top
        // above the surface, at a negative depth. MoveColumns later turns that into surface
        // excess.
        if (j == 0) {
            // The surface layer holds any amount.
            const double pore = elem.deepestWet > 0 ? layers.fillFromFc[0] : layers.fillFromMin[0];
            if (!Present(pore)) continue;
            amount = water;
            height = amount / pore;
        } else {
            amount = FillSpanFromBottom(layers, j, layers.layerTop[j], std::min(layers.layerBottom[j], x), elem.deepestWet,
                                        water, height);
        }
        if (!Present(amount)) continue;
        water -= amount;
        placed += amount;
        heightAdded += height;
        layers.flowDepthIn[j] += amount;
        // Only the lowest layer that takes water decides this; drainMet keeps the caller's value
        // when nothing is placed.
        if (first) drainMet = layers.hasDrain[j] != 0;
        first = false;
    }
    return placed;
}

// Puts water into the open storage under startLayer and makes the matching column hold it, either
// column 0 for the surface or the one after column i. A column is created at the storage's bottom
// if none reaches up to it.
double AddWaterAtTop(CElementValsObj& elem, bool atSurface, int i, int& numCols, int startLayer, double& water,
                     bool& drainMet) {
    if (!Present(water)) return 0;
    const CZtInfilAreaLayersObj& layers = *elem.layers;
    int j = startLayer;
    while (IsOpenStorageLayer(layers, j + 1)) ++j;
    const double bottom = layers.layerBottom[j];
    // Below the surface, the layer the water comes from is not filled itself. Starting at layer 1
    // with layers 2 and 3 open, layers 3 and then 2 are filled.
    const int upTo = atSurface ? 0 : startLayer + (j != startLayer ? 1 : 0);
    double height = 0;
    // This must run before the insertion, since it reads the tops of the existing columns to see
    // where free storage ends.
    const double placed = FillOpenStorage(elem, height, water, j, upTo, drainMet, bottom, atSurface, i);
    CElemWCValsObj& cols = elem.cols;
    const int position = atSurface ? 0 : i + 1;
    if (!(position < cols.Count() && cols.zTop[position] <= bottom)) {
        InsertColumn(elem, numCols, j, std::min(j + 1, layers.numLayers - 1), bottom, position);
        elem.deepestWet = std::max(elem.deepestWet, bottom);
    }
    cols.zTop[position] -= height;
    cols.topLayer[position] = LayerAtDepth(layers, "TOP", cols.zTop[position]);
    cols.bottomLayer[position] = LayerAtDepth(layers, "BOT", cols.zBot[position]);
    // Fresh water renews the creation step, which LimitColumnAdvance uses to decide whether a cut
    // at the storage's bottom is named.
    if (Present(height)) cols.createdStep[position] = elem.stepIndex;
    return placed;
}

// Takes reuse water from the column's free water and reports in depthTaken how far its top must
// drop; the caller moves the top. Nothing is taken unless the column ends within the reuse layer
// or at its bottom.
double WithdrawForReuse(CElementValsObj& elem, int i, int reuseLayer, double& depthTaken, double rate,
                        double minutes) {
    const CZtInfilAreaLayersObj& layers = *elem.layers;
    const CElemWCValsObj& cols = elem.cols;
    depthTaken = 0;
    const int L = reuseLayer;
    if (L < cols.topLayer[i] || L > cols.bottomLayer[i]) return 0;
    if (!(layers.layerBottom[L] > cols.zBot[i] || EqualTol(layers.layerBottom[L], cols.zBot[i]))) return 0;
    if (!Present(elem.area)) return 0;
    // Turns an hourly volume rate into a depth over the element's area, with 12 for the length
    // unit. A rate of 50 for 6 minutes over an area of 100 gives 50 * 6 * 12 / 6000 = 0.6.
    const double wanted = rate * minutes * 12 / (elem.area * 60);
    double withdrawn = 0;
    for (int j = L; j >= 0; --j) {
        const bool wholeLayer = cols.zTop[i] <= layers.layerTop[j];
        const double wet = wholeLayer ? layers.layerThickness[j] : layers.layerBottom[j] - cols.zTop[i];
        const double depth = std::max(0.0, std::min(wanted, wet));
        depthTaken += depth;
        if (Present(layers.layerThickness[j]))
            withdrawn += depth * (layers.voidStore[j] - layers.fcStore[j]) / layers.layerThickness[j];
        if (!wholeLayer || EqualTol(withdrawn, wanted) || !Present(depth) || !IsOpenStorageLayer(layers, j - 1)) break;
    }
    return withdrawn;
}

// Lowers the column's top through the drain layers and returns the released water in drained. The
// outlet layer is set as soon as the span lies within the column's layers, even if no water is
// released.
void DrainColumnInDrainLayers(CElementValsObj& elem, int i, int& outletLayer, int spanTop, int spanBottom,
                              double& drained) {
    const CZtInfilAreaLayersObj& layers = *elem.layers;
    CElemWCValsObj& cols = elem.cols;
    drained = 0;
    const int n = layers.numLayers;
    if (spanTop < 0 || spanTop >= n || spanBottom < 0 || spanBottom >= n) return;
    const int top = cols.topLayer[i], bottom = cols.bottomLayer[i];
    if (spanTop < top || spanTop > bottom || spanBottom < top || spanBottom > bottom) return;
    outletLayer = spanTop;
    // Extends the span upwards over drain layers that adjoin it without a gap.
    int first = spanBottom;
    while (first > 0 && layers.hasDrain[first - 1]) --first;
    const double spanStart = layers.layerTop[first], spanEnd = layers.layerBottom[spanBottom];
    if (!(cols.zTop[i] < spanEnd && cols.zBot[i] > spanStart)) return;
    double newTop = cols.zTop[i], water = 0;
    if (!layers.hasDrain[spanBottom]) {
        // With no drain in the span's bottom layer, just the water moved in this step leaves.
        water = cols.stepMove[i];
        if (Present(layers.fillFromFc[spanBottom])) newTop += water / layers.fillFromFc[spanBottom];
    } else {
        // The top moves down through each drained layer, never past the column's bottom.
        for (int m = first; m <= spanBottom; ++m) {
            const double to = std::min(layers.layerBottom[m], cols.zBot[i]);
            const double part = to - std::max(newTop, layers.layerTop[m]);
            if (!Present(part)) continue;
            // For a layer from 12 to 24 with pores of 0.3 and a column from 10 to 20, the part is
            // 8 and the water 2.4, and the top ends at 20.
            water += part * layers.fillFromFc[m];
            newTop = to;
        }
    }
    if (!Present(water)) return;
    cols.zTop[i] = newTop;
    cols.topLayer[i] = std::min(cols.bottomLayer[i], LayerAtDepth(layers, "TOP", newTop));
    drained = water;
}

// Carries out the moves in stepMove, then the reuse, drain and surface losses of a finished step,
// and last joins or removes the column that met a limit.
void MoveColumns(CElementValsObj& elem, CFloatArray& layerFlow, int reuseLayer, ZtStepOutflow& outflow, int spanTop,
                 int spanBottom, const std::string& limitName, int limitedCol, double stepMinutes, int& numCols) {
    const CZtInfilAreaLayersObj& layers = *elem.layers;
    CElemWCValsObj& cols = elem.cols;
    const int n = layers.numLayers;
    bool dumpMetDrain = false;
    // Runs from the deepest column up, because a dump may insert a column at i + 1, and this order
    // leaves the indices still to be visited unchanged.
    for (int i = cols.Count() - 1; i >= 0; --i) {
        const double c = cols.zTop[i], z = cols.zBot[i];
        const bool dump = WcOnDumpBoundary(elem, i);
        const int topL = LayerAtDepth(layers, "TOP", c);
        const int endL = std::min(LayerAtDepth(layers, "BOT", z) + (dump ? 1 : 0), n - 1);
        double w = cols.stepMove[i];
        double h = c, l = z;
        if (Present(w)) {
            if (Present(layers.fillFromFc[topL])) h = w / layers.fillFromFc[topL] + c;
            if (Present(layers.fillFromMin[endL])) l = w / layers.fillFromMin[endL] + z;
        }
        cols.zTop[i] = h;
        if (Present(l - z)) {
            const int bottomL = std::min(LayerAtDepth(layers, "BOT", z) + (dump ? 1 : 0), n - 1);
            // Ground wetted earlier below this bottom is already at field capacity and has less
            // room than dry ground.
            const double pore = elem.deepestWet > z ? layers.fillFromFc[bottomL] : layers.fillFromMin[bottomL];
            double advance = w;
            if (dump && bottomL < n - 1 && IsLayerBottom(layers, z)) {
                double dumped = w;
                bool drainMet = false;
                AddWaterAtTop(elem, false, i, numCols, LayerAtDepth(layers, "BOT", z), dumped, drainMet);
                dumpMetDrain = dumpMetDrain || drainMet;
                // What the storage could not hold stays with the column as an ordinary move.
                advance = dumped;
            }
            double bottom = z;
            if (Present(advance) && Present(pore)) bottom = z + advance / pore;
            cols.zBot[i] = bottom;
            elem.deepestWet = std::max(elem.deepestWet, bottom);
        }
        cols.bottomLayer[i] = LayerAtDepth(layers, "BOT", cols.zBot[i]);
        cols.topLayer[i] = std::min(cols.bottomLayer[i], LayerAtDepth(layers, "TOP", cols.zTop[i]));
        for (int j = cols.topLayer[i]; j <= endL && Present(w); ++j) layerFlow[j] += w;

        // Reuse is worked out for the whole step's minutes, so it must happen once, at the step's
        // end, and not in each sub-step.
        if (elem.stepDone) {
            if (reuseLayer >= 0 && reuseLayer < n && Present(layers.reuseRate[reuseLayer])) {
                double depthTaken = 0;
                outflow.reusedWater +=
                    WithdrawForReuse(elem, i, reuseLayer, depthTaken, layers.reuseRate[reuseLayer], stepMinutes);
                cols.zTop[i] += depthTaken;
            }
            double drained = 0;
            DrainColumnInDrainLayers(elem, i, outflow.outletLayer, spanTop, spanBottom, drained);
            if (Present(drained)) outflow.spanDrained += drained;
            if (i == 0 && cols.topLayer[0] == 0 && cols.zTop[0] < 0) {
                outflow.surfaceExcess += -cols.zTop[0];
                cols.zTop[0] = 0;
            }
        }
        cols.waterPassed[i] += (cols.zTop[i] - c) * layers.fillFromFc[cols.topLayer[i]];
    }

    if (limitedCol < 0 || limitedCol >= cols.Count()) return;
    const bool mergeLimit = limitName == "WCs merge limit" || (limitName == "WC dump limit" && !dumpMetDrain);
    const int next = limitedCol + 1;
    if (mergeLimit && next < cols.Count() && EqualTol(cols.zBot[limitedCol], cols.zTop[next]) &&
        !(WcOnDumpBoundary(elem, limitedCol) && WcSpansDrainLayer(elem, next))) {
        // The joined column takes over the lower one's bottom in both sets before the lower one is
        // removed, so restoring the saved set does not bring the old split back.
        const double bottom = cols.zBot[next];
        const int bottomLayer = cols.bottomLayer[next];
        for (CElemWCValsObj* set : {&elem.cols, &elem.savedCols}) {
            set->zBot[limitedCol] = bottom;
            set->bottomLayer[limitedCol] = bottomLayer;
        }
        RemoveColumn(elem, next, numCols);
    } else if (limitName == "WC fizzle limit" && EqualTol(cols.zTop[limitedCol], cols.zBot[limitedCol])) {
        RemoveColumn(elem, limitedCol, numCols);
    }
}

// Replays a sub-step over a shorter time after a column met a limit: the columns go back to their
// saved state, the surface water is placed again, and each move is cut to the new length. Nothing
// happens if the time is unchanged.
void ApplyLimitedSubstep(CElementValsObj& elem, int limitedCol, const std::string& limitName, double& subMinutes,
                         ZtSubstepWater& water, double stepMinutes, double shortMinutes, double areaFactor,
                         double rainWater, double runonWater, int& numCols) {
    if (EqualTol(shortMinutes, subMinutes)) return;
    subMinutes = shortMinutes;
    CFloatArray& moves = elem.keptMoves;
    CFloatArray& oppTimes = elem.keptOppTimes;
    // These copies must be taken before the restore below overwrites the moves and opportunity
    // times just found.
    moves.Copy(elem.cols.stepMove);
    oppTimes.Copy(elem.cols.oppTime);
    CElemWCValsObj::CopyTo(elem.savedCols, elem.cols);
    numCols = elem.cols.Count();
    if (Present(water.surface)) {
        const double share = Present(stepMinutes) ? shortMinutes / stepMinutes : 0;
        if (limitedCol > 0) {
            // If a deeper column met the limit, the surface receives its share by time. For 4 of
            // 10 minutes, rain 0.5, area factor 1 and run-on 0.1 this gives 0.2 + 0.04 = 0.24.
            water.rain = Present(areaFactor) ? rainWater * share / areaFactor : 0;
            water.runon = runonWater * share;
            water.surface = water.rain + water.runon;
        } else if (limitedCol == 0 && moves.GetSize() > 0) {
            // If the top column itself met the limit, its cut move already is the water that
            // enters.
            water.surface = moves[0];
        }
        double placing = water.surface;
        bool drainMet = false;
        AddWaterAtTop(elem, true, 0, numCols, 0, placing, drainMet);
    }
    const CZtInfilAreaLayersObj& layers = *elem.layers;
    CElemWCValsObj& cols = elem.cols;
    const bool keepsNext = limitName == "WCs merge limit" || limitName == "WC dump limit";
    for (int k = 0; k < cols.Count(); ++k) {
        const double earlier = k < moves.GetSize() ? moves[k] : 0.0;
        const int bottom = cols.bottomLayer[k];
        // The limited column's move defined the shorter time, so it is kept as found. In a merge
        // or dump the next column's move is kept too.
        if (k == limitedCol || (keepsNext && k == limitedCol + 1)) {
            cols.stepMove[k] = earlier;
        } else if (bottom != 0 && layers.noFlowLayer[bottom]) {
            cols.stepMove[k] = 0;
        } else {
            // The opportunity time the sub-step found, not the one restored with the columns.
            const double t = k < oppTimes.GetSize() ? oppTimes[k] : cols.oppTime[k];
            cols.oppTime[k] = t;
            // Intake between t and t + shortMinutes, but no more than the longer sub-step had
            // allowed.
            const double wanted =
                std::min(IntakeDepth(layers, bottom, t + shortMinutes) - IntakeDepth(layers, bottom, t), earlier);
            std::string discarded;
            // The shorter move is checked against the restored positions. The limit's name is
            // dropped, as this sub-step is already bound to the first limit.
            const double allowed = LimitColumnAdvance(elem, numCols, discarded, wanted, cols.zTop[k], cols.zBot[k], k);
            cols.stepMove[k] = std::max(0.0, std::min(wanted, allowed));
        }
    }
}
