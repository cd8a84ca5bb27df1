// The three functions of the embedded designs of practice inputs: the parent-design pointer and
// the include multiplier of an include practice, and the building and removal of an included
// or split design under the engine update lock.
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/obj_clone.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_areas.h"
#include "science/stormwater/zt_embedded.h"
#include "science/stormwater/zt_failures.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_pract_inputs.h"

namespace {

constexpr const char* kParentPtr = "ZT_INFIL_PRACT_EMBED_PARENT_DESIGN_PTR";
constexpr const char* kMult = "ZT_INFIL_PRACT_INCLUDED_DESIGN_MULT";
constexpr const char* kEmbedded = "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR";
constexpr const char* kStoreType = "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_STORE_TYPE";
constexpr const char* kParentName = "ZT_INFIL_PRACT_INPUTS_STORE_PARENT_DESIGN_NAME";
constexpr const char* kSpreadHow = "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC";
constexpr const char* kInputsList = "ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR";
constexpr const char* kPractice = "ZT_INFIL_AREA_PRACT_OBJ_PTR";
constexpr const char* kChangedEmbedded = "ZT_DESIGN_CHANGED_EMBEDDED";
constexpr const char* kIncludeUnit = "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE";
constexpr const char* kSpreadUnit = "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD";
// The store type moves from the in-process value to the plain one as a build starts and ends.
// ZtHasEmbeddedDesign accepts both values of a pair, so code that asks during a build already sees
// an embedding.
constexpr const char* kInclude = "EMBED_INCLUDE";
constexpr const char* kIncludeBuilding = "EMBED_IN_PROCESS_INCLUDE";
constexpr const char* kSplit = "EMBED_SPLIT";
constexpr const char* kSplitBuilding = "EMBED_IN_PROCESS_SPLIT";
constexpr int kCreate = 1;
constexpr int kFindOrCreate = 3;

/// A parameter of an object found or created and bound, without recording it: a store into it
/// stays (a first binding would set it to its default).
CAttr* Own(const char* name, CSubObj* object) { return object ? GetParamEx(name, object, kFindOrCreate) : nullptr; }

/// Makes a parameter of an object exist, neither recorded nor bound.
void MakeExist(const char* name, CSubObj* object) {
    if (object) GetParamEx(name, object, kCreate);
}

/// A parameter the object already has; null when it has none.
CAttr* Found(const char* name, CSubObj* object) {
    return object ? object->GetAttr(name, GA_FIND_ONLY | GA_QUIET | GA_THIS_ONLY) : nullptr;
}

/// A store into the running function's output: the engine queues its readers.
int OutputText(CAttr* output, const std::string& text) {
    // The count is tested first, so an output without entries is not taken as equal to empty text:
    // storing "" into it still goes through and can report a change.
    if (!output || (output->GetCount() > 0 && output->GetStr(0) == text)) return 0;
    return output->StoreStr(text.c_str(), 0) > 0 ? 1 : 0;
}

/// A store outside the running function's outputs, its readers queued.
int Announced(CAttr* attr, int stored) {
    if (!attr || stored <= 0) return 0;
    AnnounceChange(attr);
    return 1;
}

// The custom mark is set before the comparison, so it takes hold even when the text is already
// right and 0 is returned. An index at or past the count skips the comparison and goes straight to
// the store.
int StoreText(CAttr* attr, const std::string& text, int index = 0, bool custom = false) {
    if (!attr) return 0;
    if (custom) attr->SetCustom(true);
    if (attr->GetCount() > index && attr->GetStr(index) == text) return 0;
    return Announced(attr, attr->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr));
}

// There is no comparison here as in StoreText: the result of SetFloat alone decides whether
// readers are queued. The no value goes in without a unit, since it is a marker and not a quantity
// to convert.
int StoreNumber(CAttr* attr, double value, const char* unit, int index = 0) {
    if (!attr) return 0;
    return Announced(attr, attr->SetFloat(value, index, 0, kVariantInterval, value == kNoValueFloat ? nullptr : unit));
}

/// Flips a design's changed-embedded flag (a no value stays), its readers queued.
int ToggleChangedEmbedded(CSubObj* design) {
    // The flag carries no state of its own: a flip from 0 to 1 or from 1 to 0 is just a change
    // that readers notice. Two flips of the same design in one run would restore the old value, so
    // each build or removal path should flip a design once.
    CAttr* flag = Own(kChangedEmbedded, design);
    if (!flag || flag->GetCount() < 1) return 0;
    const int value = flag->GetInt(0, 0);
    if (value != 0 && value != 1) return 0;
    return Announced(flag, CAttr::SetIntAt(flag, value ? 0 : 1, 0, 0));
}

