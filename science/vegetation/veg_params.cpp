// The parameter reads of the vegetation object's calculation functions.
#include "science/vegetation/veg_params.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"

double VegInputValue(const char* name, CSubObj* object, const char* unit) {
    return object ? GetParamFloat(name, object, 0, 0, kVariantInterval, unit) : 0;
}

double VegPlainValue(CSubObj* object, const char* name, const char* unit) {
    CAttr* attr = object ? GetParamEx(name, object, GA_CREATE | GA_BOUND) : nullptr;
    return attr && attr->GetCount() > 0 ? attr->GetFloat(0, 0, kVariantInterval, unit) : 0;
}

CSubObj* VegOwnerOf(CSubObj* object) {
    if (!object) return nullptr;
    auto* owner = dynamic_cast<CSubObj*>(object->GetOwner());
    return owner && CSubObj::IsLive(owner) ? owner : object->GetFile();
}
