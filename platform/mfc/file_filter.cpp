// The filter converter between filter strings and a file dialog's name filters.
#include "platform/mfc/file_filter.h"

// Splits a '|'-separated filter string into description and pattern pairs, turns each pair into
// display text, and finds a chosen text's position again. NameFilterIndex rebuilds its list
// through NameFilters, and so through ParseFileFilter and NameFilterText, which means a choice is
// found only when spelled exactly as those produce it. WithDefaultExtension stands apart and works
// on a path alone.
std::vector<RFileFilter> ParseFileFilter(const std::string& filter) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < filter.size()) {
        size_t bar = filter.find('|', start);
        if (bar == std::string::npos) bar = filter.size();
        if (bar == start) break;  // "||" ends the list
        fields.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<RFileFilter> pairs;
    // Testing i + 1 keeps the second read inside the list: three fields give one pair and the
    // third is left out.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) pairs.push_back({fields[i], fields[i + 1]});
    return pairs;
}

std::string NameFilterText(const RFileFilter& filter) {
    std::string patterns = filter.patterns;
    for (char& c : patterns)
        if (c == ';') c = ' ';
    return filter.description + " (" + patterns + ")";
}

std::vector<std::string> NameFilters(const std::string& filter) {
    std::vector<std::string> names;
    for (const RFileFilter& pair : ParseFileFilter(filter)) names.push_back(NameFilterText(pair));
    return names;
}

int NameFilterIndex(const std::string& filter, const std::string& chosen) {
    const std::vector<std::string> names = NameFilters(filter);
    // When two filters give the same text, the first one's index is returned.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == chosen) return static_cast<int>(i) + 1;
    return 0;
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
    std::string ext = extension;
    // One leading dot is removed, so ".xml" and "xml" both append ".xml".
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    if (ext.empty() || path.empty()) return path;
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last component is searched for a dot: "my.dir/report" gets the extension, while
    // ".report" and "report." stay as they are.
    if (name.empty() || name.find('.') != std::string::npos) return path;
    return path + "." + ext;
}
