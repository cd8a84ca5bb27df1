// The catalog entries of the function API: the function-dependency dump, remote names and
// the question whether the catalog lists a parameter.
#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/fn_dep_dump.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/orvix_core.h"

namespace {

// Indexed by the code from ApiKindCode, so the order must follow the KIND_ values and a new kind
// needs its tag at its own position. Index 0, which a failed lookup gives, is the empty tag.
constexpr const char* kKindTags[] = {"", "Bit", "Bol", "Dte", "Flt", "Lst", "Pic", "ObR", "Rmt", "Sta", "Str", "SbR", "Ovr", "Int"};

/// The catalog's listing of a parameter; null (with "Parameter not found.") when it has none.
CListing* ListedParam(const char* entry, const char* name) {
    CListing* listing = AttrCatalog().Find(name);
    if (!listing) ApiFail(entry, "Parameter not found.");
    return listing;
}

/// The checks of the tag and dimension-count entries: NULL core, an empty name, another core,
/// closing.
bool CatalogArgs(const char* entry, COrvixCore* core, const char* name) {
    if (!core || !name || !*name) {
        // The condition covers three cases and the core decides the text: a null core is reported
        // first, and a null name gets the same text as an empty one.
        ApiFail(entry, core ? "empty attr name." : "NULL Orvix app pointer.");
        return false;
    }
    return ApiCheckCore(entry, core, "invalid Orvix pointer.");
}

}  // namespace

int ApiKindCode(const CListing& listing) {
    // A float listing marked integral reports KIND_INT whatever its own kind says, so this test
    // has to come before the range check.
    const auto* flt = dynamic_cast<const CFloatListing*>(&listing);
    if (flt && flt->IsIntegral()) return KIND_INT;
    // A kind outside the known range becomes KIND_NONE, which keeps the index into kKindTags
    // inside the table.
    return listing.kind >= KIND_NONE && listing.kind <= KIND_INT ? listing.kind : KIND_NONE;
}

extern "C" {

int OrvixCatalogGetAttrType(COrvixCore* core, const char* name) {
    // An exception gives 0 with no text.
    const char* entry = "OrvixCatalogGetAttrType";
    try {
        if (!ApiCheckCore(entry, core, "Invalid Orvix app pointer.")) return 0;
        // The comma operator records the text first and then yields 0 as the result.
        if (!name) return ApiFail(entry, "NULL attr name."), 0;
        if (!*name) return ApiFail(entry, "Empty attr name."), 0;
        CListing* listing = ListedParam(entry, name);
        return listing ? ApiKindCode(*listing) : 0;
    } catch (...) {
        return 0;
    }
}

const char* OrvixCatalogGetAttrTag(COrvixCore* core, const char* name) {
    const char* entry = "OrvixCatalogGetAttrTag";
    return ApiGuard<const char*>(
        entry, "",
        [&]() -> const char* {
            if (!CatalogArgs(entry, core, name)) return nullptr;
            // An unknown parameter gives index 0 and so an empty tag, with the error text left by
            // the inner call. Bad arguments gave null above, so a caller can tell the two apart.
            return kKindTags[OrvixCatalogGetAttrType(core, name)];
        },
        ApiExceptionText);
}

int OrvixCatalogGetAttrDimCount(COrvixCore* core, const char* name) {
    const char* entry = "OrvixCatalogGetAttrDimCount";
    return ApiGuard<int>(
        entry, -1,
        [&] {
            if (!CatalogArgs(entry, core, name)) return -1;
            CListing* listing = ListedParam(entry, name);
            if (!listing) return -1;
            int count = 0;
            // The compare is on the text: dimensions '5' and '1' count as 1, 'n' and 'm' as 2, and
            // two empty ones as 0. A named dimension counts whatever its value is.
            for (int d = 0; d < 2; ++d)
                if (!listing->Dim(d).empty() && listing->Dim(d) != "1") ++count;
            return count;
        },
        [&] { return std::string("exception for Attr = '") + (name ? name : "") + "'."; });
}


int OrvixWriteDependencyDump(const char* path) {
    return ApiGuard<int>(
        "OrvixWriteDependencyDump", 0,
        [&] {
            COrvixCore* core = OrvixCore();
            // The core must have reached DLLSTATE_INITMODELS and must not be closed. An unmet
            // condition gives 0 without an error text from this entry.
            if (!path || !*path || !core || !core->HasState(DLLSTATE_INITMODELS) || core->IsClosed()) return 0;
            return WriteDependencyDump(path, core->ScienceVersion()) ? 1 : 0;
        },
        ApiExceptionText);
}

int RemoteNameHasPrefix(const char* name) {
    return ApiGuard<int>("RemoteNameHasPrefix", 0, [&] { return HasRemoteNamePrefix(name) ? 1 : 0; }, ApiExceptionText);
}

const char* RemoteNameStripPrefix(const char* name) {
    return ApiGuard<const char*>(
        "RemoteNameStripPrefix", nullptr, [&] { return StripRemoteNamePrefix(name); }, ApiExceptionText);
}

int HasListing(const char* name, CObjType* type) {
    return ApiGuard<int>("HasListing", 0, [&] { return ParamIsListed(name, type) ? 1 : 0; }, ApiExceptionText);
}

}  // extern "C"
