// The desktop's event loop: idle work runs one pass per turn while it reports work left, with
// events handled in between, then stops until an event brings new work; a message box asked
// from a worker thread is shown by the main thread, whose answer the worker receives.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop_notify.h"
#include "app/qt/desktop.h"
#include "platform/message_box/message_box.h"
#include "platform/mfc/qt/idle_driver.h"

namespace {

/// Runs the event loop for a while, waiting for events in between.
void RunLoopFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

TEST(IdleDriver, QueuedTasksRunBetweenEventsThenTheDriverStops) {
    int queued = 3;
    std::vector<std::string> order;
    RIdleDriver idle;
    idle.Start([&] {
        if (queued == 0) return false;
        order.push_back("task " + std::to_string(queued));
        return --queued > 0;
    });
    // An event waiting at the start is handled before the first pass's successor.
    QTimer::singleShot(0, [&] { order.push_back("event"); });
    RunLoopFor(200);
    EXPECT_EQ(queued, 0);
    ASSERT_EQ(std::count(order.begin(), order.end(), std::string("event")), 1);
    EXPECT_EQ(std::count_if(order.begin(), order.end(), [](const std::string& s) { return s.rfind("task", 0) == 0; }),
              3);
    const long long passes = idle.Passes();
    // Three tasks, and a pass that found none after each other wake-up of the loop (the
    // posted event, the loop's own timer).
    EXPECT_LE(passes, 6);

    // Idle: the loop sleeps; only the few wake-ups of the loop's own timer run a pass (a
    // driver that kept the loop awake would run thousands).
    RunLoopFor(200);
    EXPECT_LE(idle.Passes() - passes, 3);

    // A task queued by an event starts within the turn that handled the event.
    QTimer::singleShot(0, [&] { queued = 1; });
    RunLoopFor(100);
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(order.back(), "task 1");
    idle.Stop();
}

TEST(DesktopCallOnMainThread, ABoxFromAWorkerIsAnsweredOnTheMainThread) {
    static std::thread::id shownOn;
    DesktopWindowHooks hooks;
    hooks.callOnMainThread = DesktopCallOnMainThread;
    DesktopSetWindowHooks(hooks);
    DesktopSetMessageBox([](const NotifyMessageBox&) {
        shownOn = std::this_thread::get_id();
        return IDNO;
    });
    std::atomic<int> answer{-1};
    std::thread worker([&] {
        NotifyMessageBox box{"Soil survey", "", MB_YESNO};
        answer = DesktopNotify(NOTIFY_MESSAGE_BOX, &box);
    });
    for (int i = 0; i < 100 && answer == -1; ++i) RunLoopFor(20);
    worker.join();
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(shownOn, std::this_thread::get_id());
    DesktopSetMessageBox(nullptr);
    DesktopSetWindowHooks({});
}
