// Yield-input rows: finding a harvest operation's row by key, rebuilding the rows from the
// managements of a slope or management instance, and reading the yield mass of an operation.
#include "science/vegetation/daily/yield_input_rows.h"
#include "science/common/constants.h"

#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/management/management.h"
#include "science/slope/man_rotation_segs.h"
#include "science/slope/yield_inputs.h"
#include "science/common/veg_rows.h"
#include "science/common/values.h"
#include "science/common/values.h"

namespace {

// Finds the yield mass of a harvest operation in a table of rows, each identified by a key of four
// texts run together. YieldInputsYieldForOp drives the main path: it searches by key, has the rows
// synced when the search fails, searches again, and turns the yield it finds into pounds. A sync
// gathers harvest rows from the owner's managements into plain structs, writes them into the
// attributes of the yield-inputs object, and then checks each yield against its vegetation. Those
// attributes are the state that search, sync and lookup share, so a row number holds only until
// the next sync. Two further functions compare and copy perennial settings between vegetation
// objects.
constexpr const char* kSetByUser = "YIELD_SET_BY_USER";

/// The four key texts of a row, in key order, then the units text.
constexpr const char* kRowTexts[] = {"YIELD_INPUTS_MAN_STRING", "YIELD_INPUTS_DATE_STRING",
                                     "YIELD_INPUTS_OP_NAME", "YIELD_INPUTS_VEG_NAME", "YIELD_INPUTS_YIELD_UNITS"};

/// The management instance whose yield inputs serve the owner: the instance itself, or a
/// combo's instance; null for a slope and any other owner.
CSubObj* InstanceOf(CSubObj* owner) {
    if (CSubObj::IsType(owner, "MAN_INSTANCE_OBJ")) return owner;
    if (CSubObj::IsType(owner, "COMBO_OBJ")) return GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", owner);
    return nullptr;
}

/// Has the row texts of the yield inputs rebuilt from the owner's harvest operations.
void RebuildTexts(CSubObj* yieldInputs) {
    // The array order is both the order of kRowTexts and the argument order of
    // YieldInputsBuildOps, and HarvestRow::texts follows it too, so a change of order has to be
    // made in all of these places.
    CAttr* texts[5];
    for (int k = 0; k < 5; ++k) texts[k] = GetParam(kRowTexts[k], yieldInputs);
    YieldInputsBuildOps(yieldInputs, texts[0], texts[1], texts[2], texts[3], texts[4]);
}

/// A parameter of the yield inputs, found or created; reported when it is neither.
CAttr* TableParam(CSubObj* yieldInputs, const char* name) {
    CAttr* attr = GetParam(name, yieldInputs);
    // The message does not stop the caller: null is still returned, which is why RebuildRows tests
    // each attribute before it writes.
    if (!attr) AppMessageBox(kParamNotFoundMessage, name);
    return attr;
}

/// True when the layer numbers ask for a rebuild: one negative, or below the one before it.
bool LayersOutOfOrder(CSubObj* yieldInputs) {
    CAttr* layers = GetParam("YIELD_INPUTS_LAYER_NUM", yieldInputs);
    int previous = 0;
    for (int row = 0, n = layers ? layers->GetCount() : 0; row < n; ++row) {
        // Equal neighbours are in order, since several operations can share a layer: 0, 0, 1, 2
        // passes, while 0, 2, 1 asks for a rebuild at the third row because 1 is below 2. Without
        // the attribute there are no rows to look at and the answer is false.
        const int layer = static_cast<int>(ValueAt(layers, row, nullptr, kNoValueFloat));
        if (layer < 0 || (row > 0 && layer < previous)) return true;
        previous = layer;
    }
    return false;
}

/// A management whose harvest rows the yield inputs list, with its name for the rows: its file
/// name, else the text of the pointer row that holds it.
struct RowManagement {
    CSubObj* management;
    std::string name;
};

// A null pointer gives a null management, so callers test the management before they use the pair;
// the name alone does not show that an object is there.
RowManagement NamedManagement(CAttr* pointer, int index) {
    return {pointer ? pointer->GetObj(index) : nullptr, YieldInputsManagementName(pointer, index)};
}

/// The managements of the owner's yield inputs, in row order; false when a merged management
/// that a layer asks for is missing.
bool RowManagements(CSubObj* owner, std::vector<RowManagement>& managements) {
    if (CSubObj::IsType(owner, "SLOPE")) {
        std::vector<int> segments;
        SlopeManRotationSegs(owner, segments);
        CAttr* segLayers = GetParam("SEG_MAN_LAYER", owner);
        // Each segment leads to a layer, the layer to the pointer attribute that holds its
        // management, and the layer again to the index within that attribute. The order of the
        // segments becomes the order of the rows.
        for (int segment : segments) {
            const int layer = static_cast<int>(ValueAt(segLayers, segment, nullptr, kNoValueFloat));
            CAttr* pointer = SlopeLayerManPtr(owner, layer);
            const RowManagement named = NamedManagement(pointer, pointer ? SlopeLayerIndex(pointer, layer) : 0);
            // Only a missing merged management stops the whole collection; a missing management
            // behind another pointer is skipped and the remaining segments still count.
            if (!named.management && pointer && pointer->GetName() == "MERGE_MAN_PTR") return false;
            if (named.management) managements.push_back(named);
        }
    } else if (CSubObj* instance = InstanceOf(owner)) {
        const RowManagement named = NamedManagement(GetParam("MAN_INSTANCE_MAN_PTR", instance), 0);
        if (named.management) managements.push_back(named);
    }
    // An owner that is neither a slope nor has an instance also ends here, with an empty list,
    // which RebuildRows turns into a single blank row.
    return true;
}

/// One harvest row collected from a management.
struct HarvestRow {
    // Management, date, operation, vegetation and units, in the order of kRowTexts, so that
    // RebuildRows can write them by index.
    std::string texts[5];
    std::string vegetation;
    // In harvest units per acre, with the yield level's factor already applied.
    double yield;
};

// Appends one row for each operation that names a vegetation. The vegetation column sets the
// number of rows, and the date, operation and units are read at the same row of their own columns.
void CollectRows(CSubObj* management, const std::string& managementText, double factor,
                 std::vector<HarvestRow>& rows) {
    ManOpVegIndexCheck(management);
    CAttr* vegetations = GetParam("VEG_PTR", management);
    CAttr* dates = GetParam("OP_DATE", management);
    CAttr* operations = GetParam("OP_PTR", management);
    CAttr* units = GetParam("MAN_OP_VEG_NUM_HARV_UNITS", management);
    for (int row = 0, n = vegetations ? vegetations->GetCount() : 0; row < n; ++row) {
        const std::string name = vegetations->GetStr(row);
        // Operations without a vegetation leave no row, so a row number in the yield inputs is not
        // a row number in the management.
        if (VegTextIsNone(name)) continue;
        CSubObj* vegetation = vegetations->GetObj(row);
        const std::string date =
            dates && row < dates->GetCount() ? DateIntToStr(dates->GetIntAt(row, 0), "U_MMDDYY") : "";
        // A vegetation can be named without its object being there; the row is then kept, with
        // empty units.
        const std::string harvestUnits = vegetation ? GetParamStr("VEG_HARV_UNITS", vegetation, 0) : "";
        double yield = ValueAt(units, row, "U_NUM_P_ACRE", kNoValueFloat);
        // Written as a negation so that NaN is caught along with zero and negative yields. The
        // vegetation's own yield then stands in: with 0 on the row, 150 on the vegetation and a
        // factor of 0.8, the row stores 120.
        if (!(yield > 0)) {
            CAttr* normal = vegetation ? GetParam("VEG_NUM_HARV_UNITS", vegetation) : nullptr;
            yield = ValueAt(normal, 0, "U_NUM_P_ACRE", 0);
        }
        rows.push_back({{managementText, date, TextAt(operations, row), name, harvestUnits}, name, yield * factor});
    }
}

/// Replaces the rows by the harvest rows of the owner's managements; nothing is written when a
/// merged management is missing.
void RebuildRows(CSubObj* yieldInputs, CSubObj* owner, double factor) {
    CAttr* numOps = TableParam(yieldInputs, "YIELD_INPUTS_NUM_OPS");
    CAttr* texts[5];
    for (int k = 0; k < 5; ++k) texts[k] = TableParam(yieldInputs, kRowTexts[k]);
    CAttr* yields = TableParam(yieldInputs, "YIELD_INPUTS_YIELD");
    CAttr* uniques = TableParam(yieldInputs, "YIELD_INPUTS_OP_UNIQUE_INDEX");
    CAttr* storedVeg = TableParam(yieldInputs, "YIELD_INPUTS_STORE_CORRES_VEG");
    // Fetched without TableParam, so a missing layer attribute brings up no message.
    CAttr* layers = GetParam("YIELD_INPUTS_LAYER_NUM", yieldInputs);
    // Called ahead of the test for missing managements, so it runs even on the path that leaves
    // the text and yield columns as they are.
    ManSetYieldInputs(yieldInputs, owner, numOps, layers, uniques);

    std::vector<RowManagement> managements;
    if (!RowManagements(owner, managements)) return;
    std::vector<HarvestRow> rows;
    for (const RowManagement& named : managements) CollectRows(named.management, named.name, factor, rows);
    // The table keeps at least one row: with nothing collected it gets a blank one whose yield is
    // the no-value marker.
    if (rows.empty()) rows.push_back({{"", "", "", "", ""}, "", kNoValueFloat});
    // The size is set before the loop writes cells by row number; three collected rows give a size
    // of 3, which also drops rows left from a longer table.
    if (numOps) numOps->SetDimSize(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const HarvestRow& harvest = rows[row];
        for (int k = 0; k < 5; ++k)
            if (texts[k]) texts[k]->SetStr(harvest.texts[k].c_str(), row, 0, kVariantInterval, nullptr);
        // The no-value marker is written without a unit because it is not a quantity; a real yield
        // carries its unit.
        if (yields)
            yields->SetFloat(harvest.yield, row, 0, kVariantInterval,
                             harvest.yield == kNoValueFloat ? nullptr : "U_NUM_P_ACRE");
        if (storedVeg) storedVeg->SetStr(harvest.vegetation.c_str(), row, 0, kVariantInterval, nullptr);
    }
}

/// Each row's yield checked quietly against the vegetation it names; no value without one.
void CheckRowYields(CSubObj* yieldInputs) {
    CAttr* vegetations = GetParam("YIELD_INPUTS_VEG_NAME", yieldInputs);
    CAttr* yields = GetParam("YIELD_INPUTS_YIELD", yieldInputs);
    if (!vegetations || !yields) return;
    CFileSys* files = yieldInputs->CoreFiles();
    // Both counts are read again on each pass because the rebuild of texts inside the loop works
    // on the whole table, and the shorter column limits the loop.
    for (int row = 0; row < vegetations->GetCount() && row < yields->GetCount(); ++row) {
        std::string name = vegetations->GetStr(row);
        // One empty name has the texts of all rows rebuilt, after which this row's name is read
        // again. If it is still empty the row is handled as one without vegetation.
        if (name.empty()) {
            RebuildTexts(yieldInputs);
            name = TextAt(vegetations, row);
        }
        // No file system, a name that means none and a file that does not open all end in null,
        // and so in a cleared yield below.
        CSubObj* vegetation =
            !VegTextIsNone(name) && files ? files->FileOpen(name.c_str(), FO_REUSE | FO_QUIET, nullptr) : nullptr;
        if (vegetation) {
            double yield = ValueAt(yields, row, "U_NUM_P_ACRE", kNoValueFloat);
            ManOpVegStoredYieldCheck(nullptr, vegetation, yield, yields, row, true);
        } else {
            yields->SetFloat(kNoValueFloat, row, 0, kVariantInterval, nullptr);
        }
    }
}

}  // namespace

