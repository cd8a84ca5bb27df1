// The slope graphic's window-free half: profile, geometry, scales, bands, pieces, hit tests
// and the break commands.
#include "app/views/slope_graphic.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/views/attr_view.h"
#include "app/views/view_services.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/menu.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/units.h"
#include "framework/core/cmd_break_layer.h"
#include "framework/core/file_sys.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/visual_pref.h"
#include "framework/database/accesses.h"
#include "science/common/constants.h"

namespace {

/// GetParamEx's flags: found or created when listed, bound.
constexpr int kLookup = 3;
/// Open the named object, reusing an open one, and show it in its view.
constexpr int kOpenAndShow = FO_REUSE | FO_SHOW;
/// A click this close to a piece's end erases that break.
constexpr int kEraseReach = 15;
/// The strips of the pieces reach at least this far down.
constexpr int kStripBottom = 400;

// Both name tables are indexed by GraphicLayer, so their order must follow that enum: entry 2 is
// the soil layer in each. A new layer needs an entry at the same place in both.
constexpr const char* kIndexNames[kGraphicLayers] = {"NUM_FLOW_PATHS", "MAN_LAYER", "SOIL_LAYER", "SEGMENT",
                                                     "TOPO_LAYER"};
constexpr const char* kHorizNames[kGraphicLayers] = {"FLOW_PATH_HORIZ", "MAN_HORIZ", "SOIL_HORIZ", "SEG_HORIZ",
                                                     "TOPO_HORIZ"};

/// The parameters whose access level decides the buttons.
constexpr const char* kEditedParams[] = {"MAN_HORIZ", "TOPO_HORIZ", "SOIL_HORIZ", "MAN_PTR", "SOIL_PTR"};

// A null object gives null here, so callers can pass an owner that was never set and test only the
// result.
CAttr* Param(const char* name, CSubObj* object) { return object ? GetParamEx(name, object, kLookup) : nullptr; }

// The running total at each row, which is the row's end measured from the top of the profile. A
// missing parameter gives an empty list, the same as one without rows.
std::vector<double> CumulativeValues(CAttr* attr) {
    std::vector<double> values;
    if (!attr) return values;
    for (int i = 0, n = attr->GetCount(); i < n; ++i) values.push_back(attr->GetFloat(i, 0, kVariantCumulative, ""));
    return values;
}

// Reads the rows as they stand, for the flow paths, whose entries are already positions and must
// not be summed.
std::vector<double> PlainValues(CAttr* attr) {
    std::vector<double> values;
    if (!attr) return values;
    for (int i = 0, n = attr->GetCount(); i < n; ++i) values.push_back(attr->GetFloat(i, 0, kVariantInterval, ""));
    return values;
}

/// The unit the profile's lengths are read in.
constexpr const char* kProfileUnit = "U_FOOT";

// A unit counts as a length when the catalog knows it and it shares the foot's dimension; an
// unknown name is refused, which makes CalcScale fall back to another unit.
bool IsLengthUnit(const std::string& unit) {
    const CUnit* given = Units().Find(unit);
    const CUnit* foot = Units().Find(kProfileUnit);
    return given && foot && given->dimension == foot->dimension;
}

// The tolerance is relative to a, with a floor of 1e-9 for values below 1: at 200 feet two
// positions are the same within 2e-7.
bool SameLength(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a)); }

}  // namespace

