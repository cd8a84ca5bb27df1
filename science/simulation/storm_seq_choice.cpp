// The storm-sequence rule of a daily erosivity.
#include "science/simulation/storm_seq_choice.h"

#include <string>

#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/common/layer_controls.h"
#include "science/common/slope_params.h"

// Applies the choice rule in order: the frozen flag or a missing single-storm object ends it
// before the stored model choice is read.
CAttr* FollowedStormSequence(CSubObj* singleStorm, CSubObj* stormDays, bool frozen) {
    if (frozen || !singleStorm) return nullptr;
    const std::string model = ChoiceOrDefault(GetParamIfListed("SINGLE_STORM_MODEL_CHOICE", singleStorm));
    if (model == "SINGLE_STORM_MODEL_CHOICE_NORMAL") return nullptr;
    CAttr* erosivity = stormDays ? GetParamIfListed("STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", stormDays) : nullptr;
    // The result is dropped on purpose; the call only makes the choice an input.
    if (erosivity) GetParamIfListed("STORM_SEQ_SIM_DAY_MODEL_CHOICE", stormDays);
    return erosivity;
}
