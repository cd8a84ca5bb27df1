// The yield inputs of a slope or a management instance. A row stands for one operation row
// that names a vegetation, keyed by its management layer and the row's unique vegetation
// index; its yield follows the owner's yield level unless the user entered one, which is kept
// as a mass and turned back into harvest units per acre.
#include "science/slope/yield_inputs.h"
#include "science/common/constants.h"

#include <cfloat>
#include <cstring>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/management/management.h"
#include "science/management/operation.h"
#include "science/slope/man_rotation_segs.h"
#include "science/slope/slope_ops.h"
#include "science/common/slope_params.h"
#include "science/common/veg_rows.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"

namespace {

// The level at which a row's stored mass decides its yield. It also stands in the factor table
// with 1, so a row without a stored mass falls back to the management's own harvest units
// unscaled.
constexpr const char* kSetByUser = "YIELD_SET_BY_USER";
constexpr const char* kInternalMark = "MAN_PTR:INTERNAL";

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

/// An internal management name that is not yet indexed into its holder ("[n]").
bool IsUnbuiltInternal(const std::string& text) {
    // Both brackets must be present for the name to count as indexed: "MAN_PTR:INTERNAL" is
    // unbuilt, "MAN_PTR:INTERNAL[2]" is not. A text without the mark is never unbuilt, whatever
    // else it holds.
    return Contains(text, kInternalMark) && !(Contains(text, "[") && Contains(text, "]"));
}

// Reduces the setter's answer to 0 or 1, so that callers can OR many stores into one result; a
// null attribute counts as nothing stored.
int StoreValue(CAttr* attr, double value, int index, const char* unit) {
    return attr && attr->SetFloat(value, index, 0, kVariantInterval, unit) > 0 ? 1 : 0;
}

int StoreText(CAttr* attr, const std::string& text, int index) {
    return attr && attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr) > 0 ? 1 : 0;
}

// A missing owner, or one that is no CSubObj, gives null, and null in gives null out, so calls can
// be nested to climb several levels without checks between them.
CSubObj* OwnerOf(CSubObj* object) { return object ? dynamic_cast<CSubObj*>(object->GetOwner()) : nullptr; }

/// The managements of a table's owner and how its rows are filled.
struct RowSources {
    CAttr* managements = nullptr;  ///< MAN_PTR of a slope, MAN_INSTANCE_MAN_PTR of an instance
    CAttr* merged = nullptr;
    CAttr* choices = nullptr;      ///< read only when the slope is not cut by the user's segments
    bool barrierSets = false;
    std::string level;

    /// The management of a layer: its merged management when the layer asks for the merge
    /// (null when that is missing), else its own.
    CSubObj* Management(int layer) const {
        if (layer < 0) return nullptr;
        // Only SlopeSources sets the choices, and only off the by-segment approach; management
        // instances and by-segment slopes leave them null. A missing merged management is not
        // replaced by the layer's own one, so the caller sees null and gives the row no value.
        if (TextAt(choices, layer) == "NO_WITH_MERGE")
            return merged && layer < merged->GetCount() ? merged->GetObj(layer) : nullptr;
        return managements ? managements->GetObj(layer) : nullptr;
    }
};

RowSources SlopeSources(CSubObj* slope) {
    RowSources sources;
    sources.managements = GetParam("MAN_PTR", slope);
    sources.merged = GetParam("MERGE_MAN_PTR", slope);
    const bool bySegment = GetParamStr("SLOPE_APPROACH", slope, 0) == "SLOPE_APPROACH_BY_SEGMENT";
    sources.level = GetParamStr("SLOPE_YIELD_LEVEL", slope, 0);
    if (!bySegment) {
        // The returned attribute is not used; the call is there for what fetching the parameter
        // does, and it comes before the rotation choices are read. SEG_MAN is fetched in the same
        // way on the by-segment path.
        GetParam("MAN_BASE_PTR", slope);
        sources.choices = GetParam("MAN_ROTATION_CHOICE", slope);
        sources.barrierSets = GetParamBool("USE_SLOPE_BARRIER_MAN_SET", slope, 0) != 0;
    } else {
        GetParam("SEG_MAN", slope);
    }
    return sources;
}

