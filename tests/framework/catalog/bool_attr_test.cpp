// Boolean and colour attributes: stored texts, typed texts and prefixes with the parameter's
// own labels, shown texts, object-XML items, toggling by click through the undoable setter,
// and the colour of graphic parameters with its choice by the user.
#include "framework/catalog/bool_attr.h"

#include <gtest/gtest.h>

#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_dom.h"
#include "tests/framework/catalog/data_items.h"
#include "tests/support/fake_catalog.h"

namespace {

using testenv::DataItemsElement;
using testenv::FakeCatalog;

struct BoolFixture : ::testing::Test {
    FakeCatalog catalog;
    CSubObj* file = nullptr;
    void SetUp() override { file = new CSubObj(nullptr, "OP", nullptr, nullptr, 0, OBJC_TOP_LEVEL); }
    void TearDown() override { delete file; }
    CBoolean* Make(const char* name, int count = 1) {
        testenv::FakeListing& listing = catalog.Listing(name, "OP", KIND_BOL);
        listing.dim0 = std::to_string(count);
        auto* attr = dynamic_cast<CBoolean*>(file->GetAttr(name, GA_CREATE));
        EXPECT_NE(attr, nullptr) << "the links make booleans of Bol listings";
        if (attr) attr->AdjustToSize(false);
        return attr;
    }
};

TEST_F(BoolFixture, TypedAndStoredTexts) {
    CBoolean* attr = Make("OP_TILL");
    struct Case {
        const char* text;
        int result;  // of SetStr over a stored no
        int value;   // stored after it
    } cases[] = {
        {"Yes", 1, 1}, {"no", 0, 0},   {"YES", 1, 1}, {"NaN", 1, kNoValueInt}, {"nan", 0, 0},
        {"true", -1, 0}, {"1", -1, 0}, {"y", -1, 0},  {"", -1, 0},             {"No", 0, 0},
    };
    for (const Case& c : cases) {
        attr->SetStr("No", 0, 0, kVariantInterval, "");
        EXPECT_EQ(attr->SetStr(c.text, 0, 0, kVariantInterval, ""), c.result) << c.text;
        EXPECT_EQ(attr->GetInt(0, 0), c.value) << c.text;
        EXPECT_EQ(attr->GetStr(0), BoolIntToStr(c.value)) << c.text;
    }
    catalog.listings["OP_TILL"].flags = ACF_NO_NAN;
    EXPECT_FALSE(attr->IsValidValue("NaN", 0, 0));
    EXPECT_TRUE(attr->IsValidValue("nan", 0, 0)) << "only the exact no value text is refused";
    EXPECT_EQ(attr->GetInt(3, 0), kNoValueInt);
    EXPECT_EQ(attr->GetStr(3), "NaN");
    EXPECT_EQ(attr->GetFloatAt(0, kVariantInterval, ""), attr->GetInt(0, 0));
}

TEST_F(BoolFixture, PrefixesOfYesNoAndTheParametersOwnLabels) {
    CBoolean* attr = Make("OP_TILL");
    catalog.titles["OP_TILL:YES"] = "Tilled";
    catalog.titles["OP_TILL:NO"] = "Untilled";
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
        EXPECT_EQ(attr->ValidateSubstring(c.typed, 0), c.substring) << c.typed;
        EXPECT_EQ(attr->TextToValue(c.typed), c.value) << c.typed;
    }
    EXPECT_FALSE(attr->ValidateSubstring(nullptr, 0));
    EXPECT_EQ(attr->SetStrFromText("til", 0), 1);
    EXPECT_EQ(attr->GetStr(0), "Yes");
    EXPECT_EQ(attr->SetStrFromText("true", 0), 0) << "typing true is refused";
    EXPECT_EQ(attr->GetStr(0), "Yes");
    EXPECT_EQ(attr->ValueToText("Yes", 0), "Tilled");
    EXPECT_EQ(attr->ValueToText("No", 0), "Untilled");
    EXPECT_EQ(attr->ValueToText("NaN", 0), "");
    catalog.titles.clear();
    EXPECT_EQ(attr->ValueToText("Yes", 0), "Yes") << "without a title the text itself";
}

