// The grid's and cells' windows.
#include "app/qt/views/grid_wnd.h"

#include <QColorDialog>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include "app/interface_res.h"
#include "app/qt/interface_qt.h"
#include "app/qt/erovan2_app.h"
#include "app/qt/main_frame.h"
#include "app/qt/dialogs/small_dialogs.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/drop_wnd.h"
#include "app/qt/views/visual_wnd.h"
#include "app/views/clipboard.h"
#include "app/views/view_services.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/swatch.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/util/notify.h"

namespace {

/// A key that only changes the others (Alt opens the menu bar): the grid and its cells leave
/// it alone, so that the selection stays for the menu's commands.
bool IsModifierKey(int key) {
    return key == Qt::Key_Alt || key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

QColor FromColourRef(uint32_t colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }


}  // namespace

EditKey EditKeyOf(int qtKey) {
    switch (qtKey) {
        // Qt reports Shift+Tab as a key of its own. Both become KEY_TAB, and the key handlers of
        // the edit box and the grid count Backtab as Shift to keep the direction.
        case Qt::Key_Tab: case Qt::Key_Backtab: return KEY_TAB;
        case Qt::Key_PageUp: return KEY_PAGE_UP;
        case Qt::Key_PageDown: return KEY_PAGE_DOWN;
        case Qt::Key_End: return KEY_END;
        case Qt::Key_Home: return KEY_HOME;
        case Qt::Key_Up: return KEY_UP;
        case Qt::Key_Down: return KEY_DOWN;
        case Qt::Key_Insert: return KEY_INSERT;
        case Qt::Key_Return: case Qt::Key_Enter: return KEY_ENTER;
        case Qt::Key_Shift: return KEY_SHIFT;
        case Qt::Key_Control: return KEY_CTRL;
        case Qt::Key_Escape: return KEY_ESCAPE;
        case Qt::Key_Left: return KEY_LEFT;
        case Qt::Key_Right: return KEY_RIGHT;
        case Qt::Key_Delete: return KEY_DELETE;
        case Qt::Key_Backspace: return KEY_BACKSPACE;
        // Letters, digits and other typed characters end here too; CEd tells them apart by the
        // event's text.
        default: return KEY_OTHER;
    }
}

int AnswerColourDialog(int* colour) {
    if (!colour) return 0;
    const QColor chosen = QColorDialog::getColor(FromColourRef(static_cast<uint32_t>(*colour)));
    // An invalid colour means the dialog was cancelled: the caller's value stays unchanged and the
    // answer is 0.
    if (!chosen.isValid()) return 0;
    *colour = static_cast<int>(RgbColour(chosen.red(), chosen.green(), chosen.blue()));
    return 1;
}

// ---- Edit box ----

CEd::CEd(CCellWnd* cell, QWidget* parent) : QLineEdit(parent), m_cell(cell) {
    setAlignment(Qt::AlignCenter);
    setFrame(false);
    setFont(InterfaceNormalFont());
}

void CEd::PutText(const QString& text) {
    // While the flag is set, focusOutEvent commits nothing, so text put in by the program is not
    // taken for the user's entry.
    m_busy = true;
    setText(text);
    m_busy = false;
}

bool CEd::event(QEvent* event) {
    // Tab and Shift+Tab are the table's keys, not the focus chain's.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            // Returning true ends the handling here. Passed on to the base class, the key could
            // move the focus to the next widget.
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CEd::keyPressEvent(QKeyEvent* event) {
    // An ignored event goes on to the parent widget, so Alt can still reach the menu bar.
    if (IsModifierKey(event->key())) return event->ignore();
    CGrid* grid = m_cell->Grid();
    // Held until the method returns, so it spans both commits and the navigation. It gets null
    // when there is no grid or no attribute.
    BusyScope busy(grid && grid->GetAttr() ? grid->GetAttr()->GetCore() : nullptr);
    const EditKey key = EditKeyOf(event->key());
    // Backtab counts as Shift even if the modifier is not reported with it.
    const bool shift = (event->modifiers() & Qt::ShiftModifier) || event->key() == Qt::Key_Backtab;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    EditState state;
    // With a selection the caret is taken as its start: "34" selected in "12345" gives caret 2,
    // selection length 2 and text length 5.
    state.caret = hasSelectedText() ? selectionStart() : cursorPosition();
    state.selectionLength = static_cast<int>(selectedText().size());
    state.textLength = static_cast<int>(text().size());
    state.canEdit = !isReadOnly();
    state.selectAll = m_cell->IsSelectAll();
    state.shift = shift;
    const QString typed = event->text();
    // Judged by the first character typed. A tab counts as a space for isSpace but moves between
    // cells here, so it is left out by name.
    state.printable = !typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0).isSpace()) && typed.at(0) != '\t';
    const EditAction action = EditKeyAction(key, state);
    // The order of these steps matters: the first commit takes the text as it was before the key,
    // the line edit then applies the key, the second commit reads the changed text, and navigation
    // comes last because it may move the focus to another cell. A negative navigate means no move.
    if (action.commitBefore) m_cell->Commit(text().toStdString());
    if (action.markChange && grid) grid->SetChangeMark(true);
    if (action.toEdit) QLineEdit::keyPressEvent(event);
    if (action.commitAfter) m_cell->Commit(text().toStdString());
    if (action.clearSelection) deselect();
    if (action.navigate >= 0) m_cell->Navigate(action.navigate, action.navigateShift, ctrl);
    // Without this the key could travel up to the cell, whose keyPressEvent would navigate a
    // second time.
    event->accept();
}

