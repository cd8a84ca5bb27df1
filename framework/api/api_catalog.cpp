// The catalog entries of the function API: the function-dependency dump, remote names and
// the question whether the catalog lists a parameter.
#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/catalog/fn_dep_dump.h"
#include "framework/catalog/param_access.h"
#include "framework/core/orvix_core.h"

extern "C" {

int OrvixWriteDependencyDump(const char* path) {
    return ApiGuard<int>(
        "OrvixWriteDependencyDump", 0,
        [&] {
            COrvixCore* core = OrvixCore();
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
