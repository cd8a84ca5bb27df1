// The search of a tab-order group.
#include "app/views/tab_order.h"

#include <algorithm>

#include "app/views/grid.h"

// Steps round the group at most once from the grid's own place, so a group of placeholders gives
// back the grid itself.
CGrid* TabOrderNeighbour(const CTabOrder& group, const CGrid* grid, bool forward) {
    const auto at = std::find(group.begin(), group.end(), static_cast<const CVisualBase*>(grid));
    if (!grid || at == group.end()) return nullptr;
    const int count = static_cast<int>(group.size());
    const int place = static_cast<int>(at - group.begin());
    for (int step = 1; step < count; ++step) {
        // Adding count before the second remainder keeps the index non-negative: at place 0 of 3,
        // one step back gives 2.
        const int index = ((place + (forward ? step : -step)) % count + count) % count;
        auto* other = dynamic_cast<CGrid*>(group[index]);
        if (other && !other->IsUnusedVisual()) return other;
    }
    return const_cast<CGrid*>(grid);
}
