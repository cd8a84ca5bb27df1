// The window-free half of a grid: the block of cells that shows one parameter's values, its
// orientation onto the parameter's dimensions, the cell array and its layout, the scroll bar's
// numbers and the scroll handling, filling the cells from the attribute, the one process-wide
// selection, and the store of a cell's typed text through the edit road. The cell's own rules
// (buttons, colours, the keys of its edit box, the change mark's commit) sit beside it. The
// windows derive from CGrid and CCell and supply the window operations.
#pragma once
#include <string>
#include <vector>

#include "app/views/tab_order.h"
#include "app/views/visual_base.h"

class CGrid;
class CTableBase;
class CTablePref;

/// A rectangle in the grid's coordinates (right and bottom outside).
struct CellRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    bool operator==(const CellRect&) const = default;
};

/// The one selection of grid cells of the program.
struct CSelection {
    enum State : int { NONE = 1, PARAMS = 2, ROWS = 4, CELLS = 8 };
    int firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0, firstParam = 0, lastParam = 0;
    int state = NONE;
    CGrid* owner = nullptr;

    bool IsActive() const { return state != 0 && owner != nullptr; }
    /// Orders the three ranges, smaller first, when active.
    void Normalize();
    /// The owner cancels its marking; then the record is reset.
    void Clear();
    void Reset();
};
/// The program's selection.
CSelection& GridSelection();

/// Colour indexes of the interface's palette the edit box of a cell takes.
enum CellColour : int {
    CELL_COLOUR_WHITE = 0,
    CELL_COLOUR_COMPUTED = 9,  ///< computed by a function instance, or an inactive cell
    CELL_COLOUR_LISTED_FN = 10,
    CELL_COLOUR_READ_ONLY = 11,
    CELL_COLOUR_HIGHLIGHT = -1,  ///< the system's highlight colours
};
/// What the edit box of a cell is painted with.
struct CellColours {
    int background = CELL_COLOUR_WHITE;  ///< CellColour; -1 the highlight
    int brush = 0;                       ///< 0 white, 1 computed, 2 a listed function
    bool redText = false;
    bool highlightText = false;
};

/// Widths of a cell's buttons.
inline constexpr int kDrillWidth = 14;
inline constexpr int kCaretWidth = 12;
/// Messages of the clipboard's steps.
inline constexpr int kClipboardCannotOpen = 2131;
inline constexpr int kClipboardCannotSet = 2134;
inline constexpr int kClipboardNoText = 2136;
inline constexpr int kClipboardBadText = 2137;
/// The grid's row commands.
enum GridCommand : unsigned { CMD_APPEND_ROW = 300, CMD_DELETE_ROW = 400 };
/// Control numbers inside a grid and a cell.
inline constexpr int kScrollBarId = 1000;
inline constexpr int kDrillId = 100;
inline constexpr int kEditId = 300;
inline constexpr int kCaretId = 500;

/// One value's cell. The window-free half keeps the state and decides; a window derives.
class CCell {
public:
    explicit CCell(int index) : m_index(index) {}
    virtual ~CCell() = default;
    CCell(const CCell&) = delete;
    CCell& operator=(const CCell&) = delete;

    /// Places the cell and decides its buttons and edit box: the window op places them.
    /// 0 when the window cannot be made.
    int Layout(CAttr* attr, CGrid* grid, int index, const CellRect& rect);
    void SetSelectAll(bool flag);
    bool IsSelectAll() const { return m_selectAll; }
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    int ValueIndex() const { return m_index; }
    const CellRect& Rect() const { return m_rect; }
    bool HasDrill() const { return m_drill; }
    bool HasCaret() const { return m_caret; }
    bool IsReadOnly() const { return m_readOnly; }
    CGrid* Grid() const { return m_grid; }
    /// The edit box's span inside the cell.
    int EditLeft() const { return m_drill ? kDrillWidth : 0; }
    int EditRight() const { return m_caret ? m_rect.Width() - kCaretWidth : m_rect.Width(); }

