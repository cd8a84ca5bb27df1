// Non-erodible cover: the wear of one addition by its half life, a second addition over what is
// left, removals, a management without such operations, two operations of one day in date
// order, a missing half life, and the spin-up test the daily models share.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "science/residue/non_erod_cover.h"
#include "science/residue/op_days.h"
#include "tests/science/residue/cover_core.h"

namespace {

using testenv::CoverCore;

// Exercises the cover that NonErodAdd and NonErodRemove keep on a CNonErodState, and the daily
// arrays NonErodRun fills from a list of operations. The helpers build single operations, and
// RunDays plays them from day 0 over a period as long as the run, so nothing wraps there. Cases
// that look at the state between two operations set state.days by hand instead of running the
// days. The catalog cases go through NonErodOps, which turns management rows into the same kind of
// list.
NonErodOp Add(int day, double cover, double halfLife, double perm = 0) {
    NonErodOp op;
    op.day = day;
    op.cover = cover;
    op.halfLife = halfLife;
    op.perm = perm;
    return op;
}
// A removal carries its share in the cover field, as a percentage of what is left and not as an
// amount of cover.
NonErodOp Remove(int day, double share) {
    NonErodOp op;
    op.day = day;
    op.add = false;
    op.cover = share;
    return op;
}

struct Days {
    std::vector<double> cover, perm;
};
Days RunDays(const std::vector<NonErodOp>& ops, int days) {
    // Filled with -1, so that a day the run fails to store cannot pass for a cover or permanent
    // share of 0.
    Days out{std::vector<double>(days, -1), std::vector<double>(days, -1)};
    CNonErodState state;
    NonErodRun(state, ops, 0, days, days, out.cover.data(), out.perm.data());
    return out;
}

TEST(NonErodCover, OneAdditionWearsOffByItsHalfLife) {
    // The run needs 731 days for index 730 to exist: two half lives after day 0, 100 has halved
    // twice to 25.
    const Days d = RunDays({Add(0, 100, 365)}, 731);
    EXPECT_DOUBLE_EQ(d.cover[0], 100);
    EXPECT_NEAR(d.cover[365], 50, 1e-12);
    EXPECT_NEAR(d.cover[730], 25, 1e-12);
    EXPECT_DOUBLE_EQ(d.perm[0], 0);
    EXPECT_DOUBLE_EQ(d.perm[730], 0);
}

TEST(NonErodCover, ASecondAdditionOverlapsWhatIsLeftAndBlendsTheHalfLives) {
    CNonErodState state;
    NonErodAdd(state, 100, 365, 0);
    // Stands in for a year of wear: the first 100 has halved to 50 when the second addition meets
    // it, and 50 + 40 - 20 = 70.
    state.days = 365;
    NonErodAdd(state, 40, 30, 0);
    EXPECT_NEAR(state.cover, 70, 1e-9) << "50 + 40 - 50 40 / 100";
    // The half lives are weighted by the worn cover and the added cover: 19450 / 90 = 216.1, cut
    // to the whole number 216.
    EXPECT_EQ(state.halfLife, 216) << "int((30 40 + 365 50) / 90)";
    EXPECT_EQ(state.days, 0);
    // The blended permanent share: (Pm D + p A) / 100, at most 100.
    CNonErodState shares;
    NonErodAdd(shares, 60, 100, 50);
    // No day passes between the two additions, so the first 60 counts unworn: (3000 + 800) / 100 =
    // 38.
    NonErodAdd(shares, 80, 100, 10);
    EXPECT_NEAR(shares.perm, (50 * 60 + 10 * 80) / 100.0, 1e-9);
    // The cover is 60 + 80 - 48 = 92 by now, so the blend would be (38 * 92 + 100 * 100) / 100 =
    // 135 without the upper limit.
    NonErodAdd(shares, 100, 100, 100);
    EXPECT_DOUBLE_EQ(shares.perm, 100);
}

TEST(NonErodCover, RemovalsTakeTheirShareOfWhatIsLeft) {
    CNonErodState state;
    NonErodAdd(state, 80, 100, 0);
    state.days = 100;
    // After one half life the 80 is down to 40, and taking 25 percent of that leaves 30. The
    // removal weighs in with 100 * 25, which lifts the permanent share from 0 to 25.
    NonErodRemove(state, 25);
    EXPECT_NEAR(state.cover, 0.75 * 40, 1e-9);
    EXPECT_NEAR(state.perm, (40 * 0 + 100 * 25) / 100.0, 1e-9);
    EXPECT_EQ(state.days, 0) << "what remains wears off from the removal on";
    // By the same relation the permanent share would reach (30 * 25 + 100 * 100) / 100 = 107.5;
    // the limit of 100 holds for removals too.
    NonErodRemove(state, 100);
    EXPECT_DOUBLE_EQ(state.cover, 0);
    EXPECT_DOUBLE_EQ(state.perm, 100);
    // Day 10 itself already reads 0, so a day's operations must be applied before its values are
    // stored.
    const Days d = RunDays({Add(0, 100, 365, 30), Remove(10, 100)}, 20);
    EXPECT_DOUBLE_EQ(d.cover[10], 0);
    EXPECT_DOUBLE_EQ(d.perm[10], 100);
    EXPECT_DOUBLE_EQ(d.cover[19], 0);
}

TEST(NonErodCover, AMissingHalfLifeCountsOneDay) {
    CNonErodState state;
    NonErodAdd(state, 100, 0, 0);
    EXPECT_EQ(state.halfLife, 1);
    // With the half life raised from 0 to 1, three days are three halvings: 100, 50, 25, 12.5. A
    // half life left at 0 would put a zero in the divisor.
    state.days = 3;
    EXPECT_DOUBLE_EQ(state.Today(), 12.5);
    NonErodAdd(state, 50, 0, 0);
    EXPECT_EQ(state.halfLife, 1) << "two one-day half lives blend to one day";
    // Half to the power 2000 is too small for a double and becomes 0, which still counts as
    // finite.
    state.days = 2000;
    EXPECT_TRUE(std::isfinite(state.Today()));
}

TEST(NonErodCover, WithoutOperationsTheCoverIsNoneAndAllOfItPermanent) {
    const Days d = RunDays({}, 400);
    for (int day : {0, 1, 200, 399}) {
        EXPECT_DOUBLE_EQ(d.cover[day], 0) << day;
        EXPECT_DOUBLE_EQ(d.perm[day], 100) << day;
    }
}

TEST(NonErodCover, TheRunWrapsAtThePeriodAndStoresNothingWithoutArrays) {
    std::vector<double> cover(10, -1), perm(10, -1);
    CNonErodState state;
    // The run starts on day 7 and visits 7, 8, 9, 0, 1 and 2 of a period of 10. The operation's
    // day counts from the start of the run, so the addition falls on day 7; day 2 comes five days
    // later, which is 2.5 half lives of 2 days.
    NonErodRun(state, {Add(0, 100, 2)}, 7, 6, 10, cover.data(), perm.data());
    EXPECT_DOUBLE_EQ(cover[7], 100);
    EXPECT_DOUBLE_EQ(cover[9], 50);
    EXPECT_DOUBLE_EQ(cover[2], 100 * std::pow(0.5, 2.5));
    EXPECT_DOUBLE_EQ(cover[3], -1) << "six days from day 7 end on day 2";
    CNonErodState again;
    NonErodRun(again, {Add(0, 100, 2)}, 0, 4, 10, nullptr, nullptr);
    EXPECT_EQ(again.days, 4);
    // The state holds the cover as of the last operation together with the days since; the wear
    // comes in when today's value is asked for, so 100 stays here after four days.
    EXPECT_DOUBLE_EQ(again.cover, 100);
    std::vector<double> before(10, -1);
    CNonErodState early;
    // Day -3 in a period of 10 is index 7, which a bare remainder in C++ would leave negative.
    NonErodRun(early, {Add(0, 100, 2)}, -3, 1, 10, before.data(), nullptr);
    EXPECT_DOUBLE_EQ(before[7], 100) << "a start before day 0 wraps to the end";
    CNonErodState none;
    NonErodRun(none, {Add(0, 100, 2)}, 0, 3, 0, before.data(), before.data());
    EXPECT_EQ(none.days, 3) << "no period: the days run, nothing is stored";
}

struct NonErodOpsTest : ::testing::Test {
    CoverCore catalog;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.Operation("lay", {{"OP_PROCESS_ADD_NON_EROD",
                                   {{"OP_ADD_NON_EROD_COVER", 50}, {"OP_ADD_NON_EROD_HALF_LIFE", 100},
                                    {"OP_ADD_NON_EROD_PERM", 20}}}});
        catalog.Operation("lift", {{"OP_PROCESS_REMOVE_NON_EROD", {{"OP_REM_NON_EROD_REMOVE", 100}}}});
        catalog.Operation("disk", {{"OP_PROCESS_DISTURB_SURF", {}}});
    }
};

