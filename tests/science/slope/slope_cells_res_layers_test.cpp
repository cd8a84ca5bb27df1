// The by-cell copy of a combination's residue-layer values into a slope output: the slope's
// layer dimension rebuilt from the cells' combinations first, each layer copied from the first
// segment cell's combination, the layers it lacks without value.
#include "science/slope/slope_cells.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/util/text_helpers.h"
#include "tests/science/soil/layer_core.h"

namespace {

using testenv::LayerCore;

// Tests the copy of residue-layer values from cell combinations into a slope output, on a catalog
// fragment of a simulation, its cells and their combinations. The fixture builds a two-segment
// slope and links it to a simulation whose cells each point at a combination with its own number
// of layers. The path followed is segment cell name, simulation cell, combination, layer value.
// The list of outputs is shared state: a successful copy takes its output off that list, so a test
// that copies twice has to add it again.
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
  <Obj Name="COMBO_OBJ">
    <Int Name="MAN_RES_LAYERS" Min="0" Default="26" Max="30"/>
    <Flt Name="MAN_DAY_LAYER_VALUE" Unit="U_FOOT" Min="-1000" Default="0" Max="1000" d0="4" d1="MAN_RES_LAYERS"/>
  </Obj>
  <Obj Name="SLOPE">
    <Flt Name="SEG_SIM_DAY_LAYER_OUT" Unit="U_INCH" Min="-100000" Default="0" Max="100000" d0="DAY_IN_SIM" d1="SEG0_RES_LAYER"/>
    <Str Name="HILLSLOPE_SEG_CELL_NAMES" d0="SEGMENT"/>
  </Obj>)";

// Combination c holds 100 * c + 10 * layer + day, so a value read back tells which combination,
// layer and day it came from. For example, 21 is combination 0, layer 2, day 1.
struct SlopeCellsResLayers : ::testing::Test {
    LayerCore catalog{kCells};
    CSubObj* slope = nullptr;
    CAttr* output = nullptr;
    RArray<CAttr*> outputs;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.File("profiles\\s");
        LayerCore::Param(slope, "SEGMENT")->SetDimSize(2);
        // Six simulation days against the four days a combination holds make the copy wrap round,
        // so that days 4 and 5 read source days 0 and 1 again.
        LayerCore::Param(slope, "DAY_IN_SIM")->SetDimSize(6);
        LayerCore::Put(slope, "SLOPE_APPROACH", "SLOPE_APPROACH_BY_CELL");
        simulation = catalog.File("simulations\\s");
        CAttr* names = LayerCore::Param(simulation, "SIM_CELL_NAME");
        CAttr* cells = LayerCore::Param(simulation, "SIM_CELL_PTR");
        CAttr* segmentCells = LayerCore::Param(slope, "HILLSLOPE_SEG_CELL_NAMES");
        // The first segment's combination is the shallower one, which leaves two layers of the
        // slope that it cannot fill.
        const int layers[] = {3, 5};
        for (int c = 0; c < 2; ++c) {
            const std::string name = "c" + std::to_string(c);
            CSubObj* combo = catalog.Obj("COMBO_OBJ", ("combos\\" + name).c_str());
            LayerCore::Param(combo, "MAN_RES_LAYERS")->SetDimSize(layers[c]);
            CAttr* values = LayerCore::Param(combo, "MAN_DAY_LAYER_VALUE");
            for (int layer = 0; layer < layers[c]; ++layer)
                for (int day = 0; day < 4; ++day)
                    values->SetFloat(100 * c + 10 * layer + day, day, layer, kVariantInterval, "U_FOOT");
            names->SetStr(name.c_str(), c, 0, kVariantInterval, nullptr);
            LayerCore::Param(cells->GetObj(c), "CELL_COMBO_PTR")->SetEntryObj(0, combo);
            // The name ties segment c to simulation cell c; it has to equal the SIM_CELL_NAME
            // entry set above.
            segmentCells->SetStr(name.c_str(), c, 0, kVariantInterval, nullptr);
        }
        LayerCore::Param(slope, "SLOPE_SIMULATION_OBJ_PTR")->SetEntryObj(0, simulation);
        output = LayerCore::Param(slope, "SEG_SIM_DAY_LAYER_OUT");
        outputs.Add(output);
    }
    /// The combinations go before the simulation file: its cells let go of them first.
    void TearDown() override {
        CAttr* cells = LayerCore::Param(simulation, "SIM_CELL_PTR");
        for (int c = 0; c < 2; ++c)
            LayerCore::Param(cells->GetObj(c), "CELL_COMBO_PTR")->SetEntryObj(0, nullptr);
    }
    CSubObj* simulation = nullptr;
};

TEST_F(SlopeCellsResLayers, LayersFromTheFirstSegmentsCombination) {
    EXPECT_EQ(SlopeCellsSetResLayers("MAN_DAY_LAYER_VALUE", output, "U_FOOT", "U_FOOT", 0, 2, outputs, slope),
              1);
    EXPECT_EQ(LayerCore::Values(slope, "SEG0_RES_LAYER"), (std::vector<double>{1, 2, 3, 4, 5}))
        << "the deepest cell's combination sizes the layers";
    EXPECT_EQ(LayerCore::Values(slope, "SEG_NUM_RES_LAYERS"), (std::vector<double>{3, 5}));
    // Values are doubled by the factor 2 and the days repeat after four: day 5 of layer 2 gives 2
    // * (20 + 1) = 42 feet. The output itself is declared in inches, hence the tolerance.
    for (int day = 0; day < 6; ++day) {
        SCOPED_TRACE(day);
        for (int layer = 0; layer < 3; ++layer)
            EXPECT_NEAR(output->GetFloat(day, layer, kVariantInterval, "U_FOOT"), 2 * (10 * layer + day % 4),
                        1e-9);
        // Combination 1 does have layers 3 and 4, yet its values must not fill in for segment 0.
        for (int layer = 3; layer < 5; ++layer)
            EXPECT_EQ(output->GetFloat(day, layer, kVariantInterval, nullptr), kNoValueFloat)
                << "segment 0 lacks it";
    }
    EXPECT_EQ(outputs.GetSize(), 0);
    // The first copy took the output off the list; it goes back on so that the second call starts
    // from the same state.
    outputs.Add(output);
    EXPECT_EQ(SlopeCellsSetResLayers("MAN_DAY_LAYER_VALUE", output, "U_FOOT", "U_FOOT", 0, 2, outputs, slope),
              0)
        << "the same values again";
}

TEST_F(SlopeCellsResLayers, WithoutSimulationOrCombinationParameter) {
    // An unknown combination parameter changes nothing and keeps the output on the list, unlike a
    // slope without a simulation, which gives -1.
    EXPECT_EQ(SlopeCellsSetResLayers("NO_SUCH_PARAMETER", output, nullptr, nullptr, 0, 1, outputs, slope), 0);
    EXPECT_EQ(outputs.GetSize(), 1) << "left to be cleared";
    CSubObj* alone = catalog.File("profiles\\alone");
    EXPECT_EQ(SlopeCellsSetResLayers("MAN_DAY_LAYER_VALUE", output, nullptr, nullptr, 0, 1, outputs, alone),
              -1)
        << "a slope without simulation";
}

}  // namespace
