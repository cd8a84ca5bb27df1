// A parameter explained rather than changed, without windows: the statistics of its values
// along the first dimension (count, sum, mean, sample standard deviation, variability,
// minimum and maximum with their entries) as the statistics display's texts, and the drawing
// of its place in the calculation web (its file, dimensions, spatial dependents, calculation
// function with its outputs and inputs, the functions that read it) as boxes, frames, texts and
// arrows, with the clicks that re-centre it. The windows install how they show both.
#pragma once
#include <string>
#include <vector>

#include "app/dialogs/about_texts.h"
#include "app/views/grid.h"

class CAttr;
class CSubObj;

/// The statistics of a series; the no-value (-1.0e8) entries are skipped.
struct SeriesStats {
    int count = 0;
    int nonZero = 0;
    double sum = 0;
    double mean;
    /// The sample standard deviation, 0 for one value; the no-value without values.
    double spread;
    /// The spread in percent of the mean; the no-value for a mean of about 0 or no spread.
    double percent;
    double minimum = 0, maximum = 0;
    int minIndex = 0, maxIndex = 0;
    SeriesStats();
};
SeriesStats ComputeSeriesStats(const std::vector<double>& values);

/// The statistics display's texts of the attribute's values along dimension 0 at its current
/// column; false (no display) without an attribute or for at most one value.
bool AttrStatsTexts(CAttr* attr, StatisticsTexts& texts);
/// Shows the statistics of the attribute through the installed window; nothing under
/// automation. Whether a display was shown.
bool AttrStats(CAttr* attr);
using StatisticsWindowFn = int (*)(const StatisticsTexts& texts);
void StatisticsSetWindow(StatisticsWindowFn window);

/// What a box of the context drawing stands for.
enum ContextTarget : int { CT_SELF = 0, CT_ATTR = 1, CT_FILE = 2, CT_FUNCTION = -1 };

struct ContextBox {
    ContextTarget target = CT_SELF;
    CAttr* attr = nullptr;
    CellRect rect;
};

/// One stroke of the drawing: a text centred on x with its top at y, a frame, or a line.
struct ContextStroke {
    enum Kind { TEXT, FRAME, LINE } kind = TEXT;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string text;
};

class CAttrContext {
public:
    /// The focus attribute: the core's context of the views, which an engine reset clears.
    static CAttr* Focus();
    static void SetFocus(CAttr* attr);
    static void ClearFocus() { SetFocus(nullptr); }

    /// The drawing around the focus attribute with line height h; empty without one.
    void Build(int h);
    const std::vector<ContextStroke>& Strokes() const { return m_strokes; }
    const std::vector<ContextBox>& Boxes() const { return m_boxes; }
    /// A click: every box under the point in order; a function box shows "MB_CANT_EXAMINE_FNS",
    /// a fixed dimension's box "MB_REMOTE_TERM", a parameter's box makes it the focus. True
    /// when the focus changed (the drawing must be rebuilt).
    bool Click(int x, int y);

private:
    void Box(int x, int y, const std::string& text, ContextTarget target, CAttr* attr);
    void Text(int x, int y, const std::string& text);
    void Arrow(int x1, int y1, int x2, int y2);

    int m_h = 14;
    std::vector<ContextStroke> m_strokes;
    std::vector<ContextBox> m_boxes;
};

/// Shows the context dialog of the attribute through the installed window; nothing under
/// automation.
void ShowAttrContext(CAttr* attr);
using ContextWindowFn = void (*)();
void ContextSetWindow(ContextWindowFn window);
