// The segments a run of a segment-daily function computes again: after an edit, the running
// function's last run tells which segments' inputs moved, and the others keep their outputs.
#pragma once
#include <vector>

class CAttr;

/// Which segments the running function must compute: every one, unless the function keeps its
/// last run, that run is on record and, of all it read, only listed per-segment inputs moved;
/// then the segments where a listed input moved. Listing an input promises that a segment's
/// outputs follow from the segment's own values of it (as the listing says which those are)
/// and from inputs that are not listed; an input not listed that moved makes every segment move.
/// The outputs of a segment that did not move must be left as they are.
class MovedSegments {
public:
    explicit MovedSegments(int segments) : m_segments(segments) {}
    /// A series by day (first index) and segment (second index): a segment's values are its
    /// column.
    MovedSegments& Daily(CAttr* input);
    /// A value per segment (first index).
    MovedSegments& PerSegment(CAttr* input);
    /// A value per segment read as positions (the cumulative reading): a segment reads the
    /// entries from the first to its own.
    MovedSegments& Positions(CAttr* input);
    /// An input read only so that a change of it runs the function again, its values not used:
    /// it moves no segment.
    MovedSegments& Trigger(CAttr* input);
    /// Whether the segment must be computed (a segment outside the count must).
    bool Moved(int segment);
    /// Whether every segment must be computed.
    bool All();

private:
    enum class Reading { Daily, PerSegment, Positions, Trigger };
    struct Listed {
        CAttr* attr;
        Reading reading;
    };
    MovedSegments& List(CAttr* input, Reading reading);
    void Decide();

    int m_segments;
    std::vector<Listed> m_listed;
    bool m_decided = false;
    bool m_all = true;
    std::vector<char> m_moved;
};
