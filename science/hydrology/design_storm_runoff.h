// The curve-number runoff depth of a day's design storm on a profile's segment: the storm
// of the day's erosivity, limited by the climate's 10-year storm (its erosivity or its
// 24-hour precipitation, as RUNOFF_RAINFALL_CHOICE says). The inputs are looked up once for
// a run, so that a daily loop asks only Depth.
#pragma once
#include <vector>

#include "science/common/day_columns.h"

class CAttr;
class CSubObj;

class DesignStormRunoff {
public:
    /// Looks up the slope's inputs (recorded as inputs of the running function).
    explicit DesignStormRunoff(CSubObj* slope);
    struct ComboInputs {};
    /// Looks up a combination's inputs: its erosivity SIM_DAY_EROSIVITY_COMBO as the gate (read
    /// as segment 0), its simulation control's lambda (0.2 when missing) and its climate.
    DesignStormRunoff(CSubObj* combo, ComboInputs);
    /// The runoff depth (in) of day d, segment s, for the curve number and storm erosivity
    /// (U_ENGLISH_EROS_STORM): 0 on a day without erosivity; with clamp a negative depth
    /// (a storm below the initial abstraction) becomes 0.
    double Depth(int day, int segment, bool clamp, double curveNumber, double erosivity) const;
    /// Depth of segment s on each day of the curve numbers, one per day from the first; the
    /// storm of the erosivity is found once.
    std::vector<double> Depths(int segment, const std::vector<double>& curveNumber, bool clamp,
                               double erosivity) const;
    /// Depths of the days days of the curve numbers from curveNumber.
    std::vector<double> Depths(int segment, const double* curveNumber, int days, bool clamp, double erosivity) const;
    /// The erosivity gate of segment s over days days (0 where it is missing), which DayDepth reads.
    ColumnView Gate(int segment, int days) const;
    /// The depth of one day of the gate value and curve number for a storm of StormDepth.
    double DayDepth(double gate, double stormDepth, double curveNumber, bool clamp) const;
    /// The depth (in) of the 10-year storm scaled by a share: by its erosivity with the 10-year
    /// erosivity choice, by its depth with the 24-hour one; 0 when it is not above 0.001 in or
    /// for another choice.
    double ScaledStormDepth(double share) const;
    /// The initial-abstraction coefficient lambda.
    double Abstraction() const { return m_abstraction; }

    /// The depth (in) of the storm of the erosivity (U_ENGLISH_EROS_STORM) as the choice limits
    /// it; 0 for no storm.
    double StormDepth(double erosivity) const;

private:
    /// The climate's choice of the storm and its 10-year storm.
    void ReadClimate(CSubObj* climate);
    /// The unclamped runoff depth (in) of a storm of that depth at the curve number.
    double StormRunoff(double stormDepth, double curveNumber) const;
    enum class Choice { TenYearErosivity, TenYear24Hour, Other };
    CAttr* m_dayErosivity = nullptr;  ///< SEG_SIM_DAY_EROSIVITY, the gate
    double m_abstraction = 0.2;       ///< the initial-abstraction coefficient lambda
    Choice m_choice = Choice::TenYear24Hour;
    bool m_hasClimate = false;
    double m_tenYearErosivity = 0;  ///< EI_10_YEAR
    double m_tenYearDepth = 0;      ///< 10_YR_24_HR_PPT, inches
};

/// DesignStormRunoff(slope).Depth(day, segment, clamp, curveNumber, erosivity).
double RunoffRainfallDepth(CSubObj* slope, int day, int segment, bool clamp, double curveNumber,
                           double erosivity);
/// The combination's form: DesignStormRunoff(combo, ComboInputs).Depth(day, 0, ...).
double ComboRunoffRainfallDepth(bool clamp, double erosivity, CSubObj* combo, int day, double curveNumber);

