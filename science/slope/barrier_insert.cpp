// The insertion of a slope's barrier management set into its management layers: the check of
// the setting operations, the layer rebuild with the barrier strips, the pairing of strips with
// the set's barrier rows by distance, each strip filled from the management it crosses with
// its setting and removing rows; the set's apply button; and the yield inputs' call of it.
#include "science/slope/barrier_insert.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/core/engine.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/management/barrier_sets.h"
#include "science/management/operation.h"
#include "science/slope/man_breaks.h"
#include "science/slope/man_layers.h"
#include "science/slope/slope_ops.h"
#include "science/slope/yield_inputs.h"

namespace {

// Lays the barrier rows of a set into a slope's management layers. The insert first refuses a set
// with a barrier that has no setting operation, then rebuilds the layers and walks them from the
// top, pairing each strip with the next row in order of distance. A paired strip receives a copy
// of the management it crosses plus dated rows that set and, where asked, remove the barrier. The
// apply button and the yield inputs both reach this one insert, the latter through a call table.
constexpr const char* kFoot = "U_FOOT";
constexpr const char* kNone = "#ENTRY_NONE";
constexpr const char* kInternal = "MAN_PTR:INTERNAL";
// Lies below the day numbers in use, so that a new row dated before the first one finds its place
// at index 0.
constexpr double kBeforeFirstRow = -999;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
bool IsNoBarrier(const std::string& text) { return text.empty() || StrEqualNoCase(text, kNone); }

/// A row of the set that makes a strip in the layer build.
struct BarrierRow {
    int row;
    double top;
    double bottom;
};

/// The rows that the layer build makes strips of, ordered by distance from the top as the
/// strips lie; rows whose strips overlap are reported.
std::vector<BarrierRow> StripRows(CSubObj* set) {
    CAttr* barriers = UnrecordedParam(set, "BARRIER_MAN_SET_BARRIER_PTR");
    CAttr* bottoms = UnrecordedParam(set, "BARRIER_MAN_SET_DIST_FROM_TOP");
    CAttr* widths = UnrecordedParam(set, "BARRIER_MAN_SET_WIDTH");
    std::vector<BarrierRow> rows;
    for (int i = 0, n = barriers ? barriers->GetCount() : 0; i < n; ++i) {
        // Just the exact none entry is left out. A row with empty text keeps its place in the
        // order and so uses up a strip, which the insert then leaves unfilled.
        if (barriers->GetStr(i) == kNone) continue;
        const double bottom = ValueAt(bottoms, i, kFoot, 0);
        // The stored distance marks the lower edge: at 100 feet with a width of 15, the strip runs
        // from 85 to 100.
        rows.push_back({i, bottom - ValueAt(widths, i, kFoot, 1.0), bottom});
    }
    // Rows with the same lower edge stay in the set's order, which keeps the pairing repeatable.
    std::stable_sort(rows.begin(), rows.end(), [](const BarrierRow& a, const BarrierRow& b) { return a.bottom < b.bottom; });
    // After the sort, neighbours are compared. With a strip ending at 100, one from 90 to 105 is
    // reported, while one starting at exactly 100 only touches it. The message counts rows from
    // one, and both rows stay in the result.
    for (size_t k = 1; k < rows.size(); ++k)
        if (rows[k].top < rows[k - 1].bottom)
            AppMessageBox("MB_BARRIER_STRIPS_OVERLAP", std::to_string(rows[k - 1].row + 1).c_str(),
                          std::to_string(rows[k].row + 1).c_str(), 0, 0);
    return rows;
}

/// The management that the layer of an internal text crosses: the name kept at the break
/// below the layer's top, found among the slope's layers or opened by name.
CSubObj* SourceManagement(CSubObj* slope, CAttr* managements, int layer) {
    const std::string text = managements->GetStr(layer);
    if (!Contains(text, kInternal)) return managements->GetObj(layer);
    CAttr* breaks = UnrecordedParam(slope, "MAN_NEW_USE_BREAK");
    std::string name = TextAt(UnrecordedParam(slope, "MAN_NEW_USE_MAN_NAME_HAND_ENTER"), layer + 1);
    // The kept name can itself be an internal text, which names no file; the name is then worked
    // out anew from the layers and the position of that break.
    if (Contains(name, kInternal))
        name = ManOpVegDateText(managements, UnrecordedParam(slope, "MAN_HORIZ"), breaks,
                                ValueAt(breaks, layer + 1, kFoot, 0), layer + 1);
    // A management the slope already holds is preferred over opening a file, and an empty name
    // gives null instead of an attempt to open.
    for (int j = 0, n = managements->GetCount(); j < n; ++j)
        if (managements->GetStr(j) == name) return managements->GetObj(j);
    return name.empty() ? nullptr : slope->CoreOpenFile(name, FO_REUSE | FO_QUIET);
}

bool HasDisturbance(CSubObj* operation) {
    // An operation that is null or has no process list counts as not disturbing the soil.
    CAttr* processes = operation ? UnrecordedParam(operation, kOpProcessPtr) : nullptr;
    for (int j = 0, n = processes ? processes->GetCount() : 0; j < n; ++j)
        if (processes->GetStr(j) == kProcessDisturbSurf) return true;
    return false;
}

/// Inserts a setting or removing row on its date, after the rows of the same date; its index.
int InsertDatedRow(CSubObj* management, int day, const std::string& operation, const std::string& barrier) {
    CAttr* dates = UnrecordedParam(management, "OP_DATE");
    const int rows = dates->GetCount();
    // Stands when no later date is found, so the row is appended.
    int at = rows;
    double previous = kBeforeFirstRow;
    for (int j = 0; j < rows; ++j) {
        const int date = dates->GetIntAt(j, 0);
        // With dates 10, 20, 20, 30 and day 20, the test first holds at index 3, behind both rows
        // of that day; day 5 gives index 0 and day 40 gives index 4.
        if (date > day && previous <= day) {
            at = j;
            break;
        }
        previous = date;
    }
    dates->Insert(at, 0);
    ManRowClear(management, at);
    CAttr::SetIntAt(dates, day, at, 0);
    UnrecordedParam(management, "OP_PTR")->SetStr(operation.c_str(), at, 0, kVariantInterval, nullptr);
    // The removing row comes with empty text, so neither its barrier pointer nor the custom mark
    // is touched here.
    if (!barrier.empty()) {
        CAttr* pointer = UnrecordedParam(management, "PERM_BARRIER_PTR");
        pointer->SetStr(barrier.c_str(), at, 0, kVariantInterval, nullptr);
        pointer->SetCustom(true);
    }
    // The index holds only until another row is inserted at or before it.
    return at;
}

/// Fills a strip's management from its source with the row's setting and removing rows.
void FillStrip(CSubObj* set, int row, CSubObj* source, CSubObj* target, const std::string& barrier) {
    const int on = IntAt(UnrecordedParam(set, "BARRIER_MAN_SET_ON_DATE"), row, 1);
    const std::string onOp = TextAt(UnrecordedParam(set, "BARRIER_MAN_SET_ON_OP_PTR"), row);
    const std::string offOp = TextAt(UnrecordedParam(set, "BARRIER_MAN_SET_OFF_OP_PTR"), row);
    // Without a removing operation the barrier stays: no second row is added and the check for
    // disturbing operations is skipped.
    const bool removed = !IsNoBarrier(offOp);
    const int off = IntAt(UnrecordedParam(set, "BARRIER_MAN_SET_OFF_DATE"), row, 1);
    CAttr* sourceDates = UnrecordedParam(source, "OP_DATE");
    CAttr* sourceOps = UnrecordedParam(source, "OP_PTR");
    if (removed && sourceDates && sourceOps)
        for (int j = 0; j < sourceDates->GetCount(); ++j) {
            const int date = sourceDates->GetIntAt(j, 0);
            // Both end days count: for a barrier set on day 100 and removed on day 200, a
            // disturbing operation on either day is reported. One message per strip is enough, and
            // the filling goes on after it.
            if (date >= on && date <= off && HasDisturbance(sourceOps->GetObj(j))) {
                AppMessageBox("MB_BARRIER_SET_WITH_SOIL_DIST_OPS", CSubObj::GetFilename(source).c_str(), "", 0, 0);
                break;
            }
        }
    CAttr* targetDates = UnrecordedParam(target, "OP_DATE");
    // Must come before the copy, because InsertDatedRow uses the target's date list without a test
    // of its own.
    if (!sourceDates || !targetDates) return;
    CEngineUpdateLock lock(target->CoreEngine());
    // The copy comes first, since the dated rows find their places among the copied dates.
    ManCopyRows(source, sourceDates, target, targetDates);
    int last = InsertDatedRow(target, on, onOp, barrier);
    // Inserted second so that, when both dates are equal, the removing row lands behind the
    // setting row.
    if (removed) last = InsertDatedRow(target, off, offOp, "");
    if (CAttr* fuel = UnrecordedParam(target, "MAN_OP_FUEL_USE_PTR")) fuel->SetToDefault(last, 0);
    for (const char* name : {"OP_DATE", "OP_PTR", "PERM_BARRIER_PTR", "RES_ADDED", "EXT_RES_PTR"})
        if (CAttr* attr = UnrecordedParam(target, name)) attr->SetCustom(true);
    if (CAttr* rotation = UnrecordedParam(target, "MAN_BASE_ROTATION_CHOICE")) {
        CAttr::SetIntAt(rotation, 0, 0, 0);
        rotation->SetCustom(true);
    }
    // Announced once the rows are complete, so that whoever reacts does not meet a half-filled
    // management.
    AnnounceChange(targetDates);
    AnnounceChange(UnrecordedParam(target, "OP_PTR"));
}

}  // namespace

