// The vegetation science's process-wide state, its generator of pseudo-random numbers and the
// report of a loop that reached its bound.
#include "science/vegetation/veg_state.h"

#include <string_view>

#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/core/process_state.h"
#include "framework/util/message.h"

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

bool VegFirstInRun(std::string_view key) {
    VegetationState& state = VegetationState::Get();
    CEngine* engine = AppEngine();
    const int run = engine && engine->CurTask() ? engine->TaskId() : 0;
    if (run != state.reportsRun) {
        state.runReports.clear();
        state.reportsRun = run;
    }
    if (state.runReports.find(key) != state.runReports.end()) return false;
    state.runReports.emplace(key);
    return true;
}

void VegLoopBoundReached(const char* loop, CSubObj* object) {
    if (!VegFirstInRun(loop)) return;
    const std::string name = object && object->GetFile() ? CSubObj::GetFilename(object->GetFile()) : std::string();
    AppMessageBox("MB_VEG_LOOP_BOUND_REACHED", loop, name.c_str());
}
