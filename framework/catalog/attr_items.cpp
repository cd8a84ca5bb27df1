// Data-item counts of object XML and integer stores shared by the attribute kinds.
#include "framework/catalog/attr_items.h"

#include <algorithm>

#include "framework/catalog/attr.h"
#include "framework/util/xml_dom.h"

// Finds and counts stored values in object XML, and keeps integer arrays in step with the size of
// their attribute. Stores report 1 for a change, 0 for an equal value and -1 for a bad index.
const CXmlNode* DataElement(const CXmlNode* element) {
    for (const CXmlNode* child = element ? element->FirstChild() : nullptr; child; child = child->NextSibling())
        if (child->Type() == XML_ELEMENT_NODE && child->Name() == "Data") return child;
    return nullptr;
}

int DataItemsToRead(CAttr* attr, const CXmlNode* data) {
    int n = data ? static_cast<int>(data->ChildNodes().Length()) : 0;
    if (!attr->IsBound() || n == attr->GetSize()) return n;
    // A bound attribute with a calculation function discards a list of the wrong length and is
    // marked for recalculation; without one, the shorter length is read.
    if (!attr->GetCalcFnName().empty()) {
        attr->SetCurrent(0);
        return -1;
    }
    return std::min(n, attr->GetSize());
}

int StoreIntValue(int& slot, int value) {
    if (slot == value) return 0;
    slot = value;
    return 1;
}

int StoreIntAt(CAttr* attr, RArray<int>& values, int value, int col, int row) {
    int index = attr->FlatIndex(col, row);
    if (index < 0 || index >= values.GetSize()) return -1;
    if (!StoreIntValue(values[index], value)) return 0;
    attr->Changed(CHANGED_VALUE);
    return 1;
}

void AdjustIntsToSize(CAttr* attr, RArray<int>& values, bool fill, int fallback) {
    int old = values.GetSize();
    int size = attr->GetSize();
    int last = old > 0 ? values[old - 1] : fallback;
    values.SetSize(size);
    // With fill and no function, 4, 7 grown to four values becomes 4, 7, 7, 7.
    for (int i = old; i < size; ++i) values[i] = fill && !attr->GetFn() ? last : fallback;
}

void InsertIntCopy(RArray<int>& values, int index) {
    int count = values.GetSize();
    if (index < 0 || index > count || count == 0) return;
    // Inserting at 2 in 4, 7, 9 repeats the 7 before it; at 0 the first value is repeated.
    values.InsertAt(index, values[index < 1 ? 0 : index - 1]);
}
