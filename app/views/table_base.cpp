// The window-free table, its title bar, frame and in-place rename, and the release of a
// view's tables and table frames.
#include "app/views/table_base.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "app/desktop_notify.h"
#include "app/views/attr_view.h"
#include "app/views/clipboard.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/table_pref.h"
#include "framework/core/visual_pref.h"
#include "framework/database/accesses.h"
#include "framework/util/disk_file.h"
#include "framework/util/message.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/titles.h"

namespace {

/// Title lookup of a table's title: user, program and session maps, the key when missing.
constexpr int kTableTitleLookup = 0x573;
/// GetParamEx flags of a dimension parameter, and the attribute look-ups of the links.
constexpr int kDimLookup = 3;
constexpr int kLinkLookup = 3;
// Used while the engine is locked, when LinkName looks attributes up but links none of them.
constexpr int kLinkLookupLocked = 4;
constexpr int kPointerLookup = 6;
/// InsertParam of an added parameter.
constexpr int kAddedDigits = 2;

// Only the first character is tested, so "" and "3" pass while a parameter name does not.
// GetDimAttr uses this to tell a fixed size from a dimension named by another parameter.
bool IsNumberOrNone(const std::string& text) {
    return text.empty() || std::isdigit(static_cast<unsigned char>(text[0]));
}

// A title the lookup does not have comes back as the key itself, so callers always have something
// to show for a non-empty key.
std::string Translate(const std::string& key) {
    const std::string title = AppTitle(key, kTableTitleLookup);
    return title.empty() ? key : title;
}

}  // namespace

// ---- The view's lists ----

void ReleaseViewTables(CAttrView* view) {
    // Each goes through its own destructor, which takes it off the list first.
    std::vector<CTableFrameBase*>& frames = view->TableFrames();
    // The list is read again on each pass and the pointer leaves it before the delete, so a
    // destructor that edits the list cannot upset the loop. Frames go before tables, while the
    // tables they show still exist.
    while (!frames.empty()) {
        CTableFrameBase* frame = frames.back();
        frames.pop_back();
        delete frame;
    }
    std::vector<CTableBase*>& tables = view->Tables();
    // The table's destructor also erases itself from this list; as the entry is already popped,
    // that erase finds nothing.
    while (!tables.empty()) {
        CTableBase* table = tables.back();
        tables.pop_back();
        delete table;
    }
}

// ---- In-place rename ----

CInPlaceEdit CTitleBar::m_Edit;

// Replaces whatever edit was running without committing it; OnRename keeps that from happening by
// refusing while an edit is open.
void CInPlaceEdit::Open(CTableBase* table, const std::string& text) {
    m_table = table;
    m_text = text;
    m_open = true;
}

// The state is cleared before SetTitle runs, so a second Commit, for instance from the focus loss
// as the box closes, returns at once and the title is set a single time.
void CInPlaceEdit::Commit() {
    if (!m_open) return;
    m_open = false;
    CTableBase* table = m_table;
    m_table = nullptr;
    if (table) table->SetTitle(m_text);
}

void CInPlaceEdit::Cancel() {
    m_open = false;
    m_table = nullptr;
}

// A table calls this from its destructor; otherwise a later Commit would set the title of a
// deleted table. An edit of another table goes on.
void CInPlaceEdit::Forget(const CTableBase* table) {
    if (m_table == table) Cancel();
}

// ---- Title bar ----

CTitleBar::CTitleBar() : m_height(InterfaceMetricsRecord().lineHeight - 1) {}

CTitleBar::~CTitleBar() { DestroyWindow(); }

// The pointer is cleared before the window is told to go, so a call that comes back here during
// the destruction finds no window and does nothing.
void CTitleBar::DestroyWindow() {
    CTitleBarWindow* window = m_window;
    m_window = nullptr;
    if (window) window->DestroyWindow();
}

// An untitled table gives an empty string here, whereas the frame's MakeTitle falls back to
// STR_UNTITLED.
std::string CTitleBar::GetTableTitle() const {
    if (!m_table || !m_table->GetTablePref()) return {};
    const std::string& title = m_table->GetTablePref()->Title;
    return title.empty() ? std::string() : Translate(title);
}

// A bar 100 wide and 17 high gives left 1, top 1, right 82, bottom 16: the button takes the last
// 17 pixels. In a bar narrower than its height the right edge stops at the left one, so the width
// is zero and not negative.
CellRect CTitleBar::TextRect(int width, int height) {
    CellRect rect{0, 0, std::max(0, width - height), height};
    return {rect.left + 1, rect.top + 1, std::max(rect.left + 1, rect.right - 1), std::max(1, rect.bottom - 1)};
}

// The edit is shared by the process, so an open rename of any table blocks this one. The box
// starts with the stored title, not its translation, because Commit writes the text back to the
// preference.
void CTitleBar::OnRename() {
    if (!m_table || m_Edit.IsOpen() || !HasWindow()) return;
    m_Edit.Open(m_table, m_table->GetTablePref()->Title);
    // A copy is enlarged by the pixel that TextRect took off above and below, so the box covers
    // the bar's full height while the painted rectangle stays as it was.
    CellRect rect = m_rect;
    rect.top -= 1;
    rect.bottom += 1;
    m_window->ShowEdit(rect);
}

// The point needs no conversion: ResizeToTable places the bar at 0, 0 of the table window, so both
// share the same client origin.
void CTitleBar::OnLButtonDown(unsigned flags, int x, int y) {
    if (m_table) m_table->BeginDrag(flags, x, y);
}

void CTitleBar::CreateExpandedTable() {
    if (m_table) m_table->CreateExpandedTable();
}

