// The residue inputs of a slope or a management instance and the look-ups of an operation's
// entered residue and amount. A row's management text is formed by one function for the table
// and for the look-ups, so that every row can be found, titled management or not.
#include "science/residue/residue_inputs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/model_date.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/slope/man_rotation_segs.h"
#include "science/common/seg_state.h"
#include "science/common/values.h"

namespace {

// Both amount columns are written and read in this unit, so the stored amounts that go into row
// keys compare like with like.
constexpr const char* kAmountUnit = "U_POUND_P_AC";
// The choice decides whether a row has an amount of its own (ManagementAmount) and how its cover
// follows (RowCover). A text that matches none of the three gives 0 in both.
constexpr const char* kByMass = "RES_MASS_COVER_CHOICE_BY_MASS";
constexpr const char* kByCover = "RES_MASS_COVER_CHOICE_BY_COVER";
constexpr const char* kByEffect = "RES_MASS_COVER_CHOICE_BY_EFFECT";

// Null in gives null out, and so does an owner that is not a CSubObj, so calls can be nested to
// climb two levels, as SimulationAmounts does.
CSubObj* OwnerOf(CSubObj* object) {
    return object ? dynamic_cast<CSubObj*>(object->GetOwner()) : nullptr;
}

int StoreAmount(CAttr* attr, double value, int index) {
    // The no-value mark is stored without a unit because it is not a quantity in pounds per acre.
    // A null attribute counts as a store that did nothing, giving 0.
    return attr && attr->SetFloat(value, index, 0, kVariantInterval,
                                  value == kNoValueFloat ? nullptr : kAmountUnit) > 0;
}

int StoreText(CAttr* attr, const std::string& text, int index) {
    return attr && attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr) > 0;
}

/// One management whose operations the table lists, with the layer that names it.
struct ManEntry {
    // Selects the entry of the slope's management pointer; a management instance uses 0.
    int layer = 0;
    // May be null when the layer has no management; the loops that form rows skip such an entry.
    CSubObj* management = nullptr;
};

/// The management of a slope's layer: the merged one when the layer asks for the merge.
CSubObj* LayerManagement(CSubObj* slope, int layer) {
    CAttr* pointer = SlopeLayerManPtr(slope, layer);
    return pointer && pointer->GetCount() > 0 ? pointer->GetObj(SlopeLayerIndex(pointer, layer)) : nullptr;
}

/// The layer number of a segment, the pointer's current entry standing for a missing one.
int SegmentLayer(CSubObj* slope, CAttr* segLayers, int segment) {
    // A segment past the end of the layer list counts as having no value instead of being read out
    // of range.
    const double value = segLayers && segment < segLayers->GetCount()
                             ? segLayers->GetFloat(segment, 0, kVariantInterval, nullptr)
                             : kNoValueFloat;
    // The no-value mark is tested before the cast, so it is not turned into a layer number. Both
    // it and a negative value become -1, which the slope helpers take as the request for the
    // current entry; a fraction is cut off, so 2.7 gives layer 2.
    const int layer = value == kNoValueFloat || value < 0 ? -1 : static_cast<int>(value);
    CAttr* pointer = SlopeLayerManPtr(slope, layer);
    return pointer && pointer->GetCount() > 0 ? SlopeLayerIndex(pointer, layer) : 0;
}

/// The distinct managements of a slope, each with the layer of the first segment using it.
std::vector<ManEntry> SlopeManEntries(CSubObj* slope) {
    // The results of these three calls are dropped on purpose: reading a parameter through
    // GetParam records it as an input, so a change of it runs the calling table function again.
    GetParam("SEG_MAN", slope);
    GetParam("MAN_PTR", slope);
    GetParam("MERGE_MAN_PTR", slope);
    std::vector<int> segments;
    SlopeManRotationSegs(slope, segments);
    CAttr* segLayers = GetParam("SEG_MAN_LAYER", slope);
    std::vector<ManEntry> entries;
    for (int segment : segments) {
        const int layer = SegmentLayer(slope, segLayers, segment);
        // The entry is kept even when the management is null, so the layer list that
        // FnSlopeResInputsNumOps writes has one number for each segment found.
        entries.push_back({layer, LayerManagement(slope, layer)});
    }
    return entries;
}

