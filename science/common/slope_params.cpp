// Parameter access that the slope science shares.
#include "science/common/slope_params.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"

// Looks parameters up unrecorded, marks written inputs as custom and replaces unknown choice
// texts. The functions accept a null attribute, so a failed look-up can be passed straight on.
CAttr* UnrecordedParam(CSubObj* object, const char* name) {
    return object ? GetParamEx(name, object, GA_CREATE | GA_BOUND) : nullptr;
}

void KeepAsInput(CAttr* attr) {
    if (attr && attr->GetCalcFnName().empty()) attr->SetCustom(true);
}

std::string ChoiceOrDefault(CAttr* attr, int index) {
    if (!attr) return {};
    const std::string text = attr->GetStr(index);
    // Without a listing there is no default, so the text returns unchecked.
    if (attr->FindChoice(text.c_str()) >= 0 || !attr->GetListing()) return text;
    return attr->GetListing()->GetDefaultChoice();
}
