// What the daily erosion factors of a profile's segments share: whether the slope is calculated
// by cells, one segment's value of a per-segment parameter, and the guard that keeps a value
// that user data made non-finite out of the stores.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// True when the slope's SLOPE_APPROACH (an invalid text read as the default) is the cell
/// approach; the approach is recorded as an input of the running function.
bool ErosionSlopeByCell(CSubObj* slope);
/// Turns non-finite values into the no value; Report tells of them once.
class ErosionFiniteGuard {
public:
    ErosionFiniteGuard(CSubObj* slope, const char* output) : m_slope(slope), m_output(output) {}
    /// value, or the no value when it is not finite.
    double operator()(double value);
    /// Reports, once for the slope and output, that some value was not finite.
    void Report() const;

private:
    CSubObj* m_slope;
    std::string m_output;
    bool m_bad = false;
};
