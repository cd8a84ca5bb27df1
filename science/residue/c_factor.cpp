// The daily cover-management factor of a profile's segments.
#include "science/residue/c_factor.h"

#include "science/residue/surf_cover.h"

namespace {

constexpr double kMinCritSubfactor = 1e-4;

}  // namespace

CoverManagementFactors CoverManagementFactorsOfDay(double cc, double plu, double sr, double moisture,
                                                   double scTop, double scBottom, double scCrit, double lt,
                                                   double lb) {
    CoverManagementFactors day;
    const double o = cc * plu * sr * moisture;
    day.top = scTop * o;
    day.bottom = scBottom * o;
    if (scCrit > kMinCritSubfactor) {
        const double u = scCrit * o;
        // Holds the critical factor between top and bottom, the lower limit tested first: with top
        // 0.02 and bottom 0.08, a product of 0.05 stays, 0.10 becomes 0.08 and 0.01 becomes 0.02.
        // If top exceeds the product, bottom is not looked at.
        day.crit = day.top > u ? day.top : (day.bottom < u ? day.bottom : u);
    }
    day.c = CoverLengthWeighted(day.top, day.bottom, lt, lb);
    return day;
}
