// A management's irrigation schedules: the operation tables beside the entries, the
// application-depth clean-up, the rate and monthly tables kept to the vegetation list, and
// the month rows and labels.
#include "science/management/irrigation_schedules.h"

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/management/irrigation_system.h"
#include "science/management/management.h"
#include "science/management/sized_labels.h"

namespace {

/// The owner of a schedule; null without one.
CSubObj* OwnerOf(CSubObj* schedule) {
    // The cast also gives null for an owner that is not a CSubObj, so callers need to test only
    // one pointer before they read the owner's parameters.
    return schedule ? dynamic_cast<CSubObj*>(schedule->GetOwner()) : nullptr;
}

/// The owner of a schedule when it is a management; null otherwise.
CSubObj* ManagementOf(CSubObj* schedule) {
    // IrrigOpTableRows, IrrigOpTableBase and FnManIrrigByMonthTable stop at OwnerOf and so accept
    // an owner of another type. The functions that reset entries, and the one that sizes the month
    // rows, go through this stricter test.
    CSubObj* owner = OwnerOf(schedule);
    return CSubObj::IsType(owner, "MANAGEMENT") ? owner : nullptr;
}

// The four names are matched to the fields of IrrigOpTable by position: rows, dates, operations,
// vegetations. All are plain strings, so a swapped pair would compile and fill the wrong column.
const IrrigOpTable kDateDepthTable{"MAN_IRRIG_DATE_DEPTH_TABLE_ROWS", "MAN_IRRIG_DATE_DEPTH_OP_DATE",
                                   "MAN_IRRIG_DATE_DEPTH_OP_NAME", "MAN_IRRIG_DATE_DEPTH_VEG_NAME"};
const IrrigOpTable kApplDepthTable{"MAN_IRRIG_APPL_DEPTH_TABLE_ROWS", "MAN_IRRIG_APPL_DEPTH_OP_DATE",
                                   "MAN_IRRIG_APPL_DEPTH_OP_NAME", "MAN_IRRIG_APPL_DEPTH_VEG_NAME"};
const IrrigOpTable kApplRateTable{"MAN_IRRIG_APPL_RATE_TABLE_ROWS", "MAN_IRRIG_APPL_RATE_OP_DATE",
                                  "MAN_IRRIG_APPL_RATE_OP_NAME", "MAN_IRRIG_APPL_RATE_VEG_NAME"};

/// The day of the listing's default of a date parameter.
int ListingDefaultDay(CAttr* dates) {
    CListing* listing = dates->GetListing();
    // The default text is read in the listing's own unit, which makes it comparable with a stored
    // day. Without a listing the result is kNoValueInt, so just a date holding that same value
    // would count as still at its default.
    return listing ? DateStrToInt(listing->GetDefaultText().c_str(), listing->unit.c_str()) : kNoValueInt;
}

/// The management's vegetations: the non-empty texts of VEG_PTR joined with ",".
std::string VegetationList(CSubObj* management) {
    CAttr* vegetations = GetParam("VEG_PTR", management);
    std::string list;
    for (int row = 0, n = vegetations ? vegetations->GetCount() : 0; row < n; ++row) {
        const std::string text = TextAt(vegetations, row);
        // Rows without a vegetation leave no gap, but order and repeats count. The texts "A", "",
        // "B", "A" give "A,B,A", so adding a tillage row without a vegetation does not change the
        // list, while swapping A and B does.
        if (text.empty()) continue;
        if (!list.empty()) list += ",";
        list += text;
    }
    return list;
}

/// The vegetation list a table was entered for and the management's list now: the stored one
/// takes the current one when empty. Changed() when they differ; Store writes the current list
/// back when it changed or was empty.
class CVegListKeeper {
public:
    // Both texts are read once, at construction, so Changed() and Store() judge the same pair
    // whatever is written to the tables in between.
    CVegListKeeper(CAttr* stored, CSubObj* management)
        : m_stored(stored), m_current(VegetationList(management)), m_before(stored ? stored->GetStr(0) : "") {}
    // An empty stored list means that nothing was recorded yet, so entries are kept rather than
    // reset. Going from "A" to "B" is a change, and so is "A" to an empty list; from empty to "B"
    // is not, and Store then just records "B".
    bool Changed() const { return !m_before.empty() && m_before != m_current; }
    int Store() {
        // Equal texts are not written again, so an unchanged list adds nothing to the caller's
        // result.
        if (!m_stored || m_before == m_current) return 0;
        return m_stored->SetStr(m_current.c_str(), 0, 0, kVariantInterval, nullptr);
    }

private:
    // Not owned; it may be null, in which case Changed() is false and Store() returns 0.
    CAttr* m_stored;
    std::string m_current, m_before;
};

/// Tells the user that a table of the management was set back for its new vegetations.
void NoteTableReset(CSubObj* management, const char* key) {
    AppMessageBox(key, CSubObj::GetFilename(management).c_str(), "", 0, 0);
}

}  // namespace

