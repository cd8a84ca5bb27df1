// Boolean and colour attributes: stored texts, typed texts and prefixes with the parameter's
// own labels, shown texts, object-XML items, toggling by click through the undoable setter,
// and the colour of graphic parameters with its choice by the user.
#include "framework/catalog/bool_attr.h"

#include <gtest/gtest.h>

#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "framework/util/xml_dom.h"
#include "tests/framework/catalog/data_items.h"
#include "tests/support/catalog_core.h"

namespace {

using testenv::DataItemsElement;
using testenv::CatalogCore;

// OP_TILL_NO_NAN and OP_TILL_LOCKED are OP_TILL with a flag.
const char kCatalog[] = R"(<Obj Name="OPERATION">
    <Bol Name="OP_TILL"/>
    <Bol Name="OP_TILL_NO_NAN"/><Flags>ACF_NO_NAN</Flags>
    <Bol Name="OP_PAIR" d0="2"/>
    <Bol Name="OP_TILL_LOCKED"/><Flags>ACF_NO_USER_EDIT</Flags>
    <Bit Name="SLOPE_GRAPHIC"/>
    <Bit Name="MAN_GRAPHIC"/>
  </Obj>)";

// Every test gets its own fixture object, and with it its own catalog and file. ColourFixture
// builds on this one and replaces only Make.
struct BoolFixture : ::testing::Test {
    CatalogCore catalog{kCatalog};
    CSubObj* file = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        file = catalog.Obj("OPERATION");
    }
    // Creates the attribute from its listing and sizes it, so that values can be stored by index
    // at once. EXPECT is used because gtest's ASSERT macros work only in functions returning void.
    CBoolean* Make(const char* name) {
        auto* attr = dynamic_cast<CBoolean*>(file->GetAttr(name, GA_CREATE));
        EXPECT_NE(attr, nullptr) << "Bol listings make booleans";
        if (attr) attr->AdjustToSize(false);
        return attr;
    }
    // Sets a title in the running core. A null text takes the title away again, which the prefix
    // test uses to get back to the plain words.
    void SetTitle(const char* key, const char* text) { catalog.core.Titles().SetTitle(key, text, TITLE_SESSION); }
};

TEST_F(BoolFixture, TypedAndStoredTexts) {
    CBoolean* attr = Make("OP_TILL");
    // A result of 1 means the stored value changed, 0 that it did not, and -1 that the text was
    // refused. Case does not matter for yes and no, but only the exact NaN stores the missing
    // value: nan leaves the no in place.
    struct Case {
        const char* text;
        int result;  // of SetStr over a stored no
        int value;   // stored after it
    } cases[] = {
        {"Yes", 1, 1}, {"no", 0, 0},   {"YES", 1, 1}, {"NaN", 1, kNoValueInt}, {"nan", 0, 0},
        {"true", -1, 0}, {"1", -1, 0}, {"y", -1, 0},  {"", -1, 0},             {"No", 0, 0},
    };
    for (const Case& c : cases) {
        // Every row starts from a stored no. Without this the result would depend on the row
        // before, since storing an equal value gives 0: YES after a yes would not count as a
        // change.
        attr->SetStr("No", 0, 0, kVariantInterval, "");
        EXPECT_EQ(attr->SetStr(c.text, 0, 0, kVariantInterval, ""), c.result) << c.text;
        EXPECT_EQ(attr->GetInt(0, 0), c.value) << c.text;
        EXPECT_EQ(attr->GetStr(0), BoolIntToStr(c.value)) << c.text;
    }
    EXPECT_TRUE(attr->IsValidValue("NaN", 0, 0));
    CBoolean* noNan = Make("OP_TILL_NO_NAN");
    EXPECT_FALSE(noNan->IsValidValue("NaN", 0, 0));
    EXPECT_TRUE(noNan->IsValidValue("nan", 0, 0)) << "only the exact no value text is refused";
    // An index that holds no value reads as the missing value, both as number and as text, instead
    // of failing.
    EXPECT_EQ(attr->GetInt(3, 0), kNoValueInt);
    EXPECT_EQ(attr->GetStr(3), "NaN");
    // The last row stored a no, so both sides are 0 here: as a float, a boolean is simply its
    // integer.
    EXPECT_EQ(attr->GetFloatAt(0, kVariantInterval, ""), attr->GetInt(0, 0));
}

