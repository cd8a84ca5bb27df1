// The segments of a slope profile: the reconciliation that keeps the three layer families and
// the slope totals consistent after an edit, and the build that merges the families' breaks
// (and the flow paths') into segments, or binds the user's own segments to the layers.
#pragma once

class CAttr;
class CSubObj;

/// The nine segment parameters that a build writes, in the order the build takes them.
struct SegmentParams {
    CAttr* segment = nullptr;    ///< SEGMENT, the segment dimension
    CAttr* man = nullptr;        ///< SEG_MAN
    CAttr* soil = nullptr;       ///< SEG_SOIL
    CAttr* steep = nullptr;      ///< SEG_STEEP
    CAttr* horiz = nullptr;      ///< SEG_HORIZ
    CAttr* vert = nullptr;       ///< SEG_VERT
    CAttr* hypot = nullptr;      ///< SEG_HYPOT
    CAttr* manLayer = nullptr;   ///< SEG_MAN_LAYER, 0-based
    CAttr* soilLayer = nullptr;  ///< SEG_SOIL_LAYER, 0-based
};

/// The segment parameters of a slope, looked up without recording them as inputs.
SegmentParams SlopeSegmentParams(CSubObj* slope);

/// Builds the segments by the slope approach: from the layer breaks and flow paths (the
/// profile reconciled first, once, when a family's total is more than 0.1 ft from SLOPE_HORIZ),
/// or the user's segments bound to layers by number or name. 1 when the number of segments
/// changed, else the OR of the changed results; 0 for an approach that builds nothing.
int SlopeBuildSegments(CSubObj* slope, const SegmentParams& params);
/// The segments built from the layers, as the piece-based approach builds them, whatever the
/// slope's approach: for a slope whose segments lead but were never stored.
int SlopeBuildSegmentsFromLayers(CSubObj* slope);

/// Brings the layer families, the slope totals, the flow paths and the segments in line after
/// an edit of trigger (none stands for TOPO_HORIZ), asking how a length change applies where
/// the user has not said.
void SlopeSegmentLayers(CSubObj* slope, CAttr* trigger);

/// FN_SEG_FROM_PIECE: SlopeBuildSegments on the running function's outputs, then the check of
/// the segments' roll materials against their steepness, its message shown.
int FnSegFromPiece(CAttr* trigger, CSubObj* slope);

/// The roll-material check a higher area installs: 1 when every segment's material holds on its
/// steepness.
using SegRollMaterialCheck = int (*)(CAttr* managements, CAttr* steepness, CAttr* lengths, bool show);
void SegmentsSetRollMaterialCheck(SegRollMaterialCheck check);

/// INTERLOCK_SLOPE_PIECES: reconciles the edited slope, or every slope that a worksheet or
/// plan shows through WORK_ALT_SLOPE_PTR; nothing when a calculation's outputs reach it.
void InterlockSlopePieces(CAttr* attr, CSubObj* owner);

/// True while a segment build reconciles the profile: the reconciliation then leaves the
/// segments to that build.
bool SegmentBuildReconciling();
