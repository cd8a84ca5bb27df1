// Test support: starting a core for tests.
#include "tests/support/started_core.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "framework/core/orvix_core.h"
#include "framework/util/signed_file.h"

namespace testenv {

// Starts a core through its command-line entry, with the data root as the only argument after the
// program name, and writes a signed permissions file below a root.
COrvixCore* StartCore(COrvixCore& core, const std::string& root) {
    std::vector<std::string> words = {"prog", "/DirRoot=" + root};
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    return core.Init(static_cast<int>(argv.size()), argv.data());
}

std::string WriteDefaultPermissions(const std::string& root) {
    const std::string path = root + "/Users/quelm.prm";
    std::filesystem::create_directories(root + "/Users");
    std::ofstream(path, std::ios::binary) << "* Erovan2 Permissions File\r\n* Ver=3\r\n"
                                             "\\\tE2\tRWCD\r\n\\\tE2_VOSK\tRWCD\r\n";
    // The temporary stream above is closed at the end of its statement, so the complete text is on
    // disk before it is signed.
    DiskFileAppendHmac(path.c_str());
    return path;
}

}  // namespace testenv
