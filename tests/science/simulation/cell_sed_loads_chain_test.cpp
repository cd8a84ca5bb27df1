// The daily sediment of the cells of a slope computed by cells, on the user's road: a stored
// profile of two segments with its management, switched to cells; the combinations' daily
// loads held, the cells' loads, soil loss and delivery follow them down the slope.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/simulation/sim_cells.h"
#include "tests/science/simulation/cell_chain_fixture.h"

namespace {

using testenv::ManagementCore;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

void Hold(CSubObj* object, const char* name, double value, const char* unit, int columns = 1) {
    CAttr* attr = Param(object, name);
    attr->SetCalcFn("");
    const int rows = attr->Dims().GetSize(0);
    for (int c = 0; c < columns; ++c)
        for (int i = 0; i < rows; ++i) attr->SetFloat(value, i, c, kVariantInterval, unit);
    AnnounceChange(attr);
}

struct CellSedLoadsChain : testenv::CellChain {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Build("chain", {100, 80}, {6, 9}));
        // The upper combination loses 10 lb a day, the lower 14; the bins of the lower carry
        // its load by the ratio.
        const double loads[2] = {10, 14};
        for (int s = 0; s < 2; ++s) {
            Hold(combos[s], "SIM_DAY_SED_LOAD_BOTTOM", loads[s], "U_POUND_P_FT");
            Hold(combos[s], "SIM_DAY_SED_DEL_PER_AREA", 0.5 * (s + 1), "U_TON_P_AC");
        }
        catalog.Run();
    }
    double At(CSubObj* cell, const char* name, int d, const char* unit = "U_POUND_P_DAY") {
        return Param(cell, name)->GetFloat(d, 0, kVariantInterval, unit);
    }
};

TEST_F(CellSedLoadsChain, TheLowerCellTakesTheUpperCellsLoadAndLosesTheDifference) {
    const int days = Param(cells[0], "CELL_DAY_IN_SIM")->GetCount();
    ASSERT_GT(days, 0);
    for (int d : {0, days / 2, days - 1}) {
        SCOPED_TRACE(d);
        EXPECT_NEAR(At(cells[0], "CELL_SIM_DAY_HILLSLOPE_SED_LOAD_IN", d), 0, 1e-9);
        EXPECT_NEAR(At(cells[0], "CELL_SIM_DAY_TOTAL_SED_LOAD_OUT", d), 10, 1e-9);
        EXPECT_NEAR(At(cells[0], "CELL_SIM_DAY_SOIL_LOSS", d), 10, 1e-9);
        EXPECT_NEAR(At(cells[1], "CELL_SIM_DAY_HILLSLOPE_SED_LOAD_IN", d), 10, 1e-9) << "the upper cell's out";
        EXPECT_NEAR(At(cells[1], "CELL_SIM_DAY_TOTAL_SED_LOAD_OUT", d), 14, 1e-9);
        EXPECT_NEAR(At(cells[1], "CELL_SIM_DAY_SOIL_LOSS", d), 4, 1e-9);
        for (int s = 0; s < 2; ++s) {
            const double area = Param(cells[s], "CELL_INITIAL_WIDTH")->GetFloat(0, 0, kVariantInterval, "U_FOOT") *
                                Param(cells[s], "CELL_INITIAL_LENGTH")->GetFloat(0, 0, kVariantInterval, "U_FOOT");
            ASSERT_GT(area, 0);
            // The exact acre and short ton.
            EXPECT_NEAR(At(cells[s], "CELL_SIM_DAY_SOIL_LOSS_RATE", d, "U_TON_P_AC"),
                        At(cells[s], "CELL_SIM_DAY_SOIL_LOSS", d) * 43560 / (area * 2000), 1e-9) << s;
            EXPECT_NEAR(At(cells[s], "CELL_SIM_DAY_DEL_PER_AREA", d, "U_TON_P_AC"), 0.5 * (s + 1), 1e-9) << s;
            // Each segment shows its own cell's values.
            EXPECT_NEAR(Param(slope, "SEG_SIM_DAY_SOIL_LOSS")->GetFloat(d, s, kVariantInterval, "U_TON_P_AC"),
                        At(cells[s], "CELL_SIM_DAY_SOIL_LOSS_RATE", d, "U_TON_P_AC"), 1e-9) << s;
        }
    }
}

}  // namespace
