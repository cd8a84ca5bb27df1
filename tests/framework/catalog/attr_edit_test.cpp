// The edit road: refusals with their options, growing the root when typing into the row
// after the last, validation and units, the recorded store command, the queuing of readers
// and the interlock, and undo and redo of stores and of the row they grew.
#include <gtest/gtest.h>


#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/attr_commands.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/database/accesses.h"
#include "framework/util/compiler_warnings.h"
#include "tests/support/catalog_core.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_env.h"

namespace {

using testenv::CatalogCore;
using testenv::MessageCapture;

// Shared by the validation function and the tests. A test that sets it to 0 affects later stores
// into NAME until it is set back; SetUp puts 1 back.
int g_verdict = 1;  ///< what the validation of NAME answers
// AttrEditInterlock appends to it and SetUp empties it, so a test sees just the calls its own
// edits caused.
std::vector<std::string> g_interlocks;  ///< "PARAM" of each interlock call on NAME

// Does no work and reports 1: the tests look at whether its run is queued, not at what it
// computes.
int AttrEditRead(CAttr*, CSubObj*) { return 1; }
// Ignores the text it is given, so a test picks acceptance or refusal through g_verdict and not
// through a special value.
int AttrEditValidate(CAttr*, const char*, int, int) { return g_verdict; }
void AttrEditInterlock(CAttr* attr, CSubObj*) { g_interlocks.push_back(attr->GetName()); }
// The Code entries of the catalogs in this file name these functions, so a rename has to be made
// in both places.
ORVIX_REGISTER_FN(AttrEditRead);
ORVIX_REGISTER_FN(AttrEditValidate);
ORVIX_REGISTER_FN(AttrEditInterlock);

// A root LAYER of two rows and NAME, dimensioned by it, read by FN_READ; LOCKED the same as
// NAME but not for the user to edit; NAME_REMOTE shows NAME of the slope SLOPE_PTR names.
const char kEditCatalog[] = R"(
  <Obj Name="SLOPE">
    <Str Name="LAYER" d0="2"/>
    <Str Name="NAME" d0="LAYER" Unit="U_PERCENT" Default="d"/>
    <Str Name="LOCKED" d0="LAYER"/><Flags>ACF_NO_USER_EDIT</Flags>
    <Str Name="SUM" Fn="FN_READ"/>
    <ObR Name="SLOPE_PTR" Obj="SLOPE"/>
    <Rmt Name="NAME_REMOTE" PtrAttr="SLOPE_PTR" RemAttr="NAME"/>
    <ValFn Attr="NAME" Name="VAL_NAME" Code="AttrEditValidate"/>
    <InterlockFn Attr="NAME" Name="IL_NAME" Code="AttrEditInterlock"/>
  </Obj>
  <CalcFns><Fn Name="FN_READ" Code="AttrEditRead"/></CalcFns>
)";

struct EditFixture : ::testing::Test {
    CatalogCore catalog{kEditCatalog};
    // Refers into catalog, and commands refers into core, so the three must stay declared in this
    // order: members are initialised in declaration order.
    COrvixCore& core = catalog.core;
    CCommandList& commands = core.Commands();
    MessageCapture messages;
    CSubObj* slope = nullptr;
    CAttr* layer = nullptr;
    CAttr* name = nullptr;
    CAttr* locked = nullptr;
    CAttr* sum = nullptr;

