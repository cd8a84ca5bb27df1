// Class and particle-type masses of the daily loads, and the segment-by-year labels.
#include "science/erosion/sed_masses.h"
#include "science/common/constants.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/erosion/sed_make_up.h"
#include "science/common/day_columns.h"

namespace {

constexpr const char* kMassUnit = "U_POUND_P_FT";

/// The numbered class parameter of class k (from 0).
std::string NumberedName(int k) {
    // Classes count from 0 here but from 01 in the names: k = 0 gives
    // SEG_SIM_DAY_SED_CLASS_01_MASS_P_WIDTH and k = 20 gives the same name with 21.
    char name[64];
    std::snprintf(name, sizeof name, "SEG_SIM_DAY_SED_CLASS_%02d_MASS_P_WIDTH", k + 1);
    return name;
}

/// The (day, segment) rows of the class outputs: SIM_DAY_BY_SEG of each day and segment, -1
/// where it points outside rows.
std::vector<int> DaySegRows(CAttr* index, int days, int segments, int rows) {
    // The day runs fastest, so day d of segment s sits at d + s * days. The loads and the numbered
    // outputs share this layout, which lets one index i serve all three.
    std::vector<int> at(static_cast<size_t>(days) * segments, -1);
    for (int s = 0; s < segments; ++s) {
        const std::vector<double> column = DayColumn(index, s, days, nullptr, -1);
        for (int d = 0; d < days; ++d) {
            const double c = column[d];
            // The comparison also fails for NaN and for the default of -1, so those entries stay
            // at -1. A fractional row is cut, 3.7 becoming 3.
            if (c >= 0 && c < rows) at[d + static_cast<size_t>(s) * days] = static_cast<int>(c);
        }
    }
    return at;
}

/// A value that can be stored: a non-finite one becomes the no value and is noted.
double Storable(double value, bool& bad) {
    if (std::isfinite(value)) return value;
    bad = true;
    return kNoValueFloat;
}

}  // namespace

