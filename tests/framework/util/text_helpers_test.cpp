// Text and value helpers.
#include "framework/util/text_helpers.h"

#include <gtest/gtest.h>

// Checks the text helpers through tables of inputs and expected results: reading numbers and
// yes/no values, splitting, replacing, letter case, hex and string arrays. The lenient readers
// turn bad text into 0 or a no-value constant, while ParseNumberText at the end refuses it.
// Several helpers change their argument in place and return something else, such as a part or a
// count, so those tests check both.
TEST(TextHelpers, NoValueAndNumbers) {
    EXPECT_EQ(StrToIntNaN(nullptr), kNoValueInt);
    // The no-value text is matched with its exact case; "nan" is just text without a number and
    // reads as 0.
    EXPECT_EQ(StrToIntNaN("NaN"), kNoValueInt);
    EXPECT_EQ(StrToIntNaN("nan"), 0);
    EXPECT_EQ(StrToIntNaN(""), 0);
    EXPECT_EQ(StrToIntNaN(" -42x"), -42);
    EXPECT_EQ(StrToDoubleNaN(nullptr), kNoValueFloat);
    EXPECT_EQ(StrToDoubleNaN("NaN"), kNoValueFloat);
    // The longest leading number counts, so "7abc" is 7 and "0x10" stops at the x with 0. Words
    // for infinity and the overflowing "1e999" give 0, never an infinite value.
    struct Case { const char* text; double value; } doubles[] = {
        {"1.5", 1.5}, {" -2.5e2", -250}, {".5", 0.5}, {"+3", 3}, {"7abc", 7},
        {"nan", 0}, {"inf", 0}, {"-infinity", 0}, {"0x10", 0}, {"1e999", 0}, {"", 0},
    };
    for (const auto& c : doubles) EXPECT_EQ(StrToDoubleNaN(c.text), c.value) << c.text;
}

TEST(TextHelpers, BooleanTexts) {
    // Three results: the listed yes forms give 1, empty, null and "NaN" give no value, and other
    // text gives 0, even "01".
    struct Case { const char* text; int value; } cases[] = {
        {"yes", 1}, {"Yes", 1}, {"TRUE", 1}, {"true", 1}, {"1", 1},
        {"01", 0},  {"y", 0},   {"No", 0},   {"nan", 0},
        {"", kNoValueInt}, {"NaN", kNoValueInt}, {nullptr, kNoValueInt},
    };
    for (const auto& c : cases) EXPECT_EQ(StrToBoolInt(c.text), c.value) << (c.text ? c.text : "null");
    EXPECT_STREQ(BoolIntToStr(1), "Yes");
    EXPECT_STREQ(BoolIntToStr(0), "No");
    EXPECT_STREQ(BoolIntToStr(2), "No");
    EXPECT_STREQ(BoolIntToStr(kNoValueInt), "NaN");
}

TEST(TextHelpers, IsNumber) {
    // A fraction passes when it is empty or zero, so "3.00" and "5." are numbers here and "1.5" is
    // not.
    struct Case { const char* text; bool number; } cases[] = {
        {"5", true}, {"-12", true}, {"3.00", true}, {"5.", true}, {"+7", true},
        {nullptr, false}, {"", false}, {"-", false}, {".5", false}, {"1.5", false}, {"1e3", false},
    };
    for (const auto& c : cases) EXPECT_EQ(StrIsNumber(c.text), c.number) << (c.text ? c.text : "null");
}

TEST(TextHelpers, Split) {
    std::string t = "a:b:c";
    // The part is returned and the rest stays in t, with the separator gone from both.
    EXPECT_EQ(StrSplitAtFirst(t, ':'), "a");
    EXPECT_EQ(t, "b:c");
    t = "a:b:c";
    EXPECT_EQ(StrSplitAtLast(t, ':'), "c");
    EXPECT_EQ(t, "a:b");
    // Without a separator the whole text is returned and t becomes empty, so a loop that splits
    // until t is empty comes to an end.
    t = "abc";
    EXPECT_EQ(StrSplitAtFirst(t, ':'), "abc");
    EXPECT_EQ(t, "");
    t = "abc";
    EXPECT_EQ(StrSplitAtLast(t, ':'), "abc");
    EXPECT_EQ(t, "");
    EXPECT_EQ(StrSplitAtFirst(t, ':'), "");
}

