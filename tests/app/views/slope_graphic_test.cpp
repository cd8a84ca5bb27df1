// The slope graphic's window-free half on the example database's profile: the geometry, the
// points of the surface against the profile's lengths and steepnesses worked out by hand, the
// scales and tick labels, hit tests, break snapping, and breaks added and erased through the
// core's command list with Undo and Redo.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cmd_autocalc.h"
#include "app/views/attr_view.h"
#include "app/views/slope_graphic.h"
#include "app/views/view_services.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/menu.h"
#include "framework/core/cmd_break_layer.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/visual_pref.h"
#include "tests/app/desktop_root.h"

namespace {

const char* kProfile = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)";

class SlopeGraphicOnExample : public ::testing::Test {
protected:
    void SetUp() override {
        root = testenv::DesktopDataRoot("slope-graphic-" +
                                        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_EQ(testenv::StartDesktopCore(core, root, {}), &core) << OrvixGetLastError(nullptr);
        core.Engine().SetAutocalc(0);
        const std::filesystem::path example =
            std::filesystem::path(testenv::LibOrvixPath()).parent_path() / "example" / "example.gdb";
        ASSERT_TRUE(std::filesystem::exists(example)) << "no example database";
        const std::string database = root + "/example.gdb";
        std::filesystem::copy_file(example, database, std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(OrvixDatabaseOpen(OrvixGetDatabase(&core), database.c_str()), 1) << OrvixGetLastError(nullptr);
        profile = OrvixFilesOpen(OrvixGetFiles(&core), kProfile, 0);
        ASSERT_NE(profile, nullptr) << OrvixGetLastError(nullptr);
        // The profile's view; closing the profile deletes it.
        view = new CAttrView;
        view->SetObj(profile);
        // The built-in layout's preference of the graphic in the general folder.
        CFolder* general = view->GetFirstFolder();
        ASSERT_NE(general, nullptr);
        pref = general->FindVisualPref("SLOPE_GRAPHIC", FVP_OWN);
        ASSERT_NE(pref, nullptr);
        graphic.Create(Attr("SLOPE_GRAPHIC"), pref, view, pref->ColsRes * InterfaceMetricsRecord().cellWidth + 1);
    }
    void TearDown() override {
        graphic.UnlinkAttrs();
        if (profile) OrvixFileClose(profile);
    }
    CAttr* Attr(const char* name) { return GetParamEx(name, profile, 3); }
    double Cum(const char* name, int i) { return Attr(name)->GetFloat(i, 0, kVariantCumulative, ""); }

    std::string root;
    COrvixCore core;
    CFileObj* profile = nullptr;
    CAttrView* view = nullptr;
    CVisualPref* pref = nullptr;
    CGraphic graphic;
};

/// The cumulative ends of a layer's rows.
std::vector<double> Ends(CAttr* attr) {
    std::vector<double> ends;
    for (int i = 0; i < attr->GetCount(); ++i) ends.push_back(attr->GetFloat(i, 0, kVariantCumulative, ""));
    return ends;
}

TEST(SlopeGraphicGeometry, BandsAndOriginsFollowTheFontSize) {
    struct Case {
        int font, line, band, x0, y0, managementTop;
    } cases[] = {{8, 14, 12, 56, 72, 36}, {10, 16, 14, 70, 80, 38}};
    for (const Case& c : cases) {
        const GraphicGeometry g = GraphicGeometryOf(c.font, c.line, 62, -1, -1, 8, 9, 497);
        EXPECT_EQ(g.band, c.band) << c.font;
        EXPECT_EQ(g.x0, c.x0) << c.font;
        EXPECT_EQ(g.y0, c.y0) << c.font;
        EXPECT_EQ(g.y0 - 3 * g.band, c.managementTop) << c.font;
        // The management band's top lies two pixels below the caption band.
        EXPECT_EQ(c.managementTop - g.captionBottom, 2) << c.font;
    }
    const GraphicGeometry g = GraphicGeometryOf(8, 14, 62, -1, -1, 8, 9, 497);
    EXPECT_EQ(g.fullWidth, 495);
    EXPECT_EQ(g.bottom, 125);
    EXPECT_EQ(g.rightEnd, 455);
    EXPECT_EQ(g.bottomLine, 99);
    EXPECT_EQ(g.width, 399);
    EXPECT_EQ(g.height, 27);
    // e = 74: the buttons side by side ending 40 pixels from the right, above the caption's bottom.
    EXPECT_EQ(g.addButton, (CellRect{309, 18, 383, 34}));
    EXPECT_EQ(g.eraseButton, (CellRect{383, 18, 457, 34}));
    // Band names wider than 7F - 7 pixels move the profile right, its right end kept.
    EXPECT_EQ(GraphicGeometryOf(8, 14, 62, -1, -1, 8, 9, 497, 49).x0, 56);
    const GraphicGeometry wide = GraphicGeometryOf(8, 14, 62, -1, -1, 8, 9, 497, 70);
    EXPECT_EQ(wide.x0, 77);
    EXPECT_EQ(wide.rightEnd, 455);
    EXPECT_EQ(wide.width, 455 - 77);
}

TEST(SlopeGraphicTicks, LabelsHaveSixSignificantDigitsWithoutTheLocale) {
    const std::pair<double, const char*> cases[] = {{0.00001, "1e-05"}, {500000, "500000"}, {0.5, "0.5"},
                                                    {1234567, "1.23457e+06"}, {0, "0"}, {150, "150"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(TickLabel(value), text) << value;
    EXPECT_DOUBLE_EQ(TickSeriesValue(0), 1e-6);
    EXPECT_DOUBLE_EQ(TickSeriesValue(3), 0.00001);
    EXPECT_DOUBLE_EQ(TickSeriesValue(35), 500000);
    // 1.4364 pixels a foot over 399 pixels: 50 feet, five intervals; nothing fits: the last.
    const TickStep distance = ChooseTickStep(1.4364, 399, 3, 2, 10);
    EXPECT_DOUBLE_EQ(distance.step, 50);
    EXPECT_EQ(distance.count, 5);
    const TickStep tiny = ChooseTickStep(1e-12, 399, 3, 2, 10);
    EXPECT_DOUBLE_EQ(tiny.step, 500000);
    EXPECT_EQ(tiny.count, 11);
}

TEST_F(SlopeGraphicOnExample, TheSurfaceFollowsTheSegmentsLengthsAndSteepnesses) {
    ASSERT_TRUE(graphic.Layout());
    // By hand: 150 ft at 8 % drops 12 ft, then 100 ft at 4 % drops 4 ft; 250 ft and 16 ft in all.
    const double xScale = 0.9 * 399 / 250.0, yScale = 0.8 * 27 / 16.0;
    EXPECT_DOUBLE_EQ(graphic.XScale(), xScale);
    EXPECT_DOUBLE_EQ(graphic.YScale(), yScale);
    const GraphicPolygon expected = {{56, 72},
                                     {56 + int(xScale * 150), 72 + int(yScale * 12)},
                                     {56 + int(xScale * 250), 72 + int(yScale * 16)}};
    EXPECT_EQ(graphic.Surface(), expected);
    EXPECT_EQ(expected[1], (GraphicPoint{271, 88}));
    // The topography band rises one band over the surface: 2n + 2 points.
    EXPECT_EQ(graphic.Band(LAYER_TOPOGRAPHY).size(), 6u);
    EXPECT_EQ(graphic.Band(LAYER_TOPOGRAPHY)[3], (GraphicPoint{415, 93 - 12}));
    EXPECT_EQ(graphic.Band(LAYER_MANAGEMENT)[0], (GraphicPoint{56, 72 - 24}));
    EXPECT_EQ(graphic.Band(LAYER_SEGMENTS)[0], (GraphicPoint{56, 84}));
    // Two soils broken at 150 ft, one management, one flow path at the foot.
    ASSERT_EQ(graphic.Pieces(LAYER_SOIL).size(), 2u);
    EXPECT_EQ(graphic.Pieces(LAYER_SOIL)[0].rect.left, 56);
    EXPECT_EQ(graphic.Pieces(LAYER_SOIL)[0].rect.right, 271);
    EXPECT_EQ(graphic.Pieces(LAYER_SOIL)[1].rect.right, 415);
    ASSERT_EQ(graphic.Pieces(LAYER_MANAGEMENT).size(), 1u);
    ASSERT_EQ(graphic.Pieces(LAYER_HYDRAULIC).size(), 1u);
    EXPECT_EQ(graphic.Pieces(LAYER_HYDRAULIC)[0].rect.left, 415 - 7);
    EXPECT_EQ(graphic.Pieces(LAYER_HYDRAULIC)[0].rect.right, 415 + 4);
    EXPECT_DOUBLE_EQ(graphic.DepthTicks().step, 5);
    EXPECT_EQ(graphic.DepthTicks().count, 4);
    EXPECT_EQ(graphic.DisplayUnit(), "U_FOOT");
    EXPECT_EQ(graphic.CurrentLayer(), Attr("MAN_LAYER"));
    EXPECT_TRUE(graphic.AddEnabled());
    EXPECT_TRUE(graphic.EraseEnabled());
}

TEST_F(SlopeGraphicOnExample, ClicksSelectThePieceOfTheirBand) {
    ASSERT_TRUE(graphic.Layout());
    struct Case {
        int x, y;
        const char* layer;
        int row;
    } cases[] = {
        {350, 91 - 6, "TOPO_LAYER", 1},       // just above the second segment's surface
        {120, 78 - 12 - 6, "SOIL_LAYER", 0},  // one band higher, over the first soil
        {350, 91 - 12 - 6, "SOIL_LAYER", 1},
        {200, 83 - 24 - 6, "MAN_LAYER", 0},
        {350, 91 + 6, "SEGMENT", 1},  // below the surface
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(graphic.HitTest(c.x, c.y)) << c.layer;
        EXPECT_EQ(graphic.CurrentLayer()->GetName(), c.layer);
        EXPECT_EQ(graphic.SelectedRow(), c.row) << c.layer;
        EXPECT_EQ(CAttrView::CurrentAttr(), Attr(c.layer));
    }
    // Above every band and right of the profile nothing is hit and the selection stays.
    EXPECT_FALSE(graphic.HitTest(200, 20));
    EXPECT_FALSE(graphic.HitTest(440, 90));
    EXPECT_EQ(graphic.CurrentLayer()->GetName(), "SEGMENT");
    // A parameter dimensioned by a layer makes that layer current.
    graphic.SelectPiece(Attr("SOIL_PTR"), 1, -1);
    EXPECT_EQ(graphic.CurrentLayer(), Attr("SOIL_LAYER"));
    EXPECT_EQ(graphic.SelectedRow(), 1);
}

TEST_F(SlopeGraphicOnExample, DoubleClicksOnTopographyAndSegmentsOpenNothing) {
    const int open = OrvixFilesGetCount(OrvixGetFiles(&core));
    graphic.DoubleClick(350, 91 - 6);
    EXPECT_EQ(graphic.CurrentLayer()->GetName(), "TOPO_LAYER");
    // Composite segments are off: no segment piece is drawn, yet the band still selects.
    EXPECT_FALSE(graphic.CompositeSegments());
    graphic.DoubleClick(120, 78 + 6);
    EXPECT_EQ(graphic.CurrentLayer()->GetName(), "SEGMENT");
    EXPECT_EQ(graphic.SelectedRow(), 0);
    EXPECT_EQ(OrvixFilesGetCount(OrvixGetFiles(&core)), open);
    // A single click there only does the visual's standard handling: no selection, no break.
    graphic.SelectPiece(Attr("MAN_LAYER"), 0, -1);
    ASSERT_TRUE(graphic.OnGraphicCommand(CMD_ADD_BREAK));
    EXPECT_FALSE(graphic.LeftButtonDown(120, 78 + 6));
    EXPECT_EQ(graphic.CurrentLayer()->GetName(), "MAN_LAYER");
    EXPECT_EQ(Attr("MAN_LAYER")->GetCount(), 1);
    EXPECT_EQ(graphic.Mode(), MODE_ADD);
}

CSubObj* g_shown = nullptr;

TEST_F(SlopeGraphicOnExample, ADoubleClickOnASoilShowsThatSoil) {
    g_shown = nullptr;
    SetViewFactory([](CSubObj* object, bool) -> CAttrView* {
        g_shown = object;
        return nullptr;
    });
    graphic.DoubleClick(350, 91 - 12 - 6);
    SetViewFactory(nullptr);
    EXPECT_EQ(graphic.CurrentLayer()->GetName(), "SOIL_LAYER");
    ASSERT_NE(g_shown, nullptr) << "no soil was shown";
    EXPECT_EQ(g_shown, Attr("SOIL_PTR")->GetObj(1));
    EXPECT_NE(CSubObj::GetFilename(g_shown).find("Clay"), std::string::npos) << CSubObj::GetFilename(g_shown);
}

TEST_F(SlopeGraphicOnExample, ModesSwitchByTheirButtonsAndEscape) {
    EXPECT_EQ(graphic.Mode(), MODE_NORMAL);
    graphic.OnGraphicCommand(CMD_ADD_BREAK);
    EXPECT_EQ(graphic.Mode(), MODE_ADD);
    graphic.OnGraphicCommand(CMD_ERASE_BREAK);
    EXPECT_EQ(graphic.Mode(), MODE_ERASE);
    graphic.OnGraphicCommand(CMD_ERASE_BREAK);
    EXPECT_EQ(graphic.Mode(), MODE_NORMAL);
    graphic.OnGraphicCommand(CMD_ADD_BREAK);
    graphic.ResetMode();
    EXPECT_EQ(graphic.Mode(), MODE_NORMAL);
    // Width and height are fixed by the layout: their items are not offered.
    EXPECT_EQ(graphic.MenuFlags(CMD_WIDTH_CELLS_0 + 2, pref, Attr("SLOPE_GRAPHIC")), kMenuNotOffered);
    EXPECT_EQ(graphic.MenuFlags(CMD_HEIGHT_CELLS_0 + 7, pref, Attr("SLOPE_GRAPHIC")), kMenuNotOffered);
    CMenu menu;
    graphic.CreateMenu(menu);
    ASSERT_GT(menu.GetCount(), 0);
    EXPECT_EQ(menu.GetEntry(menu.GetCount() - 1).id, CMD_COPY_BITMAP);
    graphic.OnGraphicCommand(CMD_AVERAGE_SLOPE_LINE);
    EXPECT_TRUE(graphic.AverageLine());
    // Switching composite segments off while a segment is current selects the first management.
    graphic.OnGraphicCommand(CMD_COMPOSITE_SEGMENTS);
    graphic.HitTest(120, 78 + 6);
    EXPECT_EQ(graphic.CurrentLayer()->GetName(), "SEGMENT");
    graphic.OnGraphicCommand(CMD_COMPOSITE_SEGMENTS);
    EXPECT_EQ(graphic.CurrentLayer()->GetName(), "MAN_LAYER");
}

TEST_F(SlopeGraphicOnExample, ABreakAddedWithTheMouseIsOneUndoableStep) {
    ASSERT_TRUE(graphic.Layout());
    const double xScale = graphic.XScale();
    graphic.OnGraphicCommand(CMD_ADD_BREAK);
    // 100 ft down the slope, in the management band: far from the soil break at 150 ft.
    const int x = 56 + int(xScale * 100) + 1;
    ASSERT_TRUE(graphic.LeftButtonDown(x, 80 - 24 - 4));
    EXPECT_EQ(graphic.Mode(), MODE_NORMAL);
    CAttr* layer = Attr("MAN_LAYER");
    ASSERT_EQ(layer->GetCount(), 2);
    const std::vector<double> split = Ends(Attr("MAN_HORIZ"));
    ASSERT_EQ(split.size(), 2u);
    EXPECT_NEAR(split[0], (x - 56) / xScale, 1e-9);
    EXPECT_DOUBLE_EQ(split[1], 250);
    EXPECT_EQ(Attr("MAN_PTR")->GetCount(), 2);
    const UndoRedoUI undo = UndoRedoState(core.Commands(), true);
    EXPECT_TRUE(undo.enabled);
    EXPECT_NE(undo.text.find("Insert Break"), std::string::npos) << undo.text;

    ASSERT_TRUE(UndoRedoRun(core.Commands(), true));
    EXPECT_EQ(layer->GetCount(), 1);
    EXPECT_EQ(Ends(Attr("MAN_HORIZ")), std::vector<double>{250});
    ASSERT_TRUE(UndoRedoRun(core.Commands(), false));
    EXPECT_EQ(layer->GetCount(), 2);
    const std::vector<double> reopened = Ends(Attr("MAN_HORIZ"));
    ASSERT_EQ(reopened.size(), 2u);
    EXPECT_NEAR(reopened[0], split[0], 1e-9);
    EXPECT_DOUBLE_EQ(reopened[1], 250);
}

TEST_F(SlopeGraphicOnExample, ABreakErasedWithTheMouseIsOneUndoableStep) {
    ASSERT_TRUE(graphic.Layout());
    // The soil break at 150 ft: a click 10 pixels right of it, in the second soil, erases it.
    graphic.OnGraphicCommand(CMD_ERASE_BREAK);
    ASSERT_TRUE(graphic.LeftButtonDown(271 + 10, 85 - 12 - 4));
    CAttr* layer = Attr("SOIL_LAYER");
    ASSERT_EQ(layer->GetCount(), 1);
    EXPECT_EQ(Ends(Attr("SOIL_HORIZ")), std::vector<double>{250});
    EXPECT_NE(UndoRedoState(core.Commands(), true).text.find("Remove Break"), std::string::npos);
    ASSERT_TRUE(UndoRedoRun(core.Commands(), true));
    ASSERT_EQ(layer->GetCount(), 2);
    EXPECT_EQ(Ends(Attr("SOIL_HORIZ")), (std::vector<double>{150, 250}));
    // The row came back with the soil it named.
    EXPECT_NE(Attr("SOIL_PTR")->GetStr(1).find("Clay"), std::string::npos) << Attr("SOIL_PTR")->GetStr(1);
    ASSERT_TRUE(UndoRedoRun(core.Commands(), false));
    EXPECT_EQ(layer->GetCount(), 1);
    // A click in the middle of a wide piece erases nothing.
    graphic.SelectPiece(Attr("MAN_LAYER"), 0, -1);
    graphic.OnGraphicCommand(CMD_ERASE_BREAK);
    const int position = core.Commands().GetPosition();
    graphic.LeftButtonDown(200, 81 - 24 - 4);
    EXPECT_EQ(core.Commands().GetPosition(), position);
    EXPECT_EQ(graphic.Mode(), MODE_ERASE);
}

TEST_F(SlopeGraphicOnExample, AClickNearBothEndsOfANarrowPieceErasesItsLeftBreak) {
    CAttr* layer = Attr("MAN_LAYER");
    CAttr* horiz = Attr("MAN_HORIZ");
    // Breaks at 100 and 110 ft: the middle piece is 14 pixels wide.
    ASSERT_TRUE(core.Commands().Execute(new CCmdBreakLayer(0, horiz, layer, 0, 100, 250)));
    ASSERT_TRUE(core.Commands().Execute(new CCmdBreakLayer(0, horiz, layer, 1, 110, 250)));
    ASSERT_EQ(Ends(horiz), (std::vector<double>{100, 110, 250}));
    ASSERT_TRUE(graphic.Layout());
    const int middle = 56 + int(graphic.XScale() * 105);
    graphic.OnGraphicCommand(CMD_ERASE_BREAK);
    ASSERT_TRUE(graphic.LeftButtonDown(middle, 79 - 24 - 4));
    EXPECT_EQ(Ends(horiz), (std::vector<double>{110, 250}));
}

TEST_F(SlopeGraphicOnExample, BreaksSnapToOtherLayersWithTopographyWinning) {
    CAttr* manLayer = Attr("MAN_LAYER");
    CAttr* manHoriz = Attr("MAN_HORIZ");
    // A management break at 150.5 ft, a topography break moved to 148 ft (2 % is 5 ft).
    ASSERT_TRUE(core.Commands().Execute(new CCmdBreakLayer(0, manHoriz, manLayer, 0, 150.5, 250)));
    Attr("TOPO_HORIZ")->SetFloat(148, 0, 0, kVariantInterval, "");
    Attr("TOPO_HORIZ")->SetFloat(102, 1, 0, kVariantInterval, "");
    ASSERT_EQ(Ends(Attr("TOPO_HORIZ")), (std::vector<double>{148, 250}));
    ASSERT_TRUE(graphic.Layout());
    const double xScale = graphic.XScale();
    auto at = [&](double feet) { return 56 + static_cast<int>(std::lround(xScale * feet)); };
    struct Case {
        const char* horiz;
        double click;
        bool snaps;
        double to;
    } cases[] = {
        // Splitting a soil: the management break is closer, the topography break within 2 % wins.
        {"SOIL_HORIZ", 150.3, true, 148},
        // Splitting the topography: management and soil breaks only.
        {"TOPO_HORIZ", 152, true, 150.5},
        // Splitting the management: the soil break 1 % away.
        {"MAN_HORIZ", 200, false, 0},
        // A snapped position that is a break of the layer split counts as none.
        {"SOIL_HORIZ", 60, false, 0},
    };
    for (const Case& c : cases) {
        double position = -1;
        EXPECT_EQ(graphic.SnapBreak(at(c.click), c.horiz, position), c.snaps) << c.horiz << " " << c.click;
        if (c.snaps) EXPECT_DOUBLE_EQ(position, c.to) << c.horiz << " " << c.click;
    }
    // The soil break at 150 ft is a break of the soils themselves: splitting a soil 1 % away
    // from it with the topography break moved out of reach snaps to nothing of its own.
    Attr("TOPO_HORIZ")->SetFloat(120, 0, 0, kVariantInterval, "");
    Attr("TOPO_HORIZ")->SetFloat(130, 1, 0, kVariantInterval, "");
    ASSERT_TRUE(graphic.Layout());
    double position = -1;
    EXPECT_TRUE(graphic.SnapBreak(at(152.5), "MAN_HORIZ", position));
    EXPECT_DOUBLE_EQ(position, 150);
    EXPECT_FALSE(graphic.SnapBreak(at(152.5), "SOIL_HORIZ", position) && position == 150);
}

/// The core's command environment with the command log's text kept.
class RecordingEnv : public CCommandEnv {
public:
    explicit RecordingEnv(COrvixCore& core) : m_core(core), m_previous(GetCommandEnv()) { SetCommandEnv(this); }
    ~RecordingEnv() override { SetCommandEnv(m_previous); }
    void LockUpdate() override { m_core.Engine().LockUpdate(); }
    void UnlockUpdate() override { m_core.Engine().UnlockUpdate(); }
    void LogPrint(const std::string& text) override { log += text; }
    void LogFlush() override {}
    std::string log;

private:
    COrvixCore& m_core;
    CCommandEnv* m_previous;
};

TEST_F(SlopeGraphicOnExample, TheBreakCommandLogsAndSavesItsRowCommands) {
    RecordingEnv env(core);
    auto* command = new CCmdBreakLayer(0, Attr("SOIL_HORIZ"), Attr("SOIL_LAYER"), 1, 200, 250);
    ASSERT_TRUE(core.Commands().Execute(command));
    EXPECT_EQ(Ends(Attr("SOIL_HORIZ")), (std::vector<double>{150, 200, 250}));
    const std::string element =
        "<cmd name='BreakInsert' layer='SOIL_LAYER'><index n='1'/>\n<commands>\n"
        "<cmd name='AttrInsert' attr='SOIL_LAYER'><index n='2'/></cmd>\n</commands>\n</cmd>\n";
    std::string saved;
    command->WriteXml(saved);
    EXPECT_EQ(saved, element);
    EXPECT_EQ(env.log, element);
    auto* removal = new CCmdBreakLayer(1, Attr("SOIL_HORIZ"), Attr("SOIL_LAYER"), 0, 0, 0);
    ASSERT_TRUE(core.Commands().Execute(removal));
    saved.clear();
    removal->WriteXml(saved);
    EXPECT_EQ(saved.substr(0, saved.find('\n')), "<cmd name='BreakRemove' layer='SOIL_LAYER'>");
    EXPECT_DOUBLE_EQ(removal->FirstPosition(), 150);
    EXPECT_DOUBLE_EQ(removal->SecondPosition(), 200);
    EXPECT_EQ(Ends(Attr("SOIL_HORIZ")), (std::vector<double>{200, 250}));
    // The commands go with the profile.
    EXPECT_TRUE(command->RefersTo(profile));
    EXPECT_TRUE(command->UsesAttr(Attr("SOIL_HORIZ")));
    EXPECT_FALSE(command->UsesAttr(Attr("MAN_HORIZ")));
}

TEST_F(SlopeGraphicOnExample, AnAddedBreakIsSavedAndReopened) {
    ASSERT_TRUE(graphic.Layout());
    graphic.OnGraphicCommand(CMD_ADD_BREAK);
    ASSERT_TRUE(graphic.LeftButtonDown(56 + int(graphic.XScale() * 80), 78 - 24 - 4));
    const std::vector<double> split = Ends(Attr("MAN_HORIZ"));
    ASSERT_EQ(split.size(), 2u);
    graphic.UnlinkAttrs();
    ASSERT_EQ(OrvixFileSave(profile), 1) << OrvixGetLastError(nullptr);
    OrvixFileClose(profile);
    profile = OrvixFilesOpen(OrvixGetFiles(&core), kProfile, 0);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(Attr("MAN_LAYER")->GetCount(), 2);
    const std::vector<double> reopened = Ends(Attr("MAN_HORIZ"));
    ASSERT_EQ(reopened.size(), 2u);
    EXPECT_NEAR(reopened[0], split[0], 1e-9);
    EXPECT_DOUBLE_EQ(reopened[1], 250);
}

TEST_F(SlopeGraphicOnExample, WithOneSegmentTheEraseButtonStaysDisabled) {
    // Segments follow the breaks of the other layers: with the soil and topography breaks
    // gone the profile is one segment.
    ASSERT_TRUE(core.Commands().Execute(new CCmdBreakLayer(1, Attr("SOIL_HORIZ"), Attr("SOIL_LAYER"), 0, 0, 0)));
    ASSERT_TRUE(core.Commands().Execute(new CCmdBreakLayer(1, Attr("TOPO_HORIZ"), Attr("TOPO_LAYER"), 0, 0, 0)));
    ASSERT_EQ(Attr("SEGMENT")->GetCount(), 1);
    ASSERT_TRUE(graphic.Layout());
    EXPECT_TRUE(graphic.AddEnabled());
    EXPECT_FALSE(graphic.EraseEnabled());
    EXPECT_EQ(graphic.Surface().size(), 2u);
}

TEST_F(SlopeGraphicOnExample, FlatLongAndEmptyProfilesDraw) {
    // A level profile: the y scale is the x scale and the surface a level line.
    for (int i = 0; i < Attr("SEG_VERT")->GetCount(); ++i) Attr("SEG_VERT")->SetFloat(0, i, 0, kVariantInterval, "");
    ASSERT_TRUE(graphic.Layout());
    EXPECT_DOUBLE_EQ(graphic.YScale(), graphic.XScale());
    for (const GraphicPoint& p : graphic.Surface()) EXPECT_EQ(p.y, 72);
    // 300 segments of 1 ft each.
    CAttr* segment = Attr("SEGMENT");
    segment->SetDimSize(300);
    ASSERT_EQ(Attr("SEG_HORIZ")->GetCount(), 300);
    for (int i = 0; i < 300; ++i) {
        Attr("SEG_HORIZ")->SetFloat(1, i, 0, kVariantInterval, "");
        Attr("SEG_VERT")->SetFloat(i % 2 ? 0.2 : 0.1, i, 0, kVariantInterval, "");
    }
    Attr("SLOPE_HORIZ")->SetFloat(300, 0, 0, kVariantInterval, "");
    ASSERT_TRUE(graphic.Layout());
    EXPECT_EQ(graphic.Surface().size(), 301u);
    EXPECT_EQ(graphic.Band(LAYER_TOPOGRAPHY).size(), 602u);
    EXPECT_EQ(graphic.Surface().back().x, 56 + int(graphic.XScale() * 300));
    // A length of 0 draws nothing.
    Attr("SLOPE_HORIZ")->SetFloat(0, 0, 0, kVariantInterval, "");
    ASSERT_DOUBLE_EQ(Attr("SLOPE_HORIZ")->GetFloat(0, 0, kVariantInterval, ""), 0);
    EXPECT_FALSE(graphic.Layout());
    EXPECT_TRUE(graphic.Surface().empty());
    EXPECT_FALSE(graphic.HitTest(200, 60));
}

}  // namespace
