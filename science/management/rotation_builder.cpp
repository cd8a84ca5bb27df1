// The rotation builder: the list of source managements with their windows, its default dates,
// the corrections a row's type makes, the check that every management fits its window, the
// clean-up by stored version, the management's button that opens its own builder, and the
// combined operation rows laid out from the windows.
#include "science/management/rotation_builder.h"

#include <algorithm>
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
#include "framework/util/notify.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/management/man_rows.h"
#include "science/management/management.h"
#include "science/management/operation.h"
#include "science/common/values.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"

namespace {

constexpr int kAnswerYes = 6;
constexpr unsigned kYesNo = 4;
/// FileOpen of a new copy of a stored management, marked as a copy (0x185).
constexpr int kOpenCopy = FO_REUSE | FO_TEMPORARY | FO_CLONE | FO_CLONE_8;

constexpr const char* kNumMans = "NUM_ROTATION_BUILDER_MANS";
constexpr const char* kManPtrs = "ROTATION_BUILDER_MAN_PTRS";
constexpr const char* kStart = "ROT_BUILD_START_DATE";
constexpr const char* kEnd = "ROT_BUILD_END_DATE";
constexpr const char* kStartStore = "ROT_BUILD_START_DATE_STORE";
constexpr const char* kEndStore = "ROT_BUILD_END_DATE_STORE";
constexpr const char* kCorrection = "ROT_BUILD_CORRECTION_TYPE";
constexpr const char* kOpDate = "ROT_BUILD_OP_DATE";
constexpr const char* kBuilderPtr = "ROTATION_BUILDER_PTR";

constexpr const char* kTypeNone = "ROT_BUILD_CORRECT_TYPE_NONE";
constexpr const char* kTypeYearToFit = "ROT_BUILD_CORRECT_TYPE_YEAR_TO_FIT";
constexpr const char* kTypeEarlierToFit = "ROT_BUILD_CORRECT_TYPE_EARLIER_TO_FIT";
constexpr const char* kTypeSlide = "ROT_BUILD_CORRECT_TYPE_1_YEAR_EARLY_AND_SLIDE";
constexpr const char* kTypeSplit = "ROT_BUILD_CORRECT_TYPE_SPLIT_DIFF";
constexpr const char* kTypeReturn = "ROT_BUILD_CORRECT_TYPE_RETURN_TO_DEFAULT";
/// The type that builders stored up to 20030423 held in place of the whole-year fit.
constexpr const char* kTypeYearsOld = "ROT_BUILD_CORRECT_TYPE_YEARS";

// RotBuildCleanupFn returns at once for versions above kVersionCheckDates, so a step bound to a
// later version would not run unless that limit is raised too.
constexpr int kVersionResetList = 20020412;
constexpr int kVersionOldYears = 20030423;
constexpr int kVersionCheckDates = 20030601;

struct FixedShift {
    const char* type;
    int days;
};
// Searched by CorrectStart for types that have no rule of their own. A type not in this table
// either, such as the none type, leaves the start where it is.
constexpr FixedShift kFixedShifts[] = {
    {"ROT_BUILD_CORRECT_TYPE_1_DAY_EARLIER", -1},   {"ROT_BUILD_CORRECT_TYPE_5_DAY_EARLIER", -5},
    {"ROT_BUILD_CORRECT_TYPE_10_DAY_EARLIER", -10}, {"ROT_BUILD_CORRECT_TYPE_20_DAY_EARLIER", -20},
    {"ROT_BUILD_CORRECT_TYPE_30_DAY_EARLIER", -30}, {"ROT_BUILD_CORRECT_TYPE_60_DAY_EARLIER", -60},
    {"ROT_BUILD_CORRECT_TYPE_90_DAY_EARLIER", -90}, {"ROT_BUILD_CORRECT_TYPE_1_YEAR_EARLIER", -365},
    {"ROT_BUILD_CORRECT_TYPE_1_DAY_LATER", 1},      {"ROT_BUILD_CORRECT_TYPE_5_DAY_LATER", 5},
    {"ROT_BUILD_CORRECT_TYPE_10_DAY_LATER", 10},    {"ROT_BUILD_CORRECT_TYPE_20_DAY_LATER", 20},
    {"ROT_BUILD_CORRECT_TYPE_30_DAY_LATER", 30},    {"ROT_BUILD_CORRECT_TYPE_60_DAY_LATER", 60},
    {"ROT_BUILD_CORRECT_TYPE_90_DAY_LATER", 90},    {"ROT_BUILD_CORRECT_TYPE_1_YEAR_LATER", 365},
};

// Like the two helpers below, returns 0 for a null attribute and otherwise the setter's result, so
// that callers can OR the results into one sign of change.
int StoreDay(CAttr* dates, int index, int day) { return dates ? CAttr::SetIntAt(dates, day, index, 0) : 0; }

int StoreNumber(CAttr* attr, int index, int value) {
    return attr ? attr->SetFloat(value, index, 0, kVariantInterval, nullptr) : 0;
}

int StoreText(CAttr* attr, int index, const std::string& text) {
    return attr ? attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr) : 0;
}

/// The day moved later by the whole years that put it after the bound; unchanged when after.
int YearsPast(int day, int bound) { return day > bound ? day : day + kYearDays * ((bound - day) / kYearDays + 1); }

bool NamesManagement(CAttr* managements, int row) {
    return managements && row >= 0 && row < managements->GetCount() && PtrTextNamesOne(managements->GetStr(row));
}