    // Builds the state the tests count from: NAME holds "a" and "b", SUM's function reads NAME,
    // nothing is queued and no command is recorded.
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        g_verdict = 1;
        g_interlocks.clear();
        slope = catalog.Obj("SLOPE");
        layer = CatalogCore::Attr(slope, "LAYER");
        name = CatalogCore::Attr(slope, "NAME");
        locked = CatalogCore::Attr(slope, "LOCKED");
        // Writes into the text list itself instead of going through DoCmdSetStr, so the starting
        // values meet no validation and run no interlock. Both elements must already exist, which
        // the two rows of LAYER provide.
        static_cast<CStrAttr*>(name)->Texts()[0] = "a";
        static_cast<CStrAttr*>(name)->Texts()[1] = "b";
        sum = CatalogCore::Attr(slope, "SUM");
        // This link is what makes FN_READ a reader of NAME; without it a store into NAME would
        // have no run to queue.
        sum->GetFn()->AddInput(name);
        // Whatever the preparation queued or recorded is thrown away, because the tests compare
        // the queue and the command count exactly.
        catalog.Engine().PurgeFnTasks(sum->GetFn());
        commands.Clear();
    }
    // Runs before the fixture's members are destroyed, so the commands go while the attributes
    // they change still exist.
    void TearDown() override { commands.Clear(); }
    // Loops to the current count, so one comparison with the result checks both the texts and the
    // number of rows.
    std::vector<std::string> Names() {
        std::vector<std::string> texts;
        for (int i = 0; i < name->GetCount(); ++i) texts.push_back(name->GetStr(i));
        return texts;
    }
    /// Makes active a signed access profile of the group with the lines after "[#Objects]".
    void ActivateProfile(const std::string& group, const std::string& objects) {
        // The qualification is needed: inside the class the bare name would find this method and
        // not the function it forwards to.
        testenv::ActivateProfile(core, group, objects);
    }
    /// A profile where the slope's parameters have the level given, the others 2.
    void ActivateParamLevels(const std::string& group, const std::string& levels) {
        // The given lines land at the end of the [SLOPE] section, so each has to carry its own
        // line end and NAME and LOCKED have to be among them if their level matters.
        ActivateProfile(group, "SLOPE=2\r\n\r\n[SLOPE]\r\nLAYER=2\r\nSUM=2\r\nSLOPE_PTR=2\r\n" + levels);
    }
};

// The count is 2, so index 2 is the row just after the last. NAME cannot grow by itself: the edit
// inserts a row into its root LAYER, NAME follows, and then "c" is stored. One edit thus leaves
// two commands, which take two undo steps.
TEST_F(EditFixture, TypingIntoTheRowAfterTheLastInsertsAndStores) {
    ASSERT_EQ(name->GetCount(), 2);
    EXPECT_EQ(name->DoCmdSetStr("c", 2, 1, -2, ""), 1);
    EXPECT_EQ(layer->GetCount(), 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(commands.GetSize(), 2);  // the row, then the store
    EXPECT_STREQ(commands[0]->GetName(), "DimInsert");
    EXPECT_STREQ(commands[1]->GetName(), "SetStr");
    EXPECT_EQ(core.lastUserEditName, "LAYER");  // the resize records its edit last
    EXPECT_EQ(core.lastUserEditIndex, 2);
    EXPECT_EQ(name->GetCurIndex(0), 2);

    EXPECT_TRUE(commands.Undo());  // the store
    // With the store undone the new row shows "b", the text of the row before it, and not the
    // listing's default "d".
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "b"}));
    EXPECT_TRUE(commands.Undo());  // the row
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(layer->GetCount(), 2);
    EXPECT_TRUE(commands.Redo());
    EXPECT_TRUE(commands.Redo());
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    // Inserting, undoing and redoing must release the update lock as often as they raise it; a
    // count above 0 here would mean one of them kept it.
    EXPECT_EQ(catalog.Engine().UpdateLock(), 0);
}

// A recorded command refers to the attribute it changes, so deleting the attribute has to take the
// command out of the list, or a later undo would reach freed memory. Commands on other attributes
// stay.
TEST_F(EditFixture, DeletingAnAttributeDropsTheCommandsThatChangeIt) {
    EXPECT_EQ(name->DoCmdSetStr("c", 2, 1, -2, ""), 1);
    ASSERT_EQ(commands.GetSize(), 2);
    // RemoveKey takes the entry out of the object without freeing the attribute, hence the
    // separate delete. From here on name dangles, so the remaining checks go through layer and
    // Names() must not be called.
    slope->Attrs().RemoveKey("NAME");
    delete name;
    EXPECT_EQ(commands.GetSize(), 1) << "the store into NAME is gone";
    EXPECT_STREQ(commands[0]->GetName(), "DimInsert");
    EXPECT_TRUE(commands.Undo());  // the row of LAYER, which still exists
    EXPECT_EQ(layer->GetCount(), 2);
}

