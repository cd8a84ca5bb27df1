// The grid of a layout folder: rows of cell names (empty = free), every row as wide as the
// first, each name on one rectangle of cells. A name that grows pushes the names in its way
// down or to the right; the grid stays within fixed bounds, since its sizes come from
// template files (outside input).
#pragma once
#include <functional>
#include <string>
#include <vector>

/// The bounds of one folder's grid. A change that would pass one changes nothing.
inline constexpr int kFolderGridMaxRows = 1000;
inline constexpr int kFolderGridMaxCols = 200;
inline constexpr long long kFolderGridMaxCells = static_cast<long long>(kFolderGridMaxRows) * kFolderGridMaxCols;

/// A rectangle of cells: top-left row and column, height and width.
struct GridRect {
    int row = -1, col = -1, height = 0, width = 0;
};

class CFolderGrid {
public:
    /// One row with one free cell.
    CFolderGrid();

    /// Called for every change while marks are not suppressed (the folder raises its marks).
    void SetMarkFn(std::function<void()> mark) { m_mark = std::move(mark); }
    /// While above 0, changes call no mark function.
    int markSuppression = 0;
    /// The cells the grid may grow to (its owner lowers it to what a larger total leaves).
    long long maxCells = kFolderGridMaxCells;

    int Rows() const { return static_cast<int>(m_rows.size()); }
    int Cols() const { return m_rows.empty() ? 0 : static_cast<int>(m_rows.front().size()); }

    /// The name at the cell; empty outside the grid.
    const std::string& GetCellName(int row, int col) const;
    /// True beyond the grid or for a free cell.
    bool IsCellEmpty(int row, int col) const;
    /// The first cell holding the name, rows top to bottom, cells left to right; -1, -1 for none.
    void FindCell(const std::string& name, int& row, int& col) const;
    /// Height and width of the name from the cell down and right; 0, 0 for a free cell.
    void GetSpan(int row, int col, int& height, int& width) const;
    /// True when every cell of the rectangle inside the grid is free or holds the name;
    /// false for a negative number.
    bool IsAreaFree(const std::string& name, int row, int col, int height, int width) const;
    /// How many one-row strips of the width from the row down are free for the name before the
    /// first that is not; -1 when all of them down to the last row are.
    int FindFreeRow(const std::string& name, int row, int col, int width) const;
    /// The first free cell from the cell rightward, then in each following row from the same
    /// column; unchanged when none. A row beyond the grid gives row 0 and the grid's width.
    void FindFreeCell(int& row, int& col);
    /// The rectangle from the name's first cell to its last in row order; row -1 for none.
    GridRect NameRect(const std::string& name) const;

    // The changes take their names as copies: a name may come from one of the grid's own cells.

    /// Grows the grid to hold the rectangle and fills it with the name; false, changing
    /// nothing, for a negative size or a rectangle beyond the bounds.
    bool SetArea(std::string name, int row, int col, int height, int width);
    /// Gives every cell of the name the replacement, then trims trailing free rows and columns
    /// (never the first).
    void RemoveName(std::string name, std::string replacement);
    /// Gives the name at its top-left cell the new height and width, pushing what is in the
    /// way; true when it grew. False, changing nothing, when the cell is not the name's top-left
    /// corner, for a size below 1, or when the grid would pass its bounds.
    bool PlaceName(std::string name, int row, int col, int height, int width, bool mark);
    /// PlaceName at the name's first cell with its size changed by the amounts, marking.
    bool ResizeName(std::string name, int heightChange, int widthChange);
    /// Back to one free cell.
    void Clear();

private:
    void Mark();
    void Fill(const std::string& name, const GridRect& rect);
    bool Grow(long long rows, long long cols);
    void TrimRows();
    void TrimCols();
    bool PushDown(int row, int col, int width, int count);
    bool PushRight(int row, int col, int height, int count);
    /// The names with a cell in the rectangle, with their whole rectangles, in row order.
    std::vector<std::pair<std::string, GridRect>> NamesIn(const GridRect& rect) const;
    bool PlaceSteps(const std::string& name, int row, int col, int height, int width, bool& grew);

    std::vector<std::vector<std::string>> m_rows;
    std::function<void()> m_mark;
};
