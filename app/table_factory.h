// The factory of the tables that views lay out: the program's own table classes register it
// at start-up, and a view asks it for each table preference of a folder.
#pragma once

class CTablePref;
class CTableBase;

/// Makes the table of a preference for a view; null when none is made.
using NewTableFn = CTableBase* (*)(CTablePref& preference, void* view);

/// Registers the program's own table factory; once at start-up, before any view exists.
void InitTavlo();
/// The registered factory; null before InitTavlo.
NewTableFn TableFactory();
/// The factory's table for the preference; null without a factory or when none is made.
CTableBase* NewTable(CTablePref& preference, void* view);
