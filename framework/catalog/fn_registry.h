// The registration table: every function that a catalog may bind by its Code name, with its
// kind and a typed pointer. It stands in for the program's own export table; the loader asks
// it through LookupExport. Functions register themselves with a static FnRegistration.
#pragma once

#include <string_view>

class CAttr;
class CSubObj;

/// Kinds of catalog functions, numbered as the function catalog numbers them.
enum FnKind {
    FN_KIND_CALC = 1,       ///< `Fn`: calculates parameters of an object
    FN_KIND_CLEANUP = 2,    ///< `CleanupFn`: repairs an object after it loaded
    FN_KIND_VALIDATE = 3,   ///< `ValFn`: accepts (1) or rejects (0) a new text
    FN_KIND_INTERLOCK = 4,  ///< `InterlockFn`: corrects values after a change
};

using CalcFnPtr = int (*)(CAttr* trigger, CSubObj* object);
using ValidateFnPtr = int (*)(CAttr* attr, const char* text, int index, int flags);
using InterlockFnPtr = void (*)(CAttr* attr, CSubObj* owner);
using CleanupFnPtr = void (*)(CSubObj* object);

/// One registered function; only the pointer of its own kind is set.
struct FnExport {
    const char* name;
    FnKind kind;
    CalcFnPtr calc;
    ValidateFnPtr validate;
    InterlockFnPtr interlock;
    CleanupFnPtr cleanup;
    /// A calculation whose outputs follow from its recorded inputs alone (no state of its own,
    /// no reads that record nothing, the trigger not looked at): a run caused by a change that
    /// finds every input and output as its last run left them keeps that run's outputs.
    bool keepsLastRun = false;

    /// The pointer of its kind as an untyped address (what the function catalog stores).
    void* Address() const;
};

/// The registered function of that exact name, or null.
const FnExport* LookupExport(const char* name);
/// The registered function of that name when it has the given kind, else null.
const FnExport* LookupExport(const char* name, FnKind kind);

/// Registers one function at static initialisation; the kind follows from the signature.
/// A second registration of a name is a programming error and aborts at start.
struct FnRegistration {
    FnRegistration(const char* name, CalcFnPtr fn);
    FnRegistration(const char* name, ValidateFnPtr fn);
    FnRegistration(const char* name, InterlockFnPtr fn);
    FnRegistration(const char* name, CleanupFnPtr fn);
    /// A calculation that keeps its last run while nothing it read or wrote changed.
    struct KeepsLastRun {};
    FnRegistration(const char* name, CalcFnPtr fn, KeepsLastRun);
};

/// A parameter that calculations read only so that a change of it runs them again, its
/// values never used: a run that keeps its last run does not look at it.
struct TriggerParamRegistration {
    explicit TriggerParamRegistration(const char* name);
};
bool IsTriggerParam(std::string_view name);
#define ORVIX_REGISTER_TRIGGER_PARAM(name) static const TriggerParamRegistration s_trigger_##name(#name)

/// Registers `fn` under its own identifier, e.g. ORVIX_REGISTER_FN(FnIndexFromOne).
#define ORVIX_REGISTER_FN(fn) static const FnRegistration s_register_##fn(#fn, fn)
/// Registers a calculation that keeps its last run (FnExport::keepsLastRun).
#define ORVIX_REGISTER_KEEPING_FN(fn) \
    static const FnRegistration s_register_##fn(#fn, fn, FnRegistration::KeepsLastRun{})
