// The residue and cover reports by operation and by period of a slope.
#include "science/residue/by_op_reports.h"

#include <algorithm>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/op_names.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/management/sized_labels.h"
#include "science/residue/seg_cover_frame.h"
#include "science/vegetation/perennial/harv_periods.h"
#include "science/vegetation/veg_helpers.h"

namespace {

/// Stores a text at (row, column) when it differs from what is held; 1 when it changed.
int StoreText(CAttr* attr, const std::string& text, int row, int column) {
    // The cells run column by column with the row varying fastest: with 365 rows, row 3 of column
    // 2 is cell 2 * 365 + 3 = 733. A cell past the present count has nothing to compare, so it
    // goes straight to SetStr. An equal text returns 0 without a store, which lets the callers
    // report a change only when there is one.
    const long long rows = attr->Dims().GetSize(0);
    const long long flat = row + column * rows;
    if (flat < attr->GetCount() && attr->GetStr(static_cast<int>(flat)) == text) return 0;
    return attr->SetStr(text.c_str(), row, column, kVariantInterval, nullptr) > 0;
}

/// The text at (row, column) of a day-by-segment or row-by-segment text.
std::string TextAtCell(CAttr* attr, int row, int column) {
    if (!attr) return {};
    // Only the end of the whole array is checked here. The row must lie below the first dimension,
    // since a larger one would read from the next column.
    const long long flat = row + column * static_cast<long long>(attr->Dims().GetSize(0));
    return flat < attr->GetCount() ? attr->GetStr(static_cast<int>(flat)) : std::string();
}

// Empties both texts of a segment on the days from .. to - 1. The two are cleared together because
// readers pair the n-th vegetation with the n-th operation of the same day.
int ClearDays(CAttr* opNames, CAttr* vegNames, int segment, int from, int to) {
    int result = 0;
    for (int d = from; d < to; ++d) {
        result |= StoreText(opNames, std::string(), d, segment);
        result |= StoreText(vegNames, std::string(), d, segment);
    }
    return result;
}

// True when one of the operation's processes is the begin-growth process. A null operation or one
// without a process list leaves the loop with no passes and gives false.
bool BeginsGrowth(CSubObj* operation) {
    CAttr* processes = operation ? GetParam("OP_PROCESS_PTR", operation) : nullptr;
    for (int p = 0, n = processes ? processes->GetCount() : 0; p < n; ++p)
        if (processes->GetStr(p) == "OP_PROCESS_BEGIN_GROWTH") return true;
    return false;
}

/// The operations of a management with their days counted from its first operation.
struct ManOp {
    // Counted from the date in the first row, so that row has day 0: dates 100 and 130 become days
    // 0 and 30.
    int day;
    std::string name;
    std::string vegetation;  ///< empty unless the operation begins growth
};

// Reads the management's date, operation and vegetation columns row by row, keeping the row order.
// SegSimDayPlaceOpNames walks the result once from the front, so it relies on the rows being in
// ascending date order.
std::vector<ManOp> ManOps(CSubObj* management) {
    std::vector<ManOp> ops;
    CAttr* dates = management ? GetParam("OP_DATE", management) : nullptr;
    CAttr* opPtr = management ? GetParam("OP_PTR", management) : nullptr;
    CAttr* vegPtr = management ? GetParam("VEG_PTR", management) : nullptr;
    // The shorter of the two columns sets the row count. A null management or a missing column
    // gives 0 rows, so the first date is not read and the list comes back empty.
    const int rows = dates && opPtr ? std::min(DimRows(dates), opPtr->GetCount()) : 0;
    const int first = rows > 0 ? dates->GetIntAt(0, 0) : 0;
    for (int k = 0; k < rows; ++k) {
        ManOp op{dates->GetIntAt(k, 0) - first, opPtr->GetStr(k), {}};
        if (BeginsGrowth(opPtr->GetObj(k))) op.vegetation = TextAt(vegPtr, k);
        ops.push_back(std::move(op));
    }
    return ops;
}

/// The day-by-segment inputs a by-operation table reads, their rows by segment.
struct SegDays {
    int days = 0;
    int segments = 0;
};

// A missing attribute counts as 0, which makes the day and segment loops of the callers do
// nothing.
SegDays SlopeSegDays(CSubObj* slope) {
    CAttr* days = GetParam("DAY_IN_SIM", slope);
    CAttr* segments = GetParam("SEGMENT", slope);
    return {days ? days->GetSize() : 0, segments ? segments->GetSize() : 0};
}

/// Reports once per run that a segment has more operations than the operation rows hold.
class CRowsBeyond {
public:
    // One object serves all the segments of a table, so the message comes once however many rows
    // overflow and whichever segment is first.
    explicit CRowsBeyond(CSubObj* slope) : m_slope(slope) {}
    void Tell(int rows) {
        if (m_told) return;
        m_told = true;
        AppMessageBox("MB_BY_OP_ROWS_BEYOND_OPS", CSubObj::GetFilename(m_slope).c_str(),
                      std::to_string(rows).c_str(), 0, 0);
    }

private:
    CSubObj* m_slope;
    bool m_told = false;
};

}  // namespace

