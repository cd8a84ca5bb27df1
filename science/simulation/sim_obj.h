// The simulation object's functions: its object function, the cell count, index and names, the
// mirrors of its cells' states and results, and the entries switch.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// Names the cells and links them; nothing for the type's internal model object.
int FnSimObj(CAttr* trigger, CSubObj* simulation);
int FnSimCellIndex(CAttr* trigger, CSubObj* simulation);
int FnSimCellName(CAttr* trigger, CSubObj* simulation);
int FnSimCellPathState(CAttr* trigger, CSubObj* simulation);
int FnSimCellStatus(CAttr* trigger, CSubObj* simulation);
int FnSimCellSoilLoss(CAttr* trigger, CSubObj* simulation);
int FnSimEntriesDone(CAttr* trigger, CSubObj* simulation);
void InterlockSimCellNums(CAttr* attr, CSubObj* simulation);
int ValidateSimEntriesDone(CAttr* attr, const char* text, int index, int flags);

/// Sizes the cell index to n entries labelled 1 to n (the cell list follows it); 1 when
/// anything changed.
int SimCellIndexSet(CAttr* index, int n);
/// The base of the simulation's cell names: its full name after the first backslash, nothing
/// removed ("simulations\\plot 2.5" gives "plot 2.5").
std::string SimCellNameBase(CSubObj* simulation);

/// Whether a full name is the type's internal model object: the part after its first backslash
/// is "model" or "model#n", in any case.
bool IsInternalModelName(const std::string& fullName);
