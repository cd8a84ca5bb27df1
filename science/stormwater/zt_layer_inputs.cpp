// The practice inputs of a treatment area: the layer copies, the storage values, the surface
// storage depth, the drain and the characteristic options, their validations and interlocks.
// Every function works on the area whose inputs they are: the non-standard element inputs of
// a design hold no values; an area outside the changed-area list keeps what it has; an area
// whose practice pointer names no practice gets the no-layer form and no values, with one
// message; inputs of no design or a design without a practice list are left alone.
#include "science/stormwater/zt_layer_inputs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_areas.h"
#include "science/stormwater/zt_area_props.h"
#include "science/stormwater/zt_embedded.h"
#include "science/stormwater/zt_failures.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_pract_inputs.h"
#include "science/stormwater/zt_practice_inputs.h"

namespace {

constexpr int kFindOrCreate = 3;
constexpr int kUnrecorded = 0x1003;
/// Found or created without binding: a sibling whose first look-up would run its function,
/// which reads this function's outputs in turn.
constexpr int kUnrecordedUnbound = 0x1001;

constexpr const char* kPracticeType = "ZT_INFIL_PRACT_OBJ";
constexpr const char* kAreaPractice = "ZT_INFIL_AREA_PRACT_OBJ_PTR";
constexpr const char* kAreaNum = "ZT_INFIL_AREA_NUM";
constexpr const char* kAreaDischarge = "ZT_INFIL_AREA_DISCH_AREA_NUM";
constexpr const char* kChangedEmbedded = "ZT_DESIGN_CHANGED_EMBEDDED";
constexpr const char* kChangedAreas = "ZT_INFIL_OBJ_CHANGED_AREA_INDEX_STR";
constexpr const char* kPracticeMissing = "MB_ZT_AREA_PRACTICE_MISSING";

constexpr const char* kStoreName = "ZT_INFIL_PRACT_INPUTS_STORE_PRACT_NAME";
constexpr const char* kLayerNum = "ZT_INFIL_PRACT_LAYER_INPUTS_LAYER_NUM";
constexpr const char* kMaterial = "ZT_INFIL_PRACT_LAYER_INPUTS_MATL_OBJ_PTR";
constexpr const char* kDepthDesign = "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN";
constexpr const char* kDepthMin = "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_MIN";
constexpr const char* kDepthMax = "ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_MAX";
constexpr const char* kHasDrain = "ZT_INFIL_PRACT_LAYER_INPUTS_HAS_DRAIN";
constexpr const char* kTreatPortion = "ZT_INFIL_PRACT_LAYER_INPUTS_WATER_TREAT_PORTION";
constexpr const char* kHasImpBottom = "ZT_INFIL_PRACT_LAYER_INPUTS_HAS_IMP_BOTTOM";
constexpr const char* kHasFixedMatl = "ZT_INFIL_PRACT_LAYER_INPUTS_HAS_FIXED_MATL";
constexpr const char* kInvert = "ZT_INFIL_PRACT_INPUTS_INVERT_DEPTH";
constexpr const char* kDrainNum = "ZT_INFIL_PRACT_INPUTS_DRAIN_DISCH_ELEMENT_NUM";
constexpr const char* kStorage = "ZT_INFIL_PRACT_INPUTS_STORAGE_VOLUME";
constexpr const char* kWithdrawal = "ZT_INFIL_PRACT_INPUTS_WITHDRAWAL_RATE";
constexpr const char* kTss = "ZT_INFIL_PRACT_INPUTS_TSS_REMOVAL_PORTION";
constexpr const char* kDischargeTss = "ZT_INFIL_PRACT_INPUTS_DISCHARGE_TSS_REMOVAL_PORTION";
constexpr const char* kAcceptInflow = "ZT_INFIL_PRACT_INPUTS_ACCEPT_INFLOW";
constexpr const char* kBypass = "ZT_INFIL_PRACT_INPUTS_BYPASS";
constexpr const char* kSurfStore = "ZT_INFIL_PRACT_INPUTS_SURFACE_STORAGE_DEPTH";
constexpr const char* kOptionNum = "ZT_INFIL_PRACT_INPUTS_CHAR_OPTION_NUM";
constexpr const char* kOptionName = "ZT_INFIL_PRACT_INPUTS_CHAR_OPTION_NAME";
constexpr const char* kOptionSelect = "ZT_INFIL_PRACT_INPUTS_CHAR_OPTION_SELECT";

/// The inputs the stored practice name depends on, so that it runs after every copy.
constexpr const char* kStoreNameInputs[] = {
    kLayerNum, kMaterial, kDepthDesign, kDepthMin, kDepthMax, kHasDrain, kTreatPortion, kHasImpBottom,
    kHasFixedMatl, kInvert, kDrainNum, kStorage, kWithdrawal, kTss, kDischargeTss, kAcceptInflow, kBypass};
constexpr const char* kStoreNameLaterInputs[] = {
    "ZT_INFIL_PRACT_INCLUDED_DESIGN_MULT", kSurfStore, kOptionNum, kOptionName, kOptionSelect,
    "ZT_INFIL_PRACT_INPUTS_SPREAD_NUM_INLETS", "ZT_INFIL_PRACT_INPUTS_SPREAD_INLET_WIDTH",
    "ZT_INFIL_PRACT_INPUTS_SPREAD_SLOPE_STEEP", "ZT_INFIL_PRACT_INPUTS_SPREAD_SLOPE_LENGTH"};

/// Where the area's practice stands.
enum class Practice {
    NotListed,  ///< no design, no practice list or no entry for the area: nothing is stored
    Missing,    ///< the area's pointer names no practice: the no-layer form, no values
    Present,
};

/// The stored practice name, not recorded. Bound on its first look-up only (its preliminary
/// run stores nothing); a bound one waiting for its run is read as it stands, since a look-up
/// would run it at once and it reads the outputs of the function asking.
CAttr* StoredName(CSubObj* inputs) {
    CAttr* stored = GetParamEx(kStoreName, inputs, kUnrecordedUnbound);
    return stored && !stored->IsBound() ? GetParamEx(kStoreName, inputs, kUnrecorded) : stored;
}

/// What the functions of one area's practice inputs share: the design and area index, the
/// kind of inputs, and (after the gate) the area's practice.
class AreaInputs {
public:
    explicit AreaInputs(CSubObj* inputs)
        : m_inputs(inputs), m_nonStandard(ZtIsNonStandardElementInputs(inputs)), m_design(ZtFindInfilObj(inputs)),
          m_index(ZtPractInputsIndex(inputs)) {}

