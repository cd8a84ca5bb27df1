// Test support of the cell tests: a core on the built-in catalogs with the simulation network's
// helpers, and short reads and edits of a cell's parameters.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "tests/science/simulation/sim_network_core.h"

namespace testenv {

struct CellFixture : ::testing::Test {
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
    SimNetworkCore catalog;
};

}  // namespace testenv
