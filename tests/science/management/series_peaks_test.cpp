// The turning points of a series: peaks and low points in order behind a band of a fraction of
// the last high, the shorter list padded with 0, and the one-value series left alone.
#include "science/management/series_peaks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> List(const CIntArray& list) { return std::vector<int>(list.begin(), list.end()); }

CFloatArray Series(const std::vector<double>& values) {
    CFloatArray series;
    for (double value : values) series.Add(value);
    return series;
}

TEST(SeriesPeaks, TurningPointsBehindTheBand) {
    // Traced for "two hills, a rise at the end": after the high 10 the band is 1, so 9.5 is no low
    // and the equal 10 at index 3 doesn't replace index 1. The fall to 2 passes the band, and the
    // rise to 8 makes index 5 a peak. No low follows that peak, so the lows end in a padding 0,
    // which looks just like a real index 0.
    const struct {
        const char* label;
        std::vector<double> series;
        double fraction;
        std::vector<int> peaks, lows;
    } cases[] = {
        {"one hill", {1, 3, 2}, 0.1, {1}, {2}},
        {"two hills, a rise at the end", {0, 10, 9.5, 10, 2, 8}, 0.1, {1, 5}, {4, 0}},
        {"the wiggle counts without a band", {1, 10, 9.5, 10.5, 2, 8}, 0, {1, 3, 5}, {2, 4, 0}},
        {"the wiggle stays inside the band", {1, 10, 9.5, 10.5, 2, 8}, 0.1, {3, 5}, {4, 0}},
        {"falling from the start", {5, 4, 3}, 0.1, {0}, {2}},
        {"a tie keeps the first high", {2, 2, 2}, 0.1, {0}, {0}},
        {"a tie moves the low", {5, 1, 1, 4}, 0.1, {0, 3}, {2, 0}},
        {"ending low after two peaks", {0, 6, 1, 7, 1}, 0.2, {1, 3}, {2, 4}},
        {"a season of two growths", {0, 10, 50, 100, 95, 60, 20, 25, 80, 90, 40}, 0.1, {3, 9}, {6, 10}},
        {"rising to the end", {1, 2, 3}, 0.1, {2}, {0}},
    };
    for (const auto& c : cases) {
        CIntArray lows, peaks;
        // A value left in the list before the call shows that old entries are dropped when the
        // series has turning points.
        lows.Add(42);
        SeriesPeaksAndTroughs(lows, peaks, Series(c.series), c.fraction);
        EXPECT_EQ(List(peaks), c.peaks) << c.label;
        EXPECT_EQ(List(lows), c.lows) << c.label;
    }
}

TEST(SeriesPeaks, OneValueLeavesTheListsAndTheAttributeFormEmptiesThem) {
    CIntArray lows, peaks;
    lows.Add(7);
    peaks.Add(8);
    // Unlike the cases above, one value returns before either list is touched, so a caller sees
    // its old entries.
    SeriesPeaksAndTroughs(lows, peaks, Series({3}), 0.1);
    EXPECT_EQ(List(lows), std::vector<int>{7});
    EXPECT_EQ(List(peaks), std::vector<int>{8});
    // The arguments stand in another order here: lows, fraction, then peaks.
    AttrSeriesToArrays(nullptr, lows, 0.1, peaks);
    EXPECT_TRUE(lows.IsEmpty());
    EXPECT_TRUE(peaks.IsEmpty());
}

}  // namespace
