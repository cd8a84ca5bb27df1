// The initial cell values of a simulation taken from its control: a control stored in the
// database fixes them, one that is only open leaves the simulation's own values; and the check
// that keeps the initial row grade at or below the initial steepness.
#pragma once

class CAttr;
class CSubObj;

/// Whether the open database holds an object record of the control's name that a save wrote;
/// false for a null control.
bool SimControlIsStored(CSubObj* control);

int FnSimInitialLength(CAttr* trigger, CSubObj* simulation);
int FnSimInitialSteep(CAttr* trigger, CSubObj* simulation);
int FnSimInitialWidth(CAttr* trigger, CSubObj* simulation);
int FnSimInitialRockCover(CAttr* trigger, CSubObj* simulation);
int FnSimSCIWindErosion(CAttr* trigger, CSubObj* simulation);
int FnSimInitialRowGrade(CAttr* trigger, CSubObj* simulation);
int FnSimInitialSoilPtr(CAttr* trigger, CSubObj* simulation);
int FnSimClimatePtr(CAttr* trigger, CSubObj* simulation);
int FnSimManInstance(CAttr* trigger, CSubObj* simulation);
/// The row grade check of an object: the new text, read in percent slope, may not exceed the
/// object's steepName (0 when missing); a refusal shows "MB_ROW_GRADE_GT_SLOPE" with the holder
/// and the steepness ("%lf"). 1 accepts, 0 refuses.
int RowGradeCheck(CAttr* attr, const char* text, int index, const char* steepName, const char* holder);
int ValidateSimRowGrade(CAttr* attr, const char* text, int index, int flags);
