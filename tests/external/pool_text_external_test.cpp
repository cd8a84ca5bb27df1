// Pool texts against python: the amounts of a text the perennial model writes are python's
// "%f" of each amount, and python's float() of each amount text is the value our reader gives.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "science/vegetation/perennial/modveg.h"
#include "tests/support/test_env.h"

TEST(PoolTextExternal, AmountsAgreeWithPythonsPercentFAndFloat) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    const std::vector<double> amounts = {12.5, 1.0 / 3, 1234567.891, 0.00001, 2.0 / 3e6, -3.75, 98765.4321e3, 7};
    CModVegObj model;
    model.Reset(nullptr);
    for (size_t i = 1; i < amounts.size(); ++i) model.Step(nullptr);
    std::string inputs;
    for (size_t i = 0; i < amounts.size(); ++i) {
        model.entries[static_cast<int>(i)].entryName = "vegetations\\v" + std::to_string(i);
        model.entries[static_cast<int>(i)].standingAdd = amounts[i];
        char exact[40];
        std::snprintf(exact, sizeof exact, "%a", amounts[i]);
        inputs += std::string(exact) + "\n";
    }
    std::string text;
    model.TakePoolText(text, "STANDING");
    const std::string amountsFile = testenv::WriteFile("pools/amounts.txt", inputs);
    const std::string textFile = testenv::WriteFile("pools/text.txt", text);
    // Each line: python's "%f" of an amount, the amount text of the same entry, and the repr of
    // python's float() of that text.
    const std::string script = testenv::WriteFile(
        "pools/check.py",
        "import sys\n"
        "amounts = [float.fromhex(line) for line in open(sys.argv[1]).read().split()]\n"
        "entries = open(sys.argv[2]).read().split('|;')\n"
        "assert entries[-1] == '', entries[-1]\n"
        "for amount, entry in zip(amounts, entries[:-1]):\n"
        "    name, value = entry.split('|:')\n"
        "    print('%f' % amount, value, repr(float(value)))\n");
    testenv::CommandResult result =
        testenv::Run("python3 '" + script + "' '" + amountsFile + "' '" + textFile + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;

    std::istringstream lines(result.output);
    std::string formatted, written, parsed;
    size_t rows = 0;
    while (lines >> formatted >> written >> parsed) {
        EXPECT_EQ(written, formatted) << "entry " << rows;
        double expected = 0;
        std::from_chars(parsed.data(), parsed.data() + parsed.size(), expected);
        EXPECT_EQ(KeyValueTextAmount(written), expected) << written;
        ++rows;
    }
    EXPECT_EQ(rows, amounts.size()) << result.output;
}
