// List and picture attributes: keys checked against the listing's choices, stores that grow
// and tell changes, shown titles and chosen titles back to keys, stored items with quotes,
// the document form of the values, and the identifier of a picture with its logo commands
// and the swatch it holds as data.
#include "framework/catalog/list_attr.h"

#include <gtest/gtest.h>

#include "framework/catalog/list_tokens.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_doc.h"
#include "framework/util/xml_dom.h"
#include "tests/framework/catalog/data_items.h"
#include "framework/catalog/listing.h"
#include "framework/core/orvix_core.h"
#include "framework/util/notify.h"
#include "framework/util/titles.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::DataItemsElement;
using testenv::CatalogCore;
using testenv::MessageCapture;

// OP_TILLAGE_TYPE limits its keys to two choices and names a default. OP_FREE_KEY and OP_KEYS have
// no choices, so the tests can store arbitrary keys in them. OP_KEYS_PAIR starts with two entries
// through d0, and SLOPE_LOGO is a Pic, which makes a CPictAttr instead of a CListAttr.
const char kCatalog[] = R"(<Obj Name="OPERATION">
    <Lst Name="OP_TILLAGE_TYPE" Default="TILLAGE_TYPE_MIX_INV"/>
    <Choices Attr="OP_TILLAGE_TYPE">"TILLAGE_TYPE_MIX_INV", "TILLAGE_TYPE_NONE"</Choices>
    <Lst Name="OP_FREE_KEY"/>
    <Lst Name="OP_KEYS"/>
    <Lst Name="OP_KEYS_PAIR" d0="2"/>
    <Pic Name="SLOPE_LOGO"/>
  </Obj>)";

struct ListFixture : ::testing::Test {
    CatalogCore catalog{kCatalog};
    CSubObj* file = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // The notice list is shared and outlives a test, so it is emptied before this core starts
        // recording into it.
        testenv::Notices().clear();
        catalog.core.SetNotifyCallback(testenv::RecordNotice);
        file = catalog.Obj("OPERATION");
    }
    // Creates the attribute on the test's object and sizes it to its listing. The check is EXPECT
    // because a fatal gtest assertion cannot be used in a function that returns a value, hence the
    // separate null test before sizing.
    CListAttr* Make(const char* name) {
        auto* attr = dynamic_cast<CListAttr*>(file->GetAttr(name, GA_CREATE));
        EXPECT_NE(attr, nullptr) << "Lst listings make lists";
        if (attr) attr->AdjustToSize(false);
        return attr;
    }
    // Counts every change notice since SetUp, so callers compare the count before and after a
    // step.
    static int Changes() { return static_cast<int>(std::count(testenv::Notices().begin(), testenv::Notices().end(), NOTIFY_ATTR_CHANGED)); }
};

// StoreStr gives 1 for a changed key, 0 for the same key again and -1 for a refusal. The cases
// share one attribute and depend on their order: the second store of TILLAGE_TYPE_NONE gives 0
// only because the first put it there. Keys are case sensitive, and the empty key is accepted
// although it is not a choice.
TEST_F(ListFixture, KeysMustBeChoicesAndStoresTellChanges) {
    CListAttr* attr = Make("OP_TILLAGE_TYPE");
    struct Case {
        const char* text;
        int index;
        int result;
    } cases[] = {
        {"TILLAGE_TYPE_NONE", 0, 1},  {"TILLAGE_TYPE_NONE", 0, 0},   {"tillage_type_none", 0, -1},
        {"OTHER", 0, -1},             {"", 0, 1},                    {"TILLAGE_TYPE_MIX_INV", 3, 1},
        {"TILLAGE_TYPE_NONE", -1, -1},
    };
    attr->SetCurrent(1);
    for (const Case& c : cases) {
        int before = Changes();
        EXPECT_EQ(attr->StoreStr(c.text, c.index), c.result) << c.text << " at " << c.index;
        EXPECT_EQ(Changes() - before, c.result == 1 ? 1 : 0) << "only a store that changes tells it";
    }
    // The store at index 3 makes four entries. Index 1, in the gap it opened, reads as empty, and
    // so does index 9 beyond the end.
    EXPECT_EQ(attr->GetCount(), 4) << "a store beyond the end grows the keys";
    EXPECT_EQ(attr->GetStr(3), "TILLAGE_TYPE_MIX_INV");
    EXPECT_EQ(attr->GetStr(1), "");
    EXPECT_EQ(attr->GetStr(9), "");
    EXPECT_TRUE(attr->IsValidValue("", 0, 0));
    // The flag is set on the listing, and the attribute's next check already follows it: the empty
    // key that was valid one line earlier is refused.
    attr->GetListing()->SetFlags(ACF_NO_NAN);
    EXPECT_FALSE(attr->IsValidValue("", 0, 0));

    CListAttr* free = Make("OP_FREE_KEY");
    EXPECT_EQ(free->StoreStr("ANY_KEY", 0), 1) << "a listing without choices takes any key";
    // Length is limited even where any key is allowed. This pins only that 2049 characters are too
    // many, not where the limit lies.
    EXPECT_EQ(free->StoreStr(std::string(2049, 'K').c_str(), 0), -1);
    EXPECT_EQ(free->StoreStr(nullptr, 0), -1);
}

