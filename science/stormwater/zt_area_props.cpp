// The per-area properties of a design from its practices and practice inputs, the outfall walk
// and the hotspot check per outfall. An area whose practice or practice inputs cannot be had
// gets the no value in the outputs that need them, with one message; the other areas are
// computed.
#include "science/stormwater/zt_area_props.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_failures.h"
#include "science/stormwater/zt_objects.h"

namespace {

// Derives each area's properties from the practice and practice inputs it points to, and marks
// outfalls whose hotspot water is undertreated. The calculation functions size their output, walk
// the areas and fetch the objects through helpers that report a missing one and let the walk go
// on. Their results build on each other: the unit type feeds the impervious flag, that flag
// decides on inflow under some special conditions, and the pollutant fractions of an included
// design are averaged for its host area. The hotspot check first resolves each area's outfall,
// then adds up loads and releases there.
constexpr const char* kPracticeType = "ZT_INFIL_PRACT_OBJ";
constexpr const char* kAreaPractice = "ZT_INFIL_AREA_PRACT_OBJ_PTR";
constexpr const char* kAreaInputs = "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR";
constexpr const char* kAreaNum = "ZT_INFIL_AREA_NUM";
constexpr const char* kAreaSize = "ZT_INFIL_AREA_AREA";
constexpr const char* kSpecial = "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL";
constexpr const char* kDischarge = "ZT_INFIL_AREA_DISCH_AREA_NUM";
constexpr const char* kUnitType = "ZT_INFIL_AREA_PRACT_UNIT_TYPE";
constexpr const char* kImpervious = "ZT_INFIL_AREA_PRACT_HAS_IMPERVIOUS";
constexpr const char* kPollutant = "ZT_INFIL_AREA_POLLUTANT_FRAC";
constexpr const char* kChangedEmbedded = "ZT_DESIGN_CHANGED_EMBEDDED";
constexpr const char* kPracticeMissing = "MB_ZT_AREA_PRACTICE_MISSING";
constexpr const char* kInputsMissing = "MB_ZT_AREA_INPUTS_MISSING";

constexpr const char* kHotspot = "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_HOTSPOT";
constexpr const char* kInclude = "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE";

/// The number of entries of a design parameter, read with the recording look-up.
int Entries(const char* name, CSubObj* design) {
    CAttr* attr = design ? GetParam(name, design) : nullptr;
    return attr ? attr->GetCount() : 0;
}

/// The live practice of area i, or none with the message of a missing practice shown once.
CSubObj* AreaPractice(CSubObj* design, int i) {
    // The message gets the one-based area number, while the index here starts at 0.
    CSubObj* practice = ZtStoredEntryObj(GetParam(kAreaPractice, design), i, kPracticeType);
    if (!practice) ZtShowStateOnce(kPracticeMissing, design, i + 1);
    return practice;
}

/// The live practice inputs of area i, or none with the message of missing inputs shown once.
CSubObj* AreaInputsOrMessage(CSubObj* design, int i) {
    CSubObj* inputs = ZtAreaInputs(design, i);
    if (!inputs) ZtShowStateOnce(kInputsMissing, design, i + 1);
    return inputs;
}

int StoreNumbers(CAttr* out, const std::vector<double>& values, const char* unit) {
    // A negative return is clamped to 0 because callers OR the results: -1 | 1 is still -1, so one
    // failed write would hide the changes made elsewhere.
    return out && !values.empty() ? std::max(0, WriteValues(out, values, unit)) : 0;
}

/// Whether the entry reads yes; a missing entry or one holding no value gives the answer asked.
bool Yes(CAttr* attr, int index, bool missing) {
    // The caller chooses what silence means: inflow is accepted when nothing is stated, while
    // bypass is off.
    const int value = IntAt(attr, index, kNoValueInt);
    return value == kNoValueInt ? missing : value != 0;
}

/// Per area, a number of the area's practice in inches (0 when missing), the no value where the
/// practice cannot be had.
int PracticeInches(CSubObj* design, const char* output, const char* source) {
    CAttr* out = SizedOutput(output, design);
    if (!design) return -1;
    const int n = Entries(kAreaPractice, design);
    // Every entry starts as the no value, so an area whose practice is missing needs no branch of
    // its own. A practice that is there but lacks the number gives 0 instead.
    std::vector<double> values(static_cast<size_t>(n), kNoValueFloat);
    for (int i = 0; i < n; ++i)
        if (CSubObj* practice = AreaPractice(design, i)) values[i] = ValueOr(GetParam(source, practice), 0, "U_INCH", 0);
    return StoreNumbers(out, values, "U_INCH") | 1;
}

// The soil's hydrologic class picks one of the practice's four curve numbers, and that number
// alone decides.
bool ImperviousByCurveNumber(CSubObj* practice, CSubObj* soil) {
    const std::string group = ZtChoiceAt("HYDROLOGIC_CLASS", soil, 0);
    const char* number = group == "HYDROLOGIC_CLASS_LOW_RO"        ? "ZT_INFIL_PRACT_CURVE_NUMBER_A"
                         : group == "HYDROLOGIC_CLASS_MOD_LOW_RO"  ? "ZT_INFIL_PRACT_CURVE_NUMBER_B"
                         : group == "HYDROLOGIC_CLASS_MOD_HIGH_RO" ? "ZT_INFIL_PRACT_CURVE_NUMBER_C"
                         : group == "HYDROLOGIC_CLASS_HIGH_RO"     ? "ZT_INFIL_PRACT_CURVE_NUMBER_D"
                                                                   : nullptr;
    // A soil whose class is none of the four counts as impervious.
    if (!number) return true;
    CAttr* curve = GetParam(number, practice);
    // The limit itself is not impervious: 94 gives false and 95 gives true. A missing curve number
    // also gives false.
    return curve && curve->GetCount() > 0 && ValueOr(curve, 0, nullptr, 0) > 94;
}

/// The area-weighted pollutant fraction of an included design over its areas that leave it
/// with a fraction above zero; 0 when those areas have no size.
double IncludedFraction(CSubObj* included) {
    CAttr* sizes = GetParam(kAreaSize, included);
    CAttr* fractions = GetParam(kPollutant, included);
    CAttr* discharge = GetParam(kDischarge, included);
    double weighted = 0, total = 0;
    for (int j = 0, n = sizes ? sizes->GetCount() : 0; j < n; ++j) {
        const double fraction = ValueOr(fractions, j, "U_FRACTION", 0);
        const double size = ValueOr(sizes, j, "U_FT2", 0);
        // Areas that discharge into another area are left out, as their water does not leave the
        // design directly. Areas with no fraction are kept out of the total size too, so they do
        // not dilute the mean: 100 at 0.5 and 300 at 0.1 give 80 / 400 = 0.2, and a further 600 at
        // 0 leaves it at 0.2, not 0.08.
        if (WholeOr(discharge, j, nullptr, 0) > 0 || fraction <= kZeroBelow) continue;
        weighted += size * fraction;
        total += size;
    }
    return total > kZeroBelow ? weighted / total : 0.0;
}

}  // namespace

