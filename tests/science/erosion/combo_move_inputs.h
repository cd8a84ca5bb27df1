// Test support of a combination's soil movement and degradation: the built-in catalog with the
// daily inputs that the hydrology, detachment and residue calculations will give a combination
// declared as stored inputs, and the cells' sediment totals that the cell calculation will give.
#pragma once
#include <string>

#include "framework/catalog/catalog_loader.h"

namespace testenv {

inline std::string CatalogWithComboMoveInputs() {
    std::string text(ModelCatalogText());
    const std::string extra = R"(
  <Obj Name="COMBO_OBJ">
    <Flt Name="SIM_DAY_DESIGN_STORM_DISCHARGE_TOP" Unit="U_FT3_P_FT_P_SEC" Min="0" Default="0" Max="100" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM" Unit="U_FT3_P_FT_P_SEC" Min="0" Default="0" Max="100" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS" Unit="U_FT_P_SEC" Min="-100" Default="0" Max="1000" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_DESIGN_STORM_TRANSPORT_TOP" Unit="U_POUND_P_FT" Min="0" Default="0" Max="1e11" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM" Unit="U_POUND_P_FT" Min="0" Default="0" Max="1e11" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT" Unit="U_POUND_P_FT" Min="0" Default="0" Max="1e11" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_DESIGN_STORM_DTCDX" Unit="U_LB_P_FT2" Min="-100" Default="0" Max="1e11" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_AREA_TO_BOTTOM" Unit="U_FT2" Min="0" Default="0" Max="1e6" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_STRIP_ADD_WIDTH" Unit="U_FOOT" Min="-15" Default="0" Max="15" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_DESIGN_STORM_DETACH_RATE_AVG" Unit="U_POUND_P_FT" Min="0" Default="0" Max="1e7" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_TOP" Unit="U_POUND_P_FT" Min="0" Default="0" Max="1e7" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_BOTTOM" Unit="U_POUND_P_FT" Min="0" Default="0" Max="1e7" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_DESIGN_STORM_UNIT_PLOT_DETACHMENT_RATE_AVG" Unit="U_POUND_P_FT" Min="0" Default="0" Max="1e7" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_DESIGN_STORM_INTERRILL_RATE" Unit="U_POUND_P_FT" Min="0" Default="0" Max="1e7" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_DETACH" Unit="U_TON_P_AC" Min="0" Default="0" Max="1000000" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="COMBO_LENGTH_TO_BOTTOM" Unit="U_FOOT" Min="0" Default="0" Max="1000" d0="1"/>
    <Flt Name="MAN_DAY_TRANSPORT_FACTOR" Unit="U_NONE" Min="0" Default="0" Max="1e11" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
    <Flt Name="MAN_DAY_MANNINGS_N" Unit="U_NONE" Min="0" Default="0" Max="10" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
    <Flt Name="SIM_DAY_EROSION_LENGTH_TO_TOP" Unit="U_FOOT" Min="0" Default="0" Max="1000" d0="COMBO_DAY_IN_SIM"/>
    <Flt Name="SIM_DAY_EROSION_LENGTH_TO_BOTTOM" Unit="U_FOOT" Min="0" Default="0" Max="1000" d0="COMBO_DAY_IN_SIM"/>
  </Obj>
)";
    return text.insert(text.rfind("</Catalog>"), extra);
}

}  // namespace testenv
