// The program's own table windows. A table draws, from top to bottom for a vertical table: its
// title bar (a line, with the enlarge button at its right end), the header cells with each
// parameter's title (HeaderSize lines, none for a grid-like table), and the data cells: one
// grid per parameter side by side, DataRows lines high, with one scroll bar over dimension 0
// at the right that all of them share. A horizontal table turns this by a quarter: the header
// is a column of titles at the left, one grid per parameter below each other, the scroll bar
// under them. The frame shows a table, or a grid as a table of its own, enlarged in an MDI
// sub-window. The look stays plain and close to the grids: the interface's background, font
// and a flat sunken edge.
#pragma once
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/qt/views/grid_wnd.h"
#include "app/views/table_base.h"

class QLabel;
class QScrollBar;

class CTableWnd;

/// A grid of a table; the table forgets it when it goes.
class CTableGridWnd : public CGridWnd {
public:
    CTableGridWnd(CTableWnd* table);
    ~CTableGridWnd() override;
    void AdjustSize(int) override {}

private:
    CTableWnd* m_table;
};

/// The in-place rename box of a title bar: Enter and focus loss commit, Escape cancels.
class CInPlaceEditWnd : public QLineEdit {
public:
    explicit CInPlaceEditWnd(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Close(bool commit);
    bool m_closing = false;
};

/// The title bar's window: the title, the enlarge button, a drag's mouse and the rename box.
class CTitleBarWnd : public QWidget, public CTitleBarWindow {
public:
    CTitleBarWnd(CTitleBar& bar, QWidget* parent);
    ~CTitleBarWnd() override;

    void PlaceWindow(int x, int y, int width, int height) override;
    void SetWindowText(const std::string& text) override;
    void ShowEdit(const CellRect& rect) override;
    void DestroyWindow() override;
    QToolButton* Button() const { return m_button; }
    CInPlaceEditWnd* Edit() const { return m_edit; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// The button centred in the square at the right end.
    void PositionButton();
    CTitleBar* m_bar;
    QToolButton* m_button = nullptr;
    CInPlaceEditWnd* m_edit = nullptr;
};

class CTableWnd : public QWidget, public CTableBase {
public:
    /// A table of the preference in the view; large for a table in its own frame.
    CTableWnd(CTablePref& preference, CAttrView* view, bool large = false);
    ~CTableWnd() override;

    int IsLargeTable() const override { return m_large ? 1 : 0; }
    /// The window in the view's canvas at the layout cell.
    void CreateTableWnd(int row, int column, CAttrView* view) override;
    /// The window inside another widget (a frame) at its top-left corner.
    void CreateInside(QWidget* parent);
    int GetTableRows() const override { return m_rows; }
    int GetTableCols() const override { return m_cols; }
    void SetTableSize(int rows, int columns) override;
    int GetShownRows() const override { return m_rows; }
    int GetNeededRows() const override { return GetDim0Size(); }

    bool HasWindow() const override { return true; }
    void InvalidateWindow(bool) override;
    void DoInvalidate(const char* name, int erase) override;
    void Display() override;
    void DestroyElement() override;
    void SetWindowText(const std::string& text) override;
    CellRect WindowRect() const override;
    void MoveWindowTo(int x, int y) override { move(x, y); }
    void GrowWindow(int dx, int dy, bool repaint) override;
    void CaptureMouse(bool on) override;
    bool HasCapture() const override { return m_capture; }
    void RaiseWindow() override { raise(); }
    void TakeFocus() override { setFocus(); }
    void DestroyTableWindow() override { hide(); }
    void TrackMenu(CMenu& menu, int x, int y) override;
    /// The scroll bar follows a scroll of the table's dimension-0 parameter.
    void Scroll(const char* dimension, int position) override;
    void ScrollGridsTo(int position) override;
    bool ContainsScreenPoint(int x, int y) const override;
    void TopCentre(int& x, int& y) const override;
    int MainClientHeight() const override;

    const std::vector<CTableGridWnd*>& Grids() const { return m_grids; }
    /// A grid that went (a large table's with its window) leaves the table's list.
    void ForgetGrid(CTableGridWnd* grid);
    /// The grids the keys move between, in the table's order.
    const CTabOrder& TabOrder() const { return m_tabOrder; }
    QScrollBar* Bar() const { return m_bar; }
    CTitleBarWnd* TitleBarWnd() const { return m_titleWnd; }
    /// The size the table's cells take.
    QSize TableSize() const;
    /// The cells of dimension 0: the data rows of a vertical table, the data columns across a
    /// horizontal one.
    int Dim0Cells() const { return IsHor() ? m_cols : m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    /// Makes the title bar, headers, grids and scroll bar, and places them.
    void Build();
    void ClearChildren();
    void ScrollTo(int position);
    bool m_large;
    int m_rows = 0, m_cols = 1;
    bool m_capture = false;
    CTabOrder m_tabOrder;
    std::vector<CTableGridWnd*> m_grids;
    std::vector<QLabel*> m_headers;
    QScrollBar* m_bar = nullptr;
    CTitleBarWnd* m_titleWnd = nullptr;
};

/// A table or grid enlarged in its own MDI sub-window.
class CTableFrameWnd : public QMdiSubWindow, public CTableFrameBase {
public:
    CTableFrameWnd(CAttrView* view, CTableBase* table, CGrid* grid);
    ~CTableFrameWnd() override;

    CTableBase* GetTable() override { return m_table; }
    CTableWnd* Table() const { return m_table; }
    /// The frame as large as its table.
    void SnapToTable(int) override;
    /// Into the MDI area of the view's frame (or the given one), shown and active.
    void Create() override;
    static void SetArea(QMdiArea* area);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    /// The preference of an enlarged grid, which the frame owns.
    std::unique_ptr<CTablePref> m_gridPref;
    CTableWnd* m_table = nullptr;
};

/// The desktop's frame factory; installed by InitTavlo.
CTableFrameBase* NewTableFrameWnd(CTableBase* table, CGrid* grid);
/// The desktop's table factory.
CTableBase* NewTableWnd(CTablePref& preference, CAttrView* view);
