// openssl recomputes the signature trailer of saved access profiles: the default profile of a
// new data root, and a profile saved under an organisation's own key.
#include <gtest/gtest.h>

#include "framework/core/orvix_core.h"
#include "framework/database/access_profile.h"
#include "framework/util/titles.h"
#include "tests/external/openssl_trailer.h"
#include "tests/external/organisation_key.h"
#include "tests/framework/database/access_fixture.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

namespace {

using externaltest::ExpectOpensslAgrees;
using externaltest::OrganisationKey;

TEST(AccessProfileExternal, OpensslRecomputesTheDefaultProfileTrailer) {
    if (!testenv::HaveTool("openssl")) GTEST_SKIP() << "openssl missing";
    COrvixCore core;
    const std::string root = testenv::MakeDir("ext-access-root");
    ASSERT_EQ(testenv::StartCore(core, root), &core);
    ExpectOpensslAgrees(root + "/Users/E2.acc", "Erovan2.Orvix.SignedFiles.Key.01");
}

class AccessProfileKeyExternal : public accesstest::AccessTest {};

TEST_F(AccessProfileKeyExternal, OpensslRecomputesTheTrailerUnderTheOrganisationsKey) {
    if (!testenv::HaveTool("openssl")) GTEST_SKIP() << "openssl missing";
    // The key has to be in place before SaveAccess signs the profile. Where the key file cannot be
    // set up, the test skips rather than fails.
    const OrganisationKey key("Our.Organisation.Signing.Key.002");
    if (!key.Usable()) GTEST_SKIP() << "a root-owned key file cannot be made here";
    CAccess profile(&host, nullptr);
    profile.SetName("E2_ORG");
    // Ceiling and level are both 2, so the level asked for does not exceed its own ceiling.
    profile.SetCeilingObjectLevel("PROFILE", 2);
    profile.SetObjectLevel("PROFILE", 2);
    const std::string path = host.users + "/org.acc";
    ASSERT_TRUE(profile.SaveAccess(path.c_str(), ACCESS_SAVE_VERIFY));
    // The key text must match the one given to OrganisationKey above; a trailer made with another
    // key would not agree.
    ExpectOpensslAgrees(path, "Our.Organisation.Signing.Key.002");
}

}  // namespace