int SegSimDayPlaceOpNames(CSubObj* management, int count, int start, int days, int segment, bool wraps,
                          CAttr* opNames, CAttr* vegNames) {
    // The null and day checks come before PositiveMod, which would otherwise get a zero divisor.
    if (!opNames || !vegNames || days < 1) return 0;
    // A null management yields no operations. The loop below still runs and writes empty texts, so
    // the days it passes are cleared.
    const std::vector<ManOp> ops = ManOps(management);
    int result = 0;
    size_t k = 0;
    // The start may be negative or lie beyond the simulation: with 365 days, -5 becomes day 360.
    int p = PositiveMod(start, days);
    // Two counters move together: w is the day within the management and p the day of the
    // simulation that receives it. The index k only goes forward, so the operations are passed
    // once in all.
    for (int w = 0; w < count; ++w) {
        while (k < ops.size() && ops[k].day < w) ++k;
        std::string names, vegetations;
        int n = 0;
        // Collects the operations that share day w. An operation that begins no growth adds an
        // empty vegetation field, which keeps the two lists in step.
        for (; k < ops.size() && ops[k].day == w; ++k, ++n) {
            names += (n ? "|" : "") + ops[k].name;
            vegetations += (n ? "|" : "") + ops[k].vegetation;
        }
        // The number of operations goes in front: two operations Plow and Plant, the second
        // growing Corn, give "2||Plow|Plant" and "2|||Corn". A day without operations keeps an
        // empty text, which is how readers tell it apart.
        if (n > 0) {
            names = std::to_string(n) + "||" + names;
            vegetations = std::to_string(n) + "||" + vegetations;
        }
        // Stored on days without operations too, so that a name left from an earlier calculation
        // disappears when its operation has moved.
        result |= StoreText(opNames, names, p, segment);
        result |= StoreText(vegNames, vegetations, p, segment);
        // At the end of the simulation a rotation goes on at day 0, while a management that does
        // not repeat loses the days that no longer fit.
        if (++p == days) {
            if (!wraps) break;
            p = 0;
        }
    }
    return result;
}

