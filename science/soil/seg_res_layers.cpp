// Residue layers, management depth and the MASC PLU adjustment of a slope's segments.
#include "science/soil/seg_res_layers.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/simulation/sim_cells.h"
#include "science/common/seg_day_helpers.h"
#include "science/slope/slope_cells.h"
#include "science/common/layer_controls.h"

namespace {

// Works out how many one-inch soil layers a slope's segments need, how deep their managements
// disturb the soil, and how far aggregate death lowers the daily PLU. The layer count has two
// sources, the segment cells' combinations or the segments' own managements, and both feed one
// store step that caps, sizes and labels. Counts travel as a vector in segment order, so a
// position in it is the segment's index. The PLU step splits on the same approach test: by cell it
// blanks its outputs, otherwise it multiplies the unadjusted PLU by an exponential factor.
constexpr const char* kRootsDepth =
    "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_DEPTH_TO_SUM_ROOTS";
constexpr const char* kDisturbSurface = "OP_PROCESS_DISTURB_SURF";
/// Layers above the soil (two) and the one that holds the deepest inch.
constexpr int kLayersAboveDepth = 3;

/// The layer counts of the segments by their managements, the roots depth and MASC.
std::vector<int> CountsBySegment(CSubObj* slope) {
    // The roots depth and the MASC bottom layer belong to the slope, so they are read once; only
    // the operation depth differs between segments.
    const double roots = GetParamFloat(kRootsDepth, slope, 0, 0, kVariantInterval, "U_INCH");
    CMASCControlsClass masc;
    const double mascBottom = masc.Load(slope) == 1 ? masc.bottomLayer : 0;
    std::vector<int> counts;
    CAttr* segMan = GetParamIfListed("SEG_MAN", slope);
    for (int i = 0, n = segMan ? segMan->GetSize() : 0; i < n; ++i) {
        CSubObj* management = segMan->GetObj(i);
        CAttr* depths = management ? GetParam("MAN_OP_DEPTH", management) : nullptr;
        // A segment without a management or depth list takes the no value here, which leaves the
        // roots and MASC depths to decide the maximum.
        const double deepest =
            depths ? CAttr::GetMaxFloat(depths, kVariantInterval, "U_INCH") : kNoValueFloat;
        const double depth = std::max({deepest, roots, mascBottom});
        // Adding 0.5 before the cast rounds to the nearest inch: a depth of 6.4 becomes 6.9, is
        // cut to 6, and gives 9 layers. The clamp keeps a negative depth from reducing the count
        // below 3 and a huge one within the range of int.
        counts.push_back(static_cast<int>(std::clamp(depth + 0.5, 0.0, 1e6)) + kLayersAboveDepth);
    }
    return counts;
}

/// The layer counts of the segments by the combinations of their cells; false without a
/// simulation.
bool CountsByCell(CSubObj* slope, std::vector<int>& counts) {
    // False is returned only here, before any count is added; a slope without a cell name list
    // still succeeds, with no counts.
    CSubObj* simulation = CellSimulation(slope);
    if (!simulation) return false;
    CAttr* cellNames = GetParamIfListed("HILLSLOPE_SEG_CELL_NAMES", slope);
    for (int i = 0, n = cellNames ? cellNames->GetSize() : 0; i < n; ++i) {
        const std::string name = cellNames->GetStr(i);
        CSubObj* cell = SimFindCellByName(simulation, name.c_str(), true);
        CSubObj* combo = cell ? GetParamPtr("CELL_COMBO_PTR", cell) : nullptr;
        CAttr* layers = combo ? GetParamIfListed("MAN_RES_LAYERS", combo) : nullptr;
        // A segment whose cell or combination is not there counts no layers.
        if (!combo) AppMessageBox("MB_SEG_CELL_COMBO_NOT_FOUND", name.c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
        // One count is added for each name even when the lookup fails, because skipping one would
        // shift the later segments' counts. A combination that exists but has no layer list gives
        // 0 without a message.
        counts.push_back(layers ? layers->GetSize() : 0);
    }
    return true;
}

/// Whether the dimension's values are its labels 1, 2, ...
bool LabelledFromOne(CAttr* index) {
    for (int i = 0, n = index->GetSize(); i < n; ++i)
        if (index->GetFloat(i, 0, kVariantInterval, nullptr) != i + 1) return false;
    return true;
}

/// The dimension sized to the largest count and labelled, and the counts stored.
int StoreCounts(CAttr* index, CAttr* perSegment, std::vector<int>& counts) {
    bool capped = false;
    // The cap is applied in place, before the maximum is taken, so the dimension and the stored
    // counts agree: counts of 9 and 60 become 9 and 48, and the dimension gets 48. The flag delays
    // the message until after the loop.
    for (int& count : counts) {
        if (count <= kMaxSegResLayers) continue;
        count = kMaxSegResLayers;
        capped = true;
    }
    if (capped)
        AppMessageBox("MB_SEG_RES_LAYERS_LIMITED", IntNumberText(kMaxSegResLayers), nullptr,
                      MSG_ONCE_PER_KEY);
    int result = 0;
    const int largest = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    // With no counts, or with zeros alone, the dimension keeps its present size and labels.
    if (index && largest > 0) {
        if (index->Dims().GetSize(0) != largest) {
            index->SetDimSize(largest);
            result |= 1;
        }
        // Labels are checked after the resize so that entries it added are covered too, and a
        // dimension of the right size with other labels is still corrected.
        if (!LabelledFromOne(index)) {
            FnIndexFromOne(index);
            result |= 1;
        }
    }
    if (perSegment) {
        // The output's own size decides how many values are written; entries past the last count
        // get 0.
        CFloatArray values(perSegment->GetSize());
        for (int i = 0; i < values.GetSize(); ++i)
            values[i] = i < static_cast<int>(counts.size()) ? counts[i] : 0;
        result |= values.WriteAttr(values.GetSize(), perSegment, 0, kVariantInterval, nullptr);
    }
    return result;
}

/// The deepest incorporation of the management's surface-disturbing processes, in inches.
double DisturbanceDepth(CSubObj* management) {
    CAttr* operations = management ? GetParam("OP_PTR", management) : nullptr;
    // Starting at 0 makes 0 the answer for a missing management, for one without disturbing
    // processes, and for a negative depth.
    double depth = 0;
    for (int row = 0, rows = operations ? operations->GetSize() : 0; row < rows; ++row) {
        CSubObj* operation = operations->GetObj(row);
        CAttr* processes = operation ? GetParam("OP_PROCESS_PTR", operation) : nullptr;
        // Skips an operation without the disturbing process before its list is walked; the inner
        // loop then pairs each process name with the object at the same position.
        if (!processes || !processes->HasChoiceText(kDisturbSurface)) continue;
        for (int p = 0, n = processes->GetSize(); p < n; ++p) {
            if (processes->GetStr(p) != kDisturbSurface) continue;
            CSubObj* process = processes->GetObj(p);
            const double incorporation =
                process ? GetParamFloat("OP_INCORP_DEPTH", process, 0, 0, kVariantInterval, "U_INCH") : 0;
            depth = std::max(depth, incorporation);
        }
    }
    return depth;
}

/// The value at the flat index, or the fallback beyond the array or for the no value.
double ValueAt(const CFloatArray& values, int index, double fallback) {
    // An empty array, as ValuesOf gives for a missing attribute, yields the fallback at any index
    // from 0 up, so callers need no separate null test.
    if (index >= values.GetSize() || values[index] == kNoValueFloat) return fallback;
    return values[index];
}

/// Reads an attribute's values in the unit; empty for a missing attribute.
CFloatArray ValuesOf(CAttr* attr, const char* unit) {
    CFloatArray values;
    if (attr) values.ReadAttr(attr, unit);
    return values;
}

}  // namespace

bool SlopeByCell(CSubObj* slope) {
    CAttr* approach = GetParamIfListed("SLOPE_APPROACH", slope);
    GetParamIfListed("SLOPE_SIM_HAS_CHANGED", slope);
    return approach && GetParamStr("SLOPE_APPROACH", slope, 0) == "SLOPE_APPROACH_BY_CELL";
}

CSubObj* CellSimulation(CSubObj* slope) {
    CSubObj* simulation = SlopeSimulationObj(slope);
    return CSubObj::IsType(simulation, "SIMULATION_OBJ") ? simulation : nullptr;
}

int SegResLayerDepths(CAttr* index, CSubObj* slope, CAttr* perSegment) {
    if (!slope) return -1;
    std::vector<int> counts;
    if (SlopeByCell(slope)) {
        // Failing here leaves both outputs as they were, since nothing is stored until the counts
        // are complete.
        if (!CountsByCell(slope, counts)) return -1;
    } else {
        counts = CountsBySegment(slope);
    }
    return StoreCounts(index, perSegment, counts);
}

int FnIndexSegResLayer(CAttr*, CSubObj* slope) {
    CAttr* index = GetOutputParam("SEG0_RES_LAYER");
    CAttr* perSegment = GetOutputParam("SEG_NUM_RES_LAYERS");
    return SegResLayerDepths(index, slope, perSegment);
}

int FnSegMaxManDepth(CAttr*, CSubObj* slope) {
    CAttr* output = GetOutputParam("SEG_MAX_MAN_DEPTH");
    if (!slope || !output) return 0;
    CAttr* segMan = GetParamIfListed("SEG_MAN", slope);
    const int segments = segMan ? segMan->GetSize() : 0;
    // Depths are cached by management name, so segments whose managements share a name get the
    // depth found for the first of them.
    std::unordered_map<std::string, double> depthByName;
    CFloatArray depths(output->GetSize());
    for (int i = 0; i < depths.GetSize(); ++i) {
        if (i >= segments) {
            depths[i] = 0;
            continue;
        }
        const std::string name = segMan->GetStr(i);
        auto known = depthByName.find(name);
        if (known == depthByName.end())
            known = depthByName.emplace(name, DisturbanceDepth(segMan->GetObj(i))).first;
        depths[i] = known->second;
    }
    return depths.WriteAttr(depths.GetSize(), output, 0, kVariantInterval, "U_INCH");
}

int FnSegSimDayPLU_MASC_Adj(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    const bool byCell = SlopeByCell(slope);
    GetParamIfListed("BOTTOM_SEG_IN_SECTION", slope);
    CAttr* adjustment = GetOutputParam("SEG_SIM_DAY_PLU_MASC_ADJ");
    CAttr* plu = GetOutputParam("SEG_SIM_DAY_PLU");
    int result = 0;
    if (byCell) {
        // Without a simulation the outputs are left untouched; with one, both are set to the no
        // value and the segment calculation below is not reached.
        if (!CellSimulation(slope)) return -1;
        GetParam("SEG0_RES_LAYER", slope);
        RArray<CAttr*> outputs;
        for (CAttr* output : {adjustment, plu})
            if (output) outputs.Add(output);
        AttrsSetNoValue(outputs, result);
        return result;
    }
    CAttr* segmentRoot = GetParam("SEGMENT", slope);
    CAttr* dayRoot = GetParam("DAY_IN_SIM", slope);
    const int segments = segmentRoot ? segmentRoot->GetSize() : 0;
    const int days = dayRoot ? dayRoot->GetSize() : 0;
    // The net surface cover is taken as it stands: its subfactor reads the slope-length exponent,
    // which reads this PLU, so bringing it up to date here would run that chain inside itself.
    CAttr* surfaceCoverAttr = GetParamEx("SEG_SIM_DAY_NET_SURF_COV", slope, GA_CREATE | GA_QUIET);
    // The canopy cover and the deaths are requested with GA_BOUND, which the surface cover above
    // leaves out; adding it there would start the nested chain.
    CAttr* canopyCoverAttr = GetParamEx("SEG_SIM_DAY_NET_CANOPY_COVER", slope, GA_CREATE | GA_BOUND | GA_QUIET);
    CAttr* deathAttr = GetParamEx("SEG_SIM_DAY_MASC_TILL_DEPTH_ELA_NET_DEATH", slope, GA_CREATE | GA_BOUND | GA_QUIET);
    const CFloatArray noMasc = ValuesOf(GetParam("SEG_SIM_DAY_PLU_NO_MASC", slope), "U_FRACTION");
    CMASCControlsClass masc;
    const bool loaded = masc.Load(slope) != 0;
    const double c = masc.pluElaImpactCoeff;
    // A coefficient below kZeroBelow switches the adjustment off just as an unloaded MASC does:
    // the factor stays 1 and the PLU passes through unchanged.
    const bool adjust = loaded && c >= kZeroBelow;
    // Without the adjustment the covers and the deaths are not read.
    const CFloatArray surfaceCover = adjust ? ValuesOf(surfaceCoverAttr, "U_FRACTION") : CFloatArray();
    const CFloatArray canopyCover = adjust ? ValuesOf(canopyCoverAttr, "U_FRACTION") : CFloatArray();
    const CFloatArray death = adjust ? ValuesOf(deathAttr, "U_KG_P_M2") : CFloatArray();

    bool notFinite = false;
    CFloatArray adjustments(days), values(days);
    for (int segment = 0; segment < segments; ++segment) {
        for (int day = 0; day < days; ++day) {
            // The arrays hold the days of one segment after another: with 365 days, day 10 of
            // segment 2 is at 740.
            const int at = day + segment * days;
            double a = 1;
            const double e = ValueAt(death, at, 0);
            if (adjust && e > kZeroBelow) {
                // A missing cover counts as 0, meaning fully exposed soil. With covers 0.3 and 0.5
                // the exposed share is 0.35; with c = 2 and e = 0.4 the factor is exp(-0.28),
                // about 0.756, which turns a PLU of 0.5 into about 0.378.
                const double exposed = (1 - ValueAt(surfaceCover, at, 0)) * (1 - ValueAt(canopyCover, at, 0));
                a = std::exp(-exposed * c * e);
            }
            const double without = ValueAt(noMasc, at, kNoValueFloat);
            // The product is tested as well as the factor, since a finite factor can still meet a
            // PLU that is not finite. Either case blanks both outputs for that day.
            if (!std::isfinite(a) || !std::isfinite(a * without)) {
                notFinite = true;
                a = kNoValueFloat;
            }
            adjustments[day] = a;
            // The no value is a marker and must not enter the product, where it would turn into an
            // ordinary-looking number; either operand missing therefore makes the result missing.
            values[day] = without == kNoValueFloat || a == kNoValueFloat ? kNoValueFloat : without * a;
        }
        // The two day buffers are reused between segments, so each segment must be written before
        // the next one overwrites them.
        if (adjustment) result |= adjustments.WriteAttr(days, adjustment, segment, kVariantInterval, nullptr);
        if (plu) result |= values.WriteAttr(days, plu, segment, kVariantInterval, "U_FRACTION");
    }
    // Reported after the loops, so many bad days lead to one call.
    if (notFinite) AppMessageBox("MB_SEG_PLU_MASC_ADJ_NOT_FINITE", nullptr, nullptr, MSG_ONCE_PER_KEY);
    return result;
}
