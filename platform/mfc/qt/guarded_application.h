// The desktop's application object of the adaptor: every event Qt delivers (messages,
// paints, timers, the commands they trigger) passes through one exception guard, so no
// exception reaches Qt's event loop; a failed event counts as handled.
#pragma once
#include <QApplication>

#include "platform/mfc/exception_guard.h"

class RApplication : public QApplication {
public:
    RApplication(int& argc, char** argv);
    /// The guard site of delivered events (the main frame's message guard); without one a
    /// failed event is only recorded.
    void SetEventSite(RGuardSite* site) { m_site = site; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    RGuardSite* m_site = nullptr;
    RGuardSite m_silent{"RApplication", "notify", nullptr, 0, 0};
};
