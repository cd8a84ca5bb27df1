// The slope clean-up, run on every slope read from storage: the approach and the systems
// brought in line, old flow-path lists and break lists converted, stored values that the
// current science reads differently filled or cleared, each step by the science version the
// slope was stored with.
#include "science/slope/slope_cleanup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "platform/message_box/message_box.h"
#include "science/hydrology/single_storm.h"
#include "science/management/operation.h"
#include "science/slope/slope_approach.h"
#include "science/slope/slope_man_layers.h"
#include "science/slope/flow_paths.h"
#include "science/slope/man_breaks.h"
#include "science/slope/man_layers.h"
#include "science/slope/profile_geometry.h"
#include "science/slope/segment_edits.h"
#include "science/slope/segments.h"
#include "science/slope/slope_ops.h"
#include "science/common/slope_params.h"
#include "science/slope/yield_inputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/common/constants.h"

namespace {

constexpr const char* kNone = "#ENTRY_NONE";
constexpr const char* kPieceBased = "SLOPE_APPROACH_LINEAR_PIECE_BASED";
constexpr const char* kDefaultFlowPath = "hydraulic-element-flow-paths\\default";
constexpr const char* kInternalMan = "MAN_PTR:INTERNAL";

/// A parameter the clean-up finds or creates; reported when it can be neither.
CAttr* Found(CSubObj* object, const char* name) {
    CAttr* attr = UnrecordedParam(object, name);
    if (!attr) AppMessageBox(kParamNotFoundMessage, name);
    return attr;
}

double Feet(CAttr* attr, int i, int variant = kVariantInterval) {
    return attr->GetFloat(i, 0, variant, "U_FOOT");
}

/// Stores a text that differs and tells its change.
void PutText(CAttr* attr, int i, const char* text) {
    if (!attr || attr->GetStr(i) == text) return;
    KeepAsInput(attr);
    if (attr->SetStr(text, i, 0, kVariantInterval, nullptr) > 0) AnnounceChange(attr);
}

/// Step 1 and the piece-based form: a by-segment slope that started piece-based started by
/// segment; whether the slope is described by its layers.
bool ApproachInLine(CSubObj* slope) {
    const std::string approach = ChoiceOrDefault(Found(slope, "SLOPE_APPROACH"));
    CAttr* initial = slope->GetAttr("SLOPE_APPROACH_INITIAL", GA_CREATE | GA_QUIET);
    const std::string first = initial ? ChoiceOrDefault(initial) : std::string();
    if (approach == "SLOPE_APPROACH_BY_SEGMENT" && first == kPieceBased) {
        initial->SetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval, nullptr);
        initial->SetCustom(true);
    }
    return IsPieceBasedForm(approach, first);
}

/// A slope whose segments are the user's, stored without them, builds them from its layers.
void SegmentsInLine(CSubObj* slope) {
    CAttr* stored = slope->GetAttr("SEG_HORIZ", GA_FIND_ONLY | GA_QUIET);
    if (!stored || !stored->HasStoredData()) SlopeBuildSegmentsFromLayers(slope);
}

/// Step 3: a slope length apart from its management layers' total rebuilds the segments.
void LengthInLine(CSubObj* slope) {
    CAttr* length = Found(slope, "SLOPE_HORIZ");
    CAttr* managements = Found(slope, "MAN_HORIZ");
    if (!length || !managements || managements->GetCount() == 0) return;
    const double total = Feet(managements, managements->GetCount() - 1, kVariantCumulative);
    if (std::fabs(Feet(length, 0) - total) > kSamePositionFt) SlopeSegmentLayers(slope, length);
}

/// A slope stored with the horizontal lengths and steepness of its topography layers, but not
/// their drops or surface lengths, holds the catalog's defaults for these, and a steepness edit
/// keeps the surface lengths: the two are derived from the stored ones (a topography stored by
/// its drops without its steepness keeps the drops, and the layers' totals give the rest), and
/// the slope totals from the layers when the layers add up to the slope length (else the
/// segment build reconciles them).
void TopographyInLine(CSubObj* slope) {
    CAttr* horiz = Found(slope, "TOPO_HORIZ");
    CAttr* steep = Found(slope, "TOPO_STEEP");
    CAttr* vert = Found(slope, "TOPO_VERT");
    CAttr* hypot = Found(slope, "TOPO_HYPOT");
    CAttr* length = Found(slope, "SLOPE_HORIZ");
    if (!horiz || !steep || !vert || !hypot || !length || length->GetCount() == 0) return;
    if (!horiz->HasStoredData() || (vert->HasStoredData() && hypot->HasStoredData())) return;
    const int n = horiz->GetCount();
    const bool byDrops = vert->HasStoredData() && !steep->HasStoredData();
    for (int i = 0; i < n && !byDrops; ++i) {
        GeoVertFromSteepHoriz(vert, steep, horiz, i);
        GeoHypotFromSteepHoriz(hypot, steep, horiz, i);
    }
    if (n > 0 && std::fabs(Feet(horiz, n - 1, kVariantCumulative) - Feet(length, 0)) <= kSamePositionFt)
        SlopeTotalsFromTopoLayers(slope);
}

