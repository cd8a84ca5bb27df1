// The window-free grid and cell: orientation, the cell array, layout, scrolling, filling the
// cells, the selection, the cell's buttons and colours, its edit box's keys and the store of a
// typed text through the edit road.
#include "app/views/grid.h"

#include <algorithm>
#include <cctype>

#include "app/views/attr_view.h"
#include "app/views/clipboard.h"
#include "app/views/table_base.h"
#include "app/views/view_services.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/swatch.h"
#include "framework/core/attr_commands.h"
#include "framework/core/command.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/table_pref.h"
#include "framework/core/visual_pref.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/titles.h"

namespace {

/// The visual preference flag of a value shown in red.
constexpr unsigned kRedTextFlag = 8;
/// Table preference flags of an expanded grid, and of a table with a title bar.
constexpr unsigned kExpandedTableFlags = 6;
constexpr unsigned kTitleBarFlag = 8;

// The bounds may come in either order, because ExtendSel can move the last row or column of a
// selection in front of the first.
bool Between(int value, int a, int b) { return value >= std::min(a, b) && value <= std::max(a, b); }

/// Whether a dimension text names a root parameter, and that it is the given name.
bool NamesDimension(const std::string& text, const char* name) {
    // A dimension text that begins with a digit is a fixed size, not a parameter's name, so it
    // can't match.
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])) || !name) return false;
    return text == name;
}

/// The entry several objects with different values show.
constexpr const char* kMixedEntry = "#ENTRY_MIXED";

bool IsGraphic(CAttr* attr) { return dynamic_cast<CSwatchHolder*>(attr) != nullptr; }


}  // namespace

// ---- Selection ----

CSelection& GridSelection() {
    // One selection is shared by all grids, and its owner tells which grid it belongs to. Code
    // that starts a selection in one grid has to clear that of another first, or the old cells
    // stay highlighted.
    static CSelection selection;
    return selection;
}

// Each pair is ordered on its own, so a selection extended upwards, such as rows 7 to 3, becomes 3
// to 7. Copy and Paste call this before they loop from first to last.
void CSelection::Normalize() {
    if (!IsActive()) return;
    if (firstRow > lastRow) std::swap(firstRow, lastRow);
    if (firstCol > lastCol) std::swap(firstCol, lastCol);
    if (firstParam > lastParam) std::swap(firstParam, lastParam);
}

void CSelection::Reset() {
    firstRow = lastRow = firstCol = lastCol = firstParam = lastParam = 0;
    state = NONE;
    owner = nullptr;
}

// The owner goes first, because it has to take the highlight off its cells while it is still
// known. The Reset that follows covers a selection without an owner.
void CSelection::Clear() {
    if (owner) owner->CancelVisualSel(1);
    Reset();
}

// ---- Cell ----

int CCell::Layout(CAttr* attr, CGrid* grid, int index, const CellRect& rect) {
    // The attribute, grid and rectangle are stored before the window is made, so they are set even
    // when 0 is returned. The cell must already stand in the grid's columns, since the drill flag
    // is found through FindCellIndex; a cell not found there gets no drill flag.
    m_attr = attr;
    m_grid = grid;
    m_rect = rect;
    m_index = index;
    if (!MakeWindow()) return 0;
    const bool canEdit = attr && attr->CanUserEdit();
    m_readOnly = !canEdit;
    m_drill = m_caret = false;
    if (canEdit) {
        int row = -1, col = -1;
        const int value = grid && grid->FindCellIndex(this, row, col) ? grid->CalcDim0(row, col) : -1;
        m_drill = value >= 0 && attr->IsObjectEntry(value);
        m_caret = attr->HasDropDown();
    }
    m_edit = attr ? attr->IsEditedInPlace() : true;
    PlaceWindows();
    Repaint();
    return 1;
}

// The flag is kept even for a cell without an edit box, because SetText applies it again and
// Colours reads it.
void CCell::SetSelectAll(bool flag) {
    m_selectAll = flag;
    if (HasEditBox()) ShowSelection(flag);
}

// The selection is applied again after the text is put in, so that a redisplayed value keeps the
// highlight its cell had.
void CCell::SetText(const std::string& text) {
    PutEditText(text);
    ShowSelection(m_selectAll);
}

// The mark is cleared before the store, so a second commit that arrives while the store runs, for
// example through a loss of focus, finds nothing to do. Without a mark the text counts as
// untouched and isn't stored, which lets DoNavigate call this on every move.
void CCell::Commit(const std::string& text) {
    if (!m_grid || !m_attr || !m_attr->CanUserEdit() || !m_grid->ChangeMark()) return;
    m_grid->SetChangeMark(false);
    m_grid->StoreAndUpdateDeps(text.c_str(), this);
}

// The grid first makes this cell current and selected, and then the attribute gets its click. With
// Shift or Ctrl held the attribute gets no click, and just the focus and selection change.
void CCell::Activate(unsigned mouseFlags) {
    if (!m_grid) return;
    m_grid->ChildReceivedFocus(this);
    if ((mouseFlags & (kMouseShift | kMouseCtrl)) == 0 && m_attr) m_attr->OnClick(1, m_grid->GetCellIndex(this));
}

void CCell::Navigate(int key, bool shift, bool ctrl) {
    if (m_grid) m_grid->OnNavigate(key, shift, ctrl);
}

int CCell::OpenEntry() {
    if (!m_grid || !m_attr) return 0;
    const int index = m_grid->GetCellIndex(this);
    return index >= 0 ? m_attr->OpenObjView(index) : 0;
}

bool CCell::HasColourDialog() const {
    if (!m_attr || !m_grid) return false;
    const std::string& name = m_attr->GetName();
    return name == "SOIL_GRAPHIC" || name == "MAN_GRAPHIC";
}

int CCell::ChooseColour() {
    return HasColourDialog() ? m_attr->OnClick(1, 0) : 0;
}

// Later cases override the background of earlier ones: computed or inactive, then read-only, then
// the selection's highlight. The brush stays as the first step set it, so a computed parameter the
// user can't edit has the read-only background with brush 1.
CellColours CCell::Colours() const {
    CellColours colours;
    if (!m_attr) return colours;
    if (m_attr->GetFn() || !m_active) {
        colours.background = CELL_COLOUR_COMPUTED;
        colours.brush = 1;
    } else if (m_attr->GetListing() && !m_attr->GetListing()->fn.empty()) {
        colours.background = CELL_COLOUR_LISTED_FN;
        colours.brush = 2;
    }
    if (!m_attr->CanUserEdit()) colours.background = CELL_COLOUR_READ_ONLY;
    const CVisualPref* pref = m_grid ? m_grid->GetVisualPref() : nullptr;
    colours.redText = pref && (pref->Flags & kRedTextFlag) != 0;
    if (HasEditBox() && m_selectAll) {
        colours.background = CELL_COLOUR_HIGHLIGHT;
        colours.highlightText = true;
    }
    return colours;
}

