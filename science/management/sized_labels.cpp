// A label dimension a calculation sizes itself.
#include "science/management/sized_labels.h"

#include <algorithm>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/core/engine.h"

int SizeAndNumber(CAttr* labels, int count) {
    if (!labels) return 0;
    {
        CEngineUpdateLock lock(labels->CoreEngine());
        labels->SetDimSize(std::max(count, 0));
    }
    FnIndexFromOne(labels);
    return 1;
}
