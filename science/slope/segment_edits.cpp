// The interlocks of the user's segment edits: the geometry of every segment from its steepness
// and the length kept, the slope totals, the topography of a slope described by segment, the
// soil and management layers bound to the segments by name, the flow paths at segment bottoms,
// the input-segment row of an edited segment, the layer numbers of a segment, and the offer to
// save the rotation builder's base management.
#include "science/slope/segment_edits.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/management/operation.h"
#include "science/slope/flow_paths.h"
#include "science/slope/profile_geometry.h"
#include "science/slope/segments.h"
#include "science/common/slope_params.h"
#include "science/slope/slope_state.h"
#include "science/common/input_segs.h"
#include "science/common/values.h"
#include "science/common/constants.h"

namespace {

constexpr const char* kBySegment = "SLOPE_APPROACH_BY_SEGMENT";
constexpr const char* kPieceBased = "SLOPE_APPROACH_LINEAR_PIECE_BASED";
constexpr const char* kNone = "#ENTRY_NONE";
/// The flow-path kind of a flow path that a segment names: the user's own.
constexpr int kUserFlowPath = 1;
/// SaveAsLogged: references to the old name follow the new one, and the old record goes.
constexpr int kSaveAsMoving = 0x11;

double Feet(CAttr* attr, int i, int variant = kVariantInterval) {
    return attr->GetFloat(i, 0, variant, kLengthUnit);
}

/// Stores an interval value (never one that is not finite), kept with the slope; 1 when it changed.
int PutFloat(CAttr* attr, int i, double value, const char* unit) {
    if (!attr || !std::isfinite(value)) return 0;
    KeepAsInput(attr);
    return attr->SetFloat(value, i, 0, kVariantInterval, unit) > 0 ? 1 : 0;
}

/// Stores a text that differs, kept with the slope; 1 when it changed.
int PutText(CAttr* attr, int i, const std::string& text) {
    if (!attr || attr->GetStr(i) == text) return 0;
    KeepAsInput(attr);
    return attr->SetStr(text.c_str(), i, 0, kVariantInterval, nullptr) > 0 ? 1 : 0;
}

/// Resizes a layer dimension (under the engine update lock) and labels it from 0 or 1.
int ResizeLayers(CAttr* layers, int count, bool fromZero) {
    if (!layers) return 0;
    int result = 0;
    if (layers->GetSize() != count) {
        CEngineUpdateLock lock(layers->CoreEngine());
        layers->SetDimSize(count);
        result = 1;
    }
    KeepAsInput(layers);
    if (fromZero)
        FnIndexFromZero(layers);
    else
        FnIndexFromOne(layers);
    return result;
}

void AnnounceIf(CAttr* attr, int changed) {
    if (changed) AnnounceChange(attr);
}

std::string Approach(CSubObj* slope) {
    return ChoiceOrDefault(UnrecordedParam(slope, "SLOPE_APPROACH"));
}

/// The slope of an interlock's edited attribute; null for any other owner.
CSubObj* EditedSlope(CAttr* edited, CSubObj* owner) {
    CSubObj* object = owner ? owner : edited ? edited->GetOwnerObj() : nullptr;
    return CSubObj::IsType(object, "SLOPE") ? object : nullptr;
}

/// The number of segments every segment parameter holds.
int SegmentCount(const SegmentParams& p) {
    int n = p.segment ? p.segment->GetSize() : 0;
    for (CAttr* attr : {p.man, p.soil, p.steep, p.horiz, p.vert, p.hypot, p.manLayer, p.soilLayer})
        n = attr ? std::min(n, attr->GetCount()) : 0;
    return n;
}

/// The 0-based layer number of a segment; -1 for none or a number that is no whole number.
int LayerNumber(CAttr* layers, int s) {
    const double value = layers->GetFloat(s, 0, kVariantInterval, nullptr);
    return value == kNoValueFloat || !(value >= 0 && value < 1e6) ? -1 : static_cast<int>(value);
}

/// Which length of the segments an edit keeps: the one edited, else the surface lengths when
/// only they are on screen, or both are and the surface length was edited last.
bool KeepsSurfaceLengths(const std::string& edited, const SegmentParams& p) {
    SlopeState& state = SlopeState::Get();
    if (edited == "SEG_HORIZ" || edited == "SEG_HYPOT") {
        state.SetSegLengthEdited(edited);
        return edited == "SEG_HYPOT";
    }
    const bool horizShown = p.horiz->IsShown(), hypotShown = p.hypot->IsShown();
    if (hypotShown && !horizShown) return true;
    return hypotShown && horizShown && state.SegLengthEdited() == "SEG_HYPOT";
}

/// Every segment's drop and other length from its steepness and the kept length.
void SegmentGeometry(const SegmentParams& p, int n, bool surfaceKept, int& changed) {
    for (int i = 0; i < n; ++i) {
        if (surfaceKept) {
            changed |= GeoVertFromHypotSteep(p.vert, p.hypot, p.steep, i);
            changed |= GeoHorizFromHypotSteep(p.horiz, p.hypot, p.steep, i);
        } else {
            changed |= GeoVertFromSteepHoriz(p.vert, p.steep, p.horiz, i);
            changed |= GeoHypotFromSteepHoriz(p.hypot, p.steep, p.horiz, i);
        }
    }
}

/// The slope totals from the last segment's cumulative lengths; the mean steepness their ratio.
void SlopeTotalsFromSegments(CSubObj* slope, const SegmentParams& p, int n) {
    if (n == 0) return;
    const double horiz = Feet(p.horiz, n - 1, kVariantCumulative);
    const double vert = Feet(p.vert, n - 1, kVariantCumulative);
    const double hypot = Feet(p.hypot, n - 1, kVariantCumulative);
    CAttr* slopeHoriz = UnrecordedParam(slope, "SLOPE_HORIZ");
    CAttr* slopeVert = UnrecordedParam(slope, "SLOPE_VERT");
    CAttr* slopeHypot = UnrecordedParam(slope, "SLOPE_HYPOT");
    CAttr* slopeSteep = UnrecordedParam(slope, "SLOPE_STEEP");
    AnnounceIf(slopeHoriz, PutFloat(slopeHoriz, 0, horiz, kLengthUnit));
    AnnounceIf(slopeVert, PutFloat(slopeVert, 0, vert, kLengthUnit));
    AnnounceIf(slopeHypot, PutFloat(slopeHypot, 0, hypot, kLengthUnit));
    if (horiz > kZeroBelow) AnnounceIf(slopeSteep, PutFloat(slopeSteep, 0, vert / horiz, kGradeUnit));
}

/// By segment the topography is the segments, one layer each.
void TopographyFromSegments(CSubObj* slope, const SegmentParams& p, int n) {
    CAttr* layers = UnrecordedParam(slope, "TOPO_LAYER");
    CAttr* horiz = UnrecordedParam(slope, "TOPO_HORIZ");
    CAttr* vert = UnrecordedParam(slope, "TOPO_VERT");
    CAttr* steep = UnrecordedParam(slope, "TOPO_STEEP");
    CAttr* hypot = UnrecordedParam(slope, "TOPO_HYPOT");
    if (!layers || !horiz || !vert || !steep || !hypot || n == 0) return;
    const int resized = ResizeLayers(layers, n, false);
    int changed[4] = {resized, resized, resized, resized};
    for (int i = 0; i < n; ++i) {
        const double h = Feet(p.horiz, i), v = Feet(p.vert, i);
        changed[0] |= PutFloat(horiz, i, h, kLengthUnit);
        changed[1] |= PutFloat(vert, i, v, kLengthUnit);
        changed[2] |= PutFloat(steep, i, h > kZeroBelow ? v / h : 0.001, kGradeUnit);
        changed[3] |= PutFloat(hypot, i, std::sqrt(v * v + h * h), kLengthUnit);
    }
    AnnounceIf(layers, resized);
    CAttr* written[4] = {horiz, vert, steep, hypot};
    for (int k = 0; k < 4; ++k) AnnounceIf(written[k], changed[k]);
}

/// One layer family as the segments see it.
struct Family {
    CAttr* segName;   ///< SEG_SOIL or SEG_MAN
    CAttr* segLayer;  ///< SEG_SOIL_LAYER or SEG_MAN_LAYER
    CAttr* layers;    ///< SOIL_LAYER or MAN_LAYER
    CAttr* names;     ///< SOIL_PTR or MAN_PTR
    CAttr* lengths;   ///< SOIL_HORIZ or MAN_HORIZ
};

/// Piece-based: each run of segments of one name is one layer, as long as the run.
void MergeRunsIntoLayers(const Family& f, CAttr* segHoriz, int n) {
    std::vector<std::string> names;
    std::vector<double> lengths;
    for (int s = 0; s < n; ++s) {
        const std::string name = f.segName->GetStr(s);
        if (names.empty() || !StrEqualNoCase(names.back(), name)) {
            names.push_back(name);
            lengths.push_back(0);
        }
        lengths.back() += Feet(segHoriz, s);
        PutFloat(f.segLayer, s, static_cast<double>(names.size() - 1), nullptr);
    }
    if (names.empty()) return;
    int changed = ResizeLayers(f.layers, static_cast<int>(names.size()), false);
    for (int j = 0; j < static_cast<int>(names.size()); ++j) {
        PutText(f.names, j, names[j]);
        if (f.lengths) changed |= PutFloat(f.lengths, j, lengths[j], kLengthUnit);
    }
    AnnounceIf(f.lengths, changed);
}

/// The last entry of the list with the name (any case); -1 when none has it.
int LastOfName(const std::vector<std::string>& list, const std::string& name) {
    for (int j = static_cast<int>(list.size()) - 1; j >= 0; --j)
        if (StrEqualNoCase(list[j], name)) return j;
    return -1;
}

/// Segment-based: each segment keeps a layer of its own name, else takes the last layer of
/// its name, else a new layer of its name appended to the list.
void BindSegmentsToLayerList(const Family& f, int n) {
    std::vector<std::string> list;
    for (int j = 0, count = f.names->GetCount(); j < count; ++j) list.push_back(f.names->GetStr(j));
    for (int s = 0; s < n; ++s) {
        const std::string name = f.segName->GetStr(s);
        int layer = LayerNumber(f.segLayer, s);
        if (layer < 0 || layer >= static_cast<int>(list.size()) || !StrEqualNoCase(list[layer], name)) {
            layer = LastOfName(list, name);
            if (layer < 0) {
                list.push_back(name);
                layer = static_cast<int>(list.size()) - 1;
            }
            PutFloat(f.segLayer, s, layer, nullptr);
        }
        PutText(f.segName, s, list[layer]);
    }
    if (list.empty()) return;
    ResizeLayers(f.layers, static_cast<int>(list.size()), true);
    for (int j = 0; j < static_cast<int>(list.size()); ++j) PutText(f.names, j, list[j]);
}

Family FamilyOf(CSubObj* slope, const SegmentParams& p, bool soil) {
    if (soil)
        return {p.soil, p.soilLayer, UnrecordedParam(slope, "SOIL_LAYER"), UnrecordedParam(slope, "SOIL_PTR"),
                UnrecordedParam(slope, "SOIL_HORIZ")};
    return {p.man, p.manLayer, UnrecordedParam(slope, "MAN_LAYER"), UnrecordedParam(slope, "MAN_PTR"),
            UnrecordedParam(slope, "MAN_HORIZ")};
}

/// A segment's bottom, in feet from the top.
double Bottom(CAttr* segHoriz, int s) {
    return Feet(segHoriz, s, kVariantCumulative);
}

/// The layer that holds a segment's own name: the last of that name, else the last layer.
int LayerOfOwnName(CAttr* segName, CAttr* names, int s) {
    std::vector<std::string> list;
    for (int j = 0, count = names->GetCount(); j < count; ++j) list.push_back(names->GetStr(j));
    const int layer = LastOfName(list, segName->GetStr(s));
    return layer >= 0 ? layer : static_cast<int>(list.size()) - 1;
}

/// The edited segment takes the name of the layer its number gives. A number beyond the layers
/// is set back to the layer of the segment's own name, with a message, and the name stays.
int BindSegmentToLayer(CAttr* segLayer, CAttr* segName, CAttr* names, int s) {
    if (!segLayer || !segName || !names || s < 0 || s >= segLayer->GetCount() || s >= segName->GetCount()) return 0;
    const int count = names->GetCount();
    if (count == 0) return 0;
    const double value = segLayer->GetFloat(s, 0, kVariantInterval, nullptr);
    if (value == kNoValueFloat) return PutText(segName, s, TextAt(names, names->GetCurIndex(0)));
    const int layer = value >= 0 && value < count ? static_cast<int>(value) : -1;
    if (layer >= 0) return PutText(segName, s, names->GetStr(layer));
    const int own = LayerOfOwnName(segName, names, s);
    AppMessageBox("MB_VALUE_DATA_OUT_OF_RANGE_RESET", TitlesGet("OUT_OF_RANGE_SEGMENT_LAYER_NUMBER"),
                  std::to_string(own).c_str(), 0, 0);
    return PutFloat(segLayer, s, own, nullptr);
}

/// Where a layer's bottom along the surface lies: the segment holding it, and the horizontal
/// and surface lengths of the layer's segments above that one.
struct LayerBottom {
    int segment = -1;
    double surfaceAbove = 0, horizAbove = 0;
};

LayerBottom FindLayerBottom(const SegmentParams& p, CAttr* segLayer, int n, int layer, double bottom) {
    LayerBottom found;
    double above = 0;
    for (int s = 0; s < n && found.segment < 0; ++s) {
        const double h = Feet(p.hypot, s, kVariantCumulative);
        if (above < bottom && (bottom < h || std::fabs(bottom - h) <= kSamePositionFt)) found.segment = s;
        above = h;
    }
    // A bottom beyond every segment lies in the last one.
    if (found.segment < 0) found.segment = n - 1;
    for (int s = 0; s < found.segment; ++s)
        if (LayerNumber(segLayer, s) == layer) {
            found.surfaceAbove += Feet(p.hypot, s);
            found.horizAbove += Feet(p.horiz, s);
        }
    return found;
}

/// The along-surface length of an edited layer converted into its horizontal length, then the
/// profile reconciled as for an edit of that length.
void LengthAlongSlopeEdited(CAttr* edited, CSubObj* owner, bool soil) {
    CSubObj* slope = EditedSlope(edited, owner);
    if (!slope) return;
    const SegmentParams p = SlopeSegmentParams(slope);
    CAttr* horiz = UnrecordedParam(slope, soil ? "SOIL_HORIZ" : "MAN_HORIZ");
    const int n = SegmentCount(p);
    const int e = edited->GetCurIndex(0);
    if (!horiz || n == 0 || e < 0 || e >= edited->GetCount() || e >= horiz->GetCount()) return;
    const double bottom = Feet(edited, e, kVariantCumulative);
    const double top = e > 0 ? Feet(edited, e - 1, kVariantCumulative) : 0;
    const LayerBottom at = FindLayerBottom(p, soil ? p.soilLayer : p.manLayer, n, e, bottom);
    const double grade = p.steep->GetFloat(at.segment, 0, kVariantInterval, kGradeUnit);
    const double rest = bottom - top - at.surfaceAbove;
    PutFloat(horiz, e, at.horizAbove + std::sqrt(rest * rest / (grade * grade + 1)), kLengthUnit);
    horiz->SetCurIndex(e, 0, 0);
    InterlockSlopePieces(horiz, slope);
    AnnounceChange(horiz);
}

/// The surface length of each layer: the sum of the surface lengths of its segments.
int LengthAlongSlope(CSubObj* slope, const char* outputName, const char* layerName) {
    CAttr* output = GetOutputParam(outputName);
    if (!output) {
        AppMessageBox(kParamNotFoundMessage, outputName);
        return 0;
    }
    CAttr* hypot = GetParam("SEG_HYPOT", slope);
    CAttr* layers = GetParam(layerName, slope);
    const int count = output->GetCount();
    if (count == 0) return 0;
    std::vector<double> sums(count, 0.0);
    const int n = hypot && layers ? std::min(hypot->GetCount(), layers->GetCount()) : 0;
    for (int s = 0; s < n; ++s)
        if (const int layer = LayerNumber(layers, s); layer >= 0 && layer < count) sums[layer] += Feet(hypot, s);
    int result = 0;
    for (int i = 0; i < count; ++i) result |= output->SetFloat(sums[i], i, 0, kVariantInterval, kLengthUnit) > 0;
    return result;
}

}  // namespace

