// The vegetation science's process-wide state: the science's seeded generator of
// pseudo-random numbers, which runs on from one use to the next, the keys of the removal
// reports of the daily walks already shown (the slopes' and the combinations' apart), the
// month-edit records of the perennial's two monthly production series, and the bounds of the
// loops whose count comes from data with the bounds already reported. The framework's process
// reset puts it back, so a core that ends leaves nothing to the next one.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

class CSubObj;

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

/// The bounds of the area's loops whose count comes from data.
struct VegLoopBounds {
    int modelPasses = 10;          ///< the model run's passes over its days
    int calibYearPasses = 10;      ///< the calibration's year passes
    int calibSearchSteps = 10;     ///< the calibration search's steps after its first evaluation
    int spinUpPasses = 4;          ///< the walk's spin-up passes of a perennial
    int heightHalvings = 10;       ///< the height search's halvings
    int carbohydrateHalvings = 20; ///< the carbohydrate charge's bisection
    int productionTrials = 20;     ///< the production search's trials
    int forageBisection = 10;      ///< the production-value interlock's bisection
    int rootPasses = 10;           ///< the root coefficient's steady passes
    int rootTrials = 10;           ///< the root coefficient's trials
};

struct VegetationState {
    CScienceRandom random;
    std::set<std::string> forageForNormalShown;  ///< keys of MB_FORAGE_PROCESS_FOR_NORMAL_VEG
    std::set<std::string> normalForForageShown;  ///< keys of MB_NORMAL_PROCESS_FOR_FORAGE_VEG
    std::set<std::string> comboForageForNormalShown;  ///< the same two of the combinations' walk
    std::set<std::string> comboNormalForForageShown;
    PerennMonthEdits productionMonthEdits;       ///< VEG_PERENN_MONTHLY_PROD_PORTION
    PerennMonthEdits forageMonthEdits;           ///< VEG_PERENN_MONTHLY_INPUT_POT_FORAGE_PROD_PORTION
    VegLoopBounds bounds;
    std::set<std::string, std::less<>> runReports;  ///< keys of the current run already reported
    int reportsRun = -1;                            ///< the run runReports belongs to

    static VegetationState& Get();
    /// Back to the start of the program.
    void Reset() { *this = VegetationState(); }
};

/// Whether the key is new in the current run (the engine's task; outside any task all counts as
/// one run): true once per run and key.
bool VegFirstInRun(std::string_view key);

/// Reports, once per run and loop, that the loop named ended at its bound, with the name of
/// the object it worked for (empty for none).
void VegLoopBoundReached(const char* loop, CSubObj* object);
