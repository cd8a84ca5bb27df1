// The frame that the segment-form daily cover functions of a slope share: the slope's approach
// (by cell, or segment by segment), the walk over the segments of SEG_MAN with the offer to reuse
// an earlier segment of the same management, and the days of one segment: a rotating
// management's block (spin-up passes, one storing pass, the block copied forward over the rest
// of the simulation), or a management that starts on its own simulation day and runs to the end.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/util/containers.h"
#include "science/common/seg_day_helpers.h"

class CAttr;
class CSubObj;

/// Spin-up passes of a rotating block at most; reaching it is reported.
inline constexpr int kSegFrameSpinUpCap = 50;

/// The slope's inputs of the frame, each looked up once per run.
struct SegFrameInputs {
    CSubObj* slope = nullptr;
    std::string approach;  ///< SLOPE_APPROACH
    bool byCell = false;   ///< "SLOPE_APPROACH_BY_CELL": the segment inputs are not read
    CAttr* segMan = nullptr;
    CAttr* segManLayer = nullptr;
    CAttr* yrsOffset = nullptr;       ///< SLOPE_MAN_YRS_OFFSET by management layer
    CAttr* rotationChoice = nullptr;  ///< MAN_ROTATION_CHOICE by management layer
    CAttr* daysInMan = nullptr;       ///< DAY_IN_THIS_MAN by management layer
    CAttr* firstOpDay = nullptr;      ///< MAN_JULIAN_DAY_FIRST_OP by management layer
    CAttr* mergeMan = nullptr;        ///< MERGE_MAN_PTR by management layer
    CAttr* simDayStart = nullptr;     ///< SIM_DAY_START_MAN by management layer
    int firstOpFirstMan = 0;          ///< JULIAN_DAY_FIRST_OP_FIRST_MAN
    int days = 0;                     ///< J, the size of DAY_IN_SIM
    int segments = 0;                 ///< the size of SEG_MAN
};

/// Reads SLOPE_APPROACH as text and records SLOPE_SIM_HAS_CHANGED as an input; unless the slope
/// is calculated by cell, the segment and management-layer inputs too.
SegFrameInputs SegFrameRead(CSubObj* slope);

/// Where the days of one segment run.
struct SegFrameSegment {
    int segment = 0;
    int layer = 0;           ///< SEG_MAN_LAYER of the segment
    int yearsOffset = 0;     ///< whole years of SLOPE_MAN_YRS_OFFSET at the layer, none below 0
    bool rotating = false;   ///< MAN_ROTATION_CHOICE at the layer reads "YES"
    bool merged = false;     ///< MAN_ROTATION_CHOICE at the layer reads "NO_WITH_MERGE"
    CSubObj* segManagement = nullptr;  ///< SEG_MAN of the segment
    /// The management stepped: MERGE_MAN_PTR at the layer when merged, else SEG_MAN.
    CSubObj* management = nullptr;
    /// The first simulation day stepped, in [0, J): rotating, 365 x offset + the layer's first
    /// operation day - the first management's; else SIM_DAY_START_MAN at the layer.
    int start = 0;
    /// The days stepped from the start: rotating, DAY_IN_THIS_MAN at the layer (J when it holds
    /// no positive length); else J - start, to the end of the simulation.
    int blockDays = 0;
};

/// The segment's place in the frame; in.days must exceed 0.
SegFrameSegment SegFrameSegmentOf(const SegFrameInputs& in, int segment);

/// The days after which a segment's daily inputs may repeat: DAY_IN_THIS_MAN at the segment's
/// management layer, 0 when it is not positive or not below the simulation's days. A day
/// whose inputs equal those this many days before may take that day's results.
int SegFrameRepeatDays(const SegFrameInputs& in, int segment);

/// Offers the output's column of the segment to SegSimDayCopyFromSameManSeg (a day count of
/// days); true when the days of an earlier segment with the same management were copied. The
/// store result is ORed into result.
bool SegFrameOfferCopy(const SegFrameInputs& in, const SegFrameSegment& seg, CAttr* output, int days,
                       int& result);

/// The earlier segment whose days SegFrameOfferCopy would copy into the segment's; -1 when
/// there is none.
int SegFrameReuseSource(const SegFrameInputs& in, const SegFrameSegment& seg, int days);

/// One rotating block of a segment. pass(store) steps the block once from its start day,
/// continuing from the state the pass before left; with store it writes its outputs and returns
/// the store result (0 otherwise). settled(passes) answers after spin-up pass number passes
/// (from 1) whether the spin-up ends.
struct SegFrameBlock {
    std::function<int(bool store)> pass;
    std::function<bool(int passes)> settled;
};

/// A rotating block: spin-up passes until settled answers true (at most kSegFrameSpinUpCap,
/// reported once per slope when reached), the storing pass, then every output of copies has
/// the block's days copied forward over the rest of the simulation in the segment's column
/// (the last partial block too). The OR of the store results, -1 when a copy fails.
int SegFrameRotation(const SegFrameInputs& in, const SegFrameSegment& seg, const SegFrameBlock& block,
                     std::initializer_list<CAttr*> copies);

/// Copies the count days from the start day of the column forward, block after block, until
/// every one of the days of the simulation is written (the last block partial), rows wrapped at
/// days (AttrCopyRowsWrapped, or its text twin for a text output). Nothing when count is not
/// below days. The OR of the store results, -1 when a copy fails.
int SegFrameCopyForward(CAttr* output, int column, int start, int count, int days);

/// Writes one segment's days of a daily output in one bulk write, in the unit: a
/// value that is not finite is stored as the no value and reported once per slope and output.
/// 1 when a value changed.
int SegFrameWriteColumn(const SegFrameInputs& in, CAttr* output, std::vector<double>& values, int column,
                        const char* unit);

/// The walk of one block: for every count from 0 to count, operations(count); for the counts
/// below count also step(count, day), the day starting at start and advancing by 1, wrapped to 0
/// at days when wrap, else the walk ends when it reaches days.
/// The operations and step are called directly, so that a day costs no indirect calls.
template <class Operations, class Step>
void SegFrameWalk(int start, int count, int days, bool wrap, Operations&& operations, Step&& step) {
    if (days < 1) return;
    int day = PositiveMod(start, days);
    for (int k = 0; k <= count; ++k) {
        operations(k);
        if (k == count) break;
        step(k, day);
        if (++day == days) {
            if (!wrap) break;
            day = 0;
        }
    }
}

/// A by-cell source: the output filled from the parameter of the cells' combinations, read and
/// written in the unit, by management day (-1) or by simulation day (0).
struct SegFrameCellSource {
    const char* output;
    const char* comboParam;
    const char* unit;
    int dayOffset;
};

/// The by-cell branch of a segment function. -1, nothing stored, when the slope's simulation is
/// not a simulation object. While the simulation is not ready every output of the running
/// function but the kept ones gets the no value and the simulation's not-ready message is shown;
/// otherwise each source is copied from the cells' combinations (SlopeCellsSetDaily with its day
/// offset) and the outputs left without a copy, the kept ones apart, get the no value. The OR of
/// the stores.
int SegFrameFromCells(const SegFrameInputs& in, std::initializer_list<SegFrameCellSource> sources,
                      std::initializer_list<const char*> kept);