/// The one management of a management instance.
std::vector<ManEntry> InstanceManEntries(CSubObj* instance) {
    CAttr* pointer = GetParam("MAN_INSTANCE_MAN_PTR", instance);
    return {{0, pointer && pointer->GetCount() > 0 ? pointer->GetObj(0) : nullptr}};
}

/// One row of the table.
struct ResRow {
    // The order is fixed: Key, FindRowOutputs and the copy loops of RebuildResRows all rely on the
    // same four positions.
    std::string texts[4];  ///< management, date, operation, residue
    // Starts equal to stored and is the only one of the two that a user's entry replaces.
    double amount = 0;
    double stored = 0;  ///< the amount the management gave
    std::string Key() const { return ResInputsRowKey(texts[0], texts[1], texts[2], texts[3], stored); }
};

/// The amount a management row gives by its residue's way of giving cover.
double ManagementAmount(CSubObj* residue, CAttr* added, int row) {
    // A missing residue gives an empty choice, which falls through to an amount of 0.
    const std::string choice = residue ? GetParamStr("RES_MASS_COVER_CHOICE", residue, 0) : std::string();
    if (choice == kByMass) {
        const double amount = ValueAt(added, row, kAmountUnit, 0);
        // A missing or negative amount becomes 0, so a by-mass row starts with a number the user
        // can type over.
        return amount == kNoValueFloat ? 0 : std::max(0.0, amount);
    }
    // These residues bring their cover with them and RowCover ignores the amount, so the row holds
    // no value here instead of a misleading 0.
    if (choice == kByCover || choice == kByEffect) return kNoValueFloat;
    return 0;
}

/// The rows the owner's managements give now, in the order of the managements and their rows.
std::vector<ResRow> BuildRows(CSubObj* owner, const std::vector<ManEntry>& entries) {
    std::vector<ResRow> rows;
    for (const ManEntry& entry : entries) {
        if (!entry.management) continue;
        const std::string name = ResInputsManText(owner, entry.layer, entry.management);
        CAttr* dates = GetParam("OP_DATE", entry.management);
        CAttr* operations = GetParam("OP_PTR", entry.management);
        CAttr* residues = GetParam("EXT_RES_PTR", entry.management);
        CAttr* added = GetParam("RES_ADDED", entry.management);
        for (int r = 0, n = dates ? dates->GetCount() : 0; r < n; ++r) {
            const std::string residueText = TextAt(residues, r);
            // An operation row without residue text adds nothing from outside and gets no row.
            // FnSlopeResInputsNumOps applies the same test when it lists the names.
            if (residueText.empty()) continue;
            ResRow row;
            row.texts[0] = name;
            // The date is kept as text because the look-ups compare text; a caller must form its
            // date the same way or its row is not found.
            row.texts[1] = DateIntToStr(dates->GetIntAt(r, 0), "U_MMDDYY");
            row.texts[2] = TextAt(operations, r);
            row.texts[3] = residueText;
            // Both amounts start as what the management gives; RebuildResRows may then replace the
            // first, while the second stays as part of the key.
            row.amount = row.stored = ManagementAmount(residues->GetObj(r), added, r);
            rows.push_back(row);
        }
    }
    return rows;
}

/// The outputs of the rows function.
struct RowOutputs {
    CAttr* texts[4] = {};  ///< management, date, operation, residue
    CAttr* amounts = nullptr;
    CAttr* stored = nullptr;
    // The rebuild needs all six columns, so one missing output stops it before anything is
    // written.
    bool Found() const { return texts[0] && texts[1] && texts[2] && texts[3] && amounts && stored; }
};

RowOutputs FindRowOutputs() {
    RowOutputs out;
    const char* names[] = {"SLOPE_RES_INPUTS_NEW_MAN_STRING", "SLOPE_RES_INPUTS_DATE_STRING",
                           "SLOPE_RES_INPUTS_OP_NAME", "SLOPE_RES_INPUTS_RES_PTR"};
    for (int k = 0; k < 4; ++k) out.texts[k] = GetOutputParam(names[k]);
    out.amounts = GetOutputParam("SLOPE_RES_INPUTS_RES_AMT");
    out.stored = GetOutputParam("SLOPE_RES_INPUTS_STORE_CORRES_RES_AMT");
    return out;
}

