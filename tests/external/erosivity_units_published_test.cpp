// The published erosivity conversion: one US unit, hundreds of foot-tonf inches per acre and
// hour, is 17.02 MJ mm / (ha h), for storm and annual erosivity alike; the per-inch density is
// 17.02 / 25.4 per millimetre. The factor also follows from the exact definitions of the foot,
// the pound, standard gravity, the inch and the acre (17.0195, within 0.01 % of 17.02).
#include <gtest/gtest.h>

#include "framework/catalog/units.h"

namespace {

TEST(ErosivityUnitsPublished, OneUSUnitIsSeventeenPointZeroTwoMetricUnits) {
    UnitsLoadTable();
    const double tonForce = 2000 * 0.45359237 * 9.80665;  // newtons
    const double fromDefinitions = 100 * 0.3048 * tonForce * 25.4 / 0.40468564224 / 1e6;
    EXPECT_NEAR(fromDefinitions, 17.02, 17.02 * 1e-4);
    struct Case {
        const char* us;
        const char* metric;
        double factor;
    };
    const Case cases[] = {
        {"U_ENGLISH_EROS_STORM", "U_METRIC_EROS_STORM", 17.02},
        {"U_ENGLISH_EROS_ANNUAL", "U_METRIC_EROS_ANNUAL", 17.02},
        {"U_ENGLISH_EROS_PER_INCH", "U_METRIC_EROS_PER_MM", 17.02 / 25.4},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(UnitConvertValue(1, c.us, c.metric), c.factor, 1e-12) << c.us;
        EXPECT_NEAR(UnitConvertValue(c.factor * 250, c.metric, c.us), 250, 1e-9) << c.metric;
    }
}

}  // namespace
