// Permanent barriers and the flow roughness of a combination, run by the engine from their
// catalog rows: a barrier added and removed by operations, its class, the long-segment warning
// and its remembered answer, and the cover-and-roughness n, total n and transport factor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "science/residue/perm_barrier.h"
#include "science/residue/residue_state.h"
#include "science/vegetation/veg_retardance.h"
#include "tests/science/erosion/combo_day_fixture.h"

namespace {

// Runs the engine on a management that places a barrier and later removes it, and reads the daily
// n values and transport factor of one combination. The fixture writes the catalog rows and runs
// once; a test then reads those outputs, or changes an input and runs again. The asked messages
// and their prepared answers are shared static data, and the remembered answer sits in
// ResidueState, so the runs of the warning test depend on their order.
constexpr int kDays = 6;

TEST(PermBarrierClass, TheFiveTextsHaveTheirClassesAndAnyOtherIsClassTwo) {
    const std::pair<const char*, int> cases[] = {
        {"VERY_LOW_RETARD_PERM_BARRIER", 1}, {"LOW_RETARD_PERM_BARRIER", 2}, {"MOD_RETARD_PERM_BARRIER", 4},
        {"HIGH_RETARD_PERM_BARRIER", 6},     {"EXTREME_RETARD_PERM_BARRIER", 8}, {"GRASS", 2}, {"", 2}};
    for (const auto& [text, number] : cases) EXPECT_EQ(PermBarrierRetardClass(text), number) << text;
}

struct PermBarrier : testenv::ComboDayTest {
    CSubObj* combo = nullptr;
    CFileObj* barrier = nullptr;
    void SetUp() override {
        // A fatal failure inside Build returns from Build alone; the wrapper stops SetUp as well,
        // before it uses a fixture that is only half built.
        ASSERT_NO_FATAL_FAILURE(Build(kDays, kDays));
        barrier = catalog.File("permeable-barriers\\strip");
        HoldText(barrier, "PERM_BARRIER_RETARD_CLASS", "HIGH_RETARD_PERM_BARRIER");
        // The first operation places the barrier, one three days later takes it away.
        CAttr* dates = Param(management, "OP_DATE");
        CAttr* ops = Param(management, "OP_PTR");
        CAttr* barriers = Param(management, "PERM_BARRIER_PTR");
        // The date column gets its two rows first, because the loop below writes to index 1 as
        // well.
        dates->SetDimSize(2);
        const char* kinds[] = {"OP_PROCESS_ADD_PERM_BARRIER", "OP_PROCESS_REMOVE_PERM_BARRIER"};
        const int days[] = {1, 4};
        for (int k = 0; k < 2; ++k) {
            const std::string name = "operations\\barrier" + std::to_string(k);
            catalog.Operation(name, {kinds[k]});
            // The dates become 51 and 54. The engine counts from the first operation, so these are
            // days 0 and 3 of the outputs.
            CAttr::SetIntAt(dates, 50 + days[k], k, 0);
            ops->SetStr(name.c_str(), k, 0, kVariantInterval, nullptr);
        }
        barriers->SetCalcFn("");
        barriers->SetStr("permeable-barriers\\strip", 0, 0, kVariantInterval, nullptr);
        // Announced only after all three columns are filled, so that a listener does not meet new
        // dates without their operations.
        AnnounceChange(dates);
        AnnounceChange(ops);
        AnnounceChange(barriers);
        combo = Combo(100, 6);
        ASSERT_NE(combo, nullptr);
        // Two feet lies below the 3 ft limit, so the first run gives no reason for the
        // long-segment warning.
        Hold(combo, "COMBO_LENGTH", {2}, "U_FOOT");
        // Day 0 is perfectly smooth, and 5 and 10 inches stand side by side to show that roughness
        // above 5 adds nothing.
        Hold(combo, "MAN_DAY_ROUGHNESS", {0, 0.5, 5, 10, 2, 1}, "U_INCH");
        for (const char* output : {"MAN_DAY_PERM_BARRIER_N", "MAN_DAY_COVER_ROUGH_N", "MAN_DAY_MANNINGS_N",
                                   "MAN_DAY_TRANSPORT_FACTOR"})
            Param(combo, output);
        // The list outlives a test; without clearing it, the message counts would include those of
        // earlier tests.
        testenv::MessageCapture::asked.clear();
        catalog.Run();
    }
    std::vector<double> Out(const char* name) { return Values(combo, name, nullptr); }
    /// Runs the barrier again on the length given (ft).
    void RunWithLength(double length) {
        Hold(combo, "COMBO_LENGTH", {length}, "U_FOOT");
        catalog.Run();
    }
};

TEST_F(PermBarrier, ABarrierAddedAndLaterRemovedHoldsItsClassesNBetween) {
    // The days count from the first operation: placed on day 0, taken away on day 3.
    const double n = VegRetardanceN(6, combo);
    // The expected values come from the same n function, so a result of 0 there would let a
    // missing barrier pass. This bound rules that out.
    EXPECT_GT(n, 0.3);
    const std::vector<double> expected = {n, n, n, 0, 0, 0};
    const std::vector<double> barrierN = Out("MAN_DAY_PERM_BARRIER_N");
    ASSERT_EQ(barrierN.size(), expected.size());
    for (int d = 0; d < kDays; ++d) EXPECT_NEAR(barrierN[d], expected[d], 1e-6) << d;
    EXPECT_EQ(Reports("MB_PERM_BARRIER_LONG_SEGMENT"), 0);  // 2 ft is no longer than 3 ft
}

TEST_F(PermBarrier, TheCoverAndRoughnessNCountsRoughnessUpTo5InchesAndBareSmoothSoilGives001) {
    const std::vector<double> cover = Out("MAN_DAY_COVER_ROUGH_N"), total = Out("MAN_DAY_MANNINGS_N");
    const std::vector<double> transport = Out("MAN_DAY_TRANSPORT_FACTOR"), barrierN = Out("MAN_DAY_PERM_BARRIER_N");
    ASSERT_EQ(cover.size(), size_t(kDays));
    // Zero roughness gives 0.11 * (1 - 1) = 0 by the relation, so the 0.01 is a lower limit.
    EXPECT_NEAR(cover[0], 0.01, 1e-7);
    // The exponent is 0.6 times the roughness in inches: 0.5 in gives 0.3 and an n of about
    // 0.0285, 5 in gives 3 and about 0.1045.
    EXPECT_NEAR(cover[1], 0.11 * (1 - std::exp(-0.3)), 1e-6);
    EXPECT_NEAR(cover[2], 0.11 * (1 - std::exp(-3.0)), 1e-6);
    EXPECT_NEAR(cover[3], cover[2], 1e-7);  // 10 in counts 5
    for (int d = 0; d < kDays; ++d) {
        // A lower bound and not an equality, since the total has a vegetation term too.
        EXPECT_GE(total[d], cover[d] + barrierN[d] - 1e-6) << d;
        // The tolerance scales with the factor because it varies widely with n: a total of 0.01
        // gives 0.8, while a barrier n above 0.3 brings it below 0.005.
        EXPECT_NEAR(transport[d], 0.0008 * std::pow(total[d], -1.5), 1e-6 * transport[d]) << d;
    }
}

TEST_F(PermBarrier, ANoValueTermOfTheTotalCountsZeroAndTheTotalStaysFinite) {
    // Puts the no-value marker in the vegetation term of every day. Added as an ordinary number,
    // it would spoil the total and then the power of -1.5 taken from it.
    Hold(combo, "MAN_DAY_VEGETATION_N", std::vector<double>(kDays, kNoValueFloat), nullptr);
    catalog.Run();
    const std::vector<double> total = Out("MAN_DAY_MANNINGS_N"), transport = Out("MAN_DAY_TRANSPORT_FACTOR");
    const std::vector<double> cover = Out("MAN_DAY_COVER_ROUGH_N");
    for (int d = 0; d < kDays; ++d) {
        EXPECT_TRUE(std::isfinite(total[d]) && std::isfinite(transport[d])) << d;
        EXPECT_GE(total[d], 0.01 - 1e-9) << d;
        EXPECT_GE(total[d], cover[d] - 1e-9) << d;
    }
}

TEST_F(PermBarrier, ASingleStormGivesTheBareSoilNAtIndexZero) {
    HoldText(combo, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_ONE_DAY");
    catalog.Run();
    // By the factor of 0.6 per inch, 0.144 answers to a roughness of 0.24 in. The held roughness
    // of day 0 is 0 and would give 0.01, so the storm does not take it from there.
    const double n = 0.11 * (1 - std::exp(-0.144));
    EXPECT_NEAR(n, 0.014752, 1e-6);
    EXPECT_NEAR(Out("MAN_DAY_COVER_ROUGH_N")[0], n, 1e-7);
    // The total equals the soil's n alone: the barrier placed on day 0 adds nothing in a single
    // storm.
    EXPECT_NEAR(Out("MAN_DAY_MANNINGS_N")[0], n, 1e-7);
    EXPECT_NEAR(Out("MAN_DAY_TRANSPORT_FACTOR")[0], 0.0008 * std::pow(n, -1.5), 1e-4);
}

TEST_F(PermBarrier, AnExternalCombinationHasNoFlowRoughness) {
    // Even the 0.01 of bare smooth soil is not applied here; the outputs are plain zeros.
    HoldText(combo, "COMBO_TYPE", "COMBO_TYPE_EXTERNAL");
    catalog.Run();
    for (const char* output : {"MAN_DAY_COVER_ROUGH_N", "MAN_DAY_MANNINGS_N", "MAN_DAY_TRANSPORT_FACTOR"})
        for (double v : Out(output)) EXPECT_EQ(v, 0) << output;
}

TEST_F(PermBarrier, TheLongSegmentWarningNamesTheTestedLimitAndIsNotAskedAgainOnceAnswered2) {
    // An answer other than 2 is given first, so this run must leave nothing remembered.
    testenv::MessageCapture::answers = {0};
    RunWithLength(10);
    ASSERT_EQ(Reports("MB_PERM_BARRIER_LONG_SEGMENT"), 1);
    for (const auto& asked : testenv::MessageCapture::asked)
        if (asked.text == "MB_PERM_BARRIER_LONG_SEGMENT") {
            // Both lengths reach the message as text with six decimals, so the comparison is with
            // strings.
            EXPECT_EQ(asked.arg1, "10.000000");
            EXPECT_EQ(asked.arg2, "3.000000");
        }
    // Not answered 2: asked again on a later run, then answered 2 and never again.
    testenv::MessageCapture::answers = {2};
    // Each run takes a new length above 3 ft, so a count that stands still cannot be put down to
    // an unchanged input.
    RunWithLength(11);
    EXPECT_EQ(Reports("MB_PERM_BARRIER_LONG_SEGMENT"), 2);
    RunWithLength(12);
    EXPECT_EQ(Reports("MB_PERM_BARRIER_LONG_SEGMENT"), 2);
    // The program's start again: asked again.
    ResidueState::Get().messages.Reset();
    // The prepared answer is still 2; it is the reset that makes the warning come back.
    RunWithLength(13);
    EXPECT_EQ(Reports("MB_PERM_BARRIER_LONG_SEGMENT"), 3);
}

}  // namespace
