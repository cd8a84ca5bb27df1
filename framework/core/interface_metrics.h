// The grid metrics that layouts and grids read: one window-free record per process. It starts
// at the built-in values; the desktop sets it from its interface font when the font changes.
#pragma once

struct InterfaceMetrics {
    int cellWidth = 62;   ///< one grid column: 12 times the font's average character width
    int lineHeight = 14;  ///< one grid row: the font's height, its leading and 1
    int gridLeft = -1;    ///< x of column 0
    int gridTop = -1;     ///< y of row 0
    int border = 1;       ///< added to the right and bottom of a rectangle of whole cells

    int ColumnX(int column) const { return column * cellWidth + gridLeft; }
    int RowY(int row) const { return row * lineHeight + gridTop; }
    int ColumnAt(int x) const { return (x - gridLeft) / cellWidth; }
    int RowAt(int y) const { return (y - gridTop) / lineHeight; }
};

/// The process's record.
InterfaceMetrics& InterfaceMetricsRecord();
