// The graph's numbers without a window: the value axis of several value ranges, the layout of
// one- and two-dimensional graphs, label counts and strides, value and unit label texts; and,
// on a small catalog, what the graph reads from a two-dimensional parameter, its title, and
// the answers to codes 4097 and 4098 (also when the parameter's object closes).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/views/graph_layout.h"
#include "app/views/graph_services.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "tests/support/catalog_core.h"

namespace {

// Expected steps all come from the step table. Except for 0 to 1e9, five steps from the start
// reach vmax: -3.2 to 5 spans 8.2, a fifth is 1.64, the next step is 2, and the start rounds down
// to -4, so the axis ends at 6. For -1.1 to 8.8, step 2 from -2 ends at 8, so 2.5 from -2.5 is
// taken, which ends at 10.
TEST(GraphValueStep, StepAndStartOfTheValueAxis) {
    struct Case {
        double vmin, vmax, step, start;
    } cases[] = {
        {0, 10, 2, 0},          // labels 0, 2, ... 10
        {-3.2, 5, 2, -4},       // range 8.2
        {-1.1, 8.8, 2.5, -2.5}, // 2 would not reach 8.8 from -2: one step larger
        {0, 0, 0.00001, 0},     // every value 0
        {1e-5, 4e-5, 0.00001, 0},  // range below 5 x 0.00001
        {-8, -2, 2, -10},        // all negative: the range is |vmin|
        {0, 1e9, 80000, 0},     // beyond the table: its last step
        {0, 7, 1.5, 0},
    };
    for (const Case& c : cases) {
        const GraphValueStep axis = CalcValueStep(c.vmin, c.vmax);
        EXPECT_DOUBLE_EQ(axis.step, c.step) << c.vmin << " .. " << c.vmax;
        EXPECT_DOUBLE_EQ(axis.start, c.start) << c.vmin << " .. " << c.vmax;
    }
    std::vector<std::string> labels;
    const GraphValueStep axis = CalcValueStep(0, 10);
    // Five steps make six labels, so the loop runs to 5 inclusive.
    for (int i = 0; i <= 5; ++i) labels.push_back(GraphValueLabel(axis.start + i * axis.step));
    EXPECT_EQ(labels, (std::vector<std::string>{"0", "2", "4", "6", "8", "10"}));
}

// Nine steps belong to each power of ten, beginning at 0.00001. Index 9 * 5 is therefore 1, the
// one after it 1.2, and index 89 is 8 x 10^4.
TEST(GraphValueStep, TheStepTable) {
    EXPECT_DOUBLE_EQ(GraphStepTableValue(0), 0.00001);
    EXPECT_DOUBLE_EQ(GraphStepTableValue(89), 80000);
    EXPECT_DOUBLE_EQ(GraphStepTableValue(9 * 5 + 1), 1.2);
    // Strictly increasing values matter because the axis takes the next larger entry when a step
    // falls short; an equal neighbour would gain nothing.
    for (int i = 1; i < kGraphStepCount; ++i) EXPECT_GT(GraphStepTableValue(i), GraphStepTableValue(i - 1)) << i;
}

// Builds the common input of the layout tests. The axis is fixed at 0 to 10, hence step 2 and
// start 0, so the pixel numbers expected below depend only on the series and index counts unless a
// test replaces the axis.
GraphLayoutInput Input(int series, int n) {
    GraphLayoutInput in;
    in.right = 600;
    in.bottom = 400;
    in.marginX = 60;
    in.marginY = 40;
    in.seriesCount = series;
    in.indexCount = n;
    in.axis = CalcValueStep(0, 10);
    in.charWidth = 8;
    in.charHeight = 14;
    in.widestLabel = 20;
    return in;
}

TEST(GraphLayoutTest, OneAndTwoDimensionalLayouts) {
    const GraphLayout flat = CalcLayout(Input(1, 10));
    EXPECT_EQ(flat.depthX, 0);
    EXPECT_EQ(flat.depthY, 0);
    EXPECT_EQ(flat.seriesStepX, 0);
    // The flat layout by hand: x0 is 100 and y0 is 300, leaving 460 pixels for ten columns of 46.
    // Ticks are 240 / 5 = 48 pixels apart, and at 2 per tick the scale is 24 pixels per unit. The
    // bar takes 0.6 of a column, 27.6, cut to 27.
    EXPECT_EQ(flat.x0, 2 * 40 + 20);
    EXPECT_EQ(flat.y0, 400 - 90 - 10);
    EXPECT_DOUBLE_EQ(flat.columnWidth, (600 - 40 - 100) / 10.0);
    EXPECT_EQ(flat.tickSpacing, (300 - 60) / 5);
    EXPECT_DOUBLE_EQ(flat.scale, 48 / 2.0);
    EXPECT_EQ(flat.barWidth, static_cast<int>(0.6 * 46));
    EXPECT_EQ(flat.plotWidth, 460);
    EXPECT_EQ(flat.zeroLine, flat.y0);
    EXPECT_EQ(flat.frontLeft, flat.x0);

    // Three series have two gaps between them, so the depth of 120 by 80 divides into steps of 60
    // by 40. The back plot moves right by the whole depth, to 220, while the front row keeps the
    // flat left edge of 100; columns shrink to 300 / 10 = 30.
    const GraphLayout deep = CalcLayout(Input(3, 10));
    EXPECT_EQ(deep.depthX, 120);
    EXPECT_EQ(deep.depthY, 80);
    EXPECT_EQ(deep.seriesStepX, 60);
    EXPECT_EQ(deep.seriesStepY, 40);
    EXPECT_EQ(deep.x0, 120 + 100);
    EXPECT_DOUBLE_EQ(deep.columnWidth, (600 - 80 - 220) / 10.0);
    EXPECT_EQ(deep.frontLeft, 100);
    EXPECT_EQ(deep.frontZeroLine, deep.zeroLine + 79);
    EXPECT_EQ(deep.labelRow, deep.y0 + 86);

    GraphLayoutInput negative = Input(1, 10);
    negative.axis = CalcValueStep(-3.2, 5);
    const GraphLayout below = CalcLayout(negative);
    // Screen y grows downwards, so the negative start of -4 gives a smaller y than y0.
    EXPECT_EQ(below.zeroLine, below.y0 + static_cast<int>(-4 * below.scale)) << "zero lies above the origin";

    // With no indices there is nothing to divide by: the column width is 0, yet the bar keeps a
    // minimum of one pixel.
    EXPECT_DOUBLE_EQ(CalcLayout(Input(1, 0)).columnWidth, 0.0);
    EXPECT_EQ(CalcLayout(Input(1, 0)).barWidth, 1);
}

// With 24 indices every boundary is drawn, with 30 just the two outer ones. The exact switch-over
// between them is not pinned here.
TEST(GraphLayoutTest, BackGridBoundariesAndLabelCounts) {
    std::vector<int> drawn;
    for (int i = 0; i <= 30; ++i)
        if (GraphDrawsBoundary(i, 30)) drawn.push_back(i);
    EXPECT_EQ(drawn, (std::vector<int>{0, 30}));
    for (int i = 0; i <= 24; ++i) EXPECT_TRUE(GraphDrawsBoundary(i, 24)) << i;

    // The count leaves out the label at index 0: count 9 with stride 1 labels all ten indices. For
    // 365 indices, k is 400 / 40 = 10, the integer division 373 / 9 gives 41, and 365 / 41 gives
    // 8. Eight strides of 46 make 368 and so span the last index, 364, where 45 would stop at 360.
    struct Case {
        int n, plotWidth, widest, count, stride;
    } cases[] = {
        {1, 400, 20, 1, 1},     // one index
        {10, 25, 20, 1, 9},     // k = 1: first and last
        {10, 5, 20, 1, 9},      // k below 1
        {10, 400, 20, 9, 1},    // k = n
        {365, 400, 40, 8, 46},  // k = 10: 365 / (373 / 9)
        {10, 400, 0, 1, 9},     // no label width
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GraphLabelCount(c.n, c.plotWidth, c.widest), c.count) << c.n << " " << c.plotWidth;
        // The stride gets the expected count, not the computed one, so a wrong count does not also
        // fail this check.
        EXPECT_EQ(GraphLabelStride(c.n, c.count), c.stride) << c.n << " " << c.plotWidth;
    }
}

