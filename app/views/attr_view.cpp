// The attribute view's window-free half.
#include "app/views/attr_view.h"

#include <algorithm>

#include "app/desktop_notify.h"
#include "app/dialogs/name_entry.h"
#include "app/table_factory.h"
#include "app/views/cmd_tabs.h"
#include "app/views/folder_tabs.h"
#include "app/views/table_base.h"
#include "app/views/unused_visual.h"
#include "app/views/visual_base.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/error_reports.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/core/command.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"
#include "framework/util/xml_codec.h"
#include "platform/message_box/message_box.h"

namespace {

// The views in the order they were made. The constructor adds a view and Detach takes it out;
// IsLive and ViewOf rely on that. As a static inside the function, the list exists as soon as it
// is first asked for.
std::vector<CAttrView*>& ViewList() {
    static std::vector<CAttrView*> views;
    return views;
}

int g_cascade = 0;
CAttr* g_currentAttr = nullptr;
CAttrView* g_lastActivated = nullptr;
// A clone of the modal object's state, from which OnModalCancel restores. There is one for the
// whole program, and it goes together with the core's modalObj.
CSubObj* g_modalBackup = nullptr;


std::string TypeTitle(const std::string& typeName) {
    return AppTitle(typeName, TITLE_GET);
}

/// The object is the modal object or lies inside it, both alive.
/// How a view closes its object: a modified file is offered for saving, with Cancel, which
/// keeps the view open (closing without asking would drop the changes).
constexpr int kCloseAsking = CV_ASK_MODIFIED | 0x2;

// Climbs the owner chain from the object until it meets the modal object. A null or dead object on
// either side gives false.
bool IsInsideModal(CSubObj* object, CSubObj* modal) {
    if (!object || !modal || !object->IsAlive() || !modal->IsAlive()) return false;
    if (object == modal) return true;
    for (CEntity* owner = object->GetOwner(); owner; owner = owner->GetOwner())
        if (owner == modal) return true;
    return false;
}

void DeleteModalBackup() {
    delete g_modalBackup;
    g_modalBackup = nullptr;
}

/// Whether any cell of the folder names a parameter or a table.
bool HoldsNames(const CFolder& folder) {
    for (int row = 0; row < folder.Rows(); ++row)
        for (int col = 0; col < folder.Cols(); ++col)
            if (!folder.IsCellEmpty(row, col)) return true;
    return false;
}

// Tells the two kinds of cell name apart: digits alone, such as "12", are the layout name of a
// table, while "12A" is taken as a parameter. An empty name is not a number.
bool IsTableNumber(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The control types a view shows as a one-parameter table.
bool IsTableKind(int kind) {
    return kind == VK_HOR_GRID || kind == VK_VERT_GRID || kind == VK_BUTTON || kind == VK_DRILL;
}

/// A dimension a table of the type may have: none, a number, a parameter of the type or of
/// the constants.
bool IsDimensionOfType(const std::string& dim, const std::string& type) {
    if (dim.empty() || IsTableNumber(dim)) return true;
    if (ParamBelongsToType(dim, type, nullptr)) return true;
    // Only the first object type of the listing is compared, so a parameter that has CONSTANTS
    // further down its list does not pass here.
    CListing* listing = AttrCatalog().Find(dim);
    return listing && !listing->objTypes.IsEmpty() && listing->objTypes[0] == "CONSTANTS";
}

/// Whether the attribute has a visual of this view made with the very preference.
bool HasVisualWithPref(const CAttr* attr, const CVisualPref* pref, const CAttrView* view) {
    const RArray<CVisualBase*>& visuals = attr->Referrers().visuals;
    for (int i = 0; i < visuals.GetSize(); ++i) {
        CVisualBase* visual = visuals[i];
        // Preferences are compared by address, so a visual made with an equal preference of
        // another folder does not count. IsLive comes first because the list may hold a pointer to
        // a visual that is gone.
        if (CVisualBase::IsLive(visual) && visual->GetView() == view && visual->GetVisualPref() == pref) return true;
    }
    return false;
}

/// The cell rectangle of a layout cell of that many cells, less the scroll position.
CellRect CellsRect(int row, int column, int rows, int columns, int scrollX, int scrollY) {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    const int left = metrics.ColumnX(column) - scrollX, top = metrics.RowY(row) - scrollY;
    // The border is added once for the whole block, not per cell: with cells 80 wide and a border
    // of 4, three columns make 3 * 80 + 4 = 244.
    return {left, top, left + columns * metrics.cellWidth + metrics.border,
            top + rows * metrics.lineHeight + metrics.border};
}

}  // namespace

std::string LogEncoded(const std::string& text) {
    // The codec hands back the text itself when nothing needs encoding.
    std::string out;
    const char* encoded = XMLEncodeInto(text.c_str(), &out, 2);
    return encoded ? std::string(encoded) : std::string();
}

bool IsModalObject(const CSubObj* object) {
    return object && object->IsModal();
}

CAttrView::CAttrView() {
    ViewList().push_back(this);
}

CAttrView::~CAttrView() {
    Detach();
}

void CAttrView::Detach() {
    // The destructor calls Detach again after an earlier explicit call; the flag turns that second
    // run into nothing.
    if (m_detached) return;
    m_detached = true;
    COrvixCore* core = OrvixCore();
    if (core) core->Commands().RemoveCommandsOfView(this);
    std::vector<CAttrView*>& views = ViewList();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (*it != this) continue;
        // A reverse iterator's base() is the element after it, so the iterator is advanced by one
        // first to make erase hit this very view.
        views.erase(std::next(it).base());
        break;
    }
    if (g_lastActivated == this) g_lastActivated = nullptr;
    ReleaseViewTables(this);
    m_tabOrder.clear();
    // Only the view that shows the modal object ends the modal state; any other view may close
    // without touching it or the backup.
    if (core && m_obj && core->modalObj == m_obj) {
        core->modalObj = nullptr;
        // A copy whose original went with its file (the program closing) may name owners that
        // are gone: it is let go of, not deleted.
        if (CSubObj::IsLive(m_obj))
            DeleteModalBackup();
        else
            g_modalBackup = nullptr;
    }
    if (CSubObj::IsLive(m_obj)) {
        m_obj->UpdateVisuals(this, 3);
        // The object may have been given to another view by now, and that link must stay.
        if (m_obj->GetView() == this) m_obj->SetView(nullptr);
    }
    DestroyVisuals(0);
    if (g_currentAttr == m_currentAttr) g_currentAttr = nullptr;
}

