// The template, status-bar and progress entries of the function API. The status bar and its
// progress control belong to the interface; the core reaches them only through the
// notification callback, so a host without a main window has none.
#include <string>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/util/notify.h"
#include "framework/util/session_log.h"

namespace {

// A null text is logged as an empty one, so callers can pass their argument on unchecked.
std::string Encoded(const char* text) { return LogAttrText(text ? text : ""); }

}  // namespace

void* ApiHostStatusbar() {
    COrvixCore* core = OrvixCore();
    if (!core || core->IsClosed()) return nullptr;
    // The host writes its bar through this pointer. It starts as null, so a host that does not
    // answer counts as having no bar.
    void* bar = nullptr;
    core->Notify(NOTIFY_STATUSBAR_GET, &bar);
    return bar;
}

namespace {

/// The check of a status-bar handle: NULL stands for the host's status bar; any other handle
/// must be it. Then closing.
void* CheckedStatusbar(const char* entry, void* handle) {
    void* bar = ApiHostStatusbar();
    // A host without a bar and a handle that is not the host's bar are refused with the same
    // reason. A null handle passes as long as the host has a bar.
    if (!bar || (handle && handle != bar)) {
        ApiFail(entry, "NULL statusbar pointer.");
        return nullptr;
    }
    // The core is asked again after the host's callback has run. If it has gone or is closing by
    // then, the result is null with no reason recorded.
    COrvixCore* core = OrvixCore();
    return core && !core->IsClosed() ? bar : nullptr;
}

int Progress(void* bar, int op, int lower = 0, int upper = 0, int step = 0) {
    // The core is used without a test, so this may only be called with a bar that CheckedStatusbar
    // has just returned. ProgressEntry sees to that by running the work only then.
    NotifyProgress request{bar, op, lower, upper, step};
    return OrvixCore()->Notify(NOTIFY_PROGRESS, &request);
}

/// The range checks of the progress entries; false after the reason.
bool RangeValid(const char* entry, int lower, int upper, const int* step) {
    // Only the first failed check is reported: lower -1 with upper -5 names the lower index. Equal
    // bounds are refused too, so 5 to 5 fails and 5 to 6 passes. A null step skips the check of
    // the step.
    const char* reason = nullptr;
    if (lower < 0)
        reason = "invalid (negative) lower index.";
    else if (upper < 0)
        reason = "invalid (negative) upper index.";
    else if (step && *step <= 0)
        reason = "invalid step value (must be > 0).";
    else if (lower >= upper)
        reason = "invalid upper index (less than lower index).";
    if (reason) ApiFail(entry, reason);
    return !reason;
}

// The start of the exception texts; callers append their own arguments and the closing full stop.
std::string StatusText(const void* bar) { return "exception for Status = " + ApiHandleText(bar); }

// The shared frame of the progress entries: the work gets the host's real bar, even when the
// caller passed null, and is skipped with 0 when the check fails. The exception text names the
// handle as it was passed, not the bar found.
template <class Work>
int ProgressEntry(const char* entry, void* handle, const std::string& tail, Work&& work) noexcept {
    return ApiGuard<int>(
        entry, 0,
        [&] {
            void* bar = CheckedStatusbar(entry, handle);
            return bar ? work(bar) : 0;
        },
        [&] { return StatusText(handle) + tail; });
}

/// The entry's log element, open until the entry ends.
void LogProgress(const char* entry, const std::string& attributes) {
    // The attributes go through "%s" and are not used as the format, so a percent sign in them
    // would be written as it stands.
    LogScope(AppLogs(), LOG_HIST | LOG_CLOSE_AT_END, "user", entry, "%s>\n", attributes.c_str());
}

// Gives one attribute in the log's form: "lower" and 5 become lower='5'. The value is a number, so
// it needs no encoding.
std::string Attr(const char* name, int value) { return std::string(name) + "='" + std::to_string(value) + "'"; }

}  // namespace

