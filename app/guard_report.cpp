// The desktop exception guard's report over the message routine, the error log and the
// show-once dialog.
#include "app/guard_report.h"

#include <string>

#include "app/message_logged.h"
#include "framework/catalog/error_reports.h"
#include "framework/util/exceptions.h"
#include "framework/util/message.h"
#include "framework/util/session_log.h"
#include "platform/mfc/exception_guard.h"

namespace {

/// The cause of a failure: a framework exception's text, else "UNKNOWN".
std::string Cause(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CException& framework) {
        return ExceptionText(framework);
    } catch (...) {
        return "UNKNOWN";
    }
}

void Record(const RGuardSite& site, std::exception_ptr error) {
    AppMessageBox("Exception in %1();\ncause = %2", site.member, Cause(error).c_str(), MSG_SILENT);
}

void Report(RGuardSite& site, const std::string& arguments) {
    AppLogError(std::string("Error: exception in ") + site.className + "::" + site.member + "().\n" + arguments + "\n");
    MessageBoxLogged("STR_EROVAN2_ERROR", &site.suppressed, site.errorKey);
}

}  // namespace

void GuardReportInstall() { GuardSetReport({Record, Report}); }
