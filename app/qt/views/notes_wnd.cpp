// The simple visuals and the context and statistics windows.
#include "app/qt/views/notes_wnd.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "app/qt/dialogs/small_dialogs.h"
#include "app/qt/interface_qt.h"
#include "app/qt/views/attr_view_wnd.h"
#include "app/views/grid.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/bool_attr.h"
#include "framework/catalog/drawing.h"
#include "framework/catalog/list_attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/menu.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/visual_pref.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"

namespace {

// Builds the simple elements of a view and keeps them in step with their parameters.
// InstallSimpleVisuals registers one MakeVisual instance per control kind; that maker finds the
// canvas, works out the cell rectangle and calls Create, which runs the base Create before setting
// up the label, commands and content. The memo moves text both ways between its edit box and the
// parameter, while the picture loads a bitmap by number. Drawing models are painted by
// PaintDrawing through pens and brushes chosen by role. The context window paints the strokes of
// its own model, which clicks can change.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Red sits in the low byte and the top byte is ignored: 0x00FF8000 gives red 0, green 128, blue
// 255.
QColor ColourOf(uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QPen PenOf(const CDrawPaint& paint) {
    switch (paint.role) {
        case DRAW_PAINT_COLOUR:
            return QPen(ColourOf(paint.colour));
        case DRAW_PAINT_INTERFACE:
            return InterfacePen(0);
        case DRAW_PAINT_DEVICE:
            return QPen(Qt::black);
        default:
            // An unlisted role draws no outline at all, so a shape can be fill only.
            return QPen(Qt::NoPen);
    }
}

QBrush BrushOf(const CDrawPaint& paint) {
    switch (paint.role) {
        case DRAW_PAINT_COLOUR:
            return QBrush(ColourOf(paint.colour));
        case DRAW_PAINT_INTERFACE:
            return InterfaceBrush(0);
        case DRAW_PAINT_DEVICE:
            return QBrush(Qt::white);
        default:
            // Without a brush the interior stays unfilled and whatever was painted below remains
            // visible.
            return QBrush(Qt::NoBrush);
    }
}

/// The picture numbers of the emblem commands 3220 to 3229.
constexpr int kLogoBitmaps[] = {141, 142, 143, 144, 154, 145, 146, 139, 131, 140};

/// The rectangle of a preference's cells on the view's canvas.
QRect CellsRect(CAttrView& view, CVisualPref* pref, int row, int column) {
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    int scrollX = 0, scrollY = 0;
    view.ScrollPosition(scrollX, scrollY);
    // A missing preference or a size of zero or less falls back to one row by three columns.
    const int rows = pref && pref->RowsRes > 0 ? pref->RowsRes : 1;
    const int columns = pref && pref->ColsRes > 0 ? pref->ColsRes : 3;
    // Cell positions are those of the unscrolled view, so the scroll offset is taken off to reach
    // canvas coordinates. One border is added to each size: three columns of 50 with a border of 1
    // are 151 wide.
    return QRect(metrics.ColumnX(column) - scrollX, metrics.RowY(row) - scrollY,
                 columns * metrics.cellWidth + metrics.border, rows * metrics.lineHeight + metrics.border);
}

template <class Visual>
CVisualBase* MakeVisual(CAttrView& view, CVisualPref* pref, CAttr* attr, int row, int column) {
    // Only a CAttrViewWnd has a canvas to hold the element; for another kind of view the maker
    // returns null.
    auto* window = dynamic_cast<CAttrViewWnd*>(&view);
    if (!window) return nullptr;
    auto* visual = new Visual(window->Canvas());
    // A failed Create deletes the element here, so the caller gets either a fully created visual
    // or null.
    if (!visual->Create(attr, pref, &view, CellsRect(view, pref, row, column))) {
        delete visual;
        return nullptr;
    }
    return visual;
}

int RunStatistics(const StatisticsTexts& texts) {
    CStatisticsDlg dialog(texts, QApplication::activeWindow());
    return dialog.DoModal();
}

void RunContext() {
    CContextDlg dialog(QApplication::activeWindow());
    dialog.exec();
}

}  // namespace

void PaintDrawing(QPainter& painter, const CDrawing& drawing) {
    // Shapes are painted in list order, so later ones cover earlier ones. Pen and brush are set
    // anew for each, so no style carries over.
    for (const CDrawShape& shape : drawing.shapes) {
        painter.setPen(PenOf(shape.pen));
        painter.setBrush(BrushOf(shape.brush));
        const auto& p = shape.points;
        // The second point lies just outside the shape, while QRect includes both corners, hence
        // the -1: (0,0) and (10,20) give a rectangle of 10 by 20. It reads two points, so it may
        // be called only after the size check.
        auto box = [&] { return QRect(QPoint(p[0].x, p[0].y), QPoint(p[1].x - 1, p[1].y - 1)); };
        switch (shape.kind) {
            case DRAW_RECT:
                if (p.size() >= 2) painter.drawRect(box());
                break;
            case DRAW_ELLIPSE:
                if (p.size() >= 2) painter.drawEllipse(box());
                break;
            case DRAW_ROUND_RECT:
                // Qt takes radii while the model's corner is the full width of the rounding, so 12
                // becomes a radius of 6.
                if (p.size() >= 2) painter.drawRoundedRect(box(), shape.corner / 2.0, shape.corner / 2.0);
                break;
            case DRAW_POLYGON: {
                QPolygon polygon;
                for (const CDrawPoint& point : p) polygon << QPoint(point.x, point.y);
                // With the odd-even rule, areas that the outline encloses twice stay unfilled.
                painter.drawPolygon(polygon, Qt::OddEvenFill);
                break;
            }
            case DRAW_LINE:
                if (p.size() >= 2) painter.drawLine(p[0].x, p[0].y, p[1].x, p[1].y);
                break;
        }
    }
}

CMemoEd::CMemoEd(CMemo* memo, QWidget* parent) : QPlainTextEdit(parent), m_memo(memo) {
    setObjectName(QString::number(kMemoEditId));
    // A permanent scroll bar keeps the width for the text constant, so lines do not rewrap when
    // the text outgrows the box.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(InterfaceNormalFont());
}

void CMemoEd::keyPressEvent(QKeyEvent* event) {
    // Qt reports the main and the keypad Enter as different keys. Modifiers are not looked at, so
    // Shift+Enter stores as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter stores; it inserts no line break.
        m_memo->StoreText();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CMemoEd::focusOutEvent(QFocusEvent* event) {
    // Qt's own focus handling finishes before the store, which may set off further work; a
    // read-only box stores nothing here.
    QPlainTextEdit::focusOutEvent(event);
    if (!isReadOnly()) m_memo->StoreText();
}

CMemo::CMemo(QWidget* parent) : CVisual(parent) {}

bool CMemo::Create(CAttr* attr, CVisualPref* pref, CAttrView* view, const QRect& rect) {
    if (!CVisual::Create(attr, pref, view, rect)) return false;
    SetLabelAlignment(LABEL_RIGHT);
    // The label rectangle must be settled before the edit box is placed, because the box starts
    // where the label ends.
    SetLabelRect();
    m_edit = new CMemoEd(this, this);
    // Both corners are inclusive: with a label ending at x 59 in an element 200 wide, the box
    // covers 60 to 199, which is 140 pixels.
    m_edit->setGeometry(QRect(QPoint(LabelRect().right() + 1, 0), QPoint(width() - 1, height() - 1)));
    // Without a parameter there is nowhere to store an entry, so the box is read-only then too.
    m_edit->setReadOnly(!attr || !attr->CanUserEdit());
    m_edit->show();
    Target().OnCommand(CMD_COPY_ALL, [this] { CopyAll(); });
    if (attr) SetText(0, attr->GetStr(0));
    return true;
}

void CMemo::Display() {
    if (!m_edit || !m_attr || m_edit->hasFocus()) return;
    SetText(0, m_attr->ValueToText(m_attr->GetStr(0), 0));
}

void CMemo::SetText(int, const std::string& text) {
    if (!m_edit) return;
    // Set before the comparison below, so a changed interface font reaches the box even when the
    // text is the same.
    m_edit->setFont(InterfaceNormalFont());
    std::string shown = text;
    StrNormalizeNewlines(shown);
    // Comparing after the line ends are normalised keeps LF and CR LF versions of one text equal.
    // Leaving early matters because setPlainText would reset the cursor and the undo history.
    if (shown == m_shown) return;
    m_shown = shown;
    m_edit->setPlainText(Text(shown));
}

std::string CMemo::EditText() const {
    // The edit box keeps its lines without CR: the text it holds has CR LF line ends.
    std::string text = m_edit ? m_edit->toPlainText().toStdString() : std::string();
    StrNormalizeNewlines(text);
    return text;
}

void CMemo::StoreText() {
    if (!m_attr || !m_edit) return;
    const std::string text = EditText();
    std::string stored = m_attr->GetStr(0);
    StrNormalizeNewlines(stored);
    // Both sides have the same line ends here, so a difference in line ends alone is not stored.
    // It also keeps the focus loss after Enter from storing again when the parameter kept the text
    // as entered.
    if (text == stored) return;
    CAttr::SetStrAt(m_attr, text.c_str(), 0, 3, -2, "");
    // The custom mark follows the entered text: an entry exactly equal to the listing's default
    // clears it, any other sets it.
    if (const CListing* listing = m_attr->GetListing()) m_attr->SetCustom(text != listing->defaultText);
}

bool CMemo::Cut() {
    if (!m_edit) return false;
    m_edit->cut();
    // True says that there was an edit box to pass the command to, not that text was cut; CanCut
    // answers that. Copy and Paste follow the same rule.
    return true;
}

bool CMemo::Copy() {
    if (!m_edit) return false;
    m_edit->copy();
    return true;
}

bool CMemo::Paste() {
    if (!m_edit) return false;
    m_edit->paste();
    return true;
}

bool CMemo::CanCopy() const {
    return m_edit && m_edit->textCursor().hasSelection();
}

bool CMemo::CanCut() const {
    return CanCopy() && !m_edit->isReadOnly();
}

bool CMemo::CanPaste() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // The clipboard may offer no data object, so the pointer is tested before it is asked for
    // text.
    return m_edit && !m_edit->isReadOnly() && data && data->hasText();
}

void CMemo::CreateMenu(CMenu& menu) {
    CVisual::CreateMenu(menu);
    menu.AppendItem(CMD_COPY_ALL, TitlesFromUINT(CMD_COPY_ALL, 0), 0);
}

void CMemo::CopyAll() {
    if (!m_edit) return;
    // This is a copy, not a reference, so it can be put back at the end whatever happens to the
    // shared grid selection meanwhile.
    const CSelection grids = GridSelection();
    // The cursor holds both anchor and position, so setting it again restores the user's selection
    // as well as the place.
    const QTextCursor kept = m_edit->textCursor();
    m_edit->selectAll();
    m_edit->copy();
    m_edit->setTextCursor(kept);
    m_edit->ensureCursorVisible();
    GridSelection() = grids;
}

CPicture::CPicture(QWidget* parent) : CVisual(parent) {}

bool CPicture::Create(CAttr* attr, CVisualPref* pref, CAttrView* view, const QRect& rect) {
    if (!CVisual::Create(attr, pref, view, rect)) return false;
    SetLabelAlignment(LABEL_RIGHT);
    SetLabelRect();
    // The id is captured by value, so each of the ten handlers keeps its own command number after
    // the loop moves on.
    for (unsigned id = CMD_LOGO_FIRST; id <= CMD_LOGO_LAST; ++id) Target().OnCommand(id, [this, id] { ChooseLogo(id); });
    Target().OnCommand(CMD_COPY_BITMAP, [this] { CopyBitmap(); });
    LoadBitmap();
    return true;
}

void CPicture::LoadBitmap() {
    auto* picture = dynamic_cast<CPictAttr*>(m_attr);
    const int id = picture ? picture->GetId() : -1;
    // A number that names no shipped picture shows the background only.
    m_bitmap = id > 0 ? LoadBitmapRes("res://" + std::to_string(id) + ".bmp") : QPixmap();
}

void CPicture::Paint(QPainter& painter) {
    // The whole element is filled first, so nothing of a larger earlier picture remains. The
    // bitmap is then drawn unscaled from the top left corner.
    painter.fillRect(rect(), InterfaceBrush(0));
    if (!m_bitmap.isNull()) painter.drawPixmap(0, 0, m_bitmap);
}

void CPicture::CreateMenu(CMenu& menu) {
    CVisual::CreateMenu(menu);
    auto logos = std::make_unique<CMenu>();
    for (unsigned id = CMD_LOGO_FIRST; id <= CMD_LOGO_LAST; ++id) logos->AppendItem(id, TitlesFromUINT(id, 0), 0);
    // The popup takes ownership of the submenu, so it must be filled before this call and not used
    // after it.
    menu.AppendPopup(std::move(logos), AppTitle("STR_GRAPHIC", TITLE_GET), 0);
    menu.AppendItem(CMD_COPY_BITMAP, TitlesFromUINT(CMD_COPY_BITMAP, 0), 0);
}

void CPicture::ChooseLogo(unsigned command) {
    auto* picture = dynamic_cast<CPictAttr*>(m_attr);
    if (!picture || command < CMD_LOGO_FIRST || command > CMD_LOGO_LAST) return;
    // SetLogo receives the command number, not a picture number. LoadBitmap then asks the
    // parameter for its picture, so it must come second.
    picture->SetLogo(static_cast<int>(command));
    LoadBitmap();
    update();
}

void CPicture::CopyBitmap() {
    // With no picture loaded the clipboard keeps what it had.
    if (m_bitmap.isNull()) return;
    QApplication::clipboard()->setImage(m_bitmap.toImage());
}

CBitVis::CBitVis(QWidget* parent) : CVisual(parent) {}

bool CBitVis::Create(CAttr* attr, CVisualPref* pref, CAttrView* view, const QRect& rect) {
    if (!CVisual::Create(attr, pref, view, rect)) return false;
    SetLabelAlignment(LABEL_RIGHT);
    SetLabelRect();
    return true;
}

void CBitVis::Paint(QPainter& painter) {
    CVisual::Paint(painter);
    auto* bits = dynamic_cast<CBitAttr*>(m_attr);
    const CDrawing* drawing = bits ? bits->GetDrawing() : nullptr;
    // Nothing until the parameter has a model.
    if (!drawing) return;
    // The clip set here and the pens and brushes set by PaintDrawing are undone by the restore, so
    // they do not reach later painting with the same painter.
    painter.save();
    painter.setClipRect(0, 0, kBitPictureWidth, kBitPictureHeight);
    PaintDrawing(painter, *drawing);
    painter.restore();
}

CStaticVis::CStaticVis(QWidget* parent) : CVisual(parent) {}

bool CStaticVis::Create(CAttr* attr, CVisualPref* pref, CAttrView* view, const QRect& rect) {
    if (!CVisual::Create(attr, pref, view, rect)) return false;
    // The alignment is held in three bits of the flags: 0x1234 & 0x700 leaves 0x200. A value that
    // is neither right nor centred, or a missing preference, becomes left.
    const int alignment = pref ? static_cast<int>(pref->Flags & 0x700) : 0;
    SetLabelAlignment(alignment == LABEL_RIGHT || alignment == LABEL_CENTRED ? alignment : LABEL_LEFT);
    SetLabelRect();
    return true;
}

void CStaticVis::Paint(QPainter& painter) {
    painter.setFont(InterfaceNormalFont());
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(Qt::black);
    // Centred titles wrap from the top. Left and right replace all these flags, giving a single
    // line at the bottom edge.
    int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    if (LabelAlignment() == LABEL_LEFT) flags = Qt::AlignBottom | Qt::AlignLeft | Qt::TextSingleLine;
    if (LabelAlignment() == LABEL_RIGHT) flags = Qt::AlignBottom | Qt::AlignRight | Qt::TextSingleLine;
    const QString title = m_attr ? Text(m_attr->GetTitle()) : QString();
    // The insets leave 191 by 28 pixels for the title in an element of 200 by 30.
    painter.drawText(rect().adjusted(5, 1, -4, -1), flags, title);
}

CContextDlg::CContextDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Text(AppTitle("DLG_STR_IDD_CONTEXT", TITLE_GET)));
    // 342 x 366 dialog units of an 8-point font.
    resize(513, 595);
    // Built here as well as in paintEvent, so Drawing() has its strokes before the first paint.
    m_drawing.Build(InterfaceMetricsRecord().lineHeight);
}