const std::vector<CAttrView*>& CAttrView::Views() {
    return ViewList();
}

// Compares addresses only and does not look into the pointer, so it may be asked about a view that
// has already been deleted.
bool CAttrView::IsLive(const void* view) {
    const std::vector<CAttrView*>& views = ViewList();
    return view && std::find(views.begin(), views.end(), view) != views.end();
}

// If several views share an object, the one made first is returned.
CAttrView* CAttrView::ViewOf(const CSubObj* object) {
    if (!object) return nullptr;
    for (CAttrView* view : ViewList())
        if (view->m_obj == object) return view;
    return nullptr;
}

// Gives 0, 10, 20 and so on up to 60, then starts at 0 again: after 50 the next is still 60, and
// after 60 it is 0.
int CAttrView::NextCascadeOffset() {
    const int offset = g_cascade;
    g_cascade = offset <= 50 ? offset + 10 : 0;
    return offset;
}

void CAttrView::ResetCascade() {
    g_cascade = 0;
}

CAttr* CAttrView::CurrentAttr() {
    return g_currentAttr;
}

void CAttrView::SetCurrentAttr(CAttr* attr) {
    g_currentAttr = attr;
}

CSubObj* CAttrView::ModalBackup() {
    return g_modalBackup;
}

// Links view and object both ways. Detach undoes the object's side, provided the object still
// names this view.
void CAttrView::SetObj(CSubObj* object) {
    m_obj = object;
    if (object) object->SetView(this);
}

std::string CAttrView::GetTitle() const {
    if (!CSubObj::IsLive(m_obj)) return {};
    CSubObj* file = m_obj->GetFile();
    std::string title = TypeTitle(file ? file->GetName() : m_obj->GetName()) + ":  ";
    if (m_obj != file) title += (m_obj->IsModal() ? TypeTitle(m_obj->GetName()) : m_obj->GetTitle()) + " of ";
    if (!file) return title;
    const std::string& name = file->GetFilename();
    // Only the part up to the first backslash is cut: "Data\Sub\a.txt" shows as "Sub\a.txt", and a
    // name without a backslash is shown whole.
    const size_t slash = name.find('\\');
    title += slash == std::string::npos ? name : name.substr(slash + 1);
    if (file->GetModified() != 0) title += "*";
    return title;
}

CObjectPref* CAttrView::GetObjectPrefs() {
    // The preference is looked up once by the object's type name and then kept. A null result is
    // not kept as an answer, so the next call looks again.
    if (m_prefs || !CSubObj::IsLive(m_obj)) return m_prefs;
    CPreferences* preferences = CurrentPreferences();
    if (preferences) m_prefs = preferences->GetObjectPref(m_obj->GetName().c_str());
    return m_prefs;
}

// Folder 0 is the general area above the tabs. The tabs show the folders from 1 on, which is why
// tab and folder indexes differ by one throughout this class.
CFolder* CAttrView::GetFirstFolder() {
    CObjectPref* prefs = GetObjectPrefs();
    return prefs && !prefs->folders.empty() ? prefs->folders.front().get() : nullptr;
}

CFolder* CAttrView::GetCurrentFolder() {
    CObjectPref* prefs = GetObjectPrefs();
    if (!prefs || prefs->folders.size() < 2) return nullptr;
    // An unknown or empty folder name falls back to the first tab, and the name is stored so that
    // later calls agree. Null comes back only when there are no tabs.
    const int index = prefs->FindFolderIndex(m_folderName);
    if (index >= 0) return prefs->folders[index].get();
    m_folderName = prefs->folders[1]->name;
    return prefs->folders[1].get();
}

int CAttrView::GeneralAreaLines() {
    CFolder* general = GetFirstFolder();
    // The extra line is the gap between the general rows and what follows; CalcLayoutSize adds the
    // same line to the height when there are tabs.
    return general ? general->Rows() + 1 : 0;
}

bool CAttrView::HasTabs() {
    CObjectPref* prefs = GetObjectPrefs();
    return prefs && prefs->folders.size() > 1;
}

// Turns a row of a folder into a row of the whole layout. With 4 general rows and 2 tab lines, row
// 3 of a tab's folder is layout row 3 + 5 + 2 = 10. FolderAtPoint goes the other way with the same
// sum.
int CAttrView::LayoutRowOf(const CFolder* folder, int row) {
    if (HasTabs() && folder != GetFirstFolder()) return row + GeneralAreaLines() + TabLines();
    return row;
}

CFolder* CAttrView::FolderAtPoint(int x, int y, int& row, int& col) {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    row = std::max(0, metrics.RowAt(y));
    col = std::max(0, metrics.ColumnAt(x));
    const int below = GeneralAreaLines() + TabLines();
    if (HasTabs() && row >= below) {
        row -= below;
        return GetCurrentFolder();
    }
    // A point on the gap or the tab strip also ends here, with a row at or past the end of the
    // general folder's rows.
    return GetFirstFolder();
}

void CAttrView::InvalidateView() {
    // Only marks the view. The rebuild waits for PaintStep, so several calls before the next paint
    // cost a single rebuild.
    m_flags |= VIEW_REBUILD;
    InvalidateWindow();
}

void CAttrView::PaintStep() {
    if (NeedsRebuild()) ShuffleGrids();
}

