// The window-free half of a table: a block of a folder that shows several parameters of the
// viewed object side by side along their common dimensions, laid out by a table preference.
// It holds the preference, the title bar and the drag state and carries out what a table does
// to the template and the view: its context menu and commands, growing and shrinking inside
// the folder's grid of names, dragging to another cell or folder, and linking itself to the
// attributes it shows. The table frame's and the title bar's window-free halves sit beside it.
// The concrete tables and frames (the desktop's windows) derive and supply the window
// operations and the sizes left open here.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/table_factory.h"
#include "app/views/grid.h"

class CAttrView;
class CFolder;
class CGrid;
class CSubObj;
class CTableBase;
class CTableFrameBase;
class CTablePref;

/// Commands of a table's context menu.
enum TableCommand : unsigned {
    CMD_MAXIMIZE_TABLE = 1701,
    CMD_RENAME_TABLE = 1710,
    CMD_ADD_ATTR = 1711,
    CMD_COPY_TABLE = 1731,
    CMD_SHOW_DIMENSION = 1741,
    CMD_HIDE_DIMENSION = 1742,
    CMD_DELETE_TABLE = 1750,
    CMD_DATA_ROWS_FIRST = 1761,  ///< to 1780: 1 to 20 data rows
    CMD_DATA_ROWS_LAST = 1780,
    CMD_ADD_ATTR_BASE = 3500,    ///< 3501 onwards: the candidate parameters
};
/// The most data rows a table shows, the most candidates its menu offers, and the candidates
/// per menu column.
inline constexpr int kMaxDataRows = 20;
inline constexpr int kMaxMenuCandidates = 300;
inline constexpr int kCandidatesPerColumn = 40;
/// The menu-flag of an item that starts a new menu column.
inline constexpr unsigned MF_MENUBREAK = 0x20;
/// The mouse flag of the Ctrl key.
inline constexpr unsigned kMouseControl = 0x8;

/// A view that goes deletes its tables and table frames.
void ReleaseViewTables(CAttrView* view);

/// The in-place rename of a table's title: one for the process.
class CInPlaceEdit {
public:
    CTableBase* Table() const { return m_table; }
    const std::string& Text() const { return m_text; }
    bool IsOpen() const { return m_open; }
    void Open(CTableBase* table, const std::string& text);
    void SetText(const std::string& text) { m_text = text; }
    /// Enter or focus loss: the text becomes the table's title; the box closes.
    void Commit();
    /// Escape: the box closes, the title unchanged.
    void Cancel();
    /// A table that goes is no longer edited.
    void Forget(const CTableBase* table);

private:
    std::string m_text;
    CTableBase* m_table = nullptr;
    bool m_open = false;
};

/// The window of a title bar.
class CTitleBarWindow {
public:
    virtual ~CTitleBarWindow() = default;
    /// In the table window's client coordinates.
    virtual void PlaceWindow(int x, int y, int width, int height) = 0;
    virtual void SetWindowText(const std::string& text) = 0;
    /// The in-place edit box over the rectangle, the text all selected, with the focus.
    virtual void ShowEdit(const CellRect& rect) = 0;
    /// The window goes; the title bar forgets it first.
    virtual void DestroyWindow() = 0;
};

/// The strip above a table: its title, the start of a drag, the in-place rename and the
/// enlarge button (command 1701).
class CTitleBar {
public:
    CTitleBar();
    ~CTitleBar();
    CTitleBar(const CTitleBar&) = delete;
    CTitleBar& operator=(const CTitleBar&) = delete;

    static CInPlaceEdit m_Edit;

    CTableBase* GetTable() const { return m_table; }
    void SetTable(CTableBase* table) { m_table = table; }
    int Height() const { return m_height; }
    /// The translation of the table's title; empty without a table.
    std::string GetTableTitle() const;
    /// The text area of a bar of the width and height: the client less the button's square,
    /// inset by 1 pixel.
    static CellRect TextRect(int width, int height);
    /// The paint's text area, which the rename covers.
    void SetPaintedRect(const CellRect& rect) { m_rect = rect; }
    const CellRect& PaintedRect() const { return m_rect; }
    /// Opens the in-place rename over the text area; nothing without a table or window, or
    /// while a rename runs.
    void OnRename();
    /// Left button down: the table's drag starts with the flags.
    void OnLButtonDown(unsigned flags, int x, int y);
    void CreateExpandedTable();
    /// Over the table window's client area, a line high.
    void ResizeToTable();

