// The graph window of a parameter: its frame, view, drawing, printing and lifecycle.
#include "app/qt/views/graph_wnd.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMenu>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygon>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/interface_res.h"
#include "app/qt/interface_qt.h"
#include "app/qt/window_helpers.h"
#include "app/views/graph_layout.h"
#include "app/views/graph_services.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"

namespace {

// Each id serves twice: contextMenuEvent passes it to TitlesFromUINT for the entry's text and
// stores it as the action's data, and OnCommand then switches on that same number.
enum GraphCommand : unsigned { CMD_COPY_BITMAP = 1733, CMD_PRINT = 57607, CMD_PRINT_PREVIEW = 57609 };

// Set by InstallGraphWindows and called anew at each opening, so the area itself is not remembered
// here. While it is null, OpenAttrGraph can only report a failure.
QMdiArea* (*g_area)() = nullptr;

// Red sits in the low byte, green in the next, blue in the third, and the top byte is ignored:
// 0x00FF8000 gives red 0, green 128, blue 255.
QColor FromColorRef(uint32_t colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

/// The drawing's font: the print font, or the interface's normal font at (w + h) / 500 + 16
/// pixels with the face Arial (fontconfig gives the installed face nearest to it).
QFont GraphFont(int w, int h, bool printing, const QPaintDevice* device) {
    QFont font;
    if (printing) {
        font = QFont("Arial");
        font.setWeight(QFont::Normal);
        // Ten points as device pixels, a point being 1/72 inch: at 300 dpi 10 * 300 / 72 is 41.
        // The lower bound of 1 keeps the size valid for setPixelSize at very low resolutions.
        font.setPixelSize(std::max(1, 10 * device->logicalDpiY() / 72));
    } else {
        font = InterfaceNormalFont();
        font.setFamily("Arial");
        // The text grows by one pixel for every 500 pixels of width plus height: a 400 x 300
        // rectangle gives 700 / 500 + 16 = 17.
        font.setPixelSize((w + h) / 500 + 16);
    }
    return font;
}

}  // namespace

CGraphView::CGraphView(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole widget itself, so Qt need not erase it first. Any change there
    // must keep covering every pixel, or old content stays visible.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CGraphView::~CGraphView() {
    // The attribute links to this view and its frame. Clearing both links here covers a window
    // closed by the user, where no CloseAttrGraph runs, and keeps the attribute from pointing at
    // destroyed widgets.
    if (CNum* number = GraphableAttr(m_attr)) number->SetGraph(nullptr, nullptr);
}

// Neither pointer is owned: the destructor clears links but deletes nothing. On false the members
// stay as they were, and OpenAttrGraph throws the view away.
bool CGraphView::Create(CVisualPref* pref, CAttr* attr) {
    if (!pref || !attr) return false;
    m_pref = pref;
    m_attr = attr;
    m_barStyle = STYLE_BAR;
    return true;
}

std::string CGraphView::GetTitle() const { return GraphTitle(m_attr); }

void CGraphView::paintEvent(QPaintEvent*) {
    // The interface palette's light grey is the erased background.
    QPainter painter(this);
    painter.fillRect(rect(), FromColorRef(static_cast<uint32_t>(CInterface::Get().Palette()[253])));
    // The margins are members that DrawGraph reads, and PrintPage overwrites them with page
    // values, so they are worked out again at each paint. A 400 x 300 view gets 40 and 30.
    m_marginX = static_cast<int>(0.1 * width());
    m_marginY = static_cast<int>(0.1 * height());
    DrawGraph(painter, QRect(0, 0, width(), height()), false);
}

// Gathers the data, the value axis and the measured text sizes into a GraphLayoutInput, lets
// CalcLayout place everything, then paints from back to front so that nearer parts cover farther
// ones. The caller must have set m_marginX and m_marginY. With no attribute the result is a plain
// white rectangle.
void CGraphView::DrawGraph(QPainter& painter, const QRect& rect, bool printing) {
    const int w = rect.width(), h = rect.height();
    // These edges lie one past the last pixel, unlike QRect::right() and bottom(), which would
    // give one less.
    const int right = rect.left() + w, bottom = rect.top() + h;
    // Fonts: the upright one, and the same turned by 90 degrees for the unit label.
    const QFont font = GraphFont(w, h, printing, painter.device());
    painter.setFont(font);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    painter.fillRect(rect, Qt::white);
    if (!m_attr) return;
    const GraphData data = ReadGraphData(m_attr);
    // The metrics are taken for the painter's device, so that text measured for a printer matches
    // its resolution and not the screen's.
    const QFontMetrics metrics(font, painter.device());
    const int cw = metrics.horizontalAdvance('0'), ch = metrics.height();
    int widest = 0;
    for (const std::string& label : data.indexLabels) widest = std::max(widest, metrics.horizontalAdvance(Q(label)));

    GraphLayoutInput in;
    in.left = rect.left();
    in.top = rect.top();
    in.right = right;
    in.bottom = bottom;
    in.marginX = m_marginX;
    in.marginY = m_marginY;
    in.seriesCount = data.seriesCount;
    in.indexCount = data.indexCount;
    in.axis = CalcValueStep(data.vmin, data.vmax);
    in.charWidth = cw;
    in.charHeight = ch;
    in.widestLabel = widest;
    const GraphLayout g = CalcLayout(in);
    const int n = data.indexCount, s = data.seriesCount;
    const int X = g.depthX, Y = g.depthY;

    // Back grid.
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    for (int i = 0; i <= 5; ++i) {
        const int y = g.y0 - i * g.tickSpacing;
        // Each grid line has two parts: along the back wall from its right end to its left corner,
        // then slanting forward to the front edge, which lies Y lower. Six of them, i = 0 to 5,
        // mark the ends of five value steps.
        painter.drawPolyline(QPolygon({QPoint(g.x0 + g.plotWidth - 1, y), QPoint(g.x0, y), QPoint(g.frontLeft, y + Y)}));
    }
    // n columns have n + 1 boundaries, hence the inclusive end. GraphDrawsBoundary picks the ones
    // that get a line.
    for (int i = 0; i <= n; ++i) {
        if (!GraphDrawsBoundary(i, n)) continue;
        // The product is cut to whole pixels once per boundary, so fractions of the column width
        // do not pile up: with 10.4, boundary 5 lies at 52, not at 50.
        const int x = g.x0 + static_cast<int>(i * g.columnWidth);
        painter.drawLine(x, g.y0 - 1, x, g.y0 - 1 - 5 * g.tickSpacing);
    }
    painter.drawLine(g.frontLeft, g.y0 + Y - 1, g.frontLeft, g.y0 + Y - 1 - 5 * g.tickSpacing);

    // Value labels, right-aligned left of the front edge.
    painter.setPen(Qt::black);
    const int labelsX = g.x0 - X - 4;
    // Counts characters, not pixels. The unit label at the end uses it to find the space left over
    // beside the value labels.
    int longest = 1;
    for (int i = 0; i <= 5; ++i) {
        // Label i belongs to grid line i: a start of 0 and a step of 20 give 0, 20, 40, 60, 80 and
        // 100 from bottom to top.
        const QString text = Q(GraphValueLabel(in.axis.start + i * in.axis.step));
        longest = std::max<int>(longest, text.size());
        const int y = static_cast<int>(g.y0 + Y - i * g.tickSpacing) - ch / 2;
        painter.drawText(QRect(0, y, labelsX, ch), Qt::AlignRight | Qt::AlignVCenter, text);
    }

    // Series, from the back one to the front one.
    for (int i = 0; i < s; ++i) {
        // Series are read last to first: with s = 3, i = 0 takes values[2] for the back row and i
        // = 2 takes values[0] for the front. This agrees with the labels below, "1" at the front
        // and s at the back.
        const std::vector<double>& values = data.values[s - 1 - i];
        // Each nearer series moves left and down by one step, which gives the impression of depth.
        const QPoint origin(g.x0 - i * g.seriesStepX, g.y0 + i * g.seriesStepY);
        // The height of the value 0 in this series. With a start of -20 and a scale of 2 it lies
        // 40 pixels above the origin, the same as valueY(0).
        const int zero = origin.y() + static_cast<int>(in.axis.start * g.scale);
        const QColor colour = FromColorRef(GraphSeriesColour(i));
        const auto valueY = [&](double v) { return origin.y() - static_cast<int>((v - in.axis.start) * g.scale); };
        const auto drawLine = [&](const QColor& pen) {
            QPolygon line;
            line << QPoint(origin.x(), zero);
            // The line starts and ends on the zero line and visits each value at the middle of its
            // column. An index without a value adds no point, so its neighbours are joined
            // straight across the gap.
            for (int j = 0; j < n; ++j)
                if (!GraphIsNoValue(values[j]))
                    line << QPoint(origin.x() + static_cast<int>((j + 0.5) * g.columnWidth), valueY(values[j]));
            line << QPoint(origin.x() + g.plotWidth - 1, zero) << QPoint(origin.x(), zero);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(line);
        };
        if (m_barStyle == STYLE_LINE) {
            drawLine(colour);
            continue;
        }
        painter.setBrush(colour);
        // On bars narrower than 5 pixels black borders would hide most of the fill, so they are
        // outlined in their own colour and the black line drawn after the loop marks the contour.
        painter.setPen(g.barWidth < 5 ? QPen(colour) : QPen(Qt::black));
        for (int j = 0; j < n; ++j) {
            const double v = values[j];
            // A value below the axis start would reach under the plot, so it gets no bar, just
            // like an index without a value.
            if (GraphIsNoValue(v) || v < in.axis.start) continue;
            const int x = origin.x() + static_cast<int>((j + 0.2) * g.columnWidth);
            const int top = valueY(v);
            // The bar spans from the value to the zero line. Taking the smaller y as the top lets
            // negative values hang below zero. QRect counts both corners as inside, hence the - 1
            // on the width.
            painter.drawRect(QRect(QPoint(x, std::min(top, zero)), QPoint(x + g.barWidth - 1, std::max(top, zero))));
        }
        if (g.barWidth < 5) drawLine(Qt::black);
    }
    painter.setBrush(Qt::NoBrush);

    // Axis.
    painter.setPen(Qt::black);
    // Runs along the depth from the back right end of the zero line to the front, then along the
    // front edge to the left.
    painter.drawPolyline(QPolygon({QPoint(g.x0 + g.plotWidth, g.zeroLine - 1), QPoint(g.frontRight, g.frontZeroLine),
                                   QPoint(g.frontLeft, g.frontZeroLine)}));

    // Axis legend.
    painter.setPen(FromColorRef(kGraphLegendColour));
    const QString legend = Q(GraphLegend(data));
    const int legendWidth = metrics.horizontalAdvance(legend);
    painter.drawText((g.frontLeft + g.frontRight) / 2 - legendWidth / 2, bottom - m_marginX, legend);

    // Index labels with their ticks.
    painter.setPen(Qt::black);
    // The check keeps an index count of zero away from GraphLabelStride.
    if (n > 0) {
        const int a = g.labelCount;
        const int stride = GraphLabelStride(n, a);
        // Stepping by the stride thins out labels that would overlap, while the drawn counter
        // allows at most a + 1 of them, whatever the stride.
        for (int i = 0, drawn = 0; i <= n - 1 && drawn <= a; i += stride, ++drawn) {
            const int x = g.frontLeft + static_cast<int>(i * g.columnWidth + 0.5 * g.columnWidth);
            const QString label = Q(data.indexLabels[i]);
            // Centred under its column. The y passed to drawText is a baseline, so the ascent is
            // added to put the text's top at labelRow.
            painter.drawText(x - metrics.horizontalAdvance(label) / 2, g.labelRow + metrics.ascent(), label);
            painter.drawLine(x, g.labelRow, x, g.y0 + Y - 1);
        }
    }

    // Second-dimension labels.
    if (s >= 2) {
        painter.drawText(QRect(g.frontRight + 15, g.frontZeroLine - ch / 2, 4 * cw + 20, ch),
                         Qt::AlignLeft | Qt::AlignTop, "1");
        painter.drawText(QRect(g.x0 + g.plotWidth + 15, g.zeroLine - 1 - ch / 2, 6 * cw + 20, ch),
                         Qt::AlignLeft | Qt::AlignTop, QString::number(s));
        // The dimension's name starts just right of and below the middle of the slanting edge
        // between the two numbers, and wraps at any character to stay inside the rectangle.
        const int left = (g.frontRight + g.x0 + g.plotWidth) / 2 + 5;
        const int top = (g.zeroLine + g.frontZeroLine) / 2 - ch / 2 + 10;
        painter.drawText(QRect(QPoint(left, top), QPoint(right - 10, bottom - 10)),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, Q(data.secondDimName));
    }

    // Unit label, turned by 90 degrees.
    painter.setPen(FromColorRef(kGraphLegendColour));
    const QString unit = Q(GraphUnitLabel(data.unitText));
    // Centres the label in the space left of the value labels, one character being kept spare:
    // labelsX 80, longest 4 and cw 8 give (80 - 40) / 2 = 20. The lower bound keeps it on the
    // drawing when there is no such space.
    const int ux = std::max(0, (labelsX - (longest + 1) * cw) / 2);
    painter.save();
    // After the turn the painter's x axis runs up the page, so the text reads from bottom to top,
    // and starting at minus half its width centres it on the middle height. The restore ends the
    // turn for later painting.
    painter.translate(ux, bottom / 2);
    painter.rotate(-90);
    painter.drawText(-metrics.horizontalAdvance(unit) / 2, metrics.ascent() / 2, unit);
    painter.restore();
}

// Shared by the PDF file, the printer and the preview. It begins its own painter, so the device
// must not be painted on by another one at that moment.
bool CGraphView::PrintPage(QPagedPaintDevice& device) {
    QPainter painter;
    // Fails when the device cannot start a document, for instance a PDF file that cannot be
    // written.
    if (!painter.begin(&device)) return false;
    const int dpi = device.logicalDpiY();
    QFont font("Arial");
    font.setPixelSize(std::max(1, 10 * dpi / 72));
    const QFontMetrics metrics(font, &device);
    m_printLineHeight = metrics.height() + metrics.leading();
    // Three quarters of an inch on both sides: 3 * 300 / 4 = 225 at 300 dpi.
    m_marginX = m_marginY = 3 * dpi / 4;
    painter.save();
    painter.translate(0, 250);
    // The height is reduced by the same 250 units as the shift, so the graph still ends at the
    // bottom of the page.
    DrawGraph(painter, QRect(0, 0, device.width(), device.height() - 250), true);
    painter.restore();
    // The title goes on after the graph: the graph's white ground would cover it.
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(m_marginY, m_marginX + metrics.ascent(), QString::fromStdString(GetTitle()));
    painter.end();
    return true;
}

CGraphFrame::CGraphFrame(QWidget* parent) : QMdiSubWindow(parent) {
    // Closing the window deletes the frame and with it the child view, whose destructor clears the
    // attribute's links.
    setAttribute(Qt::WA_DeleteOnClose);
}

// Null as long as no view has been set with setWidget, which is why the callers test the result.
CGraphView* CGraphFrame::View() const { return dynamic_cast<CGraphView*>(widget()); }

bool CGraphFrame::CopyBitmap() { return WndCopyToClipboard(this); }

bool CGraphFrame::PrintToPdf(const QString& path) {
    CGraphView* view = View();
    if (!view) return false;
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // The resolution decides the pixel sizes in PrintPage: at 300 dpi the title is 41 pixels high
    // and the margins are 225.
    writer.setResolution(300);
    writer.setTitle(QString::fromStdString(view->GetTitle()));
    return view->PrintPage(writer);
}

QPrinter& CGraphFrame::Printer() {
    // Kept for the life of the frame, so settings chosen in one print command still hold for the
    // next one and for the preview.
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool CGraphFrame::Print(QPrinter& printer) {
    CGraphView* view = View();
    if (!view) return false;
    printer.setDocName(QString::fromStdString(view->GetTitle()));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName("graphPrintDialog");
    if (dialog.exec() != QDialog::Accepted) return false;
    return view->PrintPage(printer);
}

void CGraphFrame::PrintPreview(QPrinter& printer) {
    CGraphView* view = View();
    if (!view) return;
    printer.setDocName(QString::fromStdString(view->GetTitle()));
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName("graphPrintPreview");
    // The preview asks for the page again whenever its settings change, and each time PrintPage
    // paints afresh on the printer it hands over.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [view](QPrinter* target) { view->PrintPage(*target); });
    preview.exec();
}

// The result tells whether the id is known, not whether the command succeeded: a cancelled print
// dialog still gives true.
bool CGraphFrame::OnCommand(unsigned id) {
    switch (id) {
    case CMD_COPY_BITMAP: CopyBitmap(); return true;
    case CMD_PRINT: Print(Printer()); return true;
    case CMD_PRINT_PREVIEW: PrintPreview(Printer()); return true;
    default: return false;
    }
}

void CGraphFrame::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at = event->globalPos();
    // A menu opened by the keyboard, or with a point outside the frame, has no useful mouse
    // position. It is placed at the middle of the top border instead: x = 130 for a frame 260
    // wide.
    if (event->reason() == QContextMenuEvent::Keyboard || !rect().contains(event->pos()))
        at = mapToGlobal(QPoint(width() / 2, -style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) / 2));
    QMenu menu(this);
    menu.setObjectName("graphMenu");
    for (const unsigned id : {CMD_COPY_BITMAP, CMD_PRINT_PREVIEW, CMD_PRINT}) {
        QAction* action = menu.addAction(QString::fromUtf8(TitlesFromUINT(id, 0)));
        action->setData(id);
    }
    // A menu closed without a choice gives null, and no command runs.
    if (QAction* chosen = menu.exec(at)) OnCommand(chosen->data().toUInt());
}

