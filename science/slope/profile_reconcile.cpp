// The profile reconciliation: after an edit of a layer family or a slope total, the edited
// family is fitted as the user chose (slope length kept or changed), the topography layers give
// the slope totals, the other families follow the new length, and the flow paths and segments
// are rebuilt; and the interlock that runs it for a slope or the slopes a worksheet shows.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/management/operation.h"
#include "science/slope/flow_paths.h"
#include "science/slope/length_change.h"
#include "science/slope/man_layers.h"
#include "science/slope/profile_geometry.h"
#include "science/slope/segments.h"
#include "science/slope/slope_approach.h"
#include "science/slope/slope_ops.h"
#include "science/common/slope_params.h"
#include "science/slope/slope_state.h"
#include "science/slope/yield_inputs.h"
#include "science/common/constants.h"

namespace {

constexpr const char* kDropRefusedMessage = "MB_SLOPE_DROP_NOT_BELOW_SURFACE";
/// A spread without a preferred layer.
constexpr int kNoPreferredLayer = -1;


enum class Group { None, Slope, Topo, Man, Soil, FlowPath };

Group GroupOf(const std::string& name) {
    static const std::pair<const char*, Group> kGroups[] = {
        {"SLOPE_HORIZ", Group::Slope}, {"SLOPE_HYPOT", Group::Slope}, {"SLOPE_STEEP", Group::Slope},
        {"SLOPE_VERT", Group::Slope},  {"STRIP_BARRIER_SYSTEM_PTR", Group::Slope},
        {"TOPO_LAYER", Group::Topo},   {"TOPO_HYPOT", Group::Topo},   {"TOPO_HORIZ", Group::Topo},
        {"TOPO_STEEP", Group::Topo},   {"TOPO_VERT", Group::Topo},    {"MAN_PTR", Group::Man},
        {"MAN_LAYER", Group::Man},     {"MAN_HORIZ", Group::Man},     {"SOIL_LAYER", Group::Soil},
        {"SOIL_HORIZ", Group::Soil},   {"FLOW_PATH_HORIZ", Group::FlowPath}};
    for (const auto& [param, group] : kGroups)
        if (name == param) return group;
    return Group::None;
}

/// The profile's parameters, looked up without recording them as inputs.
struct Profile {
    CSubObj* slope = nullptr;
    CAttr* slopeHoriz = nullptr;
    CAttr* slopeHypot = nullptr;
    CAttr* slopeSteep = nullptr;
    CAttr* slopeVert = nullptr;
    CAttr* topoLayer = nullptr;
    CAttr* topoHypot = nullptr;
    CAttr* topoHoriz = nullptr;
    CAttr* topoSteep = nullptr;
    CAttr* topoVert = nullptr;
    CAttr* manLayer = nullptr;
    CAttr* manHoriz = nullptr;
    CAttr* soilLayer = nullptr;
    CAttr* soilHoriz = nullptr;

