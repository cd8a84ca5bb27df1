// The incoming-element record of a routing element and the handle table of its outputs. An
// incoming element is a sub-object of the same type as its owner, so each of its parameters is
// first made its own: read otherwise, it would answer with its owner's value.
#include "science/stormwater/zt_incoming.h"

#include <algorithm>
#include <string_view>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/values.h"

namespace {

// The position carries the meaning: entry h here, entry h of kDrainHandles and handles[h] of the
// record stand for the same output, so an entry is added or moved in both tables at once. Position
// 7, for example, is the full runoff volume of a runoff element and the full discharge volume of a
// drain element.
constexpr const char* kRunoffHandles[kZtIncomingHandles] = {
    "ZT_RRAT_ELEM_FULL_RAINFALL_VOL",     "ZT_RRAT_ELEM_FULL_INTERCEPT_VOL",
    "ZT_RRAT_ELEM_FULL_SURF_INFIL_VOL",   "ZT_RRAT_ELEM_FULL_SURF_DEPR_STORE_VOL",
    "ZT_RRAT_ELEM_FULL_SURF_STORAGE_VOL", "ZT_RRAT_ELEM_FULL_DEEP_STORAGE_VOL",
    "ZT_RRAT_ELEM_FULL_INFLOW_VOL",       "ZT_RRAT_ELEM_FULL_RUNOFF_VOL",
    "ZT_RRAT_ELEM_1ST_FLUSH_INFLOW_VOL",  "ZT_RRAT_ELEM_1ST_FLUSH_RUNOFF_VOL",
    "ZT_RRAT_ELEM_1ST_INFIL_INFLOW_VOL",  "ZT_RRAT_ELEM_1ST_INFIL_RUNOFF_VOL",
    "ZT_RRAT_ELEM_HOTSPOT_INFLOW_VOL",    "ZT_RRAT_ELEM_HOTSPOT_RUNOFF_VOL",
    "ZT_RRAT_ELEM_TREATMENT_FRAC",        "ZT_RRAT_ELEM_FULL_DEEP_INFIL_VOL",
    "ZT_RRAT_ELEM_CUMMUL_CAPTURE_VOL",    "ZT_RRAT_ELEM_SUM_1ST_PASS_CUMMUL_CAPTURE_VOL",
    "ZT_RRAT_ELEM_POT_STORAGE_VOL",
};
/// A drain element's handles: its outflows are discharges, and the inflow and storage
/// entries stay empty.
constexpr const char* kDrainHandles[kZtIncomingHandles] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL",
    nullptr, "ZT_RRAT_ELEM_1ST_FLUSH_DISCHARGE_VOL", nullptr, "ZT_RRAT_ELEM_1ST_INFIL_DISCHARGE_VOL",
    nullptr, "ZT_RRAT_ELEM_HOTSPOT_DISCHARGE_VOL", "ZT_RRAT_ELEM_TREATMENT_FRAC", "ZT_RRAT_ELEM_FULL_DEEP_INFIL_VOL",
    "ZT_RRAT_ELEM_CUMMUL_CAPTURE_VOL", "ZT_RRAT_ELEM_SUM_1ST_PASS_CUMMUL_CAPTURE_VOL", "ZT_RRAT_ELEM_POT_STORAGE_VOL",
};
/// The handles a drain element takes only when its name is new.
constexpr int kNamedOnlyHandles[] = {16, 17, 18};

