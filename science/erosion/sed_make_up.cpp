// The make-up of sediment classes: native by segment of detachment, or tracked by bin.
#include "science/erosion/sed_make_up.h"

#include <algorithm>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/particles.h"

namespace {

// Answers what each sediment class consists of, either from a table copied at construction or from
// daily columns fetched on request. The approach text given to the constructor settles which of
// the two applies, and callers ask Tracked before choosing between Fixed and Columns.
constexpr const char* kNative[kSedPartTypes] = {"SED_NATIVE_PART_CLAY_FRAC", "SED_NATIVE_PART_SILT_FRAC",
                                                "SED_NATIVE_PART_SAND_FRAC", "SED_NATIVE_PART_OM_FRAC"};
constexpr const char* kTracked[kSedPartTypes] = {"SEG_SIM_DAY_SED_CLASS_CLAY_FRAC", "SEG_SIM_DAY_SED_CLASS_SILT_FRAC",
                                                 "SEG_SIM_DAY_SED_CLASS_SAND_FRAC", "SEG_SIM_DAY_SED_CLASS_OM_FRAC"};

/// A stored fraction, the no value taken as none.
double Fraction(double value) { return value == kNoValueFloat ? 0 : value; }

}  // namespace

int SedClassReportGroup(const std::string& approach, int j) {
    if (j < 0) return -1;
    // Class 7 belongs to segment 1 and falls in group 2, sand.
    if (approach == "SEDIMENT_APPROACH_BY_SEGMENT") return j % kSedClassCount;
    if (approach == "SEDIMENT_APPROACH_BY_BIN") return SedBinReportClass(j);
    return -1;
}

CSedClassMakeUp::CSedClassMakeUp(CSubObj* slope, const std::string& approach, const char* const* trackedNames) {
    CAttr* native[kSedPartTypes];
    // All parameters are read before the approach is tested, so the recorded inputs do not depend
    // on it.
    for (int t = 0; t < kSedPartTypes; ++t) {
        native[t] = GetParam(kNative[t], slope);
        m_tracked[t] = GetParam((trackedNames ? trackedNames : kTracked)[t], slope);
    }
    if (approach == "SEDIMENT_APPROACH_BY_BIN") {
        m_kind = Kind::Bin;
        return;
    }
    if (approach != "SEDIMENT_APPROACH_BY_SEGMENT") return;
    m_kind = Kind::Segment;
    m_segments = GetParamSize("SEGMENT", slope);
    for (int t = 0; t < kSedPartTypes; ++t) {
        // Starts at 0 for every class and segment, so a missing or smaller source table reads as
        // no content.
        m_native[t].assign(static_cast<size_t>(kSedClassCount) * m_segments, 0.0);
        CAttr* attr = native[t];
        if (!attr) continue;
        // Capped at five to match the layout Fixed indexes: class 7 is c = 2 of s = 1.
        const int classes = std::min(kSedClassCount, attr->Dims().GetSize(0));
        const int segments = std::min(m_segments, attr->Dims().GetSize(1));
        for (int s = 0; s < segments; ++s)
            for (int c = 0; c < classes; ++c)
                m_native[t][c + static_cast<size_t>(kSedClassCount) * s] =
                    Fraction(attr->GetFloat(c, s, kVariantInterval, "U_FRACTION"));
    }
}

void CSedClassMakeUp::Columns(int j, int firstRow, int count,
                              std::array<std::vector<double>, kSedPartTypes>& out) const {
    for (int t = 0; t < kSedPartTypes; ++t) {
        // Replaces the caller's vectors on each call, so nothing carries over from the previous
        // class.
        out[t] = ColumnRows(m_tracked[t], j, firstRow, count, "U_FRACTION");
        for (double& value : out[t]) value = Fraction(value);
    }
}
