// Switching automatic calculation as an undoable command on a started core: Do and Undo of
// the three kinds, the command's log element around the engine's own "Autocalc" element, its
// saved form, the dialog bar told through the callback (also when the function API switches),
// the Edit menu's Undo and Redo texts and states over the core's list, and the title
// reload that writes the changed user titles first.
#include "app/cmd_autocalc.h"
#include "app/title_refresh.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/api/orvix.h"
#include "framework/core/engine.h"
#include "framework/util/session_log.h"
#include "tests/app/desktop_root.h"
#include "tests/support/test_env.h"

namespace {

std::vector<bool> g_bar;

class AutocalcTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bar.clear();
        ASSERT_EQ(testenv::StartDesktopCore(core, testenv::DesktopDataRoot("cmd_autocalc"), {}), &core);
        DesktopWindowHooks hooks;
        hooks.autocalcBar = [](bool on) { g_bar.push_back(on); };
        DesktopSetWindowHooks(hooks);
        core.Engine().SetAutocalc(AUTOCALC_ON | AUTOCALC_NO_WINDOW);
        // The started core's own environment writes the command log.
        ASSERT_NE(GetCommandEnv(), nullptr);
    }
    void TearDown() override { DesktopSetWindowHooks({}); }
    std::string CommandLog() {
        return testenv::ReadFile(core.Logs().Path(LOG_HIST));
    }
    COrvixCore core;
};

TEST_F(AutocalcTest, AutoUpdateOffThenUndoAndRedo) {
    CEngineBase& engine = core.Engine();
    CCommandList& list = core.Commands();
    EXPECT_EQ(AutoUpdateToggleKind(engine), CCmdAutocalc::AUTOCALC_SWITCH_OFF);
    ASSERT_TRUE(ExecuteAutocalc(list, engine, AutoUpdateToggleKind(engine)));
    EXPECT_EQ(engine.AutoUpdate(), 0);
    EXPECT_EQ(g_bar, (std::vector<bool>{false}));
    const std::string log = CommandLog();
    EXPECT_NE(log.find("<cmd name='Autocalc' type='CalcOff'><user name='Autocalc' type='CalcOff' />\n</cmd>\n"),
              std::string::npos)
        << log;

    ASSERT_TRUE(UndoRedoRun(list, true));
    EXPECT_EQ(engine.AutoUpdate(), 1);
    EXPECT_EQ(g_bar, (std::vector<bool>{false, true}));
    ASSERT_TRUE(UndoRedoRun(list, false));
    EXPECT_EQ(engine.AutoUpdate(), 0);
    EXPECT_EQ(AutoUpdateToggleKind(engine), CCmdAutocalc::AUTOCALC_SWITCH_ON);
}

TEST_F(AutocalcTest, KindsDoUndoAndSavedForm) {
    struct Case {
        int kind;
        int afterDo;
        int afterUndo;
        const char* title;
        const char* type;
    };
    const Case cases[] = {{CCmdAutocalc::AUTOCALC_SWITCH_ON, 1, 0, "Autocalc On", "CalcOn"},
                          {CCmdAutocalc::AUTOCALC_SWITCH_OFF, 0, 1, "Autocalc Off", "CalcOff"},
                          {CCmdAutocalc::AUTOCALC_RUN_ONCE, 1, 1, "Run Once", "RunOnce"}};
    for (const Case& c : cases) {
        CEngineBase& engine = core.Engine();
        engine.SetAutocalc(AUTOCALC_ON | AUTOCALC_NO_WINDOW);
        g_bar.clear();
        CCmdAutocalc command(engine, c.kind);
        EXPECT_STREQ(command.GetTitle(), c.title);
        EXPECT_TRUE(command.Do());
        EXPECT_EQ(engine.AutoUpdate(), c.afterDo) << c.title;
        EXPECT_TRUE(command.Undo());
        EXPECT_EQ(engine.AutoUpdate(), c.afterUndo) << c.title;
        // Run once leaves the switch and the bar alone.
        EXPECT_EQ(g_bar.empty(), c.kind == CCmdAutocalc::AUTOCALC_RUN_ONCE) << c.title;
        std::string saved;
        command.WriteXml(saved);
        EXPECT_EQ(saved, std::string("<cmd name='Autocalc' type='") + c.type + "' />\n");
        EXPECT_FALSE(command.RefersTo(nullptr));
    }
    const std::string log = CommandLog();
    EXPECT_NE(log.find("<user name='Autocalc' type='CalcOn' />"), std::string::npos) << log;
}

