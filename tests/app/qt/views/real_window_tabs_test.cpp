// Folder tabs in a real window, driven from outside by tests/app/qt/check_tabs.sh: a view of a
// soil whose layout has eight folders shows its tabs wrapped into rows, the selected one
// highlighted. The script presses Ctrl+Tab, clicks a tab, renames a tab by key and by title
// through its context menu and the name dialog, Ctrl-drags a tab onto another, adds a tab and
// deletes one; after each step the view's current folder and the folders are read back, the
// title rename is undone through the command list, and the template is saved for xmllint.
// Skipped unless the script runs it (EROVAN2_REAL_WINDOWS).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <cstdio>
#include <cstdlib>

#include "app/desktop_notify.h"
#include "app/qt/dialogs/small_dialogs.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/folder_tabs_wnd.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/folder.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "tests/app/qt/script_signal.h"
#include "tests/support/catalog_core.h"

namespace {

// One string parameter is enough, since the test works on the folders of the type and not on what
// they show. The type's name must match the one given to GetObjectPref and Obj.
const char* kCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
  </Objects>
  <Obj Name="SOIL">
    <Str Name="TB_NOTE" Default="plain"/>
  </Obj>
)";

void Settle() {
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
}

// The flush lets the script see the line before the test stops to wait for its answer.
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

