// One instance per user, between real processes: a second holder of the runtime folder finds
// the first and has its raise request answered; a first one killed outright leaves its socket
// file, which the next start removes and replaces without being asked anything; a socket path
// too long for a socket address is refused whole; the runtime folder is used only when private.
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/test_env.h"

namespace {

std::string PrivateFolder(const std::string& name) {
    const std::string folder = testenv::MakeDir(name);
    chmod(folder.c_str(), 0700);
    return folder;
}

/// The holder's run: it writes one byte to ready once it holds the folder, then answers
/// requests for a few seconds (0 after a raise request) or waits to be killed.
int HoldFolder(const std::string& folder, int ready, bool answer) {
    CSingleInstance instance;
    const char held = instance.Acquire(folder) == CSingleInstance::FIRST ? '1' : '0';
    if (write(ready, &held, 1) != 1) return 3;
    if (!answer) pause();
    pollfd waiting{instance.ListenFd(), POLLIN, 0};
    for (int i = 0; i < 50; ++i)
        if (poll(&waiting, 1, 100) > 0 && instance.TakeRequest()) return 0;
    return 2;
}

/// A child process that holds the folder; it ends as an instance ends, its lock released.
pid_t StartHolder(const std::string& folder, int ready, bool answer) {
    const pid_t pid = fork();
    if (pid == 0) _exit(HoldFolder(folder, ready, answer));
    return pid;
}

char WaitReady(int ready) {
    char held = 0;
    return read(ready, &held, 1) == 1 ? held : 0;
}

}  // namespace

TEST(SingleInstance, ASecondProcessAsksTheFirstToRaiseItsWindow) {
    const std::string folder = PrivateFolder("single_instance_two");
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    const pid_t first = StartHolder(folder, pipes[1], true);
    ASSERT_GT(first, 0);
    ASSERT_EQ(WaitReady(pipes[0]), '1');
    CSingleInstance second;
    EXPECT_EQ(second.Acquire(folder), CSingleInstance::OTHER_RUNS);
    EXPECT_EQ(second.ListenFd(), -1);
    EXPECT_TRUE(second.AskOtherToRaise());
    int status = -1;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(pipes[0]);
    close(pipes[1]);
    // The first one ended normally: its socket went with it, and the folder is free again.
    EXPECT_FALSE(std::filesystem::exists(folder + "/erovan2.socket"));
    CSingleInstance third;
    EXPECT_EQ(third.Acquire(folder), CSingleInstance::FIRST);
}

TEST(SingleInstance, AKilledFirstInstanceLeavesNothingThatMakesTheNextStartAsk) {
    const std::string folder = PrivateFolder("single_instance_killed");
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    const pid_t first = StartHolder(folder, pipes[1], false);
    ASSERT_GT(first, 0);
    ASSERT_EQ(WaitReady(pipes[0]), '1');
    kill(first, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    close(pipes[0]);
    close(pipes[1]);
    ASSERT_TRUE(std::filesystem::exists(folder + "/erovan2.socket"));  // left behind

    CSingleInstance next;
    EXPECT_EQ(next.Acquire(folder), CSingleInstance::FIRST);
    EXPECT_GE(next.ListenFd(), 0);
    // The socket is the new holder's: a request reaches it.
    CSingleInstance asking;
    EXPECT_EQ(asking.Acquire(folder), CSingleInstance::OTHER_RUNS);
    const pid_t child = fork();
    if (child == 0) _exit(asking.AskOtherToRaise() ? 0 : 1);
    pollfd waiting{next.ListenFd(), POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 5000), 1);
    EXPECT_TRUE(next.TakeRequest());
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SingleInstance, ASocketPathTooLongRunsWithoutTheProbe) {
    std::string folder = testenv::MakeDir("single_instance_long");
    while (folder.size() < 120) folder += "/deeper_folder";
    std::filesystem::create_directories(folder);
    chmod(folder.c_str(), 0700);
    CSingleInstance instance;
    EXPECT_EQ(instance.Acquire(folder), CSingleInstance::NO_PROBE);
    EXPECT_NE(instance.Problem().find("longer than a socket address holds"), std::string::npos) << instance.Problem();
    EXPECT_NE(instance.Problem().find(folder), std::string::npos);
    EXPECT_EQ(instance.ListenFd(), -1);
    EXPECT_FALSE(std::filesystem::exists(folder + "/erovan2.lock"));
}

TEST(SingleInstance, TheRuntimeFolderIsUsedOnlyWhenPrivate) {
    const std::string runtime = PrivateFolder("single_instance_runtime");
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = before ? before : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(CSingleInstance::RuntimeFolder("/fallback"), runtime);
    chmod(runtime.c_str(), 0755);
    EXPECT_EQ(CSingleInstance::RuntimeFolder("/fallback"), "/fallback");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(CSingleInstance::RuntimeFolder("/fallback"), "/fallback");
    if (before) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    // A folder others may enter is no place for the lock either.
    CSingleInstance instance;
    EXPECT_EQ(instance.Acquire(runtime), CSingleInstance::NO_PROBE);
}
