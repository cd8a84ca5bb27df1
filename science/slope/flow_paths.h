// The flow paths of a slope: the places along the profile where runoff leaves a section, kept
// as one list of positions, kind bits and flow-path names in step with the topography (low
// points, the top and the bottom), with a hydraulic-element system that spaces flow paths
// evenly, and with the user's own edits of the list.
#pragma once
#include <string>

#include "science/slope/man_breaks.h"

class CAttr;
class CSubObj;

/// Kind bits of a flow path.
enum FlowPathKind : int {
    FLOW_PATH_USER = 1,       ///< placed by the user
    FLOW_PATH_SYSTEM = 2,     ///< placed by the hydraulic-element system
    FLOW_PATH_LOW_POINT = 4,  ///< a downhill layer followed by an uphill layer
    FLOW_PATH_TOP = 8,        ///< the top of a slope that does not fall away from it
    FLOW_PATH_BOTTOM = 16,    ///< the bottom of the slope
};

/// The flow-path list, ordered from the top: positions (feet from the top), FlowPathKind bits
/// and flow-path object names, in the same three parallel arrays as the break list.
using FlowPathList = ManBreakList;

/// The stored list: positions from FLOW_PATH_BREAK, kinds from FLOW_PATH_TYPE and names from
/// the parameter namesParam (FLOW_PATH_HOLD_PTR or HYD_ELEM_FLOW_PATH_PTR); a missing name
/// reads as empty.
FlowPathList FlowPathsRead(CSubObj* slope, const char* namesParam);
/// Stores the list in the six parameters: NUM_FLOW_PATHS and FLOW_PATH_BREAK resized under the
/// engine update lock when their length differs (NUM_FLOW_PATHS labelled from 1), then the
/// positions in FLOW_PATH_BREAK and FLOW_PATH_HORIZ, the kinds in FLOW_PATH_TYPE and the names
/// in FLOW_PATH_HOLD_PTR and HYD_ELEM_FLOW_PATH_PTR; each that changed queues its readers.
/// 1 when anything changed; nothing for an empty list.
int FlowPathsStore(CSubObj* slope, const FlowPathList& list);

/// The name a new flow path gets: the catalog default of HYD_ELEM_FLOW_PATH_PTR.
std::string FlowPathDefaultName();
/// Whether the text of HYD_ELEM_SYSTEM_PTR names no system: "#ENTRY_NONE" or the no-system
/// entry of the system table, in either spelling ("none" or "(none)", with or without a
/// leading backslash), in any case.
bool HydSystemTextIsNone(const std::string& text);
/// Whether the slope's HYD_ELEM_SYSTEM_PTR names a system in use: neither custom nor none.
bool HydSystemInUse(CSubObj* slope);

/// Adds the topographic flow paths to the list (low points, the top of a slope that does not
/// fall from it, the bottom of one that does not rise at it), drops entries off the slope and
/// merges entries within 0.1 ft. The list is never left empty; its length.
int FlowPathsCollect(CSubObj* slope, FlowPathList& list);
/// Collects the topographic flow paths (after emptying the list when the trigger is
/// HYD_ELEM_SYSTEM_PTR and the slope's system is not custom), then, unless forced or the slope
/// has no system, adds the system's evenly spaced flow paths. The list's length.
int FlowPathsFromSystem(const std::string& trigger, CSubObj* slope, FlowPathList& list, bool forced);
/// Rebuilds the stored list: the stored one without its system paths, passed through
/// FlowPathsFromSystem, and stored again. 1 when anything changed.
int FlowPathsRebuild(CSubObj* slope);
/// Checks the stored list against the topography and the system without changing it: 1 when
/// consistent; else "MB_BAD_HYD_ELEMENT_VALUES" and 0.
int FlowPathBreaksCheck(CSubObj* slope);

/// Interlock of HYD_ELEM_SYSTEM_PTR, NUM_FLOW_PATHS, HYD_ELEM_FLOW_PATH_PTR and FLOW_PATH_HORIZ
/// under the piece-based and by-cell approaches: the user's edit of a name, a row inserted or
/// removed, or a moved position is taken into the list (after asking, when a system is in
/// use, whether the system may go), and the list is stored.
void FnInterlockFlowPaths(CAttr* trigger, CSubObj* slope);
/// Validation of FLOW_PATH_HORIZ: a position beyond the slope length sets the entry to the
/// length with a message and refuses the text.
int ValidateFlowPathHoriz(CAttr* attr, const char* text, int index, int flags);
