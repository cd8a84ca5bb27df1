// Small services of the simulation science that the slope science uses: finding a cell of a
// simulation by name, the management day of a combination, and the scaled copy of one
// parameter's values into another.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The short name of an object: its name without the text from its last '.', then only the
/// part after its first backslash (all of it when there is none): "profiles\a\x" gives "a\x".
std::string ObjShortName(const std::string& fullName);

/// The cell of the simulation at the first position of SIM_CELL_NAME that equals the name
/// exactly; null for an empty name or none. record: the two lists are read as inputs of the
/// running function, else found or created quietly.
CSubObj* SimFindCellByName(CSubObj* simulation, const char* name, bool record);

/// For every entry i of the target's first dimension: the source entry offset + i, wrapped at
/// the source's length, of row sourceRow, stored at (i, targetRow) by the source's kind: real
/// numbers read in sourceUnit, times scale, stored in targetUnit; integers and dates times
/// scale, truncated; booleans as integers; choices and texts as texts. The OR of the store
/// results; 0 for a source without entries.
int AttrCopyScaled(CAttr* source, CAttr* target, const char* sourceUnit, const char* targetUnit,
                   int sourceRow, int targetRow, int offset, double scale);

/// The slope's simulation, "simulations\" and the slope's short name (so slopes of the same
/// name in different folders keep apart): the open object of that name, else the model
/// simulation renamed to it; SLOPE_SIMULATION_OBJ_PTR is set to the name. The simulation gets
/// the no-save mark. Null when no object of the name can be had.
CSubObj* SlopeSimulationObj(CSubObj* slope);
