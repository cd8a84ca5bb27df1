// The exception guard's report: the installed record and report, with the re-entrance rule.
#include "platform/mfc/exception_guard.h"

namespace {

RGuardReport g_report;

/// Raises the site's report counter for its lifetime.
class ReportingScope {
public:
    explicit ReportingScope(RGuardSite& site) : m_site(site) { ++m_site.reporting; }
    ~ReportingScope() { --m_site.reporting; }

private:
    RGuardSite& m_site;
};

}  // namespace

void GuardSetReport(RGuardReport report) { g_report = report; }

void GuardFailed(RGuardSite& site, std::exception_ptr error, const std::string& arguments) noexcept {
    try {
        if (g_report.record) g_report.record(site, error);
        if (!site.errorKey || site.reporting || !g_report.report) return;
        ReportingScope scope(site);
        g_report.report(site, arguments);
    } catch (...) {
    }
}