// ---- The edit box's keys ----

EditAction EditKeyAction(EditKey key, const EditState& state) {
    // Decides without touching the control or the grid: the result says whether to commit, whether
    // the edit box gets the key, and which key goes on to navigation. Left with the caret at 0 and
    // nothing selected becomes a backward tab, while with the caret at 3 of 5 characters it stays
    // in the box.
    EditAction action;
    switch (key) {
        case KEY_TAB: case KEY_PAGE_UP: case KEY_PAGE_DOWN: case KEY_END:
        case KEY_HOME: case KEY_UP: case KEY_DOWN: case KEY_INSERT:
            action.commitBefore = true;
            action.navigate = key;
            action.navigateShift = state.shift;
            break;
        case KEY_ENTER:
            action.commitBefore = true;
            break;
        case KEY_SHIFT: case KEY_CTRL:
            break;
        case KEY_ESCAPE:
            action.clearSelection = true;
            action.navigate = KEY_ESCAPE;
            break;
        case KEY_LEFT:
            if (!state.canEdit || state.selectAll ||
                (state.caret == 0 && state.selectionLength == 0 && !state.shift)) {
                action.navigate = KEY_TAB;
                action.navigateShift = true;
            } else {
                action.toEdit = true;
            }
            break;
        case KEY_RIGHT:
            if (!state.canEdit || state.selectAll ||
                (state.caret == state.textLength && state.selectionLength == 0))
                action.navigate = KEY_TAB;
            else
                action.toEdit = true;
            break;
        case KEY_DELETE:
            if (state.canEdit) {
                // The key is passed on and the text committed afterwards, because the control has
                // to delete first for the shortened text to be the one stored.
                action.toEdit = true;
                action.markChange = true;
                action.commitAfter = true;
            }
            action.navigate = KEY_DELETE;
            break;
        case KEY_BACKSPACE:
            // The deletion itself is the character's, which the edit control takes.
            action.toEdit = true;
            action.markChange = state.canEdit;
            break;
        case KEY_OTHER:
            action.toEdit = state.printable;
            action.markChange = state.canEdit && state.printable;
            break;
    }
    return action;
}

// ---- Grid ----

CGrid::CGrid() = default;

CGrid::~CGrid() {
    // The grid leaves its tab order so that no neighbour keeps a pointer to it.
    LeaveTabOrder();
    // Reset is used and not Clear, because Clear would call back into this grid and update cells
    // while it is being destroyed.
    if (GridSelection().owner == this) GridSelection().Reset();
    for (auto& column : m_cols)
        for (CCell* cell : column) delete cell;
}

int CGrid::GetMaxCols() const { return m_pref ? m_pref->ViewCols : 0; }
int CGrid::GetMaxRows() const { return m_pref ? m_pref->ViewRows : 0; }
int CGrid::GetRowOffset() const { return m_pref ? m_pref->rowOffset : 0; }
void CGrid::SetRowOffset(int offset) {
    if (m_pref) m_pref->rowOffset = offset;
}
int CGrid::GetColOffset() const { return m_pref ? m_pref->colOffset : 0; }
void CGrid::SetColOffset(int offset) {
    if (m_pref) m_pref->colOffset = offset;
}
// In a horizontal grid dimension 0 runs across the columns, so the row index is that of dimension
// 1. GetAttrColIndex is the mirror of this, and both must change together.
int CGrid::GetAttrRowIndex() const { return m_attr ? m_attr->GetCurIndex(IsHor() ? 1 : 0) : 0; }
int CGrid::GetAttrColIndex() const { return m_attr ? m_attr->GetCurIndex(IsHor() ? 0 : 1) : 0; }
int CGrid::GetBlockHeight() const { return m_pref ? m_pref->RowsRes : 0; }
int CGrid::GetBlockWidth() const { return m_pref ? m_pref->ColsRes : 0; }
void CGrid::GetFolderSize(int& height, int& width) const {
    height = GetBlockHeight();
    width = GetBlockWidth();
}

void CGrid::GetFolderCorner(int& row, int& col) const {
    row = col = -1;
    const CFolder* folder = m_pref ? m_pref->folder : nullptr;
    if (folder && m_attr) folder->FindCell(m_attr->GetName(), row, col);
}

bool CGrid::IsDimension() const { return m_attr && m_attr->IsDimension(); }
bool CGrid::CanAddDelete() const { return m_attr && m_attr->CanUserResize() && m_attr->IsDimension(); }

std::string CGrid::GetAttrStr(int dim0, int dim1) const {
    return m_attr ? m_attr->GetStr(m_attr->FlatIndex(dim0, dim1)) : std::string();
}

// Cells are stored column by column, so the column is the outer index. Callers such as SetText
// pass positions that may be scrolled out of sight and rely on the null result.
CCell* CGrid::GetCell(int row, int col) const {
    if (!IsValidRow(row) || !IsValidCol(col)) return nullptr;
    return m_cols[col][row];
}

// On a miss the result is false and row is -1, while col keeps what the caller put there; it must
// not be read then.
bool CGrid::FindCellIndex(const CCell* cell, int& row, int& col) const {
    for (int c = 0; c < GetNumCols(); ++c)
        for (int r = 0; r < static_cast<int>(m_cols[c].size()); ++r)
            if (m_cols[c][r] == cell) {
                row = r;
                col = c;
                return true;
            }
    row = -1;
    return false;
}

// The result is an index of dimension 0 alone, with the second dimension left out. It is -1 for a
// null cell or one that is not in this grid.
int CGrid::GetCellIndex(const CCell* cell) const {
    int row = -1, col = -1;
    if (!cell || !FindCellIndex(cell, row, col)) return -1;
    return CalcDim0(row, col);
}

