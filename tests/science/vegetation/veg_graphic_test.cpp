// The vegetation graphic: the picture model of each canopy shape with its stems and leaves
// checked against the canopy's own geometry, the depth of the stems by density, the texts
// outside the tables, and, through the engine, the picture of the row the user moves to.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/bool_attr.h"
#include "framework/catalog/list_attr.h"
#include "framework/catalog/listing.h"
#include "science/vegetation/veg_graphic.h"
#include "science/vegetation/veg_state.h"
#include "tests/framework/catalog/data_items.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::VegetationCore;

// The shape keys handed to VegGraphicDrawing and VegCanopyRegion. InCanopy needs a branch for each
// of them: for an unknown key its half width stays 0, and as pixel centres lie at x + 0.5, no
// pixel would ever count as inside.
const char* const kShapes[] = {"ROUND", "RECT", "TRI", "INV_TRI", "DIAMOND"};
// Listed from the top of the canopy to its foot. The depth test compares each density with the one
// before it, so the order matters.
const char* const kDensities[] = {"TOP", "TOWARD_TOP", "UNIFORM", "TOWARD_BOTTOM", "BOTTOM"};

/// Whether the pixel's centre lies in the canopy of the shape, worked out from the picture's
/// coordinates: the box (5, 20)-(65, 90), its ellipse, its 5-pixel rounded corners, or the
/// width of the polygon at the pixel's height.
bool InCanopy(const std::string& shape, int x, int y) {
    // The centre is half a pixel from the corner on both axes; eps keeps rounding from rejecting a
    // centre that lies exactly on an edge.
    const double cx = x + 0.5, cy = y + 0.5, eps = 1e-9;
    // The box is tested first, so the polygon formulas below only ever see heights from 20 to 90.
    if (cx < 5 || cx > 65 || cy < 20 || cy > 90) return false;
    // The ellipse that fills the box: centre (35, 55), half axes 30 and 35.
    if (shape == "ROUND") return std::pow((cx - 35) / 30, 2) + std::pow((cy - 55) / 35, 2) <= 1 + eps;
    if (shape == "RECT") {
        // dx and dy are how far the centre reaches into a corner zone, and 0 along the straight
        // sides. Pixel (5, 20) gives 4.5 and 4.5, and 40.5 > 25 puts it outside the corner arc;
        // pixel (6, 21) gives 3.5 and 3.5, and 24.5 is inside.
        const double dx = cx < 10 ? 10 - cx : cx > 60 ? cx - 60 : 0;
        const double dy = cy < 25 ? 25 - cy : cy > 85 ? cy - 85 : 0;
        return dx * dx + dy * dy <= 25 + eps;
    }
    // Half the polygon's width at the pixel's height, about the centre line x = 35.
    const double down = (cy - 20) / 70;
    double half = 0;
    // The triangle's tip is blunt: 3 pixels to each side of the centre line at the top, widening
    // to 30 at the foot. INV_TRI is the same figure upside down.
    if (shape == "TRI") half = 3 + 27 * down;
    if (shape == "INV_TRI") half = 30 - 27 * down;
    // Widest, 30 to each side, at the middle height 55, and narrowing to 3 at both the top and the
    // foot.
    if (shape == "DIAMOND") half = 30 - 27 * std::fabs(cy - 55) / 35;
    return std::fabs(cx - 35) <= half + eps;
}

// The drawn parts of a picture, sorted by kind and kept in drawing order within each kind.
struct Picture {
    std::vector<CDrawShape> stems, leaves;
};

// Splits a drawing by shape kind: lines are stems and anything else counts as a leaf, so a test
// that depends on real leaves must check their kind itself.
Picture PartsOf(const CDrawing& drawing) {
    Picture picture;
    // Shapes 0 to 2 are the background, the frame and the unpainted canopy region; stems and
    // leaves start at index 3. A drawing with fewer shapes gives an empty picture.
    for (size_t i = 3; i < drawing.shapes.size(); ++i)
        (drawing.shapes[i].kind == DRAW_LINE ? picture.stems : picture.leaves).push_back(drawing.shapes[i]);
    return picture;
}

// Averages how far the stems' starting points lie below the canopy's top edge at y = 20, in
// pixels, so 0 is the top and 70 the foot. Without stems it gives -1, which no real depth can be,
// so the comparisons in the tests fail instead of dividing by zero.
double MeanStemDepth(const CDrawing& drawing) {
    const Picture picture = PartsOf(drawing);
    double sum = 0;
    for (const CDrawShape& stem : picture.stems) sum += stem.points[0].y - 20;
    return picture.stems.empty() ? -1 : sum / picture.stems.size();
}

