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
int ValidateSimRowGrade(CAttr* attr, const char* text, int index, int flags);
