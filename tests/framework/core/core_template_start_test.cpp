// The template the start-up loads from the registry value "template": the built-in name
// "*default*" is the built-in template, taken without a load or a log line; a saved
// template's path loads it.
#include <gtest/gtest.h>

#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/util/registry.h"
#include "framework/util/session_log.h"
#include "tests/support/test_env.h"

namespace {

// Checks what a core takes as its template at start. Each test writes the registry value first and
// calls Start for the core under test afterwards, since the start-up is what reads it. TearDown
// deletes the value, so that it does not steer the start-up of a later test.
class TemplateAtStart : public ::testing::Test {
protected:
    void SetUp() override { root = testenv::MakeDataRoot("template-start-" + std::string(Name())); }
    void TearDown() override { RegistryDeleteStr("template"); }
    static const char* Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
    // A failed ASSERT here returns from Start alone; the test that called it runs on.
    void Start(COrvixCore& core) {
        const std::string dirRoot = "/DirRoot=" + root;
        const char* argv[] = {"erovan2", dirRoot.c_str()};
        ASSERT_EQ(core.Init(2, argv), &core) << OrvixGetLastError(nullptr);
    }
    std::string root;
};

TEST_F(TemplateAtStart, TheBuiltInNameIsTheBuiltInTemplateWithoutALogLine) {
    RegistryWriteStr("template", "*default*");
    COrvixCore core;
    Start(core);
    ASSERT_NE(core.CurrentTemplate(), nullptr);
    EXPECT_EQ(core.CurrentTemplate()->fileName, "*default*");
    const std::string messages = testenv::ReadFile(core.Logs().Path(LOG_MSSG));
    EXPECT_EQ(messages.find("LoadTemplate"), std::string::npos) << messages;
}

TEST_F(TemplateAtStart, ASavedTemplateNamedInTheRegistryLoads) {
    const std::string saved = root + "/Users/mine.xml";
    {
        // This core is destroyed at the end of the block, so the second one cannot take the font
        // size from its memory and has to read the saved file.
        COrvixCore core;
        Start(core);
        core.CurrentTemplate()->fontSize = 10;
        ASSERT_EQ(OrvixTemplateSave(&core, saved.c_str()), 1);
    }
    RegistryWriteStr("template", saved.c_str());
    COrvixCore core;
    Start(core);
    ASSERT_NE(core.CurrentTemplate(), nullptr);
    EXPECT_EQ(core.CurrentTemplate()->fileName, saved);
    EXPECT_EQ(core.CurrentTemplate()->fontSize, 10);
}

}  // namespace
