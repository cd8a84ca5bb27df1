// The management layers of a slope from its break list: the stored break names refreshed,
// the list rebuilt and stored, and the layers derived by walking it.
#include "science/slope/man_layers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "platform/message_box/message_box.h"
#include "science/management/operation.h"
#include "science/common/slope_params.h"
#include "science/slope/strip_layout.h"
#include "science/common/constants.h"

namespace {

constexpr const char* kInternal = "MAN_PTR:INTERNAL";
/// Below the top: the first stored position is compared with this.
constexpr double kAboveTheTop = -999.0;
constexpr int kStripBits = BREAK_FILTER_START | BREAK_FILTER_END | BREAK_BUFFER_START | BREAK_BUFFER_END |
                           BREAK_ROTATION_START | BREAK_ROTATION_END;
constexpr int kOtherBits = BREAK_OTHER_START | BREAK_OTHER_END | BREAK_OTHER_MIDDLE;
constexpr int kBarrierSetBits = BREAK_BARRIER_SET_START | BREAK_BARRIER_SET_END;

bool IsInternal(const std::string& name) {
    return name.find(kInternal) != std::string::npos;
}

double Feet(CAttr* attr, int i, int variant = kVariantInterval) {
    return attr ? attr->GetFloat(i, 0, variant, "U_FOOT") : 0;
}

std::string Text(CSubObj* object, const char* name) {
    CAttr* attr = UnrecordedParam(object, name);
    return attr ? attr->GetStr(0) : std::string();
}

/// The management of the strips of the slope's strip/barrier system; with resetNone, one that
/// reads "#ENTRY_NONE" is set back to its default first.
std::string StripManagement(CSubObj* slope, bool resetNone) {
    CAttr* pointer = UnrecordedParam(slope, "STRIP_BARRIER_SYSTEM_PTR");
    CSubObj* system = pointer ? pointer->GetObj(0) : nullptr;
    CAttr* management = UnrecordedParam(system, "STRIP_BARRIER_MANAGEMENT");
    if (!management) return {};
    if (resetNone && management->GetStr(0) == "#ENTRY_NONE") management->SetToDefault(0, 0);
    return management->GetStr(0);
}

void PutText(CSubObj* object, const char* name, const char* text) {
    CAttr* attr = UnrecordedParam(object, name);
    KeepAsInput(attr);
    if (attr && attr->SetStr(text, 0, 0, kVariantInterval, nullptr) > 0) AnnounceChange(attr);
}

/// The stored list read for a build: each position not below the one before it moves 1 ft
/// below it.
ManBreakList StoredListInOrder(CSubObj* slope) {
    ManBreakList list = ManBreaksRead(slope);
    double previous = kAboveTheTop;
    for (double& position : list.positions) {
        if (position <= previous) position = previous + 1.0;
        previous = position;
    }
    return list;
}

/// Layer i ends at break i + 1; the layer count follows the list.
void LayersFromBreakPositions(CSubObj* slope, const ManBreakList& list) {
    CAttr* layers = UnrecordedParam(slope, "MAN_LAYER");
    CAttr* ends = UnrecordedParam(slope, "MAN_HORIZ");
    if (!layers || !ends || list.Size() < 2) return;
    layers->SetDimSize(list.Size() - 1);
    FnIndexFromOne(layers);
    KeepAsInput(ends);
    bool changed = false;
    for (int i = 0; i + 1 < list.Size(); ++i)
        changed |= ends->SetFloat(list.positions[i + 1], i, 0, kVariantCumulative, "U_FOOT") > 0;
    if (changed) AnnounceChange(ends);
}

/// Clears the bits from every break from the bottom up: a break left without bits goes, one
/// that stays has its internal name refreshed and an empty or default name replaced by the
/// management at its position.
void ClearBits(ManBreakList& list, CSubObj* slope, int bits, const ManDisplayText& display) {
    for (int i = list.Size() - 1; i >= 0; --i) {
        list.kinds[i] &= ~bits;
        if (list.kinds[i] == 0) {
            list.Remove(i);
            continue;
        }
        std::string& name = list.names[i];
        if (IsInternal(name))
            name = display(list.positions[i], i);
        else if (name.empty() || name == "managements\\default")
            name = ManBreakName(slope, list.positions[i], i, display);
    }
}

/// After a hand edit broke a span: the strip system becomes the user's own (none for one
/// layer), the breaks plain layer breaks and barrier sets are off.
void FallBackToPlainLayers(ManBreakList& list, CSubObj* slope, const ManDisplayText& display) {
    CAttr* layers = UnrecordedParam(slope, "MAN_LAYER");
    PutText(slope, "STRIP_BARRIER_SYSTEM_PTR",
            layers && layers->GetSize() <= 1 ? "#ENTRY_NONE" : "#ENTRY_CUSTOM");
    for (int i = 0; i < list.Size(); ++i)
        list.kinds[i] = i == 0 ? BREAK_LAYER_START : i + 1 == list.Size() ? BREAK_LAYER_END : 3;
    PutText(slope, "USE_SLOPE_BARRIER_MAN_SET", "No");
    bool broken = false;
    ManBreaksSyncLayers(list, slope, display, broken);
}

/// The spans of the slope's barrier management sets, when they are in force.
void InsertBarrierSets(ManBreakList& list, CSubObj* slope, double length, const ManDisplayText& display) {
    CAttr* inForce = UnrecordedParam(slope, "USE_SLOPE_BARRIER_MAN_SET");
    CAttr* holder = UnrecordedParam(slope, "SLOPE_BARRIER_MAN_SET_BUILD_PTR");
    CSubObj* sets = holder && inForce && inForce->GetInt(0, 0) ? holder->GetObj(0) : nullptr;
    if (!sets) return;
    CAttr* rows = UnrecordedParam(sets, "NUM_BARRIER_SET_BUILD_MANS");
    CAttr* barriers = UnrecordedParam(sets, "BARRIER_MAN_SET_BARRIER_PTR");
    CAttr* bottoms = UnrecordedParam(sets, "BARRIER_MAN_SET_DIST_FROM_TOP");
    CAttr* widths = UnrecordedParam(sets, "BARRIER_MAN_SET_WIDTH");
    if (!rows || !barriers || !bottoms || !widths) return;
    for (int m = 0, n = rows->GetSize(); m < n; ++m) {
        if (barriers->GetStr(m).empty() || StrEqualNoCase(barriers->GetStr(m), "#ENTRY_NONE")) continue;
        const double bottom = Feet(bottoms, m);
        ManBreakSpanInsert(list, BREAK_BARRIER_SET_START, BREAK_BARRIER_SET_END, slope,
                           bottom - Feet(widths, m), bottom, length, m, display);
    }
}

/// The management of a rotational strip: the base management (the first layer's for a mixed
/// one, the default for none).
std::string RotationManagement(CSubObj* slope) {
    std::string base = Text(slope, "MAN_BASE_PTR");
    if (base == "#ENTRY_MIXED") {
        CAttr* managements = UnrecordedParam(slope, "MAN_PTR");
        base = managements ? managements->GetStr(0) : std::string();
    }
    if (base == "#ENTRY_NONE") {
        if (CAttr* attr = UnrecordedParam(slope, "MAN_BASE_PTR")) attr->SetToDefault(0, 0);
        base = Text(slope, "MAN_BASE_PTR");
    }
    return base;
}

struct DerivedLayer {
    double end;
    std::string management;
};

/// Walks the breaks from the top with the four span states and the management in force; each
/// boundary below the top closes a layer with the management above it.
std::vector<DerivedLayer> WalkLayers(const ManBreakList& list, CSubObj* slope) {
    CAttr* managements = UnrecordedParam(slope, "MAN_PTR");
    std::vector<DerivedLayer> layers;
    bool inSet = false, inFilter = false, inBuffer = false, inRotation = false;
    std::string current, previous;
    for (int m = 0; m < list.Size(); ++m) {
        const int kinds = list.kinds[m];
        const bool last = m + 1 == list.Size();
        const std::string next = list.names[last ? m : m + 1];
        previous = current;
        current = next;
        bool boundary = false;
        if (kinds & BREAK_BARRIER_SET_START) {
            current = kInternal;
            inSet = boundary = true;
        }
        if ((kinds & BREAK_BARRIER_SET_END) && inSet) {
            current = next;
            inSet = false;
            boundary = true;
        }
        if ((kinds & BREAK_FILTER_START) && !inSet) {
            current = StripManagement(slope, false);
            inFilter = boundary = true;
        }
        if ((kinds & BREAK_FILTER_END) && inFilter) {
            current.clear();
            inFilter = false;
            boundary = true;
        }
        if ((kinds & BREAK_BUFFER_START) && !inSet && !inFilter) {
            current = StripManagement(slope, true);
            inBuffer = boundary = true;
        }
        if (kinds & BREAK_BUFFER_END) {
            if (inBuffer) {
                current.clear();
                boundary = true;
            }
            inBuffer = false;
        }
        if (kinds & BREAK_ROTATION_END) {
            if (!inSet && !inFilter && !inBuffer) current.clear();
            inRotation = false;
        }
        if ((kinds & BREAK_ROTATION_START) && !inSet && !inFilter && !inBuffer) {
            current = RotationManagement(slope);
            inRotation = boundary = true;
        }
        const bool inAny = inSet || inFilter || inBuffer || inRotation;
        if ((kinds & BREAK_LAYER_START) && !inAny) boundary = true;
        if ((kinds & BREAK_LAYER_END) && !inAny) {
            if (!last)
                current = managements && m < managements->GetCount() && IsInternal(managements->GetStr(m))
                              ? kInternal
                              : next;
            boundary = true;
        }
        if (current.empty() && !last) current = inAny ? previous : next;
        if (boundary && m > 0) layers.push_back({list.positions[m], previous});
    }
    return layers;
}

/// Writes the derived layers: their count (labelled from 1), ends and managements, an internal
/// management numbered by its layer.
void StoreLayers(CSubObj* slope, const std::vector<DerivedLayer>& derived) {
    CAttr* layers = UnrecordedParam(slope, "MAN_LAYER");
    CAttr* ends = UnrecordedParam(slope, "MAN_HORIZ");
    CAttr* managements = UnrecordedParam(slope, "MAN_PTR");
    if (!layers || !ends || !managements || derived.empty()) return;
    const int count = static_cast<int>(derived.size());
    for (CAttr* attr : {layers, ends, managements}) KeepAsInput(attr);
    if (layers->GetSize() != count) {
        layers->SetDimSize(count);
        FnIndexFromOne(layers);
        AnnounceChange(layers);
    }
    bool endsChanged = false, managementsChanged = false;
    for (int i = 0; i < count; ++i) {
        endsChanged |= ends->SetFloat(derived[i].end, i, 0, kVariantCumulative, "U_FOOT") > 0;
        std::string name = derived[i].management;
        if (IsInternal(name) && name.find('[') == std::string::npos)
            name += "[" + std::to_string(i + 1) + "]";
        managementsChanged |= managements->SetStr(name.c_str(), i, 0, kVariantInterval, nullptr) > 0;
    }
    if (endsChanged) AnnounceChange(ends);
    if (managementsChanged) AnnounceChange(managements);
}

/// The most strips a build may lay down: the most management layers a slope holds.
constexpr int kMostStrips = 1000;

/// The strips of a build from the top or the bottom, rows repeated until the length is used
/// up; empty when a row has no width or the strips would be too many.
std::vector<DerivedLayer> StripsOfBuild(const std::vector<double>& widths,
                                        const std::vector<std::string>& managements, double length,
                                        bool fromBottom) {
    std::vector<DerivedLayer> strips;
    const int rows = static_cast<int>(widths.size());
    for (double width : widths)
        if (!(width > 0)) return {};
    double remaining = length;
    for (int step = 0; remaining > kZeroBelow; ++step) {
        if (static_cast<int>(strips.size()) == kMostStrips) return {};
        const int row = fromBottom ? rows - 1 - step % rows : step % rows;
        const double width = std::min(widths[row], remaining);
        if (fromBottom) {
            strips.insert(strips.begin(), {remaining, managements[row]});
        } else {
            strips.push_back({length - remaining + width, managements[row]});
        }
        remaining -= width;
    }
    return strips;
}

/// Positions and kinds of the break list from the strip ends; the names stay.
void StoreStripBreaks(CSubObj* slope, const std::vector<DerivedLayer>& strips) {
    const ManBreakList stored = ManBreaksRead(slope);
    ManBreakList list;
    for (int i = 0; i <= static_cast<int>(strips.size()); ++i) {
        const int kind = i == 0                                 ? BREAK_LAYER_START
                         : i == static_cast<int>(strips.size()) ? BREAK_LAYER_END
                                                                : 3;
        list.Append(i == 0 ? 0 : strips[i - 1].end, kind,
                    i < stored.Size() ? stored.names[i] : std::string());
    }
    ManBreaksStore(slope, list);
}

}  // namespace