/// A slope stored without its flow-path list holds the catalog's single bottom path, placed at
/// the catalog's slope length; away from this slope's bottom, the list is built from the topography.
void DefaultFlowPathInLine(CSubObj* slope) {
    for (const char* name : {"NUM_FLOW_PATHS", "FLOW_PATH_HORIZ", "FLOW_PATH_BREAK", "FLOW_PATH_TYPE"})
        if (CAttr* stored = slope->GetAttr(name, GA_FIND_ONLY | GA_QUIET); stored && stored->HasStoredData()) return;
    CAttr* length = Found(slope, "SLOPE_HORIZ");
    if (!length || length->GetCount() == 0) return;
    const FlowPathList list = FlowPathsRead(slope, "HYD_ELEM_FLOW_PATH_PTR");
    for (int i = 0; i < list.Size(); ++i)
        if ((list.kinds[i] & FLOW_PATH_BOTTOM) && std::fabs(list.positions[i] - Feet(length, 0)) > kSamePositionFt) {
            FlowPathsRebuild(slope);
            return;
        }
}

/// Step 4: a strip system needs three breaks; three breaks of other kinds than barrier sets
/// make the user's own system.
void StripSystemInLine(CSubObj* slope) {
    CAttr* system = Found(slope, "STRIP_BARRIER_SYSTEM_PTR");
    if (!system) return;
    const ManBreakList breaks = ManBreaksRead(slope);
    const bool none = StrEqualNoCase(TextAt(system, 0), kNone);
    if (!none && breaks.Size() < 3) {
        PutText(system, 0, kNone);
    } else if (none && breaks.Size() > 2) {
        int others = 0;
        for (int kind : breaks.kinds) others += (kind & ~(BREAK_BARRIER_SET_START | BREAK_BARRIER_SET_END)) != 0;
        if (others > 2) PutText(system, 0, "#ENTRY_CUSTOM");
    }
}

/// Step 6: one base management, and the management pointers' interlock run.
void SingleBaseManagement(CSubObj* slope) {
    CAttr* managements = Found(slope, "MAN_PTR");
    CAttr* base = Found(slope, "MAN_BASE_PTR");
    if (!managements || !base || (managements->GetCount() <= 1 && base->GetCount() <= 1)) return;
    {
        CEngineUpdateLock lock(base->CoreEngine());
        base->SetDimSize(1);
    }
    InterlockManPtrs(managements, slope);
}

/// Step 7: a hydraulic-element system with more flow paths than the slope holds goes.
void HydSystemInLine(CSubObj* slope) {
    CAttr* pointer = Found(slope, "HYD_ELEM_SYSTEM_PTR");
    CSubObj* system = pointer ? pointer->GetObj(0) : nullptr;
    if (!system) return;
    const int paths = WholeNumberAt(UnrecordedParam(system, "NUM_FLOW_PATH_IN_SYSTEM"), 0);
    CAttr* count = Found(slope, "NUM_FLOW_PATHS");
    CAttr* breaks = Found(slope, "FLOW_PATH_BREAK");
    if ((count && count->GetCount() < paths) || (breaks && breaks->GetCount() < paths)) PutText(pointer, 0, kNone);
}

