// The stormwater module's process-wide state and its place in the framework's reset.
#include "science/stormwater/stormwater_state.h"

#include "framework/core/process_state.h"

StormwaterState& StormwaterState::Get() {
    static StormwaterState state;
    return state;
}

namespace {
const bool s_stormwaterReset = (CProcessState::AddReset([] { StormwaterState::Get().Reset(); }), true);
}  // namespace
