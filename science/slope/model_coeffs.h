// The model coefficients a slope reads through its coefficient object, with the catalog's
// default where the object or the coefficient is missing.
#pragma once
#include <string>

class CSubObj;

/// "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:" and the name, in unit (null: the
/// catalog unit); the catalog default when the slope cannot reach the coefficient, 0 when
/// the catalog gives none.
double SlopeModelCoeff(CSubObj* slope, const char* name, const char* unit);
/// The text of a choice coefficient; the catalog default when the slope cannot reach it.
std::string SlopeModelCoeffText(CSubObj* slope, const char* name);
/// Whether a boolean coefficient is present and false.
bool SlopeModelCoeffIsFalse(CSubObj* slope, const char* name);
