// The road of one edit inside an attribute: validation, growing the root by an undoable
// resize, the store, the undoable store command, the queuing of the readers and the
// interlock; with the base checks of values and units and the setters built on SetStr.
#include <cstring>

#include "app/attr_commands.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/attr_links.h"
#include "framework/catalog/units.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"

namespace {

constexpr size_t kMaxValueLength = 2048;
/// Options of edit refusals: logged, made the function API's last error, not shown; with
/// the assert bit for a bad index.
constexpr int kRefusal = 0x11;
constexpr int kRefusalAssert = 0x13;

bool IsTemplateUnit(const char* unit) { return !unit || !*unit || std::strcmp(unit, "#U_TEMPLATE") == 0; }

}  // namespace

int CAttr::DoCmdSetStr(const char* text, int index, int flags, int variant, const char* unit) {
    CAttrUpdateLock lock;
    CAttrLinks& links = AttrLinks();
    links.SetLastEdit(m_name, index);
    int resolved = ResolveIndex(index);
    CAttr* target = ResolveAttr(index, 3);
    if (!target || !text) return -1;
    if (!target->CanUserEdit()) {
        AppMessageBox("MB_BAD_USER_CANNOT_EDIT", target->GetName().c_str(), "", kRefusal, 0);
        return -1;
    }
    if (index == GetCount()) {
        CAttr* root = target->m_dims.root[0] ? target->m_dims.root[0] : target;
        if (UserCmdResizeDim(root, "", index, false) != 1) return -1;
    }
    if (index < 0 || index >= GetCount()) {
        AppMessageBox("MB_BAD_INDEX_BEING_SET", target->GetName().c_str(), std::to_string(index).c_str(),
                      kRefusalAssert, 0);
        return -1;
    }
    SetCurIndex(index, 0, 1);
    if (target != this) target->SetCurIndex(resolved, 0, 1);
    std::string oldText = target->GetStr(resolved);
    int mode = (flags & 6) == 2 ? 2 : 6;
    if (!target->IsValidValue(text, resolved, mode, unit)) {
        AppMessageBox("MB_BAD_VALUE_BEING_SET", target->GetName().c_str(), text, kRefusal, 0);
        return -1;
    }
    if (oldText != text) OnUserValue(index);
    links.ActivateObj(GetOwnerObj());
    if (!target->IsValidUnit(unit)) return 0;
    std::string storeUnit = IsTemplateUnit(unit) ? target->GetTemplateUnit() : std::string(unit);
    if (variant == -2) variant = target->GetVariant(-1);
    int result = SetStr(text, index, 0, variant, storeUnit.c_str());
    if (result != 1) return result;
    if (flags & 1) {
        auto* command = new CCmdStore(this, oldText, text, index);
        if (links.Commands().AddToGroup(command))
            command->WriteLog(3);
        else
            delete command;
    }
    target->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
    target->RunInterlockFn();
    return result;
}

int CAttr::SetStrAt(CAttr* attr, const char* text, int index, int flags, int variant, const char* unit) {
    if (!attr) return -1;
    CAttrUpdateLock lock;
    if (index < 0) index = attr->GetCurIndex(0) + attr->GetCurIndex(1) * attr->m_dims.GetSize(0);
    return attr->DoCmdSetStr(text, index, flags, variant, unit);
}

bool CAttr::IsValidValue(const char* text, int index, int flags, const char*) {
    if (!text || !m_listing || std::strlen(text) > kMaxValueLength) return false;
    if (m_defaultDepth > 0) return true;
    return AttrLinks().CallValidate(m_listing, this, text, index, flags) != 0;
}

bool CAttr::IsValidUnit(const char* unit) {
    if (IsTemplateUnit(unit) || std::strcmp(unit, "#U_CATALOG") == 0) return true;
    const CUnit* asked = Units().Find(unit);
    const CUnit* none = Units().Find("U_NONE");
    if (asked && none && asked->dimension == none->dimension) return true;
    const CUnit* catalog = Units().Find(GetCatalogUnit());
    bool sameDimension = asked && catalog ? asked->dimension == catalog->dimension : !asked && !catalog;
    if (sameDimension) return true;
    AppMessageBox("MB_BAD_UNITS_ASKED_FOR_IN_GET", nullptr, nullptr, 0, 0);
    return false;
}

bool CAttr::EngineBusy() const { return AttrLinks().EngineBusy(); }

void CAttr::SetToDefault(int index, int row) {
    CAttrLinks& links = AttrLinks();
    std::string text = m_listing ? links.ListingDefaultText(m_listing) : std::string();
    std::string unit = GetCatalogUnit();
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(m_defaultDepth);
    if (index == -1)
        SetAllStr(this, text.c_str(), kVariantInterval, unit.c_str());
    else
        SetStr(text.c_str(), index, row, kVariantInterval, unit.c_str());
    m_custom = 0;
}

int CAttr::SetAllStr(CAttr* attr, const char* text, int variant, const char* unit) {
    if (!attr) return 0;
    int result = 0;
    for (int i = 0; i < attr->GetCount(); ++i) result |= attr->SetStr(text, i, 0, variant, unit);
    return result;
}

int CAttr::SetAllFloat(CAttr* attr, double value, const char* unit) {
    if (!attr) return 0;
    int result = 0;
    for (int i = 0; i < attr->GetCount(); ++i) result |= attr->SetFloat(value, i, 0, kVariantInterval, unit);
    return result;
}