extern "C" {

int OrvixTemplateSave(COrvixCore* core, const char* name) {
    const char* entry = "OrvixTemplateSave";
    return ApiGuard<int>(
        entry, 0,
        [&] {
            // The check has to come first, since the log below is reached through the core.
            if (!ApiCheckCore(entry, core)) return 0;
            LogScope(&core->Logs(), LOG_HIST, "user", entry, "file='%s'/>\n", Encoded(name).c_str());
            // A null name is passed on as an empty one, whereas OrvixTemplateLoad refuses both.
            return core->SaveTemplate(name ? name : "");
        },
        ApiExceptionText);
}

int OrvixTemplateLoad(COrvixCore* core, const char* name) {
    const char* entry = "OrvixTemplateLoad";
    return ApiGuard<int>(
        entry, 0,
        [&] {
            // A null core is reported ahead of an empty name. The call is made only to record the
            // reason, and the comma drops its result for 0.
            if (!core) return ApiCheckCore(entry, core), 0;
            if (!name || !*name) {
                ApiFail(entry, "empty path name.");
                return 0;
            }
            // The rest of the core check waits until after the name, so a foreign core together
            // with an empty name is reported as an empty path name.
            if (!ApiCheckCore(entry, core)) return 0;
            LogScope(&core->Logs(), LOG_HIST, "user", entry, "file='%s'/>\n", Encoded(name).c_str());
            return core->LoadTemplate(name);
        },
        ApiExceptionText);
}

int OrvixStatusbarMessage(void* statusbar, const char* key, int update) {
    const char* entry = "OrvixStatusbarMessage";
    return ApiGuard<int>(
        entry, 0,
        [&] {
            // The status bar handle is not checked here and only appears in the exception text;
            // the message goes to the live core, whichever handle was passed.
            COrvixCore* core = OrvixCore();
            if (!core || core->IsClosed()) return 0;
            CEngineBase& engine = core->Engine();
            // While the engine is shut down or messages are locked the text is dropped with 0, and
            // no reason is recorded.
            if (engine.IsShutDown() || engine.MessageLock() > 0) return 0;
            return core->SetStatusText(key, update);
        },
        [&] { return StatusText(statusbar) + ", Text = '" + (key ? key : "") + "'."; });
}

int OrvixProgressCreate(void* statusbar, int lower, int upper, int step) {
    const char* entry = "OrvixProgressCreate";
    return ProgressEntry(entry, statusbar,
                         ", Lower=" + std::to_string(lower) + ", Upper=" + std::to_string(upper) +
                             ", Step=" + std::to_string(step) + ".",
                         [&](void* bar) {
                             // The bar has been checked by now, so with both a bad handle and a
                             // bad range the handle is the one reported. A refused range is not
                             // logged.
                             if (!RangeValid(entry, lower, upper, &step)) return 0;
                             LogProgress(entry, Attr("lower", lower) + " " + Attr("upper", upper) + " " + Attr("step", step));
                             // Any answer but 1 becomes 0, so the caller sees a plain yes or no.
                             // The other progress entries return the host's answer unchanged.
                             return Progress(bar, PROGRESS_CREATE, lower, upper, step) == 1 ? 1 : 0;
                         });
}

int OrvixProgressSetRange(void* statusbar, int lower, int upper) {
    const char* entry = "OrvixProgressSetRange";
    return ProgressEntry(entry, statusbar,
                         ", Lower=" + std::to_string(lower) + ", Upper=" + std::to_string(upper) + ".",
                         [&](void* bar) {
                             // There is no step in this call, and the null keeps RangeValid from
                             // checking one.
                             if (!RangeValid(entry, lower, upper, nullptr)) return 0;
                             LogProgress(entry, Attr("lower", lower) + " " + Attr("upper", upper));
                             return Progress(bar, PROGRESS_SET_RANGE, lower, upper);
                         });
}

int OrvixProgressSetStep(void* statusbar, int step) {
    const char* entry = "OrvixProgressSetStep";
    return ProgressEntry(entry, statusbar, ", Step=" + std::to_string(step) + ".", [&](void* bar) {
        // Only the step is checked, as the bounds are not part of this call, so the test is made
        // here and not by RangeValid.
        if (step <= 0) {
            ApiFail(entry, "invalid step value (must be > 0).");
            return 0;
        }
        LogProgress(entry, Attr("step", step));
        // The two zeros only fill the places of the bounds in the request; the operation code
        // tells the host that the step is what counts.
        return Progress(bar, PROGRESS_SET_STEP, 0, 0, step);
    });
}

int OrvixProgressStepIt(void* statusbar) {
    const char* entry = "OrvixProgressStepIt";
    return ProgressEntry(entry, statusbar, ".", [&](void* bar) {
        LogProgress(entry, "");
        // Nothing is passed but the operation; the bounds and the step of the request keep their
        // default of 0.
        return Progress(bar, PROGRESS_STEP_IT);
    });
}

int OrvixProgressDestroy(void* statusbar) {
    const char* entry = "OrvixProgressDestroy";
    return ProgressEntry(entry, statusbar, ".", [&](void* bar) {
        LogProgress(entry, "");
        // The work gets no further check: whether there is a progress control to remove is left to
        // the host, whose answer is returned.
        return Progress(bar, PROGRESS_DESTROY);
    });
}

}  // extern "C"