    bool HasWindow() const { return m_window != nullptr; }
    CTitleBarWindow* Window() const { return m_window; }
    void SetWindow(CTitleBarWindow* window) { m_window = window; }
    void SetWindowText(const std::string& text) {
        if (m_window) m_window->SetWindowText(text);
    }
    void DestroyWindow();

private:
    CellRect m_rect;
    int m_height;
    CTableBase* m_table = nullptr;
    CTitleBarWindow* m_window = nullptr;
};

/// The frame in which a table or grid shows enlarged.
class CTableFrameBase {
public:
    explicit CTableFrameBase(CAttrView* view = nullptr);
    virtual ~CTableFrameBase() = default;
    CTableFrameBase(const CTableFrameBase&) = delete;
    CTableFrameBase& operator=(const CTableFrameBase&) = delete;

    CAttrView* GetView() const { return m_view; }
    CSubObj* GetFileObj() const { return m_file; }
    virtual CTableBase* GetTable() { return nullptr; }
    virtual void SnapToTable(int) {}
    virtual void Create() {}
    /// Leaves the view's list of table frames.
    void UnlinkView();
    /// The table's title or "STR_UNTITLED", translated, then " - ", the file's name without its
    /// extension, a blank and the file's type name when the view's object lies in a file.
    std::string MakeTitle();
    /// The table's context menu at a point (screen coordinates) when its window exists.
    void OnContextMenu(int x, int y);

protected:
    CAttrView* m_view;
    CSubObj* m_file;
};

/// The frame the desktop makes for a table or a grid; null when none is made.
void SetTableFrameFactory(NewFrameFn factory);
CTableFrameBase* NewTableFrame(CTableBase* table, CGrid* grid);

class CTableBase : public CVisualBase {
public:
    explicit CTableBase(CTablePref& preference);
    /// Leaves the view's list of tables; the title bar's window goes.
    ~CTableBase() override;

    // The operations the concrete table supplies.
    virtual int IsLargeTable() const { return 0; }
    virtual void CreateTableWnd(int row, int column, CAttrView* view) = 0;
    virtual int GetTableRows() const = 0;
    virtual int GetTableCols() const = 0;
    /// Shows that many data rows and columns; -1 leaves a count.
    virtual void SetTableSize(int rows, int columns) = 0;
    virtual int GetShownRows() const = 0;
    virtual int GetNeededRows() const = 0;

    // Accessors.
    CTablePref* GetTablePref() const { return m_tablePref; }
    std::string GetLayoutName() const override;
    CFolder* Folder() const override;
    const std::string& GetDim0() const;
    const std::string& GetDim1() const;
    bool HasDim0() const { return !GetDim0().empty(); }
    bool HasDim1() const { return !GetDim1().empty(); }
    bool IsHor() const;
    bool IsVert() const { return !IsHor(); }
    bool HasTitleBar() const;
    bool IsGridlike() const;
    bool IsTable() const override { return true; }
    bool HasSingleDependentGrid() const;
    void NormalizeColRow(int& column, int& row) const;
    bool IsValidRow(int r) const { return r >= 0 && r < GetTableRows(); }
    bool IsValidCol(int c) const { return c >= 0 && c < GetTableCols(); }
    CAttr* GetDimAttr(int k) const;
    int GetDim0Size() const;
    bool CanResizeDim(int k) const;
    bool IsReplacementVisible(const char* name) const override;
    CTitleBar& TitleBar() { return m_titleBar; }
    bool IsDragging() const { return m_dragging != 0; }
    bool LinkFlag() const { return m_linkFlag != 0; }

