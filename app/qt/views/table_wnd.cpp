// The table, title bar, rename box and table frame windows.
#include "app/qt/views/table_wnd.h"

#include <utility>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/visual_wnd.h"
#include "app/table_factory.h"
#include "app/views/attr_view.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/folder.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/sub_obj.h"
#include "framework/core/table_pref.h"
#include "framework/core/visual_pref.h"
#include "framework/util/titles.h"

namespace {

/// The width of a table's scroll bar.
constexpr int kBarWidth = 14;
/// The MDI area of frames whose view has none (a table shown outside a child frame).
QMdiArea* g_area = nullptr;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Turns Qt's modifiers into the flag bits the window-free table code takes; Control and Shift can
// both be set.
unsigned MouseFlags(const QMouseEvent* event) {
    unsigned flags = 0;
    if (event->modifiers() & Qt::ControlModifier) flags |= kMouseControl;
    if (event->modifiers() & Qt::ShiftModifier) flags |= CCell::kMouseShift;
    return flags;
}

/// The title of a table's parameter: its catalog title, else its name.
QString ParamTitle(CSubObj* object, const std::string& name) {
    // A missing object or attribute leaves the title empty, and the parameter's own name is shown
    // instead.
    CAttr* attr = object ? GetParamEx(name.c_str(), object, 3) : nullptr;
    const std::string title = attr ? attr->GetTitle() : std::string();
    return Text(title.empty() ? name : title);
}

CTableBase* MakeTable(CTablePref& preference, void* view) {
    // The pointer must have been a CAttrView pointer when it became void, because a static_cast
    // from void does not adjust for a derived class's layout.
    return NewTableWnd(preference, static_cast<CAttrView*>(view));
}

/// The desktop's tables and frames are the table library the program starts.
[[maybe_unused]] const bool kRegistered = (RegisterTableLibrary(MakeTable, NewTableFrameWnd), true);

}  // namespace

// ---- Rename box ----

CInPlaceEditWnd::CInPlaceEditWnd(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignCenter);
    setFrame(false);
    setFont(InterfaceNormalFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
}

void CInPlaceEditWnd::Close(bool commit) {
    // Closing can come back in here: hiding the focused box sends a focus-out, which calls
    // Close(true). The flag lets the first call decide, so Escape is not followed by a commit.
    if (m_closing) return;
    m_closing = true;
    // The text goes to the shared edit state first, since Commit takes no argument and works from
    // that state.
    CTitleBar::m_Edit.SetText(text().toStdString());
    if (commit) CTitleBar::m_Edit.Commit();
    else CTitleBar::m_Edit.Cancel();
    hide();
    // Close runs inside the box's own key or focus handler, so the delete has to wait for the
    // event loop.
    deleteLater();
}

void CInPlaceEditWnd::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return: case Qt::Key_Enter: Close(true); return;
        case Qt::Key_Escape: Close(false); return;
        default: QLineEdit::keyPressEvent(event);
    }
}

void CInPlaceEditWnd::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Leaving the box by a click elsewhere commits the text, just as Enter does.
    Close(true);
}

// ---- Title bar ----

CTitleBarWnd::CTitleBarWnd(CTitleBar& bar, QWidget* parent) : QWidget(parent), m_bar(&bar) {
    bar.SetWindow(this);
    m_button = new QToolButton(this);
    m_button->setObjectName("1701");
    m_button->setToolTip(Text(TitlesFromUINT(CMD_MAXIMIZE_TABLE, 0)));
    m_button->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    m_button->setAutoRaise(true);
    connect(m_button, &QToolButton::clicked, [this] {
        // The test matters between DestroyWindow, which clears the pointer, and the actual delete
        // of this widget.
        if (m_bar) m_bar->CreateExpandedTable();
    });
    PositionButton();
}

CTitleBarWnd::~CTitleBarWnd() {
    // The bar may have been given another window in the meantime; its pointer is cleared only when
    // it still names this one.
    if (m_bar && m_bar->Window() == this) m_bar->SetWindow(nullptr);
}

void CTitleBarWnd::PlaceWindow(int x, int y, int width, int height) {
    setGeometry(x, y, width, height);
    PositionButton();
}

void CTitleBarWnd::SetWindowText(const std::string& text) {
    setWindowTitle(Text(text));
    update();
}

// The box is filled from the shared edit state, the same one Close writes back to, so that state
// must hold the title before this call.
void CTitleBarWnd::ShowEdit(const CellRect& rect) {
    m_edit = new CInPlaceEditWnd(this);
    m_edit->setGeometry(rect.left, rect.top, rect.Width(), rect.bottom - rect.top);
    m_edit->setText(Text(CTitleBar::m_Edit.Text()));
    m_edit->selectAll();
    m_edit->show();
    m_edit->setFocus();
}

