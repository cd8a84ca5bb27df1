// The checks of an edit of the slope's management layers. An edit that would break what a
// strip/barrier system or a barrier management set placed asks the user first.
#include "science/slope/man_checks.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"
#include "science/common/slope_params.h"
#include "science/slope/man_layers.h"
#include "science/common/values.h"

namespace {

constexpr const char* kInternalMark = "MAN_PTR:INTERNAL";
constexpr unsigned kYesNoQuestion = MB_YESNO | MB_ICONQUESTION;
/// Kind bits of a break: it opens a layer below it (1) or closes the layer above it (2).
constexpr int kOpensLayer = 1;
constexpr int kClosesLayer = 2;

bool IsInternal(const std::string& text) { return text.find(kInternalMark) != std::string::npos; }

bool UsesBarrierSets(CSubObj* slope) {
    CAttr* use = UnrecordedParam(slope, "USE_SLOPE_BARRIER_MAN_SET");
    return use && use->GetInt(0, 0) == 1;
}

/// The kinds of break i; -1 when the list has no such break.
int BreakKinds(CAttr* kinds, int i) {
    return WholeAt(kinds, i, nullptr, -1);
}

/// Whether layer i is an internal management that the edited layer b continues: its next
/// break carries the current text of b and the break between them leaves the two joined.
/// A layer or a break that does not exist makes no neighbour.
bool IsJoinedInternal(CSubObj* slope, CAttr* managements, int b, int i, const std::string& current) {
    if (i < 0 || i >= managements->GetCount() || !IsInternal(managements->GetStr(i))) return false;
    CAttr* kinds = UnrecordedParam(slope, "MAN_NEW_USE_TYPE");
    CAttr* names = UnrecordedParam(slope, "MAN_NEW_USE_MAN_NAME_HAND_ENTER");
    if (!names || i + 1 >= names->GetCount() || names->GetStr(i + 1) != current) return false;
    const int between = i < b ? b : b + 1;
    const int kind = BreakKinds(kinds, between);
    if (kind < 0) return false;
    return !(kind & (i < b ? kClosesLayer : kOpensLayer));
}

/// The layer whose internal management the edit of layer b affects; -1 for none.
int AffectedLayer(CSubObj* slope, CAttr* managements, int b, const std::string& current) {
    if (IsInternal(current)) return b;
    int affected = -1;
    for (int i : {b - 1, b + 1})
        if (IsJoinedInternal(slope, managements, b, i, current)) affected = i;
    return affected;
}

}  // namespace

int ValidateManPtr(CAttr* attr, const char* text, int index, int) {
    if (!attr || !text || attr->GetName() != "MAN_PTR") return 1;
    COrvixCore* core = attr->GetCore();
    if (!core || core->lastUserEditName != "MAN_PTR") return 1;
    const std::string current = TextAt(attr, index);
    if (current == text || IsInternal(text)) return 1;
    CSubObj* slope = attr->GetOwnerObj();
    if (!CSubObj::IsType(slope, "SLOPE")) return 0;
    if (!UsesBarrierSets(slope) && !SlopeNamesStripSystem(slope)) return 1;
    const int affected = AffectedLayer(slope, attr, index, current);
    if (affected < 0) return 1;
    const char* key = affected == index  ? "MB_DESTROYING_STRIP_SYSTEM_INTERNAL"
                      : affected < index ? "MB_DESTROYING_STRIP_SYSTEM_ABOVE"
                                         : "MB_DESTROYING_STRIP_SYSTEM_BELOW";
    const std::string layer = std::to_string(index + 1);
    const std::string where = TitlesGet(key);
    const std::string question = layer + where;
    CAttr* builder = UnrecordedParam(slope, "SLOPE_BARRIER_MAN_SET_BUILD_PTR");
    CAttr* held = UnrecordedParam(builder ? builder->GetObj(0) : nullptr, "BARRIER_MAN_SET_HOLD_ERROR_MESG");
    if (held && held->GetStr(0) == question) return 1;
    const int answer =
        AppMessageBox("MB_DESTROYING_MAN_SET_BARRIER_SYSTEM", layer.c_str(), where.c_str(), 0, kYesNoQuestion);
    if (held) held->StoreStr(question.c_str(), 0);
    return answer == IDYES ? 1 : 0;
}

int ValidateManLayer(CAttr* attr, const char*, int, int flags) {
    if (!(flags & 2) || !attr) return 0;
    CSubObj* slope = attr->GetOwnerObj();
    if (!slope || (!UsesBarrierSets(slope) && !SlopeNamesStripSystem(slope))) return 0;
    return AppMessageBox("MB_DESTROYING_STRIP_SYSTEM", nullptr, nullptr, 0, kYesNoQuestion) == IDYES ? 1 : 0;
}
