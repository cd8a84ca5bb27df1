// The yield-input table of a slope or a management instance. The builders that lay out the
// rows and fill them live with the slope and management science; this file holds the table's
// own functions, the level interlock and checks, the clean-up and the row texts.
#include "science/residue/yield_input_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/management/management.h"
#include "science/management/operation.h"
#include "science/residue/residue_inputs.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/slope/slope_ops.h"
#include "science/common/slope_params.h"
#include "science/slope/yield_inputs.h"

namespace {

constexpr const char* kSetByUser = "YIELD_SET_BY_USER";
constexpr const char* kEnterDirect = "VEG_CHOICE_WHERE_GET_VALUES_ENTER_DIRECT";
constexpr const char* kYieldUnit = "U_NUM_P_ACRE";
constexpr const char* kMassUnit = "U_POUND_P_AC";
/// Flags of a look-up that neither records nor creates.
constexpr int kFindOnly = GA_BOUND | GA_QUIET;

// The cast gives null for a null object and for an owner that is not a CSubObj, so callers can
// pass the result straight to NamesOf.
CSubObj* OwnerOf(CSubObj* object) {
    return object ? dynamic_cast<CSubObj*>(object->GetOwner()) : nullptr;
}

// Turns the current-index mark into the attribute's current index on its first dimension. Any
// other row comes back unchanged, and so does the mark itself when there is no attribute.
int RowOf(CAttr* attr, int row) {
    return IsCurrentIndexMark(row) && attr ? attr->GetCurIndex(0) : row;
}

// A null attribute or a row outside it, once the mark is resolved, gives the empty text. Callers
// can therefore chain look-ups without testing each one.
std::string TextAt(CAttr* attr, int index) {
    index = RowOf(attr, index);
    return attr && index >= 0 && index < attr->GetCount() ? attr->GetStr(index) : std::string();
}

// Same bounds rule as TextAt, with the no value in place of the empty text. The unit is the one
// the value is read in; null is passed for plain numbers such as layers and unique indexes.
double ValueAt(CAttr* attr, int index, const char* unit) {
    index = RowOf(attr, index);
    return attr && index >= 0 && index < attr->GetCount() ? attr->GetFloat(index, 0, kVariantInterval, unit)
                                                          : kNoValueFloat;
}

// The no value is stored with a null unit, so it is never presented as a quantity to convert. The
// result is 0 or 1, which lets a caller collect several stores with |=.
int StoreValue(CAttr* attr, double value, int index, const char* unit) {
    return attr &&
           attr->SetFloat(value, index, 0, kVariantInterval, value == kNoValueFloat ? nullptr : unit) > 0;
}

// An empty text is stored like any other. RebuildRow relies on this to blank the cells of a row
// whose operation is no longer in the management.
int StoreText(CAttr* attr, const std::string& text, int index) {
    return attr && attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr) > 0;
}

/// The names a table's owner holds its table, level and managements under.
struct OwnerNames {
    const char* table;
    const char* level;
    const char* managements;
};

/// The names of a slope's or a management instance's parameters; null for any other owner.
const OwnerNames* NamesOf(CSubObj* owner) {
    // Both sets are static, so the pointer handed out stays valid after the return and callers may
    // keep it.
    static const OwnerNames slope{"SLOPE_YIELD_INPUTS_PTR", "SLOPE_YIELD_LEVEL", "MAN_PTR"};
    static const OwnerNames instance{"MAN_INSTANCE_YIELD_INPUTS_PTR", "MAN_INSTANCE_YIELD_LEVEL",
                                     "MAN_INSTANCE_MAN_PTR"};
    if (CSubObj::IsType(owner, "SLOPE")) return &slope;
    if (CSubObj::IsType(owner, "MAN_INSTANCE_OBJ")) return &instance;
    return nullptr;
}

// Unlike TextAt and ValueAt, this does not resolve the current-index mark: the index must already
// be a real row.
CSubObj* ObjAt(CAttr* attr, int index) {
    return attr && index >= 0 && index < attr->GetCount() ? attr->GetObj(index) : nullptr;
}

