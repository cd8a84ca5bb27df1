// The management break list: reading and storing it, the kind-pair tidy, span partners, the
// management at a position and the insertion of one span (barrier sets snapped to breaks or
// moved off a break they straddle).
#include "science/slope/man_breaks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "platform/message_box/message_box.h"
#include "science/management/operation.h"
#include "science/common/slope_params.h"
#include "science/common/constants.h"

namespace {

// Row i of these three attributes together makes one break, so reading and storing both give up
// unless all three can be fetched.
constexpr const char* kPositions = "MAN_NEW_USE_BREAK";
constexpr const char* kKinds = "MAN_NEW_USE_TYPE";
constexpr const char* kNames = "MAN_NEW_USE_MAN_NAME_HAND_ENTER";
/// The mark of an internal management's text.
constexpr const char* kInternalMark = "MAN_PTR:INTERNAL";
/// A span end this close to a break moves onto it.
constexpr double kSpanSnap = 0.999;
/// A span shorter than this is not inserted.
constexpr double kShortestSpan = 0.001;

bool Within(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

/// The first break at or below the position, from index from; the list's size when none is.
int FirstAtOrBelow(const ManBreakList& list, double position, int from) {
    // The scan takes the list as ascending and returns the first hit. A negative from is raised to
    // 0, and a from past the end falls straight through to the size.
    for (int i = std::max(from, 0); i < list.Size(); ++i)
        if (list.positions[i] >= position) return i;
    return list.Size();
}

/// The snap distance of the slope's barrier sets; 0 when it cannot be found.
double BarrierSnapDistance(CSubObj* slope) {
    CAttr* holder = UnrecordedParam(slope, "SLOPE_BARRIER_MAN_SET_BUILD_PTR");
    CSubObj* sets = holder ? holder->GetObj(0) : nullptr;
    CAttr* distance =
        sets ? GetParamEx("BARRIER_SYSTEM_MAN_SNAP_DIST", sets, GA_CREATE | GA_BOUND | GA_QUIET) : nullptr;
    // A distance of 0 does not stop the placing of a set: it still moves off a break it straddles,
    // but has no reach to snap onto a break nearby.
    return distance ? distance->GetFloat(0, 0, kVariantInterval, "U_FOOT") : 0;
}

/// Asks whether a barrier set that straddles break i moves below it (Yes, or no answer) or
/// above it (No).
bool MoveBelowStraddledBreak(int setIndex, int i) {
    const std::string set = std::to_string(setIndex + 1);
    // The indices count from 0 and the message from 1, so set index 0 at break index 2 is asked
    // about as set "1" and "2 & 3", the numbers on either side of the break.
    const std::string breaks = std::to_string(i) + " & " + std::to_string(i + 1);
    return AppMessageBox("MB_BARRIER_SET_STRADDLES_BREAK", set.c_str(), breaks.c_str(), 0,
                         MB_YESNO | MB_ICONQUESTION) != IDNO;
}

/// A barrier set keeps its width: it moves off a break it straddles and snaps onto a break
/// within the snap distance.
void PlaceBarrierSet(const ManBreakList& list, double& start, double& end, double snap, int setIndex) {
    // The width is taken once, before any move, and the other end is derived from it after a move.
    // The moved ends carry over to the next break: a set at 10 to 22 sent below a break at 20
    // becomes 20 to 32, and a break at 30 then brings up the question again.
    const double width = end - start;
    for (int i = 0; i < list.Size(); ++i) {
        const double p = list.positions[i];
        // Both comparisons are strict, so a set that merely touches a break with one end does not
        // straddle it and no question is asked.
        if (start < p && p < end) {
            if (MoveBelowStraddledBreak(setIndex, i)) {
                start = p;
                end = p + width;
            } else {
                end = p;
                start = p - width;
            }
        } else if (start >= p && end > p && Within(start, p, snap)) {
            // With a snap distance of 3, a set at 21 to 33 moves up to 20 to 32 for a break at 20.
            // The next branch is the mirror case: 6 to 18 moves down to 8 to 20.
            start = p;
            end = p + width;
        } else if (start < p && end <= p && Within(end, p, snap)) {
            end = p;
            start = p - width;
        }
    }
}

/// Any other span takes the position of a break close to either end (the last one found).
void SnapToBreaks(const ManBreakList& list, double& start, double& end) {
    // Distances are measured from the ends as they came in, so one snap cannot lead to another. A
    // start of 10 goes to a break at 10.5 but not on to one at 11.2, which is 1.2 away from 10
    // though only 0.7 from 10.5.
    const double s = start, e = end;
    for (double p : list.positions) {
        if (Within(p, s, kSpanSnap)) start = p;
        if (Within(p, e, kSpanSnap)) end = p;
    }
}

/// Gives the break at or below the position the bit, or inserts a break there before it;
/// the index of the break that carries the bit.
int PutSpanBit(ManBreakList& list, double position, int bit, int from, int missingKind, double slopeLength,
               const std::function<std::string(int found)>& newName) {
    int at = FirstAtOrBelow(list, position, from);
    // With no break at or below the position, one is first added at the slope length to close the
    // list. It lands at index at, so the test below can compare with it like any other break.
    if (at == list.Size())
        list.Append(slopeLength, missingKind, list.Size() ? list.names.back() : std::string());
    if (Within(list.positions[at], position, kSamePositionFt)) {
        list.kinds[at] |= bit;
        return at;
    }
    // The name is worked out before the insertion shifts the list, so during newName the index at
    // still belongs to the break just below the new one.
    list.Insert(at, position, bit, newName(at));
    return at;
}

// The change is announced only when there is one, and the result is 1 or 0 so that the caller can
// combine the three attributes.
int StoreIfChanged(CAttr* attr, bool changed) {
    if (changed) AnnounceChange(attr);
    return changed ? 1 : 0;
}

}  // namespace

// The three vectors run in parallel and must be edited together. Breaks from at onward move down
// one index, so an index held by a caller has to be adjusted; at equal to the size appends.
void ManBreakList::Insert(int at, double position, int kind, const std::string& name) {
    positions.insert(positions.begin() + at, position);
    kinds.insert(kinds.begin() + at, kind);
    names.insert(names.begin() + at, name);
}

void ManBreakList::Remove(int at) {
    positions.erase(positions.begin() + at);
    kinds.erase(kinds.begin() + at);
    names.erase(names.begin() + at);
}

// The positions set the number of breaks. A row without a kind reads as 0 and one without a name
// as empty, which keeps the three vectors equally long.
ManBreakList ManBreaksRead(CSubObj* slope) {
    ManBreakList list;
    CAttr* positions = UnrecordedParam(slope, kPositions);
    CAttr* kinds = UnrecordedParam(slope, kKinds);
    CAttr* names = UnrecordedParam(slope, kNames);
    if (!positions || !kinds || !names) return list;
    for (int i = 0, n = positions->GetCount(); i < n; ++i)
        list.Append(
            positions->GetFloat(i, 0, kVariantInterval, "U_FOOT"),
            i < kinds->GetCount() ? static_cast<int>(kinds->GetFloat(i, 0, kVariantInterval, nullptr)) : 0,
            i < names->GetCount() ? names->GetStr(i) : std::string());
    return list;
}

// Returns 1 when at least one attribute changed, otherwise 0. An empty list is not written, so
// what is stored stays as it was.
int ManBreaksStore(CSubObj* slope, const ManBreakList& list) {
    CAttr* positions = UnrecordedParam(slope, kPositions);
    CAttr* kinds = UnrecordedParam(slope, kKinds);
    CAttr* names = UnrecordedParam(slope, kNames);
    if (!positions || !kinds || !names || list.Size() == 0) return 0;
    const bool resized = positions->GetSize() != list.Size();
    if (resized) {
        CEngineUpdateLock lock(positions->CoreEngine());
        positions->SetDimSize(list.Size());
    }
    KeepAsInput(positions);
    KeepAsInput(kinds);
    KeepAsInput(names);
    // A resize counts as a change to all three by itself. If a list of 4 loses its last break, the
    // 3 remaining values may all be written back unchanged, and the flags would otherwise stay
    // false.
    bool movedAny = resized, kindChanged = resized, nameChanged = resized;
    for (int i = 0; i < list.Size(); ++i) {
        movedAny |= positions->SetFloat(list.positions[i], i, 0, kVariantInterval, "U_FOOT") > 0;
        kindChanged |= kinds->SetFloat(list.kinds[i], i, 0, kVariantInterval, nullptr) > 0;
        nameChanged |= names->SetStr(list.names[i].c_str(), i, 0, kVariantInterval, nullptr) > 0;
    }
    // The operator | evaluates all three operands; with || the first change would keep the other
    // attributes from being announced.
    return StoreIfChanged(positions, movedAny) | StoreIfChanged(kinds, kindChanged) |
           StoreIfChanged(names, nameChanged);
}

// Clears an end bit whose nearest marked break above is not a start, and a start bit whose nearest
// marked break below is not an end. With start, end, end, the third break meets the second one's
// end bit first and loses its own. Going from the bottom up keeps the remaining indices valid
// after a removal. Break 0 is consulted but never altered or removed.
void ManBreakFlagPairTidy(ManBreakList& list, int startBit, int endBit) {
    for (int i = list.Size() - 1; i >= 1; --i) {
        const int kind = list.kinds[i];
        if (kind & endBit) {
            int j = i - 1;
            while (j >= 0 && !(list.kinds[j] & (startBit | endBit))) --j;
            if (j < 0 || !(list.kinds[j] & startBit)) list.kinds[i] &= ~endBit;
        }
        if (kind & startBit) {
            int j = i + 1;
            while (j < list.Size() && !(list.kinds[j] & (startBit | endBit))) ++j;
            if (j >= list.Size() || !(list.kinds[j] & endBit)) list.kinds[i] &= ~startBit;
        }
        // A break goes only when no bit of any kind is left, so one that loses a filter bit but
        // still carries a layer bit stays.
        if (list.kinds[i] == 0) list.Remove(i);
    }
}

void ManFlagsToArrays(ManBreakList& list) {
    // The middle bit stands in two pairs, as the end of the first and the start of the second, so
    // it needs a start above it as well as an end below it.
    const int pairs[][2] = {{BREAK_BARRIER_SET_START, BREAK_BARRIER_SET_END},
                            {BREAK_FILTER_START, BREAK_FILTER_END},
                            {BREAK_BUFFER_START, BREAK_BUFFER_END},
                            {BREAK_ROTATION_START, BREAK_ROTATION_END},
                            {BREAK_OTHER_START, BREAK_OTHER_MIDDLE},
                            {BREAK_OTHER_MIDDLE, BREAK_OTHER_END},
                            {BREAK_LAYER_START, BREAK_LAYER_END}};
    for (const auto& pair : pairs) ManBreakFlagPairTidy(list, pair[0], pair[1]);
}

// The first rule in table order that matches decides, so a break with both filter and layer bits
// is treated as a filter break. The partner is the nearest break in the rule's direction that
// carries the partner bit. When none does, the result is -1 although partnerBit has been set; with
// no matching rule partnerBit is left untouched.
int ManBreakSpanPartner(const std::vector<int>& kinds, int i, int* partnerBit) {
    if (i < 0 || i >= static_cast<int>(kinds.size())) return -1;
    const struct {
        int bit, partner, step;
    } rules[] = {{BREAK_FILTER_START, BREAK_FILTER_END, 1},
                 {BREAK_FILTER_END, BREAK_FILTER_START, -1},
                 {BREAK_BUFFER_START, BREAK_BUFFER_END, 1},
                 {BREAK_BUFFER_END, BREAK_BUFFER_START, -1},
                 {BREAK_ROTATION_START, BREAK_ROTATION_END, 1},
                 {BREAK_ROTATION_END, BREAK_ROTATION_START, -1},
                 {BREAK_OTHER_START, BREAK_OTHER_END, 1},
                 {BREAK_OTHER_END, BREAK_OTHER_START, -1},
                 {BREAK_BARRIER_SET_START, BREAK_BARRIER_SET_END, 1},
                 {BREAK_BARRIER_SET_END, BREAK_BARRIER_SET_START, -1},
                 {BREAK_LAYER_START, BREAK_LAYER_END, 1},
                 {BREAK_LAYER_END, BREAK_LAYER_START, -1}};
    for (const auto& rule : rules) {
        if (!(kinds[i] & rule.bit)) continue;
        if (partnerBit) *partnerBit = rule.partner;
        for (int j = i + rule.step; j >= 0 && j < static_cast<int>(kinds.size()); j += rule.step)
            if (kinds[j] & rule.partner) return j;
        return -1;
    }
    return -1;
}

std::string ManPtrAtPosition(CAttr* manHoriz, CAttr* manPtr, double position) {
    const int n = manHoriz && manPtr ? std::min(manHoriz->GetCount(), manPtr->GetCount()) : 0;
    if (n == 0) return {};
    // The lower bound is compared strictly, so starting from 0 would shut position 0 out of the
    // first layer.
    double previousEnd = -kZeroBelow;
    for (int i = 0; i < n; ++i) {
        const double end = manHoriz->GetFloat(i, 0, kVariantCumulative, "U_FOOT");
        // A position on a boundary belongs to the layer above it. With layer ends at 2 and 5,
        // position 2 gives the first layer and 2.5 the second; 9 lies in neither and gets the last
        // layer's text.
        if (previousEnd < position && position <= end) return manPtr->GetStr(i);
        previousEnd = end;
    }
    return manPtr->GetStr(n - 1);
}

std::string ManBreakName(CSubObj* slope, double position, int index, const ManDisplayText& display) {
    const std::string name =
        ManPtrAtPosition(UnrecordedParam(slope, "MAN_HORIZ"), UnrecordedParam(slope, "MAN_PTR"), position);
    return name.find(kInternalMark) == std::string::npos ? name : display(position, index);
}

void ManBreakSpanInsert(ManBreakList& list, int startBit, int endBit, CSubObj* slope, double start,
                        double end, double slopeLength, int spanIndex, const ManDisplayText& display) {
    if ((start <= 0 && end <= 0) || (start >= slopeLength && end >= slopeLength) ||
        end - start < kShortestSpan)
        return;
    // Clipping comes before the placing, so the width a barrier set keeps is that of its part on
    // the slope: 95 to 107 on a slope of 100 is handled as 5 wide.
    end = std::min(end, slopeLength);
    start = std::max(start, 0.0);
    if (startBit == BREAK_BARRIER_SET_START && endBit == BREAK_BARRIER_SET_END) {
        PlaceBarrierSet(list, start, end, BarrierSnapDistance(slope), spanIndex);
        // A moved set stays on the slope, shorter when it has to.
        start = std::max(start, 0.0);
        // Moving can push a set off the slope again: 90 to 100 sent below a break at 95 becomes 95
        // to 105, and is cut to 95 to 100 when the slope is 100 long.
        end = std::min(end, slopeLength);
        if (end - start < kShortestSpan) return;
    } else {
        SnapToBreaks(list, start, end);
    }
    // The start goes in first because its insertion may shift the list; the index returned is
    // where the search for the end begins.
    const int first = PutSpanBit(list, start, startBit, 0, BREAK_LAYER_START, slopeLength,
                                 [&](int at) { return ManBreakName(slope, start, at, display); });
    // A newly inserted end break takes the name of the break it pushes down.
    PutSpanBit(list, end, endBit, first, BREAK_LAYER_END, slopeLength,
               [&](int at) { return list.names[at]; });
}
