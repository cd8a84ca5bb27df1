// The residue inputs of a slope or a management instance: a table listing, once, every
// operation row of the owner's managements that adds residue from outside, with the amount the
// management gives, an amount the user may type over it, and the cover that amount gives; and
// the look-ups through which the daily residue calculation takes an operation's residue and
// amount from that table.
#pragma once
#include <string>

class CAttr;
class CSegStateVars;
class CSubObj;

/// The management text a residue-input row holds, and that a look-up forms to find it: the
/// management's file name, else the text of the owner's management pointer at the layer
/// (MAN_PTR of a slope, MAN_INSTANCE_MAN_PTR of a management instance, whose layer is 0).
std::string ResInputsManText(CSubObj* owner, int layer, CSubObj* management);
/// The key by which a rebuilt row finds the amount the user typed in an old one: the four
/// texts and the stored amount ("%lf", "NaN" for the no value), without separators.
std::string ResInputsRowKey(const std::string& management, const std::string& date,
                            const std::string& operation, const std::string& residue, double storedAmount);

/// SLOPE_RES_INPUTS_LAYER_NUM (one management layer per distinct management of a slope) and
/// SLOPE_RES_INPUTS_MAN_STRING (one row per residue-adding operation row); 1.
int FnSlopeResInputsNumOps(CAttr* trigger, CSubObj* table);
/// The rows of the table with their amounts, amounts the user typed kept by row key; a cell's
/// instance takes its amounts from its simulation's instance. 1, or the OR of the copy's
/// stores when only the copied amounts changed.
int FnSlopeResInputs(CAttr* trigger, CSubObj* table);
/// FnSlopeResInputs without the copy from the simulation's instance.
int FnSlopeResInputsResAmount(CAttr* trigger, CSubObj* table);
/// SLOPE_RES_INPUTS_RES_COV: the cover each row's amount or residue gives; 1.
int FnSlopeResInputsCover(CAttr* trigger, CSubObj* table);

/// The residue-input table of a slope, or of the management instance of a combination; null
/// for any other owner.
CSubObj* ResInputsTableOf(CSubObj* owner);
/// The management text of a day state (ResInputsManText of its table's owner and layer).
std::string ResInputsStateManText(const CSegStateVars& state);

/// The row of the n-th add-residue process of the day (n counted from 1) for the state's
/// operation: rows of the state's management and the date are walked in order, a row of another
/// operation passed over, and the walk gives up once n such rows are passed; -1 when none.
int SlopeResInputsRowForOp(const CSegStateVars& state, const std::string& date, int n);
/// The RESIDUE object entered for the operation (the row SlopeResInputsRowForOp finds), or null.
CSubObj* SlopeResInputsResidueForOp(const CSegStateVars& state, const std::string& date, int n);
/// The amount (lb/ac) of the occurrence-th row of the owner's table whose management and date
/// texts equal the ones given (letter case ignored); 0 when fewer rows carry them or the
/// occurrence is below 1. The owner is a slope or a combination.
double SlopeResInputsForOp(const std::string& management, CSubObj* owner, const std::string& date,
                           int occurrence);
/// SlopeResInputsForOp with the management text and owner of a day state.
double SlopeResInputsForOp(const CSegStateVars& state, const std::string& date, int n);

/// What an add-residue process adds: the residue and the amount of one row.
struct ResInputsEntry {
    CSubObj* residue = nullptr;
    double amount = 0;  ///< lb/ac; 0 without a row
};
/// The residue and the amount of the one row SlopeResInputsRowForOp finds, so that the two
/// always belong to the same operation.
ResInputsEntry SlopeResInputsEntryForOp(const CSegStateVars& state, const std::string& date, int n);
