// The management layers of a slope: the interlock of the layers' and the base management
// pointers (base entries, the strip or barrier system's link, the barrier set, the rotation
// builder, the break names and the segments), the rotation year offsets of each layer, and the
// alignment texts split into one display column per layer.
#include "science/slope/slope_man_layers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "science/management/operation.h"
#include "science/slope/man_layers.h"
#include "science/slope/segments.h"
#include "science/slope/slope_ops.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"

namespace {

constexpr const char* kYears = "U_YEARS";
constexpr const char* kNone = "#ENTRY_NONE";
constexpr const char* kTypeFilter = "STRIP_BARRIER_TYPE_FILTER";
constexpr const char* kTypeBuffer = "STRIP_BARRIER_TYPE_BUFFER";
constexpr const char* kTypeRot = "STRIP_BARRIER_TYPE_ROT";
constexpr const char* kDelay = "STRIP_BARRIER_ROT_YRS_OFFSET_METHOD_DELAY";
constexpr const char* kStart = "STRIP_BARRIER_ROT_YRS_OFFSET_METHOD_START";
// Number of display columns FnTempStrings fills, SLOPE_ALIGN_TEMP_1 to SLOPE_ALIGN_TEMP_6. A
// seventh layer and those after it get no column.
constexpr int kAlignColumns = 6;

// Case-sensitive, unlike the StrEqualNoCase tests used for whole entries.
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

/// Stores a text that the interlock forces (entered); true when it changed.
bool ForceText(CAttr* attr, int i, const std::string& text) {
    // The comparison comes first so that a text already in place is neither marked as input nor
    // stored again. Callers can then announce a change only when this returns true.
    if (!attr || attr->GetStr(i) == text) return false;
    KeepAsInput(attr);
    return attr->SetStr(text.c_str(), i, 0, kVariantInterval, nullptr) > 0;
}

/// The new-use break kinds of a slope that stopped following its system: 1 for the first
/// break, 2 for the last, 3 between; true when one changed.
bool BreakKindsUnlinked(CAttr* kinds) {
    bool changed = false;
    KeepAsInput(kinds);
    for (int i = 0, n = kinds->GetCount(); i < n; ++i) {
        // Four breaks become 1, 3, 3, 2. A single break gets 1, because the test for the first
        // entry wins over the one for the last. LeaveBarrierSet reads the kinds as bits 1 and 2,
        // so 3 carries both.
        const int kind = i == 0 ? 1 : i == n - 1 ? 2 : 3;
        changed |= kinds->SetFloat(kind, i, 0, kVariantInterval, nullptr) > 0;
    }
    return changed;
}

/// The parameters the interlock works on and what it reads of the strip or barrier system.
struct ManLayerLinks {
    CSubObj* slope = nullptr;
    CAttr* managements = nullptr;  ///< MAN_PTR
    CAttr* base = nullptr;         ///< MAN_BASE_PTR
    CAttr* segMan = nullptr;       ///< SEG_MAN
    CAttr* breaks = nullptr;       ///< MAN_NEW_USE_BREAK
    CAttr* kinds = nullptr;        ///< MAN_NEW_USE_TYPE
    CAttr* names = nullptr;        ///< MAN_NEW_USE_MAN_NAME_HAND_ENTER
    // Copy of base entry 0 taken by Find. It is not refreshed when a later step rewrites the base
    // entries.
    std::string baseText;
    // False for a custom system too. In that case the type and management below are still read
    // from the object, but the steps treat the slope as having no system.
    bool hasSystem = false;
    std::string systemType;
    std::string stripMan;  ///< the system's own management