// The columns are adjusted first, and new ones are made at the full new height; then the older
// ones are lengthened or cut. Going from 3 rows and 2 columns to 5 and 3 makes a third column of 5
// cells and adds cells 3 and 4 to the first two. The grid owns its cells and deletes those it
// drops.
void CGrid::ReAllocateCols(int rows, int cols) {
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    const int oldRows = GetNumRows();
    while (GetNumCols() > cols) {
        for (CCell* cell : m_cols.back()) delete cell;
        m_cols.pop_back();
    }
    while (GetNumCols() < cols) {
        std::vector<CCell*> column;
        for (int r = 0; r < rows; ++r) {
            column.push_back(NewCell(r));
            ++m_cellsMade;
        }
        m_cols.push_back(std::move(column));
    }
    if (rows == oldRows) return;
    for (auto& column : m_cols) {
        while (static_cast<int>(column.size()) > rows) {
            delete column.back();
            column.pop_back();
        }
        while (static_cast<int>(column.size()) < rows) {
            column.push_back(NewCell(static_cast<int>(column.size())));
            ++m_cellsMade;
        }
    }
}

void CGrid::RecreateCells(int left, int top, int width, int rows, int cols) {
    const int oldCols = GetNumCols();
    const int oldRows = GetNumRows();
    CCell* first = GetCell(0, 0);
    // A cell's rectangle is one pixel wider than its column.
    const int oldWidth = first && first->Rect().Width() > 0 ? first->Rect().Width() - 1 : 0;
    ReAllocateCols(rows, cols);
    const int lineHeight = InterfaceMetricsRecord().lineHeight;
    for (int c = 0; c < GetNumCols(); ++c) {
        // Kept columns of unchanged width lay out just their new rows: growing from 3 to 5 rows,
        // they start at row 3. Column 0 is laid out in full each time, and so are all columns when
        // the width differs.
        const bool keeps = c != 0 && c < oldCols && width == oldWidth;
        for (int r = keeps ? oldRows : 0; r < GetNumRows(); ++r) {
            // Neighbours overlap by one pixel so that they share a border line: at left 0 and
            // width 80 the first two columns span 0 to 81 and 80 to 161.
            const CellRect rect{left + c * width, top + r * lineHeight, left + (c + 1) * width + 1,
                                top + (r + 1) * lineHeight + 1};
            m_cols[c][r]->Layout(m_attr, this, r, rect);
        }
    }
    UpdateSelState(0);
}

CCell* CGrid::GetCurrentCell() const {
    if (GetNumRows() < 1 || GetNumCols() < 1) return nullptr;
    // The current element may be scrolled out of sight, in which case the nearest visible cell is
    // taken. Row 12 at offset 5 with 4 rows shown gives 7, which is clamped to 3.
    const int row = std::clamp(GetAttrRowIndex() - GetRowOffset(), 0, GetNumRows() - 1);
    const int col = std::clamp(GetAttrColIndex() - GetColOffset(), 0, GetNumCols() - 1);
    return GetCell(row, col);
}

void CGrid::CreateScroll(int left, int top, int right, int bottom) {
    m_bar.made = true;
    m_bar.vertical = IsVert();
    m_bar.rect = {left, top, right, bottom};
    m_bar.minimum = 0;
    // The maximum is the last index and not the count: 20 entries give a range of 0 to 19.
    m_bar.maximum = (m_attr ? m_attr->Dims().GetSize(0) : 0) - 1;
    m_bar.page = IsHor() ? GetMaxCols() : GetMaxRows();
    m_bar.position = GetLogRowOffset();
    ScrollBarChanged();
}

void CGrid::SetBarPosition(int position) {
    if (!m_bar.made) return;
    m_bar.position = position;
    ScrollBarChanged();
}

void CGrid::OnScroll(unsigned code, int pos) {
    if (!m_attr || code > SB_THUMBTRACK) return;
    BusyScope busy(m_attr->GetCore());
    TakeFocus();
    const int page = IsHor() ? GetMaxCols() : m_bar.page;
    const int entries = m_attr->Dims().GetSize(0);
    const int current = GetLogRowOffset();
    // The last useful position still fills the page: 20 entries at 6 a page stop at 14. The line
    // and page steps keep to it, while a thumb position is taken as it comes and limited later in
    // DoScroll.
    const int last = std::max(0, entries - page);
    int position = current;
    switch (code) {
        case SB_LINEUP: position = current > 0 ? current - 1 : current; break;
        case SB_LINEDOWN: position = current < last ? current + 1 : current; break;
        case SB_PAGEUP: position = std::max(0, current - page); break;
        case SB_PAGEDOWN: position = std::min(last, current + page); break;
        default: position = pos; break;
    }
    position = std::max(0, position);
    SetBarPosition(position);
    const std::string name = m_attr->GetName();
    m_attr->ScrollVisuals(name.c_str(), position);
    // While the thumb is being dragged just the attribute's own visuals follow; the others of the
    // dimension are moved by codes other than the tracking one.
    if (code != SB_THUMBTRACK) m_attr->ScrollDimVisuals(name.c_str(), position);
}

// Chooses the axis to move, with -1 leaving the other one as it is. A name that matches just the
// second dimension moves the columns of a vertical grid or the rows of a horizontal one. Any other
// name, even one that matches neither, moves dimension 0.
void CGrid::Scroll(const char* dimension, int position) {
    if (!HasWindow() || !m_attr) return;
    const bool first = NamesDimension(m_attr->Dims().Text(0), dimension);
    const bool second = NamesDimension(m_attr->Dims().Text(1), dimension);
    if (!first && second && !m_attr->IsDimension()) {
        if (IsVert()) DoScroll(-1, position); else DoScroll(position, -1);
    } else {
        if (IsVert()) DoScroll(position, -1); else DoScroll(-1, position);
    }
}

void CGrid::DoScroll(int rowOffset, int colOffset) {
    // An unused visual takes the offsets unchecked, because it has no cells to limit them by.
    if (IsUnusedVisual()) {
        SetRowOffset(rowOffset);
        SetColOffset(colOffset);
        return;
    }
    const int rowMax = std::max(0, GetAttrRowSize() - GetNumRows());
    const int colMax = std::max(0, GetAttrColSize() - GetNumCols());
    // Offsets are limited so that the last page stays full: 20 rows with 6 shown turn 17 into 14.
    // A -1 passes through and means no change on that axis.
    const int newRow = rowOffset < -1 ? -1 : std::min(rowOffset, rowMax);
    const int newCol = colOffset < -1 ? -1 : std::min(colOffset, colMax);
    const bool rowMoves = newRow >= 0 && newRow != GetRowOffset();
    const bool colMoves = newCol >= 0 && newCol != GetColOffset();
    const int barRow = newRow >= 0 ? newRow : GetRowOffset();
    const int barCol = newCol >= 0 ? newCol : GetColOffset();
    if (!rowMoves && !colMoves) {
        // The bar is set even when nothing moves, because OnScroll may have put it at a position
        // past the limit.
        SetBarPosition(IsHor() ? barCol : barRow);
        return;
    }
    if (newRow >= 0) SetRowOffset(newRow);
    if (newCol >= 0) SetColOffset(newCol);
    SetBarPosition(IsHor() ? GetColOffset() : GetRowOffset());
    // The selection is kept in indexes of the attribute, so after the offsets change the highlight
    // belongs to other cells and has to be worked out again.
    UpdateSelState(0);
    m_attr->Changed(0);
}