// Counts the edges crossed by a horizontal ray from the pixel's centre. The half pixel keeps the
// ray off the whole-numbered vertices, so no corner is counted twice.
bool PolygonContains(const GraphicPolygon& polygon, int x, int y) {
    const double px = x + 0.5, py = y + 0.5;
    bool inside = false;
    // With an empty polygon j wraps around, but the loop body never runs and the answer is false.
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const GraphicPoint& a = polygon[i];
        const GraphicPoint& b = polygon[j];
        // The first test passes only edges whose ends lie on different sides of the ray, so the
        // division by b.y - a.y is never by zero.
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / double(b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

GraphicPolygon Shifted(const GraphicPolygon& polygon, int dx, int dy) {
    GraphicPolygon moved = polygon;
    for (GraphicPoint& p : moved) {
        p.x += dx;
        p.y += dy;
    }
    return moved;
}

GraphicGeometry GraphicGeometryOf(int fontSize, int lineHeight, int cellWidth, int gridLeft, int gridTop, int colsRes,
                                  int rowsRes, int windowWidth, int labelWidth) {
    const int F = fontSize, H = lineHeight;
    GraphicGeometry g;
    g.captionBottom = H + 20;
    g.fullWidth = colsRes * cellWidth + gridLeft;
    g.bottom = rowsRes * H + gridTop;
    g.band = F + 4;
    // The band names end 5 pixels left of x0 and keep 2 pixels from the window's edge.
    g.x0 = std::max(7 * F, labelWidth + 7);
    // Leaves room for the three bands stacked above the surface's start: y0 - 3(F + 4) is H + 22,
    // so the top band begins 2 pixels below captionBottom.
    g.y0 = H + 20 + 3 * F + 14;
    g.rightEnd = g.fullWidth - 40;
    g.bottomLine = g.bottom - 2 * F - 10;
    // Width and height come out zero or negative when the visual's span is small; nothing is
    // clamped here, and Layout refuses to draw such a geometry.
    g.width = g.rightEnd - g.x0;
    g.height = g.bottomLine - g.y0;
    // Each button is 1.2 cells wide in whole pixels, the two side by side ending 40 pixels before
    // the window's right edge. With H = 16, t is 36 - 19 = 17 and the buttons end at 35, just
    // above captionBottom.
    const int e = cellWidth * 12 / 10;
    const int r = windowWidth - 2 * e - 40;
    const int t = H + 20 - H * 12 / 10;
    g.addButton = {r, t, r + e, t + H + 2};
    g.eraseButton = {r + e, t, r + 2 * e, t + H + 2};
    return g;
}

// The remainder picks the mantissa and the quotient the power of ten: index 22 gives 2 * 10^(7 -
// 6) = 20, and index 35 gives 500000.
double TickSeriesValue(int index) {
    static constexpr double kMantissa[3] = {1, 2, 5};
    return kMantissa[index % 3] * std::pow(10.0, index / 3 - 6);
}

// Steps are tried in rising order, so the first that fits is the finest allowed. At 3 pixels per
// unit over 600 pixels with 2 to 10 intervals, step 10 gives 20 intervals and is passed over; step
// 20 gives 60 pixels and 10 intervals and is taken.
TickStep ChooseTickStep(double pixelsPerUnit, int length, int first, int minCount, int maxCount) {
    constexpr int kSeries = 36;
    TickStep step;
    for (int i = first; i < kSeries; ++i) {
        step.step = TickSeriesValue(i);
        step.pixels = step.step * pixelsPerUnit;
        // The count stops just past the most that fit: a step far below a pixel neither
        // overflows nor has the labels drawn without end.
        const double intervals = step.pixels > 0 ? length / step.pixels : 0;
        // The comparison is made in double before the cast, because converting a value too large
        // for an int is undefined.
        step.count = intervals < maxCount + 1 ? static_cast<int>(intervals) : maxCount + 1;
        if (step.count >= minCount && step.count <= maxCount) return step;
    }
    // When no step fits, the count may lie outside the requested range, as low as 0 or as high as
    // maxCount + 1, so a caller cannot take it as proof of a usable scale.
    return step;
}

// to_chars writes no terminating zero, so the string is built from the range it returns. Small
// steps come out in exponent form, 0.000001 as "1e-06".
std::string TickLabel(double value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return error == std::errc() ? std::string(text, end) : std::string();
}

// The layer is not checked in either function: the -1 of CurrentLayerKind must be sorted out
// before the call.
const char* LayerIndexName(int layer) { return kIndexNames[layer]; }
const char* LayerHorizName(int layer) { return kHorizNames[layer]; }

// The hydraulic layer is left out on purpose of the search: NUM_FLOW_PATHS gives -1, so
// SelectPiece never makes it the current layer.
int LayerOfIndexName(const std::string& name) {
    for (int layer : {LAYER_MANAGEMENT, LAYER_SOIL, LAYER_SEGMENTS, LAYER_TOPOGRAPHY})
        if (name == kIndexNames[layer]) return layer;
    return -1;
}

bool ReadSlopeProfile(CSubObj* slope, SlopeProfile& profile) {
    // Cleared first, so that a failed read leaves an empty profile instead of the previous one's
    // values. Only a missing SLOPE_HORIZ fails; other missing parameters leave zeros or empty
    // lists.
    profile = SlopeProfile();
    CAttr* length = Param("SLOPE_HORIZ", slope);
    if (!length) return false;
    profile.length = length->GetFloat(0, 0, kVariantInterval, "");
    if (CAttr* drop = Param("SLOPE_VERT", slope)) profile.drop = drop->GetFloat(0, 0, kVariantInterval, "");
    profile.segHoriz = CumulativeValues(Param("SEG_HORIZ", slope));
    profile.segVert = CumulativeValues(Param("SEG_VERT", slope));
    // BuildRegions walks both lists with one index, so they must be equally long. Missing depths
    // repeat the last total, which draws a level tail: three lengths with depths 2, 5 become 2, 5,
    // 5.
    profile.segVert.resize(profile.segHoriz.size(), profile.segVert.empty() ? 0.0 : profile.segVert.back());
    for (int layer : {LAYER_MANAGEMENT, LAYER_SOIL, LAYER_SEGMENTS, LAYER_TOPOGRAPHY})
        profile.ends[layer] = CumulativeValues(Param(kHorizNames[layer], slope));
    // The flow paths are read only when this lookup, with its extra 0x80 bit, finds
    // NUM_FLOW_PATHS; otherwise the hydraulic layer has no entries and gets no pieces.
    if (GetParamEx("NUM_FLOW_PATHS", slope, 0x80 | kLookup))
        profile.ends[LAYER_HYDRAULIC] = PlainValues(Param("FLOW_PATH_HORIZ", slope));
    return true;
}

// Only soil and management rows point to objects; for other layers, and for a row outside the
// pointer parameter, the result is null.
CSubObj* LayerRowObject(CSubObj* slope, int layer, int row) {
    const char* pointer = layer == LAYER_SOIL ? "SOIL_PTR" : layer == LAYER_MANAGEMENT ? "MAN_PTR" : nullptr;
    CAttr* attr = pointer ? Param(pointer, slope) : nullptr;
    return attr && row >= 0 && row < attr->GetCount() ? attr->GetObj(row) : nullptr;
}

CGraphic::CGraphic() = default;
CGraphic::~CGraphic() = default;

void CGraphic::Create(CAttr* attr, CVisualPref* pref, CAttrView* view, int windowWidth, int labelWidth) {
    m_attr = attr;
    m_pref = pref;
    m_view = view;
    m_object = attr ? attr->GetOwnerObj() : nullptr;
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    CPreferences* prefs = CurrentPreferences();
    // Without preferences the font size is taken as 8; without a visual preference the span is 0
    // cells.
    m_geometry = GraphicGeometryOf(prefs ? prefs->fontSize : 8, metrics.lineHeight, metrics.cellWidth,
                                   metrics.gridLeft, metrics.gridTop, pref ? pref->ColsRes : 0,
                                   pref ? pref->RowsRes : 0, windowWidth, labelWidth);
    if (attr) LinkAttr(attr);
    // This gives the graphic its first current layer. Where the owner has no MAN_LAYER, none is
    // set and Layout draws nothing until SelectPiece is given a layer's parameter.
    if (CAttr* management = m_object ? m_object->GetAttr("MAN_LAYER", GA_BOUND | GA_QUIET) : nullptr)
        SelectPiece(management, management->GetCurIndex(0), -1);
}

unsigned CGraphic::MenuFlags(unsigned id, const CVisualPref* pref, CAttr* attr) {
    // Withholds the widths up to 4 cells and the heights up to 7; larger sizes are left to the
    // base class to decide.
    if ((id >= CMD_WIDTH_CELLS_0 && id <= CMD_WIDTH_CELLS_0 + 4) || (id >= CMD_HEIGHT_CELLS_0 && id <= CMD_HEIGHT_CELLS_0 + 7))
        return kMenuNotOffered;
    return CVisualBase::MenuFlags(id, pref, attr);
}

void CGraphic::CreateMenu(CMenu& menu) {
    CVisualBase::CreateMenu(menu);
    menu.AppendItem(CMD_COPY_BITMAP, "&Copy bitmap", 0);
}

// Add and erase share m_mode, so turning one on turns the other off, and choosing the active one
// again returns to normal. Ids not handled here go on to OnCommand, whose answer is returned.
bool CGraphic::OnGraphicCommand(unsigned id) {
    switch (id) {
    case CMD_ADD_BREAK:
        TakeFocus();
        m_mode = m_mode == MODE_ADD ? MODE_NORMAL : MODE_ADD;
        return true;
    case CMD_ERASE_BREAK:
        TakeFocus();
        m_mode = m_mode == MODE_ERASE ? MODE_NORMAL : MODE_ERASE;
        return true;
    case CMD_AVERAGE_SLOPE_LINE:
        m_averageLine = !m_averageLine;
        RepaintNow();
        return true;
    case CMD_COMPOSITE_SEGMENTS:
        m_composite = !m_composite;
        // Leaving composite mode with the segment layer current moves the selection to the first
        // management piece.
        if (!m_composite && CurrentLayerKind() == LAYER_SEGMENTS)
            if (CAttr* management = m_object ? m_object->GetAttr("MAN_LAYER", GA_BOUND | GA_QUIET) : nullptr)
                SelectPiece(management, 0, -1);
        RepaintNow();
        return true;
    case CMD_COPY_BITMAP:
        CopyBitmap();
        return true;
    default:
        return OnCommand(id);
    }
}

int CGraphic::CurrentLayerKind() const {
    return m_currentLayer ? LayerOfIndexName(m_currentLayer->GetName()) : -1;
}

// The row count comes from the profile last read by Layout, while the current index lives in the
// parameter and may be beyond it after rows were removed: index 5 with 3 rows gives row 2.
int CGraphic::SelectedRow() const {
    const int layer = CurrentLayerKind();
    if (layer < 0) return -1;
    const int rows = static_cast<int>(m_profile.ends[layer].size());
    if (rows == 0) return -1;
    return std::clamp(m_currentLayer->GetCurIndex(0), 0, rows - 1);
}

int CGraphic::SegmentCount() const { return static_cast<int>(m_profile.segHoriz.size()); }

int CGraphic::StripBottom() const { return std::max(kStripBottom, m_geometry.bottom); }

// Rereads the profile and recomputes everything drawn or hit. The order matters: the pieces must
// be sized before PlaceBreaks writes into them, and the scales set before BuildRegions and
// PlaceBreaks use them.
bool CGraphic::Layout() {
    // A profile without length, or a graphic too small for a drawing area, draws nothing.
    if (!m_currentLayer || !ReadSlopeProfile(m_object, m_profile) || m_profile.length <= kZeroBelow ||
        m_geometry.width <= 0 || m_geometry.height <= 0) {
        // Emptied so that hit tests and painting do not work on the shapes of an earlier layout.
        m_surface.clear();
        for (auto& band : m_bands) band.clear();
        for (auto& pieces : m_pieces) pieces.clear();
        SetButtonStates();
        return false;
    }
    for (int layer = 0; layer < kGraphicLayers; ++layer) m_pieces[layer].resize(m_profile.ends[layer].size());
    CalcScale();
    BuildRegions();
    PlaceBreaks();
    SetButtonStates();
    return true;
}

void CGraphic::CalcScale() {
    // Rises and falls are summed separately, and the larger sum sets the vertical extent. Depths
    // of 10, 4, 12 have steps of +10, -6, +8, so rise is 18, fall is 6 and the extent is 18, at
    // least as deep as any point.
    double rise = 0, fall = 0, previous = 0;
    for (double cumulative : m_profile.segVert) {
        const double step = cumulative - previous;
        previous = cumulative;
        if (step > 0) rise += step;
        else fall -= step;
    }
    const double extent = std::max(rise, fall);
    // The profile takes nine tenths of the drawing width: 720 pixels for 150 feet give 4.32 pixels
    // per foot. The division relies on Layout having refused a length near 0.
    m_xScale = 0.9 * m_geometry.width / m_profile.length;
    // A level profile has no vertical extent: it is drawn at the horizontal scale, a level line.
    m_yScale = extent > kZeroBelow ? 0.8 * m_geometry.height / extent : m_xScale;
    // The graphic's parameter holds the profile's lengths: without a length unit of its own
    // it shows them in feet, their catalog unit.
    std::string catalogUnit = m_attr ? m_attr->GetCatalogUnit() : std::string();
    if (!IsLengthUnit(catalogUnit)) catalogUnit = kProfileUnit;
    m_displayUnit = m_attr ? m_attr->GetTemplateUnit() : std::string();
    if (!IsLengthUnit(m_displayUnit)) m_displayUnit = catalogUnit;
    // The scale is passed as if it were a length in display units, which turns pixels per foot
    // into pixels per display unit: 3 pixels per foot become about 9.84 per metre.
    const double xUnit = UnitConvertValue(m_xScale, m_displayUnit.c_str(), catalogUnit.c_str());
    const double yUnit = UnitConvertValue(m_yScale, m_displayUnit.c_str(), catalogUnit.c_str());
    // The depth scale gets 2 to 4 intervals; the distance scale gets 2 to 10 and starts its search
    // at index 3, a step of 0.00001.
    m_depth = ChooseTickStep(yUnit, m_geometry.height, 0, 2, 4);
    m_distance = ChooseTickStep(xUnit, m_geometry.width, 3, 2, 10);
}

void CGraphic::BuildRegions() {
    const GraphicGeometry& g = m_geometry;
    // The line starts at the profile's top and has one point more than there are segments. Without
    // segments the bands have no area and cannot be hit.
    m_surface.assign(1, {g.x0, g.y0});
    for (size_t k = 0; k < m_profile.segHoriz.size(); ++k)
        m_surface.push_back({g.x0 + static_cast<int>(m_xScale * m_profile.segHoriz[k]),
                             g.y0 + static_cast<int>(m_yScale * m_profile.segVert[k])});
    // The polygon follows the surface forwards, then returns along the same points raised by one
    // band, which closes it as a strip of even vertical thickness.
    GraphicPolygon band = m_surface;
    for (auto it = m_surface.rbegin(); it != m_surface.rend(); ++it) band.push_back({it->x, it->y - g.band});
    // Stacked from the surface up: topography, soil, management, with the segments just below the
    // line. With a band of 12 pixels the management band lies 24 to 36 pixels above the surface.
    m_bands[LAYER_TOPOGRAPHY] = band;
    m_bands[LAYER_SOIL] = Shifted(band, 0, -g.band);
    m_bands[LAYER_MANAGEMENT] = Shifted(band, 0, -2 * g.band);
    m_bands[LAYER_SEGMENTS] = Shifted(band, 0, g.band);
    m_bands[LAYER_HYDRAULIC] = band;
}

// Each piece is a tall strip from the previous row's end to its own, and PieceContains cuts it to
// the slanted band. With x0 = 56 and 4 pixels per foot, ends at 50 and 150 give strips 56 to 256
// and 256 to 656.
void CGraphic::PlaceBreaks() {
    const int bottom = StripBottom();
    for (int layer : {LAYER_TOPOGRAPHY, LAYER_SOIL, LAYER_MANAGEMENT, LAYER_SEGMENTS}) {
        const std::vector<double>& ends = m_profile.ends[layer];
        for (size_t i = 0; i < ends.size(); ++i)
            m_pieces[layer][i].rect = {XOf(i == 0 ? 0.0 : ends[i - 1]), 0, XOf(ends[i]), bottom};
    }
    const std::vector<double>& paths = m_profile.ends[LAYER_HYDRAULIC];
    for (size_t i = 0; i < paths.size(); ++i) {
        // A flow path is a position, not a stretch, so its strip is a fixed 11 pixels around that
        // x.
        const int x = m_geometry.x0 + static_cast<int>(m_xScale * paths[i]);
        m_pieces[LAYER_HYDRAULIC][i].rect = {x - 7, 0, x + 4, bottom};
    }
}

void CGraphic::SetButtonStates() {
    // Editing needs the parameter itself to be editable and an access level of at least 2 for all
    // five parameters, since a single lower one disables both buttons.
    bool editable = m_attr && m_attr->CanUserEdit();
    for (const char* name : kEditedParams)
        if (AccessLevelOf(name, 0) < 2) editable = false;
    m_addEnabled = editable;
    // SegmentCount reads the last profile, so Layout calls this after reading it.
    m_eraseEnabled = editable && SegmentCount() > 1;
}

bool CGraphic::PieceContains(int layer, int row, int x, int y) const {
    if (row < 0 || row >= static_cast<int>(m_pieces[layer].size())) return false;
    const CellRect& r = m_pieces[layer][row].rect;
    // Right and bottom edges are excluded, so a pixel on a shared break belongs to the piece on
    // its right alone.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom && PolygonContains(m_bands[layer], x, y);
}

// Lays out first so that the test uses current values; a successful Layout also means m_object is
// not null.
bool CGraphic::HitTest(int x, int y) {
    if (!Layout()) return false;
    for (int layer : {LAYER_MANAGEMENT, LAYER_SOIL, LAYER_TOPOGRAPHY, LAYER_SEGMENTS}) {
        // The first band holding the point decides: when none of its pieces contains the point,
        // the later bands are not tried.
        if (!PolygonContains(m_bands[layer], x, y)) continue;
        CAttr* index = m_object->GetAttr(kIndexNames[layer], GA_BOUND);
        if (!index) return false;
        for (int row = 0; row < static_cast<int>(m_pieces[layer].size()); ++row)
            if (PieceContains(layer, row, x, y)) {
                SelectPiece(index, row, -1);
                return true;
            }
        return false;
    }
    return false;
}

// Works from the parameter's name, or from the index of its first dimension, so selecting a
// parameter dimensioned by SOIL_LAYER makes soil the current layer.
void CGraphic::SelectPiece(CAttr* attr, int row, int column) {
    if (!attr) return;
    if (m_view) m_view->SetCurrentVisual(attr, row, column);
    if (LayerOfIndexName(attr->GetName()) >= 0) {
        m_currentLayer = attr;
    } else if (!attr->Dims().IsFixed(0) && LayerOfIndexName(attr->Dims().Text(0)) >= 0) {
        if (CAttr* root = attr->Dims().Root(0)) m_currentLayer = root;
    }
    // The row goes to the layer's index parameter, not to attr. A parameter tied to no layer
    // leaves the current layer in place but still moves its row.
    if (m_currentLayer) m_currentLayer->SetCurIndex(row, 0, 0);
    DoInvalidate(nullptr, 0);
}

bool CGraphic::LeftButtonDown(int x, int y) {
    // The segment band is ruled out before HitTest, because HitTest would change the selection.
    // HitTest must succeed first for the other bands, since adding and erasing work on the row it
    // selects.
    if (!Layout() || PolygonContains(m_bands[LAYER_SEGMENTS], x, y) || !HitTest(x, y)) return false;
    switch (m_mode) {
    case MODE_ERASE: EraseBreak(x); break;
    case MODE_ADD: AddBreak(x); break;
    default: TakeFocus(); break;
    }
    return true;
}

void CGraphic::DoubleClick(int x, int y) {
    if (!HitTest(x, y)) return;
    const int layer = CurrentLayerKind();
    if (layer != LAYER_SOIL && layer != LAYER_MANAGEMENT) return;
    CAttr* pointer = Param(layer == LAYER_SOIL ? "SOIL_PTR" : "MAN_PTR", m_object);
    const int row = SelectedRow();
    if (!pointer || row < 0 || row >= pointer->GetCount()) return;
    const std::string name = pointer->GetStr(row);
    if (!name.empty() && m_attr->GetCore()) m_attr->GetCore()->FileSys().FileOpen(name.c_str(), kOpenAndShow, nullptr);
}

CAttr* CGraphic::HorizAttrOfCurrent() {
    const int layer = CurrentLayerKind();
    return layer < 0 ? nullptr : GetParamEx(kHorizNames[layer], m_object, kLookup);
}

bool CGraphic::SnapBreak(int x, const std::string& horizName, double& position) {
    // Snapping reaches 2 % of the length, 4 feet on a 200 foot profile. For a click at 98, a
    // topography break at 95 wins over a soil break at 100, although the soil break is closer.
    const double tolerance = 0.02 * m_profile.length;
    const double f = (x - m_geometry.x0) / m_xScale;
    // The inner break of the layers nearest to f within the tolerance, one distance for all.
    auto nearest = [&](std::initializer_list<int> layers, double& best) {
        bool found = false;
        // Starts afresh in each call, so the topography search is not narrowed by what the
        // management and soil search found.
        double distance = tolerance;
        for (int layer : layers) {
            if (horizName == kHorizNames[layer]) continue;
            const std::vector<double>& ends = m_profile.ends[layer];
            // The last end is skipped, since it is the end of the layer and not a break. On equal
            // distances the later candidate wins.
            for (size_t i = 0; i + 1 < ends.size(); ++i)
                if (std::fabs(ends[i] - f) <= distance) {
                    distance = std::fabs(ends[i] - f);
                    best = ends[i];
                    found = true;
                }
        }
        return found;
    };
    double best = 0;
    bool found = nearest({LAYER_MANAGEMENT, LAYER_SOIL}, best);
    // A topography break within the tolerance wins over a closer management or soil break.
    double topography = 0;
    if (nearest({LAYER_TOPOGRAPHY}, topography)) {
        best = topography;
        found = true;
    }
    // A refusal, here or for a position the layer already has below, makes AddBreak use the
    // unsnapped position under the pointer.
    if (!found || SameLength(best, 0)) return false;
    for (int layer = 0; layer < kGraphicLayers; ++layer)
        if (horizName == kHorizNames[layer])
            for (double end : m_profile.ends[layer])
                if (SameLength(end, best)) return false;
    position = best;
    return true;
}

void CGraphic::AddBreak(int x) {
    COrvixCore* core = m_attr ? m_attr->GetCore() : nullptr;
    if (!core || !m_currentLayer) return;
    BusyScope busy(core);
    CAttr* horiz = HorizAttrOfCurrent();
    const int row = SelectedRow();
    if (horiz && row >= 0) {
        // The row's limits are read from the parameter in feet, the same measure as the position,
        // which reverses XOf by taking off x0 and dividing by the scale.
        const double end = horiz->GetFloat(row, 0, kVariantCumulative, "");
        const double start = row == 0 ? 0.0 : horiz->GetFloat(row - 1, 0, kVariantCumulative, "");
        double position = 0;
        if (!SnapBreak(x, horiz->GetName(), position)) position = (x - m_geometry.x0) / m_xScale;
        // A break splits the row: a position on or beyond its ends would leave an empty row.
        if (position > start && position < end && !SameLength(position, start) && !SameLength(position, end))
            core->Commands().Execute(new CCmdBreakLayer(0, horiz, m_currentLayer, row, position, end));
    }
    // The command's changes may have taken the graphic out of its view.
    if (!m_attr) return;
    SelectPiece(m_currentLayer, m_currentLayer->GetCurIndex(0), -1);
    // Adding ends after one click, even when no break could be placed. Layout comes before
    // UpdateButtons because it is what recomputes the button states.
    m_mode = MODE_NORMAL;
    Layout();
    UpdateButtons();
    RepaintNow();
}

void CGraphic::EraseBreak(int x) {
    COrvixCore* core = m_attr ? m_attr->GetCore() : nullptr;
    if (!core || !m_currentLayer) return;
    BusyScope busy(core);
    CAttr* horiz = HorizAttrOfCurrent();
    const int row = SelectedRow();
    if (horiz && row >= 0) {
        const double end = horiz->GetFloat(row, 0, kVariantCumulative, "");
        const double value = horiz->GetFloat(row, 0, kVariantInterval, "");
        // Turns the row's start and end into pixels as XOf does: an end of 150 and an interval of
        // 100 at 4 pixels per foot with x0 = 56 give 256 and 656.
        const int left = static_cast<int>(m_xScale * (end - value) + m_geometry.x0);
        const int right = static_cast<int>(m_xScale * end + m_geometry.x0);
        const int last = horiz->GetCount() - 1;
        int erased = -1;
        // A break belongs to the row it ends, so the one at the left is row - 1. With the piece
        // from 256 to 656, x below 271 takes the left break and x above 641 the right. The outer
        // ends of the profile are not breaks, and in a piece under 30 pixels the left one is
        // preferred.
        if (x < left + kEraseReach && row > 0) erased = row - 1;
        else if (x > right - kEraseReach && row < last) erased = row;
        if (erased >= 0) {
            LinkAttr(horiz);
            LinkAttr(m_currentLayer);
            core->Commands().Execute(new CCmdBreakLayer(1, horiz, m_currentLayer, erased, 0, 0));
            // Set only when a break was erased: a click too far from either end leaves the erase
            // mode on for another try.
            m_mode = MODE_NORMAL;
        }
    }
    // As in AddBreak, the command may have detached the graphic, so its members are used again
    // only while m_attr is set.
    if (!m_attr) return;
    Layout();
    UpdateButtons();
    RepaintNow();
}