// The height is read from the metrics again, so a line height changed since construction takes
// effect here. The text area is refreshed too, as OnRename places the edit box by it.
void CTitleBar::ResizeToTable() {
    if (!m_table || !m_table->HasWindow() || !m_window) return;
    m_height = InterfaceMetricsRecord().lineHeight - 1;
    const CellRect table = m_table->WindowRect();
    m_window->PlaceWindow(0, 0, table.Width(), m_height);
    m_rect = TextRect(table.Width(), m_height);
}

// ---- Table frame ----

namespace {
// Null until the desktop sets it; NewTableFrame then makes no frame, and CreateExpandedTable
// reports the failure.
NewFrameFn g_frameFactory = nullptr;
}

void SetTableFrameFactory(NewFrameFn factory) { g_frameFactory = factory; }

// A placeholder grid gets no frame. A null grid is allowed and stands for the whole table, as
// CreateExpandedTable passes it.
CTableFrameBase* NewTableFrame(CTableBase* table, CGrid* grid) {
    if (grid && grid->IsUnusedVisual()) return nullptr;
    return g_frameFactory ? g_frameFactory(table, grid) : nullptr;
}

// The file is looked up once, here, and stays null when there is no view or the view has no
// object.
CTableFrameBase::CTableFrameBase(CAttrView* view)
    : m_view(view), m_file(view && view->GetObj() ? view->GetObj()->GetFile() : nullptr) {}

// The view may have gone before the frame, so its liveness is checked before its list is touched.
// A frame already popped by ReleaseViewTables is simply not found.
void CTableFrameBase::UnlinkView() {
    if (!CAttrView::IsLive(m_view)) return;
    std::vector<CTableFrameBase*>& frames = m_view->TableFrames();
    auto found = std::find(frames.begin(), frames.end(), this);
    if (found != frames.end()) frames.erase(found);
}

std::string CTableFrameBase::MakeTitle() {
    CTableBase* table = GetTable();
    const std::string key = table && table->GetTablePref() && !table->GetTablePref()->Title.empty()
                                ? table->GetTablePref()->Title
                                : std::string("STR_UNTITLED");
    std::string title = Translate(key);
    CAttrView* view = table ? table->GetView() : nullptr;
    // The liveness test stands before GetObj, so a table whose view has gone still gets a title,
    // just without the file part.
    CSubObj* object = view && CAttrView::IsLive(view) ? view->GetObj() : nullptr;
    CSubObj* file = object ? object->GetFile() : nullptr;
    if (file)
        title += " - " + PathWithoutExtension(file->GetFilename().c_str()) + " " + Translate(file->GetName());
    return title;
}

// The frame builds no menu of its own: the table's menu appears, and its commands act on that
// table.
void CTableFrameBase::OnContextMenu(int x, int y) {
    CTableBase* table = GetTable();
    if (table && table->HasWindow()) table->DoContextMenu(x, y);
}

// ---- Table ----

CTableBase::CTableBase(CTablePref& preference) : m_tablePref(&preference) {
    m_titleBar.SetTable(this);
}

// Everything that points back at the table is cut here: the shared rename, the list of a view that
// still lives, and the title bar's window. The live check matters because a table can outlast its
// view.
CTableBase::~CTableBase() {
    CTitleBar::m_Edit.Forget(this);
    if (CAttrView::IsLive(m_view)) std::erase(m_view->Tables(), this);
    m_titleBar.DestroyWindow();
}

std::string CTableBase::GetLayoutName() const { return m_tablePref ? m_tablePref->Name : std::string(); }
CFolder* CTableBase::Folder() const { return m_tablePref ? &m_tablePref->Folder() : nullptr; }
const std::string& CTableBase::GetDim0() const { return m_tablePref->GetDim0(); }
const std::string& CTableBase::GetDim1() const { return m_tablePref->GetDim1(); }
bool CTableBase::IsHor() const { return m_tablePref->HasFlag(TPF_HORIZONTAL); }
bool CTableBase::HasTitleBar() const { return m_tablePref->HasFlag(TPF_TITLE_BAR); }
bool CTableBase::IsGridlike() const { return m_tablePref->HasFlag(TPF_NO_HEADER); }

// Each dimension in use allows for one more parameter: with both dimensions set up to 3 parameters
// count as a single dependent grid, with none just 1.
bool CTableBase::HasSingleDependentGrid() const {
    return m_tablePref->GetNumParams() <= 1 + (HasDim0() ? 1 : 0) + (HasDim1() ? 1 : 0);
}

// A horizontal table has its rows and columns exchanged. The swap undoes itself, so the same call
// converts in both directions.
void CTableBase::NormalizeColRow(int& column, int& row) const {
    if (IsHor()) std::swap(column, row);
}

// Follows one level of indirection: if the dimension parameter is itself sized by a named
// parameter, that one is returned. When the name does not resolve, the parameter found first is
// the answer. Null means no object, no such dimension, or a k other than 0 and 1.
CAttr* CTableBase::GetDimAttr(int k) const {
    if ((k != 0 && k != 1) || !GetObj()) return nullptr;
    const std::string& name = k == 0 ? GetDim0() : GetDim1();
    if (name.empty()) return nullptr;
    CAttr* attr = GetParamEx(name.c_str(), GetObj(), kDimLookup);
    if (!attr) return nullptr;
    const std::string inner = attr->Dims().Text(0);
    if (!IsNumberOrNone(inner))
        if (CAttr* root = GetParamEx(inner.c_str(), GetObj(), kDimLookup)) return root;
    return attr;
}