/// A new design sub-object as the pointer's first entry; null when none could be made.
CSubObj* NewEmbedded(CAttr* pointer) {
    // The size comes first so that entry 0 exists. Storing the type name then makes the entry a
    // design, which GetObj hands out; ZtGetEmbeddedDesign later checks for this same text.
    if (!pointer) return nullptr;
    if (pointer->GetCount() < 1) pointer->SetDimSize(1);
    pointer->StoreStr(kZtDesignType, 0);
    return pointer->GetObj(0);
}

/// The incoming runoff and drain lists of a routing element back to one empty entry.
int ResetIncoming(CSubObj* element) {
    // Parameters are looked up with Found, so an element that lacks one of them does not gain it
    // here; the store helpers return 0 for a null attribute. The count goes back to 1, not 0, to
    // match the single empty pointer entry.
    if (!element) return 0;
    int result = 0;
    const struct {
        const char *count, *mult, *pointer;
    } lists[] = {
        {"ZT_RRAT_ELEM_NUM_INCOMING_RUNOFF_ELEM", "ZT_RRAT_ELEM_INCOMING_RUNOFF_MULT", "ZT_RRAT_ELEM_INCOMING_RUNOFF_ELEM_PTR"},
        {"ZT_RRAT_ELEM_NUM_INCOMING_DRAIN_ELEM", "ZT_RRAT_ELEM_INCOMING_DRAIN_MULT", "ZT_RRAT_ELEM_INCOMING_DRAIN_ELEM_PTR"},
    };
    for (const auto& list : lists) {
        CAttr* pointer = Found(list.pointer, element);
        // The list is shortened before its first entry is emptied below. A list of three incoming
        // elements thus ends as one entry with empty text, a count of 1 and no multiplier value.
        if (pointer && pointer->GetSize() != 1) {
            CEngineUpdateLock lock(pointer->CoreEngine());
            pointer->SetDimSize(1);
            result = 1;
        }
        result |= StoreNumber(Found(list.count, element), 1, nullptr);
        result |= StoreNumber(Found(list.mult, element), kNoValueFloat, nullptr);
        result |= StoreText(pointer, "");
    }
    return result;
}

// An index of -1 or one past the list gives null, which ResetIncoming accepts, so callers pass the
// area index on unchecked.
CSubObj* TableElement(CSubObj* design, int index) {
    CAttr* table = Found("ZT_INFIL_TABLE_ELEMENT_OBJ_PTR", design);
    return table && index >= 0 && index < table->GetCount() ? table->GetLoadedObj(index) : nullptr;
}

// The flag is flipped only when a step changed something. A repeated removal finds the lists reset
// and the pointer empty, returns 0 and does not stir the design's readers again.
int RemoveIncluded(CAttr* storeType, CAttr* pointer, CSubObj* design, int area) {
    int result = ResetIncoming(TableElement(design, area));
    result |= ZtReleaseHeld(pointer);
    result |= OutputText(storeType, "");
    if (result) ToggleChangedEmbedded(design);
    return result;
}

// The routing elements inside the split design must be reset while the pointer still leads to it,
// because ZtReleaseHeld empties the pointer further down. The outer design's element for this area
// is reset as well.
int RemoveSplit(CAttr* storeType, CAttr* pointer, CSubObj* design, int area, CSubObj* inputs) {
    int result = 0;
    if (CSubObj* embedded = pointer && pointer->GetCount() > 0 ? pointer->GetLoadedObj(0) : nullptr) {
        CAttr* table = Found("ZT_INFIL_TABLE_ELEMENT_OBJ_PTR", embedded);
        for (int k = 0, count = table ? table->GetCount() : 0; k < count; ++k) result |= ResetIncoming(table->GetLoadedObj(k));
    }
    result |= ResetIncoming(TableElement(design, area));
    // The flow spread object goes with the split: a pointer read from a file is the file's and
    // its own function leaves it alone.
    CAttr* spread = Found("ZT_INFIL_PRACT_INPUTS_SPREAD_PTR", inputs);
    // ZtReleaseHeld queues no readers itself. The spread pointer is not an output of the running
    // function, so the change has to be announced here, unlike the release of the embedding
    // pointer below.
    result |= Announced(spread, ZtReleaseHeld(spread));
    for (const char* name : {"ZT_INFIL_PRACT_INPUTS_SPREAD_NUM_INLETS", "ZT_INFIL_PRACT_INPUTS_SPREAD_INLET_WIDTH",
                             "ZT_INFIL_PRACT_INPUTS_SPREAD_SLOPE_STEEP", "ZT_INFIL_PRACT_INPUTS_SPREAD_SLOPE_LENGTH",
                             "ZT_INFIL_PRACT_INPUTS_SPREAD_FLOW_RATE", "ZT_INFIL_PRACT_INPUTS_SPREAD_TOTAL_AREA"})
        result |= StoreNumber(Own(name, inputs), kNoValueFloat, nullptr);
    result |= ZtReleaseHeld(pointer);
    result |= OutputText(storeType, "");
    if (result) ToggleChangedEmbedded(design);
    return result;
}