TEST_F(EditFixture, RefusalsGiveTheirMessagesWithTheRefusalOptions) {
    // Some cases switch the active access group, so the one found at the start is kept to return
    // to.
    const std::string defaultGroup = AccessGetActive();
    // arrange brings about the reason for the refusal just before the edit; an empty one means
    // that the attribute and index are reason enough. arg2 is the refused index or text, and empty
    // where the user's rights are the reason. With two rows, index 2 would still grow the root, so
    // 3 is the first index refused as too high.
    struct Case {
        const char* what;
        CAttr* attr;
        int index;
        std::function<void()> arrange;
        const char* key;
        int options;
        const char* arg2;
    } cases[] = {
        {"listing not editable", locked, 0, [] {}, "MB_BAD_USER_CANNOT_EDIT", 0x11, ""},
        {"parameter level 1", name, 0, [&] { ActivateParamLevels("E2_NAME_READ", "NAME=1\r\nLOCKED=2\r\n"); },
         "MB_BAD_USER_CANNOT_EDIT", 0x11, ""},
        {"past the new row", name, 3, [] {}, "MB_BAD_INDEX_BEING_SET", 0x13, "3"},
        {"negative", name, -1, [] {}, "MB_BAD_INDEX_BEING_SET", 0x13, "-1"},
        {"rejected", name, 1, [] { g_verdict = 0; }, "MB_BAD_VALUE_BEING_SET", 0x11, "x"},
    };
    for (const Case& c : cases) {
        // Undoes what the previous case arranged, both the verdict and the access group, so that a
        // case fails for its own reason alone.
        g_verdict = 1;
        ASSERT_EQ(AccessSetActive(defaultGroup.c_str()), 1);
        c.arrange();
        // Both rows are compared, since a refused edit must not land in the wrong row either.
        const std::string before = c.attr->GetStr(0) + "|" + c.attr->GetStr(1);
        MessageCapture::asked.clear();
        EXPECT_EQ(c.attr->DoCmdSetStr("x", c.index, 1, -2, ""), -1) << c.what;
        // An assertion that stops the test, because the lines below index the first message.
        ASSERT_EQ(MessageCapture::asked.size(), 1u) << c.what;
        EXPECT_EQ(MessageCapture::asked[0].text, c.key) << c.what;
        EXPECT_EQ(MessageCapture::asked[0].options, c.options) << c.what;
        EXPECT_EQ(MessageCapture::asked[0].arg1, c.attr->GetName()) << c.what;
        EXPECT_EQ(MessageCapture::asked[0].arg2, c.arg2) << c.what;
        EXPECT_EQ(c.attr->GetStr(0) + "|" + c.attr->GetStr(1), before) << c.what;
        EXPECT_EQ(commands.GetSize(), 0) << c.what;
        // A refusal must come before the store tells its readers: a queued run here would mean
        // that FN_READ was woken for nothing.
        EXPECT_TRUE(catalog.Engine().Tasks().IsEmpty()) << c.what;
    }
    // The active group is not held by the fixture, so it is put back for whatever runs next.
    ASSERT_EQ(AccessSetActive(defaultGroup.c_str()), 1);
}

// Paired with EROVAN2_FALSE_RESTRICT_ON after the test, so the two have to be moved together.
EROVAN2_FALSE_RESTRICT_OFF
TEST_F(EditFixture, UnitsOfAnotherDimensionStoreNothing) {
    // NAME is listed in U_PERCENT. U_FRACTION converts to it, while U_P_SEC does not: that store
    // gives 0 with a message, unlike the -1 of the refusals above.
    struct Case { const char* unit; int result; } cases[] = {
        {"U_P_SEC", 0}, {"U_FRACTION", 1}, {"#U_CATALOG", 1}, {"U_NONE", 1}, {"", 1},
    };
    // Gives a new text on each pass, "v0", "v1" and so on. Storing a text that is already there
    // also answers 0, which would look like a refused unit.
    int n = 0;
    for (const Case& c : cases) {
        MessageCapture::asked.clear();
        std::string text = "v" + std::to_string(n++);
        EXPECT_EQ(name->DoCmdSetStr(text.c_str(), 0, 0, -2, c.unit), c.result) << c.unit;
        // The empty check has to come first, as the first message is read only when there is one.
        bool warned = !MessageCapture::asked.empty() && MessageCapture::asked[0].text == "MB_BAD_UNITS_ASKED_FOR_IN_GET";
        EXPECT_EQ(warned, c.result == 0) << c.unit;
    }
}
EROVAN2_FALSE_RESTRICT_ON