/// Step 8: a flow-path list of an old version, its top, bottom and low-point entries taken
/// back to what the topography gives, built again and stored.
class OldFlowPaths {
public:
    explicit OldFlowPaths(CSubObj* slope) : m_slope(slope) {
        CAttr* pointer = UnrecordedParam(slope, "HYD_ELEM_SYSTEM_PTR");
        m_system = pointer ? pointer->GetObj(0) : nullptr;
        if (m_system) m_systemPath = TextAt(UnrecordedParam(m_system, "HYD_SYSTEM_FLOW_PATH_TYPE"), 0);
    }
    void Rebuild() {
        FlowPathList list = Read();
        CAttr* length = UnrecordedParam(m_slope, "SLOPE_HORIZ");
        if (list.Size() > 0 && list.positions[0] < kSamePositionFt) Settle(list, 0, true);
        if (length && list.Size() > 0 && std::fabs(list.positions.back() - Feet(length, 0)) <= kSamePositionFt)
            Settle(list, list.Size() - 1, true);
        LowPoints(list);
        FlowPathsFromSystem("NUM_FLOW_PATHS", m_slope, list, false);
        FlowPathsStore(m_slope, list);
        FlowPathBreaksCheck(m_slope);
    }

private:
    FlowPathList Read() const {
        FlowPathList list;
        CAttr* count = UnrecordedParam(m_slope, "NUM_FLOW_PATHS");
        CAttr* positions = UnrecordedParam(m_slope, "FLOW_PATH_HORIZ");
        CAttr* kinds = UnrecordedParam(m_slope, "FLOW_PATH_TYPE");
        CAttr* names = UnrecordedParam(m_slope, "HYD_ELEM_FLOW_PATH_PTR");
        for (int i = 0, n = count && positions ? std::min(count->GetCount(), positions->GetCount()) : 0; i < n; ++i) {
            int kind = 2;
            if (kinds && i < kinds->GetCount()) {
                kind = WholeNumberAt(kinds, i);
                if (kind < 1) kind = m_system ? FLOW_PATH_SYSTEM : FLOW_PATH_USER;
            }
            const std::string name = names && i < names->GetCount() ? names->GetStr(i) : FlowPathDefaultName();
            list.Append(Feet(positions, i), kind, name);
        }
        return list;
    }
    bool IsDefaultName(const std::string& name, bool withSystem) const {
        return StrEqualNoCase(name, "#ENTRY_DEFAULT") || StrEqualNoCase(name, kDefaultFlowPath) ||
               (withSystem && m_system && StrEqualNoCase(name, m_systemPath));
    }
    /// An entry of a default name goes; one the user named becomes the user's.
    void Settle(FlowPathList& list, int i, bool withSystem) const {
        if (IsDefaultName(list.names[i], withSystem))
            list.Remove(i);
        else
            list.kinds[i] = FLOW_PATH_USER;
    }
    void LowPoints(FlowPathList& list) const {
        CAttr* horiz = UnrecordedParam(m_slope, "TOPO_HORIZ");
        CAttr* steep = UnrecordedParam(m_slope, "TOPO_STEEP");
        if (!horiz || !steep) return;
        const int layers = std::min(horiz->GetCount(), steep->GetCount());
        const int entries = list.Size();
        for (int seen = 0, i = 0; seen < entries && i < list.Size(); ++seen) {
            bool removed = false;
            for (int k = 0; k + 1 < layers; ++k) {
                if (std::fabs(Feet(horiz, k, kVariantCumulative) - list.positions[i]) > kSamePositionFt) continue;
                const double above = steep->GetFloat(k, 0, kVariantInterval, "U_PERCENT_SLOPE");
                const double below = steep->GetFloat(k + 1, 0, kVariantInterval, "U_PERCENT_SLOPE");
                if (above > 0 && below < 0) {
                    removed = IsDefaultName(list.names[i], false);
                    Settle(list, i, false);
                }
                break;
            }
            if (!removed) ++i;
        }
    }

    CSubObj* m_slope;
    CSubObj* m_system = nullptr;
    std::string m_systemPath;
};

/// A repaired list written into the management layers: one layer between each two breaks,
/// ending at the lower one and holding its name.
void BreaksIntoLayers(CSubObj* slope, ManBreakList& list, const ManDisplayText& display) {
    ManFlagsToArrays(list);
    CAttr* breaks = Found(slope, "MAN_NEW_USE_BREAK");
    CAttr* layers = Found(slope, "MAN_LAYER");
    CAttr* lengths = Found(slope, "MAN_HORIZ");
    CAttr* managements = Found(slope, "MAN_PTR");
    if (!breaks || !layers || !lengths || !managements) return;
    {
        CEngineUpdateLock lock(breaks->CoreEngine());
        breaks->SetDimSize(list.Size());
        if (list.Size() >= 2) layers->SetDimSize(list.Size() - 1);
    }
    FnIndexFromOne(layers);
    ManBreaksStore(slope, list);
    for (int i = 1; i < list.Size() && i - 1 < lengths->GetCount(); ++i) {
        KeepAsInput(lengths);
        lengths->SetFloat(list.positions[i] - list.positions[i - 1], i - 1, 0, kVariantInterval, "U_FOOT");
        std::string name = list.names[i];
        if (name.find(kInternalMan) != std::string::npos) name = display(list.positions[i], i);
        PutText(managements, i - 1, name.c_str());
    }
    AnnounceChange(lengths);
}

