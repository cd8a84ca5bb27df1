// The layout elements' window-free half: links, defaults and the context commands.
#include "app/views/visual_base.h"

#include <set>

#include "app/desktop_notify.h"
#include "app/views/attr_context.h"
#include "app/views/attr_view.h"
#include "app/views/cmd_change_units.h"
#include "app/views/graph_services.h"
#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/core/sub_obj.h"
#include "framework/core/table_pref.h"
#include "framework/core/visual_pref.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"

// Visuals constructed and not yet destroyed.
int CVisualBase::nRefCount = 0;
// The visual with the focus, or null. The destructor clears it, so it does not outlive its visual.
CVisualBase* CVisualBase::pFocusVisual = nullptr;

namespace {

/// The variant code of a user's typed text: the attribute's own.
constexpr int kOwnVariant = -2;
/// SetStrAt flags of a typed text: validate, and record the store as a command.
constexpr int kTypedStore = 3;

// A local static is built on first use, so it exists even for a visual constructed during program
// start.
std::set<const CVisualBase*>& LiveVisuals() {
    static std::set<const CVisualBase*> live;
    return live;
}

// Returns a copy, so the result does not depend on the buffer behind the stripped pointer. A null
// from the strip call leaves the name as it was.
std::string StrippedName(const std::string& name) {
    const char* stripped = StripRemoteNamePrefix(name.c_str());
    return stripped ? stripped : name;
}

bool IsLinked(const RArray<CAttr*>& linked, const CAttr* attr) {
    for (const CAttr* known : linked)
        if (known == attr) return true;
    return false;
}

// The distance from CMD_WIDTH_CELLS_0 is the width in cells, so that id itself would mean zero
// cells and is left out. The height commands work the same way.
bool IsWidthCommand(unsigned id) {
    return id > CMD_WIDTH_CELLS_0 && id <= CMD_WIDTH_CELLS_LAST;
}
bool IsHeightCommand(unsigned id) {
    return id > CMD_HEIGHT_CELLS_0 && id <= CMD_HEIGHT_CELLS_LAST;
}

}  // namespace

CPreferences* CurrentPreferences() {
    COrvixCore* core = OrvixCore();
    return core ? core->CurrentTemplate() : nullptr;
}

// Gives the digits setting for a menu command. Ids without a case give 2, so 2912, which falls
// between the listed 2911 and 2913, is answered by the default. The ids 2921 to 2924 give negative
// settings, -1 to -4.
int DigitsOfCommand(unsigned id) {
    switch (id) {
        case 2911:
            return 1;
        case 2913:
            return 3;
        case 2914:
            return 4;
        case 2915:
            return 5;
        case 2920:
            return 15;
        case 2921:
            return -1;
        case 2922:
            return -2;
        case 2923:
            return -3;
        case 2924:
            return -4;
        default:
            return 2;
    }
}

CVisualBase::CVisualBase() {
    ++nRefCount;
    LiveVisuals().insert(this);
}

CVisualBase::~CVisualBase() {
    if (pFocusVisual == this) pFocusVisual = nullptr;
    --nRefCount;
    // The visual is still in the live set while its attributes let go of it, so a question about
    // it during this step finds it. It leaves the set last.
    UnlinkAttrs();
    LiveVisuals().erase(this);
}

// The address is looked up without being followed, so a pointer to a visual already deleted may be
// passed.
bool CVisualBase::IsLive(const CVisualBase* visual) {
    return visual && LiveVisuals().count(visual) != 0;
}

// The preference is read, so it must exist; the attribute is only compared by address. A null
// attribute matches a grid that shows none.
bool CVisualBase::IsGridShowing(const CVisualPref* pref, const CAttr* attr) {
    if (!pref || !pref->IsGrid()) return false;
    for (const CVisualBase* visual : LiveVisuals())
        if (visual->m_pref == pref && visual->m_attr == attr) return true;
    return false;
}

