// The fall height adjusted from the canopy description: the shape and density coefficients
// with their messages, and the adjusted fall height of a vegetation's growth chart computed
// through the engine from edited shape rows and canopy heights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/vegetation/veg_tools.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::VegetationCore;

// Checks the two canopy coefficient lookups by themselves, then the adjusted fall heights that an
// engine run works out. Where the top lies above the bottom, the height expected is bottom + (top
// - bottom) * shape * density, with both coefficients interpolated between the dates of the canopy
// description. In the fixture, Describe has to come before Heights: it sets the growth dates and
// runs, and Heights then walks the rows of DUMMY_VEG_DATES that mirror those dates. The canopy
// dates belong to the sub-object and are independent of the vegetation's growth dates.
TEST(CanopyCoefficients, TablesAndUnknownTexts) {
    testenv::MessageCapture messages;
    const std::pair<const char*, double> shapes[] = {
        {"ROUND", 0.29}, {"RECT", 0.33}, {"TRI", 0.25}, {"INV_TRI", 0.5}, {"DIAMOND", 0.29}};
    for (const auto& [text, value] : shapes) EXPECT_EQ(GetCanopyShapeCoeff(text), value) << text;
    const std::pair<const char*, double> densities[] = {
        {"TOP", 1.33}, {"TOWARD_TOP", 1.165}, {"UNIFORM", 1.0}, {"TOWARD_BOTTOM", 0.875}, {"BOTTOM", 0.75}};
    for (const auto& [text, value] : densities) EXPECT_EQ(GetCanopyDensDistCoeff(text), value) << text;
    EXPECT_TRUE(messages.asked.empty());

    EXPECT_EQ(GetCanopyShapeCoeff("rect"), -1.0);
    EXPECT_EQ(GetCanopyDensDistCoeff("MIDDLE"), -1.0);
    ASSERT_EQ(messages.asked.size(), 2u);
    EXPECT_EQ(messages.asked[0].text, "MB_BAD_CANOPY_SHAPE");
    EXPECT_EQ(messages.asked[0].arg1, "GetCanopyShapeCoeff()");
    EXPECT_EQ(messages.asked[1].text, "MB_BAD_CANOPY_DENS_DIST");
    EXPECT_EQ(messages.asked[1].arg1, "");
}

/// One canopy description row: its starting day, shape and density.
struct ShapeRow {
    // On the same day scale as the growth dates, so a growth date between two of these rows gets
    // coefficients interpolated between them.
    int day;
    const char* shape;
    const char* density;
};

// Holds one vegetation and its fall-height sub-object. A fatal failure in SetUp keeps the test
// body from running, so the tests use both pointers without checking them.
struct AdjustedFallHeight : ::testing::Test {
    VegetationCore catalog;
    CFileObj* vegetation = nullptr;
    CSubObj* tool = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        vegetation = catalog.Vegetation("canopy");
        ASSERT_NE(vegetation, nullptr);
        tool = VegetationCore::Sub(vegetation, "VEG_ADJUST_FALL_HEIGHT_PTR");
        ASSERT_NE(tool, nullptr);
    }
    // Replaces a date column. Setting the size first gives each edit an existing index and drops
    // rows left by a longer list; a negative result from Edit fails the test.
    static void Days(CSubObj* object, const char* name, const std::vector<int>& days) {
        VegetationCore::Param(object, name)->SetDimSize(static_cast<int>(days.size()));
        for (size_t i = 0; i < days.size(); ++i)
            ASSERT_GE(VegetationCore::Edit(object, name, std::to_string(days[i]), static_cast<int>(i),
                                           "U_DAYS_SINCE"),
                      0);
    }
    /// The growth-chart dates and the canopy description, then one run.
    void Describe(const std::vector<int>& growthDays, const std::vector<ShapeRow>& rows) {
        // The two date lists may differ in length: one case has three growth dates over two canopy
        // rows.
        Days(vegetation, "VEG_DATE", growthDays);
        std::vector<int> days;
        for (const ShapeRow& row : rows) days.push_back(row.day);
        Days(tool, "CANOPY_SHAPE_DATES_2", days);
        for (size_t i = 0; i < rows.size(); ++i) {
            const int index = static_cast<int>(i);
            ASSERT_GE(VegetationCore::Edit(tool, "CANOPY_SHAPE_BY_DATE_2", rows[i].shape, index), 0);
            ASSERT_GE(VegetationCore::Edit(tool, "CANOPY_DENS_DIST_BY_DATE_2", rows[i].density, index), 0);
        }
        catalog.Run();
    }
    /// The top and bottom canopy heights of every growth-chart row (feet), then one run.
    void Heights(double top, double bottom) {
        // The row count comes from the run in Describe. Without rows this loop would enter no
        // heights at all.
        for (int i = 0; i < VegetationCore::Param(tool, "DUMMY_VEG_DATES")->GetCount(); ++i) {
            ASSERT_GE(
                VegetationCore::Edit(tool, "MAX_CANOPY_HEIGHT", FloatNumberText(top, nullptr), i, "U_FOOT"),
                0);
            ASSERT_GE(VegetationCore::Edit(tool, "MIN_CANOPY_HEIGHT", FloatNumberText(bottom, nullptr), i,
                                           "U_FOOT"),
                      0);
        }
        catalog.Run();
    }
    // Gives one height per growth date in feet. A row without a value comes back as kNoValueFloat
    // even though a unit is named.
    std::vector<double> FallHeights() {
        std::vector<double> heights;
        CAttr* attr = VegetationCore::Param(tool, "ADJUSTED_FALL_HEIGHT");
        for (int i = 0; i < attr->GetCount(); ++i)
            heights.push_back(attr->GetFloat(i, 0, kVariantInterval, "U_FOOT"));
        return heights;
    }
};

