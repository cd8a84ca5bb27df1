/*
 * Works out once, at the first question after the inputs are listed, which segments need
 * computing. The listing calls only record attributes; Moved and All trigger Decide, which asks
 * the running function what moved and keeps the answer until another input is listed. When nothing
 * is listed, no function is running or something unlisted moved, every segment counts as moved.
 */
#include "science/common/moved_segments.h"

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"

MovedSegments& MovedSegments::Daily(CAttr* input) { return List(input, Reading::Daily); }
MovedSegments& MovedSegments::PerSegment(CAttr* input) { return List(input, Reading::PerSegment); }
MovedSegments& MovedSegments::Positions(CAttr* input) { return List(input, Reading::Positions); }
MovedSegments& MovedSegments::Trigger(CAttr* input) { return List(input, Reading::Trigger); }

MovedSegments& MovedSegments::List(CAttr* input, Reading reading) {
    // A null input is left out, so a move of it cannot be noticed here.
    if (input) m_listed.push_back({input, reading});
    m_decided = false;
    return *this;
}

bool MovedSegments::Moved(int segment) {
    if (!m_decided) Decide();
    return m_all || segment < 0 || segment >= m_segments || m_moved[segment];
}

bool MovedSegments::All() {
    if (!m_decided) Decide();
    return m_all;
}

void MovedSegments::Decide() {
    m_decided = true;
    m_all = true;
    if (m_listed.empty() || m_segments <= 0) return;
    CFn* fn = m_listed.front().attr->CoreCurrentFn();
    if (!fn) return;
    std::vector<CAttr*> listed;
    for (const Listed& input : m_listed) listed.push_back(input.attr);
    if (fn->InputsMovedBesides(listed)) return;
    m_all = false;
    m_moved.assign(m_segments, 0);
    for (const Listed& input : m_listed) {
        if (input.reading == Reading::Trigger) continue;
        const int days = input.reading == Reading::Daily ? input.attr->Dims().GetSize(0) : 1;
        for (int s = 0; s < m_segments; ++s) {
            if (m_moved[s]) continue;
            // Daily entries lie segment after segment: with 365 days, segment 2 covers 730 up to
            // but not including 1095. With one entry per segment it covers only entry 2, and read
            // as positions 0 to 2.
            const int first = input.reading == Reading::Positions ? 0 : s * days;
            const int end = (s + 1) * days;
            if (fn->InputMovedIn(input.attr, first, end)) m_moved[s] = 1;
        }
    }
}
