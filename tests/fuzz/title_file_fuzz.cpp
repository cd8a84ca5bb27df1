// Title files: any bytes read as lines into a map without failing, and every stored
// title formats with arguments that themselves hold substitution marks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/util/titles.h"
#include "fuzz_temp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FuzzTempFile("erovan2-fuzz-titles");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    CTitleTables tables;
    tables.LoadFile(tables.Program(), path);
    for (const auto& entry : tables.Program().Entries()) tables.Format(entry.first.c_str(), "%s%1", "%2%s");
    return 0;
}
