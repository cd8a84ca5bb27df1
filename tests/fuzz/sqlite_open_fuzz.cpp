// Database files from outside: any bytes opened as a .gdb either give a closed store or an
// open one whose types, properties, filter test, listings and node tree (every stored path
// found and loaded through it) run without fault.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/database/db_system.h"
#include "framework/database/sqlite_store.h"
#include "fuzz_temp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FuzzTempFile("erovan2-fuzz-gdb");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    // A database opened for writing, so that every repair runs.
    static CDbSystem* const writer = new CDbSystem(-1, "", DB_OPEN_READ | DB_OPEN_WRITE, nullptr);
    QuelmDataStore_SQLite store(path, writer);
    if (!store.IsOpen()) return 0;
    for (int i = 0; i < store.TypeCount(); ++i) {
        const std::string type = store.TypeName(i);
        store.IsTypeKnown(type);
        store.BeginListing();
        store.ListTable(type);
        std::vector<std::string> paths;
        while (const char* path = store.NextTableRow(nullptr)) paths.emplace_back(path);
        for (const std::string& path : paths) {
            if (QuelmNode* node = store.GetNode(path)) node->Load();
            store.ListFolder(type, path.substr(0, path.rfind('\\')), nullptr);
            while (store.NextListed(nullptr)) {
            }
            store.CountInFolder(path, type, true);
        }
    }
    store.AddType("soils");
    store.IsLocked();
    store.GetInfo("group");
    store.SetInfo("filter", "E2");
    return 0;
}
