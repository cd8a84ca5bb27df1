// The daily operation depths of a profile's segments and the tile-drain adjustment of their
// detachment.
#include "science/erosion/op_depth.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <map>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/erosion/seg_factor_inputs.h"
#include "science/slope/flow_paths.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/layer_controls.h"

namespace {

// Spreads the soil-disturbing operations of each management over the simulation days and hands
// every segment the columns of its layer; a second entry point gives each segment a drain
// adjustment. FnSegSimDayOpDepth first condenses a management to one record per operation day,
// then OpDepthLayout repeats those records cycle by cycle, and only then are the segments written.
// A slope by cells skips these steps and copies management-day values. Inconsistent data does not
// stop a run: it is reported with the slope's file name and neutral values are used.
void ReportOnce(const char* key, CSubObj* slope) {
    AppMessageBox(key, CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
}

/// The operation days of a management that disturb the soil (a depth above kZeroBelow), each with
/// the largest depth and share of its operations, in order of days.
std::vector<OpDepthDay> ManagementOpDays(CSubObj* management) {
    CAttr* dates = management ? GetParam("OP_DATE", management) : nullptr;
    CAttr* operations = management ? GetParam("OP_PTR", management) : nullptr;
    CAttr* depths = management ? GetParam("MAN_OP_DEPTH", management) : nullptr;
    // Keyed by the day offset, the map merges operations that fall on one day and hands the days
    // back in order.
    std::map<int, OpDepthDay> days;
    // Dates and depths are paired by index, so the shorter list sets the count. Without a
    // management both are null and the result is empty.
    const int count = dates && depths ? std::min(dates->GetCount(), depths->GetCount()) : 0;
    // Offsets are counted from the first entry, not from the earliest date. An entry dated before
    // it gets a negative offset, which OpDepthLayout passes over.
    const int first = count > 0 ? dates->GetIntAt(0, 0) : 0;
    for (int k = 0; k < count; ++k) {
        const double depth = depths->GetFloat(k, 0, kVariantInterval, "U_MM");
        // An operation too shallow to count is dropped whole, so its disturbed share does not
        // reach the day either.
        if (!(depth > kZeroBelow)) continue;
        OpDepthDay& day = days[dates->GetIntAt(k, 0) - first];
        day.depth = std::max(day.depth, depth);
        CSubObj* operation = operations && k < operations->GetCount() ? operations->GetObj(k) : nullptr;
        // Depth and share are maximized separately and may come from different operations: 100 mm
        // with 30 percent and 50 mm with 80 percent on one day give 100 mm and 80 percent. A new
        // record starts at -1, so the first operation replaces both.
        day.share = std::max(day.share, OperationDisturbedShare(operation));
    }
    std::vector<OpDepthDay> result;
    for (auto& [offset, day] : days) {
        day.offset = offset;
        result.push_back(day);
    }
    return result;
}

/// The layer inputs of the slope, looked up once per run.
struct LayerInputs {
    // segLayer is indexed by segment and holds a layer number, while managements and daysInMan are
    // indexed by layer. A pointer may be null, so readers must allow for a missing list.
    CAttr *managements = nullptr, *segLayer = nullptr, *daysInMan = nullptr, *firstOpDay = nullptr,
          *yearsOffset = nullptr;
    int firstDayFirstMan = 0;
};

LayerInputs ReadLayerInputs(CSubObj* slope) {
    LayerInputs in;
    in.managements = GetParam("MAN_PTR", slope);
    in.segLayer = GetParam("SEG_MAN_LAYER", slope);
    in.daysInMan = GetParam("DAY_IN_THIS_MAN", slope);
    in.firstOpDay = GetParam("MAN_JULIAN_DAY_FIRST_OP", slope);
    in.yearsOffset = GetParam("SLOPE_MAN_YRS_OFFSET", slope);
    in.firstDayFirstMan = WholeNumberAt(GetParam("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope), 0);
    GetParamIfListed("SLOPE_SIM_HAS_CHANGED", slope);
    GetParamIfListed("MAN_DAY_START_SIM", slope);
    return in;
}

/// The drain system's adjustment of each segment: 1 without a system; the single value for a
/// one-layer soil; else the adjustment of the segment's soil layer, 1 (reported) for a soil the
/// layers do not hold or for layers the system's effects do not match.
std::vector<double> DrainAdjustments(CSubObj* slope, int segments) {
    std::vector<double> values(segments, 1.0);
    CAttr* system = GetParam("DRAIN_SYSTEM_PTR", slope);
    const std::string name = system && system->GetCount() > 0 ? system->GetStr(0) : std::string();
    if (name.empty() || StrEqualNoCase(name, "#ENTRY_NONE")) return values;
    CAttr* soils = GetParam("SOIL_PTR", slope);
    const int layers = soils ? soils->GetCount() : 0;
    // With one layer the value holds for the whole slope and no soil names are compared.
    if (layers == 1) {
        const double single = GetParamFloat("DRAIN_SYSTEM_SINGLE_VALUE", slope, 0, 0, kVariantInterval, "U_FRACTION");
        std::fill(values.begin(), values.end(), single);
        return values;
    }
    CSubObj* effects = GetParamPtr("DRAIN_SYSTEM_EFFECT_PTR", slope);
    CAttr* effect = effects ? GetParam("DRAIN_DETACH_EFFECT", effects) : nullptr;
    // Effects and soil layers are matched by index alone, so unequal counts make any pairing
    // meaningless and all segments keep 1.
    if (!effect || effect->GetCount() != layers) {
        ReportOnce("MB_DRAIN_EFFECT_LAYERS_DIFFER", slope);
        return values;
    }
    CAttr* segSoil = GetParam("SEG_SOIL", slope);
    bool unknown = false;
    for (int i = 0; i < segments; ++i) {
        const std::string soil = segSoil && i < segSoil->GetCount() ? segSoil->GetStr(i) : std::string();
        // The search ignores case and takes the first layer of that name; ending at layers means
        // that none matched.
        int layer = 0;
        while (layer < layers && !StrEqualNoCase(soils->GetStr(layer), soil)) ++layer;
        if (layer < layers)
            values[i] = effect->GetFloat(layer, 0, kVariantInterval, "U_FRACTION");
        else
            unknown = true;
    }
    // Raised after the loop, so that several unmatched segments lead to one call.
    if (unknown) ReportOnce("MB_DRAIN_SEGMENT_SOIL_UNKNOWN", slope);
    return values;
}

}  // namespace

double OperationDisturbedShare(CSubObj* operation) {
    CAttr* processes = operation ? GetParam("OP_PROCESS_PTR", operation) : nullptr;
    // A negative index means that the operation has no surface-disturbing process. Each later
    // lookup passes a null on, so a gap anywhere in the chain ends in a share of 0.
    const int at = processes ? processes->FindChoice("OP_PROCESS_DISTURB_SURF") : -1;
    CSubObj* process = at >= 0 ? processes->GetObj(at) : nullptr;
    CAttr* share = process ? GetParamIfListed("OP_PERC_SURF_DIST", process) : nullptr;
    return share && share->GetCount() > 0 ? share->GetFloat(0, 0, kVariantInterval, nullptr) : 0;
}

void OpDepthLayout(const OpDepthLayer& layer, int days, std::vector<double>& depth, std::vector<double>& share) {
    if (days <= 0 || layer.length <= 0) return;
    // The extra cycle covers the remainder of the integer division: 1000 days at length 365 give 2
    // + 1 = 3 cycles, starting at 0, 365 and 730 for a first day of 0. Where the division is
    // exact, the extra cycle lands on the days of the first one and writes the same values again.
    const int cycles = std::max(1, days / layer.length) + 1;
    for (int c = 0; c < cycles; ++c) {
        // Widened before the multiplication, so that many cycles of a long layer cannot overflow
        // an int.
        const long long start = layer.firstDay + static_cast<long long>(c) * layer.length;
        for (const OpDepthDay& op : layer.ops) {
            // An offset at or past the layer's length would fall into the next cycle, so it is
            // left out.
            if (op.offset < 0 || op.offset >= layer.length) continue;
            // In the example of 1000 days, offset 300 of the third cycle is day 1030, which wraps
            // to day 30.
            const int day = PositiveMod(start + op.offset, days);
            // Where cycles overlap after wrapping, the later one wins. A share of 0 counts as
            // nothing to write, so the day keeps the share it had.
            if (op.depth > kZeroBelow) depth[day] = op.depth;
            if (op.share > kZeroBelow) share[day] = op.share;
        }
    }
}

int FnSegSimDayOpDepth(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    CAttr* depthOut = SizedOutput("SEG_SIM_DAY_OP_DEPTH");
    CAttr* shareOut = SizedOutput("SEG_SIM_DAY_OP_PORTION_DIST");
    if (ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope)) == "SLOPE_APPROACH_BY_CELL")
        return ErosionCellCopies(slope, {{"MAN_DAY_OP_DEPTH", "SEG_SIM_DAY_OP_DEPTH", "U_MM", -1},
                                         {"MAN_DAY_OP_PORTION_DIST", "SEG_SIM_DAY_OP_PORTION_DIST", "U_PERCENT", -1}});
    const LayerInputs in = ReadLayerInputs(slope);
    const int days = GetParamSize("DAY_IN_SIM", slope);
    const int segments = in.segLayer ? in.segLayer->GetCount() : 0;
    if (days == 0 || segments == 0) return 0;
    // Every segment of a layer has the layer's days; a segment in no layer has none.
    const std::vector<double> noDepth(days, -1.0), noShare(days, 0.0);
    std::vector<std::vector<double>> depth, share;
    // Layers may point to the same management, so its operations are condensed once and reused.
    std::map<CSubObj*, std::vector<OpDepthDay>> opDays;
    bool noLength = false;
    for (int m = 0, n = in.managements ? in.managements->GetCount() : 0; m < n; ++m) {
        // Both columns are added before any continue, because the segments later look them up by
        // layer number. A skipped layer must still hold its place with neutral values.
        depth.push_back(noDepth);
        share.push_back(noShare);
        OpDepthLayer layer;
        layer.length = WholeNumberAt(in.daysInMan, m);
        if (layer.length <= 0) {
            noLength = true;
            continue;
        }
        bool run = false;
        // A layer that no segment uses is not laid out, which saves reading its management.
        for (int s = 0; s < segments && !run; ++s) run = WholeNumberAt(in.segLayer, s) == m;
        if (!run) continue;
        layer.firstDay = LayerCycleStartDay(in.firstOpDay, in.yearsOffset, in.firstDayFirstMan, m, days);
        CSubObj* management = in.managements->GetObj(m);
        auto found = opDays.find(management);
        if (found == opDays.end()) found = opDays.emplace(management, ManagementOpDays(management)).first;
        layer.ops = found->second;
        OpDepthLayout(layer, days, depth[m], share[m]);
    }
    if (noLength) ReportOnce("MB_OP_DEPTH_LAYER_NO_DAYS", slope);
    CBulkWrite depthWrite(depthOut, "U_MM"), shareWrite(shareOut, "U_PERCENT");
    for (int s = 0; s < segments; ++s) {
        const int m = WholeNumberAt(in.segLayer, s);
        // A layer number outside the list gives the segment the neutral columns instead of an
        // index out of range.
        const bool layered = m >= 0 && m < static_cast<int>(depth.size());
        depthWrite.Column(s, layered ? depth[m] : noDepth);
        shareWrite.Column(s, layered ? share[m] : noShare);
    }
    // The bitwise OR makes sure that both writes are finished; a logical OR could skip the second.
    return depthWrite.Done() | shareWrite.Done();
}

int FnSegTileDrainAdjustment(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    CAttr* output = SizedOutput("SEG_TILE_DRAIN_DETACH_ADJUST");
    if (!output) return 0;
    // The output's own size sets the number of segments, so one value is made for each slot.
    return WriteValues(output, DrainAdjustments(slope, output->GetCount()), "U_FRACTION");
}