void SegLayersFromSegments(CSubObj* slope, CAttr* segHoriz) {
    const SegmentParams p = SlopeSegmentParams(slope);
    const int n = SegmentCount(p);
    if (!segHoriz || n == 0) return;
    const bool pieceBased = Approach(slope) == kPieceBased;
    for (bool soil : {true, false}) {
        const Family f = FamilyOf(slope, p, soil);
        if (!f.segName || !f.segLayer || !f.layers || !f.names) continue;
        CAttr* touched[] = {f.segLayer, f.segName, f.layers, f.names};
        std::string before[4];
        for (int k = 0; k < 4; ++k) before[k] = touched[k]->GetValuesText();
        if (pieceBased)
            MergeRunsIntoLayers(f, segHoriz, n);
        else
            BindSegmentsToLayerList(f, n);
        // Only what changed is announced: its readers include the segment build.
        for (int k = 0; k < 4; ++k)
            if (touched[k]->GetValuesText() != before[k]) AnnounceChange(touched[k]);
    }
}

void SegFlowPathsSync(CSubObj* slope, const std::string& editedName, CAttr* segHoriz) {
    CAttr* segPaths = UnrecordedParam(slope, "SEG_FLOW_PATH_PTR");
    if (!slope || !segHoriz || !segPaths) return;
    const int n = std::min(segHoriz->GetCount(), segPaths->GetCount());
    FlowPathList list;
    if (editedName == "SEG_FLOW_PATH_PTR")
        for (int s = 0; s < n; ++s)
            if (const std::string name = segPaths->GetStr(s); !StrEqualNoCase(name, kNone))
                list.Append(Bottom(segHoriz, s), kUserFlowPath, name);
    if (FlowPathsCollect(slope, list) >= 1) FlowPathsStore(slope, list);
    CAttr* positions = UnrecordedParam(slope, "FLOW_PATH_HORIZ");
    CAttr* names = UnrecordedParam(slope, "HYD_ELEM_FLOW_PATH_PTR");
    const int paths = positions ? positions->GetCount() : 0;
    int changed = 0;
    for (int s = 0; s < n; ++s) {
        bool matched = false;
        for (int f = 0; f < paths && !matched; ++f)
            matched = std::fabs(Bottom(segHoriz, s) - Feet(positions, f)) <= kSamePositionFt;
        if (!matched) changed |= PutText(segPaths, s, kNone);
    }
    for (int f = 0; f < paths; ++f)
        for (int s = 0; s < n; ++s) {
            if (std::fabs(Bottom(segHoriz, s) - Feet(positions, f)) > kSamePositionFt) continue;
            if (StrEqualNoCase(segPaths->GetStr(s), kNone)) changed |= PutText(segPaths, s, TextAt(names, f));
            break;
        }
    AnnounceIf(segPaths, changed);
}

