// Test support of a combination's erosion factors: the built-in catalog with the daily inputs
// that other calculations will give a combination declared as stored inputs, and without the
// storm sequence's erosivity of a management set's day object when asked.
#pragma once
#include <string>

#include "framework/catalog/catalog_loader.h"

namespace testenv {

inline std::string CatalogWithComboInputs(bool withSequence) {
    std::string text(ModelCatalogText());
    std::string extra = R"(
  <Obj Name="COMBO_OBJ">
    <Flt Name="MAN_DAY_BURIED_RES_SUM" Unit="U_LB_P_AC_P_IN" Min="0" Default="0" Max="1000000" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
    <Flt Name="MAN_DAY_DENSITY" Unit="U_FRACTION" Min="0" Default="0" Max="1" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
    <Flt Name="MAN_DAY_PLU" Unit="U_FRACTION" Min="0" Default="1" Max="1" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
    <Flt Name="MAN_DAY_FRAC_SURF_COVER" Unit="U_PERCENT" Min="0" Default="0" Max="100" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
    <Flt Name="SIM_DAY_EROSION_LENGTH_TO_TOP" Unit="U_FOOT" Min="0" Default="0" Max="1000" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_EROSION_LENGTH_TO_BOTTOM" Unit="U_FOOT" Min="0" Default="0" Max="1000" d0="COMBO_DAY_IN_SIM"/>
  </Obj>
)";
    if (!withSequence) {
        const std::string::size_type row = text.find("<Flt Name=\"STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY\"");
        if (row != std::string::npos) text.erase(row, text.find("/>", row) + 2 - row);
    }
    return text.insert(text.rfind("</Catalog>"), extra);
}

}  // namespace testenv
