// The read-only table of a management's operation rows shown beside its by-season
// irrigation inputs.
#pragma once

class CAttr;
class CSubObj;

/// MAN_IRRIG_BY_SEASON_TABLE_ROWS: one labelled row per OP_DATE row of the owning management;
/// 1, or -1 without the object or its management.
int FnIrrigBySeasonTableRows(CAttr* trigger, CSubObj* season);
/// The date, operation and vegetation texts of each table row; the OR of the stores, or -1
/// without the object or its management.
int FnIrrigBySeasonBaseTable(CAttr* trigger, CSubObj* season);
