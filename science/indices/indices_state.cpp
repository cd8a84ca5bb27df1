// The indices' process-wide state and its place in the framework's one reset.
#include "science/indices/indices_state.h"

#include "framework/core/process_state.h"

IndicesState& IndicesState::Get() {
    // Never destroyed: a core that ends while the program exits still resets it.
    static IndicesState* const state = new IndicesState();
    return *state;
}

namespace {
const bool s_indicesReset = (CProcessState::AddReset([] { IndicesState::Get().Reset(); }), true);
}  // namespace
