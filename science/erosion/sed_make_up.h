// What the sediment classes of a slope's daily loads are made of, shared by the class masses
// and the daily fractions: by segment each class keeps the native make-up of the segment where
// it was detached, by bin the make-up tracked with each day's load.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "science/common/particles.h"

class CAttr;
class CSubObj;

/// The four particle types: clay, silt, sand and organic matter.
inline constexpr int kSedPartTypes = 4;

/// The reporting size class (0 clay .. 4 large aggregate) of sediment class j under the
/// approach in force: j mod 5 by segment, the bin grouping by bin; -1 (no class) for any other
/// approach text.
int SedClassReportGroup(const std::string& approach, int j);

/// The make-up of a slope's sediment classes for one run, its inputs read once.
class CSedClassMakeUp {
public:
    /// Reads the native make-up of every segment and finds the tracked one (the segments'
    /// daily classes, or the four parameters named); all eight are recorded as inputs of the
    /// running function.
    CSedClassMakeUp(CSubObj* slope, const std::string& approach, const char* const* trackedNames = nullptr);
    /// Whether the make-up is tracked with the loads (by bin) rather than fixed for each class.
    bool Tracked() const { return m_kind == Kind::Bin; }
    /// The fixed fraction of type t in class j: class j mod 5 of segment j div 5 by segment (0
    /// beyond the segments), 0 with any other untracked approach.
    double Fixed(int t, int j) const {
        return m_kind == Kind::Segment && j >= 0 && j / kSedClassCount < m_segments ? m_native[t][j] : 0;
    }
    /// The tracked clay, silt, sand and organic-matter fractions of column j over count rows
    /// from firstRow, the no value taken as 0.
    void Columns(int j, int firstRow, int count, std::array<std::vector<double>, kSedPartTypes>& out) const;

private:
    enum class Kind { Segment, Bin, None } m_kind = Kind::None;
    int m_segments = 0;
    /// By segment: type t of native class c of segment s at [t][c + 5 s].
    std::array<std::vector<double>, kSedPartTypes> m_native;
    std::array<CAttr*, kSedPartTypes> m_tracked{};
};
