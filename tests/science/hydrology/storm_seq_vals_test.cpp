// The placing of storms on the simulation days of a storm-sequence day object: the sequence's
// events by their day of the year (the first of a day wins), and the user's rain events by
// model-day differences, on summer dates that a Gregorian reading would take for leap days,
// out of order or beyond the simulation.
#include "science/hydrology/storm_seq_vals.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/util/model_date.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::MessageCapture;

/// n model days from the first.
std::vector<int> Days(int first, int n) {
    std::vector<int> days;
    for (int i = 0; i < n; ++i) days.push_back(first + i);
    return days;
}

int ModelDate(int month, int day, int year) { return MonthDayYearToDay(month, day, year, false); }

}  // namespace

TEST(StormSeqPlacement, TheFirstSequenceEventOfADayOfTheYearIsPlaced) {
    const std::vector<int> sim = Days(730486, 730);  // two model years from 1 January 2001
    // Two events on one day of the year: only the first. An event of the year before still
    // falls on its day of the year in every year.
    const std::vector<int> events = {730486 + 26, 730486 + 26, 730486 - 365 + 99};
    const std::vector<int> placed = SequenceEventOfDays(events, sim);
    ASSERT_EQ(placed.size(), sim.size());
    for (int d : {26, 26 + 365}) EXPECT_EQ(placed[static_cast<size_t>(d)], 0) << d;
    for (int d : {99, 99 + 365}) EXPECT_EQ(placed[static_cast<size_t>(d)], 2) << d;
    int placedDays = 0;
    for (int e : placed) placedDays += e >= 0;
    EXPECT_EQ(placedDays, 4);
}

TEST(StormSeqPlacement, RainEventsKeepTheirModelDayDistances) {
    ASSERT_EQ(ModelDate(6, 29, 2001), 730545);
    const std::vector<int> sim = Days(ModelDate(1, 1, 2000), 13 * 365);
    // Summer dates that a Gregorian reading of the day counts would take for 29 February.
    const std::vector<int> dates = {ModelDate(6, 28, 2001), ModelDate(6, 29, 2001), ModelDate(6, 30, 2001),
                                    ModelDate(6, 30, 2005), ModelDate(7, 1, 2009)};
    const std::vector<int> placed = PlaceRainEvents(dates, sim);
    ASSERT_EQ(placed.size(), dates.size());
    // The record is laid from the first simulation day of its first day of the year on.
    EXPECT_EQ(sim[static_cast<size_t>(placed[0])], ModelDate(6, 28, 2000));
    for (size_t k = 0; k < dates.size(); ++k) EXPECT_EQ(placed[k] - placed[0], dates[k] - dates[0]) << k;
    EXPECT_EQ(placed[1] - placed[0], 1) << "no merge with the day before";
    EXPECT_EQ(placed[2] - placed[1], 1);
}

TEST(StormSeqPlacement, RainEventsOutsideTheSimulationStayUnplaced) {
    struct Case {
        const char* what;
        std::vector<int> dates;
        std::vector<int> placed;
        int told;
    };
    const MessageCapture capture;
    const std::vector<int> sim = Days(ModelDate(3, 1, 2001), 100);  // to 8 June 2001
    const std::vector<Case> cases = {
        // A first day of the year that no simulation day has.
        {"after the simulation's days of the year", {ModelDate(7, 1, 2001), ModelDate(7, 2, 2001)}, {-1, -1}, 0},
        // The first event finds its day of the year in a simulation of another year.
        {"another year", {ModelDate(3, 5, 1999), ModelDate(3, 7, 1999)}, {4, 6}, 0},
        {"beyond the last day", {ModelDate(6, 7, 2001), ModelDate(6, 8, 2001), ModelDate(6, 9, 2001), ModelDate(6, 10, 2001)},
         {98, 99, -1, -1}, 0},
        {"out of order", {ModelDate(3, 10, 2001), ModelDate(3, 12, 2001), ModelDate(2, 1, 2001), ModelDate(3, 20, 2001)},
         {9, 11, -1, -1}, 1},
        {"no date", {0, ModelDate(3, 2, 2001)}, {-1, -1}, 0},
    };
    for (const Case& c : cases) {
        MessageCapture::asked.clear();
        EXPECT_EQ(PlaceRainEvents(c.dates, sim), c.placed) << c.what;
        EXPECT_EQ(static_cast<int>(MessageCapture::Keys().size()), c.told) << c.what;
    }
}