TEST(VegGraphicDrawing, BackgroundFrameAndRegionCarryTheirRoles) {
    // A fixed seed makes the run repeatable; the three shapes checked here are the ones before the
    // scattered stems and leaves.
    CScienceRandom random(1);
    CDrawing drawing;
    ASSERT_EQ(VegGraphicDrawing("ROUND", "UNIFORM", random, drawing), 1);
    EXPECT_EQ(drawing.width, 100);
    EXPECT_EQ(drawing.height, 250);
    // Has to stop the test when it fails, because the lines below index the first three shapes.
    ASSERT_GE(drawing.shapes.size(), 3u);
    const CDrawShape& background = drawing.shapes[0];
    EXPECT_EQ(background.kind, DRAW_RECT);
    // A rectangle or ellipse is held as two opposite corners, here the whole 100 by 250 picture.
    EXPECT_EQ(background.points, (std::vector<CDrawPoint>{{0, 0}, {100, 250}}));
    EXPECT_EQ(background.brush.role, DRAW_PAINT_INTERFACE) << "the first interface brush";
    EXPECT_EQ(background.pen.role, DRAW_PAINT_NONE) << "a fill has no outline";
    const CDrawShape& frame = drawing.shapes[1];
    EXPECT_EQ(frame.kind, DRAW_RECT);
    EXPECT_EQ(frame.points, (std::vector<CDrawPoint>{{0, 10}, {70, 90}}));
    EXPECT_EQ(frame.pen.role, DRAW_PAINT_INTERFACE) << "the first interface pen";
    // Red sits in the low byte of the colour number, so 0xFFFF00 is blue and green together.
    EXPECT_EQ(frame.brush, (CDrawPaint{DRAW_PAINT_COLOUR, 0xFFFF00})) << "cyan";
    const CDrawShape& region = drawing.shapes[2];
    EXPECT_EQ(region.kind, DRAW_ELLIPSE);
    EXPECT_EQ(region.points, (std::vector<CDrawPoint>{{5, 20}, {65, 90}}));
    EXPECT_EQ(region.pen.role, DRAW_PAINT_NONE) << "the region itself is not painted";
    EXPECT_EQ(region.brush.role, DRAW_PAINT_NONE);
}

TEST(VegGraphicDrawing, EveryStemAndLeafLiesInsideTheCanopyOfEachShape) {
    for (const char* shape : kShapes) {
        // Each shape starts from its own generator with the same seed, so its result does not
        // depend on the shapes tried before it.
        CScienceRandom random(11);
        CDrawing drawing;
        ASSERT_EQ(VegGraphicDrawing(shape, "UNIFORM", random, drawing), 1) << shape;
        CDrawShape region;
        // Shape 2 of the drawing must be exactly the region that VegCanopyRegion gives on its own;
        // InCanopy then checks the points without using either.
        ASSERT_TRUE(VegCanopyRegion(shape, region));
        EXPECT_EQ(drawing.shapes[2], region) << shape;
        const Picture picture = PartsOf(drawing);
        // Points fall nearly everywhere in the canopy's box, so most are kept.
        EXPECT_GT(picture.stems.size(), 150u) << shape;
        EXPECT_LE(picture.stems.size(), 400u) << shape;
        EXPECT_GT(picture.leaves.size(), 150u) << shape;
        EXPECT_LE(picture.leaves.size(), 400u) << shape;
        for (const CDrawShape& stem : picture.stems) {
            // Only the starting point has to lie in the canopy. The tip is 3 pixels higher and may
            // stick out: a stem starting at y = 20 ends at y = 17.
            const CDrawPoint from = stem.points[0];
            ASSERT_TRUE(InCanopy(shape, from.x, from.y)) << shape << " stem at " << from.x << ", " << from.y;
            // Stems lean away from the centre line by a tenth of their distance from it, cut
            // towards zero: x = 60 gives 2.5 and leans 2 to the right, x = 10 leans 2 to the left,
            // and a stem less than 10 pixels from the centre stands upright.
            const int lean = static_cast<int>((from.x - 35) * 0.1);
            EXPECT_EQ(stem.points[1], (CDrawPoint{from.x + lean, from.y - 3}));
            EXPECT_EQ(stem.pen.role, DRAW_PAINT_DEVICE) << "the device's own pen";
        }
        for (const CDrawShape& leaf : picture.leaves) {
            ASSERT_EQ(leaf.kind, DRAW_RECT);
            // A leaf is a 4 by 4 square about its point, so the point is recovered from the first
            // corner. Only this centre must lie in the canopy; the square's edges may pass over
            // the border.
            const int x = leaf.points[0].x + 2, y = leaf.points[0].y + 2;
            ASSERT_TRUE(InCanopy(shape, x, y)) << shape << " leaf at " << x << ", " << y;
            EXPECT_EQ(leaf.points[1], (CDrawPoint{x + 2, y + 2}));
            EXPECT_EQ(leaf.pen.role, DRAW_PAINT_INTERFACE);
            EXPECT_EQ(leaf.brush, (CDrawPaint{DRAW_PAINT_COLOUR, 0x00FF00})) << "green";
        }
        // Compares neighbours from shape 3 on. A line straight after something that is not a line
        // would be a stem drawn after a leaf.
        for (size_t i = 4; i < drawing.shapes.size(); ++i)
            ASSERT_FALSE(drawing.shapes[i - 1].kind != DRAW_LINE && drawing.shapes[i].kind == DRAW_LINE)
                << "the leaves come after the stems";
    }
}

