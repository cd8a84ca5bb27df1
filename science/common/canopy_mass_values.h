// The canopy-mass values of the vegetations of one residue run, kept in the run's work record
// so that each is read once.
#pragma once
#include <utility>
#include <vector>

class CSubObj;

/// The canopy-mass values of the vegetations of one residue run, each read once: the values
/// are outputs of the vegetation's own functions, which a look-up from within the running
/// calculation runs again every time.
class CCanopyMassValues {
public:
    /// What the standing-canopy relation reads of a vegetation, covers in percent, masses in
    /// lb/ac.
    struct Values {
        bool usable = false;  ///< senescence values and a forced residue canopy
        double senesMaxCanopy = 0, senesMaxMass = 0, overallMaxCanopy = 0, overallMaxMass = 0;
        double minCanopy = 0;                ///< VEG_SENESCE_MIN_CANOPY
        std::vector<double> c0, b0, c1, b1;  ///< by period; the no value read as 0
        std::vector<double> startingDays;
    };
    /// The values kept for the vegetation read as a perennial or not; null before Keep.
    const Values* Known(const CSubObj* vegetation, bool perennial) const {
        for (const Entry& entry : m_entries)
            if (entry.vegetation == vegetation && entry.perennial == perennial) return &entry.values;
        return nullptr;
    }
    /// Keeps the values read of the vegetation; the kept copy.
    const Values& Keep(const CSubObj* vegetation, bool perennial, Values values) {
        m_entries.push_back({vegetation, perennial, std::move(values)});
        return m_entries.back().values;
    }

private:
    struct Entry {
        const CSubObj* vegetation;
        bool perennial;
        Values values;
    };
    std::vector<Entry> m_entries;
};
