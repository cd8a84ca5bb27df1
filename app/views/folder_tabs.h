// The attribute view's folder tabs without a window: one tab per folder after the general one,
// wrapped into rows by their text widths, the selected tab, the strip's size and place on the
// view's grid (its height in whole lines), the tab under a point, the tab menu, and the tab
// being dragged. The window (app/qt/views) derives from it, measures the texts with the
// interface font and paints the tabs.
#pragma once
#include <string>
#include <vector>

#include "app/views/grid.h"

class CAttrView;
class CMenu;

/// Commands of the folder tabs.
enum TabCommand : unsigned {
    CMD_NEXT_TAB = 1703,
    CMD_PREVIOUS_TAB = 1704,
    CMD_HIGHLIGHT_TAB = 1729,
    CMD_DELETE_TAB = 2952,
    CMD_ADD_TAB = 2953,
    CMD_RENAME_TAB = 2954,
};

/// The most rows the strip is laid out for at once.
inline constexpr int kTabStripMaxRows = 7;
/// Space left and right of a tab's text.
inline constexpr int kTabTextPadding = 6;

class CFolderTabs {
public:
    explicit CFolderTabs(CAttrView* view) : m_view(view) {}
    virtual ~CFolderTabs() = default;
    CFolderTabs(const CFolderTabs&) = delete;
    CFolderTabs& operator=(const CFolderTabs&) = delete;

    CAttrView* View() const { return m_view; }

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    /// The tab's text; empty when there is no such tab.
    std::string GetItemText(int index) const;
    void DeleteAllItems();
    /// Appends a tab; false when refused.
    virtual bool InsertItem(const std::string& text);
    /// The selected tab, -1 for none.
    int GetCurSel() const { return m_selected; }
    /// Selects the tab (-1 or an index past the end: none).
    void SetCurSel(int index);

    /// Rows of tabs after the last resize.
    int RowCount() const { return m_rows; }
    /// T: the lines of the view's grid the strip takes; 0 before the first resize.
    int HeightInLines() const { return m_lines; }
    /// h: one row's height, the item's height and 2.
    int RowHeight() const { return ItemHeight() + 2; }
    int PixelHeight() const { return m_height; }
    int Width() const { return m_width; }
    int X() const { return m_x; }
    int Y() const { return m_y; }
    bool IsShown() const { return m_shown; }
    void SetResizeFlag() { m_resizeFlag = true; }
    bool ResizeFlag() const { return m_resizeFlag; }

    /// Lays the tabs out at the width and places the strip on the view (bottom on the line below
    /// the general area and the strip); nothing when the width is unchanged and the resize flag
    /// clear. True when the row count changed.
    bool Resize(int width);
    /// Moved out of sight: the view has no tabs.
    void HideStrip();
    /// The tab's rectangle in the strip; empty when there is no such tab.
    CellRect ItemRect(int index) const;
    /// The tab at a point of the strip; -1 for none.
    int HitTest(int x, int y) const;

    /// The tab menu: highlight (checked while the template highlights), add, rename and delete
    /// (the last two grayed without tabs).
    void BuildTabMenu(CMenu& menu);
    /// The tab under the last context menu, -1 for none.
    int MenuTab() const { return m_menuTab; }
    void SetMenuTab(int tab) { m_menuTab = tab; }
    /// The context menu at a point of the strip (outside it: the strip's centre); the tab under
    /// it becomes the menu tab. The command chosen is run; its number, 0 for none.
    unsigned ContextMenu(int x, int y);
    /// The strip's commands: 1729 itself, 2952 to 2954 passed to the view.
    bool OnCommand(unsigned id);

    /// A Ctrl+click on a tab starts a drag of it; false when no tab is under the point.
    bool BeginDrag(int x, int y);
    int DragTab() const { return m_dragTab; }
    /// The release: the drag ends, and the dragged folder moves to the tab under the point.
    void EndDrag(int x, int y);

    // The window's part; the window-free strip measures 6 pixels a character.
    /// The width of a tab's text in the interface font.
    virtual int TextWidth(const std::string& text) const;
    /// The height of a tab item.
    virtual int ItemHeight() const;
    /// The strip's window at the place and size.
    virtual void PlaceWindow(int, int, int, int) {}
    virtual void HideWindow() {}
    virtual void Redraw() {}
    /// Shows the menu at the strip's point; the command chosen, 0 for none.
    virtual unsigned TrackMenu(const CMenu&, int, int) { return 0; }
    /// The drag image of a tab; false when it could not be made.
    virtual bool MakeDragImage(int, int, int) { return true; }
    virtual void DropDragImage() {}

protected:
    /// The rows of tabs at the width: each row the tab indexes it holds.
    std::vector<std::vector<int>> WrapRows(int width) const;
    int m_hotX = 0, m_hotY = 0;

private:
    CAttrView* m_view;
    std::vector<std::string> m_items;
    int m_selected = -1;
    int m_rows = 0;
    int m_lines = 0;
    int m_width = -1;
    int m_height = 0;
    int m_x = 0, m_y = 0;
    bool m_shown = false;
    bool m_resizeFlag = true;
    int m_dragTab = -1;
    int m_menuTab = -1;
    std::vector<CellRect> m_rects;
};
