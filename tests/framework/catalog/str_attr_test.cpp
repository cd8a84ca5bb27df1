// Text and static attributes: storing, reading Data items, growing, inserting and removing,
// the object-XML value form, and renaming entries in one pass.
#include "framework/catalog/str_attr.h"

#include <gtest/gtest.h>

#include "framework/core/sub_obj.h"
#include <string>
#include <vector>

#include "framework/catalog/fn_registry.h"
#include "framework/core/orvix_core.h"
#include "framework/util/notify.h"
#include "tests/support/catalog_core.h"

namespace {

using testenv::CatalogCore;

// It returns 1 without storing anything. The tests need attributes that have a function, not
// values calculated by one.
int StrAttrNoScience(CAttr*, CSubObj*) { return 1; }
ORVIX_REGISTER_FN(StrAttrNoScience);

// CALC, CALC_NOTE and P_CALC are calculated; P_CONCUR by a concurrent function.
const char kCatalog[] = R"(
  
  <Obj Name="SLOPE">
    <Str Name="DESC"/>
    <Str Name="S"/>
    <Str Name="S_PAIR" d0="2"/>
    <Str Name="CALC" Fn="FN_C"/>
    <Str Name="PLAIN" d0="2"/>
    <Str Name="NOTE" Default="none"/>
    <Str Name="CALC_NOTE" Fn="FN_C" Default="none"/>
    <ObR Name="SOIL_PTR" Obj="SOIL" d0="3"/>
    <ObR Name="P" Obj="SOIL"/>
    <ObR Name="P_CALC" Obj="SOIL" Fn="FN_C"/>
    <ObR Name="P_CONCUR" Obj="SOIL" Fn="FN_CONCUR"/>
  </Obj>
  <Obj Name="GUI_ACCESS"><Sta Name="GUI_UNDO"/></Obj>
  <CalcFns>
    <Fn Name="FN_C" Code="StrAttrNoScience"/>
    <Fn Name="FN_CONCUR" Code="StrAttrNoScience" Flags="FNF_CONCUR"/>
  </CalcFns>
)";

struct StrFixture : ::testing::Test {
    CatalogCore catalog{kCatalog};
    CSubObj* file = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetNotifyCallback(testenv::RecordNotice);
        file = catalog.Obj("SLOPE", "profiles\\a");
    }
    // The texts go straight into the array and not through StoreStr. The cast is unchecked, so the
    // name must be one that the catalog declares as Str.
    CStrAttr* Make(const char* name, std::initializer_list<const char*> texts) {
        auto* attr = static_cast<CStrAttr*>(file->GetAttr(name, GA_CREATE));
        for (const char* t : texts) attr->Texts().Add(t);
        return attr;
    }
    /// A text attribute of a pointer listing, as a pointer's entries are texts.
    CStrAttr* MakeText(const char* name, std::initializer_list<const char*> texts) {
        // The attribute is attached to the file passed as its owner, which is how SetAttrTexts on
        // the file reaches it; nothing here deletes it.
        auto* attr = new CStrAttr(&catalog.core, name, file);
        for (const char* t : texts) attr->Texts().Add(t);
        return attr;
    }
};

TEST_F(StrFixture, StoreStrResults) {
    // The rows build on each other: entry 0 goes from "Corn" to "corn" to the empty text, which
    // both refused stores then leave in place. The result is 1 for a change, 0 for no change and
    // -1 for a refusal.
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
        // Clearing the notices before each store makes those found afterwards belong to that store
        // alone.
        testenv::Notices().clear();
        EXPECT_EQ(attr->StoreStr(c.text, c.index), c.result) << c.index;
        EXPECT_EQ(attr->GetStr(c.index), c.stored);
        EXPECT_EQ(!testenv::Notices().empty(), c.result == 1);  // only a change is told
    }
    EXPECT_EQ(attr->GetCount(), 3);
    // Storing at index 2 of a one-entry array filled the gap at index 1 with the empty text.
    // Reading past the end gives the empty text too, whereas a negative index throws.
    EXPECT_EQ(attr->GetStr(1), "");
    EXPECT_EQ(attr->GetStr(7), "");
    EXPECT_THROW(attr->GetStr(-1), CInvalidArgException);
    EXPECT_EQ(attr->GetState(), 1);  // a stored value makes it current
}

