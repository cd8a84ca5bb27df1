// A dimension a calculation sizes itself: resized under the engine's update lock, down to no
// rows too, and a label dimension numbered "1".."n"; and the rows a dimension gives.
#pragma once

class CAttr;

/// Resizes the root to count rows (none for a count below 1); 1 when its size changed.
int SizeRoot(CAttr* root, int count);
/// SizeRoot, then numbers the labels from 1; 1, or 0 without labels.
int SizeAndNumber(CAttr* labels, int count);
/// The rows of the attribute's first dimension: 0 for a root emptied of its rows (whose value
/// array still holds one), 0 without the attribute.
int DimRows(CAttr* attr);
