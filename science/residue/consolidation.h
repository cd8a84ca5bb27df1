// Soil consolidation: the years a soil takes to settle after a disturbance, the density
// subfactor that follows the settling (1 right after a full disturbance, toward 0.45), and the
// daily density subfactor of a slope's segments and of a combination's management days.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// The years the soil takes to consolidate: from the climate's annual precipitation when
/// CALC_CONSOLIDATION is missing or yes (20 below 10 in or without ANNUAL_PPT, 7 above 30 in, else
/// 27 - 0.65 x P), else YRS_TO_CONSOLIDATE (0 when missing).
double ConsolidationYears(CSubObj* soil, CSubObj* climate);

/// The density subfactor n days after a full disturbance of a soil that consolidates in tc days
/// (taken as at least 1 day): 0.45 + exp(-3.314186 x ((n / tc)^1.438641 + 0.180387)).
double ConsolDensity(int n, int tc);

/// The density state of one segment: days since the last disturbance and the multiplier.
struct ConsolState {
    int days = 10000;
    double multiplier = 1;
    int tc = 0;  ///< the consolidation time in whole days
};

/// A disturbance of the share p of the surface: above 0.99 the soil is loosened anew; otherwise
/// the days move back to where the consolidation curve gives the mixed density, and the
/// multiplier takes the share. Days stay as they are when the mixed density is not above 0.45.
void ConsolDisturb(ConsolState& state, double p);

/// One tillage event of a management for the density: the day offset from the first operation
/// and the disturbed share.
struct ConsolEvent {
    int offset = 0;
    double share = 0;
};
/// The disturbances of the management in date order: every "OP_PROCESS_DISTURB_SURF" process
/// of an operation at least 1 inch deep (MAN_OP_DEPTH of the row, else OP_INCORP_DEPTH) whose
/// OP_TILLAGE_TYPE is not "TILLAGE_TYPE_COMPRESSION".
std::vector<ConsolEvent> ConsolEvents(CSubObj* management);

/// FN_SLOPE_SOIL_CONSOL on SLOPE: SLOPE_SOIL_CONSOL_YEARS of every soil of SOIL_PTR.
int FnSlopeSoilConsol(CAttr* trigger, CSubObj* slope);
/// FN_SEG_SIM_DAYS_DENSITY on SLOPE: SEG_CONSOL_TIME_USED, SEG_SIM_DAY_DENSITY and
/// SEG_INIT_DENSITY of every segment.
int FnSegSimDaysDensity(CAttr* trigger, CSubObj* slope);
/// FN_MAN_DAY_DENSITY on COMBO_OBJ: MAN_DAY_DENSITY over the management instance's days, each
/// day with its own soil's consolidation time; a rotation spins up first as a segment does. 0 at
/// every day for an external combination; the no value while the combination is not ready.
int FnManDayDensity(CAttr* trigger, CSubObj* combo);
