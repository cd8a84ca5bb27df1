// The owner-chain look-ups of the stormwater module and the role of a design. A design's role
// follows from the parameter that holds it, never from its title: a design file that its user
// names like a site-limitations design stays a design file.
#include "science/stormwater/zt_objects.h"

#include <cstring>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"

namespace {

constexpr int kFindOrCreate = 3;
constexpr const char* kMainDesignPtr = "ZT_INFIL_MAIN_DESIGN_OBJ_PTR";

bool IsDesign(CSubObj* object) { return CSubObj::IsType(object, kZtDesignType); }

/// The main-design pointer of a design, found or created and brought to its one entry, without
/// recording the read: the look-ups write it themselves.
CAttr* MainDesignPtr(CSubObj* design) {
    CAttr* pointer = GetParamEx(kMainDesignPtr, design, kFindOrCreate);
    if (pointer && pointer->GetCount() != pointer->GetSize()) pointer->OnSizeChanged(4);
    return pointer;
}

/// Stores the main design in the pointer's first entry (the target's bag of referring
/// pointers and the holding parameter kept by the pointer's own entry operation).
void StoreMainDesign(CAttr* pointer, CSubObj* main) {
    if (pointer && pointer->GetCount() >= 1 && pointer->GetLoadedObj(0) != main) pointer->SetEntryObj(0, main);
}

/// Step 1 of the search: the design at the top of the object's design tree.
CSubObj* TopDesign(CSubObj* object) {
    CSubObj* current = object;
    for (int step = 0; current && step < kZtOwnerChainBound; ++step) {
        const ZtRole role = ZtDesignRole(current);
        if (role == ZtRole::Main || role == ZtRole::SiteLimitations || role == ZtRole::StandAlone) return current;
        current = ZtOwner(current);
    }
    return nullptr;
}

/// Step 2: the main design already stored, when it still answers; STAR test copies keep
/// theirs even under the empty name.
CSubObj* StoredMainDesign(CSubObj* top) {
    CSubObj* stored = ZtFirstEntryObj(MainDesignPtr(top));
    if (!IsDesign(stored)) return nullptr;
    const std::string name = CSubObj::GetFilename(stored);
    if (!name.empty() && name != "#ENTRY_NULL") return stored;
    return stored->GetTitle().find("STAR") != std::string::npos ? stored : nullptr;
}

/// The default controls file when it is open or stored; none otherwise (the file system would
/// make a fresh one, and a design would then run on controls nobody entered).
CSubObj* StoredDefaultControls(CSubObj* object) {
    CObjType* type = object->CatalogObjType(kZtControlType);
    CFileSys* files = object->CoreFiles();
    if (!type || !files) return nullptr;
    const std::string name = type->GetDefaultFile();
    if (!object->CoreFindOpenFile(name) && !object->CoreIsStoredObject(name)) return nullptr;
    return files->OpenDefaultFile(kZtControlType);
}

}  // namespace

ZtRole ZtDesignRole(CSubObj* design) {
    if (!IsDesign(design)) return ZtRole::NotADesign;
    CAttr* holder = design->GetOwnerAttr();
    if (!holder) return ZtRole::StandAlone;
    const std::string& name = holder->GetName();
    if (name == "ZT_SITE_MAIN_DESIGN_OBJ_PTR") return ZtRole::Main;
    if (name == "ZT_SITE_LIMITATIONS_DESIGN_OBJ_PTR") return ZtRole::SiteLimitations;
    return ZtRole::Embedded;
}

CSubObj* ZtOwner(CSubObj* object) {
    if (!object) return nullptr;
    if (auto* owner = dynamic_cast<CSubObj*>(object->GetOwner())) return owner;
    CAttr* holder = object->GetOwnerAttr();
    CSubObj* holderOwner = holder ? holder->GetOwnerObj() : nullptr;
    return holderOwner && holderOwner->IsAlive() ? holderOwner : nullptr;
}

CSubObj* ZtFindInfilObj(CSubObj* object) {
    CSubObj* current = object;
    for (int visited = 0; current && visited < kZtOwnerChainBound; ++visited) {
        if (IsDesign(current)) return current;
        if (CSubObj::IsTopLevelComplete(current)) return nullptr;
        current = ZtOwner(current);
    }
    return nullptr;
}

