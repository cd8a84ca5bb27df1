// The no-value stores and the once-shown message of the stormwater failure rule.
#include "science/stormwater/zt_failures.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/listing.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"

// Fills an output with the no value that suits its listing's kind, and shows a message with the
// object's name and row number, so that a calculation can carry on after a state it cannot
// compute.
int ZtStoreNoValue(CAttr* output) {
    const CListing* listing = output ? output->GetListing() : nullptr;
    if (!listing) return 0;
    switch (listing->kind) {
        case KIND_FLT:  // integers too: their no value -1.0e8 reads as -100000000
        case KIND_DTE:
            return CAttr::SetAllFloat(output, kNoValueFloat, "");
        case KIND_BOL:
            return CAttr::SetAllInt(output, kNoValueInt);
        case KIND_STR:
        case KIND_LST:
        case KIND_OBR:
            return CAttr::SetAllStr(output, "", kVariantInterval, "");
        default:
            return 0;
    }
}

// The name and the row text are the arguments the once-only rule compares, so areas 1 and 2 of one
// object each get their message, while a repeat for area 1 stays quiet.
void ZtShowStateOnce(const char* key, CSubObj* object, int number) {
    std::string name = CSubObj::GetFilename(object);
    if (name.empty() && object) name = object->GetTitle();
    const std::string row = number >= 1 ? std::to_string(number) : std::string();
    AppMessageBox(key, name.c_str(), row.c_str(), MSG_ONCE_PER_ARGS, 0);
}