int FnSegSimDayOpNames(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    CAttr* opNames = SizedOutput("SEG_SIM_DAY_OP_NAMES", slope);
    CAttr* vegNames = SizedOutput("SEG_SIM_DAY_VEG_NAMES", slope);
    const SegManInputs in = SegManInputsRead(slope);
    const int days = in.days;
    const int segments = in.segMan ? in.segMan->GetCount() : 0;
    if (!opNames || !vegNames || days < 1 || segments < 1) return 0;
    int result = 0;
    // Each segment is filled in one of three ways: by the copy from a segment with the same
    // management, by placing one rotation cycle and repeating it, or by placing a management once.
    for (int s = 0; s < segments; ++s) {
        // The segment's layer is the index into the inputs held per management layer, such as the
        // cycle length, the start day and the rotation choice.
        const int layer = WholeNumberAt(in.segManLayer, s);
        CSubObj* management = ObjectAt(in.segMan, s);
        const std::string choice = GetParamStr("MAN_ROTATION_CHOICE", slope, layer);
        const bool rotates = choice == "YES";
        int copied = 0;
        result |= SegSimDayCopyStrFromSameManSeg(days, s, rotates, in.segMan, management, in.segManLayer,
                                                 in.yrsOffset, copied, opNames);
        // The copied flag of the operation names decides for both outputs. The vegetation names
        // then go through the same call with a flag of their own that is not looked at, and the
        // segment is finished.
        if (copied) {
            int again = 0;
            result |= SegSimDayCopyStrFromSameManSeg(days, s, rotates, in.segMan, management, in.segManLayer,
                                                     in.yrsOffset, again, vegNames);
            continue;
        }
        if (rotates) {
            // A rotation without days has nothing to place or repeat.
            const int cycle = WholeNumberAt(in.daysInMan, layer);
            if (cycle < 1) {
                // The days are emptied rather than left alone, because they may still hold the
                // texts of an earlier calculation.
                result |= ClearDays(opNames, vegNames, s, 0, days);
                continue;
            }
            const int start = LayerCycleStartDay(in.firstOpDay, in.yrsOffset, in.firstOpFirstMan, layer, days);
            // Places a single cycle, wrapping at the end of the simulation. This has to come
            // before the copying below, which takes that cycle as its source.
            result |= SegSimDayPlaceOpNames(management, cycle, start, days, s, true, opNames, vegNames);
            for (CAttr* names : {opNames, vegNames}) {
                // Only a positive return is merged into the result, so a zero or negative one does
                // not count as a change.
                const int copies = SegFrameCopyForward(names, s, start, cycle, days);
                if (copies > 0) result |= copies;
            }
        } else {
            // Without rotation the merged management of the layer is used for "NO_WITH_MERGE" and
            // the segment's own management for every other choice.
            CSubObj* placed = choice == "NO_WITH_MERGE" ? ObjectAt(in.mergeMan, layer) : management;
            const int start = PositiveMod(WholeNumberAt(in.simDayStart, layer), days);
            // The clearing and the placing together write each day once: with 365 days and start
            // 100, days 0 .. 99 are emptied here and days 100 .. 364 are written by the next call,
            // which stops at the end because it does not wrap.
            result |= ClearDays(opNames, vegNames, s, 0, start);
            result |= SegSimDayPlaceOpNames(placed, days, start, days, s, false, opNames, vegNames);
        }
    }
    return result;
}

