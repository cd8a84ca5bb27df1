// The segment-daily helpers on a core of the test's own catalog: series extremes, table
// interpolation, wrapped column copies, reuse of the column of a same-management segment, and
// the output-list protocol of a calculation function run by the engine.
#include "science/common/seg_day_helpers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <iterator>
#include <limits>
#include <vector>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "science/common/seg_state.h"
#include "tests/support/catalog_core.h"

namespace {

using testenv::CatalogCore;

// Ten years of 365 rows. A difference of two years therefore shifts a column by 730 rows, and a
// difference of minus two wraps to 3650 - 730 = 2920.
constexpr int kDays = 3650;

/// Fills column 0 of OUT_A with its day numbers in one bulk write, then clears the outputs it
/// did not fill, as the segment-daily functions do.
int SlopeHelpersTestOutputs(CAttr*, CSubObj* object) {
    // The running function asks the core which attributes it is to fill. The three OUT_ attributes
    // name this function in the catalog, so the list starts with them and shrinks as outputs are
    // filled.
    CFn* fn = object->CoreCurrentFn();
    RArray<CAttr*> outputs;
    fn->GetAffectedAttrs(outputs);
    GetParam("IN", object);
    CAttr* filled = GetOutputParam("OUT_A");
    // The days are built in a local array and stored with one WriteAttr call for column 0. The
    // other columns of OUT_A are not written here.
    CFloatArray days(kDays);
    for (int day = 0; day < kDays; ++day) days[day] = day;
    int result = days.WriteAttr(kDays, filled, 0, kVariantInterval, nullptr);
    // The removal has to come before the clearing: an attribute still on the list is set to no
    // value, which would wipe the days just written.
    PtrArrayRemove(outputs, filled);
    AttrsSetNoValue(outputs, result);
    return result;
}
ORVIX_REGISTER_FN(SlopeHelpersTestOutputs);

// DAY_IN_SIM and SEGMENT are sizes as well as values: an attribute with d0 and d1 has a row per
// day and a column per segment, and follows when they are resized. A number in d0 gives a fixed
// length, such as the 7 entries of SERIES. The Code of the function entry must match the name
// registered above.
const char kCatalog[] = R"(
  <Obj Name="SLOPE">
    <Int Name="DAY_IN_SIM" Min="0" Default="0" Max="1000000"/>
    <Int Name="SEGMENT" Min="0" Default="1" Max="1000"/>
    <Flt Name="SEG_SIM_DAY_VALUE" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Str Name="SEG_SIM_DAY_TEXT" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <ObR Name="SEG_MAN" Obj="MANAGEMENT" d0="SEGMENT"/>
    <Flags>ACF_ALLOW_NONE</Flags>
    <Int Name="SEG_MAN_LAYER" Min="0" Default="0" Max="100" d0="SEGMENT"/>
    <Int Name="SLOPE_MAN_YRS_OFFSET" Min="-100" Default="0" Max="100" d0="3"/>
    <Flt Name="SERIES" Unit="U_FOOT" Min="-1000" Default="0" Max="1000" d0="7"/>
    <Int Name="DAYS" Min="0" Default="0" Max="400" d0="4"/>
    <Flt Name="DAY_VALUES" Min="0" Default="0" Max="400" d0="4"/>
    <Str Name="IN"/>
    <Flt Name="OUT_A" Fn="FN_TEST_OUTPUTS" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Str Name="OUT_B" Fn="FN_TEST_OUTPUTS" d0="SEGMENT"/>
    <Dte Name="OUT_C" Fn="FN_TEST_OUTPUTS" d0="2"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_TEST_OUTPUTS" Code="SlopeHelpersTestOutputs"/>
  </CalcFns>
)";

