// Which parameters an object's view shows: the visual-preference test and the resolution of
// a folder's preferences into the attributes the view needs.
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/core/folder.h"
#include "framework/database/accesses.h"
#include "framework/util/notify.h"

namespace {

/// NeedToDisplayVisual flags.
constexpr unsigned kSkipTypeTest = 0x80000000u;
// Treats the object as if IsTopLevelComplete held, so a preference without VPF_SHOWN_WHEN_NEEDED
// is shown.
constexpr unsigned kCountAsUnreferenced = 0x40000000u;
// Set on the nested call for an interlock's parameters, so the search goes one level deep and two
// interlocks naming each other cannot recurse forever.
constexpr unsigned kNoInterlock = 0x8000000u;
/// The referenced questions: through the readers' outputs, and also their shown visuals.
constexpr uint32_t kReferencedByOutputs = 0x20000000u;
constexpr uint32_t kReferencedOrShown = 0x30000000u;
/// Dependency bits of a parameter that a function writes.
constexpr unsigned kWrittenDeps[] = {5, 7};

// The folder comes back in request.answer; the return value of CoreNotify is not used.
CFolder* ViewFolder(const CSubObj& object, int code) {
    NotifyVisual request;
    request.view = object.GetView();
    object.CoreNotify(code, &request);
    return static_cast<CFolder*>(request.answer);
}

// The whole dependency value must equal 5 or 7; a null function writes nothing.
bool WrittenBy(const CFnListing* fn, const std::string& param) {
    if (!fn) return false;
    const unsigned deps = fn->GetDep(param);
    for (unsigned written : kWrittenDeps)
        if (deps == written) return true;
    return false;
}

}  // namespace

// The first folder takes precedence: the current folder is asked only when the first gives no
// folder or no preference.
CVisualPref* CSubObj::FindViewVisualPref(const char* name, int flags) const {
    if (!m_view || !name) return nullptr;
    for (int code : {NOTIFY_VIEW_FIRST_FOLDER, NOTIFY_VIEW_CURRENT_FOLDER})
        if (CFolder* folder = ViewFolder(*this, code))
            if (CVisualPref* pref = folder->FindVisualPref(name, flags)) return pref;
    return nullptr;
}

// The early tests can only refuse, and they outrank even VPF_ALWAYS_SHOWN. After them any single
// reason is enough, with the interlock tried last.
bool CSubObj::NeedToDisplayVisual(const CVisualPref* pref, const char* name, int flags) {
    const unsigned how = static_cast<unsigned>(flags);
    if (!pref || !name) return false;
    const char* stripped = StripRemoteNamePrefix(name);
    if (AccessesGetLevel(stripped ? stripped : name, 0) < 1) return false;
    CListing* listing = CatalogListing(name);
    if (!listing || GetAttr(name, GA_ASK_OWNER | GA_QUIET | GA_NO_BIND)) return false;
    if (!(how & kSkipTypeTest) && !ParamBelongsToType(name, m_name, nullptr) && !listing->HasObjType("CONSTANTS"))
        return false;

    // Blocks two reasons only, the unreferenced object and the calculation function; a reference
    // or an interlock still shows the parameter.
    const bool onlyWhenNeeded = pref->Flags & VPF_SHOWN_WHEN_NEEDED;
    if (pref->Flags & VPF_ALWAYS_SHOWN) return true;
    if (((how & kCountAsUnreferenced) || IsTopLevelComplete(this)) && !onlyWhenNeeded) return true;
    if (pref->IsAlwaysShownKind()) return true;

    if (CAttr* attr = GetAttr(name, GA_BOUND)) {
        // Once the view is closed, visuals shown by readers no longer count as references, only
        // their outputs do.
        if (attr->IsReferenced(m_viewClosed ? kReferencedByOutputs : kReferencedOrShown)) return true;
        if (!attr->GetCalcFnName().empty() && !onlyWhenNeeded) return true;
    }

    if (listing->interlockName.empty() || !m_view || (how & kNoInterlock)) return false;
    const CFnListing* interlock = CatalogFn(listing->interlockName);
    if (!interlock || interlock->GetKind() != FN_KIND_INTERLOCK) return false;
    const CFnListing* calc = listing->fn.empty() ? nullptr : CatalogFn(listing->fn);
    bool shown = false;
    interlock->GetDeps().ForEach([&](const std::string& param, unsigned) {
        // Parameters that the calculation function itself writes are no reason to show its result.
        if (shown || WrittenBy(calc, param)) return;
        const CVisualPref* other = FindViewVisualPref(param.c_str(), FVP_OWN | FVP_TABLES);
        shown = other && NeedToDisplayVisual(other, param.c_str(), static_cast<int>(kNoInterlock));
    });
    return shown;
}

// Repeats until a pass finds nothing, since creating one attribute can make another referenced: if
// A's creation references B, pass one takes A, pass two B, and pass three returns 1. Each further
// pass needs a removed name, so the loop ends; prefs keeps those not shown.
int CSubObj::ResolveShownParams(RMapNameToValue<CVisualPref*>& prefs) {
    CEngineUpdateLock lock(CoreEngine());
    for (;;) {
        // Names are gathered first so that prefs is not changed while ForEach walks it.
        std::vector<std::string> shown;
        prefs.ForEach([&](const std::string& name, CVisualPref* pref) {
            if (NeedToDisplayVisual(pref, name.c_str(), 0)) shown.push_back(name);
        });
        if (shown.empty()) return 1;
        for (const std::string& name : shown) {
            GetParamEx(name.c_str(), this, GA_CREATE | GA_BOUND);
            prefs.RemoveKey(name);
        }
    }
}
