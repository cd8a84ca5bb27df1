// The process-wide state of the slope science.
#include "science/slope/slope_state.h"

#include <algorithm>

#include "framework/core/process_state.h"

SlopeState& SlopeState::Get() {
    // Never destroyed: a core that ends while the program exits still resets it.
    static SlopeState* const state = new SlopeState();
    return *state;
}

void SlopeState::RecordLayerEdit(LayerFamily family, int layerNumber) {
    LayerEditHistory& history = m_history[Slot(family)];
    if (history.back() == layerNumber) return;
    std::rotate(history.begin(), history.begin() + 1, history.end());
    history.back() = layerNumber;
}

void SlopeState::Reset() {
    m_history = {};
    m_segLengthEdited.clear();
    m_climateSourceFilled = false;
}

namespace {
const bool s_reset = (CProcessState::AddReset([] { SlopeState::Get().Reset(); }), true);
}  // namespace
