// Applying a built rotation: the builder's combined rows become the operation rows of its
// management, or of a copy of a slope's base management made for that slope, each row with
// the values of the source row it came from, and the sources' irrigation merged into one
// schedule of the target.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/irrig_daily.h"
#include "science/management/management.h"
#include "science/management/man_rows.h"
#include "science/management/operation.h"
#include "science/management/rotation_builder.h"
#include "science/common/values.h"
#include "science/common/constants.h"

namespace {

// MonthLabelDay returns this for a label that holds no month. It lies far below any real operation
// day, so it cannot be confused with one.
constexpr int kNoValueDay = -100000000;
// Merged depths are kept in inches, while the evapotranspiration spread in DailyDepths leaves its
// series in millimetres; this factor brings that series into line.
constexpr double kMmPerInch = 25.4;
/// FileOpen of a new copy of the stored management, marked as such a copy.
constexpr int kOpenNewCopy = FO_REUSE | FO_TEMPORARY | FO_CLONE | FO_CLONE_8;
/// FileOpen of the copy already open.
constexpr int kOpenSameCopy = FO_REUSE | FO_TEMPORARY | FO_CLONE_8;

constexpr const char* kIrrigPtr = "MAN_IRRIG_SUB_OBJ_PTR";
constexpr const char* kNone = "MAN_IRRIG_NONE_SUB_OBJ";
constexpr const char* kApplDepth = "MAN_IRRIG_APPL_DEPTH_SUB_OBJ";
constexpr const char* kApplRate = "MAN_IRRIG_APPL_RATE_SUB_OBJ";
constexpr const char* kByMonth = "MAN_IRRIG_BY_MONTH_SUB_OBJ";
constexpr const char* kDateDepth = "MAN_IRRIG_DATE_DEPTH_SUB_OBJ";
constexpr const char* kSeason = "MAN_IRRIG_SEASON_FREQ_DEPTH_SUB_OBJ";
constexpr const char* kConsumpUse = "MAN_IRRIG_CONSUMP_USE_SUB_OBJ";

// Reads a duration as whole years. bringCurrent picks GetParam over a plain OpAttr lookup, which
// matters when the value depends on dates that were just rewritten. A missing, non-finite, zero or
// negative value gives 0, and a fraction is cut off, so 2.9 gives 2.
int WholeYears(CSubObj* management, const char* name, bool bringCurrent) {
    CAttr* attr = bringCurrent ? GetParam(name, management) : OpAttr(management, name);
    const double years = attr && attr->GetCount() > 0 ? attr->GetFloat(0, 0, kVariantInterval, "U_YEARS") : 0;
    return std::isfinite(years) && years > 0 ? static_cast<int>(std::trunc(years)) : 0;
}

/// One value of a row parameter as the copy keeps it: a number in the catalog unit, a day,
/// or a text.
struct Cell {
    // The kind decides which of the two value fields holds the content: number carries floats and
    // days alike, and text carries the rest.
    int kind = KIND_NONE;
    double number = 0;
    std::string text;
};

// An index outside the attribute gives a cell that has its kind but an empty value. An attribute
// without a listing reads as KIND_NONE and so goes through the text path.
Cell ReadCell(CAttr* attr, int index) {
    Cell cell;
    cell.kind = attr->GetListing() ? attr->GetListing()->kind : KIND_NONE;
    if (index < 0 || index >= attr->GetCount()) return cell;
    if (cell.kind == KIND_FLT)
        cell.number = attr->GetFloat(index, 0, kVariantInterval, attr->GetCatalogUnit().c_str());
    else if (cell.kind == KIND_DTE)
        cell.number = attr->GetIntAt(index, 0);
    else
        cell.text = attr->GetStr(index);
    return cell;
}

// The kind recorded in the cell picks the setter, not the kind of the destination. The number is
// taken to be in the destination's catalog unit, which holds because cells are copied between
// parameters of the same name. The setter's result is passed on so that the caller can tell
// whether something changed.
int WriteCell(CAttr* attr, const Cell& cell, int index) {
    if (cell.kind == KIND_FLT)
        return attr->SetFloat(cell.number, index, 0, kVariantInterval, attr->GetCatalogUnit().c_str());
    if (cell.kind == KIND_DTE) return CAttr::SetIntAt(attr, static_cast<int>(cell.number), index, 0);
    return attr->SetStr(cell.text.c_str(), index, 0, kVariantInterval, nullptr);
}

/// The builder's combined rows, and every source they name with a snapshot of its rows taken
/// before anything is written (a target may list itself).
struct Combined {
    // Index i means the same combined row in dates, rowsInSource, offsets and sources, so the four
    // vectors must always grow together.
    std::vector<int> dates, rowsInSource, offsets;
    std::vector<CSubObj*> sources;
    // Keyed by source object and then by parameter name. A name is absent when that source lacks
    // the parameter, and WriteRows relies on this to skip a parameter that cannot be filled for
    // all rows.
    std::map<CSubObj*, std::map<std::string, std::vector<Cell>>> snapshot;
};

/// Reads the combined rows; false, with a message, when the list names no management or a
/// row's source cannot be opened or lacks the row.
bool ReadCombined(CSubObj* builder, const std::vector<std::string>& names, Combined& rows) {
    // Works in three passes: open the sources, check the row numbers, then take the snapshot. A
    // failure leaves rows partly filled, so a caller must drop it on false. No target has been
    // touched at that point.
    CAttr* listed = OpAttr(builder, "ROTATION_BUILDER_MAN_PTRS");
    bool anyListed = false;
    // At least one entry must name a management. Empty entries beside it are tolerated, because
    // the combined rows carry their own source names.
    for (int i = 0, n = listed ? listed->GetCount() : 0; i < n; ++i) anyListed |= PtrTextNamesOne(listed->GetStr(i));
    CAttr* dates = OpAttr(builder, "ROT_BUILD_OP_DATE");
    CAttr* managements = OpAttr(builder, "ROT_BUILD_OP_MAN_PTR");
    CAttr* inSource = OpAttr(builder, "ROT_BUILD_OP_NUM_IN_MAN");
    CAttr* offsets = OpAttr(builder, "ROT_BUILD_OP_DATE_OFFSET");
    if (!anyListed || !dates || !managements || !inSource || !offsets) {
        AppMessageBox("MB_ROT_BUILD_APPLY_NO_LIST");
        return false;
    }
    const int n = dates->GetCount();
    for (int i = 0; i < n; ++i) {
        CSubObj* source = i < managements->GetCount() ? managements->GetObj(i) : nullptr;
        if (!source) {
            const std::string name = i < managements->GetCount() ? managements->GetStr(i) : std::string();
            AppMessageBox("MB_ROT_BUILD_APPLY_NO_SOURCE", name.c_str());
            return false;
        }
        rows.dates.push_back(dates->GetIntAt(i, 0));
        rows.rowsInSource.push_back(WholeAt(inSource, i, nullptr, 0));
        rows.offsets.push_back(WholeAt(offsets, i, nullptr, 0));
        rows.sources.push_back(source);
    }
    for (int i = 0; i < n; ++i) {
        // A source without the row named is not the management the rows were combined from.
        CAttr* sourceDates = OpAttr(rows.sources[i], "OP_DATE");
        // Row numbers in the source are zero-based, as RotBuildCombineRows stores them: a source
        // with 4 operation dates accepts 0 to 3.
        if (rows.rowsInSource[i] < 0 || !sourceDates || rows.rowsInSource[i] >= sourceDates->GetCount()) {
            AppMessageBox("MB_ROT_BUILD_APPLY_NO_SOURCE", managements->GetStr(i).c_str());
            return false;
        }
    }
    for (CSubObj* source : rows.sources) {
        // A management that supplies many rows, or is listed twice, is read once per object.
        if (rows.snapshot.count(source)) continue;
        // The entry is created before any parameter is looked up, so WriteRows can use at() on
        // each source even when that source has none of the parameters.
        auto& values = rows.snapshot[source];
        for (const std::string& name : names) {
            CAttr* attr = OpAttr(source, name.c_str());
            if (!attr) continue;
            std::vector<Cell>& cells = values[name];
            // A parameter may hold fewer values than the source has operations. The shorter list
            // is kept as it is, and WriteRows checks the index against it.
            for (int k = 0, count = attr->GetCount(); k < count; ++k) cells.push_back(ReadCell(attr, k));
        }
    }
    return true;
}

/// The merged irrigation of the sources, gathered before the target is written.
struct MergedIrrigation {
    std::string kind = kNone;
    // Which fields are filled depends on the kind. Depth, rate and date-depth use dates with
    // values; seasons add ends and between, all four by the same index; monthly schedules use only
    // monthRows and monthAmounts.
    std::vector<int> dates, ends, between;
    std::vector<double> values;
    int monthRows = 0;
    std::map<std::string, double> monthAmounts;  ///< by month label, the first collected
};

// The kind is the name of the schedule object the pointer leads to. An empty result means that
// there is no pointer or no object, and callers treat it like no irrigation.
std::string IrrigationKind(CSubObj* management) {
    CAttr* pointer = OpAttr(management, kIrrigPtr);
    CSubObj* schedule = pointer ? pointer->GetObj(0) : nullptr;
    return schedule ? schedule->GetName() : std::string();
}

CSubObj* Schedule(CSubObj* management) {
    CAttr* pointer = OpAttr(management, kIrrigPtr);
    return pointer ? pointer->GetObj(0) : nullptr;
}

/// The first day of the month of a "month/year" label; the no value for "NaN" or an empty
/// text, 0 for a text that is not two numbers, -1 for a month outside 1..12.
int MonthLabelDay(const std::string& label) {
    if (label.empty() || label == "NaN") return kNoValueDay;
    int month = 0, year = 0;
    // Text after the second number is ignored, so "4/2 x" still reads as April of year 2.
    if (std::sscanf(label.c_str(), "%d/%d", &month, &year) != 2) return 0;
    if (month < 1 || month > 12) return -1;
    return MonthDayYearToDay(month, 1, year, false);
}

/// A source's irrigation as daily depths (inches) over its own years from its first operation.
CFloatArray DailyDepths(CSubObj* source, CSubObj* schedule, const std::string& kind, int& firstDay) {
    // Element j of the series stands for day firstDay + j. A source without a usable duration
    // gives a series of length 0 and so adds no water.
    const int days = kYearDays * WholeYears(source, "DURATION_IN_MAN", false);
    firstDay = IntAt(OpAttr(source, "OP_DATE"), 0, 0);
    CFloatArray series(days);
    FloatArrayFill(series, 0.0);
    auto attr = [schedule](const char* name) { return OpAttr(schedule, name); };
    if (kind == kApplDepth) {
        IrrigDailyStepTable(days, days, 0, firstDay, attr("MAN_IRRIG_BY_APPL_DEPTH_DATE"),
                            attr("MAN_IRRIG_BY_APPL_DEPTH_DEPTH"), "U_INCH", series);
    } else if (kind == kApplRate) {
        IrrigDailyInterpolated(days, days, 0, firstDay, attr("MAN_IRRIG_BY_APPL_RATE_DATE"),
                               attr("MAN_IRRIG_BY_APPL_RATE_RATE"), "U_IN_P_DAY", series);
    } else if (kind == kByMonth) {
        CAttr* amounts = attr("MAN_IRRIG_BY_MONTH_AMT");
        const int rows = amounts ? amounts->GetCount() : 0;
        // With fewer than two monthly rows the call is skipped and the series stays at zero.
        if (rows >= 2) IrrigDailyFromMonthly(days, days, 0, firstDay, 0, 0, rows, amounts, series);
    } else if (kind == kSeason) {
        IrrigDailyByApplDepth(days, firstDay, attr("MAN_IRRIG_BY_SEASON_START_DATE"), attr("MAN_IRRIG_BY_SEASON_END_DATE"),
                              attr("MAN_IRRIG_BY_SEASON_DAYS_BETWEEN"), attr("MAN_IRRIG_BY_SEASON_DEPTH"), series);
    } else if (kind == kDateDepth) {
        const double leftMm = IrrigDailySpreadByET(days, firstDay, 0, attr("MAN_IRRIG_BY_DATE_DEPTH_DATE"),
                                                   attr("MAN_IRRIG_BY_DATE_DEPTH_DEPTH"), nullptr, series);
        // Depth that could not be placed on a day is reported, still in millimetres, and the part
        // that was placed is used all the same.
        if (leftMm > kZeroBelow)
            AppMessageBox("MB_IRRIG_DEPTH_NOT_APPLIED", CSubObj::GetFilename(source).c_str(),
                          FloatNumberText(leftMm, nullptr), MSG_ONCE_PER_ARGS, 0);
        // Only this branch needs the conversion: a day holding 25.4 mm becomes 1 inch.
        for (int j = 0; j < series.GetSize(); ++j) series[j] /= kMmPerInch;
    }
    return series;
}

/// Adds one block's source irrigation of the merged kind, its dates moved by the offset.
void AddBlock(MergedIrrigation& merged, CSubObj* source, CSubObj* schedule, const std::string& kind, int offset) {
    auto attr = [schedule](const char* name) { return OpAttr(schedule, name); };
    // The date column sets the number of rows. A value missing beside a date is stored as 0, which
    // keeps dates and values the same length. The unit given here must match the one
    // WriteIrrigation stores with.
    auto addRows = [&](const char* dateName, const char* valueName, const char* unit) {
        CAttr* dates = attr(dateName);
        CAttr* values = attr(valueName);
        for (int j = 0, n = dates ? dates->GetCount() : 0; j < n; ++j) {
            merged.dates.push_back(dates->GetIntAt(j, 0) + offset);
            merged.values.push_back(ValueAt(values, j, unit, 0));
        }
    };
    // The merged kind picks the branch, not the kind of this source. When the kinds were mixed,
    // merged.kind is date-depth, and a source of another kind is turned into daily depths by the
    // last branch.
    if (merged.kind == kApplDepth) {
        addRows("MAN_IRRIG_BY_APPL_DEPTH_DATE", "MAN_IRRIG_BY_APPL_DEPTH_DEPTH", "U_INCH");
    } else if (merged.kind == kApplRate) {
        addRows("MAN_IRRIG_BY_APPL_RATE_DATE", "MAN_IRRIG_BY_APPL_RATE_RATE", "U_IN_P_DAY");
    } else if (merged.kind == kByMonth) {
        CAttr* amounts = attr("MAN_IRRIG_BY_MONTH_AMT");
        CAttr* labels = attr("MAN_IRRIG_BY_MONTH_YR_MONTH_STR");
        const int rows = amounts ? amounts->GetCount() : 0;
        // Rows with no water or a bad label count too, because the total gives the length of the
        // target's timeline: sources with 24 and 12 rows make 36, or 3 years.
        merged.monthRows += rows;
        for (int j = 0; j < rows; ++j) {
            const double amount = ValueAt(amounts, j, "U_INCH", 0);
            // Written as a negated comparison so that a NaN amount is dropped as well.
            if (!(amount > kZeroBelow)) continue;
            const std::string text = labels && j < labels->GetCount() ? labels->GetStr(j) : std::string();
            const int day = MonthLabelDay(text);
            if (day == -1) {
                AppMessageBox("MB_MERGE_MAN_IRRIG_BAD_MONTH", text.c_str());
                continue;
            }
            // The label follows the first day of its month. An April label moved by 20 days stays
            // in April, while 30 days take it to May 1. When two sources land on the same month,
            // emplace keeps the amount collected first and does not add them up.
            merged.monthAmounts.emplace(DateIntToStr(day + offset, "U_MMYY"), amount);
        }
    } else if (merged.kind == kSeason) {
        CAttr* starts = attr("MAN_IRRIG_BY_SEASON_START_DATE");
        CAttr* ends = attr("MAN_IRRIG_BY_SEASON_END_DATE");
        CAttr* between = attr("MAN_IRRIG_BY_SEASON_DAYS_BETWEEN");
        CAttr* depths = attr("MAN_IRRIG_BY_SEASON_DEPTH");
        for (int j = 0, n = starts ? starts->GetCount() : 0; j < n; ++j) {
            merged.dates.push_back(starts->GetIntAt(j, 0) + offset);
            merged.ends.push_back(IntAt(ends, j, 0) + offset);
            merged.between.push_back(WholeAt(between, j, nullptr, 0));
            merged.values.push_back(ValueAt(depths, j, "U_INCH", 0));
        }
    } else if (merged.kind == kDateDepth) {
        int firstDay = 0;
        // The series is daily, so one dated row of the source can become many rows here. With
        // firstDay 100, offset 365 and j 10 the depth is stored for day 475.
        const CFloatArray series = DailyDepths(source, schedule, kind, firstDay);
        for (int j = 0; j < series.GetSize(); ++j) {
            // Days without water are left out, so the target lists irrigation days only.
            if (!(series[j] > kZeroBelow)) continue;
            merged.dates.push_back(firstDay + offset + j);
            merged.values.push_back(series[j]);
        }
    }
}

// Settles the kind in a first pass over the sources and gathers the rows in a second. The offset
// applied to a whole schedule is that of the first operation of its block.
MergedIrrigation MergeIrrigation(const Combined& rows) {
    MergedIrrigation merged;
    // A combined row that is row 0 of its source opens a new block. Row numbers 0, 1, 2, 0, 1 give
    // blocks at 0 and 3, so a management listed twice contributes its irrigation twice, each time
    // with its own offset.
    std::vector<int> blocks;
    for (size_t i = 0; i < rows.sources.size(); ++i)
        if (rows.rowsInSource[i] == 0) blocks.push_back(static_cast<int>(i));
    for (int i : blocks) {
        const std::string kind = IrrigationKind(rows.sources[i]);
        if (kind.empty() || kind == kNone) continue;
        // This kind returns at once with no rows gathered, and WriteIrrigation then only sets the
        // pointer to it.
        if (kind == kConsumpUse) {
            merged.kind = kind;
            AppMessageBox("MB_MERGE_MAN_IRRIG CONSUMP");
            return merged;
        }
        if (merged.kind == kNone) {
            merged.kind = kind;
        } else if (merged.kind != kind) {
            // Daily depths are the common form for schedules of different kinds. The break ends
            // only the search for the kind; the next loop still visits the blocks from the start.
            merged.kind = kDateDepth;
            AppMessageBox("MB_MERGE_MAN_IRRIG_MIXED");
            break;
        }
    }
    // Must wait until the kind is final. Rows added in the first pass would already be in the form
    // of the first source when a later one forces daily depths.
    for (int i : blocks) {
        const std::string kind = IrrigationKind(rows.sources[i]);
        if (kind.empty() || kind == kNone) continue;
        AddBlock(merged, rows.sources[i], Schedule(rows.sources[i]), kind, rows.offsets[i]);
    }
    return merged;
}

// Writes by index and does not resize, so the column that sets the dimension has to be sized
// first. A null attribute is skipped.
void StoreColumn(CAttr* attr, const std::vector<int>& days) {
    for (size_t i = 0; attr && i < days.size(); ++i) CAttr::SetIntAt(attr, days[i], static_cast<int>(i), 0);
}

void StoreColumn(CAttr* attr, const std::vector<double>& values, const char* unit) {
    for (size_t i = 0; attr && i < values.size(); ++i)
        attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, unit);
}