// Gives the tests a started core with one SLOPE of 3650 days and 3 segments. The tests write their
// input through slope and value and then call the helpers directly; the last one goes through the
// engine instead.
class SegDayHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
        slope = catalog.Obj("SLOPE");
        // Both dimensions are set before value is looked up and counted. The count of 3650 * 3 =
        // 10950 proves that the resize reached the dependent attributes.
        CatalogCore::Attr(slope, "DAY_IN_SIM")->SetDimSize(kDays);
        CatalogCore::Attr(slope, "SEGMENT")->SetDimSize(3);
        value = CatalogCore::Attr(slope, "SEG_SIM_DAY_VALUE");
        ASSERT_EQ(value->GetCount(), kDays * 3);
    }
    // Writes column 0 from row 0 on and leaves rows past the end of the list as they were. A
    // failed assertion returns from this helper only, so the calling test goes on.
    void SetValues(const char* name, const std::vector<double>& values) {
        CAttr* attr = CatalogCore::Attr(slope, name);
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_GE(attr->SetFloat(values[i], static_cast<int>(i), 0, kVariantInterval, nullptr), 0);
    }

    // Declared first, so it is built before the two pointers and outlives them. They only refer to
    // what the catalog's core holds, and nothing here frees them.
    CatalogCore catalog{kCatalog};
    CSubObj* slope = nullptr;
    CAttr* value = nullptr;
};

// The minimum counts only from the first fall on. In the first series the fall is 3 to 2 at row 3,
// and the least value from there is 0.5 at row 4. In the second nothing falls, so the maximum 5 is
// reported with its last row 6, while AttrMaxIndex gives the first row that holds it, 3.
TEST_F(SegDayHelpersTest, MinAfterTheFirstFallAndLargestValue) {
    struct Case {
        std::vector<double> series;
        double minMax;
        int minMaxRow;
        double max;
        int maxRow;
    };
    const Case cases[] = {
        {{1, 3, 3, 2, 0.5, 4, 1}, 0.5, 4, 4, 5},
        {{1, 2, 2, 5, 5, 5, 5}, 5, 6, 5, 3},          // never falls: the maximum's last row
        {{-1, -5, -2, -3, -1, -1, -1}, -5, 1, 0, 0},  // no value above 0: 0 and row 0
    };
    CAttr* series = CatalogCore::Attr(slope, "SERIES");
    for (const Case& c : cases) {
        SetValues("SERIES", c.series);
        // Starts at a value no helper returns, so a row left unwritten would show.
        int row = -1;
        EXPECT_DOUBLE_EQ(AttrMinMaxIndex(series, row), c.minMax);
        EXPECT_EQ(row, c.minMaxRow);
        EXPECT_DOUBLE_EQ(AttrMaxIndex(series, row, "U_FOOT"), c.max);
        EXPECT_EQ(row, c.maxRow);
    }
    int row = -1;
    // The series of the last case is still stored and has no value above 0, so the result is 0 in
    // inches too.
    EXPECT_DOUBLE_EQ(AttrMaxIndex(series, row, "U_INCH"), 0);
    // Replaces rows 0 and 1 only; the negative values after them stay and cannot win. The largest
    // is 2 feet, read as 24 inches, with a tolerance for the unit conversion.
    SetValues("SERIES", {1, 2});
    EXPECT_NEAR(AttrMaxIndex(series, row, "U_INCH"), 24, 1e-9);
    // Without an attribute the minimum is a marker value, but the maximum is a plain 0. The row is
    // reset to 0 as well, not left at the 1 of the call before.
    EXPECT_EQ(AttrMinMaxIndex(nullptr, row), kMinMaxNone);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(AttrMaxIndex(nullptr, row, nullptr), 0);
}

