// The folder tabs without a window.
#include "app/views/folder_tabs.h"

#include <algorithm>

#include "app/views/attr_view.h"
#include "app/views/visual_base.h"
#include "framework/catalog/menu.h"
#include "framework/core/interface_metrics.h"
#include "framework/core/orvix_core.h"
#include "framework/core/preferences.h"
#include "framework/util/message.h"
#include "framework/util/titles.h"

// Keeps the folder tabs' texts, wraps them into rows and turns points on the strip into tab
// indexes. Adding a tab changes only the list of texts; the rectangles used for hit tests, menus
// and drags follow at the next Resize. Resize does nothing for an unchanged width unless
// m_resizeFlag is set. Menu commands and finished drags are handed to the view.
std::string CFolderTabs::GetItemText(int index) const {
    return index >= 0 && index < GetItemCount() ? m_items[index] : std::string();
}

void CFolderTabs::DeleteAllItems() {
    m_items.clear();
    // The rectangles go with the texts, so HitTest cannot return a tab that is gone.
    m_rects.clear();
    m_selected = -1;
    Redraw();
}

bool CFolderTabs::InsertItem(const std::string& text) {
    m_items.push_back(text);
    return true;
}

void CFolderTabs::SetCurSel(int index) {
    // An index outside the list clears the selection.
    m_selected = index >= 0 && index < GetItemCount() ? index : -1;
    Redraw();
}

int CFolderTabs::TextWidth(const std::string& text) const {
    // A fixed 6 per byte of the text: "Main" is 24 wide before padding.
    return 6 * static_cast<int>(text.size());
}

int CFolderTabs::ItemHeight() const {
    return InterfaceMetricsRecord().lineHeight + 4;
}

// Fills rows greedily in tab order. Tabs 60, 50 and 40 wide in a width of 120 give {0, 1} and {2},
// as 60 + 50 fits and another 40 does not.
std::vector<std::vector<int>> CFolderTabs::WrapRows(int width) const {
    std::vector<std::vector<int>> rows;
    int used = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        const int tab = TextWidth(m_items[i]) + 2 * kTabTextPadding;
        // A row holds at least one tab, however wide.
        if (rows.empty() || (used + tab > width && !rows.back().empty())) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(i);
        used += tab;
    }
    // A strip without tabs still takes one row, so Resize never works with a row count of 0.
    if (rows.empty()) rows.emplace_back();
    return rows;
}

// The result tells whether the number of rows changed, not whether anything was placed again.
bool CFolderTabs::Resize(int width) {
    const int before = m_rows;
    if (width == m_width && !m_resizeFlag) return false;
    m_resizeFlag = false;
    const int h = RowHeight();
    m_width = width;
    PlaceWindow(m_x, m_y, width, kTabStripMaxRows * h);
    const std::vector<std::vector<int>> rows = WrapRows(width);
    m_rects.assign(m_items.size(), CellRect{});
    for (size_t r = 0; r < rows.size(); ++r) {
        int x = 0;
        for (int index : rows[r]) {
            const int w = TextWidth(m_items[index]) + 2 * kTabTextPadding;
            m_rects[index] = {x, static_cast<int>(r) * h, x + w, static_cast<int>(r) * h + ItemHeight()};
            x += w;
        }
    }
    const InterfaceMetrics& metrics = InterfaceMetricsRecord();
    const int H = metrics.lineHeight;
    m_rows = static_cast<int>(rows.size());
    // Rounds up to whole text lines: 2 rows of 20 with lines of 16 give (40 + 15) / 16 = 3.
    m_lines = (m_rows * h + H - 1) / H;
    m_height = m_rows * h + (m_rows < 3 ? 1 : 0);
    int scrollX = 0, scrollY = 0;
    if (m_view) m_view->ScrollPosition(scrollX, scrollY);
    const int bottomLine = (m_view ? m_view->GeneralAreaLines() : 0) + m_lines;
    m_x = -2 - scrollX;
    // The strip is placed by its bottom edge, below the general area's lines and its own, less the
    // scroll offset. m_lines and m_height must therefore be set first.
    m_y = metrics.RowY(bottomLine) - m_height - scrollY;
    m_shown = true;
    PlaceWindow(m_x, m_y, width, m_height);
    Redraw();
    return m_rows != before;
}