TEST_F(EditFixture, AStoreRecordsItsCommandQueuesTheReadersOnceAndRunsTheInterlock) {
    // Row 1 holds "b", so "z" is a real change and the whole chain runs: the store, the custom
    // mark, the queued reader, the interlock and the command.
    EXPECT_EQ(name->DoCmdSetStr("z", 1, 1, -2, ""), 1);
    EXPECT_EQ(catalog.QueuedFns(), std::vector<std::string>{"FN_READ"});
    const auto* task = dynamic_cast<const CEngineTask_RunFn*>(catalog.Engine().Tasks()[0]);
    // Stops the test if the task is of another kind, since the next line uses the pointer.
    ASSERT_NE(task, nullptr);
    // The trigger is the attribute that changed, not SUM, whose function will run.
    EXPECT_EQ(task->GetTrigger(), name);
    EXPECT_EQ(g_interlocks, std::vector<std::string>{"NAME"});
    EXPECT_TRUE(name->IsCustom());
    EXPECT_EQ(core.ActiveObj(), slope);
    ASSERT_EQ(commands.GetSize(), 1);
    EXPECT_EQ(core.lastUserEditName, "NAME");

    // The same text again: the setter's 0, no command, nothing queued.
    catalog.Engine().PurgeFnTasks(sum->GetFn());
    // Cleared by hand, so that finding it still false afterwards proves that the second edit left
    // it alone.
    name->SetCustom(false);
    EXPECT_EQ(name->DoCmdSetStr("z", 1, 1, -2, ""), 0);
    // The one command is that of the first store.
    EXPECT_EQ(commands.GetSize(), 1);
    EXPECT_TRUE(catalog.Engine().Tasks().IsEmpty());
    EXPECT_FALSE(name->IsCustom());

    // Without flag 1 nothing is recorded.
    EXPECT_EQ(name->DoCmdSetStr("y", 1, 0, -2, ""), 1);
    // The store itself went through with result 1; just the recording was left out, so this edit
    // cannot be undone.
    EXPECT_EQ(commands.GetSize(), 1);
}

// The cell goes from "a" to "NaN" to "x", back in two undo steps and forward in two redo steps.
// Neither direction may take the no-value text for an absent old or new value.
TEST_F(EditFixture, UndoAndRedoAStoreToAndFromTheNoValue) {
    EXPECT_EQ(CAttr::SetStrAt(name, "NaN", 0, 1, -2, ""), 1);  // the no-value text is a value here
    EXPECT_EQ(CAttr::SetStrAt(name, "x", 0, 1, -2, ""), 1);
    EXPECT_TRUE(commands.Undo());
    EXPECT_EQ(name->GetStr(0), "NaN");  // undo stores the no value back
    EXPECT_TRUE(commands.Undo());
    EXPECT_EQ(name->GetStr(0), "a");
    EXPECT_TRUE(commands.Redo());
    EXPECT_EQ(name->GetStr(0), "NaN");
    EXPECT_TRUE(commands.Redo());
    EXPECT_EQ(name->GetStr(0), "x");
    // Both commands have been redone, so nothing is left and Redo says so with false.
    EXPECT_FALSE(commands.Redo());
}

TEST_F(EditFixture, SetStrAtTakesTheCurrentCellForANegativeIndex) {
    ASSERT_TRUE(name->SetCurIndex(1, 0, 0));
    // Index -1 stands for the current cell, here row 1 as set above. DoCmdSetStr treats the same
    // index as an error, as the refusal cases show.
    EXPECT_EQ(CAttr::SetStrAt(name, "q", -1, 0, -2, ""), 1);
    EXPECT_EQ(name->GetStr(1), "q");
    // Without an attribute the answer is -1, whereas SetIntAt answers 0.
    EXPECT_EQ(CAttr::SetStrAt(nullptr, "q", 0, 0, -2, ""), -1);
}

