// Test support of the flow paths: the elements of a stored slope record that give it its
// length, one soil and one management layer over it, topography layers with one segment
// each, and sections; stored values are inputs, so the slope's own functions do not
// rebuild them when the test binds them.
#pragma once
#include <string>
#include <vector>

namespace testenv {

/// One section: its first and last segment along the slope and whether it drains to its top.
struct SectionRow {
    int first, last;
    bool frontslope;
};

inline std::string ProfileRecordRow(const char* tag, const char* name, const std::string& dims,
                                    const std::vector<std::string>& items, const char* unit = nullptr) {
    std::string data;
    for (const std::string& item : items) data += item + " ";
    return std::string("<") + tag + "><Name>" + name + "</Name>" + (dims.empty() ? "" : "<Dims>" + dims + "</Dims>") +
           "<Data>" + data + "</Data>" + (unit ? std::string("<Unit>") + unit + "</Unit>" : std::string()) + "</" +
           tag + ">";
}

inline std::vector<std::string> ProfileNumbers(const std::vector<double>& values) {
    std::vector<std::string> items;
    for (double value : values) items.push_back(std::to_string(value));
    return items;
}

/// A dimension of count rows labelled from 1.
inline std::string ProfileDimension(const char* name, size_t count) {
    std::vector<std::string> labels;
    for (size_t i = 1; i <= count; ++i) labels.push_back("'" + std::to_string(i) + "'");
    return ProfileRecordRow("Int", name, std::to_string(count), labels);
}

/// The profile elements: layer lengths (feet) and steepness (percent), one segment per
/// layer, and the sections given (none: no section parameters).
inline std::string ProfileRecord(const std::vector<double>& lengths, const std::vector<double>& steepness,
                                 const std::vector<SectionRow>& sections = {}) {
    double total = 0;
    for (double length : lengths) total += length;
    std::string record = ProfileRecordRow("Flt", "SLOPE_HORIZ", "", ProfileNumbers({total}), "U_FOOT") +
                         ProfileDimension("SOIL_LAYER", 1) +
                         ProfileRecordRow("Flt", "SOIL_HORIZ", "SOIL_LAYER", ProfileNumbers({total}), "U_FOOT") +
                         ProfileDimension("MAN_LAYER", 1) +
                         ProfileRecordRow("Flt", "MAN_HORIZ", "MAN_LAYER", ProfileNumbers({total}), "U_FOOT") +
                         ProfileDimension("TOPO_LAYER", lengths.size()) +
                         ProfileRecordRow("Flt", "TOPO_HORIZ", "TOPO_LAYER", ProfileNumbers(lengths), "U_FOOT") +
                         ProfileRecordRow("Flt", "TOPO_STEEP", "TOPO_LAYER", ProfileNumbers(steepness), "U_PERCENT_SLOPE");
    if (sections.empty()) return record;
    std::vector<double> sectionLengths, tops, bottoms;
    std::vector<std::string> fronts;
    for (const SectionRow& s : sections) {
        double length = 0;
        for (int i = s.first; i <= s.last; ++i) length += lengths[i];
        sectionLengths.push_back(length);
        tops.push_back(s.frontslope ? s.last : s.first);
        bottoms.push_back(s.frontslope ? s.first : s.last);
        fronts.push_back(s.frontslope ? "Yes" : "No");
    }
    return record + ProfileDimension("SEGMENT", lengths.size()) +
           ProfileRecordRow("Flt", "SEG_HORIZ", "SEGMENT", ProfileNumbers(lengths), "U_FOOT") +
           ProfileDimension("NUM_SECTIONS", sections.size()) +
           ProfileRecordRow("Flt", "SECTION_LENGTH", "NUM_SECTIONS", ProfileNumbers(sectionLengths), "U_FOOT") +
           ProfileRecordRow("Int", "TOP_SEG_IN_SECTION", "NUM_SECTIONS", ProfileNumbers(tops)) +
           ProfileRecordRow("Int", "BOTTOM_SEG_IN_SECTION", "NUM_SECTIONS", ProfileNumbers(bottoms)) +
           ProfileRecordRow("Bol", "FRONTSLOPE_SECTION", "NUM_SECTIONS", fronts);
}

}  // namespace testenv
