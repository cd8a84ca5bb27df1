// The shared reads of the index functions.
#include "science/indices/index_params.h"

#include <algorithm>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/common/day_columns.h"
#include "science/common/finite_guard.h"
#include "science/common/outputs.h"
#include "science/common/values.h"

// Gives the index functions their inputs as plain numbers or text and takes their results back as
// one-value outputs. The reads turn a null object into 0 or an empty text, so a caller cannot tell
// a missing number from a real 0.
CSubObj* OwnerSlope(CSubObj* sub) {
    CSubObj* owner = sub ? dynamic_cast<CSubObj*>(sub->GetOwner()) : nullptr;
    return CSubObj::IsType(owner, "SLOPE") ? owner : nullptr;
}

double InputValue(CSubObj* object, const char* name, const char* unit) {
    return object ? ValueOr(GetParam(name, object), 0, unit, 0) : 0;
}

std::string InputChoice(CSubObj* object, const char* name) { return object ? GetParamStr(name, object, 0) : ""; }

int StoreOutput(const char* name, double value, const char* unit) { return StoreOutputValue(FnOutput(name), value, unit); }

int StoreOutputValue(CAttr* out, double value, const char* unit) {
    if (!out) return 0;
    CFiniteGuard finite;
    // The value passes the guard before the store, and the report follows, naming the output's
    // listing.
    const int result = WriteValues(out, {finite(value)}, unit);
    finite.Report("MB_INDEX_VALUE_NOT_FINITE", out->GetListing() ? out->GetListing()->GetName().c_str() : "");
    return result;
}

int StoreOutputChoice(const char* name, const char* text) {
    CAttr* out = FnOutput(name);
    // A negative result of SetStr becomes 0, so the caller sees it as unchanged.
    return out ? std::max(0, out->SetStr(text, 0, 0, kVariantInterval, nullptr)) : 0;
}
