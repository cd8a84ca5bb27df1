// The edit road: refusals with their options, growing the root when typing into the row
// after the last, validation and units, the recorded store command, the queuing of readers
// and the interlock, and undo and redo of stores and of the row they grew.
#include <gtest/gtest.h>

#include "app/attr_commands.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/sub_obj.h"
#include "tests/support/fake_catalog.h"

namespace {

using testenv::FakeCatalog;
using testenv::MessageCapture;

/// A root LAYER of two rows and NAME, dimensioned by it, read by FN_READ.
struct EditFixture : ::testing::Test {
    FakeCatalog catalog;
    MessageCapture messages;
    CSubObj* slope = nullptr;
    CAttr* layer = nullptr;
    CAttr* name = nullptr;

    void SetUp() override {
        slope = new CSubObj(nullptr, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
        catalog.Listing("LAYER", "SLOPE").dim0 = "2";
        FakeListingDims(catalog.Listing("NAME", "SLOPE"), "LAYER");
        catalog.listings["NAME"].unit = "U_PERCENT";
        catalog.Fn("FN_READ");
        catalog.Listing("SUM", "SLOPE").fn = "FN_READ";
        layer = slope->GetAttr("LAYER", GA_CREATE | GA_BOUND);
        name = slope->GetAttr("NAME", GA_CREATE | GA_BOUND);
        static_cast<CStrAttr*>(name)->Texts()[0] = "a";
        static_cast<CStrAttr*>(name)->Texts()[1] = "b";
        slope->GetAttr("SUM", GA_CREATE | GA_BOUND)->GetFn()->AddInput(name);
        catalog.tasks.clear();
    }
    void TearDown() override {
        catalog.commands.Clear();
        delete slope;
    }
    static void FakeListingDims(testenv::FakeListing& listing, const char* root) { listing.dim0 = root; }
    std::vector<std::string> Names() {
        std::vector<std::string> texts;
        for (int i = 0; i < name->GetCount(); ++i) texts.push_back(name->GetStr(i));
        return texts;
    }
};

TEST_F(EditFixture, TypingIntoTheRowAfterTheLastInsertsAndStores) {
    ASSERT_EQ(name->GetCount(), 2);
    EXPECT_EQ(name->DoCmdSetStr("c", 2, 1, -2, ""), 1);
    EXPECT_EQ(layer->GetCount(), 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(catalog.commands.GetSize(), 2);  // the row, then the store
    EXPECT_STREQ(catalog.commands[0]->GetName(), "DimInsert");
    EXPECT_STREQ(catalog.commands[1]->GetName(), "SetStr");
    EXPECT_EQ(catalog.lastEditName, "LAYER");  // the resize records its edit last
    EXPECT_EQ(catalog.lastEditIndex, 2);
    EXPECT_EQ(name->GetCurIndex(0), 2);

    EXPECT_TRUE(catalog.commands.Undo());  // the store
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "b"}));
    EXPECT_TRUE(catalog.commands.Undo());  // the row
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(layer->GetCount(), 2);
    EXPECT_TRUE(catalog.commands.Redo());
    EXPECT_TRUE(catalog.commands.Redo());
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(catalog.locks, 0);
}

TEST_F(EditFixture, RefusalsGiveTheirMessagesWithTheRefusalOptions) {
    struct Case {
        const char* what;
        int index;
        const char* text;
        std::function<void()> arrange;
        const char* key;
        int options;
        const char* arg2;
    } cases[] = {
        {"listing not editable", 0, "x", [&] { catalog.listings["NAME"].flags = ACF_NO_USER_EDIT; },
         "MB_BAD_USER_CANNOT_EDIT", 0x11, ""},
        {"parameter level 1", 0, "x", [&] { catalog.accessLevels["NAME"] = 1; }, "MB_BAD_USER_CANNOT_EDIT", 0x11, ""},
        {"past the new row", 3, "x", [] {}, "MB_BAD_INDEX_BEING_SET", 0x13, "3"},
        {"negative", -1, "x", [] {}, "MB_BAD_INDEX_BEING_SET", 0x13, "-1"},
        {"rejected", 1, "x", [&] { catalog.listings["NAME"].validVerdict = 0; }, "MB_BAD_VALUE_BEING_SET", 0x11, "x"},
    };
    for (const Case& c : cases) {
        catalog.listings["NAME"].flags = 0;
        catalog.listings["NAME"].validVerdict = 1;
        catalog.accessLevels.clear();
        c.arrange();
        MessageCapture::asked.clear();
        EXPECT_EQ(name->DoCmdSetStr(c.text, c.index, 1, -2, ""), -1) << c.what;
        ASSERT_EQ(MessageCapture::asked.size(), 1u) << c.what;
        EXPECT_EQ(MessageCapture::asked[0].text, c.key) << c.what;
        EXPECT_EQ(MessageCapture::asked[0].options, c.options) << c.what;
        EXPECT_EQ(MessageCapture::asked[0].arg1, "NAME") << c.what;
        EXPECT_EQ(MessageCapture::asked[0].arg2, c.arg2) << c.what;
        EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"})) << c.what;
        EXPECT_EQ(catalog.commands.GetSize(), 0) << c.what;
        EXPECT_TRUE(catalog.tasks.empty()) << c.what;
    }
}