// Every exit before the update lock leaves the slope as it was. Changes start with the use flag,
// so the order of checking, rebuilding and filling has to be kept.
int BarrierManSetInsert(CSubObj* slope, CSubObj* set) {
    if (!slope || !set) return 0;
    CAttr* barriers = UnrecordedParam(set, "BARRIER_MAN_SET_BARRIER_PTR");
    CAttr* onOps = UnrecordedParam(set, "BARRIER_MAN_SET_ON_OP_PTR");
    if (!barriers || !onOps) return 0;
    bool refused = false;
    // Runs through all rows before refusing, so that each faulty row gets its own message in one
    // pass.
    for (int i = 0, n = barriers->GetCount(); i < n; ++i)
        if (!IsNoBarrier(barriers->GetStr(i)) && IsNoBarrier(TextAt(onOps, i))) {
            AppMessageBox("MB_BARRIER_MAN_SET_BARRIER_WO_OP", std::to_string(i + 1).c_str(), "", 0, 0);
            refused = true;
        }
    if (refused) return 0;

    CEngineUpdateLock lock(slope->CoreEngine());
    CAttr* use = UnrecordedParam(slope, "USE_SLOPE_BARRIER_MAN_SET");
    if (use) {
        // Only a set of exactly one row without a barrier turns the use off; any other row count
        // turns it on.
        const bool none = barriers->GetCount() == 1 && IsNoBarrier(barriers->GetStr(0));
        CAttr::SetIntAt(use, none ? 0 : 1, 0, 0);
        use->SetCustom(true);
        AnnounceChange(use);
    }
    ManLayersBuild(slope, SlopeManDisplayText(slope));

    CAttr* managements = UnrecordedParam(slope, "MAN_PTR");
    CAttr* kinds = UnrecordedParam(slope, "MAN_NEW_USE_TYPE");
    // This exit comes after the rebuild; the result 0 makes the apply button keep its ready state.
    if (!managements || !kinds) return 0;
    const std::vector<BarrierRow> rows = StripRows(set);
    // An index past the list reads as no kind, which the last layer needs because its lower break
    // is looked up at layer + 1.
    auto kindAt = [&](int i) { return i < kinds->GetCount() ? WholeOr(kinds, i, nullptr, 0) : 0; };
    size_t k = 0;
    bool layersChanged = false;
    for (int layer = 0; layer < managements->GetCount(); ++layer) {
        // Looked up before the layer's text may be replaced, because the internal text is what
        // sends the search on to other managements.
        CSubObj* source = SourceManagement(slope, managements, layer);
        // The kinds are tested as bits, so a break that ends one strip and starts the next can
        // serve both.
        const bool strip = (kindAt(layer) & BREAK_BARRIER_SET_START) && (kindAt(layer + 1) & BREAK_BARRIER_SET_END);
        if (!strip) {
            if (Contains(managements->GetStr(layer), kInternal) && source) {
                // A layer outside the strips goes back to the file name of the management it
                // stands for.
                managements->SetStr(CSubObj::GetFilename(source).c_str(), layer, 0, kVariantInterval, nullptr);
                layersChanged = true;
            }
            continue;
        }
        // With set rows at 200 and 100 feet, the sorted order is row 1, row 0, so the topmost
        // strip takes set row 1. Strips beyond the rows get -1 and stay unfilled.
        const int row = k < rows.size() ? rows[k].row : -1;
        // Counted before the skips below, so that a strip left unfilled does not shift the pairing
        // of those after it.
        ++k;
        const std::string barrier = row >= 0 ? barriers->GetStr(row) : std::string();
        if (IsNoBarrier(barrier)) continue;
        CSubObj* target = managements->GetObj(layer);
        if (!source || !target) {
            AppMessageBox("MB_BARRIER_STRIP_NO_SOURCE", std::to_string(layer + 1).c_str(),
                          TextAt(UnrecordedParam(slope, "MAN_NEW_USE_MAN_NAME_HAND_ENTER"), layer + 1).c_str(), 0, 0);
            continue;
        }
        FillStrip(set, row, source, target, barrier);
        layersChanged = true;
    }
    // One announcement after the loop covers all replaced and filled layers.
    if (layersChanged) AnnounceChange(managements);

    set->Set(OBJ_APPLY_PENDING);
    if (CAttr* holder = UnrecordedParam(slope, "SLOPE_BARRIER_MAN_SET_BUILD_PTR")) AnnounceChange(holder);
    if (CAttr* apply = UnrecordedParam(set, "BARRIER_MAN_SET_APPLY")) CAttr::SetIntAt(apply, 0, 0, 0);
    BarrierManSetUnhighlight(set);
    return 1;
}

