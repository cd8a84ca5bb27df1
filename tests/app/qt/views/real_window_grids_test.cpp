// Grids in a real window, driven from outside by tests/app/qt/check_grids.sh: six one-cell grids
// show a computed, a user, a read-only, an inactive, a highlighted and a selected cell; a grid
// of a stored soil's depths waits with its first cell's text selected while the script types
// into it through the X server, then the value is read back through the function API, undone
// from the core's list and read again. Skipped unless the script runs it (EROVAN2_REAL_WINDOWS).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/desktop_notify.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/grid_wnd.h"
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
    /// One value per cell along a line, so that Tab moves from value to value.
    ShownGrid(QWidget* parent, CAttr* attr, int values, int x, int y) : CGridWnd(parent) {
        SetHorizontal(1);
        pref.ViewRows = 1;
        pref.ViewCols = values;
        m_attr = attr;
        m_pref = &pref;
        LinkAttr(attr);
        const InterfaceMetrics& metrics = InterfaceMetricsRecord();
        setGeometry(x, y, values * metrics.cellWidth + 2, metrics.lineHeight + 2);
        RecreateCells(0, 0, metrics.cellWidth, 1, values);
        Display();
        show();
    }
    void AdjustSize(int) override {}
    CCellWnd* Cell(int index) const { return dynamic_cast<CCellWnd*>(GetCell(0, index)); }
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
    typed.reset();
    grids.clear();
    InterfaceDestroy();
}

}  // namespace