/// The largest amount in inches, the no value left out; 0 when there is none.
double LargestInches(CAttr* amounts) {
    double largest = 0;
    for (int i = 0, n = amounts->GetCount(); i < n; ++i) {
        const double value = amounts->GetFloat(i, 0, kVariantInterval, "U_INCH");
        if (value != kNoValueFloat) largest = std::max(largest, value);
    }
    return largest;
}

/// A copy of the layer's management gets the layer's monthly amounts, 12 per year of the
/// layer's duration, the stored months repeated year after year; the layer then names the
/// copy, which is open and marked modified so that it is offered for saving, never saved here.
void LayerIrrigationByMonth(CSubObj* slope, CAttr* managements, int layer, CAttr* months) {
    const std::string name = managements->GetStr(layer);
    CFileSys* files = slope->CoreFiles();
    CFileObj* management = files ? files->FileOpen(name.c_str(), FO_REUSE | FO_CLONE, nullptr) : nullptr;
    if (!management) {
        AppMessageBox("MB_OLD_SLOPE_IRRIGATION_NO_MANAGEMENT", name.c_str(), CSubObj::GetFilename(slope).c_str(),
                      MSG_ONCE_PER_ARGS, 0);
        return;
    }
    CAttr* kind = Found(management, "MAN_IRRIG_SUB_OBJ_PTR");
    if (!kind) return;
    kind->SetCustom(true);
    kind->SetStr("MAN_IRRIG_BY_MONTH_SUB_OBJ", 0, 0, kVariantInterval, nullptr);
    CSubObj* byMonth = kind->GetObj(0);
    CAttr* amounts = byMonth ? Found(byMonth, "MAN_IRRIG_BY_MONTH_AMT") : nullptr;
    CAttr* durations = slope->GetAttr("MAN_DURATION", GA_FIND_ONLY | GA_QUIET);
    const int stored = months->GetCount();
    const int count = durations && stored > 0 ? 12 * std::max(0, WholeNumberAt(durations, layer)) : 0;
    if (amounts && count > 0) {
        amounts->SetDimSize(count);
        for (int i = 0; i < count && i < amounts->GetCount(); ++i)
            amounts->SetFloat(months->GetFloat(i % stored, 0, kVariantInterval, "U_INCH"), i, 0, kVariantInterval,
                              "U_INCH");
        amounts->SetCustom(true);
        amounts->SetStoredData(true);
    }
    management->SetModified(1);
    PutText(managements, layer, CSubObj::GetFilename(management).c_str());
    InterlockManPtrs(managements, slope);
    slope->Set(OBJ_MODIFIED_LOADING);
}

/// Step 11: the monthly irrigation of old slopes, one irrigation object per management layer,
/// moved into the layers' managements once the user agrees (asked once per slope).
void MonthlyIrrigationConvert(CSubObj* slope) {
    CAttr* pointer = slope->GetAttr("SLOPE_IRRIGATION_PTR", GA_FIND_ONLY | GA_QUIET);
    CSubObj* irrigation = pointer ? pointer->GetObj(0) : nullptr;
    CAttr* perLayer = irrigation ? irrigation->GetAttr("IRRIGATION_OBJ_PTR", GA_FIND_ONLY | GA_QUIET) : nullptr;
    CAttr* managements = perLayer ? Found(slope, "MAN_PTR") : nullptr;
    if (!managements) return;
    bool asked = false, agreed = false;
    for (int i = 0, m = std::min(perLayer->GetCount(), managements->GetCount()); i < m; ++i) {
        CSubObj* layerIrrigation = perLayer->GetObj(i);
        CAttr* months = layerIrrigation ? layerIrrigation->GetAttr("IRRIG_AMT_MONTH", GA_FIND_ONLY | GA_QUIET) : nullptr;
        if (!months) continue;
        if (!asked && LargestInches(months) > 0) {
            asked = true;
            const std::string file = CSubObj::GetFilename(slope);
            const std::string shortName = file.substr(file.find_last_of('\\') + 1);
            agreed = AppMessageBox("MB_OLD_SLOPE_IRRIGATION", shortName.c_str(), nullptr, 0, MB_YESNO) == IDYES;
        }
        if (agreed) LayerIrrigationByMonth(slope, managements, i, months);
    }
}

