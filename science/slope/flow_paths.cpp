// The flow-path list of a slope: reading and storing it, the topographic flow paths, the
// evenly spaced flow paths of a hydraulic-element system, the rebuild after the profile
// changed and the check of a stored list.
#include "science/slope/flow_paths.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/management/operation.h"
#include "science/common/slope_params.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/constants.h"

namespace {

// FLOW_PATH_BREAK, FLOW_PATH_HORIZ, FLOW_PATH_TYPE and the two pointer parameters hold the list
// row for row. FlowPathsStore writes the same position to both position parameters and the same
// name to both pointers, but FlowPathsRead takes positions from FLOW_PATH_BREAK alone.
constexpr const char* kCount = "NUM_FLOW_PATHS";
constexpr const char* kHoriz = "FLOW_PATH_HORIZ";
constexpr const char* kBreak = "FLOW_PATH_BREAK";
constexpr const char* kType = "FLOW_PATH_TYPE";
constexpr const char* kHold = "FLOW_PATH_HOLD_PTR";
constexpr const char* kPathPtr = "HYD_ELEM_FLOW_PATH_PTR";
constexpr const char* kSystemPtr = "HYD_ELEM_SYSTEM_PTR";
constexpr const char* kFoot = "U_FOOT";
// The bits FlowPathsCollect works out afresh from the topography. The user and system bits stay
// outside the mask, so clearing it never loses them.
constexpr int kTopographicBits = FLOW_PATH_LOW_POINT | FLOW_PATH_TOP | FLOW_PATH_BOTTOM;

bool Within(double a, double b) {
    return std::fabs(a - b) <= kSamePositionFt;
}

double SlopeLength(CSubObj* slope) {
    CAttr* length = UnrecordedParam(slope, "SLOPE_HORIZ");
    return length ? length->GetFloat(0, 0, kVariantInterval, kFoot) : 0;
}

std::string PointerText(CSubObj* object, const char* name) {
    CAttr* pointer = UnrecordedParam(object, name);
    return pointer && pointer->GetCount() > 0 ? pointer->GetStr(0) : std::string();
}

/// The first entry at or below the position; the list's size when none is.
int FirstAtOrBelow(const FlowPathList& list, double position) {
    // Positions ascend from the top, so inserting at the returned index keeps the order and puts
    // the new entry before one at the same position.
    for (int i = 0; i < list.Size(); ++i)
        if (list.positions[i] >= position) return i;
    return list.Size();
}

/// The one entry an empty list gets: the bottom of the slope.
void KeepNotEmpty(FlowPathList& list, double length) {
    // Steps that can remove the last entry call this afterwards, because FlowPathsStore stores
    // nothing for an empty list.
    if (list.Size() == 0) list.Append(length, FLOW_PATH_BOTTOM, FlowPathDefaultName());
}

/// The topography layers: the lower end of each (feet from the top) and its steepness (%).
struct Topography {
    std::vector<double> ends, steepness;
    int Size() const { return static_cast<int>(ends.size()); }
};

Topography ReadTopography(CSubObj* slope) {
    Topography topo;
    CAttr* horiz = UnrecordedParam(slope, "TOPO_HORIZ");
    CAttr* steep = UnrecordedParam(slope, "TOPO_STEEP");
    const int n = horiz && steep ? std::min(horiz->GetCount(), steep->GetCount()) : 0;
    for (int i = 0; i < n; ++i) {
        topo.ends.push_back(horiz->GetFloat(i, 0, kVariantCumulative, kFoot));
        topo.steepness.push_back(steep->GetFloat(i, 0, kVariantInterval, "U_PERCENT_SLOPE"));
    }
    return topo;
}

/// Step 1 of the collection: the topographic bits go, with the entries left without bits and
/// those off the slope.
void DropTopographicEntries(FlowPathList& list, double length) {
    // Runs backwards so that a removal does not shift the entries still to be visited.
    for (int i = list.Size() - 1; i >= 0; --i) {
        // An entry that is both top and user keeps its user bit and stays; one that is only top
        // drops to 0 and goes.
        list.kinds[i] &= ~kTopographicBits;
        if (list.kinds[i] == 0) list.Remove(i);
    }
    KeepNotEmpty(list, length);
    // Catches entries left beyond a shortened slope: at a length of 150 ft a path at 200 ft goes,
    // while one at exactly 150 ft stays.
    for (int i = list.Size() - 1; i >= 0; --i)
        if (list.positions[i] < -kZeroBelow || list.positions[i] > length) list.Remove(i);
    KeepNotEmpty(list, length);
}

/// A low point at the lower end of every layer falling into a rising one.
void MarkLowPoints(FlowPathList& list, const Topography& topo) {
    for (int i = 0; i + 1 < topo.Size(); ++i) {
        // Positive steepness falls and negative rises, and both must pass the tolerance. Layers of
        // 6% and -4% meeting at 100 ft give a low point at 100 ft; 6%, 0%, -4% gives none, since a
        // flat layer is neither.
        if (!(topo.steepness[i] > kZeroBelow && topo.steepness[i + 1] < -kZeroBelow)) continue;
        const double p = topo.ends[i];
        bool marked = false;
        for (int j = 0; j < list.Size() && !marked; ++j) {
            if (!Within(list.positions[j], p)) continue;
            list.kinds[j] |= FLOW_PATH_LOW_POINT;
            // A flow path the entry already names is kept; only an empty or none entry takes the
            // default.
            if (list.names[j].empty() || StrEqualNoCase(list.names[j], "#ENTRY_NONE"))
                list.names[j] = FlowPathDefaultName();
            marked = true;
        }
        if (!marked) list.Insert(FirstAtOrBelow(list, p), p, FLOW_PATH_LOW_POINT, FlowPathDefaultName());
    }
}

/// A slope falling from its top has no flow path there; any other has one at 0.
void PlaceTop(FlowPathList& list, const Topography& topo) {
    // A flat top layer counts as not falling and so gets an entry at 0. Without topography the
    // slope is taken as falling, here and in PlaceBottom.
    const bool fallsFromTop = topo.Size() == 0 || topo.steepness[0] >= kZeroBelow;
    if (fallsFromTop) {
        // The entry goes whatever its bits, so a user path at the top of a falling slope is
        // removed too.
        if (list.Size() > 0 && list.positions[0] < kSamePositionFt) list.Remove(0);
    } else if (list.Size() == 0 || list.positions[0] > kSamePositionFt) {
        list.Insert(0, 0, FLOW_PATH_TOP, FlowPathDefaultName());
    }
}

/// A slope rising (or flat) at its bottom has no flow path there; any other has one at L.
void PlaceBottom(FlowPathList& list, const Topography& topo, double length) {
    const bool fallsAtBottom = topo.Size() == 0 || topo.steepness.back() >= kZeroBelow;
    if (!fallsAtBottom) {
        if (list.Size() > 0 && Within(list.positions.back(), length)) list.Remove(list.Size() - 1);
    } else if (list.Size() == 0 || !Within(list.positions.back(), length)) {
        list.Append(length, FLOW_PATH_BOTTOM, FlowPathDefaultName());
    }
    // With layers of 6%, 0% and -4% and no user paths there is no low point, top or bottom entry,
    // so the list would end empty without this.
    KeepNotEmpty(list, length);
}

/// From the bottom up, an entry within 0.1 ft of the one above goes, its bits to that one.
void MergeClosePaths(FlowPathList& list, double length) {
    // Each merge keeps the upper entry's position and name, and that entry is then compared with
    // the next one up. Entries at 100, 100.08 and 100.16 ft therefore all end on the one at 100
    // ft.
    for (int i = list.Size() - 1; i >= 1; --i)
        if (Within(list.positions[i], list.positions[i - 1])) {
            list.kinds[i - 1] |= list.kinds[i];
            list.Remove(i);
        }
    KeepNotEmpty(list, length);
}

bool IsCustomText(const std::string& text) {
    return StrEqualNoCase(text, "#ENTRY_CUSTOM");
}

/// The system's flow paths, from the bottom up, each on an entry within 0.1 ft or inserted.
void PlaceSystemPaths(CSubObj* system, FlowPathList& list, double length) {
    CAttr* count = UnrecordedParam(system, "NUM_FLOW_PATH_IN_SYSTEM");
    CAttr* atBottom = UnrecordedParam(system, "FLOW_PATH_AT_BOTTOM");
    const int n = WholeNumberAt(count, 0);
    if (n < 1) return;
    const bool bottom = atBottom && atBottom->GetInt(0, 0) != 0;
    const std::string name = PointerText(system, "HYD_SYSTEM_FLOW_PATH_TYPE");
    // With three paths on 300 ft, a path at the bottom gives a spacing of 100 ft and positions
    // 300, 200 and 100; without one the spacing is 75 ft and the positions 225, 150 and 75.
    const double spacing = bottom ? length / n : length / (n + 1);
    double position = bottom ? length : length - spacing;
    for (int k = 0; k < n; ++k) {
        // The scan starts at the top, so the uppermost low point above the position is taken and
        // the spacing goes on from there. With three paths on 300 ft and a low point at 120 ft,
        // paths land at 120 and 20 ft, and the third, at -80 ft, ends the loop.
        if (bottom)
            for (int j = 0; j < list.Size(); ++j)
                if (list.positions[j] < position && (list.kinds[j] & FLOW_PATH_LOW_POINT)) {
                    position = list.positions[j];
                    break;
                }
        // A system path moved up to a low point can leave no room above it for the rest.
        if (position < -kZeroBelow) break;
        bool placed = false;
        for (int j = 0; j < list.Size() && !placed; ++j)
            if (Within(list.positions[j], position)) {
                // The entry keeps its own position and other bits, so a low point stays marked as
                // one while carrying the system's flow path name.
                list.kinds[j] |= FLOW_PATH_SYSTEM;
                list.names[j] = name;
                placed = true;
            }
        if (!placed) list.Insert(FirstAtOrBelow(list, position), position, FLOW_PATH_SYSTEM, name);
        position -= spacing;
    }
}

/// Stores a float at an index; 1 when it changed.
bool StoreFloat(CAttr* attr, double value, int i, const char* unit) {
    return attr->SetFloat(value, i, 0, kVariantInterval, unit) > 0;
}

bool StoreName(CAttr* attr, const std::string& name, int i) {
    return attr->SetStr(name.c_str(), i, 0, kVariantInterval, nullptr) > 0;
}

}  // namespace

