// readelf, written by nobody here, finds the version note in the program file that the file
// version reader reads, with the same four numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "framework/core/build_info.h"
#include "framework/util/disk_file.h"
#include "tests/support/test_env.h"

namespace {

/// The description bytes of the note readelf lists under the owner, as four little-endian words.
std::string ReadelfVersion(const std::string& program) {
    const std::string command = "readelf -n --wide '" + program + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
    const size_t owner = output.find(std::string(kFileVersionNoteName) + " ");
    const size_t data = output.find("description data:", owner);
    if (owner == std::string::npos || data == std::string::npos) return {};
    std::istringstream bytes(output.substr(data + 17));
    unsigned word[4] = {};
    for (unsigned& w : word)
        for (int i = 0; i < 4; ++i) {
            std::string hex;
            bytes >> hex;
            w |= static_cast<unsigned>(std::stoul(hex, nullptr, 16)) << (8 * i);
        }
    return std::to_string(word[0]) + "." + std::to_string(word[1]) + "." + std::to_string(word[2]) + "." +
           std::to_string(word[3]);
}

}  // namespace

TEST(FileVersionExternal, ReadelfFindsTheProgramsVersionNote) {
    if (!testenv::HaveTool("readelf")) GTEST_SKIP() << "readelf missing";
    const std::string program = BuildProgramFile();
    ASSERT_FALSE(program.empty());
    const char* version = DiskFileGetFileversionStr(program.c_str());
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version, BuildProgramVersion());
    EXPECT_EQ(ReadelfVersion(program), version);
}