TEST(TableInterpolate, StepsInterpolationAndEnds) {
    struct Case {
        std::vector<int> xs;
        std::vector<double> values;
        int x;
        // Results for three flag pairs: interpolated is (true, false), stepped is (false, false)
        // and beyond is (true, true). The first flag chooses a straight line over the last entry
        // reached, the second keeps the last value past the end instead of 0.
        double interpolated, stepped, beyond;
    };
    // For x 25 the line gives 3 + (5 - 3) * 5 / 10 = 4, and the step stays at the 3 of entry 20.
    // For x 5 no entry has been reached, so the step gives 0, while the line from (0, 0) to (10,
    // 1) gives 0.5.
    const Case cases[] = {
        {{10, 20, 30}, {1, 3, 5}, 5, 0.5, 0, 0.5},  // below the first: from (0, 0)
        {{10, 20, 30}, {1, 3, 5}, 20, 3, 3, 3},
        {{10, 20, 30}, {1, 3, 5}, 25, 4, 3, 4},
        {{10, 20, 30}, {1, 3, 5}, 30, 5, 5, 5},
        {{10, 20, 30}, {1, 3, 5}, 35, 0, 0, 5},  // beyond the end
        {{0, 10}, {4, 8}, -5, 2, 0, 2},          // (0, 0) and (0, 4) closer than 1e-4: the mean
        {{10}, {6}, 5, 6, 6, 6},                 // one entry: its value below it
        {{10}, {6}, 15, 0, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x << " first " << c.xs[0]);
        CIntArray xs;
        CFloatArray values;
        for (int x : c.xs) xs.Add(x);
        for (double v : c.values) values.Add(v);
        EXPECT_DOUBLE_EQ(TableInterpolate(xs, c.x, values, true, false), c.interpolated);
        EXPECT_DOUBLE_EQ(TableInterpolate(xs, c.x, values, false, false), c.stepped);
        EXPECT_DOUBLE_EQ(TableInterpolate(xs, c.x, values, true, true), c.beyond);
    }
    CIntArray none;
    CFloatArray noValues;
    // An empty table is an error even with both flags set, not a result of 0.
    EXPECT_THROW(TableInterpolate(none, 1, noValues, true, true), CInvalidArgException);
}

TEST_F(SegDayHelpersTest, InterpolatesByDayFromTwoAttributes) {
    SetValues("DAYS", {0, 100, 200, 300});
    SetValues("DAY_VALUES", {0, 10, 20, 30});
    CAttr* days = CatalogCore::Attr(slope, "DAYS");
    CAttr* values = CatalogCore::Attr(slope, "DAY_VALUES");
    // Day 150 lies halfway between 100 and 200, so the line gives 10 + 10 * 0.5 = 15 and the step
    // keeps the 10 of day 100.
    EXPECT_DOUBLE_EQ(AttrInterpolateByDay(days, 150, values, true, false), 15);
    EXPECT_DOUBLE_EQ(AttrInterpolateByDay(days, 150, values, false, false), 10);
    // A missing attribute on either side gives 0, where an empty table passed to TableInterpolate
    // throws.
    EXPECT_EQ(AttrInterpolateByDay(nullptr, 150, values, true, false), 0);
    EXPECT_EQ(AttrInterpolateByDay(days, 150, nullptr, true, false), 0);
}

