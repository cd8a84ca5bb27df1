// The user's edits of a slope's flow paths: a flow path renamed, a row inserted halfway
// towards its neighbour inside its section or removed, a position moved (and kept off the
// ridges of the sections), and the check that keeps a position on the slope.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"
#include "science/management/operation.h"
#include "science/slope/flow_paths.h"
#include "science/common/slope_params.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/constants.h"

namespace {

constexpr const char* kFoot = "U_FOOT";
/// How far a flow path typed on a ridge is moved off it.
constexpr double kOffRidge = 1.0;

bool Within(double a, double b) {
    return std::fabs(a - b) <= kSamePositionFt;
}

bool ApproachEditsFlowPaths(CSubObj* slope) {
    const std::string approach = ChoiceOrDefault(UnrecordedParam(slope, "SLOPE_APPROACH"));
    return approach == "SLOPE_APPROACH_LINEAR_PIECE_BASED" || approach == "SLOPE_APPROACH_BY_CELL";
}

/// One section of the profile: its upper and lower ends (feet from the top) and whether it
/// drains towards its top.
struct Section {
    double top = 0, bottom = 0;
    bool frontslope = false;
};

/// The sections by their top and bottom segments (numbers swapped in a frontslope section).
std::vector<Section> SectionsBySegments(CSubObj* slope) {
    std::vector<Section> sections;
    CAttr* horiz = UnrecordedParam(slope, "SEG_HORIZ");
    CAttr* tops = UnrecordedParam(slope, "TOP_SEG_IN_SECTION");
    CAttr* bottoms = UnrecordedParam(slope, "BOTTOM_SEG_IN_SECTION");
    CAttr* fronts = UnrecordedParam(slope, "FRONTSLOPE_SECTION");
    if (!horiz || !tops || !bottoms || !fronts) return sections;
    const int segments = horiz->GetCount();
    auto segmentEnd = [&](int segment) {
        return segment < 0 ? 0.0 : horiz->GetFloat(std::min(segment, segments - 1), 0, kVariantCumulative, kFoot);
    };
    for (int s = 0, n = std::min(tops->GetCount(), bottoms->GetCount()); s < n && segments > 0; ++s) {
        Section section;
        section.frontslope = s < fronts->GetCount() && fronts->GetInt(s, 0) != 0;
        int top = WholeNumberAt(tops, s);
        int bottom = WholeNumberAt(bottoms, s);
        if (section.frontslope) std::swap(top, bottom);
        section.top = segmentEnd(top - 1);
        section.bottom = segmentEnd(bottom);
        sections.push_back(section);
    }
    return sections;
}

/// The parameter as it stands, not brought up to date: null when the slope has none yet.
CAttr* AsItStands(CSubObj* slope, const char* name) {
    return slope->GetAttr(name, GA_FIND_ONLY | GA_QUIET);
}

/// The sections by their cumulative lengths, as they stood before the edit under way (read
/// without recalculating them from the position just typed).
std::vector<Section> SectionsBeforeEdit(CSubObj* slope) {
    std::vector<Section> sections;
    CAttr* lengths = AsItStands(slope, "SECTION_LENGTH");
    CAttr* fronts = AsItStands(slope, "FRONTSLOPE_SECTION");
    if (!lengths) return sections;
    double top = 0;
    for (int s = 0, n = lengths->GetCount(); s < n; ++s) {
        Section section;
        section.top = top;
        section.bottom = top += lengths->GetFloat(s, 0, kVariantInterval, kFoot);
        section.frontslope = fronts && s < fronts->GetCount() && fronts->GetInt(s, 0) != 0;
        sections.push_back(section);
    }
    return sections;
}

/// A new user flow path next to the flow path at row at (the one above the new row; the first
/// when the row is the first): above it, halfway towards the section's top or the flow path
/// above, or in a frontslope section below it, halfway towards the section's bottom or the
/// flow path below. Nothing when no section holds the flow path.
void InsertNextTo(CSubObj* slope, FlowPathList& list, int at) {
    if (list.Size() == 0) return;
    at = std::clamp(at, 0, list.Size() - 1);
    const double x = list.positions[at];
    for (const Section& section : SectionsBySegments(slope)) {
        if (!(section.top < x && (section.bottom > x || Within(section.bottom, x)))) continue;
        const std::string name = list.names[at];
        if (section.frontslope) {
            const double next = at + 1 < list.Size() ? list.positions[at + 1] - x : DBL_MAX;
            list.Insert(at + 1, x + 0.5 * std::min(section.bottom - x, next), FLOW_PATH_USER, name);
        } else {
            double room = x - section.top;
            if (at > 0) room = std::min(room, x - list.positions[at - 1]);
            list.Insert(at, x - 0.5 * room, FLOW_PATH_USER, name);
        }
        return;
    }
}

/// A position typed within 0.1 ft of the ridge of a section as it stood before the edit moves
/// 1 ft off it, with a message; any other position stays as typed.
double KeepOffRidges(CSubObj* slope, int m, double x) {
    for (const Section& section : SectionsBeforeEdit(slope)) {
        const double ridge = section.frontslope ? section.bottom : section.top;
        if (!Within(x, ridge)) continue;
        const bool up = ridge > x;
        x = up ? ridge - kOffRidge : ridge + kOffRidge;
        AppMessageBox("MB_FLOW_PATH_ON_PEAK", IntNumberText(m + 1), up ? "left" : "right");
    }
    return x;
}

/// Entry m takes the position as a user entry, in its place in the order.
void MoveEntry(FlowPathList& list, int m, double x) {
    const std::string name = list.names[m];
    list.Remove(m);
    int at = 0;
    while (at < list.Size() && list.positions[at] < x) ++at;
    list.Insert(at, x, FLOW_PATH_USER, name);
}

bool AllowedToEdit(CSubObj* slope) {
    if (!HydSystemInUse(slope)) return true;
    return AppMessageBox("MB_DESTROYING_FLOW_PATH_SYSTEM", nullptr, nullptr, 0, MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

/// Takes the edit of the trigger at row m into the list; true when the user changed it.
bool ApplyEdit(CAttr* trigger, CSubObj* slope, FlowPathList& list, int m) {
    const std::string& name = trigger->GetName();
    const bool entry = m >= 0 && m < list.Size();
    if (name == "HYD_ELEM_FLOW_PATH_PTR") {
        if (!entry) return false;
        list.kinds[m] = FLOW_PATH_USER;
        list.names[m] = trigger->GetStr(m);
        return true;
    }
    if (name == "NUM_FLOW_PATHS") {
        const int rows = trigger->GetCount();
        if (rows > list.Size()) {
            InsertNextTo(slope, list, m - 1);
            return true;
        }
        if (rows < list.Size() && entry) {
            list.Remove(m);
            return true;
        }
        return false;
    }
    if (name == "FLOW_PATH_HORIZ") {
        if (!entry || m >= trigger->GetCount()) return false;
        // The list stores a moved position as a change, so the segments and sections follow it.
        const double x = KeepOffRidges(slope, m, trigger->GetFloat(m, 0, kVariantInterval, kFoot));
        MoveEntry(list, m, x);
        FlowPathsFromSystem(name, slope, list, true);
        return true;
    }
    return false;
}

/// After the user's change the slope has a custom system and the system's paths are the user's.
void MakeCustom(CSubObj* slope, FlowPathList& list) {
    if (CAttr* system = UnrecordedParam(slope, "HYD_ELEM_SYSTEM_PTR");
        system && system->SetStr("#ENTRY_CUSTOM", 0, 0, kVariantInterval, nullptr) > 0)
        AnnounceChange(system);
    for (int& kind : list.kinds)
        if (kind & FLOW_PATH_SYSTEM) kind = (kind & ~FLOW_PATH_SYSTEM) | FLOW_PATH_USER;
}

}  // namespace

void FnInterlockFlowPaths(CAttr* trigger, CSubObj* slope) {
    if (!trigger || !slope || !ApproachEditsFlowPaths(slope)) return;
    FlowPathList list = FlowPathsRead(slope, "FLOW_PATH_HOLD_PTR");
    const int m = trigger->GetCurIndex(0);
    FlowPathsFromSystem(trigger->GetName(), slope, list, false);
    if (trigger->GetName() != "HYD_ELEM_SYSTEM_PTR" && AllowedToEdit(slope) && ApplyEdit(trigger, slope, list, m))
        MakeCustom(slope, list);
    FlowPathsStore(slope, list);
}

int ValidateFlowPathHoriz(CAttr* attr, const char* text, int index, int) {
    CSubObj* slope = attr ? attr->GetOwnerObj() : nullptr;
    if (!slope || !text) return 1;
    const double x = CAttr::TextToFloat(attr, text, index, kFoot);
    CAttr* length = UnrecordedParam(slope, "SLOPE_HORIZ");
    const double L = length ? length->GetFloat(0, 0, kVariantInterval, kFoot) : kNoValueFloat;
    if (!(x > L)) return 1;
    const std::string shown = L != kNoValueFloat ? FloatNumberText(L, "%6.2f") : "NaN";
    AppMessageBox("MB_VALUE_DATA_OUT_OF_RANGE_RESET", TitlesGet("OUT_OF_RANGE_FLOW_PATH_POSITION_HIGH"),
                  shown.c_str());
    if (attr->SetFloat(L, index, 0, kVariantInterval, kFoot) > 0) AnnounceChange(attr);
    return 0;
}