/// The amounts of the simulation's instance that a cell's instance follows (recorded, so that
/// a change of them runs the cell's table again); null when there are none.
CAttr* SimulationAmounts(CSubObj* cellInstance) {
    // Climbs from the instance to its cell and from the cell to the simulation. Each later step
    // yields null when the one before it found nothing.
    CSubObj* simulation = OwnerOf(OwnerOf(cellInstance));
    CSubObj* source = simulation ? GetParamPtr("SIM_MAN_INSTANCE_PTR", simulation) : nullptr;
    CSubObj* sourceTable = source ? GetParamPtr("MAN_INSTANCE_RES_INPUTS_PTR", source) : nullptr;
    return sourceTable ? GetParam("SLOPE_RES_INPUTS_RES_AMT", sourceTable) : nullptr;
}

/// Copies the simulation instance's amounts row by row; the OR of the stores.
int CopyAmounts(CAttr* source, CAttr* amounts) {
    int result = 0;
    // Rows are paired by position, not by key, so the copy relies on both tables listing their
    // rows in the same order. A null or empty source changes nothing and gives 0.
    for (int j = 0, n = source ? source->GetCount() : 0; j < n; ++j)
        result |= StoreAmount(amounts, ValueAt(source, j, kAmountUnit, kNoValueFloat), j);
    return result;
}

/// Steps shared by the rows function and its form without the copy: rebuild the rows, keep
/// the amounts the user typed, write.
int RebuildResRows(CSubObj* table, CAttr* trigger, bool copyForCell) {
    RowOutputs out = FindRowOutputs();
    CSubObj* owner = OwnerOf(table);
    if (!out.Found() || !owner) return -1;
    const bool onSlope = CSubObj::IsType(owner, "SLOPE");
    if (!onSlope && !CSubObj::IsType(owner, "MAN_INSTANCE_OBJ")) return -1;
    // Only an instance owned by a cell follows the simulation. Its source is fetched on every such
    // run, even when nothing is copied, because the fetch records the dependency.
    if (copyForCell && !onSlope && CSubObj::IsType(OwnerOf(owner), "CELL_OBJ")) {
        CAttr* source = SimulationAmounts(owner);
        const CFn* running = GetCurrentCalcFn();
        // In a preliminary run the copied amounts are only a start: the rebuild below reads them
        // back as the old amounts and keeps those whose keys still match. The copy must therefore
        // come before the snapshot.
        if (running && running->IsPreliminary()) {
            CopyAmounts(source, out.amounts);
        } else if (trigger && trigger->GetName() == "SLOPE_RES_INPUTS_RES_AMT") {
            return CopyAmounts(source, out.amounts);
        }
    }
    if (onSlope) {
        // Read only to be recorded as inputs, since both can change which managements the slope
        // uses.
        GetParam("MAN_ROTATION_CHOICE", owner);
        GetParam("MAN_BASE_PTR", owner);
    }
    // FnSlopeResInputsNumOps writes these two; reading them here makes the rows depend on its
    // result.
    GetParam("SLOPE_RES_INPUTS_LAYER_NUM", table);
    GetParam("SLOPE_RES_INPUTS_MAN_STRING", table);

    // The old rows are copied out before any output is written, because the new rows go into the
    // same columns and would overwrite the amounts to be kept.
    std::vector<ResRow> old(out.texts[3]->GetCount());
    for (int i = 0; i < static_cast<int>(old.size()); ++i) {
        for (int k = 0; k < 4; ++k) old[i].texts[k] = TextAt(out.texts[k], i);
        old[i].amount = ValueAt(out.amounts, i, kAmountUnit, kNoValueFloat);
        old[i].stored = ValueAt(out.stored, i, kAmountUnit, kNoValueFloat);
    }
    std::vector<ResRow> rows = BuildRows(owner, onSlope ? SlopeManEntries(owner) : InstanceManEntries(owner));
    for (ResRow& row : rows) {
        // The key holds the stored amount, not the typed one. If the management gives 2000 and the
        // user typed 2500, the old and new keys agree and 2500 stays; once the management gives
        // 3000 the keys differ and the row starts again at 3000.
        const std::string key = row.Key();
        for (const ResRow& before : old)
            if (StrEqualNoCase(before.Key(), key)) {
                row.amount = before.amount;
                break;
            }
    }
    // With no residue-adding operation the table still gets one row, with empty texts and no
    // values, like the single empty name that FnSlopeResInputsNumOps writes.
    if (rows.empty()) {
        ResRow none;
        none.amount = none.stored = kNoValueFloat;
        rows.push_back(none);
    }
    for (int j = 0; j < static_cast<int>(rows.size()); ++j) {
        for (int k = 0; k < 4; ++k) StoreText(out.texts[k], rows[j].texts[k], j);
        StoreAmount(out.amounts, rows[j].amount, j);
        StoreAmount(out.stored, rows[j].stored, j);
    }
    out.stored->SetCustom(true);
    return 1;
}