// Finds the object behind a pointer entry without asking for one that does not exist. An object
// already loaded is taken as it is; otherwise the name must belong to an open file or a stored
// object before GetObj is called.
CSubObj* ZtStoredEntryObj(CAttr* pointer, int index, const char* type) {
    if (!pointer || index < 0 || index >= pointer->GetCount()) return nullptr;
    CSubObj* loaded = pointer->GetLoadedObj(index);
    if (!loaded) {
        CSubObj* owner = pointer->GetOwnerObj();
        std::string name = pointer->GetStr(index);
        if (!owner || name.empty()) return nullptr;
        // The default entry is a placeholder and not a file name, so the type's default file
        // stands in for it in the existence check. A name that still starts with # after this
        // gives none.
        if (StrEqualNoCase(name, "#ENTRY_DEFAULT")) {
            CObjType* objType = owner->CatalogObjType(type);
            name = objType ? objType->GetDefaultFile() : std::string();
        }
        if (name.empty() || name[0] == '#') return nullptr;
        if (!owner->CoreFindOpenFile(name) && !owner->CoreIsStoredObject(name)) return nullptr;
        loaded = pointer->GetObj(index);
    }
    // The type is checked for both ways of getting the object, so a pointer to an object of
    // another type reads as none.
    return CSubObj::IsType(loaded, type) ? loaded : nullptr;
}

int ZtStoreTextAt(CAttr* out, const std::string& text, int index) {
    if (!out || index < 0 || index >= out->GetCount() || out->GetStr(index) == text) return 0;
    // Clamped for the same reason as in StoreNumbers: callers OR this result into theirs.
    return std::max(0, out->SetStr(text.c_str(), index, 0, kVariantInterval, ""));
}