void ManStripBuildApply(CSubObj* slope, CSubObj* build) {
    if (!slope || !build) return;
    if (AppMessageBox("MB_REPLACING_MANS_WITH_STRIP_BUILD", nullptr, nullptr, 0,
                      MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    CAttr* rows = UnrecordedParam(build, "NUM_MAN_STRIP_BUILD_MANS");
    CAttr* managements = UnrecordedParam(build, "MAN_STRIP_BUILD_MAN_PTR");
    CAttr* widths = UnrecordedParam(build, "MAN_STRIP_WIDTH_IN_SET");
    if (!rows || !managements || !widths) return;
    std::vector<double> rowWidths;
    std::vector<std::string> rowManagements;
    for (int r = 0, n = rows->GetSize(); r < n; ++r) {
        rowManagements.push_back(managements->GetStr(r));
        rowWidths.push_back(Feet(widths, r));
        if (rowManagements.back() == "#ENTRY_NONE") {
            const std::string pointer = TitlesGet("SLOPE_MAN_STRIP_BUILD_PTR");
            AppMessageBox("MB_REPLACING_MANS_WITH_STRIP_BUILD_NONE_ERROR", pointer.c_str(),
                          TitlesGet("#ENTRY_NONE"));
            return;
        }
    }
    const double length = Feet(UnrecordedParam(slope, "SLOPE_HORIZ"), 0);
    const bool fromBottom = ChoiceOrDefault(UnrecordedParam(build, "MAN_STRIP_BUILD_APPLY_DIR_CHOICE")) ==
                            "MAN_STRIP_BUILD_APPLY_DIR_CHOICE_FROM_BOTTOM";
    const std::vector<DerivedLayer> strips = StripsOfBuild(rowWidths, rowManagements, length, fromBottom);
    if (strips.empty() && length > kZeroBelow) {
        AppMessageBox("MB_STRIP_BUILD_REFUSED", std::to_string(kMostStrips).c_str());
        return;
    }
    CEngineUpdateLock lock(slope->CoreEngine());
    PutText(slope, "STRIP_BARRIER_SYSTEM_PTR", "#ENTRY_NONE");
    const double setWidth = Feet(UnrecordedParam(build, "MAN_TOTAL_SET_WIDTH"), 0);
    if (CAttr* sets = UnrecordedParam(build, "MAN_STRIP_BUILD_NUM_SETS_ON_SLOPE"))
        sets->SetFloat(setWidth > 0 ? std::trunc(length / setWidth) : 0, 0, 0, kVariantInterval, nullptr);
    if (strips.empty()) return;
    StoreStripBreaks(slope, strips);
    StoreLayers(slope, strips);
    for (const char* name : {"MAN_HORIZ", "MAN_PTR"})
        if (CAttr* attr = UnrecordedParam(slope, name)) attr->RunInterlockFn();
}

int ManNewUseNamesRefresh(CSubObj* slope, const ManDisplayText& display) {
    CAttr* positions = UnrecordedParam(slope, "MAN_NEW_USE_BREAK");
    CAttr* names = UnrecordedParam(slope, "MAN_NEW_USE_MAN_NAME_HAND_ENTER");
    CAttr* managements = UnrecordedParam(slope, "MAN_PTR");
    if (!positions || !names || !managements || managements->GetCount() == 0) return 0;
    int result = 0;
    for (int i = 0, n = positions->GetCount(); i < n; ++i) {
        std::string above = managements->GetStr(std::min(i > 0 ? i - 1 : 0, managements->GetCount() - 1));
        if (above == names->GetStr(i)) continue;
        if (IsInternal(above)) above = display(Feet(positions, i), i);
        if (above != names->GetStr(i))
            result |= names->SetStr(above.c_str(), i, 0, kVariantInterval, nullptr) > 0;
    }
    return result;
}

namespace {

/// A management layer that no strip covers, from its top to its bottom (feet).
struct PlainLayer {
    double top = 0, bottom = 0;
    std::string management;
};

/// For each break, whether the span below it lies inside a strip.
std::vector<bool> SpansInStrips(const ManBreakList& list) {
    std::vector<bool> inside(list.Size(), false);
    bool filter = false, buffer = false, rotation = false;
    for (int m = 0; m < list.Size(); ++m) {
        const int kinds = list.kinds[m];
        if (kinds & BREAK_FILTER_END) filter = false;
        if (kinds & BREAK_BUFFER_END) buffer = false;
        if (kinds & BREAK_ROTATION_END) rotation = false;
        if (kinds & BREAK_FILTER_START) filter = true;
        if (kinds & BREAK_BUFFER_START) buffer = true;
        if (kinds & BREAK_ROTATION_START) rotation = true;
        inside[m] = filter || buffer || rotation;
    }
    return inside;
}

/// The layers of the list outside its strips, each with the management the layers give it.
std::vector<PlainLayer> PlainLayers(const ManBreakList& list, CSubObj* slope) {
    CAttr* ends = UnrecordedParam(slope, "MAN_HORIZ");
    CAttr* managements = UnrecordedParam(slope, "MAN_PTR");
    const std::vector<bool> inside = SpansInStrips(list);
    std::vector<PlainLayer> layers;
    for (int m = 0; m + 1 < list.Size(); ++m) {
        const double top = list.positions[m], bottom = list.positions[m + 1];
        if (inside[m] || !(bottom > top)) continue;
        const std::string management = ManPtrAtPosition(ends, managements, 0.5 * (top + bottom));
        if (!management.empty() && !IsInternal(management)) layers.push_back({top, bottom, management});
    }
    return layers;
}

/// The management of the plain layer that holds the middle of the span, else of the nearest
/// one (the upper of two as near); empty without plain layers.
std::string PlainManagement(const std::vector<PlainLayer>& plain, double top, double bottom) {
    const double middle = 0.5 * (top + bottom);
    const PlainLayer* nearest = nullptr;
    double distance = DBL_MAX;
    for (const PlainLayer& layer : plain) {
        const double apart = middle < layer.top ? layer.top - middle : middle > layer.bottom ? middle - layer.bottom : 0;
        if (apart < distance) {
            distance = apart;
            nearest = &layer;
        }
    }
    return nearest ? nearest->management : std::string();
}

/// Each break that closes a layer outside the strips names that layer's management as the
/// plain layers give it, never a strip's.
void NamesFromPlainLayers(ManBreakList& list, const std::vector<PlainLayer>& plain) {
    const std::vector<bool> inside = SpansInStrips(list);
    for (int m = 1; m < list.Size(); ++m) {
        if (inside[m - 1]) continue;
        const std::string name = PlainManagement(plain, list.positions[m - 1], list.positions[m]);
        if (!name.empty()) list.names[m] = name;
    }
}

}  // namespace

bool SlopeNamesStripSystem(CSubObj* slope) {
    const std::string text = Text(slope, "STRIP_BARRIER_SYSTEM_PTR");
    return !text.empty() && !StrEqualNoCase(text, "#ENTRY_NONE") && !StrEqualNoCase(text, "#ENTRY_CUSTOM");
}

void ManLayersBuild(CSubObj* slope, const ManDisplayText& display) {
    if (!slope) return;
    CEngineUpdateLock lock(slope->CoreEngine());
    ManNewUseNamesRefresh(slope, display);
    CAttr* ends = UnrecordedParam(slope, "MAN_HORIZ");
    CAttr* slopeLength = UnrecordedParam(slope, "SLOPE_HORIZ");
    if (!ends || !slopeLength) return;
    const double length = Feet(slopeLength, 0);
    ManBreakList list;
    bool broken = false;
    if (UnrecordedParam(slope, "MAN_NEW_USE_BREAK") &&
        UnrecordedParam(slope, "MAN_NEW_USE_BREAK")->GetCount() > 1) {
        list = StoredListInOrder(slope);
        ManBreaksSyncLayers(list, slope, display, broken);
        if (std::fabs(Feet(ends, ends->GetCount() - 1, kVariantCumulative) - length) > kSamePositionFt)
            LayersFromBreakPositions(slope, list);
    } else {
        list.Append(0, BREAK_LAYER_START, ManBreakName(slope, 0, 0, display));
        for (int i = 0; i < ends->GetCount(); ++i)
            if (Feet(ends, i, kVariantCumulative) < kZeroBelow) return;
    }
    ManBreaksRepair(list, slope, display);
    ManBreaksSyncLayers(list, slope, display, broken);
    if (broken) FallBackToPlainLayers(list, slope, display);
    const std::vector<PlainLayer> plain = PlainLayers(list, slope);
    ClearBits(list, slope, kStripBits, display);
    ManBreaksRepair(list, slope, display);
    ClearBits(list, slope, kOtherBits, display);
    ClearBits(list, slope, kBarrierSetBits, display);
    if (SlopeNamesStripSystem(slope)) {
        StripBarrierLayout(list, slope, length, display);
        NamesFromPlainLayers(list, plain);
    }
    ManBreaksRepair(list, slope, display);
    InsertBarrierSets(list, slope, length, display);
    ManFlagsToArrays(list);
    ManBreaksRepair(list, slope, display);
    ManBreaksStore(slope, list);
    StoreLayers(slope, WalkLayers(list, slope));
}
