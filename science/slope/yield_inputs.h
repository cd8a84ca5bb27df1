// The yield inputs of a slope or a management instance: the row keys (management layer and
// unique vegetation index of each harvest row), the yields filled from the yield level, the
// stored yield masses and other rows, the stored masses dropped when a row's vegetation
// changes, and a slope with barrier management sets brought in line.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The factor of a yield level; 1.0 for any text that is not a level.
double YieldLevelFactor(const std::string& level);

/// Lays out the row keys of the owner's managements: one row per operation row that names a
/// vegetation, else one row whose layer and index are the no value; the OR of the stores, 0
/// when a layer's merged management is missing.
int ManSetYieldInputs(CSubObj* yieldInputs, CSubObj* owner, CAttr* numOps, CAttr* layerNum, CAttr* uniqueIndex);
/// Fills the yields of every row (and, for a cell's instance, the stand portions copied from
/// its simulation's instance); the OR of the stores.
int YieldInputsFillTable(CSubObj* yieldInputs, const char* trigger, CAttr* yields, CAttr* portions);
/// Drops the stored yield mass of each row whose vegetation is no longer the one it was entered
/// for; the OR of the stores.
int YieldInputsResetChangedVeg(CSubObj* yieldInputs, CAttr* storedMass, CAttr* storedVeg);
/// Brings a slope with barrier management sets in line: inserts the sets when forced or when a
/// layer's internal management is not built yet, then rebuilds the row keys and texts.
void SlopeYieldInputsSync(CSubObj* slope, bool force);

/// What the yield inputs call of the management, vegetation and residue science; each is none
/// until its owner installs it, and then the step it serves does nothing (no rows resynced,
/// no row found, no sets inserted).
struct YieldInputsCalls {
    /// Rebuilds the rows of the owner's table from its managements.
    void (*rowsSync)(CSubObj* yieldInputs, CSubObj* owner, bool force) = nullptr;
    /// The key text of a row (its management, date, operation and vegetation texts).
    std::string (*rowKey)(int row, CSubObj* yieldInputs) = nullptr;
    /// The row of the owner's table whose key equals the key, or -1.
    int (*findRow)(CSubObj* owner, const std::string& key) = nullptr;
    /// Refreshes a row's default yields from its vegetation and the yield level.
    void (*defaultYields)(CSubObj* owner, CSubObj* yieldInputs, CAttr* yields, int row) = nullptr;
    /// Inserts the barrier management sets of the build into the slope; non-zero when done.
    int (*barrierManSetInsert)(CSubObj* slope, CSubObj* build) = nullptr;
};
YieldInputsCalls& YieldInputsCallsGet();
/// Every call back to none (for tests).
void YieldInputsCallsReset();