/// The management-instance tables of every cell of a simulation keep their yield parameter.
void CellTablesKeepYields(CSubObj* simulation) {
    CAttr* cells = GetParamEx("SIM_CELL_PTR", simulation, 3);
    // Walks from each cell to its first instance and that instance's first table. A link missing
    // on the way skips just that cell.
    for (int c = 0, n = cells ? cells->GetCount() : 0; c < n; ++c) {
        CSubObj* cell = cells->GetObj(c);
        CAttr* instances = cell ? GetParamEx("CELL_MAN_INSTANCE_OBJ_PTR", cell, 3) : nullptr;
        CSubObj* instance = instances ? instances->GetObj(0) : nullptr;
        CAttr* tables = instance ? GetParamEx("MAN_INSTANCE_YIELD_INPUTS_PTR", instance, 3) : nullptr;
        CSubObj* table = tables ? tables->GetObj(0) : nullptr;
        // Found or created, not bound: binding would fill the cell's yields from this very
        // table while its own fill is still running.
        if (table && !GetParamEx("YIELD_INPUTS_YIELD", table, GA_CREATE))
            AppMessageBox(kParamNotFoundMessage, "YIELD_INPUTS_YIELD");
    }
}

/// A cell's instance takes the yields and stand portions of its simulation's instance, row
/// by row of equal key.
int CopyFromSimulationInstance(CSubObj* cellInstance, CAttr* yields, CAttr* portions) {
    const YieldInputsCalls& calls = YieldInputsCallsGet();
    // The instance's owner is the cell and the cell's owner the simulation, hence two steps up.
    // Without the simulation's table or the two row hooks nothing is copied and the result is 0.
    CSubObj* simulation = OwnerOf(OwnerOf(cellInstance));
    CSubObj* source = simulation ? GetParamPtr("SIM_MAN_INSTANCE_PTR", simulation) : nullptr;
    CSubObj* sourceTable = source ? GetParamPtr("MAN_INSTANCE_YIELD_INPUTS_PTR", source) : nullptr;
    if (!sourceTable || !calls.rowKey || !calls.findRow) return 0;
    CAttr* sourceYields = GetParam("YIELD_INPUTS_YIELD", sourceTable);
    CAttr* sourcePortions = GetParam("YIELD_INPUTS_PORTION_STAND", sourceTable);
    int result = 0;
    for (int i = 0, n = sourceYields ? sourceYields->GetCount() : 0; i < n; ++i) {
        // Rows are matched by key and not by position, so source row 0 may land in cell row 2. A
        // key the cell lacks, or a row beyond the size of its yields, is passed over and the
        // remaining rows still copy.
        const int row = calls.findRow(cellInstance, calls.rowKey(i, sourceTable));
        if (row < 0 || row >= yields->GetCount()) continue;
        const int changed = StoreValue(yields, ValueAt(sourceYields, i, "U_NUM_P_ACRE", kNoValueFloat), row, "U_NUM_P_ACRE");
        result |= changed;
        if (portions)
            result |= StoreValue(portions, ValueAt(sourcePortions, i, "U_FRACTION", kNoValueFloat), row, "U_FRACTION");
        // The interlock runs only for a yield that was really stored, while the stored-data marks
        // below are set for each matched row, changed or not.
        if (changed) {
            // The interlock of a yield acts on the row being set.
            yields->SetCurIndex(row, 0, 0);
            yields->RunInterlockFn();
        }
        yields->SetStoredData(true);
        if (portions) portions->SetStoredData(true);
    }
    return result;
}