// Undo raises the engine's update lock before the command asks whether the engine is busy,
// so queued runs never hold it back; the reader's run, queued once, then reads the old value.
TEST_F(EditFixture, UndoGoesThroughWhileRunsAreQueued) {
    // The store changes NAME, which FN_READ reads, so its run is put in the queue and stays there
    // until Run is called.
    EXPECT_EQ(name->DoCmdSetStr("x", 0, 1, -2, ""), 1);
    ASSERT_FALSE(catalog.Engine().Tasks().IsEmpty()) << "the reader's run waits";
    EXPECT_TRUE(commands.Undo());
    EXPECT_EQ(name->GetStr(0), "a");
    // Undo changes NAME a second time, but a run that is already waiting is not queued again.
    EXPECT_EQ(catalog.QueuedFns(), std::vector<std::string>{"FN_READ"});
    catalog.Engine().Run();
    EXPECT_TRUE(catalog.Engine().IsIdle());
}

// The base rules come before the parameter's own check: a text must be given, must fit the length
// limit and must belong to a listed parameter. Then the validation function has its say.
TEST_F(EditFixture, ValidValueBaseRules) {
    // One character over the limit. Dropping the first character further down leaves 2048, the
    // longest text accepted.
    std::string longText(2049, 'a');
    EXPECT_TRUE(name->IsValidValue("ok", 0, 0));
    EXPECT_FALSE(name->IsValidValue(nullptr, 0, 0));
    EXPECT_FALSE(name->IsValidValue(longText.c_str(), 0, 0));
    EXPECT_TRUE(name->IsValidValue(longText.substr(1).c_str(), 0, 0));
    // The catalog has no FREE and there is no owner, so even a harmless text is not valid for it.
    CStrAttr unlisted(&core, "FREE", nullptr);
    EXPECT_FALSE(unlisted.IsValidValue("ok", 0, 0));
    g_verdict = 0;
    EXPECT_FALSE(name->IsValidValue("ok", 0, 0));
    // The verdict is still 0 here. Index -1 covers both rows, so "a" and "b" each become the
    // default "d".
    name->SetToDefault(-1, 0);  // the default is accepted whatever the check says
    EXPECT_EQ(Names(), (std::vector<std::string>{"d", "d"}));
}

}  // namespace

namespace {

/// The integer kinds store what SetIntAt gives them and say when nothing changed; the
/// others refuse it.
TEST(AttrSetters, SetIntAtStoresIntoEveryIntegerKind) {
    CatalogCore catalog(R"(<Obj Name="SLOPE">
      <Bol Name="FLAGS" d0="3"/><Dte Name="SOWN" d0="3"/><Pic Name="LOGO"/><Bit Name="COLOUR"/><Str Name="NOTE"/>
    </Obj>)");
    ASSERT_TRUE(catalog.Started());
    CSubObj* slope = catalog.Obj("SLOPE");
    // FLAGS and SOWN have three rows, LOGO and COLOUR one value. NOTE is kept out of the table
    // because a text refuses integers.
    struct Case {
        const char* name;
        const char* expected;  ///< the text at index 1 (index 0 for one-value kinds)
    };
    const Case cases[] = {
        {"FLAGS", "Yes"},
        {"SOWN", "1"},
        {"LOGO", "1"},
        {"COLOUR", "1"},
    };
    for (const Case& c : cases) {
        CAttr* attr = CatalogCore::Attr(slope, c.name);
        ASSERT_NE(attr, nullptr) << c.name;
        // For three rows last is 2 and the middle row 1 is used; for a single value last is 0 and
        // so is the index.
        const int last = attr->GetCount() - 1;
        const int at = last > 0 ? 1 : 0;
        // Brings the cell to a known 0, so that the next store of 1 is a change and must answer 1.
        // Its own result is not checked, as the cell may already hold 0.
        CAttr::SetIntAt(attr, 0, at, 0);
        EXPECT_EQ(CAttr::SetIntAt(attr, 1, at, 0), 1) << c.name;
        EXPECT_EQ(attr->GetStr(at), c.expected) << c.name;
        EXPECT_EQ(CAttr::SetIntAt(attr, 1, at, 0), 0) << c.name << ": already there";
        // The first index past the end, 3 for FLAGS and 1 for LOGO, is refused; this setter does
        // not grow the root as typing does.
        EXPECT_EQ(CAttr::SetIntAt(attr, 1, last + 1, 0), -1) << c.name;
        EXPECT_EQ(CAttr::SetIntAt(attr, 1, -5, 0), -1) << c.name;
        // With three rows the middle one already holds 1 but the others do not, so something
        // changes and the answer is 1. A single value was set above, so the answer is 0.
        EXPECT_EQ(CAttr::SetAllInt(attr, 1), last > 0 ? 1 : 0) << c.name;
        for (int i = 0; i <= last; ++i) EXPECT_EQ(attr->GetStr(i), c.expected) << c.name << " " << i;
        EXPECT_EQ(CAttr::SetAllInt(attr, 1), 0) << c.name;
    }
    CAttr* note = CatalogCore::Attr(slope, "NOTE");
    EXPECT_EQ(CAttr::SetIntAt(note, 1, 0, 0), -1) << "a text has no integer to store";
    EXPECT_EQ(note->GetStr(0), "");
    EXPECT_EQ(CAttr::SetIntAt(nullptr, 1, 0, 0), 0);
}

// Four depths listed in metres, for the statistics and for the conversion of text. The value
// -1.0e8 stands for no value.
struct StatisticsFixture : ::testing::Test {
    CatalogCore catalog{R"(<Obj Name="SLOPE"><Flt Name="DEPTH" Unit="U_METER" d0="4"/></Obj>)"};
    CFloat* depth = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        depth = CatalogCore::Attr<CFloat>(catalog.Obj("SLOPE"), "DEPTH");
        ASSERT_NE(depth, nullptr);
    }
    // Fills the rows from index 0 upwards in metres. At most four values fit, and rows beyond a
    // shorter list keep what they had.
    void Store(std::initializer_list<double> values) {
        int i = 0;
        for (double v : values) depth->SetFloat(v, i++, 0, kVariantInterval, "U_METER");
    }
};