CSubObj* ZtFindParentInfilObj(CSubObj* object) {
    if (!object || CSubObj::IsTopLevelComplete(object)) return nullptr;
    CSubObj* current = ZtOwner(object);
    for (int visited = 0; current && visited < kZtOwnerChainBound; ++visited) {
        if (IsDesign(current)) return current;
        if (CSubObj::IsTopLevelComplete(current)) return nullptr;
        current = ZtOwner(current);
    }
    return nullptr;
}

CSubObj* ZtFindSiteObj(CSubObj* object) {
    if (!object) return nullptr;
    if (IsDesign(object)) {
        CAttr* site = GetParam("ZT_INFIL_SITE_OBJ_PTR", object);
        const std::string text = site && site->GetCount() > 0 ? site->GetStr(0) : std::string();
        if (text.find("ENTRY_NONE") == std::string::npos) {
            CSubObj* named = ZtFirstEntryObj(site);
            if (CSubObj::IsType(named, kZtSiteType)) return named;
        }
    }
    CSubObj* top = object;
    for (int step = 0; step < kZtOwnerChainBound; ++step) {
        CSubObj* owner = ZtOwner(top);
        if (!owner) break;
        top = owner;
    }
    return CSubObj::IsType(top, kZtSiteType) ? top : nullptr;
}

CSubObj* ZtFindSiteDesign(CSubObj* object) {
    CSubObj* top = TopDesign(object);
    if (!top) return nullptr;
    if (CSubObj* stored = StoredMainDesign(top)) return stored;

    CSubObj* result = top;
    CSubObj* owner = ZtOwner(top);
    for (int step = 0; owner && step < kZtOwnerChainBound; ++step) {
        if (CSubObj* above = ZtFindSiteDesign(owner)) {
            result = above;
            break;
        }
        if (IsDesign(owner)) result = owner;
        owner = ZtOwner(owner);
    }
    CAttr* pointer = MainDesignPtr(top);
    StoreMainDesign(pointer, result);
    return pointer ? ZtFirstEntryObj(pointer) : result;
}

void ZtLinkMainDesign(CSubObj* object, CSubObj* design) {
    CAttr* pointer = IsDesign(design) ? MainDesignPtr(design) : nullptr;
    if (!pointer) return;
    if (IsDesign(pointer->GetLoadedObj(0))) return;
    StoreMainDesign(pointer, ZtFindSiteDesign(object));
}

CSubObj* ZtGetControlStormObj(CSubObj* object) {
    if (!object) return nullptr;
    const char* controlPtr = IsDesign(object)                          ? "ZT_INFIL_CNTRL_OBJ_PTR"
                             : CSubObj::IsType(object, kZtSiteType)    ? "ZT_SITE_CNTRL_OBJ_PTR"
                                                                       : nullptr;
    CSubObj* control = controlPtr ? ZtFirstEntryObj(GetParam(controlPtr, object)) : nullptr;
    if (!CSubObj::IsType(control, kZtControlType)) control = StoredDefaultControls(object);
    if (!CSubObj::IsType(control, kZtControlType)) return nullptr;
    CSubObj* storm = ZtFirstEntryObj(GetParam("ZT_RRAT_STORM_OBJ_PTR", control));
    return CSubObj::IsType(storm, kZtStormType) ? storm : nullptr;
}

CSubObj* ZtFirstEntryObj(CAttr* pointer) {
    if (!pointer || pointer->GetCount() < 1) return nullptr;
    return pointer->GetObj(0);
}

std::string ZtChoiceAt(const char* name, CSubObj* object, int index) {
    CAttr* attr = object ? GetParam(name, object) : nullptr;
    if (!attr || index < 0 || index >= attr->GetCount()) return {};
    const std::string text = attr->GetStr(index);
    if (attr->HasChoiceText(text.c_str())) return text;
    return attr->GetListing() ? attr->GetListing()->GetDefaultChoice() : std::string();
}
