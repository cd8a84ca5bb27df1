// The main window's status bar: the message pane, then the access, template and database
// panes, each owner-drawn with its bitmap and its text shortened from the left, sized by the
// width rule; clicks, context menus and tool tips; the progress control in pane 1.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <QStatusBar>

#include "app/status_panes.h"

class QProgressBar;

class CMainStatusbar : public QStatusBar {
public:
    explicit CMainStatusbar(QWidget* parent);
    /// Sets the pane at position 1 to 3: the text after its last backslash and the bitmap;
    /// 1 when something changed (the widths are then measured and applied again).
    int SetPane(int position, const std::string& text, unsigned bitmap);
    std::string PaneText(int position) const;
    unsigned PaneBitmap(int position) const;
    int PaneWidth(int position) const;
    /// Runs for a left click or double click on a pane: its indicator.
    void SetClickHandler(std::function<void(unsigned indicator)> handler) { m_onClick = std::move(handler); }
    /// Builds the pane's context menu: its indicator and the point (global).
    void SetMenuHandler(std::function<void(unsigned indicator, const QPoint&)> handler) { m_onMenu = std::move(handler); }
    /// One operation on the progress control; its answer.
    int Progress(const NotifyProgress& request);
    QProgressBar* ProgressBar() const { return m_progress; }
    /// Measures and applies the pane widths.
    void ApplyWidths();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Pane;
    std::vector<Pane*> m_panes;
    std::function<void(unsigned)> m_onClick;
    std::function<void(unsigned, const QPoint&)> m_onMenu;
    CProgressPane m_progressState;
    QProgressBar* m_progress = nullptr;
};
