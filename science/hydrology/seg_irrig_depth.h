// The daily irrigation depth of a profile's segments from the irrigation schedule of each
// segment's management layer, and of a combination's management days from its management
// instance's schedule.
#pragma once

class CAttr;
class CSubObj;

/// SEG_SIM_DAY_IRRIG_DEPTH: per segment the schedule of its layer's irrigation system, or, when
/// the layer has none or its system hands over to the management, of the management's schedule
/// sub-object, laid over the simulation's days; 0 on every day of a segment without irrigation,
/// with a schedule form it does not know or with fewer than two monthly rows. A dated depth that
/// cannot be applied within the simulation is reported once. The OR of the stores.
int FnSegSimDayIrrigDepth(CAttr* trigger, CSubObj* slope);
/// MAN_DAY_IRRIG_DEPTH: the schedule of the management instance's irrigation system, or of its
/// management's sub-object, over the combination's management days; 0 without a schedule, with
/// a form it does not know or with fewer than two monthly rows; the no value for an external
/// combination.
int FnManDayIrrigDepth(CAttr* trigger, CSubObj* combo);