    bool NonStandard() const { return m_nonStandard; }
    CSubObj* Inputs() const { return m_inputs; }
    CSubObj* Design() const { return m_design; }
    int Index() const { return m_index; }

    /// The area gate, with the embedded-design mark read so that its change runs the function
    /// again; the area's practice is read when the gate passes.
    bool PassGate() {
        if (!ZtAreaIndexChanged(m_index, m_design)) return false;
        if (m_design) GetParam(kChangedEmbedded, m_design);
        ReadPractice();
        return true;
    }
    /// The area's practice, read with the recording look-up; a missing one shows its message once.
    void ReadPractice() {
        CAttr* pointer = m_design ? GetParam(kAreaPractice, m_design) : nullptr;
        if (!pointer || m_index < 0 || m_index >= pointer->GetCount()) {
            m_state = Practice::NotListed;
            return;
        }
        m_name = pointer->GetStr(m_index);
        CSubObj* practice = ZtStoredEntryObj(pointer, m_index, kPracticeType);
        if (CSubObj::IsType(practice, kPracticeType)) {
            m_practice = practice;
            m_kind = ZtPracticeKind(practice);
            m_state = Practice::Present;
        } else {
            m_state = Practice::Missing;
        }
    }
    Practice State() const { return m_state; }
    CSubObj* PracticeObj() const { return m_practice; }
    const std::string& PracticeName() const { return m_name; }
    ZtPractKind Kind() const { return m_kind; }
    bool Volume() const { return ZtIsVolumeKind(m_kind); }
    /// The practice differs from the one the copy was last taken from (the stored name is not
    /// an input: the copies run before it is brought up to date).
    bool PracticeChanged() const { return TextAt(StoredName(m_inputs), 0) != m_name; }
    /// A parameter of the practice, read with the recording look-up.
    CAttr* PracticeParam(const char* name) const { return m_practice ? GetParam(name, m_practice) : nullptr; }

private:
    CSubObj* m_inputs;
    bool m_nonStandard;
    CSubObj* m_design;
    int m_index;
    Practice m_state = Practice::NotListed;
    CSubObj* m_practice = nullptr;
    std::string m_name;
    ZtPractKind m_kind = ZtPractKind::SurfAndSub;
};

/// The no value in every entry of each output; the OR of the stores.
int NoValues(std::initializer_list<CAttr*> outputs) {
    int result = 0;
    for (CAttr* output : outputs) result |= std::max(0, ZtStoreNoValue(output));
    return result;
}

int StoreText(CAttr* attr, const std::string& text, int index) {
    if (!attr || index < 0 || index >= attr->GetCount() || attr->GetStr(index) == text) return 0;
    return std::max(0, attr->SetStr(text.c_str(), index, 0, kVariantInterval, ""));
}

int StoreNumber(CAttr* attr, double value, const char* unit) {
    return attr && attr->GetCount() > 0 ? std::max(0, WriteValues(attr, &value, 1, unit)) : 0;
}

/// A whole number into an integer parameter (stored as a number).
int StoreWhole(CAttr* attr, int value) {
    return attr && attr->GetCount() > 0 ? std::max(0, attr->SetFloat(value, 0, 0, kVariantInterval, nullptr)) : 0;
}

int StoreInt(CAttr* attr, int value, int index = 0) {
    if (!attr || index < 0 || index >= attr->GetCount()) return 0;
    return std::max(0, CAttr::SetIntAt(attr, value, index, 0));
}

void Editable(CAttr* attr, bool on) {
    if (attr) attr->SetEditable(on);
}

int Count(CAttr* attr) { return attr ? attr->GetCount() : 0; }

/// An output that holds the area's own data (a copy taken from the practice, the user's
/// entry, the practice it was copied from) rather than a result of its inputs: a look-up while
/// its function waits keeps it, where a result would go back to its default until the run.
CAttr* Held(CAttr* output) {
    if (output) output->SetCustom(true);
    return output;
}

/// The yes-no at the index (1, 0 or the no value); missing outside the attribute. Read through
/// the boolean's own integer, which the integer read of the kit does not reach.
int FlagAt(CAttr* attr, int index, int missing) {
    return attr && index >= 0 && index < attr->GetCount() ? attr->GetInt(index, 0) : missing;
}

/// The number of layer copies the inputs hold, read with the recording look-up.
int LayerCount(CSubObj* inputs) { return Count(GetParam(kLayerNum, inputs)); }

/// Brings the layer count to size entries numbered from 1.
int SizeLayers(CAttr* numbers, int size) {
    if (!numbers) return 0;
    int result = 0;
    if (numbers->GetSize() != size) {
        CEngineUpdateLock lock(numbers->CoreEngine());
        numbers->SetDimSize(size);
        result = 1;
    }
    if (numbers->GetCount() != numbers->GetSize()) numbers->OnSizeChanged(4);
    return result | FnIndexFromOne(numbers);
}

/// The cumulative design depth of the layers through the index, in inches; missing when the
/// index names no layer.
double DepthThrough(CAttr* depths, int index, double missing) {
    if (!depths || index < 0 || index >= depths->GetCount()) return missing;
    return depths->GetFloat(index, 0, kVariantCumulative, "U_INCH");
}

/// One flag of the layer copies follows the practice's flag of the same layer.
int CopyFlag(CSubObj* object, const char* name, const char* practiceName) {
    AreaInputs area(object);
    CAttr* flag = SizedOutput(name, object);
    if (area.NonStandard()) return NoValues({flag});
    if (!area.PassGate()) return 0;
    if (area.State() == Practice::Missing) return NoValues({flag});
    if (area.State() == Practice::NotListed) return 0;
    CAttr* source = area.PracticeParam(practiceName);
    const int n = LayerCount(object);
    int result = 0;
    for (int i = 0; i < n; ++i) result |= StoreInt(flag, FlagAt(source, i, 0), i);
    return result;
}

/// The message of a refused entry, with no arguments; 0 for the validation.
int Refuse(const char* key) {
    AppMessageBox(key, "", "");
    return 0;
}

/// The object of a validated parameter while it is live; none otherwise.
CSubObj* LiveOwner(CAttr* attr) {
    CSubObj* object = attr ? attr->GetOwnerObj() : nullptr;
    return object && object->IsAlive() ? object : nullptr;
}

/// A depth of the same object at the index, in inches (found or created, not recorded).
double DepthOf(CSubObj* object, const char* name, int index, double missing) {
    return object ? ValueAt(GetParamEx(name, object, kFindOrCreate), index, "U_INCH", missing) : missing;
}

}  // namespace

