// The folder tabs without a window on a started core: the strip's rows, lines and place; the
// switches through the command list (cyclic Ctrl+Tab, undo and redo, a closed view's entries,
// an undo whose tab was renamed); renaming by title and by key with the template saved and
// read by xmllint; adding, deleting and dragging tabs; the tab menu; the log elements of
// awkward titles read by xmllint.
#include "app/views/folder_tabs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/dialogs/name_entry.h"
#include "app/views/cmd_tabs.h"
#include "framework/catalog/menu.h"
#include "framework/core/interface_metrics.h"
#include "platform/message_box/message_box.h"
#include "tests/app/views/views_fixture.h"

namespace {

using viewtest::TestView;

/// A strip whose tabs are all 40 pixels of text wide and 16 high.
class FixedTabs : public CFolderTabs {
public:
    FixedTabs() : CFolderTabs(nullptr) {}
    int TextWidth(const std::string&) const override { return 40; }
    int ItemHeight() const override { return 16; }
};

TEST(FolderTabsResize, RowsLinesAndHeight) {
    const int H = InterfaceMetricsRecord().lineHeight;
    const int tab = 40 + 2 * kTabTextPadding, h = 18;
    struct Case {
        int tabs, width, rows;
    };
    for (const Case& c : {Case{3, 10 * tab, 1}, Case{4, 2 * tab, 2}, Case{6, 2 * tab, 3}, Case{14, 2 * tab, 7},
                          Case{1, tab / 2, 1}}) {
        FixedTabs strip;
        for (int i = 0; i < c.tabs; ++i) strip.InsertItem("Tab " + std::to_string(i));
        EXPECT_TRUE(strip.Resize(c.width)) << c.tabs;
        EXPECT_EQ(strip.RowCount(), c.rows) << c.tabs;
        const int height = c.rows * h + (c.rows < 3 ? 1 : 0);
        EXPECT_EQ(strip.PixelHeight(), height) << c.tabs;
        EXPECT_EQ(strip.HeightInLines(), (c.rows * h + H - 1) / H) << c.tabs << " rounded up";
        EXPECT_EQ(strip.X(), -2);
        EXPECT_EQ(strip.Y() + strip.PixelHeight(), InterfaceMetricsRecord().RowY(strip.HeightInLines()))
            << "the bottom on the line below the strip";
        // The last tab sits in the last row.
        EXPECT_EQ(strip.ItemRect(c.tabs - 1).top, (c.rows - 1) * h) << c.tabs;
        EXPECT_EQ(strip.HitTest(strip.ItemRect(c.tabs - 1).left + 1, strip.ItemRect(c.tabs - 1).top + 1), c.tabs - 1);
    }
    FixedTabs seven;
    for (int i = 0; i < 14; ++i) seven.InsertItem("T");
    seven.Resize(2 * tab);
    EXPECT_EQ(seven.PixelHeight(), 7 * h) << "seven rows: 7h, no extra pixel";
    EXPECT_EQ(seven.HeightInLines(), (7 * h + H - 1) / H);
    // The same width with the flag clear changes nothing, even with more tabs.
    for (int i = 0; i < 6; ++i) seven.InsertItem("T");
    EXPECT_FALSE(seven.Resize(2 * tab));
    EXPECT_EQ(seven.RowCount(), 7);
    seven.SetResizeFlag();
    EXPECT_TRUE(seven.Resize(2 * tab));
    EXPECT_EQ(seven.RowCount(), 10);
}

class FolderTabsTest : public viewtest::ViewsCore {
protected:
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        FolderOf("SOIL", 8);
        for (int i = 1; i <= 8; ++i)
            catalog.core.Titles().Session().Store("TAB_" + std::to_string(i), "Folder " + std::to_string(i));
        soil = catalog.Obj("SOIL", "soils\\Default");
        ASSERT_EQ(ShowView(soil), 1);
        view = dynamic_cast<TestView*>(CAttrView::ViewOf(soil));
        ASSERT_NE(view, nullptr);
        view->ShuffleGrids();
        tabs = view->FolderTabs();
        catalog.core.Commands().Clear();
        names.clear();
        NameDialogSetWindow([](CNameDlg& dialog) {
            prompts.push_back(dialog.Prompt() + "|" + dialog.Name());
            if (names.empty()) return static_cast<int>(IDCANCEL);
            const std::string name = names.front();
            names.erase(names.begin());
            return dialog.Ok(name) ? static_cast<int>(IDOK) : static_cast<int>(IDCANCEL);
        });
    }
    void TearDown() override { NameDialogSetWindow(nullptr); }
    CObjectPref& Prefs() { return *Template().GetObjectPref("SOIL"); }
    std::string Current() { return view->GetCurrentFolder() ? view->GetCurrentFolder()->name : ""; }
    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (const auto& folder : Prefs().folders) keys.push_back(folder->name);
        return keys;
    }
    CCommandList& List() { return catalog.core.Commands(); }
    std::string UserTitle(const std::string& key) {
        const std::string* text = catalog.core.Titles().User().Find(key);
        return text ? *text : std::string();
    }

    CSubObj* soil = nullptr;
    TestView* view = nullptr;
    CFolderTabs* tabs = nullptr;
    static inline std::vector<std::string> names;
    static inline std::vector<std::string> prompts;
};

