// PerennOutput.
#include "science/vegetation/perennial/perenn_output.h"

#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"

CAttr* PerennOutput(const char* name, CSubObj* object) {
    CAttr* attr = GetOutputParam(name);
    if (!attr && object) attr = object->GetAttr(name, GA_CREATE | GA_BOUND);
    if (!attr) AppMessageBox(kParamNotFoundMessage, name);
    return attr;
}
