// The soil-carbon summary of a cell from its combination's daily organic matter.
#pragma once

class CAttr;
class CSubObj;

/// The stable organic matter of a yearly addition under the yearly decay exponent q (a3 x
/// degree days): add / (1 - e^q); 0 when |q| counts as zero.
double StableOrganicMatter(double add, double q);
/// The organic matter after years from the mean now, approaching the stable value:
/// stable - (stable - mean) e^(q years).
double OrganicMatterAt(double stable, double mean, double q, double years);

/// The cell's decay coefficient, yearly addition and degree days, stable organic matter and
/// organic matter at the control's chosen time, when the control asks for soil carbon; the no
/// value for what cannot be had (soil carbon off, the cell not ready, no combination, less than
/// half a year of days).
int FnCellCQESTRCalc(CAttr* trigger, CSubObj* cell);
