// The general inputs of a practice by its type: which inputs apply, the defaults of those that
// newly apply (only where a value is missing), no value for those that do not, the user's right
// to edit each; the vegetation and infiltration-depth inputs; the practice's layers with the
// checks of their depths and of the one drain and one impervious bottom; and the composite
// characteristics that practices and goals are scored on.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CSubObj;

/// The practice types as the rules group them (SURF_AND_SUB_W_SPREAD with SURF_AND_SUB).
enum class ZtPractKind { JustSurf, SurfAndSub, JustSub, VolUse, VolTreat, Include };
/// The type of a practice, read with the recording look-up; a text the listing does not hold
/// counts as the default SURF_AND_SUB.
ZtPractKind ZtPracticeKind(CSubObj* practice);
/// True for the types without layers: VOL_USE, VOL_TREAT and INCLUDE.
inline bool ZtIsVolumeKind(ZtPractKind kind) {
    return kind == ZtPractKind::VolUse || kind == ZtPractKind::VolTreat || kind == ZtPractKind::Include;
}

/// Appends the 21 composite characteristic keys, each replaced by its title.
void ZtCompCharacteristicTitles(std::vector<std::string>& list);

int FnZTInfilPracGeneralInputs(CAttr* trigger, CSubObj* practice);
int FnZTInfilPracVegInputs(CAttr* trigger, CSubObj* practice);
int FnZTInfilPracAffectInfilDepth(CAttr* trigger, CSubObj* practice);
int FnZTInfilPracLayerInputs(CAttr* trigger, CSubObj* practice);
/// A layer depth of a practice: refuses a design depth outside the layer's minimum and maximum
/// and a maximum below the minimum (or a minimum above the maximum); a new maximum below the
/// design depth or a new minimum above it moves the design depth to it. A value outside the
/// parameter's catalog limits is left to the range check, which refuses it: nothing moves.
int ValidateZtInfilPractLayerDepth(CAttr* attr, const char* text, int index, int flags);
/// One layer with a drain, one with an impervious bottom: the user's newly checked layer keeps
/// its flag, the others lose theirs, with one notice.
void InterlockZTInfilPractBOOLLayerCheck(CAttr* attr, CSubObj* owner);
/// The same for a per-layer number above nothing; bound by no parameter.
void InterlockZTInfilPractFltLayerCheck(CAttr* attr, CSubObj* owner);
int FnZTPractChar(CAttr* trigger, CSubObj* characteristics);
int FnZTGoalChar(CAttr* trigger, CSubObj* goal);