int FnSegByOpStrs(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    CAttr* out[] = {SizedOutput("SEG_BY_OP_DATE_STRINGS", slope), SizedOutput("SEG_BY_OP_OP_NAME", slope),
                    SizedOutput("SEG_BY_OP_VEG_NAME", slope)};
    const SegDays grid = SlopeSegDays(slope);
    const int ops = GetParam("MAN_MAX_NUM_OPS", slope) ? GetParamSize("MAN_MAX_NUM_OPS", slope) : 0;
    CAttr* dateTexts = GetParam("SIM_DAY_DATE_STRING", slope);
    CAttr* opNames = GetParam("SEG_SIM_DAY_OP_NAMES", slope);
    CAttr* vegNames = GetParam("SEG_SIM_DAY_VEG_NAMES", slope);
    if (!out[0] || !out[1] || !out[2] || ops < 1) return 0;
    // The whole table is formed first, every row empty, so that only changed rows are stored.
    std::vector<std::string> cells[3];
    // The number of segments is kept from being negative before the multiplication, since as an
    // unsigned size it would become huge.
    for (auto& texts : cells) texts.assign(static_cast<size_t>(ops) * std::max(grid.segments, 0), std::string());
    CRowsBeyond beyond(slope);
    for (int s = 0; s < grid.segments; ++s) {
        // The row number j runs on across the days of one segment, so the table lists its
        // operations in day order without gaps.
        int j = 0;
        for (int d = 0; d < grid.days; ++d) {
            // These are copies: taking fields off them leaves the daily attributes as they were.
            std::string names = TextAtCell(opNames, d, s);
            std::string vegetations = TextAtCell(vegNames, d, s);
            while (!names.empty()) {
                const std::string name = StrPopBarField(names);
                // A vegetation text that runs out before the names gives empty entries for the
                // remaining operations.
                const std::string vegetation = vegetations.empty() ? std::string() : StrPopBarField(vegetations);
                // Operations past the last row are dropped after one message. The index would
                // otherwise fall into the rows of the next segment.
                if (j >= ops) {
                    beyond.Tell(ops);
                } else {
                    const size_t at = j + static_cast<size_t>(s) * ops;
                    cells[0][at] = TextAt(dateTexts, d);
                    cells[1][at] = name;
                    cells[2][at] = vegetation;
                }
                ++j;
            }
        }
    }
    int result = 0;
    // Each cell goes through StoreText, so the function returns 0 when the new table equals the
    // stored one.
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < grid.segments; ++s)
            for (int j = 0; j < ops; ++j) result |= StoreText(out[k], cells[k][j + static_cast<size_t>(s) * ops], j, s);
    return result;
}

namespace {

/// The by-operation subfactors: each output with the daily input it averages and the unit.
struct SubfactorMean {
    const char* output;
    const char* input;
    const char* unit;
};

// The order matters: FnByOpCSubfactors takes the input of entry 1, the surface cover, as the cover
// on the operation day. The unit serves both for reading the daily values and for storing the
// means.
constexpr SubfactorMean kMeans[] = {
    {"SEG_BY_OP_PLU", "SEG_SIM_DAY_PLU", "U_FRACTION"},
    {"SEG_BY_OP_SURF_COVER", "SEG_SIM_DAY_FRAC_SURF_COVER", "U_PERCENT"},
    {"SEG_BY_OP_SC", "SEG_SIM_DAY_SC", "U_FRACTION"},
    {"SEG_BY_OP_CC", "SEG_SIM_DAY_CC", "U_FRACTION"},
    {"SEG_BY_OP_ROUGH", "SEG_SIM_DAY_ROUGHNESS", "U_INCH"},
    {"SEG_BY_OP_SR", "SEG_SIM_DAY_SR", "U_FRACTION"},
    {"SEG_BY_OP_SM", "SEG_SIM_DAY_SOIL_MOISTURE", "U_FRACTION"},
    {"SEG_BY_OP_C_FACTOR", "SEG_SIM_DAY_C_FACTOR", "U_FRACTION"},
};
// The value columns number two more than this: index kMeanCount holds the cover on the operation
// day and kMeanCount + 1 the EI share in percent.
constexpr int kMeanCount = sizeof(kMeans) / sizeof(kMeans[0]);

/// The rows of one segment's table: the means, the cover on the operation day and the share.
class CByOpRows {
public:
    CByOpRows(CAttr* const* inputs, CAttr* cover, CAttr* ei, int days, int rows, int segment, CRowsBeyond& beyond)
        : m_inputs(inputs), m_cover(cover), m_ei(ei), m_days(days), m_rows(rows), m_segment(segment),
          m_beyond(beyond) {}