// Turns the loads into masses in two layouts: the class and type outputs are indexed by the row c
// from SIM_DAY_BY_SEG, the numbered parameters by the day-segment index i. The type columns are
// summed up while the classes are worked through, so they can be written only after the last
// class.
int FnSegSimDaySedStuff(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    CAttr* classMass = SizedOutput("SEG_SIM_DAY_SED_CLASS_MASS_P_WIDTH");
    CAttr* typeMass = SizedOutput("SEG_SIM_DAY_PART_TYPE_MASS_P_WIDTH");
    CAttr* numbered[kNumberedSedClasses];
    for (int k = 0; k < kNumberedSedClasses; ++k) numbered[k] = SizedOutput(NumberedName(k).c_str());

    const int days = GetParamSize("DAY_IN_SIM", slope), segments = GetParamSize("SEGMENT", slope);
    const int classes = GetParamSize("SLOPE_NUM_SED_CLASSES", slope);
    const int types = GetParamSize("SED_PART_TYPE_NAMES", slope);
    CAttr* index = GetParam("SIM_DAY_BY_SEG", slope);
    CAttr* load = GetParam("SEG_SIM_DAY_SED_LOAD", slope);
    CAttr* fractions = GetParam("SEG_SIM_DAY_PARTICLE_FRAC", slope);
    const CSedClassMakeUp makeUp(slope, GetParamStr("SLOPE_SEDIMENT_APPROACH", slope, 0));

    const size_t daySegs = static_cast<size_t>(days > 0 ? days : 0) * (segments > 0 ? segments : 0);
    // Without a fractions attribute there are no rows, every entry of the row table is -1, and the
    // masses stay 0.
    const int rows = fractions ? fractions->Dims().GetSize(0) : 0;
    const std::vector<int> at = DaySegRows(index, days, segments, rows);
    std::vector<double> loads(daySegs, 0.0);
    bool anyLoad = false;
    for (int s = 0; s < segments; ++s) {
        const std::vector<double> column = DayColumn(load, s, days, kMassUnit);
        for (int d = 0; d < days; ++d) {
            // A load below kZeroBelow, or NaN, counts as no load.
            const double g = column[d] >= kZeroBelow ? column[d] : 0;
            loads[d + static_cast<size_t>(s) * days] = g;
            anyLoad |= g > 0 && at[d + static_cast<size_t>(s) * days] >= 0;
        }
    }
    // Raised only if some positive load has a valid row and there is a class to split it into; a
    // slope without such a load passes with fewer types.
    if (anyLoad && classes > 0 && types < kSedPartTypes)
        throw CInvalidArgException("fewer than four particle types to split a sediment load into");

    // Columns are indexed by row c, which is below rows, so they must be at least that long even
    // when there are fewer day-segments.
    const int outRows = static_cast<int>(std::max<size_t>(daySegs, rows));
    std::vector<double> classColumn(static_cast<size_t>(outRows));
    std::array<std::vector<double>, kSedPartTypes> typeColumns;
    for (auto& column : typeColumns) column.assign(static_cast<size_t>(outRows), 0.0);
    std::array<std::vector<double>, kSedPartTypes> makeUpColumn;
    bool bad = false;
    int result = 0;
    CBulkWrite classWrite(classMass, kMassUnit);
    for (int k = 0; k < classes; ++k) {
        const std::vector<double> share = ColumnRows(fractions, k, 0, rows, "U_FRACTION");
        if (makeUp.Tracked()) makeUp.Columns(k, 0, rows, makeUpColumn);
        double fixed[kSedPartTypes];
        for (int t = 0; t < kSedPartTypes; ++t) fixed[t] = makeUp.Fixed(t, k);
        std::fill(classColumn.begin(), classColumn.end(), 0.0);
        // Left empty from class 21 on, which the loop below uses as the sign that the class has no
        // numbered parameter.
        std::vector<double> dayMass(k < kNumberedSedClasses ? daySegs : 0, 0.0);
        for (size_t i = 0; i < daySegs; ++i) {
            const int c = at[i];
            // Skipped entries keep the 0 they were filled with. The row test has to come first,
            // since c indexes the share.
            if (c < 0 || loads[i] <= 0 || share[c] == kNoValueFloat) continue;
            const double m = Storable(share[c] * loads[i], bad);
            classColumn[c] = m;
            if (!dayMass.empty()) dayMass[i] = m;
            // A non-finite mass is stored as the no value in the class outputs but must not enter
            // the type sums, where it would spoil the other classes' contributions.
            if (m == kNoValueFloat) continue;
            // For example, a load of 10 with a class share of 0.2 gives m = 2; a make-up of 0.25
            // for type t then adds 0.5 to that type.
            for (int t = 0; t < kSedPartTypes; ++t)
                typeColumns[t][c] += m * (makeUp.Tracked() ? makeUpColumn[t][c] : fixed[t]);
        }
        classWrite.Column(k, classColumn);
        if (k < kNumberedSedClasses && numbered[k]) result |= WriteValues(numbered[k], dayMass, kMassUnit);
    }
    for (int k = std::max(classes, 0); k < kNumberedSedClasses; ++k)
        if (numbered[k]) result |= WriteValues(numbered[k], std::vector<double>(daySegs, kNoValueFloat), kMassUnit);
    result |= classWrite.Done();
    CBulkWrite typeWrite(typeMass, kMassUnit);
    for (int t = 0; typeMass && t < std::min(types, kSedPartTypes); ++t) {
        // Checked again because a sum of finite masses can still overflow or meet a non-finite
        // make-up.
        for (double& value : typeColumns[t]) value = Storable(value, bad);
        typeWrite.Column(t, typeColumns[t]);
    }
    result |= typeWrite.Done();
    // One message for the slope, however many values were replaced.
    if (bad) AppMessageBox("MB_SED_RESULTS_NOT_FINITE", CSubObj::GetFilename(slope).c_str());
    return result;
}

std::string SegYearLabel(double segment, const std::string& year) {
    const double whole = std::isfinite(segment) ? std::trunc(segment) : 0;
    char number[32];
    // Cutting -0.4 gives negative zero, which would print as "-0"; the comparison with 0 catches
    // it and prints "0".
    std::snprintf(number, sizeof number, "%.0f", whole == 0 ? 0.0 : whole);
    return std::string("Seg = ") + number + "; Yr = " + year;
}

int FnSegByYearlyDates(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    CAttr* output = SizedOutput("SEGMENT_BY_YEARLY_DATES");
    CAttr* numbers = GetParam("SEGMENT", slope);
    CAttr* years = GetParam("YEARLY_DATES", slope);
    const int segments = numbers ? numbers->GetSize() : 0;
    const int count = years ? years->GetSize() : 0;
    if (!output || segments == 0) return 0;
    int result = 0;
    for (int i = 0; i < segments; ++i) {
        // The head is built once per segment with an empty year, and each year's text is then
        // appended to it.
        const std::string head = SegYearLabel(numbers->GetFloat(i, 0, kVariantInterval, nullptr), "");
        for (int s = 0; s < count; ++s)
            result |= output->SetStr((head + years->GetStr(s)).c_str(), i, s, kVariantInterval, nullptr);
    }
    return result;
}