TEST_F(BoolFixture, StoredItemsReadTrueAndOneAsYes) {
    CBoolean* attr = Make("OP_TILL");
    CXmlDocument doc;
    attr->ReadXmlData(DataItemsElement(doc, "Bol", {"Yes", "TRUE", "true", "1", "0", "No", "NaN", "", "x"}).get());
    std::vector<int> values;
    for (int i = 0; i < attr->GetCount(); ++i) values.push_back(attr->GetInt(i, 0));
    EXPECT_EQ(values, (std::vector<int>{1, 1, 1, 1, 0, 0, kNoValueInt, kNoValueInt, 0}));
    EXPECT_EQ(attr->GetState(), 1);
    EXPECT_EQ(attr->GetValuesText(), "\r\nYes Yes Yes Yes No\r\nNo NaN NaN No");
}

TEST_F(BoolFixture, ClickTogglesThroughTheUndoableSetter) {
    CBoolean* attr = Make("OP_TILL", 2);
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
    catalog.listings["OP_TILL"].flags = ACF_NO_USER_EDIT;
    EXPECT_EQ(attr->OnClick(1, 0), 0);
    EXPECT_EQ(attr->GetStr(0), "Yes");
}

struct ColourFixture : BoolFixture {
    CBitAttr* Make(const char* name) { return Make(catalog, name); }
    CBitAttr* Make(FakeCatalog& links, const char* name) {
        links.Listing(name, "OP", KIND_BIT);
        auto* attr = dynamic_cast<CBitAttr*>(file->GetAttr(name, GA_CREATE));
        EXPECT_NE(attr, nullptr) << "the links make colours of Bit listings";
        return attr;
    }
};

/// The table catalog with a colour dialog that answers from the test.
struct ColourDialog : FakeCatalog {
    int offered = -1;
    int chosen = -1;  // -1: cancelled
    bool lockedWhileOpen = false;
    bool ChooseColour(int& colour) override {
        offered = colour;
        lockedWhileOpen = locks > 0;
        if (chosen < 0) return false;
        colour = chosen;
        return true;
    }
};

TEST_F(ColourFixture, ColourTextsAndStoredItems) {
    CBitAttr* attr = Make("SLOPE_GRAPHIC");
    EXPECT_EQ(attr->GetStr(0), "16777215") << "white until told otherwise";
    EXPECT_EQ(attr->GetStr(1), "NaN");
    EXPECT_EQ(attr->GetStr(-1), "NaN");
    EXPECT_EQ(attr->GetCount(), 1);
    EXPECT_FALSE(attr->HasValues());
    CXmlDocument doc;
    attr->ReadXmlData(DataItemsElement(doc, "Bit", {"65280", "12"}).get());
    EXPECT_EQ(attr->GetColour(), 65280);
    EXPECT_EQ(attr->GetState(), 1);
    attr->ReadXmlData(DataItemsElement(doc, "Bit", {}).get());
    EXPECT_EQ(attr->GetColour(), 65280) << "no items leave the colour";
    attr->ReadXmlData(DataItemsElement(doc, "Bit", {"NaN"}).get());
    EXPECT_EQ(attr->GetColour(), kNoValueInt);
    EXPECT_EQ(attr->GetStr(0), "NaN");
    attr->Reset();
    EXPECT_EQ(attr->GetColour(), 0xFFFFFF);
}

TEST_F(ColourFixture, OnlyTheTwoUserGraphicsOpenTheColourDialog) {
    ColourDialog dialog;
    CBitAttr* man = Make(dialog, "MAN_GRAPHIC");
    CBitAttr* slope = Make(dialog, "SLOPE_GRAPHIC");
    dialog.chosen = 0x0000FF;
    EXPECT_EQ(slope->OnClick(1, 0), 0);
    EXPECT_EQ(dialog.offered, -1) << "never opened for other graphics";
    EXPECT_EQ(slope->OnClick(2, 0), 1) << "but a claiming click is taken";
    EXPECT_EQ(man->OnClick(1, 1), 0) << "index 1 is ignored";
    EXPECT_EQ(man->OnClick(1, -1), 0);
    EXPECT_EQ(dialog.offered, -1);

    EXPECT_EQ(man->OnClick(1, 0), 1);
    EXPECT_EQ(dialog.offered, 0xFFFFFF);
    EXPECT_EQ(man->GetColour(), 0x0000FF);
    EXPECT_TRUE(man->GetCalcFnName().empty()) << "the chosen colour is a user entry";
    EXPECT_TRUE(dialog.lockedWhileOpen) << "the update lock is held while the dialog is open";
    EXPECT_EQ(dialog.locks, 0);
    dialog.chosen = -1;
    EXPECT_EQ(man->OnClick(1, 0), 1);
    EXPECT_EQ(man->GetColour(), 0x0000FF) << "cancelled: unchanged";
}

}  // namespace
