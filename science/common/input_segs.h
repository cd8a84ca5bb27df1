// The input segments of a segment (by-segment approach): the upslope segments that feed it, each
// with the portion of its output that enters, and the aggregate of a value over them.
#pragma once
#include <cfloat>
#include "science/common/constants.h"
#include <cmath>
#include <vector>

#include "framework/util/text_helpers.h"

class CAttr;
class CSubObj;

/// How InputSegAggregate combines the used slots.
enum class InputSegMode { Sum, SumAbs, Avg, AvgAbs, Min };

/// "MIN", "AVG", "AVG_ABS" and "SUM_ABS" their modes; any other text Sum.
InputSegMode InputSegModeFromText(const char* mode);

/// SEG_INPUT_SEG_NUM, SEG_INPUT_SEG_PORTION and the slot count of a slope, read once for the
/// aggregates of a run: an edit of the table after construction is not seen.
class CInputSegs {
public:
    explicit CInputSegs(CSubObj* slope);

    /// Over the slots of the segment with an input number of 0 or more, a portion above kZeroBelow
    /// and a value (values[e] for first < 0, else values[first][e], read in unit) that is not the
    /// no value: Min the smallest value (FLT_MAX for none); Avg and AvgAbs the mean of value x
    /// portion (0 for none); Sum and SumAbs the sum of value x portion. The Abs modes take
    /// absolute values.
    double Aggregate(int segment, CAttr* values, int first, InputSegMode mode, const char* unit) const;
    /// The same over values[input] of a segment buffer of count values; an input beyond it is
    /// left out.
    double Aggregate(int segment, const double* values, int count, InputSegMode mode) const {
        return AggregateBy(segment, mode, [&](int input) { return input < count ? values[input] : kNoValueFloat; });
    }
    /// Calls visit(input, portion) for each used slot of the segment, in slot order.
    template <class Visit>
    void ForEachInput(int segment, const Visit& visit) const {
        if (segment < 0 || segment >= static_cast<int>(m_used.size())) return;
        for (const Slot& slot : m_used[segment]) visit(slot.input, slot.portion);
    }
    /// Whether the segment has a used slot.
    bool HasInputs(int segment) const {
        return segment >= 0 && segment < static_cast<int>(m_used.size()) && !m_used[segment].empty();
    }
    /// The same over valueOf(input), a value or the no value.
    template <class Value>
    double AggregateBy(int segment, InputSegMode mode, const Value& valueOf) const {
        double sum = 0, smallest = FLT_MAX;
        int used = 0;
        const bool absolute = mode == InputSegMode::SumAbs || mode == InputSegMode::AvgAbs;
        if (segment >= 0 && segment < static_cast<int>(m_used.size())) {
            for (const Slot& slot : m_used[segment]) {
                double value = valueOf(slot.input);
                if (value == kNoValueFloat) continue;
                if (absolute) value = std::fabs(value);
                if (value < smallest) smallest = value;
                sum += value * slot.portion;
                ++used;
            }
        }
        switch (mode) {
            case InputSegMode::Min:
                return smallest;
            case InputSegMode::Avg:
            case InputSegMode::AvgAbs:
                return used ? sum / used : 0;
            case InputSegMode::Sum:
            case InputSegMode::SumAbs:
                break;
        }
        return sum;
    }

private:
    /// A used slot: its input number and portion.
    struct Slot {
        int input;
        double portion;
    };
    std::vector<std::vector<Slot>> m_used;  ///< the used slots of each segment, in slot order
};

/// CInputSegs(slope).Aggregate with the mode's text.
double InputSegAggregate(CSubObj* slope, int segment, CAttr* values, int first, const char* mode,
                         const char* unit);

/// Row index of SEG_INPUT_SEG_NUM tidied: an input number at or above the segment becomes the
/// segment above it, and a number met earlier in the row becomes -1 (an empty slot).
void InputSegRowTidy(CSubObj* slope, int segment);

/// SEG_INPUT_SEG_NUM of the first segments rows tidied as a user's edit of a row is: an input
/// at or above its segment becomes the segment above, a repeated input an empty slot.
void SegInputNumsTidy(CSubObj* slope, int segments);