void CTitleBarWnd::DestroyWindow() {
    // Clearing the pointer first cuts the tie to the bar: later paint or mouse events, and the
    // destructor, then leave it alone.
    m_bar = nullptr;
    hide();
    deleteLater();
}

void CTitleBarWnd::PositionButton() {
    const int side = height();
    // The button is a square one pixel smaller on each side than the bar's height: a bar 20 high
    // gets a button of 18, starting 19 pixels from the right edge. The lower limit of 0 covers
    // bars less than two pixels high.
    const int size = std::max(0, side - 2);
    m_button->setIconSize(QSize(size, size));
    m_button->setGeometry(width() - side + (side - size) / 2, (side - size) / 2, size, size);
}

void CTitleBarWnd::resizeEvent(QResizeEvent*) { PositionButton(); }

void CTitleBarWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width(), h = height();
    // The square at the right end, as wide as the bar is high, is left out because the button sits
    // there.
    painter.fillRect(QRect(0, 0, w - h, h), InterfaceBrush(0));
    // The flat sunken edge along the bottom.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, h - 1, w - h - 1, h - 1);
    const CellRect text = CTitleBar::TextRect(w, h);
    // The rectangle is reported before the return for an empty title, so the bar knows it in that
    // case too.
    if (m_bar) m_bar->SetPaintedRect(text);
    const std::string title = m_bar ? m_bar->GetTableTitle() : std::string();
    if (title.empty()) return;
    painter.setFont(InterfaceNormalFont());
    painter.setPen(Qt::black);
    const QRect area(text.left, text.top - 1, text.Width(), text.bottom - text.top);
    const QString shown = Text(title);
    // A title too wide for its area is aligned left so that its beginning stays readable; centring
    // would cut off both ends.
    if (painter.fontMetrics().horizontalAdvance(shown) > area.width())
        painter.drawText(area.translated(0, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    else
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void CTitleBarWnd::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (!m_bar || event->button() != Qt::LeftButton) return;
    // The bar and table work in the table's coordinates, so the point is mapped from this widget
    // to its parent. The move and release handlers do the same.
    const QPoint at = mapToParent(event->position().toPoint());
    m_bar->OnLButtonDown(MouseFlags(event), at.x(), at.y());
}

void CTitleBarWnd::mouseMoveEvent(QMouseEvent* event) {
    CTableBase* table = m_bar ? m_bar->GetTable() : nullptr;
    // Moves count only during a drag that the table has begun; CaptureMouse keeps them coming to
    // this widget when the pointer leaves it.
    if (!table || !table->IsDragging()) return;
    const QPoint at = mapToParent(event->position().toPoint());
    table->OnMouseMove(MouseFlags(event), at.x(), at.y());
}

void CTitleBarWnd::mouseReleaseEvent(QMouseEvent* event) {
    CTableBase* table = m_bar ? m_bar->GetTable() : nullptr;
    if (!table || !table->IsDragging()) return;
    const QPoint at = mapToParent(event->position().toPoint());
    table->EndDrag(MouseFlags(event), at.x(), at.y());
}

// The base handler calls mousePressEvent, so the second click of a double click reaches the bar as
// another press.
void CTitleBarWnd::mouseDoubleClickEvent(QMouseEvent* event) { QWidget::mouseDoubleClickEvent(event); }

// ---- Table ----

CTableGridWnd::CTableGridWnd(CTableWnd* table) : CGridWnd(table), m_table(table) {}

CTableGridWnd::~CTableGridWnd() {
    // A grid can be deleted by the table or by Qt as a child widget; either way the table's list
    // must not keep its pointer.
    if (m_table) m_table->ForgetGrid(this);
}

void CTableWnd::ForgetGrid(CTableGridWnd* grid) {
    std::erase(m_grids, grid);
}

CTableWnd::CTableWnd(CTablePref& preference, CAttrView* view, bool large)
    : QWidget(nullptr), CTableBase(preference), m_large(large) {
    m_view = view;
    setFocusPolicy(Qt::ClickFocus);
    // At least one row and one column are kept, even when the preference says 0.
    m_rows = std::max(1, preference.DataRows);
    m_cols = std::max(1, preference.DataCols);
}

// The grids are deleted here, while m_grids still exists, because their destructors call
// ForgetGrid. Left to QWidget's destructor, they would run after the table's members are gone.
CTableWnd::~CTableWnd() { ClearChildren(); }

void CTableWnd::ClearChildren() {
    // The list is emptied before the first delete. Each grid's destructor calls ForgetGrid, which
    // would otherwise erase from the vector this loop is walking.
    for (CTableGridWnd* grid : std::exchange(m_grids, {})) delete grid;
    for (QLabel* label : m_headers) delete label;
    m_headers.clear();
    delete m_bar;
    m_bar = nullptr;
}

void CTableWnd::CreateTableWnd(int row, int column, CAttrView* view) {
    m_view = view;
    auto* viewWnd = dynamic_cast<CAttrViewWnd*>(view);
    if (viewWnd) setParent(viewWnd->Canvas());
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    int scrollX = 0, scrollY = 0;
    if (view) view->ScrollPosition(scrollX, scrollY);
    move(metrics.ColumnX(column) - scrollX, metrics.RowY(view->LayoutRowOf(Folder(), row)) - scrollY);
    Build();
    show();
}

void CTableWnd::CreateInside(QWidget* parent) {
    setParent(parent);
    move(0, 0);
    Build();
    // Changing a widget's parent hides it, so it has to be shown again.
    show();
}

// Computes the size from the preferences and not from the child widgets, so it can be asked before
// Build has made them. Build lays the children out by the same sums; a change to one needs the
// other.
QSize CTableWnd::TableSize() const {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    const CTablePref& pref = *GetTablePref();
    const int title = HasTitleBar() ? metrics.lineHeight : 0;
    const int header = IsGridlike() ? 0 : pref.HeaderSize;
    int widthCells = 0;
    for (const std::string& name : pref.Params()) {
        const CVisualPref* visual = pref.FindPref(name.c_str());
        // A horizontal table uses one line for each parameter. Otherwise a parameter takes its
        // column width times the number of columns: widths of 10 and 8 with one column give 18
        // cells.
        widthCells += IsHor() ? 1 : std::max(1, visual ? visual->ColWidth : 1) * m_cols;
    }
    if (IsHor()) {
        const int across = (header + Dim0Cells()) * metrics.cellWidth;
        return {across + metrics.border, title + widthCells * metrics.lineHeight + kBarWidth + metrics.border};
    }
    return {widthCells * metrics.cellWidth + kBarWidth + metrics.border,
            title + (header + m_rows) * metrics.lineHeight + metrics.border};
}

// Makes the headers, grids and scroll bar anew each time, so pointers to them do not outlast a
// call. The title bar window is kept and just resized.
void CTableWnd::Build() {
    ClearChildren();
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    const CTablePref& pref = *GetTablePref();
    const int W = metrics.cellWidth, H = metrics.lineHeight;
    const int title = HasTitleBar() ? H : 0;
    const int header = IsGridlike() ? 0 : pref.HeaderSize;
    CSubObj* object = GetObj();
    resize(TableSize());
    if (HasTitleBar() && !m_titleWnd) {
        m_titleWnd = new CTitleBarWnd(m_titleBar, this);
        m_titleBar.ResizeToTable();
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_titleWnd->show();
    } else if (m_titleWnd) {
        m_titleBar.ResizeToTable();
    }
    int place = 0;
    for (const std::string& name : pref.Params()) {
        CVisualPref* visual = GetTablePref()->FindPref(name.c_str());
        CAttr* attr = object ? object->GetAttr(name.c_str(), 3) : nullptr;
        const int colWidth = std::max(1, visual ? visual->ColWidth : 1);
        auto* label = new QLabel(ParamTitle(object, name), this);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setFont(InterfaceBoldFont());
        label->setFrameStyle(QFrame::Panel | QFrame::Raised);
        if (header > 0) label->show(); else label->hide();
        m_headers.push_back(label);
        auto* grid = new CTableGridWnd(this);
        grid->LinkTabOrder(&m_tabOrder);
        grid->SetAttr(attr);
        grid->SetVisualPref(visual);
        grid->SetView(m_view);
        grid->SetHorizontal(IsHor() ? 1 : 0);
        grid->SetTableFlags(m_large ? CGrid::IN_LARGE_TABLE : CGrid::IN_TABLE);
        grid->SetParentTable(this);
        if (IsHor()) {
            // Each line is one pixel higher than the step to the next, so neighbouring rows share
            // their border line.
            label->setGeometry(0, title + place * H, header * W, H + 1);
            grid->setGeometry(header * W, title + place * H, Dim0Cells() * W + 1, H + 1);
            grid->RecreateCells(0, 0, W, 1, Dim0Cells());
            ++place;
        } else {
            const int width = colWidth * W * m_cols;
            label->setGeometry(place, title, width + 1, header * H + 1);
            grid->setGeometry(place, title + header * H, width + 1, m_rows * H + 1);
            grid->RecreateCells(0, 0, colWidth * W, m_rows, m_cols);
            // The place advances by the width without the extra pixel, so neighbours overlap by
            // one: a width of 80 fills pixels 0 to 80 and the next column starts at 80.
            place += width;
        }
        // A parameter without an attribute still gets its header and grid, but there is nothing to
        // link.
        if (attr) grid->LinkAttr(attr);
        grid->Display();
        grid->show();
        m_grids.push_back(grid);
    }
    const int needed = GetNeededRows();
    m_bar = new QScrollBar(IsHor() ? Qt::Horizontal : Qt::Vertical, this);
    m_bar->setObjectName("1000");
    // The last position is the one that shows the final cells: 30 needed with 10 visible gives a
    // range of 0 to 20, and data that fits gives 0 to 0.
    m_bar->setRange(0, std::max(0, needed - Dim0Cells()));
    m_bar->setPageStep(Dim0Cells());
    m_bar->setValue(std::clamp(pref.GetDim0Offset(), 0, m_bar->maximum()));
    if (IsHor())
        m_bar->setGeometry(header * W, title + place * H + 1, Dim0Cells() * W, kBarWidth);
    else
        m_bar->setGeometry(place + 1, title + header * H, kBarWidth, m_rows * H + 1);
    // Connected after the range and value are set, so building the bar does not call ScrollTo.
    connect(m_bar, &QScrollBar::valueChanged, [this](int value) { ScrollTo(value); });
    m_bar->show();
    LinkAttributes();
}

void CTableWnd::Scroll(const char* dimension, int position) {
    // Ignores a scroll along any dimension other than the one the bar stands for.
    if (!m_bar || !dimension || GetTablePref()->GetDim0() != dimension) return;
    // The grids scrolled themselves: only the bar moves.
    const QSignalBlocker quiet(m_bar);
    m_bar->setValue(std::clamp(position, m_bar->minimum(), m_bar->maximum()));
}

void CTableWnd::ScrollGridsTo(int position) {
    // Setting the bar is enough: its valueChanged signal runs ScrollTo, which moves the grids.
    // When the value stays the same there is no signal and no scrolling.
    if (m_bar) m_bar->setValue(std::clamp(position, m_bar->minimum(), m_bar->maximum()));
}

void CTableWnd::ScrollTo(int position) {
    for (CTableGridWnd* grid : m_grids) {
        if (IsHor()) grid->DoScroll(-1, position);
        else grid->DoScroll(position, -1);
        grid->Display();
    }
}

void CTableWnd::SetTableSize(int rows, int columns) {
    // A negative count leaves that direction as it is, while 0 is raised to 1.
    if (rows >= 0) m_rows = std::max(1, rows);
    if (columns >= 0) m_cols = std::max(1, columns);
    Build();
    if (m_titleWnd) m_titleBar.ResizeToTable();
}

void CTableWnd::InvalidateWindow(bool erase) {
    for (CTableGridWnd* grid : m_grids) grid->InvalidateWindow(erase);
    if (m_titleWnd) m_titleWnd->update();
    update();
}

void CTableWnd::DoInvalidate(const char*, int erase) {
    Display();
    InvalidateWindow(erase != 0);
}

void CTableWnd::Display() {
    for (CTableGridWnd* grid : m_grids) grid->Display();
}

void CTableWnd::DestroyElement() {
    // The table and its grids are unlinked at once, since the objects themselves live on until the
    // event loop deletes them.
    UnlinkAttrs();
    for (CTableGridWnd* grid : m_grids) grid->UnlinkAttrs();
    hide();
    deleteLater();
}

void CTableWnd::SetWindowText(const std::string& text) {
    setWindowTitle(Text(text));
    if (m_titleWnd) m_titleWnd->update();
}

CellRect CTableWnd::WindowRect() const {
    const QRect r = geometry();
    // The right and bottom edges lie just past the last pixel, unlike QRect's own right(): left 10
    // with width 50 gives 60, not 59.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CTableWnd::GrowWindow(int dx, int dy, bool repaint) {
    resize(width() + dx, height() + dy);
    if (repaint) update();
}

void CTableWnd::CaptureMouse(bool on) {
    m_capture = on;
    if (!m_titleWnd) return;
    // The title bar takes the grab because its move and release handlers are what drive the drag.
    if (on) m_titleWnd->grabMouse();
    else m_titleWnd->releaseMouse();
}

void CTableWnd::TrackMenu(CMenu& menu, int x, int y) {
    // The leading colons pick the free function; the method of the same name would hide it. An id
    // of 0 runs no command.
    if (const unsigned id = ::TrackMenu(menu, QPoint(x, y), this)) OnTableCommand(id);
}

bool CTableWnd::ContainsScreenPoint(int x, int y) const {
    return rect().contains(mapFromGlobal(QPoint(x, y)));
}

void CTableWnd::TopCentre(int& x, int& y) const {
    const QPoint top = mapToGlobal(QPoint(width() / 2, 0));
    x = top.x();
    y = top.y();
}

int CTableWnd::MainClientHeight() const {
    const QWidget* top = window();
    return top ? top->height() : 0;
}

void CTableWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), InterfaceBrush(0));
}