std::string FlowPathDefaultName() {
    CListing* listing = AttrCatalog().Find(kPathPtr);
    return listing ? listing->GetDefaultText() : std::string();
}

bool HydSystemTextIsNone(const std::string& text) {
    if (StrEqualNoCase(text, "#ENTRY_NONE")) return true;
    // The leading backslash is optional, so both spellings of the table path compare equal. The
    // view points into the caller's text and must not outlive it.
    const std::string_view table = !text.empty() && text[0] == '\\' ? std::string_view(text).substr(1) : text;
    return StrEqualNoCase(table, "hydraulic-element-systems\\none") ||
           StrEqualNoCase(table, "hydraulic-element-systems\\(none)");
}

// A custom system does not count as in use: its paths are already the user's, so AllowedToEdit has
// no question to ask.
bool HydSystemInUse(CSubObj* slope) {
    const std::string text = PointerText(slope, kSystemPtr);
    return !IsCustomText(text) && !HydSystemTextIsNone(text);
}

// FLOW_PATH_BREAK sets the number of rows, not NUM_FLOW_PATHS, which lets ApplyEdit compare a
// count the user just changed with the list read here. The caller picks the names parameter: the
// interlock reads the hold copy, because HYD_ELEM_FLOW_PATH_PTR may itself be the parameter
// edited.
FlowPathList FlowPathsRead(CSubObj* slope, const char* namesParam) {
    FlowPathList list;
    CAttr* positions = UnrecordedParam(slope, kBreak);
    CAttr* kinds = UnrecordedParam(slope, kType);
    CAttr* names = UnrecordedParam(slope, namesParam);
    if (!positions) return list;
    for (int i = 0, n = positions->GetCount(); i < n; ++i)
        list.Append(positions->GetFloat(i, 0, kVariantInterval, kFoot), WholeNumberAt(kinds, i),
                    names && i < names->GetCount() ? names->GetStr(i) : std::string());
    return list;
}

