// Where each segment of a profile lies along its section or network of segments, and the index
// tables of the daily segment arrays.
#include "science/erosion/positions.h"
#include "science/common/weighted_day_mean.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/common/day_columns.h"
#include "science/slope/flow_paths.h"
#include "science/common/input_segs.h"
#include "science/slope/profile_geometry.h"
#include "science/slope/segment_edits.h"
#include "science/common/slope_params.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"

namespace {

/// The input numbers of the table, row by row, over the slots NUM_INPUT_SEGS gives; -1 for an
/// empty slot or one whose portion is not above kZeroBelow when portions are asked for, and for a
/// number beyond the segments, which is reported once.
std::vector<std::vector<int>> InputRows(CSubObj* slope, int segments, bool needPortion) {
    CAttr* numbers = GetParam("SEG_INPUT_SEG_NUM", slope);
    CAttr* portions = needPortion ? GetParam("SEG_INPUT_SEG_PORTION", slope) : nullptr;
    // Limited to the width of the table, since NUM_INPUT_SEGS could ask for more columns than it
    // holds.
    const int slots = numbers ? std::min(GetParamSize("NUM_INPUT_SEGS", slope), numbers->Dims().GetSize(1)) : 0;
    const int rows = numbers ? std::min(segments, numbers->Dims().GetSize(0)) : 0;
    // Holds one row per segment even when the table is shorter, so callers can index it by any
    // segment; the rows not covered are empty.
    std::vector<std::vector<int>> table(segments);
    bool beyond = false;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < slots; ++j) {
            const double number = numbers->GetFloat(i, j, kVariantInterval, nullptr);
            // When portions are asked for but their table is missing, every slot counts as empty.
            const bool used = number >= 0 && (!needPortion || (portions && portions->GetFloat(i, j, kVariantInterval,
                                                                                              "U_FRACTION") > kZeroBelow));
            beyond |= used && number >= segments;
            // An unusable slot is kept as -1 and not dropped, so callers must test for a negative
            // number before using it as an index.
            table[i].push_back(used && number < segments ? static_cast<int>(number) : -1);
        }
    if (beyond)
        AppMessageBox("MB_SEG_INPUT_BEYOND_SEGMENTS", CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    return table;
}

/// The lengths one run writes, segment by segment, in feet.
struct Positions {
    std::vector<double> toTop, toBottom, bottomLength, bottomVert, section;
    // Everything starts at 0, which is what a segment outside all sections keeps. The section
    // numbers are held as doubles so that they can go through the same writer as the lengths; the
    // network walk does not fill them.
    explicit Positions(int n) : toTop(n, 0.0), toBottom(n, 0.0), bottomLength(n, 0.0), bottomVert(n, 0.0), section(n, 0.0) {}
};

/// Each section walked from its top segment down, in decreasing index on a frontslope section.
void BySections(CSubObj* slope, const std::vector<double>& horiz, const std::vector<double>& vert, Positions& out) {
    CAttr* tops = GetParam("TOP_SEG_IN_SECTION", slope);
    CAttr* bottoms = GetParam("BOTTOM_SEG_IN_SECTION", slope);
    CAttr* fronts = GetParam("FRONTSLOPE_SECTION", slope);
    CAttr* lengths = GetParam("SECTION_LENGTH", slope);
    CAttr* drops = GetParam("SECTION_VERT", slope);
    const int segments = static_cast<int>(horiz.size());
    for (int k = 0, n = tops ? tops->GetCount() : 0; k < n; ++k) {
        const int first = WholeNumberAt(tops, k), last = WholeNumberAt(bottoms, k);
        // The direction comes from the flag and the number of steps from the distance between the
        // two ends, so both must agree. A frontslope section with top 4 and bottom 2 is walked as
        // 4, 3, 2.
        const int step = fronts && k < fronts->GetCount() && fronts->GetInt(k, 0) == 1 ? -1 : 1;
        const double length = ValueAt(lengths, k, kLengthUnit, 0), drop = ValueAt(drops, k, kLengthUnit, 0);
        double h = 0, v = 0;
        for (int c = 0, count = std::abs(last - first) + 1, s = first; c < count; ++c, s += step) {
            // Indexes move one way, so the section is given up at the first one outside the
            // profile.
            if (s < 0 || s >= segments) break;
            // Stored before the segment's own length is added, and toBottom after it. In a 100 ft
            // section of 30 ft and 70 ft segments, the tops lie at 0 and 30, the bottoms at 30 and
            // 100, and the lengths below at 70 and 0.
            out.toTop[s] = h;
            h += horiz[s];
            out.toBottom[s] = h;
            out.section[s] = k;
            // Measured from the section's stated length and not from the sum of its segments, and
            // likewise the drop below.
            out.bottomLength[s] = length - h;
            v += vert[s];
            out.bottomVert[s] = drop - v;
        }
    }
}

/// The network of input segments: the lengths below each segment along its receivers, and
/// above it through its inputs. A loop of receivers is reported and each walk stops where it
/// closes.
void ByNetwork(CSubObj* slope, const std::vector<double>& horiz, const std::vector<double>& vert, Positions& out) {
    const int segments = static_cast<int>(horiz.size());
    // The input table says who drains into a segment; this turns it around to say where a segment
    // drains. A segment has one receiver here, so if several list it as input, the one with the
    // highest index stays.
    std::vector<int> receiver(segments, -1);
    const std::vector<std::vector<int>> inputs = InputRows(slope, segments, true);
    for (int i = 0; i < segments; ++i)
        for (int input : inputs[i])
            if (input >= 0) receiver[input] = i;
    bool loop = false;
    for (int s = 0; s < segments; ++s) {
        double h = 0, v = 0;
        int steps = 0;
        // Starts at the receiver because the distance runs from the segment's own bottom. In a
        // chain 0 to 1 to 2 with lengths 50, 40 and 30 ft, segment 0 gets 70, segment 1 gets 30
        // and segment 2 gets 0.
        for (int r = receiver[s]; r >= 0; r = receiver[r], ++steps) {
            // Without a loop a chain has at most segments - 1 receivers, so reaching this count
            // proves that one was visited twice. Without the limit the walk would never end.
            if (steps == segments) {
                loop = true;
                break;
            }
            h += horiz[r];
            v += vert[r];
        }
        out.bottomLength[s] = h;
        out.bottomVert[s] = v;
    }
    if (loop)
        AppMessageBox("MB_SEG_INPUT_LOOP", CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    const CInputSegs aggregate(slope);
    for (int s = 0; s < segments; ++s) {
        // toBottom is read while it is being filled, so the order of the segments matters: inputs
        // with a lower index are finished, while one with a higher index would still show its
        // starting 0.
        out.toTop[s] = aggregate.Aggregate(s, out.toBottom.data(), segments, InputSegMode::Sum);
        out.toBottom[s] = out.toTop[s] + horiz[s];
    }
}

// Returns 0 when the output is not available, so callers can OR the results without testing each
// one.
int StoreLengths(const char* name, const std::vector<double>& values, const char* unit = kLengthUnit) {
    CAttr* output = SizedOutput(name);
    return output ? WriteValues(output, values, unit) : 0;
}

}  // namespace

// Picks one of two ways to fill the same Positions: receivers and inputs for a slope by segments,
// sections walked from the top for the other three approaches. Any further approach returns 0
// before a length is read or written.
int FnSegLengthToBottom(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    const std::string approach = ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope));
    const bool network = approach == "SLOPE_APPROACH_BY_SEGMENT";
    if (!network && approach != "SLOPE_APPROACH_BY_CELL" && approach != "SLOPE_APPROACH_LINEAR_PIECE_BASED" &&
        approach != "SLOPE_APPROACH_LINEAR_SEGMENT_BASED")
        return 0;
    const std::vector<double> horiz = AttrSeries(GetParam("SEG_HORIZ", slope), kLengthUnit);
    const std::vector<double> vert = AttrSeries(GetParam("SEG_VERT", slope), kLengthUnit);
    // The walks take their size from horiz and index vert with it, so lists of different length
    // cannot be used.
    if (vert.size() != horiz.size()) return 0;
    Positions out(static_cast<int>(horiz.size()));
    if (network)
        ByNetwork(slope, horiz, vert, out);
    else
        BySections(slope, horiz, vert, out);
    // Joined by bitwise OR so that all four outputs are written whatever the earlier ones return.
    int result = StoreLengths("SEG_LENGTH_TO_TOP", out.toTop) | StoreLengths("SEG_LENGTH_TO_BOTTOM", out.toBottom) |
                 StoreLengths("SEG_BOTTOM_LENGTH_TO_SECTION_BOTTOM", out.bottomLength) |
                 StoreLengths("SEG_BOTTOM_VERT_TO_SECTION_BOTTOM", out.bottomVert);
    // Only the walk by sections knows a section number, so the network leaves SEG_SECTION alone.
    if (network) return result;
    return result | StoreLengths("SEG_SECTION", out.section, nullptr);
}