TEST_F(SegDayHelpersTest, SameManagementColumnIsReusedShifted) {
    CSubObj* corn = catalog.Obj("MANAGEMENT", "managements\\corn");
    CSubObj* other = catalog.Obj("MANAGEMENT", "managements\\other");
    CAttr* segMan = CatalogCore::Attr(slope, "SEG_MAN");
    CAttr* layer = CatalogCore::Attr(slope, "SEG_MAN_LAYER");
    CAttr* offsets = CatalogCore::Attr(slope, "SLOPE_MAN_YRS_OFFSET");
    // The offsets are looked up by a segment's SEG_MAN_LAYER: layer 0 means 0 years, layer 1 means
    // 2 and layer 2 means -3.
    SetValues("SLOPE_MAN_YRS_OFFSET", {0, 2, -3});
    // A value tells where it came from: 12920 is row 2920 of column 1. This works because the row
    // numbers stay below 10000.
    for (int day = 0; day < kDays; ++day)
        for (int seg = 0; seg < 3; ++seg)
            value->SetFloat(seg * 10000 + day, day, seg, kVariantInterval, nullptr);
    struct Case {
        const char* what;
        std::vector<CSubObj*> men;
        std::vector<double> layers;
        bool rotation;
        int segment;
        int source;  // -1: nothing copied
        int shift;
    };
    // The shift is the target's offset less the source's, in days, wrapped into the period. In the
    // first case that is 2 - 0 years, so row 0 of the target comes from source row 2920. In the
    // second it is 0 - 2 years, or 2920, so row 0 comes from row 730. Without rotation only a
    // segment with an equal offset qualifies, so the fourth case skips segment 0 and takes segment
    // 1.
    const Case cases[] = {
        {"rotation, offsets 0 and 2", {corn, corn, corn}, {0, 1, 0}, true, 1, 0, 730},
        {"rotation, negative difference", {corn, corn, corn}, {1, 0, 0}, true, 1, 0, 2920},
        {"negative offset counts as 0", {corn, corn, corn}, {2, 0, 0}, false, 1, 0, 0},
        {"no rotation passes a different offset", {corn, corn, corn}, {1, 0, 0}, false, 2, 1, 0},
        {"another management is passed over", {other, corn, corn}, {0, 0, 1}, true, 2, 1, 730},
        {"no earlier candidate", {other, corn, corn}, {0, 0, 1}, false, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int seg = 0; seg < 3; ++seg) {
            segMan->SetEntryObj(seg, c.men[seg]);
            layer->SetFloat(c.layers[seg], seg, 0, kVariantInterval, nullptr);
        }
        // No column holds a negative number, so a -5 found later proves that the row was not
        // copied.
        for (int day = 0; day < kDays; ++day) value->SetFloat(-5, day, c.segment, kVariantInterval, nullptr);
        int copied = -1;
        SegSimDayCopyFromSameManSeg(kDays, c.segment, c.rotation, segMan, corn, layer, offsets, copied,
                                    value);
        EXPECT_EQ(copied, c.source >= 0 ? 1 : 0);
        // The days lie on both sides of the two wrap points, 730 and 2920, and at the ends of the
        // column. With a shift of 730, day 729 reads source row 3649 and day 730 reads row 0.
        for (int day : {0, 1, 729, 730, 2919, 2920, kDays - 1}) {
            double expected = c.source < 0 ? -5 : c.source * 10000 + PositiveMod(day - c.shift, kDays);
            EXPECT_EQ(value->GetFloat(day, c.segment, kVariantInterval, nullptr), expected) << "day " << day;
        }
        // Restore the segment's own column for the next case.
        for (int day = 0; day < kDays; ++day)
            value->SetFloat(c.segment * 10000 + day, day, c.segment, kVariantInterval, nullptr);
    }
    // With no days to copy, or without the layer attribute, the call returns 0 and reports that
    // nothing was copied.
    int copied = -1;
    EXPECT_EQ(SegSimDayCopyFromSameManSeg(0, 1, true, segMan, corn, layer, offsets, copied, value), 0);
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(SegSimDayCopyFromSameManSeg(kDays, 1, true, segMan, corn, nullptr, offsets, copied, value), 0);
    EXPECT_EQ(copied, 0);
}

TEST_F(SegDayHelpersTest, TextColumnsAreCopiedLikeNumbers) {
    CSubObj* corn = catalog.Obj("MANAGEMENT", "managements\\corn");
    CAttr* segMan = CatalogCore::Attr(slope, "SEG_MAN");
    CAttr* layer = CatalogCore::Attr(slope, "SEG_MAN_LAYER");
    CAttr* offsets = CatalogCore::Attr(slope, "SLOPE_MAN_YRS_OFFSET");
    CAttr* text = CatalogCore::Attr(slope, "SEG_SIM_DAY_TEXT");
    SetValues("SLOPE_MAN_YRS_OFFSET", {0, 2, 0});
    for (int seg = 0; seg < 2; ++seg) segMan->SetEntryObj(seg, corn);
    // Layer 1 gives segment 1 an offset of 2 years, while segment 0 keeps the default layer 0. The
    // shift is 730 rows, so row 730 receives the first text and row 729 the last.
    layer->SetFloat(1, 1, 0, kVariantInterval, nullptr);
    for (int day = 0; day < kDays; ++day)
        text->SetStr(("op" + std::to_string(day)).c_str(), day, 0, kVariantInterval, nullptr);
    int copied = 0;
    SegSimDayCopyStrFromSameManSeg(kDays, 1, true, segMan, corn, layer, offsets, copied, text);
    EXPECT_EQ(copied, 1);
    EXPECT_EQ(text->GetStr(text->FlatIndex(730, 1)), "op0");
    EXPECT_EQ(text->GetStr(text->FlatIndex(729, 1)), "op3649");
}

