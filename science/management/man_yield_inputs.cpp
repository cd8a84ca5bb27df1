// The texts shown for the yield-input entries of a slope or a management instance (each entry
// keyed by its management layer and the unique vegetation index of its row), and the names
// shown for the management after each new-use break of a slope.
#include <algorithm>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "science/management/management.h"
#include "science/common/veg_rows.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"

namespace {

constexpr int kEntryLookup = 0x1003;
constexpr const char* kInternalMark = "MAN_PTR:INTERNAL";

YieldInputsRebuild& Rebuild() {
    static YieldInputsRebuild rebuild = nullptr;
    return rebuild;
}

YieldInputsTableCalls& TableCalls() {
    static YieldInputsTableCalls calls;
    return calls;
}

/// Where the managements of the entries come from: the layer pointers, the merged ones and
/// the rotation choices (the last two only on a slope).
struct EntrySources {
    CAttr* layers = nullptr;
    CAttr* merged = nullptr;
    CAttr* choices = nullptr;
};

EntrySources SourcesOf(CSubObj* owner) {
    EntrySources sources;
    if (CSubObj::IsType(owner, "SLOPE")) {
        sources.layers = GetParam("MAN_PTR", owner);
        sources.merged = GetParam("MERGE_MAN_PTR", owner);
        if (GetParamStr("SLOPE_APPROACH", owner, 0) != "SLOPE_APPROACH_BY_SEGMENT") {
            GetParam("MAN_BASE_PTR", owner);
            sources.choices = GetParam("MAN_ROTATION_CHOICE", owner);
        } else {
            GetParam("SEG_MAN", owner);
        }
    } else if (CSubObj::IsType(owner, "MAN_INSTANCE_OBJ")) {
        sources.layers = GetParam("MAN_INSTANCE_MAN_PTR", owner);
    }
    return sources;
}

/// The five texts of one entry.
struct EntryTexts {
    CAttr* attrs[5];
    int Store(int entry, const std::string (&texts)[5]) {
        int result = 0;
        for (int k = 0; k < 5; ++k)
            if (attrs[k]) result |= attrs[k]->SetStr(texts[k].c_str(), entry, 0, kVariantInterval, nullptr);
        return result;
    }
};

/// The row of a management that carries the unique index, with the indexes repaired once when
/// that row has lost its vegetation; negative when none does.
int RowOfIndex(CSubObj* management, int unique) {
    CAttr* uniques = management->GetAttr("MAN_OP_VEG_UNIQUE_INDEX", kEntryLookup);
    CAttr* vegetations = GetParam("VEG_PTR", management);
    int row = AttrIndexOfInt(uniques, unique);
    if (row >= 0 && vegetations && VegTextIsNone(TextAt(vegetations, row))) {
        ManOpVegUniqueIndexFix(uniques, vegetations,
                               management->GetAttr("MAN_OP_VEG_MAX_INDEX", kEntryLookup));
        row = AttrIndexOfInt(uniques, unique);
    }
    return row;
}

}  // namespace

void YieldInputsSetRebuild(YieldInputsRebuild rebuild) {
    Rebuild() = rebuild;
}

int YieldInputsRebuildRun(CSubObj* yieldInputs, CSubObj* owner, CAttr* numOps, CAttr* layerNum, CAttr* uniqueIndex) {
    return Rebuild() ? Rebuild()(yieldInputs, owner, numOps, layerNum, uniqueIndex) : 0;
}

void YieldInputsSetTableCalls(const YieldInputsTableCalls& calls) { TableCalls() = calls; }

const YieldInputsTableCalls& YieldInputsTableCallsGet() { return TableCalls(); }

int YieldInputsBuildOps(CSubObj* yieldInputs, CAttr* manText, CAttr* dateText, CAttr* opName, CAttr* vegName,
                        CAttr* yieldUnits) {
    if (!yieldInputs) return 0;
    CSubObj* owner = dynamic_cast<CSubObj*>(yieldInputs->GetOwner());
    const EntrySources sources = SourcesOf(owner);
    const char* names[] = {"YIELD_INPUTS_LAYER_NUM", "YIELD_INPUTS_OP_UNIQUE_INDEX", "YIELD_INPUTS_NUM_OPS"};
    CAttr* keys[3];
    for (int k = 0; k < 3; ++k)
        if (!(keys[k] = yieldInputs->GetAttr(names[k], kEntryLookup))) {
            AppMessageBox(kParamNotFoundMessage, names[k]);
            return 0;
        }
    CAttr* layerNums = keys[0];
    CAttr* uniques = keys[1];
    CAttr* numOps = keys[2];
    EntryTexts out{{manText, dateText, opName, vegName, yieldUnits}};
    int result = 0;
    bool rebuilt = false;
    for (int entry = 0; entry < numOps->GetSize(); ++entry) {
        const int layer = static_cast<int>(layerNums->GetFloat(entry, 0, kVariantInterval, nullptr));
        if (layer < 0) {
            result |= out.Store(entry, {"", "", "", "", ""});
            continue;
        }
        CSubObj* management = nullptr;
        if (TextAt(sources.choices, layer) == "NO_WITH_MERGE") {
            management = sources.merged && layer < sources.merged->GetCount() ? sources.merged->GetObj(layer)
                                                                              : nullptr;
            if (!management) break;
        } else if (sources.layers && layer < sources.layers->GetCount()) {
            management = sources.layers->GetObj(layer);
        }
        std::string texts[5] = {TextAt(sources.layers, layer), "", "", "", ""};
        const int unique = static_cast<int>(uniques->GetFloat(entry, 0, kVariantInterval, nullptr));
        const int row = management ? RowOfIndex(management, unique) : -1;
        if (row < 0 && !rebuilt && Rebuild()) {
            // The list is stale: rebuilt once, then every entry is read again from the new list.
            rebuilt = true;
            result |= Rebuild()(yieldInputs, owner, numOps, layerNums, uniques);
            entry = -1;
            continue;
        }
        if (row >= 0) {
            CAttr* dates = GetParam("OP_DATE", management);
            CAttr* operations = GetParam("OP_PTR", management);
            CAttr* vegetations = GetParam("VEG_PTR", management);
            texts[1] =
                dates && row < dates->GetCount() ? DateIntToStr(dates->GetIntAt(row, 0), "U_MMDDYY") : "";
            texts[2] = TextAt(operations, row);
            texts[3] = TextAt(vegetations, row);
            CSubObj* vegetation =
                vegetations && row < vegetations->GetCount() ? vegetations->GetObj(row) : nullptr;
            texts[4] = vegetation ? GetParamStr("VEG_HARV_UNITS", vegetation, 0) : std::string();
        }
        result |= out.Store(entry, texts);
    }
    return result;
}
