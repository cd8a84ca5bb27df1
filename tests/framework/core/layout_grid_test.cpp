// The folder grid: its edge cases (growing into a free row, pushing a wider name and what lies
// below it, growing both ways, shrinking and trimming, a call off the top-left corner), a
// chain of stacked names pushed at once, the bounds against a location from a hostile
// template, and a fixed-seed run of 2,000 random changes, every invariant checked after
// each call.
#include "framework/core/folder_grid.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

/// Every row as wide as the first, at least one cell, each name on exactly the rectangle from
/// its first cell to its last, within the bounds; empty when they hold, else what broke.
std::string BrokenInvariant(const CFolderGrid& grid) {
    if (grid.Rows() < 1 || grid.Cols() < 1) return "no cell";
    if (grid.Rows() > kFolderGridMaxRows || grid.Cols() > kFolderGridMaxCols) return "past the bounds";
    std::map<std::string, int> cells;
    for (int r = 0; r < grid.Rows(); ++r) {
        for (int c = 0; c < grid.Cols(); ++c)
            if (!grid.IsCellEmpty(r, c)) ++cells[grid.GetCellName(r, c)];
        if (!grid.IsCellEmpty(r, grid.Cols())) return "row " + std::to_string(r) + " is wider";
    }
    for (const auto& [name, count] : cells) {
        const GridRect rect = grid.NameRect(name);
        if (rect.height * rect.width != count) return name + " is no rectangle";
        for (int r = rect.row; r < rect.row + rect.height; ++r)
            for (int c = rect.col; c < rect.col + rect.width; ++c)
                if (grid.GetCellName(r, c) != name) return name + " is no rectangle";
    }
    return "";
}

/// The grid as text: one line per row, a cell's name or "." when free.
std::string Picture(const CFolderGrid& grid) {
    std::string text;
    for (int r = 0; r < grid.Rows(); ++r) {
        for (int c = 0; c < grid.Cols(); ++c) text += grid.IsCellEmpty(r, c) ? "." : grid.GetCellName(r, c);
        text += "\n";
    }
    return text;
}

}  // namespace

TEST(FolderGrid, SetAreaGrowsTheGridToHoldTheRectangle) {
    CFolderGrid grid;
    EXPECT_EQ(Picture(grid), ".\n");
    int marks = 0;
    grid.SetMarkFn([&] { ++marks; });
    ASSERT_TRUE(grid.SetArea("A", 2, 3, 2, 1));
    EXPECT_EQ(Picture(grid), "....\n....\n...A\n...A\n");
    EXPECT_GT(marks, 0);
    int height = 0, width = 0;
    grid.GetSpan(2, 3, height, width);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(width, 1);
    EXPECT_FALSE(grid.SetArea("B", 0, 0, -1, 1));
    EXPECT_EQ(BrokenInvariant(grid), "");
}

TEST(FolderGrid, PlaceNameCases) {
    struct Case {
        const char* what;
        const char* start;  ///< rows of the start grid, '/' between rows
        int row, col, height, width;
        bool result;
        const char* expected;
    } cases[] = {
        {"growing a row pushes the wider B and what lies below it down", "A./BB/C.", 0, 0, 2, 1, true,
         "A.\nA.\nBB\nC.\n"},
        {"growing into a free row below adds no rows", "AB/../C.", 0, 0, 2, 1, true, "AB\nA.\nC.\n"},
        {"growing a row and a column at once", "AB/C.", 0, 0, 2, 2, true, "AAB\nAA.\nC..\n"},
        {"shrinking trims, but keeps the first row and column", "AA/AA", 0, 0, 1, 1, false, "A\n"},
        {"off the top-left corner changes nothing", "A/A", 1, 0, 3, 1, false, "A\nA\n"},
        {"a size below 1 changes nothing", "A", 0, 0, 0, 1, false, "A\n"},
        {"a chain of five stacked names moves down at once", "A/B/C/D/E/F", 0, 0, 2, 1, true,
         "A\nA\nB\nC\nD\nE\nF\n"},
        {"growing right pushes the names right", "AB/.C", 0, 0, 2, 2, true, "AAB\nAAC\n"},
    };
    for (const Case& c : cases) {
        CFolderGrid grid;
        std::string rows = c.start;
        int r = 0;
        for (size_t start = 0; start <= rows.size(); ++r) {
            const size_t end = std::min(rows.find('/', start), rows.size());
            for (size_t i = start; i < end; ++i)
                if (rows[i] != '.') grid.SetArea(std::string(1, rows[i]), r, static_cast<int>(i - start), 1, 1);
                else grid.SetArea("", r, static_cast<int>(i - start), 1, 1);
            start = end + 1;
        }
        ASSERT_EQ(BrokenInvariant(grid), "") << c.what;
        EXPECT_EQ(grid.PlaceName(grid.GetCellName(c.row, c.col), c.row, c.col, c.height, c.width, true), c.result)
            << c.what;
        EXPECT_EQ(Picture(grid), c.expected) << c.what;
        EXPECT_EQ(BrokenInvariant(grid), "") << c.what;
    }
}