    /// Puts the text in and selects as the select-all flag says.
    void SetText(const std::string& text);
    std::string GetText() const { return HasEditBox() ? EditText() : std::string(); }
    /// Stores the text when the user may edit and the change mark is set; the mark cleared.
    void Commit(const std::string& text);
    /// A mouse activation: the grid's focus rule, then (unless Shift or Ctrl) the attribute's
    /// click on the value.
    void Activate(unsigned mouseFlags);
    /// The edit box's paint.
    CellColours Colours() const;
    /// The key the cell passes on: the grid navigates.
    void Navigate(int key, bool shift, bool ctrl);
    /// Opens the object the value names.
    int OpenEntry();
    /// Whether the cell's context menu is the colour dialog of a graphic parameter.
    bool HasColourDialog() const;
    /// The colour dialog of a graphic parameter's cell: 1 when a colour was stored.
    int ChooseColour();

    // The window operations; the window-free half keeps the text itself.
    virtual bool MakeWindow() { return true; }
    virtual bool HasEditBox() const { return m_edit; }
    virtual std::string EditText() const { return m_text; }
    virtual void PutEditText(const std::string& text) { m_text = text; }
    /// Selects the whole text or none, caret into view.
    virtual void ShowSelection(bool) {}
    /// Places the made window, buttons and edit box after Layout decided them.
    virtual void PlaceWindows() {}
    virtual void Repaint() {}
    /// Whether the cell (or its edit box) has the keyboard focus.
    virtual bool HasFocus() const { return false; }

    /// Mouse flags of Shift and Ctrl.
    static constexpr unsigned kMouseShift = 4, kMouseCtrl = 8;

private:
    int m_index;
    bool m_active = true;
    bool m_selectAll = false;
    bool m_drill = false, m_caret = false, m_edit = false, m_readOnly = false;
    CellRect m_rect;
    CGrid* m_grid = nullptr;
    CAttr* m_attr = nullptr;
    std::string m_text;
};

/// The keys of a cell's edit box.
enum EditKey : int {
    KEY_TAB, KEY_PAGE_UP, KEY_PAGE_DOWN, KEY_END, KEY_HOME, KEY_UP, KEY_DOWN, KEY_INSERT,
    KEY_ENTER, KEY_SHIFT, KEY_CTRL, KEY_ESCAPE, KEY_LEFT, KEY_RIGHT, KEY_DELETE, KEY_BACKSPACE,
    KEY_OTHER,
};
/// The edit box at the moment of a key.
struct EditState {
    int caret = 0;
    int selectionLength = 0;
    int textLength = 0;
    bool canEdit = true;
    bool selectAll = false;  ///< the cell shows its text all selected
    bool shift = false;
    bool printable = false;  ///< an other key whose code reads as a printable or white character
};
/// What the edit box does with a key.
struct EditAction {
    bool commitBefore = false;  ///< commit the text before anything else
    bool toEdit = false;        ///< the edit control handles the key press itself
    bool markChange = false;
    bool commitAfter = false;   ///< commit once the edit control handled it
    bool clearSelection = false;
    int navigate = -1;          ///< the key passed to the cell's Navigate; -1 none
    bool navigateShift = false;
};
EditAction EditKeyAction(EditKey key, const EditState& state);

class CGrid : public virtual CVisualBase {
public:
    CGrid();
    ~CGrid() override;

    enum TableFlags : unsigned { IN_TABLE = 1, IN_LARGE_TABLE = 2 };

    /// The window's size rule of each kind of grid.
    void AdjustSize(int) override = 0;
    bool IsGrid() const override { return true; }
    bool IsInLargeTable() const override { return (m_tableFlags & IN_LARGE_TABLE) != 0; }
    void CancelVisualSel(int repaint) override;
    void Display() override;
    /// The attribute changed: the cells read its values again and the window repaints.
    void DoInvalidate(const char* name, int erase) override;
    void Scroll(const char* dimension, int position) override;
    void SetText(int index, const std::string& text) override;
    /// The selected block of this grid onto the clipboard as text; false (the clipboard
    /// untouched) without a selection of this grid or when the clipboard fails.
    bool Copy() override;
    /// The clipboard's lines into the selected rows of this grid, as many rows as the text has
    /// lines; each changed value recorded in the open group. False when the user may not edit,
    /// without a rows selection of this grid, or when the clipboard or its text fails.
    bool Paste() override;
    /// A row inserted before or after the current one, or the current row deleted, through
    /// the undoable row command; false when the grid may not or the row change fails.
    bool Insert() override;
    bool InsertAfter() override;
    bool Delete() override;
    /// A grid of a dimension parameter the user may resize.
    bool CanInsert() const override { return CanAddDelete(); }
    bool CanDelete() const override { return CanAddDelete(); }

