// The layout folder's grid of cell names.
#include "framework/core/folder_grid.h"

#include <algorithm>

namespace {

// Holds names in rows of equal length; a name covers a block by standing in each of its cells, and
// an empty string means free. Writing past the edge grows the table within fixed limits and a cell
// budget, and removal trims free rows and columns at the far edges. Placing a name at a new size
// settles the height, then the width, pushing blocks in the way down or right; if that fails, the
// earlier table is put back.
const std::string kFree;

}  // namespace

CFolderGrid::CFolderGrid() { Clear(); }

void CFolderGrid::Clear() { m_rows.assign(1, std::vector<std::string>(1)); }

void CFolderGrid::Mark() {
    if (markSuppression <= 0 && m_mark) m_mark();
}

// Positions outside the table read as free, which the loops here rely on. The result refers into
// the grid, so do not keep it across a change.
const std::string& CFolderGrid::GetCellName(int row, int col) const {
    if (row < 0 || col < 0 || row >= Rows() || col >= static_cast<int>(m_rows[row].size())) return kFree;
    return m_rows[row][col];
}

bool CFolderGrid::IsCellEmpty(int row, int col) const { return GetCellName(row, col).empty(); }

void CFolderGrid::FindCell(const std::string& name, int& row, int& col) const {
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < static_cast<int>(m_rows[r].size()); ++c)
            if (!name.empty() && m_rows[r][c] == name) {
                row = r;
                col = c;
                return;
            }
    row = col = -1;
}

void CFolderGrid::GetSpan(int row, int col, int& height, int& width) const {
    height = width = 0;
    const std::string& name = GetCellName(row, col);
    // An empty name would match the free cells reported outside the table, and the first loop
    // below would run on past the end.
    if (name.empty()) return;
    while (GetCellName(row + height, col) == name) ++height;
    while (col + width < Cols() && GetCellName(row, col + width) == name) ++width;
}

// Cells beyond the edge count as free, since the table can grow there, and the name's own cells do
// not stand in its way.
bool CFolderGrid::IsAreaFree(const std::string& name, int row, int col, int height, int width) const {
    if (row < 0 || col < 0 || height < 0 || width < 0) return false;
    const int lastRow = std::min<long long>(static_cast<long long>(row) + height, Rows());
    const int lastCol = std::min<long long>(static_cast<long long>(col) + width, Cols());
    for (int r = row; r < lastRow; ++r)
        for (int c = col; c < lastCol; ++c) {
            const std::string& cell = GetCellName(r, c);
            if (!cell.empty() && cell != name) return false;
        }
    return true;
}

// Counts the free rows before the first occupied one, or gives -1 when none is occupied down to
// the end. From row 1 with row 4 taken the result is 3.
int CFolderGrid::FindFreeRow(const std::string& name, int row, int col, int width) const {
    int count = 0;
    for (int r = row; r < Rows(); ++r, ++count)
        if (!IsAreaFree(name, r, col, 1, width)) return count;
    return -1;
}

// A row past the end yields row 0 of a column that exists only once the table grows. Otherwise the
// given column is the left limit in each row searched, and without a free cell both values stay as
// passed.
void CFolderGrid::FindFreeCell(int& row, int& col) {
    if (row >= Rows()) {
        if (m_rows.empty()) m_rows.assign(1, std::vector<std::string>(1));
        row = 0;
        col = Cols();
        return;
    }
    for (int r = std::max(row, 0); r < Rows(); ++r)
        for (int c = std::max(col, 0); c < Cols(); ++c)
            if (IsCellEmpty(r, c)) {
                row = r;
                col = c;
                return;
            }
}

// Measures from the first to the last matching cell, which is right only for a solid block: cells
// (2,0) to (4,3) give height 3 and width 4.
GridRect CFolderGrid::NameRect(const std::string& name) const {
    GridRect rect;
    if (name.empty()) return rect;
    int lastRow = -1, lastCol = -1;
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c)
            if (m_rows[r][c] == name) {
                if (rect.row < 0) {
                    rect.row = r;
                    rect.col = c;
                }
                lastRow = r;
                lastCol = c;
            }
    if (rect.row >= 0) {
        rect.height = lastRow - rect.row + 1;
        rect.width = lastCol - rect.col + 1;
    }
    return rect;
}