/// The operation dates of a listed management (recorded as an input); null when the row names
/// none or the management cannot be reached.
CAttr* ListedDates(CAttr* managements, int row) {
    // The object is asked for only when the text names a management, which spares an open for
    // empty rows and for indexes outside the list.
    CSubObj* management = NamesManagement(managements, row) ? managements->GetObj(row) : nullptr;
    return management ? GetParam("OP_DATE", management) : nullptr;
}

std::vector<int> DaysOf(CAttr* dates) {
    std::vector<int> days;
    for (int i = 0, n = dates ? dates->GetCount() : 0; i < n; ++i) days.push_back(dates->GetIntAt(i, 0));
    return days;
}

int OperationCount(CAttr* managements, int row) {
    CAttr* dates = ListedDates(managements, row);
    return dates ? dates->GetCount() : 0;
}

struct Window {
    int start;
    int end;
    /// A window of days: both ends from day 1 on and the start not after the end.
    bool IsSet() const { return start >= 1 && end >= 1 && start <= end; }
    // Shifts both ends by the same whole years, so the length and the day of the year are kept.
    // With 365-day years, a window 100 to 200 moved past day 800 becomes 830 to 930. A start equal
    // to the bound also moves by a year.
    void MovePast(int bound) {
        const int moved = YearsPast(start, bound);
        end += moved - start;
        start = moved;
    }
};

/// A listed management's own window: its first and last operation dates.
bool OwnWindow(CAttr* managements, int row, Window& window) {
    // Takes the first and last entry as the limits, so the operation dates must be in ascending
    // order. On false the window passed in is unchanged.
    CAttr* dates = ListedDates(managements, row);
    if (!dates || dates->GetCount() == 0) return false;
    window = {dates->GetIntAt(0, 0), dates->GetIntAt(dates->GetCount() - 1, 0)};
    return true;
}

// Types other than these two, the fixed shifts and the empty text included, lay the operations out
// forward from the start.
RotationLayout LayoutOf(const std::string& type) {
    if (type == kTypeSlide) return RotationLayout::Backward;
    if (type == kTypeSplit) return RotationLayout::Split;
    return RotationLayout::Forward;
}

/// The correction of the current row while it runs: at most one per date check.
class CorrectionScope {
public:
    // Raises the flag for the length of a scope and puts the former value back, so an early return
    // in the correction cannot leave it set. RotBuildCheckDates reads it to stop a correction from
    // starting another one.
    CorrectionScope() : m_state(ManagementState::Get()), m_was(m_state.rotBuildCorrecting) {
        m_state.rotBuildCorrecting = true;
    }
    ~CorrectionScope() { m_state.rotBuildCorrecting = m_was; }
    CorrectionScope(const CorrectionScope&) = delete;
    CorrectionScope& operator=(const CorrectionScope&) = delete;

private:
    ManagementState& m_state;
    bool m_was;
};

/// The builder's list and windows, looked up without recording.
struct BuilderRows {
    CAttr* starts = nullptr;
    CAttr* ends = nullptr;
    CAttr* startStores = nullptr;
    CAttr* endStores = nullptr;
    CAttr* types = nullptr;
    CAttr* managements = nullptr;
    explicit BuilderRows(CSubObj* builder)
        : starts(NeededAttr(builder, kStart)),
          ends(NeededAttr(builder, kEnd)),
          startStores(NeededAttr(builder, kStartStore)),
          endStores(NeededAttr(builder, kEndStore)),
          types(NeededAttr(builder, kCorrection)),
          managements(NeededAttr(builder, kManPtrs)) {}
    // Must be tested before Type is called or a column is used, as neither checks for null.
    bool Complete() const { return starts && ends && startStores && endStores && types && managements; }
    std::string Type(int row) const { return row < types->GetCount() ? types->GetStr(row) : std::string(); }
};

/// The row before the working one, as a correction sees it.
struct PreviousRow {
    // The defaults describe the first row, which has nothing before it. Day 1 then serves as the
    // bound that its start has to pass.
    int start = 1;
    int end = 1;
    int ops = 0;
    int span = -1;
};

PreviousRow PreviousOf(const BuilderRows& rows, int row) {
    PreviousRow previous;
    if (row < 1) return previous;
    // A previous row that names no management gets span 0 and keeps day 1 for both ends, so it
    // does not push the working row.
    previous.span = 0;
    if (!NamesManagement(rows.managements, row - 1)) return previous;
    previous.start = IntAt(rows.starts, row - 1, -1);
    previous.end = IntAt(rows.ends, row - 1, -1);
    previous.ops = OperationCount(rows.managements, row - 1);
    previous.span = previous.end - previous.start;
    return previous;
}

/// What a correction proposes: the working row's window, the end of the row before, and for
/// a split on the first row of several, the last row's new end.
struct Proposal {
    int start = 0;
    int end = 0;
    int previousEnd = 0;
    // -1 means that the last row stays as it is; CorrectWindows tests for 0 or more.
    int lastRowEnd = -1;
};

