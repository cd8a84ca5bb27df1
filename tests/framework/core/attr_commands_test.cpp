// The attribute commands: row commands that keep and restore texts (a root's also those of the
// parameters it dimensions), the dimension command that records its row command and takes it
// back, and the log elements and saved forms.
#include "framework/core/attr_commands.h"

#include <gtest/gtest.h>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/compiler_warnings.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/catalog_core.h"

namespace {

// Runs the row, dimension and text commands on small catalogs and compares the texts before and
// after undo and redo. Some tests call Do and Undo on a command directly, while others go through
// UserCmdResizeDim or DoCmdSetStr, which record into the core's command list. A command
// environment installed by the fixture collects what is logged. This do-nothing function backs the
// OUT parameter, so that one test can queue work in the engine.
int AttrCommandsNothing(CAttr*, CSubObj*) { return 1; }
ORVIX_REGISTER_FN(AttrCommandsNothing);

// NAME follows the rows of LAYER.
const char kCatalog[] = R"(
  <Objects>
    <Obj Name="SLOPE" Table="slopes" Flags="OBJT_ISFILE"/>
  </Objects>
  <Obj Name="SLOPE">
    <Str Name="LAYER" d0="3"/>
    <Str Name="NAME" d0="LAYER"/>
    <Str Name="ONE"/>
    <Str Name="OUT" Fn="FN_NOTHING"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_NOTHING" Code="AttrCommandsNothing"/>
  </CalcFns>
)";

/// Collects the command log.
class LogEnv : public CCommandEnv {
public:
    // The environment is global: constructing a LogEnv replaces the current one, and destroying it
    // leaves none installed.
    LogEnv() { SetCommandEnv(this); }
    ~LogEnv() override { SetCommandEnv(nullptr); }
    void LockUpdate() override {}
    void UnlockUpdate() override {}
    void LogPrint(const std::string& text) override { log += text; }
    void LogFlush() override {}
    std::string log;
};

// Member order matters. The catalog is built first because commands refers to its core, and env is
// destroyed before the catalog. The raw pointers are lookups into the catalog and are filled by
// SetUp.
struct CommandsFixture : ::testing::Test {
    testenv::CatalogCore catalog{kCatalog};
    CCommandList& commands = catalog.core.Commands();
    LogEnv env;
    CSubObj* slope = nullptr;
    CStrAttr* layer = nullptr;
    CStrAttr* name = nullptr;
    EROVAN2_FALSE_RESTRICT_OFF
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        // Starts from an empty list, so commands[0] is the first command a test records.
        commands.Clear();
        slope = catalog.Obj("SLOPE", "slopes\\a");
        layer = catalog.Attr<CStrAttr>(slope, "LAYER");
        name = catalog.Attr<CStrAttr>(slope, "NAME");
        ASSERT_TRUE(layer && name);
        for (int i = 0; i < 3; ++i) {
            // LAYER has three rows by its d0 of 3, and NAME takes its count from LAYER, so both
            // can be filled for rows 0 to 2.
            layer->Texts()[i] = "L" + std::to_string(i);
            name->Texts()[i] = "n" + std::to_string(i);
        }
    }
    EROVAN2_FALSE_RESTRICT_ON
    void TearDown() override { commands.Clear(); }
    // Reads through GetStr instead of the stored texts, so it also works for a remote parameter.
    // It is static so that tests outside the fixture can call it.
    static std::vector<std::string> Texts(CAttr* attr) {
        std::vector<std::string> texts;
        for (int i = 0; i < attr->GetCount(); ++i) texts.push_back(attr->GetStr(i));
        return texts;
    }
};

TEST_F(CommandsFixture, RemovingTheLastValueOfAPrimaryResizeIsRefused) {
    CAttr* one = catalog.Attr(slope, "ONE");
    ASSERT_NE(one, nullptr);
    one->SetStr("v", 0, 0, 70, "");
    CCmdResizeAttr command(one, 0, true, true);
    // A refused command must change nothing: the value, the count and the dimension text are all
    // checked afterwards.
    EXPECT_FALSE(command.Do());
    EXPECT_EQ(one->GetCount(), 1);
    EXPECT_EQ(one->GetStr(0), "v");
    EXPECT_EQ(one->Dims().Text(0), "1");
}