/// The cover fraction that a row's amount or residue gives.
double RowCover(CSubObj* residue, double amount) {
    const std::string choice = GetParamStr("RES_MASS_COVER_CHOICE", residue, 0);
    if (choice == kByMass) {
        const double k = GetParamFloat("RES_COVER_MASS_COEFF", residue, 0, 0, kVariantInterval, nullptr);
        // Cover rises with mass and levels off towards 1. With k = 0.000305, 3000 lb/ac gives
        // about 0.60 and 1500 lb/ac about 0.37. An amount of 0 or less gives no cover.
        return amount > 0 ? 1 - std::exp(-k * amount) : 0;
    }
    if (choice == kByCover)
        return GetParamFloat("RES_COVER_MASS_COVER_VAL", residue, 0, 0, kVariantInterval, "U_FRACTION");
    if (choice == kByEffect) {
        const double effect =
            GetParamFloat("RES_COVER_MASS_EFFECT_VAL", residue, 0, 0, kVariantInterval, "U_FRACTION");
        constexpr double kMostCover = 0.9999;
        // An effect of 1 or more has no finite logarithm and takes the cap directly. Below that,
        // 0.9 gives 2.303 / 3.5, about 0.66, while 0.97 would give slightly more than 1 and is
        // held at 0.9999.
        return effect >= 1 ? kMostCover : std::min(kMostCover, -std::log(1 - effect) / 3.5);
    }
    return 0;
}

/// The look-ups' key of a row: its management and date texts.
std::string LookupKey(CAttr* managements, CAttr* dates, int row) {
    // The look-ups join their own management and date in this same order, without a separator;
    // changing one side alone would make every look-up miss.
    return TextAt(managements, row) + TextAt(dates, row);
}

/// The operation text of a day state as a management row names it: the operation's file name,
/// else the text of OP_PTR at the state's row (an operation held in the management).
std::string StateOperationText(const CSegStateVars& state) {
    if (!state.operation) return std::string();
    const std::string name = CSubObj::GetFilename(state.operation);
    // An empty name is returned as it is when there is no management in which to look up the
    // operation's row.
    if (!name.empty() || !state.management) return name;
    return TextAt(GetParamEx("OP_PTR", state.management, 3), state.operationRow);
}

}  // namespace

std::string ResInputsManText(CSubObj* owner, int layer, CSubObj* management) {
    const std::string name = CSubObj::GetFilename(management);
    if (!name.empty()) return name;
    // The layer matters only for a slope. An instance's pointer is read at 0 whatever layer is
    // passed.
    const bool onSlope = CSubObj::IsType(owner, "SLOPE");
    CAttr* pointer = owner ? GetParamEx(onSlope ? "MAN_PTR" : "MAN_INSTANCE_MAN_PTR", owner, 3) : nullptr;
    return TextAt(pointer, onSlope ? layer : 0);
}

std::string ResInputsRowKey(const std::string& management, const std::string& date,
                            const std::string& operation, const std::string& residue, double storedAmount) {
    // The amount enters as fixed-point text, 2000 as 2000.000000, so amounts that differ only
    // beyond the sixth decimal give the same key.
    return management + date + operation + residue + FloatNumberText(storedAmount, "%lf");
}