/// The management row that holds a unique vegetation index; negative when none does.
int ManagementRow(CSubObj* management, double unique) {
    // Rows are matched by unique index and not by position, since a table row need not sit at the
    // same place as its operation. The no value is tested before the cast to int, so it never
    // becomes a search key.
    CAttr* uniques = management ? GetParamEx("MAN_OP_VEG_UNIQUE_INDEX", management, 3) : nullptr;
    return unique == kNoValueFloat || !uniques ? -1 : AttrIndexOfInt(uniques, static_cast<int>(unique));
}

/// The mass per harvest unit (lb) of the vegetation of a management row; the no value without one.
double MassPerUnit(CAttr* vegetations, int row) {
    CSubObj* vegetation = ObjAt(vegetations, row);
    CAttr* perUnit = vegetation ? GetParamEx("VEG_MASS_PER_HARV_UNIT", vegetation, 3) : nullptr;
    return ValueAt(perUnit, 0, "U_POUND");
}

// The no value must not enter the product, or it would look like a real mass. For example 56 lb
// per unit at 150 units per acre gives 8400 lb/ac.
double MassOf(double perUnit, double yield) {
    return perUnit == kNoValueFloat || yield == kNoValueFloat ? kNoValueFloat : perUnit * yield;
}

/// The owner's level becomes "YIELD_SET_BY_USER" when the user set a yield: the user's choice,
/// which its default function leaves, told to its readers. A yield a calculation stores (a
/// table filled or copied while it is read) leaves the stored level as it is.
void LevelSetByUser(CSubObj* owner, const OwnerNames& names) {
    CAttr* level = UnrecordedParam(owner, names.level);
    // A current calculation function means the store comes from a calculation and not from typing,
    // so the level is left alone.
    if (!level || GetCurrentCalcFn()) return;
    // Compared before the store, because afterwards the texts would always match. Typing a second
    // yield then marks the level again without another announcement.
    const bool changed = level->GetStr(0) != kSetByUser;
    level->SetStr(kSetByUser, 0, 0, kVariantInterval, nullptr);
    level->SetCustom(true);
    if (changed) AnnounceChange(level);
}

/// The management of a typed row: a slope's merged management of the layer when one is named,
/// else the layer's own.
CSubObj* TypedRowManagement(CSubObj* owner, const OwnerNames& names, int layer) {
    // Once a merged management is named for the layer, its object is the answer even when it is
    // null; the layer's own management is used only for an empty or "ENTRY_NONE" text.
    if (CSubObj::IsType(owner, "SLOPE")) {
        CAttr* merged = UnrecordedParam(owner, "MERGE_MAN_PTR");
        const std::string text = TextAt(merged, layer);
        if (!text.empty() && text.find("ENTRY_NONE") == std::string::npos) return ObjAt(merged, layer);
    }
    return ObjAt(UnrecordedParam(owner, names.managements), layer);
}

/// The five row texts of a table and its yields and stored masses, found or created.
struct TableAttrs {
    CAttr* texts[5] = {};  ///< management, date, operation, vegetation, harvest unit
    CAttr* layers = nullptr;
    CAttr* uniques = nullptr;
    CAttr* yields = nullptr;
    CAttr* masses = nullptr;
    CAttr* storedVeg = nullptr;
    explicit TableAttrs(CSubObj* table) {
        // The order here must match the texts array in RebuildRow, which stores its entry k into
        // texts[k].
        const char* names[] = {"YIELD_INPUTS_MAN_STRING", "YIELD_INPUTS_DATE_STRING", "YIELD_INPUTS_OP_NAME",
                               "YIELD_INPUTS_VEG_NAME", "YIELD_INPUTS_YIELD_UNITS"};
        for (int k = 0; k < 5; ++k) texts[k] = UnrecordedParam(table, names[k]);
        layers = UnrecordedParam(table, "YIELD_INPUTS_LAYER_NUM");
        uniques = UnrecordedParam(table, "YIELD_INPUTS_OP_UNIQUE_INDEX");
        yields = UnrecordedParam(table, "YIELD_INPUTS_YIELD");
        masses = UnrecordedParam(table, "YIELD_INPUTS_STORE_YIELD_MASS");
        storedVeg = UnrecordedParam(table, "YIELD_INPUTS_STORE_CORRES_VEG");
    }
    // Must hold before the table is rebuilt: RebuildAtLevel dereferences the layers without a
    // further test.
    bool Found() const {
        return std::all_of(std::begin(texts), std::end(texts), [](CAttr* a) { return a != nullptr; }) &&
               layers && uniques && yields && masses && storedVeg;
    }
};

