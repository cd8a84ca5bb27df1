// The soil tillage intensity rating (STIR) of an operation, alone or at a management row,
// and its sum over the rows of a management.
#pragma once

class CAttr;
class CSubObj;

/// The STIR of the operation: with a management, the row's speed and depth; without one
/// (management null), the operation's own, and the row is not used.
double OpStirValue(CSubObj* operation, CSubObj* management, int row);
/// The sum of OpStirValue over every OP_PTR row of the management, in row order.
double ManSTIRSum(CSubObj* management);
/// A management's STIR sum per whole year of its DURATION_IN_MAN: 0 below one whole year, a
/// missing duration or no management.
double StirPerWholeYear(CSubObj* management, double sum);
/// FN_OP_STIR: the operation's OP_STIR.
int FnOpSTIR(CAttr* trigger, CSubObj* operation);
/// FN_MAN_STIR: MAN_STIR, the sum over the management's rows, and AVG_ANNUAL_MAN_STIR, that sum
/// per whole year of DURATION_IN_MAN (0 below one year).
int FnManSTIR(CAttr* trigger, CSubObj* management);
