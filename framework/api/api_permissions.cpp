// The folder-permission entries of the function API: thin wrappers over the core's table and
// the flag texts.
#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/database/permissions.h"
#include "framework/util/orvix_thread.h"

extern "C" {

// Failure is -1 as unsigned, that is, every bit set. A caller has to compare with that value
// before testing single flags, or a missing table would look like a folder with all of them.
unsigned PermissionsGetFlags(const char* folder, int mode) {
    return ApiGuard<unsigned>(
        "PermissionsGetFlags", static_cast<unsigned>(-1),
        [&] {
            CPermissions* table = PermissionsLive();
            return table ? table->FlagsFor(folder, mode) : static_cast<unsigned>(-1);
        },
        ApiExceptionText);
}

int PermissionsGetMask(const char* folder) {
    return ApiGuard<int>(
        "PermissionsGetMask", -1,
        [&] {
            CPermissions* table = PermissionsLive();
            // Without a live table the answer is -1, the same value as after an exception.
            return table ? table->Mask(folder) : -1;
        },
        ApiExceptionText);
}

int PermissionsSetFlags(const char* folder, int flags) {
    return ApiGuard<int>(
        "PermissionsSetFlags", -1,
        [&] {
            CPermissions* table = PermissionsLive();
            return table ? table->SetAdminFlags(folder, flags) : -1;
        },
        ApiExceptionText);
}

void PermissionsOnRename(const char* oldFolder, const char* newFolder) {
    ApiGuard<int>(
        "PermissionsOnRename", 0,
        [&] {
            // Without a live table there is nothing to rename and the call passes silently. The 0
            // below only gives the guard a value to return.
            if (CPermissions* table = PermissionsLive()) table->OnRename(oldFolder, newFolder);
            return 0;
        },
        ApiExceptionText);
}

// Only the path is used; the unnamed parameters just keep the signature that callers expect.
void PermissionsOnDelete(const char* path, const char*, const char*, const char*, const char*) {
    ApiGuard<int>(
        "PermissionsOnDelete", 0,
        [&] {
            if (CPermissions* table = PermissionsLive()) table->OnDelete(path);
            return 0;
        },
        ApiExceptionText);
}

// Creating and cloning change nothing in the table, so both entries are empty but stay callable.
void PermissionsOnCreate(void) {}
void PermissionsOnClone(void) {}

// Failure is 0 here, meaning no flags, and not the -1 of PermissionsGetFlags.
unsigned PermissionFlags(const char* text) {
    return ApiGuard<unsigned>(
        "PermissionFlags", 0u, [&] { return PermissionsParse(text); }, ApiExceptionText);
}

const char* PermissionChars(unsigned flags) {
    return ApiGuard<const char*>(
        "PermissionChars", "",
        [&] {
            // The text stays in the calling thread's slot until the next call there. Two calls
            // within one expression would both point at the text written last, so copy the first
            // result.
            std::string& slot = ThreadGetString("PermissionChars");
            slot = PermissionsText(flags);
            return slot.c_str();
        },
        ApiExceptionText);
}

}  // extern "C"
