// The function API's check of file-object handles.
#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"

namespace {

constexpr int kFirstScienceVersion = 19940101;
constexpr int kLastScienceVersion = 20299999;

}  // namespace

extern "C" {

int OrvixFileIsValid(CFileObj* file) {
    return ApiGuard<int>(
        "OrvixFileIsValid", 0,
        [&] {
            COrvixCore* core = OrvixCore();
            if (!file || !core || core->State() & (DLLSTATE_CLOSING | DLLSTATE_CLOSED)) return 0;
            // Registration is asked by address first, so a stale pointer is never followed.
            if (!core->FileSys().IsRegistered(file) || file->GetCore() != core) return 0;
            const int refs = file->ApiRefCount();
            const int science = file->GetDataScienceVersion();
            if (refs < 0 || refs > kMaxApiRefCount) return 0;
            if (science != 0 && (science < kFirstScienceVersion || science > kLastScienceVersion)) return 0;
            return file->GetState() == 0 || file->GetState() == 1 ? 1 : 0;
        },
        [] { return std::string("exception."); });
}

}  // extern "C"
