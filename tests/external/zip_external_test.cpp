// Outside tools and our archives: python's zipfile and unzip accept what we write, and we
// unpack what python writes.
#include <gtest/gtest.h>

#include "framework/util/zip.h"
#include "tests/support/test_env.h"

namespace {
std::string OurArchive() {
    std::string big;
    for (int i = 0; i < 100000; ++i) big += static_cast<char>(i * 13 % 256);
    CStringArray paths;
    paths.Add(testenv::WriteFile("extzip/in/big.bin", big));
    paths.Add(testenv::WriteFile("extzip/in/small.txt", "small\n"));
    paths.Add(testenv::WriteFile("extzip/in/x.gdb.bak", "db"));
    std::string zipPath = testenv::Root() + "/extzip/ours.zip";
    EXPECT_TRUE(ZipFiles(paths, zipPath.c_str()));
    return zipPath;
}
}  // namespace

TEST(ZipExternal, PythonZipfileAcceptsOurArchive) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    std::string zipPath = OurArchive();
    auto result = testenv::Run("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                               "assert z.testzip() is None; print(sorted(z.namelist())); "
                               "print(len(z.read('big.bin')), z.read('x.gdb'))\" " + zipPath);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("['big.bin', 'small.txt', 'x.gdb']"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("100000 b'db'"), std::string::npos) << result.output;
}

TEST(ZipExternal, UnzipTestsOurArchive) {
    if (!testenv::HaveTool("unzip")) GTEST_SKIP() << "unzip missing";
    auto result = testenv::Run("unzip -t " + OurArchive());
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("No errors detected"), std::string::npos) << result.output;
}

TEST(ZipExternal, WeUnpackPythonArchives) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    std::string zipPath = testenv::MakeDir("extzip") + "/python.zip";
    auto made = testenv::Run("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED); "
                             "z.writestr('top.txt','top'); z.writestr('dir/sub/deep.txt','deep'*1000); "
                             "z.writestr('stored.bin', bytes(range(256)), compress_type=zipfile.ZIP_STORED); "
                             "z.writestr('empty/',''); z.close()\" " + zipPath);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    std::string folder = testenv::Root() + "/extzip/out";
    ASSERT_TRUE(UnzipToFolder(zipPath.c_str(), folder.c_str()));
    EXPECT_EQ(testenv::ReadFile(folder + "/top.txt"), "top");
    std::string deep;
    for (int i = 0; i < 1000; ++i) deep += "deep";
    EXPECT_EQ(testenv::ReadFile(folder + "/dir/sub/deep.txt"), deep);
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(testenv::ReadFile(folder + "/stored.bin"), all);
    auto isDir = testenv::Run("test -d " + folder + "/empty");
    EXPECT_EQ(isDir.exitCode, 0);
}
