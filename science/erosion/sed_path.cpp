// The sediment path solver: the case choice, adding detached sediment to the composition of the
// moving load, the deposition integration and the four deposition cases.
#include "science/erosion/sed_path.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/units.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/erosion/sed_sorting.h"
#include "science/common/particles.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/seg_state.h"

namespace {

// A load counts as above a capacity only when it exceeds it by more than 0.01 %: for a capacity of
// 10 that is above 10.001, so rounding alone does not start deposition.
constexpr double kTolerance = 1.0001;  // of the capacities in the case choice
// Upper limit on the repeated solution of one integration step; a step that has not settled by
// then goes on with its last values.
constexpr int kInnerPasses = 10;
constexpr int kMaxSteps = 100000;  // a path of 100,000 ft at about one step per foot

bool Positive(double x) {
    return x > kZeroBelow;
}

bool ByBin(const CSegStuff& st) {
    return st.sedimentApproach.Choice() == CSegStuff::kByBin;
}

double Length(const CSegStuff& st) {
    return st.bottom - st.top;
}

/// The sum of the first n entries, no values left out.
double SumOf(const CFloatArray& values, int n) {
    double sum = 0;
    for (int j = 0; j < n; ++j)
        if (values[j] != kNoValueFloat) sum += values[j];
    return sum;
}

// Clears only the arrays that carry the composition in the current mode: the bin loads with their
// four component masses, or the slot fractions.
void EmptyComposition(CSegStuff& st) {
    const int n = st.slotCount;
    if (ByBin(st)) {
        for (CFloatArray* array : {&st.binLoad, &st.binClay, &st.binSilt, &st.binSand, &st.binOrganic})
            for (int j = 0; j < n; ++j) (*array)[j] = 0;
    } else {
        for (int j = 0; j < n; ++j) st.slotFraction[j] = 0;
    }
}

/// The class of a bin: bins 0 to 2 their own, 3 to 12 the next to last class, then the last.
int ClassOfBin(int bin, int classes) {
    // With 5 classes, bin 7 belongs to class 3 and bin 13 to class 4. With few classes the result
    // can be negative, so the caller checks the range.
    return bin <= 2 ? bin : bin <= 12 ? classes - 2 : classes - 1;
}

/// Adds a deposit to the position-weighted deposition sum of the profile and combination paths.
void AddPositionWeight(CSegStuff& st, double deposit) {
    if (st.pathKind.Choice() < 0) return;  // neither the profile's nor a combination's path
    // Deposits high on the section weigh more. With the top at 50, the section bottom at 100 and
    // an exponent of 2, the ratio is 0.5 and the weight 1 - 0.25 = 0.75.
    const double ratio = Positive(st.sectionBottom) ? std::max(0.0, st.top / st.sectionBottom) : 0;
    st.weightedDeposition += (1 - std::pow(ratio, st.weightExponent)) * deposit;
}

void ReportBound(const CSegStuff& st) {
    const std::string name = st.owner ? CSubObj::GetFilename(st.owner) : std::string();
    AppMessageBox("MB_SED_PATH_STEPS_BOUNDED", name.c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
}

void AppendLoadText(CSegStuff& st, double load) {
    if (!st.storeSubSegText || !Positive(load)) return;
    st.subSegText += FloatNumberText(load, "%9.5f");
    st.subSegText += "; ";
}

/// Where a line rising from y0 at x0 with slope a meets a line from z0 with slope b, for a
/// first line that rises faster by at least kZeroBelow; clamped into [x0, x1], else x0.
double Crossing(double x0, double x1, double y0, double a, double z0, double b) {
    // Written as a negated comparison so that NaN slopes also return x0, and so that the division
    // below never sees a difference near zero.
    if (!(a - b >= kZeroBelow)) return x0;
    // For example, a line from 2 with slope 0.1 meets one from 6 with slope 0.02 at x0 + 4 / 0.08
    // = x0 + 50.
    return std::clamp(x0 + (z0 - y0) / (a - b), x0, x1);
}


/// SedPathAddDetached, also built for AVX2 (chosen when the machine has it): defined before any
/// use, as a function with clones must be.
__attribute__((target_clones("avx2", "default"))) void AddDetached(CSegStuff& st, double g, double a) {
    // Returns before anything is touched, so a negligible or NaN mass neither clears the
    // composition nor writes a column of the class outputs.
    if (!(a >= kZeroBelow)) return;
    const bool byBin = ByBin(st);
    const int classes = st.classCount, slots = st.slotCount;
    // Without an incoming load the composition may still hold an earlier one; it is cleared so
    // that the merge below sees only the new mass.
    if (g < kZeroBelow) EmptyComposition(st);

    std::vector<double>& target = st.classTarget;
    // The target is the composition wanted for the whole load g + a, not for the added mass alone.
    // It comes from the unit-plot sorting, the first-segment sorting or the plain detached
    // fractions. The first-segment sorting reads the detachment from the state instead of a, so
    // the state's detachment must be set before this call.
    if (st.newSorting == 1) {
        SedSortNew(st, target);
        st.classMarks.assign(target.size(), false);
        SedFractionAdjust(st, target, st.classMarks);
    } else if (g < kZeroBelow) {
        SedSortFirstSegment(st, target);
    } else {
        target.resize(static_cast<size_t>(std::max(classes, 0)));
        for (int i = 0; i < classes; ++i) target[i] = st.classDetachedFraction[i];
    }

    st.classIncoming.assign(target.size(), 0.0);
    st.classAdded.assign(target.size(), 0.0);
    double* incoming = st.classIncoming.data();
    double* added = st.classAdded.data();
    // By segment the slots' masses f x g, kept for the merge below, then the positive ones (0 for
    // the others); slot j holds class j mod classes.
    const double* fraction = st.slotFraction.GetData();
    double* masses = nullptr;
    if (!byBin) {
        st.slotMasses.resize(2 * static_cast<size_t>(slots));
        masses = st.slotMasses.data();
    }
    if (Positive(g) && byBin) {
        for (int j = 0; j < slots; ++j) {
            const int i = ClassOfBin(j, classes);
            // The class range is tested because ClassOfBin can fall outside it when there are few
            // classes.
            if (Positive(st.binLoad[j]) && i >= 0 && i < classes) incoming[i] += st.binLoad[j];
        }
    } else if (!byBin) {
        double* positive = masses + slots;
        for (int j = 0; j < slots; ++j) {
            masses[j] = fraction[j] * g;
            positive[j] = Positive(masses[j]) ? masses[j] : 0.0;
        }
        // Each class's positive masses in slot order; adding 0 for the others leaves a sum
        // of positive masses as it is.
        if (Positive(g))
            for (int i = 0; i < classes; ++i) {
                double sum = 0;
                for (int j = i; j < slots; j += classes) sum += positive[j];
                incoming[i] = sum;
            }
    }
    double sum = 0;
    for (int i = 0; i < classes; ++i) {
        // Each class gets what it lacks of its target share. With g = 4, a = 6 and targets 0.3 and
        // 0.7, a first class that already carries all 4 gets max(0, 3 - 4) = 0 and the second gets
        // 7.
        added[i] = std::max(0.0, target[i] * (g + a) - incoming[i]);
        if (added[i] != kNoValueFloat) sum += added[i];
    }
    // Cutting negative shortfalls to 0 can make the sum exceed a; scaling restores the mass
    // balance. In the example above the sum is 7, so the second class is scaled by 6 / 7 and ends
    // at 6.
    if (Positive(sum) && !FloatEqualTol(sum, a, -0.01))
        for (double& ai : st.classAdded) ai *= a / sum;

    // SetColumn receives bare pointers with the class count, so the lengths are checked here
    // before it reads from them.
    if (classes > std::min(st.classFallVelocity.GetSize(), st.classDiameter.GetSize()))
        throw CInvalidArgException("array index out of range");
    const int column = st.segment * st.dayCount + st.dayIndex;
    st.classOutputs.SetColumn(CSedClassOutputs::kMass, column, added, classes);
    st.classOutputs.SetColumn(CSedClassOutputs::kFallVelocity, column, st.classFallVelocity.GetData(), classes);
    st.classOutputs.SetColumn(CSedClassOutputs::kDiameter, column, st.classDiameter.GetData(), classes);

    if (!byBin) {
        // The segment's classes are its slots first .. first + classes - 1.
        const int first = st.segment * classes;
        // The loops below write through bare pointers, so the segment's slot range has to lie
        // within the slots.
        if (classes > 0 && (first < 0 || first + classes > slots))
            throw CInvalidArgException("sediment slot beyond the slots");
        double total = 0;
        const int last = classes > 0 ? first + classes : 0;
        int j = 0;
        // Three runs instead of a test per slot: before, within and after the segment's own slots.
        // Only the middle run gains mass, but all of them enter the total, because every slot's
        // fraction changes when the load grows.
        for (; j < first && j < slots; ++j) total += masses[j];
        for (; j < last; ++j) total += masses[j] += added[j - first];
        for (; j < slots; ++j) total += masses[j];
        if (Positive(total)) {
            double* fractions = st.slotFraction.GetData();
            for (int j = 0; j < slots; ++j) fractions[j] = masses[j] / total;
        }
        return;
    }
    double total = SumOf(st.binLoad, slots);
    for (int i = 0; i < classes; ++i) {
        if (!Positive(added[i])) continue;
        total += added[i];
        // The component masses grow with the bin load, each by the class's own make-up, so a bin's
        // components stay consistent with its load after classes are mixed in it.
        const int bin = SedBinIndex(i, st.classFallVelocity[i], slots, true);
        st.binLoad[bin] += added[i];
        st.binClay[bin] += st.classClay[i] * added[i];
        st.binSilt[bin] += st.classSilt[i] * added[i];
        st.binSand[bin] += st.classSand[i] * added[i];
        st.binOrganic[bin] += st.classOrganic[i] * added[i];
    }
    // By bin the masses are the main record and the slot fractions are derived from them; they are
    // refreshed here so that both agree.
    if (Positive(total))
        for (int j = 0; j < slots; ++j) st.slotFraction[j] = st.binLoad[j] / total;
}

}  // namespace

// Sets the deposition length, the effective rate and the detachment before choosing a case,
// because the case functions read them from the state. The order of the tests matters: a segment
// whose discharge ends at the bottom is handled before any comparison with the capacities.
void SedCalcPathSetup(CSegStuff& st, int code, int marker) {
    st.depositionLength = 0;
    const double length = Length(st);
    // The detachment rate is limited by the growth of the transport capacity: 0.03 against a
    // gradient of 0.02 gives 0.02. If the gradient is the limit and no discharge reaches the
    // bottom, the rate is 0.
    double rate = st.detachRate <= st.transportGradient ? st.detachRate
                  : st.dischargeBottom < kZeroBelow        ? 0
                                                        : st.transportGradient;
    // Also turns NaN into 0.
    if (!(rate > 0)) rate = 0;
    st.effectiveDetachRate = rate;
    st.detachment = std::max(0.0, rate * length);
    const double detachment = st.detachment;
    if (code == marker || (st.segment == 0 && st.pathKind.Choice() == CSegStuff::kComboPath)) {
        st.crudeLoad = detachment;
        st.loadOut = detachment;
        st.loadIn = 0;
        st.erodingFraction = 1;
        // Restarts the weighted sum; the other cases add to what earlier segments left in it.
        st.weightedDeposition = 0;
        SedPathAddDetached(st, 0, detachment);
    } else if (st.dischargeBottom <= 0) {
        SedPathNoRunoff(st);
    } else if (kTolerance * st.transportTop < st.loadIn) {
        // The incoming load already exceeds the capacity at the top, so deposition begins there.
        SedPathDepositFromTop(st);
    } else if (st.loadIn + detachment > kTolerance * st.transportBottom) {
        // The load fits at the top but would exceed the capacity at the bottom, so deposition
        // begins at a point in between.
        SedPathDepositStartPoint(st, st.loadIn + detachment);
    } else {
        st.erodingFraction = 1;
        st.loadOut = st.loadIn + detachment;
        SedPathAddDetached(st, st.loadIn, detachment);
        st.crudeLoad = st.loadOut;
    }
}

// With AVX2 the slot loops take four slots at a time.
void SedPathAddDetached(CSegStuff& st, double g, double a) { AddDetached(st, g, a); }

// Marches down the segment in steps of about one foot. Each step solves every active entry's load
// with the averaged rates at its two ends; as the new shares depend on the new total, the step is
// repeated until the total settles. It stops where the load falls below the capacity or after the
// last step. Besides returning the end, it changes the composition in the state, so callers adding
// detached sediment afterwards add it to the sorted load.
SedPathEnd SedPathIntegrateDeposition(CSegStuff& st) {
    const bool byBin = ByBin(st);
    const int slots = st.slotCount, classes = st.classCount;
    const double gin = st.loadIn;
    SedPathEnd end{st.top, 0};
    const double composition = SumOf(byBin ? st.binLoad : st.slotFraction, slots);
    // Without a load or a composition there is nothing to deposit: the end stays at the top with
    // load 0 and the composition is untouched.
    if (gin < kZeroBelow || composition < kZeroBelow) return end;

    // Scratch: shares, loads and rates before (p, G, R) and after (p1, G1, R1) a step, the
    // step's added detachment Y, the fall velocities, and the terms of a step that its passes
    // share (the settling coefficient, the inverse of the implicit denominator and the part of
    // the rate's numerator known at the start of the step), over the active entries.
    st.pathWork.resize(static_cast<size_t>(slots) * kPathWorkPerSlot);
    st.pathActive.resize(static_cast<size_t>(slots));
    // One block is cut into eleven runs of one value per slot, so kPathWorkPerSlot must be at
    // least 11. The pointers hold only as long as pathWork is not resized.
    double* velocity = st.pathWork.data();
    double* p = velocity + slots;
    double* p1 = p + slots;
    double* load = p1 + slots;
    double* load1 = load + slots;
    double* rate = load1 + slots;
    double* rate1 = rate + slots;
    double* add = rate1 + slots;
    double* settling = add + slots;
    double* gain = settling + slots;
    double* known = gain + slots;
    int* active = st.pathActive.data();
    int count = 0;
    const double c = st.depositionCoeff, qt = st.dischargeTop, tct = st.transportTop;
    const CFloatArray& velocities = byBin ? st.binFallVelocity : st.slotFallVelocity;
    const int firstSlot = st.segment * classes;
    for (int j = 0; j < slots; ++j) {
        const double share = byBin ? st.binLoad[j] / composition : st.slotFraction[j];
        if (byBin && !Positive(st.binLoad[j])) continue;
        // An empty slot of another segment gets nothing and stays empty: left out.
        if (!byBin && share == 0 && (j < firstSlot || j >= firstSlot + classes)) continue;
        // Scratch is filled only for listed entries; the others hold leftovers, so all later loops
        // must go through this list.
        active[count++] = j;
        velocity[j] = velocities[j];
        p[j] = p1[j] = share;
        load[j] = share * gin;
        // Negative while the load exceeds the capacity. With c = 0.5, a velocity of 0.1, a share
        // of 0.4, a capacity of 6, a load of 10 and a discharge of 2 it is -0.04. Without
        // discharge the rate is 0, which avoids the division.
        rate[j] = Positive(qt) ? c * velocity[j] * share * (tct - gin) / qt : 0;
        rate1[j] = 0;
        add[j] = 0;
    }

    const double length = Length(st);
    // With the strip limit a short segment is integrated over at least the minimum strip width:
    // length 10, minimum 15 and added width 2 give 17. The end can therefore lie below the
    // segment's bottom, which the callers allow for.
    double span = st.addedStripWidth + (st.stripLimit ? std::max(st.minStripWidth, length) : length);
    if (span < kZeroBelow) span = length;
    // A span of 72.4 gives 72 steps, and a span of 3 gives the minimum of 5 steps of 0.6.
    double steps = std::max(5.0, std::floor(span + 0.5));
    if (!std::isfinite(steps) || steps > kMaxSteps) {
        ReportBound(st);
        // The span is still covered in full, only with longer steps.
        steps = kMaxSteps;
    }
    const int n = static_cast<int>(steps);
    const double dx = span / n;
    // Capacity is taken as proportional to discharge: a capacity of 6 at a discharge of 2 gives 3
    // per unit, so 6.3 at a discharge of 2.1.
    const double kappa = Positive(qt) ? tct / qt : 0;
    const double netRate = std::min(st.effectiveDetachRate, st.interrillDetachRate);

    double x = st.top, q = qt, capacity = tct, g = gin, previous = 0, total = 0;
    // Cleared once for the whole integration, not per step. The previous total carries over too,
    // so from the second step on a single pass can be enough when the total hardly changes.
    bool firstPass = true;
    for (int step = 1; step <= n; ++step) {
        const double x1 = x + dx, q1 = q + st.dischargeGradient * dx, capacity1 = kappa * q1;
        const double flow = q + q1, half = 0.5 * dx;
        for (int k = 0; k < count; ++k) {
            const int j = active[k];
            if (byBin)
                add[j] = st.binDetachedFraction[j] * netRate * dx;
            else
                add[j] = j >= firstSlot && j < firstSlot + classes
                             ? st.classDetachedFraction[j - firstSlot] * netRate * dx
                             : 0;
            // The shares at the start of the step are the first guess for those at its end.
            p1[j] = p[j];
            settling[j] = Positive(flow) ? 2 * c * velocity[j] / flow : 0;
            const double denominator = 1 + half * settling[j];
            gain[j] = std::fabs(denominator) <= kZeroBelow ? 0 : 1 / denominator;
            // The old rate and load and the added mass do not change between passes, so this part
            // is computed once per step.
            known[j] = p[j] * capacity - 2 * load[j] - half * rate[j] - add[j];
        }
        for (int pass = 0; pass < kInnerPasses; ++pass) {
            total = 0;
            for (int k = 0; k < count; ++k) {
                const int j = active[k];
                if (load[j] > 0) {
                    rate1[j] = (settling[j] * (p1[j] * capacity1 + known[j]) - rate[j]) * gain[j];
                    // A load that was present can only stay or shrink: it is capped at its value
                    // at the start of the step, even when detachment would raise it, and never
                    // drops below 0.
                    load1[j] = std::max(0.0, std::min(load[j], load[j] + add[j] + half * (rate[j] + rate1[j])));
                } else {
                    rate1[j] = 0;
                    // An entry without load has nothing to settle and simply takes the mass
                    // detached in this step.
                    load1[j] = add[j];
                }
                total += load1[j];
            }
            // Everything has settled; the shares become 0 instead of being divided by a vanishing
            // total.
            if (!Positive(total)) {
                for (int k = 0; k < count; ++k) p1[active[k]] = 0;
                break;
            }
            const double inverse = 1 / total;
            for (int k = 0; k < count; ++k) p1[active[k]] = load1[active[k]] * inverse;
            const bool converged = !firstPass && Positive(previous) && FloatEqualTol(total, previous, -1.0);
            firstPass = false;
            if (converged) break;
            previous = total;
        }

        if (total < capacity1) {
            // The load line falls below the capacity line inside this step.
            const double slopeCapacity = dx >= kZeroBelow ? (capacity1 - capacity) / dx : 0;
            const double slopeLoad = dx >= kZeroBelow ? (total - g) / dx : 0;
            if (dx < kZeroBelow) {
                end = {st.top, std::min(g, total)};
            } else if (slopeCapacity - slopeLoad >= kZeroBelow) {
                // The end is where the two lines cross within the step. From x = 10 with dx = 1, a
                // load falling from 5 to 4.5 and a capacity rising from 4.8 to 4.9 meet at 10 +
                // 0.2 / 0.6 = 10.33. The capacity there is 4.83, but the load is held to the
                // step's total of 4.5.
                end.position = std::clamp(x + (g - capacity) / (slopeCapacity - slopeLoad), x, x1);
                end.load = std::min(total, capacity + slopeCapacity * (end.position - x));
            } else {
                // The lines are nearly parallel or do not approach, so the end is one of the
                // step's two ends, chosen by the load at its start.
                end = {g <= capacity ? x : x1, std::min(total, capacity1)};
            }
            AppendLoadText(st, end.load);
            break;
        }
        if (step == n) {
            end = {x1, total};
            AppendLoadText(st, end.load);
            break;
        }
        AppendLoadText(st, total);
        // The values at the end of this step become the start of the next, here and in the loop
        // below.
        x = x1;
        q = q1;
        capacity = capacity1;
        g = total;
        for (int k = 0; k < count; ++k) {
            const int j = active[k];
            p[j] = p1[j];
            load[j] = load1[j];
            rate[j] = rate1[j];
        }
    }

    for (int k = 0; k < count; ++k) {
        const int j = active[k];
        if (!byBin) {
            st.slotFraction[j] = p1[j];
            continue;
        }
        // The old bin load is kept before it is overwritten, since the components are scaled by
        // new over old. Settling thus removes mass from a bin without changing its make-up.
        const double before = st.binLoad[j], after = p1[j] * total;
        st.binLoad[j] = after;
        if (Positive(before))
            for (CFloatArray* sums : {&st.binClay, &st.binSilt, &st.binSand, &st.binOrganic})
                (*sums)[j] *= after / before;
    }
    return end;
}

bool SedPathReachesBottom(const CSegStuff& st, double position) {
    // With the bottom at 100, a position of 99.995 counts as reaching it (0.5 against 0.99995),
    // while 99.98 does not (2 against 0.9998).
    return position > st.bottom || std::fabs(position - st.bottom) * 100 <= 0.01 * std::fabs(position);
}

void SedPathDepositFromTop(CSegStuff& st) {
    const SedPathEnd end = SedPathIntegrateDeposition(st);
    const double length = Length(st), gin = st.loadIn, detachment = st.detachment, re = st.effectiveDetachRate;
    const double netRate = std::min(re, st.interrillDetachRate);
    if (SedPathReachesBottom(st, end.position)) {
        SedPathDepositToEnd(st, end);
    } else {
        // The part below the end of deposition still erodes: with a segment from 0 to 100 and an
        // end at 40 the fraction is 0.6.
        st.erodingFraction = Positive(length) ? (st.bottom - end.position) / length : 0;
        // The deposit is a mass balance over the deposition zone: the load coming in plus what is
        // detached there, less the load left at its end.
        AddPositionWeight(st, std::max(0.0, std::min(detachment, netRate * (end.position - st.top)) + gin - end.load));
        double eroded = std::min(detachment, (st.bottom - end.position) * re);
        st.loadOut = end.load + eroded;
        if (st.loadOut > gin + detachment) {
            st.loadOut = gin + detachment;
            // Takes the excess over the incoming load plus the detachment out of the eroded mass,
            // so that the mass added to the composition agrees with the capped load out.
            eroded = std::max(0.0, eroded - (end.load + eroded - gin - detachment));
        }
        SedPathAddDetached(st, end.load, eroded);
        st.crudeLoad = length * re + gin;
    }
    st.depositionLength = std::min(length, std::max(0.0, end.position - st.top));
}

// Expects the end of an integration that has already updated the composition; it settles the load
// out and the balance but adds no detached sediment, since the whole segment deposits.
void SedPathDepositToEnd(CSegStuff& st, const SedPathEnd& end) {
    const double length = Length(st), gin = st.loadIn, detachment = st.detachment, m = st.minStripWidth;
    st.erodingFraction = 0;
    st.loadOut = end.load;
    if (st.stripLimit && length < m) {
        // The deposit a full strip of width m would hold, spread over the strip's width.
        double u = gin - end.load, deposit = 0;
        if (st.stripApproach == "ERV_COEFF_SED_DEPOS_APPROACH_TRIANG") {
            u -= st.wedgeMass;
            // The deposit is a triangle falling to 0 at width m. With u = 4, m = 10 and a length
            // of 5, the height at the top is 0.8 and the first half holds 3 of the 4.
            deposit = length * 0.5 * (2 * u / m * (1 - length / m) + 2 * u / m);
        } else if (st.stripApproach == "ERV_COEFF_SED_DEPOS_APPROACH_TRAPEZ") {
            const double ratio = Positive(gin) ? end.load / gin : 0;
            // The deposit's height falls from h1 at the top to h2 at width m, in the ratio of the
            // loads. With an incoming load of 8, an end load of 4 and m = 10 they are 0.533 and
            // 0.267, and a length of 5 holds 2.33 of the 4.
            const double h1 = 2 * u / ((ratio + 1) * m), h2 = ratio * h1;
            deposit = length * 0.5 * ((length / m) * (h1 - h2) + h2 + h1);
        }
        // A strip narrower than m holds less than the full deposit, so the load out can only be
        // raised here.
        if (gin - deposit - st.wedgeMass > st.loadOut) st.loadOut = gin - deposit - st.wedgeMass;
    }
    if (st.loadOut - gin > detachment) st.loadOut = gin + detachment;
    const double netRate = std::min(st.effectiveDetachRate, st.interrillDetachRate);
    AddPositionWeight(st, std::max(0.0, gin + std::min(detachment, netRate * length) - st.loadOut));
    st.crudeLoad = st.effectiveDetachRate * length + gin;
}

// Works in a fixed order: find the crossing, add what is detached above it, move the starting
// discharge there, then integrate. The integration reads both the composition and the discharge
// from the state.
void SedPathDepositStartPoint(CSegStuff& st, double potential) {
    const double length = Length(st), gin = st.loadIn, re = st.effectiveDetachRate;
    double crossing = st.top, capacityThere = gin;
    if (!(length < kZeroBelow)) {
        // The load line (g_in to g_in + D) rises faster than the capacity line (Tc_t to Tc_b).
        const double slopeCapacity = (st.transportBottom - st.transportTop) / length;
        // For a length of 100, a load rising from 2 to 12 and a capacity rising from 6 to 8 cross
        // at 4 / 0.08 = 50, where the capacity is 7.
        crossing = Crossing(st.top, st.bottom, gin, (potential - gin) / length, st.transportTop, slopeCapacity);
        capacityThere = st.transportTop + slopeCapacity * (crossing - st.top);
    }
    SedPathAddDetached(st, gin, std::max(0.0, (crossing - st.top) * re));
    // The state keeps this changed value after the return, so the caller must not expect the
    // segment's original top discharge.
    st.dischargeTop += (crossing - st.top) * st.dischargeGradient;
    const SedPathEnd end = SedPathIntegrateDeposition(st);
    st.depositionLength = std::clamp(end.position - crossing, 0.0, std::max(0.0, length));
    const double netRate = std::min(re, st.interrillDetachRate);
    const double reach = capacityThere + netRate * (st.bottom - crossing);
    // The load out comes from the capacity at the crossing plus the limited detachment below it,
    // not from the integration's end load. Continuing the example, a net rate of 0.03 gives 7 +
    // 1.5 = 8.5, below the potential 12.
    st.loadOut = std::min(potential, reach);
    AddPositionWeight(st, std::min(st.detachment + gin, std::max(0.0, reach - st.loadOut)));
    st.crudeLoad = length * re + gin;
}

// Nothing leaves the segment: all sediment settles where the water runs out. The upper part can
// still erode until the falling capacity meets the incoming load.
void SedPathNoRunoff(CSegStuff& st) {
    const double length = Length(st), gin = st.loadIn;
    st.loadOut = 0;
    double start = st.top;
    // An incoming load at or above the top capacity leaves no eroding part, and the start stays at
    // the top.
    if (gin < st.transportTop && !(length < kZeroBelow)) {
        // Where the discharge falls to zero, then where a capacity falling from Tc_t there to 0
        // meets the load g_in.
        const double dry =
            Crossing(st.top, st.bottom, 0, (st.dischargeTop - st.dischargeBottom) / length, st.dischargeTop, 0);
        // Guards the division by the distance to the dry point. With discharge going from 2 to -2
        // over 100 the dry point is at 50; a capacity falling from 6 to 0 over that distance meets
        // a load of 3 at 25, so a quarter of the segment erodes.
        if (dry - st.top >= kZeroBelow)
            start = Crossing(st.top, st.bottom, 0, st.transportTop / (dry - st.top), st.transportTop - gin, 0);
    }
    st.erodingFraction = Positive(length) ? (start - st.top) / length : 0;
    // The next segment must not inherit the shares of a load that has settled.
    EmptyComposition(st);
    AddPositionWeight(st, std::max(0.0, gin + std::min(st.effectiveDetachRate, st.interrillDetachRate) * length));
    st.crudeLoad = gin;
}