TEST(VegGraphicDrawing, StemsLieDeeperAsTheDensityMovesDown) {
    // Lies below every possible depth, so the first density passes if it has stems at all; a
    // picture without stems also gives -1 and fails.
    double previous = -1;
    for (const char* density : kDensities) {
        // The same seed for each density, so the change in depth comes from the density and not
        // from other random numbers.
        CScienceRandom random(5);
        CDrawing drawing;
        // The rectangle cuts off only the corners of the box, so the canopy's shape hardly shifts
        // the mean depth.
        ASSERT_EQ(VegGraphicDrawing("RECT", density, random, drawing), 1);
        const double depth = MeanStemDepth(drawing);
        EXPECT_GT(depth, previous) << density;
        previous = depth;
    }
}

TEST(VegGraphicDrawing, TextsOutsideTheTablesDrawNothing) {
    // Collects the messages in the order they are asked, so the test can tell the refused shape
    // from the refused density.
    testenv::MessageCapture messages;
    CScienceRandom random(1);
    CDrawing drawing;
    EXPECT_EQ(VegGraphicDrawing("OVAL", "UNIFORM", random, drawing), -1);
    EXPECT_EQ(VegGraphicDrawing("RECT", "MIDDLE", random, drawing), -1);
    // One drawing went through both calls, so neither left even a background behind.
    EXPECT_TRUE(drawing.shapes.empty());
    ASSERT_EQ(messages.asked.size(), 2u);
    EXPECT_EQ(messages.asked[0].text, "MB_BAD_CANOPY_SHAPE");
    EXPECT_EQ(messages.asked[0].arg1, "FnVegGraphic()");
    EXPECT_EQ(messages.asked[1].text, "MB_BAD_CANOPY_DENS_DIST");
}

// Opens a vegetation in a started catalog and gives its adjust tool a two-row canopy table, so
// each test only has to move between rows and look at the graphic. The pointers are borrowed from
// the catalog, which is declared first and lives as long as the fixture.
struct VegGraphic : ::testing::Test {
    VegetationCore catalog;
    CSubObj* tool = nullptr;
    CBitAttr* graphic = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        CFileObj* vegetation = catalog.Vegetation("canopy");
        ASSERT_NE(vegetation, nullptr);
        tool = VegetationCore::Sub(vegetation, "VEG_ADJUST_FALL_HEIGHT_PTR");
        ASSERT_NE(tool, nullptr);
        graphic = dynamic_cast<CBitAttr*>(VegetationCore::Param(tool, "VEG_GRAPHIC"));
        ASSERT_NE(graphic, nullptr);
        // Two rows of the canopy description: a round canopy, then a triangle dense at its foot.
        VegetationCore::Param(tool, "CANOPY_SHAPE_DATES_2")->SetDimSize(2);
        ASSERT_GE(VegetationCore::Edit(tool, "CANOPY_SHAPE_DATES_2", "50", 1, "U_DAYS_SINCE"), 0);
        ASSERT_GE(VegetationCore::Edit(tool, "CANOPY_SHAPE_BY_DATE_2", "ROUND", 0), 0);
        ASSERT_GE(VegetationCore::Edit(tool, "CANOPY_SHAPE_BY_DATE_2", "TRI", 1), 0);
        ASSERT_GE(VegetationCore::Edit(tool, "CANOPY_DENS_DIST_BY_DATE_2", "BOTTOM", 1), 0);
        // Lets the engine work off the edits first, so what a test sees afterwards comes from its
        // own move.
        catalog.Run();
    }
    CAttr* Shapes() { return VegetationCore::Param(tool, "CANOPY_SHAPE_BY_DATE_2"); }
    /// The user moves to a row of the shape table.
    void MoveTo(int row) {
        // The engine has to run after the move, because the picture is read straight afterwards. A
        // failed assertion here leaves only this helper, not the calling test.
        ASSERT_TRUE(Shapes()->SetCurIndex(row, 0, 1));
        catalog.Run();
    }
    // The expected region for a shape. The result of VegCanopyRegion is not looked at, so pass
    // only keys it knows.
    static CDrawShape Region(const char* shape) {
        CDrawShape region;
        VegCanopyRegion(shape, region);
        return region;
    }
};