/// Step 13: the slope's residue inputs by mass without an amount take the amount their
/// management adds on that date by that operation.
void ResidueAmountsFill(CSubObj* slope) {
    CAttr* pointer = slope->GetAttr("SLOPE_RES_INPUTS_PTR", GA_FIND_ONLY | GA_QUIET);
    CSubObj* inputs = pointer ? pointer->GetObj(0) : nullptr;
    if (!inputs) return;
    CAttr* residues = Found(inputs, "SLOPE_RES_INPUTS_RES_PTR");
    CAttr* amounts = Found(inputs, "SLOPE_RES_INPUTS_RES_AMT");
    CAttr* managements = Found(inputs, "SLOPE_RES_INPUTS_MAN_STRING");
    CAttr* dates = Found(inputs, "SLOPE_RES_INPUTS_DATE_STRING");
    CAttr* operations = Found(inputs, "SLOPE_RES_INPUTS_OP_NAME");
    CFileSys* files = slope->CoreFiles();
    if (!residues || !amounts || !managements || !dates || !operations || !files) return;
    for (int row = 0, n = amounts->GetCount(); row < n; ++row) {
        CSubObj* residue = residues->GetObj(row);
        if (!residue || GetParamStr("RES_MASS_COVER_CHOICE", residue, 0) != "RES_MASS_COVER_CHOICE_BY_MASS" ||
            !(amounts->GetFloat(row, 0, kVariantInterval, "U_POUND_P_AC") < 0))
            continue;
        CSubObj* management = files->FileOpen(TextAt(managements, row).c_str(), FO_REUSE | FO_QUIET, nullptr);
        if (!management) continue;
        const std::string key = TextAt(dates, row) + TextAt(operations, row) + TextAt(residues, row);
        CAttr* ops = UnrecordedParam(management, "OP_PTR");
        CAttr* opDates = UnrecordedParam(management, "OP_DATE");
        CAttr* added = UnrecordedParam(management, "RES_ADDED");
        CAttr* external = UnrecordedParam(management, "EXT_RES_PTR");
        for (int op = 0, m = ops ? ops->GetCount() : 0; op < m; ++op) {
            CSubObj* operation = ops->GetObj(op);
            CAttr* processes = operation ? UnrecordedParam(operation, "OP_PROCESS_PTR") : nullptr;
            bool adds = false;
            for (int p = 0, k = processes ? processes->GetCount() : 0; p < k && !adds; ++p)
                adds = processes->GetStr(p) == "OP_PROCESS_ADD_OTHER_RES";
            if (!adds || !external) continue;
            if (external->GetStr(op).empty()) external->SetToDefault(op, 0);
            const std::string text = (opDates ? opDates->GetText(op, kVariantInterval, "U_MMDDYY") : std::string()) +
                                     ops->GetStr(op) + external->GetStr(op);
            if (text.empty() || !StrEqualNoCase(text, key) || !added) continue;
            amounts->SetFloat(added->GetFloat(op, 0, kVariantInterval, "U_POUND_P_AC"), row, 0, kVariantInterval,
                              "U_POUND_P_AC");
            break;
        }
    }
}

/// Step 14: a stored rock cover below 0 (the no value among them) is 0. Only values read from
/// storage are looked at: binding the table would compute it, and the segments with it, on
/// every load.
void RockCoverAtLeastZero(CSubObj* slope) {
    CAttr* pointer = Found(slope, "SLOPE_ROCK_COVER_INPUTS_PTR");
    CSubObj* inputs = pointer ? pointer->GetObj(0) : nullptr;
    CAttr* values = inputs ? inputs->GetAttr("SLOPE_ROCK_COVER_INPUTS_VAL", GA_FIND_ONLY | GA_QUIET) : nullptr;
    for (int i = 0, n = values ? values->GetCount() : 0; i < n; ++i)
        if (values->GetFloat(i, 0, kVariantInterval, "U_PERCENT") < 0)
            values->SetFloat(0, i, 0, kVariantInterval, "U_PERCENT");
}

