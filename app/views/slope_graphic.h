// The slope graphic's window-free half: the profile read from its SLOPE object, the geometry
// from the font size and the visual's span, the scales and tick steps, the band polygons and
// the pieces of each layer cut at the breaks, hit tests and piece selection, break snapping,
// and the add and erase commands that execute a layer break command. The window derives from
// it, draws the polygons as regions and supplies the window operations.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "app/views/grid.h"
#include "app/views/visual_base.h"

class CAttr;
class CSubObj;

/// Commands of the graphic's buttons, its View-menu switches and its copy item.
enum GraphicCommand : unsigned {
    CMD_ADD_BREAK = 300,
    CMD_ERASE_BREAK = 400,
    CMD_AVERAGE_SLOPE_LINE = 3334,
    CMD_COMPOSITE_SEGMENTS = 3336,
};

/// 0 erasing breaks, 1 adding breaks, 2 normal.
enum GraphicMode : int { MODE_ERASE = 0, MODE_ADD = 1, MODE_NORMAL = 2 };

/// The layers in the order of the graphic's pictures.
enum GraphicLayer : int { LAYER_HYDRAULIC, LAYER_MANAGEMENT, LAYER_SOIL, LAYER_SEGMENTS, LAYER_TOPOGRAPHY };
inline constexpr int kGraphicLayers = 5;

struct GraphicPoint {
    int x = 0, y = 0;
    bool operator==(const GraphicPoint&) const = default;
};
using GraphicPolygon = std::vector<GraphicPoint>;

/// Whether the pixel at the point lies inside the polygon by the odd-even rule (its centre).
bool PolygonContains(const GraphicPolygon& polygon, int x, int y);
/// The polygon moved by dx, dy.
GraphicPolygon Shifted(const GraphicPolygon& polygon, int dx, int dy);

/// The fixed places of a graphic: from the font size F, the line height H, the cell width C, the
/// grid origin, the visual's span and the window's width. x0 is 7F, or more where the band
/// names left of it (labelWidth pixels wide at most) would not fit.
struct GraphicGeometry {
    int band = 0;        ///< F + 4
    int x0 = 0, y0 = 0;  ///< 7F; H + 20 + 3F + 14
    int rightEnd = 0;    ///< W - 40
    int bottomLine = 0;  ///< B - 2F - 10
    int width = 0, height = 0;
    int captionBottom = 0;  ///< H + 20
    int fullWidth = 0;      ///< W
    int bottom = 0;         ///< B
    CellRect addButton, eraseButton;
};
GraphicGeometry GraphicGeometryOf(int fontSize, int lineHeight, int cellWidth, int gridLeft, int gridTop, int colsRes,
                                  int rowsRes, int windowWidth, int labelWidth = 0);

/// One scale's ticks: the value between two ticks (display unit), its pixels, the intervals.
struct TickStep {
    double step = 0;
    double pixels = 0;
    int count = 0;
};
/// Value i of the 36 values 1e-6, 2e-6, 5e-6 ... 200000, 500000.
double TickSeriesValue(int index);
/// The first value from the first index whose pixel length divides the length into minCount to
/// maxCount whole intervals; the last value when none does.
TickStep ChooseTickStep(double pixelsPerUnit, int length, int first, int minCount, int maxCount);
/// Six significant digits, as "%.6g" gives them, without the process locale.
std::string TickLabel(double value);

/// The profile's lengths in feet, read without recording a dependency.
struct SlopeProfile {
    double length = 0;  ///< SLOPE_HORIZ
    double drop = 0;    ///< SLOPE_VERT
    std::vector<double> segHoriz, segVert;  ///< cumulative per segment
    /// Cumulative horizontal ends of each row of a layer, by GraphicLayer (the hydraulic
    /// layer's entries are the flow paths' positions).
    std::array<std::vector<double>, kGraphicLayers> ends;
};
/// Reads the profile of a SLOPE object; false without one.
bool ReadSlopeProfile(CSubObj* slope, SlopeProfile& profile);

/// The layer's index parameter (the hydraulic layer's is NUM_FLOW_PATHS) and horizontal one.
const char* LayerIndexName(int layer);
const char* LayerHorizName(int layer);
/// The layer whose index parameter has the name; -1 for none of the four that can be hit.
int LayerOfIndexName(const std::string& name);

class CGraphic : public CVisualBase {
public:
    struct Piece {
        CellRect rect;  ///< the strip of the piece, cut by the layer's region
    };

    CGraphic();
    ~CGraphic() override;

    /// The attribute, the preference, the view, the window's width and the widest band name:
    /// the geometry, the owner as the profile, the first management piece selected.
    void Create(CAttr* attr, CVisualPref* pref, CAttrView* view, int windowWidth, int labelWidth = 0);