std::string YieldInputsManagementName(CAttr* pointer, int index) {
    CSubObj* management = pointer ? pointer->GetObj(index) : nullptr;
    std::string name = management ? CSubObj::GetFilename(management) : std::string();
    // The text serves when there is no object or its file name is empty. Rows and keys have to
    // take the name from the same rule, or the search by key finds nothing.
    return name.empty() ? TextAt(pointer, index) : name;
}

CSubObj* YieldInputsOf(CSubObj* owner) {
    if (CSubObj::IsType(owner, "SLOPE")) return GetParamPtr("SLOPE_YIELD_INPUTS_PTR", owner);
    CSubObj* instance = InstanceOf(owner);
    return instance ? GetParamPtr("MAN_INSTANCE_YIELD_INPUTS_PTR", instance) : nullptr;
}

// Compares the joined texts row by row and stops at the first match, so of two rows with equal
// keys the lower one is returned. An empty key matches a row whose texts are still empty after the
// rebuild, such as the blank row of an empty table.
int YieldInputsFindRow(CSubObj* owner, const std::string& key) {
    CSubObj* yieldInputs = YieldInputsOf(owner);
    if (!yieldInputs) return -1;
    CAttr* managements = GetParam("YIELD_INPUTS_MAN_STRING", yieldInputs);
    for (int row = 0, n = managements ? managements->GetCount() : 0; row < n; ++row) {
        std::string rowKey = YieldInputsRowKey(row, yieldInputs);
        if (rowKey.empty()) {
            RebuildTexts(yieldInputs);
            rowKey = YieldInputsRowKey(row, yieldInputs);
        }
        if (strcasecmp(rowKey.c_str(), key.c_str()) == 0) return row;
    }
    return -1;
}