// Rebuilds the layout in a fixed order: parameters resolved, old placeholders destroyed, general
// area placed, size worked out, tab folder placed, tables moved, final size applied. Tables
// already in m_tables survive and are used again; the placeholders are made anew.
void CAttrView::ShuffleGrids() {
    COrvixCore* core = OrvixCore();
    if (!core || !IsWindowShown()) return;
    CEngine& engine = core->Engine();
    // All the early returns up to here leave VIEW_REBUILD set, so a view that is hidden or met a
    // busy engine is rebuilt at a later paint.
    if (engine.IsLocked() || engine.GetCurrentCalcFn()) return;
    CEngineUpdateLock lock(&engine);
    // A stored name may belong to a folder that was renamed or removed. It is put right before
    // SyncTabs, which selects the tab by this name.
    if (CObjectPref* prefs = GetObjectPrefs(); prefs && prefs->FindFolderIndex(m_folderName) < 0)
        m_folderName = prefs->folders.size() > 1 ? prefs->folders[1]->name : std::string();
    SyncTabs();
    try {
        // Resolving comes before anything is destroyed, so when it throws, the visuals of the last
        // layout are still there.
        ResolveShown();
    } catch (const CException& error) {
        ReportLayoutFailure(ExceptionText(error));
        return;
    } catch (const std::exception& error) {
        ReportLayoutFailure(error.what());
        return;
    } catch (...) {
        ReportLayoutFailure("UNKNOWN");
        return;
    }
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    m_layoutWidth = 3 * metrics.cellWidth;
    m_layoutHeight = 20;
    if (CSubObj::IsLive(m_obj)) m_obj->UpdateVisuals(this, 4);
    DestroyVisuals(0);
    // The loop runs on a copy, so a change of m_tables while a table adjusts its size cannot upset
    // it.
    for (CTableBase* table : std::vector<CTableBase*>(m_tables)) table->AdjustSize(1);
    PlaceFolder(GetFirstFolder(), 0);
    // This first pass lays out the tab strip. TabLines() must have its real height before the
    // tab's folder is placed below it; the second pass then counts what was placed and applies the
    // size.
    CalcLayoutSize(false);
    if (HasTabs()) PlaceFolder(GetCurrentFolder(), GeneralAreaLines() + TabLines());
    // PlaceFolder leaves a table that already exists where it stands, so tables whose cell or
    // offset has changed are moved here.
    RepositionVisuals();
    CalcLayoutSize(true);
    if (IsModalObject(m_obj)) {
        RecordModal();
        PlaceModalButtons();
    }
    m_flags &= ~VIEW_REBUILD;
}

void CAttrView::ReportLayoutFailure(const std::string& cause) {
    // One layout that failed closes no file: every unsaved edit stays. The view stays unbuilt
    // until something marks it for a rebuild again, rather than failing at every paint.
    COrvixCore* core = OrvixCore();
    CObjectPref* prefs = GetObjectPrefs();
    const int folder = prefs ? prefs->FindFolderIndex(m_folderName) : -1;
    const std::string text = "Exception in ShuffleGrids();\nFolder # = " + std::to_string(folder) +
                             ";\ncause = " + cause;
    AppMessageBox(text.c_str(), nullptr, nullptr, MSG_SILENT);
    if (core) EngineStackDump(&core->Engine());
    AppMessageBox("ERR_ENGINE_SHUFFLE");
    if (core) core->Engine().ResetIfAllowed(ENGINE_RESET_DROP_TASKS | ENGINE_RESET_IF_RUNNING);
    m_flags &= ~VIEW_REBUILD;
}

void CAttrView::ResolveShown() {
    if (!CSubObj::IsLive(m_obj)) return;
    // Only the general folder and the current tab's folder are gathered, so parameters that appear
    // on other tabs alone are not asked for.
    RMapNameToValue<CVisualPref*> shown;
    if (CFolder* general = GetFirstFolder()) general->CollectVisualPrefs(shown);
    if (HasTabs())
        if (CFolder* current = GetCurrentFolder()) current->CollectVisualPrefs(shown);
    auto* file = dynamic_cast<CFileObj*>(m_obj->GetFile());
    if (file) file->CacheReferenced(nullptr, 0, 0);
    // The destructor repeats the call on every way out of this method, including an exception from
    // ResolveShownParams, which ShuffleGrids catches.
    struct EmptyAfter {
        CFileObj* file;
        ~EmptyAfter() {
            if (file) file->CacheReferenced(nullptr, 0, 0);
        }
    } emptyAfter{file};
    m_obj->ResolveShownParams(shown);
}

void CAttrView::PlaceFolder(CFolder* folder, int rowOffset) {
    if (!folder || !CSubObj::IsLive(m_obj)) return;
    m_handled.clear();
    for (int i = 0; i < folder->Rows(); ++i) {
        for (int j = 0; j < folder->Cols(); ++j) {
            const std::string name = folder->GetCellName(i, j);
            // The same name may fill several cells. Only the first one in reading order places it:
            // a name in cells (2, 0) and (2, 1) is placed once, at (2, 0).
            if (name.empty() || !m_handled.insert(name).second) continue;
            const int row = rowOffset + i;
            if (IsTableNumber(name)) {
                CTablePref* pref = folder->CheckTablePref(name);
                if (!pref) continue;
                // Folder and number must both match, because numbers are handed out by each folder
                // for itself. A match is only repainted; RepositionVisuals moves it later if
                // needed.
                auto same = std::find_if(m_tables.begin(), m_tables.end(), [&](CTableBase* table) {
                    return table->Folder() == folder && table->GetLayoutName() == name;
                });
                if (same != m_tables.end()) {
                    if ((*same)->HasWindow()) (*same)->InvalidateWindow(false);
                } else {
                    CreateTable(pref, row, j);
                }
                continue;
            }
            CVisualPref* pref = folder->FindVisualPref(name.c_str(), FVP_OWN);
            if (pref && m_obj->NeedToDisplayVisual(pref, name.c_str(), 0)) {
                CAttr* attr = m_obj->GetAttr(name.c_str(), GA_BOUND);
                // A placeholder left under this name would share the cell with the real visual, so
                // it goes first, even when no new visual is made because one with this preference
                // is still there.
                RemoveVisualOf(name);
                if (attr && !HasVisualWithPref(attr, pref, this)) CreateVisual(pref, attr, row, j);
                continue;
            }
            if (CAttr* param = GetParamEx(name.c_str(), m_obj, GA_CREATE | GA_BOUND)) {
                if (!FindPlaceholder(name)) CreateUnusedVisual(pref, param, row, j);
                continue;
            }
            // The name leads to no parameter at all. It is taken out of both the grid and the
            // preferences, so that the next layout does not meet it again.
            folder->RemoveName(name, std::string());
            folder->RemoveVisualPref(name);
            folder->Mark();
        }
    }
    m_handled.clear();
}

