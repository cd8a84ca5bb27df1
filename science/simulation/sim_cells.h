// The shared operations of the simulation science: finding a cell of a simulation by name, the
// readiness of cells, combinations and simulations with the not-ready rule, the cell names, the
// links and path states of cells, pointing a cell at its combination, and the scaled copy of one
// parameter's values into another. Every area that calculates on a simulation, a cell or a
// combination uses these.
#pragma once
#include <string>

class CAttr;
class CFileObj;
class CFileSys;
class CSubObj;

/// The name after its first backslash, nothing removed (all of it when there is none).
std::string NameAfterFirstBackslash(const std::string& name);
/// The short name of an object: its name without the text from its last '.', then only the
/// part after its first backslash (all of it when there is none): "profiles\a\x" gives "a\x".
std::string ObjShortName(const std::string& fullName);

/// The cell of the simulation at the first position of SIM_CELL_NAME that equals the name
/// exactly; null for an empty name or none. record: the two lists are read as inputs of the
/// running function, else found or created quietly.
CSubObj* SimFindCellByName(CSubObj* simulation, const char* name, bool record);

/// The day of year (0 ... 364) of simulation day i of a combination: i plus its set's first day
/// of year less one, as a non-negative remainder.
int ComboDayOfYear(CSubObj* combo, int simDay);
/// The day of year (0 ... 364) on which management day k of a combination falls in the
/// simulation: k plus the set's first day of year, less the management day of simulation day 0
/// and one, as a non-negative remainder.
int ComboManDayOfYear(CSubObj* combo, int manDay);

/// For every entry i of the target's first dimension: the source entry offset + i, wrapped at
/// the source's length, of row sourceRow, stored at (i, targetRow) by the source's kind: real
/// numbers read in sourceUnit, times scale, stored in targetUnit; integers and dates times
/// scale, truncated; booleans as integers; choices and texts as texts. The OR of the store
/// results. A source without entries leaves the no value in every target entry (texts empty).
int AttrCopyScaled(CAttr* source, CAttr* target, const char* sourceUnit, const char* targetUnit,
                   int sourceRow, int targetRow, int offset, double scale);

/// Whether a cell, combination or simulation may be calculated now (every input read through the
/// recording look-up, so that a calculation that found its object not ready runs again when it
/// becomes ready). report: the entries check shows its messages; anyManSet: the management set
/// need not exist. False for any other type.
bool SimObjReadyToCalc(CSubObj* object, int report, int anyManSet);
/// Shows "MB_SIM_OBJ_NOT_READY" with the name of the object's simulation (the object's own name
/// when it has none), once per program run for that name, never blocking.
void SimNotReadyReport(CSubObj* object);
/// The no value of an object that is not ready, at every index: numbers and dates -1.0e8,
/// booleans "NaN", texts and pointers the empty text. The OR of the store results.
int SimNotReadyStore(CAttr* attr);
/// The entries check of a type ("SIMULATION_OBJ", "CELL_OBJ", "COMBO_OBJ"; any other passes):
/// the simulation's values set and paths OK, a combination's paths OK, a cell's entries done and
/// its combination of a cell's name (opened when the cell has none). Messages only with report 1.
bool SimEntriesCheck(const char* typeName, CSubObj* simulation, CSubObj* object, int report);
/// Names the first count entries of the names: the simulation's name after its first backslash,
/// "-" and the lowest number from the entry's place on that no other entry holds. The OR of the
/// store results.
int SimCellNamesSet(CSubObj* simulation, CAttr* names, int count);

/// The cell's uphill lists from the other cells' downhill names: each cell that drains into it
/// (once, the portion of the first match, as a fraction), its position counted from 1; one
/// empty entry (no value as index and portion) when none. 0 for a cell without a name or
/// simulation. record: inputs read through the recording look-up, else found quietly.
int CellUphillLinksSet(CAttr* indexes, CSubObj* cell, CAttr* names, CAttr* portions, bool record);
/// The cell's CELL_VALS_SET choice: whether its type is set and its downhill names suit it.
std::string CellValsSetState(bool record, CSubObj* cell);
/// The cell's uphill path state; in record mode the uphill cells' own uphill states are read
/// without being recorded.
std::string CellUphillPathState(CSubObj* cell, bool record);
/// The cell's downhill path state; empty for a cell titled "#ENTRY_NONE" or "#ENTRY_NULL".
std::string CellDownhillPathState(CSubObj* cell, bool record);
/// Points every entry of the cell's combination pointer at the combination of the name, opened
/// or made; the combination of an entry's old name is closed with its tasks purged, references
/// to it renamed. The combination gets the cell as its cell and COMBO_CELL_NAME. One change
/// notice when an entry changed; the OR of the entry stores.
int CellComboPtrSet(CAttr* pointers, CSubObj* cell, const std::string& name);
/// The combination takes the cell as its COMBO_CELL_PTR and the cell's name as its
/// COMBO_CELL_NAME: always, or only when it does not point to the cell yet. 1 when set.
int ComboCellLinkSet(CSubObj* combo, CSubObj* cell, bool always);

/// The slope's simulation, "simulations\" and the slope's name after its first backslash (so slopes of the same
/// name in different folders keep apart): the open object of that name, else the model
/// simulation renamed to it; SLOPE_SIMULATION_OBJ_PTR is set to the name. The simulation gets
/// the no-save mark. Null when no object of the name can be had.
CSubObj* SlopeSimulationObj(CSubObj* slope);
/// The open file object of the name, else the table's model object ("table\\#ENTRY_MODEL")
/// opened and renamed to it; null when neither can be had.
CFileObj* GeneratedFileObj(CFileSys* files, const std::string& name, const char* table);