void CTableWnd::contextMenuEvent(QContextMenuEvent* event) {
    DoContextMenu(event->globalPos().x(), event->globalPos().y());
}

CTableBase* NewTableWnd(CTablePref& preference, CAttrView* view) { return new CTableWnd(preference, view); }

// ---- Frame ----

void CTableFrameWnd::SetArea(QMdiArea* area) { g_area = area; }

CTableFrameWnd::CTableFrameWnd(CAttrView* view, CTableBase* table, CGrid* grid)
    : QMdiSubWindow(nullptr), CTableFrameBase(view) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* canvas = new QWidget;
    canvas->setAutoFillBackground(true);
    QPalette colours = canvas->palette();
    colours.setBrush(QPalette::Window, InterfaceBrush(0));
    canvas->setPalette(colours);
    setWidget(canvas);
    CTablePref* pref = table ? table->GetTablePref() : nullptr;
    // A grid with a folder gets a preference made for it here, which takes the place of the
    // table's. The frame owns it, and the new table works on it by reference.
    if (grid && grid->Folder()) {
        m_gridPref = std::make_unique<CTablePref>(*grid->Folder());
        grid->InitTablePref(m_gridPref.get(), 600, 400);
        pref = m_gridPref.get();
    }
    if (pref) {
        m_table = new CTableWnd(*pref, view, true);
        m_table->CreateInside(canvas);
        // Enlarged: every row the data needs, up to the most a table shows.
        const int cells = std::clamp(m_table->GetNeededRows(), 1, kMaxDataRows);
        if (m_table->IsHor()) m_table->SetTableSize(-1, cells);
        else m_table->SetTableSize(cells, -1);
    }
    setWindowTitle(Text(MakeTitle()));
}