int FnZTInfilPractInputsStorePractName(CAttr*, CSubObj* inputs) {
    CAttr* out = Held(FnOutput(kStoreName, inputs));
    CFn* running = GetCurrentCalcFn();
    if (running && running->IsPreliminary()) return 0;
    AreaInputs area(inputs);
    if (area.NonStandard()) return StoreText(out, "", 0);
    for (const char* name : kStoreNameInputs) GetParam(name, inputs);
    ZtGetEmbeddedDesign(inputs);
    for (const char* name : kStoreNameLaterInputs) GetParam(name, inputs);
    if (!area.PassGate() || area.State() == Practice::NotListed) return 0;
    return StoreText(out, area.PracticeName(), 0);
}

int FnZTInfilLayerInputsLayerNum(CAttr*, CSubObj* inputs) {
    AreaInputs area(inputs);
    // Held so that it is saved with the copies it dimensions.
    CAttr* numbers = Held(FnOutput(kLayerNum, inputs));
    if (area.NonStandard()) {
        SizeLayers(numbers, 1);
        NoValues({numbers});
        return 1;
    }
    if (!area.PassGate()) return 0;
    if (area.Design()) GetParam(kAreaNum, area.Design());
    if (area.State() == Practice::NotListed) return 0;
    if (area.State() == Practice::Missing) ZtShowStateOnce(kPracticeMissing, area.Design(), area.Index() + 1);
    if (area.State() == Practice::Missing || area.Volume()) return SizeLayers(numbers, 1) | 1;
    return SizeLayers(numbers, Count(area.PracticeParam("ZT_INFIL_PRACT_LAYER_NUM"))) | 1;
}

