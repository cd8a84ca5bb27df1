// The attribute commands: row commands that keep and restore texts, the dimension command
// that records its row command and takes it back, and the log elements and saved forms.
#include "framework/core/attr_commands.h"

#include <gtest/gtest.h>

#include "framework/catalog/attr.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/compiler_warnings.h"
#include "tests/support/fake_catalog.h"

namespace {

using testenv::FakeCatalog;

/// Collects the command log.
class LogEnv : public CCommandEnv {
public:
    LogEnv() { SetCommandEnv(this); }
    ~LogEnv() override { SetCommandEnv(nullptr); }
    void LockUpdate() override {}
    void UnlockUpdate() override {}
    void LogPrint(const std::string& text) override { log += text; }
    void LogFlush() override {}
    std::string log;
};

struct CommandsFixture : ::testing::Test {
    FakeCatalog catalog;
    LogEnv env;
    CSubObj* slope = nullptr;
    CStrAttr* layer = nullptr;
    CStrAttr* name = nullptr;
    EROVAN2_FALSE_RESTRICT_OFF
    void SetUp() override {
        slope = new CSubObj(nullptr, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL);
        catalog.Listing("LAYER", "SLOPE").dim0 = "3";
        catalog.Listing("NAME", "SLOPE").dim0 = "LAYER";
        layer = static_cast<CStrAttr*>(slope->GetAttr("LAYER", GA_CREATE | GA_BOUND));
        name = static_cast<CStrAttr*>(slope->GetAttr("NAME", GA_CREATE | GA_BOUND));
        for (int i = 0; i < 3; ++i) {
            layer->Texts()[i] = "L" + std::to_string(i);
            name->Texts()[i] = "n" + std::to_string(i);
        }
    }
    EROVAN2_FALSE_RESTRICT_ON
    void TearDown() override {
        catalog.commands.Clear();
        delete slope;
    }
    static std::vector<std::string> Texts(CStrAttr* attr) {
        std::vector<std::string> texts;
        for (int i = 0; i < attr->GetCount(); ++i) texts.push_back(attr->GetStr(i));
        return texts;
    }
};

TEST_F(CommandsFixture, RemovingTheLastValueOfAPrimaryResizeIsRefused) {
    catalog.Listing("ONE", "SLOPE");
    CAttr* one = slope->GetAttr("ONE", GA_CREATE | GA_BOUND);
    one->SetStr("v", 0, 0, 70, "");
    CCmdResizeAttr command(one, 0, true, true);
    EXPECT_FALSE(command.Do());
    EXPECT_EQ(one->GetCount(), 1);
    EXPECT_EQ(one->GetStr(0), "v");
    EXPECT_EQ(one->Dims().Text(0), "1");
}

TEST_F(CommandsFixture, UndoingARowRemovalRestoresItsTextExceptForRemoteParameters) {
    for (bool remote : {false, true}) {
        catalog.listings["NAME"].remote = remote;
        name->Texts()[2] = "third";
        CCmdResizeAttr command(name, 2, true, false);
        ASSERT_TRUE(command.Do());
        EXPECT_EQ(name->GetCount(), 2);
        ASSERT_TRUE(command.Undo());
        EXPECT_EQ(name->GetCount(), 3);
        EXPECT_EQ(name->GetStr(2), remote ? "n1" : "third") << remote;  // a remote row comes back without its text
    }
}

TEST_F(CommandsFixture, OneUndoTakesBackADimensionRowRemovalAndRedoRecordsAFreshRowCommand) {
    EXPECT_EQ(UserCmdResizeDim(layer, "", 1, true), 1);
    EXPECT_EQ(Texts(layer), (std::vector<std::string>{"L0", "L2"}));
    EXPECT_EQ(Texts(name), (std::vector<std::string>{"n0", "n2"}));
    ASSERT_EQ(catalog.commands.GetSize(), 1);
    auto* dim = static_cast<CCmdResizeDim*>(catalog.commands[0]);
    ASSERT_EQ(dim->GetList().GetSize(), 1);
    CCommand* first = dim->GetList()[0];
    EXPECT_STREQ(first->GetName(), "AttrRemove");
    EXPECT_EQ(slope->GetState(), 1);

    EXPECT_TRUE(catalog.commands.Undo());
    EXPECT_EQ(Texts(layer), (std::vector<std::string>{"L0", "L1", "L2"}));  // the root's text comes back
    EXPECT_EQ(layer->Dims().Text(0), "3");
    EXPECT_EQ(name->GetCount(), 3);
    EXPECT_TRUE(catalog.commands.Redo());
    EXPECT_EQ(Texts(layer), (std::vector<std::string>{"L0", "L2"}));
    ASSERT_EQ(dim->GetList().GetSize(), 1);
    EXPECT_TRUE(dim->UsesAttr(layer));
    EXPECT_TRUE(dim->RefersTo(slope));
    catalog.engineBusy = true;
    EXPECT_FALSE(catalog.commands.Undo());
}

TEST_F(CommandsFixture, LogElementsAndSavedForms) {
    EXPECT_EQ(UserCmdResizeDim(layer, "", 2, false), 1);
    EXPECT_EQ(env.log,
              "<cmd name='DimInsert' attr='LAYER'><index n='2'/>\n<commands>\n"
              "<cmd name='AttrInsert' attr='LAYER'><index n='2'/></cmd>\n</commands>\n</cmd>\n");
    std::string saved;
    catalog.commands[0]->WriteXml(saved);
    EXPECT_EQ(saved,
              "<cmd name='DimInsert' attr='LAYER'><index n='2'/>\n<commands>\n"
              "<cmd name='AttrInsert' attr='LAYER'><index n='2'/></cmd>\n</commands>\n</cmd>\n");

    struct Case { int index; const char* text; const char* log; const char* xml; } cases[] = {
        {0, "plain", "<cmd name='SetStr' attr='NAME'><new s='plain'/><old s='n0'/></cmd>\n",
         "<cmd name='SetStr' attr='NAME'><new s='plain'/><old s='n0'/></cmd>\n"},
        {3, "a'<&", "<cmd name='SetStr' attr='NAME'><new s='a&apos;&lt;&amp;'/><old s='n2'/><index n='3'/></cmd>\n",
         "<cmd name='SetStr' attr='NAME'><new s='a'<&'/><old s='n2'/><index n='3'/></cmd>\n"},
    };
    for (const Case& c : cases) {
        env.log.clear();
        EXPECT_EQ(name->DoCmdSetStr(c.text, c.index, 1, -2, ""), 1);
        EXPECT_EQ(env.log, c.log);
        std::string xml;
        catalog.commands[catalog.commands.GetPosition() - 1]->WriteXml(xml);
        EXPECT_EQ(xml, c.xml);
    }
    EXPECT_EQ(catalog.activeObj, slope);
}

TEST_F(CommandsFixture, DestroyingTheObjectDropsItsCommands) {
    EXPECT_EQ(name->DoCmdSetStr("x", 0, 1, -2, ""), 1);
    ASSERT_EQ(catalog.commands.GetSize(), 1);
    catalog.commands.RemoveCommandsOf(slope);
    EXPECT_EQ(catalog.commands.GetSize(), 0);
}

}  // namespace
