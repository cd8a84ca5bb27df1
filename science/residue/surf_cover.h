// The surface-cover effect and the surface-cover subfactor: how strongly flat residue, live
// ground cover, rock and non-erodible cover reduce detachment on a day, from the share of rill
// erosion at a distance along the erosion length. The day arithmetic is stateless and allocates
// nothing; the segment and combination forms of the daily functions both use it.
#pragma once
#include <optional>
#include "science/common/constants.h"

class CAttr;
class CSubObj;

/// The effect coefficient b of the cover at the distance x (ft) along the erosion length, with
/// the rill-to-interrill ratio r and the ratios A2 and A4 through the out arguments. coverPercent
/// is the combined cover (percent), density the density subfactor, roots the live and dead
/// roots, rillExp the rill exponent D, coverLength the cover length value E, sinAngle the sine
/// of the slope angle and soilRillRatio the soil's rill ratio F. A2 is kept in [0, 8]; a sine
/// not above kZeroBelow makes the length term 1, and a negative distance counts as 0.
double SurfCoverEffectCalc(double coverPercent, double density, double roots, double rillExp, double coverLength,
                           double sinAngle, double soilRillRatio, double x, double& rillInterrill, double& a2,
                           double& a4);

/// The terms of SurfCoverEffectCalc that only the slope angle sets, formed once per segment.
struct SurfCoverSine {
    explicit SurfCoverSine(double sinAngle);
    double sine = 0;
    bool flat = true;             ///< s not above kZeroBelow: the length term is 1
    double rootSine = 0;          ///< sqrt(s)
    double rillWeight = 0;        ///< s / 0.0896377
    double interrillWeight = 0;   ///< 3 s^0.8 + 0.564374
    /// (x / sqrt(s))^0.6 at the distance x; the last distances are remembered, since a
    /// segment's erosion lengths take a few values (differing in their last bits) over its days.
    double DistancePower(double x) const;

private:
    static constexpr int kRemembered = 16;  ///< the top, bottom and critical lengths of a segment's days
    mutable double m_distance[kRemembered];
    mutable double m_power[kRemembered] = {};
    mutable int m_next = 0;
};

/// The part of SurfCoverEffectCalc that the day's cover and the soil set, not the length or the
/// slope angle.
struct SurfCoverDayTerms {
    SurfCoverDayTerms() = default;
    SurfCoverDayTerms(double coverPercent, double density, double roots, double rillExp,
                      double soilRillRatio);
    double cover = 1;           ///< A', the cover percent, at least 1
    double a2 = 0;              ///< A2 in [0, 8]
    double soilRatio = 0;       ///< F
    double rootShare = 0;       ///< 1 - exp(-0.0055 min(C, 20000))
    double interrillCover = 1;  ///< exp(-0.025 A')
    double rillCover = 1;       ///< exp(-D A')
};

/// The part of SurfCoverEffectCalc that does not depend on the distance, formed once for the
/// two or three distances of a day. Formed from a segment's sine, it uses that sine and its
/// remembered distances, so the sine must outlive it.
class SurfCoverTerms {
public:
    /// The terms with a sine of their own.
    SurfCoverTerms(double coverPercent, double density, double roots, double rillExp, double coverLength,
                   double sinAngle, double soilRillRatio);
    SurfCoverTerms(double coverPercent, double density, double roots, double rillExp, double coverLength,
                   const SurfCoverSine& sine, double soilRillRatio)
        : SurfCoverTerms(SurfCoverDayTerms(coverPercent, density, roots, rillExp, soilRillRatio), coverLength,
                         sine) {}
    /// The day's terms with the cover length value E, at the sine's distances.
    SurfCoverTerms(const SurfCoverDayTerms& day, double coverLength, const SurfCoverSine& sine)
        : m_sine(&sine), m_day(day), m_lengthScale(coverLength * sine.sine) {}
    // Not copied: the sine may be the terms' own.
    SurfCoverTerms(const SurfCoverTerms&) = delete;
    SurfCoverTerms& operator=(const SurfCoverTerms&) = delete;
    /// SurfCoverEffectCalc at the distance x.
    double At(double x, double& rillInterrill, double& a2, double& a4) const;

private:
    std::optional<SurfCoverSine> m_ownSine;
    const SurfCoverSine* m_sine = nullptr;  ///< the segment's sine, or m_ownSine
    SurfCoverDayTerms m_day;
    double m_lengthScale = 0;  ///< E s
};

