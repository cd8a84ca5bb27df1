// The regions of drawing shapes: whether a pixel's centre lies inside a box, an ellipse, a
// rounded box or an even-odd polygon.
#include "framework/catalog/drawing.h"

#include <algorithm>

namespace {

/// The pixel's centre inside the ellipse of the box (left, top)-(right, bottom).
bool InEllipse(double cx, double cy, int left, int top, int right, int bottom) {
    const double a = (right - left) / 2.0, b = (bottom - top) / 2.0;
    if (a <= 0 || b <= 0) return false;
    const double dx = (cx - (left + right) / 2.0) / a, dy = (cy - (top + bottom) / 2.0) / b;
    return dx * dx + dy * dy <= 1.0;
}

bool InRoundRect(double cx, double cy, int left, int top, int right, int bottom, int corner) {
    const double r = std::min({corner / 2.0, (right - left) / 2.0, (bottom - top) / 2.0});
    if (r <= 0) return true;
    // Outside the corner squares the box decides; inside one, its quarter ellipse does.
    const double nearX = cx < left + r ? left + r : cx > right - r ? right - r : cx;
    const double nearY = cy < top + r ? top + r : cy > bottom - r ? bottom - r : cy;
    const double dx = cx - nearX, dy = cy - nearY;
    return dx * dx + dy * dy <= r * r;
}

bool InPolygon(double cx, double cy, const std::vector<CDrawPoint>& points) {
    bool inside = false;
    const size_t n = points.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const CDrawPoint& a = points[i];
        const CDrawPoint& b = points[j];
        if ((a.y > cy) != (b.y > cy) && cx < a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y))
            inside = !inside;
    }
    return inside;
}

}  // namespace

bool CDrawShape::Contains(int x, int y) const {
    const double cx = x + 0.5, cy = y + 0.5;
    if (kind == DRAW_POLYGON) return points.size() >= 3 && InPolygon(cx, cy, points);
    if (kind == DRAW_LINE || points.size() < 2) return false;
    const int left = points[0].x, top = points[0].y, right = points[1].x, bottom = points[1].y;
    if (cx < left || cx > right || cy < top || cy > bottom) return false;
    if (kind == DRAW_ELLIPSE) return InEllipse(cx, cy, left, top, right, bottom);
    if (kind == DRAW_ROUND_RECT) return InRoundRect(cx, cy, left, top, right, bottom, corner);
    return true;
}