/// The candidate start and length of a correction of the working row's start, by its type;
/// bound is the previous end that the placement uses (moved back by a split).
void CorrectStart(const std::string& type, const BuilderRows& rows, int row, const PreviousRow& previous,
                  int ops, Window window, int& candidate, int& length, int& bound, int& lastRowEnd) {
    // length arrives holding the stored length of the window. The branches that do not set it,
    // such as the fixed shifts and the return to default, move the window without changing its
    // size.
    const int s = window.start, e = window.end, span = e - s;
    const int count = rows.starts->GetCount();
    candidate = s;
    bound = previous.end;
    if (type == kTypeReturn) {
        CAttr* dates = ListedDates(rows.managements, row);
        // Starts from the management's own first date, not from the edited window. With 365-day
        // years, a first date of 100 behind a previous end of 500 gives 830.
        candidate = YearsPast(IntAt(dates, 0, -1), previous.end);
    } else if (type == kTypeSlide) {
        // The end goes back a year, but leaves at least one day per operation after the previous
        // end. For a window 700 to 900, previous end 400 and 5 operations, the new end is 535. The
        // start would be 335 but is held at 401, so the window shrinks to 134 days.
        const int newEnd = std::max(e - kYearDays, previous.end + ops);
        candidate = std::max(previous.end + 1, newEnd - span);
        length = newEnd - candidate;
    } else if (type == kTypeYearToFit) {
        // Going back two years first finds the earliest fitting start and not just the next one. A
        // start of 900 with a previous end of 300 goes to 170 and then forward to 535.
        candidate = YearsPast(s - 2 * kYearDays, previous.end);
    } else if (type == kTypeSplit) {
        // The rotation is a cycle, so the first row is measured against the end of the last one.
        const int before = IntAt(rows.ends, row >= 1 ? row - 1 : count - 1, -1);
        int gap = s - before;
        // Brings the gap within one year: 400 becomes 35, 730 becomes 365, and -100 becomes 265. A
        // gap of 0 stays 0.
        if (gap > kYearDays)
            gap = (gap - (kYearDays + 1)) % kYearDays + 1;
        else if (gap < 0)
            gap = (gap % kYearDays + kYearDays) % kYearDays;
        // The overlap to be shared is what the gap lacks to a year and a day; a gap of 346 leaves
        // 20 days.
        const int days = kYearDays + 1 - gap;
        // Beyond 90 days the split is refused with a message. The start and the current length are
        // handed back, so the window itself does not move.
        if (days > 90) {
            AppMessageBox("MB_BAD_ROT_BUILD_SPLIT_DIFF", IntNumberText(days));
            length = span;
            return;
        }
        // The row before gives up lo days at its end and this row hi days at its start. An odd
        // count puts the extra day on this row: 21 splits into 10 and 11.
        const int lo = days / 2, hi = days - lo;
        // A window of one day has nothing to give up, so its end moves along with its start. A
        // longer one keeps its end and gets shorter.
        const int movedEnd = e == s ? e + hi : e;
        bound = before - lo;
        if (row >= 1) {
            // For a previous end of 400 and a window 746 to 846 the overlap is 20 days. The bound
            // becomes 390 and the start 756, which whole years bring back to 391, directly after
            // the bound; the length is 846 - 756 = 90.
            candidate = YearsPast((s + hi) - 2 * kYearDays, bound);
            length = movedEnd - (s + hi);
        } else if (count > 1) {
            // The first row keeps its own end; the last row's end comes back instead.
            candidate = s + hi;
            length = movedEnd - candidate;
            lastRowEnd = bound;
        } else {
            // With a single row, before is the row's own end, so the same window gives up days at
            // both of its ends.
            candidate = s + hi;
            length = bound - candidate;
        }
    } else if (type == kTypeEarlierToFit) {
        candidate = previous.end + 1;
    } else {
        for (const FixedShift& shift : kFixedShifts)
            if (type == shift.type) candidate = s + shift.days;
    }
}

/// Asks whether the rows a correction changes may change; rows already agreed to are not
/// named again, and with none named the last answer stands. True for Yes.
bool ConfirmChange(bool previousChanged, int previousNumber, bool workingChanged, int workingNumber) {
    // Nothing changes, so there is nothing to ask, and an earlier No does not stand in the way.
    if (!previousChanged && !workingChanged) return true;
    ManagementState& state = ManagementState::Get();
    // Row numbers here are one-based, as they are shown in the question.
    auto remembered = [&](int number) { return number == state.rotBuildPrevRow || number == state.rotBuildWorkRow; };
    const bool namePrevious = previousChanged && !remembered(previousNumber);
    const bool nameWorking = workingChanged && !remembered(workingNumber);
    std::string argument;
    if (namePrevious && nameWorking)
        argument = "s " + std::to_string(previousNumber) + " + " + std::to_string(workingNumber);
    else if (namePrevious || nameWorking)
        argument = "s " + std::to_string(namePrevious ? previousNumber : workingNumber);
    // The question names only rows not yet agreed to, for example "s 2 + 3" for two rows. Without
    // new rows the box is not shown and rotBuildAnswer from the last question decides.
    if (!argument.empty())
        state.rotBuildAnswer =
            AppMessageBox("MB_WANT_CHANGE_MANS_IN_ROT_BUILDER", argument.c_str(), "", 0, kYesNo);
    if (state.rotBuildAnswer != kAnswerYes) return false;
    // Rows are remembered only after a Yes, so a row that was refused is named again next time.
    if (namePrevious) state.rotBuildPrevRow = previousNumber;
    if (nameWorking) state.rotBuildWorkRow = workingNumber;
    return true;
}

/// Moves each row after the working one to start after the row before, and not more than a
/// year after its end; whole years for a return to the default, else onto the next day.
void Ripple(const BuilderRows& rows, int row, bool byYears) {
    // Has to run in list order, because each row is measured against the end just stored for the
    // row before it.
    for (int i = row + 1, n = rows.starts->GetCount(); i < n; ++i) {
        const int previousEnd = IntAt(rows.ends, i - 1, -1);
        Window window{IntAt(rows.starts, i, -1), IntAt(rows.ends, i, -1)};
        if (window.start <= previousEnd) {
            // With a previous end of 500, a window 450 to 550 becomes 501 to 601 by the next-day
            // rule and 815 to 915 by whole years.
            const int moved = byYears ? YearsPast(window.start, previousEnd) : previousEnd + 1;
            window.end += moved - window.start;
            window.start = moved;
        }
        if (window.start > previousEnd + kYearDays) {
            // Takes off the fewest whole years that bring the start within a year of the previous
            // end. For a start of 1300 and a previous end of 500 that is 730 days, giving 570. The
            // start still lies after the previous end.
            const int back = kYearDays * ((window.start - previousEnd - kYearDays - 1) / kYearDays + 1);
            window.start -= back;
            window.end -= back;
        }
        StoreDay(rows.starts, i, window.start);
        StoreDay(rows.ends, i, window.end);
    }
}