// The test looks for the words anywhere in the text and ignores case, so "#ENTRY_NULL" and
// "entry_none" both count as no design, and so does a longer name that contains either word.
bool NamesNoDesign(const std::string& text) {
    const std::string upper = StrToUpper(text);
    return text.empty() || upper.find("NONE") != std::string::npos || upper.find("NULL") != std::string::npos;
}

/// Copies the parent design into a new embedded design. 1 when built, 0 when nothing changed,
/// -1 when the parent could not be copied (the design released, store type and parent name
/// emptied, reported once).
int EmbedInclude(CSubObj* inputs, CSubObj* design, CAttr* pointer, CAttr* storeType) {
    CAttr* parentPtr = GetParam(kParentPtr, inputs);
    const std::string parentName = TextAt(parentPtr, 0);
    CAttr* stored = Own(kParentName, inputs);
    // Without a parent the held design is let go and the result is 0 or 1, never -1, so the caller
    // still sets the store type to the include value while the pointer stays empty.
    if (NamesNoDesign(parentName)) return ZtReleaseHeld(pointer);
    CSubObj* current = pointer && pointer->GetCount() > 0 ? pointer->GetLoadedObj(0) : nullptr;
    // Both conditions are needed. FnZtRratPractEmbedParentDesign also stores the parent name,
    // without building anything, so a matching name alone does not prove that a copy exists.
    if (CSubObj::IsType(current, kZtDesignType) && TextAt(stored, 0) == parentName) return 0;

    // The lock lasts to the end of the function, so it covers the release, the copy and the later
    // stores. The design must not be null here; FnZtRratPractEmbedInternalDesign returns early
    // when it is.
    CEngineUpdateLock lock(design->CoreEngine());
    ZtReleaseHeld(pointer);
    CSubObj* parent = ObjectAt(parentPtr, 0);
    CSubObj* embedded = parent ? NewEmbedded(pointer) : nullptr;
    // Any clone result but 1 counts as failure. The half-made design is released and the stored
    // name emptied, so the next run cannot take it for a finished copy; -1 tells the caller to
    // leave the store type empty.
    if (!embedded || CloneXML(embedded, parent) != 1) {
        ZtReleaseHeld(pointer);
        OutputText(storeType, "");
        StoreText(stored, "");
        AppMessageBox("MB_ZT_INCLUDED_DESIGN_NOT_COPIED", parentName.c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
        return -1;
    }
    ToggleChangedEmbedded(design);
    ToggleChangedEmbedded(embedded);

    CAttr* practices = Own(kPractice, embedded);
    CAttr* parentPractices = Own(kPractice, parent);
    const int areas = parentPractices ? parentPractices->GetCount() : 0;
    CAttr* areaNum = Own("ZT_INFIL_AREA_NUM", embedded);
    // The area list must have the parent's size before the loop below writes one practice per
    // area. A parent without practices leaves the size alone.
    if (areaNum && areaNum->GetSize() != areas && areas > 0) {
        areaNum->SetDimSize(areas);
        FnIndexFromOne(areaNum);
        AnnounceChange(areaNum);
    }
    StoreText(Own("ZT_INFIL_OBJ_CHANGED_AREA_INDEX_STR", embedded), "", 0, true);
    CAttr* inputsList = Own(kInputsList, embedded);
    // With no practice list in the parent, areas is 0 and the loop never runs, which is why
    // parentPractices is used unchecked inside it. The inputs list is counted afresh on each pass,
    // and an area without inputs gives null, which MakeExist ignores.
    for (int j = 0; j < areas; ++j) {
        StoreText(practices, parentPractices->GetStr(j), j);
        CSubObj* areaInputs = inputsList && j < inputsList->GetCount() ? inputsList->GetObj(j) : nullptr;
        for (const char* name :
             {"ZT_INFIL_PRACT_LAYER_INPUTS_LAYER_NUM", "ZT_INFIL_PRACT_INPUTS_ACCEPT_INFLOW",
              "ZT_INFIL_PRACT_LAYER_INPUTS_HAS_IMP_BOTTOM", "ZT_INFIL_PRACT_INPUTS_SURFACE_STORAGE_DEPTH",
              "ZT_INFIL_PRACT_INPUTS_INVERT_DEPTH", "ZT_INFIL_PRACT_INPUTS_SPREAD_NUM_INLETS",
              "ZT_INFIL_PRACT_INPUTS_SPREAD_INLET_WIDTH", "ZT_INFIL_PRACT_INPUTS_SPREAD_SLOPE_STEEP",
              "ZT_INFIL_PRACT_INPUTS_SPREAD_SLOPE_LENGTH"})
            MakeExist(name, areaInputs);
    }
    if (practices) practices->SetCustom(true);
    // The control object comes from the design that holds the inputs, not from the parent, and so
    // replaces the one that came with the copy.
    StoreText(Own("ZT_INFIL_CNTRL_OBJ_PTR", embedded), TextAt(Own("ZT_INFIL_CNTRL_OBJ_PTR", design), 0));
    for (const char* name : {"ZT_INFIL_NET_RUNOFF_DEPTH", "ZT_INFIL_NET_INFIL_DEPTH",
                             "ZT_INFIL_PORTION_FIRST_FLUSH_REMOVE_BY_REDUCTION", "ZT_INFIL_PORTION_FIRST_FLUSH_RETAINED"})
        MakeExist(name, embedded);
    // This is stored after the copy is filled. A name here is what makes EmbeddedBefore report an
    // include rather than a split, and what lets the next run with the same parent return early.
    StoreText(stored, parentName, 0, true);
    return 1;
}

/// Splits the area into a two-area embedded design of the same practice; the OR of the stores.
int EmbedSplit(CSubObj* inputs, CAttr* pointer) {
    if (!ZtSpreadCalculated(inputs)) return ZtReleaseHeld(pointer);
    CSubObj* site = ZtFindSiteDesign(inputs);
    if (!site) return 0;
    CEngineUpdateLock lock(site->CoreEngine());
    int result = 0;
    CSubObj* embedded = pointer && pointer->GetCount() > 0 ? pointer->GetLoadedObj(0) : nullptr;
    // An existing design is kept and refreshed in place, unlike an include, which is copied anew
    // when its parent changes. The changed flags are flipped only when a new design is made; on
    // later runs the result comes from the individual stores.
    if (!CSubObj::IsType(embedded, kZtDesignType)) {
        embedded = NewEmbedded(pointer);
        if (!embedded) return 0;
        ToggleChangedEmbedded(ZtFindInfilObj(inputs));
        ToggleChangedEmbedded(embedded);
        result = 1;
    }
    const int a = ZtPractInputsIndex(inputs);
    CAttr* areaNum = Own("ZT_INFIL_AREA_NUM", embedded);
    // Everything below writes entries 0 and 1, so the two areas have to exist first.
    if (areaNum && areaNum->GetSize() != 2) {
        areaNum->SetDimSize(2);
        FnIndexFromOne(areaNum);
        AnnounceChange(areaNum);
        result = 1;
    }
    CAttr* discharge = Own("ZT_INFIL_AREA_DISCH_AREA_NUM", embedded);
    for (int k = 0; k < 2; ++k) result |= StoreNumber(discharge, -1, nullptr, k);
    // A known area index is used for every site parameter. When it is negative, each parameter
    // falls back on its own current index: with a = 2 entry 2 is read, with a = -1 whatever
    // GetCurIndex(0) gives for that parameter.
    const auto at = [a](CAttr* attr) { return a >= 0 ? a : (attr ? attr->GetCurIndex(0) : 0); };
    for (const char* name : {kPractice, "ZT_INFIL_AREA_SOIL_PTR", "ZT_INFIL_AREA_TYPE_RESTRICTIVE_LAYER"}) {
        CAttr* from = Own(name, site);
        const std::string text = TextAt(from, at(from));
        for (int k = 0; k < 2; ++k) result |= StoreText(Own(name, embedded), text, k, true);
    }
    CAttr* depthFrom = Own("ZT_INFIL_AREA_DEPTH_SOIL_TO_IMPERVIOUS", site);
    // The depth is read and written in the same unit, so both halves get the site's depth
    // unchanged. A missing depth travels as the no value, which StoreNumber stores without a unit.
    const double depth = ValueOr(depthFrom, at(depthFrom), "U_INCH", kNoValueFloat);
    CAttr* depthTo = Own("ZT_INFIL_AREA_DEPTH_SOIL_TO_IMPERVIOUS", embedded);
    if (depthTo) depthTo->SetCustom(true);
    for (int k = 0; k < 2; ++k) result |= StoreNumber(depthTo, depth, "U_INCH", k);
    for (int k = 0; k < 2; ++k) result |= StoreText(Own("ZT_INFIL_AREA_PRACT_UNIT_SPECIAL", embedded), "", k, true);

    CAttr* inner = Own(kInputsList, embedded);
    // The inner inputs are set to a spread given by hand, so ZtSpreadCalculated is false for them
    // and they cannot ask for a split of their own. Their pointer and store type are emptied for
    // the same reason.
    for (int k = 0, count = inner ? inner->GetCount() : 0; k < count; ++k) {
        CSubObj* innerInputs = inner->GetObj(k);
        if (!innerInputs) continue;
        result |= StoreText(Own(kSpreadHow, innerInputs), "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC_BY_HAND", 0, true);
        result |= StoreText(Own(kEmbedded, innerInputs), "");
        result |= StoreText(Own(kStoreType, innerInputs), "");
    }
    // The sizes come last because they need both areas in place. The single bar evaluates the call
    // even when result is already 1; a double bar would skip the split of the area.
    return result | ZtSplitEmbeddedAreas(inputs, site, a, embedded);
}

/// What the inputs embedded before this run, read from what they hold: the store type is an
/// output of this run, set to its default when a look-up binds it afresh. A design whose
/// parent name is stored is an included one, any other a split one.
std::string EmbeddedBefore(CSubObj* inputs, CAttr* pointer) {
    CSubObj* held = pointer && pointer->GetCount() > 0 ? pointer->GetLoadedObj(0) : nullptr;
    if (!CSubObj::IsType(held, kZtDesignType)) return {};
    return TextAt(Found(kParentName, inputs), 0).empty() ? kSplit : kInclude;
}

/// The embedding step of inputs held by the practice-inputs list of a design that may embed.
int EmbedInternalDesign(CSubObj* inputs, const ZtInputsArea& area, CAttr* pointer, CAttr* storeType) {
    if (!area.listed) {
        int result = ZtReleaseHeld(pointer);
        return result | OutputText(storeType, "");
    }
    // This has to be read before any branch runs, since a build or removal replaces the pointer
    // and the parent name from which the answer is taken.
    const std::string before = EmbeddedBefore(inputs, pointer);
    if (area.unitType == kIncludeUnit) {
        OutputText(storeType, kIncludeBuilding);
        const int built = EmbedInclude(inputs, area.design, pointer, storeType);
        // A failed copy has changed the outputs, so it is reported as 1, and returning here keeps
        // the store type that EmbedInclude emptied from being set to the include value.
        if (built < 0) return 1;
        OutputText(storeType, kInclude);
        return built | (before != kInclude ? 1 : 0);
    }
    if (area.unitType == kSpreadUnit) {
        // Only a calculated spread in a design that is not itself embedded is split. Any other
        // spread practice goes on to the lines below, which take down an earlier split or do
        // nothing.
        if (ZtSpreadCalculated(inputs) && ZtDesignRole(area.design) != ZtRole::Embedded) {
            OutputText(storeType, kSplitBuilding);
            const int built = EmbedSplit(inputs, pointer);
            OutputText(storeType, kSplit);
            return built | (before != kSplit ? 1 : 0);
        }
        CEngineUpdateLock lock(area.design->CoreEngine());
        return before == kSplit ? RemoveSplit(storeType, pointer, area.design, area.index, inputs) : 0;
    }
    if (before == kInclude) return RemoveIncluded(storeType, pointer, area.design, area.index);
    if (before == kSplit) return RemoveSplit(storeType, pointer, area.design, area.index, inputs);
    return ZtReleaseHeld(pointer) | OutputText(storeType, "");
}

}  // namespace

