// The user's own edits of a slope's segments: the segment geometry, the slope totals, the
// layers and the flow paths follow an edit of a segment (the interlocks of the segment
// parameters and of their layer numbers), and the lengths of the soil and management layers
// along the surface of the slope, calculated and edited.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The soil and management layers follow the segments: runs of one name merged into layers
/// (piece-based approach), else each segment bound to a layer of its name in the layer lists,
/// a name found nowhere appended.
void SegLayersFromSegments(CSubObj* slope, CAttr* segHoriz);
/// The flow paths follow the segments: the flow paths the segments name (when editedName is
/// SEG_FLOW_PATH_PTR) and the topographic ones stored, then every segment bottom matched to a
/// flow path within 0.1 ft or given none.
void SegFlowPathsSync(CSubObj* slope, const std::string& editedName, CAttr* segHoriz);

/// FN_INTERLOCK_SEGMENT: after an edit of a segment, every segment's drop and other length
/// from its steepness and the kept length (the edited one, else what is on screen and the
/// length edited last), the slope totals, the topography (by segment), layers and flow paths.
void InterlockSegment(CAttr* edited, CSubObj* owner);
/// FN_INTERLOCK_SEG_LAYERS: the edited segment takes the management and soil of its layer
/// numbers; a number beyond the layers is set back to the layer of the segment's own name.
void InterlockSegLayers(CAttr* edited, CSubObj* owner);

/// FN_SOIL_LENGTH_ALONG_SLOPE: the surface length of each soil layer, summed over its segments.
int FnSoilLengthAlongSlope(CAttr* trigger, CSubObj* slope);
/// FN_MAN_LENGTH_ALONG_SLOPE: the same for the management layers.
int FnManLengthAlongSlope(CAttr* trigger, CSubObj* slope);
/// INTERLOCK_SOIL_LENGTH_ALONG_SLOPE: the edited surface length becomes the layer's horizontal
/// length (the part in each segment by that segment's steepness), reconciled as a SOIL_HORIZ edit.
void InterlockSoilLengthAlongSlope(CAttr* edited, CSubObj* owner);
/// INTERLOCK_MAN_LENGTH_ALONG_SLOPE: the same for MAN_HORIZ.
void InterlockManLengthAlongSlope(CAttr* edited, CSubObj* owner);

/// FN_INTERLOCK_SLOPE_ROT_BUILD_SAVE_COMBINED_MAN_TRIGGER: offers the management that
/// MAN_BASE_PTR names for saving under a new name.
void InterlockSlopeRotBuildSaveCombinedManTrigger(CAttr* edited, CSubObj* owner);
