// The day arithmetic of the surface-cover effect and of the surface-cover subfactor.
#include "science/residue/surf_cover.h"
#include "science/common/constants.h"
#include <string>
#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/common/layer_controls.h"
#include "science/common/slope_params.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Computes how strongly a day's surface cover cuts erosion, first as an effect b at a distance
// along the slope, then as a subfactor that falls exponentially with cover. SurfCoverTerms joins
// the slope's sine with the day's terms, and At gives b for one distance. SurfCoverEffectsOfDay
// calls it for the top, bottom and critical lengths; the subfactor functions take those effects
// with the cover fractions. The one changing state is the distance memory in SurfCoverSine,
// written even by const calls, so one sine must not serve two threads at once.
constexpr double kInterrillEffect = 0.025;  ///< b of a day without rill erosion
constexpr double kMaxA2 = 8;
constexpr double kMaxRoots = 20000;
constexpr double kLiveCoverLength = 0.3;
constexpr double kRoughnessExpon = 0.08;
constexpr double kMinCritEffect = 1e-4;  ///< of 100 b_crit
constexpr double kSameLength = 1e-4;     ///< ft

}  // namespace

// The longer length weighs more: top 0.2 at 100 ft and bottom 0.4 at 300 ft give (120 + 20) / 400
// = 0.35.
double CoverLengthWeighted(double top, double bottom, double lt, double lb) {
    return lb + lt > kZeroBelow ? std::fabs(lb * bottom + lt * top) / (lb + lt) : (bottom + top) / 2;
}

SurfCoverSine::SurfCoverSine(double sinAngle) : sine(sinAngle) {
    flat = !(sinAngle > kZeroBelow);
    rootSine = flat ? 0 : std::sqrt(sinAngle);
    rillWeight = sinAngle / 0.0896377;
    // The max keeps a negative sine out of the fractional power, which would give NaN.
    interrillWeight = 3 * std::pow(std::max(sinAngle, 0.0), 0.8) + 0.564374;
    // NaN equals nothing, so an unused slot can never match a distance.
    std::fill(std::begin(m_distance), std::end(m_distance), std::numeric_limits<double>::quiet_NaN());
}

// Callers must rule out a flat slope first, because rootSine is then 0 and is divided by here.
// Distances match only when exactly equal, and when the 16 slots are full the oldest is
// overwritten.
double SurfCoverSine::DistancePower(double x) const {
    for (int k = 0; k < kRemembered; ++k)
        if (m_distance[k] == x) return m_power[k];
    const double power = std::pow(x / rootSine, 0.6);
    m_distance[m_next] = x;
    m_power[m_next] = power;
    m_next = (m_next + 1) % kRemembered;
    return power;
}

SurfCoverDayTerms::SurfCoverDayTerms(double coverPercent, double density, double roots, double rillExp,
                                     double soilRillRatio) {
    // At divides by the cover, so a bare day counts as 1 percent instead of giving 0 / 0.
    cover = std::max(coverPercent, 1.0);
    // Without roots the first part is 1, and each 0.01 of rillExp above 0.05 adds 5: 0.052 gives
    // A2 = 2, and 0.064 reaches the limit of 8.
    const double value = 1 - (1 - std::exp(-0.0022 * roots)) * ((1 - density) / 0.55 * 0.9) +
                         (rillExp - 0.05) / 0.01 / 1.4 * 7;
    // Without a lower limit A2 could make the ratio -1 or less and the rill share leave [0, 1].
    a2 = std::clamp(value, 0.0, kMaxA2);
    soilRatio = soilRillRatio;
    rootShare = 1 - std::exp(-0.0055 * std::min(roots, kMaxRoots));
    interrillCover = std::exp(-kInterrillEffect * cover);
    rillCover = std::exp(-rillExp * cover);
}

// The own sine is declared before the pointer to it, so it is built first; swapping the two
// members would take the address of an empty optional.
SurfCoverTerms::SurfCoverTerms(double coverPercent, double density, double roots, double rillExp,
                               double coverLength, double sinAngle, double soilRillRatio)
    : m_ownSine(std::in_place, sinAngle),
      m_sine(&*m_ownSine),
      m_day(coverPercent, density, roots, rillExp, soilRillRatio),
      m_lengthScale(coverLength * sinAngle) {}

double SurfCoverTerms::At(double x, double& rillInterrill, double& a2, double& a4) const {
    // On the flat the length term tends to 1; a distance above the top of erosion counts as 0.
    const double length = m_sine->flat || !(x > 0) ? 1 : std::exp(-m_sine->DistancePower(x) * m_lengthScale);
    // Slides from 1 at the top of the slope, where length is 1, towards rootShare far down it.
    a4 = m_day.rootShare * (1 - length) + length;
    a2 = m_day.a2;
    const double r = m_day.a2 * m_day.soilRatio * a4;
    rillInterrill = r < 0 ? 0 : r;
    // Turns the ratio into the rill share: a ratio of 3 gives 0.75, and 0 gives no rill erosion.
    const double q = std::min(rillInterrill / (rillInterrill + 1), 1.0);
    const double rill = m_sine->rillWeight * q, interrill = m_sine->interrillWeight * (1 - q);
    // Averages the two cover reductions by their erosion weights and converts the result back to
    // an effect per percent of cover. With no rill share this returns the interrill value, 0.025.
    return -std::log((m_day.interrillCover * interrill + m_day.rillCover * rill) / (interrill + rill)) /
           m_day.cover;
}

