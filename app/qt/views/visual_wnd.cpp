// The simple layout elements' window.
#include "app/qt/views/visual_wnd.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPolygon>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <utility>

#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/visual_drag.h"
#include "app/views/attr_view.h"
#include "app/views/table_base.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/menu.h"
#include "framework/core/engine.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/visual_pref.h"

namespace {

// Provides the widget behind a layout element and the conversion of a CMenu into a Qt popup. A
// context menu is built, run by TrackMenu, and its command id sent through the element's own
// target, which FillMessageMap connects to OnCommand. Painting lays out and draws the label, then
// calls Display with this element's attribute set as the current one. A Ctrl press leaves the
// element's name in the shared variable below for the drag code to take.
std::string g_dragged;

// Collects the result of one menu run. Ordinary items are listed with their actions and matched
// after the popup closes, while buttons in columns write id directly. The buttons keep a reference
// to it, so it must live as long as the popup can be clicked.
struct MenuChoice {
    QMenu* top = nullptr;
    unsigned id = 0;  ///< chosen from a menu in columns
    std::vector<std::pair<QAction*, unsigned>> actions;
};

void FillQMenu(QMenu& into, const CMenu& menu, MenuChoice& choice);

// Looks at this level only; a submenu is tested again when FillQMenu reaches it, so columns and
// plain lists can be mixed in one menu.
bool HasColumns(const CMenu& menu) {
    for (int i = 0; i < menu.GetCount(); ++i)
        if (menu.GetEntry(i).flags & MF_MENUBREAK) return true;
    return false;
}

/// A menu in columns: one column of flat buttons per run of items, a new one at each item
/// that asks for it; a click chooses the item and closes the whole menu.
void FillColumns(QMenu& into, const CMenu& menu, MenuChoice& choice) {
    auto* panel = new QWidget(&into);
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(2, 2, 2, 2);
    columns->setSpacing(4);
    QVBoxLayout* column = nullptr;
    for (int i = 0; i < menu.GetCount(); ++i) {
        const CMenuEntry& entry = menu.GetEntry(i);
        // The first entry opens a column with or without the flag, and a break never leaves an
        // empty column behind. Five items with breaks at 0 and 3 give columns of three and two.
        if (!column || ((entry.flags & MF_MENUBREAK) && column->count() > 0)) {
            // The stretch takes up the spare height below a shorter column, so its buttons stay
            // packed at the top.
            if (column) column->addStretch();
            column = new QVBoxLayout;
            column->setSpacing(0);
            columns->addLayout(column);
        }
        if (entry.flags & MF_SEPARATOR) {
            auto* line = new QFrame(panel);
            line->setFrameShape(QFrame::HLine);
            column->addWidget(line);
            continue;
        }
        auto* button = new QToolButton(panel);
        button->setText(QString::fromStdString(entry.text));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setEnabled(!(entry.flags & MF_GRAYED));
        button->setCheckable((entry.flags & MF_CHECKED) != 0);
        button->setChecked((entry.flags & MF_CHECKED) != 0);
        if (entry.popup) {
            auto* sub = new QMenu(button);
            FillQMenu(*sub, *entry.popup, choice);
            button->setMenu(sub);
            button->setPopupMode(QToolButton::InstantPopup);
        } else {
            button->setObjectName(QString::number(entry.id));
            const unsigned id = entry.id;
            // The id is captured by value because entry changes with each pass of the loop.
            // Closing the top menu ends the exec call in TrackMenu, which then reads choice.id.
            QObject::connect(button, &QToolButton::clicked, panel, [&choice, id] {
                choice.id = id;
                if (choice.top) choice.top->close();
            });
        }
        column->addWidget(button);
    }
    if (column) column->addStretch();
    auto* action = new QWidgetAction(&into);
    action->setDefaultWidget(panel);
    into.addAction(action);
}

void FillQMenu(QMenu& into, const CMenu& menu, MenuChoice& choice) {
    if (HasColumns(menu)) {
        FillColumns(into, menu, choice);
        return;
    }
    for (int i = 0; i < menu.GetCount(); ++i) {
        const CMenuEntry& entry = menu.GetEntry(i);
        if (entry.flags & MF_SEPARATOR) {
            into.addSeparator();
        } else if (entry.popup) {
            QMenu* sub = into.addMenu(QString::fromStdString(entry.text));
            sub->setEnabled(!(entry.flags & MF_GRAYED));
            FillQMenu(*sub, *entry.popup, choice);
        } else {
            QAction* action = into.addAction(QString::fromStdString(entry.text));
            action->setCheckable((entry.flags & MF_CHECKED) != 0);
            action->setChecked((entry.flags & MF_CHECKED) != 0);
            action->setEnabled(!(entry.flags & MF_GRAYED));
            choice.actions.emplace_back(action, entry.id);
        }
    }
}

/// The widget's rectangle in device-independent layout of the DrawText flags.
int TextFlags(int alignment) {
    // Side labels are a single line at the bottom of their rectangle; any other alignment wraps
    // and is centred from the top.
    switch (alignment) {
        case CVisual::LABEL_LEFT:
            return Qt::AlignBottom | Qt::AlignLeft | Qt::TextSingleLine;
        case CVisual::LABEL_RIGHT:
            return Qt::AlignBottom | Qt::AlignRight | Qt::TextSingleLine;
        default:
            return Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    }
}

}  // namespace

