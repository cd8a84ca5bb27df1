// The amount texts of residue-input row keys against python's "%f", byte for byte, also while
// the process runs under a locale whose decimal mark is a comma.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "science/residue/residue_inputs.h"
#include "tests/support/test_env.h"

namespace {

const std::vector<double> kAmounts = {0,   2000,     2500.5, 0.1234567, 0.0000004, 1999999.9999995,
                                      1e6, 123.4565, 0.5,    1.0000005, -0.25,     3e-7};

/// The key suffix of each amount, under the process's current locale.
std::vector<std::string> Suffixes() {
    std::vector<std::string> texts;
    for (double amount : kAmounts) texts.push_back(ResInputsRowKey("m", "d", "o", "r", amount).substr(4));
    return texts;
}

/// A double as python reads it back exactly.
std::string PythonFloat(double value) {
    char hex[64];
    std::snprintf(hex, sizeof hex, "%a", value);
    return std::string("float.fromhex('") + hex + "')";
}

}  // namespace

TEST(ResidueInputsExternal, AmountTextsOfRowKeysAreThoseOfPythonsPercentF) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    std::string list;
    for (double amount : kAmounts) list += (list.empty() ? "" : ", ") + PythonFloat(amount);
    const std::string script =
        testenv::WriteFile("residue_keys/amounts.py", "for v in (" + list + "):\n    print('%f' % v)\n");
    testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::vector<std::string> expected;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) expected.push_back(line);
    ASSERT_EQ(expected.size(), kAmounts.size()) << result.output;

    EXPECT_EQ(Suffixes(), expected);
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        EXPECT_EQ(Suffixes(), expected) << "under " << std::setlocale(LC_NUMERIC, nullptr);
        std::setlocale(LC_NUMERIC, before.c_str());
    }
    EXPECT_EQ(ResInputsRowKey("m", "d", "o", "r", -1.0e8).substr(4), "NaN") << "the no value";
}