TEST_F(StrFixture, ReadDataItems) {
    // Just the exact spelling "NaN" reads as the empty text; "nan" is kept. One old type name is
    // replaced while reading, and an empty list leaves the attribute not custom.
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
        // The counts must agree first: GetStr past the end returns the empty text, which would
        // hide a missing item that is expected to be empty.
        ASSERT_EQ(attr.GetCount(), static_cast<int>(c.texts.size()));
        for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(attr.GetStr(static_cast<int>(i)), c.texts[i]);
        EXPECT_EQ(attr.IsCustom(), c.custom);
    }
}

TEST_F(StrFixture, ReadIntoBoundAttributeOfOtherSize) {
    CStringArray three;
    for (const char* t : {"x", "y", "z"}) three.Add(t);
    CStrAttr* calc = Make("CALC", {});
    calc->Bind();
    // The mark is set beforehand so that the check below proves the read cleared it, and not that
    // it was unset all along.
    calc->SetCustom(true);
    calc->ReadDataItems(three);
    EXPECT_FALSE(calc->IsCustom());  // with a function: nothing read
    EXPECT_EQ(calc->GetCount(), 1);
    CStrAttr* plain = Make("PLAIN", {});
    // Binding gives PLAIN its two entries from d0="2", so the third item, z, is dropped. The
    // unbound attributes of the test above take every item.
    plain->Bind();
    plain->ReadDataItems(three);
    EXPECT_EQ(plain->GetCount(), 2);  // cut to the size
    EXPECT_EQ(plain->GetStr(1), "y");
}

TEST_F(StrFixture, GrowingFillsWithTheDefaultOnlyWithoutFunction) {
    for (const char* name : {"NOTE", "CALC_NOTE"}) {
        CStrAttr* attr = Make(name, {"kept"});
        attr->Dims().SetText(0, "3");
        attr->AdjustToSize(true);
        ASSERT_EQ(attr->GetCount(), 3);
        EXPECT_EQ(attr->GetStr(0), "kept");
        // Both attributes declare the default "none". CALC_NOTE has a function, so its new entries
        // stay empty instead of taking the default.
        EXPECT_EQ(attr->GetStr(2), std::string(name) == "NOTE" ? "none" : "") << name;
    }
}

TEST_F(StrFixture, InsertAndRemove) {
    CStrAttr* attr = Make("S", {"a", "b"});
    attr->InsertValue(1, 0);  // copy of text 0 at index 1
    attr->InsertValue(0, 0);  // copy of text 0 at index 0
    // The first argument is the place of the new text and the second its source. From a, b the
    // first two calls make a, a, b and then a, a, a, b; this one changes nothing.
    attr->InsertValue(9, 0);  // source outside: nothing
    ASSERT_EQ(attr->GetCount(), 4);
    EXPECT_EQ(attr->GetValuesText(), "\r\n'a' 'a' 'a' 'b'");
    // Five removals meet four texts: three of them take the leading a's, and the last two find b
    // alone and leave it.
    for (int i = 0; i < 5; ++i) attr->RemoveValue(0, 0);
    EXPECT_EQ(attr->GetCount(), 1);  // the last text stays
    attr->RemoveValue(5, 0);
    EXPECT_EQ(attr->GetStr(0), "b");
}

TEST_F(StrFixture, ValueTextIsEncodedBetweenApostrophes) {
    CStrAttr* attr = Make("S", {"plain", "it's <a&b> 5%_x", ""});
    EXPECT_EQ(attr->GetValueText(0), "'plain'");
    // Besides the usual XML characters, the percent sign and the underscore are encoded too, as
    // &per; and &und;.
    EXPECT_EQ(attr->GetValueText(1), "'it&apos;s &lt;a&amp;b&gt; 5&per;&und;x'");
    EXPECT_EQ(attr->GetValueText(2), "''");
    // An index outside the array, even a negative one, gives an empty quoted text here, although
    // GetStr throws for -1.
    EXPECT_EQ(attr->GetValueText(3), "''");
    EXPECT_EQ(attr->GetValueText(-1), "''");
    EXPECT_TRUE(attr->CanDropDownAt(2));
    EXPECT_FALSE(attr->CanDropDownAt(3));
}