    // Has to succeed before the other members are used, since they dereference these pointers
    // without testing them. The strip builder is only checked for being there, and a slope without
    // a strip or barrier system still passes.
    bool Find(CSubObj* object) {
        slope = object;
        managements = NeededAttr(slope, "MAN_PTR");
        base = NeededAttr(slope, "MAN_BASE_PTR");
        CAttr* stripBuild = NeededAttr(slope, "SLOPE_MAN_STRIP_BUILD_PTR");
        segMan = NeededAttr(slope, "SEG_MAN");
        breaks = NeededAttr(slope, "MAN_NEW_USE_BREAK");
        kinds = NeededAttr(slope, "MAN_NEW_USE_TYPE");
        names = NeededAttr(slope, "MAN_NEW_USE_MAN_NAME_HAND_ENTER");
        if (!managements || !base || !stripBuild || !segMan || !breaks || !kinds || !names) return false;
        baseText = TextAt(base, 0);
        // The menu entry is turned into the reference text that BaseManagementChanged can copy
        // into the layers as it stands.
        if (StrEqualNoCase(baseText, "#ENTRY_INTERNAL")) baseText = "MAN_BASE_PTR:INTERNAL";
        CAttr* pointer = NeededAttr(slope, "STRIP_BARRIER_SYSTEM_PTR");
        CSubObj* system = pointer ? pointer->GetObj(0) : nullptr;
        const std::string name = system ? TextAt(pointer, 0) : kNone;
        hasSystem = !StrEqualNoCase(name, kNone) && !StrEqualNoCase(name, "#ENTRY_CUSTOM");
        if (system) {
            systemType = ChoiceOrDefault(NeededAttr(system, "STRIP_BARRIER_TYPE"));
            stripMan = TextAt(NeededAttr(system, "STRIP_BARRIER_MANAGEMENT"), 0);
        }
        return true;
    }
    /// The first layer management other than the system's own; the first layer's when all
    /// layers use the system's management.
    std::string FirstOtherThanStrips() const {
        // With layers S, A, S, B and a system management S the result is A. With S in every layer
        // the loop finds nothing and the first layer's S is returned.
        for (int i = 0, n = managements->GetCount(); i < n; ++i)
            if (!StrEqualNoCase(managements->GetStr(i), stripMan)) return managements->GetStr(i);
        return TextAt(managements, 0);
    }
    void BaseEntries(int count) {
        CEngineUpdateLock lock(base->CoreEngine());
        base->SetDimSize(count);
    }
};

/// Step 2.3: an edit that takes a layer out of the barrier management set ends the set.
void LeaveBarrierSet(ManLayerLinks& links, CAttr* trigger) {
    CSubObj* slope = links.slope;
    CAttr* use = slope->GetAttr("USE_SLOPE_BARRIER_MAN_SET", GA_FIND_ONLY | GA_QUIET);
    if (!use || use->GetInt(0, 0) == 0) return;
    CAttr* setPtr = slope->GetAttr("SLOPE_BARRIER_MAN_SET_BUILD_PTR", GA_FIND_ONLY | GA_QUIET);
    CSubObj* set = setPtr ? setPtr->GetObj(0) : nullptr;
    if (!set) return;
    CAttr* barriers = set->GetAttr("BARRIER_MAN_SET_BARRIER_PTR", GA_FIND_ONLY | GA_QUIET);
    CAttr* count = set->GetAttr("NUM_BARRIER_SET_BUILD_MANS", GA_FIND_ONLY | GA_QUIET);
    bool anyBarrier = false;
    // Only positions present in both lists are looked at. If either list is missing the loop does
    // not run, and the set is left as it is.
    for (int i = 0, n = barriers && count ? std::min(count->GetCount(), barriers->GetCount()) : 0; i < n; ++i)
        anyBarrier |= barriers->GetStr(i) != kNone;
    if (!anyBarrier) return;

    CAttr* managements = links.managements;
    // The trigger is MAN_PTR on this path, so its current index is the layer that was edited.
    const int r = trigger->GetCurIndex(0);
    const std::string edited = TextAt(managements, r);
    std::string old;
    // MAN_PTR already holds the new text, so the previous one is taken from the first segment
    // lying in the edited layer. This works only because SegmentsInLine, which overwrites SEG_MAN
    // with the layers' texts, runs after this step.
    CAttr* segLayers = slope->GetAttr("SEG_MAN_LAYER", GA_FIND_ONLY | GA_QUIET);
    for (int s = 0, n = segLayers ? segLayers->GetCount() : 0; s < n; ++s)
        if (static_cast<int>(segLayers->GetFloat(s, 0, kVariantInterval, nullptr)) == r) {
            old = TextAt(links.segMan, s);
            break;
        }
    if (edited == old) return;

    const int breakCount = links.kinds->GetCount();
    auto kindAt = [&](int i) { return static_cast<int>(links.kinds->GetFloat(i, 0, kVariantInterval, nullptr)); };
    std::vector<int> rows;
    if (Contains(old, "MAN_PTR:INTERNAL")) {
        rows.push_back(r);
    } else {
        // When the old management was not an internal one, the layers directly before and after
        // are examined. One is collected if it holds an internal management and its break name,
        // stored one position further on at j + 1, equals the old text.
        for (int j : {r - 1, r + 1}) {
            if (j < 0 || j >= managements->GetCount() || j + 1 >= breakCount) continue;
            if (!Contains(managements->GetStr(j), "MAN_PTR:INTERNAL") || TextAt(links.names, j + 1) != old) continue;
            // The break between the two layers decides: its bit 2 ties the layer before, its bit 1
            // the layer after. For r = 2, layer 1 is tied by bit 2 of break 2 and layer 3 by bit 1
            // of break 3. A tied neighbour is left alone.
            const bool tied = j == r - 1 ? (kindAt(r) & 2) != 0 : (kindAt(r + 1) & 1) != 0;
            if (!tied) rows.push_back(j);
        }
    }
    if (rows.empty()) return;

    // The use flag goes off and both apply flags are set before the clear function runs. The
    // announcements wait until the break kinds are rewritten as well.
    CAttr::SetIntAt(use, 0, 0, 0);
    for (const char* name : {"BARRIER_MAN_SET_APPLY", "BARRIER_SYSTEM_MAN_SET_APPLY"})
        if (CAttr* apply = set->GetAttr(name, GA_CREATE | GA_BOUND | GA_QUIET)) CAttr::SetIntAt(apply, 1, 0, 0);
    if (CAttr* clear = set->GetAttr("BARRIER_SYSTEM_MAN_SET_CLEAR", GA_CREATE | GA_BOUND | GA_QUIET))
        clear->RunInterlockFn();
    // Must stay behind the neighbour test above, which needs the bits of the old kinds.
    const bool kindsChanged = BreakKindsUnlinked(links.kinds);
    AnnounceChange(use);
    if (kindsChanged) AnnounceChange(links.kinds);
    bool changed = false;
    // Row r already holds the edited text, so ForceText leaves it alone. Only a collected
    // neighbour is really rewritten here.
    for (int row : rows)
        if (managements->GetStr(row) != old) changed |= ForceText(managements, row, edited);
    if (changed) AnnounceChange(managements);
}

/// Step 2: a layer's management changed.
void LayerManagementChanged(ManLayerLinks& links, CAttr* trigger) {
    if (!links.hasSystem) {
        // Layers A, B, A count as two managements, so the base gets two entries and its text is
        // not forced. Layers A, A count as one, and the single base entry takes A.
        if (PtrAttrDistinctCount(links.managements, "") > 1) {
            links.BaseEntries(2);
        } else {
            links.BaseEntries(1);
            ForceText(links.base, 0, TextAt(links.managements, 0));
        }
    } else if (links.systemType == kTypeFilter || links.systemType == kTypeBuffer || links.systemType == kTypeRot) {
        // The system's own management is left out of the count. With S as that management, layers
        // A, S, A give 1 and keep the link, while A, S, B give 2 and cut the slope loose from the
        // system.
        if (PtrAttrDistinctCount(links.managements, links.stripMan) > 1) {
            links.BaseEntries(2);
            CAttr* system = NeededAttr(links.slope, "STRIP_BARRIER_SYSTEM_PTR");
            ForceText(system, 0, kNone);
            AppMessageBox("MB_BREAKING_LINK_TO_STRIP_SYSTEM", "", "", 0, 0);
            BreakKindsUnlinked(links.kinds);
            AnnounceChange(system);
            AnnounceChange(links.kinds);
        } else {
            links.BaseEntries(1);
            ForceText(links.base, 0, links.FirstOtherThanStrips());
        }
    }
    LeaveBarrierSet(links, trigger);
}

/// Step 3.4: a stored base management set outside the slope's own calculation starts a
/// fresh rotation builder.
void RotationBuilderReset(ManLayerLinks& links) {
    CSubObj* slope = links.slope;
    CAttr* builder = slope->GetAttr("SLOPE_ROT_BUILD_SUB_OBJ_PTR", GA_FIND_ONLY | GA_QUIET);
    if (!builder || !links.base->IsCustom()) return;
    CFn* running = slope->CoreCurrentFn();
    CSubObj* runningObj = running ? running->GetObject() : nullptr;
    // A calculation running on an object within the slope must not replace the builder. Without
    // this return the slope's own work would reset it.
    if (runningObj && EntityIsWithin(runningObj, slope)) return;
    builder->SetStr("", 0, 0, kVariantInterval, nullptr);
    builder->SetStr("ROTATION_BUILDER", 0, 0, kVariantInterval, nullptr);
    slope->CoreNotify(NOTIFY_ENTITY_INVALIDATE, slope);
}

/// Step 3: the base management changed.
void BaseManagementChanged(ManLayerLinks& links) {
    CAttr* managements = links.managements;
    const std::string& base = links.baseText;
    if (!links.hasSystem) {
        // An internal base management goes into every layer. Any other one replaces just the first
        // layer, and the rest keep theirs.
        if (Contains(base, "INTERNAL"))
            for (int i = 0, n = managements->GetCount(); i < n; ++i) ForceText(managements, i, base);
        else
            ForceText(managements, 0, base);
    } else if (links.systemType == kTypeFilter || links.systemType == kTypeBuffer || links.systemType == kTypeRot) {
        // Held as a copy because the loop overwrites the very layer it was read from; comparing
        // with the live entry would miss later matches. For a filter system with management S,
        // layers A, S, A and a new base B become B, S, B.
        const std::string first =
            links.systemType == kTypeRot ? TextAt(managements, 0) : links.FirstOtherThanStrips();
        for (int i = 0, n = managements->GetCount(); i < n; ++i)
            if (managements->GetStr(i) == first) ForceText(managements, i, base);
    }
    RotationBuilderReset(links);
    links.segMan->SetCurrent(0);
    if (CFn* fn = links.segMan->GetFn()) fn->AddDepFnsToUpdateList(TRIGGER_CHANGE, 0);
    AnnounceChange(managements);
}

/// Step 4: the break names, the segments and their managements brought in line.
void SegmentsInLine(ManLayerLinks& links, CAttr* trigger) {
    CSubObj* slope = links.slope;
    ManNewUseNamesRefresh(slope, SlopeManDisplayText(slope));
    // The segment layers have to be settled before the loop below, which uses them to pick the
    // management for each segment.
    SlopeSegmentLayers(slope, trigger);
    CAttr* segLayers = NeededAttr(slope, "SEG_MAN_LAYER");
    for (int s = 0, n = segLayers ? std::min(segLayers->GetCount(), links.segMan->GetCount()) : 0; s < n; ++s) {
        const int layer = static_cast<int>(segLayers->GetFloat(s, 0, kVariantInterval, nullptr));
        // A segment whose layer number has no matching entry keeps the management it had.
        if (layer < 0 || layer >= links.managements->GetCount()) continue;
        ForceText(links.segMan, s, links.managements->GetStr(layer));
    }
    if (CAttr* level = NeededAttr(slope, "SLOPE_YIELD_LEVEL")) {
        // Forced after every interlock run, whichever parameter set it off, and announced even if
        // the level was already normal.
        ForceText(level, 0, "YIELD_NORMAL");
        AnnounceChange(level);
    }
}

/// A layer's year offset stored where it differs.
int StoreYears(CAttr* attr, double years, int i) {
    return attr->SetFloat(years, i, 0, kVariantInterval, kYears);
}

/// Step 1 of FnAlignYrsOffset: the offsets a ROT strip system gives each layer.
int StripSystemOffsets(CSubObj* system, CAttr* choices, CAttr* durations, CAttr* offsets, CAttr* inverse, int n) {
    // Every layer is switched to YES because LayerRotationOffsets runs afterwards and would
    // otherwise replace the offsets stored here with the no-value mark.
    int result = choices ? CAttr::SetAllStr(choices, "YES", kVariantInterval, nullptr) : 0;
    CAttr* systemOffsets = GetParam("STRIP_BARRIER_ROT_YRS_OFFSET", system);
    CAttr* methods = GetParam("STRIP_BARRIER_ROT_YRS_OFFSET_METHOD", system);
    const int m = systemOffsets ? systemOffsets->GetCount() : 0;
    for (int g = 0; g < n; ++g) {
        const int dur = WholeOr(durations, g, kYears, 0);
        // Layers beyond the system's list get an offset of 0 and, in the same way, the delay
        // method.
        const int off = g < m ? WholeOr(systemOffsets, g, kYears, 0) : 0;
        const std::string method = methods && g < methods->GetCount() ? methods->GetStr(g) : kDelay;
        int a = 0, b = 0;
        // With a duration of 4 and an offset of 1, delay gives 1 forward and 3 backward, and start
        // gives 3 and 1. Any other method leaves both at 0.
        if (method == kDelay) {
            a = off;
            b = dur - off;
        } else if (method == kStart) {
            a = dur - off;
            b = off;
        }
        // An offset longer than the rotation makes one side negative, and the excess moves to the
        // other side. Duration 2 with a delay of 3 gives 3 and -1, then 4 and 0; the forward side
        // is then capped at 2 and stored as 0.
        if (b < 0) {
            a += -b;
            b = 0;
        }
        if (a < 0) {
            b += -a;
            a = 0;
        }
        const int forward = std::min(a, dur), backward = std::min(b, dur);
        // A shift by the full duration is the same as no shift, so it is stored as 0. An offset of
        // 0 therefore gives 0 in both directions, not 0 and the duration.
        result |= StoreYears(offsets, forward == dur ? 0 : forward, g);
        result |= StoreYears(inverse, backward == dur ? 0 : backward, g);
    }
    return result;
}

}  // namespace

