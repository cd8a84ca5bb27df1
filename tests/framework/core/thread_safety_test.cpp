// Threads calling into the framework at once: the message routine writing the session logs
// past their size limit, new titles stored while others are read, and per-thread states
// that never pass from an ended thread to a new one. Each race runs for a bounded time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/session_log.h"
#include "tests/support/message_host.h"
#include "tests/support/test_env.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRaceTime = std::chrono::seconds(2);

// Runs work(thread, round) on two threads until each has done `rounds` or the race time is up.
void RaceTwoThreads(int rounds, const std::function<void(int, int)>& work) {
    const auto end = Clock::now() + kRaceTime;
    auto run = [&](int thread) {
        for (int round = 0; round < rounds && Clock::now() < end; ++round) work(thread, round);
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
}

TEST(ThreadSafety, MessagesFromTwoThreadsCloseTheLogsOnceAtTheSizeLimit) {
    // Each round races two threads' messages against the closing of small logs.
    const auto end = Clock::now() + kRaceTime;
    for (int round = 0; Clock::now() < end; ++round) {
        testenv::TextHost env("log-race-" + std::to_string(round));
        env.host.launchedByAutomation = true;  // silent: nothing is shown
        env.titles.SetTitle("App.LogFiles.MaxSize.DEFAULT", "3000", TITLE_PROGRAM);
        env.InitLogs();
        RaceTwoThreads(60000, [&](int, int) {
            if (!env.logs.IsClosedForRun(LOG_MSSG)) DialogMessageBox("A message from any thread", nullptr, 0);
        });
        ASSERT_TRUE(env.logs.IsClosedForRun(LOG_MSSG)) << "round " << round;
        ASSERT_EQ(testenv::CountOf(env.ReadSessionFile("messages.log"), "PANIC"), 1u) << "round " << round;
    }
}

TEST(ThreadSafety, NewTitlesStoredByTwoThreadsWhileAThirdReads) {
    COrvixCore* core = OrvixInit(("erovan2 /DirRoot=" + testenv::MakeDir("title-race")).c_str());
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(OrvixSetTitle(core, "STR_READ", "read while others store", 1), 1);
    std::atomic<bool> storing{true};
    std::atomic<int> wrongReads{0};
    std::thread reader([&] {
        while (storing)
            if (std::string(TitleGet("STR_READ")) != "read while others store") ++wrongReads;
    });
    std::atomic<int> stored{0};
    RaceTwoThreads(20000, [&](int thread, int round) {
        std::string key = "STR_RACE_" + std::to_string(thread) + "_" + std::to_string(round);
        stored += OrvixSetTitle(core, key.c_str(), "x", 1);
    });
    storing = false;
    reader.join();
    EXPECT_EQ(wrongReads, 0);
    EXPECT_EQ(core->Titles().User().Count(), static_cast<size_t>(stored + 1));
    EXPECT_EQ(OrvixExit(core), 1);
}

TEST(ThreadSafety, ANewThreadNeverGetsTheStateOfAnEndedOne) {
    std::set<std::thread::id> ids;
    for (int i = 0; i < 20; ++i) {
        std::string inherited = "not run";
        std::thread::id id;
        std::thread worker([&] {
            id = std::this_thread::get_id();
            inherited = ThreadGetString("mark");
            ThreadGetString("mark") = "left by thread " + std::to_string(i);
        });
        worker.join();
        ids.insert(id);
        EXPECT_EQ(inherited, "") << "thread " << i;
    }
    // Thread ids are reused once their threads end, which is what the test is about.
    EXPECT_LT(ids.size(), 20u);
}

TEST(ThreadSafety, ThreadStatesAreCheckedAgainstTheLiveOnes) {
    COrvixCore* core = OrvixInit(("erovan2 /DirRoot=" + testenv::MakeDir("thread-handles")).c_str());
    ASSERT_NE(core, nullptr);
    int notAState = 0;
    const struct {
        const char* name;
        COrvixThread* parent;
        bool accepted;
    } cases[] = {
        {"null: the core's session", nullptr, true},
        {"the calling thread's state", OrvixThreadCurrent(), true},
        {"the core pointer", reinterpret_cast<COrvixThread*>(core), false},
        {"a pointer to no state", reinterpret_cast<COrvixThread*>(&notAState), false},
    };
    for (const auto& c : cases) EXPECT_EQ(OrvixThreadNew(c.parent) != nullptr, c.accepted) << c.name;
    EXPECT_EQ(OrvixExit(core), 1);
}

}  // namespace