TEST_F(NonErodOpsTest, TwoOperationsOfOneDayApplyInDateOrder) {
    // Rows out of date order: the later date's row first; the two rows of one date keep their
    // order (laid, then lifted).
    CSubObj* management = catalog.ManagementOnDates("m", {{20, "lay"}, {5, "lay"}, {5, "lift"}, {7, "disk"}});
    // Days count from the earliest date: the rows dated 5 become day 0 and the row dated 20
    // becomes day 15, although it is written first. The row dated 7 yields no operation.
    const std::vector<NonErodOp> ops = NonErodOps(management);
    ASSERT_EQ(ops.size(), 3u) << "the disking is none of the two kinds";
    EXPECT_EQ(ops[0].day, 0);
    EXPECT_TRUE(ops[0].add);
    EXPECT_DOUBLE_EQ(ops[0].cover, 50);
    EXPECT_DOUBLE_EQ(ops[0].halfLife, 100);
    EXPECT_DOUBLE_EQ(ops[0].perm, 20);
    EXPECT_EQ(ops[1].day, 0);
    EXPECT_FALSE(ops[1].add);
    EXPECT_DOUBLE_EQ(ops[1].cover, 100);
    EXPECT_EQ(ops[2].day, 15);
    const Days d = RunDays(ops, 20);
    EXPECT_DOUBLE_EQ(d.cover[0], 0) << "laid and lifted on one day";
    EXPECT_DOUBLE_EQ(d.cover[15], 50);
    // The same two rows swapped: the lift finds nothing to take, and the 50 laid after it remains.
    // Sorting by date must therefore keep the row order within one date.
    CSubObj* reversed = catalog.ManagementOnDates("r", {{5, "lift"}, {5, "lay"}});
    EXPECT_DOUBLE_EQ(RunDays(NonErodOps(reversed), 1).cover[0], 50) << "lifted, then laid";
}