// A key without a title is shown as itself, and the way back accepts either a title or a key. Text
// that matches neither gives an empty string.
TEST_F(ListFixture, TitlesShownAndChosenTitlesBackToKeys) {
    CListAttr* attr = Make("OP_TILLAGE_TYPE");
    catalog.core.Titles().SetTitle("TILLAGE_TYPE_MIX_INV", "Mixing and inversion", TITLE_SESSION);
    EXPECT_EQ(attr->ValueToText("TILLAGE_TYPE_MIX_INV", 0), "Mixing and inversion");
    EXPECT_EQ(attr->ValueToText("TILLAGE_TYPE_NONE", 0), "TILLAGE_TYPE_NONE");
    EXPECT_EQ(attr->TextToValue("Mixing and inversion"), "TILLAGE_TYPE_MIX_INV");
    EXPECT_EQ(attr->TextToValue("TILLAGE_TYPE_NONE"), "TILLAGE_TYPE_NONE");
    EXPECT_EQ(attr->TextToValue("Something else"), "");
    EXPECT_EQ(attr->SetStrFromText("Mixing and inversion", 0), 1);
    EXPECT_EQ(attr->GetStr(0), "TILLAGE_TYPE_MIX_INV");
    EXPECT_TRUE(attr->HasDropDown());
    EXPECT_FALSE(attr->HasDropDownList());
}

// One surrounding pair of quotes is removed and inner ones stay, so 'A'B' becomes A'B. A lone
// apostrophe has no partner and is kept. NaN and the doubled apostrophes, plain or as entities,
// become empty keys but still take up an entry.
TEST_F(ListFixture, StoredItemsLoseTheirQuotes) {
    CListAttr* attr = Make("OP_KEYS");
    CXmlDocument doc;
    // The element is a temporary that is gone after this statement, so the keys read below must be
    // the attribute's own.
    attr->ReadXmlData(DataItemsElement(doc, "Lst", {"'TILLAGE_TYPE_MIX_INV'", "''''", "'&apos;&apos;'", "NaN", "'",
                                           "'A'B'", "PLAIN", "'KORVEL_X'"}).get());
    std::vector<std::string> keys;
    for (int i = 0; i < attr->GetCount(); ++i) keys.push_back(attr->GetStr(i));
    EXPECT_EQ(keys, (std::vector<std::string>{"TILLAGE_TYPE_MIX_INV", "", "", "", "'", "A'B", "PLAIN", "MODVEG_X"}));
    EXPECT_EQ(attr->GetState(), 1);
    EXPECT_TRUE(attr->IsCustom());
    // Writing a value puts the quotes back and escapes the inner apostrophe. Index 8 is one past
    // the eight items read, and gives NaN.
    EXPECT_EQ(attr->GetValueText(5), "'A&apos;B'");
    EXPECT_EQ(attr->GetValueText(8), "NaN");
}

TEST_F(ListFixture, FourApostrophesReadAsEmptyThroughTheTokenizer) {
    struct Case {
        const char* text;
        std::vector<std::string> keys;
    } cases[] = {
        {"''''", {""}},
        {"'TILLAGE_TYPE_NONE' '''' 'X'", {"TILLAGE_TYPE_NONE", "", "X"}},
        {"'it's' 'x'", {"it's", "x"}},
    };
    for (const Case& c : cases) {
        CListAttr* attr = Make("OP_KEYS");
        std::string text = c.text;
        CXmlDocument doc;
        auto element = doc.CreateElement("Lst");
        CXmlNode* data = element->AppendChild(doc.CreateElement("Data"));
        // The tokenizer consumes text from the front. An empty token does not end the loop while
        // text remains, so the '''' in the middle of the second case is not lost. After a
        // non-empty last token, one more call on the empty text must leave token empty to stop.
        for (std::string token; ListTextNextToken(token, text), !text.empty() || !token.empty();)
            data->AppendChild(doc.CreateTextNode(token));
        attr->ReadXmlData(element.get());
        std::vector<std::string> keys;
        for (int i = 0; i < attr->GetCount(); ++i) keys.push_back(attr->GetStr(i));
        EXPECT_EQ(keys, c.keys) << c.text;
        // Each case needs a fresh attribute. It is taken out of the object first, because the name
        // is read from it and the object must not keep a pointer to a deleted attribute.
        file->Attrs().RemoveKey(attr->GetName());
        delete attr;
    }
}