TEST(FolderGrid, RemoveNameTrimsButKeepsOneCell) {
    CFolderGrid grid;
    grid.SetArea("A", 0, 0, 1, 1);
    grid.SetArea("B", 3, 2, 2, 2);
    grid.RemoveName("B", "");
    EXPECT_EQ(Picture(grid), "A\n");
    grid.RemoveName("A", "");
    EXPECT_EQ(Picture(grid), ".\n");
    int row = 5, col = 0;
    grid.FindFreeCell(row, col);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 1);
}

TEST(FolderGrid, AHostileLocationIsRefusedAndTheGridStaysSmall) {
    CFolderGrid grid;
    grid.SetArea("A", 0, 0, 1, 1);
    EXPECT_FALSE(grid.SetArea("B", 2000000000, 0, 2, 1));
    EXPECT_FALSE(grid.SetArea("B", 0, 2147483647, 1, 2147483647));
    EXPECT_FALSE(grid.SetArea("B", kFolderGridMaxRows, 0, 1, 1));
    EXPECT_TRUE(grid.SetArea("B", kFolderGridMaxRows - 1, 0, 1, 1));
    EXPECT_EQ(grid.Rows(), kFolderGridMaxRows);
    // Pushing the last row down would pass the bound: nothing changes.
    const std::string before = Picture(grid);
    EXPECT_FALSE(grid.PlaceName("A", 0, 0, kFolderGridMaxRows, 1, true));
    EXPECT_EQ(Picture(grid), before);
    EXPECT_FALSE(grid.ResizeName("B", 2147483647, 0));
    EXPECT_FALSE(grid.ResizeName("B", 0, -2147483647 - 1));
    EXPECT_FALSE(grid.PlaceName("A", 0, 0, 1, 2147483647, true));
    EXPECT_EQ(Picture(grid), before);
    EXPECT_EQ(BrokenInvariant(grid), "");
}

TEST(FolderGrid, TwoThousandRandomChangesKeepEveryInvariant) {
    std::mt19937 random(20260101);
    auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    const std::string names[] = {"A", "B", "C", "D", "E", "F", "1", "2"};
    CFolderGrid grid;
    int grew = 0;
    for (int step = 0; step < 2000; ++step) {
        const std::string& name = names[pick(8)];
        int row = 0, col = 0;
        switch (pick(4)) {
        case 0: {
            // A name enters only where it does not break another: a free area, or its own new place.
            const int r = pick(8), c = pick(6), h = 1 + pick(3), w = 1 + pick(3);
            grid.FindCell(name, row, col);
            if (row < 0 && grid.IsAreaFree("", r, c, h, w)) grid.SetArea(name, r, c, h, w);
            break;
        }
        case 1:
            grid.FindCell(name, row, col);
            if (row >= 0) grew += grid.PlaceName(name, row, col, 1 + pick(4), 1 + pick(4), pick(2) == 0);
            break;
        case 2: grew += grid.ResizeName(name, pick(5) - 2, pick(5) - 2); break;
        case 3:
            if (pick(3) == 0) grid.RemoveName(name, "");
            break;
        }
        const std::string broken = BrokenInvariant(grid);
        ASSERT_EQ(broken, "") << "step " << step << ":\n" << Picture(grid);
    }
    EXPECT_GT(grew, 200) << "the run grew names often enough to push others";
}
