// Vegetation helpers that the management rows use: the key of a retardance class index and the
// unique vegetation index of each management row (the class index and the ascending dates are
// declared with the helpers of the other sciences).
#pragma once
#include <string>

#include "science/vegetation/veg_helpers.h"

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
