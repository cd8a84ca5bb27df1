// Aggregates of a value over the input segments of a segment.
#include "science/common/input_segs.h"
#include "science/common/constants.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/slope_params.h"

InputSegMode InputSegModeFromText(const char* mode) {
    if (!mode) return InputSegMode::Sum;
    if (std::strcmp(mode, "MIN") == 0) return InputSegMode::Min;
    if (std::strcmp(mode, "AVG") == 0) return InputSegMode::Avg;
    if (std::strcmp(mode, "AVG_ABS") == 0) return InputSegMode::AvgAbs;
    if (std::strcmp(mode, "SUM_ABS") == 0) return InputSegMode::SumAbs;
    return InputSegMode::Sum;
}

// Filters the slots once, so that the aggregates need not test input number or portion again. The
// slots kept for a segment stay in slot order.
CInputSegs::CInputSegs(CSubObj* slope) {
    CAttr* numbers = slope ? GetParam("SEG_INPUT_SEG_NUM", slope) : nullptr;
    CAttr* portions = slope ? GetParam("SEG_INPUT_SEG_PORTION", slope) : nullptr;
    const int slots = slope ? GetParamSize("NUM_INPUT_SEGS", slope) : 0;
    // Leaves m_used empty, which AggregateBy takes as no used slot: the result is then 0, or
    // FLT_MAX for Min.
    if (!numbers || !portions) return;
    m_used.resize(numbers->Dims().GetSize(0));
    for (int segment = 0; segment < static_cast<int>(m_used.size()); ++segment)
        for (int slot = 0; slot < slots; ++slot) {
            const int input = static_cast<int>(numbers->GetFloat(segment, slot, kVariantInterval, nullptr));
            if (input < 0) continue;
            const double portion = portions->GetFloat(segment, slot, kVariantInterval, "U_FRACTION");
            if (portion > kZeroBelow) m_used[segment].push_back({input, portion});
        }
}

double CInputSegs::Aggregate(int segment, CAttr* values, int first, InputSegMode mode,
                             const char* unit) const {
    // Goes through AggregateBy although no slot can count, so that a null values gives the same
    // empty result as a segment without inputs: FLT_MAX for Min, otherwise 0.
    if (!values) return AggregateBy(segment, mode, [](int) { return kNoValueFloat; });
    return AggregateBy(segment, mode, [&](int input) {
        return first < 0 ? values->GetFloat(input, 0, kVariantInterval, unit)
                         : values->GetFloat(first, input, kVariantInterval, unit);
    });
}

// Reads the slot table of the whole slope again on each call; a loop over segments does that work
// once by keeping one CInputSegs.
double InputSegAggregate(CSubObj* slope, int segment, CAttr* values, int first, const char* mode,
                         const char* unit) {
    return CInputSegs(slope).Aggregate(segment, values, first, InputSegModeFromText(mode), unit);
}

namespace {

/// The input slots of a segment.
constexpr int kInputSlots = 8;

}  // namespace

void InputSegRowTidy(CSubObj* slope, int segment) {
    CAttr* inputs = UnrecordedParam(slope, "SEG_INPUT_SEG_NUM");
    if (!inputs || segment < 0 || segment >= inputs->Dims().GetSize(0)) return;
    const int slots = std::min(kInputSlots, inputs->Dims().GetSize(1));
    std::vector<int> row;
    for (int j = 0; j < slots; ++j) {
        const double value = inputs->GetFloat(segment, j, kVariantInterval, nullptr);
        // The no value is turned into the empty slot -1 before the cast, so it is never taken for
        // an input number.
        row.push_back(value == kNoValueFloat ? -1 : static_cast<int>(value));
    }
    // In segment 3 an input of 5 becomes 2. In segment 0 every input of 0 or more becomes -1,
    // since no segment lies above it.
    for (int& input : row)
        if (input >= segment) input = segment - 1;
    // Must follow the step above, which can itself create repeats: in segment 3 the row 5, 2, 3
    // becomes 2, 2, 2 and then 2, -1, -1. The first of equal inputs keeps its slot, and empty
    // slots are not compared.
    for (int j = 0; j < slots; ++j)
        for (int k = 0; k < j && row[j] >= 0; ++k)
            if (row[k] == row[j]) row[j] = -1;
    // Gathers the results of the writes with |=, which does not stop early, so each slot is
    // written and a changed row is announced once.
    int changed = 0;
    for (int j = 0; j < slots; ++j) changed |= inputs->SetFloat(row[j], segment, j, kVariantInterval, nullptr) > 0;
    if (changed) AnnounceChange(inputs);
}

void SegInputNumsTidy(CSubObj* slope, int segments) {
    for (int i = 0; i < segments; ++i) InputSegRowTidy(slope, i);
}