namespace {

/// A grid, button or drill-down preference as a one-parameter table of its folder, which
/// takes the preference's place in the grid; null for other kinds or without a folder.
CTablePref* ConvertVisualPrefToTable(CVisualPref* pref) {
    if (!pref || !IsTableKind(pref->CtrlType) || !pref->folder) return nullptr;
    CFolder& folder = *pref->folder;
    // The name is copied because the preference it belongs to is taken out of the folder below;
    // the caller must not use that preference after this call either.
    const std::string name = pref->name;
    const std::string key = StripRemoteNamePrefix(name.c_str());
    auto table = std::make_unique<CTablePref>(folder);
    // Only a vertical grid goes without the horizontal flag; buttons, drill-downs and horizontal
    // grids get it.
    table->Init(pref, name.c_str(), TPF_NEW | TPF_NO_HEADER | (pref->CtrlType == VK_VERT_GRID ? 0u : TPF_HORIZONTAL));
    if (CVisualPref* entry = table->FindPref(key.c_str())) entry->CtrlType = pref->CtrlType;
    if (!(pref->Flags & VPF_SINGLE) && table->HasDim0()) table->RemoveFlags(table->GetDim0().c_str(), VPF_SINGLE);
    const std::string number = folder.NextTableNumber();
    table->SetLayoutName(number);
    // The table preference is added before its number goes into the cell, so the grid does not
    // name a table that its folder cannot find.
    CTablePref* added = folder.AddTablePref(number, std::move(table));
    folder.RemoveName(name, number);
    folder.RemoveVisualPref(name);
    folder.Mark();
    return added;
}

}  // namespace

// A static inside the function, so a maker can register while the program loads, whatever the
// order in which the files are initialised.
static std::map<int, VisualMaker>& VisualMakers() {
    static std::map<int, VisualMaker> makers;
    return makers;
}

void RegisterVisualMaker(int kind, VisualMaker maker) {
    // A null maker takes the kind out again; CreateVisual then returns null for it, as for a kind
    // that was never registered.
    if (maker) VisualMakers()[kind] = maker;
    else VisualMakers().erase(kind);
}

CVisualBase* CAttrView::CreateVisual(CVisualPref* pref, CAttr* attr, int row, int column) {
    if (!pref || !attr) return nullptr;
    // Two ways lead on from here. Table kinds become a one-parameter table that lives in m_tables
    // and outlasts rebuilds; other kinds go to their registered maker, and the visual is kept as a
    // placeholder that the next rebuild destroys.
    if (!IsTableKind(pref->CtrlType)) {
        auto maker = VisualMakers().find(pref->CtrlType);
        if (maker == VisualMakers().end()) return nullptr;
        CVisualBase* visual = maker->second(*this, pref, attr, row, column);
        if (visual) AddPlaceholder(attr->GetName(), visual);
        return visual;
    }
    CTablePref* tablePref = ConvertVisualPrefToTable(pref);
    if (!tablePref) return nullptr;
    // The cells that held the parameter now hold this number. Marking it as handled makes the
    // running PlaceFolder loop pass over the cells it has yet to reach.
    m_handled.insert(tablePref->GetLayoutName());
    CTableBase* table = CreateTable(tablePref, row, column);
    if (table) table->AdjustSize(1);
    return table;
}

CTableBase* CAttrView::CreateTable(CTablePref* pref, int row, int column) {
    if (!pref) return nullptr;
    CTableBase* table = NewTable(*pref, this);
    if (!table) return nullptr;
    const std::string type = CSubObj::IsLive(m_obj) ? m_obj->GetName() : std::string();
    // Both dimensions must suit the object's type. If they do not, the table is dropped together
    // with its preference and its cells, so it is not tried again at the next layout.
    if (IsDimensionOfType(pref->GetDim0(), type) && IsDimensionOfType(pref->GetDim1(), type)) {
        // The table is listed before its window is made, so the view already knows it while the
        // window comes up.
        m_tables.push_back(table);
        table->CreateTableWnd(row, column, this);
        return table;
    }
    // Folder and name are taken out of the preference first, because RemoveTablePref may end the
    // preference they came from.
    CFolder& folder = pref->Folder();
    const std::string name = pref->GetLayoutName();
    delete table;
    folder.RemoveName(name, std::string());
    folder.RemoveTablePref(name);
    folder.Mark();
    return nullptr;
}

CVisualBase* CAttrView::CreateUnusedVisual(CVisualPref* pref, CAttr* attr, int row, int column) {
    if (!attr) return nullptr;
    const int rows = pref ? pref->RowsRes : 1, columns = pref ? pref->ColsRes : 3;
    int scrollX = 0, scrollY = 0;
    ScrollPosition(scrollX, scrollY);
    CUnusedVisual* visual = NewUnusedVisual();
    if (!visual) return nullptr;
    // Entered before Create, so that a failure can be cleaned up by RemoveVisualOf, which finds
    // the visual under its name and destroys it.
    m_placeholders[attr->GetName()] = visual;
    if (!visual->Create(attr, pref, CellsRect(row, column, rows, columns, scrollX, scrollY), row + 20 * column)) {
        RemoveVisualOf(attr->GetName());
        return nullptr;
    }
    // A negative table number means that the visual belongs to no tab-order group, and
    // GetTabOrderGroup must not be called with one.
    if (pref && pref->TableNum >= 0) GetTabOrderGroup(pref->TableNum).push_back(visual);
    visual->AdjustSize(0);
    return visual;
}

CUnusedVisual* CAttrView::NewUnusedVisual() {
    return new CUnusedVisual(this);
}

// Makes the groups up to the number as needed: asking for group 3 in an empty list creates groups
// 0 to 3. The groups are held by pointer, so a reference returned earlier stays good when the list
// grows. The number must be 0 or more.
CTabOrder& CAttrView::GetTabOrderGroup(int number) {
    while (static_cast<int>(m_tabOrder.size()) <= number) m_tabOrder.push_back(std::make_unique<CTabOrder>());
    return *m_tabOrder[number];
}

void CAttrView::RepositionVisuals() {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    int scrollX = 0, scrollY = 0;
    ScrollPosition(scrollX, scrollY);
    for (CTableBase* table : std::vector<CTableBase*>(m_tables)) {
        // A visual without a window is passed over; the ones after it still move.
        if (!table->HasWindow() || !table->Folder() || table->IsLargeTable()) continue;
        int row = -1, col = -1;
        table->Folder()->FindCell(table->GetLayoutName(), row, col);
        if (row < 0 || col < 0) continue;
        row = LayoutRowOf(table->Folder(), row);
        const int x = metrics.ColumnX(col) - scrollX, y = metrics.RowY(row) - scrollY;
        const CellRect rect = table->WindowRect();
        // A table already in place is left alone, which saves moving and repainting it.
        if (rect.left == x && rect.top == y) continue;
        table->MoveWindowTo(x, y);
        table->InvalidateWindow(false);
    }
}