TEST_F(BoolFixture, PrefixesOfYesNoAndTheParametersOwnLabels) {
    CBoolean* attr = Make("OP_TILL");
    // The labels are looked up under the parameter's name followed by :YES or :NO, so they count
    // for OP_TILL alone.
    SetTitle("OP_TILL:YES", "Tilled");
    SetTitle("OP_TILL:NO", "Untilled");
    // Typed text may be the start of either the plain word or the label, in any case: til finds
    // Tilled and unt finds Untilled. Yess is longer than the word it resembles and is refused. An
    // empty text is accepted and means the missing value.
    struct Case {
        const char* typed;
        bool substring;
        const char* value;
    } cases[] = {
        {"y", true, "Yes"},      {"YE", true, "Yes"},   {"til", true, "Yes"},  {"Tilled", true, "Yes"},
        {"n", true, "No"},       {"unt", true, "No"},   {"", true, "NaN"},     {"true", false, ""},
        {"Yess", false, ""},     {"x", false, ""},
    };
    for (const Case& c : cases) {
        // The two calls have to agree: a text refused as a prefix turns into an empty value, and
        // an accepted one into Yes, No or NaN.
        EXPECT_EQ(attr->ValidateSubstring(c.typed, 0), c.substring) << c.typed;
        EXPECT_EQ(attr->TextToValue(c.typed), c.value) << c.typed;
    }
    EXPECT_FALSE(attr->ValidateSubstring(nullptr, 0));
    // Unlike SetStr, this takes prefixes and labels, and it answers a refused text with 0 rather
    // than -1, leaving the stored yes alone.
    EXPECT_EQ(attr->SetStrFromText("til", 0), 1);
    EXPECT_EQ(attr->GetStr(0), "Yes");
    EXPECT_EQ(attr->SetStrFromText("true", 0), 0) << "typing true is refused";
    EXPECT_EQ(attr->GetStr(0), "Yes");
    EXPECT_EQ(attr->ValueToText("Yes", 0), "Tilled");
    EXPECT_EQ(attr->ValueToText("No", 0), "Untilled");
    // The missing value is shown as an empty text, the reverse of an empty typed text being read
    // as NaN.
    EXPECT_EQ(attr->ValueToText("NaN", 0), "");
    SetTitle("OP_TILL:YES", nullptr);
    EXPECT_EQ(attr->ValueToText("Yes", 0), "Yes") << "without a title the text itself";
}

// Reading is more lenient than SetStr, which refuses true and 1. No item is rejected: an empty one
// becomes the missing value and an unknown one such as x becomes no.
TEST_F(BoolFixture, StoredItemsReadTrueAndOneAsYes) {
    CBoolean* attr = Make("OP_TILL");
    CXmlDocument doc;
    attr->ReadXmlData(DataItemsElement(doc, "Bol", {"Yes", "TRUE", "true", "1", "0", "No", "NaN", "", "x"}).get());
    std::vector<int> values;
    for (int i = 0; i < attr->GetCount(); ++i) values.push_back(attr->GetInt(i, 0));
    EXPECT_EQ(values, (std::vector<int>{1, 1, 1, 1, 0, 0, kNoValueInt, kNoValueInt, 0}));
    EXPECT_EQ(attr->GetState(), 1);
    // The values are written in their own words, not as they were read, so 1 comes out as Yes and
    // x as No. The text starts with a line break and has another after the fifth value.
    EXPECT_EQ(attr->GetValuesText(), "\r\nYes Yes Yes Yes No\r\nNo NaN NaN No");
}