// Counts the different entries, ignoring case and leaving out those equal to text. An entry counts
// only where no equal one follows, so A, b, a, B gives 2. A null attribute gives 0.
int PtrAttrDistinctCount(CAttr* attr, const std::string& text) {
    std::vector<std::string> texts;
    for (int i = 0, n = attr ? attr->GetCount() : 0; i < n; ++i) texts.push_back(attr->GetStr(i));
    int count = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (StrEqualNoCase(texts[i], text)) continue;
        bool later = false;
        for (size_t j = i + 1; j < texts.size() && !later; ++j) later = StrEqualNoCase(texts[i], texts[j]);
        count += !later;
    }
    return count;
}

// Runs under one update lock. A change of MAN_PTR can rewrite the base and a change of
// MAN_BASE_PTR the layers; any other trigger goes straight to the segments. The segments come last
// because the layer step still reads the old managements from them.
void InterlockManPtrs(CAttr* trigger, CSubObj* slope) {
    if (!trigger || !slope) return;
    CEngineUpdateLock lock(slope->CoreEngine());
    ManLayerLinks links;
    if (!links.Find(slope)) return;
    if (trigger->GetName() == "MAN_PTR")
        LayerManagementChanged(links, trigger);
    else if (trigger->GetName() == "MAN_BASE_PTR")
        BaseManagementChanged(links);
    SegmentsInLine(links, trigger);
}

