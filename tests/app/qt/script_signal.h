// Test support of the real-window checks: a widget test waits, running the events, for the
// signal file its driving script touches.
#pragma once
#include <QEventLoop>
#include <QFileInfo>
#include <QObject>
#include <QTimer>
#include <string>

namespace testenv {

/// Runs the events until the file exists (the script's signal), at most a minute.
inline void WaitForScriptSignal(const std::string& path) {
    QEventLoop loop;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QFileInfo::exists(QString::fromStdString(path)) || ++ticks > 600) loop.quit();
    });
    poll.start(100);
    loop.exec();
}

}  // namespace testenv
