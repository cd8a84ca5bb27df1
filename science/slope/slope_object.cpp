// The slope's start function, run when a slope starts and again whenever a choice it reads
// changes.
#include "science/slope/slope_object.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/obj_load.h"
#include "framework/core/sub_obj.h"
#include "framework/database/accesses.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "science/slope/man_layers.h"
#include "science/slope/slope_man_layers.h"
#include "science/slope/segments.h"
#include "science/common/slope_params.h"

namespace {

/// The segment parameters whose edit flags follow the approach, and which approaches open them.
struct SegmentRight {
    const char* name;
    bool segmentBased, bySegment;
};
constexpr SegmentRight kSegmentRights[] = {
    {"SEGMENT", false, true},         {"SEG_INPUT_SEG_NUM", false, true}, {"SEG_INPUT_SEG_PORTION", false, true},
    {"SEG_MAN_LAYER", true, true},    {"SEG_SOIL_LAYER", true, true},     {"SEG_MAN", true, true},
    {"SEG_SOIL", true, true},         {"SEG_STEEP", true, true},          {"SEG_HORIZ", true, true},
    {"SEG_VERT", true, true},         {"SEG_HYPOT", true, true},          {"SEG_FLOW_PATH_PTR", false, false},
};

/// A parameter the function finds or creates; reported when it can be neither.
CAttr* Found(CSubObj* object, const char* name) {
    CAttr* attr = UnrecordedParam(object, name);
    if (!attr) AppMessageBox(kParamNotFoundMessage, name);
    return attr;
}

/// Sets the parameter's editable flag only: it is found or created but not bound, so a slope
/// that starts leaves what the parameter holds, and its calculation, to the engine.
void SetEditable(CSubObj* object, const char* name, bool editable) {
    CAttr* attr = GetParamEx(name, object, GA_CREATE);
    if (!attr) {
        AppMessageBox(kParamNotFoundMessage, name);
        return;
    }
    attr->SetEditable(editable);
}

/// The yield inputs are the user's own only at the level set by the user; a profile that may
/// override the base leaves them as they are.
void YieldInputRights(CSubObj* slope) {
    const bool byUser = GetParamStr("SLOPE_YIELD_LEVEL", slope, 0) == "YIELD_SET_BY_USER";
    if (AccessesGetLevel("GUI_OVERRIDE_BASE", 0) >= 2) return;
    CAttr* pointer = Found(slope, "SLOPE_YIELD_INPUTS_PTR");
    if (!pointer) return;
    pointer->SetEditable(byUser);
    if (CSubObj* inputs = pointer->GetObj(0)) SetEditable(inputs, "YIELD_INPUTS_YIELD", byUser);
}

/// A strip build whose modal view was confirmed is applied once; whether it was.
bool PendingStripBuildApplied(CSubObj* slope, const std::string& trigger) {
    CAttr* pointer = GetParam("SLOPE_MAN_STRIP_BUILD_PTR", slope);
    if (trigger != "SLOPE_MAN_STRIP_BUILD_PTR" || !pointer) return false;
    CSubObj* build = pointer->GetObj(0);
    if (!build || !build->TakeApplyPending()) return false;
    ManStripBuildApply(slope, build);
    return true;
}

/// The segment parameters editable by the approach, and the layers labelled from 0 where the
/// segments are the user's.
void SegmentRights(CSubObj* slope) {
    const std::string approach = ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope));
    const bool segmentBased = approach == "SLOPE_APPROACH_LINEAR_SEGMENT_BASED";
    const bool bySegment = approach == "SLOPE_APPROACH_BY_SEGMENT";
    for (const SegmentRight& right : kSegmentRights)
        SetEditable(slope, right.name, (segmentBased && right.segmentBased) || (bySegment && right.bySegment));
    for (const char* layers : {"MAN_LAYER", "SOIL_LAYER"}) {
        CAttr* attr = GetParam(layers, slope);
        if (!attr) continue;
        if (segmentBased || bySegment)
            FnIndexFromZero(attr);
        else
            FnIndexFromOne(attr);
    }
}

/// An offset that reads below 0 as a whole number (the no value among them) becomes 0.
void AtLeastZero(CAttr* offsets, int i) {
    if (i >= offsets->GetCount()) return;
    const double value = offsets->GetFloat(i, 0, kVariantInterval, nullptr);
    if (value == kNoValueFloat || static_cast<long long>(value) < 0) offsets->SetFloat(0, i, 0, kVariantInterval, nullptr);
}

void NoValue(CAttr* offsets, int i) {
    if (i < offsets->GetCount()) offsets->SetFloat(kNoValueFloat, i, 0, kVariantInterval, nullptr);
}

/// Each management layer's year offsets by how it repeats: a rotation its own offsets, as the
/// slope's alignment keeps them, a merged layer its merge offset, the others none.
void RotationOffsets(CSubObj* slope) {
    CAttr* choices = Found(slope, "MAN_ROTATION_CHOICE");
    CAttr* offsets = Found(slope, "SLOPE_MAN_YRS_OFFSET");
    CAttr* inverse = Found(slope, "SLOPE_MAN_YRS_OFFSET_INVERSE");
    CAttr* merged = Found(slope, "SLOPE_MAN_MERGE_YRS_OFFSET");
    if (!choices || !offsets || !inverse || !merged) return;
    CAttr* durations = UnrecordedParam(slope, "MAN_DURATION");
    for (int i = 0, n = choices->GetCount(); i < n; ++i) {
        const std::string choice = choices->GetStr(i);
        if (choice != "YES" && choice != "NO" && choice != "NO_WITH_MERGE") continue;
        LayerRotationOffsets(choices, durations, offsets, inverse, i);
        if (choice == "NO_WITH_MERGE")
            AtLeastZero(merged, i);
        else
            NoValue(merged, i);
    }
}

}  // namespace

int FnSlopeObj(CAttr* trigger, CSubObj* slope) {
    if (!slope) return 0;
    const std::string name = trigger ? trigger->GetName() : std::string();
    // A slope that starts at the end of its load keeps the geometry it stored: its clean-up has
    // reconciled a stored profile already.
    if (!LoadedObjStarting()) SlopeSegmentLayers(slope, UnrecordedParam(slope, "SLOPE_HORIZ"));
    YieldInputRights(slope);
    const bool applied = PendingStripBuildApplied(slope, name);
    SegmentRights(slope);
    const bool byBin = GetParamStr("SLOPE_SEDIMENT_APPROACH_CHOICE", slope, 0) != "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_SEGMENT";
    SetEditable(slope, "SLOPE_BIN_NUM_SED_CLASSES", byBin);
    const bool byUser = GetParamStr("USER_DEF_TIME_APPROACH", slope, 0) == "USER_DEF_TIME_APPROACH_BY_USER";
    SetEditable(slope, "USER_DEF_CONTROL_DATE", byUser);
    SetEditable(slope, "USER_DEF_CONTROL", byUser);
    RotationOffsets(slope);
    if (!applied) return 0;
    for (CEntity* e = slope; e; e = e->GetOwner()) slope->CoreNotify(NOTIFY_ENTITY_INVALIDATE, e);
    return 1;
}
