// Residue layers of a slope's segments from the depths of their managements, the roots and
// MASC; the deepest disturbance of each management; the MASC adjustment of the PLU subfactor;
// and one segment on a silt-loam soil through the engine.
#include "science/soil/seg_res_layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/util/text_helpers.h"
#include "tests/science/soil/layer_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::LayerCore;
using testenv::MessageCapture;

// Derives residue-layer counts from operation depths, roots and MASC, and checks the MASC
// adjustment of the daily PLU. The base fixture stores operations and the managements built from
// them, and the tests put these on slopes. Counts binds the layer dimension and lets the engine
// calculate, while Depths calls the function directly to see its change result. PluAdjustment
// extends the fixture with a three-day slope whose daily inputs are held fixed, so that the
// expected adjustment can be worked out by hand. Edits go through the edit road and need an engine
// run before outputs are read.
struct SegResLayers : ::testing::Test {
    LayerCore catalog;
    MessageCapture messages;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.Operation("disk", {4});
        catalog.Operation("chisel", {8, 2});
        catalog.Operation("deep", {14});
        catalog.Operation("roll", {-1});
        catalog.Management("shallow", {"disk", "chisel", "disk"});
        catalog.Management("deeper", {"deep"});
        catalog.Management("no depths", {"roll"});
    }
    /// SegResLayerDepths on the slope's own outputs.
    static int Depths(CSubObj* slope) {
        return SegResLayerDepths(LayerCore::Param(slope, "SEG0_RES_LAYER"), slope,
                                 LayerCore::Param(slope, "SEG_NUM_RES_LAYERS"));
    }
    /// The slope's residue-layer counts, calculated by the engine.
    std::vector<double> Counts(CSubObj* slope) {
        // Asking for the parameter before the run binds it, so that the run has the output to
        // calculate.
        LayerCore::Param(slope, "SEG0_RES_LAYER");
        catalog.Run();
        return LayerCore::Values(slope, "SEG_NUM_RES_LAYERS");
    }
    /// The labels 1 .. n of a dimension of n layers.
    static std::vector<double> FromOne(int n) {
        std::vector<double> labels;
        for (int i = 1; i <= n; ++i) labels.push_back(i);
        return labels;
    }
    /// MASC switched on with the bottom layer given, through the edit road.
    void MascBottom(CSubObj* slope, const char* layer) {
        CSubObj* masc = LayerCore::Sub(slope, "SLOPE_MASC_OBJ_PTR");
        ASSERT_EQ(LayerCore::Param(masc, "MASC_DO_CALC")->DoCmdSetStr("Yes", 0, 0, -2, nullptr), 1);
        // The engine takes in the switch before the bottom layer is entered, so the second edit
        // meets a model with MASC already on.
        catalog.Run();
        ASSERT_EQ(LayerCore::Param(masc, "MASC_BOTTOM_LAYER_INCLUDE")->DoCmdSetStr(layer, 0, 0, -2, nullptr),
                  1);
    }
};