void AnnounceWindows(const BuilderRows& rows) {
    AnnounceChange(rows.starts);
    AnnounceChange(rows.ends);
}

/// The correction of the current row after a change of the trigger's parameter.
void CorrectWindows(CSubObj* builder, const std::string& trigger) {
    const BuilderRows rows(builder);
    if (!rows.Complete()) return;
    const int count = rows.starts->GetCount();
    // The current index may lie beyond the windows, so it is limited to the last row. With no rows
    // this gives -1 and the function returns.
    const int row = std::min(rows.managements->GetCurIndex(0), count - 1);
    if (row < 0) return;
    const PreviousRow previous = PreviousOf(rows, row);
    // A row without a management borrows the window of the row before, so that it takes up no time
    // of its own. No question is asked for it.
    if (!NamesManagement(rows.managements, row)) {
        StoreDay(rows.starts, row, previous.start);
        StoreDay(rows.ends, row, previous.end);
        RotBuildCheckDates(builder);
        AnnounceWindows(rows);
        return;
    }
    const int ops = OperationCount(rows.managements, row);
    std::string type = rows.Type(row);
    const Window current{IntAt(rows.starts, row, -1), IntAt(rows.ends, row, -1)};
    const int span = current.end - current.start;
    Proposal proposal{current.start, current.end, previous.end, -1};
    bool place = true;
    // The length comes from the stored copies and not from the current dates. After an edit of the
    // start alone, the window moves as a whole: stored as 100 to 200 and started at 120, it ends
    // at 220.
    int candidate = current.start, length = IntAt(rows.endStores, row, -1) - IntAt(rows.startStores, row, -1);
    int bound = previous.end;
    if (trigger == kNumMans || trigger == kCorrection) {
        // A change in the number of managements is handled as a return to the default dates,
        // whatever type the row holds. Ripple below then moves by whole years too.
        if (trigger == kNumMans) type = kTypeReturn;
        CorrectStart(type, rows, row, previous, ops, current, candidate, length, bound, proposal.lastRowEnd);
    } else if (trigger != kStart) {
        place = false;
        // The end must leave room for the operations. With start 100 and 4 operations, an end of
        // 103 is moved to 105.
        if (trigger == kEnd && current.end <= current.start + ops) proposal.end = current.start + ops + 1;
    }
    if (place) {
        // The row before needs a day for each of its operations. If it starts at 100 with 5
        // operations, a candidate of 103 is too early and the start becomes 106.
        const int earliest = previous.start + previous.ops;
        proposal.start = candidate >= earliest ? candidate : earliest + 1;
        proposal.end = proposal.start + length;
        // The row before keeps the proposed bound when the new start lies behind it; otherwise it
        // is cut back to the day before the new start.
        proposal.previousEnd = proposal.start > bound ? bound : proposal.start - 1;
    }
    const int previousLength = proposal.previousEnd - previous.start;
    const int workingLength = proposal.end - proposal.start;
    bool previousChanged = previousLength > 0 && previousLength != previous.span;
    // The zero-based index of the working row is also the one-based number of the row before it.
    int previousNumber = row;
    if (proposal.lastRowEnd >= 0) {
        // A split on the first row moves the last row's end: that row is the one before.
        previousChanged = proposal.lastRowEnd != IntAt(rows.ends, count - 1, -1);
        previousNumber = count;
    }
    // Nothing has been stored up to here, so a refusal leaves the windows as they are.
    if (!ConfirmChange(previousChanged, previousNumber, workingLength > 0 && workingLength != span, row + 1))
        return;
    if (row >= 1) StoreDay(rows.ends, row - 1, proposal.previousEnd);
    if (proposal.lastRowEnd >= 0) StoreDay(rows.ends, count - 1, proposal.lastRowEnd);
    StoreDay(rows.starts, row, proposal.start);
    StoreDay(rows.ends, row, proposal.end);
    Ripple(rows, row, type == kTypeReturn);
    // The stored copies are renewed for the whole list, because Ripple may have moved later rows.
    // The next correction takes its length from them.
    for (int i = 0; i < count; ++i) {
        StoreDay(rows.startStores, i, IntAt(rows.starts, i, -1));
        StoreDay(rows.endStores, i, IntAt(rows.ends, i, -1));
    }
    RotBuildCheckDates(builder);
    AnnounceWindows(rows);
}