TEST(GraphLayoutTest, LabelTexts) {
    struct Case {
        double value;
        const char* text;
    } values[] = {{0, "0"}, {2.5, "2.5"}, {-4, "-4"}, {10, "10"}, {0.00002, "2e-05"}, {1.2e-5 - 1.2e-5, "0"}};
    for (const auto& c : values) {
        const std::string text = GraphValueLabel(c.value);
        // Small numbers may be spelled with or without an exponent, so this one is compared by
        // value; only a trailing zero is ruled out.
        if (std::string(c.text) == "2e-05") {
            EXPECT_NE(text.back(), '0') << text;
            EXPECT_DOUBLE_EQ(std::stod(text), 0.00002);
        } else {
            EXPECT_EQ(text, c.text) << c.value;
        }
    }
    struct Unit {
        const char* unit;
        const char* shown;
    } units[] = {{"m", " "}, {"%", "%"}, {"--", "--"}, {"", " "}, {"mm", "mm"}, {"t/ha", "t/ha"}};
    for (const auto& c : units) EXPECT_EQ(GraphUnitLabel(c.unit), c.shown) << c.unit;
    EXPECT_EQ(GraphSeriesColour(0), 0x0000FFu);
    EXPECT_EQ(GraphSeriesColour(12), 0xFF0000u);
    // Missing values are marked by a large negative number, so 0 stays an ordinary value that can
    // be drawn.
    EXPECT_TRUE(GraphIsNoValue(-1.0e8));
    EXPECT_FALSE(GraphIsNoValue(0));
}

