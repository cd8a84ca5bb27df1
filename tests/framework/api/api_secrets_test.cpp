// Secret settings through the function API: the signing key set by a client is never logged
// nor written to the user's title file, and a key in the user's own file signs nothing.
#include <gtest/gtest.h>

#include <string>

#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "framework/util/signed_file.h"
#include "tests/support/test_env.h"

namespace {

// The digest of a text under a key, as openssl computes it.
std::string OpensslHmac(const std::string& key, const std::string& text) {
    const std::string file = testenv::WriteFile("secrets-digest.txt", text);
    auto result = testenv::Run("openssl dgst -sha256 -mac HMAC -macopt key:" + key + " -r " + file);
    return result.output.substr(0, 64);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(ApiSecrets, TheSigningKeyStaysOutOfLogsAndTheUsersFile) {
    if (!testenv::HaveTool("openssl")) GTEST_SKIP() << "openssl missing";
    const std::string root = testenv::MakeDataRoot("secrets-root");
    const std::string userFile =
        testenv::WriteFile("secrets-root/Text/en/titles_user.txt", "DO NOT EDIT\n\nApp.Signing.Key\tusersownkey");
    COrvixCore* core = OrvixInit(("erovan2 /DirRoot=" + root).c_str());
    ASSERT_NE(core, nullptr);
    const std::string session = core->Session().Folder("SESSION");

    const struct {
        const char* name;
        const char* key;     ///< set through the API first, when not null
        const char* signer;  ///< the key the digest must be made with
    } cases[] = {
        {"a key in the user's own file is not used", nullptr, "Erovan2.Orvix.SignedFiles.Key.01"},
        {"the organisation's key set by the client", "organisationsecret01", "organisationsecret01"},
    };
    for (const auto& c : cases) {
        if (c.key) {
            ASSERT_EQ(OrvixSetTitle(core, "App.Signing.Key", c.key, 1), 1) << c.name;
        }
        EXPECT_EQ(Lower(HmacBufferHex("signed text", 11)), OpensslHmac(c.signer, "signed text")) << c.name;
    }
    ASSERT_EQ(OrvixSetTitle(core, "STR_ORDINARY", "changed", 1), 1);  // the user file is saved at exit
    ASSERT_EQ(OrvixExit(core), 1);

    for (const std::string& file : {session + "/commands.xml", session + "/messages.log", userFile})
        EXPECT_EQ(testenv::ReadFile(file).find("organisationsecret01"), std::string::npos) << file;
    EXPECT_NE(testenv::ReadFile(userFile).find("STR_ORDINARY\tchanged"), std::string::npos);
}

}  // namespace
