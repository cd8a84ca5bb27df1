// The critical slope length of a profile's segments: for every simulation day the position below
// which the flow's shear exceeds the critical shear and contouring fails, moved back to the
// bottom by each surface-disturbing operation and creeping up as runoff and roughness change;
// the same of a combination, measured from its top.
#pragma once
#include <string>
#include "science/common/constants.h"
#include <utility>
#include <vector>

class CAttr;
class CInputSegs;
class CSubObj;

/// The shear of the flow and its critical discharge, from the model coefficients: the critical
/// shear tau_c, the discharge coefficient K and the base-discharge coefficient B.
struct CritShear {
    double critical = 3619.0;      ///< ERV_COEFF_CRITICAL_SHEAR
    double coefficient = 13900.0;  ///< ERV_COEFF_CRIT_DISCH_COEFF
    double base = 4.16;            ///< ERV_COEFF_BASE_DISCHARGE_COEFF

    /// tau(q, n) = q^0.85714 sin / n^1.2857, q the discharge x 43200; FLT_MAX for a roughness
    /// not above kZeroBelow with water flowing, 0 without flow.
    double Shear(double q, double n, double sinAngle) const;
    /// Shear at a roughness above kZeroBelow by its term n^1.2857, for callers that keep it.
    double ShearOfTerm(double q, double roughnessTerm, double sinAngle) const;
    /// q* = K n^1.5 / sin^1.1667, the discharge at which the shear is tau_c; FLT_MAX on the flat.
    double Discharge(double n, double sinAngle) const;
};

/// One segment: its top and bottom (ft from the top of the slope) and the sine of its angle.
struct CritSegment {
    double top = 0, bottom = 0, sinAngle = 0;
};

/// One day of a segment: the excess v (over B), the incoming and outgoing discharge (x 43200),
/// the segment's roughness and the roughness that comes in (after the carried roughness).
struct CritDay {
    double excess = 0, dischargeIn = 0, dischargeOut = 0, roughness = 0, roughnessUp = 0;
};

/// The day's candidate position where the shear reaches tau_c, before the clamp: the top when
/// the segment fails from it, its bottom when it holds. carried takes the roughness at the
/// segment's bottom. Non-finite only when the inputs are.
double CritDayCandidate(const CritShear& shear, const CritSegment& seg, const CritDay& day, double& carried);

/// The running state of one calculation: the section's positions by day, the carried
/// roughness by day, the network's flags (day by segment) and what each day step reads.
struct CritLengthRun {
    CritShear shear;
    std::string approach;
    int days = 0, segments = 0;
    int firstSegment = 0;  ///< the first segment of the section in hand
    int previous = -1;     ///< the segment before in the walk (-1 for the first)
    std::vector<double> section, carried, flags;  ///< flags at d + days x segment
    std::vector<std::vector<double>> excess, discharge, roughness;  ///< by segment, by day
    std::vector<std::vector<int>> inputs;  ///< the network's input segments of each segment
    const CInputSegs* inputAggregates = nullptr;  ///< the network's aggregates over the inputs
    CritSegment seg;
    int segment = 0;
    bool nonFinite = false;  ///< a candidate was not finite
    /// The running position sits at the segment's top because a day's shear failed it there
    /// (since the last surface disturbance).
    bool failedFromTop = false;
    /// The operation days of the segment's management (days after its first), in order, each
    /// whether it disturbs the surface.
    std::vector<std::pair<int, bool>> ops;
    /// A candidate kept by day with the segment and the day it was found for.
    struct KeptCandidate {
        bool valid = false;
        CritSegment seg;
        CritDay day;
        double candidate = 0, carried = 0;
    };
    /// The candidates by day; a day of the same segment and inputs as an earlier step on that
    /// day, or on the day one period before, takes the candidate kept there.
    std::vector<KeptCandidate> kept;
    int period = 0;  ///< the days after which the segment's daily inputs repeat; 0 none
};

/// One management cycle of the segment in hand: cycle days 0 to length, each day's operations
/// first (a surface disturbance moves p back to the bottom and, by the approach's rule, the
/// section's position), then the day step on simulation day d for the first length days,
/// d advancing and wrapping at the number of days. 1.
int SegCriticalLengthCycle(CritLengthRun& run, int length, int& d, double& p);

/// FN_SEG_SIM_DAY_CRITICAL_LENGTH: SEG_SIM_DAY_CRITICAL_LENGTH, SEG_INIT_CRIT_LENGTH and
/// MIN_CRITICAL_LENGTH of a profile calculated along its own segments, or from its cells'
/// combinations.
int FnSegSimDayCriticalLength(CAttr* trigger, CSubObj* slope);

/// FN_SIM_DAY_CRITICAL_LENGTH: SIM_DAY_CRITICAL_LENGTH of a hillslope combination, -1 on a day
/// the practice holds over it, 0 when it fails from its top (the no value on another type).
int FnSimDayCriticalLength(CAttr* trigger, CSubObj* combo);
