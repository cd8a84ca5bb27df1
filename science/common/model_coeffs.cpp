// The model coefficients of slopes and combinations.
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
constexpr const char* kComboCoeffPrefix = "#RD:COMBO_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:";

// Folds a null owner, a path that finds no attribute and an attribute without values into one null
// result, so the readers below need a single test for a coefficient that cannot be reached.
CAttr* Coeff(const char* prefix, CSubObj* owner, const char* name) {
    if (!owner) return nullptr;
    CAttr* attr = GetParam((std::string(prefix) + name).c_str(), owner);
    return attr && attr->GetCount() > 0 ? attr : nullptr;
}

double ModelCoeff(const char* prefix, CSubObj* owner, const char* name, const char* unit) {
    if (CAttr* attr = Coeff(prefix, owner, name)) {
        const double value = attr->GetFloat(0, 0, kVariantInterval, unit);
        // A stored no value is treated like a missing coefficient and falls through to the catalog
        // default, asked for in the same unit.
        if (value != kNoValueFloat) return value;
    }
    return CatalogDefaultOf(name, unit);
}

// Never consults the catalog: both an unreachable coefficient and a stored no value give the
// caller's own fallback.
double ModelCoeffOr(const char* prefix, CSubObj* owner, const char* name, const char* unit, double missing) {
    CAttr* attr = Coeff(prefix, owner, name);
    const double value = attr ? attr->GetFloat(0, 0, kVariantInterval, unit) : kNoValueFloat;
    return value == kNoValueFloat ? missing : value;
}

// A coefficient that cannot be reached gives false here, so a false result means "not false or not
// there", not that the coefficient is true.
bool ModelCoeffIsFalse(const char* prefix, CSubObj* owner, const char* name) {
    CAttr* attr = Coeff(prefix, owner, name);
    return attr && attr->GetInt(0, 0) == 0;
}

int ModelCoeffInt(const char* prefix, CSubObj* owner, const char* name) {
    if (CAttr* attr = Coeff(prefix, owner, name)) return attr->GetInt(0, 0);
    CListing* listing = AttrCatalog().Find(name);
    const std::string text = listing ? listing->GetDefaultText() : std::string();
    // The words are tested before the number is asked for. A null listing leaves the text empty
    // and returns 0 here, so listing is not null when it is used below.
    if (text == "TRUE") return 1;
    if (text == "FALSE" || text.empty()) return 0;
    const double value = listing->GetDefaultFloat(nullptr);
    // Converting a NaN or an infinity to int is undefined in C++, hence the test. The cast drops
    // the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    return std::isfinite(value) ? static_cast<int>(value) : 0;
}

std::string ModelCoeffChoice(const char* prefix, CSubObj* owner, const char* name) {
    if (CAttr* attr = Coeff(prefix, owner, name)) {
        std::string text = attr->GetStr(0);
        // An empty stored choice counts as unset and yields the catalog default, which is itself
        // empty when the catalog does not know the name.
        if (!text.empty()) return text;
    }
    CListing* listing = AttrCatalog().Find(name);
    return listing ? listing->GetDefaultChoice() : std::string();
}

}  // namespace

// The slope and combination readers share the same helpers and differ only in the prefix, so a
// change to a helper affects both.
double SlopeModelCoeff(CSubObj* slope, const char* name, const char* unit) {
    return ModelCoeff(kSlopeCoeffPrefix, slope, name, unit);
}
double SlopeModelCoeffOr(CSubObj* slope, const char* name, const char* unit, double missing) {
    return ModelCoeffOr(kSlopeCoeffPrefix, slope, name, unit, missing);
}
bool SlopeModelCoeffIsFalse(CSubObj* slope, const char* name) { return ModelCoeffIsFalse(kSlopeCoeffPrefix, slope, name); }
int SlopeModelCoeffInt(CSubObj* slope, const char* name) { return ModelCoeffInt(kSlopeCoeffPrefix, slope, name); }
std::string SlopeModelCoeffChoice(CSubObj* slope, const char* name) {
    return ModelCoeffChoice(kSlopeCoeffPrefix, slope, name);
}

double ComboModelCoeff(CSubObj* combo, const char* name, const char* unit) {
    return ModelCoeff(kComboCoeffPrefix, combo, name, unit);
}
double ComboModelCoeffOr(CSubObj* combo, const char* name, const char* unit, double missing) {
    return ModelCoeffOr(kComboCoeffPrefix, combo, name, unit, missing);
}
bool ComboModelCoeffIsFalse(CSubObj* combo, const char* name) { return ModelCoeffIsFalse(kComboCoeffPrefix, combo, name); }
int ComboModelCoeffInt(CSubObj* combo, const char* name) { return ModelCoeffInt(kComboCoeffPrefix, combo, name); }
std::string ComboModelCoeffChoice(CSubObj* combo, const char* name) {
    return ModelCoeffChoice(kComboCoeffPrefix, combo, name);
}