int FnZTInfilPractLayerInputsMatlObjPtr(CAttr*, CSubObj* inputs) {
    AreaInputs area(inputs);
    CAttr* material = Held(SizedOutput(kMaterial, inputs));
    if (area.NonStandard()) return NoValues({material});
    if (!area.PassGate() || area.State() == Practice::NotListed) return 0;
    if (area.State() == Practice::Missing) return NoValues({material});
    if (area.Volume()) return StoreText(material, "", 0);
    if (!area.PracticeChanged()) return 0;
    CAttr* source = area.PracticeParam("ZT_INFIL_PRACT_LAYER_MATL_OBJ_PTR");
    int result = 0;
    for (int i = 0, n = LayerCount(inputs); i < n; ++i) result |= StoreText(material, TextAt(source, i), i);
    return result;
}

int FnZTInfilPractLayerInputsDepths(CAttr*, CSubObj* inputs) {
    AreaInputs area(inputs);
    CAttr* design = Held(SizedOutput(kDepthDesign, inputs));
    CAttr* minimum = Held(SizedOutput(kDepthMin, inputs));
    CAttr* maximum = Held(SizedOutput(kDepthMax, inputs));
    if (area.NonStandard()) return NoValues({design, minimum, maximum});
    if (!area.PassGate() || area.State() == Practice::NotListed) return 0;
    if (area.State() == Practice::Missing || area.Volume()) return NoValues({design, minimum, maximum});

    const int n = LayerCount(inputs);
    if (n < 1) return 0;
    const double s = ValueAt(GetParamEx(kSurfStore, inputs, kUnrecordedUnbound), 0, "U_INCH", kNoValueFloat);
    const bool changed = area.PracticeChanged();
    CAttr* fromDesign = changed ? area.PracticeParam("ZT_INFIL_PRACT_LAYER_DEPTH_DESIGN") : design;
    CAttr* fromMin = changed ? area.PracticeParam("ZT_INFIL_PRACT_LAYER_DEPTH_MIN") : minimum;
    CAttr* fromMax = changed ? area.PracticeParam("ZT_INFIL_PRACT_LAYER_DEPTH_MAX") : maximum;
    std::vector<double> designs(n), minima(n), maxima(n);
    for (int i = 0; i < n; ++i) {
        designs[i] = ValueAt(fromDesign, i, "U_INCH", 0);
        minima[i] = ValueAt(fromMin, i, "U_INCH", 0);
        maxima[i] = ValueAt(fromMax, i, "U_INCH", 0);
    }
    // The surface storage depth moves the first design depth when it lies within the layer's
    // limits, a limit counting as reached within a relative 0.0001.
    const auto reached = [s](double bound) { return std::fabs(s) * 0.01 >= std::fabs(s - bound) * 100; };
    if (!changed && (reached(minima[0]) || reached(maxima[0]) || (minima[0] < s && s < maxima[0])))
        designs[0] = s;
    const int result = WriteValues(design, designs, "U_INCH") | WriteValues(minimum, minima, "U_INCH") |
                       WriteValues(maximum, maxima, "U_INCH");
    Editable(design, !(n == 1 && minima[0] < kZeroBelow && maxima[0] < kZeroBelow));
    return result;
}

int FnZTInfilPractLayerHasDrain(CAttr*, CSubObj* inputs) {
    return CopyFlag(inputs, kHasDrain, "ZT_INFIL_PRACT_LAYER_HAS_DRAIN");
}