unsigned CVisualBase::MenuFlags(unsigned id, const CVisualPref* pref, CAttr* attr) {
    if (id == CMD_HEADER_SIZE)
        return !pref || pref->CtrlType == VK_GRAPHIC || pref->CtrlType == 64 ? kMenuNotOffered : MF_POPUP;
    // A table gets the entry even without a preference, while a grid needs one of the vertical
    // type.
    if (id == CMD_DATA_ROWS)
        return (IsGrid() && pref && pref->CtrlType == VK_VERT_GRID) || IsTable() ? MF_POPUP : kMenuNotOffered;
    return CLayoutMenuHandler::MenuFlags(id, pref, attr);
}

void CVisualBase::CreateMenu(CMenu& menu) {
    CLayoutMenuHandler::CreateMenu(menu, m_pref, m_attr);
    if (!GraphWindowsAvailable()) menu.RemoveCommand(CMD_GRAPH);
    // Tidying comes last because removing the graph command can leave separators with nothing
    // between them.
    menu.TidySeparators();
}

CFolder* CVisualBase::Folder() const {
    return m_pref ? m_pref->folder : nullptr;
}

// The preference's name goes before the attribute's, and with neither the answer is empty. Header
// sizing and parameter replacement use this name to find the element in the folder.
std::string CVisualBase::GetLayoutName() const {
    if (m_pref) return m_pref->name;
    return m_attr ? m_attr->GetName() : std::string();
}

void CVisualBase::DoInvalidate(const char*, int erase) {
    if (HasWindow()) InvalidateWindow(erase != 0);
}

// True when the visual shows the named attribute and its preference names a different replacement.
// With attribute A and replacement B, asking for A gives true; with replacement A or none it gives
// false.
bool CVisualBase::IsReplacementVisible(const char* name) const {
    if (!m_attr || !m_pref || !name || m_attr->GetName() != name) return false;
    return !m_pref->ReplaceParam.empty() && m_pref->ReplaceParam != name;
}

void CVisualBase::DestroyElement() {
    // The visual must have been made with new, and a caller may touch no member afterwards. The
    // methods here that call this do so as their last step.
    delete this;
}

void CVisualBase::LinkAttr(CAttr* attr) {
    if (!attr || IsLinked(m_linked, attr)) return;
    // The entry is added before the attribute is told, so if the attribute reports the link back,
    // NoteLinked finds it and adds no duplicate.
    m_linked.Add(attr);
    attr->AddVisual(this);
}

void CVisualBase::NoteLinked(CAttr* attr) {
    if (attr && !IsLinked(m_linked, attr)) m_linked.Add(attr);
}

// Changes the visual's list only. The answer tells UnlinkAttr whether there was a link for the
// attribute to drop as well.
bool CVisualBase::NoteUnlinked(CAttr* attr) {
    for (int i = m_linked.GetUpperBound(); i >= 0; --i) {
        if (m_linked[i] != attr) continue;
        m_linked.RemoveAt(i);
        return true;
    }
    return false;
}

void CVisualBase::UnlinkAttr(CAttr* attr) {
    // A null attribute is never in the list, as both ways of adding refuse it, so the call on attr
    // is not reached with null.
    if (NoteUnlinked(attr)) attr->RemoveVisual(this);
}

void CVisualBase::UnlinkAttrs() {
    while (!m_linked.IsEmpty()) {
        CAttr* attr = m_linked[m_linked.GetUpperBound()];
        // The entry goes before the attribute is told, so an unlink notice coming back finds
        // nothing. The upper bound is read again each round because that call may change the list.
        m_linked.RemoveAt(m_linked.GetUpperBound());
        attr->RemoveVisual(this);
    }
}

CSubObj* CVisualBase::GetObj() const {
    return m_view ? m_view->GetObj() : nullptr;
}

CSubObj* CVisualBase::GetFile() const {
    CSubObj* object = GetObj();
    return object ? object->GetFile() : nullptr;
}

unsigned CVisualBase::GetFlags() const {
    return m_pref ? m_pref->Flags : 0;
}

