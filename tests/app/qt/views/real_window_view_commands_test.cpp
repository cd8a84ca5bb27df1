// The view's commands in a real window, driven from outside by tests/app/qt/check_view_commands.sh:
// the main frame over a copy of the example database shows a soil's view laid out from the
// built-in template. The view's unformatted print goes to a PDF (the script reads it with
// pdftotext and turns it into PNG with pdftoppm); the rows of a grid are copied and pasted
// through the Edit menu the script opens with the keyboard (xclip reads and fills the X
// clipboard, the function API reads the value back, Undo restores it); a value is applied to
// three files picked in the database's dialog, one of which the user may not edit (the sqlite3
// client reads the stored records); a row is inserted into a vegetation's dates through the
// Edit menu and taken back by Undo; and the calculation web is dumped with files whose names
// hold "'", "<" and "&" (xmllint reads it). Skipped unless the script runs it
// (EROVAN2_REAL_WINDOWS).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/qt/desktop.h"
#include "app/qt/interface_qt.h"
#include "app/qt/main_frame.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/grid_wnd.h"
#include "app/qt/views/print_wnd.h"
#include "app/table_factory.h"
#include "app/views/clipboard.h"
#include "app/views/table_base.h"
#include "app/views/view_commands.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/folder.h"
#include "framework/core/table_pref.h"
#include "tests/app/desktop_root.h"
#include "tests/app/qt/script_signal.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

