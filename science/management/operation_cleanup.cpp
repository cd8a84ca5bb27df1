// The clean-up of operations stored by early science versions: effects become processes, a
// disturbance is split around a residue flattening, and the operation's residue-class
// coefficient lists move into the processes.
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/management/operation.h"

namespace {

constexpr int kLastEffectsVersion = 20010205;
constexpr int kLastUnsplitVersion = 20010212;
constexpr int kLastConvertedVersion = 20010302;
constexpr int kResClassCount = 5;

/// A value of the old operation-level lists and the unit it is read and written in.
struct OldValue {
    const char* name;
    const char* unit;
};
const OldValue kDisturbValues[] = {
    {"OP_PERC_SURF_DIST", "U_PERCENT"}, {"OP_ROUGH_FINAL", "U_INCH"},           {"OP_ROUGH_INIT", "U_INCH"},
    {"OP_RIDGE_HEIGHT", "U_INCH"},      {"OP_INCORP_DEPTH", "U_INCH"},          {"TILL_DEPTH_MIN", "U_INCH"},
    {"TILL_DEPTH_MAX", "U_INCH"},       {"OP_TILLAGE_INTENSITY", "U_FRACTION"},
};

const char* const kEffectLists[] = {
    "OP_EFFECTS",           "OP_PERC_SURF_DIST",    "OP_ROUGH_FINAL",          "OP_ROUGH_INIT",
    "OP_RIDGE_HEIGHT",      "OP_INCORP_DEPTH",      "TILL_DEPTH_MIN",          "TILL_DEPTH_MAX",
    "OP_TILLAGE_TYPE",      "OP_TILLAGE_INTENSITY", "OP_BIOMASS_REM_AMOUNT",   "OP_BIOMASS_REM_LOSSES",
    "OP_PERC_EXT_RES_SURF", "OP_ALL_RES_REM",       "OP_RES_REM_FLAT_RES_REM", "OP_RES_REM_STAND_RES_REM",
};
const char* const kCoefficientLists[] = {"OP_FLATTEN_COEFF", "OP_SURFACE_COEFF", "OP_RES_BURIED"};

/// An old parameter of the operation itself, never created.
CAttr* OldAttr(CSubObj* operation, const char* name) {
    CAttr* attr = operation->FindOwnAttr(name);
    return attr && attr->GetOwner() == operation ? attr : nullptr;
}

void RemoveOldAttr(CSubObj* operation, const char* name) {
    CAttr* attr = OldAttr(operation, name);
    if (!attr) return;
    operation->Attrs().RemoveKey(name);
    attr->DeleteChildren();
    delete attr;
}

/// The new tillage type of an old one; anything unknown becomes the mixing-and-inversion type.
std::string MapTillageType(const std::string& old) {
    for (const char* kept : {"TILLAGE_TYPE_INVERSION", "TILLAGE_TYPE_MIXING", "TILLAGE_TYPE_MIX_INV",
                             "TILLAGE_TYPE_LIFT", "TILLAGE_TYPE_COMPRESSION"})
        if (old == kept) return old;
    if (old == "TILLAGE_TYPE_ROTARY") return "TILLAGE_TYPE_MIXING";
    return "TILLAGE_TYPE_MIX_INV";
}

/// Stores a text with the entered flag.
void StoreText(CSubObj* object, const char* name, const std::string& text) {
    if (CAttr* attr = OpAttr(object, name)) {
        attr->SetCustom(true);
        attr->SetStr(text.c_str(), 0, 0, kVariantInterval, nullptr);
    }
}

/// Copies the value at index i of an old operation-level list (or the new parameter's
/// catalog default without one) into the process.
void CopyOldValue(CSubObj* operation, CSubObj* process, const OldValue& value, int i) {
    CAttr* old = OldAttr(operation, value.name);
    double number = old ? old->GetFloat(i, 0, kVariantInterval, value.unit) : kNoValueFloat;
    if (!old) {
        CAttr* attr = OpAttr(process, value.name);
        number = attr && attr->GetListing() ? attr->GetListing()->GetDefaultFloat(value.unit) : kNoValueFloat;
    }
    OpStoreFloat(process, value.name, number, value.unit);
}

void CopyOldFlag(CSubObj* operation, CSubObj* process, const char* name, int i) {
    CAttr* old = OldAttr(operation, name);
    CAttr* attr = OpAttr(process, name);
    if (!old || !attr) return;
    attr->SetCustom(true);
    CAttr::SetIntAt(attr, old->GetInt(i, 0), 0, 0);
}

/// The process kind of an old effect: empty for an effect that makes none.
std::string ProcessOfEffect(const std::string& effect) {
    static const char* const kSkipped[] = {
        "OP_NO_EFFECT",
        "OP_PROCESS_ADD_NON_EROD",
        "OP_PROCESS_REMOVE_NON_EROD",
        "OP_PROCESS_ADD_PERM_BARRIER",
        "OP_PROCESS_ADD_PESTICIDE",
        "OP_PROCESS_ADD_FERT_AMEND",
        "OP_PROCESS_IRRIG_START_MONITOR",
        "OP_PROCESS_IRRIG_END_MONITOR",
        "OP_PROCESS_REMOVE_PERM_BARRIER",
        "OP_HARVEST",
        "OP_ADD_CROP_RES",
    };
    for (const char* skipped : kSkipped)
        if (effect == skipped) return {};
    if (effect == "OP_DISTURB_SURF") return kProcessDisturbSurf;
    if (effect == "OP_BIOMASS_REMOVAL") return kProcessBiomassRemoval;
    if (effect == "OP_ADD_OTHER_RES") return kProcessAddOtherRes;
    if (effect == "OP_REMOVE_RES") return kProcessRemoveRes;
    if (effect == "OP_PLANT_CROP" || effect == "OP_REGROW") return kProcessBeginGrowth;
    if (effect == "OP_KILL_CROP") return kProcessKillCrop;
    AppMessageBox("MB_UNRECOGNIZED_GENERAL", "opEffect", "OperationCleanupFn()", 0, 0);
    return {};
}

/// Fills a new process from the old operation-level lists at the effect's index.
void FillFromEffect(CSubObj* operation, CSubObj* process, const std::string& kind, int i) {
    if (kind == kProcessDisturbSurf) {
        for (const OldValue& value : kDisturbValues) CopyOldValue(operation, process, value, i);
        CAttr* oldType = OldAttr(operation, "OP_TILLAGE_TYPE");
        StoreText(process, "OP_TILLAGE_TYPE", MapTillageType(oldType ? oldType->GetStr(i) : std::string()));
    } else if (kind == kProcessBiomassRemoval) {
        CopyOldValue(operation, process, {"OP_BIOMASS_REM_AMOUNT", "U_PERCENT"}, i);
        CopyOldValue(operation, process, {"OP_BIOMASS_REM_LOSSES", "U_PERCENT"}, i);
    } else if (kind == kProcessAddOtherRes) {
        CopyOldValue(operation, process, {"OP_PERC_EXT_RES_SURF", "U_PERCENT"}, i);
    } else if (kind == kProcessRemoveRes) {
        CopyOldFlag(operation, process, "OP_ALL_RES_REM", i);
        CopyOldValue(operation, process, {"OP_RES_REM_FLAT_RES_REM", "U_PERCENT"}, i);
        CopyOldValue(operation, process, {"OP_RES_REM_STAND_RES_REM", "U_PERCENT"}, i);
    }
}

/// Gives entry i a new sub-object of the kind; the sub-object, null when none could be made.
CSubObj* NewProcess(CSubPtrAttr* processes, int i, const std::string& kind, const std::string& xml = {}) {
    CSubObj* process = PutProcess(processes, i, kind, xml);
    if (CSubObj* file = process ? process->GetFile() : nullptr) file->SetState(1);
    return process;
}

/// Step 1: the old effects become processes, in order; at least one entry stays.
bool EffectsToProcesses(CSubObj* operation, CSubPtrAttr* processes) {
    CAttr* effects = OldAttr(operation, "OP_EFFECTS");
    if (!effects) return false;
    const int count = effects->GetCount();
    processes->SetDimSize(count > 0 ? count : 1);
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const std::string kind = ProcessOfEffect(effects->GetStr(i));
        if (kind.empty()) continue;
        FillFromEffect(operation, NewProcess(processes, written, kind), kind, i);
        ++written;
    }
    if (written == 0) NewProcess(processes, 0, kProcessNoEffect);
    processes->SetDimSize(written > 0 ? written : 1);
    processes->SetCustom(true);
    for (const char* name : kEffectLists) RemoveOldAttr(operation, name);
    return true;
}

