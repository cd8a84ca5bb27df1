// The two look-up modes of the simulation's shared operations.
#include "science/simulation/sim_params.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"

CAttr* ParamIn(const char* name, CSubObj* object, bool record) {
    if (!object) return nullptr;
    return record ? GetParam(name, object) : GetParamEx(name, object, kGetParamFlags);
}

std::string ChoiceIn(const char* name, CSubObj* object, bool record, int index) {
    if (!object) return {};
    if (record) return GetParamStr(name, object, index);
    CAttr* attr = ParamIn(name, object, false);
    if (!attr) return {};
    std::string text = attr->GetStr(index);
    if (attr->IsValidValue(text.c_str(), index, 0) || !attr->GetListing()) return text;
    return attr->GetListing()->GetDefaultChoice();
}

CSubObj* HeldObj(CAttr* pointer) {
    if (!pointer) return nullptr;
    if (auto* subs = dynamic_cast<CSubPtrAttr*>(pointer)) return subs->GetLoadedObj(0);
    return pointer->GetObj(0);
}

CSubObj* NamedObj(CAttr* pointer) {
    if (!pointer || pointer->GetCount() < 1) return nullptr;
    const std::string text = pointer->GetStr(0);
    return text.empty() || IsNoneOrNull(text) ? nullptr : pointer->GetObj(0);
}

CSubObj* ValidOwner(CSubObj* object) {
    auto* owner = object ? dynamic_cast<CSubObj*>(object->GetOwner()) : nullptr;
    return CSubObj::IsLive(owner) && !owner->IsDestroying() ? owner : nullptr;
}

bool IsNoneOrNull(const std::string& name) {
    return StrEqualNoCase(name, "#ENTRY_NONE") || StrEqualNoCase(name, "#ENTRY_NULL");
}