void CFolderTabs::HideStrip() {
    m_shown = false;
    HideWindow();
}

CellRect CFolderTabs::ItemRect(int index) const {
    // Checked against the rectangles, not the texts, because a tab just inserted has none until
    // Resize.
    return index >= 0 && index < static_cast<int>(m_rects.size()) ? m_rects[index] : CellRect{};
}

int CFolderTabs::HitTest(int x, int y) const {
    for (size_t i = 0; i < m_rects.size(); ++i) {
        const CellRect& r = m_rects[i];
        // Right and bottom edges are excluded, so a point on the border of two neighbours belongs
        // to the right one only.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
    }
    return -1;
}

void CFolderTabs::BuildTabMenu(CMenu& menu) {
    CPreferences* preferences = CurrentPreferences();
    const unsigned noTabs = GetItemCount() > 0 ? 0 : MF_GRAYED;
    menu.AppendItem(CMD_HIGHLIGHT_TAB, TitlesFromUINT(CMD_HIGHLIGHT_TAB, 0),
                    preferences && preferences->highlightTab ? MF_CHECKED : 0);
    menu.AppendItem(CMD_ADD_TAB, TitlesFromUINT(CMD_ADD_TAB, 0), 0);
    menu.AppendItem(CMD_RENAME_TAB, TitlesFromUINT(CMD_RENAME_TAB, 0), noTabs);
    menu.AppendItem(CMD_DELETE_TAB, TitlesFromUINT(CMD_DELETE_TAB, 0), noTabs);
}

unsigned CFolderTabs::ContextMenu(int x, int y) {
    CMenu menu;
    BuildTabMenu(menu);
    // A point outside the strip, such as the -1, -1 Windows sends for a menu opened by keyboard,
    // is replaced by the strip's middle.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        x = m_width / 2;
        y = m_height / 2;
    }
    // Set before the command runs; -1 when the point lies on no tab.
    m_menuTab = HitTest(x, y);
    const unsigned id = TrackMenu(menu, x, y);
    if (id) OnCommand(id);
    return id;
}

bool CFolderTabs::OnCommand(unsigned id) {
    if (!m_view) return false;
    switch (id) {
        case CMD_HIGHLIGHT_TAB:
            m_view->OnHighlightTab();
            return true;
        case CMD_ADD_TAB:
            m_view->OnAddTab();
            return true;
        case CMD_RENAME_TAB:
            m_view->OnRenameTab();
            return true;
        case CMD_DELETE_TAB:
            m_view->OnDeleteTab();
            return true;
        default:
            return false;
    }
}

bool CFolderTabs::BeginDrag(int x, int y) {
    const int tab = HitTest(x, y);
    if (tab < 0) return false;
    m_dragTab = tab;
    const CellRect rect = ItemRect(tab);
    // The grab point within the tab: a press at 75 on a tab starting at 60 gives 15.
    m_hotX = x - rect.left;
    m_hotY = y - rect.top;
    // Without an image the drag goes on.
    if (!MakeDragImage(tab, m_hotX, m_hotY)) AppMessageBox("MB_FAILED_TO_CREATE_IMAGELIST");
    return true;
}

void CFolderTabs::EndDrag(int x, int y) {
    // Saved first, because the drag state is cleared before the view is asked to move the tab. A
    // drop outside the tabs or on the dragged tab itself moves nothing.
    const int from = m_dragTab;
    DropDragImage();
    m_dragTab = -1;
    const int target = HitTest(x, y);
    if (from >= 0 && target >= 0 && target != from && m_view) m_view->MoveTab(from, target);
}