int FlowPathsStore(CSubObj* slope, const FlowPathList& list) {
    CAttr* count = UnrecordedParam(slope, kCount);
    CAttr* horiz = UnrecordedParam(slope, kHoriz);
    CAttr* breaks = UnrecordedParam(slope, kBreak);
    CAttr* kinds = UnrecordedParam(slope, kType);
    CAttr* holds = UnrecordedParam(slope, kHold);
    CAttr* pointers = UnrecordedParam(slope, kPathPtr);
    if (!count || !horiz || !breaks || !kinds || !holds || !pointers || list.Size() == 0) return 0;
    const int n = list.Size();
    const bool resized = count->GetSize() != n || breaks->GetSize() != n;
    if (resized) {
        // The lock covers both resizes and the renumbering, and is released at the end of this
        // block, before any row is written.
        CEngineUpdateLock lock(count->CoreEngine());
        count->SetDimSize(n);
        breaks->SetDimSize(n);
        FnIndexFromOne(count);
    }
    CAttr* attrs[] = {breaks, horiz, kinds, holds, pointers};
    // Entry k belongs to attrs[k]; keep the two in step. Starting from resized makes a change of
    // size announce all five, even where the stored values come out equal.
    bool changed[] = {resized, resized, resized, resized, resized};
    for (CAttr* attr : attrs) KeepAsInput(attr);
    KeepAsInput(count);
    for (int i = 0; i < n; ++i) {
        // The |= does not short-circuit, so every row is written even after a change has been
        // found.
        changed[0] |= StoreFloat(breaks, list.positions[i], i, kFoot);
        changed[1] |= StoreFloat(horiz, list.positions[i], i, kFoot);
        changed[2] |= StoreFloat(kinds, list.kinds[i], i, nullptr);
        changed[3] |= StoreName(holds, list.names[i], i);
        changed[4] |= StoreName(pointers, list.names[i], i);
    }
    int any = 0;
    if (resized) {
        // Changes are announced only once all rows are written, so whatever reacts finds the
        // parameters agreeing with each other.
        AnnounceChange(count);
        any = 1;
    }
    for (int k = 0; k < 5; ++k)
        if (changed[k]) {
            AnnounceChange(attrs[k]);
            any = 1;
        }
    return any;
}

