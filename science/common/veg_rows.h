// Vegetation helpers that the management rows use: the key of a retardance class index and the
// unique vegetation index of each management row (the class index and the ascending dates are
// declared with the helpers of the other sciences).
#pragma once
#include <string>
#include <vector>


class CAttr;

/// The key of a class index, clamped to 0..7.
const char* RetardClassKey(int index);
/// True for a vegetation pointer text that names no vegetation: empty or the bare folder.
bool VegTextIsNone(const std::string& text);
/// Gives every row that names a vegetation an index not used by an earlier row (one above the
/// larger of the stored maximum and the rows' largest index, the maximum growing), -1 to rows
/// without one, and stores the maximum; the OR of the stores, -1 when a named vegetation
/// cannot be opened (the maximum reached is stored first).
int ManOpVegUniqueIndexFix(CAttr* uniqueIndex, CAttr* vegPtr, CAttr* maxIndex);

/// "NO_RETARD" 0 ... "EXTREME_RETARD" 7; any other text (case matters) 0.
int RetardClassIndex(const std::string& classKey);

/// Moves every day that falls before the row above it forward by whole 365-day years, to the
/// first such day on or after that row's; each row judged after those above it.
void DateListMakeAscending(CAttr* dates);

/// The days of DateListMakeAscending without storing them; empty for a missing attribute.
std::vector<int> DatesAscending(CAttr* dates);