void YieldInputsRowsSync(CSubObj* yieldInputs, CSubObj* owner, bool force) {
    if (!yieldInputs) return;
    std::string level;
    if (CSubObj::IsType(owner, "SLOPE")) {
        level = GetParamStr("SLOPE_YIELD_LEVEL", owner, 0);
        // The result is dropped; the call is made for the read itself.
        GetParam("SLOPE_YIELD_INPUTS_PTR", owner);
    } else if (CSubObj* instance = InstanceOf(owner)) {
        // From here on the instance stands for a combo, so ManSetYieldInputs is handed the
        // instance and not the combo around it.
        owner = instance;
        level = GetParamStr("MAN_INSTANCE_YIELD_LEVEL", instance, 0);
        GetParam("MAN_INSTANCE_YIELD_INPUTS_PTR", instance);
    }
    // Force wins over the level. Unforced, layers 0, 2, 1 lead to a rebuild at other levels but
    // leave the rows alone at YIELD_SET_BY_USER. An owner of another type has an empty level, so
    // its layers alone decide.
    const bool rebuild = force ? true : level != kSetByUser && LayersOutOfOrder(yieldInputs);
    if (rebuild) RebuildRows(yieldInputs, owner, YieldLevelFactor(level));
    // Comes after the rebuild so that the check sees the new rows, and runs even when nothing was
    // rebuilt.
    CheckRowYields(yieldInputs);
    if (CAttr* hash = GetParam("YIELD_INPUTS_HOLD_VEG_PERENN_HASH_STR", yieldInputs)) {
        if (hash->GetCount() > 0) hash->SetStr("", 0, 0, kVariantInterval, nullptr);
        hash->SetCustom(false);
    }
}