// The no value is stored like a flag, so an area that cannot be computed replaces an earlier yes
// or no. An unchanged flag returns 0.
int ZtStoreFlagAt(CAttr* out, int value, int index) {
    if (!out || index < 0 || index >= out->GetCount() || out->GetInt(index, 0) == value) return 0;
    return std::max(0, CAttr::SetIntAt(out, value, index, 0));
}

// Goes straight to GetObj, without the existence check that ZtStoredEntryObj makes first, and
// shows no message. Callers that want the message use AreaInputsOrMessage.
CSubObj* ZtAreaInputs(CSubObj* design, int i) {
    CAttr* pointer = design ? GetParam(kAreaInputs, design) : nullptr;
    if (!pointer || i < 0 || i >= pointer->GetCount()) return nullptr;
    CSubObj* inputs = pointer->GetObj(i);
    return CSubObj::IsType(inputs, kZtPractInputsType) ? inputs : nullptr;
}

// Follows the discharge numbers from area to area and returns the index of the last one. The
// numbers are one-based and 0 ends the walk: with 2, 3, 0, index 0 leads to 1, then to 2, which is
// returned.
int ZtAreaOutfall(CSubObj* design, int i) {
    CAttr* discharge = design ? GetParam(kDischarge, design) : nullptr;
    const int n = discharge ? discharge->GetCount() : 0;
    int a = i;
    // The step limit ends a walk that goes round in a circle: with 2, 1 the areas lead to each
    // other, and after three steps the starting area is returned as its own outfall.
    for (int step = 0; step <= n; ++step) {
        const int q = WholeOr(discharge, a, nullptr, 0);
        if (q == a + 1) return 0;
        // A number beyond the last area ends the walk like a 0, which also keeps the index within
        // the list.
        if (q <= 0 || q > n) return a;
        a = q - 1;
    }
    return i;
}

int FnZTInfilAreaPractUnitType(CAttr*, CSubObj* design) {
    CAttr* out = SizedOutput(kUnitType, design);
    if (!design) return -1;
    GetParam(kChangedEmbedded, design);
    const int n = Entries(kAreaPractice, design);
    int result = 0;
    bool missing = false;
    for (int i = 0; i < n; ++i) {
        CSubObj* practice = AreaPractice(design, i);
        missing |= !practice;
        // A missing practice stores an empty text, so the unit type of an earlier practice does
        // not stay in the area.
        result |= ZtStoreTextAt(out, practice ? ZtChoiceAt("ZT_INFIL_PRACT_UNIT_TYPE", practice, 0) : std::string(), i);
    }
    // With every practice found the result is nonzero even if nothing changed. With one missing,
    // only real changes count, so a run that stored nothing returns 0.
    return missing ? result : result | 1;
}

int FnZTInfilAreaAllowInflow(CAttr*, CSubObj* design) {
    CAttr* out = SizedOutput("ZT_INFIL_AREA_PRACT_ALLOW_INFLOW", design);
    if (!design) return -1;
    // Site limitations have no practices to ask, so only the first entry is set, to the no value,
    // and no message is shown.
    if (ZtDesignRole(design) == ZtRole::SiteLimitations) return ZtStoreFlagAt(out, kNoValueInt, 0);
    GetParam(kChangedEmbedded, design);
    int result = 0;
    bool missing = false;
    for (int i = 0, n = out ? out->GetCount() : 0; i < n; ++i) {
        CSubObj* inputs = AreaInputsOrMessage(design, i);
        missing |= !inputs;
        int value = kNoValueInt;
        if (inputs) {
            bool accepts = Yes(GetParam("ZT_INFIL_PRACT_INPUTS_ACCEPT_INFLOW", inputs), 0, true);
            const std::string special = ZtChoiceAt(kSpecial, design, i);
            // Under these three special conditions, inflow that the inputs accept is allowed only
            // where the impervious flag is exactly 1; a flag holding the no value refuses it.
            if (accepts && (special == "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_KARST" ||
                            special == "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_CONT_SOIL_W_INFIL" ||
                            special == "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_CONT_SOIL_WO_INFIL"))
                accepts = IntAt(GetParam(kImpervious, design), i, 0) == 1;
            value = accepts ? 1 : 0;
        }
        result |= ZtStoreFlagAt(out, value, i);
    }
    return missing ? result : result | 1;
}