bool CVisualBase::IsHighlit() const {
    return (GetFlags() & LF_HIGHLIGHT) != 0;
}

int CVisualBase::GetCurDim0() const {
    return m_attr ? m_attr->GetCurIndex(0) : 0;
}

int CVisualBase::GetCurDim1() const {
    return m_attr ? m_attr->GetCurIndex(1) : 0;
}

// Dimension 0 runs down the rows unless the layout is horizontal. For a 12 by 3 attribute this
// gives 12 upright and 3 horizontal, and GetColSize gives 3 and 12.
int CVisualBase::GetRowSize(CAttr* attr, bool horizontal) {
    return attr ? attr->Dims().GetSize(horizontal ? 1 : 0) : 0;
}

int CVisualBase::GetColSize(CAttr* attr, bool horizontal) {
    return attr ? attr->Dims().GetSize(horizontal ? 0 : 1) : 0;
}

bool CVisualBase::CanUserEdit() const {
    return m_attr && m_attr->CanUserEdit();
}

int CVisualBase::StoreAndUpdateDeps(const char* text, int index) {
    return CAttr::SetStrAt(m_attr, text, index, kTypedStore, kOwnVariant, "");
}

void CVisualBase::DoSetFocus() {
    if (m_view) pFocusVisual = this;
}

void CVisualBase::DoKillFocus() {
    // When another visual has taken the focus before this one hears of losing it, the newer entry
    // must stay.
    if (m_view && pFocusVisual == this) pFocusVisual = nullptr;
}

void CVisualBase::MarkTemplate() const {
    CPreferences* preferences = m_pref ? m_pref->Template() : nullptr;
    if (preferences) preferences->modified = true;
}

void CVisualBase::MarkViewForRebuild() const {
    // The view may have closed before the visual goes, so it is checked before use.
    if (CAttrView::IsLive(m_view)) m_view->InvalidateView();
}

void CVisualBase::ToggleFlag(unsigned flag) {
    if (m_pref) {
        m_pref->Flags ^= flag;
        MarkTemplate();
    }
    InvalidateWindow(true);
}

// Unlike ToggleFlag, which repaints this window alone, this marks the whole view for a rebuild.
void CVisualBase::ToggleAlways() {
    if (!m_pref) return;
    m_pref->Flags ^= LF_ALWAYS_SHOW;
    MarkTemplate();
    MarkViewForRebuild();
}

void CVisualBase::ToggleInteger() {
    CPreferences* preferences = CurrentPreferences();
    if (!m_attr || !preferences) return;
    const std::string name = StrippedName(m_attr->GetName());
    const CParamPref* existing = preferences->FindParamPref(name.c_str());
    // Zero digits means shown as an integer. A setting of 0 turns into 2, and anything else, a
    // missing setting included, turns into 0. A parameter with 4 digits therefore goes to 0 and
    // then to 2; the 4 is not remembered.
    const int digits = existing && existing->digits == 0 ? 2 : 0;
    preferences->GetParamPref(name.c_str())->digits = digits;
    // A change nobody marks is lost at exit.
    preferences->modified = true;
    InvalidateWindow(true);
}

void CVisualBase::SetRoundDigits(unsigned id) {
    CPreferences* preferences = CurrentPreferences();
    if (!m_attr || !m_pref || !preferences) return;
    // The digits belong to the resolved attribute's name without its remote prefix, which may
    // differ from the name of the attribute shown.
    const std::string name = StrippedName(m_attr->ResolveAttr(-1, 0)->GetName());
    CParamPref* param = preferences->GetParamPref(name.c_str());
    // Ends an integer setting first, so SetParamDigits does not meet a 0 here.
    if (param->digits == 0) param->digits = 2;
    const int digits = DigitsOfCommand(id);
    CommandLogPrint("<user name='ChangeDigits' attr='" + name + "' new='" + std::to_string(digits) + "'>");
    preferences->SetParamDigits(name.c_str(), digits);
    DesktopRedrawMainWindow();
    CommandLogPrint("</user>\n");
}