TEST_F(SegDayHelpersTest, WrappedCopyWithinOneAttribute) {
    for (int day = 0; day < kDays; ++day) value->SetFloat(day, day, 0, kVariantInterval, nullptr);
    // The arguments are source column, target column, source row, target row, count, period and
    // attribute. Rows 3640 to 3649 fill target rows 5 to 14, then source rows 0 to 9 fill 15 to
    // 24. The result is 1 when something changed, 0 when nothing did and -1 on failure.
    EXPECT_EQ(AttrCopyRowsWrapped(0, 2, 3640, 5, 20, kDays, value), 1);
    EXPECT_EQ(value->GetFloat(5, 2, kVariantInterval, nullptr), 3640);
    EXPECT_EQ(value->GetFloat(14, 2, kVariantInterval, nullptr), 3649);
    EXPECT_EQ(value->GetFloat(15, 2, kVariantInterval, nullptr), 0);     // the source wrapped
    EXPECT_EQ(AttrCopyRowsWrapped(0, 2, 3640, 5, 20, kDays, value), 0);  // equal values
    EXPECT_EQ(AttrCopyRowsWrapped(0, 3, 0, 0, 1, kDays, value), -1);     // no such column
    EXPECT_EQ(AttrCopyRowsWrapped(0, 1, 0, 0, 1, kDays, nullptr), 0);
}

// Within one column, rows written apart from the rows read are copied in runs, and rows that
// meet the rows read value by value: either way as a copy of one value after another gives.
TEST_F(SegDayHelpersTest, WrappedCopyWithinOneColumnAsValueAfterValue) {
    // Far shorter than the column, so the wrap must come from the period passed in and not from
    // the attribute's own length.
    constexpr int kPeriod = 10;
    struct Case {
        int from, to, count;
    };
    const Case cases[] = {
        {0, 1, 3},   // onto the rows still to be read
        {8, 2, 6},   // the same, wrapped
        {0, 5, 5},   // apart, touching at both ends
        {7, 2, 4},   // apart, the source wrapped
        {3, 8, 4},   // apart, the target wrapped
        {0, 8, 5},   // onto the rows already read
        {4, 4, 3},   // onto itself
        {0, 3, 25},  // more than the period
    };
    for (const Case& c : cases) {
        // Refills the column before each case, because the case before has moved rows. The values
        // differ from row to row, so a misplaced one shows.
        for (int day = 0; day < kDays; ++day) value->SetFloat(day * 0.5, day, 1, kVariantInterval, nullptr);
        std::vector<double> before(kPeriod);
        for (int day = 0; day < kPeriod; ++day) before[day] = day * 0.5;
        std::vector<double> expected = before;
        // The model reads from the array it is writing, so a later step sees earlier stores. For
        // {0, 1, 3} row 0 spreads over rows 1 to 3; reading from before would give a plain shift
        // instead.
        for (int k = 0; k < c.count; ++k) expected[(c.to + k) % kPeriod] = expected[(c.from + k) % kPeriod];
        // The return value reports a change of content, not that rows were visited: {4, 4, 3}
        // stores the same values and must give 0.
        EXPECT_EQ(AttrCopyRowsWrapped(1, 1, c.from, c.to, c.count, kPeriod, value), expected != before ? 1 : 0)
            << c.from << " " << c.to;
        for (int day = 0; day < kPeriod; ++day)
            EXPECT_EQ(value->GetFloat(day, 1, kVariantInterval, nullptr), expected[day]) << c.from << " " << c.to << " day " << day;
        EXPECT_EQ(value->GetFloat(kPeriod, 1, kVariantInterval, nullptr), kPeriod * 0.5) << "rows past the period stay";
    }
}