/// The first other row whose management is not internal and whose date, operation and
/// vegetation texts equal the row's; -1 when none does.
int SameHarvestRow(CSubObj* yieldInputs, int row) {
    CAttr* managements = GetParam("YIELD_INPUTS_MAN_STRING", yieldInputs);
    CAttr* texts[] = {GetParam("YIELD_INPUTS_DATE_STRING", yieldInputs),
                      GetParam("YIELD_INPUTS_OP_NAME", yieldInputs), GetParam("YIELD_INPUTS_VEG_NAME", yieldInputs)};
    for (int other = 0, n = managements ? managements->GetCount() : 0; other < n; ++other) {
        // Without the first test a row that is not internal would match itself. The test for
        // internal names looks for the bare word, which is wider than the MAN_PTR mark used
        // elsewhere here.
        if (other == row || Contains(managements->GetStr(other), "INTERNAL")) continue;
        bool same = true;
        for (CAttr* text : texts) same = same && TextAt(text, other) == TextAt(text, row);
        if (same) return other;
    }
    return -1;
}

/// The yield of a row in harvest units per acre: the user's stored mass at "YIELD_SET_BY_USER",
/// else the management row's harvest units times the level's factor.
double RowYield(const RowSources& sources, CSubObj* management, int managementRow, double storedMass) {
    // The mass is pounds per acre and VEG_MASS_PER_HARV_UNIT pounds per harvest unit: 5600 stored
    // at 56 per unit gives 100 units per acre. A unit mass not above kZeroBelow gives 0 instead of
    // a division. At any other level the stored mass is ignored, though it stays stored.
    if (sources.level == kSetByUser && storedMass > kZeroBelow) {
        CAttr* vegetations = GetParam("VEG_PTR", management);
        CSubObj* vegetation =
            vegetations && managementRow < vegetations->GetCount() ? vegetations->GetObj(managementRow) : nullptr;
        CAttr* unitMass = vegetation ? GetParam("VEG_MASS_PER_HARV_UNIT", vegetation) : nullptr;
        const double perUnit = ValueAt(unitMass, 0, "U_POUND", kNoValueFloat);
        return perUnit > kZeroBelow ? storedMass / perUnit : 0;
    }
    const double units = ValueAt(GetParam("MAN_OP_VEG_NUM_HARV_UNITS", management), managementRow, "U_NUM_P_ACRE", kNoValueFloat);
    // The no value is passed on unscaled, since a factor such as 0.5 would turn it into an
    // ordinary number that callers no longer recognise. With 100 units, "YIELD_+20%" gives 120.
    return units == kNoValueFloat ? kNoValueFloat : units * YieldLevelFactor(sources.level);
}

/// The management row of a table row's unique index, the rows resynced once when it is gone;
/// -1 when there is none.
int ManagementRowOf(CSubObj* yieldInputs, CSubObj* owner, CSubObj* management, int row) {
    CAttr* uniques = GetParam("YIELD_INPUTS_OP_UNIQUE_INDEX", yieldInputs);
    CAttr* managementUniques = GetParam("MAN_OP_VEG_UNIQUE_INDEX", management);
    // Reads the table's unique index anew on each call, because the resync between the two
    // searches may rewrite it. An index without a value finds nothing.
    auto find = [&] {
        const double unique = ValueAt(uniques, row, nullptr, kNoValueFloat);
        return unique == kNoValueFloat ? -1 : AttrIndexOfInt(managementUniques, static_cast<int>(unique));
    };
    int found = find();
    // The resync is tried once and only when the hook is set; a row still not found after it gets
    // -1, so the search cannot loop.
    if (found < 0 && YieldInputsCallsGet().rowsSync) {
        YieldInputsCallsGet().rowsSync(yieldInputs, owner, true);
        found = find();
    }
    return found;
}

}  // namespace

