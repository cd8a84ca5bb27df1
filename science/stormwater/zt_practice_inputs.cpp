// The practice's general, vegetation and infiltration-depth inputs by practice type, and the
// characteristic names of practices and goals. Every rule touches index 0 of its output: a
// default fills only a missing value, so the user's entries survive a change of type among
// the types where they apply.
#include "science/stormwater/zt_practice_inputs.h"

#include <algorithm>
#include <iterator>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_failures.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_routing_records.h"

namespace {

// Decides from the practice type which inputs hold a value, which are blanked and which the user
// may edit, and names the characteristics of practices and goals. Each input function turns the
// type text into a ZtPractKind, then treats its outputs through the Output helper: a default where
// the type uses an input and its value is missing, no value where it does not. The parameters
// themselves are the only state, so a run builds on what the last one left there, and CurveRule
// relies on that. The depth validator and the interlocks answer a single edit instead, comparing
// or clearing entries across layers.
constexpr const char* kUnitType = "ZT_INFIL_PRACT_UNIT_TYPE";
constexpr const char* kCurveNumbers[] = {"ZT_INFIL_PRACT_CURVE_NUMBER_A", "ZT_INFIL_PRACT_CURVE_NUMBER_B",
                                         "ZT_INFIL_PRACT_CURVE_NUMBER_C", "ZT_INFIL_PRACT_CURVE_NUMBER_D"};
constexpr const char* kInterception = "ZT_INFIL_PRACT_INTERCEPTION";
constexpr const char* kDepression = "ZT_INFIL_PRACT_DEPRESSION_STORAGE";
constexpr const char* kSpecTss = "ZT_INFIL_PRACT_SPEC_TSS_REMOVAL";
constexpr const char* kDischargeTss = "ZT_INFIL_PRACT_DISCHARGE_SPEC_TSS_REMOVAL";
constexpr const char* kStorage = "ZT_INFIL_PRACT_STORAGE_VOLUME";
constexpr const char* kWithdrawal = "ZT_INFIL_PRACT_WITHDRAWAL_RATE";
constexpr const char* kMannings = "ZT_INFIL_PRACT_MANNINGS_N";
constexpr const char* kBypass = "ZT_INFIL_PRACT_BYPASS_WHEN_FULL";
constexpr const char* kVegType = "ZT_INFIL_PRACT_VEG_TYPE";
constexpr const char* kAffectDepth = "ZT_INFIL_PRACT_AFFECT_INFIL_DEPTH";

// The order here is the order of the stored titles, and the length also sizes the goal's number
// column, so a key added here lengthens both.
constexpr const char* kCharacteristics[] = {
    "ZT_INFIL_COMP_CHAR_VEG_LAWN",          "ZT_INFIL_COMP_CHAR_VEG_PERENNIALS",
    "ZT_INFIL_COMP_CHAR_VEG_TALL_GRASSES",  "ZT_INFIL_COMP_CHAR_VEG_SHRUBS_BRUSH",
    "ZT_INFIL_COMP_CHAR_VEG_SMALL_TREES",   "ZT_INFIL_COMP_CHAR_VEG_EVERGREEN_TREES",
    "ZT_INFIL_COMP_CHAR_VEG_CANOPY_TREES",  "ZT_INFIL_COMP_CHAR_VEG_WETLAND_PLANTS",
    "ZT_INFIL_COMP_CHAR_OPEN_GENERAL",      "ZT_INFIL_COMP_CHAR_OPEN_VEG",
    "ZT_INFIL_COMP_CHAR_PAVED_HIGH",        "ZT_INFIL_COMP_CHAR_PAVED_MED_PAVER",
    "ZT_INFIL_COMP_CHAR_PAVED_LIGHT_GRASSPAVE", "ZT_INFIL_COMP_CHAR_WATER_CONSTANT",
    "ZT_INFIL_COMP_CHAR_WATER_FLUCTUATE",   "ZT_INFIL_COMP_CHAR_WATER_ENCLOSED",
    "ZT_INFIL_COMP_CHAR_SUBSURF_INFIL",     "ZT_INFIL_COMP_CHAR_BUILDING",
    "ZT_INFIL_COMP_CHAR_PARKING_HEAVY",     "ZT_INFIL_COMP_CHAR_PARKING_MED",
    "ZT_INFIL_COMP_CHAR_PARKING_LIGHT",
};

/// One output of the running function on the practice and the rules that touch its index 0.
class Output {
public:
    // The attribute is looked up once and may be null, in which case the storing methods do
    // nothing and return 0. The name and unit pointers are kept, not copied, so they must outlive
    // the object, as the constants and literals passed in this file do.
    Output(const char* name, CSubObj* practice, const char* unit = nullptr)
        : m_name(name), m_unit(unit), m_attr(FnOutput(name, practice)) {}

