// Non-erodible cover: the running state, additions and removals, runs over days and the
// daily values of a slope's segments and of a combination's management days.
#include "science/residue/non_erod_cover.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/residue/op_days.h"
#include "science/residue/seg_cover_frame.h"
#include "science/common/day_columns.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/simulation/sim_cells.h"
#include "framework/catalog/fn_registry.h"

namespace {

/// A number of a process in the unit; 0 when it cannot be found.
double ProcessValue(CSubObj* process, const char* name, const char* unit) {
    CAttr* attr = GetParamIfListed(name, process);
    return attr && attr->GetCount() > 0 ? attr->GetFloat(0, 0, kVariantInterval, unit) : 0;
}

/// A half life of whole days, at least 1 (a missing one would make the decay 0.5^(n/0)).
int WholeHalfLife(double days) {
    // The test for at least 1 comes first, so 0, a negative number or NaN gives 1. The upper bound
    // keeps the cast within int, since casting a larger double is undefined. Fractions are cut
    // off, so 70.9 days counts as 70.
    return days >= 1 && days < 2147483647.0 ? static_cast<int>(days) : days >= 1 ? 2147483647 : 1;
}

/// The most spin-up runs of a rotation before its storing run.
constexpr int kNonErodSpinUpRuns = 4;

/// The outputs of the segment form, found once per run.
struct NonErodOutputs {
    CAttr* cover = nullptr;
    CAttr* perm = nullptr;
};

/// The days of one segment computed: 0 % and all of it permanent before its management
/// starts, then its run; a rotation's spin-up runs, its storing run and the copies forward.
/// initial: the cover of the last simulation day a rotation's storing run reaches, else 0.
int NonErodSegment(const SegFrameInputs& in, const SegFrameSegment& seg, const NonErodOutputs& out,
                   const std::vector<NonErodOp>& ops, double& initial) {
    const int days = in.days;
    std::vector<double> cover(days, 0), perm(days, 100);
    CNonErodState state;
    // The bitwise or runs both writes and merges their results; a logical or would skip the second
    // column once the first returned nonzero.
    auto write = [&] {
        return SegFrameWriteColumn(in, out.cover, cover, seg.segment, "U_PERCENT") |
               SegFrameWriteColumn(in, out.perm, perm, seg.segment, "U_PERCENT");
    };
    if (!seg.rotating) {
        NonErodRun(state, ops, seg.start, seg.blockDays, days, cover.data(), perm.data());
        return write();
    }
    // Starting from 0 makes the first settled test absolute: a first pass ending at 0.05 percent
    // cover or less already counts as unchanged.
    double previous = 0;
    SegFrameBlock block;
    // The state is captured by reference and never reset, so each pass starts from the end of the
    // one before. Spin-up passes hand over null arrays and only advance the state.
    block.pass = [&](bool store) {
        NonErodRun(state, ops, seg.start, seg.blockDays, days, store ? cover.data() : nullptr,
                   store ? perm.data() : nullptr);
        if (!store) return 0;
        // The initial value is taken only when the block reaches the last simulation day;
        // otherwise cover[days - 1] still holds the 0 it was filled with. The sum is widened so
        // that it cannot overflow int.
        if (static_cast<long long>(seg.start) + seg.blockDays >= days) initial = cover[days - 1];
        return write();
    };
    // Compares the cover set by the last operation of consecutive passes, not the decayed cover of
    // the last day.
    block.settled = [&](int passes) {
        const bool changed = ResRunEndChanged(previous, state.cover, 1e-4);
        previous = state.cover;
        return !changed || passes >= kNonErodSpinUpRuns;
    };
    return SegFrameRotation(in, seg, block, {out.cover, out.perm});
}

}  // namespace

double CNonErodState::Today() const {
    // Worked example: cover 80 with a half life of 100 days leaves 20 after 200 days. The cast
    // keeps the exponent fractional, as integer division would hold the cover constant until a
    // whole half life had passed.
    return cover * std::pow(0.5, static_cast<double>(days) / std::max(1, halfLife));
}