// With cells of 80 by 20, 4 general rows of 5 columns, a tab folder of 10 rows by 6 columns and 2
// tab lines, the width is 6 * 80 + 4 = 484, if the grid's left edge needs no more. The height is
// 84 for the general area, plus 20 for the gap, 200 for the rows and 40 for the strip: 344.
void CAttrView::CalcLayoutSize(bool apply) {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    const int W = metrics.cellWidth, H = metrics.lineHeight;
    int width = 4, height = 4;
    if (CFolder* general = GetFirstFolder()) {
        const int rows = general->Rows(), cols = rows > 0 ? general->Cols() : 0;
        width = cols * W + 4;
        height = rows * H + 4;
    }
    // However small the folders are, room for three columns and two lines is kept; three columns
    // are also what the modal buttons take.
    width = std::max(width - 4, 3 * W) + 4;
    height = std::max(height, 2 * H + 4);
    const bool tabs = HasTabs();
    if (tabs) {
        height += H;
        CFolder* current = GetCurrentFolder();
        const int rows = current ? current->Rows() : 0;
        const int cols = current && rows > 0 ? current->Cols() : 0;
        width = std::max({width, cols * W + 4, metrics.gridLeft + 3 * W});
        height += std::max(rows * H, H);
    }
    // The strip is laid out at the width first: its rows give the lines it takes.
    PlaceTabStrip(tabs, width);
    if (tabs) height += TabLines() * H;
    // This space of a line and a half is what ModalButtonRects takes back from the bottom; the two
    // sums must stay the same.
    if (IsModalObject(m_obj)) height += H / 2 + H;
    m_layoutWidth = width;
    m_layoutHeight = height;
    if (apply) ApplyLayoutSize(width, height);
    PlaceModalButtons();
}

// With cells of 80 by 20 and a layout height of 374, the three buttons run from y 344 to 374, at x
// 0 to 80, 80 to 160 and 160 to 240.
void CAttrView::ModalButtonRects(int layoutHeight, CellRect rects[3]) {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    const int W = metrics.cellWidth, H = metrics.lineHeight;
    const int top = layoutHeight - (H / 2 + H);
    for (int i = 0; i < 3; ++i) rects[i] = {i * W, top, (i + 1) * W, layoutHeight};
}

void CAttrView::PlaceModalButtons() {
    if (!IsModalObject(m_obj)) return;
    CellRect rects[3];
    ModalButtonRects(m_layoutHeight, rects);
    PlaceButtons(rects);
}

// Takes away what belongs to tabs no longer shown. The current folder is read from m_folderName,
// so the caller must store the new tab's name first, as ChangeTab and OnAddTab do.
void CAttrView::DropOtherFolders() {
    CFolder* general = GetFirstFolder();
    CFolder* current = GetCurrentFolder();
    for (CTableBase* table : std::vector<CTableBase*>(m_tables)) {
        // Enlarged tables stay whichever folder they came from, as do the tables of the two
        // folders on show.
        if (table->IsLargeTable() || table->Folder() == general || table->Folder() == current) continue;
        // The table leaves the list before it is destroyed, so m_tables does not hold a dead
        // pointer in between.
        std::erase(m_tables, table);
        table->UnlinkAttrs();
        table->DestroyElement();
    }
    if (CSubObj::IsLive(m_obj)) {
        RArray<CAttr*> attrs;
        m_obj->Attrs().ForEach([&](const std::string&, CAttr* attr) {
            // Attributes owned by another object are left alone. Gathering first keeps the removal
            // of visuals outside the walk over the object's attributes.
            if (attr && attr->GetOwner() == m_obj) attrs.Add(attr);
        });
        for (CAttr* attr : attrs) attr->RemoveVisuals(this, 2);
    }
    DestroyVisuals(0);
}

void CAttrView::SetCurrentVisual(CAttr* attr, int column, int row) {
    m_currentAttr = attr;
    g_currentAttr = attr;
    if (!attr) return;
    // A negative column or row leaves that index as it is, so a caller can set just one of them.
    if (column >= 0) attr->SetCurIndex(column, 0, 0);
    if (row >= 0) attr->SetCurIndex(row, 1, 0);
}

void CAttrView::AddPlaceholder(const std::string& name, CVisualBase* visual) {
    // A name has at most one placeholder: the earlier one is destroyed, not merely overwritten.
    RemoveVisualOf(name);
    m_placeholders[name] = visual;
}

CVisualBase* CAttrView::FindPlaceholder(const std::string& name) const {
    auto it = m_placeholders.find(name);
    return it == m_placeholders.end() ? nullptr : it->second;
}

void CAttrView::RemoveVisualOf(const std::string& name) {
    auto it = m_placeholders.find(name);
    if (it == m_placeholders.end()) return;
    CVisualBase* visual = it->second;
    // The entry goes before the visual is destroyed, so a call back into the view meanwhile cannot
    // find the name again.
    m_placeholders.erase(it);
    for (auto& group : m_tabOrder) std::erase(*group, visual);
    if (CVisualBase::IsLive(visual)) visual->DestroyElement();
}

void CAttrView::DestroyVisuals(int) {
    std::map<std::string, CVisualBase*> placeholders;
    // The map is emptied in one step before the first visual is destroyed, so nothing that runs
    // during the destruction can change the map being walked.
    placeholders.swap(m_placeholders);
    for (auto& [name, visual] : placeholders) {
        // The tab-order groups forget a placeholder before it goes.
        for (auto& group : m_tabOrder) std::erase(*group, visual);
        if (CVisualBase::IsLive(visual)) visual->DestroyElement();
    }
}

// Only tells the user that a modal object is open elsewhere; it does not stop this view. A view of
// the modal object itself, or of something inside it, opens without the message.
void CAttrView::Create() {
    COrvixCore* core = OrvixCore();
    CSubObj* modal = core ? core->modalObj : nullptr;
    if (!modal || IsInsideModal(m_obj, modal)) return;
    CSubObj* owner = CSubObj::IsLive(modal) ? dynamic_cast<CSubObj*>(modal->GetOwner()) : nullptr;
    const std::string text = (owner ? owner->GetTitle() : std::string("NULL")) + " : " +
                             (CSubObj::IsLive(modal) ? modal->GetTitle() : std::string());
    AppMessageBox("MB_MODAL_VIEW_ALREADY_INFORM", text.c_str());
}

