// The roughness of a retardance class.
#include "science/vegetation/veg_retardance.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"

namespace {

/// A coefficient through the prefix; 0 when it cannot be reached or holds no value.
double Coefficient(const std::string& prefix, const char* name, CSubObj* object) {
    CAttr* attr = GetParam((prefix + name).c_str(), object);
    if (!attr || attr->GetCount() < 1) return 0;
    const double value = attr->GetFloat(0, 0, kVariantInterval, nullptr);
    // The no-value marker must not enter the arithmetic as a number; as 0 it removes the term that
    // the coefficient multiplies.
    return value == kNoValueFloat ? 0 : value;
}

}  // namespace

double VegRetardanceN(int retardClass, CSubObj* object) {
    std::string prefix;
    // The object's type decides which pointer path leads to the coefficients; any type other than
    // these two has no path and gets a roughness of 0.
    if (CSubObj::IsType(object, "SLOPE"))
        prefix = "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:";
    else if (CSubObj::IsType(object, "COMBO_OBJ"))
        prefix = "#RD:COMBO_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:";
    else
        return 0;
    // A negative class counts as class 0, which also keeps pow from getting a negative base.
    const double c = std::max(0, retardClass);
    const double power = Coefficient(prefix, "ERV_COEFF_VEG_RETARD_POWER_COEFF", object);
    const double expon = Coefficient(prefix, "ERV_COEFF_VEG_RETARD_POWER_EXPON", object);
    const double linear = Coefficient(prefix, "ERV_COEFF_VEG_RETARD_LINEAR_COEFF", object);
    // With power 0.02, exponent 1.5 and linear 0.01, class 4 gives 0.02 * 8 + 0.01 * 4 = 0.2.
    return power * std::pow(c, expon) + linear * c;
}
