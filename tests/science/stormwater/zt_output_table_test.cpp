// The printed output table of the fixture's design: one line per practice layer, the area
// columns on each area's first line only, "(none)" for a layer without material, the table
// rebuilt whole when the layers change, an area without practice inputs on one line of no
// values, and a print object outside any design left alone.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_ratings.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

// Cells without a value are compared with ==, inside whole vectors too, so this marker has to be
// equal to itself, which a NaN would not be.
constexpr double N = kNoValueFloat;

/// A print object held by the site, outside every design.
constexpr const char* kLoosePrintHolder = R"(<Sub Name="ZT_SITE_OBJ">
    <SbR Name="TEST_ZT_LOOSE_PRINT_PTR" Default="ZT_INFIL_PRINT_OUTPUT_OBJ"/>
    <Choices Attr="TEST_ZT_LOOSE_PRINT_PTR">"ZT_INFIL_PRINT_OUTPUT_OBJ"</Choices>
  </Sub>)";

// Every test starts from a design with two areas, the first with one layer and the second with the
// three stored in SetUp, and a print object below that design. Tests then change the inputs and
// rebuild the table.
class ZtOutputTable : public ::testing::Test {
protected:
    // The extra definition gives the site a pointer to a print object, which only the test of the
    // loose print object uses.
    StormwaterCore catalog{kLoosePrintHolder};
    testenv::MessageCapture messages;
    CSubObj* design = nullptr;
    CSubObj* print = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        design = catalog.StandAloneDesign();
        ASSERT_NE(design, nullptr);
        // The fixture's inputs come first, then the layers of area 1 are replaced. Area 0 keeps
        // its single layer, which gives the expected 1 + 3 lines.
        StormwaterCore::StoreFixtureInputs(design);
        StormwaterCore::StoreInputLayers(design, 1,
                                         {{"#ENTRY_NONE", 6, false, false},
                                          {"zt-rrat-materials\\fixture-stone", 12, true, false},
                                          {"zt-rrat-materials\\fixture-sealed", 3, false, true}});
        CSubObj* inputs = Inputs(1);
        // Figures for area 1, each with the unit it is later read back in, so the checks can use
        // the same numbers. The discharge element number has no unit.
        for (const auto& [name, value, unit] : std::vector<std::tuple<const char*, double, const char*>>{
                 {"ZT_INFIL_PRACT_INPUTS_TSS_REMOVAL_PORTION", 60, "U_PERCENT"},
                 {"ZT_INFIL_PRACT_INPUTS_DISCHARGE_TSS_REMOVAL_PORTION", 40, "U_PERCENT"},
                 {"ZT_INFIL_PRACT_INPUTS_INVERT_DEPTH", 15, "U_INCH"},
                 {"ZT_INFIL_PRACT_INPUTS_DRAIN_DISCH_ELEMENT_NUM", 0, nullptr},
                 {"ZT_INFIL_PRACT_INPUTS_STORAGE_VOLUME", 250, "U_GALLONS"},
                 {"ZT_INFIL_PRACT_INPUTS_WITHDRAWAL_RATE", 12, "U_GALLONS_P_DAY"}}) {
            Param(inputs, name)->SetCalcFn("");
            Param(inputs, name)->SetFloat(value, 0, 0, kVariantInterval, unit);
        }
        // The place below the design matters: the output function works on the design that owns
        // the print object and gives -1 when there is none.
        print = StormwaterCore::MakeSub(design, "ZT_INFIL_OUTPUT_OBJ_PTR", "ZT_INFIL_PRINT_OUTPUT_OBJ");
        ASSERT_NE(print, nullptr);
    }
    static CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }
    // Looked up afresh on each call; k counts the areas from 0, so 1 is the second area.
    CSubObj* Inputs(int k) { return Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->GetObj(k); }
    std::vector<double> Column(const char* name, const char* unit = nullptr) {
        return StormwaterCore::Values(print, name, unit);
    }
    // Empty entries are kept, so the result has one text per entry and can be compared line by
    // line.
    std::vector<std::string> Texts(const char* name) {
        std::vector<std::string> texts;
        CAttr* attr = Param(print, name);
        for (int i = 0; i < attr->GetCount(); ++i) texts.push_back(attr->GetStr(i));
        return texts;
    }
};

