// Tests of the catalog loader: list texts, flag tables, the element kind table.
#include "framework/catalog/catalog_loader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<std::string> Split(std::string_view text) {
    CStringArray items;
    SplitCatalogList(text, items);
    std::vector<std::string> out;
    for (int i = 0; i < items.GetSize(); ++i) out.push_back(items[i]);
    return out;
}
}  // namespace

TEST(CatalogList, SplitsQuotedAndBareItems) {
    struct Case { const char* text; std::vector<std::string> items; };
    const Case cases[] = {
        {"ACF_NO_USER_SIZE | ACF_NO_USER_EDIT", {"ACF_NO_USER_SIZE", "ACF_NO_USER_EDIT"}},
        {"A|B,C  D\n\tE", {"A", "B", "C", "D", "E"}},
        {"\"PERMEABILITY_RAPID\",\n  \"PERMEABILITY_MOD\"", {"PERMEABILITY_RAPID", "PERMEABILITY_MOD"}},
        {"'one, two' \"x|y\"", {"one, two", "x|y"}},
        {"\"open to the end", {"open to the end"}},
        {"'mixed\" marks'", {"mixed\" marks"}},
        {"\"\"", {""}},
        {"a-b.c", {"a", "-b", ".c"}},
        {"", {}},
        {" ,| ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.text), c.items) << c.text;
}

TEST(CatalogList, AppendsToWhatTheArrayHolds) {
    CStringArray items;
    items.Add("first");
    SplitCatalogList("second", items);
    ASSERT_EQ(items.GetSize(), 2);
    EXPECT_EQ(items[1], "second");
}

TEST(CatalogFlags, OrOfKnownNamesCaseMatters) {
    struct Case { const char* text; const CatalogFlagName* table; unsigned flags; };
    const Case cases[] = {
        {"ACF_NO_USER_SIZE|ACF_NO_USER_EDIT", kParamFlagNames, 3},
        {"acf_no_user_size|acf_no_user_edit", kParamFlagNames, 0},
        {"ACF_ALLOW_NONE, ACF_UNKNOWN ACF_COMBO_INIT", kParamFlagNames, 8 | 1024},
        {"FNF_FORCE_AUTOUPDATE | FNF_PROMOTABLE", kFnFlagNames, 136},
        {"FNF_RUN_OBJ_FN_ON_SAVING", kFnFlagNames, 8192},
        {"FNF_INTERLOCK_NOTHROW | FNF_PROMOTABLE | FNF_INTERLOCK_NO_EXECUTE_ON_RESIZE", kInterlockFlagNames, 1280},
        {"FNF_CONCUR", kInterlockFlagNames, 0},
        {"OBJT_BUILTIN | OBJT_ISFILE", kObjTypeFlagNames, 30},
        {"OBJT_NOSAVE | OBJT_NOCLOSE_LAZY | OBJT_ISFILE", kObjTypeFlagNames, 38},
        {"OBJT_INTERNAL", kObjTypeFlagNames, 26},
        {"OBJT_NONE", kObjTypeFlagNames, 0},
        {"", kObjTypeFlagNames, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CatalogFlagsFromText(c.text, c.table), c.flags) << c.text;
}

TEST(ElementKinds, TagsAndClassesInKindOrder) {
    const char* tags[] = {"Bit", "Bol", "Dte", "Flt", "Lst", "Pic", "ObR", "Rmt", "Sta", "Str", "SbR", "Ovr", "Int"};
    for (int kind = 1; kind <= kElementKindCount; ++kind) {
        EXPECT_EQ(kElementKinds[kind - 1].kind, kind);
        EXPECT_STREQ(ElementKindTag(kind), tags[kind - 1]);
        EXPECT_EQ(ElementKindFromTag(tags[kind - 1]), kind);
    }
    EXPECT_STREQ(kElementKinds[12].className, "CFloat (Integer)");
    EXPECT_STREQ(kElementKinds[7].className, "CRemoteAttr");
    EXPECT_EQ(ElementKindFromTag("flt"), 0);
    EXPECT_EQ(ElementKindFromTag("RmtUp"), 0);
    EXPECT_EQ(ElementKindFromTag(""), 0);
    EXPECT_EQ(ElementKindTag(0), nullptr);
    EXPECT_EQ(ElementKindTag(14), nullptr);
}