int CVisualBase::SetAndShowPreferredVariant(unsigned id) {
    CPreferences* preferences = CurrentPreferences();
    if (!m_attr) return 1;
    const std::string name = m_attr->GetName();
    CommandLogPrint("<user name='ChangeVariant' attr='" + name + "' new='" + std::to_string(id) +
                    "'></user>\n");
    // The command number itself is stored as the variant. Any other id is logged and redrawn but
    // changes no preference.
    if (preferences && (id == CMD_VARIANT_INTERVAL || id == CMD_VARIANT_CUMULATIVE)) {
        CParamPref* param = preferences->GetParamPref(name.c_str());
        // Choosing the variant shown keeps a mark raised by earlier changes.
        if (param->variant != static_cast<int>(id)) {
            param->variant = static_cast<int>(id);
            preferences->modified = true;
        }
    }
    DesktopRedrawMainWindow();
    return 1;
}

void CVisualBase::ChangeUnit(unsigned id) {
    CListing* listing = m_attr ? m_attr->GetListing() : nullptr;
    COrvixCore* core = OrvixCore();
    if (!listing || !core) return;
    // The id's distance from CMD_UNIT_FIRST is the index of the unit choice, so the first unit
    // command picks choice 0.
    const std::string unit = m_attr->GetUnitChoice(static_cast<int>(id) - CMD_UNIT_FIRST);
    if (!core->Commands().Execute(new CCmdChangeUnits(listing->name, "", unit))) return;
    // An attribute without a root in dimension 0 stands as its own root.
    CAttr* root = m_attr->Dims().Root(0);
    if (!root) root = m_attr;
    // The loop walks a copy, so a change to the root's own list during SetCurIndex cannot upset
    // it. Every attribute along the root goes back to index 0 before the single notice for the
    // root is sent.
    RArray<CAttr*> dimensioned(root->Referrers().dimensioned);
    for (CAttr* attr : dimensioned) attr->SetCurIndex(0, 0, 0);
    core->Notify(NOTIFY_ATTR_CHANGED, root);
}

void CVisualBase::ChangeFunction(const char* name) {
    if (m_attr && name) m_attr->SetCalcFn(name);
}

int CVisualBase::ChangeFunctionFromMenu(unsigned id) {
    if (!m_attr || !m_attr->CanUserChangeFn(false)) return 0;
    // Read before the change, because the log tag names both the new and the old function.
    const std::string old = m_attr->GetCalcFnName();
    auto open = [&](const std::string& next) {
        CommandLogPrint("<user name='ChangeFn' attr='" + m_attr->GetName() + "' new='" + next + "' old='" +
                        old + "'>");
    };
    if (id == CMD_USER_ENTRY) {
        open("(user entry)");
        m_attr->OnUserValue(-1);
    } else {
        std::string next;
        CListing* listing = m_attr->GetListing();
        // The menu id counts in the order of FnNames: CMD_CALC_FN_FIRST + 2 picks names[2].
        // Without a listing, or with an index outside the names, the empty name is passed on.
        const int n = static_cast<int>(id) - CMD_CALC_FN_FIRST;
        if (listing) {
            CStringArray names = listing->FnNames();
            if (n >= 0 && n < names.GetSize()) next = names[n];
        }
        open(next);
        ChangeFunction(next.c_str());
    }
    CommandLogPrint("</user>\n");
    return 1;
}

void CVisualBase::OnParamName() {
    if (m_attr) DesktopSetClipboardText(m_attr->GetName());
}

void CVisualBase::ShowAttrNotes() {
    COrvixCore* core = OrvixCore();
    if (!m_attr || !core) return;
    const char* help = OrvixGetDirectory(core, "Erovan2.chm");
    DesktopShowHelp(std::string(help ? help : "") + "::/manual/dictionary/" + m_attr->GetName() + ".htm");
}

