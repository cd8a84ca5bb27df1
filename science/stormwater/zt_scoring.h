// The scoring of a design against its objective: the ranking of the practice options the
// objective's goals allow, with their base and adjusted scores and costs, and the design's own
// score per goal, totals, portion and total annual cost.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The net score of a goal for the area Ag serving it: 0 without area or below the minimum
/// area mn, the full score (4 for the base 99, else the base) above the maximum mx or when mx
/// is not above mn, else the interpolation from the score s0 at mn to the full score at mx.
double ZtNetGoalScore(double area, int base, double minArea, double maxArea, double scoreAtMin);
/// The score a goal still misses: base - net, or 4 - net for the base 99 once anything nets.
double ZtMissingGoalScore(int base, double net);

/// The costs of one practice option (dollars, per ft2, per ft3, per year; -1 where not given).
struct ZtOptionCosts {
    double installFixed = 0, installArea = 0, installVol = 0;
    double maintainFixed = 0, maintainArea = 0, maintainVol = 0, maintainPerInstall = 0, life = 0;
};
/// The costs of the option at index j of a practice's characteristics (0 for a missing
/// parameter; a read past the last option gives the no value).
ZtOptionCosts ZtReadOptionCosts(CSubObj* practice, int option);
/// The annual costs with the install share over the life: M + I / L where both are usable.
ZtOptionCosts ZtAnnualCosts(const ZtOptionCosts& costs);
/// What one treatment area adds to a design's total annual cost a (-1 for nothing yet), with
/// its area (ft2) and volume (ft3).
double ZtAddAnnualCost(double total, const ZtOptionCosts& costs, double area, double volume);

int FnZTObjectiveTotalScores(CAttr* trigger, CSubObj* results);
int FnZTObjectiveCalcValues(CAttr* trigger, CSubObj* results);
