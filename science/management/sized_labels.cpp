// A dimension a calculation sizes itself.
#include "science/management/sized_labels.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/core/engine.h"

// Sets a dimension's row count and reports whether it changed. SizeAndNumber builds on it and
// renumbers the labels even when the size stayed the same.
int SizeRoot(CAttr* root, int count) {
    if (!root) return 0;
    CEngineUpdateLock lock(root->CoreEngine());
    const int before = root->Dims().GetSize(0);
    if (count > 0) {
        root->SetDimSize(count);
    } else if (before > 0) {
        // Resizing stops at one row: the last row is removed.
        root->SetDimSize(1);
        // The shrink to one row must come first, so that row 0 is the only one left.
        root->Remove(0, 0);
    }
    return root->Dims().GetSize(0) != before ? 1 : 0;
}

int SizeAndNumber(CAttr* labels, int count) {
    if (!labels) return 0;
    SizeRoot(labels, count);
    FnIndexFromOne(labels);
    return 1;
}

int DimRows(CAttr* attr) {
    if (!attr) return 0;
    CAttr* root = attr->Dims().root[0] ? attr->Dims().root[0] : attr;
    return root->Dims().GetSize(0);
}