void CVisualBase::OnDeleteVisual() {
    CFolder* folder = Folder();
    if (!m_pref || !m_view || !folder) return;
    // The name under which the folder holds this preference. It is searched for by the
    // preference's address, first among the folder's own visuals and then inside its tables; table
    // stays empty unless it was found in one.
    std::string key;
    std::string table;
    for (const auto& [name, pref] : folder->Visuals())
        if (pref.get() == m_pref) key = name;
    if (key.empty()) {
        for (const auto& [name, tablePref] : folder->Tables()) {
            key = tablePref->GetKeyFromPref(m_pref);
            if (!key.empty()) {
                table = name;
                break;
            }
        }
    }
    CAttrView* view = m_view;
    if (!table.empty()) {
        CTablePref* tablePref = folder->CheckTablePref(table);
        if (!tablePref) return;
        int row = -1, col = -1;
        // The cell has to be read before RemoveName takes the table out of the layout, since it is
        // needed again to place the smaller table.
        folder->FindCell(table, row, col);
        folder->RemoveName(table, "");
        tablePref->RemoveParam(key.c_str());
        // Cleared before the views refresh, so that nothing reaching this visual from there uses a
        // preference that has left its table.
        m_attr = nullptr;
        m_pref = nullptr;
        // A table with parameters left keeps its top left cell and gets a newly calculated size;
        // one that became empty is removed altogether.
        if (tablePref->GetNumParams() > 0) {
            if (row >= 0 && col >= 0)
                folder->SetArea(table, row, col, tablePref->CalcFolderRows(), tablePref->CalcFolderCols());
        } else {
            folder->RemoveTablePref(table);
        }
        folder->Mark();
        DesktopRefreshViews();
        DestroyElement();
        return;
    }
    folder->RemoveName(key, "");
    // The removed preference is held here until m_pref is cleared, so the visual does not point at
    // freed memory at any moment. The folder is marked only when something was really removed.
    std::unique_ptr<CVisualPref> removed = folder->RemoveVisualPref(key);
    if (removed) folder->Mark();
    m_pref = nullptr;
    removed.reset();
    if (IsUnusedVisual() && CAttrView::IsLive(view)) view->RemoveVisualOf(key);
    DestroyElement();
}

void CVisualBase::ChangeSize(unsigned id) {
    if (!m_pref || !IsCommandOffered(id)) return;
    CFolder* folder = Folder();
    // The new sizes are worked out in locals and written to the preference only once the area is
    // known to be free, so a refused change leaves the preference as it was.
    int colsRes = m_pref->ColsRes, rowsRes = m_pref->RowsRes;
    int colWidth = m_pref->ColWidth, headerSize = m_pref->HeaderSize, viewRows = m_pref->ViewRows;
    if (IsWidthCommand(id)) {
        colsRes = static_cast<int>(id - CMD_WIDTH_CELLS_0);
        // The data column of a grid takes up the difference: going from 8 to 10 cells turns a
        // ColWidth of 5 into 7. In a static control the header takes it instead.
        if (IsGrid()) colWidth += colsRes - m_pref->ColsRes;
        if (m_pref->CtrlType == VK_STATIC) headerSize += colsRes - m_pref->ColsRes;
    } else if (IsHeightCommand(id)) {
        rowsRes = static_cast<int>(id - CMD_HEIGHT_CELLS_0);
        // The extra lines go to the data rows, so raising RowsRes from 4 to 6 raises ViewRows from
        // 3 to 5.
        viewRows += rowsRes - m_pref->RowsRes;
    } else {
        return;
    }
    if (!folder || !m_attr) return;
    const std::string name = m_attr->GetName();
    int row = -1, col = -1;
    folder->FindCell(name, row, col);
    // Placing pushes what is in the way; the area may still be taken (the grid's bounds).
    if (row >= 0 && col >= 0) folder->PlaceName(name, row, col, rowsRes, colsRes, true);
    // An element the folder cannot find keeps row and column -1 and is answered with the same
    // message as a taken area.
    if (row < 0 || col < 0 || !folder->IsAreaFree(name, row, col, rowsRes, colsRes)) {
        AppMessageBox("MB_MOVE_ADJACENT_VISUAL", nullptr, nullptr, 0, 0);
        return;
    }
    m_pref->ColsRes = colsRes;
    m_pref->RowsRes = rowsRes;
    m_pref->ViewRows = viewRows;
    m_pref->ColWidth = colWidth;
    m_pref->HeaderSize = headerSize;
    SetLabelRect();
    // The rebuild must be marked while the visual still exists, because the view is reached
    // through its member.
    MarkViewForRebuild();
    DestroyElement();
}