int IrrigOpTableRows(CSubObj* schedule, const IrrigOpTable& table) {
    CAttr* rows = FnOutput(table.rows);
    CSubObj* management = OwnerOf(schedule);
    if (!management) return -1;
    // The row count set here is what IrrigOpTableBase later reads back through table.rows, so the
    // two functions must be given the same descriptor.
    SizeAndNumber(rows, DimRows(GetParam("OP_DATE", management)));
    return 1;
}

int IrrigOpTableBase(CSubObj* schedule, const IrrigOpTable& table) {
    CAttr* dates = SizedOutput(table.dates);
    CAttr* operations = SizedOutput(table.operations);
    CAttr* vegetations = SizedOutput(table.vegetations);
    CSubObj* management = OwnerOf(schedule);
    if (!management) return -1;
    // The count comes from the table's own rows parameter instead of OP_DATE, which keeps the
    // writes within the rows laid out by IrrigOpTableRows.
    const int count = DimRows(GetParam(table.rows, schedule));
    CAttr* opDates = GetParam("OP_DATE", management);
    CAttr* opNames = GetParam("OP_PTR", management);
    CAttr* vegNames = GetParam("VEG_PTR", management);
    int result = 0;
    for (int row = 0; row < count; ++row) {
        // Each column is tested by itself, so one that is missing does not stop the others from
        // being filled. The integer day goes through SetFloat, and kNoValueInt is the fallback for
        // a row without a date.
        if (dates) result |= dates->SetFloat(IntAt(opDates, row, kNoValueInt), row, 0, kVariantInterval, nullptr);
        if (operations) result |= operations->SetStr(TextAt(opNames, row).c_str(), row, 0, kVariantInterval, nullptr);
        if (vegetations) result |= vegetations->SetStr(TextAt(vegNames, row).c_str(), row, 0, kVariantInterval, nullptr);
    }
    return result;
}

// These wrappers differ just in the descriptor they pass and ignore the trigger. Another operation
// table needs a descriptor, a rows wrapper, a base wrapper and the registration of both.
int FnIrrigDateDepthTableRows(CAttr*, CSubObj* schedule) { return IrrigOpTableRows(schedule, kDateDepthTable); }
int FnIrrigApplDepthTableRows(CAttr*, CSubObj* schedule) { return IrrigOpTableRows(schedule, kApplDepthTable); }
int FnIrrigApplRateTableRows(CAttr*, CSubObj* schedule) { return IrrigOpTableRows(schedule, kApplRateTable); }
int FnIrrigDateDepthBaseTable(CAttr*, CSubObj* schedule) { return IrrigOpTableBase(schedule, kDateDepthTable); }
int FnIrrigApplDepthBaseTable(CAttr*, CSubObj* schedule) { return IrrigOpTableBase(schedule, kApplDepthTable); }
int FnIrrigApplRateBaseTable(CAttr*, CSubObj* schedule) { return IrrigOpTableBase(schedule, kApplRateTable); }

int FnManIrrigByApplDepthDepth(CAttr*, CSubObj* schedule) {
    CAttr* depths = FnOutput("MAN_IRRIG_BY_APPL_DEPTH_DEPTH");
    if (!schedule) return 0;
    // The date column decides how many depths are kept. The depths are read from and written back
    // to the same attribute, so a second run on cleaned values stores the same values again.
    return CleanApplDepths(GetParam("MAN_IRRIG_BY_APPL_DEPTH_DATE", schedule), depths);
}

int FnIrrigByApplRateEntryTable(CAttr* trigger, CSubObj* schedule) {
    CAttr* dates = FnOutput("MAN_IRRIG_BY_APPL_RATE_DATE");
    CAttr* rates = FnOutput("MAN_IRRIG_BY_APPL_RATE_RATE");
    CAttr* stored = FnOutput("MAN_IRRIG_BY_APPL_RATE_STORE_VEG_LIST");
    CSubObj* management = ManagementOf(schedule);
    if (!management) return -1;
    // The keeper is built before any table is touched and its Store() is the last step, so the
    // comparison uses the list that the present rates were entered for.
    CVegListKeeper list(stored, management);
    CAttr* opDates = GetParam("OP_DATE", management);
    const bool hasOperations = DimRows(opDates) > 0;
    // The fallback 0 is not a usable date; hasOperations guards both places that write this day.
    const int firstOpDay = IntAt(opDates, 0, 0);
    const CFn* running = GetCurrentCalcFn();
    int result = 0;
    // This case comes before the reset: on the first calculation triggered by the date column, a
    // differing list does not clear the rates, though Store() below still records the new list.
    if (trigger && trigger->GetName() == "MAN_IRRIG_BY_APPL_RATE_DATE" && running && running->IsFirstCalc()) {
        // Only a first date equal to the listing's default is replaced, so a date that was entered
        // or loaded with another value stays.
        if (dates && hasOperations && DimRows(dates) > 0 && dates->GetIntAt(0, 0) == ListingDefaultDay(dates))
            result |= CAttr::SetIntAt(dates, firstOpDay, 0, 0);
    } else if (list.Changed()) {
        // The lock lives to the end of this branch and so spans the resizing, both writes and the
        // message. The schedule needs no null test here, since a management was found through it.
        CEngineUpdateLock lock(schedule->CoreEngine());
        // The table is cut to one row before the writes, so the first operation date lands in the
        // single row that remains.
        result |= SizeRoot(dates, 1);
        // Without operations the first date stays as it is.
        if (dates && hasOperations) result |= CAttr::SetIntAt(dates, firstOpDay, 0, 0);
        if (rates) result |= CAttr::SetAllFloat(rates, 0, nullptr);
        NoteTableReset(management, "MB_IRRIG_APPL_RATES_RESET");
    }
    // Recording the list is what ends a reset: if it were skipped, the next calculation would find
    // the same difference and clear newly entered rates again.
    return result | list.Store();
}

