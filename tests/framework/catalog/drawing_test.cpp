// The regions of drawing shapes: which pixels a box, an ellipse, a rounded box and an
// even-odd polygon hold, by the pixel's centre.
#include <gtest/gtest.h>

#include "framework/catalog/drawing.h"

namespace {

CDrawShape Shape(DrawShapeKind kind, std::vector<CDrawPoint> points, int corner = 0) {
    CDrawShape shape;
    shape.kind = kind;
    shape.points = std::move(points);
    shape.corner = corner;
    return shape;
}

TEST(DrawShapeRegion, PixelsInsideEachKindOfShape) {
    const CDrawShape box = Shape(DRAW_RECT, {{0, 10}, {70, 90}});
    const CDrawShape ellipse = Shape(DRAW_ELLIPSE, {{5, 20}, {65, 90}});
    const CDrawShape rounded = Shape(DRAW_ROUND_RECT, {{5, 20}, {65, 90}}, 10);
    // A five-pointed star drawn in one stroke: its centre is covered twice, so even-odd
    // filling leaves it out.
    const CDrawShape star = Shape(DRAW_POLYGON, {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}});
    const CDrawShape line = Shape(DRAW_LINE, {{0, 0}, {10, 10}});
    const struct {
        const CDrawShape* shape;
        int x, y;
        bool inside;
        const char* what;
    } cases[] = {
        {&box, 0, 10, true, "the top left pixel"},
        {&box, 69, 89, true, "the last pixel inside"},
        {&box, 70, 50, false, "the right edge is outside"},
        {&box, 30, 90, false, "the bottom edge is outside"},
        {&box, -1, 50, false, "left of the box"},
        {&ellipse, 35, 55, true, "the centre"},
        {&ellipse, 5, 55, true, "the leftmost pixel on the axis"},
        {&ellipse, 6, 21, false, "a corner of the box"},
        {&ellipse, 35, 20, true, "the top of the axis"},
        {&rounded, 5, 20, false, "the rounded-off corner"},
        {&rounded, 64, 89, false, "the opposite corner"},
        {&rounded, 9, 20, true, "on the top edge past the corner"},
        {&rounded, 5, 30, true, "on the left edge below the corner"},
        {&rounded, 6, 21, true, "inside the corner's arc"},
        {&star, 50, 50, false, "the doubly covered centre"},
        {&star, 50, 10, true, "the top point"},
        {&star, 10, 36, true, "the left point"},
        {&star, 5, 5, false, "outside every point"},
        {&line, 5, 5, false, "a line has no region"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shape->Contains(c.x, c.y), c.inside) << c.what;
}

}  // namespace