void NonErodAdd(CNonErodState& state, double cover, double halfLife, double perm) {
    const int h = WholeHalfLife(halfLife);
    // With practically no cover there is nothing to blend with, so the addition replaces the old
    // values outright.
    if (state.cover < 1e-6) {
        state.cover = cover;
        state.perm = perm;
        state.halfLife = h;
    } else {
        // Must be read before the half life and cover change, because Today() uses both.
        const double left = state.Today();
        // The half life is the mean weighted by cover: 40 percent left at 100 days plus 60 percent
        // added at 50 days gives (50 * 60 + 100 * 40) / 100 = 70 days.
        state.halfLife =
            left + cover >= 1e-5 ? WholeHalfLife((h * cover + state.halfLife * left) / (left + cover)) : h;
        // The product term takes off the overlap of old and new cover: 40 left and 60 added give
        // 40 + 60 - 24 = 76, so two covers within 0 to 100 never sum past 100.
        state.cover = left + cover - left * cover / 100;
        state.perm = std::min(100.0, (state.perm * left + perm * cover) / 100);
    }
    // The new cover already contains the decay so far; keeping the old day count would apply it
    // twice.
    state.days = 0;
}

void NonErodRemove(CNonErodState& state, double share) {
    // A removal of practically everything ends in the same cover and share as a fresh state. The
    // half life and day count may stay, since zero cover decays to zero and the next addition sets
    // both.
    if (state.cover < 1e-5 || share > 99.99999) {
        state.cover = 0;
        state.perm = 100;
        return;
    }
    const double left = state.Today();
    // The share applies to the decayed cover, so removing 25 percent of 40 left gives 30. The half
    // life carries on unchanged.
    state.cover = (100 - share) / 100 * left;
    state.perm = std::min(100.0, (left * state.perm + 100 * share) / 100);
    state.days = 0;
}

// The result keeps the ascending day order of ResOpsByDay, which NonErodRun depends on.
std::vector<NonErodOp> NonErodOps(CSubObj* management) {
    std::vector<NonErodOp> ops;
    for (const ResOpDay& row : ResOpsByDay(management)) {
        CAttr* processes = row.operation ? GetParam("OP_PROCESS_PTR", row.operation) : nullptr;
        for (int p = 0, n = processes ? processes->GetCount() : 0; p < n; ++p) {
            const std::string kind = processes->GetStr(p);
            const bool add = kind == "OP_PROCESS_ADD_NON_EROD";
            if (!add && kind != "OP_PROCESS_REMOVE_NON_EROD") continue;
            CSubObj* process = processes->GetObj(p);
            NonErodOp op;
            op.day = row.day;
            op.add = add;
            if (add) {
                op.cover = ProcessValue(process, "OP_ADD_NON_EROD_COVER", "U_PERCENT");
                op.halfLife = ProcessValue(process, "OP_ADD_NON_EROD_HALF_LIFE", "U_DAYS");
                op.perm = ProcessValue(process, "OP_ADD_NON_EROD_PERM", "U_PERCENT");
            } else {
                // Here the field holds the percent taken away; the half life and permanent share
                // stay 0 and are not read for a removal.
                op.cover = ProcessValue(process, "OP_REM_NON_EROD_REMOVE", "U_PERCENT");
            }
            ops.push_back(op);
        }
    }
    return ops;
}

void NonErodRun(CNonErodState& state, const std::vector<NonErodOp>& ops, int start, int count, int period,
                double* cover, double* perm) {
    // Without a valid period there is no day to store at, and the modulo below would have no
    // divisor. The state still advances.
    if (period < 1) cover = perm = nullptr;
    // The cursor only moves forward and starts over with each call, so every pass of a rotation
    // replays all operations. Operations dated on or after day count are not applied.
    size_t next = 0;
    for (int t = 0; t < count; ++t) {
        while (next < ops.size() && ops[next].day < t) ++next;
        for (; next < ops.size() && ops[next].day == t; ++next) {
            const NonErodOp& op = ops[next];
            if (op.add)
                NonErodAdd(state, op.cover, op.halfLife, op.perm);
            else
                NonErodRemove(state, op.cover);
        }
        if (cover || perm) {
            // Days past the end wrap to the front: start 3640, t 15 and period 3650 store at day
            // 5.
            const int day = PositiveMod(static_cast<long long>(start) + t, period);
            if (cover) cover[day] = state.Today();
            if (perm) perm[day] = state.perm;
        }
        // Counted after storing, so the day of an operation shows its cover before any decay.
        ++state.days;
    }
}