    explicit Profile(CSubObj* object) : slope(object) {
        for (auto& [name, attr] : Members()) *attr = UnrecordedParam(slope, name);
    }
    bool Complete() {
        for (auto& [name, attr] : Members())
            if (!*attr) return false;
        return true;
    }
    /// Every parameter whose values a reconciliation may change, with the management breaks.
    std::vector<CAttr*> Changeable() {
        std::vector<CAttr*> attrs;
        for (auto& [name, attr] : Members()) attrs.push_back(*attr);
        attrs.push_back(UnrecordedParam(slope, "MAN_NEW_USE_BREAK"));
        return attrs;
    }

private:
    std::vector<std::pair<const char*, CAttr**>> Members() {
        return {{"SLOPE_HORIZ", &slopeHoriz}, {"SLOPE_HYPOT", &slopeHypot}, {"SLOPE_STEEP", &slopeSteep},
                {"SLOPE_VERT", &slopeVert},   {"TOPO_LAYER", &topoLayer},   {"TOPO_HYPOT", &topoHypot},
                {"TOPO_HORIZ", &topoHoriz},   {"TOPO_STEEP", &topoSteep},   {"TOPO_VERT", &topoVert},
                {"MAN_LAYER", &manLayer},     {"MAN_HORIZ", &manHoriz},     {"SOIL_LAYER", &soilLayer},
                {"SOIL_HORIZ", &soilHoriz}};
    }
};

double Feet(CAttr* attr, int i) {
    return attr->GetFloat(i, 0, kVariantInterval, kLengthUnit);
}
double Grade(CAttr* attr, int i) {
    return attr->GetFloat(i, 0, kVariantInterval, kGradeUnit);
}
/// The family's total: the cumulative reading of its last layer; 0 without layers.
double Total(CAttr* lengths) {
    const int n = lengths->GetCount();
    return n > 0 ? lengths->GetFloat(n - 1, 0, kVariantCumulative, kLengthUnit) : 0;
}
double AbsoluteSum(CAttr* lengths) {
    double sum = 0;
    for (int i = 0, n = lengths->GetCount(); i < n; ++i) sum += std::fabs(Feet(lengths, i));
    return sum;
}
void PutFeet(CAttr* attr, int i, double value) {
    if (!std::isfinite(value) || i < 0 || i >= attr->GetCount()) return;
    KeepAsInput(attr);
    attr->SetFloat(value, i, 0, kVariantInterval, kLengthUnit);
}

/// The values of parameters, to tell afterwards which of them a reconciliation changed.
class Snapshot {
public:
    explicit Snapshot(const std::vector<CAttr*>& attrs) {
        for (CAttr* attr : attrs)
            if (attr) m_values.emplace_back(attr, ValuesOf(attr));
    }
    std::vector<CAttr*> Changed() const {
        std::vector<CAttr*> changed;
        for (const auto& [attr, values] : m_values)
            if (ValuesOf(attr) != values) changed.push_back(attr);
        return changed;
    }

private:
    static std::vector<double> ValuesOf(CAttr* attr) {
        std::vector<double> values;
        for (int i = 0, n = attr->GetCount(); i < n; ++i) values.push_back(attr->GetFloat(i, 0, kVariantInterval, nullptr));
        return values;
    }
    std::vector<std::pair<CAttr*, std::vector<double>>> m_values;
};

/// The edit being reconciled: the parameter's name, its group and the edited layer.
struct Edit {
    std::string name;
    Group group;
    int index;
};

/// The edited layer: the row the core recorded with the last edit of the parameter (an
/// inserted or removed row), else the parameter's current index.
int EditedIndex(CAttr* trigger) {
    COrvixCore* core = trigger->GetCore();
    if (core && core->lastUserEditName == trigger->GetName()) return core->lastUserEditIndex;
    return trigger->GetCurIndex(0);
}

/// How the reconciliation applies a length change, and the settings it asks about.
struct LengthChange {
    LengthChangeSettings settings;
    LengthChangeFlags flags;
    bool Kept() const { return flags.changeLength == 0; }
    void Check(double slopeLength, double familyTotal, const std::string& trigger, bool askScaling) {
        SlopeLengthChangeCheck(settings, flags, slopeLength, familyTotal, trigger, askScaling);
    }
};

LayerFamily FamilyOf(Group group) {
    return group == Group::Man ? LayerFamily::Man : group == Group::Soil ? LayerFamily::Soil : LayerFamily::Topo;
}

/// Fits a family to a new total: every layer proportionally, or the bottom ones.
void FitFamily(const Profile& profile, CAttr* lengths, CAttr* layers, double total, const LengthChange& change) {
    if (change.flags.scaleAll)
        LayersScaleToLength(lengths, profile.slope, total);
    else
        LayersFitToLength(lengths, layers, total, profile.slope);
}

/// Spreads what the family lacks of target over its layers by their edit history.
void SpreadOver(CAttr* lengths, Group group, double difference, int preferred) {
    LayersSpreadLengthChange(lengths, SlopeState::Get().History(FamilyOf(group)), difference, preferred);
}

/// The layer that takes up the length of a removed row: the management's own row (the one above
/// when the row was at or past the last layer); for soil and topography the row below, else the
/// one above, else the first.
int RemovalHeir(Group group, int e, int n) {
    int heir;
    if (group == Group::Man)
        heir = e >= n - 1 && e > 0 ? e - 1 : e;
    else
        heir = e < n - 1 ? e + 1 : e > 0 ? e - 1 : 0;
    return std::max(0, std::min(heir, n - 1));
}

/// A row inserted at e, the family now longer than the slope: layers e - 1 and e share layer
/// e's length (layer 0 alone is halved for e = 0). A row removed: its heir takes the missing
/// length.
void RowInsertedOrRemoved(CAttr* lengths, Group group, int e, double missing) {
    const int n = lengths->GetCount();
    if (n == 0) return;
    if (missing < 0) {
        const int at = std::max(0, std::min(e, n - 1));
        const double half = Feet(lengths, at) / 2;
        if (at > 0) PutFeet(lengths, at - 1, half);
        PutFeet(lengths, at, half);
    } else {
        const int heir = RemovalHeir(group, e, n);
        PutFeet(lengths, heir, Feet(lengths, heir) + missing);
    }
}

/// A management or soil edit: a row inserted or removed, or a length edited, with the slope
/// length kept or not; then the slope length is the family's total.
void LayerFamilyEdit(const Profile& profile, const Edit& edit, LengthChange& change, CAttr* lengths,
                     bool askScaling) {
    const double slopeLength = Feet(profile.slopeHoriz, 0), total = Total(lengths);
    const bool rows = edit.name == "MAN_LAYER" || edit.name == "SOIL_LAYER";
    if (!rows && edit.name != "MAN_HORIZ" && edit.name != "SOIL_HORIZ") return;
    change.Check(slopeLength, total, edit.name, askScaling);
    if (change.Kept()) {
        if (rows && std::fabs(slopeLength - total) > kSamePositionFt)
            RowInsertedOrRemoved(lengths, edit.group, edit.index, slopeLength - total);
        else if (!rows)
            SpreadOver(lengths, edit.group, slopeLength - total, kNoPreferredLayer);
    }
    PutFeet(profile.slopeHoriz, 0, Total(lengths));
}

/// A row of topography inserted or removed with the slope length kept: the same shares of
/// horizontal length and drop; a removed row's heir takes what the layers lack of both totals.
void TopoRowInsertedOrRemoved(const Profile& profile, int e) {
    const double missing = Feet(profile.slopeHoriz, 0) - Total(profile.topoHoriz);
    if (missing < 0) {
        RowInsertedOrRemoved(profile.topoHoriz, Group::Topo, e, missing);
        RowInsertedOrRemoved(profile.topoVert, Group::Topo, e, missing);
        return;
    }
    const int heir = RemovalHeir(Group::Topo, e, profile.topoHoriz->GetCount());
    PutFeet(profile.topoHoriz, heir, Feet(profile.topoHoriz, heir) + missing);
    const double missingDrop = Feet(profile.slopeVert, 0) - AbsoluteSum(profile.topoVert);
    PutFeet(profile.topoVert, heir, Feet(profile.topoVert, heir) + missingDrop);
}

template <typename Op>
void EachLayer(const Profile& profile, Op op) {
    for (int i = 0, n = profile.topoHoriz->GetCount(); i < n; ++i) op(i);
}

void TopoEdit(const Profile& profile, const Edit& edit, LengthChange& change, bool askScaling) {
    const Profile& p = profile;
    const double slopeLength = Feet(p.slopeHoriz, 0);
    const int e = edit.index;
    if (edit.name == "TOPO_LAYER") {
        const double total = Total(p.topoHoriz);
        change.Check(slopeLength, total, edit.name, askScaling);
        if (std::fabs(slopeLength - total) > kSamePositionFt && change.Kept()) TopoRowInsertedOrRemoved(p, e);
    } else if (edit.name == "TOPO_HORIZ") {
        change.Check(slopeLength, Total(p.topoHoriz), edit.name, askScaling);
        if (change.Kept()) SpreadOver(p.topoHoriz, Group::Topo, slopeLength - Total(p.topoHoriz), kNoPreferredLayer);
        if (!p.topoVert->IsShown())
            EachLayer(p, [&](int i) { GeoVertFromSteepHoriz(p.topoVert, p.topoSteep, p.topoHoriz, i); });
    } else if (edit.name == "TOPO_HYPOT") {
        const double surface = Feet(p.slopeHypot, 0);
        change.Check(surface, Total(p.topoHypot), edit.name, askScaling);
        if (change.Kept()) SpreadOver(p.topoHypot, Group::Topo, surface - Total(p.topoHypot), kNoPreferredLayer);
        const bool dropsShown = p.topoVert->IsShown();
        EachLayer(p, [&](int i) {
            if (dropsShown)
                GeoSteepFromVertHypot(p.topoSteep, p.topoVert, p.topoHypot, i);
            else
                GeoVertFromHypotSteep(p.topoVert, p.topoHypot, p.topoSteep, i);
            GeoHorizFromHypotSteep(p.topoHoriz, p.topoHypot, p.topoSteep, i);
        });
    } else if (edit.name == "TOPO_VERT") {
        if (!p.topoHoriz->IsShown() && e >= 0 && e < p.topoHoriz->GetCount())
            GeoHorizFromHypotVert(p.topoHoriz, p.topoHypot, p.topoVert, e);
        if (change.Kept()) SpreadOver(p.topoHoriz, Group::Topo, slopeLength - Total(p.topoHoriz), e + 1);
    } else if (edit.name == "TOPO_STEEP") {
        if (p.topoHoriz->IsShown()) {
            if (change.Kept()) SpreadOver(p.topoHoriz, Group::Topo, slopeLength - Total(p.topoHoriz), kNoPreferredLayer);
            EachLayer(p, [&](int i) {
                GeoVertFromSteepHoriz(p.topoVert, p.topoSteep, p.topoHoriz, i);
                GeoHypotFromSteepHoriz(p.topoHypot, p.topoSteep, p.topoHoriz, i);
            });
        } else {
            const double surface = Feet(p.slopeHypot, 0);
            if (change.Kept()) SpreadOver(p.topoHypot, Group::Topo, surface - Total(p.topoHypot), kNoPreferredLayer);
            EachLayer(p, [&](int i) {
                GeoVertFromHypotSteep(p.topoVert, p.topoHypot, p.topoSteep, i);
                GeoHorizFromHypotSteep(p.topoHoriz, p.topoHypot, p.topoSteep, i);
            });
        }
    }
}

/// Tells that the slope's drop cannot lie under its length along the surface.
void ReportDropRefused(const Profile& profile, double drop, double surface) {
    const std::string dropText = LengthInUserUnit(profile.slopeVert, drop);
    const std::string surfaceText = LengthInUserUnit(profile.slopeHypot, surface);
    AppMessageBox(kDropRefusedMessage, dropText.c_str(), surfaceText.c_str(), 0, 0);
}

/// An edit of a slope total: the topography is fitted to the horizontal length and drop the
/// edit and the totals on screen give, or to the new length along the surface.
void SlopeEdit(const Profile& profile, const std::string& name, const LengthChange& change) {
    const Profile& p = profile;
    const double horiz = Feet(p.slopeHoriz, 0), vert = Feet(p.slopeVert, 0), surface = Feet(p.slopeHypot, 0);
    const double grade = Grade(p.slopeSteep, 0);
    if (name == "SLOPE_HYPOT") {
        FitFamily(p, p.topoHypot, p.topoLayer, surface, change);
        EachLayer(p, [&](int i) {
            GeoVertFromHypotSteep(p.topoVert, p.topoHypot, p.topoSteep, i);
            GeoHorizFromHypotVert(p.topoHoriz, p.topoHypot, p.topoVert, i);
        });
        return;
    }
    double targetHoriz = horiz, targetVert = vert;
    if (name == "SLOPE_HORIZ") {
        targetVert = p.slopeVert->IsShown() ? vert : grade * horiz;
    } else if (name == "SLOPE_VERT") {
        if (!p.slopeHoriz->IsShown()) {
            std::optional<double> leg = LegFromHypot(surface, vert);
            if (!leg) {
                ReportDropRefused(p, vert, surface);
                return;
            }
            targetHoriz = *leg;
        }
    } else if (name == "SLOPE_STEEP") {
        if (!p.slopeHoriz->IsShown()) targetHoriz = HorizFromHypotGrade(surface, grade);
        targetVert = grade * targetHoriz;
    } else {
        return;
    }
    FitFamily(p, p.topoVert, p.topoLayer, targetVert, change);
    FitFamily(p, p.topoHoriz, p.topoLayer, targetHoriz, change);
}

/// The management layers rebuilt from the breaks and strip systems, and what follows them.
void ManagementLayersRebuilt(CSubObj* slope) {
    ManLayersBuild(slope, SlopeManDisplayText(slope));
    SlopeYieldInputsSync(slope, true);
}

/// What the user's segments are to the slope under its approach.
enum class SegmentRole {
    FromLayers,  ///< built from the layers
    Alone,       ///< the slope length follows them and nothing else changes
    Leading,     ///< the slope length follows them and the layers are fitted to it
};

SegmentRole RoleOfSegments(CSubObj* slope) {
    const std::string approach = ChoiceOrDefault(UnrecordedParam(slope, "SLOPE_APPROACH"));
    const std::string initial = InitialApproach(slope);
    if (approach == "SLOPE_APPROACH_LINEAR_SEGMENT_BASED") return SegmentRole::Leading;
    const bool byCellFromSegments =
        approach == "SLOPE_APPROACH_BY_CELL" &&
        (initial == "SLOPE_APPROACH_BY_SEGMENT" || initial == "SLOPE_APPROACH_BY_CELL");
    return approach == "SLOPE_APPROACH_BY_SEGMENT" || byCellFromSegments ? SegmentRole::Alone
                                                                          : SegmentRole::FromLayers;
}

/// The slope length set to the segments' total. The segments are the user's here: read as they
/// stand, not brought current, which would run the segment build inside whatever reconciles.
void LengthFromSegments(CSubObj* slope) {
    CAttr* segments = slope->GetAttr("SEG_HORIZ", GA_FIND_ONLY | GA_QUIET);
    CAttr* slopeHoriz = UnrecordedParam(slope, "SLOPE_HORIZ");
    if (segments && slopeHoriz && segments->GetCount() > 0) {
        KeepAsInput(slopeHoriz);
        if (slopeHoriz->SetFloat(Total(segments), 0, 0, kVariantInterval, kLengthUnit) > 0) AnnounceChange(slopeHoriz);
    }
}

/// Reconciles one edit of a complete profile; the group the reconciliation ended in.
Group Reconcile(const Profile& profile, Edit edit) {
    const Profile& p = profile;
    // The stored choices hold on every reconciliation; the check only asks for an unset one.
    const LengthChangeSettings settings = SlopeLengthChangeSettings(p.slope);
    LengthChange change{settings, SlopeLengthChangeFlags(settings)};
    if (edit.group == Group::Man || edit.group == Group::Soil || edit.group == Group::Topo)
        SlopeState::Get().RecordLayerEdit(FamilyOf(edit.group), edit.index + 1);
    const int nMan = p.manHoriz->GetCount(), nSoil = p.soilHoriz->GetCount(), nTopo = p.topoHoriz->GetCount();
    const Edit asSlopeLength{"SLOPE_HORIZ", Group::Slope, 0};
    if (edit.group == Group::Man || edit.name == "STRIP_BARRIER_SYSTEM_PTR") {
        if (edit.group == Group::Man) LayerFamilyEdit(p, edit, change, p.manHoriz, nSoil > 1 || nTopo > 1);
        ManagementLayersRebuilt(p.slope);
        edit = asSlopeLength;
    } else if (edit.group == Group::Soil) {
        LayerFamilyEdit(p, edit, change, p.soilHoriz, nMan > 1 || nTopo > 1);
        edit = asSlopeLength;
    } else if (edit.group == Group::Topo) {
        TopoEdit(p, edit, change, nSoil > 1 || nMan > 1);
    }
    if (edit.group == Group::Slope) SlopeEdit(p, edit.name, change);
    SlopeTotalsFromTopoLayers(p.slope);
    const double length = Feet(p.slopeHoriz, 0);
    const double manTotal = Total(p.manHoriz);
    FitFamily(p, p.manHoriz, p.manLayer, length, change);
    FitFamily(p, p.soilHoriz, p.soilLayer, length, change);
    // A strip system lays its strips at its own widths on the new length; fitted, they would
    // be stretched with the slope.
    if (std::fabs(manTotal - length) > kSamePositionFt && SlopeNamesStripSystem(p.slope))
        ManagementLayersRebuilt(p.slope);
    return edit.group;
}

/// The slopes being reconciled on this thread, innermost first, each on its own frame. A
/// reconciliation reached again from inside one of the same slope (the interlocks of layer labels
/// that its look-ups calculate, the segment build it runs) leaves the slope to the one under way.
/// The list head is a plain pointer, so that it outlives every reconciliation a close at process
/// exit still runs.
class ReconcilingSlope {
public:
    explicit ReconcilingSlope(CSubObj* slope) : m_slope(slope), m_outer(t_innermost) { t_innermost = this; }
    ~ReconcilingSlope() { t_innermost = m_outer; }
    ReconcilingSlope(const ReconcilingSlope&) = delete;
    ReconcilingSlope& operator=(const ReconcilingSlope&) = delete;
    static bool Under(CSubObj* slope) {
        for (const ReconcilingSlope* frame = t_innermost; frame; frame = frame->m_outer)
            if (frame->m_slope == slope) return true;
        return false;
    }

private:
    static thread_local ReconcilingSlope* t_innermost;
    CSubObj* m_slope;
    ReconcilingSlope* m_outer;
};

thread_local ReconcilingSlope* ReconcilingSlope::t_innermost = nullptr;

}  // namespace

