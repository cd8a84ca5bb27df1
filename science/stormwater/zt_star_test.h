// The STAR test of practices: the storm depth of a duration and a return period, the copy of a
// design prepared for a run of its own (with copies of the designs it includes), the apply that
// builds the test's storm and design copies, and the retained depths read from the copies.
// The curve-number runoff relations of the design storms live here too.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CSubObj;

/// The depth (in) of a storm of the duration (h, taken within 5 .. 1440 min) and the return
/// period (months): each table row's depth from its own coefficients, and between two rows
/// ln(depth) linear in ln(duration).
double StarTestStormDepth(double durationHours, double returnPeriodMonths);

/// The next free name of the form base#n among the open and stored files of the object's core.
std::string ZtNextFreeCopyName(CSubObj* anchor, const char* base);

/// Prepares a copied design for its own run: the initialisation type and the main design set,
/// every discharge number 0, and every design it includes copied under a fresh name (appended
/// to names), pointed at by its practice inputs and prepared in turn. Every store is followed
/// by the queueing of the stored parameter's readers.
void ZtPrepareCloneDesign(const std::string& initType, CSubObj* design, const std::string& mainDesign,
                          std::vector<std::string>& names);

/// Curve-number runoff (in) of a storm depth P (in) with the curve number and the initial
/// abstraction ratio: none at or below the initial abstraction; the no value for a curve
/// number not above 0.
double ZtCurveNumberRunoff(double depth, double curveNumber, double ratio);
/// The curve number that gives the runoff Qa (in, taken as 0 when below) from the depth P
/// under the ratio 0.2; the no value for a depth not above 0.
double ZtRunoffCurveNumber(double depth, double runoff);

void InterlockSTARTestApply(CAttr* attr, CSubObj* inputs);
int FnSTARTestOutputs(CAttr* trigger, CSubObj* outputs);