TEST(TextHelpers, NormalizeNewlines) {
    struct Case { std::string in, out; } cases[] = {
        {"a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd"},
        {"a\n\nb", "a\r\n\r\nb"},
        {"a\r\rb", "a\r\nb"},  // CR CR collapses before CR becomes CR LF
        {"plain", "plain"},
    };
    for (auto c : cases) {
        StrNormalizeNewlines(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

TEST(TextHelpers, TabsAndHex) {
    EXPECT_EQ(StrTabs(0), "");
    EXPECT_EQ(StrTabs(-3), "");
    EXPECT_EQ(StrTabs(5), "\t\t\t\t\t");
    const unsigned char bytes[] = {0x00, 0xAB, 0x10};
    EXPECT_EQ(BytesToHex(bytes, 3), "00AB10");
    EXPECT_EQ(BytesToHex(bytes, 0), "");
}

TEST(TextHelpers, AsciiCaseOnly) {
    // 0xE9 and 0xC9 differ by 0x20 just as ASCII letter cases do, yet bytes above 0x7F must stay
    // as they are.
    EXPECT_EQ(StrToUpper("abc\xe9"), "ABC\xe9");
    EXPECT_EQ(StrToLower("ABC\xc9"), "abc\xc9");
    EXPECT_EQ(StrCompareNoCase("Soils\\Default", "soils\\default"), 0);
    // By byte value "a" (97) would come after "B" (66); ignoring case it comes before.
    EXPECT_LT(StrCompareNoCase("a", "B"), 0);
    EXPECT_GT(StrCompareNoCase("ab", "A"), 0);
    EXPECT_FALSE(StrEqualNoCase("\xe9", "\xc9"));
    EXPECT_EQ(StrFindNoCase("My Climates", "CLIMATES"), 3u);
}

TEST(TextHelpers, ReplaceLikeCString) {
    struct Case { std::string text, from, to, out; int count; } cases[] = {
        {"aaa", "aa", "b", "ba", 1},          // non-overlapping, left to right
        {"a%sb", "%s", "%s%s", "a%s%sb", 1},  // inserted text not rescanned
        {"xyz", "", "q", "xyz", 0},
        {"abab", "ab", "", "", 2},
    };
    for (auto c : cases) {
        EXPECT_EQ(StrReplace(c.text, c.from, c.to), c.count);
        EXPECT_EQ(c.text, c.out);
    }
}

TEST(TextHelpers, ArrayOperations) {
    CStringArray a;
    for (const char* s : {"c", "a", "b", "a"}) a.Add(s);
    EXPECT_EQ(StrArrayFind(a, "a"), 1);
    EXPECT_EQ(StrArrayFind(a, "z"), -1);
    EXPECT_EQ(StrArrayLast(a), "a");
    // Sorting gives a, a, b, c, so the pop takes "c" and leaves three.
    StrArraySort(a, [](const std::string& x, const std::string& y) { return x.compare(y); });
    EXPECT_EQ(StrArrayPop(a), "c");
    EXPECT_EQ(a.GetSize(), 3);
    CStringArray empty;
    EXPECT_EQ(StrArrayLast(empty), "");
    EXPECT_EQ(StrArrayPop(empty), "");
}

TEST(TextHelpers, SortIsStable) {
    CStringArray a;
    for (const char* s : {"b1", "a1", "b2", "a2"}) a.Add(s);
    // Comparing the first letter alone makes a1 and a2 equal, so their order in the result shows
    // whether insertion order is kept.
    StrArraySort(a, [](const std::string& x, const std::string& y) { return int(x[0]) - int(y[0]); });
    EXPECT_EQ(a[0], "a1");
    EXPECT_EQ(a[1], "a2");
    EXPECT_EQ(a[2], "b1");
    EXPECT_EQ(a[3], "b2");
}

TEST(TextHelpers, ReverseEvenAndOddCounts) {
    for (int n = 0; n <= 6; ++n) {
        CStringArray a;
        for (int i = 0; i < n; ++i) a.Add(std::to_string(i));
        StrArrayReverse(a, n);
        for (int i = 0; i < n; ++i) EXPECT_EQ(a[i], std::to_string(n - 1 - i)) << "count " << n;
    }
    CStringArray part;
    for (const char* s : {"a", "b", "c"}) part.Add(s);
    // Reverses the first two entries and leaves "c" in place.
    StrArrayReverse(part, 2);
    EXPECT_EQ(part[0], "b");
    EXPECT_EQ(part[2], "c");
}

TEST(TextHelpers, StrictNumberReader) {
    struct Case { const char* text; bool number; double value; };
    const Case cases[] = {
        {"12", true, 12}, {" -3.5 ", true, -3.5}, {"+.5", true, 0.5}, {"1e-3", true, 1e-3},
        {"1e-999", true, 0}, {"7.", true, 7},
        {"abc", false, 0}, {"fifty", false, 0}, {"nan", false, 0}, {"NaN", false, 0},
        {"inf", false, 0}, {"-inf", false, 0}, {"1e999", false, 0}, {"0x10", false, 0},
        {"5abc", false, 0}, {"12%", false, 0}, {"1_000", false, 0}, {"3e", false, 0},
        {"28,5", false, 0}, {"", false, 0}, {"  ", false, 0}, {"-", false, 0}, {"+-3", false, 0},
        {"1 2", false, 0},
    };
    for (const Case& c : cases) {
        // 99 is a marker: refused text must leave the caller's value untouched. "1e-999"
        // underflows to an accepted 0, while "1e999" is refused.
        double value = 99;
        EXPECT_EQ(ParseNumberText(c.text, value), c.number) << c.text;
        EXPECT_EQ(value, c.number ? c.value : 99) << c.text;
    }
}