// The first argument of OnClick is the kind of click and the second the index of the value.
// OP_PAIR has two values, so index 2 lies past the end and is ignored.
TEST_F(BoolFixture, ClickTogglesThroughTheUndoableSetter) {
    CBoolean* attr = Make("OP_PAIR");
    attr->SetStr("Yes", 0, 0, kVariantInterval, "");
    attr->SetStr("NaN", 1, 0, kVariantInterval, "");
    EXPECT_EQ(attr->OnClick(2, 0), 0) << "a claiming click changes nothing";
    EXPECT_EQ(attr->OnClick(1, 0), 1);
    EXPECT_EQ(attr->GetStr(0), "No");
    EXPECT_EQ(attr->OnClick(1, 0), 1);
    EXPECT_EQ(attr->GetStr(0), "Yes");
    EXPECT_EQ(attr->OnClick(1, 1), 0) << "the no value is not toggled";
    EXPECT_EQ(attr->GetStr(1), "NaN");
    EXPECT_EQ(attr->OnClick(1, 2), 0);
    CBoolean* locked = Make("OP_TILL_LOCKED");
    // The flag stops only the user's click. SetStr from code still stores the yes, which the
    // refused click then leaves as it is.
    locked->SetStr("Yes", 0, 0, kVariantInterval, "");
    EXPECT_EQ(locked->OnClick(1, 0), 0);
    EXPECT_EQ(locked->GetStr(0), "Yes");
}

// This Make hides the one of the base. It does no sizing, because a colour attribute holds exactly
// one value.
struct ColourFixture : BoolFixture {
    CBitAttr* Make(const char* name) {
        auto* attr = dynamic_cast<CBitAttr*>(file->GetAttr(name, GA_CREATE));
        EXPECT_NE(attr, nullptr) << "Bit listings make colours";
        return attr;
    }
};

TEST_F(ColourFixture, ColourTextsAndStoredItems) {
    CBitAttr* attr = Make("SLOPE_GRAPHIC");
    // Colours are written as decimal numbers: 16777215 is 0xFFFFFF. Although the count is 1,
    // HasValues stays false for this starting white.
    EXPECT_EQ(attr->GetStr(0), "16777215") << "white until told otherwise";
    EXPECT_EQ(attr->GetStr(1), "NaN");
    EXPECT_EQ(attr->GetStr(-1), "NaN");
    EXPECT_EQ(attr->GetCount(), 1);
    EXPECT_FALSE(attr->HasValues());
    CXmlDocument doc;
    // Only the first item counts, so the 12 is ignored.
    attr->ReadXmlData(DataItemsElement(doc, "Bit", {"65280", "12"}).get());
    EXPECT_EQ(attr->GetColour(), 65280);
    EXPECT_EQ(attr->GetState(), 1);
    attr->ReadXmlData(DataItemsElement(doc, "Bit", {}).get());
    EXPECT_EQ(attr->GetColour(), 65280) << "no items leave the colour";
    attr->ReadXmlData(DataItemsElement(doc, "Bit", {"NaN"}).get());
    EXPECT_EQ(attr->GetColour(), kNoValueInt);
    EXPECT_EQ(attr->GetStr(0), "NaN");
    // Brings back the starting white even after a missing colour was read.
    attr->Reset();
    EXPECT_EQ(attr->GetColour(), 0xFFFFFF);
}

/// The interface's colour dialog: counts the openings, keeps the colour it was offered and
/// answers with a chosen colour (1) or a cancel (0).
struct ColourDialog {
    // The core takes a plain function as callback, so the state has to be static. It outlives each
    // test, and a test must set the members it relies on before it clicks.
    static inline int opened = 0;
    static inline int offered = -1;
    static inline int answer = 1;
    // The data points to one integer used both ways: it brings the current colour in and takes the
    // chosen one out. The green is written even when the answer is a cancel, which proves that the
    // caller goes by the answer and not by the changed integer.
    static int Notify(int code, void* data) {
        if (code != NOTIFY_COLOUR_DIALOG) return 0;
        ++opened;
        int* colour = static_cast<int*>(data);
        offered = *colour;
        *colour = 0x00FF00;
        return answer;
    }
};