// An attribute that already has the right number of rows is left alone, which avoids a needless
// resize.
void SizeTo(CAttr* attr, size_t rows) {
    if (attr && attr->GetCount() != static_cast<int>(rows)) attr->SetDimSize(static_cast<int>(rows));
}

void ClearText(CSubObj* schedule, const char* name) {
    if (CAttr* attr = NeededAttr(schedule, name)) attr->SetStr("", 0, 0, kVariantInterval, nullptr);
}

void WriteIrrigation(CSubObj* target, const MergedIrrigation& merged) {
    CAttr* pointer = NeededAttr(target, kIrrigPtr);
    if (!pointer) return;
    // The kind has to be written before the object is fetched, because the parameters below belong
    // to the schedule of the new kind. For no irrigation and for consumptive use this is the only
    // thing written.
    pointer->SetStr(merged.kind.c_str(), 0, 0, kVariantInterval, nullptr);
    CSubObj* schedule = pointer->GetObj(0);
    if (!schedule) return;
    auto attr = [schedule](const char* name) { return NeededAttr(schedule, name); };
    if (merged.kind == kApplDepth || merged.kind == kApplRate || merged.kind == kDateDepth) {
        const bool depth = merged.kind == kApplDepth, rate = merged.kind == kApplRate;
        CAttr* dates = attr(depth ? "MAN_IRRIG_BY_APPL_DEPTH_DATE" : rate ? "MAN_IRRIG_BY_APPL_RATE_DATE"
                                                                           : "MAN_IRRIG_BY_DATE_DEPTH_DATE");
        CAttr* values = attr(depth ? "MAN_IRRIG_BY_APPL_DEPTH_DEPTH" : rate ? "MAN_IRRIG_BY_APPL_RATE_RATE"
                                                                             : "MAN_IRRIG_BY_DATE_DEPTH_DEPTH");
        // Only the date column is sized; the depth or rate column is then filled by index beside
        // it.
        SizeTo(dates, merged.dates.size());
        StoreColumn(dates, merged.dates);
        StoreColumn(values, merged.values, rate ? "U_IN_P_DAY" : "U_INCH");
        if (rate) ClearText(schedule, "MAN_IRRIG_BY_APPL_RATE_STORE_VEG_LIST");
    } else if (merged.kind == kByMonth) {
        CAttr* labels = attr("MAN_IRRIG_BY_MONTH_YR_MONTH_STR");
        CAttr* amounts = attr("MAN_IRRIG_BY_MONTH_AMT");
        SizeTo(labels, merged.monthRows);
        if (!labels || !amounts) return;
        std::vector<std::string> months, sequences, changes;
        // The timeline is asked for in whole years: 36 rows pass 3, and the integer division cuts
        // 30 rows to 2.
        ManTimelineTexts(target, merged.monthRows / 12, months, sequences, changes);
        for (int i = 0, n = amounts->GetCount(); i < n; ++i) {
            const std::string label = i < static_cast<int>(months.size()) ? months[i] : std::string();
            if (i < static_cast<int>(months.size())) labels->SetStr(label.c_str(), i, 0, kVariantInterval, nullptr);
            // Amounts are matched by label text, so the labels of the timeline and those built in
            // AddBlock must be spelled alike. A month with no collected amount is set to 0, which
            // also clears what the target held there.
            auto found = merged.monthAmounts.find(label);
            amounts->SetFloat(found == merged.monthAmounts.end() ? 0 : found->second, i, 0, kVariantInterval, "U_INCH");
        }
        ClearText(schedule, "MAN_IRRIG_BY_MONTH_STORE_VEG_LIST");
    } else if (merged.kind == kSeason) {
        CAttr* seasons = attr("MAN_IRRIG_BY_SEASON_SEASONS");
        // The season numbers are the list the other season columns run along, so they are sized
        // and numbered before the dates are stored.
        SizeTo(seasons, merged.dates.size());
        if (seasons) FnIndexFromOne(seasons);
        StoreColumn(attr("MAN_IRRIG_BY_SEASON_START_DATE"), merged.dates);
        StoreColumn(attr("MAN_IRRIG_BY_SEASON_END_DATE"), merged.ends);
        CAttr* between = attr("MAN_IRRIG_BY_SEASON_DAYS_BETWEEN");
        for (size_t i = 0; between && i < merged.between.size(); ++i)
            between->SetFloat(merged.between[i], static_cast<int>(i), 0, kVariantInterval, nullptr);
        StoreColumn(attr("MAN_IRRIG_BY_SEASON_DEPTH"), merged.values, "U_INCH");
    }
}

