// The engine entries of the function API: handle checks, the floored locks, automatic
// update, status messages and runs.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"

namespace {

// Drives the engine entries of the function API on a local COrvixCore and compares their return
// values and last-error texts with the state of the engine behind the handle. The handle comes
// from OrvixGetEngine, while UpdateLock and MessageLock are read straight from core.Engine(), so
// entry and counter are checked against each other. The racing test calls the engine directly from
// four threads and uses an entry just for the final reading. The first test depends on its order,
// idle, then shut down, then closed, because each stage leaves the engine able to do less.
TEST(ApiEngine, EntriesCheckTheirHandleAndForwardToTheEngine) {
    COrvixCore core;
    CEngineBase* engine = OrvixGetEngine(&core);
    ASSERT_EQ(engine, &core.Engine());

    EXPECT_EQ(OrvixEngineIsLocked(nullptr), -1);
    EXPECT_STREQ(OrvixGetLastError(&core), "OrvixEngineIsLocked: NULL engine pointer.");
    // This is a real CEngine built on the same core and is still refused: a handle has to be the
    // engine the core itself hands out.
    CEngine foreign(&core);
    EXPECT_EQ(OrvixEngineLockUpdate(&foreign), -1);
    EXPECT_STREQ(OrvixGetLastError(&core), "OrvixEngineLockUpdate: invalid Orvix engine pointer.");
    EXPECT_EQ(OrvixEngineFinishUpdates(&foreign), 0);
    EXPECT_EQ(OrvixEngineRun(nullptr), -1);
    EXPECT_EQ(OrvixEngineShowStatus(nullptr, 0), -1);

    EXPECT_EQ(OrvixEngineGetAutorun(engine), 1);
    OrvixEngineSetAutorun(engine, 0);
    EXPECT_EQ(OrvixEngineGetAutorun(engine), 0);
    // Non-zero values are stored as a plain yes, so 7 reads back as 1.
    OrvixEngineSetAutorun(engine, 7);
    EXPECT_EQ(OrvixEngineGetAutorun(engine), 1);
    EXPECT_EQ(OrvixEngineRun(engine), 1) << "an idle engine";
    EXPECT_EQ(OrvixEngineFinishUpdates(engine), 1);

    core.Engine().Shutdown();
    EXPECT_EQ(OrvixEngineRun(engine), 0) << "a shut-down engine";
    EXPECT_EQ(OrvixEngineShowStatus(engine, 0), -1);
    EXPECT_EQ(OrvixEngineFinishUpdates(engine), 1);

    core.CloseOrvix();
    EXPECT_EQ(OrvixGetEngine(&core), nullptr);
    EXPECT_EQ(OrvixEngineRun(engine), -1);
    EXPECT_EQ(OrvixEngineGetAutorun(engine), -1);
}

TEST(ApiEngine, UpdateLockStopsAtZero) {
    COrvixCore core;
    CEngineBase* engine = OrvixGetEngine(&core);
    EXPECT_EQ(OrvixEngineLockUpdate(engine), 1);
    EXPECT_EQ(OrvixEngineLockUpdate(engine), 2);
    EXPECT_EQ(OrvixEngineIsLocked(engine), 1);
    EXPECT_EQ(OrvixEngineUnlockUpdate(engine), 1);
    EXPECT_EQ(OrvixEngineUnlockUpdate(engine), 0);
    // Clearing the error first proves that the text read below comes from this failed unlock.
    OrvixSetLastError(&core, nullptr);
    EXPECT_EQ(OrvixEngineUnlockUpdate(engine), -1);
    EXPECT_STREQ(OrvixGetLastError(&core), "OrvixEngineUnlockUpdate: update lock not held.");
    EXPECT_EQ(core.Engine().UpdateLock(), 0);
    EXPECT_EQ(OrvixEngineIsLocked(engine), 0);
    // The floor holds: the next raise holds updates back again.
    EXPECT_EQ(OrvixEngineLockUpdate(engine), 1);
    EXPECT_EQ(OrvixEngineIsLocked(engine), 1);
    EXPECT_EQ(OrvixEngineUnlockUpdate(engine), 0);
}

TEST(ApiEngine, MessageLockNestsAndStopsAtZero) {
    COrvixCore core;
    CEngineBase* engine = OrvixGetEngine(&core);
    // The argument 1 lowers the message lock and 0 raises it. The result tells whether the lock
    // was free before the call, so the first raise gives 1 and the second gives 0.
    EXPECT_EQ(OrvixEngineShowStatus(engine, 1), 1) << "lowering a free lock";
    EXPECT_EQ(core.Engine().MessageLock(), 0);
    EXPECT_EQ(OrvixEngineShowStatus(engine, 0), 1);
    EXPECT_EQ(OrvixEngineShowStatus(engine, 0), 0);
    EXPECT_EQ(core.Engine().MessageLock(), 2);
    EXPECT_EQ(OrvixEngineShowStatus(engine, 1), 0);
    EXPECT_EQ(OrvixEngineShowStatus(engine, 1), 0);
    EXPECT_EQ(core.Engine().MessageLock(), 0);
    EXPECT_EQ(OrvixEngineShowStatus(engine, 0), 1) << "the floor kept the next raise effective";
    EXPECT_EQ(core.Engine().MessageLock(), 1);
}

TEST(ApiEngine, UnlocksRacingForTheLastHoldStopAtZero) {
    // Twice as many unlocks as locks from four threads: exactly the held ones succeed.
    COrvixCore core;
    CEngineBase* engine = OrvixGetEngine(&core);
    constexpr int kHeld = 2000;
    for (int i = 0; i < kHeld; ++i) core.Engine().LockUpdate();
    std::atomic<int> released{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads make 1000 attempts each, 4000 in all against 2000 holds. A success
            // returns the count that remains, so the unlock that reaches 0 must be counted too.
            for (int i = 0; i < kHeld / 2; ++i)
                if (core.Engine().UnlockUpdate() >= 0) ++released;
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(released.load(), kHeld);
    EXPECT_EQ(core.Engine().UpdateLock(), 0);
    EXPECT_EQ(OrvixEngineIsLocked(engine), 0);
}

}  // namespace