void CContextDlg::paintEvent(QPaintEvent*) {
    // Rebuilt at every paint, so the strokes follow the current line height.
    m_drawing.Build(InterfaceMetricsRecord().lineHeight);
    QPainter painter(this);
    painter.setFont(InterfaceNormalFont());
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(Qt::black);
    const int h = InterfaceMetricsRecord().lineHeight;
    for (const ContextStroke& stroke : m_drawing.Strokes()) {
        switch (stroke.kind) {
            case ContextStroke::TEXT:
                // The box reaches 200 pixels to each side, which centres the text on x1: for x1 =
                // 300 it runs from 100 to 500.
                painter.drawText(QRect(stroke.x1 - 200, stroke.y1, 400, h), Qt::AlignHCenter | Qt::AlignTop,
                                 Text(stroke.text));
                break;
            case ContextStroke::FRAME:
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(QRect(QPoint(stroke.x1, stroke.y1), QPoint(stroke.x2 - 1, stroke.y2 - 1)));
                break;
            case ContextStroke::LINE:
                painter.drawLine(stroke.x1, stroke.y1, stroke.x2, stroke.y2);
                break;
        }
    }
}

void CContextDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // The strokes are painted in the dialog's own coordinates, so the mouse position needs no
    // conversion. A repaint is asked for only when the model reports that the click had an effect.
    if (m_drawing.Click(point.x(), point.y())) update();
}

void InstallSimpleVisuals() {
    // The view finds a maker by its control kind, so a new simple visual needs its own
    // registration here.
    RegisterVisualMaker(VK_MEMO, MakeVisual<CMemo>);
    RegisterVisualMaker(VK_PICTURE, MakeVisual<CPicture>);
    RegisterVisualMaker(kVisualBitPicture, MakeVisual<CBitVis>);
    RegisterVisualMaker(VK_STATIC, MakeVisual<CStaticVis>);
    StatisticsSetWindow(RunStatistics);
    ContextSetWindow(RunContext);
}
