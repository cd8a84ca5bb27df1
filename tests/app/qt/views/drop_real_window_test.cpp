// The drop-down editors in a real window, driven from outside by tests/app/qt/check_dropdowns.sh:
// cells of a choice list, a note and a date open their editors over the cell for a screenshot
// each; then, on a copy of the example database, the script clicks the drop-down button of a
// profile's climate cell, double-clicks a folder and an object in the tree, and the profile is
// saved for the script to read back with the sqlite3 client. Skipped unless the script runs it
// (EROVAN2_REAL_WINDOWS).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/qt/interface_qt.h"
#include "app/qt/views/drop_wnd.h"
#include "app/qt/views/grid_wnd.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/visual_pref.h"
#include "platform/message_box/message_box.h"
#include "tests/app/desktop_root.h"
#include "tests/app/qt/script_signal.h"
#include "tests/support/catalog_core.h"

namespace {

// Shows the drop-down editors in real windows and works in step with an outside script. The test
// prints a line when something is on screen or a point is ready to be clicked, then runs events
// until the script creates the matching signal file. The first test opens the editors itself, one
// after another, over three one-cell grids. The second leaves the clicks to the script and
// afterwards checks the tree, prints the stored value and saves the profile. Both skip themselves
// unless the signal folder is given in the environment.
const char* kProfile = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)";

// Handling one event can post others, such as a layout or a repaint after a show, so several
// passes are made.
void Settle() {
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

// The flush is essential: piped output is buffered, so the script would wait for a line still held
// here while the test waits for the script's signal. Formats with fewer than two numbers ignore
// the spare arguments.
void Say(const char* format, int a = 0, int b = 0) {
    std::printf(format, a, b);
    std::fflush(stdout);
}

/// A one-cell grid of an attribute, its drop-down button tied to the interface's editors.
class DropGrid : public CGridWnd {
public:
    // Builds the single cell and shows it at the given place. The row and column settings and the
    // attribute are in place before the cells are created, and the cell is looked up only after
    // Display. The cell is two standard widths across, and the widget adds 2 pixels each way: a
    // cellWidth of 72 gives 144 and 146.
    DropGrid(QWidget* window, CAttr* attr, int x, int y) : CGridWnd(window) {
        pref.ViewRows = 1;
        pref.ViewCols = 1;
        m_attr = attr;
        m_pref = &pref;
        LinkAttr(attr);
        const InterfaceMetrics& metrics = InterfaceMetricsRecord();
        const int width = metrics.cellWidth * 2;
        setGeometry(x, y, width + 2, metrics.lineHeight + 2);
        RecreateCells(0, 0, width, 1, 1);
        Display();
        show();
        CCellWnd* cell = Cell();
        // A cell may come without a button, as the note's does, so the connection is made only
        // where there is one.
        if (cell && cell->Caret())
            QObject::connect(cell->Caret(), &QToolButton::pressed, [cell, window] { CDropCtrls::Get().OpenFromCell(cell, window); });
    }
    // Does nothing, so the size set in the constructor stays.
    void AdjustSize(int) override {}
    CCellWnd* Cell() const { return dynamic_cast<CCellWnd*>(GetCell(0, 0)); }
    // Gives screen coordinates, because the script moves the real pointer. The cell must have a
    // button, as nothing is checked here.
    QPoint CaretCentre() const {
        QToolButton* caret = Cell()->Caret();
        return caret->mapToGlobal(caret->rect().center());
    }
    CVisualPref pref{nullptr};
};

const char* kCatalog = R"(
  <Objects>
    <Obj Name="MANAGEMENT" Ext="man" Table="managements"/>
  </Objects>
  <Obj Name="MANAGEMENT">
    <Lst Name="DR_TILL"/>
    <Choices Attr="DR_TILL">"DR_TILL_DISK", "DR_TILL_PLOW", "DR_TILL_CHISEL", "DR_TILL_NONE"</Choices>
    <Str Name="DR_NOTE"/>
    <Dte Name="DR_DATE" Unit="U_MMDDYY" Default="1"/>
  </Obj>
)";

