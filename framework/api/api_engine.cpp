// The engine entries of the function API: the update lock, a run of pending work, automatic
// update and the engine's status messages, each on an engine handle of the live core.
#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/util/session_log.h"

namespace {

/// The check of an engine handle: NULL, not the live core's engine, closed, in that order.
CEngineBase* CheckedEngine(const char* entry, CEngineBase* engine) {
    if (!engine) {
        ApiFail(entry, "NULL engine pointer.");
        return nullptr;
    }
    COrvixCore* core = OrvixCore();
    if (!core || engine != &core->Engine()) {
        ApiFail(entry, "invalid Orvix engine pointer.");
        return nullptr;
    }
    return core->IsClosed() ? nullptr : engine;
}

/// Runs an entry on a checked engine; failure when the handle may not be used or on an exception.
template <class Work>
int EngineEntry(const char* entry, CEngineBase* engine, int failure, Work&& work) noexcept {
    return ApiGuard<int>(
        entry, failure,
        [&] {
            CEngineBase* checked = CheckedEngine(entry, engine);
            return checked ? work(*checked) : failure;
        },
        ApiExceptionText);
}

void LogUserCall(const char* entry) { LogScope(AppLogs(), LOG_HIST, "user", entry, "/>\n"); }

void LogUserCall(const char* entry, int flags) { LogScope(AppLogs(), LOG_HIST, "user", entry, "flags='%d'/>\n", flags); }

}  // namespace

extern "C" {

CEngineBase* OrvixGetEngine(COrvixCore* core) {
    return ApiGuard<CEngineBase*>(
        "OrvixGetEngine", nullptr,
        [&]() -> CEngineBase* { return ApiCheckCore("OrvixGetEngine", core) ? &core->Engine() : nullptr; },
        ApiExceptionText);
}

int OrvixEngineLockUpdate(CEngineBase* engine) {
    return EngineEntry("OrvixEngineLockUpdate", engine, -1, [](CEngineBase& e) { return e.LockUpdate(); });
}

int OrvixEngineUnlockUpdate(CEngineBase* engine) {
    return EngineEntry("OrvixEngineUnlockUpdate", engine, -1, [](CEngineBase& e) {
        // The lock never goes below 0: one unlock too many would leave the next lock holding
        // nothing back.
        const int lock = e.UnlockUpdate();
        if (lock < 0) ApiFail("OrvixEngineUnlockUpdate", "update lock not held.");
        return lock;
    });
}

int OrvixEngineIsLocked(CEngineBase* engine) {
    return EngineEntry("OrvixEngineIsLocked", engine, -1, [](CEngineBase& e) { return e.IsLocked() ? 1 : 0; });
}

int OrvixEngineRun(CEngineBase* engine) {
    return EngineEntry("OrvixEngineRun", engine, -1, [](CEngineBase& e) {
        LogUserCall("OrvixEngineRun");
        if (e.IsShutDown()) return 0;
        e.Run();
        return 1;
    });
}

int OrvixEngineFinishUpdates(CEngineBase* engine) {
    return EngineEntry("OrvixEngineFinishUpdates", engine, 0, [](CEngineBase& e) {
        LogUserCall("OrvixEngineFinishUpdates");
        e.Run();
        return 1;
    });
}

void OrvixEngineSetAutorun(CEngineBase* engine, int on) {
    EngineEntry("OrvixEngineSetAutorun", engine, 0, [on](CEngineBase& e) {
        LogUserCall("OrvixEngineSetAutorun", on);
        e.SetAutocalc(AUTOCALC_USER | (on ? AUTOCALC_ON : 0));
        return 1;
    });
}

int OrvixEngineGetAutorun(CEngineBase* engine) {
    return EngineEntry("OrvixEngineGetAutorun", engine, -1, [](CEngineBase& e) {
        LogUserCall("OrvixEngineGetAutorun");
        return e.AutoUpdate() ? 1 : 0;
    });
}

int OrvixEngineShowStatus(CEngineBase* engine, int flags) {
    return EngineEntry("OrvixEngineShowStatus", engine, -1, [flags](CEngineBase& e) {
        LogUserCall("OrvixEngineShowStatus", flags);
        return e.ShowStatus(flags);
    });
}

}  // extern "C"
