// The row grades of a slope's segments from its contour system, and FnRowGrade, which stores
// them with the slope's average and relative row grade.
#include "science/slope/row_grades.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/slope/profile_geometry.h"
#include "science/slope/segments.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/common/constants.h"

namespace {


/// The bottom of the last segment, feet from the top; 0 without segments.
double SegmentsTotal(CAttr* segHoriz) {
    // SEG_HORIZ is read as a running total here, so the last entry alone gives the whole length.
    const int n = segHoriz ? segHoriz->GetCount() : 0;
    return n > 0 ? segHoriz->GetFloat(n - 1, 0, kVariantCumulative, kLengthUnit) : 0;
}

/// The contour type: the system's CONTOUR_TYPE (its default for a text outside the choices,
/// empty when the system holds none); rows up and down the slope without a system.
std::string ContourType(CSubObj* contourSystem) {
    if (!contourSystem) return "CONTOUR_TYPE_UP_DOWN";
    CAttr* type = GetParam("CONTOUR_TYPE", contourSystem);
    if (!type || type->GetCount() == 0 || type->GetStr(0).empty()) return {};
    return ChoiceOrDefault(type);
}

/// The management's ROW_GRADE_RELATIVE in percent; 0 without a management or the parameter.
double ManagementRelativeGrade(CAttr* segMan, int i) {
    // A segment past the end of the management list counts as having no management, which makes
    // its relative grade 0.
    CSubObj* management = segMan && i < segMan->GetCount() ? segMan->GetObj(i) : nullptr;
    return management ? ValueAt(GetParam("ROW_GRADE_RELATIVE", management), 0, kPercentSlopeUnit, 0) : 0;
}

}  // namespace

// Fills one grade per segment and the slope's average. The outputs are cleared first, so a null
// slope yields no grades and 0. The segments may be laid out anew on the way, so callers should
// fetch segment parameters after this call.
void SlopeRowGrades(CSubObj* contourSystem, CSubObj* slope, std::vector<double>& grades, double& slopeGrade) {
    grades.clear();
    slopeGrade = 0;
    if (!slope) return;
    CAttr* slopeHoriz = GetParamEx("SLOPE_HORIZ", slope, GA_CREATE | GA_BOUND);
    CAttr* segHoriz = GetParam("SEG_HORIZ", slope);
    double length = ValueAt(slopeHoriz, 0, kLengthUnit, 0);
    // The segments must cover the slope's full length, as the average below divides their weighted
    // sum by that length. When the two differ by more than the tolerance the segments are laid out
    // again, and both values are re-read so that the rest works on the result.
    if (slopeHoriz && std::fabs(length - SegmentsTotal(segHoriz)) > kSamePositionFt) {
        SlopeSegmentLayers(slope, slopeHoriz);
        segHoriz = GetParam("SEG_HORIZ", slope);
        length = ValueAt(slopeHoriz, 0, kLengthUnit, 0);
    }
    CAttr* segSteep = GetParam("SEG_STEEP", slope);
    CAttr* segMan = GetParam("SEG_MAN", slope);
    const int n = segHoriz ? segHoriz->GetCount() : 0;
    const std::string type = ContourType(contourSystem);
    double limit = 0;
    // The limit is a slope in percent for the absolute type but a share of each segment's
    // steepness for the relative type; the other types leave it at 0 and do not use it.
    if (type == "CONTOUR_TYPE_ABS") {
        limit = ValueAt(GetParam("CONTOUR_ABS", contourSystem), 0, kPercentSlopeUnit, 0);
    } else if (type == "CONTOUR_TYPE_REL") {
        limit = ValueAt(GetParam("CONTOUR_REL", contourSystem), 0, "U_PERCENT", 0);
    }
    grades.assign(n, 0.0);
    double weighted = 0;
    for (int i = 0; i < n; ++i) {
        // The magnitude is used, so a segment with negative steepness still gets a grade of 0 or
        // more from the up-and-down type.
        const double steep = std::fabs(ValueAt(segSteep, i, kPercentSlopeUnit, 0));
        // Stays 0 for a type that matches no branch, including the empty text of a system without
        // a type. For the relative type, a limit of 10 on a 6 % segment gives 0.6 %.
        double grade = 0;
        if (type == "CONTOUR_TYPE_UP_DOWN")
            grade = steep;
        else if (type == "CONTOUR_TYPE_ABS")
            grade = std::min(steep, limit);
        else if (type == "CONTOUR_TYPE_REL")
            grade = limit / 100 * steep;
        else if (type == "CONTOUR_TYPE_USE_MAN_REL_VAL")
            grade = ManagementRelativeGrade(segMan, i) / 100 * steep;
        // Rows cannot be steeper than the ground they run on: a relative value of 150 % on a 4 %
        // segment would give 6 and is held at 4.
        grades[i] = std::min(grade, steep);
        weighted += grades[i] * ValueAt(segHoriz, i, kLengthUnit, 0);
    }
    const double slopeSteep = ValueAt(GetParam("SLOPE_STEEP", slope), 0, kPercentSlopeUnit, 0);
    // Weighted by segment length: 100 ft at 2 % and 50 ft at 5 % over 150 ft average 3 %. A slope
    // without length takes its own steepness instead of dividing by zero.
    const double average = length > kZeroBelow ? weighted / length : slopeSteep;
    slopeGrade = std::min(slopeSteep, average);
}