void CVisualBase::ChangeHeaderSize(unsigned id) {
    if (!m_pref || id < CMD_HEADER_SIZE_FIRST || id > CMD_HEADER_SIZE_LAST) return;
    const int headerSize = static_cast<int>(id - CMD_HEADER_SIZE);
    // The header's growth is added to the whole element, so the data part keeps its size. Going
    // from a header of 2 to 5 gives a change of 3: a vertical grid with 4 rows gets 7, and another
    // element with 10 columns gets 13.
    const int change = headerSize - m_pref->HeaderSize;
    // A vertical grid has its header above the data, so its height changes; in the others the
    // width does.
    const bool above = m_pref->CtrlType == VK_VERT_GRID;
    CFolder* folder = Folder();
    const std::string name = GetLayoutName();
    int row = -1, col = -1;
    if (folder) folder->FindCell(name, row, col);
    if (folder && row >= 0 && col >= 0) {
        int height = 0, width = 0;
        folder->GetSpan(row, col, height, width);
        folder->PlaceName(name, row, col, height + (above ? change : 0), width + (above ? 0 : change), true);
    }
    m_pref->HeaderSize = headerSize;
    (above ? m_pref->RowsRes : m_pref->ColsRes) += change;
    SetLabelRect();
    MarkViewForRebuild();
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    // Cells are turned into pixels with the border added once per direction: 13 columns at a cell
    // width of 10 and a border of 2 would give 132.
    ResizeWindow(m_pref->ColsRes * metrics.cellWidth + metrics.border,
                 m_pref->RowsRes * metrics.lineHeight + metrics.border);
}

int CVisualBase::ReplaceParam() {
    CFolder* folder = Folder();
    if (!m_pref || !folder || m_pref->ReplaceParam.empty()) return 1;
    const std::string replacement = m_pref->ReplaceParam;
    // A visual the folder already has for the replacement is kept with its own settings. Otherwise
    // one is made with this visual's control type and sizes, but with the digits set for the
    // replacement, or 2 without a template.
    if (!folder->FindVisualPref(replacement.c_str(), FVP_OWN)) {
        auto pref = std::make_unique<CVisualPref>(folder);
        CPreferences* preferences = CurrentPreferences();
        const int digits = preferences ? preferences->GetParamDigits(replacement.c_str()) : 2;
        pref->Set(m_pref->CtrlType, replacement, digits, m_pref->HeaderSize, m_pref->ViewRows,
                  m_pref->ViewCols, m_pref->ColWidth, 0);
        folder->SetVisualPref(replacement, std::move(pref), true);
    }
    // The replacement is passed as the second name, where deleting a visual passes an empty one.
    folder->RemoveName(GetLayoutName(), replacement);
    MarkViewForRebuild();
    return 1;
}