    double Value() const { return ValueAt(m_attr, 0, m_unit, kNoValueFloat); }
    /// The listing's default where the value lies below the threshold (a missing one included).
    int Default(double below = 0) { return Value() < below ? Reset() : 0; }
    // Overwrites whatever is stored, a user's entry included; Default puts the threshold test in
    // front of it.
    int Reset() { return Store(CatalogDefaultOf(m_name, m_unit)); }
    int Store(double value) { return m_attr ? WriteValues(m_attr, &value, 1, m_unit) : 0; }
    int NoValue() { return Store(kNoValueFloat); }
    // An equal text is not written again and reports 0. A negative result of SetStr is raised to
    // 0, so a caller sees either no change or a positive number.
    int StoreText(const std::string& text) {
        if (!m_attr || (m_attr->GetCount() > 0 && m_attr->GetStr(0) == text)) return 0;
        return std::max(0, m_attr->SetStr(text.c_str(), 0, 0, kVariantInterval, ""));
    }
    void EditOn() { Edit(true); }
    void Edit(bool on) {
        if (m_attr) m_attr->SetEditable(on);
    }
    CAttr* Attr() const { return m_attr; }

private:
    const char* m_name;
    // Null for the outputs that are handled without a unit, such as Manning's n and the curve
    // numbers.
    const char* m_unit;
    CAttr* m_attr;
};

/// A boolean output: no value is its own whole number.
int StoreBool(CAttr* attr, int value) { return attr ? std::max(0, CAttr::SetIntAt(attr, value, 0, 0)) : 0; }

// Stops at the first layer whose flag is above 0; a practice without the parameter counts as
// having no drain.
bool AnyDrainLayer(CSubObj* practice) {
    CAttr* drains = GetParam("ZT_INFIL_PRACT_LAYER_HAS_DRAIN", practice);
    for (int i = 0, count = drains ? drains->GetCount() : 0; i < count; ++i)
        if (drains->GetInt(i, 0) > 0) return true;
    return false;
}

/// The curve numbers and surface values of a practice with subsurface layers: the whole group
/// reset only when the first curve number is missing; no curve numbers without a depth that
/// affects infiltration.
void CurveRule(CSubObj* practice, Output& interception, Output& depression, Output& specTss, Output& dischargeTss) {
    // A missing depth falls back to 0 and so takes the branch that blanks the curve numbers.
    const double affect = ValueAt(GetParam(kAffectDepth, practice), 0, "U_INCH", 0);
    Output first(kCurveNumbers[0], practice);
    // Taken once, before the loop below writes. Tested inside the loop, the first reset would fill
    // the first curve number and the other three would no longer be seen as missing.
    const bool missing = first.Value() < 0;
    if (missing) {
        interception.Reset();
        depression.Reset();
        specTss.Reset();
        // Starts from the default of the surface removal, not from a default of its own. Without a
        // drain layer, DrainRule blanks it again later in the same run.
        dischargeTss.Store(CatalogDefaultOf(kSpecTss, "U_PERCENT"));
    }
    for (const char* name : kCurveNumbers) {
        Output cn(name, practice);
        // With a depth of 12 inches and a first curve number of 70, all four stay as they are. A
        // depth of 0 blanks them, and when the depth is 12 again the first one is found missing
        // and the whole group is reset.
        if (affect < kZtTiny) cn.NoValue();
        else if (missing) cn.Reset();
    }
}

// Discharge removal has a value only while some layer has a drain. Taking away the last drain
// discards the stored figure, so a drain added later starts from the default again.
void DrainRule(CSubObj* practice, Output& dischargeTss) {
    if (AnyDrainLayer(practice)) {
        // The threshold just below zero lets a stored 0, or a rounding remainder slightly under
        // it, stand as an entry.
        dischargeTss.Default(-kZtTiny);
        dischargeTss.EditOn();
    } else {
        dischargeTss.NoValue();
    }
}

}  // namespace

