// Permanent barriers and the flow roughness of a combination: the barrier operations of a
// management, their runs over days, the segment and combination forms of the barrier n, and the
// cover-and-roughness n, total n and transport factor of a combination's management days.
#include "science/residue/perm_barrier.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/model_coeffs.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/erosion/combo_factors.h"
#include "science/hydrology/curve_number.h"
#include "science/residue/op_days.h"
#include "science/residue/residue_state.h"
#include "science/residue/seg_cover_frame.h"
#include "science/simulation/sim_cells.h"
#include "science/vegetation/veg_retardance.h"

namespace {

/// The most spin-up runs of a rotation.
constexpr int kBarrierSpinUpRuns = 4;
/// The longest segment (ft) and combination (ft) a barrier is made for.
constexpr double kSegmentLimit = 6, kComboLimit = 3;
/// The answer to the long-segment warning that stops further questions.
constexpr int kStopAsking = 2;

/// A number formatted as "%lf" formats it.
std::string Fixed(double value) {
    // The text has six decimals, so 7.5 becomes "7.500000". snprintf cuts at 63 characters, so a
    // huge value is shortened and does not run past the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%lf", value);
    return text;
}

/// The retardance class of the barrier at an operation row of the management.
int BarrierClass(CSubObj* management, int row) {
    // A row without a barrier object, or a barrier without a class text, passes "" on and so gets
    // class 2.
    CSubObj* barrier = ObjectAt(GetParamIfListed("PERM_BARRIER_PTR", management), row);
    CAttr* retard = barrier ? GetParamIfListed("PERM_BARRIER_RETARD_CLASS", barrier) : nullptr;
    return PermBarrierRetardClass(retard && retard->GetCount() > 0 ? retard->GetStr(0).c_str() : "");
}

/// Whether the change of the barrier n over a run lets a rotation's spin-up end.
bool Settled(double& previous, double current, int runs) {
    // The end value replaces previous before the answer is given, so each run is compared with the
    // one just before it. From the fourth run on the answer is true even if n still moves.
    const bool changed = ResRunEndChanged(previous, current, 1e-4);
    previous = current;
    return !changed || runs >= kBarrierSpinUpRuns;
}

}  // namespace

int PermBarrierRetardClass(const char* text) {
    // The map is built once, on the first call. A null text is looked up as "", because a
    // std::string must not be made from a null pointer.
    static const std::map<std::string, int> kClasses = {
        {"VERY_LOW_RETARD_PERM_BARRIER", 1}, {"LOW_RETARD_PERM_BARRIER", 2}, {"MOD_RETARD_PERM_BARRIER", 4},
        {"HIGH_RETARD_PERM_BARRIER", 6},     {"EXTREME_RETARD_PERM_BARRIER", 8}};
    const auto found = kClasses.find(text ? text : "");
    return found == kClasses.end() ? 2 : found->second;
}

std::vector<PermBarrierOp> PermBarrierOps(CSubObj* management, CSubObj* owner, double length, double limit,
                                          bool& asked) {
    std::vector<PermBarrierOp> ops;
    // The limit itself selects the form: 3 takes the combination's slot and any other value the
    // segment's. The reference writes a new answer straight into the shared state, where later
    // calls find it.
    int& answer = ResidueState::Get().messages.barrierAnswer[limit == kComboLimit ? 1 : 0];
    for (const ResOpDay& row : ResOpsByDay(management)) {
        // A row without an operation, or an operation without a process list, adds nothing.
        CAttr* processes = row.operation ? GetParam("OP_PROCESS_PTR", row.operation) : nullptr;
        for (int p = 0, n = processes ? processes->GetCount() : 0; p < n; ++p) {
            const std::string kind = processes->GetStr(p);
            const bool add = kind == "OP_PROCESS_ADD_PERM_BARRIER";
            if (!add && kind != "OP_PROCESS_REMOVE_PERM_BARRIER") continue;
            PermBarrierOp op;
            op.day = row.day;
            op.add = add;
            if (add) {
                // The flag belongs to the caller, who can pass the same one for several owners to
                // get a single question. The answer only steers later questions; the addition is
                // stored either way.
                if (length > limit && answer != kStopAsking && !asked) {
                    asked = true;
                    answer = AppMessageBox("MB_PERM_BARRIER_LONG_SEGMENT", Fixed(length).c_str(),
                                           Fixed(limit).c_str(), 0, 0);
                }
                // The class is looked up by the operation's row in the management, not by its
                // position in this loop. A removal keeps n at 0.
                op.n = VegRetardanceN(BarrierClass(management, row.row), owner);
            }
            ops.push_back(op);
        }
    }
    return ops;
}

