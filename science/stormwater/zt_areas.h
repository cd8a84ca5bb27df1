// Treatment-area bookkeeping of a design: the list of changed area indices ("_0_3_"; empty
// means every area), the check of the discharge chains between areas, and the interlock that
// marks an area whose practice changed.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// True for an index below 0, an empty list, or a list that holds "_index_"; the read of the
/// list is recorded as an input of the running function.
bool ZtAreaIndexChanged(int index, CSubObj* design);
/// Adds the index to the design's list (an empty list first becomes "_"); a new entry is
/// stored and its readers queued. Nothing for an index below 0 or one already listed.
void ZtMarkAreaIndexChanged(int index, CSubObj* design);
/// True when following the 1-based discharge numbers (0 or -1: discharges nowhere) from every
/// area ends at an area that discharges nowhere; false for a cycle and for a number outside
/// 1..count.
bool ZtAreaDischargeChainsValid(int count, const std::vector<int>& numbers);

/// Interlock of ZT_INFIL_AREA_PRACT_OBJ_PTR: marks the attribute's current index changed.
void InterlockZTInfilAreaPractObj(CAttr* attr, CSubObj* owner);
