// openssl recomputes the signature trailer of permissions files: the default file of a new
// data root, and a table saved under an organisation's own key.
#include <gtest/gtest.h>

#include "framework/core/orvix_core.h"
#include "framework/database/permissions.h"
#include "framework/util/titles.h"
#include "tests/external/openssl_trailer.h"
#include "tests/external/organisation_key.h"
#include "tests/framework/database/permission_fixture.h"
#include "tests/support/started_core.h"

namespace {

using externaltest::ExpectOpensslAgrees;
using externaltest::OrganisationKey;

// Has openssl recompute the trailer of two permissions files: the one a core writes when it starts
// on a new data root, and a table saved while a separate key file is in force.
TEST(PermissionsExternal, OpensslRecomputesTheDefaultFileTrailer) {
    if (!testenv::HaveTool("openssl")) GTEST_SKIP() << "openssl missing";
    COrvixCore core;
    const std::string root = testenv::MakeDir("ext-permissions-root");
    ASSERT_EQ(testenv::StartCore(core, root), &core);
    ExpectOpensslAgrees(root + "/Users/quelm.prm", "Erovan2.Orvix.SignedFiles.Key.01");
}

// Gives the fixture a suite name of its own; the host comes from PermissionsTest.
class PermissionsKeyExternal : public permtest::PermissionsTest {};

TEST_F(PermissionsKeyExternal, OpensslRecomputesTheTrailerUnderTheOrganisationsKey) {
    if (!testenv::HaveTool("openssl")) GTEST_SKIP() << "openssl missing";
    // This object must live until the last Load, because its destructor points the signing code
    // back to the default place.
    const OrganisationKey key("Our.Organisation.Signing.Key.002");
    if (!key.Usable()) GTEST_SKIP() << "a root-owned key file cannot be made here";
    CPermissions table(&host);
    table.LoadDefaults();
    table.Set("soils\\clay", "E2_VOSK", PERM_READ);
    ASSERT_TRUE(table.Save());
    ExpectOpensslAgrees(host.FilePath(), "Our.Organisation.Signing.Key.002");
    // A second table loads the file under the same key, so the signature must also be accepted by
    // our own reader.
    CPermissions again(&host);
    EXPECT_TRUE(again.Load(host.FilePath().c_str()));
}

}  // namespace