// Tests each area in a fixed order and stops at the first yes: a volume unit type, an impervious
// bottom in one of the layers, no usable soil, and last the curve number. The practice is needed
// only for the last test, so an area settled earlier shows no message about a missing practice.
int FnZTInfilAreaPractHasImpervious(CAttr*, CSubObj* design) {
    CAttr* out = SizedOutput(kImpervious, design);
    if (!design) return -1;
    CAttr* soils = GetParam("ZT_INFIL_AREA_SOIL_PTR", design);
    int result = 0;
    bool missing = false;
    for (int i = 0, n = out ? out->GetCount() : 0; i < n; ++i) {
        const std::string unit = ZtChoiceAt(kUnitType, design, i);
        bool impervious = unit == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE" || unit == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT";
        if (!impervious) {
            CAttr* bottoms = nullptr;
            // Missing practice inputs are passed over silently here; the area then goes on to the
            // soil test.
            if (CSubObj* inputs = ZtAreaInputs(design, i)) bottoms = GetParam("ZT_INFIL_PRACT_LAYER_INPUTS_HAS_IMP_BOTTOM", inputs);
            for (int k = 0, layers = bottoms ? bottoms->GetCount() : 0; k < layers && !impervious; ++k)
                impervious = IntAt(bottoms, k, 0) == 1;
        }
        CSubObj* soil = impervious ? nullptr : ZtStoredEntryObj(soils, i, "SOIL");
        // An area without a loaded soil of the right type counts as impervious, which also
        // guarantees a soil for the curve number test.
        if (!impervious && !soil) impervious = true;
        int value = 1;
        if (!impervious) {
            CSubObj* practice = AreaPractice(design, i);
            missing |= !practice;
            value = practice ? (ImperviousByCurveNumber(practice, soil) ? 1 : 0) : kNoValueInt;
        }
        result |= ZtStoreFlagAt(out, value, i);
    }
    return missing ? result : result | 1;
}

int FnZTInfilAreaBypassWhenFull(CAttr*, CSubObj* design) {
    CAttr* out = SizedOutput("ZT_INFIL_AREA_BYPASS_WHEN_FULL", design);
    if (!design) return -1;
    // Without an area number there is nothing to loop over; the inputs pointer is still looked up,
    // and 1 is returned with no flag stored.
    if (!GetParamEx(kAreaNum, design, 0x80)) {
        GetParam(kAreaInputs, design);
        return 1;
    }
    int result = 0;
    bool missing = false;
    for (int i = 0, n = Entries(kAreaNum, design); i < n; ++i) {
        CSubObj* inputs = AreaInputsOrMessage(design, i);
        missing |= !inputs;
        const int value = inputs ? (Yes(GetParam("ZT_INFIL_PRACT_INPUTS_BYPASS", inputs), 0, false) ? 1 : 0) : kNoValueInt;
        result |= ZtStoreFlagAt(out, value, i);
    }
    return missing ? result : result | 1;
}

int FnZTInfilAreaPollutantArea(CAttr*, CSubObj* design) {
    CAttr* out = SizedOutput(kPollutant, design);
    if (!design || !GetParam(kAreaInputs, design)) return -1;
    const int n = Entries(kAreaPractice, design);
    std::vector<double> values(static_cast<size_t>(n), kNoValueFloat);
    bool missing = false;
    for (int i = 0; i < n; ++i) {
        CSubObj* inputs = AreaInputsOrMessage(design, i);
        if (!inputs) {
            missing = true;
            continue;
        }
        // A hotspot counts in full whatever its practice says, so the practice is not fetched and
        // cannot be reported missing.
        if (ZtChoiceAt(kSpecial, design, i) == kHotspot) {
            values[i] = 1;
            continue;
        }
        CSubObj* practice = AreaPractice(design, i);
        if (!practice) {
            missing = true;
            continue;
        }
        if (ZtChoiceAt("ZT_INFIL_PRACT_UNIT_TYPE", practice, 0) == kInclude) {
            // An included design has its own areas, so its fraction is their weighted mean and not
            // the practice's number. Where the inputs hold no design of the right type, the
            // fraction is 0.
            CSubObj* included = ObjectAt(GetParam("ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR", inputs), 0);
            values[i] = CSubObj::IsType(included, kZtDesignType) ? IncludedFraction(included) : 0.0;
        } else {
            values[i] = ValueOr(GetParam("ZT_INFIL_PRACT_POLLUTANT_FRAC", practice), 0, "U_FRACTION", 0);
        }
    }
    const int result = StoreNumbers(out, values, "U_FRACTION");
    return missing ? result : result | 1;
}

