// The slope's model coefficients.
#include "science/common/model_coeffs.h"
#include "science/common/values.h"

#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"

namespace {

constexpr const char* kSlopeCoeffPrefix = "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:";

CAttr* Coeff(CSubObj* slope, const char* name) {
    if (!slope) return nullptr;
    CAttr* attr = GetParam((std::string(kSlopeCoeffPrefix) + name).c_str(), slope);
    return attr && attr->GetCount() > 0 ? attr : nullptr;
}

}  // namespace

double SlopeModelCoeff(CSubObj* slope, const char* name, const char* unit) {
    if (CAttr* attr = Coeff(slope, name)) {
        const double value = attr->GetFloat(0, 0, kVariantInterval, unit);
        if (value != kNoValueFloat) return value;
    }
    return CatalogDefaultOf(name, unit);
}

double SlopeModelCoeffOr(CSubObj* slope, const char* name, const char* unit, double missing) {
    CAttr* attr = Coeff(slope, name);
    const double value = attr ? attr->GetFloat(0, 0, kVariantInterval, unit) : kNoValueFloat;
    return value == kNoValueFloat ? missing : value;
}

bool SlopeModelCoeffIsFalse(CSubObj* slope, const char* name) {
    CAttr* attr = Coeff(slope, name);
    return attr && attr->GetInt(0, 0) == 0;
}

int SlopeModelCoeffInt(CSubObj* slope, const char* name) {
    if (CAttr* attr = Coeff(slope, name)) return attr->GetInt(0, 0);
    CListing* listing = AttrCatalog().Find(name);
    const std::string text = listing ? listing->GetDefaultText() : std::string();
    if (text == "TRUE") return 1;
    if (text == "FALSE" || text.empty()) return 0;
    const double value = listing->GetDefaultFloat(nullptr);
    return std::isfinite(value) ? static_cast<int>(value) : 0;
}

std::string SlopeModelCoeffChoice(CSubObj* slope, const char* name) {
    if (CAttr* attr = Coeff(slope, name)) {
        std::string text = attr->GetStr(0);
        if (!text.empty()) return text;
    }
    CListing* listing = AttrCatalog().Find(name);
    return listing ? listing->GetDefaultChoice() : std::string();
}
