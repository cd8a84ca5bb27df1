// The climate year as the daily segment science reads it: a daily series of the climate (one
// value for each day of the model year) in a unit, and the outputs a run without one leaves.
#pragma once
#include <initializer_list>
#include <vector>
#include "science/common/constants.h"

class CAttr;
class CSubObj;

inline constexpr int kClimateYearDays = kYearDays;

/// The climate's daily series in the unit, read as an input of the running function; empty
/// without a climate or unless the series holds every day of the year.
std::vector<double> ClimateYearSeries(CSubObj* climate, const char* name, const char* unit);
/// A run that cannot read its climate: the no value at every index of each output, the
/// message told once for the object; the OR of the stores.
int StoreNoClimate(std::initializer_list<CAttr*> outputs, const char* message, CSubObj* object);