    // Orientation and accessors.
    int GetNumCols() const { return static_cast<int>(m_cols.size()); }
    int GetNumRows() const { return m_cols.empty() ? 0 : static_cast<int>(m_cols[0].size()); }
    bool IsValidCol(int c) const { return c >= 0 && c < GetNumCols(); }
    bool IsValidRow(int r) const { return r >= 0 && r < GetNumRows(); }
    int GetMaxCols() const;
    int GetMaxRows() const;
    int GetRowOffset() const;
    void SetRowOffset(int offset);
    int GetColOffset() const;
    void SetColOffset(int offset);
    int GetLogRowOffset() const { return IsHor() ? GetColOffset() : GetRowOffset(); }
    int GetLogColOffset() const { return IsHor() ? GetRowOffset() : GetColOffset(); }
    int GetAttrRowSize() const { return GetRowSize(m_attr, IsHor()); }
    int GetAttrColSize() const { return GetColSize(m_attr, IsHor()); }
    int GetAttrRowIndex() const;
    int GetAttrColIndex() const;
    int CalcDim0(int row, int col) const { return IsHor() ? GetColOffset() + col : GetRowOffset() + row; }
    int CalcDim1(int row, int col) const { return IsHor() ? GetRowOffset() + row : GetColOffset() + col; }
    int GetBlockHeight() const;
    int GetBlockWidth() const;
    /// RowsRes and ColsRes of the preference.
    void GetFolderSize(int& height, int& width) const;
    /// The cell of the attribute's name in the preference's folder; -1, -1 without one.
    void GetFolderCorner(int& row, int& col) const;
    bool IsHor() const { return m_horizontal != 0; }
    bool IsVert() const { return !IsHor(); }
    void SetHorizontal(int horizontal) { m_horizontal = horizontal; }
    void SetTableFlags(unsigned flags) { m_tableFlags = flags; }
    bool IsInTable() const { return (m_tableFlags & (IN_TABLE | IN_LARGE_TABLE)) != 0; }
    bool IsDimension() const;
    bool CanAddDelete() const;
    std::string GetAttrStr(int dim0, int dim1) const;

    // Cells.
    CCell* GetCell(int row, int col) const;
    CCell* GetAt(int row, int col) const { return GetCell(row, col); }
    bool FindCellIndex(const CCell* cell, int& row, int& col) const;
    int GetCellIndex(const CCell* cell) const;
    void ReAllocateCols(int rows, int cols);
    void RecreateCells(int left, int top, int width, int rows, int cols);
    /// The cell of the attribute's current element; null for a grid without rows or columns.
    CCell* GetCurrentCell() const;

    // The scroll bar's numbers.
    struct ScrollBar {
        bool made = false;
        bool vertical = true;
        int minimum = 0, maximum = 0, page = 0, position = 0;
        CellRect rect;
    };
    const ScrollBar& GetScrollBar() const { return m_bar; }
    void CreateScroll(int left, int top, int right, int bottom);
    enum ScrollCode : unsigned { SB_LINEUP = 0, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBPOSITION, SB_THUMBTRACK };
    void OnScroll(unsigned code, int pos);
    void DoScroll(int rowOffset, int colOffset);
    void DisplayCell(int row, int col);

    // Selection.
    void SelectCell(int dim0, int dim1);
    void SelectAttr(int dim0, int dim1);
    void UpdateSelState(int repaint);
    /// Moves the selection's moving ends by the amounts, clamped to the dimensions; an
    /// inactive selection is taken over at the current indexes.
    void ExtendSel(int dRows, int dCols);
    void CancelOutsideSel();
    void SetSelVisual() { GridSelection().owner = this; }
    bool IsSelVisual() const { return GridSelection().owner == this; }
    void ChildReceivedFocus(CCell* cell);
    /// A click beside the cells: all rows of the parameter selected. Ctrl held in a table
    /// skips the element's own click.
    void OnLButtonDown(bool ctrl);

