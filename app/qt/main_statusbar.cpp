// The main window's status bar and its panes.
#include "app/qt/main_statusbar.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>

#include "app/main_menus.h"
#include "app/qt/interface_qt.h"
#include "app/qt/window_helpers.h"
#include "framework/util/notify.h"

// Draws three status bar panes as child widgets that hold their own bitmap, text and width, while
// the bar keeps the handlers and the width rule. SetPane stores a new text or bitmap and, on a
// change, calls ApplyWidths, which measures the texts together, fixes the pane widths and asks for
// repaints; a resize takes the same path. A pane passes a left click or context menu request to
// the bar's handler with its indicator, and does nothing while no handler is set. Progress lays a
// progress bar over the first pane for as long as the progress state exists.
class CMainStatusbar::Pane : public QWidget {
public:
    Pane(CMainStatusbar* bar, unsigned indicator, unsigned bitmap)
        : QWidget(bar), indicator(indicator), bitmap(bitmap), m_bar(bar) {
        setToolTip(QString::fromStdString(ToolTipText(indicator)));
        setObjectName(QString::number(indicator));
    }
    QSize sizeHint() const override { return {width, fontMetrics().height() + 4}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    unsigned indicator;
    unsigned bitmap;
    std::string text;
    // Set by ApplyWidths and read by sizeHint. It hides QWidget::width(), so the paint code has to
    // name the base class to get the real width.
    int width = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        int left = 0;
        const QPixmap image = bitmap ? LoadBitmapRes("res://" + std::to_string(bitmap) + ".bmp") : QPixmap();
        if (!image.isNull()) {
            painter.drawPixmap(0, (height() - image.height()) / 2, BitmapMasked(image));
            left = image.width();
        }
        painter.setFont(m_bar->font());
        // The text starts 2 pixels right of the bitmap: at 18 beside a 16 pixel image, at 2 when
        // the pane has none.
        const RRect rect{left + 2, 0, QWidget::width(), height()};
        DrawEllipsisText(&painter, text, rect, kDtPathEllipsis);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && m_bar->m_onClick) m_bar->m_onClick(indicator);
    }
    // Qt delivers the second press of a double click as this event, so a double click runs the
    // click handler twice.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (m_bar->m_onMenu) m_bar->m_onMenu(indicator, event->globalPos());
    }

private:
    CMainStatusbar* m_bar;
};

CMainStatusbar::CMainStatusbar(QWidget* parent) : QStatusBar(parent) {
    setObjectName("statusbar");
    const std::pair<unsigned, unsigned> panes[] = {
        {PANE_ACCESS, BITMAP_ACCESS}, {PANE_TEMPLATE, BITMAP_TEMPLATE}, {PANE_DATABASE, BITMAP_NO_DATABASE}};
    for (const auto& [indicator, bitmap] : panes) {
        auto* pane = new Pane(this, indicator, bitmap);
        m_panes.push_back(pane);
        addPermanentWidget(pane);
    }
    ApplyWidths();
}

int CMainStatusbar::SetPane(int position, const std::string& text, unsigned bitmap) {
    if (position < 1 || position > static_cast<int>(m_panes.size())) return 0;
    Pane* pane = m_panes[position - 1];
    // The comparison uses the shortened text, so a move from "a\main" to "b\main" with the same
    // bitmap counts as no change and answers 0, as a position outside the panes does.
    const std::string kept = PaneTextAfterBackslash(text);
    const bool changed = kept != pane->text || bitmap != pane->bitmap;
    pane->text = kept;
    pane->bitmap = bitmap;
    if (changed) ApplyWidths();
    return changed ? 1 : 0;
}

std::string CMainStatusbar::PaneText(int position) const {
    return position >= 1 && position <= static_cast<int>(m_panes.size()) ? m_panes[position - 1]->text : "";
}

unsigned CMainStatusbar::PaneBitmap(int position) const {
    return position >= 1 && position <= static_cast<int>(m_panes.size()) ? m_panes[position - 1]->bitmap : 0;
}

int CMainStatusbar::PaneWidth(int position) const {
    return position >= 1 && position <= static_cast<int>(m_panes.size()) ? m_panes[position - 1]->width : 0;
}

void CMainStatusbar::ApplyWidths() {
    std::vector<std::string> texts;
    for (Pane* pane : m_panes) texts.push_back(pane->text);
    const QFontMetrics metrics(font());
    // The bitmap and its gap are part of a pane's measure.
    const std::vector<int> widths = PaneWidths(width(), texts, [&](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text)) + 18 + 4;
    });
    for (size_t i = 0; i < m_panes.size(); ++i) {
        m_panes[i]->width = widths[i];
        m_panes[i]->setFixedWidth(widths[i]);
        m_panes[i]->update();
    }
    // The progress bar sits in no layout, so it has to be fitted to the first pane again after
    // each width change.
    if (m_progress) m_progress->setGeometry(m_panes[0]->rect());
}

void CMainStatusbar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    ApplyWidths();
}

int CMainStatusbar::Progress(const NotifyProgress& request) {
    // The state decides first, from the request and whether the bar is visible and enabled; the
    // widget below is then created, updated or deleted to match it.
    const int answer = m_progressState.Apply(request, isVisible() && isEnabled());
    if (m_progressState.Exists() && !m_progress) {
        m_progress = new QProgressBar(m_panes[0]);
        m_progress->setObjectName("progress");
        m_progress->setTextVisible(false);
        m_progress->setGeometry(m_panes[0]->rect());
    }
    if (!m_progressState.Exists()) {
        delete m_progress;
        // ApplyWidths and the next request test this pointer, so it must not keep the deleted
        // widget.
        m_progress = nullptr;
        return answer;
    }
    // The range goes in before the value, because QProgressBar ignores a value outside its current
    // range.
    m_progress->setRange(m_progressState.Lower(), m_progressState.Upper());
    m_progress->setValue(m_progressState.Position());
    m_progress->show();
    return answer;
}