double SurfCoverEffectCalc(double coverPercent, double density, double roots, double rillExp, double coverLength,
                           double sinAngle, double soilRillRatio, double x, double& rillInterrill, double& a2,
                           double& a4) {
    return SurfCoverTerms(coverPercent, density, roots, rillExp, coverLength, sinAngle, soilRillRatio)
        .At(x, rillInterrill, a2, a4);
}

// Overlapping cover is counted once: flat 0.5 and live 0.2 make 0.6, and rock 0.1 brings it to
// 0.64, or 64 percent.
double SurfCoverPercent(double flat, double live, double rock) {
    const double c = flat + live - flat * live;
    return 100 * (rock + c - rock * c);
}

// Rock adds to the divisor only, so it shortens the value: live 0.2, rock 0.1 and flat 0.7 of
// length 1 give 0.76.
double SurfCoverLength(double flat, double live, double rock, double flatLength) {
    const double sum = live + rock + flat;
    return sum > kZeroBelow ? (kLiveCoverLength * live + flatLength * flat) / sum : 0;
}

SurfCoverEffects SurfCoverEffectsOfDay(const SurfCoverTerms& terms, double lt, double lb, double m, double lc) {
    SurfCoverEffects day;
    double rTop, a2Top, a4Top, rBottom, a2Bottom, a4Bottom;
    day.top = terms.At(lt, rTop, a2Top, a4Top);
    day.bottom = terms.At(lb, rBottom, a2Bottom, a4Bottom);
    double w = 0.5;
    // Equal lengths would make the weight below 0 / 0, so they keep the midpoint 0.5.
    if (!(std::fabs(lt - lb) < kSameLength)) {
        const double p = m + 1;
        const auto power = [p](double x) { return x > 0 ? std::pow(x, p) : std::pow(0.0, p); };
        const double xm = std::pow((power(lt) + power(lb)) / 2, 1 / p);
        // With lt 0, lb 100 and m 1, xm is the root of 5000, about 70.7, so the weight is 0.707
        // and the result leans to the bottom. The exponent m must be above -1.
        w = (xm - lt) / (lb - lt);
    }
    const auto between = [w](double top, double bottom) { return top + (bottom - top) * w; };
    day.effect = between(day.top, day.bottom);
    day.rillInterrill = between(rTop, rBottom);
    day.a2 = between(a2Top, a2Bottom);
    day.a4 = between(a4Top, a4Bottom);
    // A critical length at the top or bottom (within the same-length tolerance, as the lengths
    // of an edited profile meet there by rounding) lies on the edge, not within.
    if (lc - lt >= kSameLength && lb - lc >= kSameLength) {
        double r, a2, a4;
        // Held between the bottom and top effects when the top is the larger; when the bottom is
        // larger, the result is the bottom effect.
        day.crit = std::max(day.bottom, std::min(day.top, terms.At(lc, r, a2, a4)));
    }
    return day;
}

// The early 1 also covers r and re both 0, which could not be divided. A final roughness of half r
// gives 0.5^0.08, about 0.946.
double SurfCoverRoughnessAdjustment(double r, double re) {
    return re >= r ? 1 : std::pow(re / r, kRoughnessExpon);
}

SurfCoverSubfactors SurfCoverSubfactorsOfDay(double flat, double live, double rock, double nonErodible, double r,
                                             double re, double bTop, double bBottom, double bCrit, double lt,
                                             double lb) {
    return SurfCoverSubfactorsAdjusted(flat, live, rock, nonErodible, SurfCoverRoughnessAdjustment(r, re),
                                       bTop, bBottom, bCrit, lt, lb);
}

SurfCoverSubfactors SurfCoverSubfactorsAdjusted(double flat, double live, double rock, double nonErodible,
                                                double e, double bTop, double bBottom, double bCrit,
                                                double lt, double lb) {
    SurfCoverSubfactors day;
    const double c = flat + live - flat * live;
    day.netCover = c + rock - c * rock;
    // The fractions meet the percent-based effects through the factor 100 below: an effect of
    // 0.035 with p = 0.5 gives exp(-1.75), about 0.174, before the non-erodible share is taken
    // off.
    const double p = e * day.netCover, k = 1 - nonErodible;
    day.top = std::exp(-100 * bTop * p) * k;
    day.bottom = std::exp(-100 * bBottom * p) * k;
    // SurfCoverEffectsOfDay reports 0 when no critical length lies within; without this test
    // exp(0) would turn that into the full k.
    day.crit = 100 * bCrit > kMinCritEffect ? std::exp(-100 * bCrit * p) * k : 0;
    day.sc = CoverLengthWeighted(day.top, day.bottom, lt, lb);
    return day;
}

bool FrozenSoilCover(CSubObj* climate) {
    CAttr* choose = climate ? GetParamIfListed("CHOOSE_FROZEN_EI", climate) : nullptr;
    // Only a stored 0 rules the effect out here; a missing choice goes on to the method. Without a
    // climate the answer is false.
    if (choose && choose->GetCount() > 0 && choose->GetInt(0, 0) == 0) return false;
    CAttr* method = climate ? GetParamIfListed("REQUIV_CALC_CHOICE", climate) : nullptr;
    const std::string text = method && method->GetCount() > 0 ? ChoiceOrDefault(method) : std::string();
    return text == "REQUIV_CALC_CHOICE_PULLMAN" || text == "REQUIV_CALC_CHOICE_COLORADO_NW";
}