void CAttrView::InitialUpdate() {
    SetFrameTitle();
    const int offset = NextCascadeOffset();
    // The first view is placed at (0, 0), the second at (30, 20) and the third at (60, 40).
    PlaceFrame(3 * offset, 2 * offset, 640, 480);
    // The kept preference is dropped and looked up afresh, so that it fits the object the view has
    // by now.
    m_prefs = nullptr;
    GetObjectPrefs();
    InvalidateView();
    if (COrvixCore* core = OrvixCore(); core && CSubObj::IsLive(m_obj)) core->ActivateObj(m_obj);
}

void CAttrView::OnActivateView(bool activate, CAttrView* activated) {
    COrvixCore* core = OrvixCore();
    if (!core) return;
    // While a modal object is open, activating any view but its own raises the modal one instead,
    // and the activation is neither logged nor passed to the core.
    if (core->modalObj && activate && activated != ViewOf(core->modalObj)) {
        StartModalRaise();
        return;
    }
    if (!activate) return;
    // The first activation belongs to the opening of the view and is not logged. Later ones are,
    // unless this view was already the last one logged.
    if (!(m_flags & VIEW_ACTIVATED)) {
        m_flags |= VIEW_ACTIVATED;
    } else if (g_lastActivated != this) {
        g_lastActivated = this;
        CommandLogPrint("<user name='ActivateView' obj='" + LogEncoded(m_obj ? m_obj->GetTitle() : "") +
                        "'/>\n");
    }
    if (CSubObj::IsLive(m_obj)) core->ActivateObj(m_obj);
}

bool CAttrView::CloseView() {
    if (!CSubObj::IsLive(m_obj)) {
        DestroyFrame();
        return true;
    }
    TakeFocus();
    if (m_obj->GetView()) {
        // The list is gathered before anything is closed, because closing the attributes' own
        // views must not happen inside the walk over the attributes.
        RArray<CAttr*> attrs;
        m_obj->Attrs().ForEach([&](const std::string&, CAttr* attr) {
            if (attr) attrs.Add(attr);
        });
        for (CAttr* attr : attrs) attr->CloseViews();
    }
    CommandLogPrint("<user name='CloseView' obj='" + LogEncoded(m_obj->GetTitle()) + "'></user>\n");
    // The log line is written before this call because closing may take the object and this view
    // away; nothing of the view is used afterwards. False means that the user cancelled and the
    // view stays.
    return m_obj->CloseView(kCloseAsking) != IDCANCEL;
}

void CAttrView::DestroyFrame() {
    // The view deletes itself, so it must have been made with new, and no member may be used after
    // this call.
    delete this;
}

// The plain view does not scroll: both positions are 0 and the result is false, so the layout sums
// work without a window.
bool CAttrView::ScrollPosition(int& x, int& y) const {
    x = y = 0;
    return false;
}

void CAttrView::RecordModal() {
    COrvixCore* core = OrvixCore();
    // Each rebuild comes through here, but only the first one with no modal object recorded takes
    // the backup. Later rebuilds must not replace it, or Cancel would restore values already
    // edited.
    if (!core || !IsModalObject(m_obj) || core->modalObj) return;
    core->modalObj = m_obj;
    DeleteModalBackup();
    g_modalBackup = m_obj->Clone(nullptr);
}

// Runs the interlock function of the dialog's apply parameter, named after the type: a type "X"
// has "X_APPLY_PARAM". Two types have a name of their own, and OP_PROCESS_KILL_CROP runs its
// function on Apply but not on Okay.
void CAttrView::RunApplyParam(bool okay) {
    const std::string type = m_obj->GetName();
    if (okay && type == "OP_PROCESS_KILL_CROP") return;
    CAttr* param = nullptr;
    if (type == "ROTATION_BUILDER")
        param = GetParamEx("ROT_BUILD_APPLY", m_obj, GA_CREATE | GA_BOUND);
    else if (type == "BARRIER_MAN_SET_BUILD_OBJ")
        param = GetParamEx("BARRIER_MAN_SET_APPLY", m_obj, GA_CREATE | GA_BOUND);
    else
        param = m_obj->GetAttr((type + "_APPLY_PARAM").c_str(), GA_CREATE | GA_BOUND | GA_QUIET);
    if (param) param->RunInterlockFn();
}

void CAttrView::ConfirmModal() {
    m_obj->ConfirmModal();
    // The attribute that holds the object is reported as changed too, so that functions which
    // depend on it, and not on the object's own parameters, are also listed.
    if (CAttr* holder = m_obj->GetOwnerAttr(); holder && holder->IsAlive()) {
        holder->AddParamsDepFnsToList(0, 0);
        holder->Changed(0);
    }
}

// With closed false the element stays open, and what is logged next falls inside it; the caller
// must then write the closing "</user>" itself.
void CAttrView::LogModal(const char* name, bool closed) const {
    CommandLogPrint(std::string("<user name='") + name + "' obj='" + LogEncoded(m_obj->GetTitle()) + "'>" +
                    (closed ? "</user>\n" : ""));
}

void CAttrView::OnModalApply() {
    COrvixCore* core = OrvixCore();
    if (!core || !CSubObj::IsLive(m_obj)) return;
    RunApplyParam(false);
    LogModal("ModalApply", false);
    ConfirmModal();
    core->Engine().Run();
    CommandLogPrint("</user>\n");
    DeleteModalBackup();
    // The new backup is taken after the engine has run, so a later Cancel goes back to the applied
    // state and not to the one at opening.
    g_modalBackup = m_obj->Clone(nullptr);
}

void CAttrView::OnModalOkay() {
    if (!CSubObj::IsLive(m_obj)) return;
    RunApplyParam(true);
    LogModal("ModalOkay", false);
    ConfirmModal();
    CommandLogPrint("</user>\n");
    // Closing comes last because the view may be gone afterwards. The backup is not touched here;
    // Detach deletes it with the view.
    CloseView();
}

