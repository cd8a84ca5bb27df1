// The edit road: refusals with their options, growing the root when typing into the row
// after the last, validation and units, the recorded store command, the queuing of readers
// and the interlock, and undo and redo of stores and of the row they grew.
#include <gtest/gtest.h>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/attr_commands.h"
#include "framework/core/sub_obj.h"
#include "framework/util/compiler_warnings.h"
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

TEST_F(EditFixture, DeletingAnAttributeDropsTheCommandsThatChangeIt) {
    EXPECT_EQ(name->DoCmdSetStr("c", 2, 1, -2, ""), 1);
    ASSERT_EQ(catalog.commands.GetSize(), 2);
    slope->Attrs().RemoveKey("NAME");
    delete name;
    EXPECT_EQ(catalog.commands.GetSize(), 1) << "the store into NAME is gone";
    EXPECT_STREQ(catalog.commands[0]->GetName(), "DimInsert");
    EXPECT_TRUE(catalog.commands.Undo());  // the row of LAYER, which still exists
    EXPECT_EQ(layer->GetCount(), 2);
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

EROVAN2_FALSE_RESTRICT_OFF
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
EROVAN2_FALSE_RESTRICT_ON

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

namespace {

/// The integer kinds store what SetIntAt gives them and say when nothing changed; the
/// others refuse it.
TEST(AttrSetters, SetIntAtStoresIntoEveryIntegerKind) {
    FakeCatalog catalog;
    CSubObj slope(nullptr, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
    struct Case {
        const char* name;
        int kind;
        const char* dim0;
        const char* expected;  ///< the text at index 1 (index 0 for one-value kinds)
    };
    const Case cases[] = {
        {"FLAGS", KIND_BOL, "3", "Yes"},
        {"SOWN", KIND_DTE, "3", "1"},
        {"LOGO", KIND_PIC, "1", "1"},
        {"COLOUR", KIND_BIT, "1", "1"},
    };
    for (const Case& c : cases) {
        catalog.Listing(c.name, "SLOPE", c.kind).dim0 = c.dim0;
        CAttr* attr = slope.GetAttr(c.name, GA_CREATE | GA_BOUND);
        ASSERT_NE(attr, nullptr) << c.name;
        const int last = attr->GetCount() - 1;
        const int at = last > 0 ? 1 : 0;
        CAttr::SetIntAt(attr, 0, at, 0);
        EXPECT_EQ(CAttr::SetIntAt(attr, 1, at, 0), 1) << c.name;
        EXPECT_EQ(attr->GetStr(at), c.expected) << c.name;
        EXPECT_EQ(CAttr::SetIntAt(attr, 1, at, 0), 0) << c.name << ": already there";
        EXPECT_EQ(CAttr::SetIntAt(attr, 1, last + 1, 0), -1) << c.name;
        EXPECT_EQ(CAttr::SetIntAt(attr, 1, -5, 0), -1) << c.name;
        EXPECT_EQ(CAttr::SetAllInt(attr, 1), last > 0 ? 1 : 0) << c.name;
        for (int i = 0; i <= last; ++i) EXPECT_EQ(attr->GetStr(i), c.expected) << c.name << " " << i;
        EXPECT_EQ(CAttr::SetAllInt(attr, 1), 0) << c.name;
    }
    catalog.Listing("NOTE", "SLOPE");
    CAttr* note = slope.GetAttr("NOTE", GA_CREATE | GA_BOUND);
    EXPECT_EQ(CAttr::SetIntAt(note, 1, 0, 0), -1) << "a text has no integer to store";
    EXPECT_EQ(note->GetStr(0), "");
    EXPECT_EQ(CAttr::SetIntAt(nullptr, 1, 0, 0), 0);
}

struct StatisticsFixture : ::testing::Test {
    FakeCatalog catalog;
    CSubObj* slope = nullptr;
    CFloat* depth = nullptr;
    void SetUp() override {
        slope = new CSubObj(nullptr, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
        testenv::FakeListing& listing = catalog.Listing("DEPTH", "SLOPE", KIND_FLT);
        listing.unit = "U_METER";
        listing.dim0 = "4";
        depth = static_cast<CFloat*>(slope->GetAttr("DEPTH", GA_CREATE | GA_BOUND));
    }
    void TearDown() override { delete slope; }
    void Store(std::initializer_list<double> values) {
        int i = 0;
        for (double v : values) depth->SetFloat(v, i++, 0, kVariantInterval, "U_METER");
    }
};

TEST_F(StatisticsFixture, MinimumMaximumAndMeanLeaveTheNoValueOut) {
    ASSERT_EQ(depth->GetCount(), 4);
    Store({2.0, -1.0e8, 0.5, 3.5});
    EXPECT_DOUBLE_EQ(CAttr::GetMinFloat(depth, kVariantInterval, "U_METER"), 0.5);
    EXPECT_DOUBLE_EQ(CAttr::GetMaxFloat(depth, kVariantInterval, "U_METER"), 3.5);
    EXPECT_DOUBLE_EQ(CAttr::GetMeanFloat(depth, "U_METER"), 2.0);
    EXPECT_DOUBLE_EQ(CAttr::GetMaxFloat(depth, kVariantInterval, "U_CM"), 350.0);
    EXPECT_DOUBLE_EQ(CAttr::GetMeanFloat(depth, "#U_CATALOG"), 2.0);
    Store({-1.0e8, -1.0e8, -1.0e8, -1.0e8});
    EXPECT_DOUBLE_EQ(CAttr::GetMinFloat(depth, kVariantInterval, "U_METER"), -1.0e8);
    EXPECT_DOUBLE_EQ(CAttr::GetMeanFloat(depth, "U_METER"), -1.0e8);
    EXPECT_DOUBLE_EQ(CAttr::GetMinFloat(nullptr, kVariantInterval, "U_METER"), 0.0);
}

TEST_F(StatisticsFixture, TheMeanSkipsValuesNearTheNoValueAndTheMinimumOnlyTheExactOne) {
    Store({1.0, 3.0, -1.00000001e8, -1.0e8});
    EXPECT_DOUBLE_EQ(CAttr::GetMeanFloat(depth, "U_METER"), 2.0);
    EXPECT_DOUBLE_EQ(CAttr::GetMinFloat(depth, kVariantInterval, "U_METER"), -1.00000001e8);
}

TEST_F(StatisticsFixture, TextToFloatConvertsIntoTheTemplateUnitAndKeepsTheNoValue) {
    EXPECT_DOUBLE_EQ(CAttr::TextToFloat(depth, "150", 0, "U_CM"), 1.5);
    EXPECT_DOUBLE_EQ(CAttr::TextToFloat(depth, "2.5", 0, ""), 2.5);
    EXPECT_DOUBLE_EQ(CAttr::TextToFloat(depth, "NaN", 0, "U_CM"), -1.0e8);
    EXPECT_DOUBLE_EQ(CAttr::TextToFloat(depth, "nan", 0, "U_METER"), 0.0);
    EXPECT_DOUBLE_EQ(CAttr::TextToFloat(depth, "0x10", 0, "U_METER"), 0.0);
}

}  // namespace

namespace {

struct LoadedFixture : ::testing::Test {
    FakeCatalog catalog;
    CSubObj* slope = nullptr;
    void SetUp() override { slope = new CSubObj(nullptr, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL); }
    void TearDown() override { delete slope; }
};

TEST_F(LoadedFixture, TheCalculationFunctionFollowsTheListing) {
    struct Case {
        const char* listed;     ///< the listing's own function
        bool noUserEdit;
        const char* loaded;     ///< the function name read
        bool customBefore;
        const char* expected;
        bool customAfter;
    } cases[] = {
        {"FN_A", false, "FN_X", false, "FN_A", false},  // not allowed: the listing's function
        {"", false, "FN_X", false, "", true},           // not allowed, no default: the user's value
        {"FN_A", false, "FN_B", false, "FN_B", false},  // an allowed alternative stays
        {"FN_A", true, "", true, "FN_A", false},        // no user edit: the listing's function
        {"FN_A", false, "", true, "", true},            // the user may edit: stays without one
    };
    for (const Case& c : cases) {
        testenv::FakeListing& listing = catalog.Listing("P", "SLOPE");
        listing.fn = c.listed;
        listing.alternativeFns = {"FN_B"};
        listing.onlyListedFns = true;
        listing.flags = c.noUserEdit ? static_cast<uint32_t>(ACF_NO_USER_EDIT) : 0u;
        CStrAttr attr(nullptr, "P", slope);
        attr.SetCalcFn(c.loaded);
        attr.SetCustom(c.customBefore);
        EXPECT_TRUE(attr.ValidateLoaded());
        EXPECT_EQ(attr.GetCalcFnName(), c.expected) << c.listed << " " << c.loaded;
        EXPECT_EQ(attr.IsCustom(), c.customAfter) << c.listed << " " << c.loaded;
        slope->Attrs().RemoveKey("P");
    }
}

TEST_F(LoadedFixture, LoadedChoicesTakeTheListingsCaseOrTheDefault) {
    testenv::FakeListing& listing = catalog.Listing("CROP", "SLOPE", KIND_LST);
    listing.choices = {"Corn", "Soybean"};
    listing.defaultText = "Corn";
    catalog.Listing("NOTE", "SLOPE", KIND_STR);
    CStrAttr crop(nullptr, "CROP", slope), note(nullptr, "NOTE", slope);
    for (const char* text : {"soybean", "Wheat", "", "Corn"}) crop.Texts().Add(text);
    note.Texts().Add("Wheat");
    EXPECT_TRUE(crop.ValidateLoaded());
    EXPECT_TRUE(note.ValidateLoaded());
    std::vector<std::string> texts;
    for (int i = 0; i < crop.GetCount(); ++i) texts.push_back(crop.GetStr(i));
    EXPECT_EQ(texts, (std::vector<std::string>{"Soybean", "Corn", "", "Corn"}));
    EXPECT_EQ(note.GetStr(0), "Wheat");  // a text parameter has no choices to keep to
    EXPECT_EQ(catalog.errorLog,
              std::vector<std::string>{"Invalid choice 'Wheat' in attr 'CROP'. Replacing with default.\n"});
    slope->Attrs().RemoveAll();
}

}  // namespace

namespace {

/// A parameter whose values live in another attribute, as a remote parameter's do.
class TestRemote : public CStrAttr {
public:
    TestRemote(CSubObj* owner, CAttr* target) : CStrAttr(nullptr, "NAME_REMOTE", owner), m_target(target) {}
    CAttr* ResolveAttr(int, int) override { return m_target; }
    int GetCount() override { return m_target->GetCount(); }
    int SetStr(const char* text, int col, int row, int variant, const char* unit) override {
        return m_target->SetStr(text, col, row, variant, unit);
    }

private:
    CAttr* m_target;
};

TEST_F(EditFixture, AnEditThroughARemoteParameterAsksTheTargetsRights) {
    catalog.Listing("NAME_REMOTE", "SLOPE").remote = true;
    auto* remote = new TestRemote(slope, name);
    catalog.accessLevels["NAME_REMOTE"] = 1;  // the remote parameter itself is not editable
    EXPECT_EQ(remote->DoCmdSetStr("z", 1, 0, -2, ""), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "z"}));
    catalog.accessLevels["NAME"] = 1;
    MessageCapture::asked.clear();
    EXPECT_EQ(remote->DoCmdSetStr("y", 1, 0, -2, ""), -1);
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BAD_USER_CANNOT_EDIT"});
    EXPECT_EQ(MessageCapture::asked[0].arg1, "NAME");  // the target is named
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "z"}));
}

}  // namespace
