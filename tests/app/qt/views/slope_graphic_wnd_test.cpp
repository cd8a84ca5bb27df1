// The slope graphic's window, offscreen, in the attribute view of the example database's
// profile laid out by the built-in template: the view makes the graphic through its maker at
// the general folder's first cell, and the drawn picture shows the bands, breaks, markers and
// labels where the window-free geometry puts them; long, level and empty profiles draw; the
// buttons carry their titles and states; a click in add mode splits the management.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTest>
#include <filesystem>
#include <string>

#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/slope_graphic_wnd.h"
#include "app/table_factory.h"
#include "app/views/view_services.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/visual_pref.h"
#include "framework/core/orvix_core.h"
#include "tests/app/desktop_root.h"

namespace {

const char* kProfile = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)";
QMdiArea* g_area = nullptr;

class SlopeGraphicWindow : public ::testing::Test {
protected:
    void SetUp() override {
        root = testenv::DesktopDataRoot("slope-graphic-window");
        ASSERT_EQ(testenv::StartDesktopCore(core, root, {}), &core) << OrvixGetLastError(nullptr);
        core.Titles().Load(testenv::SourceDir() + "/resources/Text/en", "");
        core.Engine().SetAutocalc(0);
        const std::filesystem::path example =
            std::filesystem::path(testenv::LibOrvixPath()).parent_path() / "example" / "example.gdb";
        ASSERT_TRUE(std::filesystem::exists(example)) << "no example database";
        std::filesystem::copy_file(example, root + "/example.gdb", std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(OrvixDatabaseOpen(OrvixGetDatabase(&core), (root + "/example.gdb").c_str()), 1);
        profile = OrvixFilesOpen(OrvixGetFiles(&core), kProfile, 0);
        ASSERT_NE(profile, nullptr) << OrvixGetLastError(nullptr);
        g_area = new QMdiArea;
        window.setCentralWidget(g_area);
        window.resize(1200, 800);
        window.show();
        ASSERT_TRUE(InterfaceInit(window));
        InitTavlo();
        CGraphicWnd::Install();
        SetViewFactory([](CSubObj*, bool modal) { return MakeViewWindow(g_area, modal); });
        ASSERT_EQ(ShowView(profile), 1);
        Settle();
        graphic = Graphic();
        ASSERT_NE(graphic, nullptr) << "the view made no slope graphic";
    }
    void TearDown() override {
        for (CAttrView* view : std::vector<CAttrView*>(CAttrView::Views())) view->DestroyFrame();
        Settle();
        SetViewFactory(nullptr);
        RegisterVisualMaker(VK_GRAPHIC, nullptr);
        if (profile) OrvixFileClose(profile);
        InterfaceDestroy();
    }
    static void Settle() {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }
    CGraphicWnd* Graphic() {
        CAttrView* view = CAttrView::ViewOf(profile);
        return view ? dynamic_cast<CGraphicWnd*>(view->FindPlaceholder("SLOPE_GRAPHIC")) : nullptr;
    }
    CAttr* Attr(const char* name) { return GetParamEx(name, profile, 3); }
    /// The graphic as drawn now.
    QImage Picture() {
        graphic = Graphic();
        graphic->repaint();
        return graphic->grab().toImage();
    }
    std::string root;
    COrvixCore core;
    CFileObj* profile = nullptr;
    QMainWindow window;
    CGraphicWnd* graphic = nullptr;
};

bool IsColour(const QImage& image, int x, int y, QColor colour) { return image.pixelColor(x, y) == colour; }

/// Pixels of the colour in the column x from top to bottom.
int CountInColumn(const QImage& image, int x, int top, int bottom, QColor colour) {
    int count = 0;
    for (int y = top; y < bottom; ++y) count += image.pixelColor(x, y) == colour;
    return count;
}

TEST_F(SlopeGraphicWindow, TheViewPlacesTheGraphicWhereTheLayoutPutsIt) {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    EXPECT_EQ(graphic->pos(), QPoint(metrics.ColumnX(0), metrics.RowY(0)));
    EXPECT_EQ(graphic->width(), 8 * metrics.cellWidth + metrics.border);
    EXPECT_EQ(graphic->height(), 9 * metrics.lineHeight + metrics.border);
    EXPECT_EQ(graphic->AddButton()->text(), "Add break");
    EXPECT_EQ(graphic->EraseButton()->text(), "Erase break");
    EXPECT_TRUE(graphic->AddButton()->isEnabled());
    EXPECT_TRUE(graphic->EraseButton()->isEnabled());
    EXPECT_EQ(graphic->CurrentLayer()->GetName(), "MAN_LAYER");
}

TEST_F(SlopeGraphicWindow, TheProfileDrawsItsBandsBreaksAndMarker) {
    const QImage image = Picture();
    ASSERT_TRUE(graphic->Layout());
    const GraphicGeometry& g = graphic->Geometry();
    const GraphicPolygon& surface = graphic->Surface();
    // The middle of the first segment: grey topography just above the surface, soil and
    // management above it, nothing drawn below (composite segments are off).
    const int x = (surface[0].x + surface[1].x) / 2, y = (surface[0].y + surface[1].y) / 2;
    EXPECT_TRUE(IsColour(image, x, y - g.band / 2, QColor(128, 128, 128))) << image.pixelColor(x, y - g.band / 2).name().toStdString();
    EXPECT_FALSE(IsColour(image, x, y - g.band - g.band / 2, QColor(128, 128, 128)));
    EXPECT_FALSE(IsColour(image, x, y + g.band / 2, QColor(0, 0, 255)));
    // A black frame between the soil pieces at the soil break, a red tick at its foot.
    const int soilBreak = graphic->Pieces(LAYER_SOIL)[0].rect.right;
    EXPECT_GT(CountInColumn(image, soilBreak - 2, g.captionBottom, g.bottomLine, QColor(255, 0, 0)), 3);
    // The marker at the foot, blue, above the surface's end.
    const int marker = graphic->Pieces(LAYER_HYDRAULIC)[0].rect.left + 5;
    EXPECT_GT(CountInColumn(image, marker, g.captionBottom, surface.back().y, QColor(0, 0, 255)), 2);
    // The distance grid lines are blue from y0 to the bottom line at each tick.
    EXPECT_EQ(graphic->DistanceTicks().count, 5);
    const int tick = g.x0 + static_cast<int>(2 * graphic->DistanceTicks().pixels);
    EXPECT_TRUE(IsColour(image, tick, g.bottomLine - 1, QColor(0, 0, 255)));
}

TEST_F(SlopeGraphicWindow, TwoFlowPathsDrawTwoMarkers) {
    ASSERT_EQ(Attr("NUM_FLOW_PATHS")->Insert(0, 0), 1);
    ASSERT_EQ(Attr("FLOW_PATH_HORIZ")->GetCount(), 2);
    Attr("FLOW_PATH_HORIZ")->SetFloat(100, 0, 0, kVariantInterval, "");
    Attr("FLOW_PATH_HORIZ")->SetFloat(250, 1, 0, kVariantInterval, "");
    const QImage image = Picture();
    ASSERT_EQ(graphic->Pieces(LAYER_HYDRAULIC).size(), 2u);
    const GraphicGeometry& g = graphic->Geometry();
    for (double feet : {100.0, 250.0}) {
        const int x = graphic->XOf(feet);
        EXPECT_GT(CountInColumn(image, x - 1, g.captionBottom, g.bottomLine, QColor(0, 0, 255)), 2) << feet;
    }
    EXPECT_EQ(CountInColumn(image, graphic->XOf(175), g.captionBottom, g.y0 - 1, QColor(0, 0, 255)), 0);
}

TEST_F(SlopeGraphicWindow, LongLevelAndEmptyProfilesDraw) {
    Attr("SEGMENT")->SetDimSize(300);
    for (int i = 0; i < 300; ++i) {
        Attr("SEG_HORIZ")->SetFloat(1, i, 0, kVariantInterval, "");
        Attr("SEG_VERT")->SetFloat(0.05, i, 0, kVariantInterval, "");
    }
    Attr("SLOPE_HORIZ")->SetFloat(300, 0, 0, kVariantInterval, "");
    QImage image = Picture();
    ASSERT_EQ(graphic->Surface().size(), 301u);
    const GraphicGeometry& g = graphic->Geometry();
    // The topography's rows still end at 250 ft: 200 ft down the slope lies inside them.
    const GraphicPoint inside = graphic->Surface()[200];
    EXPECT_TRUE(IsColour(image, inside.x - 1, inside.y - g.band / 2, QColor(128, 128, 128)));
    // Level: the topography band lies right above the line y0.
    for (int i = 0; i < 300; ++i) Attr("SEG_VERT")->SetFloat(0, i, 0, kVariantInterval, "");
    image = Picture();
    EXPECT_TRUE(IsColour(image, g.x0 + 100, g.y0 - g.band / 2, QColor(128, 128, 128)));
    EXPECT_TRUE(IsColour(image, inside.x - 1, g.y0 - g.band / 2, QColor(128, 128, 128)));
    // A length of 0 draws no profile: no grey anywhere.
    Attr("SLOPE_HORIZ")->SetFloat(0, 0, 0, kVariantInterval, "");
    image = Picture();
    int grey = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) grey += image.pixelColor(x, y) == QColor(128, 128, 128);
    EXPECT_EQ(grey, 0);
}

TEST_F(SlopeGraphicWindow, AClickInAddModeSplitsTheManagement) {
    ASSERT_TRUE(graphic->Layout());
    QTest::mouseClick(graphic->AddButton(), Qt::LeftButton);
    EXPECT_EQ(graphic->Mode(), MODE_ADD);
    EXPECT_EQ(graphic->cursor().shape(), Qt::BitmapCursor);
    const GraphicPolygon& surface = graphic->Surface();
    const int x = graphic->XOf(80);
    const int y = surface[0].y + (surface[1].y - surface[0].y) * (x - surface[0].x) / (surface[1].x - surface[0].x);
    QTest::mouseClick(graphic, Qt::LeftButton, Qt::NoModifier, QPoint(x, y - 2 * graphic->Geometry().band - 4));
    Settle();
    EXPECT_EQ(Attr("MAN_LAYER")->GetCount(), 2);
    graphic = Graphic();
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->Mode(), MODE_NORMAL);
    EXPECT_EQ(graphic->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
