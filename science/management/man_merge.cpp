// The merged managements of a slope's layers that run once ("NO_WITH_MERGE"): the pre-
// management, the layer's own and the post-management strung together in one generated
// management that is never saved, through its rotation builder or by copying the rows, and
// each layer's first operation day. Only a file the merge made itself is reused or closed.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/management/man_rows.h"
#include "science/management/management.h"
#include "science/management/operation.h"
#include "science/management/rotation_builder.h"

namespace {

constexpr const char* kMergeChoice = "NO_WITH_MERGE";
constexpr const char* kOffsetTrigger = "SLOPE_MAN_MERGE_YRS_OFFSET";
/// The yield-input lookup: created when listed, not bound (binding would run the yields).
constexpr int kYieldLookup = GA_CREATE | 0x1000;
/// A lookup of what an attribute holds: never created, bound or recorded.
constexpr int kStandingValues = GA_FIND_ONLY | GA_QUIET;
/// NewFileObj: a top-level object that is never stored.
constexpr int kNewMergedFile = 0x180;

int FirstOpDay(CSubObj* management) {
    return management ? WholeAt(GetParam("JULIAN_DAY_FIRST_OP", management), 0, "U_NONE", 0) : 0;
}

std::string LastPart(const std::string& name) { return name.substr(name.find_last_of('\\') + 1); }

/// Stores a text of the layer's MERGE_MAN_PTR; the store's result. An entry that names nothing
/// ("" or "#ENTRY_NONE", which a lookup may bring back) is not emptied again, so that no run
/// changes it back and forth.
int StoreMergeName(CAttr* merged, int layer, const std::string& name) {
    if (name.empty() && !PtrTextNamesOne(merged->GetStr(layer))) return 0;
    const int result = merged->SetStr(name.c_str(), layer, 0, kVariantInterval, nullptr);
    if (result > 0) AnnounceChange(merged);
    return result;
}

std::pair<std::string, int> LayerKey(CSubObj* slope, int layer) {
    return {StrToLower(CSubObj::GetFilename(slope)), layer};
}

/// The open file a merge made for the layer under the name (or its numbered form); null for any
/// other file (a stored or a user's management is never taken).
CFileObj* GeneratedFile(CSubObj* slope, int layer, const std::string& expected) {
    const auto& made = ManagementState::Get().mergedFiles;
    auto found = made.find(LayerKey(slope, layer));
    if (found == made.end()) return nullptr;
    CFileObj* file = slope->CoreFiles() ? slope->CoreFiles()->FindOpenFile(found->second.c_str()) : nullptr;
    if (!file || !file->IsClone() || !file->IsNeverStored()) return nullptr;
    const std::string name = StrToLower(file->GetFullName());
    const std::string base = StrToLower(expected) + "#";
    const bool numbered = name.size() > base.size() && name.compare(0, base.size(), base) == 0 &&
                          name.find_first_not_of("0123456789", base.size()) == std::string::npos;
    return numbered || name + "#" == base ? file : nullptr;
}

/// Closes the layer's generated file when nothing else holds it, after its pointer let go.
void DropGenerated(CSubObj* slope, int layer) {
    auto& made = ManagementState::Get().mergedFiles;
    auto found = made.find(LayerKey(slope, layer));
    if (found == made.end()) return;
    CFileSys* files = slope->CoreFiles();
    CFileObj* file = files ? files->FindOpenFile(found->second.c_str()) : nullptr;
    made.erase(found);
    if (file && file->IsClone() && file->IsNeverStored()) files->DeleteFile(file, 0);
}

/// A new merged management under the name, or the next free name when an open file or a stored
/// record has it; marked never to be saved and remembered as the layer's.
CFileObj* NewMergedFile(CSubObj* slope, int layer, const std::string& name) {
    CFileSys* files = slope->CoreFiles();
    if (!files) return nullptr;
    const bool taken = files->FindOpenFile(name.c_str()) || files->IsStoredObject(name.c_str());
    CFileObj* file = files->NewFileObj("MANAGEMENT", taken ? files->NextFreeName(name) : name, kNewMergedFile);
    if (!file) return nullptr;
    files->AddFile(file);
    file->SetNeverStored(true);
    file->SetClone(true);
    ManagementState::Get().mergedFiles[LayerKey(slope, layer)] = file->GetFullName();
    return file;
}

/// The layer's merged file: the file generated for it under the name (MERGE_MAN_PTR may have
/// lost its text to a lookup), else a new one (created is set) with the layer's old generated
/// file dropped; MERGE_MAN_PTR names it after.
CFileObj* LayerMergedFile(CSubObj* slope, CAttr* merged, int layer, const std::string& name, bool& created) {
    CFileObj* file = GeneratedFile(slope, layer, name);
    if (file) {
        StoreMergeName(merged, layer, file->GetFullName());
        return file;
    }
    CEngineUpdateLock lock(slope->CoreEngine());
    StoreMergeName(merged, layer, "");
    DropGenerated(slope, layer);
    file = NewMergedFile(slope, layer, name);
    if (!file) return nullptr;
    created = true;
    StoreMergeName(merged, layer, file->GetFullName());
    return file;
}

/// The builder of a merged management listing the managements, with its default windows.
CSubObj* ListInBuilder(CSubObj* management, const std::vector<CSubObj*>& listed) {
    CAttr* holder = NeededAttr(management, "ROTATION_BUILDER_PTR");
    CSubObj* builder = holder ? holder->GetObj(0) : nullptr;
    CAttr* count = builder ? NeededAttr(builder, "NUM_ROTATION_BUILDER_MANS") : nullptr;
    CAttr* names = builder ? NeededAttr(builder, "ROTATION_BUILDER_MAN_PTRS") : nullptr;
    CAttr* starts = builder ? NeededAttr(builder, "ROT_BUILD_START_DATE") : nullptr;
    CAttr* ends = builder ? NeededAttr(builder, "ROT_BUILD_END_DATE") : nullptr;
    if (!count || !names || !starts || !ends) return nullptr;
    const int rows = static_cast<int>(listed.size());
    count->SetDimSize(rows);
    FnIndexFromOne(count);
    for (int i = 0; i < rows; ++i) {
        names->SetStr(CSubObj::GetFilename(listed[i]).c_str(), i, 0, kVariantInterval, nullptr);
        CAttr::SetIntAt(starts, 0, i, 0);
        CAttr::SetIntAt(ends, 0, i, 0);
    }
    names->SetCurIndex(0, 0, 0);
    RotBuildDefaultDates(builder, starts, ends);
    for (const char* pair : {"ROT_BUILD_START_DATE", "ROT_BUILD_END_DATE"}) {
        CAttr* dates = OpAttr(builder, pair);
        CAttr* stores = NeededAttr(builder, (std::string(pair) + "_STORE").c_str());
        for (int i = 0; dates && stores && i < rows; ++i) CAttr::SetIntAt(stores, dates->GetIntAt(i, 0), i, 0);
    }
    return builder;
}

/// Moves the layer's row (and the post-management's after it) by the offset, lays the rows out
/// and applies them to the merged management.
void ShiftAndApply(CSubObj* builder, bool withPre, bool withPost, int offset) {
    CAttr* types = NeededAttr(builder, "ROT_BUILD_CORRECTION_TYPE");
    CAttr* names = NeededAttr(builder, "ROTATION_BUILDER_MAN_PTRS");
    CAttr* starts = NeededAttr(builder, "ROT_BUILD_START_DATE");
    CAttr* ends = NeededAttr(builder, "ROT_BUILD_END_DATE");
    if (!types || !names || !starts || !ends) return;
    if (withPre) {
        types->SetStr("ROT_BUILD_CORRECT_TYPE_RETURN_TO_DEFAULT", 1, 0, kVariantInterval, nullptr);
        types->SetCurIndex(1, 0, 0);
        names->SetCurIndex(1, 0, 0);
        InterlockRotBuildDates(types, builder);
        for (int row = 1; row <= (withPost ? 2 : 1); ++row) {
            CAttr::SetIntAt(starts, starts->GetIntAt(row, 0) + offset, row, 0);
            CAttr::SetIntAt(ends, ends->GetIntAt(row, 0) + offset, row, 0);
        }
    }
    RotBuildCombineRows(NeededAttr(builder, "ROT_BUILD_OP_DATE"), builder, NeededAttr(builder, "ROT_BUILD_OP_PTR"),
                        NeededAttr(builder, "ROT_BUILD_VEG_PTR"), NeededAttr(builder, "ROT_BUILD_OP_MAN_PTR"),
                        NeededAttr(builder, "ROT_BUILD_OP_NUM_IN_MAN"), NeededAttr(builder, "ROT_BUILD_OP_DATE_OFFSET"));
    InterlockRotBuildApply(NeededAttr(builder, "ROT_BUILD_APPLY"), builder);
}

/// The twelve parameters of the yield inputs.
struct YieldInputs {
    CSubObj* object = nullptr;
    CAttr *numOps, *manText, *dateText, *opName, *vegName, *units, *layerNum, *uniqueIndex, *yield, *storedMass,
        *storedVeg, *portion;
    explicit YieldInputs(CSubObj* slope) {
        CAttr* pointer = GetParamEx("SLOPE_YIELD_INPUTS_PTR", slope, 3);
        object = pointer ? pointer->GetObj(0) : nullptr;
        auto get = [this](const char* name) {
            CAttr* attr = object ? object->GetAttr(name, kYieldLookup) : nullptr;
            if (object && !attr) AppMessageBox(kParamNotFoundMessage, name);
            return attr;
        };
        numOps = get("YIELD_INPUTS_NUM_OPS");
        manText = get("YIELD_INPUTS_MAN_STRING");
        dateText = get("YIELD_INPUTS_DATE_STRING");
        opName = get("YIELD_INPUTS_OP_NAME");
        vegName = get("YIELD_INPUTS_VEG_NAME");
        units = get("YIELD_INPUTS_YIELD_UNITS");
        layerNum = get("YIELD_INPUTS_LAYER_NUM");
        uniqueIndex = get("YIELD_INPUTS_OP_UNIQUE_INDEX");
        yield = get("YIELD_INPUTS_YIELD");
        storedMass = get("YIELD_INPUTS_STORE_YIELD_MASS");
        storedVeg = get("YIELD_INPUTS_STORE_CORRES_VEG");
        portion = get("YIELD_INPUTS_PORTION_STAND");
    }
    bool Complete() const {
        return object && numOps && manText && dateText && opName && vegName && units && layerNum && uniqueIndex &&
               yield && storedMass && storedVeg && portion;
    }
    std::vector<CAttr*> All() const {
        return {numOps, manText, dateText, opName, vegName, units, layerNum, uniqueIndex, yield, storedMass, storedVeg,
                portion};
    }
};

/// A yield the user entered, with what finds its row again.
struct SavedYield {
    std::string year, opName, vegName, storedVeg;
    int layer = 0;
    double yield = 0, storedMass = 0, portion = 0;
};

/// The part of a date text after its second "/": the year.
std::string YearOf(const std::string& date) {
    const size_t first = date.find('/');
    const size_t second = first == std::string::npos ? first : date.find('/', first + 1);
    return second == std::string::npos ? std::string() : date.substr(second + 1);
}

std::vector<SavedYield> SaveYields(const YieldInputs& inputs) {
    std::vector<SavedYield> saved;
    for (int r = 0, n = inputs.storedMass->GetCount(); r < n; ++r) {
        const double mass = inputs.storedMass->GetFloat(r, 0, kVariantInterval, "U_POUND_P_AC");
        if (!(mass > -1.0)) continue;
        saved.push_back({YearOf(TextAt(inputs.dateText, r)), TextAt(inputs.opName, r),
                         TextAt(inputs.vegName, r), TextAt(inputs.storedVeg, r),
                         WholeAt(inputs.layerNum, r, nullptr, 0),
                         inputs.yield->GetFloat(r, 0, kVariantInterval, "U_NUM_P_ACRE"), mass,
                         inputs.portion->GetFloat(r, 0, kVariantInterval, "U_PERCENT")});
    }
    return saved;
}

void RestoreYields(const YieldInputs& inputs, const std::vector<SavedYield>& saved) {
    for (const SavedYield& entry : saved) {
        for (int r = 0, n = inputs.numOps->GetCount(); r < n; ++r) {
            if (WholeAt(inputs.layerNum, r, nullptr, 0) != entry.layer ||
                TextAt(inputs.opName, r) != entry.opName || TextAt(inputs.vegName, r) != entry.vegName ||
                TextAt(inputs.storedVeg, r) != entry.storedVeg ||
                YearOf(TextAt(inputs.dateText, r)) != entry.year)
                continue;
            inputs.yield->SetFloat(entry.yield, r, 0, kVariantInterval, "U_NUM_P_ACRE");
            inputs.storedMass->SetFloat(entry.storedMass, r, 0, kVariantInterval, "U_POUND_P_AC");
            inputs.portion->SetFloat(entry.portion, r, 0, kVariantInterval, "U_PERCENT");
            break;
        }
    }
}

void RebuildYields(CSubObj* slope, const YieldInputs& inputs, const std::vector<SavedYield>& saved) {
    YieldInputsRebuildRun(inputs.object, slope, inputs.numOps, inputs.layerNum, inputs.uniqueIndex);
    YieldInputsBuildOps(inputs.object, inputs.manText, inputs.dateText, inputs.opName, inputs.vegName, inputs.units);
    const YieldInputsTableCalls& table = YieldInputsTableCallsGet();
    if (table.resetChangedVeg) table.resetChangedVeg(inputs.object, inputs.storedMass, inputs.storedVeg);
    if (table.fillTable) table.fillTable(inputs.object, "YIELD_INPUTS_NUM_OPS", inputs.yield, inputs.portion);
    RestoreYields(inputs, saved);
    for (CAttr* attr : inputs.All()) attr->SetCustom(true);
}

/// The function's own writes must not trigger it again: the yield inputs it rebuilt, and what
/// the builder and the apply read of the merged managements while it ran.
void ForgetOwnInputs(bool rebuiltYields) {
    CFn* running = GetCurrentCalcFn();
    if (!running) return;
    CStringArray prefixes;
    for (const char* prefix : {"ROT_BUILD_", "ROTATION_BUILDER_", "NUM_ROTATION_BUILDER_MANS", "OP_DATE",
                               "DURATION_IN_MAN"})
        prefixes.Add(prefix);
    if (rebuiltYields)
        for (const char* prefix : {"MERGE_MAN_PTR", "YIELD_INPUTS_NUM_OPS", "YIELD_INPUTS_LAYER_NUM",
                                   "YIELD_INPUTS_VEG_NAME", "YIELD_INPUTS_OP_UNIQUE_INDEX", "YIELD_INPUTS_YIELD",
                                   "YIELD_INPUTS_STORE_YIELD_MASS", "YIELD_INPUTS_STORE_CORRES_VEG", "SEG_MAN",
                                   "SEG_MAN_LAYER"})
            prefixes.Add(prefix);
    running->RemoveInputsByPrefix(prefixes);
}

/// The inputs and outputs both merges read and write.
struct MergeInputs {
    CAttr *managements, *choices, *merged, *firstOps;
    CSubObj *pre, *post;
    explicit MergeInputs(CSubObj* slope)
        : managements(GetParam("MAN_PTR", slope)),
          choices(GetParam("MAN_ROTATION_CHOICE", slope)),
          merged(FnOutput("MERGE_MAN_PTR")),
          firstOps(FnOutput("MAN_JULIAN_DAY_FIRST_OP")),
          pre(GetParamPtr("SLOPE_PRE_MAN_PTR", slope)),
          post(GetParamPtr("SLOPE_POST_MAN_PTR", slope)) {}
    bool Complete() const { return managements && choices && merged && firstOps; }
    bool Merged(int layer) const { return layer < choices->GetCount() && choices->GetStr(layer) == kMergeChoice; }
    int StoreFirstOp(int layer, int day) { return firstOps->SetFloat(day, layer, 0, kVariantInterval, nullptr); }
};

}  // namespace

