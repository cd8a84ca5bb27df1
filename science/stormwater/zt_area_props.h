// The properties each treatment area of a design takes from its practice and practice inputs
// (unit type, accepting inflow, impervious, bypass, pollutant fraction, interception,
// depression storage), the outfall an area's discharge chain ends at, and the hotspot check
// per outfall.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The text of an outfall whose hotspot loads leave it with too little treatment.
inline constexpr const char* kZtHotspotNotTreated = "Hotspot contributions to this outfall not sufficiently treated";

/// The object an entry of an object pointer names when it is open or stored and of the type;
/// none for a name of neither (a deleted object, the default of a database without one), which
/// is never opened, since opening it would make a fresh object nobody entered.
CSubObj* ZtStoredEntryObj(CAttr* pointer, int index, const char* type);
/// Stores a text at an index of an output: 1 stored, 0 when it holds the text already or the
/// index lies outside it.
int ZtStoreTextAt(CAttr* out, const std::string& text, int index);
/// Stores a yes (1), a no (0) or the integer no value at an index of a boolean output; 1 or 0
/// as ZtStoreTextAt.
int ZtStoreFlagAt(CAttr* out, int value, int index);
/// The live practice inputs of area i of the design; none when the design lacks them.
CSubObj* ZtAreaInputs(CSubObj* design, int i);

/// The 0-based index of the area where area i's discharge chain ends: an area discharging
/// into itself gives 0; a walk longer than the number of areas (stored numbers with a cycle)
/// gives i.
int ZtAreaOutfall(CSubObj* design, int i);

int FnZTInfilAreaPractUnitType(CAttr* trigger, CSubObj* design);
int FnZTInfilAreaAllowInflow(CAttr* trigger, CSubObj* design);
int FnZTInfilAreaPractHasImpervious(CAttr* trigger, CSubObj* design);
int FnZTInfilAreaBypassWhenFull(CAttr* trigger, CSubObj* design);
int FnZTInfilAreaPollutantArea(CAttr* trigger, CSubObj* design);
int FnZTInfilAreaInterception(CAttr* trigger, CSubObj* design);
int FnZTInfilAreaDepressionStorage(CAttr* trigger, CSubObj* design);
int FnZTInfilAreaAcceptableHotspot(CAttr* trigger, CSubObj* design);
int FnZTInfilTargetFirstInfilDepth(CAttr* trigger, CSubObj* design);