void CEd::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // An active, writable cell remembers its text and shows its selection. An inactive cell must
    // not hold the focus, so it is passed to the top-level window. An active read-only cell needs
    // neither.
    if (!isReadOnly() && m_cell->IsActive()) {
        m_focusText = text();
        m_cell->ShowSelection(m_cell->IsSelectAll());
    } else if (!m_cell->IsActive()) {
        if (QWidget* frame = window()) frame->setFocus();
    }
}

void CEd::focusOutEvent(QFocusEvent* event) {
    // Leaving the box by any route, mouse included, commits what was typed, except while PutText
    // is setting the text.
    if (!m_busy) m_cell->Commit(text().toStdString());
    deselect();
    // A mouse grab left behind would keep sending mouse events to a box that no longer has the
    // focus.
    if (QWidget::mouseGrabber() == this) releaseMouse();
    QLineEdit::focusOutEvent(event);
}

void CEd::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_cell->IsActive()) return;
    // The line edit goes first, so that it has finished with the click before the cell is
    // activated with the Shift and Ctrl flags.
    QLineEdit::mouseReleaseEvent(event);
    unsigned flags = 0;
    if (event->modifiers() & Qt::ShiftModifier) flags |= CCell::kMouseShift;
    if (event->modifiers() & Qt::ControlModifier) flags |= CCell::kMouseCtrl;
    m_cell->Activate(flags);
    // The cell keeps its select-all mark (and colours); the caret stays where clicked.
    deselect();
    m_cell->ApplyColours();
}

// ---- Buttons ----

CDrillWnd::CDrillWnd(CCellWnd* cell, QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    // The button must not take the focus: a click on it would otherwise make the edit box lose it
    // and commit its text.
    setFocusPolicy(Qt::NoFocus);
    const QPixmap bitmap = LoadBitmapRes("res://130");
    // If the bitmap cannot be loaded, an arrow stands in, so the button is never blank.
    if (!bitmap.isNull()) setIcon(bitmap);
    else setArrowType(Qt::RightArrow);
    // The button is created as a child of this cell in PlaceWindows and is destroyed with it, so
    // the captured pointer serves for the button's lifetime.
    connect(this, &QToolButton::clicked, [cell] { cell->OpenEntry(); });
}