    // The store of a typed text.
    using CVisualBase::StoreAndUpdateDeps;
    int StoreAndUpdateDeps(const char* text, const CCell* cell);
    int StoreAndUpdateListOrTree(const char* text, const CCell* cell);
    int OnSaveValue(const char* text, const CCell* cell);
    bool ChangeMark() const { return m_changeMark != 0; }
    void SetChangeMark(bool mark) { m_changeMark = mark ? 1 : 0; }
    /// A key pressed on the grid itself (EditKey).
    void OnKeyDown(int key, bool shift, bool ctrl) { OnNavigate(key, shift ? 1 : 0, ctrl ? 1 : 0); }
    /// The key a cell passes on (EditKey): another grid's selection let go, then the move.
    virtual void OnNavigate(int key, int shift, int ctrl);
    /// The move of a key within the parameter and across the grids of the tab-order group;
    /// shift -1 (from outside callers) keeps the selection of a parameter the user may not edit.
    void DoNavigate(int key, int shift, int ctrl, int focus);
    /// The offsets brought round the current element, the visuals of its dimensions scrolled;
    /// with focus the current cell takes the keyboard.
    void ScrollToCurrentElement(int focus);

    // The tab-order group.
    CTabOrder* GetTabOrder() const { return m_tabOrder; }
    /// Joins the group at its end.
    void LinkTabOrder(CTabOrder* group);
    /// Leaves the group (its first place) and the preference's table number becomes -1.
    void UnlinkTabOrder();

    // Rows of a dimension parameter.
    /// Appends a row after the current one (command 300, the Insert key); the answer of the
    /// row change, 0 when the grid may not.
    int OnClickedAppend();
    /// Deletes the current row (command 400); the answer of the row change, 0 when the grid
    /// may not or the row is the only one.
    int OnClickedDelete();

    /// Fills a table preference so that the grid shows as an expanded table. The client size
    /// is the area the table may take.
    void InitTablePref(CTablePref* tp, int clientWidth, int clientHeight);
    /// Opens the grid enlarged in a table frame; nothing for a placeholder.
    void CreateExpandedTable();
    /// The table that holds the grid; null for a grid placed directly in a view.
    CTableBase* GetParentTable() const { return m_parentTable; }
    void SetParentTable(CTableBase* table) { m_parentTable = table; }
    /// The grid's commands: 300 and 400 append and delete a row, 1706 enlarges it, a Width or Height command of a grid in a table
    /// goes to the table, the rest to the element's own commands. False for one it lacks.
    bool OnGridCommand(unsigned id);
    /// Draws a black frame round the cell's window on the view; nothing for a missing cell.
    void RedrawCellBorder(int row, int col);

    /// Cells made since the grid was; a window counts its own.
    int CellsMade() const { return m_cellsMade; }

protected:
    /// Makes a cell of the kind the grid shows.
    virtual CCell* NewCell(int index) { return new CCell(index); }
    /// The scroll bar's numbers changed.
    virtual void ScrollBarChanged() {}
    /// Takes the keyboard focus.
    virtual void TakeFocus() {}
    /// Gives the keyboard focus to a cell.
    virtual void FocusCell(CCell*) {}
    /// Puts the text on the clipboard (replacing what was there); 0, or the message number of
    /// the step that failed.
    virtual int PutClipboardText(const std::string&) { return kClipboardCannotOpen; }
    /// The clipboard's text; 0, or the message number of the step that failed.
    virtual int GetClipboardText(std::string&) { return kClipboardCannotOpen; }
    /// Hands the Delete key to the cell's edit box; false when the edit box had it already.
    virtual bool PassDeleteKey(CCell*) { return true; }
    /// Draws the first cell with the swatch of a graphic parameter.
    virtual void PaintSwatch(CCell*) {}
    /// Draws the frame round a cell's rectangle on the view.
    virtual void DrawCellBorder(CCell*) {}

private:
    void SetBarPosition(int position);
    /// The grid's place among the parameters of its table; -1 outside a table. A cell the
    /// grid selects names it as the selection's parameter range, so that a table's grid marks
    /// the cell it selects.
    int TablePosition() const;
    /// The parameter a row change goes to: the root of the first dimension, or the attribute.
    CAttr* RowTarget() const;
    /// A row inserted at the index of the first dimension; the answer of the row change, 0 when
    /// the grid may not.
    int InsertRowAt(int index);
    /// The group is left without touching the preference, which may be gone.
    void LeaveTabOrder();
    CTabOrder* m_tabOrder = nullptr;
    std::vector<std::vector<CCell*>> m_cols;
    int m_horizontal = 0;
    unsigned m_tableFlags = 0;
    int m_changeMark = 0;
    int m_cellsMade = 0;
    ScrollBar m_bar;
    CTableBase* m_parentTable = nullptr;
};