int FnRowGrade(CAttr*, CSubObj* slope) {
    CAttr* segGrades = GetOutputParam("SEG_ROW_GRADE");
    CAttr* slopeGradeOut = GetOutputParam("SLOPE_ROW_GRADE");
    CAttr* relativeOut = GetOutputParam("SLOPE_RELATIVE_ROW_GRADE");
    CAttr* pointer = GetParam("CONTOUR_SYSTEM_PTR", slope);
    // Without a pointer the system stays null, which is treated as rows up and down the slope, so
    // each grade equals the segment's steepness.
    CSubObj* contourSystem = pointer ? pointer->GetObj(0) : nullptr;
    std::vector<double> grades;
    double slopeGrade = 0;
    SlopeRowGrades(contourSystem, slope, grades, slopeGrade);
    // Fetched only after SlopeRowGrades, which may have laid out the segments again; the indexes
    // then match the grades.
    CAttr* segSteep = GetParam("SEG_STEEP", slope);
    CAttr* segHoriz = GetParam("SEG_HORIZ", slope);
    int result = 0;
    if (slopeGradeOut) result |= slopeGradeOut->SetFloat(slopeGrade, 0, 0, kVariantInterval, kPercentSlopeUnit) > 0;
    double relativeSum = 0, lengthSum = 0;
    for (int i = 0; i < static_cast<int>(grades.size()); ++i) {
        const double steep = ValueAt(segSteep, i, kPercentSlopeUnit, 0);
        const double length = ValueAt(segHoriz, i, kLengthUnit, 0);
        // Sums the ratio of grade to steepness by length: 100 ft at 0.25 and 300 ft at 0.75 give
        // 250 / 400 = 0.625. A flat segment adds 0 here, yet its length still counts in the
        // divisor.
        relativeSum += length * (steep > kZeroBelow ? grades[i] / steep : 0);
        lengthSum += length;
    }
    // Stores all grades in one call, which needs the float attribute type; with no segments the
    // stored grades are left untouched.
    if (auto* floats = dynamic_cast<CFloat*>(segGrades); floats && !grades.empty())
        result |= floats->SetFloats(grades.data(), static_cast<int>(grades.size()), 0, kVariantInterval,
                                    kPercentSlopeUnit) > 0;
    if (relativeOut)
        result |= relativeOut->SetFloat(lengthSum > kZeroBelow ? relativeSum / lengthSum : 0, 0, 0, kVariantInterval,
                                        "U_FRACTION") > 0;
    // 1 when at least one of the stores returned a positive value, otherwise 0; negative returns
    // are not passed on.
    return result;
}
