// The daily soil movement and degradation of a combination of a simulation's cell network: the
// sediment arriving from the combinations uphill moved through the combination by its type, and
// the degradation load leaving it.
#pragma once

class CAttr;
class CSubObj;

/// FN_SIM_DAY_SOIL_MOVE_PARAMETERS: for every day of the combination, the load entering from the
/// combinations uphill, moved by the sediment path solver (a hillslope combination, one segment
/// of its hillslope), through its channel or impoundment, or passed through (external); the
/// loads, delivery, path results and bins leaving it. A combination that is not ready holds the
/// no value in every output; one whose uphill values cannot be gathered is left as it is.
int FnSimDaySoilMoveParameters(CAttr* trigger, CSubObj* combo);

/// FN_SIM_DAY_DEGRAD: the daily degradation load leaving the combination and that load per area
/// drained through it, from its own detachment (hillslope) and the degradation arriving from
/// uphill, reduced by the distance to the top of the hillslope in a channel.
int FnSimDayDegrade(CAttr* trigger, CSubObj* combo);

/// The distance factor of a channel whose bottom lies toBottom ft below the top of its hillslope
/// and toSlopeBottom ft above the foot of the slope: 0.2 h + k with k = 0.45 (0.45 e^(-0.011
/// (toBottom - 100)) from 100 ft on) and h = 1 - (toBottom / (toBottom + toSlopeBottom))^1.5 (0
/// without length).
double ChannelDegradationFactor(double toBottom, double toSlopeBottom, double& k, double& h);
