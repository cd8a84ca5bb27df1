// What the attribute kinds with value arrays share: the count rule for the Data items of
// object XML, and the store of an integer value with its change notice.
#pragma once
#include "framework/util/containers.h"

class CAttr;
class CXmlNode;

/// The element's Data child, null when it has none.
const CXmlNode* DataElement(const CXmlNode* element);
/// How many Data items to read: all of them, or for a bound attribute of another size the
/// smaller count; -1 when a bound attribute with a calculation function must ignore them
/// (it is then made not current).
int DataItemsToRead(CAttr* attr, const CXmlNode* data);
/// Stores value in slot: 0 when it is there already, else 1.
int StoreIntValue(int& slot, int value);
/// Stores value at the flat index of (col, row) of values: -1 for an index outside the
/// values, 0 when the value is there already, else 1 after Changed (0x40).
int StoreIntAt(CAttr* attr, RArray<int>& values, int value, int col, int row);
/// values resized to the attribute's size; with fill and no calculation function, new
/// entries take the last old value (fallback when there was none).
void AdjustIntsToSize(CAttr* attr, RArray<int>& values, bool fill, int fallback);
/// Inserts a copy of the value before the index (of the first at index 0).
void InsertIntCopy(RArray<int>& values, int index);