    /// Writes row j from the period [first, last] (wrapping at the days); the share is 0 for a
    /// single-day row of an operation that shares its day.
    void Write(std::vector<double>* values, int j, int first, int last, bool share) {
        // The row is checked before the index is formed, because a row past the end would
        // overwrite the next segment's values.
        if (j >= m_rows) {
            m_beyond.Tell(m_rows);
            return;
        }
        const size_t at = j + static_cast<size_t>(m_segment) * m_rows;
        for (int m = 0; m < kMeanCount; ++m)
            values[m][at] = AttrWeightedPeriodAvg(m_ei, m_inputs[m], first, last, m_days, m_segment, kMeans[m].unit);
        values[kMeanCount][at] = ValueAtCell(m_cover, first, "U_PERCENT");
        // The sum of the daily percentages is held at 100. A row that shares its day gets 0
        // because the last operation of that day carries the whole period, and the EI would
        // otherwise be counted twice.
        values[kMeanCount + 1][at] =
            share ? std::min(100.0, AttrCyclicSum(m_ei, first, last, m_days, 0, "U_PERCENT")) : 0;
    }

private:
    double ValueAtCell(CAttr* attr, int day, const char* unit) const {
        // A missing cover attribute gives the no value instead of a cover of 0.
        return attr ? attr->GetFloat(day, m_segment, kVariantInterval, unit) : kNoValueFloat;
    }

    CAttr* const* m_inputs;
    CAttr* m_cover;
    CAttr* m_ei;
    int m_days, m_rows, m_segment;
    CRowsBeyond& m_beyond;
};

}  // namespace

int FnByOpCSubfactors(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    CAttr* outputs[kMeanCount + 2];
    for (int m = 0; m < kMeanCount; ++m) outputs[m] = SizedOutput(kMeans[m].output, slope);
    outputs[kMeanCount] = SizedOutput("SEG_BY_OP_SURF_COV_AT_OP", slope);
    outputs[kMeanCount + 1] = SizedOutput("SEG_BY_OP_EI", slope);
    CAttr* inputs[kMeanCount];
    for (int m = 0; m < kMeanCount; ++m) inputs[m] = GetParam(kMeans[m].input, slope);
    // The result is dropped since nothing below reads this attribute; the call only makes it an
    // input of the calculation.
    GetParam("SEG_SIM_DAY_CONTOUR_FACTOR", slope);
    CAttr* ei = GetParam("SIM_DAY_EI", slope);
    CAttr* opNames = GetParam("SEG_SIM_DAY_OP_NAMES", slope);
    const SegDays grid = SlopeSegDays(slope);
    const int rows = DimRows(outputs[0]);
    for (CAttr* output : outputs)
        if (!output) return 0;
    if (rows < 1 || grid.segments < 1) return 0;
    // Every row starts as the no value: rows beyond a segment's operations keep it.
    std::vector<double> values[kMeanCount + 2];
    for (auto& column : values) column.assign(static_cast<size_t>(rows) * grid.segments, kNoValueFloat);
    CRowsBeyond beyond(slope);
    const int days = grid.days;
    for (int s = 0; s < grid.segments && days > 0; ++s) {
        std::vector<std::string> texts(days);
        // The first day with an operation. The walk starts there so that the period running over
        // the end of the simulation is met last and stays in one piece.
        int first = -1;
        for (int d = 0; d < days; ++d) {
            texts[d] = TextAtCell(opNames, d, s);
            if (first < 0 && !texts[d].empty()) first = d;
        }
        // A segment without operations keeps the no value in every row.
        if (first < 0) continue;
        CByOpRows table(inputs, inputs[1], ei, days, rows, s, beyond);
        // The variable open is the day on which the running period began, and k is the last row
        // written.
        int open = first, k = -1;
        // Two operations on day 10 and one on day 100 of 365 give three rows: row 0 is day 10
        // alone with share 0, row 1 covers days 10 .. 99, and row 2 covers day 100 through the
        // wrap to day 9.
        for (int i = 0; i < days; ++i) {
            const int d = (first + i) % days;
            if (texts[d].empty()) continue;
            // An operation day closes the period before it on the previous day. At i = 0 no period
            // is open yet.
            if (i > 0) table.Write(values, ++k, open, d == 0 ? days - 1 : d - 1, true);
            std::string text = texts[d];
            // All but the last operation of a day get a single-day row; the last one opens the
            // period that the next operation day closes. The count is taken from a copy of the
            // text.
            for (int n = StrPopCount(text); n >= 2; --n) table.Write(values, ++k, d, d, false);
            open = d;
        }
        // Closes the last period on the day before the first operation. With a single operation
        // day this one period covers the whole simulation.
        table.Write(values, k + 1, open, first == 0 ? days - 1 : first - 1, true);
    }
    int result = 0;
    for (int m = 0; m < kMeanCount + 2; ++m)
        result |= WriteValues(outputs[m], values[m], m < kMeanCount ? kMeans[m].unit : "U_PERCENT");
    return result;
}

