// The vegetation graphic: the picture of the canopy described on the row in view, built as a
// model of shapes that the desktop program draws. Stems and leaves are drawn at points of the
// science's generator, deeper or shallower by the density, and kept inside the shape.
#include "science/vegetation/veg_graphic.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "framework/catalog/bool_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/util/message.h"
#include "science/vegetation/veg_state.h"

namespace {

constexpr int kPoints = 400;
constexpr uint32_t kCyan = RgbColour(0, 255, 255);
constexpr uint32_t kGreen = RgbColour(0, 255, 0);

CDrawShape Box(DrawShapeKind kind, int left, int top, int right, int bottom, CDrawPaint pen,
               CDrawPaint brush) {
    CDrawShape shape;
    shape.kind = kind;
    shape.points = {{left, top}, {right, bottom}};
    shape.pen = pen;
    shape.brush = brush;
    return shape;
}

CDrawShape Polygon(std::vector<CDrawPoint> points) {
    CDrawShape shape;
    shape.kind = DRAW_POLYGON;
    shape.points = std::move(points);
    return shape;
}

constexpr CDrawPaint kNone{};
constexpr CDrawPaint kInterface{DRAW_PAINT_INTERFACE, 0};

/// One point of the canopy: u gives the depth below the top by density, a second draw x.
CDrawPoint DrawPoint(const std::string& density, CScienceRandom& random) {
    const double depth = VegCanopyDepth(density, random.Next());
    const int y = 20 + static_cast<int>(depth);
    const int x = 5 + static_cast<int>(60 * random.Next());
    return {x, y};
}

}  // namespace

bool VegCanopyRegion(const std::string& shape, CDrawShape& region) {
    if (shape == "ROUND") {
        region = Box(DRAW_ELLIPSE, 5, 20, 65, 90, kNone, kNone);
    } else if (shape == "RECT") {
        region = Box(DRAW_ROUND_RECT, 5, 20, 65, 90, kNone, kNone);
        region.corner = 10;
    } else if (shape == "TRI") {
        region = Polygon({{38, 20}, {32, 20}, {5, 90}, {65, 90}});
    } else if (shape == "INV_TRI") {
        region = Polygon({{38, 90}, {32, 90}, {5, 20}, {65, 20}});
    } else if (shape == "DIAMOND") {
        region = Polygon({{38, 90}, {32, 90}, {5, 55}, {32, 20}, {38, 20}, {65, 55}});
    } else {
        return false;
    }
    return true;
}

double VegCanopyDepth(const std::string& density, double u) {
    if (density == "TOP") return 70 * u * u * u;
    if (density == "TOWARD_TOP") return 70 * u * u;
    if (density == "UNIFORM") return 70 * u;
    if (density == "TOWARD_BOTTOM") return 70 * (1 - u * u);
    if (density == "BOTTOM") return 70 * (1 - u * u * u);
    return -1;
}

int VegGraphicDrawing(const std::string& shape, const std::string& density, CScienceRandom& random,
                      CDrawing& drawing) {
    CDrawShape region;
    if (!VegCanopyRegion(shape, region)) {
        AppMessageBox("MB_BAD_CANOPY_SHAPE", "FnVegGraphic()", "", 0, 0);
        return -1;
    }
    if (VegCanopyDepth(density, 0) < 0) {
        AppMessageBox("MB_BAD_CANOPY_DENS_DIST", "", "", 0, 0);
        return -1;
    }
    drawing = CDrawing{100, 250, {}};
    drawing.shapes.push_back(Box(DRAW_RECT, 0, 0, 100, 250, kNone, kInterface));
    drawing.shapes.push_back(Box(DRAW_RECT, 0, 10, 70, 90, kInterface, {DRAW_PAINT_COLOUR, kCyan}));
    drawing.shapes.push_back(region);
    for (int i = 0; i < kPoints; ++i) {
        const CDrawPoint p = DrawPoint(density, random);
        if (!region.Contains(p.x, p.y)) continue;
        const int lean = static_cast<int>((p.x - 35) * 0.1);  // away from the centre line
        CDrawShape stem;
        stem.kind = DRAW_LINE;
        stem.points = {p, {p.x + lean, p.y - 3}};
        stem.pen = {DRAW_PAINT_DEVICE, 0};
        drawing.shapes.push_back(stem);
    }
    for (int i = 0; i < kPoints; ++i) {
        const CDrawPoint p = DrawPoint(density, random);
        if (region.Contains(p.x, p.y))
            drawing.shapes.push_back(
                Box(DRAW_RECT, p.x - 2, p.y - 2, p.x + 2, p.y + 2, kInterface, {DRAW_PAINT_COLOUR, kGreen}));
    }
    return 1;
}

int FnVegGraphic(CAttr*, CSubObj* tool) {
    CAttr* shapes = GetParam("CANOPY_SHAPE_BY_DATE_2", tool);
    auto* graphic = dynamic_cast<CBitAttr*>(GetOutputParam("VEG_GRAPHIC"));
    if (!shapes || !graphic) return -1;
    // The trigger is a row of the canopy description, whose current row is the table's.
    const int row = std::clamp(shapes->GetCurIndex(0), 0, std::max(shapes->GetCount() - 1, 0));
    const std::string shape = GetParamStr("CANOPY_SHAPE_BY_DATE_2", tool, row);
    const std::string density = GetParamStr("CANOPY_DENS_DIST_BY_DATE_2", tool, row);
    CDrawing drawing;
    const int result = VegGraphicDrawing(shape, density, VegetationState::Get().random, drawing);
    if (result < 0) {
        graphic->ClearDrawing();  // no stale picture
    } else {
        graphic->SetDrawing(drawing);
        graphic->SetCurrent(1);
    }
    graphic->Changed(CHANGED_VALUE);
    return result;
}
