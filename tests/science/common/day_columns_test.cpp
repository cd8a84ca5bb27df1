// Whole daily columns read at once: in the catalog unit as stored, in another unit through the
// units table (offsets included), the no value kept, and rows or columns the attribute lacks
// read as the missing value; the view of a column gives the same values, read in place exactly
// when they are stored whole in the catalog unit.
#include "science/common/day_columns.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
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
        bool inPlace;
    };
    const Case cases[] = {
        {"as stored", temp, 0, 3, nullptr, 0, {-40, 50, nv}, true},
        {"in the catalog unit named", temp, 0, 3, "U_DEGREE_C", 0, {-40, 50, nv}, true},
        {"in Fahrenheit: -40 is -40, 50 is 122", temp, 0, 3, "U_DEGREE_F", 0, {-40, 122, nv}, false},
        {"fewer days than rows", temp, 0, 2, "U_DEGREE_F", 0, {-40, 122}, false},
        {"fewer days than rows, as stored", temp, 0, 2, nullptr, 0, {-40, 50}, true},
        {"days beyond the rows", temp, 0, 5, nullptr, 7, {-40, 50, nv, 7, 7}, false},
        {"a column the attribute lacks", temp, 1, 2, nullptr, nv, {nv, nv}, false},
        {"no attribute", nullptr, 0, 2, nullptr, 3, {3, 3}, false},
        {"no days", temp, 0, 0, nullptr, 0, {}, false},
    };
    const double* stored = dynamic_cast<CFloat*>(temp)->Values().GetData();
    // The units table keeps the Fahrenheit step in single precision: 1e-5 allows for it.
    for (const Case& c : cases) {
        const std::vector<double> column = DayColumn(c.attr, c.column, c.days, c.unit, c.missing);
        testenv::ExpectNear(column, c.expected, c.what, 1e-5);
        const ColumnView view = DayColumnView(c.attr, c.column, c.days, c.unit, c.missing);
        EXPECT_EQ(std::vector<double>(view.begin(), view.end()), column) << c.what;
        EXPECT_EQ(view.InPlace(), c.inPlace) << c.what;
        if (c.inPlace) {
            EXPECT_EQ(view.data(), stored) << c.what;
        }
    }
    // Rows from the second on, in place; past the stored rows, copied with the missing value.
    const ColumnView tail = ColumnRowsView(temp, 0, 1, 2, nullptr);
    EXPECT_TRUE(tail.InPlace());
    EXPECT_EQ(tail.data(), stored + 1);
    EXPECT_EQ(std::vector<double>(tail.begin(), tail.end()), (std::vector<double>{50, nv}));
    const ColumnView beyond = ColumnRowsView(temp, 0, 2, 2, nullptr, 9);
    EXPECT_FALSE(beyond.InPlace());
    EXPECT_EQ(std::vector<double>(beyond.begin(), beyond.end()), (std::vector<double>{nv, 9}));
}

}  // namespace