int FnSurfResOutputs(CAttr* /*trigger*/, CSubObj* outputs) {
    if (!outputs) return 1;
    CAttr* layerIndex = FnOutput("SURF_RES_OUTPUTS_SEGMENT", outputs);
    CAttr* opIndex = FnOutput("SURF_RES_MAX_NUM_OPS", outputs);
    CAttr* texts[] = {FnOutput("SURF_RES_OUTPUTS_DATE_STRING", outputs), FnOutput("SURF_RES_OUTPUTS_OP_NAME", outputs),
                      FnOutput("SURF_RES_OUTPUTS_VEG_NAME", outputs)};
    CAttr* covers[] = {FnOutput("SURF_RES_OUTPUTS_SURF_COVER", outputs),
                       FnOutput("SURF_RES_OUTPUTS_SURF_COV_AT_OP", outputs)};
    auto* slope = dynamic_cast<CSubObj*>(outputs->GetOwner());
    if (!slope) return 1;
    // Called only for its effect as an input; the segment count used below comes from the layer
    // list instead.
    GetParam("SEGMENT", slope);
    CAttr* byOpTexts[] = {GetParam("SEG_BY_OP_DATE_STRINGS", slope), GetParam("SEG_BY_OP_OP_NAME", slope),
                          GetParam("SEG_BY_OP_VEG_NAME", slope)};
    CAttr* byOpCovers[] = {GetParam("SEG_BY_OP_SURF_COVER", slope), GetParam("SEG_BY_OP_SURF_COV_AT_OP", slope)};
    const int layers = GetParam("MAN_LAYER", slope) ? GetParamSize("MAN_LAYER", slope) : 0;
    CAttr* segManLayer = GetParam("SEG_MAN_LAYER", slope);
    const int ops = GetParam("MAN_MAX_NUM_OPS", slope) ? GetParamSize("MAN_MAX_NUM_OPS", slope) : 0;
    SizeAndNumber(layerIndex, layers);
    SizeAndNumber(opIndex, ops);
    // Without the layer list there are no segments, and each layer then gets empty texts and no
    // values.
    const int segments = segManLayer ? segManLayer->GetCount() : 0;
    for (int i = 0; i < layers; ++i) {
        // The first segment that uses layer i supplies its rows: with segment layers 1, 0, 1,
        // layer 0 reads segment 1 and layer 1 reads segment 0. When none uses it, p ends equal to
        // segments and the rows are blanked.
        int p = 0;
        while (p < segments && WholeNumberAt(segManLayer, p) != i) ++p;
        for (int j = 0; j < ops; ++j) {
            for (int k = 0; k < 3; ++k)
                if (texts[k]) StoreText(texts[k], p < segments ? TextAtCell(byOpTexts[k], j, p) : std::string(), j, i);
            for (int k = 0; k < 2; ++k) {
                if (!covers[k]) continue;
                const double cover = p < segments && byOpCovers[k]
                                         ? byOpCovers[k]->GetFloat(j, p, kVariantInterval, "U_PERCENT")
                                         : kNoValueFloat;
                // The no value is stored without a unit so that it is not converted like a
                // percentage.
                covers[k]->SetFloat(cover, j, i, kVariantInterval, cover == kNoValueFloat ? nullptr : "U_PERCENT");
            }
        }
    }
    return 1;
}

