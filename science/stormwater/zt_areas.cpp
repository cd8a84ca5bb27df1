// The changed-area list, the discharge-chain check and the practice interlock of a design.
#include "science/stormwater/zt_areas.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/common/outputs.h"
#include "science/stormwater/zt_objects.h"

namespace {

// Keeps a text list of the treatment areas that changed in a design, and checks that areas
// discharging into one another never form a loop. The interlock finds the design and hands the
// practice's current index to the marking function, which extends the list that the query function
// searches. The chain check stands apart and works only on the numbers passed in.
constexpr const char* kChangedAreas = "ZT_INFIL_OBJ_CHANGED_AREA_INDEX_STR";
constexpr int kFindOrCreate = 3;

// The underscores on both sides keep whole numbers apart: "_3_" is not found in "_13_".
std::string AreaToken(int index) { return "_" + std::to_string(index) + "_"; }

std::string FirstText(CAttr* attr) { return attr && attr->GetCount() > 0 ? attr->GetStr(0) : std::string(); }

}  // namespace

bool ZtAreaIndexChanged(int index, CSubObj* design) {
    if (index < 0) return true;
    const std::string list = FirstText(design ? GetParam(kChangedAreas, design) : nullptr);
    return list.empty() || list.find(AreaToken(index)) != std::string::npos;
}

void ZtMarkAreaIndexChanged(int index, CSubObj* design) {
    if (index < 0 || !design) return;
    CAttr* attr = GetParamEx(kChangedAreas, design, kFindOrCreate);
    if (!attr) return;
    std::string list = FirstText(attr);
    if (list.empty()) list = "_";
    if (list.find(AreaToken(index)) != std::string::npos) return;
    // Each entry reuses the underscore that closes the one before it: "_" becomes "_0_" for index
    // 0, then "_0_3_" for index 3.
    list += std::to_string(index) + "_";
    attr->SetStr(list.c_str(), 0, 0, kVariantInterval, "");
    AnnounceChange(attr);
}

bool ZtAreaDischargeChainsValid(int count, const std::vector<int>& numbers) {
    enum State { kUnvisited, kInProgress, kValid };
    if (count < 0 || static_cast<int>(numbers.size()) < count) return false;
    std::vector<State> states(count, kUnvisited);
    std::vector<int> path;
    for (int start = 0; start < count; ++start) {
        int area = start;
        path.clear();
        // Walk down the chain until it ends, meets a valid area or comes back onto itself.
        while (states[area] == kUnvisited) {
            const int number = numbers[area];
            if (number == 0 || number == -1) {
                states[area] = kValid;
                break;
            }
            if (number < 1 || number > count) return false;
            states[area] = kInProgress;
            path.push_back(area);
            area = number - 1;
        }
        if (states[area] == kInProgress) return false;
        // Areas proved valid stop later walks early, so each area is walked once. With numbers {2,
        // 0}, area 0 leads to area 1, which ends the chain, and both become valid; {1} comes back
        // onto itself and fails.
        for (int on : path) states[on] = kValid;
    }
    return true;
}

void InterlockZTInfilAreaPractObj(CAttr* attr, CSubObj* owner) {
    if (!attr) return;
    CSubObj* design = ZtFindInfilObj(owner ? owner : attr->GetOwnerObj());
    ZtMarkAreaIndexChanged(attr->GetCurIndex(0), design);
}