/// The list of the slope's builder copied to the target's own builder.
void CopyList(CSubObj* from, CSubObj* target) {
    // Returns without a message when the target has no builder of its own or the slope's list
    // cannot be found.
    CAttr* holder = OpAttr(target, "ROTATION_BUILDER_PTR");
    CSubObj* to = holder ? holder->GetObj(0) : nullptr;
    CAttr* count = to ? NeededAttr(to, "NUM_ROTATION_BUILDER_MANS") : nullptr;
    CAttr* listed = OpAttr(from, "ROTATION_BUILDER_MAN_PTRS");
    if (!count || !listed) return;
    const int m = listed->GetCount();
    SizeTo(count, m);
    FnIndexFromOne(count);
    CAttr* types = NeededAttr(to, "ROT_BUILD_CORRECTION_TYPE");
    for (const char* name : {"ROTATION_BUILDER_MAN_PTRS", "ROT_BUILD_START_DATE", "ROT_BUILD_END_DATE",
                             "ROT_BUILD_DAYS_SINCE_PREV", "ROT_BUILD_CORRECTION_TYPE"}) {
        CAttr* source = OpAttr(from, name);
        CAttr* copy = NeededAttr(to, name);
        if (!source || !copy) continue;
        // This column is stored as a whole number without a unit; the others are copied as cells
        // in their own kind and unit.
        const bool whole = std::string(name) == "ROT_BUILD_DAYS_SINCE_PREV";
        for (int j = 0; j < m && j < source->GetCount(); ++j) {
            if (whole)
                copy->SetFloat(WholeAt(source, j, nullptr, 0), j, 0, kVariantInterval, nullptr);
            else
                WriteCell(copy, ReadCell(source, j), j);
        }
    }
    if (types && m > 0) {
        // The last row is made current first, and the change is announced once, after the five
        // columns have been copied.
        types->SetCurIndex(m - 1, 0, 0);
        AnnounceChange(types);
    }
}

