// The distinct managements of a slope's segments: the first segment that uses each, in segment
// order, with the management of a layer taken from its merged management where the layer's
// rotation choice asks for the merge.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CSubObj;

/// The pointer that names a management layer's management: MERGE_MAN_PTR when the layer's
/// MAN_ROTATION_CHOICE is "NO_WITH_MERGE", else MAN_PTR; null when the slope has neither.
CAttr* SlopeLayerManPtr(CSubObj* slope, int layer);
/// The entry of the pointer for a layer number: the number itself, or the pointer's current
/// entry when the number is missing or lies outside its entries.
int SlopeLayerIndex(CAttr* pointer, int layer);
/// The indexes of the names that equal no earlier one (compared without regard to case), in order.
std::vector<int> FirstOfEachName(const std::vector<std::string>& names);
/// Fills segments with the first segment of each distinct management (names compared without
/// regard to case) and returns their count; a segment whose layer number is missing takes the
/// pointer's current entry.
int SlopeManRotationSegs(CSubObj* slope, std::vector<int>& segments);
/// The rotation builder's SLOPE_ROT_BUILD_MAN_PTR: the file names of the managements of the
/// slope's segments, each SEG_MAN text (compared without regard to case) once, in segment
/// order; the OR of the change flags.
int FnSlopeRotBuild(CAttr* trigger, CSubObj* builder);