const char* kGraphCatalog = R"(
  <Objects>
    <Obj Name="GR_PLOT" Ext="grp" Table="plots"/>
  </Objects>
  <Obj Name="GR_PLOT">
    <Flt Name="GR_DAY" Unit="U_NONE" d0="4"/>
    <Flt Name="GR_LAYER" Unit="U_NONE" d0="3"/>
    <Flt Name="GR_AMOUNT" Unit="U_METER" d0="GR_DAY" d1="GR_LAYER"/>
    <Flt Name="GR_EMPTY" Unit="U_METER" d0="GR_DAY" Default="NaN"/>
    <Str Name="GR_NOTE" Default="plain"/>
  </Obj>
)";

/// The window operations recorded; close clears the links as the desktop's does.
struct Recorded {
    // Static, because the hooks are lambdas without captures; the list therefore outlives a test
    // and Install has to empty it.
    static inline std::vector<std::string> calls;
    static void Install() {
        calls.clear();
        GraphWindowHooks hooks;
        hooks.open = [](CAttr* attr, CVisualPref*) { calls.push_back("open " + attr->GetName()); };
        hooks.activate = [](CNum* attr) { calls.push_back("activate " + attr->GetName()); };
        hooks.retitle = [](CNum* attr) { calls.push_back("retitle " + attr->GetName()); };
        hooks.close = [](CNum* attr) {
            calls.push_back("close " + attr->GetName());
            attr->SetGraph(nullptr, nullptr);
        };
        SetGraphWindowHooks(hooks);
    }
};

// Adapts AnswerGraphNotice to the core's two-argument callback; the handled flag is dropped, since
// no other handler follows.
int AnswerGraphThenNothing(int code, void* data) {
    bool handled = false;
    return AnswerGraphNotice(code, data, handled);
}

// Starts a core whose notices go to the graph code, with recorded hooks in place of windows, and
// fills a plot of 4 days by 3 layers. The pointers are looked up in the catalog's object and are
// not deleted here.
class GraphDataTest : public ::testing::Test {
protected:
    GraphDataTest() : catalog(kGraphCatalog) {}
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetNotifyCallback(AnswerGraphThenNothing);
        Recorded::Install();
        for (const auto& [key, text] : std::vector<std::pair<const char*, const char*>>{
                 {"GR_PLOT", "Plot"}, {"GR_DAY", "Day"}, {"GR_LAYER", "Layer"}, {"U_METER", "m"},
                 {"GR_AMOUNT", "Amount"}})
            catalog.core.Titles().Session().Store(key, text);
        plot = catalog.Obj("GR_PLOT", "plots\\north\\field");
        amount = dynamic_cast<CFloat*>(testenv::CatalogCore::Attr(plot, "GR_AMOUNT"));
        ASSERT_NE(amount, nullptr);
        CAttr* day = testenv::CatalogCore::Attr(plot, "GR_DAY");
        for (int j = 0; j < 4; ++j) day->SetFloat(10 + j, j, 0, 70, "");
        // Each cell encodes its own position, layer * 10 + day, so swapped dimensions would show:
        // series 2 must read 20 to 23.
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 4; ++j) amount->SetFloat(r * 10 + j, j, r, 70, "");
    }
    // The hooks are set globally, so they are emptied before the next test.
    void TearDown() override { SetGraphWindowHooks({}); }
    testenv::CatalogCore catalog;
    CSubObj* plot = nullptr;
    CFloat* amount = nullptr;
};

