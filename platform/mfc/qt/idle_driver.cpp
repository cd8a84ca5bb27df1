// The idle driver on the event dispatcher's about-to-block signal.
#include "platform/mfc/qt/idle_driver.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

void RIdleDriver::Start(std::function<bool()> pass) {
    Stop();
    m_pass = std::move(pass);
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;
    m_connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { Turn(); });
}

void RIdleDriver::Stop() {
    QObject::disconnect(m_connection);
    m_pass = nullptr;
}

void RIdleDriver::Turn() {
    // A pass that opens a nested loop (a message box) does not run another pass inside it.
    if (!m_pass || m_inPass || m_wakePosted) return;
    m_inPass = true;
    ++m_passes;
    const bool more = m_pass();
    m_inPass = false;
    if (!more) return;
    // An event in the queue keeps the loop from waiting: the next turn runs the next pass.
    m_wakePosted = true;
    QMetaObject::invokeMethod(this, [this] { m_wakePosted = false; }, Qt::QueuedConnection);
}
