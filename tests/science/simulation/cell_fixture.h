// Test support of the cell tests: a core on the built-in catalogs with the simulation network's
// helpers, and short reads and edits of a cell's parameters.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/core/sub_obj.h"
#include "tests/science/simulation/sim_network_core.h"

namespace testenv {

struct CellFixture : ::testing::Test {
    explicit CellFixture(const std::string& catalogText = std::string(ModelCatalogText())) : catalog(catalogText) {}
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    static CSubObj* Cell(CSubObj* simulation, int i) { return SimNetworkCore::Cell(simulation, i); }
    static std::string Text(CSubObj* object, const char* name, int index = 0) {
        return SimNetworkCore::Text(object, name, index);
    }
    static double Number(CSubObj* object, const char* name, const char* unit = nullptr, int index = 0) {
        return SimNetworkCore::Param(object, name)->GetFloat(index, 0, kVariantInterval, unit);
    }
    static bool Edit(CSubObj* object, const char* name, const std::string& text, int index = 0) {
        return SimNetworkCore::Edit(object, name, text, index);
    }
    /// A top cell draining into an external cell, entered through the edit road with the top
    /// cell's instance on the management (and the simulation's soil, when one is given), both
    /// cells and then the simulation declared done.
    CFileObj* ReadyPair(const std::string& name, const std::string& management, const std::string& soil = "") {
        CFileObj* simulation = catalog.Simulation(name, 2);
        if (!simulation) return nullptr;
        if (!soil.empty()) EXPECT_TRUE(Edit(simulation, "SIM_CELL_INITIAL_SOIL_PTR", soil));
        CSubObj* top = Cell(simulation, 0);
        CSubObj* outlet = Cell(simulation, 1);
        EXPECT_TRUE(Edit(top, "CELL_TYPE", "CELL_TYPE_HILLSLOPE_TOP"));
        EXPECT_TRUE(Edit(top, "CELL_DOWNHILL_CELL_INDEX", "2"));
        EXPECT_TRUE(Edit(outlet, "CELL_TYPE", "CELL_TYPE_EXTERNAL"));
        CSubObj* instance = SimNetworkCore::Param(top, "CELL_MAN_INSTANCE_OBJ_PTR")->GetObj(0);
        EXPECT_NE(instance, nullptr);
        if (instance) {
            EXPECT_TRUE(Edit(instance, "MAN_INSTANCE_MAN_PTR", "managements\\" + management));
        }
        catalog.Run();
        EXPECT_TRUE(Edit(top, "CELL_ENTRIES_DONE", "Yes"));
        EXPECT_TRUE(Edit(outlet, "CELL_ENTRIES_DONE", "Yes"));
        catalog.Run();
        EXPECT_TRUE(Edit(simulation, "SIM_ENTRIES_DONE", "Yes"));
        catalog.Run();
        return simulation;
    }
    SimNetworkCore catalog;
};

}  // namespace testenv