using Numbers = std::vector<double>;
using Strings = std::vector<std::string>;

// Calls the output function directly, without running the engine, so the figures stored in SetUp
// are the ones printed. It is called twice on one print object to show that the second table
// replaces the first.
TEST_F(ZtOutputTable, OneLinePerLayerWithTheAreaColumnsOnTheFirstLineOfEachArea) {
    EXPECT_NE(FnZTOutputVals(nullptr, print), -1);
    ASSERT_EQ(Param(print, "ZT_INFIL_PRINT_OUTPUT_LINE_NUM")->GetCount(), 4);
    // The two index columns count from 0 and are filled on every line; the layer index starts
    // again with each area. The element number counts from 1 and is blank after an area's first
    // line.
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_ELEMENT_INDEX_THIS_LINE"), (Numbers{0, 1, 1, 1}));
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_LAYER_INDEX_THIS_LINE"), (Numbers{0, 0, 1, 2}));
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_DESIGN_ELEMENT_NUM"), (Numbers{1, 2, N, N}));
    EXPECT_EQ(Texts("ZT_INFIL_PRINT_OUTPUT_SCM_NAME"),
              (Strings{"zt-rrat-scms\\fixture-impervious", "zt-rrat-scms\\fixture-bioretention", "", ""}));
    // Entry 1 is the first line of the second area, the only line on which that area's own figures
    // appear.
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_TSS_SURF_REM_EFF", "U_PERCENT")[1], 60);
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_TSS_DRAIN_REM_EFF", "U_PERCENT")[1], 40);
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_DRAIN_INVERT_DEPTH", "U_INCH")[1], 15);
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_STORAGE_VOL", "U_GALLONS")[1], 250);
    // Compared with a tolerance, as a rate converted between units may come back with a rounding
    // error.
    EXPECT_NEAR(Column("ZT_INFIL_PRINT_OUTPUT_REUSE_RATE", "U_GALLONS_P_DAY")[1], 12, 1e-9);
    for (const char* name : {"ZT_INFIL_PRINT_OUTPUT_TSS_SURF_REM_EFF", "ZT_INFIL_PRINT_OUTPUT_TSS_DRAIN_REM_EFF",
                             "ZT_INFIL_PRINT_OUTPUT_DRAIN_INVERT_DEPTH", "ZT_INFIL_PRINT_OUTPUT_DRAIN_DISCH_ELEMENT_NUM",
                             "ZT_INFIL_PRINT_OUTPUT_STORAGE_VOL", "ZT_INFIL_PRINT_OUTPUT_REUSE_RATE"}) {
        const Numbers column = Column(name);
        EXPECT_NE(column[0], N) << name;
        EXPECT_NE(column[1], N) << name;
        EXPECT_EQ(column[2], N) << name;
        EXPECT_EQ(column[3], N) << name;
    }
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_LAYER_NUM"), (Numbers{1, 1, 2, 3}));
    // The first 6 belongs to the single layer of area 0; the following 6, 12 and 3 are the layers
    // stored in SetUp, in the same order.
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_LAYER_DESIGN_DEPTH", "U_INCH"), (Numbers{6, 6, 12, 3}));
    const Strings materials = Texts("ZT_INFIL_PRINT_OUTPUT_LAYER_MATL_NAME");
    // The size has to be right before the entries are indexed below.
    ASSERT_EQ(materials.size(), 4u);
    EXPECT_EQ(materials[1], "(none)");
    EXPECT_TRUE(StrEqualNoCase(materials[2], "zt-rrat-materials\\fixture-stone")) << materials[2];

    // Fewer layers: the table shrinks and no figure of the old layout stays.
    StormwaterCore::StoreInputLayers(design, 1, {{"zt-rrat-materials\\fixture-stone", 9, false, false}});
    EXPECT_NE(FnZTOutputVals(nullptr, print), -1);
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_LAYER_NUM"), (Numbers{1, 1}));
    // Area 1 now has one layer of 9, so 1 + 1 lines remain and the old 12 and 3 must be gone.
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_LAYER_DESIGN_DEPTH", "U_INCH"), (Numbers{6, 9}));
}

