// Taking the day texts of operation and vegetation names apart field by field.
#include "science/common/op_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text is a copy because each pop removes the field from it. The loop ends when nothing is
// left, so a closing bar adds no empty field.
std::vector<std::string> Fields(std::string text) {
    std::vector<std::string> fields;
    while (!text.empty()) fields.push_back(StrPopBarField(text));
    return fields;
}

TEST(OpNames, FieldsLoseTheCountAndTheFoldersButNotTheirSpaces) {
    struct Case {
        const char* text;
        std::vector<std::string> fields;
    };
    // In the second text the count takes "2||", and the bar that remains closes an empty first
    // field. A folder name without a backslash after it is an ordinary name and stays.
    const Case cases[] = {
        {"2||operations\\disk|operations\\plant", {"disk", "plant"}},
        {"2|||vegetations\\corn", {"", "corn"}},
        {"operations\\plow", {"plow"}},
        {"vegetations\\corn|", {"corn"}},
        {" corn |", {" corn "}},
        {"operations", {"operations"}},
        {"vegetations", {"vegetations"}},
        {"abc", {"abc"}},
        // A name in a subfolder loses only the first folder.
        {"1||operations\\tillage\\disk", {"tillage\\disk"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Fields(c.text), c.fields) << c.text;
}

TEST(OpNames, TheCountIsTheNumberBeforeTheFirstDoubleBar) {
    struct Case {
        const char* text;
        int count;
        const char* rest;
    };
    // Without a number in front of the double bar the count is 0 and the text stays whole, bars
    // included.
    const Case cases[] = {{"3||a|b|c", 3, "a|b|c"}, {"a|b", 0, "a|b"}, {"||a", 0, "||a"}, {"12||x", 12, "x"}, {"", 0, ""}};
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(StrPopCount(text), c.count) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

}  // namespace
