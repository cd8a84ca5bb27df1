// The guarded event delivery.
#include "platform/mfc/qt/guarded_application.h"

#include <QEvent>
#include <string>

// Passes each delivered event through GuardCall, using the site that was set or else the built-in
// silent one.
RApplication::RApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool RApplication::notify(QObject* receiver, QEvent* event) {
    bool result = true;
    // Taken before delivery, so the failure text does not need the event afterwards.
    const int type = event ? static_cast<int>(event->type()) : 0;
    GuardCall(
        m_site ? *m_site : m_silent, [&] { result = QApplication::notify(receiver, event); },
        [type] { return "UINT='" + std::to_string(type) + "' WPARAM='0' LPARAM='0'."; });
    return result;
}