/// Rebuilds a row of the table from its management row at the level's factor.
void RebuildRow(TableAttrs& t, CSubObj* owner, CSubObj* management, int layer, int i, double factor) {
    const int r = ManagementRow(management, ValueAt(t.uniques, i, nullptr));
    // The management text is filled even when no management row is found; the other four start
    // empty and the numbers start as the no value, so such a row is blanked and keeps no old
    // figures.
    std::string texts[5] = {ResInputsManText(owner, layer, management), "", "", "", ""};
    double yield = kNoValueFloat, mass = kNoValueFloat;
    if (r >= 0) {
        CAttr* vegetations = GetParamEx("VEG_PTR", management, 3);
        CAttr* dates = GetParamEx("OP_DATE", management, 3);
        texts[1] = dates && r < dates->GetCount() ? DateIntToStr(dates->GetIntAt(r, 0), "U_MMDDYY") : "";
        texts[2] = TextAt(GetParamEx("OP_PTR", management, 3), r);
        texts[3] = TextAt(vegetations, r);
        CSubObj* vegetation = ObjAt(vegetations, r);
        CAttr* units = vegetation ? GetParamEx("VEG_HARV_UNITS", vegetation, 3) : nullptr;
        texts[4] = TextAt(units, 0);
        const double harvest = ValueAt(GetParamEx("MAN_OP_VEG_NUM_HARV_UNITS", management, 3), r, kYieldUnit);
        // The level scales the management's own harvest and not the yield now in the table, so
        // choosing levels in turn does not compound. With a harvest of 100, a factor of 0.8 gives
        // 80, and at 50 lb per unit the mass is 4000 lb/ac.
        yield = harvest == kNoValueFloat ? kNoValueFloat : harvest * factor;
        mass = MassOf(MassPerUnit(vegetations, r), yield);
    }
    for (int k = 0; k < 5; ++k) StoreText(t.texts[k], texts[k], i);
    // The same text goes into the vegetation name and the stored vegetation, so the mass stored
    // below is always paired with the vegetation it was computed from.
    StoreText(t.storedVeg, texts[3], i);
    StoreValue(t.yields, yield, i, kYieldUnit);
    StoreValue(t.masses, mass, i, kMassUnit);
}

/// A yield level chosen: every row rebuilt from the management and the level.
void RebuildAtLevel(CSubObj* owner, const OwnerNames& names) {
    CAttr* tablePointer = UnrecordedParam(owner, names.table);
    CSubObj* table = ObjAt(tablePointer, 0);
    if (!table) return;
    TableAttrs t(table);
    if (!t.Found()) return;
    const double factor = YieldLevelFactor(TextAt(UnrecordedParam(owner, names.level), 0));
    CAttr* managements = UnrecordedParam(owner, names.managements);
    // The stored vegetations and masses are wiped before the loop, so masses kept from typed
    // yields do not outlive the choice of a new level.
    CAttr::SetAllStr(t.storedVeg, "", kVariantInterval, nullptr);
    CAttr::SetAllFloat(t.masses, kNoValueFloat, nullptr);
    for (int i = 0; i < t.layers->GetCount(); ++i) {
        const double layer = ValueAt(t.layers, i, nullptr);
        if (layer < 0) {
            for (CAttr* text : t.texts) CAttr::SetAllStr(text, "", kVariantInterval, nullptr);
            CAttr::SetAllFloat(t.yields, kNoValueFloat, nullptr);
            continue;
        }
        // The layer number is also the index of the management in the owner's list, so a layer
        // past its end yields a null management and a blanked row.
        const int l = static_cast<int>(layer);
        RebuildRow(t, owner, ObjAt(managements, l), l, i, factor);
    }
    // Told once, after the last row, when yields, masses and texts agree with each other.
    AnnounceChange(t.yields);
}