int FlowPathsCollect(CSubObj* slope, FlowPathList& list) {
    const double length = SlopeLength(slope);
    const Topography topo = ReadTopography(slope);
    // The order matters. Old topographic bits go before new ones are set, and entries off the
    // slope go before PlaceTop and PlaceBottom, which look only at the first and last entry.
    // Merging comes last, to catch entries the earlier steps left close together.
    DropTopographicEntries(list, length);
    MarkLowPoints(list, topo);
    PlaceTop(list, topo);
    PlaceBottom(list, topo, length);
    MergeClosePaths(list, length);
    return list.Size();
}

int FlowPathsFromSystem(const std::string& trigger, CSubObj* slope, FlowPathList& list, bool forced) {
    const std::string systemText = PointerText(slope, kSystemPtr);
    // Choosing a system starts from an empty list, dropping the user's entries; choosing custom
    // keeps the entries as they are.
    if (trigger == kSystemPtr && !IsCustomText(systemText)) list = FlowPathList();
    FlowPathsCollect(slope, list);
    // A forced call stops at the topographic collection, so a path the user has just moved is not
    // joined by freshly spaced system paths.
    if (forced || IsCustomText(systemText) || HydSystemTextIsNone(systemText)) return list.Size();
    CAttr* pointer = UnrecordedParam(slope, kSystemPtr);
    CSubObj* system = pointer ? pointer->GetObj(0) : nullptr;
    if (system) PlaceSystemPaths(system, list, SlopeLength(slope));
    return list.Size();
}

int FlowPathsRebuild(CSubObj* slope) {
    FlowPathList list = FlowPathsRead(slope, kPathPtr);
    // System positions depend on the slope length, so they are taken out and spaced again below.
    // An entry that also has a user or topographic bit stays.
    for (int i = list.Size() - 1; i >= 0; --i) {
        list.kinds[i] &= ~FLOW_PATH_SYSTEM;
        if (list.kinds[i] == 0) list.Remove(i);
    }
    // The trigger name only has to differ from HYD_ELEM_SYSTEM_PTR, which would empty the list and
    // lose the user's paths.
    FlowPathsFromSystem("SLOPE_HORIZ", slope, list, false);
    return FlowPathsStore(slope, list);
}

int FlowPathBreaksCheck(CSubObj* slope) {
    const FlowPathList stored = FlowPathsRead(slope, kPathPtr);
    FlowPathList copy = stored;
    // Works on a copy, so the check never alters the stored list. Only the number of entries is
    // compared, not their positions or names.
    if (FlowPathsCollect(slope, copy) == stored.Size()) return 1;
    // A second try with the system's paths placed on the copy; collecting again merges those that
    // fall close to others before the count is compared.
    FlowPathsFromSystem("SLOPE_HORIZ", slope, copy, false);
    if (FlowPathsCollect(slope, copy) == stored.Size()) return 1;
    AppMessageBox("MB_BAD_HYD_ELEMENT_VALUES");
    return 0;
}
