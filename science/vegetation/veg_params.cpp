// The owner look-up of the vegetation's sub-objects.
#include "science/vegetation/veg_params.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"

CSubObj* VegOwnerOf(CSubObj* object) {
    if (!object) return nullptr;
    auto* owner = dynamic_cast<CSubObj*>(object->GetOwner());
    // An owner that is not a CSubObj comes out of the cast as null and falls back to the file, as
    // one no longer live does.
    return owner && CSubObj::IsLive(owner) ? owner : object->GetFile();
}