// The state n is both input and result: the caller passes the same variable again to let a barrier
// stand on into the next run. The operations must be sorted by day, since the position in the list
// only moves forward; those before day 0 or from day count on have no effect.
void PermBarrierRun(double& n, const std::vector<PermBarrierOp>& ops, int start, int count, int period,
                    double* values) {
    // A period below 1 leaves no day to store at, so only n is carried forward.
    if (period < 1) values = nullptr;
    size_t next = 0;
    for (int t = 0; t < count; ++t) {
        while (next < ops.size() && ops[next].day < t) ++next;
        // The last operation of a day decides: a removal followed by an addition leaves the new
        // barrier's n, the reverse order leaves 0.
        for (; next < ops.size() && ops[next].day == t; ++next) n = ops[next].add ? ops[next].n : 0;
        // With start 300 and period 365, run day 64 is stored at day 364 and run day 65 at day 0.
        // The sum is made in long long so that a late start cannot overflow int.
        if (values) values[PositiveMod(static_cast<long long>(start) + t, period)] = n;
    }
}

int FnSegSimDayPermBarrierN(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    const SegFrameInputs in = SegFrameRead(slope);
    if (in.byCell)
        return SegFrameFromCells(in, {{"SEG_SIM_DAY_PERM_BARRIER_N", "MAN_DAY_PERM_BARRIER_N", "U_NONE", -1}},
                                 {"SEG_INIT_PERM_BARRIER_N"});
    CAttr* output = SizedOutput("SEG_SIM_DAY_PERM_BARRIER_N");
    CAttr* initOut = SizedOutput("SEG_INIT_PERM_BARRIER_N");
    CAttr* horiz = GetParam("SEG_HORIZ", slope);
    // An initial value stays 0 unless a rotation's stored pass or a copied segment sets it, so a
    // segment that does not rotate begins without a barrier.
    std::vector<double> initials(in.segments, 0);
    bool asked = false;
    int result = 0;
    for (int s = 0; s < in.segments && in.days > 0; ++s) {
        const SegFrameSegment seg = SegFrameSegmentOf(in, s);
        const int source = SegFrameReuseSource(in, seg, in.days);
        if (source >= 0 && SegFrameOfferCopy(in, seg, output, in.days, result)) {
            // The run that would find this segment's initial value is skipped, so the value has to
            // come from the source along with the column.
            initials[s] = initials[source];
            continue;
        }
        // The flag asked is declared outside the segment loop, so a slope with several long
        // segments raises the question at most once per calculation.
        const std::vector<PermBarrierOp> ops =
            PermBarrierOps(seg.management, slope, ValueAt(horiz, s, "U_FOOT", 0), kSegmentLimit, asked);
        std::vector<double> values(in.days, 0);
        double n = 0;
        // Without a rotation one run from n = 0 is enough. Days that the block does not reach keep
        // the 0 of the fresh vector.
        if (!seg.rotating) {
            PermBarrierRun(n, ops, seg.start, seg.blockDays, in.days, values.data());
            result |= SegFrameWriteColumn(in, output, values, s, "U_NONE");
            continue;
        }
        double previous = 0;
        SegFrameBlock block;
        // The passes share n by reference, so each starts with the barrier that the one before it
        // left. A pass that does not store only moves n forward and reports no change.
        block.pass = [&](bool store) {
            PermBarrierRun(n, ops, seg.start, seg.blockDays, in.days, store ? values.data() : nullptr);
            if (!store) return 0;
            // Only a block that reaches the last simulation day holds the value that stands before
            // day 0. With 730 days, a block of 365 from day 365 reaches 730 and takes values[729];
            // one from day 0 does not.
            if (static_cast<long long>(seg.start) + seg.blockDays >= in.days) initials[s] = values[in.days - 1];
            return SegFrameWriteColumn(in, output, values, s, "U_NONE");
        };
        block.settled = [&](int passes) { return Settled(previous, n, passes); };
        const int stored = SegFrameRotation(in, seg, block, {output});
        // A failed rotation ends the whole calculation, and the initial values are then not
        // written.
        if (stored < 0) return -1;
        result |= stored;
    }
    if (initOut) result |= WriteValues(initOut, initials, "U_NONE");
    return result;
}

int FnManDayPermBarrierN(CAttr*, CSubObj* combo) {
    if (!combo) return 0;
    CAttr* output = SizedOutput("MAN_DAY_PERM_BARRIER_N", combo);
    int result = 0;
    if (!ComboReadyOrNoValues(combo, {output}, result)) return result;
    const ComboManagementDays of = ComboManagementDaysOf(combo);
    const int days = of.days;
    if (days < 1) return 0;
    CSubObj* management = of.management;
    const bool rotation = of.rotation;
    bool asked = false;
    const std::vector<PermBarrierOp> ops =
        management ? PermBarrierOps(management, combo, ValueAt(GetParam("COMBO_LENGTH", combo), 0, "U_FOOT", 0),
                                    kComboLimit, asked)
                   : std::vector<PermBarrierOp>();
    std::vector<double> values(days, 0);
    double n = 0, previous = 0;
    // Each run overwrites the values, so the last one is written. If a barrier is added on day 200
    // and never removed, the first run leaves days 0 to 199 at 0 and a second one fills them with
    // its n.
    for (int runs = 1;; ++runs) {
        PermBarrierRun(n, ops, 0, days, days, values.data());
        if (!rotation || Settled(previous, n, runs)) break;
    }
    return WriteValues(output, values, "U_NONE");
}

