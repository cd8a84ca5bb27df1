// The functions of a management's irrigation schedules: the read-only tables of the
// management's operations beside the entries, the application-depth clean-up, the rate and
// monthly tables kept to the management's vegetations, and the month rows and labels.
#pragma once

class CAttr;
class CSubObj;

/// The parameters of a read-only table of the owning management's operations beside a
/// schedule's entries: its numbered rows and its date, operation and vegetation columns.
struct IrrigOpTable {
    const char* rows;
    const char* dates;
    const char* operations;
    const char* vegetations;
};
/// Sizes the table's rows to the management's OP_DATE rows and numbers them; 1, or -1 without
/// the schedule's owner.
int IrrigOpTableRows(CSubObj* schedule, const IrrigOpTable& table);
/// Stores each row's OP_DATE day, OP_PTR and VEG_PTR texts; the OR of the stores, or -1
/// without the schedule's owner.
int IrrigOpTableBase(CSubObj* schedule, const IrrigOpTable& table);

/// The rows parameter of an operation table: one numbered row per OP_DATE row of the owning
/// management; 1, or -1 without the object or its management.
int FnIrrigDateDepthTableRows(CAttr* trigger, CSubObj* schedule);
int FnIrrigApplDepthTableRows(CAttr* trigger, CSubObj* schedule);
int FnIrrigApplRateTableRows(CAttr* trigger, CSubObj* schedule);
/// The date, operation and vegetation of each operation row; the OR of the stores, or -1
/// without the object or its management.
int FnIrrigDateDepthBaseTable(CAttr* trigger, CSubObj* schedule);
int FnIrrigApplDepthBaseTable(CAttr* trigger, CSubObj* schedule);
int FnIrrigApplRateBaseTable(CAttr* trigger, CSubObj* schedule);

/// The depth clean-up of MAN_IRRIG_BY_APPL_DEPTH_DEPTH; the OR of the stores.
int FnManIrrigByApplDepthDepth(CAttr* trigger, CSubObj* schedule);
/// The application rates, kept to the management's vegetation list: a change of the list sets
/// the table back to one row at the first operation date with rate 0, with a note; the first
/// calculation gives a first date still at its default the first operation date. The OR of the
/// stores; -1 when the owner is not a MANAGEMENT.
int FnIrrigByApplRateEntryTable(CAttr* trigger, CSubObj* schedule);
/// MAN_IRRIG_BY_MONTH_TABLE_ROWS: 12 numbered rows per year of the management; 0, or -1 when
/// the owner is not a MANAGEMENT.
int FnManIrrigByMonthTableRows(CAttr* trigger, CSubObj* schedule);
/// The month, vegetation and change texts of each month row; the OR of the stores, -1 without
/// a management.
int FnManIrrigByMonthTable(CAttr* trigger, CSubObj* schedule);
/// The monthly amounts, kept to the management's vegetation list: a change of the list sets
/// every amount to 0, with a note. The OR of the stores; -1 when the owner is not a MANAGEMENT.
int FnManIrrigByMonthAmount(CAttr* trigger, CSubObj* schedule);