int FnMergeNonRotManage(CAttr* trigger, CSubObj* slope) {
    MergeInputs in(slope);
    CAttr* offsets = GetParam(kOffsetTrigger, slope);
    if (!in.Complete()) return 0;
    const int layers = in.merged->GetCount();
    bool merging = false;
    for (int i = 0; i < layers; ++i) merging |= in.Merged(i);
    int result = 0;
    if (!merging || (!in.pre && !in.post)) {
        for (int i = 0; i < layers; ++i) {
            result |= in.StoreFirstOp(i, FirstOpDay(ObjectAt(in.managements, i)));
            result |= StoreMergeName(in.merged, i, "");
            DropGenerated(slope, i);
        }
        return result;
    }
    const YieldInputs yields(slope);
    const std::vector<SavedYield> saved = yields.Complete() ? SaveYields(yields) : std::vector<SavedYield>{};
    const bool offsetChanged = trigger && trigger->GetName() == kOffsetTrigger;
    bool created = false;
    for (int i = 0; i < layers; ++i) {
        CSubObj* management = ObjectAt(in.managements, i);
        if (!management) continue;
        if (!in.Merged(i)) {
            result |= in.StoreFirstOp(i, FirstOpDay(management));
            result |= StoreMergeName(in.merged, i, "");
            continue;
        }
        const std::string name =
            "managements\\merge_" + std::to_string(i + 1) + "_" + LastPart(CSubObj::GetFilename(management));
        bool made = false;
        CFileObj* file = LayerMergedFile(slope, in.merged, i, name, made);
        if (!file) continue;
        created |= made;
        if (made || offsetChanged) {
            std::vector<CSubObj*> listed;
            if (in.pre) listed.push_back(in.pre);
            listed.push_back(management);
            if (in.post) listed.push_back(in.post);
            CSubObj* builder =
                made ? ListInBuilder(file, listed) : ObjectAt(OpAttr(file, "ROTATION_BUILDER_PTR"), 0);
            if (builder)
                ShiftAndApply(builder, in.pre != nullptr, in.post != nullptr,
                              std::max(0, WholeAt(offsets, i, "U_YEARS", 0)) * kYearDays);
            file->SetModified(0);
        }
        result |= in.StoreFirstOp(i, FirstOpDay(file));
    }
    if (created && yields.Complete()) RebuildYields(slope, yields, saved);
    ForgetOwnInputs(created);
    if (created) AnnounceChange(in.merged);
    return result;
}