// The level text must match an entry exactly. A text that is not in the table gives 1, the same as
// YIELD_NORMAL, so a new level has no effect until it gets an entry here.
double YieldLevelFactor(const std::string& level) {
    static const struct {
        const char* level;
        double factor;
    } kLevels[] = {{"YIELD_-75%", 0.25}, {"YIELD_-50%", 0.5}, {"YIELD_-30%", 0.7},   {"YIELD_-20%", 0.8},
                   {"YIELD_-10%", 0.9},  {"YIELD_NORMAL", 1}, {kSetByUser, 1},       {"YIELD_+10%", 1.1},
                   {"YIELD_+20%", 1.2},  {"YIELD_+30%", 1.3}, {"YIELD_+50%", 1.5},   {"YIELD_+75%", 1.75},
                   {"YIELD_+100%", 2}};
    for (const auto& entry : kLevels)
        if (level == entry.level) return entry.factor;
    return 1.0;
}

// Works in three steps: collect the managements with their layers, turn their vegetation rows into
// keys, then size the table and write the keys. Layers 0 and 1 with unique indexes 1, 2 and 1 give
// the rows (0,1), (0,2), (1,1); the layer is needed because two managements can use the same
// index. Returns 1 when the size or a key changed.
int ManSetYieldInputs(CSubObj* yieldInputs, CSubObj* owner, CAttr* numOps, CAttr* layerNum, CAttr* uniqueIndex) {
    if (!yieldInputs || !owner || !numOps || !layerNum || !uniqueIndex) return 0;
    struct Entry {
        int layer;
        CSubObj* management;
    };
    std::vector<Entry> entries;
    if (CSubObj::IsType(owner, "SLOPE")) {
        std::vector<int> segments;
        SlopeManRotationSegs(owner, segments);
        CAttr* segLayers = GetParam("SEG_MAN_LAYER", owner);
        for (int segment : segments) {
            const int layer = static_cast<int>(ValueAt(segLayers, segment, nullptr, kNoValueFloat));
            CAttr* pointer = SlopeLayerManPtr(owner, layer);
            CSubObj* management = pointer ? pointer->GetObj(SlopeLayerIndex(pointer, layer)) : nullptr;
            // A missing merged management ends the call before anything is written, so the table
            // keeps its former rows. Any other missing management is entered as null and merely
            // adds no keys.
            if (!management && pointer && pointer->GetName() == "MERGE_MAN_PTR") return 0;
            entries.push_back({layer, management});
        }
    } else if (CSubObj::IsType(owner, "MAN_INSTANCE_OBJ")) {
        CAttr* pointer = GetParam("MAN_INSTANCE_MAN_PTR", owner);
        entries.push_back({0, pointer ? pointer->GetObj(0) : nullptr});
    }
    std::vector<std::pair<int, int>> keys;
    for (const Entry& entry : entries) {
        if (!entry.management) continue;
        // Runs before the unique indexes are fetched and read, as those indexes become the row
        // keys.
        ManOpVegIndexCheck(entry.management);
        CAttr* vegetations = GetParam("VEG_PTR", entry.management);
        CAttr* uniques = GetParam("MAN_OP_VEG_UNIQUE_INDEX", entry.management);
        for (int row = 0, n = vegetations ? vegetations->GetCount() : 0; row < n; ++row) {
            if (vegetations->GetStr(row).empty()) continue;
            int unique = static_cast<int>(ValueAt(uniques, row, nullptr, kNoValueFloat));
            // A negative index cannot serve as a key, so the management's indexes are fixed and
            // the same row is read again before the key is recorded.
            if (unique < 0) {
                ManOpVegUniqueIndexFix(uniques, vegetations, GetParam("MAN_OP_VEG_MAX_INDEX", entry.management));
                unique = static_cast<int>(ValueAt(uniques, row, nullptr, kNoValueFloat));
            }
            keys.push_back({entry.layer, unique});
        }
    }
    // Held until the function returns, so the resize and all key writes fall under one engine
    // update lock.
    CEngineUpdateLock lock(yieldInputs->CoreEngine());
    // The table never shrinks to zero rows: without keys it keeps one row whose layer and unique
    // index are both the no value, which the fill then leaves without a yield.
    const int rows = keys.empty() ? 1 : static_cast<int>(keys.size());
    // Compared before the resize; afterwards the sizes would agree and a change in the row count
    // would go unreported.
    int result = numOps->GetSize() != rows ? 1 : 0;
    numOps->SetDimSize(rows);
    FnIndexFromOne(numOps);
    if (keys.empty()) {
        result |= StoreValue(uniqueIndex, kNoValueFloat, 0, nullptr);
        result |= StoreValue(layerNum, kNoValueFloat, 0, nullptr);
    }
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
        result |= StoreValue(uniqueIndex, keys[i].second, i, nullptr);
        result |= StoreValue(layerNum, keys[i].first, i, nullptr);
    }
    return result;
}

