// Which rows of a management take a typed residue amount.
#include "science/management/man_res_added.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/common/values.h"
#include "science/management/operation.h"

// Gives 1 to accept and 0 to refuse. The operation is found through the attribute's owner and its
// OP_PTR row; if the owner, operation or process list is missing, the refusal is silent.
int ValResAdded(CAttr* attr, const char* text, int row, int) {
    CSubObj* management = attr ? attr->GetOwnerObj() : nullptr;
    CSubObj* operation = management ? ObjectAt(GetParamEx("OP_PTR", management, 3), row) : nullptr;
    CAttr* processes = operation ? GetParamEx(kOpProcessPtr, operation, 3) : nullptr;
    if (!processes) return 0;
    // One matching process is enough, and the typed text is then accepted without being parsed, so
    // a negative amount passes here too.
    for (const char* kind : {kProcessAddOtherRes, kProcessFlattenRes, kProcessRemoveRes, kProcessBiomassRemoval})
        if (processes->FindChoice(kind) >= 0) return 1;
    if (CAttr::TextToFloat(attr, text, row, "U_POUND_P_AC") < 0) return 1;
    AppMessageBox("MB_CANNOT_EDIT_RES_ADDED", "", "", 0, 0);
    return 0;
}

ORVIX_REGISTER_FN(ValResAdded);
