// Pool texts: taking entries off any text always shortens it until it is empty, and an entry
// appended for a name without separators reads back with its name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "science/vegetation/perennial/modveg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string name;
    while (!text.empty()) {
        size_t before = text.size();
        KeyValueTextTakeEntry(text, name);
        if (text.size() >= before) std::abort();
    }
    std::string plain(reinterpret_cast<const char*>(data), size);
    if (plain.find('|') != std::string::npos) return 0;
    std::string pool;
    KeyValueTextAppend(pool, plain, 2.5);
    if (KeyValueTextTakeEntry(pool, name) != 2.5 || name != plain || !pool.empty()) std::abort();
    return 0;
}