CCaretWnd::CCaretWnd(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    // As with the drill button, a press leaves the focus where it is.
    setFocusPolicy(Qt::NoFocus);
    setArrowType(Qt::DownArrow);
}

// ---- Cell ----

CCellWnd::CCellWnd(QWidget* grid, int index) : QWidget(grid), CCell(index) {
    // The cell erases nothing of its own: its children and the grid paint.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::ClickFocus);
}

bool CCellWnd::MakeWindow() {
    const CellRect& r = Rect();
    setGeometry(r.left, r.top, r.Width(), r.bottom - r.top);
    show();
    return true;
}

// Before the first PlaceWindows there is no edit box, and the text is empty.
std::string CCellWnd::EditText() const { return m_ed ? m_ed->text().toStdString() : std::string(); }

void CCellWnd::PutEditText(const std::string& text) {
    // Goes through PutText and not setText, so that the busy flag covers the change.
    if (m_ed) m_ed->PutText(QString::fromStdString(text));
    ApplyColours();
}

void CCellWnd::ShowSelection(bool all) {
    if (!m_ed) return;
    if (all) m_ed->selectAll();
    else m_ed->deselect();
    ApplyColours();
}

// The focus may be on the cell itself or on its edit box, and both count as the cell's.
bool CCellWnd::HasFocus() const { return hasFocus() || (m_ed && m_ed->hasFocus()); }

// Can be called again after any change of the cell: child widgets are created when first needed,
// then moved, and hidden instead of deleted when the cell no longer has them. Their positions are
// relative to the cell, not to the grid.
void CCellWnd::PlaceWindows() {
    const int height = InterfaceMetricsRecord().lineHeight;
    if (HasDrill()) {
        if (!m_drill) m_drill = new CDrillWnd(this, this);
        m_drill->setGeometry(0, 0, kDrillWidth, height);
        m_drill->show();
    } else if (m_drill) {
        m_drill->hide();
    }
    if (HasCaret()) {
        if (!m_caret) {
            m_caret = new CCaretWnd(this);
            // Uses pressed, not clicked, so the list opens as the button goes down. The main frame
            // is looked up at that moment, and the cell's own top-level window is used when there
            // is none.
            connect(m_caret, &QToolButton::pressed, this, [this] {
                CEROVAN2App* application = CEROVAN2App::Get();
                QWidget* main = application && application->MainFrame() ? static_cast<QWidget*>(application->MainFrame())
                                                                        : window();
                CDropCtrls::Get().OpenFromCell(this, main);
            });
        }
        // Set against the right edge: a cell 100 wide with a button of 16 would place it at 84.
        m_caret->setGeometry(Rect().Width() - kCaretWidth, 0, kCaretWidth, height);
        m_caret->show();
    } else if (m_caret) {
        m_caret->hide();
    }
    if (!m_ed) m_ed = new CEd(this, this);
    // Renewed at each call, because the cell may have become read-only or writable since the last
    // one.
    m_ed->setReadOnly(IsReadOnly());
    m_ed->setGeometry(EditLeft(), 0, EditRight() - EditLeft(), height);
    m_ed->show();
    ApplyColours();
}

void CCellWnd::Repaint() { update(); }

// Later choices override earlier ones: brush 4 is the default, brush 1 or 2 replaces it, the
// read-only colour replaces either, and a highlighted cell overrides them all, its text colour
// included.
void CCellWnd::ApplyColours() {
    if (!m_ed) return;
    const CellColours colours = Colours();
    QPalette palette = m_ed->palette();
    QBrush base = InterfaceBrush(4);
    if (colours.brush == 1 || colours.brush == 2) base = InterfaceBrush(colours.brush);
    if (colours.background == CELL_COLOUR_READ_ONLY)
        base = QBrush(FromColourRef(static_cast<uint32_t>(CInterface::Get().GetColor(CELL_COLOUR_READ_ONLY))));
    QColor text = colours.redText ? QColor(Qt::red) : QColor(Qt::black);
    if (colours.highlightText) {
        // Taken from the Highlight entries of the box's own palette. The loop below changes just
        // Base and Text, so calling this repeatedly does not wear these entries away.
        base = palette.brush(QPalette::Active, QPalette::Highlight);
        text = palette.color(QPalette::Active, QPalette::HighlightedText);
    }
    // All three groups get the same colours; otherwise the cell would look different when its
    // window is inactive or the box is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::Base, base);
        palette.setColor(group, QPalette::Text, text);
    }
    m_ed->setPalette(palette);
}

