// A slope's irrigation: the days of its longest management, and the checks that tell a user
// who switches irrigation or drainage on (always accepting the change).
#pragma once

class CAttr;
class CSubObj;

/// MAX_MAN_NUM_DAYS numbered "1".."n", n = 365 x the longest MAN_DURATION of the layers; 1.
int FnMaxManNumDays(CAttr* trigger, CSubObj* slope);
/// A user's change of DRAIN_SYSTEM_PTR from none (or empty) to a system notes
/// MB_CHANGE_TO_DRAINAGE. 1.
int ValidateDrainSystemPtr(CAttr* attr, const char* text, int index, int flags);
/// A user's change of a layer's SLOPE_MAN_IRRIG_SYSTEM_PTR from "#ENTRY_NONE" to a system notes
/// MB_CHANGE_TO_IRRIG. 1.
int ValidateSlopeManIrrigObjPtr(CAttr* attr, const char* text, int index, int flags);
/// The same for a management instance's MAN_INSTANCE_IRRIG_SYSTEM_PTR. 1.
int ValidateManInstanceIrrigObjPtr(CAttr* attr, const char* text, int index, int flags);