TEST_F(VegGraphic, MovingToARowDrawsThatRowsCanopy) {
    MoveTo(1);
    // Checked before the drawing is dereferenced in the lines below.
    ASSERT_NE(graphic->GetDrawing(), nullptr);
    EXPECT_EQ(graphic->GetDrawing()->shapes[2], Region("TRI"));
    // 35 is half of the canopy's 70-pixel height, so a mean beyond it lies in the lower half.
    EXPECT_GT(MeanStemDepth(*graphic->GetDrawing()), 35) << "row 1's density lies at the bottom";
    EXPECT_EQ(graphic->GetState(), 1);
    // Going back shows that the picture follows the current row both ways and not merely the last
    // row edited.
    MoveTo(0);
    EXPECT_EQ(graphic->GetDrawing()->shapes[2], Region("ROUND"));
    EXPECT_NEAR(MeanStemDepth(*graphic->GetDrawing()), 35, 5) << "row 0's density is uniform";
}

TEST_F(VegGraphic, TwoDrawingsOfOneRowDiffer) {
    MoveTo(1);
    // A copy and not a pointer, so the next drawing cannot change what is compared. The second
    // move goes to the row already current and must still redraw.
    const CDrawing first = *graphic->GetDrawing();
    MoveTo(1);
    const CDrawing second = *graphic->GetDrawing();
    // The region is fixed by the shape; the difference asserted below can only come from the
    // scattered stems and leaves.
    EXPECT_EQ(second.shapes[2], first.shapes[2]);
    EXPECT_FALSE(second == first) << "the generator runs on between drawings";
}

TEST_F(VegGraphic, AStoredShapeOutsideTheListDrawsTheListingsDefault) {
    CXmlDocument doc;
    auto* shapes = dynamic_cast<CListAttr*>(Shapes());
    ASSERT_NE(shapes, nullptr);
    // Reading the column as stored data brings in a text the list does not offer; the next
    // assertion makes sure it was kept as it is, without which the fallback would not be tested.
    shapes->ReadXmlData(testenv::DataItemsElement(doc, "Lst", {"'OVAL'", "'TRI'"}).get());
    ASSERT_EQ(shapes->GetStr(0), "OVAL");
    MoveTo(0);
    ASSERT_NE(graphic->GetDrawing(), nullptr);
    EXPECT_EQ(graphic->GetDrawing()->shapes[2], Region("RECT"));
}

TEST_F(VegGraphic, ADefaultOutsideTheTablesClearsThePicture) {
    MoveTo(0);
    // A picture has to exist first, or the null pointer at the end would not show that it was
    // cleared.
    ASSERT_NE(graphic->GetDrawing(), nullptr);
    CXmlDocument doc;
    auto* shapes = dynamic_cast<CListAttr*>(Shapes());
    ASSERT_NE(shapes, nullptr);
    // With the default itself outside the tables, the fallback from 'BLOB' leads to OVAL, which
    // VegGraphicDrawing refuses too.
    shapes->GetListing()->defaultText = "OVAL";
    shapes->ReadXmlData(testenv::DataItemsElement(doc, "Lst", {"'BLOB'", "'TRI'"}).get());
    // Drops the messages of the set-up and the first move, so index 0 below is the first one
    // caused by the failing row.
    catalog.messages.asked.clear();
    MoveTo(0);
    EXPECT_EQ(graphic->GetDrawing(), nullptr) << "no stale picture";
    ASSERT_GE(catalog.messages.asked.size(), 2u);
    EXPECT_EQ(catalog.messages.asked[0].text, "MB_BAD_CANOPY_SHAPE");
    EXPECT_EQ(catalog.messages.asked[1].text, "ERR_ENGINE_EXCEPTION") << "the engine reports the failure";
}

}  // namespace
