// The view commands' window operations.
#include "app/qt/views/print_wnd.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "app/qt/views/attr_view_wnd.h"
#include "app/qt/window_helpers.h"
#include "app/views/unformatted_print.h"
#include "app/views/view_commands.h"
#include "framework/util/titles.h"

namespace {

// Supplies the window side of the view commands: printing, the fileset save dialog, the clipboard
// test and the bitmap copy. InstallViewCommandWindows places these functions in the command hooks.
// PrintView goes through a preview or a printer dialog, and both lead to PrintViewTo, as does the
// PDF output. PrintViewTo wraps the painter in a surface that measures and draws in device units,
// and CUnformattedPrint fills it page by page.
constexpr int kPrintResolution = 600;

/// A page of the printer: Arial 10 points in device units.
class CPrinterSurface : public CPrintSurface {
public:
    // The painter must already be active on its device, because the font size is taken from that
    // device. At 600 dots per inch, 600 * 10 / 72 gives 83 pixels; multiplying first keeps the
    // integer division from yielding 0.
    CPrinterSurface(QPainter& painter, int horzRes) : m_painter(painter), m_horzRes(horzRes) {
        QFont font("Arial");
        font.setPixelSize(m_painter.device()->logicalDpiY() * 10 / 72);
        font.setWeight(QFont::Normal);
        m_painter.setFont(font);
    }
    int HorzRes() const override { return m_horzRes; }
    int LineHeight() const override {
        const QFontMetrics metrics = m_painter.fontMetrics();
        return metrics.height() + metrics.leading();
    }
    int TextWidth(const std::string& text) const override {
        return m_painter.fontMetrics().horizontalAdvance(QString::fromUtf8(text.c_str()));
    }
    void DrawText(int x, int y, const std::string& text, int clipWidth) override {
        const QString shown = QString::fromUtf8(text.c_str());
        // A clip width of 0 or less means no limit: the box is then the measured width plus one
        // pixel, so 340 gives 341. With a positive width Qt cuts off the text beyond it.
        const int width = clipWidth > 0 ? clipWidth : TextWidth(text) + 1;
        m_painter.drawText(QRect(x, y, width, LineHeight()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                           shown);
    }
    void DrawRule(int x1, int x2, int y) override { m_painter.drawLine(x1, y, x2, y); }

private:
    // Held by reference, so the painter must outlive the surface.
    QPainter& m_painter;
    int m_horzRes;
};

std::string FilesetDialogWindow(FilesetDialog& request) {
    // The entries of the resource filter, as Qt names them: list first, full second.
    const QStringList filters = {"Fileset (list) (*.fileset.xml)", "Fileset (full) (*.fileset.xml)"};
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(TitlesGet(request.title.c_str())),
                       QString::fromStdString(request.folder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    // Index 1 selects the full fileset, and every other value falls back to the list.
    dialog.selectNameFilter(filters[request.filterIndex == 1 ? 1 : 0]);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
    dialog.selectFile(QString::fromStdString(request.fileName));
    // An empty result means that no file was chosen; the request is then left unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // The chosen filter goes back to the caller through the request, in the same 0 or 1 form.
    request.filterIndex = filters.indexOf(dialog.selectedNameFilter()) == 1 ? 1 : 0;
    return dialog.selectedFiles().front().toStdString();
}

bool ClipboardHasText() {
    const QMimeData* data = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
    return data && data->hasText();
}

}  // namespace

int PrintViewTo(QPrinter& printer, CAttrView& view) {
    // The resolution has to be set before the painter begins, and the page width below is computed
    // from it.
    printer.setResolution(kPrintResolution);
    QPainter painter;
    // A result of 0 tells the caller that painting could not start; otherwise the number of pages
    // is returned.
    if (!painter.begin(&printer)) return 0;
    CPrinterSurface surface(painter, printer.pageLayout().paintRectPixels(printer.resolution()).width());
    CUnformattedPrint print;
    print.Begin(view.GetObj());
    const std::string title = view.GetTitle();
    int page = 1;
    // PrintPage draws first and then says whether another page follows, so no blank sheet is added
    // at the end. For three pages it returns true, true, false: newPage runs twice and the result
    // is 3.
    while (print.PrintPage(surface, page, title)) {
        printer.newPage();
        ++page;
    }
    painter.end();
    return page;
}

int PrintViewToPdf(CAttrView& view, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return PrintViewTo(printer, view);
}

void PrintView(CAttrView& view, bool preview) {
    QPrinter printer(QPrinter::HighResolution);
    if (preview) {
        QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
        // The preview can ask for the pages more than once, and each request prints the view from
        // page 1 again. Capturing the view by reference works because exec blocks until the dialog
        // closes.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&view](QPrinter* target) {
            PrintViewTo(*target, view);
        });
        dialog.exec();
        return;
    }
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (dialog.exec() == QDialog::Accepted) PrintViewTo(printer, view);
}

void InstallViewCommandWindows() {
    // Starting from the installed hooks keeps those that are not replaced below.
    ViewCommandHooks hooks = ViewCommandHooksInstalled();
    hooks.clipboardHasText = ClipboardHasText;
    hooks.filesetDialog = FilesetDialogWindow;
    hooks.print = PrintView;
    hooks.copyBitmap = [](CAttrView& view) {
        // A view that is not a CAttrViewWnd has no window to copy, so the command does nothing for
        // it.
        if (auto* window = dynamic_cast<CAttrViewWnd*>(&view)) WndCopyToClipboard(window);
    };
    SetViewCommandHooks(hooks);
}