TEST_F(CommandsFixture, UndoingARowRemovalRestoresItsText) {
    // A text unlike the n0, n1 pattern shows that undo brings back the removed value itself.
    name->Texts()[2] = "third";
    CCmdResizeAttr command(name, 2, true, false);
    ASSERT_TRUE(command.Do());
    EXPECT_EQ(name->GetCount(), 2);
    ASSERT_TRUE(command.Undo());
    EXPECT_EQ(Texts(name), (std::vector<std::string>{"n0", "n1", "third"}));
}

// MAN_PTR points at managements; MAN_NAME_VIEW shows the MAN_NAME of each one.
const char kRemoteCatalog[] = R"(
  <Obj Name="SLOPE">
    <ObR Name="MAN_PTR" Obj="MANAGEMENT" d0="3"/>
    <Rmt Name="MAN_NAME_VIEW" RemAttr="MAN_NAME" PtrAttr="MAN_PTR" d0="MAN_PTR"/>
  </Obj>
  <Obj Name="MANAGEMENT"><Str Name="MAN_NAME"/></Obj>
)";

// A remote parameter holds no text of its own: taking back the removal of one of its rows
// writes nothing into the parameter it shows, which may have changed meanwhile.
TEST(RemoteRowCommands, UndoingARowRemovalOfARemoteParameterWritesNothingThrough) {
    testenv::PtrCore catalog(kRemoteCatalog);
    ASSERT_TRUE(catalog.Started());
    CFileObj* field = catalog.File("profiles\\field");
    ASSERT_NE(field, nullptr);
    CAttr* pointer = catalog.Attr(field, "MAN_PTR");
    std::vector<CAttr*> names;
    for (const char* name : {"a", "b", "c"}) {
        CFileObj* management = catalog.File(std::string("managements\\") + name);
        ASSERT_NE(management, nullptr);
        names.push_back(catalog.Attr(management, "MAN_NAME"));
        ASSERT_EQ(names.back()->SetStr(name, 0, 0, kVariantInterval, ""), 1);
        // The name was pushed just before, so size minus one gives rows 0, 1 and 2 for a, b and c.
        ASSERT_EQ(pointer->SetStr(management->GetFullName().c_str(), static_cast<int>(names.size()) - 1, 0,
                                  kVariantInterval, ""),
                  1);
    }
    CAttr* view = catalog.Attr(field, "MAN_NAME_VIEW");
    ASSERT_TRUE(view && view->IsRemote());
    ASSERT_EQ(CommandsFixture::Texts(view), (std::vector<std::string>{"a", "b", "c"}));

    CCmdResizeAttr command(view, 1, true, false);
    ASSERT_TRUE(command.Do());
    // Changes the management behind the removed row between Do and Undo. If undo wrote back a kept
    // text, "renamed" would turn into "b" again.
    names[1]->SetStr("renamed", 0, 0, kVariantInterval, "");
    ASSERT_TRUE(command.Undo());
    std::vector<std::string> shown;
    // Reads the managements themselves, not the view, since that is where a stray write would
    // land.
    for (CAttr* name : names) shown.push_back(name->GetStr(0));
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "renamed", "c"})) << "the undo wrote into a management";
}

TEST_F(CommandsFixture, OneUndoTakesBackADimensionRowRemovalAndRedoRecordsAFreshRowCommand) {
    // LAYER is the root of the dimension, so removing its row 1 also removes row 1 of NAME, and n2
    // moves up to index 1.
    EXPECT_EQ(UserCmdResizeDim(layer, "", 1, true), 1);
    EXPECT_EQ(Texts(layer), (std::vector<std::string>{"L0", "L2"}));
    EXPECT_EQ(Texts(name), (std::vector<std::string>{"n0", "n2"}));
    // The list gains a single entry. The row command sits in the dimension command's own list,
    // which is why one undo takes back both.
    ASSERT_EQ(commands.GetSize(), 1);
    auto* dim = static_cast<CCmdResizeDim*>(commands[0]);
    ASSERT_EQ(dim->GetList().GetSize(), 1);
    CCommand* first = dim->GetList()[0];
    EXPECT_STREQ(first->GetName(), "AttrRemove");
    EXPECT_EQ(slope->GetState(), 1);

    EXPECT_TRUE(commands.Undo());
    EXPECT_EQ(Texts(layer), (std::vector<std::string>{"L0", "L1", "L2"}));  // the root's text comes back
    EXPECT_EQ(layer->Dims().Text(0), "3");
    EXPECT_EQ(Texts(name), (std::vector<std::string>{"n0", "n1", "n2"})) << "the dimensioned row comes back too";
    EXPECT_TRUE(commands.Redo());
    EXPECT_EQ(Texts(layer), (std::vector<std::string>{"L0", "L2"}));
    EXPECT_EQ(Texts(name), (std::vector<std::string>{"n0", "n2"}));
    EXPECT_TRUE(commands.Undo());
    EXPECT_EQ(Texts(name), (std::vector<std::string>{"n0", "n1", "n2"})) << "and again after a redo";
    EXPECT_TRUE(commands.Redo());
    // After two redos the inner list still holds one command, so each redo replaces the earlier
    // row command instead of adding another.
    ASSERT_EQ(dim->GetList().GetSize(), 1);
    EXPECT_TRUE(dim->UsesAttr(layer));
    EXPECT_TRUE(dim->RefersTo(slope));
}

