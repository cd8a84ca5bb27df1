// A change of a profile's length: asking the user how it is applied (kept slope length or
// changed, all layers scaled or the bottom one), and spreading a length difference over the
// layers of one family in the order of its edit history.
#pragma once
#include <string>

#include "science/slope/slope_state.h"

class CAttr;
class CSubObj;

/// The slope's three settings of a length change.
struct LengthChangeSettings {
    CAttr* dealWith = nullptr;  ///< SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE
    CAttr* scales = nullptr;    ///< SLOPE_HOW_LENGTH_CHANGE_SCALES
    CAttr* marker = nullptr;    ///< SLOPE_CHANGE_CHECK_MESSAGE_PARAM: the parameter last handled
};
/// The settings of a slope, looked up without recording them as inputs.
LengthChangeSettings SlopeLengthChangeSettings(CSubObj* slope);

/// How the change is applied: 1 to change the slope length (0 keeps it), 1 to scale all
/// layers of the other families (0 fits them at the bottom).
struct LengthChangeFlags {
    int changeLength = 1;
    int scaleAll = 1;
};

/// The flags as the settings stand: an unset setting changes the length and scales all layers.
LengthChangeFlags SlopeLengthChangeFlags(const LengthChangeSettings& settings);

/// When the slope length and a family's total differ by more than 0.1 ft and the change of
/// the parameter named trigger was not handled yet: asks "MB_SLOPE_CHANGE_SLOPE_LENGTH" while
/// the length setting is unset and, with askScaling, "MB_SLOPE_CHANGE_SCALES" while the
/// scaling setting is unset; stores the answers, sets the flags from the settings and marks
/// the trigger handled. Unanswered questions change the length and scale all layers.
void SlopeLengthChangeCheck(const LengthChangeSettings& settings, LengthChangeFlags& flags,
                            double slopeLength, double familyTotal, const std::string& trigger,
                            bool askScaling);

/// Spreads change (feet) over the family's lengths, the layer of lowest priority first: the
/// layer later on the slope, less recently edited, or the preferred one (a preferred index
/// beyond the last layer stands for the first; a negative one for none). Each layer takes
/// it once; a layer never shrinks below 1 ft ("MB_PIECE_TOO_SHORT"). The part not placed is
/// left in change; the OR of the changed results.
int LayersSpreadLengthChange(CAttr* lengths, const LayerEditHistory& history, double& change, int preferred);