/// The first listed row whose operations do not fit its window in order; -1 when all fit.
int FirstUnfitRow(CSubObj* builder) {
    // This check can write: a row with an unset window gets default dates before it is judged. The
    // result is the zero-based row.
    const BuilderRows rows(builder);
    if (!rows.Complete()) return -1;
    // Carries the last occupied day from one row to the next, starting below any real date so that
    // the first row passes.
    int last = -99999999;
    for (int i = 0, n = rows.starts->GetCount(); i < n; ++i) {
        if (!NamesManagement(rows.managements, i)) continue;
        if (!Window{IntAt(rows.starts, i, -1), IntAt(rows.ends, i, -1)}.IsSet()) {
            RotBuildDefaultDates(builder, rows.starts, rows.ends);
            if (!Window{IntAt(rows.starts, i, -1), IntAt(rows.ends, i, -1)}.IsSet()) return i;
        }
        const int s = IntAt(rows.starts, i, -1), e = IntAt(rows.ends, i, -1);
        const std::vector<int> days = DaysOf(ListedDates(rows.managements, i));
        const int ops = static_cast<int>(days.size());
        if (LayoutOf(rows.Type(i)) == RotationLayout::Backward) {
            const std::vector<int> offsets = RotationLayoutOffsets(days, s, e, RotationLayout::Backward);
            int upper = e;
            // Walks from the last operation back. Each must fall after the previous row's last day
            // and no later than the operation that follows it.
            for (int k = ops - 1; k >= 0; --k) {
                const int placed = days[k] + offsets[k];
                if (placed <= last || placed > upper) return i;
                upper = placed;
            }
            last = e;
        } else {
            for (int k = 0; k < ops; ++k) {
                // The last operation goes to the end of the window and the others keep their
                // distance from the first one, cut at the end. Equal days pass here, since
                // RotBuildCombineRows later spreads them by a day.
                const int placed = k == ops - 1 ? e : std::min(s + (days[k] - days[0]), e);
                if (placed < last || placed < 0) return i;
                last = placed;
            }
        }
    }
    return -1;
}

/// Sizes the list to rows, numbers them from 1 and tells the change.
void SizeList(CAttr* count, int rows) {
    if (count->GetCount() != rows) count->SetDimSize(rows);
    FnIndexFromOne(count);
    AnnounceChange(count);
}

/// A slope builder's list taken from its base management's own builder.
void TakeBaseList(CSubObj* builder, CSubObj* base, CAttr* count, CAttr* managements) {
    CAttr* holder = GetParam(kBuilderPtr, base);
    CSubObj* baseBuilder = holder ? holder->GetObj(0) : nullptr;
    CAttr* listed = baseBuilder ? GetParam(kManPtrs, baseBuilder) : nullptr;
    if (!listed) return;
    std::vector<std::string> names;
    for (int i = 0, n = listed->GetCount(); i < n; ++i)
        if (listed->GetStr(i).find("ENTRY_NONE") == std::string::npos) names.push_back(listed->GetStr(i));
    // A base management whose builder lists nothing becomes the only source itself, so the slope's
    // list starts with the management it already uses.
    if (names.empty()) {
        SizeList(count, 1);
        StoreText(managements, 0, CSubObj::GetFilename(base));
        AnnounceChange(managements);
        return;
    }
    const int rows = static_cast<int>(names.size());
    if (count->GetCount() != rows) SizeList(count, rows);
    // Names are compared before storing, so an identical list causes neither new dates nor an
    // announcement.
    bool changed = false;
    for (int i = 0; i < rows; ++i)
        if (managements->GetStr(i) != names[i]) changed |= StoreText(managements, i, names[i]) > 0;
    if (!changed) return;
    // The windows are filled before the change is announced, so that listeners find dates that
    // belong to the new managements.
    RotBuildDefaultDates(builder, GetParam(kStart, builder), GetParam(kEnd, builder));
    AnnounceChange(managements);
}

}  // namespace

// Gives for each operation the number of days to add to its own date. The dates must be ascending,
// since the first and last entries are used as the limits; an empty list gives an empty result.
std::vector<int> RotationLayoutOffsets(const std::vector<int>& opDates, int start, int end,
                                       RotationLayout layout) {
    const int n = static_cast<int>(opDates.size());
    std::vector<int> offsets(opDates.size(), 0);
    if (n == 0) return offsets;
    const int first = opDates.front(), lastDate = opDates.back();
    switch (layout) {
        case RotationLayout::Backward:
            for (int k = n - 1; k >= 0; --k) {
                const int position = end - (lastDate - opDates[k]);
                const int shortfall = position < start + k ? (start + k) - position : 0;
                offsets[k] = (end - lastDate) - shortfall;
            }
            break;
        case RotationLayout::Split: {
            // The first operation goes to the start of the window. As the loop begins with the
            // second, a single operation stays there, whereas the forward layout moves a single
            // one to the end.
            offsets[0] = start - first;
            int mark = start;
            for (int k = 1; k < n; ++k) {
                const int position = start + (opDates[k] - first);
                int placed = position > mark ? position : ++mark;
                // Leaves a day before the window's end for each operation still to come.
                placed = std::min(placed, end - (n - 1 - k));
                if (k == n - 1) placed = end;
                offsets[k] = placed - opDates[k];
            }
            break;
        }
        case RotationLayout::Forward:
            for (int k = 0; k < n; ++k) {
                // Keeps the distances from the first operation until the end of the window limits
                // them. Dates 10, 20 and 60 in a window 375 to 400 are placed at 375, 385 and 400,
                // which gives offsets 365, 365 and 340.
                int placed = std::min(start + (opDates[k] - first), end - (n - 1 - k));
                if (k == n - 1 && placed < end) placed = end;
                // In this layout an operation is not moved to before its own date.
                offsets[k] = std::max(0, placed - opDates[k]);
            }
            break;
    }
    return offsets;
}

