// The curve-number runoff depth of a combination day's design storm: the storm of an erosivity
// limited by the climate's 10-year storm (its erosivity or its 24-hour depth, as
// RUNOFF_RAINFALL_CHOICE says), on days with erosivity, with the initial abstraction of the
// combination's simulation control.
#pragma once

class CAttr;
class CSubObj;

class ComboDesignStorm {
public:
    /// Looks up the combination's inputs (recorded as inputs of the running function).
    explicit ComboDesignStorm(CSubObj* combo);
    /// The runoff depth (in) of day d for the curve number and storm erosivity
    /// (U_ENGLISH_EROS_STORM); 0 on a day without erosivity, never negative.
    double Depth(int day, double curveNumber, double erosivity) const;
    /// The initial-abstraction coefficient: the control's, its catalog default when missing.
    double Abstraction() const { return m_abstraction; }

private:
    enum class Choice { TenYearErosivity, TenYear24Hour, Other };
    CAttr* m_dayErosivity = nullptr;  ///< SIM_DAY_EROSIVITY_COMBO, the gate
    double m_abstraction = 0.2;
    Choice m_choice = Choice::TenYear24Hour;
    bool m_hasClimate = false;
    double m_tenYearErosivity = 0;  ///< EI_10_YEAR
    double m_tenYearDepth = 0;      ///< 10_YR_24_HR_PPT, inches
};