// Chooses where the yields come from by the table's owner. A slope fills from its layers, a
// simulation's instance from its own management, and a cell's instance either copies the
// simulation's rows or computes its own. Any other owner gets 0 and no writes.
int YieldInputsFillTable(CSubObj* yieldInputs, const char* trigger, CAttr* yields, CAttr* portions) {
    if (!yieldInputs || !yields) return 0;
    CSubObj* owner = OwnerOf(yieldInputs);
    const bool onSlope = CSubObj::IsType(owner, "SLOPE");
    RowSources sources;
    if (onSlope) {
        sources = SlopeSources(owner);
    } else if (CSubObj::IsType(owner, "MAN_INSTANCE_OBJ")) {
        CSubObj* holder = OwnerOf(owner);
        sources.level = GetParamStr("MAN_INSTANCE_YIELD_LEVEL", owner, 0);
        if (CSubObj::IsType(holder, "CELL_OBJ")) {
            const CFn* running = GetCurrentCalcFn();
            const std::string name = trigger ? trigger : "";
            const bool rowEdit = name == "YIELD_INPUTS_YIELD" || name == "YIELD_INPUTS_PORTION_STAND";
            // A cell's level that follows its simulation's (not the user's own choice for the
            // cell) takes the simulation instance's yields, the user's typed ones included.
            CAttr* level = UnrecordedParam(owner, "MAN_INSTANCE_YIELD_LEVEL");
            const bool levelFollows = !(level && level->IsCustom());
            // A preliminary calculation copies whatever the level is. Otherwise the level must
            // follow the simulation's, and either a row edit triggered the fill or the level is
            // the user's; a following cell at, say, "YIELD_+10%" goes on to compute from its own
            // management.
            if ((running && running->IsPreliminary()) || (levelFollows && (rowEdit || sources.level == kSetByUser)))
                return CopyFromSimulationInstance(owner, yields, portions);
            // Here the user level can only be the cell's own choice, since a following one was
            // copied above. The yields already in the cell's table are left as they are.
            if (sources.level == kSetByUser) return 0;
        } else if (CSubObj::IsType(holder, "SIMULATION_OBJ")) {
            CellTablesKeepYields(holder);
        }
        sources.managements = GetParam("MAN_INSTANCE_MAN_PTR", owner);
    } else {
        return 0;
    }
    CAttr* layers = GetParam("YIELD_INPUTS_LAYER_NUM", yieldInputs);
    CAttr* storedMass = GetParam("YIELD_INPUTS_STORE_YIELD_MASS", yieldInputs);
    CAttr* managementTexts = GetParam("YIELD_INPUTS_MAN_STRING", yieldInputs);
    int result = 0;
    // The count is read again on each pass, because looking up a management row can resync the
    // table's rows while this loop runs.
    for (int row = 0; row < yields->GetCount(); ++row) {
        // A negative layer, or a merged management that is gone, gives the row no value; the
        // later rows still fill.
        const double layer = ValueAt(layers, row, nullptr, kNoValueFloat);
        CSubObj* management = layer < 0 ? nullptr : sources.Management(static_cast<int>(layer));
        const int managementRow = management ? ManagementRowOf(yieldInputs, owner, management, row) : -1;
        if (managementRow < 0) {
            result |= StoreValue(yields, kNoValueFloat, row, nullptr);
            continue;
        }
        const double mass = ValueAt(storedMass, row, "U_POUND_P_AC", kNoValueFloat);
        const std::string managementText = TextAt(managementTexts, row);
        // With barrier sets, a row of an internal or unnamed management is not computed from that
        // management, unless a user mass applies. It takes the yield of a matching row outside the
        // internal managements, and then the default-yields hook runs for it; with no match, or
        // with a stored mass that is not negative, the row keeps its present yield.
        if (!(sources.level == kSetByUser && mass > kZeroBelow) && onSlope && sources.barrierSets &&
            (managementText.empty() || Contains(managementText, kInternalMark))) {
            const int same = mass < 0 ? SameHarvestRow(yieldInputs, row) : -1;
            if (same >= 0) {
                result |= StoreValue(yields, ValueAt(yields, same, "U_NUM_P_ACRE", kNoValueFloat), row, "U_NUM_P_ACRE");
                if (YieldInputsCallsGet().defaultYields)
                    YieldInputsCallsGet().defaultYields(owner, yieldInputs, yields, row);
            }
            continue;
        }
        const double yield = RowYield(sources, management, managementRow, mass);
        result |= StoreValue(yields, yield, row, yield == kNoValueFloat ? nullptr : "U_NUM_P_ACRE");
    }
    return result;
}

