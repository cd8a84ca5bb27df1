// The layer queries, the intake inverses and the column operations of the wetting-column
// engine. A layer whose fillable pore fraction is not above zero takes no water; the intake
// inverses never give a time that is not finite.
#include "science/stormwater/zt_wetting_columns.h"

#include <algorithm>
#include <cmath>

#include "framework/util/text_helpers.h"

namespace {

constexpr int kDepthSearchRounds = 20;
constexpr int kSecantRounds = 5;
constexpr double kDepthTolerance = 0.0001;
constexpr double kRaisedRate = 1.001;

bool Present(double amount) { return amount > kZtTiny; }
bool EqualTol(double a, double b) { return FloatEqualTol(a, b, -0.01); }
double Finite(double value) { return std::isfinite(value) ? value : 0.0; }

/// The part of layer j lying above depth c, as a fraction of its thickness.
double FractionAbove(const CZtInfilAreaLayersObj& layers, int j, double c) {
    const double thickness = layers.layerThickness[j];
    if (!Present(thickness) || c >= layers.layerBottom[j]) return 1;
    return 1 - (layers.layerBottom[j] - c) / thickness;
}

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
    CFloatArray row(layerCount);
    FloatArrayFill(row, kZtHuge);
    set.layerRate.InsertAt(position, row);
    set.lastId = id;
    set.maxCount = std::max(set.maxCount, set.Count());
}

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
    if (set.layerRate.GetSize() > 0) set.layerRate.RemoveAt(i);
}

void ClearSet(CElemWCValsObj& set) {
    for (CIntArray* array : {&set.colId, &set.topLayer, &set.bottomLayer, &set.isNew, &set.createdStep})
        array->RemoveAll();
    for (CFloatArray* array : {&set.zTop, &set.zBot, &set.waterPassed, &set.stepMove, &set.rateLimit, &set.oppTime})
        array->RemoveAll();
    set.layerRate.RemoveAll();
}

}  // namespace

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
        if (onBottom && mode == "BOT" && j < n - 1 && !IsOpenStorageLayer(layers, j + 1)) return j + 1;
        return j;
    }
    return n - 1;
}

bool IsLayerBottom(const CZtInfilAreaLayersObj& layers, double z) {
    if (!(z >= 0)) return false;
    for (int j = 0; j < layers.numLayers; ++j)
        if (layers.layerBottom[j] == z) return true;
    return false;
}

bool IsOpenStorageLayer(const CZtInfilAreaLayersObj& layers, int i) {
    if (i < 0 || i >= layers.numLayers) return false;
    return layers.isVoidLayer[i] || layers.isFastIntake[i];
}

double IntakeDepth(const CZtInfilAreaLayersObj& layers, int i, double minutes) {
    return (layers.intakeCoef[i] * std::pow(minutes, layers.intakeExp[i]) + layers.basicIntake[i] * minutes) * 12;
}

double IntakeRate(const CZtInfilAreaLayersObj& layers, int i, double minutes) {
    const double a = layers.intakeExp[i];
    return layers.intakeCoef[i] * a * std::pow(minutes, a - 1) + layers.basicIntake[i];
}

double IntakeTimeForRate(const CZtInfilAreaLayersObj& layers, int i, double rate) {
    const double f0 = layers.basicIntake[i], a = layers.intakeExp[i], ka = layers.intakeCoef[i] * a;
    if (EqualTol(f0, 0) || f0 == kNoValueFloat) return 0;
    // A constant rate, or missing coefficients: no finite time gives the rate.
    if (!Present(ka) || EqualTol(a, 1)) return 0;
    const double wanted = rate >= f0 ? rate : f0 * kRaisedRate;
    return Finite(std::pow((wanted - f0) / ka, 1 / (a - 1)));
}