/// A level below normal that a vegetation at full canopy refuses.
bool IsLevelBelowNormal(const char* level) {
    // The match is exact, case included; a level that is not in this list counts as not below
    // normal.
    for (const char* below : {"YIELD_-75%", "YIELD_-50%", "YIELD_-30%", "YIELD_-20%", "YIELD_-10%"})
        if (std::strcmp(level, below) == 0) return true;
    return false;
}

/// The first vegetation of the managements that is entered directly and reaches full canopy;
/// false when a vegetation cannot be reached.
bool FindFullCanopyVegetation(CAttr* managements, CSubObj*& full) {
    // Cleared first so that the caller never reads an old pointer, also when the result is false.
    // Both loops test it and stop at the first hit.
    full = nullptr;
    for (int m = 0; m < managements->GetCount() && !full; ++m) {
        if (managements->GetStr(m).empty()) continue;
        CSubObj* management = managements->GetObj(m);
        CAttr* vegetations = management ? GetParamEx("VEG_PTR", management, 3) : nullptr;
        for (int r = 0, n = vegetations ? vegetations->GetCount() : 0; r < n && !full; ++r) {
            if (vegetations->GetStr(r).empty()) continue;
            CSubObj* vegetation = vegetations->GetObj(r);
            // A named vegetation without an object ends the search as undecided, while a
            // management without an object is merely passed over.
            if (!vegetation) return false;
            CAttr* choice = GetParamEx("VEG_CHOICE_WHERE_GET_VALUES", vegetation, 3);
            if ((choice ? ChoiceOrDefault(choice) : std::string()) != kEnterDirect) continue;
            int fullRow = 0;
            // The limit sits just under 100 so that a cover which rounding or unit conversion left
            // at 99.999995 still counts as full; 99.9 does not.
            if (AttrMaxIndex(GetParamEx("CANOPY_COVER", vegetation, 3), fullRow, "U_PERCENT") >= 99.99999)
                full = vegetation;
        }
    }
    return true;
}

}  // namespace

// Stores what a typed yield implies: the level, the vegetation of the row and the mass. The yield
// itself is read back from the attribute, so it must be stored there before the call.
void YieldInputsStoreUserYield(CAttr* yields, int row, CSubObj* yieldInputs, CSubObj* owner) {
    const OwnerNames* names = NamesOf(owner);
    if (!yields || !yieldInputs || !names) return;
    // Resolved once against the yields. Passing the mark on would let each of the other attributes
    // resolve it by its own current index and mix rows.
    row = RowOf(yields, row);
    LevelSetByUser(owner, *names);
    const double yield = ValueAt(yields, row, kYieldUnit);
    // A negative layer is taken as layer 0, so the management look-up below gets a usable index.
    const int layer = std::max(
        0, static_cast<int>(ValueAt(UnrecordedParam(yieldInputs, "YIELD_INPUTS_LAYER_NUM"), row, nullptr)));
    CSubObj* management = TypedRowManagement(owner, *names, layer);
    CAttr* vegetations = management ? GetParamEx("VEG_PTR", management, 3) : nullptr;
    int r = ManagementRow(
        management, ValueAt(UnrecordedParam(yieldInputs, "YIELD_INPUTS_OP_UNIQUE_INDEX"), row, nullptr));
    // When the unique index is not in the management, the current row of its vegetations stands in
    // for it.
    if (r < 0 && vegetations) r = vegetations->GetCurIndex(0);
    StoreText(UnrecordedParam(yieldInputs, "YIELD_INPUTS_STORE_CORRES_VEG"), TextAt(vegetations, r), row);
    CAttr* masses = UnrecordedParam(yieldInputs, "YIELD_INPUTS_STORE_YIELD_MASS");
    // A row without a yield or a mass per unit gets the no value here, which also removes a mass
    // left from an earlier yield.
    StoreValue(masses, MassOf(MassPerUnit(vegetations, r), yield), row, kMassUnit);
    // Marked like the level, so that the default function leaves the stored mass in place.
    if (masses) masses->SetCustom(true);
}