// The second row has no value, so the mean is (2.0 + 0.5 + 3.5) / 3 = 2.0. The results are
// converted to the unit asked for, 3.5 m being 350 cm, and "#U_CATALOG" means the unit of the
// listing.
TEST_F(StatisticsFixture, MinimumMaximumAndMeanLeaveTheNoValueOut) {
    ASSERT_EQ(depth->GetCount(), 4);
    Store({2.0, -1.0e8, 0.5, 3.5});
    EXPECT_DOUBLE_EQ(CAttr::GetMinFloat(depth, kVariantInterval, "U_METER"), 0.5);
    EXPECT_DOUBLE_EQ(CAttr::GetMaxFloat(depth, kVariantInterval, "U_METER"), 3.5);
    EXPECT_DOUBLE_EQ(CAttr::GetMeanFloat(depth, "U_METER"), 2.0);
    EXPECT_DOUBLE_EQ(CAttr::GetMaxFloat(depth, kVariantInterval, "U_CM"), 350.0);
    EXPECT_DOUBLE_EQ(CAttr::GetMeanFloat(depth, "#U_CATALOG"), 2.0);
    // With nothing left to count, the result is the no value itself, not 0; 0.0 is the answer for
    // a null attribute.
    Store({-1.0e8, -1.0e8, -1.0e8, -1.0e8});
    EXPECT_DOUBLE_EQ(CAttr::GetMinFloat(depth, kVariantInterval, "U_METER"), -1.0e8);
    EXPECT_DOUBLE_EQ(CAttr::GetMeanFloat(depth, "U_METER"), -1.0e8);
    EXPECT_DOUBLE_EQ(CAttr::GetMinFloat(nullptr, kVariantInterval, "U_METER"), 0.0);
}

// -1.00000001e8 is one below the no value. The mean treats it as no value too and gives (1 + 3) /
// 2 = 2, where counting it would give about -3.3e7. The minimum leaves out exact matches alone, so
// this number wins.
TEST_F(StatisticsFixture, TheMeanSkipsValuesNearTheNoValueAndTheMinimumOnlyTheExactOne) {
    Store({1.0, 3.0, -1.00000001e8, -1.0e8});
    EXPECT_DOUBLE_EQ(CAttr::GetMeanFloat(depth, "U_METER"), 2.0);
    EXPECT_DOUBLE_EQ(CAttr::GetMinFloat(depth, kVariantInterval, "U_METER"), -1.00000001e8);
}