void CGraphFrame::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    // The frame may be resized before it has a view, hence the test.
    if (CGraphView* view = View()) view->update();
}

void OpenAttrGraph(CAttr* attr, CVisualPref* pref) {
    CNum* number = GraphableAttr(attr);
    QMdiArea* area = g_area ? g_area() : nullptr;
    // Tested before the area, so that an attribute without a graph ends quietly and the message is
    // kept for a missing area.
    if (!number) return;
    if (!area) {
        AppMessageBox("ERR_FRAME_CREATE_FAILURE");
        return;
    }
    auto* frame = new CGraphFrame;
    // The frame is linked before the view exists. Until both links are set, RefreshAttrGraphTitle
    // does nothing.
    number->SetGraph(nullptr, frame);
    auto view = std::make_unique<CGraphView>(frame);
    if (!view->Create(pref, attr)) {
        number->SetGraph(nullptr, nullptr);
        // The view must go before the frame: it is the frame's child, so deleting the frame first
        // would destroy it and the unique_ptr would delete it a second time.
        view.reset();
        delete frame;
        return;
    }
    // From here on the frame owns the view, so the unique_ptr has to let go of it.
    CGraphView* shown = view.release();
    number->SetGraph(shown, frame);
    frame->setWidget(shown);
    area->addSubWindow(frame);
    frame->setGeometry(400, 240, 260, 240);
    frame->show();
    frame->setWindowTitle(QString::fromStdString(shown->GetTitle()));
    shown->update();
    area->setActiveSubWindow(frame);
}