// Returns -1 when a window is needed from a management whose dates cannot be read. Rows handled
// before that point have already been stored.
int RotBuildDefaultDates(CSubObj* builder, CAttr* starts, CAttr* ends) {
    CAttr* managements = builder ? GetParam(kManPtrs, builder) : nullptr;
    if (!managements || !starts || !ends) return 0;
    // The three columns can differ in length while the list is being resized, so only rows present
    // in all of them are handled.
    const int count = std::min({managements->GetCount(), starts->GetCount(), ends->GetCount()});
    const int row = managements->GetCurIndex(0);
    // Every row in order: the current row takes its management's window, an unset row too,
    // and each row after the current one is moved past its predecessor.
    int result = 0;
    for (int p = 0; p < count; ++p) {
        const bool current = p == row;
        Window window{IntAt(starts, p, -1), IntAt(ends, p, -1)};
        const bool unset = !window.IsSet();
        // Rows before the current one keep their windows, except for an unset row that names a
        // management.
        if (p < row && !(unset && NamesManagement(managements, p))) continue;
        Window previous{1, 1};
        // The current row takes account of its predecessor only if that one's management can be
        // reached; the other rows use the stored window as it is.
        if (p >= 1 && (!current || ListedDates(managements, p - 1)))
            previous = {IntAt(starts, p - 1, -1), IntAt(ends, p - 1, -1)};
        if (current && !NamesManagement(managements, p)) {
            result |= StoreDay(starts, p, previous.start) | StoreDay(ends, p, previous.end);
            continue;
        }
        // The dates are read afresh for the current row and for unset ones. A later row with a
        // valid window keeps its length and is only moved.
        if ((current || unset) && !OwnWindow(managements, p, window)) return -1;
        window.MovePast(previous.end);
        result |= StoreDay(starts, p, window.start) | StoreDay(ends, p, window.end);
    }
    return result;
}

void RotBuildCheckDates(CSubObj* builder) {
    const int unfit = FirstUnfitRow(builder);
    if (unfit < 0) return;
    // The closing check of a running correction ends here with a message. Without this test,
    // windows that cannot be made to fit would call the correction again without end.
    if (ManagementState::Get().rotBuildCorrecting) {
        AppMessageBox("MB_ROT_BUILD_WINDOWS_DONT_FIT", IntNumberText(unfit + 1));
        return;
    }
    CorrectionScope scope;
    // Acts on the current row of the list by that row's type, and the current row need not be the
    // unfit one.
    CorrectWindows(builder, kCorrection);
}

void InterlockRotBuildDates(CAttr* attr, CSubObj* builder) {
    // The name of the changed parameter is the trigger, so one function serves the number of
    // managements, the dates and the type.
    if (attr && builder) CorrectWindows(builder, attr->GetName());
}

int FnRotBuildDates(CAttr*, CSubObj* builder) {
    CAttr* starts = FnOutput(kStart);
    CAttr* startStores = FnOutput(kStartStore);
    CAttr* ends = FnOutput(kEnd);
    CAttr* endStores = FnOutput(kEndStore);
    CAttr* managements = GetParam(kManPtrs, builder);
    if (!starts || !startStores || !ends || !endStores || !managements) return 0;
    // A result of -1 survives the ORs below, because all its bits are set.
    int result = RotBuildDefaultDates(builder, starts, ends);
    for (int i = 0, n = managements->GetCount(); i < n; ++i)
        result |= StoreDay(startStores, i, IntAt(starts, i, -1)) | StoreDay(endStores, i, IntAt(ends, i, -1));
    return result;
}

int FnRotBuildDaysSincePrev(CAttr*, CSubObj* builder) {
    CAttr* starts = GetParam(kStart, builder);
    CAttr* ends = GetParam(kEnd, builder);
    CAttr* days = FnOutput("ROT_BUILD_DAYS_SINCE_PREV");
    if (!starts || !ends || !days) return 0;
    int result = 0;
    for (int i = 0, n = starts->GetCount(); i < n; ++i) {
        // The first row counts from the end of the last, as the rotation repeats. A first start of
        // 100 and a last end of 700 give -600, which the next line turns into 130.
        int since = IntAt(starts, i, -1) - IntAt(ends, i > 0 ? i - 1 : ends->GetCount() - 1, -1);
        if (since < 0) since = (since % kYearDays + kYearDays) % kYearDays;
        result |= StoreNumber(days, i, since);
    }
    return result;
}

int FnRotBuildCorrection(CAttr*, CSubObj* builder) {
    CAttr* managements = GetParam(kManPtrs, builder);
    // The value is not used; the call records the number of managements as an input of this
    // function.
    GetParam(kNumMans, builder);
    CAttr* types = FnOutput(kCorrection);
    if (!managements || !types || !types->GetListing()) return 0;
    const std::string fallback = types->GetListing()->GetDefaultText();
    int result = 0;
    // Fills only empty types, so a choice already made for a row is kept when the list grows.
    for (int i = 0, n = std::min(managements->GetCount(), types->GetCount()); i < n; ++i)
        if (types->GetStr(i).empty()) result |= StoreText(types, i, fallback);
    return result;
}

int FnRotationBuilderObj(CAttr* trigger, CSubObj* builder) {
    auto* slope = builder ? dynamic_cast<CSubObj*>(builder->GetOwner()) : nullptr;
    // A builder owned by a management has no base list to take and leaves here.
    if (!CSubObj::IsType(slope, "SLOPE")) return 0;
    CAttr* count = GetParam(kNumMans, builder);
    CAttr* managements = GetParam(kManPtrs, builder);
    CAttr* basePtr = GetParam("MAN_BASE_PTR", slope);
    CSubObj* base = basePtr ? basePtr->GetObj(0) : nullptr;
    CAttr* initialSet = GetParam("HAVE_SET_INITIAL_ROT_BUILD_MANS", builder);
    if (base && count && managements && initialSet) {
        const bool fromBase = trigger && trigger->GetName() == "MAN_BASE_PTR";
        // The list is taken once, and again when the base management itself changes. In between
        // the flag protects the user's own changes to the list.
        if (!initialSet->GetInt(0, 0) || fromBase) TakeBaseList(builder, base, count, managements);
        CAttr::SetIntAt(initialSet, 1, 0, 0);
    }
    slope->CoreNotify(NOTIFY_ENTITY_INVALIDATE, slope);
    if (CAttr* holder = slope->GetOwnerAttr()) holder->NotifyViews();
    // The windows are checked before the combined rows are asked for, as those are laid out from
    // them.
    RotBuildCheckDates(builder);
    GetParam(kOpDate, builder);
    if (trigger && trigger->GetName() == kOpDate) GetParam("ROT_BUILD_APPLY", builder);
    return 0;
}

