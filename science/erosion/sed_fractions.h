// What the sediment leaving each segment and each flow path is made of, day by day: the shares
// of the five reporting size classes and of the four particle types with the sediment's
// specific surface area, and for segments their delivery-weighted whole-simulation values.
#pragma once

class CAttr;
class CSubObj;

/// The five size-class shares of each day's sediment leaving each segment, and of all its
/// sediment weighted by the daily delivery. A day without delivery gives 0 and does not weigh.
int FnSegSimDaysSedClass(CAttr* trigger, CSubObj* slope);
/// The clay, silt and sand shares of the mineral part of each day's sediment leaving each
/// segment, its organic matter as a ratio to that part, and its specific surface area; the
/// four shares weighted by delivery for each segment. A day without delivery gives 0.
int FnSegSimDaysSedType(CAttr* trigger, CSubObj* slope);
/// The five size-class shares of each day's sediment leaving each flow path, from its routed
/// class shares.
int FnFlowPathSimDaySedSizeFrac(CAttr* trigger, CSubObj* slope);
