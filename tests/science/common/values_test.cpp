// The one-value reads of the kit on a stored list: the number in its own or another unit, the
// missing answer the caller gives for a missing attribute or index, and the stored no value
// kept by ValueAt and WholeAt (so that it stores back as the no value) but read as missing by
// ValueOr and WholeOr; whole numbers truncated toward zero, missing beyond the integer range;
// IntAt reads a number as its whole number.
#include "science/common/values.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/util/text_helpers.h"
#include "tests/science/slope/slope_core.h"

namespace {

using testenv::SlopeCore;

/// A list of lengths of the test's own, wide enough for a number beyond the integer range.
std::string ValuesCatalog() {
    std::string text(ModelCatalogText());
    text.insert(text.rfind("</Catalog>"), R"(
  <Obj Name="SLOPE">
    <Flt Name="VALUES_LIST" Unit="U_FOOT" Min="-1e10" Default="0" Max="1e10"/>
    <Bol Name="VALUES_FLAGS" Default="FALSE"/>
    <Dte Name="VALUES_DATES" Unit="U_MMDDYY" Min="1" Default="1" Max="100000"/>
  </Obj>
)");
    return text;
}

TEST(Values, TheMissingAnswerIsTheCallersAndTheNoValueIsKeptOnlyWhereSaid) {
    SlopeCore catalog{ValuesCatalog()};
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = catalog.Slope("values");
    ASSERT_NE(slope, nullptr);
    // Feet, the catalog unit: 2.7, -2.7, the no value, 3e9.
    SlopeCore::Put(slope, "VALUES_LIST", {2.7, -2.7, kNoValueFloat, 3e9});
    CAttr* attr = SlopeCore::Param(slope, "VALUES_LIST");
    ASSERT_EQ(attr->GetCount(), 4);
    const double nv = kNoValueFloat;
    struct Case {
        const char* what;
        CAttr* attr;
        int index;
        double valueAt, valueOr;
        int wholeAt, wholeOr;
        int intAt;  ///< a number's whole number; the integer no value where none is stored
    };
    // Missing answers: 9 for the numbers, 7 for the whole numbers.
    const Case cases[] = {
        {"a value", attr, 0, 2.7, 2.7, 2, 2, 2},
        {"a negative value truncates toward zero", attr, 1, -2.7, -2.7, -2, -2, -2},
        {"the no value", attr, 2, nv, 9, static_cast<int>(nv), 7, kNoValueInt},
        {"beyond the integer range", attr, 3, 3e9, 3e9, 7, 7, kNoValueInt},
        {"an index past the end", attr, 4, 9, 9, 7, 7, 5},
        {"a negative index", attr, -1, 9, 9, 7, 7, 5},
        {"no attribute", nullptr, 0, 9, 9, 7, 7, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueAt(c.attr, c.index, nullptr, 9), c.valueAt) << c.what;
        EXPECT_EQ(ValueOr(c.attr, c.index, nullptr, 9), c.valueOr) << c.what;
        EXPECT_EQ(WholeAt(c.attr, c.index, nullptr, 7), c.wholeAt) << c.what;
        EXPECT_EQ(WholeOr(c.attr, c.index, nullptr, 7), c.wholeOr) << c.what;
        EXPECT_EQ(IntAt(c.attr, c.index, 5), c.intAt) << c.what;
    }
    // The whole number of the no value is the no value again when stored.
    EXPECT_EQ(static_cast<double>(WholeAt(attr, 2, nullptr, 0)), kNoValueFloat);
    // Another unit: 2.7 ft is 0.82296 m.
    EXPECT_NEAR(ValueAt(attr, 0, "U_METER", 0), 0.82296, 1e-9);
    EXPECT_EQ(ValueAt(attr, 2, "U_METER", 0), nv) << "the no value is no length in any unit";
    // Texts and objects: empty and null where nothing is.
    EXPECT_DOUBLE_EQ(std::stod(TextAt(attr, 0)), 2.7);
    EXPECT_EQ(TextAt(attr, 4), "");
    EXPECT_EQ(TextAt(nullptr, 0), "");
    EXPECT_EQ(ObjectAt(nullptr, 0), nullptr);
    EXPECT_EQ(ObjectAt(attr, 9), nullptr);
}

TEST(Values, IntAtReadsYesNoAndDatesAsTheyAreStored) {
    SlopeCore catalog{ValuesCatalog()};
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = catalog.Slope("values");
    ASSERT_NE(slope, nullptr);
    CAttr* flags = SlopeCore::Param(slope, "VALUES_FLAGS");
    ASSERT_NE(flags, nullptr);
    ASSERT_GE(flags->SetStr("Yes", 0, 0, kVariantInterval, nullptr), 0);
    EXPECT_EQ(IntAt(flags, 0, 5), 1) << "a yes reads 1, not the base class's 0";
    ASSERT_GE(flags->SetStr("No", 0, 0, kVariantInterval, nullptr), 0);
    EXPECT_EQ(IntAt(flags, 0, 5), 0);
    EXPECT_EQ(IntAt(flags, 1, 5), 5) << "past the end: the caller's answer";
    CAttr* dates = SlopeCore::Param(slope, "VALUES_DATES");
    ASSERT_NE(dates, nullptr);
    ASSERT_GE(CAttr::SetIntAt(dates, 400, 0, 0), 0);
    EXPECT_EQ(IntAt(dates, 0, 5), 400);
}

}  // namespace