void CGrid::DoInvalidate(const char*, int erase) {
    Display();
    if (HasWindow()) InvalidateWindow(erase != 0);
}

void CGrid::Display() {
    if (!m_attr) return;
    if (IsGraphic(m_attr)) {
        if (CCell* first = GetCell(0, 0)) PaintSwatch(first);
        return;
    }
    // Without a row or column limit in the preference the whole attribute is walked. Elements that
    // have no cell are dropped later in SetText.
    const int rowEnd = GetMaxRows() >= 1 ? GetRowOffset() + GetNumRows() : GetAttrRowSize();
    const int colEnd = GetMaxCols() > 0 ? GetColOffset() + GetNumCols() : GetAttrColSize();
    for (int c = GetColOffset(); c < colEnd; ++c)
        for (int r = GetRowOffset(); r < rowEnd; ++r) DisplayCell(r, c);
}

// Row and column are positions in the attribute, with the scroll offset included, and not places
// in the cell array. SetText takes the offsets off again.
void CGrid::DisplayCell(int row, int col) {
    if (!m_attr || IsGraphic(m_attr)) return;
    const int dim0 = IsHor() ? col : row;
    const int dim1 = IsHor() ? row : col;
    const int index = m_attr->FlatIndex(dim0, dim1);
    if (index < 0) return;
    const int variant = m_attr->GetVariant(-1);
    const std::string unit = m_attr->GetTemplateUnit();
    SetText(index, m_attr->ValueToText(m_attr->GetText(index, variant, unit.c_str()), index));
}

void CGrid::SetText(int index, const std::string& text) {
    const int size0 = m_attr ? m_attr->Dims().GetSize(0) : 0;
    if (size0 <= 0 || index < 0) return;
    // Dimension 0 runs fastest in the flat index: with size 10, index 23 is element 3 of dimension
    // 0 and 2 of dimension 1. In a vertical grid scrolled down by one row that is the cell in row
    // 2, column 2.
    const int d0 = index % size0;
    const int d1 = index / size0;
    CCell* cell = IsVert() ? GetCell(d0 - GetRowOffset(), d1 - GetColOffset())
                           : GetCell(d1 - GetRowOffset(), d0 - GetColOffset());
    if (!cell) return;
    if (cell->HasEditBox()) cell->SetText(text);
    COrvixCore* core = m_attr->GetCore();
    const char* title = core ? core->Titles().Lookup(kMixedEntry, TITLE_GET | TITLE_NO_REPORT) : nullptr;
    // An empty text and the mixed entry, raw or translated, make the cell inactive, and Colours
    // then gives it the background of a computed value.
    cell->SetActive(!text.empty() && text != kMixedEntry && !(title && text == title));
}

// Empties the shared selection whoever owns it, but updates the highlight of this grid's cells
// alone. A selection of another grid has to go through CancelOutsideSel or Clear first.
void CGrid::CancelVisualSel(int repaint) {
    GridSelection().Reset();
    UpdateSelState(repaint);
}

void CGrid::CancelOutsideSel() {
    CSelection& sel = GridSelection();
    if (sel.IsActive() && sel.owner != this) sel.Clear();
}

// A negative index leaves that dimension's current index alone. The view is used only while it is
// live, and the current attribute is set either way.
void CGrid::SelectAttr(int dim0, int dim1) {
    if (!m_attr) return;
    if (CAttrView::IsLive(m_view)) m_view->SetCurrentVisual(m_attr, -1, -1);
    CAttrView::SetCurrentAttr(m_attr);
    if (dim0 >= 0) m_attr->SetCurIndex(dim0, 0, 0);
    if (dim1 >= 0) m_attr->SetCurIndex(dim1, 1, 0);
}

void CGrid::SelectCell(int dim0, int dim1) {
    if (!m_attr) return;
    // The current indexes must be set before the selection is filled, since a dimension passed as
    // -1 takes its place from them below.
    SelectAttr(dim0, dim1);
    CSelection& sel = GridSelection();
    sel.Clear();
    sel.owner = this;
    const int a = dim0 >= 0 ? dim0 : m_attr->GetCurIndex(0);
    const int b = dim1 >= 0 ? dim1 : m_attr->GetCurIndex(1);
    sel.state = CSelection::CELLS;
    // An index past the end is cut to the last element, so a neighbouring grid may be asked for a
    // row it doesn't have.
    sel.firstRow = sel.lastRow = std::min(m_attr->Dims().GetSize(0) - 1, a);
    sel.firstCol = sel.lastCol = std::min(m_attr->Dims().GetSize(1) - 1, b);
    sel.firstParam = sel.lastParam = TablePosition();
    UpdateSelState(1);
}

int CGrid::TablePosition() const {
    const CTablePref* table = m_parentTable ? m_parentTable->GetTablePref() : nullptr;
    return table && m_attr ? table->FindParamIndex(m_attr->GetName().c_str()) : -1;
}