int FnSegVertDistCentroidToSectionBottom(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    CAttr* output = SizedOutput("SEG_VERT_DIST_CENTROID_TO_SECTION_BOTTOM");
    if (!output) return 0;
    const int days = GetParamSize("DAY_IN_SIM", slope);
    CAttr* weights = GetParam("SIM_DAY_EI", slope);
    CAttr* centroids = GetParam("SEG_SIM_DAY_CENTROID_VAL", slope);
    const std::vector<double> below = AttrSeries(GetParam("SEG_BOTTOM_VERT_TO_SECTION_BOTTOM", slope), kLengthUnit);
    const std::vector<double> toBottom = AttrSeries(GetParam("SEG_LENGTH_TO_BOTTOM", slope), kLengthUnit);
    const std::vector<double> horiz = AttrSeries(GetParam("SEG_HORIZ", slope), kLengthUnit);
    const std::vector<double> vert = AttrSeries(GetParam("SEG_VERT", slope), kLengthUnit);
    // The shortest of the lists bounds the loop, which keeps every index below in range.
    const int segments = std::min({output->GetCount(), static_cast<int>(below.size()), static_cast<int>(toBottom.size()),
                                   static_cast<int>(horiz.size()), static_cast<int>(vert.size())});
    const std::vector<double> shares = DayColumn(weights, 0, days, "U_FRACTION");
    std::vector<double> heights(segments);
    for (int i = 0; i < segments; ++i) {
        // A segment without length, or without a day that has a centroid (a profile by cells
        // has none), has its centroid at its bottom.
        heights[i] = below[i];
        // Also protects the division by the segment's length in the interpolation.
        if (!(horiz[i] > kZeroBelow) || days <= 0) continue;
        const double centroid = WeightedDayMean(shares, DayColumn(centroids, i, days, kLengthUnit, kNoValueFloat));
        // The height is interpolated along the segment's straight slope. A 50 ft segment ending at
        // 150 ft with a drop of 5 ft and its centroid at 130 ft adds 20 / 50 * 5 = 2 ft to the
        // height of its bottom.
        if (centroid != kNoValueFloat) heights[i] += (toBottom[i] - centroid) / horiz[i] * vert[i];
    }
    return WriteValues(output, heights, kLengthUnit);
}

