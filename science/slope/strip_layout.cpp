// The strips of a strip/barrier system placed into a management break list.
#include "science/slope/strip_layout.h"

#include <algorithm>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "science/common/slope_params.h"

namespace {

// A parameter the system lacks reads as 0: a missing count places no buffer or rotational strips.
double Number(CSubObj* system, const char* name, const char* unit) {
    CAttr* attr = UnrecordedParam(system, name);
    return attr ? attr->GetFloat(0, 0, kVariantInterval, unit) : 0;
}

bool Flag(CSubObj* system, const char* name) {
    CAttr* attr = UnrecordedParam(system, name);
    return attr && attr->GetInt(0, 0) != 0;
}

std::string Choice(CSubObj* system, const char* name) {
    return ChoiceOrDefault(UnrecordedParam(system, name));
}

// A relative width is a fraction of the slope length, so 0.1 on a 200 ft slope gives 20 ft; an
// absolute width does not depend on the slope.
double StripWidth(CSubObj* system, double slopeLength) {
    if (Choice(system, "STRIP_BARRIER_SPEC_WIDTH") == "STRIP_BARRIER_SPEC_WIDTH_REL")
        return Number(system, "STRIP_BARRIER_WIDTH_REL", "U_FRACTION") * slopeLength;
    return Number(system, "STRIP_BARRIER_WIDTH_ABS", "U_FOOT");
}

/// Buffer strips: as many as fit (with one more at the bottom for water quality), spread with
/// equal gaps; a bottom strip runs to the slope end.
void BufferStrips(ManBreakList& list, CSubObj* slope, CSubObj* system, double length,
                  const ManDisplayText& display) {
    const double width = StripWidth(system, length);
    const bool atBottom = Flag(system, "STRIP_BARRIER_AT_BOTTOM");
    int strips = static_cast<int>(Number(system, "NUM_STRIPS_BARRIERS", nullptr));
    // The extra width for water quality counts only toward the space needed. It adds no strip; the
    // last strip takes it up when it is stretched to the slope end.
    int widths = strips + (atBottom && Flag(system, "STRIP_BARRIER_FOR_WQ") ? 1 : 0);
    // Strips are dropped one at a time until the rest fit, and the extra width is kept throughout.
    // If not even one strip fits beside it, none is placed.
    while (widths * width > length && strips > 0) {
        --widths;
        --strips;
    }
    if (strips < 1) return;
    // A bottom strip leaves one gap above each strip, otherwise there is also a gap below the
    // last. With 150 ft, four 20 ft strips and the extra width, five widths take 100 ft and the
    // gap is 50 / 4 = 12.5 ft.
    const double gap = (length - widths * width) / (atBottom ? strips : strips + 1);
    double end = 0;
    for (int i = 0; i < strips; ++i) {
        const double start = end + gap;
        end = start + width;
        // In that example the last strip starts at 110 ft and would end at 130; this takes it to
        // 150, which makes it 40 ft wide.
        if (atBottom && i == strips - 1) end = std::max(length, end);
        ManBreakSpanInsert(list, BREAK_BUFFER_START, BREAK_BUFFER_END, slope, start, end, length, i, display);
    }
}

void RotationalStrips(ManBreakList& list, CSubObj* slope, CSubObj* system, double length,
                      const ManDisplayText& display) {
    const int strips = static_cast<int>(Number(system, "NUM_STRIPS_BARRIERS", nullptr));
    // Each strip's end is computed by the same expression as the next strip's start, so neighbours
    // meet without a gap or overlap. A count of 0 skips the loop and with it the division.
    for (int i = 0; i < strips; ++i)
        ManBreakSpanInsert(list, BREAK_ROTATION_START, BREAK_ROTATION_END, slope, i * length / strips,
                           (i + 1) * length / strips, length, i, display);
}

}  // namespace

void StripBarrierLayout(ManBreakList& list, CSubObj* slope, double slopeLength,
                        const ManDisplayText& display) {
    CAttr* pointer = UnrecordedParam(slope, "STRIP_BARRIER_SYSTEM_PTR");
    CSubObj* system = pointer ? pointer->GetObj(0) : nullptr;
    if (!system) return;
    // The type picks one layout. A filter strip is measured up from the slope end and carries the
    // index -1, while buffer and rotational strips are numbered from 0 down the slope.
    const std::string type = Choice(system, "STRIP_BARRIER_TYPE");
    if (type == "STRIP_BARRIER_TYPE_FILTER")
        ManBreakSpanInsert(list, BREAK_FILTER_START, BREAK_FILTER_END, slope,
                           slopeLength - StripWidth(system, slopeLength), slopeLength, slopeLength, -1,
                           display);
    else if (type == "STRIP_BARRIER_TYPE_BUFFER")
        BufferStrips(list, slope, system, slopeLength, display);
    else if (type == "STRIP_BARRIER_TYPE_ROT")
        RotationalStrips(list, slope, system, slopeLength, display);
}