TEST_F(FolderTabsTest, TabsFollowTheFoldersAndWrap) {
    ASSERT_EQ(tabs->GetItemCount(), 8);
    EXPECT_EQ(tabs->GetItemText(0), "Folder 1");
    EXPECT_EQ(tabs->GetItemText(7), "Folder 8");
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(Current(), "TAB_1");
    // Eight tabs of 8 characters (60 pixels each) in a layout 3 cells wide wrap.
    EXPECT_GT(tabs->RowCount(), 1);
    EXPECT_EQ(view->TabLines(), tabs->HeightInLines());
}

TEST_F(FolderTabsTest, CtrlTabIsCyclicAndEachSwitchIsOneUndoEntry) {
    EXPECT_EQ(view->ChangeTab(-1, true), 0) << "a negative index changes nothing";
    EXPECT_EQ(List().GetSize(), 0);
    ASSERT_EQ(view->ChangeTab(7, true), 1);
    EXPECT_EQ(Current(), "TAB_8");
    EXPECT_TRUE(view->OnCommand(CMD_NEXT_TAB));
    EXPECT_EQ(tabs->GetCurSel(), 0) << "after the last tab, the first";
    EXPECT_EQ(Current(), "TAB_1");
    EXPECT_TRUE(view->OnCommand(CMD_PREVIOUS_TAB));
    EXPECT_EQ(tabs->GetCurSel(), 7) << "before the first tab, the last";
    ASSERT_EQ(List().GetSize(), 3);
    EXPECT_STREQ(List()[0]->GetTitle(), "Change Tab");
    ASSERT_TRUE(List().Undo());
    EXPECT_EQ(Current(), "TAB_1");
    ASSERT_TRUE(List().Undo());
    EXPECT_EQ(Current(), "TAB_8");
    ASSERT_TRUE(List().Redo());
    EXPECT_EQ(Current(), "TAB_1");
    EXPECT_EQ(tabs->GetCurSel(), 0);
    // A command of the template made before the switches stays when the view goes.
    List().Clear();
    ASSERT_TRUE(List().Execute(new CCmdRenameTab("SOIL", "Folder 3", "Third", "TAB_3", "")));
    view->OnCommand(CMD_NEXT_TAB);
    view->OnCommand(CMD_NEXT_TAB);
    ASSERT_EQ(List().GetSize(), 3);
    EXPECT_TRUE(view->CloseView());
    ASSERT_EQ(List().GetSize(), 1) << "the view's switches went with it";
    ASSERT_TRUE(List().CanUndo());
    ASSERT_TRUE(List().Undo()) << "undo reaches the rename before them";
    EXPECT_EQ(AppTitle("TAB_3", TITLE_GET), "Folder 3");
}

