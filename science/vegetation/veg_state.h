// The vegetation science's process-wide state: the science's seeded generator of
// pseudo-random numbers, which runs on from one use to the next, and the keys of the removal
// reports of the daily walks already shown, with a reset for tests.
#pragma once
#include <cstdint>
#include <set>
#include <string>

/// A seeded generator of numbers uniform in [0, 1) (a 64-bit mixing sequence).
class CScienceRandom {
public:
    static constexpr uint64_t kDefaultSeed = 20090107;

    explicit CScienceRandom(uint64_t seed = kDefaultSeed) : m_state(seed) {}
    void Seed(uint64_t seed) { m_state = seed; }
    /// The next number, in [0, 1).
    double Next();

private:
    uint64_t m_state;
};

struct VegetationState {
    CScienceRandom random;
    std::set<std::string> forageForNormalShown;  ///< keys of MB_FORAGE_PROCESS_FOR_NORMAL_VEG
    std::set<std::string> normalForForageShown;  ///< keys of MB_NORMAL_PROCESS_FOR_FORAGE_VEG
};
VegetationState& VegetationStateGet();
/// Back to the state of a new process (for tests).
void VegetationStateReset();
