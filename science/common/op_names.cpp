// The list texts of operation and vegetation names by day.
#include "science/common/op_names.h"

#include <cstdlib>

namespace {

// Removes everything through the first backslash, so "operations\tillage\plow" becomes
// "tillage\plow". A field without a backslash stays whole.
void StripFolder(std::string& field, const char* folder, size_t longerThan) {
    if (field.size() > longerThan && field.rfind(folder, 0) == 0) {
        const size_t slash = field.find('\\');
        if (slash != std::string::npos) field.erase(0, slash + 1);
    }
}

}  // namespace

// "3||a|b" returns 3 and leaves "a|b". Without a "||", or with one at the very start, the result
// is 0 and the text is unchanged.
int StrPopCount(std::string& text) {
    const size_t bars = text.find("||");
    if (bars == std::string::npos || bars == 0) return 0;
    const int count = std::atoi(text.substr(0, bars).c_str());
    text.erase(0, bars + 2);
    return count;
}

std::string StrPopBarField(std::string& text) {
    // Drops a leading count first, so "2||a|b" yields "a", then "b", then an empty string.
    StrPopCount(text);
    if (text.empty()) return {};
    std::string field;
    const size_t bar = text.find('|');
    if (bar == std::string::npos) {
        field.swap(text);
    } else {
        field = text.substr(0, bar);
        text.erase(0, bar + 1);
    }
    StripFolder(field, "operations", 9);
    StripFolder(field, "vegetations", 10);
    return field;
}
