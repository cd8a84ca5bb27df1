// The one-value reads of the science.
#include "science/common/values.h"

#include <climits>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/bool_attr.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/units.h"
#include "framework/util/text_helpers.h"

namespace {

// Bounds-checks single reads from an attribute's first dimension, so callers get their own
// fallback instead of testing for null or range. ValueAt does the numeric read, ValueOr also
// replaces a stored no value, and the whole-number forms pass either result through Whole.
bool Inside(CAttr* attr, int index) { return attr && index >= 0 && index < attr->GetCount(); }

}  // namespace

// With a null attribute the mark itself comes back; the reads below then answer missing because
// the attribute is null.
int RowOrCurrent(CAttr* attr, int index) {
    return IsCurrentIndexMark(index) && attr ? attr->GetCurIndex(0) : index;
}

double ValueAt(CAttr* attr, int index, const char* unit, double missing) {
    return Inside(attr, index) ? attr->GetFloat(index, 0, kVariantInterval, unit) : missing;
}

double ValueOr(CAttr* attr, int index, const char* unit, double missing) {
    const double value = ValueAt(attr, index, unit, missing);
    return value == kNoValueFloat ? missing : value;
}

namespace {

/// The whole number of a value read, missing beyond the integer range.
int Whole(double value, int missing) {
    // Truncating before the range test lets 2147483647.9 pass as 2147483647, and -2.7 gives -2. A
    // NaN fails both comparisons and gives missing, so the cast never sees a value that int cannot
    // hold.
    value = std::trunc(value);
    return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : missing;
}

}  // namespace

int WholeOr(CAttr* attr, int index, const char* unit, int missing) {
    return Whole(ValueOr(attr, index, unit, missing), missing);
}

int WholeAt(CAttr* attr, int index, const char* unit, int missing) {
    return Whole(ValueAt(attr, index, unit, missing), missing);
}

double CatalogDefaultOf(const char* name, const char* unit) {
    CListing* listing = AttrCatalog().Find(name);
    const double value = listing ? listing->GetDefaultFloat(unit) : 0;
    // An unknown name and a no-value default both end as 0, so the no value never reaches the
    // caller's arithmetic.
    return value == kNoValueFloat ? 0 : value;
}

std::string TextAt(CAttr* attr, int index) { return Inside(attr, index) ? attr->GetStr(index) : std::string(); }

CSubObj* ObjectAt(CAttr* attr, int index) {
    return Inside(attr, index) ? attr->GetObj(index) : nullptr;
}

int IntAt(CAttr* attr, int index, int missing) {
    if (!Inside(attr, index)) return missing;
    // A yes-no answers through its own read: its whole-number read is the base class's 0.
    if (auto* flag = dynamic_cast<CBoolean*>(attr)) return flag->GetInt(index, 0);
    return attr->GetIntAt(index, 0);
}
