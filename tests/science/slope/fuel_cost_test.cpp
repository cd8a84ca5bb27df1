// The cost of a diesel-equivalent fuel amount on the built-in catalogs: the volume divided by
// the fuel's energy relative to diesel, and no cost without a fuel, a volume or a factor.
#include "science/slope/fuel_cost.h"

#include <gtest/gtest.h>

#include "tests/science/slope/slope_core.h"

namespace {

using testenv::SlopeCore;

TEST(FuelCost, TheVolumeIsDividedByTheFuelsEnergyRelativeToDiesel) {
    SlopeCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* fuel = catalog.File("fuels\\propane");
    ASSERT_NE(fuel, nullptr);
    SlopeCore::Put(fuel, "FUEL_COST_PER_UNIT_VOLUME", {3}, "U_US_DOLLARS_P_GALLON");
    struct Case {
        double factor, volume, cost;
    };
    const Case cases[] = {{1.2, 12, 30}, {0, 12, 0}, {1.2, 0, 0}};
    for (const Case& c : cases) {
        SlopeCore::Put(fuel, "FUEL_CONVERT_DIESEL_TO_THIS_FUEL", {c.factor}, nullptr);
        EXPECT_NEAR(FuelCostFromDiesel(fuel, c.volume), c.cost, 1e-12) << c.factor << " " << c.volume;
    }
    EXPECT_EQ(FuelCostFromDiesel(nullptr, 12), 0);
}

}  // namespace