void CAttrView::OnModalCancel() {
    COrvixCore* core = OrvixCore();
    if (!core || !CSubObj::IsLive(m_obj)) return;
    LogModal("ModalCancel", true);
    // Without a backup there is nothing to restore, and Cancel just closes the view.
    if (CSubObj* backup = g_modalBackup) {
        // Lives to the end of this block: it spans the whole restoration and is let go before
        // CloseView.
        CEngineUpdateLock lock(&core->Engine());
        // The object's commands go first, since they refer to edits that are about to be taken
        // back.
        core->Commands().RemoveCommandsOf(m_obj);
        RArray<CAttr*> attrs;
        m_obj->Attrs().ForEach([&](const std::string&, CAttr* attr) {
            if (attr && attr->GetOwner() == m_obj) attrs.Add(attr);
        });
        for (CAttr* attr : attrs) {
            CAttr* saved = backup->GetAttr(attr->GetName().c_str(), GA_FIND_ONLY);
            // A parameter that the backup does not have, such as one created since, keeps its
            // present value.
            if (!saved) continue;
            attr->CopyFrom(saved, true);
            attr->AddParamsDepFnsToList(0, 0);
        }
        // The modified mark goes back as well, so that edits which were cancelled do not count as
        // changes when the view closes.
        if (m_obj->IsFile()) m_obj->SetModified(backup->GetModified());
        m_obj->RunObjFn();
    }
    CloseView();
}

bool CAttrView::OnCommand(unsigned id) {
    switch (id) {
        case CMD_MODAL_APPLY:
            OnModalApply();
            return true;
        case CMD_MODAL_CLOSE:
            OnModalOkay();
            return true;
        case CMD_MODAL_CANCEL:
            OnModalCancel();
            return true;
        case CMD_NEXT_TAB:
        case CMD_PREVIOUS_TAB:
            StepTab(id == CMD_NEXT_TAB);
            return true;
        case CMD_HIGHLIGHT_TAB:
        case CMD_ADD_TAB:
        case CMD_RENAME_TAB:
        case CMD_DELETE_TAB:
            return FolderTabs()->OnCommand(id);
        default:
            return false;
    }
}

int CAttrView::TabLines() {
    if (!HasTabs()) return 0;
    // Until the strip has been laid out and has a height, the fixed default stands in for it.
    return m_tabs && m_tabs->HeightInLines() > 0 ? m_tabs->HeightInLines() : kTabStripLines;
}

CFolderTabs* CAttrView::NewFolderTabs() {
    return new CFolderTabs(this);
}

CFolderTabs* CAttrView::FolderTabs() {
    if (!m_tabs) {
        // m_tabs must be set before ReinsertTabs, which calls FolderTabs() itself; otherwise the
        // two would call each other without end.
        m_tabs.reset(NewFolderTabs());
        ReinsertTabs();
    }
    return m_tabs.get();
}

void CAttrView::PlaceTabStrip(bool shown, int width) {
    if (shown)
        FolderTabs()->Resize(width);
    else if (m_tabs)
        m_tabs->HideStrip();
}

// Takes a folder index, which is the tab index plus one. Out of range the name is emptied, and
// GetCurrentFolder then falls back to the first tab.
void CAttrView::SetCurrentFolderIndex(int index) {
    CObjectPref* prefs = GetObjectPrefs();
    m_folderName = prefs && index >= 0 && index < static_cast<int>(prefs->folders.size())
                       ? prefs->folders[index]->name
                       : std::string();
}

void CAttrView::ReinsertTabs() {
    CFolderTabs* tabs = FolderTabs();
    tabs->DeleteAllItems();
    if (CObjectPref* prefs = GetObjectPrefs())
        for (size_t i = 1; i < prefs->folders.size(); ++i)
            if (!tabs->InsertItem(AppTitle(prefs->folders[i]->name, TITLE_GET)))
                AppMessageBox("ERR_TAB_INSERT_FAILED");
    tabs->SetResizeFlag();
}

void CAttrView::SyncTabs() {
    CObjectPref* prefs = GetObjectPrefs();
    if (!prefs) return;
    CFolderTabs* tabs = FolderTabs();
    // Three folders match two items, since the general folder has no tab. The strip is filled
    // again only when the number or a title differs, so an unchanged strip keeps its items.
    bool same = tabs->GetItemCount() + 1 == static_cast<int>(prefs->folders.size());
    for (size_t i = 1; same && i < prefs->folders.size(); ++i)
        same = tabs->GetItemText(static_cast<int>(i) - 1) == AppTitle(prefs->folders[i]->name, TITLE_GET);
    if (!same) ReinsertTabs();
    const int current = prefs->FindFolderIndex(m_folderName);
    if (current >= 1 && tabs->GetCurSel() != current - 1) tabs->SetCurSel(current - 1);
    // The template's highlighting may have changed.
    tabs->Redraw();
}

int CAttrView::ChangeTab(int index, bool asCommand) {
    if (index < 0) return 0;
    CObjectPref* prefs = GetObjectPrefs();
    if (asCommand) {
        COrvixCore* core = OrvixCore();
        if (!core) return 0;
        CFolder* current = GetCurrentFolder();
        const std::string newKey =
            prefs && index + 1 < static_cast<int>(prefs->folders.size()) ? prefs->folders[index + 1]->name : "";
        // As a command nothing is switched here: the old and new folder names go to the command
        // list, and its answer is returned as 1 or 0. An index without a folder is passed on as an
        // empty name.
        return core->Commands().Execute(new CCmdChangeTab(this, current ? current->name : "", newKey)) ? 1 : 0;
    }
    FolderTabs()->SetCurSel(index);
    // The name is stored before DropOtherFolders, which keeps the tables of the folder named by it
    // and destroys the rest.
    SetCurrentFolderIndex(index + 1);
    DropOtherFolders();
    InvalidateView();
    return 1;
}

void CAttrView::OnTabSelChange() {
    CObjectPref* prefs = GetObjectPrefs();
    CFolderTabs* tabs = FolderTabs();
    if (!prefs) return;
    const std::string text = tabs->GetItemText(tabs->GetCurSel());
    int index = prefs->FindFolder(text);
    // The text is looked for as a title first and then as a folder name. If neither is found, the
    // index passed on is negative and ChangeTab does nothing.
    if (index < 0) index = prefs->FindFolderIndex(text);
    ChangeTab(index - 1, true);
}