void InterlockSegment(CAttr* edited, CSubObj* owner) {
    CSubObj* slope = EditedSlope(edited, owner);
    if (!slope) return;
    CEngineUpdateLock lock(slope->CoreEngine());
    const std::string name = edited->GetName();
    const bool bySegment = Approach(slope) == kBySegment;
    if (name == "SEGMENT" && bySegment) InputSegRowTidy(slope, edited->GetCurIndex(0));
    const SegmentParams p = SlopeSegmentParams(slope);
    const int n = SegmentCount(p);
    if (n == 0) return;
    int changed = 0;
    SegmentGeometry(p, n, KeepsSurfaceLengths(name, p), changed);
    if (changed)
        for (CAttr* attr : {p.horiz, p.vert, p.hypot}) AnnounceChange(attr);
    SlopeTotalsFromSegments(slope, p, n);
    if (bySegment) TopographyFromSegments(slope, p, n);
    SegLayersFromSegments(slope, p.horiz);
    SegFlowPathsSync(slope, name, p.horiz);
}

void InterlockSegLayers(CAttr* edited, CSubObj* owner) {
    CSubObj* slope = EditedSlope(edited, owner);
    if (!slope) return;
    const SegmentParams p = SlopeSegmentParams(slope);
    const int s = edited->GetCurIndex(0);
    const int man = BindSegmentToLayer(p.manLayer, p.man, UnrecordedParam(slope, "MAN_PTR"), s);
    const int soil = BindSegmentToLayer(p.soilLayer, p.soil, UnrecordedParam(slope, "SOIL_PTR"), s);
    if (man) {
        AnnounceChange(p.man);
        AnnounceChange(p.manLayer);
    }
    if (soil) {
        AnnounceChange(p.soil);
        AnnounceChange(p.soilLayer);
    }
}

