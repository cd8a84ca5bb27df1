// Whole daily columns read at once: in the catalog unit as stored, in another unit through the
// units table (offsets included), the no value kept, and rows or columns the attribute lacks
// read as the missing value.
#include "science/slope/day_columns.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "tests/science/slope/slope_core.h"

namespace {

using testenv::SlopeCore;

TEST(DayColumn, ReadsAColumnInItsOwnUnitOrConvertedAndFillsWhatIsMissing) {
    SlopeCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* climate = catalog.File("climates\\columns");
    ASSERT_NE(climate, nullptr);
    // Three days stored in degrees Celsius, the catalog unit, the last without a value.
    CAttr* temp = SlopeCore::Param(climate, "DAILY_TEMP");
    temp->SetCalcFn("");
    temp->SetCustom(true);
    temp->SetDimSize(3);
    temp->SetFloat(-40, 0, 0, kVariantInterval, "U_DEGREE_C");
    temp->SetFloat(50, 1, 0, kVariantInterval, "U_DEGREE_C");
    temp->SetFloat(kNoValueFloat, 2, 0, kVariantInterval, nullptr);
    const double nv = kNoValueFloat;
    struct Case {
        const char* what;
        CAttr* attr;
        int column, days;
        const char* unit;
        double missing;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"as stored", temp, 0, 3, nullptr, 0, {-40, 50, nv}},
        {"in Fahrenheit: -40 is -40, 50 is 122", temp, 0, 3, "U_DEGREE_F", 0, {-40, 122, nv}},
        {"fewer days than rows", temp, 0, 2, "U_DEGREE_F", 0, {-40, 122}},
        {"days beyond the rows", temp, 0, 5, nullptr, 7, {-40, 50, nv, 7, 7}},
        {"a column the attribute lacks", temp, 1, 2, "U_DEGREE_F", nv, {nv, nv}},
        {"no attribute", nullptr, 0, 2, nullptr, 3, {3, 3}},
        {"no days", temp, 0, 0, nullptr, 0, {}},
    };
    // The units table keeps the Fahrenheit step in single precision: 1e-5 allows for it.
    for (const Case& c : cases)
        testenv::ExpectNear(DayColumn(c.attr, c.column, c.days, c.unit, c.missing), c.expected, c.what, 1e-5);
}

}  // namespace