/// A pre- or post-management of the default management stored by old versions means none.
void NoDefaultManagement(CSubObj* slope, const char* name) {
    CAttr* pointer = Found(slope, name);
    const std::string text = TextAt(pointer, 0);
    if (StrEqualNoCase(text, "#ENTRY_DEFAULT") || text.find("default") != std::string::npos) PutText(pointer, 0, kNone);
}

/// Step 15: the steps of later versions; one that cannot run is reported and the others go on.
void LateVersionSteps(CSubObj* slope, int version) {
    if (version <= 20140127) SlopeYieldInputsSync(slope, false);
    if (version <= 20150722) {
        if (CSubObj* storm = GetRootSingleStormObj(slope)) {
            if (GetParamStr("SINGLE_STORM_MODEL_CHOICE", storm, 0) != "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE")
                if (CAttr* periods = slope->GetAttr("SEG_RUNOFF_EVENT_RET_PERIOD", GA_FIND_ONLY | GA_QUIET))
                    for (int i = 0, n = periods->GetCount(); i < n; ++i)
                        periods->SetFloat(kNoValueFloat, i, 0, kVariantInterval, nullptr);
        } else {
            AppMessageBox("MB_SLOPE_CLEANUP_NO_SINGLE_STORM", CSubObj::GetFilename(slope).c_str(), nullptr,
                          MSG_ONCE_PER_ARGS, 0);
        }
    }
    if (version <= 20180514)
        if (CAttr* layers = Found(slope, "SEG0_RES_LAYER")) layers->SetStoredData(false);
    if (version <= 20200103) {
        NoDefaultManagement(slope, "SLOPE_PRE_MAN_PTR");
        NoDefaultManagement(slope, "SLOPE_POST_MAN_PTR");
    }
}

}  // namespace

void ManNewUseBreaksConvert(CSubObj* slope) {
    const ManDisplayText display = SlopeManDisplayText(slope);
    ManBreakList list = ManBreaksRead(slope);
    for (int i = 0; i < list.Size(); ++i) {
        if (list.names[i].find(kInternalMan) == std::string::npos) continue;
        std::string name = ManPtrAtPosition(UnrecordedParam(slope, "MAN_HORIZ"), UnrecordedParam(slope, "MAN_PTR"),
                                            list.positions[i]);
        if (name.find(kInternalMan) != std::string::npos) {
            name = display(list.positions[i], i);
            if (i > 0) list.kinds[i - 1] |= BREAK_BARRIER_SET_START;
            list.kinds[i] |= BREAK_BARRIER_SET_END;
        }
        list.names[i] = name;
    }
    ManBreaksStore(slope, list);
    if (ManBreaksRepair(list, slope, display)) BreaksIntoLayers(slope, list, display);
    ManBreakList synced = ManBreaksRead(slope);
    bool broken = false;
    if (synced.Size() > 0 && ManBreaksSyncLayers(synced, slope, display, broken)) ManBreaksStore(slope, synced);
    ManLayersBuild(slope, display);
}

void SlopeCleanupFn(CSubObj* slope) {
    if (!slope) return;
    const int version = slope->GetDataScience();
    // Every slope keeps its topography, whichever approach it is stored under: a switch to the
    // pieces reconciles it.
    TopographyInLine(slope);
    if (!ApproachInLine(slope)) {
        SegmentsInLine(slope);
        SegFlowPathsSync(slope, "SEGMENT", Found(slope, "SEG_HORIZ"));
    } else {
        LengthInLine(slope);
        StripSystemInLine(slope);
        if (version <= 20030131) SlopeSegmentLayers(slope, nullptr);
        if (version <= 20030415) SingleBaseManagement(slope);
        HydSystemInLine(slope);
        if (version <= 20041027) OldFlowPaths(slope).Rebuild();
        if (version <= 20030602)
            for (const char* name : {"TOP_SEG_IN_SECTION", "BOTTOM_SEG_IN_SECTION", "SEGMENT"}) Found(slope, name);
        ManNewUseNamesRefresh(slope, SlopeManDisplayText(slope));
        ManNewUseBreaksConvert(slope);
        if (version <= 20050701) MonthlyIrrigationConvert(slope);
        DefaultFlowPathInLine(slope);
        FlowPathBreaksCheck(slope);
    }
    ResidueAmountsFill(slope);
    RockCoverAtLeastZero(slope);
    LateVersionSteps(slope, version);
}