TEST_F(FolderTabsTest, NoTabsNoSwitch) {
    CSubObj* management = catalog.Obj("MANAGEMENT", "managements\\Plain");
    Template().GetObjectPref("MANAGEMENT")->folders.resize(1);
    ASSERT_EQ(ShowView(management), 1);
    CAttrView* plain = CAttrView::ViewOf(management);
    plain->ShuffleGrids();
    plain->OnCommand(CMD_NEXT_TAB);
    plain->OnCommand(CMD_PREVIOUS_TAB);
    EXPECT_EQ(List().GetSize(), 0);
    EXPECT_EQ(plain->FolderTabs()->GetItemCount(), 0);
}

TEST_F(FolderTabsTest, UndoAfterTheOldTabWasRetitledFailsAndTheListStillMoves) {
    ASSERT_EQ(view->ChangeTab(2, true), 1);
    // The title changes; the strip still shows the text it had.
    catalog.core.Titles().Session().Store("TAB_1", "Renamed first");
    EXPECT_FALSE(List().Undo()) << "no tab shows the old folder's title any more";
    EXPECT_EQ(List().GetPosition(), 0);
    EXPECT_TRUE(List().CanRedo());
}

TEST_F(FolderTabsTest, RenameByKeyAndByTitleAndUndo) {
    tabs->SetMenuTab(1);
    names = {"KEY=SECOND"};
    prompts.clear();
    view->OnCommand(CMD_RENAME_TAB);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].find("TAB_2"), std::string::npos) << prompts[0];
    EXPECT_NE(prompts[0].find("|Folder 2"), std::string::npos) << "the old title is the default: " << prompts[0];
    EXPECT_EQ(Keys()[2], "SECOND");
    view->ShuffleGrids();
    EXPECT_EQ(tabs->GetItemText(1), "Folder 2") << "only the key changed";
    ASSERT_EQ(List().GetSize(), 1);
    EXPECT_STREQ(List()[0]->GetTitle(), "Rename Tab");
    ASSERT_TRUE(List().Undo());
    EXPECT_EQ(Keys()[2], "TAB_2");

    // A title another tab shows is refused, the template unchanged.
    asked.clear();
    names = {"Folder 5"};
    view->OnCommand(CMD_RENAME_TAB);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().key, "WRN_FOLDER_TITLE_IN_USE");
    EXPECT_EQ(asked.back().arg1, "Folder 5");
    EXPECT_EQ(AppTitle("TAB_2", TITLE_GET), "Folder 2");
    // A key in use is refused too.
    names = {"KEY=TAB_6"};
    view->OnCommand(CMD_RENAME_TAB);
    EXPECT_EQ(Keys()[2], "TAB_2");
    EXPECT_EQ(asked.back().key, "WRN_FOLDER_NAME_IN_USE");
    EXPECT_EQ(List().GetPosition(), 0) << "refused renames record nothing";

    // A new title: in the user titles, saved with the template, undone.
    names = {"Roots & 'stems' <b>"};
    view->OnCommand(CMD_RENAME_TAB);
    EXPECT_EQ(UserTitle("TAB_2"), "Roots & 'stems' <b>");
    view->ShuffleGrids();
    EXPECT_EQ(tabs->GetItemText(1), "Roots & 'stems' <b>");
    // The same text again changes nothing and records nothing.
    const int recorded = List().GetSize();
    names = {"Roots & 'stems' <b>"};
    view->OnCommand(CMD_RENAME_TAB);
    EXPECT_EQ(List().GetSize(), recorded);
    ASSERT_TRUE(List().Undo());
    EXPECT_EQ(AppTitle("TAB_2", TITLE_GET), "Folder 2");
}

