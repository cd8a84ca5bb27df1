// A parameter's statistics and context drawing on a started core: the statistics of series
// (missing values skipped, signs, zeros, the sample standard deviation) and the display's texts
// of parameters whose values the edit road stored, checked against python's statistics module;
// the context drawing's dimension boxes, a click that re-centres it and a function box's note.
#include "app/views/attr_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

namespace {

int FnContextCalc(CAttr*, CSubObj*) {
    return 1;
}
ORVIX_REGISTER_FN(FnContextCalc);

const char* kCatalog = R"(
  <Objects>
    <Obj Name="CX_SOIL" Ext="cxs" Table="cxsoils"/>
  </Objects>
  <Obj Name="CX_SOIL">
    <Flt Name="CX_DAY" Unit="U_NONE" d0="4"/>
    <Flt Name="CX_LAYER" Unit="U_NONE" d0="3"/>
    <Flt Name="CX_AMOUNT" Unit="U_NONE" d0="CX_DAY" d1="CX_LAYER"/>
    <Flt Name="CX_VALUE" Unit="U_NONE" d0="CX_DAY" Default="NaN"/>
    <Flt Name="CX_NEGATIVE" Unit="U_NONE" d0="CX_DAY" Default="NaN"/>
    <Flt Name="CX_EMPTY" Unit="U_NONE" d0="CX_DAY" Default="NaN"/>
    <Flt Name="CX_CALC" Unit="U_NONE" Fn="FN_CX"/>
    <Flt Name="CX_ONE" Unit="U_NONE" d0="1"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_CX" Code="FnContextCalc"/>
  </CalcFns>
)";

constexpr double kMissing = kNoValueFloat;

TEST(SeriesStats, Table) {
    struct Case {
        std::vector<double> values;
        int count, nonZero;
        double sum, mean, spread, percent, minimum, maximum;
        int minIndex, maxIndex;
    };
    const Case cases[] = {
        // The sample standard deviation of 1, 2, 3 is 1: variability 50 %.
        {{1, 2, 3, kMissing}, 3, 3, 6, 2, 1, 50, 1, 3, 0, 2},
        {{-5, -2}, 2, 2, -7, -3.5, std::sqrt(4.5), std::sqrt(4.5) * 100 / -3.5, -5, -2, 0, 1},
        {{0, 4}, 2, 1, 4, 2, std::sqrt(8.0), std::sqrt(8.0) * 50, 0, 4, 0, 1},
        {{kMissing, 7}, 1, 1, 7, 7, 0, 0, 7, 7, 1, 1},
        // A mean of 0: no variability.
        {{-1, 1}, 2, 2, 0, 0, std::sqrt(2.0), kMissing, -1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        const SeriesStats s = ComputeSeriesStats(c.values);
        SCOPED_TRACE(c.values.size());
        EXPECT_EQ(s.count, c.count);
        EXPECT_EQ(s.nonZero, c.nonZero);
        EXPECT_NEAR(s.sum, c.sum, 1e-6);
        EXPECT_NEAR(s.mean, c.mean, 1e-9);
        EXPECT_NEAR(s.spread, c.spread, 1e-9);
        EXPECT_NEAR(s.percent, c.percent, 1e-9);
        EXPECT_EQ(s.minimum, c.minimum);
        EXPECT_EQ(s.maximum, c.maximum);
        EXPECT_EQ(s.minIndex, c.minIndex);
        EXPECT_EQ(s.maxIndex, c.maxIndex);
    }
    // Equal large values: the sum of squares less count times the squared mean rounds below 0;
    // the squared deviations cannot.
    const SeriesStats equal = ComputeSeriesStats({1e8 + 0.1, 1e8 + 0.1, 1e8 + 0.1});
    EXPECT_GE(equal.spread, 0.0);
    EXPECT_LT(equal.spread, 1e-6);
    const SeriesStats none = ComputeSeriesStats({kMissing, kMissing});
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.mean, kMissing);
    EXPECT_EQ(none.spread, kMissing);
}

