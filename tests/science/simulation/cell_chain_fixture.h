// Test support of the cells of a stored first-chain profile switched to cells: the profile
// stored from its object tables, run once, and each segment's cell and combination found.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "science/simulation/sim_cells.h"
#include "tests/science/erosion/first_chain_profile.h"

namespace testenv {

struct CellChain : ::testing::Test {
    ManagementCore catalog;
    CFileObj* slope = nullptr;
    CSubObj* simulation = nullptr;
    std::vector<CSubObj*> cells, combos;  ///< by segment, each ready with its combination

    /// The profile of the segments (ft, percent) by cells, after one run; before, edit may
    /// change the stored profile through the edit road. objects: the tables of the profile's
    /// climate, soil, operations and management (empty: the first chain's).
    void Build(const char* name, const std::vector<double>& lengths, const std::vector<double>& steepnesses,
               void (*edit)(CFileObj*) = nullptr, const std::vector<std::string>& objects = {}) {
        ASSERT_TRUE(catalog.Started());
        std::vector<std::string> tables = objects.empty() ? FirstChainObjectTables() : objects;
        tables.push_back(FirstChainProfileTable(name, lengths, steepnesses) + "SLOPE_APPROACH SLOPE_APPROACH_BY_CELL\n");
        ASSERT_NO_FATAL_FAILURE(StoreFirstChainProfile(catalog, tables, slope));
        if (edit) edit(slope);
        ManagementCore::Param(slope, "SEG_SIM_DAY_SOIL_LOSS");
        catalog.Run();
        simulation = ManagementCore::Param(slope, "SLOPE_SIMULATION_OBJ_PTR")->GetObj(0);
        ASSERT_NE(simulation, nullptr);
        CAttr* names = ManagementCore::Param(slope, "HILLSLOPE_SEG_CELL_NAMES");
        ASSERT_EQ(names->GetCount(), static_cast<int>(lengths.size()));
        for (int s = 0; s < names->GetCount(); ++s) {
            CSubObj* cell = SimFindCellByName(simulation, names->GetStr(s).c_str(), false);
            ASSERT_NE(cell, nullptr) << s;
            ASSERT_TRUE(SimObjReadyToCalc(cell, 0, 0)) << s;
            CSubObj* combo = ManagementCore::Param(cell, "CELL_COMBO_PTR")->GetObj(0);
            ASSERT_NE(combo, nullptr) << s;
            cells.push_back(cell);
            combos.push_back(combo);
        }
    }
};

}  // namespace testenv