namespace {

/// The residue layer values reported before and on each operation day: the daily layer output
/// and the two outputs it feeds.
struct LayerQuantity {
    const char* daily;
    const char* before;
    const char* after;
};

// FnResLayerOpDate sizes its arrays and loops with a literal 5, so a change in the number of
// entries here has to be made there as well.
constexpr LayerQuantity kLayerQuantities[] = {
    {"RES_LAYER_SIM_DAY_BURIED", "RES_LAYER_OP_DATE_BURIED_BEFORE", "RES_LAYER_OP_DATE_BURIED_AFTER"},
    {"RES_LAYER_SIM_DAY_LIVE_ROOTS", "RES_LAYER_OP_DATE_LIVE_ROOTS_BEFORE", "RES_LAYER_OP_DATE_LIVE_ROOTS_AFTER"},
    {"RES_LAYER_SIM_DAY_DEAD_ROOTS", "RES_LAYER_OP_DATE_DEAD_ROOTS_BEFORE", "RES_LAYER_OP_DATE_DEAD_ROOTS_AFTER"},
    {"RES_LAYER_SIM_DAY_ROTH_C_HUM", "RES_LAYER_OP_DATE_ROTH_C_HUM_BEFORE", "RES_LAYER_OP_DATE_ROTH_C_HUM_AFTER"},
    {"RES_LAYER_SIM_DAY_ROTH_C_BIO", "RES_LAYER_OP_DATE_ROTH_C_BIO_BEFORE", "RES_LAYER_OP_DATE_ROTH_C_BIO_AFTER"},
};
constexpr const char* kLayerUnit = "U_LB_P_AC_P_IN";

}  // namespace

int FnResLayerOpDate(CAttr* /*trigger*/, CSubObj* slope) {
    if (!slope) return 0;
    CAttr* before[5];
    CAttr* after[5];
    for (int q = 0; q < 5; ++q) {
        before[q] = SizedOutput(kLayerQuantities[q].before, slope);
        after[q] = SizedOutput(kLayerQuantities[q].after, slope);
    }
    const int ops = GetParam("MAN_MAX_NUM_OPS", slope) ? GetParamSize("MAN_MAX_NUM_OPS", slope) : 0;
    CAttr* opDays = GetParam("MAN_SIM_DAY_THIS_OP", slope);
    CAttr* daily[5];
    for (int q = 0; q < 5; ++q) daily[q] = GetParam(kLayerQuantities[q].daily, slope);
    CAttr* dayInSim = GetParam("DAY_IN_SIM", slope);
    const int days = dayInSim ? dayInSim->GetSize() : 0;
    // The rotation choice is that of layer 0 alone.
    const bool rotates = GetParamStr("MAN_ROTATION_CHOICE", slope, 0) == "YES";
    const int layers = GetParam("SEG0_RES_LAYER", slope) ? GetParamSize("SEG0_RES_LAYER", slope) : 0;
    if (ops < 1) return 0;
    int result = 0;
    for (int q = 0; q < 5; ++q) {
        if (!before[q] || !after[q]) continue;
        // Both tables start as no values, with the residue layer varying fastest and one column
        // per operation.
        std::vector<double> was(static_cast<size_t>(layers) * ops, kNoValueFloat), is(was);
        for (int j = 0; j < layers; ++j) {
            // The whole daily series of a residue layer is read once and then indexed for each
            // operation.
            const std::vector<double> column = DayColumn(daily[q], j, days, kLayerUnit, kNoValueFloat);
            for (int k = 0; k < ops; ++k) {
                // An operation without a day in the simulation has no values.
                const int d = WholeOr(opDays, k, nullptr, -1);
                if (d < 0 || d >= days) continue;
                // The state before an operation is that of the previous day: day 40 takes day 39.
                // Day 0 has none, so a rotation takes the last day of the simulation, and
                // otherwise day 0 itself is used, which makes before and after equal.
                int b = d - 1;
                if (b < 0) b = rotates ? days - 1 : d;
                was[j + static_cast<size_t>(k) * layers] = column[b];
                is[j + static_cast<size_t>(k) * layers] = column[d];
            }
        }
        result |= WriteValues(before[q], was, kLayerUnit);
        result |= WriteValues(after[q], is, kLayerUnit);
    }
    return result;
}

