// SeriesPeaksAndTroughs and AttrSeriesToArrays.
#include "science/management/series_peaks.h"

#include "framework/catalog/attr.h"

// Walks the series once with a two-state machine, climbing or falling, that carries the best
// candidate turning point so far. A candidate is recorded only once a later value has moved away
// from it by more than the band, so indexes enter the lists late but in order. AttrSeriesToArrays
// feeds it an attribute's values.
void SeriesPeaksAndTroughs(CIntArray& lows, CIntArray& peaks, CFloatArray series, double fraction) {
    const int n = series.GetSize();
    if (n <= 1) return;
    lows.RemoveAll();
    peaks.RemoveAll();
    bool rising = true;
    double extreme = series[0];
    double band = extreme * fraction;
    int candidate = 0;
    for (int i = 0; i < n; ++i) {
        const double value = series[i];
        if (value > extreme) {
            if (rising) {
                candidate = i;
                band = value * fraction;
                extreme = value;
            } else if (value > extreme + band) {
                // The band stays that of the last high until the climb exceeds this value.
                lows.Add(candidate);
                rising = true;
                candidate = i;
                extreme = value;
            }
        } else if (!rising) {
            candidate = i;
            extreme = value;
        } else if (value < extreme - band) {
            peaks.Add(candidate);
            rising = false;
            band = extreme * fraction;
            candidate = i;
            extreme = value;
        }
    }
    if (rising) {
        peaks.Add(candidate);
        // With fraction 0.2, the series 10, 20, 5, 18 gives peaks 1, 3 and lows 2, 0, the last 0
        // being this filler.
        if (lows.GetSize() < peaks.GetSize()) lows.Add(0);
    } else {
        lows.Add(candidate);
        if (peaks.GetSize() < lows.GetSize()) peaks.Add(0);
    }
}

void AttrSeriesToArrays(CAttr* attr, CIntArray& lows, double fraction, CIntArray& peaks) {
    lows.RemoveAll();
    peaks.RemoveAll();
    if (!attr) return;
    CFloatArray values;
    values.ReadAttr(attr, nullptr);
    SeriesPeaksAndTroughs(lows, peaks, values, fraction);
}