int FnSlopeResInputsNumOps(CAttr*, CSubObj* table) {
    CAttr* layerNums = GetOutputParam("SLOPE_RES_INPUTS_LAYER_NUM");
    CAttr* names = GetOutputParam("SLOPE_RES_INPUTS_MAN_STRING");
    CSubObj* owner = OwnerOf(table);
    if (!layerNums || !names || !owner) return -1;
    std::vector<ManEntry> entries;
    if (CSubObj::IsType(owner, "SLOPE")) {
        entries = SlopeManEntries(owner);
        {
            // The lock's scope covers only the resize and ends before the layer numbers are
            // stored.
            CEngineUpdateLock lock(table->CoreEngine());
            layerNums->SetDimSize(static_cast<int>(entries.size()));
        }
        for (int k = 0; k < static_cast<int>(entries.size()); ++k)
            layerNums->SetFloat(entries[k].layer, k, 0, kVariantInterval, nullptr);
    } else if (CSubObj::IsType(owner, "MAN_INSTANCE_OBJ")) {
        // An instance has a single management at layer 0, so its layer numbers are not written.
        entries = InstanceManEntries(owner);
    } else {
        return -1;
    }
    std::vector<std::string> rows;
    // A management's name is repeated once for each of its rows that add residue: three such rows
    // give three equal names.
    for (const ManEntry& entry : entries) {
        if (!entry.management) continue;
        const std::string name = ResInputsManText(owner, entry.layer, entry.management);
        CAttr* residues = GetParam("EXT_RES_PTR", entry.management);
        for (int r = 0, n = residues ? residues->GetCount() : 0; r < n; ++r)
            if (!residues->GetStr(r).empty()) rows.push_back(name);
    }
    // One empty name keeps the dimension at 1 or more.
    if (rows.empty()) rows.push_back("");
    {
        CEngineUpdateLock lock(table->CoreEngine());
        // The dimension is set only when the number of rows differs, which avoids a resize that
        // would change nothing.
        if (names->GetSize() != static_cast<int>(rows.size()))
            names->SetDimSize(static_cast<int>(rows.size()));
    }
    for (int j = 0; j < static_cast<int>(rows.size()); ++j) StoreText(names, rows[j], j);
    return 1;
}

int FnSlopeResInputs(CAttr* trigger, CSubObj* table) {
    return RebuildResRows(table, trigger, true);
}

int FnSlopeResInputsResAmount(CAttr* trigger, CSubObj* table) {
    // The trigger is looked at only on the copy path, so it has no effect here.
    return RebuildResRows(table, trigger, false);
}

int FnSlopeResInputsCover(CAttr*, CSubObj* table) {
    CAttr* covers = GetOutputParam("SLOPE_RES_INPUTS_RES_COV");
    if (!covers || !table) return -1;
    CAttr* amounts = GetParam("SLOPE_RES_INPUTS_RES_AMT", table);
    CAttr* residues = GetParam("SLOPE_RES_INPUTS_RES_PTR", table);
    // All covers are cleared first, so a row without a residue shows no value instead of the cover
    // of an earlier run.
    CAttr::SetAllFloat(covers, kNoValueFloat, nullptr);
    for (int i = 0, n = amounts ? amounts->GetCount() : 0; i < n; ++i) {
        // The range and the text are checked before the object is asked for; an empty text means
        // the row has no residue.
        CSubObj* residue = residues && i < residues->GetCount() && !residues->GetStr(i).empty()
                               ? residues->GetObj(i)
                               : nullptr;
        if (!residue) continue;
        covers->SetFloat(RowCover(residue, ValueAt(amounts, i, kAmountUnit, kNoValueFloat)), i, 0, kVariantInterval, "U_FRACTION");
    }
    return 1;
}

CSubObj* ResInputsTableOf(CSubObj* owner) {
    if (CSubObj::IsType(owner, "SLOPE")) return GetParamPtr("SLOPE_RES_INPUTS_PTR", owner);
    if (!CSubObj::IsType(owner, "COMBO_OBJ")) return nullptr;
    CAttr* instances = GetParamEx("COMBO_MAN_INSTANCE_OBJ_PTR", owner, 3 | GA_QUIET);
    // A combination is served by its first management instance only.
    CSubObj* instance = instances && instances->GetCount() > 0 ? instances->GetObj(0) : nullptr;
    return instance ? GetParamPtr("MAN_INSTANCE_RES_INPUTS_PTR", instance) : nullptr;
}