// The search widens in steps: the rows as they stand, then an unforced sync, then for slopes a
// forced one. The row number is looked up again after each sync, because a rebuild can move or
// remove rows.
double YieldInputsYieldForOp(CSubObj* vegetation, CSubObj* owner, const std::string& key) {
    if (!vegetation || !owner) return 0;
    CSubObj* yieldInputs = YieldInputsOf(owner);
    CAttr* yields = yieldInputs ? GetParam("YIELD_INPUTS_YIELD", yieldInputs) : nullptr;
    CAttr* portions = yieldInputs ? GetParam("YIELD_INPUTS_PORTION_STAND", yieldInputs) : nullptr;
    if (yieldInputs)
        for (const char* input : {"YIELD_INPUTS_NUM_OPS", "YIELD_INPUTS_LAYER_NUM", "YIELD_INPUTS_OP_UNIQUE_INDEX"})
            GetParam(input, yieldInputs);

    int row = YieldInputsFindRow(owner, key);
    if (row < 0) {
        YieldInputsRowsSync(yieldInputs, owner, false);
        row = YieldInputsFindRow(owner, key);
    }
    if (row < 0 && CSubObj::IsType(owner, "SLOPE")) {
        // A key with this text first gets the slope's own sync; the forced rebuild follows only if
        // the row is still missing.
        if (key.find("MAN_PTR:INTERNAL") != std::string::npos) {
            SlopeYieldInputsSync(owner, false);
            row = YieldInputsFindRow(owner, key);
        }
        if (row < 0) {
            // Forced, this replaces the rows even at YIELD_SET_BY_USER, so it comes after the
            // syncs that respect that level.
            YieldInputsRowsSync(yieldInputs, owner, true);
            row = YieldInputsFindRow(owner, key);
        }
    }
    double yield = row >= 0 ? ValueAt(yields, row, "U_NUM_P_ACRE", kNoValueFloat) : -1;
    // The -1 of a missing row also passes this test, so a key that is still not found gets one
    // more unforced sync. An empty key does not.
    if (!key.empty() && yield < 0) {
        YieldInputsRowsSync(yieldInputs, owner, false);
        row = YieldInputsFindRow(owner, key);
        yield = row >= 0 ? ValueAt(yields, row, "U_NUM_P_ACRE", kNoValueFloat) : -1;
    }
    // A row that is not there takes the check's normal yield but has nothing to write it into.
    ManOpVegStoredYieldCheck(nullptr, vegetation, yield, row >= 0 ? yields : nullptr, row, false);
    const double portion = row >= 0 ? ValueAt(portions, row, "U_FRACTION", kNoValueFloat) : 0;
    // A portion that is not above kZeroBelow counts as not given and leaves the yield whole. A
    // yield of 150 with a portion of 0.5 gives 75, and at 56 pounds per unit 4200; with a portion
    // of 0 it gives 8400.
    double y = portion > kZeroBelow ? portion * yield : yield;
    // Keeps a yield that stayed negative through the check from becoming a negative mass.
    if (y < 0) y = 0;
    CAttr* unitMass = GetParam("VEG_MASS_PER_HARV_UNIT", vegetation);
    return unitMass && unitMass->GetCount() > 0 ? y * unitMass->GetFloat(0, 0, kVariantInterval, "U_POUND") : 0;
}