void CCellWnd::SetSwatch(const CSwatch* swatch) {
    m_hasSwatch = swatch != nullptr;
    // The swatch is copied, so the caller's object need not outlive the call. Null ends the swatch
    // display and shows the edit box again.
    if (swatch) m_swatch = *swatch;
    if (m_ed) m_ed->setVisible(!m_hasSwatch);
    update();
}

void CCellWnd::paintEvent(QPaintEvent*) {
    if (!m_hasSwatch) return;
    // Builds a single tile of kSide x kSide pixels; the brush made from it repeats the tile over
    // the whole cell.
    QImage pattern(CSwatch::kSide, CSwatch::kSide, QImage::Format_RGB32);
    for (int row = 0; row < CSwatch::kSide; ++row)
        for (int col = 0; col < CSwatch::kSide; ++col)
            pattern.setPixelColor(col, row, FromColourRef(m_swatch.Pixel(col, row)));
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(pattern));
}

void CCellWnd::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    CGrid* grid = Grid();
    if (!grid) return;
    // A colour cell opens its dialog in place of a menu, and the grid is redrawn when ChooseColour
    // answers 1.
    if (HasColourDialog()) {
        if (ChooseColour() == 1) grid->Display();
        return;
    }
    // The grid's own menu; the chosen command goes the grid's way (a table's for its sizes).
    CMenu menu;
    grid->CreateMenu(menu);
    if (menu.GetCount() == 0) return;
    // An id of 0 means that nothing was chosen.
    if (const unsigned id = TrackMenu(menu, event->globalPos(), this)) grid->OnGridCommand(id);
}

void CCellWnd::keyPressEvent(QKeyEvent* event) {
    // Needed here as well: the edit box ignores modifier keys, so they arrive at the cell as its
    // parent, and they must go further up without navigating.
    if (IsModifierKey(event->key())) return event->ignore();
    QWidget::keyPressEvent(event);
    Navigate(EditKeyOf(event->key()), (event->modifiers() & Qt::ShiftModifier) != 0,
             (event->modifiers() & Qt::ControlModifier) != 0);
}

// ---- Grid ----

CGridWnd::CGridWnd(QWidget* parent) : CVisual(parent) {
    setFocusPolicy(Qt::ClickFocus);
    // The grid's own commands beside the element's.
    Target().OnCommand(CMD_APPEND_ROW, [this] { OnClickedAppend(); });
    Target().OnCommand(CMD_DELETE_ROW, [this] { OnClickedDelete(); });
    Target().OnCommand(CMD_EXPAND_GRID, [this] { CreateExpandedTable(); });
}

// The border is a child of the view's canvas, not of the grid, so Qt does not delete it together
// with the grid.
CGridWnd::~CGridWnd() { delete m_border; }

// Besides its own repaint the grid renews the colours of its cells. The cast passes over places
// that hold no cell window.
void CGridWnd::InvalidateWindow(bool) {
    update();
    for (int c = 0; c < GetNumCols(); ++c)
        for (int r = 0; r < GetNumRows(); ++r)
            if (auto* cell = dynamic_cast<CCellWnd*>(GetCell(r, c))) cell->ApplyColours();
}

// Given in screen coordinates, as is the top below.
int CGridWnd::GetDropListLeft() const { return mapToGlobal(QPoint(0, 0)).x(); }

