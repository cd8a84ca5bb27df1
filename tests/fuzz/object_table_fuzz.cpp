// Object tables of the database builder: any text parses or fails with a reason that names
// the file; a table that parses has its type, its name and a value on every row. A table whose
// type is known and whose name lies in that type's folder is made into an object of a started
// core, its rows set through the parameter paths, as the builder does before it stores it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/headless/object_tables.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/orvix_core.h"
#include "framework/util/message.h"
#include "fuzz_temp.h"
#include "tests/support/started_core.h"

namespace {

int Silent(const char*, const char*, const char*, int, unsigned, const char*) { return 0; }

struct World {
    COrvixCore core;
    MessageHost host;

    World() {
        if (testenv::StartCore(core, FuzzTempFolder("erovan2-fuzz-tables")) != &core) std::abort();
        host.hook = &Silent;
        MessageSetAppHost(&host);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ObjectTable table;
    std::string error;
    if (!ParseObjectTable(text, "fuzz.txt", table, error)) {
        if (error.rfind("fuzz.txt", 0) != 0) std::abort();
        return 0;
    }
    if (table.type.empty() || table.name.empty() || table.file != "fuzz.txt") std::abort();
    for (const ObjectTableRow& row : table.rows)
        if (row.path.empty() || row.values.empty() || row.line < 1) std::abort();
    CObjType* type = ObjTypeFindByName(table.type);
    if (!type || type->GetTable() != table.name.substr(0, table.name.find('\\'))) return 0;
    std::string why;
    StoreObjectTable(&world.core, table, why);
    return 0;
}
