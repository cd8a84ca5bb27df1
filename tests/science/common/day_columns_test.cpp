// Whole daily columns read at once: in the catalog unit as stored, in another unit through the
// units table (offsets included), the no value kept, and rows or columns the attribute lacks
// read as the missing value; the view of a column gives the same values, read in place exactly
// when they are stored whole in the catalog unit. The bulk write stores each column put in one
// store, converted from its unit, leaves what was not put, and tells one change per store.
#include "science/common/day_columns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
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

/// A slope output of rows x columns of the test's own (t/ac, on two stored axes), every value 5.
std::string BulkCatalog() {
    std::string text(ModelCatalogText());
    text.insert(text.rfind("</Catalog>"), R"(
  <Obj Name="SLOPE">
    <Flt Name="BULK_ROW" Unit="U_NONE" Min="0" Default="0" Max="1000"/>
    <Flt Name="BULK_COLUMN" Unit="U_NONE" Min="0" Default="0" Max="1000"/>
    <Flt Name="BULK_OUT" Unit="U_TON_P_AC" Min="-1000" Default="0" Max="100000" d0="BULK_ROW" d1="BULK_COLUMN"/>
  </Obj>
)");
    return text;
}

CAttr* RowsByColumns(SlopeCore& catalog, int rows, int columns) {
    CFileObj* slope = catalog.Slope("bulk");
    if (!slope) return nullptr;
    SlopeCore::Param(slope, "BULK_ROW")->SetDimSize(rows);
    SlopeCore::Param(slope, "BULK_COLUMN")->SetDimSize(columns);
    CAttr* attr = SlopeCore::Param(slope, "BULK_OUT");
    attr->OnSizeChanged(4);
    CAttr::SetAllFloat(attr, 5, nullptr);
    return attr;
}

/// How far one store's change moves an attribute's value version: the step of one value stored.
uint64_t StoreStep(CAttr* attr) {
    const uint64_t before = attr->ValueVersion();
    attr->SetFloat(6, 0, 0, kVariantInterval, nullptr);
    const uint64_t step = attr->ValueVersion() - before;
    attr->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    return step;
}

/// Every value of a two-dimensional output, column after column.
std::vector<double> AllValues(CAttr* attr) {
    std::vector<double> values;
    for (int c = 0; c < attr->Dims().GetSize(1); ++c) {
        const std::vector<double> column = DayColumn(attr, c, attr->Dims().GetSize(0), nullptr);
        values.insert(values.end(), column.begin(), column.end());
    }
    return values;
}

TEST(BulkWrite, StoresEachColumnConvertedInOneStoreAndLeavesTheRest) {
    SlopeCore catalog{BulkCatalog()};
    ASSERT_TRUE(catalog.Started());
    CAttr* attr = RowsByColumns(catalog, 3, 4);
    ASSERT_NE(attr, nullptr);
    ASSERT_EQ(attr->GetCount(), 12);
    ASSERT_EQ(attr->GetCatalogUnit(), "U_TON_P_AC");
    const uint64_t step = StoreStep(attr);
    ASSERT_GT(step, 0u);
    const uint64_t before = attr->ValueVersion();
    // Columns 0 and 1 whole, column 3 from its second row; column 2 is not put. The values are
    // in kg/m2 (an acre is 4046.8564224 m2, a short ton 907.18474 kg).
    CBulkWrite write(attr, "U_KG_P_M2");
    write.Column(0, {1, 2, 3});
    write.Column(1, {4, 5, 6, 7, 8});  // longer than the column: the rest is left out
    write.Column(3, {9, 9}, 1);
    EXPECT_EQ(attr->ValueVersion(), before + 3 * step) << "one store, one change told, per column";
    write.Column(0, {10}, 2);    // a place put twice keeps the last value
    write.Column(4, {1, 1, 1});  // a column the output lacks
    write.Column(2, {1}, 3);     // a row the output lacks
    write.Column(-1, {1});
    EXPECT_EQ(attr->ValueVersion(), before + 4 * step) << "places outside the output are no store";
    EXPECT_EQ(write.Done(), 1);
    const double t = 4046.8564224 / 907.18474;
    const std::vector<double> expected = {1 * t, 2 * t, 10 * t, 4 * t, 5 * t, 6 * t,
                                          5,     5,     5,      5,     9 * t, 9 * t};
    testenv::ExpectNear(AllValues(attr), expected, "stored in t/ac", 1e-5);
    // Nothing put since: no change. The same values again: nothing changed, nothing told.
    EXPECT_EQ(write.Done(), 0);
    write.Column(3, {9, 9}, 1);
    EXPECT_EQ(write.Done(), 0);
    EXPECT_EQ(attr->ValueVersion(), before + 4 * step);
}

TEST(BulkWrite, WritesAWholeOutputInOneStoreAndOnlyWhatIsThere) {
    SlopeCore catalog{BulkCatalog()};
    ASSERT_TRUE(catalog.Started());
    CAttr* attr = RowsByColumns(catalog, 4, 3);
    ASSERT_NE(attr, nullptr);
    const uint64_t step = StoreStep(attr);
    const uint64_t before = attr->ValueVersion();
    const double nv = kNoValueFloat;
    const std::vector<double> values = {0.5, 1.5, nv, 2, 1.5, 2.5, nv, 2, 2.5, 3.5, nv, 2};
    EXPECT_EQ(WriteValues(attr, values, nullptr), 1);
    EXPECT_EQ(attr->ValueVersion(), before + step) << "a whole output is one store";
    EXPECT_EQ(AllValues(attr), values);
    EXPECT_EQ(WriteValues(attr, std::vector<double>(20, 1.0), nullptr), 1) << "as many as the output holds";
    EXPECT_EQ(AllValues(attr), std::vector<double>(12, 1.0));
    CBulkWrite flat(attr, nullptr);
    flat.Values(std::vector<double>{3, 4}.data(), 2, 11);  // the last place, and one beyond
    EXPECT_EQ(flat.Done(), 1);
    EXPECT_EQ(AllValues(attr).back(), 3);
    // No output, or another kind: nothing stored.
    EXPECT_EQ(WriteValues(nullptr, {1.0}, nullptr), 0);
    CBulkWrite none(nullptr, nullptr);
    none.Column(0, {1.0});
    EXPECT_EQ(none.Done(), 0);
    // A value that is not finite is refused as the store refuses it, the values before it kept.
    CBulkWrite bad(attr, nullptr);
    EXPECT_ANY_THROW(bad.Values(std::vector<double>{7, 7, std::nan("")}.data(), 3));
    EXPECT_EQ(AllValues(attr)[1], 7);
}

}  // namespace