int CGridWnd::GetDropListTop() const {
    const int top = mapToGlobal(QPoint(0, 0)).y();
    // The current row counted from the first visible one: with a line height of 20, row 7 and an
    // offset of 5, the list lies 40 pixels below the grid's top. A row scrolled out above gives a
    // negative number, and the grid's top is used.
    const int shown = GetCurDim0() - GetRowOffset();
    return shown >= 0 ? top + shown * InterfaceMetricsRecord().lineHeight : top;
}

// The numbers from GetScrollBar are what counts, and the Qt bar is made to follow them. The bar is
// created once, at the first call, and its actions are translated into scroll codes for OnScroll.
void CGridWnd::ScrollBarChanged() {
    const ScrollBar& numbers = GetScrollBar();
    if (!m_bar) {
        m_bar = new QScrollBar(numbers.vertical ? Qt::Vertical : Qt::Horizontal, this);
        m_bar->setObjectName("1000");
        m_bar->setProperty("controlId", kScrollBarId);
        connect(m_bar, &QScrollBar::actionTriggered, [this](int action) {
            if (m_settingBar) return;
            unsigned code = SB_THUMBTRACK;
            switch (action) {
                case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
                case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
                case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
                case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
                case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
                default: return;
            }
            // When actionTriggered is emitted, sliderPosition already holds the new place while
            // value does not, so the slider's position is the one to read.
            const int position = m_bar->sliderPosition();
            OnScroll(code, position);
            m_settingBar = true;
            // OnScroll may settle on another position than the one asked for, so the bar is set to
            // the grid's result. The flag keeps this change from being handled as another scroll.
            m_bar->setSliderPosition(GetScrollBar().position);
            m_settingBar = false;
            Display();
        });
    }
    m_settingBar = true;
    const CellRect& r = numbers.rect;
    m_bar->setGeometry(r.left, r.top, r.Width(), r.bottom - r.top);
    // The grid's maximum includes the last page, while Qt's is the last position at which the
    // slider can start: minimum 0, maximum 99 and page 10 give 0 to 90. The lower bound keeps the
    // range valid when everything fits on one page.
    m_bar->setRange(numbers.minimum, std::max(numbers.minimum, numbers.maximum - numbers.page + 1));
    m_bar->setPageStep(std::max(1, numbers.page));
    m_bar->setValue(numbers.position);
    m_settingBar = false;
    m_bar->show();
}

void CGridWnd::FocusCell(CCell* cell) {
    auto* window = dynamic_cast<CCellWnd*>(cell);
    if (!window) return;
    // The edit box is preferred because it handles the keys of an entry; a cell without one takes
    // the focus itself.
    if (window->Edit()) window->Edit()->setFocus(Qt::TabFocusReason);
    else window->setFocus(Qt::TabFocusReason);
}

void CGridWnd::PaintSwatch(CCell* cell) {
    auto* window = dynamic_cast<CCellWnd*>(cell);
    auto* holder = dynamic_cast<CSwatchHolder*>(GetAttr());
    // Does nothing unless the attribute is a swatch holder and the cell has a window.
    if (window && holder) window->SetSwatch(holder->GetSwatch());
}

