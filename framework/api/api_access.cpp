// The access entries of the function API: thin wrappers over the core's access manager and
// the calling thread's administrator switches.
#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/database/accesses.h"
#include "framework/util/orvix_thread.h"

namespace {

/// A text result kept in the calling thread's slot of the entry.
const char* ThreadText(const char* entry, const std::string& text) {
    // The slot is keyed by the entry's name and belongs to the calling thread. The returned
    // pointer holds until the same thread calls the same entry again; calls to other entries use
    // other slots.
    std::string& slot = ThreadGetString(entry);
    slot = text;
    return slot.c_str();
}

}  // namespace

extern "C" {

// Without a live access manager the answer is an empty text, not null, so a caller cannot tell
// that case from a manager whose active name is empty.
const char* AccessGetActive(void) {
    return ApiGuard<const char*>(
        "AccessGetActive", "",
        [] {
            CAccesses* accesses = AccessesLive();
            return ThreadText("AccessGetActive", accesses ? accesses->ActiveName() : std::string());
        },
        ApiExceptionText);
}

// Returns 0 when there is no manager; otherwise the manager's own result is passed through
// unchanged.
int AccessSetActive(const char* group) {
    return ApiGuard<int>(
        "AccessSetActive", 0,
        [&] {
            CAccesses* accesses = AccessesLive();
            return accesses ? accesses->SetActive(group) : 0;
        },
        ApiExceptionText);
}

int AccessIsEdited(void) {
    return ApiGuard<int>(
        "AccessIsEdited", 0,
        [] {
            CAccesses* accesses = AccessesLive();
            // A missing manager and a missing active group both count as not edited.
            CAccess* active = accesses ? accesses->Active() : nullptr;
            return active && active->IsEdited() ? 1 : 0;
        },
        ApiExceptionText);
}

// The free function is called directly, with no test here for a live manager, unlike the entries
// that go through AccessesLive.
int AccessGetLevel(const char* name, unsigned mode) {
    return ApiGuard<int>("AccessGetLevel", 0, [&] { return AccessesGetLevel(name, mode); }, ApiExceptionText);
}

// The fallback handed to the guard is 0, the same value as a refusal, so a caller reads a failed
// check as no access.
int AccessCanReadObj(const char* path) {
    return ApiGuard<int>("AccessCanReadObj", 0, [&] { return AccessesCanReadObj(path) ? 1 : 0; }, ApiExceptionText);
}

int AccessCanWriteObj(const char* path) {
    return ApiGuard<int>("AccessCanWriteObj", 0, [&] { return AccessesCanWriteObj(path) ? 1 : 0; }, ApiExceptionText);
}

int AccessCanOwn(const char* group, const char* owner) {
    return ApiGuard<int>(
        "AccessCanOwn", 0, [&] { return AccessesCanOwn(group, owner) ? 1 : 0; }, ApiExceptionText);
}

// With no live manager editing is refused.
int AccessCanEdit(const char* group) {
    return ApiGuard<int>(
        "AccessCanEdit", 0,
        [&] {
            CAccesses* accesses = AccessesLive();
            return accesses && accesses->CanEdit(group) ? 1 : 0;
        },
        ApiExceptionText);
}

// Tells just whether the group was found; the access object itself is not handed out.
int AccessFind(const char* group, int flags) {
    return ApiGuard<int>(
        "AccessFind", 0,
        [&] {
            CAccesses* accesses = AccessesLive();
            return accesses && accesses->FindCached(group, flags) ? 1 : 0;
        },
        ApiExceptionText);
}

int AccessGetSuper(void) {
    return ApiGuard<int>("AccessGetSuper", 0, [] { return AccessesGetSuper(); }, ApiExceptionText);
}

// Asks the access manager for the name and gives an empty text without one. UserGetAdminName takes
// its text from UserAdminName instead and makes no such test.
const char* AccessGetAdmin(void) {
    return ApiGuard<const char*>(
        "AccessGetAdmin", "",
        [] {
            CAccesses* accesses = AccessesLive();
            return ThreadText("AccessGetAdmin", accesses ? accesses->AdminName() : std::string());
        },
        ApiExceptionText);
}

int AccessGetCount(void) {
    return ApiGuard<int>(
        "AccessGetCount", 0,
        [] {
            CAccesses* accesses = AccessesLive();
            return accesses ? accesses->Count() : 0;
        },
        ApiExceptionText);
}

// Null means there is no manager or no name at this index, which keeps it distinct from an empty
// name. The name is copied into one slot per thread, so a caller listing several names must copy
// each before asking for the next.
const char* AccessGetString(int index) {
    return ApiGuard<const char*>(
        "AccessGetString", nullptr,
        [&]() -> const char* {
            CAccesses* accesses = AccessesLive();
            const char* name = accesses ? accesses->NameAt(index) : nullptr;
            return name ? ThreadText("AccessGetString", name) : nullptr;
        },
        ApiExceptionText);
}

int AccessDelete(const char* group) {
    return ApiGuard<int>(
        "AccessDelete", 0,
        [&] {
            CAccesses* accesses = AccessesLive();
            return accesses ? accesses->Delete(group) : 0;
        },
        ApiExceptionText);
}

const char* UserGetAdminName(void) {
    return ApiGuard<const char*>(
        "UserGetAdminName", "", [] { return ThreadText("UserGetAdminName", UserAdminName()); }, ApiExceptionText);
}

// Gives the same UserAdminName text as UserGetAdminName, but in a slot of its own, so neither call
// overwrites the other's result. The login name comes from UserGetActiveName.
const char* UserGetUserName(void) {
    return ApiGuard<const char*>(
        "UserGetUserName", "", [] { return ThreadText("UserGetUserName", UserAdminName()); }, ApiExceptionText);
}

}  // extern "C"