int FnZTInfilPractLayerHasImpervBottom(CAttr*, CSubObj* inputs) {
    return CopyFlag(inputs, kHasImpBottom, "ZT_INFIL_PRACT_LAYER_HAS_IMP_BOTTOM");
}

int FnZTInfilPractLayerHasFixedMatl(CAttr*, CSubObj* inputs) {
    return CopyFlag(inputs, kHasFixedMatl, "ZT_INFIL_PRACT_LAYER_HAS_FIXED_MATL");
}

int FnZTInfilPractLayerTreatsWater(CAttr*, CSubObj* inputs) {
    AreaInputs area(inputs);
    CAttr* portion = SizedOutput(kTreatPortion, inputs);
    if (area.NonStandard()) return NoValues({portion});
    if (!area.PassGate() || area.State() == Practice::NotListed) return 0;
    if (area.State() == Practice::Missing || area.Volume()) return NoValues({portion});
    GetParam(kMaterial, inputs);
    return Count(portion) > 0 ? std::max(0, WriteEvery(portion, 0, "U_FRACTION")) : 0;
}

int FnZTInfilPractInputStorageVals(CAttr*, CSubObj* inputs) {
    AreaInputs area(inputs);
    CAttr* storage = Held(FnOutput(kStorage, inputs));
    CAttr* withdrawal = Held(FnOutput(kWithdrawal, inputs));
    CAttr* tss = Held(FnOutput(kTss, inputs));
    CAttr* dischargeTss = Held(FnOutput(kDischargeTss, inputs));
    CAttr* accept = FnOutput(kAcceptInflow, inputs);
    CAttr* bypass = Held(FnOutput(kBypass, inputs));
    if (area.NonStandard()) return NoValues({storage, withdrawal, tss, dischargeTss, accept, bypass});
    if (!area.PassGate()) return 0;
    LayerCount(inputs);
    if (area.State() == Practice::NotListed) return 0;
    if (area.State() == Practice::Missing) {
        NoValues({storage, withdrawal, tss, dischargeTss, accept, bypass});
        return 1;
    }

    StoreInt(accept, FlagAt(area.PracticeParam("ZT_INFIL_PRACT_ACCEPT_INFLOW"), 0, -1));
    Editable(accept, false);
    const bool changed = area.PracticeChanged();
    if (changed) {
        StoreNumber(withdrawal, ValueAt(area.PracticeParam("ZT_INFIL_PRACT_WITHDRAWAL_RATE"), 0, "U_GALLONS_P_HR", 0),
                    "U_GALLONS_P_HR");
        StoreInt(bypass, FlagAt(area.PracticeParam("ZT_INFIL_PRACT_BYPASS_WHEN_FULL"), 0, -1));
    }
    const auto fromPractice = [&area](const char* name, const char* unit) {
        return ValueAt(area.PracticeParam(name), 0, unit, 0);
    };
    switch (area.Kind()) {
        case ZtPractKind::VolUse:
            if (changed) {
                StoreNumber(storage, fromPractice("ZT_INFIL_PRACT_STORAGE_VOLUME", "U_FT3"), "U_FT3");
                StoreNumber(tss, 100, "U_PERCENT");
            }
            Editable(tss, false);
            // A volume used by withdrawal discharges nothing to treat.
            NoValues({dischargeTss});
            break;
        case ZtPractKind::VolTreat:
            if (changed)
                StoreNumber(dischargeTss, fromPractice("ZT_INFIL_PRACT_DISCHARGE_SPEC_TSS_REMOVAL", "U_PERCENT"),
                            "U_PERCENT");
            // Editable on every run, so that a reopened design keeps the user's right to edit it.
            Editable(dischargeTss, true);
            NoValues({withdrawal, tss, storage});
            break;
        case ZtPractKind::Include:
            NoValues({tss, dischargeTss, storage});
            Editable(bypass, false);
            break;
        case ZtPractKind::JustSurf:
            NoValues({tss, dischargeTss, storage, withdrawal});
            Editable(bypass, false);
            Editable(accept, false);
            break;
        case ZtPractKind::SurfAndSub:
        case ZtPractKind::JustSub:
            NoValues({storage});
            if (changed) {
                StoreNumber(tss, fromPractice("ZT_INFIL_PRACT_SPEC_TSS_REMOVAL", "U_PERCENT"), "U_PERCENT");
                StoreNumber(dischargeTss, fromPractice("ZT_INFIL_PRACT_DISCHARGE_SPEC_TSS_REMOVAL", "U_PERCENT"),
                            "U_PERCENT");
            }
            Editable(tss, true);
            Editable(dischargeTss, true);
            break;
    }
    return 1;
}