void CGrid::UpdateSelState(int repaint) {
    const CSelection& sel = GridSelection();
    bool applies = sel.IsActive() && sel.owner == this;
    // The grid's place among the parameters of its table; -1 outside a table. A table's
    // dimension-1 parameter never shows selected cells.
    const CTablePref* table = m_parentTable ? m_parentTable->GetTablePref() : nullptr;
    const int p = TablePosition();
    if (table && (p < 0 || !m_attr || table->GetDim1() == m_attr->GetName())) applies = false;
    const bool dimension = IsDimension();
    for (int c = 0; c < GetNumCols(); ++c)
        for (int r = 0; r < GetNumRows(); ++r) {
            const int i0 = CalcDim0(r, c);
            const int i1 = dimension ? -1 : CalcDim1(r, c);
            bool selected = false;
            if (applies) {
                switch (sel.state) {
                    case CSelection::PARAMS: selected = p >= 0 && Between(p, sel.firstParam, sel.lastParam); break;
                    case CSelection::ROWS: selected = i0 >= 0 && Between(i0, sel.firstRow, sel.lastRow); break;
                    case CSelection::CELLS:
                        // An index below 0 means that the cell or grid has no such dimension, and
                        // it doesn't restrict the match. With rows 2 to 4 and columns 1 to 1
                        // selected, a dimension parameter has i1 -1 and is highlighted by its rows
                        // alone.
                        selected = (i0 < 0 || Between(i0, sel.firstRow, sel.lastRow)) &&
                                   (i1 < 0 || Between(i1, sel.firstCol, sel.lastCol)) &&
                                   (p < 0 || Between(p, sel.firstParam, sel.lastParam));
                        break;
                    default: break;
                }
            }
            m_cols[c][r]->SetSelectAll(selected);
        }
    if (repaint) InvalidateWindow(true);
}

void CGrid::ChildReceivedFocus(CCell* cell) {
    int row = -1, col = -1;
    if (!m_attr || !FindCellIndex(cell, row, col)) return;
    const int i0 = CalcDim0(row, col);
    const int i1 = CalcDim1(row, col);
    // The old current attribute and indexes are read before the lines below replace them; the test
    // for a second visit to the same cell depends on them.
    const CAttr* currentBefore = CAttrView::CurrentAttr();
    const int cur0 = m_attr->GetCurIndex(0);
    const int cur1 = m_attr->GetCurIndex(1);
    CancelOutsideSel();
    if (CAttrView::IsLive(m_view)) m_view->SetCurrentVisual(m_attr, i0, i1);
    else {
        CAttrView::SetCurrentAttr(m_attr);
        m_attr->SetCurIndex(i0, 0, 0);
        m_attr->SetCurIndex(i1, 1, 0);
    }
    // Has to be read before CancelVisualSel, which takes the flag off the cells. Coming back to
    // the current cell while it is highlighted removes the highlight and leaves no selection, so
    // the text can be edited.
    const bool wasSelected = cell->IsSelectAll();
    CancelVisualSel(1);
    if (currentBefore == m_attr && i0 == cur0 && i1 == cur1 && wasSelected) {
        cell->SetSelectAll(false);
        return;
    }
    CSelection& sel = GridSelection();
    sel.owner = this;
    sel.state = CSelection::CELLS;
    sel.firstRow = sel.lastRow = i0;
    sel.firstCol = sel.lastCol = i1;
    sel.firstParam = sel.lastParam = TablePosition();
    cell->SetSelectAll(true);
}

void CGrid::ExtendSel(int dRows, int dCols) {
    if (!m_attr) return;
    CSelection& sel = GridSelection();
    if (sel.IsActive() && sel.owner != this) sel.Clear();
    if (sel.IsActive()) {
        // Just the last end moves while the first stays as the anchor. In a dimension of 10 a step
        // down from row 9 stays at 9, and an empty dimension gives 0.
        auto clampTo = [](int value, int size) { return std::max(0, std::min(value, size - 1)); };
        sel.lastRow = clampTo(sel.lastRow + dRows, m_attr->Dims().GetSize(0));
        sel.lastCol = clampTo(sel.lastCol + dCols, m_attr->Dims().GetSize(1));
        return;
    }
    sel.owner = this;
    if (sel.state == CSelection::PARAMS || sel.state == CSelection::ROWS || sel.state == CSelection::CELLS) {
        if (const int cur0 = m_attr->GetCurIndex(0); cur0 >= 0) sel.lastRow = cur0;
        if (const int cur1 = m_attr->GetCurIndex(1); cur1 >= 0) sel.lastCol = cur1;
    }
}

// Selects all rows of the grid in the ROWS state, the one state that Paste accepts. The old
// selection is cleared while its owner is still known, before this grid takes over.
void CGrid::OnLButtonDown(bool) {
    if (!m_attr) return;
    TakeFocus();
    CSelection& sel = GridSelection();
    sel.Clear();
    sel.owner = this;
    SelectAttr(-1, -1);
    sel.state = CSelection::ROWS;
    sel.firstRow = 0;
    sel.lastRow = std::max(0, m_attr->Dims().GetSize(0) - 1);
    UpdateSelState(1);
}

void CGrid::OnNavigate(int key, int shift, int ctrl) {
    CSelection& sel = GridSelection();
    if (CAttrView::IsLive(m_view)) {
        // A foreign selection is cleared here, because DoNavigate cancels with CancelVisualSel,
        // which wouldn't refresh the other grid's cells.
        if (sel.IsActive() && sel.owner != this) sel.Clear();
        sel.owner = this;
    }
    DoNavigate(key, shift, ctrl, 1);
}

namespace {

// Moves are named by dimension 0 or 1 and not by direction on the screen, so that DoNavigate needs
// no separate code for each orientation.
enum class Move {
    PREV0, NEXT0, PREV1, NEXT1, PAGE_BACK0, PAGE_FORWARD0, PAGE_BACK1, PAGE_FORWARD1,
    FIRST_COLUMN, LAST_COLUMN, FIRST0, LAST0, ALL_FIRST, ALL_LAST, STAY, CANCEL, APPEND, DELETE_KEY, NONE,
};

// Turns a screen direction into a dimension: Down is the next element of dimension 0 in a vertical
// grid, but of dimension 1 in a horizontal one. Home and End stay within one dimension, or go to
// the corner of the whole array with Ctrl.
Move MoveOfKey(int key, bool ctrl, bool vertical) {
    switch (key) {
        case KEY_UP: return vertical ? Move::PREV0 : Move::PREV1;
        case KEY_DOWN: return vertical ? Move::NEXT0 : Move::NEXT1;
        case KEY_LEFT: return vertical ? Move::PREV1 : Move::PREV0;
        case KEY_RIGHT: return vertical ? Move::NEXT1 : Move::NEXT0;
        case KEY_PAGE_UP: return vertical ? Move::PAGE_BACK0 : Move::PAGE_BACK1;
        case KEY_PAGE_DOWN: return vertical ? Move::PAGE_FORWARD0 : Move::PAGE_FORWARD1;
        case KEY_HOME: return ctrl ? Move::ALL_FIRST : vertical ? Move::FIRST_COLUMN : Move::FIRST0;
        case KEY_END: return ctrl ? Move::ALL_LAST : vertical ? Move::LAST_COLUMN : Move::LAST0;
        case KEY_ENTER: return Move::STAY;
        case KEY_ESCAPE: return Move::CANCEL;
        case KEY_INSERT: return Move::APPEND;
        case KEY_DELETE: return Move::DELETE_KEY;
        default: return Move::NONE;
    }
}

bool IsMoveKey(int key) {
    switch (key) {
        case KEY_ENTER: case KEY_ESCAPE: case KEY_INSERT: case KEY_UP: case KEY_DOWN: case KEY_LEFT:
        case KEY_RIGHT: case KEY_PAGE_UP: case KEY_PAGE_DOWN: case KEY_HOME: case KEY_END:
            return true;
        default:
            return false;
    }
}

}  // namespace