TEST_F(ColourFixture, OnlyTheTwoUserGraphicsOpenTheColourDialog) {
    ColourDialog::opened = 0;
    // The cancel comes first, while the colour is still white, so that a wrongly accepted green
    // would show.
    ColourDialog::answer = 0;
    catalog.core.SetNotifyCallback(&ColourDialog::Notify);
    CBitAttr* man = Make("MAN_GRAPHIC");
    CBitAttr* slope = Make("SLOPE_GRAPHIC");
    EXPECT_EQ(slope->OnClick(1, 0), 0) << "never opened for other graphics";
    EXPECT_EQ(slope->OnClick(2, 0), 1) << "but a claiming click is taken";
    EXPECT_EQ(man->OnClick(1, 1), 0) << "index 1 is ignored";
    EXPECT_EQ(man->OnClick(1, -1), 0);
    // Checked before the first accepted click, so that none of the four clicks above can have
    // opened the dialog unnoticed.
    EXPECT_EQ(ColourDialog::opened, 0);

    // The click counts as handled even though the dialog is cancelled; only the colour tells the
    // two outcomes apart.
    EXPECT_EQ(man->OnClick(1, 0), 1);
    EXPECT_EQ(ColourDialog::opened, 1);
    EXPECT_EQ(ColourDialog::offered, 0xFFFFFF) << "the dialog starts from the current colour";
    EXPECT_EQ(man->GetColour(), 0xFFFFFF) << "a cancelled dialog keeps the colour";
    EXPECT_FALSE(catalog.Engine().IsLocked()) << "the update lock is lowered after the dialog";

    ColourDialog::answer = 1;
    EXPECT_EQ(man->OnClick(1, 0), 1);
    EXPECT_EQ(ColourDialog::opened, 2);
    EXPECT_EQ(man->GetColour(), 0x00FF00) << "the chosen colour is taken";
    EXPECT_EQ(slope->GetColour(), 0xFFFFFF);
    EXPECT_FALSE(catalog.Engine().IsLocked());
}

TEST_F(ColourFixture, TheSwatchFollowsTheColourReadOrChosen) {
    CBitAttr* attr = Make("MAN_GRAPHIC");
    EXPECT_EQ(attr->GetSwatch(), nullptr) << "nothing is drawn before a colour is read or drawn";
    CXmlDocument doc;
    attr->ReadXmlData(DataItemsElement(doc, "Bit", {"255"}).get());
    ASSERT_NE(attr->GetSwatch(), nullptr);
    // Compares the contents of the swatches, not their addresses. The first argument is the colour
    // read, and the second stays 65280 when the colour changes.
    EXPECT_TRUE(*attr->GetSwatch() == PlainSwatch(255, 65280))
        << "64 pixels of the colour, a green solid brush";
    attr->ReadXmlData(DataItemsElement(doc, "Bit", {"NaN"}).get());
    EXPECT_EQ(attr->GetSwatch(), nullptr) << "a missing colour has no swatch";

    ColourDialog::answer = 1;
    catalog.core.SetNotifyCallback(&ColourDialog::Notify);
    // The click comes while there is no swatch, so the one found next must have been drawn for the
    // chosen colour. ASSERT guards the dereference that follows.
    ASSERT_EQ(attr->OnClick(1, 0), 1);
    ASSERT_NE(attr->GetSwatch(), nullptr);
    EXPECT_TRUE(*attr->GetSwatch() == PlainSwatch(0x00FF00, 65280)) << "the chosen colour is drawn";
    // Reset drops the swatch although the colour returns to white: the attribute is back to its
    // state before the first read.
    attr->Reset();
    EXPECT_EQ(attr->GetSwatch(), nullptr);
}

}  // namespace
