// Test support for the checks against openssl: the signature trailer of a signed file is the
// HMAC-SHA256 that openssl computes under a key over the bytes before it.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/support/test_env.h"

namespace externaltest {

/// openssl's HMAC-SHA256 of the bytes before the trailer equals the trailer's digits.
inline void ExpectOpensslAgrees(const std::string& path, const std::string& key) {
    const std::string bytes = testenv::ReadFile(path);
    ASSERT_GT(bytes.size(), 69u);
    ASSERT_EQ(bytes.substr(bytes.size() - 69, 5), "HMAC=");
    const std::string covered = testenv::WriteFile("ext-openssl/covered", bytes.substr(0, bytes.size() - 69));
    auto result = testenv::Run("openssl dgst -sha256 -mac HMAC -macopt key:" + key + " -r " + covered);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::string hex = result.output.substr(0, 64);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(hex, bytes.substr(bytes.size() - 64));
}

}  // namespace externaltest