void CGrid::DoNavigate(int key, int shift, int ctrl, int focus) {
    if (!m_attr) return;
    // A text typed into the focused cell is stored before the move: a store makes its own
    // element current, so on the focus loss after the move it would take the move back.
    for (const auto& column : m_cols)
        for (CCell* cell : column)
            if (cell->HasFocus()) cell->Commit(cell->GetText());
    const int cur0 = m_attr->GetCurIndex(0), cur1 = m_attr->GetCurIndex(1);
    const int size0 = m_attr->Dims().GetSize(0), size1 = m_attr->Dims().GetSize(1);
    // A page is the number of cells shown along each dimension, so rows and columns change places
    // with the orientation.
    const int page0 = IsVert() ? GetNumRows() : GetNumCols();
    const int page1 = IsVert() ? GetNumCols() : GetNumRows();
    if (key == KEY_TAB) {
        // Tab becomes a step right, or left with Shift, and so follows the same path as the arrow
        // keys, including the step into a neighbouring grid.
        key = shift == 1 ? KEY_LEFT : KEY_RIGHT;
        if (shift == 1) shift = 0;
    }
    // A caller from outside (shift -1) keeps the selection of a parameter the user may not edit.
    const bool keepsSelection = shift == -1 && !CanUserEdit();
    // Delete cancels the selection in every case and the move keys do so unless it is to be kept.
    // Other keys cancel it only without Ctrl, so that a shortcut such as one for copying still
    // finds the selection.
    if (key == KEY_DELETE || (IsMoveKey(key) ? !keepsSelection : !ctrl)) CancelVisualSel(1);

    CGrid* mover = this;
    // The indexes of the element to go to; one left at -1 keeps the current index when SelectCell
    // runs.
    int a = -1, b = -1;
    // At the edge of a dimension the move goes on in the next grid of the tab order. Without a tab
    // order, or with no neighbour, mover becomes null and the method ends without moving.
    auto neighbour = [this](bool forward) { return m_tabOrder ? TabOrderNeighbour(*m_tabOrder, this, forward) : nullptr; };
    switch (MoveOfKey(key, ctrl != 0, IsVert())) {
        case Move::PREV0:
            if (cur0 > 0) a = cur0 - 1;
            else if ((mover = neighbour(false))) a = mover->GetMaxRows() - 1, b = mover->GetMaxCols() - 1;
            break;
        case Move::NEXT0:
            if (cur0 < size0 - 1) a = cur0 + 1;
            else if ((mover = neighbour(true))) a = 0, b = 0;
            break;
        case Move::PREV1:
            if (cur1 > 0) b = cur1 - 1;
            else if ((mover = neighbour(false))) a = cur0, b = mover->GetMaxCols() - 1;
            break;
        case Move::NEXT1:
            if (cur1 < size1 - 1) b = cur1 + 1;
            else if ((mover = neighbour(true))) a = cur0, b = mover->GetColOffset();
            break;
        case Move::PAGE_BACK0: a = std::max(0, cur0 - page0), b = cur1; break;
        // Paging stops at the last element: from 17 with 6 cells a page and 20 elements it goes to
        // 19, not 23.
        case Move::PAGE_FORWARD0: a = std::min(size0 - 1, cur0 + page0), b = cur1; break;
        case Move::PAGE_BACK1: a = cur0, b = std::max(0, cur1 - page1); break;
        case Move::PAGE_FORWARD1: a = cur0, b = std::min(size1 - 1, cur1 + page1); break;
        case Move::FIRST_COLUMN: b = 0; break;
        case Move::LAST_COLUMN: b = size1 - 1; break;
        case Move::FIRST0: a = 0; break;
        case Move::LAST0: a = size0 - 1; break;
        case Move::ALL_FIRST: a = 0, b = 0; break;
        case Move::ALL_LAST: a = size0 - 1, b = size1 - 1; break;
        case Move::CANCEL:
            if (!keepsSelection) CancelVisualSel(1);
            return;
        case Move::APPEND:
            OnClickedAppend();
            return;
        case Move::DELETE_KEY:
            // The change mark is set only when the cell took the key; otherwise a later commit
            // would store a text nobody changed.
            if (CCell* cell = GetCurrentCell(); cell && cell->HasEditBox() && CanUserEdit() && PassDeleteKey(cell))
                SetChangeMark(true);
            return;
        case Move::STAY:
        case Move::NONE:
            return;
    }
    if (!mover) return;
    // The order matters: SelectCell sets the current indexes, and ScrollToCurrentElement reads
    // them to decide how far to scroll.
    mover->SelectCell(a, b);
    mover->ScrollToCurrentElement(focus);
}

void CGrid::ScrollToCurrentElement(int focus) {
    if (IsUnusedVisual() || !m_attr) return;
    const int r = GetAttrRowIndex(), c = GetAttrColIndex();
    const int rows = GetNumRows(), cols = GetNumCols();
    int rowOffset = GetRowOffset(), colOffset = GetColOffset();
    // Scrolls just far enough to show the element. With offset 2, 5 rows shown and element 9, the
    // offset becomes 9 - 5 + 1 = 5, and an element that is already visible changes nothing.
    if (r < rowOffset) rowOffset = r;
    else if (rows > 0 && r - rowOffset >= rows) rowOffset = r - rows + 1;
    if (c < colOffset) colOffset = c;
    else if (cols > 0 && c - colOffset >= cols) colOffset = c - cols + 1;
    rowOffset = std::max(0, rowOffset);
    colOffset = std::max(0, colOffset);
    const int along0 = IsHor() ? colOffset : rowOffset;
    const int along1 = IsHor() ? rowOffset : colOffset;
    // Scrolling goes through the root of the dimension, so that the other visuals which share it
    // move too. An attribute without a root stands in for it.
    CAttr* root0 = m_attr->Dims().Root(0);
    if (!root0) root0 = m_attr;
    root0->ScrollVisuals(root0->GetName().c_str(), along0);
    root0->ScrollDimVisuals(root0->GetName().c_str(), along0);
    if (CAttr* root1 = m_attr->Dims().Root(1)) {
        root1->ScrollVisuals(root1->GetName().c_str(), along1);
        root1->ScrollDimVisuals(root1->GetName().c_str(), along1);
    }
    // The columns of a table move together, whatever their dimension texts name.
    if (m_parentTable) m_parentTable->ScrollGridsTo(along0);
    // A fixed dimension has no root to scroll through: the grid moves itself.
    if (GetRowOffset() != rowOffset || GetColOffset() != colOffset) DoScroll(rowOffset, colOffset);
    if (focus) {
        // The offsets are read again here, because the scrolling above may have changed them since
        // the start.
        if (CCell* cell = GetCell(r - GetRowOffset(), c - GetColOffset())) FocusCell(cell);
    }
    UpdateSelState(0);
}

