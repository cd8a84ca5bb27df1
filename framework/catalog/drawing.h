// CDrawing, the model of a small picture that a graphic parameter holds as data: shapes in
// pixel coordinates, each with the pen and brush it is drawn with, and the window-free test of
// whether a pixel lies inside a shape's region. The desktop program draws the model; the
// interface's own colours are named by role and filled in there.
#pragma once
#include <cstdint>
#include <vector>

/// Who gives the colour of a pen or brush.
enum DrawPaintRole : int {
    DRAW_PAINT_NONE = 0,   ///< nothing is drawn with it
    DRAW_PAINT_COLOUR,     ///< the colour held beside the role
    DRAW_PAINT_INTERFACE,  ///< the application's first interface pen or brush
    DRAW_PAINT_DEVICE,     ///< the device's own pen
};

struct CDrawPaint {
    DrawPaintRole role = DRAW_PAINT_NONE;
    uint32_t colour = 0;  ///< 0x00BBGGRR, for DRAW_PAINT_COLOUR
    bool operator==(const CDrawPaint&) const = default;
};

enum DrawShapeKind : int {
    DRAW_RECT = 0,    ///< points: left top, right bottom
    DRAW_ELLIPSE,     ///< points: the bounding box
    DRAW_ROUND_RECT,  ///< points: the box; corner: width and height of the corner ellipses
    DRAW_POLYGON,     ///< points: the vertices, filled alternately (even-odd)
    DRAW_LINE,        ///< points: from, to
};

struct CDrawPoint {
    int x = 0, y = 0;
    bool operator==(const CDrawPoint&) const = default;
};

struct CDrawShape {
    DrawShapeKind kind = DRAW_RECT;
    std::vector<CDrawPoint> points;
    int corner = 0;
    CDrawPaint pen, brush;

    /// Whether the pixel (x, y) belongs to the shape's region: its centre lies inside the
    /// rectangle, ellipse, rounded rectangle or polygon (even-odd), right and bottom edges
    /// excluded for boxes. A line has no region.
    bool Contains(int x, int y) const;
    bool operator==(const CDrawShape&) const = default;
};

struct CDrawing {
    int width = 0, height = 0;
    std::vector<CDrawShape> shapes;  ///< in drawing order
    bool operator==(const CDrawing&) const = default;
};