    void SetTitle(const std::string& text);
    void OnRename();
    void LinkAttributes();
    void LinkAttribute(const char* name);
    void ResizeWnd(int dx, int dy, int repaint);
    void ResizeInPlace(int n);
    void ResizeSmaller(int n);
    void ResizeLarger(int n);
    void Autosize();

    // The clipboard, through the grid of this table that holds the selection.
    /// That grid; null when the selection lies in no grid of this table.
    CGrid* SelectedGrid() const;
    bool CanCopy() const override;
    /// A rows selection of a grid whose parameter the user may edit.
    bool CanPaste() const override;
    bool Copy() override;
    /// The grid's paste as one undoable command on the core's list.
    bool Paste() override;

    // The context menu.
    /// Builds the menu: the dimension item, the candidates to add, the table's own items.
    void BuildContextMenu(CMenu& menu);
    /// Builds the menu, then shows it at the point (screen coordinates) or, for a point outside
    /// the window, at the middle of its top edge.
    void DoContextMenu(int x, int y);
    unsigned MenuFlags(unsigned id, const CVisualPref* pref, CAttr* attr) override;
    void MenuItem(unsigned id, CMenu& menu, const CVisualPref* pref, CAttr* attr) override;
    std::string MenuTitle(unsigned id, const CVisualPref* pref, CAttr* attr) override;

    // Commands.
    void OnAddAttr(unsigned id);
    void OnShowDimension();
    void OnHeaderSize(unsigned id);
    void OnChangeRows(unsigned id);
    void ChangeRows(int n);
    void ChangeSize(unsigned id);
    void OnDeleteTable();
    void CreateExpandedTable();
    /// Runs a table command by id; false for one the table does not have.
    bool OnTableCommand(unsigned id);

    // Dragging by the title bar; points in the table window's client coordinates.
    void BeginDrag(unsigned flags, int x, int y);
    void OnMouseMove(unsigned flags, int x, int y);
    void EndDrag(unsigned flags, int x, int y);

    // Window operations; nothing without a window.
    virtual void SetWindowText(const std::string&) {}
    /// The window's rectangle in the view's client coordinates.
    virtual CellRect WindowRect() const { return {}; }
    virtual void MoveWindowTo(int, int) {}
    virtual void GrowWindow(int, int, bool) {}
    virtual void CaptureMouse(bool) {}
    virtual bool HasCapture() const { return false; }
    virtual void RaiseWindow() {}
    virtual void TakeFocus() {}
    virtual void DestroyTableWindow() {}
    /// Shows the menu at the point and runs the chosen command.
    virtual void TrackMenu(CMenu&, int, int) {}
    /// Moves every grid of the table to the position along dimension 0 (a grid's move to its
    /// current element takes the other columns along).
    virtual void ScrollGridsTo(int) {}
    /// Whether a screen point lies inside the window.
    virtual bool ContainsScreenPoint(int, int) const { return false; }
    /// The window's top edge middle on the screen.
    virtual void TopCentre(int& x, int& y) const { x = y = 0; }
    /// The height of the main window's client area.
    virtual int MainClientHeight() const { return 0; }

protected:
    /// The (R) ending: every view re-reads its layout, the table goes once its command is done.
    void EndRefresh();
    /// The (V) ending: the view is marked for a rebuild and repainted.
    void EndRebuild();
    /// The (L) ending: the view recomputes its layout size.
    void EndLayout();
    /// The table's first cell and span in its folder; false when its name is not there.
    bool FindArea(int& row, int& col, int& height, int& width) const;
    /// Grows the table's area in its folder (table in the view only).
    void GrowArea(int rows, int cols, bool mark);

    CTitleBar m_titleBar;
    int m_dragStartX = 0, m_dragStartY = 0;
    int m_dragging = 0;
    unsigned char m_linkFlag = 0;
    CTablePref* m_tablePref;
    /// A preference taken out of its folder (deleted or moved) that the table still shows.
    std::unique_ptr<CTablePref> m_ownedPref;

private:
    void LinkName(CSubObj* object, const std::string& name, bool locked);
    bool EngineLocked() const;
};