// Reads the size of the dimension parameter itself, without the step to a root parameter that
// GetDimAttr takes; 0 when there is no dimension, object or attribute.
int CTableBase::GetDim0Size() const {
    CAttr* attr = HasDim0() && GetObj() ? GetParamEx(GetDim0().c_str(), GetObj(), kDimLookup) : nullptr;
    return attr ? attr->Dims().GetSize(0) : 0;
}

// Asks the root attribute from GetDimAttr, since a dimension sized by another parameter can be
// resized only through that one.
bool CTableBase::CanResizeDim(int k) const {
    CAttr* attr = GetDimAttr(k);
    return attr && attr->CanUserResize() && attr->IsDimension();
}

// Index 0 alone does not count as visible; such a name must pass one of the later tests. The last
// of these relies on m_attr and m_pref, which BuildContextMenu sets, so its answer follows the
// latest menu.
bool CTableBase::IsReplacementVisible(const char* name) const {
    if (!name) return false;
    const int index = m_tablePref->FindParamIndex(name);
    if (index > 0) return true;
    if (HasDim1() && GetDim1() == name) return true;
    return m_attr && m_pref && m_attr->GetName() == name && !m_pref->ReplaceParam.empty();
}

// The preference is the lasting home of the title and is written even when no window exists; the
// two captions are only brought into line with it.
void CTableBase::SetTitle(const std::string& text) {
    m_tablePref->Title = text;
    if (HasWindow()) SetWindowText(text);
    if (m_titleBar.HasWindow()) m_titleBar.SetWindowText(text);
}

void CTableBase::OnRename() {
    if (m_titleBar.HasWindow()) m_titleBar.OnRename();
}

// A table without an object or core counts as unlocked, so callers need no null check of their
// own.
bool CTableBase::EngineLocked() const {
    COrvixCore* core = GetObj() ? GetObj()->GetCore() : nullptr;
    return core && OrvixEngineIsLocked(static_cast<CEngineBase*>(&core->Engine())) != 0;
}

// While the engine is locked the flag is left as it is, because LinkName links nothing then and
// the links still have to be made in a later call.
void CTableBase::LinkAttributes() {
    if (!EngineLocked()) m_linkFlag = 0;
    for (const std::string& name : m_tablePref->Params()) LinkAttribute(name.c_str());
    if (HasDim1()) LinkAttribute(GetDim1().c_str());
}

void CTableBase::LinkAttribute(const char* name) {
    CSubObj* object = GetObj();
    if (!object || !name) return;
    LinkName(object, name, EngineLocked());
}

// The whole name is tried on the object first; only when that fails is it taken apart as a chain
// of pointers. Under a lock the same look-ups run, but no attribute is linked.
void CTableBase::LinkName(CSubObj* object, const std::string& name, bool locked) {
    if (CAttr* attr = object->GetAttr(name.c_str(), locked ? kLinkLookupLocked : kLinkLookup)) {
        if (!locked) LinkAttr(attr);
        return;
    }
    // Along a remote chain: each pointer on the way is linked, its object searched next.
    std::string rest = name;
    // With two pointers in the name, the first pass links the first pointer and moves to its
    // object; the second links the second pointer and looks the remaining name up there. A pointer
    // that is missing or leads to no object ends the walk, and the links made so far stay.
    while (object && HasRemoteNamePrefix(rest.c_str())) {
        std::string pointer, tail;
        if (!RemoteNameSplitTo(rest.c_str(), pointer, tail, nullptr)) return;
        CAttr* pointerAttr = ObjGetAttrEx(object, pointer.c_str(), kPointerLookup);
        if (!pointerAttr) return;
        if (!locked) LinkAttr(pointerAttr);
        object = pointerAttr->GetObj(0);
        rest = tail;
        if (object && !HasRemoteNamePrefix(rest.c_str())) {
            if (CAttr* attr = object->GetAttr(rest.c_str(), locked ? kLinkLookupLocked : kLinkLookup))
                if (!locked) LinkAttr(attr);
            return;
        }
    }
}

// The window grows first because the title bar takes its width from the table's window rectangle.
void CTableBase::ResizeWnd(int dx, int dy, int repaint) {
    GrowWindow(dx, dy, repaint != 0);
    if (HasTitleBar() && m_titleBar.HasWindow()) m_titleBar.ResizeToTable();
}

// The sign picks the direction: -3 asks for a shrink, 3 for growth. Zero goes to ResizeLarger.
void CTableBase::ResizeInPlace(int n) {
    if (n < 0) ResizeSmaller(-n);
    else ResizeLarger(n);
}

// The outputs are reset before any test, so after a false result row and col are not stale, though
// they may hold a negative value and must not be used as a cell.
bool CTableBase::FindArea(int& row, int& col, int& height, int& width) const {
    row = col = -1;
    height = width = 0;
    CFolder* folder = Folder();
    if (!folder) return false;
    folder->FindCell(GetLayoutName(), row, col);
    if (row < 0 || col < 0) return false;
    folder->GetSpan(row, col, height, width);
    return true;
}

// Both counts are differences and may be negative: a span of 10 rows grown by -4 becomes 6. An
// enlarged table has no area of its own in the folder, so nothing happens for it.
void CTableBase::GrowArea(int rows, int cols, bool mark) {
    if (IsLargeTable()) return;
    int row, col, height, width;
    if (!FindArea(row, col, height, width)) return;
    Folder()->PlaceName(GetLayoutName(), row, col, height + rows, width + cols, mark);
}