namespace {

const char kFolder[] = "soils\\Example data\\";
const char kShown[] = "Clay, very slowly permeable (example)";
const char kVegetation[] = "vegetations\\Example data\\corn, grain (example)";
const char* kTargets[] = {"Loam, well drained (example)", "Sandy loam, rapidly permeable (example)",
                          "Silt loam, moderately permeable (example)"};

void Settle() {
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
}

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Hex(const std::string& bytes) {
    std::string hex;
    for (unsigned char byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

/// The grid window of the parameter in the view's tables; null when none shows it.
CGridWnd* GridOf(CAttrViewWnd* view, const char* name) {
    // No widget here declares its meta-object: the children are told apart by their C++ type.
    for (QWidget* child : view->findChildren<QWidget*>())
        if (auto* grid = dynamic_cast<CGridWnd*>(child); grid && grid->GetAttr() && grid->GetAttr()->GetName() == name && grid->GetParentTable()) return grid;
    return nullptr;
}

/// A view of the object in the main frame, placed and active; null when none is made.
CAttrViewWnd* ShowObject(CMainFrame& frame, CSubObj* object, const QRect& place) {
    auto* view = dynamic_cast<CAttrViewWnd*>(MakeViewWindow(frame.MdiArea(), false));
    if (!view) return nullptr;
    view->SetObj(object);
    view->InitialUpdate();
    view->Frame()->move(place.topLeft());
    view->Frame()->resize(place.size());
    frame.MdiArea()->setActiveSubWindow(view->Frame());
    Settle();
    return view;
}

TEST(RealWindowViewCommands, PrintClipboardApplyAndWebDumpThroughTheView) {
    const char* signalDir = std::getenv("EROVAN2_REAL_WINDOWS");
    const char* outDir = std::getenv("EROVAN2_VIEW_OUTPUT");
    if (!signalDir || !outDir) GTEST_SKIP() << "run by check_view_commands.sh under Xvfb";
    const std::string signalPath = signalDir, out = outDir;
    const std::filesystem::path example =
        std::filesystem::path(testenv::LibOrvixPath()).parent_path() / "example" / "example.gdb";
    ASSERT_TRUE(std::filesystem::exists(example)) << example;

    DesktopInstall();
    const std::string root = testenv::DesktopDataRoot("view-commands");
    // The model's titles too: the print and the view show the parameters by their titles.
    for (const auto& entry : std::filesystem::directory_iterator(testenv::SourceDir() + "/resources/Text/en"))
        std::filesystem::copy_file(entry.path(), root + "/Text/en/" + entry.path().filename().string(),
                                   std::filesystem::copy_options::skip_existing);
    COrvixCore core;
    ASSERT_EQ(testenv::StartDesktopCore(core, root, {}), &core) << OrvixGetLastError(nullptr);
    core.SetMessageHook([](const char* text, const char* arg1, const char*, int, unsigned, const char*) {
        std::printf("MESSAGE=%s|%s\n", text ? text : "", arg1 ? arg1 : "");
        std::fflush(stdout);
        return 0;
    });
    const std::string database = out + "/view_commands.gdb";
    std::filesystem::copy_file(example, database, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(OrvixDatabaseOpen(OrvixGetDatabase(&core), database.c_str()), 1) << OrvixGetLastError(nullptr);
    Say("DATABASE=" + database);

    CMainFrame frame;
    frame.resize(1000, 700);
    frame.show();
    ASSERT_TRUE(InterfaceInit(frame));
    InitTavlo();
    core.Engine().SetAutocalc(0);

    CFileObj* soil = OrvixFilesOpen(OrvixGetFiles(&core), (std::string(kFolder) + kShown).c_str(), 0);
    ASSERT_NE(soil, nullptr);
    // The built-in template keeps no layout of soils: a table of the soil's fractions in its
    // general folder, which the view lays out.
    CFolder& general = *core.CurrentTemplate()->GetObjectPref("SOIL")->GetFolder("GENERAL");
    int column = 0;
    for (const char* name : {"CLAY", "SAND", "ORGANIC_MATTER"}) {
        CTablePref* table = general.NewTablePref(0, column, 3, 1, 2, TPF_TITLE_BAR);
        table->AppendParam(name, 2, 1, 0);
        column += 3;
    }
    CAttrViewWnd* view = ShowObject(frame, soil, QRect(0, 0, 900, 560));
    ASSERT_NE(view, nullptr);
    view->ShuffleGrids();
    Settle();
    CGridWnd* clay = GridOf(view, "CLAY");
    CGridWnd* organic = GridOf(view, "ORGANIC_MATTER");
    ASSERT_NE(clay, nullptr) << "the template shows clay in a table";
    ASSERT_NE(organic, nullptr) << "the template shows organic matter in a table";
    Say("SHOWN");
    testenv::WaitForScriptSignal(signalPath + "/step0");

    // The unformatted print of the view.
    const int pages = PrintViewToPdf(*view, QString::fromStdString(out + "/view_print.pdf"));
    Say("PAGES=" + std::to_string(pages));
    Say("TITLE=" + view->GetTitle());
    Say("CLAY_TEXT=" + std::string(OrvixFileGetAttrValue(soil, "CLAY", 0)));
    Say("PRINTED");

    // The Edit menu's Copy and Paste: the clay row selected, the focus in the view; the script
    // opens Edit > Copy, reads the clipboard, fills it and opens Edit > Paste.
    frame.activateWindow();
    frame.raise();
    frame.MdiArea()->setActiveSubWindow(view->Frame());
    Settle();
    // A change of the frame's state rebuilds the view: its grids are found again.
    view->PaintStep();
    Settle();
    clay = GridOf(view, "CLAY");
    ASSERT_NE(clay, nullptr);
    clay->SelectCell(0, 0);
    GridSelection().state = CSelection::ROWS;
    clay->setFocus();
    Settle();
    core.Engine().Run();
    Say("COPY_HEX=" + Hex(ClipboardBlockText(clay->GetAttr(), 0, 0, 0, 0)));
    Say("CLIP_READY");
    testenv::WaitForScriptSignal(signalPath + "/step1");
    Settle();
    Say("PASTED=" + std::string(OrvixFileGetAttrValue(soil, "CLAY", 0)));
    const CCommand* last = core.Commands().UndoCommand();
    Say(std::string("LAST_COMMAND=") + (last ? const_cast<CCommand*>(last)->GetName() : "none"));
    frame.RouteGuarded(57643);  // Edit > Undo
    Settle();
    Say("RESTORED=" + std::string(OrvixFileGetAttrValue(soil, "CLAY", 0)));

    // Apply the organic matter to three files picked in the database's dialog.
    CFileSys& files = core.FileSys();
    std::vector<std::string> targets;
    std::string answer;
    for (const char* name : kTargets) {
        targets.push_back(std::string(kFolder) + name);
        answer += targets.back() + "\n";
    }
    CFileObj* locked = files.FileOpen(targets[1].c_str(), 1, nullptr);
    ASSERT_NE(locked, nullptr);
    testenv::CatalogCore::Attr(locked, "ORGANIC_MATTER")->SetEditable(false);
    files.SetDialog([answer](DbDialogRequest& request) {
        std::printf("DIALOG=%d %s %d\n", request.kind, request.folder.c_str(), request.options);
        return request.options & 0x200 ? answer : std::string();
    });
    organic = GridOf(view, "ORGANIC_MATTER");
    ASSERT_NE(organic, nullptr);
    ASSERT_EQ(CAttr::SetStrAt(organic->GetAttr(), "3.75", 0, 1, -2, ""), 1);
    organic->SelectCell(0, 0);
    frame.RouteGuarded(CMD_APPLY_TO_FILES);
    Settle();
    for (size_t i = 0; i < targets.size(); ++i) {
        CFileObj* target = OrvixFilesOpen(OrvixGetFiles(&core), targets[i].c_str(), 0);
        const char* applied = target ? OrvixFileGetAttrValue(target, "ORGANIC_MATTER", 0) : nullptr;
        Say("APPLIED" + std::to_string(i) + "=" + (applied ? applied : "(not open)"));
    }
    Say("APPLY_DONE");

    // Edit > Insert Rows After on the dates' grid of a vegetation, which the script opens with
    // the keyboard; one Undo takes the row back.
    CFileObj* vegetation = OrvixFilesOpen(OrvixGetFiles(&core), kVegetation, 0);
    ASSERT_NE(vegetation, nullptr);
    CFolder* vegetationGeneral = core.CurrentTemplate()->GetObjectPref("VEGETATION")->GetFolder("GENERAL");
    ASSERT_NE(vegetationGeneral, nullptr);
    vegetationGeneral->NewTablePref(0, 0, 6, 1, 2, TPF_TITLE_BAR)->AppendParam("VEG_DATE", 2, 2, 0);
    CAttrViewWnd* dates = ShowObject(frame, vegetation, QRect(40, 40, 600, 400));
    ASSERT_NE(dates, nullptr);
    dates->PaintStep();
    Settle();
    CGridWnd* dateGrid = GridOf(dates, "VEG_DATE");
    ASSERT_NE(dateGrid, nullptr) << "the template shows the dates in a table";
    dateGrid->SelectCell(1, 0);
    dateGrid->setFocus();
    Settle();
    Say("ROWS_BEFORE=" + std::to_string(OrvixFileGetAttrSize(vegetation, "VEG_DATE")));
    Say("ROW1=" + std::string(OrvixFileGetAttrValue(vegetation, "VEG_DATE", 1)));
    Say("ROW2=" + std::string(OrvixFileGetAttrValue(vegetation, "VEG_DATE", 2)));
    Say("ROWS_READY");
    testenv::WaitForScriptSignal(signalPath + "/rows");
    Settle();
    Say("ROWS_AFTER=" + std::to_string(OrvixFileGetAttrSize(vegetation, "VEG_DATE")));
    Say("MOVED=" + std::string(OrvixFileGetAttrValue(vegetation, "VEG_DATE", 3)));
    last = core.Commands().UndoCommand();
    Say(std::string("ROWS_COMMAND=") + (last ? const_cast<CCommand*>(last)->GetName() : "none"));
    frame.RouteGuarded(57643);  // Edit > Undo
    Settle();
    Say("ROWS_UNDONE=" + std::to_string(OrvixFileGetAttrSize(vegetation, "VEG_DATE")));
    Say("ROW2_UNDONE=" + std::string(OrvixFileGetAttrValue(vegetation, "VEG_DATE", 2)));
    dates->DestroyFrame();
    Settle();

    // The dump of the calculation web with names that need encoding.
    for (const char* name : {"soils\\O'Brien & <Sons>", "soils\\A&B"}) {
        CFileObj* odd = files.NewFileObj("SOIL", name, 0);
        ASSERT_NE(odd, nullptr);
        files.AddFile(odd);
    }
    frame.RouteGuarded(1717);
    Say("WEB=" + std::string(OrvixGetDirectory(&core, "Session\\web.xml")));
    Say("DUMPED");
    testenv::WaitForScriptSignal(signalPath + "/step2");
    GridSelection().Reset();
    view->DestroyFrame();
    Settle();
    InterfaceDestroy();
}

}  // namespace
