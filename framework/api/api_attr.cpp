// The attribute entries of the function API: the client's store of a typed text, which
// refuses the texts a client may not type, and the wrappers of the edit-rights questions.
#include <cstring>
#include <string>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/core/engine.h"
#include "framework/util/text_helpers.h"

namespace {

/// Runs a question on a live attribute; failure for any other handle or an exception.
template <class Work>
int AttrEntry(const char* entry, CAttr* attr, int failure, Work&& work) noexcept {
    // The template adds the liveness test to ApiGuard, so the entries below pass just their
    // question and the value that stands for failure.
    return ApiGuard<int>(
        entry, failure,
        [&] {
            // The handle is tested before the work runs, so the lambdas below may dereference attr
            // without a check of their own. A refused handle gives the failure value, and no error
            // text is added here.
            return CAttr::IsLiveHandle(attr) ? work() : failure;
        },
        [&] { return "exception for attribute " + ApiHandleText(attr) + "."; });
}

}  // namespace

int AttrSetStr(CAttr* attr, const char* text, int index, int variant, const char* unit) {
    return AttrEntry("AttrSetStr", attr, -1, [&] {
        // This compare is exact, so 'nan' is not caught here and goes on to SetStrAt. A null text
        // skips both refusals and is passed on as it is.
        if (text && std::strcmp(text, "NaN") == 0) {
            ApiFail("CAttr::DoCmdSetStr", "'NaN' cannot be set through the API.");
            return -1;
        }
        // Case is ignored here, so '#entry_custom' is refused as well.
        if (text && StrEqualNoCase(text, "#ENTRY_CUSTOM")) {
            ApiFail("CAttr::DoCmdSetStr", "'#ENTRY_CUSTOM' cannot be set through the API.");
            return -1;
        }
        // The resolved unit needs a named string, because SetStrAt receives its c_str() and the
        // buffer must live until that call returns.
        const std::string resolved = ApiResolveUnit(*attr, unit);
        return CAttr::SetStrAt(attr, text, index, 1, ApiResolveVariant(*attr, variant), resolved.c_str());
    });
}

int AttrGetFlatIndex(CAttr* attr, int col, int row) {
    return AttrEntry("AttrGetFlatIndex", attr, 0, [&] { return attr->FlatIndex(col, row); });
}

int AttrCanUserEdit(CAttr* attr) {
    return AttrEntry("AttrCanUserEdit", attr, 0, [&] { return attr->CanUserEdit() ? 1 : 0; });
}

int AttrCanUserEditIndex(CAttr* attr, int index) {
    return AttrEntry("AttrCanUserEditIndex", attr, 0, [&] { return attr->CanUserEditIndex(index) ? 1 : 0; });
}

int AttrCanUserChangeFn(CAttr* attr, int strict) {
    // Any nonzero strict counts as true.
    return AttrEntry("AttrCanUserChangeFn", attr, 0, [&] { return attr->CanUserChangeFn(strict != 0) ? 1 : 0; });
}

int AttrCanUserResize(CAttr* attr) {
    return AttrEntry("AttrCanUserResize", attr, 0, [&] { return attr->CanUserResize() ? 1 : 0; });
}

int AttrIsValidValue(CAttr* attr, const char* text, int index, int flags) {
    return AttrEntry("AttrIsValidValue", attr, 0, [&] { return attr->IsValidValue(text, index, flags) ? 1 : 0; });
}

int AttrAddVisual(CAttr* attr, void* visual) {
    return AttrEntry("AttrAddVisual", attr, 0, [&] {
        // A null visual or a locked engine gives 0 and links nothing. Without a core engine the
        // lock test is skipped.
        if (!visual || (attr->CoreEngine() && attr->CoreEngine()->IsLocked())) return 0;
        // The interface links only a visual of its own (one with a window).
        auto* linked = static_cast<CVisualBase*>(visual);
        attr->AddVisual(linked);
        // The result is read back from the referrer list: 1 means the visual is in it after the
        // call, whether newly added or there before.
        for (CVisualBase* known : attr->Referrers().visuals)
            if (known == linked) return 1;
        return 0;
    });
}

int AttrRemoveVisual(CAttr* attr, void* visual) {
    return AttrEntry("AttrRemoveVisual", attr, 0, [&] {
        // Unlike AttrAddVisual, nothing is read back: a live attribute gives 1 once RemoveVisual
        // has returned.
        attr->RemoveVisual(static_cast<CVisualBase*>(visual));
        return 1;
    });
}

int AttrCanFileSave(CAttr* attr, int index) {
    return AttrEntry("AttrCanFileSave", attr, 0, [&] { return attr->CanFileSave(index) ? 1 : 0; });
}

int AttrIsRemote(CAttr* attr) {
    return AttrEntry("AttrIsRemote", attr, 0, [&] { return attr->IsRemote() ? 1 : 0; });
}

int AttrIsInterlocked(CAttr* attr) {
    return AttrEntry("AttrIsInterlocked", attr, 0, [&] { return attr->IsInterlocked() ? 1 : 0; });
}
