// openssl recomputes the signature trailer of saved access profiles: the default profile of a
// new data root, and a profile saved under an organisation's own key.
#include <gtest/gtest.h>

#include <cctype>

#include "framework/core/orvix_core.h"
#include "framework/database/access_profile.h"
#include "framework/util/titles.h"
#include "tests/framework/database/access_fixture.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

namespace {

/// openssl's HMAC-SHA256 of the bytes before the trailer equals the trailer's digits.
void ExpectOpensslAgrees(const std::string& path, const std::string& key) {
    const std::string bytes = testenv::ReadFile(path);
    ASSERT_GT(bytes.size(), 69u);
    ASSERT_EQ(bytes.substr(bytes.size() - 69, 5), "HMAC=");
    const std::string covered = testenv::WriteFile("ext-access/covered", bytes.substr(0, bytes.size() - 69));
    auto result = testenv::Run("openssl dgst -sha256 -mac HMAC -macopt key:" + key + " -r " + covered);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::string hex = result.output.substr(0, 64);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(hex, bytes.substr(bytes.size() - 64));
}

TEST(AccessProfileExternal, OpensslRecomputesTheDefaultProfileTrailer) {
    if (!testenv::HaveTool("openssl")) GTEST_SKIP() << "openssl missing";
    COrvixCore core;
    const std::string root = testenv::MakeDir("ext-access-root");
    ASSERT_EQ(testenv::StartCore(core, root), &core);
    ExpectOpensslAgrees(root + "/Users/E2.acc", "Erovan2.Orvix.SignedFiles.Key.01");
}

class AccessProfileKeyExternal : public accesstest::AccessTest {};

TEST_F(AccessProfileKeyExternal, OpensslRecomputesTheTrailerUnderTheKeySetting) {
    if (!testenv::HaveTool("openssl")) GTEST_SKIP() << "openssl missing";
    text.titles.SetTitle("App.Signing.Key", "Our.Organisation.Signing.Key.002", TITLE_SESSION);
    CAccess profile(&host, nullptr);
    profile.SetName("E2_ORG");
    profile.SetCeilingObjectLevel("PROFILE", 2);
    profile.SetObjectLevel("PROFILE", 2);
    const std::string path = host.users + "/org.acc";
    ASSERT_TRUE(profile.SaveAccess(path.c_str(), ACCESS_SAVE_VERIFY));
    ExpectOpensslAgrees(path, "Our.Organisation.Signing.Key.002");
}

}  // namespace