namespace {

/// The columns of a selection: the first and last index of dimension 1, 0 for a parameter
/// without one.
void SelectedColumns(const CSelection& sel, int& first, int& last) {
    // A parameter without a second dimension can have -1 here, which is turned into column 0 so
    // that the loops over columns run once.
    first = std::max(0, sel.firstCol);
    last = std::max(first, sel.lastCol);
}

void ClipboardMessage(int number) { AppMessageBox(TitlesFromUINT(number, 0)); }

}  // namespace

bool CGrid::Copy() {
    CSelection& sel = GridSelection();
    // Checked before the clipboard is touched: a copy of nothing keeps what it holds.
    if (!m_attr || !sel.IsActive() || sel.owner != this) return false;
    sel.Normalize();
    int first1 = 0, last1 = 0;
    SelectedColumns(sel, first1, last1);
    const std::string text = ClipboardBlockText(m_attr, std::max(0, sel.firstRow), sel.lastRow, first1, last1);
    // A result other than 0 is the number of the message to show, and the copy counts as failed.
    if (const int failure = PutClipboardText(text)) {
        ClipboardMessage(failure);
        return false;
    }
    return true;
}

bool CGrid::Paste() {
    if (!m_attr || !CanUserEdit()) return false;
    CSelection& sel = GridSelection();
    // Values are pasted into whole selected rows of this grid; a selection of single cells or one
    // owned by another grid is refused before the clipboard is read.
    if (sel.state != CSelection::ROWS || sel.owner != this) return false;
    sel.Normalize();
    std::string text;
    if (const int failure = GetClipboardText(text)) {
        ClipboardMessage(failure);
        return false;
    }
    // The text's own lines only: the end of the text is no further line to paste.
    const int selected = std::abs(sel.lastRow - sel.firstRow) + 1;
    const int lines = std::min(ClipboardVerifyLines(text.c_str(), static_cast<int>(text.size()) + 1, selected, 1),
                               ClipboardCountLines(text.c_str(), static_cast<unsigned>(text.size())));
    if (lines <= 0) {
        ClipboardMessage(kClipboardBadText);
        return false;
    }
    int first1 = 0, last1 = 0;
    SelectedColumns(sel, first1, last1);
    const int variant = m_attr->GetVariant(-1);
    const std::string unit = m_attr->GetTemplateUnit();
    COrvixCore* core = m_attr->GetCore();
    bool changed = false;
    // Walks through the buffer of text, which must not be changed until the last line has been
    // read.
    const char* at = text.c_str();
    for (int line = 0; line < lines; ++line) {
        const int r = sel.firstRow + line;
        for (int c = first1; c <= last1; ++c) {
            const std::string field = ReadClipboardField(at);
            const int index = m_attr->FlatIndex(r, c);
            const std::string before = m_attr->GetStr(index);
            m_attr->SetStr(field.c_str(), r, c, variant, unit.c_str());
            // The stored text is compared before and after, not the field itself, so a field that
            // leaves the element as it was makes no undo record.
            const std::string after = m_attr->GetStr(index);
            if (after == before) continue;
            changed = true;
            // Recorded in the paste's group, so that one Undo gives every cell back, and written
            // inside the paste's element of the command log.
            auto* store = new CCmdStore(m_attr, before, after, index);
            // A store that joins the group is no longer this method's to delete. One that is
            // refused, or has no core to go to, is deleted here and isn't logged.
            if (core && core->Commands().AddToGroup(store))
                store->WriteLog(3);
            else
                delete store;
        }
        SkipClipboardLineEnd(at);
    }
    if (changed) {
        // The dependents are put on the list once after the loop, and not for each cell, so they
        // are triggered by the finished values.
        m_attr->AddParamsDepFnsToList(TRIGGER_EDIT, 0);
        m_attr->SetCalcFn("");
    }
    return true;
}

void CGrid::LinkTabOrder(CTabOrder* group) {
    if (!group) return;
    // The old group is left first. Otherwise it would keep a pointer that the destructor, which
    // knows just the group in m_tabOrder, could not remove.
    if (m_tabOrder != group) LeaveTabOrder();
    m_tabOrder = group;
    group->push_back(this);
}

void CGrid::LeaveTabOrder() {
    if (!m_tabOrder) return;
    const auto at = std::find(m_tabOrder->begin(), m_tabOrder->end(), static_cast<CVisualBase*>(this));
    if (at != m_tabOrder->end()) m_tabOrder->erase(at);
    m_tabOrder = nullptr;
}

// Unlike LeaveTabOrder this also takes the table number out of the preference. The destructor
// calls the other one, so that closing a grid doesn't change its preference.
void CGrid::UnlinkTabOrder() {
    if (!m_tabOrder) return;
    LeaveTabOrder();
    if (m_pref) m_pref->TableNum = -1;
}

// Rows are added to and deleted from the parameter that gives dimension 0 its size, or the
// attribute itself when no root is named. The attribute must not be null; the callers make sure of
// that through CanAddDelete.
CAttr* CGrid::RowTarget() const {
    const std::string root = m_attr->Dims().GetRootName(0);
    if (root.empty()) return m_attr;
    return GetParamEx(root.c_str(), m_attr->GetFile(), 3);
}

int CGrid::InsertRowAt(int index) {
    if (!CanAddDelete()) return 0;
    BusyScope busy(m_attr->GetCore());
    CAttr* target = RowTarget();
    return target ? UserCmdResizeDim(target, nullptr, index, false) : 0;
}