double IntakeTimeForDepth(const CZtInfilAreaLayersObj& layers, int i, double depth) {
    const double f0 = layers.basicIntake[i];
    if (!Present(depth) || f0 == kNoValueFloat) return 0;
    if (!Present(f0)) {
        // Without a basic rate the bracket has no upper end: F = 12 k t^a solved for t.
        const double k = layers.intakeCoef[i], a = layers.intakeExp[i];
        return Present(k) && Present(a) ? Finite(std::pow(depth / (12 * k), 1 / a)) : 0;
    }
    double lo = 0, hi = layers.voidStore[i] / f0;
    double depthLo = 0, depthHi = IntakeDepth(layers, i, hi);
    double trial = 0;
    for (int round = 0; round < kDepthSearchRounds; ++round) {
        const double span = depthHi - depthLo;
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

int RemoveColumn(CElementValsObj& elem, int i, int& numCols) {
    RemoveFrom(elem.cols, i);
    RemoveFrom(elem.savedCols, i);
    numCols = elem.cols.Count();
    return numCols;
}

void ClearColumns(CElementValsObj& elem) {
    ClearSet(elem.cols);
    ClearSet(elem.savedCols);
}

double ColumnWaterDepth(const CElementValsObj& elem, int i) {
    const CZtInfilAreaLayersObj& layers = *elem.layers;
    const CElemWCValsObj& cols = elem.cols;
    double water = 0;
    for (int j = cols.topLayer[i]; j <= cols.bottomLayer[i]; ++j) {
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

double DumpCapacityBelow(const CElementValsObj& elem, int numCols, int i, int r) {
    const CZtInfilAreaLayersObj& layers = *elem.layers;
    if (r + 1 >= layers.numLayers || !IsOpenStorageLayer(layers, r + 1) || numCols < 1) return 0;
    double c = kZtHuge;
    const CFloatArray* pores = &layers.fillFromMin;
    if (r == 0) {
        c = elem.cols.zTop[0];
        pores = &layers.fillFromFc;
    } else if (i < numCols - 1) {
        c = elem.lastFreeTop;
        pores = &layers.fillFromFc;
    }
    double room = 0;
    for (int j = r + 1; j < layers.numLayers && IsOpenStorageLayer(layers, j); ++j) {
        if (!(c > layers.layerTop[j])) break;
        room += FractionAbove(layers, j, c) * layers.layerThickness[j] * (*pores)[j];
    }
    return room;
}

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
        cum += IntakeDepth(layers, j, IntakeTimeForRate(layers, j, limit)) + layers.fillFromFc[j] * overlap;
        const double t1 = IntakeTimeForDepth(layers, j, cum);
        const double u = t1 != 0 ? (f0 < kZtTiny ? 0 : IntakeRate(layers, j, t1)) : kZtHuge;
        const double layerLimit = std::max(f0 * kRaisedRate, Finite(u));
        if (layerLimit < rates[j]) rates[j] = layerLimit;
        limit = std::min(limit, rates[j]);
    }
    const int topL = cols.topLayer[i];
    if (Present(cum) && topL < layers.numLayers && !IsOpenStorageLayer(layers, topL)) {
        // The wetting front's suction caps the rate.
        const double f0 = layers.basicIntake[topL], suction = layers.suction[topL], ff = layers.fillFromFc[topL];
        const double cumFt = cum / 12;
        const double ga = (std::max(0.0, layers.fillFromMin[cols.bottomLayer[i]] - ff) * suction / cumFt + 1) * f0;
        if (limit >= ga) limit = std::max(ga, limit - f0 * suction * ff / cumFt);
    }
    limit = std::max(minBasic * kRaisedRate, limit);
}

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
    const double fm = layers.fillFromMin[std::min(dumpBoundary ? botL + 1 : botL, n - 1)];
    if (!Present(ff) || !Present(fm)) {
        // A layer without fillable pores takes no water; naming a limit would shorten the
        // routing's sub-steps to nothing.
        elem.lastFreeTop = c;
        return 0;
    }
    double h = w / ff + c, l = w / fm + d;
    auto follow = [&] {
        h = w / ff + c;
        l = w / fm + d;
    };

    int j = topL;
    while (j < n && IsOpenStorageLayer(layers, j)) ++j;
    if (j < n && j <= botL) {
        const double m = j == topL ? layers.layerBottom[topL] : layers.layerTop[j];
        if (EqualTol(c, m) && cols.isNew[i]) {
            w = 0;
            follow();
        } else if (c < m && m < h && w > (m - c) * ff) {
            w = (m - c) * ff;
            cols.isNew[i] = 1;
            follow();
            const int created = cols.createdStep[i];
            if (j == topL || (created != elem.stepIndex && created != elem.stepIndex - 1)) limitName = "WCZTop limit";
        }
    }
    if (i < numCols - 1 && !dumpBoundary) {
        const double m = cols.zTop[i + 1];
        if (l > m && w > (m - d) * fm) {
            w = (m - d) * fm;
            l = m;
            h = w / ff + c;
            limitName = "WCs merge limit";
        }
    }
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
