// Objectives, goals and the input side of a design's objective results: the stored practices a
// goal scores, the goal's option scores and forbidden practices, the objective of each main
// design of a site, the parent objective of a design's results object with a copy of its goals,
// and the checks of the two integer score inputs.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CSubObj;

/// The folder of the stored practices.
inline constexpr const char* kZtPracticeFolder = "zt-rrat-scms";
/// Open flags of a practice file: an open one is reused, a missing one opens nothing quietly.
inline constexpr int kZtOpenStoredFile = 3;

/// The text after the first backslash of a stored name (the whole text when it has none).
std::string ZtShortName(const std::string& storedName);
/// The label of a practice option: the practice's short name, with ":" and the option name
/// when that is neither empty nor two blanks.
std::string ZtOptionLabel(const std::string& practice, const std::string& option);
/// A goal weight that forbids a practice: -99 within 0.01 %.
bool ZtForbiddingWeight(double weight);
/// The score at a goal's minimum area: the minimum score, or the portion (a fraction) of the
/// goal's full score (4 for the base 99, else the base); 0 for another way of getting it.
double ZtScoreAtMinArea(const std::string& how, int base, double minScore, double portion);

/// Every practice stored in the open database's practice folder, opened once each (or none
/// where its file does not open), with its short name; "default" and repeats are skipped.
/// Nothing without a database or a core.
void ZtOpenAllStoredPractices(CSubObj* anchor, std::vector<CSubObj*>& practices, std::vector<std::string>& names);

/// Brings a count to n entries under the engine update lock (its dimensioned attributes
/// follow), numbered 1 .. n when asked; 1 when the size changed, ored with the numbering.
int ZtSizeCount(CAttr* count, int n, bool numbered);
/// Stores a text at an index unless it holds it; the store's result, 0 for no change.
int ZtStoreText(CAttr* attr, const std::string& text, int index);
/// Stores a number at an index of an output in the unit; the store's result.
int ZtStoreNumber(CAttr* attr, double value, int index, const char* unit);

int FnZTGoalSCMScore(CAttr* trigger, CSubObj* goal);
int FnZTSiteDesignCompObjectiveObjPtr(CAttr* trigger, CSubObj* site);
int FnZTObjectiveParentPtr(CAttr* trigger, CSubObj* results);
int FnZTObjectiveInputVals(CAttr* trigger, CSubObj* results);
int ValidateZtInfilObjectiveGoalScoreInt(CAttr* attr, const char* text, int index, int flags);
int ValidateZtInfilGoalCharScoreInt(CAttr* attr, const char* text, int index, int flags);