ZtPractKind ZtPracticeKind(CSubObj* practice) {
    const std::string type = ZtChoiceAt(kUnitType, practice, 0);
    if (type == "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF") return ZtPractKind::JustSurf;
    if (type == "ZT_INFIL_PRACT_UNIT_TYPE_JUST_SUB") return ZtPractKind::JustSub;
    if (type == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE") return ZtPractKind::VolUse;
    if (type == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT") return ZtPractKind::VolTreat;
    if (type == "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE") return ZtPractKind::Include;
    return ZtPractKind::SurfAndSub;
}

void ZtCompCharacteristicTitles(std::vector<std::string>& list) {
    for (const char* key : kCharacteristics) list.emplace_back(TitlesGet(key));
}

// Works through the inputs group by group and returns 1 whether or not anything changed. The order
// matters at the end: CurveRule and the drain step come after the plain TSS defaults because they
// may replace them. A SurfAndSub practice without drains, for example, first gets a discharge
// removal and then loses it in DrainRule.
int FnZTInfilPracGeneralInputs(CAttr*, CSubObj* practice) {
    const ZtPractKind kind = ZtPracticeKind(practice);
    const bool layered = kind == ZtPractKind::SurfAndSub || kind == ZtPractKind::JustSub;
    Output storage(kStorage, practice, "U_GALLONS"), withdrawal(kWithdrawal, practice, "U_GALLONS_P_DAY");
    Output mannings(kMannings, practice), specTss(kSpecTss, practice, "U_PERCENT");
    Output dischargeTss(kDischargeTss, practice, "U_PERCENT"), vegType(kVegType, practice);
    Output interception(kInterception, practice, "U_INCH"), depression(kDepression, practice, "U_INCH");
    CAttr* bypass = FnOutput(kBypass, practice);

    // Leaving VolUse blanks the volume, so a practice that returns to it starts from the default,
    // not from the earlier entry.
    if (kind == ZtPractKind::VolUse) storage.Default();
    else storage.NoValue();

    // The rate survives a change between the layered kinds and VolUse. The right to edit it is
    // granted here for the layered kinds only.
    if (layered || kind == ZtPractKind::VolUse) withdrawal.Default();
    else withdrawal.NoValue();
    if (layered) withdrawal.EditOn();

    if (kind == ZtPractKind::JustSurf || kind == ZtPractKind::SurfAndSub) {
        mannings.Default();
        mannings.EditOn();
    } else {
        mannings.NoValue();
        if (kind == ZtPractKind::JustSub) mannings.EditOn();
    }

    if (kind == ZtPractKind::JustSurf || layered) {
        specTss.Default();
        specTss.EditOn();
    } else {
        specTss.NoValue();
    }
    // JustSurf and VolTreat match neither branch; the last step of the function settles their
    // discharge removal.
    if (layered) {
        dischargeTss.Default();
        dischargeTss.EditOn();
    } else if (kind == ZtPractKind::VolUse || kind == ZtPractKind::Include) {
        dischargeTss.NoValue();
    }

    if (kind == ZtPractKind::SurfAndSub || kind == ZtPractKind::VolUse) {
        // An empty column or a negative entry becomes 0, that is, no bypass; a stored 0 or 1
        // stands.
        if (!bypass || bypass->GetCount() < 1 || bypass->GetInt(0, 0) < 0) StoreBool(bypass, 0);
        if (bypass) bypass->SetEditable(true);
    } else {
        ZtStoreNoValue(bypass);
        if (bypass && kind == ZtPractKind::JustSub) bypass->SetEditable(true);
    }

    if (kind == ZtPractKind::SurfAndSub) {
        // Only an empty text is replaced, by the choice that ZtChoiceAt reads for the same
        // parameter, so a vegetation type already picked is kept.
        if (TextAt(vegType.Attr(), 0).empty()) vegType.StoreText(ZtChoiceAt(kVegType, practice, 0));
        vegType.EditOn();
    } else {
        vegType.StoreText("");
    }

    if (layered) {
        CurveRule(practice, interception, depression, specTss, dischargeTss);
    } else if (kind != ZtPractKind::JustSurf) {
        for (const char* name : kCurveNumbers) Output(name, practice).NoValue();
        interception.NoValue();
        depression.NoValue();
    } else {
        // JustSurf loses the curve numbers alone; its interception and depression storage stay,
        // unlike in the branch above.
        for (const char* name : kCurveNumbers) Output(name, practice).NoValue();
    }

    // VolTreat has its discharge removal whatever the drain flags say; for the other kinds the
    // drains decide.
    if (kind == ZtPractKind::VolTreat) {
        dischargeTss.Default();
        dischargeTss.EditOn();
    } else {
        DrainRule(practice, dischargeTss);
    }
    return 1;
}

// Both extraction inputs follow one rule: a value needs SurfAndSub and a vegetation type other
// than NONE, while the right to edit depends on the practice type alone. Picking NONE therefore
// blanks both figures, and a later vegetation type brings back the defaults.
int FnZTInfilPracVegInputs(CAttr*, CSubObj* practice) {
    Output depth("ZT_INFIL_PRACT_VEG_EXTRACT_DEPTH", practice, "U_INCH");
    Output strength("ZT_INFIL_PRACT_VEG_EXTRACT_STRENGTH", practice, "U_PERCENT");
    const bool surfAndSub = ZtPracticeKind(practice) == ZtPractKind::SurfAndSub;
    const bool vegetated = ZtChoiceAt(kVegType, practice, 0) != "ZT_INFIL_PRACT_VEG_TYPE_NONE";
    for (Output* output : {&depth, &strength}) {
        if (surfAndSub && vegetated) output->Default(-kZtTiny);
        else output->NoValue();
        if (surfAndSub) output->EditOn();
    }
    return 1;
}

// Returns the result of the store, not a fixed 1. For the layered kinds CurveRule reads the depth
// left here: an entered 0 stands, and there it means no curve numbers.
int FnZTInfilPracAffectInfilDepth(CAttr*, CSubObj* practice) {
    Output depth(kAffectDepth, practice, "U_INCH");
    const ZtPractKind kind = ZtPracticeKind(practice);
    if (kind == ZtPractKind::Include || kind == ZtPractKind::JustSurf || kind == ZtPractKind::VolUse || kind == ZtPractKind::VolTreat)
        return depth.NoValue();
    const int stored = depth.Default(-kZtTiny);
    depth.EditOn();
    return stored;
}

namespace {

/// Sizes a name output to the characteristics and stores their titles.
int StoreCharacteristicNames(CAttr* names) {
    if (!names) return 0;
    std::vector<std::string> titles;
    ZtCompCharacteristicTitles(titles);
    const int count = static_cast<int>(titles.size());
    int result = 0;
    if (names->GetSize() != count) {
        // The lock lives only in this block, so it covers the resize and is gone before the titles
        // are written.
        CEngineUpdateLock lock(names->CoreEngine());
        names->SetDimSize(count);
        result = 1;
    }
    // Tested outside the block above because the entry count can differ from the dimension size
    // even when no resize was needed; the loop below writes by index up to that size.
    if (names->GetCount() != names->GetSize()) names->OnSizeChanged(4);
    for (int i = 0; i < count; ++i) {
        // Skipping equal titles lets a repeated run report 0.
        if (names->GetStr(i) == titles[static_cast<size_t>(i)]) continue;
        // The clamp comes before the OR because a negative number would set the high bits of the
        // result and hide the changes counted so far.
        result |= std::max(0, names->SetStr(titles[static_cast<size_t>(i)].c_str(), i, 0, kVariantInterval, ""));
    }
    return result;
}

constexpr const char* kLayerNum = "ZT_INFIL_PRACT_LAYER_NUM";
constexpr const char* kLayerMaterial = "ZT_INFIL_PRACT_LAYER_MATL_OBJ_PTR";
constexpr const char* kDepthDesign = "ZT_INFIL_PRACT_LAYER_DEPTH_DESIGN";
constexpr const char* kDepthMin = "ZT_INFIL_PRACT_LAYER_DEPTH_MIN";
constexpr const char* kDepthMax = "ZT_INFIL_PRACT_LAYER_DEPTH_MAX";
constexpr const char* kLayerFlags[] = {"ZT_INFIL_PRACT_LAYER_HAS_DRAIN", "ZT_INFIL_PRACT_LAYER_HAS_IMP_BOTTOM",
                                       "ZT_INFIL_PRACT_LAYER_HAS_FIXED_MATL"};
constexpr const char* kOneFlagNotice = "MB_ZT_INFIL_AREA_BOOL_CHECK";
constexpr int kFindOrCreate = 3;

/// The depth of the layer in inches; 0 when missing.
double LayerDepth(CSubObj* practice, const char* name, int index) {
    return ValueOr(GetParamEx(name, practice, kFindOrCreate), index, "U_INCH", 0);
}

// A bound still at kNoValueFloat after the call does not restrict, and without a listing each
// value passes. Both ends are inclusive.
bool InCatalogLimits(CAttr* attr, double catalogValue) {
    double minimum = kNoValueFloat, maximum = kNoValueFloat;
    if (attr->GetListing()) attr->GetListing()->Limits(minimum, maximum);
    return (minimum == kNoValueFloat || catalogValue >= minimum) &&
           (maximum == kNoValueFloat || catalogValue <= maximum);
}

// Returns the validator's refusal value, so a check can show its message and refuse in one
// statement.
int Refuse(const char* key) {
    AppMessageBox(key, "", "");
    return 0;
}

/// Moves the layer's design depth to depth inches and tells its readers.
void MoveDesignDepth(CSubObj* practice, int index, double depth, const char* notice) {
    AppMessageBox(notice, "", "");
    CAttr* design = GetParamEx(kDepthDesign, practice, kFindOrCreate);
    // Readers are told only when the store reports a change.
    if (design && design->SetFloat(depth, index, 0, kVariantInterval, "U_INCH") > 0) AnnounceChange(design);
}

/// Leaves the entry at index alone in holding something: the others are cleared, with the
/// notice once when one held something.
void KeepOnlyEntry(CAttr* attr, int index, bool (*holds)(CAttr*, int), void (*clear)(CAttr*, int)) {
    // An entry that holds nothing was just cleared, not set, so the others have no reason to give
    // way.
    if (!attr || index < 0 || index >= attr->GetCount() || !holds(attr, index)) return;
    bool others = false;
    // A first pass that only looks, so that neither notice nor announcement appears when nothing
    // would be cleared. With flags 1, 0, 1 and index 2, entry 0 is found, the notice is shown once
    // and the flags end as 0, 0, 1.
    for (int i = 0, count = attr->GetCount(); i < count; ++i) others = others || (i != index && holds(attr, i));
    if (!others) return;
    AppMessageBox(kOneFlagNotice, "", "");
    for (int i = 0, count = attr->GetCount(); i < count; ++i)
        if (i != index) clear(attr, i);
    AnnounceChange(attr);
}

}  // namespace

// The kinds part three ways. Volume kinds are cut to one blank layer number and return early;
// JustSurf gets the defaults but no editing; the layered kinds get defaults, layer numbers and
// editing. Values are filled at index 0 only, and the result is 1 on each path.
int FnZTInfilPracLayerInputs(CAttr*, CSubObj* practice) {
    const ZtPractKind kind = ZtPracticeKind(practice);
    CAttr* numbers = FnOutput(kLayerNum, practice);
    CAttr* material = FnOutput(kLayerMaterial, practice);
    Output design(kDepthDesign, practice, "U_INCH"), minimum(kDepthMin, practice, "U_INCH");
    Output maximum(kDepthMax, practice, "U_INCH");
    CAttr* flags[3] = {FnOutput(kLayerFlags[0], practice), FnOutput(kLayerFlags[1], practice),
                       FnOutput(kLayerFlags[2], practice)};
    std::vector<CAttr*> layerOutputs = {material, design.Attr(), minimum.Attr(), maximum.Attr(), flags[0], flags[1],
                                        flags[2]};

    if (ZtIsVolumeKind(kind)) {
        // The size becomes 1, not 0, so that index 0 exists for the blank number written next.
        if (numbers && numbers->GetSize() != 1) {
            CEngineUpdateLock lock(numbers->CoreEngine());
            numbers->SetDimSize(1);
        }
        if (numbers) {
            numbers->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, nullptr);
            numbers->SetEditable(false);
        }
        if (material) material->SetStr("", 0, 0, kVariantInterval, "");
        for (Output* depth : {&design, &minimum, &maximum}) depth->NoValue();
        for (CAttr* flag : flags) StoreBool(flag, kNoValueInt);
        return 1;
    }

    // A spell as a volume kind leaves this text empty; here it becomes the mark for no entry,
    // while a chosen material is kept.
    if (material && material->GetCount() > 0 && material->GetStr(0).empty())
        material->SetStr("#ENTRY_NONE", 0, 0, kVariantInterval, "");
    // The single bar makes all three defaults run; a logical or would stop after the first one
    // that stored something. The maximum uses a threshold above zero, so a maximum of 0 counts as
    // missing, while a design or minimum depth of 0 stands.
    const int filled = design.Default() | minimum.Default() | maximum.Default(kZtTiny);
    for (CAttr* flag : flags) {
        if (!flag) continue;
        // A depth that was just filled in marks the first layer as new, so its flags start at 0
        // even if one was set before.
        if (filled > 0 || flag->GetCount() < 1 || flag->GetInt(0, 0) == kNoValueInt) StoreBool(flag, 0);
    }
    if (kind == ZtPractKind::JustSurf) {
        for (CAttr* output : layerOutputs)
            if (output) output->SetEditable(false);
    } else {
        if (numbers) {
            // Lifts the lock that a volume kind puts on the layer numbers.
            numbers->SetEditable(true);
            FnIndexFromOne(numbers);
        }
        for (CAttr* output : layerOutputs)
            if (output) output->SetEditable(true);
    }
    return 1;
}

int ValidateZtInfilPractLayerDepth(CAttr* attr, const char* text, int index, int) {
    CSubObj* practice = attr ? attr->GetOwnerObj() : nullptr;
    if (!practice || !text) return 1;
    // Parsed in inches to match what LayerDepth returns. The limits test below parses the text
    // again without a unit, because it compares with the catalog's own bounds.
    const double v = CAttr::TextToFloat(attr, text, index, "U_INCH");
    if (v == kNoValueFloat || !InCatalogLimits(attr, CAttr::TextToFloat(attr, text, index, nullptr))) return 1;
    const std::string& name = attr->GetName();
    // With a stored minimum of 6, design of 12 and maximum of 24 inches, a design of 30 is
    // refused, a maximum of 4 is refused, and a maximum of 10 is accepted and pulls the design
    // depth down to 10.
    const double design = LayerDepth(practice, kDepthDesign, index);
    const double minimum = LayerDepth(practice, kDepthMin, index);
    const double maximum = LayerDepth(practice, kDepthMax, index);
    if (name == kDepthDesign) {
        if (v < minimum) return Refuse("MB_ZT_DESIGN_DEPTH_LT_MIN_DEPTH");
        if (v > maximum) return Refuse("MB_ZT_DESIGN_DEPTH_GT_MAX_DEPTH");
    } else if (name == kDepthMax) {
        if (v < minimum) return Refuse("MB_ZT_MAX_DEPTH_LT_MIN_DEPTH");
        // Comes after the refusal test, so a refused maximum leaves the design depth alone.
        if (design > v) MoveDesignDepth(practice, index, v, "MB_ZT_DESIGN_DEPTH_LT_DESIGN_DEPTH");
    } else if (name == kDepthMin) {
        if (v > maximum) return Refuse("MB_ZT_MIN_DEPTH_LT_MAX_DEPTH");
        if (v > design) MoveDesignDepth(practice, index, v, "MB_ZT_MIN_DEPTH_LT_DESIGN_DEPTH");
    }
    return 1;
}

void InterlockZTInfilPractBOOLLayerCheck(CAttr* attr, CSubObj*) {
    // A null attribute gives index -1, which KeepOnlyEntry turns away. The lambdas must stay
    // without captures, since they are passed as plain function pointers.
    KeepOnlyEntry(
        attr, attr ? attr->GetCurIndex(0) : -1, [](CAttr* a, int i) { return a->GetInt(i, 0) > 0; },
        [](CAttr* a, int i) { CAttr::SetIntAt(a, 0, i, 0); });
}

// An entry counts as holding something only above kZtTiny, so a rounding remainder neither
// triggers the notice nor wins over the others. Losing entries are set to 0, not to no value.
void InterlockZTInfilPractFltLayerCheck(CAttr* attr, CSubObj*) {
    KeepOnlyEntry(
        attr, attr ? attr->GetCurIndex(0) : -1,
        [](CAttr* a, int i) { return a->GetFloat(i, 0, kVariantInterval, nullptr) > kZtTiny; },
        [](CAttr* a, int i) { a->SetFloat(0, i, 0, kVariantInterval, nullptr); });
}

int FnZTPractChar(CAttr*, CSubObj* characteristics) {
    return StoreCharacteristicNames(FnOutput("ZT_INFIL_PRACT_CHAR_NAME", characteristics));
}

// The numbers are sized from the same array that supplies the titles, so both columns have one
// entry per characteristic. The names are stored even when the number output is absent.
int FnZTGoalChar(CAttr*, CSubObj* goal) {
    CAttr* numbers = FnOutput("ZT_INFIL_GOAL_CHAR_NUM", goal);
    int result = 0;
    if (numbers) {
        const int count = static_cast<int>(std::size(kCharacteristics));
        if (numbers->GetSize() != count) {
            CEngineUpdateLock lock(numbers->CoreEngine());
            numbers->SetDimSize(count);
            result = 1;
        }
        result |= FnIndexFromOne(numbers);
    }
    return result | StoreCharacteristicNames(FnOutput("ZT_INFIL_GOAL_CHAR_NAME", goal));
}
