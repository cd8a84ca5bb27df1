// The turning points of a series: its peaks and low points found with a hysteresis band that
// is a fraction of the last high, so that small wiggles make neither. The vegetation's
// canopy-mass tables and perennial model read them.
#pragma once
#include "framework/catalog/float_array.h"

class CAttr;

/// Peaks and low points of series by their indexes, in order; peak k is followed by low point
/// k. The band is fraction x the last high. The list that ends shorter gets a 0 appended. A
/// series of one value or none leaves both lists as they are.
void SeriesPeaksAndTroughs(CIntArray& lows, CIntArray& peaks, CFloatArray series, double fraction);
/// SeriesPeaksAndTroughs over every value of the attribute (interval values, catalog unit);
/// both lists emptied first, so a missing attribute or one value leaves them empty.
void AttrSeriesToArrays(CAttr* attr, CIntArray& lows, double fraction, CIntArray& peaks);
