// The yield-input table of a slope or a management instance: its calculation functions (rows,
// row texts, yields, stored masses, largest canopy), the interlock that ties a typed row yield
// and the two yield levels together, the checks of a level and of a typed yield, the clean-up
// that moves yields entered in a management into the table, and the row texts and stored
// yields that the slope's yield filler calls.
#pragma once
#include "science/vegetation/daily/yield_input_rows.h"
#include <string>

class CAttr;
class CSubObj;


/// A row's yield as typed by the user: the owner's level becomes "YIELD_SET_BY_USER" and the
/// row keeps the yield as a mass (the vegetation's mass per harvest unit times the yield) with
/// the vegetation it belongs to.
void YieldInputsStoreUserYield(CAttr* yields, int row, CSubObj* yieldInputs, CSubObj* owner);
/// YieldInputsStoreUserYield in the argument order the yield filler calls it with.
void YieldInputsDefaultYields(CSubObj* owner, CSubObj* yieldInputs, CAttr* yields, int row);
/// Installs the two calls above into the slope's yield-input call points.
void YieldInputsResidueCallsInstall();

int FnSlopeYieldInputsNumOps(CAttr* trigger, CSubObj* yieldInputs);
int FnSlopeYieldInputs(CAttr* trigger, CSubObj* yieldInputs);
int FnYieldInputsYield(CAttr* trigger, CSubObj* yieldInputs);
int FnYieldInputsStoreYieldMass(CAttr* trigger, CSubObj* yieldInputs);
/// The largest canopy cover of each row's first segment over the simulation; every row the no
/// value on a table that is not a slope's.
int FnYieldInputsMaxCanopy(CAttr* trigger, CSubObj* yieldInputs);
/// YIELD_INPUTS_YIELD typed: the row's yield is stored as the user's. A yield level chosen:
/// every row is rebuilt from the managements at the level's factor.
void InterlockSlopeYields(CAttr* changed, CSubObj* object);
/// Refuses a level below normal when a vegetation of the slope's managements, entered
/// directly, reaches full canopy ("MB_BAD_BASE_VEG_FILE_FOR_LEVEL").
int ValidateSlopeYieldLevel(CAttr* attr, const char* text, int index, int flags);
/// Refuses a typed yield below the base yield of a directly entered vegetation that reaches
/// full canopy, and a row whose vegetation cannot be opened.
int ValidateSlopeYieldInputsYield(CAttr* attr, const char* text, int index, int flags);
/// Moves a yield entered in a management into each row that holds no user's mass.
void SlopeYieldInputsCleanupFn(CSubObj* yieldInputs);
