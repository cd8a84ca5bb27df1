// The per-row copies of a perennial forage's start pools and of its new-biomass removal
// settings, taken from the processes of each row's operation.
#pragma once

class CAttr;
class CSubObj;

/// The four start pools of each row: a change of a row's operation or of its growth process
/// copies the process's pools into that row; a bind-time run fills rows that hold none; a
/// pool typed into a row stands.
int FnManOpVegPerennStartValues(CAttr* trigger, CSubObj* management);
/// The 21 removal settings of each row: a change of a row's operation or of its removal
/// process copies the process's settings into that row; a change of a row's own setting
/// re-derives every row and keeps the choice-dependent settings the user typed.
int FnManOpVegNewBiomassRemValues(CAttr* trigger, CSubObj* management);
