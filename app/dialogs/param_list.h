// A parameter list as a sorted list box holds it: lines that show titles, each with the catalog
// name of its parameter at the same index; and its filling with an object type's parameters
// that the active access profile lets through.
#pragma once
#include <string>
#include <vector>

class CParamList {
public:
    struct Line {
        std::string text;
        std::string name;
    };
    /// Inserts a line where a sorted list box puts it (ASCII case ignored, after equal lines).
    void Add(const std::string& text, const std::string& name);
    void Clear() { m_lines.clear(); }
    /// The name of line i; "" at or past the end.
    std::string GetParam(int i) const;
    const std::vector<Line>& Lines() const { return m_lines; }
    int Count() const { return static_cast<int>(m_lines.size()); }

private:
    std::vector<Line> m_lines;
};

/// Fills the list with the parameters of the object type that the active profile's
/// parameter search passes with flags (0x20 added: only titled ones); each line the title,
/// " [ d1 , d2 ]" unless both dimensions are "1", and "  (name)". A null list does nothing.
void FillAccessParamList(CParamList* list, const char* objectType, int flags);