TEST(SeriesStats, AgreesWithPythonStatistics) {
    if (testenv::Run("python3 -c 'import statistics'").exitCode != 0) GTEST_SKIP() << "no python3";
    std::mt19937 random(20261228);
    std::uniform_real_distribution<double> spread(-1000, 1000);
    const std::string folder = testenv::MakeDir("series_stats");
    for (int sample = 0; sample < 5; ++sample) {
        std::vector<double> values(3 + sample * 7);
        for (double& v : values) v = spread(random);
        std::ostringstream list;
        list.precision(17);
        for (double v : values) list << v << "\n";
        const std::string path = folder + "/sample" + std::to_string(sample) + ".txt";
        std::ofstream(path) << list.str();
        const testenv::CommandResult python = testenv::Run(
            "python3 -c 'import statistics,sys; v=[float(x) for x in open(sys.argv[1])]; "
            "print(repr(statistics.mean(v)), repr(statistics.stdev(v)))' '" + path + "'");
        ASSERT_EQ(python.exitCode, 0) << python.output;
        double mean = 0, stdev = 0;
        std::istringstream(python.output) >> mean >> stdev;
        const SeriesStats s = ComputeSeriesStats(values);
        EXPECT_NEAR(s.mean, mean, 1e-12 * std::fabs(mean)) << sample;
        EXPECT_NEAR(s.spread, stdev, 1e-12 * stdev) << sample;
    }
}

class AttrContextTest : public ::testing::Test {
protected:
    AttrContextTest() : catalog(kCatalog) {}
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetMessageHook(Hook);
        asked.clear();
        soil = catalog.Obj("CX_SOIL", "cxsoils\\Context");
        ASSERT_NE(soil, nullptr);
    }
    void TearDown() override { CAttrContext::ClearFocus(); }
    CAttr* Attr(const char* name) { return testenv::CatalogCore::Attr(soil, name); }
    /// Stores texts as the edit road does, one per row.
    void Store(CAttr* attr, const std::vector<std::string>& texts) {
        for (size_t i = 0; i < texts.size(); ++i)
            ASSERT_EQ(CAttr::SetStrAt(attr, texts[i].c_str(), static_cast<int>(i), 3, -2, ""), 1) << texts[i];
    }
    static int Hook(const char* text, const char*, const char*, int, unsigned, const char*) {
        asked.push_back(text ? text : "");
        return 0;
    }

    testenv::CatalogCore catalog;
    CSubObj* soil = nullptr;
    static inline std::vector<std::string> asked;
};

TEST_F(AttrContextTest, StatisticsTextsOfStoredValues) {
    Store(Attr("CX_DAY"), {"10", "20", "30", "40"});
    Store(Attr("CX_VALUE"), {"1", "2", "3"});
    CAttr* value = Attr("CX_VALUE");
    ASSERT_EQ(value->GetFloatAt(3, 70, ""), kMissing) << "the fourth row is missing";
    StatisticsTexts texts;
    ASSERT_TRUE(AttrStatsTexts(value, texts));
    EXPECT_EQ(texts.At(6108), "3");
    EXPECT_EQ(texts.At(6109), "3");
    EXPECT_EQ(texts.At(6100).substr(0, 1), "6");
    EXPECT_EQ(texts.At(6101).substr(0, 1), "2");
    EXPECT_EQ(texts.At(6102).substr(0, 1), "1") << "the sample standard deviation";
    EXPECT_EQ(texts.At(6103), "50%");
    EXPECT_EQ(texts.At(6104).substr(0, 1), "1");
    EXPECT_EQ(texts.At(6105).substr(0, 1), "3");
    EXPECT_EQ(texts.At(6106).rfind("for 10", 0), 0u) << texts.At(6106);
    EXPECT_EQ(texts.At(6107).rfind("for 30", 0), 0u) << texts.At(6107);

    Store(Attr("CX_NEGATIVE"), {"-5", "-2"});
    ASSERT_TRUE(AttrStatsTexts(Attr("CX_NEGATIVE"), texts));
    EXPECT_EQ(texts.At(6104).substr(0, 2), "-5");
    EXPECT_EQ(texts.At(6106).rfind("for 10", 0), 0u);
    EXPECT_EQ(texts.At(6105).substr(0, 2), "-2");
    EXPECT_EQ(texts.At(6107).rfind("for 20", 0), 0u);

    ASSERT_TRUE(AttrStatsTexts(Attr("CX_EMPTY"), texts));
    for (int id : {6108, 6109, 6100, 6101, 6102, 6103, 6104, 6105}) EXPECT_EQ(texts.At(id), "-") << id;
    EXPECT_EQ(texts.At(6106), "");
    EXPECT_EQ(texts.At(6107), "");

    StatisticsTexts none;
    EXPECT_FALSE(AttrStatsTexts(Attr("CX_ONE"), none)) << "one row shows no display";
    EXPECT_FALSE(AttrStatsTexts(nullptr, none));
    EXPECT_FALSE(AttrStats(Attr("CX_ONE")));
}

