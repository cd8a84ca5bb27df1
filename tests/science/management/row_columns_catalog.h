// Test support of the management's row columns: the built-in catalog with the row columns bound
// to their functions as the management's row declarations bind them.
#pragma once
#include <string>
#include <utility>

#include "framework/catalog/catalog_loader.h"

namespace testenv {

/// The built-in catalog whose row columns name their functions; a declaration that already
/// names one is left as it is.
inline std::string RowColumnsCatalog() {
    std::string text(ModelCatalogText());
    const std::pair<const char*, const char*> bindings[] = {
        {"MAN_OP_VEG_RETARD_Y_INT", "FN_MAN_OP_VEG_RETARD_EQN_INT"},
        {"MAN_OP_VEG_RETARD_SLOPE", "FN_MAN_OP_VEG_RETARD_EQN_SLOPE"},
        {"MAN_OP_VEG_RETARD_CLASS", "FN_MAN_OP_VEG_RETARD_CLASS"},
        {"MAN_OP_VEG_STORE_YIELD_MASS", "FN_MAN_OP_VEG_STORE_YIELD_MASS"},
        {"MAN_OP_VEG_STORE_CORRES_VEG", "FN_MAN_OP_VEG_STORE_YIELD_MASS"},
        {"MAN_OP_VEG_STORE_MASS_P_HARV_UNIT", "FN_MAN_OP_VEG_STORE_YIELD_MASS"},
        {"MAN_OP_VEG_ROW_SPACING", "FN_MAN_OP_VEG_STORE_YIELD_MASS"},
        {"MAN_OP_VEG_NUM_HARV_UNITS", "FN_CLEAN_YIELD_ARRAY"},
        {"RES_ADDED_COVER", "FN_MAN_OP_RES_ADDED_COVER"},
    };
    for (const auto& [name, fn] : bindings) {
        const size_t at = text.find(std::string(" Name=\"") + name + "\"");
        if (at == std::string::npos) continue;
        const size_t end = text.find("/>", at);
        if (text.substr(at, end - at).find(" Fn=\"") == std::string::npos) text.insert(end, std::string(" Fn=\"") + fn + "\"");
    }
    return text;
}

}  // namespace testenv
