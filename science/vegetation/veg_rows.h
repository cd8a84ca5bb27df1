// Vegetation helpers that the management rows use: the index of a retardance class, dates made
// ascending by whole years, and the unique vegetation index of each management row.
#pragma once
#include <string>

class CAttr;

/// "NO_RETARD" 0 ... "EXTREME_RETARD" 7; any other text (case matters) 0.
int RetardClassIndex(const std::string& classKey);
/// The key of a class index, clamped to 0..7.
const char* RetardClassKey(int index);
/// Moves every day that falls before the row above it forward by whole 365-day years, to the
/// first such day on or after that row's; each row judged after those above it.
void DateListMakeAscending(CAttr* dates);
/// True for a vegetation pointer text that names no vegetation: empty or the bare folder.
bool VegTextIsNone(const std::string& text);
/// Gives every row that names a vegetation an index not used by an earlier row (the stored
/// maximum + 1, the maximum growing), -1 to rows without one, and stores the maximum; the OR
/// of the stores, -1 when a named vegetation cannot be opened.
int ManOpVegUniqueIndexFix(CAttr* uniqueIndex, CAttr* vegPtr, CAttr* maxIndex);
