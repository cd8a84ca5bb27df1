// The accessors of the embedded designs of practice inputs and the sizes of a split design.
#include "science/stormwater/zt_embedded.h"

#include <algorithm>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/stormwater_state.h"
#include "science/stormwater/zt_objects.h"

namespace {

constexpr const char* kStoreType = "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_STORE_TYPE";
constexpr const char* kEmbedded = "ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR";
constexpr const char* kParentName = "ZT_INFIL_PRACT_INPUTS_STORE_PARENT_DESIGN_NAME";
constexpr const char* kSpreadHow = "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC";
/// The last science version whose files stored an included design's parent by pointer only.
constexpr int kPointerOnlyVersion = 20171018;

constexpr int kCreateUnbound = 1;

/// A parameter of the inputs, recorded; inside a build scope as it stands, neither bound nor
/// run, so that no look-up starts a build.
CAttr* Recorded(const char* name, CSubObj* inputs) {
    // Outside a build GetParam may run the parameter's function. Inside one the attribute is only
    // made to exist, yet it is still recorded, so the caller's dependency is not lost.
    if (!ZtEmbeddedBuildScope::Active()) return GetParam(name, inputs);
    CAttr* attr = GetParamEx(name, inputs, kCreateUnbound);
    FnRecordInput(attr);
    return attr;
}

std::string Text(const char* name, CSubObj* object) { return object ? TextAt(Recorded(name, object), 0) : ""; }

/// A store into an already bound attribute, its readers queued.
void StoreText(CAttr* attr, const std::string& text) {
    // Equal text returns before the announcement, so repeating a clean-up does not queue readers
    // for nothing.
    if (!attr || (attr->GetCount() > 0 && attr->GetStr(0) == text)) return;
    attr->StoreStr(text.c_str(), 0);
    AnnounceChange(attr);
}

}  // namespace

// A counter rather than a flag lets scopes nest: two open scopes count 2, and when the inner one
// ends the count is 1, so Active stays true until the outer one ends too.
ZtEmbeddedBuildScope::ZtEmbeddedBuildScope() { ++StormwaterState::Get().EmbeddedBuilds(); }
ZtEmbeddedBuildScope::~ZtEmbeddedBuildScope() { --StormwaterState::Get().EmbeddedBuilds(); }
bool ZtEmbeddedBuildScope::Active() { return StormwaterState::Get().EmbeddedBuilds() > 0; }

bool ZtSpreadCalculated(CSubObj* inputs) {
    return inputs && Text(kSpreadHow, inputs) == "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC_AUTO";
}

// The held object is marked for removal before the text is emptied, while the pointer still leads
// to it. The result tells only whether the text changed, and no readers are queued: callers
// announce it when the pointer is not their output.
int ZtReleaseHeld(CAttr* pointer) {
    if (!pointer || pointer->GetCount() < 1) return 0;
    if (CSubObj* held = pointer->GetLoadedObj(0)) held->SetPendingRemoval(1);
    if (pointer->GetStr(0).empty()) return 0;
    return pointer->StoreStr("", 0) > 0 ? 1 : 0;
}

bool ZtHasEmbeddedDesign(CSubObj* inputs) {
    if (!CSubObj::IsType(inputs, kZtPractInputsType)) return false;
    const std::string type = Text(kStoreType, inputs);
    return type == "EMBED_IN_PROCESS_INCLUDE" || type == "EMBED_INCLUDE" || type == "EMBED_IN_PROCESS_SPLIT" ||
           type == "EMBED_SPLIT";
}

