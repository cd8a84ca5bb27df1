// The yield-input rows that the daily vegetation calculations read: the yield mass of a
// harvest operation found by its row key (management, date, operation and vegetation texts
// run together, compared ignoring ASCII case), the rows rebuilt from the owner's managements
// by the yield level, and a perennial sub-object's settings copied into another.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The name a management's rows and yield keys begin with: the file name of the management at
/// the index of the pointer, else the pointer's text there.
std::string YieldInputsManagementName(CAttr* pointer, int index);
/// The yield-inputs object of a SLOPE, MAN_INSTANCE_OBJ or COMBO_OBJ (through its management
/// instance); null for any other owner.
CSubObj* YieldInputsOf(CSubObj* owner);
/// The first row of the owner's yield inputs whose key equals the key ignoring ASCII case
/// (rows without texts get them rebuilt first); -1 when none does.
int YieldInputsFindRow(CSubObj* owner, const std::string& key);
/// Rebuilds the rows from the owner's managements when forced, or when the level is not
/// "YIELD_SET_BY_USER" and the layer numbers are out of order; then checks every row's yield
/// against its vegetation (quietly) and clears the held perennial hash.
void YieldInputsRowsSync(CSubObj* yieldInputs, CSubObj* owner, bool force);
/// The yield mass (lb/ac) of the harvest operation with the key: the row's yield (rows resynced
/// when none has the key), checked against the vegetation, times the standing portion and the
/// vegetation's mass per harvest unit; 0 without owner or vegetation.
double YieldInputsYieldForOp(CSubObj* vegetation, CSubObj* owner, const std::string& key);
/// Copies the perennial growth settings and the perennial canopy-mass values of one
/// VEG_PERENNIAL into another, under the engine's update lock.
void VegPerennParamsCopy(CSubObj* source, CSubObj* target);
/// Whether a copied setting of source (read as an input of the running function) differs from
/// the copy's, those the walk recalibrates apart.
bool VegPerennParamsDiffer(CSubObj* source, CSubObj* target);
/// Installs the row search and the rows' sync into the yield inputs' calls.
void YieldInputRowsInstall();
/// Rewrites the management, date, operation, vegetation and unit texts of every row from the
/// owner's harvest operations.
void YieldInputsRebuildTexts(CSubObj* yieldInputs);

/// The texts that identify a row of a yield-input table.
struct YieldRowTexts {
    std::string management;
    std::string date;
    std::string operation;
    std::string vegetation;
};
/// The texts of a row (-1 or the integer minimum for each attribute's current row).
void YieldInputsRowTexts(int row, YieldRowTexts& texts, CSubObj* yieldInputs);

/// The texts of a row joined without separators.
std::string YieldInputsRowKey(int row, CSubObj* yieldInputs);