TEST_F(StrFixture, RenameReplacesEveryRowNamingTheFile) {
    CStrAttr* soils = MakeText("SOIL_PTR", {"soils\\old", "soils\\other", "soils\\old"});
    CStrAttr* note = Make("NOTE", {"soils\\old"});
    // The mark is cleared so that the later check on it can be met by the rename alone.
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
    // All three rows now hold "soils\new", yet nothing is renamed, because this attribute already
    // took part in the pass. A chain from old to new to third therefore needs a new Begin between
    // its steps.
    EXPECT_FALSE(file->SetAttrTexts("soils\\new", "soils\\third", 0));
    CRenamePass::Begin();
    EXPECT_TRUE(file->SetAttrTexts("soils\\new", "soils\\third", 0));
    EXPECT_EQ(soils->GetValuesText(), "\r\n'soils\\third' 'soils\\third' 'soils\\third'");
}

TEST_F(StrFixture, RenameWithEqualTextsChangesNothing) {
    CStrAttr* attr = MakeText("P", {"a\\x"});
    file->SetModified(0);
    CRenamePass::Begin();
    // The entry matches the old text, but replacing it with an equal one counts as no change, so
    // the file stays unmodified.
    EXPECT_FALSE(file->SetAttrTexts("a\\x", "a\\x", 0));
    EXPECT_EQ(file->GetModified(), 0);
    EXPECT_EQ(attr->GetStr(0), "a\\x");
}

TEST_F(StrFixture, RenameSkipsValuesOfANonConcurrentFunction) {
    for (const char* name : {"P_CALC", "P_CONCUR"}) {
        CStrAttr* attr = MakeText(name, {});
        attr->Bind();
        // The text is placed after Bind, directly in the array, so that the calculated attribute
        // holds an entry that matches the rename.
        attr->Texts().SetAtGrow(0, "a\\x");
        // Each attribute gets a pass of its own, so a result of 0 comes from the kind of function
        // and not from an earlier rename.
        CRenamePass::Begin();
        const bool concurrent = std::string(name) == "P_CONCUR";
        EXPECT_EQ(attr->RenameEntry("a\\x", "a\\y"), concurrent ? 1 : 0) << name;
        EXPECT_EQ(attr->GetStr(0), concurrent ? "a\\y" : "a\\x") << name;
    }
}

TEST_F(StrFixture, SetStrAndInterlockMarksTheFile) {
    CStrAttr* attr = Make("S", {"a"});
    file->SetModified(0);
    // An equal text returns 0 and must leave the file unmarked; the change to "b" below returns 1
    // and marks it.
    EXPECT_EQ(attr->SetStrAndInterlock("a", 0, 0, 70, ""), 0);
    EXPECT_EQ(file->GetModified(), 0);
    EXPECT_EQ(attr->SetStrAndInterlock("b", 0, 0, 70, ""), 1);
    EXPECT_EQ(file->GetModified(), 1);
}

TEST_F(StrFixture, CopyFromTakesTheOtherTexts) {
    CStrAttr* source = Make("S_PAIR", {"a", "b"});
    // This copy has no owner and lives on the stack, so it ends with the test and no file holds
    // it.
    CStrAttr copy(&catalog.core, "S_PAIR", nullptr);
    copy.Texts().Add("old");
    // The source's texts replace "old" and are not added after it.
    copy.CopyFrom(source, false);
    EXPECT_EQ(copy.GetValuesText(), "\r\n'a' 'b'");
    // Copying from itself must keep both texts; clearing the target before reading the source
    // would lose them. A null source also leaves the texts alone.
    copy.CopyFrom(&copy, false);
    EXPECT_EQ(copy.GetCount(), 2);
    copy.CopyFrom(nullptr, false);
    EXPECT_EQ(copy.GetCount(), 2);
}

TEST_F(StrFixture, StaticAttributeHoldsNothing) {
    CAttr* attr = catalog.Obj("GUI_ACCESS")->GetAttr("GUI_UNDO", GA_CREATE | GA_BOUND);
    // The cast checks that a Sta element of the catalog produces the static kind of attribute.
    ASSERT_NE(dynamic_cast<CStaticAttr*>(attr), nullptr);
    EXPECT_EQ(attr->SetStr("x", 0, 0, 70, ""), 0);
    EXPECT_EQ(attr->GetStr(0), "");
    // The count is 1 although no text is held, and neither inserting nor removing moves it.
    EXPECT_EQ(attr->GetCount(), 1);
    EXPECT_EQ(attr->CompareWithCatalog(-1), 0);
    attr->InsertValue(0, 0);
    attr->RemoveValue(0, 0);
    EXPECT_EQ(attr->GetCount(), 1);
}

}  // namespace