// The pointer is looked up without being created, and an empty one ends the work at once.
// ZtGetEmbeddedDesign ignores the result and reads the name and pointer again instead.
bool ZtCleanupEmbeddedDesignLink(CSubObj* inputs) {
    CAttr* pointer = inputs ? inputs->GetAttr(kEmbedded, GA_THIS_ONLY) : nullptr;
    if (TextAt(pointer, 0).empty()) return false;
    CAttr* holder = inputs->GetOwnerAttr();
    // Inputs of non-standard elements do not embed a design, so a link found on them is dropped
    // whatever their parent name says.
    if (holder && holder->GetName() == "ZT_INFIL_NON_STANDARD_ELEMENT_LAYER_INPUTS_OBJ_PTR") {
        StoreText(pointer, "");
        return true;
    }
    if (!Text(kParentName, inputs).empty()) return false;
    const int version = inputs->GetDataScience();
    // A link without a parent name is repaired only for data versions from 1 up to and including
    // the limit: 20171018 goes on below, while 0 and 20171019 have the pointer emptied.
    if (version < 1 || version > kPointerOnlyVersion) {
        StoreText(pointer, "");
        return true;
    }
    CAttr* name = GetParam(kParentName, inputs);
    CAttr* mult = inputs->GetAttr("ZT_INFIL_PRACT_INCLUDED_DESIGN_MULT", GA_THIS_ONLY);
    if (!mult) {
        StoreText(name, "");
        StoreText(pointer, "");
        return false;
    }
    // A multiplier that is missing a value reads as 0 and ends here with the link left as it is.
    if (!(ValueOr(mult, 0, nullptr, 0) > kZeroBelow)) return false;
    const std::string parent = Text("ZT_INFIL_PRACT_EMBED_PARENT_DESIGN_PTR", inputs);
    if (parent.empty()) {
        StoreText(name, "");
        StoreText(pointer, "");
    } else {
        // The older data gets its parent name from the parent pointer, after which the include
        // checks in ZtGetEmbeddedDesign pass.
        StoreText(name, parent);
        if (name) name->SetCustom(true);
    }
    return true;
}

CSubObj* ZtGetEmbeddedDesign(CSubObj* inputs) {
    if (!ZtHasEmbeddedDesign(inputs)) return nullptr;
    CAttr* pointer = Recorded(kEmbedded, inputs);
    if (TextAt(pointer, 0) != kZtDesignType) return nullptr;
    const std::string type = Text(kStoreType, inputs);
    // A split design is handed out only while the spread is still calculated; once the user's
    // choice is by hand, callers get null even before the split is removed.
    if (type == "EMBED_SPLIT" || type == "EMBED_IN_PROCESS_SPLIT")
        return ZtSpreadCalculated(inputs) ? pointer->GetObj(0) : nullptr;
    // The clean-up may fill in the parent name or empty the pointer, so both are read again below
    // instead of relying on the check above.
    ZtCleanupEmbeddedDesignLink(inputs);
    if (Text(kParentName, inputs).empty() || TextAt(pointer, 0) != kZtDesignType) return nullptr;
    return pointer->GetObj(0);
}

int ZtSplitEmbeddedAreas(CSubObj* inputs, CSubObj* design, int area, CSubObj* embedded) {
    if (!inputs || !design || !embedded || !ZtSpreadCalculated(inputs)) return 0;
    int result = 0;
    CAttr* areas = embedded->GetAttr("ZT_INFIL_AREA_NUM", GA_CREATE | GA_BOUND | GA_THIS_ONLY);
    if (areas && areas->GetSize() != 2) {
        CEngineUpdateLock lock(areas->CoreEngine());
        areas->SetDimSize(2);
        for (int k = 0; k < 2; ++k) areas->SetFloat(k + 1, k, 0, kVariantInterval, nullptr);
        AnnounceChange(areas);
        result = 1;
    }
    // An area not yet filled reads as the no value: no size to split.
    const double A = std::max(0.0, ValueOr(GetParam("ZT_INFIL_AREA_AREA", design), area, "U_FT2", 0));
    // The spread total as stored, recorded without running its function: that function sizes
    // the areas itself whenever its total changes.
    CAttr* total = GetParamEx("ZT_INFIL_PRACT_INPUTS_SPREAD_TOTAL_AREA", inputs, kCreateUnbound);
    FnRecordInput(total);
    const double S = ValueOr(total, 0, "U_FT2", kNoValueFloat);
    // Without a spread total the first area takes everything and the second gets 0.
    double first = A, second = 0;
    if (S != kNoValueFloat) {
        // The first area takes the spread total but leaves at least 1 square foot to the second.
        // With A = 1000, S = 200 gives 200 and 800, and S = 1500 gives 999 and 1. With A = 0.5 the
        // limit is negative, so the first becomes 0 and the second 0.5.
        first = std::max(0.0, std::min(A - 1, S));
        second = std::max(0.0, A - first);
    }
    CAttr* sizes = embedded->GetAttr("ZT_INFIL_AREA_AREA", GA_CREATE | GA_BOUND | GA_THIS_ONLY);
    if (!sizes) return result;
    if (sizes->GetCount() != sizes->GetSize()) sizes->OnSizeChanged(4);
    const double values[2] = {first, second};
    // Readers are queued only when a written size differs, so a rerun with the same area and total
    // returns 0 unless the area list was resized above.
    const int stored = WriteValues(sizes, values, 2, "U_FT2");
    if (stored > 0) AnnounceChange(sizes);
    return result | stored;
}
