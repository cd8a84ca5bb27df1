// The look-up of the running function's outputs and the announcement of outside changes.
#include "science/common/outputs.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"

CAttr* FnOutput(const char* name, CSubObj* object) {
    CAttr* attr = GetOutputParam(name);
    // The object is asked only after the running function had no output of that name, so during a
    // run the function's own output wins over the object's parameter.
    if (!attr && object) attr = object->GetAttr(name, GA_CREATE | GA_BOUND);
    if (!attr) AppMessageBox(kParamNotFoundMessage, name);
    return attr;
}

CAttr* SizedOutput(const char* name, CSubObj* object) {
    CAttr* attr = FnOutput(name, object);
    // A count already equal to the size leaves the attribute untouched.
    if (attr && attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
    return attr;
}

void AnnounceChange(CAttr* attr) {
    if (!attr) return;
    // The readers are queued before the change is told.
    attr->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    attr->Changed(0);
}