int FnZTInfilAreaInterception(CAttr*, CSubObj* design) {
    return PracticeInches(design, "ZT_INFIL_AREA_INTERCEPTION", "ZT_INFIL_PRACT_INTERCEPTION");
}

int FnZTInfilAreaDepressionStorage(CAttr*, CSubObj* design) {
    return PracticeInches(design, "ZT_INFIL_AREA_DEPRESSION_STORAGE", "ZT_INFIL_PRACT_DEPRESSION_STORAGE");
}

int FnZTInfilAreaAcceptableHotspot(CAttr*, CSubObj* design) {
    CAttr* out = SizedOutput("ZT_INFIL_AREA_ACCEPTABLE_HOTSPOT", design);
    if (!design || !out) return design ? 0 : -1;
    const double green = ValueOr(GetParam("ZT_DESIGN_TARGET_TSS_REMOVAL_FOR_GREEN", design), 0, "U_FRACTION", 0);
    const double firstFlush = ValueOr(GetParam("ZT_INFIL_TARGET_FIRST_FLUSH_DEPTH", design), 0, "U_INCH", 0);
    // These two results are not used below; the look-ups only put the contributing area and the
    // impervious flag on record as inputs.
    GetParam("ZT_INFIL_AREA_CONTRIBUTING_AREA", design);
    GetParam(kImpervious, design);
    CAttr* sizes = GetParam(kAreaSize, design);
    CAttr* discharge = GetParam(kDischarge, design);
    CAttr* toNext = GetParam("ZT_INFIL_AREA_SURFACE_RUNOFF_TO_NEXT", design);
    CAttr* hotspotRunoff = GetParam("ZT_INFIL_AREA_HOTSPOT_RUNOFF_VOL", design);
    CAttr* hotspotDischarge = GetParam("ZT_INFIL_AREA_HOTSPOT_DISCHARGE_VOL", design);
    const int n = out->GetCount();
    std::vector<int> outfall(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) outfall[i] = ZtAreaOutfall(design, i);
    std::vector<double> load(static_cast<size_t>(n), 0.0), released(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        if (ZtChoiceAt(kSpecial, design, i) != kHotspot) continue;
        double runoff = 0, hotspot = 0;
        for (int j = 0; j < n; ++j) {
            // Only areas that discharge directly into hotspot i count here. The discharge numbers
            // are one-based, hence i + 1.
            if (WholeOr(discharge, j, nullptr, 0) != i + 1) continue;
            runoff += ValueOr(toNext, j, "U_FT3", 0);
            hotspot += ValueOr(hotspotRunoff, j, "U_FT3", 0);
        }
        // The walk is bounded by the discharge list and the vectors by the output, so the index is
        // clamped in case the two differ in length.
        const int k = std::clamp(outfall[i], 0, n - 1);
        // Upstream runoff is reduced by its hotspot part, and the first flush turns from inches
        // into feet: 1200 square feet at 1 inch give 100 cubic feet. With 50 flowing in, 20 of it
        // from hotspots, the load is 30 + 100 = 130.
        load[k] += std::max(0.0, runoff - hotspot) + ValueOr(sizes, i, "U_FT2", 0) * firstFlush / 12;
        released[k] += ValueOr(hotspotDischarge, i, "U_FT3", 0);
    }
    int result = 0;
    for (int k = 0; k < n; ++k) {
        // With a load of 130 and a target of 0.8, at most 26 cubic feet may leave: 30 marks the
        // outfall and 20 does not. An outfall with no hotspot load is not marked, whatever it
        // releases.
        const bool undertreated = load[k] > kZeroBelow &&
                            released[k] + ValueOr(hotspotRunoff, k, "U_FT3", 0) > (1 - green) * load[k];
        // The empty text clears a mark left by an earlier run once the outfall meets the target.
        result |= ZtStoreTextAt(out, undertreated ? kZtHotspotNotTreated : "", k);
    }
    return result;
}

ORVIX_REGISTER_FN(FnZTInfilAreaPractUnitType);
ORVIX_REGISTER_FN(FnZTInfilAreaAllowInflow);
ORVIX_REGISTER_FN(FnZTInfilAreaPractHasImpervious);
ORVIX_REGISTER_FN(FnZTInfilAreaBypassWhenFull);
ORVIX_REGISTER_FN(FnZTInfilAreaPollutantArea);
ORVIX_REGISTER_FN(FnZTInfilAreaInterception);
ORVIX_REGISTER_FN(FnZTInfilAreaDepressionStorage);
ORVIX_REGISTER_FN(FnZTInfilAreaAcceptableHotspot);
