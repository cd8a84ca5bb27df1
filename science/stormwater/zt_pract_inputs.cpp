// The practice-inputs accessors and the score-choice digit.
#include "science/stormwater/zt_pract_inputs.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/common/values.h"
#include "science/stormwater/zt_objects.h"

namespace {

// Finds which pointer parameter holds a practice-inputs object, which design list it is indexed
// against and its position there. The two pointer look-ups compare actual entries by identity
// before they fall back on the holder noted on the object. They also write their answer back as
// that holder, so a query can change what a later one reads. ZtAreaOfInputs combines these results
// into one area record.
constexpr int kFindOrCreate = 3;
constexpr const char* kAreaInputs = "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR";
constexpr const char* kNonStandardInputs = "ZT_INFIL_NON_STANDARD_ELEMENT_LAYER_INPUTS_OBJ_PTR";
constexpr const char* kElementInputs = "ZT_RRAT_ELEM_INPUT_OBJ_PTR";

CAttr* Param(CSubObj* object, const char* name) { return object ? GetParamEx(name, object, kFindOrCreate) : nullptr; }

/// The position of the object among the pointer's entries (nothing created); -1 when absent.
int EntryIndex(CAttr* pointer, CSubObj* object) {
    if (!pointer || !object) return -1;
    // The first match wins if an object is entered twice. GetLoadedObj is used so that a search
    // opens or creates no entry.
    for (int i = 0, count = pointer->GetCount(); i < count; ++i)
        if (pointer->GetLoadedObj(i) == object) return i;
    return -1;
}

bool IsFirstEntry(CAttr* pointer, CSubObj* object) { return EntryIndex(pointer, object) == 0; }

/// Records the pointer as the holding parameter of inputs that have an owner.
CAttr* Recorded(CSubObj* inputs, CAttr* pointer) {
    // Inputs without an owner keep their holder as it is, but the caller still gets the pointer.
    if (pointer && ZtOwner(inputs)) CSubObj::SetOwnerAttr(inputs, pointer);
    return pointer;
}

}  // namespace

CAttr* ZtPractInputsPtrAttr(CSubObj* inputs) {
    if (!inputs) return nullptr;
    CSubObj* owner = ZtOwner(inputs);
    if (CSubObj::IsType(owner, kZtElementType)) {
        CAttr* elementInputs = Param(owner, kElementInputs);
        return Recorded(inputs, IsFirstEntry(elementInputs, inputs) ? elementInputs : inputs->GetOwnerAttr());
    }
    CSubObj* design = ZtFindInfilObj(inputs);
    CAttr* nonStandard = Param(design, kNonStandardInputs);
    // The per-area list is the fallback without a membership test, so a result here does not prove
    // that the inputs are in it.
    return Recorded(inputs, IsFirstEntry(nonStandard, inputs) ? nonStandard : Param(design, kAreaInputs));
}

CAttr* ZtPractInputsListAttr(CSubObj* inputs) {
    if (!inputs) return nullptr;
    CSubObj* design = ZtFindInfilObj(inputs);
    CAttr* nonStandard = Param(design, kNonStandardInputs);
    if (IsFirstEntry(nonStandard, inputs)) return Recorded(inputs, nonStandard);
    CAttr* areaInputs = Param(design, kAreaInputs);
    if (EntryIndex(areaInputs, inputs) >= 0) return Recorded(inputs, areaInputs);
    CAttr* holder = inputs->GetOwnerAttr();
    const std::string name = holder ? holder->GetName() : std::string();
    // Inputs held by an element's pointer are still indexed against the design's per-area list,
    // not against the element's own pointer.
    if (design && (name == kAreaInputs || name == kElementInputs)) return Recorded(inputs, areaInputs);
    if (design && name == kNonStandardInputs) return Recorded(inputs, nonStandard);
    return Recorded(inputs, holder);
}

bool ZtIsNonStandardElementInputs(CSubObj* inputs) {
    CAttr* pointer = ZtPractInputsPtrAttr(inputs);
    return pointer && pointer->GetName() == kNonStandardInputs;
}

int ZtPractInputsIndex(CSubObj* object) {
    if (!object) return -1;
    CAttr* list = CSubObj::IsType(object, kZtPractInputsType) ? ZtPractInputsListAttr(object) : object->GetOwnerAttr();
    int index = EntryIndex(list, object);
    // Inputs missing from the list's loaded entries take their index in the owner; the bound below
    // then rejects it if it does not fit. With 3 entries, index 3 gives -1, and a null list always
    // gives -1.
    if (index < 0) index = CSubObj::IndexInOwner(object);
    const int count = list ? list->GetCount() : 0;
    return index < 0 || index >= count ? -1 : index;
}

int ZtScoreChoiceDigit(const std::string& choice) {
    const std::string prefix = "ZT_INFIL_COMP_SCORE_";
    // Exactly one character may follow the prefix: "ZT_INFIL_COMP_SCORE_3" gives 3, while an
    // ending of "12" fails on length and "7" on range, both giving 0.
    if (choice.size() != prefix.size() + 1 || choice.compare(0, prefix.size(), prefix) != 0) return 0;
    const char digit = choice.back();
    return digit >= '0' && digit <= '4' ? digit - '0' : 0;
}

ZtInputsArea ZtAreaOfInputs(CSubObj* inputs) {
    ZtInputsArea area;
    if (!CSubObj::IsLive(inputs)) return area;
    area.design = ZtFindInfilObj(inputs);
    area.index = ZtPractInputsIndex(inputs);
    area.nonStandard = ZtIsNonStandardElementInputs(inputs);
    CAttr* holder = ZtPractInputsPtrAttr(inputs);
    area.listed = holder && holder->GetName() == kAreaInputs;
    // The practice pointer runs parallel to the per-area list, so the index is valid for it only
    // when the inputs are held there.
    if (area.design && area.listed && area.index >= 0) {
        area.practice = ObjectAt(GetParam("ZT_INFIL_AREA_PRACT_OBJ_PTR", area.design), area.index);
        if (area.practice) area.unitType = ZtChoiceAt("ZT_INFIL_PRACT_UNIT_TYPE", area.practice, 0);
    }
    return area;
}