TEST_F(ListFixture, DocumentFormHoldsTheRawKeys) {
    CListAttr* attr = Make("OP_KEYS_PAIR");
    attr->StoreStr("A&B", 0);
    attr->StoreStr("C", 1);
    CXmlDocument doc;
    auto element = doc.CreateElement("Lst");
    // The old item is there to be replaced: two children after writing, not three, show that Data
    // is emptied first.
    element->AppendChild(doc.CreateElement("Data"))->AppendChild(doc.CreateTextNode("old"));
    attr->WriteXmlData(element.get());
    std::string text;
    XML_SaveToString(element.get(), text);
    EXPECT_NE(text.find("<Unit>U_NONE</Unit>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Var>70</Var>"), std::string::npos) << text;
    const CXmlNode* data = element->FirstChild();
    ASSERT_EQ(data->ChildNodes().Length(), 2u);
    EXPECT_STREQ(XML_GetChildTextAt(data, 0), "A&B");
    EXPECT_STREQ(XML_GetChildTextAt(data, 1), "C");
}

TEST_F(ListFixture, ResizingAndCopies) {
    CListAttr* attr = Make("OP_KEYS_PAIR");
    attr->StoreStr("A", 0);
    attr->StoreStr("B", 1);
    attr->InsertValue(0, 0);
    EXPECT_EQ(attr->GetStr(0), "A");
    EXPECT_EQ(attr->GetCount(), 3);
    // Three keys allow two removals; the other three calls find a single key and leave it.
    for (int i = 0; i < 5; ++i) attr->RemoveValue(0, 0);
    EXPECT_EQ(attr->GetCount(), 1) << "the last key stays";
    EXPECT_EQ(attr->GetStr(0), "B");
    attr->Dims().SetText(0, "3");
    // Growing from one entry to three this way repeats B, unlike a store beyond the end, which
    // leaves empty keys in the gap.
    attr->AdjustToSize(true);
    EXPECT_EQ(attr->GetStr(2), "B") << "new entries take the last key";
    CListAttr copy(&catalog.core, "OP_KEYS_PAIR", nullptr);
    copy.CopyFrom(attr, false);
    // The copy takes the source's three entries, not the two its listing declares.
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetStr(1), "B");
}

TEST_F(ListFixture, GetParamStrFallsBackToTheDefaultChoice) {
    CListAttr* attr = Make("OP_TILLAGE_TYPE");
    attr->StoreStr("TILLAGE_TYPE_NONE", 0);
    attr->SetCurrent(1);
    EXPECT_EQ(GetParamStr("OP_TILLAGE_TYPE", file, 0), "TILLAGE_TYPE_NONE");
    // Cutting the choices to one leaves only TILLAGE_TYPE_MIX_INV, so the stored key stops being
    // valid without being stored again.
    attr->GetListing()->SetChoiceCount(1);
    EXPECT_EQ(GetParamStr("OP_TILLAGE_TYPE", file, 0), "TILLAGE_TYPE_MIX_INV") << "no longer a choice";
}

// This Make hides the list version, so picture tests get a CPictAttr from the same catalog, object
// and notice count.
struct PictFixture : ListFixture {
    CPictAttr* Make(const char* name) {
        auto* attr = dynamic_cast<CPictAttr*>(file->GetAttr(name, GA_CREATE));
        EXPECT_NE(attr, nullptr) << "Pic listings make pictures";
        return attr;
    }
};