    /// Width and height commands are not offered; everything else as any visual.
    unsigned MenuFlags(unsigned id, const CVisualPref* pref, CAttr* attr) override;
    /// The standard menu and "&Copy bitmap".
    void CreateMenu(CMenu& menu) override;
    using CVisualBase::CreateMenu;
    /// 300, 400, 3334, 3336 and 1733, then the standard commands; false for others.
    bool OnGraphicCommand(unsigned id);

    /// The paint's computations: layers sized, scales, regions, pieces; false when no profile
    /// can be drawn (no current layer, no profile or a length of 0).
    bool Layout();

    /// The piece under the point selected (management, soil, topography, segments in turn);
    /// false when none is hit.
    bool HitTest(int x, int y);
    /// Makes the parameter current at the row; a layer index parameter (or a parameter
    /// dimensioned by one) makes that layer the current one, at the row.
    void SelectPiece(CAttr* attr, int row, int column);
    /// Left button down: breaks are added or erased where a piece is hit; false when the point
    /// is in the segment band or hits nothing.
    bool LeftButtonDown(int x, int y);
    /// Double click: the piece selected, a soil or management piece's object opened.
    void DoubleClick(int x, int y);
    /// Escape or the loss of focus.
    void ResetMode() { m_mode = MODE_NORMAL; }

    /// Splits the current layer's selected row at x: one break command.
    void AddBreak(int x);
    /// Erases the break at the left (or right) end of the selected piece when x lies within
    /// 15 pixels of it: one break command.
    void EraseBreak(int x);
    /// The position a break at x snaps to: a management or soil break within 2 % of the
    /// length, a topography break within it winning; false for none.
    bool SnapBreak(int x, const std::string& horizName, double& position);

    /// The buttons' states after a layout: add, erase.
    bool AddEnabled() const { return m_addEnabled; }
    bool EraseEnabled() const { return m_eraseEnabled; }

    int Mode() const { return m_mode; }
    CSubObj* Profile() const { return m_object; }
    CAttr* CurrentLayer() const { return m_currentLayer; }
    /// The layer of the current layer parameter; -1 for none.
    int CurrentLayerKind() const;
    const GraphicGeometry& Geometry() const { return m_geometry; }
    const SlopeProfile& ProfileValues() const { return m_profile; }
    double XScale() const { return m_xScale; }
    double YScale() const { return m_yScale; }
    const TickStep& DistanceTicks() const { return m_distance; }
    const TickStep& DepthTicks() const { return m_depth; }
    /// The display unit of the graphic's lengths.
    const std::string& DisplayUnit() const { return m_displayUnit; }
    bool AverageLine() const { return m_averageLine; }
    bool CompositeSegments() const { return m_composite; }
    /// The surface line, and each layer's band polygon.
    const GraphicPolygon& Surface() const { return m_surface; }
    const GraphicPolygon& Band(int layer) const { return m_bands[layer]; }
    const std::vector<Piece>& Pieces(int layer) const { return m_pieces[layer]; }
    /// The x of a cumulative length.
    int XOf(double feet) const { return m_geometry.x0 + static_cast<int>(m_xScale * feet); }
    /// Whether the point lies in the layer's piece at the row.
    bool PieceContains(int layer, int row, int x, int y) const;
    /// The piece of the current layer at its current row (limited to the last); -1 for none.
    int SelectedRow() const;

    // Window operations; nothing without a window.
    virtual void TakeFocus() {}
    virtual void UpdateButtons() {}
    virtual void RepaintNow() { DoInvalidate(nullptr, 0); }
    virtual void CopyBitmap() {}

protected:
    /// The y of the bottom of the pieces' strips.
    int StripBottom() const;

private:
    void CalcScale();
    void BuildRegions();
    void PlaceBreaks();
    void SetButtonStates();
    /// The horizontal parameter of the current layer; the message when it cannot be had.
    CAttr* HorizAttrOfCurrent();
    int SegmentCount() const;

    int m_mode = MODE_NORMAL;
    CSubObj* m_object = nullptr;
    GraphicGeometry m_geometry;
    SlopeProfile m_profile;
    TickStep m_distance, m_depth;
    double m_xScale = 1.0, m_yScale = 1.0;
    CAttr* m_currentLayer = nullptr;
    bool m_averageLine = false;
    bool m_composite = false;
    bool m_addEnabled = false, m_eraseEnabled = false;
    std::string m_displayUnit;
    GraphicPolygon m_surface;
    std::array<GraphicPolygon, kGraphicLayers> m_bands;
    std::array<std::vector<Piece>, kGraphicLayers> m_pieces;
};

/// The graphic's fill of a soil or management row: the object that the row's pointer names,
/// whose graphic parameter holds the swatch; null when the row names none.
CSubObj* LayerRowObject(CSubObj* slope, int layer, int row);