TEST_F(FolderTabsTest, TheSavedTemplateHoldsTheRenamedKey) {
    tabs->SetMenuTab(2);
    names = {"KEY=ROOTS"};
    view->OnCommand(CMD_RENAME_TAB);
    const std::string path = testenv::MakeDir("tabs_template") + "/renamed.tpl";
    ASSERT_TRUE(catalog.core.SaveTemplate(path.c_str()));
    const testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
    const std::string saved = testenv::ReadFile(path);
    EXPECT_NE(saved.find("ROOTS"), std::string::npos);
    EXPECT_EQ(saved.find("TAB_3"), std::string::npos);
}

TEST_F(FolderTabsTest, DeletingTabsMovesTheSelection) {
    // Folder 3 holds a name: asked, and answered Yes.
    Prefs().folders[3]->SetArea("VW_NOTE", 0, 0, 1, 3);
    ASSERT_EQ(view->ChangeTab(2, false), 1);
    tabs->SetMenuTab(2);
    asked.clear();
    answers = {IDYES};
    view->OnCommand(CMD_DELETE_TAB);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].key, "QST_TAB_DELETE_CONTENTS");
    EXPECT_EQ(asked[0].arg1, "Folder 3");
    EXPECT_EQ(tabs->GetItemCount(), 7);
    EXPECT_EQ(tabs->GetCurSel(), 1) << "t = s = 2: the second tab";
    EXPECT_EQ(Current(), "TAB_2");
    // An empty folder goes without a question.
    asked.clear();
    tabs->SetMenuTab(5);
    view->OnCommand(CMD_DELETE_TAB);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(tabs->GetItemCount(), 6);
    EXPECT_EQ(tabs->GetCurSel(), 1) << "a tab after the selection keeps it";
    // The selected first tab: the new first tab is selected.
    view->ChangeTab(0, false);
    tabs->SetMenuTab(0);
    view->OnCommand(CMD_DELETE_TAB);
    EXPECT_EQ(tabs->GetItemCount(), 5);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(Current(), Keys()[1]);
    // No.
    Prefs().folders[1]->SetArea("VW_NOTE", 0, 0, 1, 3);
    tabs->SetMenuTab(0);
    answers = {IDNO};
    view->OnCommand(CMD_DELETE_TAB);
    EXPECT_EQ(tabs->GetItemCount(), 5);
}

TEST_F(FolderTabsTest, AddingATabAfterTheSecond) {
    tabs->SetMenuTab(1);
    names = {"Cover"};
    view->OnCommand(CMD_ADD_TAB);
    ASSERT_EQ(Prefs().folders.size(), 10u);
    const std::string key = Keys()[3];
    EXPECT_EQ(UserTitle(key), "Cover");
    EXPECT_EQ(tabs->GetItemText(2), "Cover");
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_EQ(Current(), key);
    // Cancelled: nothing.
    names.clear();
    view->OnCommand(CMD_ADD_TAB);
    EXPECT_EQ(Prefs().folders.size(), 10u);
}

TEST_F(FolderTabsTest, DraggingTheFirstTabOntoTheThird) {
    const int h = tabs->RowHeight();
    tabs->Resize(2000);
    const CellRect first = tabs->ItemRect(0), third = tabs->ItemRect(2);
    ASSERT_TRUE(tabs->BeginDrag(first.left + 2, first.top + 2));
    EXPECT_EQ(tabs->DragTab(), 0);
    tabs->EndDrag(third.left + 2, third.top + h / 4);
    EXPECT_EQ(tabs->DragTab(), -1);
    EXPECT_EQ(Keys()[3], "TAB_1");
    EXPECT_EQ(Keys()[1], "TAB_2");
    EXPECT_EQ(tabs->GetItemText(2), "Folder 1");
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_EQ(Current(), "TAB_1");
    ASSERT_EQ(List().GetSize(), 1);
    EXPECT_STREQ(List()[0]->GetName(), "ChangeTab");
    // A release on the dragged tab itself moves nothing.
    tabs->Resize(2000);
    ASSERT_TRUE(tabs->BeginDrag(third.left + 2, third.top + 2));
    tabs->EndDrag(third.left + 3, third.top + 2);
    EXPECT_EQ(Keys()[3], "TAB_1");
}