/// One entry of a rebuilt list: its kind, the XML it is made from, and for the second half
/// of a split disturbance the entry whose values it copies (-1 for none).
struct Entry {
    std::string kind;
    std::string xml;
    int copyOf = -1;
};

/// Step 2: each disturbance is followed by a residue flattening and a second disturbance
/// with the first one's values; a single kill-crop entry stands before the first disturbance
/// (or, without one, where the first kill-crop stood).
void SplitDisturbances(CSubPtrAttr* processes) {
    std::vector<Entry> kept;
    Entry kill{kProcessKillCrop, {}};
    int killAt = -1, kills = 0, firstDisturb = -1;
    for (int i = 0, n = processes->GetCount(); i < n; ++i) {
        Entry entry{processes->GetStr(i), {}};
        if (entry.kind == kProcessKillCrop) {
            if (killAt < 0) {
                killAt = static_cast<int>(kept.size());
                if (CSubObj* process = processes->GetObj(i)) process->GetXMLString(kill.xml);
            }
            ++kills;
            continue;
        }
        if (entry.kind == kProcessDisturbSurf && firstDisturb < 0)
            firstDisturb = static_cast<int>(kept.size());
        if (CSubObj* process = processes->GetObj(i)) process->GetXMLString(entry.xml);
        kept.push_back(std::move(entry));
    }
    if (firstDisturb < 0 && kills <= 1) return;
    const int killPlace = kills == 0 ? -1 : firstDisturb >= 0 ? firstDisturb : killAt;
    std::vector<Entry> list;
    for (int i = 0; i < static_cast<int>(kept.size()); ++i) {
        if (i == killPlace) list.push_back(kill);
        list.push_back(kept[i]);
        if (kept[i].kind != kProcessDisturbSurf) continue;
        const int first = static_cast<int>(list.size()) - 1;
        list.push_back({kProcessFlattenRes, {}});
        list.push_back({kProcessDisturbSurf, {}, first});
    }
    if (killPlace == static_cast<int>(kept.size())) list.push_back(kill);
    if (list.empty()) return;
    processes->SetDimSize(static_cast<int>(list.size()));
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        CSubObj* process = NewProcess(processes, i, list[i].kind, list[i].xml);
        CSubObj* source = list[i].copyOf >= 0 ? processes->GetObj(list[i].copyOf) : nullptr;
        if (!process || !source) continue;
        for (const OldValue& value : kDisturbValues)
            OpStoreFloat(process, value.name, OpFloat(source, value.name, value.unit), value.unit);
        CAttr* type = OpAttr(source, "OP_TILLAGE_TYPE");
        StoreText(process, "OP_TILLAGE_TYPE", type ? type->GetStr(0) : std::string());
    }
    processes->SetCustom(true);
}

