// Text and static attributes: storing, reading Data items, growing, inserting and removing,
// the object-XML value form, and renaming entries in one pass.
#include "framework/catalog/str_attr.h"

#include <gtest/gtest.h>

#include "framework/core/sub_obj.h"
#include "tests/support/fake_catalog.h"

namespace {

using testenv::FakeCatalog;

struct StrFixture : ::testing::Test {
    FakeCatalog catalog;
    CSubObj* file = nullptr;
    void SetUp() override {
        file = new CSubObj(nullptr, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
        file->SetFilename("profiles\\a");
    }
    void TearDown() override { delete file; }
    CStrAttr* Make(const char* name, std::initializer_list<const char*> texts) {
        if (!catalog.listings.count(name)) catalog.Listing(name, "SLOPE");
        auto* attr = static_cast<CStrAttr*>(file->GetAttr(name, GA_CREATE));
        for (const char* t : texts) attr->Texts().Add(t);
        return attr;
    }
};

TEST_F(StrFixture, StoreStrResults) {
    CStrAttr* attr = Make("DESC", {"Corn"});
    std::string tooLong(2049, 'x');
    struct Case { const char* text; int index; int result; const char* stored; } cases[] = {
        {"Corn", 0, 0, "Corn"},     // the same text: unchanged
        {"corn", 0, 1, "corn"},     // another case is a change
        {"", 0, 1, ""},             // the empty text is a value
        {tooLong.c_str(), 0, -1, ""},
        {nullptr, 0, -1, ""},
        {"grown", 2, 1, "grown"},   // the array grows
    };
    for (const Case& c : cases) {
        catalog.notified.clear();
        EXPECT_EQ(attr->StoreStr(c.text, c.index), c.result) << c.index;
        EXPECT_EQ(attr->GetStr(c.index), c.stored);
        EXPECT_EQ(!catalog.notified.empty(), c.result == 1);  // only a change is told
    }
    EXPECT_EQ(attr->GetCount(), 3);
    EXPECT_EQ(attr->GetStr(1), "");
    EXPECT_EQ(attr->GetStr(7), "");
    EXPECT_THROW(attr->GetStr(-1), CInvalidArgException);
    EXPECT_EQ(attr->GetState(), 1);  // a stored value makes it current
}

TEST_F(StrFixture, ReadDataItems) {
    struct Case { std::vector<std::string> items; std::vector<std::string> texts; bool custom; } cases[] = {
        {{"a", "NaN", "nan"}, {"a", "", "nan"}, true},
        {{"KORVEL_TYPE"}, {"MODVEG_TYPE"}, true},
        {{}, {}, false},
    };
    for (const Case& c : cases) {
        CStrAttr attr(nullptr, "S", nullptr);
        CStringArray items;
        for (const auto& i : c.items) items.Add(i);
        attr.ReadDataItems(items);
        ASSERT_EQ(attr.GetCount(), static_cast<int>(c.texts.size()));
        for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(attr.GetStr(static_cast<int>(i)), c.texts[i]);
        EXPECT_EQ(attr.IsCustom(), c.custom);
    }
}

TEST_F(StrFixture, ReadIntoBoundAttributeOfOtherSize) {
    catalog.Listing("CALC", "SLOPE").fn = "FN_C";
    catalog.Listing("PLAIN", "SLOPE").dim0 = "2";
    CStringArray three;
    for (const char* t : {"x", "y", "z"}) three.Add(t);
    CStrAttr* calc = Make("CALC", {});
    calc->Bind();
    calc->SetCustom(true);
    calc->ReadDataItems(three);
    EXPECT_FALSE(calc->IsCustom());  // with a function: nothing read
    EXPECT_EQ(calc->GetCount(), 1);
    CStrAttr* plain = Make("PLAIN", {});
    plain->Bind();
    plain->ReadDataItems(three);
    EXPECT_EQ(plain->GetCount(), 2);  // cut to the size
    EXPECT_EQ(plain->GetStr(1), "y");
}

TEST_F(StrFixture, GrowingFillsWithTheDefaultOnlyWithoutFunction) {
    catalog.Listing("NOTE", "SLOPE").defaultText = "none";
    catalog.Listing("CALC", "SLOPE").defaultText = "none";
    catalog.listings["CALC"].fn = "FN_C";
    for (const char* name : {"NOTE", "CALC"}) {
        CStrAttr* attr = Make(name, {"kept"});
        attr->Dims().SetText(0, "3");
        attr->AdjustToSize(true);
        ASSERT_EQ(attr->GetCount(), 3);
        EXPECT_EQ(attr->GetStr(0), "kept");
        EXPECT_EQ(attr->GetStr(2), std::string(name) == "NOTE" ? "none" : "") << name;
    }
}

TEST_F(StrFixture, InsertAndRemove) {
    CStrAttr* attr = Make("S", {"a", "b"});
    attr->InsertValue(1, 0);  // copy of text 0 at index 1
    attr->InsertValue(0, 0);  // copy of text 0 at index 0
    attr->InsertValue(9, 0);  // source outside: nothing
    ASSERT_EQ(attr->GetCount(), 4);
    EXPECT_EQ(attr->GetValuesText(), "\r\n'a' 'a' 'a' 'b'");
    for (int i = 0; i < 5; ++i) attr->RemoveValue(0, 0);
    EXPECT_EQ(attr->GetCount(), 1);  // the last text stays
    attr->RemoveValue(5, 0);
    EXPECT_EQ(attr->GetStr(0), "b");
}

TEST_F(StrFixture, ValueTextIsEncodedBetweenApostrophes) {
    CStrAttr* attr = Make("S", {"plain", "it's <a&b> 5%_x", ""});
    EXPECT_EQ(attr->GetValueText(0), "'plain'");
    EXPECT_EQ(attr->GetValueText(1), "'it&apos;s &lt;a&amp;b&gt; 5&per;&und;x'");
    EXPECT_EQ(attr->GetValueText(2), "''");
    EXPECT_EQ(attr->GetValueText(3), "''");
    EXPECT_EQ(attr->GetValueText(-1), "''");
    EXPECT_TRUE(attr->CanDropDownAt(2));
    EXPECT_FALSE(attr->CanDropDownAt(3));
}

TEST_F(StrFixture, RenameReplacesEveryRowNamingTheFile) {
    catalog.Listing("SOIL_PTR", "SLOPE").pointer = true;
    catalog.Listing("NOTE", "SLOPE");
    CStrAttr* soils = Make("SOIL_PTR", {"soils\\old", "soils\\other", "soils\\old"});
    CStrAttr* note = Make("NOTE", {"soils\\old"});
    file->SetModified(0);
    CRenamePass::Begin();
    EXPECT_TRUE(file->SetAttrTexts("soils\\old", "soils\\new", 1));
    EXPECT_EQ(soils->GetStr(0), "soils\\new");
    EXPECT_EQ(soils->GetStr(1), "soils\\other");
    EXPECT_EQ(soils->GetStr(2), "soils\\new");
    EXPECT_EQ(note->GetStr(0), "soils\\old");  // not a pointer listing
    EXPECT_TRUE(soils->IsCustom());
    EXPECT_EQ(file->GetModified(), 1);

    // Within one pass an attribute renames once.
    soils->Texts()[1] = "soils\\new";
    EXPECT_FALSE(file->SetAttrTexts("soils\\new", "soils\\third", 0));
    CRenamePass::Begin();
    EXPECT_TRUE(file->SetAttrTexts("soils\\new", "soils\\third", 0));
    EXPECT_EQ(soils->GetValuesText(), "\r\n'soils\\third' 'soils\\third' 'soils\\third'");
}

TEST_F(StrFixture, RenameWithEqualTextsChangesNothing) {
    catalog.Listing("P", "SLOPE").pointer = true;
    CStrAttr* attr = Make("P", {"a\\x"});
    file->SetModified(0);
    CRenamePass::Begin();
    EXPECT_FALSE(file->SetAttrTexts("a\\x", "a\\x", 0));
    EXPECT_EQ(file->GetModified(), 0);
    EXPECT_EQ(attr->GetStr(0), "a\\x");
}

TEST_F(StrFixture, RenameSkipsValuesOfANonConcurrentFunction) {
    catalog.Fn("FN_P");
    catalog.Listing("P", "SLOPE").pointer = true;
    catalog.listings["P"].fn = "FN_P";
    CStrAttr* attr = Make("P", {});
    attr->Bind();
    attr->Texts().SetAtGrow(0, "a\\x");
    CRenamePass::Begin();
    EXPECT_EQ(attr->RenameEntry("a\\x", "a\\y"), 0);
    EXPECT_EQ(attr->GetStr(0), "a\\x");
    catalog.fns["FN_P"].flags = FNF_CONCUR;
    EXPECT_EQ(attr->RenameEntry("a\\x", "a\\y"), 1);
}

TEST_F(StrFixture, SetStrAndInterlockMarksTheFile) {
    CStrAttr* attr = Make("S", {"a"});
    file->SetModified(0);
    EXPECT_EQ(attr->SetStrAndInterlock("a", 0, 0, 70, ""), 0);
    EXPECT_EQ(file->GetModified(), 0);
    EXPECT_EQ(attr->SetStrAndInterlock("b", 0, 0, 70, ""), 1);
    EXPECT_EQ(file->GetModified(), 1);
}

TEST_F(StrFixture, CopyFromTakesTheOtherTexts) {
    catalog.Listing("S", "SLOPE").dim0 = "2";
    CStrAttr* source = Make("S", {"a", "b"});
    CStrAttr copy(nullptr, "S", nullptr);
    copy.Texts().Add("old");
    copy.CopyFrom(source, false);
    EXPECT_EQ(copy.GetValuesText(), "\r\n'a' 'b'");
    copy.CopyFrom(&copy, false);
    EXPECT_EQ(copy.GetCount(), 2);
    copy.CopyFrom(nullptr, false);
    EXPECT_EQ(copy.GetCount(), 2);
}

TEST_F(StrFixture, StaticAttributeHoldsNothing) {
    catalog.Listing("GUI_UNDO", "GUI_ACCESS", KIND_STA);
    CSubObj access(nullptr, "GUI_ACCESS", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
    CAttr* attr = access.GetAttr("GUI_UNDO", GA_CREATE | GA_BOUND);
    ASSERT_NE(dynamic_cast<CStaticAttr*>(attr), nullptr);
    EXPECT_EQ(attr->SetStr("x", 0, 0, 70, ""), 0);
    EXPECT_EQ(attr->GetStr(0), "");
    EXPECT_EQ(attr->GetCount(), 1);
    EXPECT_EQ(attr->CompareWithCatalog(-1), 0);
    attr->InsertValue(0, 0);
    attr->RemoveValue(0, 0);
    EXPECT_EQ(attr->GetCount(), 1);
}

}  // namespace