TEST_F(SegDayHelpersTest, WrappedTextCopyStoresOnlyWhatDiffers) {
    CAttr* text = CatalogCore::Attr(slope, "SEG_SIM_DAY_TEXT");
    for (int day = 0; day < kDays; ++day)
        text->SetStr(("op" + std::to_string(day)).c_str(), day, 0, kVariantInterval, nullptr);
    auto at = [&](int day, int col) { return text->GetStr(text->FlatIndex(day, col)); };
    EXPECT_EQ(AttrCopyStrRowsWrapped(0, 2, 3640, 5, 20, kDays, text), 1);
    EXPECT_EQ(at(5, 2), "op3640");
    EXPECT_EQ(at(14, 2), "op3649");
    EXPECT_EQ(at(15, 2), "op0");  // the source wrapped
    // Rows 5 to 24 were the target, so row 25 is the first one past it and is still empty.
    EXPECT_EQ(at(25, 2), "");
    EXPECT_EQ(AttrCopyStrRowsWrapped(0, 2, 3640, 5, 20, kDays, text), 0);  // equal texts
    // Within one column a row stored early is read again later.
    EXPECT_EQ(AttrCopyStrRowsWrapped(0, 0, 0, 1, 3, kDays, text), 1);
    // Row 1 takes op0 from row 0, row 2 then takes it from row 1, and row 3 from row 2.
    for (int day : {1, 2, 3}) EXPECT_EQ(at(day, 0), "op0") << "day " << day;
    EXPECT_EQ(at(4, 0), "op4");
    EXPECT_EQ(AttrCopyStrRowsWrapped(0, 3, 0, 0, 1, kDays, text), -1);  // no such column
    EXPECT_EQ(AttrCopyStrRowsWrapped(0, 1, 0, 0, 1, kDays, nullptr), 0);
}