/// DURATION_IN_MAN set to the whole years its dates need.
void SetDurationToMinimum(CSubObj* target) {
    CAttr* duration = NeededAttr(target, "DURATION_IN_MAN");
    if (!duration) return;
    // Asks for the minimum through GetParam, so callers must have written and announced the
    // operation dates first. Otherwise the duration would follow the old rows.
    duration->SetFloat(WholeYears(target, "DURATION_IN_MAN_MIN", true), 0, 0, kVariantInterval, "U_YEARS");
    AnnounceChange(duration);
}

/// Writes the combined rows, read beforehand, into the target.
void WriteRows(CSubObj* builder, CSubObj* target, bool fromSlope, const Combined& rows,
               const std::vector<std::string>& names) {
    // Held to the end of the function, so that the dates, the row parameters and the irrigation
    // are written under one engine lock.
    CEngineUpdateLock lock(target->CoreEngine());
    const int n = static_cast<int>(rows.dates.size());
    CAttr* dates = NeededAttr(target, "OP_DATE");
    if (!dates) return;
    // OP_DATE gets the new row count before any other row parameter is written, since those are
    // filled by row index.
    SizeTo(dates, n);
    for (int i = 0; i < n; ++i) CAttr::SetIntAt(dates, rows.dates[i], i, 0);
    for (const std::string& name : names) {
        CAttr* attr = OpAttr(target, name.c_str());
        // A parameter is written only if the target and the source of each combined row have it.
        // If one lacks it, the whole parameter is skipped, so that no column mixes new rows with
        // old ones.
        bool complete = attr != nullptr;
        for (int i = 0; complete && i < n; ++i) complete = rows.snapshot.at(rows.sources[i]).count(name) > 0;
        if (!complete) {
            if (!HasRemoteNamePrefix(name.c_str())) AppMessageBox(kParamNotFoundMessage, name.c_str());
            continue;
        }
        int changed = 0;
        for (int i = 0; i < n; ++i) {
            const std::vector<Cell>& cells = rows.snapshot.at(rows.sources[i]).at(name);
            const int k = rows.rowsInSource[i];
            // A source that holds too few values leaves the target's row as it stands.
            if (k >= 0 && k < static_cast<int>(cells.size())) changed |= WriteCell(attr, cells[k], i);
        }
        // A parameter whose writes changed nothing is neither marked nor announced.
        if (changed > 0) {
            attr->SetCustom(true);
            attr->SetCurrent(1);
            AnnounceChange(attr);
        }
    }
    if (fromSlope) CopyList(builder, target);
    WriteIrrigation(target, MergeIrrigation(rows));
}

