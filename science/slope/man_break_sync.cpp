// The management break list brought into line with the management layers: breaks added at
// layer ends and dropped where no layer ends, a list out of order repaired, close breaks
// merged.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "science/slope/man_breaks.h"
#include "science/slope/man_layers.h"
#include "science/common/slope_params.h"
#include "science/slope/strip_layout.h"
#include "science/common/constants.h"

namespace {

/// Below the first position of any list: the running maximum of the order check starts here.
constexpr double kBeforeTheTop = -999.99;
constexpr int kSpanStarts =
    BREAK_OTHER_START | BREAK_FILTER_START | BREAK_BUFFER_START | BREAK_ROTATION_START | BREAK_OTHER_MIDDLE;
constexpr int kInnerLayerBreak = BREAK_LAYER_START | BREAK_LAYER_END;

bool Within(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

std::vector<double> LayerEnds(CAttr* manHoriz) {
    std::vector<double> ends;
    for (int i = 0, n = manHoriz ? manHoriz->GetCount() : 0; i < n; ++i)
        ends.push_back(manHoriz->GetFloat(i, 0, kVariantCumulative, "U_FOOT"));
    return ends;
}

bool NearAnyOf(double position, const std::vector<double>& ends) {
    for (double end : ends)
        if (Within(position, end, kSamePositionFt)) return true;
    return false;
}

/// Whether a break other than the first lies at the position.
bool BreakBelowTopAt(const ManBreakList& list, double position) {
    for (int i = 1; i < list.Size(); ++i)
        if (Within(list.positions[i], position, kSamePositionFt)) return true;
    return false;
}

/// A span that a new break at j cuts turns into plain layer breaks around it; the kinds of
/// the breaks that exist only.
void BreakUpSpan(ManBreakList& list, int j, int kinds) {
    auto plain = [&](int i) {
        if (i >= 0 && i < list.Size()) list.kinds[i] = kInnerLayerBreak;
    };
    plain(j - 1);
    plain(j);
    if (kinds & BREAK_OTHER_START)
        plain(j + 1);
    else if (kinds & BREAK_OTHER_MIDDLE)
        plain(j - 2);
}

double SlopeLength(CSubObj* slope) {
    CAttr* length = UnrecordedParam(slope, "SLOPE_HORIZ");
    return length ? length->GetFloat(0, 0, kVariantInterval, "U_FOOT") : 0;
}

/// Positions that add up to the slope length are widths: they become running totals, and from
/// the bottom up each moves onto a layer end close to it until one has none.
void WidthsToPositions(ManBreakList& list, const std::vector<double>& ends) {
    double total = 0;
    for (double& position : list.positions) position = total += position;
    for (int i = list.Size() - 1; i >= 1; --i) {
        bool moved = false;
        for (double end : ends)
            if (Within(list.positions[i], end, kSamePositionFt)) {
                list.positions[i] = end;
                moved = true;
            }
        if (!moved) break;
    }
}

/// The list made again from the layers: the top, then each layer's end.
ManBreakList ListFromLayers(CSubObj* slope, const std::vector<double>& ends, const ManDisplayText& display) {
    ManBreakList list;
    list.Append(0, BREAK_LAYER_START, "");
    CAttr* manHoriz = UnrecordedParam(slope, "MAN_HORIZ");
    CAttr* manPtr = UnrecordedParam(slope, "MAN_PTR");
    for (size_t i = 0; i < ends.size(); ++i) {
        std::string name = ManPtrAtPosition(manHoriz, manPtr, ends[i]);
        if (name.find("MAN_PTR:INTERNAL") != std::string::npos) name = display(0, list.Size() - 1);
        list.Append(ends[i], i + 1 < ends.size() ? kInnerLayerBreak : BREAK_LAYER_END, name);
    }
    return list;
}

/// From the bottom up, two breaks within 0.1 ft become the lower one with the bits of both.
void MergeCloseBreaks(ManBreakList& list) {
    for (int i = list.Size() - 1; i >= 1; --i)
        if (Within(list.positions[i], list.positions[i - 1], kSamePositionFt)) {
            list.kinds[i] |= list.kinds[i - 1];
            list.Remove(i - 1);
        }
}

}  // namespace

int ManBreaksDropUnmatched(ManBreakList& list, CAttr* manHoriz, bool& broken) {
    if (list.Size() < 2) return 0;
    const std::vector<double> ends = LayerEnds(manHoriz);
    int removed = 0;
    for (int i = list.Size() - 1; i >= 1; --i) {
        if (NearAnyOf(list.positions[i], ends)) continue;
        int partnerBit = 0;
        int partner = ManBreakSpanPartner(list.kinds, i, &partnerBit);
        if (list.kinds[i] > kInnerLayerBreak) broken = true;
        list.Remove(i);
        ++removed;
        if (partner < 0) continue;
        if (partner > i) --partner;
        list.kinds[partner] &= ~partnerBit;
        if (list.kinds[partner] != 0) continue;
        list.Remove(partner);
        ++removed;
        // A partner above the break leaves the next break to examine one place higher.
        if (partner < i) --i;
    }
    return removed;
}

int ManBreaksAddLayerEnds(ManBreakList& list, CSubObj* slope, const ManDisplayText& display, bool& broken) {
    if (list.Size() == 0) throw CInvalidArgException("an empty break list");
    int inserted = 0;
    for (double end : LayerEnds(UnrecordedParam(slope, "MAN_HORIZ"))) {
        if (BreakBelowTopAt(list, end)) continue;
        int j = 0;
        if (end > list.positions[0]) {
            j = list.Size();
            for (int i = 0; i < list.Size(); ++i)
                if (list.positions[i] >= end) {
                    j = i;
                    break;
                }
            const int kinds = list.kinds[j - 1] | (j == list.Size() ? BREAK_LAYER_START : 0);
            if (kinds & kSpanStarts) {
                BreakUpSpan(list, j, kinds);
                broken = true;
            } else {
                list.kinds[j - 1] = kinds;
            }
        } else {
            list.kinds[0] = BREAK_LAYER_START;
        }
        const std::string name = ManBreakName(slope, end, j, display);
        list.Insert(j, end, j == list.Size() ? BREAK_LAYER_END : kInnerLayerBreak, name);
        ++inserted;
    }
    return inserted;
}

int ManBreaksRepair(ManBreakList& list, CSubObj* slope, const ManDisplayText& display) {
    double highest = kBeforeTheTop;
    bool ascending = true;
    for (double position : list.positions) {
        if (position < highest) ascending = false;
        highest = std::max(highest, position);
    }
    if (!ascending) {
        const double length = SlopeLength(slope);
        const std::vector<double> ends = LayerEnds(UnrecordedParam(slope, "MAN_HORIZ"));
        double sum = 0;
        for (double position : list.positions) sum += position;
        if (SlopeNamesStripSystem(slope)) {
            list = ManBreakList();
            list.Append(0, BREAK_LAYER_START, "");
            list.Append(length, BREAK_LAYER_END, "");
            StripBarrierLayout(list, slope, length, display);
        } else if (Within(sum, length, kSamePositionFt)) {
            WidthsToPositions(list, ends);
        } else {
            list = ListFromLayers(slope, ends, display);
        }
    }
    MergeCloseBreaks(list);
    return ascending ? 0 : 1;
}

int ManBreaksSyncLayers(ManBreakList& list, CSubObj* slope, const ManDisplayText& display, bool& broken) {
    CAttr* manHoriz = UnrecordedParam(slope, "MAN_HORIZ");
    const int layers = manHoriz ? manHoriz->GetCount() : 0;
    int changes = ManBreaksAddLayerEnds(list, slope, display, broken);
    changes += ManBreaksDropUnmatched(list, manHoriz, broken);
    if (list.Size() < layers + 1) changes += ManBreaksAddLayerEnds(list, slope, display, broken);
    if (list.Size() > layers + 1) changes += ManBreaksDropUnmatched(list, manHoriz, broken);
    ManBreaksRepair(list, slope, display);
    for (int i = 0; i < list.Size(); ++i)
        if (list.names[i].empty() || list.names[i].find("MAN_PTR:INTERNAL") != std::string::npos)
            list.names[i] = display(list.positions[i], i);
    return changes > 0 ? 1 : 0;
}