void YieldInputsDefaultYields(CSubObj* owner, CSubObj* yieldInputs, CAttr* yields, int row) {
    YieldInputsStoreUserYield(yields, row, yieldInputs, owner);
}

// The call table is taken by reference, so the assignments change the shared one. They must be
// made before the yield filler calls through it.
void YieldInputsResidueCallsInstall() {
    YieldInputsCalls& calls = YieldInputsCallsGet();
    calls.rowKey = YieldInputsRowKey;
    calls.defaultYields = YieldInputsDefaultYields;
}

int FnSlopeYieldInputsNumOps(CAttr*, CSubObj* yieldInputs) {
    CAttr* numOps = GetOutputParam("YIELD_INPUTS_NUM_OPS");
    CAttr* layers = GetOutputParam("YIELD_INPUTS_LAYER_NUM");
    CAttr* uniques = GetOutputParam("YIELD_INPUTS_OP_UNIQUE_INDEX");
    CSubObj* owner = OwnerOf(yieldInputs);
    if (!numOps || !layers || !uniques || !NamesOf(owner)) return -1;
    if (CSubObj::IsType(owner, "SLOPE")) {
        // The results are dropped on purpose: these look-ups are recorded, which makes the
        // parameters inputs of the calculation, so a change in one of them makes the row layout
        // out of date.
        for (const char* name : {"MAN_PTR", "MERGE_MAN_PTR", "SEG_MAN", "SEGMENT"}) GetParam(name, owner);
    } else {
        GetParam("MAN_INSTANCE_MAN_PTR", owner);
    }
    return ManSetYieldInputs(yieldInputs, owner, numOps, layers, uniques);
}

int FnSlopeYieldInputs(CAttr*, CSubObj* yieldInputs) {
    const char* names[] = {"YIELD_INPUTS_MAN_STRING", "YIELD_INPUTS_DATE_STRING", "YIELD_INPUTS_OP_NAME",
                           "YIELD_INPUTS_VEG_NAME", "YIELD_INPUTS_YIELD_UNITS"};
    CAttr* texts[5];
    for (int k = 0; k < 5; ++k)
        if (!(texts[k] = GetOutputParam(names[k]))) return -1;
    // Asked for before the texts are built, since the row count, layers and unique indexes decide
    // what each row describes.
    for (const char* name :
         {"YIELD_INPUTS_NUM_OPS", "YIELD_INPUTS_LAYER_NUM", "YIELD_INPUTS_OP_UNIQUE_INDEX"})
        GetParam(name, yieldInputs);
    return YieldInputsBuildOps(yieldInputs, texts[0], texts[1], texts[2], texts[3], texts[4]);
}

int FnYieldInputsYield(CAttr* trigger, CSubObj* yieldInputs) {
    CAttr* yields = GetOutputParam("YIELD_INPUTS_YIELD");
    CAttr* portions = GetOutputParam("YIELD_INPUTS_PORTION_STAND");
    if (!yields || !portions) return -1;
    // The filler is told which parameter set off the calculation by name; the empty name stands
    // for no trigger.
    YieldInputsFillTable(yieldInputs, trigger ? trigger->GetName().c_str() : "", yields, portions);
    return 1;
}

int FnYieldInputsStoreYieldMass(CAttr*, CSubObj* yieldInputs) {
    CAttr* masses = GetOutputParam("YIELD_INPUTS_STORE_YIELD_MASS");
    CAttr* storedVeg = GetOutputParam("YIELD_INPUTS_STORE_CORRES_VEG");
    if (!masses || !storedVeg) return -1;
    return YieldInputsResetChangedVeg(yieldInputs, masses, storedVeg);
}