// The name is compared as well as the pointer, since a new object may come to live at the address
// of an old one. The live check comes before the slope's name is read.
bool IsRememberedSlope(CSubObj* slope) {
    const ManagementState& state = ManagementState::Get();
    return state.lastCopySlope == slope && CSubObj::IsLive(slope) &&
           StrEqualNoCase(CSubObj::GetFilename(slope), state.lastCopySlopeName);
}

void ApplyForSlope(CSubObj* slope) {
    CEngineUpdateLock lock(slope->CoreEngine());
    if (CAttr* merge = OpAttr(slope, "SLOPE_MERGE_ROT_BUILD_SUB_OBJ_PTR")) merge->GetObj(0);
    CAttr* basePtr = NeededAttr(slope, "MAN_BASE_PTR");
    CSubObj* base = basePtr ? basePtr->GetObj(0) : nullptr;
    CAttr* slopeBuilderPtr = OpAttr(slope, "SLOPE_ROT_BUILD_SUB_OBJ_PTR");
    CSubObj* slopeBuilder = slopeBuilderPtr ? slopeBuilderPtr->GetObj(0) : nullptr;
    CFileSys* files = slope->CoreFiles();
    if (!basePtr || !slopeBuilder || !files) return;
    std::vector<std::string> names;
    ManRowParamNames(names);
    Combined rows;
    // Reading comes before the copy is opened, so a list that cannot be used leaves the slope's
    // base pointer unchanged.
    if (!ReadCombined(slopeBuilder, names, rows)) return;
    // A first apply clones the base management. A repeat on the same slope, whose base is by then
    // that temporary copy, opens it again instead of cloning a clone. Another slope that points to
    // a temporary management still gets a new copy of its own.
    const bool sameCopy = FileIsTemporary(base) && IsRememberedSlope(slope);
    // When the base cannot be opened as an object, the name stored in the pointer is used instead.
    const std::string baseName = base ? CSubObj::GetFilename(base) : basePtr->GetStr(0);
    CFileObj* copy = files->FileOpen(baseName.c_str(), sameCopy ? kOpenSameCopy : kOpenNewCopy, nullptr);
    if (!copy) return;
    ManagementState& state = ManagementState::Get();
    // Recorded only after the open succeeded, so that the next apply does not take a failed
    // attempt for an existing copy.
    state.lastCopySlope = slope;
    state.lastCopySlopeName = CSubObj::GetFilename(slope);
    // The slope is pointed at the copy before the target is fetched, so the rows go into the copy
    // and not into the management it was made from.
    basePtr->SetStr(copy->GetFullName().c_str(), 0, 0, kVariantInterval, nullptr);
    basePtr->SetCustom(false);
    CSubObj* target = basePtr->GetObj(0);
    if (target) {
        for (const char* name : {"OP_DATE", "VEG_PTR", "RES_ADDED_COVER"}) NeededAttr(target, name);
        WriteRows(slopeBuilder, target, true, rows, names);
        AnnounceChange(OpAttr(target, "OP_DATE"));
        target->SetModified(0);
    }
    // Runs once the copy holds its rows, so that what reacts to the new base finds the combined
    // operations.
    basePtr->RunInterlockFn();
    AnnounceChange(basePtr);
    if (target) SetDurationToMinimum(target);
}

