// The graph window of a parameter: an MDI child frame (CGraphFrame) holding the view
// (CGraphView) that draws the values as bars over the first dimension, one series per index of
// the second drawn one behind the other; the drawing that screen, bitmap and printed page
// share; opening, retitling and closing the window for the attribute's links.
#pragma once
#include <QMdiSubWindow>
#include <QRect>
#include <QWidget>
#include <memory>
#include <string>

class CAttr;
class CNum;
class CVisualPref;
class QMdiArea;
class QPagedPaintDevice;
class QPainter;
class QPrinter;

class CGraphView : public QWidget {
public:
    enum Style : int { STYLE_LINE = 2930, STYLE_BAR = 2931 };

    explicit CGraphView(QWidget* parent);
    /// Clears the attribute's graph links.
    ~CGraphView() override;

    /// Takes the preference and attribute; false without either.
    bool Create(CVisualPref* pref, CAttr* attr);
    /// Title of the frame: see GraphTitle.
    std::string GetTitle() const;
    CAttr* Attr() const { return m_attr; }
    /// Forgets the attribute (it is going away).
    void DetachAttr() { m_attr = nullptr; }
    int BarStyle() const { return m_barStyle; }

    /// Draws the graph into the rectangle; printing uses the print font.
    void DrawGraph(QPainter& painter, const QRect& rect, bool printing);
    /// One page: the title at the margins, the graph 250 device units lower.
    bool PrintPage(QPagedPaintDevice& device);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CVisualPref* m_pref = nullptr;
    CAttr* m_attr = nullptr;
    int m_barStyle = STYLE_BAR;
    int m_marginX = 0, m_marginY = 0;
    int m_printLineHeight = 0;
};

class CGraphFrame : public QMdiSubWindow {
public:
    explicit CGraphFrame(QWidget* parent = nullptr);
    CGraphView* View() const;
    /// Copies the frame window to the clipboard as a bitmap.
    bool CopyBitmap();
    /// Prints the view as one page into the file (PDF); false when it cannot.
    bool PrintToPdf(const QString& path);
    /// The printer dialog on the printer, then one page on OK; false on Cancel or failure.
    bool Print(QPrinter& printer);
    /// The print preview of the page on the printer; the preview's own Print prints it.
    void PrintPreview(QPrinter& printer);
    /// The context menu's commands: 1733 copy bitmap, 57607 print, 57609 print preview
    /// (each on the frame's printer); false for any other id.
    bool OnCommand(unsigned id);
    /// The printer the frame's print commands use (created on first use).
    QPrinter& Printer();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<QPrinter> m_printer;
};

/// Opens the attribute's graph in the area at (400, 240), 260 x 240, titled and shown.
void OpenAttrGraph(CAttr* attr, CVisualPref* pref);
/// Sets an open graph's frame title again and repaints its view.
void RefreshAttrGraphTitle(CAttr* attr);
/// Destroys the frame's window first, then view and frame; both links cleared.
void CloseAttrGraph(CAttr* attr);
/// Installs the graph windows over the area the function gives (the main frame's); without
/// one no graph opens, while open ones are still retitled and closed.
void InstallGraphWindows(QMdiArea* (*area)());
