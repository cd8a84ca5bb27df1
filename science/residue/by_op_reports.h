// The residue and cover reports by operation and by period of a slope: the names of the
// operations and vegetations of every day and segment, one row per operation with its date and
// names, the cover-management subfactors averaged over each operation's period, the surface
// cover table of the management layers, the residue layers before and on each operation day,
// and the perennial harvest periods of each management layer.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// Writes one management's day texts over count days of a segment's column from day start:
/// per management day (counted from its first operation) the operations of that day as
/// "N||name|name" and their vegetations (a field only for an operation that begins growth),
/// empty texts on a day without operations. At the last day a wrapping placement goes on at
/// day 0, another stops. The OR of the store results.
int SegSimDayPlaceOpNames(CSubObj* management, int count, int start, int days, int segment, bool wraps,
                          CAttr* opNames, CAttr* vegNames);

/// SEG_SIM_DAY_OP_NAMES and SEG_SIM_DAY_VEG_NAMES of a slope.
int FnSegSimDayOpNames(CAttr* trigger, CSubObj* slope);
/// SEG_BY_OP_DATE_STRINGS, SEG_BY_OP_OP_NAME and SEG_BY_OP_VEG_NAME: one row per operation of
/// each segment, in day order.
int FnSegByOpStrs(CAttr* trigger, CSubObj* slope);
/// The SEG_BY_OP_ subfactors: erosivity-weighted means over each operation's period.
int FnByOpCSubfactors(CAttr* trigger, CSubObj* slope);
/// The SURF_RES_OUTPUTS table: the by-operation texts and covers of the first segment of each
/// management layer; 1.
int FnSurfResOutputs(CAttr* trigger, CSubObj* outputs);
/// The RES_LAYER_OP_DATE_ values: each residue layer on the day before and the day of each
/// operation of the first management layer.
int FnResLayerOpDate(CAttr* trigger, CSubObj* slope);
/// The harvest periods of a management layer's sub-object, from the first segment of its layer.
int FnSlopeManHarvPeriod(CAttr* trigger, CSubObj* periods);