int YieldInputsResetChangedVeg(CSubObj* yieldInputs, CAttr* storedMass, CAttr* storedVeg) {
    if (!yieldInputs || !storedMass || !storedVeg) return 0;
    // The result is not used; the row count is fetched first so that the vegetation names are read
    // after it.
    GetParam("YIELD_INPUTS_NUM_OPS", yieldInputs);
    CAttr* vegetations = GetParam("YIELD_INPUTS_VEG_NAME", yieldInputs);
    int result = 0;
    for (int row = 0, n = vegetations ? vegetations->GetCount() : 0; row < n; ++row) {
        const std::string name = vegetations->GetStr(row);
        if (VegTextIsNone(name)) {
            result |= StoreValue(storedMass, kNoValueFloat, row, nullptr);
            result |= StoreText(storedVeg, "", row);
        } else if (name != TextAt(storedVeg, row)) {
            result |= StoreValue(storedMass, kNoValueFloat, row, nullptr);
            result |= StoreText(storedVeg, name, row);
        }
    }
    return result;
}

namespace {

/// A layer whose internal management the barrier sets have not filled yet: unindexed, or
/// indexed but holding only its one default operation.
bool LayerNeedsBarrierSets(CAttr* managements, int layer) {
    const std::string text = managements->GetStr(layer);
    if (!Contains(text, kInternalMark)) return false;
    // Decided from the text alone, before the layer's object is asked for. An indexed layer goes
    // on to the operation check, where a missing management or operation list counts as already
    // filled.
    if (IsUnbuiltInternal(text)) return true;
    CSubObj* management = managements->GetObj(layer);
    CAttr* operations = management ? UnrecordedParam(management, "OP_PTR") : nullptr;
    return operations && operations->GetCount() == 1 && Contains(operations->GetStr(0), "default");
}

void RebuildSlopeRows(CSubObj* slope) {
    CAttr* pointer = UnrecordedParam(slope, "SLOPE_YIELD_INPUTS_PTR");
    CSubObj* table = pointer ? pointer->GetObj(0) : nullptr;
    if (!table) return;
    // The keys and the row count are set before the row texts are built, as each text row belongs
    // to a keyed row.
    ManSetYieldInputs(table, slope, UnrecordedParam(table, "YIELD_INPUTS_NUM_OPS"),
                      UnrecordedParam(table, "YIELD_INPUTS_LAYER_NUM"),
                      UnrecordedParam(table, "YIELD_INPUTS_OP_UNIQUE_INDEX"));
    YieldInputsBuildOps(table, UnrecordedParam(table, "YIELD_INPUTS_MAN_STRING"),
                        UnrecordedParam(table, "YIELD_INPUTS_DATE_STRING"),
                        UnrecordedParam(table, "YIELD_INPUTS_OP_NAME"),
                        UnrecordedParam(table, "YIELD_INPUTS_VEG_NAME"),
                        UnrecordedParam(table, "YIELD_INPUTS_YIELD_UNITS"));
}

}  // namespace

