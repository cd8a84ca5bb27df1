// Retardance class indexes, ascending date lists and unique vegetation indexes of rows.
#include "science/common/veg_rows.h"

#include <strings.h>
#include <algorithm>
#include <climits>
#include <set>

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"

namespace {

// Keeps three things in order for the management rows: class keys and their indexes, dates that
// never step back, and a distinct index for each row's vegetation. A class index is a position in
// this table, so reordering it changes what stored indexes mean. The date functions split the
// work: one computes the moved days, the other stores them. The vegetation numbering needs the
// largest index in use before it hands out a new one.
const char* const kRetardClasses[] = {"NO_RETARD",       "LOW_RETARD",  "MOD_LOW_RETARD",   "MOD_RETARD",
                                      "MOD_HIGH_RETARD", "HIGH_RETARD", "VERY_HIGH_RETARD", "EXTREME_RETARD"};

/// Stores an index with the entered flag; the store's result.
int StoreIndex(CAttr* attr, int value, int row) {
    attr->SetCustom(true);
    return attr->SetFloat(value, row, 0, kVariantInterval, "U_NONE");
}

int IndexAt(CAttr* attr, int row) {
    return static_cast<int>(attr->GetFloat(row, 0, kVariantInterval, "U_NONE"));
}

}  // namespace

int RetardClassIndex(const std::string& classKey) {
    // The bound must match the table's length.
    for (int i = 0; i < 8; ++i)
        if (classKey == kRetardClasses[i]) return i;
    return 0;
}

const char* RetardClassKey(int index) {
    return kRetardClasses[index < 0 ? 0 : index > 7 ? 7 : index];
}

std::vector<int> DatesAscending(CAttr* dates) {
    std::vector<int> days;
    // Starting from 0 also moves a negative first day: -5 becomes 360.
    int previous = 0;
    for (int i = 0, n = dates ? dates->GetCount() : 0; i < n; ++i) {
        int day = dates->GetIntAt(i, 0);
        if (day < previous) {
            // Rounds up to whole years: after day 400, day 30 is 370 short, so it moves 2 years to
            // 760. The wide type keeps the difference from overflowing.
            const long long years = (static_cast<long long>(previous) - day + kYearDays - 1) / kYearDays;
            const long long moved = day + years * kYearDays;
            day = moved > INT_MAX ? INT_MAX : static_cast<int>(moved);
        }
        days.push_back(day);
        previous = day;
    }
    return days;
}

void DateListMakeAscending(CAttr* dates) {
    const std::vector<int> days = DatesAscending(dates);
    // A null attribute gives no days, so it is not dereferenced here. Days already in order are
    // not stored again.
    for (int i = 0; i < static_cast<int>(days.size()); ++i)
        if (dates->GetIntAt(i, 0) != days[i]) CAttr::SetIntAt(dates, days[i], i, 0);
}

bool VegTextIsNone(const std::string& text) {
    return text.empty() || strcasecmp(text.c_str(), "vegetations\\") == 0;
}

int ManOpVegUniqueIndexFix(CAttr* uniqueIndex, CAttr* vegPtr, CAttr* maxIndex) {
    if (!uniqueIndex || !vegPtr || !maxIndex) return 0;
    // New indexes count on from the largest in use, so that none repeats a later row's.
    int maximum = IndexAt(maxIndex, 0);
    for (int row = 0, n = std::min(vegPtr->GetCount(), uniqueIndex->GetCount()); row < n; ++row)
        maximum = std::max(maximum, IndexAt(uniqueIndex, row));
    std::set<int> seen;
    int result = 0;
    for (int row = 0, n = vegPtr->GetCount(); row < n; ++row) {
        // A row past the end of the index list counts as having none and gets a new one.
        const int index = row < uniqueIndex->GetCount() ? IndexAt(uniqueIndex, row) : -1;
        if (VegTextIsNone(vegPtr->GetStr(row))) {
            if (index >= 0) result |= StoreIndex(uniqueIndex, -1, row);
            continue;
        }
        if (!vegPtr->GetObj(row)) {
            // The indexes already handed out stay unique only with the maximum they reached.
            StoreIndex(maxIndex, maximum, 0);
            return -1;
        }
        // The first row holding an index keeps it and later holders are renumbered: with a stored
        // maximum of 3, indexes 2, 5, 2 become 2, 5, 6.
        if (index >= 0 && seen.insert(index).second) continue;
        ++maximum;
        result |= StoreIndex(uniqueIndex, maximum, row);
        seen.insert(maximum);
    }
    result |= StoreIndex(maxIndex, maximum, 0);
    return result;
}
