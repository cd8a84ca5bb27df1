// Layout editing in an attribute view, without windows: the view's own context menu (the tab
// commands while the view has no tabs, then Insert control and Copy bitmap), the insert
// command that places a parameter as a new table or visual at a folder cell, and the drop of a
// dragged visual into a free area or into a table that accepts its parameter. Every change
// marks the template and has the view rebuilt.
#pragma once
#include <string>

class CAttrView;
class CFolder;
class CMenu;

/// Commands of the view's own context menu.
enum LayoutEditCommand : unsigned {
    CMD_INSERT_CONTROL = 1093,
    CMD_TABS_MENU = 1757,
};

/// The control type of the insert chooser that asks for a table.
inline constexpr int kInsertTable = 2048;
/// The flags of an inserted table: first dimension and second dimension shown, title bar.
inline constexpr unsigned kInsertedTableFlags = 14;

/// A grid cell of one of a view's folders.
struct LayoutCell {
    CFolder* folder = nullptr;
    int row = 0;
    int col = 0;
};

/// The cell under a point in layout coordinates (client plus scroll).
LayoutCell LayoutCellAt(CAttrView& view, int x, int y);

/// The view's context menu: without tabs the Tabs submenu and a separator first; then Insert
/// control and Copy bitmap through the view's menu handler.
void FillViewMenu(CAttrView& view, CMenu& menu);

/// The insert chooser: the object type in; the chosen parameter (a remote-name chain) and
/// control type out; false when cancelled.
using InsertControlChooser = bool (*)(const std::string& objectType, std::string& name, int& controlType);
/// Installs the chooser (the desktop does at start-up); null removes it.
void SetInsertControlChooser(InsertControlChooser chooser);

/// Command 1093 at the context cell: nothing under automation or without a chooser; the
/// chooser's answer is inserted.
void OnInsertControl(CAttrView& view, const LayoutCell& at);

/// Places the parameter at the cell: a table (control type 2048) at the cell or the next free
/// one, any other type as a visual at the first cell from there whose area is free. False,
/// changing nothing, for a parameter the catalog does not list, a cell outside the view's
/// folders or a place beyond the grid's bounds.
bool InsertControl(CAttrView& view, const LayoutCell& at, const std::string& name, int controlType);

/// What a drop did.
enum class DropResult { kMoved, kIntoTable, kNone };

/// The drop of the dragged visual of the name from the source folder at the target cell: the
/// visual moves when the area of its size there is free for it, joins a table of that cell
/// that accepts the parameter, or nothing changes. The view is rebuilt in every case.
DropResult DropVisual(CAttrView& view, CFolder* source, const std::string& name, const LayoutCell& target);
