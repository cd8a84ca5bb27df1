// Combination names: parsing any text is safe, and escaping then unescaping a value gives
// it back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/core/combo_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* cursor = text.c_str();
    CStringArray keys, values;
    ComboNameParse(cursor, keys, values);
    std::string key = "COMBO";
    ComboNameGetValue(text.c_str(), key);
    std::string value = text.substr(0, text.find('\0'));
    if (ComboUnescape(ComboEscape(value.c_str())) != value) std::abort();
    return 0;
}