int FnSoilLengthAlongSlope(CAttr*, CSubObj* slope) {
    return slope ? LengthAlongSlope(slope, "SOIL_LENGTH_ALONG_SLOPE", "SEG_SOIL_LAYER") : 0;
}

int FnManLengthAlongSlope(CAttr*, CSubObj* slope) {
    return slope ? LengthAlongSlope(slope, "MAN_LENGTH_ALONG_SLOPE", "SEG_MAN_LAYER") : 0;
}

void InterlockSoilLengthAlongSlope(CAttr* edited, CSubObj* owner) {
    LengthAlongSlopeEdited(edited, owner, true);
}

void InterlockManLengthAlongSlope(CAttr* edited, CSubObj* owner) {
    LengthAlongSlopeEdited(edited, owner, false);
}

void InterlockSlopeRotBuildSaveCombinedManTrigger(CAttr* edited, CSubObj* owner) {
    CSubObj* slope = EditedSlope(edited, owner);
    if (!slope || edited->GetName() != "SLOPE_ROT_BUILD_SAVE_COMBINED_MAN_TRIGGER") return;
    CAttr* base = UnrecordedParam(slope, "MAN_BASE_PTR");
    if (auto* management = dynamic_cast<CFileObj*>(base ? base->GetObj(0) : nullptr))
        management->SaveAsLogged(kSaveAsMoving);
}
