// The engine entries of the function API: handle checks, the lock, automatic update,
// status messages and a run.
#include <gtest/gtest.h>

#include "framework/api/orvix.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"

namespace {

TEST(ApiEngine, EntriesCheckTheirHandleAndForwardToTheEngine) {
    COrvixCore core;
    CEngineBase* engine = OrvixGetEngine(&core);
    ASSERT_EQ(engine, &core.Engine());

    EXPECT_EQ(OrvixEngineIsLocked(nullptr), 0);
    EXPECT_STREQ(OrvixGetLastError(&core), "OrvixEngineIsLocked: NULL engine pointer.");
    CEngine foreign(&core);
    EXPECT_EQ(OrvixEngineLockUpdate(&foreign), 0);
    EXPECT_STREQ(OrvixGetLastError(&core), "OrvixEngineLockUpdate: invalid engine pointer.");

    EXPECT_EQ(OrvixEngineLockUpdate(engine), 1);
    EXPECT_EQ(OrvixEngineLockUpdate(engine), 2);
    EXPECT_EQ(OrvixEngineIsLocked(engine), 1);
    EXPECT_EQ(OrvixEngineUnlockUpdate(engine), 1);
    EXPECT_EQ(OrvixEngineUnlockUpdate(engine), 0);
    EXPECT_EQ(OrvixEngineIsLocked(engine), 0);

    EXPECT_EQ(OrvixEngineGetAutorun(engine), 1);
    EXPECT_EQ(OrvixEngineSetAutorun(engine, 0), 1);
    EXPECT_EQ(OrvixEngineGetAutorun(engine), 0);
    EXPECT_EQ(OrvixEngineShowStatus(engine, 0), 1);
    EXPECT_EQ(OrvixEngineShowStatus(engine, 1), 0);
    EXPECT_EQ(OrvixEngineRun(engine), 1) << "an idle engine";

    core.CloseOrvix();
    EXPECT_EQ(OrvixGetEngine(&core), nullptr);
    EXPECT_EQ(OrvixEngineRun(engine), 0);
    EXPECT_EQ(OrvixEngineGetAutorun(engine), -1);
}

}  // namespace