unsigned TrackMenu(const CMenu& menu, const QPoint& global, QWidget* owner) {
    QMenu popup(owner);
    MenuChoice choice;
    choice.top = &popup;
    FillQMenu(popup, menu, choice);
    // exec blocks until the popup closes and returns null when no action was triggered. No listed
    // action matches null, so the result is then choice.id: the clicked column button's command,
    // or 0 if the menu was dismissed.
    const QAction* chosen = popup.exec(global);
    for (const auto& [action, id] : choice.actions)
        if (action == chosen) return id;
    return choice.id;
}

CVisual::CVisual(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
    // With this attribute Qt does not clear the background first, so paintEvent has to fill the
    // whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FillMessageMap();
}

CVisual::~CVisual() = default;

const std::string& CVisual::DraggedName() {
    return g_dragged;
}

std::string CVisual::TakeDraggedName() {
    // Reads and empties the name in one step, so a later drag cannot pick up a stale one.
    return std::exchange(g_dragged, std::string());
}

bool CVisual::Create(CAttr* attr, CVisualPref* pref, CAttrView* view, const QRect& rect) {
    m_attr = attr;
    m_pref = pref;
    m_view = view;
    setGeometry(rect);
    // Needs m_pref, which supplies the header size, so it comes after the fields are set.
    SetLabelRect();
    if (attr) LinkAttr(attr);
    show();
    return true;
}

void CVisual::SetLabelRect() {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    const int header = m_pref ? m_pref->HeaderSize : 0;
    // Both corners are inclusive. A header of 10 cells, 8 pixels each, and a line height of 16
    // give (1, 1) to (79, 15), which is 79 by 15. With no preference the header is 0 and the
    // rectangle is empty.
    m_labelRect = QRect(QPoint(1, 1), QPoint(header * metrics.cellWidth - 1, metrics.lineHeight - 1));
}

void CVisual::DestroyElement() {
    UnlinkAttrs();
    m_attr = nullptr;
    m_pref = nullptr;
    hide();
    deleteLater();
}

// Only ids registered here reach OnCommand through m_target, so a new element command must be
// added to the list or to a range.
void CVisual::FillMessageMap() {
    const unsigned single[] = {CMD_GRAPH,             CMD_DELETE_VISUAL,     CMD_HELP,          CMD_ALWAYS_SHOW,
                               CMD_DIMENSION,         CMD_DISABLE,       CMD_HIGHLIGHT,
                               CMD_SHOW_AS_INTEGER,   CMD_HIDE_TOPLEVEL, CMD_PARAM_NAME,
                               CMD_REPLACEMENT_PARAM, CMD_USER_ENTRY,    CMD_VARIANT_INTERVAL,
                               CMD_VARIANT_CUMULATIVE, CMD_CONTEXT};
    for (unsigned id : single) m_target.OnCommand(id, [this, id] { OnCommand(id); });
    auto range = [this](unsigned first, unsigned last) {
        // Both ends are included, and each handler captures its own copy of id.
        for (unsigned id = first; id <= last; ++id) m_target.OnCommand(id, [this, id] { OnCommand(id); });
    };
    range(CMD_UNIT_FIRST, CMD_UNIT_LAST);
    // The ranges for width and height start one past their base id, so the base ids themselves are
    // not registered.
    range(CMD_WIDTH_CELLS_0 + 1, CMD_WIDTH_CELLS_LAST);
    range(CMD_HEIGHT_CELLS_0 + 1, CMD_HEIGHT_CELLS_LAST);
    range(CMD_HEADER_SIZE_FIRST, CMD_HEADER_SIZE_LAST);
    range(CMD_CALC_FN_FIRST, CMD_CALC_FN_LAST);
    range(CMD_SIGNIFICANT_DIGITS_1, CMD_SIGNIFICANT_DIGITS_1 + 4);
    range(CMD_ALL_DIGITS, CMD_FIXED_DECIMALS_1 + 3);
}