namespace {
/// A black frame without fill over the view, through which the mouse passes.
class CellBorderWnd : public QWidget {
public:
    explicit CellBorderWnd(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::black);
        // drawRect with a thin pen reaches one pixel past the given width and height. Taking one
        // off keeps the right and bottom lines inside the widget: one of 50 x 20 is drawn from 0
        // to 49 and from 0 to 19.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};
}  // namespace

void CGridWnd::DrawCellBorder(CCell* cell) {
    auto* window = dynamic_cast<CCellWnd*>(cell);
    auto* view = dynamic_cast<CAttrViewWnd*>(GetView());
    if (!window || !view) return;
    QWidget* canvas = view->Canvas();
    // One border serves the whole grid and moves from cell to cell. It is made again if the grid
    // now stands on another canvas, since it must be a child of the canvas it is drawn over.
    if (!m_border || m_border->parentWidget() != canvas) {
        delete m_border;
        m_border = new CellBorderWnd(canvas);
    }
    // The cell's position is translated to the canvas, because the border is not a child of the
    // grid.
    m_border->setGeometry(QRect(window->mapTo(canvas, QPoint(0, 0)), window->size()));
    m_border->show();
    // Raised above its sibling widgets, which would otherwise cover it.
    m_border->raise();
}

void CGridWnd::paintEvent(QPaintEvent*) {
    // The cells show the values; the grid paints its background and label area.
    QPainter painter(this);
    painter.fillRect(rect(), InterfaceBrush(0));
    PaintLabel(painter);
}

bool CGridWnd::PassDeleteKey(CCell* cell) {
    auto* window = dynamic_cast<CCellWnd*>(cell);
    CEd* ed = window ? window->Edit() : nullptr;
    // Only a Delete pressed on the grid itself goes on, once: one from an edit box (the one
    // passed on included) was handled there.
    if (!ed || m_passingDelete || !hasFocus()) return false;
    m_passingDelete = true;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent returns after the edit box has handled the key, so the flag is set during the
    // whole handling and the event may live on the stack.
    QCoreApplication::sendEvent(ed, &press);
    m_passingDelete = false;
    return true;
}

void CGridWnd::mousePressEvent(QMouseEvent* event) {
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // In a table, a click with Ctrl skips the element's own handling and goes straight to the
    // grid's OnLButtonDown; other left clicks go through both, the element's first.
    if (!(IsInTable() && ctrl)) CVisual::mousePressEvent(event);
    OnLButtonDown(ctrl);
}

// Answers 0 on success and an error code otherwise, as GetClipboardText does.
int CGridWnd::PutClipboardText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return kClipboardCannotOpen;
    clipboard->setText(DialogText(text));
    return 0;
}

int CGridWnd::GetClipboardText(std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return kClipboardCannotOpen;
    const QMimeData* data = clipboard->mimeData();
    // On either failure the caller's text is left untouched.
    if (!data || !data->hasText()) return kClipboardNoText;
    text = data->text().toStdString();
    return 0;
}

void CGridWnd::keyPressEvent(QKeyEvent* event) {
    if (IsModifierKey(event->key())) return event->ignore();
    // The clipboard keys of the grid itself (its rows selected by a click beside the cells).
    if (event->matches(QKeySequence::Copy)) {
        Copy();
        return event->accept();
    }
    if (event->matches(QKeySequence::Paste)) {
        UserCmdPaste(new CCmdPaste(this));
        Display();
        return event->accept();
    }
    // Backtab is passed as Tab with Shift, since EditKeyOf gives both keys the same code.
    OnKeyDown(EditKeyOf(event->key()), (event->modifiers() & Qt::ShiftModifier) || event->key() == Qt::Key_Backtab,
              (event->modifiers() & Qt::ControlModifier) != 0);
    event->accept();
}

void CGridWnd::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    CMenu menu;
    CreateMenu(menu);
    // A grid without commands shows no menu at all.
    if (menu.GetCount() == 0) return;
    if (const unsigned id = TrackMenu(menu, event->globalPos(), this)) OnGridCommand(id);
}

void CGridWnd::PostNcDestroy() {
    // deleteLater waits for the event loop. closeEvent calls this while the grid is still handling
    // its event, where an immediate delete would destroy it under its own running method. A grid
    // outside a large table is not deleted here.
    if (IsInLargeTable()) deleteLater();
}

void CGridWnd::closeEvent(QCloseEvent* event) {
    CVisual::closeEvent(event);
    // The element may refuse to close, and then the grid must stay.
    if (event->isAccepted()) PostNcDestroy();
}
