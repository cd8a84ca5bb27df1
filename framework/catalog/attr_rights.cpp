// Whether the user may edit a parameter: the general rule (listing, access levels, editable
// flag, read-only database) and the override rules for managements and soils opened from a
// slope or worksheet whose own choice overrides their value.
#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/file_obj.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"

namespace {

constexpr int kAccessParam = 0;
constexpr int kAccessObjType = 8;
/// Lookups of the override rules: find only, quietly.
constexpr int kFindQuietly = GA_FIND_ONLY | GA_QUIET;

/// A parameter chosen on a slope (or on a worksheet's alternative) that overrides a
/// parameter of the managements or soils the slope points to.
struct OverrideRule {
    const char* onSlope;
    const char* onWorksheet;  ///< null: the rule has no worksheet form
    const char* dependent;
    bool onSoils;  ///< the dependent lives on the soils, else on the managements
};

constexpr OverrideRule kOverrideRules[] = {
    {"SLOPE_YIELD_INPUTS_PTR", "WORK_ALT_SLOPE_YIELD_INPUTS_PTR", "MAN_OP_VEG_NUM_HARV_UNITS", false},
    {"SLOPE_RES_INPUTS_PTR", "WORK_ALT_SLOPE_RES_INPUTS_PTR", "RES_ADDED", false},
    {"MAN_ROTATION_CHOICE", "WORK_ALT_ROTATION_CHOICE", "MAN_BASE_ROTATION_CHOICE", false},
    {"MAN_DURATION", nullptr, "DURATION_IN_MAN", false},
    {"SLOPE_ROCK_COVER_INPUTS_PTR", "WORK_ALT_SLOPE_ROCK_COVER_INPUTS_PTR", "ROCK_COVER", true},
    {"SIMPLE_ROCK_COVER", "WORK_ALT_SLOPE_SIMPLE_ROCK_COVER", "ROCK_COVER", true},
};

CAttr* FindParam(CSubObj* object, const char* name) { return object ? object->GetAttr(name, kFindQuietly) : nullptr; }

/// The objects at every index of a pointer parameter (only the first with firstOnly).
void AddObjectsOf(CSubObj* holder, const char* pointer, bool firstOnly, RArray<CSubObj*>& out) {
    CAttr* attr = FindParam(holder, pointer);
    if (!attr) return;
    for (int i = 0, count = attr->GetCount(); i < count && !(firstOnly && i > 0); ++i)
        if (CSubObj* object = attr->GetObj(i)) out.Add(object);
}

/// A controlling parameter asked about: its dependents on the objects it points to lose
/// their editable flag for good.
void LockDependents(CAttr* attr, CSubObj* owner) {
    for (const OverrideRule& rule : kOverrideRules) {
        CSubObj* slope = nullptr;
        if (owner->GetName() == "SLOPE" && attr->GetName() == rule.onSlope) {
            slope = owner;
        } else if (owner->GetName() == "WORKSHEET" && rule.onWorksheet && attr->GetName() == rule.onWorksheet) {
            CAttr* slopePtr = FindParam(owner, "WORK_ALT_SLOPE_PTR");
            slope = slopePtr ? slopePtr->GetObj(0) : nullptr;
        }
        if (!slope) continue;
        RArray<CSubObj*> objects;
        if (rule.onSoils) {
            AddObjectsOf(slope, "SOIL_PTR", false, objects);
        } else {
            AddObjectsOf(slope, "MAN_PTR", false, objects);
            AddObjectsOf(slope, "MAN_BASE_PTR", true, objects);
        }
        for (CSubObj* object : objects)
            if (CAttr* dependent = FindParam(object, rule.dependent)) dependent->SetEditable(false);
    }
}

enum class Override { kUndecided, kRefused };

/// A dependent parameter of a file opened from a slope or worksheet whose controlling
/// parameter is shown is refused.
Override CheckDependent(CAttr* attr) {
    bool isDependent = false;
    for (const OverrideRule& rule : kOverrideRules) isDependent = isDependent || attr->GetName() == rule.dependent;
    if (!isDependent) return Override::kUndecided;
    CSubObj* file = attr->GetFile();
    if (!file) return Override::kRefused;
    std::string openerName = file->GetOpenedFromName();
    if (openerName.empty()) return Override::kUndecided;
    CSubObj* opener = attr->CoreFindOpenFile(openerName);
    if (!opener) return Override::kRefused;
    bool bySlope = opener->GetName() == "SLOPE";
    if (!bySlope && opener->GetName() != "WORKSHEET") return Override::kUndecided;
    for (const OverrideRule& rule : kOverrideRules) {
        if (attr->GetName() != rule.dependent) continue;
        const char* controlling = bySlope ? rule.onSlope : rule.onWorksheet;
        if (!controlling) continue;
        CAttr* control = FindParam(opener, controlling);
        if (control && control->IsShown()) return Override::kRefused;
    }
    return Override::kUndecided;
}

}  // namespace

bool CAttr::CanUserEdit() {
    CSubObj* owner = GetOwnerObj();
    if (AccessLevelOf("GUI_OVERRIDE_BASE", kAccessParam) < 2) {
        if (owner) LockDependents(this, owner);
        if (CheckDependent(this) == Override::kRefused) return false;
    }
    CSubObj* file = GetFile();
    if (file && !FileIsClone(file) && CoreDatabaseReadOnly()) return false;
    if (!m_listing || (m_listing->flags & ACF_NO_USER_EDIT)) return false;
    if (IsSet(ASF_CREATED_ON_DEMAND) || !m_editable) return false;
    if (owner && AccessLevelOf(owner->GetName(), kAccessObjType) <= 1) return false;
    return AccessLevelOf(m_name, kAccessParam) > 1;
}

bool CAttr::CanUserEditIndex(int index) { return index >= -1 && index < GetCount() && CanUserEdit(); }

bool CAttr::CanUserResize() {
    return m_listing && m_listing->CanUserSize() && CanUserEdit();
}

bool CAttr::CanUserChangeFn(bool strict) {
    if (!m_listing) return false;
    int allowed = m_listing->FnNames().GetSize();
    if (allowed == 0) return false;
    if (allowed == 1 && IsCalcFnConcur()) return false;
    if (!CanUserEdit()) return false;
    return !(strict && allowed == 1 && !m_fnName.empty());
}

bool CAttr::CanFileSave(int index) {
    if (index < 0 || index >= GetCount()) return false;
    CAttr* target = ResolveAttr(index, 3);
    int resolved = ResolveIndex(index);
    CListing* listing = target ? target->GetListing() : nullptr;
    if (!listing) return false;
    int kind = listing->kind;
    if (kind != KIND_OBR && kind != KIND_SBR) return false;
    if (listing->flags & ACF_ALLOW_INTERNAL) {
        std::string name = target->GetStr(resolved);
        if (StrEqualNoCase(name, "#ENTRY_INTERNAL")) name = target->GetName() + ":INTERNAL";
        if (CatalogListing(name)) {
            CSubObj* owner = GetOwnerObj();
            CAttr* internal = owner ? owner->GetAttr(name.c_str(), GA_BOUND) : nullptr;
            return internal && internal->CanFileSave(resolved);
        }
    }
    CSubObj* object = target->GetObj(resolved);
    if (!object) return false;
    if (kind == KIND_OBR && !(object->IsFile() && FileIsTemporary(object->GetFile()))) return false;
    const CObjType* type = CatalogObjType(object->GetName());
    return type && type->HasFlags(OBJT_ISFILE) && !(type->GetFlags() & OBJT_NOSAVE);
}
