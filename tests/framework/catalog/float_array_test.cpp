// Float arrays: sums, the tolerant comparison, reversal and the sorts.
#include "framework/catalog/float_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The array is sized up front and filled by index; the casts are there because it counts in int.
CFloatArray Make(const std::vector<double>& values) {
    CFloatArray a(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) a[static_cast<int>(i)] = values[i];
    return a;
}

std::vector<double> Values(const CFloatArray& a) { return {a.begin(), a.end()}; }

}  // namespace

// The no value, -1.0e8, is left out of a sum, so 1 and 2 give 3. The maximum treats it as an
// ordinary number, which is why it wins over -2.0e8. Empty arrays give 0 for both.
TEST(FloatArray, SumSkipsNoValueMaxDoesNot) {
    EXPECT_EQ(FloatArraySum(Make({1, -1.0e8, 2})), 3);
    EXPECT_EQ(FloatArraySum(CFloatArray()), 0);
    EXPECT_EQ(FloatArrayMax(CFloatArray()), 0);
    EXPECT_EQ(FloatArrayMax(Make({-5, -7})), -5);
    EXPECT_EQ(FloatArrayMax(Make({-1.0e8, -2.0e8})), -1.0e8);
    CFloatArray a(4);
    EXPECT_EQ(FloatArrayFill(a, 2.5), 4);
    EXPECT_EQ(FloatArraySum(a), 10);
}

// The map runs four values to a register, then the rest one by one: every count up to three
// registers and a tail, the no value at each place, gives the value-by-value result exactly.
TEST(FloatArray, MapLinearKeepsTheNoValueAndMatchesValueByValue) {
    const double offset = 32, scale = 1.7999999523162842;
    // Counts up to 13 cover three full registers of four and one value left over; a gap of -1
    // stands for no missing value.
    for (int count = 0; count <= 13; ++count)
        for (int gap = -1; gap < count; ++gap) {
            std::vector<double> values(count);
            for (int i = 0; i < count; ++i) values[i] = i == gap ? -1.0e8 : (i - 5) * 0.37 + 1e-3 / (i + 1);
            std::vector<double> expected = values;
            for (double& value : expected)
                if (value != -1.0e8) value = offset + scale * value;
            // Prefilled with 7 so that an element the map fails to write shows up as a difference.
            std::vector<double> out(count, 7.0);
            FloatsMapLinear(values.data(), out.data(), count, offset, scale);
            EXPECT_EQ(out, expected) << count << " values, the no value at " << gap;
            // Mapping in place has to come last, since it overwrites the input that the separate
            // output was made from.
            FloatsMapLinear(values.data(), values.data(), count, offset, scale);
            EXPECT_EQ(values, expected) << count << " values in place, the no value at " << gap;
        }
}

TEST(FloatArray, EqualTolTable) {
    // A tolerance of 0 demands equality, and a positive one is an absolute margin that includes
    // its limit: 1 and 1.5 match at 0.5. With -1 the margin grows with the values: 100 matches 101
    // but 1 does not match 2, and -1.0e8 matches -99500000, half a percent away, but not
    // -98000000, two percent away.
    struct Case { double a, b, tol; bool equal; } cases[] = {
        {100, 101, -1, true}, {101, 100, -1, true}, {1, 2, -1, false},
        {5, 5, 0, true},      {5, 5.0000001, 0, false}, {0, 0, 0, true},
        {1, 1.5, 0.5, true},  {1, 1.6, 0.5, false},
        {-1.0e8, -99500000, -1, true}, {-1.0e8, -98000000, -1, false},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatEqualTol(c.a, c.b, c.tol), c.equal) << c.a << " " << c.b << " " << c.tol;
}

TEST(FloatArray, ReverseEvenAndOddLengths) {
    // Odd lengths have a middle element that must stay put; lengths 0 and 1 must come back
    // unchanged.
    for (int n = 0; n <= 6; ++n) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i) v.push_back(i);
        CFloatArray a = Make(v);
        ReverseArray(a, n);
        std::reverse(v.begin(), v.end());
        EXPECT_EQ(Values(a), v) << "count " << n;
    }
    // A count beyond the array's size is refused with an exception, here 3 for two elements.
    CFloatArray a = Make({1, 2});
    EXPECT_THROW(ReverseArray(a, 3), CInvalidArgException);
}

TEST(FloatArray, SortsOfSevenAndEightWithCompanions) {
    for (const std::vector<double>& input : {std::vector<double>{5, 3, 9, 1, 3, 7, 2},
                                            std::vector<double>{5, 3, 9, 1, 3, 7, 2, -4}}) {
        std::vector<double> ascending = input;
        std::sort(ascending.begin(), ascending.end());
        for (const char* order : {"ASCENDING", "DESCENDING"}) {
            CFloatArray values = Make(input);
            CIntArray indexes(values.GetSize());
            // Each index starts as its own position, so after the sort it tells where the value
            // came from. In the ascending run of seven values, the smallest, 1, comes first and
            // carries index 3.
            for (int i = 0; i < indexes.GetSize(); ++i) indexes[i] = i;
            SortFloatsIndexed(order, values, indexes);
            std::vector<double> expected = ascending;
            if (std::string(order) == "DESCENDING") std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(Values(values), expected) << input.size() << " " << order;
            // Checked through the input rather than against fixed indexes, because the two 3s may
            // come out in either order.
            for (int k = 0; k < values.GetSize(); ++k) EXPECT_EQ(input[indexes[k]], values[k]);
        }
    }
}

TEST(FloatArray, SortIntsTruncates) {
    CIntArray ints;
    // The repeated 7 must survive the sort, and 0 and -2 must fall after the positive values.
    for (int v : {4, -2, 9, 0, 7, 7, 1, 3, 8}) ints.Add(v);
    SortInts("DESCENDING", ints);
    std::vector<int> got(ints.begin(), ints.end());
    EXPECT_EQ(got, (std::vector<int>{9, 8, 7, 7, 4, 3, 1, 0, -2}));
}

TEST(FloatArray, TwoAndThreeDimensions) {
    CFloat2DArray a(2, 3);
    Float2DArrayFill(a, 1.5);
    // The new row goes in at index 1 and pushes the old second row to index 2, which still holds
    // 1.5.
    a.InsertRowFilled(1, 4);
    EXPECT_EQ(a.GetRowCount(), 3);
    EXPECT_EQ(a[1].GetSize(), 3);
    EXPECT_EQ(a[1][2], 4);
    EXPECT_EQ(a[2][0], 1.5);
    // Widening from three to four columns keeps the old cells and sets the new ones to 0.
    a.SetSize(3, 4);
    EXPECT_EQ(a[0][0], 1.5);
    EXPECT_EQ(a[0][3], 0);
    // Removing the rows leaves the column count at 4.
    a.RemoveAllRows();
    EXPECT_EQ(a.GetRowCount(), 0);
    EXPECT_EQ(a.GetColCount(), 4);

    // A first dimension of 0 gives an empty array even though the other two are 5.
    EXPECT_EQ(CFloat3DArray(0, 5, 5).GetSize(), 0);
    CFloat3DArray c(2, 3, 4);
    Float3DArrayFill(c, 2);
    EXPECT_EQ(c[1][2][3], 2);
}
