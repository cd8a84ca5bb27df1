// The length of a new-biomass removal period, which the vegetation science owns; declared here
// until its header is part of this branch. Weak, so that a build without it links and the day
// step can refuse a removal period it cannot size.
#pragma once

class CAttr;
class CSegStateVars;

/// The days of the new-biomass removal of the management row from the day on, in the column
/// of the daily removal series (the simulation of periodLength days).
double NewBiomassRemDuration(CSegStateVars& state, int row, int day, int column, int periodLength, CAttr* series)
    __attribute__((weak));
