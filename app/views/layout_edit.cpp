// Layout editing in an attribute view: the view's menu, inserting controls and dropping
// dragged visuals.
#include "app/views/layout_edit.h"

#include <algorithm>
#include <memory>

#include "app/desktop_notify.h"
#include "app/views/attr_view.h"
#include "app/views/folder_tabs.h"
#include "app/views/visual_base.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/menu.h"
#include "framework/catalog/param_access.h"
#include "framework/core/folder.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"

namespace {

InsertControlChooser g_chooser = nullptr;

/// The size of a new visual of a control type: header cells, view rows, view columns.
struct NewVisualSize {
    int headerSize, viewRows, viewCols;
};

NewVisualSize SizeOfNewVisual(int controlType) {
    switch (controlType) {
        case VK_MEMO:
            return {2, 4, 4};
        case VK_STATIC:
            return {3, 1, 3};
        case VK_VERT_GRID:
            return {3, 1, 1};
        default:
            return {2, 1, 1};
    }
}

/// Whether the folder belongs to the view's object preferences.
bool IsFolderOf(CAttrView& view, const CFolder* folder) {
    CObjectPref* prefs = folder ? view.GetObjectPrefs() : nullptr;
    if (!prefs) return false;
    return std::any_of(prefs->folders.begin(), prefs->folders.end(),
                       [folder](const std::unique_ptr<CFolder>& own) { return own.get() == folder; });
}

/// A table's key in a folder's cells: digits only.
bool IsTableKey(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The user title of an inserted table: the parameter's title and its dimensions' names.
std::string InsertedTableTitle(const std::string& name, const CTablePref& table) {
    std::string title = AppTitle(name, TITLE_GET) + " (" + table.GetDim0();
    if (table.HasDim1()) title += ", " + table.GetDim1();
    return title + ")";
}

bool InsertTable(CFolder& folder, const std::string& name, const CListing& listing, int row, int col) {
    if (!folder.IsCellEmpty(row, col)) folder.FindFreeCell(row, col);
    // No free cell from there on: the table goes right of the grid rather than over a name.
    if (!folder.IsCellEmpty(row, col)) col = folder.Cols();
    const ListingView& view = listing.layout.defaultView;
    CTablePref* table = folder.NewTablePref(row, col, view.viewRows, view.viewCols, view.headerSize, kInsertedTableFlags);
    if (!table) return false;
    CPreferences* preferences = folder.Template();
    const int digits = preferences ? preferences->GetParamDigits(name.c_str()) : 2;
    if (preferences && digits == 0) preferences->GetParamPref(name.c_str())->digits = 2;
    table->InsertParam(table->GetNumParams(), name.c_str(), digits, 1, 0);
    const std::string key = "TABLE:" + name;
    table->SetTitleName(key);
    if (table->HasDim0()) {
        if (MessageHost* host = MessageAppHost(); host && host->titles)
            host->titles->User().Store(key, InsertedTableTitle(name, *table));
    }
    // A listing no layout has placed yet has an empty default view: its table holds no cell
    // until it is given its size here.
    const std::string& number = table->GetLayoutName();
    int tableRow = -1, tableCol = -1;
    folder.FindCell(number, tableRow, tableCol);
    if (tableRow >= 0)
        folder.PlaceName(number, tableRow, tableCol, table->CalcFolderRows(), table->CalcFolderCols(), true);
    else
        folder.SetArea(number, row, col, table->CalcFolderRows(), table->CalcFolderCols());
    folder.Mark();
    DesktopRefreshViews();
    return true;
}

bool IsShownAsTable(int controlType) {
    return controlType == VK_HOR_GRID || controlType == VK_VERT_GRID || controlType == VK_BUTTON ||
           controlType == VK_DRILL;
}

/// A grid, button or drill-down becomes its one-parameter table at once: the view makes the
/// visual of the preference, which turns it into the table.
void ShowAsTable(CAttrView& view, CFolder& folder, CVisualPref& pref, int row, int col) {
    CSubObj* object = view.GetObj();
    CAttr* attr = CSubObj::IsLive(object) ? GetParamEx(pref.name.c_str(), object, GA_CREATE | GA_BOUND) : nullptr;
    if (attr) view.CreateVisual(&pref, attr, view.LayoutRowOf(&folder, row), col);
}

bool InsertVisual(CAttrView& view, CFolder& folder, const std::string& name, int controlType, int row, int col) {
    CVisualPref* pref = folder.FindVisualPref(name.c_str(), FVP_OWN);
    const bool made = pref == nullptr;
    if (made) {
        const NewVisualSize size = SizeOfNewVisual(controlType);
        auto visual = std::make_unique<CVisualPref>(&folder);
        visual->Set(controlType, name, 2, size.headerSize, size.viewRows, size.viewCols, 1, 0);
        pref = folder.SetVisualPref(name, std::move(visual), false);
    }
    // Every failed try moves one column right; past the grid's last column every area is free.
    const int tries = folder.Rows() * (folder.Cols() + 1) + 1;
    bool found = false;
    for (int i = 0; i < tries && !found; ++i) {
        folder.FindFreeCell(row, col);
        found = folder.IsAreaFree(name, row, col, pref->RowsRes, pref->ColsRes);
        if (!found) ++col;
    }
    // A name stands on one rectangle: a visual already placed leaves its former cells.
    const GridRect former = folder.Grid().NameRect(name);
    ++folder.MarkSuppression();
    if (found && former.row >= 0) folder.RemoveName(name, std::string());
    const bool placed = found && folder.PlaceVisual(name, row, col);
    if (!placed) {
        // Everything goes back: the former cells, and no trace of a preference made for the try.
        if (former.row >= 0) folder.SetArea(name, former.row, former.col, former.height, former.width);
        if (made) folder.RemoveVisualPref(name);
    }
    --folder.MarkSuppression();
    if (!placed) return false;
    folder.Mark();
    if (IsShownAsTable(pref->CtrlType)) ShowAsTable(view, folder, *pref, row, col);
    view.InvalidateView();
    return true;
}

/// The visual's preference leaves the source for the target's area at the cell; false, with
/// everything back in its place and no mark raised, when the target's grid cannot hold it.
bool MoveVisual(CFolder& source, const std::string& name, CFolder& target, int row, int col) {
    const GridRect former = source.Grid().NameRect(name);
    ++source.MarkSuppression();
    ++target.MarkSuppression();
    std::unique_ptr<CVisualPref> pref = source.RemoveVisualPref(name);
    source.RemoveName(name, std::string());
    const int height = pref->RowsRes, width = pref->ColsRes;
    pref->folder = &target;
    target.SetVisualPref(name, std::move(pref), false);
    const bool moved = target.SetArea(name, row, col, height, width);
    if (!moved) {
        std::unique_ptr<CVisualPref> back = target.RemoveVisualPref(name);
        back->folder = &source;
        source.SetVisualPref(name, std::move(back), false);
        if (former.row >= 0) source.SetArea(name, former.row, former.col, former.height, former.width);
    }
    --target.MarkSuppression();
    --source.MarkSuppression();
    if (moved) {
        source.Mark();
        target.Mark();
    }
    return moved;
}

/// The parameter joins the table whose key the target cell holds, when the table accepts it.
bool JoinTable(CFolder& source, const std::string& name, const CVisualPref& pref, CFolder& target, int row, int col) {
    const std::string key = target.GetCellName(row, col);
    if (!IsTableKey(key)) return false;
    CTablePref* table = target.CheckTablePref(key);
    if (!table || !table->IsValidParameter(name.c_str())) return false;
    CPreferences* preferences = target.Template();
    const int digits = preferences ? preferences->GetParamDigits(name.c_str()) : 2;
    table->AppendParam(name.c_str(), digits, pref.ColWidth, pref.Flags);
    source.RemoveVisualPref(name);
    source.RemoveName(name, std::string());
    source.Mark();
    int tableRow = -1, tableCol = -1;
    target.FindCell(key, tableRow, tableCol);
    if (tableRow >= 0) target.SetArea(key, tableRow, tableCol, table->CalcFolderRows(), table->CalcFolderCols());
    target.Mark();
    return true;
}

}  // namespace

LayoutCell LayoutCellAt(CAttrView& view, int x, int y) {
    LayoutCell cell;
    cell.folder = view.FolderAtPoint(x, y, cell.row, cell.col);
    return cell;
}

void FillViewMenu(CAttrView& view, CMenu& menu) {
    if (!view.HasTabs()) {
        auto tabs = std::make_unique<CMenu>();
        if (CFolderTabs* strip = view.FolderTabs()) strip->BuildTabMenu(*tabs);
        menu.AppendPopup(std::move(tabs), TitlesFromUINT(CMD_TABS_MENU, 0), 0);
        view.MenuItem(CMD_SEPARATOR, menu, nullptr, nullptr);
    }
    view.MenuItem(CMD_INSERT_CONTROL, menu, nullptr, nullptr);
    view.MenuItem(CMD_COPY_BITMAP, menu, nullptr, nullptr);
}

void SetInsertControlChooser(InsertControlChooser chooser) {
    g_chooser = chooser;
}

void OnInsertControl(CAttrView& view, const LayoutCell& at) {
    COrvixCore* core = OrvixCore();
    if (!core || core->LaunchedByAutomation() || !g_chooser) return;
    CSubObj* object = view.GetObj();
    if (!CSubObj::IsLive(object)) return;
    std::string name;
    int controlType = 0;
    if (!g_chooser(object->GetName(), name, controlType)) return;
    InsertControl(view, at, name, controlType);
}

bool InsertControl(CAttrView& view, const LayoutCell& at, const std::string& name, int controlType) {
    if (!IsFolderOf(view, at.folder) || name.empty()) return false;
    CListing* listing = AttrCatalog().Find(name);
    if (!listing) return false;
    if (controlType == kInsertTable) return InsertTable(*at.folder, name, *listing, at.row, at.col);
    return InsertVisual(view, *at.folder, name, controlType, at.row, at.col);
}

DropResult DropVisual(CAttrView& view, CFolder* source, const std::string& name, const LayoutCell& target) {
    DropResult result = DropResult::kNone;
    CVisualPref* pref =
        IsFolderOf(view, source) && !name.empty() ? source->FindVisualPref(name.c_str(), FVP_OWN) : nullptr;
    if (pref && IsFolderOf(view, target.folder)) {
        CFolder& into = *target.folder;
        if (into.IsAreaFree(name, target.row, target.col, pref->RowsRes, pref->ColsRes)) {
            if (MoveVisual(*source, name, into, target.row, target.col)) result = DropResult::kMoved;
        } else if (JoinTable(*source, name, *pref, into, target.row, target.col)) {
            result = DropResult::kIntoTable;
        }
    }
    view.InvalidateView();
    return result;
}