int FnManDayFlowRoughVals(CAttr*, CSubObj* combo) {
    if (!combo) return 0;
    CAttr* coverOut = SizedOutput("MAN_DAY_COVER_ROUGH_N", combo);
    CAttr* totalOut = SizedOutput("MAN_DAY_MANNINGS_N", combo);
    CAttr* transportOut = SizedOutput("MAN_DAY_TRANSPORT_FACTOR", combo);
    if (ComboIsExternal(combo))
        return WriteEvery(coverOut, 0, nullptr) | WriteEvery(totalOut, 0, nullptr) | WriteEvery(transportOut, 0, nullptr);
    int result = 0;
    if (!ComboReadyOrNoValues(combo, {coverOut, totalOut, transportOut}, result)) return result;
    const double factor = ComboModelCoeffOr(combo, "ERV_COEFF_MANNING_TRANS_FACTOR", "U_NONE", 0);
    if (ComboIsOneDay(combo)) {
        // This gives n of about 0.01475, and n to the power -1.5 is about 558. No vegetation,
        // residue or barrier part is added, so the total equals the cover-and-roughness n.
        const double n = 0.11 * (1 - std::exp(-0.144));
        const double transport = factor * std::pow(n, -1.5);
        CAttr* outputs[] = {coverOut, totalOut, transportOut};
        const double values[] = {n, n, transport};
        for (int k = 0; k < 3; ++k) {
            // The value goes to the first day and the rest of the output's present size is filled
            // with 0. A missing or empty output still gets a vector of one element, so day[0]
            // exists.
            std::vector<double> day(outputs[k] ? std::max(1, outputs[k]->GetSize()) : 1, 0.0);
            day[0] = values[k];
            result |= WriteValues(outputs[k], day, nullptr);
        }
        return result;
    }
    CAttr* dayIndex = GetParam("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    const int days = dayIndex ? dayIndex->GetSize() : 0;
    if (days < 1) return 0;
    // Any text other than this one selects the other way of summing in TotalManningsN.
    const bool power = ComboModelCoeffChoice(combo, "ERV_COEFF_HOW_CALC_N_TOTAL") == "ERV_COEFF_HOW_CALC_N_TOTAL_POWER";
    const std::vector<double> flat = DayColumn(GetParam("MAN_DAY_FRAC_SURF_COVER", combo), 0, days, "U_FRACTION");
    const std::vector<double> rough = DayColumn(GetParam("MAN_DAY_ROUGHNESS", combo), 0, days, "U_INCH");
    const std::vector<double> veg = DayColumn(GetParam("MAN_DAY_VEGETATION_N", combo), 0, days, "U_NONE");
    const std::vector<double> standing = DayColumn(GetParam("MAN_DAY_STANDING_RES_N", combo), 0, days, "U_NONE");
    const std::vector<double> barrier = DayColumn(GetParam("MAN_DAY_PERM_BARRIER_N", combo), 0, days, "U_NONE");
    std::vector<double> cover(days), total(days), transport(days);
    for (int i = 0; i < days; ++i) {
        // The marker is a number like any other to the formulas, so a day without cover or
        // roughness must leave before them. All three results are marked together.
        if (flat[i] == kNoValueFloat || rough[i] == kNoValueFloat) {
            cover[i] = total[i] = transport[i] = kNoValueFloat;
            continue;
        }
        cover[i] = CoverRoughnessN(flat[i], rough[i]);
        total[i] = TotalManningsN(veg[i], cover[i], standing[i], barrier[i], power);
        // The cover-and-roughness n is at least 0.01, so the total is too.
        transport[i] = factor * std::pow(total[i], -1.5);
    }
    // The single | evaluates all three writes; with || a nonzero first result would leave the
    // later outputs unwritten.
    return WriteValues(coverOut, cover, nullptr) | WriteValues(totalOut, total, nullptr) |
           WriteValues(transportOut, transport, nullptr);
}

ORVIX_REGISTER_FN(FnSegSimDayPermBarrierN);
ORVIX_REGISTER_FN(FnManDayPermBarrierN);
ORVIX_REGISTER_FN(FnManDayFlowRoughVals);