TEST(RealWindowDrops, ListMemoAndCalendarOverTheirCells) {
    const char* signalDir = std::getenv("EROVAN2_REAL_WINDOWS");
    if (!signalDir) GTEST_SKIP() << "run by check_dropdowns.sh under Xvfb";
    testenv::CatalogCore catalog(kCatalog);
    ASSERT_TRUE(catalog.Started());
    CSubObj* man = catalog.Obj("MANAGEMENT", "managements\\Default");
    ASSERT_NE(man, nullptr);
    testenv::CatalogCore::Attr(man, "DR_TILL")->StoreStr("DR_TILL_PLOW", 0);
    testenv::CatalogCore::Attr(man, "DR_NOTE")->StoreStr("A note on tillage", 0);
    testenv::CatalogCore::Attr(man, "DR_DATE")->StoreStr("3/15/3", 0);

    QWidget window;
    window.setWindowTitle("Erovan2 drop-downs");
    window.resize(760, 560);
    window.show();
    ASSERT_TRUE(InterfaceInit(window));
    catalog.core.Engine().SetAutocalc(0);
    catalog.core.SetDefaultTemplate();
    catalog.core.CurrentTemplate()->showCalendar = true;  // dates offer the calendar
    const char* names[] = {"DR_TILL", "DR_NOTE", "DR_DATE"};
    // The date's cell sits near the lower right corner: from y 480 in a window 560 high only 80
    // pixels remain, so its calendar has little room below.
    const int positions[][2] = {{20, 20}, {260, 20}, {600, 480}};
    std::vector<std::unique_ptr<DropGrid>> grids;
    for (int i = 0; i < 3; ++i)
        grids.push_back(std::make_unique<DropGrid>(&window, testenv::CatalogCore::Attr(man, names[i]),
                                                   positions[i][0], positions[i][1]));
    Settle();
    for (int i = 0; i < 3; ++i) {
        // A text's cell has no button of its own; its memo opens the same way.
        if (i != 1) ASSERT_NE(grids[i]->Cell()->Caret(), nullptr) << names[i] << " has its drop-down button";
        if (i == 1) {
            // The memo is modal: the script's signal ends it with OK while it is open.
            const std::string signal = std::string(signalDir) + "/memo";
            // The timer is set before the memo opens, because OpenFromCell does not return while
            // the memo is up. Its callback runs in the memo's own event loop, waits there for the
            // signal and then ends the dialog, which lets the test go on.
            QTimer::singleShot(300, [signal] {
                Say("SHOWN memo\n");
                testenv::WaitForScriptSignal(signal);
                if (auto* memo = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) memo->done(IDCANCEL);
            });
        }
        // For the list and the calendar this returns with the editor still open, so the
        // announcement and the wait come after it.
        CDropCtrls::Get().OpenFromCell(grids[i]->Cell(), &window);
        Settle();
        if (i != 1) {
            Say(i == 0 ? "SHOWN list\n" : "SHOWN calendar\n");
            testenv::WaitForScriptSignal(std::string(signalDir) + (i == 0 ? "/list" : "/calendar"));
            // Each editor is closed before the next opens, so that a screenshot shows one at a
            // time.
            CDropCtrls::Get().DestroyDropCtrls();
            Settle();
        }
    }
    Say("DONE\n");
}

TEST(RealWindowDrops, TreeOfAPointerCellStoresTheObjectAndTheFileIsSaved) {
    const char* signalDir = std::getenv("EROVAN2_REAL_WINDOWS");
    if (!signalDir) GTEST_SKIP() << "run by check_dropdowns.sh under Xvfb";
    const char* database = std::getenv("EROVAN2_DROP_DATABASE");
    // Once the script has asked for this test, a missing database path is a failure, not a reason
    // to skip.
    ASSERT_NE(database, nullptr);
    COrvixCore core;
    ASSERT_EQ(testenv::StartDesktopCore(core, testenv::DesktopDataRoot("drop-real-tree"), {}), &core);
    ASSERT_EQ(OrvixDatabaseOpen(OrvixGetDatabase(&core), database), 1) << OrvixGetLastError(nullptr);
    CFileObj* profile = OrvixFilesOpen(OrvixGetFiles(&core), kProfile, 0);
    ASSERT_NE(profile, nullptr);
    CAttr* climate = testenv::CatalogCore::Attr(profile, "CLIMATE_PTR");
    ASSERT_NE(climate, nullptr);

    QWidget window;
    window.setWindowTitle("Erovan2 object tree");
    window.resize(640, 520);
    window.show();
    ASSERT_TRUE(InterfaceInit(window));
    core.Engine().SetAutocalc(0);
    DropGrid grid(&window, climate, 20, 20);
    Settle();
    ASSERT_NE(grid.Cell()->Caret(), nullptr);
    const QPoint caret = grid.CaretCentre();
    Say("CARET=%d %d\n", caret.x(), caret.y());
    // The wait runs the events, so the script's click is handled in here and the tree is already
    // open when it returns.
    testenv::WaitForScriptSignal(std::string(signalDir) + "/clicked");
    Settle();
    auto* tree = dynamic_cast<CDropTree*>(CDropCtrls::Get().GetDropCtrl(climate));
    ASSERT_NE(tree, nullptr) << "the drop-down button opened the tree";
    // An item's rectangle is relative to the tree's viewport, so the viewport does the mapping to
    // the screen.
    auto itemCentre = [tree](QTreeWidgetItem* item) {
        return tree->viewport()->mapToGlobal(tree->visualItemRect(item).center());
    };
    QTreeWidgetItem* folder = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == "Example data") folder = tree->topLevelItem(i);
    ASSERT_NE(folder, nullptr);
    // The folder starts closed because a double click toggles it; on an open one the script's
    // click would close it.
    folder->setExpanded(false);
    Settle();
    QPoint at = itemCentre(folder);
    Say("FOLDER=%d %d\n", at.x(), at.y());
    testenv::WaitForScriptSignal(std::string(signalDir) + "/folder");
    Settle();
    ASSERT_TRUE(folder->isExpanded()) << "the double click opened the folder";
    QTreeWidgetItem* object = nullptr;
    for (int i = 0; i < folder->childCount(); ++i)
        if (folder->child(i)->text(0) == "Des Moines, Iowa (example)") object = folder->child(i);
    ASSERT_NE(object, nullptr);
    // The position is taken only now, since an item has no visible rectangle while its folder is
    // closed.
    at = itemCentre(object);
    Say("OBJECT=%d %d\n", at.x(), at.y());
    testenv::WaitForScriptSignal(std::string(signalDir) + "/object");
    Settle();
    // The script reads these three lines: the text in the cell, the value in the attribute and the
    // result of the save. The profile is closed only after it has been saved.
    std::printf("SHOWN=%s\n", grid.Cell()->Edit()->text().toStdString().c_str());
    std::printf("STORED=%s\n", climate->GetStr(0).c_str());
    std::printf("SAVED=%d\n", OrvixFileSave(profile));
    std::fflush(stdout);
    OrvixFileClose(profile);
}

}  // namespace
