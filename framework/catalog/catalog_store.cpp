// The catalog store over the process's attribute catalog, function catalog and object
// types: what each loader question does to them, the link pass and the check pass.
#include "framework/catalog/catalog_store.h"

#include <algorithm>
#include <limits>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"

namespace {

/// Sets a title in the run-time map; a null text removes it. Nothing without a title table.
void SetRunTimeTitle(const std::string& key, const char* text) {
    const MessageHost* host = MessageAppHost();
    if (host && host->titles) host->titles->SetTitle(key.c_str(), text, TITLE_SESSION);
}

}  // namespace

void CCatalogTablesStore::BeginCatalog(const std::string& model, const std::string& science) {
    // The number takes part in the largest-version rule, while the title keeps the text as written
    // in the catalog. The plain "#SCIENCEVERSION" title is set by RaiseScienceVersion.
    int version = TextToInt(science);
    if (version > m_scienceVersion) m_scienceVersion = version;
    SetRunTimeTitle("#SCIENCEVERSION:" + model, science.c_str());
}

void CCatalogTablesStore::RaiseScienceVersion(int version) {
    // An equal or lower version changes neither the number nor the title: after 20231213, a call
    // with 20020221 does nothing.
    if (m_scienceVersion >= version) return;
    m_scienceVersion = version;
    SetRunTimeTitle("#SCIENCEVERSION", IntNumberText(version));
}

void CCatalogTablesStore::AddObjType(const CatalogObjType& type) {
    // A type without files has no default file; the type itself gives it the table "no path".
    const std::string& table = type.defaultFile.empty() ? std::string() : type.table;
    // The new type is handed to the type list as a raw pointer and not freed here.
    ObjTypes().AddType(new CObjType(type.name, type.ext, type.bitmap, static_cast<unsigned>(type.button), table,
                                    type.flags));
}

bool CCatalogTablesStore::HasObjType(const std::string& name) const { return ObjTypeFindByName(name) != nullptr; }

// Creates the listing class for the kind, fills the common fields, then finds out by casts which
// further fields it has. Kinds that match no cast need nothing more than their default text.
CListing* CCatalogTablesStore::MakeListing(const CatalogParam& param) {
    CListing* listing = ListingMake(param.integral ? KIND_INT : param.kind);
    listing->Init(param.name, param.type, param.unit, param.fn, param.d0, param.d1);
    listing->defaultText = param.defaultText;
    if (auto* dates = dynamic_cast<CDateListing*>(listing)) {
        // A date limit beyond the days an int holds stands for no limit that way.
        const auto days = [](double limit) {
            // Clamping comes before the cast because converting a double outside the int range is
            // undefined. A limit of 3e9 becomes 2147483647, while the no-value -1.0e8 fits and
            // stays -100000000.
            return static_cast<int>(std::clamp<double>(limit, std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max()));
        };
        dates->minimum = days(param.minimum);
        dates->maximum = days(param.maximum);
    } else if (auto* floats = dynamic_cast<CFloatListing*>(listing)) {
        floats->minimum = param.minimum;
        floats->maximum = param.maximum;
        // The flag comes from the element being an Int, without a Flags text; it is added to the
        // flags the listing already has.
        if (param.integral) floats->flags |= ACF_INTEGRAL;
    } else if (auto* pointer = dynamic_cast<CPtrListing*>(listing)) {
        // Only the name of the target type is kept, so that type need not be declared yet.
        pointer->target = param.targetType;
    }
    return AttrCatalog().Add(listing);
}

void CCatalogTablesStore::AddListing(const CatalogParam& param) {
    // Null for a parameter outside every scope or in a scope whose type was not declared; the
    // parameter is still added, but no type counts it.
    CObjType* type = ObjTypeFindByName(param.type);
    // A remote takes another path because it has no limits or default of its own: it is described
    // by the parameter it shows and the pointer leading there. LinkCatalog has the remotes
    // resolved once all parameters are in.
    if (param.kind == KIND_RMT)
        AttrCatalog().AddRemote(param.name, param.fn, param.remAttr, param.ptrAttr, param.d1, type);
    else
        MakeListing(param);
    if (type) ++type->listingCount;
}

bool CCatalogTablesStore::HasListing(const std::string& name) const { return AttrCatalog().Find(name) != nullptr; }

bool CCatalogTablesStore::AddCurrentListingFlags(unsigned flags) {
    CListing* current = AttrCatalog().current;
    if (!current) return false;
    current->SetFlags(flags);
    return true;
}

// From here until the next parameter is added, AddCurrentListingFlags finds no listing and returns
// false.
void CCatalogTablesStore::ClearCurrentListing() { AttrCatalog().current = nullptr; }

void CCatalogTablesStore::AddChoice(const std::string& param, const std::string& choice) {
    AttrCatalog().AddChoice(param, choice);
}

void CCatalogTablesStore::AddAllowedCalcFn(const std::string& param, const std::string& fn) {
    CListing* listing = AttrCatalog().Find(param);
    // An empty function name or one already allowed is skipped, so an existing entry is not
    // overwritten.
    if (listing && !fn.empty() && !listing->allowedFns.PLookup(fn)) listing->allowedFns.SetAt(fn, 0u);
}

void CCatalogTablesStore::SetUniquePointers(const std::string& param) { AttrCatalog().ForceUniquePointers(param); }

void CCatalogTablesStore::AllowParam(const std::string& type, const std::string& param) {
    if (CObjType* objType = ObjTypeFindByName(type)) objType->allowedParams.Add(param);
}