TEST(RealWindowTabs, TabsSwitchRenameDragAddAndDelete) {
    const char* signalDir = std::getenv("EROVAN2_REAL_WINDOWS");
    if (!signalDir) GTEST_SKIP() << "run by check_tabs.sh under Xvfb";
    const std::string signalPath = signalDir;
    testenv::CatalogCore catalog(kCatalog);
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetNotifyCallback(DesktopNotify);
    catalog.core.Engine().SetAutocalc(0);
    CPreferences& preferences = *catalog.core.CurrentTemplate();
    preferences.highlightTab = true;
    CObjectPref& prefs = *preferences.GetObjectPref("SOIL");
    // With the list emptied, GENERAL becomes folder 0 and the eight tab folders follow as 1 to 8;
    // the keys lambda relies on this order.
    prefs.folders.clear();
    prefs.GetFolder("GENERAL");
    const char* titles[] = {"Surface", "Layers and horizons", "Texture", "Organic matter", "Rock fragments",
                            "Erodibility", "Hydraulic properties", "Notes"};
    // Keys count from 1 and titles from 0, so TAB_3 gets "Texture". The title is stored under the
    // key, apart from the folder, which is why key and title can be renamed separately.
    for (int i = 1; i <= 8; ++i) {
        const std::string key = "TAB_" + std::to_string(i);
        prefs.GetFolder(key);
        catalog.core.Titles().Session().Store(key, titles[i - 1]);
    }
    CSubObj* soil = catalog.Obj("SOIL", "soils\\Tabs");
    ASSERT_NE(soil, nullptr);

    QWidget window;
    window.setWindowTitle("Erovan2 tabs");
    window.resize(900, 620);
    QMdiArea area(&window);
    area.setGeometry(0, 0, 900, 620);
    window.show();
    ASSERT_TRUE(InterfaceInit(window));
    InstallSmallDialogs();

    auto* view = dynamic_cast<CAttrViewWnd*>(MakeViewWindow(&area, false));
    ASSERT_NE(view, nullptr);
    view->SetObj(soil);
    view->SetFrameTitle();
    view->Frame()->move(0, 0);
    view->InvalidateView();
    Settle();
    view->ShuffleGrids();
    view->Frame()->resize(420, 300);
    Settle();
    auto* tabs = dynamic_cast<CFolderTabsWnd*>(view->FolderTabs());
    ASSERT_NE(tabs, nullptr);
    // Without a current folder this gives an empty text, so the script reads "SWITCHED=" with
    // nothing after it.
    auto current = [&] { return view->GetCurrentFolder() ? view->GetCurrentFolder()->name : std::string(); };
    // Joins the folder names in their present order, leaving out GENERAL at index 0; before any
    // step the result runs from TAB_1 to TAB_8.
    auto keys = [&] {
        std::string text;
        for (size_t i = 1; i < prefs.folders.size(); ++i) text += (i > 1 ? "," : "") + prefs.folders[i]->name;
        return text;
    };
    // Gives the middle of a tab in screen coordinates as "x y"; a tab from 10 to 50 across gives
    // 30 before the mapping. The index counts from 0, and the point holds just until the tabs are
    // laid out again, so it is computed anew before each step.
    auto point = [&](int tab) {
        const CellRect rect = tabs->ItemRect(tab);
        const QPoint global = tabs->mapToGlobal(QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
        return std::to_string(global.x()) + " " + std::to_string(global.y());
    };
    Say("ROWS=" + std::to_string(tabs->RowCount()));
    Say("SHOWN");
    testenv::WaitForScriptSignal(signalPath + "/step0");

    area.setActiveSubWindow(view->Frame());
    window.activateWindow();
    view->setFocus();
    Settle();
    Say("KEYS_READY");
    testenv::WaitForScriptSignal(signalPath + "/step1");
    Settle();
    Say("SWITCHED=" + current());
    Say("CLICK=" + point(4));
    testenv::WaitForScriptSignal(signalPath + "/step2");
    Settle();
    Say("CLICKED=" + current());
    // Read before the first rename, so the number shows whether switching tabs alone moved the
    // undo position.
    Say("UNDO_ENTRIES=" + std::to_string(catalog.core.Commands().GetPosition()));
    Say("MENU=" + point(2));
    testenv::WaitForScriptSignal(signalPath + "/step3");
    Settle();
    // The key rename is read from the folders' names, the later title rename from the text on the
    // tab.
    Say("KEYED=" + keys());
    Say("MENU2=" + point(2));
    testenv::WaitForScriptSignal(signalPath + "/step4");
    Settle();
    // The tabs are laid out again before their text is read, as after the undo, the drag, the
    // adding and the deleting.
    view->ShuffleGrids();
    Settle();
    Say("TITLE=" + tabs->GetItemText(2));
    Say("RENAMED");
    testenv::WaitForScriptSignal(signalPath + "/step5");
    // The title rename is the latest change here, so one Undo must bring back the former text of
    // tab 2.
    catalog.core.Commands().Undo();
    view->ShuffleGrids();
    Settle();
    Say("UNDONE=" + tabs->GetItemText(2));
    // Four numbers: the point where the script seizes tab 0, then the point on tab 3 where it lets
    // go.
    Say("DRAG=" + point(0) + " " + point(3));
    testenv::WaitForScriptSignal(signalPath + "/step6");
    Settle();
    view->ShuffleGrids();
    Settle();
    Say("DRAGGED=" + keys() + " " + current());
    Say("ADD=" + point(0));
    testenv::WaitForScriptSignal(signalPath + "/step7");
    Settle();
    view->ShuffleGrids();
    Settle();
    // The menu was opened on tab 0, and the tab after it is read back together with the new count.
    Say("ADDED=" + tabs->GetItemText(1) + "|" + std::to_string(tabs->GetItemCount()));
    Say("DELETE=" + point(5));
    testenv::WaitForScriptSignal(signalPath + "/step8");
    Settle();
    view->ShuffleGrids();
    Settle();
    Say("DELETED=" + std::to_string(tabs->GetItemCount()) + " " + keys());
    // Saved after the last change, so the template holds the renamed, moved and added folders
    // without the deleted one.
    const std::string saved = signalPath + "/tabs.tpl";
    Say("SAVED=" + std::to_string(catalog.core.SaveTemplate(saved.c_str())));
    Say("TEMPLATE=" + saved);
    testenv::WaitForScriptSignal(signalPath + "/step9");
    delete view->Frame();
    Settle();
    InterfaceDestroy();
}

}  // namespace