TEST_F(AttrContextTest, DrawingBoxesAndClicks) {
    CAttr* amount = Attr("CX_AMOUNT");
    CAttrContext::SetFocus(amount);
    CAttrContext drawing;
    drawing.Build(14);
    std::vector<int> dimensionTops;
    for (const ContextBox& box : drawing.Boxes())
        if (box.rect.left == 380) dimensionTops.push_back(box.rect.top);
    EXPECT_EQ(dimensionTops, (std::vector<int>{198, 212})) << "4 (60 - h) + h and + 2h";
    // The first dimension's box leads to its root, which dimensions the amount.
    const ContextBox& day = drawing.Boxes()[1];
    EXPECT_EQ(day.attr, Attr("CX_DAY"));
    ASSERT_TRUE(drawing.Click(day.rect.left + 5, day.rect.top + 3));
    EXPECT_EQ(CAttrContext::Focus(), Attr("CX_DAY"));
    bool dependentShown = false;
    for (const ContextBox& box : drawing.Boxes()) dependentShown |= box.attr == amount && box.rect.left == 380;
    EXPECT_TRUE(dependentShown) << "the drawing is around the day now, the amount among its dependents";

    // A function that reads the value: its box only informs.
    CAttr* value = Attr("CX_VALUE");
    CFn* fn = Attr("CX_CALC")->GetFn();
    ASSERT_NE(fn, nullptr);
    value->Dependents().Add(fn);
    fn->Inputs().Add(value);
    CAttrContext::SetFocus(value);
    drawing.Build(14);
    const ContextBox* function = nullptr;
    for (const ContextBox& box : drawing.Boxes())
        if (box.target == CT_FUNCTION) function = &box;
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->rect.top, 240 - 14 - 14);
    asked.clear();
    EXPECT_FALSE(drawing.Click(function->rect.left + 1, function->rect.top + 1));
    EXPECT_EQ(asked, (std::vector<std::string>{"MB_CANT_EXAMINE_FNS"}));
    EXPECT_EQ(CAttrContext::Focus(), value);
    // The calculated parameter shows its function's inputs.
    CAttrContext::SetFocus(Attr("CX_CALC"));
    drawing.Build(14);
    bool inputShown = false;
    for (const ContextBox& box : drawing.Boxes()) inputShown |= box.attr == value && box.rect.left == 160;
    EXPECT_TRUE(inputShown);
    fn->Inputs().Remove(value);
    value->Dependents().Remove(fn);
    // An engine reset clears the context.
    catalog.core.Engine().Reset(0);
    EXPECT_EQ(CAttrContext::Focus(), nullptr);
    drawing.Build(14);
    EXPECT_TRUE(drawing.Boxes().empty());
}

}  // namespace