int FnSlopeManHarvPeriod(CAttr* /*trigger*/, CSubObj* periods) {
    if (!periods) return 0;
    // Outputs first: creating one binds it, which would drop the inputs recorded before.
    const char* names[] = {"SLOPE_MAN_PERENNN_NUM_HARV_PERIODS",      "SLOPE_MAN_PERENNN_HARV_PERIOD_START_DATE",
                           "SLOPE_MAN_PERENNN_HARV_PERIOD_LENGTH",    "SLOPE_MAN_PERENNN_HARV_PERIOD_DAYS_OFF",
                           "SLOPE_MAN_PERENNN_HARV_PERIOD_MASS",      "SLOPE_MAN_PERENNN_HARV_PERIOD_QUALITY",
                           "SLOPE_MAN_PERENNN_HARV_PERIOD_AGE",       "SLOPE_MAN_PERENNN_HARV_PERIOD_RATE",
                           "SLOPE_MAN_PERENNN_HARV_PERIOD_SHORTFALL"};
    CAttr* out[9];
    // The outputs are passed on by position, so the order of the names has to match the order of
    // the arguments in the final call.
    for (int k = 0; k < 9; ++k) out[k] = FnOutput(names[k], periods);
    auto* slope = dynamic_cast<CSubObj*>(periods->GetOwner());
    CAttr* dates = nullptr;
    CAttr* series[5] = {};
    int column = 0;
    // With any other owner the dates and all five series stay null.
    if (slope && CSubObj::IsType(slope, "SLOPE")) {
        dates = GetParam("DAY_IN_SIM", slope);
        const char* daily[] = {"SEG_SIM_DAY_PERENN_VEG_HARV_ON_OR_OFF", "SEG_SIM_DAY_PERENN_VEG_LIVE_HARVEST_RATE",
                               "SEG_SIM_DAY_PERENN_VEG_RES_HARVEST_RATE",
                               "SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_AGE",
                               "SEG_SIM_DAY_PERENN_VEG_FORAGE_REMOVAL_SHORTFALL"};
        // The order of these names is also the argument order of the calculation below.
        for (int k = 0; k < 5; ++k) series[k] = GetParam(daily[k], slope);
        GetParam("SEGMENT", slope);
        CAttr* segManLayer = GetParam("SEG_MAN_LAYER", slope);
        // The position of this object among its owner's is taken as the management layer; the loop
        // below looks for the first segment with that layer and uses it as the column of the daily
        // series.
        const int layer = CSubObj::IndexInOwner(periods);
        const int segments = segManLayer ? segManLayer->GetCount() : 0;
        while (column < segments && WholeNumberAt(segManLayer, column) != layer) ++column;
        // A layer no segment uses has no periods.
        if (column == segments) series[0] = nullptr;
    }
    // Reached on every path past the null check, so the calculation has to accept null dates and
    // series as well as a column equal to the number of segments.
    return ModVegHarvPeriodsCalc(column, dates, series[0], series[1], series[2], series[3], series[4], out[0], out[1],
                                 out[2], out[3], out[4], out[5], out[6], out[7], out[8]);
}

// The functions with the (trigger, object) signature are registered; SegSimDayPlaceOpNames takes
// other arguments and is called directly.
ORVIX_REGISTER_FN(FnSegSimDayOpNames);
ORVIX_REGISTER_FN(FnSegByOpStrs);
ORVIX_REGISTER_FN(FnByOpCSubfactors);
ORVIX_REGISTER_FN(FnSurfResOutputs);
ORVIX_REGISTER_FN(FnResLayerOpDate);
ORVIX_REGISTER_FN(FnSlopeManHarvPeriod);