void RefreshAttrGraphTitle(CAttr* attr) {
    CNum* number = GraphableAttr(attr);
    // Both links are needed, since a frame whose view is not yet linked has no title to show.
    if (!number || !number->GraphFrame() || !number->GraphView()) return;
    CGraphFrame* frame = number->GraphFrame();
    CGraphView* view = number->GraphView();
    frame->setWindowTitle(QString::fromStdString(view->GetTitle()));
    view->update();
}

void CloseAttrGraph(CAttr* attr) {
    CNum* number = GraphableAttr(attr);
    if (!number || !number->GraphFrame()) return;
    CGraphFrame* frame = number->GraphFrame();
    CGraphView* view = number->GraphView();
    frame->hide();
    // With the attribute detached, the view's destructor no longer reaches for it, so the links
    // are cleared at the end of this function instead.
    if (view) view->DetachAttr();
    // The frame leaves the area before it is deleted, so the area does not keep a window that is
    // gone.
    if (QMdiArea* area = frame->mdiArea()) area->removeSubWindow(frame);
    delete frame;
    number->SetGraph(nullptr, nullptr);
}

void InstallGraphWindows(QMdiArea* (*area)()) {
    g_area = area;
    GraphWindowHooks hooks;
    if (area) {
        hooks.open = OpenAttrGraph;
        // Meant for a graph that is already open, since the frame link is used without a test.
        // showNormal also brings back a minimised window.
        hooks.activate = [](CNum* number) {
            CGraphFrame* frame = number->GraphFrame();
            frame->showNormal();
            if (QMdiArea* mdi = frame->mdiArea()) mdi->setActiveSubWindow(frame);
        };
    }
    // Graphs already open are still retitled and closed with their attributes.
    hooks.retitle = [](CNum* number) { RefreshAttrGraphTitle(number); };
    hooks.close = [](CNum* number) { CloseAttrGraph(number); };
    SetGraphWindowHooks(hooks);
}