// Area 0 loses its inputs while area 1 keeps its three layers. The total stays 4 lines because the
// area without inputs still takes one, which keeps its number and practice name.
TEST_F(ZtOutputTable, AnAreaWithoutPracticeInputsGetsOneLineOfNoValues) {
    ASSERT_EQ(Param(design, "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR")->StoreStr("", 0), 1);
    EXPECT_NE(FnZTOutputVals(nullptr, print), -1);
    ASSERT_EQ(Param(print, "ZT_INFIL_PRINT_OUTPUT_LINE_NUM")->GetCount(), 4);
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_ELEMENT_INDEX_THIS_LINE"), (Numbers{0, 1, 1, 1}));
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_DESIGN_ELEMENT_NUM"), (Numbers{1, 2, N, N}));
    EXPECT_EQ(Texts("ZT_INFIL_PRINT_OUTPUT_SCM_NAME")[0], "zt-rrat-scms\\fixture-impervious");
    for (const char* name : {"ZT_INFIL_PRINT_OUTPUT_TSS_SURF_REM_EFF", "ZT_INFIL_PRINT_OUTPUT_STORAGE_VOL",
                             "ZT_INFIL_PRINT_OUTPUT_LAYER_NUM", "ZT_INFIL_PRINT_OUTPUT_LAYER_DESIGN_DEPTH"})
        EXPECT_EQ(Column(name)[0], N) << name;
    EXPECT_EQ(Texts("ZT_INFIL_PRINT_OUTPUT_LAYER_MATL_NAME")[0], "");
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_LAYER_NUM"), (Numbers{N, 1, 2, 3}));
    // A set drops repeats, so the test demands that area 1, counted from 1, is the only one
    // reported, not how often the message was raised.
    std::set<std::string> rows;
    for (const auto& asked : testenv::MessageCapture::asked)
        if (asked.text == "MB_ZT_AREA_INPUTS_MISSING") rows.insert(asked.arg2);
    EXPECT_EQ(rows, std::set<std::string>{"1"});
}

// The print object is of the usual type but held by the site, so there is no design above it to
// print.
TEST_F(ZtOutputTable, APrintObjectOutsideEveryDesignIsLeftAlone) {
    CSubObj* loose = StormwaterCore::MakeSub(catalog.Site(), "TEST_ZT_LOOSE_PRINT_PTR", "ZT_INFIL_PRINT_OUTPUT_OBJ");
    ASSERT_NE(loose, nullptr);
    CAttr* lines = Param(loose, "ZT_INFIL_PRINT_OUTPUT_LINE_NUM");
    // Taken before the call, so the check holds whatever number of lines a new print object starts
    // with.
    const int before = lines->GetCount();
    EXPECT_EQ(FnZTOutputVals(nullptr, loose), -1);
    EXPECT_EQ(lines->GetCount(), before);
}

// Here the engine fills the table instead of a direct call. The run also resets the inputs to
// their practices' layers, so the three layers from SetUp give way to two and the table has 1 + 2
// lines.
TEST_F(ZtOutputTable, TheEngineBuildsTheTableOfTheDesignsLayers) {
    Param(print, "ZT_INFIL_PRINT_OUTPUT_LAYER_MATL_NAME");
    catalog.Run();
    // The practice inputs follow their practices: 1 and 2 layers.
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_LAYER_NUM"), (Numbers{1, 1, 2}));
    EXPECT_EQ(Column("ZT_INFIL_PRINT_OUTPUT_DESIGN_ELEMENT_NUM"), (Numbers{1, 2, N}));
    // Entry 1 is the first layer of the second area, which has no material in the practice either.
    EXPECT_EQ(Texts("ZT_INFIL_PRINT_OUTPUT_LAYER_MATL_NAME")[1], "(none)");
}

}  // namespace
