// The process-wide state of the indices: the soils already reported for having no Caribbean
// soil group in this program run.
#pragma once
#include <set>
#include <string>

class IndicesState {
public:
    static IndicesState& Get();
    /// True the first time a soil file name is met; it is remembered for the rest of the run.
    bool FirstReportOfSoil(const std::string& fileName) { return m_reportedSoils.insert(fileName).second; }
    /// Back to the start of the program; the framework's process reset runs it.
    void Reset() { m_reportedSoils.clear(); }

private:
    std::set<std::string> m_reportedSoils;
};
