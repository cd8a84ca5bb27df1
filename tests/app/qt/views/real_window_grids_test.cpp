// Grids in a real window, driven from outside by tests/app/qt/check_grids.sh: six one-cell grids
// show a computed, a user, a read-only, an inactive, a highlighted and a selected cell; a grid
// of a stored soil's depths waits with its first cell's text selected while the script types
// into it through the X server, then the value is read back through the function API, undone
// from the core's list and read again; then the rows of a grid are copied with Ctrl+C (the
// script reads the clipboard with xclip), a text placed with xclip is pasted with Ctrl+V and
// Ctrl+Z restores the rows. Skipped unless the script runs it (EROVAN2_REAL_WINDOWS).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QShortcut>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/desktop_notify.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/grid_wnd.h"
#include "app/views/clipboard.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/core/visual_pref.h"
#include "framework/database/db_sys.h"
#include "framework/database/memory_store.h"
#include "tests/support/catalog_core.h"

namespace {

int FnGridShown(CAttr*, CSubObj*) { return 1; }
ORVIX_REGISTER_FN(FnGridShown);

const char* kCatalog = R"(
  <Objects>
    <Obj Name="SOIL" Ext="sol" Table="soils"/>
  </Objects>
  <Obj Name="SOIL">
    <Flt Name="GX_DEPTH" Min="0" Max="100" d0="3"/>
    <Flt Name="GX_CALC" Fn="FN_GX_SHOWN"/>
    <Flt Name="GX_USER"/>
    <Flt Name="GX_LOCKED"/><Flags>ACF_NO_USER_EDIT</Flags>
    <Flt Name="GX_EMPTY"/>
    <Flt Name="GX_RED"/>
    <Flt Name="GX_PICKED"/>
    <Flt Name="GX_CLIP" d0="3"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_GX_SHOWN" Code="FnGridShown"/>
  </CalcFns>
)";

const char kSoil[] = "<Obj><Type>SOIL</Type>\n"
                     "<Flt><Name>GX_DEPTH</Name><Dims>3</Dims><Data>5 6 7</Data></Flt>\n"
                     "</Obj>\n";

void WaitForFile(const std::string& path) {
    QEventLoop loop;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QFileInfo::exists(QString::fromStdString(path)) || ++ticks > 600) loop.quit();
    });
    poll.start(100);
    loop.exec();
}

