// The segment build: the breaks of the management, soil and topography layers and of the flow
// paths merged from the top of the slope into segments, or the user's own segments bound to the
// layers; and FnSegFromPiece, the calculation function that runs it.
#include "science/slope/segments.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/management/operation.h"
#include "science/slope/slope_approach.h"
#include "science/slope/flow_paths.h"
#include "science/slope/profile_geometry.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/common/constants.h"

namespace {

constexpr const char* kSegmentParamNames[] = {"SEGMENT",  "SEG_MAN",  "SEG_SOIL",      "SEG_STEEP",     "SEG_HORIZ",
                                              "SEG_VERT", "SEG_HYPOT", "SEG_MAN_LAYER", "SEG_SOIL_LAYER"};
/// Breaks closer than this are one break; family totals further than this from the slope
/// length disagree with it.
constexpr double kSnap = 0.1;
constexpr double kNoBreak = FLT_MAX;
/// The engine task flag of a run that builds segments without reconciling the profile first.
constexpr uint32_t kTaskNoReconcile = 0x1;

thread_local bool t_reconcilingForBuild = false;

/// Marks the reconciliation that a build runs, for the length of its scope.
class ReconcileForBuild {
public:
    ReconcileForBuild() { t_reconcilingForBuild = true; }
    ~ReconcileForBuild() { t_reconcilingForBuild = false; }
    ReconcileForBuild(const ReconcileForBuild&) = delete;
    ReconcileForBuild& operator=(const ReconcileForBuild&) = delete;
};

/// A parameter the build reads: recorded as an input when the build runs as the calculation
/// function, else looked up quietly.
CAttr* Input(CSubObj* slope, const char* name, bool record) {
    return record ? GetParam(name, slope) : UnrecordedParam(slope, name);
}

double Feet(CAttr* attr, int i, int variant = kVariantInterval) {
    return attr->GetFloat(i, 0, variant, kLengthUnit);
}

/// Where each layer of a family ends, from the top (its cumulative lengths); a layer without a
/// length ends nowhere.
std::vector<double> LayerEnds(CAttr* lengths) {
    std::vector<double> ends;
    for (int i = 0, n = lengths ? lengths->GetCount() : 0; i < n; ++i) {
        const double end = Feet(lengths, i, kVariantCumulative);
        ends.push_back(end == kNoValueFloat ? kNoBreak : end);
    }
    return ends;
}

/// The layers of the profile as the build reads them.
struct Pieces {
    CAttr* manPtr = nullptr;
    CAttr* rotation = nullptr;
    CAttr* mergePtr = nullptr;
    CAttr* soilPtr = nullptr;
    CAttr* topoSteep = nullptr;
    std::vector<double> man, soil, topo, flows;
};

Pieces ReadPieces(CSubObj* slope, bool record) {
    Pieces pieces;
    pieces.manPtr = Input(slope, "MAN_PTR", record);
    pieces.rotation = Input(slope, "MAN_ROTATION_CHOICE", record);
    pieces.mergePtr = Input(slope, "MERGE_MAN_PTR", record);
    pieces.soilPtr = Input(slope, "SOIL_PTR", record);
    pieces.topoSteep = Input(slope, "TOPO_STEEP", record);
    pieces.man = LayerEnds(Input(slope, "MAN_HORIZ", record));
    pieces.soil = LayerEnds(Input(slope, "SOIL_HORIZ", record));
    pieces.topo = LayerEnds(Input(slope, "TOPO_HORIZ", record));
    return pieces;
}

double Total(const std::vector<double>& ends) {
    return ends.empty() ? 0 : ends.back();
}

bool TotalsAgree(const Pieces& pieces, double slopeLength) {
    for (const std::vector<double>* ends : {&pieces.man, &pieces.soil, &pieces.topo})
        if (std::fabs(Total(*ends) - slopeLength) > kSnap) return false;
    return true;
}

/// Whether the running calculation was started so as to build without reconciling.
bool RunForbidsReconcile(CSubObj* slope) {
    CEngine* engine = slope->CoreEngine();
    CEngineTask* task = engine ? engine->CurTask() : nullptr;
    return task && task->GetState() == TASK_RUNNING && task->IsAnySet(kTaskNoReconcile);
}

/// Tells once per slope and length that the segments are built from layers that do not add up.
void ReportTotalsApart(CSubObj* slope, CAttr* slopeHoriz, double slopeLength) {
    const std::string length = LengthInUserUnit(slopeHoriz, slopeLength);
    AppMessageBox("MB_SLOPE_LAYERS_APART_FROM_LENGTH", CSubObj::GetFilename(slope).c_str(), length.c_str(),
                  MSG_ONCE_PER_ARGS, 0);
}

/// Flow paths take part with two or more, or with one that names hydraulic elements other than
/// the default ones; their positions from the top.
std::vector<double> FlowPathPositions(CSubObj* slope, bool record) {
    CAttr* positions = Input(slope, "FLOW_PATH_HORIZ", record);
    const int count = positions ? positions->GetCount() : 0;
    if (count == 0) return {};
    if (count == 1) {
        CAttr* elements = Input(slope, "HYD_ELEM_FLOW_PATH_PTR", record);
        const std::string name = elements && elements->GetCount() > 0 ? elements->GetStr(0) : "#ENTRY_NONE";
        if (StrEqualNoCase(name, "#ENTRY_NONE") || StrEqualNoCase(name, "#ENTRY_DEFAULT") ||
            name == "hydraulic-element-flow-paths\\default")
            return {};
    }
    std::vector<double> flows;
    for (int f = 0; f < count; ++f) flows.push_back(Feet(positions, f));
    return flows;
}

/// One segment: where it starts and ends, and the layers it lies in.
struct Segment {
    double top, bottom;
    int topo, soil, man;
};

/// Offers a family's break to the candidate: snapped onto it when closer than kSnap (a break
/// exactly kSnap away is not), else taken when not below it.
void Offer(double& familyBreak, double& candidate) {
    if (std::fabs(familyBreak - candidate) < kSnap)
        familyBreak = candidate;
    else if (familyBreak <= candidate)
        candidate = familyBreak;
}

/// The segments from the top: each pass ends a segment at the nearest break of any family, the
/// families whose break it is (or was snapped onto it) moving on to their next layer. A family
/// that ends early keeps its last layer.
std::vector<Segment> MergeBreaks(const Pieces& pieces) {
    const int nMan = static_cast<int>(pieces.man.size()), nSoil = static_cast<int>(pieces.soil.size());
    const int nTopo = static_cast<int>(pieces.topo.size()), nFlow = static_cast<int>(pieces.flows.size());
    const int passes = nMan + nSoil + nTopo + nFlow + 1;
    std::vector<Segment> segments;
    int m = 0, s = 0, t = 0, f = 0, pass = 0;
    double top = 0;
    for (; pass < passes && (m < nMan || s < nSoil || t < nTopo || f < nFlow); ++pass) {
        double candidate = kNoBreak;
        double manBreak = kNoBreak, soilBreak = kNoBreak, topoBreak = kNoBreak, flowBreak = kNoBreak;
        if (m < nMan && std::fabs(pieces.man[m] - kNoBreak) >= kSnap) candidate = manBreak = pieces.man[m];
        if (s < nSoil) {
            soilBreak = pieces.soil[s];
            Offer(soilBreak, candidate);
        }
        if (t < nTopo) {
            topoBreak = pieces.topo[t];
            Offer(topoBreak, candidate);
        }
        if (f < nFlow) {
            if (pieces.flows[f] < kZeroBelow) {
                ++f;
                continue;
            }
            flowBreak = pieces.flows[f];
            Offer(flowBreak, candidate);
        }
        if (candidate < kNoBreak)
            segments.push_back({top, candidate, std::min(t, nTopo - 1), std::min(s, nSoil - 1), std::min(m, nMan - 1)});
        if (m < nMan && manBreak == candidate) ++m;
        if (s < nSoil && soilBreak == candidate) ++s;
        if (t < nTopo && topoBreak == candidate) ++t;
        if (f < nFlow && flowBreak == candidate) ++f;
        if (candidate < kNoBreak) top = candidate;
    }
    if (pass == passes) AppMessageBox("MB_SEGMENT_MERGE_BOUND", std::to_string(passes).c_str(), nullptr, MSG_ONCE_PER_KEY, 0);
    return segments;
}

/// The management of a layer: its merged management when it repeats "NO_WITH_MERGE" and has one.
std::string LayerManagement(const Pieces& pieces, int layer) {
    const std::string merged = TextAt(pieces.mergePtr, layer);
    if (pieces.rotation && layer >= 0 && layer < pieces.rotation->GetCount() &&
        ChoiceOrDefault(pieces.rotation, layer) == "NO_WITH_MERGE" && !merged.empty() &&
        !StrEqualNoCase(merged, "#ENTRY_NONE"))
        return merged;
    return TextAt(pieces.manPtr, layer);
}

/// Writes a whole column of numbers, told as one change; 1 when a value changed.
int WriteColumn(CAttr* attr, const std::vector<double>& values, const char* unit) {
    if (!attr || values.empty()) return 0;
    if (auto* floats = dynamic_cast<CFloat*>(attr))
        return floats->SetFloats(values.data(), static_cast<int>(values.size()), 0, kVariantInterval, unit) > 0;
    int result = 0;
    for (int i = 0; i < static_cast<int>(values.size()); ++i)
        result |= attr->SetFloat(values[i], i, 0, kVariantInterval, unit) > 0;
    return result;
}

/// Writes the texts that differ (a pointer opens the object of each text it stores); 1 when
/// one changed.
int WriteTexts(CAttr* attr, const std::vector<std::string>& texts) {
    if (!attr) return 0;
    int result = 0;
    for (int i = 0; i < static_cast<int>(texts.size()); ++i)
        if (attr->GetStr(i) != texts[i]) result |= attr->SetStr(texts[i].c_str(), i, 0, kVariantInterval, nullptr) > 0;
    return result;
}

/// The segments written: SEGMENT sized and labelled from 1 (a new size announced), then each
/// segment's layers, managements, soils and geometry.
int WriteSegments(const SegmentParams& params, const Pieces& pieces, const std::vector<Segment>& segments) {
    const int count = static_cast<int>(segments.size());
    int result = 0;
    if (params.segment) {
        if (params.segment->GetSize() != count) {
            params.segment->SetDimSize(count);
            AnnounceChange(params.segment);
            result = 1;
        }
        FnIndexFromOne(params.segment);
    }
    std::vector<double> manLayers, soilLayers, steeps, horizs, verts, hypots;
    std::vector<std::string> managements, soils;
    for (const Segment& segment : segments) {
        const double grade = pieces.topoSteep && segment.topo >= 0
                                 ? pieces.topoSteep->GetFloat(segment.topo, 0, kVariantInterval, kGradeUnit)
                                 : 0;
        const double horiz = segment.bottom - segment.top, vert = horiz * grade;
        const double sine = std::sin(std::atan(std::fabs(grade)));
        manLayers.push_back(std::max(segment.man, 0));
        soilLayers.push_back(std::max(segment.soil, 0));
        managements.push_back(LayerManagement(pieces, segment.man));
        soils.push_back(TextAt(pieces.soilPtr, segment.soil));
        steeps.push_back(grade);
        horizs.push_back(horiz);
        verts.push_back(vert);
        hypots.push_back(sine > 0 ? std::fabs(vert) / sine : horiz);
    }
    result |= WriteColumn(params.manLayer, manLayers, nullptr);
    result |= WriteTexts(params.man, managements);
    result |= WriteTexts(params.soil, soils);
    result |= WriteColumn(params.soilLayer, soilLayers, nullptr);
    result |= WriteColumn(params.steep, steeps, kGradeUnit);
    result |= WriteColumn(params.horiz, horizs, kLengthUnit);
    result |= WriteColumn(params.vert, verts, kLengthUnit);
    result |= WriteColumn(params.hypot, hypots, kLengthUnit);
    return result;
}

/// Binds each user segment to a layer of one family: a layer number within the family gives the
/// segment that layer's name; any other the last layer of the segment's name (any case), or
/// layer 0, and its name.
int BindToLayers(CAttr* segLayer, CAttr* segName, CAttr* layerNames, int segments) {
    const int n = layerNames ? layerNames->GetCount() : 0;
    if (!segLayer || !segName || n == 0) return 0;
    int result = 0;
    for (int s = 0; s < segments && s < segLayer->GetCount() && s < segName->GetCount(); ++s) {
        int layer = static_cast<int>(segLayer->GetFloat(s, 0, kVariantInterval, nullptr));
        if (layer < 0 || layer >= n) {
            const std::string name = segName->GetStr(s);
            layer = 0;
            for (int j = 0; j < n; ++j)
                if (StrEqualNoCase(layerNames->GetStr(j), name)) layer = j;
            result |= segLayer->SetFloat(layer, s, 0, kVariantInterval, nullptr) > 0;
        }
        result |= segName->SetStr(layerNames->GetStr(layer).c_str(), s, 0, kVariantInterval, nullptr) > 0;
    }
    return result;
}

int BindUserSegments(CSubObj* slope, const SegmentParams& params, bool record) {
    if (!params.segment) return 0;
    FnIndexFromZero(params.segment);
    const int segments = params.segment->GetSize();
    return BindToLayers(params.manLayer, params.man, Input(slope, "MAN_PTR", record), segments) |
           BindToLayers(params.soilLayer, params.soil, Input(slope, "SOIL_PTR", record), segments);
}

/// Segments from the layers: the profile reconciled first, once, when the family totals
/// disagree with the slope length; the steepness floor; the breaks merged and written.
int BuildFromPieces(CSubObj* slope, const SegmentParams& params, bool record) {
    CAttr* slopeHoriz = Input(slope, "SLOPE_HORIZ", record);
    if (!slopeHoriz) return 0;
    Pieces pieces = ReadPieces(slope, record);
    if (!TotalsAgree(pieces, Feet(slopeHoriz, 0)) && !t_reconcilingForBuild && !RunForbidsReconcile(slope)) {
        {
            ReconcileForBuild once;
            SlopeSegmentLayers(slope, UnrecordedParam(slope, "SLOPE_HORIZ"));
        }
        pieces = ReadPieces(slope, record);
        if (!TotalsAgree(pieces, Feet(slopeHoriz, 0))) ReportTotalsApart(slope, slopeHoriz, Feet(slopeHoriz, 0));
    }
    SteepApplyFloor(pieces.topoSteep);
    pieces.flows = FlowPathPositions(slope, record);
    if (!pieces.flows.empty()) FlowPathBreaksCheck(slope);
    return WriteSegments(params, pieces, MergeBreaks(pieces));
}

int BuildSegments(CSubObj* slope, const SegmentParams& params, bool record) {
    if (!slope) return 0;
    const std::string approach = ChoiceOrDefault(Input(slope, "SLOPE_APPROACH", record));
    // A slope by cells whose cells come from its pieces keeps its segments built from them, as
    // the profile's reconciliation keeps its layers: they are not the user's own.
    const std::string initial =
        approach == "SLOPE_APPROACH_BY_CELL" ? ChoiceOrDefault(Input(slope, "SLOPE_APPROACH_INITIAL", record)) : "";
    if (IsPieceBasedForm(approach, initial)) return BuildFromPieces(slope, params, record);
    if (approach == "SLOPE_APPROACH_LINEAR_SEGMENT_BASED" || approach == "SLOPE_APPROACH_BY_SEGMENT" ||
        approach == "SLOPE_APPROACH_BY_CELL")
        return BindUserSegments(slope, params, record);
    return 0;
}

}  // namespace

