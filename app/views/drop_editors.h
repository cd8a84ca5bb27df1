// The window-free rules of the drop-down editors of cells: where an editor opens, what the
// choice list holds and selects, when a chosen text is stored, the calendar's date and the
// text a chosen day stores, the object tree's top entries and its folders read from the
// database, and the one store every editor makes.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/views/grid.h"

class CAttr;
class CDbSystem;

/// The editor's height below (or above) its cell.
inline constexpr int kDropHeight = 400;
/// Control numbers of the editors.
inline constexpr int kDropTreeId = 6000, kDropListId = 6001, kDropCalId = 6002, kDropMemoEditId = 10006;

/// The attribute a drop-down edits: a remote attribute's target; null without one.
CAttr* DropTarget(CAttr* attr);
/// The value kind of the resolved attribute's listing; 0 without one.
int DropValueKind(CAttr* attr);
/// The drop-down kind (1 list, 2 tree, 3 memo, 4 calendar; 0 none) of the resolved attribute.
int DropKindOf(CAttr* attr);

/// The editor's rectangle in the main window's client area (width and height) for a cell's
/// rectangle there: under the cell, 400 high and at least dropWidth wide; above the cell when
/// it would pass the bottom (ending at the cell's top for whole items of itemHeight); shifted
/// left at the right edge keeping its width.
CellRect DropEditorRect(const CellRect& cell, int clientWidth, int clientHeight, int dropWidth, int itemHeight);

/// Stores a chosen text as a user edit at the value index: 1 stored, -1 refused, 0 nothing.
int DropStore(CAttr* attr, const std::string& text, int index);
/// Whether a chosen text is stored: it differs from the source box's text when the editor
/// was made or from its current text.
inline bool DropTextChanged(const std::string& chosen, const std::string& atCreation, const std::string& current) {
    return chosen != atCreation || chosen != current;
}

/// The choice list of a list or sub-object reference for the shown text.
struct DropListFill {
    bool shown = false;              ///< false: one choice or none, nothing opens
    std::vector<std::string> items;  ///< titles of the choices
    std::vector<int> choices;        ///< each item's choice index; -1 for an added item
    int selected = -1;
};
DropListFill DropListItems(CAttr* attr, const std::string& text);

/// The calendar's shown date for the attribute's value at the index: calendar year (model
/// year + 2000), month and day; nothing without a date there.
struct DropDate {
    int year = 0, month = 0, day = 0;
};
std::optional<DropDate> DropCalDate(CAttr* attr, int index);
/// The text a chosen day stores ("month/day/year - 2000"); empty before 2000.
std::string DropCalText(const DropDate& date);
/// The calendar's range: 1 January 2000 to 1 January 2099.
inline constexpr DropDate kDropCalFirst{2000, 1, 1}, kDropCalLast{2099, 1, 1};

/// The object tree's flags for a pointer parameter: 1 the none entry, 2 the internal entry.
enum DropTreeFlag : int { DROP_TREE_NONE = 1, DROP_TREE_INTERNAL = 2 };
int DropTreeFlags(CAttr* attr);
/// "NAME:" for a tree serving an attribute, else empty.
std::string DropTreePrefix(CAttr* attr);
/// The title (lookup 0x473) of a key.
std::string DropTitle(const std::string& key);

/// One folder or object under a database node.
struct DropNodeEntry {
    std::string name;
    bool folder = false;
};
/// The folders and objects under the node of the path ("table\\folder..."), folders and
/// objects in the store's order; nothing when there is no such node.
std::optional<std::vector<DropNodeEntry>> DropNodeChildren(CDbSystem* db, const std::string& path);
/// Whether the node of the path is an object; false for a folder or no node.
bool DropNodeIsObject(CDbSystem* db, const std::string& path);
/// The core's open database; null without one.
CDbSystem* DropDatabase();