void InterlockManArray(CAttr*, CSubObj* management) {
    CAttr* holder = management ? OpAttr(management, kBuilderPtr) : nullptr;
    CSubObj* builder = holder ? holder->GetObj(0) : nullptr;
    CAttr* count = builder ? OpAttr(builder, kNumMans) : nullptr;
    CAttr* managements = builder ? OpAttr(builder, kManPtrs) : nullptr;
    if (!count || !managements) return;
    // Resets the management's builder to a single empty row, so that no earlier list remains in
    // it.
    if (count->GetCount() != 1) count->SetDimSize(1);
    FnIndexFromOne(count);
    StoreText(managements, 0, "#ENTRY_NONE");
    AnnounceChange(managements);
}

void RotBuildCleanupFn(CSubObj* builder) {
    CSubObj* file = builder ? builder->GetFile() : nullptr;
    if (!file) return;
    const int version = file->GetDataScienceVersion();
    if (version > kVersionCheckDates) return;
    // Lists older than this are not converted but emptied, together with their combined rows. The
    // later two bounds include their own version, while this one does not.
    if (version < kVersionResetList) {
        CAttr* count = OpAttr(builder, kNumMans);
        CAttr* managements = OpAttr(builder, kManPtrs);
        CAttr* combined = OpAttr(builder, kOpDate);
        if (count && count->GetCount() != 1) count->SetDimSize(1);
        StoreText(managements, 0, "#ENTRY_NONE");
        if (combined && combined->GetCount() != 1) combined->SetDimSize(1);
    }
    if (version <= kVersionOldYears)
        if (CAttr* types = OpAttr(builder, kCorrection))
            for (int i = 0, n = types->GetCount(); i < n; ++i)
                if (types->GetStr(i) == kTypeYearsOld) StoreText(types, i, kTypeYearToFit);
    // Comes after the old type has been replaced, since the check may apply the row's type.
    RotBuildCheckDates(builder);
}

int ValidateRotationBuilderManPtrs(CAttr* attr, const char* text, int, int) {
    // Returns 1 to accept and 0 to refuse. A list of one row may name its own file, which is how
    // TakeBaseList and ManagementOpenRotationBuilder start a list.
    if (!attr || !text || attr->GetCount() < 2) return 1;
    if (!StrEqualNoCase(text, CSubObj::GetFilename(attr->GetFile()))) return 1;
    AppMessageBox("MB_NO_PARENT_IN_ROT_BUILDER");
    return 0;
}

int RotBuildCombineRows(CAttr* dates, CSubObj* builder, CAttr* operations, CAttr* vegetations,
                        CAttr* managements, CAttr* rowsInSource, CAttr* offsets) {
    CAttr* starts = GetParam(kStart, builder);
    CAttr* ends = GetParam(kEnd, builder);
    // May move windows, so it has to run before the start and end dates are read for the layout.
    RotBuildCheckDates(builder);
    CAttr* types = NeededAttr(builder, kCorrection);
    CAttr* listed = GetParam(kManPtrs, builder);
    if (!starts || !ends || !types || !listed || !dates) return 0;
    // A list that begins with the empty entry gives no combined rows and leaves the existing ones
    // as they are.
    if (listed->GetCount() == 0 || StrEqualNoCase(listed->GetStr(0), "#ENTRY_NONE")) return 0;
    struct Source {
        CSubObj* management = nullptr;
        std::vector<int> days;
        std::vector<int> offsets;
    };
    std::vector<Source> sources(listed->GetCount());
    size_t total = 0, largest = 0;
    for (int i = 0; i < listed->GetCount(); ++i) {
        Source& source = sources[i];
        source.management = NamesManagement(listed, i) ? listed->GetObj(i) : nullptr;
        source.days = DaysOf(source.management ? GetParam("OP_DATE", source.management) : nullptr);
        total += source.days.size();
        largest = std::max(largest, source.days.size());
    }
    // Without a single operation the old rows stay; from here on the columns are overwritten.
    if (largest < 1) return 0;
    // All offsets are worked out before the writing loop, which resets the types they depend on.
    for (int i = 0; i < listed->GetCount(); ++i)
        if (sources[i].management)
            sources[i].offsets = RotationLayoutOffsets(sources[i].days, IntAt(starts, i, -1), IntAt(ends, i, -1),
                                                       LayoutOf(i < types->GetCount() ? types->GetStr(i) : ""));
    // Sized once for all sources; the other columns are then written by the same row index.
    if (dates->GetCount() != static_cast<int>(total)) dates->SetDimSize(static_cast<int>(total));
    int result = 0, row = 0, lastDate = -9999999;
    for (int i = 0; i < listed->GetCount(); ++i) {
        const Source& source = sources[i];
        if (source.management) {
            CAttr* sourceOps = GetParam("OP_PTR", source.management);
            CAttr* sourceVegs = GetParam("VEG_PTR", source.management);
            const std::string name = CSubObj::GetFilename(source.management);
            for (size_t l = 0; l < source.days.size(); ++l, ++row) {
                // Keeps the combined dates strictly ascending across all sources: two operations
                // placed on day 400 come out as 400 and 401.
                const int date = std::max(source.days[l] + source.offsets[l], lastDate + 1);
                lastDate = date;
                // This is the offset of the layout, without the day that the line above may have
                // added. MergeIrrigation later moves the irrigation of the source by it.
                result |= StoreNumber(offsets, row, source.offsets[l]);
                result |= StoreDay(dates, row, date);
                const int at = static_cast<int>(l);
                result |= StoreText(operations, row, sourceOps && at < sourceOps->GetCount() ? sourceOps->GetStr(at) : "");
                result |= StoreText(vegetations, row,
                                    sourceVegs && at < sourceVegs->GetCount() ? sourceVegs->GetStr(at) : "");
                result |= StoreText(managements, row, name);
                // Zero-based row in the source. When the rotation is applied, ReadCombined finds
                // the values by it, and a 0 marks the start of a new block for the irrigation.
                result |= StoreNumber(rowsInSource, row, at);
            }
        }
        // A correction counts for one combination. Left in place, the next check of the dates
        // could shift the same row once more.
        if (i < types->GetCount()) StoreText(types, i, kTypeNone);
    }
    RotBuildCheckDates(builder);
    return result;
}

