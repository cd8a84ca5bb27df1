// The vegetation science's process-wide state: the science's seeded generator of
// pseudo-random numbers, which runs on from one use to the next, the keys of the removal
// reports of the daily walks already shown and the month-edit records of the perennial's two
// monthly production series. The framework's process reset puts it back, so a core that ends
// leaves nothing to the next one.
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

/// The order in which the user edited the months of one monthly series: each month holds the
/// counter value of its latest edit (0: never edited); the counter rises with every edit.
struct PerennMonthEdits {
    int order[12] = {};
    int counter = 1;
};

struct VegetationState {
    CScienceRandom random;
    std::set<std::string> forageForNormalShown;  ///< keys of MB_FORAGE_PROCESS_FOR_NORMAL_VEG
    std::set<std::string> normalForForageShown;  ///< keys of MB_NORMAL_PROCESS_FOR_FORAGE_VEG
    PerennMonthEdits productionMonthEdits;       ///< VEG_PERENN_MONTHLY_PROD_PORTION
    PerennMonthEdits forageMonthEdits;           ///< VEG_PERENN_MONTHLY_INPUT_POT_FORAGE_PROD_PORTION

    static VegetationState& Get();
    /// Back to the start of the program.
    void Reset() { *this = VegetationState(); }
};
