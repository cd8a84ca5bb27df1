// The vegetation object outside its calculation functions: the start function and the type
// interlock, which keep the values that depend on the vegetation's type and assumed climate,
// and the clean-up that repairs a vegetation stored by an older science version.
#pragma once

class CAttr;
class CSubObj;

/// The death-to-flat portion by type (no value and not editable for an annual) and the
/// decomposition limit by assumed climate (no value while a climate is named).
void VegSetTypeDependentValues(CSubObj* vegetation);
/// Start function of VEGETATION (FN_VEGETATION_OBJ): VegSetTypeDependentValues; 1.
int FnVegetationObj(CAttr* trigger, CSubObj* vegetation);
/// Interlock of VEG_TYPE: VegSetTypeDependentValues of the owner.
void InterlockVegType(CAttr* changed, CSubObj* vegetation);
/// Clean-up of a loaded VEGETATION: the repairs of each science version below which its file
/// was saved, in order; a vegetation without a stored science version is left alone.
void VegetationCleanupFn(CSubObj* vegetation);
