// Taking the day texts of operation and vegetation names apart field by field.
#include "science/residue/op_names.h"

#include <cctype>
#include <cstdlib>

namespace {

/// Drops the folder of a field that begins with the folder's name and is longer than it.
void DropFolder(std::string& field, const char* folder) {
    const std::string name(folder);
    if (field.size() <= name.size() || field.compare(0, name.size(), name) != 0) return;
    const size_t slash = field.find('\\');
    if (slash != std::string::npos) field.erase(0, slash + 1);
}

}  // namespace

int StrPopCount(std::string& text) {
    const size_t at = text.find("||");
    if (at == std::string::npos || at == 0) return 0;
    for (size_t i = 0; i < at; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    const int count = std::atoi(text.substr(0, at).c_str());
    text.erase(0, at + 2);
    return count;
}

std::string StrPopBarField(std::string& text) {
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
    DropFolder(field, "operations");
    DropFolder(field, "vegetations");
    return field;
}
