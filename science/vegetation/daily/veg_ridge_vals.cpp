// Retardance class, roughness base and maximum vegetation ridge height of a segment.
#include "science/vegetation/daily/veg_ridge_vals.h"

#include <algorithm>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/vegetation/veg_retardance.h"
#include "science/vegetation/daily/veg_instance.h"

namespace {

/// A value of a parameter at the index in unit; 0 when missing or without a value.
double ValueAt(const char* name, CSubObj* object, int index, const char* unit) {
    CAttr* attr = object ? GetParam(name, object) : nullptr;
    if (!attr || index < 0 || index >= attr->GetCount()) return 0;
    const double value = attr->GetFloat(index, 0, kVariantInterval, unit);
    return value == kNoValueFloat ? 0 : value;
}

}  // namespace

bool VegRowSpacingValues(const std::string& rowSpacing, double nRet, double m, double& q, double& r) {
    struct Row {
        const char* name;
        double roughness, ridge;
    };
    // Both factors are fractions: with nRet 0.1 and m 2, NARROW_ROW_SPACING gives q = 0.05 and r =
    // 2, while WIDE_ROW_SPACING gives q = 0.0125 and r = 1. The match is exact and case-sensitive,
    // so an empty text matches no row.
    static const Row kRows[] = {{"NO_ROWS", 1, 0},
                                {"VERY_NARROW_ROW_SPACING", 0.75, 0.5},
                                {"NARROW_ROW_SPACING", 0.5, 1},
                                {"MODERATE_ROW_SPACING", 0.25, 0.75},
                                {"WIDE_ROW_SPACING", 0.125, 0.5},
                                {"RIDGE_ROW_SPACING", 0.0625, 0.25}};
    for (const Row& row : kRows) {
        if (rowSpacing != row.name) continue;
        q = row.roughness * nRet;
        r = row.ridge * m;
        return true;
    }
    q = r = 0;
    return false;
}

double VegRowRoughnessBase(double rowGrade, double steepness, double nRet, double q) {
    // The sign of the steepness is dropped. A grade of 1 on a steepness of 4 gives t = 0.5 and a
    // result halfway between nRet and q; a grade as steep as the segment, or steeper, gives t = 1
    // and so q.
    const double s = std::fabs(steepness);
    // A flat segment has no downslope direction: its rows count as on the contour.
    const double t = s > 0 ? std::clamp(std::sqrt(std::max(0.0, rowGrade) / s), 0.0, 1.0) : 0.0;
    return (1 - t) * (nRet - q) + q;
}

void CalcVegContourRidgeVals(CSubObj* slope, const CVegInstance& instance, int segment, double* retardClass,
                             double* nBase, double* ridgeMax) {
    // A yield of 3000 with slope 0.001 and intercept 1 gives class 4. The roughness lookup below
    // takes the class cut to a whole number, while the ridge height uses the uncut class, so 4.8
    // looks up 4 but scales the ridge by 4.8.
    const double cls = std::clamp(instance.yieldMass * instance.retardSlope + instance.retardYInt, 0.0, 7.0);
    const double nRet = VegRetardanceN(static_cast<int>(cls), slope);
    const double c = ValueAt("#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:"
                             "ERV_COEFF_VEG_RETARD_MAX_RIDGE_CONTOUR_COEFF",
                             slope, 0, "U_INCH");
    const double g = ValueAt("SEG_ROW_GRADE", slope, segment, "U_PERCENT_SLOPE");
    const double s = ValueAt("SEG_STEEP", slope, segment, "U_PERCENT_SLOPE");
    CSubObj* adjust = instance.vegetation ? GetParamPtr("VEG_ADJUST_RETARDANCE_PTR", instance.vegetation) : nullptr;
    const std::string rowSpacing = adjust ? GetParamStr("VEG_ADJUST_ROW_SPACING", adjust, 0) : std::string();
    double q = 0, r = 0;
    // The calculation goes on after the report: with q and r at 0 the ridge height is 0 and the
    // roughness base shrinks to (1 - t) * nRet.
    if (!VegRowSpacingValues(rowSpacing, nRet, cls * c, q, r))
        AppMessageBox("MB_UNRECOGNIZED_GENERAL", ("rowSpacingClass " + rowSpacing).c_str(),
                      "CalcVegContourRidgeVals()", MSG_ONCE_PER_ARGS, 0);
    // Each output is optional; a null pointer skips it.
    if (retardClass) *retardClass = cls;
    if (nBase) *nBase = VegRowRoughnessBase(g, s, nRet, q);
    if (ridgeMax) *ridgeMax = r;
}
