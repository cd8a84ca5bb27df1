// Per-process test environment and small helpers shared by the tests.
#include "tests/support/test_env.h"

#include "framework/catalog/fn.h"
#include "framework/util/text_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testenv {
namespace {

// Gives the test process a temporary root and points its environment variables into it. Root()
// does this once, on its first call; the registered environment forces that call before the first
// test and removes the tree after the last. The folder and file-writing helpers build their paths
// on Root(), so they work even when called earlier.
std::string CreateRoot() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/erovan2-test-XXXXXX";
    std::string buf = pattern;
    if (!mkdtemp(buf.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return buf;
}

// Sets the environment before any test runs and removes the folder afterwards.
class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        (void)Root();
        CFn::SetKeptRunCheck(KeptRunCheck());
    }
    void TearDown() override {
        // Any value, even an empty one, keeps the folder.
        if (std::getenv("EROVAN2_KEEP_TEST_ROOT") == nullptr) {
            // With an error code a failed removal does not throw out of the teardown.
            std::error_code ec;
            std::filesystem::remove_all(Root(), ec);
        }
    }
};

// Initialized before main runs the tests, which is when an environment has to be registered. The
// test framework takes ownership of the object.
const bool registered = [] {
    ::testing::AddGlobalTestEnvironment(new Environment);
    return true;
}();

}  // namespace

CFn::KeptRunCheck KeptRunCheck() {
    return [](const CFn& fn, const std::string& what) {
        // This failure is not fatal: the test is marked failed but runs on.
        ADD_FAILURE() << "a kept run of " << fn.GetName() << " would have changed " << what;
    };
}

const std::string& Root() {
    static const std::string root = [] {
        // This must come before TMPDIR is redirected below, because the root itself is created
        // under the TMPDIR the process was started with.
        std::string r = CreateRoot();
        std::filesystem::create_directories(r + "/home");
        std::filesystem::create_directories(r + "/tmp");
        std::filesystem::create_directories(r + "/data");
        setenv("HOME", (r + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (r + "/home/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (r + "/data").c_str(), 1);
        setenv("EROVAN2_REGISTRY", (r + "/registry").c_str(), 1);
        setenv("TMPDIR", (r + "/tmp").c_str(), 1);
        return r;
    }();
    return root;
}

std::string MakeDir(const std::string& name) {
    std::string path = Root() + "/" + name;
    // An existing folder is accepted with its contents, so a test that needs an empty one must use
    // a name of its own.
    std::filesystem::create_directories(path);
    return path;
}

std::string MakeDataRoot(const std::string& name) {
    std::string root = MakeDir(name);
    std::filesystem::create_directories(root + "/Text/en");
    // Copying onto an existing file throws, so each name can serve for one data root per process.
    std::filesystem::copy_file(SourceDir() + "/resources/Text/en/titles_core.txt", root + "/Text/en/titles_core.txt");
    return root;
}

std::string WriteFile(const std::string& relativePath, const std::string& bytes) {
    std::filesystem::path path = std::filesystem::path(Root()) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path.string();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

CommandResult Run(const std::string& command) {
    CommandResult result;
    std::string full = command + " 2>&1";
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) return result;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) result.output.append(buf, n);
    int status = pclose(pipe);
    // The value -1 stands for a shell that did not exit normally, such as one ended by a signal,
    // and also for a pipe that could not be opened.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool HaveTool(const std::string& program) {
    return Run("command -v " + program + " >/dev/null").exitCode == 0;
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Moving on by one character finds overlaps: "aa" occurs twice in "aaa", at 0 and 1.
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
    return n;
}

std::string HexLower(const std::string& bytes) {
    return StrToLower(BytesToHex(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size())));
}

std::string SourceDir() { return EROVAN2_SOURCE_DIR; }
std::string LibOrvixPath() { return EROVAN2_LIBORVIX; }

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    const char* previous = getenv(name);
    // Kept apart from the text so that a variable set to an empty string is restored as empty and
    // not removed.
    m_had = previous != nullptr;
    if (previous) m_previous = previous;
    setenv(name, value.c_str(), 1);
    // The C library keeps the time zone it has read, so a change of TZ needs this to take effect
    // at once.
    tzset();
}

ScopedEnv::~ScopedEnv() {
    if (m_had)
        setenv(m_name.c_str(), m_previous.c_str(), 1);
    else
        unsetenv(m_name.c_str());
    tzset();
}

}  // namespace testenv