/// A strip whose drag picture cannot be made.
class NoImageTabs : public FixedTabs {
public:
    bool MakeDragImage(int, int, int) override { return false; }
};

TEST_F(FolderTabsTest, ADragWithoutPictureGoesOn) {
    NoImageTabs strip;
    strip.InsertItem("One");
    strip.InsertItem("Two");
    strip.Resize(1000);
    asked.clear();
    ASSERT_TRUE(strip.BeginDrag(strip.ItemRect(1).left + 1, 1));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].key, "MB_FAILED_TO_CREATE_IMAGELIST");
    EXPECT_EQ(strip.DragTab(), 1) << "the drag goes on without its picture";
    EXPECT_FALSE(strip.BeginDrag(2000, 1)) << "no tab under the point";
}

TEST_F(FolderTabsTest, TheTabMenu) {
    CMenu menu;
    tabs->BuildTabMenu(menu);
    ASSERT_EQ(menu.GetCount(), 4);
    const unsigned ids[] = {CMD_HIGHLIGHT_TAB, CMD_ADD_TAB, CMD_RENAME_TAB, CMD_DELETE_TAB};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(menu.GetEntry(i).id, ids[i]);
        EXPECT_EQ(menu.GetEntry(i).flags, 0u) << ids[i];
    }
    EXPECT_EQ(menu.GetEntry(2).text, TitlesFromUINT(CMD_RENAME_TAB, 0));
    view->OnCommand(CMD_HIGHLIGHT_TAB);
    EXPECT_TRUE(Template().highlightTab);
    EXPECT_TRUE(Template().modified);
    FixedTabs empty;
    CMenu greyed;
    empty.BuildTabMenu(greyed);
    EXPECT_EQ(greyed.GetEntry(0).flags, MF_CHECKED);
    EXPECT_EQ(greyed.GetEntry(2).flags, MF_GRAYED);
    EXPECT_EQ(greyed.GetEntry(3).flags, MF_GRAYED);
}

TEST_F(FolderTabsTest, LogElementsOfAwkwardTitlesAreWellFormed) {
    catalog.core.Titles().Session().Store("TAB_4", "A 'b' <c> & d");
    soil->SetTitle("Soil <&> 'x'");
    view->ReinsertTabs();
    ASSERT_EQ(view->ChangeTab(3, true), 1);
    tabs->SetMenuTab(3);
    names = {"New <'&'>"};
    view->OnCommand(CMD_RENAME_TAB);
    ASSERT_EQ(List().GetSize(), 2);
    const std::string log = CommandLog();
    ASSERT_NE(log.find("<cmd"), std::string::npos) << log;
    const std::string commands = log.substr(log.find("<cmd"));
    EXPECT_NE(commands.find("<cmd name='ChangeTab' new='TAB&und;4'><old s='TAB&und;1'/><view s='Soil:  Default'/></cmd>"), std::string::npos) << commands;
    EXPECT_NE(commands.find("<cmd name='RenameTab' new-title='New &lt;&apos;&amp;&apos;&gt;'><view s='SOIL'/>"), std::string::npos)
        << commands;
    const std::string path = testenv::MakeDir("tabs_commands") + "/commands.xml";
    std::ofstream(path) << log << "</commands>\n";
    const testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.exitCode, 0) << lint.output << "\n" << log.substr(log.find("<cmd"));
    std::string saved;
    List()[1]->WriteXml(saved);
    EXPECT_EQ(saved,
              "<cmd name='RenameTab' new-title='New <'&'>'><view s='SOIL'/><old-title s='A 'b' <c> & d'/>"
              "<old-name s='TAB_4'/><new-name s=''/></cmd>\n")
        << "the saved form is unencoded";
}

}  // namespace