int FnZTInfilPractInputsSurfaceStorageDepth(CAttr* trigger, CSubObj* inputs) {
    AreaInputs area(inputs);
    CAttr* out = Held(FnOutput(kSurfStore, inputs));
    if (area.NonStandard()) return NoValues({out});
    CAttr* material = GetParam(kMaterial, inputs);
    GetParam(kLayerNum, inputs);
    CAttr* maximum = GetParam(kDepthMax, inputs);
    CAttr* minimum = GetParam(kDepthMin, inputs);
    CAttr* design = GetParam(kDepthDesign, inputs);
    if (!area.PassGate() || area.State() == Practice::NotListed) return 0;
    if (area.State() == Practice::Missing) return NoValues({out});

    const double top = ValueAt(maximum, 0, "U_INCH", 0);
    const double bottom = ValueAt(minimum, 0, "U_INCH", 0);
    const bool open = TextAt(material, 0).find("ENTRY_NONE") != std::string::npos &&
                      (top > kZeroBelow || bottom > kZeroBelow);
    if (!open) return NoValues({out});
    const double s = ValueAt(out, 0, "U_INCH", kNoValueFloat);
    const std::string changedAreas = area.Design() ? TextAt(GetParam(kChangedAreas, area.Design()), 0) : std::string();
    const bool designEdited = trigger && trigger->GetName() == kDepthDesign;
    if (changedAreas.empty() && !designEdited && s <= top && s >= bottom) return 0;
    return StoreNumber(out, ValueAt(design, 0, "U_INCH", kNoValueFloat), "U_INCH");
}

int FnZTInfilPractInputsInvertDepth(CAttr*, CSubObj* inputs) {
    AreaInputs area(inputs);
    CAttr* invert = Held(FnOutput(kInvert, inputs));
    CAttr* drainNum = Held(FnOutput(kDrainNum, inputs));
    if (area.NonStandard()) return NoValues({invert, drainNum});
    if (!area.PassGate()) return 0;
    const int n = LayerCount(inputs);
    if (area.Design()) GetParam(kAreaNum, area.Design());
    if (area.State() == Practice::NotListed) return 0;
    if (area.State() == Practice::Missing) return NoValues({invert, drainNum});

    CAttr* drains = GetParam(kHasDrain, inputs);
    int drainLayer = -1;
    for (int h = 0; h < n; ++h) {
        const int flag = FlagAt(drains, h, kNoValueInt);
        if (flag == 0) continue;
        if (flag == 1) drainLayer = h;
        break;
    }
    // A drain without its number discharges where the area does.
    const auto dischargeWhereTheAreaDoes = [&]() {
        if (IntAt(drainNum, 0, kNoValueInt) >= 0) return 0;
        return StoreWhole(drainNum, GetParamInt(kAreaDischarge, area.Design(), area.Index(), 0, kVariantInterval, nullptr));
    };
    if (drainLayer < 0) {
        int result = NoValues({invert});
        if (area.Kind() == ZtPractKind::VolTreat) return result | dischargeWhereTheAreaDoes();
        return result | NoValues({drainNum});
    }
    CAttr* depths = GetParam(kDepthDesign, inputs);
    const double total = DepthThrough(depths, n - 1, 0);
    if (!area.PracticeChanged() && ValueAt(invert, 0, "U_INCH", kNoValueFloat) <= total) return 0;
    return StoreNumber(invert, DepthThrough(depths, drainLayer, 0), "U_INCH") | dischargeWhereTheAreaDoes();
}

int FnZTInfilInputsCharOption(CAttr*, CSubObj* inputs) {
    AreaInputs area(inputs);
    CAttr* numbers = Held(FnOutput(kOptionNum, inputs));
    CAttr* names = SizedOutput(kOptionName, inputs);
    if (area.NonStandard()) return NoValues({numbers, names});
    area.ReadPractice();
    if (area.State() == Practice::NotListed) return 0;
    if (area.State() == Practice::Missing) return NoValues({numbers, names});
    CSubObj* characteristics = ZtFirstEntryObj(area.PracticeParam("ZT_INFIL_PRACT_COMP_CHAR_OBJ_PTR"));
    CAttr* source = characteristics ? GetParam("ZT_INFIL_PRACT_CHAR_OPTION_NAME", characteristics) : nullptr;
    const int n = Count(source);
    int result = SizeLayers(numbers, n);
    names = SizedOutput(kOptionName, inputs);
    for (int i = 0; i < n; ++i) result |= StoreText(names, TextAt(source, i), i);
    return result;
}