namespace {

/// The perennial growth settings a yield-input row copy takes of its vegetation.
const std::vector<std::string> kCopiedSettings = {
    "PERENN_VEG_TYPE", "VEG_PERENN_SEEDING_DATE", "VEG_PERENN_NUM_YRS_TO_MATURITY",
    "VEG_MODVEG_RAY_CHANGE_CHOICE", "VEG_MODVEG_DAYS_FOR_HT_ADJUST", "VEG_MODVEG_INITIAL_RAY_HT",
    "VEG_MODVEG_INITIAL_RAY_BIOMASS_PORTION", "VEG_MODVEG_DAYS_CUT_INTERVAL_MORE_LEGGY", "MODVEG_J", "MODVEG_G",
    "MODVEG_MIN_STRUCTURE_BIOMASS", "MODVEG_MIN_STORAGE_BIOMASS", "MODVEG_CALIBRATE_ON_WHAT",
    "MODVEG_IDEAL_GROWTH_KC", "MODVEG_MULT_SENS_FACTOR", "MODVEG_IDEAL_GROWTH_KB", "MODVEG_ALLOW_FORAGE_SHIFT",
    "MODVEG_LIFESPAN_SPREAD_PORTION", "MODVEG_MAX_BIOMASS_HT", "MODVEG_CARB_EFFECT_PORTION_MAX_HT",
    "MODVEG_CARB_EFFECT_USE_AS_FORAGE", "MODVEG_MIN_SHADING_ADJUST_PORTION", "MODVEG_MIN_LIFESPAN_ADJUST_PORTION",
    "MODVEG_PORTION_ACTIVE_ROOTS_TO_STORAGE", "MODVEG_PORTION_WOODY_ROOTS_TO_STORAGE", "MODVEG_ENV_MIDPT_PORTION",
    "MODVEG_HOW_GET_POT_CUT_HT", "MODVEG_POT_FORAGE_CUT_HT_PORTION", "MODVEG_POT_FORAGE_CUT_HT_ABS",
    "MODVEG_STANDING_DECOMP_FRAC", "MODVEG_STEM_DECOMP_MULT", "RES_ACTIVE_ROOTS_RES_DECOMP_HALF_LIFE",
    "RES_WOODY_ROOTS_RES_DECOMP_HALF_LIFE", "VEG_PERENN_OVERALL_GROWTH_PATTERN",
    "VEG_PERENN_DAYS_TO_BIRTH_DROPOFF", "VEG_PERENN_MIN_BIRTH_PORTION", "VEG_PERENN_ACTIVE_ROOTS_LIFESPAN",
    "VEG_PERENN_WOODY_ROOTS_LIFESPAN", "VEG_PERENN_MAX_ROOTMASS", "VEG_PERENN_MAX_PORTION_RESPIRATION",
    "VEG_PERENN_PORTION_RESPIRATION_AS_BIRTH", "VEG_PERENN_MIN_CANOPY", "VEG_PERENN_MAX_CANOPY",
    "VEG_PERENN_MAX_LIVE_SURF_COVER", "VEG_PERENN_BIOMASS_AT_FULL_COVER", "VEG_PERENN_FALL_HEIGHT_MAX",
    "VEG_PERENN_ASYMP_PORTION_PARTIAL_REMOVAL", "VEG_PERENN_WHICH_KIND", "VEG_PERENN_MIN_HEIGHT_FULL_PROD",
    "VEG_PERENN_BIOMASS_AT_MIN_HEIGHT", "VEG_PERENN_ASSUMED_FORAGE_BIOMASS", "VEG_PERENN_PROD_LIMIT_MULT",
    "VEG_PERENN_RETARD_AT_THIS_YIELD", "VEG_PERENN_DAYS_TO_DEATH", "MODVEG_TARGET_ROOT_SHOOT_RATIO",
    "VEG_PERENN_ACTIVE_TO_WOODY_PORTION", "VEG_PERENN_MONTHLY_PROD_PORTION",
    "VEG_PERENN_MONTHLY_INPUT_POT_FORAGE_PROD_PORTION", "MODVEG_MONTHLY_ROOT_SHOOT_RATIO",
    "MODVEG_MONTHLY_SHOOT_LIFESPAN", "MODVEG_MONTHLY_DEATH_TO_EXTERNAL", "MODVEG_MONTHLY_ACTIVE_TO_WOODY_PORTION",
    "VEG_PERENN_SPECIFY_PROD_CHOICE", "VEG_PERENN_ANNUAL_PROD", "VEG_PERENN_ANNUAL_POT_FORAGE_PROD"};
/// The canopy-mass values it takes of the perennial's canopy-mass values.
const std::vector<std::string> kCopiedCanopyMassValues = {
    "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY",
    "VEG_CANOPY_MASS_SENES_MAX_CANOPY", "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY",
    "VEG_CANOPY_MASS_STARTING_DAYS", "VEG_CANOPY_MASS_MIN_DAYS", "VEG_CANOPY_MASS_C0_VALS",
    "VEG_CANOPY_MASS_B0_VALS", "VEG_CANOPY_MASS_C1_VALS", "VEG_CANOPY_MASS_B1_VALS"};
/// The copied settings that the walk's own recalibration writes into the copy: the digest of
/// the stored results follows them.
const std::vector<std::string> kRecalibrated = {
    "VEG_PERENN_ANNUAL_PROD", "VEG_PERENN_ANNUAL_POT_FORAGE_PROD", "VEG_PERENN_MIN_CANOPY", "VEG_PERENN_MAX_CANOPY",
    "VEG_PERENN_MONTHLY_PROD_PORTION", "VEG_PERENN_MONTHLY_INPUT_POT_FORAGE_PROD_PORTION"};

}  // namespace

