// Filesets from other computers: any bytes read as a fileset into an in-memory database,
// without a crash, a hang or a leak, and no record ever lands outside the tables of the
// catalog's types or under a name with an empty, "." or ".." part.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/catalog/obj_type.h"
#include "framework/core/fileset.h"
#include "framework/database/memory_store.h"
#include "framework/util/message.h"
#include "framework/util/xml_doc.h"

namespace {

int Silent(const char*, const char*, const char*, int, unsigned, const char*) { return 0; }

constexpr const char* kTables[] = {"soils", "operations", "managements"};

void Setup() {
    static MessageHost host;
    host.hook = &Silent;
    MessageSetAppHost(&host);
    ObjTypes().AddType(new CObjType("SOIL", "soi", "", 0, "soils", OBJT_ISFILE));
    ObjTypes().AddType(new CObjType("OPERATION", "ope", "", 0, "operations", OBJT_ISFILE));
    ObjTypes().AddType(new CObjType("MANAGEMENT", "man", "", 0, "managements", OBJT_ISFILE));
}

/// A stored key: a known table, then parts that are neither empty nor "." nor "..".
bool SoundKey(std::string_view key) {
    size_t cut = key.find('\\');
    if (cut == std::string_view::npos) return false;
    bool known = false;
    for (const char* table : kTables) known = known || key.substr(0, cut) == table;
    if (!known) return false;
    for (size_t start = cut + 1;;) {
        size_t next = key.find_first_of("\\/", start);
        std::string_view part = key.substr(start, next == std::string_view::npos ? next : next - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (next == std::string_view::npos) return true;
        start = next + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (Setup(), true);
    (void)ready;
    CXmlDocument document;
    if (XML_ParseBuffer(&document, reinterpret_cast<const char*>(data), static_cast<int>(size)) != 0) return 0;
    CMemoryStore database;
    ReadFilesetDocument(document, "fuzz", database);
    for (const std::string& key : database.ObjectPaths())
        if (!SoundKey(key)) std::abort();
    return 0;
}
