// The value axis and layout of a parameter's graph, computed from numbers only.
#include "app/views/graph_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "framework/catalog/number_format.h"
#include "science/common/constants.h"

namespace {

// Holds the axis steps in ascending order: ten exponents from -5 to 4 times nine mantissas give
// the 90 entries of kGraphStepCount. FirstStepAtLeast relies on that order, and a change to either
// loop must keep the count.
struct StepTable {
    double values[kGraphStepCount];
    StepTable() {
        static const char* const mantissas[] = {"1", "1.2", "1.5", "2", "2.5", "4", "5", "6", "8"};
        int i = 0;
        for (int exponent = -5; exponent <= 4; ++exponent)
            for (const char* mantissa : mantissas) {
                char text[32];
                // Parsing a text such as "1.2e-5" gives the double nearest to that decimal, which
                // a product of mantissa and power of ten need not do.
                std::snprintf(text, sizeof text, "%se%d", mantissa, exponent);
                values[i++] = std::strtod(text, nullptr);
            }
    }
};

const StepTable& Table() {
    static const StepTable table;
    return table;
}

/// The first table value from the second on that is at least wanted; its index.
int FirstStepAtLeast(double wanted) {
    // Entry 0 is left out because CalcValueStep handles it itself. A wanted step above the last
    // entry, 80000, gets that last entry.
    for (int i = 1; i < kGraphStepCount; ++i)
        if (Table().values[i] >= wanted) return i;
    return kGraphStepCount - 1;
}

// A negative minimum starts one step below its truncated multiple. With vmin -7 and step 2.5,
// trunc(-2.8) is -2, so the start is -3 * 2.5 = -7.5.
double AxisStart(double vmin, double step) {
    return vmin >= 0 ? 0.0 : (std::trunc(vmin / step) - 1.0) * step;
}

}  // namespace

double GraphStepTableValue(int index) {
    return Table().values[std::clamp(index, 0, kGraphStepCount - 1)];
}

GraphValueStep CalcValueStep(double vmin, double vmax) {
    double range;
    if (vmin >= 0)
        range = vmax;
    else if (vmax <= 0)
        range = std::fabs(vmin);
    else
        range = vmax - vmin;
    GraphValueStep axis;
    int index = -1;
    if (range / 5 <= Table().values[0]) {
        axis.step = Table().values[0];
    } else {
        index = FirstStepAtLeast(range / 5);
        axis.step = Table().values[index];
    }
    axis.start = AxisStart(vmin, axis.step);
    // Lowering the start can push the maximum over the top label, which is start + 5 * step. For
    // -1 to 9 the step is 2 and the start -2, so the top is 8; the next step 2.5 gives -2.5 to 10.
    if (vmin < 0 && vmax > 5 * axis.step - std::fabs(axis.start) && index >= 0 && index + 1 < kGraphStepCount) {
        axis.step = Table().values[index + 1];
        axis.start = AxisStart(vmin, axis.step);
    }
    return axis;
}

// The last division spreads the labels evenly. With n 30, width 400 and widest 50, k is 8, the
// stride 36 / 7 = 5 and the result 30 / 5 = 6. An n of 0 returns 1 early, before the division by k
// - 1.
int GraphLabelCount(int n, int plotWidth, int widest) {
    if (widest < 1) return 1;
    int k = plotWidth / widest;
    if (k < 1) k = 1;
    k = std::min(k, n);
    if (k <= 1) return k < 1 ? 1 : k;
    if (k == n) return n - 1;
    return n / ((n + k - 2) / (k - 1));
}

// Rounds (n - 1) / a up, so 30 indexes with 6 labels give 34 / 6 = 5.
int GraphLabelStride(int n, int a) {
    const int stride = a > 1 ? (n - 1 + a - 1) / a : n - 1;
    return std::max(1, stride);
}

bool GraphDrawsBoundary(int boundary, int n) {
    return boundary == 0 || boundary == n || n < 25;
}

GraphLayout CalcLayout(const GraphLayoutInput& in) {
    GraphLayout out;
    const int w = in.right - in.left, h = in.bottom - in.top;
    const int s = in.seriesCount, n = in.indexCount;
    if (s >= 2) {
        out.depthX = static_cast<int>(0.2 * w);
        out.depthY = static_cast<int>(0.2 * h);
        out.seriesStepX = out.depthX / (s - 1);
        out.seriesStepY = out.depthY / (s - 1);
    }
    out.x0 = out.depthX + 2 * in.marginY + 20;
    out.y0 = in.bottom - static_cast<int>(1.5 * in.marginX) - out.depthY - in.top - 10;
    int rightLimit = in.right - in.marginY - in.left;
    if (s >= 2) rightLimit -= in.marginY;
    out.columnWidth = n < 1 ? 0.0 : static_cast<double>(rightLimit - out.x0) / n;
    out.tickSpacing = (out.y0 - in.marginX) / 5;
    out.scale = in.axis.step > kZeroBelow ? out.tickSpacing / in.axis.step : 0.0;
    out.barWidth = std::max(1, static_cast<int>(0.6 * out.columnWidth));
    out.plotWidth = static_cast<int>(out.columnWidth * n);
    out.labelRow = out.y0 + out.depthY + 6;
    // Pixels grow downwards and a negative start moves the zero line up: start -2.5 at 20 pixels
    // per unit puts it 50 above y0.
    out.zeroLine = out.y0 + static_cast<int>(in.axis.start * out.scale);
    out.frontLeft = out.x0 - out.depthX;
    out.frontRight = out.frontLeft + out.plotWidth;
    out.frontZeroLine = out.zeroLine + out.depthY - 1;
    out.labelCount = GraphLabelCount(n, out.plotWidth, in.widestLabel);
    return out;
}

std::string GraphValueLabel(double value) {
    std::string text = FloatToText(0, 2, value);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (text.empty() || text == "-") return "0";
    return text;
}

std::string GraphUnitLabel(const std::string& unit) {
    return unit.size() <= 1 && unit != "%" && unit != "--" ? std::string(" ") : unit;
}

uint32_t GraphSeriesColour(int series) {
    static const uint32_t colours[10] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF,
                                         0xFFFF00, 0x808080, 0x008080, 0x800080, 0x808000};
    // The second modulo brings a negative series into range: -1 becomes 9.
    return colours[((series % 10) + 10) % 10];
}

bool GraphIsNoValue(double value) {
    return std::fabs(value + 1.0e8) <= 0.01;
}
