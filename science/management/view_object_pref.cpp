// The installed look-up of the object preference of the view that shows an object.
#include "science/management/view_object_pref.h"

#include "framework/core/sub_obj.h"

namespace {
ViewObjectPrefFn& Installed() {
    static ViewObjectPrefFn fn = nullptr;
    return fn;
}
}  // namespace

void ViewObjectPrefInstall(ViewObjectPrefFn fn) { Installed() = fn; }

CObjectPref* ViewObjectPrefOf(CSubObj* object) {
    ViewObjectPrefFn fn = Installed();
    if (!fn || !object) return nullptr;
    if (CObjectPref* pref = fn(object)) return pref;
    auto* owner = dynamic_cast<CSubObj*>(object->GetOwner());
    return owner ? fn(owner) : nullptr;
}
