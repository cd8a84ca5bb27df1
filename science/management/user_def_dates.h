// The reporting periods of a slope chosen by the user and the slope's and segments' daily
// results summed over each period.
#pragma once

class CAttr;
class CSubObj;

/// USER_DEF_START_DATE, USER_DEF_END_DATE and USER_DEF_SEG_END_DATE: calendar years, quarters
/// or months over the simulated years, or the periods the control dates open and close.
int FnSpecialUserDefDate(CAttr* trigger, CSubObj* slope);
/// The slope's daily results summed over each period.
int FnSpecialUserDefDateSlopeOutputs(CAttr* trigger, CSubObj* slope);
/// Each segment's daily results summed over each period.
int FnSpecialUserDefDateSegOutputs(CAttr* trigger, CSubObj* slope);
/// A control date within the simulated days and between its neighbours; a text that is no
/// date of the calendar is refused without either message.
int ValidateUserDefControlDate(CAttr* attr, const char* text, int row, int flags);