int FnZTInputsCharOptionSelect(CAttr*, CSubObj* inputs) {
    AreaInputs area(inputs);
    CAttr* select = Held(SizedOutput(kOptionSelect, inputs));
    if (area.NonStandard()) return NoValues({select});
    area.ReadPractice();
    if (area.State() == Practice::Missing) return NoValues({select});
    // Exactly one option: the first selected one (options added come selected), else the first.
    const int n = Count(select);
    int first = 0;
    while (first < n && FlagAt(select, first, 0) != 1) ++first;
    if (first == n) return StoreInt(select, 1, 0);
    int result = 0;
    for (int i = first + 1; i < n; ++i) result |= StoreInt(select, 0, i);
    return result;
}

int ValidateZtInfilPractLayerInputMatlObj(CAttr* attr, const char* text, int index, int) {
    if (!attr || !text) return 1;
    CFn* running = GetCurrentCalcFn();
    const std::string runningName = running && running->GetListing() ? running->GetListing()->GetName() : std::string();
    if (!runningName.empty() && (runningName == attr->GetCalcFnName() || runningName == "FN_ZT_INFIL_CALC_AREA_TIME"))
        return 1;
    const int i = RowOrCurrent(attr, index);
    CSubObj* object = attr->GetOwnerObj();
    CAttr* fixed = object ? GetParamEx(kHasFixedMatl, object, kFindOrCreate) : nullptr;
    if (fixed && FlagAt(fixed, i, 0) == 0) return 1;
    if (StrEqualNoCase(attr->TextToValue(text), TextAt(attr, i))) return 1;
    return Refuse("MB_ZT_MATL_FIXED_IN_BASE");
}

int ValidateZtInfilPractLayerInputDepthDesign(CAttr* attr, const char* text, int index, int) {
    if (!attr || !text) return 1;
    const int i = RowOrCurrent(attr, index);
    const double v = CAttr::TextToFloat(attr, text, i, "U_INCH");
    CSubObj* object = attr->GetOwnerObj();
    if (v < DepthOf(object, kDepthMin, i, 0)) return Refuse("MB_ZT_DESIGN_DEPTH_LT_MIN_DEPTH");
    if (v > DepthOf(object, kDepthMax, i, 0)) return Refuse("MB_ZT_DESIGN_DEPTH_GT_MAX_DEPTH");
    return 1;
}

int ValidateZtInfilInputsSurfStoreDepth(CAttr* attr, const char* text, int index, int) {
    if (!attr || !text) return 1;
    const double v = CAttr::TextToFloat(attr, text, RowOrCurrent(attr, index), "U_INCH");
    if (v == kNoValueFloat || !std::isfinite(v)) return 1;
    CSubObj* object = LiveOwner(attr);
    if (!object) return 0;
    const double maximum = DepthOf(object, kDepthMax, 0, kNoValueFloat);
    const double minimum = DepthOf(object, kDepthMin, 0, kNoValueFloat);
    if (minimum != kNoValueFloat && maximum != kNoValueFloat && minimum <= v && v <= maximum) return 1;
    const std::string low = FloatNumberText(minimum, "%lf");
    const std::string high = FloatNumberText(maximum, "%lf");
    AppMessageBox("MB_BAD_ZT_INFIL_PRACT_SURF_STORAGE_DEPTH", low.c_str(), high.c_str());
    return 0;
}

int ValidateZtInfilPractInputsInvertDepth(CAttr* attr, const char* text, int index, int) {
    if (!attr || !text) return 1;
    const double v = CAttr::TextToFloat(attr, text, RowOrCurrent(attr, index), "U_INCH");
    CSubObj* object = attr->GetOwnerObj();
    CAttr* numbers = object ? GetParamEx(kLayerNum, object, kFindOrCreate) : nullptr;
    CAttr* depths = object ? GetParamEx(kDepthDesign, object, kFindOrCreate) : nullptr;
    if (v > DepthThrough(depths, Count(numbers) - 1, 0)) return Refuse("MB_ZT_INVERT_DEPTH_GT_DESIGN_DEPTH");
    return 1;
}