void CCatalogTablesStore::SetStartFn(const std::string& type, const std::string& fn) {
    if (CObjType* objType = ObjTypeFindByName(type)) objType->startFn = fn;
}

int CCatalogTablesStore::RegisterFn(const std::string& name, const FnExport& fn, unsigned flags) {
    CFnListing* listing = FnCatalog().Register(name, fn.Address(), fn.kind, flags);
    // The name may already stand for another function. Then the addresses differ and that
    // function's setting is left as it is.
    if (listing && listing->GetFunction() == fn.Address()) listing->keepsLastRun = fn.keepsLastRun;
    // The kind of the entry, not of `fn`, goes back: ReadInterlockFn compares it before it
    // attaches an interlock. 0 means there is no entry.
    return listing ? listing->GetKind() : 0;
}

void CCatalogTablesStore::AddCleanupFn(const std::string& type, const std::string& name, CleanupFnPtr fn) {
    if (CObjType* objType = ObjTypeFindByName(type)) objType->cleanupFns.SetAt(name, fn);
}

void CCatalogTablesStore::SetInterlock(const std::string& param, const std::string& name, InterlockFnPtr fn) {
    CListing* listing = AttrCatalog().Find(param);
    if (!listing) return;
    // The dependency goes on the function's entry, so the function must be registered first. If it
    // is not found, the listing still gets its interlock below; a second interlock for the same
    // parameter replaces the first.
    if (CFnListing* function = FnCatalog().Find(name, 1)) function->AddDep(param, FNDEP_LISTED | FNDEP_WRITTEN);
    listing->interlockName = name;
    listing->interlockFn = fn;
}

void CCatalogTablesStore::SetValidation(const std::string& param, const std::string& name, ValidateFnPtr fn) {
    CListing* listing = AttrCatalog().Find(param);
    if (!listing) return;
    listing->validateName = name;
    listing->validateFn = fn;
}

void CCatalogTablesStore::AddDependency(const std::string& fn, const std::string& param, unsigned bits) {
    // A function the catalogs did not register is passed over, so the dump may name more functions
    // than are loaded.
    if (CFnListing* function = FnCatalog().Find(fn, 1)) function->AddDep(param, bits);
}

void CCatalogTablesStore::DumpComboInit(const std::string& param) {
    CListing* listing = AttrCatalog().Find(param);
    // A listing with a calculation function of its own is left out.
    if (listing && listing->fn.empty()) AttrCatalog().MarkListed(param);
}

void CCatalogTablesStore::DumpComboKey(const std::string& param, const std::string& key) {
    CListing* listing = AttrCatalog().Find(param);
    // The key must be both an existing parameter and one of the catalog's combo keys; otherwise
    // the pair is dropped.
    if (listing && AttrCatalog().Find(key) && AttrCatalog().comboKeys.PLookup(key)) listing->AddComboKey(key);
}

// The order of the passes matters: remotes are resolved first, then the allowed parameters
// complete each listing's object types, and only then can the sub-object pass copy those types as
// parents.
void CCatalogTablesStore::LinkCatalog() {
    CAttrCatalog& attrs = AttrCatalog();
    attrs.ResolveRemotes();
    for (CObjType* type : ObjTypes()) {
        type->allowedParams.ForEach([&](const std::string& param, unsigned) {
            CListing* listing = attrs.Find(param);
            // The parameter may already have this type, for example by being declared in its
            // scope; the test keeps the type from being listed twice.
            if (listing && !listing->HasObjType(type->GetName())) listing->objTypes.Add(type->GetName());
        });
    }
    attrs.ForEach([](const std::string&, CListing* listing) {
        if (listing->kind != KIND_SBR) return;
        // The choices of an SbR listing are names of object types. If it belongs to type A and
        // offers B, then B gets A as a parent type; a choice that names no type is skipped.
        for (const std::string& choice : listing->choices) {
            CObjType* child = ObjTypeFindByName(choice);
            if (!child) continue;
            for (const std::string& parent : listing->objTypes) child->parentTypes.Add(parent);
        }
    });
    FnCatalog().ForEach([&](const std::string& name, CFnListing* function) {
        if (function->GetKind() != FN_KIND_CALC) return;
        function->GetDeps().ForEach([&](const std::string& param, unsigned bits) {
            // Turns the dependency around: a calculation function F with the term bit on parameter
            // P is added to P's term functions, so they can be found from the parameter.
            if (!(bits & FNDEP_TERM)) return;
            if (CListing* listing = attrs.Find(param)) listing->termFns.Add(name);
        });
    });
}

void CCatalogTablesStore::CheckCatalog() {
    AttrCatalog().ForEach([](const std::string&, CListing* listing) {
        // The result is dropped, as the look-up is made for its report on an unregistered name.
        // Listings with one object type or without a function are not looked up.
        if (listing->objTypes.GetSize() > 1 && !listing->fn.empty()) FnCatalog().Find(listing->fn);
        // Matches a listing to the object type of the same name; a unique type whose listing has a
        // default text is reported, and the catalog stays as it is.
        CObjType* type = ObjTypeFindByName(listing->name);
        if (type && (type->GetFlags() & OBJT_UNIQUE) && !listing->defaultText.empty())
            AppMessageBox("MB_UNIQUE_OBJT_WITH_DEF_FILE", type->GetName().c_str());
    });
}

// Empties the listings, functions and object types. The science version belongs to the store
// object and is not reset here.
void CatalogTablesClear() {
    AttrCatalog().Clear();
    FnCatalog().Clear();
    ObjTypes().Clear();
}