TEST_F(SegResLayers, TheDeepestOfOperationsRootsAndMascGivesTheCount) {
    CFileObj* slope = catalog.Slope("shallow", {"shallow"});
    EXPECT_EQ(Counts(slope), std::vector<double>{13}) << "operations to 8 in, roots to 10 in: 10 + 3";
    EXPECT_EQ(LayerCore::Values(slope, "SEG0_RES_LAYER"), FromOne(13));
    EXPECT_EQ(Depths(slope), 0) << "a second run without change stores nothing";
    // Shrinking the dimension by hand from 13 to 5 makes the stored labels stale, and the next
    // call must restore them.
    LayerCore::Param(slope, "SEG0_RES_LAYER")->SetDimSize(5);
    EXPECT_EQ(Depths(slope), 1) << "a resize counts as a change";
    EXPECT_EQ(LayerCore::Values(slope, "SEG0_RES_LAYER"), FromOne(13));

    // A bottom layer of 20 goes below both the 8 in operations and the 10 in roots, so the count
    // becomes 20 + 3 = 23.
    MascBottom(slope, "20");
    EXPECT_EQ(Counts(slope), std::vector<double>{23}) << "the MASC controls are inputs of the function";
    EXPECT_EQ(LayerCore::Values(slope, "SEG0_RES_LAYER"), FromOne(23));

    CFileObj* none = catalog.Slope("none", {"no depths"});
    // Rolling has a depth of -1, which must not lower the result: the roots' 10 in still give 10 +
    // 3 = 13.
    EXPECT_EQ(Counts(none), std::vector<double>{13}) << "the roots decide";
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(SegResLayers, TheDimensionTakesTheLargestCountOfAllSegments) {
    CFileObj* slope = catalog.Slope("two", {"shallow", "deeper"});
    // Segment 0 stays at the root depth, 10 + 3 = 13, while the 14 in operation of segment 1 gives
    // 14 + 3 = 17.
    EXPECT_EQ(Counts(slope), (std::vector<double>{13, 17}));
    EXPECT_EQ(LayerCore::Values(slope, "SEG0_RES_LAYER"), FromOne(17))
        << "the deeper management lower down sizes the layers";

    // A depth of 60 in would ask for 63 layers by the same sum, but the count stops at 48 and the
    // limit is told.
    catalog.Operation("ripper", {60});
    catalog.Management("ripped", {"ripper"});
    CFileObj* ripped = catalog.Slope("ripped", {"ripped", "shallow"});
    EXPECT_EQ(Counts(ripped), (std::vector<double>{48, 13}));
    EXPECT_EQ(LayerCore::Values(ripped, "SEG0_RES_LAYER"), FromOne(48));
    ASSERT_FALSE(MessageCapture::asked.empty());
    // The capture may hold several entries, because repeated runs can ask again; what matters is
    // that they carry this one text and the once-per-key option.
    for (const MessageCapture::Asked& asked : MessageCapture::asked) {
        EXPECT_EQ(asked.text, "MB_SEG_RES_LAYERS_LIMITED");
        EXPECT_TRUE(asked.options & MSG_ONCE_PER_KEY);
    }
}

TEST_F(SegResLayers, TheDeepestDisturbanceOfEachManagementThroughTheEngine) {
    CFileObj* slope = catalog.Slope("depths", {"shallow", "no depths", "shallow", "deeper"});
    LayerCore::Param(slope, "SEG_MAX_MAN_DEPTH");
    LayerCore::Param(slope, "SEG0_RES_LAYER");
    catalog.Run();
    // The first and third segments share a management and both report 8 in, the deeper of the
    // chisel's two disturbances and the 4 in disk. The management with only rolling reports 0, not
    // -1.
    EXPECT_EQ(LayerCore::Values(slope, "SEG_MAX_MAN_DEPTH", "U_INCH"), (std::vector<double>{8, 0, 8, 14}));
    EXPECT_EQ(LayerCore::Values(slope, "SEG_NUM_RES_LAYERS"), (std::vector<double>{13, 13, 13, 17}));

    CSubObj* chisel = catalog.Open("operations\\chisel");
    // Index 1 is the chisel's second disturbance, stored as 2 in by the fixture, and it is raised
    // past the first one's 8 in.
    CSubObj* shank = LayerCore::Param(chisel, "OP_PROCESS_PTR")->GetObj(1);
    ASSERT_EQ(LayerCore::Param(shank, "OP_INCORP_DEPTH")->DoCmdSetStr("12", 0, 0, -2, "U_INCH"), 1);
    catalog.Run();
    EXPECT_EQ(LayerCore::Values(slope, "SEG_MAX_MAN_DEPTH", "U_INCH"), (std::vector<double>{12, 0, 12, 14}))
        << "every disturbance of the operation counts";
    // The two outputs read depth differently. Had the new 12 in entered the layer count, segments
    // 0 and 2 would show 12 + 3 = 15 instead of 13.
    EXPECT_EQ(LayerCore::Values(slope, "SEG_NUM_RES_LAYERS"), (std::vector<double>{13, 13, 13, 17}))
        << "the row depth is the first disturbance's";
}

/// A slope of two segments over three days with the daily inputs of the PLU adjustment.
struct PluAdjustment : SegResLayers {
    CFileObj* slope = nullptr;
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so the base one is called here to store
        // the managements that the slope uses.
        SegResLayers::SetUp();
        slope = catalog.Slope("plu", {"shallow", "shallow"}, 3);
        catalog.Run();  // the day axis takes its length before the daily inputs are stored
        Daily("SEG_SIM_DAY_PLU_NO_MASC", {0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, "U_FRACTION");
        Daily("SEG_SIM_DAY_NET_SURF_COV", {0.2, 1.0, 0.0, 0.5, 0.0, 0.3}, "U_FRACTION");
        Daily("SEG_SIM_DAY_NET_CANOPY_COVER", {10, 0, 100, 0, 0, 50}, "U_PERCENT");
        Daily("SEG_SIM_DAY_NET_CANOPY_HEIGHT", {0, 0, 0, 0, 0, 0}, "U_FOOT");  // held with its twin
        Daily("SEG_SIM_DAY_MASC_TILL_DEPTH_ELA_NET_DEATH", {0.5, 2, 1, 0, -1, 0.25}, "U_KG_P_M2");
        // The adjusted PLU is bound after its inputs are in place, and the run that follows
        // calculates it from them.
        LayerCore::Param(slope, "SEG_SIM_DAY_PLU");
        catalog.Run();
    }
    /// Values by (day, segment), day first, stored as inputs.
    void Daily(const char* name, const std::vector<double>& values, const char* unit) {
        CAttr* attr = LayerCore::Param(slope, name);
        attr->SetCalcFn("");  // held as an input: the residue calculation writes some of these
        attr->SetCustom(true);
        // The list holds three days of segment 0, then three of segment 1: entry 4 goes to day 4 %
        // 3 = 1 of segment 4 / 3 = 1.
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_GE(attr->SetFloat(values[i], static_cast<int>(i % 3), static_cast<int>(i / 3),
                                     kVariantInterval, unit),
                      0);
    }
    /// The first three days of both segments, in the order Daily takes them; the engine sizes the
    /// day axis to the management's whole year.
    std::vector<double> FirstDays(const char* name, const char* unit = nullptr) {
        CAttr* attr = LayerCore::Param(slope, name);
        std::vector<double> values;
        // The same index split as in Daily, so element i of the result belongs to element i of the
        // stored lists.
        for (int i = 0; i < 6; ++i) values.push_back(attr->GetFloat(i % 3, i / 3, kVariantInterval, unit));
        return values;
    }
    std::vector<double> Plu() { return FirstDays("SEG_SIM_DAY_PLU", "U_FRACTION"); }
    std::vector<double> Adjustment() { return FirstDays("SEG_SIM_DAY_PLU_MASC_ADJ"); }
    void Edit(CSubObj* object, const char* name, const char* text) {
        ASSERT_EQ(LayerCore::Param(object, name)->DoCmdSetStr(text, 0, 0, -2, nullptr), 1) << name;
        catalog.Run();
    }
};

TEST_F(PluAdjustment, WithoutMascOrItsCoefficientThePluIsTheOneWithoutMasc) {
    const std::vector<double> noMasc = {0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    const std::vector<double> ones(6, 1.0);
    std::vector<double> plu = Plu();
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(plu[i], noMasc[i], 1e-12) << i;
    EXPECT_EQ(Adjustment(), ones);
    // Switching MASC on alone must change nothing: with a coefficient of 0 the exponent is 0, and
    // exp(0) = 1.
    CSubObj* masc = LayerCore::Sub(slope, "SLOPE_MASC_OBJ_PTR");
    Edit(masc, "MASC_DO_CALC", "Yes");
    plu = Plu();
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(plu[i], noMasc[i], 1e-12) << "coefficient 0, its default: " << i;
    EXPECT_EQ(Adjustment(), ones);
}

TEST_F(PluAdjustment, TheDeathOfLargeAggregatesLowersThePluOnUncoveredDays) {
    CSubObj* masc = LayerCore::Sub(slope, "SLOPE_MASC_OBJ_PTR");
    Edit(masc, "MASC_DO_CALC", "Yes");
    // The coefficient sub-object is chosen before its value is entered, because the next edit
    // addresses a parameter that this choice brings into use.
    Edit(masc, "MASC_CONTROL_COEFF", "MASC_CONTROL_COEFF_SUB_OBJ");
    Edit(masc, "MASC_COEFF_PLU_ELA_IMPACT_COEFF", "0.8");
    const std::vector<double> adjustment = Adjustment();
    // Surface cover of 0.2 and canopy cover of 10 % leave 0.8 * 0.9 of the effect. With
    // coefficient 0.8 and a death of 0.5 the exponent is -0.288 and the factor about 0.750.
    EXPECT_NEAR(adjustment[0], std::exp(-(1 - 0.2) * (1 - 0.1) * 0.8 * 0.5), 1e-6) << "segment 0, day 0";
    EXPECT_EQ(adjustment[1], 1) << "full surface cover";
    EXPECT_EQ(adjustment[2], 1) << "full canopy cover";
    EXPECT_EQ(adjustment[3], 1) << "no aggregate death";
    EXPECT_EQ(adjustment[4], 1) << "a net gain is no death";
    // Last day of segment 1: 0.7 * 0.5 * 0.8 * 0.25 = 0.07, so the factor is about 0.932.
    EXPECT_NEAR(adjustment[5], std::exp(-(1 - 0.3) * (1 - 0.5) * 0.8 * 0.25), 1e-6);
    const std::vector<double> plu = Plu();
    // The factor multiplies the PLU without MASC: 0.4 * 0.750 is about 0.300 here, and 0.9 * 0.932
    // about 0.839 on the last day.
    EXPECT_NEAR(plu[0], 0.4 * adjustment[0], 1e-6);
    EXPECT_NEAR(plu[5], 0.9 * adjustment[5], 1e-6);
    EXPECT_NEAR(plu[1], 0.5, 1e-12);
    EXPECT_TRUE(MessageCapture::asked.empty());
}

TEST_F(PluAdjustment, ByCellTheSegmentOutputsComeFromTheCells) {
    Edit(slope, "SLOPE_APPROACH", "SLOPE_APPROACH_BY_CELL");
    // The daily inputs from SetUp are still stored, yet the segment outputs must show the no-value
    // mark rather than a PLU worked out from them.
    EXPECT_EQ(Plu(), std::vector<double>(6, kNoValueFloat)) << "the cells' combinations fill them";
    EXPECT_EQ(Adjustment(), std::vector<double>(6, kNoValueFloat));
    // Null arguments are answered with -1, which keeps them apart from 0 for no change and 1 for a
    // change.
    EXPECT_EQ(SegResLayerDepths(nullptr, nullptr, nullptr), -1);
}

}  // namespace