int ValidateZtInfilPractInputsDrainDischElementNum(CAttr* attr, const char* text, int index, int) {
    if (!attr || !text) return 1;
    const double value = CAttr::TextToFloat(attr, text, RowOrCurrent(attr, index), nullptr);
    // No value, a negative number and 0 name no area.
    if (!std::isfinite(value) || value < 1) return 1;
    const int a = value > 1.0e6 ? 1000000 : static_cast<int>(value);
    CSubObj* object = LiveOwner(attr);
    CSubObj* design = object ? ZtFindInfilObj(object) : nullptr;
    const int own = object ? ZtPractInputsIndex(object) : -1;
    if (ZtDrainDischargeChainValid(design, a - 1, own)) return 1;
    AppMessageBox("MB_BAD_ZT_INFIL_PRACT_DRAIN_DISCH_ELEMENT", IntNumberText(a), "");
    return 0;
}

void InterlockZTInputsSurfStoreDepth(CAttr* attr, CSubObj* owner) {
    CSubObj* object = owner ? owner : (attr ? attr->GetOwnerObj() : nullptr);
    if (!attr || !object) return;
    const double s = ValueAt(attr, 0, "U_INCH", kNoValueFloat);
    if (s == kNoValueFloat) return;
    CAttr* design = GetParamEx(kDepthDesign, object, kFindOrCreate);
    if (!design || design->GetCount() < 1) return;
    if (design->SetFloat(s, 0, 0, kVariantInterval, "U_INCH") <= 0) return;
    design->SetCustom(true);
    AnnounceChange(design);
}

void InterlockZTInputsCharOptionSelect(CAttr* attr, CSubObj*) {
    if (!attr || attr->GetCount() < 1) return;
    CEngineUpdateLock lock(attr->CoreEngine());
    const int current = attr->GetCurIndex(0);
    const int count = attr->GetCount();
    const int now = FlagAt(attr, current, kNoValueInt);
    // Inputs without options hold no values, which select nothing and clear nothing.
    if (now != 0 && now != 1) return;
    int changed = 0;
    if (now == 1) {
        for (int i = 0; i < count; ++i) changed |= StoreInt(attr, i == current ? 1 : 0, i);
    } else {
        bool any = false;
        for (int i = 0; i < count && !any; ++i) any = FlagAt(attr, i, 0) == 1;
        if (!any) changed = StoreInt(attr, 1, 0);
    }
    if (changed) AnnounceChange(attr);
}

bool ZtDrainDischargeChainValid(CSubObj* design, int first, int own) {
    if (first == own) return false;
    CAttr* numbers = design ? GetParamEx(kAreaDischarge, design, kFindOrCreate) : nullptr;
    const int areas = design ? Count(GetParamEx(kAreaNum, design, kFindOrCreate)) : 0;
    int k = first;
    // Each step reaches another area; more steps than there are areas go round a cycle.
    for (int step = 0; step <= areas; ++step) {
        if (k < 0 || k >= areas) return false;
        const int next = IntAt(numbers, k, 0);
        if (next == own + 1) return false;
        if (next <= 0) return true;
        k = next - 1;
    }
    return false;
}

ORVIX_REGISTER_FN(FnZTInfilPractInputsStorePractName);
ORVIX_REGISTER_FN(FnZTInfilLayerInputsLayerNum);
ORVIX_REGISTER_FN(FnZTInfilPractLayerInputsMatlObjPtr);
ORVIX_REGISTER_FN(FnZTInfilPractLayerInputsDepths);
ORVIX_REGISTER_FN(FnZTInfilPractLayerHasDrain);
ORVIX_REGISTER_FN(FnZTInfilPractLayerHasImpervBottom);
ORVIX_REGISTER_FN(FnZTInfilPractLayerHasFixedMatl);
ORVIX_REGISTER_FN(FnZTInfilPractLayerTreatsWater);
ORVIX_REGISTER_FN(FnZTInfilPractInputStorageVals);
ORVIX_REGISTER_FN(FnZTInfilPractInputsSurfaceStorageDepth);
ORVIX_REGISTER_FN(FnZTInfilPractInputsInvertDepth);
ORVIX_REGISTER_FN(FnZTInfilInputsCharOption);
ORVIX_REGISTER_FN(FnZTInputsCharOptionSelect);
ORVIX_REGISTER_FN(ValidateZtInfilPractLayerInputMatlObj);
ORVIX_REGISTER_FN(ValidateZtInfilPractLayerInputDepthDesign);
ORVIX_REGISTER_FN(ValidateZtInfilInputsSurfStoreDepth);
ORVIX_REGISTER_FN(ValidateZtInfilPractInputsInvertDepth);
ORVIX_REGISTER_FN(ValidateZtInfilPractInputsDrainDischElementNum);
ORVIX_REGISTER_FN(InterlockZTInputsSurfStoreDepth);
ORVIX_REGISTER_FN(InterlockZTInputsCharOptionSelect);
