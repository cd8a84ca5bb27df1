// Small operations of the slope science on its management layers: the row of an integer
// attribute holding a number, the management at a position and the shown name of the
// management after a new-use break.
#include "science/slope/slope_ops.h"

#include <strings.h>
#include <cfloat>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"

namespace {

constexpr int kNoRow = -999;
constexpr const char* kInternalMark = "MAN_PTR:INTERNAL";

/// The (vegetation, date) pairs of a management's rows that name a vegetation, in row order.
std::vector<std::pair<std::string, int>> VegDateSignature(CSubObj* management) {
    std::vector<std::pair<std::string, int>> signature;
    CAttr* vegetations = management ? GetParamEx("VEG_PTR", management, 3) : nullptr;
    CAttr* dates = management ? GetParamEx("OP_DATE", management, 3) : nullptr;
    if (!vegetations || !dates) return signature;
    for (int row = 0, n = std::min(vegetations->GetCount(), dates->GetCount()); row < n; ++row) {
        const std::string name = vegetations->GetStr(row);
        if (name.empty() || strcasecmp(name.c_str(), "#ENTRY_NONE") == 0) continue;
        signature.emplace_back(name, dates->GetIntAt(row, 0));
    }
    return signature;
}

}  // namespace

std::string ManOpVegDateText(CAttr* manPtr, CAttr* manHoriz, CAttr*, double position, int index) {
    if (index == 0) return ManPtrAtPosition(manHoriz, manPtr, position);
    const int layers = manPtr ? manPtr->GetCount() : 0;
    if (index - 1 >= layers) return std::string();
    const auto wanted = VegDateSignature(manPtr->GetObj(index - 1));
    std::set<std::string> seen;
    std::string last = manPtr->GetStr(index - 1);
    for (int layer = 0; layer < layers; ++layer) {
        const std::string text = manPtr->GetStr(layer);
        if (text.find(kInternalMark) != std::string::npos || !seen.insert(text).second) continue;
        last = text;
        if (VegDateSignature(manPtr->GetObj(layer)) == wanted) return text;
    }
    return last;
}

ManDisplayText SlopeManDisplayText(CSubObj* slope) {
    return [slope](double position, int index) {
        return ManOpVegDateText(GetParamEx("MAN_PTR", slope, 3), GetParamEx("MAN_HORIZ", slope, 3),
                                GetParamEx("MAN_NEW_USE_BREAK", slope, 3), position, index);
    };
}