TEST_F(SegDayHelpersTest, AColumnHoldsOnlyTheSameValuesInTheCatalogUnit) {
    for (int day = 0; day < kDays; ++day) value->SetFloat(day, day, 1, kVariantInterval, nullptr);
    value->SetFloat(kNoValueFloat, 7, 1, kVariantInterval, nullptr);
    std::vector<double> rows(20);
    // Entry 2 lines up with row 5 + 2 = 7, where the column has no value. A no value must
    // therefore match a no value.
    for (int k = 0; k < 20; ++k) rows[k] = k == 2 ? kNoValueFloat : 5 + k;
    EXPECT_TRUE(ColumnHolds(value, rows.data(), 20, 1, 5, nullptr));
    EXPECT_TRUE(ColumnHolds(value, rows.data(), 20, 1, 5, value->GetCatalogUnit().c_str()));
    // The count says 20, but only two rows remain from row 3648 on and the array has just two
    // entries. The comparison has to stop at the end of the column, or it would read past the
    // array.
    const std::vector<double> last = {kDays - 2, kDays - 1};
    EXPECT_TRUE(ColumnHolds(value, last.data(), 20, 1, kDays - 2, nullptr)) << "only the rows the column has";
    struct Case {
        const char* what;
        int column, firstRow;
        const char* unit;
        int changed;  ///< the row given another value, -1 none
    };
    // In the unit case the numbers are equal and only the unit differs from the catalog's. In the
    // last case row 0 holds 0.0 and is compared with -0.0, which == would call equal, so the check
    // has to be stricter than ==.
    const Case cases[] = {
        {"another value", 1, 5, nullptr, 19},
        {"another first row", 1, 6, nullptr, -1},
        {"another column", 0, 5, nullptr, -1},
        {"no such column", 3, 5, nullptr, -1},
        {"another unit", 1, 5, "U_PERCENT", -1},
        {"a zero of the other sign", 1, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        std::vector<double> given = rows;
        // A first row of 0 marks the signed zero case, which brings its own three values; for it,
        // changed is not applied.
        if (c.firstRow == 0) given = {-0.0, 1, 2};
        else if (c.changed >= 0) given[c.changed] += 1;
        EXPECT_FALSE(ColumnHolds(value, given.data(), static_cast<int>(given.size()), c.column, c.firstRow, c.unit))
            << c.what;
    }
    EXPECT_FALSE(ColumnHolds(CatalogCore::Attr(slope, "SEG_SIM_DAY_TEXT"), rows.data(), 20, 1, 5, nullptr));
    EXPECT_FALSE(ColumnHolds(nullptr, rows.data(), 20, 1, 5, nullptr));
}

TEST(ReplaceNonFinite, FindsEveryValueThatIsNotFiniteAndOnlyThose) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // The edges of the finite range: both zeros, the largest values of either sign, the smallest
    // normal and the smallest subnormal number. The no value marker is finite too, so an array
    // that already holds it is not reported.
    const double finite[] = {0.0, -0.0, DBL_MAX, -DBL_MAX, DBL_MIN, 4.9e-324, kNoValueFloat, 1.5};
    std::vector<double> values(std::begin(finite), std::end(finite));
    EXPECT_FALSE(ReplaceNonFinite(values.data(), static_cast<int>(values.size())));
    EXPECT_EQ(values, std::vector<double>(std::begin(finite), std::end(finite)));
    for (double bad : {inf, -inf, nan, -nan}) {
        std::vector<double> some = {1, bad, 2};
        EXPECT_TRUE(ReplaceNonFinite(some.data(), 3)) << bad;
        EXPECT_EQ(some, (std::vector<double>{1, kNoValueFloat, 2})) << bad;
    }
    // A null pointer is accepted when the count is 0.
    EXPECT_FALSE(ReplaceNonFinite(nullptr, 0));
    // The values are scanned sixteen at a time, then the tail one by one: a bad value at either
    // end of a run of sixteen or in the tail is found.
    std::vector<double> plain(40);
    // The sum of two -DBL_MAX is minus infinity, so a scan that added values together would report
    // a bad value where there is none.
    for (int i = 0; i < 40; ++i) plain[i] = i % 2 ? -DBL_MAX : i * 0.5;
    EXPECT_FALSE(ReplaceNonFinite(plain.data(), 40));
    // Forty values make two runs of sixteen and a tail of eight: 0 and 15 bound the first run, 16
    // and 31 the second, 32 and 39 the tail.
    for (int at : {0, 15, 16, 31, 32, 39})
        for (double bad : {inf, nan}) {
            std::vector<double> some = plain;
            some[at] = bad;
            EXPECT_TRUE(ReplaceNonFinite(some.data(), 40)) << at;
            EXPECT_EQ(some[at], kNoValueFloat) << at;
            // Puts the original value back so that one comparison shows that no other entry was
            // touched.
            some[at] = plain[at];
            EXPECT_EQ(some, plain) << at;
        }
}

// A function collects its outputs, fills one and removes it from the list, and sets the rest to
// no value: stale values of an earlier run never survive.
TEST_F(SegDayHelpersTest, OutputsNotFilledBecomeNoValue) {
    CAttr* in = CatalogCore::Attr(slope, "IN");
    CAttr* filled = CatalogCore::Attr(slope, "OUT_A");
    CAttr* text = CatalogCore::Attr(slope, "OUT_B");
    CAttr* date = CatalogCore::Attr(slope, "OUT_C");
    // Old content is planted in the two outputs the function does not fill; without it, empty
    // results would prove nothing.
    for (int seg = 0; seg < 3; ++seg) text->SetStr("stale", seg, 0, kVariantInterval, nullptr);
    date->SetFloat(1000, 1, 0, kVariantInterval, nullptr);
    // Changes the input through a command before the engine runs. It is an assertion because the
    // checks below depend on that change.
    ASSERT_EQ(in->DoCmdSetStr("go", 0, 0, kVariantOwn, ""), 1);
    catalog.Engine().Run();
    EXPECT_EQ(filled->GetFloat(kDays - 1, 0, kVariantInterval, nullptr), kDays - 1);
    for (int seg = 0; seg < 3; ++seg) EXPECT_EQ(text->GetStr(seg), "") << seg;
    // A cleared date reads as -1.0e8, while a cleared text reads as an empty string.
    EXPECT_EQ(date->GetFloat(1, 0, kVariantInterval, nullptr), -1.0e8);
}

}  // namespace
