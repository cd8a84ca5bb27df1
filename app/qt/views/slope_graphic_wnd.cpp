// The slope graphic's window: painting, buttons, cursors and events.
#include "app/qt/views/slope_graphic_wnd.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QFontMetrics>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>

#include "app/app_commands.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/views/visual_wnd.h"
#include "app/views/attr_view.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/menu.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/swatch.h"
#include "framework/core/engine.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/core/visual_pref.h"
#include "framework/util/titles.h"

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGrey(128, 128, 128);
/// The names of the bands above the surface, from the top.
constexpr const char* kBandNames[3] = {"STR_MANAGE", "STR_SOIL", "STR_TOPO"};

// The low byte is red, the next green, the third blue, and the top byte is dropped: 0x00FF8000
// gives red 0, green 128, blue 255.
QColor FromColourRef(uint32_t colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

QString Title(const char* key) { return QString::fromStdString(AppTitle(key, TITLE_GET)); }

QPolygon ToPolygon(const GraphicPolygon& points) {
    QPolygon polygon;
    for (const GraphicPoint& p : points) polygon << QPoint(p.x, p.y);
    return polygon;
}

// CellRect keeps its right and bottom just past the last pixel, while a QRect made of two points
// includes both. Hence the minus one: left 10 and right 30 cover pixels 10 to 29, a width of 20.
QRect ToRect(const CellRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

/// The one-pixel frame inside a region: its pixels with a neighbour outside it.
QRegion FrameOf(const QRegion& region) {
    // A pixel stays inner when its left, right, upper and lower neighbours are all in the region.
    // A 5 by 5 square leaves a 3 by 3 inner part and a frame of 16 pixels; a region two pixels
    // wide has no inner part, so all of it is frame.
    const QRegion inner = region & region.translated(1, 0) & region.translated(-1, 0) & region.translated(0, 1) &
                          region.translated(0, -1);
    return region - inner;
}

// An empty region has no rectangles and paints nothing, which lets callers pass the region of a
// row that does not exist.
void FillRegion(QPainter& painter, const QRegion& region, const QBrush& brush) {
    for (const QRect& rect : region) painter.fillRect(rect, brush);
}

/// A cursor of our own: a cross with a plus (add) or a cross (erase) at its lower right.
QCursor BreakCursor(bool add) {
    QPixmap pixmap(32, 32);
    // A new pixmap holds undefined pixels, so it must be cleared before the lines are drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(0, 8, 16, 8);
    painter.drawLine(8, 0, 8, 16);
    painter.setPen(QPen(add ? QColor(0, 128, 0) : kRed, 2));
    if (add) {
        painter.drawLine(18, 24, 28, 24);
        painter.drawLine(23, 19, 23, 29);
    } else {
        painter.drawLine(19, 20, 27, 28);
        painter.drawLine(27, 20, 19, 28);
    }
    // The painter has to let go of the pixmap before the cursor is made from it.
    painter.end();
    // The hot spot is the crossing of the two black lines, so the click lands where the cross
    // points.
    return QCursor(pixmap, 8, 8);
}

// Gives null when the view is no CAttrViewWnd or when the preference or attribute is missing. The
// window becomes a child of the view's canvas, placed at its cell less the scroll offset; 40
// columns of 8 pixels with a border of 2 make it 322 wide.
CVisualBase* MakeGraphic(CAttrView& view, CVisualPref* pref, CAttr* attr, int row, int column) {
    auto* window = dynamic_cast<CAttrViewWnd*>(&view);
    if (!window || !pref || !attr) return nullptr;
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    int scrollX = 0, scrollY = 0;
    view.ScrollPosition(scrollX, scrollY);
    const QRect rect(metrics.ColumnX(column) - scrollX, metrics.RowY(row) - scrollY,
                     pref->ColsRes * metrics.cellWidth + metrics.border, pref->RowsRes * metrics.lineHeight + metrics.border);
    auto* graphic = new CGraphicWnd(window->Canvas());
    graphic->CreateWindow(attr, pref, &view, rect);
    return graphic;
}

}  // namespace

void CGraphicWnd::Install() { RegisterVisualMaker(VK_GRAPHIC, MakeGraphic); }

CGraphicWnd::CGraphicWnd(QWidget* parent)
    : QWidget(parent), m_addCursor(BreakCursor(true)), m_eraseCursor(BreakCursor(false)) {
    setFocusPolicy(Qt::ClickFocus);
    // Qt does not clear the background under this attribute, so paintEvent must cover the whole
    // rectangle itself; it does so before drawing anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The order matters: the widest band name is measured first because Create takes it, and the
// buttons are placed from the geometry that is read after Create.
bool CGraphicWnd::CreateWindow(CAttr* attr, CVisualPref* pref, CAttrView* view, const QRect& rect) {
    setGeometry(rect);
    const QFontMetrics metrics(InterfaceNormalFont());
    int labelWidth = 0;
    for (const char* name : kBandNames) labelWidth = std::max(labelWidth, metrics.horizontalAdvance(Title(name)));
    Create(attr, pref, view, rect.width(), labelWidth);
    const GraphicGeometry& g = Geometry();
    m_add = new QPushButton(Title("STR_ADD_BREAK"), this);
    m_erase = new QPushButton(Title("STR_ERASE_BREAK"), this);
    m_add->setGeometry(ToRect(g.addButton));
    m_erase->setGeometry(ToRect(g.eraseButton));
    for (QPushButton* button : {m_add, m_erase}) {
        button->setFont(InterfaceNormalFont());
        // A button that took the focus on a click would send this window a focus-out, and
        // focusOutEvent resets the mode the button is meant to start.
        button->setFocusPolicy(Qt::NoFocus);
        button->show();
    }
    connect(m_add, &QPushButton::clicked, this, [this] { Command(CMD_ADD_BREAK); });
    connect(m_erase, &QPushButton::clicked, this, [this] { Command(CMD_ERASE_BREAK); });
    Layout();
    UpdateButtons();
    show();
    return true;
}

// The attributes are unlinked while the pointers are still set. deleteLater keeps the object alive
// until control is back in the event loop, so a handler further up the call stack can still
// finish.
void CGraphicWnd::DestroyElement() {
    UnlinkAttrs();
    m_attr = nullptr;
    m_pref = nullptr;
    hide();
    deleteLater();
}

void CGraphicWnd::UpdateButtons() {
    // The null tests allow a call before CreateWindow has made the buttons.
    if (m_add) m_add->setEnabled(AddEnabled());
    if (m_erase) m_erase->setEnabled(EraseEnabled());
}

// grab renders the child widgets too, so both buttons appear in the copied picture.
void CGraphicWnd::CopyBitmap() { QApplication::clipboard()->setPixmap(grab()); }

void CGraphicWnd::ApplyCursor() {
    if (Mode() == MODE_ADD) setCursor(m_addCursor);
    else if (Mode() == MODE_ERASE) setCursor(m_eraseCursor);
    else unsetCursor();
}

// The buttons and the context menu both come through here. The cursor is set after the command,
// since the command may have changed the mode.
void CGraphicWnd::Command(unsigned id) {
    OnGraphicCommand(id);
    ApplyCursor();
}

QRegion CGraphicWnd::HydraulicRegion() const {
    const GraphicGeometry& g = Geometry();
    QRegion band(ToPolygon(Band(LAYER_HYDRAULIC)), Qt::OddEvenFill);
    // Keeps the pixels that also have a band pixel four rows above, which trims four rows off the
    // top of each column. The next step widens the result by four pixels to either side.
    band &= band.translated(0, 4);
    band = band | band.translated(4, 0) | band.translated(-4, 0);
    // Moving up by the band height plus the four trimmed rows puts the top exactly one band
    // higher. With a band of 20 on rows 100 to 119, trimming leaves 104 to 119 and the shift of 24
    // gives 80 to 95.
    return band.translated(0, -(g.band + 4));
}

QRegion CGraphicWnd::PieceRegion(int layer, int row) const {
    const std::vector<Piece>& pieces = Pieces(layer);
    // A row outside the list, such as -1, gives an empty region instead of an invalid index.
    if (row < 0 || row >= static_cast<int>(pieces.size())) return {};
    const QRect strip = ToRect(pieces[row].rect);
    // The strip is an upright rectangle; cutting it with the band's polygon makes the piece follow
    // the slope.
    if (layer != LAYER_HYDRAULIC) return QRegion(strip) & QRegion(ToPolygon(Band(layer)), Qt::OddEvenFill);
    const QRegion marker = QRegion(strip) & HydraulicRegion();
    const QRect box = marker.boundingRect();
    QPolygon triangle;
    // The triangle points down, from the box's top corners to the middle of its lower edge: a box
    // of x 10 to 19 and y 80 to 95 gives (10,80), (20,80) and (14,96). An empty marker stays
    // empty, as the result is cut with it.
    triangle << box.topLeft() << QPoint(box.right() + 1, box.top()) << QPoint(box.center().x(), box.bottom() + 1);
    return marker & QRegion(triangle, Qt::OddEvenFill);
}

bool CGraphicWnd::RowBrush(int layer, int row, QBrush& brush) {
    CSubObj* object = LayerRowObject(Profile(), layer, row);
    if (!object) return false;
    CAttr* graphic = GetParamEx(layer == LAYER_SOIL ? "SOIL_GRAPHIC" : "MAN_GRAPHIC", object, 3);
    if (layer == LAYER_MANAGEMENT) object->Set(OBJ_LOADED);
    const auto* holder = dynamic_cast<const CSwatchHolder*>(graphic);
    const CSwatch* swatch = holder ? holder->GetSwatch() : nullptr;
    // A row whose object has no swatch is still drawn, in white; the false result is kept for a
    // missing object.
    if (!swatch) {
        brush = QBrush(Qt::white);
        return true;
    }
    // With the graphics switch off the swatch's single solid colour replaces its pattern.
    if (!ParamGraphicsSwitch()) {
        brush = QBrush(FromColourRef(swatch->solid));
        return true;
    }
    QImage pattern(CSwatch::kSide, CSwatch::kSide, QImage::Format_RGB32);
    for (int y = 0; y < CSwatch::kSide; ++y)
        for (int x = 0; x < CSwatch::kSide; ++x) pattern.setPixelColor(x, y, FromColourRef(swatch->Pixel(x, y)));
    // A brush made from an image repeats it as a tile over the area it fills.
    brush = QBrush(pattern);
    return true;
}

void CGraphicWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setFont(InterfaceNormalFont());
    painter.fillRect(rect(), InterfaceBrush(0));
    const GraphicGeometry& g = Geometry();
    painter.setPen(Qt::black);
    const QString caption = m_attr ? QString::fromStdString(m_attr->GetTitle()) : QString();
    painter.drawText(QRect(1, 1, width(), g.captionBottom - 1), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                     caption);
    CEngine* engine = OrvixCore() ? &OrvixCore()->Engine() : nullptr;
    CFn* reading = engine ? engine->GetCurrentCalcFn() : nullptr;
    // The engine's current calculation function is set aside while the profile is drawn and put
    // back afterwards. DrawProfile is a method of its own, so its early return still reaches the
    // lines that restore this state.
    if (engine) engine->SetCurrentCalcFn(nullptr);
    CAttrView::SetCurrentAttr(m_attr);
    DrawProfile(painter);
    CAttrView::SetCurrentAttr(nullptr);
    if (engine) engine->SetCurrentCalcFn(reading);
}

void CGraphicWnd::DrawProfile(QPainter& painter) {
    // Without a layout only the caption and background show, but the buttons are still brought up
    // to date.
    if (!Layout()) {
        UpdateButtons();
        return;
    }
    for (QPushButton* button : {m_add, m_erase})
        if (button) button->setFont(InterfaceNormalFont());
    const GraphicGeometry& g = Geometry();
    painter.fillRect(QRect(QPoint(0, g.captionBottom), QPoint(g.fullWidth - 1, g.bottom - 1)), InterfaceBrush(0));
    DrawLabels(painter);
    DrawLayers(painter);
    if (AverageLine()) {
        painter.setPen(QPen(kBlue, 1));
        const SlopeProfile& p = ProfileValues();
        // Length and drop lose their fractions before scaling: 150.8 at a scale of 2 ends 300
        // pixels from the origin, not 301.
        painter.drawLine(g.x0, g.y0, g.x0 + static_cast<int>(std::trunc(p.length) * XScale()),
                         g.y0 + static_cast<int>(std::trunc(p.drop) * YScale()));
    }
    UpdateButtons();
}

void CGraphicWnd::DrawLabels(QPainter& painter) {
    const GraphicGeometry& g = Geometry();
    painter.setPen(QPen(kBlue, 1));
    painter.setFont(InterfaceNormalFont());
    const QFontMetrics metrics(InterfaceNormalFont());
    const int textHeight = metrics.height();
    for (int k = 0; k < 3; ++k)
        painter.drawText(QRect(0, g.y0 - (3 - k) * g.band, g.x0 - 5, textHeight), Qt::AlignRight | Qt::AlignTop,
                         Title(kBandNames[k]));
    // Every tick has its grid line; a label that would run into the one drawn before is left out.
    const TickStep& distance = DistanceTicks();
    int labelEnd = INT_MIN;
    for (int i = 0; i <= distance.count; ++i) {
        // Each position is computed from the tick's index, so rounding does not add up: steps of
        // 33.4 pixels fall at 0, 33, 66 and 100.
        const int x = g.x0 + static_cast<int>(i * distance.pixels);
        painter.drawLine(x, g.y0, x, g.bottomLine);
        const QString label = QString::fromStdString(TickLabel(i * distance.step));
        const int w = metrics.horizontalAdvance(label);
        // With labels 20 wide and a space of 4, a label at x 100 sets the end to 115. One at 120
        // would start at 109 and is skipped; one at 140 starts at 129 and is drawn.
        if (x - w / 2 - 1 <= labelEnd) continue;
        painter.drawText(QRect(x - w / 2 - 1, g.bottomLine + 2, w + 2, textHeight), Qt::AlignHCenter | Qt::AlignTop,
                         label);
        labelEnd = x + w / 2 + 1 + metrics.horizontalAdvance(' ');
    }
    const QString unit = QString::fromStdString(AppTitle(DisplayUnit(), TITLE_GET | TITLE_NO_REPORT));
    const int unitWidth = metrics.horizontalAdvance(unit);
    painter.drawText(QRect((g.x0 + g.rightEnd) / 2 - unitWidth / 2 - 1, g.bottom - textHeight, unitWidth + 2, textHeight),
                     Qt::AlignHCenter | Qt::AlignBottom, unit);
    const TickStep& depth = DepthTicks();
    int labelBottom = INT_MIN;
    for (int j = 0; j <= depth.count; ++j) {
        const int y = g.y0 + static_cast<int>(depth.pixels * j);
        painter.drawLine(g.x0, y, g.rightEnd, y);
        if (y - 9 < labelBottom) continue;
        // Drawing at a point takes the text's baseline, so the ascent is added to put the top of
        // the label nine pixels above the grid line.
        painter.drawText(QPoint(g.rightEnd + 5, y - 9 + metrics.ascent()), QString::fromStdString(TickLabel(j * depth.step)));
        labelBottom = y - 9 + textHeight;
    }
}

void CGraphicWnd::DrawLayers(QPainter& painter) {
    CSubObj* slope = Profile();
    // Labels and grid lines are already painted by now; a slope lacking its management or soil
    // pointer shows just those.
    if (!CurrentLayer() || !GetParamEx("MAN_PTR", slope, 3) || !GetParamEx("SOIL_PTR", slope, 3)) return;
    const QBrush black = InterfaceBrush(3);
    // Layers are painted in this order, so a later one covers an earlier one where they overlap.
    std::vector<int> order;
    if (CompositeSegments()) order.push_back(LAYER_SEGMENTS);
    for (int layer : {LAYER_TOPOGRAPHY, LAYER_SOIL, LAYER_MANAGEMENT, LAYER_HYDRAULIC}) order.push_back(layer);
    for (int layer : order) {
        for (int row = 0; row < static_cast<int>(Pieces(layer).size()); ++row) {
            QBrush brush(layer == LAYER_TOPOGRAPHY ? kGrey : kBlue);
            if ((layer == LAYER_SOIL || layer == LAYER_MANAGEMENT) && !RowBrush(layer, row, brush)) continue;
            const QRegion region = PieceRegion(layer, row);
            if (region.isEmpty()) continue;
            FillRegion(painter, region, brush);
            FillRegion(painter, FrameOf(region), black);
            if (layer == LAYER_HYDRAULIC) continue;
            const QRect box = region.boundingRect();
            const int right = box.right() + 1, bottom = box.bottom() + 1;
            painter.setPen(QPen(kRed, 3));
            // A short red stroke marks the piece's lower right corner; topography pieces get a
            // second, horizontal stroke that makes it an angle.
            painter.drawLine(right - 2, bottom - 2, right - 2, bottom - 7);
            if (layer == LAYER_TOPOGRAPHY) painter.drawLine(right - 6, bottom - 2, right - 2, bottom - 2);
        }
    }
    const int current = CurrentLayerKind();
    // The selection's frame comes last so that no other piece paints over it.
    if (current >= 0) FillRegion(painter, FrameOf(PieceRegion(current, SelectedRow())), QBrush(kRed));
}

void CGraphicWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        LeftButtonDown(at.x(), at.y());
        ApplyCursor();
    }
    // The graphic handles the press before the focus moves here, so focusInEvent runs after
    // LeftButtonDown when the window had no focus.
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) && m_view)
        m_view->SetCurrentVisual(m_attr, -1, -1);
    QWidget::mousePressEvent(event);
}