// Does nothing unless the slope uses barrier sets. It first has the sets inserted where a layer
// needs them, then brings the segments' management names in line with the layers; the second step
// runs even when nothing was inserted.
void SlopeYieldInputsSync(CSubObj* slope, bool force) {
    if (!slope) return;
    CAttr* barrierSets = UnrecordedParam(slope, "USE_SLOPE_BARRIER_MAN_SET");
    if (!barrierSets || barrierSets->GetInt(0, 0) != 1) return;
    CAttr* managements = UnrecordedParam(slope, "MAN_PTR");
    if (!managements) return;
    bool insert = force;
    // Stops at the first layer in need, since one is enough to insert the sets for the whole
    // slope; force skips the scan.
    for (int layer = 0; !insert && layer < managements->GetCount(); ++layer)
        insert = LayerNeedsBarrierSets(managements, layer);
    if (insert) {
        CAttr* buildPointer = UnrecordedParam(slope, "SLOPE_BARRIER_MAN_SET_BUILD_PTR");
        CSubObj* build = buildPointer ? buildPointer->GetObj(0) : nullptr;
        const YieldInputsCalls& calls = YieldInputsCallsGet();
        // The views are notified and the yield rows rebuilt only when the hook reports an
        // insertion. Without a build object or a hook this part is passed over.
        if (build && calls.barrierManSetInsert && calls.barrierManSetInsert(slope, build)) {
            buildPointer->NotifyViews();
            RebuildSlopeRows(slope);
        }
    }
    CAttr* segManagements = UnrecordedParam(slope, "SEG_MAN");
    CAttr* segLayers = UnrecordedParam(slope, "SEG_MAN_LAYER");
    if (!segManagements || !segLayers) return;
    // One unbuilt segment name is enough to refresh all segments, each from the text of its own
    // layer: "MAN_PTR:INTERNAL" becomes "MAN_PTR:INTERNAL[2]" once its layer reads so. When no
    // name is unbuilt, the segments are left alone.
    bool unbuilt = false;
    for (int s = 0; !unbuilt && s < segManagements->GetCount(); ++s)
        unbuilt = IsUnbuiltInternal(segManagements->GetStr(s));
    if (!unbuilt) return;
    bool changed = false;
    for (int s = 0; s < segManagements->GetCount(); ++s) {
        const int layer = static_cast<int>(ValueAt(segLayers, s, nullptr, kNoValueFloat));
        changed |= StoreText(segManagements, TextAt(managements, layer), s) != 0;
    }
    // Announced once after the loop, so listeners see all segments updated together, and not at
    // all when no text changed.
    if (changed) AnnounceChange(segManagements);
}

// The one shared set of hooks, created on the first call, so it can be filled from any place
// regardless of initialization order. Callers get a reference and may change it; code here tests
// each hook before calling it, because it may be unset.
YieldInputsCalls& YieldInputsCallsGet() {
    static YieldInputsCalls calls;
    return calls;
}

// Puts the hooks back to their default-constructed state in place, so references already handed
// out stay valid and see the reset.
void YieldInputsCallsReset() { YieldInputsCallsGet() = YieldInputsCalls(); }