int FnSegBySimDay(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    CAttr* output = SizedOutput("SIM_DAY_BY_SEG");
    if (!output) return 0;
    GetParam("DAY_IN_SIM", slope);
    GetParam("SEGMENT", slope);
    // Sizes come from the output's own dimensions, so the values match the array they are written
    // to.
    const int days = output->Dims().GetSize(0), segments = output->Dims().GetSize(1);
    std::vector<double> rows(static_cast<std::size_t>(days) * std::max(segments, 0));
    // Numbers the elements in sequence from 0: 3 days and 2 segments give 0 to 5.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<double>(i);
    return WriteValues(output, rows, nullptr);
}

// Gives the length above segment n without its own. A null slope, a negative n or one past the
// last segment gives 0.
double SegUpslopeLength(CSubObj* slope, int n) {
    if (!slope || n < 0) return 0;
    const std::vector<double> horiz = AttrSeries(GetParam("SEG_HORIZ", slope), kLengthUnit);
    const int segments = static_cast<int>(horiz.size());
    if (n >= segments) return 0;
    // Inputs lie above their segment, so one pass down the profile gives every upslope length.
    const std::vector<std::vector<int>> inputs = InputRows(slope, segments, false);
    std::vector<double> upslope(segments, 0.0);
    // Stops at n because nothing below it can add to its length. With lengths 50 and 40 ft in a
    // chain 0 to 1 to 2, segment 1 gets 50 and segment 2 gets 40 + 50 = 90.
    for (int i = 0; i <= n; ++i)
        for (int m : inputs[i])
            if (m >= 0 && m < i) upslope[i] += horiz[m] + upslope[m];
    return upslope[n];
}