// The amount asked for is ignored: the table shrinks straight to the rows it needs, and one with
// no surplus stays as it is.
void CTableBase::ResizeSmaller(int) {
    const int rows = GetTableRows();
    const int needed = GetNeededRows();
    if (rows <= needed) return;
    // With 12 rows shown and 8 needed the area changes by -4, giving the 4 rows back to the
    // folder, and the table then shows 8.
    GrowArea(needed - rows, 0, true);
    SetTableSize(needed, -1);
    if (IsLargeTable()) {
        // The enlarged table sits in a frame of its own, so that frame is fitted to the new size
        // instead of the view's layout being recomputed.
        for (CTableFrameBase* frame : m_view->TableFrames())
            if (frame->GetTable() == this) frame->SnapToTable(1);
    } else {
        EndLayout();
    }
}

void CTableBase::ResizeLarger(int n) {
    const int rows = GetTableRows();
    if (IsLargeTable()) {
        const int lineHeight = InterfaceMetricsRecord().lineHeight;
        const CellRect rect = WindowRect();
        // Growth is all or nothing here: with a line height of 18, 2 more rows need 36 pixels on
        // top of the present height, and the sum must stay below the main window's client height.
        if (n * lineHeight + rect.bottom - rect.top < MainClientHeight()) {
            SetTableSize(rows + n, -1);
            for (CTableFrameBase* frame : m_view->TableFrames())
                if (frame->GetTable() == this) frame->SnapToTable(1);
        }
        return;
    }
    int row, col, h, w;
    if (!FindArea(row, col, h, w)) return;
    CFolder* folder = Folder();
    // For an area 10 rows high that needs all 10, with 3 free rows below, spare is 3; a request
    // for 5 then yields g = 3.
    const int need = m_tablePref->CalcFolderRows();
    const int freeBelow = folder->FindFreeRow(GetLayoutName(), row + h, col, w);
    int spare = h - need + std::max(0, freeBelow);
    // A negative result gives no usable limit, so the full request is kept and the IsAreaFree test
    // below decides alone.
    if (freeBelow < 0 || spare < 0) spare = n;
    const int g = n < 0 ? 0 : std::min(n, spare);
    // Nothing has been changed up to this point, so a blocked area leaves folder and table exactly
    // as they were.
    if (!folder->IsAreaFree(GetLayoutName(), row + need, col, g, w)) return;
    GrowArea(g, 0, true);
    SetTableSize(rows + g, -1);
    EndLayout();
}

// Fits the number of shown rows to the data, then gives the folder area the size the preference
// calculates. The row count changes for vertical tables only; a horizontal one just has its area
// adjusted.
void CTableBase::Autosize() {
    if (IsLargeTable()) return;
    int row, col, h, w;
    const bool placed = FindArea(row, col, h, w);
    const int shown = GetShownRows();
    int count = shown;
    if (IsVert()) {
        const int needed = GetNeededRows();
        const int cap = std::min(m_tablePref->DataRows, kMaxDataRows);
        // The target is the needed rows held to the cap: with DataRows 10 and 14 needed it is 10,
        // so a table already showing 10 skips the search for free space.
        if (shown != std::min(needed, cap)) {
            const int freeBelow = placed ? Folder()->FindFreeRow(GetLayoutName(), row + h, col, w) : -1;
            if (freeBelow < 0) {
                // At least one row is shown even for empty data.
                count = needed < 1 ? 1 : std::min(needed, kMaxDataRows);
            } else {
                // The limit leaves out one row, and one more for a title bar: 3 free rows below a
                // 6-row area with a title bar allow 3 + 6 - 1 - 1 = 7 data rows.
                const int limit = freeBelow + h - 1 - (HasTitleBar() ? 1 : 0);
                count = needed < 1 ? 1 : std::min(needed, limit);
            }
            count = std::min(count, cap);
        }
        SetTableSize(count, -1);
    }
    const bool changed = count != shown;
    bool grew = false;
    if (placed) {
        CFolder* folder = Folder();
        // The suppression is a counter and must be lowered again after PlaceName; a return added
        // between the two lines would leave it raised for the folder.
        ++folder->MarkSuppression();
        grew = folder->PlaceName(GetLayoutName(), row, col, m_tablePref->CalcFolderRows(),
                                 m_tablePref->CalcFolderCols(), false);
        --folder->MarkSuppression();
    }
    // A changed area calls for a rebuild of the view; a changed row count alone needs only the
    // layout size; with neither the view is left in peace.
    if (grew) EndRebuild();
    else if (changed) EndLayout();
}

// ---- Menu ----

