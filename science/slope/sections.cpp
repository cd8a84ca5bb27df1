// The cut of a slope profile into sections, and FnSlopeIntoSections, which stores them.
#include "science/slope/sections.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/slope/profile_geometry.h"
#include "science/common/slope_params.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"

namespace {


// Uphill stretches carry a negative steepness. One no steeper than the kZeroBelow tolerance counts
// as level, so rounding noise around zero makes no break in SectionBreaks.
bool Rises(const SectionProfile& profile, int i) {
    return profile.steep[i] < -kZeroBelow;
}

// Gives exactly count values, with 0 where the attribute is null or holds fewer. The profile's
// columns therefore share one length and can be indexed together by segment.
std::vector<double> Column(CAttr* attr, const char* unit, int count) {
    std::vector<double> values(count, 0.0);
    for (int i = 0; i < count && attr && i < attr->GetCount(); ++i)
        values[i] = attr->GetFloat(i, 0, kVariantInterval, unit);
    return values;
}

/// The 1-based number of the first flow path at the position; one past the last when none is.
int FlowPathAt(const std::vector<double>& flowPaths, double position) {
    // The first match wins. With flow paths at 50 and 100 ft, an outlet at 100 gives 2, and one at
    // 75 matches neither and gives 3.
    for (size_t f = 0; f < flowPaths.size(); ++f)
        if (std::fabs(flowPaths[f] - position) <= kSamePositionFt) return static_cast<int>(f) + 1;
    return static_cast<int>(flowPaths.size()) + 1;
}

// Both t and b belong to the section, and bottoms holds the running length down to each segment's
// lower edge, as SectionsCut builds it.
SlopeSection MakeSection(const SectionProfile& profile, const std::vector<double>& bottoms, int t, int b) {
    SlopeSection section;
    section.first = t;
    section.last = b;
    for (int i = t; i <= b; ++i) {
        section.length += profile.horiz[i];
        section.vert += profile.vert[i];
    }
    // The last segment alone decides the direction of the whole section. In a frontslope section
    // the flow runs back towards t, so the entry and exit segments change places.
    section.frontslope = profile.steep[b] < 0;
    section.top = section.frontslope ? b : t;
    section.bottom = section.frontslope ? t : b;
    // A frontslope section empties at the upper edge of its first segment, which is the bottom of
    // the segment before it, or 0 at the top of the slope. With bottoms 30, 60, 80 and 100,
    // segments 2 to 3 empty at 60 as a frontslope and at 100 otherwise.
    const double outlet = section.frontslope ? (t > 0 ? bottoms[t - 1] : 0) : bottoms[b];
    section.flowPathBelow = FlowPathAt(profile.flowPaths, outlet);
    return section;
}

/// An output sized to its dimensions before a run writes it.
void Sized(CAttr* attr) {
    if (attr && attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
}

int WriteInts(CAttr* attr, const std::vector<int>& values) {
    Sized(attr);
    // Integer parameters hold their numbers as floats; booleans take integers.
    const bool numbers = dynamic_cast<CFloat*>(attr) != nullptr;
    // Becomes 1 when a store returns a positive number; zero and negative returns do not count as
    // changes.
    int result = 0;
    for (int i = 0; attr && i < static_cast<int>(values.size()); ++i)
        result |= (numbers ? attr->SetFloat(values[i], i, 0, kVariantInterval, nullptr)
                           : CAttr::SetIntAt(attr, values[i], i, 0)) > 0;
    return result;
}

int WriteFeet(CAttr* attr, const std::vector<double>& values) {
    auto* floats = dynamic_cast<CFloat*>(attr);
    // An attribute that is null or no float parameter is left untouched, and so is its size when
    // there is nothing to write.
    if (!floats || values.empty()) return 0;
    Sized(attr);
    return floats->SetFloats(values.data(), static_cast<int>(values.size()), 0, kVariantInterval, kLengthUnit) > 0;
}

/// Sizes NUM_SECTIONS (labelled from 1) and sizes the outputs it dimensions with it.
int SizeSections(CSubObj* slope, CAttr* numSections, int count) {
    if (!numSections) return 0;
    int result = 0;
    {
        // The lock covers only the resize and is released before the labels are written below. The
        // labels are renewed even when the count stays the same.
        CEngineUpdateLock lock(slope->CoreEngine());
        if (numSections->GetSize() != count) {
            numSections->SetDimSize(count);
            result = 1;
        }
    }
    FnIndexFromOne(numSections);
    return result;
}

}  // namespace

std::vector<double> SectionBreaks(const SectionProfile& profile) {
    std::vector<double> breaks = profile.flowPaths;
    // A flow path at the very top would end a section with no segments in it.
    if (!breaks.empty() && std::fabs(breaks.front()) <= kSamePositionFt) breaks.erase(breaks.begin());
    const int n = static_cast<int>(profile.horiz.size());
    double top = 0;
    for (int i = 0; i < n; ++i) {
        // Here top is still the upper edge of segment i, because its length is added only at the
        // end of the pass. Runoff from the rise above and the fall below parts at this edge.
        if (i > 0 && Rises(profile, i - 1) && !Rises(profile, i)) {
            // Inserting before the first break beyond top keeps ascending breaks ascending.
            // Segments of 40 ft rising and 60 ft falling with a flow path at 100 give 40, 100. A
            // flow path already at 40 stays as well, and SectionsCut passes over the repeat.
            const auto beyond = std::find_if(breaks.begin(), breaks.end(), [top](double b) { return b > top; });
            breaks.insert(beyond, top);
        }
        top += profile.horiz[i];
    }
    if (n > 0 && Rises(profile, n - 1)) breaks.push_back(profile.slopeLength);
    // The slope's end is added unless the last break already reaches it within the tolerance, so
    // the list is never empty.
    if (breaks.empty() || breaks.back() < profile.slopeLength - kSamePositionFt) breaks.push_back(profile.slopeLength);
    return breaks;
}

std::vector<SlopeSection> SectionsCut(const SectionProfile& profile, bool& outOfOrder) {
    outOfOrder = false;
    const int n = static_cast<int>(profile.horiz.size());
    std::vector<double> bottoms(n);
    for (int i = 0; i < n; ++i) bottoms[i] = (i > 0 ? bottoms[i - 1] : 0) + profile.horiz[i];
    std::vector<SlopeSection> sections;
    int t = 0;
    double end = 0;
    for (const double position : SectionBreaks(profile)) {
        // A repeat of the previous end is passed over silently; a break further off than the
        // tolerance sets outOfOrder, which makes the caller show its message.
        if (t >= n || position <= end + kSamePositionFt) {
            if (std::fabs(position - end) > kSamePositionFt) outOfOrder = true;
            continue;
        }
        // A break that meets no segment bottom takes all the remaining segments. With bottoms at
        // 40 and 100, a break at 70 gives one section of both segments.
        int b = n - 1;
        for (int j = t; j < n; ++j)
            if (std::fabs(bottoms[j] - position) <= kSamePositionFt) {
                b = j;
                break;
            }
        sections.push_back(MakeSection(profile, bottoms, t, b));
        t = b + 1;
        // The end is the bottom of the last segment used, not the break itself, so later breaks
        // are measured against what was really cut.
        end = bottoms[b];
    }
    // With segments but no usable break, as when the slope length is 0 and the only break is 0,
    // the whole profile is one section.
    if (sections.empty() && n > 0) sections.push_back(MakeSection(profile, bottoms, 0, n - 1));
    return sections;
}

int FnSlopeIntoSections(CAttr*, CSubObj* slope) {
    CAttr* numSections = FnOutput("NUM_SECTIONS");
    CAttr* topSeg = FnOutput("TOP_SEG_IN_SECTION");
    CAttr* bottomSeg = FnOutput("BOTTOM_SEG_IN_SECTION");
    CAttr* isBottom = FnOutput("SEG_IS_SECTION_BOTTOM");
    CAttr* lengthOut = FnOutput("SECTION_LENGTH");
    CAttr* vertOut = FnOutput("SECTION_VERT");
    CAttr* frontslope = FnOutput("FRONTSLOPE_SECTION");
    CAttr* flowPathBelow = FnOutput("NUM_FLOW_PATH_BELOW_SECTION");
    if (!slope) return -1;
    CAttr* segHoriz = GetParam("SEG_HORIZ", slope);
    // The flow paths are read through the segments, which the segment build makes from them:
    // a change of the paths reaches this function only after the build has run.
    CAttr* flowPaths = UnrecordedParam(slope, "FLOW_PATH_HORIZ");
    const int n = segHoriz ? segHoriz->GetCount() : 0;
    SectionProfile profile;
    profile.horiz = Column(segHoriz, kLengthUnit, n);
    profile.vert = Column(GetParam("SEG_VERT", slope), kLengthUnit, n);
    profile.steep = Column(GetParam("SEG_STEEP", slope), kPercentSlopeUnit, n);
    profile.flowPaths = Column(flowPaths, kLengthUnit, flowPaths ? flowPaths->GetCount() : 0);
    CAttr* slopeHoriz = GetParam("SLOPE_HORIZ", slope);
    profile.slopeLength = slopeHoriz ? slopeHoriz->GetFloat(0, 0, kVariantInterval, kLengthUnit) : 0;
    // Without segments the outputs keep their sizes and values, and no change is reported.
    if (n == 0) return 0;

    bool outOfOrder = false;
    const std::vector<SlopeSection> sections = SectionsCut(profile, outOfOrder);
    if (outOfOrder)
        AppMessageBox("MB_SECTION_BREAKS_DROPPED", CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    // The section count must be set before the writes below, which bring each output to the size
    // of its dimensions.
    int result = SizeSections(slope, numSections, static_cast<int>(sections.size()));
    // The bottom marks have one entry per segment; the other lists have one per section.
    std::vector<int> tops, bottoms, fronts, below, bottomMarks(n, 0);
    std::vector<double> lengths, verts;
    for (const SlopeSection& section : sections) {
        tops.push_back(section.top);
        bottoms.push_back(section.bottom);
        fronts.push_back(section.frontslope ? 1 : 0);
        below.push_back(section.flowPathBelow);
        lengths.push_back(section.length);
        verts.push_back(section.vert);
        bottomMarks[section.bottom] = 1;
    }
    result |= WriteInts(topSeg, tops);
    result |= WriteInts(bottomSeg, bottoms);
    result |= WriteInts(isBottom, bottomMarks);
    result |= WriteFeet(lengthOut, lengths);
    result |= WriteFeet(vertOut, verts);
    result |= WriteInts(frontslope, fronts);
    result |= WriteInts(flowPathBelow, below);
    return result;
}
