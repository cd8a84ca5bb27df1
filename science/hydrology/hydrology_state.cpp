// The process-wide state of the hydrology science.
#include "science/hydrology/hydrology_state.h"

#include "framework/core/process_state.h"

// Keeps answers, accepted source texts and gamma grids in one object for the whole process. It is
// created on first use; Reset empties its contents but leaves the object in place, so references
// to it stay valid.
HydrologyState& HydrologyState::Get() {
    // Never destroyed: a core that ends while the program exits still resets it.
    static HydrologyState* const state = new HydrologyState();
    return *state;
}

std::optional<int> HydrologyState::LatitudeAnswer(const std::string& climate, double latitude) const {
    auto found = m_latitudeAnswers.find({climate, latitude});
    if (found == m_latitudeAnswers.end()) return std::nullopt;
    return found->second;
}

void HydrologyState::RememberLatitudeAnswer(const std::string& climate, double latitude, int answer) {
    m_latitudeAnswers[{climate, latitude}] = answer;
}

const GammaGrid* HydrologyState::FindGammaGrid(double shape, double scale) const {
    auto found = m_gammaGrids.find({shape, scale});
    return found == m_gammaGrids.end() ? nullptr : &found->second;
}

// Replaces a grid already held for the pair. The returned reference survives later insertions into
// the map but not Reset.
const GammaGrid& HydrologyState::RememberGammaGrid(double shape, double scale, GammaGrid grid) {
    return m_gammaGrids[{shape, scale}] = std::move(grid);
}

void HydrologyState::Reset() {
    m_latitudeAnswers.clear();
    m_stormSourceSoil.clear();
    m_stormSourceMan.clear();
    m_gammaGrids.clear();
}

namespace {
// Initialising this static registers the reset; the comma expression only gives it a value.
const bool s_reset = (CProcessState::AddReset([] { HydrologyState::Get().Reset(); }), true);
}  // namespace
