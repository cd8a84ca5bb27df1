// Start-up against a hostile host and data root: a message hook that closes the core or
// starts it again during the start-up, and FIFOs where the start-up reads files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "framework/util/registry.h"
#include "tests/support/test_env.h"

namespace {

std::string g_startArgs;
int g_hookCalls = 0;
COrvixCore* g_nested = nullptr;

// The start-up asks about a remembered start database that is gone; the hooks act then.
void RememberAMissingStartDatabase() { RegistryWriteStr("StartDatabase", "/nonexistent/erovan2/gone.gdb"); }

int HookThatCloses(const char* text, const char*, const char*, int, unsigned, const char*) {
    if (std::string(text ? text : "") != "QST_DB_STARTUP_MISSING") return 0;
    ++g_hookCalls;
    OrvixExit(OrvixCore());
    return 0;
}

int HookThatStartsAgain(const char* text, const char*, const char*, int, unsigned, const char*) {
    if (std::string(text ? text : "") != "QST_DB_STARTUP_MISSING" || g_hookCalls > 50) return 0;
    ++g_hookCalls;
    g_nested = OrvixInit(g_startArgs.c_str());
    return 0;
}

TEST(CoreStartup, AHookThatClosesOrRestartsTheCoreDuringStartUp) {
    const struct {
        const char* name;
        OrvixMessageCallback hook;
        bool started;
    } cases[] = {
        {"closed under the start-up", HookThatCloses, false},
        {"started again during the start-up", HookThatStartsAgain, true},
    };
    // The remembered start database stays in a registry of this test's own.
    testenv::ScopedEnv registry("EROVAN2_REGISTRY", testenv::MakeDir("hook-registry") + "/registry");
    int n = 0;
    for (const auto& c : cases) {
        RememberAMissingStartDatabase();
        g_startArgs = "erovan2 /DirRoot=" + testenv::MakeDir("hook-root-" + std::to_string(n++));
        g_hookCalls = 0;
        g_nested = nullptr;
        COrvixCore core;
        core.SetMessageHook(c.hook);
        COrvixCore* started = OrvixInit(g_startArgs.c_str());
        EXPECT_EQ(g_hookCalls, 1) << c.name;
        EXPECT_EQ(started, c.started ? &core : nullptr) << c.name;
        EXPECT_EQ(core.IsClosed(), !c.started) << c.name;
        EXPECT_EQ(g_nested, nullptr) << c.name << ": no start-up inside a start-up";
        if (c.started) {
            EXPECT_EQ(OrvixExit(&core), 1);
        }
    }
}

// Runs a start-up in a child process that an alarm ends after ten seconds; true when it
// finished by itself with a started core.
bool StartsWithoutWaiting(const std::string& args) {
    pid_t pid = fork();
    if (pid == 0) {
        alarm(10);
        _exit(OrvixInit(args.c_str()) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(CoreStartup, FifosInPlaceOfFilesDoNotBlockTheStartUp) {
    const struct {
        const char* name;
        const char* fifo;  ///< below the data root
        bool rememberedTemplate;
    } cases[] = {
        {"the remembered template", "template.xml", true},
        {"the user's title file", "Text/en/titles_user.txt", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string root = testenv::MakeDataRoot("fifo-root-" + std::to_string(n++));
        const std::string fifo = root + "/" + c.fifo;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << c.name;
        if (c.rememberedTemplate) RegistryWriteStr("template", fifo.c_str());
        EXPECT_TRUE(StartsWithoutWaiting("erovan2 /DirRoot=" + root)) << c.name;
        RegistryDeleteStr("template");
    }
}

}  // namespace
