// Sums over the daily vegetation and residue values of a slope's segments or a combination's
// management days: the total standing mass, the total daily biomass removal with its yearly
// slope averages, the slope averages of the forage-removal shortfall and of the age of removed
// forage, and the length of a new-biomass removal that the residue day step asks for.
#pragma once

class CAttr;
class CSegStateVars;
class CSubObj;

/// FN_SEG_SIM_DAY_TOTAL_STAND_MASS_SUM on SLOPE: standing residue plus live biomass, every day
/// and segment (lb/ac). The OR of the stores.
int FnSegSimDayTotalStandMassSum(CAttr* trigger, CSubObj* slope);
/// FN_MAN_DAY_TOTAL_STAND_MASS_SUM on COMBO_OBJ: the same over the management days.
int FnManDayTotalStandMassSum(CAttr* trigger, CSubObj* combo);
/// FN_SEG_SIM_DAY_TOTAL_BIOMASS_REMOVAL_RATE on SLOPE: the operations' biomass plus residue
/// removal of every day and segment (the perennial harvest is not part of it), and the yearly
/// means over the slope, weighted by segment length, of that total and of the perennial
/// harvest (lb/ac; 0 without days or length).
int FnSegSimDaysTotalBiomassRemovalRate(CAttr* trigger, CSubObj* slope);
/// FN_MAN_DAY_TOTAL_BIOMASS_REMOVAL_RATE on COMBO_OBJ: the perennial harvest plus the
/// operations' biomass and residue removal of every management day.
int FnManDayTotalBiomassRemovalRate(CAttr* trigger, CSubObj* combo);
/// FN_AVG_TOTAL_FORAGE_REMOVAL_SHORTFALL on SLOPE: the forage-removal shortfall summed over the
/// days, averaged over the segments by length (lb/ac); below 0.01 it is 0.
int FnAvgTotalForageRemovalShortfall(CAttr* trigger, CSubObj* slope);
/// FN_AVG_TOTAL_FORAGE_REMOVAL_AGE on SLOPE: each segment's harvest-weighted mean age of the
/// removed forage, averaged over the segments by length (days).
int FnAvgTotalForageRemovalAge(CAttr* trigger, CSubObj* slope);

/// The days over which the new-biomass removal of the management row (of the state's
/// management) acts, from the day on: with a removal season, the days of the season on which
/// the series (the caller's daily removal, at (day, column), rows wrapped at period) is above
/// kZeroBelow; else the row's on-duration when above 0; else the days until the series first
/// falls to kZeroBelow or below, at most 1000.
double NewBiomassRemDuration(const CSegStateVars& state, int row, int day, int column, int period, CAttr* series);
