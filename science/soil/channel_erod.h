// How hard each one-inch soil layer at the bottom of a slope resists concentrated flow and how
// fast it erodes: the Vosk method on the layer's void ratio (with the adjusted and with the
// Chen bulk density), the Wells equations, and the EPHGEE model in which a tilled layer
// consolidates with the days since tillage. Daily for the bottom segment and on each runoff event.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CSubObj;
struct BdOperation;

/// tau (lb/ft2) corrected for the void ratio e by the unified class: unchanged for clean
/// gravels and sands, tau F^2 with F linear in e for the silty, clayey and fat groups, F = 1
/// otherwise; the no value for a tau below the smallest float.
double CriticalShearVoidRatioAdjust(const std::string& unifiedClass, double tau, double e);

/// The EPHGEE critical shear (N/m2) t days after tillage of a layer with clay c (percent).
double EphgeeCriticalShear(double t, double clay);
/// The EPHGEE erodibility (s/m) t days after tillage.
double EphgeeErodibility(double t, double clay);
/// The days since tillage that give erodibility k: 0 at or above the fresh value, 300 at the
/// consolidated one, else bisected over 0 .. 300.
double EphgeeTimeForErodibility(double k, double clay);

/// A layer's soil for the channel methods: base critical shear (lb/ft2), organic matter, clay
/// and silt (percent); any of them the no value where its horizon has none.
struct ChannelLayerSoil {
    double baseShear = 0, organic = 0, clay = 0, silt = 0;
};
/// The nine channel values of a layer and day, in the units the outputs store them.
struct ChannelLayerValues {
    double bd, voidRatio, voskShear, voskErod, chenShear, chenErod, wellsShear, wellsErod, wellsGrav;
};
/// The values of a layer with adjusted density bd and Chen density bdChen (g/cm3) at soil
/// water potential psi (cm); a value not computed is the no value.
ChannelLayerValues ChannelLayerCalc(const std::string& unifiedClass, const ChannelLayerSoil& soil, double psi,
                                    double bd, double bdChen);

/// The EPHGEE values of every layer by day: [layer][day index].
struct EphgeeRows {
    std::vector<std::vector<double>> time, shear, erod;
};
/// Walks days + 1 days from day index start of a period of days: the disturbances of the
/// operations on each walk day (walk day 0 is the first operation's day) mix fresh soil into
/// the layers down to their depth, every layer's time since tillage T grows by a day, and with
/// write the day's values are stored (at most period days per walk). The index wraps to 0 at
/// the period with wrap, else the walk ends there. A disturbance of depth 0 tills nothing.
void EphgeeLayerDayWalk(bool wrap, int days, int start, int period, const std::vector<BdOperation>& ops,
                        std::vector<double>& T, const std::vector<double>& clay, EphgeeRows& rows, bool write);
/// The walk of a combination's management days from day 0: one time array T for every soil of
/// the days, the clay of each day from the row of its soil (clay[rowOfDay[day]]); a day of no
/// soil (row -1) tills nothing and leaves its values as they are.
void EphgeeComboDayWalk(bool wrap, int days, int period, const std::vector<BdOperation>& ops, std::vector<double>& T,
                        const std::vector<std::vector<double>>& clay, const std::vector<int>& rowOfDay,
                        EphgeeRows& rows, bool write);

int FnSimDaySoilLayerChannelErodibility(CAttr* trigger, CSubObj* slope);
int FnSegSimDaySoilLayerEphgeeErodibility(CAttr* trigger, CSubObj* slope);
int FnSlopeRunoffEventSoilLayerChannelErodibility(CAttr* trigger, CSubObj* slope);
/// FN_MAN_DAY_CHANNEL_ERODIBILITY on COMBO_OBJ: the channel values of a hillslope combination
/// draining into a channel or out of the area, by management day and layer, from the
/// combination's adjusted and Chen densities and the soil of each day; the no value otherwise.
/// The gravimetric Wells value is not computed: the no value.
int FnComboManDaySoilLayerChannelErodibility(CAttr* trigger, CSubObj* combo);
/// FN_MAN_DAY_EPHGEE_EROD_CALC on COMBO_OBJ: the EPHGEE values of a hillslope combination whose
/// one downhill cell is a channel or external cell, over its management days.
int FnComboManDayEphgeeErodibility(CAttr* trigger, CSubObj* combo);
