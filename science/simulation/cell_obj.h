// The cell object: its start function (a cloned cell's links reset, the channel, downhill and
// management inputs brought to the cell's type) and the pointers and day lists a cell takes from
// its simulation, the simulation's control and its management set.
#pragma once

class CAttr;
class CSubObj;

int FnCellObj(CAttr* trigger, CSubObj* cell);
/// The links of a cell made as a copy of another: its type back to the catalog default, one
/// downhill and one uphill entry naming the next cell of the simulation's list (the first after
/// the last), never the cell itself, as positions counted from 1; no link (0 and "") in a
/// simulation of one cell. The OR of the change results.
int CellCloneLinksReset(CSubObj* cell);

/// -1 without a cell, its simulation pointer or the simulation.
int FnCellSimCntrlPtr(CAttr* trigger, CSubObj* cell);
/// -1 without a cell, its simulation pointer or the simulation; the null entry is not copied.
int FnCellClimatePtr(CAttr* trigger, CSubObj* cell);
/// Only a control stored in the database gives the cell its type.
int FnCellSimGeneralType(CAttr* trigger, CSubObj* cell);
/// A cell that is not ready holds the no value in every entry; a ready one the set's days.
int FnCellDayInSim(CAttr* trigger, CSubObj* cell);
int FnCellSimDayIndexStartMan(CAttr* trigger, CSubObj* cell);