// The str column is the text after each store. Leading digits are enough, so "142x" stores 142,
// and a refused store leaves the earlier value. Only index 0 exists.
TEST_F(PictFixture, IdentifierStoresAndTexts) {
    CPictAttr* logo = Make("SLOPE_LOGO");
    EXPECT_EQ(logo->GetStr(0), "NaN");
    EXPECT_EQ(logo->GetCount(), 1);
    struct Case {
        const char* text;
        int index;
        int result;
        const char* str;
    } cases[] = {
        {"141", 0, 1, "141"}, {"141", 0, 0, "141"}, {"142x", 0, 1, "142"}, {"NaN", 0, 1, "NaN"},
        {"5", 1, -1, "NaN"},  {nullptr, 0, -1, "NaN"},
    };
    int before = Changes();
    for (const Case& c : cases) {
        EXPECT_EQ(logo->StoreStr(c.text, c.index), c.result) << (c.text ? c.text : "null");
        EXPECT_EQ(logo->GetStr(0), c.str);
    }
    // Three of the stores changed the identifier, yet none sent a notice, unlike a list's.
    EXPECT_EQ(Changes(), before) << "no change notice";
    EXPECT_EQ(logo->GetStr(1), "");
    CXmlDocument doc;
    logo->ReadXmlData(DataItemsElement(doc, "Pic", {"139"}).get());
    EXPECT_EQ(logo->GetId(), 139);
    EXPECT_EQ(logo->GetState(), 1);
    CPictAttr copy(&catalog.core, "SLOPE_LOGO", nullptr);
    copy.CopyFrom(logo, false);
    EXPECT_EQ(copy.GetId(), 139);
}

TEST_F(PictFixture, ASwatchIsHeldAsDataBesideTheIdentifier) {
    CPictAttr* picture = Make("SLOPE_LOGO");
    EXPECT_EQ(picture->GetSwatch(), nullptr);
    CSwatch swatch;
    swatch.pixels.fill(RgbColour(100, 150, 20));
    swatch.Pixel(7, 2) = RgbColour(255, 255, 255);
    swatch.solid = RgbColour(255, 127, 0);
    // Pixels lie row by row, eight to a row: column 7 of row 2 is entry 23.
    EXPECT_EQ(swatch.pixels[2 * 8 + 7], 0xFFFFFFu);
    EXPECT_EQ(swatch.solid, 0x007FFFu) << "0x00BBGGRR, as a colour parameter keeps it";
    const int before = Changes();
    EXPECT_EQ(picture->SetSwatch(swatch), 1);
    EXPECT_EQ(picture->SetSwatch(swatch), 0);
    ASSERT_NE(picture->GetSwatch(), nullptr);
    EXPECT_EQ(picture->GetSwatch()->Pixel(7, 2), 0xFFFFFFu);
    // Red is the lowest byte: 100, 150, 20 are 0x64, 0x96, 0x14, giving 0x149664.
    EXPECT_EQ(picture->GetSwatch()->Pixel(0, 0), 0x149664u);
    // Changing the local swatch must not reach the held one, or the next SetSwatch would find no
    // difference and return 0.
    swatch.Pixel(0, 0) = 0;
    EXPECT_EQ(picture->SetSwatch(swatch), 1) << "one pixel differs";
    EXPECT_EQ(Changes(), before) << "no change notice";
    EXPECT_EQ(picture->GetStr(0), "NaN") << "the identifier is untouched";
    CPictAttr copy(&catalog.core, "SLOPE_LOGO", nullptr);
    copy.CopyFrom(picture, false);
    ASSERT_NE(copy.GetSwatch(), nullptr);
    EXPECT_TRUE(*copy.GetSwatch() == swatch);
}

TEST_F(PictFixture, LogoCommandsChooseTheirBitmaps) {
    CPictAttr* logo = Make("SLOPE_LOGO");
    // Indexed by command minus 3220. The identifiers do not follow the command order: 3224 gives
    // 154 and 3229 gives 140.
    int expected[] = {141, 142, 143, 144, 154, 145, 146, 139, 131, 140};
    for (int i = 0; i < 10; ++i) {
        logo->SetLogo(3220 + i);
        EXPECT_EQ(logo->GetId(), expected[i]) << 3220 + i;
    }
    MessageCapture capture;
    // Both commands lie just outside 3220 to 3229. The message carries the offset from 3220, hence
    // 10 and -1, and the identifier stays at the loop's last 140.
    logo->SetLogo(3230);
    logo->SetLogo(3219);
    EXPECT_EQ(logo->GetId(), 140) << "other commands store nothing";
    ASSERT_EQ(MessageCapture::asked.size(), 2u);
    EXPECT_EQ(MessageCapture::asked[0].text, "ERR_ATTR_INVALID_INDEX");
    EXPECT_EQ(MessageCapture::asked[0].arg1, "SLOPE_LOGO");
    EXPECT_EQ(MessageCapture::asked[0].arg2, "10");
    EXPECT_EQ(MessageCapture::asked[1].arg2, "-1");
}

}  // namespace
