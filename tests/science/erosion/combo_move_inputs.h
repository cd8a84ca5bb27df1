// Test support of a combination's soil movement and degradation: the built-in catalog, whose
// rows now hold every daily input and the cells' sediment totals.
#pragma once
#include <string>

#include "framework/catalog/catalog_loader.h"

namespace testenv {

inline std::string CatalogWithComboMoveInputs() { return std::string(ModelCatalogText()); }

}  // namespace testenv
