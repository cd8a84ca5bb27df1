// Catalogs from update packages: any bytes read as a catalog, then as a dependency dump, into
// the process's catalogs, linked and checked, without a crash, a hang or a leak; the catalogs
// are emptied after each input.
#include <cstddef>
#include <cstdint>

#include "framework/catalog/catalog_store.h"
#include "framework/catalog/fn_dep_dump.h"
#include "framework/util/message.h"

namespace {

int Silent(const char*, const char*, const char*, int, unsigned, const char*) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MessageHost host = [] {
        MessageHost silent;
        silent.hook = &Silent;
        return silent;
    }();
    MessageSetAppHost(&host);
    const char* text = reinterpret_cast<const char*>(data);
    int version = 0;
    CCatalogTablesStore store(version);
    CCatalogLoader loader(store);
    if (loader.LoadCatalogText(text, size, "fuzz catalog") == 1) {
        store.LinkCatalog();
        store.CheckCatalog();
    }
    LoadDependencyText(store, text, size, "fuzz dump");
    CatalogTablesClear();
    return 0;
}
