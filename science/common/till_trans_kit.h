// The soil one tillage pass moves across a boundary, shared by the segment form of a slope and
// the combination form of a cell: the translocation coefficients of an operation, the mass of
// one pass against the row grade and steepness, and a management's operations placed on the
// days from its first operation.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

class CSubObj;

/// The translocation coefficients of a surface-disturbing process: alpha in kg per metre, beta
/// in kg per metre and percent of slope, and the direction text of the passes.
struct TillTransCoeffs {
    double forwardAlpha = 0, rightAlpha = 0, forwardBeta = 0, rightBeta = 0;
    std::string direction;
};

/// Kg per metre that one operation moves across a segment of row grade c and steepness
/// magnitude d (percent): theta = asin(c / d) with c / d clamped to [-1, 1] (0 for d not above
/// kZeroBelow), the forward pass, the reverse pass at theta + pi, or their mean for two-way
/// tillage; 0 for a direction outside the three.
double TillTransOfPass(const TillTransCoeffs& k, double rowGrade, double steep);
/// The coefficients of the operation's last "OP_PROCESS_DISTURB_SURF" process; false when it
/// has none (the operation moves nothing).
bool OpTillTransCoeffs(CSubObj* operation, TillTransCoeffs& coeffs);

/// A management's disturbing operations: each one's day offset from the first operation and
/// its coefficients, in date order (operations without a disturbing process left out).
struct TillTransOps {
    std::vector<std::pair<int, TillTransCoeffs>> ops;
};
/// The operations of the management (null: none), read through the recording look-ups.
TillTransOps ReadTillTransOps(CSubObj* management);
/// The kg per metre of each operation day offset under the row grade and steepness magnitude
/// (percent): the passes of one day added, offsets in order.
std::map<int, double> TillTransDayTotals(const TillTransOps& ops, double rowGrade, double steep);
