// Test support of the vegetation science: day columns laid out by hand, and the calculated
// parameters of a vegetation taken over from their functions, as a user's own entry would take
// them, so that values a test sets stay through engine runs.
#pragma once
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"

namespace testenv {

/// The yield side of a vegetation: its biomass-yield coefficients and normal yield biomass.
inline const std::vector<const char*> kVegYieldOutputs = {
    "VEG_BIOMASS_COEFF_A",      "VEG_BIOMASS_COEFF_B",           "VEG_BIOMASS_COEFF_LOW_YIELD",
    "VEG_BIOMASS_COEFF_LOW_BIOMASS", "VEG_NORMAL_YIELD_BIOMASS", "VEG_NORMAL_BIOMASS_YIELD_RATIO"};
/// The growth chart's biomass, residue and root columns.
inline const std::vector<const char*> kVegChartOutputs = {
    "VEG_BIOMASS",  "STAND_RES_ADD_RATE", "SURF_RES_ADD_BY_DEATH_RATE", "SURF_RES_ADD_BY_MECH_RATE",
    "STANDING_RES", "FLAT_RES",           "ROOTMASS_ADD_BY_DEATH_RATE"};

/// Sizes a day column to the days and stores them.
inline void Days(CSubObj* object, const char* name, const std::vector<int>& days) {
    CAttr* dates = object->GetAttr(name, GA_CREATE | GA_BOUND);
    dates->SetDimSize(static_cast<int>(days.size()));
    for (size_t i = 0; i < days.size(); ++i) CAttr::SetIntAt(dates, days[i], static_cast<int>(i), 0);
}

inline void HoldAsEntered(CSubObj* vegetation, const std::vector<const char*>& names) {
    for (const char* name : names) vegetation->GetAttr(name, GA_CREATE | GA_BOUND)->SetCalcFn("");
}

}  // namespace testenv
