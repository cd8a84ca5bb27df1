// Idle processing in the event loop: each time the loop is about to wait for events, one pass
// of the idle work runs; while it reports work left the loop does not wait (one pass per
// turn, events in between), and once it reports none the loop sleeps until the next event.
#pragma once
#include <functional>

#include <QObject>

class RIdleDriver : public QObject {
public:
    /// pass: one step of idle work; true while more is left.
    void Start(std::function<bool()> pass);
    void Stop();
    /// The passes run so far.
    long long Passes() const { return m_passes; }

private:
    void Turn();
    std::function<bool()> m_pass;
    bool m_inPass = false;
    bool m_wakePosted = false;
    long long m_passes = 0;
    QMetaObject::Connection m_connection;
};