// False only without a preference or an attribute. An unevenly spaced axis brings up a message but
// still answers true, so the graph opens.
bool CVisualBase::PrepareGraph() {
    CFolder* folder = Folder();
    if (!m_pref || !m_attr) return false;
    // The axis gets a visual in the folder when neither the folder, its tables nor the owning type
    // has one.
    const std::string axis = m_attr->Dims().GetRootName(0);
    if (folder && !axis.empty() &&
        !folder->FindVisualPref(axis.c_str(), FVP_OWN | FVP_TABLES | FVP_OWNING_TYPE)) {
        auto pref = std::make_unique<CVisualPref>(folder);
        pref->name = axis;
        pref->Flags = 66;
        pref->HeaderSize = 3;
        pref->ColWidth = 1;
        folder->SetVisualPref(axis, std::move(pref), true);
    }
    CAttr* x = m_attr->Dims().Root(0);
    if (!x) x = m_attr;
    // With fewer than two values there is no step to compare.
    if (!x->HoldsNumbers() || x->GetSize() < 2) return true;
    // Each later step is compared with the first one, within a tolerance. Values 0, 10, 20, 35
    // give a first step of 10; the next is 10 and passes, the last is 15 and brings up the
    // message. The loop stops there, so it appears once.
    const double step = x->GetFloatAt(1, 70, "") - x->GetFloatAt(0, 70, "");
    for (int i = 2; i < x->GetSize(); ++i) {
        if (FloatEqualTol(step, x->GetFloatAt(i, 70, "") - x->GetFloatAt(i - 1, 70, ""), -5.0)) continue;
        const std::string axisTitle = x->GetTitle(), title = m_attr->GetTitle();
        AppMessageBox("MB_CANNOT_GRAPH_THIS_PARAMETER_X_AXIS_TOO_UNEVEN", axisTitle.c_str(), title.c_str());
        break;
    }
    return true;
}

// True means the id belongs to this visual's commands, even when the method behind it found
// nothing to do; false lets the caller try elsewhere. A size change or a deletion can delete the
// visual, so no member may be used after the call returns.
bool CVisualBase::OnCommand(unsigned id) {
    if (id >= CMD_UNIT_FIRST && id <= CMD_UNIT_LAST) {
        ChangeUnit(id);
    } else if (IsWidthCommand(id) || IsHeightCommand(id)) {
        ChangeSize(id);
    } else if (id >= CMD_HEADER_SIZE_FIRST && id <= CMD_HEADER_SIZE_LAST) {
        ChangeHeaderSize(id);
    } else if (id >= CMD_CALC_FN_FIRST && id <= CMD_CALC_FN_LAST) {
        ChangeFunctionFromMenu(id);
    } else if ((id >= CMD_SIGNIFICANT_DIGITS_1 && id <= CMD_SIGNIFICANT_DIGITS_1 + 4) ||
               (id >= CMD_ALL_DIGITS && id <= CMD_FIXED_DECIMALS_1 + 3)) {
        SetRoundDigits(id);
    } else {
        switch (id) {
            case CMD_GRAPH:
                // A graph already open for the attribute is shown and nothing is prepared;
                // preparing may add an axis visual to the folder.
                if (!ShowOpenGraph(m_attr) && PrepareGraph()) OpenGraph(m_attr, m_pref);
                break;
            case CMD_DELETE_VISUAL:
                OnDeleteVisual();
                break;
            case CMD_HELP:
                ShowAttrNotes();
                break;
            case CMD_CONTEXT:
                ShowAttrContext(m_attr);
                break;
            case CMD_ALWAYS_SHOW:
                ToggleAlways();
                break;
            case CMD_DIMENSION:
                ToggleDimension();
                break;
            case CMD_DISABLE:
                ToggleDisable();
                break;
            case CMD_HIGHLIGHT:
                ToggleHighlight();
                break;
            case CMD_SHOW_AS_INTEGER:
                ToggleInteger();
                break;
            case CMD_HIDE_TOPLEVEL:
                ToggleHideToplevel();
                break;
            case CMD_PARAM_NAME:
                OnParamName();
                break;
            case CMD_REPLACEMENT_PARAM:
                ReplaceParam();
                break;
            case CMD_USER_ENTRY:
                // The user entry has an id of its own, yet it shares the handler of the function
                // range, which tells the two apart by the id.
                ChangeFunctionFromMenu(id);
                break;
            case CMD_VARIANT_INTERVAL:
            case CMD_VARIANT_CUMULATIVE:
                SetAndShowPreferredVariant(id);
                break;
            default:
                return false;
        }
    }
    return true;
}
