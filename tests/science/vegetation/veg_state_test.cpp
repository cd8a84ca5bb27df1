// The science's generator of pseudo-random numbers: uniform in [0, 1), the same sequence for
// the same seed, and the vegetation state's reset back to the first sequence.
#include <gtest/gtest.h>

#include <vector>

#include "science/vegetation/veg_state.h"

namespace {

// The generator comes in by reference, so each call moves the caller's sequence on; with a copy,
// two calls in a row would return the same numbers.
std::vector<double> Draws(CScienceRandom& random, int n) {
    std::vector<double> draws;
    for (int i = 0; i < n; ++i) draws.push_back(random.Next());
    return draws;
}

TEST(ScienceRandom, UniformInTheUnitIntervalAndRepeatableBySeed) {
    CScienceRandom random(7);
    const std::vector<double> draws = Draws(random, 20000);
    double sum = 0;
    int low = 0;
    for (double u : draws) {
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        sum += u;
        low += u < 0.25;
    }
    // Uniform draws spread by about 0.289, so the mean of 20000 strays by about 0.002; the 0.01
    // allowed is nearly five times that, and the fixed seed repeats the result exactly.
    EXPECT_NEAR(sum / draws.size(), 0.5, 0.01);
    EXPECT_NEAR(low / static_cast<double>(draws.size()), 0.25, 0.01);

    random.Seed(7);
    EXPECT_EQ(Draws(random, 5), std::vector<double>(draws.begin(), draws.begin() + 5));
    random.Seed(8);
    EXPECT_NE(Draws(random, 5), std::vector<double>(draws.begin(), draws.begin() + 5));
}

TEST(ScienceRandom, TheResetStartsTheStatesSequenceAgain) {
    // Resets first because the state is shared and earlier draws may have moved it.
    VegetationState::Get().Reset();
    const std::vector<double> first = Draws(VegetationState::Get().random, 3);
    EXPECT_NE(Draws(VegetationState::Get().random, 3), first) << "the generator runs on";
    VegetationState::Get().Reset();
    EXPECT_EQ(Draws(VegetationState::Get().random, 3), first);
}

}  // namespace
