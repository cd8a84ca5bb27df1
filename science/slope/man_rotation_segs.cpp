// The distinct managements of a slope's segments, by their layers' managements and, for the
// rotation builder, by the segments' own management texts.
#include "science/slope/man_rotation_segs.h"

#include <algorithm>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/slope_params.h"

namespace {

/// The layer number of a segment; -1 when it is missing.
int SegLayer(CAttr* layers, int segment) {
    // A missing layer attribute is read as no value, so one test below covers both a missing
    // parameter and a missing entry.
    const double value = layers ? layers->GetFloat(segment, 0, kVariantInterval, nullptr) : kNoValueFloat;
    return value == kNoValueFloat || value < 0 ? -1 : static_cast<int>(value);
}

}  // namespace

int SlopeLayerIndex(CAttr* pointer, int layer) {
    // Layer 5 of a pointer with 3 entries falls back to the current entry. The floor of 0 keeps a
    // negative current index from being returned. The pointer must not be null.
    return layer >= 0 && layer < pointer->GetCount() ? layer : std::max(0, pointer->GetCurIndex(0));
}

CAttr* SlopeLayerManPtr(CSubObj* slope, int layer) {
    if (!slope) return nullptr;
    CAttr* choices = GetParam("MAN_ROTATION_CHOICE", slope);
    // The range test comes before the read, so a layer of -1, or one past the last choice, counts
    // as not merged.
    const bool merged = choices && layer >= 0 && layer < choices->GetCount() &&
                        choices->GetStr(layer) == "NO_WITH_MERGE";
    return GetParam(merged ? "MERGE_MAN_PTR" : "MAN_PTR", slope);
}

std::vector<int> FirstOfEachName(const std::vector<std::string>& names) {
    std::vector<int> first;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        bool seen = false;
        // Comparing with the kept names is enough, since a dropped name equals one of them:
        // "Corn", "Wheat", "corn" gives 0 and 1.
        for (int k : first) seen = seen || StrEqualNoCase(names[k], names[i]);
        if (!seen) first.push_back(i);
    }
    return first;
}

int SlopeManRotationSegs(CSubObj* slope, std::vector<int>& segments) {
    segments.clear();
    if (!slope) return 0;
    const int count = GetParamSize("SEGMENT", slope);
    CAttr* layers = GetParam("SEG_MAN_LAYER", slope);
    std::vector<std::string> names;
    for (int s = 0; s < count; ++s) {
        const int layer = SegLayer(layers, s);
        CAttr* pointer = SlopeLayerManPtr(slope, layer);
        // A name is pushed even without a pointer, because the position in names must equal the
        // segment number. Segments without a pointer share the empty name and count as one
        // management.
        names.push_back(pointer ? pointer->GetStr(SlopeLayerIndex(pointer, layer)) : std::string());
    }
    segments = FirstOfEachName(names);
    return static_cast<int>(segments.size());
}

int FnSlopeRotBuild(CAttr*, CSubObj* builder) {
    CSubObj* slope = builder ? dynamic_cast<CSubObj*>(builder->GetOwner()) : nullptr;
    const CFn* running = GetCurrentCalcFn();
    // The output lookup applies only while the running calculation belongs to this builder; a call
    // from elsewhere finds the list by name, unrecorded.
    CAttr* list = running && running->GetObject() == builder ? GetOutputParam("SLOPE_ROT_BUILD_MAN_PTR")
                                                             : UnrecordedParam(builder, "SLOPE_ROT_BUILD_MAN_PTR");
    CAttr* segManagements = slope ? GetParam("SEG_MAN", slope) : nullptr;
    if (!list || !segManagements) return 0;
    std::vector<std::string> texts;
    for (int s = 0; s < segManagements->GetCount(); ++s) texts.push_back(segManagements->GetStr(s));
    const std::vector<int> kept = FirstOfEachName(texts);
    int result = 0;
    {
        CEngineUpdateLock lock(builder->CoreEngine());
        // The sizes are compared before the resize, which would otherwise hide the change.
        result |= list->GetSize() != static_cast<int>(kept.size()) ? 1 : 0;
        list->SetDimSize(static_cast<int>(kept.size()));
    }
    for (int j = 0; j < static_cast<int>(kept.size()); ++j) {
        // Entry j comes from segment kept[j]: with kept 0 and 2, entry 1 names the management of
        // segment 2.
        const std::string name = CSubObj::GetFilename(segManagements->GetObj(kept[j]));
        result |= list->SetStr(name.c_str(), j, 0, kVariantInterval, nullptr) > 0;
    }
    return result;
}