// The text is read in the listing's metres, so "1.5" becomes 150 cm, while an empty unit leaves
// the number as it is. "NaN" in either case gives the no value, which is not scaled by the unit.
// Hexadecimal text is not taken as 16 but as no value.
TEST_F(StatisticsFixture, TextToFloatConvertsFromTheTemplateUnitAndKeepsTheNoValue) {
    EXPECT_DOUBLE_EQ(CAttr::TextToFloat(depth, "1.5", 0, "U_CM"), 150.0);
    EXPECT_DOUBLE_EQ(CAttr::TextToFloat(depth, "2.5", 0, ""), 2.5);
    EXPECT_DOUBLE_EQ(CAttr::TextToFloat(depth, "NaN", 0, "U_CM"), -1.0e8);
    EXPECT_DOUBLE_EQ(CAttr::TextToFloat(depth, "nan", 0, "U_METER"), -1.0e8);
    EXPECT_DOUBLE_EQ(CAttr::TextToFloat(depth, "0x10", 0, "U_METER"), -1.0e8);
}

}  // namespace

namespace {

// P_A has FN_A of its own, P_NONE none, P_FIXED FN_A and no user edits; each may also take
// FN_B. FN_X is a function none of them allows.
const char kLoadedCatalog[] = R"(
  <Obj Name="SLOPE">
    <Str Name="P_A" Fn="FN_A"/><CalcFn Attr="P_A" Name="FN_B"/>
    <Str Name="P_NONE"/><CalcFn Attr="P_NONE" Name="FN_B"/>
    <Str Name="P_FIXED" Fn="FN_A"/><Flags>ACF_NO_USER_EDIT</Flags><CalcFn Attr="P_FIXED" Name="FN_B"/>
    <Lst Name="CROP" Default="Corn"/><Choices Attr="CROP">Corn Soybean</Choices>
    <Lst Name="PICKED" Default="NEED"/><Flags>ACF_CHOICES_AT_RUN_TIME</Flags><Choices Attr="PICKED">NEED</Choices>
    <Str Name="NOTE"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_A" Code="AttrEditRead"/>
    <Fn Name="FN_B" Code="AttrEditRead"/>
    <Fn Name="FN_X" Code="AttrEditRead"/>
  </CalcFns>
)";

struct LoadedFixture : ::testing::Test {
    CatalogCore catalog{kLoadedCatalog};
    CSubObj* slope = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Obj("SLOPE");
    }
};

// After loading, the function name and the custom mark must agree with the listing. What replaces
// a function that is not allowed depends on whether the listing has a default function and whether
// the user may edit.
TEST_F(LoadedFixture, TheCalculationFunctionFollowsTheListing) {
    struct Case {
        const char* param;
        const char* loaded;     ///< the function name read
        bool customBefore;
        const char* expected;
        bool customAfter;
    } cases[] = {
        {"P_A", "FN_X", false, "FN_A", false},    // not allowed: the listing's function
        {"P_NONE", "FN_X", false, "", true},      // not allowed, no default: the user's value
        {"P_A", "FN_B", false, "FN_B", false},    // an allowed alternative stays
        {"P_FIXED", "", true, "FN_A", false},     // no user edit: the listing's function
        {"P_A", "", true, "", true},              // the user may edit: stays without one
    };
    for (const Case& c : cases) {
        // Built by hand for each case, with the state a load could have left behind.
        CStrAttr attr(&catalog.core, c.param, slope);
        attr.SetCalcFn(c.loaded);
        // Set after the function, so that ValidateLoaded starts from exactly the mark named in the
        // case.
        attr.SetCustom(c.customBefore);
        // Replacing a function is a repair, not a failure, so the answer stays true.
        EXPECT_TRUE(attr.ValidateLoaded());
        EXPECT_EQ(attr.GetCalcFnName(), c.expected) << c.param << " " << c.loaded;
        EXPECT_EQ(attr.IsCustom(), c.customAfter) << c.param << " " << c.loaded;
        // Taken out while attr is still alive, so that slope keeps no pointer to a local that ends
        // with this pass.
        slope->Attrs().RemoveKey(c.param);
    }
}