TEST_F(AdjustedFallHeight, FollowsTheShapeDensityAndHeightsOfEachDate) {
    struct Case {
        const char* what;
        std::vector<int> growthDays;
        std::vector<ShapeRow> rows;
        double top, bottom;
        std::vector<double> expected;
    };
    // With top 3 and bottom 1, RECT and UNIFORM give 1 + 2 * 0.33 * 1 = 1.66. On day 50, halfway
    // between TRI (0.25) and INV_TRI (0.5), the shape is 0.375 and the height 1.75. TOP and BOTTOM
    // average to a density of 1.04, which gives 1.6864. With top 1 and bottom 2 the formula would
    // fall below the bottom, so the bottom's 2.0 is expected. Days 5 and 150 lie outside 10 to
    // 100, and both take the last row: 1 + 2 * 0.5 * 0.75 = 1.75.
    const Case cases[] = {
        {"rectangle, uniform", {0}, {{0, "RECT", "UNIFORM"}}, 3, 1, {1.66}},
        {"halfway from a triangle to an inverted one: shape 0.375",
         {0, 50, 100},
         {{0, "TRI", "UNIFORM"}, {100, "INV_TRI", "UNIFORM"}},
         3,
         1,
         {1.5, 1.75, 2.0}},
        {"density interpolated too",
         {50},
         {{0, "RECT", "TOP"}, {100, "RECT", "BOTTOM"}},
         3,
         1,
         {1 + 2 * 0.33 * (1.33 + 0.75) / 2}},
        {"a top below the bottom gives the bottom", {0}, {{0, "DIAMOND", "TOP"}}, 1, 2, {2.0}},
        {"before the first and after the last date: the last row",
         {5, 150},
         {{10, "TRI", "TOP"}, {100, "INV_TRI", "BOTTOM"}},
         3,
         1,
         {1 + 2 * 0.5 * 0.75, 1 + 2 * 0.5 * 0.75}},
    };
    // The cases share one vegetation, so a case must also shrink what the one before it left, as
    // from three growth rows back to one.
    for (const Case& c : cases) {
        Describe(c.growthDays, c.rows);
        Heights(c.top, c.bottom);
        const std::vector<double> heights = FallHeights();
        // The loop below indexes the expected list by the actual count, so the sizes have to agree
        // first.
        ASSERT_EQ(heights.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < heights.size(); ++i)
            EXPECT_NEAR(heights[i], c.expected[i], 1e-9) << c.what << " row " << i;
        // The sub-object's own date list has to mirror the vegetation's growth dates in number,
        // order and value.
        CAttr* dates = VegetationCore::Param(tool, "DUMMY_VEG_DATES");
        ASSERT_EQ(dates->GetCount(), static_cast<int>(c.growthDays.size())) << c.what;
        for (size_t i = 0; i < c.growthDays.size(); ++i)
            EXPECT_EQ(dates->GetIntAt(static_cast<int>(i), 0), c.growthDays[i]) << c.what;
    }
    // The streamed text is evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(catalog.messages.asked.empty()) << catalog.messages.Keys().front();
}

