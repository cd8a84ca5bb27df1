// The model coefficients a slope or a combination reads through its coefficient object, with
// the catalog's default where the object or the coefficient is missing.
#pragma once
#include <string>

class CSubObj;

/// "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:" and the name, in unit (null: the
/// catalog unit); the catalog default when the slope cannot reach the coefficient, 0 when
/// the catalog gives none.
double SlopeModelCoeff(CSubObj* slope, const char* name, const char* unit);
/// The coefficient in unit (null: the catalog unit), or missing when the slope cannot reach it
/// or it holds the no value.
double SlopeModelCoeffOr(CSubObj* slope, const char* name, const char* unit, double missing);
/// Whether a boolean coefficient is present and false.
bool SlopeModelCoeffIsFalse(CSubObj* slope, const char* name);
/// A yes-no or integer coefficient: its value, or the catalog default (TRUE 1, FALSE 0, a
/// number truncated) when the slope cannot reach it.
int SlopeModelCoeffInt(CSubObj* slope, const char* name);
/// A choice coefficient: its key, or the catalog default when the slope cannot reach it.
std::string SlopeModelCoeffChoice(CSubObj* slope, const char* name);

/// The same reads for a combination, through "#RD:COMBO_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:".
double ComboModelCoeff(CSubObj* combo, const char* name, const char* unit);
double ComboModelCoeffOr(CSubObj* combo, const char* name, const char* unit, double missing);
bool ComboModelCoeffIsFalse(CSubObj* combo, const char* name);
int ComboModelCoeffInt(CSubObj* combo, const char* name);
std::string ComboModelCoeffChoice(CSubObj* combo, const char* name);