int LayerRotationOffsets(CAttr* choices, CAttr* durations, CAttr* offsets, CAttr* inverse, int i) {
    int result = 0;
    // A layer that is not a rotation, or whose rotation lasts one year, has nothing to shift, so
    // both values become the no-value mark and not 0.
    if (TextAt(choices, i) != "YES" || WholeOr(durations, i, kYears, 0) == 1) {
        result |= StoreYears(offsets, kNoValueFloat, i);
        result |= StoreYears(inverse, kNoValueFloat, i);
    } else if (offsets->GetFloat(i, 0, kVariantInterval, kYears) < 0) {
        result |= StoreYears(offsets, 0, i);
        result |= StoreYears(inverse, 0, i);
    } else {
        // The inverse follows the stored offset, whichever function wrote the offset last.
        const int offset = WholeOr(offsets, i, kYears, 0);
        // A duration of 3 with an offset of 1 gives an inverse of 2. Offset 0 is handled apart,
        // since the subtraction would give the full duration.
        result |= StoreYears(inverse, offset == 0 ? 0 : WholeOr(durations, i, kYears, 0) - offset, i);
    }
    return result;
}

// Returns -1 if an output is missing, otherwise the combined results of the stores. With a ROT
// system its offsets are written first; the loop over all layers then derives each inverse again
// from the stored offset and marks one-year rotations.
int FnAlignYrsOffset(CAttr*, CSubObj* slope) {
    CAttr* layers = GetParam("MAN_LAYER", slope);
    GetParam("MAN_PTR", slope);
    CAttr* choices = GetParam("MAN_ROTATION_CHOICE", slope);
    CAttr* durations = GetParam("MAN_DURATION", slope);
    CAttr* offsets = GetOutputParam("SLOPE_MAN_YRS_OFFSET");
    CAttr* inverse = GetOutputParam("SLOPE_MAN_YRS_OFFSET_INVERSE");
    if (!offsets || !inverse) return -1;
    const int n = layers ? layers->GetCount() : 0;
    int result = 0;
    CSubObj* system = GetParamPtr("STRIP_BARRIER_SYSTEM_PTR", slope);
    if (system && ChoiceOrDefault(GetParam("STRIP_BARRIER_TYPE", system)) == kTypeRot)
        result |= StripSystemOffsets(system, choices, durations, offsets, inverse, n);
    for (int i = 0; i < n; ++i) result |= LayerRotationOffsets(choices, durations, offsets, inverse, i);
    return result;
}

int FnTempStrings(CAttr*, CSubObj* slope) {
    CAttr* strings = GetParam("SLOPE_ALIGN_TEMP_STRINGS", slope);
    CAttr* layers = GetParam("MAN_LAYER", slope);
    const int n = std::min(layers ? layers->GetCount() : 0, kAlignColumns);
    const int stride = strings ? strings->Dims().GetSize(0) : 0;
    int result = 0;
    for (int i = 0; i < kAlignColumns; ++i) {
        const std::string name = "SLOPE_ALIGN_TEMP_" + std::to_string(i + 1);
        CAttr* column = GetOutputParam(name.c_str());
        for (int j = 0, dates = column ? column->GetCount() : 0; j < dates; ++j) {
            // The texts lie column after column, with the first dimension as the column length. At
            // a length of 10, row 4 of the third column is entry 24.
            const int flat = j + i * stride;
            // Columns without a layer and rows past the stored length are written as empty text,
            // so nothing from an earlier, larger table stays on display. The same test keeps a
            // missing table from being read, as its stride is 0.
            const std::string text = i < n && j < stride ? TextAt(strings, flat) : std::string();
            result |= column->SetStr(text.c_str(), j, 0, kVariantInterval, nullptr);
        }
    }
    return result;
}