// Entry i names handles[i] of the table object. A list shorter than kZtTimeAreaHandles would still
// compile but end in null names, which the string comparison in Find cannot take.
constexpr const char* kTimeAreaNames[kZtTimeAreaHandles] = {
    "ZT_RRAT_ELEM_CALC_DONE", "STAR_ELEM_NUM_LAYERS", "ZT_RRAT_ELEM_FULL_RUNOFF_VOL",
    "ZT_RRAT_ELEM_1ST_FLUSH_RUNOFF_VOL", "ZT_RRAT_ELEM_1ST_INFIL_RUNOFF_VOL", "ZT_RRAT_ELEM_HOTSPOT_RUNOFF_VOL",
    "ZT_RRAT_ELEM_POT_STORAGE_VOL", "ZT_RRAT_ELEM_LAST_DISPLAY_INDEX", "ZT_RRAT_ELEM_EXTRA_DEEP_PERC_TIME",
    "ZT_RRAT_ELEM_SUM_1ST_PASS_CUMMUL_CAPTURE_VOL", "ZT_RRAT_ELEM_CN_VAL", "ZT_RRAT_ELEM_FULL_RAINFALL_VOL",
    "ZT_RRAT_ELEM_FULL_INTERCEPT_VOL", "ZT_RRAT_ELEM_FULL_SURF_INFIL_VOL", "ZT_RRAT_ELEM_FULL_SURF_DEPR_STORE_VOL",
    "ZT_RRAT_ELEM_1ST_FLUSH_SURF_DEPR_STORE_VOL", "ZT_RRAT_ELEM_1ST_DEPTH_SURF_DEPR_STORE_VOL",
    "ZT_RRAT_ELEM_HOTSPOT_SURF_DEPR_STORE_VOL", "ZT_RRAT_ELEM_FULL_SURF_STORAGE_VOL",
    "ZT_RRAT_ELEM_FULL_SURF_STORAGE_DEPTH", "ZT_RRAT_ELEM_1ST_FLUSH_SURF_STORAGE_VOL",
    "ZT_RRAT_ELEM_1ST_DEPTH_SURF_STORAGE_VOL", "ZT_RRAT_ELEM_HOTSPOT_SURF_STORAGE_VOL",
    "ZT_RRAT_ELEM_FULL_DEEP_STORAGE_VOL", "ZT_RRAT_ELEM_1ST_FLUSH_DEEP_STORAGE_VOL",
    "ZT_RRAT_ELEM_1ST_DEPTH_DEEP_STORAGE_VOL", "ZT_RRAT_ELEM_HOTSPOT_DEEP_STORAGE_VOL",
    "ZT_RRAT_ELEM_TOTAL_FULL_DEEP_STORAGE_VOL", "ZT_RRAT_ELEM_TOTAL_1ST_FLUSH_DEEP_STORAGE_VOL",
    "ZT_RRAT_ELEM_TOTAL_1ST_DEPTH_DEEP_STORAGE_VOL", "ZT_RRAT_ELEM_TOTAL_HOTSPOT_DEEP_STORAGE_VOL",
    "ZT_RRAT_ELEM_FULL_RESTRICT_LAYER_STORAGE_VOL", "ZT_RRAT_ELEM_1ST_FLUSH_RESTRICT_LAYER_STORAGE_VOL",
    "ZT_RRAT_ELEM_1ST_DEPTH_RESTRICT_LAYER_STORAGE_VOL", "ZT_RRAT_ELEM_HOTSPOT_RESTRICT_LAYER_STORAGE_VOL",
    "ZT_RRAT_ELEM_FULL_INFLOW_VOL", "ZT_RRAT_ELEM_FULL_RUNON_VOL", "ZT_RRAT_ELEM_1ST_FLUSH_INFLOW_VOL",
    "ZT_RRAT_ELEM_1ST_FLUSH_RUNON_VOL", "ZT_RRAT_ELEM_1ST_INFIL_INFLOW_VOL", "ZT_RRAT_ELEM_HOTSPOT_INFLOW_VOL",
    "ZT_RRAT_ELEM_FULL_DISCHARGE_VOL", "ZT_RRAT_ELEM_1ST_FLUSH_DISCHARGE_VOL", "ZT_RRAT_ELEM_1ST_INFIL_DISCHARGE_VOL",
    "ZT_RRAT_ELEM_HOTSPOT_DISCHARGE_VOL", "ZT_RRAT_ELEM_FULL_DEEP_INFIL_VOL", "ZT_RRAT_ELEM_1ST_FLUSH_DEEP_INFIL_VOL",
    "ZT_RRAT_ELEM_1ST_INFIL_DEEP_INFIL_VOL", "ZT_RRAT_ELEM_HOTSPOT_DEEP_INFIL_VOL", "ZT_RRAT_ELEM_FULL_REUSE_VOL",
    "ZT_RRAT_ELEM_1ST_FLUSH_REUSE_VOL", "ZT_RRAT_ELEM_1ST_INFIL_REUSE_VOL", "ZT_RRAT_ELEM_HOTSPOT_REUSE_VOL",
    "ZT_RRAT_ELEM_CAPTURE_VOL", "ZT_RRAT_ELEM_CUMMUL_CAPTURE_VOL", "ZT_RRAT_ELEM_TREATMENT_FRAC",
    "STAR_ELEM_LAYER_MIN_STORE_DEPTH", "STAR_ELEM_LAYER_WP_STORE_DEPTH", "STAR_ELEM_LAYER_FC_STORE_DEPTH",
    "STAR_ELEM_LAYER_VOID_STORE_DEPTH", "STAR_ELEM_LAYER_FC_MIN_STORE_DEPTH", "STAR_ELEM_LAYER_VOID_MIN_STORE_DEPTH",
    "STAR_ELEM_TIME_LAYER_WATER_TOTAL", "STAR_ELEM_TIME_LAYER_WATER_GT_MIN", "STAR_ELEM_TIME_LAYER_WATER_GT_FC",
    "STAR_ELEM_TIME_LAYER_FLOW_DEPTH_IN", "STAR_ELEM_MAX_NUM_WC", "STAR_ELEM_WCZ_TOP", "STAR_ELEM_WCZ_BOT",
    "STAR_ELEM_WCZ_HEIGHT", "STAR_ELEM_WCZ_WATER_DEPTH",
};

