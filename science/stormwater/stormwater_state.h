// What the stormwater module remembers for the whole run: the asked flags of the designer and
// reviewer entries of the review histories, shared by every checklist.
#pragma once
#include <vector>

class StormwaterState {
public:
    static StormwaterState& Get();
    /// The asked flags of one side of the review history: designer entries, or reviewer ones.
    std::vector<int>& AskedFlags(bool reviewer) { return reviewer ? m_reviewerAsked : m_designerAsked; }
    /// Back to the start of the program; the framework's process reset runs it.
    void Reset() {
        m_designerAsked = {0};
        m_reviewerAsked = {0};
    }

private:
    std::vector<int> m_designerAsked{0};
    std::vector<int> m_reviewerAsked{0};
};
