// The factory of the tables that views lay out and of the frames that show a table or a grid
// enlarged: the desktop's own table windows register themselves when the program loads, start-up
// installs them once (InitTavlo), and a view asks for each table preference of a folder.
#pragma once

class CGrid;
class CTablePref;
class CTableBase;
class CTableFrameBase;

/// Makes the table of a preference for a view; null when none is made.
using NewTableFn = CTableBase* (*)(CTablePref& preference, void* view);
/// Makes the frame of a table or a grid; null when none is made.
using NewFrameFn = CTableFrameBase* (*)(CTableBase* table, CGrid* grid);

/// The table windows announce their factories; InitTavlo installs them.
void RegisterTableLibrary(NewTableFn tables, NewFrameFn frames);
/// Installs the registered factories; once at start-up, before any view exists.
void InitTavlo();
/// The installed table factory; null before InitTavlo.
NewTableFn TableFactory();
/// The factory's table for the preference; null without a factory or when none is made.
CTableBase* NewTable(CTablePref& preference, void* view);