namespace {

constexpr const char* kCopiedRows[] = {"OP_DATE", "OP_PTR", "VEG_PTR", "EXT_RES_PTR", "PERM_BARRIER_PTR",
                                       "MAN_OP_DEPTH", "MAN_OP_SPEED", "RES_ADDED", "MAN_OP_VEG_NUM_HARV_UNITS",
                                       "MAN_OP_VEG_RETARD_CLASS"};

/// Copies the ten row parameters of a source row to the next row of the merged management,
/// its date moved by shift; the date written.
int CopyRow(CSubObj* source, int row, CSubObj* target, int& next, int shift) {
    for (const char* name : kCopiedRows) {
        CAttr* from = OpAttr(source, name);
        CAttr* to = OpAttr(target, name);
        if (from && to && row < from->GetCount()) AttrCopyValue(from, row, to, next);
    }
    CAttr* dates = OpAttr(target, "OP_DATE");
    const int date = OpAttr(source, "OP_DATE")->GetIntAt(row, 0) + shift;
    CAttr::SetIntAt(dates, date, next++, 0);
    return date;
}

std::vector<int> DatesOf(CSubObj* management) {
    CAttr* dates = management ? GetParam("OP_DATE", management) : nullptr;
    std::vector<int> days;
    for (int i = 0, n = dates ? dates->GetCount() : 0; i < n; ++i) days.push_back(dates->GetIntAt(i, 0));
    return days;
}

/// The whole years that bring a first date after last and not more than a year after it.
int ShiftAfter(int first, int last) {
    if (first < last) return kYearDays * ((last - first + kYearDays - 1) / kYearDays);
    if (first > last + kYearDays) return -kYearDays * ((first - last - 1) / kYearDays);
    return 0;
}

}  // namespace

