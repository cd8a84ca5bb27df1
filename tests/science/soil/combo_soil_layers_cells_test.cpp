// A slope computed by cells, end to end: the slope's build makes its cells and combinations,
// the engine computes each combination's residue layers and EPHGEE erodibility, and the slope's
// EPHGEE outputs are those of the combination of the bottom segment's cell, the one draining off
// the slope, copied through the cells by its management day of each simulation day.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/param_access.h"
#include "framework/util/text_helpers.h"
#include "science/common/seg_day_helpers.h"
#include "tests/science/simulation/cell_build_core.h"

namespace {

using testenv::CellBuildCore;
using testenv::CellBuildTest;

/// A soil of its own clay, so that the two combinations' erodibilities differ.
std::string ClaySoil(double clay) {
    return "<Obj><Type>SOIL</Type><Science>20231213</Science><Flt><Name>CLAY</Name><Data>" + std::to_string(clay) +
           "</Data><Unit>U_PERCENT</Unit></Flt></Obj>";
}

TEST_F(CellBuildTest, TheSlopesEphgeeValuesAreTheBottomCellsCombinationCopied) {
    catalog.File("soils\\heavy", ClaySoil(40).c_str());
    catalog.File("soils\\light", ClaySoil(8).c_str());
    // The upper segment drains into the lower, which drains off the slope.
    CFileObj* slope = catalog.Slope("cells", {{100, 6, "heavy"}, {120, 9, "light"}}, "SLOPE_APPROACH_BY_CELL",
                                    "SLOPE_APPROACH_BY_SEGMENT", testenv::InputSegments({{}, {0}}));
    ASSERT_NE(slope, nullptr);
    catalog.Build(slope);
    CSubObj* simulation = CellBuildCore::SlopeSimulation(slope);
    ASSERT_NE(simulation, nullptr);
    CellBuildCore::Param(slope, "DAY_IN_SIM");
    CAttr* slopeValues = CellBuildCore::Param(slope, "SIM_DAY_SOIL_LAYER_EPHGEE_ERODIBILITY");
    catalog.Run();

    // The combinations of the upper and the lower segment's cells.
    CSubObj* combos[2] = {};
    for (int s = 0; s < 2; ++s) {
        const std::string cell = CellBuildCore::Text(slope, "HILLSLOPE_SEG_CELL_NAMES", s);
        const std::vector<std::string> names = CellBuildCore::Texts(simulation, "SIM_CELL_NAME");
        const auto found = std::find(names.begin(), names.end(), cell);
        ASSERT_NE(found, names.end()) << cell;
        combos[s] = catalog.Open(CellBuildCore::Combo(CellBuildCore::Cell(simulation, static_cast<int>(found - names.begin()))));
        ASSERT_NE(combos[s], nullptr) << cell;
    }
    ASSERT_NE(combos[0], combos[1]);
    CAttr* upper = CellBuildCore::Param(combos[0], "RES_LAYER_MAN_DAY_EPHGEE_ERODIBILITY");
    CAttr* lower = CellBuildCore::Param(combos[1], "RES_LAYER_MAN_DAY_EPHGEE_ERODIBILITY");
    catalog.Run();

    EXPECT_EQ(GetParamSize("SEG0_RES_LAYER", slope),
              std::max(GetParamSize("MAN_RES_LAYERS", combos[0]), GetParamSize("MAN_RES_LAYERS", combos[1])))
        << "the slope's layers take the largest combination count";
    const int layers = GetParamSize("MAN_RES_LAYERS", combos[1]);
    const int days = slopeValues->Dims().GetSize(0);
    const int manDays = lower->Dims().GetSize(0);
    ASSERT_EQ(days, 365) << "a year of simulation days";
    ASSERT_GT(manDays, 0);
    ASSERT_GT(layers, 3);
    ASSERT_EQ(slopeValues->Dims().GetSize(1), layers);
    const int start = std::max(0, ComboManDayIndex(combos[1], 0));
    int soilValues = 0;
    for (int d = 0; d < days; ++d)
        for (int k = 0; k < layers; ++k) {
            const int row = (start + d) % manDays;
            const double copied = lower->GetFloat(row, k, kVariantInterval, nullptr);
            ASSERT_EQ(slopeValues->GetFloat(d, k, kVariantInterval, nullptr), copied) << d << " " << k;
            ASSERT_EQ(upper->GetFloat(row, k, kVariantInterval, nullptr), kNoValueFloat)
                << "the upper cell drains into a hillslope cell: " << d << " " << k;
            if (copied != kNoValueFloat) ++soilValues;
        }
    EXPECT_EQ(soilValues, days * (layers - 2)) << "every soil layer of every day holds a value";
}

}  // namespace