CTableFrameWnd::~CTableFrameWnd() {
    UnlinkView();
    // The table must go before m_gridPref, which it may still refer to; members are destroyed
    // after this body has run.
    delete m_table;
    m_table = nullptr;
}

void CTableFrameWnd::SnapToTable(int) {
    if (!m_table) return;
    const QSize inner = m_table->TableSize();
    // The difference is what the frame adds around its content: a frame of 420 by 330 around 412
    // by 300 adds 8 by 30 to the table's size.
    const QSize outer = size() - widget()->size();
    resize(inner + outer);
}

void CTableFrameWnd::Create() {
    QMdiArea* area = nullptr;
    // The view's own MDI area comes first, then the one given to SetArea. With neither, the frame
    // is shown without an area.
    if (auto* viewWnd = dynamic_cast<CAttrViewWnd*>(m_view)) area = viewWnd->Frame()->mdiArea();
    if (!area) area = g_area;
    if (area) area->addSubWindow(this);
    show();
    const QSize inner = m_table ? m_table->TableSize() : QSize(200, 100);
    // The first size is worked out from the style's border and title heights; without a table the
    // inner part is 200 by 100.
    resize(inner + QSize(2 * style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth),
                         style()->pixelMetric(QStyle::PM_TitleBarHeight) +
                             2 * style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth)));
    if (area) area->setActiveSubWindow(this);
}

void CTableFrameWnd::contextMenuEvent(QContextMenuEvent* event) {
    OnContextMenu(event->globalPos().x(), event->globalPos().y());
}

CTableFrameBase* NewTableFrameWnd(CTableBase* table, CGrid* grid) {
    // With neither a table nor a grid there is no frame, so the next line can rely on the grid
    // when the table is null.
    if (!table && !grid) return nullptr;
    CAttrView* view = table ? table->GetView() : grid->GetView();
    return new CTableFrameWnd(view, table, grid);
}