void SlopeSegmentLayers(CSubObj* slope, CAttr* trigger) {
    if (!slope || ReconcilingSlope::Under(slope)) return;
    const ReconcilingSlope reconciling(slope);
    const SegmentRole role = RoleOfSegments(slope);
    if (role != SegmentRole::FromLayers) LengthFromSegments(slope);
    if (role == SegmentRole::Alone) return;
    Profile profile(slope);
    if (!profile.Complete()) return;
    if (!trigger) trigger = profile.topoHoriz;
    // Leading segments: after an edit of the topography or the totals, the layers follow the
    // slope length the segments give.
    const Group edited = GroupOf(trigger->GetName());
    if (role == SegmentRole::Leading && (edited == Group::Topo || edited == Group::Slope)) trigger = profile.slopeHoriz;
    const std::string name = trigger->GetName();
    const Snapshot before(profile.Changeable());
    const Group group = Reconcile(profile, {name, GroupOf(name), EditedIndex(trigger)});
    const std::vector<CAttr*> changed = before.Changed();
    if (!changed.empty()) {
        FlowPathsRebuild(slope);
        for (CAttr* attr : changed) AnnounceChange(attr);
        if (!SegmentBuildReconciling()) SlopeBuildSegments(slope, SlopeSegmentParams(slope));
    } else if (group == Group::FlowPath || group == Group::Slope) {
        FlowPathsRebuild(slope);
    }
}

void InterlockSlopePieces(CAttr* attr, CSubObj* owner) {
    // Reached from the outputs of a calculation (the layer labels after a resize), the edit
    // that changed the profile has run the reconciliation already.
    if (!attr || CDeferredChanges::Holding()) return;
    CSubObj* object = owner ? owner : attr->GetOwnerObj();
    if (CSubObj::IsType(object, "SLOPE")) {
        SlopeSegmentLayers(object, attr);
        return;
    }
    if (!CSubObj::IsType(object, "WORKSHEET") && !CSubObj::IsType(object, "PLAN")) return;
    CAttr* slopes = object->GetAttr("WORK_ALT_SLOPE_PTR", GA_CREATE | GA_BOUND | GA_QUIET);
    for (int i = 0, n = slopes ? slopes->GetCount() : 0; i < n; ++i)
        if (CSubObj* slope = slopes->GetObj(i); CSubObj::IsType(slope, "SLOPE")) SlopeSegmentLayers(slope, attr);
}
