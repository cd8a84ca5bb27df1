// The segment-form frame: the slope's inputs read once, each segment's block of days, the
// spin-up of a rotating block and its copies forward over the simulation.
#include "science/residue/seg_cover_frame.h"

#include <algorithm>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/slope/flow_paths.h"
#include "science/slope/slope_cells.h"
#include "science/simulation/sim_cells.h"
#include "science/common/outputs.h"

namespace {

std::string SlopeName(CSubObj* slope) {
    return slope ? CSubObj::GetFilename(slope) : std::string();
}

}  // namespace

// The by-cell return comes before days and segments are set, so both stay 0 then; a caller has to
// test byCell before it uses them.
SegFrameInputs SegFrameRead(CSubObj* slope) {
    SegFrameInputs in;
    in.slope = slope;
    if (!slope) return in;
    in.approach = GetParamStr("SLOPE_APPROACH", slope, 0);
    GetParam("SLOPE_SIM_HAS_CHANGED", slope);
    in.byCell = in.approach == "SLOPE_APPROACH_BY_CELL";
    if (in.byCell) return in;
    in.segMan = GetParam("SEG_MAN", slope);
    in.segManLayer = GetParam("SEG_MAN_LAYER", slope);
    in.yrsOffset = GetParam("SLOPE_MAN_YRS_OFFSET", slope);
    in.rotationChoice = GetParam("MAN_ROTATION_CHOICE", slope);
    in.daysInMan = GetParam("DAY_IN_THIS_MAN", slope);
    in.firstOpDay = GetParam("MAN_JULIAN_DAY_FIRST_OP", slope);
    in.mergeMan = GetParam("MERGE_MAN_PTR", slope);
    in.simDayStart = GetParam("SIM_DAY_START_MAN", slope);
    in.firstOpFirstMan = WholeNumberAt(GetParam("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope), 0);
    CAttr* dayInSim = GetParam("DAY_IN_SIM", slope);
    // A missing DAY_IN_SIM gives 0 days, which SegFrameSegmentOf does not accept as a real
    // simulation.
    in.days = dayInSim ? std::max(0, dayInSim->GetSize()) : 0;
    in.segments = in.segMan ? std::max(0, in.segMan->GetCount()) : 0;
    return in;
}

SegFrameSegment SegFrameSegmentOf(const SegFrameInputs& in, int segment) {
    SegFrameSegment seg;
    seg.segment = segment;
    // A negative layer is taken as layer 0, since the layer indexes every management-layer column
    // below.
    seg.layer = std::max(0, WholeNumberAt(in.segManLayer, segment));
    seg.yearsOffset = std::max(0, WholeNumberAt(in.yrsOffset, seg.layer));
    // A layer past the end of the choices leaves the text empty, so the segment is neither
    // rotating nor merged and runs to the end of the simulation.
    const std::string choice =
        in.rotationChoice && seg.layer < in.rotationChoice->GetCount() ? ChoiceOrDefault(in.rotationChoice, seg.layer)
                                                                       : std::string();
    seg.rotating = choice == "YES";
    seg.merged = choice == "NO_WITH_MERGE";
    seg.segManagement = ObjectAt(in.segMan, segment);
    seg.management = seg.merged ? ObjectAt(in.mergeMan, seg.layer) : seg.segManagement;
    // At least 1, because the start day is wrapped by this count.
    const int days = std::max(1, in.days);
    if (seg.rotating) {
        // With an offset of 1 year, a first operation on day 100 and the first management's on day
        // 90, the start is 365 + 100 - 90 = 375.
        seg.start = LayerCycleStartDay(in.firstOpDay, in.yrsOffset, in.firstOpFirstMan, seg.layer, days);
        const int length = WholeNumberAt(in.daysInMan, seg.layer);
        if (length < 1)
            AppMessageBox("MB_SEG_COVER_NO_ROTATION_LENGTH", std::to_string(seg.layer + 1).c_str(),
                          SlopeName(in.slope).c_str(), MSG_ONCE_PER_ARGS, 0);
        // Without a length the block spans the whole simulation, and SegFrameCopyForward then has
        // nothing to copy.
        seg.blockDays = length > 0 ? length : days;
    } else {
        // With 730 days and a start of 100 the block has 630 days, the last being day 729; a start
        // of 730 wraps to 0 and gives all 730.
        seg.start = PositiveMod(WholeNumberAt(in.simDayStart, seg.layer), days);
        seg.blockDays = days - seg.start;
    }
    return seg;
}

// The rotation choice is not consulted here, so the caller must compare the inputs of both days
// before it takes over a result. A length of 730 in 3650 days gives 730, one of 3650 gives 0.
int SegFrameRepeatDays(const SegFrameInputs& in, int segment) {
    const int layer = std::max(0, WholeNumberAt(in.segManLayer, segment));
    const int length = WholeNumberAt(in.daysInMan, layer);
    return length > 0 && length < in.days ? length : 0;
}

bool SegFrameOfferCopy(const SegFrameInputs& in, const SegFrameSegment& seg, CAttr* output, int days,
                       int& result) {
    int copied = 0;
    const int stored = SegSimDayCopyFromSameManSeg(days, seg.segment, seg.rotating, in.segMan, seg.segManagement,
                                                   in.segManLayer, in.yrsOffset, copied, output);
    if (stored > 0) result |= stored;
    // A failed store answers false and leaves result untouched, just as if there had been no
    // segment to copy from.
    return copied != 0 && stored >= 0;
}

int SegFrameReuseSource(const SegFrameInputs& in, const SegFrameSegment& seg, int days) {
    return SegSimDaySameManSource(days, seg.segment, seg.rotating, in.segMan, seg.segManagement, in.segManLayer,
                                  in.yrsOffset);
}

// With start 100, count 365 and 1000 days, the first copy fills days 465 to 829 and the second the
// remaining 270: days 830 to 999, then 0 to 99.
int SegFrameCopyForward(CAttr* output, int column, int start, int count, int days) {
    if (!output || count < 1 || count >= days) return 0;
    const auto copy = dynamic_cast<CStrAttr*>(output) ? AttrCopyStrRowsWrapped : AttrCopyRowsWrapped;
    int result = 0;
    for (int done = count; done < days; done += count) {
        // The source is the first block each time, while start + done may pass the last day and
        // relies on the wrapping. A failure leaves the blocks already copied in place.
        const int stored = copy(column, column, start, start + done, std::min(count, days - done), days, output);
        if (stored < 0) return -1;
        result |= stored;
    }
    return result;
}

int SegFrameRotation(const SegFrameInputs& in, const SegFrameSegment& seg, const SegFrameBlock& block,
                     std::initializer_list<CAttr*> copies) {
    // At least one spin-up pass runs, and the storing pass comes on top, so a block is stepped 51
    // times at most. At the cap the results are still stored, from the state the last pass left.
    bool settled = false;
    for (int passes = 1; passes <= kSegFrameSpinUpCap && !settled; ++passes) {
        block.pass(false);
        settled = block.settled(passes);
    }
    if (!settled)
        AppMessageBox("MB_SEG_COVER_SPIN_UP_BOUND", SlopeName(in.slope).c_str(),
                      std::to_string(kSegFrameSpinUpCap).c_str(), MSG_ONCE_PER_ARGS, 0);
    int result = block.pass(true);
    if (result < 0) return -1;
    // Copying has to follow the storing pass, which writes the block that is repeated; a null
    // output adds 0.
    for (CAttr* output : copies) {
        const int copied = SegFrameCopyForward(output, seg.segment, seg.start, seg.blockDays, in.days);
        if (copied < 0) return -1;
        result |= copied;
    }
    return result;
}

int SegFrameWriteColumn(const SegFrameInputs& in, CAttr* output, std::vector<double>& values, int column,
                        const char* unit) {
    if (!output) return 0;
    // Changes the caller's values in place, and before the comparison below: SegCoverDays marks a
    // day without a value as NaN, which equals nothing, not even itself.
    if (ReplaceNonFinite(values.data(), static_cast<int>(values.size())))
        AppMessageBox("MB_SEG_COVER_BAD_NUMBER", output->GetName().c_str(), SlopeName(in.slope).c_str(), MSG_ONCE_PER_ARGS,
                      0);
    // An unchanged column is not written, and the 0 keeps the caller's combined result free of a
    // false change.
    if (ColumnHolds(output, values.data(), static_cast<int>(values.size()), column, 0, unit)) return 0;
    CBulkWrite write(output, unit);
    write.Column(column, values);
    return write.Done();
}

int SegFrameFromCells(const SegFrameInputs& in, std::initializer_list<SegFrameCellSource> sources,
                      std::initializer_list<const char*> kept) {
    CSubObj* slope = in.slope;
    CSubObj* simulation = slope ? GetParamPtr("SLOPE_SIMULATION_OBJ_PTR", slope) : nullptr;
    if (!CSubObj::IsType(simulation, "SIMULATION_OBJ")) return -1;
    RArray<CAttr*> pending;
    CFn* running = slope->CoreCurrentFn();
    // When the running function belongs to another object the list stays empty, and no output is
    // set to the no value here.
    if (running && running->GetObject() == slope) running->GetAffectedAttrs(pending);
    for (const char* name : kept)
        for (int i = pending.GetSize() - 1; i >= 0; --i)
            if (pending[i]->GetName() == name) pending.RemoveAt(i);
    int result = 0;
    if (!SimObjReadyToCalc(simulation, 0, 0)) {
        AttrsSetNoValue(pending, result);
        SimNotReadyReport(simulation);
        return result;
    }
    for (const SegFrameCellSource& source : sources) {
        // A twin the catalog does not declare has nothing to copy: its output keeps the no value.
        if (!AttrCatalog().Find(source.comboParam)) continue;
        CAttr* output = SizedOutput(source.output);
        if (!output) continue;
        const int stored =
            SlopeCellsSetDaily(source.comboParam, output, source.unit, source.unit, source.dayOffset, 1.0, pending, slope);
        if (stored < 0) return -1;
        result |= stored;
    }
    // Must follow the copies, since it clears whatever is still pending; a failed copy returns
    // before it.
    AttrsSetNoValue(pending, result);
    return result;
}
