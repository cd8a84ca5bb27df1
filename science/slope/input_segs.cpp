// Aggregates of a value over the input segments of a segment.
#include "science/slope/input_segs.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/util/text_helpers.h"

// Reduces the input slots of a segment to one number. The constructor looks up the slot tables
// once, both Aggregate overloads wrap their source of values in a lambda, and Combine runs the one
// loop over the slots and picks the result by mode. Without a slope the tables stay null and the
// loop is skipped, which leaves FLT_MAX for Min and 0 for the other modes.
InputSegMode InputSegModeFromText(const char* mode) {
    if (!mode) return InputSegMode::Sum;
    if (std::strcmp(mode, "MIN") == 0) return InputSegMode::Min;
    if (std::strcmp(mode, "AVG") == 0) return InputSegMode::Avg;
    if (std::strcmp(mode, "AVG_ABS") == 0) return InputSegMode::AvgAbs;
    if (std::strcmp(mode, "SUM_ABS") == 0) return InputSegMode::SumAbs;
    return InputSegMode::Sum;
}

CInputSegs::CInputSegs(CSubObj* slope) {
    if (!slope) return;
    m_numbers = GetParam("SEG_INPUT_SEG_NUM", slope);
    m_portions = GetParam("SEG_INPUT_SEG_PORTION", slope);
    m_slots = GetParamSize("NUM_INPUT_SEGS", slope);
}

template <class Value>
double CInputSegs::Combine(int segment, InputSegMode mode, const Value& valueOf) const {
    double sum = 0, smallest = FLT_MAX;
    int used = 0;
    bool absolute = mode == InputSegMode::SumAbs || mode == InputSegMode::AvgAbs;
    if (m_numbers && m_portions) {
        for (int slot = 0; slot < m_slots; ++slot) {
            int input = static_cast<int>(m_numbers->GetFloat(segment, slot, kVariantInterval, nullptr));
            if (input < 0) continue;
            double portion = m_portions->GetFloat(segment, slot, kVariantInterval, "U_FRACTION");
            // Written as a negated test so that a NaN portion is skipped too.
            if (!(portion > FLT_MIN)) continue;
            double value = valueOf(input);
            if (value == kNoValueFloat) continue;
            if (absolute) value = std::fabs(value);
            // Min compares the values themselves; the portion only decides whether a slot is used.
            if (value < smallest) smallest = value;
            sum += value * portion;
            ++used;
        }
    }
    switch (mode) {
        case InputSegMode::Min:
            return smallest;
        case InputSegMode::Avg:
        case InputSegMode::AvgAbs:
            // The divisor is the number of used slots, not the sum of portions: values 10 and 20
            // with portions 0.5 and 0.25 give (5 + 5) / 2 = 5.
            return used ? sum / used : 0;
        case InputSegMode::Sum:
        case InputSegMode::SumAbs:
            break;
    }
    return sum;
}

double CInputSegs::Aggregate(int segment, CAttr* values, int first, InputSegMode mode,
                             const char* unit) const {
    // With no values each slot is left out, so the mode's result for no used slot still comes from
    // Combine.
    if (!values) return Combine(segment, mode, [](int) { return kNoValueFloat; });
    return Combine(segment, mode, [&](int input) {
        return first < 0 ? values->GetFloat(input, 0, kVariantInterval, unit)
                         : values->GetFloat(first, input, kVariantInterval, unit);
    });
}

double CInputSegs::Aggregate(int segment, const std::vector<double>& values, InputSegMode mode) const {
    const int n = static_cast<int>(values.size());
    // Combine has already dropped negative inputs, so only the upper bound needs a test.
    return Combine(segment, mode, [&](int input) { return input < n ? values[input] : kNoValueFloat; });
}

double InputSegAggregate(CSubObj* slope, int segment, CAttr* values, int first, const char* mode,
                         const char* unit) {
    return CInputSegs(slope).Aggregate(segment, values, first, InputSegModeFromText(mode), unit);
}
