// The simulation's initial cell values from its control, and the row grade check.
#include "science/simulation/sim_initial.h"

#include <algorithm>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/simulation/sim_params.h"

namespace {

constexpr const char* kSlopeUnit = "U_PERCENT_SLOPE";

/// The object of the simulation's SIM_CNTRL_OBJ_PTR; null without simulation, pointer or object.
CSubObj* ControlOf(CSubObj* simulation) {
    CAttr* pointer = simulation ? GetParam("SIM_CNTRL_OBJ_PTR", simulation) : nullptr;
    return ObjectAt(pointer, 0);
}

/// The control when it fixes the simulation's values; null otherwise.
CSubObj* FixingControl(CSubObj* simulation) {
    CSubObj* control = ControlOf(simulation);
    return SimControlIsStored(control) ? control : nullptr;
}

int StoreNumber(CAttr* output, double value, const char* unit) {
    return output ? StoreChanged(output->SetFloat(value, 0, 0, kVariantInterval, unit)) : 0;
}

/// A number member: the control's value in the unit, only under a control stored read-only.
int NumberFromControl(CSubObj* simulation, const char* outputName, const char* controlName, const char* unit) {
    CAttr* output = FnOutput(outputName, simulation);
    CSubObj* control = FixingControl(simulation);
    if (!output || !control) return 0;
    return StoreNumber(output, ValueAt(GetParam(controlName, control), 0, unit, 0), unit);
}

/// A pointer member: the control's text unless it is the null entry; missing gives the result
/// for a simulation without pointer or control.
int PointerFromControl(CSubObj* simulation, const char* outputName, const char* controlName, int missing) {
    CAttr* output = FnOutput(outputName, simulation);
    CSubObj* control = ControlOf(simulation);
    if (!output || !control) return missing;
    if (!SimControlIsStored(control)) return 0;
    CAttr* source = GetParam(controlName, control);
    if (!source) return 0;
    const std::string text = TextAt(source, 0);
    if (StrEqualNoCase(text, "#ENTRY_NULL")) return 0;
    return StoreChanged(output->SetStr(text.c_str(), 0, 0, kVariantInterval, nullptr));
}

}  // namespace

bool SimControlIsStored(CSubObj* control) {
    CFileSys* files = control ? control->CoreFiles() : nullptr;
    return files && files->IsReadOnly(CSubObj::GetFilename(control).c_str());
}

int FnSimInitialLength(CAttr*, CSubObj* simulation) {
    return NumberFromControl(simulation, "SIM_CELL_INITIAL_LENGTH", "SIM_CNTRL_INITIAL_LENGTH", "U_FOOT");
}

int FnSimInitialSteep(CAttr*, CSubObj* simulation) {
    return NumberFromControl(simulation, "SIM_CELL_INITIAL_STEEP", "SIM_CNTRL_INITIAL_STEEP", kSlopeUnit);
}

int FnSimInitialWidth(CAttr*, CSubObj* simulation) {
    return NumberFromControl(simulation, "SIM_CELL_INITIAL_WIDTH", "SIM_CNTRL_INITIAL_WIDTH", "U_FOOT");
}

int FnSimInitialRockCover(CAttr*, CSubObj* simulation) {
    return NumberFromControl(simulation, "SIM_CELL_INITIAL_ROCK_COVER", "SIM_CNTRL_INITIAL_ROCK_COVER", "U_PERCENT");
}

int FnSimSCIWindErosion(CAttr*, CSubObj* simulation) {
    return NumberFromControl(simulation, "SIM_CELL_INITIAL_SCI_WIND_EROSION", "SIM_CNTRL_INITIAL_SCI_WIND_EROSION",
                             "U_TON_P_AC_YR");
}

// The row grade never exceeds the steepness. A stored control gives the grade; otherwise the
// simulation keeps its own, so an open control leaves an entered grade as the other members do.
int FnSimInitialRowGrade(CAttr*, CSubObj* simulation) {
    CAttr* output = FnOutput("SIM_CELL_INITIAL_ROW_GRADE", simulation);
    if (!output || !simulation) return 0;
    const double steep = ValueAt(GetParam("SIM_CELL_INITIAL_STEEP", simulation), 0, kSlopeUnit, 0);
    CSubObj* control = FixingControl(simulation);
    const double grade = control ? ValueAt(GetParam("SIM_CNTRL_INITIAL_ROW_GRADE", control), 0, kSlopeUnit, 0)
                                 : ValueAt(output, 0, kSlopeUnit, 0);
    return StoreNumber(output, std::min(steep, grade), kSlopeUnit);
}

int FnSimInitialSoilPtr(CAttr*, CSubObj* simulation) {
    return PointerFromControl(simulation, "SIM_CELL_INITIAL_SOIL_PTR", "SIM_CNTRL_INITIAL_SOIL_PTR", 0);
}

int FnSimClimatePtr(CAttr*, CSubObj* simulation) {
    return PointerFromControl(simulation, "SIM_CLIMATE_PTR", "SIM_CNTRL_CLIMATE_PTR", -1);
}

// Bound by name only: the control has no base instance parameter, so a stored control gives
// nothing to take.
int FnSimManInstance(CAttr*, CSubObj* simulation) {
    return PointerFromControl(simulation, "SIM_MAN_INSTANCE_PTR", "SIM_CNTRL_BASE_MAN_INSTANCE_OBJ_PTR", 0);
}

int RowGradeCheck(CAttr* attr, const char* text, int index, const char* steepName, const char* holder) {
    CSubObj* object = attr ? attr->GetOwnerObj() : nullptr;
    if (!object || !text) return 1;
    const double grade = CAttr::TextToFloat(attr, text, index, kSlopeUnit);
    CAttr* steepAttr = GetParamEx(steepName, object, kGetParamFlags);
    const double steep = ValueAt(steepAttr, 0, kSlopeUnit, 0);
    if (!(steep < grade)) return 1;
    AppMessageBox("MB_ROW_GRADE_GT_SLOPE", holder, FloatNumberText(steep, "%lf"));
    return 0;
}

int ValidateSimRowGrade(CAttr* attr, const char* text, int index, int) {
    return RowGradeCheck(attr, text, index, "SIM_CELL_INITIAL_STEEP", "Simulation");
}