/// The combined cover percent of a day: 100 (rock + c - rock c), c = flat + live - flat live.
double SurfCoverPercent(double flat, double live, double rock);
/// The cover length value of a day: live cover counts 0.3, rock 0 and flat residue its own
/// length value, weighted by the covers; 0 when the covers sum to no more than kZeroBelow.
double SurfCoverLength(double flat, double live, double rock, double flatLength);

/// The surface-cover effect of one day of a segment or combination: at its top, its bottom and
/// its critical length, and the interpolated representative values.
struct SurfCoverEffects {
    double effect = 0, top = 0, bottom = 0, crit = 0;
    double rillInterrill = 0, a2 = 0, a4 = 0;
};
/// The effects of a day between the erosion lengths lt and lb (ft) with the slope length
/// exponent m and the critical length lc (ft): the values of the top and bottom interpolated at
/// the representative distance ((lt^(m+1) + lb^(m+1)) / 2)^(1 / (m+1)) (the means when lt and lb
/// lie within 1e-4), and the critical value, 0 unless lc lies between lt and lb at least 1e-4
/// from both.
SurfCoverEffects SurfCoverEffectsOfDay(const SurfCoverTerms& terms, double lt, double lb, double m, double lc);

/// The value of a day over a segment or combination from its values at the top and bottom of
/// the erosion lengths lt and lb: |lb bottom + lt top| / (lb + lt), the mean when lb + lt is not
/// above kZeroBelow.
double CoverLengthWeighted(double top, double bottom, double lt, double lb);

/// The surface-cover subfactors of one day.
struct SurfCoverSubfactors {
    double sc = 0, top = 0, bottom = 0, crit = 0;
    double netCover = 0;  ///< the net cover fraction of flat, live and rock cover
};
/// The subfactors of a day from the cover fractions, the day's roughness r and final roughness
/// re, the effects at top, bottom and critical length, and the erosion lengths lt and lb: each
/// exp(-100 b e n) (1 - nonErodible) with the roughness adjustment e = (re / r)^0.08 when re is
/// below r, the critical one 0 when 100 b_crit is not above 1e-4, and SC length-weighted.
SurfCoverSubfactors SurfCoverSubfactorsOfDay(double flat, double live, double rock, double nonErodible, double r,
                                             double re, double bTop, double bBottom, double bCrit, double lt,
                                             double lb);
/// The roughness adjustment e of SurfCoverSubfactorsOfDay.
double SurfCoverRoughnessAdjustment(double r, double re);
/// SurfCoverSubfactorsOfDay with the day's roughness adjustment e.
SurfCoverSubfactors SurfCoverSubfactorsAdjusted(double flat, double live, double rock, double nonErodible,
                                                double e, double bTop, double bBottom, double bCrit,
                                                double lt, double lb);

/// Whether the climate calls for the frozen-soil effect: CHOOSE_FROZEN_EI missing or yes, and
/// REQUIV_CALC_CHOICE one of the two methods with a fixed effect.
bool FrozenSoilCover(CSubObj* climate);

/// FN_SEG_SIM_DAY_SURF_COV_EFF: the daily surface-cover effects and rill ratios of a profile's
/// segments.
int FnSegSimDaySurfCovEff(CAttr* trigger, CSubObj* slope);
/// FN_SEG_SIM_DAY_SC_CALC: the daily surface-cover subfactors and net cover of a profile's
/// segments.
int FnSegSimDaySCCalc(CAttr* trigger, CSubObj* slope);
/// FN_SIM_DAY_SURF_COV_EFF: the daily surface-cover effects, rill ratios and total cover of a
/// combination.
int FnSimDaySurfCovEff(CAttr* trigger, CSubObj* combo);
/// FN_SIM_DAY_SC_CALC: the daily surface-cover subfactors and net cover of a combination.
int FnSimDaySCCalc(CAttr* trigger, CSubObj* combo);
