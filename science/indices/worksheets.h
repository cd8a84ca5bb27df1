// The worksheet's start function, which keeps its general fuel choice and the fuels of its
// alternative slopes in step, and the combined accounting period of a worksheet.
#pragma once

class CAttr;
class CSubObj;

/// A new general fuel goes to every alternative (1); a changed alternative fuel gathers them
/// back (one fuel, or "#ENTRY_CUSTOM" for several); 0 for any other trigger. Every call tells
/// the views of the worksheet.
int FnWorksheetObj(CAttr* trigger, CSubObj* worksheet);
/// No parameter is calculated by it: it reports its outputs missing and returns 0.
int FnWorkWICombAcctPeriod(CAttr* trigger, CSubObj* worksheet);
