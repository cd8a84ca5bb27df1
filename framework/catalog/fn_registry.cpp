// The registration table behind LookupExport: a name-ordered map filled during static
// initialisation of the library, read-only afterwards.
#include "framework/catalog/fn_registry.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>

namespace {

// Holds the functions and trigger parameters that static registration objects enter before main,
// and answers lookups by name. Both tables are function-local statics, so they are built on first
// use whatever order the source files are initialised in. Their keys are views of the registered
// names, not copies, so each name must live as long as the program, as the string literals made by
// the macros do.
std::map<std::string_view, FnExport>& Table() {
    static std::map<std::string_view, FnExport> table;
    return table;
}

void Add(const FnExport& entry) {
    // emplace keeps the first entry and reports the clash, which ends the program instead of
    // leaving one function hidden.
    if (!Table().emplace(entry.name, entry).second) {
        std::fprintf(stderr, "FnRegistration: '%s' is registered twice\n", entry.name);
        std::abort();
    }
}

std::set<std::string_view>& TriggerParams() {
    static std::set<std::string_view> names;
    return names;
}

}  // namespace

TriggerParamRegistration::TriggerParamRegistration(const char* name) { TriggerParams().insert(name); }
bool IsTriggerParam(std::string_view name) { return TriggerParams().count(name) > 0; }

// The signature is lost here, so a caller must cast back to the pointer type that belongs to the
// kind.
void* FnExport::Address() const {
    switch (kind) {
        case FN_KIND_CALC: return reinterpret_cast<void*>(calc);
        case FN_KIND_CLEANUP: return reinterpret_cast<void*>(cleanup);
        case FN_KIND_VALIDATE: return reinterpret_cast<void*>(validate);
        case FN_KIND_INTERLOCK: return reinterpret_cast<void*>(interlock);
    }
    return nullptr;
}

const FnExport* LookupExport(const char* name) {
    // Building a string_view from a null pointer is undefined, so null is turned away before the
    // search.
    if (!name) return nullptr;
    auto it = Table().find(name);
    return it == Table().end() ? nullptr : &it->second;
}

const FnExport* LookupExport(const char* name, FnKind kind) {
    const FnExport* entry = LookupExport(name);
    return entry && entry->kind == kind ? entry : nullptr;
}

FnRegistration::FnRegistration(const char* name, CalcFnPtr fn) {
    // The pointers are given by position: calc, validate, interlock, cleanup. The one that is set
    // must match the kind, or Address returns null.
    Add({name, FN_KIND_CALC, fn, nullptr, nullptr, nullptr, false});
}
FnRegistration::FnRegistration(const char* name, CalcFnPtr fn, KeepsLastRun) {
    Add({name, FN_KIND_CALC, fn, nullptr, nullptr, nullptr, true});
}
FnRegistration::FnRegistration(const char* name, ValidateFnPtr fn) {
    Add({name, FN_KIND_VALIDATE, nullptr, fn, nullptr, nullptr, false});
}
FnRegistration::FnRegistration(const char* name, InterlockFnPtr fn) {
    Add({name, FN_KIND_INTERLOCK, nullptr, nullptr, fn, nullptr, false});
}
FnRegistration::FnRegistration(const char* name, CleanupFnPtr fn) {
    Add({name, FN_KIND_CLEANUP, nullptr, nullptr, nullptr, fn, false});
}