// The list raises the engine's update lock before the command asks whether the engine is
// busy, so work in the engine's queue holds neither undo nor redo back.
TEST_F(CommandsFixture, ARowRemovalIsTakenBackWhileTheEngineHasWork) {
    ASSERT_EQ(UserCmdResizeDim(layer, "", 1, true), 1);
    CAttr* out = catalog.Attr(slope, "OUT");
    ASSERT_NE(out, nullptr);
    // A queued task is enough to make the engine report busy, which the next line confirms before
    // undo is tried.
    catalog.Engine().AddRunFnTask(out->GetFn(), nullptr, 0);
    ASSERT_TRUE(catalog.Engine().IsBusy());
    EXPECT_TRUE(commands.Undo());
    EXPECT_EQ(Texts(layer), (std::vector<std::string>{"L0", "L1", "L2"}));
    EXPECT_TRUE(commands.Redo());
    EXPECT_EQ(Texts(layer), (std::vector<std::string>{"L0", "L2"}));
    // Still busy at the end, so undo and redo succeeded without the queue having been emptied
    // first.
    EXPECT_TRUE(catalog.Engine().IsBusy());
}

TEST_F(CommandsFixture, LogElementsAndSavedForms) {
    EXPECT_EQ(UserCmdResizeDim(layer, "", 2, false), 1);
    EXPECT_EQ(env.log,
              "<cmd name='DimInsert' attr='LAYER'><index n='2'/>\n<commands>\n"
              "<cmd name='AttrInsert' attr='LAYER'><index n='2'/></cmd>\n</commands>\n</cmd>\n");
    std::string saved;
    commands[0]->WriteXml(saved);
    EXPECT_EQ(saved,
              "<cmd name='DimInsert' attr='LAYER'><index n='2'/>\n<commands>\n"
              "<cmd name='AttrInsert' attr='LAYER'><index n='2'/></cmd>\n</commands>\n</cmd>\n");

    // The earlier insert at row 2 moved n2 to row 3, which is why the second case reports n2 as
    // the old text. Row 0 is written without an index element, row 3 with one.
    struct Case { int index; const char* text; const char* log; const char* xml; } cases[] = {
        {0, "plain", "<cmd name='SetStr' attr='NAME'><new s='plain'/><old s='n0'/></cmd>\n",
         "<cmd name='SetStr' attr='NAME'><new s='plain'/><old s='n0'/></cmd>\n"},
        {3, "a'<&", "<cmd name='SetStr' attr='NAME'><new s='a&apos;&lt;&amp;'/><old s='n2'/><index n='3'/></cmd>\n",
         "<cmd name='SetStr' attr='NAME'><new s='a'<&'/><old s='n2'/><index n='3'/></cmd>\n"},
    };
    for (const Case& c : cases) {
        // The log accumulates, so it is emptied to compare one command at a time.
        env.log.clear();
        EXPECT_EQ(name->DoCmdSetStr(c.text, c.index, 1, -2, ""), 1);
        EXPECT_EQ(env.log, c.log);
        std::string xml;
        // The position counts the commands done so far, so the newest one is at position minus
        // one.
        commands[commands.GetPosition() - 1]->WriteXml(xml);
        EXPECT_EQ(xml, c.xml);
    }
    EXPECT_EQ(catalog.core.ActiveObj(), slope);
}

TEST_F(CommandsFixture, DestroyingTheObjectDropsItsCommands) {
    EXPECT_EQ(name->DoCmdSetStr("x", 0, 1, -2, ""), 1);
    ASSERT_EQ(commands.GetSize(), 1);
    // Called directly while the object still exists. The recorded command concerns NAME, a
    // parameter of this object, so naming the object is enough to drop it.
    commands.RemoveCommandsOf(slope);
    EXPECT_EQ(commands.GetSize(), 0);
}

}  // namespace