void InterlockBarrierManSetApply(CAttr*, CSubObj* set) {
    CAttr* ready = set ? UnrecordedParam(set, "BARRIER_MAN_SET_READY_TO_APPLY") : nullptr;
    if (!ready || ready->GetInt(0, 0) == 0) return;
    auto* slope = dynamic_cast<CSubObj*>(set->GetOwner());
    if (!CSubObj::IsType(slope, "SLOPE")) return;
    // A refused insert leaves the ready state set, so the button can be used again once the set is
    // corrected.
    if (BarrierManSetInsert(slope, set) != 1) return;
    CAttr::SetIntAt(UnrecordedParam(set, "BARRIER_MAN_SET_APPLY"), 0, 0, 0);
    CAttr::SetIntAt(ready, 0, 0, 0);
    BarrierManSetUnhighlight(set);
    if (CAttr* holder = UnrecordedParam(slope, "SLOPE_BARRIER_MAN_SET_BUILD_PTR")) holder->NotifyViews();
}

ORVIX_REGISTER_FN(InterlockBarrierManSetApply);

namespace {
/// The slope's yield inputs insert the barrier sets through this call.
struct BarrierInsertInstall {
    // Runs while the program's static objects are built, which fills the call table without any
    // explicit set-up call.
    BarrierInsertInstall() { YieldInputsCallsGet().barrierManSetInsert = BarrierManSetInsert; }
};
const BarrierInsertInstall s_barrierInsert;
}  // namespace