/// The element's own parameter, read through the recording look-up.
CAttr* OwnParam(CSubObj* element, const char* name) {
    if (!element) return nullptr;
    // The result is dropped: the call is made to give the element its own attribute, so it has to
    // come before the recorded read through GetParam.
    element->GetAttr(name, GA_CREATE | GA_BOUND | GA_THIS_ONLY);
    return GetParam(name, element);
}

/// The element's own attribute of the name, not recorded.
CAttr* OwnHandle(CSubObj* element, const char* name) {
    // A null name gives null, so Load can pass the empty entries of kDrainHandles without testing
    // them.
    return element && name ? element->GetAttr(name, GA_CREATE | GA_BOUND | GA_THIS_ONLY) : nullptr;
}

// The comparison is exact, and an empty name counts like any other: two unnamed drain elements
// share one name.
bool Named(const CStringArray& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// The arrays are appended to and not cleared here, so the record must start empty; count and
// nameCount are the resulting array sizes, not the number added by this call.
void CStarElemIncomingValsObj::Load(CSubObj* element, int& count, int& nameCount, int& maxDisplay) {
    struct Kind {
        const char* number;
        const char* pointer;
        const char* mult;
        bool runoff;
        const char* const* handleNames;
    };
    // Runoff elements come first, so their names are already listed when the drain elements are
    // checked. Runoff elements A, A followed by drain elements A, B, B give five elements but
    // three names: A, A, B.
    const Kind kinds[] = {
        {"ZT_RRAT_ELEM_NUM_INCOMING_RUNOFF_ELEM", "ZT_RRAT_ELEM_INCOMING_RUNOFF_ELEM_PTR",
         "ZT_RRAT_ELEM_INCOMING_RUNOFF_MULT", true, kRunoffHandles},
        {"ZT_RRAT_ELEM_NUM_INCOMING_DRAIN_ELEM", "ZT_RRAT_ELEM_INCOMING_DRAIN_ELEM_PTR",
         "ZT_RRAT_ELEM_INCOMING_DRAIN_MULT", false, kDrainHandles},
    };
    maxDisplay = 0;
    for (const Kind& kind : kinds) {
        const int n = std::max(0, WholeOr(OwnParam(element, kind.number), 0, nullptr, 0));
        CAttr* pointer = OwnParam(element, kind.pointer);
        CAttr* multipliers = OwnParam(element, kind.mult);
        // Both the stated number and the length of the pointer list limit the loop: a number of 5
        // with three pointers reads three elements.
        for (int i = 0; i < n && pointer && i < pointer->GetCount(); ++i) {
            CSubObj* incoming = pointer->GetObj(i);
            // A null pointer leaves no gap in the record. With pointers x, null, y, element y
            // lands at index 1, while its multiplier is still read at its input position 2.
            if (!incoming) continue;
            const std::string name = TextAt(OwnParam(incoming, "ZT_RRAT_ELEMENT_NAME"), 0);
            // The value is not needed here; the read is made so that it is recorded.
            OwnParam(incoming, "ZT_RRAT_ELEM_CALC_DONE");
            double mult = ValueAt(multipliers, i, nullptr, kNoValueFloat);
            // A negative multiplier becomes 1 for a runoff element but stays as read for a drain
            // element; zero is kept for both.
            if (kind.runoff && mult < 0) mult = 1;
            const int display = WholeOr(OwnParam(incoming, "ZT_RRAT_ELEM_LAST_DISPLAY_INDEX"), 0, nullptr, 0);
            const bool newName = kind.runoff || !Named(names, name);
            if (newName) {
                names.Add(name);
                nameMults.Add(mult);
                // A drain element whose name is already listed does not take part in this maximum,
                // though its display index is still stored below.
                maxDisplay = std::max(maxDisplay, display);
            }
            // From here on one entry is added per element to elems, mults, isRunoff,
            // lastDisplayIndex and each handles[h], so one index serves them all. names and
            // nameMults have an index of their own, because a repeated drain name adds nothing to
            // them.
            elems.Add(incoming);
            mults.Add(mult);
            isRunoff.Add(kind.runoff ? 1 : 0);
            lastDisplayIndex.Add(display);
            for (int h = 0; h < kZtIncomingHandles; ++h) {
                const bool namedOnly = std::find(std::begin(kNamedOnlyHandles), std::end(kNamedOnlyHandles), h) !=
                                       std::end(kNamedOnlyHandles);
                const bool take = kind.runoff || !namedOnly || newName;
                // Null is added rather than skipped to keep handles[h] in step with elems. A
                // second drain element of the same name gets its discharge handles at 7, 9, 11 and
                // 13 but null at 16, 17 and 18.
                handles[h].Add(take ? OwnHandle(incoming, kind.handleNames[h]) : nullptr);
            }
        }
    }
    count = elems.GetSize();
    nameCount = names.GetSize();
}

CStarElemTimeAreaAffectedsObj::CStarElemTimeAreaAffectedsObj() {
    // Name and Find rely on this pairing of handle and name by index.
    for (int i = 0; i < kZtTimeAreaHandles; ++i) handles[i] = FnOutput(kTimeAreaNames[i]);
}

const char* CStarElemTimeAreaAffectedsObj::Name(int index) {
    if (index < 0 || index >= kZtTimeAreaHandles) throw CInvalidArgException("handle index out of range");
    return kTimeAreaNames[index];
}

CAttr* CStarElemTimeAreaAffectedsObj::Find(const std::string& name) const {
    // Null can mean an unknown name or a known output whose handle is empty; a caller that must
    // tell them apart has to compare against Name.
    for (int i = 0; i < kZtTimeAreaHandles; ++i)
        if (name == kTimeAreaNames[i]) return handles[i];
    return nullptr;
}
