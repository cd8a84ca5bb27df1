// The day pieces of the contour effect's walk.
#include "science/slope/contour_days.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/common/constants.h"
#include "science/slope/ridge_formulas.h"
#include "science/slope/ridge_state.h"

// Supplies independent steps for a day-by-day walk: the operations are grouped into days with
// their disturbing processes, ridges are worn down, storm runoff is worked out and the contour
// effect of a day is formed. Only the ridge wear changes an object it is given; the others return
// their results.
std::vector<ContourOpDay> ContourOpDaysOf(CSubObj* management, int* firstDate) {
    std::vector<ContourOpDay> days;
    if (firstDate) *firstDate = 0;
    CAttr* dates = management ? GetParam("OP_DATE", management) : nullptr;
    CAttr* operations = management ? GetParam("OP_PTR", management) : nullptr;
    const int count = dates && operations ? std::min(dates->GetCount(), operations->GetCount()) : 0;
    // Pairing dates with indexes leaves the management untouched, and the stable sort keeps
    // operations of one date in list order.
    std::vector<std::pair<int, int>> byDate;  // (date, operation index)
    for (int k = 0; k < count; ++k) byDate.emplace_back(dates->GetIntAt(k, 0), k);
    std::stable_sort(byDate.begin(), byDate.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    if (firstDate && !byDate.empty()) *firstDate = byDate.front().first;
    for (const auto& [date, k] : byDate) {
        CSubObj* operation = operations->GetObj(k);
        CAttr* processes = operation ? GetParam("OP_PROCESS_PTR", operation) : nullptr;
        std::vector<CSubObj*> disturbing;
        for (int j = 0, n = processes ? processes->GetCount() : 0; j < n; ++j)
            if (processes->GetStr(j) == "OP_PROCESS_DISTURB_SURF")
                if (CSubObj* process = processes->GetObj(j)) disturbing.push_back(process);
        // Dates 100, 100, 130 become days 0 and 30, the first with the processes of both
        // operations. A day without disturbing processes is still kept.
        const int day = date - byDate.front().first;
        if (!days.empty() && days.back().day == day)
            days.back().processes.insert(days.back().processes.end(), disturbing.begin(), disturbing.end());
        else
            days.push_back({day, std::move(disturbing)});
    }
    return days;
}

void RidgeDayWear(CRidgeStuff& ridges, double coverShare, double erosivity, double rainKept) {
    // Energies lose this amount by subtraction, while amounts shrink by the kept share; all stop
    // at zero.
    const double wear = coverShare * ridges.decayCoeff * erosivity;
    ridges.roughEnergy = std::max(0.0, ridges.roughEnergy - wear);
    ridges.contourEnergy = std::max(0.0, ridges.contourEnergy - wear);
    ridges.roughAmount = std::max(0.0, ridges.roughAmount * rainKept);
    ridges.contourAmount = std::max(0.0, ridges.contourAmount * rainKept);
}

double ContourStormRunoff(double excess, bool tenYearStorm, double curveNumber, double abstraction, double base) {
    double q = std::max(0.0, excess);
    if (tenYearStorm) {
        // About 8.51, replacing the given excess. Curve number 80 gives retention 2.5; with
        // abstraction 0.2 the loss is 0.5 and the runoff about 6.1.
        const double depth = std::pow(25.4, 0.662);
        q = 0;
        if (curveNumber > kZeroBelow) {
            const double retention = 1000 / curveNumber - 10, loss = abstraction * retention;
            if (depth > loss) q = (depth - loss) * (depth - loss) / (depth - loss + retention);
        }
    }
    return base > kZeroBelow ? q / base : q;
}

double RidgeDayEffect(bool on, double roughness, double steepness, double sinAngle, double rowGrade, double factor) {
    if (!on) return 1;
    const double own = roughness < kZeroBelow ? 1 : RidgeHeightFactor(steepness, sinAngle, roughness);
    // With grade 3, steepness 6 and own 0.6, the effect is 0.25 * -0.4 + 1 = 0.9.
    const double effect = steepness > kZeroBelow ? (rowGrade / steepness) * (rowGrade / steepness) * (own - 1) + 1 : 1;
    // Takes the smaller of both: factor 0.8 gives 0.6 / 0.8 = 0.75 instead of 0.9.
    return own < effect * factor && factor > kZeroBelow ? own / factor : effect;
}
