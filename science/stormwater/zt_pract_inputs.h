// The practice inputs of a treatment area (ZT_INFIL_PRACT_LAYER_INPUTS_OBJ): the pointer that
// holds them, the design list they are indexed against, and their area index; and the digit
// of a score choice.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The pointer parameter that holds the inputs: an element's ZT_RRAT_ELEM_INPUT_OBJ_PTR, else
/// the design's non-standard inputs or its per-area inputs. Recorded as the inputs' holding
/// parameter when none is.
CAttr* ZtPractInputsPtrAttr(CSubObj* inputs);
/// The design parameter the inputs are indexed against (recorded and bound as above).
CAttr* ZtPractInputsListAttr(CSubObj* inputs);
/// True for the design's non-standard element inputs.
bool ZtIsNonStandardElementInputs(CSubObj* inputs);
/// The position of practice inputs in their list (for area i: i), of any other object among
/// its holding parameter's entries; -1 outside the entries.
int ZtPractInputsIndex(CSubObj* object);

/// The treatment area that practice inputs belong to, with its practice's unit type.
struct ZtInputsArea {
    CSubObj* design = nullptr;
    int index = -1;
    bool nonStandard = false;
    bool listed = false;  ///< held by the design's per-area practice-inputs list
    CSubObj* practice = nullptr;  ///< the area's practice; null unless listed
    std::string unitType;         ///< its ZT_INFIL_PRACT_UNIT_TYPE choice, read recorded
};
/// The area of the inputs. Every object is looked up afresh from the inputs, so it is never
/// held across a calculation that may remove it.
ZtInputsArea ZtAreaOfInputs(CSubObj* inputs);

/// 0 to 4 for "ZT_INFIL_COMP_SCORE_0" to "ZT_INFIL_COMP_SCORE_4"; 0 for any other text.
int ZtScoreChoiceDigit(const std::string& choice);