int FnRotBuildSetValues(CAttr*, CSubObj* builder) {
    CAttr* dates = FnOutput(kOpDate);
    CAttr* operations = FnOutput("ROT_BUILD_OP_PTR");
    CAttr* vegetations = FnOutput("ROT_BUILD_VEG_PTR");
    CAttr* managements = FnOutput("ROT_BUILD_OP_MAN_PTR");
    CAttr* rowsInSource = FnOutput("ROT_BUILD_OP_NUM_IN_MAN");
    CAttr* offsets = FnOutput("ROT_BUILD_OP_DATE_OFFSET");
    // Outputs that only follow the size of the combined rows and keep their defaults.
    for (const char* name : {"ROT_BUILD_NUM_HARV_UNITS", "ROT_BUILD_OP_DEPTH", "ROT_BUILD_OP_SPEED",
                             "ROT_BUILD_EXT_RES_PTR", "ROT_BUILD_PERM_BARRIER_PTR", "ROT_BUILD_RES_ADDED",
                             "ROT_BUILD_VEG_RETARD_CLASS"})
        GetOutputParam(name);
    if (!dates || !operations || !vegetations || !managements || !rowsInSource || !offsets) return 0;
    return RotBuildCombineRows(dates, builder, operations, vegetations, managements, rowsInSource, offsets);
}

int ManagementOpenRotationBuilder(CSubObj* management) {
    CFileSys* files = management ? management->CoreFiles() : nullptr;
    if (!files) return 0;
    CEngineUpdateLock lock(management->CoreEngine());
    const std::string name = CSubObj::GetFilename(management);
    CSubObj* copy = files->FileOpen(name.c_str(), kOpenCopy, nullptr);
    if (!copy) return 0;
    const std::string copyName = CSubObj::GetFilename(copy);
    // Also works for a name without a backslash: npos + 1 wraps to 0 and the whole name is kept.
    const std::string baseName = name.substr(name.find_last_of('\\') + 1);
    CSubObj* referrer = management->GetOpenedFrom();
    CAttr* pointer = management->GetOpenedFromAttr();
    bool replaced = false;
    if (CSubObj::IsType(referrer, "SLOPE") && pointer) {
        if (AppMessageBox("MB_WANT_REPLACE_OLD_MAN_IN_PROFILE", referrer->GetTitle().c_str(), baseName.c_str(), 0,
                          kYesNo) == kAnswerYes) {
            // In a slope every entry that names the management is changed to the copy, while the
            // worksheet below changes only the row at the current index.
            for (int i = 0, n = pointer->GetCount(); i < n; ++i)
                if (StrEqualNoCase(pointer->GetStr(i), name)) StoreText(pointer, i, copyName);
            replaced = true;
        }
    } else if (CSubObj::IsType(referrer, "WORKSHEET") && pointer) {
        const int index = management->GetCurIndex();
        const std::string which =
            TitlesFormat("MB_WANT_REPLACE_OLD_MAN_IN_WORKSHEET_PART_1", IntNumberText(index), referrer->GetTitle().c_str());
        if (AppMessageBox("MB_WANT_REPLACE_OLD_MAN_IN_WORKSHEET", which.c_str(), baseName.c_str(), 0, kYesNo) ==
            kAnswerYes) {
            StoreText(pointer, index, copyName);
            replaced = true;
        }
    }
    // Only a replaced management has its view closed, and only if no other object owns it. After a
    // No the original stays open beside the copy.
    if (replaced) {
        AnnounceChange(pointer);
        if (!management->GetOwner() && management->GetView()) management->CloseView(0);
    }
    OpAttr(copy, "OP_DATE");
    OpAttr(copy, "VEG_PTR");
    CAttr* holder = OpAttr(copy, kBuilderPtr);
    CSubObj* builder = holder ? holder->GetObj(0) : nullptr;
    CAttr* count = builder ? OpAttr(builder, kNumMans) : nullptr;
    CAttr* managements = builder ? OpAttr(builder, kManPtrs) : nullptr;
    if (!count || !managements) return 0;
    // A copy that already has a list keeps it. An empty one starts with the original management as
    // its only source, named by the original file and not by the copy.
    if (StrEqualNoCase(managements->GetStr(0), "#ENTRY_NONE")) {
        SizeList(count, 1);
        StoreText(managements, 0, name);
        AnnounceChange(managements);
    }
    copy->CoreNotify(NOTIFY_OBJ_SHOW, copy);
    copy->CoreNotify(NOTIFY_OBJ_SHOW, builder);
    return RotBuildDefaultDates(builder, OpAttr(builder, kStart), OpAttr(builder, kEnd));
}
