// The reset of the ridge state by a surface-disturbing operation.
#include "science/slope/ridge_state.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/slope/ridge_formulas.h"
#include "science/common/seg_state.h"

namespace {

// Splits a newly built ridge into two parts that add up to its full height and merges them into
// the ridge state. The operation's parameters are read first and handed to the blending, which
// replaces the contour ridge outright but mixes the roughness ridge with what survives on
// undisturbed ground. The wear coefficient comes last because it depends on the merged height.
constexpr double kAmountShare = 0.4;
constexpr double kEnergyShare = 0.6;

double ProcessValue(CSubObj* process, const char* name, const char* unit) {
    CAttr* attr = process ? GetParam(name, process) : nullptr;
    return attr && attr->GetCount() > 0 ? attr->GetFloat(0, 0, kVariantInterval, unit) : 0;
}

double FactorOrOne(double steepness, double sinAngle, double height) {
    // Without a ridge the factor is 1, not the 0.9 the formula yields at height 0 on slopes below
    // 6 %.
    return height < kZeroBelow ? 1.0 : RidgeHeightFactor(steepness, sinAngle, height);
}

}  // namespace

void RidgeStateAfterDisturbance(double disturbed, double height, double steepness, double sinAngle,
                                CRidgeStuff& ridges) {
    ridges.contourAmount = kAmountShare * height;
    ridges.contourEnergy = kEnergyShare * height;
    if (disturbed > 0.9999) {
        ridges.roughAmount = kAmountShare * height;
        ridges.roughEnergy = kEnergyShare * height;
        ridges.equivalenceRatio = 1;
    } else {
        // The old height must be read before the rough parts are overwritten below.
        const double surviving = ridges.Roughness(), kept = 1 - disturbed;
        const double blendedFactor = FactorOrOne(steepness, sinAngle, height) * disturbed +
                                     FactorOrOne(steepness, sinAngle, surviving) * kept;
        // Factors are averaged by area and turned back into a height, since the factor is not
        // proportional to height.
        const double equalEffect = RidgeHeightFactorInverse(steepness, sinAngle, blendedFactor);
        const double blended = surviving * kept + height * disturbed;
        const double energyShare =
            surviving < 1e-4 ? 0.5 : ridges.roughEnergy / surviving * kept + kEnergyShare * disturbed;
        // With 1 + 1 inches surviving, a new 4 inch ridge and half disturbed, blended is 3 and the
        // energy share 0.55, giving 1.65 here and 1.35 for the amount part.
        ridges.roughEnergy = std::max(0.0, energyShare * blended);
        ridges.roughAmount = std::max(0.0, blended - energyShare * blended);
        ridges.equivalenceRatio = blended < kZeroBelow ? 1 : equalEffect / blended;
    }
    const double total = ridges.Roughness();
    // The two pieces meet at 10 inches; a 4 inch ridge gets 0.025.
    ridges.decayCoeff = total > 10 ? 0.013 : 0.033 - 0.002 * total;
}

void OpRidgeHeightAfter(const CSegStuff& seg, CRidgeStuff& ridges) {
    RidgeStateAfterDisturbance(ProcessValue(seg.operation, "OP_PERC_SURF_DIST", "U_FRACTION"),
                               ProcessValue(seg.operation, "OP_RIDGE_HEIGHT", "U_INCH"), seg.steepness,
                               seg.sinAngle, ridges);
}
