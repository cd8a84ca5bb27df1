// The residue columns of a management's rows: which rows take a typed residue amount.
#pragma once

class CAttr;

/// RES_ADDED typed on a row: accepted when the row's operation adds, flattens or removes
/// residue or removes biomass; on other rows only the no value ("NaN" or below 0), a number of
/// 0 or more refused with "MB_CANNOT_EDIT_RES_ADDED".
int ValResAdded(CAttr* attr, const char* text, int row, int flags);