void CAttrView::StepTab(bool forward) {
    // Without tabs there is no folder to switch to: nothing happens.
    CFolderTabs* tabs = FolderTabs();
    const int count = tabs->GetItemCount();
    if (!HasTabs() || count == 0) return;
    const int selected = tabs->GetCurSel();
    // Goes round at both ends: of three tabs, forward from the last gives the first, and backward
    // from the first gives the last. With none selected, forward starts at the first and backward
    // at the last.
    int next = 0;
    if (forward)
        next = selected < 0 || selected + 1 >= count ? 0 : selected + 1;
    else
        next = selected <= 0 ? count - 1 : selected - 1;
    ChangeTab(next, true);
}

void CAttrView::OnHighlightTab() {
    CPreferences* preferences = CurrentPreferences();
    if (!preferences) return;
    preferences->highlightTab = !preferences->highlightTab;
    preferences->modified = true;
    // The switch belongs to the shared preferences and not to this view, so all views are
    // refreshed.
    DesktopRefreshViews();
}

void CAttrView::OnAddTab() {
    CFolderTabs* tabs = FolderTabs();
    CObjectPref* prefs = GetObjectPrefs();
    if (!prefs) return;
    // The tab whose menu was opened counts before the selected one; a negative MenuTab() means
    // that there is none.
    const int position = tabs->MenuTab() >= 0 ? tabs->MenuTab() : tabs->GetCurSel();
    const char* title = DialogEnterName(nullptr, nullptr, nullptr);
    if (!title || !*title) return;
    CFolder* folder = prefs->NewFolder(position + 1, title);
    if (!folder) return;
    // The folder's own name is used from here on, not the title just typed; the two may differ.
    const std::string name = folder->name;
    ReinsertTabs();
    m_folderName = name;
    tabs->SetCurSel(prefs->FindFolderIndex(name) - 1);
    DropOtherFolders();
    DesktopRefreshViews();
}

void CAttrView::OnRenameTab() {
    CFolderTabs* tabs = FolderTabs();
    CObjectPref* prefs = GetObjectPrefs();
    const int tab = tabs->MenuTab();
    if (!prefs || tab < 0 || tab + 1 >= static_cast<int>(prefs->folders.size())) return;
    const std::string oldTitle = tabs->GetItemText(tab);
    const std::string oldName = prefs->folders[tab + 1]->name;
    const std::string prompt = TitlesFormat("DLG_STR_RENAME_TAB_PROMPT", oldName.c_str(), oldTitle.c_str());
    const char* answer = DialogEnterName(oldTitle.c_str(), prompt.c_str(), "DLG_STR_RENAME_TAB_TITLE");
    if (!answer || !*answer) return;
    std::string newTitle = answer, newName;
    // An answer such as "KEY=CROPS" changes the folder's name to "CROPS" and leaves the title as
    // it was; any other answer is a new title.
    if (newTitle.rfind("KEY=", 0) == 0) {
        newName = newTitle.substr(4);
        newTitle.clear();
    }
    const std::string type = CSubObj::IsLive(m_obj) ? m_obj->GetName() : std::string();
    COrvixCore* core = OrvixCore();
    if (!core || type.empty() || (newTitle.empty() && oldTitle.empty())) return;
    // An empty new title or name keeps the old one: only a real change makes a command.
    const bool titleChanges = !newTitle.empty() && newTitle != oldTitle;
    const bool nameChanges = !newName.empty() && newName != oldName;
    if (!titleChanges && !nameChanges) return;
    core->Commands().Execute(new CCmdRenameTab(type, oldTitle, newTitle, oldName, newName));
}

void CAttrView::OnDeleteTab() {
    CFolderTabs* tabs = FolderTabs();
    CObjectPref* prefs = GetObjectPrefs();
    const int menuTab = tabs->MenuTab();
    if (!prefs || menuTab < 0) return;
    int selected = tabs->GetCurSel();
    const std::string title = tabs->GetItemText(menuTab);
    const int index = prefs->FindFolder(title);
    CFolder* folder = index >= 0 ? prefs->folders[index].get() : nullptr;
    bool removed = false;
    if (folder) {
        if (CSubObj::IsLive(m_obj)) {
            CSubObj* file = m_obj->GetFile();
            (file ? file : m_obj)->UpdateVisuals(folder, 1);
        }
        // A folder without names is removed without a question; otherwise any answer but Yes keeps
        // it.
        const bool ask = HoldsNames(*folder);
        if (!ask || AppMessageBox("QST_TAB_DELETE_CONTENTS", title.c_str(), nullptr, 0, MB_YESNO) == IDYES)
            removed = prefs->RemoveFolder(folder);
        if (removed) prefs->Mark();
    }
    ReinsertTabs();
    // Tabs after the removed one move down by one. With tab 2 selected, removing tab 0 makes the
    // selection 1; removing the selected tab selects the one before it.
    if (removed && menuTab <= selected) --selected;
    // The selected first tab gone: the new first tab, when one remains, is selected.
    if (selected < 0 && tabs->GetItemCount() > 0) selected = 0;
    tabs->SetMenuTab(-1);
    tabs->SetCurSel(selected);
    SetCurrentFolderIndex(tabs->GetCurSel() + 1);
    DesktopRefreshViews();
}

// Both indexes are tabs, so each is shifted by one past the general folder, which stays first.
// With tabs A, B, C, moving from 0 to 2 gives B, C, A: the target is the place the tab has
// afterwards.
void CAttrView::MoveTab(int from, int to) {
    CObjectPref* prefs = GetObjectPrefs();
    const int count = prefs ? static_cast<int>(prefs->folders.size()) : 0;
    if (from < 0 || to < 0 || from == to || from + 1 >= count || to + 1 >= count) return;
    // The folder is moved out before its empty slot is erased, so the object itself lives on at
    // the same address and pointers to it remain good.
    std::unique_ptr<CFolder> folder = std::move(prefs->folders[from + 1]);
    prefs->folders.erase(prefs->folders.begin() + from + 1);
    prefs->folders.insert(prefs->folders.begin() + to + 1, std::move(folder));
    prefs->Mark();
    ReinsertTabs();
    // The tab shown before the move keeps its selection until the switch.
    const int shown = prefs->FindFolderIndex(m_folderName);
    FolderTabs()->SetCurSel(shown - 1);
    ChangeTab(to, true);
    SetCurrentFolderIndex(to + 1);
    DesktopRefreshViews();
}
