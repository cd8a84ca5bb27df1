// The residue layers of a slope computed by cells: each segment counts the layers of its cell's
// combination, a segment whose cell the simulation lacks counts none and is told once with the
// cell's name, and the dimension is sized from the counts found.
#include "science/soil/seg_res_layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/util/text_helpers.h"
#include "tests/science/soil/layer_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::LayerCore;
using testenv::MessageCapture;

// Runs the by-cell approach of SegResLayerDepths on a small hand-linked model. SetUp stores a
// slope of three segments that name their cells, and a simulation whose two cells point to
// combinations of 7 and 5 layers. Depths then calls the function directly on the slope's own
// outputs, without an engine run, so the links must be complete before it is called. The test
// reads back the counts, the layer dimension and the captured messages, and TearDown undoes the
// links from cells to combinations.
const char kCells[] = R"(
  <Obj Name="SIMULATION_OBJ">
    <Str Name="SIM_CELL_NAME" d0="2"/>
    <SbR Name="SIM_CELL_PTR" Default="CELL_OBJ" d0="2"/>
    <Choices Attr="SIM_CELL_PTR">"CELL_OBJ"</Choices>
  </Obj>
  <Obj Name="CELL_OBJ">
    <ObR Name="CELL_COMBO_PTR" Obj="COMBO_OBJ"/>
    <Flags>ACF_ALLOW_NONE</Flags>
  </Obj>
  <Obj Name="SLOPE">
    <Str Name="HILLSLOPE_SEG_CELL_NAMES" d0="SEGMENT"/>
  </Obj>)";

struct SegResLayersByCell : ::testing::Test {
    LayerCore catalog{kCells};
    MessageCapture messages;
    CSubObj* slope = nullptr;
    CSubObj* simulation = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.File("profiles\\s");
        LayerCore::Param(slope, "SEGMENT")->SetDimSize(3);
        LayerCore::Put(slope, "SLOPE_APPROACH", "SLOPE_APPROACH_BY_CELL");
        simulation = catalog.File("simulations\\s");
        CAttr* names = LayerCore::Param(simulation, "SIM_CELL_NAME");
        CAttr* cells = LayerCore::Param(simulation, "SIM_CELL_PTR");
        const int layers[] = {7, 5};
        for (int c = 0; c < 2; ++c) {
            const std::string name = "c" + std::to_string(c);
            CSubObj* combo = catalog.Obj("COMBO_OBJ", ("combos\\" + name).c_str());
            LayerCore::Param(combo, "MAN_RES_LAYERS")->SetDimSize(layers[c]);
            names->SetStr(name.c_str(), c, 0, kVariantInterval, nullptr);
            LayerCore::Param(cells->GetObj(c), "CELL_COMBO_PTR")->SetEntryObj(0, combo);
        }
        CAttr* segmentCells = LayerCore::Param(slope, "HILLSLOPE_SEG_CELL_NAMES");
        // The names run against the cell order, so a lookup by position would be caught: c1 gives
        // 5, c0 gives 7, and "gone" matches no stored cell.
        const char* segmentNames[] = {"c1", "gone", "c0"};
        for (int s = 0; s < 3; ++s) segmentCells->SetStr(segmentNames[s], s, 0, kVariantInterval, nullptr);
        LayerCore::Param(slope, "SLOPE_SIMULATION_OBJ_PTR")->SetEntryObj(0, simulation);
        // The message list is static and shared by tests, so what the set-up asked is dropped
        // before the function runs.
        MessageCapture::asked.clear();
    }
    void TearDown() override {
        CAttr* cells = LayerCore::Param(simulation, "SIM_CELL_PTR");
        for (int c = 0; c < 2; ++c) LayerCore::Param(cells->GetObj(c), "CELL_COMBO_PTR")->SetEntryObj(0, nullptr);
    }
    int Depths() {
        return SegResLayerDepths(LayerCore::Param(slope, "SEG0_RES_LAYER"), slope,
                                 LayerCore::Param(slope, "SEG_NUM_RES_LAYERS"));
    }
};

TEST_F(SegResLayersByCell, ASegmentWhoseCellIsMissingCountsNoneAndIsToldOnce) {
    Depths();
    EXPECT_EQ(LayerCore::Values(slope, "SEG_NUM_RES_LAYERS"), (std::vector<double>{5, 0, 7}));
    // The dimension follows the largest count, 7 of {5, 0, 7}, although it belongs to the last
    // segment.
    EXPECT_EQ(LayerCore::Values(slope, "SEG0_RES_LAYER"), (std::vector<double>{1, 2, 3, 4, 5, 6, 7}))
        << "sized from the counts found";
    // Without this check an empty list would let the loop below pass unseen.
    ASSERT_FALSE(MessageCapture::asked.empty());
    for (const MessageCapture::Asked& asked : MessageCapture::asked) {
        EXPECT_EQ(asked.text, "MB_SEG_CELL_COMBO_NOT_FOUND");
        EXPECT_EQ(asked.arg1, "gone") << "only the missing cell, by its name";
        EXPECT_TRUE(asked.options & MSG_ONCE_PER_ARGS) << "shown once per run for the cell";
    }
    // A result of 0 means that no output changed, since the counts and labels are already stored.
    EXPECT_EQ(Depths(), 0) << "nothing changes on a second run";
}

}  // namespace