int FnZtRratPractEmbedParentDesign(CAttr*, CSubObj* inputs) {
    CAttr* output = FnOutput(kParentPtr, inputs);
    if (!inputs || !output) return 0;
    const ZtInputsArea area = ZtAreaOfInputs(inputs);
    if (area.nonStandard) return OutputText(output, "");
    if (!area.listed) return OutputText(output, "") | StoreText(Own(kParentName, inputs), "");
    // The result is unused: the call records the discharge numbers as an input. It stands before
    // the changed-area test so that a run that stops there has still recorded them.
    GetParam("ZT_INFIL_AREA_DISCH_AREA_NUM", area.design);
    if (!ZtAreaIndexChanged(area.index, area.design)) return 0;
    std::string parent;
    if (area.unitType == kIncludeUnit) {
        const std::string text = TextAt(output, 0);
        // A parent already chosen is kept. Only an empty text, "#ENTRY_NULL" or one containing
        // ENTRY_NONE, in either case of letters, is replaced by the default file of the design's
        // catalog type.
        if (!text.empty() && !StrEqualNoCase(text, "#ENTRY_NULL") && StrToUpper(text).find("ENTRY_NONE") == std::string::npos)
            return 0;
        CObjType* type = area.design->CatalogObjType(area.design->GetName());
        parent = type ? type->GetDefaultFile() : std::string();
    }
    // The pointer and the stored name are written together. For a unit type other than include,
    // parent is still empty here, so both are cleared.
    return OutputText(output, parent) | StoreText(Own(kParentName, inputs), parent);
}

