// What the daily erosion factors of a profile's segments share: whether the slope is calculated
// by cells, one segment's value of a per-segment parameter, and the guard that keeps a value
// that user data made non-finite out of the stores.
#pragma once
#include <initializer_list>
#include <string>

class CAttr;
class CSubObj;

/// True when the slope's SLOPE_APPROACH (an invalid text read as the default) is the cell
/// approach; the approach is recorded as an input of the running function.
bool ErosionSlopeByCell(CSubObj* slope);
/// One copy of a combination's daily parameter into a segment output of a slope by cells: the
/// units it is read and written in and its day offset (0 simulation days, -1 each
/// combination's own management days).
struct CellColumnCopy {
    const char* comboParam;
    const char* output;
    const char* unit;
    int dayOffset;
};
/// The running function's outputs on a slope by cells: each copy made from the combinations
/// of the segment cells, every column of every segment, the outputs kept left to the caller,
/// and every other output set to the no value. -1 without a simulation, else the OR of the
/// stores.
int ErosionCellCopies(CSubObj* slope, std::initializer_list<CellColumnCopy> copies,
                      std::initializer_list<const char*> kept = {});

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