bool CFolderGrid::Grow(long long rows, long long cols) {
    if (rows > kFolderGridMaxRows || cols > kFolderGridMaxCols) return false;
    const bool grows = rows > Rows() || cols > Cols();
    // The budget counts the resulting table, not the request: 10 by 2 asked of a 4 by 6 table
    // means 10 x 6 = 60 cells.
    if (grows && std::max<long long>(rows, Rows()) * std::max<long long>(cols, Cols()) > maxCells) return false;
    while (Rows() < rows) {
        m_rows.emplace_back(static_cast<size_t>(Cols()));
        Mark();
    }
    while (Cols() < cols) {
        for (auto& cells : m_rows) cells.emplace_back();
        Mark();
    }
    return true;
}

void CFolderGrid::Fill(const std::string& name, const GridRect& rect) {
    for (int r = rect.row; r < rect.row + rect.height; ++r)
        for (int c = rect.col; c < rect.col + rect.width; ++c) m_rows[r][c] = name;
}

// The name is a copy, so callers may pass a GetCellName reference to a cell overwritten here. A
// zero height or width fills nothing but can still grow the table.
bool CFolderGrid::SetArea(std::string name, int row, int col, int height, int width) {
    if (row < 0 || col < 0 || height < 0 || width < 0) return false;
    if (!Grow(static_cast<long long>(row) + height, static_cast<long long>(col) + width)) return false;
    Fill(name, {row, col, height, width});
    Mark();
    return true;
}

void CFolderGrid::TrimRows() {
    while (Rows() > 1 && std::all_of(m_rows.back().begin(), m_rows.back().end(), [](const std::string& c) {
               return c.empty();
           })) {
        m_rows.pop_back();
        Mark();
    }
}

void CFolderGrid::TrimCols() {
    while (Cols() > 1 &&
           std::all_of(m_rows.begin(), m_rows.end(), [](const std::vector<std::string>& r) { return r.back().empty(); })) {
        for (auto& cells : m_rows) cells.pop_back();
        Mark();
    }
}

void CFolderGrid::RemoveName(std::string name, std::string replacement) {
    for (auto& cells : m_rows)
        for (auto& cell : cells)
            if (cell == name) {
                cell = replacement;
                Mark();
            }
    TrimRows();
    TrimCols();
}

// Gives each name once with its whole rectangle, parts outside the area included, so a push moves
// complete blocks.
std::vector<std::pair<std::string, GridRect>> CFolderGrid::NamesIn(const GridRect& rect) const {
    std::vector<std::pair<std::string, GridRect>> names;
    for (int r = rect.row; r < std::min(rect.row + rect.height, Rows()); ++r)
        for (int c = rect.col; c < std::min(rect.col + rect.width, Cols()); ++c) {
            const std::string& cell = m_rows[r][c];
            if (cell.empty()) continue;
            if (std::none_of(names.begin(), names.end(), [&](const auto& entry) { return entry.first == cell; }))
                names.emplace_back(cell, NameRect(cell));
        }
    return names;
}

// Frees count rows from row on, using up free rows first: with 3 rows needed at row 4 and only row
// 4 free, blocks found in rows 5 and 6 move down by 2.
bool CFolderGrid::PushDown(int row, int col, int width, int count) {
    while (count > 0 && IsAreaFree(kFree, row, col, 1, width)) {
        --count;
        ++row;
    }
    if (count == 0) return true;
    const auto names = NamesIn({row, col, count, width});
    // All blocks are lifted before any is set down, so none stands in its own way. After a false
    // return some may be missing, and PlaceName has to restore the table.
    for (const auto& [name, rect] : names) Fill(kFree, rect);
    if (!Grow(static_cast<long long>(Rows()) + count, Cols())) return false;
    for (const auto& [name, rect] : names) {
        const GridRect moved{rect.row + count, rect.col, rect.height, rect.width};
        if (!PushDown(moved.row, moved.col, moved.width, moved.height)) return false;
        Fill(name, moved);
    }
    return true;
}