TEST_F(EditFixture, UnitsOfAnotherDimensionStoreNothing) {
    struct Case { const char* unit; int result; } cases[] = {
        {"U_P_SEC", 0}, {"U_FRACTION", 1}, {"#U_CATALOG", 1}, {"U_NONE", 1}, {"", 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        MessageCapture::asked.clear();
        std::string text = "v" + std::to_string(n++);
        EXPECT_EQ(name->DoCmdSetStr(text.c_str(), 0, 0, -2, c.unit), c.result) << c.unit;
        bool warned = !MessageCapture::asked.empty() && MessageCapture::asked[0].text == "MB_BAD_UNITS_ASKED_FOR_IN_GET";
        EXPECT_EQ(warned, c.result == 0) << c.unit;
    }
}

TEST_F(EditFixture, AStoreRecordsItsCommandQueuesTheReadersOnceAndRunsTheInterlock) {
    catalog.listings["NAME"].interlock = true;
    catalog.listings["NAME"].interlockFn = "IL_NAME";
    EXPECT_EQ(name->DoCmdSetStr("z", 1, 1, -2, ""), 1);
    EXPECT_EQ(catalog.TaskNames(), std::vector<std::string>{"FN_READ"});
    EXPECT_EQ(catalog.tasks[0].trigger, name);
    EXPECT_EQ(catalog.interlocks, std::vector<std::string>{"IL_NAME:NAME"});
    EXPECT_TRUE(name->IsCustom());
    EXPECT_EQ(catalog.activeObj, slope);
    ASSERT_EQ(catalog.commands.GetSize(), 1);
    EXPECT_EQ(catalog.lastEditName, "NAME");

    // The same text again: the setter's 0, no command, nothing queued.
    catalog.tasks.clear();
    name->SetCustom(false);
    EXPECT_EQ(name->DoCmdSetStr("z", 1, 1, -2, ""), 0);
    EXPECT_EQ(catalog.commands.GetSize(), 1);
    EXPECT_TRUE(catalog.tasks.empty());
    EXPECT_FALSE(name->IsCustom());

    // Without flag 1 nothing is recorded.
    EXPECT_EQ(name->DoCmdSetStr("y", 1, 0, -2, ""), 1);
    EXPECT_EQ(catalog.commands.GetSize(), 1);
}

TEST_F(EditFixture, UndoAndRedoAStoreToAndFromTheNoValue) {
    EXPECT_EQ(CAttr::SetStrAt(name, "NaN", 0, 1, -2, ""), 1);  // the no-value text is a value here
    EXPECT_EQ(CAttr::SetStrAt(name, "x", 0, 1, -2, ""), 1);
    EXPECT_TRUE(catalog.commands.Undo());
    EXPECT_EQ(name->GetStr(0), "NaN");  // undo stores the no value back
    EXPECT_TRUE(catalog.commands.Undo());
    EXPECT_EQ(name->GetStr(0), "a");
    EXPECT_TRUE(catalog.commands.Redo());
    EXPECT_EQ(name->GetStr(0), "NaN");
    EXPECT_TRUE(catalog.commands.Redo());
    EXPECT_EQ(name->GetStr(0), "x");
    EXPECT_FALSE(catalog.commands.Redo());
}

TEST_F(EditFixture, SetStrAtTakesTheCurrentCellForANegativeIndex) {
    ASSERT_TRUE(name->SetCurIndex(1, 0, 0));
    EXPECT_EQ(CAttr::SetStrAt(name, "q", -1, 0, -2, ""), 1);
    EXPECT_EQ(name->GetStr(1), "q");
    EXPECT_EQ(CAttr::SetStrAt(nullptr, "q", 0, 0, -2, ""), -1);
}

TEST_F(EditFixture, ABusyEngineRefusesUndo) {
    EXPECT_EQ(name->DoCmdSetStr("x", 0, 1, -2, ""), 1);
    catalog.engineBusy = true;
    EXPECT_FALSE(catalog.commands.Undo());
    EXPECT_EQ(name->GetStr(0), "x");
}

TEST_F(EditFixture, ValidValueBaseRules) {
    std::string longText(2049, 'a');
    EXPECT_TRUE(name->IsValidValue("ok", 0, 0));
    EXPECT_FALSE(name->IsValidValue(nullptr, 0, 0));
    EXPECT_FALSE(name->IsValidValue(longText.c_str(), 0, 0));
    EXPECT_TRUE(name->IsValidValue(longText.substr(1).c_str(), 0, 0));
    CStrAttr unlisted(nullptr, "FREE", nullptr);
    EXPECT_FALSE(unlisted.IsValidValue("ok", 0, 0));
    catalog.listings["NAME"].validVerdict = 0;
    EXPECT_FALSE(name->IsValidValue("ok", 0, 0));
    catalog.listings["NAME"].defaultText = "d";
    name->SetToDefault(-1, 0);  // the default is accepted whatever the check says
    EXPECT_EQ(Names(), (std::vector<std::string>{"d", "d"}));
}

}  // namespace
