// Test support: every test process gets its own temporary data root, registry file,
// HOME and TMPDIR, so no test touches the user's files.
#pragma once
#include "framework/catalog/fn.h"
#include <string>

namespace testenv {

/// The temporary folder of this test process (created on first use, removed at exit).
const std::string& Root();
/// The check every test runs under: a calculation that keeps its last run is run all the same,
/// and a kept run whose result would have differed fails the test.
CFn::KeptRunCheck KeptRunCheck();
/// A fresh sub-folder of Root() with the given name.
std::string MakeDir(const std::string& name);
/// A fresh data root below Root() with the built-in title file in "Text/en", so that a file
/// put there before the start-up is read (the start-up seeds only a root without "Text/en").
std::string MakeDataRoot(const std::string& name);
/// Writes bytes to a file below Root() (folders created) and returns its full path.
std::string WriteFile(const std::string& relativePath, const std::string& bytes);
/// Reads a whole file; empty when missing.
std::string ReadFile(const std::string& path);

struct CommandResult {
    int exitCode = -1;
    std::string output;  ///< stdout and stderr together
};
/// Runs a shell command and captures what it prints.
CommandResult Run(const std::string& command);
/// True when a program is on PATH.
bool HaveTool(const std::string& program);

/// Number of occurrences of part in text (overlapping ones counted).
size_t CountOf(const std::string& text, const std::string& part);
/// Bytes as lower-case hexadecimal digits, for passing exact bytes to outside tools.
std::string HexLower(const std::string& bytes);

/// Sets an environment variable for its lifetime and puts the previous value back (or
/// removes the variable when it had none), so that tests run in one process stay apart.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_had;
    std::string m_previous;
};

/// Path of the source tree and of the built library.
std::string SourceDir();
std::string LibOrvixPath();

}  // namespace testenv
