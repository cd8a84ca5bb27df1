// The vegetation science's process-wide state and its generator of pseudo-random numbers.
#include "science/vegetation/veg_state.h"

#include "framework/core/process_state.h"

double CScienceRandom::Next() {
    m_state += 0x9E3779B97F4A7C15ULL;
    uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

VegetationState& VegetationState::Get() {
    // Never destroyed: a core that ends while the program exits still resets it.
    static VegetationState* const state = new VegetationState();
    return *state;
}

namespace {
const bool s_reset = (CProcessState::AddReset([] { VegetationState::Get().Reset(); }), true);
}  // namespace