void ApplyForManagement(CSubObj* builder, CSubObj* management) {
    CEngineUpdateLock lock(management->CoreEngine());
    std::vector<std::string> names;
    ManRowParamNames(names);
    Combined rows;
    if (!ReadCombined(builder, names, rows)) return;
    // Writes into the owner itself. The list is not copied, because this builder already belongs
    // to the management; a management that lists itself is read from the snapshot.
    WriteRows(builder, management, false, rows, names);
    AnnounceChange(OpAttr(management, "OP_DATE"));
    SetDurationToMinimum(management);
}

}  // namespace

void InterlockRotBuildApply(CAttr*, CSubObj* builder) {
    if (!CSubObj::IsType(builder, "ROTATION_BUILDER")) return;
    auto* owner = dynamic_cast<CSubObj*>(builder->GetOwner());
    if (!owner) return;
    if (CSubObj::IsType(owner, "SLOPE"))
        ApplyForSlope(owner);
    else
        ApplyForManagement(builder, owner);
    // Clearing the flag makes FnRotationBuilderObj take a slope's list from the base management
    // again on its next run. It is cleared even if the apply stopped early.
    if (CAttr* initialSet = OpAttr(builder, "HAVE_SET_INITIAL_ROT_BUILD_MANS")) CAttr::SetIntAt(initialSet, 0, 0, 0);
}
