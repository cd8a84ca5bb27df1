// A tab-order group: the grids of a view (or of one table) that the arrow and Tab keys move
// between, in the order they were linked. The view keeps one group per layout table number;
// placeholders may stand in a group but never take a move.
#pragma once
#include <vector>

class CGrid;
class CVisualBase;

using CTabOrder = std::vector<CVisualBase*>;

/// The grid before (or after) the given one in its group, cyclically from its position and
/// skipping placeholders; the grid itself when no other qualifies; null when the grid is not
/// in the group.
CGrid* TabOrderNeighbour(const CTabOrder& group, const CGrid* grid, bool forward);
