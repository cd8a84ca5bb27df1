// The windows of a grid and its cells: the grid widget with its scroll bar (control 1000), the
// cell widget with its edit box (centred, read-only when the user may not edit, painted by the
// cell's colour rules), the drill button that opens the object a value names and the drop-down
// button, and the graphic parameter's swatch drawn in the first cell.
#pragma once
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include "app/qt/views/visual_wnd.h"
#include "app/views/grid.h"
#include "framework/catalog/swatch.h"

class CCellWnd;
class QScrollBar;

/// A cell's edit box: the key table of the window-free cell, Tab characters swallowed, the
/// commit on focus loss unless busy.
class CEd : public QLineEdit {
public:
    CEd(CCellWnd* cell, QWidget* parent);
    /// Puts a text in without a commit on the way.
    void PutText(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CCellWnd* m_cell;
    bool m_busy = false;
    QString m_focusText;
};

/// The drill button at a cell's left edge: opens the object the value names.
class CDrillWnd : public QToolButton {
public:
    CDrillWnd(CCellWnd* cell, QWidget* parent);
};

/// The drop-down button at a cell's right edge.
class CCaretWnd : public QToolButton {
public:
    explicit CCaretWnd(QWidget* parent);
};

class CCellWnd : public QWidget, public CCell {
public:
    CCellWnd(QWidget* grid, int index);

    bool MakeWindow() override;
    bool HasEditBox() const override { return m_ed != nullptr; }
    std::string EditText() const override;
    void PutEditText(const std::string& text) override;
    void ShowSelection(bool all) override;
    void PlaceWindows() override;
    void Repaint() override;
    bool HasFocus() const override;

    CEd* Edit() const { return m_ed; }
    CDrillWnd* Drill() const { return m_drill; }
    CCaretWnd* Caret() const { return m_caret; }
    /// The edit box's palette from the cell's colour rules.
    void ApplyColours();
    /// Draws the graphic parameter's swatch over the cell at the next paint.
    void SetSwatch(const CSwatch* swatch);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CEd* m_ed = nullptr;
    CDrillWnd* m_drill = nullptr;
    CCaretWnd* m_caret = nullptr;
    bool m_hasSwatch = false;
    CSwatch m_swatch;
};

/// The grid's window over the window-free grid, an element with its label area; a kind of
/// grid supplies its size rule.
class CGridWnd : public CVisual, public CGrid {
public:
    explicit CGridWnd(QWidget* parent);
    ~CGridWnd() override;

    bool HasWindow() const override { return true; }
    void InvalidateWindow(bool) override;
    /// A grid of a large table goes with its window; the owner deletes the others.
    void PostNcDestroy();
    QScrollBar* Bar() const { return m_bar; }
    /// Where a drop-down list of the grid opens on the screen: the grid's left edge, and its
    /// top edge moved down to the current row when that row is shown below the first.
    int GetDropListLeft() const;
    int GetDropListTop() const;
    /// The frame drawn round a cell on the view; null before the first.
    QWidget* CellBorder() const { return m_border; }

protected:
    CCell* NewCell(int index) override { return new CCellWnd(this, index); }
    void ScrollBarChanged() override;
    void TakeFocus() override { setFocus(); }
    void FocusCell(CCell* cell) override;
    void PaintSwatch(CCell* cell) override;
    void DrawCellBorder(CCell* cell) override;
    bool PassDeleteKey(CCell* cell) override;
    /// The system clipboard as text: bytes shown as the interface shows them out, UTF-8 in.
    int PutClipboardText(const std::string& text) override;
    int GetClipboardText(std::string& text) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    /// Owned by the view's canvas, which may go first.
    QPointer<QWidget> m_border;
    QScrollBar* m_bar = nullptr;
    bool m_settingBar = false;
    bool m_passingDelete = false;
};

/// The key of a key press in the edit box's table.
EditKey EditKeyOf(int qtKey);
/// The desktop's answer to the colour dialog request: the colour (0x00BBGGRR) in and out; 1 on
/// OK, 0 on Cancel.
int AnswerColourDialog(int* colour);
