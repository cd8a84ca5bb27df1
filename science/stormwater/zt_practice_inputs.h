// The general inputs of a practice by its type: which inputs apply, the defaults of those that
// newly apply (only where a value is missing), no value for those that do not, the user's right
// to edit each; the vegetation and infiltration-depth inputs; and the composite characteristics
// that practices and goals are scored on.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CSubObj;

/// Appends the 21 composite characteristic keys, each replaced by its title.
void ZtCompCharacteristicTitles(std::vector<std::string>& list);

int FnZTInfilPracGeneralInputs(CAttr* trigger, CSubObj* practice);
int FnZTInfilPracVegInputs(CAttr* trigger, CSubObj* practice);
int FnZTInfilPracAffectInfilDepth(CAttr* trigger, CSubObj* practice);
int FnZTPractChar(CAttr* trigger, CSubObj* characteristics);
int FnZTGoalChar(CAttr* trigger, CSubObj* goal);
