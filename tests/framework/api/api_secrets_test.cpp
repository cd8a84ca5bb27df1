// Secret settings through the function API: no title of the signing key is kept, so no entry
// returns, formats, shows or logs one; a key in the data root's title files (the user's own
// or a program-map file there) signs nothing; the organisation's key file signs.
#include <gtest/gtest.h>

#include <string>

#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "framework/util/signed_file.h"
#include "tests/external/organisation_key.h"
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

std::string Text(const char* text) { return text ? text : ""; }

TEST(ApiSecrets, NoEntryGivesOutTheSigningKeyAndTheDataRootSetsNone) {
    if (!testenv::HaveTool("openssl")) GTEST_SKIP() << "openssl missing";
    const std::string root = testenv::MakeDataRoot("secrets-root");
    const std::string userFile =
        testenv::WriteFile("secrets-root/Text/en/titles_user.txt", "DO NOT EDIT\n\nApp.Signing.Key\tusersownkey");
    testenv::WriteFile("secrets-root/Text/en/titles_model_zz_mine.txt", "App.Signing.Key\tdatarootkey\n");
    COrvixCore* core = OrvixInit(("erovan2 /DirRoot=" + root).c_str());
    ASSERT_NE(core, nullptr);
    const std::string session = core->Session().Folder("SESSION");

    EXPECT_EQ(OrvixSetTitle(core, "App.Signing.Key", "organisationsecret01", 1), 0);
    EXPECT_EQ(Text(OrvixGetLastError(core)), "OrvixSetTitle: a secret is never kept as a title.");
    EXPECT_EQ(OrvixSetTitle(core, "Db.Password", "organisationsecret01", 4), 0);
    const std::string key = "App.Signing.Key";
    for (const std::string& given : {Text(OrvixGetTitle(core, key.c_str())), Text(TitleGet(key.c_str())),
                                     Text(TitleFind(key.c_str())), Text(TitleFormat(key.c_str(), nullptr, nullptr)),
                                     Text(TitleFormat("%s", key.c_str(), nullptr))}) {
        for (const char* secret : {"usersownkey", "datarootkey", "organisationsecret01"})
            EXPECT_EQ(given.find(secret), std::string::npos) << given;
    }
    DialogMessageBox(key.c_str(), nullptr, 0);
    EXPECT_EQ(Lower(HmacBufferHex("signed text", 11)), OpensslHmac("Erovan2.Orvix.SignedFiles.Key.01", "signed text"))
        << "the data root's files set no key";
    {
        const externaltest::OrganisationKey organisation("organisationkey02", "secrets-org/signing.key");
        if (organisation.Usable())
            EXPECT_EQ(Lower(HmacBufferHex("signed text", 11)), OpensslHmac("organisationkey02", "signed text"));
    }
    ASSERT_EQ(OrvixSetTitle(core, "STR_ORDINARY", "changed", 1), 1);  // the user file is saved at exit
    ASSERT_EQ(OrvixExit(core), 1);

    for (const std::string& file : {session + "/commands.xml", session + "/messages.log", userFile})
        for (const char* secret : {"usersownkey", "datarootkey", "organisationsecret01", "organisationkey02"})
            EXPECT_EQ(testenv::ReadFile(file).find(secret), std::string::npos) << file << " " << secret;
    EXPECT_NE(testenv::ReadFile(userFile).find("STR_ORDINARY\tchanged"), std::string::npos);
}

}  // namespace
