// The numbers behind a parameter's graph, free of windows: the value step and start of the
// value axis, the layout of one drawing (perspective offsets of the series, origin, columns,
// ticks, scale, bars, label row, zero line, label count), the index-label stride, the texts of
// the value and unit labels, and the series colours.
#pragma once
#include <cstdint>
#include <string>

/// The value axis: step between its six labels and the value of its first one.
struct GraphValueStep {
    double step = 0.00001;
    double start = 0.0;
};

/// The 90 steps of the value axis: 1, 1.2, 1.5, 2, 2.5, 4, 5, 6 and 8 times the powers of ten
/// from 0.00001 to 10000; index outside 0..89 clamped.
double GraphStepTableValue(int index);
constexpr int kGraphStepCount = 90;

/// The step and start for values from vmin to vmax (the smallest and largest present).
GraphValueStep CalcValueStep(double vmin, double vmax);

/// What one drawing is laid out from: the rectangle, margins, series and index counts, the
/// value axis, the size of "0" in the current font and the widest index label in pixels.
struct GraphLayoutInput {
    int left = 0, top = 0, right = 0, bottom = 0;
    int marginX = 0, marginY = 0;
    int seriesCount = 1;
    int indexCount = 0;
    GraphValueStep axis;
    int charWidth = 0, charHeight = 0;
    int widestLabel = 0;
};

struct GraphLayout {
    int depthX = 0, depthY = 0;        ///< total perspective offset of the back series
    int seriesStepX = 0, seriesStepY = 0;
    int x0 = 0, y0 = 0;                ///< origin of the back series
    double columnWidth = 0.0;
    int tickSpacing = 0;
    double scale = 0.0;                ///< pixels per value unit
    int barWidth = 1;
    int plotWidth = 0;
    int labelRow = 0;
    int zeroLine = 0;
    int frontLeft = 0, frontRight = 0, frontZeroLine = 0;
    int labelCount = 1;
};

GraphLayout CalcLayout(const GraphLayoutInput& in);

/// How many index labels fit: plot width over the widest label, limited to the index count.
int GraphLabelCount(int indexCount, int plotWidth, int widestLabel);
/// The step between labelled indexes for a label count; at least 1.
int GraphLabelStride(int indexCount, int labelCount);
/// Whether the back grid has a vertical line at index boundary i of n: every boundary below
/// 25 indexes, only the two ends from 25 on.
bool GraphDrawsBoundary(int boundary, int indexCount);
/// A value label: the value with 2 significant digits, trailing zeros and then the point
/// removed; "0" when nothing is left.
std::string GraphValueLabel(double value);
/// The unit label: a unit of at most one character other than "%" and "--" shows as a blank.
std::string GraphUnitLabel(const std::string& translatedUnit);
/// The series colour (0x00BBGGRR) of series i, repeating every ten.
uint32_t GraphSeriesColour(int series);
/// The colour of the axis legend and the unit label.
constexpr uint32_t kGraphLegendColour = 0x008000;
/// Whether a value read for the graph is the no value.
bool GraphIsNoValue(double value);