int FnManIrrigByMonthTableRows(CAttr*, CSubObj* schedule) {
    CAttr* rows = FnOutput("MAN_IRRIG_BY_MONTH_TABLE_ROWS");
    CSubObj* management = ManagementOf(schedule);
    if (!management) return -1;
    const int years = WholeOr(GetParam("DURATION_IN_MAN", management), 0, "U_YEARS", 0);
    // A duration of 3 years gives 36 rows. A missing duration counts as 0 years and leaves no
    // rows.
    SizeAndNumber(rows, 12 * years);
    return 0;
}

int FnManIrrigByMonthTable(CAttr*, CSubObj* schedule) {
    CAttr* months = SizedOutput("MAN_IRRIG_BY_MONTH_YR_MONTH_STR");
    CAttr* vegetations = SizedOutput("MAN_IRRIG_BY_MONTH_VEG_STR");
    CAttr* changes = SizedOutput("MAN_IRRIG_BY_MONTH_DATE_CHANGE_STR");
    CSubObj* management = OwnerOf(schedule);
    if (!management) return -1;
    const int years = WholeOr(GetParam("DURATION_IN_MAN", management), 0, "U_YEARS", 0);
    std::vector<std::string> monthTexts, vegTexts, changeTexts;
    ManTimelineTexts(management, years, monthTexts, vegTexts, changeTexts);
    int result = 0;
    auto store = [&result](CAttr* attr, const std::vector<std::string>& texts) {
        // The loop runs over the rows the column has, not over the texts. Rows beyond the end of
        // the texts are set to empty, so labels of an earlier, longer timeline do not linger, and
        // a missing column is skipped.
        for (int row = 0, n = attr ? attr->GetCount() : 0; row < n; ++row) {
            const std::string text = row < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(row)] : "";
            result |= attr->SetStr(text.c_str(), row, 0, kVariantInterval, nullptr);
        }
    };
    store(months, monthTexts);
    store(vegetations, vegTexts);
    store(changes, changeTexts);
    return result;
}

int FnManIrrigByMonthAmount(CAttr*, CSubObj* schedule) {
    CAttr* amounts = FnOutput("MAN_IRRIG_BY_MONTH_AMT");
    CAttr* stored = FnOutput("MAN_IRRIG_BY_MONTH_STORE_VEG_LIST");
    CSubObj* management = ManagementOf(schedule);
    if (!management) return -1;
    CVegListKeeper list(stored, management);
    int result = 0;
    if (list.Changed()) {
        // Only the amounts are cleared; the number of month rows is left to
        // FnManIrrigByMonthTableRows. Unlike the rate table, this one has no special case for the
        // first calculation.
        result |= WriteEvery(amounts, 0, "U_INCH");
        NoteTableReset(management, "MB_IRRIG_MONTH_AMOUNTS_RESET");
    }
    // Store() runs on every path that has a management, so the list is also recorded when it was
    // empty and nothing was reset.
    return result | list.Store();
}

// IrrigOpTableRows and IrrigOpTableBase are not registered, because they take a descriptor instead
// of the trigger that the registered functions share.
ORVIX_REGISTER_FN(FnIrrigDateDepthTableRows);
ORVIX_REGISTER_FN(FnIrrigApplDepthTableRows);
ORVIX_REGISTER_FN(FnIrrigApplRateTableRows);
ORVIX_REGISTER_FN(FnIrrigDateDepthBaseTable);
ORVIX_REGISTER_FN(FnIrrigApplDepthBaseTable);
ORVIX_REGISTER_FN(FnIrrigApplRateBaseTable);
ORVIX_REGISTER_FN(FnManIrrigByApplDepthDepth);
ORVIX_REGISTER_FN(FnIrrigByApplRateEntryTable);
ORVIX_REGISTER_FN(FnManIrrigByMonthTableRows);
ORVIX_REGISTER_FN(FnManIrrigByMonthTable);
ORVIX_REGISTER_FN(FnManIrrigByMonthAmount);
