// Outside tools agree with our digests and decoder: openssl recomputes the signature trailer,
// base64 -d decodes what our decoder decodes.
#include <gtest/gtest.h>

#include "framework/util/message.h"
#include "framework/util/signed_file.h"
#include "tests/external/organisation_key.h"
#include "framework/util/titles.h"
#include "tests/support/test_env.h"

namespace {
// The signing key's built-in default.
const char kKey[] = "Erovan2.Orvix.SignedFiles.Key.01";

// The trailer of a file signed now, as openssl computes it under the key over the covered bytes.
void ExpectOpensslAgrees(const std::string& name, const std::string& key) {
    std::string path = testenv::WriteFile("ext/" + name, "user=quelm\nlevel=3");
    ASSERT_TRUE(DiskFileAppendHmac(path.c_str()));
    std::string bytes = testenv::ReadFile(path);
    // The signature covers the file without its last 69 bytes, which are the 64 hex digits
    // compared below and the 5 bytes in front of them.
    std::string covered = testenv::WriteFile("ext/covered", bytes.substr(0, bytes.size() - 69));
    auto result = testenv::Run("openssl dgst -sha256 -mac HMAC -macopt key:" + key + " -r " + covered);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // With -r openssl prints the digest first and the file name after it. A SHA-256 digest has 32
    // bytes, hence 64 hex digits.
    std::string hex = result.output.substr(0, 64);
    // openssl prints lower-case hex while the trailer is upper case, so the case is levelled
    // before comparing.
    for (char& c : hex) c = static_cast<char>(std::toupper(c));
    EXPECT_EQ(hex, bytes.substr(bytes.size() - 64));
}
}  // namespace

TEST(SignedFileExternal, OpensslRecomputesTheTrailer) {
    if (!testenv::HaveTool("openssl")) GTEST_SKIP() << "openssl missing";
    ExpectOpensslAgrees("profile.acc", kKey);
}

TEST(SignedFileExternal, OpensslRecomputesTheTrailerUnderTheOrganisationsKey) {
    if (!testenv::HaveTool("openssl")) GTEST_SKIP() << "openssl missing";
    const externaltest::OrganisationKey key("Our.Organisation.Signing.Key.002");
    // The skip comes before anything is signed. The key object lives until the test ends, so it
    // spans the signing in the helper.
    if (!key.Usable()) GTEST_SKIP() << "a root-owned key file cannot be made here";
    ExpectOpensslAgrees("org.acc", "Our.Organisation.Signing.Key.002");
}

TEST(SignedFileExternal, Base64ToolAgreesWithOurDecoder) {
    if (!testenv::HaveTool("base64")) GTEST_SKIP() << "base64 missing";
    std::string data;
    // 131 is odd, so any 256 consecutive values of i give every byte value once (7, 138, 13, ...).
    // 5000 is 3 * 1666 + 2, so the encoded text also ends in a padding "=".
    for (int i = 0; i < 5000; ++i) data += static_cast<char>((i * 131 + 7) % 256);
    std::string raw = testenv::WriteFile("ext/raw.bin", data);
    std::string encoded = testenv::Root() + "/ext/raw.b64";
    ASSERT_EQ(testenv::Run("base64 " + raw + " > " + encoded).exitCode, 0);  // 76-column lines
    std::string ours = testenv::Root() + "/ext/ours.bin";
    ASSERT_TRUE(DiskFileBase64Decode(encoded.c_str(), ours.c_str()));
    std::string theirs = testenv::Root() + "/ext/theirs.bin";
    ASSERT_EQ(testenv::Run("base64 -d " + encoded + " > " + theirs).exitCode, 0);
    EXPECT_EQ(testenv::ReadFile(ours), testenv::ReadFile(theirs));
    // Comparing with the source bytes as well rules out both decoders agreeing on a wrong result.
    EXPECT_EQ(testenv::ReadFile(ours), data);
}