int FnMergeNonRotManage2(CAttr*, CSubObj* slope) {
    MergeInputs in(slope);
    // A merged layer's offset is its merge offset: the slope keeps its rotation offset empty.
    CAttr* offsets = GetParam(kOffsetTrigger, slope);
    GetParam("MAN_DURATION", slope);
    // Both are calculated from the merged layers: read as they stand, never brought current
    // from here (that would run this function again).
    CAttr* simStarts = GetParamEx("MAN_DAY_START_SIM", slope, kStandingValues);
    CAttr* simDays = GetParamEx("DAY_IN_SIM", slope, kStandingValues);
    if (!in.Complete()) return 0;
    int result = 0;
    for (int i = 0, layers = in.merged->GetCount(); i < layers; ++i) {
        CSubObj* management = ObjectAt(in.managements, i);
        if (!in.Merged(i) || !management) {
            result |= StoreMergeName(in.merged, i, "");
            result |= in.StoreFirstOp(i, FirstOpDay(management));
            continue;
        }
        const std::string name = StrToLower("managements\\merge_" + std::to_string(i) + "_" +
                                            LastPart(CSubObj::GetFilename(management)));
        bool made = false;
        CFileObj* file = LayerMergedFile(slope, in.merged, i, name, made);
        if (!file) continue;
        const std::vector<int> pre = DatesOf(in.pre), own = DatesOf(management), post = DatesOf(in.post);
        const int preFirstOp = in.pre ? FirstOpDay(in.pre) : 0;
        result |= in.StoreFirstOp(i, preFirstOp > 0 ? preFirstOp : kYearDays);
        const int off = std::max(0, WholeAt(offsets, i, "U_YEARS", 0)) * kYearDays;
        CEngineUpdateLock lock(slope->CoreEngine());
        CAttr* dates = OpAttr(file, "OP_DATE");
        if (!dates) continue;
        dates->SetDimSize(static_cast<int>(pre.size() + own.size() + post.size()));
        int next = 0, last = 0;
        for (size_t k = 0; k < pre.size() && pre[k] - pre[0] < off; ++k)
            last = CopyRow(in.pre, static_cast<int>(k), file, next, 0);
        if (!own.empty()) {
            const int shift = ShiftAfter(own[0], last);
            for (size_t k = 0; k < own.size(); ++k) last = CopyRow(management, static_cast<int>(k), file, next, shift);
        }
        if (!post.empty()) {
            const int shift = ShiftAfter(post[0], last);
            const int start = WholeAt(simStarts, i, nullptr, 0);
            const int days = simDays ? simDays->GetCount() : 0;
            for (size_t k = 0; k < post.size() && post[k] + shift < days + start; ++k)
                CopyRow(in.post, static_cast<int>(k), file, next, shift);
        }
        dates->SetDimSize(next);
        file->SetModified(0);
        StoreMergeName(in.merged, i, file->GetFullName());
        AnnounceChange(OpAttr(file, "MAN_OP_VEG_NUM_HARV_UNITS"));
    }
    return result;
}
