// The process-wide state of the indices: the soils already reported for having no Caribbean
// soil group in this program run, and the plans' relative-area history (the share entries
// edited last, shared by every plan).
#pragma once
#include <array>
#include <set>
#include <string>

class IndicesState {
public:
    /// Entry numbers (from 1; 0 empty) of the shares edited last, the oldest first.
    using AreaHistory = std::array<int, 5>;

    static IndicesState& Get();
    /// True the first time a soil file name is met; it is remembered for the rest of the run.
    bool FirstReportOfSoil(const std::string& fileName) { return m_reportedSoils.insert(fileName).second; }
    AreaHistory& RelativeAreaHistory() { return m_areaHistory; }
    /// Back to the start of the program; the framework's process reset runs it.
    void Reset() {
        m_reportedSoils.clear();
        m_areaHistory.fill(0);
    }

private:
    std::set<std::string> m_reportedSoils;
    AreaHistory m_areaHistory{};
};
