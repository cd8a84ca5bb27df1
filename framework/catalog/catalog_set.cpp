// The current catalog set: the live core's, else the spare one.
#include "framework/catalog/catalog_set.h"

#include <memory>

#include "framework/core/orvix_core.h"

namespace {
std::unique_ptr<CCatalogSet>& Spare() {
    // Never freed: the live core's reset may run while the process exits.
    static auto* spare = new std::unique_ptr<CCatalogSet>;
    return *spare;
}
}  // namespace

CCatalogSet& CurrentCatalogs() {
    if (COrvixCore* core = OrvixCore()) return core->Catalogs();
    std::unique_ptr<CCatalogSet>& spare = Spare();
    if (!spare) spare = std::make_unique<CCatalogSet>();
    return *spare;
}

void ResetSpareCatalogs() { Spare().reset(); }
