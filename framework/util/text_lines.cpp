// Splitting the bytes of a text file into its lines.
#include "framework/util/text_lines.h"

// Walks from LF to LF and copies out each line. Empty lines in between are kept, a last line
// without LF still counts, and empty input gives no lines.
std::vector<std::string> TextSplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}
