// The help window's addresses: a request's file text split at "::", links of a page resolved
// inside the help file, and every link that would leave it (another scheme, an absolute path,
// a ".." above the file) resolving to nothing; the help file seeded into a data root that
// lacks it, and a user's own file there left alone.
#include "app/help_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/core/orvix_core.h"
#include "tests/support/test_env.h"

namespace {

TEST(HelpPath, FileTextSplit) {
    const HelpTarget plain = HelpSplitFileText("/data/Erovan2.chm");
    EXPECT_EQ(plain.file, "/data/Erovan2.chm");
    EXPECT_EQ(plain.topic, "");
    const HelpTarget page = HelpSplitFileText("/data/Erovan2.chm::/manual/dictionary/SLOPE_LENGTH.htm");
    EXPECT_EQ(page.file, "/data/Erovan2.chm");
    EXPECT_EQ(page.topic, "/manual/dictionary/SLOPE_LENGTH.htm");
    EXPECT_EQ(HelpSplitFileText("x.chm::templates.htm").topic, "/templates.htm");
}

TEST(HelpPath, LinksStayInsideTheFile) {
    const std::string page = "/manual/dictionary/X.htm";
    struct Case {
        const char* link;
        std::optional<std::string> resolved;
    };
    const Case cases[] = {
        {"Y.htm", "/manual/dictionary/Y.htm"},
        {"./pic.png#top", "/manual/dictionary/pic.png"},
        {"../../index.htm?x=1", "/index.htm"},
        {"../other/Z.htm", "/manual/other/Z.htm"},
        {"../../../index.htm", std::nullopt},
        {"../../etc/passwd", "/etc/passwd"},  // inside the file: the file's own object, if any
        {"../../../../etc/passwd", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"http://127.0.0.1/x.htm", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"mk:@MSITStore:other.chm::/a.htm", std::nullopt},
        {"C:\\Windows\\win.ini", std::nullopt},
        {"..\\..\\x.htm", std::nullopt},
        {"#anchor", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(HelpResolveLink(page, c.link), c.resolved) << c.link;
}

TEST(HelpPath, HelpFileSeededIntoARootThatLacksIt) {
    const std::string data = testenv::MakeDir("help-seed");
    testenv::ScopedEnv dataHome("XDG_DATA_HOME", data);
    const std::string help = data + "/erovan2/Erovan2.chm";
    auto start = [] {
        COrvixCore core;
        const char* argv[] = {"erovan2"};
        return core.Init(1, argv) == &core;
    };
    ASSERT_TRUE(start());
    const std::string shipped = testenv::ReadFile(testenv::SourceDir() + "/resources/Help/Erovan2.chm");
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(testenv::ReadFile(help), shipped);
    // A root seeded before the help file existed gets it; a file of the user's own stays.
    std::filesystem::remove(help);
    ASSERT_TRUE(start());
    EXPECT_EQ(testenv::ReadFile(help), shipped);
    std::ofstream(help, std::ios::trunc) << "mine";
    ASSERT_TRUE(start());
    EXPECT_EQ(testenv::ReadFile(help), "mine");
}

}  // namespace