void CTableBase::BuildContextMenu(CMenu& menu) {
    // These two are kept beyond the menu: MenuTitle, ChangeSize and IsReplacementVisible read them
    // later, when the chosen command runs.
    m_pref = HasDim0() ? m_tablePref->GetDim0Pref() : nullptr;
    m_attr = GetDimAttr(0);
    MenuItem(CMD_SHOW_DIMENSION, menu, nullptr, nullptr);

    const std::string type = GetObj() ? GetObj()->GetName() : std::string();
    AttrCatalog().ListParamsForMenu(type.c_str(), GetDim0().c_str(), GetDim1().c_str());
    // The list is shared and outlives this call. OnAddAttr finds the chosen parameter by its
    // position in it, so list and menu must keep the same order.
    std::vector<std::string>& candidates = CAttrCatalog::MenuCandidates();
    // Running backwards lets an entry be erased without shifting those still to be visited. A
    // candidate is dropped only if the table has both a preference for it and the parameter
    // itself.
    for (int i = static_cast<int>(candidates.size()) - 1; i >= 0; --i) {
        const std::string key = StripRemoteNamePrefix(candidates[i].c_str());
        if (m_tablePref->FindPref(key.c_str()) && m_tablePref->HasParam(candidates[i].c_str()))
            candidates.erase(candidates.begin() + i);
    }
    auto titleOf = [](const std::string& name) {
        CListing* listing = AttrCatalog().Find(name);
        const std::string title = listing ? listing->GetTitle() : std::string();
        return title.empty() ? Translate(name) : title;
    };
    // Each name is paired with its lower-case title, so the order follows what the user reads,
    // whatever the case. The stable sort keeps entries with equal titles in their previous order.
    std::vector<std::pair<std::string, std::string>> sorted;
    for (const std::string& name : candidates) {
        std::string lower = titleOf(name);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        sorted.emplace_back(lower, name);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The sorted order is written back to the shared list, so that command CMD_ADD_ATTR_BASE + j
    // means candidate j - 1 when it is chosen.
    candidates.clear();
    for (const auto& entry : sorted) candidates.push_back(entry.second);

    auto add = std::make_unique<CMenu>();
    const int offered = std::min(static_cast<int>(candidates.size()), kMaxMenuCandidates);
    for (int j = 1; j <= offered; ++j) {
        // A new column starts after every 40 items, at j = 41, 81 and so on; the first item is
        // exempt.
        const unsigned flags = j > 1 && (j - 1) % kCandidatesPerColumn == 0 ? MF_MENUBREAK : 0;
        add->AppendItem(CMD_ADD_ATTR_BASE + j, titleOf(candidates[j - 1]), flags);
    }
    // The menu still appears, with the first 300 in title order; the message tells the user that
    // some are left out.
    if (static_cast<int>(candidates.size()) > kMaxMenuCandidates) AppMessageBox("ERR_TOO_MANY_ATTR");
    // The count has to be taken now, because the submenu is moved away in the next statement.
    const bool empty = add->GetCount() == 0;
    menu.AppendPopup(std::move(add), MenuTitle(CMD_ADD_ATTR, nullptr, nullptr), empty ? MF_GRAYED : 0);

    for (unsigned id : {static_cast<unsigned>(CMD_SEPARATOR), static_cast<unsigned>(CMD_EXPAND_GRID),
                        static_cast<unsigned>(CMD_COPY_TABLE), static_cast<unsigned>(CMD_RENAME_TABLE),
                        static_cast<unsigned>(CMD_DELETE_TABLE)})
        MenuItem(id, menu, nullptr, nullptr);
    MenuItem(CMD_HEADER_SIZE, menu, m_pref, m_attr);
    MenuItem(CMD_DATA_ROWS, menu, m_pref, m_attr);
}

void CTableBase::DoContextMenu(int x, int y) {
    CMenu menu;
    BuildContextMenu(menu);
    // TopCentre overwrites the point. With a title bar it is then lowered by half a line, to the
    // middle of the bar.
    if (!ContainsScreenPoint(x, y)) {
        TopCentre(x, y);
        if (HasTitleBar()) y += InterfaceMetricsRecord().lineHeight / 2;
    }
    TrackMenu(menu, x, y);
}

// A result of kMenuNotOffered leaves an item out altogether, while MF_GRAYED shows it disabled.
// Ids not handled here go to the base class.
unsigned CTableBase::MenuFlags(unsigned id, const CVisualPref* pref, CAttr* attr) {
    switch (id) {
        case CMD_RENAME_TABLE: return IsLargeTable() ? MF_GRAYED : 0;
        case CMD_DELETE_TABLE: return IsLargeTable() ? kMenuNotOffered : 0;
        case CMD_HEADER_SIZE: return MF_POPUP;
        case CMD_SHOW_DIMENSION: {
            // One item serves for showing and hiding. If the dimension is shown, hiding is greyed
            // when it is the only parameter; if not, showing is greyed without a dimension or
            // without access to it.
            if (HasDim0() && m_tablePref->FindParamIndex(GetDim0().c_str()) >= 0)
                return m_tablePref->GetNumParams() <= 1 ? MF_GRAYED : 0;
            return !HasDim0() || AccessLevelOf(GetDim0(), 0) < 1 ? MF_GRAYED : 0;
        }
        case CMD_DATA_ROWS:
            if (IsHor()) return kMenuNotOffered;
            return MF_POPUP | (GetTableRows() <= 0 ? MF_GRAYED : 0);
        default: break;
    }
    if (id >= CMD_DATA_ROWS_FIRST && id <= CMD_DATA_ROWS_LAST) {
        // The distance from CMD_DATA_ROWS is the row count itself, so 1765 stands for 5 rows; the
        // present count carries the check mark.
        const int n = static_cast<int>(id - CMD_DATA_ROWS);
        unsigned flags = n == m_tablePref->DataRows ? MF_CHECKED : 0;
        // Item 11 opens the second column, which splits the 20 counts into 1 to 10 and 11 to 20.
        if (id == CMD_DATA_ROWS_FIRST + 10) flags |= MF_MENUBREAK;
        return flags;
    }
    if (id >= CMD_WIDTH_CELLS_0 && id <= CMD_WIDTH_CELLS_LAST) {
        // Widths belong to a parameter's preference, so without one there is nothing to offer; a
        // width of 0 cells is not offered either.
        if (id == CMD_WIDTH_CELLS_0 || !pref) return kMenuNotOffered;
        return static_cast<int>(id - CMD_WIDTH_CELLS_0) == pref->ColWidth ? MF_CHECKED : 0;
    }
    return CVisualBase::MenuFlags(id, pref, attr);
}

std::string CTableBase::MenuTitle(unsigned id, const CVisualPref* pref, CAttr* attr) {
    std::string& slot = ThreadGetString("CTableBase::MenuTitle");
    // The same test as in MenuFlags, so the wording "hide" and the greying rule switch together.
    if (id == CMD_SHOW_DIMENSION && HasDim0() && m_tablePref->FindParamIndex(GetDim0().c_str()) >= 0)
        slot = CVisualBase::MenuTitle(CMD_HIDE_DIMENSION, pref, attr);
    else if (id >= CMD_DATA_ROWS_FIRST && id <= CMD_DATA_ROWS_LAST) {
        slot = CVisualBase::MenuTitle(id, pref, attr);
        // The star marks the count at which all needed rows just fit.
        if (static_cast<int>(id - CMD_DATA_ROWS) == GetNeededRows()) slot += "*";
    } else if (id == CMD_PARAM_NAME) {
        // The attribute's own name is preferred; without an attribute the preference's name is
        // used, less its remote prefix.
        if (m_attr) slot = m_attr->GetName();
        else slot = m_pref ? StripRemoteNamePrefix(m_pref->name.c_str()) : std::string();
    } else if (id == CMD_REPLACEMENT_PARAM) {
        slot = m_pref ? Translate(m_pref->ReplaceParam) : std::string("(replacement param)");
    } else {
        slot = CVisualBase::MenuTitle(id, pref, attr);
    }
    return slot;
}

// Only the data rows item is built here, because it carries a submenu of 20 counts; the others
// take the base class's way.
void CTableBase::MenuItem(unsigned id, CMenu& menu, const CVisualPref* pref, CAttr* attr) {
    if (id != CMD_DATA_ROWS) {
        CVisualBase::MenuItem(id, menu, pref, attr);
        return;
    }
    const unsigned flags = MenuFlags(id, pref, attr);
    if (flags == kMenuNotOffered) return;
    auto rows = std::make_unique<CMenu>();
    for (unsigned item = CMD_DATA_ROWS_FIRST; item <= CMD_DATA_ROWS_LAST; ++item)
        rows->AppendItem(item, MenuTitle(item, pref, attr), MenuFlags(item, pref, attr));
    // MF_POPUP is masked out, so only the greyed state reaches AppendPopup.
    menu.AppendPopup(std::move(rows), MenuTitle(id, pref, attr), flags & ~MF_POPUP);
}

// ---- Commands ----

void CTableBase::EndRefresh() {
    DesktopRefreshViews();
    DestroyElement();
}

// The table stays in use after this ending and after EndLayout; both do nothing once the view has
// gone.
void CTableBase::EndRebuild() {
    if (CAttrView::IsLive(m_view)) m_view->InvalidateView();
}

void CTableBase::EndLayout() {
    if (CAttrView::IsLive(m_view)) m_view->CalcLayoutSize(true);
}

void CTableBase::OnAddAttr(unsigned id) {
    const std::vector<std::string>& candidates = CAttrCatalog::MenuCandidates();
    // Id 3501 gives index 0. The bounds test covers a list that has become shorter since the menu
    // was built.
    const int index = static_cast<int>(id) - static_cast<int>(CMD_ADD_ATTR_BASE) - 1;
    if (index < 0 || index >= static_cast<int>(candidates.size())) return;
    // A copy is taken, so a refill of the shared list during the following calls cannot change the
    // name.
    const std::string name = candidates[index];
    if (!AttrCatalog().Find(name)) return;
    CPreferences* preferences = Folder() ? Folder()->Template() : nullptr;
    // Digits are filled in only where they are 0, so a precision already chosen for the parameter
    // survives.
    if (preferences)
        if (CParamPref* paramPref = preferences->GetParamPref(name.c_str()); paramPref && paramPref->digits == 0)
            paramPref->digits = kAddedDigits;
    // The new parameter goes to the end, leaving the positions of the existing ones unchanged; the
    // template's names are collected again only after that.
    m_tablePref->InsertParam(m_tablePref->GetNumParams(), name.c_str(), kAddedDigits, 1, 0);
    if (preferences) preferences->CollectParamNames();
    EndRefresh();
}

// A toggle: the dimension counts as shown when it is the first parameter.
void CTableBase::OnShowDimension() {
    if (!HasDim0()) return;
    // Held as a copy, because the parameter list is changed below while the name is still in use.
    const std::string dim0 = GetDim0();
    if (m_tablePref->GetNumParams() == 0 || m_tablePref->GetParamFromIndex(0) != dim0) {
        // Showing leaves the table's area and sizes as they were.
        int row, col, h, w;
        const bool placed = !IsLargeTable() && FindArea(row, col, h, w);
        const int rowsRes = m_tablePref->RowsRes, colsRes = m_tablePref->ColsRes;
        m_tablePref->InsertParam(0, dim0.c_str(), kAddedDigits, 1, 0);
        m_tablePref->AddFlags(TPF_DIM0_SHOWN);
        m_tablePref->RowsRes = rowsRes;
        m_tablePref->ColsRes = colsRes;
        if (placed) Folder()->PlaceName(GetLayoutName(), row, col, h, w, true);
    } else if (m_tablePref->GetNumParams() > 1) {
        m_tablePref->RemoveParam(dim0.c_str());
        m_tablePref->RemoveFlags(TPF_DIM0_SHOWN);
        // Hiding gives one column back to the folder, while an enlarged table has no area there to
        // narrow.
        if (!IsLargeTable() && Folder()) Folder()->ResizeName(GetLayoutName(), 0, -1);
    } else {
        // The dimension is the sole parameter left; hiding it would empty the table, so nothing is
        // changed or refreshed.
        return;
    }
    EndRefresh();
}

void CTableBase::OnHeaderSize(unsigned id) {
    if (id < CMD_HEADER_SIZE_FIRST || id > CMD_HEADER_SIZE_LAST || IsLargeTable()) return;
    const int n = static_cast<int>(id - CMD_HEADER_SIZE);
    // Going from header size 1 to 3 gives d = 2: a vertical table gains 2 rows in area and
    // RowsRes, a horizontal one 2 columns in area and ColsRes. A smaller size makes d negative and
    // shrinks them.
    const int d = n - m_tablePref->HeaderSize;
    if (IsHor()) GrowArea(0, d, true);
    else GrowArea(d, 0, true);
    m_tablePref->HeaderSize = n;
    if (IsHor()) m_tablePref->ColsRes += d;
    else m_tablePref->RowsRes += d;
    // Every parameter's preference takes the same size, so the headers of the table's grids stay
    // level.
    for (const auto& [key, pref] : m_tablePref->Prefs()) pref->HeaderSize = n;
    // The view is fetched before DestroyElement, so that no member has to be read once the table
    // may have gone.
    CAttrView* view = m_view;
    DestroyElement();
    if (CAttrView::IsLive(view)) view->InvalidateView();
}

void CTableBase::OnChangeRows(unsigned id) {
    ChangeRows(static_cast<int>(id) - static_cast<int>(CMD_DATA_ROWS));
    DesktopRefreshViews();
}

// A count below 1 is ignored and one above 20 is cut to 20. DataRows is set before the area sizes
// are calculated, so that they are asked for with the new count in place.
void CTableBase::ChangeRows(int n) {
    if (n < 1) return;
    m_tablePref->DataRows = std::min(n, kMaxDataRows);
    m_tablePref->RowsRes = m_tablePref->CalcFolderRows();
    m_tablePref->ColsRes = m_tablePref->CalcFolderCols();
    int row, col, h, w;
    if (!IsLargeTable() && FindArea(row, col, h, w))
        Folder()->PlaceName(GetLayoutName(), row, col, m_tablePref->RowsRes, m_tablePref->ColsRes, true);
    SetTableSize(m_tablePref->DataRows, -1);
    EndRebuild();
}

void CTableBase::ChangeSize(unsigned id) {
    // The id is checked against the menu rules once more, as m_pref may not allow what the caller
    // asks for.
    if (MenuFlags(id, m_pref, m_attr) == kMenuNotOffered) return;
    if (IsLargeTable()) {
        AppMessageBox("WRN_TABLE_RESIZING_UNIMPLEMENTED");
        return;
    }
    if (id > CMD_WIDTH_CELLS_0 && id <= CMD_WIDTH_CELLS_LAST && m_pref) {
        // From width 5 to 8, d is 3: the folder area, the parameter's three column counts and the
        // table's ColsRes all move by 3 and so stay in step.
        const int d = static_cast<int>(id - CMD_WIDTH_CELLS_0) - m_pref->ColWidth;
        GrowArea(0, d, true);
        m_pref->ViewCols += d;
        m_pref->ColsRes += d;
        m_pref->ColWidth += d;
        m_tablePref->ColsRes += d;
    } else if (id > CMD_HEIGHT_CELLS_0 && id <= CMD_HEIGHT_CELLS_LAST && m_pref) {
        const int d = static_cast<int>(id - CMD_HEIGHT_CELLS_0) - m_tablePref->DataRows;
        GrowArea(d, 0, true);
        m_pref->ViewRows += d;
        m_pref->RowsRes += d;
        m_tablePref->RowsRes += d;
    } else {
        return;
    }
    EndRebuild();
}

void CTableBase::OnDeleteTable() {
    if (IsLargeTable()) return;
    CFolder* folder = Folder();
    // The name is copied first, because the preference that holds it is taken out of the folder
    // below.
    const std::string name = GetLayoutName();
    if (folder) folder->RemoveName(name, "");
    // The window goes while the preference is still in place.
    DestroyTableWindow();
    if (folder) {
        // The table keeps the removed preference until it goes itself.
        if (std::unique_ptr<CTablePref> removed = folder->RemoveTablePref(name)) {
            m_ownedPref = std::move(removed);
            // Ownership passes from the folder to the table, so accessors such as GetDim0, which
            // do not test for null, keep working until the table ends.
            m_tablePref = m_ownedPref.get();
        }
        folder->Mark();
    }
    UnlinkAttrs();
    // Leaving the list before DestroyElement means the view no longer meets a deleted table,
    // whenever the object itself ends.
    if (CAttrView::IsLive(m_view)) std::erase(m_view->Tables(), this);
    DestroyElement();
}

void CTableBase::CreateExpandedTable() {
    CTableFrameBase* frame = NewTableFrame(this, nullptr);
    if (!frame) {
        AppMessageBox("ERR_TABLE_CREATE_FAILURE");
        return;
    }
    // The frame is listed before Create runs, so it can already be found through the view while
    // its window is made; from then on ReleaseViewTables will delete it.
    m_view->TableFrames().push_back(frame);
    frame->Create();
}

// Some commands, deletion among them, end the table, so a caller must not rely on it after a true
// result.
bool CTableBase::OnTableCommand(unsigned id) {
    // The range holds 300 ids, 3501 to 3800, the same number the menu offers at most.
    if (id > CMD_ADD_ATTR_BASE && id <= CMD_ADD_ATTR_BASE + kMaxMenuCandidates) OnAddAttr(id);
    else if (id >= CMD_HEADER_SIZE_FIRST && id <= CMD_HEADER_SIZE_LAST) OnHeaderSize(id);
    else if (id >= CMD_DATA_ROWS_FIRST && id <= CMD_DATA_ROWS_LAST) OnChangeRows(id);
    else if ((id > CMD_WIDTH_CELLS_0 && id <= CMD_WIDTH_CELLS_LAST) || (id > CMD_HEIGHT_CELLS_0 && id <= CMD_HEIGHT_CELLS_LAST))
        ChangeSize(id);
    else if (id == CMD_SHOW_DIMENSION) OnShowDimension();
    else if (id == CMD_DELETE_TABLE) OnDeleteTable();
    else if (id == CMD_EXPAND_GRID || id == CMD_MAXIMIZE_TABLE) CreateExpandedTable();
    else if (id == CMD_RENAME_TABLE) OnRename();
    else return false;
    return true;
}

// ---- Dragging ----

void CTableBase::BeginDrag(unsigned flags, int x, int y) {
    // Only a press with Ctrl held starts a drag; a plain click on the title bar changes nothing.
    if ((flags & kMouseControl) == 0 || !HasWindow()) return;
    m_dragging = 1;
    TakeFocus();
    CaptureMouse(true);
    // The grabbed point is kept in the window's own coordinates; OnMouseMove measures the
    // pointer's shift from it.
    m_dragStartX = x;
    m_dragStartY = y;
    RaiseWindow();
}

void CTableBase::OnMouseMove(unsigned, int x, int y) {
    if (!m_dragging) return;
    // If the capture was lost on the way it is taken again, as moves outside the window would
    // otherwise not arrive.
    if (!HasCapture()) CaptureMouse(true);
    const CellRect rect = WindowRect();
    // A window at left 100, grabbed at x = 10 with the pointer now at 25, moves to 115, which puts
    // the grabbed point back under the pointer. Each move therefore starts afresh and no error
    // adds up.
    MoveWindowTo(rect.left + x - m_dragStartX, rect.top + y - m_dragStartY);
    RaiseWindow();
}

void CTableBase::EndDrag(unsigned, int, int) {
    if (!m_dragging || !m_view) return;
    CAttrView* view = m_view;
    int scrollX = 0, scrollY = 0;
    view->ScrollPosition(scrollX, scrollY);
    const CellRect rect = WindowRect();
    int row = 0, col = 0;
    // The drop is judged by the window's top left corner, not by the pointer. Adding the scroll
    // position turns view coordinates into layout coordinates.
    CFolder* target = view->FolderAtPoint(rect.left + scrollX, rect.top + scrollY, row, col);
    CFolder* old = Folder();
    const int height = m_tablePref->CalcFolderRows();
    const int width = m_tablePref->CalcFolderCols();
    const std::string oldName = GetLayoutName();
    CFolder* placedIn = old;
    int placedRow = -1, placedCol = -1;
    if (target && old) {
        // Inside its own folder the table keeps its name; in another folder it needs a number of
        // that folder.
        const std::string name = target == old ? oldName : target->NextTableNumber();
        // Both folders are changed only after this test, so a drop on an occupied area leaves the
        // layout untouched.
        if (target->IsAreaFree(name, row, col, height, width)) {
            old->RemoveName(oldName, "");
            if (target != old) {
                // A preference belongs to its folder: the target's copy takes its place, and
                // the table keeps the old one for the grids that still show it.
                auto moved = std::make_unique<CTablePref>(*target);
                // The copy is made while the old preference is still in its folder, and renamed
                // before it joins the target.
                moved->Copy(*m_tablePref);
                moved->SetLayoutName(name);
                std::unique_ptr<CTablePref> removed = old->RemoveTablePref(oldName);
                if (removed) m_ownedPref = std::move(removed);
                // The table switches only if the target hands back the added preference; otherwise
                // it goes on with the one it has.
                if (CTablePref* added = target->AddTablePref(name, std::move(moved))) m_tablePref = added;
                old->Mark();
            }
            target->SetArea(name, row, col, height, width);
            target->Mark();
            placedIn = target;
            placedRow = row;
            placedCol = col;
        }
    }
    // Without a new place the old cell is looked up, so the window snaps back to it. If the folder
    // does not know the name, the window stays where it was dropped.
    if (placedRow < 0 && old) old->FindCell(oldName, placedRow, placedCol);
    if (placedRow >= 0) {
        const InterfaceMetrics& metrics = InterfaceMetricsRecord();
        // A row counts within its folder, so it is first turned into a row of the whole view; the
        // scroll offset added above is taken off again for the window position.
        const int layoutRow = view->LayoutRowOf(placedIn, placedRow);
        MoveWindowTo(metrics.ColumnX(placedCol) - scrollX, metrics.RowY(layoutRow) - scrollY);
    }
    CaptureMouse(false);
    m_dragging = 0;
    DesktopRefreshViews();
}

CGrid* CTableBase::SelectedGrid() const {
    const CSelection& selection = GridSelection();
    CGrid* grid = selection.IsActive() ? selection.owner : nullptr;
    // The selection is shared and its owner may have gone, so the liveness test must come before
    // the grid is asked for its table.
    return CVisualBase::IsLive(grid) && grid->GetParentTable() == this ? grid : nullptr;
}

bool CTableBase::CanCopy() const {
    return SelectedGrid() != nullptr;
}

// Stricter than CanCopy: the selection must consist of rows, and the grid must have an attribute
// the user may edit.
bool CTableBase::CanPaste() const {
    CGrid* grid = SelectedGrid();
    return grid && GridSelection().state == CSelection::ROWS && grid->GetAttr() && grid->CanUserEdit();
}

bool CTableBase::Copy() {
    CGrid* grid = SelectedGrid();
    return grid && grid->Copy();
}

bool CTableBase::Paste() {
    CGrid* grid = SelectedGrid();
    if (!grid || !grid->CanUserEdit()) return false;
    // A result of 1 counts as success; anything else is reported to the caller as no paste.
    if (UserCmdPaste(new CCmdPaste(grid)) != 1) return false;
    // The command may have ended the grid, so it is tested again before it is redrawn.
    if (CVisualBase::IsLive(grid)) grid->Display();
    return true;
}