void Settle() {
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

class ShownGrid : public CGridWnd {
public:
    /// One value per cell along a line (Tab moves from value to value), or down a column.
    enum Orientation { ALONG, DOWN };
    ShownGrid(QWidget* parent, CAttr* attr, int values, int x, int y, Orientation orientation = ALONG)
        : CGridWnd(parent) {
        const bool along = orientation == ALONG;
        SetHorizontal(along ? 1 : 0);
        pref.ViewRows = along ? 1 : values;
        pref.ViewCols = along ? values : 1;
        m_attr = attr;
        m_pref = &pref;
        LinkAttr(attr);
        const InterfaceMetrics& metrics = InterfaceMetricsRecord();
        setGeometry(x, y, pref.ViewCols * metrics.cellWidth + 2, pref.ViewRows * metrics.lineHeight + 2);
        RecreateCells(0, 0, metrics.cellWidth, pref.ViewRows, pref.ViewCols);
        Display();
        show();
    }
    void AdjustSize(int) override {}
    CCellWnd* Cell(int index) const {
        return dynamic_cast<CCellWnd*>(IsHor() ? GetCell(0, index) : GetCell(index, 0));
    }
    CVisualPref pref{nullptr};
};

TEST(RealWindowGrids, SixCellStatesAndATypedValue) {
    const char* signalDir = std::getenv("EROVAN2_REAL_WINDOWS");
    if (!signalDir) GTEST_SKIP() << "run by check_grids.sh under Xvfb";
    testenv::CatalogCore catalog(kCatalog);
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetNotifyCallback(DesktopNotify);
    ASSERT_NE(DbSysNewNode(&catalog.Store(), "soils", "soils\\Grid", 0, kSoil), nullptr);
    CFileObj* file = OrvixFilesOpen(OrvixGetFiles(&catalog.core), "soils\\Grid", 0);
    ASSERT_NE(file, nullptr);

    QWidget window;
    window.setWindowTitle("Erovan2 grids");
    window.resize(420, 260);
    window.show();
    ASSERT_TRUE(InterfaceInit(window));
    catalog.core.Engine().SetAutocalc(0);
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();

    struct State {
        const char* label;
        const char* name;
        const char* value;
    };
    const std::vector<State> states = {{"computed", "GX_CALC", "1.5"}, {"user", "GX_USER", "2.5"},
                                       {"read-only", "GX_LOCKED", "3.5"}, {"inactive", "GX_EMPTY", ""},
                                       {"highlighted", "GX_RED", "4.5"}, {"selected", "GX_PICKED", "5.5"}};
    std::vector<std::unique_ptr<ShownGrid>> grids;
    for (size_t i = 0; i < states.size(); ++i) {
        const int y = 10 + static_cast<int>(i) * (metrics.lineHeight + 12);
        auto* label = new QLabel(states[i].label, &window);
        label->setGeometry(10, y, 100, metrics.lineHeight + 2);
        label->show();
        CAttr* attr = testenv::CatalogCore::Attr(file, states[i].name);
        if (*states[i].value) attr->StoreStr(states[i].value, 0);
        grids.push_back(std::make_unique<ShownGrid>(&window, attr, 1, 120, y));
    }
    grids[4]->pref.Flags = 8;  // a value shown in red
    grids[5]->Cell(0)->SetSelectAll(true);
    for (auto& grid : grids) grid->InvalidateWindow(true);
    EXPECT_NE(grids[0]->GetAttr()->GetFn(), nullptr) << "the computed parameter has its function";

    CAttr* depth = testenv::CatalogCore::Attr(file, "GX_DEPTH");
    auto typed = std::make_unique<ShownGrid>(&window, depth, 3, 120, 230);
    Settle();
    std::printf("SHOWN\n");
    std::fflush(stdout);
    WaitForFile(std::string(signalDir) + "/step0");

    window.activateWindow();
    CEd* ed = typed->Cell(0)->Edit();
    ed->setFocus();
    Settle();
    ed->selectAll();
    const QPoint centre = ed->mapToGlobal(ed->rect().center());
    std::printf("CELL=%d %d\nREADY\n", centre.x(), centre.y());
    std::fflush(stdout);
    WaitForFile(std::string(signalDir) + "/step1");
    Settle();
    std::printf("STORED=%s\n", OrvixFileGetAttrValue(file, "GX_DEPTH", 0));
    std::printf("MOVED=%d\n", typed->Cell(1)->Edit()->hasFocus() ? 1 : 0);
    const bool undone = catalog.core.Commands().Undo();
    std::printf("UNDONE=%d %s\n", undone ? 1 : 0, OrvixFileGetAttrValue(file, "GX_DEPTH", 0));
    std::fflush(stdout);

    // The clipboard: the rows of a grid copied and pasted by their keys, Ctrl+Z the Edit
    // menu's Undo of the core's list.
    CAttr* clip = testenv::CatalogCore::Attr(file, "GX_CLIP");
    for (int i = 0; i < 3; ++i) clip->StoreStr(i == 1 ? "2.5" : std::to_string(i + 1).c_str(), i);
    auto rows = std::make_unique<ShownGrid>(&window, clip, 3, 300, 10, ShownGrid::DOWN);
    rows->resize(rows->width() + 30, rows->height());
    QShortcut undo(QKeySequence::Undo, &window, [&catalog] { catalog.core.Commands().Undo(); });
    undo.setContext(Qt::ApplicationShortcut);
    Settle();
    const QPoint beside = rows->mapToGlobal(QPoint(rows->width() - 10, 5));
    std::string hex;
    for (unsigned char byte : ClipboardBlockText(clip, 0, 2, 0, 0)) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    std::printf("BESIDE=%d %d\nCOPY_HEX=%s\n", beside.x(), beside.y(), hex.c_str());
    std::printf("CLIP_READY\n");
    std::fflush(stdout);
    WaitForFile(std::string(signalDir) + "/step2");
    Settle();
    // The function API's text lives until its next call: each is copied out.
    auto rowsText = [file] {
        std::string text;
        for (int i = 0; i < 3; ++i) text += std::string(i ? " " : "") + OrvixFileGetAttrValue(file, "GX_CLIP", i);
        return text;
    };
    std::printf("PASTED=%s\n", rowsText().c_str());
    std::fflush(stdout);
    WaitForFile(std::string(signalDir) + "/step3");
    Settle();
    std::printf("RESTORED=%s\n", rowsText().c_str());
    std::fflush(stdout);
    rows.reset();
    typed.reset();
    grids.clear();
    InterfaceDestroy();
}

}  // namespace