int FnZtRratPractEmbedDesignMult(CAttr*, CSubObj* inputs) {
    CAttr* output = FnOutput(kMult, inputs);
    if (!inputs || !output) return 0;
    const ZtInputsArea area = ZtAreaOfInputs(inputs);
    if (area.nonStandard || !area.listed) return ZtStoreNoValue(output);
    GetParam("ZT_INFIL_AREA_DISCH_AREA_NUM", area.design);
    GetParam(kParentPtr, inputs);
    if (!ZtAreaIndexChanged(area.index, area.design)) return 0;
    if (area.unitType != kIncludeUnit) return ZtStoreNoValue(output);
    // A multiplier of 0 or more stays, so an entered 0 is not overwritten; a value of -1, for
    // instance, is replaced by the catalog default.
    if (ValueOr(output, 0, nullptr, kNoValueFloat) >= 0) return 0;
    return output->SetFloat(CatalogDefaultOf(kMult, nullptr), 0, 0, kVariantInterval, nullptr) > 0 ? 1 : 0;
}

int FnZtRratPractEmbedInternalDesign(CAttr*, CSubObj* inputs) {
    CAttr* pointer = FnOutput(kEmbedded, inputs);
    CAttr* storeType = FnOutput(kStoreType, inputs);
    if (!inputs || !pointer || !storeType) return 0;
    // The scope opens before the first look-up and lasts until return. While it is open, the
    // accessors in zt_embedded.cpp read parameters as they stand, so that asking for an embedded
    // design cannot start another build from inside this one.
    const ZtEmbeddedBuildScope building;
    const ZtInputsArea area = ZtAreaOfInputs(inputs);
    if (area.design) GetParam("ZT_INFIL_AREA_PRACT_UNIT_TYPE", area.design);
    const ZtRole role = ZtDesignRole(area.design);
    // Inputs that belong to an embedded design stop here with empty outputs, which keeps embedding
    // one level deep. The look-ups after this point rely on a design that is not null.
    if (!area.design || area.nonStandard || role == ZtRole::SiteLimitations || role == ZtRole::Embedded)
        return OutputText(pointer, "") | OutputText(storeType, "");
    // These four results are unused; the calls record what the build depends on, so that a change
    // in any of them runs this function again.
    GetParam("ZT_INFIL_AREA_DISCH_AREA_NUM", area.design);
    GetParam(kParentPtr, inputs);
    GetParam(kSpreadHow, inputs);
    GetParam("ZT_INFIL_PRACT_LAYER_INPUTS_HAS_FIXED_MATL", inputs);
    return EmbedInternalDesign(inputs, area, pointer, storeType);
}

ORVIX_REGISTER_FN(FnZtRratPractEmbedParentDesign);
ORVIX_REGISTER_FN(FnZtRratPractEmbedDesignMult);
ORVIX_REGISTER_FN(FnZtRratPractEmbedInternalDesign);