// Compares the settings as text and stops at the first difference. A setting that either side
// lacks does not count as one, and the canopy-mass values, though VegPerennParamsCopy copies them,
// are not compared here.
bool VegPerennParamsDiffer(CSubObj* source, CSubObj* target) {
    if (!source || !target) return false;
    for (const std::string& name : kCopiedSettings) {
        if (std::find(kRecalibrated.begin(), kRecalibrated.end(), name) != kRecalibrated.end()) continue;
        CAttr* own = GetParam(name.c_str(), source);
        CAttr* copy = GetParamEx(name.c_str(), target, GA_CREATE | GA_BOUND | GA_QUIET);
        if (own && copy && own->GetValuesText() != copy->GetValuesText()) return true;
    }
    return false;
}

void VegPerennParamsCopy(CSubObj* source, CSubObj* target) {
    if (!source || !target) return;
    // Held until the function returns, so the settings and the canopy-mass values are both copied
    // under one lock.
    CEngineUpdateLock lock(target->CoreEngine());
    AttrsCopyByNames(source, target, kCopiedSettings, false);
    CSubObj* sourceValues = GetParamPtr("VEG_PERENN_CANOPY_MASS_VALUES_PTR", source);
    CSubObj* targetValues = GetParamPtr("VEG_PERENN_CANOPY_MASS_VALUES_PTR", target);
    // The canopy-mass values sit in separate objects; when either side has none, only the settings
    // are copied.
    if (sourceValues && targetValues) AttrsCopyByNames(sourceValues, targetValues, kCopiedCanopyMassValues, false);
}