/// Sets every value of a process's coefficient list, then the first five from an old list.
void FillCoefficients(CSubObj* operation, CSubObj* process, const char* name, double value,
                      const char* oldName) {
    CAttr* attr = OpAttr(process, name);
    if (!attr) return;
    attr->SetCustom(true);
    CAttr::SetAllFloat(attr, value, "U_FRACTION");
    CAttr* old = OldAttr(operation, oldName);
    if (!old) return;
    for (int k = 0; k < kResClassCount && k < old->GetCount(); ++k)
        attr->SetFloat(old->GetFloat(k, 0, kVariantInterval, "U_FRACTION"), k, 0, kVariantInterval,
                       "U_FRACTION");
}

/// Step 3: the old residue-class coefficient lists move into the processes.
void MoveCoefficients(CSubObj* operation, CSubPtrAttr* processes) {
    for (int i = 0, n = processes->GetCount(); i < n; ++i) {
        const std::string kind = processes->GetStr(i);
        CSubObj* process = processes->GetObj(i);
        if (!process) continue;
        if (kind == kProcessFlattenRes) {
            FillCoefficients(operation, process, "OP_FLATTEN_RES_FLATTEN_COEFF", 0.05, "OP_FLATTEN_COEFF");
        } else if (kind == kProcessDisturbSurf) {
            FillCoefficients(operation, process, "OP_DIST_SURF_SURFACE_COEFF", 0.05, "OP_SURFACE_COEFF");
            FillCoefficients(operation, process, "OP_DIST_SURF_BURIAL_COEFF", 0.5, "OP_RES_BURIED");
        }
    }
    for (const char* name : kCoefficientLists) RemoveOldAttr(operation, name);
}

}  // namespace

void OperationCleanupFn(CSubObj* operation) {
    CSubObj* file = operation ? operation->GetFile() : nullptr;
    auto* processes = dynamic_cast<CSubPtrAttr*>(OpAttr(operation, kOpProcessPtr));
    if (!file || !processes) return;
    const int version = file->GetDataScienceVersion();
    if (version > kLastConvertedVersion) return;
    if (version <= kLastEffectsVersion && !EffectsToProcesses(operation, processes)) return;
    if (version <= kLastUnsplitVersion) SplitDisturbances(processes);
    MoveCoefficients(operation, processes);
}