int FnYieldInputsMaxCanopy(CAttr*, CSubObj* yieldInputs) {
    CAttr* canopies = GetOutputParam("YIELD_INPUTS_MAX_CANOPY");
    if (!canopies) return -1;
    // Looked up only to record the yields as an input; the value is not used below.
    GetParam("YIELD_INPUTS_YIELD", yieldInputs);
    CAttr* layers = GetParam("YIELD_INPUTS_LAYER_NUM", yieldInputs);
    CSubObj* slope = OwnerOf(yieldInputs);
    int result = 0;
    // Every row is reset first, so a row skipped further down shows the no value and not the cover
    // of an earlier run.
    for (int b = 0; b < canopies->GetCount(); ++b) result |= StoreValue(canopies, kNoValueFloat, b, nullptr);
    // Only a slope has segment canopies; an instance's rows keep the no value.
    if (!CSubObj::IsType(slope, "SLOPE")) return result;
    CAttr* segLayers = GetParam("SEG_MAN_LAYER", slope);
    CAttr* canopy = GetParam("SEG_SIM_DAY_CANOPY_COVER", slope);
    if (!segLayers || !canopy) return result;
    // The canopy array has days as its first dimension and segments as its second.
    const int days = canopy->Dims().GetSize(0);
    for (int b = 0; b < canopies->GetCount(); ++b) {
        const double layer = ValueAt(layers, b, nullptr);
        int segment = -1;
        // The search stops at the first segment with the row's layer; later segments that share
        // the management do not count. A row without a layer matches none.
        for (int s = 0; s < segLayers->GetCount() && segment < 0 && layer != kNoValueFloat; ++s)
            if (static_cast<int>(ValueAt(segLayers, s, nullptr)) == static_cast<int>(layer)) segment = s;
        // Also skips a segment that the canopy array has no column for, which would be read out of
        // bounds.
        if (segment < 0 || segment >= canopy->Dims().GetSize(1)) continue;
        double largest = kNoValueFloat;
        for (int day = 0; day < days; ++day) {
            const double value = canopy->GetFloat(day, segment, kVariantInterval, "U_PERCENT");
            // Days without a value are left out. If no day has one, the row keeps the no value set
            // above.
            if (value != kNoValueFloat) largest = std::max(largest, value);
        }
        if (largest != kNoValueFloat)
            result |= StoreValue(canopies, std::min(largest, 100.0), b, "U_PERCENT");
    }
    return result;
}

void InterlockSlopeYields(CAttr* changed, CSubObj* object) {
    if (!changed) return;
    if (!object) object = changed->GetOwnerObj();
    const std::string& name = changed->GetName();
    if (name == "YIELD_INPUTS_YIELD") {
        // For a typed yield the object is the table, so the slope or instance is one owner up; for
        // a level the object is already that owner.
        YieldInputsStoreUserYield(changed, changed->GetCurIndex(0), object, OwnerOf(object));
    } else if (name == "SLOPE_YIELD_LEVEL" || name == "MAN_INSTANCE_YIELD_LEVEL") {
        if (const OwnerNames* names = NamesOf(object)) RebuildAtLevel(object, *names);
    }
}

int ValidateSlopeYieldLevel(CAttr* attr, const char* text, int, int) {
    // Levels at or above normal are accepted here, before any management or vegetation is opened.
    if (!text || !IsLevelBelowNormal(text)) return 1;
    CSubObj* slope = attr ? attr->GetOwnerObj() : nullptr;
    CAttr* managements = slope ? GetParamEx("MAN_PTR", slope, 3) : nullptr;
    if (!managements) return 0;
    CSubObj* full = nullptr;
    // A vegetation that cannot be opened refuses the level without a message; the message box
    // appears only when a full-canopy vegetation was found and can be named.
    if (!FindFullCanopyVegetation(managements, full)) return 0;
    if (!full) return 1;
    AppMessageBox("MB_BAD_BASE_VEG_FILE_FOR_LEVEL", CSubObj::GetFilename(full).c_str(), "");
    return 0;
}

