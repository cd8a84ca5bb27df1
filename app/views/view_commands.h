// The attribute view's command table: saving, save-as, cloning, deleting, the fileset exports,
// applying one value to many files, the report print, the unformatted print and its preview,
// the edit and row commands handed to the focused visual, the view's picture on the clipboard and the
// insert of a control. The window operations the commands need (the clipboard, the save dialog,
// the printer, the picture) come through hooks the desktop installs.
#pragma once
#include <functional>
#include <string>

#include "app/views/layout_edit.h"  // CMD_INSERT_CONTROL
#include "platform/mfc/command_router.h"

class CAttrView;
class CVisualBase;

/// Command numbers of the view (menu 128).
enum ViewCommandId : unsigned {
    CMD_VIEW_CLOSE = 57602,
    CMD_VIEW_SAVE = 57603,
    CMD_VIEW_SAVE_AS = 57604,
    CMD_VIEW_CLONE = 3286,
    CMD_VIEW_DELETE = 5809,
    CMD_APPLY_TO_FILES = 5804,
    CMD_PRINT_REPORT = 5836,
    CMD_PRINT_UNFORMATTED = 57607,
    CMD_PRINT_PREVIEW = 57609,
    CMD_EXPORT_MANAGEMENT = 5841,
    CMD_EXPORT_LIVE = 5845,
    CMD_EXPORT_DB = 5846,
    CMD_SAVE_TO_REPORT = 5859,
    CMD_EXPORT_FILESET_FULL = 5860,
    CMD_EXPORT_FILESET_LIST = 5861,
    CMD_EDIT_CUT = 57635,
    CMD_EDIT_COPY = 57634,
    CMD_EDIT_PASTE = 57637,
    CMD_ROWS_INSERT_BEFORE = 5825,
    CMD_ROWS_INSERT_AFTER = 5826,
    CMD_ROWS_DELETE = 5827,
    CMD_VIEW_COPY_BITMAP = 1733,
};

/// The save dialog of a fileset export.
struct FilesetDialog {
    std::string folder, defaultExt, fileName, filter, title;
    /// The filter entry preselected and, on OK, the one chosen: 0 list, 1 full.
    int filterIndex = 0;
};

/// The window operations of the view's commands; a missing one does nothing (false, empty).
struct ViewCommandHooks {
    /// Whether the clipboard holds text.
    std::function<bool()> clipboardHasText;
    /// The fileset's save dialog: the chosen path, empty on Cancel.
    std::function<std::string(FilesetDialog&)> filesetDialog;
    /// The unformatted print of the view, to the printer or as a preview.
    std::function<void(CAttrView&, bool preview)> print;
    /// The view's picture onto the clipboard.
    std::function<void(CAttrView&)> copyBitmap;
    /// The insert of a control into the view's layout.
    std::function<void(CAttrView&)> insertControl;
};
void SetViewCommandHooks(ViewCommandHooks hooks);
const ViewCommandHooks& ViewCommandHooksInstalled();

/// Enters the view's commands and update handlers in its target.
void InstallViewCommands(CAttrView& view, RCmdTarget& target);

/// The visual the edit commands go to: the focused visual of the view, but the grid that holds
/// the selection in the view when the focus is on no visual or on a grid or table; a grid in a
/// table stands for its table; null when none.
CVisualBase* EditTargetOf(const CAttrView& view);
