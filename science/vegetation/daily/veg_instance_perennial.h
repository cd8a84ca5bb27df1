// A perennial-applied vegetation started by a begin-growth operation of the daily vegetation
// walk: the yield-input row's own copy of the vegetation's perennial settings loaded into the
// instance's growth state (calibrated to the yield when the copy or the yield changed), and the
// stand's start: a new entry or the same stand going on, the start masses, a revived archived
// entry or the ideal masses of the day of the year.
#pragma once
#include <string>

class CSubObj;
class CVegInstance;

/// The four start masses of a begin-growth operation row (lb/ac).
struct CPerennStartMasses {
    double live = 0;
    double storage = 0;
    double root = 0;
    double oldRoot = 0;
};

/// The production that makes the perennial's potential forage production the yield (lb/ac/yr), by
/// VEG_PERENN_SPECIFY_PROD_CHOICE: the entered total production bisected between a fifth and five
/// times its stored value (at most 20 trials, the last one kept), or the potential forage
/// production stored as the yield; each store's production interlock run at once. Nothing for
/// any other choice.
void VegPerennProductionSearch(CSubObj* perennial, double yield);
/// Loads the instance's growth state for the vegetation from the yield-input row of the key
/// of the calculated object (a SLOPE or MAN_INSTANCE_OBJ): the row's VEG_PERENNIAL copy is
/// refreshed when the vegetation's hash text differs from the one held, the production is
/// searched and recalibrated when the yield (lb/ac) or the copy changed, and the net production,
/// heights and dead material of earlier stands are set. Without a row after two rebuilds the
/// vegetation's own perennial is loaded read-only (reported once). years and days are the walk's.
void VegInstancePerennialStart(CVegInstance* instance, CSubObj* object, CSubObj* vegetation, const std::string& key,
                               int years, int days, double yield);

/// The start of the instance's perennial stand in the walk, after the instance took the new
/// vegetation's values: opens a new entry when the name or the yield changed, loads the state,
/// gives entry 0 the instance's values and dayOfYear as its start, then places the start masses,
/// or (without any) lets the same stand go on (standGoesOn: the old vegetation was growing under
/// the same name), revives the last archived entry of the vegetation, or places the ideal masses
/// of the day of the year.
void VegWalkPerennialStart(CVegInstance& instance, CSubObj* object, const CPerennStartMasses& masses, int dayOfYear,
                           bool standGoesOn, int years, int days);
