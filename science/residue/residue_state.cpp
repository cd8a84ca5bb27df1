// The process-wide state of the residue science and its place in the process reset.
#include "science/residue/residue_state.h"

#include "framework/core/process_state.h"

ResidueState& ResidueState::Get() {
    // Never destroyed: a core that ends while the program exits still resets it.
    static ResidueState* const state = new ResidueState();
    return *state;
}

namespace {
const bool s_reset = (CProcessState::AddReset([] { ResidueState::Get().Reset(); }), true);
}  // namespace