// Has to run before anything calls the search or the sync through the shared table of calls.
void YieldInputRowsInstall() {
    YieldInputsCalls& calls = YieldInputsCallsGet();
    calls.findRow = YieldInputsFindRow;
    calls.rowsSync = YieldInputsRowsSync;
}

void YieldInputsRebuildTexts(CSubObj* yieldInputs) { RebuildTexts(yieldInputs); }

void YieldInputsRowTexts(int row, YieldRowTexts& texts, CSubObj* yieldInputs) {
    auto text = [&](const char* name) {
        // Without yield inputs the attribute is null and the row's texts come from TextAt's
        // handling of null. The current row is worked out for each attribute separately.
        CAttr* attr = yieldInputs ? GetParamEx(name, yieldInputs, 3) : nullptr;
        return TextAt(attr, RowOrCurrent(attr, row));
    };
    texts.management = text("YIELD_INPUTS_MAN_STRING");
    texts.date = text("YIELD_INPUTS_DATE_STRING");
    texts.operation = text("YIELD_INPUTS_OP_NAME");
    texts.vegetation = text("YIELD_INPUTS_VEG_NAME");
}

std::string YieldInputsRowKey(int row, CSubObj* yieldInputs) {
    YieldRowTexts texts;
    YieldInputsRowTexts(row, texts, yieldInputs);
    // Whoever builds a key has to join the texts in this order without separators: A, B, C and D
    // give ABCD. The units are not part of it.
    return texts.management + texts.date + texts.operation + texts.vegetation;
}
