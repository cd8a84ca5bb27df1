// Test support: an organisation's signing key file for the length of a test, root-owned and
// mode 0640 as an installation puts it (the tests run as root to make one).
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "framework/util/signed_file.h"
#include "tests/support/test_env.h"

namespace externaltest {

/// Writes the key to a file that the signing code accepts and points it there; the default
/// place again at the end. Usable() is false where the test cannot make a root-owned file.
class OrganisationKey {
public:
    explicit OrganisationKey(const std::string& key, const std::string& name = "org-key/signing.key") {
        m_path = testenv::WriteFile(name, key + "\n");
        chmod(m_path.c_str(), 0640);
        struct stat info {};
        m_usable = stat(m_path.c_str(), &info) == 0 && info.st_uid == 0;
        SigningKeyFileSet(m_path);
    }
    ~OrganisationKey() { SigningKeyFileSet(""); }
    OrganisationKey(const OrganisationKey&) = delete;
    OrganisationKey& operator=(const OrganisationKey&) = delete;
    bool Usable() const { return m_usable; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_usable = false;
};

}  // namespace externaltest