TEST_F(GraphDataTest, ReadsEverySeriesWithLabelsAndTitle) {
    const GraphData data = ReadGraphData(amount);
    EXPECT_EQ(data.indexCount, 4);
    EXPECT_EQ(data.seriesCount, 3);
    EXPECT_EQ(data.unit, "U_METER");
    EXPECT_EQ(data.unitText, "m");
    ASSERT_EQ(data.values.size(), 3u);
    EXPECT_EQ(data.values[2], (std::vector<double>{20, 21, 22, 23}));
    EXPECT_DOUBLE_EQ(data.vmin, 0);
    EXPECT_DOUBLE_EQ(data.vmax, 23);
    EXPECT_EQ(data.firstDimName, "Day");
    EXPECT_EQ(data.secondDimName, "Layer");
    EXPECT_EQ(GraphLegend(data), "Day (10 - 13)");
    // The title drops the leading "plots" of the object's path and ends with the object's own
    // title.
    EXPECT_EQ(GraphTitle(amount), amount->GetTitle() + " - north\\field Plot");
    EXPECT_EQ(GraphTitle(nullptr), "");
    EXPECT_EQ(GraphableAttr(testenv::CatalogCore::Attr(plot, "GR_NOTE")), nullptr);
}

// The NaN default leaves every cell missing. The limits then fall back to 0 and 0, which still
// gives a usable axis with the smallest step instead of one built from the missing-value marker.
TEST_F(GraphDataTest, EveryValueMissingGivesTheAxisOfZero) {
    CAttr* empty = testenv::CatalogCore::Attr(plot, "GR_EMPTY");
    const GraphData data = ReadGraphData(empty);
    EXPECT_FALSE(data.anyValue);
    EXPECT_DOUBLE_EQ(data.vmin, 0);
    EXPECT_DOUBLE_EQ(data.vmax, 0);
    for (double v : data.values[0]) EXPECT_TRUE(GraphIsNoValue(v));
    const GraphValueStep axis = CalcValueStep(data.vmin, data.vmax);
    EXPECT_DOUBLE_EQ(axis.start, 0);
    EXPECT_DOUBLE_EQ(axis.step, 0.00001);
}

TEST_F(GraphDataTest, NoticesRetitleAndCloseAnOpenGraph) {
    bool handled = false;
    EXPECT_EQ(AnswerGraphNotice(NOTIFY_ATTR_CHANGED, nullptr, handled), 0);
    EXPECT_TRUE(handled);
    // The flag is still true from the call before, so false here proves that an unrelated code
    // resets it.
    AnswerGraphNotice(NOTIFY_ACCESS_CHANGED, amount, handled);
    EXPECT_FALSE(handled);

    EXPECT_FALSE(ShowOpenGraph(amount)) << "no graph open yet";
    OpenGraph(amount, nullptr);
    auto* frame = reinterpret_cast<CGraphFrame*>(0x10);  // stands for an open window
    // The recorded open hook creates no window, so the test links the frame itself. The made-up
    // address is only compared with null or passed on, and must never be dereferenced.
    amount->SetGraph(nullptr, frame);
    EXPECT_TRUE(ShowOpenGraph(amount));
    amount->SetFloat(99, 1, 1, 70, "");  // a value change retitles
    EXPECT_EQ(Recorded::calls,
              (std::vector<std::string>{"open GR_AMOUNT", "activate GR_AMOUNT", "retitle GR_AMOUNT",
                                        "retitle GR_AMOUNT"}));
    Recorded::calls.clear();
    catalog.core.Notify(NOTIFY_ATTR_DESTROYED, amount);
    EXPECT_EQ(Recorded::calls, std::vector<std::string>{"close GR_AMOUNT"});
    // Only the notice was sent and the attribute itself still exists, so its links can be read
    // afterwards.
    EXPECT_EQ(amount->GraphFrame(), nullptr);
    EXPECT_EQ(amount->GraphView(), nullptr);

    // The object closes with the graph open: its attribute tells the close as it goes.
    auto other = std::make_unique<CSubObj>(&catalog.core, "GR_PLOT", nullptr, nullptr, 0,
                                           OBJC_TOP_LEVEL | OBJC_NO_START_FN);
    auto* graphed = dynamic_cast<CFloat*>(testenv::CatalogCore::Attr(other.get(), "GR_AMOUNT"));
    ASSERT_NE(graphed, nullptr);
    graphed->SetGraph(nullptr, frame);
    Recorded::calls.clear();
    // Destroys the attribute too, so graphed must not be used after this; the recorded name is all
    // that is left to check.
    other.reset();
    EXPECT_EQ(Recorded::calls, std::vector<std::string>{"close GR_AMOUNT"});
}

}  // namespace