int CGrid::OnClickedAppend() {
    // A new row goes behind the current one here and in front of it in Insert: with element 4
    // current, the index is 5 here and 4 there.
    return m_attr ? InsertRowAt(m_attr->GetCurIndex(0) + 1) : 0;
}

bool CGrid::Insert() {
    // The attribute is tested here as well, because its current index is read before InsertRowAt
    // can make its own check.
    return m_attr && InsertRowAt(m_attr->GetCurIndex(0)) == 1;
}

bool CGrid::InsertAfter() {
    return OnClickedAppend() == 1;
}

bool CGrid::Delete() {
    return OnClickedDelete() == 1;
}

int CGrid::OnClickedDelete() {
    if (!CanAddDelete()) return 0;
    // The last remaining element can't be deleted, so the dimension doesn't become empty this way.
    if (m_attr->Dims().GetSize(0) <= 1) {
        AppMessageBox("MB_CANT_DELETE_ONLY_ELEMENT");
        return 0;
    }
    BusyScope busy(m_attr->GetCore());
    CAttr* target = RowTarget();
    if (!target) return 0;
    // Read before the row goes, since the resize may move the current index. Afterwards the
    // element before it becomes current: 4 gives 3, and 0 stays 0.
    const int cur0 = m_attr->GetCurIndex(0);
    const int result = UserCmdResizeDim(target, nullptr, cur0, true);
    target->SetCurIndex(cur0 < 1 ? 0 : cur0 - 1, 0, 0);
    const std::string name = target->GetName();
    m_attr->ScrollVisuals(name.c_str(), GetLogRowOffset());
    m_attr->ScrollDimVisuals(name.c_str(), GetLogRowOffset());
    return result;
}

int CGrid::StoreAndUpdateDeps(const char* text, const CCell* cell) {
    return StoreAndUpdateDeps(text, GetCellIndex(cell));
}

int CGrid::StoreAndUpdateListOrTree(const char* text, const CCell* cell) {
    const int index = GetCellIndex(cell);
    // A cell that isn't in the grid gives a negative index, and its text is dropped here with the
    // result 0.
    return index < 0 ? 0 : StoreAndUpdateDeps(text, index);
}

int CGrid::OnSaveValue(const char* text, const CCell* cell) {
    if (!ChangeMark() || !CanUserEdit()) return 0;
    // As in CCell::Commit, the mark goes before the store so that a nested call doesn't store the
    // text twice.
    SetChangeMark(false);
    return StoreAndUpdateDeps(text, cell);
}

void CGrid::InitTablePref(CTablePref* tp, int clientWidth, int clientHeight) {
    if (!tp || !m_pref) return;
    tp->HeaderSize = std::clamp(m_pref->HeaderSize, 1, 4);
    tp->Flags = kExpandedTableFlags;
    // Works on a copy, so that taking the table number out doesn't touch the grid's own
    // preference.
    CVisualPref copy = *m_pref;
    copy.TableNum = -1;
    tp->MakeCompatiblePref(&copy, false);
    tp->AppendParam(m_pref->name.c_str(), m_attr ? m_attr->GetDisplayDigits() : 2, copy.ColWidth, copy.Flags);
    const int rows = GetAttrRowSize();
    const int cols = GetAttrColSize();
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    const int w = metrics.cellWidth > 0 ? clientWidth / metrics.cellWidth : 0;
    int h = metrics.lineHeight > 0 ? clientHeight / metrics.lineHeight : 0;
    if (tp->HasFlag(kTitleBarFlag)) h -= 1;
    // Two lines are set aside from the height. At 200 pixels and 20 a line that leaves up to 8
    // data rows, one fewer with a title bar. Below 3 lines, or without valid metrics, one row is
    // used.
    tp->DataRows = h >= 3 ? std::min(rows, h - 2) : 1;
    tp->DataCols = w > 0 ? std::min(cols, w) : 1;
    // The scroll position is carried over, but not past the last full page: 20 rows with 8 shown
    // allow 0 to 12.
    tp->rowOffset = std::clamp(m_pref->rowOffset, 0, std::max(0, rows - tp->DataRows));
    tp->colOffset = std::clamp(m_pref->colOffset, 0, std::max(0, cols - tp->DataCols));
    // A grid of a table keeps the outer table's flags of the dimensions both show.
    const CTablePref* outer = m_parentTable ? m_parentTable->GetTablePref() : nullptr;
    if (!outer) return;
    for (int k = 0; k < 2; ++k) {
        const std::string& name = outer->GetDim(k);
        if (!name.empty() && name == tp->GetDim(k)) tp->SetFlags(name.c_str(), outer->GetFlags(name.c_str()));
    }
}

void CGrid::CreateExpandedTable() {
    if (IsUnusedVisual()) return;
    CTableFrameBase* frame = NewTableFrame(nullptr, this);
    if (!frame) {
        AppMessageBox("ERR_TABLE_CREATE_FAILURE");
        return;
    }
    // The frame is entered in the view's list before Create runs, so it is already listed while
    // its window is being made.
    m_view->TableFrames().push_back(frame);
    frame->Create();
}

bool CGrid::OnGridCommand(unsigned id) {
    if (id == CMD_APPEND_ROW || id == CMD_DELETE_ROW) {
        if (id == CMD_APPEND_ROW) OnClickedAppend();
        else OnClickedDelete();
        return true;
    }
    if (id == CMD_EXPAND_GRID) {
        CreateExpandedTable();
        return true;
    }
    // The first number of each range is left out, so it falls through to OnCommand like any other
    // command.
    const bool sizing = (id > CMD_WIDTH_CELLS_0 && id <= CMD_WIDTH_CELLS_LAST) ||
                        (id > CMD_HEIGHT_CELLS_0 && id <= CMD_HEIGHT_CELLS_LAST);
    // A grid in a table hands its size commands to the table, which first gets this grid's
    // attribute and preference. A grid on its own leaves them to OnCommand.
    if (sizing && m_parentTable) {
        m_parentTable->SetAttr(m_attr);
        m_parentTable->SetVisualPref(m_pref);
        m_parentTable->ChangeSize(id);
        return true;
    }
    return OnCommand(id);
}

void CGrid::RedrawCellBorder(int row, int col) {
    CCell* cell = GetCell(row, col);
    // A position outside the grid gives a null cell, and nothing is drawn then or when the view is
    // no longer live.
    if (cell && CAttrView::IsLive(m_view)) DrawCellBorder(cell);
}
