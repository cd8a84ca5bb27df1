// The sections of a slope: runs of segments that end where runoff leaves the profile (a flow
// path, the slope's outlet) or turns (the end of a rising stretch), each with its length, drop,
// direction and the flow path at its outlet.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// One section: its segments from first to last along the slope (0-based), where its flow enters
/// and leaves, its lengths and the 1-based flow path at its outlet.
struct SlopeSection {
    int first = 0, last = 0;
    int top = 0, bottom = 0;  ///< the segments where flow enters and leaves
    bool frontslope = false;  ///< the last segment rises: flow leaves at the section's top
    double length = 0, vert = 0;
    int flowPathBelow = 0;
};

/// The profile as the section cut reads it, in feet and percent slope.
struct SectionProfile {
    std::vector<double> horiz, vert, steep;
    std::vector<double> flowPaths;  ///< FLOW_PATH_HORIZ, in its order
    double slopeLength = 0;
};

/// The breaks that end sections: the flow paths (a first one at the top left out), the ends of
/// rising stretches, and the slope's outlet, which is always one.
std::vector<double> SectionBreaks(const SectionProfile& profile);
/// The sections that the breaks cut; a break at or above the end of the section before it, or
/// left over once the last segment is used, makes none (outOfOrder tells whether such a break
/// lay more than 0.1 ft from that end).
std::vector<SlopeSection> SectionsCut(const SectionProfile& profile, bool& outOfOrder);

/// FN_SLOPE_INTO_SECTIONS: NUM_SECTIONS sized to the sections and the seven section outputs
/// written; the OR of the changed results.
int FnSlopeIntoSections(CAttr* trigger, CSubObj* slope);