// The same steps as PushDown, applied to columns.
bool CFolderGrid::PushRight(int row, int col, int height, int count) {
    while (count > 0 && IsAreaFree(kFree, row, col, height, 1)) {
        --count;
        ++col;
    }
    if (count == 0) return true;
    const auto names = NamesIn({row, col, height, count});
    for (const auto& [name, rect] : names) Fill(kFree, rect);
    if (!Grow(Rows(), static_cast<long long>(Cols()) + count)) return false;
    for (const auto& [name, rect] : names) {
        const GridRect moved{rect.row, rect.col + count, rect.height, rect.width};
        if (!PushRight(moved.row, moved.col, moved.height, moved.width)) return false;
        Fill(name, moved);
    }
    return true;
}

bool CFolderGrid::PlaceSteps(const std::string& name, int row, int col, int height, int width, bool& grew) {
    int h = 0, w = 0;
    GetSpan(row, col, h, w);
    if (height < h) {
        Fill(kFree, {row + height, col, h - height, w});
    } else if (height > h) {
        const int more = height - h;
        // SetArea would overwrite other names, so the strip is cleared first. Growing 2 by 2 to 3
        // by 4 at (0,0) claims row 2 in columns 0 and 1 here, then columns 2 and 3 in rows 0 to 2.
        if (!IsAreaFree(name, row + h, col, more, w) && !PushDown(row + h, col, w, more)) return false;
        if (!SetArea(name, row + h, col, more, w)) return false;
    }
    // Free rows at the bottom go before the width grows, because the cell budget would count them.
    TrimRows();
    if (width < w) {
        Fill(kFree, {row, col + width, height, w - width});
    } else if (width > w) {
        const int more = width - w;
        if (!IsAreaFree(name, row, col + w, height, more) && !PushRight(row, col + w, height, more)) return false;
        if (!SetArea(name, row, col + w, height, more)) return false;
    }
    TrimCols();
    grew = height > h || width > w;
    return true;
}

// True means the name grew in at least one direction; false covers a refusal as well as a
// placement at the same or a smaller size.
bool CFolderGrid::PlaceName(std::string name, int row, int col, int height, int width, bool mark) {
    if (name.empty() || height < 1 || width < 1 || GetCellName(row, col) != name) return false;
    if (static_cast<long long>(row) + height > kFolderGridMaxRows ||
        static_cast<long long>(col) + width > kFolderGridMaxCols)
        return false;
    // Only the block's top left cell will do: from an inner cell GetSpan would measure just the
    // rest of the block.
    if ((row > 0 && GetCellName(row - 1, col) == name) || (col > 0 && GetCellName(row, col - 1) == name)) return false;
    const auto before = m_rows;
    int h = 0, w = 0;
    GetSpan(row, col, h, w);
    // Silences the marks of the single steps; one mark follows if the size changed.
    ++markSuppression;
    bool grew = false;
    const bool placed = PlaceSteps(name, row, col, height, width, grew);
    --markSuppression;
    if (!placed) {
        m_rows = before;
        return false;
    }
    if (mark && (height != h || width != w)) Mark();
    return grew;
}

// Changes may be negative: 2 by 3 with +1 and -1 becomes 3 by 2. The range is tested in long long
// before narrowing to int.
bool CFolderGrid::ResizeName(std::string name, int heightChange, int widthChange) {
    int row = -1, col = -1;
    FindCell(name, row, col);
    if (row < 0) return false;
    int h = 0, w = 0;
    GetSpan(row, col, h, w);
    const long long height = static_cast<long long>(h) + heightChange;
    const long long width = static_cast<long long>(w) + widthChange;
    if (height < 1 || width < 1 || height > kFolderGridMaxRows || width > kFolderGridMaxCols) return false;
    return PlaceName(name, row, col, static_cast<int>(height), static_cast<int>(width), true);
}
