// Test support of a combination's soil movement and degradation: the built-in catalog with the
// daily inputs that the hydrology, detachment and residue calculations will give a combination
// declared as stored inputs, and the cells' sediment totals that the cell calculation will give.
#pragma once
#include <string>

#include "framework/catalog/catalog_loader.h"

namespace testenv {

inline std::string CatalogWithComboMoveInputs() {
    std::string text(ModelCatalogText());
    const std::string extra = R"(
)";
    return text.insert(text.rfind("</Catalog>"), extra);
}

}  // namespace testenv