int FnSegSimDayNonErodCover(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    const SegFrameInputs in = SegFrameRead(slope);
    // In this form the segment columns are filled from the management-day outputs that
    // FnManDayNonErodCover computes, and no run is made here.
    if (in.byCell)
        return SegFrameFromCells(in,
                                 {{"SEG_SIM_DAY_NON_EROD_COVER", "MAN_DAY_NON_EROD_COVER", "U_PERCENT", -1},
                                  {"SEG_SIM_DAY_NON_EROD_COVER_PERM", "MAN_DAY_NON_EROD_COVER_PERM", "U_PERCENT", -1}},
                                 {"SEG_INIT_NON_EROD_COVER"});
    NonErodOutputs out;
    out.cover = SizedOutput("SEG_SIM_DAY_NON_EROD_COVER");
    out.perm = SizedOutput("SEG_SIM_DAY_NON_EROD_COVER_PERM");
    CAttr* initOut = SizedOutput("SEG_INIT_NON_EROD_COVER");
    // Caches the operation list per management, so segments sharing one read its parameters once.
    // A null management gets an empty list, hence zero cover throughout.
    std::map<CSubObj*, std::vector<NonErodOp>> opsOf;
    std::vector<double> initials(in.segments, 0);
    int result = 0;
    for (int s = 0; s < in.segments && in.days > 0; ++s) {
        const SegFrameSegment seg = SegFrameSegmentOf(in, s);
        // A segment with the management of an earlier one takes both of its columns and its
        // initial value.
        const int source = SegFrameReuseSource(in, seg, in.days);
        // The index test comes first because source is negative when there is nothing to reuse. If
        // either column cannot be copied, the segment is computed in full.
        if (source >= 0 && SegFrameOfferCopy(in, seg, out.cover, in.days, result) &&
            SegFrameOfferCopy(in, seg, out.perm, in.days, result)) {
            initials[s] = initials[source];
            continue;
        }
        auto found = opsOf.find(seg.management);
        if (found == opsOf.end()) found = opsOf.emplace(seg.management, NonErodOps(seg.management)).first;
        const int stored = NonErodSegment(in, seg, out, found->second, initials[s]);
        // A negative result ends the calculation before the initial values are written.
        if (stored < 0) return -1;
        result |= stored;
    }
    if (initOut) result |= WriteValues(initOut, initials, "U_PERCENT");
    return result;
}

int FnManDayNonErodCover(CAttr*, CSubObj* combo) {
    if (!combo) return 0;
    CAttr* coverOut = SizedOutput("MAN_DAY_NON_EROD_COVER");
    CAttr* permOut = SizedOutput("MAN_DAY_NON_EROD_COVER_PERM");
    if (!SimObjReadyToCalc(combo, 0, 0)) {
        int result = 0;
        for (CAttr* output : {coverOut, permOut})
            if (output) result |= SimNotReadyStore(output) > 0;
        SimNotReadyReport(combo);
        return result;
    }
    const ComboManagementDays of = ComboManagementDaysOf(combo);
    const int days = of.days;
    if (days < 1) return 0;
    CSubObj* management = of.management;
    const bool rotation = of.rotation;
    const std::vector<NonErodOp> ops = management ? NonErodOps(management) : std::vector<NonErodOp>();
    std::vector<double> cover(days, 0), perm(days, 100);
    CNonErodState state;
    // A rotation runs again from where the last run left while its end still changes; every run
    // stores, the last one stands.
    double previous = 0;
    // The state lives outside the loop, which is what carries one run's end into the next. Without
    // a rotation the loop ends after one run.
    for (int runs = 1;; ++runs) {
        NonErodRun(state, ops, 0, days, days, cover.data(), perm.data());
        const bool changed = ResRunEndChanged(previous, state.cover, 1e-4);
        previous = state.cover;
        if (!rotation || !changed || runs >= kNonErodSpinUpRuns) break;
    }
    int result = 0;
    if (coverOut) result |= WriteValues(coverOut, cover, "U_PERCENT");
    if (permOut) result |= WriteValues(permOut, perm, "U_PERCENT");
    return result;
}

ORVIX_REGISTER_FN(FnManDayNonErodCover);