// CROP allows Corn and Soybean. "soybean" matches apart from its case and becomes "Soybean",
// "Wheat" matches nothing and becomes the default "Corn", and the empty text stays empty.
TEST_F(LoadedFixture, LoadedChoicesTakeTheListingsCaseOrTheDefault) {
    CStrAttr crop(&catalog.core, "CROP", slope), note(&catalog.core, "NOTE", slope),
        picked(&catalog.core, "PICKED", slope);
    for (const char* text : {"soybean", "Wheat", "", "Corn"}) crop.Texts().Add(text);
    note.Texts().Add("Wheat");
    // Not among the listed choices, but ACF_CHOICES_AT_RUN_TIME means that the listing cannot
    // judge it yet.
    picked.Texts().Add("Code_7");
    EXPECT_TRUE(crop.ValidateLoaded());
    EXPECT_TRUE(note.ValidateLoaded());
    EXPECT_TRUE(picked.ValidateLoaded());
    EXPECT_EQ(picked.GetStr(0), "Code_7");  // its function builds the choices later
    std::vector<std::string> texts;
    for (int i = 0; i < crop.GetCount(); ++i) texts.push_back(crop.GetStr(i));
    EXPECT_EQ(texts, (std::vector<std::string>{"Soybean", "Corn", "", "Corn"}));
    EXPECT_EQ(note.GetStr(0), "Wheat");  // a text parameter has no choices to keep to
    const std::string errors = testenv::ReadFile(catalog.core.Logs().Path(LOG_ERROR));
    // One line, for "Wheat": correcting the case of "soybean" is not reported.
    EXPECT_EQ(testenv::CountOf(errors, "Invalid choice '"), 1u) << errors;
    EXPECT_NE(errors.find("Invalid choice 'Wheat' in attr 'CROP'. Replacing with default.\n"), std::string::npos) << errors;
    // The three attributes are locals, so slope has to let go of them before they end.
    slope->Attrs().RemoveAll();
}

}  // namespace

namespace {

/// A parameter whose values live in another attribute, as a remote parameter's do.
class TestRemote : public CStrAttr {
public:
    // The target is not owned and has to outlive this object. The base class is given the name
    // NAME_REMOTE, so an access profile can set its level apart from that of NAME.
    TestRemote(COrvixCore* core, CSubObj* owner, CAttr* target) : CStrAttr(core, "NAME_REMOTE", owner), m_target(target) {}
    // Gives the target for any index, which is how the edit finds the attribute whose rights
    // count.
    CAttr* ResolveAttr(int, int) override { return m_target; }
    int GetCount() override { return m_target->GetCount(); }
    // Passes the store on unchanged, so the target's own answer comes back and no text is kept
    // here.
    int SetStr(const char* text, int col, int row, int variant, const char* unit) override {
        return m_target->SetStr(text, col, row, variant, unit);
    }

private:
    CAttr* m_target;
};

TEST_F(EditFixture, AnEditThroughARemoteParameterAsksTheTargetsRights) {
    const std::string defaultGroup = AccessGetActive();
    auto* remote = new TestRemote(&core, slope, name);
    // the remote parameter itself is not editable
    ActivateParamLevels("E2_REMOTE_READ", "NAME=2\r\nLOCKED=2\r\nNAME_REMOTE=1\r\n");
    // NAME has level 2 and NAME_REMOTE just 1, yet the edit succeeds and "z" lands in row 1 of
    // NAME.
    EXPECT_EQ(remote->DoCmdSetStr("z", 1, 0, -2, ""), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "z"}));
    ActivateParamLevels("E2_BOTH_READ", "NAME=1\r\nLOCKED=2\r\nNAME_REMOTE=1\r\n");
    MessageCapture::asked.clear();
    // Now the target has level 1 as well, and the same kind of edit is refused before anything is
    // stored.
    EXPECT_EQ(remote->DoCmdSetStr("y", 1, 0, -2, ""), -1);
    ASSERT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_BAD_USER_CANNOT_EDIT"});
    EXPECT_EQ(MessageCapture::asked[0].arg1, "NAME");  // the target is named
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "z"}));
    ASSERT_EQ(AccessSetActive(defaultGroup.c_str()), 1);
}

}  // namespace