TEST_F(NonErodOpsTest, AProcessTakesTheCatalogDefaultsOfWhatItDoesNotHold) {
    CFileObj* bare = catalog.Operation("bare", {{"OP_PROCESS_ADD_NON_EROD", {}}});
    CSubObj* process = CoverCore::Param(bare, "OP_PROCESS_PTR")->GetObj(0);
    // Makes sure the operation does hold a process, so that the values below are the defaults of a
    // real one.
    ASSERT_NE(process, nullptr);
    const std::vector<NonErodOp> ops = NonErodOps(catalog.ManagementOnDates("b", {{1, "bare"}}));
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_DOUBLE_EQ(ops[0].cover, 100) << "the catalog default of a process that holds none";
    EXPECT_DOUBLE_EQ(ops[0].halfLife, 365);
}

TEST(ResRunEndChanged, FivePercentOfThePreviousOrFivePointsFromNothing) {
    // From 0.2 the limit is 5 percent of it, 0.01: 0.2099 lies inside, 0.2101 and 0.1899 outside.
    // From 0 there is nothing to take a percentage of, so the change is held against 0.05. From 50
    // the limit is 2.5, which 52 keeps and 53 passes.
    const struct {
        double previous, current, smallest;
        bool changed;
    } cases[] = {
        {0.2, 0.2099, 1.1754943508222875e-38, false}, {0.2, 0.2101, 1.1754943508222875e-38, true},
        {0.2, 0.1899, 1.1754943508222875e-38, true},  {0, 0.049, 1.1754943508222875e-38, false},
        {0, 0.051, 1.1754943508222875e-38, true},     {1e-4, 0.051, 1e-4, true},
        {1e-4, 1.04e-4, 1e-4, false},                 {50, 52, 1e-4, false},
        {50, 53, 1e-4, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResRunEndChanged(c.previous, c.current, c.smallest), c.changed) << c.previous << " " << c.current;
}

}  // namespace
