// The soil one tillage pass moves: the coefficients of an operation's disturbing process, the
// mass of one pass against the row grade and steepness, and a management's day totals.
#include "science/common/till_trans_kit.h"

#include <algorithm>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/common/constants.h"
#include "science/common/values.h"

namespace {

// Works out the soil moved by tillage from an operation's coefficients and the slope's geometry.
// ReadTillTransOps walks a management's operations and keeps those for which OpTillTransCoeffs
// finds a disturbing process. TillTransDayTotals then applies TillTransOfPass to each kept
// operation, so one reading can serve several grades and steepnesses.
constexpr const char* kDisturbSurf = "OP_PROCESS_DISTURB_SURF";
constexpr const char* kForward = "OP_DIST_SURF_TILL_TRANS_DIRECTION_1_WAY_FORWARD";
constexpr const char* kReverse = "OP_DIST_SURF_TILL_TRANS_DIRECTION_1_WAY_REVERSE";
constexpr const char* kTwoWay = "OP_DIST_SURF_TILL_TRANS_DIRECTION_2_WAY";
constexpr double kPi = 3.14159265358979;

}  // namespace

double TillTransOfPass(const TillTransCoeffs& k, double rowGrade, double steep) {
    // The clamp keeps asin defined when the row grade exceeds the steepness. A grade of 3 on a
    // steepness of 6 gives asin(0.5), 30 degrees.
    const double theta = steep > kZeroBelow ? std::asin(std::clamp(rowGrade / steep, -1.0, 1.0)) : 0.0;
    // Turning the angle by pi flips the sign of s and c but not of their squares: the alpha terms
    // change sign and the beta terms stay.
    auto pass = [&](double angle) {
        const double s = std::sin(angle), c = std::cos(angle);
        return k.forwardBeta * steep * s * s + k.forwardAlpha * s + k.rightAlpha * c + k.rightBeta * steep * c * c;
    };
    if (k.direction == kForward) return pass(theta);
    if (k.direction == kReverse) return pass(theta + kPi);
    // The alpha terms cancel in this mean. With steep 6, theta 30 degrees, forwardBeta 2 and
    // rightBeta 4 it is 6 * (2 * 0.25 + 4 * 0.75) = 21.
    if (k.direction == kTwoWay) return (pass(theta) + pass(theta + kPi)) / 2;
    return 0;
}

bool OpTillTransCoeffs(CSubObj* operation, TillTransCoeffs& coeffs) {
    CAttr* processes = operation ? GetParam("OP_PROCESS_PTR", operation) : nullptr;
    CSubObj* process = nullptr;
    // The loop runs to the end so that a later match replaces an earlier one; a matching row with
    // a null object leaves the earlier process in place.
    for (int j = 0, n = processes ? processes->GetCount() : 0; j < n; ++j)
        if (processes->GetStr(j) == kDisturbSurf)
            if (CSubObj* found = processes->GetObj(j)) process = found;
    if (!process) return false;
    coeffs.forwardAlpha = ValueAt(GetParam("OP_DIST_SURF_TILL_TRANS_FORWARD_ALPHA", process), 0, "U_KG_P_M", 0);
    coeffs.rightAlpha = ValueAt(GetParam("OP_DIST_SURF_TILL_TRANS_RIGHT_ALPHA", process), 0, "U_KG_P_M", 0);
    coeffs.forwardBeta = ValueAt(GetParam("OP_DIST_SURF_TILL_TRANS_FORWARD_BETA", process), 0, "U_KG_P_M_P_PERCENT", 0);
    coeffs.rightBeta = ValueAt(GetParam("OP_DIST_SURF_TILL_TRANS_RIGHT_BETA", process), 0, "U_KG_P_M_P_PERCENT", 0);
    CAttr* direction = GetParam("OP_DIST_SURF_TILL_TRANS_DIRECTION", process);
    coeffs.direction = direction && direction->GetCount() > 0 ? direction->GetStr(0) : std::string();
    return true;
}

TillTransOps ReadTillTransOps(CSubObj* management) {
    TillTransOps result;
    CAttr* dates = management ? GetParam("OP_DATE", management) : nullptr;
    CAttr* operations = management ? GetParam("OP_PTR", management) : nullptr;
    // Dates and operations pair by row, so rows beyond the shorter list are ignored.
    const int count = dates && operations ? std::min(dates->GetCount(), operations->GetCount()) : 0;
    if (count == 0) return result;
    // Offsets count from row 0 even when that operation disturbs nothing and is left out of the
    // result.
    const int first = dates->GetIntAt(0, 0);
    for (int i = 0; i < count; ++i) {
        TillTransCoeffs coeffs;
        if (OpTillTransCoeffs(operations->GetObj(i), coeffs))
            result.ops.emplace_back(dates->GetIntAt(i, 0) - first, std::move(coeffs));
    }
    return result;
}

std::map<int, double> TillTransDayTotals(const TillTransOps& ops, double rowGrade, double steep) {
    std::map<int, double> totals;
    // A date before row 0's has a negative offset and is skipped. Two passes of 21 and 4 on one
    // offset total 25, since a new map entry starts at 0.
    for (const auto& [offset, coeffs] : ops.ops)
        if (offset >= 0) totals[offset] += TillTransOfPass(coeffs, rowGrade, steep);
    return totals;
}