TEST_F(AutocalcTest, FunctionApiSwitchTicksTheBox) {
    OrvixEngineSetAutorun(OrvixGetEngine(&core), 0);
    OrvixEngineSetAutorun(OrvixGetEngine(&core), 1);
    EXPECT_EQ(g_bar, (std::vector<bool>{false, true}));
    // Told to leave the window alone, the engine does not call.
    core.Engine().SetAutocalc(AUTOCALC_NO_WINDOW);
    EXPECT_EQ(g_bar.size(), 2u);
}

TEST_F(AutocalcTest, UndoRedoTextsAndStates) {
    CCommandList& list = core.Commands();
    list.Clear();
    UndoRedoUI undo = UndoRedoState(list, true);
    EXPECT_FALSE(undo.unchanged);
    EXPECT_FALSE(undo.enabled);
    EXPECT_EQ(undo.text, "&Undo \tCtrl+Z");
    ASSERT_TRUE(ExecuteAutocalc(list, core.Engine(), CCmdAutocalc::AUTOCALC_SWITCH_OFF));
    undo = UndoRedoState(list, true);
    EXPECT_TRUE(undo.enabled);
    EXPECT_EQ(undo.text, "&Undo Autocalc Off\tCtrl+Z");
    UndoRedoUI redo = UndoRedoState(list, false);
    EXPECT_FALSE(redo.enabled);
    EXPECT_EQ(redo.text, "&Redo \tCtrl+Y");
    ASSERT_TRUE(UndoRedoRun(list, true));
    redo = UndoRedoState(list, false);
    EXPECT_TRUE(redo.enabled);
    EXPECT_EQ(redo.text, "&Redo Autocalc Off\tCtrl+Y");
    EXPECT_FALSE(UndoRedoState(list, true).enabled);
    EXPECT_FALSE(UndoRedoRun(list, true));  // nothing left to undo
}

/// A command that, while the list undoes or redoes it, asks what Undo and Redo would do.
class AskingCommand : public CCommand {
public:
    explicit AskingCommand(CCommandList& list) : m_list(list) {}
    const char* GetName() override { return "Asking"; }
    const char* GetTitle() override { return "Asking"; }
    bool Undo() override { return Ask(); }
    bool Do() override { return m_asked++ == 0 || Ask(); }
    bool RefersTo(CEntity*) override { return false; }
    void WriteXml(std::string&) override {}
    bool CheckUndo() override { return true; }
    bool CheckDo() override { return true; }
    int busySeen = 0;

private:
    bool Ask() {
        if (UndoRedoState(m_list, true).unchanged && UndoRedoState(m_list, false).unchanged &&
            !UndoRedoRun(m_list, true) && !UndoRedoRun(m_list, false))
            ++busySeen;
        return true;
    }
    CCommandList& m_list;
    int m_asked = 0;
};

TEST_F(AutocalcTest, NothingWhileTheListIsBusy) {
    CCommandList& list = core.Commands();
    auto* command = new AskingCommand(list);
    ASSERT_TRUE(list.Execute(command));
    ASSERT_TRUE(UndoRedoRun(list, true));
    ASSERT_TRUE(UndoRedoRun(list, false));
    EXPECT_EQ(command->busySeen, 2);  // the undo and the redo each left the list alone
    EXPECT_EQ(list.GetPosition(), 1);
}

}  // namespace

namespace {

TEST(TitleRefresh, ModifiedUserTitlesAreWrittenBeforeTheReload) {
    COrvixCore core;
    const std::string root = testenv::DesktopDataRoot("title_refresh");
    // The user's title file of an installed root; the reload writes over it.
    std::ofstream(root + "/Text/en/titles_user.txt") << "OLD_KEY\tOld\n";
    ASSERT_EQ(testenv::StartDesktopCore(core, root, {}), &core);
    core.Titles().User().Store("MY_KEY", "Typed by the user");
    ASSERT_TRUE(core.Titles().User().modified);
    ASSERT_TRUE(ReloadTitleTables(core, true));
    const std::string file = testenv::ReadFile(root + "/Text/en/titles_user.txt");
    EXPECT_NE(file.find("MY_KEY\tTyped by the user"), std::string::npos) << file;
    // The reload read it back.
    EXPECT_STREQ(core.Titles().Lookup("MY_KEY", TITLE_GET), "Typed by the user");
    // Without the write the reload drops an unsaved title.
    core.Titles().User().Store("LOST_KEY", "not written");
    ASSERT_TRUE(ReloadTitleTables(core, false));
    EXPECT_EQ(testenv::ReadFile(root + "/Text/en/titles_user.txt").find("LOST_KEY"), std::string::npos);
}

}  // namespace