TEST_F(AdjustedFallHeight, AnEditedHeightRecomputesItsRow) {
    Describe({0, 30}, {{0, "RECT", "UNIFORM"}});
    Heights(3, 1);
    // Both growth rows draw on the single canopy row of day 0. Raising the top of row 1 to 5 ft
    // gives 1 + 4 * 0.33 = 2.32 there, while row 0 keeps its 1.66.
    ASSERT_EQ(VegetationCore::Edit(tool, "MAX_CANOPY_HEIGHT", "5", 1, "U_FOOT"), 1);
    catalog.Run();
    const std::vector<double> heights = FallHeights();
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_NEAR(heights[0], 1.66, 1e-9);
    EXPECT_NEAR(heights[1], 1 + 4 * 0.33, 1e-9);
}

TEST(AdjustedFallHeightStored, WithoutShapeRowsEveryRowHasNoValueAndItIsReportedOnce) {
    VegetationCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* vegetation = catalog.Vegetation(
        "bare",
        "<Obj><Type>VEGETATION</Type><Science>20231213</Science>"
        "<Dte><Name>VEG_DATE</Name><Dims>3</Dims><Data>0 20 40</Data><Unit>U_DAYS_SINCE</Unit></Dte>"
        "<SbR><Name>VEG_ADJUST_FALL_HEIGHT_PTR</Name><Data>'VEG&und;ADJUST&und;FALL&und;HEIGHT'</Data><Sub>"
        "<Dte><Name>CANOPY_SHAPE_DATES_2</Name><Dims>0</Dims><Data></Data></Dte></Sub></SbR></Obj>");
    ASSERT_NE(vegetation, nullptr);
    CSubObj* tool = VegetationCore::Sub(vegetation, "VEG_ADJUST_FALL_HEIGHT_PTR");
    // The case depends on the stored text giving an empty canopy description; a default row here
    // would yield real heights.
    ASSERT_EQ(VegetationCore::Param(tool, "CANOPY_SHAPE_DATES_2")->GetCount(), 0);
    CAttr* heights = VegetationCore::Param(tool, "ADJUSTED_FALL_HEIGHT");
    catalog.Run();
    // The heights still follow the three growth dates, so the missing description shows as rows
    // without a value, not as missing rows.
    ASSERT_EQ(heights->GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(heights->GetFloat(i, 0, kVariantInterval, nullptr), kNoValueFloat) << i;
    EXPECT_EQ(VegetationCore::Param(tool, "DUMMY_VEG_DATES")->GetIntAt(2, 0), 40);
    // Reporting once rests on the option MSG_ONCE_PER_ARGS, which each captured request has to
    // carry together with the vegetation's name. The number of requests is left open as long as
    // there is at least one.
    ASSERT_FALSE(catalog.messages.asked.empty());
    for (const auto& asked : catalog.messages.asked) {
        EXPECT_EQ(asked.text, "MB_NO_CANOPY_SHAPE_DATES");
        EXPECT_EQ(asked.arg1, "vegetations\\bare");
        EXPECT_EQ(asked.options, int(MSG_ONCE_PER_ARGS));
    }
}

TEST_F(AdjustedFallHeight, AHeightWithoutValueGivesNoValueInItsRowOnly) {
    Describe({0, 20}, {{0, "RECT", "UNIFORM"}});
    Heights(3, 1);
    CAttr* bottom = VegetationCore::Param(tool, "MIN_CANOPY_HEIGHT");
    // The text is written straight into the attribute instead of through Edit, so the change is
    // announced by hand before the run.
    ASSERT_EQ(bottom->SetStr("NaN", 0, 0, kVariantInterval, "U_FOOT"), 1);
    AnnounceChange(bottom);
    catalog.Run();
    const std::vector<double> heights = FallHeights();
    ASSERT_EQ(heights.size(), 2u);
    // The result is the no-value marker and not a NaN, which would compare unequal even to itself.
    EXPECT_EQ(heights[0], kNoValueFloat);
    EXPECT_NEAR(heights[1], 1.66, 1e-9);
}

}  // namespace