void CGraphicWnd::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    releaseMouse();
    update();
}

void CGraphicWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler calls mousePressEvent, so the second press of a left double click goes
    // through LeftButtonDown before DoubleClick.
    QWidget::mouseDoubleClickEvent(event);
    const QPoint at = event->position().toPoint();
    DoubleClick(at.x(), at.y());
}

void CGraphicWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        ResetMode();
        ApplyCursor();
    }
    // Escape is passed on as well, so a parent widget can still react to it.
    QWidget::keyPressEvent(event);
}

void CGraphicWnd::focusInEvent(QFocusEvent* event) {
    DoSetFocus();
    QWidget::focusInEvent(event);
}

void CGraphicWnd::focusOutEvent(QFocusEvent* event) {
    ResetMode();
    if (m_view) DoKillFocus();
    ApplyCursor();
    QWidget::focusOutEvent(event);
}

void CGraphicWnd::contextMenuEvent(QContextMenuEvent* event) {
    CMenu menu;
    CreateMenu(menu);
    // An id of 0 means nothing was chosen, and no command runs.
    if (const unsigned id = TrackMenu(menu, event->globalPos(), this)) Command(id);
}

void CGraphicWnd::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Repaints when the window containing the graphic becomes active or inactive.
    if (event->type() == QEvent::ActivationChange) update();
}
