// The exception guard of the desktop adaptor: one function runs every handler entry
// (message, command, paint, timer) and catches everything it throws, so no exception
// reaches the event loop. What a failure means is decided above the adaptor, by the report
// that the application installs at start-up; without one a failure is dropped silently.
#pragma once
#include <exception>
#include <string>
#include <utility>

/// One guarded entry: who it is, the key of its error message, and its report state.
struct RGuardSite {
    const char* className;  ///< "CMainFrame"
    const char* member;     ///< "OnCmdMsg"
    const char* errorKey;   ///< "ERR_EXCEPTION_ONCMDMSG"; null: failures are only recorded
    int suppressed = 0;     ///< the show-once state of its error dialog
    int reporting = 0;      ///< non-zero while a report of this site is in progress
};

/// The report: record is called for every failure; report only when no report of the same
/// site is in progress, with the arguments text of the entry.
struct RGuardReport {
    void (*record)(const RGuardSite& site, std::exception_ptr error) = nullptr;
    void (*report)(RGuardSite& site, const std::string& arguments) = nullptr;
};

/// Installs the report (the application does, at start-up); a default one drops failures.
void GuardSetReport(RGuardReport report);

/// Hands a caught failure to the installed report; never throws.
void GuardFailed(RGuardSite& site, std::exception_ptr error, const std::string& arguments) noexcept;

/// Runs handler() inside the guard; true when it returned, false when it threw (the failure
/// was reported and the event counts as handled). arguments() makes the entry's arguments
/// text, only after a failure.
template <class Handler, class Arguments>
bool GuardCall(RGuardSite& site, Handler&& handler, Arguments&& arguments) noexcept {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        std::exception_ptr error = std::current_exception();
        std::string text;
        try {
            text = arguments();
        } catch (...) {
        }
        GuardFailed(site, error, text);
        return false;
    }
}
