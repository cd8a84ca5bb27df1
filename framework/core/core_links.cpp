// The core's attribute links: each question answered from the loaded catalogs.
#include "framework/core/core_links.h"

#include <cstring>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/orvix_core.h"

namespace {

// The listings' questions do not change them; the catalog hands out writable listings only.
CListing* Writable(const CListing* listing) { return const_cast<CListing*>(listing); }

/// The attribute of a listing's class; null for a class that has no attribute type yet.
CAttr* MakeAttrOfClass(CListing&, const char* className, const std::string& name, CSubObj* object,
                       const std::string& d0, const std::string& d1) {
    const char* dim0 = d0.empty() ? nullptr : d0.c_str();
    const char* dim1 = d1.empty() ? nullptr : d1.c_str();
    if (std::strcmp(className, "CStrAttr") == 0) return new CStrAttr(OrvixCore(), name, object, dim0, dim1);
    if (std::strcmp(className, "CStaticAttr") == 0) return new CStaticAttr(OrvixCore(), name, object, dim0, dim1);
    return nullptr;
}

CCoreLinks g_coreLinks;
CAttrLinks* g_previousLinks = nullptr;
bool g_installed = false;

}  // namespace

CListing* CCoreLinks::FindListing(std::string_view name) { return AttrCatalog().Find(name); }
std::string CCoreLinks::ListingName(const CListing* listing) { return listing->name; }
int CCoreLinks::ListingKind(const CListing* listing) { return listing->kind; }
uint32_t CCoreLinks::ListingFlags(const CListing* listing) { return listing->flags; }
std::string CCoreLinks::ListingUnit(const CListing* listing) { return listing->unit.empty() ? "U_NONE" : listing->unit; }
std::string CCoreLinks::ListingFnName(const CListing* listing) { return listing->fn; }
std::string CCoreLinks::ListingDefaultText(const CListing* listing) { return Writable(listing)->GetDefaultText(); }
std::string CCoreLinks::ListingTitle(const CListing* listing) { return Writable(listing)->GetTitle(); }
std::string CCoreLinks::ListingDim(const CListing* listing, int dimension) {
    return dimension == 0 ? listing->d0 : listing->d1;
}
CStringArray CCoreLinks::ListingObjTypes(const CListing* listing) { return listing->objTypes; }
bool CCoreLinks::ListingIsPointer(const CListing* listing) { return listing->IsPointer() != 0; }
bool CCoreLinks::ListingIsRemote(const CListing* listing) { return listing->IsRemote() != 0; }
bool CCoreLinks::ListingCanUserSize(const CListing* listing) { return listing->CanUserSize() != 0; }
bool CCoreLinks::ListingHasInterlockFn(const CListing* listing) { return listing->interlockFn != nullptr; }
CListing* CCoreLinks::ListingTarget(CListing* listing) { return listing->GetTarget(); }
CAttr* CCoreLinks::CreateAttr(CListing* listing, const std::string& name, CSubObj* object) {
    return listing->CreateAttr(name, object);
}

bool CCoreLinks::FindFn(std::string_view name, uint32_t& flags, int& kind) {
    CFnListing* fn = FnCatalog().Find(name, 1);
    if (!fn) return false;
    flags = fn->flags;
    kind = fn->GetKind();
    return true;
}

CFn* CCoreLinks::FindOrCreateFnInstance(CSubObj* object, const std::string& name) {
    return FnInstanceFindOrCreate(object, name);
}

bool CCoreLinks::FindObjType(std::string_view name, uint32_t& flags, std::string& startFn) {
    CObjType* type = ObjTypeFindByName(name);
    if (!type) return false;
    flags = type->GetFlags();
    startFn = type->startFn;
    return true;
}

void CoreLinksInstall() {
    if (g_installed) return;
    ListingServices().createAttr = MakeAttrOfClass;
    ObjTypeServices().accessLevel = [](const char* name, int kind) {
        return AccessGetLevel(name, static_cast<unsigned>(kind));
    };
    g_previousLinks = SetAttrLinks(&g_coreLinks);
    g_installed = true;
}

void CoreLinksRemove() {
    if (!g_installed) return;
    SetAttrLinks(g_previousLinks);
    ListingServices().createAttr = nullptr;
    ObjTypeServices().accessLevel = nullptr;
    g_installed = false;
}
