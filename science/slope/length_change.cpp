// A change of a profile's length: the length questions and the spread over a family's layers.
#include "science/slope/length_change.h"

#include <cmath>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "platform/message_box/message_box.h"
#include "science/slope/profile_geometry.h"
#include "science/common/slope_params.h"
#include "science/common/constants.h"

namespace {

constexpr const char* kKeepLength = "SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE_KEEP_LENGTH";
constexpr const char* kChangeLength = "SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE_CHANGE_LENGTH";
constexpr const char* kLengthUnset = "SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE_UNSET";
constexpr const char* kScalesAll = "SLOPE_HOW_LENGTH_CHANGE_SCALES_ALL";
constexpr const char* kScalesBottom = "SLOPE_HOW_LENGTH_CHANGE_SCALES_BOTTOM";
constexpr const char* kScalesUnset = "SLOPE_HOW_LENGTH_CHANGE_SCALES_UNSET";
constexpr unsigned kYesNoQuestion = MB_YESNO | MB_ICONQUESTION;

/// A change smaller than this is no change; a remainder this small is placed.
constexpr double kNoChange = 1e-4;
constexpr double kPlaced = 1e-6;
/// The shortest layer a spread leaves, in feet.
constexpr double kShortestLayer = 1.0;
/// The priority of the preferred layer; the raise of a layer that took its part; priorities
/// above the ceiling are never lowest.
constexpr int kPreferredPriority = -2;
constexpr int kTakenRaise = 100;
constexpr int kPriorityCeiling = 999;

/// Asks a Yes/No question; the button pressed, 0 when none was shown.
int Ask(const char* key) {
    return AppMessageBox(key, nullptr, nullptr, 0, kYesNoQuestion);
}

void Put(CAttr* setting, const char* text) {
    KeepAsInput(setting);
    setting->SetStr(text, 0, 0, kVariantInterval, nullptr);
}

/// The priority of each layer: later layers lower, each place of the history holding the layer
/// adding to it (the newer the place, the more), the preferred layer lowest.
std::vector<int> SpreadPriorities(int n, const LayerEditHistory& history, int preferred) {
    std::vector<int> priority(n);
    for (int i = 0; i < n; ++i) {
        priority[i] = n - i;
        for (int place = 0; place < static_cast<int>(history.size()); ++place)
            if (history[place] == i + 1) priority[i] += place * n + 1;
    }
    if (preferred >= 0) priority[preferred < n ? preferred : 0] = kPreferredPriority;
    return priority;
}

/// The untaken layer of lowest priority (the later of equal ones); the first untaken one when
/// every priority is above the ceiling.
int NextLayer(const std::vector<int>& priority, const std::vector<bool>& taken) {
    int chosen = -1, lowest = kPriorityCeiling;
    for (int i = 0; i < static_cast<int>(priority.size()); ++i)
        if (!taken[i] && priority[i] <= lowest) {
            lowest = priority[i];
            chosen = i;
        }
    for (int i = 0; chosen < 0 && i < static_cast<int>(taken.size()); ++i)
        if (!taken[i]) chosen = i;
    return chosen;
}

/// Tells that a layer stops at the shortest length.
void ReportTooShort(CAttr* lengths, int i) {
    const std::string layer = FloatNumberText(i + 1, "%2.0f");
    const std::string shortest = LengthInUserUnit(lengths, kShortestLayer);
    AppMessageBox("MB_PIECE_TOO_SHORT", layer.c_str(), shortest.c_str(), 0, 0);
}

}  // namespace

LengthChangeSettings SlopeLengthChangeSettings(CSubObj* slope) {
    if (!slope) return {};
    return {UnrecordedParam(slope, "SLOPE_HOW_DEAL_WITH_LENGTH_CHANGE"),
            UnrecordedParam(slope, "SLOPE_HOW_LENGTH_CHANGE_SCALES"),
            UnrecordedParam(slope, "SLOPE_CHANGE_CHECK_MESSAGE_PARAM")};
}

LengthChangeFlags SlopeLengthChangeFlags(const LengthChangeSettings& settings) {
    LengthChangeFlags flags;
    if (settings.dealWith) flags.changeLength = ChoiceOrDefault(settings.dealWith) == kKeepLength ? 0 : 1;
    if (settings.scales) flags.scaleAll = ChoiceOrDefault(settings.scales) == kScalesBottom ? 0 : 1;
    return flags;
}

void SlopeLengthChangeCheck(const LengthChangeSettings& settings, LengthChangeFlags& flags,
                            double slopeLength, double familyTotal, const std::string& trigger,
                            bool askScaling) {
    if (!settings.dealWith || !settings.scales || !settings.marker) return;
    if (!(std::fabs(slopeLength - familyTotal) > kSamePositionFt)) return;
    if (settings.marker->GetStr(0) == trigger) return;
    if (ChoiceOrDefault(settings.dealWith) == kLengthUnset)
        Put(settings.dealWith, Ask("MB_SLOPE_CHANGE_SLOPE_LENGTH") == IDYES ? kKeepLength : kChangeLength);
    if (askScaling && ChoiceOrDefault(settings.scales) == kScalesUnset)
        Put(settings.scales, Ask("MB_SLOPE_CHANGE_SCALES") == IDNO ? kScalesBottom : kScalesAll);
    const LengthChangeFlags answered = SlopeLengthChangeFlags(settings);
    flags.changeLength = answered.changeLength;
    if (askScaling) flags.scaleAll = answered.scaleAll;
    Put(settings.marker, trigger.c_str());
}

int LayersSpreadLengthChange(CAttr* lengths, const LayerEditHistory& history, double& change, int preferred) {
    if (!lengths || !(std::fabs(change) >= kNoChange)) return 0;
    const int n = lengths->GetCount();
    std::vector<int> priority = SpreadPriorities(n, history, preferred);
    std::vector<bool> taken(n, false);
    int result = 0;
    for (int round = 0; round < n && std::fabs(change) > kPlaced; ++round) {
        const int i = NextLayer(priority, taken);
        const double length = lengths->GetFloat(i, 0, kVariantInterval, kLengthUnit);
        double updated = length + change;
        change = 0;
        if (updated < kShortestLayer && updated < length) {
            change = updated - kShortestLayer;
            updated = kShortestLayer;
            ReportTooShort(lengths, i);
        }
        KeepAsInput(lengths);
        result |= lengths->SetFloat(updated, i, 0, kVariantInterval, kLengthUnit) > 0 ? 1 : 0;
        taken[i] = true;
        priority[i] += kTakenRaise;
    }
    return result;
}