bool SegmentBuildReconciling() {
    return t_reconcilingForBuild;
}

SegmentParams SlopeSegmentParams(CSubObj* slope) {
    CAttr* found[9];
    for (int i = 0; i < 9; ++i) found[i] = UnrecordedParam(slope, kSegmentParamNames[i]);
    return {found[0], found[1], found[2], found[3], found[4], found[5], found[6], found[7], found[8]};
}

int SlopeBuildSegments(CSubObj* slope, const SegmentParams& params) {
    return BuildSegments(slope, params, false);
}

int SlopeBuildSegmentsFromLayers(CSubObj* slope) {
    return slope ? BuildFromPieces(slope, SlopeSegmentParams(slope), false) : 0;
}

namespace {
SegRollMaterialCheck s_rollMaterialCheck = nullptr;
}  // namespace

void SegmentsSetRollMaterialCheck(SegRollMaterialCheck check) { s_rollMaterialCheck = check; }

int FnSegFromPiece(CAttr*, CSubObj* slope) {
    CAttr* found[9];
    for (int i = 0; i < 9; ++i)
        if (!(found[i] = GetOutputParam(kSegmentParamNames[i])))
            AppMessageBox(kParamNotFoundMessage, kSegmentParamNames[i]);
    const SegmentParams params{found[0], found[1], found[2], found[3], found[4],
                               found[5], found[6], found[7], found[8]};
    const int result = BuildSegments(slope, params, true);
    // The message once per build: a preliminary run is followed by the full one.
    const CFn* running = GetCurrentCalcFn();
    if (s_rollMaterialCheck) s_rollMaterialCheck(params.man, params.steep, params.horiz, !(running && running->IsPreliminary()));
    return result;
}