int ValidateSlopeYieldInputsYield(CAttr* attr, const char* text, int index, int) {
    CSubObj* table = attr ? attr->GetOwnerObj() : nullptr;
    if (!table) return 0;
    // The vegetation is opened by the name text in the row, so the row texts must be up to date
    // when a yield is checked.
    const std::string name = TextAt(GetParamEx("YIELD_INPUTS_VEG_NAME", table, 3), RowOf(attr, index));
    CSubObj* vegetation = name.empty() ? nullptr : attr->CoreOpenByRefName(name);
    if (!vegetation) return 0;
    // An empty entry becomes the no value and is not parsed as a number; the vegetation check
    // decides on it.
    const double typed = !text || !*text ? kNoValueFloat : StrToDoubleNaN(text);
    return VegRefusesYieldBelowBase(vegetation, typed) ? 0 : 1;
}

void SlopeYieldInputsCleanupFn(CSubObj* yieldInputs) {
    CSubObj* owner = OwnerOf(yieldInputs);
    const OwnerNames* names = NamesOf(owner);
    if (!names) return;
    const bool onSlope = CSubObj::IsType(owner, "SLOPE");
    // The look-ups only find: the clean-up creates no parameters and records no inputs, and it
    // returns below when the table has not been laid out yet.
    CAttr* managements = GetParamEx(names->managements, owner, kFindOnly);
    CAttr* choices = onSlope ? GetParamEx("MAN_ROTATION_CHOICE", owner, kFindOnly) : nullptr;
    CAttr* merged = onSlope ? GetParamEx("MERGE_MAN_PTR", owner, kFindOnly) : nullptr;
    CAttr* layers = GetParamEx("YIELD_INPUTS_LAYER_NUM", yieldInputs, kFindOnly);
    CAttr* uniques = GetParamEx("YIELD_INPUTS_OP_UNIQUE_INDEX", yieldInputs, kFindOnly);
    CAttr* yields = GetParamEx("YIELD_INPUTS_YIELD", yieldInputs, kFindOnly);
    CAttr* masses = GetParamEx("YIELD_INPUTS_STORE_YIELD_MASS", yieldInputs, kFindOnly);
    if (!managements || !layers || !yields || !masses) return;
    for (int i = 0; i < layers->GetCount(); ++i) {
        const double layer = ValueAt(layers, i, nullptr);
        if (layer < 0) continue;
        const int l = static_cast<int>(layer);
        // The merged management applies only where the layer's choice is "NO_WITH_MERGE". An
        // instance has no choices, so its text is empty and its own management is used.
        CSubObj* management =
            TextAt(choices, l) == "NO_WITH_MERGE" ? ObjAt(merged, l) : ObjAt(managements, l);
        const int r = ManagementRow(management, ValueAt(uniques, i, nullptr));
        if (r < 0) continue;
        const double entered = ValueAt(GetParamEx("MAN_OP_VEG_NUM_HARV_UNITS", management, 3), r, kYieldUnit);
        const double yield = ValueAt(yields, i, kYieldUnit);
        constexpr double kSameYieldPercent = 0.01;
        // Nothing to move when the management has no yield or the table already shows the same one
        // within the tolerance.
        if (entered == kNoValueFloat || FloatEqualTol(entered, yield, -kSameYieldPercent)) continue;
        // A stored mass of zero or more belongs to a yield already set for the row, and that one
        // wins. With 120 in the management and 100 in the table, the row becomes 120 only if it
        // has no mass.
        if (ValueAt(masses, i, kMassUnit) >= 0) continue;
        StoreValue(yields, entered, i, kYieldUnit);
        // The mass is stored with the yield, so the next clean-up finds it and leaves the row
        // alone even if the management's yield changes later.
        StoreValue(masses, MassOf(MassPerUnit(GetParamEx("VEG_PTR", management, 3), r), entered), i,
                   kMassUnit);
        yields->SetCustom(true);
        masses->SetCustom(true);
        // Reached only when a row was really moved, so a table that already agrees keeps its
        // level.
        LevelSetByUser(owner, *names);
    }
}