bool CVisual::RouteToElement(unsigned id) {
    return RouteViewCommand(m_target, id);
}

void CVisual::DoContextMenu(const QPoint& global) {
    CMenu menu;
    CreateMenu(menu);
    // An id of 0 means nothing was chosen, and nothing is routed.
    if (const unsigned id = TrackMenu(menu, global, this)) RouteToElement(id);
}

void CVisual::LayoutLabel(QPainter& painter) {
    // Without an alignment the old text and rectangle stay as they were; PaintLabel makes the same
    // test and does not draw them.
    if (!m_labelAlignment) return;
    m_labelText = m_attr ? QString::fromStdString(m_attr->GetTitle()) : QString();
    const int w = m_labelRect.width(), h = m_labelRect.height();
    if (m_labelAlignment == LABEL_LEFT || m_labelAlignment == LABEL_RIGHT) {
        // For a label 79 by 15 this gives (5, 2) to (75, 16), one pixel below the label's own
        // bottom edge.
        m_textRect = QRect(QPoint(5, 2), QPoint(w - 4, h + 1));
        return;
    }
    // The measured text centred across the label and ending at its bottom.
    const QRect measured =
        painter.boundingRect(QRect(1, 0, w - 2, h), Qt::AlignHCenter | Qt::TextWordWrap, m_labelText);
    QRect text(0, 0, measured.width(), measured.height());
    text.moveLeft(m_labelRect.left() + (w - measured.width()) / 2);
    // The bottom is fixed, so tall text grows upwards: 30 pixels of text in a label ending at 15
    // starts at -14.
    text.moveBottom(m_labelRect.bottom());
    m_textRect = text;
}

void CVisual::Paint(QPainter& painter) {
    PaintLabel(painter);
    CEngine* engine = OrvixCore() ? &OrvixCore()->Engine() : nullptr;
    CFn* reading = engine ? engine->GetCurrentCalcFn() : nullptr;
    // Display runs with no current calculation function, and the one found before is put back
    // afterwards. The current attribute is different: it is reset to null, not to its earlier
    // value.
    if (engine) engine->SetCurrentCalcFn(nullptr);
    CAttrView::SetCurrentAttr(m_attr);
    Display();
    CAttrView::SetCurrentAttr(nullptr);
    if (engine) engine->SetCurrentCalcFn(reading);
}

void CVisual::PaintLabel(QPainter& painter) {
    painter.setFont(InterfaceNormalFont());
    painter.setBackgroundMode(Qt::TransparentMode);
    LayoutLabel(painter);
    if (m_attr && m_attr->CanUserChangeFn(false)) {
        // The triangle marks an attribute whose function the user can change. With its corner at
        // (79, 15) and k at 6, the other points are (73, 15) and (79, 9).
        const int k = IsGrid() && IsInLargeTable() ? 9 : 6;
        const QPoint corner = m_labelRect.bottomRight();
        QPolygon triangle({corner, corner - QPoint(k, 0), corner - QPoint(0, k)});
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawPolygon(triangle);
    }
    if (m_labelAlignment) {
        painter.setPen(Qt::black);
        painter.drawText(m_textRect, TextFlags(m_labelAlignment), m_labelText);
    }
}

void CVisual::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), InterfaceBrush(0));
    Paint(painter);
}

void CVisual::contextMenuEvent(QContextMenuEvent* event) {
    DoContextMenu(event->globalPos());
}

void CVisual::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) && m_view) {
        m_view->SetCurrentVisual(m_attr, -1, -1);
        // The name must be stored before BeginVisualDrag runs, since a refused drag clears it
        // there.
        g_dragged = m_pref ? m_pref->name : std::string();
        if (auto* view = dynamic_cast<CAttrViewWnd*>(m_view)) BeginVisualDrag(*view, this, event->position().toPoint());
    }
    QWidget::mousePressEvent(event);
}

void CVisual::focusInEvent(QFocusEvent* event) {
    DoSetFocus();
    QWidget::focusInEvent(event);
}

void CVisual::focusOutEvent(QFocusEvent* event) {
    DoKillFocus();
    QWidget::focusOutEvent(event);
}
