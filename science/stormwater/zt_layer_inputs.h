// A treatment area's own copy of its practice (ZT_INFIL_PRACT_LAYER_INPUTS_OBJ): the layers,
// the storage and treatment values, the surface storage depth, the drain and the chosen
// characteristic option; their checks of the user's entries and the interlocks that keep them
// consistent. A copy is taken when the area's practice changes (against the stored practice
// name); afterwards the user's choices stay.
#pragma once

class CAttr;
class CSubObj;

int FnZTInfilPractInputsStorePractName(CAttr* trigger, CSubObj* inputs);
int FnZTInfilLayerInputsLayerNum(CAttr* trigger, CSubObj* inputs);
int FnZTInfilPractLayerInputsMatlObjPtr(CAttr* trigger, CSubObj* inputs);
int FnZTInfilPractLayerInputsDepths(CAttr* trigger, CSubObj* inputs);
int FnZTInfilPractLayerHasDrain(CAttr* trigger, CSubObj* inputs);
int FnZTInfilPractLayerHasImpervBottom(CAttr* trigger, CSubObj* inputs);
int FnZTInfilPractLayerHasFixedMatl(CAttr* trigger, CSubObj* inputs);
int FnZTInfilPractLayerTreatsWater(CAttr* trigger, CSubObj* inputs);
int FnZTInfilPractInputStorageVals(CAttr* trigger, CSubObj* inputs);
int FnZTInfilPractInputsSurfaceStorageDepth(CAttr* trigger, CSubObj* inputs);
int FnZTInfilPractInputsInvertDepth(CAttr* trigger, CSubObj* inputs);
int FnZTInfilInputsCharOption(CAttr* trigger, CSubObj* inputs);
int FnZTInputsCharOptionSelect(CAttr* trigger, CSubObj* inputs);

/// A fixed material may be entered again but not changed; stores of the layer copy and of the
/// design's per-step calculation pass.
int ValidateZtInfilPractLayerInputMatlObj(CAttr* attr, const char* text, int index, int flags);
/// A design depth within the layer's minimum and maximum.
int ValidateZtInfilPractLayerInputDepthDesign(CAttr* attr, const char* text, int index, int flags);
/// A surface storage depth within the first layer's limits (no value accepted).
int ValidateZtInfilInputsSurfStoreDepth(CAttr* attr, const char* text, int index, int flags);
/// An invert depth at most the total design depth of the layers.
int ValidateZtInfilPractInputsInvertDepth(CAttr* attr, const char* text, int index, int flags);
/// A drain discharge number whose water never comes back to the area.
int ValidateZtInfilPractInputsDrainDischElementNum(CAttr* attr, const char* text, int index, int flags);

/// The first layer's design depth follows an edit of the surface storage depth.
void InterlockZTInputsSurfStoreDepth(CAttr* attr, CSubObj* owner);
/// Exactly one option stays selected.
void InterlockZTInputsCharOptionSelect(CAttr* attr, CSubObj* owner);

/// The discharge walk of a drain from area index first of the design for the area of index
/// own: true when it ends at an area that discharges nowhere (number 0 or below); false when it
/// reaches own (or starts there), reaches an index that names no area of the design, or takes
/// more steps than there are areas (a cycle among the others).
bool ZtDrainDischargeChainValid(CSubObj* design, int first, int own);
