// Non-erodible cover: the running state, additions and removals, runs over days and the
// daily values of a slope's segments.
#include "science/residue/non_erod_cover.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/residue/op_days.h"
#include "science/residue/seg_cover_walk.h"
#include "science/slope/day_columns.h"
#include "science/slope/slope_params.h"
#include "science/soil/layer_controls.h"

namespace {

/// A number of a process in the unit; 0 when it cannot be found.
double ProcessValue(CSubObj* process, const char* name, const char* unit) {
    CAttr* attr = GetParamIfListed(name, process);
    return attr && attr->GetCount() > 0 ? attr->GetFloat(0, 0, kVariantInterval, unit) : 0;
}

/// A half life of whole days, at least 1 (a missing one would make the decay 0.5^(n/0)).
int WholeHalfLife(double days) {
    return days >= 1 && days < 2147483647.0 ? static_cast<int>(days) : days >= 1 ? 2147483647 : 1;
}

/// The most spin-up runs of a rotation before its storing run.
constexpr int kNonErodSpinUpRuns = 4;

/// The days of one segment: 0 % and all of it permanent before its management starts, then its
/// runs; initial the cover of the last day a rotation's storing run reaches, else 0.
void NonErodSegment(const std::vector<NonErodOp>& ops, const SegCoverCycle& cycle, int days,
                    std::vector<double>& cover, std::vector<double>& perm, double& initial) {
    CNonErodState state;
    if (!cycle.rotation) {
        NonErodRun(state, ops, cycle.start, cycle.length, days, cover.data(), perm.data());
        return;
    }
    if (cycle.length < 1) return;
    double previous = 0;
    for (int run = 0; run < kNonErodSpinUpRuns; ++run) {
        NonErodRun(state, ops, cycle.start, cycle.length, days, nullptr, nullptr);
        const bool changed = ResRunEndChanged(previous, state.cover, 1e-4);
        previous = state.cover;
        if (!changed) break;
    }
    NonErodRun(state, ops, cycle.start, cycle.length, days, cover.data(), perm.data());
    if (static_cast<long long>(cycle.start) + cycle.length >= days) initial = cover[days - 1];
    ResRotationFillForward(cover.data(), days, cycle.start, cycle.length);
    ResRotationFillForward(perm.data(), days, cycle.start, cycle.length);
}

}  // namespace

double CNonErodState::Today() const {
    return cover * std::pow(0.5, static_cast<double>(days) / std::max(1, halfLife));
}

void NonErodAdd(CNonErodState& state, double cover, double halfLife, double perm) {
    const int h = WholeHalfLife(halfLife);
    if (state.cover < 1e-6) {
        state.cover = cover;
        state.perm = perm;
        state.halfLife = h;
    } else {
        const double left = state.Today();
        state.halfLife =
            left + cover >= 1e-5 ? WholeHalfLife((h * cover + state.halfLife * left) / (left + cover)) : h;
        state.cover = left + cover - left * cover / 100;
        state.perm = std::min(100.0, (state.perm * left + perm * cover) / 100);
    }
    state.days = 0;
}

void NonErodRemove(CNonErodState& state, double share) {
    if (state.cover < 1e-5 || share > 99.99999) {
        state.cover = 0;
        state.perm = 100;
        return;
    }
    const double left = state.Today();
    state.cover = (100 - share) / 100 * left;
    state.perm = std::min(100.0, (left * state.perm + 100 * share) / 100);
    state.days = 0;
}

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
                op.cover = ProcessValue(process, "OP_REM_NON_EROD_REMOVE", "U_PERCENT");
            }
            ops.push_back(op);
        }
    }
    return ops;
}

void NonErodRun(CNonErodState& state, const std::vector<NonErodOp>& ops, int start, int count, int period,
                double* cover, double* perm) {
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
            const int day = static_cast<int>((static_cast<long long>(start) + t) % period);
            if (cover) cover[day] = state.Today();
            if (perm) perm[day] = state.perm;
        }
        ++state.days;
    }
}

int FnSegSimDayNonErodCover(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    CAttr* coverOut = SizedOutput("SEG_SIM_DAY_NON_EROD_COVER");
    CAttr* permOut = SizedOutput("SEG_SIM_DAY_NON_EROD_COVER_PERM");
    CAttr* initOut = SizedOutput("SEG_INIT_NON_EROD_COVER");
    if (ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope)) == "SLOPE_APPROACH_BY_CELL") {
        const SegCoverCellFill fills[] = {
            {"SEG_SIM_DAY_NON_EROD_COVER", "MAN_DAY_NON_EROD_COVER", "U_PERCENT", -1},
            {"SEG_SIM_DAY_NON_EROD_COVER_PERM", "MAN_DAY_NON_EROD_COVER_PERM", "U_PERCENT", -1},
        };
        return SegCoverFromCells(slope, fills, 2, "SEG_INIT_NON_EROD_COVER");
    }
    const CSegCoverWalk walk(slope);
    const int days = walk.Days(), segments = walk.Segments();
    std::map<CSubObj*, std::vector<NonErodOp>> opsOf;
    std::vector<double> initials(segments, 0);
    int result = 0;
    for (int s = 0; s < segments; ++s) {
        const SegCoverCycle cycle = walk.Cycle(s);
        // A segment with the management of an earlier one takes both of its columns and its
        // initial value.
        const int source = walk.SameManSource(s, cycle);
        if (source >= 0) {
            result |= walk.CopyFromSameMan(s, cycle, coverOut) | walk.CopyFromSameMan(s, cycle, permOut);
            initials[s] = initials[source];
            continue;
        }
        auto found = opsOf.find(cycle.management);
        if (found == opsOf.end()) found = opsOf.emplace(cycle.management, NonErodOps(cycle.management)).first;
        std::vector<double> cover(days, 0), perm(days, 100);
        if (days > 0) NonErodSegment(found->second, cycle, days, cover, perm, initials[s]);
        if (coverOut) result |= WriteDayColumn(coverOut, cover, s, "U_PERCENT");
        if (permOut) result |= WriteDayColumn(permOut, perm, s, "U_PERCENT");
    }
    if (initOut) result |= WriteValues(initOut, initials, "U_PERCENT");
    return result;
}
