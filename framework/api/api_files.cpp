// The file entries of the function API (file names in the disk-name form, the check of
// file-object handles) and the check of variant arguments.
#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/util/disk_file.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/xml_codec.h"

namespace {

// Handles are dated from the first science version on; there is no upper bound, so the
// check goes on accepting files written in years to come.
constexpr int kFirstScienceVersion = 19940101;

}  // namespace

extern "C" {

int DiskFileNameValid(const char* name) {
    return ApiGuard<int>("DiskFileNameValid", 0, [&] { return DiskFileNameValidAux(name, 0) ? 1 : 0; }, ApiExceptionText);
}

const char* DiskFileNameEncode(const char* name) {
    return ApiGuard<const char*>(
        "DiskFileNameEncode", nullptr,
        [&] { return XMLEncodeInto(name, &ThreadGetString("DiskFileNameEncode"), XML_CODEC_DISKNAME); },
        ApiExceptionText);
}

const char* DiskFileNameDecode(const char* name) {
    return ApiGuard<const char*>(
        "DiskFileNameDecode", nullptr,
        [&] { return XMLDecodeInto(name, &ThreadGetString("DiskFileNameDecode"), XML_CODEC_DISKNAME); },
        ApiExceptionText);
}

int DiskFileNameIsEncoded(const char* name) {
    return ApiGuard<int>(
        "DiskFileNameIsEncoded", 0, [&] { return XMLTextIsEncoded(name, XML_CODEC_DISKNAME) ? 1 : 0; },
        ApiExceptionText);
}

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
            if (science != 0 && science < kFirstScienceVersion) return 0;
            return file->GetState() == 0 || file->GetState() == 1 ? 1 : 0;
        },
        ApiExceptionText);
}

}  // extern "C"

int VariantArgValid(int variant, int fallback) {
    if (variant == 0 || variant == -1 || variant == kVariantOwn) return fallback;
    return variant == kVariantInterval || variant == kVariantCumulative ? 1 : 0;
}
