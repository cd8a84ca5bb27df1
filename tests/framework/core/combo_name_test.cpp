// Combination object names: escaping, building, parsing.
#include "framework/core/combo_name.h"

#include <gtest/gtest.h>

namespace {

// Decides which keys the builder accepts. A key such as "#RD:COMBO_LENGTH" matches neither prefix
// yet is accepted in a test below, so the builder does not apply this check to the raw text of
// such a key.
bool AnyComboKey(std::string_view key) { return key.starts_with("COMBO_") || key.starts_with("CELL_"); }

}  // namespace

TEST(ComboName, EscapeRoundTrip) {
    // Each pair is checked in both directions. An escaped character becomes "&#x", its two hex
    // digits and a semicolon, so '.' (0x2E) turns into "&#x2E;", while a space stays as it is.
    struct Case { const char* value; const char* escaped; } cases[] = {
        {"1.5", "1&#x2E;5"},
        {"a\"b", "a&#x22;b"},
        {"soils\\default", "soils&#x5C;default"},
        {"x/y&z", "x&#x2F;y&#x26;z"},
        {"plain text", "plain text"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComboEscape(c.value), c.escaped);
        EXPECT_EQ(ComboUnescape(c.escaped), c.value);
    }
    EXPECT_EQ(ComboUnescape("ab&#x"), "ab");      // ends right after the marker: nothing appended
    EXPECT_EQ(ComboUnescape("ab&#x41"), "abA");   // ends inside the form: the byte, then the end
    EXPECT_EQ(ComboUnescape("&#X2e;x"), ".x");    // either case
}

TEST(ComboName, BuildSortsAndParsesBack) {
    // The lists end with a null pointer. Both calls pass the same three items but differ in which
    // one comes first, so equal results show that the order of the arguments does not matter.
    const char* more1[] = {"COMBO_LENGTH=\"1.5\"", "COMBO_CLIMATE_PTR=\"climates\\a.b\"", nullptr};
    const char* more2[] = {"COMBO_CLIMATE_PTR=\"climates\\a.b\"", "COMBO_TYPE=\"X\"", nullptr};
    std::string a = ComboNameBuildChecked("COMBO_TYPE=\"X\"", more1, AnyComboKey);
    std::string b = ComboNameBuildChecked("COMBO_LENGTH=\"1.5\"", more2, AnyComboKey);
    EXPECT_EQ(a, b);
    // The items are sorted by key and their values escaped, which leaves the backslash after
    // "combos" as the only one in the name.
    EXPECT_EQ(a, "combos\\COMBO_CLIMATE_PTR=\"climates&#x5C;a&#x2E;b\",COMBO_LENGTH=\"1&#x2E;5\",COMBO_TYPE=\"X\"");
    EXPECT_EQ(a.find('.'), std::string::npos);

    // Skips the 7 characters of "combos\" so that parsing starts at the first item.
    const char* cursor = a.c_str() + 7;
    CStringArray keys, values;
    ASSERT_TRUE(ComboNameParse(cursor, keys, values));
    ASSERT_EQ(keys.GetSize(), 3);
    // Parsing undoes the escaping, and the arrays follow the sorted order of the name, so index 0
    // is the climate item.
    EXPECT_EQ(values[0], "climates\\a.b");
    EXPECT_EQ(values[1], "1.5");
}

TEST(ComboName, UnlistedKeyOrBadItemGivesEmptyName) {
    const char* more[] = {"SLOPE_STEEP=\"3\"", nullptr};
    // One refused key empties the whole name; the valid COMBO_TYPE item is not kept on its own.
    EXPECT_EQ(ComboNameBuildChecked("COMBO_TYPE=\"X\"", more, AnyComboKey), "");
    const char* bad[] = {"=\"3\"", nullptr};
    EXPECT_EQ(ComboNameBuildChecked("COMBO_TYPE=\"X\"", bad, AnyComboKey), "");
    // Of two items with the same key the first one stays, here the value 2. '#' sorts before 'C',
    // which puts this item at the front.
    const char* remote[] = {"#RD:COMBO_LENGTH=\"2\"", "#RD:COMBO_LENGTH=\"3\"", nullptr};
    EXPECT_EQ(ComboNameBuildChecked("COMBO_TYPE=\"X\"", remote, AnyComboKey),
              "combos\\#RD:COMBO_LENGTH=\"2\",COMBO_TYPE=\"X\"");  // repeated key dropped
}

TEST(ComboName, ItemForms) {
    std::string key, value;
    const char* cursor = "combos\\A=unquoted,B=\"q\"";
    // The leading "combos\" is skipped and the cursor moves past the item, so the next call goes
    // on from there and steps over the comma itself.
    ASSERT_TRUE(ComboNameNextItem(cursor, key, value));
    EXPECT_EQ(key, "A");
    EXPECT_EQ(value, "unquoted");
    ASSERT_TRUE(ComboNameNextItem(cursor, key, value));
    EXPECT_EQ(value, "q");

    CStringArray keys, values;
    const char* open = "A=\"never closed";
    EXPECT_TRUE(ComboNameNextItem(open, key, value));
    EXPECT_EQ(value, "");  // unterminated quoted value reads as empty
    // The call above moved the cursor, so it is set back to the start of the text.
    open = "A=\"never closed";
    EXPECT_FALSE(ComboNameParse(open, keys, values));  // ...and the list does not end there

    const char* empty = "";
    // An empty list counts as a failure, not as a list of no items.
    EXPECT_FALSE(ComboNameParse(empty, keys, values));
    const char* tail = "A=\"1\",=\"2\"";
    CStringArray k2, v2;
    EXPECT_FALSE(ComboNameParse(tail, k2, v2));
    EXPECT_STREQ(tail, ",=\"2\"");  // cursor restored to before the comma
}

TEST(ComboName, ALongListParsesWithoutDeepCalls) {
    std::string list;
    // A parser that called itself once for each item would need 100000 nested calls here.
    for (int i = 0; i < 100000; ++i) list += (i ? ",K" : "K") + std::to_string(i) + "=\"v\"";
    const char* cursor = list.c_str();
    CStringArray keys, values;
    ASSERT_TRUE(ComboNameParse(cursor, keys, values));
    EXPECT_EQ(keys.GetSize(), 100000);
    EXPECT_EQ(keys[99999], "K99999");
    EXPECT_EQ(*cursor, '\0');

    // The only bad item is the last one, yet the cursor goes back to the first comma, 6 characters
    // in after K0="v", and not to the end of the last good item.
    std::string broken = list + ",=\"x\"";
    cursor = broken.c_str();
    CStringArray k2, v2;
    EXPECT_FALSE(ComboNameParse(cursor, k2, v2));
    EXPECT_EQ(cursor, broken.c_str() + std::string("K0=\"v\"").size()) << "back at the first comma";
}

TEST(ComboName, GetValue) {
    std::string key = "COMBO_LENGTH";
    // The second argument is both input and output: it holds the key to look for and is
    // overwritten with the value, or emptied when the key is not found.
    ComboNameGetValue("combos\\COMBO_CELL_NAME=\"s-1\",COMBO_LENGTH=\"1&#x2E;5\"", key);
    EXPECT_EQ(key, "1&#x2E;5");  // still escaped
    key = "COMBO_MISSING";
    ComboNameGetValue("combos\\COMBO_LENGTH=\"1\"", key);
    EXPECT_EQ(key, "");
    key = "A";
    // This text is shorter than the "combos\" prefix and must still give an empty answer.
    ComboNameGetValue("ab", key);
    EXPECT_EQ(key, "");
}