std::string ResInputsStateManText(const CSegStateVars& state) {
    CSubObj* table = ResInputsTableOf(state.owner);
    const bool onSlope = CSubObj::IsType(state.owner, "SLOPE");
    // For a combination the text is formed from the table's owner, the management instance,
    // because BuildRows used that same owner; forming it from the combination could give a text
    // that no row holds.
    return ResInputsManText(onSlope ? state.owner : OwnerOf(table), onSlope ? state.manLayer : 0,
                            state.management);
}

int SlopeResInputsRowForOp(const CSegStateVars& state, const std::string& date, int n) {
    if (n < 1) return -1;
    CSubObj* table = ResInputsTableOf(state.owner);
    if (!table) return -1;
    CAttr* managements = GetParam("SLOPE_RES_INPUTS_NEW_MAN_STRING", table);
    CAttr* dates = GetParam("SLOPE_RES_INPUTS_DATE_STRING", table);
    CAttr* operations = GetParam("SLOPE_RES_INPUTS_OP_NAME", table);
    const std::string key = ResInputsStateManText(state) + date;
    const std::string operation = StateOperationText(state);
    int passed = 0;
    // At most n - 1 rows of other operations may come before the one sought. If the day's rows are
    // B then A, n = 2 passes B and finds A, while n = 1 stops after B and gives -1.
    for (int i = 0, rows = managements ? managements->GetCount() : 0; i < rows && passed < n; ++i) {
        // Rows of another management or date are skipped without being counted.
        if (!StrEqualNoCase(LookupKey(managements, dates, i), key)) continue;
        if (StrEqualNoCase(TextAt(operations, i), operation)) return i;
        ++passed;
    }
    return -1;
}

CSubObj* SlopeResInputsResidueForOp(const CSegStateVars& state, const std::string& date, int n) {
    return SlopeResInputsEntryForOp(state, date, n).residue;
}

double SlopeResInputsForOp(const std::string& management, CSubObj* owner, const std::string& date,
                           int occurrence) {
    if (occurrence < 1) return 0;
    CSubObj* table = ResInputsTableOf(owner);
    if (!table) return 0;
    CAttr* managements = GetParam("SLOPE_RES_INPUTS_NEW_MAN_STRING", table);
    CAttr* dates = GetParam("SLOPE_RES_INPUTS_DATE_STRING", table);
    CAttr* amounts = GetParam("SLOPE_RES_INPUTS_RES_AMT", table);
    const std::string key = management + date;
    int found = 0;
    // The count goes up only on a matching row: if rows 3 and 5 match, occurrence 2 returns the
    // amount of row 5. Operations are not compared here, unlike in SlopeResInputsRowForOp.
    for (int i = 0, rows = managements ? managements->GetCount() : 0; i < rows; ++i)
        if (StrEqualNoCase(LookupKey(managements, dates, i), key) && ++found == occurrence)
            return ValueAt(amounts, i, kAmountUnit, kNoValueFloat);
    return 0;
}

double SlopeResInputsForOp(const CSegStateVars& state, const std::string& date, int n) {
    return SlopeResInputsForOp(ResInputsStateManText(state), state.owner, date, n);
}

ResInputsEntry SlopeResInputsEntryForOp(const CSegStateVars& state, const std::string& date, int n) {
    ResInputsEntry entry;
    const int row = SlopeResInputsRowForOp(state, date, n);
    // Without a row the entry stays at its defaults, a null residue and an amount of 0.
    CSubObj* table = row >= 0 ? ResInputsTableOf(state.owner) : nullptr;
    if (!table) return entry;
    CAttr* residues = GetParam("SLOPE_RES_INPUTS_RES_PTR", table);
    entry.residue = residues && row < residues->GetCount() && !residues->GetStr(row).empty()
                        ? residues->GetObj(row)
                        : nullptr;
    // Can be the no-value mark, as for a residue that gives its cover directly, so a caller must
    // test for it before calculating.
    entry.amount = ValueAt(GetParam("SLOPE_RES_INPUTS_RES_AMT", table), row, kAmountUnit, kNoValueFloat);
    return entry;
}
