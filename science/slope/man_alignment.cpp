// The managements of a slope's layers laid over the simulation days: the simulation day of
// every operation occurrence, the management period rows (a row per occurrence and per
// half-month start) with their texts and covers, the alignment table of the operations by date
// and the segments' period texts.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/model_date.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/management/operation.h"
#include "science/slope/slope_man_layers.h"
#include "science/common/values.h"
#include "science/common/constants.h"

namespace {

// Places operation dates on simulation days in stages that hand their results on through the
// slope's parameters. FnManSimDayOpFlags fills MAN_SIM_DAY_THIS_OP with a simulation day per layer
// and occurrence column, FnManMaxNumPeriods groups these by day into period rows, and FnManAlign
// and FnSegManPeriodOpNames read those rows. Columns count through a layer's operations cycle
// after cycle, so a column modulo the number of operations gives the operation. A leading blank in
// a period text marks an operation of the layer itself, which is how FnManAlign tells it from a
// filled-in text.
constexpr const char* kPercent = "U_PERCENT";

// The remainder in 0 .. by-1 for negative values too, where % alone keeps the sign: -200 by 365
// gives 165. by must be above 0.
int PositiveMod(long long value, int by) {
    const long long m = value % by;
    return static_cast<int>(m < 0 ? m + by : m);
}

/// The text after the first backslash (a name without its folder); the whole text without one.
std::string AfterFolder(const std::string& text) {
    const size_t slash = text.find('\\');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

/// Sizes a dimension under the engine update lock when its size differs.
void SizeDimension(CAttr* attr, int size) {
    // A size of 0 is ignored and the old size stays, so callers read the count back instead of
    // relying on the size they asked for.
    if (!attr || size <= 0 || attr->Dims().GetSize(0) == size) return;
    // The lock is a local, so it lasts to the end of the function and spans both the resize and
    // its notification.
    CEngineUpdateLock lock(attr->CoreEngine());
    attr->Dims().SetSize(0, size);
    attr->OnSizeChanged(6);
}

// A null attribute, one that is not a CDate or an empty list stores nothing and returns 0, which
// leaves a caller's OR of results as it was.
int StoreDates(CAttr* attr, const std::vector<int>& days) {
    auto* dates = dynamic_cast<CDate*>(attr);
    if (!dates || days.empty()) return 0;
    return dates->SetDates(days.data(), static_cast<int>(days.size()), 0, kVariantInterval, nullptr);
}

/// A row of values in one store: columns 0 .. n-1 of the row.
int StoreRow(CAttr* attr, const std::vector<double>& values, int row, const char* unit) {
    // The row is the attribute's second index: what is stored here for layer i is read back with
    // FlatIndex(c, i).
    auto* numbers = dynamic_cast<CFloat*>(attr);
    if (!numbers || values.empty()) return 0;
    return numbers->SetFloats(values.data(), static_cast<int>(values.size()), row, kVariantInterval, unit);
}

/// The management a layer runs: its merged one when it merges, else its own.
CSubObj* LayerManagement(CAttr* managements, CAttr* merged, CAttr* choices, int i) {
    // A pointer list that is missing or too short gives null, which the callers treat as a layer
    // without operations.
    CAttr* pointer = TextAt(choices, i) == "NO_WITH_MERGE" ? merged : managements;
    return pointer && i < pointer->GetCount() ? pointer->GetObj(i) : nullptr;
}

/// The operation dates of a management as day counts.
std::vector<int> OpDays(CSubObj* management) {
    std::vector<int> days;
    CAttr* dates = management ? GetParam("OP_DATE", management) : nullptr;
    for (int k = 0, n = dates ? dates->GetCount() : 0; k < n; ++k) days.push_back(dates->GetIntAt(k, 0));
    return days;
}

/// One layer's occurrence columns from its first operation on the simulation's days.
struct LayerOccurrences {
    int start = 0;  ///< management day on which the simulation starts
    int shift = 0;  ///< simulation day on which the cycle starts
    // The simulation day of each occurrence column, -1 where the column has none.
    std::vector<double> columns;
};

/// Steps 3.3 to 3.11 for one layer: off the layer's offset in years, ref the first layer's
/// julian day of its first operation, jd this layer's.
LayerOccurrences Occurrences(const std::vector<int>& ops, bool rotates, int off, int duration, int manDays, int ref,
                             int jd, int simDays, int columns) {
    LayerOccurrences layer;
    layer.columns.assign(columns, -1);
    // Whole cycles of offset change nothing, so an offset of 5 years in a 3-year management counts
    // as 2; a negative offset counts as 0.
    off = PositiveMod(std::max(0, off), std::max(1, duration));
    long long shift = static_cast<long long>(off) * kYearDays - ref + jd;
    // A first operation earlier in the year than the first layer's falls in the next year: with no
    // offset, ref 300 and jd 100 the shift is -200, which becomes 165.
    if (shift < 0) shift = PositiveMod(shift, kYearDays);
    layer.shift = static_cast<int>(shift);
    // Chosen so that management day 0 falls on simulation day shift: a shift of 165 in a 365-day
    // cycle starts the simulation on management day 200, and 200 + 165 wraps to 0.
    layer.start = shift == 0 ? 0 : manDays - layer.shift;
    const int nOps = static_cast<int>(ops.size());
    if (nOps == 0) return layer;
    const int first = ops[0];
    // Days count from the first operation and wrap into the cycle; an operation dated before the
    // first keeps its negative day.
    auto manDay = [&](int k) { return ops[k] - first >= 0 ? (ops[k] - first) % manDays : ops[k] - first; };
    int k = 0;
    while (k < nOps && manDay(k) < layer.start) ++k;
    // No operation is left in the cycle the simulation starts in, so the next one due is the first
    // of the following cycle.
    if (k == nOps) k = 0;
    int cur = manDay(k);
    // The columns that whole cycles fill: 730 simulation days, a 365-day cycle and 3 operations
    // give 731 / 365 = 2 cycles and 6 columns. Without rotation one cycle's columns are reused.
    const long long total = rotates ? static_cast<long long>((simDays + 1) / manDays) * nOps : nOps;
    long long base = 0;
    // A negative cur means that no further operation is due and ends the walk early.
    for (int j = 0; j < simDays && cur >= 0; ++j) {
        const int b = PositiveMod(static_cast<long long>(layer.start) + j, manDays);
        // A loop rather than a test, because several operations can share a day and each takes its
        // own column.
        while (b == cur) {
            const long long column = base + k;
            if (column >= columns) return layer;  // the columns end here
            layer.columns[column] = j;
            // A single operation is stored once; the negative cur ends both loops.
            if (nOps < 2) {
                cur = -1;
            } else if (++k < nOps) {
                cur = ops[k] - first;
            } else {
                k = 0;
                base += nOps;
                // Wrapping lets the last, partial cycle use the columns before the starting
                // operation. With 3 operations, 6 columns and a start at the third, the
                // occurrences go to columns 2, then 3, 4, 5, then 0 and 1.
                if (base >= total) base = 0;
                // The first operation is due on day 0 of the next cycle. If today is already day 0
                // the walk ends, since the inner loop would otherwise match the same day again.
                cur = b != 0 ? 0 : -1;
            }
        }
    }
    return layer;
}

/// Each layer's occurrences (day, column) in the order of days, the columns of a day in order.
std::vector<std::vector<std::pair<int, int>>> OccurrencesByDay(CAttr* table, int layers, int columns, int simDays) {
    std::vector<std::vector<std::pair<int, int>>> byDay(layers);
    for (int i = 0; i < layers; ++i) {
        for (int c = 0; c < columns; ++c) {
            const int flat = table->FlatIndex(c, i);
            if (flat < 0 || flat >= table->GetCount()) continue;
            const double day = table->GetFloatAt(flat, kVariantInterval, nullptr);
            // Drops the -1 of unused columns and keeps the day within the simulation, because
            // callers use it as an index into per-day vectors.
            if (day >= 0 && day < simDays) byDay[i].emplace_back(static_cast<int>(day), c);
        }
        // Pairs sort by day and then by column; FnManMaxNumPeriods finds the operations of a day
        // as a run of equal days and depends on this.
        std::sort(byDay[i].begin(), byDay[i].end());
    }
    return byDay;
}

int HalfMonth(int day) {
    int period = 0, length = 0;
    DayToHalfMonth(day, &period, &length);
    return period;
}

bool BeginsGrowth(CSubObj* operation) {
    CAttr* processes = operation ? GetParam(kOpProcessPtr, operation) : nullptr;
    for (int p = 0, n = processes ? processes->GetCount() : 0; p < n; ++p)
        if (processes->GetStr(p) == kProcessBeginGrowth) return true;
    return false;
}

/// The segment whose cover a layer's rows show: the first of the layer, else the first of
/// its management, else the first.
int LayerSegment(CAttr* segLayers, CAttr* segMans, int layer, CSubObj* management) {
    for (int s = 0, n = segLayers ? segLayers->GetCount() : 0; s < n; ++s)
        if (WholeOr(segLayers, s, nullptr, -1) == layer) return s;
    const std::string name = management ? CSubObj::GetFilename(management) : std::string();
    // An empty name is not searched for, as it would match a segment whose own management text is
    // empty.
    for (int s = 0, n = segMans ? segMans->GetCount() : 0; s < n && !name.empty(); ++s)
        if (segMans->GetStr(s) == name) return s;
    return 0;
}

/// Step 8 of FnManMaxNumPeriods: the empty cells of a row that one layer (or several) fills.
void FillInTexts(std::vector<std::string>& texts, int rows, int layers) {
    const std::string prefix = TitlesGet("STR_MAN_NUM");
    for (int t = 0; t < rows; ++t) {
        int owner = 0, filled = 0;
        // The texts lie layer after layer, rows entries for each, so the cell of row t and layer i
        // is t + i * rows.
        for (int i = 0; i < layers; ++i)
            if (!texts[t + i * rows].empty()) {
                ++filled;
                owner = i + 1;
            }
        // A row without an operation in any layer, such as a half-month row, stays empty.
        if (filled == 0) continue;
        const std::string fill = filled > 1 ? std::string("ops in multiple managements")
                                            : prefix + IntNumberText(owner) + ": " + texts[t + (owner - 1) * rows];
        for (int i = 0; i < layers; ++i)
            if (texts[t + i * rows].empty()) texts[t + i * rows] = fill;
    }
}

// Element i goes to flat position i, so the vector must have the attribute's own order; the
// shorter of the two ends the copy.
int StoreTexts(CAttr* attr, const std::vector<std::string>& texts) {
    int result = 0;
    for (int i = 0, n = attr ? std::min<int>(attr->GetCount(), static_cast<int>(texts.size())) : 0; i < n; ++i)
        result |= attr->SetStr(texts[i].c_str(), i, 0, kVariantInterval, nullptr);
    return result;
}

}  // namespace

// Works in two passes: the first finds the widest layer and sizes the columns, the second places
// each layer's operations in them. The sizing has to come first because Occurrences stops at the
// column count. A missing output gives -1, no layers 0, otherwise the result is the OR of the
// stores.
int FnManSimDayOpFlags(CAttr*, CSubObj* slope) {
    CAttr* managements = GetParam("MAN_PTR", slope);
    CAttr* merged = GetParam("MERGE_MAN_PTR", slope);
    CAttr* offsets = GetParam("SLOPE_MAN_YRS_OFFSET", slope);
    CAttr* choices = GetParam("MAN_ROTATION_CHOICE", slope);
    CAttr* durations = GetParam("MAN_DURATION", slope);
    CAttr* simAxis = GetParam("DAY_IN_SIM", slope);
    CAttr* cycles = GetParam("DAY_IN_THIS_MAN", slope);
    CAttr* numOps = GetOutputParam("MAN_MAX_NUM_OPS");
    CAttr* table = GetOutputParam("MAN_SIM_DAY_THIS_OP");
    CAttr* manStarts = GetOutputParam("MAN_DAY_START_SIM");
    CAttr* simStarts = GetOutputParam("SIM_DAY_START_MAN");
    CAttr* julianStart = GetOutputParam("JULIAN_DAY_START_SIM");
    CAttr* yearStart = GetOutputParam("YEAR_START_SIM");
    if (!numOps || !table || !manStarts || !simStarts || !julianStart || !yearStart) return -1;
    const int n = managements ? managements->GetCount() : 0;
    const int simDays = simAxis ? simAxis->GetCount() : 0;

    std::vector<std::vector<int>> ops(n);
    std::vector<CSubObj*> layerMans(n);
    int maxCount = 0;
    for (int i = 0; i < n; ++i) {
        layerMans[i] = LayerManagement(managements, merged, choices, i);
        ops[i] = OpDays(layerMans[i]);
        long long count = static_cast<long long>(ops[i].size());
        if (TextAt(choices, i) == "YES") {
            // Only a rotating layer repeats its operations: 3 operations in a 365-day cycle over
            // 730 days need 3 * 2 = 6 columns. A cycle of 0 or 1 day counts as one pass, which
            // also avoids dividing by 0.
            const int d = WholeOr(cycles, i, nullptr, 0);
            count *= d <= 1 ? 1 : (simDays + 1) / d;
        }
        // Capped before the cast so that a huge product still fits an int.
        maxCount = static_cast<int>(std::max<long long>(maxCount, std::min<long long>(count, 1 << 30)));
    }
    // SizeDimension ignores 0, so without operations one column is kept instead of the previous
    // count.
    if (maxCount == 0) maxCount = 1;
    SizeDimension(numOps, maxCount);
    int result = FnIndexFromOne(numOps);
    if (n == 0) return 0;

    int ref = 0;
    for (int i = 0; i < n; ++i) {
        // At least a year, so the remainders and divisions in Occurrences never meet a cycle of 0
        // days.
        const int manDays = std::max(kYearDays, WholeOr(cycles, i, nullptr, kYearDays));
        CAttr* firstOp = layerMans[i] ? GetParam("JULIAN_DAY_FIRST_OP", layerMans[i]) : nullptr;
        const int jd = WholeOr(firstOp, 0, nullptr, 0);
        // The first layer sets the calendar of the simulation, and the other layers are shifted
        // against its ref. It must therefore come first in this loop.
        if (i == 0) {
            ref = jd;
            const int first = ops[0].empty() ? 0 : ops[0][0];
            // The whole years before the first operation, with day 365 still in year 0: 364 / 365
            // gives 0, while day 366 gives 1.
            result |= yearStart->SetFloat(std::trunc((first - 1) / static_cast<double>(kYearDays)), 0, 0,
                                          kVariantInterval, nullptr);
            result |= julianStart->SetFloat(ref, 0, 0, kVariantInterval, nullptr);
        }
        const LayerOccurrences layer =
            Occurrences(ops[i], TextAt(choices, i) == "YES", WholeOr(offsets, i, nullptr, 0), WholeOr(durations, i, nullptr, 1),
                        manDays, ref, jd, simDays, numOps->GetCount());
        result |= StoreRow(table, layer.columns, i, nullptr);
        result |= manStarts->SetFloat(layer.start, i, 0, kVariantInterval, nullptr);
        result |= simStarts->SetFloat(layer.shift, i, 0, kVariantInterval, nullptr);
    }
    return result;
}

// Builds the rows in three steps: count the rows of each day, turn the counts into dates and
// first-row positions, then put each layer's texts and covers at those positions. The later steps
// rely on the counts being final.
int FnManMaxNumPeriods(CAttr*, CSubObj* slope) {
    CAttr* layerDim = GetParam("MAN_LAYER", slope);
    CAttr* simAxis = GetParam("DAY_IN_SIM", slope);
    CAttr* managements = GetParam("MAN_PTR", slope);
    CAttr* merged = GetParam("MERGE_MAN_PTR", slope);
    CAttr* numOps = GetParam("MAN_MAX_NUM_OPS", slope);
    CAttr* table = GetParam("MAN_SIM_DAY_THIS_OP", slope);
    CAttr* choices = GetParam("MAN_ROTATION_CHOICE", slope);
    CAttr* covers = GetParam("SEG_SIM_DAY_FRAC_SURF_COVER", slope);
    CAttr* segLayers = GetParam("SEG_MAN_LAYER", slope);
    CAttr* segMans = GetParam("SEG_MAN", slope);
    // The value is not used here; the call makes the parameter an input of this function.
    GetParam("MAN_DAY_START_SIM", slope);
    const int jd = WholeOr(GetParam("JULIAN_DAY_START_SIM", slope), 0, nullptr, 0);
    const int ys = WholeOr(GetParam("YEAR_START_SIM", slope), 0, nullptr, 0);
    CAttr* dates = GetOutputParam("MAN_PERIOD_DATES");
    CAttr* names = GetOutputParam("MAN_PERIOD_OP_NAME");
    CAttr* rowCovers = GetOutputParam("MAN_PERIOD_SURF_COVER");
    CAttr* dayRows = GetOutputParam("SIM_DAY_TABLE_ROWS");
    CAttr* atPlant = GetOutputParam("ROT_SURF_COV_AT_PLANT");
    if (!dates || !names || !rowCovers || !dayRows || !atPlant) return -1;
    const int layers = layerDim ? layerDim->GetCount() : 0;
    const int simDays = simAxis ? simAxis->GetCount() : 0;
    const int columns = numOps ? numOps->GetCount() : 0;

    // Operation rows: a day has as many rows as the layer with the most occurrences on it.
    const auto byDay = table ? OccurrencesByDay(table, layers, columns, simDays)
                             : std::vector<std::vector<std::pair<int, int>>>(layers);
    std::vector<double> rows(simDays, 0);
    int total = 0;
    for (const auto& occurrences : byDay)
        for (size_t a = 0; a < occurrences.size();) {
            size_t b = a;
            while (b < occurrences.size() && occurrences[b].first == occurrences[a].first) ++b;
            const int day = occurrences[a].first, g = static_cast<int>(b - a);
            // Layers share the rows of a day, so only the excess is added: 2 operations in one
            // layer and 3 in the next raise the day to 2 and then to 3 rows, not to 5.
            if (rows[day] < g) {
                total += g - static_cast<int>(rows[day]);
                rows[day] = g;
            }
            a = b;
        }
    // Half-month rows where no operation row begins the half month.
    int prev = HalfMonth(jd);
    // prev starts with the half month of the first day, so day 0 gets no row of its own merely for
    // lying in one.
    for (int j = 0; j < simDays; ++j) {
        // The day of the year runs from 1 to 365; a multiple of 365 stands for day 365, not 0.
        const int day = (jd + j) % kYearDays == 0 ? kYearDays : (jd + j) % kYearDays;
        const int h = HalfMonth(day);
        if (h == prev) continue;
        // An operation row on the day already marks the start of the half month, so no second row
        // is added.
        if (rows[j] == 0) {
            rows[j] = 1;
            ++total;
        }
        prev = h;
    }
    SizeDimension(dates, total);

    std::vector<int> rowDates;
    std::vector<int> firstRow(simDays, 0);
    for (int j = 0; j < simDays; ++j) {
        // The rows of the days before: counts of 2, 0 and 1 give first rows 0, 2 and 2.
        firstRow[j] = static_cast<int>(rowDates.size());
        // Adding the starting day and years turns a simulation day back into a day count: day 0
        // with jd 100 and one year gives 465.
        for (int r = 0; r < rows[j]; ++r) rowDates.push_back(j + jd + kYearDays * ys);
    }
    int result = StoreDates(dates, rowDates);
    result |= StoreRow(dayRows, rows, 0, nullptr);

    // Read back because the dimension keeps its old size when there is no row; the texts and
    // covers below must match the actual count.
    const int periods = dates->GetCount();
    std::vector<std::string> texts(static_cast<size_t>(periods) * layers);
    double plantCover = 0;
    for (int i = 0; i < layers; ++i) {
        CSubObj* management = LayerManagement(managements, merged, choices, i);
        CAttr* opPtrs = management ? GetParam("OP_PTR", management) : nullptr;
        CAttr* vegPtrs = management ? GetParam("VEG_PTR", management) : nullptr;
        const int opRows = opPtrs ? opPtrs->GetCount() : 0;
        const int segment = LayerSegment(segLayers, segMans, i, management);
        std::vector<double> layerCovers(periods, kNoValueFloat);
        double cover = kNoValueFloat;
        int plantings = 0;
        const auto& occurrences = byDay[i];
        for (size_t a = 0, index = 0; a < occurrences.size(); ++a) {
            const int day = occurrences[a].first;
            // The position among the layer's operations of the same day, so the second one goes to
            // the second row of that day.
            index = a > 0 && occurrences[a - 1].first == day ? index + 1 : 0;
            const int row = firstRow[day] + static_cast<int>(index);
            if (row >= periods) continue;
            const double v = covers ? covers->GetFloat(day, segment, kVariantInterval, kPercent) : kNoValueFloat;
            layerCovers[row] = v;
            // Undoes the column numbering of Occurrences: with 3 operations column 7 is operation
            // 1 of the third cycle. This needs OP_PTR to have as many entries as OP_DATE.
            const int k = opRows > 0 ? occurrences[a].second % opRows : -1;
            std::string text = " " + AfterFolder(TextAt(opPtrs, k));
            if (k >= 0 && BeginsGrowth(opPtrs->GetObj(k))) {
                ++plantings;
                cover = v;
                text += " => " + AfterFolder(TextAt(vegPtrs, k));
            }
            texts[row + static_cast<size_t>(i) * periods] = text;
        }
        result |= StoreRow(rowCovers, layerCovers, i, kPercent);
        // The cover at planting is clear only with exactly one planting; none or several give no
        // value.
        plantCover = plantings == 1 ? cover : kNoValueFloat;
    }
    // Runs after all layers are placed, because a fill depends on how many layers have an
    // operation in the row.
    FillInTexts(texts, periods, layers);
    result |= StoreTexts(names, texts);
    result |= atPlant->SetFloat(plantCover, 0, 0, kVariantInterval, kPercent);
    return result;
}

// Keeps only the period rows in which some layer has an operation of its own, collects them row by
// row and then writes them out by layer. Half-month rows drop out.
int FnManAlign(CAttr*, CSubObj* slope) {
    CAttr* periodDates = GetParam("MAN_PERIOD_DATES", slope);
    CAttr* names = GetParam("MAN_PERIOD_OP_NAME", slope);
    CAttr* covers = GetParam("MAN_PERIOD_SURF_COVER", slope);
    CAttr* layerDim = GetParam("MAN_LAYER", slope);
    CAttr* alignDates = GetOutputParam("SLOPE_MAN_ALIGN_DATE");
    CAttr* texts = GetOutputParam("SLOPE_ALIGN_TEMP_STRINGS");
    CAttr* alignCovers = GetOutputParam("SLOPE_ALIGN_COVER");
    if (!alignDates || !texts || !alignCovers) return -1;
    const int periods = periodDates ? periodDates->GetCount() : 0;
    const int layers = layerDim ? layerDim->GetCount() : 0;

    std::vector<int> rowDates;
    std::vector<std::vector<std::string>> rowTexts;
    std::vector<std::vector<double>> rowCovers;
    int prevDate = -999;
    for (int t = 0; t < periods; ++t) {
        const int date = periodDates->GetIntAt(t, 0);
        bool opened = false;
        for (int j = 0; j < layers; ++j) {
            const std::string text = names ? TextAt(names, names->FlatIndex(t, j)) : std::string();
            if (text.empty() || text[0] != ' ') continue;
            // The first layer with an operation opens the row for all layers; those without one
            // keep an empty text and no cover.
            if (!opened) {
                opened = true;
                rowTexts.emplace_back(layers);
                rowCovers.emplace_back(layers, kNoValueFloat);
            }
            const size_t h = rowTexts.size() - 1;
            rowTexts[h][j] = text;
            // Of several operations of a layer on one date only the last row shows the cover: for
            // day 120 in two successive rows, the earlier cover is cleared when the later one is
            // set. prevDate still holds the previous row's date here, as it is updated after the
            // layers.
            if (date == prevDate && h >= 1) rowCovers[h - 1][j] = kNoValueFloat;
            rowCovers[h][j] = covers ? covers->GetFloat(t, j, kVariantInterval, kPercent) : kNoValueFloat;
        }
        if (opened) {
            rowDates.push_back(date);
            prevDate = date;
        }
    }
    SizeDimension(alignDates, static_cast<int>(rowDates.size()));
    // Without an alignment row the rows left from before are emptied.
    const int rows = alignDates->GetCount();
    // Only lengthened, never cut, so that the range of rows entries taken for the store below
    // exists in either case.
    rowDates.resize(std::max<size_t>(rowDates.size(), rows), 0);
    rowTexts.resize(rows, std::vector<std::string>(layers));
    rowCovers.resize(rows, std::vector<double>(layers, kNoValueFloat));
    int result = StoreDates(alignDates, std::vector<int>(rowDates.begin(), rowDates.begin() + rows));
    for (int j = 0; j < layers; ++j) {
        // The covers were collected by row, but StoreRow takes all rows of one layer, so they are
        // turned round here.
        std::vector<double> column(rows);
        for (int i = 0; i < rows; ++i) {
            column[i] = rowCovers[i][j];
            const int flat = texts->FlatIndex(i, j);
            if (flat >= 0 && flat < texts->GetCount())
                result |= texts->SetStr(rowTexts[i][j].c_str(), flat, 0, kVariantInterval, nullptr);
        }
        result |= StoreRow(alignCovers, column, j, kPercent);
    }
    return result;
}

// Gives each segment a copy of its layer's period texts, including the filled-in ones.
int FnSegManPeriodOpNames(CAttr*, CSubObj* slope) {
    CAttr* names = GetParam("MAN_PERIOD_OP_NAME", slope);
    CAttr* segLayers = GetParam("SEG_MAN_LAYER", slope);
    CAttr* segments = GetParam("SEGMENT", slope);
    CAttr* periodDates = GetParam("MAN_PERIOD_DATES", slope);
    CAttr* segNames = GetOutputParam("SEG_MAN_PERIOD_OP_NAME");
    if (!segNames) return -1;
    const int periods = periodDates ? periodDates->GetCount() : 0;
    int result = 0;
    for (int a = 0, n = segments ? segments->GetCount() : 0; a < n; ++a) {
        const int layer = WholeOr(segLayers, a, nullptr, -1);
        for (int s = 0; s < periods; ++s) {
            // A segment without a layer gets empty texts, which are still stored so that earlier
            // ones do not remain.
            const std::string text = names && layer >= 0 ? TextAt(names, names->FlatIndex(s, layer)) : std::string();
            const int flat = segNames->FlatIndex(s, a);
            if (flat >= 0 && flat < segNames->GetCount())
                result |= segNames->SetStr(text.c_str(), flat, 0, kVariantInterval, nullptr);
        }
    }
    return result;
}
