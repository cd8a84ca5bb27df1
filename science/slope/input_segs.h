// The input segments of a segment (by-segment approach): the upslope segments that feed it, each
// with the portion of its output that enters, and the aggregate of a value over them.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// How InputSegAggregate combines the used slots.
enum class InputSegMode { Sum, SumAbs, Avg, AvgAbs, Min };

/// "MIN", "AVG", "AVG_ABS" and "SUM_ABS" their modes; any other text Sum.
InputSegMode InputSegModeFromText(const char* mode);

/// SEG_INPUT_SEG_NUM, SEG_INPUT_SEG_PORTION and the slot count of a slope, looked up once for
/// the aggregates of a run.
class CInputSegs {
public:
    explicit CInputSegs(CSubObj* slope);

    /// Over the slots of the segment with an input number of 0 or more, a portion above FLT_MIN
    /// and a value (values[e] for first < 0, else values[first][e], read in unit) that is not the
    /// no value: Min the smallest value (FLT_MAX for none); Avg and AvgAbs the mean of value x
    /// portion (0 for none); Sum and SumAbs the sum of value x portion. The Abs modes take
    /// absolute values.
    double Aggregate(int segment, CAttr* values, int first, InputSegMode mode, const char* unit) const;
    /// The same over values[input] of a segment buffer; an input beyond it is left out.
    double Aggregate(int segment, const std::vector<double>& values, InputSegMode mode) const;

private:
    /// The mode's combination of valueOf(input) over the used slots.
    template <class Value>
    double Combine(int segment, InputSegMode mode, const Value& valueOf) const;

    CAttr* m_numbers = nullptr;
    CAttr* m_portions = nullptr;
    int m_slots = 0;
};

/// CInputSegs(slope).Aggregate with the mode's text.
double InputSegAggregate(CSubObj* slope, int segment, CAttr* values, int first, const char* mode,
                         const char* unit);
