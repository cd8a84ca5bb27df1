// The test catalog of a slope calculated by cells: the slope fragment with a small simulation
// of two cells, their combinations and a management set, to which each test adds the
// parameters its by-cell branch reads.
#pragma once
#include <string>

#include "tests/support/test_env.h"

namespace testenv {

/// Parameters a test adds to the cell, the combination and the slope of the cell catalog.
struct CellCatalogParams {
    std::string cell;
    std::string combo;
    std::string slope;
};

inline std::string SlopeCellCatalog(const CellCatalogParams& added) {
    return R"(<Objects>
    <Obj Name="SIMULATION_OBJ" Ext="sim" Table="simulations"/>
    <Obj Name="COMBO_OBJ" Ext="cmb" Table="combos"/>
    <Obj Name="MAN_SET_OBJ" Ext="mso" Table="management-sets"/>
    <Sub Name="CELL_OBJ" Flags="OBJT_NONE"/>
    <Sub Name="COEFF_EROVAN_MODEL" Flags="OBJT_NONE | OBJT_NOSAVE"/>
  </Objects>)" +
           ReadFile(SourceDir() + "/science/slope/catalog.xml") + R"(
  <Obj Name="SIMULATION_OBJ">
    <Str Name="SIM_CELL_NAME" d0="2"/>
    <SbR Name="SIM_CELL_PTR" Default="CELL_OBJ" d0="2"/>
    <Choices Attr="SIM_CELL_PTR">"CELL_OBJ"</Choices>
  </Obj>
  <Obj Name="CELL_OBJ">
    <ObR Name="CELL_COMBO_PTR" Obj="COMBO_OBJ"/>
    <Flags>ACF_ALLOW_NONE</Flags>
)" + added.cell + R"(  </Obj>
  <Obj Name="COMBO_OBJ">
    <ObR Name="COMBO_MAN_SET_PTR" Obj="MAN_SET_OBJ"/>
    <Flags>ACF_ALLOW_NONE</Flags>
    <Int Name="COMBO_MAN_SET_INDEX" Min="0" Default="0" Max="100"/>
)" + added.combo + R"(  </Obj>
  <Obj Name="MAN_SET_OBJ">
    <Int Name="MAN_SET_MAN_DAY_INDEX_IN_SIM" Min="-1" Default="0" Max="100000" d0="3" d1="2"/>
  </Obj>
  <Obj Name="SLOPE">
    <Int Name="DAY_IN_SIM" Min="0" Default="0" Max="100000"/>
    <Str Name="HILLSLOPE_SEG_CELL_NAMES" d0="SEGMENT"/>
)" + added.slope + R"(  </Obj>)";
}

}  // namespace testenv
